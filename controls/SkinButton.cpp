/*
 * Draws buttons and a background panel from bitmaps chosen by control id. Create loads the strip,
 * outline and tooltip; after that, mouse messages change the pressed, hover and state members,
 * DrawItem turns them into a cell number, and DrawCell paints that cell clipped to the window
 * region. A release that counts toggles the state and is then sent to the main view, and direction
 * buttons report the press as well. Flashing bypasses this path and paints straight onto the
 * button.
 */
#include "controls/SkinButton.h"

#include "controls/SkinButtonLogic.h"
#include "controls/SkinGdi.h"
#include "controls/SkinHost.h"

// ---- CSkinButton ------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSkinButton, CButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEHOVER()
    ON_WM_MOUSELEAVE()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CSkinButton::CSkinButton()
    : m_pParent(nullptr), m_hRgn(nullptr), m_nId(0), m_size{0, 0}, m_pos{0, 0}, m_bPressed(FALSE), m_bHover(FALSE),
      m_nState(0), m_bFlashing(FALSE), m_bRgnGiven(false)
{
}

CSkinButton::~CSkinButton()
{
    // Once the window took the region it is the window's (and gone with it); only one it never got is ours.
    if (m_hRgn && !m_bRgnGiven)
        DeleteObject(m_hRgn);
    m_bitmap.DeleteObject();
}

void CSkinButton::PreSubclassWindow()
{
    // Runs for a control subclassed in a dialog as well as for one made by Create, so both are
    // drawn by DrawItem.
    ModifyStyle(0, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

BOOL CSkinButton::Create(int id, const SIZE* size, const POINT* pos, CWnd* parent)
{
    m_nId = id;
    m_size = *size;
    m_pos = *pos;
    m_pParent = parent;
    m_bitmap.LoadBitmap(UINT(id));
    m_hRgn = skin::CreateButtonRegion(id, m_size.cx, m_size.cy);
    const CRect rect(m_pos.x, m_pos.y, m_pos.x + m_size.cx, m_pos.y + m_size.cy);
    if (!CButton::Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_OWNERDRAW, rect, parent, UINT(id)))
        return TRUE;
    // The hand cursor is this control's own (WM_SETCURSOR), not its window class's: the class is every button's.
    CToolTipCtrl* tips = skin::GetHost().ToolTip();
    if (tips && tips->GetSafeHwnd()) {
        CString text;
        text.LoadString(UINT(id + 3000));
        tips->AddTool(this, text);
    }
    if (m_hRgn)
        m_bRgnGiven = SetWindowRgn(m_hRgn, TRUE) != 0;
    return TRUE;
}

void CSkinButton::SetState(int state)
{
    m_nState = state;
    // Ends a press in progress too, so its release no longer counts as a click on an ordinary
    // button.
    m_bPressed = FALSE;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CSkinButton::Enable(BOOL enable)
{
    SetState(0);
    if (GetSafeHwnd())
        EnableWindow(enable);
}

void CSkinButton::DrawCell(HDC dc, int cell)
{
    // GetWindowRgn copies into an existing region, hence the empty one made first. The button has
    // no border, so window and client coordinates agree and the copy can clip this DC directly.
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    const bool shaped = GetWindowRgn(clip) != ERROR;
    if (shaped)
        SelectClipRgn(dc, clip);
    skin::DrawStripCell(dc, HBITMAP(m_bitmap.GetSafeHandle()), cell, m_size.cx, m_size.cy);
    if (shaped)
        SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}

void CSkinButton::Flash(int phase)
{
    if (phase == -1) {
        if (m_bFlashing && GetSafeHwnd())
            Invalidate(TRUE);
        m_bFlashing = FALSE;
        return;
    }
    if (phase == 0) {
        if (GetSafeHwnd())
            Invalidate(TRUE);
        m_bFlashing = TRUE;
        return;
    }
    // Painted at once instead of through WM_PAINT, because DrawItem knows nothing of flashing; the
    // next ordinary repaint puts the normal cell back.
    if (GetSafeHwnd()) {
        HDC dc = ::GetDC(GetSafeHwnd());
        DrawCell(dc, skin::kFlashCell);
        ::ReleaseDC(GetSafeHwnd(), dc);
    }
    m_bFlashing = TRUE;
}

void CSkinButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    const int cell = skin::ChooseButtonCell((item->itemState & ODS_SELECTED) != 0,
                                            (item->itemState & ODS_DISABLED) != 0, m_nState, m_bHover != 0);
    DrawCell(item->hDC, cell);
}

bool CSkinButton::HitsShape(CPoint point) const
{
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    bool inside;
    if (::GetWindowRgn(GetSafeHwnd(), shape) != ERROR) {
        inside = PtInRegion(shape, point.x, point.y) != 0;
    } else {
        // Without a window region the whole rectangle counts, right and bottom edges excluded.
        inside = point.x >= 0 && point.y >= 0 && point.x < m_size.cx && point.y < m_size.cy;
    }
    DeleteObject(shape);
    return inside;
}

void CSkinButton::OnLButtonDown(UINT flags, CPoint point)
{
    m_bPressed = TRUE;
    if (skin::IsDirectionButton(m_nId))
        skin::SendToView(m_nId, 0);
    // The base class takes the capture here, which brings the release to this window even when the
    // mouse has left it.
    CButton::OnLButtonDown(flags, point);
}

void CSkinButton::OnLButtonUp(UINT flags, CPoint point)
{
    const skin::ReleaseResult r = skin::ButtonRelease(m_nId, m_bPressed != 0, HitsShape(point), m_nState);
    if (r.send) {
        // Stored before the view is told, so GetState already gives the new value there and a
        // SetState made by the view is not overwritten.
        m_nState = r.state;
        skin::SendToView(m_nId, WPARAM(-1));
    }
    // Cleared before the base handling releases the capture, so that the capture change it causes is not taken
    // for a lost one.
    m_bPressed = FALSE;
    CButton::OnLButtonUp(flags, point);
}

void CSkinButton::OnCaptureChanged(CWnd* wnd)
{
    // A press that lost the mouse to another window (a message box) is over: its release will not come here. A
    // direction button reports that end as its release, so the camera does not keep moving.
    if (m_bPressed && wnd != this) {
        m_bPressed = FALSE;
        if (skin::IsDirectionButton(m_nId)) {
            // Toggled just as ButtonRelease would, so a press cut short leaves the same state as
            // one that ended normally.
            m_nState = skin::ToggledState(m_nState);
            skin::SendToView(m_nId, WPARAM(-1));
        }
    }
    CButton::OnCaptureChanged(wnd);
}

void CSkinButton::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_bHover) {
        // Tracking ends with the leave message, so it is requested anew on each entry, and
        // m_bHover doubles as the mark that it runs. The hover time of 1 ms brings OnMouseHover
        // almost at once, and that does the repaint. If the request fails, the flag stays FALSE
        // and the next move tries again.
        TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, GetSafeHwnd(), 1};
        m_bHover = TrackMouseEvent(&track) ? TRUE : FALSE;
    }
    CButton::OnMouseMove(flags, point);
}

void CSkinButton::OnMouseHover(UINT, CPoint) { Invalidate(TRUE); }

void CSkinButton::OnMouseLeave()
{
    m_bHover = FALSE;
    Invalidate(TRUE);
}

BOOL CSkinButton::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CSkinButton::OnSetCursor(CWnd*, UINT, UINT)
{
    if (HCURSOR hand = skin::HandCursor()) {
        ::SetCursor(hand);
        return TRUE;
    }
    return FALSE;
}

// ---- CSkinPanel -------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSkinPanel, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CSkinPanel::CSkinPanel() : m_pParent(nullptr), m_nId(0), m_size{0, 0}, m_pos{0, 0} {}

CSkinPanel::~CSkinPanel() { m_bitmap.DeleteObject(); }

BOOL CSkinPanel::Create(int id, const SIZE* size, const POINT* pos, CWnd* parent)
{
    m_nId = id;
    m_size = *size;
    m_pos = *pos;
    m_pParent = parent;
    m_bitmap.LoadBitmap(UINT(id));
    const CRect rect(m_pos.x, m_pos.y, m_pos.x + m_size.cx, m_pos.y + m_size.cy);
    if (!CStatic::Create("", WS_CHILD | WS_VISIBLE, rect, parent, UINT(id)))
        return TRUE;
    const POINT outline[] = {{0, 0}, {538, 0}, {538, 87}, {0, 87}};
    // The outline is fixed, whatever size was passed in, and the window owns the region once it
    // has taken it.
    SetWindowRgn(CreatePolygonRgn(outline, 4, ALTERNATE), TRUE);
    ShowWindow(SW_HIDE);
    return TRUE;
}

void CSkinPanel::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(GetSafeHwnd(), &ps);
    // Clip to the window region as well: not every platform clips a child's painting to it.
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    // Combined with AND so that the update region set by BeginPaint stays in force.
    if (GetWindowRgn(shape) != ERROR)
        ExtSelectClipRgn(dc, shape, RGN_AND);
    DeleteObject(shape);
    if (HBITMAP bmp = HBITMAP(m_bitmap.GetSafeHandle())) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, bmp);
        // Source and target positions are equal: columns 20 to 449 down to row 60, then 430 to 549
        // down to row 88. The overlap holds the same pixels, and the region cuts off what lies
        // beyond the outline.
        BitBlt(dc, 20, 9, 430, 52, mem, 20, 9, SRCCOPY);
        BitBlt(dc, 430, 9, 120, 80, mem, 430, 9, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    ::EndPaint(GetSafeHwnd(), &ps);
}

BOOL CSkinPanel::OnEraseBkgnd(CDC*) { return TRUE; }

void CSkinPanel::OnDestroy() { CStatic::OnDestroy(); }

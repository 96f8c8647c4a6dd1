/*
 * Draws a slider and a percent bar in place of the standard looks and turns mouse input on the
 * slider into positions. A press records the starting position and captures the mouse, and moves
 * go through SetPos, which clamps and repaints. Losing the capture, by release or otherwise, ends
 * the drag and tells the view if the position changed. Painting works from the live position and
 * remembers where it put the thumb, so that later state changes can invalidate just that spot.
 */
#include "controls/SkinSlider.h"

#include "controls/SkinGdi.h"
#include "controls/SkinHost.h"
#include "controls/SkinSliderLogic.h"

// ---- CSkinSlider ------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSkinSlider, CSliderCtrl)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEHOVER()
    ON_WM_MOUSELEAVE()
    ON_WM_CAPTURECHANGED()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CSkinSlider::CSkinSlider()
    : m_bHover(FALSE), m_pParent(nullptr), m_nSelStartPx(0), m_nSelEndPx(0), m_nGrabOffset(0), m_nLastPos(-1),
      m_nId(0), m_size{0, 0}, m_pos{0, 0}, m_nTrackLength(0), m_sizeThumb{skin::kThumbWidth, skin::kThumbHeight},
      m_nThumbLeft(0), m_bDragging(FALSE), m_bClampToSelection(FALSE), m_bEnabled(TRUE)
{
}

CSkinSlider::~CSkinSlider()
{
    m_bmpTrack.DeleteObject();
    m_bmpThumb.DeleteObject();
}

BOOL CSkinSlider::Create(int id, const SIZE* size, const POINT* pos, CWnd* parent, int show)
{
    m_nId = id;
    m_size = *size;
    m_pos = *pos;
    m_pParent = parent;
    m_bmpTrack.LoadBitmap(UINT(id));
    m_sizeThumb = {skin::kThumbWidth, skin::kThumbHeight};
    m_bmpThumb.LoadBitmap(3203);
    m_nTrackLength = skin::SliderTrackLength(m_size.cx);
    m_nSelStartPx = m_nSelEndPx = 0;
    const CRect rect(m_pos.x, m_pos.y, m_pos.x + m_size.cx, m_pos.y + m_size.cy);
    // Without TBS_ENABLESELRANGE the trackbar keeps no selection, and SetPos would have no bounds
    // to clamp against.
    if (!CSliderCtrl::Create(WS_CHILD | WS_VISIBLE | TBS_ENABLESELRANGE, rect, parent, UINT(id)))
        return TRUE;
    // The hand cursor is set per control (WM_SETCURSOR), not on the slider window class.
    ShowWindow(show);
    return TRUE;
}

int CSkinSlider::RangeMin() const { return int(::SendMessageA(GetSafeHwnd(), TBM_GETRANGEMIN, 0, 0)); }
int CSkinSlider::RangeMax() const { return int(::SendMessageA(GetSafeHwnd(), TBM_GETRANGEMAX, 0, 0)); }

// Takes the ends in either order, stores them in the trackbar and moves a position lying outside
// to the nearer end. The pixel ends are computed here from the current maximum and not again when
// painting, so set the range first.
void CSkinSlider::SetSelection(int a, int b)
{
    const int lo = a < b ? a : b;
    const int hi = a < b ? b : a;
    HWND hwnd = GetSafeHwnd();
    ::SendMessageA(hwnd, TBM_SETSELSTART, FALSE, lo);
    ::SendMessageA(hwnd, TBM_SETSELEND, FALSE, hi);
    m_bClampToSelection = TRUE;
    const int max = RangeMax();
    m_nSelStartPx = skin::SliderSelectionPx(lo, max, m_nTrackLength);
    m_nSelEndPx = skin::SliderSelectionPx(hi, max, m_nTrackLength);
    const int pos = GetPos();
    if (pos < lo)
        SetPos(lo);
    else if (pos > hi)
        SetPos(hi);
}

// Clamps against the selection held by the trackbar, so a position set by the program obeys the
// same bounds as a drag: with 10 to 80 selected, 95 becomes 80.
void CSkinSlider::SetPos(int pos)
{
    HWND hwnd = GetSafeHwnd();
    if (!hwnd)
        return;
    const int start = int(::SendMessageA(hwnd, TBM_GETSELSTART, 0, 0));
    const int end = int(::SendMessageA(hwnd, TBM_GETSELEND, 0, 0));
    pos = skin::SliderClamp(pos, m_bClampToSelection != 0, start, end);
    ::SendMessageA(hwnd, TBM_SETPOS, TRUE, pos);
    Invalidate(TRUE);
}

void CSkinSlider::Enable(BOOL enable)
{
    m_bEnabled = enable;
    if (GetSafeHwnd())
        EnableWindow(enable);
}

int CSkinSlider::ThumbLeftNow() const
{
    return skin::SliderThumbLeft(GetPos(), RangeMin(), RangeMax(), m_nTrackLength);
}

// Uses the left edge saved by the last OnPaint, the spot where the old look is still on screen.
void CSkinSlider::InvalidateThumb()
{
    RECT thumb{m_nThumbLeft, 0, m_nThumbLeft + m_sizeThumb.cx, m_sizeThumb.cy};
    InvalidateRect(&thumb, TRUE);
}

void CSkinSlider::OnPaint()
{
    PAINTSTRUCT ps;
    HWND hwnd = GetSafeHwnd();
    HDC dc = ::BeginPaint(hwnd, &ps);
    m_nThumbLeft = ThumbLeftNow();
    const int cy = m_size.cy;
    if (HBITMAP track = HBITMAP(m_bmpTrack.GetSafeHandle())) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, track);
        for (const skin::TrackCopy& c : skin::SliderTrackCopies(m_size.cx, m_nThumbLeft, m_nSelStartPx, m_nSelEndPx))
            BitBlt(dc, c.x, 0, c.width, cy, mem, c.x, c.row * cy, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    const int cell = skin::SliderThumbCell(m_bEnabled != 0, m_bDragging != 0, m_bHover != 0);
    skin::DrawStripCell(dc, HBITMAP(m_bmpThumb.GetSafeHandle()), cell, m_sizeThumb.cx, m_sizeThumb.cy, m_nThumbLeft, 0);
    ::EndPaint(hwnd, &ps);
}

void CSkinSlider::OnLButtonDown(UINT flags, CPoint point)
{
    // The position before the press; OnCaptureChanged compares with it to decide whether the view
    // hears of the drag.
    m_nLastPos = GetPos();
    if (m_bDragging) {
        CSliderCtrl::OnLButtonDown(flags, point);
        return;
    }
    m_bDragging = TRUE;
    SetCapture();
    InvalidateThumb();
    const int t = ThumbLeftNow();
    // A press on the thumb moves nothing yet, so a plain click on it reports no change; a press
    // beside it moves the thumb at once.
    if (skin::SliderHitsThumb(point.x, t))
        m_nGrabOffset = point.x - t;
    else
        SetPos(skin::SliderPosFromX(point.x, RangeMin(), RangeMax(), m_nTrackLength));
}

void CSkinSlider::OnMouseMove(UINT flags, CPoint point)
{
    if (m_bDragging) {
        SetPos(skin::SliderDragPos(point.x, m_nGrabOffset, RangeMin(), RangeMax(), m_nTrackLength));
        return;
    }
    if (!m_bHover) {
        // Tracking ends when the leave message arrives, so OnMouseLeave clears m_bHover and the
        // next move asks again. The 1 ms hover time makes WM_MOUSEHOVER follow almost at once,
        // which repaints the thumb.
        TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, GetSafeHwnd(), 1};
        m_bHover = TrackMouseEvent(&track) ? TRUE : FALSE;
    }
    CSliderCtrl::OnMouseMove(flags, point);
}

void CSkinSlider::OnMouseHover(UINT, CPoint) { InvalidateThumb(); }

void CSkinSlider::OnMouseLeave()
{
    m_bHover = FALSE;
    InvalidateThumb();
}

void CSkinSlider::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_bDragging) {
        CSliderCtrl::OnLButtonUp(flags, point);
        return;
    }
    m_bDragging = FALSE;
    // Sends WM_CAPTURECHANGED before it returns; OnCaptureChanged then finds the drag over and
    // does the reporting.
    ReleaseCapture();
    InvalidateThumb();
}

void CSkinSlider::OnCaptureChanged(CWnd* wnd)
{
    // Losing the mouse in the middle of a drag (a message box took it) ends the drag as a release would.
    if (m_bDragging && wnd != this) {
        m_bDragging = FALSE;
        InvalidateThumb();
    }
    if (!m_bDragging && GetPos() != m_nLastPos) {
        // The send is synchronous, so the view can read the new position now. The baseline is
        // taken afterwards and so includes a position the view sets in its handler.
        skin::SendToView(m_nId, 0);
        m_nLastPos = GetPos();
    }
    CSliderCtrl::OnCaptureChanged(wnd);
}

BOOL CSkinSlider::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CSkinSlider::OnSetCursor(CWnd*, UINT, UINT)
{
    if (HCURSOR hand = skin::HandCursor()) {
        ::SetCursor(hand);
        return TRUE;
    }
    return FALSE;
}

// ---- CSkinProgress ----------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSkinProgress, CProgressCtrl)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CSkinProgress::CSkinProgress() : m_crBar(0x808080), m_crRest(0xC0C0C0), m_nPercent(0) {}

CSkinProgress::~CSkinProgress() = default;

void CSkinProgress::SetPercent(int percent)
{
    if (percent == m_nPercent)
        return;
    m_nPercent = percent;
    m_strText = skin::PercentText(percent).c_str();
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CSkinProgress::SetActive(BOOL active)
{
    // COLORREF keeps blue in the high byte, so 0xFF0000 is blue.
    m_crBar = active ? 0xFF0000 : 0x808080;
    m_crRest = active ? 0xFFFFFF : 0xC0C0C0;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CSkinProgress::OnPaint()
{
    PAINTSTRUCT ps;
    HWND hwnd = GetSafeHwnd();
    HDC dc = ::BeginPaint(hwnd, &ps);
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    // The bar ends at s: 45 percent of a client width of 200 gives 90. The text is then drawn
    // twice at the same place, clipped to each side of s in the other side's colour, so that it
    // stays readable where the edge crosses it.
    const int s = skin::PercentSplit(rc.left, rc.right, m_nPercent);
    const RECT bar{rc.left, rc.top, s, rc.bottom};
    const RECT rest{s, rc.top, rc.right, rc.bottom};
    HBRUSH barBrush = CreateSolidBrush(m_crBar);
    HBRUSH restBrush = CreateSolidBrush(m_crRest);
    FillRect(dc, &bar, barBrush);
    FillRect(dc, &rest, restBrush);
    DeleteObject(barBrush);
    DeleteObject(restBrush);
    SetBkMode(dc, TRANSPARENT);
    RECT all = rc;
    const char* text = m_strText;
    const int length = m_strText.GetLength();
    HRGN clip = CreateRectRgnIndirect(&bar);
    SelectClipRgn(dc, clip);
    SetTextColor(dc, m_crRest);
    DrawTextA(dc, text, length, &all, DT_CENTER);
    // SelectClipRgn works on a copy, so the region can go while its clipping stays in force.
    DeleteObject(clip);
    clip = CreateRectRgnIndirect(&rest);
    SelectClipRgn(dc, clip);
    SetTextColor(dc, m_crBar);
    all = rc;
    DrawTextA(dc, text, length, &all, DT_CENTER);
    DeleteObject(clip);
    SelectClipRgn(dc, nullptr);
    ::EndPaint(hwnd, &ps);
}

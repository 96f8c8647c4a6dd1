/*
 * Draws the picture board as a child window and handles the selection of a pane by mouse. The
 * board owns a DrawDib handle and one bitmap header, which Create sets up, SetPaneSize adjusts and
 * OnDestroy releases; the pictures stay in the rings of the host's panes. OnPaint draws pictures
 * and captions, then the selection frame. DrawPaneCaption stores pane states in m_wPaneState, from
 * which the button enables and frame colour are later derived. SaveSnapshot copies what the window
 * shows into a BMP file.
 */
#include "display/VideoBoard.h"

#include "ViewVocabulary.h"
#include "config/LangString.h"
#include "display/ChannelPane.h"
#include "display/FullScreenDlg.h"
#include "display/VideoBoardLogic.h"

#include <cstdio>

namespace {
constexpr UINT kSnapshotFailed = 8043;
constexpr UINT kOpenFailed = 8044;
constexpr UINT kErrorCaption = 9018;
constexpr UINT kProfileSection = 130;

}  // namespace

BEGIN_MESSAGE_MAP(CVideoBoard, CWnd)
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

CVideoBoard::CVideoBoard(IVideoBoardHost* pHost) : m_pHost(pHost) {}

CVideoBoard::~CVideoBoard()
{
    // Destroyed here, while the object is still a CVideoBoard, so that WM_DESTROY reaches
    // OnDestroy. In the base destructor this class's message map would no longer apply.
    if (m_hWnd)
        DestroyWindow();
    // WM_DESTROY frees these; a board whose window never existed may still hold them.
    if (m_hDrawDib)
        DrawDibClose(m_hDrawDib);
    m_hDrawDib = nullptr;
    delete m_pBitmapInfo;
    m_pBitmapInfo = nullptr;
}

BOOL CVideoBoard::Create(UINT id, SIZE* size, POINT* position, CWnd* parent)
{
    m_pCreateParent = parent;
    m_nCreateId = id;
    m_createSize = *size;
    m_createPosition = *position;
    // Our own class, so that the pointing hand is the cursor of the board alone.
    HCURSOR hand = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(5901));
    // The class has no background brush, so Windows does not erase the board; OnPaint fills it
    // with black itself.
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, hand, nullptr);
    CRect r(position->x, position->y, position->x + size->cx, position->y + size->cy);
    if (!CWnd::Create(cls, nullptr, WS_CHILD | WS_VISIBLE, r, parent, id))
        return FALSE;
    // Needs the window just created, since DrawDibBegin is given its device context.
    InitDrawDib();
    return TRUE;
}

void CVideoBoard::InitDrawDib()
{
    // An existing header or handle is reused, so a repeated call does not leak one.
    if (!m_pBitmapInfo)
        m_pBitmapInfo = new BITMAPINFOHEADER();
    *m_pBitmapInfo = {};
    m_pBitmapInfo->biSize = sizeof(BITMAPINFOHEADER);
    m_pBitmapInfo->biWidth = 640;
    m_pBitmapInfo->biHeight = 480;
    m_pBitmapInfo->biPlanes = 1;
    m_pBitmapInfo->biBitCount = 24;
    m_pBitmapInfo->biCompression = BI_RGB;
    m_pBitmapInfo->biSizeImage = 640 * 480 * 3;
    if (!m_hDrawDib)
        m_hDrawDib = DrawDibOpen();
    HDC dc = ::GetDC(m_hWnd);
    // Prepares drawing at 640 x 480 whatever pane size is set. A size chosen before Create reaches
    // the header only with the next SetPaneSize.
    DrawDibBegin(m_hDrawDib, dc, 640, 480, m_pBitmapInfo, 640, 480, 0);
    ::ReleaseDC(m_hWnd, dc);
}

void CVideoBoard::SetPaneSize(int split)
{
    // The pane size is stored even when there is no header yet, because hit tests, captions and
    // frames use it too.
    PaneSizeForSplit(split, &m_nPaneWidth, &m_nPaneHeight);
    if (!m_pBitmapInfo)
        return;
    m_pBitmapInfo->biWidth = m_nPaneWidth;
    m_pBitmapInfo->biHeight = m_nPaneHeight;
    // The drawing set-up is bound to the old size. It must be ended and begun anew, because
    // DrawPanePicture draws with DDF_SAME_DRAW, which relies on unchanged dimensions.
    DrawDibEnd(m_hDrawDib);
    HDC dc = ::GetDC(m_hWnd);
    DrawDibBegin(m_hDrawDib, dc, m_nPaneWidth, m_nPaneHeight, m_pBitmapInfo, m_nPaneWidth, m_nPaneHeight, 0);
    ::ReleaseDC(m_hWnd, dc);
}

void CVideoBoard::ResetSelection()
{
    // DrawPaneCaption fills these again as the displayed panes are painted.
    for (uint16_t& s : m_wPaneState)
        s = 0;
    // The active camera button's message switches its mode off.
    const int ptzMode = m_pHost->State().ptzMode;
    if (ptzMode != PTZ_NONE)
        m_pHost->ClickControl(ID_PAN_TILT + ptzMode);
    m_pHost->SetSelectedChannel(kNoChannel);
    m_pHost->SetSelectionButtons(nullptr);
    // The repaint also removes the old frame: OnPaint asks the host for the selection again and
    // frames only a channel below 16.
    Invalidate(TRUE);
    m_pHost->SetInfoSiteLine(m_pHost->State().mode == MODE_LOCAL_PLAYBACK);
}

void CVideoBoard::DrawPanePicture(CChannelPane* pane)
{
    // The header is gone after OnDestroy, so a picture arriving later is dropped here.
    if (!pane || !m_hWnd || !m_pBitmapInfo || !pane->RgbRing())
        return;
    // While full screen is on (g_pDD set) every picture goes to the full-screen window at the pane's
    // full-screen position.
    HWND target = m_hWnd;
    int x = pane->BoardX(), y = pane->BoardY();
    HWND full = m_pHost->FullScreenWindow();
    // Both must be set. With only one of them the picture still goes to the board.
    if (g_pDD && full) {
        target = full;
        x = pane->FullScreenX() + g_ptFullScreenOrigin.x;
        y = pane->FullScreenY() + g_ptFullScreenOrigin.y;
    }
    HDC dc = ::GetDC(target);
    const LONG w = m_pBitmapInfo->biWidth, h = m_pBitmapInfo->biHeight;
    // Bytes of one 24-bit frame: 160 x 120 gives 57,600. This counts no row padding, which holds
    // while width times 3 is a multiple of 4, as it is for 640, 320 and 160.
    const size_t slotBytes = static_cast<size_t>(w) * h * 3;
    PicturePoint places[4];
    const bool slide = m_pHost->State().split == SPLIT_SLIDE;
    // Every layout but Slide is passed as SPLIT_1 and yields one place, drawn from the start of
    // the ring.
    const int n = PicturePlaces(slide ? SPLIT_SLIDE : SPLIT_1, x, y, places);
    for (int k = 0; k < n; ++k) {
        // Slide shows the pane's four frames, oldest first.
        const uint8_t* bits = pane->RgbRing() + (slide ? ((pane->RingSlot() + k) % 4) * slotBytes : 0);
        DrawDibDraw(m_hDrawDib, dc, places[k].x, places[k].y, m_nPaneWidth, m_nPaneHeight, m_pBitmapInfo,
                    const_cast<uint8_t*>(bits), 0, 0, w, h, DDF_SAME_DRAW);
    }
    ::ReleaseDC(target, dc);
}

void CVideoBoard::DrawPaneCaption(uint16_t channel)
{
    if (channel >= 16)
        return;
    const BoardState view = m_pHost->State();
    // Other modes have no caption; their panes count as connected, which decides the colour of the
    // selection frame.
    if (view.mode != MODE_REMOTE_VIEW) {
        m_wPaneState[channel] = PANE_CONNECTED;
        return;
    }
    PaneSiteInfo site = m_pHost->PaneSite(channel);
    const uint16_t bit = static_cast<uint16_t>(1u << channel);
    ::PaneState state =
        ComputePaneState(true, (view.presentMask & bit) != 0, (view.availableMask & bit) != 0, site.state);
    // Stored before the early return below, so a state without a caption text still reaches the
    // selection code.
    m_wPaneState[channel] = state;
    std::string text = PaneCaption(state, site.name, site.dvrChannel);
    if (text.empty() || !m_hWnd)
        return;
    const CChannelPane& pane = m_pHost->Pane(channel);
    // Captions go to the board's own window at board positions, even while DrawPanePicture sends
    // the pictures to full screen.
    BoardRect br = CaptionRect(pane.BoardX(), pane.BoardY(), m_nPaneWidth, m_nPaneHeight);
    RECT r = {br.left, br.top, br.right, br.bottom};
    HDC dc = ::GetDC(m_hWnd);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER);
    ::ReleaseDC(m_hWnd, dc);
}

void CVideoBoard::SelectPaneAt(int x, int y)
{
    const BoardState view = m_pHost->State();
    // The decision uses one snapshot of the host's state, taken before any of the calls below
    // change it.
    SelectionChange change = DecideSelection(view.split, x, y, m_nPaneWidth, m_nPaneHeight, view.displayedMask,
                                             view.presentMask, view.selectedChannel);
    if (change.action == SELECT_NOTHING)
        return;
    const int c = change.channel;
    const bool remote = view.mode == MODE_REMOTE_VIEW;
    if (change.action == SELECT_DESELECT) {
        if (remote) {
            // The active camera button's message switches its mode off.
            if (view.ptzMode != PTZ_NONE)
                m_pHost->ClickControl(ID_PAN_TILT + view.ptzMode);
            // Site Connect goes off with the selection here, unlike at a reset.
            SelectionEnables none = {false, false, false, false};
            m_pHost->SetSelectionButtons(&none);
            m_pHost->SetInfoSiteLine(false);
        }
        m_pHost->SetSelectedChannel(kNoChannel);
        DrawSelectionFrame(&m_pHost->Pane(c), FALSE);
        return;
    }
    if (remote) {
        PaneSiteInfo site = m_pHost->PaneSite(static_cast<uint16_t>(c));
        // Relies on the pane state DrawPaneCaption stored last, so the buttons match the caption
        // on the screen.
        SelectionEnables e = EnablesForSelection(m_wPaneState[c], site.decoderKind, site.loginParameter, view.running);
        m_pHost->SetSelectionButtons(&e);
        m_pHost->SetInfoLine(2, site.name);
    }
    const uint16_t previous = m_pHost->State().selectedChannel;
    // The host must know the new channel before the frame is drawn: DrawSelectionFrame takes its
    // position from the pane but its colour from the host's selected channel.
    m_pHost->SetSelectedChannel(static_cast<uint16_t>(c));
    // Only one frame is shown at a time; the former one is painted over in black, without
    // repainting the board.
    if (previous < 16)
        DrawSelectionFrame(&m_pHost->Pane(previous), FALSE);
    DrawSelectionFrame(&m_pHost->Pane(c), TRUE);
}

void CVideoBoard::DrawSelectionFrame(CChannelPane* pane, BOOL on)
{
    if (!pane || !m_hWnd)
        return;
    const BoardState view = m_pHost->State();
    HPEN pen = nullptr;
    if (on) {
        const uint16_t sel = view.selectedChannel;
        // A negative colour means no pen is created, and the lines are drawn with the pen the
        // device context already has.
        int32_t colour = SelectionFrameColour(sel < 16 ? m_wPaneState[sel] : uint16_t(PANE_ABSENT));
        if (colour >= 0)
            pen = ::CreatePen(PS_DASH, 2, static_cast<COLORREF>(colour));
    } else {
        pen = ::CreatePen(PS_DASH, 2, RGB(0, 0, 0));
    }
    SelectionOutline o =
        SelectionFrameOutline(pane->BoardX(), pane->BoardY(), m_nPaneWidth, m_nPaneHeight, view.split == SPLIT_SLIDE);
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = pen ? ::SelectObject(dc, pen) : nullptr;
    // In Slide the outline is asked for with separators; they are drawn in the same pen, so
    // switching the frame off blackens them too.
    for (int k = 0; k < o.separators; ++k) {
        ::MoveToEx(dc, o.separatorX[k], o.top, nullptr);
        ::LineTo(dc, o.separatorX[k], o.bottom);
    }
    ::MoveToEx(dc, o.pointX[0], o.pointY[0], nullptr);
    for (int k = 1; k < 5; ++k)
        ::LineTo(dc, o.pointX[k], o.pointY[k]);
    // The pen must be out of the device context before DeleteObject, which fails for a selected
    // pen.
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    if (pen)
        ::DeleteObject(pen);
}

void CVideoBoard::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    // Only the background is drawn between BeginPaint and EndPaint. The helpers below fetch their
    // own device contexts, so their output is not clipped to the update region.
    RECT all = {0, 0, kBoardWidth, kBoardHeight};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::EndPaint(m_hWnd, &ps);
    const BoardState view = m_pHost->State();
    if (view.mode == MODE_IDLE)
        return;
    for (uint16_t ch = 0; ch < 16; ++ch) {
        if (!(view.displayedMask & (1u << ch)))
            continue;
        // The caption comes after the picture, which would cover it. It also refreshes the pane
        // state that the frame at the end takes its colour from.
        DrawPanePicture(&m_pHost->Pane(ch));
        DrawPaneCaption(ch);
    }
    const uint16_t selected = m_pHost->State().selectedChannel;
    if (selected < 16)
        DrawSelectionFrame(&m_pHost->Pane(selected), TRUE);
}

void CVideoBoard::OnDestroy()
{
    CWnd::OnDestroy();
    if (m_hDrawDib) {
        // The pointers are cleared after release, so the destructor does not free them a second
        // time.
        DrawDibEnd(m_hDrawDib);
        DrawDibClose(m_hDrawDib);
        m_hDrawDib = nullptr;
    }
    delete m_pBitmapInfo;
    m_pBitmapInfo = nullptr;
}

void CVideoBoard::OnLButtonDown(UINT, CPoint)
{
    // A release selects a pane only after a press on the board while some channel was displayed; a
    // button released here after a press elsewhere does nothing.
    if (m_pHost->State().displayedMask != 0)
        m_bLButtonDown = TRUE;
}

void CVideoBoard::OnLButtonUp(UINT, CPoint point)
{
    if (m_bLButtonDown)
        SelectPaneAt(point.x, point.y);
    m_bLButtonDown = FALSE;
}

void CVideoBoard::OnRButtonDown(UINT flags, CPoint point) { CWnd::OnRButtonDown(flags, point); }
void CVideoBoard::OnRButtonUp(UINT flags, CPoint point) { CWnd::OnRButtonUp(flags, point); }

// Returns a global memory block with the bitmap header followed by the pixels, or NULL on failure.
// The caller frees it. The bitmap must not be selected into a device context, as GetDIBits
// requires.
HGLOBAL CVideoBoard::CopyBoardToDib(CBitmap* bitmap)
{
    HDC dc = ::GetDC(m_hWnd);
    HPALETTE oldPalette = ::SelectPalette(dc, static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE)), FALSE);
    ::RealizePalette(dc);
    HGLOBAL block = ::GlobalAlloc(GMEM_FIXED, kBmpInfoHeaderBytes);
    HGLOBAL result = nullptr;
    if (block) {
        auto* header = static_cast<BITMAPINFOHEADER*>(::GlobalLock(block));
        // The first GetDIBits call passes no pixel buffer: it only completes the header, from
        // which the size of the image is read.
        BuildBmpInfoHeader(kBoardWidth, kBoardHeight, 0, reinterpret_cast<uint8_t*>(header));
        ::GetDIBits(dc, *bitmap, 0, kBoardHeight, nullptr, reinterpret_cast<BITMAPINFO*>(header), DIB_RGB_COLORS);
        DWORD imageBytes = header->biSizeImage ? header->biSizeImage : kSnapshotImageBytes;
        ::GlobalUnlock(block);
        // The flag lets the fixed block move, so the handle and address may change. From here on
        // only the grown handle counts, and the header is found again through a new lock.
        HGLOBAL grown = ::GlobalReAlloc(block, kBmpInfoHeaderBytes + imageBytes, GMEM_MOVEABLE);
        if (!grown) {
            // The old block is still ours when it cannot be grown.
            ::GlobalFree(block);
        } else {
            auto* p = static_cast<uint8_t*>(::GlobalLock(grown));
            auto* info = reinterpret_cast<BITMAPINFO*>(p);
            ::GetDIBits(dc, *bitmap, 0, static_cast<UINT>(info->bmiHeader.biHeight), p + kBmpInfoHeaderBytes, info,
                        DIB_RGB_COLORS);
            ::GlobalUnlock(grown);
            result = grown;
        }
    }
    ::SelectPalette(dc, oldPalette, FALSE);
    ::ReleaseDC(m_hWnd, dc);
    return result;
}

void CVideoBoard::SaveSnapshot()
{
    // Copies the window's own pixels, so captions and the selection frame are in the snapshot. It
    // happens before the file dialog opens, which could otherwise cover the board.
    HDC boardDc = ::GetDC(m_hWnd);
    HDC memDc = ::CreateCompatibleDC(boardDc);
    CBitmap bitmap;
    bitmap.Attach(::CreateCompatibleBitmap(boardDc, kBoardWidth, kBoardHeight));
    HGDIOBJ old = ::SelectObject(memDc, bitmap);
    ::BitBlt(memDc, 0, 0, kBoardWidth, kBoardHeight, boardDc, 0, 0, SRCCOPY);
    ::SelectObject(memDc, old);
    ::DeleteDC(memDc);
    ::ReleaseDC(m_hWnd, boardDc);

    HWND owner = m_pHost->MessageOwner();
    HGLOBAL block = CopyBoardToDib(&bitmap);
    if (!block) {
        AfxShowMessageBox(owner, LoadLangString(kSnapshotFailed), LoadLangString(kErrorCaption), MB_ICONHAND);
        return;
    }
    CWinApp* app = AfxGetApp();
    CString section = LoadLangString(kProfileSection);
    CString path = app->GetProfileString(section, "BmpFile", "C:\\untitled.bmp");
    CFileDialog dlg(FALSE, "bmp", path, OFN_HIDEREADONLY, "Bitmap Files|*.bmp|All Files|*.*||", nullptr);
    if (dlg.DoModal() != IDOK) {
        ::GlobalFree(block);
        return;
    }
    CString chosen = dlg.GetPathName();
    // Remembered before the file is opened, so a path that fails to open is still proposed next
    // time.
    app->WriteProfileString(section, "BmpFile", chosen);
    FILE* f = std::fopen(chosen, "wb");
    if (!f) {
        ::GlobalFree(block);
        AfxShowMessageBox(owner, LoadLangString(kOpenFailed), LoadLangString(kErrorCaption), MB_ICONHAND);
        return;
    }
    const auto* dib = static_cast<const uint8_t*>(::GlobalLock(block));
    // The block already holds info header and pixels in file order, so only the BMP file header
    // has to be written in front of it.
    const SIZE_T dibBytes = ::GlobalSize(block);
    uint8_t fileHeader[kBmpFileHeaderBytes];
    BuildBmpFileHeader(static_cast<uint32_t>(dibBytes), fileHeader);
    std::fwrite(fileHeader, 1, sizeof fileHeader, f);
    std::fwrite(dib, 1, dibBytes, f);
    std::fclose(f);
    ::GlobalUnlock(block);
    ::GlobalFree(block);
}

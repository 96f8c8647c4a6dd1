#include "app/OvrinView.h"

#include "app/MainFrm.h"
#include "app/Resource.h"
#include "app/ViewObjects.h"
#include "config/ConfigurationSheet.h"
#include "config/LangString.h"
#include "recordings/RecordIndex.h"

#include <cstdio>

COvrinView* g_pView = nullptr;

IMPLEMENT_DYNCREATE(COvrinView, CView)

// The handlers of the modes, the channels and layouts and playback join this map with their bodies.
BEGIN_MESSAGE_MAP(COvrinView, CView)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

COvrinView::COvrinView() {
    for (CChannelPane& pane : m_panes) pane.SetHost(this);
}

COvrinView::~COvrinView() {
    if (g_pView == this) g_pView = nullptr;
}

BOOL COvrinView::PreCreateWindow(CREATESTRUCT& cs) { return CView::PreCreateWindow(cs); }

BOOL COvrinView::PreTranslateMessage(MSG* pMsg) {
    if (m_toolTip.m_hWnd && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) m_toolTip.RelayEvent(pMsg);
    return CView::PreTranslateMessage(pMsg);
}

void COvrinView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    g_pView = this;
    HCURSOR cursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_VIEW_CURSOR));
    if (cursor) ::SetClassLongPtrA(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
    m_bmpTopBottom.LoadBitmap(IDB_TOP_BOTTOM);
    m_bmpSides.LoadBitmap(IDB_SIDES);
    m_bmpAnimationBack.LoadBitmap(IDB_ANIMATION_BACK);
    if (m_animate.Create(WS_CHILD | WS_VISIBLE | ACS_AUTOPLAY, CRect(705, 233, 786, 251), this, IDC_ANIMATION))
        m_animate.Open(IDR_ANIMATION);
    if (auto* frame = static_cast<CMainFrame*>(GetParentFrame())) {
        m_bPin = frame->m_bPin;
        m_nFrameDelay = frame->m_nSpeed;
    }
    m_toolTip.Create(this);
    // The skinned buttons, panels and sliders and the session window join here, in the order of their
    // creation, together with the reset to idle, the start password and the tooltips.
    CreateMainControls();
    m_pConfigSheet = new CConfigurationSheet("", this, 0);
    m_pSensorDlg = CreateSensorDialog(this);
}

void COvrinView::CreateMainControls() {
    SIZE size = {kBoardWidth, kBoardHeight};
    POINT position = {9, 9};
    m_videoBoard.Create(IDC_VIDEO_BOARD, &size, &position, this);
}

// Without a session window no pane has a site: every pane reads as idle, with no name.
PaneSiteInfo COvrinView::PaneSite(uint16_t) const {
    return PaneSiteInfo{0, "", 0, 0, 0};
}

// The Remote View buttons and the information panel are not part of the view until the skinned controls
// are: there is nothing to enable or to write yet.
void COvrinView::SetSelectionButtons(const SelectionEnables*) {}
void COvrinView::SetInfoSiteLine(bool) {}
void COvrinView::SetInfoLine(int, const char*) {}

void COvrinView::OnDraw(CDC* pDC) {
    CDC mem;
    if (!mem.CreateCompatibleDC(pDC)) return;
    struct Piece {
        CBitmap* bitmap;
        int sx, sy, w, h, dx, dy;
    };
    const Piece pieces[] = {
        {&m_bmpSides, 0, 0, 9, 600, 0, 0},
        {&m_bmpSides, 9, 0, 141, 600, 659, 0},
        {&m_bmpTopBottom, 0, 0, 650, 9, 9, 0},
        {&m_bmpTopBottom, 0, 9, 650, 101, 9, 499},
        {&m_bmpAnimationBack, 0, 0, 120, 36, 671, 215},
    };
    for (const Piece& p : pieces) {
        if (!p.bitmap->GetSafeHandle()) continue;  // a missing skin piece stays undrawn
        HGDIOBJ old = ::SelectObject(mem.GetSafeHdc(), p.bitmap->GetSafeHandle());
        ::BitBlt(pDC->GetSafeHdc(), p.dx, p.dy, p.w, p.h, mem.GetSafeHdc(), p.sx, p.sy, SRCCOPY);
        ::SelectObject(mem.GetSafeHdc(), old);
    }
    mem.DeleteDC();
}

BOOL COvrinView::OnPreparePrinting(CPrintInfo* pInfo) {
    pInfo->SetMaxPage(1);
    return DoPreparePrinting(pInfo);
}

void COvrinView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
    // The preview is shown in the main window; its shape would clip it.
    if (CWnd* main = AfxGetMainWnd()) main->SetWindowRgn(::CreateRectRgn(0, 0, 804, 604), TRUE);
    CView::OnBeginPrinting(pDC, pInfo);
}

void COvrinView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) {
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) frame->SetWindowShape();
    CView::OnEndPrinting(pDC, pInfo);
}

void COvrinView::OnDestroy() {
    CView::OnDestroy();
    m_nPlayState = PLAY_PAUSE;
    m_bRunning = FALSE;
    _fcloseall();
    m_pRecordFile = nullptr;
    m_pOutputFile = nullptr;
    delete m_pRecordIndex;
    m_pRecordIndex = nullptr;
    // The session window goes before the store: its logouts still read the site records. Every pointer is
    // cleared as its object goes, since handlers may still run while the windows are torn down.
    delete m_pConfigSheet;  // writes the configuration file; LoadLangString falls back to the neutral table
    m_pConfigSheet = nullptr;
    DeleteSensorDialog(m_pSensorDlg);  // writes Sensor.log
    m_pSensorDlg = nullptr;
}

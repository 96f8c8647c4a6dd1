/*
 * Builds the main screen, keeps the program's state and owns the session, configuration and sensor
 * windows. OnInitialUpdate creates the controls and these helpers, puts everything into the idle
 * state and asks for the start password. From then on a skinned control reports by sending its id
 * as a message, which the message map turns into a handler call. ResetToIdle is the common ground
 * state that start-up and the reset message return to. OnDraw paints the skin around the controls,
 * and OnDestroy releases files and helpers in an order that their dependencies fix.
 */
#include "app/OvrinView.h"

#include "app/MainFrm.h"
#include "app/Resource.h"
#include "config/ConfigurationSheet.h"
#include "config/LangString.h"
#include "display/FullScreenDlg.h"
#include "dvrinfo/SensorDlg.h"
#include "link/SessionWindow.h"
#include "controls/SkinHost.h"
#include "recordings/RecordIndex.h"

#include <cstdio>
#include <cstring>

// Set in OnInitialUpdate and cleared in the destructor, so it outlives the window itself: code
// that needs the window must test its handle too.
COvrinView* g_pView = nullptr;

IMPLEMENT_DYNCREATE(COvrinView, CView)

// A skinned control sends the message whose number is its id. The handlers of playback, printing, the
// information sheet, channel setup and the frame drag join this map with their bodies.
BEGIN_MESSAGE_MAP(COvrinView, CLinkView)
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(ID_HELP, OnHelp)
    ON_MESSAGE(ID_LOCK, OnLock)
    ON_MESSAGE(ID_EXIT, OnExit)
    ON_MESSAGE(ID_REMOTE_VIEW, OnRemoteView)
    ON_MESSAGE(ID_REMOTE_PLAYBACK, OnRemotePlayback)
    ON_MESSAGE(ID_LOCAL_PLAYBACK, OnLocalPlayback)
    ON_MESSAGE(ID_CONFIGURATION, OnConfiguration)
    ON_MESSAGE(ID_IMAGE_SAVE, OnImageSave)
    ON_MESSAGE(ID_IMAGE_PRINT, OnImagePrint)
    ON_MESSAGE(ID_FULL_SCREEN, OnFullScreen)
    ON_MESSAGE(ID_MINIMIZE, OnMinimize)
    ON_MESSAGE(ID_SENSOR_INFORMATION, OnSensorInformation)
    ON_MESSAGE(ID_SITE_CONNECT, OnSiteConnect)
    ON_MESSAGE(ID_CHANNEL_1, OnChannel1)
    ON_MESSAGE(ID_CHANNEL_2, OnChannel2)
    ON_MESSAGE(ID_CHANNEL_3, OnChannel3)
    ON_MESSAGE(ID_CHANNEL_4, OnChannel4)
    ON_MESSAGE(ID_CHANNEL_5, OnChannel5)
    ON_MESSAGE(ID_CHANNEL_6, OnChannel6)
    ON_MESSAGE(ID_CHANNEL_7, OnChannel7)
    ON_MESSAGE(ID_CHANNEL_8, OnChannel8)
    ON_MESSAGE(ID_CHANNEL_9, OnChannel9)
    ON_MESSAGE(ID_CHANNEL_10, OnChannel10)
    ON_MESSAGE(ID_CHANNEL_11, OnChannel11)
    ON_MESSAGE(ID_CHANNEL_12, OnChannel12)
    ON_MESSAGE(ID_CHANNEL_13, OnChannel13)
    ON_MESSAGE(ID_CHANNEL_14, OnChannel14)
    ON_MESSAGE(ID_CHANNEL_15, OnChannel15)
    ON_MESSAGE(ID_CHANNEL_16, OnChannel16)
    ON_MESSAGE(ID_SPLIT_1, OnSplit1)
    ON_MESSAGE(ID_SPLIT_4, OnSplit4)
    ON_MESSAGE(ID_SLIDE, OnSlide)
    ON_MESSAGE(ID_SPLIT_16, OnSplit16)
    ON_MESSAGE(ID_PIN, OnPin)
    ON_MESSAGE(ID_LIVE_PLAY_PAUSE, OnLivePlayPause)
    ON_MESSAGE(IDC_SETUP, OnSetup)
    ON_MESSAGE(ID_INFORMATION, OnInformation)
    ON_MESSAGE(ID_PAN_TILT, OnPanTilt)
    ON_MESSAGE(ID_ZOOM, OnZoom)
    ON_MESSAGE(ID_FOCUS, OnFocus)
    ON_MESSAGE(ID_PTZ_UP, OnPtzUp)
    ON_MESSAGE(ID_PTZ_DOWN, OnPtzDown)
    ON_MESSAGE(ID_PTZ_LEFT, OnPtzLeft)
    ON_MESSAGE(ID_PTZ_RIGHT, OnPtzRight)
    ON_MESSAGE(ID_FAST_BACKWARD, OnFastBackward)
    ON_MESSAGE(ID_BACKWARD_PLAY, OnBackwardPlay)
    ON_MESSAGE(ID_BACKWARD_SHIFT, OnBackwardShift)
    ON_MESSAGE(ID_SHIFT, OnShift)
    ON_MESSAGE(ID_PLAY, OnPlay)
    ON_MESSAGE(ID_FAST_FORWARD, OnFastForward)
    ON_MESSAGE(ID_TIME_SLIDER, OnTimeSlider)
    ON_MESSAGE(ID_SPEED_SLIDER, OnSpeedSlider)
    ON_MESSAGE(ID_PAUSE, OnPause)
    ON_MESSAGE(ID_STOP, OnStop)
    ON_MESSAGE(IDC_FILE_LIST, OnFileList)
    ON_MESSAGE(WM_VIEW_LOCAL_STEP, OnLocalPlaybackStep)
    ON_MESSAGE(ID_DOWNLOAD, OnDownload)
    ON_MESSAGE(ID_DIGITAL_SIGNATURE, OnDigitalSignature)
    ON_MESSAGE(WM_VIEW_CONNECT, OnConnect)
    ON_MESSAGE(WM_VIEW_DISCONNECT, OnDisconnect)
    ON_MESSAGE(WM_VIEW_RESET, ResetToIdle)
    ON_MESSAGE(WM_VIEW_SELECT_SITE, OnSelectSite)
    ON_MESSAGE(WM_VIEW_USER_LIST, OnUserListReply)
    ON_MESSAGE(WM_VIEW_LOG_PAGE, OnLogPageReply)
    ON_MESSAGE(WM_VIEW_COMMAND_LINE, OnCommandLineStart)
END_MESSAGE_MAP()

COvrinView::COvrinView()
    : m_videoBoard(this), m_fields{m_nMode,
                                   m_nSplit,
                                   m_nPtzMode,
                                   m_bRunning,
                                   m_wDisplayedMask,
                                   m_wAvailableMask,
                                   m_wPresentMask,
                                   m_wSelectedChannel,
                                   m_bStepPending,
                                   m_nPlayState,
                                   m_nResumeState,
                                   m_options.wTimeout,
                                   m_options.wChannelMask,
                                   m_options.bAutoPlay},
      m_surface(this), m_playbackFields{m_nMode,    m_nPlayState,   m_nPausedState, m_nResumeState,
                                        m_bRunning, m_bStepPending, m_nNextFrame},
      m_playbackSurface(this)
{
    for (CChannelPane& pane : m_panes)
        pane.SetHost(this);
}

COvrinView::~COvrinView()
{
    // A view that never became the current one must not clear another view's registration.
    if (g_pView == this) {
        g_pView = nullptr;
        skin::SetHost(nullptr);
    }
}

// The sensor dialog is absent before initialisation, after a failed creation and once the window
// is destroyed; no alarm is then reported as pending.
uint32_t COvrinView::PendingAlarmMask() { return m_pSensorDlg ? m_pSensorDlg->m_wPendingAlarmMask : 0; }

bool COvrinView::BeepOn() { return m_pSensorDlg && m_pSensorDlg->m_bBeep; }

CString COvrinView::LoginName()
{
    // The record's 32 name bytes may be filled without a terminating zero; the 33rd byte of the
    // zeroed buffer supplies it. Without a session the name is empty.
    char name[33] = {};
    if (m_pSession)
        std::memcpy(name, m_pSession->m_loginRecord.name, 32);
    return CString(name);
}

BOOL COvrinView::PreCreateWindow(CREATESTRUCT& cs) { return CView::PreCreateWindow(cs); }

BOOL COvrinView::PreTranslateMessage(MSG* pMsg)
{
    // The tips belong to child windows, some of them inside the panels, and their mouse messages
    // never reach the view's own window procedure. They are therefore passed on from here, before
    // dispatch.
    if (m_toolTip.m_hWnd && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
        m_toolTip.RelayEvent(pMsg);
    return CView::PreTranslateMessage(pMsg);
}

void COvrinView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    // Published before the controls are built, so code that runs during the rest of this method
    // can already reach the view. The frame's pin state is read below before CreateMainControls
    // uses it, and ResetToIdle follows the creation of the controls it disables.
    g_pView = this;
    HCURSOR cursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_VIEW_CURSOR));
    // The cursor is set for the window class, so other windows of the same class get it as well.
    // If loading fails, the class keeps its cursor.
    if (cursor)
        ::SetClassLongPtrA(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
    m_bmpTopBottom.LoadBitmap(IDB_TOP_BOTTOM);
    m_bmpSides.LoadBitmap(IDB_SIDES);
    m_bmpAnimationBack.LoadBitmap(IDB_ANIMATION_BACK);
    if (m_animate.Create(WS_CHILD | WS_VISIBLE | ACS_AUTOPLAY, CRect(705, 233, 786, 251), this, IDC_ANIMATION))
        m_animate.Open(IDR_ANIMATION);
    if (auto* frame = static_cast<CMainFrame*>(GetParentFrame())) {
        m_bPin = frame->m_bPin;
    }
    m_toolTip.Create(this);
    skin::SetHost(this);
    CreateMainControls();
    CreateLiveViewPanel();
    CreatePlaybackViewPanel();
    m_pSession = new CSessionWindow(this);
    m_pConfigSheet = new CConfigurationSheet("", this, 0, this);
    // Created hidden from its template; it reads Sensor.log and opens the shared ring.
    m_pSensorDlg = new CSensorDlg(this, this);
    // A failed creation leaves the pointer null, and the code that uses the dialog tests for that;
    // the program runs on without sensor information.
    if (!m_pSensorDlg->Create(CSensorDlg::IDD, this)) {
        delete m_pSensorDlg;
        m_pSensorDlg = nullptr;
    }
    ResetToIdle();
    // The close request is posted rather than sent, because InitInstance still uses the main
    // window after this method returns.
    if (!CheckPassword(PROMPT_START))
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_CLOSE, 0, 0);
    AddToolTips();
}

namespace {
// Positions are relative to the parent: the view for the main controls, the panel for buttons that
// show and hide with it.
void MakeButton(CSkinButton& button, int id, int x, int y, int cx, int cy, CWnd* parent)
{
    const SIZE size = {cx, cy};
    const POINT pos = {x, y};
    button.Create(id, &size, &pos, parent);
}
}  // namespace

void COvrinView::CreateMainControls()
{
    SIZE size = {kBoardWidth, kBoardHeight};
    POINT position = {9, 9};
    m_videoBoard.Create(IDC_VIDEO_BOARD, &size, &position, this);
    const SIZE infoSize = {115, 127};
    const POINT infoPos = {675, 72};
    m_infoBoard.Create(IDC_INFO_BOARD, &infoSize, &infoPos, this);
    MakeButton(m_btnHelp, ID_HELP, 55, 521, 31, 31, this);
    MakeButton(m_btnLock, ID_LOCK, 91, 521, 31, 31, this);
    m_btnLock.Enable(FALSE);
    MakeButton(m_btnExit, ID_EXIT, 746, 14, 46, 46, this);
    MakeButton(m_btnFullScreen, ID_FULL_SCREEN, 671, 22, 31, 31, this);
    MakeButton(m_btnMinimize, ID_MINIMIZE, 707, 22, 31, 31, this);
    // The three mode buttons stand side by side at x = 154, 281 and 408, and take consecutive ids
    // from ID_REMOTE_VIEW.
    for (int k = 0; k < 3; ++k)
        MakeButton(m_btnMode[k], ID_REMOTE_VIEW + k, 154 + 127 * k, 567, 127, 23, this);
    MakeButton(m_btnConfiguration, ID_CONFIGURATION, 15, 547, 47, 47, this);
    m_btnConfiguration.Enable(TRUE);
    MakeButton(m_btnImageSave, ID_IMAGE_SAVE, 107, 553, 31, 31, this);
    MakeButton(m_btnImagePrint, ID_IMAGE_PRINT, 70, 553, 31, 31, this);
    for (int k = 0; k < 16; ++k) {
        // Fills a grid of four by four, row by row: k = 5 is column 1 of row 1, at (699, 360). The
        // ids must be consecutive, since HandleReceiveMessage computes them in the same way.
        MakeButton(m_btnChannel[k], ID_CHANNEL_1 + k, 667 + 32 * (k % 4), 326 + 34 * (k / 4), 31, 31, this);
        m_btnChannel[k].Enable(FALSE);
    }
    MakeButton(m_btnSplit[0], ID_SELECT, 710, 509, 39, 39, this);
    // Disabled once here, which is why the loop in ResetToIdle starts at index 1.
    m_btnSplit[0].Enable(FALSE);
    MakeButton(m_btnSplit[1], ID_SPLIT_1, 702, 470, 55, 43, this);
    MakeButton(m_btnSplit[2], ID_SPLIT_4, 745, 502, 44, 54, this);
    MakeButton(m_btnSplit[3], ID_SLIDE, 702, 544, 55, 43, this);
    MakeButton(m_btnSplit[4], ID_SPLIT_16, 670, 502, 44, 54, this);
    MakeButton(m_btnPin, ID_PIN, 13, 508, 32, 22, this);
    // The button holds the pin state from now on; the frame reads it back when it saves the
    // profile.
    m_btnPin.SetState(m_bPin ? 1 : 0);
    MakeButton(m_btnSensor, ID_SENSOR_INFORMATION, 668, 250, 31, 31, this);
    MakeButton(m_btnSiteConnect, ID_SITE_CONNECT, 668, 283, 123, 29, this);
}

void COvrinView::CreateLiveViewPanel()
{
    // Size and position equal those of the playback panel. The two cover the same area, so a mode
    // shows one and hides the other.
    const SIZE size = {539, 88};
    const POINT pos = {119, 505};
    m_liveViewPanel.Create(ID_LIVE_VIEW_PANEL, &size, &pos, this);
    CWnd* panel = &m_liveViewPanel;
    MakeButton(m_btnPlayPause, ID_LIVE_PLAY_PAUSE, 29, 10, 46, 46, panel);
    MakeButton(m_btnSetup, IDC_SETUP, 152, 14, 31, 31, panel);
    MakeButton(m_btnInformation, ID_INFORMATION, 197, 14, 31, 31, panel);
    for (int k = 0; k < 3; ++k)
        MakeButton(m_btnPtzMode[k], ID_PAN_TILT + k, 269 + 53 * k, 12, 43, 43, panel);
    MakeButton(m_btnPtzCenter, ID_PTZ_CENTER, 480, 30, 28, 28, panel);
    MakeButton(m_btnDirection[0], ID_PTZ_UP, 472, 12, 44, 21, panel);
    MakeButton(m_btnDirection[1], ID_PTZ_DOWN, 472, 55, 44, 21, panel);
    MakeButton(m_btnDirection[2], ID_PTZ_LEFT, 462, 22, 21, 44, panel);
    MakeButton(m_btnDirection[3], ID_PTZ_RIGHT, 505, 22, 21, 44, panel);
}

void COvrinView::CreatePlaybackViewPanel()
{
    const SIZE size = {539, 88};
    const POINT pos = {119, 505};
    m_playbackViewPanel.Create(ID_PLAYBACK_VIEW_PANEL, &size, &pos, this);
    CWnd* panel = &m_playbackViewPanel;
    const SIZE timeSize = {307, 17}, speedSize = {127, 17};
    const POINT timePos = {25, 8}, speedPos = {345, 8};
    m_timeSlider.Create(ID_TIME_SLIDER, &timeSize, &timePos, panel, SW_SHOW);
    // The range comes before the position, so that the position is set within the slider's final
    // limits.
    m_timeSlider.SetRange(0, 159);
    m_timeSlider.SetPos(0);
    m_speedSlider.Create(ID_SPEED_SLIDER, &speedSize, &speedPos, panel, SW_SHOW);
    m_speedSlider.SetRange(0, 190);
    int speed = 190;
    // The frame loaded the saved speed before its window was created; 190, the upper end of the
    // range, stands in when there is no frame.
    if (auto* frame = static_cast<CMainFrame*>(GetParentFrame()))
        speed = frame->m_nSpeed;
    m_speedSlider.SetPos(speed);
    // The control keeps the restored position in its range; the delay follows what it holds.
    OnSpeedSlider(0, 0);
    // Eight buttons with consecutive ids from ID_FAST_BACKWARD stand 38 pixels apart, from x = 39
    // to x = 305.
    for (int k = 0; k < 8; ++k)
        MakeButton(m_btnPlayback[k], ID_FAST_BACKWARD + k, 39 + 38 * k, 30, 31, 31, panel);
    MakeButton(m_btnDownload, ID_DOWNLOAD, 416, 30, 31, 31, panel);
    MakeButton(m_btnDigitalSignature, ID_DIGITAL_SIGNATURE, 449, 47, 31, 31, panel);
    MakeButton(m_btnFileList, IDC_FILE_LIST, 478, 16, 47, 47, panel);
}

// Both the tips and SkinButtonById work from this list, so a new skinned button must be added here
// or it gets no tip and cannot be found by id. The pointers refer to members of the view and are
// valid as long as it exists.
std::vector<CSkinButton*> COvrinView::ToolTipButtons()
{
    std::vector<CSkinButton*> b = {&m_btnHelp, &m_btnLock, &m_btnExit, &m_btnFullScreen, &m_btnMinimize};
    for (auto& m : m_btnMode)
        b.push_back(&m);
    b.insert(b.end(), {&m_btnConfiguration, &m_btnImageSave, &m_btnImagePrint});
    for (auto& c : m_btnChannel)
        b.push_back(&c);
    for (auto& s : m_btnSplit)
        b.push_back(&s);
    b.insert(b.end(), {&m_btnPin, &m_btnPtzCenter, &m_btnSensor, &m_btnSiteConnect, &m_btnPlayPause, &m_btnSetup,
                       &m_btnInformation});
    for (auto& m : m_btnPtzMode)
        b.push_back(&m);
    for (auto& d : m_btnDirection)
        b.push_back(&d);
    for (auto& p : m_btnPlayback)
        b.push_back(&p);
    b.insert(b.end(), {&m_btnFileList, &m_btnDownload, &m_btnDigitalSignature});
    return b;
}

// Found among all of them, so no id the handlers address can miss its control.
CSkinButton* COvrinView::SkinButtonById(unsigned id)
{
    for (CSkinButton* button : ToolTipButtons())
        if (unsigned(button->m_nId) == id)
            return button;
    // Sliders, boards and panels are not in the list, so a caller must be ready for null.
    return nullptr;
}

void COvrinView::AddToolTips()
{
    if (!m_toolTip.m_hWnd)
        return;
    // Adding a tool that exists replaces its text, so a language change reaches the tips already there.
    for (CSkinButton* button : ToolTipButtons()) {
        if (!button->m_hWnd)
            continue;
        // A button's text has the string number of its id plus 3000, so a new button id needs a
        // string at that distance.
        m_toolTip.AddTool(button, LoadLangString(static_cast<UINT>(button->GetDlgCtrlID()) + 3000));
    }
}

void COvrinView::SetWindowTexts()
{
    if (m_pSensorDlg)
        m_pSensorDlg->SetTexts();
    AddToolTips();
}

// Runs both as a direct call and as the handler of WM_VIEW_RESET; the message parameters are not
// used. The mode, configuration and exit buttons stay enabled, so the user can start again from
// here.
LRESULT COvrinView::ResetToIdle(WPARAM, LPARAM)
{
    for (auto& m : m_btnMode)
        m.SetState(0);
    m_liveViewPanel.ShowWindow(SW_HIDE);
    m_playbackViewPanel.ShowWindow(SW_HIDE);
    for (int k = 1; k <= 4; ++k)
        m_btnSplit[k].Enable(FALSE);
    m_btnImageSave.Enable(FALSE);
    m_btnImagePrint.Enable(FALSE);
    m_btnSiteConnect.Enable(FALSE);
    m_btnPlayPause.Enable(FALSE);
    m_btnSetup.Enable(FALSE);
    m_btnInformation.Enable(FALSE);
    m_btnPtzCenter.Enable(FALSE);
    for (auto& m : m_btnPtzMode)
        m.Enable(FALSE);
    for (auto& d : m_btnDirection)
        d.Enable(FALSE);
    // The selected span belongs to the recording that was open and is cleared together with the
    // slider.
    m_timeSlider.Enable(FALSE);
    m_timeSlider.SetSelection(0, 0);
    for (auto& p : m_btnPlayback)
        p.Enable(FALSE);
    m_btnDownload.Enable(FALSE);
    m_btnDigitalSignature.Enable(FALSE);
    m_btnFileList.Enable(FALSE);
    // Disabled and unchecked (Enable clears the state).
    for (auto& c : m_btnChannel)
        c.Enable(FALSE);
    // From here on the fields are brought into line with the controls. With the present mask at 0,
    // channel messages from other programs are ignored as well.
    m_nPlayState = m_nPausedState = PLAY_STOP;
    m_nMode = MODE_IDLE;
    m_nSplit = SPLIT_NONE;
    m_nPtzMode = PTZ_NONE;
    m_bStepPending = FALSE;
    m_bRunning = FALSE;
    m_wDisplayedMask = m_wPresentMask = m_wAvailableMask = 0;
    m_wSelectedChannel = kNoChannel;
    m_videoBoard.ResetSelection();
    // Full screen stays on, but without a mode it shows nothing: the last pictures must not stand there as if
    // they were live.
    if (m_pFullScreenDlg && m_pFullScreenDlg->m_hWnd)
        ::InvalidateRect(m_pFullScreenDlg->m_hWnd, nullptr, TRUE);
    m_infoBoard.ClearLines();
    return 0;
}

void COvrinView::SetInfoSiteLine(bool localPlayback)
{
    // The site name kept by the view serves local playback, while a connection takes the name from
    // its login record. With neither, the line is blanked so that an old name does not remain.
    if (localPlayback) {
        SetInfoLine(2, m_strSiteName);
    } else if (m_pSession) {
        char name[33] = {};
        std::memcpy(name, m_pSession->m_loginRecord.name, 32);
        SetInfoLine(2, name);
    } else {
        SetInfoLine(2, "");
    }
}

void COvrinView::SetInfoLine(int line, const char* text)
{
    // Calls before the board has a window are dropped. A null text becomes an empty line, and
    // SetLine takes the text first and the line number second.
    if (m_infoBoard.m_hWnd)
        m_infoBoard.SetLine(CString(text ? text : ""), line);
}

void COvrinView::OnDraw(CDC* pDC)
{
    CDC mem;
    if (!mem.CreateCompatibleDC(pDC))
        return;
    struct Piece {
        CBitmap* bitmap;
        int sx, sy, w, h, dx, dy;
    };
    // Together the pieces frame an area of 800 by 600: 9 + 650 + 141 across and 499 + 101 down.
    // The opening from (9, 9) is left to the video board. The animation background comes last
    // because it lies on top of the right-hand strip.
    const Piece pieces[] = {
        {&m_bmpSides, 0, 0, 9, 600, 0, 0},
        {&m_bmpSides, 9, 0, 141, 600, 659, 0},
        {&m_bmpTopBottom, 0, 0, 650, 9, 9, 0},
        {&m_bmpTopBottom, 0, 9, 650, 101, 9, 499},
        {&m_bmpAnimationBack, 0, 0, 120, 36, 671, 215},
    };
    for (const Piece& p : pieces) {
        if (!p.bitmap->GetSafeHandle())
            continue;  // a missing skin piece stays undrawn
        // The previous bitmap is selected back after each piece, because a bitmap can be in only
        // one device context at a time and must not be selected when that context is deleted.
        HGDIOBJ old = ::SelectObject(mem.GetSafeHdc(), p.bitmap->GetSafeHandle());
        ::BitBlt(pDC->GetSafeHdc(), p.dx, p.dy, p.w, p.h, mem.GetSafeHdc(), p.sx, p.sy, SRCCOPY);
        ::SelectObject(mem.GetSafeHdc(), old);
    }
    mem.DeleteDC();
}

BOOL COvrinView::OnPreparePrinting(CPrintInfo* pInfo)
{
    // The single page is set before DoPreparePrinting, so the print dialog already offers the
    // right range.
    pInfo->SetMaxPage(1);
    return DoPreparePrinting(pInfo);
}

void COvrinView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    // The preview is shown in the main window; its shape would clip it.
    if (CWnd* main = AfxGetMainWnd())
        main->SetWindowRgn(::CreateRectRgn(0, 0, 804, 604), TRUE);
    CView::OnBeginPrinting(pDC, pInfo);
}

void COvrinView::OnPrint(CDC* pDC, CPrintInfo* pInfo) { m_videoBoard.Print(pDC, pInfo); }

void COvrinView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    // Undoes the plain rectangle set in OnBeginPrinting. The cast gives null if the main window is
    // gone or is not the frame, and the shape is then left alone.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->SetWindowShape();
    CView::OnEndPrinting(pDC, pInfo);
}

// The view object outlives this call, and g_pView still points to it until the destructor runs.
// Code reached through that pointer finds the helpers null from here on and must test for it.
void COvrinView::OnDestroy()
{
    CView::OnDestroy();
    // A run that ends in full screen gives the display back first.
    ExitFullScreen();
    // Set before the deletions, so handlers that run while the helpers go find no playback in
    // progress.
    m_nPlayState = PLAY_PAUSE;
    m_bRunning = FALSE;
    // Only the view's own two files: other streams of the process are not the view's to close. Deleting the
    // index closes and clears both; without an index they are closed here.
    delete m_pRecordIndex;
    m_pRecordIndex = nullptr;
    // Files that the index has closed are null by now and are passed over, so neither is closed
    // twice.
    for (FILE** file : {&m_pRecordFile, &m_pOutputFile}) {
        if (*file) {
            std::fclose(*file);
            *file = nullptr;
        }
    }
    // The session window goes before the store: its logouts still read the site records. Every pointer is
    // cleared as its object goes, since handlers may still run while the windows are torn down.
    delete m_pSession;  // logs every recorder out, asking nothing
    m_pSession = nullptr;
    delete m_pConfigSheet;  // writes the configuration file; LoadLangString falls back to the neutral table
    m_pConfigSheet = nullptr;
    delete m_pSensorDlg;  // writes Sensor.log and releases the ring
    m_pSensorDlg = nullptr;
}

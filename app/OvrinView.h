// The one view of the main frame: owns every control of the main window, the sixteen channel panes and the
// long-lived objects of the other subsystems, and carries the operating modes, layouts, selection and playback.
#pragma once

#include "ViewVocabulary.h"
#include "app/CommandLine.h"
#include "app/PlaybackLogic.h"
#include "app/ViewControl.h"
#include "app/ViewSurface.h"
#include "config/ConfigurationSheet.h"
#include "controls/SkinHost.h"
#include "dvrinfo/SensorDlg.h"
#include "controls/InfoBoard.h"
#include "controls/SkinButton.h"
#include "controls/SkinSlider.h"
#include "display/ChannelPane.h"
#include "display/VideoBoard.h"
#include "display/VideoBoardLogic.h"
#include "framework/framework.h"
#include "link/LinkView.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class COvrinView;
class CRecordIndex;
class CSaveSegmentDlg;
class CSensorDlg;
class CFullScreenDlg;
class CSessionWindow;
class CConfigurationSheet;
class CInformationSheet;

extern COvrinView* g_pView;

class COvrinView : public CLinkView,
                   public IPaneHost,
                   public skin::IHost,
                   public IConfigurationHost,
                   public ISensorHost,
                   public IVideoBoardHost,
                   public IFullScreenHost,
                   public IPrintContentsHost {
    DECLARE_DYNCREATE(COvrinView)
public:
    COvrinView();
    ~COvrinView() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    // IPaneHost
    int PaneSplit() const override { return m_nSplit; }
    void DrawPanePicture(CChannelPane* pane) override { m_videoBoard.DrawPanePicture(pane); }

    void CreateMainControls();
    void CreateLiveViewPanel();
    void CreatePlaybackViewPanel();
    void AddToolTips();

    // The picture area, full screen and the print-contents dialog (ViewBoard.cpp). A pane's site is the
    // session window's; a pane has none while no session window exists.
    BoardState State() const override;
    void SetSelectedChannel(uint16_t channel) override;
    CChannelPane& Pane(int channel) override { return m_panes[channel]; }
    PaneSiteInfo PaneSite(uint16_t channel) const override;
    void ClickControl(unsigned id) override;
    void SetSelectionButtons(const SelectionEnables* enables) override;
    // Information panel line 2: the open recording's site name, or the login's name.
    void SetInfoSiteLine(bool localPlayback) override;
    void SetInfoLine(int line, const char* text) override;
    HWND MessageOwner() const override { return m_hWnd; }
    HWND FullScreenWindow() const override;
    PrintParameters PrintSettings() const override;
    CString InfoLine(int line) const override;
    uint8_t InfoCharset() const override { return m_infoBoard.m_nCharset; }
    void DrawChannelPicture(int channel) override;
    void LeaveFullScreen() override { ExitFullScreen(); }
    void SendSplitKey(unsigned id) override;
    void SetPrintSettings(const PrintParameters& settings) override;
    // Every button in the order its tooltip is registered.
    std::vector<CSkinButton*> ToolTipButtons();
    // The skinned button with this control id, or NULL (the sliders and ids of no button).
    CSkinButton* SkinButtonById(unsigned id);

    // The configuration store's way back to the view: the information panel's clock, and the tooltips and the
    // sensor dialog re-texted on a language change.
    CInfoBoard* GetInfoBoard() override { return m_infoBoard.m_hWnd ? &m_infoBoard : nullptr; }
    void SetWindowTexts() override;
    // A run its time-out ends stays unattended to the last, though its logout has cleared the mark.
    bool Attended() override { return !Unattended() && !m_bRunLimitReached; }
    // What the skinned controls reach: the window of every control message, the tooltips, and the sensor
    // dialog's alarm for the clock timer; its run-limit tick marks the run unattended before it posts Exit.
    HWND MessageWindow() override { return m_hWnd; }
    CToolTipCtrl* ToolTip() override { return &m_toolTip; }
    CSkinButton* SensorButton() override { return &m_btnSensor; }
    uint32_t PendingAlarmMask() override;
    bool BeepOn() override;
    void MarkUnattended() override
    {
        m_options.wTimeout = kUnattendedTimeout;
        m_bRunLimitReached = TRUE;
    }
    // The sensor dialog's: the login's name for its export, and Close putting the Sensor Information button back.
    CString LoginName() override;
    void SensorDialogClosed() override { m_btnSensor.SetState(0); }

    // Operating modes, sessions and toolbar; channel selection, split layouts and camera control; playback
    // control. Those of playback, printing, full screen, the information sheet and channel setup join the
    // message map with their bodies.
    LRESULT OnHelp(WPARAM, LPARAM);
    LRESULT OnLock(WPARAM, LPARAM);
    LRESULT OnExit(WPARAM, LPARAM);
    LRESULT OnRemoteView(WPARAM, LPARAM);
    LRESULT OnRemotePlayback(WPARAM, LPARAM);
    LRESULT OnLocalPlayback(WPARAM, LPARAM);
    LRESULT OnConfiguration(WPARAM, LPARAM);
    LRESULT OnImageSave(WPARAM, LPARAM);
    LRESULT OnImagePrint(WPARAM, LPARAM);
    LRESULT OnFullScreen(WPARAM, LPARAM);
    LRESULT OnMinimize(WPARAM, LPARAM);
    LRESULT OnSensorInformation(WPARAM, LPARAM);
    LRESULT OnSiteConnect(WPARAM, LPARAM);
    LRESULT OnChannel1(WPARAM, LPARAM);
    LRESULT OnChannel2(WPARAM, LPARAM);
    LRESULT OnChannel3(WPARAM, LPARAM);
    LRESULT OnChannel4(WPARAM, LPARAM);
    LRESULT OnChannel5(WPARAM, LPARAM);
    LRESULT OnChannel6(WPARAM, LPARAM);
    LRESULT OnChannel7(WPARAM, LPARAM);
    LRESULT OnChannel8(WPARAM, LPARAM);
    LRESULT OnChannel9(WPARAM, LPARAM);
    LRESULT OnChannel10(WPARAM, LPARAM);
    LRESULT OnChannel11(WPARAM, LPARAM);
    LRESULT OnChannel12(WPARAM, LPARAM);
    LRESULT OnChannel13(WPARAM, LPARAM);
    LRESULT OnChannel14(WPARAM, LPARAM);
    LRESULT OnChannel15(WPARAM, LPARAM);
    LRESULT OnChannel16(WPARAM, LPARAM);
    LRESULT OnSplit1(WPARAM, LPARAM);
    LRESULT OnSplit4(WPARAM, LPARAM);
    LRESULT OnSlide(WPARAM, LPARAM);
    LRESULT OnSplit16(WPARAM, LPARAM);
    LRESULT OnPin(WPARAM, LPARAM);
    LRESULT OnLivePlayPause(WPARAM, LPARAM);
    LRESULT OnSetup(WPARAM, LPARAM);
    LRESULT OnInformation(WPARAM, LPARAM);
    LRESULT OnPanTilt(WPARAM, LPARAM);
    LRESULT OnZoom(WPARAM, LPARAM);
    LRESULT OnFocus(WPARAM, LPARAM);
    LRESULT OnPtzUp(WPARAM, LPARAM);
    LRESULT OnPtzDown(WPARAM, LPARAM);
    LRESULT OnPtzLeft(WPARAM, LPARAM);
    LRESULT OnPtzRight(WPARAM, LPARAM);
    LRESULT OnTimeSlider(WPARAM, LPARAM);
    LRESULT OnSpeedSlider(WPARAM, LPARAM);
    LRESULT OnFastBackward(WPARAM, LPARAM);
    LRESULT OnBackwardPlay(WPARAM, LPARAM);
    LRESULT OnBackwardShift(WPARAM, LPARAM);
    LRESULT OnShift(WPARAM, LPARAM);
    LRESULT OnPlay(WPARAM, LPARAM);
    LRESULT OnFastForward(WPARAM, LPARAM);
    LRESULT OnPause(WPARAM, LPARAM);
    LRESULT OnStop(WPARAM, LPARAM);
    LRESULT OnDownload(WPARAM, LPARAM);
    LRESULT OnDigitalSignature(WPARAM, LPARAM);
    LRESULT OnFileList(WPARAM, LPARAM);
    LRESULT OnConnect(WPARAM, LPARAM);
    BOOL OnDisconnect(WPARAM, LPARAM);
    LRESULT ResetToIdle(WPARAM = 0, LPARAM = 0);
    LRESULT OnSelectSite(WPARAM, LPARAM);
    LRESULT OnUserListReply(WPARAM, LPARAM);
    LRESULT OnLogPageReply(WPARAM, LPARAM);
    LRESULT OnLocalPlaybackStep(WPARAM, LPARAM);
    // The playback step engine: one step in a play state; FALSE while one is under way or at the end.
    BOOL PlaybackStep(int nState);
    // Opens m_strOpenPath, or a recording the operator picks when it is empty; FALSE when none was opened.
    BOOL OpenLocalFile();
    // The first site's recordings to choose from, and the request for the chosen one.
    void RequestRemoteFile();
    LRESULT OnCommandLineStart(WPARAM, LPARAM);
    // Full screen: the window, the exclusive display and the keyboard device.
    BOOL EnterFullScreen();
    BOOL ExitFullScreen();
    BOOL InitDirectDraw(HWND hWnd);
    BOOL SetDirectInput(BOOL bOn);
    BOOL CheckPassword(UINT nFlag) override;
    void ShowMessage(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) override;
    void UpdateChannelButtons(uint16_t wAvailable, uint16_t wDisplayed) override;
    void EnableLiveControls(BOOL bEnable) override;
    void EnableRemotePlaybackControls(BOOL bEnable) override;
    void OnRemotePlaybackFrame(const PlaybackFrameHeader* pHeader, const uint8_t* pData) override;
    bool Unattended() override { return m_options.wTimeout == kUnattendedTimeout; }
    void EndCommandLineRun() override;

    // What the DVR link reaches through the view.
    CString LoadLangString(unsigned id) override;
    const SiteRecord* FindSite(uint32_t address) override;
    void SetPaneDecoderKind(int pane, uint16_t kind) override;
    void OnPaneLiveFrame(int pane, const uint8_t* header, const uint8_t* picture) override;
    void RepaintPictureArea() override;
    void DrawPaneCaption(int pane) override;
    void AddReceivedBytes(uint32_t count) override;
    void ClearInfoLines() override;
    void SetRxRateTimer(bool run) override;
    void EnableChannelButton(int pane, bool enable) override;
    void SetChannelToolTip(int pane, const char* text) override;
    void OnSensorEvent(CControlSocket* pControl, const uint8_t* header) override;
    bool HasInfoSheet() override;
    void SetUserRecord(int slot, const char* userId8, const char* password8, uint8_t priority) override;
    void SetLogPages(uint32_t currentPage, uint32_t newestPage) override;
    void SetLogPage(const uint8_t* records512) override;
    void OnDownloadData(const uint8_t* chunk) override;
    void PumpOneMessage() override;

    // The recording index reads the displayed channels and the panes' key-frame counters, and closes exactly
    // the view's two files.
    uint16_t GetDisplayedMask() override { return m_wDisplayedMask; }
    int32_t* GetKeyFrameCounter(unsigned pane) override
    {
        return pane < 16 ? &m_panes[pane].m_nKeyFrameCount : nullptr;
    }
    std::FILE** RecordFileSlot() override { return &m_pRecordFile; }
    std::FILE** OutputFileSlot() override { return &m_pOutputFile; }
    // The time slider shows the open recording's band of time positions.
    void SetTimeSelection(int first, int last) override;
    void SetTimePos(int pos) override;

    afx_msg void OnDestroy();
    // Dragging the unpinned frame by the view's own surface.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);

    CBitmap m_bmpTopBottom;
    CBitmap m_bmpSides;
    CBitmap m_bmpAnimationBack;
    CVideoBoard m_videoBoard;
    CInfoBoard m_infoBoard;
    CSkinPanel m_liveViewPanel;
    CSkinPanel m_playbackViewPanel;
    CSkinButton m_btnHelp, m_btnLock, m_btnExit, m_btnFullScreen, m_btnMinimize;
    CSkinButton m_btnMode[3];
    CSkinButton m_btnConfiguration, m_btnImageSave, m_btnImagePrint;
    CSkinButton m_btnChannel[16];
    CSkinButton m_btnSplit[5];
    CSkinButton m_btnPin, m_btnPtzCenter, m_btnSensor, m_btnSiteConnect, m_btnPlayPause, m_btnSetup, m_btnInformation;
    CSkinButton m_btnPtzMode[3];
    CSkinButton m_btnDirection[4];
    CSkinButton m_btnPlayback[8];
    CSkinButton m_btnFileList, m_btnDownload, m_btnDigitalSignature;
    CSkinSlider m_timeSlider, m_speedSlider;
    // m_nMode, m_nPlayState, m_pRecordIndex, m_bRunning, the masks, m_wSelectedChannel, m_pSession,
    // m_pConfigSheet, m_pInfoSheet, m_pSensorDlg and m_pSaveSegmentDlg live in CLinkView.
    CToolTipCtrl m_toolTip;
    CAnimateCtrl m_animate;
    int m_nSplit = SPLIT_NONE;
    int m_nPtzMode = PTZ_NONE;
    int m_nPausedState = PLAY_STOP;
    int m_nResumeState = PLAY_STOP;
    CChannelPane m_panes[16];
    BOOL m_bStepPending = FALSE;
    POINT m_ptDragStart = {};
    BOOL m_bPin = FALSE;
    BOOL m_bDragging = FALSE;
    int m_nFrameDelay = 0;
    BOOL m_bRunLimitReached = FALSE;  // the command line's time-out ran out: the program is on its way out
    int m_nNextFrame = -1;
    FILE* m_pRecordFile = nullptr;
    FILE* m_pOutputFile = nullptr;
    CString m_strOpenPath;
    CString m_strSiteName, m_strDirectory, m_strFileName, m_strExtension;
    CFullScreenDlg* m_pFullScreenDlg = nullptr;
    CString m_strPrintTitle, m_strPrintSubject;
    CString m_strPrintMemo[5];
    BOOL m_bPrintCurrentChannels = FALSE, m_bPrintEnlarge = FALSE;
    CommandLineOptions m_options = {};

    // What the window-free sequences and the playback step engine run over: the fields above, by reference,
    // and the view's side of their calls; made once with the view.
    ViewFields m_fields;
    CViewSurface m_surface;
    PlaybackFields m_playbackFields;
    CPlaybackSurface m_playbackSurface;

protected:
    DECLARE_MESSAGE_MAP()
};

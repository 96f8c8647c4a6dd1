// The main view's side of its window-free sequences and of the playback step engine: their control ids mapped to
// the view's skinned controls, the picture area, the panes, the session window, the store and the dialogs. The
// view holds one of each for its whole life.
#pragma once
#include "app/PlaybackLogic.h"
#include "app/ViewControl.h"

class COvrinView;
class CSkinButton;

class CViewSurface : public IViewSurface {
public:
    explicit CViewSurface(COvrinView* pView) : m_pView(pView) {}

    void SetButtonState(unsigned id, int state) override;
    void EnableControl(unsigned id, bool enable) override;
    void ResetSelection() override;
    void SetPaneSize(int split) override;
    void InvalidateBoard() override;
    void PlacePane(int channel, int x, int y) override;
    bool StartLive(uint16_t displayedMask) override;
    bool StopLive() override;
    bool SendToSelectedSite(uint16_t command) override;
    void SendSplitMessage(unsigned message, uint16_t mask) override;
    void SendControlMessage(unsigned id) override;
    void PostControlMessage(unsigned id) override;
    void SendConnect() override;
    void SendReset() override;
    void ShowLivePanel(bool live) override;
    void CloseOpenFiles() override;
    void ClearInfoLines() override;
    void SetTimeSliderPosition(int position) override;
    void SetRunLimitTimer(unsigned milliseconds) override;
    void KillRunLimitTimer() override;
    int ConnectSessions() override;
    bool LogoutAll() override;
    void CloseSession(uint32_t site) override;
    bool RunLoginDialog() override;
    bool LoginToNamedSite() override;
    void TakeCommandLineFile() override;
    bool OpenLocalFile() override;
    bool ProgramPasswordSet() override;
    uint32_t PromptFlags() override;
    bool RunPasswordDialog() override;
    void ShowNoConnection() override;
    void CloseMainWindow() override;
    void SaveSnapshot() override;
    int RunPrintContents() override;
    void StartPrint(bool preview) override;
    void RunConfigurationSheet() override;
    bool FullScreenOn() override;
    void EnterFullScreen() override;
    void OpenSelectedSiteSession() override;

private:
    // The skinned button with this id, or NULL (the sliders and unknown ids).
    CSkinButton* Button(unsigned id);
    COvrinView* m_pView;
};

class CPlaybackSurface : public IPlaybackSurface {
public:
    explicit CPlaybackSurface(COvrinView* pView) : m_pView(pView) {}

    int GetButtonState(unsigned id) override;
    void SetButtonState(unsigned id, int state) override;
    void EnableButton(unsigned id, bool enable) override;
    int Scan(IndexScan scan) override;
    int SeekToSliderTime() override;
    void PostLocalStep(int entry) override;
    void RequestRemoteFrame(int entry) override;
    void ClearRemoteBusy() override;
    void PostControlMessage(unsigned id) override;

    // Steps issued so far. A frame whose pacing wait saw a newer step issued (Pause pressed twice, Stop, a play
    // button starting a run) leaves the chain to that step: carrying on too would run two chains side by side,
    // with two frames outstanding.
    unsigned StepsIssued() const { return m_nStepsIssued; }

private:
    COvrinView* m_pView;
    unsigned m_nStepsIssued = 0;
};

// The main view's side of the mode, split and camera handlers: their control ids mapped to the view's skinned
// controls, the picture area, the panes, the session window, the store and the dialogs.
#pragma once
#include "app/ViewControl.h"

class COvrinView;
class CSkinButton;

class CViewSurface : public IViewSurface {
public:
    explicit CViewSurface(COvrinView* pView) : m_pView(pView) {}

    // The view's fields as the handlers read and write them.
    static ViewFields FieldsOf(COvrinView& view);

    void SetButtonState(unsigned id, int state) override;
    void EnableControl(unsigned id, bool enable) override;
    void ResetSelection() override;
    void SetPaneSize(int split) override;
    void InvalidateBoard() override;
    void PlacePane(int channel, int x, int y) override;
    bool StartLive(uint16_t displayedMask) override;
    bool StopLive() override;
    void SendSplitMessage(unsigned message, uint16_t mask) override;
    bool SendToSelectedSite(uint16_t command) override;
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

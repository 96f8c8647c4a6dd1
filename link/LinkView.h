// What the DVR link reads and calls on the main view: the view's shared fields and the operations the link
// triggers. CLinkView derives from this; the link's tests derive a double of their own.
#pragma once
#include <windows.h>

#include <cstdint>

#include "app/CommandLine.h"
#include "ViewVocabulary.h"
#include "framework/App.h"
#include "framework/DocView.h"
#include "link/LinkHost.h"
#include "recordings/RecordIndex.h"

class CSessionWindow;
class CConfigurationSheet;
class CInformationSheet;
class CSaveSegmentDlg;
class CSensorDlg;
struct PlaybackFrameHeader;

class CLinkView : public CView, public ILinkHost, public IRecordIndexHost {
public:
    // Recorder status boxes; nothing is shown in an unattended run.
    virtual void ShowMessage(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) = 0;
    // The program password for an operation's prompt flag; TRUE = go on.
    virtual BOOL CheckPassword(UINT nFlag) = 0;
    virtual void UpdateChannelButtons(uint16_t wAvailable, uint16_t wDisplayed) = 0;
    virtual void EnableLiveControls(BOOL bEnable) = 0;
    virtual void EnableRemotePlaybackControls(BOOL bEnable) = 0;
    virtual void OnRemotePlaybackFrame(const PlaybackFrameHeader* pHeader, const uint8_t* pData) = 0;

    int m_nMode = MODE_IDLE;
    int m_nPlayState = PLAY_STOP;
    CRecordIndex* m_pRecordIndex = nullptr;
    BOOL m_bRunning = FALSE;
    CSaveSegmentDlg* m_pSaveSegmentDlg = nullptr;
    CSensorDlg* m_pSensorDlg = nullptr;
    uint16_t m_wDisplayedMask = 0;
    uint16_t m_wPresentMask = 0;
    uint16_t m_wAvailableMask = 0;
    uint16_t m_wSelectedChannel = 0xFFFF;
    CSessionWindow* m_pSession = nullptr;
    CConfigurationSheet* m_pConfigSheet = nullptr;
    CInformationSheet* m_pInfoSheet = nullptr;
    CommandLineOptions m_options = {};
};

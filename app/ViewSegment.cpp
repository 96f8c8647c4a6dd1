// The view's Download and Digital-Signature buttons, and the hand-over of download replies to the Save Segment
// dialog while it is open.
#include "link/ControlSocket.h"
#include "link/SessionWindow.h"

#include "app/OvrinView.h"

#include "config/LangString.h"
#include "recordings/KeyCodeDlg.h"
#include "recordings/SaveSegmentDlg.h"

namespace {

// The dialog's view of the open recording and, in Remote Playback, of the login's first site.
class CViewSegmentHost : public ISaveSegmentHost {
public:
    // In local playback m_pControl stays null, so SendFileDataRequest gives false and ClearBusy
    // does nothing.
    explicit CViewSegmentHost(COvrinView* view) : m_pView(view)
    {
        if (view->m_nMode != MODE_LOCAL_PLAYBACK && view->m_pSession)
            m_pControl = view->m_pSession->m_table.sites[0].pControl;
    }
    const CRecordIndex* GetRecordIndex() override { return m_pView->m_pRecordIndex; }
    std::FILE* GetRecordFile() override { return m_pView->m_pRecordFile; }
    std::FILE** GetOutputFileSlot() override { return &m_pView->m_pOutputFile; }
    bool IsLocalPlayback() override { return m_pView->m_nMode == MODE_LOCAL_PLAYBACK; }
    uint16_t GetAvailableMask() override { return m_pView->m_wAvailableMask; }
    CString GetDirectory() override { return m_pView->m_strDirectory; }
    CString GetFileName() override { return m_pView->m_strFileName; }
    CString GetExtension() override { return m_pView->m_strExtension; }
    bool SendFileDataRequest(const uint8_t body[12]) override
    {
        CControlSocket* control = Control();
        if (!control || control->m_hSocket == INVALID_SOCKET)
            return false;
        // Set before the send, so the connection is already marked busy when a reply comes.
        control->m_bBusy = TRUE;
        return control->Send(CMD_FILE_DATA, 0, body, 12) >= 0;
    }
    void ClearBusy() override
    {
        if (CControlSocket* control = Control())
            control->m_bBusy = FALSE;
    }

private:
    // The kept connection while the site still holds it: a disconnect while the dialog is open releases it.
    CControlSocket* Control() const
    {
        // The kept pointer is compared and not followed, so a released connection is not touched.
        if (!m_pControl || !m_pView->m_pSession || m_pView->m_pSession->m_table.sites[0].pControl != m_pControl)
            return nullptr;
        return m_pControl;
    }

    COvrinView* m_pView;
    CControlSocket* m_pControl = nullptr;
};

}  // namespace

LRESULT COvrinView::OnDownload(WPARAM, LPARAM)
{
    delete m_pSaveSegmentDlg;
    m_pSaveSegmentDlg = nullptr;
    if (m_pRecordIndex) {
        CViewSegmentHost host(this);
        // The member is set before DoModal because OnDownloadData passes the replies through it
        // while the dialog's message loop runs. The host is on the stack and the dialog is given
        // its address, so the dialog is deleted inside this block.
        m_pSaveSegmentDlg = new CSaveSegmentDlg(this, &host);
        m_nPlayState = PLAY_DOWNLOADING;
        m_pSaveSegmentDlg->DoModal();
        delete m_pSaveSegmentDlg;
        m_pSaveSegmentDlg = nullptr;
        // Play stands paused after the dialog, whatever state it was in before.
        m_nPlayState = PLAY_PAUSE;
    }
    m_btnDownload.SetState(0);
    return 0;
}

LRESULT COvrinView::OnDigitalSignature(WPARAM, LPARAM)
{
    m_btnDigitalSignature.SetState(1);
    if (m_pRecordIndex && m_pRecordFile) {
        CCryption cryption;
        // The callback moves the slider as the check reports times; UpdateWindow repaints it at
        // once instead of leaving that to the message loop.
        const int result = VerifyWithDialog(cryption, *m_pRecordIndex, m_pRecordFile, [this](int time) {
            m_timeSlider.SetPos(time);
            m_timeSlider.UpdateWindow();
        });
        // A negative result shows no box; 1 picks text 8047, and 0 or any other value picks 8046.
        if (result >= 0)
            AfxShowMessageBox(GetSafeHwnd(), LoadLangString(result == 1 ? 8047 : 8046), LoadLangString(6103),
                              MB_OK | MB_ICONINFORMATION);
    }
    m_btnDigitalSignature.SetState(0);
    // Sent with or without a recording, after the box, and handled before this handler returns.
    SendMessage(ID_STOP, (WPARAM)-1, 0);
    return 0;
}

void COvrinView::OnDownloadData(const uint8_t* chunk)
{
    // Replies that come after the dialog has closed find null and are dropped.
    if (m_pSaveSegmentDlg)
        m_pSaveSegmentDlg->OnDownloadData(chunk);
}

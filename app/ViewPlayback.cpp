// The playback half of the main view: the play buttons, sliders and File List, the step engine over the
// recording index, the arrival of local and remote frames, and opening a local or a remote recording.
// The session window's headers bring winsock2.h, which must come before windows.h.
#include "link/ControlSocket.h"
#include "link/SessionWindow.h"

#include "app/OvrinView.h"

#include <share.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/MainFrm.h"
#include "app/PlaybackLogic.h"
#include "app/Resource.h"
#include "app/ViewModes.h"
#include "app/ViewSurface.h"
#include "config/LangString.h"
#include "recordings/FileTreeDlg.h"
#include "recordings/RecordFileIO.h"
#include "recordings/RecordIndex.h"

namespace {

// The login's first site, where remote playback asks for its recordings and frames.
SiteEntry* FirstSite(COvrinView& v)
{
    // The entry lives in the session's table, so callers use it at once and look it up again after
    // anything that pumps messages.
    if (!v.m_pSession || v.m_pSession->m_table.siteCount < 1)
        return nullptr;
    return &v.m_pSession->m_table.sites[0];
}

CControlSocket* FirstControl(COvrinView& v)
{
    SiteEntry* site = FirstSite(v);
    return site ? site->pControl : nullptr;
}

// The dialog's view of the first site's list; the connection is looked up at every call, since it may close
// while the dialog is open.
class CFirstSiteFileSource : public IFileTreeSource {
public:
    explicit CFirstSiteFileSource(COvrinView* pView) : m_pView(pView) {}
    int32_t Count() override
    {
        CControlSocket* c = FirstControl(*m_pView);
        return c ? c->m_fileList.Count() : 0;
    }
    const uint8_t* Record(int32_t i) override
    {
        CControlSocket* c = FirstControl(*m_pView);
        // The index is checked against the current count at each call, so one from before a
        // reconnect gives null instead of reading past the list.
        return c && i >= 0 && i < c->m_fileList.Count() ? c->m_fileList.Record(i) : nullptr;
    }
    int32_t Selected() override
    {
        CControlSocket* c = FirstControl(*m_pView);
        return c ? c->m_fileList.Selected() : -1;
    }
    void SetSelected(int32_t i) override
    {
        if (CControlSocket* c = FirstControl(*m_pView))
            c->m_fileList.SetSelected(i);
    }
    void SendPoll() override
    {
        if (CControlSocket* c = FirstControl(*m_pView))
            c->Send(CMD_POLL, 0, nullptr, 0);
    }
    void SendFileCount() override
    {
        if (CControlSocket* c = FirstControl(*m_pView))
            c->Send(CMD_FILE_COUNT, 0, nullptr, 0);
    }

private:
    COvrinView* m_pView;
};

CString ProfileLocalPlayDirectory()
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileString(LoadLangString(IDS_PROFILE_SECTION), "LocalPlay", "C:\\") : CString("C:\\");
}

}  // namespace

int CPlaybackSurface::GetButtonState(unsigned id)
{
    CSkinButton* b = m_pView->SkinButtonById(id);
    return b ? b->GetState() : 0;
}

void CPlaybackSurface::SetButtonState(unsigned id, int state)
{
    if (CSkinButton* b = m_pView->SkinButtonById(id))
        b->SetState(state);
}

void CPlaybackSurface::EnableButton(unsigned id, bool enable)
{
    if (CSkinButton* b = m_pView->SkinButtonById(id))
        b->Enable(enable ? TRUE : FALSE);
}

int CPlaybackSurface::Scan(IndexScan scan)
{
    CRecordIndex* index = m_pView->m_pRecordIndex;
    if (!index)
        return -1;
    switch (scan) {
    case SCAN_FAST_BACKWARD:
        return index->FastBackward();
    case SCAN_PREV_KEY_FRAME:
        return index->PrevKeyFrame();
    case SCAN_NEXT_FRAME:
        return index->NextFrame();
    case SCAN_FAST_FORWARD:
        return index->FastForward();
    case SCAN_FIRST_KEY_FRAME:
        return index->FirstKeyFrame();
    }
    return -1;
}

int CPlaybackSurface::SeekToSliderTime()
{
    CRecordIndex* index = m_pView->m_pRecordIndex;
    return index ? index->SeekToTime(m_pView->m_timeSlider.GetPos()) : -1;
}

// Each issued step raises m_nStepsIssued. The step handlers compare the count before and after
// their wait to learn whether another step was issued meanwhile. The step is posted, not called,
// so input and other messages get their turn between frames.
void CPlaybackSurface::PostLocalStep(int entry)
{
    ++m_nStepsIssued;
    m_pView->PostMessage(WM_VIEW_LOCAL_STEP, WPARAM(entry), 0);
}

void CPlaybackSurface::RequestRemoteFrame(int entry)
{
    ++m_nStepsIssued;
    if (CControlSocket* control = FirstControl(*m_pView))
        control->RequestFrame(uint32_t(entry));
}

void CPlaybackSurface::ClearRemoteBusy()
{
    if (CControlSocket* control = FirstControl(*m_pView))
        control->m_bBusy = FALSE;
}

void CPlaybackSurface::PostControlMessage(unsigned id) { m_pView->PostMessage(id, (WPARAM)-1, 0); }

void COvrinView::SetTimeSelection(int first, int last)
{
    if (m_timeSlider.GetSafeHwnd())
        m_timeSlider.SetSelection(first, last);
}

void COvrinView::SetTimePos(int pos)
{
    if (m_timeSlider.GetSafeHwnd())
        m_timeSlider.SetPos(pos);
}

BOOL COvrinView::PlaybackStep(int nState)
{
    // The :: is needed: without it the name would find this member and not the free function.
    return ::PlaybackStep(m_playbackFields, m_playbackSurface, nState) ? TRUE : FALSE;
}

// The button handlers hold no logic: the four continuous ones and the two single-step ones differ
// in the play state passed, and the shared code works on m_playbackFields through
// m_playbackSurface.
LRESULT COvrinView::OnFastBackward(WPARAM, LPARAM)
{
    RunContinuousButton(m_playbackFields, m_playbackSurface, PLAY_FAST_BACKWARD);
    return 0;
}
LRESULT COvrinView::OnBackwardPlay(WPARAM, LPARAM)
{
    RunContinuousButton(m_playbackFields, m_playbackSurface, PLAY_BACKWARD);
    return 0;
}
LRESULT COvrinView::OnPlay(WPARAM, LPARAM)
{
    RunContinuousButton(m_playbackFields, m_playbackSurface, PLAY_FORWARD);
    return 0;
}
LRESULT COvrinView::OnFastForward(WPARAM, LPARAM)
{
    RunContinuousButton(m_playbackFields, m_playbackSurface, PLAY_FAST_FORWARD);
    return 0;
}
LRESULT COvrinView::OnBackwardShift(WPARAM, LPARAM)
{
    RunStepButton(m_playbackFields, m_playbackSurface, PLAY_BACKWARD_SHIFT);
    return 0;
}
LRESULT COvrinView::OnShift(WPARAM, LPARAM)
{
    RunStepButton(m_playbackFields, m_playbackSurface, PLAY_SHIFT);
    return 0;
}
LRESULT COvrinView::OnPause(WPARAM, LPARAM)
{
    RunPause(m_playbackFields, m_playbackSurface);
    return 0;
}
LRESULT COvrinView::OnStop(WPARAM, LPARAM)
{
    RunStop(m_playbackFields, m_playbackSurface);
    return 0;
}
LRESULT COvrinView::OnTimeSlider(WPARAM, LPARAM)
{
    RunTimeSlider(m_playbackFields, m_playbackSurface);
    return 0;
}

LRESULT COvrinView::OnSpeedSlider(WPARAM, LPARAM)
{
    // The step handlers read the delay before each wait, so a new speed counts from the next frame
    // on; a wait already running keeps its length.
    m_nFrameDelay = FrameDelayForSpeed(m_speedSlider.GetPos());
    return 0;
}

LRESULT COvrinView::OnFileList(WPARAM, LPARAM)
{
    if (m_nMode == MODE_REMOTE_PLAYBACK) {
        RequestRemoteFile();
    } else if (m_nMode == MODE_LOCAL_PLAYBACK) {
        if (OpenLocalFile())
            ::EnableLocalPlaybackControls(m_fields, m_surface, true);
    }
    m_btnFileList.Enable(TRUE);
    m_btnFileList.SetState(0);
    return 0;
}

// One turn of local play: show the entry, make it current, wait the frame delay, then ask
// PlaybackStep for the next. A step that arrives after the mode has changed is dropped.
LRESULT COvrinView::OnLocalPlaybackStep(WPARAM wParam, LPARAM)
{
    if (m_nMode != MODE_LOCAL_PLAYBACK)
        return 0;
    CRecordIndex* index = m_pRecordIndex;
    // An entry of -1 comes back as -1 in a 64-bit build and as 4294967295 in a 32-bit one; the
    // range test below turns away both.
    const int64_t i = int64_t(wParam);
    // A step posted before the recording changed may name an entry the new index does not have.
    if (index && i >= 0 && i < index->m_nEntryCount) {
        const IndexEntry entry = index->m_pEntries[i];
        PlaybackFrameHeader header{entry.channel, entry.flags, entry.time, 0};
        uint8_t* buffer = m_pSession ? m_pSession->m_pFrameBuffers[0] : nullptr;
        // A channel that is not displayed costs no read, but the position and slider below still
        // move past it.
        if (ChannelDisplayed(m_wDisplayedMask, entry.channel) && m_pRecordFile && buffer) {
            // The buffer holds the largest frame and the bytes a decoder writes behind it; a damaged index
            // must not make the read run past it.
            const uint32_t span = std::min<uint32_t>(index->Span(int(i)), recfmt::kMaxFrameSize);
            const int fd = recio::FileNo(m_pRecordFile);
            // A seek that misses the offset counts as a failed read. The pane is called even then,
            // with length 0; a short read passes on the bytes it got, say 3200 of 5000.
            int got = recio::Seek(fd, entry.offset) == int64_t(entry.offset) ? recio::Read(fd, buffer, span) : -1;
            header.length = got > 0 ? uint32_t(got) : 0;
            m_panes[entry.channel & 15].OnFileFrame(&header, buffer, true);
        }
        index->m_nCurrent = int32_t(i);
        if (!m_timeSlider.m_bHover)
            m_timeSlider.SetPos(entry.time);
    }
    // Taken before the wait, which runs other handlers. Those may also replace the recording, so
    // index is not touched after this point.
    const unsigned issued = m_playbackSurface.StepsIssued();
    if (IsContinuousState(m_nPlayState))
        CMainFrame::WaitPumpingMessages(uint32_t(m_nFrameDelay));
    // A count that moved, say from 7 to 8, means another handler has issued its own step; going on
    // would run two chains of steps at once and clear that step's pending flag.
    if (m_playbackSurface.StepsIssued() != issued)
        return 0;
    m_bStepPending = FALSE;
    PumpOneMessage();
    if (m_nMode == MODE_LOCAL_PLAYBACK && m_bRunning)
        PlaybackStep(m_nPlayState);
    return 0;
}

// Unlike a local step, a remote frame waits first and is drawn last, so during play the next
// request can be on its way while the picture is drawn.
void COvrinView::OnRemotePlaybackFrame(const PlaybackFrameHeader* pHeader, const uint8_t* pData)
{
    if (!pHeader)
        return;
    // Header and data are the control connection's copy, which stays as it came while the wait lets it read on.
    const PlaybackFrameHeader header = *pHeader;
    const unsigned issued = m_playbackSurface.StepsIssued();
    if (IsContinuousState(m_nPlayState))
        CMainFrame::WaitPumpingMessages(uint32_t(m_nFrameDelay));
    if (m_nMode != MODE_REMOTE_PLAYBACK)
        return;
    // Still the newest request: the position moves to m_nNextFrame, and either the next step
    // follows or the connection is marked free. If a newer step was issued during the wait, all
    // this is left to it, and the frame is still drawn.
    if (m_playbackSurface.StepsIssued() == issued) {
        m_bStepPending = FALSE;
        if (m_nNextFrame != -1 && m_pRecordIndex && m_nNextFrame < m_pRecordIndex->m_nEntryCount)
            m_pRecordIndex->m_nCurrent = m_nNextFrame;
        if (m_bRunning) {
            PlaybackStep(m_nPlayState);
        } else if (CControlSocket* control = FirstControl(*this)) {
            control->m_bBusy = FALSE;
        }
    }
    if (pData && ChannelDisplayed(m_wDisplayedMask, header.channel))
        m_panes[header.channel & 15].OnFileFrame(&header, pData, true);
    if (!m_timeSlider.m_bHover)
        m_timeSlider.SetPos(header.time);
}

void COvrinView::RequestRemoteFile()
{
    CControlSocket* control = FirstControl(*this);
    SiteEntry* site = FirstSite(*this);
    if (!control || !site)
        return;
    CFirstSiteFileSource source(this);
    CFileTreeDlg dlg(this, &source);
    const INT_PTR result = dlg.DoModal();
    // The connection may have gone while the dialog was open.
    control = FirstControl(*this);
    site = FirstSite(*this);
    if (control && site) {
        const int32_t chosen = control->m_fileList.Selected();
        // The dialog leaves its choice in the list through SetSelected; a Cancel, no selection or
        // a list that shrank ends in the else branch.
        if (result == IDOK && chosen >= 0 && chosen < control->m_fileList.Count()) {
            const uint8_t* record = control->m_fileList.Record(chosen);
            // One byte longer than the 16 copied, so a name that fills all 16 still ends in a
            // zero.
            char name[17] = {};
            std::memcpy(name, record, 16);
            const std::string text = RemoteRequestText(record[44], name);
            m_strOpenPath = text.c_str();
            // The names change once the request has been accepted; if it fails, they still
            // describe the earlier recording.
            if (control->RequestFileInfo(chosen)) {
                const std::string siteName =
                    site->pSite ? std::string(site->pSite->name, strnlen(site->pSite->name, 32)) : std::string();
                m_strSiteName = siteName.c_str();
                m_strDirectory = ProfileLocalPlayDirectory();
                m_strFileName = RemoteRecordingFileName(siteName, text).c_str();
                m_strExtension.Format("qv%1d", int(site->decoderKind));
            }
        } else {
            control->m_bRemoteFile = FALSE;
        }
    }
    // Emptied on every path past the dialog, since OpenLocalFile takes a non-empty path as a file
    // to open without asking.
    m_strOpenPath.Empty();
}

BOOL COvrinView::OpenLocalFile()
{
    if (m_strOpenPath.IsEmpty()) {
        CString initial = ProfileLocalPlayDirectory();
        CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY,
                        "Quarvello Files(.qv1;.qv2)|*.qv1;*.qv2|All Files|*.*||", this);
        dlg.m_ofn.lpstrInitialDir = initial;
        if (dlg.DoModal() != IDOK)
            return FALSE;
        m_strOpenPath = dlg.GetPathName();
    }

    auto closeRecording = [&] {
        m_surface.CloseOpenFiles();
        delete m_pRecordIndex;
        m_pRecordIndex = nullptr;
    };
    // From here on the old recording is gone, even when the new one fails. The masks are emptied
    // and the controls disabled before anything new is opened.
    closeRecording();
    m_wDisplayedMask = m_wPresentMask = m_wAvailableMask = 0;
    UpdateChannelButtons(0, 0);
    ::EnableLocalPlaybackControls(m_fields, m_surface, false);

    const RecordingPathParts parts = SplitRecordingPath(std::string(m_strOpenPath));
    m_strDirectory = parts.directory.c_str();
    m_strFileName = parts.fileName.c_str();
    m_strSiteName = parts.siteName.c_str();
    m_strExtension = parts.extension.c_str();
    // The parts now hold the path; leaving this filled would make the next File List click reopen
    // the same file without a dialog.
    m_strOpenPath.Empty();
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(LoadLangString(IDS_PROFILE_SECTION), "LocalPlay", m_strDirectory);

    const int kind = DecoderKindForExtension(parts.extension);
    if (kind == 0)
        return FALSE;

    const CString path = m_strDirectory + m_strFileName + "." + m_strExtension;
    UINT message = 0;
    m_pRecordFile = _fsopen(path, "rb", _SH_DENYNO);
    if (!m_pRecordFile) {
        message = 8044;
    } else {
        m_pRecordIndex = new CRecordIndex(this);
        // Load starts from the last block, so a file where none is found (0) counts as unreadable,
        // like one whose load fails.
        const uint32_t last = m_pRecordIndex->FindLastBlock(m_pRecordFile);
        if (last == 0 || !m_pRecordIndex->Load(m_pRecordFile, last))
            message = 8045;
    }
    if (message != 0) {
        // Closed before the box, whose message loop would otherwise meet a recording without a
        // usable index.
        closeRecording();
        AfxShowMessageBox(GetSafeHwnd(), LoadLangString(message), LoadLangString(9018), MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    // Nothing is displayed yet: the first split, started by the caller's
    // EnableLocalPlaybackControls, picks from the available channels.
    m_wDisplayedMask = 0;
    m_wPresentMask = m_wAvailableMask = m_pRecordIndex->GetChannelMask();
    SetInfoSiteLine(true);
    // A mask of 0x0005 sets the kind on panes 0 and 2.
    for (int c = 0; c < 16; ++c)
        if (m_wAvailableMask & (1u << c))
            m_panes[c].SetDecoderKind(kind);
    return TRUE;
}

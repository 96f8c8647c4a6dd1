// The session window's headers bring winsock2.h, which must come before windows.h.
#include "link/ControlSocket.h"
#include "link/SessionWindow.h"

#include "app/ViewSurface.h"

#include <cstdio>
#include <initializer_list>

#include "app/OvrinView.h"
#include "config/ConfigurationSheet.h"
#include "config/LangString.h"
#include "config/LoginDlg.h"
#include "config/PasswordDlg.h"
#include "display/FullScreenDlg.h"
#include "display/PrintContentsDlg.h"
#include "config/ProgramPassword.h"

CSkinButton* CViewSurface::Button(unsigned id) { return m_pView->SkinButtonById(id); }

// An id without a skinned button is ignored, so this is harmless for a slider or an unknown id.
void CViewSurface::SetButtonState(unsigned id, int state)
{
    if (CSkinButton* b = Button(id))
        b->SetState(state);
}

void CViewSurface::EnableControl(unsigned id, bool enable)
{
    // The time slider has to be tested by id first: Button() returns NULL for it, and the call
    // would then do nothing.
    if (id == ID_TIME_SLIDER)
        m_pView->m_timeSlider.Enable(enable);
    else if (CSkinButton* b = Button(id))
        b->Enable(enable);
}

void CViewSurface::ResetSelection() { m_pView->m_videoBoard.ResetSelection(); }
void CViewSurface::SetPaneSize(int split) { m_pView->m_videoBoard.SetPaneSize(split); }
void CViewSurface::InvalidateBoard() { m_pView->m_videoBoard.Invalidate(TRUE); }

void CViewSurface::PlacePane(int channel, int x, int y)
{
    // m_panes is indexed only with 0 to 15; a channel of -1 or 16 is dropped without a report.
    if (channel >= 0 && channel < 16)
        m_pView->m_panes[channel].Place(x, y);
}

// False means only that there is no session window. True says the request was passed on, not that
// any site has started sending.
bool CViewSurface::StartLive(uint16_t displayedMask)
{
    if (!m_pView->m_pSession)
        return false;
    m_pView->m_pSession->StartLive(displayedMask);
    return true;
}

bool CViewSurface::StopLive()
{
    if (!m_pView->m_pSession)
        return false;
    m_pView->m_pSession->StopLive();
    return true;
}

// SendMessage returns after the view's handler has run, so the caller can rely on the split being
// handled. The mask travels in lParam.
void CViewSurface::SendSplitMessage(unsigned message, uint16_t mask) { m_pView->SendMessage(message, 0, mask); }

// Goes from the selected pane to its site, and from there to that site's control socket. With pane
// 5 selected and paneToSite[5] = 2, the command goes out on sites[2].pControl, but the channel
// number comes from login entry 5: the login record is indexed by pane, not by site.
bool CViewSurface::SendToSelectedSite(uint16_t command)
{
    COvrinView& v = *m_pView;
    uint16_t pane = v.m_wSelectedChannel;
    if (!v.m_pSession || pane > 15)
        return false;
    uint16_t site = v.m_pSession->m_table.paneToSite[pane];
    // Both bounds are needed: the table's last slot is never addressed here, and slots from
    // siteCount on are not in use. A negative entry needs no test of its own, since in 16 unsigned
    // bits -1 reads as 65535 and is rejected as too large.
    if (site >= SITE_TABLE_SIZE - 1 || (int)site >= v.m_pSession->m_table.siteCount)
        return false;
    CControlSocket* pControl = v.m_pSession->m_table.sites[site].pControl;
    if (!pControl)
        return false;
    pControl->Send(command, v.m_pSession->m_loginRecord.entries[pane].channel, nullptr, 0);
    return true;
}

// The sent form runs the handler before returning; the posted form below only queues it, so the
// handler runs once the caller is back in the message loop.
void CViewSurface::SendControlMessage(unsigned id) { m_pView->SendMessage(id, (WPARAM)-1, 0); }
void CViewSurface::PostControlMessage(unsigned id) { m_pView->PostMessage(id, (WPARAM)-1, 0); }
void CViewSurface::SendConnect() { m_pView->SendMessage(WM_VIEW_CONNECT, 0, 0); }
void CViewSurface::SendReset() { m_pView->SendMessage(WM_VIEW_RESET, 0, 0); }

void CViewSurface::ShowLivePanel(bool live)
{
    m_pView->m_liveViewPanel.ShowWindow(live ? SW_SHOW : SW_HIDE);
    m_pView->m_playbackViewPanel.ShowWindow(live ? SW_HIDE : SW_SHOW);
}

// Only the view's own files: other streams of the process are not the view's to close.
void CViewSurface::CloseOpenFiles()
{
    // The index reads its files through these slots, so clearing them leaves it nothing dangling.
    COvrinView& v = *m_pView;
    // Both slots may hold the same stream. Dropping the second reference first keeps the loop from
    // calling fclose twice on one FILE, which is undefined behaviour.
    if (v.m_pOutputFile == v.m_pRecordFile)
        v.m_pOutputFile = nullptr;
    // The loop walks the addresses of the members, not copies of the pointers, so that each slot
    // itself is set to null after closing.
    for (FILE** file : {&v.m_pRecordFile, &v.m_pOutputFile}) {
        if (*file) {
            std::fclose(*file);
            *file = nullptr;
        }
    }
}
void CViewSurface::ClearInfoLines() { m_pView->m_infoBoard.ClearLines(); }
void CViewSurface::SetTimeSliderPosition(int position) { m_pView->m_timeSlider.SetPos(position); }

void CViewSurface::SetRunLimitTimer(unsigned milliseconds)
{
    // The timer belongs to the info board's window, so its WM_TIMER arrives there, and without
    // that window there is nothing to attach it to. Setting it again while it runs replaces it and
    // restarts the interval.
    if (m_pView->m_infoBoard.GetSafeHwnd())
        m_pView->m_infoBoard.SetTimer(TIMER_RUN_LIMIT, milliseconds, nullptr);
}

void CViewSurface::KillRunLimitTimer()
{
    if (m_pView->m_infoBoard.GetSafeHwnd())
        m_pView->m_infoBoard.KillTimer(TIMER_RUN_LIMIT);
}

int CViewSurface::ConnectSessions() { return m_pView->m_pSession ? m_pView->m_pSession->Connect() : 0; }

bool CViewSurface::LogoutAll()
{
    // Without a session window there is nothing to log out.
    return m_pView->m_pSession ? m_pView->m_pSession->LogoutAll() != FALSE : true;
}

void CViewSurface::CloseSession(uint32_t site)
{
    if (m_pView->m_pSession)
        m_pView->m_pSession->CloseSession(site);
}

// The dialog works directly on the session's login record, so both the session window and the
// configuration sheet must exist before it is built. Anything but OK counts as a refusal.
bool CViewSurface::RunLoginDialog()
{
    COvrinView& v = *m_pView;
    if (!v.m_pSession || !v.m_pConfigSheet)
        return false;
    CLoginDlg dlg(&v, v.m_pConfigSheet, v.m_nMode, &v.m_pSession->m_loginRecord);
    return dlg.DoModal() == IDOK;
}

bool CViewSurface::LoginToNamedSite()
{
    COvrinView& v = *m_pView;
    if (!v.m_pSession || !v.m_pConfigSheet)
        return false;
    char name[33] = {};
    // Copies at most 32 characters and always terminates them; a 40-character site name is looked
    // up by its first 32.
    std::snprintf(name, sizeof name, "%s", v.m_options.szSite);
    // The name is passed as an integer holding its address. The buffer is local, so that address
    // is good only until this method returns.
    const SiteRecord* site = v.m_pConfigSheet->FindSite(0, (uintptr_t)name);
    if (!site)
        return false;
    LoginFromSite(*site, &v.m_pSession->m_loginRecord);
    return true;
}

// Only stores the path in the view; opening is left to a separate call of OpenLocalFile.
void CViewSurface::TakeCommandLineFile() { m_pView->m_strOpenPath = m_pView->m_options.szFile; }

bool CViewSurface::OpenLocalFile() { return m_pView->OpenLocalFile() != FALSE; }

bool CViewSurface::ProgramPasswordSet()
{
    return m_pView->m_pConfigSheet && ProgramPasswordIsSet(m_pView->m_pConfigSheet->m_settings);
}

uint32_t CViewSurface::PromptFlags()
{
    return m_pView->m_pConfigSheet ? m_pView->m_pConfigSheet->m_settings.promptFlags : 0;
}

bool CViewSurface::RunPasswordDialog()
{
    // Without a store there is no password to compare against: refuse rather than let the operation through.
    if (!m_pView->m_pConfigSheet)
        return false;
    CPasswordDlg dlg(m_pView, &m_pView->m_pConfigSheet->m_settings);
    return dlg.DoModal() == IDOK;
}

void CViewSurface::ShowNoConnection()
{
    AfxShowMessageBox(m_pView->GetSafeHwnd(), LoadLangString(8015), LoadLangString(6103), MB_OK | MB_ICONINFORMATION);
}

void CViewSurface::CloseMainWindow()
{
    // Posted rather than sent, so the code that asked for the close finishes before the window
    // handles WM_CLOSE.
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->PostMessage(WM_CLOSE, 0, 0);
}

void CViewSurface::SaveSnapshot() { m_pView->m_videoBoard.SaveSnapshot(); }

// Only reports the user's choice; StartPrint does the printing. The preview flag can still be read
// after DoModal because the dialog object outlives its window.
int CViewSurface::RunPrintContents()
{
    CPrintContentsDlg dlg(m_pView, m_pView);
    if (dlg.DoModal() != IDOK)
        return PRINT_CANCELLED;
    return dlg.m_bPreview ? PRINT_PREVIEW : PRINT_TO_PRINTER;
}

void CViewSurface::StartPrint(bool preview)
{
    if (preview)
        m_pView->OnFilePrintPreview();
    else
        m_pView->OnFilePrint();
}

void CViewSurface::RunConfigurationSheet()
{
    if (m_pView->m_pConfigSheet)
        m_pView->m_pConfigSheet->DoModal();
}

// No separate flag is kept: full screen counts as on exactly while g_pDD is set.
bool CViewSurface::FullScreenOn() { return g_pDD != nullptr; }

void CViewSurface::EnterFullScreen() { m_pView->EnterFullScreen(); }

void CViewSurface::OpenSelectedSiteSession()
{
    COvrinView& v = *m_pView;
    uint16_t pane = v.m_wSelectedChannel;
    if (!v.m_pSession || pane > 15)
        return;
    uint16_t site = v.m_pSession->m_table.paneToSite[pane];
    // Same limits as in SendToSelectedSite, but no control socket is asked for. The test must come
    // before the cast, or 65535 would reach OpenSession as -1.
    if ((int)site < v.m_pSession->m_table.siteCount && site < SITE_TABLE_SIZE - 1)
        v.m_pSession->OpenSession((int16_t)site);
}

// The Information button: the recorder information sheet of the selected channel's site, and the replies the
// control connection hands over while it is open.
// The session window's headers bring winsock2.h, which must come before windows.h.
#include "link/ControlSocket.h"
#include "link/LoginCipher.h"
#include "link/SessionWindow.h"

#include <cstring>

#include "app/OvrinView.h"
#include "config/ConfigRecords.h"
#include "dvrinfo/InformationSheet.h"
#include "dvrinfo/LogPage.h"
#include "dvrinfo/UserPage.h"

namespace {

// The sheet's way to its site. The site's connection is looked up at each request: a session that ends while
// the sheet is open (a fatal status, a lost connection) leaves the sheet nothing dangling to send through.
class CSelectedSiteSocket : public IInfoSocket {
public:
    CSelectedSiteSocket(COvrinView* pView, int site, uint32_t address, const CString& name)
        : m_pView(pView), m_nSite(site), m_dwAddress(address), m_strName(name)
    {
    }

    // FALSE means that the site has no connection now. TRUE means only that the request was handed
    // to the connection; answers come later, through the reply handlers below.
    BOOL Send(uint16_t command, uint16_t parameter, const void* body, uint32_t length) override
    {
        CControlSocket* control = Control();
        if (!control)
            return FALSE;
        control->Send(command, parameter, body, length);
        return TRUE;
    }
    CString SiteName() override { return m_strName; }
    void GetUserKey(const uint8_t** key, int* length) override
    {
        *key = CLoginKey::Bytes();
        *length = CLoginKey::Length();
    }

private:
    CControlSocket* Control() const
    {
        CSessionWindow* session = m_pView->m_pSession;
        if (!session || m_nSite < 0 || m_nSite >= session->m_table.siteCount || m_nSite >= SITE_TABLE_SIZE - 1)
            return nullptr;
        const SiteEntry& entry = session->m_table.sites[m_nSite];
        // The table may have changed since the sheet was opened. A slot that now holds another
        // address counts as no connection, so a request cannot go to the wrong site.
        return entry.ipAddress == m_dwAddress ? entry.pControl : nullptr;
    }

    COvrinView* m_pView;
    int m_nSite;
    uint32_t m_dwAddress;
    CString m_strName;
};

}  // namespace

LRESULT COvrinView::OnInformation(WPARAM, LPARAM)
{
    // DoModal below keeps handling messages, so this handler can be entered again; the test of
    // m_pInfoSheet keeps a second sheet from replacing the first. Panes are numbered 0 to 15, and
    // a larger value would read past them.
    if (m_pInfoSheet || !m_pSession || m_wSelectedChannel > 15)
        return 0;
    const uint16_t site = m_pSession->m_table.paneToSite[m_wSelectedChannel];
    if (site >= SITE_TABLE_SIZE - 1 || int(site) >= m_pSession->m_table.siteCount)
        return 0;
    const SiteEntry& entry = m_pSession->m_table.sites[site];
    if (!entry.pControl)
        return 0;
    CString name;
    // The name may fill its field without a terminating zero, so its length is limited to the
    // field's size.
    if (entry.pSite)
        name = CString(entry.pSite->name, int(strnlen(entry.pSite->name, sizeof entry.pSite->name)));
    // The sheet is given the address of this local object, which lasts until after the sheet is
    // deleted. entry must not be used after DoModal, as its session may have ended by then.
    CSelectedSiteSocket socket(this, site, entry.ipAddress, name);

    m_pInfoSheet = new CInformationSheet(CString("Information : ") + name, this, 0, &socket);
    // The request goes out after m_pInfoSheet is set, because SetUserRecord drops records while it
    // is null.
    socket.Send(CMD_USER_LIST, 0, nullptr, 0);
    m_pInfoSheet->DoModal();
    delete m_pInfoSheet;
    m_pInfoSheet = nullptr;
    m_btnInformation.SetState(0);
    return 0;
}

LRESULT COvrinView::OnUserListReply(WPARAM, LPARAM)
{
    // Index 0 is the user page. If it is not in front, nothing is drawn, but the records already
    // stored stay in the sheet.
    if (m_pInfoSheet && m_pInfoSheet->GetSafeHwnd() && m_pInfoSheet->GetActiveIndex() == 0 &&
        m_pInfoSheet->m_pUserPage->GetSafeHwnd())
        m_pInfoSheet->m_pUserPage->FillUserList();
    return 0;
}

LRESULT COvrinView::OnLogPageReply(WPARAM wParam, LPARAM)
{
    // Marked as answered even when the log page is not in front, unlike the page update below.
    if (m_pInfoSheet)
        m_pInfoSheet->m_bLogAnswered = TRUE;
    if (m_pInfoSheet && m_pInfoSheet->GetSafeHwnd() && m_pInfoSheet->GetActiveIndex() != 0 &&
        m_pInfoSheet->m_pLogPage->GetSafeHwnd())
        m_pInfoSheet->m_pLogPage->OnLogResponse(wParam ? 1 : 0);
    return 0;
}

bool COvrinView::HasInfoSheet() { return m_pInfoSheet != nullptr; }

void COvrinView::SetUserRecord(int slot, const char* userId8, const char* password8, uint8_t priority)
{
    if (!m_pInfoSheet || slot < 0 || slot >= USER_SLOTS)
        return;
    UserRecord& r = m_pInfoSheet->m_userRecords[slot];
    SetUserRecordFields(&r, userId8, password8, priority);
    r.bySlot = uint8_t(slot);
    // Set as soon as one record is stored, not after the last.
    m_pInfoSheet->m_bUsersLoaded = TRUE;
}

void COvrinView::SetLogPages(uint32_t currentPage, uint32_t newestPage)
{
    if (!m_pInfoSheet)
        return;
    m_pInfoSheet->m_logBuffer.nCurrentPage = currentPage;
    m_pInfoSheet->m_logBuffer.nNewestPage = newestPage;
}

void COvrinView::SetLogPage(const uint8_t* records512)
{
    // The length is that of the destination, so the caller must supply at least that many bytes.
    if (m_pInfoSheet)
        std::memcpy(m_pInfoSheet->m_logBuffer.records, records512, sizeof m_pInfoSheet->m_logBuffer.records);
}

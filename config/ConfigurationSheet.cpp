/*
 * Keeps the settings, sites and groups in memory for the life of the sheet object and lets three
 * pages edit them in a dialog. The constructor loads the file before any window exists, and the
 * dialog can then be run through DoModal. WriteConfigFile saves when the dialog window is
 * destroyed and once more in the destructor. The lists own their records, and a site passed to
 * RetireSite lives on until FreeRecords. If the file was not read whole, m_bKeepFileAside makes
 * the next write move it away first.
 */
#include "config/ConfigurationSheet.h"

#include "config/ConfigFile.h"
#include "config/ConfigLookup.h"
#include "config/ConfigRes.h"
#include "config/GroupPage.h"
#include "config/LangString.h"
#include "config/MachineKey.h"
#include "config/SitePage.h"
#include "config/SystemPage.h"

#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CConfigurationSheet, CPropertySheetEx)

BEGIN_MESSAGE_MAP(CConfigurationSheet, CPropertySheetEx)
    ON_WM_DESTROY()
    ON_COMMAND(IDC_SHEET_APPLY_NOW, OnCloseButton)
END_MESSAGE_MAP()

namespace {

const char kConfigFileName[] = "\\Ovrin2.cfg";

void ShowIncorrectFile(void*)
{
    // The sheet has no window yet and the view does not hold the store yet: no owner, language 0.
    AfxShowMessageBox(nullptr, LoadLangString(8001), LoadLangString(9017), MB_OK | MB_ICONEXCLAMATION);
}

// Write-through makes the call return only once the move has reached the disk, in line with the
// flush ConfigWriteFile gives the new file's bytes.
bool ReplaceFile(const char* newPath, const char* path)
{
    return MoveFileExA(newPath, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

int MoveAside(const char* path, const char* newPath)
{
    // Without the replace flag a taken name makes the move fail, and result 1 sends
    // ConfigKeepAside on to the next name.
    if (MoveFileExA(path, newPath, MOVEFILE_WRITE_THROUGH))
        return 0;
    switch (GetLastError()) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return 1;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return 2;
    default:
        return 3;
    }
}

}  // namespace

CConfigurationSheet::CConfigurationSheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage,
                                         IConfigurationHost* pHost)
    : CPropertySheetEx(pszCaption, pParentWnd, iSelectPage), m_siteList(10), m_groupList(10), m_retiredSites(10),
      m_pHost(pHost)
{
    m_pSystemPage = new CSystemPage(this);
    m_pSitePage = new CSitePage(this);
    m_pGroupPage = new CGroupPage(this);
    AddPage(m_pSystemPage);
    AddPage(m_pSitePage);
    AddPage(m_pGroupPage);
    m_nActivePage = static_cast<int>(iSelectPage);
    // Zeroed before reading, as ReadConfigFile may return early. The store then starts with format
    // index 0, no program password and no language chosen.
    std::memset(&m_settings, 0, sizeof m_settings);
    std::memset(m_machineKey, 0, sizeof m_machineKey);
    std::memset(m_szPath, 0, sizeof m_szPath);
    ReadConfigFile();
    // From here on every text comes in the stored language.
    SetLangStringSettings(&m_settings);
    // The main view's clock uses the stored formats from the start.
    m_pSystemPage->ApplyDateTimeFormat();
}

CConfigurationSheet::~CConfigurationSheet()
{
    // Written while the texts still come in the stored language, as a failure is told in it.
    if (!WriteConfigFile())
        ReportUnsaved(nullptr);
    // m_settings goes away with this object, so the pointer to it must be withdrawn. If other
    // settings have been registered meanwhile, they are left alone.
    if (GetLangStringSettings() == &m_settings)
        SetLangStringSettings(nullptr);
    delete m_pSystemPage;
    delete m_pSitePage;
    delete m_pGroupPage;
    m_pSystemPage = nullptr;
    m_pSitePage = nullptr;
    m_pGroupPage = nullptr;
    FreeRecords();
}

void CConfigurationSheet::FreeRecords()
{
    while (!m_siteList.IsEmpty())
        delete static_cast<CSiteRecord*>(m_siteList.RemoveHead());
    while (!m_groupList.IsEmpty())
        delete static_cast<CGroupRecord*>(m_groupList.RemoveHead());
    while (!m_retiredSites.IsEmpty())
        delete static_cast<CSiteRecord*>(m_retiredSites.RemoveHead());
}

// Takes over a site record but does not remove it from m_siteList. The caller must have done so,
// or FreeRecords would delete it twice.
void CConfigurationSheet::RetireSite(CSiteRecord* site)
{
    if (site)
        m_retiredSites.AddTail(site);
}

// Compares addresses only and never reads through the given pointer, so it may also be asked about
// a record that has already been deleted.
BOOL CConfigurationSheet::IsStoredSite(const SiteRecord* site) const
{
    if (!site)
        return FALSE;
    // Each list pointer goes back to the CSiteRecord it was added as and then to its SiteRecord
    // base, so that like is compared with like.
    for (POSITION pos = m_siteList.GetHeadPosition(); pos;)
        if (static_cast<const SiteRecord*>(static_cast<CSiteRecord*>(m_siteList.GetNext(pos))) == site)
            return TRUE;
    return FALSE;
}

// ---- the dialog ------------------------------------------------------------------------------------------

BOOL CConfigurationSheet::OnInitDialog()
{
    // The base call comes first, because the buttons and tabs changed below exist only after it.
    BOOL result = CPropertySheetEx::OnInitDialog();
    // The pages apply their own changes: the sheet keeps only its Apply Now button, as Close.
    for (int id : {IDOK, IDCANCEL, IDHELP})
        if (CWnd* button = GetDlgItem(id))
            button->ShowWindow(SW_HIDE);
    if (CWnd* close = GetDlgItem(IDC_SHEET_APPLY_NOW)) {
        close->ShowWindow(SW_SHOW);
        // A property sheet keeps Apply Now disabled until a page reports a change, but as Close it
        // must work at once.
        close->EnableWindow(TRUE);
        close->SetWindowText(LoadLangString(9005));
    }
    SetLanguage(m_settings.uiLanguage);
    SetActivePage(m_nActivePage);
    return result;
}

// Only ends the dialog; the saving follows in OnDestroy, as it does for every other way of
// closing.
void CConfigurationSheet::OnCloseButton() { EndDialog(IDOK); }

INT_PTR CConfigurationSheet::DoModal()
{
    // OnDestroy sets this flag while the base DoModal runs. Cleared here, it stays false if the
    // window never comes up.
    m_bUnsaved = false;
    const INT_PTR result = CPropertySheetEx::DoModal();
    // Not from inside the window's destruction, where a message box would not come up.
    if (m_bUnsaved)
        ReportUnsaved(MessageOwner());
    m_bUnsaved = false;
    return result;
}

void CConfigurationSheet::OnDestroy()
{
    CPropertySheetEx::OnDestroy();
    // However the dialog ended, what the pages applied is written now (a failure is told once it is gone).
    m_bUnsaved = !WriteConfigFile();
    // Remembered for OnInitDialog, so the next run of the dialog opens on the page last shown.
    m_nActivePage = GetActiveIndex();
}

void CConfigurationSheet::SetTabTexts()
{
    // SetLanguage may run without a window, and there are no tabs to label then.
    if (!GetSafeHwnd())
        return;
    SetTitle(LoadLangString(6011));
    CTabCtrl* tabs = GetTabControl();
    if (!tabs || !tabs->GetSafeHwnd())
        return;
    for (int i = 0; i < 3 && i < GetPageCount(); ++i) {
        char text[64] = {};
        // The titles are texts 7000, 7100 and 7200, one for each page in the order they were
        // added.
        CString title = LoadLangString(static_cast<UINT>(7000 + 100 * i));
        // Copied because TCITEMA wants a writable buffer. A title longer than 63 bytes is cut, and
        // the text is terminated either way.
        lstrcpynA(text, title, sizeof text);
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        tabs->SetItem(i, &item);
    }
    // The strip redraws only the changed items: where longer old tabs stood, their text would stay.
    tabs->Invalidate(TRUE);
}

void CConfigurationSheet::SetLanguage(uint32_t langId)
{
    // Stored before any text is loaded, as the language of the texts comes from these settings,
    // registered in the constructor.
    m_settings.uiLanguage = langId;
    SetTabTexts();
    if (GetSafeHwnd())
        if (CWnd* close = GetDlgItem(IDC_SHEET_APPLY_NOW))
            close->SetWindowText(LoadLangString(9005));
    if (m_pSystemPage)
        m_pSystemPage->SetTexts();
    if (m_pSitePage)
        m_pSitePage->SetTexts();
    if (m_pGroupPage)
        m_pGroupPage->SetTexts();
    if (m_pHost)
        m_pHost->SetWindowTexts();
}

void CConfigurationSheet::ReadConfigFile()
{
    ReadMachineKey(m_machineKey, &m_nMachineKeyLen);

    std::memset(m_szPath, 0, sizeof m_szPath);
    UINT n = GetWindowsDirectoryA(m_szPath, sizeof m_szPath);
    // n leaves out the terminator, while sizeof counts it in the 12 bytes of the file name: a
    // directory of 10 characters needs 22 bytes. Too small a buffer makes GetWindowsDirectoryA
    // return the size it needs, which this test catches too. The emptied path later makes
    // WriteConfigFile give up.
    if (n == 0 || n + sizeof kConfigFileName > sizeof m_szPath) {
        // No Windows directory we can name: an empty store, as without a file.
        std::memset(m_szPath, 0, sizeof m_szPath);
        return;
    }
    std::memcpy(m_szPath + n, kConfigFileName, sizeof kConfigFileName);

    ConfigContents contents;
    const int status = ConfigReadFile(m_szPath, m_machineKey, static_cast<int>(m_nMachineKeyLen), &contents,
                                      ShowIncorrectFile, nullptr);
    // Covers a file whose header block did not match and one that was read only in part. With no
    // file or a bad key there is nothing to set aside.
    m_bKeepFileAside = status == CONFIG_INCORRECT_FILE || (status == CONFIG_OK && !contents.readWhole);
    if (status != CONFIG_OK)
        return;
    m_settings = contents.settings;
    // The lists get their own copies, as contents ends with this function.
    for (const SiteRecord& s : contents.sites)
        m_siteList.AddTail(new CSiteRecord(s));
    for (const GroupRecord& g : contents.groups)
        m_groupList.AddTail(new CGroupRecord(g));
}

BOOL CConfigurationSheet::WriteConfigFile()
{
    if (!m_szPath[0])
        return FALSE;
    if (m_bKeepFileAside) {
        // Rather no write than one over a file that may still be recovered.
        if (ConfigKeepAside(m_szPath, nullptr, MoveAside) == CONFIG_KEEP_FAILED)
            return FALSE;
        // Left set, it would make the next save move the store's own new file aside. After a
        // failed move it does stay set, so the next save tries again.
        m_bKeepFileAside = false;
    }
    // Pointers are borrowed just for this call. The order of the lists becomes the order in the
    // file and so the order after the next load.
    std::vector<const SiteRecord*> sites;
    std::vector<const GroupRecord*> groups;
    for (POSITION pos = m_siteList.GetHeadPosition(); pos;)
        sites.push_back(static_cast<CSiteRecord*>(m_siteList.GetNext(pos)));
    for (POSITION pos = m_groupList.GetHeadPosition(); pos;)
        groups.push_back(static_cast<CGroupRecord*>(m_groupList.GetNext(pos)));
    return ConfigWriteFile(m_szPath, m_machineKey, static_cast<int>(m_nMachineKeyLen), m_settings, sites, groups,
                           ReplaceFile) == CONFIG_OK;
}

void CConfigurationSheet::ReportUnsaved(HWND hOwner)
{
    // Without a host the message is shown; only a host that says it is unattended holds it back,
    // as nobody would be there to close the box.
    if (m_pHost && !m_pHost->Attended())
        return;
    AfxShowMessageBox(hOwner, LoadLangString(8038), LoadLangString(9018), MB_OK | MB_ICONSTOP);
}

// With by 0, value is a pointer to the name; with by 1, it is the address, of which the low 32
// bits count. The first match in list order is returned, and the list still owns it.
SiteRecord* CConfigurationSheet::FindSite(int by, uintptr_t value)
{
    if (by != 0 && by != 1)
        return nullptr;
    for (POSITION pos = m_siteList.GetHeadPosition(); pos;) {
        CSiteRecord* site = static_cast<CSiteRecord*>(m_siteList.GetNext(pos));
        if (by == 0 ? SiteNameEquals(*site, reinterpret_cast<const char*>(value))
                    : site->address == static_cast<uint32_t>(value))
            return site;
    }
    return nullptr;
}

// Gives the first group of that name in list order, or null; the record still belongs to the list.
GroupRecord* CConfigurationSheet::FindGroup(int /*mode*/, const char* name)
{
    for (POSITION pos = m_groupList.GetHeadPosition(); pos;) {
        CGroupRecord* group = static_cast<CGroupRecord*>(m_groupList.GetNext(pos));
        if (GroupNameEquals(*group, name))
            return group;
    }
    return nullptr;
}

// Keeps the groups in step with the site list. An entry naming a site no longer stored would be
// emptied at the next load anyway.
void CConfigurationSheet::RemoveSiteFromGroups(uint32_t address)
{
    for (POSITION pos = m_groupList.GetHeadPosition(); pos;)
        RemoveSiteFromGroup(static_cast<CGroupRecord*>(m_groupList.GetNext(pos)), address);
}

// Needed when a site gets a new address: entries left with the old one would lose their site and
// channel at the next load.
void CConfigurationSheet::ReplaceSiteInGroups(uint32_t oldAddress, uint32_t newAddress)
{
    for (POSITION pos = m_groupList.GetHeadPosition(); pos;)
        ReplaceSiteInGroup(static_cast<CGroupRecord*>(m_groupList.GetNext(pos)), oldAddress, newAddress);
}

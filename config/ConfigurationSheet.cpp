#include "config/ConfigurationSheet.h"

#include "config/ConfigFile.h"
#include "config/ConfigLookup.h"
#include "config/LangString.h"
#include "config/MachineKey.h"

#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CConfigurationSheet, CPropertySheetEx)

namespace {

const char kConfigFileName[] = "\\Ovrin2.cfg";

void ShowIncorrectFile(void*)
{
    // The sheet has no window yet and the view does not hold the store yet: no owner, language 0.
    AfxShowMessageBox(nullptr, LoadLangString(8001), LoadLangString(9017), MB_OK | MB_ICONEXCLAMATION);
}

bool ReplaceFile(const char* newPath, const char* path)
{
    return MoveFileExA(newPath, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

CConfigurationSheet::CConfigurationSheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheetEx(pszCaption, pParentWnd, iSelectPage), m_siteList(10), m_groupList(10)
{
    m_nActivePage = static_cast<int>(iSelectPage);
    std::memset(&m_settings, 0, sizeof m_settings);
    std::memset(m_machineKey, 0, sizeof m_machineKey);
    std::memset(m_szPath, 0, sizeof m_szPath);
    ReadConfigFile();
    // From here on every text comes in the stored language.
    SetLangStringSettings(&m_settings);
}

CConfigurationSheet::~CConfigurationSheet()
{
    if (GetLangStringSettings() == &m_settings)
        SetLangStringSettings(nullptr);
    WriteConfigFile();
    FreeRecords();
}

void CConfigurationSheet::FreeRecords()
{
    while (!m_siteList.IsEmpty())
        delete static_cast<CSiteRecord*>(m_siteList.RemoveHead());
    while (!m_groupList.IsEmpty())
        delete static_cast<CGroupRecord*>(m_groupList.RemoveHead());
}

void CConfigurationSheet::ReadConfigFile()
{
    ReadMachineKey(m_machineKey, &m_nMachineKeyLen);

    std::memset(m_szPath, 0, sizeof m_szPath);
    UINT n = GetWindowsDirectoryA(m_szPath, sizeof m_szPath);
    if (n == 0 || n + sizeof kConfigFileName > sizeof m_szPath) {
        // No Windows directory we can name: an empty store, as without a file.
        std::memset(m_szPath, 0, sizeof m_szPath);
        return;
    }
    std::memcpy(m_szPath + n, kConfigFileName, sizeof kConfigFileName);

    ConfigContents contents;
    if (ConfigReadFile(m_szPath, m_machineKey, static_cast<int>(m_nMachineKeyLen), &contents, ShowIncorrectFile,
                       nullptr) != CONFIG_OK)
        return;
    m_settings = contents.settings;
    for (const SiteRecord& s : contents.sites)
        m_siteList.AddTail(new CSiteRecord(s));
    for (const GroupRecord& g : contents.groups)
        m_groupList.AddTail(new CGroupRecord(g));
}

BOOL CConfigurationSheet::WriteConfigFile()
{
    if (!m_szPath[0])
        return FALSE;
    std::vector<const SiteRecord*> sites;
    std::vector<const GroupRecord*> groups;
    for (POSITION pos = m_siteList.GetHeadPosition(); pos;)
        sites.push_back(static_cast<CSiteRecord*>(m_siteList.GetNext(pos)));
    for (POSITION pos = m_groupList.GetHeadPosition(); pos;)
        groups.push_back(static_cast<CGroupRecord*>(m_groupList.GetNext(pos)));
    return ConfigWriteFile(m_szPath, m_machineKey, static_cast<int>(m_nMachineKeyLen), m_settings, sites, groups,
                           ReplaceFile) == CONFIG_OK;
}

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

GroupRecord* CConfigurationSheet::FindGroup(int /*mode*/, const char* name)
{
    for (POSITION pos = m_groupList.GetHeadPosition(); pos;) {
        CGroupRecord* group = static_cast<CGroupRecord*>(m_groupList.GetNext(pos));
        if (GroupNameEquals(*group, name))
            return group;
    }
    return nullptr;
}

void CConfigurationSheet::RemoveSiteFromGroups(uint32_t address)
{
    for (POSITION pos = m_groupList.GetHeadPosition(); pos;)
        RemoveSiteFromGroup(static_cast<CGroupRecord*>(m_groupList.GetNext(pos)), address);
}

void CConfigurationSheet::ReplaceSiteInGroups(uint32_t oldAddress, uint32_t newAddress)
{
    for (POSITION pos = m_groupList.GetHeadPosition(); pos;)
        ReplaceSiteInGroup(static_cast<CGroupRecord*>(m_groupList.GetNext(pos)), oldAddress, newAddress);
}

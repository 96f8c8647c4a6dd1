// The configuration store of the whole program, which is at the same time the configuration dialog. This is
// the store's side: the system settings, the site and group lists, the enciphered file and the lookups. The
// dialog's pages come separately.
#pragma once
#include "framework/framework.h"

#include "config/ConfigRecords.h"

#include <cstdint>

class CSystemPage;
class CSitePage;
class CGroupPage;

// A site record as the store's list holds it. The SiteRecord part is the file layout; convert between the two
// with static_cast (the list's CObject* to CSiteRecord*, CSiteRecord* to SiteRecord* and back).
class CSiteRecord : public CObject, public SiteRecord {
public:
    CSiteRecord() : SiteRecord{} {}
    explicit CSiteRecord(const SiteRecord& record) : SiteRecord(record) {}
};

class CGroupRecord : public CObject, public GroupRecord {
public:
    CGroupRecord() : GroupRecord{} {}
    explicit CGroupRecord(const GroupRecord& record) : GroupRecord(record) {}
};

class CConfigurationSheet : public CPropertySheetEx {
    DECLARE_DYNAMIC(CConfigurationSheet)
public:
    // Reads the configuration file; a foreign or damaged file shows message 8001 without an owner window. Then
    // LoadLangString follows this store's UI language until the store is destroyed.
    CConfigurationSheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage);
    // Writes the configuration file a last time and frees every record.
    ~CConfigurationSheet() override;

    void ReadConfigFile();
    // Returns FALSE when the file could not be written whole; the old file then stays as it was.
    BOOL WriteConfigFile();

    // by 0: value is a pointer to a name text (compared over at most 32 bytes); by 1: value is an address.
    // The first match in list order, or NULL.
    SiteRecord* FindSite(int by, uintptr_t value);
    // The first group whose name equals the text over at most 32 bytes; mode is not used (callers pass 0).
    GroupRecord* FindGroup(int mode, const char* name);
    // Site deleted: its group entries become empty. Site address changed: its group entries follow it.
    void RemoveSiteFromGroups(uint32_t address);
    void ReplaceSiteInGroups(uint32_t oldAddress, uint32_t newAddress);

    // Dialog side (the pages are created by the dialog's own code).
    CSystemPage* m_pSystemPage = nullptr;
    CSitePage* m_pSitePage = nullptr;
    CGroupPage* m_pGroupPage = nullptr;
    int m_nActivePage = 0;

    // The store.
    SystemSettings m_settings;
    CObList m_siteList;                // of CSiteRecord, owned, in file order
    CObList m_groupList;               // of CGroupRecord, owned, in file order
    uint8_t m_machineKey[32];
    uint32_t m_nMachineKeyLen = 32;
    char m_szPath[256];

private:
    void FreeRecords();
};

// The configuration store of the whole program, which is at the same time the configuration dialog: a property
// sheet with the system, site and group pages. The store's side holds the system settings, the site and group
// lists, the enciphered file and the lookups; the dialog's side the pages, the remembered page and the language
// change.
#pragma once
#include "framework/framework.h"

#include "config/ConfigRecords.h"

#include <cstdint>

class CSystemPage;
class CSitePage;
class CGroupPage;
class CInfoBoard;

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

// What the store and its sheet need of the main window, which this library cannot name. The main view hands
// itself in when it creates the store and outlives it; a store made without a host (null) has no clock and no
// windows outside the sheet to re-text.
class IConfigurationHost {
public:
    // The information panel whose clock takes the stored date and time formats (read whenever they are set,
    // the store's construction included), or null while there is none.
    virtual CInfoBoard* GetInfoBoard() { return nullptr; }
    // The language changed: every window outside the sheet that shows texts sets them again.
    virtual void SetWindowTexts() {}
    // Someone may answer a message box: false in a run that nobody attends.
    virtual bool Attended() { return true; }

protected:
    ~IConfigurationHost() = default;
};

class CConfigurationSheet : public CPropertySheetEx {
    DECLARE_DYNAMIC(CConfigurationSheet)
public:
    // Creates the three pages, reads the configuration file (a foreign or damaged file shows message 8001
    // without an owner window) and hands the stored date and time formats to the host's clock. Then
    // LoadLangString follows this store's UI language until the store is destroyed. pParentWnd (the main view)
    // owns the pages' message boxes.
    CConfigurationSheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage, IConfigurationHost* pHost = nullptr);
    // Writes the configuration file a last time, deletes the pages and frees every record.
    ~CConfigurationSheet() override;

    // Dialog side. Close (the Apply Now button), Esc and the close box all end the dialog; each time its window
    // goes, the file is rewritten and the page showing is remembered for the next opening.
    BOOL OnInitDialog() override;
    afx_msg void OnDestroy();
    afx_msg void OnCloseButton();
    // The dialog; a write that failed as its window went is told after it has gone.
    INT_PTR DoModal() override;
    // Caption 6011 and the three tab titles 7000, 7100, 7200 in the current language.
    void SetTabTexts();
    // Stores the UI language (all 32 bits) and sets the texts of every window open now: the sheet, its pages,
    // and through the host the windows outside it.
    void SetLanguage(uint32_t langId);
    // The window that owns the pages' message boxes: the main view given at construction.
    HWND MessageOwner() const { return m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr; }
    // The main window's side, given at construction; null without one.
    IConfigurationHost* Host() const { return m_pHost; }

    // A site taken out of the store on the site page. Sessions that are running may still point to its record,
    // so it is kept, out of every list and lookup, until the store is destroyed (after the sessions are closed).
    void RetireSite(CSiteRecord* site);
    // TRUE when site is one of the store's current site records (not a deleted one).
    BOOL IsStoredSite(const SiteRecord* site) const;

    void ReadConfigFile();
    // Returns FALSE when the file could not be written whole, or an unreadable file could not be moved aside
    // first; the old file then stays as it was.
    BOOL WriteConfigFile();
    // A write failed, so what the operator changed since the file was read is not kept: "Fail to create the
    // file!" over hOwner, unless the run is unattended.
    void ReportUnsaved(HWND hOwner);

    // by 0: value is a pointer to a name text (compared over at most 32 bytes); by 1: value is an address.
    // The first match in list order, or NULL.
    SiteRecord* FindSite(int by, uintptr_t value);
    // The first group whose name equals the text over at most 32 bytes; mode is not used (callers pass 0).
    GroupRecord* FindGroup(int mode, const char* name);
    // Site deleted: its group entries become empty. Site address changed: its group entries follow it.
    void RemoveSiteFromGroups(uint32_t address);
    void ReplaceSiteInGroups(uint32_t oldAddress, uint32_t newAddress);

    // Dialog side: the pages (owned) and the page the dialog opens on.
    CSystemPage* m_pSystemPage = nullptr;
    CSitePage* m_pSitePage = nullptr;
    CGroupPage* m_pGroupPage = nullptr;
    int m_nActivePage = 0;

    // The store.
    SystemSettings m_settings;
    CObList m_siteList;   // of CSiteRecord, owned, in file order
    CObList m_groupList;  // of CGroupRecord, owned, in file order
    uint8_t m_machineKey[32];
    uint32_t m_nMachineKeyLen = 32;
    char m_szPath[256];
    CObList m_retiredSites;  // of CSiteRecord, owned: deleted on the site page, freed with the store
    // The file read was not this program's for this machine, or did not read whole: the first write moves it
    // aside (Ovrin2.cfg.bad, .bad2, ...) instead of writing over what the store could not take in.
    bool m_bKeepFileAside = false;
    bool m_bUnsaved = false;  // the write as the dialog's window went failed

protected:
    DECLARE_MESSAGE_MAP()

private:
    void FreeRecords();
    IConfigurationHost* m_pHost;
};

// Page 1 of the configuration sheet: the registered recorders. Browse mode shows the selected site; Add and Edit
// enter edit mode, OK validates and writes the site into the store, Cancel restores the display. Deleting a site
// or changing its address updates every group at once.
#pragma once
#include "framework/framework.h"

#include "config/ConfigRecords.h"

class CConfigurationSheet;
class CSiteRecord;

class CSitePage : public CPropertyPageEx {
    DECLARE_DYNCREATE(CSitePage)
public:
    explicit CSitePage(CConfigurationSheet* pSheet = nullptr);
    ~CSitePage() override;

    BOOL OnInitDialog() override;
    void FillList();
    // Inserts the record's item (the list sorts it by name) with its address; returns its index.
    int AddListItem(CSiteRecord* record);
    void SetBrowseMode(BOOL browse);
    // The fields from the current item's record (TRUE), or cleared (FALSE).
    void ShowRecord(BOOL show);
    void SetColumnTitles();
    // Nothing while the page has no window.
    void SetTexts();

    afx_msg void OnDestroy();
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnAdd();
    afx_msg void OnDelete();
    afx_msg void OnEdit();
    afx_msg void OnOK();
    afx_msg void OnCancel();

    int m_nCurItem = 0;
    BOOL m_bEditing = FALSE;
    CObList* m_pSiteList = nullptr;
    CListCtrl m_listSites;
    CString m_strName;
    CIPAddressCtrl m_ipAddress;
    CString m_strUserId;
    CString m_strPassword;
    int m_nProtocol = 0;
    int m_nVideoMode = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    CConfigurationSheet* Store() const;
    void Warn(UINT textId, int focusId);
    CConfigurationSheet* m_pConfig = nullptr;
    DECLARE_MESSAGE_MAP()
};

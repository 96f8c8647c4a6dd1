// Page 2 of the configuration sheet: groups of up to 16 recorder channels. The group list is on the left, the 16
// channel rows of the selected group on the right; in edit mode each row's site and channel are picked from
// drop-down lists over the cells. OK writes the group into the store.
#pragma once
#include "framework/framework.h"

#include "config/ConfigRecords.h"
#include "controls/ComboListCtrl.h"

class CConfigurationSheet;
class CGroupRecord;

class CGroupPage : public CPropertyPageEx {
    DECLARE_DYNCREATE(CGroupPage)
public:
    explicit CGroupPage(CConfigurationSheet* pSheet = nullptr);
    ~CGroupPage() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void FillLists();
    int AddGroupItem(CGroupRecord* record);
    // The 16 rows from the record; an entry whose site is gone is cleared in the record too.
    void ShowGroup(CGroupRecord* record);
    void ClearChannelRows();
    void ShowSelection(BOOL show);
    void SetBrowseMode(BOOL browse);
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
    CObList* m_pGroupList = nullptr;
    CObList* m_pSiteList = nullptr;
    CListCtrl m_listGroups;
    CString m_strName;
    // Row i: item data = the row's site (a SiteRecord* of the store) or 0; column 1 its name or " ", column 2 the
    // channel "%2d" (1-16) or " ".
    CComboListCtrl m_listChannels;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Warn(UINT textId);
    void FillSiteCombo();
    CConfigurationSheet* m_pConfig = nullptr;
    // The store's sites as the site combo takes them: one SiteRecord* per element, in store order.
    CObList m_comboSites;
    DECLARE_MESSAGE_MAP()
};

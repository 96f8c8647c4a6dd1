// The recorder's user accounts: the list of its 16 slots, and adding, editing and deleting users, each change
// sent to the recorder at once as an enciphered record.
#pragma once
#include "dvrinfo/InfoRecords.h"
#include "dvrinfo/InfoSheetRes.h"
#include "framework/framework.h"

class CInformationSheet;
class IInfoSocket;

class CUserPage : public CPropertyPageEx {
public:
    enum { IDD = IDD_USER_PAGE };
    explicit CUserPage(CInformationSheet* pSheet);
    ~CUserPage() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void SetTexts();
    void FillUserList();
    void EnableControls(BOOL bBrowse);

    IInfoSocket* m_pSocket = nullptr;
    UserRecord* m_pUserRecords;
    CImageList m_imageList;
    UserRecord* m_pCurrent = nullptr;
    int m_nSelItem = -1;
    CListCtrl m_list;
    CString m_strUserId, m_strPassword, m_strConfirm;
    CComboBox m_comboPriority;

    afx_msg void OnAdd();
    afx_msg void OnDelete();
    afx_msg void OnEdit();
    afx_msg void OnOK() override;
    afx_msg void OnCancel() override;
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void ShowPriority(uint8_t priority);
    void SendUser(int slot, const uint8_t plain[USER_WIRE_BYTES]);
    void SelectAndDeselectFirstRow();
    int Warn(unsigned textId, UINT type);
    DECLARE_MESSAGE_MAP()

    CInformationSheet* m_pSheet;
};

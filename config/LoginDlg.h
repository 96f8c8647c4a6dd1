// The login dialog: one list of the registered groups and sites (groups only in Remote View), the program
// password when logging in asks for it, and on Connect the chosen group or site written into the login record.
#pragma once
#include "framework/framework.h"

#include "config/ConfigRecords.h"

class CConfigurationSheet;

// A site as a login: its name and entry i = {its address, channel i}; the kind and the entries' other bytes stay.
void LoginFromSite(const SiteRecord& site, LoginRecord* login);

class CLoginDlg : public CDialog {
public:
    // nMode is the view's operating mode (0 Remote View); pLogin the session window's login record.
    CLoginDlg(CWnd* pParent, CConfigurationSheet* pStore, int nMode, LoginRecord* pLogin);
    ~CLoginDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int FillCombo();
    void SetTexts();

    CImageList m_imageList;
    CComboBoxEx m_comboTarget;
    CString m_strLabel;
    CString m_strPassword;

private:
    // Appends the records of list (of CSiteRecord or CGroupRecord) sorted by name with the given picture.
    void AddSorted(CObList& list, int nImage);
    bool PasswordAsked() const;

    CConfigurationSheet* m_pStore;
    int m_nMode;
    LoginRecord* m_pLogin;
    CComboBox m_sorter;

    DECLARE_MESSAGE_MAP()
};

// The program-password prompt, asked before an operation whose prompt flag is on. OK ends it only with the right
// password (or when none is set); Cancel refuses the operation.
#pragma once
#include "framework/framework.h"

#include "config/ConfigRecords.h"

class CPasswordDlg : public CDialog {
public:
    // pSettings: the store's system settings; NULL takes the settings of the store that exists now.
    explicit CPasswordDlg(CWnd* pParent = nullptr, const SystemSettings* pSettings = nullptr);
    ~CPasswordDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void SetTexts();

    CString m_strPassword;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    const SystemSettings* m_pSettings;
};

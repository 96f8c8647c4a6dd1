// Page 0 of the configuration sheet: date and time formats of the clock, the UI language, the program password
// and the operations it guards. The store changes only when the page's own Apply button is pressed.
#pragma once
#include "framework/framework.h"

#include "config/ConfigRecords.h"

class CConfigurationSheet;

class CSystemPage : public CPropertyPageEx {
    DECLARE_DYNCREATE(CSystemPage)
public:
    explicit CSystemPage(CConfigurationSheet* pSheet = nullptr);
    ~CSystemPage() override;

    BOOL OnInitDialog() override;
    void FillLanguageCombo();
    afx_msg void OnApplyButton();
    void EnableControls();
    // The clock of the main view's information panel takes the stored formats and is redrawn.
    void ApplyDateTimeFormat();
    // Nothing while the page has no window.
    void SetTexts();

    SystemSettings* m_pSettings = nullptr;
    CComboBox m_comboDate;
    CComboBox m_comboTime;
    CComboBox m_comboLanguage;
    CString m_strOldPassword;
    CString m_strNewPassword;
    CString m_strConfirmPassword;
    BOOL m_bPromptConfig = FALSE;
    BOOL m_bPromptLogin = FALSE;
    BOOL m_bPromptLogout = FALSE;
    BOOL m_bPromptStart = FALSE;
    BOOL m_bPromptExit = FALSE;
    BOOL m_bAutoLock = FALSE;
    int m_nAutoLockMinutes = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void ClearPasswordTexts();
    CConfigurationSheet* m_pConfig = nullptr;
    DECLARE_MESSAGE_MAP()
};

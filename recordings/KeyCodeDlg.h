// The Key Code dialog, the remembered key code of the signature check, and the check of the open recording
// against a key code the operator types.
#pragma once
#include "controls/HexPairEdit.h"
#include "framework/framework.h"
#include "recordings/Cryption.h"

#include <cstdio>

class CRecordIndex;

class CKeyCodeDlg : public CDialog {
public:
    explicit CKeyCodeDlg(CWnd* pParent = nullptr);

    void SetTexts();

    CString m_strKeyCode;  // the key code after OK

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnKeyCodeFocus();

    CHexPairEdit m_edit;
    DECLARE_MESSAGE_MAP()
};

// The key code remembered in the profile value "CheckNIC", kept in a form protected for the user account; a
// value stored there in plain text is still read. Missing or unreadable: the default key code.
CString LoadRememberedKeyCode();
void StoreRememberedKeyCode(const CString& keyCode);

// The signature's fixed text and default key code are settings: the profile values "SignatureText" (20
// characters) and "SignatureKeyCode" (XX-XX-XX) replace the built-in ones when present and well formed.
void LoadSignatureSettings();

// Runs the Key Code dialog and checks the open recording with the key code typed: -1 when it was cancelled
// (nothing checked), 1 when every signature matches, 0 when one does not. `progress` moves with the walk.
int VerifyWithDialog(CCryption& cryption, const CRecordIndex& index, std::FILE* file,
                     const CCryption::Progress& progress);

/*
 * Asks for the key code, remembers it between runs and starts the signature check with it.
 * VerifyWithDialog shows the dialog, which opens with the remembered code; OnOK stores the entered
 * one, and VerifyFile then uses it. The stored form is a prefix and the hex text of data encrypted
 * by the Windows data protection API. LoadSignatureSettings replaces the fixed text and default
 * key code that the check and the fallback below use, so it has to run before them to take effect.
 */
#include "recordings/KeyCodeDlg.h"

#include <windows.h>
#include <wincrypt.h>

#include <string>

#include "config/LangString.h"
#include "recordings/SegmentRes.h"
#include "recordings/SignatureSettings.h"

namespace {

// Marks a value written in the protected form; a plain key code never starts with it.
constexpr char kProtectedPrefix[] = "P1:";

CString SettingsSection() { return LoadLangString(130); }

std::string ToHex(const BYTE* data, DWORD size)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(size * 2);
    for (DWORD i = 0; i < size; ++i) {
        s.push_back(digits[data[i] >> 4]);
        s.push_back(digits[data[i] & 15]);
    }
    return s;
}

bool FromHex(const char* text, std::string* out)
{
    out->clear();
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (; text[0]; text += 2) {
        // An odd last digit gives lo = -1 and ends the loop, so the step of two cannot jump over
        // the terminating zero. "4A3" fails this way after 0x4A was already added, so out counts
        // only when the result is true.
        int hi = nibble(text[0]), lo = text[1] ? nibble(text[1]) : -1;
        if (hi < 0 || lo < 0)
            return false;
        out->push_back(char(hi * 16 + lo));
    }
    return true;
}

}  // namespace

void LoadSignatureSettings()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // An absent or empty setting leaves the current value in place.
    const CString text = app->GetProfileString(SettingsSection(), "SignatureText", nullptr);
    if (!text.IsEmpty())
        recsig::SetFixedText(text.GetString());
    const CString keyCode = app->GetProfileString(SettingsSection(), "SignatureKeyCode", nullptr);
    if (!keyCode.IsEmpty())
        recsig::SetDefaultKeyCode(keyCode.GetString());
}

CString LoadRememberedKeyCode()
{
    // Returned when there is no application object, nothing is stored, the hex text is damaged or
    // decryption fails.
    const CString fallback(recsig::DefaultKeyCode().c_str());
    CWinApp* app = AfxGetApp();
    if (!app)
        return fallback;
    const CString value = app->GetProfileString(SettingsSection(), "CheckNIC", nullptr);
    if (value.IsEmpty())
        return fallback;
    const char* text = value.GetString();
    // sizeof includes the terminating zero, which the stored text does not have after the prefix;
    // the length is 3.
    const size_t prefix = sizeof kProtectedPrefix - 1;
    // A value without the prefix is taken as a plain key code and returned unchanged.
    if (std::strncmp(text, kProtectedPrefix, prefix) != 0)
        return value;
    std::string blob;
    if (!FromHex(text + prefix, &blob) || blob.empty())
        return fallback;
    DATA_BLOB in{DWORD(blob.size()), reinterpret_cast<BYTE*>(blob.data())};
    DATA_BLOB plain{};
    // Data protected under one user account normally cannot be opened under another, and the flag
    // makes the call fail instead of showing a prompt.
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain))
        return fallback;
    // The decrypted bytes have no terminating zero, so they are copied by length first.
    CString keyCode(std::string(reinterpret_cast<const char*>(plain.pbData), plain.cbData).c_str());
    // The API allocated this buffer: it is wiped while still owned, then released with LocalFree.
    SecureZeroMemory(plain.pbData, plain.cbData);
    LocalFree(plain.pbData);
    return keyCode;
}

void StoreRememberedKeyCode(const CString& keyCode)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    DATA_BLOB in{DWORD(keyCode.GetLength()), reinterpret_cast<BYTE*>(const_cast<char*>(keyCode.GetString()))};
    DATA_BLOB out{};
    // On failure the value stored earlier stays as it was.
    if (!CryptProtectData(&in, L"Ovrin key code", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return;  // never fall back to writing it in the clear
    const std::string text = kProtectedPrefix + ToHex(out.pbData, out.cbData);
    LocalFree(out.pbData);
    app->WriteProfileString(SettingsSection(), "CheckNIC", text.c_str());
}

BEGIN_MESSAGE_MAP(CKeyCodeDlg, CDialog)
    ON_EN_SETFOCUS(IDC_KEY_CODE, OnKeyCodeFocus)
END_MESSAGE_MAP()

CKeyCodeDlg::CKeyCodeDlg(CWnd* pParent) : CDialog(IDD_KEY_CODE, pParent) {}

void CKeyCodeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_KEY_CODE, m_strKeyCode);
}

BOOL CKeyCodeDlg::OnInitDialog()
{
    m_edit.SubclassDlgItem(IDC_KEY_CODE, this);
    // Set before the base call, whose data exchange copies it into the edit control.
    m_strKeyCode = LoadRememberedKeyCode();
    CDialog::OnInitDialog();
    SetTexts();
    return TRUE;
}

void CKeyCodeDlg::SetTexts()
{
    if (!GetSafeHwnd())
        return;
    SetWindowText(LoadLangString(7228));
    SetDlgItemText(IDC_KEY_CODE_LABEL, LoadLangString(7229));
    SetDlgItemText(IDOK, LoadLangString(9000));
    SetDlgItemText(IDCANCEL, LoadLangString(9001));
}

// Typing starts over the first pair.
void CKeyCodeDlg::OnKeyCodeFocus()
{
    m_edit.SendMessage(EM_SETSEL, 0, 0);
    m_edit.SendMessage(EM_SCROLLCARET, 0, 0);
}

void CKeyCodeDlg::OnOK()
{
    // Copies the edit text into m_strKeyCode, which VerifyWithDialog still reads after the window
    // is gone.
    UpdateData(TRUE);
    // Remembered even when the check that follows fails.
    StoreRememberedKeyCode(m_strKeyCode);
    EndDialog(IDOK);
}

int VerifyWithDialog(CCryption& cryption, const CRecordIndex& index, std::FILE* file,
                     const CCryption::Progress& progress)
{
    CKeyCodeDlg dlg(nullptr);
    // Cancelling gives -1, so the caller can tell it from 0, a check that failed for whatever
    // reason, and 1, a check that passed.
    if (dlg.DoModal() != IDOK)
        return -1;
    CWaitCursor wait;
    return cryption.VerifyFile(index, file, dlg.m_strKeyCode.GetString(), progress) ? 1 : 0;
}

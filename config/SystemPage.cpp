/*
 * Edits the sheet's system settings in place: date and time format, language, program password,
 * prompt flags and auto-lock minutes. OnInitDialog loads them into the controls, and nothing goes
 * back until OnApplyButton, which writes them in steps and then refreshes the enabled states and
 * the info board's clock. The typed passwords live in three members that are wiped on load, after
 * a successful change and on destruction. m_pSettings points into the sheet, so the page must not
 * be used once the sheet is gone.
 */
#include "config/SystemPage.h"

#include "config/ConfigRes.h"
#include "config/ConfigurationSheet.h"
#include "config/LangString.h"
#include "config/ProgramPassword.h"
#include "controls/InfoBoard.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CSystemPage, CPropertyPageEx)

BEGIN_MESSAGE_MAP(CSystemPage, CPropertyPageEx)
    ON_BN_CLICKED(IDC_SYS_APPLY, OnApplyButton)
END_MESSAGE_MAP()

namespace {

// A combo entry and the language id stored for it; the id travels as item data because sorting
// changes the positions.
struct LanguageItem {
    const char* text;
    uint32_t langId;
};

const LanguageItem kLanguages[] = {
    {"English", 1033},
    {"Chinese(Simplified)", 2052},
    {"Chinese(Traditional)", 1028},
    {"Korean", 1042},
    {"Germany", 1031},
    {"Italy", 1040},
    {"Poland", 1045},
};

// The two texts are equal over at most 32 bytes, as the password field holds them.
bool SamePassword(const char* a, const char* b) { return std::strncmp(a, b, 32) == 0; }

// Emptying a string alone would leave its characters in freed memory, so they are overwritten
// first.
void WipeText(CString& text)
{
    if (!text.IsEmpty()) {
        int n = text.GetLength();
        SecureZeroMemory(text.GetBuffer(n), static_cast<SIZE_T>(n));
        text.ReleaseBuffer(0);
    }
    text.Empty();
}

}  // namespace

CSystemPage::CSystemPage(CConfigurationSheet* pSheet)
    : CPropertyPageEx(IDD_SYSTEM_PAGE), m_pSettings(pSheet ? &pSheet->m_settings : nullptr), m_pConfig(pSheet)
{
}

CSystemPage::~CSystemPage() { ClearPasswordTexts(); }

// Clears the members only; the edit boxes keep their text until the next UpdateData(FALSE).
void CSystemPage::ClearPasswordTexts()
{
    WipeText(m_strOldPassword);
    WipeText(m_strNewPassword);
    WipeText(m_strConfirmPassword);
}

void CSystemPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPageEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SYS_DATE_FORMAT, m_comboDate);
    DDX_Control(pDX, IDC_SYS_TIME_FORMAT, m_comboTime);
    DDX_Control(pDX, IDC_SYS_LANGUAGE, m_comboLanguage);
    DDX_Text(pDX, IDC_SYS_OLD_PASSWORD, m_strOldPassword);
    // The limit of 32 matches the number of bytes the password functions look at, so no typed
    // character is silently ignored.
    DDV_MaxChars(pDX, m_strOldPassword, 32);
    DDX_Text(pDX, IDC_SYS_NEW_PASSWORD, m_strNewPassword);
    DDV_MaxChars(pDX, m_strNewPassword, 32);
    DDX_Text(pDX, IDC_SYS_CONFIRM_PASSWORD, m_strConfirmPassword);
    DDV_MaxChars(pDX, m_strConfirmPassword, 32);
    DDX_Check(pDX, IDC_SYS_PROMPT_CONFIG, m_bPromptConfig);
    DDX_Check(pDX, IDC_SYS_PROMPT_LOGIN, m_bPromptLogin);
    DDX_Check(pDX, IDC_SYS_PROMPT_LOGOUT, m_bPromptLogout);
    DDX_Check(pDX, IDC_SYS_PROMPT_START, m_bPromptStart);
    DDX_Check(pDX, IDC_SYS_PROMPT_EXIT, m_bPromptExit);
    DDX_Check(pDX, IDC_SYS_AUTO_LOCK, m_bAutoLock);
    DDX_Text(pDX, IDC_SYS_AUTO_LOCK_MINUTES, m_nAutoLockMinutes);
    // Only minutes the user can edit are checked: a stored value the disabled field merely shows must not lock
    // Apply for good.
    CWnd* minutes = GetDlgItem(IDC_SYS_AUTO_LOCK_MINUTES);
    if (!minutes || minutes->IsWindowEnabled())
        DDV_MinMaxInt(pDX, m_nAutoLockMinutes, 0, 60);
}

BOOL CSystemPage::OnInitDialog()
{
    // The base call runs the first exchange, which attaches the three combos filled below.
    CPropertyPageEx::OnInitDialog();
    SetTexts();
    FillLanguageCombo();

    // The position in the combo is the number stored in dateFormat, so the order of kDateFormats
    // is part of the saved settings; the same holds for the time formats.
    m_comboDate.ResetContent();
    for (const DateFormatEntry& f : kDateFormats)
        m_comboDate.AddString(f.sample);
    m_comboTime.ResetContent();
    for (const TimeFormatEntry& f : kTimeFormats)
        m_comboTime.AddString(f.sample);
    // An index beyond the list selects nothing.
    m_comboDate.SetCurSel(m_pSettings && m_pSettings->dateFormat < m_comboDate.GetCount() ? m_pSettings->dateFormat
                                                                                          : -1);
    m_comboTime.SetCurSel(m_pSettings && m_pSettings->timeFormat < m_comboTime.GetCount() ? m_pSettings->timeFormat
                                                                                          : -1);

    ClearPasswordTexts();
    // Without settings the boxes start unticked.
    const uint32_t flags = m_pSettings ? m_pSettings->promptFlags : 0;
    m_bPromptConfig = (flags & PROMPT_CONFIG) != 0;
    m_bPromptLogin = (flags & PROMPT_LOGIN) != 0;
    m_bPromptLogout = (flags & PROMPT_LOGOUT) != 0;
    m_bPromptStart = (flags & PROMPT_START) != 0;
    m_bPromptExit = (flags & PROMPT_EXIT) != 0;
    m_bAutoLock = (flags & PROMPT_AUTOLOCK) != 0;
    m_nAutoLockMinutes = m_pSettings ? m_pSettings->autoLockMinutes : 0;
    if (CWnd* minutes = GetDlgItem(IDC_SYS_AUTO_LOCK_MINUTES))
        minutes->EnableWindow(m_bAutoLock);

    // Uses m_bAutoLock as just loaded; the exchange after it puts the members on screen and blanks
    // the password boxes.
    EnableControls();
    UpdateData(FALSE);
    return TRUE;
}

void CSystemPage::FillLanguageCombo()
{
    m_comboLanguage.ResetContent();
    for (const LanguageItem& l : kLanguages) {
        int item = m_comboLanguage.AddString(l.text);
        m_comboLanguage.SetItemData(item, l.langId);
    }
    // The combo sorts its items: look the stored language up by its data.
    m_comboLanguage.SetCurSel(-1);
    // A stored id that is not in the table, such as 0, leaves the combo without a selection.
    const uint32_t stored = m_pSettings ? m_pSettings->uiLanguage : 0;
    for (int i = 0; i < m_comboLanguage.GetCount(); ++i) {
        // For a stored 1031 this selects "Germany", wherever the sorting has put it.
        if (m_comboLanguage.GetItemData(i) == stored) {
            m_comboLanguage.SetCurSel(i);
            break;
        }
    }
}

void CSystemPage::EnableControls()
{
    if (!GetSafeHwnd())
        return;
    // These prompts ask for the program password, so they can be changed only while one is set.
    const BOOL set = m_pSettings && ProgramPasswordIsSet(*m_pSettings);
    for (int id :
         {IDC_SYS_OLD_PASSWORD, IDC_SYS_PROMPT_CONFIG, IDC_SYS_PROMPT_LOGIN, IDC_SYS_PROMPT_START, IDC_SYS_PROMPT_EXIT})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(set);
    // Reads the member, not the check box, so an exchange must have brought m_bAutoLock up to date
    // before the call.
    if (CWnd* w = GetDlgItem(IDC_SYS_AUTO_LOCK_MINUTES))
        w->EnableWindow(set && m_bAutoLock);
    // New and Confirm stay enabled, so that a first password can be set.
    for (int id : {IDC_SYS_NEW_PASSWORD, IDC_SYS_CONFIRM_PASSWORD})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(TRUE);
}

void CSystemPage::OnApplyButton()
{
    if (!m_pSettings)
        return;
    // A value the exchange refuses (minutes outside 0..60) has shown its message and stops Apply, so that no
    // rejected value reaches the store.
    if (!UpdateData(TRUE))
        return;

    const int date = m_comboDate.GetCurSel();
    const int time = m_comboTime.GetCurSel();
    // No selection is stored as 0xFFFF, which lies beyond the list and so shows as no selection
    // when the page is opened again.
    m_pSettings->dateFormat = date < 0 ? 0xFFFF : static_cast<uint16_t>(date);
    m_pSettings->timeFormat = time < 0 ? 0xFFFF : static_cast<uint16_t>(time);

    const int language = m_comboLanguage.GetCurSel();
    // Without a selection the stored language stays. The formats and the language are already
    // written when the password step below returns early; the prompt flags and minutes are not.
    if (language >= 0 && m_pConfig)
        m_pConfig->SetLanguage(static_cast<uint32_t>(m_comboLanguage.GetItemData(language)));

    // Text in Confirm alone does not start a change. The right old password with New and Confirm
    // both empty removes the password.
    if (!m_strOldPassword.IsEmpty() || !m_strNewPassword.IsEmpty()) {
        // While no password is set this passes only with an empty Old box, as when the first
        // password is entered.
        if (!ProgramPasswordMatches(*m_pSettings, m_strOldPassword)) {
            AfxShowMessageBox(m_hWnd, LoadLangString(8009), LoadLangString(9017), MB_OK | MB_ICONEXCLAMATION);
            GotoDlgCtrl(GetDlgItem(IDC_SYS_OLD_PASSWORD));
            return;
        }
        if (!SamePassword(m_strNewPassword, m_strConfirmPassword)) {
            AfxShowMessageBox(m_hWnd, LoadLangString(8010), LoadLangString(9017), MB_OK | MB_ICONEXCLAMATION);
            GotoDlgCtrl(GetDlgItem(IDC_SYS_NEW_PASSWORD));
            return;
        }
        // Only when the platform's random source or hash fails; the old password then stays and so does
        // everything typed, and the rest of Apply waits for another try.
        if (!SetProgramPassword(m_pSettings, m_strNewPassword))
            return;
        // Wiping now also keeps a second Apply from repeating the change with the old texts.
        ClearPasswordTexts();
    }

    // The sum of the ticked boxes; no other bit survives.
    uint32_t flags = 0;
    // Pairs each box with its bit, so a new prompt needs one more entry here and its load in
    // OnInitDialog.
    const struct {
        BOOL ticked;
        uint32_t bit;
    } boxes[] = {{m_bPromptConfig, PROMPT_CONFIG}, {m_bPromptLogin, PROMPT_LOGIN}, {m_bPromptLogout, PROMPT_LOGOUT},
                 {m_bPromptStart, PROMPT_START},   {m_bPromptExit, PROMPT_EXIT},   {m_bAutoLock, PROMPT_AUTOLOCK}};
    for (const auto& box : boxes)
        if (box.ticked)
            flags |= box.bit;
    m_pSettings->promptFlags = flags;
    // Switching auto-lock off stores 0 minutes, whatever the field shows.
    m_pSettings->autoLockMinutes = m_bAutoLock ? static_cast<uint16_t>(m_nAutoLockMinutes) : 0;

    // Runs after the password and the tick boxes are settled, since both decide what is enabled: a
    // first password unlocks the prompts at once.
    EnableControls();
    ApplyDateTimeFormat();
    // Empties the password boxes on screen after a change by showing the wiped members.
    UpdateData(FALSE);
}

void CSystemPage::ApplyDateTimeFormat()
{
    // The board is reached through sheet and host, and either may be absent; the settings are then
    // stored without a display to update.
    IConfigurationHost* host = m_pConfig ? m_pConfig->Host() : nullptr;
    CInfoBoard* board = host ? host->GetInfoBoard() : nullptr;
    if (!board || !m_pSettings)
        return;
    const DateFormatEntry& date = DateFormatFor(m_pSettings->dateFormat);
    const TimeFormatEntry& time = TimeFormatFor(m_pSettings->timeFormat);
    board->m_strDateFormat = date.pattern;
    board->m_strTimeFormat = time.pattern;
    // The seconds sit in the lower clock line, y 16 to 30 because a RECT excludes its bottom edge;
    // the x range depends on the chosen time format.
    board->m_rcSeconds = RECT{time.secondsFrom, 16, time.secondsTo, 31};
    // The patterns are set even when the board has no window yet; only the repaint needs one.
    if (board->GetSafeHwnd()) {
        // Both clock lines across the panel's width: the old text may reach past any narrower band.
        RECT clock = {0, 0, 114, 31};
        board->InvalidateRect(&clock, TRUE);
    }
}

void CSystemPage::SetTexts()
{
    // Lets the method be called before the page's window exists or after it has gone.
    if (!GetSafeHwnd())
        return;
    // Labels, group boxes and check boxes show the string of their id + 2000.
    for (int id : {IDC_SYS_FORMAT_BOX, IDC_SYS_DATE_LABEL, IDC_SYS_TIME_LABEL, IDC_SYS_LANGUAGE_LABEL,
                   IDC_SYS_PASSWORD_BOX, IDC_SYS_OLD_LABEL, IDC_SYS_NEW_LABEL, IDC_SYS_CONFIRM_LABEL,
                   IDC_SYS_PROMPT_CONFIG, IDC_SYS_PROMPT_LOGIN, IDC_SYS_PROMPT_LOGOUT, IDC_SYS_PROMPT_START,
                   IDC_SYS_PROMPT_EXIT, IDC_SYS_AUTO_LOCK, IDC_SYS_MINUTES_LABEL, IDC_SYS_APPLY})
        SetDlgItemText(id, LoadLangString(static_cast<UINT>(id + 2000)));
}

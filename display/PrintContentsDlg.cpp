/*
 * Runs the dialog that collects the print parameters. The constructor loads the saved choices into
 * the members, OnInitDialog fits them to the view's layout and selection, and clicks on the two
 * radios pass through ClickPrintChoice. ApplyChoices is the one place where a choice state reaches
 * the controls. Print and Preview both end in OnOK, which saves the choices and gives the host the
 * settings before the dialog closes.
 */
#include "display/PrintContentsDlg.h"

#include "config/LangString.h"
#include "display/PrintContentsDlgRes.h"

namespace {
constexpr UINT kProfileSection = 130;
// EM_GETLINE fills a 64-character buffer; one place stays for the terminator.
constexpr int kMemoLineBuffer = 64;
}  // namespace

BEGIN_MESSAGE_MAP(CPrintContentsDlg, CDialog)
    ON_BN_CLICKED(IDC_PRINT_SELECTED_CHANNEL, OnSelectedChannel)
    ON_BN_CLICKED(IDC_PRINT_CURRENT_CHANNELS, OnCurrentChannels)
    ON_BN_CLICKED(IDC_PRINT_PREVIEW, OnPreview)
END_MESSAGE_MAP()

CPrintContentsDlg::CPrintContentsDlg(CWnd* pParent, IPrintContentsHost* pHost)
    : CDialog(IDD_PRINT_CONTENTS, pParent), m_pHost(pHost)
{
    CWinApp* app = AfxGetApp();
    const CString section = LoadLangString(kProfileSection);
    const int printCh = app ? (int)app->GetProfileInt(section, "PrintCh", 0) : 0;
    // The two radios are separate DDX groups of one button, where 0 means checked and -1
    // unchecked. PrintCh 0 gives 0 and -1 (Selected Channel); PrintCh 1 gives -1 and 0 (Current
    // Channels).
    m_nSelectedChannelRadio = -printCh;
    m_nCurrentChannelsRadio = printCh - 1;
    if (app) {
        m_strTitle = app->GetProfileString(section, "PrintTt", "");
        m_strSubject = app->GetProfileString(section, "PrintSb", "");
    }
    m_bEnlarge = app && app->GetProfileInt(section, "PrintSz", 0) != 0;
    m_bPreview = FALSE;
}

// The button members are attached as controls besides having their values exchanged, because
// ApplyChoices enables them and OnOK reads their check marks directly.
void CPrintContentsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PRINT_TITLE, m_strTitle);
    DDX_Text(pDX, IDC_PRINT_SUBJECT, m_strSubject);
    DDX_Control(pDX, IDC_PRINT_MEMO, m_editMemo);
    DDX_Radio(pDX, IDC_PRINT_SELECTED_CHANNEL, m_nSelectedChannelRadio);
    DDX_Control(pDX, IDC_PRINT_SELECTED_CHANNEL, m_btnSelectedChannel);
    DDX_Radio(pDX, IDC_PRINT_CURRENT_CHANNELS, m_nCurrentChannelsRadio);
    DDX_Control(pDX, IDC_PRINT_CURRENT_CHANNELS, m_btnCurrentChannels);
    DDX_Check(pDX, IDC_PRINT_ENLARGE, m_bEnlarge);
    DDX_Control(pDX, IDC_PRINT_ENLARGE, m_btnEnlarge);
}

BOOL CPrintContentsDlg::OnInitDialog()
{
    // The base call runs the first data exchange, which attaches the control members. ApplyChoices
    // needs them attached before it can enable or disable anything.
    CDialog::OnInitDialog();
    SetTexts();
    const BoardState view = m_pHost->State();
    // The radio members hold the saved PrintCh as the constructor set them.
    ApplyChoices(
        InitialPrintChoices(view.split, view.selectedChannel, m_nCurrentChannelsRadio + 1, m_bEnlarge != FALSE));
    return TRUE;
}

void CPrintContentsDlg::SetTexts()
{
    SetWindowText(LoadLangString(7230));
    SetDlgItemText(IDC_PRINT_TITLE_LABEL, LoadLangString(7231));
    SetDlgItemText(IDC_PRINT_SUBJECT_LABEL, LoadLangString(7232));
    SetDlgItemText(IDC_PRINT_MEMO_LABEL, LoadLangString(7233));
    SetDlgItemText(IDC_PRINT_SELECTED_CHANNEL, LoadLangString(7234));
    SetDlgItemText(IDC_PRINT_CURRENT_CHANNELS, LoadLangString(7235));
    SetDlgItemText(IDC_PRINT_ENLARGE, LoadLangString(7236));
    SetDlgItemText(IDC_PRINT_PREVIEW, LoadLangString(7237));
    SetDlgItemText(IDOK, LoadLangString(7238));
    SetDlgItemText(IDCANCEL, LoadLangString(9001));
}

void CPrintContentsDlg::ApplyChoices(const PrintChoiceState& state)
{
    // Kept because the enabled states have no dialog member of their own; OnChoiceClicked starts
    // its next state from here.
    m_choices = state;
    m_nSelectedChannelRadio = state.selectedChecked ? 0 : -1;
    m_nCurrentChannelsRadio = state.currentChecked ? 0 : -1;
    m_bEnlarge = state.enlargeChecked;
    m_btnSelectedChannel.EnableWindow(state.selectedEnabled);
    m_btnCurrentChannels.EnableWindow(state.currentEnabled);
    m_btnEnlarge.EnableWindow(state.enlargeEnabled);
    // Writes all members to the controls, texts included, so a caller must have read the typed
    // texts back first.
    UpdateData(FALSE);
}

void CPrintContentsDlg::OnChoiceClicked(bool current)
{
    // Whatever was typed or ticked so far stays: the controls are read before they are set again.
    UpdateData(TRUE);
    PrintChoiceState state = m_choices;
    // m_choices does not follow clicks on Enlarge, so its current tick is taken from the control.
    state.enlargeChecked = m_bEnlarge != FALSE;
    ApplyChoices(ClickPrintChoice(state, current));
}

void CPrintContentsDlg::OnSelectedChannel() { OnChoiceClicked(false); }
void CPrintContentsDlg::OnCurrentChannels() { OnChoiceClicked(true); }

void CPrintContentsDlg::OnPreview()
{
    // Set before OnOK closes the dialog, so that the flag is in place when the caller looks at it.
    m_bPreview = TRUE;
    OnOK();
}

void CPrintContentsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The buttons' checked states count whether they are enabled or not.
    const bool current = m_btnCurrentChannels.GetCheck() == BST_CHECKED;
    const bool enlarge = m_btnEnlarge.GetCheck() == BST_CHECKED;
    if (CWinApp* app = AfxGetApp()) {
        const CString section = LoadLangString(kProfileSection);
        app->WriteProfileString(section, "PrintTt", m_strTitle);
        app->WriteProfileString(section, "PrintSb", m_strSubject);
        app->WriteProfileInt(section, "PrintCh", current ? 1 : 0);
        app->WriteProfileInt(section, "PrintSz", enlarge ? 1 : 0);
    }
    PrintParameters settings;
    settings.title = m_strTitle;
    settings.subject = m_strSubject;
    // The same condition as PrintsCurrentChannels: a checked but disabled button does not count
    // for printing, although the profile above stores the check mark alone.
    settings.currentChannels = current && m_btnCurrentChannels.IsWindowEnabled();
    settings.enlarge = enlarge;
    const int lines = m_editMemo.GetLineCount();
    // The settings get exactly five lines. Those the memo lacks become empty strings, and a sixth
    // or later line is not read.
    for (int i = 0; i < 5; ++i) {
        char line[kMemoLineBuffer] = {};
        // At most 63 characters are asked for, so the terminator at line[n] stays within the
        // 64-byte buffer.
        const int n = i < lines ? m_editMemo.GetLine(i, line, kMemoLineBuffer - 1) : 0;
        line[n > 0 ? n : 0] = '\0';  // EM_GETLINE does not terminate the text
        settings.memo[i] = line;
    }
    m_pHost->SetPrintSettings(settings);
    // UpdateData has already run above, so the dialog is ended directly and not through
    // CDialog::OnOK, which would repeat it.
    EndDialog(IDOK);
}

// Modal and modeless dialogs from templates, data exchange, validation, modal loops.
#include <gtest/gtest.h>

#include <functional>

#include "framework/framework.h"
#include "tests/framework/resource.h"
#include "tests/framework/test_app.h"

namespace {

// The owner is a real, visible window, so the tests can see a modal dialog disable it and enable
// it again.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A quit left pending by an earlier test would end the next modal loop at once, so the
        // shared application is reset before and after each test.
        TestApp().Reset();
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The owner goes before the reset, so a quit posted during its destruction would be
        // removed as well.
        owner.DestroyWindow();
        TestApp().Reset();
    }
    CWnd owner;
};

// Each test puts its steps in script, which runs inside the dialog's own message loop. The members
// start with values that differ from what the scripts enter, so a transfer in either direction is
// visible.
class CDataDlg : public CDialog {
public:
    explicit CDataDlg(CWnd* pParent) : CDialog(IDD_DATA, pParent) {}
    CString m_strName = "abc";
    int m_nNumber = 5;
    int m_nRadio = 1;
    BOOL m_bCheck = TRUE;
    std::function<void(CDataDlg*)> script;
    int initCalls = 0;

    // The order matters: each DDV check follows the DDX call for the same control, and a failure
    // abandons the rest. A bad name therefore leaves number, radio and check box unread, while a
    // bad number leaves the radio and check box unread.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_strName);
        DDV_MaxChars(pDX, m_strName, 8);
        DDX_Text(pDX, IDC_NUMBER, m_nNumber);
        DDV_MinMaxInt(pDX, m_nNumber, 0, 60);
        // The member holds a zero-based index within the radio group, not a control ID: 0 is
        // IDC_RADIO_A and 1 is IDC_RADIO_B.
        DDX_Radio(pDX, IDC_RADIO_A, m_nRadio);
        DDX_Check(pDX, IDC_CHECK, m_bCheck);
    }
    BOOL OnInitDialog() override
    {
        ++initCalls;
        CDialog::OnInitDialog();
        // Posted and not called, so the script starts after OnInitDialog has returned and the
        // controls have been filled from the members.
        PostMessage(WM_APP + 9);
        return TRUE;
    }
    LRESULT OnRunScript(WPARAM, LPARAM)
    {
        // Calling an empty std::function throws, and some tests open the dialog without a script.
        if (script)
            script(this);
        return 0;
    }
    CString Text(int id)
    {
        CString s;
        GetDlgItemText(id, s);
        return s;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDataDlg, CDialog)
    ON_MESSAGE(WM_APP + 9, OnRunScript)
END_MESSAGE_MAP()

TEST_F(DialogTest, ModalDataExchangeBothWays)
{
    CDataDlg dlg(&owner);
    bool ownerDisabled = false;
    dlg.script = [&](CDataDlg* d) {
        // Members into controls.
        EXPECT_STREQ((LPCSTR)d->Text(IDC_NAME), "abc");
        EXPECT_STREQ((LPCSTR)d->Text(IDC_NUMBER), "5");
        EXPECT_EQ(d->IsDlgButtonChecked(IDC_RADIO_A), 0u);
        EXPECT_EQ(d->IsDlgButtonChecked(IDC_RADIO_B), 1u);         // index 1: the check box between is skipped
        EXPECT_EQ(d->IsDlgButtonChecked(IDC_CHECK_IN_GROUP), 0u);  // and left alone
        EXPECT_EQ(d->IsDlgButtonChecked(IDC_CHECK), 1u);
        EXPECT_EQ((UINT)d->SendDlgItemMessage(IDC_NAME, EM_GETLIMITTEXT), 8u);
        // Kept in a local because the owner is enabled again by the time DoModal returns.
        ownerDisabled = !owner.IsWindowEnabled();
        // The operator's changes.
        d->SetDlgItemText(IDC_NAME, "xyz");
        // The surrounding spaces have to be tolerated: the member is expected to become 42.
        d->SetDlgItemText(IDC_NUMBER, " 42 ");
        d->CheckDlgButton(IDC_CHECK_IN_GROUP, BST_CHECKED);
        // CheckDlgButton changes just the button it names, so B is cleared by hand before A is
        // set. Otherwise the exchange would find two buttons of the group checked.
        d->CheckDlgButton(IDC_RADIO_B, BST_UNCHECKED);
        d->CheckDlgButton(IDC_RADIO_A, BST_CHECKED);
        d->CheckDlgButton(IDC_CHECK, BST_UNCHECKED);
        // The modal loop takes messages through the application's pre-translation.
        d->PostMessage(WM_APP + 5);
        // Both messages are posted, so they wait until the script returns and the modal loop
        // fetches them in order. The pre-translation thus counts the first one before OK ends the
        // loop.
        d->PostMessage(WM_COMMAND, IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_STREQ((LPCSTR)dlg.m_strName, "xyz");
    EXPECT_EQ(dlg.m_nNumber, 42);
    EXPECT_EQ(dlg.m_nRadio, 0);
    EXPECT_EQ(dlg.m_bCheck, FALSE);
    EXPECT_EQ(TestApp().preTranslated, 1);
    EXPECT_EQ(AfxGetModalDepth(), 0);
}

// The rows depend on their order. 61 and -1 are stored first and then rejected by the range check,
// "4x" cannot be parsed and leaves the -1 of the row before, and the nine-character name stops the
// exchange before the number is read, so -1 stays again.
TEST_F(DialogTest, FailingValidationKeepsTheDialogOpen)
{
    // One open dialog, one OK press per row; the members keep what the exchange took before it stopped.
    struct Case {
        const char* name;
        const char* number;
        const char* message;
        int focus;        // the control that gets the focus back
        int numberAfter;  // the member after the failed exchange
    } cases[] = {
        {"ok", "61", "Please enter an integer between 0 and 60.", IDC_NUMBER, 61},
        {"ok", "-1", "Please enter an integer between 0 and 60.", IDC_NUMBER, -1},
        {"ok", "4x", "Please enter an integer.", IDC_NUMBER, -1},
        {"123456789", "7", "Please enter no more than 8 characters.", IDC_NAME, -1},
    };
    CScriptedMessageBoxes boxes;
    CDataDlg dlg(&owner);
    dlg.script = [&](CDataDlg* d) {
        for (const Case& c : cases) {
            // The recorder keeps the calls of earlier rows, so each row compares against the count
            // taken just before its own OK.
            size_t before = boxes.calls.size();
            d->SetDlgItemText(IDC_NAME, c.name);
            d->SetDlgItemText(IDC_NUMBER, c.number);
            // m_bCheck starts TRUE. An exchange that ran to its end would turn it FALSE, so
            // finding it still TRUE shows the exchange stopped early.
            d->CheckDlgButton(IDC_CHECK, BST_UNCHECKED);
            // Sent, so validation, message box and focus change are finished when the call returns
            // and can be checked at once.
            d->SendMessage(WM_COMMAND, IDOK);
            ASSERT_EQ(boxes.calls.size(), before + 1) << c.number;
            EXPECT_STREQ((LPCSTR)boxes.calls.back().text, c.message);
            EXPECT_EQ(::GetFocus(), ::GetDlgItem(d->m_hWnd, c.focus)) << c.number;
            EXPECT_EQ(d->m_nNumber, c.numberAfter) << c.number;
            EXPECT_EQ(d->m_bCheck, TRUE) << c.number;  // exchanges after the failure did not run
            EXPECT_TRUE(::IsWindowVisible(d->m_hWnd));
        }
        // Cancel does not validate, so the dialog can close although the last row left an invalid
        // name in it.
        d->PostMessage(WM_COMMAND, IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(boxes.calls.size(), 4u);
}

// Ends itself before its modal loop has shown it, with a result that is neither IDOK nor IDCANCEL,
// so DoModal has to pass on exactly the value given to EndDialog.
class CEndsAtOnceDlg : public CDialog {
public:
    CEndsAtOnceDlg(CWnd* pParent) : CDialog(IDD_DATA, pParent) {}
    bool shown = false;
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        EndDialog(77);
        return TRUE;
    }
    void OnShowWindow(BOOL bShow, UINT)
    {
        // The message arrives for hiding as well as showing; a hide must not count as having been
        // seen.
        if (bShow)
            shown = true;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEndsAtOnceDlg, CDialog)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

TEST_F(DialogTest, EndDialogInsideOnInitDialog)
{
    CEndsAtOnceDlg dlg(&owner);
    EXPECT_EQ(dlg.DoModal(), 77);
    EXPECT_FALSE(dlg.shown);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// The dialog's loop takes the WM_QUIT out of the queue, so the application has to remember it,
// with exit code 3, for the outer loop. The dialog itself then reports IDCANCEL.
TEST_F(DialogTest, QuitInsideModalLoopEndsItAndStaysPending)
{
    CDataDlg dlg(&owner);
    dlg.script = [](CDataDlg*) { ::PostQuitMessage(3); };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(TestApp().IsQuitPending());
    EXPECT_EQ(TestApp().GetExitCode(), 3);
    EXPECT_TRUE(owner.IsWindowEnabled());
    // A dialog opened meanwhile ends at once rather than swallowing the quit.
    CDataDlg again(&owner);
    EXPECT_EQ(again.DoModal(), IDCANCEL);
}

// Create returns with the dialog initialised and visible, and no modal loop runs. OK still moves
// the controls into the members, 9 here, but hides the window and leaves it alive, so the test
// destroys it itself.
TEST_F(DialogTest, ModelessDialogHidesOnOK)
{
    CDataDlg dlg(&owner);
    ASSERT_TRUE(dlg.Create(IDD_DATA, &owner));
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.initCalls, 1);
    dlg.SetDlgItemText(IDC_NUMBER, "9");
    dlg.SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(dlg.m_nNumber, 9);
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
    EXPECT_FALSE(dlg.IsWindowVisible());
    dlg.DestroyWindow();
}

}  // namespace

// ---- property sheets -------------------------------------------------------------------------------------

namespace {

// Counts the notifications a page gets from its sheet, plus clicks on a button of its own that
// happens to carry the ID IDOK.
class CCountingPage : public CPropertyPageEx {
public:
    explicit CCountingPage(UINT id) : CPropertyPageEx(id) {}
    int setActive = 0, applied = 0, reset = 0, ownOK = 0;
    BOOL OnSetActive() override
    {
        ++setActive;
        return CPropertyPageEx::OnSetActive();
    }
    BOOL OnApply() override
    {
        ++applied;
        return TRUE;
    }
    void OnReset() override { ++reset; }
    void OnPageOK() { ++ownOK; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingPage, CPropertyPageEx)
    ON_BN_CLICKED(IDOK, OnPageOK)
END_MESSAGE_MAP()

class CCloseSheet : public CPropertySheetEx {
public:
    // The pages are members and are added by address, so they live exactly as long as the sheet
    // object that refers to them.
    CCloseSheet(CWnd* pParent, UINT iSelect)
        : CPropertySheetEx("Sheet", pParent, iSelect), one(IDD_PAGE_ONE), two(IDD_PAGE_TWO)
    {
        AddPage(&one);
        AddPage(&two);
    }
    CCountingPage one, two;
    std::function<void(CCloseSheet*)> script;
    // Starts at a value that is no page index and not the usual -1 for none, so a missed OnDestroy
    // cannot pass for a real answer.
    int destroyedOnPage = -2;
    BOOL OnInitDialog() override
    {
        BOOL r = CPropertySheetEx::OnInitDialog();
        GetDlgItem(IDOK)->ShowWindow(SW_HIDE);
        GetDlgItem(IDCANCEL)->ShowWindow(SW_HIDE);
        // The Apply button is reused as the one visible button, labelled Close. It is shown and
        // enabled here whatever state the base class left it in.
        CWnd* pApply = GetDlgItem(ID_APPLY_NOW);
        pApply->ShowWindow(SW_SHOW);
        pApply->EnableWindow(TRUE);
        pApply->SetWindowText("Close");
        PostMessage(WM_APP + 9);
        return r;
    }
    LRESULT OnRunScript(WPARAM, LPARAM)
    {
        if (script)
            script(this);
        return 0;
    }
    // Ends the sheet directly, without going through OK or Cancel, which is why the test expects
    // neither OnApply nor OnReset on the pages.
    void OnCloseCommand() { EndDialog(IDOK); }
    void OnDestroy()
    {
        // Read before the base handler runs, while the page is still the active one.
        destroyedOnPage = GetActiveIndex();
        CWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCloseSheet, CPropertySheetEx)
    ON_MESSAGE(WM_APP + 9, OnRunScript)
    ON_COMMAND(ID_APPLY_NOW, OnCloseCommand)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

}  // namespace

TEST_F(DialogTest, PropertySheetOpensOnChosenPageAndClosesThroughClose)
{
    CCloseSheet sheet(&owner, 1);
    bool ownerDisabled = false;
    sheet.script = [&](CCloseSheet* s) {
        ownerDisabled = !owner.IsWindowEnabled();
        EXPECT_EQ(s->GetActiveIndex(), 1);
        EXPECT_EQ(s->two.setActive, 1);
        EXPECT_EQ(s->one.m_hWnd, nullptr);  // a page's window is made when it is first shown
        // Switching creates page one's window and activates it within the call, so both can be
        // checked on the next lines.
        EXPECT_TRUE(s->SetActivePage(0));
        EXPECT_EQ(s->one.setActive, 1);
        ASSERT_NE(s->one.m_hWnd, nullptr);
        // The page's own OK button is the page's, not the sheet's.
        ::SendMessageA(::GetDlgItem(s->one.m_hWnd, IDOK), BM_CLICK, 0, 0);
        EXPECT_EQ(s->one.ownOK, 1);
        EXPECT_TRUE(::IsWindow(s->m_hWnd));
        // Close, as the operator presses it.
        ::SendMessageA(::GetDlgItem(s->m_hWnd, ID_APPLY_NOW), BM_CLICK, 0, 0);
    };
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    // The sheet opened on page 1 and the script moved to page 0, so 0 shows the index was current
    // at destruction. The next check shows that it outlives the window.
    EXPECT_EQ(sheet.destroyedOnPage, 0);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.one.applied + sheet.two.applied, 0);
    EXPECT_EQ(sheet.one.reset + sheet.two.reset, 0);
    EXPECT_EQ(AfxGetModalDepth(), 0);

    // Opened again on the page it showed last: the pages' windows are new.
    CCloseSheet again(&owner, (UINT)sheet.GetActiveIndex());
    // Closing through WM_CLOSE counts as a cancel, so unlike the Close button it gives the page
    // shown one OnReset.
    again.script = [](CCloseSheet* s) {
        EXPECT_EQ(s->GetActiveIndex(), 0);
        EXPECT_EQ(s->one.setActive, 1);
        s->PostMessage(WM_CLOSE);  // the close box ends it as property sheets do
    };
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(again.m_hWnd, nullptr);
    EXPECT_EQ(again.one.reset, 1);

    // Keys typed in a page reach the sheet through the shared pre-translation: Esc cancels it.
    CCloseSheet keys(&owner, 0);
    // The key is posted to the edit control because pre-translation applies to messages fetched
    // from the queue; one sent directly would go straight to the control and the sheet would not
    // see it.
    keys.script = [](CCloseSheet* s) {
        HWND hEdit = ::GetDlgItem(s->one.m_hWnd, IDC_PAGE_EDIT);
        ::SetFocus(hEdit);
        ::PostMessageA(hEdit, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    };
    EXPECT_EQ(keys.DoModal(), IDCANCEL);
    EXPECT_EQ(keys.m_hWnd, nullptr);
}

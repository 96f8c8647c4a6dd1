// The system page and the program-password prompt, on real windows: enabling by the stored password, Apply with
// its refusals, the flags and formats it stores, and the prompt's check.
#include "config/PasswordDlg.h"
#include "config/ProgramPassword.h"

#include "sheet_test_util.h"
#include "tests/support/ScreenProbe.h"

using namespace sheet_test;

namespace {

// Puts known settings into a sheet, works the system page's controls and reads back what Apply
// left in m_settings, in the controls and on the host's clock. Open copies the settings in before
// the page window exists, so they decide which controls start enabled and what they show. Several
// tests reuse one page for a row of cases, each starting from the state the last one left. The
// prompt test needs no sheet: it queues a script with WhenModal, and DoModal's own message loop
// then runs it.
class SystemPageTest : public SheetFixture {
protected:
    // A sheet over the given settings, open on the system page.
    HWND Open(const SystemSettings& settings)
    {
        // Each opening starts from an empty store: the last sheet's file goes first.
        sheet.reset();
        DeleteFileA(ConfigPath().c_str());
        sheet = std::make_unique<CConfigurationSheet>("", &owner, 0, &host);
        // Replaces whatever the constructor left, and must come before Create, since the page sets
        // up its controls from these values.
        sheet->m_settings = settings;
        EXPECT_TRUE(sheet->Create(&owner));
        DispatchWaiting();
        return sheet->m_pSystemPage->m_hWnd;
    }
    static SystemSettings WithPassword(const char* password, uint32_t flags = 0)
    {
        // The struct starts zeroed and the flags are written after the password, so exactly the
        // requested flags are in it whatever SetProgramPassword writes.
        SystemSettings s{};
        EXPECT_TRUE(SetProgramPassword(&s, password));
        s.promptFlags = flags;
        return s;
    }

    CScriptedMessageBoxes boxes;
};

TEST_F(SystemPageTest, FirstStartSetsAPasswordWhichEnablesTheGuardedBoxes)
{
    HWND page = Open(SystemSettings{});
    ASSERT_NE(page, nullptr);
    // Without a password there is nothing to confirm and nothing to guard, so the old-password
    // field and the prompt boxes start disabled.
    for (int id : {IDC_SYS_OLD_PASSWORD, IDC_SYS_PROMPT_CONFIG, IDC_SYS_PROMPT_LOGIN, IDC_SYS_PROMPT_START,
                   IDC_SYS_PROMPT_EXIT, IDC_SYS_PROMPT_LOGOUT, IDC_SYS_AUTO_LOCK, IDC_SYS_AUTO_LOCK_MINUTES})
        EXPECT_FALSE(Enabled(page, id)) << id;
    EXPECT_TRUE(Enabled(page, IDC_SYS_NEW_PASSWORD));
    EXPECT_TRUE(Enabled(page, IDC_SYS_CONFIRM_PASSWORD));
    // The format samples in index order, the languages sorted, none chosen yet.
    CSystemPage& sys = *sheet->m_pSystemPage;
    EXPECT_EQ(sys.m_comboDate.GetCount(), 12);
    EXPECT_EQ(sys.m_comboDate.GetCurSel(), 0);
    CString text;
    // The position in the list is the number stored as dateFormat: entry 7 is the sample of the
    // pattern "%b-%d-%Y", the pair a later test checks on the clock.
    sys.m_comboDate.GetLBText(7, text);
    EXPECT_STREQ(text, "Nov-22-2001");
    EXPECT_EQ(sys.m_comboTime.GetCount(), 3);
    ASSERT_EQ(sys.m_comboLanguage.GetCount(), 7);
    sys.m_comboLanguage.GetLBText(0, text);
    EXPECT_STREQ(text, "Chinese(Simplified)");
    sys.m_comboLanguage.GetLBText(6, text);
    EXPECT_STREQ(text, "Poland");
    EXPECT_EQ(sys.m_comboLanguage.GetCurSel(), -1);
    EXPECT_EQ(::SendDlgItemMessageA(page, IDC_SYS_NEW_PASSWORD, EM_GETLIMITTEXT, 0, 0), 32);

    // Prompt flags are stored even while no password is set.
    Type(page, IDC_SYS_NEW_PASSWORD, "secret");
    Type(page, IDC_SYS_CONFIRM_PASSWORD, "secret");
    // The old-password field is disabled and empty here; Apply asks for the old password once one
    // is set.
    Click(page, IDC_SYS_APPLY);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(ProgramPasswordIsSet(sheet->m_settings));
    EXPECT_TRUE(ProgramPasswordMatches(sheet->m_settings, "secret"));
    // Never the password itself in the store.
    EXPECT_EQ(std::string(sheet->m_settings.programPassword, 32).find("secret"), std::string::npos);
    // The boxes become usable on the open page at once, without opening the sheet again.
    for (int id :
         {IDC_SYS_OLD_PASSWORD, IDC_SYS_PROMPT_CONFIG, IDC_SYS_PROMPT_LOGIN, IDC_SYS_PROMPT_START, IDC_SYS_PROMPT_EXIT})
        EXPECT_TRUE(Enabled(page, id)) << id;
    EXPECT_FALSE(Enabled(page, IDC_SYS_PROMPT_LOGOUT));
    EXPECT_FALSE(Enabled(page, IDC_SYS_AUTO_LOCK));
    // Text left in these fields would make the next Apply fail, since a new password with an empty
    // old one is refused.
    EXPECT_STREQ(Text(page, IDC_SYS_NEW_PASSWORD), "");
    EXPECT_STREQ(Text(page, IDC_SYS_CONFIRM_PASSWORD), "");
    // No language chosen: it stays 0.
    EXPECT_EQ(sheet->m_settings.uiLanguage, 0u);
}

TEST_F(SystemPageTest, PasswordRefusalsStopApplyWithFocusAndAnEmptyNewRemovesThePassword)
{
    HWND page = Open(WithPassword("secret", PROMPT_CONFIG | PROMPT_EXIT));
    // Kept to show that a refused Apply leaves both the password bytes and the flags as they were.
    const SystemSettings before = sheet->m_settings;
    struct Case {
        const char* old;
        const char* fresh;
        const char* confirm;
        const char* message;
        int focus;
    } cases[] = {
        {"", "new", "new", "Confirm the old password!", IDC_SYS_OLD_PASSWORD},
        {"wrong", "new", "new", "Confirm the old password!", IDC_SYS_OLD_PASSWORD},
        {"secret", "new", "nwe", "Confirm the new password!", IDC_SYS_NEW_PASSWORD},
        {"secret", "", "x", "Confirm the new password!", IDC_SYS_NEW_PASSWORD},
    };
    for (const Case& c : cases) {
        boxes.calls.clear();
        Check(page, IDC_SYS_PROMPT_CONFIG, false);  // not stored: Apply ends before the flags
        Type(page, IDC_SYS_OLD_PASSWORD, c.old);
        Type(page, IDC_SYS_NEW_PASSWORD, c.fresh);
        Type(page, IDC_SYS_CONFIRM_PASSWORD, c.confirm);
        Click(page, IDC_SYS_APPLY);
        ASSERT_EQ(boxes.calls.size(), 1u) << c.old << "/" << c.fresh;
        EXPECT_STREQ(boxes.calls[0].text, c.message);
        EXPECT_STREQ(boxes.calls[0].caption, "Warning");
        EXPECT_EQ(boxes.calls[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));
        // These boxes belong to the page itself, unlike the site page's, which belong to the main
        // view.
        EXPECT_EQ(boxes.calls[0].hOwner, page);
        EXPECT_EQ(FocusId(), c.focus);
        EXPECT_EQ(std::memcmp(sheet->m_settings.programPassword, before.programPassword, 32), 0);
        EXPECT_EQ(sheet->m_settings.promptFlags, before.promptFlags);
    }

    // Old right, New and Confirm empty: no password; the boxes are disabled but keep their states, stored.
    boxes.calls.clear();
    // The cases above left this box unticked. With it ticked again, Start added and Exit still
    // ticked from the opening, the three flags expected below add up.
    Check(page, IDC_SYS_PROMPT_CONFIG, true);
    Check(page, IDC_SYS_PROMPT_START, true);
    Type(page, IDC_SYS_OLD_PASSWORD, "secret");
    Type(page, IDC_SYS_NEW_PASSWORD, "");
    Type(page, IDC_SYS_CONFIRM_PASSWORD, "");
    Click(page, IDC_SYS_APPLY);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_FALSE(ProgramPasswordIsSet(sheet->m_settings));
    EXPECT_FALSE(Enabled(page, IDC_SYS_PROMPT_CONFIG));
    EXPECT_EQ(::IsDlgButtonChecked(page, IDC_SYS_PROMPT_CONFIG), UINT(BST_CHECKED));
    // The flags come from the tick states, not from whether the boxes are enabled, so removing the
    // password does not lose them.
    EXPECT_EQ(sheet->m_settings.promptFlags, uint32_t(PROMPT_CONFIG | PROMPT_START | PROMPT_EXIT));
    EXPECT_STREQ(Text(page, IDC_SYS_OLD_PASSWORD), "");
}

TEST_F(SystemPageTest, ApplyStoresTheFlagSumAndTheFormatsAndHandsThemToTheClock)
{
    // Logout and Auto Lock only show what the store has: they keep their bits.
    SystemSettings s = WithPassword("pw", PROMPT_LOGOUT | PROMPT_AUTOLOCK | 0x40);
    s.autoLockMinutes = 15;
    s.dateFormat = 3;
    HWND page = Open(s);
    // The minutes can be edited because both conditions hold: a password is set and the auto-lock
    // flag is on.
    EXPECT_TRUE(Enabled(page, IDC_SYS_AUTO_LOCK_MINUTES));
    EXPECT_EQ(::IsDlgButtonChecked(page, IDC_SYS_PROMPT_LOGOUT), UINT(BST_CHECKED));
    EXPECT_STREQ(Text(page, IDC_SYS_AUTO_LOCK_MINUTES), "15");
    // The constructor handed the stored formats (all zero then) to the clock.
    CSystemPage& sys = *sheet->m_pSystemPage;
    EXPECT_EQ(sys.m_comboDate.GetCurSel(), 3);

    struct Case {
        // -1 means no selection. It is stored as 0xFFFF, and the clock then uses the patterns of
        // index 0 for both date and time.
        int date, time;
        std::vector<int> ticked;
        // The expected sum: the ticked boxes plus 4 and 32, the two kept bits for logout and auto
        // lock. Config and Exit give 1 + 16, so the first case expects 53.
        uint32_t flags;
        const char* datePattern;
        const char* timePattern;
        // Left and right edge of the seconds on the clock. The width is 17 in all cases (80 to 97,
        // 49 to 66), while the place shifts with the chosen patterns.
        int secondsFrom, secondsTo;
    } cases[] = {
        {7, 1, {IDC_SYS_PROMPT_CONFIG, IDC_SYS_PROMPT_EXIT}, 1 | 4 | 16 | 32, "%b-%d-%Y", "%p %I:%M:%S", 80, 97},
        {0, 2, {IDC_SYS_PROMPT_LOGIN, IDC_SYS_PROMPT_START}, 2 | 4 | 8 | 32, "%Y-%m-%d", "%H:%M:%S", 67, 84},
        {-1, -1, {}, 4 | 32, "%Y-%m-%d", "%I:%M:%S %p", 49, 66},
        {11,
         0,
         {IDC_SYS_PROMPT_CONFIG, IDC_SYS_PROMPT_LOGIN, IDC_SYS_PROMPT_START, IDC_SYS_PROMPT_EXIT},
         63,
         "%d/%b/%Y",
         "%I:%M:%S %p",
         55,
         72},
    };
    for (const Case& c : cases) {
        // SetCurSel sends no change notification, so Apply has to read the combo boxes itself for
        // these choices to count.
        sys.m_comboDate.SetCurSel(c.date);
        sys.m_comboTime.SetCurSel(c.time);
        // The page still has the ticks of the case before, so all four boxes are cleared before
        // this case's own are set.
        for (int id : {IDC_SYS_PROMPT_CONFIG, IDC_SYS_PROMPT_LOGIN, IDC_SYS_PROMPT_START, IDC_SYS_PROMPT_EXIT})
            Check(page, id, false);
        for (int id : c.ticked)
            Check(page, id, true);
        Click(page, IDC_SYS_APPLY);
        EXPECT_TRUE(boxes.calls.empty());
        EXPECT_EQ(sheet->m_settings.dateFormat, c.date < 0 ? 0xFFFF : c.date);
        EXPECT_EQ(sheet->m_settings.timeFormat, c.time < 0 ? 0xFFFF : c.time);
        EXPECT_EQ(sheet->m_settings.promptFlags, c.flags) << c.date;
        EXPECT_EQ(sheet->m_settings.autoLockMinutes, 15);
        EXPECT_STREQ(host.board.m_strDateFormat, c.datePattern);
        EXPECT_STREQ(host.board.m_strTimeFormat, c.timePattern);
        EXPECT_EQ(host.board.m_rcSeconds.left, c.secondsFrom);
        EXPECT_EQ(host.board.m_rcSeconds.top, 16);
        EXPECT_EQ(host.board.m_rcSeconds.right, c.secondsTo);
        EXPECT_EQ(host.board.m_rcSeconds.bottom, 31);
    }
}

// Compares the clock's pixels after Apply with those after a forced full repaint. If Apply left
// part of an older, longer text on screen, the two pictures would differ.
TEST_F(SystemPageTest, NewFormatsRedrawTheClockWhole)
{
    HWND page = Open(SystemSettings{});
    CSystemPage& sys = *sheet->m_pSystemPage;
    // The clock on screen, clear of the sheet, ticking only when told.
    ::SetWindowPos(owner.m_hWnd, HWND_TOPMOST, 900, 700, 300, 200, SWP_SHOWWINDOW);
    const SIZE size{115, 127};
    const POINT pos{10, 10};
    ASSERT_TRUE(host.board.Create(1026, &size, &pos, &owner));
    // A tick between the two pictures would change the seconds and make them differ for no real
    // reason; the fixed time below serves the same end.
    host.board.KillTimer(TIMER_CLOCK);
    host.board.m_time = CTime(2001, 11, 22, 11, 22, 33);
    auto fullRepaint = [&] {
        // TRUE also erases the background, so this picture cannot hold remains of earlier text.
        host.board.Invalidate(TRUE);
        host.board.UpdateWindow();
        PumpFor(30);
    };
    // Each format follows the one before it on the clock: the longest texts first.
    const struct {
        int date, time;
    } formats[] = {{9, 0}, {0, 2}, {11, 1}, {0, 0}};
    for (const auto& f : formats) {
        sys.m_comboDate.SetCurSel(f.date);
        sys.m_comboTime.SetCurSel(f.time);
        Click(page, IDC_SYS_APPLY);
        ASSERT_TRUE(boxes.calls.empty());
        // Gives the clock time to paint what Apply marked, without forcing a repaint that would
        // hide a missed area.
        PumpFor(30);
        const screenprobe::Shot applied = screenprobe::Take(host.board.m_hWnd);
        fullRepaint();
        const screenprobe::Shot full = screenprobe::Take(host.board.m_hWnd);
        int differ = 0;
        // Covers the top strip with the date and time text, down to row 30; the seconds rectangle
        // ends at 31. Each unequal pixel adds one.
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 114; ++x)
                differ += applied.at(x, y) != full.at(x, y);
        EXPECT_EQ(differ, 0) << "date " << f.date << ", time " << f.time;
    }
    host.board.DestroyWindow();
}

TEST_F(SystemPageTest, MinutesOutsideTheRangeStopApplyBeforeAnythingIsStored)
{
    SystemSettings s = WithPassword("pw", PROMPT_AUTOLOCK);
    s.autoLockMinutes = 10;
    s.dateFormat = 2;
    HWND page = Open(s);
    // A valid choice that is pending beside the bad minutes: dateFormat still being 2 after the
    // refusal shows that the check comes before any storing.
    sheet->m_pSystemPage->m_comboDate.SetCurSel(5);
    Type(page, IDC_SYS_AUTO_LOCK_MINUTES, "75");
    Click(page, IDC_SYS_APPLY);
    ASSERT_EQ(boxes.calls.size(), 1u);
    // The wording is that of MFC's own range check, with the limits 0 and 60 filled in.
    EXPECT_STREQ(boxes.calls[0].text, "Please enter an integer between 0 and 60.");
    EXPECT_EQ(sheet->m_settings.autoLockMinutes, 10);
    EXPECT_EQ(sheet->m_settings.dateFormat, 2);

    boxes.calls.clear();
    // The upper limit itself is allowed, and the pending date choice 5 is now stored along with
    // it.
    Type(page, IDC_SYS_AUTO_LOCK_MINUTES, "60");
    Click(page, IDC_SYS_APPLY);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(sheet->m_settings.autoLockMinutes, 60);
    EXPECT_EQ(sheet->m_settings.dateFormat, 5);
}

TEST_F(SystemPageTest, MinutesTheUserCannotEditNeverBlockApply)
{
    // A store read from a file may hold minutes beyond 0..60; while the minutes field is disabled the user cannot
    // mend them, so Apply must still set a password, with the minutes as the flag rules say.
    struct Case {
        // With the auto-lock flag clear the minutes become 0; with it set they stay as loaded,
        // even out of range: 75 stays 75 and 0xFFFF stays 0xFFFF.
        uint32_t flags;
        uint16_t minutes;
        uint16_t storedAfter;
    } cases[] = {
        {0, 75, 0},
        {PROMPT_AUTOLOCK, 75, 75},
        {PROMPT_AUTOLOCK, 0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        SystemSettings s{};
        s.promptFlags = c.flags;
        s.autoLockMinutes = c.minutes;
        HWND page = Open(s);
        // The field stays disabled even with the auto-lock flag on, because no password is set
        // yet. That is what lets Apply skip the range check here.
        ASSERT_FALSE(Enabled(page, IDC_SYS_AUTO_LOCK_MINUTES));
        boxes.calls.clear();
        Type(page, IDC_SYS_NEW_PASSWORD, "pw");
        Type(page, IDC_SYS_CONFIRM_PASSWORD, "pw");
        Click(page, IDC_SYS_APPLY);
        EXPECT_TRUE(boxes.calls.empty()) << c.minutes;
        EXPECT_TRUE(ProgramPasswordMatches(sheet->m_settings, "pw")) << c.minutes;
        EXPECT_EQ(sheet->m_settings.promptFlags, c.flags);
        EXPECT_EQ(sheet->m_settings.autoLockMinutes, c.storedAfter);
    }
}

TEST_F(SystemPageTest, PasswordPromptAcceptsOnlyTheStoredPasswordInFull)
{
    // As long as the password field allows, so a comparison that stopped early would accept the
    // shorter "qqqq" used below.
    const std::string full(32, 'q');
    const SystemSettings s = WithPassword(full.c_str(), PROMPT_CONFIG);
    struct Case {
        std::vector<const char*> typed;  // each followed by OK; the last one decides
        bool cancel;
        INT_PTR result;
    } cases[] = {
        {{full.c_str()}, false, IDOK},
        {{"wrong", "qqqq", full.c_str()}, false, IDOK},
        {{"wrong"}, true, IDCANCEL},
    };
    for (const Case& c : cases) {
        CPasswordDlg dlg(&owner, &s);
        int stayedOpen = 0;
        // Queued before DoModal, which blocks until the dialog ends; the timer fires inside its
        // loop, when the dialog window exists.
        WhenModal([&] {
            HWND h = dlg.m_hWnd;
            ASSERT_NE(h, nullptr);
            EXPECT_STREQ(Text(h, IDC_PASSWORD_LABEL), "Ovrin Password :");
            for (size_t i = 0; i < c.typed.size(); ++i) {
                Type(h, IDC_PASSWORD_EDIT, c.typed[i]);
                // OK is skipped for the last text of a cancelled case, so "wrong" is still in the
                // field, unchecked, when Cancel is sent.
                if (i + 1 < c.typed.size() || !c.cancel)
                    ::SendMessageA(h, WM_COMMAND, IDOK, 0);
                // A closed dialog's window can exist a little longer, so being visible is also
                // required. The last text is left out because it is the one meant to end the
                // dialog.
                if (::IsWindow(h) && ::IsWindowVisible(h) && i + 1 < c.typed.size()) {
                    ++stayedOpen;
                    EXPECT_EQ(FocusId(), IDC_PASSWORD_EDIT);
                }
            }
            if (c.cancel)
                ::SendMessageA(h, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        // Each text but the last must be refused with the dialog left open: three texts give 2, a
        // single one gives 0.
        EXPECT_EQ(stayedOpen, int(c.typed.size()) - 1);
        // A wrong password is refused silently: the focus returns to the field and no message box
        // appears.
        EXPECT_TRUE(boxes.calls.empty());
    }
    // With no password set, anything passes.
    const SystemSettings none{};
    // Zeroed settings hold no password, so the prompt has nothing to compare with and OK ends it
    // whatever was typed.
    CPasswordDlg open(&owner, &none);
    WhenModal([&] {
        Type(open.m_hWnd, IDC_PASSWORD_EDIT, "anything");
        ::SendMessageA(open.m_hWnd, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(open.DoModal(), IDOK);
}

}  // namespace

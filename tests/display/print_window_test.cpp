// Under Wine: the print-contents dialog run modally over a real view (its opening state, what Print, Preview
// and Cancel hand on and keep), and the printed page drawn into a recording context (what is drawn, where,
// with which font and pen) and into a memory bitmap (where the pictures' pixels land).
#include "app/MainFrm.h"
#include "app/OvrinView.h"
#include "app/ViewChannels.h"
#include "config/LangString.h"
#include "display/PrintContentsDlg.h"
#include "display/PrintContentsDlgRes.h"
#include "display/PrintLayout.h"
#include "tests/support/Pump.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

// Drives the print dialog and the page drawing through a real view and compares what reaches the
// view's print fields, the saved profile and the drawing context. The fixture builds the view,
// lays out channels and seeds the profile; a dialog test then runs a script inside the modal loop,
// and a page test sets the print fields itself and calls Print. For most page tests the output
// goes into a metafile, whose records are replayed into a Recording with the font, pen and brush
// in force at each drawing call. Positions are in dots at scale 3, three times the page units. The
// global below is defined here only to satisfy the linker.
HANDLE g_hSingleInstanceMutex = nullptr;  // the shell's global, which the frame code links against

namespace {

// The name is also that of the registry key which SetUp deletes; keep the two the same, or saved
// values could pass from one test to the next.
CWinApp* App() { return TestApp("OvrinPrintTest"); }

std::string Text(HWND dlg, int id)
{
    // Zeroed first, so a missing control reads as an empty string. Text beyond 255 characters is
    // cut.
    char buf[256] = {};
    ::GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return buf;
}
bool Checked(HWND dlg, int id) { return ::IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
bool Enabled(HWND dlg, int id) { return ::IsWindowEnabled(::GetDlgItem(dlg, id)) != FALSE; }
// Sent, not posted: the dialog has handled the click when this returns, so a script can check the
// result on its next line.
void Click(HWND dlg, int id) { ::SendMessageA(::GetDlgItem(dlg, id), BM_CLICK, 0, 0); }
// Posted, so the call returns at once and the script can finish before the modal loop handles the
// button and closes the dialog. Every script here ends with one of these.
void Press(HWND dlg, int id)
{
    ::PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dlg, id));
}

// A view with its picture area, as the program makes them, without the rest of the main window.
class ViewFixture : public ::testing::Test {
protected:
    // A failed assertion here skips the test body but still runs TearDown, which therefore allows
    // for a view that is null or has no window.
    void SetUp() override
    {
        App();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\OvrinPrintTest");
        settings = {};
        settings.uiLanguage = 1033;
        // The language code is given a pointer to this member, not a fixed language, so a test can
        // change uiLanguage later and have it take effect. TearDown must withdraw the pointer
        // before the fixture is destroyed.
        SetLangStringSettings(&settings);
        // Made through the runtime class, as MFC makes views itself. From here on the window owns
        // the object, so nothing in the fixture deletes it.
        view = static_cast<COvrinView*>(RUNTIME_CLASS(COvrinView)->CreateObject());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->CreateEx(0, nullptr, "print test", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr));
        g_pView = view;
        SIZE size = {650, 490};
        POINT pos = {9, 9};
        ASSERT_TRUE(view->m_videoBoard.Create(1025, &size, &pos, view));
        PumpFor(100);
    }
    void TearDown() override
    {
        if (view && view->m_hWnd)
            view->DestroyWindow();  // the view deletes itself with its window
        // Cleared after the window is destroyed, so handlers that run during destruction still
        // find the view through the global.
        g_pView = nullptr;
        SetLangStringSettings(nullptr);
    }
    // Channels laid out as the split handlers do: the k-th displayed channel takes position k.
    void Show(int split, uint16_t displayed, uint16_t selected)
    {
        // Puts the view's mode, split and channel masks in place directly, without going through
        // the split handlers. It may be called repeatedly in one test, since each call replaces
        // all of them.
        view->m_nMode = MODE_LOCAL_PLAYBACK;
        view->m_nSplit = split;
        view->m_wDisplayedMask = displayed;
        view->m_wPresentMask = view->m_wAvailableMask = displayed;
        view->m_videoBoard.SetPaneSize(split);
        int k = 0;
        for (int ch = 0; ch < 16; ++ch) {
            if (!(displayed & (1u << ch)))
                continue;
            // The position follows the order among displayed channels, not the channel number:
            // mask 0x8001 puts channel 15 at position 1.
            const PanePoint p = PanePosition(SplitMode(split), k++);
            view->m_panes[ch].Place(p.x, p.y);
        }
        // A value of 0xFFFF stands for no selection.
        view->m_wSelectedChannel = selected;
    }
    // Writes all four values each time, so a case in a loop never inherits what the dialog saved
    // in the case before. For printCh, 1 is current channels and 0 the selected one; printSz is 1
    // for enlarge.
    void SaveProfile(int printCh, int printSz, const char* title = "", const char* subject = "")
    {
        App()->WriteProfileInt("Settings", "PrintCh", printCh);
        App()->WriteProfileInt("Settings", "PrintSz", printSz);
        App()->WriteProfileString("Settings", "PrintTt", title);
        App()->WriteProfileString("Settings", "PrintSb", subject);
    }
    // The script receives the dialog's window while the modal loop runs, and the result is the
    // code the dialog ended with. Checks on the view and the profile belong after this call, when
    // the dialog has handed on its choices.
    INT_PTR RunDialog(CPrintContentsDlg& dlg, std::function<void(HWND)> script)
    {
        return RunModalScript(dlg, std::move(script));
    }
    SystemSettings settings = {};
    COvrinView* view = nullptr;
};

using PrintDialogTest = ViewFixture;

TEST_F(PrintDialogTest, OpensByLayoutAndSavedChoiceAndPrintsOnlyWhatWasEnabled)
{
    // Here the flags go checked before enabled, the reverse of the order in PrintChoiceState. The
    // 1-split row saves 1 for current channels and expects 0 afterwards, because a disabled choice
    // is not carried out and the profile takes what is really printed.
    const struct {
        const char* name;
        int split;
        uint16_t displayed, selected;
        int printCh, printSz;
        bool selChecked, selEnabled, curChecked, curEnabled, enlChecked, enlEnabled;
        BOOL printsCurrent;
        int savedCh;
    } cases[] = {
        {"1-split", SPLIT_1, 0x0001, 0xFFFF, 1, 1, false, false, false, false, true, true, FALSE, 0},
        {"slide", SPLIT_SLIDE, 0x0004, 2, 0, 1, false, false, false, false, true, false, FALSE, 0},
        {"4-split, no selection", SPLIT_4, 0x000F, 0xFFFF, 0, 0, false, false, true, true, false, false, TRUE, 1},
        {"4-split, selection, current saved", SPLIT_4, 0x000F, 1, 1, 0, false, true, true, true, false, false, TRUE, 1},
        {"16-split, selection, selected saved", SPLIT_16, 0xFFFF, 9, 0, 1, true, true, false, true, true, true, FALSE,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.split, c.displayed, c.selected);
        SaveProfile(c.printCh, c.printSz);
        // Preset to the opposite of the expected value, so the check below passes only if the
        // dialog wrote the field.
        view->m_bPrintCurrentChannels = !c.printsCurrent;
        CPrintContentsDlg dlg(view, view);
        INT_PTR result = RunDialog(dlg, [&](HWND h) {
            EXPECT_EQ(Checked(h, IDC_PRINT_SELECTED_CHANNEL), c.selChecked);
            EXPECT_EQ(Enabled(h, IDC_PRINT_SELECTED_CHANNEL), c.selEnabled);
            EXPECT_EQ(Checked(h, IDC_PRINT_CURRENT_CHANNELS), c.curChecked);
            EXPECT_EQ(Enabled(h, IDC_PRINT_CURRENT_CHANNELS), c.curEnabled);
            EXPECT_EQ(Checked(h, IDC_PRINT_ENLARGE), c.enlChecked);
            EXPECT_EQ(Enabled(h, IDC_PRINT_ENLARGE), c.enlEnabled);
            Press(h, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_FALSE(dlg.m_bPreview);
        EXPECT_EQ(view->m_bPrintCurrentChannels, c.printsCurrent);
        // Enlarge is handed on by its tick alone: in the slide row it is ticked but disabled, and
        // both the view and the profile still receive it.
        EXPECT_EQ(view->m_bPrintEnlarge, c.enlChecked ? TRUE : FALSE);
        // A missing value would come back as the default of -1, which matches neither 0 nor 1.
        EXPECT_EQ(App()->GetProfileInt("Settings", "PrintCh", -1), (UINT)c.savedCh);
        EXPECT_EQ(App()->GetProfileInt("Settings", "PrintSz", -1), c.enlChecked ? 1u : 0u);
    }
}

TEST_F(PrintDialogTest, TextsComeInTheConfiguredLanguage)
{
    Show(SPLIT_4, 0x0003, 0);
    // 1031 is the Windows language identifier for German. It is set before the dialog is built and
    // replaces the English 1033 from SetUp.
    settings.uiLanguage = 1031;
    CPrintContentsDlg dlg(view, view);
    RunDialog(dlg, [&](HWND h) {
        char caption[64] = {};
        ::GetWindowTextA(h, caption, sizeof caption);
        EXPECT_STREQ(caption, "Druckinhalt");
        EXPECT_EQ(Text(h, IDC_PRINT_TITLE_LABEL), "Titel :");
        EXPECT_EQ(Text(h, IDC_PRINT_PREVIEW), "Vorschau");
        EXPECT_EQ(Text(h, IDOK), "Drucken");
        EXPECT_EQ(Text(h, IDCANCEL), "Abbruch");
        Press(h, IDCANCEL);
    });
}

TEST_F(PrintDialogTest, ChoicesReachTheViewAndAreOfferedAgainNextTime)
{
    Show(SPLIT_4, 0x000F, 1);
    // Selected channel saved and Enlarge off, so the single click on Enlarge further down turns it
    // on.
    SaveProfile(0, 0);
    CPrintContentsDlg first(view, view);
    INT_PTR result = RunDialog(first, [&](HWND h) {
        ::SetDlgItemTextA(h, IDC_PRINT_TITLE, "Gate report");
        ::SetDlgItemTextA(h, IDC_PRINT_SUBJECT, "Night shift");
        ::SetDlgItemTextA(h, IDC_PRINT_MEMO, "first line\r\nsecond line");
        EXPECT_TRUE(Checked(h, IDC_PRINT_SELECTED_CHANNEL));
        // The two radios must swap by themselves here, and Enlarge must follow: it is disabled
        // with current channels and enabled again with the selected one.
        Click(h, IDC_PRINT_CURRENT_CHANNELS);
        EXPECT_TRUE(Checked(h, IDC_PRINT_CURRENT_CHANNELS));
        EXPECT_FALSE(Checked(h, IDC_PRINT_SELECTED_CHANNEL));
        EXPECT_FALSE(Enabled(h, IDC_PRINT_ENLARGE));
        Click(h, IDC_PRINT_SELECTED_CHANNEL);
        EXPECT_TRUE(Checked(h, IDC_PRINT_SELECTED_CHANNEL));
        EXPECT_FALSE(Checked(h, IDC_PRINT_CURRENT_CHANNELS));
        EXPECT_TRUE(Enabled(h, IDC_PRINT_ENLARGE));
        // What was typed before the clicks is still there.
        EXPECT_EQ(Text(h, IDC_PRINT_TITLE), "Gate report");
        EXPECT_EQ(Text(h, IDC_PRINT_SUBJECT), "Night shift");
        Click(h, IDC_PRINT_ENLARGE);
        Click(h, IDC_PRINT_CURRENT_CHANNELS);  // Enlarge stays ticked, though disabled
        EXPECT_TRUE(Checked(h, IDC_PRINT_ENLARGE));
        Press(h, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(first.m_bPreview);
    EXPECT_STREQ(view->m_strPrintTitle, "Gate report");
    EXPECT_STREQ(view->m_strPrintSubject, "Night shift");
    EXPECT_TRUE(view->m_bPrintCurrentChannels);
    EXPECT_TRUE(view->m_bPrintEnlarge);
    // The memo is split at its line break into the first two entries, and the unused ones must be
    // empty strings.
    const char* memo[5] = {"first line", "second line", "", "", ""};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(view->m_strPrintMemo[i], memo[i]) << i;
    // The default "?" tells a value that was never written from one saved as empty, which matters
    // below, where an empty subject is saved.
    EXPECT_STREQ(App()->GetProfileString("Settings", "PrintTt", "?"), "Gate report");
    EXPECT_STREQ(App()->GetProfileString("Settings", "PrintSb", "?"), "Night shift");
    EXPECT_EQ(App()->GetProfileInt("Settings", "PrintCh", -1), 1u);
    EXPECT_EQ(App()->GetProfileInt("Settings", "PrintSz", -1), 1u);

    // Opened again: the saved title, subject and choices; the memo starts empty. Preview closes it as Print does.
    CPrintContentsDlg second(view, view);
    result = RunDialog(second, [&](HWND h) {
        EXPECT_EQ(Text(h, IDC_PRINT_TITLE), "Gate report");
        EXPECT_EQ(Text(h, IDC_PRINT_SUBJECT), "Night shift");
        EXPECT_EQ(Text(h, IDC_PRINT_MEMO), "");
        EXPECT_TRUE(Checked(h, IDC_PRINT_CURRENT_CHANNELS));
        EXPECT_TRUE(Checked(h, IDC_PRINT_ENLARGE));
        EXPECT_FALSE(Enabled(h, IDC_PRINT_ENLARGE));
        ::SetDlgItemTextA(h, IDC_PRINT_SUBJECT, "");
        Press(h, IDC_PRINT_PREVIEW);
    });
    // Preview ends the dialog with the same code as Print, so a caller has to read m_bPreview to
    // tell them apart.
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(second.m_bPreview);
    EXPECT_STREQ(view->m_strPrintSubject, "");
    // Entry 0 still held "first line" from the first run, so an empty memo must overwrite the old
    // lines, not skip them.
    EXPECT_STREQ(view->m_strPrintMemo[0], "");
    EXPECT_STREQ(App()->GetProfileString("Settings", "PrintSb", "?"), "");
}

TEST_F(PrintDialogTest, CancelKeepsTheProfileAndThePrintParameters)
{
    Show(SPLIT_4, 0x000F, 1);
    SaveProfile(0, 1, "Old title", "Old subject");
    // The view's values differ from the saved ones and from what the script enters, so a copy in
    // either direction, or a save on Cancel, would show in the checks.
    view->m_strPrintTitle = "Printed before";
    view->m_strPrintMemo[0] = "kept";
    view->m_bPrintCurrentChannels = FALSE;
    view->m_bPrintEnlarge = TRUE;
    CPrintContentsDlg dlg(view, view);
    INT_PTR result = RunDialog(dlg, [&](HWND h) {
        ::SetDlgItemTextA(h, IDC_PRINT_TITLE, "Typed");
        ::SetDlgItemTextA(h, IDC_PRINT_MEMO, "typed memo");
        Click(h, IDC_PRINT_CURRENT_CHANNELS);
        Press(h, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_STREQ(view->m_strPrintTitle, "Printed before");
    EXPECT_STREQ(view->m_strPrintMemo[0], "kept");
    EXPECT_FALSE(view->m_bPrintCurrentChannels);
    EXPECT_TRUE(view->m_bPrintEnlarge);
    EXPECT_STREQ(App()->GetProfileString("Settings", "PrintTt", "?"), "Old title");
    EXPECT_STREQ(App()->GetProfileString("Settings", "PrintSb", "?"), "Old subject");
    EXPECT_EQ(App()->GetProfileInt("Settings", "PrintCh", -1), 0u);
    EXPECT_EQ(App()->GetProfileInt("Settings", "PrintSz", -1), 1u);
}

// How many lines the long sentence takes depends on the field's width and font, so the test finds
// that number instead of fixing it. The sentence has 96 characters and a line at most 63, so it
// needs two or more.
TEST_F(PrintDialogTest, MemoIsTakenAsTheFieldWrapsItFiveLinesAtMost)
{
    Show(SPLIT_1, 0x0001, 0xFFFF);
    const std::string words =
        "The north gate camera lost its picture twice during the night and came back on its own each time";
    const std::string memo = words + "\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven";
    CPrintContentsDlg dlg(view, view);
    RunDialog(dlg, [&](HWND h) {
        ::SetDlgItemTextA(h, IDC_PRINT_MEMO, memo.c_str());
        Press(h, IDOK);
    });
    // The long first line is wrapped by the field: its pieces, joined, give the words back in order.
    std::string joined;
    int pieces = 0;
    // Pieces are collected until the line "three", which marks the end of the wrapped sentence. If
    // it never turns up, the count stops at 5 and the assertion below ends the test.
    for (; pieces < 5 && std::string(view->m_strPrintMemo[pieces]) != "three"; ++pieces) {
        std::string line = (LPCSTR)view->m_strPrintMemo[pieces];
        EXPECT_FALSE(line.empty()) << pieces;
        EXPECT_LE(line.size(), 63u);
        joined += line;
    }
    EXPECT_GE(pieces, 2);
    // Spaces are dropped on both sides of the comparison, so it does not matter whether the one at
    // a wrap is kept.
    auto squeeze = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
        return s;
    };
    ASSERT_LT(pieces, 5);
    EXPECT_EQ(squeeze(joined), squeeze(words));
    // Then the following lines, up to the fifth; the rest is not printed.
    const char* rest[] = {"three", "four", "five", "six"};
    // With two pieces, entries 2, 3 and 4 hold "three", "four" and "five". With three pieces
    // "five" falls away too, as the limit counts wrapped lines and not typed ones.
    for (int i = pieces; i < 5; ++i)
        EXPECT_STREQ(view->m_strPrintMemo[i], rest[i - pieces]) << i;
}

// ---- the page ---------------------------------------------------------------------------------------------

struct TextRecord {
    std::string text;
    int x, y;
    // Taken from the font selected when the text was drawn, in device dots.
    int fontHeight, fontWeight;
    bool italic, underline;
};
struct StretchRecord {
    int x, y, cx, cy;
    int srcWidth, srcHeight;
    uint8_t firstPixel[3];  // blue, green, red of the source's first stored pixel
};
struct ShapeRecord {
    DWORD type;
    // As stored in the metafile, with right and bottom inclusive; add 1 to compare with the
    // coordinates that were passed in.
    RECTL box;
    int penWidth;
    COLORREF penColour;
    COLORREF brushColour;  // 0xFFFFFFFF: a stock brush
};
// The record callback's state and result in one. The 64-entry tables mirror the metafile's
// numbered objects, and font, pen and brush are those selected at the moment. They begin as a
// context does, with a thin black pen and a white brush.
struct Recording {
    std::vector<TextRecord> texts;
    std::vector<StretchRecord> stretches;
    std::vector<ShapeRecord> shapes;
    std::vector<DWORD> order;  // record types of texts, pictures and shapes in drawing order
    std::vector<LOGFONTW> fonts{64};
    std::vector<LOGPEN> pens{64};
    // Written with parentheses because braces would make a list of two colours instead of 64
    // copies of the marker.
    std::vector<COLORREF> brushes = std::vector<COLORREF>(64, 0xFFFFFFFF);
    LOGFONTW font = {};
    LOGPEN pen = {PS_SOLID, {1, 0}, RGB(0, 0, 0)};
    COLORREF brush = 0xFFFFFFFF;
};

// Windows calls this once for each record, in drawing order, with the Recording passed through the
// last parameter. Creation records fill the tables, selection records change the current objects,
// and drawing records copy those into the result.
int CALLBACK Record(HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM param)
{
    auto& r = *reinterpret_cast<Recording*>(param);
    const auto* bytes = reinterpret_cast<const uint8_t*>(rec);
    switch (rec->iType) {
    case EMR_EXTCREATEFONTINDIRECTW: {
        const auto* f = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(rec);
        // Object numbers beyond the table are dropped rather than written past its end; the pen
        // and brush cases do the same.
        if (f->ihFont < r.fonts.size())
            r.fonts[f->ihFont] = f->elfw.elfLogFont;
        break;
    }
    case EMR_CREATEPEN: {
        const auto* p = reinterpret_cast<const EMRCREATEPEN*>(rec);
        if (p->ihPen < r.pens.size())
            r.pens[p->ihPen] = p->lopn;
        break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        const auto* b = reinterpret_cast<const EMRCREATEBRUSHINDIRECT*>(rec);
        if (b->ihBrush < r.brushes.size())
            r.brushes[b->ihBrush] = b->lb.lbColor;
        break;
    }
    case EMR_SELECTOBJECT: {
        const DWORD ih = reinterpret_cast<const EMRSELECTOBJECT*>(rec)->ihObject;
        // The high bit marks a stock object, whose low bits are its stock number and not a table
        // index. Only the black pen and the white brush are followed; any other stock object
        // leaves the state as it was.
        if (ih & 0x80000000) {  // a stock object
            const DWORD stock = ih & 0x7FFFFFFF;
            if (stock == BLACK_PEN)
                r.pen = {PS_SOLID, {1, 0}, RGB(0, 0, 0)};
            if (stock == WHITE_BRUSH)
                r.brush = 0xFFFFFFFF;
            break;
        }
        if (ih >= 64)
            break;
        // A selection record does not say what kind of object it selects, so the kind is told by
        // which table has an entry at that number: a font with a height or face name, a pen with a
        // width, or a brush with a colour other than the marker.
        if (r.fonts[ih].lfHeight || r.fonts[ih].lfFaceName[0])
            r.font = r.fonts[ih];
        else if (r.pens[ih].lopnWidth.x)
            r.pen = r.pens[ih];
        else if (r.brushes[ih] != 0xFFFFFFFF)
            r.brush = r.brushes[ih];
        break;
    }
    case EMR_DELETEOBJECT: {
        const DWORD ih = reinterpret_cast<const EMRDELETEOBJECT*>(rec)->ihObject;
        // All three tables are cleared because the metafile uses numbers again. A font left behind
        // at a number later given to a pen would be found first, and the pen would be missed.
        if (ih < 64) {
            r.fonts[ih] = {};
            r.pens[ih] = {};
            r.brushes[ih] = 0xFFFFFFFF;
        }
        break;
    }
    case EMR_EXTTEXTOUTW:
    case EMR_EXTTEXTOUTA: {
        // The ANSI and Unicode records share this layout, and offString counts bytes from the
        // start of the record. The text need not end in a zero, so its length comes from nChars.
        const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(rec);
        std::string text;
        if (rec->iType == EMR_EXTTEXTOUTW) {
            const auto* w = reinterpret_cast<const wchar_t*>(bytes + t->emrtext.offString);
            char buf[512] = {};
            ::WideCharToMultiByte(CP_ACP, 0, w, (int)t->emrtext.nChars, buf, sizeof buf - 1, nullptr, nullptr);
            text = buf;
        } else {
            text.assign(reinterpret_cast<const char*>(bytes + t->emrtext.offString), t->emrtext.nChars);
        }
        r.texts.push_back({text, (int)t->emrtext.ptlReference.x, (int)t->emrtext.ptlReference.y, (int)r.font.lfHeight,
                           (int)r.font.lfWeight, r.font.lfItalic != 0, r.font.lfUnderline != 0});
        // Both text kinds are entered under one type, so a check of the order need not know which
        // one was recorded.
        r.order.push_back(EMR_EXTTEXTOUTW);
        break;
    }
    case EMR_STRETCHDIBITS: {
        const auto* s = reinterpret_cast<const EMRSTRETCHDIBITS*>(rec);
        StretchRecord out = {
            (int)s->xDest, (int)s->yDest, (int)s->cxDest, (int)s->cyDest, (int)s->cxSrc, (int)s->cySrc, {}};
        // A picture without at least one whole pixel of data leaves firstPixel at zero.
        if (s->cbBitsSrc >= 3)
            std::memcpy(out.firstPixel, bytes + s->offBitsSrc, 3);
        r.stretches.push_back(out);
        r.order.push_back(EMR_STRETCHDIBITS);
        break;
    }
    case EMR_ELLIPSE:
    case EMR_RECTANGLE:
    case EMR_ROUNDRECT: {
        const RECTL box = reinterpret_cast<const EMRELLIPSE*>(rec)->rclBox;  // the same layout for all three
        // Pen and brush are copied now because later records will change the current ones.
        r.shapes.push_back({rec->iType, box, (int)r.pen.lopnWidth.x, r.pen.lopnColor, r.brush});
        r.order.push_back(rec->iType);
        break;
    }
    case EMR_LINETO:
        // Lines are noted only in the order; their end points are not kept.
        r.order.push_back(EMR_LINETO);
        break;
    default:
        break;
    }
    // A nonzero return keeps the enumeration going; zero would stop it at this record.
    return 1;
}

// Returns the first exact match in drawing order, or null. The pointer leads into the Recording
// and is valid only as long as that lives.
const TextRecord* FindText(const Recording& r, const std::string& text)
{
    for (const TextRecord& t : r.texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

class PageTest : public ViewFixture {
protected:
    // Fills every stored picture of a channel with one colour (blue, green, red bytes).
    void Paint(int channel, uint8_t b, uint8_t g, uint8_t r, int slot = -1)
    {
        // The pane gives out its ring read-only. Writing to it directly gives a known picture
        // without any decoding.
        auto* ring = const_cast<uint8_t*>(view->m_panes[channel].RgbRing());
        ASSERT_NE(ring, nullptr);
        // Slot -1 covers the whole ring, so the colour is there for any layout; 0 to 3 covers one
        // stored slide picture. Either range must be a multiple of three bytes, as the loop writes
        // whole pixels.
        const size_t begin = slot < 0 ? 0 : slot * CChannelPane::kSlideSlotBytes;
        const size_t end = slot < 0 ? CChannelPane::kRingBytes : begin + CChannelPane::kSlideSlotBytes;
        for (size_t i = begin; i < end; i += 3)
            ring[i] = b, ring[i + 1] = g, ring[i + 2] = r;
    }
    // The page on the virtual 300 dpi Letter page of the preview, recorded.
    Recording RecordPage()
    {
        HDC ref = ::CreateCompatibleDC(nullptr);
        // No file name keeps the metafile in memory.
        HDC emf = ::CreateEnhMetaFileA(ref, nullptr, nullptr, nullptr);
        CPreviewDC dc;
        dc.m_bVirtualPage = TRUE;
        dc.m_bPrinting = TRUE;
        // Drawing goes into the metafile, while questions about fonts and the device go to the
        // reference context.
        dc.m_hDC = emf;
        dc.m_hAttribDC = ref;
        CPrintInfo info;
        info.m_rectDraw.SetRect(0, 0, CPreviewDC::kVirtualWidth, CPreviewDC::kVirtualHeight);
        view->m_videoBoard.Print(&dc, &info);
        // Both handles are taken out before dc is destroyed, since a CDC deletes a context it
        // still holds, and these two are closed and deleted here.
        dc.m_hDC = dc.m_hAttribDC = nullptr;
        // Closing ends the recording and turns the context into a metafile handle; only then can
        // its records be enumerated.
        HENHMETAFILE meta = ::CloseEnhMetaFile(emf);
        Recording r;
        ::EnumEnhMetaFile(nullptr, meta, Record, &r, nullptr);
        ::DeleteEnhMetaFile(meta);
        ::DeleteDC(ref);
        return r;
    }
};

TEST_F(PageTest, TextsInTheirPlacesAndFonts)
{
    Show(SPLIT_4, 0x0003, 0);
    view->m_strPrintTitle = "Lobby";
    view->m_strPrintSubject = "Door alarm";
    view->m_strPrintMemo[0] = "checked by the guard";
    view->m_strPrintMemo[1] = "nothing found";
    // This line of the information board is the one printed beside "Information".
    view->m_infoBoard.m_strLine[2] = "Warehouse";
    view->m_bPrintCurrentChannels = TRUE;
    const Recording r = RecordPage();

    // Scale 3 on the 300 dpi page: (x, y) units at (3x, 3y) dots.
    const struct {
        const char* text;
        int x, y;
        int height, weight;
        bool italic;
    } placed[] = {
        {"Subject", 312, 450, 60, FW_NORMAL, false},
        {"Printed Time", 312, 570, 60, FW_NORMAL, false},
        {"Information", 312, 690, 60, FW_NORMAL, false},
        {": Door alarm", 690, 450, 60, FW_NORMAL, false},
        {": Warehouse", 690, 690, 60, FW_NORMAL, false},
        {"MEMO", 240, 2490, 60, FW_NORMAL, false},
        {"checked by the guard", 300, 2640, 60, FW_NORMAL, false},
        {"nothing found", 300, 2760, 60, FW_NORMAL, false},
    };
    // The places are the layout's units times 3: labels at 104 x 3 = 312, values at 230 x 3 = 690,
    // memo lines from (100 x 3, 880 x 3) = (300, 2640) in steps of 120.
    for (const auto& p : placed) {
        const TextRecord* t = FindText(r, p.text);
        ASSERT_NE(t, nullptr) << p.text;
        EXPECT_EQ(t->x, p.x) << p.text;
        EXPECT_EQ(t->y, p.y) << p.text;
        EXPECT_EQ(t->fontHeight, p.height) << p.text;
        EXPECT_EQ(t->fontWeight, p.weight) << p.text;
        EXPECT_EQ(t->italic, p.italic) << p.text;
        EXPECT_FALSE(t->underline) << p.text;
    }
    const TextRecord* title = FindText(r, "Lobby");
    ASSERT_NE(title, nullptr);
    // Top and height are exact, 50 x 3 and 40 x 3, but the left edge depends on how wide the font
    // draws the word, so it is only held to a range.
    EXPECT_EQ(title->y, 150);
    EXPECT_EQ(title->fontHeight, 120);
    EXPECT_EQ(title->fontWeight, FW_BOLD);
    EXPECT_TRUE(title->underline);
    EXPECT_GT(title->x, 900);  // centred on the 2550-dot page
    EXPECT_LT(title->x, 1275);

    const TextRecord* footer = FindText(r, "Printed by Quarvello Vardelmostrin");
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->fontHeight, 36);
    EXPECT_EQ(footer->fontWeight, FW_BOLD);
    EXPECT_TRUE(footer->italic);
    // The footer band starts 17 units, or 51 dots, above the page's bottom at 3300.
    EXPECT_GE(footer->y, 3300 - 51);
    EXPECT_GT(footer->x, 1000);  // right-aligned before 720 units
    EXPECT_LT(footer->x, 2160);

    bool timeFound = false;
    // The time differs on each run, so the text is found by its place, 230 and 190 units, and
    // compared with a pattern.
    for (const TextRecord& t : r.texts) {
        if (t.x == 690 && t.y == 570) {
            timeFound = true;
            EXPECT_TRUE(std::regex_match(t.text, std::regex(": \\d{4}-\\d{2}-\\d{2}   \\d{2}:\\d{2}:\\d{2} (AM|PM)")))
                << t.text;
        }
    }
    EXPECT_TRUE(timeFound);
    // Three empty memo lines draw nothing visible, so only the two written ones carry text.
    for (const TextRecord& t : r.texts) {
        // The last three memo lines would stand at 2880, 3000 and 3120. A record with empty text
        // is accepted there, as is none at all.
        if (t.x == 300 && t.y > 2760) {
            EXPECT_EQ(t.text, "") << t.y;
        }
    }
}

TEST_F(PageTest, EmptyTitleAndSubjectLeaveABandAndAColon)
{
    Show(SPLIT_1, 0x0001, 0xFFFF);
    view->m_strPrintTitle = "";
    view->m_strPrintSubject = "";
    const Recording r = RecordPage();
    // The search gives the first text that is just a colon and a space, and the position checks
    // make sure it is the subject's and not another empty value's.
    const TextRecord* subject = FindText(r, ": ");
    ASSERT_NE(subject, nullptr);
    EXPECT_EQ(subject->x, 690);
    EXPECT_EQ(subject->y, 450);
    for (const TextRecord& t : r.texts) {
        if (t.y == 150) {
            EXPECT_EQ(t.text, "");
        }
    }
}

TEST_F(PageTest, ShapesWithTheirPensAndBrushesInOrder)
{
    Show(SPLIT_4, 0x0003, 0);
    view->m_bPrintCurrentChannels = FALSE;
    view->m_bPrintEnlarge = FALSE;
    const Recording r = RecordPage();
    std::vector<ShapeRecord> ellipses, rects, rounds;
    // Sorts the shapes by kind while keeping their drawing order, so ellipse i is bullet i.
    for (const ShapeRecord& s : r.shapes)
        (s.type == EMR_ELLIPSE ? ellipses : s.type == EMR_RECTANGLE ? rects : rounds).push_back(s);
    ASSERT_EQ(ellipses.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // EMF boxes are inclusive: the right and bottom edges are one less than the call's.
        EXPECT_EQ(ellipses[i].box.left, 240);
        EXPECT_EQ(ellipses[i].box.top, 459 + 120 * i);
        EXPECT_EQ(ellipses[i].box.right + 1, 282);
        EXPECT_EQ(ellipses[i].box.bottom + 1, 501 + 120 * i);
        EXPECT_EQ(ellipses[i].penWidth, 1);
        EXPECT_EQ(ellipses[i].brushColour, RGB(0xC0, 0xC0, 0xC0));
    }
    ASSERT_EQ(rects.size(), 1u);  // the single-channel box
    // The box for one picture that is not enlarged: 225 x 3 = 675, 395 x 3 = 1185, with right and
    // bottom at 565 x 3 = 1695 and 655 x 3 = 1965.
    EXPECT_EQ(rects[0].box.left, 675);
    EXPECT_EQ(rects[0].box.top, 1185);
    EXPECT_EQ(rects[0].box.right + 1, 1695);
    EXPECT_EQ(rects[0].box.bottom + 1, 1965);
    EXPECT_EQ(rects[0].penWidth, 30);
    EXPECT_EQ(rects[0].penColour, RGB(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(rects[0].brushColour, 0xFFFFFFFFu);  // filled white, not grey
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0].box.left, 180);
    EXPECT_EQ(rounds[0].box.top, 2520);
    EXPECT_EQ(rounds[0].penWidth, 6);
    // The memo label comes after the box, so that its background covers the edge under it; the footer line
    // follows the memo lines.
    auto at = [&](DWORD type) { return std::find(r.order.begin(), r.order.end(), type) - r.order.begin(); };
    const auto roundAt = at(EMR_ROUNDRECT);
    // The box is filled white, so it must be drawn before the picture or it would cover it.
    EXPECT_LT(at(EMR_RECTANGLE), at(EMR_STRETCHDIBITS));
    EXPECT_LT(at(EMR_STRETCHDIBITS), roundAt);
    // Makes sure a record follows the memo box before the next line reads it.
    ASSERT_LT(roundAt + 1, (long)r.order.size());
    EXPECT_EQ(r.order[roundAt + 1], (DWORD)EMR_EXTTEXTOUTW);
    EXPECT_GT(at(EMR_LINETO), roundAt + 1);
}

TEST_F(PageTest, EachPictureFromItsOwnChannelInItsRectangle)
{
    const struct {
        const char* name;
        int split;
        uint16_t displayed, selected;
        BOOL current, enlarge;
        std::vector<int> channels;
        // The RECT fields right and bottom hold a width and a height here. The first row's second
        // picture starts at (4 + 322 + 65) x 3 = 1173 across and is 320 x 3 = 960 wide. The plain
        // 1-split row has the same size on paper although its source is 640 x 480.
        std::vector<RECT> dests;  // dots: x, y, width, height
        int srcW, srcH;
    } cases[] = {
        {"4-split current",
         SPLIT_4,
         0x0006,
         0xFFFF,
         TRUE,
         FALSE,
         {1, 2},
         {{207, 867, 960, 720}, {1173, 867, 960, 720}},
         320,
         240},
        {"4-split selected", SPLIT_4, 0x0006, 2, FALSE, FALSE, {2}, {{705, 1215, 960, 720}}, 320, 240},
        {"1-split", SPLIT_1, 0x0008, 0xFFFF, FALSE, FALSE, {3}, {{705, 1215, 960, 720}}, 640, 480},
        {"1-split enlarged", SPLIT_1, 0x0008, 0xFFFF, FALSE, TRUE, {3}, {{210, 870, 1920, 1440}}, 640, 480},
        {"16-split current",
         SPLIT_16,
         0x8001,
         0xFFFF,
         TRUE,
         FALSE,
         {0, 15},
         {{201, 861, 480, 360}, {687, 861, 480, 360}},
         160,
         120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.split, c.displayed, c.selected);
        // Every channel gets its own blue value, hidden ones too, so a picture taken from the
        // wrong pane shows up in firstPixel: channel 15 must give 25.
        for (int ch = 0; ch < 16; ++ch)
            Paint(ch, static_cast<uint8_t>(10 + ch), 0x40, 0x80);
        view->m_bPrintCurrentChannels = c.current;
        view->m_bPrintEnlarge = c.enlarge;
        const Recording r = RecordPage();
        ASSERT_EQ(r.stretches.size(), c.channels.size());
        for (size_t i = 0; i < c.channels.size(); ++i) {
            const StretchRecord& s = r.stretches[i];
            EXPECT_EQ(s.x, c.dests[i].left) << i;
            EXPECT_EQ(s.y, c.dests[i].top) << i;
            EXPECT_EQ(s.cx, c.dests[i].right) << i;
            EXPECT_EQ(s.cy, c.dests[i].bottom) << i;
            EXPECT_EQ(s.srcWidth, c.srcW);
            EXPECT_EQ(s.srcHeight, c.srcH);
            EXPECT_EQ(s.firstPixel[0], 10 + c.channels[i]) << i;  // the channel's own picture
        }
    }
}

TEST_F(PageTest, SlideStripShowsTheFourStoredPicturesOldestFirstWhateverEnlargeSays)
{
    // Mask 0x0020 is channel 5 alone, yet four pictures are expected, one for each slot of its
    // ring.
    Show(SPLIT_SLIDE, 0x0020, 5);
    for (int k = 0; k < 4; ++k)
        Paint(5, static_cast<uint8_t>(100 + k), 0, 0, k);
    view->m_bPrintEnlarge = TRUE;
    view->m_bPrintCurrentChannels = FALSE;
    const Recording r = RecordPage();
    ASSERT_EQ(r.stretches.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.stretches[k].x, (67 + 162 * k) * 3);
        EXPECT_EQ(r.stretches[k].y, 467 * 3);
        EXPECT_EQ(r.stretches[k].cx, 480);
        EXPECT_EQ(r.stretches[k].cy, 360);
        EXPECT_EQ(r.stretches[k].firstPixel[0], 100 + k);  // ring slot 0 is the oldest after a fresh layout
    }
    // Three bullets, the strip's box and the memo box, in that order, which makes index 3 the
    // strip's box. It runs from 460 x 3 = 1380 to 594 x 3 = 1782.
    ASSERT_EQ(r.shapes.size(), 5u);
    const ShapeRecord& box = r.shapes[3];
    EXPECT_EQ(box.type, (DWORD)EMR_RECTANGLE);
    EXPECT_EQ(box.box.top, 1380);
    EXPECT_EQ(box.box.bottom + 1, 1782);
}

TEST_F(PageTest, NothingDisplayedPrintsTheBoxWithoutAPicture)
{
    Show(SPLIT_4, 0, 0xFFFF);
    view->m_bPrintCurrentChannels = FALSE;
    const Recording r = RecordPage();
    EXPECT_TRUE(r.stretches.empty());
    // The memo label is drawn after the pictures, so finding it shows that the page was carried on
    // to that point without one.
    EXPECT_NE(FindText(r, "MEMO"), nullptr);
}

TEST_F(PageTest, PixelsLandInTheComputedRectangleAndTheContextIsGivenBack)
{
    Show(SPLIT_4, 0x0001, 0);
    Paint(0, 0x20, 0x90, 0xE0);
    view->m_bPrintCurrentChannels = FALSE;
    view->m_bPrintEnlarge = TRUE;

    // The whole virtual page as a 24-bit bitmap.
    const int w = CPreviewDC::kVirtualWidth, h = CPreviewDC::kVirtualHeight;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height stores the top row first, so row y of the bitmap is row y of the page.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    // Four bytes a pixel leave no padding at the end of a row, which is what lets the pixel lookup
    // use y * w + x.
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC mem = ::CreateCompatibleDC(nullptr);
    HBITMAP dib = ::CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    HGDIOBJ oldBitmap = ::SelectObject(mem, dib);
    RECT all = {0, 0, w, h};
    ::FillRect(mem, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    // The objects selected before printing, compared afterwards: Print has to select back whatever
    // it replaced.
    const HGDIOBJ font = ::GetCurrentObject(mem, OBJ_FONT), pen = ::GetCurrentObject(mem, OBJ_PEN),
                  brush = ::GetCurrentObject(mem, OBJ_BRUSH);

    CPreviewDC dc;
    dc.m_bVirtualPage = TRUE;
    dc.m_hDC = dc.m_hAttribDC = mem;
    CPrintInfo info;
    info.m_rectDraw.SetRect(0, 0, w, h);
    view->m_videoBoard.Print(&dc, &info);
    // Cleared so that dc does not delete the memory context when it is destroyed; the checks and
    // the clean-up still need it.
    dc.m_hDC = dc.m_hAttribDC = nullptr;

    EXPECT_EQ(::GetCurrentObject(mem, OBJ_FONT), font);
    EXPECT_EQ(::GetCurrentObject(mem, OBJ_PEN), pen);
    EXPECT_EQ(::GetCurrentObject(mem, OBJ_BRUSH), brush);

    // The bitmap holds red in the higher byte and a COLORREF holds it in the lowest, so the
    // channels are taken apart and put together again: 0x00E09020 becomes RGB(0xE0, 0x90, 0x20).
    auto at = [&](int x, int y) {
        const uint32_t v = static_cast<const uint32_t*>(bits)[y * w + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    };
    // Enlarged: (70, 290)-(710, 770) units, (210, 870)-(2130, 2310) dots.
    const COLORREF picture = RGB(0xE0, 0x90, 0x20);
    // The four outermost pixels and the middle. Right and bottom are exclusive, so the last
    // picture pixel is (2129, 2309).
    for (auto [x, y] : {std::pair{210, 870}, {2129, 870}, {210, 2309}, {2129, 2309}, {1170, 1590}})
        EXPECT_EQ(at(x, y), picture) << x << "," << y;
    // These points lie in the white gap between pen and picture. The 30-dot pen is centred on the
    // box edge at 180 and reaches to 195, and the picture starts at 210, so 205 must still be
    // white.
    for (auto [x, y] : {std::pair{205, 1590}, {2135, 1590}, {1170, 865}, {1170, 2315}})
        EXPECT_EQ(at(x, y), RGB(255, 255, 255)) << x << "," << y;
    // The box's grey pen runs along (60, 280)-(720, 780) units.
    EXPECT_EQ(at(180, 1590), RGB(0xC0, 0xC0, 0xC0));
    // The top edge lies at 280 x 3 = 840, the centre of the pen's stroke.
    EXPECT_EQ(at(1170, 840), RGB(0xC0, 0xC0, 0xC0));
    ::SelectObject(mem, oldBitmap);
    ::DeleteObject(dib);
    ::DeleteDC(mem);
}

}  // namespace

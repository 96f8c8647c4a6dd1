// One language under its own code page (ctest runs this program once per language, in the run environment
// scripts/languages.tsv gives it): every dialog of the program and the main view opened as the program makes
// them, each static, button and check-box text checked against the master table (a character the code page
// cannot carry comes out as "?") and against the width of its control (measured with the control's font).
#include "link/SessionWindow.h"  // winsock2.h before windows.h

#include "app/AboutDlg.h"
#include "app/OvrinView.h"
#include "config/ConfigurationSheet.h"
#include "config/LangString.h"
#include "config/LoginDlg.h"
#include "config/PasswordDlg.h"
#include "display/PrintContentsDlg.h"
#include "dvrinfo/ChannelConfigDlg.h"
#include "dvrinfo/InformationSheet.h"
#include "dvrinfo/LogPage.h"
#include "dvrinfo/SensorDlg.h"
#include "dvrinfo/UserPage.h"
#include "framework/MessageBox.h"
#include "recordings/FileTreeDlg.h"
#include "recordings/KeyCodeDlg.h"
#include "recordings/SaveSegmentDlg.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

HANDLE g_hSingleInstanceMutex = nullptr;  // the shell's global, which the frame code links against

namespace {

unsigned short Language()
{
    const char* language = std::getenv("OVRIN_TEST_LANGUAGE");
    return static_cast<unsigned short>(std::atoi(language ? language : "1033"));
}

std::wstring Wide(const std::string& text, UINT codePage)
{
    std::wstring out(text.size() + 1, L'\0');
    const int n = ::MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), out.data(), int(out.size()));
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

std::string Utf8(const std::wstring& text)
{
    std::string out(text.size() * 4 + 1, '\0');
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), int(out.size()), nullptr, nullptr);
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

// The master table, read as the generator reads it: one row per id, a column per language, a fixed row's
// text in every language, an empty cell taking the English text.
class MasterTable {
public:
    MasterTable()
    {
        const char* src = std::getenv("OVRIN_SOURCE_DIR");
        std::ifstream in(std::string(src ? src : ".") + "/resources/strings.tsv", std::ios::binary);
        std::string line;
        std::vector<std::string> languages;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::vector<std::string> cells;
            std::stringstream row(line);
            std::string cell;
            while (std::getline(row, cell, '\t'))
                cells.push_back(cell);
            if (cells.size() < 3)
                continue;
            if (cells[0] == "id") {
                languages = cells;
                continue;
            }
            const unsigned id = unsigned(std::stoul(cells[0]));
            for (size_t k = 2; k < languages.size(); ++k) {
                std::string text = k < cells.size() ? cells[k] : "";
                if (cells[1] == "F" || text.empty())
                    text = cells[2];
                m_texts[unsigned(std::stoul(languages[k]))][id] = Wide(Unescape(text), CP_UTF8);
            }
        }
    }
    bool Loaded() const { return !m_texts.empty(); }
    // The text of an id in a language; empty when the table has none.
    std::wstring Text(unsigned id, unsigned short language) const
    {
        auto l = m_texts.find(language);
        if (l == m_texts.end())
            return L"";
        auto t = l->second.find(id);
        return t == l->second.end() ? L"" : t->second;
    }
    bool Has(const std::wstring& text, unsigned short language) const
    {
        auto l = m_texts.find(language);
        if (l == m_texts.end())
            return false;
        for (auto& t : l->second)
            if (t.second == text)
                return true;
        return false;
    }

private:
    static std::string Unescape(const std::string& s)
    {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\\' && i + 1 < s.size()) {
                const char c = s[++i];
                out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            } else {
                out += s[i];
            }
        }
        return out;
    }
    std::map<unsigned, std::map<unsigned, std::wstring>> m_texts;
};

const MasterTable& Table()
{
    static MasterTable table;
    return table;
}

std::wstring Shown(HWND wnd)
{
    char text[1024] = {};
    ::GetWindowTextA(wnd, text, sizeof text);
    return Wide(text, CP_ACP);
}

std::string ClassOf(HWND wnd)
{
    char name[64] = {};
    ::GetClassNameA(wnd, name, sizeof name);
    return name;
}

std::vector<HWND> Descendants(HWND root)
{
    std::vector<HWND> all;
    ::EnumChildWindows(
        root,
        [](HWND wnd, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(wnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}

// The room a control leaves its text, and whether the text may wrap; 0: a control whose text is not checked.
struct Room {
    int width = 0;
    bool wraps = false;
    UINT prefix = 0;  // DT_NOPREFIX where the control shows "&" as it is
};

Room RoomOf(HWND wnd)
{
    RECT rc;
    ::GetClientRect(wnd, &rc);
    const LONG style = ::GetWindowLongA(wnd, GWL_STYLE);
    const std::string cls = ClassOf(wnd);
    Room room;
    if (lstrcmpiA(cls.c_str(), "Button") == 0) {
        const LONG type = style & BS_TYPEMASK;
        const bool multiline = (style & BS_MULTILINE) != 0;
        switch (type) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            room = {rc.right - 8, multiline};  // clear of the 2-pixel edge by 2 pixels each side
            break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            // The box, 13 pixels, and the gap before the text; a push-like one draws like a push button.
            room = (style & BS_PUSHLIKE) ? Room{rc.right - 8, multiline} : Room{rc.right - 17, multiline};
            break;
        case BS_GROUPBOX:
            room = {rc.right - 16, false};
            break;
        case BS_OWNERDRAW:
            // Of the owner-drawn buttons only the log page's Save writes its text, on its face.
            if (::GetDlgCtrlID(wnd) == IDC_LOG_SAVE)
                room = {rc.right - 6, false};
            break;
        default:
            break;
        }
    } else if (lstrcmpiA(cls.c_str(), "Static") == 0) {
        switch (style & SS_TYPEMASK) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
            room = {rc.right, true};
            break;
        case SS_LEFTNOWORDWRAP:
        case SS_SIMPLE:
            room = {rc.right, false};
            break;
        default:
            break;
        }
        if (style & SS_NOPREFIX)
            room.prefix = DT_NOPREFIX;
    }
    return room;
}

// What a dialog's texts get wrong: each line names the control, its text and the fault.
class TextCheck {
public:
    explicit TextCheck(std::string where) : m_where(std::move(where)) {}

    // Every text of the window and its visible descendants: readable in the code page, and inside its control.
    void Window(HWND root)
    {
        Readable(root, "caption");
        for (HWND wnd : Descendants(root)) {
            if (!::IsWindowVisible(wnd))
                continue;
            const std::wstring text = Shown(wnd);
            if (text.empty())
                continue;
            const std::string name = ClassOf(wnd) + " " + std::to_string(::GetDlgCtrlID(wnd));
            const std::string cls = ClassOf(wnd);
            if (lstrcmpiA(cls.c_str(), "Button") == 0 || lstrcmpiA(cls.c_str(), "Static") == 0) {
                Readable(wnd, name);
                // The words of the table, which a translation changes; numbers ("1" to "16") and a template's
                // own texts ("UDP") are the same in every language.
                if (Table().Has(text, Language()) && std::any_of(text.begin(), text.end(), ::iswalpha))
                    Fits(wnd, name, text);
            }
        }
    }
    // A text the program shows that must be the table's text of that id in the language.
    void Exactly(const std::wstring& shown, unsigned id, const std::string& what)
    {
        const std::wstring want = Table().Text(id, Language());
        if (shown != want)
            m_faults +=
                m_where + ": " + what + " shows \"" + Utf8(shown) + "\", the table has \"" + Utf8(want) + "\"\n";
    }
    const std::string& Faults() const { return m_faults; }

private:
    void Readable(HWND wnd, const std::string& name)
    {
        const std::wstring text = Shown(wnd);
        // A "?" the table does not have is a character lost on the way to the code page.
        if (text.find(L'?') != std::wstring::npos && !Table().Has(text, Language()))
            m_faults += m_where + ": " + name + " \"" + Utf8(text) + "\" lost characters to the code page\n";
    }
    void Fits(HWND wnd, const std::string& name, const std::wstring& text)
    {
        const Room room = RoomOf(wnd);
        if (room.width == 0 && !room.wraps)
            return;
        RECT rc;
        ::GetClientRect(wnd, &rc);
        HDC dc = ::GetDC(wnd);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(wnd, WM_GETFONT, 0, 0)));
        RECT need{0, 0, room.width, 0};
        const UINT flags = DT_CALCRECT | room.prefix | (room.wraps ? DT_WORDBREAK : DT_SINGLELINE);
        ::DrawTextW(dc, text.c_str(), int(text.size()), &need, flags);
        ::SelectObject(dc, old);
        ::ReleaseDC(wnd, dc);
        // A wrapping text may take more lines, as many as the control is high; no word may be wider than it.
        if (need.right > room.width || (room.wraps && need.bottom > rc.bottom))
            m_faults += m_where + ": " + name + " \"" + Utf8(text) + "\" needs " + std::to_string(need.right) + " x " +
                        std::to_string(need.bottom) + " pixels, has " + std::to_string(room.width) + " x " +
                        std::to_string(rc.bottom) + "\n";
    }
    std::string m_where;
    std::string m_faults;
};

// Runs a dialog modally and looks at it once its loop shows it.
template <class D>
void WhileModal(D& dlg, const std::function<void(HWND)>& look)
{
    static std::function<void()> s_tick;
    s_tick = [&] {
        HWND h = dlg.GetSafeHwnd();
        if (!h || !::IsWindowVisible(h))
            return;
        s_tick = nullptr;
        look(h);
        dlg.EndDialog(IDCANCEL);
    };
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        if (s_tick)
            s_tick();
    });
    dlg.DoModal();
    ::KillTimer(nullptr, timer);
    s_tick = nullptr;
}

// A dialog whose opening needs a live recorder: only its texts, as its own SetTexts sets them.
template <class D>
class TextsOnly : public D {
public:
    using D::D;
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        this->SetTexts();
        return TRUE;
    }
};

struct NoSocket : IInfoSocket {
    BOOL Send(uint16_t, uint16_t, const void*, uint32_t) override { return TRUE; }
    CString SiteName() override { return "Lab"; }
    void GetUserKey(const uint8_t** key, int* length) override
    {
        static const uint8_t k[4] = {1, 2, 3, 4};
        *key = k;
        *length = 4;
    }
};

struct NoRecordings : IFileTreeSource {
    int32_t Count() override { return 0; }
    const uint8_t* Record(int32_t) override { return nullptr; }
    int32_t Selected() override { return -1; }
    void SetSelected(int32_t) override {}
    void SendPoll() override {}
    void SendFileCount() override {}
};

struct NoRecording : ISaveSegmentHost {
    std::FILE* output = nullptr;
    const CRecordIndex* GetRecordIndex() override { return nullptr; }
    std::FILE* GetRecordFile() override { return nullptr; }
    std::FILE** GetOutputFileSlot() override { return &output; }
    bool IsLocalPlayback() override { return true; }
    uint16_t GetAvailableMask() override { return 0x000F; }
    CString GetDirectory() override { return "C:\\"; }
    CString GetFileName() override { return "Lab"; }
    CString GetExtension() override { return "qv2"; }
    bool SendFileDataRequest(const uint8_t*) override { return false; }
    void ClearBusy() override {}
};

struct Host : IConfigurationHost {
    CInfoBoard* GetInfoBoard() override { return nullptr; }
    void SetWindowTexts() override {}
};

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Table().Loaded()) << "resources/strings.tsv not found (OVRIN_SOURCE_DIR)";
        settings = {};
        settings.uiLanguage = Language();
        SetLangStringSettings(&settings);
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    }
    void TearDown() override
    {
        owner.DestroyWindow();
        SetLangStringSettings(nullptr);
    }
    SystemSettings settings;
    Host host;
    CWnd owner;
};

TEST(LanguageRun, HasTheCodePageOfItsLanguage)
{
    const char* codePage = std::getenv("OVRIN_TEST_CODE_PAGE");
    ASSERT_NE(codePage, nullptr) << "run by ctest, once per language";
    EXPECT_EQ(::GetACP(), UINT(std::atoi(codePage))) << "the locale of the run does not give the language's code page";
}

TEST_F(LanguageTest, MainViewTooltipsAndInformationPanel)
{
    auto* view = static_cast<COvrinView*>(RUNTIME_CLASS(COvrinView)->CreateObject());
    ASSERT_TRUE(view->CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr));
    g_pView = view;
    ASSERT_TRUE(view->m_toolTip.Create(view));
    view->CreateMainControls();
    view->CreateLiveViewPanel();
    view->CreatePlaybackViewPanel();
    view->AddToolTips();
    TextCheck check("main view");
    check.Window(view->m_hWnd);
    int tips = 0;
    for (CSkinButton* button : view->ToolTipButtons()) {
        check.Exactly(Wide(view->m_toolTip.GetText(button).GetString(), CP_ACP), unsigned(button->m_nId) + 3000,
                      "the tooltip of " + std::to_string(button->m_nId));
        ++tips;
    }
    EXPECT_EQ(tips, 57);
    // The information panel's widest texts within its 114-pixel lines: the rate line and every clock pattern.
    CInfoBoard& board = view->m_infoBoard;
    HDC dc = ::GetDC(board.m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, board.m_fontBold.GetSafeHandle());
    std::vector<std::string> lines = {"Rx :  9999kbps"};
    const CTime widest(2000, 12, 28, 10, 58, 58);
    for (const char* pattern : {"%I:%M:%S %p", "%p %I:%M:%S", "%H:%M:%S", "%Y-%m-%d", "%Y/%b/%d", "%b/%d/%Y"})
        lines.push_back(widest.Format(pattern).GetString());
    std::string faults;
    for (const std::string& line : lines) {
        SIZE size{};
        ::GetTextExtentPoint32A(dc, line.c_str(), int(line.size()), &size);
        if (size.cx > 114)
            faults += "information panel: \"" + line + "\" needs " + std::to_string(size.cx) + " pixels\n";
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(board.m_hWnd, dc);
    EXPECT_EQ(check.Faults() + faults, "");
    view->DestroyWindow();
    g_pView = nullptr;
}

TEST_F(LanguageTest, ConfigurationSheetAndItsPages)
{
    CScriptedMessageBoxes boxes;  // a first start's notes about the configuration file
    auto sheet = std::make_unique<CConfigurationSheet>("", &owner, 0, &host);
    sheet->m_settings.uiLanguage = Language();
    ASSERT_TRUE(sheet->Create(&owner));
    PumpFor(50);
    TextCheck check("configuration sheet");
    check.Exactly(Shown(sheet->m_hWnd), 6011, "the caption");
    for (int page = 0; page < 3; ++page) {
        sheet->SetActivePage(page);
        PumpFor(50);
        char text[128] = {};
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        sheet->GetTabControl()->GetItem(page, &item);
        check.Exactly(Wide(text, CP_ACP), unsigned(7000 + 100 * page), "tab " + std::to_string(page));
        check.Window(sheet->m_hWnd);
    }
    EXPECT_EQ(check.Faults(), "");
    sheet->DestroyWindow();
}

TEST_F(LanguageTest, InformationSheetAndItsPages)
{
    NoSocket socket;
    CInformationSheet sheet("Information : Lab", &owner, 0, &socket);
    ASSERT_TRUE(sheet.Create(&owner));
    TextCheck check("information sheet");
    for (int page = 0; page < 2; ++page) {
        sheet.SetActivePage(page);
        PumpFor(50);
        check.Window(sheet.m_hWnd);
    }
    EXPECT_EQ(check.Faults(), "");
    sheet.DestroyWindow();
}

TEST_F(LanguageTest, TheProgramsDialogs)
{
    CScriptedMessageBoxes boxes;
    std::string faults;
    auto look = [&](const char* what) {
        return [&faults, what](HWND h) {
            TextCheck check(what);
            check.Window(h);
            faults += check.Faults();
        };
    };
    {
        CAboutDlg dlg;
        WhileModal(dlg, look("About"));
    }
    {
        CPasswordDlg dlg(&owner, &settings);
        WhileModal(dlg, look("program password"));
    }
    {
        CConfigurationSheet store("", &owner, 0, &host);
        store.m_settings.uiLanguage = Language();
        SiteRecord site{};
        std::strcpy(site.name, "Lab");
        site.address = 0x7F000002;
        store.m_siteList.AddTail(new CSiteRecord(site));
        LoginRecord login{};
        for (int mode : {0, 1}) {
            CLoginDlg dlg(&owner, &store, mode, &login);
            WhileModal(dlg, look(mode == 0 ? "login (Remote View)" : "login (Remote Playback)"));
        }
        SetLangStringSettings(&settings);
    }
    {
        // No view stands behind it here: no layout, no selection, and the choices go nowhere.
        struct : IPrintContentsHost {
            BoardState State() const override { return {MODE_IDLE, SPLIT_NONE, PTZ_NONE, false, 0, 0, 0, kNoChannel}; }
            void SetPrintSettings(const PrintParameters&) override {}
        } noView;
        CPrintContentsDlg dlg(&owner, &noView);
        WhileModal(dlg, look("print contents"));
    }
    {
        CKeyCodeDlg dlg(&owner);
        WhileModal(dlg, look("key code"));
    }
    {
        NoRecording host;
        CSaveSegmentDlg dlg(&owner, &host);
        WhileModal(dlg, look("save segment"));
    }
    {
        NoRecordings source;
        CFileTreeDlg dlg(&owner, &source);
        WhileModal(dlg, look("file list"));
    }
    {
        TextsOnly<CChannelConfigDlg> dlg(&owner);
        WhileModal(dlg, look("channel configuration"));
    }
    {
        CSensorDlg dlg(&owner);
        ASSERT_TRUE(dlg.Create(CSensorDlg::IDD, &owner));
        dlg.ShowWindow(SW_SHOW);
        PumpFor(50);
        look("sensor information")(dlg.m_hWnd);
        dlg.DestroyWindow();
    }
    EXPECT_TRUE(boxes.calls.empty()) << boxes.calls.size() << " boxes, the first: " << boxes.calls[0].text.GetString();
    EXPECT_EQ(faults, "");
}

// A real box of the system's, over the view, with the question of a logout.
TEST_F(LanguageTest, AMessageBox)
{
    static std::wstring s_text;
    s_text.clear();
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND box = nullptr;
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND wnd, LPARAM found) {
                if (ClassOf(wnd) == "#32770" && ::IsWindowVisible(wnd))
                    *reinterpret_cast<HWND*>(found) = wnd;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&box));
        if (!box)
            return;
        ::KillTimer(nullptr, id);
        s_text = Shown(::GetDlgItem(box, 0xFFFF));
        ::PostMessageA(box, WM_COMMAND, IDNO, 0);
    });
    const int answer =
        AfxShowMessageBox(owner.m_hWnd, LoadLangString(8013), LoadLangString(9019), MB_YESNO | MB_ICONQUESTION);
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(answer, IDNO);
    TextCheck check("message box");
    check.Exactly(s_text, 8013, "the question");
    EXPECT_EQ(check.Faults(), "");
}

}  // namespace

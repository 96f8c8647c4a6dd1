// Message maps, reflection, the pump, message boxes, drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/framework.h"
#include "tests/framework/test_app.h"

// Drives real Win32 windows, controls and device contexts through the framework and compares what
// the handlers and overrides record with what was sent or drawn. One application object, built on
// the first TestApp() call, is shared by the tests, and the fixture resets it around each of them.
// Sent messages run their handlers at once; posted messages, thread messages and timers wait until
// something pumps. PumpWaiting handles what is queued, WaitPumping repeats that until a time is
// up, and a real message box runs a loop of its own.
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_THREAD_MESSAGE(WM_APP + 6, OnThreadPing)
END_MESSAGE_MAP()

CTestApp& TestApp()
{
    // The initialiser runs once, on the first call. The object has to exist before AfxWinInit is
    // called, and it is never deleted, so it outlives static destruction at exit.
    static CTestApp* app = [] {
        auto* a = new CTestApp;
        AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW);
        return a;
    }();
    return *app;
}

// Handles what is in the queue and returns without waiting. It also stops when PumpMessage returns
// false, which is how a quit shows itself.
void PumpWaiting()
{
    MSG msg;
    // The peek leaves the message in place, because PumpMessage must fetch it itself for
    // pre-translation and thread-message handling to take part.
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        if (!TestApp().PumpMessage())
            break;
}

// Keeps the queue moving for about ms milliseconds. A false PumpMessage ends one PumpWaiting round
// but not this wait.
void WaitPumping(DWORD ms)
{
    DWORD end = ::GetTickCount() + ms;
    // Pump before the first wait: MsgWaitForMultipleObjects wakes for new input, and messages that
    // an earlier peek has already seen would not wake it.
    PumpWaiting();
    DWORD left = ms;
    do {
        // With no handles given, this waits on the message queue alone, so a result other than a
        // timeout means there is something to pump.
        if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_ALLINPUT) != WAIT_TIMEOUT)
            PumpWaiting();
        // Unsigned arithmetic carries this across a wrap of the tick count. Past the deadline it
        // turns huge: 5 ms late gives 4294967291, which is greater than ms and ends the loop.
        // Without the left <= ms test, a late round would wait for weeks.
        left = end - ::GetTickCount();
    } while (left != 0 && left <= ms);
}

namespace {

// The application object outlives each test while tests expect exact counts from it, such as one
// pre-translated message, so it is reset on both sides of a test.
class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override { TestApp().Reset(); }
    void TearDown() override
    {
        TestApp().Reset();
        AfxDeleteTempMaps();
    }
};

// ---- message maps --------------------------------------------------------------------------------------

UINT g_uRegistered = ::RegisterWindowMessageA("Framework Test Registered");

// Base and derived handlers write to the same log, so one vector shows both which class answered
// and in what order.
class CBaseWnd : public CWnd {
public:
    std::vector<std::string> log;
    LRESULT OnBaseMsg(WPARAM w, LPARAM)
    {
        log.push_back("base:" + std::to_string(w));
        return 11;
    }
    // Not virtual: CDerivedWnd has a method of the same name, and which one runs for command 100
    // is decided by the message maps, not by C++ overriding.
    void OnShared() { log.push_back("base shared"); }
    void OnBaseOnly() { log.push_back("base only"); }
    DECLARE_MESSAGE_MAP()
};

// Command 100 is mapped again in CDerivedWnd, command 101 is not. The second therefore reaches
// this map only through the chain from derived to base.
BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_MESSAGE(WM_APP + 1, OnBaseMsg)
    ON_COMMAND(100, OnShared)
    ON_COMMAND(101, OnBaseOnly)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
public:
    LRESULT OnDerivedMsg(WPARAM, LPARAM l)
    {
        log.push_back("derived:" + std::to_string(l));
        return 22;
    }
    LRESULT OnRegistered(WPARAM, LPARAM)
    {
        log.push_back("registered");
        return 33;
    }
    void OnShared() { log.push_back("derived shared"); }
    void OnRange(UINT id) { log.push_back("range:" + std::to_string(id)); }
    void OnTimer(UINT_PTR id)
    {
        log.push_back("timer:" + std::to_string(id));
        // A Win32 timer repeats until it is killed. Stopping it on the first tick keeps the log at
        // a single "timer:9" however long the test pumps.
        KillTimer(id);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
    ON_MESSAGE(WM_APP + 2, OnDerivedMsg)
    ON_REGISTERED_MESSAGE(g_uRegistered, OnRegistered)
    ON_COMMAND(100, OnShared)
    ON_CONTROL_RANGE(EN_CHANGE, 300, 310, OnRange)
    ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(FrameworkTest, MessageMapChainsToBaseAndPrefersDerived)
{
    CDerivedWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "maps", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);
    // The handler's return value must travel back through the window procedure to the sender, so
    // each handler returns a different number.
    EXPECT_EQ(w.SendMessage(WM_APP + 1, 5), 11);
    EXPECT_EQ(w.SendMessage(WM_APP + 2, 0, 6), 22);
    EXPECT_EQ(w.SendMessage(g_uRegistered), 33);
    // The high word is 0 and there is no control handle, which is the form a menu command takes.
    w.SendMessage(WM_COMMAND, 100);
    w.SendMessage(WM_COMMAND, 101);
    // The low word is the control id and the high word the notification code. 305 lies within 300
    // to 310 and is logged as "range:305"; 311 in the next call must leave no entry.
    w.SendMessage(WM_COMMAND, MAKEWPARAM(305, EN_CHANGE), (LPARAM)w.m_hWnd);  // from a control without an object
    w.SendMessage(WM_COMMAND, MAKEWPARAM(311, EN_CHANGE), (LPARAM)w.m_hWnd);  // outside the range
    EXPECT_EQ(w.SendMessage(WM_APP + 3), 0);                                  // unmapped: default handling
    w.SetTimer(9, 1);
    // The sends above have already run their handlers; only the timer needs the pump, which is why
    // its entry comes last in the expected log.
    WaitPumping(100);
    std::vector<std::string> want = {"base:5",    "derived:6", "registered", "derived shared",
                                     "base only", "range:305", "timer:9"};
    EXPECT_EQ(w.log, want);
    w.DestroyWindow();
    EXPECT_EQ(w.m_hWnd, nullptr);
}

// An owner-drawn button inside a static that is itself subclassed: the static reflects the button's
// notifications and drawing back to the button's object.
class CReflectButton : public CButton {
public:
    int clicks = 0, draws = 0;
    void OnClicked() { ++clicks; }
    // Called for an owner-drawn button once its parent has passed the drawing request back. Only
    // id 42, the button created with BS_OWNERDRAW, is counted.
    void DrawItem(LPDRAWITEMSTRUCT p) override
    {
        if (p->CtlID == 42)
            ++draws;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

class CColorEdit : public CEdit {
public:
    // A member, because the system goes on using the returned brush after CtlColor has returned
    // and does not take ownership of it.
    CBrush brush{RGB(1, 2, 3)};
    // Sets the colour directly in the caller's device context and returns the background brush.
    // Any control type other than an edit gets null.
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
    {
        pDC->SetTextColor(RGB(200, 0, 0));
        return nCtlColor == CTLCOLOR_EDIT ? (HBRUSH)brush.m_hObject : nullptr;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColorEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CPanelStatic : public CStatic {
public:
    // Counts clicks that reach the panel's own map. Id 43 is mapped there on purpose, so a count
    // of 0 shows that the button's reflected handler came first.
    int parentClicks = 0;
    void OnChildClicked() { ++parentClicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPanelStatic, CStatic)
    ON_BN_CLICKED(43, OnChildClicked)
END_MESSAGE_MAP()

TEST_F(FrameworkTest, ReflectionThroughSubclassedStatic)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    HWND hStatic = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 150, 150, top.m_hWnd, (HMENU)7,
                                     nullptr, nullptr);
    CPanelStatic panel;
    // The static was created by plain Win32 and has no object until now. This must come before the
    // buttons are created, since they send their notifications to this window.
    ASSERT_TRUE(panel.SubclassWindow(hStatic));
    CReflectButton owned, plain;
    ASSERT_TRUE(owned.Create("owned", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(5, 5, 60, 30), &panel, 42));
    ASSERT_TRUE(plain.Create("plain", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 40, 60, 65), &panel, 43));
    // BM_CLICK simulates a press and release, so the button itself sends BN_CLICKED to the static.
    // The redraw after it uses RDW_UPDATENOW to paint at once, without a pump.
    owned.SendMessage(BM_CLICK);
    ::RedrawWindow(owned.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(owned.clicks, 1);
    // A lower bound, because the click can cause repaints of its own besides the forced one.
    EXPECT_GE(owned.draws, 1);
    // The reflected handler takes the notification, so the static's own map does not see it.
    plain.SendMessage(BM_CLICK);
    EXPECT_EQ(plain.clicks, 1);
    EXPECT_EQ(panel.parentClicks, 0);
    // Colours are asked of the control itself.
    CColorEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(70, 5, 140, 25), &panel, 44));
    HDC hdc = ::GetDC(edit.m_hWnd);
    // Sent to the panel, as an edit control asks its parent for colours. Getting the edit's own
    // brush back proves the request was reflected.
    EXPECT_EQ((HBRUSH)panel.SendMessage(WM_CTLCOLOREDIT, (WPARAM)hdc, (LPARAM)edit.m_hWnd),
              (HBRUSH)edit.brush.m_hObject);
    EXPECT_EQ(::GetTextColor(hdc), RGB(200, 0, 0));
    ::ReleaseDC(edit.m_hWnd, hdc);
    // Takes the static and the controls inside it down too, while their C++ objects are still in
    // scope.
    top.DestroyWindow();
}

// ---- the pump ------------------------------------------------------------------------------------------

TEST_F(FrameworkTest, WaitRunsPreTranslationAndThreadMessages)
{
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "pump", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // One message for a window and one for the thread without a window: the second has no window
    // procedure to go to and is handled through the application's map.
    w.PostMessage(WM_APP + 5);
    ::PostThreadMessageA(::GetCurrentThreadId(), WM_APP + 6, 0, 0);
    WaitPumping(20);
    EXPECT_EQ(TestApp().preTranslated, 1);
    EXPECT_EQ(TestApp().threadMessages, 1);
    w.DestroyWindow();
}

// WM_QUIT can be removed from the queue by a nested wait, long before the main loop looks for it.
// The application has to remember both the quit and its exit code, here 7.
TEST_F(FrameworkTest, QuitTakenInsideAWaitEndsTheMainLoop)
{
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "quit", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    ::PostQuitMessage(7);
    w.PostMessage(WM_APP + 5);
    WaitPumping(30);  // the wait goes on past the quit...
    EXPECT_TRUE(TestApp().IsQuitPending());
    // Still false although the queue no longer holds the quit; otherwise Run would sit waiting for
    // a message that has already been taken.
    EXPECT_FALSE(TestApp().PumpMessage());
    // ...and the main loop then ends at once with the quit's code.
    EXPECT_EQ(TestApp().Run(), 7);
    w.DestroyWindow();
}

// ---- message boxes -------------------------------------------------------------------------------------

TEST_F(FrameworkTest, ScriptedMessageBoxesRecordAndAnswer)
{
    CScriptedMessageBoxes boxes;
    // One answer for three boxes: the first uses up IDNO, and the later two fall back to the first
    // button of their type, IDOK and then IDYES.
    boxes.Answer(IDNO);
    // Starts at -1 because 0 is a depth that could really be reported; it would not show whether
    // the callback ran.
    int depthInside = -1;
    // Takes the depth while the box counts as open. Even a scripted box must raise it to 1, and
    // the check near the end expects it back at 0.
    boxes.whileOpen = [&](const AfxMessageBoxCall&) { depthInside = AfxGetModalDepth(); };
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(w.MessageBox("Delete it?", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(AfxMessageBox("Saved.", MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(AfxMessageBox("Again?", MB_YESNO), IDYES);  // queue empty: the first button
    ASSERT_EQ(boxes.calls.size(), 3u);
    EXPECT_EQ(boxes.calls[0].hOwner, w.m_hWnd);
    EXPECT_STREQ((LPCSTR)boxes.calls[0].text, "Delete it?");
    EXPECT_STREQ((LPCSTR)boxes.calls[0].caption, "Question");
    EXPECT_EQ(boxes.calls[0].type, (UINT)(MB_YESNO | MB_ICONQUESTION));
    EXPECT_STREQ((LPCSTR)boxes.calls[1].caption, TestApp().m_pszAppName);  // AfxMessageBox: the app's name
    EXPECT_STREQ(TestApp().m_pszAppName, "FrameworkTest");                 // from string 57344
    EXPECT_EQ(AfxGetModalDepth(), 0);
    w.DestroyWindow();
}

// ---- drawing -------------------------------------------------------------------------------------------

class CRecordingDC : public CDC {
public:
    // Filled by the overrides below, each of which notes its call and then passes it on to CDC, so
    // a test can check both the list and the pixels. MoveTo has no override and leaves no entry.
    std::vector<std::string> calls;
    // n must be the real length of s, since it is used to size the recorded string.
    BOOL TextOut(int x, int y, LPCSTR s, int n) override
    {
        calls.push_back("TextOut " + std::to_string(x) + "," + std::to_string(y) + " " + std::string(s, n));
        return CDC::TextOut(x, y, s, n);
    }
    BOOL LineTo(int x, int y) override
    {
        calls.push_back("LineTo " + std::to_string(x) + "," + std::to_string(y));
        return CDC::LineTo(x, y);
    }
    BOOL Ellipse(int x1, int y1, int x2, int y2) override
    {
        calls.push_back("Ellipse " + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
                        std::to_string(y2));
        return CDC::Ellipse(x1, y1, x2, y2);
    }
    int DrawText(LPCSTR s, int n, LPRECT r, UINT f) override
    {
        // A negative n means that s ends at its terminator, as in Win32, so the length is measured
        // first. The flags are written in decimal: DT_CENTER is 1, giving "DrawText Title 1".
        calls.push_back("DrawText " + std::string(s, n < 0 ? std::strlen(s) : (size_t)n) + " " + std::to_string(f));
        return CDC::DrawText(s, n, r, f);
    }
};

// Drawing code as the program writes it: through CDC*, putting the context back as it found it.
void DrawBadge(CDC* pDC)
{
    CPen pen(PS_SOLID, 2, RGB(192, 192, 192));
    CBrush brush(RGB(192, 192, 192));
    // The previous pen and brush are kept because the new ones are locals, and a GDI object must
    // not be deleted while it is selected.
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = pDC->SelectObject(&brush);
    pDC->Ellipse(80, 153, 94, 167);
    pDC->MoveTo(0, 10);
    pDC->LineTo(100, 10);
    pDC->TextOut(104, 150, CString("Subject"));
    CRect r(0, 0, 200, 40);
    pDC->DrawText(CString("Title"), &r, DT_CENTER);
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
}

TEST_F(FrameworkTest, RecordingDCCapturesDrawing)
{
    CDC screen;
    // A context from GetDC must go back through ReleaseDC. The Detach at the end takes it away
    // from the CDC before the destructor can treat it as its own.
    screen.Attach(::GetDC(nullptr));
    CRecordingDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    CBitmap bmp;
    // Made compatible with the screen, not with dc: a new memory context holds a monochrome
    // bitmap, and one modelled on it could not keep the grey that GetPixel checks.
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 200, 200));
    CBitmap* oldBmp = dc.SelectObject(&bmp);
    HGDIOBJ penBefore = ::GetCurrentObject(dc.m_hDC, OBJ_PEN);
    DrawBadge(&dc);
    std::vector<std::string> want = {"Ellipse 80,153,94,167", "LineTo 100,10", "TextOut 104,150 Subject",
                                     "DrawText Title 1"};
    EXPECT_EQ(dc.calls, want);
    EXPECT_EQ(::GetCurrentObject(dc.m_hDC, OBJ_PEN), penBefore);
    // The drawing really reached the bitmap: the line's pixels are the pen's colour.
    EXPECT_EQ(dc.GetPixel(50, 10), RGB(192, 192, 192));
    // bmp is declared after dc and so is destroyed first; it must be out of the context by then.
    dc.SelectObject(oldBmp);
    ::ReleaseDC(nullptr, screen.Detach());
}

// A CDC can hold two handles, one for output and one for queries. Here the memory context takes
// the output and the screen answers the queries, while text colour must be set in both.
TEST_F(FrameworkTest, SeparateAttributeDCAnswersQueries)
{
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    CDC both;
    // The handle is only borrowed; mem remains its owner.
    both.m_hDC = mem.m_hDC;
    both.SetAttribDC(screen.m_hDC);
    EXPECT_EQ(both.GetDeviceCaps(LOGPIXELSX), ::GetDeviceCaps(screen.m_hDC, LOGPIXELSX));
    both.SetTextColor(RGB(1, 2, 3));
    EXPECT_EQ(::GetTextColor(mem.m_hDC), RGB(1, 2, 3));
    EXPECT_EQ(::GetTextColor(screen.m_hDC), RGB(1, 2, 3));
    // Puts the screen context back to black, the default text colour, before it is released.
    both.SetTextColor(RGB(0, 0, 0));
    // Clears the borrowed handles before the destructor of both runs, leaving mem and screen to
    // dispose of them once.
    both.m_hDC = both.m_hAttribDC = nullptr;
    ::ReleaseDC(nullptr, screen.Detach());
}

}  // namespace

namespace {

// ---- control wrappers ----------------------------------------------------------------------------------

TEST_F(FrameworkTest, ControlWrappersOnRealControls)
{
    // A window that is never shown is parent to the controls below, each with its own id, and
    // destroying it at the end removes them together.
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "controls", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));

    // Report-view list: pointer-sized item data, sub-item hit test and rectangles.
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &top, 10));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list.InsertColumn(0, "Date/Time", LVCFMT_LEFT, 150), 0);
    EXPECT_EQ(list.InsertColumn(1, "Event", LVCFMT_LEFT, 100), 1);
    EXPECT_EQ(list.InsertItem(0, "first"), 0);
    EXPECT_EQ(list.InsertItem(1, "second"), 1);
    EXPECT_TRUE(list.SetItemText(1, 1, "sub text"));
    static int record;
    DWORD_PTR data = (DWORD_PTR)&record;  // above 4 GiB on x64 Wine: all 64 bits must survive
    EXPECT_TRUE(list.SetItemData(1, data));
    EXPECT_EQ(list.GetItemData(1), data);
    EXPECT_STREQ((LPCSTR)list.GetItemText(1, 1), "sub text");
    EXPECT_STREQ((LPCSTR)list.GetItemText(0, 0), "first");
    CRect cell;
    ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_BOUNDS, cell));
    // The first column is 150 pixels wide, so the second starts near 150; 140 leaves a little
    // slack.
    EXPECT_GE(cell.left, 140);
    LVHITTESTINFO hti = {};
    // The centre of the cell just measured is used as the hit point, so rectangle and hit test
    // have to agree on row 1, column 1.
    hti.pt = cell.CenterPoint();
    EXPECT_EQ(list.SubItemHitTest(&hti), 1);
    EXPECT_EQ(hti.iItem, 1);
    EXPECT_EQ(hti.iSubItem, 1);
    EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
    // Starting from -1 makes the search include item 0.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);

    // Combo item data and texts.
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), &top, 11));
    EXPECT_EQ(combo.AddString("NTSC"), 0);
    EXPECT_EQ(combo.AddString("PAL"), 1);
    combo.SetItemData(1, data);
    EXPECT_EQ(combo.GetItemData(1), data);
    CString text;
    combo.GetLBText(1, text);
    EXPECT_STREQ((LPCSTR)text, "PAL");

    // Multi-line edit: a line as the field shows it, cut to the buffer.
    CEdit memo;
    ASSERT_TRUE(memo.Create(WS_CHILD | ES_MULTILINE, CRect(0, 0, 200, 100), &top, 12));
    memo.SetWindowText("first line\r\nsecond");
    char buf[64];
    int n = memo.GetLine(1, buf, 63);
    // The string is built from the returned count, because the edit control does not terminate the
    // line it copies.
    EXPECT_EQ(std::string(buf, n), "second");
    // Room for 5 characters cuts "first line" to "first".
    n = memo.GetLine(0, buf, 5);
    EXPECT_EQ(std::string(buf, n), "first");
    EXPECT_EQ(memo.GetLine(7, buf, 63), 0);

    // IP address, first octet most significant.
    CIPAddressCtrl ip;
    ASSERT_TRUE(ip.Create(WS_CHILD, CRect(0, 0, 150, 20), &top, 13));
    ip.SetAddress(127, 0, 0, 2);
    DWORD addr = 0;
    // The result is the number of filled fields, 4. The address packs as 7F 00 00 02, which is
    // 0x7F000002.
    EXPECT_EQ(ip.GetAddress(addr), 4);
    EXPECT_EQ(addr, 0x7F000002u);
    ip.ClearAddress();
    EXPECT_TRUE(ip.IsBlank());

    // Slider and progress ranges.
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD, CRect(0, 0, 150, 20), &top, 14));
    slider.SetRange(0, 190);
    // Beyond the range on purpose: 250 is held to the upper limit, 190.
    slider.SetPos(250);
    EXPECT_EQ(slider.GetPos(), 190);
    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_CHILD, CRect(0, 0, 150, 20), &top, 15));
    progress.SetRange(0, 100);
    progress.SetPos(40);
    EXPECT_EQ(progress.GetPos(), 40);

    // A button's state is the pushed look only; its check is separate.
    CButton check;
    ASSERT_TRUE(check.Create("c", WS_CHILD | BS_AUTOCHECKBOX, CRect(0, 0, 50, 20), &top, 16));
    check.SetState(TRUE);
    EXPECT_TRUE(check.GetState() & BST_PUSHED);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    check.SetState(FALSE);
    EXPECT_FALSE(check.GetState() & BST_PUSHED);

    // Subclassing runs PreSubclassWindow first, both ways: a bitmap button makes itself owner-drawn.
    CBitmapButton made, taken;
    ASSERT_TRUE(made.Create("b", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 30, 20), &top, 18));
    // The style is masked to the button type, since the type is a number in the low bits and not a
    // set of separate flags.
    EXPECT_EQ(made.GetStyle() & BS_TYPEMASK, (DWORD)BS_OWNERDRAW);
    HWND hPlain = ::CreateWindowExA(0, "BUTTON", "p", WS_CHILD | BS_PUSHBUTTON, 0, 0, 30, 20, top.m_hWnd, (HMENU)19,
                                    nullptr, nullptr);
    // Finds the plain button by id 19 under top and ties it to the object; from then on the
    // permanent map leads from its handle to taken.
    ASSERT_TRUE(taken.SubclassDlgItem(19, &top));
    EXPECT_EQ(taken.m_hWnd, hPlain);
    EXPECT_EQ(taken.GetStyle() & BS_TYPEMASK, (DWORD)BS_OWNERDRAW);
    EXPECT_EQ(CWnd::FromHandlePermanent(hPlain), &taken);

    // Tree and image list.
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 150, 100), &top, 17));
    HTREEITEM root = tree.InsertItem("2026-03-04");
    HTREEITEM leaf = tree.InsertItem("12:00", root);
    tree.SetItemData(leaf, data);
    EXPECT_EQ(tree.GetItemData(leaf), data);
    EXPECT_EQ(tree.GetChildItem(root), leaf);
    EXPECT_STREQ((LPCSTR)tree.GetItemText(leaf), "12:00");
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2));
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CBitmap strip;
    ASSERT_TRUE(strip.CreateCompatibleBitmap(&screen, 32, 16));
    ::ReleaseDC(nullptr, screen.Detach());
    // The strip is 32 pixels wide and an image 16, so one Add yields two images and returns the
    // index of the first. White is the colour turned transparent.
    EXPECT_EQ(images.Add(&strip, RGB(255, 255, 255)), 0);
    EXPECT_EQ(images.GetImageCount(), 2);

    top.DestroyWindow();
}

TEST_F(FrameworkTest, FileDialogFilterForm)
{
    struct Case {
        const char* bars;
        // Built with explicit lengths, 48 and 20, because a plain literal would stop at its first
        // NUL. Each bar turns into a NUL and two more follow: the first filter ends in two bars
        // and so in four NULs, the second has none at its end and gets two.
        std::string want;
    } cases[] = {
        {"Recordings (*.qv2)|*.qv2|All Files (*.*)|*.*||",
         std::string("Recordings (*.qv2)\0*.qv2\0All Files (*.*)\0*.*\0\0\0\0", 48)},
        {"Text (*.txt)|*.txt", std::string("Text (*.txt)\0*.txt\0\0", 20)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileDialog::ConvertFilter(c.bars), c.want) << c.bars;
    // The dialog is never opened; name, extension and title are worked out from the path given
    // here.
    CFileDialog dlg(FALSE, "txt", "C:\\logs\\event.txt", OFN_OVERWRITEPROMPT, "Text (*.txt)|*.txt||");
    EXPECT_STREQ(dlg.m_ofn.lpstrDefExt, "txt");
    EXPECT_STREQ(dlg.m_ofn.lpstrFile, "C:\\logs\\event.txt");
    EXPECT_STREQ((LPCSTR)dlg.GetFileName(), "event.txt");
    EXPECT_STREQ((LPCSTR)dlg.GetFileExt(), "txt");
    EXPECT_STREQ((LPCSTR)dlg.GetFileTitle(), "event");
}

}  // namespace

namespace {

// Answers each visible dialog among the enumerated windows. The command is posted, so it is
// handled by the box's loop after the enumeration has returned.
BOOL CALLBACK PressOkOnBox(HWND h, LPARAM)
{
    // A longer class name is cut to 15 characters, which still cannot match the short one sought.
    char cls[16] = "";
    ::GetClassNameA(h, cls, sizeof cls);
    if (std::strcmp(cls, "#32770") == 0 && ::IsWindowVisible(h))
        ::PostMessageA(h, WM_COMMAND, IDOK, 0);
    return TRUE;
}

// Runs from inside the message box's own loop, which dispatches the timer, and looks only at
// windows of this thread.
void CALLBACK CloseBoxTimer(HWND, UINT, UINT_PTR, DWORD)
{
    ::EnumThreadWindows(::GetCurrentThreadId(), PressOkOnBox, 0);
}

TEST_F(FrameworkTest, RealMessageBoxLoopStillPreTranslates)
{
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // Both messages are queued before the box opens and nothing pumps in between, so the box's
    // loop has to handle them the way the main loop would.
    w.PostMessage(WM_APP + 5);
    ::PostThreadMessageA(::GetCurrentThreadId(), WM_APP + 6, 0, 0);
    // The timer belongs to no window, so its id is the return value and is needed to kill it. It
    // repeats, so a box that is not yet visible at the first tick is caught by a later one.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 300, CloseBoxTimer);
    EXPECT_EQ(AfxShowMessageBox(w.m_hWnd, "Real box", "Caption", MB_OK), IDOK);
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(TestApp().preTranslated, 1);
    EXPECT_EQ(TestApp().threadMessages, 1);
    EXPECT_EQ(AfxGetModalDepth(), 0);
    w.DestroyWindow();
}

}  // namespace

namespace {

class CCountingWnd : public CWnd {
public:
    // Counts arrivals of the deferred message; the test reads it after each pump.
    int closes = 0;
    LRESULT OnLater(WPARAM, LPARAM)
    {
        ++closes;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingWnd, CWnd)
    ON_MESSAGE(WM_APP + 7, OnLater)
END_MESSAGE_MAP()

TEST_F(FrameworkTest, PostWhenNotModalWaitsForTheLastModalLoop)
{
    CCountingWnd w;
    // A message-only window is enough, as it just has to receive posted messages.
    ASSERT_TRUE(w.CreateEx(0, nullptr, "later", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr));
    AfxPostWhenNotModal(w.m_hWnd, WM_APP + 7);  // no modal loop: posted at once
    PumpWaiting();
    EXPECT_EQ(w.closes, 1);
    {
        // Two nested scopes stand in for nested modal loops. Leaving the inner one takes the depth
        // from 2 to 1, which must not release the request; leaving the outer one does.
        CModalScope outer;
        {
            CModalScope inner;
            AfxPostWhenNotModal(w.m_hWnd, WM_APP + 7);
            AfxPostWhenNotModal(w.m_hWnd, WM_APP + 7);  // the same request once
        }
        PumpWaiting();
        EXPECT_EQ(w.closes, 1);  // still inside the outer loop
    }
    PumpWaiting();
    // The two equal requests made inside the scopes add one arrival, taking the count from 1 to 2.
    EXPECT_EQ(w.closes, 2);
    w.DestroyWindow();
}

}  // namespace

// Frame, view and document through the single-document template; command routing; closing under a
// modal box; print preview; tooltips.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/framework.h"
#include "tests/framework/resource.h"
#include "tests/framework/test_app.h"

namespace {

// One log shared by document, frame and view, so the tests can compare the order of events across
// the three objects. It is cleared in SetUp and again before each sequence that is compared.
std::vector<std::string> g_log;

// Command 501 is handled here alone and 503 here and in the view, which lets the routing test tell
// falling through from precedence.
class CTestDoc : public CDocument {
    DECLARE_DYNCREATE(CTestDoc)
public:
    // The log entry is the tests' evidence that the document object was really deleted when its
    // frame closed.
    ~CTestDoc() override { g_log.push_back("doc deleted"); }
    void OnDocCommand() { g_log.push_back("doc 501"); }
    void OnShared() { g_log.push_back("doc 503"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
    ON_COMMAND(501, OnDocCommand)
    ON_COMMAND(503, OnShared)
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CTestFrame)
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        if (!CFrameWnd::PreCreateWindow(cs))
            return FALSE;
        // The whole style is replaced, so the window has no caption or sizing border. Its client
        // area is then as wide as the window, and the view is expected to measure the full 404.
        cs.style = WS_POPUP | WS_VISIBLE;
        cs.x = cs.y = 0;
        cs.cx = 404;
        cs.cy = 304;
        return TRUE;
    }
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        // Logged before the base handler, so the entry precedes whatever the base class does while
        // building the frame.
        g_log.push_back("frame create");
        return CFrameWnd::OnCreate(lpcs);
    }
    void OnDestroy()
    {
        // Logged on entry. Windows sends WM_DESTROY to a parent before its children, so this entry
        // comes ahead of the view's.
        g_log.push_back("frame destroy");
        CFrameWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

class CTestView : public CView {
    DECLARE_DYNCREATE(CTestView)
public:
    // The printing overrides count their calls and keep the resolution and rectangle they were
    // given, so the preview test can compare them with the preview's own device context.
    int initialUpdates = 0, begins = 0, ends = 0, prints = 0, printDpi = 0;
    CRect printRect;
    // Both controls are members of the view, so references to them are valid just as long as the
    // view object is.
    CToolTipCtrl m_toolTip;
    CButton m_button;
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override
    {
        ++initialUpdates;
        CView::OnInitialUpdate();
        // The button is made a child of the view, whose window exists by the time of the initial
        // update. The tool tip tests later use this button as their tool.
        m_button.Create("tip", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40), this, IDC_TIP_BUTTON);
        m_toolTip.Create(this);
    }
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        // The one-page limit is set before DoPreparePrinting, so it is already in the info when
        // printing is prepared.
        pInfo->SetMaxPage(1);
        return DoPreparePrinting(pInfo);
    }
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override
    {
        ++begins;
        CView::OnBeginPrinting(pDC, pInfo);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        ++prints;
        printDpi = pDC->GetDeviceCaps(LOGPIXELSX);
        printRect = pInfo->m_rectDraw;
        pDC->TextOut(100, 100, CString("page"));
    }
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override
    {
        ++ends;
        CView::OnEndPrinting(pDC, pInfo);
    }
    void OnDestroy()
    {
        g_log.push_back("view destroy");
        CView::OnDestroy();
    }
    void OnViewCommand() { g_log.push_back("view 500"); }
    void OnShared() { g_log.push_back("view 503"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestView, CView)
BEGIN_MESSAGE_MAP(CTestView, CView)
    ON_WM_DESTROY()
    ON_COMMAND(500, OnViewCommand)
    ON_COMMAND(503, OnShared)
END_MESSAGE_MAP()

class CRoutingApp : public CTestApp {};

class DocViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp().Reset();
        g_log.clear();
    }
    void TearDown() override
    {
        // A test that stopped early can leave its frame open. It is destroyed before the reset, so
        // a quit that results from it does not reach the next test. After a normal close the
        // pointer is null and nothing is done.
        if (CWnd* p = AfxGetMainWnd())
            p->DestroyWindow();
        TestApp().Reset();
    }
    // Opens a new document by the route a program start takes: register the template, then process
    // a default command line. Returns null when that fails, so callers must check before using the
    // frame.
    CTestFrame* OpenNew()
    {
        TestApp().AddDocTemplate(new CSingleDocTemplate(IDR_TEST_DOC, RUNTIME_CLASS(CTestDoc),
                                                        RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CTestView)));
        CCommandLineInfo info;
        if (!TestApp().ProcessShellCommand(info))
            return nullptr;
        // The cast is unchecked; it relies on the template's frame class being the one that became
        // the main window.
        return (CTestFrame*)AfxGetMainWnd();
    }
};

TEST_F(DocViewTest, FileNewBuildsFrameViewAndDocument)
{
    CTestFrame* pFrame = OpenNew();
    ASSERT_NE(pFrame, nullptr);
    EXPECT_TRUE(pFrame->IsKindOf(RUNTIME_CLASS(CTestFrame)));
    CString title;
    pFrame->GetWindowText(title);
    EXPECT_STREQ((LPCSTR)title, "FwTest");  // the style no longer asks for the document's title
    char cls[64] = "";
    ::GetClassNameA(pFrame->m_hWnd, cls, sizeof cls);
    EXPECT_EQ(std::string(cls).substr(0, 3), "Afx");
    // The view is found as the child with the first pane's ID, and must be the same object as the
    // frame's active view.
    CWnd* pChild = pFrame->GetDlgItem(AFX_IDW_PANE_FIRST);
    ASSERT_NE(pChild, nullptr);
    auto* pView = (CTestView*)pChild;
    ASSERT_TRUE(pView->IsKindOf(RUNTIME_CLASS(CTestView)));
    EXPECT_EQ(pFrame->GetActiveView(), pView);
    EXPECT_TRUE(pView->GetExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_EQ(pView->initialUpdates, 1);
    ASSERT_NE(pView->GetDocument(), nullptr);
    EXPECT_TRUE(pView->GetDocument()->IsKindOf(RUNTIME_CLASS(CTestDoc)));
    CRect rc;
    pView->GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 404);
    EXPECT_EQ(CRuntimeClass::FromName("CTestView"), RUNTIME_CLASS(CTestView));

    // Commands: view, then document, then application; the view wins where both handle one.
    g_log.clear();
    // 500 is known to the view alone, 501 reaches the document because the view has no entry for
    // it, and 503 stops at the view, so "doc 503" must not appear. The commands are sent, so the
    // log is filled in this order.
    for (UINT id : {500u, 501u, 503u})
        pFrame->SendMessage(WM_COMMAND, id);
    pFrame->SendMessage(WM_COMMAND, ID_APP_ABOUT);  // nobody: ignored
    std::vector<std::string> want = {"view 500", "doc 501", "view 503"};
    EXPECT_EQ(g_log, want);

    // Closing: the document goes with its frame, frame destroyed before view; the loop is told to end.
    g_log.clear();
    // Sent, so the frame, view and document are gone when the call returns. pFrame and pView must
    // not be used after this line.
    pFrame->SendMessage(WM_CLOSE);
    want = {"frame destroy", "view destroy", "doc deleted"};
    EXPECT_EQ(g_log, want);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    // PumpMessage returns false on taking the quit, and the quit then stays recorded as pending.
    EXPECT_FALSE(TestApp().PumpMessage());
    EXPECT_TRUE(TestApp().IsQuitPending());
}

// Three requests to close arrive while a box is open: a posted WM_CLOSE, the exit command and a
// direct OnAppExit. The frame has to survive them all until the box has returned.
TEST_F(DocViewTest, CloseDuringMessageBoxWaitsForTheBox)
{
    CTestFrame* pFrame = OpenNew();
    ASSERT_NE(pFrame, nullptr);
    // The raw handle is kept because pFrame may no longer be valid once the frame is destroyed,
    // while IsWindow can still be asked about a handle.
    HWND hFrame = pFrame->m_hWnd;
    bool aliveInside = false;
    {
        CScriptedMessageBoxes boxes;
        // Runs while AfxMessageBox is still on the stack. Pumping inside it gives the closes a
        // chance to destroy the frame too early.
        boxes.whileOpen = [&](const AfxMessageBoxCall&) {
            ::PostMessageA(hFrame, WM_CLOSE, 0, 0);
            PumpWaiting();
            ::SendMessageA(hFrame, WM_COMMAND, ID_APP_EXIT, 0);  // an exit is a close too
            TestApp().OnAppExit();
            PumpWaiting();
            aliveInside = ::IsWindow(hFrame) != FALSE;
        };
        AfxMessageBox("Stop?", MB_YESNO);
    }
    EXPECT_TRUE(aliveInside);
    EXPECT_TRUE(::IsWindow(hFrame));  // nothing happens until the posted close is taken
    PumpWaiting();
    EXPECT_FALSE(::IsWindow(hFrame));
    // The three requests must result in one destruction, not one each.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "frame destroy"), 1);
    EXPECT_TRUE(TestApp().IsQuitPending());
}

TEST_F(DocViewTest, PrintPreviewDrawsThePageAndEnds)
{
    CTestFrame* pFrame = OpenNew();
    ASSERT_NE(pFrame, nullptr);
    auto* pView = (CTestView*)pFrame->GetActiveView();
    pView->OnFilePrintPreview();
    CPreviewWnd* pPreview = AfxGetPrintPreview();
    ASSERT_NE(pPreview, nullptr);
    EXPECT_EQ(pView->begins, 1);
    EXPECT_FALSE(pView->IsWindowVisible());  // the page is what shows
    // Forces the paint now rather than when the queue is next idle, so OnPrint has run before the
    // counter is read. The check asks for at least one call because a window can be painted more
    // than once.
    pPreview->UpdateWindow();
    EXPECT_GE(pView->prints, 1);
    // Without a printer the page is the virtual one; with one, the printer's.
    int dpi = pPreview->m_dc.GetDeviceCaps(LOGPIXELSX);
    EXPECT_EQ(pView->printDpi, dpi);
    EXPECT_EQ(pView->printRect,
              CRect(0, 0, pPreview->m_dc.GetDeviceCaps(HORZRES), pPreview->m_dc.GetDeviceCaps(VERTRES)));
    // With no printer the page is made up from fixed constants, so exact values can be checked; a
    // real printer's resolution and size depend on the machine.
    if (pPreview->m_pInfo->m_bNoPrinter) {
        EXPECT_EQ(dpi, CPreviewDC::kVirtualDpi);
        EXPECT_EQ(pView->printRect.Width(), CPreviewDC::kVirtualWidth);
    }
    CRect page = pPreview->PageRect();
    EXPECT_FALSE(page.IsRectEmpty());
    // Closing the preview must end the print job once, to match the single begin, and show the
    // view again.
    HWND hClose = ::GetDlgItem(pPreview->m_hWnd, CPreviewWnd::IDC_PREVIEW_CLOSE);
    ::SendMessageA(hClose, BM_CLICK, 0, 0);
    EXPECT_EQ(AfxGetPrintPreview(), nullptr);
    EXPECT_EQ(pView->ends, 1);
    EXPECT_TRUE(pView->IsWindowVisible());
}

TEST_F(DocViewTest, PrintWithoutPrinterIsReported)
{
    CTestFrame* pFrame = OpenNew();
    ASSERT_NE(pFrame, nullptr);
    auto* pView = (CTestView*)pFrame->GetActiveView();
    PRINTDLGA pd = {};
    pd.lStructSize = sizeof pd;
    // Asks for the default printer without showing the dialog. Success means one is installed, and
    // then the situation under test cannot arise.
    pd.Flags = PD_RETURNDEFAULT;
    if (::PrintDlgA(&pd))
        GTEST_SKIP() << "a printer is installed here";
    // Printing directly, and through the print dialog, which is not shown at all: one box of ours either way.
    for (BOOL direct : {TRUE, FALSE}) {
        // A fresh recorder for each pass, so the count of one box applies to that path alone.
        CScriptedMessageBoxes boxes;
        boxes.Answer(IDOK);
        CPrintInfo info;
        info.m_bDirect = direct;
        EXPECT_FALSE(pView->DoPreparePrinting(&info)) << direct;
        ASSERT_EQ(boxes.calls.size(), 1u) << direct;
        EXPECT_NE(boxes.calls[0].text.Find("No printer"), -1);
        EXPECT_EQ(info.m_pd.hDC, nullptr);
    }
    // A failed preparation must not lead to OnBeginPrinting on either path.
    EXPECT_EQ(pView->begins, 0);
}

TEST_F(DocViewTest, ToolTipTextIsReplacedOnReAdd)
{
    CTestFrame* pFrame = OpenNew();
    ASSERT_NE(pFrame, nullptr);
    auto* pView = (CTestView*)pFrame->GetActiveView();
    CToolTipCtrl& tip = pView->m_toolTip;
    ASSERT_NE(tip.m_hWnd, nullptr);
    // The tool is identified by its window, not its text. Adding the same button again must
    // therefore replace the text and leave the count at 1.
    EXPECT_TRUE(tip.AddTool(&pView->m_button, "Remote View"));
    EXPECT_EQ(tip.GetToolCount(), 1);
    EXPECT_STREQ((LPCSTR)tip.GetText(&pView->m_button), "Remote View");
    EXPECT_TRUE(tip.AddTool(&pView->m_button, "Fernansicht"));  // the same tool, another language
    EXPECT_EQ(tip.GetToolCount(), 1);
    EXPECT_STREQ((LPCSTR)tip.GetText(&pView->m_button), "Fernansicht");
    TTTOOLINFOA ti = {};
    // The size of the structure without its newest field, which older versions of the common
    // controls accept too; they reject a size they do not know.
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    // A tool is looked up by the pair of owning window and ID. Since the tool is itself a window,
    // the ID is the button's handle, which the TTF_IDISHWND check confirms.
    ti.hwnd = pView->m_hWnd;
    ti.uId = (UINT_PTR)pView->m_button.m_hWnd;
    ASSERT_TRUE(tip.SendMessage(TTM_GETTOOLINFOA, 0, (LPARAM)&ti));
    EXPECT_TRUE(ti.uFlags & TTF_IDISHWND);
    MSG msg = {pView->m_button.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), ::GetTickCount(), {15, 15}};
    tip.RelayEvent(&msg);  // accepted without a tool window of its own
}

}  // namespace

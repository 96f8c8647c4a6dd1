// The picture area as a real window under Wine: pictures drawn through DrawDib in each pane's place, the
// selection frame and its colours, clicks that select nothing, captions in Remote View, and the reset.
#include "app/MainFrm.h"
#include "app/OvrinView.h"
#include "app/ViewChannels.h"

#include "config/LangString.h"
#include "framework/MessageBox.h"
#include "tests/support/FileDialogDriver.h"
#include "tests/support/Pump.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

HANDLE g_hSingleInstanceMutex = nullptr;  // the shell's global, which the frame code links against

namespace {

// The snapshot keeps its path in the profile, so these tests need an application with a registry key.
CWinApp* App() { return TestApp("OvrinBoardTest"); }

bool Near(COLORREF c, int r, int g, int b, int tolerance = 6)
{
    return std::abs(GetRValue(c) - r) <= tolerance && std::abs(GetGValue(c) - g) <= tolerance &&
           std::abs(GetBValue(c) - b) <= tolerance;
}

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = static_cast<COvrinView*>(RUNTIME_CLASS(COvrinView)->CreateObject());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->CreateEx(0, nullptr, "board test", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr));
        g_pView = view;
        SIZE size = {650, 490};
        POINT pos = {9, 9};
        ASSERT_TRUE(view->m_videoBoard.Create(1025, &size, &pos, view));
        board = &view->m_videoBoard;
        PumpFor(300);
    }
    void TearDown() override
    {
        if (view && view->m_hWnd)
            view->DestroyWindow();  // the view deletes itself with its window
        g_pView = nullptr;
    }
    // Lays out channels as the split handlers do: the k-th displayed channel takes position k.
    void Show(int mode, int split, uint16_t displayed, uint16_t present)
    {
        view->m_nMode = mode;
        view->m_nSplit = split;
        view->m_wDisplayedMask = displayed;
        view->m_wPresentMask = present;
        view->m_wAvailableMask = present;
        board->ResetSelection();
        board->SetPaneSize(split);
        int k = 0;
        for (int ch = 0; ch < 16; ++ch) {
            if (!(displayed & (1u << ch)))
                continue;
            const PanePoint p = PanePosition(SplitMode(split), k++);
            view->m_panes[ch].Place(p.x, p.y);
        }
        board->Invalidate(TRUE);
        board->UpdateWindow();
        PumpFor(200);
    }
    COLORREF At(int x, int y)
    {
        HDC dc = ::GetDC(board->m_hWnd);
        COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(board->m_hWnd, dc);
        return c;
    }
    COvrinView* view = nullptr;
    CVideoBoard* board = nullptr;
};

TEST_F(BoardTest, DrawsEachPanePictureBottomUpInItsPlace)
{
    Show(MODE_REMOTE_PLAYBACK, SPLIT_4, 0x0003, 0x0003);
    EXPECT_EQ(board->PaneWidth(), 320);
    EXPECT_EQ(board->BitmapInfo()->biWidth, 320);
    EXPECT_EQ(board->BitmapInfo()->biHeight, 240);
    EXPECT_EQ(board->BitmapInfo()->biSizeImage, 921600u);  // stays the 640 x 480 value
    // The pane's test pattern rises from 8 at its bottom row to 247 at its top row.
    EXPECT_TRUE(Near(At(100, 5), 246, 246, 246)) << std::hex << At(100, 5);
    EXPECT_TRUE(Near(At(100, 243), 8, 8, 8)) << std::hex << At(100, 243);
    EXPECT_TRUE(Near(At(400, 5), 246, 246, 246)) << std::hex << At(400, 5);
    EXPECT_EQ(At(100, 400), RGB(0, 0, 0));  // no third channel: the lower half stays black
    EXPECT_EQ(At(2, 2), RGB(0, 0, 0));
}

TEST_F(BoardTest, SelectionFrameMovesAndClicksWithoutAPaneDoNothing)
{
    Show(MODE_REMOTE_PLAYBACK, SPLIT_4, 0x0003, 0x0003);
    board->SelectPaneAt(400, 100);
    EXPECT_EQ(view->m_wSelectedChannel, 1);
    PumpFor(50);
    // Pane 1 at (326, 4): the frame's right edge at x 647, bottom at y 245, cyan in playback.
    EXPECT_EQ(At(647, 100), RGB(0, 255, 255));
    EXPECT_EQ(At(500, 245), RGB(0, 255, 255));
    // The lower half has no pane: nothing changes.
    board->SelectPaneAt(100, 400);
    EXPECT_EQ(view->m_wSelectedChannel, 1);
    board->SelectPaneAt(100, 100);
    EXPECT_EQ(view->m_wSelectedChannel, 0);
    EXPECT_EQ(At(647, 100), RGB(0, 0, 0));  // the old frame is erased
    EXPECT_EQ(At(325, 100), RGB(0, 255, 255));
    board->SelectPaneAt(10, 10);  // the selected pane again: deselected
    EXPECT_EQ(view->m_wSelectedChannel, kNoChannel);
    EXPECT_EQ(At(325, 100), RGB(0, 0, 0));
    // A layout value that is none of the four selects nothing.
    view->m_nSplit = 9;
    board->SelectPaneAt(10, 10);
    EXPECT_EQ(view->m_wSelectedChannel, kNoChannel);
}

TEST_F(BoardTest, RemoteViewCaptionsAndTheAbsentChannel)
{
    // Channel 1 present (its site is idle: no session), channel 2 displayed but absent.
    Show(MODE_REMOTE_VIEW, SPLIT_4, 0x0003, 0x0001);
    EXPECT_EQ(board->GetPaneState(0), PANE_DISCONNECTED);
    EXPECT_EQ(board->GetPaneState(1), PANE_ABSENT);
    // White caption text somewhere in each pane's 35-pixel band.
    auto whiteIn = [&](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (At(x, y) == RGB(255, 255, 255))
                    return true;
        return false;
    };
    EXPECT_TRUE(whiteIn(100, 210, 230, 245));
    EXPECT_TRUE(whiteIn(460, 210, 520, 245));
    board->SelectPaneAt(400, 100);  // absent: cannot be selected
    EXPECT_EQ(view->m_wSelectedChannel, kNoChannel);
    board->SelectPaneAt(100, 100);
    EXPECT_EQ(view->m_wSelectedChannel, 0);
    PumpFor(50);
    EXPECT_EQ(At(325, 100), RGB(255, 0, 0));  // disconnected: red

    board->ResetSelection();
    EXPECT_EQ(view->m_wSelectedChannel, kNoChannel);
    EXPECT_EQ(board->GetPaneState(0), 0);
    EXPECT_EQ(board->GetPaneState(1), 0);
}

TEST_F(BoardTest, PaneSizeFollowsTheLayoutAndKeepsItForOtherValues)
{
    board->SetPaneSize(SPLIT_16);
    EXPECT_EQ(board->PaneWidth(), 160);
    EXPECT_EQ(board->PaneHeight(), 120);
    board->SetPaneSize(-1);
    EXPECT_EQ(board->PaneWidth(), 160);
    EXPECT_EQ(board->BitmapInfo()->biHeight, 120);
    board->SetPaneSize(SPLIT_1);
    EXPECT_EQ(board->PaneWidth(), 640);
    EXPECT_EQ(board->BitmapInfo()->biWidth, 640);
}

TEST_F(BoardTest, SlideFrameEnclosesTheFourPictures)
{
    Show(MODE_LOCAL_PLAYBACK, SPLIT_SLIDE, 0x0010, 0x0010);
    board->SelectPaneAt(300, 250);
    EXPECT_EQ(view->m_wSelectedChannel, 4);
    PumpFor(50);
    // The strip at (2, 185): right edge at 2 + 4 x 160 + 7, separators at 1 + 162k.
    EXPECT_EQ(At(649, 250), RGB(0, 255, 255));
    EXPECT_EQ(At(163, 250), RGB(0, 255, 255));
    EXPECT_EQ(At(487, 250), RGB(0, 255, 255));
}

TEST_F(BoardTest, WaitDispatchesWhileItWaits)
{
    // A view message posted before and one posted by a timer during the wait both run inside it.
    view->m_nMode = MODE_REMOTE_VIEW;
    view->PostMessage(WM_VIEW_RESET, 0, 0);
    CMainFrame::WaitPumpingMessages(0);
    EXPECT_EQ(view->m_nMode, MODE_IDLE);
    view->m_nMode = MODE_REMOTE_VIEW;
    static HWND s_view;
    s_view = view->m_hWnd;
    ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        ::PostMessageA(s_view, WM_VIEW_RESET, 0, 0);
    });
    const DWORD start = ::GetTickCount();
    CMainFrame::WaitPumpingMessages(300);
    const DWORD took = ::GetTickCount() - start;
    EXPECT_EQ(view->m_nMode, MODE_IDLE);
    EXPECT_GE(took, 290u);
    EXPECT_LT(took, 3000u);
}

TEST_F(BoardTest, ToolTipsTakeTheNewLanguageInPlace)
{
    ASSERT_TRUE(view->m_toolTip.Create(view));
    SIZE size = {31, 31};
    POINT pos = {55, 521};
    view->m_btnHelp.Create(3005, &size, &pos, view);
    SystemSettings settings = {};
    settings.uiLanguage = 1033;
    SetLangStringSettings(&settings);
    view->AddToolTips();
    EXPECT_EQ(std::string(view->m_toolTip.GetText(&view->m_btnHelp)), "Help");
    const int tools = view->m_toolTip.GetToolCount();
    EXPECT_GE(tools, 1);
    settings.uiLanguage = 1031;
    view->AddToolTips();
    EXPECT_EQ(std::string(view->m_toolTip.GetText(&view->m_btnHelp)), "Hilfe");
    EXPECT_EQ(view->m_toolTip.GetToolCount(), tools);  // the same tool, with its new text
    SetLangStringSettings(nullptr);
}

// The session messages answer with their results: a site selection 1, a connect that opened no session 0 (after
// the reset and the notice). Without a session window no login runs and nothing connects.
TEST_F(BoardTest, SiteSelectionAndConnectAnswerWithTheirResults)
{
    CScriptedMessageBoxes boxes;
    SystemSettings settings = {};
    settings.uiLanguage = 1033;
    SetLangStringSettings(&settings);
    view->m_nMode = MODE_REMOTE_VIEW;
    EXPECT_EQ(view->SendMessage(WM_VIEW_SELECT_SITE, 0, 0), 1);
    EXPECT_EQ(view->m_nMode, MODE_IDLE);  // no login could run: back to idle
    EXPECT_TRUE(boxes.calls.empty());

    view->m_nMode = MODE_REMOTE_VIEW;
    EXPECT_EQ(view->SendMessage(WM_VIEW_CONNECT, 0, 0), 0);
    EXPECT_EQ(view->m_nMode, MODE_IDLE);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(std::string(boxes.calls[0].text), "No connection Quarvello!");
    EXPECT_EQ(std::string(boxes.calls[0].caption), "Information");
    SetLangStringSettings(nullptr);
}

// In Remote View the PTZ mode survives a move of the selection and goes off with a click on the selected pane.
TEST_F(BoardTest, PtzModeStaysWhenTheSelectionMovesAndGoesOffWithTheDeselection)
{
    Show(MODE_REMOTE_VIEW, SPLIT_4, 0x0003, 0x0003);
    board->SelectPaneAt(100, 100);
    ASSERT_EQ(view->m_wSelectedChannel, 0);
    view->m_nPtzMode = PTZ_ZOOM;
    board->SelectPaneAt(400, 100);
    EXPECT_EQ(view->m_wSelectedChannel, 1);
    EXPECT_EQ(view->m_nPtzMode, PTZ_ZOOM);
    board->SelectPaneAt(400, 100);
    EXPECT_EQ(view->m_wSelectedChannel, kNoChannel);
    EXPECT_EQ(view->m_nPtzMode, PTZ_NONE);
}

// Runs the picture area's snapshot with the Save As dialog answered by `reply` (empty: Cancel).
void SaveSnapshotAnswering(CVideoBoard* board, const std::string& reply)
{
    const UINT_PTR timer = FileDialogDriver::Arm(reply);
    board->SaveSnapshot();
    ::KillTimer(nullptr, timer);
}

std::string TempPath(const char* name)
{
    char dir[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + name;
}

uint32_t Le32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// The snapshot is the board as shown, as a bitmap file where the operator chose; a cancelled dialog writes
// nothing and keeps the remembered path.
TEST_F(BoardTest, SnapshotSavesTheBoardWhereChosenAndCancelKeepsEverything)
{
    CWinApp* app = App();
    SystemSettings settings = {};
    settings.uiLanguage = 1033;
    SetLangStringSettings(&settings);
    Show(MODE_REMOTE_PLAYBACK, SPLIT_4, 0x0001, 0x0001);

    const std::string chosen = TempPath("board_snapshot.bmp");
    ::DeleteFileA(chosen.c_str());
    SaveSnapshotAnswering(board, chosen);
    ASSERT_TRUE(FileDialogDriver::answered);
    EXPECT_EQ(FileDialogDriver::shownFilter, "Bitmap Files");
    EXPECT_STREQ(app->GetProfileString("Settings", "BmpFile", "?"), chosen.c_str());
    std::ifstream in(chosen, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ASSERT_EQ(file.size(), 956534u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Le32(file, 2), 956534u);
    EXPECT_EQ(Le32(file, 10), 54u);
    EXPECT_EQ(Le32(file, 18), 650u);
    EXPECT_EQ(Le32(file, 22), 490u);
    EXPECT_EQ(Le32(file, 34), 956480u);
    // Bottom-up rows of 1,952 bytes: the pane's bright top row near the top of the board, black below it.
    auto pixel = [&](int x, int y) { return file.substr(54 + size_t(489 - y) * 1952 + size_t(x) * 3, 3); };
    const std::string top = pixel(100, 5);
    EXPECT_TRUE(Near(RGB(uint8_t(top[2]), uint8_t(top[1]), uint8_t(top[0])), 246, 246, 246));
    EXPECT_EQ(pixel(100, 400), std::string(3, '\0'));

    // The dialog offers the remembered path again; cancelled, nothing is written there.
    ::DeleteFileA(chosen.c_str());
    SaveSnapshotAnswering(board, "");
    ASSERT_TRUE(FileDialogDriver::answered);
    EXPECT_EQ(::GetFileAttributesA(chosen.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_STREQ(app->GetProfileString("Settings", "BmpFile", "?"), chosen.c_str());
    SetLangStringSettings(nullptr);
}

}  // namespace

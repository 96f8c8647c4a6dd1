// The main view's controls as the program makes them, under Wine: every control id the mode, split, camera and
// playback handlers address reaches the window with that id, and every skinned button on the view can be
// addressed by its id.
#include "link/SessionWindow.h"  // winsock2.h before windows.h

#include "app/OvrinView.h"
#include "app/ViewModes.h"
#include "app/ViewSurface.h"
#include "config/LangString.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

HANDLE g_hSingleInstanceMutex = nullptr;  // the shell's global, which the frame code links against

namespace {

struct Descendants {
    std::vector<HWND> all;
    static BOOL CALLBACK Add(HWND wnd, LPARAM self)
    {
        reinterpret_cast<Descendants*>(self)->all.push_back(wnd);
        return TRUE;
    }
};

class ViewControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = {};
        settings.uiLanguage = 1033;
        SetLangStringSettings(&settings);
        view = static_cast<COvrinView*>(RUNTIME_CLASS(COvrinView)->CreateObject());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(
            view->CreateEx(0, nullptr, "controls test", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr));
        g_pView = view;
        view->CreateMainControls();
        view->CreateLiveViewPanel();
        view->CreatePlaybackViewPanel();
        Descendants d;
        ::EnumChildWindows(view->m_hWnd, Descendants::Add, reinterpret_cast<LPARAM>(&d));
        children = d.all;
    }
    void TearDown() override
    {
        if (view && view->m_hWnd)
            view->DestroyWindow();  // the view deletes itself with its window
        g_pView = nullptr;
        SetLangStringSettings(nullptr);
    }
    // The view's window with this control id (the panels' buttons included); null when there is none.
    HWND Control(unsigned id) const
    {
        for (HWND c : children)
            if (unsigned(::GetDlgCtrlID(c)) == id)
                return c;
        return nullptr;
    }
    // The skinned button object that owns a window; null when none of the view's buttons does.
    CSkinButton* Owner(HWND wnd) const
    {
        for (CSkinButton* b : view->ToolTipButtons())
            if (b->m_hWnd == wnd)
                return b;
        return nullptr;
    }
    SystemSettings settings;
    COvrinView* view = nullptr;
    std::vector<HWND> children;
};

TEST_F(ViewControlsTest, EveryIdTheHandlersNameReachesItsWindow)
{
    // The ids of the mode control sets, and those the handlers set apart from them.
    std::set<unsigned> ids;
    int count = 0;
    const unsigned* set = ControlSetIds(&count);
    ids.insert(set, set + count);
    for (unsigned id :
         {ID_EXIT, ID_CONFIGURATION, ID_FULL_SCREEN, ID_IMAGE_SAVE, ID_IMAGE_PRINT, ID_SITE_CONNECT, ID_PAN_TILT,
          ID_ZOOM, ID_FOCUS, ID_PTZ_UP, ID_PTZ_DOWN, ID_PTZ_LEFT, ID_PTZ_RIGHT, ID_PLAY, ID_PAUSE, ID_STOP, ID_SELECT})
        ids.insert(id);
    ASSERT_GT(ids.size(), 50u);

    CViewSurface surface(view);
    for (unsigned id : ids) {
        HWND wnd = Control(id);
        ASSERT_NE(wnd, nullptr) << id;
        surface.EnableControl(id, false);
        EXPECT_FALSE(::IsWindowEnabled(wnd)) << id;
        surface.EnableControl(id, true);
        EXPECT_TRUE(::IsWindowEnabled(wnd)) << id;
        if (id == ID_TIME_SLIDER)
            continue;  // a slider has no checked state
        CSkinButton* button = Owner(wnd);
        ASSERT_NE(button, nullptr) << id;
        surface.SetButtonState(id, 1);
        EXPECT_EQ(button->GetState(), 1) << id;
        surface.SetButtonState(id, 0);
        EXPECT_EQ(button->GetState(), 0) << id;
    }
}

TEST_F(ViewControlsTest, EverySkinnedButtonOnTheViewAnswersToItsId)
{
    CViewSurface surface(view);
    int buttons = 0;
    for (HWND wnd : children) {
        char cls[32] = {};
        ::GetClassNameA(wnd, cls, sizeof cls);
        if (lstrcmpiA(cls, "Button") != 0)
            continue;
        const unsigned id = unsigned(::GetDlgCtrlID(wnd));
        CSkinButton* button = Owner(wnd);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(view->SkinButtonById(id), button) << id;
        surface.SetButtonState(id, 1);
        EXPECT_EQ(button->GetState(), 1) << id;
        surface.SetButtonState(id, 0);
        ++buttons;
    }
    EXPECT_EQ(buttons, 57);  // the three button tables of the main window
    EXPECT_EQ(view->SkinButtonById(ID_TIME_SLIDER), nullptr);
    EXPECT_EQ(view->SkinButtonById(0), nullptr);
}

}  // namespace

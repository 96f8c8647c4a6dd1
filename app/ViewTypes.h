// The main view's modes, states and message numbers, which the other subsystems name as well.
#pragma once
#include <windows.h>

#include "app/PlayState.h"
#include "app/ViewLogic.h"  // PtzMode

enum ViewMode { MODE_IDLE = -1, MODE_REMOTE_VIEW = 0, MODE_REMOTE_PLAYBACK = 1, MODE_LOCAL_PLAYBACK = 2 };

enum : UINT {
    WM_VIEW_CONNECT = WM_USER + 9,
    WM_VIEW_DISCONNECT = WM_USER + 10,
    WM_VIEW_RESET = WM_USER + 11,
    WM_VIEW_SELECT_SITE = WM_USER + 100,
    WM_VIEW_USER_LIST = WM_USER + 101,
    WM_VIEW_LOG_PAGE = WM_USER + 102,
    WM_VIEW_LOCAL_STEP = WM_USER + 104,
    WM_VIEW_COMMAND_LINE = WM_USER + 400,
};

enum : UINT { IDC_VIDEO_BOARD = 1025, IDC_INFO_BOARD = 1026, IDC_SETUP = 3102, IDC_FILE_LIST = 3214 };

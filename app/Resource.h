// Resource ids of the shell: the document template's menu, icon and strings, and the About dialog.
#pragma once

#define IDR_MAINFRAME 128
#define IDS_PROFILE_SECTION 130
#define IDD_ABOUTBOX 4100
#define IDC_ABOUT_CODEC 4101
#define IDC_ABOUT_CODEC_NAMES 4102
#define IDC_ABOUT_RECORDER 4103
#define IDC_ABOUT_RECORDER_NRT 4104
#define IDC_ABOUT_RECORDER_VZ 4105
#define IDC_ABOUT_MAKER 4106
#define IDC_ABOUT_YEAR 4107
#define IDS_ABOUT_CAPTION 7209
#define IDS_OK 9000
#define IDC_ANIMATION 5
#define IDB_TOP_BOTTOM 3000
#define IDB_SIDES 3001
#define IDB_ANIMATION_BACK 3344
#define IDR_ANIMATION 3343
#define IDC_BOARD_CURSOR 5901
#define IDC_VIEW_CURSOR 5902
#define IDD_SENSOR 5400

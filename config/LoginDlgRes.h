// Template and control ids of the login dialog.
#pragma once

#define IDD_LOGIN 5210
#define IDC_LOGIN_TARGET 5211
#define IDC_LOGIN_PASSWORD 5212
#define IDC_LOGIN_TARGET_LABEL 5213
#define IDC_LOGIN_PASSWORD_LABEL 5214
#define IDB_LOGIN_ICONS 3342

// The application object: start-up, the help switch, the single instance, the profile, the file types, the
// program's own options and the message through which other programs select a channel.
#pragma once

#include "framework/framework.h"

extern UINT g_uReceiveMessage;
extern HANDLE g_hSingleInstanceMutex;

class COvrinApp : public CWinApp {
public:
    COvrinApp();
    ~COvrinApp() override;
    BOOL InitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    afx_msg void OnAppAbout();
    LRESULT OnReceiveMessage(WPARAM wParam, LPARAM lParam);

protected:
    DECLARE_MESSAGE_MAP()
};

extern COvrinApp theApp;

// Parses the command line after the program name into the view's options; returns nKind + 1.
int ParseOptions(const CString& commandLine);
BOOL CreateSingleInstanceMutex(LPCSTR name, BOOL global);
BOOL ActivateRunningInstance();
BOOL IsWindowsVersionAtLeast(DWORD min9xMajor, DWORD min9xMinor, DWORD minNtMajor, DWORD minNtMinor,
                             DWORD minServicePack);
void RegisterFileTypes();
void HandleReceiveMessage(WPARAM wParam, LPARAM lParam);

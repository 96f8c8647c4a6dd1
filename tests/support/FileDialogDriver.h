// Answers the program's open/save file dialog from a thread timer while the dialog's own loop runs: records the
// file name and filter it shows, then types the answer and presses OK, or with an empty answer cancels.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

struct FileDialogDriver {
    static inline std::string shownName, shownFilter, answer;
    static inline bool answered = false;

    // Sets the answer and starts the timer; the caller kills it once the dialog's call has returned.
    static UINT_PTR Arm(const std::string& reply)
    {
        answer = reply;
        answered = false;
        return ::SetTimer(nullptr, 0, 100, Tick);
    }

    static BOOL CALLBACK FindDialog(HWND h, LPARAM out)
    {
        char cls[32] = {};
        ::GetClassNameA(h, cls, sizeof cls);
        if (std::strcmp(cls, "#32770") == 0 && ::IsWindowVisible(h) &&
            (::GetDlgItem(h, 0x47C) || ::GetDlgItem(h, 0x480))) {
            *reinterpret_cast<HWND*>(out) = h;
            return FALSE;
        }
        return TRUE;
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        HWND dlg = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dlg));
        if (!dlg || answered)
            return;
        ::KillTimer(nullptr, id);
        answered = true;
        const int nameBox = ::GetDlgItem(dlg, 0x47C) ? 0x47C : 0x480;
        char buf[MAX_PATH] = {};
        ::GetDlgItemTextA(dlg, nameBox, buf, sizeof buf);
        shownName = buf;
        buf[0] = 0;
        ::SendDlgItemMessageA(dlg, 0x470, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf));
        shownFilter = buf;
        const int button = answer.empty() ? IDCANCEL : IDOK;
        if (button == IDOK)
            ::SetDlgItemTextA(dlg, nameBox, answer.c_str());
        ::PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dlg, button)));
    }
};

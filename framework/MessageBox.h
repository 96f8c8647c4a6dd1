// The one message-box function. AfxMessageBox and CWnd::MessageBox both end here; it counts as a modal
// loop for the modal depth. Tests install a script that records each box and answers it.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <vector>

#include "framework/String.h"

struct AfxMessageBoxCall {
    HWND hOwner;
    CString text;
    CString caption;
    UINT type;
};

// Returns the answer (IDOK, IDYES, ...). An empty function restores real message boxes.
using AfxMessageBoxScript = std::function<int(const AfxMessageBoxCall&)>;
void AfxSetMessageBoxScript(AfxMessageBoxScript script);

// nullptr caption = the application's name.
int AfxShowMessageBox(HWND hOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType);
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// A test's script: records every box, answers from a queue (then with the box's first button), and can
// run a callback while the box counts as open.
class CScriptedMessageBoxes {
public:
    CScriptedMessageBoxes();
    ~CScriptedMessageBoxes();
    CScriptedMessageBoxes(const CScriptedMessageBoxes&) = delete;
    CScriptedMessageBoxes& operator=(const CScriptedMessageBoxes&) = delete;

    void Answer(int nResult) { m_answers.push_back(nResult); }
    std::function<void(const AfxMessageBoxCall&)> whileOpen;
    std::vector<AfxMessageBoxCall> calls;

    static int FirstButton(UINT nType);

private:
    std::deque<int> m_answers;
};

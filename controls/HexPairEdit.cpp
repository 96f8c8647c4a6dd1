/*
 * Asks HexPairOnChar what a typed character does and replays the answer on the edit window with
 * select, scroll and replace messages.
 */
#include "controls/HexPairEdit.h"

#include "controls/HexPairLogic.h"

BEGIN_MESSAGE_MAP(CHexPairEdit, CEdit)
    ON_WM_CHAR()
END_MESSAGE_MAP()

void CHexPairEdit::OnChar(UINT ch, UINT, UINT)
{
    HWND hwnd = GetSafeHwnd();
    DWORD start = 0, end = 0;
    ::SendMessageA(hwnd, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    const skin::HexPairAction action = skin::HexPairOnChar(ch, int(start), ::GetWindowTextLengthA(hwnd));
    for (const skin::HexPairReplace& r : action.replaces) {
        ::SendMessageA(hwnd, EM_SETSEL, WPARAM(r.start), LPARAM(r.end));
        ::SendMessageA(hwnd, EM_SCROLLCARET, 0, 0);
        ::SendMessageA(hwnd, EM_REPLACESEL, TRUE, LPARAM(r.text.c_str()));
    }
    // Set last, because each EM_REPLACESEL leaves the caret behind the text it inserted.
    if (action.moveCaret)
        ::SendMessageA(hwnd, EM_SETSEL, WPARAM(action.caret), LPARAM(action.caret));
}

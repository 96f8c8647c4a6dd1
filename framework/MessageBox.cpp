/*
 * Shows message boxes, or hands them to an installed script instead. The AfxMessageBox overloads
 * choose an owner window or load a string resource, then end in AfxShowMessageBox, which consults
 * one script shared by the whole program. CScriptedMessageBoxes installs itself as that script for
 * its lifetime.
 */
#include "framework/framework.h"

namespace {
AfxMessageBoxScript& Script()
{
    // Built on first use, so a static object may install a script before main.
    static AfxMessageBoxScript s;
    return s;
}
}  // namespace

void AfxSetMessageBoxScript(AfxMessageBoxScript script) { Script() = std::move(script); }

int AfxShowMessageBox(HWND hOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    CWinApp* pApp = AfxGetApp();
    if (!lpszCaption)
        lpszCaption = pApp && pApp->m_pszAppName ? pApp->m_pszAppName : "";
    CModalScope modal;
    if (Script()) {
        AfxMessageBoxCall call = {hOwner, lpszText ? lpszText : "", lpszCaption, nType};
        return Script()(call);
    }
    // Created after the script's early return, so it surrounds only a real box.
    CSystemModalScope filter;
    return ::MessageBoxA(hOwner, lpszText, lpszCaption, nType);
}

static HWND DefaultOwner()
{
    CWnd* pMain = AfxGetMainWnd();
    HWND h = pMain ? pMain->m_hWnd : nullptr;
    if (h && ::IsWindowEnabled(h))
        return ::GetLastActivePopup(h);
    // The main window is disabled under a modal dialog: the box belongs to the active window then.
    HWND active = ::GetActiveWindow();
    return active ? active : h;
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT)
{
    return AfxShowMessageBox(DefaultOwner(), lpszText, nullptr, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT)
{
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text, nType);
}

CScriptedMessageBoxes::CScriptedMessageBoxes()
{
    AfxSetMessageBoxScript([this](const AfxMessageBoxCall& call) {
        calls.push_back(call);
        if (whileOpen)
            whileOpen(call);
        // whileOpen has already run, so it can still queue the answer to this very box.
        if (m_answers.empty())
            return FirstButton(call.type);
        int r = m_answers.front();
        m_answers.pop_front();
        return r;
    });
}

// The script captured this, so it must go before the object does.
CScriptedMessageBoxes::~CScriptedMessageBoxes() { AfxSetMessageBoxScript(nullptr); }

int CScriptedMessageBoxes::FirstButton(UINT nType)
{
    // The mask drops icon and default-button flags: MB_YESNO | MB_ICONQUESTION still gives IDYES.
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return IDOK;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDYES;
    case MB_RETRYCANCEL:
        return IDRETRY;
    default:
        return IDOK;
    }
}

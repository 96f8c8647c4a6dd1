/*
 * Ties C++ objects to Win32 window handles and routes window messages to them through message
 * maps. CreateEx leaves the object in g_pWndInit, where a CBT hook picks it up, attaches it to the
 * new handle and installs AfxWndProc; SubclassWindow does the same for an existing window.
 * AfxWndProc finds the object in the permanent map and calls WindowProc, which tries the object's
 * handlers, then reflection to a child control, then the previous window procedure. The handle
 * maps, the current message and the hook state are shared without a lock, so they belong to the
 * thread that owns the windows.
 */
#include "framework/framework.h"

#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

std::unordered_map<HWND, CWnd*>& PermanentMap()
{
    // Never destroyed: objects with static lifetime may still look handles up at exit.
    static auto* map = new std::unordered_map<HWND, CWnd*>;
    return *map;
}

std::unordered_map<HWND, CWnd*>& TemporaryMap()
{
    // Never destroyed: objects with static lifetime may still look handles up at exit.
    static auto* map = new std::unordered_map<HWND, CWnd*>;
    return *map;
}

// The message being dispatched, for Default(); saved and restored around nested dispatches.
struct CurrentMessage {
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
CurrentMessage g_current = {};

// The object waiting for its handle. It is set just before CreateWindowExA and taken by the first
// window creation the hook sees.
CWnd* g_pWndInit = nullptr;
// Installed on first use and kept; while g_pWndInit is null the hook merely passes calls on.
HHOOK g_hCbtHook = nullptr;

}  // namespace

void FwDeleteTempGdiObjects();

LRESULT CALLBACK FwCbtHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_CREATEWND && g_pWndInit) {
        CWnd* pWnd = g_pWndInit;
        // Cleared before any further call, so that a window created from PreSubclassWindow or from
        // a WM_CREATE handler is not bound to the same object.
        g_pWndInit = nullptr;
        HWND hWnd = (HWND)wParam;
        // HCBT_CREATEWND comes before WM_NCCREATE and WM_CREATE, so attaching here lets the object
        // receive both.
        pWnd->Attach(hWnd);
        pWnd->PreSubclassWindow();
        WNDPROC old = (WNDPROC)::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
        // Storing AfxWndProc as the previous procedure would make DefWindowProc call back into the
        // object without end.
        if (old != AfxWndProc)
            pWnd->m_pfnSuper = old;
    }
    return ::CallNextHookEx(g_hCbtHook, nCode, wParam, lParam);
}

void AfxHookWindowCreate(CWnd* pWnd)
{
    if (!g_hCbtHook)
        g_hCbtHook = ::SetWindowsHookExA(WH_CBT, FwCbtHook, nullptr, ::GetCurrentThreadId());
    g_pWndInit = pWnd;
}

// TRUE means the hook has taken the object. Clearing the pointer matters after a failed creation,
// or the next unrelated window on this thread would be attached to it.
BOOL AfxUnhookWindowCreate()
{
    BOOL wasPending = g_pWndInit != nullptr;
    g_pWndInit = nullptr;
    return !wasPending;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A handle without a permanent object, such as one detached meanwhile, still gets the default
    // treatment.
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    CurrentMessage saved = g_current;
    g_current = {hWnd, message, wParam, lParam};
    LRESULT r = pWnd->WindowProc(message, wParam, lParam);
    g_current = saved;
    // A handler may have detached or deleted the object during WindowProc. The map is asked again
    // and only pointer values are compared, so pWnd is not dereferenced unless it is still
    // registered.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd) {
        // The window is gone: put the original procedure back, forget the handle, then let the object
        // clean up (frames and views delete themselves).
        if (pWnd->m_pfnSuper)
            ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)pWnd->m_pfnSuper);
        // Detach also clears m_pfnSuper, which is why the procedure is restored before it.
        pWnd->Detach();
        CWinApp* pApp = AfxGetApp();
        if (pApp && pApp->m_pMainWnd == pWnd) {
            pApp->m_pMainWnd = nullptr;
            ::PostQuitMessage(0);
        }
        // Must stay the last use of pWnd, as the object may delete itself here; the result is
        // already held in r.
        pWnd->PostNcDestroy();
    }
    return r;
}

// ---- CCmdTarget ------------------------------------------------------------------------------------------

CRuntimeClass* CCmdTarget::GetThisClass()
{
    static CRuntimeClass rc = {"CCmdTarget", (int)sizeof(CCmdTarget), nullptr,
                               []() -> CRuntimeClass* { return RUNTIME_CLASS(CObject); }};
    return &rc;
}
CRuntimeClass* CCmdTarget::GetRuntimeClass() const { return GetThisClass(); }

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The entry with a null pfn ends the table scan in FindMessageEntry, and the null base
    // function ends the walk up the class chain.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// For these messages the number alone does not pick a handler: the notification code must match
// too, and for the unreflected ones also the control ID.
static bool UsesCodeAndId(UINT nMsg)
{
    return nMsg == WM_COMMAND || nMsg == WM_NOTIFY || nMsg == WM_REFLECT_BASE + WM_COMMAND ||
           nMsg == WM_REFLECT_BASE + WM_NOTIFY;
}

// Walks from the given map toward the base classes and returns the first match, so a derived
// class's entry wins over its base's, and an earlier entry over a later one in the same table.
// Returns nullptr when the chain is exhausted.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode, UINT nID)
{
    bool reflected = nMsg == WM_REFLECT_BASE + WM_COMMAND || nMsg == WM_REFLECT_BASE + WM_NOTIFY;
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->pfn; ++e) {
            // Registered messages get their number at run time, so the entry points to a variable
            // that is read at lookup. The test against 0 keeps a variable not yet filled in from
            // matching WM_NULL.
            if (e->pRegistered) {
                if (*e->pRegistered == nMsg && nMsg != 0)
                    return e;
                continue;
            }
            if (e->nMessage != nMsg)
                continue;
            if (!UsesCodeAndId(nMsg))
                return e;
            if (e->nCode != nCode)
                continue;
            // An entry for IDs 100 to 105 takes 103. A reflected message has already reached the
            // control it concerns, so its ID is not checked.
            if (reflected || (nID >= e->nID && nID <= e->nLastID))
                return e;
        }
    }
    return nullptr;
}

// Returns what the handler's thunk reports, so a matching entry can still answer FALSE and let
// processing go on. *pResult is written whenever an entry was found, even then.
BOOL CCmdTarget::DispatchMapMessage(UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult, UINT nCode, UINT nID)
{
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), nMsg, nCode, nID);
    if (!e)
        return FALSE;
    LRESULT r = 0;
    BOOL handled = e->pfn(this, nMsg, wParam, lParam, &r);
    if (pResult)
        *pResult = r;
    return handled;
}

// Looks a command up by ID and code alone. The thunk gets the bare ID as wParam and the code as
// lParam, not the values of the original WM_COMMAND.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void*, void*)
{
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_COMMAND, (UINT)nCode, nID);
    if (!e)
        return FALSE;
    LRESULT r = 0;
    return e->pfn(this, WM_COMMAND, nID, (LPARAM)nCode, &r);
}

void CCmdTarget::BeginWaitCursor() { ::SetCursor(::LoadCursor(nullptr, IDC_WAIT)); }
void CCmdTarget::EndWaitCursor() { ::SetCursor(::LoadCursor(nullptr, IDC_ARROW)); }

// ---- CWnd: the map and creation --------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, entries};
    return &map;
}
const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// The derived parts are already gone here, so virtual calls made while the window is being
// destroyed reach CWnd's own versions.
CWnd::~CWnd()
{
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // The object dies before its window: destroy the window now, while the object can still answer.
        HWND h = m_hWnd;
        ::DestroyWindow(h);
        // Normally WM_NCDESTROY has detached the object by now. This covers the case where it has
        // not, so that neither the map nor the window keeps a reference to a dead object.
        if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
            if (m_pfnSuper)
                ::SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
            Detach();
        }
    }
}

HWND CWnd::GetSafeHwnd() const
{
    const CWnd* self = this;
    return self ? self->m_hWnd : nullptr;
}

BOOL CWnd::IsWindow() const
{
    const CWnd* self = this;
    return self && self->m_hWnd && ::IsWindow(self->m_hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    auto it = PermanentMap().find(hWnd);
    return it == PermanentMap().end() ? nullptr : it->second;
}

// Returns the permanent object if there is one, else a temporary wrapper that is reused for the
// same handle. The wrapper is deleted by AfxDeleteTempMaps or when a real object attaches to the
// window, so callers must not keep the pointer.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    auto& temp = TemporaryMap();
    auto it = temp.find(hWnd);
    if (it != temp.end())
        return it->second;
    CWnd* p = new CWnd;
    p->m_hWnd = hWnd;
    temp[hWnd] = p;
    return p;
}

void AfxDeleteTempMaps()
{
    auto& temp = TemporaryMap();
    for (auto& kv : temp) {
        // Clearing the handle first makes the destructor leave the window alone; a wrapper does
        // not own it.
        kv.second->m_hWnd = nullptr;
        delete kv.second;
    }
    temp.clear();
    FwDeleteTempGdiObjects();
}

// Makes this the permanent object for hWnd. Fails for a null handle or when this object already
// has one; an earlier permanent entry for the same handle is replaced.
BOOL CWnd::Attach(HWND hWnd)
{
    if (!hWnd || m_hWnd)
        return FALSE;
    // A temporary wrapper for the same window would now be stale.
    auto& temp = TemporaryMap();
    auto it = temp.find(hWnd);
    if (it != temp.end()) {
        it->second->m_hWnd = nullptr;
        delete it->second;
        temp.erase(it);
    }
    m_hWnd = hWnd;
    PermanentMap()[hWnd] = this;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h) {
        auto it = PermanentMap().find(h);
        // The entry is erased only if it still names this object, since another may have attached
        // to the handle since.
        if (it != PermanentMap().end() && it->second == this)
            PermanentMap().erase(it);
    }
    m_hWnd = nullptr;
    m_pfnSuper = nullptr;
    return h;
}

// Builds the class name from the arguments, so equal arguments share one window class. The
// returned pointer stays valid because each name has its own allocation, which does not move when
// the vector grows.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static std::vector<std::unique_ptr<char[]>> names;
    char name[128];
    std::snprintf(name, sizeof name, "Afx:%p:%x:%p:%p:%p", (void*)AfxGetInstanceHandle(), nClassStyle, (void*)hCursor,
                  (void*)hbrBackground, (void*)hIcon);
    for (auto& n : names)
        if (std::strcmp(n.get(), name) == 0)
            return n.get();
    WNDCLASSA wc = {};
    wc.style = nClassStyle;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = name;
    // A class that already exists under this name was made from the same values, so it counts as
    // success.
    if (!::RegisterClassA(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    names.emplace_back(new char[std::strlen(name) + 1]);
    std::strcpy(names.back().get(), name);
    return names.back().get();
}

// The framework's own classes: plain windows, and frames and views (named as the single-instance
// search expects).
LPCSTR FwRegisterNamedClass(LPCSTR name, UINT style, HBRUSH hbr)
{
    WNDCLASSA wc;
    // The first registration wins: a later call with the same name but another style or brush gets
    // the class as it stands.
    if (::GetClassInfoA(AfxGetInstanceHandle(), name, &wc))
        return name;
    wc = {};
    wc.style = style;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = hbr;
    wc.lpszClassName = name;
    ::RegisterClassA(&wc);
    return name;
}

// Supplies the plain window class only when the caller named none. An override that returns FALSE
// cancels the creation in CreateEx.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = FwRegisterNamedClass("AfxWnd", CS_DBLCLKS, nullptr);
    return TRUE;
}

// Creates the window and binds it to this object through the hook. It fails at once if the object
// already has a window. After a FALSE result a self-deleting object may be gone, so the caller
// should not touch it.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCTA cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        // No window means no WM_NCDESTROY, so the cleanup that would follow it is called directly.
        PostNcDestroy();
        return FALSE;
    }
    AfxHookWindowCreate(this);
    HWND h = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    AfxUnhookWindowCreate();
    if (!h) {
        // A WM_CREATE that returned -1 destroyed the window (and may have deleted a self-deleting object).
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Turns edges into a size: left 10 and right 110 give width 100. For a child window Win32
    // reads the menu argument as the control ID, hence the cast of nID.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), (HMENU)(UINT_PTR)nID, lpParam);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

void CWnd::PreSubclassWindow() {}

// Takes over an existing window. Attach comes before the new procedure is installed, because
// AfxWndProc finds the object through the map; PreSubclassWindow still runs while the old
// procedure is in place.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC old = (WNDPROC)::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
    if (old != AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND h = ::GetDlgItem(pParent->GetSafeHwnd(), (int)nID);
    return h ? SubclassWindow(h) : FALSE;
}

// Gives the window back alive and returns its handle. The old procedure is restored first, since
// Detach forgets it.
HWND CWnd::UnsubclassWindow()
{
    if (m_pfnSuper)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    return Detach();
}

void CWnd::PostNcDestroy() {}

// ---- CWnd: dispatch --------------------------------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = 0;
    if (!OnWndMsg(message, wParam, lParam, &r))
        r = DefWindowProc(message, wParam, lParam);
    return r;
}

// For a subclassed control m_pfnSuper is the control's own procedure, so skipping it would lose
// the control's built-in behaviour.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Replays the message as it arrived, so changes a handler made to its own parameters have no
// effect. It is meaningful only while a message is being dispatched.
LRESULT CWnd::Default() { return DefWindowProc(g_current.message, g_current.wParam, g_current.lParam); }

// The control an owner-draw or control message comes from, or nullptr.
static HWND ChildOfMessage(HWND hParent, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DRAWITEM: {
        auto* p = (LPDRAWITEMSTRUCT)lParam;
        // For menu items hwndItem holds a menu handle, not a window, so they are left out.
        return p && p->CtlType != ODT_MENU ? p->hwndItem : nullptr;
    }
    case WM_MEASUREITEM: {
        auto* p = (LPMEASUREITEMSTRUCT)lParam;
        // This structure carries no window handle, so the control is looked up by its ID.
        return p && p->CtlType != ODT_MENU ? ::GetDlgItem(hParent, (int)p->CtlID) : nullptr;
    }
    case WM_COMPAREITEM:
        return lParam ? ((LPCOMPAREITEMSTRUCT)lParam)->hwndItem : nullptr;
    case WM_DELETEITEM:
        return lParam ? ((LPDELETEITEMSTRUCT)lParam)->hwndItem : nullptr;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    // lParam is null for a window's own scroll bars, so those messages are not reflected.
    case WM_HSCROLL:
    case WM_VSCROLL:
        return (HWND)lParam;
    default:
        (void)wParam;
        return nullptr;
    }
}

// Splits commands and notifications off to their own virtual methods and looks everything else up
// in the map. FALSE tells WindowProc to run the default processing.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        if (!lParam)
            return FALSE;
        return OnNotify(wParam, lParam, pResult);
    }
    if (DispatchMapMessage(message, wParam, lParam, pResult))
        return TRUE;
    // Without a handler of its own, a parent hands owner-draw and control messages to the control.
    HWND hChild = ChildOfMessage(m_hWnd, message, wParam, lParam);
    if (hChild && ReflectMessage(hChild, message, wParam, lParam, pResult))
        return TRUE;
    return FALSE;
}

// Offers a parent's message to the control's own object. Only permanent objects take part, since a
// temporary wrapper has no handlers of its own. *pResult is touched only when the control handled
// the message.
BOOL CWnd::ReflectMessage(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    CWnd* pChild = FromHandlePermanent(hWndChild);
    if (!pChild)
        return FALSE;
    LRESULT r = 0;
    BOOL handled = pChild->OnChildNotify(message, wParam, lParam, &r);
    if (handled && pResult)
        *pResult = r;
    return handled;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Adds WM_REFLECT_BASE to the number so that a control's map can tell a message sent back by its
// parent from one sent to the control itself.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_COMMAND:
        return DispatchMapMessage(WM_REFLECT_BASE + WM_COMMAND, wParam, lParam, pResult, HIWORD(wParam));
    case WM_NOTIFY:
        return DispatchMapMessage(WM_REFLECT_BASE + WM_NOTIFY, wParam, lParam, pResult, ((NMHDR*)lParam)->code);
    default:
        return DispatchMapMessage(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    HWND hCtrl = (HWND)lParam;
    int nCode = HIWORD(wParam);
    if (hCtrl) {
        // The control's own object sees its notification first.
        LRESULT r;
        if (ReflectMessage(hCtrl, WM_COMMAND, wParam, lParam, &r))
            return TRUE;
        // A control with ID 0 is not looked up in the parent's map.
        if (nID == 0)
            return FALSE;
    } else {
        // Menus arrive with 0 in the high word and accelerators with 1; setting 0 lets one map
        // entry serve both.
        nCode = 0;  // menus and accelerators alike
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = (NMHDR*)lParam;
    // The control comes first here too; only if it declines does the parent's map see the
    // notification.
    if (pNMHDR->hwndFrom && ReflectMessage(pNMHDR->hwndFrom, WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    return DispatchMapMessage(WM_NOTIFY, wParam, lParam, pResult, pNMHDR->code, (UINT)pNMHDR->idFrom);
}

// Reached when a handler in the parent's map passes the message on. Such a message skipped the
// reflection in OnWndMsg, so it is offered to the control here before the default processing.
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT p)
{
    LRESULT r;
    if (p && p->CtlType != ODT_MENU && ReflectMessage(p->hwndItem, WM_DRAWITEM, g_current.wParam, (LPARAM)p, &r))
        return;
    Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT p)
{
    LRESULT r;
    if (p && p->CtlType != ODT_MENU &&
        ReflectMessage(::GetDlgItem(m_hWnd, (int)p->CtlID), WM_MEASUREITEM, g_current.wParam, (LPARAM)p, &r))
        return;
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT r;
    // The WM_CTLCOLOR variant is taken from the current message, so the control sees the same
    // number and parameters as its parent.
    if (pWnd && ReflectMessage(pWnd->m_hWnd, g_current.message, g_current.wParam, g_current.lParam, &r))
        return (HBRUSH)r;
    return (HBRUSH)Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    LRESULT r;
    if (pScrollBar && ReflectMessage(((CWnd*)pScrollBar)->m_hWnd, WM_HSCROLL, g_current.wParam, g_current.lParam, &r))
        return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    LRESULT r;
    if (pScrollBar && ReflectMessage(((CWnd*)pScrollBar)->m_hWnd, WM_VSCROLL, g_current.wParam, g_current.lParam, &r))
        return;
    Default();
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::DoDataExchange(CDataExchange*) {}

// TRUE collects data from the controls and validates it, FALSE fills them. The result is FALSE
// when the exchange marked itself as failed.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

// ---- CWnd: calls -----------------------------------------------------------------------------------------

void CWnd::GetWindowText(CString& rString) const
{
    int n = ::GetWindowTextLengthA(m_hWnd);
    std::string buf((size_t)n + 1, '\0');
    // The reported length can be larger than the real text, so the count returned by this second
    // call sets the final length.
    n = ::GetWindowTextA(m_hWnd, buf.data(), n + 1);
    rString = CString(buf.data(), n);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    HWND h = ::GetDlgItem(m_hWnd, nID);
    rString.Empty();
    if (!h)
        return 0;
    CWnd::FromHandle(h)->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) { SendMessage(WM_SETFONT, (WPARAM)pFont->GetSafeHandle(), bRedraw); }

CFont* CWnd::GetFont() const { return CFont::FromHandle((HFONT)SendMessage(WM_GETFONT)); }

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    return AfxShowMessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND h = ::GetAncestor(m_hWnd, GA_ROOT);
    return FromHandle(h);
}

// Lists each window before its own children, siblings in Z order from the top; without bDeep only
// direct children are listed.
static void CollectDescendants(HWND hParent, BOOL bDeep, std::vector<HWND>& out)
{
    for (HWND h = ::GetTopWindow(hParent); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        out.push_back(h);
        if (bDeep)
            CollectDescendants(h, TRUE, out);
    }
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    // The windows that exist now: children a receiver creates meanwhile (a view building its controls in
    // its initial update) do not get the message.
    std::vector<HWND> targets;
    CollectDescendants(m_hWnd, bDeep, targets);
    // A receiver may destroy windows later in the list, so each handle is checked before sending.
    for (HWND h : targets)
        if (::IsWindow(h))
            ::SendMessageA(h, message, wParam, lParam);
}

// FALSE when the style stays as it was; nFlags, if any, go to a SetWindowPos that applies the change.
static BOOL ModifyStyleBits(HWND hWnd, int nIndex, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    // Removal happens before adding, so a bit named in both ends up set: 0x5 with 0x1 removed and
    // 0x2 added gives 0x6.
    DWORD s = (DWORD)::GetWindowLongPtrA(hWnd, nIndex), n = (s & ~dwRemove) | dwAdd;
    if (s == n)
        return FALSE;
    ::SetWindowLongPtrA(hWnd, nIndex, (LONG_PTR)n);
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleBits(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleBits(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

// These four wrap special ordering values for SetWindowPos, not real windows. They are not in the
// permanent map, so their destructors destroy nothing.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    HWND after = pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

// The rectangle is converted as two points, its top left and its bottom right corner.
void CWnd::ClientToScreen(LPRECT lpRect) const { ::MapWindowPoints(m_hWnd, nullptr, (LPPOINT)lpRect, 2); }

void CWnd::ScreenToClient(LPRECT lpRect) const { ::MapWindowPoints(nullptr, m_hWnd, (LPPOINT)lpRect, 2); }

// Centres a child in its parent's client area, and any other window over the given window, its
// owner or, failing both, the work area. For a child the alternate owner is ignored.
void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    HWND hCenter = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    if (GetStyle() & WS_CHILD)
        hCenter = ::GetParent(m_hWnd);
    RECT rc, rcArea;
    ::GetWindowRect(m_hWnd, &rc);
    if (hCenter) {
        ::GetWindowRect(hCenter, &rcArea);
        // SetWindowPos takes a child's position in its parent's client coordinates, so the screen
        // rectangle is replaced by the client one.
        if (GetStyle() & WS_CHILD) {
            ::GetClientRect(hCenter, &rcArea);
        }
    } else {
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcArea, 0);
    }
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // For an area from 0 to 800 and a width of 200, x is (0 + 800 - 200) / 2 = 300.
    int x = (rcArea.left + rcArea.right - w) / 2, y = (rcArea.top + rcArea.bottom - h) / 2;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A DC from GetDC or GetWindowDC must be handed back through ReleaseDC on the same window.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return ::ReleaseDC(m_hWnd, pDC->GetSafeHdc()); }

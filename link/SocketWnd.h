// Base of the link's hidden socket windows: counts the handlers of the object that are running, so that the
// object is never deleted under one of them (message boxes and message pumps re-enter), and hands a deferred
// deletion to the session window once the last handler has returned.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include "framework/Wnd.h"

// Posted to the release window: lParam is a CSocketWnd whose deletion waited for its handlers.
#define WM_SOCKET_RELEASE (WM_USER + 20)

class CSocketWnd : public CWnd {
public:
    // Deletes the object now, or as soon as none of its handlers runs any more.
    static void Release(CSocketWnd* pWnd);
    // Where deferred deletions go (the session window). Without one, an object released under its own handler
    // is left in place (only a test without a session window does that).
    static void SetReleaseWindow(HWND hWnd) { s_hReleaseWnd = hWnd; }

    BOOL InHandler() const { return m_nDepth > 0; }
    BOOL IsReleased() const { return m_bReleased; }

protected:
    // Creates the hidden, zero-sized child window of the parent.
    BOOL CreateHidden(CWnd* pParent);
    // Stops everything the object does; called by Release before any deferred deletion. Idempotent.
    virtual void Shutdown() {}
    // The outermost running handler of the object is returning (and the object was not released).
    virtual void OnHandlersReturned() {}
    // A handler nested in others of the object is returning, nDepthLeft of them still running.
    virtual void OnHandlerReturned(int nDepthLeft) { (void)nDepthLeft; }
    int HandlerDepth() const { return m_nDepth; }

    class CHandlerScope {
    public:
        explicit CHandlerScope(CSocketWnd* p) : m_p(p) { ++m_p->m_nDepth; }
        ~CHandlerScope();
        CHandlerScope(const CHandlerScope&) = delete;
        CHandlerScope& operator=(const CHandlerScope&) = delete;

    private:
        CSocketWnd* m_p;
    };

private:
    int m_nDepth = 0;
    BOOL m_bReleased = FALSE;
    BOOL m_bReleasePosted = FALSE;
    static HWND s_hReleaseWnd;
};

// Winsock started once per object, as each socket object pairs its start with its own cleanup.
BOOL LinkStartSockets();

#include "link/SocketWnd.h"

HWND CSocketWnd::s_hReleaseWnd = nullptr;

BOOL LinkStartSockets()
{
    WSADATA data;
    return ::WSAStartup(0x0202, &data) == 0;
}

BOOL CSocketWnd::CreateHidden(CWnd* pParent)
{
    return CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 0, 0, pParent ? pParent->GetSafeHwnd() : HWND_MESSAGE, nullptr);
}

void CSocketWnd::Release(CSocketWnd* pWnd)
{
    if (pWnd == nullptr || pWnd->m_bReleased)
        return;
    pWnd->m_bReleased = TRUE;
    pWnd->Shutdown();
    if (pWnd->m_nDepth == 0)
        delete pWnd;
}

CSocketWnd::CHandlerScope::~CHandlerScope()
{
    if (--m_p->m_nDepth != 0) {
        if (!m_p->m_bReleased)
            m_p->OnHandlerReturned(m_p->m_nDepth);
        return;
    }
    if (!m_p->m_bReleased) {
        m_p->OnHandlersReturned();
        return;
    }
    // The last handler is returning; the object goes once the dispatch that called it has unwound. A handler
    // that runs between the post and the deletion must not post it again.
    if (m_p->m_bReleasePosted)
        return;
    m_p->m_bReleasePosted = TRUE;
    if (s_hReleaseWnd && ::IsWindow(s_hReleaseWnd))
        ::PostMessageA(s_hReleaseWnd, WM_SOCKET_RELEASE, 0, reinterpret_cast<LPARAM>(m_p));
}

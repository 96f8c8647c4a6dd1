// Live video receivers: the TCP connection of one site, and the one UDP port of the login.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <cstdint>

#include "link/FrameHeader.h"
#include "link/SocketWnd.h"

class CLinkView;
class CControlSocket;

#define WM_VIDEO_SOCKET (WM_USER + 8)

class CVideoSocket : public CSocketWnd {
public:
    explicit CVideoSocket(CLinkView* pView);
    ~CVideoSocket() override;

    int Bind(CControlSocket* pOwner);
    void Connect();
    void Close();
    LRESULT OnSocketNotify(WPARAM wParam, LPARAM lParam);
    // Bad when any check of the frame header fails, the requested channel included.
    BOOL IsBadHeader() const;

    CLinkView* m_pView;
    SOCKET m_hSocket;
    CControlSocket* m_pOwner;
    CFrameAssembler m_frames;  // the received count, over the site's frame buffer

private:
    void Receive();
    void Select(long events);
    void Shutdown() override { Close(); }
    BOOL m_bWinsock = FALSE;

    DECLARE_MESSAGE_MAP()
};

class CUdpVideoSocket : public CSocketWnd {
public:
    explicit CUdpVideoSocket(CLinkView* pView);
    ~CUdpVideoSocket() override;

    int Bind();
    void Close();
    LRESULT OnSocketNotify(WPARAM wParam, LPARAM lParam);

    CLinkView* m_pView;
    SOCKET m_hSocket;
    sockaddr_in m_sender;
    int m_nSenderLength;
    uint8_t* m_pBuffer;

private:
    void Receive();
    void Select(long events);
    void Shutdown() override { Close(); }
    BOOL m_bWinsock = FALSE;

    DECLARE_MESSAGE_MAP()
};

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

// What both receivers share: a socket of their own with its Winsock start and cleanup, its notifications on the
// hidden window, and the video port they bind.
class CVideoReceiver : public CSocketWnd {
public:
    ~CVideoReceiver() override;

    void Close();

    CLinkView* m_pView;
    SOCKET m_hSocket;

protected:
    CVideoReceiver(CLinkView* pView, int type, int protocol);
    void Select(long events);
    int BindVideoPort();
    void SetReceiveBuffer();
    // One receive, then the one pumped message of the view. Reads stay off while the pumped message runs, so no
    // second receive starts on this socket.
    void ReceivePumped();
    virtual void Receive() = 0;

private:
    void Shutdown() override { Close(); }
    BOOL m_bWinsock = FALSE;
};

class CVideoSocket : public CVideoReceiver {
public:
    explicit CVideoSocket(CLinkView* pView);

    int Bind(CControlSocket* pOwner);
    void Connect();
    LRESULT OnSocketNotify(WPARAM wParam, LPARAM lParam);
    // Bad when any check of the frame header fails, the requested channel included.
    BOOL IsBadHeader() const;

    CControlSocket* m_pOwner;
    CFrameAssembler m_frames;     // the received count, over the site's frame buffer

private:
    void Receive() override;

    DECLARE_MESSAGE_MAP()
};

class CUdpVideoSocket : public CVideoReceiver {
public:
    explicit CUdpVideoSocket(CLinkView* pView);

    int Bind();
    LRESULT OnSocketNotify(WPARAM wParam, LPARAM lParam);

    sockaddr_in m_sender;
    int m_nSenderLength;
    uint8_t* m_pBuffer;

private:
    void Receive() override;

    DECLARE_MESSAGE_MAP()
};

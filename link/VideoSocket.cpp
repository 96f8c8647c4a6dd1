/*
 * Receives live video on asynchronous sockets whose events arrive as messages at hidden windows.
 * On the TCP side Bind must run before Connect: it sets the owner, whose site gives the remote
 * address, and the frame buffer that Receive fills. FD_CONNECT then turns reads on, and finished
 * frames go to the session's RoutePacket. The UDP side has no connection step: its Bind starts the
 * reads, and kept datagrams are routed by sender address. Both handle a read event by receiving,
 * then pumping one message with reads off, and turn reads on again unless the object was released
 * meanwhile.
 */
#include "link/VideoSocket.h"

#include <vector>

#include "link/LinkView.h"
#include "link/ControlSocket.h"
#include "link/Protocol.h"
#include "link/SessionWindow.h"

BEGIN_MESSAGE_MAP(CVideoSocket, CSocketWnd)
    ON_MESSAGE(WM_VIDEO_SOCKET, OnSocketNotify)
END_MESSAGE_MAP()

CVideoSocket::CVideoSocket(CLinkView* pView) : m_pView(pView), m_hSocket(INVALID_SOCKET), m_pOwner(nullptr)
{
    // Winsock must be started before socket() can succeed; the result is kept so that Close calls
    // WSACleanup only for a start that worked.
    m_bWinsock = LinkStartSockets();
    m_hSocket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    CreateHidden(pView);
}

CVideoSocket::~CVideoSocket() { Close(); }

// Runs from Shutdown and again from the destructor. The invalid handle and the cleared flag make
// the second call do nothing.
void CVideoSocket::Close()
{
    if (m_hSocket != INVALID_SOCKET) {
        // A new WSAAsyncSelect call replaces the earlier event set, so this withdraws the read and
        // connect events before the handle goes.
        Select(FD_CLOSE);
        ::closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
    if (m_bWinsock) {
        ::WSACleanup();
        m_bWinsock = FALSE;
    }
}

void CVideoSocket::Select(long events)
{
    if (m_hSocket != INVALID_SOCKET)
        ::WSAAsyncSelect(m_hSocket, m_hWnd, WM_VIDEO_SOCKET, events);
}

int CVideoSocket::Bind(CControlSocket* pOwner)
{
    m_pOwner = pOwner;
    CSessionWindow* session = m_pView->m_pSession;
    // Without a site the buffer of index 0 is taken; without a session the buffer is null and
    // Receive returns at once.
    int index = pOwner && pOwner->m_pSite ? pOwner->m_pSite->index : 0;
    m_frames.SetBuffer(session ? session->m_pFrameBuffers[index] : nullptr);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(DVR_VIDEO_PORT);
    return ::bind(m_hSocket, reinterpret_cast<sockaddr*>(&local), sizeof local);
}

void CVideoSocket::Connect()
{
    // This must come before connect(): WSAAsyncSelect makes the socket non-blocking, so connect()
    // returns at once and its outcome arrives as FD_CONNECT.
    Select(FD_CONNECT);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = m_pOwner && m_pOwner->m_pSite ? m_pOwner->m_pSite->ipAddress : 0;
    remote.sin_port = htons(DVR_VIDEO_PORT);
    ::connect(m_hSocket, reinterpret_cast<sockaddr*>(&remote), sizeof remote);
    int size = 65536;
    ::setsockopt(m_hSocket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
}

BOOL CVideoSocket::IsBadHeader() const
{
    uint16_t requested = m_pOwner && m_pOwner->m_pSite ? m_pOwner->m_pSite->requestedMask : 0;
    return CheckFrameHeader(m_frames.Buffer(), requested) != HEADER_GOOD;
}

LRESULT CVideoSocket::OnSocketNotify(WPARAM, LPARAM lParam)
{
    // Counts this handler as running until the return. A Release from within the pumped message
    // then only marks and closes the object, so the members read below stay valid.
    CHandlerScope scope(this);
    if (IsReleased())
        return 0;
    switch (WSAGETSELECTEVENT(lParam)) {
    case FD_CONNECT:
        Select(FD_READ | FD_CLOSE);
        break;
    case FD_READ:
        // Reads stay off while the pumped message runs, so no second receive starts on this socket.
        Select(FD_CLOSE);
        Receive();
        if (!IsReleased())
            m_pView->PumpOneMessage();
        // If data is still queued, selecting FD_READ again posts a new read event, so nothing that
        // arrived during the pump is left waiting.
        if (!IsReleased())
            Select(FD_READ | FD_CLOSE);
        break;
    default:
        break;
    }
    return 0;
}

void CVideoSocket::Receive()
{
    if (m_frames.Buffer() == nullptr || m_pOwner == nullptr || m_pOwner->m_pSite == nullptr)
        return;
    uint16_t requested = m_pOwner->m_pSite->requestedMask;
    // Continues the frame where the last receive stopped. The count goes on as it is, so a closed
    // connection (0) or an error (-1) is judged by OnReceived.
    int count = ::recv(m_hSocket, reinterpret_cast<char*>(m_frames.ReceiveAt()), int(m_frames.ReceiveMax()), 0);
    switch (m_frames.OnReceived(count, requested)) {
    case CFrameAssembler::NONE:
        break;
    case CFrameAssembler::DISCARD:
        // Resynchronise on whatever follows: one receive is thrown away.
        ::recv(m_hSocket, reinterpret_cast<char*>(m_frames.Buffer()), int(FRAME_BUFFER_SIZE), 0);
        m_frames.Discarded();
        break;
    case CFrameAssembler::FRAME:
        m_pView->AddReceivedBytes(m_frames.FrameSize());
        if (CSessionWindow* session = m_pView->m_pSession)
            session->RoutePacket(m_pOwner->m_pSite, m_frames.Buffer(), m_frames.Buffer());
        break;
    }
}

BEGIN_MESSAGE_MAP(CUdpVideoSocket, CSocketWnd)
    ON_MESSAGE(WM_VIDEO_SOCKET, OnSocketNotify)
END_MESSAGE_MAP()

CUdpVideoSocket::CUdpVideoSocket(CLinkView* pView)
    : m_pView(pView), m_hSocket(INVALID_SOCKET), m_sender{}, m_nSenderLength(sizeof(sockaddr_in)), m_pBuffer(nullptr)
{
    m_bWinsock = LinkStartSockets();
    m_hSocket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    CreateHidden(pView);
}

CUdpVideoSocket::~CUdpVideoSocket() { Close(); }

void CUdpVideoSocket::Close()
{
    if (m_hSocket != INVALID_SOCKET) {
        Select(FD_CLOSE);
        ::closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
    if (m_bWinsock) {
        ::WSACleanup();
        m_bWinsock = FALSE;
    }
}

void CUdpVideoSocket::Select(long events)
{
    if (m_hSocket != INVALID_SOCKET)
        ::WSAAsyncSelect(m_hSocket, m_hWnd, WM_VIDEO_SOCKET, events);
}

int CUdpVideoSocket::Bind()
{
    CSessionWindow* session = m_pView->m_pSession;
    // The UDP port uses the last frame buffer, while the TCP sockets choose theirs by site index.
    m_pBuffer = session ? session->m_pFrameBuffers[SITE_TABLE_SIZE - 1] : nullptr;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(DVR_VIDEO_PORT);
    int result = ::bind(m_hSocket, reinterpret_cast<sockaddr*>(&local), sizeof local);
    int size = 65536;
    ::setsockopt(m_hSocket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
    // Winsock reads this option as a DWORD of milliseconds, so this is one second.
    DWORD timeout = 1000;
    ::setsockopt(m_hSocket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    Select(FD_READ | FD_CLOSE);
    return result;
}

LRESULT CUdpVideoSocket::OnSocketNotify(WPARAM, LPARAM lParam)
{
    CHandlerScope scope(this);
    if (IsReleased() || WSAGETSELECTEVENT(lParam) != FD_READ)
        return 0;
    Select(FD_CLOSE);
    Receive();
    if (!IsReleased())
        m_pView->PumpOneMessage();
    if (!IsReleased())
        Select(FD_READ | FD_CLOSE);
    return 0;
}

void CUdpVideoSocket::Receive()
{
    if (m_pBuffer == nullptr)
        return;
    // recvfrom overwrites the length with the size of the address it stored, so it is set anew
    // before the call.
    m_nSenderLength = sizeof m_sender;
    int count = ::recvfrom(m_hSocket, reinterpret_cast<char*>(m_pBuffer), int(FRAME_BUFFER_SIZE), 0,
                           reinterpret_cast<sockaddr*>(&m_sender), &m_nSenderLength);
    if (count <= 0)
        return;
    // Counted before the datagram is checked, so dropped datagrams also show in the received
    // bytes.
    m_pView->AddReceivedBytes(uint32_t(count));
    if (!IsDatagramKept(m_pBuffer, count))
        return;
    // The sender's address is in network order, the same order in which BuildSiteTable stores a
    // site's ipAddress.
    if (CSessionWindow* session = m_pView->m_pSession)
        session->RouteUdpPacket(m_sender.sin_addr.s_addr, m_pBuffer, m_pBuffer);
}

#include "link/ControlSocket.h"

#include <cstring>

#include "link/LinkView.h"
#include "config/ConfigRecords.h"
#include "link/LoginCipher.h"
#include "link/ModelCheck.h"
#include "link/Protocol.h"
#include "link/RemoteIndex.h"
#include "link/SessionLogic.h"
#include "link/VideoSocket.h"
#include "recordings/RecordIndex.h"

namespace {
// Connection results that still let the connection go on.
BOOL IsSocketError(int error)
{
    return !(error == 0 || error == WSAEWOULDBLOCK || error == WSAEFAULT || error == WSAENOBUFS);
}

const char* SiteName(const SiteEntry* site) { return site && site->pSite ? site->pSite->name : ""; }

uint32_t TickSeed() { return ::GetTickCount(); }

const UINT_PTR TIMER_CONNECT = 1;
}  // namespace

UINT CControlSocket::s_nConnectTimeout = 20000;

BEGIN_MESSAGE_MAP(CControlSocket, CSocketWnd)
    ON_MESSAGE(WM_CONTROL_SOCKET, OnSocketNotify)
    ON_MESSAGE(WM_CONTROL_EMPTY_FRAME, OnEmptyFrame)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CControlSocket::CControlSocket(CLinkView* pView)
    : m_pView(pView), m_hSocket(INVALID_SOCKET), m_pVideoSocket(nullptr), m_pSite(nullptr), m_dwModelVersion(0),
      m_bRemoteFile(FALSE), m_bBusy(FALSE), m_wConfigParameter(0), m_configBlock{}, m_configCache{}
{
    m_bWinsock = LinkStartSockets();
    m_hSocket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    CreateHidden(pView);
    for (auto& entry : m_configCache)
        entry.bLoaded = 0;
}

CControlSocket::~CControlSocket() { Close(); }

void CControlSocket::Shutdown() { Close(); }

int CControlSocket::Bind(SiteEntry* pSite)
{
    m_pSite = pSite;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(DVR_CONTROL_PORT);
    return ::bind(m_hSocket, reinterpret_cast<sockaddr*>(&local), sizeof local);
}

void CControlSocket::Select(long events)
{
    if (m_hSocket != INVALID_SOCKET)
        ::WSAAsyncSelect(m_hSocket, m_hWnd, WM_CONTROL_SOCKET, events);
}

void CControlSocket::Connect()
{
    Select(FD_CONNECT);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = m_pSite ? m_pSite->ipAddress : 0;
    remote.sin_port = htons(DVR_CONTROL_PORT);
    m_bConnecting = TRUE;
    if (::connect(m_hSocket, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == SOCKET_ERROR) {
        // An attempt that fails at once (no route to the network) gets no notification: it takes the same way.
        const int error = ::WSAGetLastError();
        if (IsSocketError(error))
            PostMessage(WM_CONTROL_SOCKET, WPARAM(m_hSocket), WSAMAKESELECTREPLY(FD_CONNECT, error));
    }
    int size = 65536;
    ::setsockopt(m_hSocket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
    // A host that never answers would be left to the system's retries, minutes without a word.
    SetTimer(TIMER_CONNECT, s_nConnectTimeout, nullptr);
}

void CControlSocket::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_CONNECT) {
        CSocketWnd::OnTimer(nIDEvent);
        return;
    }
    KillTimer(TIMER_CONNECT);
    if (!m_bConnecting || m_bClosed)
        return;
    m_bConnecting = FALSE;
    ReportStatus(ST_CONNECT_FAILED);
}

int CControlSocket::Send(uint16_t command, uint16_t parameter, const void* body, uint32_t length)
{
    uint8_t request[MAX_REQUEST_SIZE];
    uint32_t size = BuildRequest(request, command, parameter, body, length);
    m_replies.Reset();
    if (size == 0 || m_hSocket == INVALID_SOCKET)
        return SOCKET_ERROR;
    int sent = ::send(m_hSocket, reinterpret_cast<const char*>(request), int(size), 0);
    ::SecureZeroMemory(request, sizeof request);
    if (sent == int(size))
        m_replies.Sent(command, parameter, body, length);
    return sent;
}

LRESULT CControlSocket::OnSocketNotify(WPARAM, LPARAM lParam)
{
    CHandlerScope scope(this);
    if (m_bClosed)
        return 0;
    switch (WSAGETSELECTEVENT(lParam)) {
    case FD_READ:
        // A box or a pump of one of this object's handlers must not start a second reply under the first. A
        // frame's hand-over to the view is not one: it runs once its receive has returned, on its own copy.
        if (HandlerDepth() == 1 || (HandlerDepth() == 2 && m_bHandOverOutermost))
            OnReceive();
        else
            m_bReadDeferred = TRUE;
        break;
    case FD_CONNECT:
        // Only the first outcome of the attempt counts: not one after the time-out or after a failure at once.
        if (!m_bConnecting)
            break;
        m_bConnecting = FALSE;
        KillTimer(TIMER_CONNECT);
        if (IsSocketError(WSAGETSELECTERROR(lParam))) {
            ReportStatus(ST_CONNECT_FAILED);
            break;
        }
        if (m_pSite)
            m_pSite->state = SITE_CONNECTED;
        m_pView->RepaintPictureArea();
        Login();
        if (!m_bClosed)
            Select(FD_READ | FD_CLOSE);
        break;
    case FD_CLOSE:
        ReportStatus(ST_DISCONNECTED);
        break;
    default:
        break;
    }
    return 0;
}

void CControlSocket::OnHandlersReturned()
{
    if (m_bReadDeferred && !m_bClosed) {
        m_bReadDeferred = FALSE;
        PostMessage(WM_CONTROL_SOCKET, WPARAM(m_hSocket), FD_READ);
    }
}

void CControlSocket::OnHandlerReturned(int nDepthLeft)
{
    // Back in a frame's hand-over, where reads run: one held back meanwhile goes on now.
    if (nDepthLeft == 1 && m_bHandOverOutermost)
        OnHandlersReturned();
}

void CControlSocket::OnReceive()
{
    int count = ::recv(m_hSocket, reinterpret_cast<char*>(m_receive), int(sizeof m_receive), 0);
    if (count <= 0)
        return;
    m_replies.Feed(m_receive, uint32_t(count), *this);
    HandOverFrames();
}

// The view's pacing wait dispatches messages, and a dialog opened there (a download) needs this connection's
// answers: so a frame goes to the view only outside the receive that brought it, and reads go on while it waits.
void CControlSocket::HandOverFrames()
{
    if (m_frames.Running() || m_bClosed)
        return;
    // Under another of this object's handlers (a box's pump) a reply may be half taken: reads then stay held
    // back while the view waits, as before.
    m_bHandOverOutermost = HandlerDepth() == 1;
    m_frames.HandOver([this](const PlaybackFrameHeader& header, const uint8_t* data) {
        m_pView->OnRemotePlaybackFrame(&header, data);
        return !m_bClosed;
    });
    m_bHandOverOutermost = FALSE;
}

void CControlSocket::OnReply(uint16_t command, uint16_t parameter, const uint8_t* body, uint32_t length)
{
    m_keepAlive.Heard();
    if (m_bClosed)
        return;
    switch (command) {
    case CMD_LOGIN_ACK:
        OnLoginReply(parameter, body, length);
        break;
    case CMD_USER_LIST:
        OnUserList(body, length);
        break;
    case CMD_LIVE_CHANNELS:
        OnChannelStatus(parameter, body);
        break;
    case CMD_FILE_COUNT:
        OnFileCount(parameter);
        break;
    case CMD_FILE_INFO:
        OnFileInfo(body, length);
        break;
    case CMD_LOG_COUNT:
        OnLogCount(body, length);
        break;
    case CMD_LOG_PAGE:
        OnLogPage(parameter, body, length);
        break;
    case CMD_GET_CONFIG:
        OnConfiguration(parameter, body, length);
        break;
    default:
        break;
    }
}

void CControlSocket::OnStatus(uint16_t, uint16_t code, uint16_t answered)
{
    if (m_bClosed)
        return;
    if (answered != 0)
        OnRequestFailed(answered);
    if (!m_bClosed)
        ReportStatus(code);
}

// The recorder reports that the newest request of a transfer failed: nothing is waited on any more, so the busy
// flag goes and the polls resume; a download ends as a reply without data ends it, keeping what it saved, and a
// playback step takes the frame as one without a picture, so the playback (and a Stop, a seek or an Exit
// waiting for its step) goes on.
void CControlSocket::OnRequestFailed(uint16_t command)
{
    switch (command) {
    case CMD_FILE_DATA:
        if (m_pView->m_nPlayState == PLAY_DOWNLOADING && m_pView->m_pSaveSegmentDlg != nullptr) {
            uint8_t noData[12] = {};
            m_pView->OnDownloadData(noData);
        } else if (m_nRequestedFrame >= 0) {
            PostMessage(WM_CONTROL_EMPTY_FRAME, WPARAM(m_nRequestedFrame), 0);
            m_nRequestedFrame = -1;
        }
        m_bBusy = FALSE;
        break;
    case CMD_FILE_LIST:
    case CMD_FILE_INFO:
    case CMD_FILE_INDEX:
        m_bBusy = FALSE;
        break;
    default:
        break;
    }
}

void CControlSocket::OnChunk(uint16_t command, const uint8_t* chunk, uint32_t length)
{
    m_keepAlive.Heard();
    if (!m_bClosed)
        OnChunkData(command, chunk, length);
}

// The transfer's answer never came: it fails as if the recorder had said so (a download ends, keeping what it
// saved), and the keep-alive polls again, so that a recorder that went silent is found out.
void CControlSocket::GiveUpTransfer()
{
    for (uint16_t command : {CMD_FILE_DATA, CMD_FILE_INDEX, CMD_FILE_LIST, CMD_FILE_INFO}) {
        if (m_replies.Outstanding(command)) {
            OnRequestFailed(command);
            break;
        }
    }
    m_bBusy = FALSE;
    if (!m_bClosed && m_pSite && m_pSite->state == SITE_CONNECTED && m_keepAlive.Poll(true, false) == POLL_SEND)
        Send(CMD_POLL, 0, nullptr, 0);
}

void CControlSocket::Login()
{
    if (m_pSite == nullptr || m_pSite->pSite == nullptr) {
        ReportStatus(ST_LOGIN_FAILED);
        return;
    }
    uint8_t body[LOGIN_BODY_BYTES];
    BuildLoginBody(*m_pSite->pSite, CLoginKey::Bytes(), CLoginKey::Length(), body);
    Send(CMD_LOGIN, 0, body, sizeof body);
    ::SecureZeroMemory(body, sizeof body);
}

void CControlSocket::OnLoginReply(uint16_t parameter, const uint8_t* body, uint32_t length)
{
    if (CheckDvrModel(parameter, body, length) != 0)
        return;
    m_pSite->loginParameter = parameter;
    if (m_pView->m_nMode != MODE_REMOTE_VIEW) {
        Send(CMD_FILE_COUNT, 0, nullptr, 0);
        return;
    }
    if (m_pSite->pSite && m_pSite->pSite->protocol != PROTOCOL_UDP && m_pVideoSocket == nullptr) {
        m_pVideoSocket = new CVideoSocket(m_pView);
        m_pVideoSocket->Bind(this);
        m_pVideoSocket->Connect();
    }
    Poll();
}

int CControlSocket::CheckDvrModel(uint16_t parameter, const uint8_t* body, uint32_t length)
{
    ModelCheck check = ::CheckDvrModel(*m_pSite, parameter, body, length);
    if (check.verdict == MODEL_IGNORED)
        return 1;
    m_dwModelVersion = check.modelVersion;
    if (check.verdict == MODEL_REFUSED) {
        // The view may close this session while the box is open: nothing of the object is used after it.
        m_pView->PostMessage(WM_VIEW_DISCONNECT, 1, m_pSite->index);
        CString caption(SiteName(m_pSite));
        m_pView->MessageBox(check.text.c_str(), caption, MB_ICONERROR);
        return 1;
    }
    for (int c = 0; c < CHANNEL_COUNT; ++c)
        if (m_pSite->channelToPane[c] != PANE_NONE)
            m_pView->SetPaneDecoderKind(m_pSite->channelToPane[c], m_pSite->decoderKind);
    return 0;
}

void CControlSocket::Poll()
{
    CHandlerScope scope(this);
    if (m_bClosed || m_pSite == nullptr)
        return;
    switch (m_keepAlive.Poll(m_pSite->state == SITE_CONNECTED, m_bBusy, m_bReadDeferred != FALSE)) {
    case POLL_SEND:
        Send(CMD_POLL, 0, nullptr, 0);
        break;
    case POLL_TIMEOUT:
        ReportStatus(ST_TIMEOUT);
        break;
    case POLL_GIVE_UP:
        GiveUpTransfer();
        break;
    case POLL_NOTHING:
        break;
    }
}

void CControlSocket::ReportStatus(uint16_t code)
{
    CHandlerScope scope(this);
    if (m_bClosed || m_pSite == nullptr || m_pSite->state == SITE_IDLE)
        return;
    StatusInfo info = LookupStatus(code);
    if (info.fatal)
        m_pSite->state = SITE_IDLE;
    CString text = m_pView->LoadLangString(info.stringId);
    CString caption(SiteName(m_pSite));
    m_pView->ShowMessage(text, caption, MB_OK | info.icon);
    if (m_bClosed || m_pSite->state != SITE_IDLE)
        return;
    OnChannelStatus(0, nullptr);
    m_pView->PostMessage(WM_VIEW_DISCONNECT, 1, m_pSite->index);
}

void CControlSocket::OnChannelStatus(uint16_t mask, const uint8_t*)
{
    m_keepAlive.Answered();
    if (m_pView->m_nMode != MODE_REMOTE_VIEW || m_pSite == nullptr)
        return;
    if (!ApplyChannelStatus(*m_pSite, mask, m_pView->m_wDisplayedMask, &m_pView->m_wAvailableMask))
        return;
    m_pView->UpdateChannelButtons(m_pView->m_wAvailableMask, m_pView->m_wDisplayedMask);
    m_pView->RepaintPictureArea();
    if (m_pView->m_wAvailableMask == 0)
        return;
    if (m_pView->m_wDisplayedMask == 0)
        m_pView->EnableLiveControls(TRUE);
    else
        Send(CMD_LIVE_CHANNELS, m_pSite->requestedMask, nullptr, 0);
}

void CControlSocket::OnUserList(const uint8_t* body, uint32_t length)
{
    if (length < USER_LIST_BYTES || !m_pView->HasInfoSheet())
        return;
    uint8_t users[USER_LIST_BYTES];
    std::memcpy(users, body, sizeof users);
    DecipherUserList(users, CLoginKey::Bytes(), CLoginKey::Length());
    for (int i = 0; i < 16; ++i) {
        const uint8_t* record = users + i * USER_WIRE_RECORD_BYTES;
        m_pView->SetUserRecord(i, reinterpret_cast<const char*>(record), reinterpret_cast<const char*>(record + 8),
                               record[16]);
    }
    ::SecureZeroMemory(users, sizeof users);
    Send(CMD_LOG_COUNT, 0, nullptr, 0);
    m_pView->SendMessage(WM_VIEW_USER_LIST, 0, 0);
}

void CControlSocket::OnFileCount(uint16_t count)
{
    if (count == 0) {
        ReportStatus(ST_FILE_FAILED);
        return;
    }
    uint8_t body[8];
    if (!m_fileList.Begin(count, body)) {
        ReportStatus(ST_FILE_FAILED);
        return;
    }
    m_bBusy = TRUE;
    Send(CMD_FILE_LIST, 0, body, sizeof body);
}

void CControlSocket::OnFileListChunk(const ChunkView& chunk)
{
    if (m_fileList.Count() == 0) {
        m_bBusy = FALSE;
        return;
    }
    uint8_t next[12];
    if (!m_fileList.OnChunk(chunk, m_pSite ? m_pSite->generationFlag : 1, next)) {
        Send(CMD_FILE_LIST, 0, next, sizeof next);
        return;
    }
    FinishFileList();
}

void CControlSocket::FinishFileList()
{
    m_bBusy = FALSE;
    ShuffleFileList();
    SortFileList();
    m_pView->SendMessage(IDC_FILE_LIST, WPARAM(this), 0);
}

void CControlSocket::ShuffleFileList() { m_fileList.Shuffle(TickSeed); }

void CControlSocket::SortFileList() { m_fileList.Sort(); }

BOOL CControlSocket::RequestFileInfo(int32_t nRecord)
{
    CHandlerScope scope(this);
    if (m_bClosed || nRecord < 0 || nRecord >= m_fileList.Count())
        return FALSE;
    uint8_t body[FILE_INFO_REQUEST_BYTES];
    if (!FormatFileInfoRequest(m_fileList.Record(nRecord), body)) {
        ReportStatus(ST_INDEX_FAILED);
        return FALSE;
    }
    m_bBusy = TRUE;
    m_bRemoteFile = TRUE;
    Send(CMD_FILE_INFO, 0, body, sizeof body);
    return TRUE;
}

void CControlSocket::OnFileInfo(const uint8_t* body, uint32_t length)
{
    FileInfo info;
    if (!ParseFileInfo(body, length, &info))
        return;
    m_pView->m_wAvailableMask = 0;
    m_pView->m_wPresentMask = 0;
    m_pView->m_wDisplayedMask = 0;
    // A refused recording ends the transfer: nothing more is asked, so the polls resume.
    if (info.entryCount == 0) {
        m_bBusy = FALSE;
        ReportStatus(ST_INDEX_FAILED);
        return;
    }
    delete m_pView->m_pRecordIndex;
    m_pView->m_pRecordIndex = nullptr;
    CRecordIndex* index = new CRecordIndex(m_pView);
    if (!index->Init(info.fileLength, info.entryCount, info.lastBlockOffset)) {
        delete index;
        m_bBusy = FALSE;
        ReportStatus(ST_INDEX_FAILED);
        return;
    }
    m_pView->m_pRecordIndex = index;
    m_bBusy = TRUE;
    uint8_t request[4];
    WriteU32(request, info.lastBlockOffset);
    Send(CMD_FILE_INDEX, 0, request, sizeof request);
}

void CControlSocket::OnFileIndexChunk(const ChunkView& chunk)
{
    CRecordIndex* index = m_pView->m_pRecordIndex;
    if (!m_bRemoteFile || index == nullptr) {
        m_bBusy = FALSE;
        return;
    }
    uint32_t next = 0;
    switch (TakeIndexChunk(*index, chunk, &next)) {
    case INDEX_FAILED:
        m_bBusy = FALSE;
        ReportStatus(ST_INDEX_FAILED);
        return;
    case INDEX_MORE: {
        uint8_t request[4];
        WriteU32(request, next);
        Send(CMD_FILE_INDEX, 0, request, sizeof request);
        return;
    }
    case INDEX_COMPLETE:
        break;
    }
    m_bBusy = FALSE;
    uint16_t mask = index->GetChannelMask();
    if (m_pSite)
        m_pSite->availableMask = mask;
    m_pView->m_wAvailableMask = mask;
    m_pView->m_wPresentMask = mask;
    m_pView->EnableRemotePlaybackControls(TRUE);
}

void CControlSocket::RequestFrame(uint32_t n)
{
    bool downloading = m_pView->m_nPlayState == PLAY_DOWNLOADING;
    CRecordIndex none;
    const CRecordIndex& index = m_pView->m_pRecordIndex ? *m_pView->m_pRecordIndex : none;
    uint8_t body[12];
    m_nRequestedFrame = -1;
    if (!BuildFrameRequest(index, n, downloading, body)) {
        // An entry of the index that holds no bytes has nothing to fetch. It comes in turn as a frame without a
        // picture, so that the playback steps on past it instead of waiting for an answer nothing asked for.
        if (!downloading && m_pView->m_pRecordIndex && n < uint32_t(index.m_nEntryCount))
            PostMessage(WM_CONTROL_EMPTY_FRAME, WPARAM(n), 0);
        return;
    }
    m_bBusy = TRUE;
    if (!downloading)
        m_nRequestedFrame = int32_t(n);
    Send(CMD_FILE_DATA, 0, body, sizeof body);
}

LRESULT CControlSocket::OnEmptyFrame(WPARAM wParam, LPARAM)
{
    CHandlerScope scope(this);
    const CRecordIndex* index = m_pView->m_pRecordIndex;
    if (m_bClosed || !m_bRemoteFile || index == nullptr)
        return 0;
    const ChunkView empty{0, 0, uint32_t(wParam), nullptr};
    PlaybackFrameHeader header;
    if (BuildPlaybackHeader(*index, empty, &header)) {
        m_frames.Push(header, nullptr);
        HandOverFrames();
    }
    return 0;
}

void CControlSocket::OnFrameData(const ChunkView& chunk)
{
    m_nRequestedFrame = -1;
    // A frame that cannot be shown was still the answer: nothing is waited on any more.
    if (!m_bRemoteFile || m_pView->m_pRecordIndex == nullptr) {
        m_bBusy = FALSE;
        return;
    }
    PlaybackFrameHeader header;
    if (!BuildPlaybackHeader(*m_pView->m_pRecordIndex, chunk, &header)) {
        m_bBusy = FALSE;
        return;
    }
    m_frames.Push(header, chunk.data);
}

void CControlSocket::OnChunkData(uint16_t command, const uint8_t* chunk, uint32_t length)
{
    ChunkView view;
    if (!ParseChunk(command, chunk, length, &view))
        return;
    switch (command) {
    case CMD_FILE_LIST:
        OnFileListChunk(view);
        break;
    case CMD_FILE_INDEX:
        OnFileIndexChunk(view);
        break;
    case CMD_FILE_DATA:
        if (m_pView->m_nPlayState == PLAY_DOWNLOADING && m_pView->m_pSaveSegmentDlg != nullptr)
            m_pView->OnDownloadData(chunk);
        else
            OnFrameData(view);
        break;
    default:
        break;
    }
}

void CControlSocket::OnLogCount(const uint8_t* body, uint32_t length)
{
    uint32_t count;
    if (!m_pView->HasInfoSheet() || !ParseLogCount(body, length, &count))
        return;
    uint32_t newest = LogNewestPage(count);
    m_pView->SetLogPages(0, newest);
    Send(CMD_LOG_PAGE, LogPageParameter(newest), nullptr, 0);
}

void CControlSocket::OnLogPage(uint16_t parameter, const uint8_t* body, uint32_t length)
{
    LogPageReply reply;
    if (!m_pView->HasInfoSheet() || !ParseLogPage(body, length, &reply))
        return;
    if (reply.firstKind == 0) {
        m_pView->SendMessage(WM_VIEW_LOG_PAGE, 0, 0);
        return;
    }
    m_pView->SetLogPages(uint32_t(parameter) >> 3, LogNewestPage(reply.total));
    m_pView->SetLogPage(reply.page);
    m_pView->SendMessage(WM_VIEW_LOG_PAGE, 1, 0);
}

void CControlSocket::OnConfiguration(uint16_t parameter, const uint8_t* body, uint32_t length)
{
    if (length < CHANNEL_CONFIG_BYTES)
        return;
    m_wConfigParameter = parameter;
    std::memcpy(m_configBlock, body, CHANNEL_CONFIG_BYTES);
    // lParam names this connection, so the view opens the dialog only on the block of the pane it shows.
    m_pView->SendMessage(IDC_SETUP, 0, reinterpret_cast<LPARAM>(this));
}

void CControlSocket::Close()
{
    if (m_bClosed)
        return;
    m_bClosed = TRUE;
    m_bConnecting = FALSE;
    if (GetSafeHwnd())
        KillTimer(TIMER_CONNECT);
    if (m_pSite)
        m_pSite->state = SITE_IDLE;
    Select(FD_WRITE);
    Send(CMD_LOGOUT, 0, nullptr, 0);
    m_replies.Clear();
    m_frames.Clear();
    m_fileList.Free();
    if (m_pView && m_pView->m_pRecordIndex) {
        delete m_pView->m_pRecordIndex;
        m_pView->m_pRecordIndex = nullptr;
    }
    if (m_pVideoSocket) {
        CSocketWnd::Release(m_pVideoSocket);
        m_pVideoSocket = nullptr;
    }
    if (m_hSocket != INVALID_SOCKET) {
        ::closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
    if (m_bWinsock) {
        ::WSACleanup();
        m_bWinsock = FALSE;
    }
}

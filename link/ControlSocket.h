// One recorder's control connection: connect, login, keep-alive, requests, and the replies' handlers.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <cstdint>

#include "link/FrameHandOff.h"
#include "link/KeepAlive.h"
#include "link/RemoteFileList.h"
#include "link/Replies.h"
#include "link/ReplyDispatch.h"
#include "link/SiteEntry.h"
#include "link/SocketWnd.h"

class CLinkView;
class CVideoSocket;

#define WM_CONTROL_SOCKET (WM_USER + 7)
// Posted to itself for a playback entry that holds nothing to fetch; wParam is the entry.
#define WM_CONTROL_EMPTY_FRAME (WM_USER + 21)

class CControlSocket : public CSocketWnd, private IReplyHandler {
public:
    explicit CControlSocket(CLinkView* pView);
    ~CControlSocket() override;

    int Bind(SiteEntry* pSite);
    void Connect();
    int Send(uint16_t command, uint16_t parameter, const void* body, uint32_t length);
    void Poll();
    void ReportStatus(uint16_t code);
    void OnChannelStatus(uint16_t mask, const uint8_t* body);
    void RequestFrame(uint32_t n);
    // Asks for the chosen remote recording's file information; a record the request cannot name shows the
    // index failure and sends nothing.
    BOOL RequestFileInfo(int32_t nRecord);
    void Close();

    LRESULT OnSocketNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnEmptyFrame(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);

    // How long a connection attempt may take before it counts as failed (20,000 ms); tests shorten it.
    static void SetConnectTimeout(UINT nMilliseconds) { s_nConnectTimeout = nMilliseconds; }

    CLinkView* m_pView;
    SOCKET m_hSocket;
    CVideoSocket* m_pVideoSocket;
    SiteEntry* m_pSite;
    uint32_t m_dwModelVersion;
    BOOL m_bRemoteFile;
    BOOL m_bBusy;
    uint16_t m_wConfigParameter;
    uint8_t m_configBlock[CHANNEL_CONFIG_BYTES];
    ChannelConfigCacheEntry m_configCache[16];
    CRemoteFileList m_fileList;
    CReplyDispatch m_replies;  // the reassembly length and buffer, and the requests not answered yet
    CMissCounter m_keepAlive;

private:
    void OnReceive();
    void Login();
    void OnLoginReply(uint16_t parameter, const uint8_t* body, uint32_t length);
    int CheckDvrModel(uint16_t parameter, const uint8_t* body, uint32_t length);
    void OnUserList(const uint8_t* body, uint32_t length);
    void OnFileCount(uint16_t count);
    void OnFileInfo(const uint8_t* body, uint32_t length);
    void OnLogCount(const uint8_t* body, uint32_t length);
    void OnLogPage(uint16_t parameter, const uint8_t* body, uint32_t length);
    void OnConfiguration(uint16_t parameter, const uint8_t* body, uint32_t length);
    void OnChunkData(uint16_t command, const uint8_t* chunk, uint32_t length);
    void OnRequestFailed(uint16_t command);
    void GiveUpTransfer();
    void OnFileListChunk(const ChunkView& chunk);
    void OnFileIndexChunk(const ChunkView& chunk);
    void OnFrameData(const ChunkView& chunk);
    void HandOverFrames();
    void ShuffleFileList();
    void SortFileList();
    void FinishFileList();
    void Select(long events);
    void Shutdown() override;
    void OnHandlersReturned() override;
    void OnHandlerReturned(int nDepthLeft) override;

    void OnReply(uint16_t command, uint16_t parameter, const uint8_t* body, uint32_t length) override;
    void OnStatus(uint16_t command, uint16_t code, uint16_t answered) override;
    void OnChunk(uint16_t command, const uint8_t* chunk, uint32_t length) override;

    int32_t m_nRequestedFrame = -1;     // the playback frame asked for and not answered yet, -1 none
    CFrameHandOff m_frames;             // playback frames taken from replies, not handed to the view yet
    BOOL m_bHandOverOutermost = FALSE;  // a frame's hand-over runs, and under no other handler of this object
    BOOL m_bReadDeferred = FALSE;
    BOOL m_bWinsock = FALSE;
    BOOL m_bClosed = FALSE;
    BOOL m_bConnecting = FALSE;  // a connection attempt whose outcome has not been taken yet
    static UINT s_nConnectTimeout;
    uint8_t m_receive[MAX_REPLY_RECEIVE];

    DECLARE_MESSAGE_MAP()
};

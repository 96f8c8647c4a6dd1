// WSAAsyncSelect under Wine behaves as the socket windows rely on, above all the re-arming of FD_READ.
#include "probe_common.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how socket notifications arrive as window messages, using loopback sockets.
// WSAAsyncSelect ties a socket to a hidden window, whose procedure appends each event code to a
// shared list, and the tests pump messages until Count finds the event they need. Nothing is
// recorded unless the thread pumps, so each wait goes through PumpUntil. The fixture empties the
// list and makes a new window for each test.
constexpr UINT WM_PROBE_SOCKET = WM_APP + 7;

std::vector<long> g_events;

LRESULT CALLBACK SocketWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PROBE_SOCKET) {
        // The low word of lParam is the event code, and only that is kept.
        g_events.push_back(WSAGETSELECTEVENT(lParam));
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND MakeHiddenWindow()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = SocketWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ProbeSocketWindow";
    // The class stays registered for the life of the process, so in a later test this call fails
    // and the window is created from the existing class.
    RegisterClassA(&wc);
    return CreateWindowExA(0, "ProbeSocketWindow", "", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance,
                           nullptr);
}

int Count(long ev)
{
    int n = 0;
    for (long e : g_events)
        n += e == ev;
    return n;
}

class Winsock : public ::testing::Test {
protected:
    void SetUp() override
    {
        WSADATA wsa;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
        // The list is global and would otherwise carry events over from the previous test.
        g_events.clear();
        hwnd = MakeHiddenWindow();
        ASSERT_NE(hwnd, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(hwnd);
        WSACleanup();
    }
    HWND hwnd = nullptr;
};

TEST_F(Winsock, TcpConnectReadRearmAndClose)
{
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    int len = sizeof addr;
    // The bind used port 0, which lets the system pick a free port. This writes the chosen port
    // back into addr for the connect below.
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);

    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_EQ(WSAAsyncSelect(client, hwnd, WM_PROBE_SOCKET, FD_CONNECT | FD_READ | FD_CLOSE), 0);
    int rc = connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // WSAAsyncSelect has made the client non-blocking, so connect normally reports WSAEWOULDBLOCK
    // and the outcome arrives later as FD_CONNECT.
    ASSERT_TRUE(rc == 0 || WSAGetLastError() == WSAEWOULDBLOCK);
    ASSERT_TRUE(PumpUntil([] { return Count(FD_CONNECT) == 1; })) << "no FD_CONNECT";

    // The connection is already complete in the listen queue, so this blocking accept returns at
    // once.
    SOCKET server = accept(listener, nullptr, nullptr);
    ASSERT_NE(server, INVALID_SOCKET);
    ASSERT_EQ(send(server, "abcd", 4, 0), 4);
    ASSERT_TRUE(PumpUntil([] { return Count(FD_READ) >= 1; })) << "no FD_READ";
    char buf[16];
    // Takes all four bytes, so that no unread data is left to trigger a notification in the next
    // phase.
    ASSERT_EQ(recv(client, buf, 4, 0), 4);

    // Reads switched off while data arrives, then on again: the notification must come at once.
    ASSERT_EQ(WSAAsyncSelect(client, hwnd, 0, 0), 0);
    // Messages posted before the switch-off may still be queued. They are pumped out for 100 ms
    // and then cleared, so the count below covers only what comes after.
    PumpUntil([] { return false; }, 100);
    g_events.clear();
    ASSERT_EQ(send(server, "efgh", 4, 0), 4);
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Count(FD_READ), 0) << "notifications came while switched off";
    // The data was already waiting when notifications were off, so the FD_READ must come from this
    // call and not from a new arrival.
    ASSERT_EQ(WSAAsyncSelect(client, hwnd, WM_PROBE_SOCKET, FD_READ | FD_CLOSE), 0);
    ASSERT_TRUE(PumpUntil([] { return Count(FD_READ) >= 1; }, 2000)) << "re-enabling with data waiting gave no FD_READ";
    ASSERT_EQ(recv(client, buf, 4, 0), 4);
    EXPECT_EQ(std::string(buf, 4), "efgh");

    closesocket(server);
    // Closing the server end shuts the connection down, which the client sees as FD_CLOSE because
    // the second selection asked for it too.
    EXPECT_TRUE(PumpUntil([] { return Count(FD_CLOSE) == 1; })) << "no FD_CLOSE";
    closesocket(client);
    closesocket(listener);
}

TEST_F(Winsock, UdpDatagramsReachABoundPort)
{
    SOCKET rx = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(rx, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    int len = sizeof addr;
    getsockname(rx, reinterpret_cast<sockaddr*>(&addr), &len);
    ASSERT_EQ(WSAAsyncSelect(rx, hwnd, WM_PROBE_SOCKET, FD_READ), 0);

    SOCKET tx = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const char payload[] = "datagram-1";
    // sizeof counts the terminator, so 11 bytes travel for the 10 characters and the received
    // buffer can be compared as a C string.
    ASSERT_EQ(sendto(tx, payload, sizeof payload, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr),
              static_cast<int>(sizeof payload));
    ASSERT_TRUE(PumpUntil([] { return Count(FD_READ) >= 1; }));
    char buf[64];
    sockaddr_in from = {};
    int fromLen = sizeof from;
    ASSERT_EQ(recvfrom(rx, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen),
              static_cast<int>(sizeof payload));
    EXPECT_STREQ(buf, payload);
    // The sender was never bound. The system gives it an address on sending, and for a loopback
    // target that is the loopback address.
    EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    closesocket(tx);
    closesocket(rx);
}

}  // namespace

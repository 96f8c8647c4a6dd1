// The DVR link against the recorder simulator on loopback, under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "framework/MessageBox.h"
#include "link/ControlSocket.h"
#include "link/Protocol.h"
#include "link/SessionWindow.h"
#include "link/VideoSocket.h"
#include "recordings/RecordIndex.h"
#include "tests/support/RecorderSim.h"
#include "tests/support/TestView.h"

namespace {
// Runs a session window against simulated recorders on loopback addresses and checks both ends:
// what reached the view, kept in g_viewLog, and which requests the simulator counted. A typical
// test starts a Simulator, waits until it is ready, opens a site through ConnectSite, then pumps
// until the expected effect shows or a time-out passes. Connect only starts the attempts, so
// login, video and failures are seen only by pumping afterwards. The view log, the keep-alive
// period and the connect time-out are reached globally rather than through the fixture, so tests
// that shorten a time depend on its being put back.
constexpr uint32_t kHost1 = 0x7F000001, kHost2 = 0x7F000002, kHost3 = 0x7F000003;

// Fills one site record. The user id and password are copied with a limit of 8, so a text of eight
// or more characters gets no terminating zero; the defaults are shorter and are padded with zeros.
SiteRecord Site(const char* name, uint32_t address, uint16_t protocol, const char* user = "admin",
                const char* password = "1234")
{
    // Value-initialised, so fields not set below are zero.
    SiteRecord r{};
    // One byte less than the field is copied, so its last byte stays zero and a name that is too
    // long is cut but still terminated.
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.address = address;
    std::strncpy(r.userId, user, 8);
    std::strncpy(r.password, password, 8);
    r.protocol = protocol;
    return r;
}

// Points all 16 login entries at one recorder, entry i showing its channel i. Which of them carry
// video then depends on the channels the simulator was started with.
void LoginSite(CSessionWindow* session, uint32_t address)
{
    // Clears the whole record first, so nothing of an earlier login survives outside the entries.
    std::memset(&session->m_loginRecord, 0, sizeof session->m_loginRecord);
    for (int i = 0; i < 16; ++i)
        session->m_loginRecord.entries[i] = {address, uint16_t(i), {}};
}

// Tells whether a logged event begins with the prefix. The whole log is searched, so an event from
// an earlier step of the same test also counts.
bool Logged(const std::string& prefix)
{
    // rfind with position 0 can match only at the start of the string, which makes it a prefix
    // test.
    for (const std::string& e : g_viewLog.events)
        if (e.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// A fresh view and session window per test; the run is attended unless a test says otherwise.
class LinkTest : public ::testing::Test {
protected:
    // Builds the view first, since the session window is taken from it. The keep-alive period is
    // set through a static function and some tests shorten it to 60, 100 or 150, so each test
    // starts by putting 10000 back.
    void SetUp() override
    {
        scope = std::make_unique<CTestViewScope>();
        view = scope->view;
        session = view->m_pSession;
        CSessionWindow::SetKeepAlivePeriod(10000);
    }
    // Destroys the view while boxes still exists. Left to the destructor, boxes would go first,
    // because it is declared after scope.
    void TearDown() override { scope.reset(); }

    // Opens the one site in the mode, its 16 channels in the login; returns the sessions that started.
    int ConnectSite(const SiteRecord& site, int mode = MODE_REMOTE_VIEW)
    {
        // Replaces the whole site list, so the site has index 0 in the session table. List, mode
        // and login must all be set before Connect.
        g_viewLog.sites = {site};
        view->m_nMode = mode;
        LoginSite(session, site.address);
        return session->Connect();
    }

    // Logs out without the question an attended logout asks: the unattended flag is set around
    // LogoutAll only, so boxes shown later in the test still count as attended ones.
    void Logout()
    {
        view->m_bUnattended = true;
        session->LogoutAll();
        view->m_bUnattended = false;
    }

    std::unique_ptr<CTestViewScope> scope;
    CTestView* view = nullptr;
    // A copy of view->m_pSession, so it dangles once a test deletes the window through the view.
    CSessionWindow* session = nullptr;
    // Collects the message boxes in calls instead of showing them. A test chooses a reply with
    // Answer, or runs code while a box is up through whileOpen.
    CScriptedMessageBoxes boxes;
};
}  // namespace

// Follows a TCP session from login to logout: frames in the panes, the requests on the wire, then
// the state after everything has ended.
TEST_F(LinkTest, RemoteViewOverTcp)
{
    Simulator sim("tcp", "--address 127.0.0.1 --channels 0x000F");
    // The recorder has to be listening before Connect, or the attempt would fail for a reason the
    // test is not about.
    ASSERT_TRUE(sim.WaitReady(1));
    // The 1 counts a session that was started, not one that is connected; NoRecorderAtTheAddress
    // gets the same result with nobody listening.
    ASSERT_EQ(ConnectSite(Site("Front", kHost1, PROTOCOL_TCP)), 1);
    // Panes 0 and 3 are the first and last of mask 0x000F, and more than three frames in each show
    // a running stream rather than a single picture.
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.frames[0] > 3 && g_viewLog.frames[3] > 3; }, 15000));
    EXPECT_EQ(g_viewLog.decoderKind[0], 2) << "an MPEG-4 model sets its panes' decoder";
    EXPECT_EQ(view->m_wAvailableMask, 0x000F);
    // count is used because indexing the map would create the entry for pane 4.
    EXPECT_EQ(g_viewLog.frames.count(4), 0u);
    EXPECT_GT(g_viewLog.rxBytes, 0u);
    EXPECT_TRUE(Logged("ToolTip 0 Front"));

    auto logins = sim.Requests("CMD_LOGIN");
    ASSERT_EQ(logins.size(), 1u);
    // Bodies are kept as hexadecimal text, two digits a byte, so 20 bytes make 40 characters.
    EXPECT_EQ(logins[0].body.size(), 40u) << "20 enciphered bytes";
    // The digits are the character codes of "admin", the default user id of Site.
    EXPECT_EQ(logins[0].body.find("61646d696e"), std::string::npos) << "no plain user id on the wire";
    EXPECT_GE(sim.Count("CMD_POLL"), 1u);
    auto live = sim.Requests("CMD_LIVE_CHANNELS");
    ASSERT_FALSE(live.empty());
    // The request may be sent more than once while the session comes up, so only the last one
    // tells which channels are on. Its parameter is a bit mask, bit n for channel n.
    EXPECT_EQ(live.back().parameter, 0x000F);
    EXPECT_GE(sim.Count("VIDEO_CONNECT"), 1u);

    Logout();
    EXPECT_EQ(g_viewLog.resets, 1);
    EXPECT_EQ(g_viewLog.commandLineRunsEnded, 1) << "a logout of everything ends a command-line start's run";
    EXPECT_TRUE(sim.WaitFor("CMD_LOGOUT", 1));
    // Requests returns the list as it was at the call, so it is fetched again to see what the
    // logout added.
    live = sim.Requests("CMD_LIVE_CHANNELS");
    EXPECT_EQ(live.back().parameter, 0) << "live video stopped before the logout";
    EXPECT_EQ(view->m_wSelectedChannel, 0xFFFF);
    EXPECT_TRUE(boxes.calls.empty());
}

// The same path over UDP, with one sensor set. It also checks which sensor bits the view sees
// during the event and which the site holds afterwards.
TEST_F(LinkTest, RemoteViewOverUdp)
{
    Simulator sim("udp", "--address 127.0.0.1 --channels 0x0003 --sensors 0x0001");
    ASSERT_TRUE(sim.WaitReady(1));
    ASSERT_EQ(ConnectSite(Site("Yard", kHost1, PROTOCOL_UDP)), 1);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.frames[0] > 3 && g_viewLog.frames[1] > 3; }, 15000));
    // Over UDP the pictures arrive without the VIDEO_CONNECT that the TCP session sends.
    EXPECT_EQ(sim.Count("VIDEO_CONNECT"), 0u);
    // Byte 6 of the frame header is the channel counted from zero, so 1 stands for channel 2.
    EXPECT_EQ(g_viewLog.lastHeader[1][6], 1) << "channel 2 routed to pane 2";
    EXPECT_EQ(g_viewLog.sensorEvents, 1) << "the sensor bits changed once";
    ASSERT_EQ(g_viewLog.sensorBits.size(), 1u);
    EXPECT_EQ(g_viewLog.sensorBits[0].first, 0) << "the event sees the bits from before the frame";
    EXPECT_EQ(g_viewLog.sensorBits[0].second, 0x0001);
    EXPECT_EQ(session->m_table.sites[0].lastSensorBits, 0x0001) << "and the site takes the new ones after it";
    // Buffer 16 is the one checked for UDP. It is read before Logout, while the session is still
    // up.
    const uint8_t* udp = session->m_pFrameBuffers[16];
    // Walks only the bytes between the usable size and the allocated size; a frame written past
    // its buffer would show here. ASSERT stops at the first such byte instead of reporting each
    // one.
    for (uint32_t i = FRAME_BUFFER_SIZE; i < FRAME_BUFFER_ALLOC; ++i)
        ASSERT_EQ(udp[i], 0) << "the spare bytes after a frame buffer stay zero";
    Logout();
}

// Spreads one login over three recorders with mixed protocols. An entry's index is the pane and
// its second value the channel, so each recorder must be asked only for the channels the login
// takes from it.
TEST_F(LinkTest, GroupOverThreeRecorders)
{
    Simulator sim("group", "--address 127.0.0.1 --count 3 --channels 0x000F");
    ASSERT_TRUE(sim.WaitReady(3));
    g_viewLog.sites = {Site("A", kHost1, PROTOCOL_TCP), Site("B", kHost2, PROTOCOL_UDP),
                       Site("C", kHost3, PROTOCOL_TCP)};
    view->m_nMode = MODE_REMOTE_VIEW;
    LoginRecord& login = session->m_loginRecord;
    std::memset(&login, 0, sizeof login);
    // Zero is a valid channel, so clearing the record is not enough: unused entries need
    // CHANNEL_NONE.
    for (auto& e : login.entries)
        e = {0, CHANNEL_NONE, {}};
    // Host 1 is used by entries 0 and 2 and must still get a single session. Its channels 0 and 2
    // give the mask 0x0001 + 0x0004 = 0x0005 checked below.
    login.entries[0] = {kHost1, 0, {}};
    login.entries[1] = {kHost2, 1, {}};
    login.entries[2] = {kHost1, 2, {}};
    login.entries[3] = {kHost3, 3, {}};
    // An address without a channel: it must add no bit to host 2's mask, which stays 0x0002, and
    // no frames to pane 4.
    login.entries[4] = {kHost2, CHANNEL_NONE, {}};
    ASSERT_EQ(session->Connect(), 3);
    ASSERT_TRUE(PumpUntil(
        [] {
            return g_viewLog.frames[0] > 2 && g_viewLog.frames[1] > 2 && g_viewLog.frames[2] > 2 &&
                   g_viewLog.frames[3] > 2;
        },
        20000));
    EXPECT_EQ(g_viewLog.frames.count(4), 0u);
    EXPECT_EQ(g_viewLog.lastHeader[2][6], 2);
    EXPECT_EQ(g_viewLog.lastHeader[3][6], 3);
    // The three recorders together fill the mask: 0x0005 + 0x0002 + 0x0008 = 0x000F.
    EXPECT_EQ(view->m_wPresentMask, 0x000F);
    // Gives the parameter of the newest live request sent to one recorder. With none sent it gives
    // -1, which no expected mask equals, so the check fails instead of reading an empty list.
    auto last = [&](const char* address) {
        auto live = sim.Requests("CMD_LIVE_CHANNELS", address);
        return live.empty() ? -1L : live.back().parameter;
    };
    EXPECT_EQ(last("127.0.0.1"), 0x0005);
    EXPECT_EQ(last("127.0.0.2"), 0x0002);
    EXPECT_EQ(last("127.0.0.3"), 0x0008);
    Logout();
    EXPECT_TRUE(sim.WaitFor("CMD_LOGOUT", 3));
}

// A status of 2 in answer to a poll must end the session with one box, empty the site table and
// still log out at the recorder.
TEST_F(LinkTest, FatalStatusClosesTheSession)
{
    Simulator sim("fatal", "--address 127.0.0.1", {.rules = R"([{"on": "CMD_POLL", "action": "status", "code": 2}])"});
    ASSERT_TRUE(sim.WaitReady(1));
    ASSERT_EQ(ConnectSite(Site("Gate", kHost1, PROTOCOL_UDP)), 1);
    // The view's reset marks the end of a session; the tests that wait for a session to end wait
    // for this counter.
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.resets > 0; }, 15000));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_STREQ(boxes.calls[0].text, "#8018");
    EXPECT_STREQ(boxes.calls[0].caption, "Gate");
    // Only the icon bits are compared, so the buttons of the box do not matter here.
    EXPECT_EQ(boxes.calls[0].type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
    EXPECT_TRUE(Logged("WM_VIEW_DISCONNECT 1 0"));
    EXPECT_EQ(session->m_nSessionsOpen, 0);
    EXPECT_EQ(session->m_table.siteCount, 0);
    EXPECT_TRUE(sim.WaitFor("CMD_LOGOUT", 1));
    // The site is already closed, so this repeats the close on an entry without a connection;
    // resets must stay at 1.
    session->CloseSession(0);
    EXPECT_EQ(g_viewLog.resets, 1) << "a second disconnect of the site finds no connection and does nothing";
}

// Covers a reopen that comes before the view has acted on the disconnect message, when the site
// still holds its dead connection.
TEST_F(LinkTest, ReopeningASiteReplacesItsEndedConnection)
{
    // The status is sent once only, so the poll of the second connection gets a normal answer.
    Simulator sim("reopen", "--address 127.0.0.1",
                  {.rules = R"([{"on": "CMD_POLL", "action": "status", "code": 3, "times": 1}])"});
    ASSERT_TRUE(sim.WaitReady(1));
    g_viewLog.closeOnDisconnect = false;  // the disconnect message is not acted on before the reopen
    ASSERT_EQ(ConnectSite(Site("Dock", kHost1, PROTOCOL_UDP)), 1);
    ASSERT_TRUE(PumpUntil([] { return !g_viewLog.events.empty() && Logged("WM_VIEW_DISCONNECT 1 0"); }, 15000));
    // Idle state together with a remaining connection object is the situation OpenSession has to
    // deal with: it must end the old connection before making a new one.
    ASSERT_EQ(session->m_table.sites[0].state, SITE_IDLE);
    ASSERT_NE(session->m_table.sites[0].pControl, nullptr);
    session->OpenSession(0);
    EXPECT_EQ(session->m_nSessionsOpen, 1);
    ASSERT_TRUE(sim.WaitFor("CMD_LOGIN", 2));
    EXPECT_TRUE(sim.WaitFor("CMD_LOGOUT", 1)) << "the ended connection logged out first";
    // The simulator counts over both connections: the first poll belonged to the ended one, so the
    // second proves that the new one polls.
    ASSERT_TRUE(PumpUntil(
        [&] { return session->m_table.sites[0].state == SITE_CONNECTED && sim.Count("CMD_POLL") >= 2; }, 10000));
    Logout();
}

// A recorder whose version is refused must be logged out before any poll or video connection is
// made.
TEST_F(LinkTest, VersionRefusal)
{
    Simulator sim("version", "--address 127.0.0.1 --model vz-mpeg4 --version 0x21");
    ASSERT_TRUE(sim.WaitReady(1));
    ASSERT_EQ(ConnectSite(Site("Old", kHost1, PROTOCOL_TCP)), 1);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.resets > 0; }, 15000));
    ASSERT_EQ(boxes.calls.size(), 1u);
    // The version byte is shown one hexadecimal digit at a time: 0x21 becomes 2.1.
    EXPECT_STREQ(boxes.calls[0].text, "Check the Quarvello & the Ovrin version!\n  - S/W Version : VZ 2.1.x");
    EXPECT_EQ(boxes.calls[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
    EXPECT_TRUE(sim.WaitFor("CMD_LOGOUT", 1));
    EXPECT_EQ(sim.Count("CMD_POLL"), 0u);
    EXPECT_EQ(sim.Count("VIDEO_CONNECT"), 0u);
}

// Goes through remote playback in its required order: the file list, then one recording's
// information and index, then a single frame.
TEST_F(LinkTest, RemotePlaybackListIndexAndFrames)
{
    Simulator sim("playback", "--address 127.0.0.1 --recordings 300");
    ASSERT_TRUE(sim.WaitReady(1));
    ASSERT_EQ(ConnectSite(Site("Vault", kHost1, PROTOCOL_TCP), MODE_REMOTE_PLAYBACK), 1);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.fileLists > 0; }, 20000));
    CControlSocket* control = session->m_table.sites[0].pControl;
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(g_viewLog.lastFileListSender, control);
    ASSERT_EQ(control->m_fileList.Count(), 300);
    // The list must be in ascending order of the first 16 bytes of each record; equal neighbours
    // are allowed.
    for (int i = 1; i < 300; ++i)
        ASSERT_LE(std::strncmp((const char*)control->m_fileList.Record(i - 1),
                               (const char*)control->m_fileList.Record(i), 16),
                  0);
    auto lists = sim.Requests("CMD_FILE_LIST");
    // At least two requests show that 300 records did not fit into one reply.
    ASSERT_GE(lists.size(), 2u);
    // Two little-endian numbers: the offset 0, then the bytes 00 20 00 00, which are 0x2000 =
    // 8192.
    EXPECT_EQ(lists[0].body, "0000000000200000") << "{0, 8,192}";
    EXPECT_FALSE(control->m_bBusy);
    EXPECT_EQ(sim.Count("CMD_POLL"), 0u) << "no keep-alive before the timer";

    ASSERT_TRUE(control->RequestFileInfo(299));
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.remotePlaybackControls > 0; }, 20000));
    ASSERT_NE(view->m_pRecordIndex, nullptr);
    EXPECT_NE(view->m_wAvailableMask, 0);
    EXPECT_FALSE(control->m_bBusy);
    auto info = sim.Requests("CMD_FILE_INFO");
    ASSERT_EQ(info.size(), 1u);
    // Eight hexadecimal digits and the terminating zero.
    char disk[9];
    // Byte 44 of a record is the disk counted from zero, while the request names it by a digit
    // from '1'. Disk 0 gives the code 31 and so the text 2f313a2f.
    std::snprintf(disk, sizeof disk, "2f%02x3a2f", '1' + control->m_fileList.Record(299)[44]);
    EXPECT_EQ(info[0].body.substr(0, 8), disk) << "\"/d:/\" with the record's disk";
    EXPECT_GE(sim.Count("CMD_FILE_INDEX"), 1u);

    // A disk number the request cannot name shows the index failure and sends nothing.
    uint8_t saved = control->m_fileList.Record(5)[44];
    // The digit is '1' plus this byte, so 8 still gives '9' while 9 gives ':', which names no
    // disk.
    control->m_fileList.Record(5)[44] = 9;
    EXPECT_FALSE(control->RequestFileInfo(5));
    control->m_fileList.Record(5)[44] = saved;
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_STREQ(boxes.calls[0].text, "#8035");
    // Still the one request from record 299, so the refused call sent nothing.
    EXPECT_EQ(sim.Count("CMD_FILE_INFO"), 1u);

    // Frames are asked for by their entry number in the record index, so this has to wait until
    // the index is there.
    control->RequestFrame(0);
    ASSERT_TRUE(PumpUntil([] { return !g_viewLog.playbackHeaders.empty(); }, 10000));
    // Refers into the index the view holds, so it may be used only until Logout deletes it.
    const IndexEntry& first = view->m_pRecordIndex->m_pEntries[0];
    EXPECT_EQ(g_viewLog.playbackHeaders[0][0], first.channel);
    uint32_t length;
    // Bytes 4 to 7 of the playback header hold the frame's length. They are copied out, as a byte
    // buffer need not be aligned for a 32-bit read.
    std::memcpy(&length, g_viewLog.playbackHeaders[0].data() + 4, 4);
    EXPECT_EQ(length, view->m_pRecordIndex->Span(0));
    auto data = sim.Requests("CMD_FILE_DATA");
    ASSERT_EQ(data.size(), 1u);
    // Character 16 of the hexadecimal text is byte 8 of the body, and eight characters make the
    // four bytes of the entry number.
    EXPECT_EQ(data[0].body.substr(16, 8), "00000000") << "entry number 0";
    Logout();
    EXPECT_EQ(view->m_pRecordIndex, nullptr) << "closing the connection deletes the remote index";
}

// Checks the information requests, and that their replies are shown only while the information
// sheet is open.
TEST_F(LinkTest, UsersLogAndConfiguration)
{
    Simulator sim("info", "--address 127.0.0.1 --log-records 17");
    ASSERT_TRUE(sim.WaitReady(1));
    g_viewLog.startLiveOnChannels = false;
    ASSERT_EQ(ConnectSite(Site("Desk", kHost1, PROTOCOL_UDP)), 1);
    ASSERT_TRUE(sim.WaitFor("CMD_POLL", 1));
    CControlSocket* control = session->m_table.sites[0].pControl;
    // Waiting for the counter to reach zero makes sure the answer to the first poll has been read,
    // not just that the poll was sent.
    ASSERT_TRUE(PumpUntil([&] { return control->m_keepAlive.Misses() == 0; }, 5000));

    g_viewLog.infoSheetOpen = true;
    // Only the user list is asked for here. The log page waited for next has to be requested by
    // the connection itself as the replies come in.
    control->Send(CMD_USER_LIST, 0, nullptr, 0);
    ASSERT_TRUE(PumpUntil([] { return !g_viewLog.logPageReplies.empty(); }, 10000));
    EXPECT_EQ(g_viewLog.userLists, 1);
    ASSERT_EQ(g_viewLog.users.size(), 16u);
    EXPECT_EQ(g_viewLog.users[0], "admin/1234/1");
    EXPECT_EQ(g_viewLog.users[1], "guard/5678/2");
    EXPECT_EQ(g_viewLog.logPageReplies[0], 1);
    // With 17 records, records 0 to 15 fill page 1 and record 16 is alone on page 2, so the newest
    // page is 2 and starts at record 16.
    EXPECT_EQ(g_viewLog.logNewestPage, 2u);
    EXPECT_EQ(g_viewLog.logCurrentPage, 2u);
    auto pages = sim.Requests("CMD_LOG_PAGE");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].parameter, 16) << "17 records: the page from record 16";

    control->Send(CMD_GET_CONFIG, 2, nullptr, 0);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.setups > 0; }, 10000));
    EXPECT_EQ(control->m_wConfigParameter, 2);
    EXPECT_EQ(g_viewLog.lastSetupSender, static_cast<void*>(control)) << "the view learns whose block it is";

    g_viewLog.infoSheetOpen = false;
    control->Send(CMD_USER_LIST, 0, nullptr, 0);
    // A dropped reply leaves no event to wait for, so the test pumps for a fixed time and then
    // checks that nothing changed.
    PumpFor(500);
    EXPECT_EQ(g_viewLog.userLists, 1) << "dropped while no information sheet is open";
    Logout();
}

// With every poll ignored, the session must give up after the eleventh one and report it with a
// single box.
TEST_F(LinkTest, KeepAliveTimeout)
{
    Simulator sim("keepalive", "--address 127.0.0.1",
                  {.rules = R"([{"on": "CMD_POLL", "action": "ignore", "times": 0}])"});
    ASSERT_TRUE(sim.WaitReady(1));
    CSessionWindow::SetKeepAlivePeriod(60);
    ASSERT_EQ(ConnectSite(Site("Far", kHost1, PROTOCOL_UDP)), 1);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.resets > 0; }, 20000));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_STREQ(boxes.calls[0].text, "#8019");
    EXPECT_EQ(boxes.calls[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
    EXPECT_EQ(sim.Count("CMD_POLL"), 11u) << "eleven polls, then the timeout";
}

// A handler that runs its own message loop holds up the reading of later answers. The polls must
// go on meanwhile, and the unread answers must not be counted as a silent recorder.
TEST_F(LinkTest, DialogOpenedByAReplyDoesNotTimeTheSessionOut)
{
    Simulator sim("dialog", "--address 127.0.0.1");
    ASSERT_TRUE(sim.WaitReady(1));
    g_viewLog.startLiveOnChannels = false;
    CSessionWindow::SetKeepAlivePeriod(60);
    ASSERT_EQ(ConnectSite(Site("Desk", kHost1, PROTOCOL_UDP)), 1);
    CControlSocket* control = session->m_table.sites[0].pControl;
    ASSERT_TRUE(sim.WaitFor("CMD_POLL", 1));
    ASSERT_TRUE(PumpUntil([&] { return control->m_keepAlive.Misses() == 0; }, 5000));

    // The view runs the Channel Configuration dialog inside the reply's handler; the operator takes as long as
    // about 25 keep-alive ticks while the recorder answers every poll.
    size_t pollsBefore = sim.Count("CMD_POLL");
    // Pumping for 1500 at a period of 60 spans about 25 ticks, more than twice the eleven
    // unanswered polls that end a session in KeepAliveTimeout.
    g_viewLog.onSetup = [&] { PumpFor(1500); };
    control->Send(CMD_GET_CONFIG, 1, nullptr, 0);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.setups > 0; }, 10000));
    g_viewLog.onSetup = nullptr;
    // About 25 polls are due in that time; asking for more than 12 leaves room for late timers.
    EXPECT_GT(sim.Count("CMD_POLL"), pollsBefore + 12) << "polls went on while the dialog was open";
    EXPECT_TRUE(boxes.calls.empty()) << "no timeout: the recorder answered";
    EXPECT_EQ(g_viewLog.resets, 0);
    // Has to hold before control is used again below: a session that timed out would have left the
    // pointer invalid.
    ASSERT_EQ(session->m_table.sites[0].pControl, control);
    EXPECT_EQ(session->m_table.sites[0].state, SITE_CONNECTED);
    // One miss is allowed, because a fresh poll may be under way at the moment of the check.
    ASSERT_TRUE(PumpUntil([&] { return control->m_keepAlive.Misses() <= 1; }, 5000))
        << "the held answers are read once the dialog closes";
    Logout();
}

// Sends the connection damaged, oversized, split and missing replies in turn over one session,
// which must survive them all. A second recorder then drops its connection.
TEST_F(LinkTest, SimulatorFaults)
{
    Simulator sim("faults", "--address 127.0.0.1 --recordings 20",
                  {.rules = R"([{"on": "CMD_USER_LIST", "action": "garbage", "size": 300},
                      {"on": "CMD_FILE_INFO", "action": "truncate", "keep": 9},
                      {"on": "CMD_FILE_LIST", "action": "oversize", "times": 1},
                      {"on": "CMD_GET_CONFIG", "action": "split", "parts": 3},
                      {"on": "CMD_LOG_COUNT", "action": "stall"}])"});
    ASSERT_TRUE(sim.WaitReady(1));
    // With the sheet open, a user list that fails to appear was rejected for its content and not
    // because there was nowhere to show it.
    g_viewLog.infoSheetOpen = true;
    ASSERT_EQ(ConnectSite(Site("Bad", kHost1, PROTOCOL_TCP), MODE_REMOTE_PLAYBACK), 1);
    ASSERT_TRUE(sim.WaitFor("CMD_FILE_LIST", 1));
    CControlSocket* control = session->m_table.sites[0].pControl;
    PumpFor(800);
    EXPECT_EQ(g_viewLog.fileLists, 0) << "an oversized list reply is dropped";
    // The dropped reply does not end the list transfer: the flag stays set until the next request.
    EXPECT_TRUE(control->m_bBusy);

    // Asking for the file count starts the list transfer again. The oversize rule applies once, so
    // the list now comes through.
    control->Send(CMD_FILE_COUNT, 0, nullptr, 0);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.fileLists > 0; }, 10000)) << "the next request starts afresh";

    control->Send(CMD_USER_LIST, 0, nullptr, 0);
    ASSERT_TRUE(sim.WaitFor("CMD_USER_LIST", 1));
    PumpFor(500);
    EXPECT_EQ(g_viewLog.userLists, 0) << "garbage is no user list";

    ASSERT_TRUE(control->RequestFileInfo(0));
    ASSERT_TRUE(sim.WaitFor("CMD_FILE_INFO", 1));
    PumpFor(500);
    EXPECT_EQ(view->m_pRecordIndex, nullptr) << "a truncated file info is ignored";

    control->Send(CMD_GET_CONFIG, 5, nullptr, 0);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.setups > 0; }, 10000)) << "a reply split over three sends";
    EXPECT_EQ(control->m_wConfigParameter, 5);

    // A recorder that stops answering: the request goes unanswered, nothing is shown, nothing breaks.
    control->Send(CMD_LOG_COUNT, 0, nullptr, 0);
    ASSERT_TRUE(sim.WaitFor("CMD_LOG_COUNT", 1));
    PumpFor(500);
    EXPECT_TRUE(g_viewLog.logPageReplies.empty());
    EXPECT_TRUE(boxes.calls.empty());

    // A recorder that drops the connection: the session ends with its message.
    Simulator gone("faults-close", "--address 127.0.0.2", {.rules = R"([{"on": "CMD_POLL", "action": "disconnect"}])"});
    ASSERT_TRUE(gone.WaitReady(1));
    Logout();
    ASSERT_EQ(ConnectSite(Site("Gone", kHost2, PROTOCOL_UDP)), 1);
    // The logout just above already raised resets to 1, so only a second reset shows the end of
    // this session.
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.resets > 1; }, 15000));
    ASSERT_FALSE(boxes.calls.empty());
    EXPECT_STREQ(boxes.calls.back().text, "#8016");
}

// A recorder that sends its replies from buffers larger than their layouts: bytes after a reply, counted by no
// length field, must not cost the reply that follows or stall a transfer.
TEST_F(LinkTest, PaddedRepliesAreTakenAndTheirPaddingDropped)
{
    // The list rule pads each chunk, and each poll rule adds a different tail. The second tail
    // looks like the start of a reply: it is the same four bytes that begin the file-list chunk in
    // UnaskedRepliesChangeNothing.
    Simulator sim("padded", "--address 127.0.0.1 --recordings 300 --log-records 17",
                  {.rules = R"([{"on": "CMD_FILE_LIST", "action": "pad", "bytes": "2020", "times": 0},
                      {"on": "CMD_POLL", "action": "pad", "bytes": "aabb"},
                      {"on": "CMD_POLL", "action": "pad", "bytes": "01020000"}])"});
    ASSERT_TRUE(sim.WaitReady(1));
    g_viewLog.infoSheetOpen = true;
    ASSERT_EQ(ConnectSite(Site("Pads", kHost1, PROTOCOL_TCP), MODE_REMOTE_PLAYBACK), 1);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.fileLists > 0; }, 20000)) << "each list chunk padded";
    CControlSocket* control = session->m_table.sites[0].pControl;
    ASSERT_EQ(control->m_fileList.Count(), 300);
    EXPECT_GE(sim.Count("CMD_FILE_LIST"), 2u);
    EXPECT_FALSE(control->m_bBusy);

    // A poll answered with 2 or 4 bytes more, and the log count asked at the same time in its own receive.
    for (int round = 1; round <= 2; ++round) {
        // Names the round in a failure message, since both rounds run the same lines.
        SCOPED_TRACE(round);
        control->Send(CMD_POLL, 0, nullptr, 0);
        control->Send(CMD_LOG_COUNT, 0, nullptr, 0);
        // The log count's reply leads to a page request, so a new page reply each round proves
        // that the answer after the padded one was read correctly.
        ASSERT_TRUE(PumpUntil([&] { return g_viewLog.logPageReplies.size() == size_t(round); }, 10000));
    }
    EXPECT_EQ(g_viewLog.logNewestPage, 2u);
    EXPECT_EQ(sim.Count("CMD_LOG_PAGE"), 2u);
    Logout();
}

// Cuts the login acknowledgement into eight pieces sent with pauses. Nothing in it may be used
// before all the pieces have been put together.
TEST_F(LinkTest, LoginAcknowledgementInEightPieces)
{
    Simulator sim("ack-cut", "--address 127.0.0.1 --channels 0x0001",
                  {.rules = R"([{"on": "CMD_LOGIN", "action": "split", "parts": 8, "gap": 0.05}])"});
    ASSERT_TRUE(sim.WaitReady(1));
    ASSERT_EQ(ConnectSite(Site("Slow", kHost1, PROTOCOL_TCP)), 1);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.frames[0] > 2; }, 15000)) << "a live session, not a dead one";
    EXPECT_EQ(g_viewLog.decoderKind[0], 2);
    // The version comes from the acknowledgement, so a wrong value here would mean that the pieces
    // were joined wrongly or read too early.
    EXPECT_EQ(session->m_table.sites[0].pControl->m_dwModelVersion, 0x00210120u);
    EXPECT_EQ(sim.Count("VIDEO_CONNECT"), 1u);
    EXPECT_TRUE(boxes.calls.empty());
    Logout();
}

// Replies nobody asked for, one after each poll's answer: none may start a transfer, stop the polls, open a
// dialog, end the session or change what the view shows.
TEST_F(LinkTest, UnaskedRepliesChangeNothing)
{
    // 256 digits stand for 128 zero bytes.
    const std::string zeros128(256, '0');
    // Each element is one reply in hexadecimal. Neighbouring literals without a comma join into
    // one string, so a misplaced comma would split a reply. Numbers are little-endian: 00001000 is
    // 0x00100000 = 1,048,576, and 11000000 is 0x11 = 17.
    const std::vector<std::string> unasked = {
        "08010000"
        "f0ffffff"
        "00001000"
        "00010000",          // file information, 1,048,576 entries
        "07010500",          // five recordings
        "0100010030030000",  // login acknowledgement of an unknown model
        "0a010000"
        "11000000",             // 17 log records
        "01080200" + zeros128,  // channel configuration of channel 3
        "01020000"
        "00000000"
        "04000000"
        "41424344",  // a file-list chunk
        "02020000"
        "00000000"
        "04000000"
        "00000000",  // an index chunk
        "03020000"
        "00000000"
        "04000000"
        "00000000"
        "00000000",  // a frame chunk
    };
    std::string rules = "[";
    // Rule k passes over k polls before it acts, so the first reply follows the first poll, the
    // second follows the second, and so on.
    for (size_t k = 0; k < unasked.size(); ++k)
        rules += std::string(k ? "," : "") + R"({"on": "CMD_POLL", "action": "unasked", "skip": )" + std::to_string(k) +
                 R"(, "bytes": ")" + unasked[k] + "\"}";
    rules += "]";
    Simulator sim("unasked", "--address 127.0.0.1 --channels 0x000F", {.rules = rules});
    ASSERT_TRUE(sim.WaitReady(1));
    // Opened so that an unasked log reply cannot be dropped merely because no sheet is there to
    // show it.
    g_viewLog.infoSheetOpen = true;
    CSessionWindow::SetKeepAlivePeriod(150);
    ASSERT_EQ(ConnectSite(Site("Quiet", kHost1, PROTOCOL_TCP)), 1);
    // Eight replies plus three make eleven polls, so at least three polls follow the one that
    // brought the last reply, and its effects have time to show.
    ASSERT_TRUE(sim.WaitFor("CMD_POLL", unasked.size() + 3, 20000)) << "the polls go on";
    CControlSocket* control = session->m_table.sites[0].pControl;
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(session->m_table.sites[0].state, SITE_CONNECTED);
    EXPECT_FALSE(control->m_bBusy);
    EXPECT_EQ(view->m_pRecordIndex, nullptr);
    EXPECT_EQ(view->m_wAvailableMask, 0x000F);
    EXPECT_NE(view->m_wDisplayedMask, 0);
    EXPECT_EQ(control->m_fileList.Count(), 0);
    // These are the follow-up requests that a reply wrongly taken as an answer would set off;
    // CMD_LOGOUT would show that the session had ended.
    for (const char* request : {"CMD_FILE_INDEX", "CMD_FILE_LIST", "CMD_FILE_DATA", "CMD_LOG_PAGE", "CMD_LOGOUT"})
        EXPECT_EQ(sim.Count(request), 0u) << request;
    EXPECT_EQ(g_viewLog.setups, 0);
    EXPECT_EQ(g_viewLog.fileLists, 0);
    EXPECT_TRUE(boxes.calls.empty());
    // The count is taken after the last unasked reply, so three more frames show that the video
    // outlived all of them.
    const int before = g_viewLog.frames[0];
    ASSERT_TRUE(PumpUntil([&] { return g_viewLog.frames[0] > before + 2; }, 10000)) << "live video goes on";
    Logout();
}

// A transfer that fails (a recording the recorder cannot read, an index block or a frame it reports failed) leaves
// nothing outstanding: the busy flag goes and the keep-alive polls again.
TEST_F(LinkTest, FailedTransfersLeaveTheKeepAliveRunning)
{
    // Each failure applies once. The first failing index request belongs to the second step, so
    // the third step gets its index and can go on to fail at the frame.
    Simulator sim("failed", "--address 127.0.0.1 --recordings 3",
                  {.rules = R"([{"on": "CMD_FILE_INDEX", "action": "status", "times": 1},
                      {"on": "CMD_FILE_DATA", "action": "status", "times": 1}])"});
    ASSERT_TRUE(sim.WaitReady(1));
    CSessionWindow::SetKeepAlivePeriod(100);
    ASSERT_EQ(ConnectSite(Site("Vault", kHost1, PROTOCOL_TCP), MODE_REMOTE_PLAYBACK), 1);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.fileLists > 0; }, 20000));
    CControlSocket* control = session->m_table.sites[0].pControl;
    // Counts from the moment of the call and wants two new polls, so that one already on its way
    // does not pass for a running keep-alive.
    auto pollsResume = [&] {
        const size_t before = sim.Count("CMD_POLL");
        return PumpUntil([&] { return sim.Count("CMD_POLL") >= before + 2; }, 5000);
    };
    // The steps must run in this order, as the simulator's rules are used up one after the other.
    // They return void because ASSERT_TRUE may only be used in such functions; a failure there
    // leaves the step, not the test.
    const struct {
        const char* what;
        std::function<void()> ask;
        const char* box;
    } steps[] = {
        {"a recording the recorder cannot read",
         [&] {
             // Changes the name in the client's copy of the list only, so the recorder is asked
             // for a recording it does not have.
             control->m_fileList.Record(0)[0] = 'X';  // a name the recorder does not know: no entries
             ASSERT_TRUE(control->RequestFileInfo(0));
         },
         "#8035"},
        {"an index block that failed", [&] { ASSERT_TRUE(control->RequestFileInfo(1)); }, "#8021"},
        {"a frame that failed",
         [&] {
             ASSERT_TRUE(control->RequestFileInfo(2));
             // The index has to be in place before a frame of it can be requested.
             ASSERT_TRUE(PumpUntil([] { return g_viewLog.remotePlaybackControls > 0; }, 10000));
             control->RequestFrame(0);
         },
         "#8021"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Boxes from earlier steps stay in the list, so the step waits for the count to grow and
        // then looks at the last one.
        const size_t shown = boxes.calls.size();
        step.ask();
        ASSERT_TRUE(PumpUntil([&] { return boxes.calls.size() > shown; }, 10000));
        EXPECT_STREQ(boxes.calls.back().text, step.box);
        EXPECT_FALSE(control->m_bBusy);
        EXPECT_TRUE(pollsResume());
    }
    // The failed frame comes as one without a picture, so that the playback step does not wait for it for good.
    ASSERT_TRUE(PumpUntil([] { return !g_viewLog.playbackHeaders.empty(); }, 5000));
    EXPECT_EQ(g_viewLog.playbackHeaders.size(), 1u);
    // Header and data are logged together, so entry 0 is the failed frame: a header with no
    // picture bytes.
    EXPECT_TRUE(g_viewLog.playbackData[0].empty());
    Logout();
}

// The view waits between playback frames while dispatching messages, and what the operator opens there (a
// download) needs the connection's answers: the connection reads on while a frame is with the view, and the
// frame's bytes stay as they came. A frame that arrives meanwhile comes after the first has returned, in order.
TEST_F(LinkTest, ConnectionReadsOnWhileTheViewWaitsWithAFrame)
{
    Simulator sim("paced", "--address 127.0.0.1 --recordings 3");
    ASSERT_TRUE(sim.WaitReady(1));
    ASSERT_EQ(ConnectSite(Site("Vault", kHost1, PROTOCOL_TCP), MODE_REMOTE_PLAYBACK), 1);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.fileLists > 0; }, 20000));
    CControlSocket* control = session->m_table.sites[0].pControl;
    ASSERT_TRUE(control->RequestFileInfo(0));
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.remotePlaybackControls > 0; }, 10000));

    // The callback below writes to these locals by reference, which is why it is removed again
    // before the test ends.
    bool waited = false, secondAnswered = false, bytesKept = false;
    size_t framesInWait = 0;
    g_viewLog.onPlaybackFrame = [&](const PlaybackFrameHeader* header, const uint8_t* data) {
        // The second frame calls this handler too; only the first one is to wait.
        if (waited)
            return;
        waited = true;
        // Copied before anything else is read. If the buffer were reused for the second frame, the
        // comparison below would find the difference.
        const std::vector<uint8_t> before(data, data + header->length);
        // The flag is cleared by hand, so the second request does not depend on whether the first
        // frame has already released it.
        control->m_bBusy = FALSE;
        control->RequestFrame(1);
        // Pumps inside the handler until no frame request is outstanding, which means the second
        // answer was read while the first frame was still in use.
        secondAnswered = PumpUntil([&] { return control->m_replies.Outstanding(CMD_FILE_DATA) == 0; }, 5000);
        // Taken before the handler returns: 1 means that the second frame was read but held back
        // from the view.
        framesInWait = g_viewLog.playbackHeaders.size();
        bytesKept = std::equal(before.begin(), before.end(), data);
    };
    control->RequestFrame(0);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.playbackHeaders.size() >= 2; }, 10000));
    g_viewLog.onPlaybackFrame = nullptr;
    EXPECT_TRUE(secondAnswered) << "the second frame's answer was read while the view waited with the first";
    EXPECT_EQ(framesInWait, 1u) << "the second frame waited until the first returned";
    EXPECT_TRUE(bytesKept) << "the first frame's bytes stayed as they came";
    // Valid only until Logout, which deletes the index.
    const CRecordIndex& index = *view->m_pRecordIndex;
    ASSERT_EQ(g_viewLog.playbackData.size(), 2u);
    EXPECT_EQ(g_viewLog.playbackData[0].size(), index.Span(0));
    EXPECT_EQ(g_viewLog.playbackData[1].size(), index.Span(1));
    EXPECT_EQ(g_viewLog.playbackHeaders[1][0], index.m_pEntries[1].channel) << "in the order they came";
    EXPECT_TRUE(boxes.calls.empty());
    Logout();
}

// A transfer whose answer never comes (lost, or withheld by the recorder) is given up after three silent
// keep-alive ticks: the busy flag goes and the polls resume, so a recorder that went silent is found out. A
// transfer that is being answered goes on however long it takes.
TEST_F(LinkTest, TransferWithoutAnAnswerIsGivenUp)
{
    // The rule lets the first frame request through and swallows the second, so one test covers
    // both the answered and the withheld case.
    Simulator sim("stalled", "--address 127.0.0.1 --recordings 3",
                  {.rules = R"([{"on": "CMD_FILE_DATA", "action": "ignore", "skip": 1, "times": 1}])"});
    ASSERT_TRUE(sim.WaitReady(1));
    CSessionWindow::SetKeepAlivePeriod(100);
    ASSERT_EQ(ConnectSite(Site("Vault", kHost1, PROTOCOL_TCP), MODE_REMOTE_PLAYBACK), 1);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.fileLists > 0; }, 20000));
    CControlSocket* control = session->m_table.sites[0].pControl;
    ASSERT_TRUE(control->RequestFileInfo(0));
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.remotePlaybackControls > 0; }, 10000));

    // Answered: the frame comes, and with it the end of the wait.
    control->RequestFrame(0);
    ASSERT_TRUE(PumpUntil([] { return !g_viewLog.playbackHeaders.empty(); }, 10000));
    // Withheld: the connection waits three ticks, then gives up and polls.
    const size_t polls = sim.Count("CMD_POLL");
    control->m_bBusy = FALSE;
    control->RequestFrame(1);
    ASSERT_TRUE(sim.WaitFor("CMD_FILE_DATA", 2));
    // Must be seen before three ticks of 100 have passed, as the flag is then cleared by the
    // give-up itself.
    EXPECT_TRUE(control->m_bBusy);
    // Removes the first frame, so that the single entry found below can only be the one made by
    // giving up.
    g_viewLog.playbackHeaders.clear();
    g_viewLog.playbackData.clear();
    ASSERT_TRUE(PumpUntil([&] { return !control->m_bBusy; }, 5000)) << "given up";
    EXPECT_TRUE(PumpUntil([&] { return sim.Count("CMD_POLL") >= polls + 2; }, 5000)) << "polls again";
    // Giving up hands the view a frame without a picture, as a failed transfer does, so whatever
    // waits for the frame is released.
    ASSERT_EQ(g_viewLog.playbackHeaders.size(), 1u) << "the playback step goes on, without a picture";
    EXPECT_TRUE(g_viewLog.playbackData[0].empty());
    EXPECT_TRUE(boxes.calls.empty()) << "nothing to tell the operator: the recorder said nothing";
    EXPECT_EQ(session->m_table.sites[0].state, SITE_CONNECTED);
    Logout();
}

// Closes a connection from inside its own status handler. The object must outlive the box, because
// the handler goes on using it after the box returns.
TEST_F(LinkTest, LogoutWhileAStatusBoxIsOpen)
{
    Simulator sim("reentry", "--address 127.0.0.1",
                  {.rules = R"([{"on": "CMD_POLL", "action": "status", "code": 4358}])"});
    ASSERT_TRUE(sim.WaitReady(1));
    // While the information box of status 0x1106 is open, the operator logs out: the connection that shows the
    // box is closed under it and deleted only after the box returned.
    boxes.whileOpen = [&](const AfxMessageBoxCall& call) {
        if (std::string(call.text) == "#8032") {
            view->m_bUnattended = true;
            session->LogoutAll();
        }
    };
    ASSERT_EQ(ConnectSite(Site("Busy", kHost1, PROTOCOL_UDP)), 1);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.resets > 0; }, 15000));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].type & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    // Gives the postponed deletion and any late message time to run, so that a disconnect notice
    // sent by mistake would be in the log.
    PumpFor(200);
    EXPECT_FALSE(Logged("WM_VIEW_DISCONNECT"));
    EXPECT_TRUE(sim.WaitFor("CMD_LOGOUT", 1));
}

// The disconnect question can be refused, and then the session must be as it was before.
// Destroying the window must log out without a question.
TEST_F(LinkTest, RefusedLogoutKeepsSessionsAndDestructionAsksNothing)
{
    Simulator sim("refused", "--address 127.0.0.1");
    ASSERT_TRUE(sim.WaitReady(1));
    ASSERT_EQ(ConnectSite(Site("Shop", kHost1, PROTOCOL_UDP)), 1);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.frames[0] > 0; }, 15000));
    // The number of live requests so far depends on timing, so the stop and the restart are
    // counted from here.
    size_t liveBefore = sim.Count("CMD_LIVE_CHANNELS");

    // The reply has to be set before LogoutAll, which shows the question and returns only after it
    // is answered.
    boxes.Answer(IDNO);
    EXPECT_FALSE(session->LogoutAll());
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_STREQ(boxes.calls[0].text, "#8013");
    EXPECT_STREQ(boxes.calls[0].caption, "#9019");
    EXPECT_EQ(session->m_nSessionsOpen, 1);
    ASSERT_TRUE(sim.WaitFor("CMD_LIVE_CHANNELS", liveBefore + 2)) << "stopped for the question, restarted after No";
    // The last request carries the full mask again, so the video was started anew after the stop.
    EXPECT_EQ(sim.Requests("CMD_LIVE_CHANNELS").back().parameter, 0x000F);
    EXPECT_EQ(sim.Count("CMD_LOGOUT"), 0u);
    EXPECT_EQ(g_viewLog.commandLineRunsEnded, 0) << "a refused logout keeps the command line's run";

    // The window goes at the end of the program: it logs out without asking anything.
    const size_t boxesBefore = boxes.calls.size();
    // Deleted directly, since the destructor is what is tested. The view's pointer is cleared so
    // that the window is not deleted twice, and the fixture's session must not be used from here
    // on.
    delete view->m_pSession;
    view->m_pSession = nullptr;
    EXPECT_TRUE(sim.WaitFor("CMD_LOGOUT", 1));
    EXPECT_EQ(boxes.calls.size(), boxesBefore) << "a question or password at destruction";
}

// Connect has to log out the running sessions first. When the operator refuses, the new login must
// be discarded and the old one restored along with its connection.
TEST_F(LinkTest, ConnectAfterARefusedLogoutKeepsTheOpenSessions)
{
    Simulator sim("kept", "--address 127.0.0.1");
    ASSERT_TRUE(sim.WaitReady(1));
    ASSERT_EQ(ConnectSite(Site("Shop", kHost1, PROTOCOL_UDP)), 1);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.frames[0] > 0; }, 15000));
    CControlSocket* control = session->m_table.sites[0].pControl;
    ASSERT_NE(control, nullptr);

    // A new login chosen while the first still runs; the operator answers No to the disconnect question.
    LoginSite(session, kHost2);
    boxes.Answer(IDNO);
    // Returns 1 for the session that stayed open; nothing was opened at host 2.
    EXPECT_EQ(session->Connect(), 1);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(session->m_nSessionsOpen, 1);
    EXPECT_EQ(session->m_table.siteCount, 1);
    EXPECT_EQ(session->m_table.sites[0].pControl, control) << "the open connection keeps its site entry";
    // The record was overwritten with host 2 above, so finding host 1 shows that Connect put the
    // old login back.
    EXPECT_EQ(session->m_loginRecord.entries[0].siteAddress, kHost1) << "the login of the open sessions";
    EXPECT_EQ(sim.Count("CMD_LOGOUT"), 0u);
    Logout();
    EXPECT_TRUE(sim.WaitFor("CMD_LOGOUT", 1));
}

TEST_F(LinkTest, NoRecorderAtTheAddress)
{
    ASSERT_EQ(ConnectSite(Site("Nobody", 0x7F000009, PROTOCOL_TCP)), 1);
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.resets > 0; }, 15000));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_STREQ(boxes.calls[0].text, "#8014");
    EXPECT_STREQ(boxes.calls[0].caption, "Nobody");
    EXPECT_EQ(session->m_nSessionsOpen, 0);
}

// In a network of loopback only (each test's own namespace) a far address fails at once; where the machine's
// network stands instead, the attempt ends at its time-out. Either way the operator is told.
TEST_F(LinkTest, NoRouteToTheAddressIsReported)
{
    // Shorter than the 10000 the test waits, so the attempt ends in time even where the network
    // gives no answer at all.
    CControlSocket::SetConnectTimeout(3000);
    ASSERT_EQ(ConnectSite(Site("Far", 0x0AFFFF01, PROTOCOL_TCP)), 1);  // 10.255.255.1
    // EXPECT and not ASSERT, so that a miss still reaches the next line, which sets the time-out
    // back for later tests.
    EXPECT_TRUE(PumpUntil([] { return g_viewLog.resets > 0; }, 10000));
    CControlSocket::SetConnectTimeout(20000);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_STREQ(boxes.calls[0].text, "#8014");
    EXPECT_STREQ(boxes.calls[0].caption, "Far");
    EXPECT_EQ(session->m_nSessionsOpen, 0);
}

// A recorder that never answers: its listening socket's queue is full, so the system drops the connection
// request and would retry it for minutes.
TEST_F(LinkTest, SilentHostEndsAtTheConnectTimeOut)
{
    WSADATA wsa;
    ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(0x7F00000B);  // 127.0.0.11
    at.sin_port = htons(DVR_CONTROL_PORT);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    // A backlog of 0 keeps the queue as short as the system allows, and the listener never
    // accepts, so a few connections fill it.
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<SOCKET> fillers;
    for (int k = 0; k < 4; ++k) {
        SOCKET f = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // Non-blocking, because the connects that no longer fit into the queue would otherwise
        // hold up the test.
        u_long nonBlocking = 1;
        ::ioctlsocket(f, FIONBIO, &nonBlocking);
        ::connect(f, reinterpret_cast<sockaddr*>(&at), sizeof at);
        // Kept open until the end: closing them early could free places in the queue and let the
        // tested connection in.
        fillers.push_back(f);
    }
    // The condition is never true, so this simply pumps for 300 while the queue fills.
    PumpUntil([] { return false; }, 300);

    CControlSocket::SetConnectTimeout(1500);
    const DWORD start = ::GetTickCount();
    ASSERT_EQ(ConnectSite(Site("Silent", 0x7F00000B, PROTOCOL_TCP)), 1);
    EXPECT_TRUE(PumpUntil([] { return g_viewLog.resets > 0; }, 10000));
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100
    // it gives 0x200 = 512.
    const DWORD took = ::GetTickCount() - start;
    CControlSocket::SetConnectTimeout(20000);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_STREQ(boxes.calls[0].text, "#8014");
    EXPECT_STREQ(boxes.calls[0].caption, "Silent");
    // Slightly below the 1500 set above, to allow for the coarse steps of the tick counter. An
    // earlier end would mean that the attempt was refused rather than timed out.
    EXPECT_GE(took, 1400u) << "the attempt was not left to its time-out";
    EXPECT_EQ(session->m_nSessionsOpen, 0);
    for (SOCKET f : fillers)
        ::closesocket(f);
    ::closesocket(listener);
    ::WSACleanup();
}

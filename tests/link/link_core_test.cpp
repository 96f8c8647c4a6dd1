/*
 * Tests the parts of the link that need neither window nor socket, by handing them bytes and
 * comparing the outcome. They follow a session: a login's panes are grouped into sites, the login
 * body is enciphered, the recorder's model is judged, and replies are checked for length before
 * their fields are read. Request framing, status lookup and the keep-alive counter stand beside
 * these. The login key is shared by the whole process, so a test that changes it has to restore
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "config/ConfigRecords.h"
#include "link/KeepAlive.h"
#include "link/LoginCipher.h"
#include "link/ModelCheck.h"
#include "link/Protocol.h"
#include "link/Replies.h"
#include "link/SiteTable.h"
#include "recordings/RC4.h"

TEST(Framing, RequestIsHeaderThenBodyLittleEndian)
{
    uint8_t out[MAX_REQUEST_SIZE];
    const uint8_t body[3] = {0xAA, 0xBB, 0xCC};
    ASSERT_EQ(BuildRequest(out, CMD_LIVE_CHANNELS, 0x1234, body, 3), 7u);
    // The command 0x0106 goes out as 06 01 and the parameter 0x1234 as 34 12, followed by the body
    // unchanged.
    const uint8_t want[7] = {0x06, 0x01, 0x34, 0x12, 0xAA, 0xBB, 0xCC};
    EXPECT_EQ(0, std::memcmp(out, want, 7));
    // A request without a body is the four header bytes alone, and a null body is allowed with
    // length 0.
    EXPECT_EQ(BuildRequest(out, CMD_POLL, 0, nullptr, 0), 4u);
    EXPECT_EQ(out[0], 0x03);
    uint8_t big[129] = {};
    EXPECT_EQ(BuildRequest(out, CMD_SET_CONFIG, 0, big, 128), 132u);
    EXPECT_EQ(BuildRequest(out, CMD_SET_CONFIG, 0, big, 129), 0u) << "a body beyond 128 bytes is never sent";
}

TEST(StatusTable, TextIconAndFatality)
{
    struct Case {
        uint16_t code;
        uint16_t id;
        uint32_t icon;
        bool fatal;
    };
    // The last three codes have no entry of their own and get the general text 8020, not fatal.
    // 0x0204 shows that the group 0x0201 to 0x0203 ends there.
    const Case cases[] = {
        {0x0002, 8018, 0x30, true},  {0x0003, 8017, 0x30, true},  {0x0004, 8026, 0x30, true},
        {0x0005, 8016, 0x30, true},  {0x0101, 8027, 0x30, true},  {0x0102, 8029, 0x30, false},
        {0x0103, 8028, 0x30, false}, {0x0107, 8036, 0x30, true},  {0x010B, 8030, 0x30, false},
        {0x0201, 8021, 0x30, false}, {0x0202, 8021, 0x30, false}, {0x0203, 8021, 0x30, false},
        {0x0500, 8019, 0x10, true},  {0x0801, 8031, 0x30, false}, {0x0802, 8031, 0x30, false},
        {0x1001, 8014, 0x30, true},  {0x1106, 8032, 0x40, false}, {0x1202, 8035, 0x30, false},
        {0x1203, 8034, 0x30, false}, {0x0001, 8020, 0x30, false}, {0x0204, 8020, 0x30, false},
        {0xFFFF, 8020, 0x30, false},
    };
    for (const Case& c : cases) {
        StatusInfo s = LookupStatus(c.code);
        EXPECT_EQ(s.stringId, c.id) << std::hex << c.code;
        EXPECT_EQ(s.icon, c.icon) << std::hex << c.code;
        EXPECT_EQ(s.fatal, c.fatal) << std::hex << c.code;
    }
}

static SiteEntry ConnectedSite()
{
    SiteEntry site{};
    site.state = SITE_CONNECTED;
    return site;
}

TEST(ModelCheck, ModelsAndVersions)
{
    struct Case {
        uint16_t model;
        uint8_t version;
        ModelVerdict verdict;
        uint16_t kind;
        uint16_t generation;
        const char* line;
    };
    // A refused model that is known still sets kind and generation; an unknown one sets both to 0.
    // The version byte is shown by its hex digits, so 0x21 reads 2.1.x and 0x13 reads 1.3.x.
    const Case cases[] = {
        {0x0120, 0x21, MODEL_ACCEPTED, 2, 1, nullptr},
        {0x0110, 0x20, MODEL_ACCEPTED, 1, 1, nullptr},
        {0x0210, 0x13, MODEL_ACCEPTED, 1, 3, nullptr},
        {0x0220, 0x21, MODEL_REFUSED, 2, 1, "\n  - S/W Version : VZ 2.1.x"},
        {0x0110, 0x13, MODEL_REFUSED, 1, 1, "\n  - S/W Version : NRT 1.3.x"},
        {0x0330, 0x21, MODEL_REFUSED, 0, 0, "\n  Quarvello Unknown Model"},
    };
    for (const Case& c : cases) {
        SiteEntry site = ConnectedSite();
        // A value found in no case, so a generation left unset would be noticed.
        site.generationFlag = 7;
        const uint8_t body[4] = {uint8_t(c.model), uint8_t(c.model >> 8), c.version, 0x5A};
        ModelCheck r = CheckDvrModel(site, 1, body, 4);
        EXPECT_EQ(r.verdict, c.verdict) << std::hex << c.model;
        EXPECT_EQ(site.decoderKind, c.kind) << std::hex << c.model;
        EXPECT_EQ(site.generationFlag, c.generation) << std::hex << c.model;
        // The whole four-byte body is kept, including the last byte, which plays no part in the
        // verdict.
        EXPECT_EQ(r.modelVersion, ReadU32(body));
        if (c.line) {
            // A refusal also takes the site out of the connected state.
            EXPECT_EQ(site.state, SITE_IDLE);
            EXPECT_EQ(r.text, std::string("Check the Quarvello & the Ovrin version!") + c.line);
        } else {
            EXPECT_EQ(site.state, SITE_CONNECTED);
            EXPECT_TRUE(r.text.empty());
        }
    }
}

TEST(ModelCheck, RefusedLoginAndShortReplyChangeNothing)
{
    const uint8_t body[4] = {0x20, 0x01, 0x21, 0};
    // In turn: a full body with parameter 0, then parameter 1 with a body one byte short, then
    // with none.
    for (auto [parameter, length] : {std::pair<uint16_t, uint32_t>{0, 4}, {1, 3}, {1, 0}}) {
        SiteEntry site = ConnectedSite();
        // A marker value: it must survive a reply that is ignored.
        site.decoderKind = 9;
        ModelCheck r = CheckDvrModel(site, parameter, body, length);
        EXPECT_EQ(r.verdict, MODEL_IGNORED);
        EXPECT_EQ(site.decoderKind, 9);
        EXPECT_EQ(site.state, SITE_CONNECTED);
    }
}

TEST(KeepAlive, ElevenPollsThenTimeout)
{
    CMissCounter counter;
    for (int i = 0; i < 11; ++i)
        ASSERT_EQ(counter.Poll(true, false), POLL_SEND) << i;
    // The twelfth poll without an answer ends the session instead of sending again.
    EXPECT_EQ(counter.Poll(true, false), POLL_TIMEOUT);

    CMissCounter answered;
    // Ten misses, one short of the limit. If the answer did not clear them, the loop below would
    // time out on its second poll.
    for (int i = 0; i < 10; ++i)
        answered.Poll(true, false);
    answered.Answered();
    for (int i = 0; i < 11; ++i)
        ASSERT_EQ(answered.Poll(true, false), POLL_SEND) << "a reply starts the count again";

    CMissCounter busy;
    for (int i = 0; i < 50; ++i) {
        // Heard before each poll keeps the running transfer from counting as silent.
        busy.Heard();
        ASSERT_EQ(busy.Poll(true, true), POLL_NOTHING);
    }
    EXPECT_EQ(busy.Misses(), 0) << "no polls and no count while a transfer runs and is answered";
    // With the first argument false nothing is sent; the next call shows that polling resumes with
    // it true.
    EXPECT_EQ(busy.Poll(false, false), POLL_NOTHING);
    EXPECT_EQ(busy.Poll(true, false), POLL_SEND);

    // A transfer whose answer never comes is given up after three silent ticks, and then polled past.
    CMissCounter stalled;
    // The second round shows that giving up starts the silence count afresh, so the next transfer
    // gets its full wait.
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i < CMissCounter::kStallTicks; ++i)
            ASSERT_EQ(stalled.Poll(true, true), POLL_NOTHING) << i;
        EXPECT_EQ(stalled.Poll(true, true), POLL_GIVE_UP);
    }
    // One silent tick, then an answer. The poll right after Heard is not counted as silent, so a
    // full kStallTicks must pass from there before giving up.
    stalled.Poll(true, true);
    stalled.Heard();
    stalled.Poll(true, true);
    for (int i = 1; i < CMissCounter::kStallTicks; ++i)
        ASSERT_EQ(stalled.Poll(true, true), POLL_NOTHING) << "an answer starts the wait again";
    EXPECT_EQ(stalled.Poll(true, true), POLL_GIVE_UP);
    // Answers held back unread are answers: the transfer is not given up while they wait.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(stalled.Poll(true, true, true), POLL_NOTHING);
    // Ticks during a transfer are counted apart from unanswered polls.
    EXPECT_EQ(stalled.Misses(), 0);

    // Answers held back unread: polls go on, the session is not ended; once read, the count starts again.
    CMissCounter held;
    // Uses up the eleven polls allowed, so an ordinary twelfth would time out.
    for (int i = 0; i < 11; ++i)
        held.Poll(true, false);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(held.Poll(true, false, true), POLL_SEND) << i;
    // The held polls neither timed out nor cleared the old count, so the first poll without held
    // answers ends the session.
    EXPECT_EQ(held.Poll(true, false), POLL_TIMEOUT) << "nothing waiting any more: the count decides again";
    held.Answered();
    EXPECT_EQ(held.Poll(true, false), POLL_SEND);
}

namespace {
// Stands in for the program's list of sites. Find returns a pointer into the vector, so the
// registry must stay alive and unchanged while a table built from it is used.
struct Registry {
    std::vector<SiteRecord> sites;
    static const SiteRecord* Find(void* context, uint32_t address)
    {
        for (const SiteRecord& s : static_cast<Registry*>(context)->sites)
            if (s.address == address)
                return &s;
        return nullptr;
    }
};

SiteRecord Site(const char* name, uint32_t address)
{
    SiteRecord r{};
    // The record was zeroed, and copying one byte less than the field keeps the name terminated.
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.address = address;
    return r;
}

LoginRecord EmptyLogin()
{
    LoginRecord login{};
    login.kind = RECORD_KIND_GROUP;
    // Zeroing is not enough: channel 0 is a real channel, so unused entries need CHANNEL_NONE.
    for (auto& e : login.entries)
        e = {0, CHANNEL_NONE, {}};
    return login;
}
}  // namespace

TEST(SiteTable, GroupSitesInOrderOfFirstAppearance)
{
    const uint32_t A = 0x7F000001, B = 0x7F000002, C = 0x7F000003;
    Registry reg{{Site("A", A), Site("B", B), Site("C", C)}};
    LoginRecord login = EmptyLogin();
    login.entries[0] = {A, 3, {}};
    login.entries[1] = {B, 0, {}};
    login.entries[2] = {A, 5, {}};
    login.entries[3] = {C, 1, {}};
    SiteTable table;
    // Panes 0 to 3 name A, B, A, C. A's second appearance joins its first, which leaves three
    // sites: A is 0, B is 1, C is 2.
    ASSERT_EQ(BuildSiteTable(login, &table, Registry::Find, &reg), 3);
    const uint16_t panes[16] = {0,      1,      0,      2,      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(0, std::memcmp(table.paneToSite, panes, sizeof panes));
    // One bit for each pane that got a site, here panes 0 to 3.
    EXPECT_EQ(table.presentMask, 0x000F);
    EXPECT_EQ(table.sites[0].pSite, &reg.sites[0]);
    // A shows channels 3 and 5, on panes 0 and 2: the mask goes by channel, and channelToPane
    // leads back to the pane.
    EXPECT_EQ(table.sites[0].loginChannelMask, (1 << 3) | (1 << 5));
    EXPECT_EQ(table.sites[0].channelToPane[3], 0);
    EXPECT_EQ(table.sites[0].channelToPane[5], 2);
    const uint8_t net[4] = {127, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(&table.sites[0].ipAddress, net, 4)) << "network byte order";
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(table.sites[1].channelToPane[c], c == 0 ? 1 : 0xFFFF) << "B holds only its one channel";
    EXPECT_EQ(table.sites[2].channelToPane[1], 3);
    // The index is set in the unused rows too.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(table.sites[i].index, i);
    EXPECT_EQ(table.sites[3].pSite, nullptr);
    EXPECT_EQ(table.sites[3].state, SITE_IDLE);
}

TEST(SiteTable, SingleSiteAndUnknownAddress)
{
    const uint32_t A = 0x7F000001;
    Registry reg{{Site("A", A)}};
    LoginRecord login = EmptyLogin();
    for (int i = 0; i < 16; ++i)
        login.entries[i] = {A, uint16_t(i), {}};
    SiteTable table;
    ASSERT_EQ(BuildSiteTable(login, &table, Registry::Find, &reg), 1);
    EXPECT_EQ(table.sites[0].loginChannelMask, 0xFFFF);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(table.sites[0].channelToPane[c], c);
    EXPECT_EQ(table.presentMask, 0xFFFF);

    // An address the registry does not know still takes a site row, but with no record and address
    // 0. Building into the same table also shows that the earlier site's values are replaced.
    LoginRecord unknown = EmptyLogin();
    unknown.entries[0] = {0x7F000009, 0, {}};
    ASSERT_EQ(BuildSiteTable(unknown, &table, Registry::Find, &reg), 1);
    EXPECT_EQ(table.sites[0].pSite, nullptr);
    EXPECT_EQ(table.sites[0].ipAddress, 0u);

    EXPECT_EQ(BuildSiteTable(EmptyLogin(), &table, Registry::Find, &reg), 0) << "no channel, no site";
}

TEST(SiteTable, EntriesWithoutAUsableChannelGiveThePaneNoSite)
{
    const uint32_t A = 0x7F000001, B = 0x7F000002;
    Registry reg{{Site("A", A), Site("B", B)}};
    LoginRecord login = EmptyLogin();
    // This entry must not open a site for A. A becomes site 0 only through pane 2, and B site 1
    // through pane 4, since channel 16 is just past the last one.
    login.entries[0] = {A, CHANNEL_NONE, {}};  // a site picked without a channel
    login.entries[1] = {B, 16, {}};
    login.entries[2] = {A, 2, {}};
    login.entries[3] = {A, 0x8000, {}};
    login.entries[4] = {B, 4, {}};
    SiteTable table;
    ASSERT_EQ(BuildSiteTable(login, &table, Registry::Find, &reg), 2);
    EXPECT_EQ(table.paneToSite[0], 0xFFFF);
    EXPECT_EQ(table.paneToSite[1], 0xFFFF);
    EXPECT_EQ(table.paneToSite[2], 0);
    EXPECT_EQ(table.paneToSite[3], 0xFFFF);
    EXPECT_EQ(table.paneToSite[4], 1);
    EXPECT_EQ(table.sites[0].loginChannelMask, 1 << 2);
    EXPECT_EQ(table.sites[1].loginChannelMask, 1 << 4);
    // Only the panes with a usable channel count as present.
    EXPECT_EQ(table.presentMask, (1 << 2) | (1 << 4));
}

TEST(Login, BodyDeciphersToIdAndPasswordUnderTheKey)
{
    SiteRecord site = Site("S", 1);
    std::strcpy(site.userId, "admin");
    std::strcpy(site.password, "12345678");
    uint8_t body[LOGIN_BODY_BYTES];
    BuildLoginBody(site, CLoginKey::Bytes(), CLoginKey::Length(), body);
    EXPECT_NE(0, std::memcmp(body, "admin", 5)) << "enciphered on the wire";
    RC4State state;
    // The key contains zero bytes, so it is passed with its length; a string length would stop at
    // the first zero.
    RC4KeySetup(&state, reinterpret_cast<const uint8_t*>("Talvenrik\0Hesperon Gild Co\0\0"), 28);
    // RC4 adds the same keystream by exclusive or in both directions, so running it over the
    // enciphered body gives the plain text back.
    RC4Crypt(&state, body, LOGIN_BODY_BYTES);
    // The id is padded with zeros to 8 bytes and the password, starting at byte 8, to 12.
    const uint8_t plain[20] = {'a', 'd', 'm', 'i', 'n', 0, 0, 0, '1', '2', '3', '4', '5', '6', '7', '8', 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(body, plain, 20));
}

TEST(Login, KeyIsASettingWithTheRecordersDefault)
{
    ASSERT_EQ(CLoginKey::Length(), 28);
    EXPECT_EQ(0, std::memcmp(CLoginKey::Bytes(), "Talvenrik\0Hesperon Gild Co\0\0", 28));
    const uint8_t other[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(CLoginKey::Set(other, 5));
    EXPECT_EQ(CLoginKey::Length(), 5);
    EXPECT_EQ(0, std::memcmp(CLoginKey::Bytes(), other, 5));
    // A length of 0 or above 28 is refused and the key set before stays in force.
    EXPECT_FALSE(CLoginKey::Set(other, 0));
    EXPECT_FALSE(CLoginKey::Set(other, 29));
    EXPECT_EQ(CLoginKey::Length(), 5);
    // Puts the shared key back, since later logins in this process would otherwise be enciphered
    // with the test's key.
    CLoginKey::RestoreDefault();
    EXPECT_EQ(0, std::memcmp(CLoginKey::Bytes(), "Talvenrik\0Hesperon Gild Co\0\0", 28));

    uint8_t users[USER_LIST_BYTES];
    for (unsigned i = 0; i < USER_LIST_BYTES; ++i)
        users[i] = uint8_t(i);
    uint8_t copy[USER_LIST_BYTES];
    std::memcpy(copy, users, sizeof copy);
    DecipherUserList(users, CLoginKey::Bytes(), CLoginKey::Length());
    // The second pass undoes the first only if both start the keystream from the beginning. A
    // stream carried on from the first call would leave the list garbled.
    DecipherUserList(users, CLoginKey::Bytes(), CLoginKey::Length());
    EXPECT_EQ(0, std::memcmp(users, copy, sizeof copy)) << "one fresh keystream per list";
}

TEST(Replies, LengthChecksAndLogPages)
{
    uint8_t body[600] = {};
    WriteU32(body, 1000);
    WriteU32(body + 4, 7);
    WriteU32(body + 8, 900);
    FileInfo info;
    // The three 32-bit fields need 12 bytes, so 11 must fail.
    EXPECT_FALSE(ParseFileInfo(body, 11, &info));
    ASSERT_TRUE(ParseFileInfo(body, 12, &info));
    EXPECT_EQ(info.fileLength, 1000u);
    EXPECT_EQ(info.entryCount, 7u);
    EXPECT_EQ(info.lastBlockOffset, 900u);
    uint32_t count;
    EXPECT_FALSE(ParseLogCount(body, 3, &count));
    LogPageReply page;
    EXPECT_FALSE(ParseLogPage(body, 515, &page));
    ASSERT_TRUE(ParseLogPage(body, 516, &page));
    EXPECT_EQ(page.total, 1000u);
    EXPECT_EQ(page.firstKind, 7u);
    // The parameter is the first entry of the newest group of eight: 16 for 17 entries, 0 for 8.
    // An empty log gives -8, which is 0xFFF8 in 16 bits.
    EXPECT_EQ(LogPageParameter(LogNewestPage(17)), 16);
    EXPECT_EQ(LogPageParameter(LogNewestPage(0)), 0xFFF8);
    EXPECT_EQ(LogPageParameter(LogNewestPage(8)), 0);
}

TEST(Replies, ChunksAndIndexBlocks)
{
    uint8_t chunk[12 + 64] = {};
    WriteU32(chunk, 100);
    WriteU32(chunk + 4, 64);
    WriteU32(chunk + 8, 3);
    ChunkView view;
    ASSERT_TRUE(ParseChunk(CMD_FILE_DATA, chunk, sizeof chunk, &view));
    EXPECT_EQ(view.offset, 100u);
    EXPECT_EQ(view.entry, 3u);
    // The view points into the reply itself, so that buffer must outlive it.
    EXPECT_EQ(view.data, chunk + 12);
    // The chunk still announces 64 bytes but only 63 are there.
    EXPECT_FALSE(ParseChunk(CMD_FILE_DATA, chunk, sizeof chunk - 1, &view));
    EXPECT_FALSE(ParseChunk(CMD_FILE_LIST, chunk, 7, &view));

    // An index block of 28 + 4C bytes: C = 9 fits 64 bytes exactly, C = 10 does not, nor does a huge C.
    uint8_t block[64] = {};
    ChunkView ic{0, sizeof block, 0, block};
    IndexBlockView b;
    struct Case {
        uint32_t count;
        bool ok;
    };
    // In 32 bits, 4 * 0x40000007 wraps to 28, and 28 + 28 would seem to fit the 64 bytes. The
    // large count is there to catch a check that multiplies before comparing.
    for (Case c : {Case{9, true}, Case{10, false}, Case{0, false}, Case{0x40000007u, false}, Case{1, true}}) {
        WriteU32(block + 20, c.count);
        EXPECT_EQ(ParseIndexBlock(ic, &b), c.ok) << c.count;
    }
    // One byte less than the fixed part of 28.
    ic.length = 27;
    WriteU32(block + 20, 0);
    EXPECT_FALSE(ParseIndexBlock(ic, &b));
}

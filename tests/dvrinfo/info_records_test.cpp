/*
 * These tests pin down the rules for log records, the page walk, the export path and the user
 * records as plain functions, with no window or socket. Record bytes are built by hand and parsed,
 * then formatted or written as export lines. For the walk, a button press gives a step with a page
 * to ask for, and each reply goes in with that step's state to give the next one, until a step
 * asks for nothing. The caller updates the page numbers in the buffer before passing a reply on,
 * because the step is decided from them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dvrinfo/InfoRecords.h"

namespace {

// One 64-byte log record as a recorder sends it.
std::vector<uint8_t> Record(uint32_t kind, int y, int mo, int d, int h, int mi, int s, const std::string& text)
{
    // Zero filling gives a short text its terminator and leaves bytes 16 and 17, between the time
    // and the text, at zero.
    std::vector<uint8_t> r(LOG_RECORD_BYTES, 0);
    // The kind word goes in low byte first, so 0x30000000 ends up as 0x30 in byte 3.
    for (int i = 0; i < 4; ++i)
        r[i] = uint8_t(kind >> (8 * i));
    // Six 16-bit fields, low byte first, fill bytes 4 to 15. The year 2026 is 0x07EA, stored as EA
    // 07.
    const int fields[] = {y, mo, d, h, mi, s};
    for (int i = 0; i < 6; ++i) {
        r[4 + 2 * i] = uint8_t(fields[i]);
        r[5 + 2 * i] = uint8_t(fields[i] >> 8);
    }
    // The text field runs from byte 18 to the end of the record, 18 + 46 = 64. A text of 46 bytes
    // or more fills it and leaves no terminator.
    std::memcpy(r.data() + 18, text.data(), text.size() < 46 ? text.size() : 46);
    return r;
}

// The records stay zeroed, since the steps expected in these tests follow from the two page
// numbers and the reply's result.
LogBuffer Buffer(uint32_t current, uint32_t newest)
{
    LogBuffer b{};
    b.nCurrentPage = current;
    b.nNewestPage = newest;
    return b;
}

TEST(LogRecords, FieldsListTimeExportLineAndImage)
{
    auto raw = Record(0x30000000u, 2026, 12, 18, 6, 2, 17, "Sensor 3 on");
    LogRecord r = ParseLogRecord(raw.data());
    EXPECT_EQ(r.kindWord, 0x30000000u);
    // The image is the top four bits of the kind word less one: 0x3 gives 2.
    EXPECT_EQ(LogRecordImage(r), 2);
    EXPECT_EQ(r.text, "Sensor 3 on");
    EXPECT_EQ(FormatLogListTime(r), "2026/12/18  06:02:17") << "two spaces in the list";
    EXPECT_EQ(FormatLogExportLine(r), "2026/12/18 06:02:17  Sensor 3 on\r\n") << "one space, then two, CR LF";
}

TEST(LogRecords, EventTextStopsAtItsFieldWithoutATerminator)
{
    std::vector<uint8_t> raw = Record(0x10000000u, 2026, 1, 2, 3, 4, 5, "");
    // With no zero byte left in the field, just the field's length can end the text. Reading on
    // would leave the 64-byte vector.
    std::memset(raw.data() + 18, 'x', 46);
    EXPECT_EQ(ParseLogRecord(raw.data()).text, std::string(46, 'x'));
}

TEST(LogRecords, ExportOfAPageLeavesOutEmptyRecordsAndKeepsOrder)
{
    std::vector<uint8_t> page;
    const char* texts[8] = {"a", nullptr, "c", nullptr, nullptr, "f", nullptr, nullptr};
    for (int i = 0; i < 8; ++i) {
        // The left-out records carry a valid time and the text "ghost" but a kind word of 0, so it
        // is the kind that marks a record as empty. The index serves as the seconds, which lets
        // the expected lines show that records 0, 2 and 5 were kept.
        auto r = texts[i] ? Record(uint32_t(i % 4 + 1) << 28, 2026, 12, 19, 1, 2, i, texts[i])
                          : Record(0, 2026, 12, 19, 1, 2, i, "ghost");
        page.insert(page.end(), r.begin(), r.end());
    }
    EXPECT_EQ(FormatLogExportPage(page.data()),
              "2026/12/19 01:02:00  a\r\n2026/12/19 01:02:02  c\r\n2026/12/19 01:02:05  f\r\n");
    // A page is 8 records of 64 bytes, 512 in all.
    std::vector<uint8_t> empty(512, 0);
    EXPECT_EQ(FormatLogExportPage(empty.data()), "");
}

TEST(LogPages, WrapLogPage)
{
    // One step off either end of the ring comes back in at the other end; numbers inside 0 to 2047
    // pass unchanged.
    const std::pair<int, int> cases[] = {{-1, 2047}, {2048, 0}, {5, 5}, {0, 0}, {2047, 2047}};
    for (auto [in, out] : cases)
        EXPECT_EQ(WrapLogPage(in), out) << in;
}

TEST(LogPages, ButtonsAskForTheirPageOnlyWhenIdle)
{
    // First and Save both ask for the page after the newest, because in a ring that has wrapped
    // that page is the oldest: newest 6 asks for 7, and newest 2047 wraps to 0. Prev and Next move
    // one page from the current one, also wrapping.
    struct Case {
        LogButton button;
        uint32_t current, newest;
        int state, page;
    };
    const Case cases[] = {
        {LOG_BUTTON_FIRST, 3, 6, LOG_FIRST, 7},
        {LOG_BUTTON_FIRST, 2047, 2047, LOG_FIRST, 0},  // a full ring: the oldest page is 0
        {LOG_BUTTON_PREV, 0, 6, LOG_PREV, 2047},
        {LOG_BUTTON_PREV, 4, 6, LOG_PREV, 3},
        {LOG_BUTTON_NEXT, 2047, 9, LOG_NEXT, 0},
        {LOG_BUTTON_NEXT, 4, 6, LOG_NEXT, 5},
        {LOG_BUTTON_LAST, 1, 6, LOG_LAST, 6},
        {LOG_BUTTON_SAVE, 1, 6, LOG_SAVING, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.button));
        LogStep s = LogButtonStep(c.button, LOG_IDLE, Buffer(c.current, c.newest));
        EXPECT_EQ(s.state, c.state);
        EXPECT_EQ(s.requestPage, c.page);
        // Any state other than idle means a reply is due, and a second request would leave that
        // reply matched to the wrong page. The press therefore keeps the state and asks for
        // nothing.
        for (int busy : {LOG_FIRST, LOG_SAVING, LOG_LAST}) {
            LogStep none = LogButtonStep(c.button, busy, Buffer(c.current, c.newest));
            EXPECT_EQ(none.state, busy);
            EXPECT_EQ(none.requestPage, -1) << "a request is outstanding";
        }
    }
}

TEST(LogPages, RepliesByState)
{
    // In the expected steps a request of -1 means ask for nothing. For the back and forward
    // buttons 1 enables, 0 disables and -1 leaves them as they are.
    struct Case {
        const char* what;
        int state, result, requested;
        uint32_t current, newest;
        LogStep want;
    };
    // LogStep: state, request, back, forward, list, clear, write, close
    const Case cases[] = {
        {"first, not wrapped: the page after the newest is empty",
         LOG_FIRST,
         0,
         7,
         0,
         6,
         {LOG_FIRST, 0, -1, -1, false, false, false, false}},
        {"first: page 0 shows with back disabled",
         LOG_FIRST,
         1,
         0,
         0,
         6,
         {LOG_IDLE, -1, 0, 1, true, false, false, false}},
        {"first, wrapped: the oldest page", LOG_FIRST, 1, 8, 8, 7, {LOG_IDLE, -1, 0, 1, true, false, false, false}},
        {"first, a single page: oldest and newest",
         LOG_FIRST,
         1,
         0,
         0,
         0,
         {LOG_IDLE, -1, 0, 0, true, false, false, false}},
        {"first, page 0 empty: an empty log", LOG_FIRST, 0, 0, 0, 0, {LOG_IDLE, -1, 0, 1, false, true, false, false}},
        {"prev past page 0 of an unwrapped log",
         LOG_PREV,
         0,
         2047,
         0,
         6,
         {LOG_IDLE, -1, 0, 1, false, false, false, false}},
        {"prev to a middle page", LOG_PREV, 1, 3, 3, 6, {LOG_IDLE, -1, -1, 1, true, false, false, false}},
        {"prev to page 0 of an unwrapped log keeps back on",
         LOG_PREV,
         1,
         0,
         0,
         6,
         {LOG_IDLE, -1, -1, 1, true, false, false, false}},
        {"prev to the oldest page of a wrapped ring",
         LOG_PREV,
         1,
         8,
         8,
         7,
         {LOG_IDLE, -1, 0, 1, true, false, false, false}},
        {"next past the newest", LOG_NEXT, 0, 7, 6, 6, {LOG_IDLE, -1, 1, 0, false, false, false, false}},
        {"next to a middle page", LOG_NEXT, 1, 4, 4, 6, {LOG_IDLE, -1, 1, -1, true, false, false, false}},
        {"next reaching the newest", LOG_NEXT, 1, 6, 6, 6, {LOG_IDLE, -1, 1, 0, true, false, false, false}},
        {"last", LOG_LAST, 1, 6, 6, 6, {LOG_IDLE, -1, 1, 0, true, false, false, false}},
        {"last, empty reply lists as well", LOG_LAST, 0, 6, 0, 6, {LOG_IDLE, -1, 1, 0, true, false, false, false}},
        {"save, not wrapped: start over at 0",
         LOG_SAVING,
         0,
         7,
         0,
         6,
         {LOG_SAVING, 0, -1, -1, false, false, false, false}},
        {"save: a page on the way", LOG_SAVING, 1, 2, 2, 6, {LOG_SAVING, 3, -1, -1, false, false, true, false}},
        {"save: over the ring's end", LOG_SAVING, 1, 2047, 2047, 5, {LOG_SAVING, 0, -1, -1, false, false, true, false}},
        {"save: the newest page ends it", LOG_SAVING, 1, 6, 6, 6, {LOG_IDLE, -1, 1, 0, true, false, true, true}},
        {"save: page 0 empty is an empty log",
         LOG_SAVING,
         0,
         0,
         0,
         0,
         {LOG_IDLE, -1, -1, -1, true, false, false, true}},
        {"save: an empty page mid-walk ends it rather than starting over",
         LOG_SAVING,
         0,
         3,
         2,
         6,
         {LOG_IDLE, -1, -1, -1, true, false, false, true}},
        {"idle: a stray reply changes nothing",
         LOG_IDLE,
         1,
         0,
         3,
         6,
         {LOG_IDLE, -1, -1, -1, false, false, false, false}},
        {"unknown state", 9, 1, 0, 3, 6, {9, -1, -1, -1, false, false, false, false}},
    };
    // An empty reply to First or Save means two things, told apart by the page requested. At
    // newest + 1 the log has not wrapped and the walk starts over at page 0; at page 0 the log is
    // empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count of written pages is left to its default here; the whole-ring test below passes
        // it.
        LogStep s = LogResponseStep(c.state, c.result, c.requested, Buffer(c.current, c.newest));
        EXPECT_EQ(s.state, c.want.state);
        EXPECT_EQ(s.requestPage, c.want.requestPage);
        EXPECT_EQ(s.backButtons, c.want.backButtons);
        EXPECT_EQ(s.forwardButtons, c.want.forwardButtons);
        EXPECT_EQ(s.list, c.want.list);
        EXPECT_EQ(s.clearList, c.want.clearList);
        EXPECT_EQ(s.writePage, c.want.writePage);
        EXPECT_EQ(s.closeFile, c.want.closeFile);
    }
}

// A save over an unwrapped log of three pages, driven as the recorder would answer: every page written once, in
// order, and the walk ends at the newest.
TEST(LogPages, SaveWalkOverAnUnwrappedLog)
{
    // Newest page 2 makes Save ask for page 3, which is empty, so the walk restarts at 0 and goes
    // on through 1 to 2, where newest and current meet and the file is closed.
    const uint32_t newest = 2;
    LogBuffer b = Buffer(newest, newest);
    LogStep s = LogButtonStep(LOG_BUTTON_SAVE, LOG_IDLE, b);
    std::vector<int> asked, written;
    int requests = 0;
    // Four requests are expected. The limit of ten turns a walk that never ends into a failed
    // comparison instead of a hang.
    while (s.requestPage >= 0 && ++requests < 10) {
        asked.push_back(s.requestPage);
        const bool empty = uint32_t(s.requestPage) > newest;
        // An empty reply leaves the current page alone. At the first reply it therefore still
        // equals the newest, 2, and the walk must not take that for its end.
        if (!empty)
            b.nCurrentPage = uint32_t(s.requestPage);
        const int requested = s.requestPage;
        s = LogResponseStep(s.state, empty ? 0 : 1, requested, b);
        if (s.writePage)
            written.push_back(int(b.nCurrentPage));
    }
    EXPECT_EQ(asked, (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(written, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(s.closeFile);
    EXPECT_EQ(s.state, LOG_IDLE);
}

// A recorder whose count lies outside the ring (more records than the ring holds, or 0 beside pages that hold
// records): the newest page is never met, and the save still ends once every page of the ring is written.
TEST(LogPages, SaveWalkEndsAfterTheWholeRingWhenTheNewestPageIsNeverMet)
{
    // The newest page is (count - 1) >> 3 in 32 bits: 20000 records give 2499, and a count of 0
    // underflows to 0x1FFFFFFF. Both lie beyond the last ring page, 2047.
    for (uint32_t newest : {2499u, 0x1FFFFFFFu}) {
        SCOPED_TRACE(newest);
        LogBuffer b = Buffer(0, newest);
        LogStep s = LogButtonStep(LOG_BUTTON_SAVE, LOG_IDLE, b);
        std::vector<int> written;
        int requests = 0;
        // The walk should take 2049 requests, one outside the ring and 2048 inside it. The limit
        // of 6144 stops the loop if it fails to end.
        while (s.requestPage >= 0 && ++requests < 3 * LOG_RING_PAGES) {
            // Every ring page holds records; a page outside the ring comes back empty.
            const bool empty = s.requestPage >= LOG_RING_PAGES;
            if (!empty)
                b.nCurrentPage = uint32_t(s.requestPage);
            // The count passed is the number of pages written before this reply. It is 2047 when
            // page 2047 arrives, so that page completes the ring and the same step writes it and
            // closes the file.
            s = LogResponseStep(s.state, empty ? 0 : 1, s.requestPage, b, int(written.size()));
            if (s.writePage)
                written.push_back(int(b.nCurrentPage));
        }
        // This tells a finished walk from one cut off by the loop's limit.
        EXPECT_EQ(s.requestPage, -1) << "the walk ended by itself";
        EXPECT_TRUE(s.closeFile);
        EXPECT_TRUE(s.list);
        EXPECT_EQ(s.state, LOG_IDLE);
        // The size is asserted first because the loop below indexes the vector up to the last ring
        // page.
        ASSERT_EQ(written.size(), size_t(LOG_RING_PAGES));
        // The page after the newest is outside the ring and empty: the walk runs from page 0, each page once.
        for (int k = 0; k < LOG_RING_PAGES; ++k)
            ASSERT_EQ(written[size_t(k)], k);
    }
}

// A recorder with no records reports a count of 0, which makes the newest page 0x1FFFFFFF: both walks still end
// after asking for page 0.
TEST(LogPages, WalksOverALogWithoutRecordsEnd)
{
    const LogBuffer b = Buffer(0, 0x1FFFFFFFu);
    for (LogButton button : {LOG_BUTTON_FIRST, LOG_BUTTON_SAVE}) {
        SCOPED_TRACE(int(button));
        LogStep s = LogButtonStep(button, LOG_IDLE, b);
        // 0x1FFFFFFF + 1 is asked for as it stands. The wrap maps 2048 to 0 but is not a modulo,
        // which would have given 0 here.
        ASSERT_EQ(s.requestPage, 0x20000000);
        s = LogResponseStep(s.state, 0, s.requestPage, b);
        ASSERT_EQ(s.requestPage, 0);
        s = LogResponseStep(s.state, 0, 0, b);
        EXPECT_EQ(s.requestPage, -1);
        EXPECT_EQ(s.state, LOG_IDLE);
        // Only Save has a file to close at the end of its walk.
        EXPECT_EQ(s.closeFile, button == LOG_BUTTON_SAVE);
    }
}

TEST(EventExport, DefaultNameAndWrittenPath)
{
    EXPECT_EQ(DefaultEventExportPath("C:\\", "Lab"), "C:\\Lab@Event.log");
    // A colon cannot stand in a Windows file name, so the one in the site name becomes an
    // underscore, while the drive's colon stays.
    EXPECT_EQ(DefaultEventExportPath("D:\\x\\", "North: Gate"), "D:\\x\\North_ Gate@Event.log");
    // The ending is replaced from the last dot of the file name. A dot in a folder name is no
    // ending, so "logs.d\events" gains .log, and "a.b.c" loses just the ".c".
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\logs\\events.txt", "C:\\logs\\events.log"},
        {"C:\\logs\\events.log", "C:\\logs\\events.log"},
        {"C:\\logs.d\\events", "C:\\logs.d\\events.log"},
        {"C:\\a.b.c", "C:\\a.b.log"},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(EventExportFilePath(in), out) << in;
}

TEST(UserRecords, FieldsFromTheWireAreBoundedAndTerminated)
{
    UserRecord r{};
    // Filling the record with nonzero bytes proves that the terminators are written by the call
    // and were not there before.
    std::memset(&r, 0x7F, sizeof r);
    r.bySlot = 4;
    // Each field takes at most eight characters, so the XX and YY behind them must not appear.
    SetUserRecordFields(&r, "abcdefghXX", "12345678YY", 2);
    EXPECT_STREQ(r.szUserId, "abcdefgh");
    EXPECT_STREQ(r.szPassword, "12345678");
    EXPECT_EQ(r.byPriority, 2);
    EXPECT_EQ(r.bySlot, 4) << "the slot is not the record's to change";
    // The id ends at its first zero even with more bytes behind it, and the shorter values must
    // not show the tail of the earlier ones.
    SetUserRecordFields(&r, "ab\0zzzzz", "", 0);
    EXPECT_STREQ(r.szUserId, "ab");
    EXPECT_STREQ(r.szPassword, "");
}

TEST(UserRecords, PriorityTextsImagesAndWhatIsSent)
{
    // Priorities 1 to 3 have a text, and an image one below their number. Zero, the mark of an
    // empty slot, and values above 3 give no text and image -1.
    const struct {
        uint8_t priority;
        unsigned text;
        int image;
    } cases[] = {{0, 0, -1}, {1, 7267, 0}, {2, 7268, 1}, {3, 7269, 2}, {4, 0, -1}, {255, 0, -1}};
    for (auto c : cases) {
        EXPECT_EQ(PriorityTextId(c.priority), c.text) << int(c.priority);
        EXPECT_EQ(PriorityImage(c.priority), c.image) << int(c.priority);
    }
    // Slot 0 sends 1 whatever is chosen. For the other slots the list index plus 2 is sent, so 0
    // gives 2 and 1 gives 3.
    EXPECT_EQ(PriorityToSend(0, 0), 1);
    EXPECT_EQ(PriorityToSend(0, 1), 1) << "the administrator stays administrator";
    EXPECT_EQ(PriorityToSend(0, -1), 1);
    EXPECT_EQ(PriorityToSend(5, 0), 2);
    EXPECT_EQ(PriorityToSend(5, 1), 3);
    EXPECT_EQ(PriorityToSend(5, -1), 3) << "no entry chosen is never 1 or 0";
}

TEST(UserRecords, EditChecks)
{
    // The message number is 0 when the edit passes. An empty id or password gives 8024, and a
    // confirmation that differs, even in letter case, gives 8025.
    const struct {
        const char *id, *pw, *confirm;
        unsigned message;
    } cases[] = {
        {"", "pw", "pw", 8024},
        {"bob", "", "", 8024},
        {"", "", "", 8024},
        {"bob", "secret1", "secret2", 8025},
        {"bob", "secret", "Secret", 8025},
        {"bob", "secret", "secret", 0},
    };
    for (auto c : cases)
        EXPECT_EQ(CheckUserEdit(c.id, c.pw, c.confirm), c.message) << c.id << "/" << c.pw << "/" << c.confirm;
}

TEST(UserRecords, FreeSlotsDuplicatesAndCount)
{
    UserRecord users[USER_SLOTS] = {};
    for (int i = 0; i < USER_SLOTS; ++i)
        users[i].bySlot = uint8_t(i);
    SetUserRecordFields(&users[0], "admin", "1234", 1);
    SetUserRecordFields(&users[1], "zed", "1", 3);
    SetUserRecordFields(&users[3], "amy", "2", 2);
    EXPECT_EQ(FindFreeUserSlot(users), 2) << "lowest free slot, whatever the names' order";
    EXPECT_EQ(CountUsers(users), 3);
    // The slot being edited is left out of the search: amy sits in slot 3, so her id is taken for
    // slot 2 but not for slot 3.
    EXPECT_TRUE(IsUserIdTaken(users, "amy", 2));
    EXPECT_FALSE(IsUserIdTaken(users, "amy", 3)) << "its own unchanged id";
    EXPECT_FALSE(IsUserIdTaken(users, "Amy", 2)) << "letter case makes a different user";
    EXPECT_FALSE(IsUserIdTaken(users, "bob", 2));
    // Just the priority is set, and most ids stay empty, yet no slot is free afterwards. A slot
    // counts as used by its priority, not by its id.
    for (int i = 0; i < USER_SLOTS; ++i)
        users[i].byPriority = 3;
    EXPECT_EQ(FindFreeUserSlot(users), -1);
    EXPECT_EQ(CountUsers(users), 16);
}

TEST(UserRecords, WireRecordLayoutAndCipher)
{
    // The 20 bytes are the id in 0 to 7, the password in 8 to 15, the priority in 16 and three
    // zeros.
    uint8_t rec[USER_WIRE_BYTES];
    BuildUserWireRecord("bob", "pass1234", 3, rec);
    const uint8_t want[USER_WIRE_BYTES] = {'b', 'o', 'b', 0,   0,   0,   0, 0, 'p', 'a',
                                           's', 's', '1', '2', '3', '4', 3, 0, 0,   0};
    EXPECT_EQ(0, std::memcmp(rec, want, sizeof rec)) << "id, five zeros, eight password bytes, 3, three zeros";

    BuildUserWireRecord("12345678", "abcdefgh", 2, rec);
    EXPECT_EQ(0, std::memcmp(rec, "12345678abcdefgh\x02\0\0\0", 20)) << "no terminator at 8 characters";

    // Known answer from an independent RC4 over the record above, key of 28 bytes.
    const char* key = "TestKey-0123456789abcdefghij";
    const uint8_t cipher[USER_WIRE_BYTES] = {0x9b, 0x72, 0x14, 0xfc, 0x50, 0x05, 0xd1, 0xf4, 0xd9, 0xb8,
                                             0xeb, 0xce, 0x41, 0xd4, 0xbd, 0x8e, 0xa3, 0x4d, 0x67, 0x08};
    // A cipher state carried over from the first record would change the second one's bytes, so
    // the same answer twice shows that it restarts.
    for (int round = 0; round < 2; ++round) {
        // The record is built again in each round because enciphering overwrites it in place.
        BuildUserWireRecord("bob", "pass1234", 3, rec);
        EncipherUserWireRecord(rec, reinterpret_cast<const uint8_t*>(key), 28);
        EXPECT_EQ(0, std::memcmp(rec, cipher, sizeof rec)) << "each record under a fresh schedule, round " << round;
    }
}

}  // namespace

// What a recorder's replies bring the information sheet: event log pages (records, their texts and exports) and
// the walk over the log's ring of pages that the page replies drive, and the user list with the records and
// checks made from it. Beyond not crashing: texts stay within their fields, the walk stays in its states, and
// user slots stay within the 16.
//
// Input: the first byte picks the surface; the rest is its bytes.
#include "dvrinfo/InfoRecords.h"
#include "link/LoginCipher.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void Records(const uint8_t* p, size_t n)
{
    for (size_t at = 0; at + LOG_RECORD_BYTES <= n; at += LOG_RECORD_BYTES) {
        const LogRecord r = ParseLogRecord(p + at);
        Check(r.text.size() <= LOG_EVENT_TEXT_BYTES && r.text.find('\0') == std::string::npos);
        (void)LogRecordImage(r);
        (void)FormatLogListTime(r);
        (void)FormatLogExportLine(r);
    }
    for (size_t at = 0; at + LOG_PAGE_RECORDS * LOG_RECORD_BYTES <= n; at += LOG_PAGE_RECORDS * LOG_RECORD_BYTES)
        (void)FormatLogExportPage(p + at);
}

// The walk: the buffer as replies fill it, then button presses and replies in the order the input gives.
void Walk(const uint8_t* p, size_t n)
{
    LogBuffer buffer = {};
    auto u32 = [&](size_t at) {
        return at + 4 <= n
                   ? uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24
                   : 0u;
    };
    buffer.nNewestPage = u32(0);
    buffer.nCurrentPage = u32(4);
    int state = LOG_IDLE, requested = -1, written = 0;
    for (size_t at = 8; at + 2 <= n; at += 2) {
        LogStep step;
        if (p[at] & 0x80) {
            step = LogButtonStep(LogButton(p[at] % 5), state, buffer);
        } else {
            // A reply: a new page (whose number the recorder reports) or an empty one.
            const int result = p[at] & 1;
            if (result) {
                buffer.nCurrentPage = requested >= 0 ? uint32_t(requested) : 0;
                buffer.nNewestPage = buffer.nNewestPage + p[at + 1] - 128;
                std::memset(buffer.records, p[at + 1], sizeof buffer.records);
            }
            step = LogResponseStep(state, result, requested, buffer, written);
            if (step.writePage)
                ++written;
        }
        Check(step.state >= LOG_IDLE && step.state <= LOG_SAVING);
        state = step.state;
        if (step.requestPage >= 0)
            requested = step.requestPage;
    }
}

void Users(const uint8_t* p, size_t n)
{
    uint8_t list[USER_SLOTS * USER_WIRE_BYTES] = {};
    std::memcpy(list, p, n < sizeof list ? n : sizeof list);
    DecipherUserList(list, CLoginKey::Bytes(), CLoginKey::Length());
    UserRecord records[USER_SLOTS];
    for (int k = 0; k < USER_SLOTS; ++k) {
        const uint8_t* w = list + k * USER_WIRE_BYTES;
        SetUserRecordFields(&records[k], reinterpret_cast<const char*>(w), reinterpret_cast<const char*>(w + 8), w[16]);
        records[k].bySlot = uint8_t(k);
        Check(std::memchr(records[k].szUserId, 0, sizeof records[k].szUserId) &&
              std::memchr(records[k].szPassword, 0, sizeof records[k].szPassword));
        (void)PriorityTextId(records[k].byPriority);
        Check(PriorityImage(records[k].byPriority) >= -1);
    }
    const int free = FindFreeUserSlot(records);
    Check(free >= -1 && free < USER_SLOTS);
    Check(CountUsers(records) >= 0 && CountUsers(records) <= USER_SLOTS);
    // An edit typed from what is left.
    const std::string rest(reinterpret_cast<const char*>(p) + (n < sizeof list ? n : sizeof list),
                           n > sizeof list ? n - sizeof list : 0);
    const std::string id = rest.substr(0, rest.size() / 3), password = rest.substr(rest.size() / 3);
    const unsigned failed = CheckUserEdit(id, password, password);
    Check(failed == 0 || failed == 8024 || failed == 8025);
    for (int slot = 0; slot < USER_SLOTS; ++slot)
        (void)IsUserIdTaken(records, id, slot);
    uint8_t wire[USER_WIRE_BYTES];
    const uint8_t priority = PriorityToSend(n % USER_SLOTS, int(n % 4) - 1);
    BuildUserWireRecord(id, password, priority, wire);
    Check(wire[16] == priority && wire[17] == 0 && wire[18] == 0 && wire[19] == 0);
    EncipherUserWireRecord(wire, CLoginKey::Bytes(), CLoginKey::Length());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0:
        Records(data + 1, size - 1);
        break;
    case 1:
        Walk(data + 1, size - 1);
        break;
    default:
        Users(data + 1, size - 1);
        break;
    }
    return 0;
}

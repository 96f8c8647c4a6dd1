#include "dvrinfo/InfoRecords.h"

#include <cstdio>
#include <cstring>

#include "dvrinfo/SensorEvents.h"
#include "recordings/RC4.h"

namespace {

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

LogRecord ParseLogRecord(const uint8_t* p)
{
    LogRecord r;
    r.kindWord = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    r.year = U16(p + 4);
    r.month = U16(p + 6);
    r.day = U16(p + 8);
    r.hour = U16(p + 10);
    r.minute = U16(p + 12);
    r.second = U16(p + 14);
    const char* text = reinterpret_cast<const char*>(p + 18);
    r.text.assign(text, strnlen(text, LOG_EVENT_TEXT_BYTES));
    return r;
}

std::string FormatLogListTime(const LogRecord& r)
{
    char s[64];
    std::snprintf(s, sizeof s, "%04d/%02d/%02d  %02d:%02d:%02d", r.year, r.month, r.day, r.hour, r.minute, r.second);
    return s;
}

std::string FormatLogExportLine(const LogRecord& r)
{
    char s[64];
    std::snprintf(s, sizeof s, "%04d/%02d/%02d %02d:%02d:%02d  ", r.year, r.month, r.day, r.hour, r.minute, r.second);
    return s + r.text + "\r\n";
}

std::string FormatLogExportPage(const uint8_t* page)
{
    std::string out;
    for (int i = 0; i < LOG_PAGE_RECORDS; ++i) {
        LogRecord r = ParseLogRecord(page + i * LOG_RECORD_BYTES);
        if (!IsEmptyLogRecord(r))
            out += FormatLogExportLine(r);
    }
    return out;
}

int WrapLogPage(int page)
{
    if (page == -1)
        return LOG_RING_PAGES - 1;
    if (page == LOG_RING_PAGES)
        return 0;
    return page;
}

namespace {

// In unsigned arithmetic: a recorder that reports no records at all makes the newest page 0x1FFFFFFF.
int Wrap(uint32_t page, int delta) { return WrapLogPage(int(page + uint32_t(delta))); }

}  // namespace

LogStep LogButtonStep(LogButton button, int state, const LogBuffer& b)
{
    LogStep s{state};
    if (state != LOG_IDLE)
        return s;
    switch (button) {
    case LOG_BUTTON_FIRST:
        s.state = LOG_FIRST;
        s.requestPage = Wrap(b.nNewestPage, 1);
        break;
    case LOG_BUTTON_PREV:
        s.state = LOG_PREV;
        s.requestPage = Wrap(b.nCurrentPage, -1);
        break;
    case LOG_BUTTON_NEXT:
        s.state = LOG_NEXT;
        s.requestPage = Wrap(b.nCurrentPage, 1);
        break;
    case LOG_BUTTON_LAST:
        s.state = LOG_LAST;
        s.requestPage = int(b.nNewestPage);
        break;
    case LOG_BUTTON_SAVE:
        s.state = LOG_SAVING;
        s.requestPage = Wrap(b.nNewestPage, 1);
        break;
    }
    return s;
}

static LogStep ResponseStep(int state, int result, int requested, const LogBuffer& b, int pagesWritten)
{
    LogStep s{state};
    const bool isNewest = b.nCurrentPage == b.nNewestPage;
    switch (state) {
    case LOG_FIRST:
        if (result == 0) {
            if (requested != 0) {
                s.requestPage = 0;  // the ring has not wrapped: its oldest page is 0
                return s;
            }
            // Page 0 itself is empty: the log holds nothing; the walk ends at its start.
            s.state = LOG_IDLE;
            s.clearList = true;
            s.backButtons = 0;
            s.forwardButtons = 1;
            return s;
        }
        // A log of a single page: it is the oldest and the newest at once, so neither way leads anywhere.
        s.backButtons = 0;
        s.forwardButtons = isNewest ? 0 : 1;
        s.list = true;
        return s;
    case LOG_PREV:
        s.forwardButtons = 1;
        if (result == 0) {
            s.backButtons = 0;
            s.state = LOG_IDLE;
            return s;
        }
        if (int(b.nCurrentPage) == Wrap(b.nNewestPage, 1))
            s.backButtons = 0;
        s.list = true;
        return s;
    case LOG_NEXT:
        s.backButtons = 1;
        if (result == 0) {
            s.forwardButtons = 0;
            s.state = LOG_IDLE;
            return s;
        }
        if (isNewest)
            s.forwardButtons = 0;
        s.list = true;
        return s;
    case LOG_LAST:
        s.backButtons = 1;
        s.forwardButtons = 0;
        s.list = true;
        return s;
    case LOG_SAVING:
        if (result == 0) {
            // Only the first page of the walk may be empty (the ring has not wrapped): the walk then starts at 0.
            // Page 0 empty is an empty log; an empty page further on means the recorder's count does not hold,
            // and starting over would never end. Either way the export ends with what it has.
            if (requested != 0 && requested == Wrap(b.nNewestPage, 1)) {
                s.requestPage = 0;
                return s;
            }
            s.closeFile = true;
            s.list = true;
            return s;
        }
        s.writePage = true;
        // The ring holds 2,048 pages: a walk that has written them all without meeting the newest page follows a
        // count outside the ring, and would go round for ever. It ends there, neither end of the log reached.
        if (!isNewest && pagesWritten + 1 >= LOG_RING_PAGES) {
            s.closeFile = true;
            s.backButtons = 1;
            s.forwardButtons = 1;
            s.list = true;
            return s;
        }
        if (!isNewest) {
            s.requestPage = Wrap(b.nCurrentPage, 1);
            return s;
        }
        s.closeFile = true;
        s.backButtons = 1;
        s.forwardButtons = 0;
        s.list = true;
        return s;
    default:
        return s;
    }
}

LogStep LogResponseStep(int state, int result, int requested, const LogBuffer& b, int pagesWritten)
{
    LogStep s = ResponseStep(state, result, requested, b, pagesWritten);
    if (s.list || s.clearList)
        s.state = LOG_IDLE;
    return s;
}

std::string DefaultEventExportPath(const std::string& downloadDir, const std::string& siteName)
{
    return downloadDir + SanitizeFileNamePart(siteName) + "@Event.log";
}

std::string EventExportFilePath(const std::string& chosen) { return SensorExportFilePath(chosen); }

// ---- user accounts ------------------------------------------------------------------------------------------

void SetUserRecordFields(UserRecord* r, const char* userId8, const char* password8, uint8_t priority)
{
    std::memset(r->szUserId, 0, sizeof r->szUserId);
    std::memset(r->szPassword, 0, sizeof r->szPassword);
    std::memcpy(r->szUserId, userId8, strnlen(userId8, 8));
    std::memcpy(r->szPassword, password8, strnlen(password8, 8));
    r->byPriority = priority;
}

unsigned PriorityTextId(uint8_t priority)
{
    switch (priority) {
    case PRIORITY_ADMIN:
        return 7267;
    case PRIORITY_POWER_USER:
        return 7268;
    case PRIORITY_USER:
        return 7269;
    default:
        return 0;
    }
}

int PriorityImage(uint8_t priority)
{
    return priority >= PRIORITY_ADMIN && priority <= PRIORITY_USER ? priority - 1 : -1;
}

uint8_t PriorityToSend(int slot, int comboIndex)
{
    if (slot == 0)
        return PRIORITY_ADMIN;
    return comboIndex == 0 ? PRIORITY_POWER_USER : PRIORITY_USER;
}

unsigned CheckUserEdit(const std::string& userId, const std::string& password, const std::string& confirm)
{
    if (userId.empty() || password.empty())
        return 8024;
    if (password != confirm)
        return 8025;
    return 0;
}

int FindFreeUserSlot(const UserRecord* records)
{
    for (int i = 0; i < USER_SLOTS; ++i)
        if (records[i].byPriority == PRIORITY_EMPTY)
            return i;
    return -1;
}

bool IsUserIdTaken(const UserRecord* records, const std::string& userId, int slot)
{
    for (int i = 0; i < USER_SLOTS; ++i)
        if (records[i].bySlot != slot && userId == records[i].szUserId)
            return true;
    return false;
}

int CountUsers(const UserRecord* records)
{
    int n = 0;
    for (int i = 0; i < USER_SLOTS; ++i)
        n += records[i].byPriority != PRIORITY_EMPTY;
    return n;
}

void BuildUserWireRecord(const std::string& userId, const std::string& password, uint8_t priority,
                         uint8_t out[USER_WIRE_BYTES])
{
    std::memset(out, 0, USER_WIRE_BYTES);
    std::memcpy(out, userId.data(), userId.size() < 8 ? userId.size() : 8);
    std::memcpy(out + 8, password.data(), password.size() < 8 ? password.size() : 8);
    out[16] = priority;
}

void EncipherUserWireRecord(uint8_t record[USER_WIRE_BYTES], const uint8_t* key, int keyLength)
{
    RC4State state;
    RC4KeySetup(&state, key, keyLength);
    RC4Crypt(&state, record, USER_WIRE_BYTES);
    std::memset(&state, 0, sizeof state);
}

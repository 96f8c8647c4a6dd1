// The information sheet's window-free logic: the recorder's event log records and the walk over its ring of
// pages, and the user records with their checks and wire form. Portable: the pages only show and send.
#pragma once
#include <cstdint>
#include <string>

enum : int {
    LOG_RECORD_BYTES = 64,
    LOG_PAGE_RECORDS = 8,
    LOG_RING_PAGES = 2048,
    LOG_EVENT_TEXT_BYTES = 46,
    USER_SLOTS = 16,
    USER_WIRE_BYTES = 20,
};

// ---- event log ----------------------------------------------------------------------------------------------

struct LogRecord {
    uint32_t kindWord;  // 0 = empty record; bits 28-31 = event kind + 1
    uint16_t year, month, day, hour, minute, second;
    std::string text;  // up to the NUL, never past the 46 bytes of the field
};

LogRecord ParseLogRecord(const uint8_t* record64);
inline bool IsEmptyLogRecord(const LogRecord& r) { return r.kindWord == 0; }
inline int LogRecordImage(const LogRecord& r) { return int(r.kindWord >> 28) - 1; }
// The list's first column: two spaces between date and time.
std::string FormatLogListTime(const LogRecord& r);
// One line of the event log export: one space between date and time, two before the text, CR LF.
std::string FormatLogExportLine(const LogRecord& r);
// The export lines of one page of 8 records, empty records left out.
std::string FormatLogExportPage(const uint8_t* page512);

struct LogBuffer {
    uint32_t nNewestPage;
    uint32_t nCurrentPage;
    uint8_t records[LOG_PAGE_RECORDS * LOG_RECORD_BYTES];
};

// Page numbers form a ring 0-2047: -1 is 2047, 2048 is 0.
int WrapLogPage(int page);

enum LogState : int {
    LOG_IDLE = 0,
    LOG_FIRST = 1,
    LOG_PREV = 2,
    LOG_NEXT = 3,
    LOG_LAST = 4,
    LOG_SAVING = 5,
};

enum LogButton : int { LOG_BUTTON_FIRST, LOG_BUTTON_PREV, LOG_BUTTON_NEXT, LOG_BUTTON_LAST, LOG_BUTTON_SAVE };

// What the log page does next: a request, button enables, the listing, the export's page and its end.
struct LogStep {
    int state;                // the page's state afterwards
    int requestPage = -1;     // page to ask for, -1 none
    int backButtons = -1;     // "|<" and "<": 1 enable, 0 disable, -1 unchanged
    int forwardButtons = -1;  // ">" and ">|"
    bool list = false;        // show the buffer's page; the walk is over (idle, no busy cursor)
    bool clearList = false;   // the log is empty: show nothing; the walk is over
    bool writePage = false;   // append the buffer's page to the export
    bool closeFile = false;   // the export is complete
};

// A button press; nothing happens outside LOG_IDLE. Save's request is only sent once its file is open.
LogStep LogButtonStep(LogButton button, int state, const LogBuffer& buffer);
// A log page reply: result 1 = a new page in the buffer, 0 = the recorder answered with an empty page;
// requested = the page that was asked for; pagesWritten = pages of the export written so far (a save).
LogStep LogResponseStep(int state, int result, int requested, const LogBuffer& buffer, int pagesWritten = 0);

// The export's file: the "Download" directory, the site's name made safe, "@Event.log"; and the file written for
// the path the operator chose (its extension becomes "log").
std::string DefaultEventExportPath(const std::string& downloadDir, const std::string& siteName);
std::string EventExportFilePath(const std::string& chosen);

// ---- user accounts ------------------------------------------------------------------------------------------

enum : uint8_t {
    PRIORITY_EMPTY = 0,
    PRIORITY_ADMIN = 1,
    PRIORITY_POWER_USER = 2,
    PRIORITY_USER = 3,
};

struct UserRecord {
    char szUserId[9];
    char szPassword[9];
    uint8_t byPriority;  // 0 = empty slot
    uint8_t bySlot;
};

// The record of a slot from the user list reply's deciphered fields (8 characters each, maybe unterminated).
void SetUserRecordFields(UserRecord* r, const char* userId8, const char* password8, uint8_t priority);
// Text string id of a priority (0 for one the tables do not know) and its list image (-1 none).
unsigned PriorityTextId(uint8_t priority);
int PriorityImage(uint8_t priority);
// The priority a slot is sent with: always 1 for the administrator, else drop-down entry + 2.
uint8_t PriorityToSend(int slot, int comboIndex);

// The first failing check of an edit as its message id (0 = all good): 8024 empty id or password, 8025 the
// confirmation differs.
unsigned CheckUserEdit(const std::string& userId, const std::string& password, const std::string& confirm);
// Lowest slot with priority 0, -1 when all are taken.
int FindFreeUserSlot(const UserRecord* records);
// Another slot already holds the id (exact, case-sensitive).
bool IsUserIdTaken(const UserRecord* records, const std::string& userId, int slot);
int CountUsers(const UserRecord* records);

// The plain wire record: id at 0, password at 8 (characters only, at most 8 each), priority at 16, zeros else.
void BuildUserWireRecord(const std::string& userId, const std::string& password, uint8_t priority,
                         uint8_t out[USER_WIRE_BYTES]);
// Enciphers one record under a fresh key schedule, as CMD_SET_USER carries it.
void EncipherUserWireRecord(uint8_t record[USER_WIRE_BYTES], const uint8_t* key, int keyLength);

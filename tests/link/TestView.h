// The test double of the main view for the link's Windows tests: records what the link asks of the view and its
// members, and plays the view's part where a test needs it (live start after the channels arrive, closing a
// session on a disconnect message).
#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/OvrinView.h"
#include "config/ConfigRecords.h"

struct TestViewLog {
    std::vector<SiteRecord> sites;            // what FindSite knows
    std::map<int, int> frames;                // pane -> live frames received
    std::map<int, std::vector<uint8_t>> lastHeader;
    std::map<int, uint16_t> decoderKind;      // pane -> kind set
    std::vector<std::string> events;          // messages and calls, in order
    int resets = 0;
    int fileLists = 0;
    int userLists = 0;
    std::vector<int> logPageReplies;
    int setups = 0;
    int sensorEvents = 0;
    uint64_t rxBytes = 0;
    int remotePlaybackControls = 0;
    std::vector<std::vector<uint8_t>> playbackHeaders;
    std::vector<std::string> users;           // "id/password/priority" by slot
    uint32_t logCurrentPage = 0, logNewestPage = 0;
    std::vector<uint8_t> logPage;
    bool infoSheetOpen = false;
    bool startLiveOnChannels = true;
    bool closeOnDisconnect = true;             // the view closes the session a disconnect names
    BOOL passwordAnswer = TRUE;
    void* lastFileListSender = nullptr;
};

extern TestViewLog g_viewLog;

// Makes the view window and its session window; deletes both on destruction.
class CTestViewScope {
public:
    CTestViewScope();
    ~CTestViewScope();
    COvrinView* view;
};

// Dispatches window messages until the predicate holds or the time runs out; TRUE when it held.
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds);
void PumpFor(DWORD milliseconds);

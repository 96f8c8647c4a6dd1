// The playback step engine's decisions, apart from the windows, the recording index and the recorder: what the
// play buttons, the sliders and each step do to the play state and the buttons, the frame delay of a speed, and
// how a recording's path becomes the names the view keeps.
#pragma once
#include <cstdint>
#include <string>

#include "ViewVocabulary.h"

// The view's playback fields (members of the view, held by reference).
struct PlaybackFields {
    int& nMode;          // ViewMode: MODE_REMOTE_PLAYBACK or MODE_LOCAL_PLAYBACK
    int& nPlayState;
    int& nPausedState;
    int& nResumeState;
    int& bRunning;
    int& bStepPending;
    int& nNextFrame;
};

// The index's scans a step chooses its entry with.
enum IndexScan { SCAN_FAST_BACKWARD, SCAN_PREV_KEY_FRAME, SCAN_NEXT_FRAME, SCAN_FAST_FORWARD, SCAN_FIRST_KEY_FRAME };

// What the engine does outside its fields.
class IPlaybackSurface {
public:
    // Skinned buttons by control id (ID_FAST_BACKWARD to IDC_FILE_LIST): CSkinButton::GetState/SetState,
    // CSkinButton::Enable.
    virtual int GetButtonState(unsigned id) = 0;
    virtual void SetButtonState(unsigned id, int state) = 0;
    virtual void EnableButton(unsigned id, bool enable) = 0;
    // The recording index: a scan's next entry, or SeekToTime of the time slider's current position; -1 for
    // none (also without an index).
    virtual int Scan(IndexScan scan) = 0;
    virtual int SeekToSliderTime() = 0;
    // The step's fetch: WM_VIEW_LOCAL_STEP posted with the entry, or the frame asked of the login's first site.
    virtual void PostLocalStep(int entry) = 0;
    virtual void RequestRemoteFrame(int entry) = 0;
    // The first site's control connection is no longer busy.
    virtual void ClearRemoteBusy() = 0;
    // A control message posted to the view (ID_EXIT).
    virtual void PostControlMessage(unsigned id) = 0;

protected:
    ~IPlaybackSurface() = default;
};

// The button of a play state (0-7), 0 for the states without one.
unsigned PlayStateButton(int state);
// States 0, 1, 4 and 5: frames follow each other at the frame delay and Pause applies.
bool IsContinuousState(int state);

// Milliseconds between frames at a speed slider position (0-190): (190 - position)^2 / 10 + 10.
int FrameDelayForSpeed(int position);

// Fast Backward, Backward Play, Play, Fast Forward after the click toggled their button (state 0, 1, 4, 5).
void RunContinuousButton(PlaybackFields& v, IPlaybackSurface& s, int state);
// Backward Shift and Shift (state 2, 3).
void RunStepButton(PlaybackFields& v, IPlaybackSurface& s, int state);
void RunPause(PlaybackFields& v, IPlaybackSurface& s);
void RunStop(PlaybackFields& v, IPlaybackSurface& s);
void RunTimeSlider(PlaybackFields& v, IPlaybackSurface& s);
// Download and File List enabled exactly while no run goes on, and Digital-Signature too in Local Playback.
void UpdateIdleButtons(PlaybackFields& v, IPlaybackSurface& s);
// One step in a play state; false when a step is already under way or no entry is left.
bool PlaybackStep(PlaybackFields& v, IPlaybackSurface& s, int state);

// A channel is displayed when bit (channel AND 31) of the mask is set; channels 16-31 never are.
bool ChannelDisplayed(uint16_t displayedMask, uint8_t channel);

// A local recording's path taken apart.
struct RecordingPathParts {
    std::string directory;   // up to and including the last backslash
    std::string fileName;    // the rest without its last four characters
    std::string siteName;    // the file name up to its first "@", empty without one
    std::string extension;   // the path's last three characters in lower case
};
RecordingPathParts SplitRecordingPath(const std::string& path);
// Decoder kind of an extension: "qv1" 1 (H.263), "qv2" 2 (MPEG-4), anything else 0.
int DecoderKindForExtension(const std::string& extension);

// The local name of a remote recording: site name, "@", then the request text after its first four characters
// (the recorder's name right-aligned in 15). What would make either part a path (separators, drive colons,
// wildcards, control characters) becomes "_", so the name stays one plain file in the chosen directory.
std::string RemoteRecordingFileName(const std::string& siteName, const std::string& requestText);
// "/%1d:/%15s" of (disk + 1, name); the text may be longer than the 20 bytes the request carries.
std::string RemoteRequestText(unsigned disk, const std::string& name);

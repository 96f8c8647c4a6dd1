// The playback step engine's decisions, apart from the windows, the recording index and the recorder: what the
// play buttons, the sliders and each step do to the play state and the buttons, the frame delay of a speed, and
// how a recording's path becomes the names the view keeps.
#pragma once
#include <cstdint>
#include <string>

#include "ViewVocabulary.h"

// The view's playback fields (members of the view, held by reference; the names are theirs without the m_).
struct PlaybackFields {
    int& nMode;         // ViewMode: MODE_REMOTE_PLAYBACK or MODE_LOCAL_PLAYBACK
    int& nPlayState;    // PlayState: what the next step does
    int& nPausedState;  // the state Pause interrupted
    int& nResumeState;  // the state a seek or a deferred exit goes back to
    int& bRunning;      // the steps run
    int& bStepPending;  // a step was issued and its frame has not arrived
    int& nNextFrame;    // the next frame entry to play, -1 at the end
};

// The index's scans a step chooses its entry with.
enum IndexScan { SCAN_FAST_BACKWARD, SCAN_PREV_KEY_FRAME, SCAN_NEXT_FRAME, SCAN_FAST_FORWARD, SCAN_FIRST_KEY_FRAME };

// What the engine does outside its fields: the playback buttons, the recording index and the fetch of a frame.
// Every call happens inside the handler or the frame arrival that runs the engine.
class IPlaybackSurface {
public:
    // A playback button's state (0 normal, 1 lit), read or set, and the button enabled or disabled (which also
    // returns it to state 0). An id without a button reads as 0 and is otherwise ignored.
    virtual int GetButtonState(unsigned id) = 0;
    virtual void SetButtonState(unsigned id, int state) = 0;
    virtual void EnableButton(unsigned id, bool enable) = 0;
    // The open recording's index: the entry a scan moves to, or the entry at the time slider's position; -1 when
    // there is none (also when no recording is open).
    virtual int Scan(IndexScan scan) = 0;
    virtual int SeekToSliderTime() = 0;
    // A step's fetch of an entry's frame: in Local Playback read after the running handler (its arrival runs the
    // next step), in Remote Playback asked of the login's first site (its reply does). Each counts as a step
    // issued.
    virtual void PostLocalStep(int entry) = 0;
    virtual void RequestRemoteFrame(int entry) = 0;
    // The first site's connection may send other requests again (no frame is outstanding any more).
    virtual void ClearRemoteBusy() = 0;
    // A control message (a control id) posted to the view, to be handled after the running handler.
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
    std::string directory;  // up to and including the last backslash
    std::string fileName;   // the rest without its last four characters
    std::string siteName;   // the file name up to its first "@", empty without one
    std::string extension;  // the path's last three characters in lower case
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

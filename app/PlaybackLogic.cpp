/*
 * Turns playback button presses and slider moves into steps through a recording, and converts
 * between recording paths, request texts and local file names. The button handlers change the play
 * state, bRunning and the lit buttons in the shared PlaybackFields; PlaybackStep turns a state
 * into an index entry and asks the surface for that entry's frame. At most one step is under way,
 * guarded by bStepPending, so while a run goes on the handlers mostly just leave a new play state
 * for the next step to pick up. A run ends when bRunning is cleared or a scan returns -1.
 */
#include "app/PlaybackLogic.h"

#include <cctype>
#include <cstdio>

namespace {

// States without a button, such as PLAY_SEEK, map to id 0 and are skipped.
void SetStateButton(IPlaybackSurface& s, int state, int buttonState)
{
    if (unsigned id = PlayStateButton(state))
        s.SetButtonState(id, buttonState);
}

// The buttons of the state being left: the paused one too when Pause interrupted it.
void ReleaseCurrentButtons(PlaybackFields& v, IPlaybackSurface& s)
{
    if (v.nPlayState == PLAY_PAUSE)
        SetStateButton(s, v.nPausedState, 0);
    SetStateButton(s, v.nPlayState, 0);
}

// Clears bStepPending first, because PlaybackStep would otherwise refuse the run's opening step.
void StartRun(PlaybackFields& v, IPlaybackSurface& s)
{
    v.bRunning = 1;
    v.bStepPending = 0;
    PlaybackStep(v, s, v.nPlayState);
}
}  // namespace

unsigned PlayStateButton(int state)
{
    // Relies on the control ids being consecutive in PlayState order: with the first at 3204,
    // PLAY_SHIFT (3) gives 3207.
    return state >= PLAY_FAST_BACKWARD && state <= PLAY_STOP ? ID_FAST_BACKWARD + (unsigned)state : 0;
}

bool IsContinuousState(int state)
{
    return state == PLAY_FAST_BACKWARD || state == PLAY_BACKWARD || state == PLAY_FORWARD || state == PLAY_FAST_FORWARD;
}

int FrameDelayForSpeed(int position)
{
    if (position < 0)
        position = 0;
    if (position > 190)
        position = 190;
    // The delay falls quadratically: position 0 gives 36100 / 10 + 10 = 3620 ms, 100 gives 820 ms
    // and 190 gives 10 ms.
    const int slower = 190 - position;
    return slower * slower / 10 + 10;
}

void UpdateIdleButtons(PlaybackFields& v, IPlaybackSurface& s)
{
    const bool idle = !v.bRunning;
    s.EnableButton(ID_DOWNLOAD, idle);
    s.EnableButton(IDC_FILE_LIST, idle);
    if (v.nMode == MODE_LOCAL_PLAYBACK)
        s.EnableButton(ID_DIGITAL_SIGNATURE, idle);
}

void RunContinuousButton(PlaybackFields& v, IPlaybackSurface& s, int state)
{
    const unsigned button = PlayStateButton(state);
    if (!IsContinuousState(state))
        return;
    // The click has already toggled the button, so 0 means it was lit. During a pause the
    // interrupted state's button stays lit too, and pressing it must resume rather than stop,
    // hence the second test.
    if (s.GetButtonState(button) == 0 && v.nPlayState != PLAY_PAUSE) {
        // The active button pressed again: the step already issued is the last one.
        v.bRunning = 0;
    } else {
        // Must come before nPlayState is overwritten, since it finds the buttons to release from
        // the old state.
        ReleaseCurrentButtons(v, s);
        v.nPlayState = state;
        s.SetButtonState(button, 1);
        // In a run that is already going, the new state alone is enough; starting again would
        // issue a second step beside the outstanding one.
        if (!v.bRunning)
            StartRun(v, s);
    }
    UpdateIdleButtons(v, s);
}

void RunStepButton(PlaybackFields& v, IPlaybackSurface& s, int state)
{
    if (state != PLAY_BACKWARD_SHIFT && state != PLAY_SHIFT)
        return;
    ReleaseCurrentButtons(v, s);
    v.nPlayState = state;
    s.SetButtonState(PlayStateButton(state), 1);
    if (v.bRunning)
        v.bRunning = 0;  // the pending step ends the run
    else if (!v.bStepPending)
        PlaybackStep(v, s, v.nPlayState);
    UpdateIdleButtons(v, s);
}

void RunPause(PlaybackFields& v, IPlaybackSurface& s)
{
    if (IsContinuousState(v.nPlayState) && v.bRunning) {
        // Kept so that a second press of Pause can restart the run in the same direction and
        // speed.
        v.nPausedState = v.nPlayState;
        v.nPlayState = PLAY_PAUSE;
        s.SetButtonState(ID_PAUSE, 1);
        v.bRunning = 0;
    } else if (v.nPlayState == PLAY_PAUSE) {
        s.SetButtonState(ID_PAUSE, 0);
        v.nPlayState = v.nPausedState;
        StartRun(v, s);
    } else {
        s.SetButtonState(ID_PAUSE, 0);
    }
    UpdateIdleButtons(v, s);
}

void RunStop(PlaybackFields& v, IPlaybackSurface& s)
{
    ReleaseCurrentButtons(v, s);
    v.nPlayState = PLAY_STOP;
    s.SetButtonState(ID_STOP, 1);
    // Lets the Stop step through even if an earlier frame is still outstanding. While a run goes
    // on, PLAY_STOP is left as the state for its next step, which clears bRunning.
    v.bStepPending = 0;
    if (!v.bRunning)
        PlaybackStep(v, s, PLAY_STOP);
    // Set directly rather than through UpdateIdleButtons, because bRunning may still be 1 here and
    // would disable them.
    s.EnableButton(ID_DOWNLOAD, true);
    s.EnableButton(IDC_FILE_LIST, true);
    if (v.nMode == MODE_LOCAL_PLAYBACK)
        s.EnableButton(ID_DIGITAL_SIGNATURE, true);
}

void RunTimeSlider(PlaybackFields& v, IPlaybackSurface& s)
{
    // A seek already waiting keeps the state it will return to.
    if (v.nPlayState != PLAY_SEEK)
        v.nResumeState = v.nPlayState;
    // A running engine seeks at its next step; an idle one seeks at once and shows that single
    // frame.
    if (v.bRunning)
        v.nPlayState = PLAY_SEEK;
    else
        PlaybackStep(v, s, PLAY_SEEK);
}

bool PlaybackStep(PlaybackFields& v, IPlaybackSurface& s, int state)
{
    if (v.bStepPending)
        return false;
    v.bStepPending = 1;
    int next = -1;
    switch (state) {
    case PLAY_FAST_BACKWARD:
        next = s.Scan(SCAN_FAST_BACKWARD);
        break;
    case PLAY_BACKWARD:
        next = s.Scan(SCAN_PREV_KEY_FRAME);
        break;
    case PLAY_BACKWARD_SHIFT:
        next = s.Scan(SCAN_PREV_KEY_FRAME);
        v.bRunning = 0;
        break;
    case PLAY_SHIFT:
        next = s.Scan(SCAN_NEXT_FRAME);
        v.bRunning = 0;
        break;
    case PLAY_FORWARD:
        next = s.Scan(SCAN_NEXT_FRAME);
        break;
    case PLAY_FAST_FORWARD:
        next = s.Scan(SCAN_FAST_FORWARD);
        break;
    case PLAY_STOP:
        next = s.Scan(SCAN_FIRST_KEY_FRAME);
        v.bRunning = 0;
        break;
    case PLAY_DOWNLOADING:
        next = 0;
        v.bRunning = 0;
        break;
    case PLAY_SEEK:
        next = s.SeekToSliderTime();
        // bRunning is left alone, so a run carries on from the new position in the state it had
        // before the seek.
        v.nPlayState = v.nResumeState;
        break;
    case PLAY_EXIT:
        // Paused as if Pause had been pressed; the pending flag stays until a play button clears it.
        v.nPlayState = v.nResumeState;
        RunPause(v, s);
        // The run ends here in any state: a Stop or a seek waiting when Exit came would otherwise leave it
        // running with no step under way, so the Exit posted below would only be deferred again, and forever.
        // No frame is asked for, so the recorder's connection is not busy either.
        if (v.bRunning) {
            v.bRunning = 0;
            UpdateIdleButtons(v, s);
        }
        if (v.nMode != MODE_LOCAL_PLAYBACK)
            s.ClearRemoteBusy();
        s.PostControlMessage(ID_EXIT);
        return true;
    default:
        break;  // PLAY_PAUSE chooses nothing
    }
    // Stored before the fetch, and also when it is -1, so the field records the end of the
    // recording.
    v.nNextFrame = next;
    if (next >= 0) {
        if (v.nMode == MODE_LOCAL_PLAYBACK)
            s.PostLocalStep(next);
        else
            s.RequestRemoteFrame(next);
        return true;
    }
    // No entry was found, so no frame will arrive to finish this step: the pending flag, the lit
    // button and the run are all cleared here.
    if (v.nMode == MODE_LOCAL_PLAYBACK)
        s.EnableButton(ID_DIGITAL_SIGNATURE, true);
    else
        s.ClearRemoteBusy();
    s.EnableButton(ID_DOWNLOAD, true);
    s.EnableButton(IDC_FILE_LIST, true);
    v.bStepPending = 0;
    SetStateButton(s, v.nPlayState, 0);
    v.bRunning = 0;
    return false;
}

bool ChannelDisplayed(uint16_t displayedMask, uint8_t channel)
{
    // Only the low five bits count: channel 33 is tested as bit 1, while channel 20 stays above 15
    // and is not displayed.
    const unsigned bit = channel & 31u;
    return bit < 16 && (displayedMask >> bit) & 1u;
}

RecordingPathParts SplitRecordingPath(const std::string& path)
{
    RecordingPathParts parts;
    const size_t slash = path.find_last_of('\\');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    parts.directory = path.substr(0, nameStart);
    std::string rest = path.substr(nameStart);
    parts.fileName = rest.size() > 4 ? rest.substr(0, rest.size() - 4) : std::string();
    const size_t at = parts.fileName.find('@');
    if (at != std::string::npos)
        parts.siteName = parts.fileName.substr(0, at);
    parts.extension = path.size() >= 3 ? path.substr(path.size() - 3) : path;
    for (char& c : parts.extension)
        c = (char)std::tolower((unsigned char)c);
    return parts;
}

int DecoderKindForExtension(const std::string& extension)
{
    // The comparison is case-sensitive and expects the lower-case extension SplitRecordingPath
    // produces.
    if (extension == "qv1")
        return 1;
    if (extension == "qv2")
        return 2;
    return 0;
}

namespace {
std::string PlainNamePart(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        const unsigned char u = (unsigned char)c;
        if (u < 0x20 || u == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            c = '_';
    }
    // A part of dots alone would name a directory.
    if (out.find_first_not_of('.') == std::string::npos)
        for (char& c : out)
            c = '_';
    return out;
}
}  // namespace

std::string RemoteRecordingFileName(const std::string& siteName, const std::string& requestText)
{
    // Drops a prefix such as "/1:/"; the padding spaces before a short name are kept.
    const std::string name = requestText.size() > 4 ? requestText.substr(4) : std::string();
    return PlainNamePart(siteName) + "@" + PlainNamePart(name);
}

std::string RemoteRequestText(unsigned disk, const std::string& name)
{
    char text[64];
    // Pads the name to 15 characters and cuts it at 16: disk 0 and "abc" give "/1:/", twelve
    // spaces, then "abc".
    std::snprintf(text, sizeof text, "/%1u:/%15.16s", disk + 1, name.c_str());
    return text;
}

// What the playback step engine does next; states 0-7 have a button of their own (control id 3204 + state).
#pragma once

enum PlayState {
    PLAY_FAST_BACKWARD = 0,
    PLAY_BACKWARD = 1,
    PLAY_BACKWARD_SHIFT = 2,
    PLAY_SHIFT = 3,
    PLAY_FORWARD = 4,
    PLAY_FAST_FORWARD = 5,
    PLAY_PAUSE = 6,
    PLAY_STOP = 7,
    PLAY_DOWNLOADING = 9,
    PLAY_SEEK = 10,
    PLAY_EXIT = 11,
};

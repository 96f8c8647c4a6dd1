// The picture area's layouts; the value k belongs to pad button 3037 + k.
#pragma once

enum SplitMode {
    SPLIT_NONE = -1,
    SPLIT_1 = 1,     // one 640 x 480 pane
    SPLIT_4 = 2,     // four of 320 x 240
    SPLIT_SLIDE = 3, // one channel's last four pictures, 160 x 120 each
    SPLIT_16 = 4,    // sixteen of 160 x 120
};

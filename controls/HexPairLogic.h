// Key rules of the XX-XX-XX key-code edit as a list of edit-control operations, so that the window class only
// replays them (select, scroll the caret into view, replace) and the rules can be checked on plain text.
#pragma once

#include <string>
#include <vector>

namespace skin {

struct HexPairReplace {
    int start, end;    // the selection to replace; the edit clamps it to the text
    std::string text;  // what replaces it
};

struct HexPairAction {
    std::vector<HexPairReplace> replaces;
    bool moveCaret = false;  // false: caret and selection stay as they are
    int caret = 0;
};

// The action for character `ch` typed with the selection starting at `caret` into `length` characters of text.
HexPairAction HexPairOnChar(unsigned int ch, int caret, int length);

// Replays an action on a string, clamping as an edit control does; returns the caret (or `caret` if unmoved).
int HexPairApply(const HexPairAction& action, std::string& text, int caret);

}  // namespace skin

/*
 * Works out, on plain numbers and strings, how one character changes an XX-XX-XX text: digits
 * overwrite, positions 2 and 5 get dashes, position 8 is the end. HexPairOnChar describes the
 * edits and HexPairApply carries them out in order.
 */
#include "controls/HexPairLogic.h"

#include <algorithm>

namespace skin {
namespace {

bool IsHexDigit(unsigned int ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}

HexPairAction Caret(int caret)
{
    HexPairAction a;
    a.moveCaret = true;
    a.caret = caret;
    return a;
}

}  // namespace

HexPairAction HexPairOnChar(unsigned int ch, int p, int /*length*/)
{
    if (ch == 8) {
        if (p <= 0)
            return HexPairAction{};
        // Behind a dash, the digit before it is zeroed and the dash rewritten: at 3, "12-34-56"
        // becomes "10-34-56" with the caret at 1.
        if (p == 3 || p == 6) {
            HexPairAction a = Caret(p - 2);
            a.replaces.push_back({p - 2, p, "0-"});
            return a;
        }
        HexPairAction a = Caret(p - 1);
        a.replaces.push_back({p - 1, p, "0"});
        return a;
    }
    // A character typed on a dash position is dropped, even a digit; just the dash is written.
    if (p == 2 || p == 5) {
        HexPairAction a = Caret(p + 1);
        a.replaces.push_back({p, p + 1, "-"});
        return a;
    }
    if (p == 8) {
        HexPairAction a = Caret(8);
        a.replaces.push_back({8, 9, ""});
        return a;
    }
    if (IsHexDigit(ch)) {
        const std::string typed(1, static_cast<char>(ch));
        // The second digit of a pair brings its dash along: A typed at 1 in "00-00-00" gives
        // "0A-00-00" and caret 3.
        if (p == 1 || p == 4) {
            HexPairAction a = Caret(p + 2);
            a.replaces.push_back({p, p + 1, typed});
            a.replaces.push_back({p + 1, p + 2, "-"});
            return a;
        }
        HexPairAction a = Caret(p + 1);
        a.replaces.push_back({p, p + 1, typed});
        return a;
    }
    return Caret(p);
}

int HexPairApply(const HexPairAction& action, std::string& text, int caret)
{
    for (const HexPairReplace& r : action.replaces) {
        // Measured anew for each step, since the replacement before it may have changed the
        // length.
        const int len = static_cast<int>(text.size());
        const int s = std::clamp(std::min(r.start, r.end), 0, len);
        const int e = std::clamp(std::max(r.start, r.end), 0, len);
        text.replace(static_cast<size_t>(s), static_cast<size_t>(e - s), r.text);
    }
    if (!action.moveCaret)
        return caret;
    return std::clamp(action.caret, 0, static_cast<int>(text.size()));
}

}  // namespace skin

/*
 * Keeps the two texts behind recording signatures as process-wide strings, each starting from its
 * built-in value. A setter checks the form before it stores, so a refused text leaves the old
 * value in force and the getters return only well-formed ones.
 */
#include "recordings/SignatureSettings.h"

namespace recsig {
namespace {

// Built on first use, so it is ready even for a call during static initialisation.
std::string& Fixed()
{
    static std::string s = kBuiltInFixedText;
    return s;
}

std::string& KeyCode()
{
    static std::string s = kBuiltInKeyCode;
    return s;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

}  // namespace

const std::string& FixedText() { return Fixed(); }

bool SetFixedText(const std::string& text)
{
    if (text.size() != 20)
        return false;
    Fixed() = text;
    return true;
}

const std::string& DefaultKeyCode() { return KeyCode(); }

bool SetDefaultKeyCode(const std::string& keyCode)
{
    if (!IsKeyCode(keyCode))
        return false;
    KeyCode() = keyCode;
    return true;
}

bool IsKeyCode(const std::string& k)
{
    if (k.size() != 8 || k[2] != '-' || k[5] != '-')
        return false;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (!IsHex(k[i]))
            return false;
    return true;
}

}  // namespace recsig

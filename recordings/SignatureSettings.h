// The two built-in values of recording signatures, kept in one place. The program may replace them at start-up
// (for instance from its configuration); a file signed with one choice checks only with the same choice.
#pragma once
#include <string>

namespace recsig {

// Leads every signature key text; exactly 20 characters.
inline constexpr char kBuiltInFixedText[] = "OvrinRecordSeal-2026";
// The key code the Save Segment dialog starts with and the Key Code dialog falls back to (form XX-XX-XX).
inline constexpr char kBuiltInKeyCode[] = "5A-3C-96";
static_assert(sizeof(kBuiltInFixedText) == 21 && sizeof(kBuiltInKeyCode) == 9);

const std::string& FixedText();
bool SetFixedText(const std::string& text);  // refused unless exactly 20 characters
const std::string& DefaultKeyCode();
bool SetDefaultKeyCode(const std::string& keyCode);  // refused unless of the form XX-XX-XX (hexadecimal)
bool IsKeyCode(const std::string& keyCode);

}  // namespace recsig

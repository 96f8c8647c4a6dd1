// The program password lives in the 32-byte password field of the system settings block, which the
// configuration file keeps under a key any user of the machine can read. So the field holds no password, only a
// salted, iterated hash of it: byte 0 a format tag that is never 0 (so "byte 0 set" still means "a password is
// set"), bytes 1-15 a random salt, bytes 16-31 PBKDF2-HMAC-SHA256 of the password's first 32 bytes.
#pragma once
#include "config/ConfigRecords.h"

inline constexpr unsigned char kProgramPasswordTag = 0x01;
inline constexpr unsigned long kProgramPasswordIterations = 100000;  // fixed by the tag

// A password is set when the field's first byte is not 0.
bool ProgramPasswordIsSet(const SystemSettings& settings);

// True when text is the program password, compared over at most its first 32 bytes as the password field holds
// them. With no password set only an empty text matches. A field without the tag is the unhashed password of an
// older configuration file and is compared as text.
bool ProgramPasswordMatches(const SystemSettings& settings, const char* text);

// Stores text (its first 32 bytes) as the program password; an empty text removes the password. Returns false,
// leaving the field as it was, when the platform's random source or hash fails.
bool SetProgramPassword(SystemSettings* settings, const char* text);

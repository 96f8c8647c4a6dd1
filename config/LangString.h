// Texts in the configured language, fetched from the program's string tables each time they are shown (nothing
// is cached, so a language change reaches every later text).
#pragma once
#include "config/ConfigRecords.h"
#include "framework/String.h"

// The settings block whose UI language LoadLangString follows. The configuration store sets it at the end of
// its construction (after reading the file) and clears it when it is destroyed; while it is null (the store is
// still being built and may be showing its own message) the language is 0, the resource lookup's neutral
// language.
void SetLangStringSettings(const SystemSettings* settings);
const SystemSettings* GetLangStringSettings();

// The LANGID that LoadLangString uses now: the low 16 bits of the UI language, or 0 without a store.
unsigned short CurrentLangStringLanguage();

// String id of table langId, converted to the ANSI code page, into buffer (at least 257 bytes), terminated.
// Returns its length in bytes; an absent string, a language without tables or a text that does not fit 256
// bytes gives the empty text and 0.
int LoadLangStringTo(unsigned id, unsigned short langId, char* buffer);

// The text of string id in the current UI language, or an empty text when that language has none. Callable
// from anywhere; keeps no state.
CString LoadLangString(UINT id);

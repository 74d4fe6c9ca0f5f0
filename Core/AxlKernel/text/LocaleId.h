#pragma once
// Locale identifiers: the fields of caret-delimited locale texts, the built-in tables that map
// locale names ("fr-fr") to Windows locale ids and language names to three-letter language
// abbreviations, and the language and country parts of a locale name.
//
// The operating system's locale comes from the environment (LC_ALL, else LANG):
// "fr_FR.UTF-8" is the locale "fr-fr". "C", "POSIX" and an unset locale mean United States
// English.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Zo::StdC {

// Windows locale id, with its language id (low 16 bits) and sort id.
struct LocaleId
{
    uint32_t mLocaleId = 0;
    uint16_t mLanguageId = 0;
    uint16_t mSortId = 0;
};

// Field separators of locale texts.
inline constexpr char16_t kLocaleFieldSeparator = u'^';
inline constexpr char16_t kLocaleListSeparator = u',';

// Null-terminated tables of "name^id" (169 rows) and "aliases^abbreviation" (22 rows).
extern const char16_t* const kLocaleIdTable[];
extern const char16_t* const kLanguageAliasTable[];

// Copies [first, last), at most capacity - 1 characters, and terminates (nothing is written for
// capacity 0). Returns last - first.
int32_t CopyRange16(char16_t* buffer, size_t capacity, const char16_t* first, const char16_t* last);

// Copies field index (from 0) of text into buffer through CopyRange16 and returns its full
// length; -1 when the text has fewer fields.
int32_t GetField16(int32_t index, const char16_t* text, char16_t* buffer, size_t capacity, char16_t separator);
// The field as a string; false when the text has fewer fields.
bool GetField16(int32_t index, const char16_t* text, std::u16string& field, char16_t separator);

// Field index (at most 127 characters) read as a decimal integer; 0 when missing or without
// digits; values beyond the 32-bit range saturate.
int32_t GetFieldInt16(int32_t index, const char16_t* text, char16_t separator);

// True when the zero-terminated text and the string have the same characters.
bool StringEquals16(const char16_t* text, const std::u16string& string);

// Empty name: the operating system's locale. Otherwise the first row of kLocaleIdTable whose
// name is the start of the given name (so "en-us" gives id 0000). False when none matches.
bool LocaleNameToId(LocaleId& id, const std::u16string& name);

// The name of the first named row whose id is the language id; false when none.
bool LocaleIdToName(const LocaleId& id, std::u16string& name);

// The abbreviation of the language named by name (aliases compared ignoring ASCII case:
// "USA" gives "enu") copied to buffer; its length, or -1.
int32_t LookupLanguageAbbreviation(const char16_t* name, char16_t* buffer, size_t capacity);

// The first row of table whose field 0 equals key exactly (rows whose field 0 has 128
// characters or more are skipped), or null.
const char16_t* FindTableEntry16(const char16_t* const* table, const std::u16string& key);

// "en-us" -> "en" and "us". A name of fewer than 2 characters gives ""; the country code of a
// name of 2 to 4 characters is its first 2 characters ("fr" -> "fr").
std::u16string GetLanguageCode(const std::u16string& name);
std::u16string GetCountryCode(const std::u16string& name);

// The operating system's locale as a locale name ("fr_FR.UTF-8" -> "fr-fr", "de" -> "de"); the
// empty name for "C", "POSIX" or none.
std::u16string GetOsLocaleName();

// The operating system's locale id: that of GetOsLocaleName when the table knows it, else
// United States English (0x0409).
LocaleId GetSystemDefaultLocaleId();

} // namespace Zo::StdC

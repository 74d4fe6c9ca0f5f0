#pragma once
// The process-wide current locale: a language and a country, each described by a caret-
// delimited record text (day and month names, date, time and currency templates, number
// separators), registered by language code and by country code. The current locale is chosen
// by a locale name such as "en-us", with fallbacks through a built-in table of known locales.
//
// The state is process-wide and unlocked: it is set on the main thread at start-up and when
// the player changes the language. Choosing a locale may also set the C library's collate,
// monetary and time categories; the numeric category is never changed (numbers are read and
// written by the library's own routines).

#include <cstddef>
#include <cstdint>
#include <string>

namespace Zo::StdC {

// Kinds of GetLocaleInfo16.
enum : int32_t
{
    kLocaleInfoLanguageCode = 0,
    kLocaleInfoCountryCode = 1,
    kLocaleInfoLocaleName = 2,
    kLocaleInfoTimeTemplate = 3,
    kLocaleInfoShortDateTemplate = 4,
    kLocaleInfoLongDateTemplate = 5,
    kLocaleInfoCurrencyTemplate = 6,
    kLocaleInfoNegativeCurrencyTemplate = 7,
    kLocaleInfoPersonNameTemplate = 8,
    kLocaleInfoDayName = 9,             // item index of the list (from 1)
    kLocaleInfoDayNameShort = 10,
    kLocaleInfoMonthName = 11,
    kLocaleInfoMonthNameShort = 12,
    kLocaleInfoEnglishDayName = 13,     // 13 to 16: the built-in English lists
    kLocaleInfoEnglishDayNameShort = 14,
    kLocaleInfoEnglishMonthName = 15,
    kLocaleInfoEnglishMonthNameShort = 16,
    kLocaleInfoLanguageNativeName = 17,
    kLocaleInfoCountryNativeName = 18,
    kLocaleInfoLanguageEnglishName = 19,
    kLocaleInfoCountryEnglishName = 20,
    kLocaleInfoCurrencySymbol = 21,
    kLocaleInfoGroupSeparator = 22,
    kLocaleInfoDecimalPoint = 23,
    kLocaleInfoFullLanguageCode = 24,
    kLocaleInfoFullCountryCode = 25,
    kLocaleInfoMorning = 26,
    kLocaleInfoAfternoon = 27,
};

// The built-in records: English, United States, United Kingdom.
extern const char16_t* const kEnglishLanguageRecord;
extern const char16_t* const kUnitedStatesCountryRecord;
extern const char16_t* const kUnitedKingdomCountryRecord;

// Null-terminated tables: known locales "name^parent^language^country^codepage[^code]" and
// country aliases "aliases^abbreviation".
extern const char16_t* const kLocaleTable[];
extern const char16_t* const kCountryAliasTable[];

// Lower-cased "en" or "en-us" form of a name: length 0 or 1 gives ""; 2 or 5 is kept;
// otherwise the first two characters when the third is not '-', the first five when it is and
// the name has at least six characters with letters in positions 4 and 5, else "".
std::u16string NormalizeLocaleName(const std::u16string& name);

// Stores each record under its normalised field 0, replacing a previous record.
void RegisterLocaleRecords(const std::u16string& languageRecord, const std::u16string& countryRecord);
void UnregisterLocaleRecords(const std::u16string& languageCode, const std::u16string& countryCode);

// When no locale is current: registers English with the United States and the United
// Kingdom and selects the operating system's locale (United States English when that cannot
// be selected). Always true.
bool InitDefaultLocale();
// When a locale is current: no locale is current any more and both record maps are emptied.
bool ResetLocale();

// The row of kLocaleTable for a name: a two-character name selects the row whose language code
// it is; three or four characters give null; otherwise the row of that name, or of its parent
// (one step: "en-au" leads to the en-gb row).
const char16_t* FindLocaleTableEntry(const std::u16string& name);

// Sets the C library's collate, monetary and time categories to the locale of the name's row
// ("fr-fr" -> "fr_FR.UTF-8"). When one cannot be set, all three go back to the user's default
// and the stored row is emptied. False only when the name has no row.
bool SetRuntimeLocale(const std::u16string& name);

// The name of the locale the C library runs in: that of the stored row, else that of the
// operating system's locale when kLocaleTable knows it. With the "C" locale: the system's
// default name when no locale is current, else "".
std::u16string GetSystemLocaleName();

// The abbreviation of the country named by name (for example "uk" -> "gbr") copied to buffer;
// its length, or -1. Aliases compare ignoring ASCII case, and a second pass also treats ' ',
// '-' and '_' as the same character ("united_kingdom").
int32_t LookupCountryAbbreviation(const char16_t* name, char16_t* buffer, size_t capacity);

// Makes name (empty: the operating system's locale) the current locale. Names whose language
// or country is not registered fall back to their kLocaleTable row ("en-au" is set as en-gb).
// With applyRuntime the C library's categories follow (SetRuntimeLocale); a failure there
// fails the call unless lenient. On failure the current locale stays as it was.
bool SetLocale(const std::u16string& name, bool applyRuntime = false, bool lenient = true);

// The text of kind (list kinds: item index, from 1) of the current locale (name empty or the
// current name) or of the named locale's registered records, copied into buffer (cut to
// capacity - 1 and terminated). Returns its full length, or -1 for unknown kinds, missing
// records or missing list items.
int32_t GetLocaleInfo16(int32_t kind, int32_t index, char16_t* buffer, size_t capacity,
                        const std::u16string& name = std::u16string());
// The same into a string; false where the buffer form gives -1.
bool GetLocaleInfo16(int32_t kind, int32_t index, std::u16string& text, const std::u16string& name = std::u16string());

// Without byTable, a == b; with it, true when both have a kLocaleTable row (after the parent
// step) and the rows name the same locale.
bool CompareLocales(const std::u16string& a, const std::u16string& b, bool byTable);

// True when the country of the normalised name is registered and a registered language
// resolves for it.
bool IsLocaleSupported(const std::u16string& name);

} // namespace Zo::StdC

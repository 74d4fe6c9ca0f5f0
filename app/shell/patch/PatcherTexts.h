#pragma once
// The texts of the patcher and the launcher: the string table "patcher" (id 0x7FB9CEE0), one
// string id a text, with built-in English when the table has none. A localized text that is
// a format is used only when its conversions fit the arguments the program passes (a
// prefix of them, no '*' or positional forms); otherwise the built-in text is used, so a
// broken table can never make the formatter read what was not passed.

#include <cstdint>
#include <functional>
#include <string>

namespace PatcherTexts {

inline constexpr uint32_t kTable = 0x7FB9CEE0u;

inline constexpr uint32_t kDownloading = 0x7FB9CEE0u;        // KiB done, KiB total (64-bit), file, count
inline constexpr uint32_t kDecompressing = 0x7FB9CEE2u;      // file name, file, count
inline constexpr uint32_t kDecompressionFailed = 0x7FB9CEE3u; // file name
inline constexpr uint32_t kInfoNotWritten = 0x7FB9CEE5u;     // file name
inline constexpr uint32_t kExeNotFound = 0x7FB9CEE6u;        // file name
inline constexpr uint32_t kRetrying = 0x7FB9CEE7u;
inline constexpr uint32_t kWaitingForBootstrap = 0x7FB9CEE9u;
inline constexpr uint32_t kNoPatches = 0x7FB9CEEAu;
inline constexpr uint32_t kVersionLabel = 0x7FB9CEEBu;
inline constexpr uint32_t kLauncherTitle = 0x7FB9CEECu;
inline constexpr uint32_t kFileDownloaded = 0x7FB9CEEDu;
inline constexpr uint32_t kErrorPatch = 0x7FB9CEF8u;
inline constexpr uint32_t kErrorService = 0x7FB9CEF9u;
inline constexpr uint32_t kErrorBootstrap = 0x7FB9CEFAu;
inline constexpr uint32_t kErrorFile = 0x7FB9CEFBu;
inline constexpr uint32_t kErrorCodeSuffix = 0x7FB9CEFEu;    // the error code

// Answers the localized text of a string id ("" when there is none).
using Lookup = std::function<std::u16string(uint32_t stringId)>;
// The lookup through the string table (the default).
std::u16string LocalizedText(uint32_t stringId);

// The text to use: the lookup's when it is there and fits the id's arguments, else the
// built-in one.
std::u16string Text(const Lookup& lookup, uint32_t stringId);
// The conversions of a format, one letter each: 'i' 32-bit integer, 'l' 64-bit integer,
// 's' 16-bit text ("%ls"); false for any other conversion.
bool Conversions(const std::u16string& format, std::string& kinds);
// The conversions the program passes for a string id ("" for plain texts).
const char* Arguments(uint32_t stringId);

} // namespace PatcherTexts

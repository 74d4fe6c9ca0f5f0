#pragma once
// The patch chain: from the patch entries of the bootstrap reply, those meant for the
// player's language, ordered into the files that lead from the running build to the target
// build: the "binary" entry, the "data_delta" steps from the running build on, then the
// "media_data" entry of each step in the same order. Targets and versions compare without
// regard to case (ASCII); locales are kept when exactly "all" or when their first two
// characters equal those of the current locale (case-sensitive).

#include "app/shell/patch/IPatchServices.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace PatchChain {

// Error codes of the chain (the patcher's error table).
inline constexpr int32_t kIncomplete = 10;
inline constexpr int32_t kBinaryMissing = 11;
inline constexpr int32_t kSecondBinary = 12;
inline constexpr int32_t kDataMissing = 13;
inline constexpr int32_t kMediaMissing = 14;
inline constexpr int32_t kNoStep = 15;
inline constexpr int32_t kLoop = 16;
inline constexpr int32_t kMediaOutOfSync = 17;

// <0, 0 or >0 as a and b compare with ASCII letters folded to lower case.
int CompareNoCase(std::string_view a, std::string_view b);

// The entries kept for the locale, in their order.
std::vector<PatchRecord> FilterByLocale(const std::vector<cPatchEntry>& entries, std::string_view locale);

// 0 and the chain; or an error code with its log line ("Error: ...").
int32_t Build(const std::vector<cPatchEntry>& entries, std::string_view locale, std::string_view runningBuild,
              std::vector<PatchRecord>& chain, std::string& errorLine);

} // namespace PatchChain

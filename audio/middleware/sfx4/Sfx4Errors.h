#pragma once
// Return codes of the legacy library's API: 0 or a handle on success, these on failure.

#include <cstdint>

namespace tz::audio::sfx4 {

constexpr int32_t kNoSuchObject = -1;   // queue slot or request
constexpr int32_t kBadHandle = -8;
constexpr int32_t kNoFreeSlot = -9;     // no free slot or voice
constexpr int32_t kNotInitialised = -10;
constexpr int32_t kBusy = -13;          // no free request record, queue full
constexpr int32_t kNotStarted = -14;    // shutdown when not running

} // namespace tz::audio::sfx4

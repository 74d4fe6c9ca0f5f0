#pragma once
// Headless multimedia timer: the resolution requests are recorded in the sound layer's call
// log and change nothing; the time is the clock seam's tick count.

#include <cstdint>

inline constexpr uint32_t TIMERR_NOERROR = 0;

uint32_t timeBeginPeriod(uint32_t milliseconds);
uint32_t timeEndPeriod(uint32_t milliseconds);
// Milliseconds on the clock seam, wrapping at 2^32.
uint32_t timeGetTime();

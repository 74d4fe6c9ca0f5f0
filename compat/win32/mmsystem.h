#pragma once
// The multimedia timer API: resolution requests are recorded in the Win32 layer's call log
// ("timeBeginPeriod 1") and change nothing (Linux timers need no raised resolution); both
// answer TIMERR_NOERROR. The time is the clock seam's tick count. Usable beside the Direct3D
// and DirectSound layers' headers.

#include <cstdint>

inline constexpr uint32_t TIMERR_NOERROR = 0;

uint32_t timeBeginPeriod(uint32_t milliseconds);
uint32_t timeEndPeriod(uint32_t milliseconds);
// Milliseconds on the clock seam, wrapping at 2^32.
uint32_t timeGetTime();

#pragma once
// Timer resolution of the multimedia timer API: recorded in the Win32 layer's call log
// ("timeBeginPeriod 1"), nothing else; Linux timers need no raised resolution. Both answer
// TIMERR_NOERROR (0). Usable beside the Direct3D layer's headers.

#include <cstdint>

uint32_t timeBeginPeriod(uint32_t milliseconds);
uint32_t timeEndPeriod(uint32_t milliseconds);

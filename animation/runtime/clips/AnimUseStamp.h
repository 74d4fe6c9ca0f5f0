#pragma once
// The process-wide use counter of animations: each load, hand-out, start or loop stamps the
// animation with the counter's current value and moves it on (it wraps at 2^32).

#include <cstdint>

// The current value; the counter then moves on by one.
uint32_t TakeNextUseStamp();
// Sets the counter (tests, and the runtime globals at start-up).
void SetNextUseStamp(uint32_t value);

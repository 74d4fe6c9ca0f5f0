#pragma once
// KeldTick: the millisecond tick of the network library, read from the program's clock
// seam. It wraps at 2^32; every comparison of ticks is a difference.

#include <cstdint>

uint32_t KeldTick();

#pragma once
// Feedback masks of maximal-length Galois shift registers (next = x >> 1, exclusive-or the
// mask when x was odd): for a width of k bits (2 to 31) the register runs through every
// value from 1 to 2^k - 1 before it repeats.

#include <cstdint>

// The mask for a register of width bits; widths below 2 get the 2-bit mask, above 31 the
// 31-bit one.
uint32_t MaximalLengthTaps(int width);

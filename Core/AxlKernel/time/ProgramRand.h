#pragma once
// The program's own small random generator, in place of the C library's rand(): results 0 to
// 32767 from a per-thread state that starts at 1, so that probabilities written for that range
// keep their meaning. Not for security.
//
// The step: state' = state * 214013 + 2531011 (mod 2^32); the result is bits 16 to 30 of the
// new state.

#include <cstdint>

namespace Zo::StdC {

inline constexpr int32_t kProgramRandMax = 32767;

// The next number of the calling thread's sequence, 0 to kProgramRandMax.
int32_t ProgramRand();
// Restarts the calling thread's sequence from a seed.
void SeedProgramRand(uint32_t seed);

} // namespace Zo::StdC

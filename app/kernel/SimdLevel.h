#pragma once
// The processor's SIMD level, for code that keeps scalar and packed variants of a routine and
// picks one at run time. Read once with CPUID and cached; a negative cached level means not yet
// known. On x86-64 every processor has SSE2, so the level is 2 there; other architectures get 0.

#include <cstdint>

// The MXCSR bit of the denormals-are-zero mode, and the mask value of the flag word below.
inline constexpr uint32_t kDenormalsAreZeroBit = 0x40;

// 2 when the processor reports SSE2, 1 when it reports SSE only, 0 otherwise.
int32_t GetSimdLevel();

// The program-wide flag word of the denormals-are-zero mode, known once GetSimdLevel has run:
// kDenormalsAreZeroBit when the processor has FXSR and the MXCSR mask of its save area has that
// bit, 0 when it does not (or has no FXSR).
uint32_t GetDenormalsAreZeroFlag();

// The level that the feature word EDX of CPUID leaf 1 gives (bit 26 SSE2, bit 25 SSE).
int32_t SimdLevelFromFeatures(uint32_t leaf1Edx);

// The flag word that an MXCSR mask read from an FXSAVE area gives; a mask of 0 stands for the
// architecture's default mask 0xFFBF, which has no denormals-are-zero bit.
uint32_t DenormalsAreZeroFlagFromMask(uint32_t mxcsrMask);

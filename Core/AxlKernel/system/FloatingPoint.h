#pragma once
// Floating-point helpers of the start-up and the configuration: the x87 control word's
// precision, rounding and exception masks, and the double formatter's forward.
//
// On x86-64 float code runs on SSE, so the rounding mode and the exception masks set here are
// mirrored into MXCSR as well (precision has no SSE counterpart). Elsewhere the word is kept
// in memory only.

#include <cstdint>

namespace Zo::StdC {

// 1: 53-bit mantissa (0x200), 2: 64-bit (0x300), anything else 24-bit (bits clear).
void SetFpuPrecision(int32_t kind);
// 1 down (0x400), 2 up (0x800), 3 toward zero (0xC00), anything else to nearest.
void SetFpuRounding(int32_t kind);
// A set bit of the low six unmasks (enables) that exception; the other bits stay.
void SetFpuExceptions(int32_t enabled);
// The enabled exceptions: the complement of the control word's low six bits.
uint16_t GetFpuExceptions();
// The x87 control word as it is now.
uint16_t GetFpuControlWord();

// Ftoa's text of value (NumberText.h); null when length is not positive.
char* FormatDoubleForward(double value, char* buffer, int32_t length, int32_t decimals, bool allowExponent);

} // namespace Zo::StdC

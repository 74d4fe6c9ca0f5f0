#pragma once
// The float text of the XML model file: "nan"/"-nan", "inf"/"-inf"; otherwise with e the
// decimal exponent of the magnitude (0 for zero), e >= 6 or e < -4 writes the value over 10^e
// in the fixed form, "e", a sign and the digits of |e|; else the fixed form: "-" when negative,
// the integer digits, and "." with up to six decimals only when a non-zero one remains (the
// value rounded to six decimals). -0 writes "0".

#include <cstdint>

inline constexpr int32_t kModelFloatTextCapacity = 48;

// Writes the text of value into buffer (kModelFloatTextCapacity units) and returns it.
char16_t* FormatModelFloat(float value, char16_t* buffer);

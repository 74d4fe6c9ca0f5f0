#pragma once
// TzWare's own integer and floating-point text routines. Every buffer must hold the
// longest result: 12 bytes for 32-bit decimal values, 22 for 64-bit ones, 33 and 65 for
// base 2, and for the floating forms 48 + decimals bytes.

#include <cstdint>

namespace tz::core {

inline constexpr int kMaxFloatDigits = 45;
inline constexpr int kMaxDecimals = 10;

// Number of characters written (the terminator is written too but not counted).
int IntToText(int32_t value, char* buffer, int base);
int Int64ToText(int64_t value, char* buffer, int base, bool isUnsigned);
int HexToText(uint32_t value, char* buffer, bool lowerCase);
int Hex64ToText(uint64_t value, char* buffer, bool lowerCase);

// decimals is clamped to 0..10.
int FixedToText(char* buffer, double value, int decimals);
int ExponentToText(char* buffer, double value, int decimals, bool upperCase);
int GeneralToText(int decimals, char* buffer, double value, bool upperCase);

// The decimal exponent of value as the formatter finds it; 999 marks infinity,
// not-a-number and values too small to scale.
int DecimalExponent(double value);

} // namespace tz::core

#pragma once
// The value helpers of the Flash screens: reading callback arguments safely, filling arrays
// and placing a clip in 3D.
//
// Callback arguments are read through FlashArgument, which answers undefined past the count,
// and numbers become integers only through FlashNumberToInt: NaN gives 0, values beyond the
// 32-bit range saturate, so no movie can make a conversion undefined.

#include "compat/flashkit/FlashValue.h"

#include <cstdint>
#include <string>
#include <vector>

enum class eFlashRounding
{
    kTruncate, // towards zero
    kNearest,  // to the nearest whole number, halves away from zero
};

// The decimal digits of a whole number as 16-bit text ("-42"), as the screens put numbers into
// their texts' tokens.
std::u16string FlashDecimalText(int64_t value);

// Argument index of the call, or an undefined value past the count.
const FlashValue& FlashArgument(const FlashValue* arguments, uint32_t count, uint32_t index);
int32_t FlashNumberToInt(double value, eFlashRounding rounding);
// The argument as a number converted to an integer (0 for a non-number).
int32_t FlashArgumentInt(const FlashValue* arguments, uint32_t count, uint32_t index, eFlashRounding rounding);
// The argument's text (an 8-bit string, or a 16-bit one converted); empty for other kinds.
std::string FlashArgumentText(const FlashValue* arguments, uint32_t count, uint32_t index);

// Each sizes the array to count and sets element i from values[i]: numbers (from doubles or
// 32-bit integers), booleans, or 8-bit strings converted from 16-bit texts. False when the value
// is no array.
bool FlashSetNumberArray(const FlashValue& array, const double* values, uint32_t count);
bool FlashSetIntArray(const FlashValue& array, const int32_t* values, uint32_t count);
bool FlashSetBoolArray(const FlashValue& array, const bool* values, uint32_t count);
bool FlashSetStringArray(const FlashValue& array, const std::vector<std::u16string>& values);
// For each integer the localized text (table, string id) with the token of the name (matched
// by the FNV-1 of its lower-cased name) replaced by the integer in decimal, set as the array.
bool FlashSetLocalizedIntArray(const FlashValue& array, const int32_t* values, uint32_t count, const char* tokenName,
                               uint32_t table, uint32_t stringId);

// The display setters: each does nothing on an undefined or null value but release it, and
// releases the value it was given.
// Multiplies every channel by 1 and adds the colour's bytes: red bits 16-23, green 8-15,
// blue 0-7, alpha 24-31.
void FlashSetColorAdd(FlashValue clip, uint32_t argb);
// Changes only the visible flag, or only the position, of the clip's display information.
void FlashSetVisible(FlashValue clip, bool visible);
void FlashSetPosition(FlashValue clip, double x, double y);

// Places a clip in 3D: the rotation from the three angles in degrees (about x, then y, then
// z), the scale times 0.05, the position times 20 in each axis, set as the clip's 3D matrix.
// Nothing for an undefined or null value. The value passed is released.
void FlashSet3DTransform(FlashValue clip, const float position[3], const float rotationDegrees[3], float scale);

#pragma once
// The typed layer on property values (ZoVariant): pointer accessors with a fixed, shared
// default for values of another type, the transform record, and small value helpers. The
// typed getters that read one property out of a list are cPropertyList's (PropertyList.h).
//
// An accessor returns, for a value of its own type or "void" (16): the data (inline, or the
// block of a held or referenced value), null for an empty value (type 0); for any other type
// its default, which must never be written.

#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <string>

class ZoVariant;

namespace Zo {
struct ResourceKey;
}

float* GetVector2Ptr(ZoVariant& value);    // 48; default (0, 0)
float* GetVector3Ptr(ZoVariant& value);    // 49; default (0, 0, 0)
float* GetVector4Ptr(ZoVariant& value);    // 51; default (0, 0, 0, 0)
float* GetColorRGBPtr(ZoVariant& value);   // 50; default (1, 1, 1)
float* GetColorRGBAPtr(ZoVariant& value);  // 52; default (1, 1, 1, 1)
Zo::ResourceKey* GetKeyPtr(ZoVariant& value); // 32; default all 0xFFFFFFFF
Transform* GetTransformPtr(ZoVariant& value); // 56; default identity
float* GetBBoxPtr(ZoVariant& value);       // 57; default the empty box (min +FLT_MAX, max -FLT_MAX)
std::u16string* GetString16Ptr(ZoVariant& value); // 19; default an empty string
char* GetChar8Ptr(ZoVariant& value);        // 2; default 0
char16_t* GetChar16Ptr(ZoVariant& value);   // 3; default 0
int8_t* GetInt8Ptr(ZoVariant& value);       // 5; default 0
uint8_t* GetUInt8Ptr(ZoVariant& value);     // 6; default 0
int16_t* GetInt16Ptr(ZoVariant& value);     // 7; default 0
uint16_t* GetUInt16Ptr(ZoVariant& value);   // 8; default 0
int64_t* GetInt64Ptr(ZoVariant& value);     // 11; default 0
uint64_t* GetUInt64Ptr(ZoVariant& value);   // 12; default 0
double* GetDoublePtr(ZoVariant& value);     // 14; default 0
uint32_t* GetFlagsPtr(ZoVariant& value);    // 33; default three zero words
uint32_t* GetTextDataPtr(ZoVariant& value); // 34; default the ids (0, 0)

// Initialises the empty value from source: a plain copy without extra flags; otherwise the
// source's type, its flags plus extraFlags and its data.
void CopyWithFlags(ZoVariant& value, const ZoVariant& source, uint16_t extraFlags);

// Replaces the string's characters with text (null: empty).
void AssignCString(std::string& string, const char* text);

// True when n < 96 and bit n of the 96-bit flags value (three words) is set.
bool TestFlagsBit(const uint32_t (&flags)[3], uint32_t n);

// Euler angles x, y, z (radians) of a 3x3 rotation m (rows): c = sqrt(m00^2 + m01^2); when
// c > 0.001: x = atan2(m12, m22), y = atan2(-m02, c), z = atan2(m01, m00); otherwise
// x = atan2(-m21, m11), y = atan2(-m02, c), z = 0.
void RotationToEulerAngles(float (&angles)[3], const float (&rotation)[9]);

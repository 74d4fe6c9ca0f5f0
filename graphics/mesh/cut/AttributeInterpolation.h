#pragma once
// Attribute values of a vertex made on an edge between two vertices a and b at fraction t
// (0 at a, 1 at b). How a stream blends follows its usage (the interpolation mode) and how
// its bytes read follows its type.
//
// Modes: 0 not carried, 1 linear, 2 linear then normalised, 3 nearest (b when t > 0.5,
// else a), 4 always a, 5 always b. Usages: position, colour and texture coordinates 1;
// normal, tangent and binormal 2; blend indices and weights, subset and material ids 3;
// every other usage 0.
//
// Types: float and vector2/3/4 blend per component (mode 2 normalises the whole vector; a
// vector that blends to zero length stays zero); colorU32 blends the 32-bit value as one
// number in extended precision and int32 in single precision, both truncated toward zero
// (mode 2 acts as mode 1); the packed types (ubyte4, short2, short4 and their normalised
// forms) are copied whole, by the nearest rule under modes 1 and 2. Other types write nothing.

#include <cstdint>

namespace OV {

inline constexpr int32_t kInterpolationUsages = 28;

// The mode of a usage code; 0 outside 0..27.
int32_t UsageInterpolationMode(int32_t usage);

// Writes one element of the stream's element size to result from the elements at a and b.
void InterpolateAttribute(int32_t usage, int32_t type, float t, const void* a, const void* b, void* result);

// One routine per type family, by mode.
void InterpolateFloat(int32_t mode, float t, const void* a, const void* b, void* result);
void InterpolateVector2(int32_t mode, float t, const void* a, const void* b, void* result);
void InterpolateVector3(int32_t mode, float t, const void* a, const void* b, void* result);
void InterpolateVector4(int32_t mode, float t, const void* a, const void* b, void* result);
void InterpolateColor(int32_t mode, float t, const void* a, const void* b, void* result);
void InterpolateInt(int32_t mode, float t, const void* a, const void* b, void* result);
void InterpolateCopy4(int32_t mode, float t, const void* a, const void* b, void* result);
void InterpolateCopy8(int32_t mode, float t, const void* a, const void* b, void* result);

} // namespace OV

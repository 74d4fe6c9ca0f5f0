#pragma once
// Small value helpers of the game's object graphics that the maths library does not carry:
// the reversed quaternion product the object graphics use, a turn about Y, a 64-bit flag set,
// the position record and the dropping of cached texture uses. Colour packing, transforms,
// the 3 x 3 determinant and inverse, projected boxes, the segment-sphere test and property
// change counts are the libraries' own (RenderHelpers.h, Transform.h, Matrix.h,
// ModelWorld.h, PropertyList.h).

#include <cstdint>

class cTexture;

namespace GameGraphicsMaths {

inline float Square(float x)
{
    return x * x;
}

// out = b a (the Hamilton product with b on the left: the rotation a followed by b). out may
// be a or b. Returns out.
float* QuaternionMultiply(float out[4], const float a[4], const float b[4]);

// q (x, y, z, w; in place) = q (0, sin(angle / 2), 0, cos(angle / 2)): a turn by angle radians
// about the local Y axis applied first. Returns q.
float* QuaternionRotateY(float q[4], float angle);

// A set of 64 flags in two 32-bit words (bit i in word i / 32).
struct FlagSet64
{
    uint32_t mWords[2] = {0, 0};

    // Sets or clears the bit; bits 64 and above change nothing. Returns this.
    FlagSet64& Set(uint32_t bit, bool on);
    bool Test(uint32_t bit) const { return bit < 64 && (mWords[bit >> 5] >> (bit & 31) & 1u) != 0; }
};

// Two words and a point, all zero after InitPositionRecord.
struct PositionRecord
{
    uint32_t mWords[2];
    float mPosition[3];
};
void InitPositionRecord(PositionRecord& record);

// Gives back one use of each non-null texture of [begin, end); a use count never drops below
// 1 and nothing is freed here (only the texture manager frees textures).
void DropCachedRefs(cTexture* const* begin, cTexture* const* end);

} // namespace GameGraphicsMaths

/*
 * Does the box, rotation, sine and key arithmetic behind effects drawing. Box routines share one
 * convention: six floats, minimum before maximum, with an inverted box standing for empty, so
 * merging and moving need no separate flag. Points multiply matrices as row vectors, and the box
 * move reuses that rotation for its centre and the absolute matrix for its extents. The only
 * shared state is a constant sine table, built on first use.
 */
#include "graphics/objects/effects_renderer/EffectsDrawHelpers.h"

#include "graphics/core/maths/Transform.h"
#include "graphics/core/maths/Vector.h"

#include <cmath>
#include <cstring>

namespace Plexa {

namespace {

struct SinCosTable
{
    float mSine[16];
    float mCosine[16];
    SinCosTable()
    {
        // Entries are a sixteenth of a turn apart; entry 2 is 45 degrees, with 0.7071 for both
        // values.
        for (int k = 0; k < 16; ++k) {
            const double angle = double(k) * 2.0 * M_PI / 16.0;
            mSine[k] = float(std::sin(angle));
            mCosine[k] = float(std::cos(angle));
        }
    }
};

const SinCosTable& Table()
{
    static const SinCosTable table;
    return table;
}

} // namespace

// Takes the nearest table angle and corrects for the remainder r, at most about pi/16 either way.
// For x = 1, k is 3 and r is -0.178, giving a sine of 0.8411 against the true 0.8415.
void FastSinCos(float x, float& sine, float& cosine)
{
    constexpr float kK = float(16.0 / (2.0 * M_PI));
    constexpr float kS = float(M_PI / 8.0);
    // Adding 1.5 x 2^23 rounds to the nearest integer in the low mantissa bits.
    const float shifted = x * kK + 12582912.0f;
    int32_t bits;
    std::memcpy(&bits, &shifted, 4);
    // The mantissa field holds k + 0x400000, so k must fit in -0x400000 to 0x3FFFFF. Masking with
    // 15 then wraps negative steps too: -1 becomes entry 15.
    const int32_t k = (bits & 0x7FFFFF) - 0x400000;
    const int32_t i = k & 15;
    const float r = x - float(k) * kS;
    const float s = Table().mSine[i], c = Table().mCosine[i];
    sine = s + c * r - s * r * r * 0.5f;
    cosine = c - s * r - c * r * r * 0.5f;
}

void MakeEmptyBox(float box[6])
{
    // Minimum above maximum makes the first point merged by min and max replace both sides.
    box[0] = box[1] = box[2] = kEmptyBoxValue;
    box[3] = box[4] = box[5] = -kEmptyBoxValue;
}

bool IsEmptyBox(const float box[6])
{
    return box[0] == kEmptyBoxValue || box[0] == -kEmptyBoxValue;
}

void MaxVector3(float dst[3], const float a[3], const float b[3])
{
    for (int i = 0; i < 3; ++i)
        dst[i] = a[i] > b[i] ? a[i] : b[i];
}

void AbsMatrix3(const Matrix3& src, Matrix3& dst)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            dst.m[r * 3 + c] = std::fabs(src.m[r * 3 + c]);
}

uint32_t PackUnitVector(const float v[3], float w)
{
    float n[3];
    NormalizeVector3(n, v);
    // Maps -1, 0 and 1 to 0, 127 and 254. The w value is not normalised, so it must already lie in
    // -1 to 1 or its byte wraps. (0, 0, 1) with w = 0 packs to 0x7FFE7F7F.
    auto pack = [](float value) { return uint32_t(int32_t(std::lround(value * 127.0f)) + 127) & 0xFF; };
    return pack(n[0]) | pack(n[1]) << 8 | pack(n[2]) << 16 | pack(w) << 24;
}

void RotatePointByTransform(const Transform& transform, float point[3])
{
    if (!(transform.mFlags & Transform::kFlagRotation))
        return;
    const Matrix3& m = transform.mRotation;
    // Each result component reads all three inputs, so the point is overwritten only at the end.
    float out[3];
    for (int c = 0; c < 3; ++c)
        out[c] = point[0] * m.m[c] + point[1] * m.m[3 + c] + point[2] * m.m[6 + c];
    std::memcpy(point, out, sizeof out);
}

void TransformBoxByTransform(float box[6], const Transform& transform)
{
    if (IsEmptyBox(box))
        return;
    const float scale = transform.mScale;
    if (!(transform.mFlags & Transform::kFlagRotation)) {
        for (int i = 0; i < 3; ++i) {
            box[i] = box[i] * scale + transform.mPosition[i];
            box[i + 3] = box[i + 3] * scale + transform.mPosition[i];
        }
        return;
    }
    // The centre turns as a point, while the half sizes go through the absolute matrix to give the
    // smallest axis-aligned box around the turned one. A quarter turn about z makes half sizes (1,
    // 2, 3) into (2, 1, 3).
    float centre[3], half[3];
    for (int i = 0; i < 3; ++i) {
        centre[i] = (box[i] + box[i + 3]) * 0.5f * scale;
        half[i] = (box[i + 3] - box[i]) * 0.5f * scale;
    }
    RotatePointByTransform(transform, centre);
    Matrix3 absolute;
    AbsMatrix3(transform.mRotation, absolute);
    for (int c = 0; c < 3; ++c) {
        const float h = half[0] * absolute.m[c] + half[1] * absolute.m[3 + c] + half[2] * absolute.m[6 + c];
        const float p = transform.mPosition[c] + centre[c];
        box[c] = p - h;
        box[c + 3] = p + h;
    }
}

uint32_t ParticleSortKey(int32_t priority, float distanceSquared, float sortOffset)
{
    const float v = (2.0f * distanceSquared + sortOffset) * sortOffset + distanceSquared;
    int32_t b;
    std::memcpy(&b, &v, 4);
    // Turns float order into unsigned order: positive values gain the top bit, negative ones are
    // inverted. The shift then frees four bits for the priority, which outranks distance; -8 gives
    // 0 and 7 gives 15. Priority 0, squared distance 1 and offset 0 give 0x8BF80000.
    const uint32_t m = (uint32_t(b) | 0x8000000Fu) ^ uint32_t(b >> 31);
    return (m >> 4) + (uint32_t((priority - 8) & 15) << 28);
}

} // namespace Plexa

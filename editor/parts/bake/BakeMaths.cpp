/*
 * Supplies the arithmetic for baking meshes: skinning vertices, unpacking normals, projecting
 * texture coordinates, ordering mesh corners and measuring boxes. The four public skinning
 * functions are one template instantiated for a fixed bone count. Results go into arrays the
 * caller owns, and nothing is remembered between calls.
 */
#include "editor/parts/bake/BakeMaths.h"

#include "app/kernel/PropertyList.h"
#include "graphics/core/maths/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Palette item j as twelve floats.
void ReadBone(float out[12], const RefCountedArray& palette, uint32_t bone)
{
    // Copying bytes puts no alignment demand on the palette's data.
    std::memcpy(out, palette.At(bone), 12 * sizeof(float));
}

// Blends the matrices first and transforms once. Weights are used as given, so they should sum to
// 1: two unrotated bones moving x by 2 and 4, weighted 0.5 each, blend to a move of 3 and take x
// from 1 to 4.
template <int N>
float* SkinVertex(float outPosition[3], float outNormal[3], const float position[3], const float normal[3],
                  const float* weights, const uint32_t* bones, const RefCountedArray& palette)
{
    float blend[12];
    float bone[12];
    ReadBone(bone, palette, bones[0]);
    // The first bone assigns rather than adds, which is what initialises blend.
    for (int e = 0; e < 12; ++e)
        blend[e] = weights[0] * bone[e];
    for (int k = 1; k < N; ++k) {
        ReadBone(bone, palette, bones[k]);
        for (int e = 0; e < 12; ++e)
            blend[e] += weights[k] * bone[e];
    }
    // Results are built in locals so that the outputs may be the same arrays as the inputs.
    float p[3];
    float n[3];
    for (int r = 0; r < 3; ++r) {
        const float* row = blend + 4 * r;
        p[r] = row[0] * position[0] + row[1] * position[1] + row[2] * position[2] + row[3];
        // Leaves out row[3], since a direction must not pick up the bones' translation.
        n[r] = row[0] * normal[0] + row[1] * normal[1] + row[2] * normal[2];
    }
    std::memcpy(outPosition, p, sizeof p);
    std::memcpy(outNormal, n, sizeof n);
    return outPosition;
}

float Sign(float value)
{
    return value > 0 ? 1.0f : (value < 0 ? -1.0f : 0.0f);
}

// Looks at x and y only. A box from -3 to 1 in x and -2 to 2 in y has a reach of 3.
float Reach(const float box[6])
{
    return std::max({box[3], box[4], -box[0], -box[1]});
}

} // namespace

float* SkinVertex1(float outPosition[3], float outNormal[3], const float position[3], const float normal[3],
                   const float weights[1], const uint32_t bones[1], const RefCountedArray& palette)
{
    return SkinVertex<1>(outPosition, outNormal, position, normal, weights, bones, palette);
}

float* SkinVertex2(float outPosition[3], float outNormal[3], const float position[3], const float normal[3],
                   const float weights[2], const uint32_t bones[2], const RefCountedArray& palette)
{
    return SkinVertex<2>(outPosition, outNormal, position, normal, weights, bones, palette);
}

float* SkinVertex3(float outPosition[3], float outNormal[3], const float position[3], const float normal[3],
                   const float weights[3], const uint32_t bones[3], const RefCountedArray& palette)
{
    return SkinVertex<3>(outPosition, outNormal, position, normal, weights, bones, palette);
}

float* SkinVertex4(float outPosition[3], float outNormal[3], const float position[3], const float normal[3],
                   const float weights[4], const uint32_t bones[4], const RefCountedArray& palette)
{
    return SkinVertex<4>(outPosition, outNormal, position, normal, weights, bones, palette);
}

float* ProjectBoxUV(float outUV[2], const float position[3], const float normal[3], const UVProjectionParams& params,
                    const BakeSettings& settings)
{
    const float ax = std::fabs(normal[0]);
    const float ay = std::fabs(normal[1]);
    const float az = std::fabs(normal[2]);
    // The comparisons accept equality, so tied axes are all set to 1 and their terms add up below.
    const float X = (ax >= ay && ax >= az) ? 1.0f : 0.0f;
    const float Y = (ay >= ax && ay >= az) ? 1.0f : 0.0f;
    const float Z = (az >= ay && az >= ax) ? 1.0f : 0.0f;
    const float sx = Sign(normal[0]);
    const float sy = Sign(normal[1]);
    const float sz = Sign(normal[2]);
    const float* p = position;
    // For position (2, 3, 4) and unit scales, normal (0, 0, 1) gives (2, -3) and normal (-1, 0, 0)
    // gives (-3, -4).
    float u = (p[1] * sx * X + p[0] * Z - p[0] * sy * Y) * params.mScaleU;
    // A squared sign is 1 for either direction and 0 for a zero component, so v ignores the facing
    // of x and y sides but flips with that of z.
    float v = -(p[2] * sx * sx * X + p[1] * sz * Z + p[2] * sy * sy * Y) * params.mScaleV;
    const float k = settings.mCoordinateScale;
    outUV[0] = u * k;
    outUV[1] = v * k;
    return outUV;
}

// Byte 0 gives -1, 127 very nearly 0, 254 very nearly 1 and 255 about 1.008, so a component can
// slightly exceed 1.
uint32_t DecodePackedNormal(uint32_t word, float out[3])
{
    for (int i = 0; i < 3; ++i) {
        const uint32_t byte = (word >> (8 * i)) & 0xFF;
        // One rounding to float of the exact product less one.
        out[i] = static_cast<float>(static_cast<double>(byte) * static_cast<double>(kPackedNormalScale) - 1.0);
    }
    return (word >> 16) & 0xFF;
}

void ReadPackedNormal(float out[3], const RefCountedArray& view, size_t index)
{
    uint32_t word;
    std::memcpy(&word, view.At(index), sizeof word);
    DecodePackedNormal(word, out);
}

bool VertexTupleLess(const VertexTuple& a, const VertexTuple& b)
{
    // Packing the normal into the high half makes it outrank the position: normal 1 with position
    // 9 sorts before normal 2 with position 0.
    const uint64_t a0 = uint64_t(a.mNormal) << 32 | a.mPosition;
    const uint64_t b0 = uint64_t(b.mNormal) << 32 | b.mPosition;
    if (a0 != b0)
        return a0 < b0;
    const uint64_t a1 = uint64_t(a.mBlendIndices) << 32 | a.mWeights;
    const uint64_t b1 = uint64_t(b.mBlendIndices) << 32 | b.mWeights;
    return a1 < b1;
}

void SortVertexTuples(VertexTuple* first, VertexTuple* last)
{
    // std::sort is not stable, so tuples that differ only in the carried words may end up in any
    // order.
    std::sort(first, last, VertexTupleLess);
}

bool BoxesOverlap(const float a[6], const float b[6])
{
    // Written as a negated test so that a NaN bound counts as no overlap.
    for (int i = 0; i < 3; ++i)
        if (!(a[3 + i] >= b[i] && b[3 + i] >= a[i]))
            return false;
    return true;
}

int32_t GetInt32OrDefault(const cPropertyList* list, uint32_t id, int32_t fallback)
{
    int32_t value = 0;
    // A stored 0 is returned as 0; the fallback is for a missing list or a failed read.
    if (list && cPropertyList::GetInt32(list, id, value))
        return value;
    return fallback;
}

Matrix3& ScaleMatrix3(Matrix3& out, const Matrix3& m, float factor)
{
    for (int i = 0; i < 9; ++i)
        out.m[i] = m.m[i] * factor;
    return out;
}

void GetHorizontalReachAt(float out[2], const float (*first)[6], size_t firstCount, const float (*second)[6],
                          size_t secondCount, float h)
{
    out[0] = 0;
    out[1] = 0;
    if (!first || !second)
        return;
    bool anyFirst = false;
    for (size_t i = 0; i < firstCount; ++i) {
        const float* box = first[i];
        // At h = 1 a box from 0.5 to 1.2 counts, while one from 0.98 to 2 does not, because its
        // bottom is above 0.95.
        if (box[5] > 0 && box[2] <= h - 0.05f && box[5] >= h + 0.05f) {
            out[0] = anyFirst ? std::max(out[0], Reach(box)) : Reach(box);
            anyFirst = true;
        }
    }
    bool anySecond = false;
    for (size_t i = 0; i < secondCount; ++i) {
        const float* box = second[i];
        // The bottom is not tested here, so a box lying wholly above h counts too.
        if (box[5] > 0 && box[5] >= h) {
            out[1] = anySecond ? std::max(out[1], Reach(box)) : Reach(box);
            anySecond = true;
        }
    }
}

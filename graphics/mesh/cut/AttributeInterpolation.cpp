/*
 * Computes the attribute value of a vertex made on an edge by combining the values at the edge's
 * two ends. InterpolateAttribute turns the usage into a mode through a table, then the stream type
 * selects a routine that blends, picks one end or leaves result untouched. The routines read raw
 * bytes through memcpy, so the pointers need no particular alignment, and they compute in locals
 * or use memmove, so result may be the same memory as a or b.
 */
#include "graphics/mesh/cut/AttributeInterpolation.h"

#include "app/kernel/render/MeshData.h"

#include <cmath>
#include <cstring>

namespace OV {

namespace {

// Indexed by usage code, so the entries must stay in the order of those codes. A list that is too
// short would still compile, with the missing tail reading as 0.
constexpr int32_t kUsageInterpolation[kInterpolationUsages] = {
    0,          // 0
    1,          // position
    2, 2, 2,    // normal, tangent, binormal
    1,          // color
    0, 0,       // radiosity, irradiance
    1,          // texCoord
    3, 3,       // blendIndex, blendWeight
    0,          // index
    0, 0, 0, 0, 0, 0, // deltas
    0, 0,       // pose, boneMatrix
    3, 3,       // subsetID, materialID
    0, 0,       // adjacencyInfo, meshInfo
    0, 0, 0, 0, // user usages
};

// The source a nearest-style mode picks; null for modes that blend or are unknown.
const void* Pick(int32_t mode, float t, const void* a, const void* b)
{
    switch (mode) {
    // At exactly 0.5 the first end wins. A NaN fraction also gives a, as the comparison is false.
    case 3: return t > 0.5f ? b : a;
    case 4: return a;
    case 5: return b;
    default: return nullptr;
    }
}

template <int N>
void InterpolateFloats(int32_t mode, float t, const void* a, const void* b, void* result)
{
    if (const void* picked = Pick(mode, t, a, b)) {
        std::memmove(result, picked, N * sizeof(float));
        return;
    }
    // A lone float has no direction to normalise, so mode 2 is refused for N = 1; InterpolateFloat
    // maps it to mode 1 first. Mode 0 and unknown modes leave result as it was.
    if (mode != 1 && !(mode == 2 && N > 1))
        return;
    float va[N], vb[N], out[N];
    std::memcpy(va, a, sizeof va);
    std::memcpy(vb, b, sizeof vb);
    float lengthSquared = 0;
    for (int i = 0; i < N; ++i) {
        out[i] = (1.0f - t) * va[i] + t * vb[i];
        lengthSquared += out[i] * out[i];
    }
    // A blend of opposite directions has no direction: it stays the zero vector.
    if (mode == 2 && lengthSquared > 0) {
        // Halfway between (1, 0, 0) and (0, 1, 0) the blend is (0.5, 0.5, 0) with squared length
        // 0.5; scaling by about 1.414 gives (0.707, 0.707, 0).
        const float scale = 1.0f / std::sqrt(lengthSquared);
        for (float& v : out)
            v *= scale;
    }
    std::memcpy(result, out, sizeof out);
}

template <int Bytes>
void Copy(int32_t mode, float t, const void* a, const void* b, void* result)
{
    // Packed values have no blend of their own: modes 1 and 2 take the nearest end.
    const void* picked = Pick(mode == 1 || mode == 2 ? 3 : mode, t, a, b);
    if (picked)
        std::memmove(result, picked, Bytes);
}

} // namespace

int32_t UsageInterpolationMode(int32_t usage)
{
    return usage >= 0 && usage < kInterpolationUsages ? kUsageInterpolation[usage] : 0;
}

void InterpolateFloat(int32_t mode, float t, const void* a, const void* b, void* result)
{
    InterpolateFloats<1>(mode == 2 ? 1 : mode, t, a, b, result);
}

void InterpolateVector2(int32_t mode, float t, const void* a, const void* b, void* result)
{
    InterpolateFloats<2>(mode, t, a, b, result);
}

void InterpolateVector3(int32_t mode, float t, const void* a, const void* b, void* result)
{
    InterpolateFloats<3>(mode, t, a, b, result);
}

void InterpolateVector4(int32_t mode, float t, const void* a, const void* b, void* result)
{
    InterpolateFloats<4>(mode, t, a, b, result);
}

void InterpolateColor(int32_t mode, float t, const void* a, const void* b, void* result)
{
    if (const void* picked = Pick(mode, t, a, b)) {
        std::memmove(result, picked, 4);
        return;
    }
    if (mode != 1 && mode != 2)
        return;
    uint32_t va, vb;
    std::memcpy(&va, a, 4);
    std::memcpy(&vb, b, 4);
    // A float holds 24 significant bits, too few for a 32-bit value, so the blend runs in long
    // double. Values 10 and 20 at t = 0.25 give 12.5, stored as 12.
    const long double tt = t;
    long double blended = (1.0L - tt) * (long double)va + tt * (long double)vb;
    // Out-of-range fractions extrapolate; keep the value a 32-bit one.
    if (!(blended >= 0.0L))
        blended = 0.0L;
    if (blended > 4294967295.0L)
        blended = 4294967295.0L;
    const uint32_t out = uint32_t(blended);
    std::memcpy(result, &out, 4);
}

void InterpolateInt(int32_t mode, float t, const void* a, const void* b, void* result)
{
    if (const void* picked = Pick(mode, t, a, b)) {
        std::memmove(result, picked, 4);
        return;
    }
    if (mode != 1 && mode != 2)
        return;
    int32_t va, vb;
    std::memcpy(&va, a, 4);
    std::memcpy(&vb, b, 4);
    float blended = (1.0f - t) * float(va) + t * float(vb);
    if (!(blended > -2147483648.0f))
        blended = -2147483648.0f;
    // INT32_MAX has no exact float form and rounds up to 2147483648, so the upper limit is tested
    // with >=; casting that value to int32_t would be undefined.
    const int32_t out = blended >= 2147483648.0f ? INT32_MAX : int32_t(blended);
    std::memcpy(result, &out, 4);
}

void InterpolateCopy4(int32_t mode, float t, const void* a, const void* b, void* result)
{
    Copy<4>(mode, t, a, b, result);
}

void InterpolateCopy8(int32_t mode, float t, const void* a, const void* b, void* result)
{
    Copy<8>(mode, t, a, b, result);
}

void InterpolateAttribute(int32_t usage, int32_t type, float t, const void* a, const void* b, void* result)
{
    // Usages with mode 0, including codes outside the table, return before the type is looked at,
    // so result keeps its earlier contents.
    const int32_t mode = UsageInterpolationMode(usage);
    if (mode == 0)
        return;
    switch (type) {
    case kTypeFloat: InterpolateFloat(mode, t, a, b, result); return;
    case kTypeVector2: InterpolateVector2(mode, t, a, b, result); return;
    case kTypeVector3: InterpolateVector3(mode, t, a, b, result); return;
    case kTypeVector4: InterpolateVector4(mode, t, a, b, result); return;
    case kTypeColorU32: InterpolateColor(mode, t, a, b, result); return;
    case kTypeInt32: InterpolateInt(mode, t, a, b, result); return;
    case kTypeUbyte4:
    case kTypeShort2:
    case kTypeUbyte4N:
    case kTypeShort2N: InterpolateCopy4(mode, t, a, b, result); return;
    case kTypeShort4:
    case kTypeShort4N: InterpolateCopy8(mode, t, a, b, result); return;
    default: return;
    }
}

} // namespace OV

/*
 * Samples gait key tracks in two steps: a search finds the pair of keys around a time, then a
 * Hermite span is evaluated between them, with the keys on either side as neighbours. The blend
 * functions sample both track sets at the same time and mix the two results by weight. Curve
 * lookups use the same kind of forward search but join their points with straight lines. The only
 * state kept between calls is the switch that stops the masked parameter copy from taking the
 * value word.
 */
#include "animation/runtime/clips/GaitTracks.h"

#include "animation/runtime/clips/AnimHermite.h"
#include "animation/runtime/maths/AnimMaths.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kGaitPeriod = 100.0f;
bool gValueCopyForbidden = false;

// Relies on key times that never fall: the four-key step tests only the last of the four and takes
// the other three as passed. With times 0, 50, 100 and time 60, n becomes 2, so k0 = 1 and k1 = 2.
template <class Key> void FindSpan(std::span<const Key> track, float time, uint32_t& k0, uint32_t& k1)
{
    const uint32_t count = uint32_t(track.size());
    uint32_t n = 0;
    // Four keys a step while four remain, then one by one.
    while (n + 4 <= count && float(track[n + 3].time) <= time)
        n += 4;
    while (n < count && float(track[n].time) <= time)
        ++n;
    if (count == 0)
        k0 = k1 = 0;
    else if (n == count)
        k0 = k1 = count - 1;
    else
    {
        // Before the first key n is 0 and both indices are 0, so Sample holds the first key
        // instead of extrapolating.
        k1 = n;
        k0 = n == 0 ? 0 : n - 1;
    }
}

template <class Key, size_t N> void Sample(std::span<const Key> track, float time, uint32_t k0, uint32_t k1, Key& out)
{
    // The clamp matters because converting a negative float to an unsigned integer is undefined.
    // The fraction is cut off, so 37.9 is stored as 37.
    out.time = uint32_t(std::max(time, 0.0f));
    const uint32_t count = uint32_t(track.size());
    if (count == 0 || k0 >= count || k1 >= count)
        return;
    const Key& key0 = track[k0];
    const Key& key1 = track[k1];
    // A span whose times do not rise copies k0.
    if (k0 == k1 || key1.time <= key0.time)
    {
        // Only the time and the values are written, here and in the Hermite case below; the
        // result's kind and tangents keep their defaults.
        std::memcpy(out.value, key0.value, sizeof(out.value));
        return;
    }
    // At either end of the track the missing neighbour is replaced by the span's own key, since
    // the cycle does not wrap here.
    const Key& prev = track[k0 == 0 ? 0 : k0 - 1];
    const Key& next = track[k1 + 1 < count ? k1 + 1 : k1];
    HermiteSpan span;
    // The last argument is the fraction of the span already covered: time 60 between keys at 50
    // and 100 gives 0.2. The test above keeps the divisor from being zero and the unsigned
    // difference from wrapping.
    span.Set(float(key0.time), float(key1.time), float(prev.time), float(next.time), kGaitPeriod,
             (time - float(key0.time)) / float(key1.time - key0.time));
    for (size_t i = 0; i < N; ++i)
        out.value[i] = span.Scalar(key0.value[i], key1.value[i], prev.value[i], next.value[i], key0.tangents[i],
                                   key1.tangents[i]);
}

// The result starts as a copy of k0, so it must not be the same object as k1, which would be
// overwritten before it is read.
template <class Key> void LerpKey(Key& result, const Key& k0, float t, const Key& k1)
{
    result = k0;
    for (size_t i = 0; i < std::size(k0.value); ++i)
    {
        result.value[i] = k0.value[i] + (k1.value[i] - k0.value[i]) * t;
        result.tangents[i].inSlope = k0.tangents[i].inSlope + (k1.tangents[i].inSlope - k0.tangents[i].inSlope) * t;
        result.tangents[i].outSlope =
            k0.tangents[i].outSlope + (k1.tangents[i].outSlope - k0.tangents[i].outSlope) * t;
    }
}

} // namespace

// Floats 11, 16 and 17 break the rising run of bits, so a bit cannot be worked out from the index
// by shifting. Bit 0 is missing here because it guards the value word.
const uint32_t kGaitParamOverrideBits[kGaitParamFloats] = {
    0x4,       0x8,       0x10,       0x20,       0x40,     0x80,     0x100,    0x200,     0x400,
    0x800,     0x1000,    0x2000000,  0x2000,     0x4000,   0x8000,   0x10000,  0x8000000, 0x10000000,
    0x20000,   0x40000,   0x80000,    0x100000,   0x200000, 0x400000, 0x800000, 0x1000000,
};

void FindKeySpan(std::span<const GaitVec3Key> track, float time, uint32_t& k0, uint32_t& k1)
{
    FindSpan(track, time, k0, k1);
}
void FindKeySpan(std::span<const GaitQuatKey> track, float time, uint32_t& k0, uint32_t& k1)
{
    FindSpan(track, time, k0, k1);
}
void FindKeySpan(std::span<const GaitScalarKey> track, float time, uint32_t& k0, uint32_t& k1)
{
    FindSpan(track, time, k0, k1);
}

GaitVec3Key SampleKey(std::span<const GaitVec3Key> track, float time, uint32_t k0, uint32_t k1)
{
    GaitVec3Key out;
    Sample<GaitVec3Key, 3>(track, time, k0, k1, out);
    return out;
}

GaitQuatKey SampleKey(std::span<const GaitQuatKey> track, float time, uint32_t k0, uint32_t k1)
{
    GaitQuatKey out;
    // Set before the call because Sample leaves the values as they are when the track is empty.
    out.value[0] = out.value[1] = out.value[2] = 1.0e-6f;
    out.value[3] = 0.999999f;
    Sample<GaitQuatKey, 4>(track, time, k0, k1, out);
    return out;
}

GaitScalarKey SampleKey(std::span<const GaitScalarKey> track, float time, uint32_t k0, uint32_t k1)
{
    GaitScalarKey out;
    out.value[0] = 0.5f;
    Sample<GaitScalarKey, 1>(track, time, k0, k1, out);
    return out;
}

namespace {
template <class Key> Key SampleAt(const std::vector<Key>& track, float time)
{
    uint32_t k0, k1;
    FindKeySpan(std::span<const Key>(track), time, k0, k1);
    return SampleKey(std::span<const Key>(track), time, k0, k1);
}
} // namespace

void BlendTrackSetsPosition(float out[3], float time, float w, const GaitTrackSet& a, const GaitTrackSet& b)
{
    const GaitVec3Key ka = SampleAt(a.position, time);
    const GaitVec3Key kb = SampleAt(b.position, time);
    for (int i = 0; i < 3; ++i)
        out[i] = ka.value[i] * (1.0f - w) + kb.value[i] * w;
}

void BlendTrackSetsRotation(float out[4], float time, float w, const GaitTrackSet& a, const GaitTrackSet& b)
{
    const GaitQuatKey ka = SampleAt(a.rotation, time);
    const GaitQuatKey kb = SampleAt(b.rotation, time);
    CreatureAnim::QuatSlerp(out, ka.value, kb.value, w);
}

// The blend is done on quaternions and turned into angles only at the end, so the angles
// themselves are never interpolated.
void BlendTrackSetsAngles(float out[3], float time, float w, const GaitTrackSet& a, const GaitTrackSet& b)
{
    float q[4];
    BlendTrackSetsRotation(q, time, w, a, b);
    CreatureAnim::MatrixToAngles(out, CreatureAnim::QuaternionToMatrix(q));
}

float BlendTrackSetsScalar(float time, float w, const GaitTrackSet& a, const GaitTrackSet& b)
{
    // An empty scalar track counts as 0.5: blended half and half with a track at 1.0 it gives
    // 0.75.
    return SampleAt(a.scalar, time).value[0] * (1.0f - w) + SampleAt(b.scalar, time).value[0] * w;
}

void LerpKeyVec3(GaitVec3Key& result, const GaitVec3Key& k0, float t, const GaitVec3Key& k1)
{
    LerpKey(result, k0, t, k1);
}

void LerpKeyQuat(GaitQuatKey& result, const GaitQuatKey& k0, float t, const GaitQuatKey& k1)
{
    LerpKey(result, k0, t, k1);
    // Replaces the component-wise values that LerpKey has just written, while the tangents stay
    // linear. It reads k0 again, so result must be a separate object from k0 as well.
    CreatureAnim::QuatSlerp(result.value, k0.value, k1.value, t);
}

void LookupCurve(const GaitCurve& curve, float x, float& value, bool& exact)
{
    if (curve.empty())
        return;
    size_t i = 0;
    while (i < curve.size() && curve[i].x <= x)
        ++i;
    // b is the last point not above x, or the first point when x lies before the curve. Outside
    // the ends the curve is flat: its end point's y is returned.
    const GaitCurvePoint& b = curve[i == 0 ? 0 : i - 1];
    exact = x == b.x;
    if (i == 0 || i == curve.size())
    {
        value = b.y;
        return;
    }
    const GaitCurvePoint& c = curve[i];
    // The search stopped at c, so c.x > x >= b.x and the divisor is above zero. With points (0, 0)
    // and (10, 5), x = 4 gives 2.
    value = b.y + (x - b.x) / (c.x - b.x) * (c.y - b.y);
}

void LookupCurveDefault(const GaitCurve& curve, float x, float& value, bool& exact)
{
    // Both defaults are written first because LookupCurve does not touch its outputs for an empty
    // curve.
    value = 0.8f;
    exact = true;
    LookupCurve(curve, x, value, exact);
}

void CopyGaitParams(GaitParams& to, const GaitParams& from)
{
    to = from;
}

void CopyGaitParamsMasked(GaitParams& to, const GaitParams& from, uint32_t overrideMask)
{
    to.flags = from.flags;
    to.id = from.id;
    to.last = from.last;
    // The value word needs both its mask bit clear and the switch off; the switch has no effect on
    // the floats. A mask of 0x9 keeps the target's value word and floats[1].
    if (!(overrideMask & 1u) && !gValueCopyForbidden)
        to.value = from.value;
    for (int i = 0; i < kGaitParamFloats; ++i)
        if (!(overrideMask & kGaitParamOverrideBits[i]))
            to.floats[i] = from.floats[i];
}

void SetGaitValueCopyForbidden(bool forbidden)
{
    gValueCopyForbidden = forbidden;
}

float WeightedSum(const GaitBlendRecord& record)
{
    float sum = 0.0f;
    // The second test keeps a count above 24 from reading past the arrays.
    for (uint32_t i = 0; i < record.count && i < GaitBlendRecord::kCapacity; ++i)
        sum += record.weights[i] * record.values[i];
    return sum;
}

bool SetBlendSlot(GaitBlendRecord& record, const void* pointer, uint32_t row, uint32_t column)
{
    if (row >= GaitBlendRecord::kRows || column >= GaitBlendRecord::kColumns)
        return false;
    record.slots[row][column] = pointer;
    return true;
}

void WrapLerpTriple(GaitTriple& out, size_t index, std::span<const GaitTriple> a, float t,
                    std::span<const GaitTriple> b)
{
    const bool inA = index < a.size();
    const bool inB = index < b.size();
    if (inA && inB)
    {
        const GaitTriple& p = a[index];
        const GaitTriple& q = b[index];
        // Wrapping the difference makes the blend cross the end of the turn: from 0.9 to 0.1 d is
        // 0.2, so t = 0.75 gives 1.05 and then the fraction 0.05, where a plain blend would give
        // 0.3.
        const float d = CreatureAnim::WrapAngle(q[0] - p[0], 1.0f);
        out = {CreatureAnim::WrapFraction(p[0] + t * d), p[1] + (q[1] - p[1]) * t, p[2]};
    }
    else if (inA)
        out = a[index];
    else if (inB)
        out = b[index];
}

float ClampLength100(float v[2])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (length <= 100.0f)
        return length;
    // Both components are scaled by the length taken before either changed: (300, 400) has length
    // 500 and becomes (60, 80). A zero vector has returned already, so the division never meets a
    // zero length.
    v[0] *= 100.0f / length;
    v[1] *= 100.0f / length;
    return 100.0f;
}

void LerpTriple(float out[3], const float a[3], float t, const float b[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + (b[i] - a[i]) * t;
}

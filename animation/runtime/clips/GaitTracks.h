#pragma once
// The keyframe primitives of procedural gaits: key tracks whose time runs over one cycle from
// 0 to 100 (Hermite between keys, neighbours not wrapping), blends of two track sets,
// piecewise-linear curves, parameter records blended by a position value, and small helpers.

#include "animation/runtime/clips/AnimFormat.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Keys: a kind word (memory only), the time in hundredths of the cycle, the values and one
// tangent per value.
struct GaitVec3Key
{
    uint32_t kind = 0;
    uint32_t time = 0;
    float value[3] = {0, 0, 0};
    AnimTangent tangents[3] = {};
};
struct GaitQuatKey
{
    uint32_t kind = 0;
    uint32_t time = 0;
    float value[4] = {0, 0, 0, 1}; // a quaternion, blended component by component
    AnimTangent tangents[4] = {};
};
struct GaitScalarKey
{
    uint32_t kind = 0;
    uint32_t time = 0;
    float value[1] = {0};
    AnimTangent tangents[1] = {};
};
static_assert(sizeof(GaitVec3Key) == 68 && sizeof(GaitQuatKey) == 88 && sizeof(GaitScalarKey) == 28);

struct GaitTrackSet
{
    std::vector<GaitVec3Key> position;
    std::vector<GaitQuatKey> rotation;
    std::vector<GaitScalarKey> scalar;
};

struct GaitCurvePoint
{
    float x = 0;
    float y = 0;
    uint32_t extra = 0;
};
using GaitCurve = std::vector<GaitCurvePoint>;

constexpr int kGaitParamFloats = 26;
// A parameter record of a gait description; the value word and each float have an override
// bit (CopyGaitParamsMasked).
struct GaitParams
{
    uint32_t flags = 0;
    uint32_t value = 0;
    uint32_t id = 0; // the third word
    float floats[kGaitParamFloats] = {};
    uint32_t last = 0;
};

// n = keys whose time is not above the time; k0 = k1 = count - 1 when n = count, else
// k1 = n and k0 = n - 1 (0 when n = 0). An empty track gives k0 = k1 = 0.
void FindKeySpan(std::span<const GaitVec3Key> track, float time, uint32_t& k0, uint32_t& k1);
void FindKeySpan(std::span<const GaitQuatKey> track, float time, uint32_t& k0, uint32_t& k1);
void FindKeySpan(std::span<const GaitScalarKey> track, float time, uint32_t& k0, uint32_t& k1);

// A key holding the track's values at the time (over the span k0..k1 from FindKeySpan). Without
// keys the result keeps its starting values: zeros, (1e-6, 1e-6, 1e-6, 0.999999), 0.5.
GaitVec3Key SampleKey(std::span<const GaitVec3Key> track, float time, uint32_t k0, uint32_t k1);
GaitQuatKey SampleKey(std::span<const GaitQuatKey> track, float time, uint32_t k0, uint32_t k1);
GaitScalarKey SampleKey(std::span<const GaitScalarKey> track, float time, uint32_t k0, uint32_t k1);

// A's and B's tracks sampled at the time and blended with weight w (0 gives A).
void BlendTrackSetsPosition(float out[3], float time, float w, const GaitTrackSet& a, const GaitTrackSet& b);
void BlendTrackSetsRotation(float out[4], float time, float w, const GaitTrackSet& a, const GaitTrackSet& b);
void BlendTrackSetsAngles(float out[3], float time, float w, const GaitTrackSet& a, const GaitTrackSet& b);
float BlendTrackSetsScalar(float time, float w, const GaitTrackSet& a, const GaitTrackSet& b);

// Values and tangent slopes blended linearly (the quaternion by QuatSlerp); the rest is k0's.
void LerpKeyVec3(GaitVec3Key& result, const GaitVec3Key& k0, float t, const GaitVec3Key& k1);
void LerpKeyQuat(GaitQuatKey& result, const GaitQuatKey& k0, float t, const GaitQuatKey& k1);

// Piecewise-linear lookup; an empty curve leaves the outputs as they are. exact is set when x
// is the x of the last point passed.
void LookupCurve(const GaitCurve& curve, float x, float& value, bool& exact);
// Value 0.8 and exact true, then LookupCurve.
void LookupCurveDefault(const GaitCurve& curve, float x, float& value, bool& exact);

// The two records around x in a table of entries with a `position` and a record, and the blend
// factor between them (0 at or outside the ends, or across entries on one position).
template <class Entry, class Record>
float FindParamSpan(std::span<const Entry> table, float x, Record Entry::*record, const Record*& a, const Record*& b)
{
    a = b = nullptr;
    if (table.empty())
        return 0.0f;
    size_t i = 0;
    while (i < table.size() && table[i].position <= x)
        ++i;
    if (i == 0 || i == table.size())
    {
        a = b = &(table[i == 0 ? 0 : table.size() - 1].*record);
        return 0.0f;
    }
    a = &(table[i - 1].*record);
    b = &(table[i].*record);
    const float span = table[i].position - table[i - 1].position;
    return span > 0.0f ? (x - table[i - 1].position) / span : 0.0f;
}

void CopyGaitParams(GaitParams& to, const GaitParams& from);
// Flags, third and last word always; the value word unless mask bit 0 is set or copying it is
// switched off; each float unless its override bit is set.
void CopyGaitParamsMasked(GaitParams& to, const GaitParams& from, uint32_t overrideMask);
// The process-wide switch that forbids CopyGaitParamsMasked to copy the value word.
void SetGaitValueCopyForbidden(bool forbidden);
// The override bit of each float of GaitParams.
extern const uint32_t kGaitParamOverrideBits[kGaitParamFloats];

// A weighted record of gait rows: weights and values summed by WeightedSum, and a table of
// four pointers per row.
struct GaitBlendRecord
{
    static constexpr uint32_t kRows = 6;
    static constexpr uint32_t kColumns = 4;
    static constexpr uint32_t kCapacity = kRows * kColumns;
    uint32_t count = 0;
    float weights[kCapacity] = {};
    float values[kCapacity] = {};
    const void* slots[kRows][kColumns] = {};
};
float WeightedSum(const GaitBlendRecord& record);
// False for a row or column outside the table.
bool SetBlendSlot(GaitBlendRecord& record, const void* pointer, uint32_t row, uint32_t column);

// out.x = the fraction of A.x + t·d (d = B.x - A.x wrapped into one turn), out.y linear,
// out.z = A.z; with only one table holding the index its entry is copied; with neither, out
// stays.
using GaitTriple = std::array<float, 3>;
void WrapLerpTriple(GaitTriple& out, size_t index, std::span<const GaitTriple> a, float t,
                    std::span<const GaitTriple> b);
// The length of a 2-vector, which is scaled down to 100 when longer.
float ClampLength100(float v[2]);
void LerpTriple(float out[3], const float a[3], float t, const float b[3]);

#pragma once
// The chain of balls one bone node adds to the skin skeleton: a smooth limb segment through
// its neighbours, a profile of two blended shape curves, or a three-ball capsule sized from
// the node's box.

#include "bake/skin/SkinBoneNode.h"

#include <cstdint>
#include <vector>

namespace Skinner {

class cSkinSkeleton;

inline constexpr float kSkinBallWeight = 1.0f;
inline constexpr float kSkinLinkBlend = 0.3f;
inline constexpr uint32_t kSkinJointIdBit = 0x80000000u;

// One shape curve: K points at the offset of the float pool (K offsets of three floats, then
// K radius weights, then K position weights).
struct SkinShapeCurveEntry
{
    uint32_t mCurveId;
    uint32_t mPointCount;
    uint32_t mOffset;
};
static_assert(sizeof(SkinShapeCurveEntry) == 12, "a curve entry is three 32-bit words");

// The curves of profiled parts, entries sorted by curve id (an id may have several entries).
struct cShapeCurveTable
{
    std::vector<SkinShapeCurveEntry> mEntries;
    std::vector<float> mPool;

    // Sorts the entries by id, keeping the order of entries of one id.
    void Sort();
    // The entries of the id: first index and count (0 when the id has none).
    uint32_t FindCurve(uint32_t curveId, uint32_t* first) const;
};

// What a node's part list says about its skin.
struct SkinNodeProperties
{
    float mMinRadius = 0.5f; // tenths
    bool mHasCurves = false;
    uint32_t mCurveA = 0;
    uint32_t mCurveB = 0;
    float mRadiusScale = 1.0f;
};
// The properties of the part list; false without a list.
bool ReadNodeProperties(const cPropertyList* list, SkinNodeProperties& out);

// 0.5 (2 p1 + (p2 - p0) t + (2 p0 - 5 p1 + 4 p2 - p3) t^2 + (3 p1 - p0 - 3 p2 + p3) t^3), per axis.
void CatmullRom(const float p0[3], const float p1[3], const float p2[3], const float p3[3], float t, float out[3]);

// Adds the chain of node index to the skeleton and returns the index of its last ball. With a
// previous ball (>= 0) the chain starts from it. The first and last balls take startId and endId
// with the joint bit set, the others and the links the owner id. Without properties (the part
// has no list) nothing is added and the previous ball is returned.
int32_t AddNodeChain(cSkinSkeleton& skeleton, const cShapeCurveTable& curves, const SkinBoneNode* nodes,
                     int32_t nodeCount, int32_t index, uint32_t startId, uint32_t endId, uint32_t ownerId,
                     int32_t previousBall, const SkinNodeProperties* properties);

} // namespace Skinner

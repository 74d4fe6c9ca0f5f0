#include "bake/skin/SkinBoneNode.h"

#include "skinner/CreatureSkin.h"

#include <algorithm>
#include <cstring>

namespace Skinner {

// The node flags are the record flags: a part the skin covers (flag bit 10) carries skin, a
// chain member (flag bit 31) continues into its child segment, limb type 1 is a smooth segment.
static_assert(int(kBoneNodeCarriesSkin) == int(kPartHidden) && int(kBoneNodeContinues) == int(kPartFlag31) &&
                  int(kBoneNodeSegment) == int(kPartModeOne),
              "a bone node's flags are its record's");
static_assert(int(kBoneNodeLimb) == int(kPartKindLimb) && int(kBoneNodeSpine) == int(kPartKindTorso),
              "a bone node's kind is its record's");

void BoneNodeEnd(const SkinBoneNode& node, float end[3])
{
    for (int i = 0; i < 3; ++i)
        end[i] = node.mPosition[i] - node.mLength * node.mAxes[3 + i];
}

std::vector<SkinBoneNode> BuildBoneNodes(const cCreatureSkin& creature)
{
    std::vector<SkinBoneNode> nodes;
    if (!creature.mPartData)
        return nodes;
    const std::vector<SkinPartRecord>& records = creature.mPartData->mRecords;
    nodes.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        const SkinPartRecord& r = records[i];
        SkinBoneNode& n = nodes[i];
        n.mParent = r.mParent >= 0 && size_t(r.mParent) < records.size() ? r.mParent : int16_t(-1);
        n.mFirstId = uint16_t(i);
        n.mSecondId = uint16_t(std::max<int16_t>(r.mJointIndex, 0));
        std::memcpy(n.mBoxMin, r.mBoxMin, sizeof n.mBoxMin);
        std::memcpy(n.mBoxMax, r.mBoxMax, sizeof n.mBoxMax);
        std::memcpy(n.mAxes, r.mRotation, sizeof n.mAxes);
        std::memcpy(n.mPosition, r.mPosition, sizeof n.mPosition);
        n.mLength = r.mLength;
        n.mStartRadius = r.mThickness;
        n.mEndRadius = r.mChildThickness;
        n.mSize = r.mScale;
        n.mKeyInstance = r.mKeyInstance;
        n.mKeyGroup = r.mKeyGroup;
        n.mProperties = i < creature.mPartPropertyLists.size() ? creature.mPartPropertyLists[i] : nullptr;
        // A bone node is its record: the same kind and the low byte of the same flags.
        n.mKind = r.mKind;
        n.mFlags = uint8_t(r.mFlags & 0xFFu);
    }
    return nodes;
}

} // namespace Skinner

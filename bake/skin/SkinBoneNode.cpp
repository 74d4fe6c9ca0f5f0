#include "bake/skin/SkinBoneNode.h"

#include "skinner/CreatureSkin.h"

#include <algorithm>
#include <cstring>

namespace Skinner {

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
    bool spine = true;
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
        const bool visible = !(r.mFlags & kPartHidden);
        spine = spine && r.mKind == kPartKindTorso;
        if (spine)
        {
            n.mKind = kBoneNodeSpine;
            n.mFlags = visible ? kBoneNodeCarriesSkin : 0;
        }
        else if (r.mKind == kPartKindLimb)
        {
            n.mKind = kBoneNodeLimb;
            n.mFlags = uint8_t((visible ? kBoneNodeCarriesSkin : 0) | kBoneNodeSegment);
        }
        else
            n.mKind = r.mKind;
    }
    // A limb continues into its limb child.
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const int16_t p = nodes[i].mParent;
        if (p >= 0 && nodes[i].mKind == kBoneNodeLimb && nodes[size_t(p)].mKind == kBoneNodeLimb)
            nodes[size_t(p)].mFlags = uint8_t(nodes[size_t(p)].mFlags | kBoneNodeContinues);
    }
    return nodes;
}

} // namespace Skinner

#pragma once
// The skin's bone nodes: one per creature part record, the shape the skin skeleton is built
// from. A node runs from its position to position - length x its Y axis; its radii are in
// tenths of a unit, an end radius below 0 meaning 1.

#include <cstdint>
#include <vector>

class cPropertyList;

namespace Skinner {

class cCreatureSkin;

// Node kinds the skeleton reads.
enum : uint8_t
{
    kBoneNodeLimb = 3,  // a segment; a limb child continues its parent
    kBoneNodeSpine = 5, // a vertebra of the leading spine run
};

// Node flags.
enum : uint8_t
{
    kBoneNodeCarriesSkin = 0x01, // the node adds balls to the skin
    kBoneNodeContinues = 0x04,   // tested on the parent: it continues into this node
    kBoneNodeSegment = 0x10,     // a smooth limb segment
};

struct SkinBoneNode
{
    int16_t mParent = -1;
    uint8_t mKind = 0;
    uint8_t mFlags = 0;
    uint16_t mFirstId = 0;  // the node's bone
    uint16_t mSecondId = 0; // the node's end joint
    float mBoxMin[3] = {0, 0, 0};
    float mBoxMax[3] = {0, 0, 0};
    float mAxes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // X, Y and Z axis rows
    float mPosition[3] = {0, 0, 0};
    float mLength = 0.0f;
    float mCurveBlend = 0.0f;
    float mStartRadius = 1.0f;
    float mEndRadius = -1.0f;
    float mSize = 1.0f; // a vertebra's size
    uint32_t mKeyInstance = 0;
    uint32_t mKeyGroup = 0;
    cPropertyList* mProperties = nullptr; // the part's list (not held), null when it has none
};

// The end point of a node: position - length x Y axis.
void BoneNodeEnd(const SkinBoneNode& node, float end[3]);

// The nodes of a creature's part records, one for each with its kind and flags: the skeleton
// makes the leading torso nodes the spine and the limb nodes that carry skin (the parts the
// skin covers, whose own models are hidden) its limbs, smooth segments or parts sized from
// their boxes. The property lists are the creature's, one per record.
std::vector<SkinBoneNode> BuildBoneNodes(const cCreatureSkin& creature);

} // namespace Skinner

#pragma once
// cRigblockChainNode: one node of a limb chain built over the parts around a dragged part.
// A node names its part, its parent node and its child nodes (not owned: the chain that built
// them frees them) and carries three points: the target the chain aims the part at, the rest
// point it had when the chain was built, and the third point (where the chain places it now).
//
// Point selectors of the anchor and child points: 0 target, 1 rest, 2 the part's position,
// 3 the third point.

#include "editor/model/EditorAllocation.h"

#include <cstdint>

class cEditorRigblock;

class cRigblockChainNode : public cEditorAllocated
{
public:
    // Kinds: 0 joint part (flag 45), 1 end part (flag 44), 2 or 4 next to a joint part, 3 or 5
    // next to an end part (4 and 5 when the part's parent lacks flag 11).
    static constexpr int32_t kKindJoint = 0;
    static constexpr int32_t kKindEnd = 1;

    enum Selector : int32_t
    {
        kTarget = 0,
        kRest = 1,
        kPartPosition = 2,
        kThird = 3,
    };

    cRigblockChainNode() = default;
    cRigblockChainNode(const cRigblockChainNode&) = delete;
    cRigblockChainNode& operator=(const cRigblockChainNode&) = delete;

    // The point of the parent node; selector 2 takes the parent's part position only when
    // that part carries flag 31, else the node's own part position. Without a parent node:
    // the position of the part's parent part, or of the part itself when it has none (the
    // origin without a part).
    void GetAnchorPoint(int32_t selector, float out[3]) const;
    // The point of the first child node. Without one: for a part with flag 11 its position
    // plus its scaled end vector turned by its orientation; otherwise the node's own point of
    // the selector plus 0.1 times kChildPointFallback.
    void GetChildPoint(int32_t selector, float out[3]) const;
    // The node's own point of the selector.
    void GetOwnPoint(int32_t selector, float out[3]) const;
    cRigblockChainNode* GetGrandparent() const { return mpParent ? mpParent->mpParent : nullptr; }
    // Links child under this node (appended).
    void AddChild(cRigblockChainNode* child);

    // Where a child point lies, seen from a node without children and without flag 11.
    static constexpr float kChildPointFallback[3] = {0, 0, -1};

    cEditorRigblock* mpPart = nullptr;
    cRigblockChainNode* mpParent = nullptr;
    tEditorVector<cRigblockChainNode*> mChildren;
    float mTarget[3] = {0, 0, 0};
    float mRest[3] = {0, 0, 0};
    float mThird[3] = {0, 0, 0};
    int32_t mKind = 0;
};

#pragma once
// cEditorChainNode: one node of a part chain (cEditorChain), standing for one part of the chain's
// subtree. A node names its part (not owned), its parent node and its child nodes (owned by the
// chain's tree, freed by the chain) and carries three points: the target the solver aims the part
// at, the start (the part's position when the node was made or the chain re-anchored) and the rest
// (the layout the chain stretches from), and the three offsets from its parent kept while it is
// detached. Main thread only.

#include "editor/model/EditorAllocation.h"

#include <cstdint>

struct Matrix3;
class cEditorRigblock;

class cEditorChainNode : public cEditorAllocated
{
public:
    // Kinds: 0 an end part with flag 45, 1 one with flag 44 (not 45), 2 and 3 parts above a
    // flag-45 end (2) or a flag-44 end or none (3), 4 and 5 the same at a chain start.
    static constexpr int32_t kKindJoint = 0;
    static constexpr int32_t kKindEnd = 1;

    // Point kinds.
    enum Selector : int32_t
    {
        kTarget = 0,
        kStart = 1,
        kPartPosition = 2,
        kRest = 3,
    };

    cEditorChainNode() = default;
    cEditorChainNode(const cEditorChainNode&) = delete;
    cEditorChainNode& operator=(const cEditorChainNode&) = delete;

    // The parent node's point of the kind; kind 2 takes the parent's part position only when
    // that part carries flag 31, else this node's part position. A root node: the position of
    // its part's parent part, or of its own part without one (the origin without a part).
    void GetParentPoint(int32_t selector, float out[3]) const;
    // The point of the first child node. Without one: for a part with flag 11 its position plus
    // its scaled end vector turned by its orientation; otherwise the node's own point plus 0.1
    // times kChildPointFallback.
    void GetChildPoint(int32_t selector, float out[3]) const;
    // The node's own point of the kind (the part's position for kind 2 and any other).
    void GetOwnPoint(int32_t selector, float out[3]) const;
    // The end point of the segment the node stands for: a leaf with flag 11 its segment end
    // whatever the kind; another leaf its point of the kind raised by 0.1; a node with children
    // its first visible child's point (its own without one). (0, 0, 0) for an unknown kind.
    void GetEndPoint(int32_t selector, float out[3]) const;
    cEditorChainNode* GetGrandparent() const { return mpParent ? mpParent->mpParent : nullptr; }
    // The first child whose part is shown, or null.
    cEditorChainNode* GetFirstVisibleChild() const;

    // ---- moves of the node's points
    void SetTargetPoint(float x, float y, float z);
    // mStart of the node and of every descendant moved by the offset.
    void TranslateStartTree(float x, float y, float z);
    // mTarget = (fromTarget ? mTarget : mStart) + d for the node and every descendant.
    void OffsetTargets(const float d[3], bool fromTarget);
    void OffsetChildTargets(const float d[3]);
    // The target set and every child subtree moved rigidly with it (from their starts).
    void SetTarget(const float p[3]);
    // Every node of the subtree but the reference placed at the reference's target plus its
    // start offset from the reference.
    void CarryTargets(const cEditorChainNode* reference);
    // The part's side clamp on the target for the side; false for side 0, a root node or an
    // asymmetric part; true when the target changed.
    bool SnapTargetToSide(int32_t side);

    // ---- tree edits
    // Unlinks the child (and its part from its parent part, mirrored); nothing for a non-child.
    void RemoveChild(cEditorChainNode* child);
    // Unlinks the child keeping its offsets from this node; the parts are not touched.
    void DetachChild(cEditorChainNode* child);
    // The child moved here (and its part under this node's part, mirrored).
    void AddChild(cEditorChainNode* child);
    // AddChild, then the target and start offsets stored by DetachChild restored.
    void ReattachChild(cEditorChainNode* child);
    // Links the child under this node without touching the parts (the chain's builder).
    void LinkChild(cEditorChainNode* child);

    // ---- side rules (0 within 0.001 of the plane)
    int32_t GetSideSign(bool deep) const;
    int32_t GetPartSideSign(bool deep) const;
    int32_t GetCentreSide() const;
    bool IsOnCentre() const;
    // The centre snap of the part tried at the target: on a snap under a centred parent (or at
    // the root) the target takes the snapped point and the part flag 15; otherwise flag 15 goes.
    bool CheckCentreSnap();

    // ---- heights, frames and clamps
    void GetMinHeightPoint(float out[3]) const;
    float GetLowestZ() const;
    bool ClampTarget(bool skipSnapAndBounds);
    void GetBendNormal(bool walkUp, float out[3]) const;
    Matrix3 GetChainFrame(int32_t kind) const;
    // The parts attached to the node's part pushed radially for a segment whose muscle scale goes
    // from (its part's, its first child's) to (a, b); needs a child.
    void StretchAttached(float a, float b);

    // Where a child point lies, seen from a node without children and without flag 11.
    static constexpr float kChildPointFallback[3] = {0, 0, -1};

    cEditorRigblock* mpPart = nullptr;
    cEditorChainNode* mpParent = nullptr;
    tEditorVector<cEditorChainNode*> mChildren;
    float mTarget[3] = {0, 0, 0};
    float mStart[3] = {0, 0, 0};
    float mRest[3] = {0, 0, 0};
    float mTargetOffset[3] = {0, 0, 0};
    float mStartOffset[3] = {0, 0, 0};
    float mRestOffset[3] = {0, 0, 0};
    int32_t mKind = 0;
};

// -1 below -0.001, 1 above 0.001, else 0.
int32_t ChainSideSign(float x);

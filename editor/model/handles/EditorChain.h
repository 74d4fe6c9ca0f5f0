#pragma once
// cEditorChain: a short-lived tree of nodes laid over a subtree of parts for one stretch, scale or
// attach gesture. It is built around a part that ends a chain (flag 45 or 44), its node targets
// are moved (by the tools or by following a dragged end), clamped to the floor, the body and the
// build volume, kept on their side of the mirror plane or on it, and written back into the parts;
// Clear (or the destructor) frees it. The chain owns its nodes and holds one reference on each
// descendant of its root part; it never owns the parts. Main thread only.

#include "editor/model/EditorAllocation.h"
#include "editor/model/handles/EditorChainNode.h"
#include "editor/parts/RigblockCollections.h"

#include <cstdint>

class cEditorRigblock;

class cEditorChain : public cEditorAllocated
{
public:
    cEditorChain() = default;
    cEditorChain(const cEditorChain&) = delete;
    cEditorChain& operator=(const cEditorChain&) = delete;
    // Frees the tree as Clear does.
    ~cEditorChain();

    // ---- building and teardown
    // The chain for the part (rooted at it with useP, else at the top of its chain; node points
    // from home positions with useHome). The chain's side; 0 for a null part and for a chain
    // that finds no root (it stays empty).
    int32_t Build(cEditorRigblock* part, bool useP, bool useHome);
    void Clear();
    // After the root part moved: end parts, reach, descendants, targets and starts again.
    void Refresh(cEditorRigblock* part);
    // Targets and starts back to the root part's current position (others keep their start
    // offsets from the root).
    void Reanchor(bool relative);

    // ---- queries
    cEditorChainNode* FindNode(const cEditorRigblock* part) const;
    int32_t GetEndCount() const { return static_cast<int32_t>(mEnds45.size()); }
    void GetReachPoint(float out[3]) const;
    float GetMaxEndDrop() const;
    void CollectAsymmetricNodes(tEditorVector<cEditorChainNode*>& out) const;
    bool IsEmpty() const { return mpRootNode == nullptr; }

    // ---- moves of node points
    void TranslateStart(cEditorChainNode* node, const float d[3]);
    void ResetTargets(cEditorChainNode* node, bool relative);
    void TranslateStartToPart(const cEditorRigblock* part);

    // ---- sides, homes, handles, twins and mirroring
    int32_t RefreshSides();
    void ReSideChildParts();
    void SetHomePositions();
    void ResetHomePositions();
    void RefreshPartHandleBounds();
    void UpdateTwinVisibility(const cEditorRigblock* part);
    // The chain mirrored across x = 0 (the parts too unless skipParts); the listed nodes (the
    // root without a list) keep their targets.
    void MirrorChain(const tEditorVector<cEditorChainNode*>* exclude, bool skipParts);
    // The targets reflected across the plane through the root target (the parts across the
    // part's x unless skipParts).
    void ReflectChain(cEditorRigblock* part, bool skipParts);

    // ---- solving (side snaps, clamps, following a dragged end, muscle scale, writing back)
    int32_t GetChainSide() const;
    bool SnapSides(cEditorChainNode* node);
    bool SnapListToSides(const tEditorVector<cEditorChainNode*>* nodes);
    bool CheckCentreSnapList(const tEditorVector<cEditorChainNode*>& nodes);
    void FixSides(cEditorChainNode* node);
    void FixAllSides() { FixSides(mpRootNode); }
    bool ClampTargets(cEditorChainNode* node, bool skip);
    bool ClampAll(bool skip) { return ClampTargets(mpRootNode, skip); }
    bool ClampList(const tEditorVector<cEditorChainNode*>& nodes);
    void DropEnds(bool alsoParts);
    void LiftLowEnds(bool alsoParts);
    void SettleEnds();
    void PropagateFromEnd(cEditorChainNode* start, cEditorChainNode* moved, cEditorChainNode* skipChild,
                          bool onCentreRule);
    void MoveEndTo(cEditorChainNode* node, float x, float y, float z);
    void ChangeMuscleScale(cEditorRigblock* part, float delta);
    void ApplyToParts(cEditorChainNode* node);
    void ApplyAll() { ApplyToParts(mpRootNode); }
    void Solve();

    cRigblockList mDescendants;
    cEditorRigblock* mpRootPart = nullptr;
    cEditorChainNode* mpRootNode = nullptr;
    cEditorRigblock* mpChainEnd = nullptr;
    cEditorRigblock* mpEndPart = nullptr;
    float mReach = 0;
    int32_t mSide = 0;
    tEditorVector<cEditorChainNode*> mEnds45;
    tEditorVector<cEditorChainNode*> mEnds44;

private:
    void FindEndParts(cEditorRigblock* part);
    cEditorChainNode* BuildNode(cEditorRigblock* part, cEditorChainNode* parent, bool useHome);
    void FreeTree();
    float ReachFromRoot() const;
};

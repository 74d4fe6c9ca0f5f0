#pragma once
// cEditorChainAdapter: the limb chain the part drag tool drives, laid over the editor model's own
// part chain (cEditorChain). Each call goes to the chain's matching step; the few the chain has
// no step for answer the harmless "nothing" (said at each). The adapter owns its chain; Destroy
// frees both. Main thread only.

#include "editor/model/handles/EditorChain.h"
#include "editor/tools/IRigblockChain.h"

class cEditorChainAdapter final : public IRigblockChain
{
public:
    // The chain for the part: rooted at the top of its limb with findLimbRoot, else at the part.
    // Null for a null part or when no chain could be rooted.
    static cEditorChainAdapter* Make(cEditorRigblock* part, bool findLimbRoot);

    cEditorChainNode* GetNode(const cEditorRigblock* part) override;
    cEditorRigblock* GetRootPart() override;
    std::vector<cEditorRigblock*> GetParts() override;
    // The chain has no anchor of its own: null (the dragged part stands for it).
    cEditorRigblock* GetAnchorPart() override;
    // The largest drop of any node of the rest layout below the root (0 when none hangs lower).
    float GetLowestAllowedHeight() override;
    void SetRestPose(cEditorRigblock* part) override;
    // The twins of the chain's parts whose twin is not the part are refreshed.
    void RefreshTwinsExcept(cEditorRigblock* part) override;
    // Nothing: the chain has no finishing step; the parts are final once applied.
    void FinishParts() override;
    void RefreshSides() override;
    void Clear() override;
    void Destroy() override;

    void ResetTargets(bool realign) override;
    void SetNodeTarget(cEditorChainNode* node, const float target[3]) override;
    void PropagateTarget(cEditorChainNode* node) override;
    void ShiftTargets(cEditorChainNode* node, const float offset[3]) override;
    bool SnapToCentreLine(const std::vector<cEditorChainNode*>& nodes) override;
    void SnapToSides(const std::vector<cEditorChainNode*>& nodes) override;
    bool ClampTargets(const std::vector<cEditorChainNode*>& nodes) override;
    bool ClampAll(bool free) override;
    void Solve() override;
    void SettleJoints() override;
    void GroundJoints(bool free) override;
    void GroundEnds(bool free) override;
    void ApplyToParts() override;
    // The children pinned to the surface of a chain part outside the chain, except under a part
    // that stays out of mirroring (flag 57 or 58), go back to their pinned points.
    void UpdateAttachments() override;
    // Nothing: the chain's nodes hold no links across the sides to move.
    void FlipSide(const std::vector<cEditorChainNode*>& nodes, bool primary) override;
    void FlipSidePart(cEditorRigblock* part, bool primary) override;
    void RebaseRest(cEditorRigblock* part) override;
    int GetJointCount() override;
    // Empty: the chain's nodes hold no links across the sides.
    std::vector<cEditorChainNode*> ListSideLinks() override;
    // Nothing, as there are no side links to re-link.
    void RelinkToParent(cEditorChainNode* node) override;
    void CopyMirrored(const cEditorChainNode* from, cEditorChainNode* onto) override;

private:
    cEditorChainAdapter() = default;
    ~cEditorChainAdapter() = default;

    cEditorChain mChain;
};

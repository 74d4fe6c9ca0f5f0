#pragma once
// The limb chain model as the part drag tool drives it: the nodes built over a dragged part,
// the parts below it and its limb from the base, with their rest pose, and the passes that
// finish a drag. The editor model builds the chains (IPartEditOperations::BuildChain); the tool
// owns each one it is given and frees it with Destroy.

#include <vector>

class cEditorRigblock;
class cEditorChainNode;

class IRigblockChain
{
public:
    // The node of the part, or null when the chain does not hold it.
    virtual cEditorChainNode* GetNode(const cEditorRigblock* part) = 0;
    virtual cEditorRigblock* GetRootPart() = 0;
    // The chain's parts, the root first.
    virtual std::vector<cEditorRigblock*> GetParts() = 0;
    // The part that stands for the chain in the editor events (null: the dragged part).
    virtual cEditorRigblock* GetAnchorPart() = 0;
    // The lowest height the root may take so that no node goes below the floor.
    virtual float GetLowestAllowedHeight() = 0;
    virtual void SetRestPose(cEditorRigblock* part) = 0;
    virtual void RefreshTwinsExcept(cEditorRigblock* part) = 0;
    virtual void FinishParts() = 0;
    virtual void RefreshSides() = 0;
    virtual void Clear() = 0;
    // Frees the chain.
    virtual void Destroy() = 0;

    // ---- the solver steps of a drag frame
    // Every node's target back at its part (re-aligned to the root when asked).
    virtual void ResetTargets(bool realign) = 0;
    virtual void SetNodeTarget(cEditorChainNode* node, const float target[3]) = 0;
    // Carries the node's target on to the nodes below it.
    virtual void PropagateTarget(cEditorChainNode* node) = 0;
    // Moves the targets of the node's descendants by the offset.
    virtual void ShiftTargets(cEditorChainNode* node, const float offset[3]) = 0;
    // Whether it moved a target onto the centre line.
    virtual bool SnapToCentreLine(const std::vector<cEditorChainNode*>& nodes) = 0;
    virtual void SnapToSides(const std::vector<cEditorChainNode*>& nodes) = 0;
    // Whether a limit held a target back.
    virtual bool ClampTargets(const std::vector<cEditorChainNode*>& nodes) = 0;
    virtual bool ClampAll(bool free) = 0;
    virtual void Solve() = 0;
    virtual void SettleJoints() = 0;
    virtual void GroundJoints(bool free) = 0;
    virtual void GroundEnds(bool free) = 0;
    virtual void ApplyToParts() = 0;
    virtual void UpdateAttachments() = 0;
    // Moves the nodes (or the part's node) over to the other side.
    virtual void FlipSide(const std::vector<cEditorChainNode*>& nodes, bool primary) = 0;
    virtual void FlipSidePart(cEditorRigblock* part, bool primary) = 0;
    // The part's node keeps its new position as its rest.
    virtual void RebaseRest(cEditorRigblock* part) = 0;
    virtual int GetJointCount() = 0;
    // The nodes that link the chain across the sides, and the re-link of one to its parent node.
    virtual std::vector<cEditorChainNode*> ListSideLinks() = 0;
    virtual void RelinkToParent(cEditorChainNode* node) = 0;
    // Copies the node's target and rest offset mirrored onto the other node.
    virtual void CopyMirrored(const cEditorChainNode* from, cEditorChainNode* onto) = 0;

protected:
    ~IRigblockChain() = default;
};

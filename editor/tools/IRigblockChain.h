#pragma once
// The limb chain model as the part drag tool drives it: the nodes built over a dragged part,
// the parts below it and its limb from the base, with their rest pose, and the passes that
// finish a drag. The editor model builds the chains (IPartEditOperations::BuildChain); the tool
// owns each one it is given and frees it with Destroy.

#include <vector>

class cEditorRigblock;
class cRigblockChainNode;

class IRigblockChain
{
public:
    // The node of the part, or null when the chain does not hold it.
    virtual cRigblockChainNode* GetNode(const cEditorRigblock* part) = 0;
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

protected:
    ~IRigblockChain() = default;
};

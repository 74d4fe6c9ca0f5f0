#pragma once
// A limb chain as the spine chain drives it: built on one limb part, brought along after the
// spine moved (targets reset onto the parts, re-aligned to the root, then settled) and finished
// when the drag ends. The editor's limb-chain model stands behind it; the spine reaches it
// through a factory the mode installs (none installed: the spine keeps no limb chains).

#include <functional>
#include <vector>

class cEditorRigblock;

class ISpineLimbChain
{
public:
    virtual ~ISpineLimbChain() = default;
    virtual void Build(cEditorRigblock* part) = 0;
    virtual void ResetTargets(bool realign) = 0;
    virtual void Settle() = 0;
    virtual void FinishParts() = 0;
    virtual void Clear() = 0;
};

// Collects the limb parts of a spine (from its head) and makes one chain on each; the caller
// owns what it appends.
using SpineLimbChainFactory = std::function<void(cEditorRigblock* head, std::vector<ISpineLimbChain*>& out)>;

/*
 * Turns edits of a part chain into target positions on a tree of nodes. Each node has a rest
 * position, which fixes the layout, and a target, which is where the edit wants it; moving a node
 * carries its descendants along at their rest offsets. SetRestPose, RebaseRest and a realigning
 * ResetTargets bring the rest up to date with the parts, and later moves depend on that. Snapping,
 * clamping, solving and applying are handed to the chain object.
 */
#include "editor/mode/EditorChainAdapter.h"

#include "editor/parts/EditorRigblock.h"

#include <algorithm>

namespace {

// Null entries are dropped here and the order of the others is kept.
tEditorVector<cEditorChainNode*> ToList(const std::vector<cEditorChainNode*>& nodes)
{
    tEditorVector<cEditorChainNode*> out;
    for (cEditorChainNode* node : nodes)
        if (node)
            out.push_back(node);
    return out;
}

// Lists a node's part before those of its children. A node without a part adds nothing, but its
// children are still visited.
void CollectParts(const cEditorChainNode* node, std::vector<cEditorRigblock*>& out)
{
    if (!node)
        return;
    if (node->mpPart)
        out.push_back(node->mpPart);
    for (const cEditorChainNode* child : node->mChildren)
        CollectParts(child, out);
}

// The largest drop of the node's subtree below the root height (never below 0).
float LargestDrop(const cEditorChainNode* node, float rootHeight)
{
    if (!node)
        return 0.0f;
    // The root height is passed down unchanged, so drops are measured from the root and not from
    // the parent. With the root at 2.0 and nodes at 1.5 and 0.25 the drops are 0.5 and 1.75, and
    // 1.75 is returned.
    float drop = std::max(0.0f, rootHeight - node->mRest[2]);
    for (const cEditorChainNode* child : node->mChildren)
        drop = std::max(drop, LargestDrop(child, rootHeight));
    return drop;
}

// Rest and start both take the part's position. A node without a part keeps its old values while
// its children are still updated.
void TakeRest(cEditorChainNode* node)
{
    if (!node)
        return;
    if (node->mpPart)
        for (int i = 0; i < 3; ++i)
            node->mRest[i] = node->mStart[i] = node->mpPart->mPosition[i];
    for (cEditorChainNode* child : node->mChildren)
        TakeRest(child);
}

// Moves a whole subtree by one offset, so the rest differences inside it, which CarryByRest works
// from, stay the same.
void ShiftRest(cEditorChainNode* node, const float d[3])
{
    if (!node)
        return;
    for (int i = 0; i < 3; ++i)
        node->mRest[i] += d[i];
    for (cEditorChainNode* child : node->mChildren)
        ShiftRest(child, d);
}

// Every descendant of the node placed at the node's target plus its rest offset from the node.
void CarryByRest(const cEditorChainNode* from, cEditorChainNode* node)
{
    for (cEditorChainNode* child : node->mChildren)
    {
        if (!child)
            continue;
        // Measured from the starting node, not the direct parent, so any earlier bend in the
        // targets between them is overwritten. With the starting node at rest 1 and target 5, a
        // child at rest 3 gets target 7.
        for (int i = 0; i < 3; ++i)
            child->mTarget[i] = from->mTarget[i] + (child->mRest[i] - from->mRest[i]);
        CarryByRest(from, child);
    }
}

} // namespace

// Returns null for a null part or when the chain comes out empty. Otherwise the caller owns the
// adapter and ends it with Destroy. Build takes the opposite sense of findLimbRoot.
cEditorChainAdapter* cEditorChainAdapter::Make(cEditorRigblock* part, bool findLimbRoot)
{
    if (!part)
        return nullptr;
    auto* adapter = new cEditorChainAdapter;
    adapter->mChain.Build(part, !findLimbRoot, false);
    if (adapter->mChain.IsEmpty())
    {
        delete adapter;
        return nullptr;
    }
    return adapter;
}

cEditorChainNode* cEditorChainAdapter::GetNode(const cEditorRigblock* part)
{
    return part ? mChain.FindNode(part) : nullptr;
}

cEditorRigblock* cEditorChainAdapter::GetRootPart() { return mChain.mpRootPart; }

std::vector<cEditorRigblock*> cEditorChainAdapter::GetParts()
{
    std::vector<cEditorRigblock*> parts;
    CollectParts(mChain.mpRootNode, parts);
    return parts;
}

cEditorRigblock* cEditorChainAdapter::GetAnchorPart() { return nullptr; }

float cEditorChainAdapter::GetLowestAllowedHeight()
{
    // The root stands at least as high as its lowest node hangs below it, so that no node of
    // the rest layout goes below the floor.
    const cEditorChainNode* root = mChain.mpRootNode;
    return root ? LargestDrop(root, root->mRest[2]) : 0.0f;
}

// The part argument is ignored: the whole chain is taken again from its root.
void cEditorChainAdapter::SetRestPose(cEditorRigblock*)
{
    // The parts' current layout becomes the rest, and the targets start from it again.
    TakeRest(mChain.mpRootNode);
    mChain.ResetTargets(mChain.mpRootNode, false);
    mChain.RefreshSides();
}

void cEditorChainAdapter::RefreshTwinsExcept(cEditorRigblock* part) { mChain.UpdateTwinVisibility(part); }

void cEditorChainAdapter::FinishParts() {}

void cEditorChainAdapter::RefreshSides() { mChain.RefreshSides(); }

void cEditorChainAdapter::Clear() { mChain.Clear(); }

void cEditorChainAdapter::Destroy() { delete this; }

void cEditorChainAdapter::ResetTargets(bool realign)
{
    cEditorChainNode* root = mChain.mpRootNode;
    // Without a root node or root part there is nothing to align to, so this falls back to the
    // plain reset.
    if (!realign || !root || !mChain.mpRootPart)
    {
        mChain.ResetTargets(root, false);
        return;
    }
    // The rest layout carried onto the root part where it stands now.
    const float* at = mChain.mpRootPart->mPosition;
    for (int i = 0; i < 3; ++i)
        root->mTarget[i] = at[i];
    CarryByRest(root, root);
    // Worked out before ShiftRest, which changes the root's rest. With the root at rest (0, 0, 1)
    // and its part at (2, 0, 1) the offset is (2, 0, 0); a child at rest (0, 0, 0.25) ends with
    // both rest and target at (2, 0, 0.25).
    const float d[3] = {at[0] - root->mRest[0], at[1] - root->mRest[1], at[2] - root->mRest[2]};
    ShiftRest(root, d);
    mChain.RefreshSides();
}

// Descendants follow rigidly and ancestors stay put. Only targets are written here, not the parts'
// positions.
void cEditorChainAdapter::SetNodeTarget(cEditorChainNode* node, const float target[3])
{
    if (!node || !target)
        return;
    for (int i = 0; i < 3; ++i)
        node->mTarget[i] = target[i];
    CarryByRest(node, node);
}

// For a node whose target was already written directly, as CopyMirrored does: its descendants are
// placed around it again.
void cEditorChainAdapter::PropagateTarget(cEditorChainNode* node)
{
    if (node)
        CarryByRest(node, node);
}

void cEditorChainAdapter::ShiftTargets(cEditorChainNode* node, const float offset[3])
{
    if (node && offset)
        node->OffsetChildTargets(offset);
}

bool cEditorChainAdapter::SnapToCentreLine(const std::vector<cEditorChainNode*>& nodes)
{
    return mChain.CheckCentreSnapList(ToList(nodes));
}

void cEditorChainAdapter::SnapToSides(const std::vector<cEditorChainNode*>& nodes)
{
    // Kept as a named list because the call takes its address.
    const tEditorVector<cEditorChainNode*> list = ToList(nodes);
    mChain.SnapListToSides(&list);
}

bool cEditorChainAdapter::ClampTargets(const std::vector<cEditorChainNode*>& nodes)
{
    return mChain.ClampList(ToList(nodes));
}

bool cEditorChainAdapter::ClampAll(bool free) { return mChain.ClampAll(free); }

void cEditorChainAdapter::Solve() { mChain.Solve(); }

void cEditorChainAdapter::SettleJoints() { mChain.SettleEnds(); }

void cEditorChainAdapter::GroundJoints(bool free) { mChain.DropEnds(free); }

void cEditorChainAdapter::GroundEnds(bool free) { mChain.LiftLowEnds(free); }

void cEditorChainAdapter::ApplyToParts() { mChain.ApplyAll(); }

void cEditorChainAdapter::UpdateAttachments()
{
    // The parts pinned to a chain part's surface (not in the chain themselves) go back to their
    // pinned points, unless the chain part stays out of mirroring.
    const std::vector<cEditorRigblock*> parts = GetParts();
    for (cEditorRigblock* part : parts)
    {
        if (part->HasFlag(cEditorRigblock::kFlagAsymmetric) || part->HasFlag(cEditorRigblock::kFlagAsymmetricInherited))
            continue;
        const tEditorVector<cEditorRigblock*> children = part->GetChildren();
        for (cEditorRigblock* child : children)
            if (child && !mChain.FindNode(child))
                child->ReattachToParent(true);
    }
}

void cEditorChainAdapter::FlipSide(const std::vector<cEditorChainNode*>&, bool) {}

void cEditorChainAdapter::FlipSidePart(cEditorRigblock*, bool) {}

// Moves the rest of the part's node onto the part's position and shifts its descendants by the
// same amount; targets and start positions are left alone. With the part at x 4 and the node's
// rest at 3, a child at rest 5 moves to 6. A part outside the chain is ignored.
void cEditorChainAdapter::RebaseRest(cEditorRigblock* part)
{
    cEditorChainNode* node = GetNode(part);
    if (!node)
        return;
    const float d[3] = {part->mPosition[0] - node->mRest[0], part->mPosition[1] - node->mRest[1],
                        part->mPosition[2] - node->mRest[2]};
    ShiftRest(node, d);
}

int cEditorChainAdapter::GetJointCount() { return mChain.GetEndCount(); }

std::vector<cEditorChainNode*> cEditorChainAdapter::ListSideLinks() { return {}; }

void cEditorChainAdapter::RelinkToParent(cEditorChainNode*) {}

void cEditorChainAdapter::CopyMirrored(const cEditorChainNode* from, cEditorChainNode* onto)
{
    // Copying a node onto itself would flip it to the other side.
    if (!from || !onto || from == onto)
        return;
    for (int i = 0; i < 3; ++i)
    {
        // Mirrors across the plane x = 0: a target of (1.5, 2, 3) becomes (-1.5, 2, 3). Only this
        // node's target and rest offset are written, so its descendants and its rest position stay
        // as they were.
        const float sign = i == 0 ? -1.0f : 1.0f;
        onto->mTarget[i] = sign * from->mTarget[i];
        onto->mRestOffset[i] = sign * from->mRestOffset[i];
    }
}

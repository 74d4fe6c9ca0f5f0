/*
 * Keeps a tree of nodes that parallels a chain of connected parts, with a target, start and rest
 * position for each node. Build picks the root part, finds the part at the chain's end, measures
 * the reach and creates the nodes; Refresh and Reanchor then bring the stored positions back in
 * line with the root part after it moves. The mirroring methods flip node positions across x, and
 * can flip the parts with them. The tree owns its nodes but merely points at the parts, so a
 * change in which parts belong to the chain calls for another Build.
 */
#include "editor/model/handles/EditorChain.h"

#include "editor/model/placement/ModelPartOperations.h"
#include "editor/model/placement/SymmetricTwins.h"
#include "editor/parts/EditorRigblock.h"

#include <cmath>
#include <functional>

namespace {

// A child part without this flag gets no node, and neither does anything below it.
constexpr int kFlagChainContinues = 31;

bool IsAsymmetric(const cEditorRigblock* part) { return part && part->TestFlags57Or58(); }

void FreeNode(cEditorChainNode* node)
{
    if (!node)
        return;
    // Children go first, because the list that leads to them is destroyed with the node.
    for (cEditorChainNode* child : node->mChildren)
        FreeNode(child);
    delete node;
}

// Depth first, pre-order.
void Walk(cEditorChainNode* node, const std::function<void(cEditorChainNode*)>& visit)
{
    if (!node)
        return;
    visit(node);
    // The child list is read after the visit, so a visitor must not delete the node it is given.
    for (cEditorChainNode* child : node->mChildren)
        Walk(child, visit);
}

void Copy(const float from[3], float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = from[i];
}

} // namespace

cEditorChain::~cEditorChain() { Clear(); }

void cEditorChain::FreeTree()
{
    FreeNode(mpRootNode);
    mpRootNode = nullptr;
    // These lists point into the tree just deleted, so they have to be emptied along with it.
    mEnds45.clear();
    mEnds44.clear();
}

// Drops the tree and the references to parts without deleting the parts; mSide and mReach keep
// their last values.
void cEditorChain::Clear()
{
    FreeTree();
    mDescendants.Clear();
    mpRootPart = nullptr;
    mpChainEnd = nullptr;
    mpEndPart = nullptr;
}

int32_t cEditorChain::Build(cEditorRigblock* part, bool useP, bool useHome)
{
    if (!part)
    {
        // The existing nodes stay, but without a root part Refresh and Reanchor return at once.
        mpRootPart = nullptr;
        return 0;
    }
    cEditorRigblock* root = nullptr;
    if (useP)
        root = part;
    else if (part->HasFlag(45) && IsAsymmetric(part))
    {
        // Climbs to the top of an unbroken run of asymmetric parts. For an end part under segments
        // S1 and S2 on a symmetric body, the root starts at S1, moves to S2 and stops there, since
        // the body is not asymmetric. If the direct parent is symmetric, it becomes the root
        // itself.
        root = part->GetParent();
        while (root && IsAsymmetric(root) && root->GetParent() && IsAsymmetric(root->GetParent()) &&
               (root->HasFlag(cEditorRigblock::kFlagSegment) || root->HasFlag(8)))
            root = root->GetParent();
    }
    else
        root = cEditorRigblock::GetFlag8Or11ChainTop(part);
    if (!root)
    {
        // Nothing to hang the chain from: it stays empty, and solving it does nothing.
        Clear();
        mSide = 0;
        return 0;
    }
    mpRootPart = root;
    // Searches below mpRootPart, so the root must be set first; ReachFromRoot in turn needs the
    // end parts found here.
    FindEndParts(part);
    mDescendants.Clear();
    CollectDescendants(mpRootPart, mDescendants);
    mReach = ReachFromRoot();
    // BuildNode appends to the end lists, so the old tree and its entries have to go first.
    FreeTree();
    mpRootNode = BuildNode(mpRootPart, nullptr, useHome);
    return RefreshSides();
}

void cEditorChain::FindEndParts(cEditorRigblock* part)
{
    if (!part)
        return;
    // A part that is itself an end is taken directly. mpChainEnd then keeps its former value,
    // which GetReachPoint does not consult while mpEndPart is set.
    if (!part->mCapabilities.empty() && (part->HasFlag(45) || part->HasFlag(44)))
    {
        mpEndPart = part;
        return;
    }
    mpChainEnd = cEditorRigblock::FindFlag11ChainEndInSubtree(mpRootPart);
    // An end with flag 45 is preferred, and flag 44 is tried when there is none. Both searches
    // cover the whole chain from the root, not just the part passed in.
    mpEndPart = cEditorRigblock::FindFlag45InSubtree(mpRootPart);
    if (!mpEndPart)
        mpEndPart = cEditorRigblock::FindFlag44InSubtree(mpRootPart);
}

// Straight-line distance, not the length along the parts: a root at (0,0,5) and an end at (3,0,1)
// give 5. With no end found, the distance is measured to the origin.
float cEditorChain::ReachFromRoot() const
{
    if (!mpRootPart)
        return 0;
    float reach[3];
    GetReachPoint(reach);
    const float d[3] = {reach[0] - mpRootPart->mPosition[0], reach[1] - mpRootPart->mPosition[1],
                        reach[2] - mpRootPart->mPosition[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

cEditorChainNode* cEditorChain::BuildNode(cEditorRigblock* part, cEditorChainNode* parent, bool useHome)
{
    auto* node = new cEditorChainNode;
    node->mpPart = part;
    node->mpParent = parent;
    // All three positions start out equal; the home position is used only if asked for and
    // present, otherwise the current one.
    const float* from = useHome && part->HasHomePosition() ? part->GetHomePosition() : part->mPosition;
    Copy(from, node->mTarget);
    Copy(from, node->mStart);
    Copy(from, node->mRest);
    const bool has45 = part->HasFlag(45);
    const bool has44 = part->HasFlag(44);
    if (has45)
    {
        node->mKind = cEditorChainNode::kKindJoint;
        mEnds45.push_back(node);
    }
    // A part with both flags is entered in both end lists but keeps the joint kind.
    if (has44)
    {
        mEnds44.push_back(node);
        if (!has45)
            node->mKind = cEditorChainNode::kKindEnd;
    }
    if (!has45 && !has44)
    {
        cEditorRigblock* end = cEditorRigblock::FindFlag45InSubtree(part);
        if (!end)
            end = cEditorRigblock::FindFlag44InSubtree(part);
        const bool aboveJoint = end && end->HasFlag(45) && !end->HasFlag(44);
        const cEditorRigblock* parentPart = part->GetParent();
        const bool chainStart = !parentPart || !parentPart->HasFlag(cEditorRigblock::kFlagSegment);
        // Gives 2 to 5: 2 if the end found below has flag 45 without 44, otherwise 3, plus 2 when
        // the parent is absent or not a segment. A first part above a pure 45 end gets 4, while a
        // later one above a 44 end gets 3.
        node->mKind = (aboveJoint ? 2 : 3) + (chainStart ? 2 : 0);
    }
    for (cEditorRigblock* child : part->GetChildren())
        if (child && child->HasFlag(kFlagChainContinues))
            node->mChildren.push_back(BuildNode(child, node, useHome));
    return node;
}

int32_t cEditorChain::RefreshSides()
{
    if (!mpRootPart)
        return mSide;
    CollectDescendants(mpRootPart, mDescendants);
    mpRootPart->SetSide(mpRootPart->ComputeSide());
    for (cEditorRigblock* part : mDescendants.Parts())
        part->SetSide(part->ComputeSide());
    // Read after the sides have been recomputed, so that the chain reports the new side; the root
    // stands in when there is no end part.
    mSide = mpEndPart ? mpEndPart->GetSide() : mpRootPart->GetSide();
    return mSide;
}

// Updates end parts, reach, descendants and positions but reuses the existing nodes. mRest is left
// alone, so it still holds the positions from Build apart from any mirroring.
void cEditorChain::Refresh(cEditorRigblock* part)
{
    if (!mpRootPart || !mpRootNode)
        return;
    FindEndParts(part);
    mReach = ReachFromRoot();
    mDescendants.Clear();
    CollectDescendants(mpRootPart, mDescendants);
    ResetTargets(mpRootNode, true);
    // How far the root part has moved from its stored start; shifting the whole tree by it
    // preserves the offsets between nodes.
    const float d[3] = {mpRootPart->mPosition[0] - mpRootNode->mStart[0], mpRootPart->mPosition[1] - mpRootNode->mStart[1],
                        mpRootPart->mPosition[2] - mpRootNode->mStart[2]};
    TranslateStart(mpRootNode, d);
    RefreshSides();
}

// Does the positional half of Refresh: the end parts and the reach stay as they were.
void cEditorChain::Reanchor(bool relative)
{
    if (!mpRootPart || !mpRootNode)
        return;
    ResetTargets(mpRootNode, relative);
    const float d[3] = {mpRootPart->mPosition[0] - mpRootNode->mStart[0], mpRootPart->mPosition[1] - mpRootNode->mStart[1],
                        mpRootPart->mPosition[2] - mpRootNode->mStart[2]};
    TranslateStart(mpRootNode, d);
    RefreshSides();
}

cEditorChainNode* cEditorChain::FindNode(const cEditorRigblock* part) const
{
    cEditorChainNode* found = nullptr;
    Walk(mpRootNode, [&](cEditorChainNode* node) {
        // The first match in pre-order is kept; the walk still runs to the end.
        if (!found && node->mpPart == part)
            found = node;
    });
    return found;
}

void cEditorChain::GetReachPoint(float out[3]) const
{
    if (mpEndPart)
    {
        Copy(mpEndPart->mPosition, out);
        return;
    }
    if (mpChainEnd)
    {
        const Matrix3& r = mpChainEnd->mOrientation;
        for (int i = 0; i < 3; ++i)
        {
            float turned = 0;
            // Turns the end's scaled local offset into model space as a row vector times the
            // orientation. An offset of (0,0,2) at scale 0.5 with no rotation adds 1 along z.
            for (int k = 0; k < 3; ++k)
                turned += mpChainEnd->mOffset[k] * mpChainEnd->mScale * r.Row(k)[i];
            out[i] = mpChainEnd->mPosition[i] + turned;
        }
        return;
    }
    out[0] = out[1] = out[2] = 0;
}

// Largest distance in z from the root's rest position down to an end: a root at 5 with ends at 1
// and 2 gives 4. Ends above the root count as 0, as does an empty tree.
float cEditorChain::GetMaxEndDrop() const
{
    float drop = 0;
    if (!mpRootNode)
        return drop;
    for (const auto* list : {&mEnds45, &mEnds44})
        for (const cEditorChainNode* node : *list)
            drop = std::fmax(drop, mpRootNode->mRest[2] - node->mRest[2]);
    return drop;
}

void cEditorChain::CollectAsymmetricNodes(tEditorVector<cEditorChainNode*>& out) const
{
    const std::function<void(cEditorChainNode*)> visit = [&](cEditorChainNode* node) {
        if (!node)
            return;
        if (IsAsymmetric(node->mpPart))
        {
            out.push_back(node);
            // Stops at the topmost asymmetric node of each branch, so nodes beneath it are not
            // reported separately. Results are appended to whatever the list already holds.
            return;
        }
        for (cEditorChainNode* child : node->mChildren)
            visit(child);
    };
    visit(mpRootNode);
}

void cEditorChain::TranslateStart(cEditorChainNode* node, const float d[3])
{
    if (!node || !node->mpPart)
        return;
    for (int i = 0; i < 3; ++i)
        node->mStart[i] += d[i];
    for (cEditorChainNode* child : node->mChildren)
        TranslateStart(child, d);
}

void cEditorChain::ResetTargets(cEditorChainNode* node, bool relative)
{
    if (!node || !node->mpPart)
        return;
    if (node == mpRootNode || !relative || !mpRootPart || !mpRootNode)
        Copy(node->mpPart->mPosition, node->mTarget);
    else
        for (int i = 0; i < 3; ++i)
            node->mTarget[i] = mpRootPart->mPosition[i] + (node->mStart[i] - mpRootNode->mStart[i]);
    // Children are always placed relative to the root, whatever was passed for the first node.
    for (cEditorChainNode* child : node->mChildren)
        ResetTargets(child, true);
}

// Moves the starts of this node and its subtree only. Their offsets from the root change with it,
// and later relative targets follow the new offsets.
void cEditorChain::TranslateStartToPart(const cEditorRigblock* part)
{
    cEditorChainNode* node = part ? FindNode(part) : nullptr;
    if (!node)
        return;
    const float d[3] = {part->mPosition[0] - node->mStart[0], part->mPosition[1] - node->mStart[1],
                        part->mPosition[2] - node->mStart[2]};
    TranslateStart(node, d);
}

void cEditorChain::ReSideChildParts()
{
    Walk(mpRootNode, [](cEditorChainNode* node) {
        if (!node->mpPart || IsAsymmetric(node->mpPart))
            return;
        // Loops over a copy, so the iteration holds even if switching sides changes the part's own
        // child list. It covers all direct children, including those that have no node.
        const tEditorVector<cEditorRigblock*> children = node->mpPart->GetChildren();
        for (cEditorRigblock* child : children)
            if (child)
                child->SwitchSide(child->ComputeSide(), false, false, true, nullptr);
    });
}

// Stores the current positions as home positions, which a later Build with useHome starts from.
void cEditorChain::SetHomePositions()
{
    Walk(mpRootNode, [](cEditorChainNode* node) {
        if (node->mpPart)
            node->mpPart->SetHomePosition(node->mpPart->mPosition[0], node->mpPart->mPosition[1],
                                          node->mpPart->mPosition[2]);
    });
}

void cEditorChain::ResetHomePositions()
{
    Walk(mpRootNode, [](cEditorChainNode* node) {
        if (node->mpPart)
            node->mpPart->ResetHomePosition();
    });
}

void cEditorChain::RefreshPartHandleBounds()
{
    Walk(mpRootNode, [](cEditorChainNode* node) {
        if (node->mpPart)
            node->mpPart->RefreshHandleBoundsMirrored();
    });
}

void cEditorChain::UpdateTwinVisibility(const cEditorRigblock* part)
{
    Walk(mpRootNode, [part](cEditorChainNode* node) {
        // Skips the node whose twin is the given part. The leading :: is needed, since the plain
        // name would find this member function instead of the free one.
        if (node->mpPart && node->mpPart->GetTwin() != part)
            ::UpdateTwinVisibility(node->mpPart, true);
    });
}

void cEditorChain::MirrorChain(const tEditorVector<cEditorChainNode*>* exclude, bool skipParts)
{
    if (!mpRootNode)
        return;
    // Uses the root's start x as the plane, so it must run before the starts are negated below.
    if (!skipParts && mpRootPart)
        mpRootPart->ReflectSubtreeAcrossPlane(mpRootNode->mStart[0], false, false);
    Walk(mpRootNode, [&](cEditorChainNode* node) {
        bool excluded = false;
        if (exclude)
            for (const cEditorChainNode* other : *exclude)
                excluded = excluded || other == node;
        else
            excluded = node == mpRootNode;
        if (!excluded && !IsAsymmetric(node->mpPart))
            node->mTarget[0] = -node->mTarget[0];
    });
    // Starts and rests flip for the excluded nodes too. Asymmetric nodes are passed over, but the
    // walk still reaches their children.
    Walk(mpRootNode, [](cEditorChainNode* node) {
        if (IsAsymmetric(node->mpPart))
            return;
        node->mStart[0] = -node->mStart[0];
        node->mRest[0] = -node->mRest[0];
    });
    RefreshSides();
}

void cEditorChain::ReflectChain(cEditorRigblock* part, bool skipParts)
{
    if (!part || !mpRootNode)
        return;
    if (!skipParts && mpRootPart)
        mpRootPart->ReflectSubtreeAcrossPlane(part->mPosition[0], false, false);
    // Targets reflect about the root's own target: with x at 1, a target at 3 moves to -1, and the
    // root stays where it is.
    const float x = mpRootNode->mTarget[0];
    const std::function<void(cEditorChainNode*)> reflect = [&](cEditorChainNode* node) {
        // Ends the branch here, so targets below an asymmetric node stay put, unlike in
        // MirrorChain.
        if (!node || IsAsymmetric(node->mpPart))
            return;
        node->mTarget[0] = 2 * x - node->mTarget[0];
        for (cEditorChainNode* child : node->mChildren)
            reflect(child);
    };
    reflect(mpRootNode);
    // Starts and rests are negated about x = 0, not about the root's target, and this walk does
    // continue below asymmetric nodes.
    Walk(mpRootNode, [](cEditorChainNode* node) {
        if (IsAsymmetric(node->mpPart))
            return;
        node->mStart[0] = -node->mStart[0];
        node->mRest[0] = -node->mRest[0];
    });
    // Records the transforms once the reflection is done; sides are not recomputed here, so mSide
    // keeps its value.
    SnapshotRigblockTransforms(mpRootPart, mDescendants.Parts());
}

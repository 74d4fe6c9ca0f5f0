// The chain's solver: side snaps, floor and volume clamps, following a dragged end, muscle scale
// changes along the chain and writing the targets back into the parts.

#include "editor/model/handles/EditorChain.h"

#include "editor/model/placement/ModelPartOperations.h"
#include "editor/model/placement/OrientationFrames.h"
#include "editor/model/placement/StretchAndScale.h"
#include "editor/parts/EditorRigblock.h"

#include <cfloat>
#include <cmath>

namespace {

float Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The order of the two tests settles crossed limits: Clamp(1, 3, 2) is first raised to 3 and then
// cut to 2, where std::clamp would be undefined. A NaN passes through, as both comparisons fail.
float Clamp(float v, float lo, float hi)
{
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}

} // namespace

// Asks the root first, then the nodes in mEnds45, then those in mEnds44, and takes the first
// non-zero sign. The result is 0 without a root, and also when no asked node has a side.
int32_t cEditorChain::GetChainSide() const
{
    if (!mpRootNode)
        return 0;
    if (const int32_t s = mpRootNode->GetSideSign(true))
        return s;
    for (const auto* list : {&mEnds45, &mEnds44})
        for (const cEditorChainNode* node : *list)
            if (const int32_t s = node->GetSideSign(true))
                return s;
    return 0;
}

// Snaps a whole subtree, parent before children, by each node's own target x rather than by
// GetChainSide. The recursive call stands left of the || so that it still runs once changed is
// true; swapped, the first change would keep the remaining children from being snapped.
bool cEditorChain::SnapSides(cEditorChainNode* node)
{
    if (!node)
        return false;
    bool changed = node->SnapTargetToSide(ChainSideSign(node->mTarget[0]));
    for (cEditorChainNode* child : node->mChildren)
        changed = SnapSides(child) || changed;
    return changed;
}

// Treats just the listed nodes and does not go down to their children, unlike SnapSides. A null
// list and null entries are accepted.
bool cEditorChain::SnapListToSides(const tEditorVector<cEditorChainNode*>* nodes)
{
    if (!nodes || nodes->empty())
        return false;
    bool changed = false;
    for (cEditorChainNode* node : *nodes)
        if (node)
            changed = node->SnapTargetToSide(ChainSideSign(node->mTarget[0])) || changed;
    return changed;
}

bool cEditorChain::CheckCentreSnapList(const tEditorVector<cEditorChainNode*>& nodes)
{
    bool snapped = false;
    for (cEditorChainNode* node : nodes)
        if (node)
            snapped = node->CheckCentreSnap() || snapped;
    return snapped;
}

// Nodes whose centre side is 0 are left alone. The others try the centre snap first, and those
// that CheckCentreSnap turns down go to the side of the chain as a whole, not the side of their
// own x.
void cEditorChain::FixSides(cEditorChainNode* node)
{
    if (!node)
        return;
    if (node->GetCentreSide() != 0 && !node->CheckCentreSnap())
        node->SnapTargetToSide(GetChainSide());
    for (cEditorChainNode* child : node->mChildren)
        FixSides(child);
}

bool cEditorChain::ClampTargets(cEditorChainNode* node, bool skip)
{
    if (!node)
        return false;
    bool changed = node->ClampTarget(skip);
    for (cEditorChainNode* child : node->mChildren)
        changed = ClampTargets(child, skip) || changed;
    return changed;
}

bool cEditorChain::ClampList(const tEditorVector<cEditorChainNode*>& nodes)
{
    bool changed = false;
    for (cEditorChainNode* node : nodes)
        if (node)
            changed = node->ClampTarget(false) || changed;
    return changed;
}

// Sets the targets unconditionally, so an end above its minimum height comes down and one below it
// comes up. Entries are not tested for null: mEnds45 must hold none.
void cEditorChain::DropEnds(bool alsoParts)
{
    for (cEditorChainNode* node : mEnds45)
    {
        node->GetMinHeightPoint(node->mTarget);
        if (alsoParts && node->mpPart)
            node->mpPart->SetPosition(node->mTarget);
    }
}

void cEditorChain::LiftLowEnds(bool alsoParts)
{
    for (cEditorChainNode* node : mEnds44)
    {
        if (!(node->GetLowestZ() < 0))
            continue;
        node->GetMinHeightPoint(node->mTarget);
        if (alsoParts && node->mpPart)
            node->mpPart->SetPosition(node->mTarget);
    }
}

// Propagating one end also shifts the other children of its ancestors, which can carry an end
// settled earlier off its height. The closing DropEnds and LiftLowEnds put the heights right
// again, without touching the parts.
void cEditorChain::SettleEnds()
{
    for (cEditorChainNode* node : mEnds45)
    {
        node->GetMinHeightPoint(node->mTarget);
        PropagateFromEnd(node, node, nullptr, true);
    }
    DropEnds(false);
    LiftLowEnds(false);
}

// Climbs from start to the root and re-places each node on the way so that it keeps its share of
// the line from the root to the moved end. The root and the moved node itself keep their targets.
// The rest positions give the proportions and the current targets give the new line, so
// moved->mTarget must be set before the call.
void cEditorChain::PropagateFromEnd(cEditorChainNode* start, cEditorChainNode* moved, cEditorChainNode* skipChild,
                                    bool onCentreRule)
{
    cEditorChainNode* root = mpRootNode;
    if (!root || !moved)
        return;
    for (cEditorChainNode* p = start; p; p = p->mpParent)
    {
        if (p != moved && p != root)
        {
            // A node already on the centre plane stays there: x is dropped from the line and from
            // its new target. The node of mpEndPart is exempt and may leave the plane.
            const bool onCentre = onCentreRule && std::fabs(p->mTarget[0]) < 0.001f;
            const bool useX = !onCentre || p->mpPart == mpEndPart;
            float d[3], rel[3], v[3];
            for (int i = 0; i < 3; ++i)
            {
                d[i] = moved->mRest[i] - root->mRest[i];
                rel[i] = p->mRest[i] - root->mRest[i];
                v[i] = moved->mTarget[i] - root->mTarget[i];
            }
            const float l0 = Length(d) + 1e-12f;
            float n[3] = {d[0] / l0, d[1] / l0, d[2] / l0};
            const float m = Dot(n, rel);
            float j[3] = {m * n[0], m * n[1], m * n[2]};
            float s = Length(j) + 1e-12f;
            // A node that rests behind the root, seen from the moved end, gets a negative distance
            // and so lands on the far side of the root again.
            if (m < 0)
                s = -s;
            if (!useX)
                v[0] = 0;
            const float l1 = Length(v);
            const float ratio = (l1 + 1e-12f) / l0;
            // With the dragged end's target on the root's there is no direction: V / L1 counts
            // as zero.
            float along[3] = {0, 0, 0};
            if (l1 > 0)
                for (int i = 0; i < 3; ++i)
                    along[i] = v[i] / l1 * (s * ratio);
            float target[3];
            // Rest offset from the line, plus the scaled distance along the new line. With the
            // root at the origin, the end resting at (0,0,4) and now at (0,0,8), a node resting at
            // (1,0,2) has m = 2 and ratio = 2: its offset (1,0,0) plus (0,0,4) gives (1,0,4).
            for (int i = 0; i < 3; ++i)
                target[i] = p->mRest[i] - (root->mRest[i] + j[i]) + along[i] + root->mTarget[i];
            if (!useX)
                target[0] = 0;
            const float delta[3] = {target[0] - p->mTarget[0], target[1] - p->mTarget[1], target[2] - p->mTarget[2]};
            for (int i = 0; i < 3; ++i)
                p->mTarget[i] = target[i];
            // Side branches move by the same delta as their parent. The child the climb came from
            // is skipped, as its target has already been set.
            for (cEditorChainNode* child : p->mChildren)
            {
                if (!child || child == skipChild)
                    continue;
                const float to[3] = {child->mTarget[0] + delta[0], child->mTarget[1] + delta[1],
                                     child->mTarget[2] + delta[2]};
                child->SetTarget(to);
            }
        }
        onCentreRule = true;
        skipChild = p;
    }
}

void cEditorChain::MoveEndTo(cEditorChainNode* node, float x, float y, float z)
{
    if (!node)
        return;
    node->SetTargetPoint(x, y, z);
    PropagateFromEnd(node, node, nullptr, true);
}

// Siblings under one parent share a single muscle scale, so a change to one part is written to all
// of them and must fit their common range.
void cEditorChain::ChangeMuscleScale(cEditorRigblock* part, float delta)
{
    cEditorChainNode* node = part ? FindNode(part) : nullptr;
    if (!node)
        return;
    cEditorChainNode* parentNode = node->mpParent;
    float lo = part->mMinSize, hi = part->mMaxSize;
    cEditorRigblock* parentPart = parentNode ? parentNode->mpPart : nullptr;
    if (parentNode)
    {
        // Intersects the ranges of the siblings that have a size handle, then the parent's. Ranges
        // 0.5 to 2 and 0.8 to 3 with a parent of 0.6 to 1.5 leave 0.8 to 1.5, so a base of 1.4
        // with delta 0.3 ends at 1.5.
        lo = FLT_MIN;
        hi = FLT_MAX;
        for (const cEditorChainNode* sibling : parentNode->mChildren)
            if (sibling && sibling->mpPart && sibling->mpPart->mpSizeHandle)
            {
                lo = std::fmax(lo, sibling->mpPart->mMinSize);
                hi = std::fmin(hi, sibling->mpPart->mMaxSize);
            }
        if (parentPart)
        {
            lo = std::fmax(lo, parentPart->mMinSize);
            hi = std::fmin(hi, parentPart->mMaxSize);
        }
    }
    // Crossing limits end at the upper one.
    const float v = Clamp(part->mBaseMuscleScale + delta, lo, hi);
    // Calls front(), so the callers below first check that the node has children.
    const auto firstChildScale = [](const cEditorChainNode* n) {
        return n->mChildren.front() && n->mChildren.front()->mpPart ? n->mChildren.front()->mpPart->mBaseMuscleScale
                                                                    : 1.0f;
    };
    // Without a parent part there is nothing to share: only this part is changed, though the
    // limits may still come from siblings when the parent node merely lacks a part.
    if (!parentNode || !parentPart)
    {
        if (!node->mChildren.empty() && part->HasFlag(cEditorRigblock::kFlagOwnSkin))
            node->StretchAttached(Clamp(v, part->mMinSize, part->mMaxSize), firstChildScale(node));
        part->SetBaseMuscleScaleMirrored(v);
        return;
    }
    parentNode->StretchAttached(parentPart->mBaseMuscleScale, Clamp(v, parentPart->mMinSize, parentPart->mMaxSize));
    for (cEditorChainNode* sibling : parentNode->mChildren)
        if (sibling && sibling->mpPart && !sibling->mChildren.empty() &&
            sibling->mpPart->HasFlag(cEditorRigblock::kFlagOwnSkin))
            sibling->StretchAttached(Clamp(v, sibling->mpPart->mMinSize, parentPart->mMaxSize),
                                     firstChildScale(sibling));
    for (cEditorChainNode* sibling : parentNode->mChildren)
        if (sibling && sibling->mpPart)
            sibling->mpPart->SetBaseMuscleScaleMirrored(v);
}

// Writes parents before children. A node without a part ends the descent, so its whole subtree is
// left as it is.
void cEditorChain::ApplyToParts(cEditorChainNode* node)
{
    if (!node || !node->mpPart)
        return;
    cEditorRigblock* part = node->mpPart;
    cEditorChainNode* visible = node->GetFirstVisibleChild();
    // A leaf keeps its part's position, apart from x on the centre plane. A node with a visible
    // child is turned and stretched to reach that child's target; one whose children are all
    // hidden is not moved here.
    if (node->mChildren.empty())
    {
        float pos[3] = {part->mPosition[0], part->mPosition[1], part->mPosition[2]};
        Matrix3 m = part->mBaseOrientation;
        if (part->HasFlag(44))
            Placement::FrameFromUpAndSide(m, node->GetChainFrame(cEditorChainNode::kPartPosition),
                                          ChainSideSign(node->mTarget[0]));
        if (node->IsOnCentre())
            pos[0] = 0;
        part->MoveTo(pos, m, false);
    }
    else if (visible)
    {
        float pos[3];
        const float* from = node->mpParent ? part->mPosition : node->mTarget;
        for (int i = 0; i < 3; ++i)
            pos[i] = from[i];
        const Matrix3 m = node->GetChainFrame(node->mpParent ? cEditorChainNode::kPartPosition : cEditorChainNode::kTarget);
        const float d[3] = {visible->mTarget[0] - pos[0], visible->mTarget[1] - pos[1], visible->mTarget[2] - pos[2]};
        const float len = Length(d);
        if (node->IsOnCentre())
            pos[0] = 0;
        part->MoveTo(pos, m, false);
        SetStretchFromLength(part, len, false);
        SnapshotRigblockTransforms(mpRootPart, mDescendants.Parts());
    }
    // The node counts as central but its part still computes a side: the part is moved to x 0 and
    // its orientation rebuilt from two axes with their x removed.
    if (node->GetSideSign(true) == 0 && part->ComputeSide() != 0)
    {
        const float* b = part->mBaseOrientation.m;
        float a[3] = {0, b[4], b[5]};
        float c[3] = {0, b[7], b[8]};
        // The small term avoids a division by zero when an axis pointed wholly along x. For (0.6,
        // 0, 0.8) the remaining (0, 0, 0.8) becomes (0, 0, 1), negated for a.
        const float la = std::sqrt(Dot(a, a) + 1e-8f);
        const float lc = std::sqrt(Dot(c, c) + 1e-8f);
        for (int i = 0; i < 3; ++i)
        {
            a[i] = -a[i] / la;
            c[i] /= lc;
        }
        Matrix3 m;
        Placement::FrameFromNormal(m, a, c);
        SnapshotRigblockTransforms(mpRootPart, mDescendants.Parts());
        const float pos[3] = {0, part->mPosition[1], part->mPosition[2]};
        part->MoveTo(pos, m, false);
    }
    for (cEditorChainNode* child : node->mChildren)
        ApplyToParts(child);
}

// Targets are finished before ApplyAll writes them to the parts. The sides are snapped twice
// because SettleEnds moves nodes between the ends and the root.
void cEditorChain::Solve()
{
    if (!mpEndPart || !mpRootNode)
        return;
    for (cEditorChainNode* child : mpRootNode->mChildren)
        SnapSides(child);
    SettleEnds();
    for (cEditorChainNode* child : mpRootNode->mChildren)
        SnapSides(child);
    ClampTargets(mpRootNode, false);
    // Clamping can move the ends off their minimum height, so they are dropped once more before
    // the parts are written.
    DropEnds(false);
    ApplyAll();
    UpdateTwinVisibility(mpRootPart);
    RefreshSides();
}

/*
 * Moves, measures and constrains the points of the nodes in a part chain. Rigid moves shift
 * mTarget through a subtree, measured either from the current targets or from mStart, and the side
 * tests, clamps and frames then read those targets. The walks recurse through mChildren, so they
 * depend on a tree without loops. Parts are changed by AddChild and RemoveChild, which relink
 * them, by CheckCentreSnap, which sets a flag, and by StretchAttached, which moves attached parts.
 * DetachChild has to run before ReattachChild, which reads the offsets it stores.
 */
#include "editor/model/handles/EditorChainNode.h"

#include "editor/model/EditorModel.h"
#include "editor/model/placement/OrientationFrames.h"
#include "editor/model/placement/PlacementGeometry.h"
#include "editor/parts/EditorRigblock.h"

#include "graphics/core/maths/Transform.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr int kFlagChainContinues = 31;
constexpr int kFlagSegment = 11;
// Compared with squared lengths, so it stands for a length of 1/256, about 0.004.
constexpr float kSmallSquare = 1.0f / 65536.0f; // 2^-16
constexpr float kZ[3] = {0, 0, 1};
constexpr float kX[3] = {1, 0, 0};

void Copy(const float from[3], float out[3])
{
    out[0] = from[0];
    out[1] = from[1];
    out[2] = from[2];
}

// A null part gives the origin, so callers can pass a part pointer without testing it.
void PartPosition(const cEditorRigblock* part, float out[3])
{
    if (part)
        Copy(part->mPosition, out);
    else
        out[0] = out[1] = out[2] = 0;
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(const float a[3], const float b[3], float out[3])
{
    // Built in a local first, so out may be the same array as a or b.
    const float c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    Copy(c, out);
}

void Scale(float v[3], float s)
{
    for (int i = 0; i < 3; ++i)
        v[i] *= s;
}

// The segment end of a part: its position plus its scaled end offset turned by its orientation.
void SegmentEnd(const cEditorRigblock* part, const float offset[3], float out[3])
{
    const Matrix3& r = part->mOrientation;
    for (int i = 0; i < 3; ++i)
    {
        float turned = 0;
        // Each offset component weights one row of the matrix, so the rows act as the part's own
        // axes.
        for (int k = 0; k < 3; ++k)
            turned += offset[k] * part->mScale * r.Row(k)[i];
        out[i] = part->mPosition[i] + turned;
    }
}

bool IsAsymmetric(const cEditorRigblock* part) { return part && part->TestFlags57Or58(); }

} // namespace

// The dead band keeps rounding noise near the mirror plane from choosing a side: 0.0005 gives 0,
// 0.002 gives 1.
int32_t ChainSideSign(float x)
{
    if (x < -0.001f)
        return -1;
    if (x > 0.001f)
        return 1;
    return 0;
}

void cEditorChainNode::GetOwnPoint(int32_t selector, float out[3]) const
{
    switch (selector)
    {
    case kTarget:
        Copy(mTarget, out);
        break;
    case kStart:
        Copy(mStart, out);
        break;
    case kRest:
        Copy(mRest, out);
        break;
    default:
        PartPosition(mpPart, out);
        break;
    }
}

void cEditorChainNode::GetParentPoint(int32_t selector, float out[3]) const
{
    if (!mpParent)
    {
        const cEditorRigblock* parentPart = mpPart ? mpPart->GetParent() : nullptr;
        PartPosition(parentPart ? parentPart : mpPart, out);
        return;
    }
    // Handled before the range test below, because kPartPosition lies inside that range but must
    // not reach the parent's GetOwnPoint, which would ignore flag 31.
    if (selector == kPartPosition)
    {
        const cEditorRigblock* parentPart = mpParent->mpPart;
        PartPosition(parentPart && parentPart->HasFlag(kFlagChainContinues) ? parentPart : mpPart, out);
        return;
    }
    if (selector < kTarget || selector > kRest)
    {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    mpParent->GetOwnPoint(selector, out);
}

void cEditorChainNode::GetChildPoint(int32_t selector, float out[3]) const
{
    // Takes the front child even when its part is hidden, unlike GetEndPoint, which looks for a
    // shown one.
    if (!mChildren.empty() && mChildren.front())
    {
        mChildren.front()->GetOwnPoint(selector, out);
        return;
    }
    if (mpPart && mpPart->HasFlag(kFlagSegment))
    {
        SegmentEnd(mpPart, mpPart->mEndVector, out);
        return;
    }
    // With the fallback (0, 0, -1), an own point of (1, 2, 3) gives (1, 2, 2.9), so the result
    // never coincides with the node at ordinary sizes.
    GetOwnPoint(selector, out);
    for (int i = 0; i < 3; ++i)
        out[i] += 0.1f * kChildPointFallback[i];
}

void cEditorChainNode::GetEndPoint(int32_t selector, float out[3]) const
{
    if (mChildren.empty())
    {
        if (mpPart && mpPart->HasFlag(kFlagSegment))
        {
            SegmentEnd(mpPart, mpPart->mOffset, out);
            return;
        }
        if (selector < kTarget || selector > kRest)
        {
            out[0] = out[1] = out[2] = 0;
            return;
        }
        // Raised where GetChildPoint lowers: (1, 2, 3) gives (1, 2, 3.1).
        GetOwnPoint(selector, out);
        out[2] += 0.1f;
        return;
    }
    if (selector < kTarget || selector > kRest)
    {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const cEditorChainNode* child = GetFirstVisibleChild();
    (child ? child : this)->GetOwnPoint(selector, out);
}

cEditorChainNode* cEditorChainNode::GetFirstVisibleChild() const
{
    for (cEditorChainNode* child : mChildren)
        if (child && child->mpPart && child->mpPart->IsShown())
            return child;
    return nullptr;
}

// Moves this node alone; the children keep their targets, where SetTarget would carry them along.
void cEditorChainNode::SetTargetPoint(float x, float y, float z)
{
    mTarget[0] = x;
    mTarget[1] = y;
    mTarget[2] = z;
}

// Targets and rest points stay as they are, so a later move measured from mStart sees the shift.
void cEditorChainNode::TranslateStartTree(float x, float y, float z)
{
    mStart[0] += x;
    mStart[1] += y;
    mStart[2] += z;
    for (cEditorChainNode* child : mChildren)
        if (child)
            child->TranslateStartTree(x, y, z);
}

void cEditorChainNode::OffsetTargets(const float d[3], bool fromTarget)
{
    // Chosen afresh in each node, so every node moves from its own point. Measuring from mStart
    // discards whatever was in the target before; measuring from mTarget adds to it.
    const float* from = fromTarget ? mTarget : mStart;
    for (int i = 0; i < 3; ++i)
        mTarget[i] = from[i] + d[i];
    for (cEditorChainNode* child : mChildren)
        if (child)
            child->OffsetTargets(d, fromTarget);
}

void cEditorChainNode::OffsetChildTargets(const float d[3])
{
    for (cEditorChainNode* child : mChildren)
        if (child)
            child->OffsetTargets(d, true);
}

// The move is measured from this node's start, not its previous target, so repeated calls during a
// drag do not accumulate. With a start z of 1 and p z of 3, a child that started at z 4 lands at
// 6, wherever its target was.
void cEditorChainNode::SetTarget(const float p[3])
{
    Copy(p, mTarget);
    const float d[3] = {p[0] - mStart[0], p[1] - mStart[1], p[2] - mStart[2]};
    for (cEditorChainNode* child : mChildren)
        if (child)
            child->OffsetTargets(d, false);
}

void cEditorChainNode::CarryTargets(const cEditorChainNode* reference)
{
    if (!reference)
        return;
    // The reference is left alone because the other nodes read its target during the walk. With
    // the reference at start x 1 and target x 5, a node with start x 3 goes to x 7.
    if (this != reference)
        for (int i = 0; i < 3; ++i)
            mTarget[i] = reference->mTarget[i] + (mStart[i] - reference->mStart[i]);
    for (cEditorChainNode* child : mChildren)
        if (child)
            child->CarryTargets(reference);
}

bool cEditorChainNode::SnapTargetToSide(int32_t side)
{
    if (side == 0 || !mpParent || !mpPart || IsAsymmetric(mpPart))
        return false;
    // The clamp works on a copy of x, so comparing it with the stored value shows whether the
    // target has to change.
    float x = mTarget[0];
    mpPart->ClampOffsetToSide(x, mTarget[1], mTarget[2], side);
    if (x == mTarget[0])
        return false;
    mTarget[0] = x;
    return true;
}

// The child is not freed and keeps its own subtree; whoever removes it has to attach it again or
// dispose of it.
void cEditorChainNode::RemoveChild(cEditorChainNode* child)
{
    const auto found = std::find(mChildren.begin(), mChildren.end(), child);
    if (!child || found == mChildren.end())
        return;
    mChildren.erase(found);
    // The part is taken from its actual parent part, which need not be this node's part.
    if (child->mpPart)
        if (cEditorRigblock* parentPart = child->mpPart->GetParent())
            parentPart->RemoveChildMirrored(child->mpPart);
    child->mpParent = nullptr;
}

// mpParent is left set, so the child still reads its parent points from this node while it is out
// of the child list.
void cEditorChainNode::DetachChild(cEditorChainNode* child)
{
    const auto found = std::find(mChildren.begin(), mChildren.end(), child);
    if (!child || found == mChildren.end())
        return;
    for (int i = 0; i < 3; ++i)
    {
        child->mTargetOffset[i] = child->mTarget[i] - mTarget[i];
        child->mStartOffset[i] = child->mStart[i] - mStart[i];
        child->mRestOffset[i] = child->mRest[i] - mRest[i];
    }
    mChildren.erase(found);
}

void cEditorChainNode::AddChild(cEditorChainNode* child)
{
    if (!child || child == this)
        return;
    // Leaving the old parent first keeps the node in a single child list. Adding a child that is
    // already here moves it to the back, which can change which child is at the front, and several
    // methods treat the front child specially.
    if (child->mpParent)
        child->mpParent->RemoveChild(child);
    mChildren.push_back(child);
    if (mpPart && child->mpPart)
        mpPart->AddChildMirrored(child->mpPart);
    child->mpParent = this;
}

// Needs an earlier DetachChild on the child, since the stored offsets start at zero and would put
// it on this node's own points.
void cEditorChainNode::ReattachChild(cEditorChainNode* child)
{
    if (!child || child == this)
        return;
    AddChild(child);
    float targetMove[3], startMove[3];
    for (int i = 0; i < 3; ++i)
    {
        // A move rather than a position, so the whole subtree keeps its shape. If this target is
        // now at x 5, the stored offset is 2 and the child is at x 3, the move is 4 and the child
        // ends at 7.
        targetMove[i] = mTarget[i] + child->mTargetOffset[i] - child->mTarget[i];
        startMove[i] = mStart[i] + child->mStartOffset[i] - child->mStart[i];
    }
    child->OffsetTargets(targetMove, true);
    child->TranslateStartTree(startMove[0], startMove[1], startMove[2]);
}

// Does not unlink the child from a previous parent, so it suits nodes that have none yet.
void cEditorChainNode::LinkChild(cEditorChainNode* child)
{
    if (!child || child == this)
        return;
    child->mpParent = this;
    mChildren.push_back(child);
}

int32_t cEditorChainNode::GetSideSign(bool deep) const
{
    const int32_t own = ChainSideSign(mTarget[0]);
    if (own != 0 || !deep)
        return own;
    // A centred node leans the way its first child points, before any deeper node is asked.
    if (!mChildren.empty() && mChildren.front())
        if (const int32_t s = ChainSideSign(mChildren.front()->mTarget[0] - mTarget[0]))
            return s;
    // Catches what the difference above misses: targets at x 0.0005 and 0.0012 differ by less than
    // 0.001, but the child alone counts as side 1.
    for (const cEditorChainNode* child : mChildren)
        if (child)
            if (const int32_t s = child->GetSideSign(true))
                return s;
    return 0;
}

// Looks at the first child at most, where GetSideSign searches the whole subtree.
int32_t cEditorChainNode::GetPartSideSign(bool deep) const
{
    if (!mpPart)
        return 0;
    const int32_t own = ChainSideSign(mpPart->mPosition[0]);
    if (own != 0 || !deep || mChildren.empty() || !mChildren.front() || !mChildren.front()->mpPart)
        return own;
    return ChainSideSign(mChildren.front()->mpPart->mPosition[0] - mpPart->mPosition[0]);
}

int32_t cEditorChainNode::GetCentreSide() const
{
    const int32_t own = ChainSideSign(mTarget[0]);
    const cEditorChainNode* parent = mpParent ? mpParent : this;
    const int32_t up = ChainSideSign(parent->mTarget[0]);
    // An off-centre parent decides: parent x 0.5 and own x -0.2 give 1. A centred parent leaves
    // the choice to the node, and a root is its own parent here.
    return up != 0 && up != own ? up : own;
}

bool cEditorChainNode::IsOnCentre() const { return ChainSideSign(mTarget[0]) == 0; }

bool cEditorChainNode::CheckCentreSnap()
{
    if (!mpPart)
        return false;
    float snapped[3];
    uint8_t allowed = 0;
    // GetCentreSide on the parent also looks at the grandparent, so a snap needs both of them on
    // the plane, not just the parent.
    if (mpPart->TestCentreSnap(mTarget, snapped, allowed, 1.0f, false) && (!mpParent || mpParent->GetCentreSide() == 0))
    {
        Copy(snapped, mTarget);
        mpPart->SetFlag(cEditorRigblock::kFlagOnPlane, true);
        return true;
    }
    if (mpPart->HasFlag(cEditorRigblock::kFlagOnPlane))
        mpPart->SetFlag(cEditorRigblock::kFlagOnPlane, false);
    return false;
}

// Replaces the height only; x and y come from the target. Without a part the target itself is
// returned, so ClampTarget has nothing to lift.
void cEditorChainNode::GetMinHeightPoint(float out[3]) const
{
    out[0] = mTarget[0];
    out[1] = mTarget[1];
    out[2] = mTarget[2];
    if (!mpPart)
        return;
    if (mpPart->HasFlag(kFlagSegment) || mpPart->HasFlag(20))
    {
        const cEditorModel* model = mpPart->GetModel();
        // With a half size of 0.5 and a floor at 0 the minimum is 0.6. A part without a model is
        // measured from a floor of -2.
        out[2] = 1.2f * mpPart->GetHalfSize() + (model ? model->GetBoundsFloor() : -2.0f);
        return;
    }
    out[2] = mpPart->mPosition[2] - mpPart->GetBoundingBox(0, false, false).mMin[2];
    if (mpPart->HasFlag(44))
        out[2] = 0.8f * std::fabs(mpPart->GetBoundingBox(1, false, false).mMin[1]);
}

// Measures the box as it would lie at the target, not where the part is now. A part without flag
// 45 takes its rotation from the chain's targets, so the result also depends on neighbouring
// nodes.
float cEditorChainNode::GetLowestZ() const
{
    if (!mpPart)
        return 0;
    const PartBox box = mpPart->GetBoundingBox(1, false, false);
    Transform placed;
    Copy(mTarget, placed.mPosition);
    placed.mScale = 1;
    placed.SetRotation(mpPart->HasFlag(45) ? mpPart->mOrientation : GetChainFrame(0));
    float lo[3], hi[3];
    Copy(box.mMin, lo);
    Copy(box.mMax, hi);
    Transform::TransformBox(placed, lo, hi);
    return lo[2];
}

// Works on a local copy and stores it at the end. The order is body, minimum height, build volume;
// skip leaves out the first and last, but the height is still enforced.
bool cEditorChainNode::ClampTarget(bool skip)
{
    const cEditorModel* model = mpPart ? mpPart->GetModel() : nullptr;
    if (!model)
        return false;
    // The factor 0.99 brings each limit one percent nearer zero, so a floor of -2 acts as -1.98.
    const float w = 0.99f * (mpPart->HasFlag(45) ? model->mEditorValue : model->GetBoundsWidth());
    const float f = 0.99f * model->GetBoundsFloor();
    const float c = 0.99f * model->GetBoundsCeiling();
    const float r = mpPart->GetHalfSize();
    float t[3];
    Copy(mTarget, t);
    bool changed = false;
    if (!skip && mpParent)
        if (const cEditorRigblock* body = model->FindNearestFlag7Rigblock(t))
        {
            float centre[3];
            Placement::GetSegmentCentre(centre, body);
            const float radius = Placement::GetSegmentRadiusA(body);
            float u[3] = {t[0] - centre[0], t[1] - centre[1], t[2] - centre[2]};
            // A target exactly at the centre has no direction; u then stays zero and the division
            // is avoided.
            const float length = std::sqrt(Dot(u, u));
            if (length > 0)
                Scale(u, 1.0f / length);
            float d[3];
            for (int i = 0; i < 3; ++i)
                d[i] = centre[i] + radius * u[i];
            const float e[3] = {t[0] - d[0], t[1] - d[1], t[2] - d[2]};
            // Keeps the part's half size plus 0.05 clear of the body's surface. With radius 1 and
            // r 0.5, a target 1.3 from the centre is 0.3 from the surface, less than 0.55, and
            // goes out to 1.55.
            if (r + 0.05f > std::sqrt(Dot(e, e)))
            {
                for (int i = 0; i < 3; ++i)
                    t[i] = d[i] + (r + 0.05f) * u[i];
                changed = true;
            }
        }
    float q[3];
    GetMinHeightPoint(q);
    if (q[2] > t[2])
    {
        Copy(q, t);
        changed = true;
    }
    if (!skip && Placement::ClampToBuildVolume(t, w, f, c, nullptr) != Placement::kClampInside)
        changed = true;
    Copy(t, mTarget);
    return changed;
}

// Finds the axis the chain bends about by trying ever weaker sources: the bend at this node, the
// parent's answer when walkUp is set, a perpendicular to a leaf's segment, the first child's
// answer, and at last minus x.
void cEditorChainNode::GetBendNormal(bool walkUp, float out[3]) const
{
    const float minusX[3] = {-1, 0, 0};
    if (!mpParent && mChildren.empty())
    {
        if (mpPart)
            for (int i = 0; i < 3; ++i)
                out[i] = -mpPart->mOrientation.Row(0)[i];
        else
            Copy(minusX, out);
        return;
    }
    if (mpParent && !mChildren.empty() && mChildren.front())
    {
        const float a[3] = {mChildren.front()->mTarget[0] - mTarget[0], mChildren.front()->mTarget[1] - mTarget[1],
                            mChildren.front()->mTarget[2] - mTarget[2]};
        const float b[3] = {mTarget[0] - mpParent->mTarget[0], mTarget[1] - mpParent->mTarget[1],
                            mTarget[2] - mpParent->mTarget[2]};
        float c[3];
        Cross(a, b, c);
        const float square = Dot(c, c);
        // Straight or very short segments give no usable axis and fall through. A segment of (0,
        // 0, -1) followed by (0, 1, -1) does bend and gives (-1, 0, 0), the same as the fallback.
        if (square > kSmallSquare)
        {
            Scale(c, 1.0f / std::sqrt(square));
            Copy(c, out);
            return;
        }
    }
    if (mpParent)
    {
        if (walkUp)
        {
            mpParent->GetBendNormal(true, out);
            return;
        }
        if (mChildren.empty())
        {
            const float e[3] = {mTarget[0] - mpParent->mTarget[0], mTarget[1] - mpParent->mTarget[1],
                                mTarget[2] - mpParent->mTarget[2]};
            float c[3];
            Cross(e, kZ, c);
            // A vertical segment is parallel to z and has no cross product with it, so x is used
            // instead. If that is tiny too, the segment has almost no length.
            if (Dot(c, c) < kSmallSquare)
                Cross(e, kX, c);
            const float square = Dot(c, c);
            if (square < kSmallSquare)
            {
                Copy(minusX, out);
                return;
            }
            Scale(c, 1.0f / std::sqrt(square));
            Copy(c, out);
            return;
        }
    }
    bool offCentre = !IsOnCentre();
    // One centred or null child is enough to choose minus x, which also guarantees a non-null
    // front child below.
    for (const cEditorChainNode* child : mChildren)
        offCentre = offCentre && child && !child->IsOnCentre();
    if (offCentre && !mChildren.empty())
    {
        // Passing false stops the child from asking this node again, which would recurse without
        // end.
        mChildren.front()->GetBendNormal(false, out);
        return;
    }
    Copy(minusX, out);
}

Matrix3 cEditorChainNode::GetChainFrame(int32_t kind) const
{
    float p[3];
    if (kind == kPartPosition)
        PartPosition(mpPart, p);
    else
        Copy(mTarget, p);
    float d[3];
    if (mChildren.empty())
    {
        // A leaf has nothing ahead of it, so its direction runs from the parent to itself; other
        // nodes look towards their first shown child.
        float base[3];
        if (mpParent)
            Copy(mpParent->mTarget, base);
        else if (mpPart && mpPart->GetParent())
            Copy(mpPart->GetParent()->mPosition, base);
        else
            PartPosition(mpPart, base);
        for (int i = 0; i < 3; ++i)
            d[i] = p[i] - base[i];
    }
    else
    {
        const cEditorChainNode* child = GetFirstVisibleChild();
        // With all children hidden and the target as p, the direction is zero and the fixed frame
        // at the end is returned.
        const float* towards = child ? child->mTarget : mTarget;
        for (int i = 0; i < 3; ++i)
            d[i] = towards[i] - p[i];
    }
    Matrix3 frame;
    const float square = Dot(d, d);
    if (square > kSmallSquare)
    {
        float n[3] = {d[0], d[1], d[2]};
        Scale(n, 1.0f / std::sqrt(square));
        float up[3], side[3];
        // Walking up lets a straight stretch share the axis of a bent ancestor, so its frames do
        // not twist against each other.
        GetBendNormal(true, up);
        Cross(n, up, side);
        Placement::FrameFromNormal(frame, n, side);
        return frame;
    }
    frame.m[0] = -1;
    frame.m[4] = -1;
    return frame;
}

// Call it before the new scales are stored in the parts, as the old ones are read from
// mBaseMuscleScale here. They are divisors and must not be zero.
void cEditorChainNode::StretchAttached(float a, float b)
{
    if (!mpPart || mChildren.empty() || !mChildren.front() || !mChildren.front()->mpPart)
        return;
    cEditorRigblock* partA = mpPart;
    const cEditorRigblock* partB = mChildren.front()->mpPart;
    const float ra = partA->mBaseMuscleScale;
    const float rb = partB->mBaseMuscleScale;
    float axis[3];
    for (int i = 0; i < 3; ++i)
        axis[i] = partB->mPosition[i] - partA->mPosition[i];
    // The tiny term keeps the division finite when both parts share a position; u and w are then
    // zero and the children scale about partA by a / ra.
    const float len = std::sqrt(Dot(axis, axis)) + 1e-12f;
    float u[3] = {axis[0] / len, axis[1] / len, axis[2] / len};
    // A local copy, so moving a child cannot disturb the loop even if the part's own list changes.
    const tEditorVector<cEditorRigblock*> children = partA->GetChildren();
    for (cEditorRigblock* s : children)
    {
        if (!s || s->mpSizeHandle)
            continue;
        float rel[3];
        for (int i = 0; i < 3; ++i)
            rel[i] = s->mPosition[i] - partA->mPosition[i];
        // Distance along the segment. Children behind partA scale about its position, those past
        // partB about that one, and those between move straight out from the axis.
        const float w = Dot(u, rel);
        float moved[3];
        if (w < 0)
            for (int i = 0; i < 3; ++i)
                moved[i] = partA->mPosition[i] + rel[i] * (a / ra);
        else if (w > len)
            for (int i = 0; i < 3; ++i)
                moved[i] = partB->mPosition[i] + (s->mPosition[i] - partB->mPosition[i]) * (b / rb);
        else
        {
            const float t = w / len;
            // New thickness over old at this point of the segment. From scales 1 and 2 to 2 and 2,
            // halfway gives 2 / 1.5, so a child 0.3 from the axis moves to 0.4. At t 0 and 1 this
            // equals the end factors, so children do not jump between zones.
            const float k = (t * (b - a) + a) / (t * (rb - ra) + ra);
            for (int i = 0; i < 3; ++i)
            {
                const float foot = partA->mPosition[i] + u[i] * w;
                moved[i] = foot + (s->mPosition[i] - foot) * k;
            }
        }
        // Scaling could push a child off the mirror plane when the segment itself is off it, so x
        // is put back to 0.
        if (s->HasFlag(cEditorRigblock::kFlagOnPlane))
            moved[0] = 0;
        s->MoveTo(moved, s->mBaseOrientation, false);
    }
}

/*
 * Turns a deform channel's weight into a knob position on a segment and keeps that segment on the
 * part's surface. SetSpec places the channel's end points with the part's base transform, Reset
 * chooses the weight and slide direction, and Update derives the knob points and places the
 * models. FollowSurface rewrites the same end points from the surface attachment and then relies
 * on Update. mSpec and mWeight are the shared state; the display instance's transform is applied
 * only when a point is read out, never stored in the end points.
 */
#include "editor/model/handles/EditorDeformHandle.h"

#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorTuning.h"
#include "editor/model/handles/EditorAxisHandle.h"
#include "editor/model/placement/OrientationFrames.h"
#include "editor/model/placement/PlacementGeometry.h"
#include "editor/parts/EditorRigblock.h"

#include "graphics/core/maths/Vector.h"
#include "graphics/world/IEditorModelWorld.h"
#include "ui/windows/IEditorUIAnimator.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kNearlyParallel = 0.999f;
constexpr float kProbeBack = 5.0f;

// The unit vector, or zero for a zero vector.
void Unit(float out[3], const float v[3])
{
    const float length = Vector3Length(v);
    for (int i = 0; i < 3; ++i)
        out[i] = length > 0.0f ? v[i] / length : 0.0f;
}

// Turns a direction, so position and scale are left out. The vector is both input and output,
// which requires RowTimesMatrix to read it before overwriting it.
void Rotate(const Transform& t, float v[3])
{
    if (t.mFlags & Transform::kFlagRotation)
        Placement::RowTimesMatrix(v, v, t.mRotation);
}

} // namespace

// Returns a copy, so callers such as Update can invert it without disturbing the model.
Transform cEditorDeformHandle::InstanceTransform() const
{
    Transform out;
    if (mpPart && mpPart->mpModelInstance)
        out.Copy(mpPart->mpModelInstance->mTransform);
    return out;
}

// The spec is stored before the base class attaches because GetTuningKey chooses by its style.
// SetSpec comes last, once mpPart is there to place the end points.
void cEditorDeformHandle::Attach(cEditorRigblock* part, const DeformChannelSpec& spec, bool makeModels)
{
    mSpec = spec;
    cEditorPartHandle::Attach(part, makeModels, 0, 0);
    JoinLayer(mpModelA, kLayerKnob);
    JoinLayer(mpModelB, kLayerKnobB);
    JoinLayer(mpModelB, kLayerOverlay);
    mbShown = 0;
    SetSpec(spec, false);
}

// Starts from the unplaced description each time. Handing back this handle's own mSpec would apply
// the base transform twice.
void cEditorDeformHandle::SetSpec(const DeformChannelSpec& spec, bool keepWeight)
{
    mSpec = spec;
    if (mpPart)
    {
        const Transform base = mpPart->GetWorldBaseTransform();
        base.ApplyToPoint(mSpec.mStart);
        base.ApplyToPoint(mSpec.mEnd);
    }
    Reset(keepWeight);
}

void cEditorDeformHandle::Reset(bool keepWeight)
{
    // An out-of-range default is not clamped: 1.5 gives 0, not 1, and so does a NaN.
    if (!keepWeight)
        mWeight = mSpec.mDefaultWeight >= 0.0f && mSpec.mDefaultWeight <= 1.0f ? mSpec.mDefaultWeight : 0.0f;
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = mSpec.mEnd[i] - mSpec.mStart[i];
    Rotate(InstanceTransform(), d);
    Unit(mSlideDir, d);
    Update();
}

void cEditorDeformHandle::GetPointAt(float t, float out[3]) const
{
    const float weight = t == -1.0f ? mWeight : t;
    for (int i = 0; i < 3; ++i)
        out[i] = mSpec.mStart[i] + (mSpec.mEnd[i] - mSpec.mStart[i]) * weight;
    InstanceTransform().ApplyToPoint(out);
}

void cEditorDeformHandle::GetStart(bool world, float out[3]) const
{
    std::memcpy(out, mSpec.mStart, sizeof(mSpec.mStart));
    if (world)
        InstanceTransform().ApplyToPoint(out);
}

void cEditorDeformHandle::GetEnd(bool world, float out[3]) const
{
    std::memcpy(out, mSpec.mEnd, sizeof(mSpec.mEnd));
    if (world)
        InstanceTransform().ApplyToPoint(out);
}

void cEditorDeformHandle::GetDirection(bool world, float out[3]) const
{
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = mSpec.mEnd[i] - mSpec.mStart[i];
    Unit(out, d);
    if (world)
        Rotate(InstanceTransform(), out);
}

Matrix3 cEditorDeformHandle::GetOrientation() const
{
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = mSpec.mEnd[i] - mSpec.mStart[i];
    Rotate(InstanceTransform(), d);
    Matrix3 out;
    Placement::FrameFromNormal(out, d, Placement::kAxisZ);
    return out;
}

// Must run after a change to the weight, the end points or the instance transform, as the knob
// points are cached. A non-zero mbReserved freezes both the points and the models.
void cEditorDeformHandle::Update()
{
    if (mbReserved)
        return;
    GetPointAt(mWeight, mKnobWorld);
    Transform inverse = InstanceTransform();
    inverse.Invert();
    std::memcpy(mKnobLocal, mKnobWorld, sizeof(mKnobLocal));
    inverse.ApplyToPoint(mKnobLocal);
    const Matrix3 orientation = GetOrientation();
    for (EditorInstance* model : {mpModelA, mpModelB})
        if (model)
        {
            model->mTransform.SetPosition(mKnobWorld);
            model->mTransform.SetRotation(orientation);
        }
}

void cEditorDeformHandle::Detach()
{
    cEditorPartHandle::Detach();
    mpPairedHandle = nullptr;
}

Zo::ResourceKey cEditorDeformHandle::GetTuningKey() const
{
    const cEditorTuning& tuning = GetEditorTuningOrDefaults();
    return mSpec.mStyleId == kStyledKeyStyle ? tuning.GetStyledDeformHandleKey() : tuning.GetDeformHandleKey();
}

// For a segment from (0,0,0) to (0,0,2) the ray starts at (0,0,7), 5 units past the end, and
// points along (0,0,-1) before the small turn. The end points are recorded as they stand at this
// moment.
void cEditorDeformHandle::InitProbe()
{
    float back[3];
    for (int i = 0; i < 3; ++i)
        back[i] = mSpec.mStart[i] - mSpec.mEnd[i];
    float u[3];
    Unit(u, back);
    std::memcpy(mProbeDir, u, sizeof(u));
    for (int i = 0; i < 3; ++i)
        mProbeOrigin[i] = mSpec.mEnd[i] - kProbeBack * u[i];
    std::memcpy(mStartAtPlace, mSpec.mStart, sizeof(mStartAtPlace));
    std::memcpy(mEndAtPlace, mSpec.mEnd, sizeof(mEndAtPlace));
    TurnProbe(0.01f);
    mbProbeReady = 1;
}

// Adds step times the direction to the box centre and normalises again, so repeated calls bend the
// ray gradually. Without a part the origin serves as the centre.
void cEditorDeformHandle::TurnProbe(float step)
{
    float centre[3] = {0, 0, 0};
    if (mpPart)
        mpPart->GetBoundingBox(1, false, false).GetCentre(centre);
    const float toCentre[3] = {centre[0] - mProbeOrigin[0], centre[1] - mProbeOrigin[1], centre[2] - mProbeOrigin[2]};
    float n[3];
    Unit(n, toCentre);
    // Adding a nearly parallel vector would hardly turn the ray, so the aim is nudged sideways
    // first. With step 0.01 and both along z, x gains 0.05 and the dot product falls to about
    // 0.9988, just under the limit. A ray along x is not turned by that, hence the second try in
    // y.
    if (std::fabs(Vector3Dot(mProbeDir, n)) > kNearlyParallel)
    {
        const float nudgedX[3] = {n[0] + 5.0f * step, n[1], n[2]};
        float candidate[3];
        Unit(candidate, nudgedX);
        if (std::fabs(Vector3Dot(mProbeDir, candidate)) > kNearlyParallel)
        {
            const float nudgedY[3] = {n[0], n[1] + 5.0f * step, n[2]};
            Unit(candidate, nudgedY);
        }
        std::memcpy(n, candidate, sizeof(n));
    }
    const float turned[3] = {mProbeDir[0] + step * n[0], mProbeDir[1] + step * n[1], mProbeDir[2] + step * n[2]};
    Unit(mProbeDir, turned);
}

// Finds where the pinned surface point is now, derives a new knob position from it by the follow
// kind, and lays the segment out around the knob. If Evaluate returns true the segment stays where
// it was.
void cEditorDeformHandle::FollowSurface()
{
    if (!mpPart || mFollowKind == kFollowNever || !mpPart->mpModelWorld || !mpPart->mpModelInstance ||
        !mAttachment.GetTracker())
        return;
    float p[3];
    Matrix3 frame;
    if (!mAttachment.Evaluate(p, frame))
        return;
    // Into the display instance's space.
    Transform inverse = InstanceTransform();
    // The rotation is taken before Invert overwrites it. Its transpose undoes it, bringing the
    // triangle's frame into the same space as p.
    const Matrix3 rotation = inverse.mRotation;
    const bool rotated = (inverse.mFlags & Transform::kFlagRotation) != 0;
    inverse.Invert();
    inverse.ApplyToPoint(p);
    if (rotated)
    {
        Matrix3 transposed;
        Matrix3::Transpose(transposed, rotation);
        frame *= transposed;
    }
    float displacement[3];
    for (int i = 0; i < 3; ++i)
        displacement[i] = p[i] - mSurfacePoint[i];
    float knob[3];
    if (mFollowKind == kFollowAlongSlide)
    {
        // Only the part of the movement along the slide counts: a displacement of (3,4,0) with
        // direction (1,0,0) moves the knob by 3 in x.
        const float along = Vector3Dot(displacement, mSlideDir);
        for (int i = 0; i < 3; ++i)
            knob[i] = mKnobAtPlace[i] + mSlideDir[i] * along;
    }
    else if (mFollowKind == kFollowLocked)
    {
        // An unknown axis value gives -1, and then the full displacement is used.
        const int locked = mLockAxis == cEditorAxisHandle::kAxisX   ? 0
                           : mLockAxis == cEditorAxisHandle::kAxisY ? 1
                           : mLockAxis == cEditorAxisHandle::kAxisZ ? 2
                                                                    : -1;
        if (locked >= 0)
            displacement[locked] = 0.0f;
        for (int i = 0; i < 3; ++i)
            knob[i] = mKnobAtPlace[i] + displacement[i];
    }
    else
    {
        // Reached by both turned kinds: the offset is kept in the triangle's frame and so swings
        // with it.
        float offset[3];
        Placement::RowTimesMatrix(offset, mKnobOffset, frame);
        for (int i = 0; i < 3; ++i)
            knob[i] = p[i] + offset[i];
    }
    float d[3], segment[3];
    for (int i = 0; i < 3; ++i)
        segment[i] = mSpec.mEnd[i] - mSpec.mStart[i];
    // The length is read before the end points are overwritten. Both directions must be of unit
    // length, or the segment would grow or shrink with every call.
    const float w = Vector3Length(segment);
    if (mFollowKind == kFollowTurnedSegment)
        Placement::RowTimesMatrix(d, mSegDirInFrame, frame);
    else
        Unit(d, segment);
    const float t = mWeight;
    for (int i = 0; i < 3; ++i)
    {
        // Splits the length around the knob by weight. With the knob at x 10, w = 4 and t = 0.25
        // the segment runs from 9 to 13, and Update finds the knob at 10 again.
        mSpec.mStart[i] = knob[i] - d[i] * t * w;
        mSpec.mEnd[i] = knob[i] + d[i] * (1.0f - t) * w;
    }
    Update();
}

void cEditorDeformHandle::Flash()
{
    IEditorUIAnimator* animator = GetEditorUIAnimator();
    if (!animator)
        return;
    float p0[3], p1[3], target[3];
    GetPointAt(0.0f, p0);
    GetPointAt(1.0f, p1);
    GetPointAt(-1.0f, target);
    const Matrix3 orientation = GetOrientation();
    float start[3];
    // Starts a tenth of the segment before the weight 0 point, so the models run up the slide to
    // the current knob: for 0 to 10 they start at -1.
    for (int i = 0; i < 3; ++i)
        start[i] = p0[i] - 0.1f * (p1[i] - p0[i]);
    for (const bool modelB : {false, true})
    {
        EditorInstance* model = modelB ? mpModelB : mpModelA;
        if (!model)
            continue;
        model->mTransform.SetPosition(start);
        model->mTransform.SetRotation(orientation);
        // Adding i to the x parameter relies on the three position parameters being consecutive.
        for (int i = 0; i < 3; ++i)
            animator->AnimateInstance(model, IEditorUIAnimator::kParamPositionX + i, target[i], mFlashTime, 3);
        animator->AnimateInstance(model, IEditorUIAnimator::kParamBrightness,
                                  modelB ? GetStateBrightnessB(kStateFlashed) : GetStateBrightnessA(kStateFlashed),
                                  mFlashTime, 1);
    }
}

/*
 * Places a stretchable handle model on a part and drives its single morph channel so that its
 * length follows the part's size. Attach stores the record and checks the model, Update computes
 * the model's position and rotation, and SetBounds measures the part and derives the channel
 * target. UpdateChannel is the step that writes that target, and it does so while the handle is
 * shown; the value last written is remembered, with -1 standing for nothing written. SetBounds has
 * to run after Attach before the length means anything, because the radius and measured distance
 * come from there.
 */
#include "editor/model/handles/EditorAxisHandle.h"

#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorTuning.h"
#include "editor/model/placement/PlacementGeometry.h"
#include "editor/parts/EditorRigblock.h"

#include "graphics/core/maths/Transform.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/world/GeometryHelpers.h"
#include "graphics/world/IEditorModelWorld.h"
#include "ui/windows/IEditorUIAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kChannelStep = 1.0f / 65536.0f;
constexpr float kLengthToChannel = 0.28542858f;
constexpr float kMaxRadius = 100.0f;

void SetRow(Matrix3& m, int row, const float v[3], float sign = 1.0f)
{
    for (int i = 0; i < 3; ++i)
        m.m[row * 3 + i] = sign * v[i];
}

} // namespace

// Index of the part's axis in boxes and offsets; an id that is neither x nor z counts as y,
// matching the fallback in Attach.
int cEditorAxisHandle::AxisIndex() const
{
    if (mWhichAxis == kAxisX)
        return 0;
    if (mWhichAxis == kAxisZ)
        return 2;
    return 1;
}

void cEditorAxisHandle::Attach(const AttachRecord& record)
{
    cEditorPartHandle::Attach(record.mpPart, record.mbMakeModels, record.mModelId, 0);
    if (!mpPart)
        return;
    mbFromBox = record.mbFromBox ? 1 : 0;
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    const float* axis = record.mAxisId == kAxisX ? x : record.mAxisId == kAxisZ ? z : y;
    // The up vector must not be parallel to the axis, so the z handle takes y and the other two
    // take z.
    const float* up = record.mAxisId == kAxisZ ? y : z;
    std::memcpy(mHandleAxis, axis, sizeof(mHandleAxis));
    std::memcpy(mUpVector, up, sizeof(mUpVector));
    mOffsetAlong = record.mOffsetAlong;
    mSize = record.mSize;
    mWhichAxis = record.mAxisId;
    mAlignId = record.mAlignId;
    mAngle = record.mAngleDegrees * kDegreesToRadians;
    mModelOverride = record.mModelId;
    // Equals the initial mTargetValue, so a new handle writes nothing to its channel until a
    // target has been computed.
    mAppliedValue = -1;
    mbActive = 1;
    // Casts along the handle direction, so the axis, angle and size must already be stored.
    if (mbFromBox)
        MeasureSurfaceOffset();
    IEditorModelWorld* world = mpPart->mpModelWorld;
    if (mpModelA && world)
    {
        JoinLayer(mpModelA, kLayerAxis);
        JoinLayer(mpModelA, kLayerOverlay);
        mpModelA->mTransform.SetScale(0.5f);
        mpModelA->mColor[0] = 0.668f;
        mpModelA->mColor[1] = 0.747f;
        mpModelA->mColor[2] = 1.2f;
        // A model with no channel or with several is refused: mbActive drops to 0 and the handle
        // detaches below.
        if (world->GetChannelCount(mpModelA) == 1)
        {
            // The id is kept for the animator in Flash; the world's range and value calls here
            // take the channel's index, 0.
            mChannel = world->GetChannelId(mpModelA, 0);
            mbHasChannel = 1;
            float low = 0, high = 1;
            world->GetChannelRange(mpModelA, 0, low, high);
            // Starts at a tenth of the range, for example 0.1 for 0 to 1, until SetBounds supplies
            // a real length.
            world->SetChannelValue(mpModelA, 0, low + (high - low) * 0.1f, 0.0f);
        }
        else
            mbActive = 0;
    }
    else
        mbActive = 0;
    if (!mbActive)
        Detach();
}

void cEditorAxisHandle::Detach()
{
    cEditorPartHandle::Detach();
    mbActive = 0;
    mbHasChannel = 0;
    mModelOverride = 0;
    mAppliedValue = -1;
}

void cEditorAxisHandle::GetHandleDirection(bool oriented, float out[3]) const
{
    Transform turn;
    if (oriented && mpPart)
        turn.SetRotation(mpPart->mOrientation);
    float axis[3];
    if (mpPart)
        Placement::RowTimesMatrix(axis, mHandleAxis, mpPart->mOrientation);
    else
        std::memcpy(axis, mHandleAxis, sizeof(axis));
    turn.PostRotateAxisAngle(axis, mAngle);
    const Matrix3& r = turn.mRotation;
    // Picks the row that is perpendicular to the handle's axis. With no turn at all, the x handle
    // points along -y and the y and z handles along +x, the same direction Update puts into row 0
    // of the model's frame.
    const float sign = mWhichAxis == kAxisX ? -1.0f : 1.0f;
    const float* row = mWhichAxis == kAxisX ? r.Row(1) : r.Row(0);
    for (int i = 0; i < 3; ++i)
        out[i] = sign * row[i];
}

bool cEditorAxisHandle::BoxDistance(float& distance) const
{
    float direction[3];
    GetHandleDirection(false, direction);
    return cEditorPartHandle::BoxDistance(direction, distance);
}

void cEditorAxisHandle::MeasureSurfaceOffset()
{
    float distance = 0;
    // Keeps the gap between the box and the wanted size at attach time. With size 3 and the box
    // met at 2 the gap is 1; if the box later grows to 2.5, MeasureAlong gives 3.5, so the handle
    // keeps its clearance.
    mSurfaceOffset = BoxDistance(distance) ? mSize - distance : 0.0f;
}

float cEditorAxisHandle::MeasureAlong() const
{
    if (!mpModelA)
        return 0.0f;
    float distance = 0;
    return mSurfaceOffset + (BoxDistance(distance) ? distance : mSize);
}

float cEditorAxisHandle::HandleLength() const
{
    if (!mpPart)
        return 0.0f;
    if (mbFromBox)
        return mpPart->mScale * mMeasured;
    const cEditorModel* model = mpPart->GetModel();
    const float half = model ? model->GetBoundsWidth() / 2.0f : 0.0f;
    // A missing model or zero width counts as a half width of 1, so some length remains even when
    // the radius is 0.
    const float a = half != 0.0f ? half : 1.0f;
    // For example, width 4 gives half 2 and a margin of 0.1; with radius 0.9, scale 2 and size 1
    // the length is 2.
    return (a * 0.05f + mRadius) * mpPart->mScale * mSize;
}

bool cEditorAxisHandle::ChannelRange(float& low, float& high) const
{
    // Set before the checks, so callers get a usable 0 to 1 range even when the result is false.
    low = 0;
    high = 1;
    if (!mpPart || !mpPart->mpModelWorld || !mpModelA)
        return false;
    mpPart->mpModelWorld->GetChannelRange(mpModelA, 0, low, high);
    return true;
}

float cEditorAxisHandle::ChannelTarget() const
{
    float low, high;
    if (!ChannelRange(low, high))
        return 0.0f;
    // Half the part's model value divides the length, and a zero value is replaced by 1 to avoid
    // dividing by zero. The result is not clamped to the channel's range.
    const float s = mpPart->mModelValue != 0.0f ? mpPart->mModelValue * 0.5f : 1.0f;
    return low + HandleLength() * (high - low) / s * kLengthToChannel;
}

void cEditorAxisHandle::UpdateChannel()
{
    if (std::fabs(mTargetValue - mAppliedValue) <= kChannelStep)
        return;
    // If the handle is hidden, the applied value goes back to -1 so that the pending target is
    // written once it shows again.
    if (IsShown() && mpPart && mpPart->mpModelWorld)
    {
        mpPart->mpModelWorld->SetChannelValue(mpModelA, 0, mTargetValue, 0.0f);
        mpPart->mpModelWorld->RefreshInstance(mpModelA);
        mAppliedValue = mTargetValue;
    }
    else
        mAppliedValue = -1;
}

void cEditorAxisHandle::Update()
{
    if (!mpPart || !mpModelA)
        return;
    const cEditorRigblock& part = *mpPart;
    PartBox box = part.GetBoundingBox(2, false, false);
    for (int i = 0; i < 3; ++i)
    {
        box.mMin[i] *= part.mScale;
        box.mMax[i] *= part.mScale;
    }
    const Matrix3& o = part.mOrientation;
    // Row 1 of the frame becomes the part axis the handle sits on, and row 0 the direction it
    // points. The negated rows keep the frame right-handed, so the model is turned and not
    // mirrored.
    Matrix3 frame = o;
    if (mWhichAxis == kAxisZ)
    {
        SetRow(frame, 1, o.Row(2));
        SetRow(frame, 2, o.Row(1), -1.0f);
    }
    else if (mWhichAxis == kAxisX)
    {
        SetRow(frame, 0, o.Row(1), -1.0f);
        SetRow(frame, 1, o.Row(0));
    }
    const int c = AxisIndex();
    float offset[3] = {0, 0, 0};
    // The offset is in unscaled part units, like the box before the loop above, so it needs the
    // same scale.
    offset[c] = mOffsetAlong * part.mScale;
    float extent[6] = {0, 0, 0, 0, 0, 0};
    if (part.mpModelWorld)
        part.mpModelWorld->GetStoredBounds(mpModelA, extent);
    const float scale = mpModelA->mTransform.mScale;
    const float extentMin = extent[0] * scale, extentMax = extent[3] * scale;
    // Aligns the model's edge, not its origin, with the box: a box top of 2 and a model maximum of
    // 0.25 move it to 1.75, plus the offset. An unknown alignment id leaves just the offset.
    if (mAlignId == kAlignTop)
        offset[c] += box.mMax[c] - extentMax;
    else if (mAlignId == kAlignCenter)
        offset[c] += (box.mMax[c] + box.mMin[c]) / 2.0f - (extentMin + extentMax) / 2.0f;
    else if (mAlignId == kAlignBottom)
        offset[c] += box.mMin[c] - extentMin;
    float moved[3];
    // The offset was built along the part's own axes and must be turned by its orientation before
    // the position is added.
    Placement::RowTimesMatrix(moved, offset, o);
    float position[3];
    for (int i = 0; i < 3; ++i)
        position[i] = part.mPosition[i] + moved[i];
    Transform turn;
    turn.SetRotation(frame);
    float axis[3];
    Placement::RowTimesMatrix(axis, mHandleAxis, o);
    turn.PostRotateAxisAngle(axis, mAngle);
    mpModelA->mTransform.SetPosition(position);
    mpModelA->mTransform.SetRotation(turn.mRotation);
}

void cEditorAxisHandle::SetScale(float x)
{
    if (mpModelA && mbActive)
        mpModelA->mTransform.SetScale(x);
}

void cEditorAxisHandle::GetAnchorPoint(float out[3]) const
{
    GetHandleDirection(false, out);
    for (int i = 0; i < 3; ++i)
        out[i] *= mSize;
}

void cEditorAxisHandle::Flash()
{
    IEditorUIAnimator* animator = GetEditorUIAnimator();
    if (!mpModelA || !animator || !mpPart || !mpPart->mpModelWorld)
        return;
    const float target = ChannelTarget();
    float low, high;
    ChannelRange(low, high);
    // Writes any pending target first; the animation then runs the channel from its low end to the
    // freshly computed target.
    UpdateChannel();
    animator->AnimateMorphChannel(mpModelA, mpPart->mpModelWorld, mChannel, low, target, 3);
    animator->AnimateInstance(mpModelA, IEditorUIAnimator::kParamBrightness, GetStateBrightnessA(kStateFlashed),
                              mFlashTime, 1);
}

void cEditorAxisHandle::SetState(int32_t state, bool animate)
{
    cEditorPartHandle::SetState(state, animate);
    // Targets set while the handle was hidden reach the channel here, after the base class has
    // taken the new state.
    if (IsShown())
        UpdateChannel();
}

Zo::ResourceKey cEditorAxisHandle::GetTuningKey() const
{
    return GetEditorTuningOrDefaults().GetAxisHandleKey();
}

void cEditorAxisHandle::SetBounds(const float box[6])
{
    if (box[0] > box[3])
        mRadius = 0.0f;
    else
    {
        float low[3] = {box[0], box[1], box[2]};
        float high[3] = {box[3], box[4], box[5]};
        // Dropping the component along the axis leaves the extent across it. For the y axis, a box
        // from (-1,-5,-2) to (3,5,4) gives corners (-1,0,-2) and (3,0,4), so the radius is 5.
        low[AxisIndex()] = 0.0f;
        high[AxisIndex()] = 0.0f;
        mRadius = std::max(Vector3Length(low), Vector3Length(high));
        // Written as a negated test so that a NaN radius also becomes 0; exactly 100 is still
        // accepted.
        if (!(mRadius > 0.0f) || mRadius > kMaxRadius)
            mRadius = 0.0f;
    }
    // Must precede ChannelTarget, which reads mMeasured or mRadius through HandleLength.
    mMeasured = MeasureAlong();
    if (mpPart && mpPart->mpModelWorld && mbHasChannel)
        mTargetValue = ChannelTarget();
    if (IsShown())
        UpdateChannel();
    else
        mAppliedValue = -1;
}

// Recomputes the target from the stored measurements, for instance after a scale change; the
// channel itself waits for UpdateChannel.
void cEditorAxisHandle::RefreshTarget()
{
    if (mpPart && mpPart->mpModelWorld && mbHasChannel)
        mTargetValue = ChannelTarget();
}

void cEditorAxisHandle::GetAxis(bool oriented, float out[3]) const
{
    if (oriented && mpPart)
        Placement::RowTimesMatrix(out, mHandleAxis, mpPart->mOrientation);
    else
        std::memcpy(out, mHandleAxis, sizeof(mHandleAxis));
}

void cEditorAxisHandle::GetUp(bool oriented, float out[3]) const
{
    if (oriented && mpPart)
        Placement::RowTimesMatrix(out, mUpVector, mpPart->mOrientation);
    else
        std::memcpy(out, mUpVector, sizeof(mUpVector));
}

/*
 * Steps a camera along a list of keyframes and writes the resulting pose, field of view and clip
 * distances to a viewer. With two or more keyframes, Activate puts the view on the first one and
 * TakeTarget loads the goal and its two timers; Update then travels, holds or advances to the next
 * keyframe until the list runs out. Keyframes have to be filled in before Activate, because
 * Deactivate clears them. The property list supplies the clip distances and an initial field of
 * view, which the keyframes then replace.
 */
#include "client/cameras/CinematicCamera.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/IDatabase.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/world/IViewer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kPropFieldOfView = 0x044C6220;
constexpr uint32_t kPropNearClip = 0x01102B20;
constexpr uint32_t kPropFarClip = 0x01102B2F;
constexpr float kLinearAngle = 0.0872664675f; // 5 degrees

void Lerp3(float out[3], const float a[3], const float b[3], float t)
{
    // Each component is read before it is written, so out may be the same array as a, as it is
    // when Update moves mPosition.
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + (b[i] - a[i]) * t;
}

// The arc formula; false (out untouched) where sin theta vanishes.
bool Arc3(float out[3], const float a[3], const float b[3], float t)
{
    // The inputs need not be unit length, so the dot product can leave [-1, 1], where acos would
    // give NaN.
    const float d = std::clamp(Vector3Dot(a, b), -1.0f, 1.0f);
    const float theta = std::acos(d);
    const float s = std::sin(theta);
    // Written as a negation so that a NaN sine also returns false.
    if (!(std::fabs(s) > 1e-6f))
        return false;
    const float wa = std::sin((1.0f - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] * wa + b[i] * wb;
    return true;
}

float FloatOrZero(const ZoVariant& value)
{
    // A type other than float or void reads as 0, and so does a null float pointer.
    const uint16_t type = value.GetType();
    if (type != kVariantTypeFloat && type != kVariantTypeVoid)
        return 0.0f;
    const float* p = const_cast<ZoVariant&>(value).GetFloatPtr();
    return p ? *p : 0.0f;
}

} // namespace

float* SlerpVector3(float out[3], const float a[3], const float b[3], float t)
{
    const float d = Vector3Dot(a, b);
    // The raw dot product is compared, so length counts as well as angle: (10, 0, 0) and (1, 5, 0)
    // give 10 and go straight although they are far more than 5 degrees apart.
    if (d > std::cos(kLinearAngle))
    {
        Lerp3(out, a, b, t);
        return out;
    }
    float result[3];
    if (Arc3(result, a, b, t))
    {
        std::memcpy(out, result, sizeof result);
        return out;
    }
    // Opposite vectors: through a perpendicular of a of the mean length, one quarter turn
    // at a time; a half that is still degenerate goes straight.
    float middle[3];
    Vector3Perpendicular(middle, a);
    const float length = Vector3Length(middle);
    // A zero-length perpendicular gets scale 0 instead of a division by zero.
    const float scale = length > 0.0f ? 0.5f * (Vector3Length(a) + Vector3Length(b)) / length : 0.0f;
    for (float& c : middle)
        c *= scale;
    const float* from = t <= 0.5f ? a : middle;
    const float* to = t <= 0.5f ? middle : b;
    // Maps each half of t onto a full 0 to 1 leg: t 0.25 is halfway from a to middle, t 0.75
    // halfway from middle to b.
    const float u = t <= 0.5f ? 2.0f * t : 2.0f * t - 1.0f;
    if (!Arc3(result, from, to, u))
        Lerp3(result, from, to, u);
    std::memcpy(out, result, sizeof result);
    return out;
}

ICameraController* CreateCinematicCamera(cPropertyList* list)
{
    auto* camera = new (std::nothrow) cCinematicCamera(list);
    return camera;
}

cCinematicCamera::cCinematicCamera(cPropertyList* list)
{
    SetPropertyList(list);
    if (mPropertyList)
        ReadProperties();
    // Set only after the first read, so a later ReadProperties leaves mFov alone while Update is
    // moving it between keyframes.
    mConstructed = true;
}

cCinematicCamera::~cCinematicCamera()
{
    SetPropertyList(nullptr);
}

void* cCinematicCamera::Cast(uint32_t id)
{
    if (id == kCameraControllerInterfaceId || id == kCinematicCameraId || id == kRefCountInterfaceId)
        return this;
    return nullptr;
}

void cCinematicCamera::SetPropertyList(cPropertyList* list)
{
    // The camera takes its own reference here, which lets LoadFromKey release the one it was
    // given.
    zostl::IntrusivePtrAssign(mPropertyList, list);
}

void cCinematicCamera::ReadProperties()
{
    if (!mPropertyList)
        return;
    if (!mConstructed && mPropertyList->HasProperty(kPropFieldOfView))
        mFov = FloatOrZero(mPropertyList->GetPropertyValue(kPropFieldOfView));
    const ZoVariant* value = nullptr;
    // A missing or non-float clip distance keeps the earlier value, whereas a field of view of a
    // type FloatOrZero rejects becomes 0.
    if (mPropertyList->GetProperty(kPropNearClip, value) && value && value->GetType() == kVariantTypeFloat)
        mNearClip = *const_cast<ZoVariant*>(value)->GetFloatPtr();
    value = nullptr;
    if (mPropertyList->GetProperty(kPropFarClip, value) && value && value->GetType() == kVariantTypeFloat)
        mFarClip = *const_cast<ZoVariant*>(value)->GetFloatPtr();
}

void cCinematicCamera::LoadFromKey(uint32_t instanceId)
{
    IPropertyManager* manager = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!manager || !manager->GetPropertyList(instanceId, kCameraPropertyGroup, list) || !list)
        return;
    // Has to come before the release below, which could otherwise drop the last reference to the
    // list.
    SetPropertyList(list);
    list->Release(); // the manager's temporary reference
    ReadProperties();
}

float* cCinematicCamera::GetFocus(float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    return out;
}

float* cCinematicCamera::GetViewPoint(float out[3])
{
    std::memcpy(out, mPosition, sizeof mPosition);
    return out;
}

void cCinematicCamera::SetKeyframes(const OV::cCinematicView* views, uint32_t count)
{
    // A null pointer counts as zero keyframes whatever count says, so the list ends up empty. The
    // keyframe index is not touched.
    mKeyframes.assign(views, views + (views ? count : 0));
}

void cCinematicCamera::TakeTarget(const OV::cCinematicView& k)
{
    mTargetPosition[0] = k.mPosition.x;
    mTargetPosition[1] = k.mPosition.y;
    mTargetPosition[2] = k.mPosition.z;
    mTargetOrientation[0] = k.mOrientation.x;
    mTargetOrientation[1] = k.mOrientation.y;
    mTargetOrientation[2] = k.mOrientation.z;
    mTargetOrientation[3] = k.mOrientation.w;
    mTargetFov = k.mFov;
    // Both timers are in the unit of Update's elapsed argument, milliseconds.
    mTravelRemaining = k.mTargetTime;
    mHoldRemaining = k.mDelayTime;
}

void cCinematicCamera::Activate()
{
    mActive = true;
    // The camera is already active here, so with too few keyframes Update still sends its unmoving
    // view to the viewer. The index check covers a finished flight, which leaves the index at the
    // keyframe count until Deactivate resets it.
    if (mKeyframes.size() <= 1 || mKeyframeIndex < 0 || size_t(mKeyframeIndex) >= mKeyframes.size())
        return;
    mMoving = true;
    // The first keyframe is both start and goal, and its travel and hold times still run before
    // the second is approached.
    TakeTarget(mKeyframes[size_t(mKeyframeIndex)]);
    std::memcpy(mPosition, mTargetPosition, sizeof mPosition);
    std::memcpy(mOrientation, mTargetOrientation, sizeof mOrientation);
    mFov = mTargetFov;
}

void cCinematicCamera::Deactivate()
{
    // Position, orientation, field of view and clip distances keep their last values; only the
    // flight's progress and keyframes are reset.
    mActive = false;
    mKeyframes.clear();
    mKeyframeIndex = 0;
    mMoving = false;
    mFinished = false;
    mTravelRemaining = 0.0f;
    mHoldRemaining = 0.0f;
}

void cCinematicCamera::Update(uint32_t elapsed, IViewer* viewer)
{
    if (!mActive)
        return;
    const float dt = float(elapsed);
    if (mMoving)
    {
        if (mTravelRemaining > 0.0f)
        {
            // The share is of the time left, because each step starts from the current view. With
            // 100 ms left and 25 ms frames, t is 1/4, then 1/3 of the remaining 3/4, so the field
            // of view changes by equal amounts.
            const float t = std::max(dt / mTravelRemaining, 0.0f);
            SlerpVector3(mPosition, mPosition, mTargetPosition, t);
            QuaternionSlerp(mOrientation, mOrientation, mTargetOrientation, t);
            mFov += (mTargetFov - mFov) * t;
            // One branch runs per update, so time left over is not carried on: 10 ms left and a 16
            // ms frame leave -6, and the hold starts in full on the next update.
            mTravelRemaining -= dt;
        }
        else if (mHoldRemaining > 0.0f)
            mHoldRemaining -= dt;
        else
        {
            // Arrived: exactly on the keyframe, then on to the next one.
            if (mKeyframeIndex >= 0 && size_t(mKeyframeIndex) < mKeyframes.size())
            {
                const OV::cCinematicView& k = mKeyframes[size_t(mKeyframeIndex)];
                mPosition[0] = k.mPosition.x;
                mPosition[1] = k.mPosition.y;
                mPosition[2] = k.mPosition.z;
                mOrientation[0] = k.mOrientation.x;
                mOrientation[1] = k.mOrientation.y;
                mOrientation[2] = k.mOrientation.z;
                mOrientation[3] = k.mOrientation.w;
                mFov = k.mFov;
            }
            ++mKeyframeIndex;
            if (size_t(mKeyframeIndex) < mKeyframes.size())
                TakeTarget(mKeyframes[size_t(mKeyframeIndex)]);
            else
            {
                // The last keyframe's view stays in place and is still sent to the viewer on later
                // updates.
                mFinished = true;
                mMoving = false;
            }
        }
    }

    Transform view;
    Matrix3 rotation;
    QuaternionToMatrix3(rotation, mOrientation);
    view.SetRotation(rotation);
    view.SetPosition(mPosition);
    // Stored before the viewer check, so GetTransform is current even when no viewer is passed.
    mTransform.Assign(view);
    if (!viewer)
        return;
    viewer->SetNearClip(mNearClip);
    viewer->SetFarClip(mFarClip);
    viewer->SetFieldOfView(mFov);
    viewer->SetCameraTransform(mTransform);
}

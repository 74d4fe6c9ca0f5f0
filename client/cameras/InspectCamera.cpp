/*
 * Turns mouse, key and message input into an orbiting view and hands that view to an IViewer. A
 * press, wheel turn or zoom message first copies the live values into the snapshot; ApplyDrag and
 * Zoom then compute new values from that copy, so a snapshot must exist before either runs.
 * Messages write the smoothed values directly, either the target alone or target and current
 * together. Update closes the loop each frame: it sends the lens and the transform from
 * PlaceCamera to the viewer, then moves the current values toward their targets for the next
 * frame.
 */
#include "client/cameras/InspectCamera.h"

#include "client/cameras/CameraMessages.h"
#include "client/cameras/GameCamera.h"

#include "Core/AxlKernel/input/InputDevice.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/IDatabase.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/world/IViewer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRadiansPerDegree = 0.017453292f;
// Scales raw mouse motion: 100 units at sensitivity 1 give 100 x 0.0025 = 0.25, which ApplyDrag
// turns into an angle, a pan or a zoom.
constexpr float kDragScale = 0.0025f;
constexpr float kPanScale = -4.0f;
constexpr float kZoomScale = -4.0f;
// Equals one wheel notch after scaling, 120 x 0.0025 = 0.3, so a zoom message and a notch move the
// camera equally far.
constexpr float kStepZoom = 0.3f;
constexpr float kDefaultSmoothingRate = 2.5f;
constexpr uint32_t kAllModifiers = Zo::Input::kModifierShift | Zo::Input::kModifierControl | Zo::Input::kModifierAlt;
constexpr uint32_t kKeyM = 'M';
constexpr uint32_t kKeyR = 'R';

// The lens the R key and a snapshot fall back to.
constexpr float kResetFov = 45.0f;
constexpr float kResetNearClip = 1.0f;
constexpr float kResetFarClip = 120.0f;
constexpr float kMinFov = 1.0f, kMaxFov = 160.0f;
constexpr float kMinNearClip = 0.05f;
// The least space kept between the near and far planes while either is dragged.
constexpr float kClipGap = 1.0f;
constexpr float kMaxFarClip = 2000.0f;

// Camera list entries.
constexpr uint32_t kPropZoomDragSensitivity = 0x00C7C4F8;
constexpr uint32_t kPropWheelSensitivity = 0x015E688F;
constexpr uint32_t kPropPanSensitivity = 0x00C7C4FA;
constexpr uint32_t kPropRotateSensitivity = 0x00C7C4F9;
constexpr uint32_t kPropLensDragEnabled = 0x9591A954;
constexpr uint32_t kPropDistance = 0x00C7C4FB;
constexpr uint32_t kPropPitch = 0x00C7C4FC;
constexpr uint32_t kPropYaw = 0x00C7C4FD;
constexpr uint32_t kPropPanX = 0x6FDA2E1C;
constexpr uint32_t kPropPanY = 0x8FDA2E23;
constexpr uint32_t kPropPitchMin = 0x00FE243B;
constexpr uint32_t kPropPitchMax = 0x00FE243F;
constexpr uint32_t kPropFov = 0x044C6220;
constexpr uint32_t kPropNearClip = 0x01102B20;
constexpr uint32_t kPropFarClip = 0x01102B2F;
constexpr uint32_t kPropMinDistance = 0x00FE23B2;
constexpr uint32_t kPropMaxDistance = 0x00FE2437;
constexpr uint32_t kPropExponentialZoom = 0x015E0F54;
constexpr uint32_t kPropPanDistanceFactor = 0x015E6BAA;
constexpr uint32_t kPropPanInViewPlane = 0x015E84CD;
constexpr uint32_t kPropAlternateMapping = 0xDFB41E3F;

// Leaves radians untouched when the entry is missing, so the caller decides on the fallback.
bool ReadDegrees(const cPropertyList* list, uint32_t id, float& radians)
{
    float degrees = 0;
    if (!cPropertyList::GetFloat(list, id, degrees))
        return false;
    radians = degrees * kRadiansPerDegree;
    return true;
}

} // namespace

ICameraController* CreateInspectCamera(cPropertyList* list)
{
    return new (std::nothrow) cInspectCamera(list);
}

// Only stores the list; nothing is read from it before Initialize. The pitch limits are set here
// because their member defaults are both 0, which would hold every turn drag at pitch 0 when there
// is no list.
cInspectCamera::cInspectCamera(cPropertyList* list)
{
    for (cSmoothedValue* v : {&mYaw, &mPitch, &mRoll, &mFov})
        v->mRate = kDefaultSmoothingRate;
    mFocus.mRate = mOffset.mRate = kDefaultSmoothingRate;
    mPitchMin = -kPi / 2;
    mPitchMax = kPi / 2;
    SetPropertyList(list);
}

cInspectCamera::~cInspectCamera()
{
    SetPropertyList(nullptr);
}

// Swaps the held list, and null drops it. The camera's values stay as they are until
// ReadProperties runs again.
void cInspectCamera::SetPropertyList(cPropertyList* list)
{
    zostl::IntrusivePtrAssign(mPropertyList, list);
}

// The three ids all give the same ICameraController pointer, and no reference is added for the
// caller.
void* cInspectCamera::Cast(uint32_t id)
{
    if (id == kInspectCameraId || id == kCameraControllerInterfaceId || id == kRefCountInterfaceId)
        return static_cast<ICameraController*>(this);
    return nullptr;
}

bool cInspectCamera::Initialize(cCameraManager*)
{
    if (mPropertyList)
        ReadProperties();
    return true;
}

// Entries that are missing mostly leave the member as it was; the pitch limits are the exception.
// Start values go into both current and target, so the camera begins there instead of gliding in.
void cInspectCamera::ReadProperties()
{
    const cPropertyList* list = mPropertyList;
    // The drag sensitivity also serves as the wheel's, so it has to be read before the wheel's own
    // entry, which then overrides it.
    if (cPropertyList::GetFloat(list, kPropZoomDragSensitivity, mZoomDragSensitivity))
        mWheelSensitivity = mZoomDragSensitivity;
    cPropertyList::GetFloat(list, kPropWheelSensitivity, mWheelSensitivity);
    cPropertyList::GetFloat(list, kPropPanSensitivity, mPanSensitivity);
    cPropertyList::GetFloat(list, kPropRotateSensitivity, mRotateSensitivity);
    cPropertyList::GetBool(list, kPropLensDragEnabled, mLensDragEnabled);
    float value = 0;
    if (cPropertyList::GetFloat(list, kPropDistance, value))
        mOffset.mCurrent[2] = mOffset.mTarget[2] = value;
    if (ReadDegrees(list, kPropPitch, value))
        mPitch.SetBoth(value);
    if (ReadDegrees(list, kPropYaw, value))
        mYaw.SetBoth(value);
    if (cPropertyList::GetFloat(list, kPropPanX, value))
        mOffset.mCurrent[0] = mOffset.mTarget[0] = value;
    if (cPropertyList::GetFloat(list, kPropPanY, value))
        mOffset.mCurrent[1] = mOffset.mTarget[1] = value;
    // A missing limit goes back to 90 degrees either way, so a second read does not keep a limit
    // from an earlier list.
    if (!ReadDegrees(list, kPropPitchMin, mPitchMin))
        mPitchMin = -90.0f * kRadiansPerDegree;
    if (!ReadDegrees(list, kPropPitchMax, mPitchMax))
        mPitchMax = 90.0f * kRadiansPerDegree;
    // Taken as it stands, in degrees, unlike the pitch and yaw above.
    if (cPropertyList::GetFloat(list, kPropFov, value))
        mFov.SetBoth(value);
    cPropertyList::GetFloat(list, kPropNearClip, mNearClip);
    cPropertyList::GetFloat(list, kPropFarClip, mFarClip);
    cPropertyList::GetFloat(list, kPropMinDistance, mMinDistance);
    cPropertyList::GetFloat(list, kPropMaxDistance, mMaxDistance);
    cPropertyList::GetBool(list, kPropExponentialZoom, mExponentialZoom);
    cPropertyList::GetFloat(list, kPropPanDistanceFactor, mPanDistanceFactor);
    cPropertyList::GetBool(list, kPropPanInViewPlane, mPanInViewPlane);
    cPropertyList::GetBool(list, kPropAlternateMapping, mAlternateMapping);
}

// Gives the current focus, which may still be gliding toward its target. The caller's array needs
// room for three floats.
float* cInspectCamera::GetFocus(float out[3])
{
    std::copy(mFocus.mCurrent, mFocus.mCurrent + 3, out);
    return out;
}

// The camera position as of the last Update; zeros before the first one.
float* cInspectCamera::GetViewPoint(float out[3])
{
    std::copy(mViewPoint, mViewPoint + 3, out);
    return out;
}

bool cInspectCamera::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    // An exact match: one modifier missing, or any further bit set, and the key is ignored.
    if (modifiers != kAllModifiers)
        return false;
    if (key == kKeyM)
    {
        mAlternateMapping = !mAlternateMapping;
        return true;
    }
    // R does its work and still falls through to false, so the caller sees the key as not handled.
    if (key == kKeyR)
    {
        mFov.SetBoth(kResetFov);
        mNearClip = kResetNearClip;
        mFarClip = kResetFarClip;
    }
    return false;
}

bool cInspectCamera::OnMouseDown(uint32_t, float x, float y, uint32_t)
{
    mDragStart[0] = x;
    mDragStart[1] = y;
    TakeSnapshot();
    return true;
}

// Measures from the press position, not from the previous move, so rounding does not build up over
// a long drag. State is compared whole: 10 is button 8 with control, 9 is button 8 with shift, 12
// is button 8 with alt.
bool cInspectCamera::OnMouseMove(float x, float y, uint32_t state)
{
    if (state == 0)
        return false;
    int32_t mode = -1;
    float sensitivity = 0;
    if (!mAlternateMapping)
    {
        switch (state)
        {
        case 8:
            mode = kDragTurn, sensitivity = mRotateSensitivity;
            break;
        case 10:
        case 16:
            mode = kDragPan, sensitivity = mPanSensitivity;
            break;
        case 9:
        case 32:
            mode = kDragZoomVertical, sensitivity = mZoomDragSensitivity;
            break;
        case 12:
            if (mLensDragEnabled)
                mode = kDragFov, sensitivity = mFovDragSensitivity;
            break;
        case 20:
            if (mLensDragEnabled)
                mode = kDragNearClip, sensitivity = mClipDragSensitivity;
            break;
        case 36:
            if (mLensDragEnabled)
                mode = kDragFarClip, sensitivity = mClipDragSensitivity;
            break;
        default:
            break;
        }
    }
    else
    {
        switch (state)
        {
        case 12:
            mode = kDragTurn, sensitivity = mRotateSensitivity;
            break;
        case 20:
            mode = kDragPan, sensitivity = mPanSensitivity;
            break;
        case 28:
        case 36:
            mode = kDragZoomLarger, sensitivity = mZoomDragSensitivity;
            break;
        default:
            break;
        }
    }
    // An unmapped combination, or a lens drag the list has not enabled, changes nothing but still
    // counts as handled.
    if (mode < 0)
        return true;
    ApplyDrag(mode, (x - mDragStart[0]) * sensitivity * kDragScale, (y - mDragStart[1]) * sensitivity * kDragScale);
    return true;
}

// A fresh snapshot per event lets notches add up. One notch of 120 at sensitivity 1 gives 120 x
// 0.0025 x -4 = -1.2, so a positive delta moves nearer. Returns false although it has zoomed.
bool cInspectCamera::OnMouseWheel(int32_t delta, float, float, uint32_t)
{
    TakeSnapshot();
    Zoom(float(delta) * mWheelSensitivity * kDragScale * kZoomScale);
    return false;
}

void cInspectCamera::TakeSnapshot()
{
    mSnapshot.mYaw = mYaw.mCurrent;
    mSnapshot.mPitch = mPitch.mCurrent;
    mSnapshot.mDistance = mOffset.mCurrent[2];
    mSnapshot.mPanX = mOffset.mCurrent[0];
    mSnapshot.mPanY = mOffset.mCurrent[1];
    std::copy(mFocus.mCurrent, mFocus.mCurrent + 3, mSnapshot.mFocus);
    // The negated test also catches a NaN. Both clip planes start at -1, so without list values
    // the first press or zoom sets them here, and from then on Update overrides the viewer's own.
    if (!(mFov.mTarget > 0.0f))
        mFov.SetBoth(kResetFov);
    if (!(mNearClip > 0.0f))
        mNearClip = kResetNearClip;
    if (!(mFarClip > 0.0f))
        mFarClip = kResetFarClip;
    // The field of view is saved from its target, while the angles, offset and focus come from
    // their current values.
    mSnapshot.mFov = mFov.mTarget;
    mSnapshot.mNearClip = mNearClip;
    mSnapshot.mFarClip = mFarClip;
}

// The maximum is tested last, so it wins if the limits are crossed: with minimum 5 and maximum 3,
// a distance of 4 becomes 5 and then 3.
float cInspectCamera::ClampDistance(float distance) const
{
    // A NaN takes the nearest allowed distance too.
    if (!(distance >= mMinDistance))
        distance = mMinDistance;
    if (distance > mMaxDistance)
        distance = mMaxDistance;
    return distance;
}

// With c = -1.2 a snapshot distance of 10 becomes 8.8, or 10 x e^-1.2 = about 3.01 with
// exponential zoom, where equal motions change the distance by equal ratios. Current and target
// are both set, so a zoom does not glide.
void cInspectCamera::Zoom(float c)
{
    const float distance =
        mExponentialZoom ? mSnapshot.mDistance * std::exp(c) : mSnapshot.mDistance + c;
    mOffset.mCurrent[2] = mOffset.mTarget[2] = ClampDistance(distance);
}

void cInspectCamera::ApplyDrag(int32_t mode, float a, float b)
{
    switch (mode)
    {
    case kDragTurn:
        // With a = 0.25 the yaw grows by a quarter of pi, 45 degrees.
        mYaw.SetBoth(mSnapshot.mYaw + kPi * a);
        // std::clamp needs its lower bound not above its upper one; the max ensures that, and
        // crossed limits hold the pitch at mPitchMin.
        mPitch.SetBoth(std::clamp(mSnapshot.mPitch - kPi * b, mPitchMin, std::max(mPitchMin, mPitchMax)));
        break;
    case kDragPan: {
        float pa = kPanScale * a, pb = kPanScale * b;
        // Pans grow with distance here: a = 0.25 gives -1, and at distance 10 with factor 1 that
        // becomes -10.
        if (mExponentialZoom)
        {
            pa *= mSnapshot.mDistance * mPanDistanceFactor;
            pb *= mSnapshot.mDistance * mPanDistanceFactor;
        }
        // In the view plane the pan moves the focus itself, along the camera's present right and
        // up rows. Only the target is set, so the view glides after the mouse; the other branch
        // shifts the offset at once.
        if (mPanInViewPlane)
        {
            Transform view;
            PlaceCamera(view);
            const float* right = view.mRotation.Row(0);
            const float* up = view.mRotation.Row(2);
            float focus[3];
            for (int i = 0; i < 3; ++i)
                focus[i] = mSnapshot.mFocus[i] + right[i] * pa - up[i] * pb;
            mFocus.SetTarget(focus);
        }
        else
        {
            mOffset.mCurrent[0] = mOffset.mTarget[0] = mSnapshot.mPanX + pa;
            mOffset.mCurrent[1] = mOffset.mTarget[1] = mSnapshot.mPanY + pb;
        }
        break;
    }
    case kDragZoom:
        Zoom(4.0f * a);
        break;
    case kDragZoomVertical:
        Zoom(-4.0f * b);
        break;
    case kDragZoomLarger:
        // Equal motions go to the horizontal one.
        Zoom(std::fabs(b) > std::fabs(a) ? -4.0f * b : -4.0f * a);
        break;
    case kDragFov:
        mFov.SetBoth(std::clamp(mSnapshot.mFov + b, kMinFov, kMaxFov));
        break;
    case kDragNearClip:
        // The upper bound is applied last: with the far clip at 120 the near clip stops at 119.
        mNearClip = std::min(std::max(mSnapshot.mNearClip + b, kMinNearClip), mFarClip - kClipGap);
        break;
    case kDragFarClip:
        mFarClip = std::min(std::max(mSnapshot.mFarClip + b, mNearClip + kClipGap), kMaxFarClip);
        break;
    default:
        break;
    }
}

// Without snap only the targets change and Update turns the camera there over time. The pitch
// limits are not applied here.
void cInspectCamera::SetOrientation(const float q[4], bool snap)
{
    float euler[3];
    EulerFromQuaternion(q, euler);
    mPitch.mTarget = -euler[0];
    mYaw.mTarget = -euler[2];
    mRoll.mTarget = -euler[1];
    if (snap)
        mPitch.Snap(), mYaw.Snap(), mRoll.Snap();
}

bool cInspectCamera::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    namespace M = CameraMessages;
    float v[4] = {};
    switch (messageId)
    {
    case M::kSetFocus:
    case M::kSnapFocus: {
        if (!M::ReadFloats(message, 3, v))
            return false;
        if (messageId == M::kSnapFocus)
            mFocus.SetBoth(v);
        else
            mFocus.SetTarget(v);
        // A new focus is centred: both pans drop to 0, and a distance still gliding from 5 to 10
        // jumps to 10.
        const float offset[3] = {0.0f, 0.0f, mOffset.mTarget[2]};
        mOffset.SetBoth(offset);
        return true;
    }
    case M::kSetOrientation:
    case M::kSetOrientation2:
    case M::kSnapOrientation:
        if (!M::ReadFloats(message, 4, v))
            return false;
        SetOrientation(v, messageId == M::kSnapOrientation);
        return true;
    case M::kSnapDistance:
    case M::kSetDistance:
        if (!M::ReadFloats(message, 1, v))
            return false;
        // Stored unclamped; PlaceCamera holds the current distance within its limits whatever the
        // target says.
        mOffset.mTarget[2] = v[0];
        if (messageId == M::kSnapDistance)
            mOffset.mCurrent[2] = v[0];
        return true;
    case M::kSetFov:
    case M::kSnapFov:
        if (!M::ReadFloats(message, 1, v))
            return false;
        mFov.mTarget = v[0];
        if (messageId == M::kSnapFov)
            mFov.mCurrent = v[0];
        return true;
    // The clip planes are not smoothed, so the set and snap messages do the same.
    case M::kSetNearClip:
    case M::kSnapNearClip:
        if (!M::ReadFloats(message, 1, v))
            return false;
        mNearClip = v[0];
        return true;
    case M::kSetFarClip:
    case M::kSnapFarClip:
        if (!M::ReadFloats(message, 1, v))
            return false;
        mFarClip = v[0];
        return true;
    case M::kZoomIn:
    case M::kZoomOut:
        TakeSnapshot();
        Zoom(mWheelSensitivity * (messageId == M::kZoomIn ? kStepZoom : -kStepZoom) * kZoomScale);
        return true;
    case M::kSetBaseOrientation:
        if (!M::ReadFloats(message, 4, v))
            return false;
        QuaternionToMatrix3(mBaseOrientation, v);
        return true;
    default:
        return false;
    }
}

void cInspectCamera::PlaceCamera(Transform& out)
{
    // Writes the clamped distance back to the member, since messages and smoothing can take it out
    // of range.
    mOffset.mCurrent[2] = ClampDistance(mOffset.mCurrent[2]);
    out = Transform();
    out.SetRotation(mBaseOrientation);
    // Rotations do not commute, so the order base, yaw, pitch, roll has to stay.
    out.RotateZ(-mYaw.mCurrent);
    out.RotateX(mPitch.mCurrent);
    out.RotateY(mRoll.mCurrent);
    const float* right = out.mRotation.Row(0);
    const float* forward = out.mRotation.Row(1);
    const float* up = out.mRotation.Row(2);
    const float panX = mOffset.mCurrent[0], panY = mOffset.mCurrent[1], distance = mOffset.mCurrent[2];
    float position[3];
    // With unrotated axes, focus at 0, panX 2, panY 1 and distance 10, the camera sits at (2, -10,
    // -1).
    for (int i = 0; i < 3; ++i)
        position[i] = mFocus.mCurrent[i] + panX * right[i] - distance * forward[i] - panY * up[i];
    out.SetPosition(position);
}

void cInspectCamera::Update(uint32_t elapsedMs, IViewer* viewer)
{
    if (viewer)
    {
        if (mFov.mCurrent > 0.0f)
            viewer->SetFieldOfView(mFov.mCurrent);
        if (mNearClip > 0.0f)
            viewer->SetNearClip(mNearClip);
        if (mFarClip > 0.0f)
            viewer->SetFarClip(mFarClip);
    }
    Transform view;
    PlaceCamera(view);
    if (viewer)
        viewer->SetCameraTransform(view);
    // Recorded even without a viewer, so GetViewPoint stays current.
    std::copy(view.mPosition, view.mPosition + 3, mViewPoint);

    // Smoothing runs after placement and takes seconds, so this frame shows the values the
    // previous one left.
    const float dt = float(elapsedMs) * 0.001f;
    mYaw.SmoothAsAngle(dt);
    mPitch.SmoothAsAngle(dt);
    mRoll.SmoothAsAngle(dt);
    mOffset.Smooth(dt);
    mFocus.Smooth(dt);
    mFov.Smooth(dt);
}

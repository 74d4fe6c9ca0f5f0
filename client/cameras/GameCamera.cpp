/*
 * Each step turns queued rotate, move, zoom and arrow-key input into new target values, smooths
 * the current values toward those targets, and builds the eye transform from the current values
 * for the viewer. Setters and mode changes write the same current and target pairs between steps,
 * either snapping both or leaving the glide to the next step. A snap that moves the eye marks the
 * cached transform stale or rebuilds it, so GetTransform agrees with the values. Property lists
 * supply the default limits, and SetMode copies them into the limits that clamping uses, so a list
 * has to be loaded before the mode is set.
 */
#include "client/cameras/GameCamera.h"

#include "client/cameras/CameraSmoothing.h"
#include "client/game/GameplaySettings.h"
#include "client/cameras/ICameraWorld.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/IDatabase.h"
#include "app/script/modes/AppModeManager.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/world/IViewer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRadiansPerDegree = kPi / 180.0f;
// About 0.000015. ApplyInput ignores accumulated input of this size or smaller, so rounding
// residue does not make the targets creep.
constexpr float kInputEpsilon = 1.0f / 65536.0f;
// Focus movement per unit of move input: an accumulated 4.0 shifts the focus target by 1.0 world
// unit.
constexpr float kMoveScale = 0.25f;
constexpr float kMinFov = 5.0f;
constexpr float kMinNearClip = 1.0f;
// Reach of the ground ray in SetRotateMode, which also starts its fallback ray half this far above
// the focus.
constexpr float kRayLength = 10000.0f;
constexpr uint32_t kGameCameraRefId = kGameCameraControllerId;

// Camera list entries.
constexpr uint32_t kPropDistance = 0x00C7C4FB;
constexpr uint32_t kPropPitch = 0x00C7C4FC;
constexpr uint32_t kPropYaw = 0x00C7C4FD;
constexpr uint32_t kPropFov = 0x044C6220;
constexpr uint32_t kPropPitchLow = 0x00FE243B;
constexpr uint32_t kPropPitchHigh = 0x00FE243F;
// Pitch limits that rotate mode 2 uses in place of the default pair. Like the other pitch limits
// they are degrees in the list and radians once loaded.
constexpr uint32_t kPropSecondPitchLow = 0x88FA5E2A;
constexpr uint32_t kPropSecondPitchHigh = 0xC5011110;
constexpr uint32_t kPropNearClip = 0x01102B20;
constexpr uint32_t kPropFarClip = 0x01102B2F;
constexpr uint32_t kPropDistanceLow = 0x00FE23B2;
constexpr uint32_t kPropDistanceHigh = 0x00FE2437;
// SetMode puts these limits in force for kModeFreeGround, where zoom input uses them to bound the
// height of the focus above the ground, not the eye's distance.
constexpr uint32_t kPropMode2DistanceLow = 0x45980FA0;
constexpr uint32_t kPropMode2DistanceHigh = 0x7C89DE4E;
constexpr uint32_t kPropScreenOffsetX = 0x6FDA2E1C;
constexpr uint32_t kPropScreenOffsetY = 0x8FDA2E23;
// The rates are plain factors per second, so they are read without the degree conversion that the
// angles themselves get.
constexpr uint32_t kPropPitchRate = 0x3601B4AC;
constexpr uint32_t kPropYawRate = 0xBF1E77EB;
constexpr uint32_t kPropRollRate = 0x81D5EACB;
constexpr uint32_t kPropDistanceRate = 0x4342094B;
constexpr uint32_t kPropFocusRate = 0x87AE534C;

using CameraSmoothing::WrapAngle;

// Equal current and target leave smoothing nothing to do, so the value takes effect at once
// instead of gliding.
void SetBoth(cGameCamera::cValue& v, float value)
{
    v.mCurrent = v.mTarget = value;
}

void SmoothValue(cGameCamera::cValue& v, float dt)
{
    CameraSmoothing::SmoothValue(v.mCurrent, v.mTarget, v.mRate, v.mMinStep, dt);
}

void SmoothAngle(cGameCamera::cValue& v, float dt)
{
    CameraSmoothing::SmoothAngle(v.mCurrent, v.mTarget, v.mRate, v.mMinStep, dt);
}

void SmoothPoint(cGameCamera::cPoint& p, float dt)
{
    CameraSmoothing::SmoothPoint(p.mCurrent, p.mTarget, p.mRate, p.mMinSpeed, dt);
}

// The float of an entry; false (out untouched) when absent or of another type.
bool ReadFloat(const cPropertyList* list, uint32_t id, float& out)
{
    return cPropertyList::GetFloat(list, id, out);
}

// Reads into a local first, so a missing entry leaves the caller's value as it was, and a present
// one is stored already converted, 90 becoming about 1.571.
bool ReadDegrees(const cPropertyList* list, uint32_t id, float& out)
{
    float degrees = 0;
    if (!cPropertyList::GetFloat(list, id, degrees))
        return false;
    out = degrees * kRadiansPerDegree;
    return true;
}

// Removes the part of the axis along the normal, which must have unit length, and stretches the
// rest back to length 1. For axis (0, 0.6, -0.8) and normal (0, 0, 1), d is -0.8, the remainder is
// (0, 0.6, 0) and the result is (0, 1, 0). Panning therefore keeps its speed however steeply the
// camera looks down.
void Flatten(float axis[3], const float normal[3])
{
    const float d = Vector3Dot(axis, normal);
    for (int i = 0; i < 3; ++i)
        axis[i] -= d * normal[i];
    Vector3Normalize(axis, axis);
}

} // namespace

ICameraController* CreateGameCamera(cPropertyList* list)
{
    // The nothrow form makes a failed allocation come back as null, which callers have to check.
    return new (std::nothrow) cGameCamera(list);
}

void EulerFromMatrix(const Matrix3& m, float out[3])
{
    const float m00 = m[0], m01 = m[1], m02 = m[2];
    const float m11 = m[4], m12 = m[5];
    const float m21 = m[7], m22 = m[8];
    // Length of the first row's x and y part, which is the cosine of the Y angle. It shrinks to 0
    // as that angle nears 90 degrees either way.
    const float s = std::sqrt(m00 * m00 + m01 * m01);
    if (s > 0.001f)
    {
        out[0] = std::atan2(m12, m22);
        out[1] = std::atan2(-m02, s);
        out[2] = std::atan2(m01, m00);
    }
    else
    {
        // Close to 90 degrees about Y, the X and Z angles turn about the same axis and only their
        // combination is defined. Z is fixed at 0 and X takes the whole turn, since the normal
        // formulas would divide noise by noise.
        out[2] = 0.0f;
        out[0] = std::atan2(-m21, m11);
        out[1] = std::atan2(-m02, s);
    }
}

void EulerFromQuaternion(const float q[4], float out[3])
{
    // The expansion does not normalise, so the quaternion must have unit length. A quarter turn
    // about Z, roughly (0, 0, 0.707, 0.707), gives m[0] = 0 and m[1] = 1, and EulerFromMatrix then
    // returns a Z angle of atan2(1, 0), or 90 degrees.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    Matrix3 m;
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y + w * z);
    m[2] = 2 * (x * z - w * y);
    m[3] = 2 * (x * y - w * z);
    m[4] = 1 - 2 * (x * x + z * z);
    m[5] = 2 * (y * z + w * x);
    m[6] = 2 * (x * z + w * y);
    m[7] = 2 * (y * z - w * x);
    m[8] = 1 - 2 * (x * x + y * y);
    EulerFromMatrix(m, out);
}

cGameCamera::cGameCamera(cPropertyList* list)
{
    mFov.mCurrent = mFov.mTarget = -1.0f;
    // A rate of 2500 covers the whole way in any step of 0.4 ms or longer, so the field of view
    // effectively jumps. The 250 rates below need a step of 4 ms, while the default 2.5 covers
    // only 5 percent in 20 ms.
    mFov.mRate = 2500.0f;
    mNearClip.mRate = 250.0f;
    mScreenOffsetX.mRate = 250.0f;
    mScreenOffsetY.mRate = 250.0f;
    SetBoth(mDistance, 10.0f);
    mDefaultPitchLimits[0] = 5.0f * kRadiansPerDegree;
    mDefaultPitchLimits[1] = 85.0f * kRadiansPerDegree;
    mDefaultDistanceLimits[0] = 8.0f;
    mDefaultDistanceLimits[1] = 24.0f;
    // Puts usable limits in force even when no list is given.
    std::copy(mDefaultPitchLimits, mDefaultPitchLimits + 2, mPitchLimits);
    std::copy(mDefaultDistanceLimits, mDefaultDistanceLimits + 2, mDistanceLimits);
    if (list)
    {
        SetPropertyList(list);
        LoadParameters(true);
        // LoadParameters changes only the default limits, so they have to be copied again for the
        // list's values to apply before the first SetMode.
        std::copy(mDefaultPitchLimits, mDefaultPitchLimits + 2, mPitchLimits);
        std::copy(mDefaultDistanceLimits, mDefaultDistanceLimits + 2, mDistanceLimits);
    }
}

cGameCamera::~cGameCamera()
{
    // Assigning null gives up the reference held on the list.
    SetPropertyList(nullptr);
}

void* cGameCamera::Cast(uint32_t id)
{
    // The two interfaces are separate bases and can sit at different addresses, so each id gets
    // its own static_cast. The caller must convert the void pointer back to exactly the interface
    // it asked for. No reference is added here.
    if (id == kCameraControllerInterfaceId || id == kRefCountInterfaceId)
        return static_cast<ICameraController*>(this);
    if (id == kGameCameraRefId)
        return static_cast<IGameCameraController*>(this);
    return nullptr;
}

void cGameCamera::SetPropertyList(cPropertyList* list)
{
    zostl::IntrusivePtrAssign(mPropertyList, list);
}

// Entries missing from the list keep their earlier values. The limits read here are the stored
// defaults; the pairs used for clamping do not change until SetMode, SetRotateMode or the
// constructor copies them.
void cGameCamera::LoadParameters(bool reset)
{
    const cPropertyList* list = mPropertyList;
    if (!list)
        return;
    // The starting pose is taken on the first load or on request only, so a later reload can
    // refresh limits and rates without throwing the camera back to its initial view.
    if (reset || !mLoaded)
    {
        float value = 0;
        if (ReadFloat(list, kPropDistance, value))
            SetBoth(mDistance, value);
        if (ReadDegrees(list, kPropPitch, value))
            SetBoth(mPitch, value);
        if (ReadDegrees(list, kPropYaw, value))
            SetBoth(mYaw, value);
        if (ReadFloat(list, kPropFov, value))
            SetBoth(mFov, value);
    }
    mLoaded = true;
    ReadDegrees(list, kPropPitchLow, mDefaultPitchLimits[0]);
    ReadDegrees(list, kPropPitchHigh, mDefaultPitchLimits[1]);
    ReadDegrees(list, kPropSecondPitchLow, mSecondPitchLimits[0]);
    ReadDegrees(list, kPropSecondPitchHigh, mSecondPitchLimits[1]);
    float value = 0;
    if (ReadFloat(list, kPropNearClip, value))
        SetBoth(mNearClip, value);
    ReadFloat(list, kPropFarClip, mFarClip);
    ReadFloat(list, kPropDistanceLow, mDefaultDistanceLimits[0]);
    ReadFloat(list, kPropDistanceHigh, mDefaultDistanceLimits[1]);
    ReadFloat(list, kPropMode2DistanceLow, mMode2DistanceLimits[0]);
    ReadFloat(list, kPropMode2DistanceHigh, mMode2DistanceLimits[1]);
    if (ReadFloat(list, kPropScreenOffsetX, value))
        SetBoth(mScreenOffsetX, value);
    if (ReadFloat(list, kPropScreenOffsetY, value))
        SetBoth(mScreenOffsetY, value);
    ReadFloat(list, kPropPitchRate, mPitch.mRate);
    ReadFloat(list, kPropYawRate, mYaw.mRate);
    ReadFloat(list, kPropRollRate, mRoll.mRate);
    ReadFloat(list, kPropDistanceRate, mDistance.mRate);
    ReadFloat(list, kPropFocusRate, mFocus.mRate);
    mTransformStale = true;
}

void cGameCamera::LoadFromPropertyList(uint32_t instance, bool reset)
{
    IPropertyManager* manager = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!manager || !manager->GetPropertyList(instance, kCameraPropertyGroup, list) || !list)
        return;
    // The camera takes its own reference before the manager's is released; in the opposite order
    // the list could be destroyed while still needed.
    SetPropertyList(list);
    list->Release(); // the manager's temporary reference
    LoadParameters(reset);
}

float* cGameCamera::GetFocus(float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    return out;
}

float* cGameCamera::GetViewPoint(float out[3])
{
    // Gives the smoothed focus of the last step, which can trail behind the target.
    std::copy(mFocus.mCurrent, mFocus.mCurrent + 3, out);
    return out;
}

float cGameCamera::GetCameraPitch() const
{
    return mPitch.mCurrent / kRadiansPerDegree;
}

float cGameCamera::GetCameraYaw() const
{
    return mYaw.mCurrent / kRadiansPerDegree;
}

void cGameCamera::SetMode(int32_t mode)
{
    // An unknown mode is ignored and leaves the current mode and its limits in force.
    if (mode < kModeFixed || mode > kModeFollowPlayer)
        return;
    mMode = mode;
    switch (mode)
    {
    case kModeFixed:
        mZoomMode = 0;
        SetRotateMode(0);
        mTranslateMode = 0;
        break;
    case kModeOrbit:
    case kModeOrbitGround:
        mZoomMode = 1;
        SetRotateMode(1);
        mTranslateMode = mode == kModeOrbit ? 1 : 2;
        break;
    case kModeFreeGround: {
        float ground[3], normal[3];
        // The ground is looked up beneath the present eye, so the transform is read before the
        // focus moves. If no ground is found, the focus stays where it was.
        const Transform& view = GetTransform();
        if (mpWorld && mpWorld->GetGround(view.mPosition, ground, normal))
            std::copy(ground, ground + 3, mFocus.mTarget), std::copy(ground, ground + 3, mFocus.mCurrent);
        mZoomMode = 2;
        std::copy(mMode2DistanceLimits, mMode2DistanceLimits + 2, mDistanceLimits);
        SetRotateMode(2);
        mTranslateMode = 1;
        break;
    }
    // Neither follow mode touches mRotateMode, so rotation input goes on working, or stays off, as
    // the previous mode left it.
    case kModeFollowObject:
        mZoomMode = 1;
        mTranslateMode = 3;
        break;
    case kModeFollowPlayer:
        mZoomMode = 3;
        mTranslateMode = 4;
        break;
    }
    // kModeFreeGround has already installed its own distance limits above and its pitch limits
    // through SetRotateMode(2); restoring the defaults would overwrite them.
    if (mode != kModeFreeGround)
    {
        std::copy(mDefaultDistanceLimits, mDefaultDistanceLimits + 2, mDistanceLimits);
        std::copy(mDefaultPitchLimits, mDefaultPitchLimits + 2, mPitchLimits);
    }
    mTransformStale = true;
}

void cGameCamera::SetRotateMode(int32_t mode)
{
    mRotateMode = mode;
    if (mode == 0)
    {
        std::copy(mDefaultPitchLimits, mDefaultPitchLimits + 2, mPitchLimits);
    }
    else if (mode == 1)
    {
        // Orbit the point the camera looks at on the ground.
        const Transform& view = GetTransform();
        const float* forward = view.mRotation.Row(1);
        float hit[3] = {0, 0, 0};
        bool found = mpWorld && mpWorld->RayCast(view.mPosition, forward, kRayLength, hit);
        if (!found && mpWorld)
        {
            // When the view ray hits nothing, for example when looking at the sky, a second ray is
            // cast straight down from 5000 units above the current focus. Starting that high lets
            // it find terrain that lies above the focus as well as below it.
            const float below[3] = {mFocus.mCurrent[0], mFocus.mCurrent[1], mFocus.mCurrent[2] + kRayLength * 0.5f};
            const float down[3] = {0, 0, -1};
            found = mpWorld->RayCast(below, down, kRayLength, hit);
        }
        // With no hit from either ray, or no world, the camera orbits the world origin.
        if (!found)
            hit[0] = hit[1] = hit[2] = 0.0f;
        // Current and target are both set so the new pivot does not glide in. The distance is
        // kept, so the eye ends up that far from the hit point.
        std::copy(hit, hit + 3, mFocus.mCurrent);
        std::copy(hit, hit + 3, mFocus.mTarget);
        mTransformStale = true;
    }
    else if (mode == 2)
    {
        std::copy(mSecondPitchLimits, mSecondPitchLimits + 2, mPitchLimits);
        // Clears any tilt at once, both current and target, but keeps the rate and minimum step
        // that may have come from the list.
        mRoll = cValue{0, 0, mRoll.mRate, mRoll.mMinStep, 0, 0};
    }
}

void cGameCamera::SetFollowCameraOnObject(uint32_t handle, bool force)
{
    mFollowed = handle;
    // Mode 4 is left alone so that changing the followed object does not drop the camera out of
    // following the player.
    if (mTranslateMode != 4)
        mTranslateMode = 3;
    float position[3], offset[3];
    if (force && mpWorld && mpWorld->GetFollowPoint(handle, position, offset))
    {
        std::copy(position, position + 3, mFocus.mTarget);
        std::copy(position, position + 3, mFocus.mCurrent);
        mTransformStale = true;
    }
}

void cGameCamera::FollowLocalPlayer()
{
    SetFollowCameraOnObject(mpWorld ? mpWorld->GetLocalPlayerObjectId() : 0, false);
    const cCameraPreset& preset = GetCameraSettings().mPresets[cCameraSettings::kPresetDefault];
    // The near value is never larger than the normal one, so zooming in cannot raise the pitch,
    // yaw, distance, field of view or near clip.
    const auto nearOf = [](float normal, float zoomed) { return std::min(normal, zoomed); };
    const auto take = [](cValue& v, float farValue, float nearValue) {
        v.mFar = farValue;
        v.mNear = nearValue;
        // Starts at the far end with no glide, which matches a zoom at its outermost distance.
        v.mCurrent = v.mTarget = farValue;
    };
    // Must come before clampDistance is used below, because kModeFreeGround may have left its
    // height limits in mDistanceLimits.
    std::copy(mDefaultDistanceLimits, mDefaultDistanceLimits + 2, mDistanceLimits);
    const auto clampPitch = [this](float degrees) {
        return std::clamp(degrees * kRadiansPerDegree, mPitchLimits[0], mPitchLimits[1]);
    };
    const auto clampDistance = [this](float d) { return std::clamp(d, mDistanceLimits[0], mDistanceLimits[1]); };
    take(mPitch, clampPitch(preset.mPitch), clampPitch(nearOf(preset.mPitch, preset.mZoomedPitch)));
    take(mYaw, preset.mYaw * kRadiansPerDegree, nearOf(preset.mYaw, preset.mZoomedYaw) * kRadiansPerDegree);
    take(mDistance, clampDistance(preset.mDistance), clampDistance(nearOf(preset.mDistance, preset.mZoomedDistance)));
    take(mFov, preset.mFOV, nearOf(preset.mFOV, preset.mZoomedFOV));
    // A zoomed offset above 100 means there is no separate one: with a normal offset of 2, a
    // zoomed 250 gives 2, while a zoomed 5 gives 5.
    const auto offsetNear = [](float normal, float zoomed) { return zoomed > 100.0f ? normal : zoomed; };
    take(mScreenOffsetX, preset.mScreenOffsetX, offsetNear(preset.mScreenOffsetX, preset.mZoomedScreenOffsetX));
    take(mScreenOffsetY, preset.mScreenOffsetY, offsetNear(preset.mScreenOffsetY, preset.mZoomedScreenOffsetY));
    take(mNearClip, preset.mNearClip, nearOf(preset.mNearClip, preset.mZoomedNearClip));
    mZoomedStartDistance = preset.mZoomedStartDistance;
    mMode = kModeFollowPlayer;
    mZoomMode = 3;
    mRotateMode = 0;
    mTranslateMode = 4;
    mTransformStale = true;
}

void cGameCamera::SetTargetPosition(const float farPoint[3], const float nearPoint[3], bool snap)
{
    if (mFollowLag > 0.0f)
        return;
    std::copy(farPoint, farPoint + 3, mFocusFar);
    std::copy(nearPoint, nearPoint + 3, mFocusNear);
    // The target is the far point for now; while following, FollowObject recomputes both ends and
    // blends them by the zoom fraction.
    std::copy(farPoint, farPoint + 3, mFocus.mTarget);
    if (snap)
    {
        std::copy(farPoint, farPoint + 3, mFocus.mCurrent);
        mTransformStale = true;
    }
}

void cGameCamera::SetCameraDistance(float farValue, float nearValue, bool snap, bool clamp)
{
    if (clamp)
    {
        // std::clamp needs the low limit not to exceed the high one, so the limit entries of a
        // property list must keep that order.
        farValue = std::clamp(farValue, mDistanceLimits[0], mDistanceLimits[1]);
        nearValue = std::clamp(nearValue, mDistanceLimits[0], mDistanceLimits[1]);
    }
    mDistance.mFar = mDistance.mTarget = farValue;
    // The near and far values bound zoom mode 3. Passing the same number for both, as SetDistance
    // does, pins the distance there against zoom input.
    mDistance.mNear = nearValue;
    if (snap)
        mDistance.mCurrent = farValue, mTransformStale = true;
}

void cGameCamera::SetCameraPitch(float farDegrees, float nearDegrees, bool snap, bool clamp)
{
    float farValue = farDegrees * kRadiansPerDegree, nearValue = nearDegrees * kRadiansPerDegree;
    if (clamp)
    {
        farValue = std::clamp(farValue, mPitchLimits[0], mPitchLimits[1]);
        nearValue = std::clamp(nearValue, mPitchLimits[0], mPitchLimits[1]);
    }
    mPitch.mFar = mPitch.mTarget = farValue;
    mPitch.mNear = nearValue;
    if (snap)
        mPitch.mCurrent = farValue, mTransformStale = true;
}

void cGameCamera::SetCameraYaw(float farDegrees, float nearDegrees, bool snap)
{
    mYaw.mFar = mYaw.mTarget = farDegrees * kRadiansPerDegree;
    mYaw.mNear = nearDegrees * kRadiansPerDegree;
    // Only the current yaw is wrapped; the target may lie more than a turn away because
    // SmoothAngle works along the shorter arc.
    if (snap)
        mYaw.mCurrent = WrapAngle(mYaw.mTarget), mTransformStale = true;
}

void cGameCamera::SetCameraFOV(float farDegrees, float nearDegrees, bool snap)
{
    mFov.mFar = mFov.mTarget = farDegrees;
    mFov.mNear = nearDegrees;
    // The field of view is not part of the transform, so unlike the other snaps this one does not
    // mark it stale.
    if (snap)
        mFov.mCurrent = farDegrees;
}

void cGameCamera::AddRotateInput(float pitch, float yaw, float third)
{
    // Input adds up over any number of calls and is used and cleared by the next ApplyInput.
    mPitchInput += pitch;
    mYawInput += yaw;
    mThirdInput += third;
}

void cGameCamera::AddZoomInput(float amount)
{
    mZoomInput += amount;
}

void cGameCamera::AddMoveInput(float right, float forward, float up)
{
    mMoveRight += right;
    mMoveForward += forward;
    mMoveUp += up;
}

float cGameCamera::GetZoomFraction() const
{
    const float range = mZoomedStartDistance - mDistance.mNear;
    if (range == 0.0f)
        return 1.0f;
    // Uses the distance target, not the smoothed distance, so the presets head for their final
    // values as soon as the zoom input arrives. With near 4, start 20 and target 12 the result is
    // 8 / 16 = 0.5; any target beyond 20 gives 1.
    return std::clamp((mDistance.mTarget - mDistance.mNear) / range, 0.0f, 1.0f);
}

void cGameCamera::FollowObject()
{
    float position[3], offset[3];
    if (!mpWorld || !mpWorld->GetFollowPoint(mFollowed, position, offset))
        return;
    // While the lag runs, the focus target stays frozen and the camera does not chase the object.
    if (mFollowLag > 0.0f)
        return;
    for (int i = 0; i < 3; ++i)
    {
        mFocusFar[i] = position[i];
        mFocusNear[i] = position[i] + offset[i];
    }
    const float f = GetZoomFraction();
    // Fraction 1 aims at the object's position and fraction 0 at the position plus its offset.
    // Only the target is written, so the focus glides after a moving object.
    for (int i = 0; i < 3; ++i)
        mFocus.mTarget[i] = mFocusNear[i] + f * (mFocusFar[i] - mFocusNear[i]);
}

void cGameCamera::ApplyZoomPresets(float f)
{
    // The distance is absent because it is what the fraction is derived from. With near 40 and far
    // 60, a fraction of 0.25 gives a field of view target of 45.
    for (cValue* v : {&mPitch, &mYaw, &mFov, &mScreenOffsetX, &mScreenOffsetY, &mNearClip})
        v->mTarget = v->mNear + f * (v->mFar - v->mNear);
}

void cGameCamera::ApplyInput()
{
    if (mRotateMode == 1 || mRotateMode == 2)
    {
        if (std::fabs(mYawInput) > kInputEpsilon)
            mYaw.mTarget += mYawInput;
        // Positive input lowers the pitch. The input is already in radians, and the clamp stops
        // the target from building up overshoot beyond the limits.
        if (std::fabs(mPitchInput) > kInputEpsilon)
            mPitch.mTarget = std::clamp(mPitch.mTarget - mPitchInput, mPitchLimits[0], mPitchLimits[1]);
    }
    if (mTranslateMode == 1 || mTranslateMode == 2)
    {
        const Transform& view = GetTransform();
        float right[3], forward[3], up[3];
        // The axes are copied because Flatten edits them in place, while view refers to the cached
        // transform.
        std::copy(view.mRotation.Row(0), view.mRotation.Row(0) + 3, right);
        std::copy(view.mRotation.Row(1), view.mRotation.Row(1) + 3, forward);
        std::copy(view.mRotation.Row(2), view.mRotation.Row(2) + 3, up);
        float ground[3], normal[3];
        // Forward and right are laid along the ground so that panning follows the slope; up keeps
        // the view's direction. Without a ground point the plain view axes are used.
        if (mTranslateMode == 2 && mpWorld && mpWorld->GetGround(mFocus.mCurrent, ground, normal))
        {
            Flatten(forward, normal);
            Flatten(right, normal);
        }
        const float amounts[3] = {mMoveRight, mMoveForward, mMoveUp};
        const float* axes[3] = {right, forward, up};
        for (int a = 0; a < 3; ++a)
            if (std::fabs(amounts[a]) > kInputEpsilon)
                for (int i = 0; i < 3; ++i)
                    mFocus.mTarget[i] += kMoveScale * amounts[a] * axes[a][i];
    }
    if (IsFollowing())
        FollowObject();
    if (std::fabs(mZoomInput) > kInputEpsilon)
    {
        if (mZoomMode == 1)
        {
            mDistance.mTarget += mZoomInput;
            // kModeOrbit zooms without distance limits; the other modes using this zoom mode stay
            // within them.
            if (mMode != kModeOrbit)
                mDistance.mTarget = std::clamp(mDistance.mTarget, mDistanceLimits[0], mDistanceLimits[1]);
        }
        else if (mZoomMode == 3)
        {
            // Sorted because SetCameraDistance accepts the two ends in either order, and
            // std::clamp needs the lower one first.
            const float low = std::min(mDistance.mNear, mDistance.mFar);
            const float high = std::max(mDistance.mNear, mDistance.mFar);
            mDistance.mTarget = std::clamp(mDistance.mTarget + mZoomInput, low, high);
            ApplyZoomPresets(GetZoomFraction());
        }
        else if (mZoomMode == 2)
        {
            float ground[3], normal[3];
            if (mpWorld && mpWorld->GetGround(mFocus.mTarget, ground, normal))
            {
                float height = 0;
                // Height of the moved focus above the ground, measured along the normal. With flat
                // ground at z 10, a focus target at z 15 and input 2, it is 7; limits of 8 to 24
                // raise it to 8 and the target becomes z 18.
                for (int i = 0; i < 3; ++i)
                    height += (mFocus.mTarget[i] + mZoomInput * normal[i] - ground[i]) * normal[i];
                height = std::clamp(height, mDistanceLimits[0], mDistanceLimits[1]);
                for (int i = 0; i < 3; ++i)
                    mFocus.mTarget[i] = ground[i] + height * normal[i];
            }
        }
    }
    // Each step consumes its input, including input that the current modes ignore; otherwise it
    // would be applied again next step.
    mPitchInput = mYawInput = mThirdInput = mZoomInput = 0;
    mMoveRight = mMoveForward = mMoveUp = 0;
}

void cGameCamera::Smooth(float dt)
{
    SmoothPoint(mFocus, dt);
    SmoothValue(mFov, dt);
    // Lifting the current value to the minimum also skips the range between -1 and 5 when a real
    // angle replaces the negative default.
    if (mFov.mTarget >= 0.0f) // a negative field of view keeps the viewer's
        mFov.mCurrent = std::max(mFov.mCurrent, kMinFov);
    SmoothAngle(mPitch, dt);
    SmoothAngle(mRoll, dt);
    SmoothAngle(mYaw, dt);
    SmoothValue(mDistance, dt);
    SmoothValue(mScreenOffsetX, dt);
    SmoothValue(mScreenOffsetY, dt);
    SmoothValue(mNearClip, dt);
    mNearClip.mCurrent = std::max(mNearClip.mCurrent, kMinNearClip);
}

void cGameCamera::BuildTransform()
{
    Transform view;
    view.RotateZ(mYaw.mCurrent);
    view.RotateY(mRoll.mCurrent);
    // The minus sign makes a positive pitch look down from above. With yaw, roll and offsets 0,
    // pitch 30 degrees and distance 10, forward is (0, 0.866, -0.5), and the eye sits at (0,
    // -8.66, 5) relative to the focus.
    view.RotateX(-mPitch.mCurrent);
    const float* right = view.mRotation.Row(0);
    const float* forward = view.mRotation.Row(1);
    const float* up = view.mRotation.Row(2);
    float position[3];
    for (int i = 0; i < 3; ++i)
        position[i] = mFocus.mCurrent[i] - mDistance.mCurrent * forward[i] + mScreenOffsetX.mCurrent * right[i] +
                      mScreenOffsetY.mCurrent * up[i];
    view.SetPosition(position);
    mTransform.Assign(view);
    mTransformStale = false;
}

const Transform& cGameCamera::GetTransform()
{
    if (mTransformStale)
        BuildTransform();
    return mTransform;
}

void cGameCamera::PassToViewer(IViewer* viewer)
{
    if (!viewer)
        return;
    viewer->SetNearClip(mNearClip.mCurrent);
    viewer->SetFarClip(mFarClip);
    // A field of view that is not positive leaves the viewer's own setting in place.
    if (mFov.mCurrent > 0.0f)
        viewer->SetFieldOfView(mFov.mCurrent);
    viewer->SetCameraTransform(GetTransform());
}

void cGameCamera::UpdateView(uint32_t elapsedMs, IViewer* viewer)
{
    // Hold is tested before the active flag, so a held camera goes on showing its frozen pose even
    // when inactive. Without hold, an inactive camera leaves the viewer untouched.
    if (mHold)
    {
        PassToViewer(viewer);
        return;
    }
    if (!mActive)
        return;
    const float dt = float(elapsedMs) * 0.001f;
    // Arrow input has to be queued before ApplyInput to count in this step. Smooth changes current
    // values without marking the transform stale, which is why BuildTransform is called directly
    // afterwards.
    AddArrowInput(dt);
    ApplyInput();
    Smooth(dt);
    BuildTransform();
    float levelFar = 0;
    // A level distance at or before the near clip is rejected, and the previous far clip stays in
    // use.
    if (mpWorld && mpWorld->GetLevelFarDistance(mFocus.mCurrent, levelFar) && levelFar > mNearClip.mCurrent)
        mFarClip = levelFar;
    PassToViewer(viewer);
    // Counted down after the input has been applied, so the step in which the lag expires is still
    // frozen. At 0.1 s per step, a lag of 1.235 s blocks 13 steps and the 14th follows again.
    mFollowLag = std::max(0.0f, mFollowLag - dt);
}

namespace {

constexpr uint32_t kArrowKeyLeft = 37;
constexpr uint32_t kArrowKeyDown = 40;

} // namespace

bool cGameCamera::OnKeyDown(uint32_t key, uint32_t)
{
    if (key < kArrowKeyLeft || key > kArrowKeyDown)
        return false;
    // Setting a bit is repeatable, so key repeat while an arrow is held has no further effect.
    mHeldArrows |= 1u << (key - kArrowKeyLeft);
    return true;
}

bool cGameCamera::OnKeyUp(uint32_t key, uint32_t)
{
    if (key < kArrowKeyLeft || key > kArrowKeyDown)
        return false;
    mHeldArrows &= ~(1u << (key - kArrowKeyLeft));
    return true;
}

void cGameCamera::AddArrowInput(float dt)
{
    if (!mHeldArrows)
        return;
    const float step = GetCameraSettings().mTarnTranslateSensitivity * dt;
    // Opposite arrows cancel to 0. Scaling by dt makes the pan speed independent of the frame
    // rate.
    const float right = float((mHeldArrows >> 2) & 1) - float(mHeldArrows & 1);
    const float forward = float((mHeldArrows >> 1) & 1) - float((mHeldArrows >> 3) & 1);
    AddMoveInput(right * step, forward * step, 0.0f);
}

void cGameCamera::Advance(uint64_t milliseconds)
{
    IViewer* viewer = nullptr;
    if (auto* modes = static_cast<AppModeManager*>(GetModeManager()))
        viewer = modes->GetViewer();
    // Capped before narrowing, so a huge elapsed time becomes the largest 32-bit value instead of
    // wrapping to a small one. With no viewer the camera still advances.
    UpdateView(uint32_t(std::min<uint64_t>(milliseconds, UINT32_MAX)), viewer);
}

bool cGameCamera::Save(Zo::IO::IStream* stream)
{
    if (!stream)
        return false;
    // The order is the stream format and must match the indices in Load. Angles are written in
    // radians; modes, limits, rates and targets are not saved.
    const float values[12] = {mFocus.mCurrent[0],    mFocus.mCurrent[1],     mFocus.mCurrent[2], mPitch.mCurrent,
                              mRoll.mCurrent,        mYaw.mCurrent,          mDistance.mCurrent, mScreenOffsetX.mCurrent,
                              mScreenOffsetY.mCurrent, mFov.mCurrent,        mNearClip.mCurrent, mFarClip};
    return Zo::IO::WriteFloatArray(stream, values, 12, Zo::IO::kEndianBig);
}

bool cGameCamera::Load(Zo::IO::IStream* stream)
{
    // Everything is read into a local array first, so the camera is only changed once all twelve
    // floats have arrived.
    float v[12];
    if (!stream || !Zo::IO::ReadFloatArray(stream, v, 12, Zo::IO::kEndianBig))
        return false;
    for (int i = 0; i < 3; ++i)
        mFocus.mCurrent[i] = mFocus.mTarget[i] = v[i];
    SetBoth(mPitch, v[3]);
    SetBoth(mRoll, v[4]);
    SetBoth(mYaw, v[5]);
    SetBoth(mDistance, v[6]);
    SetBoth(mScreenOffsetX, v[7]);
    SetBoth(mScreenOffsetY, v[8]);
    SetBoth(mFov, v[9]);
    SetBoth(mNearClip, v[10]);
    mFarClip = v[11];
    BuildTransform();
    return true;
}

void cGameCamera::SetFromTransform(const float position[3], const Matrix3& rotation, float fov, float nearClip,
                                   float farClip)
{
    for (int i = 0; i < 3; ++i)
        mFocus.mCurrent[i] = mFocus.mTarget[i] = position[i];
    // With no distance and no offsets the eye coincides with the focus, so the given position
    // becomes the eye position.
    SetBoth(mDistance, 0.0f);
    SetBoth(mScreenOffsetX, 0.0f);
    SetBoth(mScreenOffsetY, 0.0f);
    float euler[3];
    EulerFromMatrix(rotation, euler);
    // The view is built as yaw about Z, roll about Y and -pitch about X.
    SetBoth(mPitch, WrapAngle(-euler[0]));
    SetBoth(mRoll, WrapAngle(euler[1]));
    SetBoth(mYaw, WrapAngle(euler[2]));
    SetBoth(mFov, fov);
    SetBoth(mNearClip, nearClip);
    mFarClip = farClip;
    BuildTransform();
}

void cGameCamera::PlaceCamera(const float eye[3], const float target[3], const float view[3])
{
    float forward[3];
    for (int i = 0; i < 3; ++i)
        forward[i] = target[i] - eye[i];
    // When eye and target coincide there is no direction to look along, so the camera faces +Y.
    if (Vector3Length(forward) <= 0.0f)
        forward[1] = 1.0f;
    const float up[3] = {0, 0, 1};
    Matrix3 rotation;
    Matrix3FromLookAt(rotation, forward, up);
    // The view array holds the field of view in degrees, then the near clip, then the far clip.
    SetFromTransform(eye, rotation, view[0], view[1], view[2]);
}

void cGameCamera::Reset()
{
    mFollowed = 0;
    mFollowLag = 0;
    // Loading comes before SetMode, which copies the freshly read default limits into force and
    // sets up the focus for the mode again.
    LoadParameters(true);
    SetMode(mMode);
}

void cGameCamera::SetCameraName(const char* name)
{
    if (!name || !*name)
        return;
    Zo::ResourceKey key;
    const std::u16string wide = ConvertToString16(name);
    // A name that does not resolve to a key changes nothing; one that does reloads the starting
    // pose as well as the limits.
    if (ResourceKeyFromString(key, wide.c_str(), 0, kCameraPropertyGroup))
        LoadFromPropertyList(key.mInstance, true);
}

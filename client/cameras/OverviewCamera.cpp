/*
 * Orbits a focus point at listed zoom distances and preset yaw angles, with a pitch blended
 * between two curves that vary with zoom. Keys and panning drags become messages to HandleMessage,
 * which mainly changes targets; turning drags and the wheel change them directly. Update applies
 * drag and pan, smooths the current values, derives the zoom fraction from the smoothed distance,
 * then places the camera and writes it to the viewer. Initialize goes through Reset, which must
 * load the lists before it picks a zoom level and a yaw.
 */
#include "client/cameras/OverviewCamera.h"

#include "client/cameras/CameraMessages.h"

#include "Core/AxlKernel/input/InputDevice.h"
#include "Core/AxlKernel/input/VirtualKeys.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/IDatabase.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/world/IViewer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr int32_t kWheelNotch = 120;
constexpr float kStartPitchBlend = 0.75f;
// Added under square roots before dividing, so a zero-length vector gives zero instead of a
// division by zero.
constexpr float kLengthEpsilon = 1e-8f;

// Bits of the state argument of OnMouseDown, not button numbers.
constexpr uint32_t kButtonTurn = 8;
constexpr uint32_t kButtonsPan = 16 | 32;

// Camera list entries.
constexpr uint32_t kPropRate = 0x00F75FA6;
constexpr uint32_t kPropMinStep = 0x00F75FB6;
constexpr uint32_t kPropZoomLevels = 0x00FC5228;
constexpr uint32_t kPropFovByZoom = 0x00FC6857;
constexpr uint32_t kPropNearByZoom = 0x00FC7047;
constexpr uint32_t kPropFarByZoom = 0x00FC704C;
constexpr uint32_t kPropPitchLowByZoom = 0x00FC71FC;
constexpr uint32_t kPropPitchHighByZoom = 0x00FC7205;
constexpr uint32_t kPropYawAngles = 0x00FC78E7;
constexpr uint32_t kPropDragPanFactor = 0x08E452F0;
constexpr uint32_t kPropDragYawFactor = 0x08E452F1;
constexpr uint32_t kPropDragPitchFactor = 0x08E452F2;

constexpr float kDefaultRate = 2.5f;
constexpr float kDefaultMinStep = 0.01f;
// Must ascend: ZoomToValue and InverseInterpolateList take the first level that is large enough.
// The ByZoom lists are spread over the same 0 to 1 fraction, so they may differ in length; a
// single entry is a constant.
const cOverviewCamera::FloatList kDefaultZoomLevels = {12.0f, 18.3f, 28.0f, 49.0f, 68.0f};
const cOverviewCamera::FloatList kDefaultFovByZoom = {21.8f, 22.3f, 23.0f, 28.6f, 32.2f};
const cOverviewCamera::FloatList kDefaultNearByZoom = {1.0f};
const cOverviewCamera::FloatList kDefaultFarByZoom = {500.0f};
// In degrees. The range between the low and high curves narrows with distance: 15 to 60 at the
// nearest level, 30 to 40 at the farthest.
const cOverviewCamera::FloatList kDefaultPitchLowByZoom = {15.0f, 19.0f, 22.5f, 26.0f, 30.0f};
const cOverviewCamera::FloatList kDefaultPitchHighByZoom = {60.0f, 55.0f, 50.0f, 45.0f, 40.0f};
const cOverviewCamera::FloatList kDefaultYawAngles = {10.0f, 55.0f, 100.0f, 145.0f, 190.0f, 235.0f, 280.0f, 325.0f};

// The float array of an entry; false for a missing entry, another type or an empty array.
bool ReadList(const cPropertyList* list, uint32_t id, cOverviewCamera::FloatList& out)
{
    uint32_t count = 0;
    const float* data = nullptr;
    if (!cPropertyList::GetArrayFloat(list, id, count, data) || count == 0 || !data)
        return false;
    // A copy, so the camera's lists do not depend on the property list's storage. On failure out
    // is left as it was.
    out.assign(data, data + count);
    return true;
}

void ReadListOr(const cPropertyList* list, uint32_t id, const cOverviewCamera::FloatList& fallback,
                cOverviewCamera::FloatList& out)
{
    if (!ReadList(list, id, out))
        out = fallback;
}

// Shorter-arc distance between two angles in degrees, in [0, 180].
float ArcDistanceDegrees(float a, float b)
{
    // The remainder lies in [-180, 180], so 10 against 350 gives 20, not 340. A NaN becomes 360,
    // farther than a real distance can be, and so never beats one.
    const float d = std::fabs(std::remainder(a - b, 360.0f));
    return std::isnan(d) ? 360.0f : d;
}

void Normalise(float out[3], const float v[3])
{
    const float s = 1.0f / std::sqrt(Vector3Dot(v, v) + kLengthEpsilon);
    for (int i = 0; i < 3; ++i)
        out[i] = v[i] * s;
}

} // namespace

// Null when allocation fails; no reference is added here.
ICameraController* CreateOverviewCamera(cPropertyList* list)
{
    return new (std::nothrow) cOverviewCamera(list);
}

// The rates set here hold until ReadProperties replaces them. The zoom and yaw lists are filled
// there too, so the camera needs Initialize before it can zoom or turn by index.
cOverviewCamera::cOverviewCamera(cPropertyList* list)
{
    for (cSmoothedValue* v : {&mYaw, &mDistance, &mNearClip, &mFarClip, &mFov, &mPitchBlend})
        v->mRate = 0.1f;
    for (cSmoothedPoint* p : {&mFocus, &mLookAtPoint, &mPanVelocity})
        p->mRate = 0.1f;
    mOrientation.mRate = 0.1f;
    SetPropertyList(list);
}

cOverviewCamera::~cOverviewCamera()
{
    SetPropertyList(nullptr);
}

// The constructor and destructor both go through here; passing null gives the list up.
void cOverviewCamera::SetPropertyList(cPropertyList* list)
{
    zostl::IntrusivePtrAssign(mPropertyList, list);
}

// The result is a void pointer, so the three ids yield the same ICameraController pointer and the
// caller must convert back to a matching type. No reference is added here.
void* cOverviewCamera::Cast(uint32_t id)
{
    if (id == kOverviewCameraTypeId || id == kCameraControllerInterfaceId || id == kRefCountInterfaceId)
        return static_cast<ICameraController*>(this);
    return nullptr;
}

// Refreshes rates, curves and drag factors but moves no target: new zoom or yaw lists show only
// once SetZoomIndex or SetYawIndex runs again, as Reset does.
void cOverviewCamera::ReadProperties()
{
    const cPropertyList* list = mPropertyList;
    float rate = kDefaultRate, minStep = kDefaultMinStep;
    cPropertyList::GetFloat(list, kPropRate, rate);
    cPropertyList::GetFloat(list, kPropMinStep, minStep);
    for (cSmoothedValue* v : {&mYaw, &mDistance, &mNearClip, &mFarClip, &mFov, &mPitchBlend})
        v->mRate = rate, v->mMinStep = minStep;
    // Points name their lower limit differently from single values, but it comes from the same
    // entry. The orientation takes just the rate.
    for (cSmoothedPoint* p : {&mFocus, &mLookAtPoint, &mPanVelocity})
        p->mRate = rate, p->mMinSpeed = minStep;
    mOrientation.mRate = rate;

    ReadListOr(list, kPropZoomLevels, kDefaultZoomLevels, mZoomLevels);
    ReadListOr(list, kPropFovByZoom, kDefaultFovByZoom, mFovByZoom);
    ReadListOr(list, kPropNearByZoom, kDefaultNearByZoom, mNearByZoom);
    ReadListOr(list, kPropFarByZoom, kDefaultFarByZoom, mFarByZoom);
    ReadListOr(list, kPropPitchLowByZoom, kDefaultPitchLowByZoom, mPitchLowByZoom);
    // Lists that hold the low curve take the high curve from the same entry.
    if (!ReadList(list, kPropPitchLowByZoom, mPitchHighByZoom))
        ReadListOr(list, kPropPitchHighByZoom, kDefaultPitchHighByZoom, mPitchHighByZoom);
    ReadListOr(list, kPropYawAngles, kDefaultYawAngles, mYawAngles);
    cPropertyList::GetFloat(list, kPropDragPanFactor, mDragPanFactor);
    cPropertyList::GetFloat(list, kPropDragYawFactor, mDragYawFactor);
    cPropertyList::GetFloat(list, kPropDragPitchFactor, mDragPitchFactor);
}

// Reads the list as a curve whose entries are evenly spaced over [0, 1]. With the five default
// field of view entries, fraction 0.375 gives t = 1.5, halfway between 22.3 and 23.0: 22.65. An
// empty list gives the fallback.
float cOverviewCamera::InterpolateList(const FloatList& list, float fraction, float fallback)
{
    const size_t n = list.size();
    if (n == 0)
        return fallback;
    if (n == 1)
        return list[0];
    const float t = float(n - 1) * fraction;
    // Fractions outside [0, 1] stay on the list's ends.
    if (!(t > 0.0f))
        return list[0];
    if (t >= float(n - 1))
        return list[n - 1];
    // t is below n - 1 here, so i + 1 is still a valid index.
    const size_t i = size_t(t);
    const float within = t - float(i);
    return within > 0.0f ? list[i] + (list[i + 1] - list[i]) * within : list[i];
}

// The inverse for an ascending list: it finds the fraction at which the curve reaches x. With the
// default levels, 38.5 lies halfway from 28 to 49, so the result is (2 + 0.5) / 4 = 0.625.
float cOverviewCamera::InverseInterpolateList(const FloatList& list, float x)
{
    const size_t n = list.size();
    if (n < 2 || x <= list[0])
        return 0.0f;
    if (x >= list[n - 1])
        return 1.0f;
    // The first larger entry ends the segment that holds x, so the divisor is positive for an
    // ascending list.
    for (size_t i = 0; i + 1 < n; ++i)
        if (x < list[i + 1])
            return (float(i) + (x - list[i]) / (list[i + 1] - list[i])) / float(n - 1);
    return 1.0f; // a NaN compares false with every level
}

// Selects a level and sets the targets that depend on it; the current values are left for
// smoothing or Snap. Out-of-range indices are clamped, so callers may step past either end. With
// no levels nothing changes.
void cOverviewCamera::SetZoomIndex(int32_t index)
{
    const size_t n = mZoomLevels.size();
    if (n == 0)
        return;
    index = std::clamp(index, 0, int32_t(n - 1));
    mZoomIndex = index;
    mZoomValue = mDistance.mTarget = mZoomLevels[size_t(index)];
    // A single level would make this 0 / 0. Index 2 of five levels gives 0.5.
    const float f = n == 1 ? 0.0f : float(index) / float(n - 1);
    // The present target is the fallback, so an empty curve leaves it alone.
    mFov.mTarget = InterpolateList(mFovByZoom, f, mFov.mTarget);
    mNearClip.mTarget = InterpolateList(mNearByZoom, f, mNearClip.mTarget);
    mFarClip.mTarget = InterpolateList(mFarByZoom, f, mFarClip.mTarget);
    // Lets GetPitch use the new level at once; Update later replaces it with the fraction of the
    // smoothed distance.
    mZoomFraction = f;
}

// Rounds up to a level: 20 selects 28 with the defaults. A value above the last level selects
// nothing.
void cOverviewCamera::ZoomToValue(float x)
{
    for (size_t i = 0; i < mZoomLevels.size(); ++i)
        if (mZoomLevels[i] >= x)
        {
            SetZoomIndex(int32_t(i));
            return;
        }
}

// Wraps around the preset angles, so stepping on from the last comes back to the first.
void cOverviewCamera::SetYawIndex(int32_t index)
{
    mYawIndex = index;
    if (mYawAngles.empty())
        return;
    const int32_t count = int32_t(mYawAngles.size());
    // The remainder of a negative number is negative or zero in C++: -1 with eight angles stays
    // -1, and adding the count gives 7, the 325 degree preset.
    mYawIndex = index % count;
    if (mYawIndex < 0)
        mYawIndex += count;
    mYaw.mTarget = mYawAngles[size_t(mYawIndex)] * kRadiansPerDegree;
}

// Compares along the shorter arc: 350 degrees picks 10 (20 away) rather than 325 (25 away). On a
// tie the earlier preset wins.
void cOverviewCamera::SnapYawToNearest(float degrees)
{
    if (mYawAngles.empty())
        return;
    size_t best = 0;
    float bestDistance = ArcDistanceDegrees(mYawAngles[0], degrees);
    for (size_t i = 1; i < mYawAngles.size(); ++i)
    {
        const float d = ArcDistanceDegrees(mYawAngles[i], degrees);
        if (d < bestDistance)
            best = i, bestDistance = d;
    }
    SetYawIndex(int32_t(best));
}

// Radians. Both curves are read at the present zoom fraction and the smoothed blend picks a point
// between them: at the nearest default level a blend of 0.75 gives 15 + 45 * 0.75 = 48.75 degrees.
float cOverviewCamera::GetPitch() const
{
    const float lo = InterpolateList(mPitchLowByZoom, mZoomFraction) * kRadiansPerDegree;
    const float hi = InterpolateList(mPitchHighByZoom, mZoomFraction) * kRadiansPerDegree;
    return lo + (hi - lo) * mPitchBlend.mCurrent;
}

// Puts the camera on a sphere around the smoothed focus and aims it at the focus. Uses current
// values, not targets, so it belongs after the smoothing in Update.
void cOverviewCamera::PlaceCamera(float distance, Transform& out) const
{
    const float pitch = GetPitch();
    const float tanPitch = std::tan(pitch);
    // Equals distance times the cosine of the pitch, so the whole offset has length distance. At
    // 68 and 37.5 degrees it is about 53.9 sideways, and h * tanPitch about 41.4 up.
    const float h = distance / std::sqrt(tanPitch * tanPitch + 1.0f);
    const float* focus = mFocus.mCurrent;
    const float position[3] = {focus[0] + h * std::cos(mYaw.mCurrent), focus[1] + h * std::sin(mYaw.mCurrent),
                               focus[2] + h * tanPitch};
    const float towards[3] = {focus[0] - position[0], focus[1] - position[1], focus[2] - position[2]};
    float forward[3];
    Normalise(forward, towards);
    const float flat = 1.0f / std::sqrt(forward[0] * forward[0] + forward[1] * forward[1] + kLengthEpsilon);
    // Forward turned a quarter in the ground plane. Its zero height keeps the horizon level before
    // the orientation is applied.
    const float right[3] = {forward[1] * flat, -forward[0] * flat, 0.0f};
    float up[3];
    Vector3Cross(up, right, forward);

    Matrix3 q;
    QuaternionToMatrix3(q, mOrientation.mCurrent);
    Matrix3 rotation;
    // Multiplies the orientation by the frame whose rows are right, forward and up, so the
    // orientation acts in the camera's own axes. The identity leaves the frame unchanged.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation.Row(r)[c] = q.Row(r)[0] * right[c] + q.Row(r)[1] * forward[c] + q.Row(r)[2] * up[c];
    out = Transform();
    out.SetRotation(rotation);
    out.SetPosition(position);
}

// Replaces only the rotation of out. Update passes that same transform's position as eye, which
// works because eye is read before out is written.
void cOverviewCamera::LookAtFrame(const float eye[3], const float target[3], const float up0[3], Transform& out)
{
    const float d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    float right[3], up[3];
    Vector3Cross(right, d, up0);
    // Recomputed from right and the view direction, because up0 need not be perpendicular to that
    // direction.
    Vector3Cross(up, right, d);
    Matrix3 rotation;
    Normalise(rotation.Row(0), right);
    Normalise(rotation.Row(1), d);
    Normalise(rotation.Row(2), up);
    out.SetRotation(rotation);
}

// Starts at the last zoom level, the farthest by default, and the first yaw preset.
void cOverviewCamera::Reset()
{
    mPanVelocity.mTarget[0] = mPanVelocity.mTarget[1] = mPanVelocity.mTarget[2] = 0.0f;
    mPanVelocity.mCurrent[0] = mPanVelocity.mCurrent[1] = mPanVelocity.mCurrent[2] = 0.0f;
    const float identity[4] = {0, 0, 0, 1};
    std::copy(identity, identity + 4, mOrientation.mTarget);
    mPitchBlend.SetBoth(kStartPitchBlend);
    // Must come before the two index calls, which do nothing useful on empty lists.
    ReadProperties();
    SetZoomIndex(int32_t(mZoomLevels.size()) - 1);
    SetYawIndex(0);
    // Last, so the targets just chosen become current without a visible glide.
    Snap(0);
}

bool cOverviewCamera::Initialize(cCameraManager*)
{
    Reset();
    return false;
}

// Ends the glide of the values listed here and of the focus; the look-at point, pan velocity and
// orientation are not touched. The argument is ignored.
void cOverviewCamera::Snap(uint32_t)
{
    for (cSmoothedValue* v : {&mYaw, &mDistance, &mNearClip, &mFarClip, &mFov, &mPitchBlend})
        v->Snap();
    mFocus.Snap();
}

float* cOverviewCamera::GetFocus(float out[3])
{
    std::copy(mFocus.mCurrent, mFocus.mCurrent + 3, out);
    return out;
}

float* cOverviewCamera::GetViewPoint(float out[3])
{
    std::copy(mViewPoint, mViewPoint + 3, out);
    return out;
}

// Lets input take the same path through HandleMessage as messages from outside.
void cOverviewCamera::SendToSelf(uint32_t messageId, float x, float y, float z)
{
    OV::MessageBasicRC message(messageId, 3);
    // The message lives on the stack; the reference held here keeps balanced AddRef and Release
    // calls during handling from bringing its count to zero.
    message.AddRef();
    message.SetFloat(0, x);
    message.SetFloat(1, y);
    message.SetFloat(2, z);
    HandleMessage(messageId, &message);
}

bool cOverviewCamera::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    // Combinations with a modifier are declined, leaving them for other uses.
    if (modifiers != 0)
        return false;
    switch (int32_t(key))
    {
    case Zo::Input::VK_LEFT:
        SendToSelf(CameraMessages::kMoveStart, -1, 0, 0);
        return true;
    case Zo::Input::VK_UP:
        SendToSelf(CameraMessages::kMoveStart, 0, 1, 0);
        return true;
    case Zo::Input::VK_RIGHT:
        SendToSelf(CameraMessages::kMoveStart, 1, 0, 0);
        return true;
    case Zo::Input::VK_DOWN:
        SendToSelf(CameraMessages::kMoveStart, 0, -1, 0);
        return true;
    case Zo::Input::VK_OEM_PLUS:
        // Null is enough for the zoom and yaw steps, whose branches never read the message.
        HandleMessage(CameraMessages::kZoomIn, nullptr);
        return true;
    case Zo::Input::VK_OEM_COMMA:
        HandleMessage(CameraMessages::kYawStepBack, nullptr);
        return true;
    case Zo::Input::VK_OEM_MINUS:
        HandleMessage(CameraMessages::kZoomOut, nullptr);
        return true;
    case Zo::Input::VK_OEM_PERIOD:
        HandleMessage(CameraMessages::kYawStepForward, nullptr);
        return true;
    default:
        return false;
    }
}

bool cOverviewCamera::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    if (modifiers != 0)
        return false;
    switch (int32_t(key))
    {
    case Zo::Input::VK_LEFT:
        // Carries the same vector as the key's press, because kMoveStop subtracts what kMoveStart
        // added.
        SendToSelf(CameraMessages::kMoveStop, -1, 0, 0);
        return true;
    case Zo::Input::VK_UP:
        SendToSelf(CameraMessages::kMoveStop, 0, 1, 0);
        return true;
    case Zo::Input::VK_RIGHT:
        SendToSelf(CameraMessages::kMoveStop, 1, 0, 0);
        return true;
    case Zo::Input::VK_DOWN:
        SendToSelf(CameraMessages::kMoveStop, 0, -1, 0);
        return true;
    default:
        return false;
    }
}

bool cOverviewCamera::OnMouseDown(uint32_t, float x, float y, uint32_t state)
{
    // The first drag goes on until a release; further presses meanwhile are declined.
    if (mDragMode != 0)
        return false;
    mDragCurrent[0] = mDragStart[0] = mDragPrevious[0] = x;
    // y is negated here and in OnMouseMove, so both must change together.
    mDragCurrent[1] = mDragStart[1] = mDragPrevious[1] = -y;
    // Mode 1 pans, mode 2 turns, 0 means no drag. Pan is tested first and wins when both kinds of
    // button are down.
    if (state & kButtonsPan)
        mDragMode = 1;
    else if (state & kButtonTurn)
        mDragMode = 2;
    else
        return false;
    return true;
}

// Ends the drag whichever button was released, and reports the event as not used.
bool cOverviewCamera::OnMouseUp(uint32_t, float, float, uint32_t)
{
    mDragMode = 0;
    return false;
}

bool cOverviewCamera::OnMouseMove(float x, float y, uint32_t)
{
    if (mDragMode == 0)
        return false;
    // Keeps the last step for turning, while mDragStart stays put for panning.
    mDragPrevious[0] = mDragCurrent[0];
    mDragPrevious[1] = mDragCurrent[1];
    mDragCurrent[0] = x;
    mDragCurrent[1] = -y;
    return true;
}

// A positive delta lowers the index, moving closer by default. Division truncates, so 60 moves no
// level and 240 moves two.
bool cOverviewCamera::OnMouseWheel(int32_t delta, float, float, uint32_t)
{
    // 64 bits keep the subtraction from overflowing; the result is clamped before it is narrowed.
    const int64_t index = int64_t(mZoomIndex) - int64_t(delta / kWheelNotch);
    SetZoomIndex(int32_t(std::clamp<int64_t>(index, INT32_MIN, INT32_MAX)));
    return false;
}

void cOverviewCamera::SetZoomValue(float value)
{
    mZoomValue = value;
    ZoomToValue(value);
}

// Returns true only for a kAddVelocity whose floats could be read; handled messages otherwise
// return false as well. Branches that need floats change nothing when ReadFloats fails.
bool cOverviewCamera::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    namespace M = CameraMessages;
    float v[4] = {};
    switch (messageId)
    {
    case M::kYawStepBack:
    case M::kYawStepForward:
        // A drag can leave the yaw between presets, so the step starts from the nearest: at 60
        // degrees that is 55, and a step forward gives 100.
        SnapYawToNearest(mYaw.mTarget * kDegreesPerRadian);
        SetYawIndex(mYawIndex + (messageId == M::kYawStepBack ? -1 : 1));
        return false;
    case M::kSetFocus:
    case M::kSnapFocus:
        if (!M::ReadFloats(message, 3, v))
            return false;
        if (messageId == M::kSnapFocus)
            mFocus.SetBoth(v);
        else
            mFocus.SetTarget(v);
        return false;
    case M::kAddVelocity:
        if (!M::ReadFloats(message, 3, v))
            return false;
        for (int i = 0; i < 3; ++i)
        {
            // A push: the speed jumps at once, and the zero target lets smoothing bring it back to
            // rest.
            mPanVelocity.mCurrent[i] += v[i];
            mPanVelocity.mTarget[i] = 0.0f;
        }
        return true;
    case M::kSetLookAt:
    case M::kSnapLookAt:
        if (!M::ReadFloats(message, 3, v))
            return false;
        if (messageId == M::kSnapLookAt)
            mLookAtPoint.SetBoth(v);
        else
            mLookAtPoint.SetTarget(v);
        mLookAtActive = true;
        return false;
    case M::kSetOrientation:
    case M::kSetOrientation2:
    case M::kSnapOrientation:
        if (M::ReadFloats(message, 4, v))
            std::copy(v, v + 4, mOrientation.mTarget);
        return false;
    case M::kSnapDistance:
        if (!M::ReadFloats(message, 1, v))
            return false;
        // The distance jumps to the value, then SetZoomValue aims the target at a level: 20 shows
        // at once and heads for 28.
        mDistance.SetBoth(v[0]);
        SetZoomValue(v[0]);
        return false;
    case M::kSetDistance:
        if (M::ReadFloats(message, 1, v))
            SetZoomValue(v[0]);
        return false;
    case M::kZoomAtMost:
        if (M::ReadFloats(message, 1, v) && mZoomValue > v[0])
            SetZoomValue(v[0]);
        return false;
    case M::kZoomAtLeast:
        if (M::ReadFloats(message, 1, v) && v[0] > mZoomValue)
            SetZoomValue(v[0]);
        return false;
    case M::kSetFov:
    case M::kSnapFov:
    case M::kSetNearClip:
    case M::kSnapNearClip:
    case M::kSetFarClip:
    case M::kSnapFarClip: {
        if (!M::ReadFloats(message, 1, v))
            return false;
        cSmoothedValue& value = (messageId == M::kSetFov || messageId == M::kSnapFov)           ? mFov
                                : (messageId == M::kSetNearClip || messageId == M::kSnapNearClip) ? mNearClip
                                                                                                  : mFarClip;
        // Lasts until the next SetZoomIndex, which sets these targets from the curves again.
        value.mTarget = v[0];
        if (messageId == M::kSnapFov || messageId == M::kSnapNearClip || messageId == M::kSnapFarClip)
            value.mCurrent = v[0];
        return false;
    }
    case M::kMoveStart:
        if (!M::ReadFloats(message, 3, v))
            return false;
        for (int i = 0; i < 3; ++i)
        {
            // Adding lets keys combine: left and up together give (-1, 1, 0). Copying to current
            // starts the move at full speed.
            mPanVelocity.mTarget[i] += v[i];
            mPanVelocity.mCurrent[i] = mPanVelocity.mTarget[i];
        }
        return false;
    case M::kMoveStop:
        if (!M::ReadFloats(message, 3, v))
            return false;
        for (int i = 0; i < 3; ++i)
            mPanVelocity.mTarget[i] -= v[i];
        return false;
    case M::kMoveReset:
        for (int i = 0; i < 3; ++i)
            mPanVelocity.mTarget[i] = mPanVelocity.mCurrent[i] = 0.0f;
        return false;
    case M::kYawNearest:
        if (M::ReadFloats(message, 1, v))
            SnapYawToNearest(v[0]);
        return false;
    case M::kSetPitchDegrees: {
        if (!M::ReadFloats(message, 1, v))
            return false;
        const float lo = InterpolateList(mPitchLowByZoom, mZoomFraction);
        const float hi = InterpolateList(mPitchHighByZoom, mZoomFraction);
        // Equal curves leave no blend to choose.
        const float blend = (v[0] - lo) / (hi - lo);
        if (hi != lo && !std::isnan(blend))
            mPitchBlend.mTarget = std::clamp(blend, 0.0f, 1.0f);
        return false;
    }
    case M::kZoomOut:
        // No range check is needed, as SetZoomIndex clamps.
        SetZoomIndex(mZoomIndex + 1);
        return false;
    case M::kZoomIn:
        SetZoomIndex(mZoomIndex - 1);
        return false;
    default:
        return false;
    }
}

// Does nothing while the pointer is at the point where the drag began.
void cOverviewCamera::ApplyDrag(float seconds)
{
    if (mDragCurrent[0] == mDragStart[0] && mDragCurrent[1] == mDragStart[1])
        return;
    if (mDragMode == 2)
    {
        // The last mouse step acts as a speed, scaled by the frame time.
        mYaw.mTarget += (mDragPrevious[0] - mDragCurrent[0]) * mDragYawFactor * seconds;
        mPitchBlend.mTarget += (mDragPrevious[1] - mDragCurrent[1]) * mDragPitchFactor * seconds;
    }
    else if (mDragMode == 1)
    {
        const float d[2] = {mDragCurrent[0] - mDragStart[0], mDragCurrent[1] - mDragStart[1]};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1]);
        Transform view;
        PlaceCamera(mDistance.mCurrent, view);
        const Matrix3& r = view.mRotation;
        // Turns the drag into a ground direction along the camera's right and forward rows.
        const float w[2] = {d[0] * r[0] + d[1] * r[3], d[0] * r[1] + d[1] * r[4]};
        // Normalised, so the camera's tilt does not shorten the pan; the speed comes from step
        // alone.
        const float s = 1.0f / std::sqrt(w[0] * w[0] + w[1] * w[1] + kLengthEpsilon);
        // Grows with drag length and distance: 100 units of drag at distance 28 over 16 ms gives
        // 44.8 times the factor.
        const float step = length * mDistance.mCurrent * mDragPanFactor * seconds;
        SendToSelf(CameraMessages::kSetFocus, mFocus.mTarget[0] + w[0] * s * step,
                   mFocus.mTarget[1] + w[1] * s * step, mFocus.mTarget[2]);
    }
}

// Targets are settled first, then smoothed, then used for placement; changing that order would
// show values a frame late.
void cOverviewCamera::Update(uint32_t elapsedMs, IViewer* viewer)
{
    const float dt = float(elapsedMs) * 0.001f;
    ApplyDrag(dt);

    const float* v = mPanVelocity.mCurrent;
    if ((v[0] != 0.0f || v[1] != 0.0f || v[2] != 0.0f) && !mZoomLevels.empty())
    {
        Transform current;
        if (viewer)
            viewer->GetCameraTransform(current);
        const Matrix3& r = current.mRotation;
        // The first zoom level sets the speed at each zoom: a velocity of 1 to the right over 16
        // ms moves the focus target 0.016 * 12 = 0.192 by default. The height is left alone.
        const float scale = dt * mZoomLevels[0];
        mFocus.mTarget[0] += (v[0] * r[0] + v[1] * r[3] + v[2] * r[6]) * scale;
        mFocus.mTarget[1] += (v[0] * r[1] + v[1] * r[4] + v[2] * r[7]) * scale;
    }

    // Turning adds to the blend without a limit; clamping here keeps the pitch between its curves.
    mPitchBlend.mTarget = std::clamp(mPitchBlend.mTarget, 0.0f, 1.0f);
    PreUpdate();

    mPitchBlend.Smooth(dt);
    mDistance.Smooth(dt);
    mFocus.Smooth(dt);
    mLookAtPoint.Smooth(dt);
    // Yaw wraps, so a step from 325 to 10 degrees must not be smoothed as a plain number.
    mYaw.SmoothAsAngle(dt);
    mNearClip.Smooth(dt);
    mFarClip.Smooth(dt);
    mFov.Smooth(dt);
    mPanVelocity.Smooth(dt);
    mOrientation.Smooth(dt);

    // Taken from the smoothed distance, so the pitch changes along with the zoom. Must precede
    // PlaceCamera, which reads it through GetPitch.
    mZoomFraction = InverseInterpolateList(mZoomLevels, mDistance.mCurrent);

    // Without a viewer the smoothing has still advanced, but the view point keeps its last value.
    if (!viewer)
        return;
    Transform view;
    PlaceCamera(mDistance.mCurrent, view);
    std::copy(view.mPosition, view.mPosition + 3, mViewPoint);
    if (mLookAtActive)
    {
        Transform previous;
        // Read before the new transform is set: the previous frame's up row serves as the up hint.
        viewer->GetCameraTransform(previous);
        LookAtFrame(view.mPosition, mLookAtPoint.mCurrent, previous.mRotation.Row(2), view);
    }
    viewer->SetCameraTransform(view);
    viewer->SetNearClip(mNearClip.mCurrent);
    viewer->SetFarClip(mFarClip.mCurrent);
    viewer->SetFieldOfView(mFov.mCurrent);
}

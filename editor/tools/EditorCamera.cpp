/*
 * Orbits a view round a target point, with each visible value kept twice: a goal that input,
 * settings and fitting change, and a current value that Update moves towards it. Key presses are
 * recorded in mTracker and take effect in Update, while mouse moves and the wheel change the goals
 * at once through Move, Zoom or directly. Update then builds the view transform from the current
 * values and gives it to the viewer. It also stores that viewer, which ZoomToFit and
 * AngleAtPointer need, so both do nothing useful before the first Update with a viewer. Angles are
 * radians inside and degrees in the property list.
 */
#include "editor/tools/EditorCamera.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/PropertyList.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/world/Frustum.h"
#include "graphics/world/IViewer.h"
#include "graphics/world/Viewer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kDegrees = kPi / 180.0f;
constexpr float kPointerScale = 0.0025f;
constexpr float kTargetFollow = 0.37f;
constexpr float kFramingScale = 0.52f;
constexpr float kFitStep = 0.2f;
constexpr float kNarrowedView = 0.9f;
constexpr int kFlagDisabled = 2;

enum Key : uint32_t
{
    kKeyUp = 38,
    kKeyDown = 40,
    kKeyA = 65,
    kKeyD = 68,
    kKeyS = 83,
    kKeyW = 87,
    kKeyPadPlus = 107,
    kKeyPadMinus = 109,
    kKeyPlus = 187,
    kKeyComma = 188,
    kKeyMinus = 189,
    kKeyPeriod = 190,
};

// The up and down arrows are left out because OnKeyDown acts on them at once instead of holding
// them for Update.
bool IsTrackedKey(uint32_t key)
{
    switch (key)
    {
    case kKeyA:
    case kKeyD:
    case kKeyS:
    case kKeyW:
    case kKeyPadPlus:
    case kKeyPadMinus:
    case kKeyPlus:
    case kKeyComma:
    case kKeyMinus:
    case kKeyPeriod:
        return true;
    default:
        return false;
    }
}

// The difference wrapped into [-pi, pi].
float ShortestAngle(float from, float to)
{
    // fmod keeps the sign and leaves less than one full turn, so a single correction is enough.
    // From 3.0 to -3.0 the difference is -6.0, which becomes +0.28, the short way across pi.
    float d = std::fmod(to - from, 2.0f * kPi);
    if (d > kPi)
        d -= 2.0f * kPi;
    else if (d < -kPi)
        d += 2.0f * kPi;
    return d;
}

// One smoothing step: value moves by k of what is left towards its goal (left is that
// difference, wrapped for an angle). A step too small to change the float ends the approach at
// the goal itself, so a value at rest is its goal and no later frame, however long, moves it
// again: otherwise what is left then would wait for a frame long enough for its step to count.
float Approach(float value, float goal, float left, float k)
{
    const float next = value + left * k;
    return next == value ? goal : next;
}

void ReadDegrees(const cPropertyList* list, uint32_t id, float& field)
{
    // A missing property leaves the field at its earlier value.
    float degrees;
    if (cPropertyList::GetFloat(list, id, degrees))
        field = degrees * kDegrees;
}

} // namespace

void* cEditorCamera::operator new(size_t size)
{
    // The block must go back through the matching operator delete below, as both use the core
    // allocator.
    void* block = Zo::NewWithCoreAllocator(size, kEditorCameraAllocationTag, 0);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void cEditorCamera::operator delete(void* block)
{
    Zo::DeleteWithCoreAllocator(block);
}

// The pitch limits start at straight down and straight up, and are set before ReadProperties so
// that the list can narrow them.
cEditorCamera::cEditorCamera(cPropertyList* list) : mMinPitch(-kHalfPi), mMaxPitch(kHalfPi)
{
    ClearInputRecord(mTracker);
    // The list is counted for the camera's lifetime, because the offset methods read it again
    // later.
    mpSettings = list;
    if (mpSettings)
        mpSettings->AddRef();
    ReadProperties();
}

cEditorCamera::~cEditorCamera()
{
    if (mpSettings)
        mpSettings->Release();
}

void* cEditorCamera::Cast(uint32_t id)
{
    // The pointer is returned without adding a reference.
    if (id == kCameraControllerInterfaceId || id == kEditorCameraTypeId || id == 0xEE3F516Eu)
        return this;
    return nullptr;
}

void cEditorCamera::ReadOffsets(uint32_t idA, uint32_t idB, bool negatePlain, bool alsoCurrent)
{
    const cPropertyList* list = mpSettings;
    float a = 0, b = 0;
    // The specific pair is used only when both properties exist; otherwise both offsets come from
    // the plain pair, so the two sources are not mixed. negatePlain flips A of the plain pair
    // alone: a plain A of 2 becomes -2, while B keeps its sign.
    if (list && list->HasProperty(idA) && list->HasProperty(idB))
    {
        if (cPropertyList::GetFloat(list, idA, a))
        {
            mTargetOffsetA = a;
            if (alsoCurrent)
                mOffsetA = a;
        }
        if (cPropertyList::GetFloat(list, idB, b))
        {
            mTargetOffsetB = b;
            if (alsoCurrent)
                mOffsetB = b;
        }
        return;
    }
    if (cPropertyList::GetFloat(list, kPropPlainOffsetA, a))
    {
        mTargetOffsetA = negatePlain ? -a : a;
        if (alsoCurrent)
            mOffsetA = mTargetOffsetA;
    }
    if (cPropertyList::GetFloat(list, kPropPlainOffsetB, b))
    {
        mTargetOffsetB = b;
        if (alsoCurrent)
            mOffsetB = b;
    }
}

void cEditorCamera::ReadProperties()
{
    // Clearing this lets ZoomToFit work again after the user has zoomed.
    mbUserMoved = false;
    const cPropertyList* list = mpSettings;
    if (!list)
        return;
    cPropertyList::GetFloat(list, kPropZoomSensitivity, mZoomSensitivity);
    cPropertyList::GetFloat(list, kPropPanSensitivity, mPanSensitivity);
    cPropertyList::GetFloat(list, kPropOrbitSensitivity, mOrbitSensitivity);
    // The smallest fitting distance is also the starting distance. Goal and current value are set
    // together here and for the angles below, so the view starts in place instead of gliding
    // there.
    if (cPropertyList::GetFloat(list, kPropFitMinDistance, mFitMinDistance))
        mTargetDistance = mDistance = mFitMinDistance;
    float degrees;
    if (cPropertyList::GetFloat(list, kPropYaw, degrees))
        mTargetYaw = mYaw = degrees * kDegrees;
    if (cPropertyList::GetFloat(list, kPropPitch, degrees))
        mTargetPitch = mPitch = degrees * kDegrees;
    cPropertyList::GetFloat(list, kPropMinDistance, mMinDistance);
    cPropertyList::GetFloat(list, kPropMaxDistance, mMaxDistance);
    ReadDegrees(list, kPropMinPitch, mMinPitch);
    ReadDegrees(list, kPropMaxPitch, mMaxPitch);
    cPropertyList::GetFloat(list, kPropNearClip, mNearClip);
    cPropertyList::GetFloat(list, kPropFarClip, mFarClip);
    cPropertyList::GetFloat(list, kPropFieldOfView, mFieldOfView);
    uint32_t count = 0;
    const float* points = nullptr;
    // Presets are stored flat, three floats to a point, hence the divisions by 3 wherever they are
    // counted.
    if (cPropertyList::GetArrayVector3(list, kPropPresets, count, points) && points)
        mPresets.assign(points, points + size_t(count) * 3);
    // A shorter new list could leave the index past its end, and with no presets it becomes 0.
    if (mPresetIndex >= mPresets.size() / 3)
        mPresetIndex = 0;
    cPropertyList::GetUInt32(list, kPropIgnoredButtons, mIgnoredButtons);
    ReadOffsets(kPropOffsetA, kPropOffsetB, false, true);
}

float cEditorCamera::SmoothingFactor(uint32_t elapsedMs)
{
    // The share of the remaining way covered in one update: 16 ms gives 0.128, 125 ms or more
    // gives 1 and lands on the goal, and very short frames still give 0.01.
    return std::clamp(float(elapsedMs) * 0.008f, 0.01f, 1.0f);
}

float cEditorCamera::ClampDistance(float distance) const
{
    if (mbFreeMode)
        return distance;
    // The minimum is applied last, so it wins if the list gives a minimum above the maximum;
    // std::clamp would be undefined there.
    return std::max(mMinDistance, std::min(distance, mMaxDistance));
}

void cEditorCamera::Update(uint32_t elapsedMs, IViewer* viewer)
{
    const float k = SmoothingFactor(elapsedMs);
    // Stored uncounted for later calls, so the viewer has to outlive them or be replaced by
    // another Update.
    mpViewer = viewer;
    if (viewer)
    {
        if (mNearClip > 0)
            viewer->SetNearClip(mNearClip);
        if (mFarClip > 0)
            viewer->SetFarClip(mFarClip);
    }

    // The zoom is a fraction of the distance, so it feels alike near and far. With both directions
    // held, the minus keys win because they are tested last.
    float g = 0;
    if (mTracker.IsKeyDown(kKeyPlus) || mTracker.IsKeyDown(kKeyPadPlus))
    {
        g = -0.05f * k;
        mbUserMoved = true;
    }
    if (mTracker.IsKeyDown(kKeyMinus) || mTracker.IsKeyDown(kKeyPadMinus))
    {
        g = 0.05f * k;
        mbUserMoved = true;
    }
    // These steps are one whole unit per update and do not depend on the elapsed time.
    if (mbFreeMode)
    {
        if (mTracker.IsKeyDown(kKeyW))
            mGoalTarget[2] += 1;
        if (mTracker.IsKeyDown(kKeyS))
            mGoalTarget[2] -= 1;
        if (mTracker.IsKeyDown(kKeyA))
            mGoalTarget[0] -= 1;
        if (mTracker.IsKeyDown(kKeyD))
            mGoalTarget[0] += 1;
    }
    if (mTracker.IsKeyDown(kKeyPeriod))
        mTargetYaw += 0.2f * k;
    else if (mTracker.IsKeyDown(kKeyComma))
        mTargetYaw -= 0.2f * k;
    mTargetDistance = ClampDistance(mTargetDistance * (1 + g));

    mDistance = Approach(mDistance, mTargetDistance, mTargetDistance - mDistance, k);
    mPitch = Approach(mPitch, mTargetPitch, ShortestAngle(mPitch, mTargetPitch), k);
    // The yaw goal may grow past a full turn, since just the wrapped difference is followed. When
    // the two differ by whole turns, Approach sets the yaw to the goal, which shows the same view.
    mYaw = Approach(mYaw, mTargetYaw, ShortestAngle(mYaw, mTargetYaw), k);
    mOffsetA = Approach(mOffsetA, mTargetOffsetA, mTargetOffsetA - mOffsetA, k);
    // The goal for B follows the current pitch: level adds 0.1 * mSpeed, straight up or down adds
    // -0.4 * mSpeed. It therefore has to be computed after the pitch step, and SetOffsetBFromPitch
    // uses the same formula.
    const float offsetBGoal = mTargetOffsetB + (0.1f - std::fabs(mPitch) / kHalfPi * 0.5f) * mSpeed;
    mOffsetB = Approach(mOffsetB, offsetBGoal, offsetBGoal - mOffsetB, k);
    // The target follows more slowly than the rest: at 16 ms it covers 0.128 * 0.37, about 4.7% of
    // the way.
    for (int i = 0; i < 3; ++i)
        mCurrentTarget[i] =
            Approach(mCurrentTarget[i], mGoalTarget[i], mGoalTarget[i] - mCurrentTarget[i], k * kTargetFollow);

    Transform view;
    BuildViewTransform(view);
    for (int i = 0; i < 3; ++i)
        mViewPoint[i] = view.mPosition[i];
    if (viewer)
        viewer->SetCameraTransform(view);

    // The smoothing ends when a step no longer changes a float: from then on the view is the
    // same frame after frame until a goal moves.
    const float built[8] = {mDistance, mPitch,          mYaw,           mOffsetA,
                            mOffsetB,  mCurrentTarget[0], mCurrentTarget[1], mCurrentTarget[2]};
    // Exact comparison works because Approach ends on the goal itself instead of creeping towards
    // it. The first update has nothing to compare with and counts as moving; the log is written on
    // a change of state, not every frame.
    const bool still = mbHaveLastView && std::equal(built, built + 8, mLastView);
    std::copy(built, built + 8, mLastView);
    mbHaveLastView = true;
    if (still && !mbAtRest)
        AppLog("editor camera: at rest, %.3f from its target, pitch %.3f, yaw %.3f", double(ClampDistance(mDistance)),
               double(mPitch), double(mYaw));
    else if (!still && mbAtRest)
        AppLog("editor camera: moving");
    mbAtRest = still;
}

void cEditorCamera::BuildViewTransform(Transform& out) const
{
    Transform view;
    // Clamped again here because SetCurrent can store a distance outside the limits.
    const float d = ClampDistance(mDistance);
    view.RotateZ(-mYaw);
    view.RotateX(mPitch);
    const float s = view.mScale;
    // The view stands d back along its own y axis. Offsets are multiplied by d so that the framing
    // holds at any distance, and divided by mSpeed, which must not be 0, to undo the factor in the
    // B offset. At level pitch, distance 10, scale 1 and no target offset, B is 0.1 * mSpeed and
    // the lift is 0.52.
    const float local[3] = {-(mOffsetA * d * kFramingScale / mSpeed) * s, -d * s,
                            mOffsetB * d * kFramingScale / mSpeed * s};
    float position[3];
    for (int i = 0; i < 3; ++i)
    {
        position[i] = view.mPosition[i];
        // Both the local offset and the target are laid along the rows of the rotation, so this
        // must follow the two rotate calls.
        for (int r = 0; r < 3; ++r)
            position[i] += (local[r] + mCurrentTarget[r] * s) * view.mRotation.Row(r)[i];
    }
    view.SetPosition(position);
    out = view;
}

bool cEditorCamera::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    (void)modifiers;
    if (key == kKeyUp || key == kKeyDown)
    {
        const uint32_t count = uint32_t(mPresets.size() / 3);
        if (count == 0)
            return false;
        // The index wraps both ways: with three presets, up goes from 2 to 0 and down from 0 to 2.
        // It moves before it is used, so the first press of up selects preset 1. The goal alone
        // changes, and the view glides there.
        if (key == kKeyUp)
            mPresetIndex = mPresetIndex + 1 >= count ? 0 : mPresetIndex + 1;
        else
            mPresetIndex = mPresetIndex == 0 ? count - 1 : mPresetIndex - 1;
        for (int i = 0; i < 3; ++i)
            mGoalTarget[i] = mPresets[size_t(mPresetIndex) * 3 + size_t(i)];
        return true;
    }
    if (!IsTrackedKey(key))
        return false;
    mTracker.KeyDown(key);
    return true;
}

bool cEditorCamera::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    (void)modifiers;
    if (!IsTrackedKey(key))
        return false;
    mTracker.KeyUp(key);
    return true;
}

// Gives the pointer's direction round the world origin's place on the screen: 0 straight above it,
// and pi/2 to its left. It returns false without a suitable viewer or when the projection gives no
// finite angle.
bool cEditorCamera::AngleAtPointer(float x, float y, float& angle) const
{
    // The angle needs the origin's place on the screen, which only the model world's viewer
    // can tell.
    const auto* viewer = dynamic_cast<const cViewer*>(mpViewer);
    if (!viewer)
        return false;
    const float origin[3] = {0, 0, 0};
    float ndc[3];
    viewer->ProjectPoint(origin, ndc);
    int32_t rect[4];
    viewer->GetViewportRect(rect);
    const float width = float(rect[2] - rect[0]);
    const float height = float(rect[3] - rect[1]);
    // Normalised coordinates run from -1 to 1 with y upwards, pixels from the top left with y
    // downwards. In an 800 by 600 viewport (0, 0) becomes (400, 300).
    const float sx = width * (ndc[0] + 1) * 0.5f;
    const float sy = height * (1 - ndc[1]) * 0.5f;
    angle = std::atan2(sx - x, sy - y);
    return std::isfinite(angle);
}

bool cEditorCamera::OnMouseDown(uint32_t button, float x, float y, uint32_t state)
{
    mTracker.ButtonDown(int32_t(button), x, y, int32_t(state));
    float angle;
    if (mbAngleDrag && AngleAtPointer(x, y, angle))
    {
        // The angle and yaw at the press are kept so that each move sets the yaw from the whole
        // drag, without adding up small errors.
        mAngleDragStartAngle = angle;
        mAngleDragStartYaw = mYaw;
    }
    mLastPointer[0] = x;
    mLastPointer[1] = y;
    mbDragging = true;
    return true;
}

bool cEditorCamera::OnMouseUp(uint32_t button, float x, float y, uint32_t state)
{
    (void)state;
    mTracker.ButtonUp(int32_t(button), x, y);
    mbDragging = false;
    return true;
}

bool cEditorCamera::OnMouseMove(float x, float y, uint32_t state)
{
    mTracker.Move(x, y);
    if (state == 0 || !mbDragging)
        return false;
    const float dx = (x - mLastPointer[0]) * kPointerScale;
    const float dy = (y - mLastPointer[1]) * kPointerScale;
    // The last position is updated before the cases below, so a move that is then ignored does not
    // pile up and cause a jump later.
    mLastPointer[0] = x;
    mLastPointer[1] = y;
    // The order of the tests matters: states 17 and 33 pan when mbModifierPan is set and zoom
    // otherwise, and both come before the ignored buttons. States 18 and 34 without panning fall
    // through to the later cases.
    const bool modifierDrag = state == 17 || state == 18 || state == 33 || state == 34;
    if (mbModifierPan && modifierDrag)
        Move(kMovePan, dx * mPanSensitivity, dy * mPanSensitivity);
    else if (state == 33 || state == 17)
        Move(kMoveZoomY, dx * mZoomSensitivity, dy * mZoomSensitivity);
    else if (state & mIgnoredButtons)
        return false;
    else
    {
        if (mbAngleDrag)
        {
            float angle;
            if (AngleAtPointer(x, y, angle))
                mTargetYaw = angle - mAngleDragStartAngle + mAngleDragStartYaw;
            // The move counts as handled even if no angle was found; the yaw goal then stays as it
            // was.
            return true;
        }
        Move(kMoveOrbit, dx * mOrbitSensitivity, dy * mOrbitSensitivity);
    }
    return true;
}

bool cEditorCamera::OnMouseWheel(int32_t delta, float x, float y, uint32_t state)
{
    (void)x;
    (void)y;
    (void)state;
    mTracker.AddWheel(delta);
    // A positive delta moves closer. With delta 120 and sensitivity 1 the factor is 0.96, so 10
    // becomes 9.6.
    mTargetDistance = ClampDistance(mTargetDistance * (1 - float(delta) * mZoomSensitivity / 3000.0f));
    mbUserMoved = true;
    return true;
}

void cEditorCamera::Move(int32_t kind, float a, float b)
{
    switch (kind)
    {
    case kMoveOrbit:
        // A drag of 100 pixels arrives as 0.25 at sensitivity 1, an eighth of a full turn.
        mTargetYaw += kPi * a;
        mTargetPitch -= kPi * b;
        // Free mode ignores the pitch limits from the list and keeps the goal between straight
        // down or up at -pi/2 and level.
        if (mbFreeMode)
            mTargetPitch = std::clamp(mTargetPitch, -kHalfPi, 0.0f);
        else
            mTargetPitch = std::max(mMinPitch, std::min(mTargetPitch, mMaxPitch));
        break;
    case kMovePan:
        mGoalTarget[0] += 4 * a;
        mGoalTarget[1] += 4 * b;
        break;
    case kMoveZoomX:
        Zoom(4 * a);
        break;
    case kMoveZoomY:
        Zoom(-4 * b);
        break;
    case kMoveZoomLarger:
        // The component with the larger size decides and keeps its sign; equal sizes take b.
        Zoom(-4 * (std::fabs(a) > std::fabs(b) ? a : b));
        break;
    default:
        break;
    }
}

void cEditorCamera::Zoom(float z)
{
    mTargetDistance = ClampDistance(mTargetDistance * (1 + z));
    // From here on ZoomToFit leaves the distance alone, until ReadProperties clears the flag.
    // Orbiting and panning do not set it.
    mbUserMoved = true;
}

float* cEditorCamera::GetFocus(float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = mCurrentTarget[i];
    return out;
}

float* cEditorCamera::GetViewPoint(float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = mViewPoint[i];
    return out;
}

void cEditorCamera::SetTarget(float x, float y, float z, bool alsoCurrent)
{
    // In free mode the target belongs to the keys, so outside requests are dropped.
    if (mbFreeMode)
        return;
    mGoalTarget[0] = x;
    mGoalTarget[1] = y;
    mGoalTarget[2] = z;
    if (alsoCurrent)
        for (int i = 0; i < 3; ++i)
            mCurrentTarget[i] = mGoalTarget[i];
}

void cEditorCamera::SetOffsetBFromPitch()
{
    // Sets the current offset at once, so the next Update finds B already at its goal if the pitch
    // has not moved.
    mOffsetB = (0.1f - std::fabs(mPitch) / kHalfPi * 0.5f) * mSpeed + mTargetOffsetB;
}

void cEditorCamera::UseOffsetSet(bool zoomed)
{
    // Only the goals change, so the next updates glide to the other offset set.
    if (zoomed)
        ReadOffsets(kPropZoomedOffsetA, kPropZoomedOffsetB, true, false);
    else
        ReadOffsets(kPropOffsetA, kPropOffsetB, false, false);
}

void cEditorCamera::ApplyZoomOffset()
{
    float a = 0;
    cPropertyList::GetFloat(mpSettings, kPropPlainOffsetA, a);
    // The goal is untouched, so later updates glide from this value back to mTargetOffsetA.
    mOffsetA = 0.15f * a;
}

void cEditorCamera::ZoomToFit(const cEditorModel* model, uint32_t elapsedMs)
{
    // Once the user has zoomed, fitting stops so that it does not work against them.
    if (!mpViewer || mbUserMoved || mbFreeMode || !model)
        return;
    const float k = SmoothingFactor(elapsedMs);
    Matrix4 narrowedMatrix, fullMatrix;
    mpViewer->SetFieldOfView(mFieldOfView * kNarrowedView);
    const bool haveNarrowed = mpViewer->GetViewProjection(narrowedMatrix);
    // The full angle is restored before the results are tested, so an early return does not leave
    // the viewer narrowed.
    mpViewer->SetFieldOfView(mFieldOfView);
    if (!haveNarrowed || !mpViewer->GetViewProjection(fullMatrix))
        return;
    cFrustum narrowed, full;
    narrowed.SetFromMatrix(narrowedMatrix);
    full.SetFromMatrix(fullMatrix);

    bool allInside = true;
    for (const cEditorRigblock* part : model->GetRigblocks())
    {
        if (!part || part->HasFlag(kFlagDisabled))
            continue;
        const PartBox box = part->GetBoundingBox(0, true, false);
        if (box.IsEmpty())
            continue;
        // One part not wholly inside the narrowed view is enough to move the goal out and end the
        // search. With mSpeed 10 and a 16 ms frame the step is 10 * 0.128 * 0.2 = 0.256 units.
        if (narrowed.ClassifyBox(box.mMin, box.mMax, 0) != cFrustum::kInside)
        {
            mTargetDistance =
                std::max(mMinDistance, std::min(mTargetDistance + mSpeed * k * kFitStep, mMaxDistance));
            return;
        }
        if (full.ClassifyBox(box.mMin, box.mMax, 0) != cFrustum::kInside)
            allInside = false;
    }
    if (allInside)
    {
        // Fitting does not go closer than mFitMinDistance, and a goal already below that is raised
        // to it. A model with no usable parts also gets here and draws the view in.
        const float closer = std::max(mTargetDistance - mSpeed * k * kFitStep, mFitMinDistance);
        mTargetDistance = std::max(mMinDistance, std::min(closer, mMaxDistance));
    }
}

void cEditorCamera::SetCurrent(float yaw, float pitch, float distance, float offsetA, float offsetB)
{
    // Values are stored as given and the goals stay, so the next Update starts gliding from here;
    // call SetGoals too if the view should hold.
    mYaw = yaw;
    mPitch = pitch;
    mDistance = distance;
    mOffsetA = offsetA;
    mOffsetB = offsetB;
}

void cEditorCamera::SetGoals(float yaw, float pitch, float distance, float offsetA, float offsetB)
{
    // Nothing is clamped here: the next Update limits the distance, but the pitch is not limited
    // until the next orbit move.
    mTargetYaw = yaw;
    mTargetPitch = pitch;
    mTargetDistance = distance;
    mTargetOffsetA = offsetA;
    mTargetOffsetB = offsetB;
}

ICameraController* CreateEditorCamera(cPropertyList* list)
{
    return new cEditorCamera(list);
}

/*
 * Turns one part, together with the parts attached to it, while a rotation handle is held. Setup
 * takes the handle and its part, OnMouseDown has BeginDrag freeze the starting orientation, axis
 * and press point, and OnMouseMove only records the pointer. The turning happens in Update, which
 * casts the pointer ray and passes it to UpdateRing or UpdateBall. Both derive a complete
 * orientation from the frozen state, not from the previous frame's result, and hand it to Apply.
 * Apply can restart the drag halfway, when the part changes side.
 */
#include "editor/tools/RotatePartTool.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/EditorSounds.h"
#include "editor/tools/IPartEditOperations.h"
#include "editor/tools/IRotationHandle.h"
#include "editor/tools/MovePartTool.h"
#include "editor/tools/ToolVectors.h"
#include "graphics/world/GeometryHelpers.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int32_t kHandleStateDragged = 2;
constexpr int32_t kHandleStateReleased = 3;
// Within |axis . ray| < 0.3 the ray nearly lies in the ring plane: the pointer's offset turns.
constexpr float kFlatRay = 0.3f;
// Radians of target angle per unit of pointer offset, for a model one unit wide.
constexpr float kFlatGain = 5.0f;
// Share of the remaining angle covered per second: in a frame of 0.01 s the normal rate covers 14%
// of what is left, the snapped rate 35%.
constexpr float kRate = 14.0f;
constexpr float kSnappedRate = 35.0f;
constexpr float kSnapWithin = 0.05f;
constexpr float kArmBeyond = 0.1f;
constexpr float kRadiansToDegreesValue = 57.29578f;

Matrix3 Product(const Matrix3& a, const Matrix3& b)
{
    Matrix3 out = a;
    out *= b;
    return out;
}

// The signed angle about the axis from u to v, in (-pi, pi].
float SignedAngle(const float u[3], const float v[3], const float axis[3])
{
    // The lengths of u and v cancel out in atan2, so neither has to be normalised; the axis has to
    // be a unit vector. From x to y about z gives pi/2, about -z it gives -pi/2.
    float c[3];
    Vector3Cross(c, u, v);
    return WrapAngle(std::atan2(Vector3Dot(c, axis), Vector3Dot(u, v)));
}

// The saved orientation turned about the axis by the angle.
Matrix3 Turned(const Matrix3& saved, const float axis[3], float angle)
{
    Matrix3 turn;
    Matrix3FromAngleAxis(turn, axis, angle);
    return Product(saved, turn);
}

const float kDirections[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// Closer than this (the sine between them) the ball's drag direction and the up vector give no
// look rotation: the fixed frame stands in.
constexpr float kLookParallel = 0.005f;


} // namespace

cRotatePartTool::cRotatePartTool(IPartEditOperations* operations, EditorPointerRay ray)
    : mpOperations(operations), mRay(std::move(ray))
{
}

cRotatePartTool::~cRotatePartTool()
{
    // The part is counted twice, once in mTouched and once in mpPart, so both references are given
    // back.
    ReleaseTouched();
    End();
    if (mpPart)
        mpPart->Release();
}

void cRotatePartTool::ReleaseTouched()
{
    for (cEditorRigblock* part : mTouched)
        part->Release();
    mTouched.clear();
}

// Drops the handle only; the part stays until the next Setup and the touched parts until the next
// press. Clearing the pointer lets End be called again and makes Update return early.
void cRotatePartTool::End()
{
    if (mpHandle)
        mpHandle->Release();
    mpHandle = nullptr;
}

void cRotatePartTool::Setup(IRotationHandle* handle, float offsetX, float offsetY, float offsetZ, float pickX,
                            float pickY, float pickZ)
{
    mGrabOffset[0] = offsetX;
    mGrabOffset[1] = offsetY;
    mGrabOffset[2] = offsetZ;
    mPickPoint[0] = pickX;
    mPickPoint[1] = pickY;
    mPickPoint[2] = pickZ;
    mCurrentAngle = 0;
    // Counted before End releases the old handle: if both are the same object, releasing first
    // could destroy it.
    if (handle)
        handle->AddRef();
    End();
    mpHandle = handle;
    // A null handle also clears the part, after which press, move and Update return without doing
    // anything.
    cEditorRigblock* part = handle ? handle->GetPart() : nullptr;
    zostl::IntrusivePtrAssign(mpPart, part);
}

// Freezes the state that the whole drag is measured from. It needs a part, and runs at the press
// and again from Apply after a change of side, so it first lets go of the parts counted by the
// earlier run.
void cRotatePartTool::BeginDrag()
{
    mbChanged = false;
    mAngleOffset = 0;
    ReleaseTouched();
    // The dragged part has to stay at index 0: here and in Apply the attached parts are taken as
    // everything after it.
    mTouched.push_back(mpPart);
    CollectAttachedParts(mpPart, mTouched);
    for (cEditorRigblock* part : mTouched)
        part->AddRef();
    std::vector<cEditorRigblock*> attached(mTouched.begin() + 1, mTouched.end());
    if (mpOperations)
        mpOperations->SnapshotTransforms(mpPart, attached);
    mTargetAngle = 0;
    mCurrentAngle = 0;
    // Without a parent this is the identity, and the snap directions are the plain world axes.
    mParentOrientation = mpPart->GetParent() ? mpPart->GetParent()->mBaseOrientation : Matrix3{};
    mSavedOrientation = mpPart->mSavedOrientation;
    // The rest is ring geometry; the ball works from the part's own saved orientations.
    if (!mpHandle || !mpHandle->IsRing())
        return;
    float origin[3] = {0, 0, 0}, direction[3] = {0, 0, -1};
    const bool ray = mRay && mRay(mLastX, mLastY, origin, direction);
    float s[3], a[3];
    mpHandle->GetRingStart(s);
    mpHandle->GetRingAxis(a);
    // Two forms of the axis are kept: mAxisRest is the one the saved orientation is turned about,
    // while mAxisWorld includes the user orientation and is the one pointer movement is measured
    // around.
    MatrixTimesVector(mpPart->mSavedBaseOrientation, s, mRingStart);
    MatrixTimesVector(mSavedOrientation, a, mAxisRest);
    MatrixTimesVector(Product(mSavedOrientation, mpPart->mSavedUserOrientation), a, mAxisWorld);
    NormaliseVector(mAxisWorld);
    float hit[3];
    if (ray && RayPlaneIntersect(origin, direction, mpPart->mSavedPosition, mAxisWorld, hit))
        std::copy(hit, hit + 3, mPressPoint);
}

bool cRotatePartTool::OnMouseDown(int32_t, float x, float y, uint32_t modifiers)
{
    if (!mpPart)
        return false;
    // Stored before BeginDrag, which casts its ray through this position to find the press point.
    mLastX = x;
    mLastY = y;
    mModifiers = modifiers;
    BeginDrag();
    mpPart->StopPreview();
    if (mpHandle)
        mpHandle->SetState(kHandleStateDragged);
    return false;
}

bool cRotatePartTool::OnMouseMove(float x, float y, uint32_t modifiers)
{
    if (!mpPart)
        return false;
    // Compared before the old position is overwritten; a press without movement leaves mbChanged
    // false, and OnMouseUp then posts no event.
    if (x != mLastX || y != mLastY)
        mbChanged = true;
    mModifiers = modifiers;
    mLastX = x;
    mLastY = y;
    return true;
}

void cRotatePartTool::Update(float elapsedMs)
{
    if (!mpPart || !mpHandle)
        return;
    // The ray is cast again on each update, even with the pointer at rest, because a ring may
    // still be easing towards its target.
    float origin[3] = {0, 0, 0}, direction[3] = {0, 0, -1};
    if (!mRay || !mRay(mLastX, mLastY, origin, direction))
        return;
    if (mpHandle->IsRing())
        UpdateRing(elapsedMs * 0.001f, origin, direction);
    else
        UpdateBall(origin, direction);
}

// Points the part at the dragged point at once, without easing, which is why no elapsed time is
// passed in.
void cRotatePartTool::UpdateBall(const float rayOrigin[3], const float d[3])
{
    if (!mpOperations)
        return;
    const float origin[3] = {rayOrigin[0] + mGrabOffset[0], rayOrigin[1] + mGrabOffset[1],
                             rayOrigin[2] + mGrabOffset[2]};
    const float* centre = mpPart->mPosition;
    float handle[3];
    mpHandle->GetPosition(handle);
    float axis[3];
    mpOperations->GetFreeRotationAxis(mpPart, axis);
    cEditorModel* model = mpPart->GetModel();
    float from[3] = {centre[0], centre[1], centre[2]};
    float point[3];
    // Away from the symmetry plane, or without mirrored editing, the handle moves on a sphere
    // around the part whose radius is its present distance from the centre.
    if (mpPart->GetSide() != 0 || !model || !model->GetMirrorEdits())
    {
        const float toHandle[3] = {handle[0] - centre[0], handle[1] - centre[1], handle[2] - centre[2]};
        const float radius = Vector3Length(toHandle);
        if (!RaySphereIntersect(origin, d, centre, radius, point))
        {
            // Past the sphere's outline: the point of the outline nearest the pointer.
            float hit[3];
            // The plane through the centre facing the ray gives the direction. With radius 2 and a
            // hit at (3, 4, 0) from the centre, the unit direction is (0.6, 0.8, 0) and the point
            // lies at (1.2, 1.6, 0).
            if (!RayPlaneIntersect(origin, d, centre, d, hit))
                return;
            float out[3] = {hit[0] - centre[0], hit[1] - centre[1], hit[2] - centre[2]};
            if (!NormaliseVector(out))
                return;
            for (int i = 0; i < 3; ++i)
                point[i] = centre[i] + radius * out[i];
        }
    }
    else
    {
        // On the symmetry plane the part only turns within its own x plane.
        mpOperations->FlattenFreeAxis(mpPart, axis);
        const float normal[3] = {1, 0, 0};
        if (!RayPlaneIntersect(origin, d, handle, normal, point))
            return;
        // The hit lies in the handle's x plane, so measuring from the same x leaves the drag
        // direction without an x component.
        from[0] = handle[0];
    }
    const float down[3] = {0, -1, 0};
    // A free axis of zero length is replaced by down, which makes the base rotation the identity.
    if (!NormaliseVector(axis))
        std::copy(down, down + 3, axis);
    Matrix3 base;
    RotationBetween(down, axis, base.m);

    float dragged[3] = {point[0] - from[0], point[1] - from[1], point[2] - from[2]};
    const Matrix3& saved = mpPart->mSavedBaseOrientation;
    float up[3] = {saved[6], saved[7], saved[8]};
    NormaliseVector(up);
    Matrix3 look; // identity: the fixed frame
    float unit[3] = {dragged[0], dragged[1], dragged[2]};
    float across[3] = {0, 0, 0};
    if (NormaliseVector(unit))
    {
        Vector3Cross(across, unit, up);
        if (Vector3Length(across) >= kLookParallel)
        {
            const float forward[3] = {-dragged[0], -dragged[1], -dragged[2]};
            Matrix3FromLookAt(look, forward, up);
        }
    }
    Matrix3 baseT, savedUserT;
    Matrix3::Transpose(baseT, base);
    Matrix3::Transpose(savedUserT, mpPart->mSavedUserOrientation);
    const Matrix3 orientation = Product(Product(baseT, look), savedUserT);

    const char* text = mpOperations->GetSoundText(mpPart);
    if (text && *text)
    {
        NormaliseVector(across);
        // Between 0 and 1: 0 with the drag along the saved up vector, 0.5 at a right angle to it,
        // 1 opposite.
        const float amount = std::fabs(WrapAngle(SignedAngle(unit, up, across))) / kPi;
        PostSoundCommand_0347537a(kManipulationSound, kManipulationNameParam, text);
        PostSoundValue(kManipulationSound, kManipulationValueParam, amount);
    }
    Apply(orientation);
}

void cRotatePartTool::UpdateRing(float dt, const float origin[3], const float d[3])
{
    cEditorModel* model = mpPart->GetModel();
    // Dividing by the model's width makes the same pointer offset turn a large model less; without
    // a usable width 1 is taken.
    const float size = model && model->GetBoundsWidth() > 0.0f ? model->GetBoundsWidth() : 1.0f;
    if (std::fabs(Vector3Dot(mAxisWorld, d)) < kFlatRay)
    {
        const float fromPick[3] = {origin[0] - mPickPoint[0], origin[1] - mPickPoint[1], origin[2] - mPickPoint[2]};
        // The point of the ray nearest the pick point. If it lies behind the ray's start (t < 0),
        // the previous target stays.
        const float t = -Vector3Dot(fromPick, d) / Vector3Dot(d, d);
        if (t >= 0.0f)
        {
            const float v[3] = {origin[0] + t * d[0] - mPickPoint[0], origin[1] + t * d[1] - mPickPoint[1],
                                origin[2] + t * d[2] - mPickPoint[2]};
            // The offset is measured along the direction perpendicular to both ray and axis. At
            // width 1, an offset of 0.1 gives 0.5 radians, so a target of about 28.6 degrees.
            float b[3];
            Vector3Cross(b, d, mAxisWorld);
            if (NormaliseVector(b))
                mTargetAngle = WrapAngle(Vector3Dot(b, v) * kFlatGain / size + mAngleOffset) * kRadiansToDegreesValue;
        }
    }
    else
    {
        float hit[3];
        if (RayPlaneIntersect(origin, d, mpPart->mPosition, mAxisWorld, hit))
        {
            // Both arms start at the saved position, so the angle is the sweep since the press.
            const float* c = mpPart->mSavedPosition;
            const float from[3] = {mPressPoint[0] - c[0], mPressPoint[1] - c[1], mPressPoint[2] - c[2]};
            const float to[3] = {hit[0] - c[0], hit[1] - c[1], hit[2] - c[2]};
            mTargetAngle =
                WrapAngle(SignedAngle(from, to, mAxisWorld) * mAngleGain + mAngleOffset) * kRadiansToDegreesValue;
        }
    }

    // Snapping to the six world directions, as seen through the parent. The orientation the
    // target would give the part is the one Apply below sets: the turned orientation over the
    // part's base. (Not over its user orientation: each frame's Apply writes the turn so far
    // into that, so it would count the turn twice and snap half way.)
    const bool allowed = mSnapTime <= kMaxSnapSeconds && mbSnapArmed;
    float rate = kRate;
    const Matrix3 wouldBe =
        Product(Turned(mSavedOrientation, mAxisRest, mTargetAngle / kRadiansToDegreesValue), mpPart->mBaseOrientation);
    const uint32_t ring = mpHandle->GetRingId();
    // A ring with an unknown id leaves r at zero; 1 - 0 is under neither limit, so it never snaps.
    float r[3] = {0, 0, 0};
    const int row = ring == kRingZ ? 1 : (ring == kRingX || ring == kRingY ? 2 : -1);
    if (row >= 0)
        for (int i = 0; i < 3; ++i)
            r[i] = wouldBe[row * 3 + i];
    if (allowed)
    {
        // The directions are 90 degrees apart, so at most one is in reach and the search can stop
        // there.
        bool matched = false;
        for (const auto& direction : kDirections)
        {
            float w[3];
            MatrixTimesVector(mParentOrientation, direction, w);
            if (1.0f - Vector3Dot(w, r) < kSnapWithin)
            {
                // The pointer's target is replaced by the angle that lies exactly on the
                // direction. The time spent there is added up, and past kMaxSnapSeconds the
                // pointer's target is used again.
                mTargetAngle = SignedAngle(mRingStart, w, mAxisWorld) * kRadiansToDegreesValue;
                rate = kSnappedRate;
                mSnapTime += dt;
                matched = true;
                break;
            }
        }
        if (!matched)
            mSnapTime = 0;
    }
    // Armed unless some direction is still near, so a part grabbed close to an axis can be turned
    // away without being pulled back. This comes after the snap test and therefore counts from the
    // next update.
    if (!mbSnapArmed)
    {
        mbSnapArmed = true;
        for (const auto& direction : kDirections)
        {
            float w[3];
            MatrixTimesVector(mParentOrientation, direction, w);
            if (1.0f - Vector3Dot(w, r) < kArmBeyond)
                mbSnapArmed = false;
        }
    }

    // The target is kept in degrees, the reached angle in radians.
    const float target = mTargetAngle / kRadiansToDegreesValue;
    const float step = AngleDifference(target, mCurrentAngle) * rate * dt;
    const float before = mCurrentAngle;
    mCurrentAngle = WrapAngle(StepAngleTowards(mCurrentAngle, target, step));
    if (mCurrentAngle != before)
    {
        const char* text = mpOperations ? mpOperations->GetSoundText(mpPart) : nullptr;
        if (text && *text)
        {
            PostSoundCommand_0347537a(kManipulationSound, kManipulationNameParam, text);
            PostSoundValue(kManipulationSound, kManipulationValueParam, std::fabs(WrapAngle(mCurrentAngle)) / kPi);
        }
    }
    Apply(Turned(mSavedOrientation, mAxisRest, mCurrentAngle));
}

// Sets the orientation in place, brings the attached parts along and then checks whether the turn
// moved the part to another side.
void cRotatePartTool::Apply(const Matrix3& turned)
{
    if (!mpOperations)
        return;
    Matrix3 orientation = turned;
    mpOperations->SetTransformScaled(mpPart, mpPart->HasFlag(34) ? 1.5f : 1.0f, orientation);
    mpOperations->MoveTo(mpPart, mpPart->mPosition, orientation);
    // With no touched parts there is no first element to skip.
    std::vector<cEditorRigblock*> attached(mTouched.begin() + (mTouched.empty() ? 0 : 1), mTouched.end());
    mpOperations->UpdateLinks(attached);
    mpOperations->UpdatePlacement(attached, nullptr);

    const int32_t before = mpPart->GetSide();
    const int32_t side = mpPart->ComputeSide();
    mpPart->SetSide(side);
    cEditorModel* model = mpPart->GetModel();
    if ((!model || model->GetMirrorEdits()) && mpOperations->SideChanged(before, side))
    {
        mpOperations->ChangeSide(mpPart);
        const uint32_t ring = mpHandle && mpHandle->IsRing() ? mpHandle->GetRingId() : 0;
        // Finds the same kind of handle again after the change of side: 0, 1 and 2 for the x, y
        // and z rings, -1 for the ball. If none is found, the old handle stays in use.
        const int32_t index = !mpHandle || !mpHandle->IsRing() ? -1 : (ring == kRingZ ? 2 : (ring == kRingY ? 1 : 0));
        if (IRotationHandle* handle = mpOperations->FindRotationHandle(mpPart, index))
        {
            handle->AddRef();
            End();
            mpHandle = handle;
            mpHandle->SetState(kHandleStateDragged);
        }
        // The frozen state belongs to the old side; a new start measures from the present
        // orientation with both angles back at zero.
        BeginDrag();
    }
}

bool cRotatePartTool::OnMouseUp(int32_t, float, float, uint32_t)
{
    if (mpHandle && mpPart)
    {
        const float white[3] = {1, 1, 1};
        mpPart->SetInstanceColour(white);
        mpHandle->SetState(kHandleStateReleased);
        mpPart->RevealHandles();
        if (mbChanged)
            PostEditorEvent(kEventPartRotated, mpPart, mpPart->GetModel());
    }
    // Ends the edit even when nothing moved or the handle has already been dropped.
    if (mpOperations && mpPart)
        mpOperations->EndPartEdit(mpPart);
    return true;
}

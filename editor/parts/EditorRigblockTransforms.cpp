// The part's position and orientations, their mirrored setters, muscle scale, limb type, home
// position and twin links.

#include "editor/model/placement/PlacementGeometry.h"
#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorModel.h"
#include "editor/model/MirrorOrientation.h"
#include "editor/parts/IRigblockHandle.h"

#include "graphics/core/maths/Vector.h"
#include "graphics/world/IEditorModelWorld.h"

#include <cmath>

namespace {

// Keeps a part's placement state, pushes it to its model instances and handles, and carries edits
// over to a mirrored twin. Position and orientation setters store the new value first, then update
// the model instance, the size handle, the offset instance and the remaining handles, since later
// steps read what earlier ones stored. Real changes raise kFlagChanged. The mirrored setters edit
// this part and then, when MirrorsEdits() holds, write a reflected value to the twin through
// non-mirroring paths, so an edit never bounces back. The twin and paired links are reference
// counted.
float ScaledLength(const float v[3], float scale)
{
    return Vector3Length(v) * scale;
}

} // namespace

void cEditorRigblock::RefreshSizeHandle()
{
    if (mpSizeHandle)
        mpSizeHandle->Update();
}

// With deformModelsOnly set, deform handles that have no handle model are skipped; the handles in
// mHandles update either way. Null entries are tolerated in both lists.
void cEditorRigblock::RefreshHandles(bool deformModelsOnly)
{
    for (IRigblockHandle* handle : mHandles)
        if (handle)
            handle->Update();
    for (IRigblockHandle* handle : mDeformHandles)
        if (handle && (!deformModelsOnly || handle->HasHandleModel()))
            handle->Update();
}

// Callers must check mpOffsetInstance first and have stored mPosition and mOrientation, because
// the offset is rotated by the current orientation.
void cEditorRigblock::PlaceOffsetInstance()
{
    float offset[3];
    GetOffsetInModel(offset);
    const float position[3] = {mPosition[0] + offset[0], mPosition[1] + offset[1], mPosition[2] + offset[2]};
    mpOffsetInstance->mTransform.SetPosition(position);
}

void cEditorRigblock::ApplyPosition(float x, float y, float z, int32_t unused)
{
    (void)unused;
    // The comparison is exact and has to come before the store, or no move would ever be noticed.
    if (x != mPosition[0] || y != mPosition[1] || z != mPosition[2])
        SetFlag(kFlagChanged, true);
    mPosition[0] = x;
    mPosition[1] = y;
    mPosition[2] = z;
    if (mpModelInstance)
        mpModelInstance->mTransform.SetPosition(mPosition);
    RefreshSizeHandle();
    if (mpOffsetInstance)
        PlaceOffsetInstance();
    RefreshHandles(false);
}

void cEditorRigblock::SetPosition(const float position[3])
{
    ApplyPosition(position[0], position[1], position[2]);
    // Mirroring negates x: (2, 3, 1) puts the twin at (-2, 3, 1). Calling ApplyPosition rather
    // than SetPosition stops the twin from mirroring back.
    if (MirrorsEdits())
        mpTwin->ApplyPosition(-mPosition[0], mPosition[1], mPosition[2]);
}

// The base is orthonormalized and kept apart from the user orientation; mOrientation is always
// rebuilt as user times base, so repeated calls don't accumulate rotation.
void cEditorRigblock::SetTransform(const Matrix3& base)
{
    mBaseOrientation = base;
    Matrix3::Orthonormalize(mBaseOrientation);
    Matrix3 effective = mUserOrientation;
    effective *= mBaseOrientation;
    if (Matrix3::NotEqual(effective, mOrientation))
        SetFlag(kFlagChanged, true);
    mOrientation = effective;
    if (mpModelInstance)
        mpModelInstance->mTransform.SetRotation(mOrientation);
    RefreshSizeHandle();
    if (mpOffsetInstance)
    {
        mpOffsetInstance->mTransform.SetRotation(mOrientation);
        // The offset turns with the part, so a rotation alone also moves this instance.
        PlaceOffsetInstance();
    }
    RefreshHandles(true);
}

void cEditorRigblock::SetTransformMirrored(const Matrix3& base)
{
    SetTransform(base);
    if (MirrorsEdits())
    {
        Matrix3 mirrored;
        MirrorOrientation(mirrored, mBaseOrientation);
        mpTwin->SetTransform(mirrored);
    }
}

// Only the user orientations are stored here. mOrientation and the model instances keep their old
// rotation until SetTransform next combines user and base.
void cEditorRigblock::SetOrientationMirrored(const Matrix3& user)
{
    mUserOrientation = user;
    Matrix3::Orthonormalize(mUserOrientation);
    if (MirrorsEdits())
    {
        Matrix3 mirrored;
        MirrorOrientation(mirrored, user);
        Matrix3::Orthonormalize(mirrored);
        mpTwin->mUserOrientation = mirrored;
    }
}

void cEditorRigblock::SetMuscleScale(float value)
{
    // A value of 1.4 becomes 1.0; if the scale is already 1.0, the part is not flagged as changed.
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    if (clamped == mMuscleScale)
        return;
    mMuscleScale = clamped;
    SetFlag(kFlagChanged, true);
}

void cEditorRigblock::SetMuscleScaleMirrored(float value)
{
    SetMuscleScale(value);
    if (MirrorsEdits())
        mpTwin->SetMuscleScale(value);
}

// The requested type counts only when the part has both kFlagOwnSkin and kFlagSegment. Otherwise
// it is ignored: segments get 2, other parts 3, and kFlagChanged is not raised.
void cEditorRigblock::SetLimbType(int32_t type)
{
    if (HasFlag(kFlagOwnSkin) && HasFlag(kFlagSegment))
    {
        mLimbType = type;
        SetFlag(kFlagChanged, true);
        return;
    }
    mLimbType = HasFlag(kFlagSegment) ? 2 : 3;
}

// The first chain member in child order decides; without one the result is the neutral 1.
float cEditorRigblock::GetChildBaseMuscleScale() const
{
    for (const cEditorRigblock* child : mChildren)
        if (child->HasFlag(kFlagChainMember))
            return child->mBaseMuscleScale;
    return 1.0f;
}

void cEditorRigblock::SetHomePosition(float x, float y, float z)
{
    mHomePosition[0] = x;
    mHomePosition[1] = y;
    mHomePosition[2] = z;
    mbHomePositionSet = 1;
}

// Takes the current position as home once; later moves don't update it.
void cEditorRigblock::ResetHomePosition()
{
    for (int i = 0; i < 3; ++i)
        mHomePosition[i] = mPosition[i];
    mbHomePositionSet = 0;
}

Matrix3 cEditorRigblock::GetDisplayOrientation() const
{
    return mpModelInstance ? mpModelInstance->mTransform.mRotation : mOrientation;
}

Transform cEditorRigblock::GetInstanceTransform() const
{
    Transform out;
    if (mpModelInstance)
        out.Copy(mpModelInstance->mTransform);
    return out;
}

Transform cEditorRigblock::GetWorldTransform() const
{
    Transform out;
    if (mpModelInstance && mpModelWorld)
    {
        // Starts from the root's transform and appends the instance's own. Without an instance or
        // a world, the default-constructed Transform is returned.
        out.Copy(mpModelWorld->GetRootTransform(mpModelInstance));
        out.ConcatChild(mpModelInstance->mTransform);
    }
    return out;
}

Transform cEditorRigblock::GetWorldBaseTransform() const
{
    Transform out;
    if (mpModelInstance && mpModelWorld)
        out.Copy(mpModelWorld->GetRootTransform(mpModelInstance));
    return out;
}

// Scales, then rotates, without adding the part's position.
void cEditorRigblock::GetOffsetInModel(float out[3]) const
{
    const float scaled[3] = {mOffset[0] * mScale, mOffset[1] * mScale, mOffset[2] * mScale};
    Placement::RowTimesMatrix(out, scaled, mOrientation);
}

float cEditorRigblock::GetOffsetAtZeroLength() const
{
    return ScaledLength(mOffsetAtZero, mScale);
}

float cEditorRigblock::GetOffsetAtOneLength() const
{
    return ScaledLength(mOffsetAtOne, mScale);
}

Transform cEditorRigblock::GetPartTransform() const
{
    Transform out;
    out.SetPosition(mPosition);
    out.SetScale(mScale);
    out.SetRotation(mOrientation);
    return out;
}

// For example, a vector of (0, 3, 4) at scale 2 gives 10.
float cEditorRigblock::GetMinReach() const
{
    return mScale * std::sqrt(mMinReachVector[0] * mMinReachVector[0] + mMinReachVector[1] * mMinReachVector[1] +
                              mMinReachVector[2] * mMinReachVector[2]);
}

float cEditorRigblock::GetMaxReach() const
{
    return mScale * std::sqrt(mMaxReachVector[0] * mMaxReachVector[0] + mMaxReachVector[1] * mMaxReachVector[1] +
                              mMaxReachVector[2] * mMaxReachVector[2]);
}

// Each non-null link owns one reference to its target. Passing null unlinks, and passing the
// present partner does nothing.
void cEditorRigblock::LinkBothWays(cEditorRigblock* cEditorRigblock::*link, cEditorRigblock* part)
{
    cEditorRigblock* current = this->*link;
    if (part == current)
        return;
    if (current && current->*link)
    {
        cEditorRigblock* back = current->*link;
        // The field is cleared before the release, so the old partner no longer points at a part
        // whose reference was given up.
        current->*link = nullptr;
        back->Release();
    }
    // The new partner is referenced before the old one is released, so it stays alive even if the
    // old one held it.
    if (part)
        part->AddRef();
    this->*link = part;
    if (current)
        current->Release();
    // Writes the return link directly instead of recursing, and skips it when the partner already
    // points here, which avoids counting a second reference.
    if (part && part->*link != this)
    {
        AddRef();
        cEditorRigblock* previous = part->*link;
        part->*link = this;
        if (previous)
            previous->Release();
    }
}

void cEditorRigblock::SetTwin(cEditorRigblock* part)
{
    LinkBothWays(&cEditorRigblock::mpTwin, part);
}

void cEditorRigblock::SetPaired(cEditorRigblock* part)
{
    LinkBothWays(&cEditorRigblock::mpPaired, part);
}

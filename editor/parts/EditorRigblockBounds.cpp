// The part's boxes, extents and centre, and its side of the mirror plane x = 0.

#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorSingletons.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/kernel/PropertyList.h"
#include "bake/IBlockDataManager.h"
#include "graphics/world/IEditorModelWorld.h"

#include <algorithm>
#include <cmath>

namespace {

// Half-width of the band around x = 0 that SideOf reports as side 0: 0.0005 is centre, 0.002 is
// side 1.
constexpr float kSideDeadZone = 0.001f;
constexpr float kDegenerateHalf = 0.01f;
constexpr float kUnknownBlockHalf = 0.1f;
constexpr uint32_t kPropertyPreferLeft = 0x7BD0CA3Eu;
constexpr uint32_t kPropertyVariantLeft = 0x18C1DBE0u;
constexpr uint32_t kPropertyVariantRight = 0x0F48EB09u;
constexpr uint32_t kPropertyVariantCentre = 0x3A3B9D21u;
constexpr uint32_t kPropertyBoxWithAttachments = 0x00F9EFC0u;

// Model space, or part space scaled about the box centre.
void PlaceBox(PartBox& box, int32_t space, const cEditorRigblock& part)
{
    // A space other than 0 or 1 leaves the box exactly as it was measured.
    if (space == 0)
        Transform::TransformBox(part.GetPartTransform(), box.mMin, box.mMax);
    else if (space == 1)
    {
        float centre[3];
        box.GetCentre(centre);
        for (int i = 0; i < 3; ++i)
        {
            // The centre is taken before the loop, so both corners scale about the same point and
            // it stays put: corners 1 and 3 with scale 2 become 0 and 4.
            box.mMin[i] = (box.mMin[i] - centre[i]) * part.mScale + centre[i];
            box.mMax[i] = (box.mMax[i] - centre[i]) * part.mScale + centre[i];
        }
    }
}

bool HasPropertyOf(const cPropertyList* list, uint32_t id)
{
    // A null list answers false, so callers may pass mpPropList unchecked.
    return list && list->HasProperty(id);
}

} // namespace

// The box source is chosen in falling order: fixed boxes on request, the world's bounds for a
// placed instance, the block data, and last a plain cube. Measuring ends before PlaceBox moves or
// scales the result.
PartBox cEditorRigblock::GetBoundingBox(int32_t space, bool useFixedBoxes, bool includeChildren) const
{
    PartBox box;
    if (useFixedBoxes && HasFlag(kFlagOwnSkin) && (HasFlag(kFlagSegment) || HasFlag(kFlagBody)))
    {
        if (HasFlag(kFlagSegment))
        {
            // Half the thickness is the mean of the two muscle scales times 0.06: scales 1 and 3
            // give 0.12.
            const float h = (GetChildBaseMuscleScale() + mBaseMuscleScale) * 0.5f * 0.06f;
            // The absolute value keeps mMin below mMax for either sign of the offset; the box runs
            // from y = 0 downwards.
            const float y = std::fabs(mOffset[1]);
            box.mMin[0] = -h;
            box.mMin[1] = -y;
            box.mMin[2] = -h;
            box.mMax[0] = h;
            box.mMax[1] = 0;
            box.mMax[2] = h;
        }
        else
        {
            const float fixed[6] = {-0.19f, -0.07f, -0.35f, 0.19f, 0.07f, 0.03f};
            box = PartBox::FromArray(fixed);
        }
    }
    else if (mpModelInstance && mpModelWorld)
    {
        float found[6];
        // Flag 21 asks for bounds computed now instead of the stored ones.
        if (HasFlag(21))
            mpModelWorld->ComputeBounds(mpModelInstance, found);
        else
            mpModelWorld->GetStoredBounds(mpModelInstance, found);
        box = PartBox::FromArray(found);
    }
    else if (IBlockDataManager* blocks = GetBlockDataManager())
    {
        float found[6];
        // With no instance to measure, the saved handle weights are passed along, so
        // SaveHandleWeights must keep them current.
        blocks->GetPartBounds(mBlockInstanceId, mBlockGroupId, mSavedHandleWeights.data(),
                              static_cast<int32_t>(mSavedHandleWeights.size()), found);
        box = PartBox::FromArray(found);
    }
    else
        box = PartBox::Cube(kUnknownBlockHalf); // what the block data gives for a block it does not know
    // Tested before placement, so the substitute cube is scaled and moved like a measured box.
    if (box.IsDegenerate())
        box = PartBox::Cube(kDegenerateHalf);
    PlaceBox(box, space, *this);
    // The same arguments go down the tree, so each child picks its own source and is placed by its
    // own transform before it is united.
    if (includeChildren)
        for (const cEditorRigblock* child : mChildren)
            box.Unite(child->GetBoundingBox(space, useFixedBoxes, includeChildren));
    return box;
}

// Unlike GetBoundingBox, this skips the fixed boxes and the block data and has the world compute
// the bounds whatever flag 21 says.
PartBox cEditorRigblock::GetComputedBox(int32_t space) const
{
    PartBox box;
    if (mpModelInstance && mpModelWorld)
    {
        float found[6];
        mpModelWorld->ComputeBounds(mpModelInstance, found);
        box = PartBox::FromArray(found);
    }
    if (box.IsDegenerate())
        box = PartBox::Cube(kDegenerateHalf);
    PlaceBox(box, space, *this);
    return box;
}

PartBox cEditorRigblock::GetModelBox() const
{
    PartBox box;
    // Such a part gets the default-constructed box, as does one without an instance. No cube is
    // substituted here, and no placement is applied.
    if (HasFlag(kFlagOwnSkin) && !HasFlag(kFlagBody))
        return box;
    if (mpModelInstance && mpModelWorld)
    {
        // The world's box already covers what is attached to the instance.
        float found[6];
        if (HasPropertyOf(mpPropList, kPropertyBoxWithAttachments))
            mpModelWorld->ComputeBounds(mpModelInstance, found);
        else
            mpModelWorld->GetStoredBounds(mpModelInstance, found);
        box = PartBox::FromArray(found);
    }
    return box;
}

float cEditorRigblock::GetSizeHandleRadius() const
{
    // For example, offset scale 2 and muscle scale 1 give 0.3; a part without a size handle has
    // radius 0.
    return mpSizeHandle ? mOffsetScale * mBaseMuscleScale * 0.15f : 0.0f;
}

PartBox cEditorRigblock::GetExtents() const
{
    PartBox box;
    const float r = GetSizeHandleRadius();
    const float plus[3] = {r, 0, 0};
    const float minus[3] = {-r, 0, 0};
    // The two points span the handle along x. With radius 0 both fall on the origin, so the
    // extents still include it.
    box.AddPoint(plus);
    box.AddPoint(minus);
    // Segments and parts with flag 20 keep just the handle span; the others add their own scaled
    // box, without children.
    if (!HasFlag(kFlagSegment) && !HasFlag(20))
        box.Unite(GetBoundingBox(1, false, false));
    return box;
}

float cEditorRigblock::GetHalfSize() const
{
    const PartBox extents = GetExtents();
    const float x = extents.mMin[0], y = extents.mMin[1], z = extents.mMin[2];
    // Half the distance from the origin to the minimum corner: a corner at (-3, 0, -4) gives 2.5.
    return 0.5f * std::sqrt(x * x + y * y + z * z);
}

float cEditorRigblock::GetChildHalfSize() const
{
    // The first chain member found decides, and 1 is the answer when there is none.
    for (const cEditorRigblock* child : mChildren)
        if (child->HasFlag(kFlagChainMember))
            return child->GetHalfSize();
    return 1.0f;
}

void cEditorRigblock::ClampOffsetToSide(float& x, float y, float z, int32_t side) const
{
    (void)y;
    (void)z;
    const PartBox extents = GetExtents();
    // Pushes x until the box just touches the mirror plane. With side -1, a maximum of 0.2 and x =
    // -0.1, the box would reach 0.1, so x becomes -0.2; x = -0.5 stays. Side 0 is treated like the
    // negative side.
    if (side <= 0 && extents.mMax[0] + x >= 0.0f)
        x = -extents.mMax[0];
    else if (side > 0 && extents.mMin[0] + x < 0.0f)
        x = -extents.mMin[0];
}

void cEditorRigblock::GetCentre(bool inModel, float out[3]) const
{
    if (HasFlag(kFlagCentreBone) && mpModelInstance)
    {
        if (inModel)
        {
            Transform placed;
            // Works on a copy, so the instance's own transform is not changed by adding the bone.
            placed.Copy(mpModelInstance->mTransform);
            placed.ConcatChild(mBoneTransformB);
            for (int i = 0; i < 3; ++i)
                out[i] = placed.mPosition[i];
        }
        else
            for (int i = 0; i < 3; ++i)
                out[i] = mBoneTransformB.mPosition[i] * mpModelInstance->mTransform.mScale;
        // The bone position replaces the box centre altogether; outside model space it was only
        // scaled by the instance.
        return;
    }
    GetBoundingBox(inModel ? 0 : 1, false, false).GetCentre(out);
}

int32_t cEditorRigblock::SideOf(float value)
{
    if (value < -kSideDeadZone)
        return -1;
    if (value > kSideDeadZone)
        return 1;
    return 0;
}

int32_t cEditorRigblock::SideFromOrientation(const Matrix3& m) const
{
    if (HasFlag(48))
        return 0;
    const bool b = HasFlag(19) || HasFlag(40);
    int primary = 1, secondary = 2;
    // Picks which rows of the matrix are tested: 0 then 2 with flag 17 and one of 19 or 40, 1 then
    // 0 without flag 17, and 1 then 2 otherwise.
    if (b && HasFlag(17))
    {
        primary = 0;
        secondary = 2;
    }
    else if (b)
    {
        primary = 1;
        secondary = 0;
    }
    const float primaryX = m.Row(primary)[0];
    // The primary row counts with its sign turned: an x of 0.5 gives side -1. When it lies almost
    // in the plane, the secondary row decides with its sign as it is.
    if (std::fabs(primaryX) >= kSideDeadZone)
        return SideOf(-primaryX);
    return SideOf(m.Row(secondary)[0]);
}

int32_t cEditorRigblock::ComputeSide() const
{
    if (HasFlag(kFlagBody))
        return 0;
    // Position outranks orientation; a result of 0 means undecided and falls through to the next
    // test.
    if (const int32_t s = SideOf(mPosition[0]))
        return s;
    if (const int32_t o = SideFromOrientation(mOrientation))
        return o;
    bool left = false;
    // The property can only tip an undecided part to -1; it cannot give 1.
    return mpPropList && cPropertyList::GetBool(mpPropList, kPropertyPreferLeft, left) && left ? -1 : 0;
}

void cEditorRigblock::SetSide(int32_t side)
{
    // The value -2 is a request to compute the side, not a side to store.
    if (side == -2)
    {
        const int32_t computed = ComputeSide();
        mSide = computed;
        // A parent that is off centre overrules the computed side, and mSideSign notes the
        // disagreement: 1 computed under a parent on -1 stores side -1 and sign -1.
        if (mpParent && mpParent->mSide != 0 && mpParent->mSide != -2 && mpParent->mSide != computed)
        {
            mSideSign = -1;
            mSide = mpParent->mSide;
        }
    }
    else
        mSide = side;
    // Done last, so the twin gets the opposite of the final side, including a parent's override.
    if (mpTwin)
        mpTwin->mSide = -mSide;
}

void cEditorRigblock::SetSideSign(int32_t value)
{
    mSideSign = value;
    // The twin takes the same sign, not the opposite one: SwitchSide multiplies it by a side, and
    // the sides are already opposite.
    if (mpTwin)
        mpTwin->mSideSign = value;
}

bool cEditorRigblock::HasSideVariant(int32_t side) const
{
    switch (side)
    {
    case -1:
        return HasPropertyOf(mpPropList, kPropertyVariantLeft);
    case 1:
        return HasPropertyOf(mpPropList, kPropertyVariantRight);
    case 0:
        return HasPropertyOf(mpPropList, kPropertyVariantCentre);
    default:
        return false;
    }
}

bool cEditorRigblock::HasCentreOrSideVariant(int32_t side) const
{
    if (side == 0)
        return HasPropertyOf(mpPropList, kPropertyVariantCentre);
    if (side == 1 || side == -1)
        return HasPropertyOf(mpPropList, kPropertyVariantRight);
    return false;
}

int32_t cEditorRigblock::GetVariantSide(uint32_t blockId) const
{
    Zo::ResourceKey key;
    if (mpPropList && cPropertyList::GetKey(mpPropList, kPropertyVariantCentre, key) && key.mInstance == blockId)
        return 0;
    // Cleared so that nothing read for the centre variant can be matched again below.
    key = {};
    if (mpPropList && cPropertyList::GetKey(mpPropList, kPropertyVariantRight, key) && key.mInstance == blockId)
        return 1;
    // Also the answer for a block that matches neither property, or a part without a property
    // list.
    return -1;
}

bool cEditorRigblock::IsNearCentre(float x, float factor) const
{
    // The clamp comes before the factor: radius 0.5 at scale 1 is cut to 0.13, and factor 2 makes
    // the band 0.26. Small parts keep at least 0.01 times the factor.
    return std::fabs(x) < std::clamp(mPickRadius * mScale, 0.01f, 0.13f) * factor;
}

bool cEditorRigblock::IsNearCentreOf(const float point[3], float factor) const
{
    return IsNearCentre(point[0], factor);
}

bool cEditorRigblock::IsPositionNearCentre(float factor) const
{
    return IsNearCentre(mPosition[0], factor);
}

bool cEditorRigblock::IsNearCentre2(float x, float factor) const
{
    // Unlike IsNearCentre there is no clamp, so an edge size of 0 makes this false even at x = 0.
    return std::fabs(x) < mEdgeSize * mScale * factor;
}

/*
 * Resolves a noun and the extents table into a cObjectSize, from which the Size functions, apart
 * from the footprint radius, compute lengths at a given scale without touching an asset. The
 * object functions wrap this in a cSizeReader, which holds both records during the measure, and
 * add the object's position and orientation where the result is placed in the world. Sphere and
 * cylinder queries ask the marker for a component sphere first and fall back to the size. The
 * graphics scale takes its own path, with a cache that belongs to the caller and is refilled by
 * ReadAssetGraphicsScale.
 */
#include "gameplay/rules/ObjectGeometry.h"

#include "data/descriptors/ObjectRecordHooks.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/ObjectManager.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/GameObjectHelpers.h"
#include "simulator/core/GameObject.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Gameplay {

namespace {

using OV::cOVVector3;

// Radius of a marker with parallel light data; it is finite, so the sphere goes through the same
// arithmetic as the others.
constexpr float kParallelLightRadius = 1000000.0f;

cOVVector3 Scaled(const cOVVector3& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

cOVVector3 Add(const cOVVector3& a, const cOVVector3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

cOVVector3 Sub(const cOVVector3& a, const cOVVector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Squares before comparing, so signs do not matter: -3 and 2 give 9, the squared distance from the
// origin to the farther face.
float MaxSquare(float a, float b)
{
    return std::max(a * a, b * b);
}

cOVVector3 BoxCentre(const cBox& box)
{
    return Scaled(Add(box.mMin, box.mMax), 0.5f);
}

// The noun of an object and the global extents table, read-locked for one measure.
class cSizeReader
{
public:
    explicit cSizeReader(OV::cAsset* noun) : mNoun(noun), mTable(OV::gObjectExtentsRef) {}
    const OV::Noun* Noun() const { return mNoun.Get(); }
    const OV::ObjectExtents* Table() const { return mTable.Get(); }
    // Returns a copy, which is why callers can keep the size after a temporary reader is gone. The
    // pointers from Noun() and Table() are to be used only while the reader lives.
    cObjectSize Size() const { return GetNounSize(Noun(), Table()); }

private:
    OV::tAssetReader<OV::Noun> mNoun;
    OV::tAssetReader<OV::ObjectExtents> mTable;
};

// The extra light block of a marker: the slot after its parallel light data (a non-zero word
// means present).
bool HasExtraLightBlock(const OV::cTarnMarker& marker)
{
    uint32_t slot;
    // memcpy reads the word without assuming the type or alignment of the reserved field.
    std::memcpy(&slot, marker.mReserved108, sizeof slot);
    return slot != 0;
}

cSphere SphereFromSize(const cObjectSize& size, const cOVVector3& position, float s, bool client)
{
    return {position, SizeSphereRadius(size, s, client)};
}

// A component sphere is taken as it stands: its centre is only added to the position, and the
// object's scale and orientation are not applied, because GetMarkerComponentSphere has already
// worked the marker's own into a light's centre.
cSphere ObjectSphere(const cGameObject& object, const OV::cTarnMarker* marker, bool client)
{
    const cSizeReader reader(object.mNoun);
    cSphere component;
    if (marker && GetMarkerComponentSphere(*marker, reader.Noun(), component))
        return {Add(object.mPosition, component.mCentre), component.mRadius};
    return SphereFromSize(reader.Size(), object.mPosition, object.mScale, client);
}

// presetFactor affects only the radius of preset sizes: a width of 2 at scale 1 gives radius 3
// with 1.5 and radius 1 with 0.5. For a plain box or a component sphere, the selection and body
// cylinders are the same.
cCylinder Cylinder(const cGameObject& object, const OV::cTarnMarker* marker, float presetFactor)
{
    const cSizeReader reader(object.mNoun);
    cSphere component;
    if (marker && GetMarkerComponentSphere(*marker, reader.Noun(), component))
        return {Add(object.mPosition, component.mCentre), component.mRadius, component.mRadius};
    const cObjectSize size = reader.Size();
    const float s = object.mScale;
    if (size.mPreset)
        return {object.mPosition, size.mExtents.x * s * presetFactor, size.mExtents.z * s};
    const cBox& b = size.mBox;
    // The axis runs through the object's position, not the box centre, so the radius reaches the
    // farthest corner from it: x -1..3 and y -4..2 give sqrt(9 + 16) = 5. The height is the
    // distance to whichever z face lies farther from the origin.
    return {object.mPosition, std::sqrt(MaxSquare(b.mMin.x, b.mMax.x) + MaxSquare(b.mMin.y, b.mMax.y)) * s,
            std::sqrt(MaxSquare(b.mMin.z, b.mMax.z)) * s};
}

} // namespace

cObjectSize GetNounSize(const OV::Noun* noun, const OV::ObjectExtents* table)
{
    cObjectSize size;
    if (!noun)
        return size;
    // A preset entry replaces the noun's own bbox entirely; that bbox is used only when no entry
    // is found.
    if (const OV::ExtentsCategory* category = OV::PresetExtentsCategory(table, noun->mPresetExtents)) {
        const cOVVector3& e = category->mExtents;
        size.mPreset = true;
        size.mExtents = e;
        size.mPresetGraphicsScale = category->mGraphicsScale;
        // Filling the box for presets too lets box-based measures work without a preset case:
        // extents (2, 4, 3) become (-1, -2, 0)..(1, 2, 3).
        size.mBox = {{-e.x * 0.5f, -e.y * 0.5f, 0.0f}, {e.x * 0.5f, e.y * 0.5f, e.z}};
        return size;
    }
    size.mBox = {noun->mBbox.mMin, noun->mBbox.mMax};
    return size;
}

OV::cOVVector3 SizeHalfExtents(const cObjectSize& size, float s)
{
    return Scaled(Sub(size.mBox.mMax, size.mBox.mMin), 0.5f * s);
}

OV::cOVVector3 SizeDimensions(const cObjectSize& size, float s)
{
    return size.mPreset ? Scaled(size.mExtents, s) : Scaled(Sub(size.mBox.mMax, size.mBox.mMin), s);
}

OV::cOVVector3 SizeExtents(const cObjectSize& size, float s)
{
    if (size.mPreset)
        return Scaled(size.mExtents, s);
    const cBox& b = size.mBox;
    // Gives the size of a box that is symmetric about the origin in x and y and still covers the
    // noun's box: x -1..3 gives 6, where SizeDimensions gives 4. The z part counts from the feet
    // up.
    return {2.0f * std::max(std::fabs(b.mMin.x), std::fabs(b.mMax.x)) * s,
            2.0f * std::max(std::fabs(b.mMin.y), std::fabs(b.mMax.y)) * s, b.mMax.z * s};
}

float SizeHeight(const cObjectSize& size, float s)
{
    // Measured from the feet, so any part of a box below z = 0 adds nothing.
    return (size.mPreset ? size.mExtents.z : size.mBox.mMax.z) * s;
}

float SizeFootprintRadius(const OV::Noun& noun, const OV::ObjectExtents* table, float s)
{
    return OV::FootprintRadius(noun, table, s);
}

float SizeBoundingRadius(const cObjectSize& size, float s)
{
    if (size.mPreset) {
        const cOVVector3& e = size.mExtents;
        // Distance from the feet to a top corner, from half the width, half the depth and the full
        // height: (6, 8, 12) gives sqrt(144 + 16 + 9) = 13.
        return std::sqrt(e.z * e.z + 0.25f * e.y * e.y + 0.25f * e.x * e.x) * s;
    }
    // Half the diagonal, whatever the box's offset from the origin; it therefore bounds the box
    // around its own centre, not around the object's position.
    return Vector3Length(Sub(size.mBox.mMax, size.mBox.mMin)) * 0.5f * s;
}

float SizeSphereRadius(const cObjectSize& size, float s, bool client)
{
    if (size.mPreset) {
        // The width stands for both horizontal axes here; a preset's depth plays no part.
        const float x = size.mExtents.x;
        const float z = size.mExtents.z;
        // The client reaches 1.5 widths sideways, the server only the corner of a square one width
        // across: width 2 and height 1 give sqrt(10), about 3.16, against sqrt(3), about 1.73.
        if (client)
            return std::sqrt(2.25f * x * x + z * z) * s;
        const float half = x * 0.5f;
        return std::sqrt(half * half * 2.0f + z * z) * s;
    }
    const cBox& b = size.mBox;
    // Distance from the origin to the farthest corner, so a sphere around the object's position
    // covers the box in any rotation, even an off-centre one. The client flag makes no difference
    // here.
    return std::sqrt(MaxSquare(b.mMin.x, b.mMax.x) + MaxSquare(b.mMin.y, b.mMax.y) + MaxSquare(b.mMin.z, b.mMax.z)) *
           s;
}

cBox GetObjectLocalBox(const cGameObject& object)
{
    return GetAssetLocalBox(object.mNoun);
}

cBox GetAssetLocalBox(OV::cAsset* noun)
{
    return cSizeReader(noun).Size().mBox;
}

OV::cOVVector3 GetObjectHalfExtents(const cGameObject& object)
{
    return SizeHalfExtents(cSizeReader(object.mNoun).Size(), object.mScale);
}

OV::cOVVector3 GetObjectBoxCentre(const cGameObject& object)
{
    const cOVVector3 local = BoxCentre(GetObjectLocalBox(object));
    // The local centre is turned about the object's origin before the position is added, so an
    // off-centre box swings round with the orientation.
    return Add(Scaled(RotateByQuaternion(object.mOrientation, local), object.mScale), object.mPosition);
}

OV::cOVVector3 GetObjectDimensions(const cGameObject& object)
{
    return SizeDimensions(cSizeReader(object.mNoun).Size(), object.mScale);
}

OV::cOVVector3 GetObjectExtents(const cGameObject& object)
{
    return SizeExtents(cSizeReader(object.mNoun).Size(), object.mScale);
}

float GetObjectHeight(const cGameObject& object)
{
    return SizeHeight(cSizeReader(object.mNoun).Size(), object.mScale);
}

float GetObjectFootprintRadius(const cGameObject& object)
{
    const cSizeReader reader(object.mNoun);
    // The footprint is computed from the noun itself and not from a cObjectSize, so a missing noun
    // has to be caught before the dereference.
    return reader.Noun() ? SizeFootprintRadius(*reader.Noun(), reader.Table(), object.mScale) : 0.0f;
}

float GetObjectBoundingRadius(const cGameObject& object)
{
    return SizeBoundingRadius(cSizeReader(object.mNoun).Size(), object.mScale);
}

// Goes half the height straight up the world z axis; unlike GetObjectBoxCentre, it ignores the
// orientation and any sideways offset of the box.
OV::cOVVector3 GetObjectCentrePoint(const cGameObject& object)
{
    const float height = SizeHeight(cSizeReader(object.mNoun).Size(), object.mScale);
    return {object.mPosition.x, object.mPosition.y, object.mPosition.z + height * 0.5f};
}

OV::cOVVector3 GetObjectTopPoint(const cGameObject& object)
{
    const float height = SizeHeight(cSizeReader(object.mNoun).Size(), object.mScale);
    return {object.mPosition.x, object.mPosition.y, object.mPosition.z + height};
}

cObstacleBox GetObstacleBox(const cGameObject& object)
{
    const cObjectSize size = cSizeReader(object.mNoun).Size();
    if (size.mPreset)
        return {object.mPosition, object.mOrientation, size.mExtents};
    const float s = object.mScale;
    return {Add(object.mPosition, Scaled(BoxCentre(size.mBox), s)), object.mOrientation,
            Scaled(Sub(size.mBox.mMax, size.mBox.mMin), s)};
}

cCylinder GetSelectionCylinder(const cGameObject& object, const OV::cTarnMarker* marker)
{
    return Cylinder(object, marker, 1.5f);
}

cCylinder GetBodyCylinder(const cGameObject& object, const OV::cTarnMarker* marker)
{
    return Cylinder(object, marker, 0.5f);
}

float GetAssetGraphicsScale(OV::cAsset* noun)
{
    if (!noun)
        return 1.0f;
    const cSizeReader reader(noun);
    // An entry whose record cannot be read counts as 1, so the result still works as a plain
    // factor.
    if (!reader.Noun())
        return 1.0f;
    const cObjectSize size = reader.Size();
    // The two scales multiply: a noun at 2 with a preset entry at 1.5 gives 3.
    return reader.Noun()->mGraphicsScale * (size.mPreset ? size.mPresetGraphicsScale : 1.0f);
}

float ReadAssetGraphicsScale(OV::cAsset* noun, cAssetGraphicsScaleCache& cache)
{
    const OV::cAsset* table = OV::AssetCatalog::AssetOf(OV::gObjectExtentsRef);
    // What it was read from is taken after the reading: loading a record counts as a change.
    cache.mScale = GetAssetGraphicsScale(noun);
    cache.mNoun = noun;
    cache.mTable = table;
    cache.mNounData = noun ? noun->mData : nullptr;
    cache.mTableData = table ? table->mData : nullptr;
    // The counts are kept besides the data pointers because a record changed in place keeps its
    // address.
    cache.mNounChanges = noun ? noun->mChangeCount : 0;
    cache.mTableChanges = table ? table->mChangeCount : 0;
    // Without this test the fallback scale of a record that was not loaded would be kept as final.
    // A null noun or table counts as known, since there is nothing to wait for.
    cache.mKnown = (!noun || noun->mData) && (!table || table->mData);
    return cache.mScale;
}

// The first block found wins, in the order decal, water, grass, lights, audio trigger volume. The
// marker's scale is not applied to any radius. On false the centre is zeroed but the radius is
// left unset, so callers must test the result before using the sphere.
bool GetMarkerComponentSphere(const OV::cTarnMarker& marker, const OV::Noun* noun, cSphere& out)
{
    out.mCentre = {0.0f, 0.0f, 0.0f};
    if (const OV::cDecalData* decal = marker.mDecalData.Get()) {
        out.mRadius = Vector3Length(decal->mSize) * 0.5f;
        return true;
    }
    if (const OV::cWaterData* water = marker.mWaterData.Get()) {
        // Only x and y count for water: a size of 6 by 8 gives radius 5.
        out.mRadius = std::sqrt(water->mSize.x * water->mSize.x + water->mSize.y * water->mSize.y) * 0.5f;
        return true;
    }
    if (const OV::cGrassData* grass = marker.mGrassData.Get()) {
        out.mRadius = Vector3Length(grass->mSize) * 0.5f;
        return true;
    }
    const OV::cParallelLightData* parallel = marker.mParallelLightData.Get();
    const OV::cPointLightData* point = marker.mPointLightData.Get();
    const OV::cSpotLightData* spot = marker.mSpotLightData.Get();
    const OV::cLineLightData* line = marker.mLineLightData.Get();
    const bool extra = HasExtraLightBlock(marker);
    if (extra || parallel || point || spot || line) {
        // Sets the precedence when a marker has several light blocks. The last branch can use line
        // without a test because the outer condition leaves no other block.
        if (extra)
            out.mRadius = GetTuningFloat(Tuning::kWorldHalfSize);
        else if (parallel)
            out.mRadius = kParallelLightRadius;
        else if (point)
            out.mRadius = point->mRadius;
        else if (spot)
            out.mRadius = std::sqrt(spot->mRadius * spot->mRadius + spot->mLength * spot->mLength);
        else
            out.mRadius = line->mRadius;
        float q[4];
        QuaternionFromDegrees(q, marker.mRotDegrees.x, marker.mRotDegrees.y, marker.mRotDegrees.z);
        // The sphere sits at the middle of the noun's box, scaled and turned by the marker's own
        // values. Without a noun the box is zero, so the centre stays at the marker's position.
        const cOVVector3 local = Scaled(BoxCentre(GetNounSize(noun, nullptr).mBox), marker.mScale);
        out.mCentre = RotateByQuaternion({q[0], q[1], q[2], q[3]}, local);
        return true;
    }
    const OV::AudioTriggerDef* audio = marker.mComponentData.mAudioTrigger.Get();
    const OV::TriggerVolumeDef* volume = audio ? audio->mTriggerVolume.Get() : nullptr;
    // An audio trigger with no volume gives no sphere, and neither does a shape outside the cases
    // below; the caller then uses the noun's size.
    if (!volume)
        return false;
    switch (volume->mShape) {
    case 0:
        out.mRadius = volume->mSphereRadius;
        return true;
    case 1:
        // Half the box diagonal: 2 by 3 by 6 gives 3.5.
        out.mRadius = Vector3Length(cOVVector3{volume->mBoxWidth, volume->mBoxLength, volume->mBoxHeight}) * 0.5f;
        return true;
    case 2:
        // The whole height is added, not half of it: radius 1 and height 4 give 5.
        out.mRadius = volume->mCapsuleRadius + volume->mCapsuleHeight;
        return true;
    default:
        return false;
    }
}

cSphere GetMarkerBoundingSphere(const OV::cTarnMarker& marker)
{
    OV::cAsset* noun = marker.mNounDef ? OV::AssetCatalog::AssetAt(marker.mNounDef.Offset()) : nullptr;
    const cSizeReader reader(noun);
    cSphere component;
    if (GetMarkerComponentSphere(marker, reader.Noun(), component))
        return {Add(marker.mPos, component.mCentre), component.mRadius};
    // Measured like an object at the marker's position and scale, in the server form.
    return SphereFromSize(reader.Size(), marker.mPos, marker.mScale, false);
}

cSphere GetObjectBoundingSphere(const cGameObject& object, const OV::cTarnMarker* marker)
{
    return ObjectSphere(object, marker, false);
}

cSphere GetObjectBoundingSphereClient(const cGameObject& object, const OV::cTarnMarker* marker)
{
    return ObjectSphere(object, marker, true);
}

} // namespace Gameplay

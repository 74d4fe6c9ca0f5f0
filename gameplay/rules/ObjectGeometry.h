#pragma once
// The size of a game object, defined once: its box, footprint radius, height, bounding radius
// and spheres, centre and top points, obstacle box and selection cylinders.
//
// The size comes from the object's noun: its bbox (origin at the feet), or, when presetExtents
// is 1 to 17, the (width, depth, height) entry of the "Global.ObjectExtents" record, whose
// local box is (-x/2, -y/2, 0)..(x/2, y/2, z). The object's mScale, mPosition and mOrientation
// place it. Measures of a noun take the extents table explicitly; measures of an object read
// the global record for the length of the call. An object without a noun has a zero box.
// A marker may give a component bounding sphere (decal, water, grass, light or audio trigger
// volume) that takes the place of the box's sphere.

#include "data/descriptors/RecordTypes.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "simulator/assets/Asset.h"

class cGameObject;

namespace OV {
class cAsset;
struct Noun;
struct ObjectExtents;
struct cTarnMarker;
} // namespace OV

namespace Gameplay {

struct cBox
{
    OV::cOVVector3 mMin;
    OV::cOVVector3 mMax;
};

struct cSphere
{
    OV::cOVVector3 mCentre;
    float mRadius;
};

struct cObstacleBox
{
    OV::cOVVector3 mCentre;
    OV::cOVQuaternion mOrientation;
    OV::cOVVector3 mSize;
};

struct cCylinder
{
    OV::cOVVector3 mBase;
    float mRadius;
    float mHeight;
};

// The size source of a noun: its local box and, for a preset, the entry's extents and
// graphics scale.
struct cObjectSize
{
    cBox mBox{};
    bool mPreset = false;
    OV::cOVVector3 mExtents{}; // preset only
    float mPresetGraphicsScale = 1.0f;
};

cObjectSize GetNounSize(const OV::Noun* noun, const OV::ObjectExtents* table);

// Measures of a size at scale s (Algorithms of each in the .cpp).
OV::cOVVector3 SizeHalfExtents(const cObjectSize& size, float s);
OV::cOVVector3 SizeDimensions(const cObjectSize& size, float s);
OV::cOVVector3 SizeExtents(const cObjectSize& size, float s);
float SizeHeight(const cObjectSize& size, float s);
float SizeFootprintRadius(const OV::Noun& noun, const OV::ObjectExtents* table, float s);
float SizeBoundingRadius(const cObjectSize& size, float s);
// The bounding-sphere radius of the trees: server and client (wider preset margin) forms.
float SizeSphereRadius(const cObjectSize& size, float s, bool client);

// Measures of an object.
cBox GetObjectLocalBox(const cGameObject& object);
cBox GetAssetLocalBox(OV::cAsset* noun);
OV::cOVVector3 GetObjectHalfExtents(const cGameObject& object);
OV::cOVVector3 GetObjectBoxCentre(const cGameObject& object);
OV::cOVVector3 GetObjectDimensions(const cGameObject& object);
OV::cOVVector3 GetObjectExtents(const cGameObject& object);
float GetObjectHeight(const cGameObject& object);
float GetObjectFootprintRadius(const cGameObject& object);
float GetObjectBoundingRadius(const cGameObject& object);
OV::cOVVector3 GetObjectCentrePoint(const cGameObject& object);
OV::cOVVector3 GetObjectTopPoint(const cGameObject& object);
cObstacleBox GetObstacleBox(const cGameObject& object);
// The marker is the object's own (null: none); a component sphere of it takes the place of the
// box: centre and radius, height = radius.
cCylinder GetSelectionCylinder(const cGameObject& object, const OV::cTarnMarker* marker);
cCylinder GetBodyCylinder(const cGameObject& object, const OV::cTarnMarker* marker);
// 1 for none; the noun's graphicsScale times the preset entry's.
float GetAssetGraphicsScale(OV::cAsset* noun);

// The graphics scale kept for one holder, with what it was read from: the noun and extents
// table entries, their records and change counts. The scale is read again once the noun or
// the table is another entry, or either record was changed, reloaded or replaced; a record not
// loaded yet is asked for again at the next call.
struct cAssetGraphicsScaleCache
{
    const OV::cAsset* mNoun = nullptr;
    const OV::cAsset* mTable = nullptr;
    const void* mNounData = nullptr;
    const void* mTableData = nullptr;
    int32_t mNounChanges = 0;
    int32_t mTableChanges = 0;
    float mScale = 1.0f;
    bool mKnown = false;
};
// GetAssetGraphicsScale(noun) read into the cache.
float ReadAssetGraphicsScale(OV::cAsset* noun, cAssetGraphicsScaleCache& cache);
// GetAssetGraphicsScale(noun), kept in the cache until it may differ.
inline float GetAssetGraphicsScale(OV::cAsset* noun, cAssetGraphicsScaleCache& cache)
{
    const auto* table = static_cast<const OV::cAsset*>(OV::gObjectExtentsRef.Entry());
    if (cache.mKnown && cache.mNoun == noun && cache.mTable == table &&
        (!noun || (noun->mData == cache.mNounData && noun->mChangeCount == cache.mNounChanges)) &&
        (!table || (table->mData == cache.mTableData && table->mChangeCount == cache.mTableChanges)))
        return cache.mScale;
    return ReadAssetGraphicsScale(noun, cache);
}

// The component sphere of a marker (the centre is an offset from the position); false when
// the marker gives none. A light marker with the extra light block has the world half size
// (tuning value 29) as its radius.
bool GetMarkerComponentSphere(const OV::cTarnMarker& marker, const OV::Noun* noun, cSphere& out);
cSphere GetMarkerBoundingSphere(const OV::cTarnMarker& marker);
// The object's sphere for the trees; marker is the object's own (null: none).
cSphere GetObjectBoundingSphere(const cGameObject& object, const OV::cTarnMarker* marker);
cSphere GetObjectBoundingSphereClient(const cGameObject& object, const OV::cTarnMarker* marker);

} // namespace Gameplay

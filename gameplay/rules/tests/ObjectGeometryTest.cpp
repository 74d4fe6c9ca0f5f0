/*
 * Checks the size queries on game objects and markers: radii, spheres, boxes, cylinders, heights
 * and graphics scale. An object's size comes either from an entry of the shared extents table,
 * chosen by its noun's preset number, or from the noun's own bounding box. The fixture puts that
 * table behind a global reference before a test spawns anything, and takes it away afterwards.
 * Markers add a third source, since an attached light or decal replaces the radius of the box.
 */
#include "gameplay/rules/ObjectGeometry.h"
#include "gameplay/rules/tests/RulesFixture.h"

#include "data/descriptors/tables/ObjectRecords.h"

#include <cmath>

using namespace Gameplay;

namespace {

class ObjectGeometryTest : public RulesFixture
{
protected:
    void SetUp() override
    {
        RulesFixture::SetUp();
        OV::cAsset* table = MakeAsset("Global.ObjectExtents", &mExtents);
        OV::gObjectExtentsRef.Resolve(table);
        // Width and depth are centred on the object while height rises from its base, so this
        // entry is the box from (-1, -1, 0) to (1, 1, 3).
        mExtents->mMinionVertical.mExtents = {2.0f, 2.0f, 3.0f}; // preset 3
        mExtents->mMinionVertical.mGraphicsScale = 0.5f;
    }
    void TearDown() override
    {
        // The reference is global and would otherwise carry this test's table into later ones.
        OV::gObjectExtentsRef.Resolve(nullptr);
        RulesFixture::TearDown();
    }
    cGameObject* Preset(float scale)
    {
        OV::Noun* record = nullptr;
        // Scale 1 and other scales get different asset names, so one test can hold both nouns at
        // once.
        OV::cAsset* noun = MakeNoun(scale == 1.0f ? "Minion.Noun" : "BigMinion.Noun", &record);
        record->mPresetExtents = 3;
        record->mGraphicsScale = 2.0f;
        cGameObject* object = Spawn(noun);
        object->mScale = scale;
        object->mPosition = {10.0f, 20.0f, 30.0f};
        return object;
    }

    OV::ObjectExtents* mExtents = nullptr;
};

void ExpectVector(const OV::cOVVector3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

// Changes an asset's record as a writer does: under a write lock, whose release counts a change.
template <class F>
void Written(OV::cAsset* asset, F change)
{
    OV::cAssetLock lock;
    lock.mAsset = asset;
    lock.mMode = OV::cAssetLock::kWrite;
    // The lock is filled in by hand instead of being acquired, so the writer it stands for is
    // counted here, before the change runs and Release ends it.
    ++asset->mWriters;
    change();
    lock.Release();
}

} // namespace

TEST_F(ObjectGeometryTest, PresetExtents)
{
    cGameObject* object = Preset(1.0f);
    EXPECT_NEAR(GetObjectFootprintRadius(*object), std::sqrt(2.0f), 1e-5f);
    // The farthest corner from the base is (1, 1, 3), so the radius is the root of 1 + 1 + 9: it
    // spans the full height, not half of it.
    EXPECT_NEAR(GetObjectBoundingSphere(*object, nullptr).mRadius, std::sqrt(11.0f), 1e-5f);
    EXPECT_NEAR(GetObjectBoundingSphereClient(*object, nullptr).mRadius, std::sqrt(18.0f), 1e-5f);
    EXPECT_NEAR(GetObjectHeight(*object), 3.0f, 1e-6f);
    const cBox box = GetObjectLocalBox(*object);
    ExpectVector(box.mMin, -1.0f, -1.0f, 0.0f);
    ExpectVector(box.mMax, 1.0f, 1.0f, 3.0f);
    EXPECT_NEAR(GetObjectBoundingRadius(*object), std::sqrt(9.0f + 1.0f + 1.0f), 1e-5f);
    ExpectVector(GetObjectCentrePoint(*object), 10.0f, 20.0f, 31.5f);
    ExpectVector(GetObjectTopPoint(*object), 10.0f, 20.0f, 33.0f);
    EXPECT_NEAR(GetSelectionCylinder(*object, nullptr).mRadius, 3.0f, 1e-6f);
    EXPECT_NEAR(GetBodyCylinder(*object, nullptr).mRadius, 1.0f, 1e-6f);
    EXPECT_NEAR(GetAssetGraphicsScale(object->mNoun), 1.0f, 1e-6f) << "2 x the entry's 0.5";
    EXPECT_EQ(GetAssetGraphicsScale(nullptr), 1.0f);
}

// A kept graphics scale follows each way its noun and the extents table change.
TEST_F(ObjectGeometryTest, AKeptGraphicsScaleFollowsItsNounAndTable)
{
    cGameObject* object = Preset(1.0f);
    OV::cAsset* noun = object->mNoun;
    auto* record = static_cast<OV::Noun*>(noun->mData);
    cAssetGraphicsScaleCache cache;
    EXPECT_NEAR(GetAssetGraphicsScale(noun, cache), 1.0f, 1e-6f) << "2 x the entry's 0.5";
    EXPECT_NEAR(GetAssetGraphicsScale(noun, cache), 1.0f, 1e-6f) << "asked again";
    Written(noun, [&] { record->mGraphicsScale = 3.0f; });
    EXPECT_NEAR(GetAssetGraphicsScale(noun, cache), 1.5f, 1e-6f) << "the noun written: 3 x 0.5";
    Written(OV::AssetCatalog::AssetOf(OV::gObjectExtentsRef), [&] { mExtents->mMinionVertical.mGraphicsScale = 0.25f; });
    EXPECT_NEAR(GetAssetGraphicsScale(noun, cache), 0.75f, 1e-6f) << "the table written: 3 x 0.25";
    // A reload leaves the entry with another record: here one without a preset.
    OV::Noun other{};
    other.mGraphicsScale = 4.0f;
    // The record is swapped without a write lock, so no change is counted and the cache has to
    // notice the new pointer itself. The replacement is a local variable, so the first record must
    // be put back before the test ends.
    noun->mData = &other;
    EXPECT_NEAR(GetAssetGraphicsScale(noun, cache), 4.0f, 1e-6f) << "the record replaced";
    noun->mData = record;
    EXPECT_NEAR(GetAssetGraphicsScale(noun, cache), 0.75f, 1e-6f) << "the first record back";
    OV::Noun* plain = nullptr;
    OV::cAsset* second = MakeNoun("Plain.Noun", &plain);
    plain->mGraphicsScale = 0.5f;
    EXPECT_NEAR(GetAssetGraphicsScale(second, cache), 0.5f, 1e-6f) << "another noun, no preset";
    EXPECT_EQ(GetAssetGraphicsScale(nullptr, cache), 1.0f) << "no noun";
    // Neither the noun nor the table is written here; losing the table must by itself make the
    // kept scale stale.
    OV::gObjectExtentsRef.Resolve(nullptr);
    EXPECT_NEAR(GetAssetGraphicsScale(noun, cache), 3.0f, 1e-6f) << "no table: the noun's own 3";
}

TEST_F(ObjectGeometryTest, BoundingBoxAsset)
{
    OV::Noun* record = nullptr;
    OV::cAsset* noun = MakeNoun("Crate.Noun", &record);
    record->mBbox.mMin = {-1.0f, -2.0f, 0.0f};
    record->mBbox.mMax = {3.0f, 1.0f, 2.0f};
    cGameObject* object = Spawn(noun);
    // The footprint reaches from the origin to the farthest corner in the ground plane, (3, -2),
    // hence the root of 9 + 4.
    EXPECT_NEAR(GetObjectFootprintRadius(*object), std::sqrt(13.0f), 1e-5f);
    // Extents double the longer reach from the origin in x and y, 2 x 3 and 2 x 2, but keep the
    // plain height 2. Dimensions are max minus min, so the two differ whenever the box is off
    // centre.
    ExpectVector(GetObjectExtents(*object), 6.0f, 4.0f, 2.0f);
    ExpectVector(GetObjectDimensions(*object), 4.0f, 3.0f, 2.0f);
    ExpectVector(GetObjectHalfExtents(*object), 2.0f, 1.5f, 1.0f);
    EXPECT_NEAR(GetObjectBoundingSphere(*object, nullptr).mRadius, std::sqrt(9.0f + 4.0f + 4.0f), 1e-5f);
    // The box centre (1, -0.5, 1) turned a quarter about z: (0.5, 1, 1).
    object->mOrientation = {0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)};
    ExpectVector(GetObjectBoxCentre(*object), 0.5f, 1.0f, 1.0f);
    const cObstacleBox obstacle = GetObstacleBox(*object);
    // The obstacle box keeps the unturned centre and leaves the orientation out, unlike
    // GetObjectBoxCentre above.
    ExpectVector(obstacle.mCentre, 1.0f, -0.5f, 1.0f);
    ExpectVector(obstacle.mSize, 4.0f, 3.0f, 2.0f);
    EXPECT_EQ(GetObjectHeight(*Spawn()), 0.0f) << "no noun";
}

TEST_F(ObjectGeometryTest, ScaleTwoDoublesAllButThePresetObstacleSize)
{
    cGameObject* one = Preset(1.0f);
    cGameObject* two = Preset(2.0f);
    EXPECT_NEAR(GetObjectFootprintRadius(*two), 2.0f * GetObjectFootprintRadius(*one), 1e-5f);
    EXPECT_NEAR(GetObjectBoundingSphere(*two, nullptr).mRadius, 2.0f * std::sqrt(11.0f), 1e-5f);
    EXPECT_NEAR(GetObjectBoundingSphereClient(*two, nullptr).mRadius, 2.0f * std::sqrt(18.0f), 1e-5f);
    EXPECT_NEAR(GetObjectHeight(*two), 6.0f, 1e-5f);
    EXPECT_NEAR(GetObjectBoundingRadius(*two), 2.0f * std::sqrt(11.0f), 1e-5f);
    ExpectVector(GetObjectExtents(*two), 4.0f, 4.0f, 6.0f);
    ExpectVector(GetObjectHalfExtents(*two), 2.0f, 2.0f, 3.0f);
    // For a preset the obstacle box ignores the object's scale and keeps the table's 2, 2, 3. Its
    // centre is the object's position at the base, not the raised point that GetObjectCentrePoint
    // gives.
    const cObstacleBox obstacle = GetObstacleBox(*two);
    ExpectVector(obstacle.mSize, 2.0f, 2.0f, 3.0f);
    ExpectVector(obstacle.mCentre, 10.0f, 20.0f, 30.0f);
}

TEST_F(ObjectGeometryTest, MarkerComponentSpheres)
{
    OV::Noun* record = nullptr;
    OV::cAsset* noun = MakeNoun("Lamp.Noun", &record);
    record->mBbox.mMin = {-1.0f, -1.0f, 0.0f};
    record->mBbox.mMax = {1.0f, 1.0f, 2.0f};
    OV::cTarnMarker* marker = Marker(noun, 1);
    marker->mPos = {5.0f, 0.0f, 0.0f};
    EXPECT_NEAR(GetMarkerBoundingSphere(*marker).mRadius, std::sqrt(6.0f), 1e-5f) << "the box's sphere";

    marker->mParallelLightData.Set(ArenaRecord<OV::cParallelLightData>());
    EXPECT_EQ(GetMarkerBoundingSphere(*marker).mRadius, 1000000.0f);

    OV::cTarnMarker* spot = Marker(noun, 2);
    OV::cSpotLightData* light = ArenaRecord<OV::cSpotLightData>();
    light->mRadius = 3.0f;
    light->mLength = 4.0f;
    spot->mSpotLightData.Set(light);
    spot->mRotDegrees = {90.0f, 0.0f, 0.0f};
    const cSphere sphere = GetMarkerBoundingSphere(*spot);
    // The radius comes from the light, the root of 3 x 3 + 4 x 4, while the centre still comes
    // from the noun's box.
    EXPECT_NEAR(sphere.mRadius, 5.0f, 1e-5f);
    // The box centre (0, 0, 1) turned a quarter about x: (0, -1, 0).
    ExpectVector(sphere.mCentre, 0.0f, -1.0f, 0.0f);

    OV::cTarnMarker* decal = Marker(noun, 3);
    OV::cDecalData* data = ArenaRecord<OV::cDecalData>();
    data->mSize = {2.0f, 3.0f, 6.0f};
    decal->mDecalData.Set(data);
    // Half the diagonal of the decal's size: the root of 4 + 9 + 36 is 7.
    EXPECT_NEAR(GetMarkerBoundingSphere(*decal).mRadius, 3.5f, 1e-5f);
    cGameObject* object = Spawn(noun);
    EXPECT_NEAR(GetBodyCylinder(*object, decal).mHeight, 3.5f, 1e-5f) << "the component sphere's radius";
}

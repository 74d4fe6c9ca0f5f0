// The trigger volumes level objects carry from their data: the noun's, the marker's trigger
// component (which takes the same member) and, in a server, the spawn trigger; each belongs to
// its object and goes with it.

#include "simulator/components/TriggerComponent.h"

#include "data/descriptors/tables/ComponentDefRecords.h"
#include "data/descriptors/tables/DirectorRecords.h"
#include "data/descriptors/tables/TriggerVolumes.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/components/tests/LevelTestSupport.h"

namespace {

// Each helper puts one definition on a noun or a marker. The tests use different radii, so a
// shape's first extent tells which definition it came from.
class TriggerComponentTest : public LevelFixture
{
protected:
    // A sphere with a delay, so that its shape reports exits.
    OV::TriggerVolumeDef* Sphere(float radius)
    {
        auto* def = ArenaRecord<OV::TriggerVolumeDef>();
        def->mShape = OV::kTriggerShape_Sphere;
        def->mSphereRadius = radius;
        def->mTimeToActivate = 1.0f;
        return def;
    }
    OV::cAsset* NounWithVolume(float radius)
    {
        OV::cAsset* noun = NounOf(0);
        // The noun NounOf has just added is the last in mNouns, so the volume must be set before
        // another noun is made.
        mNouns.back()->mTriggerVolume.Set(Sphere(radius));
        return noun;
    }
    const cTriggerShapeDesc* Shape(const cTriggerVolume* volume)
    {
        // A null volume gives a null shape, so a test can assert on the result instead of reading
        // through a null pointer.
        return volume ? mNeighbours.mPhysics.FindTriggerShape(volume->mShapeHandle) : nullptr;
    }
    OV::cTarnMarker* MarkerWithComponent(float radius)
    {
        OV::cTarnMarker* marker = Marker();
        auto* component = ArenaRecord<OV::TriggerVolumeComponentDef>();
        component->mTriggerVolume.Set(Sphere(radius));
        marker->mComponentData.mTriggerComponent.Set(component);
        return marker;
    }
    OV::cTarnMarker* MarkerWithSpawnTrigger(float radius)
    {
        OV::cTarnMarker* marker = Marker();
        auto* spawn = ArenaRecord<OV::SpawnTriggerDef>();
        spawn->mTriggerVolume.Set(Sphere(radius));
        marker->mComponentData.mSpawnTrigger.Set(spawn);
        return marker;
    }
};

TEST_F(TriggerComponentTest, TheNounsVolumeBelongsToTheObjectUntilItGoes)
{
    // Without a marker the volume can come from nowhere but the noun.
    cGameObject* object = Place(NounWithVolume(2.0f), nullptr, 5.0f, 1.0f, 0.0f);
    ASSERT_NE(object->mTriggerVolume, nullptr);
    EXPECT_EQ(object->mTriggerVolume->mOwner, object);
    const cTriggerShapeDesc* shape = Shape(object->mTriggerVolume);
    ASSERT_NE(shape, nullptr);
    // The definition sets no offset, so the centre is the object's own position (5, 1), and the
    // first extent is the sphere's radius of 2.
    EXPECT_EQ(shape->mCentre[0], 5.0f);
    EXPECT_EQ(shape->mCentre[1], 1.0f);
    EXPECT_EQ(shape->mExtents[0], 2.0f);
    // The handle is copied first, because neither the object nor its volume may be read once the
    // object is destroyed.
    const uint32_t handle = object->mTriggerVolume->mHandle;
    mOwner->DestroyObject(object->mHandle);
    EXPECT_EQ(FindTriggerVolume(handle), nullptr);
    EXPECT_TRUE(mNeighbours.mPhysics.mShapes.empty());
}

TEST_F(TriggerComponentTest, ObjectsWithoutDefinitionsGetNoVolume)
{
    cGameObject* object = Place(NounOf(0), Marker());
    EXPECT_EQ(object->mTriggerVolume, nullptr);
    EXPECT_EQ(object->mSpawnTrigger, nullptr);
    EXPECT_TRUE(mNeighbours.mPhysics.mShapes.empty());
}

TEST_F(TriggerComponentTest, TheMarkersTriggerComponentTakesTheMemberAndTheNounsVolumeGoes)
{
    // Radius 2 is the noun's and radius 4 the marker's, so the extent checked below shows whose
    // volume holds the member.
    cGameObject* object = Place(NounWithVolume(2.0f), MarkerWithComponent(4.0f));
    ASSERT_NE(object->mTriggerVolume, nullptr);
    EXPECT_EQ(object->mTriggerVolume->mOwner, object);
    // Overwriting the member without destroying the first volume would leave two shapes here.
    ASSERT_EQ(mNeighbours.mPhysics.mShapes.size(), 1u) << "the noun's volume is released";
    EXPECT_EQ(Shape(object->mTriggerVolume)->mExtents[0], 4.0f);
    mOwner->DestroyObject(object->mHandle);
    EXPECT_TRUE(mNeighbours.mPhysics.mShapes.empty());
}

TEST_F(TriggerComponentTest, AClientMakesNoSpawnTrigger)
{
    // The marker does carry a spawn definition, so the null member comes from the client mode that
    // this fixture runs in.
    cGameObject* object = Place(NounOf(0), MarkerWithSpawnTrigger(3.0f));
    EXPECT_EQ(object->mSpawnTrigger, nullptr);
    EXPECT_TRUE(mNeighbours.mPhysics.mShapes.empty());
}

// Repeats the set-up as a server, the one mode in which a marker's spawn trigger is made.
class ServerTriggerComponentTest : public TriggerComponentTest
{
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp, so that the whole set-up already runs in server mode.
        mClientMode = false;
        TriggerComponentTest::SetUp();
    }
};

TEST_F(ServerTriggerComponentTest, TheSpawnTriggerHasAMemberOfItsOwnAndGoesWithTheObject)
{
    // Unlike the marker's trigger component, a spawn trigger does not displace the noun's volume:
    // radius 2 and radius 3 stay side by side as two shapes.
    cGameObject* object = Place(NounWithVolume(2.0f), MarkerWithSpawnTrigger(3.0f), 1.0f);
    ASSERT_NE(object->mSpawnTrigger, nullptr);
    ASSERT_NE(object->mTriggerVolume, nullptr);
    EXPECT_EQ(object->mSpawnTrigger->mOwner, object);
    EXPECT_EQ(Shape(object->mSpawnTrigger)->mExtents[0], 3.0f);
    EXPECT_EQ(mNeighbours.mPhysics.mShapes.size(), 2u);
    const uint32_t handle = object->mSpawnTrigger->mHandle;
    mOwner->DestroyObject(object->mHandle);
    EXPECT_EQ(FindTriggerVolume(handle), nullptr);
    // Covers the noun's volume as well, since just the spawn trigger's handle is looked up above.
    EXPECT_TRUE(mNeighbours.mPhysics.mShapes.empty());
}

} // namespace

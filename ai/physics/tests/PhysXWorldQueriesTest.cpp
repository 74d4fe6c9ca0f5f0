// The physics world's queries and level collision: rays, overlaps and sweeps over objects and
// the level, the ground queries with and without a level mesh, hull instances, a second level,
// hull instance writing, a door in a doorway and a box on a ramp.

#include "ai/physics/PhysXSDKHolder.h"
#include "ai/physics/PhysicsInstance.h"
#include "ai/physics/tests/PhysicsSimFixture.h"
#include "ai/physics/tests/PhysicsTestDatabase.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/resources/ResourceManager.h"
#include "compat/physx/CookedMesh.h"
#include "graphics/core/maths/Transform.h"
#include "simulator/core/TrundleSystems.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace OV;
using namespace compat::physx;

namespace {

// Fixed boxes are grown by this as well: a box of height 1 standing at z = 1 has its top at
// 2.0125, the figure the ray tests work with.
constexpr float kHalfSkin = 0.0125f;
const Zo::ResourceKey kLevelMeshKey{0x11, 0x5EED, 0x22};
// The same value as the group in kLevelMeshKey. A level takes as its hull instances the instance
// records in its mesh key's group, so the two must stay equal for FillDatabase's records to be
// found.
constexpr uint32_t kLevelGroup = 0x22;
const Zo::ResourceKey kHullKey{0x33, kPhysXConvexType, 0x44};

// The test level: a 40 x 40 floor at z = 0; a ramp rising along +x from (5, z 0) to (9, z 2),
// y in -2..2 (slope 0.5); a wall across x = -5 (y in -10..10, z 0..3) with a doorway at
// y in -1..1 up to z = 2.5.
CookedMesh LevelMesh()
{
    CookedMesh mesh;
    mesh.kind = CookedMeshKind::TriangleMesh;
    // Takes four corners in order around the quad and splits it into triangles 0 1 2 and 0 2 3.
    // The base is read before the corners are added, so the second quad, with base 4, gets indices
    // 4 5 6 and 4 6 7. Corners running counter-clockwise seen from above make the floor and ramp
    // face up.
    auto quad = [&mesh](std::initializer_list<float> corners) {
        const uint32_t base = uint32_t(mesh.VertexCount());
        mesh.vertices.insert(mesh.vertices.end(), corners);
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            mesh.indices.push_back(base + i);
    };
    quad({-20, -20, 0, 20, -20, 0, 20, 20, 0, -20, 20, 0});  // floor
    quad({5, -2, 0, 9, -2, 2, 9, 2, 2, 5, 2, 0});            // ramp
    quad({-5, -10, 0, -5, -1, 0, -5, -1, 3, -5, -10, 3});    // wall, left of the doorway
    quad({-5, 1, 0, -5, 10, 0, -5, 10, 3, -5, 1, 3});        // wall, right of it
    quad({-5, -1, 2.5f, -5, 1, 2.5f, -5, 1, 3, -5, -1, 3});  // lintel
    return mesh;
}

// A hull: a 2 x 2 box standing on z = 0, 1 high.
CookedMesh Hull()
{
    CookedMesh hull;
    hull.kind = CookedMeshKind::ConvexHull;
    // Only the eight corners are given, the lower four and then the upper four; a hull needs no
    // indices here.
    hull.vertices = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
    return hull;
}

// Writes the low byte first by shifting, so the bytes are the same on a host of either byte order:
// 15 becomes 0F 00 00 00.
void PutLE(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void PutLEFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutLE(out, bits);
}

// The 68-byte image of an instance placing the hull at a position, unrotated.
std::vector<uint8_t> InstanceImage(const Zo::ResourceKey& mesh, float x, float y, float z)
{
    std::vector<uint8_t> out;
    PutLE(out, mesh.mInstance);
    PutLE(out, mesh.mType);
    PutLE(out, mesh.mGroup);
    PutLE(out, 0x000F); // flags 15, change count 0
    // Thirteen floats: the position, a single 1, and the nine entries of an identity matrix. With
    // the four words before them that makes 16 + 52 = 68 bytes.
    for (float v : {x, y, z, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f})
        PutLEFloat(out, v);
    return out;
}

// FillDatabase only stores bytes in the in-memory database; no actor exists until a test passes
// that database to LoadLevelPhysics.
class PhysXWorldQueriesTest : public PhysicsSimFixture
{
protected:
    // Puts the level mesh, the hull and two instances of it (one per stored form) in the
    // database: at (12, 12, 0) and, turned a quarter about z, at (-12, 12, 0).
    void FillDatabase()
    {
        mDatabase.Put(kLevelMeshKey, WriteCookedMesh(LevelMesh()));
        mDatabase.Put(kHullKey, WriteCookedMesh(Hull()));
        mDatabase.Put({1, kPhysicsInstanceType, kLevelGroup}, InstanceImage(kHullKey, 12, 12, 0));
        cPhysicsInstanceRecord record;
        record.mMeshKey = kHullKey;
        const float at[3] = {-12, 12, 0};
        record.mTransform.SetPosition(at);
        // The hull is 2 x 2 about its own z axis, so after a quarter turn it covers the same
        // square and the same corner checks fit both instances.
        record.mTransform.RotateZ(1.5707964f);
        std::vector<uint8_t> stream(128);
        Zo::IO::MemoryStream memory(stream.data(), uint32_t(stream.size()), true, false);
        // An ASSERT leaves only the function it stands in: on failure the calling test would go on
        // with a half-filled database.
        ASSERT_TRUE(WritePhysicsInstanceRecord(&memory, record));
        // The buffer is larger than the record, so it is cut to the bytes written before it is
        // stored.
        stream.resize(memory.GetPosition());
        mDatabase.Put({2, kPhysicsInstanceType, kLevelGroup}, stream);
        mDatabase.Put({3, 0x1234, kLevelGroup}, {1, 2, 3}); // another type: not an instance
    }
    // Casts a ray straight down from z = 50, above everything the tests place. A miss gives -99,
    // far from any expected height, so it fails the comparison and is not mistaken for ground at
    // 0.
    float DownHitZ(float x, float y)
    {
        const float from[3] = {x, y, 50}, down[3] = {0, 0, -1};
        float point[3] = {0, 0, -99};
        return mWorld.RaycastClosest(from, down, point) ? point[2] : -99.0f;
    }

    PhysicsTest::MeshDatabase mDatabase;
};

// With no mesh, the ground queries fall back to the plane z = 0, unless the last argument of
// RaycastGround forbids it. Rays against static shapes do not use that fallback; they need a real
// shape, the ground box.
TEST_F(PhysXWorldQueriesTest, WithoutALevelMeshTheGroundIsThePlaneAndTheGroundBox)
{
    mWorld.LoadLevelPhysics(NewLevel(Zo::ResourceKey{}), nullptr);
    EXPECT_EQ(mWorld.GetLevelMeshActor(), nullptr);
    const float point[3] = {3, 4, 7};
    EXPECT_EQ(mWorld.GetGroundHeight(point), 0.0f);
    float out[3];
    mWorld.GetGroundPoint(out, point);
    EXPECT_EQ(out[0], 3.0f);
    EXPECT_EQ(out[1], 4.0f);
    EXPECT_EQ(out[2], 0.0f);
    mWorld.GetGroundNormal(out, point);
    EXPECT_EQ(out[2], 1.0f);

    const float down[3] = {0, 0, -1}, level[3] = {1, 0, 0}, up[3] = {0, 0, 1};
    float normal[3];
    ASSERT_TRUE(mWorld.RaycastGround(point, down, out, normal, false));
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_FALSE(mWorld.RaycastGround(point, down, out, normal, true)) << "no fallback";
    EXPECT_FALSE(mWorld.RaycastGround(point, level, out, normal, false)) << "parallel to the plane";
    EXPECT_FALSE(mWorld.RaycastGround(point, up, out, normal, false)) << "the plane is behind";

    // The ground box answers static rays over the whole world square.
    for (float x : {0.0f, 255.0f, -255.0f})
    {
        // With y = -x the three rays go down at the centre and near two opposite corners, (255,
        // -255) and (-255, 255).
        const float from[3] = {x, -x, 100};
        float distance = 0;
        ASSERT_TRUE(mWorld.RaycastStatic(from, down, 200, out, normal, &distance)) << x;
        EXPECT_NEAR(out[2], 0.0f, 1e-3f);
        EXPECT_NEAR(normal[2], 1.0f, 1e-4f);
        EXPECT_NEAR(distance, 100.0f, 1e-3f);
    }
}

TEST_F(PhysXWorldQueriesTest, LevelMeshAndHullInstancesStandWhereTheRecordsPutThem)
{
    FillDatabase();
    mWorld.LoadLevelPhysics(NewLevel(kLevelMeshKey), &mDatabase);
    ASSERT_NE(mWorld.GetLevelMeshActor(), nullptr);
    // Two, although three records share the level's group: the one of another type must be passed
    // over.
    ASSERT_EQ(mWorld.GetLevelConvexActors().size(), 2u);
    // Hull tops (z = 1, less the back end's margin) at both places; the ground beside them.
    EXPECT_NEAR(DownHitZ(12.5f, 12.5f), 1.0f, 0.05f);
    EXPECT_NEAR(DownHitZ(-12.5f, 12.5f), 1.0f, 0.05f);
    EXPECT_NEAR(DownHitZ(12, 15), 0.0f, 1e-3f);

    // On the ramp, z = (x - 5) / 2, its normal (-1, 0, 2) / sqrt 5.
    const float onRamp[3] = {7, 0, 3};
    EXPECT_NEAR(mWorld.GetGroundHeight(onRamp), 1.0f, 1e-3f);
    float normal[3];
    mWorld.GetGroundNormal(normal, onRamp);
    EXPECT_NEAR(normal[0], -1.0f / std::sqrt(5.0f), 1e-3f);
    EXPECT_NEAR(normal[2], 2.0f / std::sqrt(5.0f), 1e-3f);

    std::vector<float> vertices;
    ASSERT_TRUE(mWorld.GetLevelMeshTriangles(vertices));
    // Two triangles to a quad and nine floats to a triangle, 90 in all.
    EXPECT_EQ(vertices.size(), 10u * 9u); // five quads
    // Emptied so that the next count covers the hulls alone.
    vertices.clear();
    ASSERT_TRUE(mWorld.GetLevelHullTriangles(vertices));
    EXPECT_EQ(vertices.size(), 2u * 12u * 9u); // two boxes of twelve triangles
    // Every hull vertex is a corner of one of the two placed boxes.
    for (size_t i = 0; i < vertices.size(); i += 3)
    {
        // The hulls stand at x = 12 and x = -12, so the inner fabs folds one onto the other: a
        // corner at -13 becomes 13, which is 1 away from 12.
        EXPECT_NEAR(std::fabs(std::fabs(vertices[i]) - 12.0f), 1.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(vertices[i + 1] - 12.0f), 1.0f, 1e-4f);
    }
}

TEST_F(PhysXWorldQueriesTest, ASecondLevelReleasesTheFirstLevelsActors)
{
    FillDatabase();
    // The scene already holds actors of its own, so the counts are taken relative to this: the
    // level adds one mesh actor and two hulls.
    const size_t before = mWorld.GetScene()->ActorCount();
    mWorld.LoadLevelPhysics(NewLevel(kLevelMeshKey), &mDatabase);
    EXPECT_EQ(mWorld.GetScene()->ActorCount(), before + 3);
    // The second level has a mesh and no instances.
    const Zo::ResourceKey second{kLevelMeshKey.mInstance, kLevelMeshKey.mType, 0};
    mDatabase.Put(second, WriteCookedMesh(LevelMesh()));
    // No release is called in between, so loading must itself drop the first level's three actors
    // before it adds the new mesh.
    mWorld.LoadLevelPhysics(NewLevel(second), &mDatabase);
    EXPECT_EQ(mWorld.GetScene()->ActorCount(), before + 1);
    EXPECT_TRUE(mWorld.GetLevelConvexActors().empty());
    EXPECT_NEAR(DownHitZ(12.5f, 12.5f), 0.0f, 1e-3f);
    mWorld.ReleaseLevelPhysics();
    EXPECT_EQ(mWorld.GetScene()->ActorCount(), before);
}

// The ray meets a static box of group 3 with its top at 6, then a dynamic box of group 1 with its
// top near 3, then the ground. Each of the boxes fails just one of the two conditions, so a static
// ray has to pass both and reach 0, while RaycastClosest stops at 6.
TEST_F(PhysXWorldQueriesTest, StaticRaysSeeOnlyStaticShapesOfGroupOne)
{
    OV::Noun& creature = NewNoun({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, kPhysicsBox);
    Spawn(creature, 0, 0, 2);          // dynamic, group 1
    ActorDesc desc;                    // static, group 3
    ShapeDesc box;
    box.type = ShapeType::Box;
    box.halfExtents = {1, 1, 1};
    desc.shapes.push_back(box);
    desc.position = {0, 0, 5};
    desc.group = 3;
    ASSERT_NE(mWorld.GetScene()->CreateActor(desc), nullptr);
    const float from[3] = {0, 0, 20}, down[3] = {0, 0, -1};
    float point[3];
    ASSERT_TRUE(mWorld.RaycastStatic(from, down, 100, point, nullptr, nullptr));
    EXPECT_NEAR(point[2], 0.0f, 1e-3f);
    ASSERT_TRUE(mWorld.RaycastClosest(from, down, point));
    EXPECT_NEAR(point[2], 6.0f, 1e-3f);
}

// The low post fills z 1 to 2 and the high one 3 to 4, so a ray from above meets high, low and
// then the floor, which has no object and ends the list. Over the ramp the surface at z = 1 comes
// before the buried post, whose top is near 0.5, so nothing is reported.
TEST_F(PhysXWorldQueriesTest, RaysThroughObjectsStopAtTheFirstHitWithoutAnObject)
{
    FillDatabase();
    mWorld.LoadLevelPhysics(NewLevel(kLevelMeshKey), &mDatabase);
    OV::Noun& post = NewNoun({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, kPhysicsBox);
    post.mIsFixed = true;
    cGameObject* low = Spawn(post, 0, 0, 1);
    cGameObject* high = Spawn(post, 0, 0, 3);
    Spawn(post, 7, 0, -0.5f); // under the ramp's surface
    const float from[3] = {0, 0, 10}, down[3] = {0, 0, -1};
    uint32_t handles[4] = {};
    ASSERT_EQ(mWorld.RaycastAllObjects(from, down, handles, 4), 2u);
    EXPECT_EQ(handles[0], high->mHandle);
    EXPECT_EQ(handles[1], low->mHandle);
    // The count returned is what was written, held to the capacity, even though a second post lies
    // on the ray.
    EXPECT_EQ(mWorld.RaycastAllObjects(from, down, handles, 1), 1u);
    const float overRamp[3] = {7, 0, 10};
    EXPECT_EQ(mWorld.RaycastAllObjects(overRamp, down, handles, 4), 0u) << "the level mesh comes first";

    float distance = 0;
    // Only the object asked about is tested, so the high post in front does not matter: 10 -
    // 2.0125 = 7.9875.
    ASSERT_TRUE(mWorld.RaycastObject(*low, from, down, distance));
    EXPECT_NEAR(distance, 10.0f - (2.0f + kHalfSkin), 1e-3f);
    float point[3];
    auto onlyLow = [](cGameObject* object, uintptr_t value) { return object->mHandle == uint32_t(value); };
    // The filter refuses the high post, and that ends the search instead of letting the ray go on
    // to the low one.
    EXPECT_FALSE(mWorld.RaycastNearestObject(from, down, onlyLow, point, low->mHandle)) << "high ends it";
    auto any = [](cGameObject*, uintptr_t) { return true; };
    ASSERT_TRUE(mWorld.RaycastNearestObject(from, down, any, point, 0));
    EXPECT_NEAR(point[2], 4.0f + kHalfSkin, 1e-3f);
}

// Five posts stand at x = 0, 2, 4, 6 and 8, and the query box spans x -1 to 9 and z 1.1 to 1.9,
// touching all of them while staying clear of the ground. The return value is held to the
// capacity, but the total still counts all five.
TEST_F(PhysXWorldQueriesTest, OverlapsWriteAtMostCapacityAndReportTheTotal)
{
    OV::Noun& post = NewNoun({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, kPhysicsBox);
    post.mIsFixed = true;
    std::vector<uint32_t> made;
    for (int i = 0; i < 5; ++i)
        made.push_back(Spawn(post, float(i) * 2.0f, 0, 1)->mHandle);
    const float centre[3] = {4, 0, 1.5f}, half[3] = {5, 1, 0.4f}, identity[4] = {0, 0, 0, 1};
    uint32_t handles[8] = {};
    uint32_t total = 0;
    EXPECT_EQ(mWorld.OverlapBox(centre, half, identity, 1u << 1, handles, 3, &total), 3u);
    EXPECT_EQ(total, 5u);
    EXPECT_EQ(std::vector<uint32_t>(handles, handles + 3), std::vector<uint32_t>(made.begin(), made.begin() + 3));
    EXPECT_EQ(handles[3], 0u);
    EXPECT_EQ(mWorld.OverlapBox(centre, half, identity, 1u << 3, handles, 8, &total), 0u) << "no combatants";
    // The posts beside the middle one have their nearest faces at x = 2.5125 and 5.4875, 1.4875
    // away from the centre and out of reach of a radius of 1.2.
    EXPECT_EQ(mWorld.OverlapSphere(centre, 1.2f, 1u << 1, handles, 8, &total), 1u);
    EXPECT_EQ(handles[0], made[2]);
    EXPECT_TRUE(mWorld.CheckBoxOverlap(centre, half, identity));
    const float one[3] = {0.2f, 0.2f, 0.2f}, atFirst[3] = {0, 0, 1.5f};
    // The small box lies wholly inside the first post. Leaving that post out gives no overlap;
    // leaving out another one still finds it.
    EXPECT_FALSE(mWorld.BoxOverlapsOtherObject(atFirst, one, identity, made[0]));
    EXPECT_TRUE(mWorld.BoxOverlapsOtherObject(atFirst, one, identity, made[1]));
}

TEST_F(PhysXWorldQueriesTest, SweepsOfOneHitAndOfManyUseTheirOwnFlags)
{
    OV::Noun& post = NewNoun({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, kPhysicsBox);
    post.mIsFixed = true;
    cGameObject* near = Spawn(post, 5, 0, 1);
    cGameObject* far = Spawn(post, 10, 0, 1);
    const float centre[3] = {0, 0, 1.5f}, half[3] = {0.25f, 0.25f, 0.25f}, identity[4] = {0, 0, 0, 1};
    const float motion[3] = {20, 0, 0};
    cSweepHit hits[4] = {};
    // Emptied so that the log holds just the two box sweeps. They differ only in capacity, and it
    // is the capacity of 1 that selects the one-hit flags.
    ClearCallLog();
    ASSERT_EQ(mWorld.SweepBox(centre, half, identity, motion, 1u << 1, hits, 1), 1u);
    EXPECT_EQ(hits[0].mHandle, near->mHandle);
    // The normal points back against the motion, from the face of the post that was struck.
    EXPECT_NEAR(hits[0].mNormal[0], -1.0f, 1e-3f);
    ASSERT_EQ(mWorld.SweepBox(centre, half, identity, motion, 1u << 1, hits, 2), 2u);
    EXPECT_EQ(hits[1].mHandle, far->mHandle);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"SweepBox 3", "SweepBox 11"}));
    ASSERT_EQ(mWorld.SweepSphere(centre, 0.25f, motion, 1u << 1, hits, 4), 2u);
    EXPECT_EQ(hits[0].mHandle, near->mHandle);
}

// A scale of 1.0005 is within a thousandth of 1, so the instance keeps naming the original hull.
// At 2 the hull is read, scaled and stored as a new mesh, and the instance names that one; if the
// hull cannot be read, the call returns false.
TEST_F(PhysXWorldQueriesTest, WriteHullInstanceScalesOnlyPastOneThousandth)
{
    ResourceManager manager;
    ResourceManager* previous = ResourceManager::Set(&manager);
    mWorld.Shutdown();
    mWorld.Init(true); // registers the physics resource factory with the manager
    FillDatabase();
    Transform placed;
    const float at[3] = {1, 2, 3};
    placed.SetPosition(at);
    placed.SetScale(1.0005f);
    const Zo::ResourceKey instance{0x55, kPhysicsInstanceType, kLevelGroup};
    mDatabase.writeCapacity = 128;
    ASSERT_TRUE(mWorld.WriteHullInstance(&mDatabase, instance, placed, kHullKey));
    cPhysicsInstanceRecord record;
    ASSERT_TRUE(ReadPhysicsInstance(&mDatabase, instance, record));
    EXPECT_EQ(record.mMeshKey, kHullKey);

    // Twice the size: a scaled copy under the instance with bit 28 set.
    placed.SetScale(2.0f);
    // Made here from the same hull by the same scaling and cooking, so that the stored mesh can be
    // compared byte for byte.
    const std::vector<uint8_t> scaled = WriteCookedMesh(ScaleCookedMesh(Hull(), 2.0f));
    mDatabase.writeCapacity = uint32_t(scaled.size());
    EXPECT_FALSE(mWorld.WriteHullInstance(&mDatabase, instance, placed, Zo::ResourceKey{9, kPhysXConvexType, 9}))
        << "no such hull";
    mDatabase.writeCapacity = uint32_t(scaled.size());
    ASSERT_TRUE(mWorld.WriteHullInstance(&mDatabase, instance, placed, kHullKey));
    // The scaled copy takes its instance id from the placed instance, 0x55 with bit 28 set, but
    // its group from the source hull, 0x44 and not the level's 0x22.
    const Zo::ResourceKey scaledKey{0x10000055, kPhysXConvexType, kHullKey.mGroup};
    ASSERT_TRUE(mDatabase.Has(scaledKey));
    EXPECT_EQ(mDatabase.BytesOf(scaledKey), scaled);
    ASSERT_TRUE(ReadPhysicsInstance(&mDatabase, instance, record));
    EXPECT_EQ(record.mMeshKey, scaledKey);
    EXPECT_EQ(record.mTransform.mScale, 2.0f);
    mWorld.Shutdown();
    // The manager is a local of this test, so the earlier one is put back before it goes out of
    // scope, and after the world that registered with it has shut down.
    ResourceManager::Set(previous);
}

// The object's mbHasCollision flag is all that changes between the two states. The activation
// check is called directly, without a tick, and must add or remove the collision by itself.
TEST_F(PhysXWorldQueriesTest, AClosedDoorBlocksARayThroughTheDoorwayAndAnOpenOneDoesNot)
{
    FillDatabase();
    mWorld.LoadLevelPhysics(NewLevel(kLevelMeshKey), &mDatabase);
    OV::Noun& door = NewNoun({-0.1f, -1, 0}, {0.1f, 1, 2.5f}, kPhysicsBox);
    door.mIsFixed = true;
    cGameObject* object = Spawn(door, -5, 0, 0, false);
    const float from[3] = {-10, 0, 1}, along[3] = {1, 0, 0};
    float point[3];
    // The activation check gives the closed door its collision...
    object->mbHasCollision = true;
    mSim->UpdateObjectActivation();
    ASSERT_TRUE(mWorld.RaycastClosest(from, along, point));
    EXPECT_NEAR(point[0], -5.1f - kHalfSkin, 1e-3f);
    // ...and takes it from the open one: the ray goes through to the ramp.
    object->mbHasCollision = false;
    mSim->UpdateObjectActivation();
    ASSERT_TRUE(mWorld.RaycastClosest(from, along, point));
    // At z = 1 the ray meets the ramp where (x - 5) / 2 = 1, which is x = 7.
    EXPECT_NEAR(point[0], 7.0f, 1e-3f);
    // Beside the doorway the wall stops it either way.
    const float beside[3] = {-10, 3, 1};
    ASSERT_TRUE(mWorld.RaycastClosest(beside, along, point));
    EXPECT_NEAR(point[0], -5.0f, 1e-3f);
}

// The ramp's slope is 0.5, so the crate stays put only if friction holds it there. After about
// three seconds it must sit at the right height over the slope, still be on the ramp, and not
// creep any further.
TEST_F(PhysXWorldQueriesTest, ABoxDroppedOnTheRampComesToRestOnIt)
{
    FillDatabase();
    mWorld.LoadLevelPhysics(NewLevel(kLevelMeshKey), &mDatabase);
    OV::Noun& crate = NewNoun({-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}, kPhysicsBox);
    // Laid parallel to the slope and dropped from a little above it at x = 7.
    Gameplay::cObjectCreateRequest request;
    request.mNoun = AssetOf(crate);
    // Half the slope's angle, as a quaternion needs. It is negative because a positive turn about
    // y would tip the +x side down, while the ramp rises that way.
    const float half = -std::atan(0.5f) / 2.0f;
    // The height of the crate's centre straight above the slope: its grown half side 0.2625,
    // measured square to the surface, divided by the cosine of 26.57 degrees, about 0.293.
    const float lift = (0.25f + kHalfSkin) / std::cos(std::atan(0.5f));
    const float orientation[4] = {0, std::sin(half), 0, std::cos(half)};
    std::copy(orientation, orientation + 4, request.mOrientation);
    request.mPosition[0] = 7;
    request.mPosition[2] = 1.0f + lift + 0.1f;
    cGameObject* object = mOwner->CreateObject(request);
    mWorld.AddPhysicsData(*object, kPhysicsBox, Zo::ResourceKey{}, 10.0f);
    mWorld.CreateActorForObject(*object);
    Actor* actor = DataOf(*object)->mActor;
    ASSERT_TRUE(actor->IsDynamic());
    for (int tick = 0; tick < 90; ++tick)
        mWorld.Update(0.033f);
    const Vec3 p = actor->GetGlobalPosition();
    // Three more sub-steps, through which a crate at rest must move by less than a thousandth.
    mWorld.Update(0.1f);
    const Vec3 later = actor->GetGlobalPosition();
    EXPECT_GT(p.x, 5.0f);
    EXPECT_LT(p.x, 9.0f);
    EXPECT_NEAR(p.z - (p.x - 5.0f) / 2.0f, lift, 0.05f) << "resting on the slope";
    EXPECT_NEAR(later.x, p.x, 1e-3f);
    EXPECT_NEAR(later.z, p.z, 1e-3f);
}

// One world object stands behind both interfaces. The casts give the address of each base part,
// which need not be the same, before the pointers are compared.
TEST_F(PhysXWorldQueriesTest, TheSimulatorDrivesTheWorldThroughItsInterface)
{
    EXPECT_EQ(cTrundleSystems::GetPhysicsInterface(), static_cast<IGroundQuery*>(&mWorld));
    EXPECT_EQ(cTrundleSystems::GetPhysXWorld(), static_cast<IPhysicsWorld*>(&mWorld));
    // The queries answer through the interface the rest of the simulation holds.
    IPhysicsWorld* physics = cTrundleSystems::GetPhysXWorld();
    const float from[3] = {4, 4, 10}, down[3] = {0, 0, -1};
    float point[3] = {0, 0, -1};
    ASSERT_TRUE(physics->RaycastStatic(from, down, 100, point, nullptr, nullptr));
    EXPECT_NEAR(point[2], 0.0f, 1e-3f);
    // Loading a level through the simulator must reach the world: it sets the update mode and
    // gravity, and without a mesh key it makes no mesh actor.
    mSim->LoadLevel(NewLevel(Zo::ResourceKey{}), 1);
    EXPECT_EQ(mWorld.GetUpdateMode(), 2);
    EXPECT_FLOAT_EQ(mWorld.GetGravity(), -9.8f);
    EXPECT_EQ(mWorld.GetLevelMeshActor(), nullptr);
}

// The hull is found by hashing the asset's name in lower case without its extension, so
// "Rock.Noun" leads to the mesh stored under "rock". The object's own scale is then applied to the
// mesh, not just to its position.
TEST_F(PhysXWorldQueriesTest, HullObjectsTakeTheHullNamedAfterTheirAssetScaledByTheirScale)
{
    ResourceManager manager;
    ResourceManager* previous = ResourceManager::Set(&manager);
    ASSERT_TRUE(manager.RegisterDatabase(true, &mDatabase, 0));
    // The hull of "Rock.Noun": instance id of "rock", group id of "physics" (0x1a8feb14).
    const Zo::ResourceKey rock{Zo::StdC::FNV1HashString8NoCase("rock"), kPhysXConvexType, 0x1a8feb14};
    mDatabase.Put(rock, WriteCookedMesh(Hull()));
    OV::Noun& noun = NewNoun({-1, -1, 0}, {1, 1, 1}, kPhysicsHull);
    noun.mIsFixed = true;
    Gameplay::cObjectCreateRequest request;
    mAssets.push_back(SimTest::NewTestAsset("Rock.Noun", &noun));
    request.mNoun = mAssets.back();
    request.mPosition[0] = 6;
    cGameObject* plain = mOwner->CreateObject(request);
    request.mPosition[0] = -6;
    request.mScale = 2.0f;
    cGameObject* big = mOwner->CreateObject(request);
    for (cGameObject* object : {plain, big})
    {
        mWorld.AddPhysicsData(*object, kPhysicsHull, Zo::ResourceKey{}, 10.0f);
        mWorld.CreateActorForObject(*object);
        ASSERT_NE(DataOf(*object)->mActor, nullptr);
        EXPECT_EQ(DataOf(*object)->mActor->GetShapes()[0].type, ShapeType::Convex);
        EXPECT_FALSE(DataOf(*object)->mActor->IsDynamic()) << "fixed";
    }
    EXPECT_NEAR(DownHitZ(6.5f, 0.5f), 1.0f, 0.05f);
    // The point (-5, 1.5) lies 1.5 from the object's centre in y, outside the plain hull's reach
    // of 1, so it is hit only if the width was doubled along with the height.
    EXPECT_NEAR(DownHitZ(-5, 1.5f), 2.0f, 0.05f) << "twice the size";
    for (cGameObject* object : {plain, big})
        mWorld.RemoveObjectPhysics(*object);
    mWorld.Shutdown(); // the scaled mesh goes with the world
    // Taken out after the world has shut down and before the manager goes, since the manager holds
    // the database by its address.
    manager.RegisterDatabase(false, &mDatabase, 0);
    ResourceManager::Set(previous);
}

} // namespace

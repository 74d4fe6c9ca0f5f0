/*
 * Checks the use count that keeps one SDK alive, the mesh caches tied to it, and the factory that
 * reads and writes cooked mesh bytes. The holder's state is static and would carry over between
 * tests, so the fixture requires a use count of zero at the start and gives back leftover uses at
 * the end. The test database counts how often it is opened, which shows whether a lookup was
 * answered from the cache.
 */
#include "Core/AxlKernel/io/MemoryStream.h"
#include "ai/physics/PhysXResource.h"
#include "ai/physics/PhysXSDKHolder.h"
#include "app/resources/IDatabase.h"
#include "compat/physx/CookedMesh.h"
#include "compat/physx/PhysXControl.h"
#include "compat/physx/PhysicsSDK.h"
#include "ai/physics/tests/PhysicsTestDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace OV;
using PhysicsTest::BytesRecord;
using PhysicsTest::MeshDatabase;

namespace {

// Twelve numbers make four corners of three coordinates, which is the vertex count the cache test
// expects.
std::vector<uint8_t> Tetrahedron()
{
    compat::physx::CookedMesh hull;
    hull.kind = compat::physx::CookedMeshKind::ConvexHull;
    hull.vertices = {-1, -1, 0, 1, -1, 0, 0, 1, 0, 0, 0, 2};
    return compat::physx::WriteCookedMesh(hull);
}

class PhysXSDKHolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        compat::physx::ClearFailures();
        ASSERT_EQ(cPhysXSDKHolder::GetUseCount(), 0u);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early with uses still held, so they are released here
        // however many remain.
        while (cPhysXSDKHolder::GetUseCount() > 0)
            cPhysXSDKHolder::Release();
        // A failure armed by one test must not strike in the next.
        compat::physx::ClearFailures();
    }
};

TEST_F(PhysXSDKHolderTest, SecondUserSharesTheSdkWhichGoesWithTheLast)
{
    EXPECT_EQ(cPhysXSDKHolder::Acquire(), 1u);
    compat::physx::PhysicsSDK* sdk = cPhysXSDKHolder::GetSDK();
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(cPhysXSDKHolder::Acquire(), 2u);
    EXPECT_EQ(cPhysXSDKHolder::GetSDK(), sdk);
    cPhysXSDKHolder::Release();
    // One user remains, so the same SDK must still be there.
    EXPECT_EQ(cPhysXSDKHolder::GetSDK(), sdk);
    cPhysXSDKHolder::Release();
    EXPECT_EQ(cPhysXSDKHolder::GetSDK(), nullptr);
    EXPECT_EQ(cPhysXSDKHolder::GetUseCount(), 0u);
}

TEST_F(PhysXSDKHolderTest, MeshesLoadOnceAndMissingKeysAreNotRetried)
{
    cPhysXSDKHolder::Acquire();
    MeshDatabase database;
    const Zo::ResourceKey hullKey{7, kPhysXConvexType, 3};
    const Zo::ResourceKey missing{8, kPhysXConvexType, 3};
    database.Put(hullKey, Tetrahedron());

    compat::physx::Mesh* hull = cPhysXSDKHolder::GetConvexMesh(hullKey, &database);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->Data().VertexCount(), 4u);
    EXPECT_EQ(database.mRecords.back()->closes, 1);
    EXPECT_EQ(cPhysXSDKHolder::GetConvexMesh(hullKey, &database), hull);
    EXPECT_EQ(database.opens, 1);

    EXPECT_EQ(cPhysXSDKHolder::GetTriangleMesh(missing, &database), nullptr);
    EXPECT_EQ(cPhysXSDKHolder::GetTriangleMesh(missing, &database), nullptr);
    // One open for the hull and one for the missing key; the repeated lookups add none.
    EXPECT_EQ(database.opens, 2);
    // A hull asked for as a triangle mesh is refused, and that too is remembered.
    EXPECT_EQ(cPhysXSDKHolder::GetTriangleMesh(hullKey, &database), nullptr);

    cPhysXSDKHolder::ClearMeshCaches();
    EXPECT_EQ(cPhysXSDKHolder::GetSDK()->MeshCount(), 0u);
    // Clearing freed the hull, so its old address is only compared here, never followed.
    EXPECT_NE(cPhysXSDKHolder::GetTriangleMesh(missing, &database), hull);
    // The two earlier opens, one for the hull asked for as a triangle mesh, and one for the
    // missing key, which is tried again once the caches are cleared.
    EXPECT_EQ(database.opens, 4);
}

TEST_F(PhysXSDKHolderTest, FailedCreationLeavesEveryMeshNullWithoutTouchingTheDatabase)
{
    compat::physx::FailNth("CreatePhysicsSDK", 1);
    // The use is counted even though creation failed, so it still needs its Release.
    EXPECT_EQ(cPhysXSDKHolder::Acquire(), 1u);
    EXPECT_EQ(cPhysXSDKHolder::GetSDK(), nullptr);
    MeshDatabase database;
    database.Put({7, kPhysXConvexType, 3}, Tetrahedron());
    EXPECT_EQ(cPhysXSDKHolder::GetConvexMesh({7, kPhysXConvexType, 3}, &database), nullptr);
    EXPECT_EQ(database.opens, 0);
    cPhysXSDKHolder::Release();
    // The next first user tries again.
    cPhysXSDKHolder::Acquire();
    // Only the first creation was set to fail. TearDown gives back this last use.
    EXPECT_NE(cPhysXSDKHolder::GetSDK(), nullptr);
}

TEST(PhysXResourceFactory, TypesReadsAndWrites)
{
    cPhysXResourceFactory factory;
    uint32_t types[2] = {0, 0};
    // With room for one of the two types the full count is returned and nothing is written, as the
    // next line confirms.
    EXPECT_EQ(factory.GetTypeIds(types, 1), 2u);
    EXPECT_EQ(types[0], 0u);
    EXPECT_EQ(factory.GetTypeIds(nullptr, 5), 2u);
    EXPECT_EQ(factory.GetTypeIds(types, 2), 2u);
    EXPECT_EQ(types[0], 0x76E1259Du);
    EXPECT_EQ(types[1], 0x7EAB18FDu);
    EXPECT_TRUE(factory.CanConvert(0x7EAB18FD, 0x7EAB18FD));
    EXPECT_FALSE(factory.CanConvert(0x76E1259D, 0x7EAB18FD));
    // Matching types are not enough; the type must also be one the factory knows.
    EXPECT_FALSE(factory.CanConvert(1, 1));
    EXPECT_EQ(factory.GetFactoryId(), 0x07ABA681u);

    MeshDatabase database;
    std::vector<uint8_t> bytes = Tetrahedron();
    BytesRecord record(&database, {1, 0x76E1259D, 0}, bytes);
    IResourceObject* object = nullptr;
    // The record's type differs from the one asked for, so nothing is created.
    EXPECT_FALSE(factory.CreateResource(&record, &object, nullptr, 0x7EAB18FD));
    EXPECT_EQ(object, nullptr);
    ASSERT_TRUE(factory.CreateResource(&record, &object, nullptr, 0x76E1259D));
    auto* resource = static_cast<cPhysXResource*>(object);
    // A new resource carries one reference, held by the caller; the Release at the end of the test
    // drops it to 0.
    EXPECT_EQ(resource->GetRefCount(), 1);
    EXPECT_EQ(resource->Bytes(), bytes);
    EXPECT_EQ(resource->Cast(0x02269ED1), resource);
    EXPECT_EQ(resource->Cast(0xEE3F516E), resource);
    EXPECT_EQ(resource->Cast(0x12345678), nullptr);

    std::vector<uint8_t> target(bytes.size(), 0);
    BytesRecord out(&database, {1, 0x76E1259D, 0}, target);
    EXPECT_FALSE(factory.WriteResource(resource, &out, nullptr, 0x7EAB18FD));
    // A refused write must leave every byte as it was.
    EXPECT_EQ(target, std::vector<uint8_t>(bytes.size(), 0));
    EXPECT_TRUE(factory.WriteResource(resource, &out, nullptr, 0x76E1259D));
    EXPECT_EQ(target, bytes);
    EXPECT_EQ(resource->Release(), 0);
}

} // namespace

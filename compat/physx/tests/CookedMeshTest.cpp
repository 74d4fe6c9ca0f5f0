/*
 * Checks the cooked mesh record from its raw bytes up to its use in a scene. The first tests read,
 * write and scale records with no SDK at all. The fixture's tests then pass the output of
 * WriteCookedMesh to the SDK's mesh creation calls and probe the result with rays, boxes set on a
 * slope or triangle reads. Each of those tests gets its own SDK and scene, so materials, meshes
 * and actors do not carry over from one to the next.
 */
#include "compat/physx/CookedMesh.h"
#include "compat/physx/PhysicsSDK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace compat::physx;

namespace {

void Put(std::vector<uint8_t>& out, uint32_t value)
{
    // Lowest byte first, whatever the host's own order: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void PutF(std::vector<uint8_t>& out, float value)
{
    // The bit pattern is copied, not the value converted: 1.0f goes out as 0x3f800000, where a
    // plain cast to uint32_t would write 1.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Put(out, bits);
}

// One triangle, written by hand: header words, 3 vertices, 3 indices.
std::vector<uint8_t> OneTriangle()
{
    std::vector<uint8_t> out = {'Q', 'P', 'X', 'M'};
    // After the magic come version 1, kind 2 (triangle mesh), the vertex count and the index
    // count, at byte offsets 4, 8, 12 and 16. The refusal test overwrites these words by offset,
    // so a change of layout here must be followed there.
    Put(out, 1);
    Put(out, 2);
    Put(out, 3);
    Put(out, 3);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        PutF(out, v);
    for (uint32_t i : {0u, 1u, 2u})
        Put(out, i);
    return out;
}

TEST(CookedMesh, ReadsAHandWrittenRecordAndWritesTheSameBytes)
{
    const std::vector<uint8_t> bytes = OneTriangle();
    // 20 bytes of header, 9 floats and 3 indices of 4 bytes each.
    ASSERT_EQ(bytes.size(), 20u + 36u + 12u);
    CookedMesh mesh;
    std::string error;
    ASSERT_TRUE(ReadCookedMesh(bytes.data(), bytes.size(), mesh, &error)) << error;
    EXPECT_EQ(mesh.kind, CookedMeshKind::TriangleMesh);
    EXPECT_EQ(mesh.VertexCount(), 3u);
    // Coordinates lie flat in one array, so vertex v starts at element 3 * v, and element 3 is the
    // x of the second vertex.
    EXPECT_EQ(mesh.vertices[3], 1.0f);
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(WriteCookedMesh(mesh), bytes);
}

TEST(CookedMesh, RefusesBadRecordsAndKeepsTheMesh)
{
    struct Case
    {
        const char* name;
        size_t offset; // word to overwrite, or SIZE_MAX to only resize
        uint32_t value;
        long resize; // bytes added (or removed) at the end
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    uint32_t nanBits;
    std::memcpy(&nanBits, &nan, 4);
    // Each row spoils one thing in a valid record. The vertex count 0x40000000 is chosen with
    // care: times 12 bytes it is 0x300000000, which wraps to 0 in 32 bits, so a size check done in
    // 32-bit arithmetic would let it through. The index 3 is the first one out of range for three
    // vertices, and kind 1 turns the record into a hull that still carries its three indices.
    const Case cases[] = {
        {"bad magic", 0, 0x12345678, 0},
        {"version 0", 4, 0, 0},
        {"unknown kind", 8, 3, 0},
        {"vertex count past the record", 12, 0x40000000, 0},
        {"index count past the record", 16, 0xffffffff, 0},
        {"trailing bytes", SIZE_MAX, 0, 4},
        {"truncated", SIZE_MAX, 0, -1},
        {"index out of range", 20 + 36 + 8, 3, 0},
        {"non-finite vertex", 20 + 4, nanBits, 0},
        {"hull with indices", 8, 1, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = OneTriangle();
        if (c.offset != SIZE_MAX)
            std::memcpy(&bytes[c.offset], &c.value, 4); // the test host is little-endian
        // The sum is made in signed long so that a resize of -1 can shorten the 68 bytes to 67.
        bytes.resize(size_t(long(bytes.size()) + c.resize));
        CookedMesh mesh;
        // A marker value: it must still be there afterwards, which shows that a refused read
        // leaves the caller's mesh as it was.
        mesh.indices = {7};
        std::string error;
        EXPECT_FALSE(ReadCookedMesh(bytes.data(), bytes.size(), mesh, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(mesh.indices, std::vector<uint32_t>{7}) << c.name;
    }
    CookedMesh mesh;
    // The error argument is left out here, so a refusal has to work without a place to write its
    // message.
    EXPECT_FALSE(ReadCookedMesh(nullptr, 0, mesh));
    const std::vector<uint8_t> whole = OneTriangle();
    // 12 bytes end before both counts, so the length has to be checked before the header is read
    // in full.
    const std::vector<uint8_t> headerOnly(whole.begin(), whole.begin() + 12);
    EXPECT_FALSE(ReadCookedMesh(headerOnly.data(), headerOnly.size(), mesh));
}

TEST(CookedMesh, ScalingMultipliesVertices)
{
    CookedMesh mesh;
    mesh.kind = CookedMeshKind::ConvexHull;
    mesh.vertices = {1, -2, 0.5f};
    EXPECT_EQ(ScaleCookedMesh(mesh, 2.0f).vertices, (std::vector<float>{2, -4, 1}));
}

// Passes straight through to the C heap and keeps no counts. It is needed because the SDK refuses
// to start without an allocator.
class PlainAllocator final : public IUserAllocator
{
public:
    void* Malloc(size_t size) override { return std::malloc(size); }
    void* Realloc(void* block, size_t size) override { return std::realloc(block, size); }
    void Free(void* block) override { std::free(block); }
};

// Owns one SDK and one scene per test. The allocator is a member, and TearDown releases the SDK
// before members are destroyed, so the allocator outlives the blocks handed out through it.
class MeshActorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSdk = NxCreatePhysicsSDK(kSdkVersion, &mAllocator, nullptr, SdkDesc{}, nullptr);
        ASSERT_NE(mSdk, nullptr);
        mScene = mSdk->CreateScene(SceneDesc{});
    }
    void TearDown() override { NxReleasePhysicsSDK(mSdk); }

    // The actor gets no body, since a triangle mesh is accepted on static actors only. Group 1 is
    // what the ray masks of 1u << 1 select.
    Actor* AddStaticMesh(Mesh* mesh, uint16_t material = 0)
    {
        ActorDesc desc;
        ShapeDesc shape;
        shape.type = ShapeType::TriangleMesh;
        shape.mesh = mesh;
        shape.material = material;
        desc.shapes.push_back(shape);
        desc.group = 1;
        return mScene->CreateActor(desc);
    }

    PlainAllocator mAllocator;
    PhysicsSDK* mSdk = nullptr;
    Scene* mScene = nullptr;
};

// A 10 x 10 floor at z = 0 (x, y in -5..5) and a ramp rising along +x from (0, z 0) to
// (4, z 2), 4 wide in y: slope atan(0.5) = 26.6 degrees.
CookedMesh FloorAndRamp()
{
    CookedMesh mesh;
    mesh.kind = CookedMeshKind::TriangleMesh;
    mesh.vertices = {-5, -5, 0, 5, -5, 0, 5, 5, 0, -5, 5, 0,   // floor
                     0, -2, 0, 4, -2, 2, 4, 2, 2, 0, 2, 0};     // ramp
    // Triangles 0 and 1 are the floor, 2 and 3 the ramp. Corners run counter-clockwise seen from
    // above, so the normals point up.
    mesh.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    return mesh;
}

TEST_F(MeshActorsTest, RaysMeetTheTriangleMeshAndItsTrianglesReadBack)
{
    const std::vector<uint8_t> bytes = WriteCookedMesh(FloorAndRamp());
    Mesh* mesh = mSdk->CreateTriangleMesh(bytes.data(), bytes.size());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mSdk->CreateConvexMesh(bytes.data(), bytes.size()), nullptr); // wrong kind
    EXPECT_EQ(mesh->TriangleCount(), 4u);
    Vec3 corners[3];
    // Triangle 2 has indices 4, 5, 6, so its corner 1 is vertex 5, the ramp's upper edge at (4,
    // -2, 2).
    ASSERT_TRUE(mesh->GetTriangle(2, corners));
    EXPECT_EQ(corners[1].x, 4.0f);
    EXPECT_EQ(corners[1].z, 2.0f);
    // Four triangles are numbered 0 to 3, so 4 is the first index past the end.
    EXPECT_FALSE(mesh->GetTriangle(4, corners));

    Actor* level = AddStaticMesh(mesh);
    ASSERT_NE(level, nullptr);
    RaycastHit hit;
    // Over the ramp at x = 3 its surface lies at z = 1.5.
    ASSERT_TRUE(mScene->RaycastClosest({3, 0, 10}, {0, 0, -1}, 20, 1u << 1, hit));
    // The floor lies under the ramp here at z = 0, so this hit also shows that the nearer of two
    // triangles of one mesh wins.
    EXPECT_EQ(hit.actor, level);
    EXPECT_NEAR(hit.point.z, 1.5f, 1e-3f);
    ASSERT_TRUE(mScene->RaycastClosest({-3, 0, 10}, {0, 0, -1}, 20, 1u << 1, hit));
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f);

    // Release order matters: a mesh is refused while an actor's shape uses it, so the actor has to
    // go first.
    EXPECT_FALSE(mSdk->ReleaseMesh(mesh)); // still used by the level
    mScene->ReleaseActor(level);
    EXPECT_TRUE(mSdk->ReleaseMesh(mesh));
    EXPECT_EQ(mSdk->MeshCount(), 0u);
}

TEST_F(MeshActorsTest, BoxDroppedOnTheRampComesToRestOnIt)
{
    const std::vector<uint8_t> bytes = WriteCookedMesh(FloorAndRamp());
    Mesh* mesh = mSdk->CreateTriangleMesh(bytes.data(), bytes.size());
    // Friction 1 on both sides holds a box on a slope of 0.5.
    const uint16_t grippy = mScene->CreateMaterial(MaterialDesc{0.0f, 1.0f, 1.0f});
    ASSERT_NE(AddStaticMesh(mesh, grippy), nullptr);
    ActorDesc desc;
    ShapeDesc box;
    box.type = ShapeType::Box;
    box.halfExtents = {0.25f, 0.25f, 0.25f};
    box.material = grippy;
    desc.shapes.push_back(box);
    desc.hasBody = true;
    // Laid parallel to the slope (turned -26.57 degrees about y) and dropped from 0.3 above it.
    const float half = -std::atan(0.5f) / 2.0f;
    // A quaternion holds half the angle: sine on the axis, cosine in w. The turn is negative
    // because a positive one about y would tip the +x side down, against the ramp.
    desc.rotation = Quat{0, std::sin(half), 0, std::cos(half)};
    // At x = 2.5 the surface is at 1.25. The box's half height of 0.25 is measured square to the
    // slope, which makes 0.25 / cos(26.57 degrees) = 0.28 straight up.
    desc.position = {2.5f, -1, 1.25f + 0.3f + 0.25f / std::cos(std::atan(0.5f))};
    desc.group = 1;
    Actor* actor = mScene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    // Nearly 4 s, time enough to land and settle. The 0.1 s step after the first reading then
    // shows whether the box still creeps.
    for (int i = 0; i < 120; ++i)
        mScene->Simulate(0.033f);
    const Vec3 p = actor->GetGlobalPosition();
    Vec3 before = p;
    mScene->Simulate(0.1f);
    const Vec3 after = actor->GetGlobalPosition();
    // On the ramp (0 < x < 4) with its centre a half-diagonal above the surface z = x / 2,
    // and no longer moving.
    EXPECT_GT(p.x, 0.0f);
    EXPECT_LT(p.x, 4.0f);
    EXPECT_NEAR(p.z - p.x / 2.0f, 0.25f / std::cos(std::atan(0.5f)), 0.05f);
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.z, before.z, 1e-3f);
}

TEST_F(MeshActorsTest, ConvexHullActorsCollide)
{
    CookedMesh hull;
    hull.kind = CookedMeshKind::ConvexHull;
    // A tetrahedron with its base at z = 0 and its apex at z = 2.
    hull.vertices = {-1, -1, 0, 1, -1, 0, 0, 1, 0, 0, 0, 2};
    const std::vector<uint8_t> bytes = WriteCookedMesh(hull);
    Mesh* mesh = mSdk->CreateConvexMesh(bytes.data(), bytes.size());
    ASSERT_NE(mesh, nullptr);
    ActorDesc desc;
    ShapeDesc shape;
    shape.type = ShapeType::Convex;
    shape.mesh = mesh;
    desc.shapes.push_back(shape);
    desc.position = {10, 0, 0};
    desc.group = 1;
    ASSERT_NE(mScene->CreateActor(desc), nullptr);
    RaycastHit hit;
    // The actor stands at x = 10, so this ray comes down exactly on the apex.
    ASSERT_TRUE(mScene->RaycastClosest({10, 0, 10}, {0, 0, -1}, 20, ~0u, hit));
    // Bullet's hull keeps a collision margin of 0.04 around the points.
    EXPECT_NEAR(hit.point.z, 2.0f, 0.1f);
    // A triangle mesh cannot belong to a dynamic actor.
    desc.hasBody = true;
    desc.shapes[0].type = ShapeType::TriangleMesh;
    EXPECT_EQ(mScene->CreateActor(desc), nullptr);
}

TEST_F(MeshActorsTest, ConvexHullTrianglesCoverItsSurface)
{
    CookedMesh hull;
    hull.kind = CookedMeshKind::ConvexHull;
    // A 2 x 2 x 2 cube's corners and its centre, which lies inside and is no corner of any
    // surface triangle.
    hull.vertices = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1, 0, 0, 0};
    const std::vector<uint8_t> bytes = WriteCookedMesh(hull);
    Mesh* mesh = mSdk->CreateConvexMesh(bytes.data(), bytes.size());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->TriangleCount(), 12u); // six faces of two triangles
    float area = 0.0f;
    Vec3 c[3];
    // GetTriangle returns false past the last triangle, which ends the loop.
    for (uint32_t t = 0; mesh->GetTriangle(t, c); ++t)
    {
        // Cube corners give 1 + 1 + 1 = 3, while the centre point would give 0. Exact comparison
        // works because the corners come back as the stored points, without a collision margin.
        for (const Vec3& v : c)
            EXPECT_EQ(std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z), 3.0f) << "a corner";
        const float ux = c[1].x - c[0].x, uy = c[1].y - c[0].y, uz = c[1].z - c[0].z;
        const float vx = c[2].x - c[0].x, vy = c[2].y - c[0].y, vz = c[2].z - c[0].z;
        // The cross product of two edges is twice the triangle's area, whatever the winding. Each
        // half of a 2 x 2 face gives 2, and twelve of them 24.
        const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        area += 0.5f * std::sqrt(nx * nx + ny * ny + nz * nz);
    }
    EXPECT_NEAR(area, 24.0f, 1e-4f); // six faces of 4
}

TEST_F(MeshActorsTest, TouchingFrictionsCombineAsTheirAverage)
{
    const std::vector<uint8_t> bytes = WriteCookedMesh(FloorAndRamp());
    Mesh* mesh = mSdk->CreateTriangleMesh(bytes.data(), bytes.size());
    ASSERT_NE(AddStaticMesh(mesh, 0), nullptr); // material 0: friction 0.5
    // The slope needs 0.5. Box 0.8: average 0.65 holds (a product, 0.4, would not); box 0.3:
    // average 0.4 slides.
    const struct
    {
        float friction;
        bool holds;
    } cases[] = {{0.8f, true}, {0.3f, false}};
    for (const auto& c : cases)
    {
        const uint16_t material = mScene->CreateMaterial(MaterialDesc{0.0f, c.friction, c.friction});
        ActorDesc desc;
        ShapeDesc box;
        box.type = ShapeType::Box;
        box.halfExtents = {0.25f, 0.25f, 0.25f};
        box.material = material;
        desc.shapes.push_back(box);
        desc.hasBody = true;
        const float half = -std::atan(0.5f) / 2.0f;
        desc.rotation = Quat{0, std::sin(half), 0, std::cos(half)};
        desc.position = {3.0f, c.holds ? -1.0f : 1.0f, 1.5f + 0.02f + 0.25f / std::cos(std::atan(0.5f))};
        Actor* actor = mScene->CreateActor(desc);
        ASSERT_NE(actor, nullptr);
        // 1.5 s. With friction 0.4 the box gains about 9.8 * (0.447 - 0.4 * 0.894) = 0.88 per
        // second along the slope, so it slides roughly 1 unit, well past the 2.8 mark from its
        // start at 3.
        for (int i = 0; i < 45; ++i)
            mScene->Simulate(1.0f / 30.0f);
        EXPECT_EQ(actor->GetGlobalPosition().x > 2.8f, c.holds) << c.friction << " at " << actor->GetGlobalPosition().x;
        // Removed so that the next case runs with the mesh alone.
        mScene->ReleaseActor(actor);
    }
}

} // namespace

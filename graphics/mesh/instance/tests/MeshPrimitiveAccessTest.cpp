/*
 * Checks how primitives are numbered over parts and meshes, and how the corners of the one found
 * are read. Each test builds a small mesh, places an iterator with FindPrimitive and reads
 * positions or skinning data through it. The last two go one level up, to the triangle info
 * objects that give corners in local and world space for a skinned pose or for a custom drawable.
 * Positions are chosen so that a value read back names the vertex it came from.
 */
#include "InstanceTestSupport.h"

#include "graphics/mesh/instance/MeshPrimitiveAccess.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/instance/TriangleInfo.h"

namespace {

using namespace instance_test;

// n triangles over 3n positions whose x is the position's number.
cMeshData* Triangles(int32_t n)
{
    std::vector<float> xyz;
    std::vector<uint32_t> indices;
    // Vertices aren't shared: triangle t uses indices 3t to 3t + 2, and their x values are the
    // same numbers. Triangle 1 thus reads as 3, 4, 5.
    for (int32_t i = 0; i < 3 * n; ++i) {
        xyz.insert(xyz.end(), {float(i), 0, 0});
        indices.push_back(uint32_t(i));
    }
    return TriangleMesh(xyz, indices, {{0, 3 * n}});
}

// Adds a vertex stream to an existing mesh and makes it visible to part 0 by a reference; without
// that reference the corner reads, which go through the part, would not find it. The data must
// hold count * size bytes.
int32_t AddStream(cMeshData& mesh, int32_t usage, int32_t type, const void* data, uint32_t count, uint16_t size)
{
    RefCountedArray a;
    EXPECT_TRUE(a.Allocate(count, size));
    std::memcpy(a.mData, data, size_t(count) * size);
    const int32_t s = mesh.AddOrReplaceStream(usage, 0, type, kDomainPosition, a);
    mesh.mParts[0].mStreamRefs.push_back({uint16_t(s), MeshStreamRef::kNoSlot});
    return s;
}

TEST(MeshPrimitiveAccessTest, PrimitivesAreNumberedPartByPartAndMeshByMesh)
{
    // One mesh: part 0 with 2 triangles, part 1 with 5.
    cMeshData* two = Triangles(2);
    cMeshData* five = Triangles(5);
    cMeshData* both = cMeshData::Create();
    *both = *two;
    both->mParts.push_back(five->mParts[0]);
    // Fifteen indices of part 1 are five triangles, which follow the two of part 0 as primitives 2
    // to 6.
    both->mPrimitiveGroups.push_back({kMeshTriangleList, 1, 0, 15, 0});

    MeshPrimitiveIterator it;
    // Primitive 3 is the second triangle of part 1, since part 0 takes numbers 0 and 1. Its
    // corners therefore start at index 3 of that part.
    ASSERT_TRUE(OV::FindPrimitive(it, {both}, 3));
    EXPECT_EQ(it.mPart, 1);
    EXPECT_EQ(it.mFirstCorner, 3);
    EXPECT_EQ(it.mCornerCount, 3);
    EXPECT_EQ(it.mPrimitiveClass, 3);
    float corner[3];
    ASSERT_TRUE(OV::GetCornerVector3(it, corner, kTypeVector3, 2, kUsagePosition, -1));
    // Corner 2 is index 3 + 2 = 5, whose x is 5.
    EXPECT_EQ(corner[0], 5.0f);

    // Across meshes the count goes on.
    ASSERT_TRUE(OV::FindPrimitive(it, {two, five}, 3));
    EXPECT_EQ(it.mMesh, five);
    EXPECT_EQ(it.mFirstCorner, 3);
    // Two and five triangles make numbers 0 to 6; 7 is the first one past the end.
    EXPECT_FALSE(OV::FindPrimitive(it, {two, five}, 7));
    EXPECT_FALSE(OV::FindPrimitive(it, {two, five}, -1));
    it.Reset();
    both->Release();
    two->Release();
    five->Release();
}

TEST(MeshPrimitiveAccessTest, CornerReadsNeedTheExactTypeAndACorner)
{
    // Positions stored as vector4.
    cMeshData* mesh = cMeshData::Create();
    const float xyzw[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    RefCountedArray p;
    ASSERT_TRUE(p.Allocate(3, 16));
    std::memcpy(p.mData, xyzw, sizeof xyzw);
    const int32_t s = mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector4, kDomainPosition, p);
    MeshPart part;
    part.mVertexCount = 3;
    part.mStreamRefs.push_back({uint16_t(s), MeshStreamRef::kNoSlot});
    mesh->mParts.push_back(part);
    mesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 0}, {kMeshTriangleFan, 0, 0, 3, 0}};

    MeshPrimitiveIterator it;
    ASSERT_TRUE(OV::FindPrimitive(it, {mesh}, 0));
    float out[4] = {};
    // The type asked for must equal the stored one: three floats are not cut out of a stored
    // vector4.
    EXPECT_FALSE(OV::GetCornerVector3(it, out, kTypeVector3, 0, kUsagePosition, -1));
    ASSERT_TRUE(OV::GetCornerVector4(it, out, kTypeVector4, 1, kUsagePosition, -1));
    // Corner 1 is the second vector, (5, 6, 7, 8).
    EXPECT_EQ(out[3], 8.0f);
    // A triangle has corners 0 to 2, so both 3 and -1 are refused.
    EXPECT_FALSE(OV::GetCornerVector4(it, out, kTypeVector4, 3, kUsagePosition, -1));
    EXPECT_FALSE(OV::GetCornerVector4(it, out, kTypeVector4, -1, kUsagePosition, -1));
    // The stream was stored with usage index 0. The reads above pass -1 and find it, but an
    // explicit index has to match.
    EXPECT_FALSE(OV::GetCornerVector4(it, out, kTypeVector4, 0, kUsagePosition, 1)) << "usage index 1";

    // The fan is counted but has no corners.
    ASSERT_TRUE(OV::FindPrimitive(it, {mesh}, 1));
    EXPECT_EQ(it.mCornerCount, 0);
    EXPECT_FALSE(OV::GetCornerVector4(it, out, kTypeVector4, 0, kUsagePosition, -1));
    it.Reset();
    mesh->Release();
}

TEST(MeshPrimitiveAccessTest, SkinningDataReadsInEveryStoredForm)
{
    cMeshData* mesh = Triangles(1);
    // Normalised bytes stand for value / 255: 255 is 1, 51 is 0.2 and 102 is 0.4. The weights are
    // not rescaled to a sum of 1, as the third vertex shows.
    const uint8_t weights[12] = {255, 0, 0, 0, 0, 255, 0, 0, 51, 102, 0, 0};
    // The stored indices are three times the bone number: 9 and 12 mean bones 3 and 4, and 765
    // means bone 255. With two indices per vertex the other two bones read as 0.
    const uint16_t pairs[6] = {9, 12, 0, 3, 30, 765};
    AddStream(*mesh, kUsageBlendWeight, kTypeUbyte4N, weights, 3, 4);
    AddStream(*mesh, kUsageBlendIndex, kTypeShort2, pairs, 3, 4);
    MeshPrimitiveIterator it;
    ASSERT_TRUE(OV::FindPrimitive(it, {mesh}, 0));
    int32_t bones[4];
    float w[4];
    ASSERT_TRUE(OV::GetCornerSkinning(it, 0, bones, w));
    EXPECT_EQ(std::vector<float>(w, w + 4), (std::vector<float>{1, 0, 0, 0}));
    EXPECT_EQ(std::vector<int32_t>(bones, bones + 4), (std::vector<int32_t>{3, 4, 0, 0}));
    ASSERT_TRUE(OV::GetCornerSkinning(it, 2, bones, w));
    EXPECT_FLOAT_EQ(w[0], 0.2f);
    EXPECT_FLOAT_EQ(w[1], 0.4f);
    EXPECT_EQ(bones[1], 255);

    // Without weights one full weight; without indices nothing reads.
    cMeshData* bare = Triangles(1);
    const uint8_t bytes[12] = {6, 3, 0, 0, 6, 3, 0, 0, 6, 3, 0, 0};
    AddStream(*bare, kUsageBlendIndex, kTypeUbyte4, bytes, 3, 4);
    ASSERT_TRUE(OV::FindPrimitive(it, {bare}, 0));
    ASSERT_TRUE(OV::GetCornerSkinning(it, 1, bones, w));
    EXPECT_EQ(std::vector<float>(w, w + 4), (std::vector<float>{1, 0, 0, 0}));
    // The byte form is divided by three as well: 6 and 3 give bones 2 and 1.
    EXPECT_EQ(std::vector<int32_t>(bones, bones + 4), (std::vector<int32_t>{2, 1, 0, 0}));
    cMeshData* none = Triangles(1);
    ASSERT_TRUE(OV::FindPrimitive(it, {none}, 0));
    EXPECT_FALSE(OV::GetCornerSkinning(it, 0, bones, w));
    it.Reset();
    mesh->Release();
    bare->Release();
    none->Release();
}

// Traces three corners through the pose and the instance's transform: one without weights, one
// shared between two bones and one that names a bone outside the palette.
TEST(MeshPrimitiveAccessTest, SkinnedCornersFollowTheFirstPartsPose)
{
    auto* instance = new cModelInstance;
    instance->AddRef();
    instance->transform.SetScale(2);
    const float offset[3] = {1, 0, 0};
    instance->transform.SetPosition(offset);
    // A controller is set on the part because a part without one poses to the identity. Both
    // players live on the stack and are only pointed to, so they must outlive the triangle info.
    FakePlayer evaluator(2), controller;
    evaluator.mTime = 2; // bone b scales x by b + 2
    cModelAnimationPart part;
    part.evaluator = &evaluator;
    part.controller = &controller;
    TriangleInfoSkinned::Corner corners[3] = {
        {{1, 2, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{1, 2, 3}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}},
        {{1, 2, 3}, {1, 9, 0, 0}, {1, 1, 0, 0}}, // bone 9 is not in the palette
    };
    // The triangle info keeps a reference to the instance, hence the count of 2 below. It has to
    // be released before the instance can reach 0.
    auto* info = new TriangleInfoSkinned(instance, 0, corners, &part);
    info->AddRef();
    float out[9];
    ASSERT_TRUE(info->GetLocalCorners(out));
    // Zero weights: the origin. Half bone 1 (x * 3), half bone 0 (x * 2): x 2.5.
    EXPECT_EQ(std::vector<float>(out, out + 9), (std::vector<float>{0, 0, 0, 2.5f, 2, 3, 3, 2, 3}));
    ASSERT_TRUE(info->GetWorldCorners(out));
    // The transform doubles the local corner and then adds 1 along x: (2.5, 2, 3) becomes (6, 4,
    // 6). The zero-weight corner lands on the instance's position.
    EXPECT_EQ(std::vector<float>(out, out + 9), (std::vector<float>{1, 0, 0, 6, 4, 6, 7, 4, 6}));
    EXPECT_EQ(instance->GetRefCount(), 2);
    info->Release();
    EXPECT_EQ(instance->Release(), 0);
}

TEST(MeshPrimitiveAccessTest, ADrawableAnswersForItsOwnTriangles)
{
    cMeshData* mesh = Triangles(2);
    mesh->mPrimitiveGroups.push_back({kMeshLineList, 0, 0, 2, 0}); // primitive 2: a line
    auto* instance = new cModelInstance;
    instance->AddRef();
    DrawableFactory factory;
    // Set before the factory is used, since CreateDrawable copies the list into the drawable.
    factory.mMeshes = {mesh};
    instance->SetCustomDrawable(&factory, false);
    TriangleInfo* info = nullptr;
    ASSERT_TRUE(instance->GetTriangleInfo(1, info));
    float corners[9];
    ASSERT_TRUE(info->GetLocalCorners(corners));
    // Primitive 1 is the second triangle, made of vertices 3, 4 and 5.
    EXPECT_EQ(std::vector<float>(corners, corners + 9), (std::vector<float>{3, 0, 0, 4, 0, 0, 5, 0, 0}));
    info->Release();
    // A line still counts as a primitive, so the info object is made and must be released; only
    // the request for triangle corners fails.
    ASSERT_TRUE(instance->GetTriangleInfo(2, info));
    EXPECT_FALSE(info->GetLocalCorners(corners)) << "a line has no triangle corners";
    info->Release();
    EXPECT_EQ(instance->Release(), 0);
    mesh->Release();
}

} // namespace

// The merged export mesh: appended renderer meshes (coordinates, transforms, refusals), their
// bone slots and weights, the creature skin as one skinned piece with its part classes, and
// the rigid parts' meshes beside it.
// Expected values from scripts/export_merge.py and by hand.
#include "bake/model/ExportMesh.h"

#include "app/kernel/render/MeshData.h"
#include "bake/IPartMeshSource.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

int32_t AddStream(cMeshData& mesh, int32_t usage, int32_t type, uint16_t itemSize, const void* data, uint32_t count)
{
    RefCountedArray a;
    EXPECT_TRUE(a.Allocate(count, itemSize));
    std::memcpy(a.mData, data, size_t(count) * itemSize);
    return mesh.AddOrReplaceStream(usage, 0, type, kDomainPosition, a);
}

// A triangle with positions, normals (0, 0, 3), tangents and the given v coordinates.
cMeshData* Triangle(const float v[3], bool withTangents = true)
{
    cMeshData* mesh = cMeshData::Create();
    const float p[9] = {1, 0, 0, 0, 2, 3, 0, 0, 0};
    const float n[9] = {0, 0, 3, 0, 0, 3, 0, 0, 3};
    const float t[9] = {1, 0, 0, 1, 0, 0, 1, 0, 0};
    const float uv[6] = {0, v[0], 1, v[1], 0, v[2]};
    std::vector<int32_t> streams = {AddStream(*mesh, kUsagePosition, kTypeVector3, 12, p, 3),
                                    AddStream(*mesh, kUsageNormal, kTypeVector3, 12, n, 3)};
    if (withTangents)
        streams.push_back(AddStream(*mesh, kUsageTangent, kTypeVector3, 12, t, 3));
    streams.push_back(AddStream(*mesh, kUsageTexCoord, kTypeVector2, 8, uv, 3));
    MeshPart part;
    part.mVertexCount = 3;
    for (int32_t s : streams)
        part.mStreamRefs.push_back({uint16_t(s), MeshStreamRef::kNoSlot});
    const uint32_t indices[3] = {0, 1, 2};
    EXPECT_TRUE(part.mIndices.Allocate(3, 4));
    std::memcpy(part.mIndices.mData, indices, sizeof indices);
    mesh->mParts.push_back(part);
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, 3, 0});
    return mesh;
}

TEST(ExportMeshTest, CoordinatesMoveUpOneAndClamp)
{
    const float v[3] = {-0.25f, 0.5f, -2.0f};
    cMeshData* mesh = Triangle(v);
    cExportMesh out;
    ASSERT_TRUE(out.AppendMesh(*mesh));
    ASSERT_TRUE(out.AppendMesh(*mesh)); // the second copy's indices are offset by 3
    const float expected[3] = {0.75f, 1.0f, 0.0f};
    ASSERT_EQ(out.mUvs.size(), 6u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(out.mUvs[size_t(i)][1], expected[i]);
    EXPECT_EQ(out.mIndices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_NEAR(out.mNormals[0][2], 1.0f, 1e-6f);
    mesh->Release();
}

TEST(ExportMeshTest, TransformScalesPositionsAndKeepsNormalsUnit)
{
    const float v[3] = {0, 0, 0};
    cMeshData* mesh = Triangle(v);
    Transform transform;
    Matrix3 rotation; // 90 degrees about z, rows (0, 1, 0), (-1, 0, 0), (0, 0, 1)
    const float rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::memcpy(rotation.m, rows, sizeof rows);
    transform.SetRotation(rotation);
    transform.SetScale(2.0f);
    const float move[3] = {1, 0, 0};
    transform.SetPosition(move);
    cExportMesh out;
    ASSERT_TRUE(out.AppendMesh(*mesh, &transform));
    // (p R) 2 + t: (1, 0, 0) -> (1, 2, 0), (0, 2, 3) -> (-3, 0, 6).
    const float positions[2][3] = {{1, 2, 0}, {-3, 0, 6}};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out.mPositions[size_t(k)][size_t(i)], positions[k][i], 1e-5f) << k << " " << i;
    for (const auto& n : out.mNormals)
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f);
    // The tangent turns with the rotation and keeps its length: (1, 0, 0) -> (0, 1, 0).
    EXPECT_NEAR(out.mTangents[0][1], 1.0f, 1e-5f);
    mesh->Release();
}

TEST(ExportMeshTest, RefusedMeshesAppendNothing)
{
    const float v[3] = {0, 0, 0};
    cMeshData* multi = Triangle(v);
    RefCountedArray slot;
    ASSERT_TRUE(slot.Allocate(3, 4));
    ASSERT_TRUE(multi->AddStreamToPart(0, 0, slot));
    cMeshData* uneven = Triangle(v);
    const float four[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    AddStream(*uneven, kUsageTexCoord, kTypeVector2, 8, four, 4); // replaces the coordinates: 4 of them
    for (cMeshData* mesh : {multi, uneven})
    {
        cExportMesh out;
        EXPECT_FALSE(out.AppendMesh(*mesh));
        EXPECT_TRUE(out.mPositions.empty());
        EXPECT_TRUE(out.mIndices.empty());
        EXPECT_TRUE(out.mUvs.empty());
        mesh->Release();
    }
}

// The triangle with blend indices and weights of the given forms.
cMeshData* Skinned(int32_t indexType, uint16_t indexSize, const void* indices, int32_t weightType,
                   uint16_t weightSize, const void* weights)
{
    const float v[3] = {0, 0, 0};
    cMeshData* mesh = Triangle(v);
    AddStream(*mesh, kUsageBlendIndex, indexType, indexSize, indices, 3);
    if (weights)
        AddStream(*mesh, kUsageBlendWeight, weightType, weightSize, weights, 3);
    return mesh;
}

TEST(ExportMeshTest, InfluencesFromEachIndexAndWeightForm)
{
    const uint8_t bytes[12] = {3, 6, 9, 12, 0, 3, 0, 0, 6, 0, 0, 0};
    const uint8_t packed[12] = {255, 128, 0, 51, 255, 0, 0, 0, 128, 127, 0, 0};
    const float floats[12] = {0.5f, 0.25f, 0.25f, 0, 1, 0, 0, 0, 0.7f, 0.3f, 0, 0};
    const uint16_t shorts4[12] = {3, 6, 9, 12, 0, 3, 6, 9, 6, 3, 0, 0};
    const uint16_t shorts2[6] = {3, 6, 9, 12, 6, 3};
    struct Case
    {
        const char* name;
        cMeshData* mesh;
        std::array<uint16_t, 4> slots0;
        std::array<float, 4> weights0;
    } cases[] = {
        // Bytes with packed weights: both copied (bone base 2 adds 6).
        {"bytes, packed", Skinned(kTypeUbyte4, 4, bytes, kTypeUbyte4N, 4, packed), {9, 12, 15, 18},
         {1.0f, 0.5019608f, 0.0f, 0.2f}},
        // Bytes with float weights: the weights stay (1, 0, 0, 0).
        {"bytes, floats", Skinned(kTypeUbyte4, 4, bytes, kTypeVector4, 16, floats), {9, 12, 15, 18}, {1, 0, 0, 0}},
        // 16-bit indices with packed weights: one slot, weights (1, 0, 0, 0).
        {"shorts, packed", Skinned(kTypeShort4, 8, shorts4, kTypeUbyte4N, 4, packed), {9, 0, 0, 0}, {1, 0, 0, 0}},
        // 16-bit indices with four float weights: four slots and weights.
        {"shorts, floats", Skinned(kTypeShort4, 8, shorts4, kTypeVector4, 16, floats), {9, 12, 15, 18},
         {0.5f, 0.25f, 0.25f, 0}},
        // Two 16-bit indices with four float weights: only the two the element holds.
        {"two shorts, floats", Skinned(kTypeShort2, 4, shorts2, kTypeVector4, 16, floats), {9, 12, 0, 0},
         {0.5f, 0.25f, 0, 0}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::array<uint16_t, 4>> slots(1, {7, 7, 7, 7});
        std::vector<std::array<float, 4>> weights(1, {7, 7, 7, 7});
        ASSERT_TRUE(AppendSkinInfluences(*c.mesh, slots, weights, 2)) << c.name;
        ASSERT_EQ(slots.size(), 4u) << c.name;
        ASSERT_EQ(weights.size(), 4u) << c.name;
        EXPECT_EQ(slots[0], (std::array<uint16_t, 4>{7, 7, 7, 7})) << c.name;
        EXPECT_EQ(slots[1], c.slots0) << c.name;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(weights[1][size_t(k)], c.weights0[size_t(k)], 1e-6f) << c.name << " weight " << k;
        c.mesh->Release();
    }
}

TEST(ExportMeshTest, InfluencesNeedBlendIndices)
{
    const float v[3] = {0, 0, 0};
    cMeshData* mesh = Triangle(v);
    std::vector<std::array<uint16_t, 4>> slots;
    std::vector<std::array<float, 4>> weights;
    EXPECT_FALSE(AppendSkinInfluences(*mesh, slots, weights, 0));
    EXPECT_TRUE(slots.empty());
    EXPECT_TRUE(weights.empty());
    mesh->Release();
}

TEST(ExportMeshTest, PartClassesFromKindAndFlags)
{
    struct Case
    {
        uint8_t kind;
        uint16_t flags;
        uint32_t code;
    } cases[] = {{5, 0xFFFF, 1}, {3, 0x1, 2}, {3, 0x8, 3}, {4, 0, 3}, {2, 0x8, 5}, {1, 0x1, 4}, {0, 0, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(RigPartClass(c.kind, c.flags), c.code) << int(c.kind) << " " << c.flags;
}

TEST(ExportMeshTest, CreatureSkinBecomesOneSkinnedPiece)
{
    Skinner::cCreatureSkin skin;
    auto* mesh = new Skinner::cSkinMesh();
    skin.SetSkinMesh(mesh);
    mesh->mPositions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->mNormals = {{0, 0, 1}};
    mesh->mUvs = {{0.1f, 0.2f}, {0.3f, 0.4f}};
    mesh->mTangentFrames = {{{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}}};
    mesh->mCornerPosition = {0, 1, 2};
    mesh->mCornerNormal = {0, 0, 0};
    mesh->mCornerUv = {0, 1, 1};
    skin.mVertexWeights = {{{1, 2, 0, 0}, {0.75f, 0.25f, 0, 0}}, {{3, 0, 0, 0}, {1, 0, 0, 0}},
                           {{0, 0, 0, 0}, {1, 0, 0, 0}}};
    skin.mPartData = new Skinner::cSkinPartData();
    skin.mPartData->AddRef();
    Skinner::SkinPartRecord limb{}, spine{};
    limb.mKind = 3;
    limb.mFlags = 0x1;
    spine.mKind = 5;
    skin.mPartData->mRecords = {spine, limb};
    cExportMesh out;
    ASSERT_TRUE(BuildSkinnedExportMesh(skin, out));
    ASSERT_EQ(out.mPositions.size(), 3u);
    EXPECT_EQ(out.mIndices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(out.mBoneSlots[0], (std::array<uint16_t, 4>{3, 6, 0, 0}));
    EXPECT_EQ(out.mBoneSlots[1], (std::array<uint16_t, 4>{9, 0, 0, 0}));
    EXPECT_FLOAT_EQ(out.mWeights[0][1], 0.25f);
    EXPECT_FLOAT_EQ(out.mUvs[2][1], 0.4f);
    EXPECT_FLOAT_EQ(out.mTangents[1][1], 1.0f);
    EXPECT_EQ(out.mPartClasses, (std::vector<uint32_t>{1, 2}));

    // Weights that do not match the positions refuse the skin.
    skin.mVertexWeights.pop_back();
    cExportMesh refused;
    EXPECT_FALSE(BuildSkinnedExportMesh(skin, refused));
    EXPECT_TRUE(refused.mPositions.empty());
}

} // namespace

namespace {

// Gives every asked record one triangle at (0, 0, 0), (1, 0, 0), (0, 1, 0) with the texture
// coordinates (0, 0), (1, 0), (0, 1), except the records it refuses.
class cTriangleParts final : public Skinner::IPartMeshSource
{
public:
    bool AppendPartRenderMesh(const Skinner::cCreatureSkin&, int32_t record, Skinner::cSkinMesh& out) override
    {
        mAsked.push_back(record);
        if (record == mRefused)
            return false;
        out.mPositions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        out.mNormals = {{0, 0, 1}};
        out.mUvs = {{0, 0}, {1, 0}, {0, 1}};
        out.mTangentFrames = {{{1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}};
        out.mCornerPosition = {0, 1, 2};
        out.mCornerNormal = {0, 0, 0};
        out.mCornerUv = {0, 1, 2};
        return true;
    }
    std::vector<int32_t> mAsked;
    int32_t mRefused = -1;
};

} // namespace

TEST(ExportMesh, RigidPartsAddTheirMeshesOnTheirJointsInsideTheirTextureRectangles)
{
    Skinner::cCreatureSkin skin;
    skin.mPartData = new Skinner::cSkinPartData();
    skin.mPartData->AddRef();
    // A spine in the skin (no rigid submesh), a rigid head, a detail on the head and a rigid
    // foot whose model gives nothing.
    Skinner::SkinPartRecord spine{}, head{}, detail{}, foot{};
    spine.mKind = 5;
    head.mIndex = 1, head.mSequence = 1, head.mKind = 2, head.mParent = 0;
    detail.mIndex = 2, detail.mSequence = 2, detail.mKind = Skinner::kPartKindDetail, detail.mParent = 1;
    foot.mIndex = 3, foot.mSequence = 3, foot.mKind = 2, foot.mParent = 0;
    skin.mPartData->mRecords = {spine, head, detail, foot};
    skin.mPartRects.resize(2);
    skin.mPartRects[1] = {0.5f, 0.25f, 1.0f, 0.75f};
    cTriangleParts parts;
    parts.mRefused = 3;
    cExportMesh out;
    // A vertex that was there stays first.
    out.mPositions.push_back({9, 9, 9});
    out.mNormals.push_back({0, 1, 0});
    out.mTangents.push_back({0, 0, 1});
    out.mUvs.push_back({0.5f, 0.5f});
    out.mBoneSlots.push_back({0, 0, 0, 0});
    out.mWeights.push_back({1, 0, 0, 0});
    out.mIndices.push_back(0);

    EXPECT_EQ(AppendRigidPartMeshes(skin, parts, out), 2);
    EXPECT_EQ(parts.mAsked, (std::vector<int32_t>{1, 2, 3}));
    ASSERT_EQ(out.mPositions.size(), 7u);
    EXPECT_EQ(out.mIndices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
    // The head hangs on its own joint (palette rows 3 to 5), the detail on the head's.
    for (size_t v = 1; v < 7; ++v) {
        EXPECT_EQ(out.mBoneSlots[v], (std::array<uint16_t, 4>{3, 0, 0, 0})) << v;
        EXPECT_EQ(out.mWeights[v], (std::array<float, 4>{1, 0, 0, 0})) << v;
    }
    // (1, 0) in the head's rectangle {0.5, 0.25, 1, 0.75} is (1, 0.25), (0, 1) is (0.5, 0.75);
    // the detail has no rectangle and keeps its own.
    EXPECT_EQ(out.mUvs[2], (std::array<float, 2>{1.0f, 0.25f}));
    EXPECT_EQ(out.mUvs[3], (std::array<float, 2>{0.5f, 0.75f}));
    EXPECT_EQ(out.mUvs[5], (std::array<float, 2>{1.0f, 0.0f}));
    EXPECT_EQ(out.mPositions[0], (std::array<float, 3>{9, 9, 9}));
    EXPECT_EQ(out.mNormals[4], (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(out.mTangents[6], (std::array<float, 3>{1, 0, 0}));

    // A skin without part records adds nothing.
    Skinner::cCreatureSkin bare;
    cExportMesh none;
    EXPECT_EQ(AppendRigidPartMeshes(bare, parts, none), 0);
    EXPECT_TRUE(none.mPositions.empty());
}

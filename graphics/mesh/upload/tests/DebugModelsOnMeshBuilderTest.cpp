// The built-in debug models on the real mesh builder: the figures of their geometry hold on
// the built meshes, and every model gets its buffers.

#include "graphics/mesh/upload/GameModelMeshBuilder.h"

#include "app/kernel/render/MeshData.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/system/services/DebugModels.h"
#include "graphics/core/textures/GameModel.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Copies item by item through At; the item size must be a multiple of 4. Eight positions of 12
// bytes give 24 floats.
std::vector<float> FloatsOf(const RefCountedArray& a)
{
    std::vector<float> out(size_t(a.mCount) * a.mItemSize / 4);
    for (uint32_t i = 0; i < a.mCount; ++i)
        std::memcpy(out.data() + size_t(i) * a.mItemSize / 4, a.At(i), a.mItemSize);
    return out;
}

uint32_t IndexAt(const RefCountedArray& a, uint32_t i) { return ReadMeshIndex(a, i); }

// The fixture sets up no graphics device, as its tests read only the built mesh data.
class DebugModelsOnMeshBuilderTest : public ::testing::Test
{
protected:
    cMeshData& Mesh()
    {
        cMeshData* mesh = mBuilder.Builder().GetMesh();
        // EXPECT rather than ASSERT, because a gtest ASSERT can only stand in a function that
        // returns void.
        EXPECT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->IsWellFormed());
        return *mesh;
    }
    cGameModelMeshBuilder mBuilder{CreateMeshBuilder()};
};

TEST_F(DebugModelsOnMeshBuilderTest, TenSegmentSphere)
{
    DebugModels::Sphere(mBuilder, 1, 10);
    cMeshData& mesh = Mesh();
    // Fifty faces at 10 around make 5 bands between 6 rings, and 66 positions are 11 per ring.
    EXPECT_EQ(mesh.FindStreamArray(kUsagePosition, 0, kTypeVector3).mCount, 66u);
    // 50 faces: 20 pole triangles and 30 quads.
    EXPECT_EQ(mesh.CountPrimitives(), 20u + 2u * 30u);
    ASSERT_EQ(mesh.mParts.size(), 1u);
    // The last vertex of each pole ring is never used.
    EXPECT_EQ(mesh.mParts[0].mVertexCount, 64);
}

TEST_F(DebugModelsOnMeshBuilderTest, BoxesHaveTheirSizeAndOutwardNormals)
{
    // Both sizes go through the same builder, so the fixed counts below also show that nothing of
    // the first box stays in the second mesh.
    for (float half : {0.1f, 1.0f}) {
        DebugModels::Box(mBuilder, {-half, -half, -half}, {half, half, half});
        cMeshData& mesh = Mesh();
        const std::vector<float> p = FloatsOf(mesh.FindStreamArray(kUsagePosition, 0, kTypeVector3));
        const std::vector<float> n = FloatsOf(mesh.FindStreamArray(kUsageNormal, 0, kTypeVector3));
        // Eight shared corners of three floats each.
        ASSERT_EQ(p.size(), 24u);
        EXPECT_FLOAT_EQ(p[21] - p[0], 2 * half); // x of corner 7 minus x of corner 0
        EXPECT_EQ(mesh.CountPrimitives(), 12u);
        const MeshPart& part = mesh.mParts[0];
        ASSERT_EQ(part.mVertexCount, 24); // 6 sides x 4 corners
        const int32_t ps = mesh.FindPartStream(0, kUsagePosition, kTypeVector3, 0);
        const int32_t ns = mesh.FindPartStream(0, kUsageNormal, kTypeVector3, 0);
        ASSERT_GE(ps, 0);
        ASSERT_GE(ns, 0);
        // Every corner lies on the side its normal points out of.
        for (uint32_t v = 0; v < 24; ++v) {
            // Positions and normals are numbered separately, so a part vertex is looked up in each
            // stream's own index array.
            const uint32_t pi = IndexAt(part.mIndexArrays[part.mStreamRefs[size_t(ps)].mSlot], v);
            const uint32_t ni = IndexAt(part.mIndexArrays[part.mStreamRefs[size_t(ns)].mSlot], v);
            // With a unit normal along an axis, the product is the corner's coordinate on that
            // axis: half when the normal points out, minus half when it points in.
            const float dot = p[3 * pi] * n[3 * ni] + p[3 * pi + 1] * n[3 * ni + 1] + p[3 * pi + 2] * n[3 * ni + 2];
            EXPECT_FLOAT_EQ(dot, half) << v;
        }
    }
}

TEST_F(DebugModelsOnMeshBuilderTest, FlatQuadFacesPlusZ)
{
    DebugModels::Quad(mBuilder, {-1, -1, 0}, {1, 1, 0});
    cMeshData& mesh = Mesh();
    // One normal serves the whole face, while the four corners have their own texture coordinates.
    EXPECT_EQ(FloatsOf(mesh.FindStreamArray(kUsageNormal, 0, kTypeVector3)), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(mesh.FindStreamArray(kUsageTexCoord, 0, kTypeVector2).mCount, 4u);
    EXPECT_EQ(mesh.CountPrimitives(), 2u);
}

TEST_F(DebugModelsOnMeshBuilderTest, CylinderRingsBlendBetweenTwoBones)
{
    DebugModels::Cylinder(mBuilder, 1, 1, 10, 2, 2, false);
    cMeshData& mesh = Mesh();
    EXPECT_EQ(mesh.FindStreamArray(kUsagePose, 0, kTypeBoneTransform).mCount, 3u);
    // Bone 1 holds 1 - t, bone 2 holds t, for t = ring / 9; zero weights are left out.
    const RefCountedArray& v1 = mesh.FindStreamArray(kUsageBlendIndex, 1, kTypeInt32);
    const std::vector<float> w1 = FloatsOf(mesh.FindStreamArray(kUsageBlendWeight, 1, kMeshTypeSparseFloat));
    const RefCountedArray& v2 = mesh.FindStreamArray(kUsageBlendIndex, 2, kTypeInt32);
    const std::vector<float> w2 = FloatsOf(mesh.FindStreamArray(kUsageBlendWeight, 2, kMeshTypeSparseFloat));
    // Each bone has weight zero on one ring of 10 positions, the last ring for bone 1 and ring 0
    // for bone 2, so 90 of the 100 entries remain.
    ASSERT_EQ(v1.mCount, 90u);
    ASSERT_EQ(v2.mCount, 90u);
    EXPECT_EQ(IndexAt(v1, 0), 0u);
    EXPECT_FLOAT_EQ(w1[0], 1.0f);
    // Position numbers run along the axis first: position 3 lies on ring 3, where t is 3/9 and
    // bone 1 keeps 2/3.
    EXPECT_EQ(IndexAt(v1, 3), 3u);
    EXPECT_FLOAT_EQ(w1[3], 1.0f - 3.0f / 9.0f);
    // Position 0 is absent from this list, so entry 8 is position 9, on the last ring where t is
    // 1.
    EXPECT_EQ(IndexAt(v2, 8), 9u); // ring 0 has no bone-2 weight
    EXPECT_FLOAT_EQ(w2[8], 1.0f);
    EXPECT_EQ(mesh.FindStreamArray(kUsagePosition, 0, kTypeVector3).mCount, 100u);
    // Two caps of 8 triangles and 10 x 9 side quads.
    EXPECT_EQ(mesh.CountPrimitives(), 2u * 8u + 2u * 90u);
}

TEST(DebugModelsOnMeshBuilder, EveryModelIsBuiltWithBuffers)
{
    compat::d3d9::ResetConfig();
    ASSERT_EQ(tz::graphics::Initialize(), 1);
    tz::graphics::DeviceSettings settings{};
    settings.InitForResolution(4);
    ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
    {
        std::unique_ptr<IMeshBuilder> builder(CreateGameModelMeshBuilder());
        ASSERT_NE(builder, nullptr);
        std::vector<cGameModel*> models;
        EXPECT_EQ(DebugModels::Build(*builder, nullptr, models), 15u);
        ASSERT_EQ(models.size(), 15u);
        for (cGameModel* model : models) {
            EXPECT_FALSE(model->mGeometries.empty());
            EXPECT_FALSE(model->mVertexBuffers.empty());
        }
        // The small box reaches 0.1 on every axis, the unit box 1.
        EXPECT_FLOAT_EQ(models[0]->mBoundsMax[0], 0.1f);
        EXPECT_FLOAT_EQ(models[5]->mBoundsMin[2], -1.0f);
        // The models are released here and the builder ends with this scope, both before Shutdown
        // takes the device down.
        for (cGameModel* model : models)
            model->Release();
    }
    tz::graphics::Shutdown();
}

TEST(DebugModelsOnMeshBuilder, RegisteringMakesTheStartUpFindTheBuilder)
{
    // Clearing the creator first shows that the one found below comes from RegisterMeshBuilder;
    // the earlier one is put back at the end for other tests.
    const MeshBuilderCreator before = RegisterMeshBuilderCreator(nullptr);
    RegisterMeshBuilder();
    EXPECT_EQ(FindMeshBuilderCreator(), &CreateGameModelMeshBuilder);
    RegisterMeshBuilderCreator(before);
}

} // namespace

/*
 * Drives a MeshAORender hook against a fake paint context and a Direct3D 9 layer that logs its
 * calls and can be told to fail them. Each test hands the context a mesh where it needs one, calls
 * BuildMesh, and then reads GetBuffer, the render count or the call log. The texture test stands
 * apart: it goes through a static function and compares raster bytes. The fixture has to bring up
 * static buffer drawing and the material before the hook exists.
 */
#include "skinner/paint/MeshAORender.h"

#include "skinner/paint/tests/PaintMeshes.h"
#include "skinner/paint/tests/PaintTestSupport.h"

#include "graphics/mesh/upload/StaticBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

using namespace Skinner;
using namespace Skinner::Testing;

namespace {

class MeshAORenderTest : public PaintGraphicsTest
{
protected:
    void SetUp() override
    {
        PaintGraphicsTest::SetUp();
        ASSERT_TRUE(StaticBufferDraw::CreateStaticBufferDraw());
        MakeMaterial(kAOSkinMaterial, 21);
        mHook = new MeshAORender(&mContext);
        mHook->AddRef();
    }
    void TearDown() override
    {
        // The hook may still hold the buffer it built, so it goes before static buffer drawing is
        // taken down.
        mHook->Release();
        StaticBufferDraw::DestroyStaticBufferDraw();
        PaintGraphicsTest::TearDown();
    }
    // Sums both kinds of draw call, so the tests don't depend on whether the buffer draws indexed.
    size_t Draws() { return compat::d3d9::CountCalls("DrawPrimitive") + compat::d3d9::CountCalls("DrawIndexedPrimitive"); }

    cFakePaintContext mContext;
    cSkinMesh mMesh;
    MeshAORender* mHook = nullptr;
};

TEST_F(MeshAORenderTest, WithoutAMeshOrCornersThereIsNoBufferAndNothingDraws)
{
    mHook->BuildMesh();
    EXPECT_EQ(mHook->GetBuffer(), nullptr);
    mContext.mMesh = &mMesh; // no corners
    mHook->BuildMesh();
    EXPECT_EQ(mHook->GetBuffer(), nullptr);
    compat::d3d9::ClearCallLog();
    mHook->Render(nullptr);
    EXPECT_EQ(mHook->GetRenderCount(), 0u);
    EXPECT_EQ(Draws(), 0u);
}

TEST_F(MeshAORenderTest, TheSkinBecomesOneTriangleListOfCornerVertices)
{
    MakeGrid(mMesh, 2, 1);
    mContext.mMesh = &mMesh;
    mHook->BuildMesh();
    cStaticBuffer* buffer = mHook->GetBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->Kind(), kStaticTriangles);
    ASSERT_NE(buffer->VertexFormat(), nullptr);
    EXPECT_EQ(buffer->VertexFormat()->stride, sizeof(AOVertex));
    int32_t vertices = 0;
    for (const StaticBufferBatch& b : buffer->Batches())
        vertices += b.vertexCount;
    // 2 squares x 2 triangles x 3 corners = 12, although the grid has only 6 positions: corners
    // that share a position are not merged.
    EXPECT_EQ(vertices, 12) << "four triangles, one vertex per corner";
    compat::d3d9::ClearCallLog();
    mHook->Render(nullptr);
    EXPECT_EQ(mHook->GetRenderCount(), 1u);
    EXPECT_GT(Draws(), 0u);

    float lo[3], hi[3], radius = 0;
    mHook->ComputeBounds(lo, hi, &radius);
    // These are not the grid's own extents, which run from x = 0 to 2 with z = 0 throughout.
    EXPECT_EQ(lo[0], -1.0f);
    EXPECT_EQ(lo[2], 0.0f);
    EXPECT_EQ(hi[2], 1.0f);
    EXPECT_EQ(radius, 2.0f);
}

TEST_F(MeshAORenderTest, ABuilderThatGivesNoRoomEndsTheBuildWithoutABuffer)
{
    MakeGrid(mMesh, 2, 1);
    mContext.mMesh = &mMesh;
    for (int i = 0; i < 8; ++i)
    {
        compat::d3d9::FailNth("CreateVertexBuffer", 1);
        compat::d3d9::FailNth("VB.Lock", 1);
    }
    mHook->BuildMesh();
    EXPECT_EQ(mHook->GetBuffer(), nullptr);
    compat::d3d9::ClearFailures();
    mHook->BuildMesh();
    EXPECT_NE(mHook->GetBuffer(), nullptr) << "and builds again afterwards";
}

TEST_F(MeshAORenderTest, TheAOTextureIsTheGreenChannelOfTheBakeResult)
{
    const uint32_t w = 8, h = 2;
    cTexture* result = Textures()->CreateTexture(w, h, 1, 8, 21, 0);
    ASSERT_NE(result, nullptr);
    std::vector<uint8_t> pixels(w * h * 4);
    // The factor 7 is odd, so the 64 bytes all differ and a wrong channel or swapped row shows up.
    // The first green value is pixels[1] = 10.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7 + 3);
    ASSERT_NE(result->GetRaster()->SetPixels(pixels.data(), 0), 0);
    cTexture* holder = nullptr;
    ASSERT_TRUE(MeshAORender::MakeAOTextureFrom(result, holder));
    ASSERT_NE(holder, nullptr);
    tz::graphics::Raster* ao = holder->GetRaster();
    EXPECT_EQ(ao->format, 50u);
    EXPECT_EQ(ao->width, w);
    EXPECT_EQ(ao->height, h);
    EXPECT_EQ(ao->levelCount, 1u);
    // Rows may be padded beyond the width, so texels are indexed by pitch.
    const uint32_t pitch = ao->GetRowPitch(0);
    std::vector<uint8_t> texels(size_t(pitch) * h);
    ASSERT_NE(ao->GetPixels(texels.data(), 0), 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            EXPECT_EQ(texels[y * pitch + x], pixels[(y * w + x) * 4 + 1]) << x << "," << y;
    TexturePtrAssign(holder, nullptr);
}

} // namespace

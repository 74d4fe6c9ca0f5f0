/*
 * Checks the screen quads in two ways: WriteScreenQuad is run on a plain array and its corners
 * compared with worked values, and the two draw functions are run on a logged device and their
 * calls and statistics counted.
 */
#include "graphics/core/renderer/draw/ScreenQuads.h"

#include "graphics/core/renderer/draw/BufferDraw.h"
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"
#include "platform/tests/GraphicsDeviceFixture.h"

#include <cstring>

using namespace Materials;

namespace {

// Mirrors the bytes WriteScreenQuad writes, so an array of these can be passed as its output.
struct Vertex
{
    float x, y, z;
    uint32_t argb;
    float u, v;
};
// Padding would shift every vertex after the first.
static_assert(sizeof(Vertex) == 24);

TEST(ScreenQuadsTest, CornersLessThePixelOffsets)
{
    Vertex v[4];
    const float offset[2] = {0.5f, -0.5f};
    WriteScreenQuad(v, -1.0f, -1.0f, 1.0f, 1.0f, 0x11223344u, offset, 640, 480);
    // The offsets have opposite signs and the sizes differ, so swapped axes would show up.
    const float dx = 1.0f / 640.0f, dz = -1.0f / 480.0f; // 2 px / W, 2 py / H
    const Vertex expected[4] = {{-1 - dx, 0, -1 - dz, 0x11223344u, 0, 1},
                                {1 - dx, 0, -1 - dz, 0x11223344u, 1, 1},
                                {1 - dx, 0, 1 - dz, 0x11223344u, 1, 0},
                                {-1 - dx, 0, 1 - dz, 0x11223344u, 0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].x, expected[i].x) << i;
        EXPECT_EQ(v[i].y, 0.0f);
        EXPECT_FLOAT_EQ(v[i].z, expected[i].z) << i;
        EXPECT_EQ(v[i].argb, expected[i].argb);
        EXPECT_EQ(v[i].u, expected[i].u);
        EXPECT_EQ(v[i].v, expected[i].v);
    }
    WriteScreenQuad(v, 0.25f, -0.5f, 0.75f, 0.5f, 0, offset, 0, 0); // no target: no offset
    // Corner 2 is (x1, z1), which must come through unchanged.
    EXPECT_EQ(v[2].x, 0.75f);
    EXPECT_EQ(v[2].z, 0.5f);
}

// Sets up the global drawer rather than a local one, since the draw functions look it up through
// GetBufferDraw.
class ScreenQuadsDrawTest : public GraphicsDeviceFixture
{
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        ASSERT_TRUE(tz::graphics::InitDynamicVertexBuffers());
        ASSERT_TRUE(tz::graphics::InitDynamicIndexBuffers());
        ASSERT_TRUE(tz::graphics::InitIndexRangePool());
        ASSERT_NE(BufferDrawCreate(), nullptr);
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        compat::d3d9::ClearCallLog();
    }
    void TearDown() override
    {
        mDevice->EndScene();
        BufferDrawDestroy();
        tz::graphics::DestroyIndexRangePool();
        tz::graphics::DestroyDynamicIndexBuffers();
        tz::graphics::DestroyDynamicVertexBuffers();
        GraphicsDeviceFixture::TearDown();
    }
};

TEST_F(ScreenQuadsDrawTest, AQuadIsTwoTrianglesOfFourVertices)
{
    cDrawStatistics stats;
    const float colour[4] = {1, 1, 1, 1};
    DrawFullscreenQuad(colour, &stats);
    const float position[2] = {0, 0}, size[2] = {0.5f, 0.5f};
    DrawScreenRect(nullptr, nullptr, colour, position, size, &stats);
    const auto draws = compat::d3d9::CallsNamed("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args[3], 4u); // vertices
    EXPECT_EQ(draws[0].args[5], 2u); // triangles
    // Each call draws its own four vertices at once, so nothing is merged: 4 + 4 vertices in two
    // draws.
    EXPECT_EQ(stats.mVertices, 8u);
    EXPECT_EQ(stats.mDrawCalls, 2u);
}

} // namespace

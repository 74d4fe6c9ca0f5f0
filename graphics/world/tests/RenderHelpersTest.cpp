/*
 * Checks helpers that change D3D9 render state: a cached sampler setter, two adjustments of the
 * view-projection matrix, the reset to defaults, the state colour and the packing of a float
 * colour. The state helpers work on the shared Driver(), and the tests read the result there or,
 * for what reached the device, from the device's call log and mirror. SetUp fills the matrix and
 * its transposed twin with known numbers and keeps a copy, so an adjustment can be compared with
 * the values before it.
 */
#include "GraphicsWorldFixture.h"

#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/renderer/RenderHelpers.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstring>

namespace {

using tz::graphics::Driver;

class RenderHelpersTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        AppPropertyList().SetBool(kPropHalfPixelOffset, false);
        // A view-projection with distinct entries and w = 1 in row 3.
        D3DMATRIX& m = Driver().camera.viewProjection;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m.m[r][c] = float(r * 4 + c + 1);
        // The helpers have to update both copies of the matrix, so the two must agree at the start
        // for ExpectTransposedAgrees to prove anything.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                Driver().camera.viewProjectionTransposed.m[c][r] = m.m[r][c];
        std::memcpy(&mBefore, &m, sizeof mBefore);
    }
    void TearDown() override
    {
        // HalfPixelOffset turns this property on; putting it back keeps the offset out of later
        // tests.
        AppPropertyList().SetBool(kPropHalfPixelOffset, false);
        GraphicsWorldFixture::TearDown();
    }
    void ExpectTransposedAgrees()
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(Driver().camera.viewProjectionTransposed.m[c][r], Driver().camera.viewProjection.m[r][c]);
    }

    D3DMATRIX mBefore{};
};

TEST_F(RenderHelpersTest, CachedSamplerStateReachesTheDeviceOnce)
{
    SetSamplerStateCached(2, D3DSAMP_MAXANISOTROPY, 7);
    // The cache must swallow the repeated value, which the call count of one below shows.
    SetSamplerStateCached(2, D3DSAMP_MAXANISOTROPY, 7);
    EXPECT_EQ(compat::d3d9::CallsNamed("SetSamplerState").size(), 1u);
    EXPECT_EQ(compat::d3d9::Mirror(mDevice).samplerStates[2][D3DSAMP_MAXANISOTROPY], 7u);
    EXPECT_TRUE(Driver().changed & tz::graphics::kChangedSamplerStates);
    tz::graphics::FlushRenderStates();
    EXPECT_EQ(compat::d3d9::Mirror(mDevice).samplerStates[2][D3DSAMP_MAXANISOTROPY], 7u) << "a flush keeps it";
}

TEST_F(RenderHelpersTest, DepthBias)
{
    ApplyDepthBias(0);
    EXPECT_EQ(std::memcmp(&Driver().camera.viewProjection, &mBefore, sizeof mBefore), 0);

    ApplyDepthBias(8388608); // 2^23 units: z moves by -w
    const D3DMATRIX& m = Driver().camera.viewProjection;
    for (int r = 0; r < 4; ++r) {
        // Column 3 yields w for row vectors, so in row 0 the z entry goes from 3 to 3 - 4 = -1.
        EXPECT_FLOAT_EQ(m.m[r][2], mBefore.m[r][2] - mBefore.m[r][3]) << r;
        EXPECT_EQ(m.m[r][0], mBefore.m[r][0]);
    }
    ExpectTransposedAgrees();
}

TEST_F(RenderHelpersTest, HalfPixelOffset)
{
    tz::graphics::Camera camera;
    tz::graphics::Camera::Init(&camera);
    tz::graphics::Raster target{};
    target.width = 640;
    target.height = 480;
    camera.SetTarget(0, &target);
    Driver().camera.current = &camera;

    ApplyHalfPixelOffset();
    EXPECT_EQ(std::memcmp(&Driver().camera.viewProjection, &mBefore, sizeof mBefore), 0) << "property off";

    AppPropertyList().SetBool(kPropHalfPixelOffset, true);
    ApplyHalfPixelOffset();
    const D3DMATRIX& m = Driver().camera.viewProjection;
    for (int r = 0; r < 4; ++r) {
        // In row 0, x becomes 1 - 4/640 = 0.99375 and y becomes 2 + 4/480, about 2.00833.
        EXPECT_FLOAT_EQ(m.m[r][0], mBefore.m[r][0] - mBefore.m[r][3] / 640.0f) << r;
        EXPECT_FLOAT_EQ(m.m[r][1], mBefore.m[r][1] + mBefore.m[r][3] / 480.0f) << r;
        EXPECT_EQ(m.m[r][2], mBefore.m[r][2]);
    }
    ExpectTransposedAgrees();
    // camera and target are locals, so the driver must drop the pointer before they go.
    Driver().camera.current = nullptr;
}

TEST_F(RenderHelpersTest, ResetGivesTheEngineDefaults)
{
    // Moves one stage off its default, so the reset has something to undo.
    SetSamplerStateCached(1, D3DSAMP_ADDRESSU, 3);
    ResetRenderStates();
    tz::graphics::FlushAllStates();
    const auto& mirror = compat::d3d9::Mirror(mDevice);
    for (uint32_t s = 0; s < 6; ++s)
        for (uint32_t a : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW})
            EXPECT_EQ(mirror.samplerStates[s][a], 2u) << s << " " << a;
    EXPECT_EQ(mirror.renderStates[D3DRS_CULLMODE], 2u);
}

TEST_F(RenderHelpersTest, StateColorMarksTheColourGroup)
{
    Driver().changed = 0;
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    SetStateColor(colour);
    EXPECT_EQ(Driver().requested.ff.colour[2], 0.75f);
    EXPECT_TRUE(Driver().changed & 0x10);
}

} // namespace

namespace {

// The input order is red, green, blue, alpha, while the result has alpha in its top byte: the
// first case gives FF, FF, 80, 00. Channels outside 0 to 1 clamp, so -1 becomes 0 and 2 becomes
// 255.
TEST(PackColorARGBTest, ClampsScalesAndRounds)
{
    struct Case
    {
        float colour[4];
        uint32_t expected;
    } cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, 0xFFFF8000u}, // 127.5 rounds up
        {{-1.0f, 2.0f, 0.2f, 0.0f}, 0x0000FF33u}, // 51
        {{0.1f, 0.3f, 1.0f, 0.5f}, 0x801A4DFFu},  // 25.5 -> 26, 76.5 -> 77, 127.5 -> 128
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackColorARGB(c.colour), c.expected) << std::hex << c.expected;
}

} // namespace

// The back buffer grab on the headless device (640 x 480, X8R8G8B8): the same size copies, any
// other size goes through the linearly filtered stretch.
#include "graphics/world/BackBufferGrab.h"

#include "graphics/world/tests/HeadlessDevice.h"

#include "compat/d3d9/d3d9.h"

#include <gtest/gtest.h>

#include <vector>

using OV::Graphics::cBackBufferGrabber;

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

class BackBufferGrab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartHeadlessDevice(mDevice));
        AttachBackBuffer(mDevice);
        // Left half red, right half blue.
        ASSERT_EQ(mDevice.device->GetRenderTarget(0, &mBack), D3D_OK);
        const RECT left{0, 0, 320, 480}, right{320, 0, 640, 480};
        ASSERT_EQ(mDevice.device->ColorFill(mBack, &left, kRed), D3D_OK);
        ASSERT_EQ(mDevice.device->ColorFill(mBack, &right, kBlue), D3D_OK);
    }
    void TearDown() override
    {
        mGrabber.Release();
        if (mBack)
            mBack->Release();
        DetachBackBuffer();
        StopHeadlessDevice(mDevice);
    }
    // The B, G, R bytes of a grabbed pixel as 0xRRGGBB.
    static uint32_t Rgb(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t x, uint32_t y)
    {
        const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }

    HeadlessDevice mDevice;
    IDirect3DSurface9* mBack = nullptr;
    cBackBufferGrabber mGrabber;
};

TEST_F(BackBufferGrab, TheRecordingSizeIsCopiedAndOthersStretched)
{
    struct Case
    {
        uint32_t mWidth, mHeight;
        bool mStretched;
        uint32_t mLastRed; // the last red column: the stretch keeps the halves apart
    };
    const Case cases[] = {{640, 480, false, 319}, {320, 240, true, 159}, {64, 48, true, 31}};
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(size_t(c.mWidth) * c.mHeight * 4, 0x55);
        ASSERT_TRUE(mGrabber.Grab(pixels.data(), c.mWidth, c.mHeight)) << c.mWidth;
        EXPECT_EQ(mGrabber.Stretched(), c.mStretched) << c.mWidth;
        for (uint32_t y : {0u, c.mHeight / 2, c.mHeight - 1}) {
            EXPECT_EQ(Rgb(pixels, c.mWidth, 0, y), 0xFF0000u) << c.mWidth;
            EXPECT_EQ(Rgb(pixels, c.mWidth, c.mLastRed, y), 0xFF0000u) << c.mWidth;
            EXPECT_EQ(Rgb(pixels, c.mWidth, c.mLastRed + 1, y), 0x0000FFu) << c.mWidth;
            EXPECT_EQ(Rgb(pixels, c.mWidth, c.mWidth - 1, y), 0x0000FFu) << c.mWidth;
        }
    }
}

TEST_F(BackBufferGrab, AStretchBlendsNeighboursLinearly)
{
    // Columns alternate black and white: a halving stretch samples between two of them.
    for (int32_t x = 0; x < 640; ++x) {
        const RECT column{x, 0, x + 1, 480};
        ASSERT_EQ(mDevice.device->ColorFill(mBack, &column, (x & 1) ? 0xFFFFFFFF : 0xFF000000), D3D_OK);
    }
    std::vector<uint8_t> pixels(320 * 240 * 4);
    ASSERT_TRUE(mGrabber.Grab(pixels.data(), 320, 240));
    // (0 + 255) / 2, within the rounding of the filter.
    for (uint32_t x : {0u, 100u, 319u})
        EXPECT_NEAR(int(pixels[(240 * 120 + x) * 4 + 1]), 128, 1) << x;
}

TEST_F(BackBufferGrab, WithoutADeviceNothingIsGrabbed)
{
    std::vector<uint8_t> pixels(16 * 16 * 4);
    EXPECT_FALSE(mGrabber.Grab(nullptr, nullptr, pixels.data(), 16, 16));
    EXPECT_FALSE(mGrabber.Grab(pixels.data(), 0, 16));
}

} // namespace

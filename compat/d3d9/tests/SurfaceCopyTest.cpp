// ColorFill, UpdateSurface, UpdateTexture and GetFrontBufferData on both back ends: on the
// Vulkan one they meet what draws and clears left on the device.
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using compat::d3d9::eRenderer;

// Runs each copy test once per back end, since the parameter is the renderer that SetUp puts into
// the shared configuration before it makes an 8 x 8 windowed device. The tests put known pixels in
// with Clear, ColorFill or Write, run the copy, and compare what Read returns with values computed
// in the test. Every interface a test obtains has to be released before its end, because TearDown
// checks the device's last reference and the leak report.
class SurfaceCopyTest : public ::testing::TestWithParam<eRenderer>
{
protected:
    void SetUp() override
    {
        // The configuration outlives a test, so it is reset here and again in TearDown to keep one
        // renderer choice from reaching the next test.
        compat::d3d9::ResetConfig();
        compat::d3d9::GetConfig().renderer = GetParam();
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = pp.BackBufferHeight = 8;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = 1;
        ASSERT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &mDevice), D3D_OK);
    }
    void TearDown() override
    {
        // A failed assertion in SetUp skips the test body but still runs TearDown, so either
        // pointer may be null here.
        if (mDevice) {
            EXPECT_EQ(mDevice->Release(), 0u);
        }
        if (mD3D)
            mD3D->Release();
        EXPECT_TRUE(compat::d3d9::LeakReport().empty());
        compat::d3d9::ResetConfig();
    }
    // Returns the pixels row by row without padding, for 4-byte formats only. A failed lock gives
    // an empty vector, so callers check the size before they index.
    static std::vector<uint32_t> Read(IDirect3DSurface9* s)
    {
        D3DSURFACE_DESC d{};
        s->GetDesc(&d);
        D3DLOCKED_RECT l{};
        std::vector<uint32_t> out;
        if (Failed(s->LockRect(&l, nullptr, D3DLOCK_READONLY)))
            return out;
        for (uint32_t y = 0; y < d.Height; ++y)
            for (uint32_t x = 0; x < d.Width; ++x) {
                uint32_t p;
                // Rows are Pitch bytes apart, which may be more than Width * 4.
                std::memcpy(&p, static_cast<const uint8_t*>(l.pBits) + y * l.Pitch + x * 4, 4);
                out.push_back(p);
            }
        s->UnlockRect();
        return out;
    }
    // Fills from the top left, width pixels to a row; the surface must be at least that wide. A
    // failed lock ends only this helper, not the calling test, though the failure is recorded.
    static void Write(IDirect3DSurface9* s, const std::vector<uint32_t>& pixels, uint32_t width)
    {
        D3DLOCKED_RECT l{};
        ASSERT_EQ(s->LockRect(&l, nullptr, 0), D3D_OK);
        for (size_t i = 0; i < pixels.size(); ++i)
            std::memcpy(static_cast<uint8_t*>(l.pBits) + (i / width) * l.Pitch + (i % width) * 4, &pixels[i], 4);
        s->UnlockRect();
    }

    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
};

TEST_P(SurfaceCopyTest, ColorFillAndUpdateSurfaceLandOnWhatTheClearLeft)
{
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &back), D3D_OK);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF101010u, 1.0f, 0), D3D_OK);
    // Right and bottom are exclusive: this covers x 1 to 3 of row 2 alone.
    const RECT fill{1, 2, 4, 3};
    ASSERT_EQ(mDevice->ColorFill(back, &fill, 0xFFABCDEFu), D3D_OK);
    // A 4 x 4 system-memory picture; its inner 2 x 2 goes to (5, 5).
    IDirect3DSurface9* picture = nullptr;
    ASSERT_EQ(mDevice->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &picture, nullptr), D3D_OK);
    std::vector<uint32_t> values(16);
    // Each pixel holds its own index, so a copy from the wrong offset shows up as a wrong number.
    for (uint32_t i = 0; i < 16; ++i)
        values[i] = 0xFF000000u | i;
    Write(picture, values, 4);
    const RECT inner{1, 1, 3, 3};
    ASSERT_EQ(mDevice->UpdateSurface(picture, &inner, back, 5, 5), D3D_OK);
    const std::vector<uint32_t> pixels = Read(back);
    ASSERT_EQ(pixels.size(), 64u);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            uint32_t want = 0xFF101010u;
            if (x >= 1 && x < 4 && y == 2)
                want = 0xFFABCDEFu;
            // Source (1, 1) lands on (5, 5), so the source position is the target's minus 4: (5,
            // 5) wants 1 * 4 + 1 = 5 and (6, 6) wants 2 * 4 + 2 = 10.
            if (x >= 5 && x < 7 && y >= 5 && y < 7)
                want = 0xFF000000u | ((y - 4) * 4 + (x - 4));
            // The top byte of X8R8G8B8 carries no meaning, so it is forced to 0xFF before
            // comparing.
            EXPECT_EQ(pixels[y * 8 + x] | 0xFF000000u, want) << x << "," << y;
        }
    // Refused: outside the destination, from a default-pool surface, a rectangle past the fill's surface.
    EXPECT_EQ(mDevice->UpdateSurface(picture, nullptr, back, 6, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->UpdateSurface(back, nullptr, back, 0, 0), D3DERR_INVALIDCALL);
    const RECT outside{6, 6, 9, 9};
    EXPECT_EQ(mDevice->ColorFill(back, &outside, 0), D3DERR_INVALIDCALL);
    // A fill of a system-memory surface is refused too, even with no rectangle.
    EXPECT_EQ(mDevice->ColorFill(picture, nullptr, 0), D3DERR_INVALIDCALL);
    picture->Release();
    back->Release();
}

TEST_P(SurfaceCopyTest, UpdateTextureCopiesEveryLevel)
{
    IDirect3DTexture9 *staging = nullptr, *target = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr), D3D_OK);
    for (uint32_t level = 0; level < 2; ++level) {
        IDirect3DSurface9* s = nullptr;
        ASSERT_EQ(staging->GetSurfaceLevel(level, &s), D3D_OK);
        const uint32_t edge = 4 >> level;
        // Level 0 is 4 x 4 of 0x11111111 and level 1 is 2 x 2 of 0x22222222, so a skipped or
        // swapped level is noticed.
        Write(s, std::vector<uint32_t>(edge * edge, 0x11111111u * (level + 1)), edge);
        s->Release();
    }
    ASSERT_EQ(mDevice->UpdateTexture(staging, target), D3D_OK);
    for (uint32_t level = 0; level < 2; ++level) {
        IDirect3DSurface9* s = nullptr;
        ASSERT_EQ(target->GetSurfaceLevel(level, &s), D3D_OK);
        const std::vector<uint32_t> got = Read(s);
        EXPECT_EQ(got, std::vector<uint32_t>(got.size(), 0x11111111u * (level + 1))) << "level " << level;
        // The comparison above sizes its expectation from what was read, so an empty read would
        // pass it; this check catches that.
        EXPECT_EQ(got.size(), size_t((4 >> level) * (4 >> level)));
        s->Release();
    }
    EXPECT_EQ(mDevice->UpdateTexture(target, staging), D3DERR_INVALIDCALL); // the pools the wrong way round
    IDirect3DTexture9* other = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &other, nullptr), D3D_OK);
    EXPECT_EQ(mDevice->UpdateTexture(staging, other), D3DERR_INVALIDCALL); // another size
    other->Release();
    staging->Release();
    target->Release();
}

TEST_P(SurfaceCopyTest, GetFrontBufferDataGivesThePresentedPictureWithAlpha)
{
    // The clear's alpha is 0, yet the copy must read 0xFF: the back buffer format has no alpha,
    // and the front buffer data comes out opaque.
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00123456u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(mDevice->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->GetFrontBufferData(0, copy), D3D_OK);
    EXPECT_EQ(Read(copy), std::vector<uint32_t>(64, 0xFF123456u));
    IDirect3DSurface9* small = nullptr;
    ASSERT_EQ(mDevice->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &small, nullptr), D3D_OK);
    // A 4 x 4 destination cannot take the 8 x 8 picture.
    EXPECT_EQ(mDevice->GetFrontBufferData(0, small), D3DERR_INVALIDCALL);
    // The device has one swap chain, number 0.
    EXPECT_EQ(mDevice->GetFrontBufferData(1, copy), D3DERR_INVALIDCALL);
    small->Release();
    copy->Release();
}

// A reset to another size makes new implicit surfaces: their pixels are those drawn after the
// reset at the new size, and the back end keeps no image of the old ones (the Vulkan device
// holds as many images after each reset as after the first frame).
TEST_P(SurfaceCopyTest, AResetToAnotherSizeLeavesNoImageOfTheOldBackBuffer)
{
    const auto frame = [this](D3DCOLOR colour) {
        EXPECT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
        EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    };
    frame(0xFF102030u);
    const size_t images = compat::d3d9::VulkanImageCount(mDevice);
    // The device starts at 8, so every reset changes the size: growing, shrinking, then growing
    // again.
    for (uint32_t size : {16u, 8u, 16u})
    {
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = pp.BackBufferHeight = size;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = 1;
        ASSERT_EQ(mDevice->Reset(&pp), D3D_OK) << size;
        // Size 16 gives 0xFF102030 and size 8 gives 0xFF081018, so pixels kept from the reset
        // before would not match.
        const D3DCOLOR colour = 0xFF000000u | size * 0x010203u;
        frame(colour);
        IDirect3DSurface9* back = nullptr;
        ASSERT_EQ(mDevice->GetRenderTarget(0, &back), D3D_OK);
        EXPECT_EQ(Read(back), std::vector<uint32_t>(size * size, colour)) << size;
        // Direct3D 9 refuses a Reset while the caller still holds a back buffer reference, so this
        // must go before the next round.
        back->Release();
        EXPECT_EQ(compat::d3d9::VulkanImageCount(mDevice), images) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, SurfaceCopyTest, ::testing::Values(eRenderer::kRecord, eRenderer::kVulkan),
                         [](const auto& info) { return info.param == eRenderer::kRecord ? "Record" : "Vulkan"; });

} // namespace

/*
 * Draws hand-made 4:2:0 frames through VideoRenderer_Texture onto the in-memory screen and
 * inspects what arrives there: quads, texels, and lock and unlock counts. Open comes first because
 * it creates the texture and picks the material; the tests then change offsets, material or lock
 * behaviour before DrawFrame. The release callback shows when the renderer gives a frame back.
 */
#include "sharing/movie/VideoRendererTexture.h"

#include "sharing/movie/tests/support/FakeMovieScreen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Movie;

// A planar 4:2:0 renderable of one luma value and one chroma pair.
struct cYuvFrame
{
    // The three planes lie back to back in one buffer, each chroma plane a quarter of the luma: 16
    // x 8 gives 128 + 32 + 32 = 192 bytes.
    cYuvFrame(uint32_t width, uint32_t height, uint8_t y, uint8_t u, uint8_t v)
    {
        const size_t luma = size_t(width) * height;
        mBytes.assign(luma, y);
        mBytes.insert(mBytes.end(), luma / 4, u);
        mBytes.insert(mBytes.end(), luma / 4, v);
        // Taken after the inserts, which may move the bytes. A copy of this struct would still
        // point into the source's buffer, so frames are used in place.
        mRenderable.mpData[0] = mBytes.data();
        mRenderable.mDataSize[0] = uint32_t(mBytes.size());
        mRenderable.mWidth = width;
        mRenderable.mHeight = height;
        mRenderable.mFormat = kFormatYuv420;
        mRenderable.mBottomUp = 1;
    }
    std::vector<uint8_t> mBytes;
    VideoRenderable mRenderable;
};

struct cReleases
{
    // Static so that it fits a plain callback; user brings back the cReleases object given to
    // SetReleaseCallback.
    static void Count(VideoRenderable* r, void* user) { static_cast<cReleases*>(user)->mReleased.push_back(r); }
    std::vector<VideoRenderable*> mReleased;
};

TEST(VideoRendererTexture, DrawsThePlacedQuadBeforeThePixelCentreOffsets)
{
    MovieTest::cFakeMovieScreen screen;
    VideoRenderer_Texture output(&screen);
    ASSERT_TRUE(output.Open(nullptr, 640, 480));
    EXPECT_EQ(output.Material(), screen.FindMaterial(VideoRenderer_Texture::kGeneric2DMaterial));
    cReleases releases;
    output.SetReleaseCallback(&cReleases::Count, &releases);
    output.SetOffsetX(160.0f);
    output.SetOffsetY(0.0f);
    // 640 x 1.5 = 960, so the quad runs from x 160 to 1120; its height is 480 x 1.5 = 720.
    output.SetScaleX(1.5f);
    output.SetScaleY(1.5f);
    cYuvFrame frame(640, 480, 16, 128, 128);
    output.DrawFrame(&frame.mRenderable);
    ASSERT_EQ(screen.mQuads.size(), 1u);
    const MovieQuadVertex* q = screen.mQuads[0].mVertices;
    // Corners 160, 0, 1120, 720, each moved by the centre offsets (-0.5); bottom-up rows flip v.
    EXPECT_FLOAT_EQ(q[0].mX, 159.5f);
    EXPECT_FLOAT_EQ(q[0].mY, -0.5f);
    EXPECT_FLOAT_EQ(q[3].mX, 1119.5f);
    EXPECT_FLOAT_EQ(q[3].mY, 719.5f);
    EXPECT_FLOAT_EQ(q[0].mV, 1.0f);
    EXPECT_FLOAT_EQ(q[3].mV, 0.0f);
    EXPECT_FLOAT_EQ(q[3].mU, 1.0f);
    EXPECT_EQ(releases.mReleased, std::vector<VideoRenderable*>{&frame.mRenderable});
}

// Y 128, U 200, V 50 by the formula with each term rounded: Yc = [1.164 x 112] = 130;
// B = 130 + [2.018 x 72] = 275 -> 255; G = 130 + [-0.391 x 72] + [-0.813 x -78] = 130 - 28 + 63
// = 165; R = 130 + [1.596 x -78] = 130 - 124 = 6.
TEST(VideoRendererTexture, WithoutAMaterialTheTextureIsUpdatedAndNoQuadIsDrawn)
{
    MovieTest::cFakeMovieScreen screen;
    VideoRenderer_Texture output(&screen);
    ASSERT_TRUE(output.Open(nullptr, 16, 8));
    // Has to follow Open, which sets a material itself, as the first test checks.
    output.SetMaterial(nullptr);
    cReleases releases;
    output.SetReleaseCallback(&cReleases::Count, &releases);
    cYuvFrame frame(16, 8, 128, 200, 50);
    output.DrawFrame(&frame.mRenderable);
    EXPECT_TRUE(screen.mQuads.empty());
    EXPECT_EQ(screen.mLocks, 1);
    EXPECT_EQ(screen.mUnlocks, 1);
    EXPECT_EQ(releases.mReleased.size(), 1u);
    for (uint32_t y : {0u, 7u})
        for (uint32_t x : {0u, 15u})
        {
            const uint8_t* t = screen.Texel(x, y);
            EXPECT_EQ(std::vector<uint8_t>(t, t + 4), (std::vector<uint8_t>{255, 165, 6, 255})) << x << "," << y;
        }
    // The pitch's padding is left alone.
    EXPECT_EQ(screen.Texel(16, 0)[0], 0xCD);
}

TEST(VideoRendererTexture, AFailedLockKeepsThePreviousPictureAndStillDraws)
{
    MovieTest::cFakeMovieScreen screen;
    VideoRenderer_Texture output(&screen);
    ASSERT_TRUE(output.Open(nullptr, 16, 8));
    screen.mRefuseLock = true;
    cYuvFrame frame(16, 8, 235, 128, 128);
    output.DrawFrame(&frame.mRenderable);
    EXPECT_EQ(screen.mQuads.size(), 1u);
    // This luma of 235 would have written 255, so 0xCD shows that the texture was not touched.
    EXPECT_EQ(screen.Texel(0, 0)[0], 0xCD);
}

} // namespace

/*
 * Checks where a glyph cache places bitmaps in its textures, how it converts their pixels and when
 * it forgets them. Start builds a cache whose options are set before Init, Add pushes an opaque
 * bitmap through AddGlyph, and Position turns the returned texture coordinates back into pixels to
 * compare with hand-computed places. Order matters inside a test, since each placed glyph moves
 * the fill of its column or row for the next. The last test leaves the fixture aside and works one
 * cache from two threads.
 */
#include "text/layout/GlyphCache.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using namespace ZoText;

namespace {

struct Placed
{
    float x, y;
};

// The pixel position of a cached glyph.
Placed Position(const CachedGlyph& glyph)
{
    const float size = float(glyph.mTexture->Size());
    return {glyph.mUMin * size, glyph.mVMin * size};
}

class GlyphCacheTest : public ::testing::Test
{
protected:
    // Replaces the cache, so a test may call it repeatedly and reuse glyph ids. The default size
    // has to be set before Init, which creates the textures with it. Init takes the maximum number
    // of textures first and the number to create at once second; equal values leave no room for
    // growth.
    void Start(uint32_t size, uint32_t format = 8, uint32_t textures = 1)
    {
        mCache = std::make_unique<MemoryGlyphCache>(nullptr, format);
        mCache->SetOption(GlyphCache::kOptionDefaultSize, int32_t(size));
        mCache->Init(textures, textures);
    }
    // Adds an 8-bit glyph of font 1 whose rows are w bytes apart with no padding. When the glyph
    // is expected to be refused, the returned value is just a default CachedGlyph and must not go
    // to Position, which dereferences its texture.
    CachedGlyph Add(uint16_t glyph, uint32_t w, uint32_t h, bool expectPlaced = true)
    {
        std::vector<uint8_t> pixels(size_t(w) * h, 0xFF);
        CachedGlyph out;
        EXPECT_EQ(mCache->AddGlyph(1, glyph, pixels.data(), w, h, w, 8, &out), expectPlaced) << w << "x" << h;
        return out;
    }
    std::unique_ptr<MemoryGlyphCache> mCache;
};

} // namespace

TEST_F(GlyphCacheTest, NarrowGlyphsFillTheColumnsAndWideOnesTheRows)
{
    Start(512);
    // The order of the cases is part of the test: the second lands at y 12 because the first
    // filled its column. A glyph must be narrower than its column, so width 3 fits the column of 4
    // but width 4 moves on to the column of 8.
    const struct
    {
        uint32_t w, h;
        float x, y;
    } cases[] = {
        {3, 10, 0, 0},   // first column (width 4)
        {3, 10, 0, 12},  // 10 + spacing 1 rounded to 12
        {4, 10, 4, 0},   // as wide as column 0: the next column (width 8)
        {30, 30, 108, 0} // wider than every column: the row area after 4+8+12+12+16+16+20+20
    };
    uint16_t id = 1;
    for (const auto& c : cases) {
        const Placed p = Position(Add(id++, c.w, c.h));
        EXPECT_EQ(p.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.y) << c.w << "x" << c.h;
    }
    CachedGlyph found;
    ASSERT_TRUE(mCache->GetGlyph(1, 4, &found));
    // The coordinates enclose the bitmap alone, without spacing: 108 + 30 = 138 across and 0 + 30
    // down.
    EXPECT_FLOAT_EQ(found.mUMax, 138.0f / 512.0f);
    EXPECT_FLOAT_EQ(found.mVMax, 30.0f / 512.0f);
}

TEST_F(GlyphCacheTest, AFullRowStartsTheNextBelowItsTallestGlyphRoundedTo4)
{
    Start(160); // the row area is 160 - 108 = 52 wide
    // One pixel wider than the row area, so it is refused. The refusal must not move the row's
    // fill, as the next glyph still lands at 108, 0.
    Add(1, 53, 10, false);
    const Placed a = Position(Add(2, 24, 10));
    EXPECT_EQ(a.x, 108.0f);
    EXPECT_EQ(a.y, 0.0f);
    const Placed b = Position(Add(3, 24, 14)); // 108 + 24 + 1 rounded to 136; 136 + 24 fits
    EXPECT_EQ(b.x, 136.0f);
    EXPECT_EQ(b.y, 0.0f);
    const Placed c = Position(Add(4, 24, 5)); // 164 + 24 passes 160
    EXPECT_EQ(c.x, 108.0f);
    EXPECT_EQ(c.y, 16.0f); // 0 + the tallest 14 + 1 rounded up to 16
}

TEST_F(GlyphCacheTest, AColumnFilledPastTheSizeByTheSpacingTakesNoMoreGlyphs)
{
    Start(64);
    mCache->SetOption(GlyphCache::kOptionSpacing, 3);
    // 62 + 3 = 65, rounded up to 68 in a texture 64 high. The height left is then negative; taken
    // as an unsigned 64 - 68 it would wrap to a huge number and let the next glyph in below the
    // texture.
    EXPECT_EQ(Position(Add(1, 3, 62)).y, 0.0f); // the column's fill becomes 68, past the size
    const Placed next = Position(Add(2, 3, 2));
    EXPECT_EQ(next.x, 4.0f); // the second column, not below the texture
    EXPECT_EQ(next.y, 0.0f);
}

TEST_F(GlyphCacheTest, SmallTexturesBecome64AndNewOnesAreClear)
{
    Start(16, 8, 2);
    GlyphTexture* texture = mCache->GetTexture(0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Size(), 64u);
    EXPECT_EQ(texture->Stride(), 64u);
    EXPECT_EQ(texture->mGeneration, 1u);
    // The row area begins after the columns whatever the size, here past the right edge of a 64
    // wide texture, which leaves no place for wide glyphs.
    EXPECT_EQ(texture->mRowX, 108u);
    EXPECT_EQ(mCache->GetTextureCount(), 2u);
    EXPECT_EQ(mCache->AddTexture(nullptr, false), nullptr); // the maximum is 2
}

TEST_F(GlyphCacheTest, ClearTextureDropsOnlyItsOwnGlyphs)
{
    Start(128, 8, 2);
    GlyphTexture* first = mCache->GetTexture(0);
    GlyphTexture* second = mCache->GetTexture(1);
    Add(1, 3, 10);
    // Closing the first texture by hand sends the next glyph to the second, so that each holds one
    // glyph without having to be filled.
    first->mOpen = 0;
    Add(2, 3, 10);
    CachedGlyph out;
    ASSERT_TRUE(mCache->GetGlyph(1, 2, &out));
    EXPECT_EQ(out.mTexture, second);
    EXPECT_EQ(first->Data()[0], 0xFF);

    EXPECT_TRUE(mCache->ClearTexture(first));
    EXPECT_FALSE(mCache->GetGlyph(1, 1, &out));
    EXPECT_TRUE(mCache->GetGlyph(1, 2, &out));
    EXPECT_EQ(first->mGeneration, 2u);
    EXPECT_EQ(first->mColumnFill[0], 0u);
    EXPECT_EQ(first->Data()[0], 0x00);

    // Removal goes by font and not by texture: glyph 2 goes although its texture was never
    // cleared.
    mCache->RemoveFontGlyphs(1);
    EXPECT_FALSE(mCache->GetGlyph(1, 2, &out));
}

TEST_F(GlyphCacheTest, AutoGrowAddsATextureWhenAllAreFull)
{
    // Start is not used because it creates its textures up front. Here up to two are allowed and
    // none exists, so the first glyph can only be placed if the cache adds a texture itself.
    mCache = std::make_unique<MemoryGlyphCache>(nullptr, 8);
    mCache->SetOption(GlyphCache::kOptionDefaultSize, 64);
    mCache->SetOption(GlyphCache::kOptionAutoGrow, 1);
    mCache->Init(2, 0);
    EXPECT_EQ(mCache->GetTextureCount(), 0u);
    Add(1, 3, 10);
    EXPECT_EQ(mCache->GetTextureCount(), 1u);
    EXPECT_EQ(mCache->Shutdown(), 0u);
    EXPECT_EQ(mCache->GetTextureCount(), 0u);
}

TEST_F(GlyphCacheTest, OneBitGlyphsKeepATransparentBackground)
{
    const struct
    {
        // Set and background pixels are both white and differ in alpha alone. Format 33 has alpha
        // in the low byte of the 32-bit value, format 32 in the high byte.
        uint32_t format, set, clear;
    } cases[] = {{33, 0xFFFFFFFFu, 0xFFFFFF00u}, {32, 0xFFFFFFFFu, 0x00FFFFFFu}};
    for (const auto& c : cases) {
        Start(64, c.format);
        // The leftmost pixel is the highest bit: 0xA0 is 1010 0000, so pixels 0 and 2 of the first
        // row are set. Each row starts on a new byte, hence the pitch of 1.
        const uint8_t bits[2] = {0xA0, 0x80}; // rows 1010 and 1000
        CachedGlyph out;
        ASSERT_TRUE(mCache->AddGlyph(1, 1, bits, 4, 2, 1, 1, &out));
        const Placed p = Position(out);
        const GlyphTexture* texture = mCache->GetTexture(0);
        const auto pixel = [&](uint32_t x, uint32_t y) {
            uint32_t v;
            std::memcpy(&v, texture->Data() + (size_t(p.y) + y) * texture->Stride() + (size_t(p.x) + x) * 4, 4);
            return v;
        };
        EXPECT_EQ(pixel(0, 0), c.set) << c.format;
        EXPECT_EQ(pixel(1, 0), c.clear) << c.format;
        EXPECT_EQ(pixel(2, 0), c.set) << c.format;
        EXPECT_EQ(pixel(1, 1), c.clear) << c.format;
    }
}

TEST_F(GlyphCacheTest, EightBitGlyphsInAlphaAnd32BitTextures)
{
    Start(64, 32);
    const uint8_t alpha[2] = {0x40, 0xC0};
    CachedGlyph out;
    ASSERT_TRUE(mCache->AddGlyph(1, 1, alpha, 2, 1, 2, 8, &out));
    const GlyphTexture* texture = mCache->GetTexture(0);
    uint32_t v[2];
    std::memcpy(v, texture->Data(), 8); // the glyph sits at (0, 0)
    // The source byte becomes the alpha over white: 0x40 gives 0x40FFFFFF.
    EXPECT_EQ(v[0], 0x40FFFFFFu);
    EXPECT_EQ(v[1], 0xC0FFFFFFu);
}

TEST_F(GlyphCacheTest, Dxt3BlocksDecodeToTheSourceAlpha)
{
    Start(64, 3);
    // An 8 x 8 glyph of four uniformly coloured quarters with a ramp of alpha; the texture
    // rows hold 64 / 4 blocks of 16 bytes.
    const uint32_t colours[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu};
    std::vector<uint32_t> source(64);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            source[y * 8 + x] = (uint32_t((y * 8 + x) * 4) << 24) | colours[(y / 4) * 2 + x / 4];
    CachedGlyph out;
    ASSERT_TRUE(mCache->AddGlyph(1, 1, source.data(), 8, 8, 32, 32, &out));
    const GlyphTexture* texture = mCache->GetTexture(0);
    ASSERT_EQ(texture->Stride(), 256u);
    const Placed p = Position(out);
    // The stride spans a row of blocks, not of pixels. Dividing by 4 relies on glyphs starting at
    // multiples of 4, which the column widths and rounded heights provide.
    const uint8_t* origin = texture->Data() + uint32_t(p.y) / 4 * texture->Stride() + uint32_t(p.x) / 4 * 16;
    for (uint32_t by = 0; by < 2; ++by)
        for (uint32_t bx = 0; bx < 2; ++bx) {
            uint8_t rgba[64];
            squish::Decompress(rgba, origin + by * texture->Stride() + bx * 16, squish::kDxt3);
            for (uint32_t i = 0; i < 16; ++i) {
                const uint32_t s = source[(by * 4 + i / 4) * 8 + bx * 4 + i % 4];
                // DXT3 stores 4 bits of alpha, expanded by 17. For by 1, bx 0, i 5 the source
                // index is 41 and the alpha 164 (0xA4): its high nibble 10 decodes to 170.
                EXPECT_EQ(rgba[i * 4 + 3], (s >> 28) * 17) << bx << by << i;
                EXPECT_EQ(rgba[i * 4 + 0], (s >> 16) & 0xFF);
                EXPECT_EQ(rgba[i * 4 + 1], (s >> 8) & 0xFF);
                EXPECT_EQ(rgba[i * 4 + 2], s & 0xFF);
            }
        }
    // A cleared block is white and fully transparent.
    uint8_t clear[64];
    squish::Decompress(clear, texture->Data() + 15 * 16, squish::kDxt3);
    EXPECT_EQ(clear[0], 0xFF);
    EXPECT_EQ(clear[3], 0x00);
}

// Fonts register their glyphs while other threads look glyphs up and add them: the table
// changes only under the cache's lock (ThreadSanitizer runs this with the "tsan" label).
TEST(GlyphCacheThreads, TheTableChangesUnderTheLock)
{
    MemoryGlyphCache cache(nullptr, 8);
    cache.SetOption(GlyphCache::kOptionDefaultSize, 256);
    cache.Init(1, 1);
    GlyphTexture* texture = cache.GetTexture(0);
    // Holds the setter back until this thread is ready too, so that the two loops overlap.
    std::atomic<bool> go{false};
    std::thread setter([&] {
        while (!go.load()) {
        }
        for (uint16_t g = 0; g < 4000; ++g)
            cache.SetGlyph(7, g, CachedGlyph{texture, 0, 0, 0, 0});
        // Removing the font and registering 0 to 99 again fixes the final table whatever the
        // interleaving: 99 is present and 100 absent.
        cache.RemoveFontGlyphs(7);
        for (uint16_t g = 0; g < 100; ++g)
            cache.SetGlyph(7, g, CachedGlyph{texture, 0, 0, 0, 0});
    });
    go.store(true);
    const uint8_t pixel = 0xFF;
    uint32_t found = 0;
    for (uint16_t g = 0; g < 4000; ++g) {
        CachedGlyph out;
        found += cache.GetGlyph(7, g, &out) ? 1 : 0;
        // Font 8 keeps these additions apart from the removal of font 7, while both still change
        // the same table.
        cache.AddGlyph(8, g % 64, &pixel, 1, 1, 1, 8, &out);
    }
    // The last two lookups need the setter finished. The count of hits before this point depends
    // on timing, so only its bound is checked.
    setter.join();
    EXPECT_LE(found, 4000u);
    CachedGlyph out;
    EXPECT_TRUE(cache.GetGlyph(7, 99, &out));
    EXPECT_FALSE(cache.GetGlyph(7, 100, &out));
}

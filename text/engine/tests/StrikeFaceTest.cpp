// The strike face that fontTools writes (tests/support/make_strike_face.py): every glyph of
// every strike (12 and 15 ppem, depths 1, 2, 4 and 8, index formats 1 to 5, image formats 1,
// 2, 5, 6, 7 and the composites 8 and 9) read through the embedded-bitmap path, its metrics and
// pixels against the images the script wrote; and the scaling record that draws 11 ppem from
// the 12 strike.
#include "text/engine/EmbeddedBitmaps.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontStream.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

// One "strike" line of strikes.expected, with the fields in the order of the words on the line.
struct ExpectedStrike
{
    int ppem, depth, ascender, descender, widthMax;
};

// One "glyph" line of strikes.expected. The pixels are row by row from the top with no padding, so
// pixel (x, y) is at y * width + x. The vertical half of metrics is compared only where big is
// nonzero.
struct ExpectedGlyph
{
    int ppem, depth, glyph, imageFormat, big, height, width;
    int metrics[6]; // horiBearingX, horiBearingY, horiAdvance, vertBearingX, vertBearingY, vertAdvance
    std::vector<int> pixels;
};

// Reads a big-endian value without a bounds check: the caller makes sure that four bytes are
// there, as the loop condition in Table does for a whole directory record.
uint32_t Read32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The table's bytes from the sfnt directory; empty when the face has none.
Bytes Table(const Bytes& face, const char* tag)
{
    if (face.size() < 12)
        return {};
    const uint32_t count = uint32_t(face[4]) << 8 | face[5];
    for (uint32_t i = 0; i < count && 12 + 16 * (i + 1) <= face.size(); ++i) {
        const size_t record = 12 + 16 * i;
        if (Read32(face, record) != Tag(tag))
            continue;
        const uint32_t offset = Read32(face, record + 8), length = Read32(face, record + 12);
        // The sum is made in 64 bits because it could wrap in 32: offset 0xFFFFFFF0 with length
        // 0x20 would come to 0x10 and pass the check.
        if (uint64_t(offset) + length > face.size())
            return {};
        return Bytes(face.begin() + offset, face.begin() + offset + length);
    }
    return {};
}

// Loads the three bitmap tables and the expected values once per test, then lends opened tables to
// each check through With. The tests compare what the engine returns with the parsed lines.
class StrikeFaceTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        const Bytes face = ReadFile(FixturePath("strikes.ttf"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // tables being present and on the counts checked at the end.
        ASSERT_FALSE(face.empty()) << FixturePath("strikes.ttf");
        mLocation = Table(face, "EBLC");
        mData = Table(face, "EBDT");
        mScaling = Table(face, "EBSC");
        ASSERT_FALSE(mLocation.empty());
        ASSERT_FALSE(mData.empty());
        ASSERT_FALSE(mScaling.empty());
        std::ifstream in(FixturePath("strikes.expected"));
        std::string line;
        // The first word selects the kind of line, and lines of another kind are skipped. The
        // words after it are read by position, so the script and this loop have to agree on their
        // order.
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "strike") {
                ExpectedStrike k{};
                words >> k.ppem >> k.depth >> k.ascender >> k.descender >> k.widthMax;
                mStrikes.push_back(k);
            } else if (kind == "glyph") {
                ExpectedGlyph g{};
                words >> g.ppem >> g.depth >> g.glyph >> g.imageFormat >> g.big >> g.height >> g.width;
                for (int& m : g.metrics)
                    words >> m;
                // The pixel count is not stored: numbers are taken until the line runs out.
                for (int v; words >> v;)
                    g.pixels.push_back(v);
                mGlyphs.push_back(g);
            }
        }
        // Two sizes in four depths make 8 strikes, each with 9 glyphs. The exact counts keep a
        // cut-off expectation file from passing with fewer comparisons.
        ASSERT_EQ(mStrikes.size(), 8u);
        ASSERT_EQ(mGlyphs.size(), 8u * 9u);
    }

    // Runs check on the opened tables (any depth with depth 0, else only strikes of that depth).
    template <class tCheck>
    void With(uint8_t depth, tCheck check)
    {
        // Everything is opened and freed inside Run, so an error raised by the engine at any step
        // shows up as a nonzero result here.
        EXPECT_EQ(Run([&] {
                      FontStream* location = Stream(mLocation);
                      FontStream* data = Stream(mData);
                      FontStream* scaling = Stream(mScaling);
                      EmbeddedBitmaps* tables = EmbeddedBitmaps_Open(mMem, false, location);
                      BitmapScaling* scale = EmbeddedBitmaps_ReadScaling(mMem, scaling);
                      // A failed open still reaches check with a null pointer, so a check has to
                      // assert on it before use.
                      if (tables)
                          tables->wantedDepth = depth;
                      // A fatal assertion in check returns only from check, so the release calls
                      // below still run. The tables are freed before the streams they were read
                      // from.
                      check(tables, scale, data);
                      EmbeddedBitmaps_Free(tables);
                      EmbeddedBitmaps_FreeScaling(mMem, scale);
                      FontStream_Release(scaling, nullptr);
                      FontStream_Release(data, nullptr);
                      FontStream_Release(location, nullptr);
                  }),
                  0);
    }

    Bytes mLocation, mData, mScaling;
    std::vector<ExpectedStrike> mStrikes;
    std::vector<ExpectedGlyph> mGlyphs;
};

// Reads one pixel of a returned image. Level 0 packs eight pixels to a byte, leftmost in the top
// bit: x = 10 is bit 5 of byte 1. Other levels use a byte per pixel. Rows are stride bytes apart,
// and the caller keeps x and y inside the image.
int Pixel(const BitmapGlyphImage& img, int32_t level, int x, int y)
{
    const uint8_t* row = img.bitmap + y * img.stride;
    return level == 0 ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x];
}

} // namespace

TEST_F(StrikeFaceTest, EveryGlyphMatchesTheWrittenImage)
{
    // The tables are opened anew for each glyph with its own depth wanted, because four strikes
    // share each size and the size alone would not tell which one is meant.
    for (const ExpectedGlyph& g : mGlyphs)
        With(uint8_t(g.depth), [&](EmbeddedBitmaps* t, BitmapScaling* scaling, FontStream* data) {
            const std::string where = "glyph " + std::to_string(g.glyph) + " at " + std::to_string(g.ppem) +
                                      " ppem, depth " + std::to_string(g.depth);
            ASSERT_NE(t, nullptr);
            // All eight strikes stay in the table whatever depth is wanted; the depth only narrows
            // which of them is chosen.
            ASSERT_EQ(t->strikeCount, 8u);
            BitmapGlyphLocation at{};
            ASSERT_TRUE(EmbeddedBitmaps_Locate(t, scaling, uint16_t(g.glyph), uint8_t(g.ppem), uint8_t(g.ppem), &at))
                << where;
            EXPECT_EQ(at.imageFormat, g.imageFormat) << where;
            EXPECT_EQ(at.bitDepth, g.depth) << where;
            EXPECT_EQ(at.strikeX, g.ppem) << where;
            // The stored values (level -1), one-bit rows for a depth-1 strike (level 0), and the
            // 2-bit steps 0, 42, 84, 126 at level 126.
            std::vector<int32_t> levels = {-1};
            if (g.depth == 1)
                levels.push_back(0);
            if (g.depth == 2)
                levels.push_back(126);
            for (const int32_t level : levels) {
                BitmapGlyphImage img{};
                ASSERT_TRUE(EmbeddedBitmaps_GetBitmap(t, scaling, at, data, level, true, 0, &img)) << where;
                EXPECT_EQ(img.height, g.height) << where;
                EXPECT_EQ(img.width, g.width) << where;
                EXPECT_EQ(img.horiBearingX, g.metrics[0]) << where;
                EXPECT_EQ(img.horiBearingY, g.metrics[1]) << where;
                EXPECT_EQ(img.horiAdvance, g.metrics[2]) << where;
                // Glyphs without big metrics have no vertical values of their own in the strike,
                // so nothing is claimed about them.
                if (g.big) {
                    EXPECT_EQ(img.vertBearingX, g.metrics[3]) << where;
                    EXPECT_EQ(img.vertBearingY, g.metrics[4]) << where;
                    EXPECT_EQ(img.vertAdvance, g.metrics[5]) << where;
                }
                ASSERT_NE(img.bitmap, nullptr) << where;
                // The size checks above do not stop the test, so this one keeps a wrong size from
                // indexing outside the image or the expected pixels.
                if (img.height == g.height && img.width == g.width)
                    for (int y = 0; y < g.height; ++y)
                        for (int x = 0; x < g.width; ++x) {
                            const int stored = g.pixels[size_t(y * g.width + x)];
                            // At level 126 the four 2-bit values are spread evenly in steps of 126
                            // / 3 = 42, so a stored 3 becomes 126. The other levels return the
                            // stored value.
                            EXPECT_EQ(Pixel(img, level, x, y), level == 126 ? stored * 42 : stored)
                                << where << " level " << level << " pixel " << x << ", " << y;
                        }
                EmbeddedBitmaps_FreeBitmap(mMem, &img);
            }
            // Metrics only: the same box and no image.
            BitmapGlyphImage box{};
            ASSERT_TRUE(EmbeddedBitmaps_GetBitmap(t, scaling, at, data, -1, false, 0, &box)) << where;
            EXPECT_EQ(box.bitmap, nullptr) << where;
            EXPECT_EQ(box.height, g.height) << where;
            EXPECT_EQ(box.width, g.width) << where;
            EmbeddedBitmaps_FreeBitmap(mMem, &box);
        });
}

TEST_F(StrikeFaceTest, StrikeLineMetrics)
{
    // Each strike is asked for at its own size, so the stored line metrics come back unscaled.
    // Both directions are passed, but only the horizontal one is compared.
    for (const ExpectedStrike& k : mStrikes)
        With(uint8_t(k.depth), [&](EmbeddedBitmaps* t, BitmapScaling* scaling, FontStream*) {
            ScaledLineMetrics h{}, v{};
            ASSERT_TRUE(EmbeddedBitmaps_LineMetrics(t, scaling, uint8_t(k.ppem), uint8_t(k.ppem), &h, &v));
            EXPECT_EQ(h.ascender, k.ascender) << k.ppem << " ppem, depth " << k.depth;
            EXPECT_EQ(h.descender, k.descender) << k.ppem << " ppem, depth " << k.depth;
            EXPECT_EQ(h.widthMax, k.widthMax) << k.ppem << " ppem, depth " << k.depth;
        });
}

TEST_F(StrikeFaceTest, ScalingRecordDrawsElevenFromTwelve)
{
    // Depth 0 accepts any strike, so the choice falls to the first that fits the size.
    With(0, [&](EmbeddedBitmaps* t, BitmapScaling* scaling, FontStream* data) {
        ASSERT_NE(scaling, nullptr);
        const BitmapStrike* k = EmbeddedBitmaps_ChooseStrike(t, scaling, 11, 11);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->ppemX, 12);
        EXPECT_EQ(k->bitDepth, 1); // the first 12 strike
        EXPECT_EQ(EmbeddedBitmaps_ChooseStrike(t, scaling, 13, 13), nullptr); // no record, no nearest
        // (11 x value + 6) / 12 of the 12 strike's 10, -3 and 11.
        ScaledLineMetrics h{}, v{};
        ASSERT_TRUE(EmbeddedBitmaps_LineMetrics(t, scaling, 11, 11, &h, &v));
        // (110 + 6) / 12 is 9, and the width (121 + 6) / 12 is 10. The descender is (-33 + 6) / 12
        // = -2.25, which integer division cuts toward zero to -2, where rounding down would give
        // -3.
        EXPECT_EQ(h.ascender, 9);
        EXPECT_EQ(h.descender, -2);
        EXPECT_EQ(h.widthMax, 10);
        // Glyph 1 at 11 ppem comes from the 12 strike: its stored pixels unscaled at level -1.
        BitmapGlyphLocation at{};
        ASSERT_TRUE(EmbeddedBitmaps_Locate(t, scaling, 1, 11, 11, &at));
        // The location keeps both the size asked for and the size of the strike that serves it;
        // their ratio, 11 to 12, is what scales the metrics.
        EXPECT_EQ(at.requestedX, 11);
        EXPECT_EQ(at.strikeX, 12);
        // The comparison relies on the first glyph line being glyph 1 of a 12 ppem strike, so the
        // two assertions below check this before its pixels are used.
        const ExpectedGlyph& g = mGlyphs.front();
        ASSERT_EQ(g.glyph, 1);
        ASSERT_EQ(g.ppem, 12);
        BitmapGlyphImage img{};
        ASSERT_TRUE(EmbeddedBitmaps_GetBitmap(t, scaling, at, data, -1, true, 0, &img));
        ASSERT_EQ(img.height, g.height);
        ASSERT_EQ(img.width, g.width);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                EXPECT_EQ(Pixel(img, -1, x, y), g.pixels[size_t(y * g.width + x)]) << x << ", " << y;
        EmbeddedBitmaps_FreeBitmap(mMem, &img);
        // One-bit and scaled to 11: the strike's bearings and advance scaled with the size.
        ASSERT_TRUE(EmbeddedBitmaps_GetBitmap(t, scaling, at, data, 0, false, 0, &img));
        // Adding 6, half of the divisor, rounds a positive advance to the nearest whole pixel: an
        // advance of 10 would become 116 / 12 = 9.
        EXPECT_EQ(img.horiAdvance, (11 * g.metrics[2] + 6) / 12);
        EmbeddedBitmaps_FreeBitmap(mMem, &img);
    });
}

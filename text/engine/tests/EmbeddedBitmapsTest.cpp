// Embedded bitmap location and scaling tables spelled out byte by byte as the sfnt formats lay
// them out: strikes at 12 and 15 ppem, every index subtable format, and damaged records.
#include "text/engine/EmbeddedBitmaps.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/GlyphScaler.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

struct Subtable
{
    uint16_t first, last;
    Bytes body; // from the index format on
    bool outside = false; // the entry points past the table's end
};

struct Strike
{
    uint8_t ppem, depth;
    std::vector<Subtable> subtables;
    uint16_t first, last;
    int8_t ascender = 10, descender = -3, caretNumerator = 1, caretDenominator = 1, minAfterBL = 0;
    uint8_t widthMax = 9;
};

Bytes Header(uint16_t indexFormat, uint16_t imageFormat, uint32_t imageDataOffset)
{
    Bytes b;
    Put16(b, indexFormat);
    Put16(b, imageFormat);
    Put32(b, imageDataOffset);
    return b;
}

Bytes LineMetrics(const Strike& k)
{
    return {uint8_t(k.ascender), uint8_t(k.descender), k.widthMax, uint8_t(k.caretNumerator), uint8_t(k.caretDenominator),
            0, 0, 0, 0, uint8_t(k.minAfterBL), 0, 0};
}

Bytes Location(const std::vector<Strike>& strikes, uint32_t version = 0x00020000)
{
    Bytes out;
    Put32(out, version);
    Put32(out, uint32_t(strikes.size()));
    uint32_t arrays = uint32_t(8 + 48 * strikes.size());
    std::vector<Bytes> blocks;
    for (const Strike& k : strikes) {
        Bytes array, tables;
        const uint32_t arraySize = uint32_t(8 * k.subtables.size());
        for (const Subtable& t : k.subtables) {
            Put16(array, t.first);
            Put16(array, t.last);
            Put32(array, t.outside ? 0x10000 : arraySize + uint32_t(tables.size()));
            tables.insert(tables.end(), t.body.begin(), t.body.end());
        }
        Put32(out, arrays);
        Put32(out, uint32_t(array.size() + tables.size()));
        Put32(out, uint32_t(k.subtables.size()));
        Put32(out, 0);
        const Bytes m = LineMetrics(k);
        out.insert(out.end(), m.begin(), m.end());
        out.insert(out.end(), m.begin(), m.end());
        Put16(out, k.first);
        Put16(out, k.last);
        out.insert(out.end(), {k.ppem, k.ppem, k.depth, 1});
        array.insert(array.end(), tables.begin(), tables.end());
        arrays += uint32_t(array.size());
        blocks.push_back(array);
    }
    for (const Bytes& b : blocks)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

Bytes BigMetrics() { return {5, 4, 0, 5, 5, 0xFE, 0, 6}; }

// Strike 12: glyphs 1-2 (format 1, offsets 0, 8, 8: glyph 2 has no image), 3 (format 2,
// 10-byte images), 5-4 (backwards: dropped). Strike 15: 1-2 (format 3), 6-9 (format 4 with
// glyphs 6 and 8), 10-12 (format 5 with 10 and 12), one entry past the table. Strike 0: dropped.
std::vector<Strike> Strikes()
{
    Strike twelve{12, 1, {}, 1, 5};
    Bytes f1 = Header(1, 1, 100);
    for (uint32_t o : {0u, 8u, 8u})
        Put32(f1, o);
    Bytes f2 = Header(2, 5, 200);
    Put32(f2, 10);
    const Bytes big = BigMetrics();
    f2.insert(f2.end(), big.begin(), big.end());
    twelve.subtables = {{1, 2, f1}, {3, 3, f2}, {5, 4, Header(1, 1, 300)}};
    Strike fifteen{15, 2, {}, 1, 12};
    Bytes f3 = Header(3, 1, 400);
    for (uint16_t o : {4, 12, 20})
        Put16(f3, o);
    Put16(f3, 0); // padding to 32 bits
    Bytes f4 = Header(4, 1, 500);
    Put32(f4, 2);
    for (uint16_t v : {6, 0, 8, 6, 0, 14})
        Put16(f4, v);
    Bytes f5 = Header(5, 5, 600);
    Put32(f5, 7);
    f5.insert(f5.end(), big.begin(), big.end());
    Put32(f5, 2);
    Put16(f5, 10);
    Put16(f5, 12);
    fifteen.subtables = {{1, 2, f3}, {6, 9, f4}, {10, 12, f5}, {13, 13, Header(1, 1, 0), true}};
    Strike none{0, 1, {{1, 1, f1}}, 1, 1};
    return {twelve, fifteen, none};
}

// An 'EBSC' table with one record: 11 ppem stands in for by 12.
Bytes Scaling()
{
    Bytes out;
    Put32(out, 0x00020000);
    Put32(out, 1);
    for (int i = 0; i < 24; ++i)
        Put8(out, 0);
    out.insert(out.end(), {11, 11, 12, 12});
    return out;
}

class EmbeddedBitmapsTest : public EngineTest
{
protected:
    template <class tCheck>
    void With(const Bytes& location, bool allowNearest, tCheck check)
    {
        const Bytes scaling = Scaling();
        EXPECT_EQ(Run([&] {
                      FontStream* s = Stream(location);
                      FontStream* e = Stream(scaling);
                      EmbeddedBitmaps* tables = EmbeddedBitmaps_Open(mMem, allowNearest, s);
                      BitmapScaling* scale = EmbeddedBitmaps_ReadScaling(mMem, e);
                      check(tables, scale);
                      EmbeddedBitmaps_Free(tables);
                      EmbeddedBitmaps_FreeScaling(mMem, scale);
                      FontStream_Release(e, nullptr);
                      FontStream_Release(s, nullptr);
                  }),
                  0);
    }
};

} // namespace

TEST_F(EmbeddedBitmapsTest, StrikesAndDamagedRecordsDropped)
{
    With(Location(Strikes()), true, [](EmbeddedBitmaps* t, BitmapScaling*) {
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->strikeCount, 2u); // the ppem 0 strike is dropped
        EXPECT_EQ(t->strikes[0].ppemX, 12);
        EXPECT_EQ(t->strikes[0].indexCount, 2u); // the backwards range is dropped
        EXPECT_EQ(t->strikes[1].indexCount, 3u); // so is the subtable past the table
    });
}

TEST_F(EmbeddedBitmapsTest, StrikeChoice)
{
    const struct { uint8_t request; bool nearest; int chosen; } cases[] = {
        {12, false, 12}, {15, false, 15}, {13, true, 15}, // 15 costs 2 + 2, 12 costs 4 + 4
        {13, false, 0}, {11, false, 12},                  // 11 stands in for by 12
        {20, true, 15}, {1, true, 12},
    };
    for (const auto& c : cases)
        With(Location(Strikes()), c.nearest, [&](EmbeddedBitmaps* t, BitmapScaling* scaling) {
            const BitmapStrike* k = EmbeddedBitmaps_ChooseStrike(t, scaling, c.request, c.request);
            EXPECT_EQ(k ? k->ppemX : 0, c.chosen) << int(c.request);
        });
}

TEST_F(EmbeddedBitmapsTest, LineMetricsScaleToTheRequest)
{
    With(Location(Strikes()), true, [](EmbeddedBitmaps* t, BitmapScaling* scaling) {
        ScaledLineMetrics h{}, v{};
        ASSERT_TRUE(EmbeddedBitmaps_LineMetrics(t, scaling, 13, 13, &h, &v));
        // From the 15 strike: (13 x value + 7) / 15.
        EXPECT_EQ(h.ascender, 9);   // 137 / 15
        EXPECT_EQ(h.descender, -2); // -32 / 15
        EXPECT_EQ(h.widthMax, 8);   // 124 / 15
        // The caret pair (1, 1) doubles while it stays within 0xFFFF.
        EXPECT_EQ(h.caretSlopeNumerator, 0x8000);
        EXPECT_EQ(h.caretSlopeDenominator, 0x8000);
        EXPECT_EQ(v.ascender, 9);
        ASSERT_TRUE(EmbeddedBitmaps_LineMetrics(t, scaling, 12, 12, &h, &v));
        EXPECT_EQ(h.ascender, 10);
    });
    // A positive descender with a negative minimum after the baseline turns round.
    std::vector<Strike> strikes = Strikes();
    strikes[0].descender = 3;
    strikes[0].minAfterBL = -3;
    With(Location(strikes), false, [](EmbeddedBitmaps* t, BitmapScaling* scaling) {
        ScaledLineMetrics h{}, v{};
        ASSERT_TRUE(EmbeddedBitmaps_LineMetrics(t, scaling, 12, 12, &h, &v));
        EXPECT_EQ(h.descender, -3);
        EXPECT_EQ(v.descender, -3);
        EXPECT_FALSE(EmbeddedBitmaps_LineMetrics(t, scaling, 14, 14, &h, &v));
    });
}

TEST_F(EmbeddedBitmapsTest, GlyphLocationsOfEveryIndexFormat)
{
    const struct { uint8_t ppem; uint16_t glyph; bool found; uint32_t offset, length; uint16_t imageFormat; bool metrics; } cases[] = {
        {12, 1, true, 100, 8, 1, false}, // format 1
        {12, 2, false, 0, 0, 0, false},  // equal offsets: no image
        {12, 3, true, 200, 10, 5, true}, // format 2
        {12, 5, false, 0, 0, 0, false},  // its subtable was dropped
        {15, 2, true, 412, 8, 1, false}, // format 3
        {15, 6, true, 500, 6, 1, false}, // format 4
        {15, 8, true, 506, 8, 1, false},
        {15, 7, false, 0, 0, 0, false},
        {15, 12, true, 607, 7, 5, true}, // format 5: second in its list
        {15, 11, false, 0, 0, 0, false},
        {15, 13, false, 0, 0, 0, false}, // past the table
        {15, 40, false, 0, 0, 0, false}, // outside the strike
        {11, 1, true, 100, 8, 1, false}, // through the scaling table
    };
    for (const auto& c : cases)
        With(Location(Strikes()), false, [&](EmbeddedBitmaps* t, BitmapScaling* scaling) {
            BitmapGlyphLocation at{};
            ASSERT_EQ(EmbeddedBitmaps_Locate(t, scaling, c.glyph, c.ppem, c.ppem, &at), c.found)
                << int(c.ppem) << " " << c.glyph;
            if (!c.found)
                return;
            EXPECT_EQ(at.offset, c.offset) << c.glyph;
            EXPECT_EQ(at.length, c.length) << c.glyph;
            EXPECT_EQ(at.imageFormat, c.imageFormat) << c.glyph;
            EXPECT_EQ(at.hasMetrics, c.metrics) << c.glyph;
            EXPECT_EQ(at.requestedX, c.ppem);
            if (c.metrics) {
                EXPECT_EQ(at.metrics.horiAdvance, 5);
            }
        });
}

TEST_F(EmbeddedBitmapsTest, OtherVersionsGiveNoStrikes)
{
    With(Location(Strikes(), 0x00010000), true, [](EmbeddedBitmaps* t, BitmapScaling*) { EXPECT_EQ(t, nullptr); });
}

namespace {

// Data tables for decoding: images at the offsets a location names.
struct Data
{
    Bytes bytes = Bytes(4, 0); // the version word
    uint32_t Add(const Bytes& image)
    {
        const uint32_t at = uint32_t(bytes.size());
        bytes.insert(bytes.end(), image.begin(), image.end());
        return at;
    }
};

BitmapGlyphLocation At(uint32_t offset, uint16_t format, uint8_t depth, uint8_t strike = 12, uint8_t requested = 12)
{
    BitmapGlyphLocation at{};
    at.offset = offset;
    at.imageFormat = format;
    at.bitDepth = depth;
    at.strikeX = at.strikeY = strike;
    at.requestedX = at.requestedY = requested;
    return at;
}

class BitmapDecodeTest : public EngineTest
{
protected:
    // The strikes that components are located in.
    std::vector<Strike> mStrikes = Strikes();

    // Decodes at from data with tables of mStrikes (by default strike 12 holds glyph 1 at
    // component, one-bit).
    std::vector<int> Pixels(const Data& data, const BitmapGlyphLocation& at, int32_t level, uint16_t flags = 0,
                            int32_t* width = nullptr, int32_t* height = nullptr, bool* found = nullptr)
    {
        std::vector<int> out;
        EXPECT_EQ(Run([&] {
                      FontStream* s = Stream(data.bytes);
                      const Bytes location = Location(mStrikes);
                      FontStream* l = Stream(location);
                      EmbeddedBitmaps* tables = EmbeddedBitmaps_Open(mMem, false, l);
                      BitmapGlyphImage image{};
                      const bool ok = EmbeddedBitmaps_GetBitmap(tables, nullptr, at, s, level, true, flags, &image);
                      if (found)
                          *found = ok;
                      if (ok) {
                          for (int32_t y = 0; y < image.height; ++y)
                              for (int32_t x = 0; x < image.width; ++x) {
                                  const uint8_t* line = image.bitmap + y * image.stride;
                                  out.push_back(level == 0 ? (line[x >> 3] >> (7 - (x & 7))) & 1 : line[x]);
                              }
                          if (width)
                              *width = image.width;
                          if (height)
                              *height = image.height;
                      }
                      EmbeddedBitmaps_FreeBitmap(mMem, &image);
                      EmbeddedBitmaps_Free(tables);
                      FontStream_Release(l, nullptr);
                      FontStream_Release(s, nullptr);
                  }),
                  0);
        return out;
    }
};

} // namespace

TEST_F(BitmapDecodeTest, DepthsToLevels)
{
    Data data;
    // Format 2 (small metrics, bit-aligned), 2 bits: 0 1 2 3 in one byte.
    const uint32_t two = data.Add({1, 4, 0, 1, 4, 0x1B});
    // Format 1 (byte-aligned), 4 bits: 15 and 8.
    const uint32_t four = data.Add({1, 2, 0, 1, 2, 0xF8});
    EXPECT_EQ(Pixels(data, At(two, 2, 2), 126), (std::vector<int>{0, 42, 84, 126}));
    EXPECT_EQ(Pixels(data, At(two, 2, 2), 255), (std::vector<int>{0, 85, 170, 255}));
    EXPECT_EQ(Pixels(data, At(two, 2, 2), 0), (std::vector<int>{0, 0, 1, 1})); // the depth's top bit
    EXPECT_EQ(Pixels(data, At(two, 2, 2), -1), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Pixels(data, At(four, 1, 4), 126), (std::vector<int>{126, 68}));
    EXPECT_EQ(Pixels(data, At(four, 1, 4), 200), (std::vector<int>{255, 136}));
}

TEST_F(BitmapDecodeTest, BitAlignedRowsContinueByteAlignedRowsRestart)
{
    Data data;
    // 3 x 2 one-bit: rows 101 and 011.
    const uint32_t bitAligned = data.Add({2, 3, 0, 2, 3, 0xAC}); // 101 011 00
    const uint32_t byteAligned = data.Add({2, 3, 0, 2, 3, 0xA0, 0x60});
    const std::vector<int> expected = {255, 0, 255, 0, 255, 255};
    EXPECT_EQ(Pixels(data, At(bitAligned, 2, 1), 255), expected);
    EXPECT_EQ(Pixels(data, At(byteAligned, 1, 1), 255), expected);
    // Big metrics (format 7) take the same rows after their eight bytes.
    const uint32_t big = data.Add({2, 3, 0, 2, 3, 0, 0, 3, 0xAC});
    EXPECT_EQ(Pixels(data, At(big, 7, 1), 255), expected);
}

TEST_F(BitmapDecodeTest, CompositeComponentsDrawAtTheirOffsets)
{
    // The tables' strike 12 glyph 1 lies at data offset 100 (format 1): a 2 x 1 one-bit image,
    // both pixels set. The composite (format 8) is 3 x 1 with that component at x = -1: its
    // first column is dropped.
    Data data;
    data.bytes.resize(100, 0);
    data.Add({1, 2, 0, 1, 2, 0xC0, 0, 0});
    const uint32_t composite = data.Add({1, 3, 0, 1, 3, 0, 0, 1, 0, 1, 0xFF, 0});
    EXPECT_EQ(Pixels(data, At(composite, 8, 1), 0), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(Pixels(data, At(composite, 8, 1), 126), (std::vector<int>{126, 0, 0}));
}

TEST_F(BitmapDecodeTest, ACompositeOfMoreThanItsBudgetOfPartsIsRefused)
{
    // Strike 12's glyph 1 is a 1 x 1 composite (format 8 at data offset 100) of glyph 1 twice:
    // 2 parts at the first level, 4 at the next, ..., 131070 over the 16 levels, far past the
    // 256 one glyph may take, so it gives no bitmap.
    Bytes index = Header(1, 8, 100);
    for (uint32_t o : {0u, 16u})
        Put32(index, o);
    mStrikes = {Strike{12, 1, {{1, 1, index}}, 1, 1}};
    Data data;
    data.bytes.resize(100, 0);
    const uint32_t self = data.Add({1, 1, 0, 1, 1, 0, 0, 2, 0, 1, 0, 0, 0, 1, 0, 0});
    bool found = true;
    EXPECT_TRUE(Pixels(data, At(self, 8, 1), 255, 0, nullptr, nullptr, &found).empty());
    EXPECT_FALSE(found);
}

TEST_F(BitmapDecodeTest, ScaledToTheRequestByNearestNeighbour)
{
    // A 1 x 12 8-bit column of 0, 10, ..., 110 from strike 12 at 11 ppem: 11 rows, source row
    // k = ceil((6 + 12k) / 11) - 1, which skips row 6.
    Data data;
    Bytes image = {12, 1, 0, 12, 1};
    for (int i = 0; i < 12; ++i)
        image.push_back(uint8_t(10 * i));
    const uint32_t at = data.Add(image);
    int32_t width = 0, height = 0;
    EXPECT_EQ(Pixels(data, At(at, 1, 8, 12, 11), 255, 0, &width, &height),
              (std::vector<int>{0, 10, 20, 30, 40, 50, 70, 80, 90, 100, 110}));
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 11);
    // Raw output is never scaled; flag 0x1000 triples the width.
    EXPECT_EQ(Pixels(data, At(at, 1, 8, 12, 11), -1).size(), 12u);
    EXPECT_EQ(Pixels(data, At(at, 1, 8), 255, 0x1000, &width, &height).size(), 36u);
    EXPECT_EQ(width, 3);
}

TEST_F(BitmapDecodeTest, DataOutsideTheTableGivesNoBitmap)
{
    Data data;
    const uint32_t cut = data.Add({4, 4, 0, 4, 4, 0xFF}); // 16 bits wanted, 8 there
    bool found = true;
    EXPECT_TRUE(Pixels(data, At(cut, 2, 1), 255, 0, nullptr, nullptr, &found).empty());
    EXPECT_FALSE(found);
    EXPECT_TRUE(Pixels(data, At(5000, 1, 1), 255, 0, nullptr, nullptr, &found).empty());
    EXPECT_FALSE(found);
}

namespace {

// A face whose strikes at 12 and 15 ppem draw glyph 1 (12: a 2 x 1 one-bit image at data offset
// 100), with empty outline glyphs when withOutlines.
Bytes StrikeFace(bool withOutlines)
{
    Data data;
    data.bytes.resize(100, 0);
    data.Add({1, 2, 0, 1, 2, 0xC0, 0, 0});
    std::map<std::string, Bytes> tables = {{"head", HeadTable(1024, 1)},
                                           {"maxp", MaxpTable(13)},
                                           {"hhea", HheaTable(800, -200, 0, 13)},
                                           {"hmtx", Bytes(52, 0)},
                                           {"EBLC", Location(Strikes())},
                                           {"EBDT", data.bytes}};
    if (withOutlines) {
        Bytes loca;
        for (int i = 0; i < 14; ++i)
            Put32(loca, 0);
        tables["loca"] = loca;
        tables["glyf"] = Bytes(4, 0);
    }
    return BuildSfnt(tables);
}

} // namespace

TEST_F(EmbeddedBitmapsTest, TheRendererTakesStrikeImages)
{
    for (const bool withOutlines : {true, false}) {
        const Bytes face = StrikeFace(withOutlines);
        int error = -1;
        FontObject* font = Open(face, kFontKindTrueType, &error);
        ASSERT_EQ(error, 0) << withOutlines;
        GlyphScaler* scaler = GlyphScaler_New(mMem, font, &error);
        ASSERT_EQ(error, 0);
        // The line metrics follow the strike chosen for the size: its (10, -3, 9) at 12, scaled
        // by (requested x value + strike / 2) / strike elsewhere; with no strike, 'hhea''s 800
        // units of 1,024 (800 x pixels x 64 in 16.16).
        const struct { int32_t pixels; bool strike; int32_t ascender, descender, widthMax; } cases[] = {
            {12, true, 10 << 16, -3 << 16, 9 << 16},
            // The nearest strike (12, scaled) only in a face without outlines: (110 + 6) / 12,
            // (-33 + 6) / 12, (99 + 6) / 12.
            {11, !withOutlines, withOutlines ? 800 * 11 * 64 : 9 << 16, withOutlines ? -200 * 11 * 64 : -2 << 16,
             withOutlines ? -1 : 8 << 16},
            // The nearest is 15, whose image lies past the data table; its metrics still hold:
            // (130 + 7) / 15, (-39 + 7) / 15, (117 + 7) / 15.
            {13, false, withOutlines ? 800 * 13 * 64 : 9 << 16, withOutlines ? -200 * 13 * 64 : -2 << 16,
             withOutlines ? -1 : 8 << 16},
        };
        for (const auto& c : cases) {
            const int32_t matrix[4] = {c.pixels << 16, 0, 0, c.pixels << 16};
            GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 1, &error);
            ASSERT_EQ(error, 0);
            EXPECT_EQ(scaler->horizontalLine.ascender.y, c.ascender) << c.pixels << " " << withOutlines;
            EXPECT_EQ(scaler->horizontalLine.descender.y, c.descender) << c.pixels << " " << withOutlines;
            if (c.widthMax >= 0) {
                EXPECT_EQ(scaler->horizontalLine.maxAdvance.x, c.widthMax) << c.pixels << " " << withOutlines;
            }
            GlyphScaler_RenderGlyph(scaler, 1, 0, 0, 0, kRenderImage | kRenderGlyphIndex, &error);
            ASSERT_EQ(error, 0);
            EXPECT_EQ(scaler->usedEmbeddedBitmap, c.strike ? 1 : 0) << c.pixels << " " << withOutlines;
            if (!c.strike)
                continue;
            // 2 x 1 at 12; at 11: (6 + 11 x 2) / 12 = 2 wide, (6 + 11) / 12 = 1 high.
            EXPECT_EQ(scaler->width, 2);
            EXPECT_EQ(scaler->height, 1);
            ASSERT_NE(scaler->image, nullptr);
            EXPECT_EQ(scaler->image[0], 0xC0);
            EXPECT_EQ(scaler->advanceX, (c.pixels == 12 ? 2 : (6 + 11 * 2) / 12) << 16);
        }
        GlyphScaler_Delete(scaler, &error);
        ASSERT_EQ(error, 0);
        Close(font);
    }
}

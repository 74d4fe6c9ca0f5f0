// The PFR reader on the fonts tools/make_pfr_fonts.py writes: version-0 outlines, compound
// glyphs, strike bitmaps and kerning against FreeType's PFR driver (FT_LOAD_NO_SCALE |
// FT_LOAD_NO_HINTING; FreeType numbers glyphs from 1, its glyph 0 repeating the first); the
// compact encoding's records and control values, the metrics and the damaged cases by hand.
#include "text/engine/CharacterMap.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/GlyphScaler.h"
#include "text/engine/Kerning.h"
#include "text/engine/PfrFont.h"
#include "text/engine/StemHinter.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

struct Points
{
    std::vector<int32_t> x, y, on, ends;
    bool operator==(const Points& o) const { return x == o.x && y == o.y && on == o.on && ends == o.ends; }
};

void PrintTo(const Points& p, std::ostream* out)
{
    for (size_t i = 0; i < p.x.size(); ++i)
        *out << " (" << p.x[i] << ',' << p.y[i] << (p.on[i] ? "" : " off") << ')';
}

struct Opened
{
    Bytes data;
    FontMemory* mem = nullptr;
    FontStream* stream = nullptr;
    FontObject* font = nullptr;
    int error = 0;
    Opened(Bytes bytes, int32_t index = 0) : data(std::move(bytes))
    {
        InstallHooks();
        mem = FontMemory_Create(&error, 501);
        stream = FontStream_NewMemory(mem, data.data(), uint32_t(data.size()), nullptr);
        font = FontObject_Open(mem, kFontKindPfr, index, stream, nullptr, nullptr, &error);
    }
    ~Opened()
    {
        if (!font)
            return;
        FontObject_Delete(font, nullptr);
        FontStream_Release(stream, nullptr);
        FontMemory_Destroy(mem);
    }
    Points Glyph(int32_t index)
    {
        Points p;
        int16_t advance = 0;
        GlyphRecord* g = FontObject_GetGlyph(font, index, 0, &advance, nullptr, &error);
        Glyph_ReverseContoursWithFlags(g);
        for (int32_t i = 0; i < g->pointCount; ++i) {
            p.x.push_back(g->fontX[i]);
            p.y.push_back(g->fontY[i]);
            p.on.push_back(g->onCurve[i]);
        }
        for (int32_t c = 0; c < g->contourCount; ++c)
            p.ends.push_back(g->endPoints[c]);
        Glyph_Release(g);
        return p;
    }
};

struct Reference
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    explicit Reference(const std::string& path)
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, path.c_str(), 0, &face);
    }
    ~Reference()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    Points Glyph(FT_UInt index, FT_Pos* advance)
    {
        Points p;
        EXPECT_EQ(FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
        const FT_Outline& o = face->glyph->outline;
        for (int i = 0; i < o.n_points; ++i) {
            p.x.push_back(int32_t(o.points[i].x));
            p.y.push_back(int32_t(o.points[i].y));
            p.on.push_back(FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON);
        }
        for (int c = 0; c < o.n_contours; ++c)
            p.ends.push_back(o.contours[c]);
        *advance = face->glyph->metrics.horiAdvance;
        return p;
    }
};

TEST(PfrFont, OutlinesMatchFreeType)
{
    // pfr-large: a maximum physical font size of 0x10000 (a third size byte in the logical font
    // record) and d = -1.0, read as 1.0: the same glyphs.
    for (const char* name : {"pfr-v0.pfr", "pfr-large.pfr"}) {
        const std::string path = FixturePath(name);
        Opened opened(ReadFile(path));
        ASSERT_EQ(opened.error, 0) << name;
        Reference reference(FixturePath("pfr-v0.pfr"));
        ASSERT_NE(reference.face, nullptr);
        ASSERT_EQ(opened.font->glyphCount + 1, reference.face->num_glyphs);
        int32_t points = 0;
        for (int32_t g = 0; g < opened.font->glyphCount; ++g) {
            FT_Pos advance = 0;
            const Points expected = reference.Glyph(FT_UInt(g + 1), &advance);
            EXPECT_EQ(opened.Glyph(g), expected) << name << " glyph " << g;
            EXPECT_EQ(FontObject_GetAdvanceWidth(opened.font, uint16_t(g)), advance) << name << " glyph " << g;
            points += int32_t(expected.x.size());
        }
        EXPECT_GT(points, 40);
        // Codes through the character records, kerning through the type-4 items.
        for (FT_ULong code : {0x41ul, 0x42ul, 0x66ul, 0x6Ful, 0x50ul})
            EXPECT_EQ(FontObject_CharToGlyph(opened.font, uint16_t(code), &opened.error) + (code == 0x50 ? 0 : 1),
                      FT_Get_Char_Index(reference.face, code));
        ASSERT_NE(opened.font->kerning, nullptr);
        for (const auto& [l, r] : {std::pair<int, int>{0, 1}, {1, 0}, {0, 2}}) {
            FT_Vector kern{};
            FT_Get_Kerning(reference.face, FT_UInt(l + 1), FT_UInt(r + 1), FT_KERNING_UNSCALED, &kern);
            EXPECT_EQ(Kerning_Find(opened.font->kerning->subtables[0].data, int16_t(l), int16_t(r)), kern.x);
        }
    }
}

TEST(PfrFont, StrikeBitmapsMatchFreeType)
{
    const std::string path = FixturePath("pfr-v0.pfr");
    Opened opened(ReadFile(path));
    ASSERT_EQ(opened.error, 0);
    Reference reference(path);
    ASSERT_EQ(FT_Set_Pixel_Sizes(reference.face, 12, 12), 0);
    // Glyphs 0, 1 and 2 (A, B, f) are packed bits, nibble runs and byte runs.
    for (int32_t g = 0; g < 3; ++g) {
        ASSERT_EQ(FT_Load_Glyph(reference.face, FT_UInt(g + 1), FT_LOAD_DEFAULT), 0);
        const FT_Bitmap& expected = reference.face->glyph->bitmap;
        ASSERT_EQ(reference.face->glyph->format, FT_GLYPH_FORMAT_BITMAP);
        PfrBitmap bitmap{};
        ASSERT_EQ(PfrFont::GetBitmapGlyph(opened.font->pfr, uint16_t(g), true, 12, 12, &bitmap), 1) << g;
        ASSERT_EQ(bitmap.width, int32_t(expected.width)) << g;
        ASSERT_EQ(bitmap.height, int32_t(expected.rows)) << g;
        int32_t ink = 0;
        for (int32_t r = 0; r < bitmap.height; ++r)
            for (int32_t c = 0; c < bitmap.width; ++c) {
                const bool ours = bitmap.bits[r * bitmap.rowBytes + c / 8] & (0x80 >> (c & 7));
                const bool theirs = expected.buffer[r * expected.pitch + c / 8] & (0x80 >> (c & 7));
                EXPECT_EQ(ours, theirs) << g << " row " << r << " column " << c;
                ink += ours;
            }
        EXPECT_GT(ink, 10);
        EXPECT_EQ(bitmap.left, reference.face->glyph->bitmap_left * 64) << g;
        EXPECT_EQ(bitmap.top, reference.face->glyph->bitmap_top * 64) << g;
        FontMemory_Free(opened.mem, bitmap.bits);
    }
    // Exactly 12 x 12: not 12 x 13; a glyph without a strike image has none.
    PfrBitmap none{};
    EXPECT_EQ(PfrFont::GetBitmapGlyph(opened.font->pfr, 0, true, 12, 13, &none), 0);
    EXPECT_EQ(PfrFont::GetBitmapGlyph(opened.font->pfr, 3, true, 12, 12, &none), 0);
    // Through the scaler at 12 pixels the strike serves the glyph.
    int error = 0;
    GlyphScaler* scaler = GlyphScaler_New(opened.mem, opened.font, &error);
    const int32_t matrix[4] = {12 << 16, 0, 0, 12 << 16};
    GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 1, &error);
    GlyphScaler_RenderGlyph(scaler, 0x41, 0, 0, 0, kRenderImage, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(scaler->usedEmbeddedBitmap, 1);
    EXPECT_EQ(scaler->width, 7);
    GlyphScaler_Delete(scaler, &error);
}

TEST(PfrFont, MetricsFromTheAuxiliaryDataOrTheEm)
{
    Opened v0(ReadFile(FixturePath("pfr-v0.pfr")));
    ASSERT_EQ(v0.error, 0);
    const PfrFont* pfr = v0.font->pfr;
    EXPECT_EQ(pfr->ascender, 780);
    EXPECT_EQ(pfr->descender, -210);
    EXPECT_EQ(pfr->lineGap, 90);
    EXPECT_EQ(pfr->maxSetWidth, 1150);
    EXPECT_EQ(pfr->auxFlag, 1);
    EXPECT_EQ(pfr->blueCount, 6);
    EXPECT_EQ(pfr->blueShift, (1000 * 459 + 0x8000) >> 16);
    EXPECT_EQ(pfr->snapVCount, 2);
    EXPECT_EQ(pfr->snapH[0], 85);
    char* name = PfrFont::CopyIdentification(v0.font->pfr);
    EXPECT_STREQ(name, "Test PFR Sans");
    FontMemory_Free(v0.mem, name);
    // No auxiliary metrics and no 'f' or 'g': three quarters and a quarter of the resolution.
    Opened compact(ReadFile(FixturePath("pfr-compact.pfr")));
    ASSERT_EQ(compact.error, 0);
    EXPECT_EQ(compact.font->pfr->ascender, 750);
    EXPECT_EQ(compact.font->pfr->descender, -250);
    EXPECT_EQ(compact.font->pfr->lineGap, 0);
}

TEST(PfrFont, CompactRecordsAndControlValues)
{
    Opened opened(ReadFile(FixturePath("pfr-compact.pfr")));
    ASSERT_EQ(opened.error, 0);
    const PfrFont* pfr = opened.font->pfr;
    ASSERT_EQ(pfr->characterCount, 4);
    // Flags 0 after the first record: codes 0, 1, 2, 3, each program after the one before.
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pfr->characters[i].code, i);
        EXPECT_EQ(pfr->setWidths[i], 400);
        if (i > 0) {
            EXPECT_EQ(pfr->characters[i].offset, pfr->characters[i - 1].offset + pfr->characters[i - 1].size);
        }
    }
    // Glyph 3: one x value (0x12) and three y values 0x34, +0x56, +0x78: the odd count repeats
    // the last, giving the stems (52, 138) and (258, 258).
    StemHinter* hinter = opened.font->stemHinter;
    int32_t units = 0;
    int16_t advance = 0;
    GlyphRecord* g = PfrFont::GetGlyph(opened.font->pfr, 3, &advance, &units, hinter);
    Glyph_Release(g);
    const StemHintList& y = hinter->lists[1];
    ASSERT_EQ(y.count, 2);
    EXPECT_EQ(y.items[0].lo, 52);
    EXPECT_EQ(y.items[0].hi, 138);
    EXPECT_EQ(y.items[1].lo, 258);
    EXPECT_EQ(y.items[1].hi, 258);
    EXPECT_EQ(units, 1000);
    StemHinter::ResetGlyph(hinter);
}

TEST(PfrFont, CompactOutlineCommands)
{
    // Glyph 2 of pfr-compact (tools/make_pfr_fonts.py, compact_outline), worked through by
    // hand with the control values x 100, 200 and y 50, 200:
    // - the opening move steps one value up on each axis: (100, 50);
    // - a line one y value up (200); x + 50 (a byte); y - 10 (a byte); x + 200 (three
    //   nibbles); y + 128 (three nibbles of 1, within a byte's range, so 1 x 256 and the byte
    //   -128); a line whose x nibble 3 gives -5;
    // - a move by x - 200 (three nibbles) and y - 128 (a byte outside -8..7): (145, 190);
    // - curve 7: its first point one x value up (200, 190); the second from the next x value
    //   on the way (none past 200) plus 20 and 10: (220, 200); the end from (220, the next y
    //   value, none past 200) plus 30: (220, 230);
    // - curve 13, table entry 11 (1365: nibbles less 8 on both axes): from the pen moved on by
    //   the last movement (0, 30), (220, 260) + (2, -4), then + (3, -2), then + (4, 1);
    // - curve 8: first one y value down (229, 200); the second from (229, the next y value on
    //   the way down, 50) with an x step of 6 that finds no value above 229 and y + 25; the end
    //   from (the next x value on the way, none above 229) two x values down: (100, 75);
    // - curve 15 (word 0x555): from (100, 75) moved on by (-129, 0), + (0, 0), + (1, -1),
    //   + (0, 2).
    Opened opened(ReadFile(FixturePath("pfr-compact.pfr")));
    ASSERT_EQ(opened.error, 0);
    Points expected;
    const int32_t points[][3] = {
        {100, 50, 1},  {100, 200, 1}, {150, 200, 1}, {150, 190, 1}, {350, 190, 1}, {350, 318, 1}, {345, 318, 1},
        {145, 190, 1}, {200, 190, 0}, {220, 200, 0}, {220, 230, 1}, {222, 256, 0}, {225, 254, 0}, {229, 255, 1},
        {229, 200, 0}, {229, 75, 0},  {100, 75, 1},  {-29, 75, 0}, {-28, 74, 0},  {-28, 76, 1},
    };
    for (const auto& p : points) {
        expected.x.push_back(p[0]);
        expected.y.push_back(p[1]);
        expected.on.push_back(p[2]);
    }
    expected.ends = {6, 19};
    EXPECT_EQ(opened.Glyph(2), expected);
    // The program cut three bytes short, inside its last curve, is damaged: the glyph comes
    opened.font->pfr->characters[2].size -= 3;
    EXPECT_TRUE(opened.Glyph(2).x.empty());
}

TEST(PfrFont, DamagedFonts)
{
    const Bytes good = ReadFile(FixturePath("pfr-v0.pfr"));
    ASSERT_FALSE(good.empty());
    // A logical font index past the directory: no characters, refused.
    {
        Opened past(good, 1);
        EXPECT_EQ(past.font, nullptr);
        EXPECT_EQ(past.error, kFontErrorBadData);
    }
    // An outline resolution of 0 (the physical font record starts at the header's offset 27).
    Bytes zero = good;
    const uint32_t physical = uint32_t(zero[27]) << 16 | uint32_t(zero[28]) << 8 | zero[29];
    zero[physical + 2] = zero[physical + 3] = 0;
    {
        Opened bad(zero);
        EXPECT_EQ(bad.font, nullptr);
        EXPECT_EQ(bad.error, kFontErrorBadData);
    }
    // No magic at all.
    Bytes magic = good;
    magic[0] = 'X';
    {
        Opened bad(magic);
        EXPECT_EQ(bad.font, nullptr);
        EXPECT_EQ(bad.error, kFontErrorBadData);
    }
    const uint32_t gps = uint32_t(good[35]) << 16 | uint32_t(good[36]) << 8 | good[37];
    // Glyph 0's line to the control values (x2, y0) names x value 9 of 3 (the byte at 35 of its
    // program, after its counts, values, extra items and move): the glyph is empty.
    Bytes index = good;
    ASSERT_EQ(index[gps + 34], 0x10);
    index[gps + 35] = 9;
    {
        Opened bad(index);
        ASSERT_EQ(bad.error, 0);
        EXPECT_TRUE(bad.Glyph(0).x.empty());
        EXPECT_FALSE(bad.Glyph(2).x.empty());
    }
    // Glyph 1 (a compound of glyph 0 and of 'o') made to name itself as its first element: the
    // nesting stops at eight levels, each adding one 'o' of 8 points (17 programs run, well
    // within the budget of 256).
    Bytes self = good;
    {
        Opened probe(good);
        const PfrCharacter b = probe.font->pfr->characters[1];
        const uint32_t at = gps + b.offset;
        ASSERT_EQ(self[at], 0x82);
        self[at + 6] = uint8_t(b.size);
        self[at + 7] = uint8_t(b.offset >> 8);
        self[at + 8] = uint8_t(b.offset);
    }
    {
        Opened nested(self);
        ASSERT_EQ(nested.error, 0);
        const Points p = nested.Glyph(1);
        EXPECT_EQ(p.x.size(), 64u);
        EXPECT_EQ(p.ends.size(), 8u);
        // Both elements naming the glyph: 511 programs over eight levels pass the budget of
        // 256, and the glyph is empty rather than multiplied.
        const PfrCharacter b = nested.font->pfr->characters[1];
        const uint32_t at = gps + b.offset;
        Bytes twice = self;
        twice[at + 18] = uint8_t(b.size);
        twice[at + 19] = uint8_t(b.offset >> 8);
        twice[at + 20] = uint8_t(b.offset);
        Opened doubled(twice);
        ASSERT_EQ(doubled.error, 0);
        EXPECT_TRUE(doubled.Glyph(1).x.empty());
        EXPECT_FALSE(doubled.Glyph(0).x.empty());
    }
    // Glyph programs cut short by the section size: the glyphs they lose are empty.
    Bytes cut = good;
    cut[32] = cut[33] = 0;
    cut[34] = 20; // the section is 20 bytes: only the start of glyph 0's program
    {
        Opened shortened(cut);
        ASSERT_EQ(shortened.error, 0);
        EXPECT_TRUE(shortened.Glyph(0).x.empty());
        EXPECT_TRUE(shortened.Glyph(4).x.empty());
    }
}

} // namespace

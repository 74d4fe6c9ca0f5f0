// The Type 1 and CFF readers against FreeType on the faces of fonts-urw-base35: every glyph of
// NimbusSans-Regular as a Type 1 text font (.t1), as a PFB file, as the same text with a
// hexadecimal eexec section, as an OpenType font (.otf) and as the bare CFF cut from it
// (tools/cut_cff_tables.py), against FT_Load_Glyph with FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING,
// glyphs matched by name; and the AFM kerning pairs against FT_Attach_File and FT_Get_Kerning.
//
// Expected differences: the engine hands its contours over reversed (first point kept), so the
// test reverses them back; accented characters (seac) are composites of two glyph indices in
// the engine where FreeType draws them in place, so they are compared component by component.
#include "text/engine/CffFont.h"
#include "text/engine/CharacterMap.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/GlyphScaler.h"
#include "text/engine/Kerning.h"
#include "text/engine/Type1Font.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

const char* const kType1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
const char* const kAfm = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm";
const char* const kPfb = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
const char* const kOtf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

struct Outline
{
    std::vector<int32_t> x, y;
    std::vector<int32_t> on;
    std::vector<int32_t> ends;
};

bool operator==(const Outline& a, const Outline& b)
{
    return a.x == b.x && a.y == b.y && a.on == b.on && a.ends == b.ends;
}

void PrintTo(const Outline& o, std::ostream* out)
{
    *out << o.x.size() << " points, ends";
    for (int32_t e : o.ends)
        *out << ' ' << e;
    *out << "; points";
    for (size_t i = 0; i < o.x.size() && i < 40; ++i)
        *out << " (" << o.x[i] << ',' << o.y[i] << (o.on[i] ? "" : " off") << ')';
}

Outline FromFreeType(const FT_Outline& o)
{
    Outline out;
    for (int i = 0; i < o.n_points; ++i) {
        out.x.push_back(int32_t(o.points[i].x));
        out.y.push_back(int32_t(o.points[i].y));
        out.on.push_back(FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON ? 1 : 0);
    }
    for (int c = 0; c < o.n_contours; ++c)
        out.ends.push_back(o.contours[c]);
    return out;
}

// The engine's glyph with its contours put back in drawing order; dx, dy shift it.
void Append(Outline& out, GlyphRecord* g, int32_t dx = 0, int32_t dy = 0)
{
    const int32_t first = int32_t(out.x.size());
    Glyph_ReverseContoursWithFlags(g);
    for (int32_t p = 0; p < g->pointCount; ++p) {
        out.x.push_back(g->fontX[p] + dx);
        out.y.push_back(g->fontY[p] + dy);
        out.on.push_back(g->onCurve[p]);
    }
    for (int32_t c = 0; c < g->contourCount; ++c)
        out.ends.push_back(g->endPoints[c] + first);
}

struct Engine
{
    FontMemory* mem = nullptr;
    FontStream* stream = nullptr;
    FontObject* font = nullptr;
    Bytes data;
    int error = 0;

    Engine(Bytes bytes, int16_t kind) : data(std::move(bytes))
    {
        InstallHooks();
        mem = FontMemory_Create(&error, 501);
        stream = FontStream_NewMemory(mem, data.data(), uint32_t(data.size()), nullptr);
        font = FontObject_Open(mem, kind, 0, stream, nullptr, nullptr, &error);
    }
    ~Engine()
    {
        if (error)
            return;
        FontObject_Delete(font, nullptr);
        FontStream_Release(stream, nullptr);
        FontMemory_Destroy(mem);
    }
    // The glyph's outline (composites assembled from their components).
    Outline Glyph(int32_t index)
    {
        Outline out;
        GlyphRecord* g = FontObject_GetGlyph(font, index, 0, nullptr, nullptr, &error);
        if (!g)
            return out;
        if (g->contourCount < 0) {
            const int16_t* c = g->components;
            const int32_t base = c[1], accent = c[5], dx = c[6], dy = c[7];
            Glyph_Release(g);
            if (GlyphRecord* b = FontObject_GetGlyph(font, base, 0, nullptr, nullptr, &error)) {
                Append(out, b);
                Glyph_Release(b);
            }
            if (GlyphRecord* a = FontObject_GetGlyph(font, accent, 0, nullptr, nullptr, &error)) {
                Append(out, a, dx, dy);
                Glyph_Release(a);
            }
            return out;
        }
        Append(out, g);
        Glyph_Release(g);
        return out;
    }
};

struct FreeType
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    explicit FreeType(const char* path)
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, path, 0, &face);
    }
    ~FreeType()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    Outline Glyph(FT_UInt index, FT_Pos* advance = nullptr)
    {
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            return {};
        if (advance)
            *advance = face->glyph->metrics.horiAdvance;
        return FromFreeType(face->glyph->outline);
    }
    std::string Name(FT_UInt index)
    {
        char name[128] = {};
        FT_Get_Glyph_Name(face, index, name, sizeof name);
        return name;
    }
};

// The .t1 text with its binary eexec section written as hexadecimal lines of 64 digits.
Bytes AsHexText(const Bytes& t1)
{
    const std::string text(t1.begin(), t1.end());
    size_t at = text.find("eexec");
    at += 5;
    while (at < text.size() && (text[at] == '\r' || text[at] == '\n'))
        ++at;
    Bytes out(t1.begin(), t1.begin() + long(at));
    static const char* digits = "0123456789abcdef";
    for (size_t i = at; i < t1.size(); ++i) {
        out.push_back(uint8_t(digits[t1[i] >> 4]));
        out.push_back(uint8_t(digits[t1[i] & 15]));
        if ((i - at) % 32 == 31)
            out.push_back('\n');
    }
    return out;
}

void CompareType1(const Bytes& data)
{
    ASSERT_FALSE(data.empty());
    Engine engine(data, kFontKindType1);
    ASSERT_EQ(engine.error, 0);
    Type1Font* t1 = engine.font->type1;
    FreeType reference(kType1);
    ASSERT_NE(reference.face, nullptr);
    ASSERT_EQ(int32_t(reference.face->num_glyphs), t1->glyphCount);
    int32_t compared = 0, points = 0;
    for (FT_UInt i = 0; i < FT_UInt(reference.face->num_glyphs); ++i) {
        const std::string name = reference.Name(i);
        const int32_t ours = Type1Font::GlyphForName(t1, name.c_str(), int32_t(name.size()));
        ASSERT_LT(ours, t1->glyphCount) << name;
        FT_Pos advance = 0;
        const Outline expected = reference.Glyph(i, &advance);
        EXPECT_EQ(engine.Glyph(ours), expected) << name;
        EXPECT_EQ(FontObject_GetAdvanceWidth(engine.font, uint16_t(ours)), advance) << name;
        ++compared;
        points += int32_t(expected.x.size());
    }
    EXPECT_GT(compared, 500);
    EXPECT_GT(points, 20000);
}

TEST(OutlineFontsReference, Type1GlyphsMatchFreeType) { CompareType1(ReadFile(kType1)); }

// Fitted by its stem hints at 16 pixels, the two edges of the stem of 'l' and its top and bottom
// lie on whole pixels; unfitted, they do not.
TEST(OutlineFontsReference, Type1StemsFitWholePixels)
{
    Engine engine(ReadFile(kType1), kFontKindType1);
    ASSERT_EQ(engine.error, 0);
    const int32_t l = Type1Font::GlyphForName(engine.font->type1, "l", 1);
    int error = 0;
    GlyphScaler* scaler = GlyphScaler_New(engine.mem, engine.font, &error);
    const int32_t matrix[4] = {16 << 16, 0, 0, 16 << 16};
    GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 0, &error);
    ASSERT_EQ(error, 0);
    for (const bool fitted : {true, false}) {
        const uint16_t flags = uint16_t(kRenderGlyphIndex | kRenderKeepGlyph | (fitted ? kRenderGridFit : 0));
        GlyphScaler_RenderGlyph(scaler, uint16_t(l), 0, 0, 0, flags, &error);
        ASSERT_EQ(error, 0);
        const GlyphRecord* g = scaler->glyph;
        ASSERT_NE(g, nullptr);
        ASSERT_GE(g->pointCount, 4);
        int32_t whole = 0;
        for (int32_t p = 0; p < g->pointCount; ++p)
            whole += (g->x[p] % 64 == 0) + (g->y[p] % 64 == 0);
        if (fitted)
            EXPECT_EQ(whole, 2 * g->pointCount);
        else
            EXPECT_LT(whole, 2 * g->pointCount);
    }
    GlyphScaler_Delete(scaler, &error);
}

// NimbusSans-Regular with its font matrix slanted by 0.2 ([0.001 0 0.0002 0.001 0 0]), at 16
// pixels without hinting, against FreeType, which slants Type 1 glyphs by their font matrix
// too. The engine hands its contours over reversed, so the points are matched as sets: each
// of FreeType's points has one of the engine's within two 26.6 units (FreeType rounds once
// after the slant in font units and again after the scale; the engine slants and scales in
// one step).
TEST(OutlineFontsReference, AType1FontMatrixSlantsItsGlyphsAsFreeTypeDoes)
{
    Bytes data = ReadFile(kType1);
    ASSERT_FALSE(data.empty());
    std::string text(data.begin(), data.end());
    const std::string upright = "/FontMatrix [0.001 0.0 0.0 0.001 0.0 0.0]";
    const size_t at = text.find(upright);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, upright.size(), "/FontMatrix [0.001 0.0 0.0002 0.001 0.0 0.0]");
    data.assign(text.begin(), text.end());

    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, data.data(), FT_Long(data.size()), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 16, 16), 0);
    Engine engine(data, kFontKindType1);
    ASSERT_EQ(engine.error, 0);
    int error = 0;
    GlyphScaler* scaler = GlyphScaler_New(engine.mem, engine.font, &error);
    const int32_t matrix[4] = {16 << 16, 0, 0, 16 << 16};
    GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 0, &error);
    ASSERT_EQ(error, 0);
    for (const char* name : {"H", "l", "T", "O", "k"}) {
        const FT_UInt index = FT_Get_Name_Index(face, name);
        ASSERT_NE(index, 0u) << name;
        ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING), 0) << name;
        const FT_Outline& outline = face->glyph->outline;
        const int32_t ours = Type1Font::GlyphForName(engine.font->type1, name, int32_t(std::strlen(name)));
        GlyphScaler_RenderGlyph(scaler, uint16_t(ours), 0, 0, 0, kRenderGlyphIndex | kRenderKeepGlyph, &error);
        ASSERT_EQ(error, 0) << name;
        const GlyphRecord* g = scaler->glyph;
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->pointCount, outline.n_points) << name;
        FT_Pos top = -(1 << 30), bottom = 1 << 30;
        for (int p = 0; p < outline.n_points; ++p) {
            const FT_Vector& v = outline.points[p];
            top = std::max(top, v.y);
            bottom = std::min(bottom, v.y);
            bool matched = false;
            for (int32_t q = 0; q < g->pointCount && !matched; ++q)
                matched = std::abs(g->x[q] - v.x) <= 2 && std::abs(g->y[q] - v.y) <= 2;
            EXPECT_TRUE(matched) << name << " point " << p << " (" << v.x << ", " << v.y << ")";
        }
        // The slant is there: the right edge of the stem of "l" leans 0.2 of its height.
        if (std::string(name) == "l") {
            FT_Pos rightAtTop = -(1 << 30), rightAtBottom = -(1 << 30);
            for (int p = 0; p < outline.n_points; ++p) {
                const FT_Vector& v = outline.points[p];
                if (v.y == top)
                    rightAtTop = std::max(rightAtTop, v.x);
                if (v.y == bottom)
                    rightAtBottom = std::max(rightAtBottom, v.x);
            }
            EXPECT_NEAR(double(rightAtTop - rightAtBottom), 0.2 * double(top - bottom), 2.0);
        }
    }
    GlyphScaler_Delete(scaler, &error);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST(OutlineFontsReference, PfbAndHexadecimalCopiesGiveTheSameGlyphs)
{
    CompareType1(ReadFile(kPfb));
    CompareType1(AsHexText(ReadFile(kType1)));
}

void CompareCff(const Bytes& data, int16_t kind, const char* referencePath)
{
    ASSERT_FALSE(data.empty()) << referencePath;
    Engine engine(data, kind);
    ASSERT_EQ(engine.error, 0);
    ASSERT_NE(engine.font->cff, nullptr);
    FreeType reference(referencePath);
    ASSERT_NE(reference.face, nullptr);
    ASSERT_EQ(int32_t(reference.face->num_glyphs), engine.font->cff->glyphCount);
    int32_t points = 0;
    for (FT_UInt i = 0; i < FT_UInt(reference.face->num_glyphs); ++i) {
        FT_Pos advance = 0;
        const Outline expected = reference.Glyph(i, &advance);
        points += int32_t(expected.x.size());
        EXPECT_EQ(engine.Glyph(int32_t(i)), expected) << reference.Name(i);
        EXPECT_EQ(FontObject_GetAdvanceWidth(engine.font, uint16_t(i)), advance) << reference.Name(i);
    }
    EXPECT_GT(points, 20000);
    // Character codes: the font's own encoding (bare, FreeType's Adobe Standard map) or its
    // 'cmap' (OpenType).
    if (kind == kFontKindBareCff) {
        ASSERT_EQ(FT_Select_Charmap(reference.face, FT_ENCODING_ADOBE_STANDARD), 0);
    }
    for (FT_ULong code = 32; code < 127; ++code)
        EXPECT_EQ(FontObject_CharToGlyph(engine.font, uint16_t(code), &engine.error), FT_Get_Char_Index(reference.face, code))
            << code;
}

TEST(OutlineFontsReference, OpenTypeCffGlyphsMatchFreeType) { CompareCff(ReadFile(kOtf), kFontKindOpenType, kOtf); }

TEST(OutlineFontsReference, BareCffGlyphsMatchFreeType)
{
    const std::string path = FixturePath("NimbusSans-Regular.cff");
    CompareCff(ReadFile(path), kFontKindBareCff, path.c_str());
}

TEST(OutlineFontsReference, AfmPairsMatchFreeType)
{
    InstallHooks();
    const Bytes data = ReadFile(kType1);
    const Bytes afm = ReadFile(kAfm);
    ASSERT_FALSE(afm.empty());
    int error = 0;
    FontMemory* mem = FontMemory_Create(&error, 501);
    FontStream* stream = FontStream_NewMemory(mem, data.data(), uint32_t(data.size()), nullptr);
    FontStream* aux = FontStream_NewMemory(mem, afm.data(), uint32_t(afm.size()), nullptr);
    FontObject* font = FontObject_Open(mem, kFontKindType1, 0, stream, aux, nullptr, &error);
    ASSERT_EQ(error, 0);
    ASSERT_NE(font->kerning, nullptr);
    const KerningFormat0* pairs = font->kerning->subtables[0].data;
    FreeType reference(kType1);
    ASSERT_EQ(FT_Attach_File(reference.face, kAfm), 0);
    // Every pair FreeType knows, by glyph names, and the count.
    int32_t checked = 0;
    Type1Font* t1 = font->type1;
    for (int32_t i = 0; i < pairs->nPairs; ++i) {
        const int32_t left = int32_t(pairs->pairs[i].key >> 16), right = int32_t(pairs->pairs[i].key & 0xFFFF);
        const char* leftName = t1->names + t1->glyphs[left].name;
        const char* rightName = t1->names + t1->glyphs[right].name;
        const FT_UInt l = FT_Get_Name_Index(reference.face, leftName);
        const FT_UInt r = FT_Get_Name_Index(reference.face, rightName);
        FT_Vector kern{};
        ASSERT_EQ(FT_Get_Kerning(reference.face, l, r, FT_KERNING_UNSCALED, &kern), 0);
        EXPECT_EQ(pairs->pairs[i].value, kern.x) << leftName << ' ' << rightName;
        ++checked;
    }
    EXPECT_GT(checked, 100);
    // As many pairs as the file's KPX lines.
    const std::string text(afm.begin(), afm.end());
    int32_t lines = 0;
    for (size_t at = text.find("\nKPX "); at != std::string::npos; at = text.find("\nKPX ", at + 1))
        ++lines;
    EXPECT_EQ(checked, lines);
    FontObject_Delete(font, nullptr);
    FontStream_Release(stream, nullptr);
    FontStream_Release(aux, nullptr);
    FontMemory_Destroy(mem);
}

} // namespace

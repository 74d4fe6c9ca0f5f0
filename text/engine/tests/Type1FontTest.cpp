// The Type 1 reader, its charstring interpreter and the AFM kerning reader on small fonts the
// tests write themselves: clear text, an eexec section encrypted with the published keys
// (55665, charstrings 4330, c1 52845, c2 22719), Subrs and CharStrings given as charstring
// bytes. Expected values are worked out from the Type 1 format by hand.
#include "text/engine/FontEngineExit.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/Kerning.h"
#include "text/engine/StemHinter.h"
#include "text/engine/Type1Font.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

Bytes Encrypt(const Bytes& plain, uint16_t key)
{
    Bytes out;
    uint16_t r = key;
    for (uint8_t p : plain) {
        const uint8_t c = uint8_t(p ^ (r >> 8));
        out.push_back(c);
        r = uint16_t((uint32_t(c) + r) * 52845u + 22719u);
    }
    return out;
}

bool gPlainCharstrings = false; // lenIV -1: charstrings stored as they are

// A charstring with its four random bytes, encrypted (or the bare program with lenIV -1).
Bytes Charstring(const Bytes& program)
{
    if (gPlainCharstrings)
        return program;
    Bytes plain = {1, 2, 3, 4};
    plain.insert(plain.end(), program.begin(), program.end());
    return Encrypt(plain, 4330);
}

void Append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

struct Glyph
{
    std::string name;
    Bytes program;
    std::string mark = "RD";
};

struct FontText
{
    std::string clear = "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/Encoding StandardEncoding def\n";
    std::string privateText = "/BlueValues [-10 0 700 710] def\n";
    std::vector<Bytes> subrs;
    std::vector<std::pair<int32_t, Bytes>> numberedSubrs; // explicit numbers, after subrs
    std::vector<Glyph> glyphs;
    int32_t charStringsCount = -1; // the announced count, the glyphs' count by default
    std::string tail;              // after the last charstring, inside the eexec section
    bool charStrings = true;

    Bytes Build() const
    {
        Bytes out;
        Append(out, "%!FontType1-1.0: Test 1.0\n" + clear + "currentfile eexec\n");
        Bytes plain = {9, 9, 9, 9};
        Append(plain, "dup /Private 8 dict dup begin\n" + privateText);
        const size_t subrCount = subrs.size() + numberedSubrs.size();
        if (subrCount) {
            Append(plain, "/Subrs " + std::to_string(subrCount) + " array\n");
            const auto put = [&](int32_t n, const Bytes& program) {
                const Bytes cs = Charstring(program);
                Append(plain, "dup " + std::to_string(n) + " " + std::to_string(cs.size()) + " RD ");
                plain.insert(plain.end(), cs.begin(), cs.end());
                Append(plain, " NP\n");
            };
            for (size_t i = 0; i < subrs.size(); ++i)
                put(int32_t(i), subrs[i]);
            for (const auto& [n, program] : numberedSubrs)
                put(n, program);
            Append(plain, "ND\n");
        }
        const int32_t count = charStringsCount >= 0 ? charStringsCount : int32_t(glyphs.size());
        if (charStrings)
            Append(plain, "2 index /CharStrings " + std::to_string(count) + " dict dup begin\n");
        for (const Glyph& g : glyphs) {
            const Bytes cs = Charstring(g.program);
            Append(plain, "/" + g.name + " " + std::to_string(cs.size()) + " " + g.mark + " ");
            plain.insert(plain.end(), cs.begin(), cs.end());
            Append(plain, " ND\n");
        }
        Append(plain, tail.empty() ? "end\nend\nreadonly put\n" : tail);
        const Bytes cipher = Encrypt(plain, 55665);
        out.insert(out.end(), cipher.begin(), cipher.end());
        return out;
    }
};

// Charstring parts.
Bytes N(int32_t v)
{
    if (v >= -107 && v <= 107)
        return {uint8_t(v + 139)};
    if (v >= 108 && v <= 1131)
        return {uint8_t((v - 108) / 256 + 247), uint8_t((v - 108) % 256)};
    if (v <= -108 && v >= -1131)
        return {uint8_t((-v - 108) / 256 + 251), uint8_t((-v - 108) % 256)};
    return {255, uint8_t(uint32_t(v) >> 24), uint8_t(uint32_t(v) >> 16), uint8_t(uint32_t(v) >> 8), uint8_t(v)};
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kHsbw = {13}, kRmoveto = {21}, kHmoveto = {22}, kRlineto = {5}, kClosepath = {9}, kEndchar = {14},
            kCallsubr = {10}, kReturn = {11}, kCallOther = {12, 16}, kPop = {12, 17}, kSetPoint = {12, 33},
            kDiv = {12, 12}, kSeac = {12, 6}, kHstem = {1};

// A square of side s at (x, y) after hsbw 0 w.
Bytes Square(int32_t x, int32_t y, int32_t s, int32_t w = 500)
{
    return Cat({N(0), N(w), kHsbw, N(x), N(y), kRmoveto, N(s), N(0), kRlineto, N(0), N(s), kRlineto, N(-s), N(0),
                kRlineto, kClosepath, kEndchar});
}

struct Type1Test : ::testing::Test
{
    void SetUp() override { InstallHooks(); }
    void TearDown() override { Close(); }
    Type1Font* Open(const FontText& text, int expectedError = 0)
    {
        Close();
        data = text.Build();
        int error = 0;
        mem = FontMemory_Create(&error, 501);
        stream = FontStream_NewMemory(mem, data.data(), uint32_t(data.size()), nullptr);
        font = FontEngine_Armed(mem, &error, static_cast<Type1Font*>(nullptr),
                                [&] { return Type1Font::Open(mem, stream, uint32_t(data.size())); });
        EXPECT_EQ(error, expectedError);
        if (error)
            mem = nullptr;
        return font;
    }
    void Close()
    {
        if (!mem)
            return;
        Type1Font::Close(font);
        FontStream_Release(stream, nullptr);
        FontMemory_Destroy(mem);
        mem = nullptr;
    }
    // The glyph's points (x, y) in drawing order.
    std::vector<std::pair<int32_t, int32_t>> Points(int32_t glyph, StemHinter* hinter = nullptr, int32_t size = 0)
    {
        int16_t aw = 0, ah = 0;
        GlyphRecord* g = Type1Font::BuildGlyph(font, glyph, &aw, &ah, hinter, size);
        std::vector<std::pair<int32_t, int32_t>> out;
        if (g->contourCount > 0)
            Glyph_ReverseContoursWithFlags(g);
        for (int32_t p = 0; p < g->pointCount; ++p)
            out.emplace_back(g->fontX[p], g->fontY[p]);
        Glyph_Release(g);
        return out;
    }
    // Runs a charstring on the font's state and a fresh outline; returns the outline.
    GlyphRecord* Run(const Bytes& program)
    {
        font->outline = Glyph_NewEmpty(mem, 0, 0, 0, 0);
        font->depth = 0;
        font->stopped = 0;
        font->x = font->y = 0;
        Type1RunCharstring(font, program.data(), int32_t(program.size()), 0, nullptr, 0);
        GlyphRecord* g = font->outline;
        font->outline = nullptr;
        return g;
    }
    Bytes data;
    FontMemory* mem = nullptr;
    FontStream* stream = nullptr;
    Type1Font* font = nullptr;
};

int32_t GlyphNamed(Type1Font* font, const char* name) { return Type1Font::GlyphForName(font, name, int32_t(std::strlen(name))); }

TEST_F(Type1Test, MissingEexecGivesNoFontAndMissingCharStringsFails)
{
    const std::string text = "%!FontType1-1.0: Test\n/CharStrings 0 dict\n";
    int error = 0;
    FontMemory* m = FontMemory_Create(&error, 501);
    FontStream* s = FontStream_NewMemory(m, reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()), nullptr);
    EXPECT_EQ(Type1Font::Open(m, s, uint32_t(text.size())), nullptr);
    FontStream_Release(s, nullptr);
    FontMemory_Destroy(m);

    FontText noCharStrings;
    noCharStrings.charStrings = false;
    EXPECT_EQ(Open(noCharStrings, kFontErrorBadData), nullptr);
}

TEST_F(Type1Test, EncodingsGiveCodes)
{
    FontText text;
    text.glyphs = {{".notdef", Square(0, 0, 10)}, {"quoteright", Square(0, 0, 10)}, {"Adieresis", Square(0, 0, 10)},
                   {"A", Square(0, 0, 10), "-|"}};
    ASSERT_NE(Open(text), nullptr);
    EXPECT_EQ(font->glyphs[GlyphNamed(font, "quoteright")].code, 0x27);
    EXPECT_EQ(font->glyphs[GlyphNamed(font, "Adieresis")].code, 256);
    EXPECT_EQ(font->glyphs[GlyphNamed(font, "A")].code, 'A'); // introduced by -|
    EXPECT_EQ(Points(GlyphNamed(font, "A")).size(), 4u);
    EXPECT_EQ(Type1Font::GlyphForCode(font, 256), GlyphNamed(font, "Adieresis"));
    EXPECT_EQ(font->found, 1);
    EXPECT_EQ(Type1Font::GlyphForCode(font, 'B'), 0);
    EXPECT_EQ(font->found, 0);
    EXPECT_EQ(font->lastChar, 256);

    text.clear = "/Encoding ISOLatin1Encoding def\n";
    ASSERT_NE(Open(text), nullptr);
    EXPECT_EQ(font->glyphs[GlyphNamed(font, "Adieresis")].code, 0xC4);

    // An explicit array: a glyph named twice keeps the first code, one not named gets a code
    // from the array's size.
    text.clear = "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 66 /A put\ndup 65 /A put\n"
                 "readonly def\n";
    ASSERT_NE(Open(text), nullptr);
    EXPECT_EQ(font->glyphs[GlyphNamed(font, "A")].code, 66);
    EXPECT_EQ(font->glyphs[GlyphNamed(font, ".notdef")].code, 256);
    EXPECT_EQ(font->glyphs[GlyphNamed(font, "quoteright")].code, 257);
    EXPECT_EQ(font->glyphs[GlyphNamed(font, "Adieresis")].code, 258);

    // No "/Encoding " at all: StandardEncoding.
    text.clear = "";
    ASSERT_NE(Open(text), nullptr);
    EXPECT_EQ(font->glyphs[GlyphNamed(font, "quoteright")].code, 0x27);
}

TEST_F(Type1Test, FontValues)
{
    FontText text;
    text.clear = "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/isFixedPitch true def\n/FamilyName (Test Sans) def\n";
    text.glyphs = {{"f", Square(0, 0, 731)}, {"g", Square(0, -217, 100)}};
    ASSERT_NE(Open(text), nullptr);
    EXPECT_EQ(font->matrixA, 0x10000);
    EXPECT_EQ(font->matrixD, 0x10000);
    EXPECT_EQ(font->matrixB, 0);
    EXPECT_EQ(font->fixedPitch, 1);
    EXPECT_EQ(font->unitsPerEm, 1000);
    // No ascent, descent or FontBBox: the top of 'f' and the bottom of 'g'.
    EXPECT_EQ(font->ascent, 731);
    EXPECT_EQ(font->descent, -217);
    EXPECT_EQ(font->lineGap, 1000 - 217 - 731);
    EXPECT_EQ(font->blueCount, 4);
    EXPECT_EQ(font->blueValues[0], -10);
    EXPECT_EQ(font->blueScale, 2869); // absent: 0.0438
    char* name = Type1Font::ReadName(font, 3);
    EXPECT_STREQ(name, "Test Sans");
    FontMemory_Free(mem, name);

    text.clear = "/isFixedPitch false def\n/FontBBox {-50 -230 900 880} readonly def\n/BlueScale 0.039625 def\n";
    ASSERT_NE(Open(text), nullptr);
    EXPECT_EQ(font->fixedPitch, 0);
    EXPECT_EQ(font->ascent, 880);
    EXPECT_EQ(font->descent, -230);
    EXPECT_EQ(font->blueScale, 2597); // 0.039625 x 65536 = 2596.8

    text.clear = "";
    text.glyphs = {{"a", Square(0, 0, 10)}};
    ASSERT_NE(Open(text), nullptr);
    EXPECT_EQ(font->ascent, 750);
    EXPECT_EQ(font->descent, -250);
}

TEST_F(Type1Test, CountsPastSixteenBits)
{
    // 40,000 Subrs are all kept: the glyph calls the last one, a line of 10 units.
    FontText text;
    text.subrs.assign(40000, Cat({kReturn}));
    text.subrs.back() = Cat({N(10), N(0), kRlineto, kReturn});
    text.glyphs = {{"a", Cat({N(0), N(500), kHsbw, N(0), N(0), kRmoveto, N(39999), kCallsubr, N(0), N(10), kRlineto,
                              kClosepath, kEndchar})}};
    ASSERT_NE(Open(text), nullptr);
    EXPECT_EQ(font->subrCount, 40000);
    EXPECT_EQ(Points(0), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {10, 0}, {10, 10}}));
    // 32,767 glyphs open; 40,000 are more than glyph numbers reach and are refused.
    for (const int32_t count : {32767, 40000}) {
        FontText many;
        for (int32_t g = 0; g < count; ++g)
            many.glyphs.push_back({"g" + std::to_string(g), Square(0, 0, 10)});
        Type1Font* opened = Open(many, count == 40000 ? kFontErrorBadData : 0);
        EXPECT_EQ(opened != nullptr, count == 32767) << count;
        if (opened) {
            EXPECT_EQ(font->glyphCount, count);
            EXPECT_EQ(GlyphNamed(font, "g32766"), 32766);
        }
    }
}

TEST_F(Type1Test, DamagedIndexesLeaveEntriesAbsent)
{
    FontText text;
    // Subrs: the count is 2, entry 5 has no place and is skipped; glyphs: 5 announced, 2 present.
    text.subrs = {Cat({N(10), N(0), kRlineto, kReturn})};
    text.numberedSubrs = {{5, Cat({kReturn})}};
    text.glyphs = {{"a", Square(0, 0, 10)}, {"b", Square(0, 0, 10)}};
    text.charStringsCount = 5;
    ASSERT_NE(Open(text), nullptr);
    EXPECT_EQ(font->subrCount, 2);
    EXPECT_NE(font->subrs[0].offset, 0u);
    EXPECT_EQ(font->subrs[1].offset, 0u);
    EXPECT_EQ(font->glyphCount, 5);
    EXPECT_NE(font->glyphs[1].charstring, 0u);
    for (int32_t j = 2; j < 5; ++j)
        EXPECT_EQ(font->glyphs[j].charstring, 0u) << j;
    EXPECT_TRUE(Points(4).empty());

    // A charstring length that runs past the text: that entry is absent.
    FontText past;
    past.glyphs = {{"a", Square(0, 0, 10)}};
    past.tail = "/b 9999 RD xyz";
    past.charStringsCount = 2;
    ASSERT_NE(Open(past), nullptr);
    EXPECT_NE(font->glyphs[0].charstring, 0u);
    EXPECT_EQ(font->glyphs[1].charstring, 0u);
}

TEST_F(Type1Test, LenIVMinusOneMeansPlainCharstrings)
{
    FontText text;
    text.privateText = "/lenIV -1 def\n";
    text.glyphs = {{"a", Square(5, 5, 10)}};
    gPlainCharstrings = true;
    ASSERT_NE(Open(text), nullptr);
    gPlainCharstrings = false;
    EXPECT_EQ(font->lenIV, -1);
    using P = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(Points(0), (P{{5, 5}, {15, 5}, {15, 15}, {5, 15}}));
}

TEST_F(Type1Test, NumbersAndTheStack)
{
    FontText text;
    text.glyphs = {{"a", Square(0, 0, 10)}};
    ASSERT_NE(Open(text), nullptr);
    const std::pair<Bytes, int32_t> numbers[] = {
        {{139}, 0}, {{247, 0}, 108}, {{251, 0}, -108}, {{255, 0, 0, 1, 0}, 256}, {{254, 255}, -1131}};
    for (const auto& [bytes, value] : numbers) {
        Glyph_Release(Run(bytes));
        EXPECT_EQ(font->depth, 1);
        EXPECT_EQ(font->stack[0], value) << int(bytes[0]);
    }
    Bytes forty;
    for (int32_t k = 1; k <= 40; ++k)
        forty.push_back(uint8_t(139 + k));
    Glyph_Release(Run(forty));
    EXPECT_EQ(font->depth, 32);
    EXPECT_EQ(font->stack[31], 32);
}

TEST_F(Type1Test, MovesLinesAndSubroutines)
{
    FontText text;
    // Subr 0 draws one unit to the right and calls itself; subr 1 does so and calls itself
    // three times (3^10 runs over ten levels).
    text.subrs = {Cat({N(1), N(0), kRlineto, N(0), kCallsubr, kReturn}),
                  Cat({N(1), N(0), kRlineto, N(1), kCallsubr, N(1), kCallsubr, N(1), kCallsubr, kReturn})};
    text.glyphs = {
        {"moves", Cat({N(0), N(500), kHsbw, N(50), N(50), kRmoveto, N(10), N(0), kRlineto, kEndchar})},
        {"hmove", Cat({N(0), N(500), kHsbw, N(50), kHmoveto, kEndchar})},
        {"deep", Cat({N(0), N(500), kHsbw, N(0), kCallsubr, kEndchar})},
        {"wide", Cat({N(0), N(500), kHsbw, N(1), kCallsubr, kEndchar})},
    };
    ASSERT_NE(Open(text), nullptr);
    using P = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(Points(0), (P{{50, 50}, {60, 50}}));
    EXPECT_EQ(Points(1), (P{{50, 0}}));
    // Ten levels: the start point, then one point per level.
    const P deep = Points(2);
    ASSERT_EQ(deep.size(), 11u);
    EXPECT_EQ(deep.back(), (std::pair<int32_t, int32_t>{10, 0}));
    // The glyph's 4,096 subroutine calls run, one point each; the rest are not made.
    EXPECT_EQ(Points(3).size(), 4097u);
}

// The flex of seven rmoveto-and-othersubr-2 pairs from (0, 0) over (10, 2), (20, 4), the joint
// (50, 4), (80, 4), (90, 2) to (100, 0), height 50.
Bytes Flex()
{
    Bytes b = Cat({N(0), N(500), kHsbw, N(0), N(1), kCallOther});
    const int32_t moves[7][2] = {{50, 0}, {-40, 2}, {10, 2}, {30, 0}, {30, 0}, {10, -2}, {10, -2}};
    for (const auto& m : moves)
        b = Cat({b, N(m[0]), N(m[1]), kRmoveto, N(0), N(2), kCallOther});
    return Cat({b, N(50), N(100), N(0), N(3), N(0), kCallOther, kPop, kPop, kSetPoint, N(0), N(-10), kRlineto, kEndchar});
}

TEST_F(Type1Test, FlexWithAndWithoutAHinter)
{
    FontText text;
    text.glyphs = {{"flex", Flex()}};
    ASSERT_NE(Open(text), nullptr);
    using P = std::vector<std::pair<int32_t, int32_t>>;
    // Without a hinter: two curves.
    EXPECT_EQ(Points(0), (P{{0, 0}, {10, 2}, {20, 4}, {50, 4}, {80, 4}, {90, 2}, {100, 0}, {100, -10}}));
    // With one at 16 pixels: a depth of 4 units x 16 is below 10 x 50, one straight segment.
    StemHinter* hinter = StemHinter::Create(mem, 1000);
    EXPECT_EQ(Points(0, hinter, 16), (P{{0, 0}, {100, 0}, {100, -10}}));
    StemHinter::ResetGlyph(hinter);
    // At 200 pixels 800 is not below 500: the curves stay.
    EXPECT_EQ(Points(0, hinter, 200).size(), 8u);
    StemHinter::ResetGlyph(hinter);
    StemHinter::Delete(hinter);
}

TEST_F(Type1Test, FaultyCharstringsStopWithWhatWasDrawn)
{
    FontText text;
    const Bytes start = Cat({N(0), N(500), kHsbw, N(0), N(0), kRmoveto, N(10), N(0), kRlineto});
    text.glyphs = {
        {"short", Cat({start, N(5), kRlineto, N(0), N(10), kRlineto, kEndchar})},          // rlineto of one
        {"div0", Cat({start, N(5), N(0), kDiv, N(0), N(10), kRlineto, kEndchar})},         // div by 0
        {"other", Cat({start, N(9), N(77), kCallOther, N(0), N(10), kRlineto, kEndchar})}, // 9 arguments of none
        {"blend", Cat({start, N(1), N(14), kCallOther, N(0), N(10), kRlineto, kEndchar})}, // blend, no masters
        {"self", Cat({N(0), N(500), kHsbw, N(0), N(0), N(0), N(65), N(65), kSeac})},
        {"A", Square(0, 0, 100)},
    };
    ASSERT_NE(Open(text), nullptr);
    using P = std::vector<std::pair<int32_t, int32_t>>;
    for (int32_t g = 0; g < 4; ++g)
        EXPECT_EQ(Points(g), (P{{0, 0}, {10, 0}})) << text.glyphs[size_t(g)].name;
    // An accented character of A and A: A's own seac is not followed again.
    int16_t aw = 0, ah = 0;
    GlyphRecord* g = Type1Font::BuildGlyph(font, 4, &aw, &ah, nullptr, 0);
    EXPECT_EQ(g->contourCount, -1);
    EXPECT_EQ(g->components[1], 5);
    Glyph_Release(g);
}

TEST_F(Type1Test, SeacMakesATwoComponentComposite)
{
    FontText text;
    // Base A (code 65) and an accent code (194, acute) that no glyph of the font has.
    text.glyphs = {{"A", Square(0, 0, 100)},
                   {"Aacute", Cat({N(20), N(600), kHsbw, N(0), N(30), N(200), N(65), N(194), kSeac})}};
    ASSERT_NE(Open(text), nullptr);
    int16_t aw = 0, ah = 0;
    GlyphRecord* g = Type1Font::BuildGlyph(font, 1, &aw, &ah, nullptr, 0);
    ASSERT_EQ(g->contourCount, -1);
    ASSERT_EQ(g->componentLength, 8);
    // 0x27 base at (0, 0); 0x07 accent (missing: the glyph count) at adx - (a - sbx) = 30 + 20.
    const int16_t expected[8] = {0x27, 0, 0, 0, 0x07, 2, 50, 200};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(g->components[i], expected[i]) << i;
    EXPECT_EQ(aw, 600);
    Glyph_Release(g);
}

TEST_F(Type1Test, StemsAreRecordedWithThePointCount)
{
    FontText text;
    text.glyphs = {{"s", Cat({N(15), N(500), kHsbw, N(0), N(50), kHstem, N(0), N(0), kRmoveto, N(10), N(0), kRlineto,
                              N(100), N(20), kHstem, N(0), N(10), kRlineto, kEndchar})}};
    ASSERT_NE(Open(text), nullptr);
    StemHinter* hinter = StemHinter::Create(mem, 1000);
    Points(0, hinter, 16);
    const StemHintList& y = hinter->lists[1];
    ASSERT_EQ(y.count, 2);
    EXPECT_EQ(y.items[0].lo, 0);
    EXPECT_EQ(y.items[0].hi, 50);
    EXPECT_EQ(y.items[0].stamp, 0);
    EXPECT_EQ(y.items[1].lo, 100);
    EXPECT_EQ(y.items[1].hi, 120);
    EXPECT_EQ(y.items[1].stamp, 2);
    StemHinter::ResetGlyph(hinter);
    StemHinter::Delete(hinter);
}

TEST_F(Type1Test, AfmKerningPairs)
{
    FontText text;
    text.glyphs = {{"A", Square(0, 0, 10)}, {"V", Square(0, 0, 10)}, {"T", Square(0, 0, 10)},
                   {"Adieresis", Square(0, 0, 10)}};
    ASSERT_NE(Open(text), nullptr);
    const struct
    {
        std::string afm;
        std::vector<std::pair<uint32_t, int16_t>> pairs;
    } cases[] = {
        // KPX A V -80: key A << 16 + V; KPY pairs have value 0; names without a StandardEncoding
        // code resolve through the font's glyph names.
        {"StartKernPairs 3\nKPX A V -80\nKPY V A 35\nKPX Adieresis T -12\nEndKernPairs\n",
         {{0u << 16 | 1, -80}, {1u << 16 | 0, 0}, {3u << 16 | 2, -12}}},
        // KPH names StandardEncoding codes in hexadecimal; KP gives x and y, the x kept.
        {"StartKernPairs 2\nKPH <41> <56> -60\nKP T A -30 5\nEndKernPairs\n", {{0u << 16 | 1, -60}, {2u << 16 | 0, -30}}},
        // Five announced, two present.
        {"StartKernPairs 5\nKPX A V -80\nKPX T A -40\nEndKernPairs\n", {{0u << 16 | 1, -80}, {2u << 16 | 0, -40}}},
        // The last line has fewer than 11 characters before the end: the reading ends.
        {"StartKernPairs 2\nKPX A V -80\nKPX T A 4", {{0u << 16 | 1, -80}}},
        // Far more pairs announced than the text can hold: room for what it can.
        {"StartKernPairs 30000\nKPX A V -80\n", {{0u << 16 | 1, -80}}},
        {"no pairs", {}},
    };
    for (const auto& c : cases) {
        Kerning* kerning = NewAfmKerningTable(font, mem, c.afm.data(), uint32_t(c.afm.size()));
        const KerningFormat0* table = kerning->subtables[0].data;
        ASSERT_EQ(table->nPairs, c.pairs.size()) << c.afm;
        auto sorted = c.pairs;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 0; i < sorted.size(); ++i) {
            EXPECT_EQ(table->pairs[i].key, sorted[i].first) << c.afm;
            EXPECT_EQ(table->pairs[i].value, sorted[i].second) << c.afm;
        }
        Kerning_Delete(kerning);
    }
}

} // namespace

// The CFF reader and the Type 2 interpreter on CFF fonts the tests write byte by byte (the
// published CFF and Type 2 layouts); expected values are worked out by hand.
#include "text/engine/CffFont.h"
#include "text/engine/CffStandardData.h"
#include "text/engine/GlyphLookupTable.h"
#include "text/engine/FontEngineExit.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Index(const std::vector<Bytes>& items, int offSize = 0)
{
    Bytes out;
    Put16(out, uint32_t(items.size()));
    if (items.empty())
        return out;
    uint32_t total = 1;
    for (const Bytes& b : items)
        total += uint32_t(b.size());
    if (!offSize)
        offSize = total < 256 ? 1 : total < 65536 ? 2 : 3;
    Put8(out, uint32_t(offSize));
    uint32_t offset = 1;
    const auto put = [&](uint32_t v) {
        for (int i = offSize - 1; i >= 0; --i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    put(offset);
    for (const Bytes& b : items) {
        offset += uint32_t(b.size());
        put(offset);
    }
    for (const Bytes& b : items)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

// A DICT integer of five bytes (29 and 32 bits), whatever its value.
Bytes Long(uint32_t v) { return {29, uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
// A small integer operand or a Type 2 number.
Bytes N(int32_t v)
{
    if (v >= -107 && v <= 107)
        return {uint8_t(v + 139)};
    if (v >= 108 && v <= 1131)
        return {uint8_t((v - 108) / 256 + 247), uint8_t((v - 108) % 256)};
    if (v <= -108 && v >= -1131)
        return {uint8_t((-v - 108) / 256 + 251), uint8_t((-v - 108) % 256)};
    return {28, uint8_t(uint32_t(v) >> 8), uint8_t(v)};
}

struct Cff
{
    Bytes topExtra;                   // Top DICT entries before the offsets
    Bytes privateDict = Cat({N(0), {20}, N(0), {21}}); // defaultWidthX 0, nominalWidthX 0
    bool localSubrsEntry = true;      // a Subrs entry for localSubrs
    std::vector<Bytes> charStrings = {{14}};
    std::vector<Bytes> globalSubrs, localSubrs;
    Bytes charset, encoding; // at offsets of their own when given
    int localOffSize = 0;

    Bytes Build() const
    {
        // Fixed-size Top DICT: the offsets are patched in once the layout is known.
        const auto top = [&](uint32_t cs, uint32_t privSize, uint32_t priv, uint32_t charsetAt, uint32_t encodingAt) {
            Bytes d = Cat({topExtra, Long(cs), {17}, Long(privSize), Long(priv), {18}});
            if (!charset.empty())
                d = Cat({d, Long(charsetAt), {15}});
            if (!encoding.empty())
                d = Cat({d, Long(encodingAt), {16}});
            return d;
        };
        const Bytes header = {1, 0, 4, 1};
        const Bytes names = Index({{'T'}});
        const Bytes strings = Index({});
        const Bytes gsubrs = Index(globalSubrs);
        const Bytes cs = Index(charStrings);
        const size_t topSize = Index({top(0, 0, 0, 0, 0)}).size();
        const uint32_t csAt = uint32_t(header.size() + names.size() + topSize + strings.size() + gsubrs.size());
        const uint32_t privAt = uint32_t(csAt + cs.size());
        const Bytes subrsEntry = localSubrs.empty() || !localSubrsEntry ? Bytes() : Cat({Long(0), {19}});
        const uint32_t privSize = uint32_t(privateDict.size() + subrsEntry.size());
        Bytes priv = privateDict;
        if (!subrsEntry.empty())
            priv = Cat({priv, Long(privSize), {19}});
        const Bytes lsubrs = localSubrs.empty() ? Bytes() : Index(localSubrs, localOffSize);
        const uint32_t charsetAt = uint32_t(privAt + priv.size() + lsubrs.size());
        const uint32_t encodingAt = uint32_t(charsetAt + charset.size());
        const Bytes topIndex = Index({top(csAt, privSize, privAt, charsetAt, encodingAt)});
        return Cat({header, names, topIndex, strings, gsubrs, cs, priv, lsubrs, charset, encoding});
    }
};

struct CffTest : ::testing::Test
{
    void SetUp() override { InstallHooks(); }
    void TearDown() override { Close(); }
    CffFont* Open(const Bytes& bytes, int expectedError = 0, int32_t face = 0)
    {
        Close();
        data = bytes;
        int error = 0;
        mem = FontMemory_Create(&error, 501);
        stream = FontStream_NewMemory(mem, data.data(), uint32_t(data.size()), nullptr);
        font = FontEngine_Armed(mem, &error, static_cast<CffFont*>(nullptr),
                                [&] { return CffFont::OpenBare(mem, stream, face); });
        EXPECT_EQ(error, expectedError);
        if (error)
            mem = nullptr;
        return font;
    }
    void Close()
    {
        if (!mem)
            return;
        CffFont::Close(font);
        FontStream_Release(stream, nullptr);
        FontMemory_Destroy(mem);
        mem = nullptr;
    }
    std::vector<std::pair<int32_t, int32_t>> Points(int32_t glyph, int16_t* width = nullptr)
    {
        int16_t aw = 0, ah = 0;
        GlyphRecord* g = CffFont::BuildGlyph(font, glyph, &aw, &ah);
        if (width)
            *width = aw;
        if (g->contourCount > 0)
            Glyph_ReverseContoursWithFlags(g);
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t p = 0; p < g->pointCount; ++p)
            out.emplace_back(g->fontX[p], g->fontY[p]);
        Glyph_Release(g);
        return out;
    }
    // The stack after running a charstring of glyph 0 (endchar-free bytes).
    void RunStack(const Bytes& program)
    {
        font->depth = 0;
        font->outline = Glyph_NewEmpty(mem, 0, 0, 0, 0);
        data.insert(data.end(), program.begin(), program.end());
        // The program sits after the font's bytes; the stream's data is the test's buffer.
        font->data = data.data();
        font->limit = uint32_t(data.size());
        Type2RunCharstring(font, uint32_t(data.size() - program.size()), uint32_t(program.size()), 0);
        data.resize(data.size() - program.size());
        Glyph_Release(font->outline);
        font->outline = nullptr;
    }
    Bytes data;
    FontMemory* mem = nullptr;
    FontStream* stream = nullptr;
    CffFont* font = nullptr;
};

TEST(CffFont, SubroutineBias)
{
    const std::pair<uint32_t, int32_t> cases[] = {{0, 107}, {1239, 107}, {1240, 1131}, {33899, 1131}, {33900, 32768}};
    for (const auto& [count, bias] : cases)
        EXPECT_EQ(CffFont::Bias(count), bias) << count;
}

TEST_F(CffTest, DictOperands)
{
    ASSERT_NE(Open(Cff().Build()), nullptr);
    const struct
    {
        Bytes bytes;
        int32_t value, real;
    } cases[] = {
        {{28, 0xFC, 0x18}, -1000, 0},
        {{29, 0xFF, 0xFF, 0xFF, 0xFF}, -1, 0},
        {{139}, 0, 0},
        {{250, 0xFF}, 1131, 0},
        {{30, 0x1A, 0x5F}, 0x18000, 1},             // 1.5
        {{30, 0xE2, 0xB1, 0xFF}, -20 * 65536, 1}, // -2E1
        {{30, 0x2C, 0x1F}, 13107, 1},             // 2E-1: 0.2 x 65536 = 13107.2
    };
    for (const auto& c : cases) {
        const uint32_t start = uint32_t(data.size());
        data.insert(data.end(), c.bytes.begin(), c.bytes.end());
        font->data = data.data();
        font->limit = uint32_t(data.size());
        uint32_t at = start;
        int32_t real = -1;
        EXPECT_EQ(CffReadOperand(font, &at, uint32_t(data.size()), 0, &real), c.value) << int(c.bytes[0]);
        EXPECT_EQ(real, c.real);
        EXPECT_EQ(at, data.size());
        data.resize(start);
    }
}

TEST_F(CffTest, TopDictValuesAndTheEm)
{
    Cff cff;
    // FontMatrix [0.0005 0 0 0.0005 0 0] and isFixedPitch 1.
    const Bytes half = {30, 0x0A, 0x00, 0x05, 0xFF};
    cff.topExtra = Cat({half, N(0), N(0), half, N(0), N(0), {12, 7}, N(1), {12, 1}});
    ASSERT_NE(Open(cff.Build()), nullptr);
    EXPECT_EQ(font->unitsPerEm, 2000);
    EXPECT_EQ(font->top.matrix[0], 0x10000);
    EXPECT_EQ(font->top.isFixedPitch, 1);
    EXPECT_EQ(font->top.underlinePosition, -100);
    EXPECT_EQ(font->ascent, 750); // no 'f' and 'g'
    EXPECT_EQ(font->descent, -250);
}

TEST_F(CffTest, CharsetEncodingAndPrivateValues)
{
    Cff cff;
    cff.charStrings = {{14}, {14}, {14}, {14}};
    // Format 1: SID 100 and two more.
    cff.charset = {1, 0, 100, 2};
    // Format 0 with supplements: code 65 for glyph 1, then code 65 again as SID 200 and code 66
    // as SID 101.
    cff.encoding = {0x80, 1, 65, 2, 65, 0, 200, 66, 0, 101};
    // defaultWidthX 300, nominalWidthX 50, Subrs at 10 (a later escaped 12 19 is not Subrs),
    // where an empty INDEX follows.
    cff.privateDict = Cat({N(300), {20}, N(50), {21}, N(10), {19}, N(5), {12, 19}, {0, 0}});
    ASSERT_NE(Open(cff.Build()), nullptr);
    const uint16_t sorted[8] = {0, 0, 100, 1, 101, 2, 102, 3};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(font->charset[i], sorted[i]) << i;
    EXPECT_EQ(font->encoding[65], 200);
    EXPECT_EQ(font->encoding[66], 101);
    EXPECT_EQ(CffFont::GlyphForCode(font, 66), 2);
    EXPECT_EQ(font->found, 1);
    EXPECT_EQ(CffFont::GlyphForCode(font, 65), 0); // SID 200 has no glyph
    EXPECT_EQ(font->found, 0);
    EXPECT_EQ(CffFont::GlyphForCode(font, 300), 0);
    // The lookup tables: the name of SID 101 to glyph 2, code 66 by its SID.
    int32_t index = -1;
    EXPECT_EQ(GlyphLookupTable::FindName(font->nameTable, kCffStandardStrings[101], &index), 1);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(GlyphLookupTable::FindName(font->nameTable, kCffStandardStrings[5], &index), 1);
    EXPECT_EQ(index, -1); // a standard string without a glyph
    EXPECT_EQ(GlyphLookupTable::FindCode(font->codeTable, 101, &index), 1);
    EXPECT_EQ(index, 66);
    EXPECT_EQ(font->subrsOffset, 10u);
    EXPECT_EQ(font->defaultWidthX, 300);
    EXPECT_EQ(font->nominalWidthX, 50);
    int16_t width = 0;
    Points(9, &width); // past the CharStrings: the default width
    EXPECT_EQ(width, 300);
}

TEST_F(CffTest, ThePredefinedExpertEncodingAndCharset)
{
    // Charset 1 and encoding 1: the Expert charset on glyphs 1 to 165 and the Expert encoding
    // (the CFF format's tables as Ghostscript's ExpertEncoding and fontTools' standard strings
    // give them): code 33 is "exclamsmall" (SID 229, glyph 2), 44 "comma" (13, glyph 12), 255
    // "Ydieresissmall" (378, glyph 165); 35 has no glyph.
    Cff cff;
    cff.topExtra = Cat({N(1), {15}, N(1), {16}});
    cff.charStrings.assign(166, Bytes{14});
    ASSERT_NE(Open(cff.Build()), nullptr);
    const struct
    {
        uint16_t code, sid, glyph;
    } cases[] = {{33, 229, 2}, {44, 13, 12}, {255, 378, 165}, {32, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(font->encoding[c.code], c.sid) << c.code;
        EXPECT_EQ(CffFont::GlyphForCode(font, c.code), c.glyph) << c.code;
        EXPECT_EQ(font->found, 1) << c.code;
    }
    EXPECT_EQ(font->encoding[35], 0xFFFF);
    EXPECT_EQ(CffFont::GlyphForCode(font, 35), 0);
    EXPECT_EQ(font->found, 0);
}

TEST_F(CffTest, WidthsMasksAndSubroutines)
{
    Cff cff;
    cff.privateDict = Cat({N(0), {20}, N(50), {21}});
    cff.charStrings = {
        // hstem with three arguments: width 50 + 30; one stem.
        Cat({N(30), N(10), N(20), {1}, {14}}),
        // four stems, hintmask with one mask byte (0xFF), then a line.
        Cat({N(0), N(10), N(20), N(10), {1}, N(0), N(10), N(20), N(10), {3}, {19, 0xFF}, N(0), N(0), {21}, N(5), N(0),
             {5}, {14}}),
        // nine stems (18 arguments), two mask bytes.
        Cat({N(1), N(1), N(1), N(1), N(1), N(1), N(1), N(1), N(1), N(1), N(1), N(1), N(1), N(1), N(1), N(1), N(1), N(1),
             {18}, {19, 0xFF, 0xFF}, N(0), N(0), {21}, N(5), N(0), {5}, {14}}),
        // callsubr -107 with 1,239 local subroutines: subroutine 0.
        Cat({N(0), N(0), {21}, N(-107), {10}, {14}}),
    };
    cff.localSubrs.assign(1239, Bytes{11});
    cff.localSubrs[0] = Cat({N(10), N(0), {5}, {11}});
    ASSERT_NE(Open(cff.Build()), nullptr);
    EXPECT_EQ(font->localBias, 107);
    int16_t width = 0;
    Points(0, &width);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(font->stems, 1);
    using P = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(Points(1), (P{{0, 0}, {5, 0}}));
    EXPECT_EQ(font->stems, 4);
    EXPECT_EQ(Points(2), (P{{0, 0}, {5, 0}}));
    EXPECT_EQ(font->stems, 9);
    EXPECT_EQ(Points(3), (P{{0, 0}, {10, 0}}));
}

TEST_F(CffTest, Type2ArithmeticAndTheTransientArray)
{
    ASSERT_NE(Open(Cff().Build()), nullptr);
    const struct
    {
        Bytes program;
        int32_t top;
    } cases[] = {
        {{28, 0xFF, 0x38}, -200 * 65536},
        {Cat({N(7), N(2), {12, 12}}), 3 * 65536 + 32768}, // div
        {Cat({N(7), N(0), {12, 12}}), 0},                 // div by 0: 0
        {Cat({N(9), N(3), {12, 21}}), 0},                 // get past the array: 0
        {Cat({N(5), N(3), {12, 20}, N(4)}), 4 * 65536},   // put past the array: nothing
        {Cat({N(4), {12, 26}}), 2 * 65536},               // sqrt
        {Cat({N(1), N(2), N(3), N(3), N(1), {12, 30}}), 2 * 65536}, // roll (1 2 3) by 1: 3 1 2
        {Cat({N(6), N(1), {16}}), 6 * 65536},             // blend without masters
    };
    for (const auto& c : cases) {
        RunStack(c.program);
        ASSERT_GT(font->depth, 0);
        EXPECT_EQ(font->stack[font->depth - 1], c.top) << int(c.program.back());
    }
    for (int32_t i = 0; i < 200; ++i) {
        RunStack({12, 23});
        EXPECT_GT(font->stack[0], 0);
        EXPECT_LE(font->stack[0], 0x10000);
    }
}

TEST_F(CffTest, StoreAndLoadCopyBetweenTheTransientArrayAndTheRegistries)
{
    // Two masters with weights (1, 1) and a build-char array of 8 entries.
    Cff cff;
    cff.topExtra = Cat({N(2), N(1), N(1), N(8), N(0), N(0), {12, 24}});
    ASSERT_NE(Open(cff.Build()), nullptr);
    const struct
    {
        Bytes program;
        int32_t top;
    } cases[] = {
        // blend of 10 with a delta of 2: 10 + 1 x 2.
        {Cat({N(10), N(2), N(1), {16}}), 12 * 65536},
        // transient[0] = 3, stored into weight 1 of registry 0: the blend gives 10 + 3 x 2.
        {Cat({N(3), N(0), {12, 20}, N(0), N(1), N(0), N(1), {12, 8}, N(10), N(2), N(1), {16}}), 16 * 65536},
        // transient[0] = 7 into the user design vector (registry 2), loaded back into entry 3.
        {Cat({N(7), N(0), {12, 20}, N(2), N(0), N(0), N(1), {12, 8}, N(2), N(3), N(1), {12, 13}, N(3), {12, 21}}),
         7 * 65536},
        // Registry 5 does not exist, nor entries past the arrays: the operands go, nothing else.
        {Cat({N(9), N(5), N(0), N(0), N(1), {12, 8}}), 9 * 65536},
        // transient[0] (still 7) into the normalised design vector's entry 0, not its entry 20;
        // loaded into entries 7 to 10 of the 8.
        {Cat({N(1), N(0), N(0), N(1), {12, 8}, N(1), N(20), N(0), N(1), {12, 8}, N(1), N(7), N(4), {12, 13}, N(7),
              {12, 21}}),
         7 * 65536},
    };
    for (const auto& c : cases) {
        RunStack(c.program);
        ASSERT_GT(font->depth, 0);
        EXPECT_EQ(font->stack[font->depth - 1], c.top) << c.program.size();
    }
}

TEST_F(CffTest, DamagedFontsFail)
{
    // Each is a font whose reading must stop with 10025 (10022 for the version).
    Cff good;
    Bytes badOffSize = good.Build();
    badOffSize[4 + 2] = 5; // the Name INDEX's offset size
    Bytes badVersion = good.Build();
    badVersion[0] = 2;
    Bytes pastEnd = good.Build();
    pastEnd.resize(pastEnd.size() - 1); // the Private DICT passes the end
    Cff many;
    many.topExtra.assign(65, 139);
    many.topExtra.push_back(5);
    Cff zeroMatrix;
    zeroMatrix.topExtra = Cat({N(0), N(0), N(0), N(1), N(0), N(0), {12, 7}});
    Bytes backwards = good.Build();
    // Name INDEX offsets 1, 2 become 2, 1.
    backwards[4 + 3] = 2;
    backwards[4 + 4] = 1;
    const std::pair<Bytes, int> cases[] = {{badOffSize, kFontErrorBadData},   {badVersion, kFontErrorOtherService},
                                           {many.Build(), kFontErrorBadData}, {zeroMatrix.Build(), kFontErrorBadData},
                                           {backwards, kFontErrorBadData}, {pastEnd, kFontErrorBadData}};
    for (const auto& [bytes, code] : cases)
        EXPECT_EQ(Open(bytes, code), nullptr);
    // A face past the Top DICT INDEX.
    EXPECT_EQ(Open(good.Build(), kFontErrorBadData, 1), nullptr);
}

} // namespace

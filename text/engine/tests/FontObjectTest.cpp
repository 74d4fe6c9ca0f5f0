/*
 * Builds small sfnt faces in memory from maps of tables and checks what the engine makes of them:
 * the kind it detects, which reader opens them, and the advances, names, glyphs and line metrics
 * it then answers. The EngineTest fixture supplies the context mMem and the helpers that wrap
 * bytes in a stream, open a font and close it. A failure normally takes the context with it, which
 * is why mMem is null afterwards; a kind without a reader is the exception when an error output is
 * given. The last test opens one installed font twice, from memory and through a read function,
 * and compares the two glyph by glyph.
 */
#include "text/engine/CharacterMap.h"
#include "text/engine/FontObject.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/SfntTables.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

class FontObjectTest : public EngineTest
{
protected:
    // The kind of bytes (at least 150 of them, padded with zeros).
    int32_t Kind(Bytes bytes, int* error)
    {
        // Detection reads well into the stream and fails with 10025 on one that is too short, so
        // brief samples are padded. The zeros add no signature of their own.
        if (bytes.size() < 150)
            bytes.resize(150, 0);
        FontStream* s = Stream(bytes);
        const int32_t kind = FontObject_DetectKind(s, error);
        if (*error == 0) {
            // Opening starts from the same stream, so detection must hand it back at position 0.
            EXPECT_EQ(FontStream_Tell(s), 0u); // left rewound
            FontStream_Release(s, nullptr);
        } else {
            // The failure destroyed the context, and the stream lived in it. Neither may be used
            // or released again.
            mMem = nullptr;
        }
        return kind;
    }
    // For samples where detection itself must succeed. An unrecognised format is a success too:
    // kind -1 with error 0.
    int32_t Kind(const Bytes& bytes)
    {
        int error = -1;
        const int32_t kind = Kind(bytes, &error);
        EXPECT_EQ(error, 0);
        return kind;
    }
};

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes MinimalFace(std::map<std::string, Bytes> extra, uint32_t version = 0x00010000)
{
    // emplace leaves an entry that is already there, so a test that brings its own 'head' or
    // 'maxp' keeps it. Otherwise the face has 1000 units per em and 3 glyphs.
    extra.emplace("head", HeadTable(1000));
    extra.emplace("maxp", MaxpTable(3));
    return BuildSfnt(extra, version);
}

uint16_t gProviderCalls = 0;
uint16_t CountingProvider(void*, uint16_t glyph)
{
    ++gProviderCalls;
    // Adding 1000 makes an advance from here recognisable: glyph 5 gives 1005. The call count
    // tells a cached answer from a fresh one.
    return uint16_t(glyph + 1000);
}

} // namespace

TEST_F(FontObjectTest, KindsOfSfntFiles)
{
    EXPECT_EQ(Kind(MinimalFace({{"CFF ", Bytes(4, 0)}}, Tag("OTTO"))), 7);
    // A 'DSIG' table is enough for kind 7, even with TrueType's 'loca' present and no 'CFF '.
    EXPECT_EQ(Kind(MinimalFace({{"DSIG", Bytes(8, 0)}, {"loca", Bytes(8, 0)}})), 7);
    EXPECT_EQ(Kind(MinimalFace({{"loca", Bytes(8, 0)}})), 2);
    EXPECT_EQ(Kind(MinimalFace({{"sloc", Bytes(8, 0)}}, 0x00020000)), 2);
    EXPECT_EQ(Kind(MinimalFace({{"bloc", Bytes(8, 0)}})), 2);
    // These two tags decide the kind by themselves; zeros follow them instead of a table
    // directory.
    EXPECT_EQ(Kind(Text("ttcf")), 2);
    EXPECT_EQ(Kind(Text("true")), 2);
    EXPECT_EQ(Kind(MinimalFace({})), -1); // an sfnt header with none of the tables
    EXPECT_EQ(Kind(Text("PFR0")), 3);
}

TEST_F(FontObjectTest, TypeOneAndBareCffKinds)
{
    // A PFB file opens with a six-byte segment header, so "%!" starts at position 6 here and not
    // at 0.
    Bytes pfb = {0x80, 0x01, 0x10, 0x00, 0x00, 0x00};
    const Bytes pfa = Text("%!PS-AdobeFont-1.0");
    pfb.insert(pfb.end(), pfa.begin(), pfa.end());
    EXPECT_EQ(Kind(pfb), 1);
    EXPECT_EQ(Kind(Text("0123456789abc%!")), 1);  // at position 13
    EXPECT_EQ(Kind(Text("0123456789abcd%!")), -1); // at 14
    // The search stops at the first '%'. At position 2 it is followed by 'c', so the valid pair at
    // position 4 is not considered.
    EXPECT_EQ(Kind(Text("ab%c%!")), -1);           // behind an earlier '%'
    // CFF: version 1, header size 4, one-byte offsets; the first name ends at offset b = 5.
    Bytes cffFixed(150, 0);
    cffFixed[0] = 1;
    cffFixed[2] = 4;
    cffFixed[8] = 5;  // h + 4
    cffFixed[13] = 0; // h + b + 4
    cffFixed[9] = 'A';
    EXPECT_EQ(Kind(cffFixed), 22);
    // With h = 4 and b = 5 the byte checked is 4 + 5 + 4 = 13. It is the one difference from the
    // sample above, and a nonzero value there rejects the data.
    cffFixed[13] = 'x';
    EXPECT_EQ(Kind(cffFixed), -1);
}

TEST_F(FontObjectTest, DetectionOfAShortStreamFails)
{
    int error = -1;
    // The stream is made directly over two bytes, since the Kind helper would pad them to 150.
    FontStream* s = ZoText::FontStream_NewMemory(mMem, reinterpret_cast<const uint8_t*>("ab"), 2, nullptr);
    // On failure the return value carries the error code as well, so a caller must look at the
    // error before taking the result as a kind.
    EXPECT_EQ(FontObject_DetectKind(s, &error), 10025);
    EXPECT_EQ(error, 10025);
    mMem = nullptr;
}

TEST_F(FontObjectTest, DsigTrueTypeOpensWithoutCff)
{
    const Bytes face = MinimalFace({{"DSIG", Bytes(8, 0)}, {"loca", Bytes(8, 0)}});
    int error = -1;
    FontObject* font = Open(face, 7, &error);
    ASSERT_EQ(error, 0);
    ASSERT_NE(font, nullptr);
    // Kind 7 does not promise CFF outlines. For a signed TrueType face cff stays null and its
    // offset 0, and the glyphs are reached through 'loca'.
    EXPECT_EQ(font->cff, nullptr);
    EXPECT_EQ(font->cffOffset, 0u);
    EXPECT_NE(font->signatureOffset, 0u);
    EXPECT_EQ(font->signatureLength, 8u);
    ASSERT_NE(font->loca, nullptr);
    // The 8 bytes are four two-byte offsets, one for each of the 3 glyphs plus the end of the
    // last.
    EXPECT_EQ(font->loca->count, 4);
    EXPECT_EQ(font->glyphCount, 3);
    Close(font);
}

TEST_F(FontObjectTest, OpenTypeWithCffReadsTheTable)
{
    // The CFF reader opens the located table: four zero bytes are major version 0, 10022.
    const Bytes face = MinimalFace({{"CFF ", Bytes(4, 0)}}, Tag("OTTO"));
    int error = -1;
    EXPECT_EQ(Open(face, 7, &error), nullptr);
    EXPECT_EQ(error, 10022);
}

TEST_F(FontObjectTest, PrivateFormat2002ScalesTheLineMetricsByEight)
{
    Bytes face;
    {
        // The 2002 in 'head' is what turns the scaling on. All the line metrics are multiplied:
        // 100 x 8 = 800, -20 x 8 = -160, 9 x 8 = 72, and the advance 1000 x 8 = 8000.
        std::map<std::string, Bytes> tables = {{"head", HeadTable(1000, 0, 2002)}, {"maxp", MaxpTable(3)},
                                               {"hhea", HheaTable(100, -20, 9, 1)}, {"sloc", Bytes(10, 0)}};
        face = BuildSfnt(tables);
    }
    int error = -1;
    FontObject* font = Open(face, 2, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(font->hhea->ascender, 800);
    EXPECT_EQ(font->hhea->descender, -160);
    EXPECT_EQ(font->hhea->lineGap, 72);
    EXPECT_EQ(font->hhea->advanceMax, 8000);
    // 'head' says 1000, but with 'sloc' in place of 'loca' the answer is 2048.
    EXPECT_EQ(FontObject_GetUnitsPerEm(font), 2048); // an 'sloc' font
    Close(font);
}

TEST_F(FontObjectTest, KindFiveOpensAsTwoAndOtherKindsKeepTheContext)
{
    const Bytes face = MinimalFace({{"loca", Bytes(8, 0)}});
    int error = -1;
    // Kind 5 gives the same font as kind 2 would: 3 glyphs and the units per em taken from 'head'.
    FontObject* font = Open(face, 5, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(font->glyphCount, 3);
    EXPECT_EQ(FontObject_GetUnitsPerEm(font), 1000);
    Close(font);
    // The kinds without a reader keep the context.
    for (int16_t kind : {4, -1}) {
        font = Open(face, kind, &error, 0, true);
        EXPECT_EQ(font, nullptr);
        EXPECT_EQ(error, 10025);
        ASSERT_NE(mMem, nullptr);
        // The error is reported while the context stays sound, so the caller still owns the stream
        // and has to release it. After that no block may be left.
        EXPECT_EQ(mMem->state, kFontMemorySound);
        ZoText::FontStream_Release(mStream, nullptr);
        EXPECT_EQ(mMem->liveBlocks, 0); // the object went back; the context is usable
    }
    EXPECT_EQ(ZoText::FontObject_Open(mMem, 2, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    mMem = nullptr; // without an error output the dispatcher destroys the context
}

TEST_F(FontObjectTest, ReadersOfOtherKindsFailWithTheContext)
{
    // The CFF reader sees major version 0 of a TrueType header (10022); the Type 1 reader finds
    // no eexec section, the PFR reader no magic and so no characters (10025). They take the
    // context, as a failed sfnt does.
    const Bytes face = MinimalFace({{"loca", Bytes(8, 0)}});
    const std::pair<int16_t, int> cases[] = {{22, 10022}, {1, 10025}, {3, 10025}};
    for (const auto& [kind, code] : cases) {
        // The failure in the previous round took the context, so a new one is needed before the
        // next open. The first round uses the one the fixture made.
        if (!mMem)
            EngineTest::SetUp();
        int failure = -1;
        EXPECT_EQ(Open(face, kind, &failure), nullptr);
        EXPECT_EQ(failure, code);
        EXPECT_EQ(mMem, nullptr);
    }
}

TEST_F(FontObjectTest, AdvanceCacheSlotsAreGlyphModulo251)
{
    const Bytes face = MinimalFace({});
    int error = -1;
    FontObject* font = Open(face, 2, &error);
    ASSERT_EQ(error, 0);
    // The provider is asked only for a face without horizontal metrics, so their absence is a
    // precondition of the counts below.
    ASSERT_EQ(font->hmtx, nullptr);
    font->advanceProvider = &CountingProvider;
    gProviderCalls = 0;
    EXPECT_EQ(Run([&] {
                  EXPECT_EQ(FontObject_GetAdvanceWidth(font, 5), 1005);
                  EXPECT_EQ(FontObject_GetAdvanceWidth(font, 5), 1005);
                  EXPECT_EQ(gProviderCalls, 1);
                  // 256 % 251 = 5, so this glyph evicts glyph 5 and the next request for 5 must
                  // ask again. That makes three calls in all: for 5, for 256 and for 5 once more.
                  EXPECT_EQ(FontObject_GetAdvanceWidth(font, 256), 1256); // slot 5 too
                  EXPECT_EQ(FontObject_GetAdvanceWidth(font, 5), 1005);
                  EXPECT_EQ(gProviderCalls, 3);
                  EXPECT_EQ(font->cacheKeys[5], 5);
                  // 0xFFFF marks a slot that holds no glyph yet. The keys store the full glyph
                  // index, since the slot number alone cannot tell 5 from 256.
                  EXPECT_EQ(font->cacheKeys[6], 0xFFFF);
              }),
              0);
    Close(font);
}

TEST_F(FontObjectTest, AdvancesComeFromHmtxWhenThereIsOne)
{
    Bytes hmtx;
    for (uint32_t g = 0; g < 3; ++g) {
        // Advances of 500, 501 and 502 differ, so the value read back shows which entry was used.
        Put16(hmtx, 500 + g);
        Put16(hmtx, 0);
    }
    const Bytes face = MinimalFace({{"hhea", HheaTable(800, -200, 90, 3)}, {"hmtx", hmtx}});
    int error = -1;
    FontObject* font = Open(face, 2, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(FontObject_GetAdvanceWidth(font, 2), 502);
    // With 'hmtx' present the advance is read from the table and the cache is not even allocated.
    EXPECT_EQ(font->cacheKeys, nullptr);
    Close(font);
}

TEST_F(FontObjectTest, MetricsHookSeesTheHorizontalMetrics)
{
    Bytes hmtx;
    for (uint32_t g = 0; g < 3; ++g) {
        Put16(hmtx, 700);
        Put16(hmtx, 0);
    }
    const Bytes face = MinimalFace({{"hhea", HheaTable(800, -200, 90, 3)}, {"hmtx", hmtx}});
    struct Seen
    {
        const SfntMetrics* metrics = nullptr;
        uint16_t unitsPerEm = 0;
        void** data = nullptr;
    };
    // The hook is a plain function pointer, so its lambda cannot capture anything. It reports
    // through this static object.
    static Seen seen;
    FontMetricsHook hook{};
    hook.function = [](const SfntMetrics* metrics, FontMemory*, uint16_t unitsPerEm, void** data) {
        seen = {metrics, unitsPerEm, data};
    };
    mStream = Stream(face);
    int error = -1;
    FontObject* font = FontObject_Open(mMem, 2, 0, mStream, nullptr, &hook, &error);
    ASSERT_EQ(error, 0);
    // The hook ran during the open, with the same metrics the finished font holds.
    EXPECT_EQ(seen.metrics, font->hmtx);
    EXPECT_EQ(seen.unitsPerEm, 1000);
    // The data pointer leads into the font's own hook structure, not into the local variable
    // above, so what a hook stores there stays with the font.
    EXPECT_EQ(seen.data, &font->metricsHook.data[0]);
    // Passing null removes the hook, so closing the font finds no function there.
    FontObject_SetMetricsHook(font, nullptr);
    EXPECT_EQ(font->metricsHook.function, nullptr);
    Close(font);
}

TEST_F(FontObjectTest, NameStringsOfEightAndSixteenBits)
{
    // Records for (3, 1, 1033): name 1 "Abcdefghijkl" (12 bytes, no zero among the first ten),
    // name 4 "Ab" in UTF-16, name 5 "odd" (3 bytes).
    const std::string eight = "Abcdefghijkl";
    Bytes strings(eight.begin(), eight.end());
    // String offsets count from the start of the string area: the UTF-16 name begins at 12 and,
    // being 4 bytes long, puts the odd one at 16.
    const uint32_t wideAt = uint32_t(strings.size());
    Put16(strings, 'A');
    Put16(strings, 0x4E2D);
    const uint32_t oddAt = uint32_t(strings.size());
    strings.push_back('o');
    strings.push_back('d');
    strings.push_back('d');
    Bytes name;
    Put16(name, 0);
    Put16(name, 4);
    // The string area starts after the 6-byte header and four records of 12 bytes, at 54.
    Put16(name, 6 + 12 * 4);
    // Each record is platform, encoding, language, name, length and offset. The first also has
    // name 1, but for platform 1, so choosing it by mistake would give "Ab".
    const uint32_t records[4][6] = {{1, 0, 0, 1, 2, 0}, {3, 1, 1033, 1, 12, 0}, {3, 1, 1033, 4, 4, wideAt}, {3, 1, 1033, 5, 3, oddAt}};
    for (const auto& r : records)
        for (uint32_t v : r)
            Put16(name, v);
    name.insert(name.end(), strings.begin(), strings.end());
    const Bytes face = MinimalFace({{"name", name}});
    int error = -1;
    FontObject* font = Open(face, 2, &error);
    ASSERT_EQ(error, 0);
    // The lookup matches the font's selected platform and encoding as well as the language and
    // name passed in. Here these are set by hand to pick the (3, 1) records.
    font->mapPlatform = 3;
    font->mapEncoding = 1;
    char* text8 = nullptr;
    uint16_t* text16 = nullptr;
    FontObject_GetNameString(font, 1033, 1, &text8, &text16, &error);
    ASSERT_EQ(error, 0);
    ASSERT_NE(text8, nullptr);
    EXPECT_EQ(text16, nullptr);
    EXPECT_STREQ(text8, "Abcdefghijkl");
    // The string is a block of the font's context that the caller must free.
    FontMemory_Free(mMem, text8);
    // text8 still holds the freed address here. The call has to reset the output it does not use,
    // so that the caller can tell from the null which width it got.
    FontObject_GetNameString(font, 1033, 4, &text8, &text16, &error);
    ASSERT_NE(text16, nullptr);
    EXPECT_EQ(text8, nullptr);
    EXPECT_EQ(text16[0], 'A');
    EXPECT_EQ(text16[1], 0x4E2D);
    // The record holds two units; the terminating zero is added to the copy.
    EXPECT_EQ(text16[2], 0);
    FontMemory_Free(mMem, text16);
    FontObject_GetNameString(font, 1033, 5, &text8, &text16, &error);
    ASSERT_NE(text8, nullptr);
    // Three bytes cannot be whole 16-bit units, and none of them is zero, so the name is taken as
    // 8-bit text.
    EXPECT_STREQ(text8, "odd");
    FontMemory_Free(mMem, text8);
    // No record has language 1031. Both outputs must end up null, with no fallback to another
    // language.
    FontObject_GetNameString(font, 1031, 1, &text8, &text16, &error);
    EXPECT_EQ(text8, nullptr);
    EXPECT_EQ(text16, nullptr);
    Close(font);
}

TEST_F(FontObjectTest, GlyphIndexAtTheGlyphCountIsEmpty)
{
    Bytes hmtx;
    for (uint32_t g = 0; g < 3; ++g) {
        Put16(hmtx, 600);
        Put16(hmtx, 10);
    }
    // Glyph 0 is empty in 'loca'; indexes 3 and -1 lie outside the glyphs.
    const Bytes face = MinimalFace({{"hhea", HheaTable(800, -200, 90, 3)}, {"hmtx", hmtx}, {"loca", Bytes(8, 0)}, {"glyf", Bytes(4, 0)}});
    int error = -1;
    FontObject* font = Open(face, 2, &error);
    ASSERT_EQ(error, 0);
    // Index 3 equals the glyph count and so is the first one past the end. Such an index gives an
    // empty glyph with advance 0 and not an error.
    for (int32_t index : {3, -1, 0}) {
        int16_t advance = -1;
        FontVerticalOut vertical{-1};
        GlyphRecord* glyph = FontObject_GetGlyph(font, index, 1, &advance, &vertical, &error);
        ASSERT_EQ(error, 0);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->pointCount, 0);
        // The record keeps the index in 16 bits, so -1 appears as 0xFFFF.
        EXPECT_EQ(glyph->glyphIndex, uint16_t(index));
        const int16_t expected = index == 0 ? 600 : 0;
        EXPECT_EQ(advance, expected);
        EXPECT_EQ(vertical.advanceHeight, 0);
        // Four extra points follow the outline's own. With no outline points they start at entry
        // 0, and entry 1 lies at the advance width.
        EXPECT_EQ(glyph->fontX[1], expected);
        Glyph_Release(glyph);
    }
    Close(font);
}

TEST_F(FontObjectTest, LineMetricsFromHheaWithTheCaretDoubled)
{
    Bytes post(16, 0);
    // Bytes 8 and 9 are 0xFF9C, which is -100 as a signed value; bytes 10 and 11 are 50. They
    // become the underline position and thickness.
    post[8] = 0xFF;
    post[9] = 0x9C;
    post[11] = 50;
    const Bytes face = MinimalFace({{"hhea", HheaTable(800, -200, 90, 1, 1, 0)}, {"vhea", HheaTable(500, -500, 0, 1, 0, 0)}, {"post", post}});
    int error = -1;
    FontObject* font = Open(face, 2, &error);
    ASSERT_EQ(error, 0);
    FontLineMetrics h, v;
    FontObject_GetLineMetrics(font, &h, &v);
    EXPECT_EQ(h.valid, 1);
    EXPECT_EQ(h.ascender, 800);
    EXPECT_EQ(h.descender, -200);
    EXPECT_EQ(h.lineGap, 90);
    EXPECT_EQ(h.maxAdvance, 1000);
    EXPECT_EQ(h.caretRun, 0);
    EXPECT_EQ(h.caretRise, 32768); // 1 doubled 15 times; 65536 would pass 65535
    EXPECT_EQ(h.underlinePosition, -100);
    EXPECT_EQ(h.underlineThickness, 50);
    EXPECT_EQ(v.valid, 1);
    EXPECT_EQ(v.caretRun, 0); // a zero caret stays zero
    EXPECT_EQ(v.caretRise, 0);
    // The 'post' underline applies to horizontal lines, so the vertical metrics keep 0 even though
    // the table is there.
    EXPECT_EQ(v.underlinePosition, 0);
    Close(font);
}

namespace {

int32_t ReadFromBytes(void* client, void* destination, uint32_t position, int32_t count)
{
    const auto* bytes = static_cast<const Bytes*>(client);
    // The sum is made in 64 bits. In 32 bits a position of 0xFFFFFFF0 and a count of 0x20 would
    // wrap to 0x10 and pass the check.
    if (uint64_t(position) + uint64_t(count) > bytes->size())
        return -1;
    std::memcpy(destination, bytes->data() + position, size_t(count));
    return count;
}

} // namespace

TEST_F(FontObjectTest, FaceReadThroughAReadFunctionMatchesTheFaceInMemory)
{
    // The test depends on a font installed on the system and fails at the next line if it is
    // missing.
    const Bytes bytes = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(bytes.empty());
    int error = -1;
    FontObject* inMemory = Open(bytes, 2, &error);
    ASSERT_EQ(error, 0);
    // The read function gets the address of bytes itself, so the vector must outlive the stream.
    // The cast removes const only to fit the client pointer; ReadFromBytes does not write to it.
    FontStream* callback = FontStream_NewCallback(mMem, const_cast<Bytes*>(&bytes), &ReadFromBytes, uint32_t(bytes.size()), &error);
    ASSERT_EQ(error, 0);
    FontObject* throughReads = FontObject_Open(mMem, 2, 0, callback, nullptr, nullptr, &error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(throughReads->glyphCount, inMemory->glyphCount);
    for (FontObject* font : {inMemory, throughReads}) {
        font->mapPlatform = 3;
        font->mapEncoding = 1;
    }
    // The counter is wider than 16 bits on purpose: a uint16_t would wrap at 0xFFFF and the loop
    // would not end.
    for (uint32_t c = 0; c < 0x10000; ++c)
        ASSERT_EQ(FontObject_CharToGlyph(throughReads, uint16_t(c), &error), FontObject_CharToGlyph(inMemory, uint16_t(c), &error))
            << std::hex << c;
    for (int32_t g = 0; g < inMemory->glyphCount; ++g) {
        int16_t a1 = 0, a2 = 0;
        GlyphRecord* one = FontObject_GetGlyph(inMemory, g, 1, &a1, nullptr, &error);
        ASSERT_EQ(error, 0);
        // The first glyph holds the scratch slots: the second is built in plain blocks.
        GlyphRecord* two = FontObject_GetGlyph(throughReads, g, 1, &a2, nullptr, &error);
        ASSERT_EQ(error, 0);
        ASSERT_EQ(a1, a2);
        ASSERT_EQ(one->pointCount, two->pointCount) << g;
        ASSERT_EQ(one->contourCount, two->contourCount) << g;
        ASSERT_EQ(one->componentLength, two->componentLength) << g;
        ASSERT_EQ(one->instructionLength, two->instructionLength) << g;
        // A glyph may come without a point array, so the pointer is tested first. The loop then
        // takes in the four extra points behind the outline.
        if (one->fontX) {
            for (int p = 0; p < one->pointCount + 4; ++p) {
                ASSERT_EQ(one->fontX[p], two->fontX[p]);
                ASSERT_EQ(one->fontY[p], two->fontY[p]);
                ASSERT_EQ(one->onCurve[p], two->onCurve[p]);
            }
        }
        for (int32_t i = 0; i < one->componentLength; ++i)
            ASSERT_EQ(one->components[i], two->components[i]);
        if (one->instructionLength) {
            ASSERT_EQ(std::memcmp(one->instructions, two->instructions, size_t(one->instructionLength)), 0);
        }
        // The second glyph goes first, while the scratch slots are still held by the first one.
        // Both are released in each round, so the next glyph starts with the slots free.
        Glyph_Release(two);
        Glyph_Release(one);
    }
    // The font reads through the stream, so it is deleted before the stream. This stream was made
    // here and not by Open, so it is released by hand.
    FontObject_Delete(throughReads, nullptr);
    FontStream_Release(callback, nullptr);
    Close(inMemory);
}

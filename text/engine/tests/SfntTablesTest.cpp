/*
 * Builds small font tables byte by byte and checks what the engine's readers make of them, either
 * by calling a reader on a stream or by opening a whole face around the table. Reader calls sit in
 * a lambda handed to Run, whose result is compared with 0 for success or 10025 for refused data.
 * Whole faces go through Open, which reports through its error argument instead. Expected values
 * are worked out from the bytes written, so a change to a table's layout here must be carried into
 * the numbers checked below it. A fatal assertion inside a lambda leaves only that lambda, and the
 * test goes on after Run.
 */
#include "text/engine/Kerning.h"
#include "text/engine/SfntTables.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

class SfntTablesTest : public EngineTest
{
};

// A face of the smallest table set the engine opens: 'head', 'maxp' (numGlyphs) and the extra
// tables given.
Bytes Face(std::map<std::string, Bytes> extra, uint32_t numGlyphs = 5, uint32_t unitsPerEm = 1000)
{
    // emplace keeps an entry that is already there, so a 'head' or 'maxp' passed in extra wins
    // over the default one.
    extra.emplace("head", HeadTable(unitsPerEm));
    extra.emplace("maxp", MaxpTable(numGlyphs));
    return BuildSfnt(extra);
}

// A 16-bit-form 'kern' table with one format-0 subtable of the given pairs.
Bytes KernTable(const std::vector<std::array<uint32_t, 3>>& pairs)
{
    Bytes t;
    Put16(t, 0);
    Put16(t, 1);
    Put16(t, 0);
    // The subtable length counts its own 14 header bytes and 6 bytes a pair, but not the 4 bytes
    // of table header before it: two pairs give 26.
    Put16(t, uint32_t(14 + 6 * pairs.size()));
    Put16(t, 0x0001); // format 0, horizontal
    Put16(t, uint32_t(pairs.size()));
    // This and the next two words are the search fields of the format-0 header. They stay the same
    // for any number of pairs, so they describe a single pair only.
    Put16(t, 6);
    Put16(t, 0);
    Put16(t, 0);
    // Pairs are written in the order given, without sorting. Each is left glyph, right glyph and
    // value, and a negative value is passed as its 16-bit pattern.
    for (const auto& p : pairs) {
        Put16(t, p[0]);
        Put16(t, p[1]);
        Put16(t, p[2]);
    }
    return t;
}

} // namespace

TEST_F(SfntTablesTest, LocationsOfBothFormats)
{
    // Each byte holds its own index modulo 256, so an expected offset can be read off its
    // position: entry 1 of the short form is bytes 2 and 3, 0x0203.
    Bytes data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i);
    EXPECT_EQ(Run([&] {
                  FontStream* s = Stream(data);
                  // The short form stores half offsets in 16 bits, so 1000 bytes give 500 entries
                  // and each value is doubled on reading.
                  SfntLocations* short16 = Sfnt_ReadLocations(mMem, s, 0, 1000);
                  ASSERT_EQ(short16->count, 500);
                  EXPECT_EQ(short16->offsets[0], 0x0001u * 2);
                  EXPECT_EQ(short16->offsets[1], 0x0203u * 2);
                  EXPECT_EQ(short16->offsets[499], 0xE6E7u * 2); // bytes 998, 999
                  // The long form is read from the same bytes, so the stream has to go back to the
                  // start first. At four bytes an entry the count halves to 250, and values are
                  // taken undoubled.
                  FontStream_Rewind(s);
                  SfntLocations* long32 = Sfnt_ReadLocations(mMem, s, 1, 1000);
                  ASSERT_EQ(long32->count, 250);
                  EXPECT_EQ(long32->offsets[1], 0x04050607u);
                  Sfnt_DeleteLocations(short16);
                  Sfnt_DeleteLocations(long32);
                  FontStream_Release(s, nullptr);
              }),
              0);
    // Only 0 and 1 are valid location formats; 2 has to end in the error rather than be read as
    // one of them.
    EXPECT_EQ(Run([&] {
                  FontStream* s = Stream(data);
                  Sfnt_ReadLocations(mMem, s, 2, 1000);
              }),
              10025);
}

TEST_F(SfntTablesTest, MetricsRepeatTheLastLongAdvance)
{
    Bytes data;
    // Three long records, each an advance and a bearing: (100, 1), (200, 2), (300, 3).
    for (uint32_t g = 0; g < 3; ++g) {
        Put16(data, 100 * (g + 1));
        Put16(data, g + 1);
    }
    // Glyphs 3 and 4 have a bearing only. Their advance is that of the last long record, 300.
    Put16(data, 0xFFFC); // -4
    Put16(data, 5);
    EXPECT_EQ(Run([&] {
                  FontStream* s = Stream(data);
                  SfntMetrics* m = Sfnt_ReadMetrics(3, mMem, s, 5);
                  const uint16_t advances[5] = {100, 200, 300, 300, 300};
                  const int16_t bearings[5] = {1, 2, 3, -4, 5};
                  for (int g = 0; g < 5; ++g) {
                      EXPECT_EQ(m->advances[g], advances[g]);
                      EXPECT_EQ(m->bearings[g], bearings[g]);
                  }
                  Sfnt_DeleteMetrics(m);
                  FontStream_Rewind(s);
                  // Nine long records would take 36 bytes and the data has 16; clipped to two
                  // glyphs, the read needs only the first 8.
                  m = Sfnt_ReadMetrics(9, mMem, s, 2); // clipped to the glyph count
                  EXPECT_EQ(m->longMetrics, 2);
                  Sfnt_DeleteMetrics(m);
                  FontStream_Release(s, nullptr);
              }),
              0);
    // Zero long records leave no advance to repeat, and zero glyphs leave nothing to fill; both
    // are errors, not empty results.
    for (auto counts : {std::pair{0, 5}, std::pair{3, 0}}) {
        Fresh();
        EXPECT_EQ(Run([&] {
                      FontStream* s = Stream(data);
                      Sfnt_ReadMetrics(counts.first, mMem, s, counts.second);
                  }),
                  10025);
    }
}

TEST_F(SfntTablesTest, MaxProfileDefaultsForTheShortVersion)
{
    const Bytes shortForm = MaxpTable(7, 0x00005000);
    const Bytes longForm = MaxpTable(7, 0x00010000);
    EXPECT_EQ(Run([&] {
                  FontStream* s = Stream(shortForm);
                  SfntMaxProfile* m = Sfnt_ReadMaxProfile(mMem, s);
                  EXPECT_EQ(m->numGlyphs, 7);
                  // The short version carries only the glyph count, so the other fields take
                  // defaults: 4 points, and 1 for zones, function definitions and stack elements.
                  // The order here has to match that of got below.
                  const uint16_t expected[13] = {4, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0};
                  const uint16_t got[13] = {m->maxPoints,          m->maxContours,       m->maxCompositePoints,
                                            m->maxCompositeContours, m->maxZones,        m->maxTwilightPoints,
                                            m->maxStorage,         m->maxFunctionDefs,   m->maxInstructionDefs,
                                            m->maxStackElements,   m->maxSizeOfInstructions, m->maxComponentElements,
                                            m->maxComponentDepth};
                  for (int i = 0; i < 13; ++i)
                      EXPECT_EQ(got[i], expected[i]) << i;
                  Sfnt_DeleteRecord(mMem, m);
                  FontStream_Release(s, nullptr);
                  s = Stream(longForm);
                  m = Sfnt_ReadMaxProfile(mMem, s);
                  // The first and the last of the thirteen fields, which the long version reads
                  // from the table instead of defaulting.
                  EXPECT_EQ(m->maxPoints, 10);
                  EXPECT_EQ(m->maxComponentDepth, 22);
                  Sfnt_DeleteRecord(mMem, m);
                  FontStream_Release(s, nullptr);
              }),
              0);
}

TEST_F(SfntTablesTest, KerningFindsThePairByItsKey)
{
    // 0xFFCE is -50 as a signed 16-bit value. The third pair is the first one with its glyphs
    // swapped, so a lookup that ignored the order would confuse them.
    const Bytes table = KernTable({{0x0012, 0x0034, 0xFFCE}, {0x0012, 0x0035, 7}, {0x0034, 0x0012, 9}});
    EXPECT_EQ(Run([&] {
                  FontStream* s = Stream(table);
                  Kerning* k = Kerning_Read(mMem, s);
                  ASSERT_EQ(k->subtableCount, 1);
                  const KerningFormat0* data = k->subtables[0].data;
                  ASSERT_NE(data, nullptr);
                  // The key holds the left glyph in the high half and the right glyph in the low
                  // half: 0x0012 and 0x0034 make 0x00120034.
                  EXPECT_EQ(data->pairs[0].key, 0x00120034u);
                  EXPECT_EQ(Kerning_Find(data, 0x0012, 0x0034), -50);
                  EXPECT_EQ(Kerning_Find(data, 0x0034, 0x0012), 9);
                  // A pair that is not in the table gives 0, which a caller cannot tell from a
                  // stored value of 0.
                  EXPECT_EQ(Kerning_Find(data, 0x0012, 0x0036), 0);
                  Kerning_Delete(k);
                  FontStream_Release(s, nullptr);
              }),
              0);
}

TEST_F(SfntTablesTest, KerningOfTheLongFormAndAFormatTwoSubtable)
{
    Bytes longForm;
    // The first word tells the two forms apart: 1 here, 0 in the 16-bit form. The subtable count
    // and length that follow are 32 bits wide.
    Put16(longForm, 1);
    Put16(longForm, 0);
    Put32(longForm, 1);
    // The long subtable header takes 16 bytes, and its one pair 6 more.
    Put32(longForm, 16 + 6);
    Put16(longForm, 0x0000); // format 0 in the low byte
    Put16(longForm, 0);
    Put16(longForm, 1);
    Put16(longForm, 6);
    Put16(longForm, 0);
    Put16(longForm, 0);
    Put16(longForm, 3);
    Put16(longForm, 4);
    Put16(longForm, 0xFFFF);
    Bytes format2;
    Put16(format2, 0);
    Put16(format2, 1);
    Put16(format2, 0);
    Put16(format2, 20);
    // In the 16-bit form the format is the high byte of this word, so 0x0201 is format 2 with the
    // horizontal bit set.
    Put16(format2, 0x0201); // format 2
    // Seven words make 14 bytes, which with the 6 of the subtable header fill the stated length of
    // 20.
    for (int i = 0; i < 7; ++i)
        Put16(format2, 0);
    EXPECT_EQ(Run([&] {
                  FontStream* s = Stream(longForm);
                  Kerning* k = Kerning_Read(mMem, s);
                  ASSERT_EQ(k->subtableCount, 1);
                  EXPECT_EQ(Kerning_Find(k->subtables[0].data, 3, 4), -1);
                  Kerning_Delete(k);
                  FontStream_Release(s, nullptr);
                  s = Stream(format2);
                  k = Kerning_Read(mMem, s);
                  ASSERT_EQ(k->subtableCount, 1);
                  EXPECT_EQ(k->subtables[0].format, 2);
                  // The subtable is kept with its format but without pair data, so code that walks
                  // the subtables has to check data before searching it.
                  EXPECT_EQ(k->subtables[0].data, nullptr);
                  Kerning_Delete(k);
                  FontStream_Release(s, nullptr);
              }),
              0);
    // The font's pair lookup answers 0 with such a first subtable.
    Fresh();
    const Bytes face = Face({{"kern", format2}});
    int error = -1;
    FontObject* font = Open(face, 2, &error);
    ASSERT_EQ(error, 0);
    ASSERT_NE(font->kerning, nullptr);
    // Both start at 5, so the zeros below show that the call writes its outputs even when it finds
    // no kerning.
    int16_t dx = 5, dy = 5;
    FontObject_GetKerning(font, 0, 0, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    Close(font);
}

TEST_F(SfntTablesTest, SortedPairsAscendByUnsignedKey)
{
    // The two keys with the top bit set would sort first if compared as signed numbers. The values
    // all differ, so they show that each one moves along with its key.
    KerningPair pairs[6] = {{0x80000000u, 1}, {5, 2}, {0xFFFF0000u, 3}, {1, 4}, {0x00010000u, 5}, {0, 6}};
    Kerning_SortPairs(pairs, 6);
    const uint32_t keys[6] = {0, 1, 5, 0x00010000u, 0x80000000u, 0xFFFF0000u};
    const int16_t values[6] = {6, 4, 2, 5, 1, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pairs[i].key, keys[i]);
        EXPECT_EQ(pairs[i].value, values[i]);
    }
}

TEST_F(SfntTablesTest, FontVariationsOrAShortTableLeaveNoKerning)
{
    const Bytes kern = KernTable({{1, 2, 3}});
    // Eight bytes cannot hold even the 18 bytes of headers that come before the first pair of a
    // 16-bit table.
    Bytes tiny(8, 0);
    struct Case
    {
        std::map<std::string, Bytes> tables;
        bool kerned;
    };
    // The first case is the control: the same 'kern' table is used once alone and once beside
    // 'fvar', so only the added table can account for the lost kerning.
    const Case cases[] = {{{{"kern", kern}}, true}, {{{"kern", kern}, {"fvar", Bytes(16, 0)}}, false}, {{{"kern", tiny}}, false}};
    for (const Case& c : cases) {
        Fresh();
        const Bytes face = Face(c.tables);
        int error = -1;
        FontObject* font = Open(face, 2, &error);
        // Unusable kerning does not make the face fail: it opens without error, has a null kerning
        // pointer and answers 0 for the pair.
        ASSERT_EQ(error, 0);
        EXPECT_EQ(font->kerning != nullptr, c.kerned);
        int16_t dx = 0, dy = 0;
        FontObject_GetKerning(font, 1, 2, &dx, &dy);
        EXPECT_EQ(dx, c.kerned ? 3 : 0);
        Close(font);
    }
}

TEST_F(SfntTablesTest, PostAndOs2Values)
{
    Bytes post;
    Put32(post, 0x00030000);
    Put32(post, 0);
    Put16(post, 0xFF9C); // underlinePosition -100
    Put16(post, 50);
    Put32(post, 1); // isFixedPitch at offset 12
    // The table is 68 bytes long so that it ends right after the first and last character codes,
    // at offsets 64 and 66.
    Bytes os2(68, 0);
    os2[64] = 0x00;
    os2[65] = 0x20;
    os2[66] = 0xFF;
    os2[67] = 0xFD;
    const Bytes face = Face({{"post", post}, {"OS/2", os2}});
    int error = -1;
    FontObject* font = Open(face, 2, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(font->underlinePosition, -100);
    EXPECT_EQ(font->underlineThickness, 50);
    EXPECT_EQ(font->isFixedPitch, 1u);
    EXPECT_EQ(font->firstChar, 0x20);
    EXPECT_EQ(font->lastChar, 0xFFFD);
    Close(font);
    Fresh();
    // Without 'post' and 'OS/2' the face still opens, and the character range defaults to the
    // whole 16-bit span, 0 to 0xFFFF.
    const Bytes bare = Face({});
    font = Open(bare, 2, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(font->isFixedPitch, 0u);
    EXPECT_EQ(font->firstChar, 0);
    EXPECT_EQ(font->lastChar, 0xFFFF);
    Close(font);
}

TEST_F(SfntTablesTest, GlyphLocationSegments)
{
    // Segments (0, span 100, base 1000), (10, span 40, base 5000), (11, ...), (20 end); then the
    // reserved word and one correction byte per glyph (glyph g has correction g).
    Bytes sloc;
    Put32(sloc, 0x00010000);
    Put16(sloc, 4);
    // Each row is first glyph, span and base. The span is spread up to the segment's last glyph,
    // so the divisor is the next row's first glyph minus this one minus 1: 10 - 0 - 1 = 9 for the
    // first row. The last row closes the one before it.
    const uint32_t segs[4][3] = {{0, 100, 1000}, {10, 40, 5000}, {11, 90, 7000}, {20, 0, 9000}};
    for (const auto& seg : segs) {
        Put16(sloc, seg[0]);
        Put16(sloc, seg[1]);
        Put32(sloc, seg[2]);
    }
    Put32(sloc, 0);
    for (uint32_t g = 0; g < 15; ++g)
        Put8(sloc, g);
    EXPECT_EQ(Run([&] {
                  FontStream* s = Stream(sloc);
                  SfntLocationSegments* r = Sfnt_ReadGlyphLocationSegments(mMem, s);
                  ASSERT_EQ(r->segmentCount, 4);
                  // 6 bytes of header, four segments of 8 and the 4 reserved bytes put the first
                  // correction at 42.
                  EXPECT_EQ(r->correctionsPosition, 42u);
                  EXPECT_EQ(Sfnt_LocateGlyphBySegments(r, s, 0), 1000u);     // first of a segment
                  EXPECT_EQ(Sfnt_LocateGlyphBySegments(r, s, 3), 1030u);     // 100 * 3 / 9 + 1000 - 3
                  // The next segment starts at glyph 11, so the divisor would be 0 here; the
                  // result is the base alone less the correction, 5000 - 10.
                  EXPECT_EQ(Sfnt_LocateGlyphBySegments(r, s, 10), 4990u);    // one-glyph segment
                  EXPECT_EQ(Sfnt_LocateGlyphBySegments(r, s, 12), 6999u);    // 90 * 1 / 8 = 11; + 7000 - 12
                  EXPECT_EQ(Sfnt_LocateGlyphBySegments(r, s, 16), 6801u);    // 90 * 5 / 8 = 56; + 7000, past the bytes: - 255
                  Sfnt_DeleteLocationSegments(r);
                  FontStream_Release(s, nullptr);
              }),
              0);
}

TEST_F(SfntTablesTest, FacesWithoutHeadOrMaxpOrEmSizeFail)
{
    // Each face has two tables and a single fault: no 'head', no 'maxp', or an em size of 0.
    const Bytes noHead = BuildSfnt({{"maxp", MaxpTable(3)}, {"loca", Bytes(8, 0)}});
    const Bytes noMaxp = BuildSfnt({{"head", HeadTable(1000)}, {"loca", Bytes(8, 0)}});
    const Bytes zeroEm = BuildSfnt({{"head", HeadTable(0)}, {"maxp", MaxpTable(3)}});
    for (const Bytes* face : {&noHead, &noMaxp, &zeroEm}) {
        Fresh();
        int error = -1;
        EXPECT_EQ(Open(*face, 2, &error), nullptr);
        EXPECT_EQ(error, 10025);
    }
}

TEST_F(SfntTablesTest, TableOutsideTheFileFails)
{
    Bytes face = Face({{"hhea", HheaTable(800, -200, 90, 1)}});
    // Only the data is cut. The directory still gives the old offset and length for 'maxp', and
    // that mismatch is what Open has to notice.
    face.resize(face.size() - 8); // 'maxp' is the last table: now it passes the end
    int error = -1;
    EXPECT_EQ(Open(face, 2, &error), nullptr);
    EXPECT_EQ(error, 10025);
}

TEST_F(SfntTablesTest, CollectionPicksItsFontAndRefusesAnIndexPastTheCount)
{
    // Two faces sharing nothing: the second has 9 glyphs.
    const Bytes a = Face({}, 4);
    const Bytes b = Face({}, 9);
    Bytes file;
    Put32(file, Tag("ttcf"));
    Put32(file, 0x00010000);
    Put32(file, 2);
    // The collection header is 12 bytes plus one 4-byte offset for each of the two faces, so the
    // first face starts at 20 and the second right behind it.
    Put32(file, 20);
    Put32(file, uint32_t(20 + a.size()));
    // Table offsets of each face are relative to its own start in these bytes: move them.
    auto place = [&](Bytes face, uint32_t at) {
        const uint32_t tables = uint32_t(face[4]) << 8 | face[5];
        for (uint32_t i = 0; i < tables; ++i) {
            // Directory records start at byte 12 and take 16 bytes each, with the big-endian table
            // offset 8 bytes in. Only that field is moved.
            uint8_t* o = &face[12 + 16 * i + 8];
            const uint32_t v = (uint32_t(o[0]) << 24 | uint32_t(o[1]) << 16 | uint32_t(o[2]) << 8 | o[3]) + at;
            o[0] = uint8_t(v >> 24);
            o[1] = uint8_t(v >> 16);
            o[2] = uint8_t(v >> 8);
            o[3] = uint8_t(v);
        }
        file.insert(file.end(), face.begin(), face.end());
    };
    place(a, 20);
    place(b, uint32_t(20 + a.size()));
    int error = -1;
    // The last argument is the zero-based font index. The glyph count of 9 proves that the second
    // face was opened, as the first has 4.
    FontObject* font = Open(file, 2, &error, 1);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(font->fontCount, 2);
    EXPECT_EQ(font->glyphCount, 9);
    Close(font);
    Fresh();
    EXPECT_EQ(Open(file, 2, &error, 2), nullptr);
    EXPECT_EQ(error, 10025);
}

/*
 * Writes small 'cmap' tables in memory and checks which subtable the reader picks and which glyph
 * each code gives. Helpers lay out formats 0, 4 and 9999, while the tests for formats 2, 6 and 12
 * write their words inline. Cmap puts the subtables behind the encoding records, and With reads
 * the result, runs the test's checks on the map and returns the error code. A test that reads more
 * than once calls Fresh between the reads.
 */
#include "text/engine/CharacterMap.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

// One encoding record with its subtable. The position in the list passed to Cmap is the index that
// the map later reports as selected.
struct Record
{
    uint16_t platform, encoding;
    Bytes subtable;
    uint32_t offsetOverride = 0; // non-zero: the record's offset, the subtable is not written
};

// A 'cmap' table of the records, subtables one after another.
Bytes Cmap(const std::vector<Record>& records)
{
    Bytes out;
    Put16(out, 0);
    Put16(out, uint32_t(records.size()));
    // Subtables start after the 4-byte header and the 8-byte records. With two records the first
    // lies at 20, and if it has 32 bytes the second lies at 52.
    uint32_t offset = uint32_t(4 + 8 * records.size());
    for (const Record& r : records) {
        Put16(out, r.platform);
        Put16(out, r.encoding);
        Put32(out, r.offsetOverride ? r.offsetOverride : offset);
        // A record with its own offset adds no bytes, so it must not move the running offset. The
        // loop that writes the subtables skips the same records, which keeps offsets and bytes in
        // step.
        if (!r.offsetOverride)
            offset += uint32_t(r.subtable.size());
    }
    for (const Record& r : records)
        if (!r.offsetOverride)
            out.insert(out.end(), r.subtable.begin(), r.subtable.end());
    return out;
}

// Format 0: glyph of c is glyphs(c).
template <class tFn>
Bytes Format0(tFn glyphs)
{
    Bytes t;
    Put16(t, 0);
    // The length is 6 header bytes plus 256 glyph bytes.
    Put16(t, 262);
    Put16(t, 0);
    for (uint32_t c = 0; c < 256; ++c)
        Put8(t, glyphs(c));
    return t;
}

// Codes start to end, both included. The delta is added modulo 65536, so 0xFFFF means -1. When
// glyphs is given it needs one entry per code, and the segments must be listed by ascending end;
// Format4 checks neither.
struct Segment
{
    uint16_t start, end, delta;
    std::vector<uint16_t> glyphs; // empty: idRangeOffset 0
};

// Format 4 of the segments (glyph arrays after the idRangeOffset array, in segment order).
Bytes Format4(const std::vector<Segment>& segments)
{
    const uint32_t n = uint32_t(segments.size());
    Bytes t;
    Put16(t, 4);
    Put16(t, 0); // length, not read
    Put16(t, 0);
    Put16(t, 2 * n);
    // The three search-helper words stay 0, so the lookups tested here have to work without useful
    // values in them.
    Put16(t, 0);
    Put16(t, 0);
    Put16(t, 0);
    for (const Segment& s : segments)
        Put16(t, s.end);
    // The format has a padding word between the end codes and the start codes.
    Put16(t, 0);
    for (const Segment& s : segments)
        Put16(t, s.start);
    for (const Segment& s : segments)
        Put16(t, s.delta);
    uint32_t arrays = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (segments[i].glyphs.empty()) {
            Put16(t, 0);
        } else {
            // The offset skips the rest of the offset words and the arrays already placed. With
            // five segments where segment 2 has three glyphs and segment 3 has one, segment 2 gets
            // 2 x 3 + 0 = 6 and segment 3 gets 2 x 2 + 2 x 3 = 10.
            Put16(t, 2 * (n - i) + 2 * arrays); // from this idRangeOffset word to the array
            arrays += uint32_t(segments[i].glyphs.size());
        }
    }
    for (const Segment& s : segments)
        for (uint16_t g : s.glyphs)
            Put16(t, g);
    return t;
}

// Format 9999: base values per row and the characters mapped.
Bytes Format9999(const std::map<uint32_t, uint16_t>& bases, const std::vector<uint32_t>& mapped)
{
    // Three header words, 256 base words, then a bitmap of 65536 bits that starts at byte 518.
    Bytes t;
    Put16(t, 9999);
    Put16(t, 0);
    Put16(t, 0);
    for (uint32_t row = 0; row < 256; ++row)
        Put16(t, bases.count(row) ? bases.at(row) : 0);
    Bytes bits(8192, 0);
    // Each row of 256 characters takes 32 bytes, with the lowest character in the low bit. 0x4E07
    // sets bit 7 of byte 0x4E x 32 = 2496.
    for (uint32_t c : mapped)
        bits[(c >> 8) * 32 + ((c & 0xFF) >> 3)] |= uint8_t(1u << (c & 7));
    t.insert(t.end(), bits.begin(), bits.end());
    return t;
}

class CharacterMapTest : public EngineTest
{
protected:
    // Reads the table with the wanted pair and runs check on the map.
    template <class tCheck>
    int With(const Bytes& table, int16_t platform, int16_t encoding, tCheck check)
    {
        // Run turns a failure inside the lambda into the returned code, so a test for a failing
        // read passes an empty check and compares the result. The map is deleted before its stream
        // is released.
        return Run([&] {
            FontStream* s = Stream(table);
            CharacterMap* map = CharacterMap_Read(s, mMem, platform, encoding);
            check(map);
            CharacterMap_Delete(map);
            FontStream_Release(s, nullptr);
        });
    }
};

} // namespace

TEST_F(CharacterMapTest, ChoiceOfTheSubtable)
{
    // The two subtables give code 0x41 different glyphs, 9 here and 0x41 + 3 = 0x44 in format 4,
    // so the glyph alone tells which was chosen.
    const Bytes f0 = Format0([](uint32_t c) { return c == 0x41 ? 9 : 0; });
    const Bytes f4 = Format4({{0x41, 0x41, 3, {}}, {0xFFFF, 0xFFFF, 1, {}}});
    const Bytes table = Cmap({{3, 1, f4}, {1, 0, f0}});
    struct Case
    {
        int16_t platform, encoding;
        uint16_t format;
        uint16_t glyphOfA;
    };
    // -1 matches any value, but -1 for both takes the (1, 0) record although (3, 1) comes first.
    // The pair (3, 10) is not in the table and also ends at (1, 0).
    for (Case c : {Case{3, 1, 4, 0x44}, Case{3, 10, 0, 9}, Case{-1, 1, 4, 0x44}, Case{-1, -1, 0, 9}, Case{3, -1, 4, 0x44},
                   Case{-1, 0, 0, 9}}) {
        SCOPED_TRACE(testing::Message() << c.platform << ", " << c.encoding);
        Fresh();
        EXPECT_EQ(With(table, c.platform, c.encoding,
                       [&](CharacterMap* map) {
                           EXPECT_EQ(map->format, c.format);
                           EXPECT_EQ(CharacterMap_Lookup(map, 0x41), c.glyphOfA);
                       }),
                  0);
    }
}

TEST_F(CharacterMapTest, FormatZero)
{
    // No code below 0x100 other than 0x55 gives glyph 0. A lookup that cut the code to its low
    // byte would give 0x55 for 0x100 and 0xAA for 0xFFFF, where 0 is expected.
    const Bytes table = Cmap({{1, 0, Format0([](uint32_t c) { return c ^ 0x55; })}});
    EXPECT_EQ(With(table, 1, 0,
                   [](CharacterMap* map) {
                       EXPECT_EQ(CharacterMap_Lookup(map, 0x00), 0x55);
                       EXPECT_EQ(CharacterMap_Lookup(map, 0xFF), 0xAA);
                       EXPECT_EQ(CharacterMap_Lookup(map, 0x100), 0);
                       EXPECT_EQ(CharacterMap_Lookup(map, 0xFFFF), 0);
                   }),
              0);
}

TEST_F(CharacterMapTest, FormatFour)
{
    // The delta applies only to non-zero array entries: 0x60 gives 5 + 100 = 105 and 0x62 gives
    // 107, but 0x61 stays 0 and does not become 100. In the second segment 0x41 + 0xFFFF wraps to
    // 0x40.
    const Bytes f4 = Format4({{0x30, 0x39, 0, {}},                   // digits map to themselves
                              {0x41, 0x43, 0xFFFF, {}},              // delta -1
                              {0x60, 0x62, 100, {5, 0, 7}},          // glyph array; 0 stays 0
                              {0x70, 0x70, 0, {0x1234}},             // at or above the glyph count
                              {0xFFFF, 0xFFFF, 1, {}}});
    const Bytes table = Cmap({{3, 1, f4}});
    EXPECT_EQ(With(table, 3, 1,
                   [](CharacterMap* map) {
                       // The count is set by hand, as the stream holds nothing but a 'cmap'. It
                       // makes 0x1234, the glyph stored for 0x70, out of range, so that code gives
                       // 0.
                       map->glyphCount = 0x200;
                       const std::pair<uint16_t, uint16_t> cases[] = {
                           {0x2F, 0}, {0x30, 0x30}, {0x39, 0x39}, {0x40, 0}, {0x41, 0x40}, {0x43, 0x42}, {0x60, 105},
                           {0x61, 0}, {0x62, 107}, {0x70, 0}, {0xFFFF, 0}, {0x9000, 0}};
                       for (auto [code, glyph] : cases)
                           EXPECT_EQ(CharacterMap_Lookup(map, code), glyph) << std::hex << code;
                   }),
              0);
}

TEST_F(CharacterMapTest, FormatFourNarrowsManySegments)
{
    // 40 one-code segments 0x100 + 2k, delta so that code c maps to c - 0xF0, and the final one.
    std::vector<Segment> segments;
    // The delta is 0xFF10 as 16 bits: 0x100 + 0xFF10 wraps to 0x10. Odd codes fall in the gaps
    // between segments.
    for (uint16_t k = 0; k < 40; ++k)
        segments.push_back({uint16_t(0x100 + 2 * k), uint16_t(0x100 + 2 * k), uint16_t(-0xF0), {}});
    segments.push_back({0xFFFF, 0xFFFF, 1, {}});
    const Bytes table = Cmap({{3, 1, Format4(segments)}});
    EXPECT_EQ(With(table, 3, 1,
                   [](CharacterMap* map) {
                       // The range runs 16 codes past both ends of the segments, whose last code
                       // is 0x14E, so the narrowing is tried before, in, between and after them.
                       for (uint32_t c = 0xF0; c < 0x160; ++c) {
                           const uint16_t expected = (c >= 0x100 && c < 0x150 && c % 2 == 0) ? uint16_t(c - 0xF0) : 0;
                           EXPECT_EQ(CharacterMap_Lookup(map, uint16_t(c)), expected) << std::hex << c;
                       }
                   }),
              0);
}

TEST_F(CharacterMapTest, FormatFourWithoutTheFinalSegmentStopsAtItsLast)
{
    // There is no 0xFFFF segment to end a search. Codes above the last end must give 0 without
    // reading on past the segment arrays.
    const Bytes table = Cmap({{3, 1, Format4({{0x41, 0x42, 1, {}}})}});
    EXPECT_EQ(With(table, 3, 1,
                   [](CharacterMap* map) {
                       EXPECT_EQ(CharacterMap_Lookup(map, 0x42), 0x43);
                       EXPECT_EQ(CharacterMap_Lookup(map, 0x43), 0);
                       EXPECT_EQ(CharacterMap_Lookup(map, 0xFFFF), 0);
                   }),
              0);
}

TEST_F(CharacterMapTest, ReadsOutsideTheTableGiveGlyphZero)
{
    // The glyph-array offset points far past the table's end.
    Bytes f4 = Format4({{0x41, 0x41, 0, {9}}, {0xFFFF, 0xFFFF, 1, {}}});
    // Skips the 14-byte header, two end codes, the padding, two start codes and two deltas to
    // reach the high byte of the first offset word. Its low byte is already 4, the distance over
    // two offset words.
    f4[14 + 4 + 2 + 4 + 4] = 0x7F; // idRangeOffset of segment 0: 0x7F04
    const Bytes table = Cmap({{3, 1, f4}});
    EXPECT_EQ(With(table, 3, 1, [](CharacterMap* map) { EXPECT_EQ(CharacterMap_Lookup(map, 0x41), 0); }), 0);
    // A format-0 subtable cut short.
    Fresh();
    Bytes f0 = Format0([](uint32_t) { return 3; });
    // Only the glyphs of codes 0 to 0x1F remain, while the length word still says 262. The lookup
    // has to stop at the real end of the table.
    f0.resize(6 + 0x20);
    const Bytes shortTable = Cmap({{1, 0, f0}});
    EXPECT_EQ(With(shortTable, 1, 0,
                   [](CharacterMap* map) {
                       EXPECT_EQ(CharacterMap_Lookup(map, 0x1F), 3);
                       EXPECT_EQ(CharacterMap_Lookup(map, 0x20), 0);
                   }),
              0);
}

TEST_F(CharacterMapTest, RecordWhoseSubtableLiesOutsideIsPassedOver)
{
    const Bytes f0 = Format0([](uint32_t c) { return c == 0x41 ? 4 : 0; });
    // The first record matches the wanted pair exactly, but its offset lies beyond the table. The
    // reader must move on to record 1 and not fail.
    const Bytes table = Cmap({{3, 1, {}, 0x00FFFFF0u}, {1, 0, f0}});
    EXPECT_EQ(With(table, 3, 1,
                   [](CharacterMap* map) {
                       EXPECT_EQ(map->selected, 1);
                       EXPECT_EQ(CharacterMap_Lookup(map, 0x41), 4);
                   }),
              0);
    // Only such a record: no supported subtable.
    Fresh();
    const Bytes none = Cmap({{3, 1, {}, 0x00FFFFF0u}});
    EXPECT_EQ(With(none, 3, 1, [](CharacterMap*) {}), 10021);
}

TEST_F(CharacterMapTest, UnsupportedFormatFails)
{
    // Format 12 under the exact pair asked for, and the only record, so there is nothing to fall
    // back on.
    Bytes f12;
    Put16(f12, 12);
    for (int i = 0; i < 7; ++i)
        Put16(f12, 0);
    EXPECT_EQ(With(Cmap({{3, 10, f12}}), 3, 10, [](CharacterMap*) {}), 10021);
}

TEST_F(CharacterMapTest, FormatSix)
{
    Bytes f6;
    Put16(f6, 6);
    Put16(f6, 16);
    Put16(f6, 0);
    // First code 0x20 and three glyphs, so 0x1F and 0x23 are the nearest codes outside. The length
    // 16 is five header words and three glyph words.
    Put16(f6, 0x20);
    Put16(f6, 3);
    Put16(f6, 11);
    Put16(f6, 12);
    Put16(f6, 13);
    EXPECT_EQ(With(Cmap({{1, 0, f6}}), 1, 0,
                   [](CharacterMap* map) {
                       EXPECT_EQ(CharacterMap_Lookup(map, 0x1F), 0);
                       EXPECT_EQ(CharacterMap_Lookup(map, 0x20), 11);
                       EXPECT_EQ(CharacterMap_Lookup(map, 0x22), 13);
                       EXPECT_EQ(CharacterMap_Lookup(map, 0x23), 0);
                   }),
              0);
}

TEST_F(CharacterMapTest, FormatTwoHighByteMapping)
{
    Bytes f2;
    Put16(f2, 2);
    Put16(f2, 0);
    Put16(f2, 0);
    // A key is the subheader's index times 8. Only lead byte 0x81 has its own; key 0 marks a
    // single-byte code.
    for (uint32_t hi = 0; hi < 256; ++hi)
        Put16(f2, hi == 0x81 ? 8 : 0);
    // Subheader 0 (single bytes): all 256 codes, array at 534 (its idRangeOffset word is at 524).
    Put16(f2, 0);
    Put16(f2, 256);
    Put16(f2, 0);
    // The offset counts from its own word. Header and keys fill 518 bytes, so the two subheaders
    // lie at 518 and 526 and their last words at 524 and 532.
    Put16(f2, 534 - 524);
    // Subheader 1 (lead byte 0x81): codes 0x40, 0x41, delta 5, array at 1046 (word at 532).
    Put16(f2, 0x40);
    Put16(f2, 2);
    Put16(f2, 5);
    Put16(f2, 1046 - 532);
    for (uint32_t c = 0; c < 256; ++c)
        Put16(f2, c == 0x41 ? 7 : c);
    Put16(f2, 10);
    Put16(f2, 0);
    // Guards the offsets worked out by hand above: 534 + 512 bytes of the first array is 1046, and
    // two more words end at 1050.
    ASSERT_EQ(f2.size(), 1050u);
    EXPECT_EQ(With(Cmap({{3, 3, f2}}), 3, 3,
                   [](CharacterMap* map) {
                       // 0x8140 gives 10 + 5 = 15, and the stored 0 of 0x8141 stays 0 despite the
                       // delta. 0x81 alone is a lead byte and gives 0 although the first array has
                       // an entry for it. 0x0141 gives 0 because 0x01 is not a lead byte.
                       const std::pair<uint16_t, uint16_t> cases[] = {{0x41, 7},   {0x42, 0x42}, {0x81, 0},   {0x8140, 15},
                                                                      {0x8141, 0}, {0x8142, 0},  {0x813F, 0}, {0x0141, 0}};
                       for (auto [code, glyph] : cases)
                           EXPECT_EQ(CharacterMap_Lookup(map, code), glyph) << std::hex << code;
                   }),
              0);
}

TEST_F(CharacterMapTest, FormatNineThousandNineHundredNinetyNine)
{
    const Bytes f = Format9999({{0, 100}, {0x4E, 500}}, {0x41, 0x43, 0x4E00, 0x4E07, 0x4EFF});
    EXPECT_EQ(With(Cmap({{3, 1, f}}), 3, 1,
                   [](CharacterMap* map) {
                       EXPECT_EQ(map->format, 9999);
                       // A glyph is the row's base plus the character's place among the mapped
                       // ones of its row, counted from 1. 0x43 is second in row 0, as 0x42 is not
                       // mapped, and gives 102; 0x4EFF is third in row 0x4E and gives 503.
                       const std::pair<uint16_t, uint16_t> cases[] = {{0x41, 101},   {0x42, 0},     {0x43, 102},  {0x40, 0},
                                                                      {0x4E00, 501}, {0x4E07, 502}, {0x4EFF, 503}, {0x4E08, 0}};
                       for (auto [code, glyph] : cases)
                           EXPECT_EQ(CharacterMap_Lookup(map, code), glyph) << std::hex << code;
                   }),
              0);
}

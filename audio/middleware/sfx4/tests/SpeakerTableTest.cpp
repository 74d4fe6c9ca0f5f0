// The azimuth-to-speaker table against hand values (sin 45 degrees x 255 = 180.3) and a
// few columns of a small Python model of the pairwise sine/cosine law; the layout defaults.
#include "audio/middleware/sfx4/SpeakerTable.h"

#include "audio/middleware/tests/support/RecordingAllocator.h"

#include <gtest/gtest.h>

namespace tz::audio::sfx4 {
namespace {

// One expected column of the table. The 256 columns span a full turn, so column 32 is 45 degrees
// and column 128 is 180.
struct Column
{
    uint32_t speakers;
    uint32_t column;
    // Only the first `speakers` entries are compared; the rest of a two-speaker row stays zero.
    uint8_t gains[5];
};

TEST(SpeakerTable, PansBetweenTheEnclosingSpeakers)
{
    const Column cases[] = {
        {2, 0, {255, 0}},    {2, 16, {180, 180}}, {2, 32, {0, 255}},
        {2, 128, {159, 199}}, // 180 degrees: between speaker 1 (45) and speaker 0 again (360)
        {2, 255, {255, 2}},
        {5, 0, {255, 0, 0, 0, 0}},    {5, 16, {180, 180, 0, 0, 0}},   {5, 64, {0, 180, 180, 0, 0}},
        {5, 100, {0, 0, 254, 25, 0}}, {5, 200, {0, 0, 0, 142, 212}}, {5, 240, {180, 0, 0, 0, 180}},
    };
    test::RecordingAllocator allocator;
    for (const Column& c : cases) {
        SpeakerTable table;
        ASSERT_TRUE(table.Build(c.speakers, allocator));
        for (uint32_t s = 0; s < c.speakers; ++s)
            EXPECT_EQ(table.Gain(s, c.column), c.gains[s]) << c.speakers << " speakers, column " << c.column << ", speaker " << s;
        table.Free(allocator);
    }
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

TEST(SpeakerTable, OneSpeakerIsHalfGainEverywhereAndLookupClearsTheSixthWord)
{
    test::RecordingAllocator allocator;
    SpeakerTable table;
    ASSERT_TRUE(table.Build(1, allocator));
    for (uint32_t column = 0; column < SpeakerTable::kColumns; ++column)
        ASSERT_EQ(table.Gain(0, column), 127);
    // Filled with 9 so that a word Lookup fails to write shows up, including the sixth, which no
    // table has a speaker for.
    float gains[6] = {9, 9, 9, 9, 9, 9};
    table.Lookup(0x8000, gains);
    EXPECT_FLOAT_EQ(gains[0], 127.0f / 255.0f);
    for (uint32_t s = 1; s < 6; ++s)
        EXPECT_EQ(gains[s], 0.0f);
    EXPECT_EQ(allocator.Calls().at(0).name, "Azimuth to Spkr Table");
    // One byte per column for a single speaker.
    EXPECT_EQ(allocator.Calls().at(0).size, 256u);
    table.Free(allocator);
    // Speaker counts outside 1 to 5 are refused.
    EXPECT_FALSE(table.Build(0, allocator));
    EXPECT_FALSE(table.Build(6, allocator));
}

TEST(SpeakerTable, LayoutDefaults)
{
    const uint16_t* d = LayoutDefaults();
    // Each layout takes six words, so the row for n speakers starts at 6 x n. As fractions of a
    // 16-bit turn, 0x2000 is 45 degrees and 0xE000 is 315; unused places are 0.
    const uint16_t two[] = {0xE000, 0x2000, 0, 0, 0, 0};
    const uint16_t four[] = {0xE000, 0x2000, 0xA000, 0x6000, 0, 0};
    const uint16_t six[] = {0xE000, 0, 0x2000, 0xA000, 0x6000, 0};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(d[6 + i], 0);
        EXPECT_EQ(d[12 + i], two[i]);
        EXPECT_EQ(d[24 + i], four[i]);
        EXPECT_EQ(d[36 + i], six[i]);
    }
}

} // namespace
} // namespace tz::audio::sfx4

/*
 * Button, key, pointer and wheel events are fed to an input record and its fields are checked
 * after them, followed by separate checks of two colour and row-filling helpers. The record's
 * tests start from Fresh, so the events are applied to a cleared state. Buttons and modifier keys
 * have masks of their own and are also merged into the combined mask.
 */
#include "graphics/mesh/InputState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

InputState Fresh()
{
    InputState s;
    // Filling with a nonzero pattern first makes a field that ClearInputRecord fails to set show
    // up in the tests.
    std::memset(&s, 0xCD, sizeof s);
    ClearInputRecord(s);
    return s;
}

TEST(InputStateTest, PressSequenceBelongsToTheFirstButton)
{
    InputState s = Fresh();
    s.ButtonDown(1001, 10.0f, 20.0f, 5);
    s.ButtonDown(1000, 30.0f, 40.0f, 6);
    EXPECT_EQ(s.firstButton, 1001);
    EXPECT_EQ(s.firstX, 10.0f);
    EXPECT_EQ(s.firstValue, 5);
    // Code 1000 is bit 0 and 1001 is bit 1, giving 3. The combined mask holds the same bits three
    // places higher, 8 and 16, above the modifiers.
    EXPECT_EQ(s.buttons, 3u);
    EXPECT_EQ(s.combined, 8u | 16u);
    // The current position follows the latest press, while firstX stays at 10.
    EXPECT_EQ(s.x, 30.0f);

    s.ButtonUp(1000, 31.0f, 41.0f);
    EXPECT_EQ(s.firstButton, 1001) << "still open";
    EXPECT_EQ(s.combined, 16u);
    EXPECT_EQ(s.y, 41.0f);
    s.ButtonUp(1001, 0.0f, 0.0f);
    EXPECT_EQ(s.firstButton, 0);
    EXPECT_EQ(s.buttons, 0u);

    s.ButtonDown(1005, 1.0f, 1.0f, 1); // no room for other buttons
    s.ButtonDown(999, 1.0f, 1.0f, 1);
    EXPECT_EQ(s.buttons, 0u);
    EXPECT_EQ(s.firstButton, 0);
}

TEST(InputStateTest, KeysSetModifiersAndLargeCodesAreIgnored)
{
    InputState s = Fresh();
    s.ButtonDown(1002, 0.0f, 0.0f, 0);
    s.KeyDown(17);
    s.KeyDown(255);
    EXPECT_EQ(s.modifiers, 2u);
    // Key 17 gives modifier 2, and button 1002 is bit 2 moved up three places, which is 32.
    EXPECT_EQ(s.combined, 2u | 32u);
    // Key 255 is 7 * 32 + 31, so it sets the top bit of word 7.
    EXPECT_EQ(s.keys[7], 0x80000000u);

    // Comparing the whole record shows that code 300 changes no field, not just none of the key
    // words.
    const InputState before = s;
    s.KeyDown(300);
    s.KeyUp(300);
    EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);

    s.KeyDown(16);
    s.KeyDown(18);
    s.KeyUp(17);
    EXPECT_EQ(s.modifiers, 1u | 4u);
}

TEST(InputStateTest, ClearKeepsPointerAndWheel)
{
    InputState s = Fresh();
    s.Move(3.0f, 4.0f);
    EXPECT_EQ(s.AddWheel(120), 120);
    s.AddWheel(-40);
    s.KeyDown(16);
    s.ButtonDown(1000, 3.0f, 4.0f, 9);
    s.rest[51] = 1;
    // A true argument leaves the record alone, so the press is still there for Clear to remove.
    s.ClearUnless(true);
    EXPECT_EQ(s.firstButton, 1000);
    s.Clear();
    EXPECT_EQ(s.x, 3.0f);
    EXPECT_EQ(s.y, 4.0f);
    EXPECT_EQ(s.wheel, 80);
    EXPECT_EQ(s.modifiers, 0u);
    EXPECT_EQ(s.combined, 0u);
    EXPECT_EQ(s.buttons, 0u);
    EXPECT_EQ(s.firstButton, 0);
    EXPECT_FALSE(s.IsKeyDown(16));
    EXPECT_EQ(s.rest[51], 0);
}

TEST(ColourHelpersTest, HueToRgbMatchesHsv)
{
    // Expected values from Python's colorsys.hsv_to_rgb.
    struct Case
    {
        float hue, saturation, value;
        float rgb[3];
    };
    // Hue 400 counts as 40: with saturation and value 0.5 the channels run from 0.25 to 0.5, and
    // green is 0.25 + 0.25 * 40 / 60 = 0.416667.
    const Case cases[] = {
        {0, 1, 1, {1, 0, 0}},           {120, 1, 1, {0, 1, 0}},          {30, 1, 0.8f, {0.8f, 0.4f, 0}},
        {90, 0.5f, 1, {0.75f, 1, 0.5f}}, {200, 0.25f, 0.6f, {0.45f, 0.55f, 0.6f}}, {300, 1, 1, {1, 0, 1}},
        {-60, 1, 1, {1, 0, 1}},         {400, 0.5f, 0.5f, {0.5f, 0.416667f, 0.25f}},
        {77, 0, 0.3f, {0.3f, 0.3f, 0.3f}},
        // Hues of any size are reduced exactly (the float 1e30 is 120 past a multiple of 360);
        // hues that are not numbers count as 0.
        {1e30f, 1, 1, {0, 1, 0}},       {-1e30f, 0.5f, 0.8f, {0.4f, 0.4f, 0.8f}},
        {std::numeric_limits<float>::max(), 1, 1, {1, 0, 0}},
        {50331656.0f, 0.5f, 0.8f, {0.8f, 0.773333f, 0.4f}},
        {std::numeric_limits<float>::quiet_NaN(), 1, 1, {1, 0, 0}},
        {std::numeric_limits<float>::infinity(), 0.5f, 0.8f, {0.8f, 0.4f, 0.4f}},
        {-std::numeric_limits<float>::infinity(), 1, 1, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // No expected channel is negative, so one left unwritten fails.
        float out[3] = {-1, -1, -1};
        EXPECT_EQ(HueToRgb(out, c.hue, c.saturation, c.value), out);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.rgb[i], 1e-5f) << c.hue << " channel " << i;
    }
}

TEST(ColourHelpersTest, FillRowsBySelectorPicksSourceWords)
{
    const uint32_t source[4] = {10, 11, 12, 13};
    // Rows are six words, 24 bytes, apart, but four are filled, which leaves two words of gap.
    uint32_t rows[4][6] = {};
    // Selector bytes from row 0: 0xE4 (fields 0,1,2,3), 0x1B (3,2,1,0), 0x00, 0xFF.
    FillRowsBySelector(rows, 24, 0xFF001BE4u, source);
    // Two bits pick a word, lowest bits first: 0x1B reads as 3, 2, 1, 0 and so gives 13, 12, 11,
    // 10.
    const uint32_t expected[4][4] = {{10, 11, 12, 13}, {13, 12, 11, 10}, {10, 10, 10, 10}, {13, 13, 13, 13}};
    for (int r = 0; r < 4; ++r)
    {
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(rows[r][k], expected[r][k]) << r << "," << k;
        EXPECT_EQ(rows[r][4], 0u) << "the stride's gap is left alone";
    }
}

} // namespace

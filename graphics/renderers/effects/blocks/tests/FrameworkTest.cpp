/*
 * Checks the shared curve code: sampling, curve time, colour packing, the life timer and the
 * stored list forms. The timer tests drive Advance with fixed steps and look at both its answer
 * and the time it leaves behind. The encoding tests write into a memory buffer, compare the exact
 * bytes and read them back, then feed in counts larger than the data.
 */
#include "graphics/renderers/effects/blocks/EffectCurves.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace GameEffects;

TEST(EffectCurves, SamplingPicksAndBlendsElements)
{
    const std::vector<float> five = {0.0f, 10.0f, 20.0f, 30.0f, 40.0f};
    EXPECT_EQ(SampleCurve(five, -1.0f, 0.5f), 20.0f) << "t 0.5 of five is element 2 exactly";
    EXPECT_EQ(SampleCurve(five, -1.0f, 1.0f), 40.0f);
    EXPECT_EQ(SampleCurve(five, -1.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(SampleCurve(five, -1.0f, 0.375f), 15.0f); // p 1.5
    // A bare brace list cannot deduce the template's N, so this call and the next reach the plain
    // float overload.
    EXPECT_EQ(SampleCurve({}, -1.0f, 0.5f), -1.0f) << "an empty list gives the fixed value";
    EXPECT_EQ(SampleCurve({7.0f}, -1.0f, 0.9f), 7.0f);
    const std::vector<Float3> redToBlue = {{1, 0, 0}, {0, 0, 1}};
    // Two elements put t = 0.5 at position 0.5, halfway between them, and each channel is blended
    // on its own.
    const Float3 half = SampleCurve(redToBlue, Float3{}, 0.5f);
    EXPECT_FLOAT_EQ(half[0], 0.5f);
    EXPECT_FLOAT_EQ(half[1], 0.0f);
    EXPECT_FLOAT_EQ(half[2], 0.5f);
    // Position 0.9 x 2 = 1.8 rounds down to index 1, although element 2 is nearer.
    EXPECT_EQ(SampleWords({1u, 2u, 3u}, 0u, 0.9f), 2u) << "words are never blended";
    EXPECT_EQ(SampleWords({1u, 2u, 3u}, 0u, 1.0f), 3u);
}

TEST(EffectCurves, CurveTimeStaysOnTheCurve)
{
    EXPECT_EQ(CurveTime(1.0f, 2.0f), 0.5f);
    // A life of 0 (or less, or not a number) samples the end instead of dividing by it.
    EXPECT_EQ(CurveTime(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(CurveTime(1.0f, -2.0f), 1.0f);
    EXPECT_EQ(CurveTime(1.0f, std::numeric_limits<float>::quiet_NaN()), 1.0f);
    EXPECT_EQ(CurveTime(5.0f, 2.0f), 1.0f);
    // The end of the curve is sampled even with no time elapsed: CurveTime gives 1, which is the
    // last of the two elements.
    EXPECT_EQ(SampleCurve({1.0f, 2.0f}, 0.0f, CurveTime(0.0f, 0.0f)), 2.0f);
    // Positions past the end read the last element, never past the list.
    EXPECT_EQ(SampleCurve({1.0f, 2.0f, 3.0f}, 0.0f, 1.75f), 3.0f);
}

TEST(EffectCurves, PackColorClampsBeforeScaling)
{
    // Green 0.5 x 255 = 127.5 truncates to 0x7F, where rounding would give 0x80. Red is in the
    // lowest byte and alpha in the highest.
    EXPECT_EQ(PackColor({1.0f, 0.5f, 0.0f}, 1.0f), 0xFF007FFFu);
    // 1.5 x 255 would wrap to 0x7E in a byte; over-bright is full.
    EXPECT_EQ(PackColor({1.5f, 0.0f, 0.0f}, 1.0f), 0xFF0000FFu);
    // Negative and NaN channels both pack as 0.
    EXPECT_EQ(PackColor({-0.5f, 0.0f, std::numeric_limits<float>::quiet_NaN()}, 0.0f), 0x00000000u);
    EXPECT_EQ(PackUnit(0.25f), 63u); // 63.75 truncated
}

TEST(LifeTimer, RepeatsStopWhereTheLastCycleEnds)
{
    struct Case
    {
        uint16_t repeat;
        bool sustain;
        // With a life of 2 and 1-second steps a cycle ends on every second update, so three
        // repeats stop at update 6 and one repeat at update 2.
        int stopUpdate; // 1-second updates; 0: never within 10
    } cases[] = {{3, false, 6}, {3, true, 0}, {0, false, 0}, {1, false, 2}};
    for (const Case& c : cases) {
        LifeTimer timer;
        int stopped = 0;
        for (int u = 1; u <= 10 && !stopped; ++u)
            if (!timer.Advance(1.0f, 2.0f, c.repeat, c.sustain))
                stopped = u;
        EXPECT_EQ(stopped, c.stopUpdate) << "repeat " << c.repeat << " sustain " << c.sustain;
        if (c.sustain) {
            EXPECT_EQ(timer.mElapsed, 2.0f) << "sustain holds the end";
        }
    }
}

TEST(LifeTimer, AnUpdatePastTheCycleKeepsTheTimeBeyondIt)
{
    LifeTimer timer;
    // The 0.5 seconds past the end carry over into the next cycle, so a loop does not drift with
    // the frame rate.
    EXPECT_TRUE(timer.Advance(2.5f, 2.0f, 0, false));
    EXPECT_FLOAT_EQ(timer.mElapsed, 0.5f);
    EXPECT_EQ(timer.mCycles, 0) << "repeat 0 counts nothing";
    // One update longer than the rest of the cycle plus a whole further cycle: both cycles go.
    LifeTimer counted;
    // 5 - 2 - 2 leaves 1 second, and both removed cycles are counted because repeat is not 0.
    EXPECT_TRUE(counted.Advance(5.0f, 2.0f, 10, false));
    EXPECT_FLOAT_EQ(counted.mElapsed, 1.0f);
    EXPECT_EQ(counted.mCycles, 2);
    EXPECT_LE(CurveTime(counted.mElapsed, 2.0f), 1.0f);
    // ...and with three repeats the same update ends the life.
    LifeTimer limited;
    // Two cycles are removed, leaving 3 seconds. The third is the last one, so the time is set to
    // 2 and the remainder is dropped.
    EXPECT_FALSE(limited.Advance(7.0f, 2.0f, 3, false));
    EXPECT_EQ(limited.mElapsed, 2.0f);
    // A life of 0 never spins.
    LifeTimer empty;
    EXPECT_TRUE(empty.Advance(1.0f, 0.0f, 0, false));
    // The same timer goes on with one repeat: this update uses it up, so without sustain the
    // answer is false.
    EXPECT_FALSE(empty.Advance(1.0f, 0.0f, 1, false));
}

TEST(ListEncodings, CountsAndElementsInTheirByteOrders)
{
    std::vector<uint8_t> bytes(64);
    Zo::IO::MemoryStream out(bytes.data(), 64, true, false);
    Plexa::cStreamWriter writer(&out);
    WriteCurve8(writer, {{1.0f, -2.0f}});
    WriteListUint32(writer, {0x01020304u});
    // A count of 4 bytes and two floats of 4, then a count of 4 and one word of 4.
    ASSERT_EQ(writer.Written(), 20u);
    // 1.0f is 0x3F800000 and appears as 00 00 80 3F, low byte first, while both counts and the
    // word have their high byte first.
    const uint8_t expected[20] = {0, 0, 0, 1, 0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 1, 1, 2, 3, 4};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), std::vector<uint8_t>(expected, expected + 20));
    Zo::IO::MemoryStream in(bytes.data(), 20, true, false);
    Plexa::cStreamReader reader(in);
    std::vector<Float2> pairs;
    std::vector<uint32_t> words;
    ReadCurve8(reader, pairs);
    ReadListUint32(reader, words);
    ASSERT_TRUE(reader.Ok());
    EXPECT_EQ(pairs, (std::vector<Float2>{{1.0f, -2.0f}}));
    EXPECT_EQ(words, (std::vector<uint32_t>{0x01020304u}));
}

TEST(ListEncodings, ACountPastTheBytesLeftFailsTheRead)
{
    // Count 2 of 16-byte elements with 16 bytes behind it.
    std::vector<uint8_t> bytes(20, 0);
    bytes[3] = 2;
    Zo::IO::MemoryStream in(bytes.data(), 20, true, false);
    Plexa::cStreamReader reader(in);
    // The list starts with an element so that the test can tell a cleared list from one that was
    // never touched.
    std::vector<Float4> list = {{9, 9, 9, 9}};
    ReadCurve16(reader, list);
    EXPECT_FALSE(reader.Ok());
    EXPECT_TRUE(list.empty());
    // A count of 0xFFFFFFFF with only 4 bytes behind it must be refused before the list is sized,
    // or the read would ask for about 16 GB.
    std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    Zo::IO::MemoryStream hugeIn(huge.data(), 8, true, false);
    Plexa::cStreamReader hugeReader(hugeIn);
    std::vector<uint32_t> words;
    ReadListUint32(hugeReader, words);
    EXPECT_FALSE(hugeReader.Ok());
    EXPECT_TRUE(words.empty());
}

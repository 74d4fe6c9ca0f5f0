/*
 * Checks the shift-register taps and the stream that uses a scrambled order to hand out stored
 * bytes. The stream is given its bytes with Attach and can be read at once; Open with a name then
 * restarts it in an order that depends on that name. It gives out one byte fewer than is stored,
 * and reports the end with kSizeTypeError and not with 0.
 */
#include "app/kernel/assets/cScrambledTextStream.h"
#include "app/kernel/assets/MaximalLengthTaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Stored(size_t size)
{
    std::vector<uint8_t> bytes(size);
    // A fixed seed makes the bytes the same on each run. The byte is taken from bits 16 to 23, as
    // the low bits of such a generator repeat after short cycles.
    uint32_t state = 99;
    for (uint8_t& b : bytes)
        b = uint8_t((state = state * 1103515245u + 12345u) >> 16);
    return bytes;
}

std::string ReadAll(cScrambledTextStream& stream, uint32_t chunk)
{
    std::string text;
    std::vector<char> buffer(chunk);
    for (;;) {
        const uint32_t got = stream.Read(buffer.data(), chunk);
        if (got == Zo::IO::kSizeTypeError)
            break;
        EXPECT_NE(got, 0u);
        text.append(buffer.data(), got);
    }
    return text;
}

} // namespace

TEST(MaximalLengthTapsTest, EveryRegisterWidthRunsThroughAllValues)
{
    for (int width = 2; width <= 20; ++width) {
        const uint32_t taps = MaximalLengthTaps(width);
        // Zero would stay zero for good, so the longest cycle has 2^width - 1 states, 3 for width
        // 2. The step limit ends the loop if the start value never comes back.
        uint32_t state = taps, steps = 0;
        do {
            state = (state >> 1) ^ ((state & 1) ? taps : 0);
            ++steps;
        } while (state != taps && steps < (1u << width));
        EXPECT_EQ(steps, (1u << width) - 1) << width;
    }
}

TEST(ScrambledTextStreamTest, HandsOutEveryStoredByteButTheFirstOnce)
{
    const std::vector<uint8_t> stored = Stored(6357);
    cScrambledTextStream stream;
    stream.Attach(stored.data(), uint32_t(stored.size()));
    ASSERT_TRUE(stream.Open("built-in text"));
    const std::string text = ReadAll(stream, 1000);
    ASSERT_EQ(text.size(), 6356u);
    std::string expected(stored.begin() + 1, stored.end());
    std::string got = text;
    // Sorting removes the order from the comparison: what remains is whether each byte but the
    // first came out exactly once.
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    EXPECT_NE(text, std::string(stored.begin() + 1, stored.end())); // not in stored order
}

TEST(ScrambledTextStreamTest, ReadsPastTheEndAreCut)
{
    const std::vector<uint8_t> stored = Stored(300);
    cScrambledTextStream stream;
    stream.Attach(stored.data(), 300);
    std::vector<char> buffer(1000);
    EXPECT_EQ(stream.Read(buffer.data(), 250), 250u);
    // 300 stored bytes give 299 readable ones, and 299 - 250 = 49.
    EXPECT_EQ(stream.Read(buffer.data(), 1000), 49u);
    EXPECT_EQ(stream.Read(buffer.data(), 1), Zo::IO::kSizeTypeError);
    EXPECT_EQ(stream.GetAvailable(), 1u);
}

TEST(ScrambledTextStreamTest, PositionsStatesAndSeeds)
{
    const std::vector<uint8_t> stored = Stored(6357);
    cScrambledTextStream stream;
    char buffer[16];
    EXPECT_EQ(stream.GetState(), -2);
    EXPECT_EQ(stream.Read(buffer, 1), Zo::IO::kSizeTypeError);
    EXPECT_FALSE(stream.Open("text"));

    stream.Attach(stored.data(), uint32_t(stored.size()));
    EXPECT_EQ(stream.GetState(), 0);
    EXPECT_EQ(stream.GetType(), 0x05CA906Fu);
    EXPECT_EQ(stream.Read(nullptr, 1), Zo::IO::kSizeTypeError);
    const std::string unseeded = ReadAll(stream, 64).substr(0, 100);
    stream.Attach(stored.data(), uint32_t(stored.size()));
    // Attaching again restarts the stream, and the order does not depend on the size of the reads.
    EXPECT_EQ(ReadAll(stream, 7).substr(0, 100), unseeded);

    ASSERT_TRUE(stream.Open("built-in text"));
    EXPECT_EQ(stream.Read(buffer, 10), 10u);
    EXPECT_EQ(stream.GetPosition(Zo::IO::kPositionTypeBegin), 10);
    EXPECT_EQ(stream.GetPosition(Zo::IO::kPositionTypeCurrent), 0);
    // Counted from the stored size, including the byte that is never handed out: 6357 - 10.
    EXPECT_EQ(stream.GetPosition(Zo::IO::kPositionTypeEnd), 6347);
    EXPECT_EQ(stream.GetPosition(3), -1);
    ASSERT_TRUE(stream.Open("built-in text"));
    const std::string seeded = ReadAll(stream, 64).substr(0, 100);
    EXPECT_NE(seeded, unseeded);
    EXPECT_EQ(seeded.substr(0, 10), std::string(buffer, 10));
    EXPECT_FALSE(stream.Write("x", 1));
    EXPECT_FALSE(stream.SetPosition(0));
}

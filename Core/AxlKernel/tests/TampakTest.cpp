#include "Core/AxlKernel/io/Tampak.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Zo::Compression;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Compress(const Bytes& in, uint32_t flags = 0)
{
    Tampak codec;
    Bytes out(size_t(Tampak::Bound(uint32_t(in.size()))));
    int64_t n = codec.Compress(in.data(), uint32_t(in.size()), out.data(), uint32_t(out.size()), flags);
    EXPECT_GE(n, 0);
    out.resize(size_t(n < 0 ? 0 : n));
    return out;
}

Bytes Decompress(const Bytes& in)
{
    Tampak codec;
    int64_t n = codec.Decompress(in.data(), uint32_t(in.size()), nullptr, 0, 0);
    EXPECT_GE(n, 0);
    Bytes out(size_t(n < 0 ? 0 : n));
    EXPECT_EQ(n, codec.Decompress(in.data(), uint32_t(in.size()), out.data(), uint32_t(out.size()), 0));
    return out;
}

// Text with repeats at short and long distances, runs and noise: every command kind.
Bytes MixedInput(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    static const char* words[] = {"alpha ", "bravo ", "charlie ", "delta\n", "echo, ", "<tag>", "</tag>"};
    Bytes out;
    while (out.size() < size) {
        switch (rng() % 5) {
        case 0: { const char* w = words[rng() % 7]; out.insert(out.end(), w, w + std::strlen(w)); break; }
        case 1: out.insert(out.end(), rng() % 300, uint8_t(rng())); break;
        case 2: for (int i = rng() % 40; i > 0; --i) out.push_back(uint8_t(rng())); break;
        default:
            if (out.size() > 10) {
                size_t from = rng() % out.size();
                size_t len = std::min<size_t>(rng() % 1500, out.size() - from);
                Bytes copy(out.begin() + from, out.begin() + from + len);
                out.insert(out.end(), copy.begin(), copy.end());
            }
        }
    }
    out.resize(size);
    return out;
}

} // namespace

TEST(TampakTest, ExactVectors)
{
    EXPECT_EQ(Compress({}), (Bytes{0x10, 0xFB, 0x00, 0x00, 0x00, 0xFC}));
    EXPECT_EQ(Compress({1, 2, 3, 4}), (Bytes{0x10, 0xFB, 0x00, 0x00, 0x04, 0xE0, 1, 2, 3, 4, 0xFC}));
    EXPECT_EQ(Compress({9, 8}), (Bytes{0x10, 0xFB, 0x00, 0x00, 0x02, 0xFE, 9, 8}));
    EXPECT_EQ(Compress(Bytes(1000, 0)), (Bytes{0x10, 0xFB, 0x00, 0x03, 0xE8, 0xCD, 0x00, 0x00, 0xDE, 0x00,
                                               0xE0, 0, 0, 0, 0, 0xFC}));
    EXPECT_EQ(Compress(Bytes(1000, 0), kTampakCompressSmallWindow)[0], 0x50);
}

TEST(TampakTest, ShortCopyCommands)
{
    // "abcdabcdX..." repeats at distance 4: a 2-byte copy command carrying 0 literals.
    Bytes in = {'a', 'b', 'c', 'd', 'a', 'b', 'c', 'd', 'a', 'b', 'c', 'd', 'x', 'y', 'z', 'w'};
    Bytes out = Compress(in);
    // E0 abcd, then a copy of 8 from offset 4: ((8-3)<<2) = 0x14, b1 = 3; then E0 xyzw, FC.
    EXPECT_EQ(out, (Bytes{0x10, 0xFB, 0x00, 0x00, 0x10, 0xE0, 'a', 'b', 'c', 'd', 0x14, 0x03, 0xE0, 'x', 'y', 'z',
                          'w', 0xFC}));
    EXPECT_EQ(Decompress(out), in);
}

TEST(TampakTest, BoundAndDryRun)
{
    Tampak codec;
    EXPECT_EQ(codec.Compress(nullptr, 1000, nullptr, 0, kTampakCompressBound), 1282);
    // The bound is exact for sizes whose 32-bit product would wrap.
    EXPECT_EQ(Tampak::Bound(0xFFFFFFFFu), int64_t(0xFFFFFFFFu) * 20 / 16 + 32);
    Bytes in = MixedInput(50000, 7);
    EXPECT_EQ(codec.Compress(in.data(), uint32_t(in.size()), nullptr, 0, 0), int64_t(Compress(in).size()));
    EXPECT_EQ(std::string(codec.GetName()), "Tampak");
}

TEST(TampakTest, WideSizeHeaderAtSixteenMebibytes)
{
    Bytes in(16777216, 0);
    in[0] = 7;
    for (uint32_t flags : {0u, kTampakCompressSmallWindow}) {
        Bytes out = Compress(in, flags);
        ASSERT_GT(out.size(), 6u);
        EXPECT_EQ(out[0], flags ? 0xD0 : 0x90);
        EXPECT_EQ(out[1], 0xFB);
        EXPECT_EQ(ReadBigEndian(&out[2], 4), 16777216u);
        EXPECT_TRUE(Decompress(out) == in);
    }
    Bytes justBelow = Compress(Bytes(16777215, 0));
    EXPECT_EQ(justBelow[0], 0x10);
    EXPECT_EQ(ReadBigEndian(&justBelow[2], 3), 16777215u);
}

TEST(TampakTest, WindowsReachDifferentDistances)
{
    std::mt19937 rng(3);
    Bytes block(4000);
    for (auto& b : block)
        b = uint8_t(rng());
    Bytes in = block;
    in.resize(30000, 0x55);
    in.insert(in.end(), block.begin(), block.end()); // repeats 30,000 bytes back
    Bytes normal = Compress(in);
    Bytes small = Compress(in, kTampakCompressSmallWindow);
    EXPECT_EQ(normal[0], 0x10);
    EXPECT_EQ(small[0], 0x50);
    EXPECT_LT(normal.size() + 3000, small.size()); // only the large window finds the repeat
    EXPECT_EQ(Decompress(normal), in);
    EXPECT_EQ(Decompress(small), in);
}

TEST(TampakTest, RandomInputsRoundTrip)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        size_t size = rng() % (round < 20 ? 64 : 200000);
        Bytes in = (round % 2) ? MixedInput(size, round) : Bytes(size);
        if (round % 2 == 0)
            for (auto& b : in)
                b = uint8_t(rng() % (round % 4 == 0 ? 256 : 3));
        Bytes out = Compress(in, (round % 3 == 0) ? kTampakCompressSmallWindow : 0);
        ASSERT_LE(int64_t(out.size()), Tampak::Bound(uint32_t(in.size())));
        ASSERT_EQ(Decompress(out), in) << "round " << round;
    }
}

// Runs of one byte (some longer than the longest copy, some ending just before the end of
// the input) with edits: the search steps between runs by where they end.
TEST(TampakTest, RunsWithEditsRoundTripWithBothSearches)
{
    std::mt19937 rng(23);
    for (int round = 0; round < 12; ++round) {
        Bytes in;
        const size_t size = 1000 + rng() % 150000;
        while (in.size() < size)
            in.insert(in.end(), 1 + rng() % (round % 3 == 0 ? 3000 : 400), uint8_t("ab\0"[rng() % 3]));
        in.resize(size);
        for (size_t i = rng() % 300; i < in.size(); i += 1 + rng() % 600)
            in[i] = uint8_t(rng());
        in.insert(in.end(), size_t(rng() % 20), 'a'); // a run that reaches the very end
        const uint32_t flags = (round % 2) ? kTampakCompressSmallWindow : 0;
        ASSERT_EQ(Decompress(Compress(in, flags)), in) << "round " << round;
        Bytes full(size_t(Tampak::Bound(uint32_t(in.size()))));
        const int64_t n =
            TampakCompressFullSearch(in.data(), uint32_t(in.size()), full.data(), uint32_t(full.size()), flags);
        ASSERT_GT(n, 0);
        full.resize(size_t(n));
        ASSERT_EQ(Decompress(full), in) << "round " << round;
    }
}

// A run of 200 bytes after a dozen shorter runs of the same byte, 400 bytes apart: its best
// source is the older run of 300 (any of its first 101 positions gives all 200 bytes, and
// nothing more, as the bytes after the two runs differ). The search steps from run to run
// instead of through each run's positions, so it reaches that run and copies in one command.
TEST(TampakTest, ALongRunIsCopiedFromAnOlderRunPastShorterOnes)
{
    std::mt19937 rng(5);
    Bytes in(300, 'x');
    for (int k = 0; k < 12; ++k) {
        for (int i = 0; i < 397; ++i) // between the runs, anything but 'x'
            in.push_back(uint8_t('a' + rng() % 16));
        in.insert(in.end(), 20, 'x');
    }
    in.push_back(0x01);
    const size_t runStart = in.size();
    in.insert(in.end(), 200, 'x');
    in.insert(in.end(), {0x02, 0x03, 0x04, 0x05, 0x06, 0x07});
    const Bytes out = Compress(in);
    ASSERT_EQ(Decompress(out), in);

    // Walk the commands (after the 5-byte header) to the one whose copy starts at the run.
    size_t at = 5, produced = 0;
    bool seen = false;
    while (at < out.size() && !seen) {
        const uint32_t b0 = out[at];
        uint32_t lit = 0, len = 0, off = 0;
        const uint8_t* c = &out[at];
        if (b0 < 0x80) {
            lit = b0 & 3;
            len = ((b0 >> 2) & 7) + 3;
            off = ((b0 & 0x60) << 3) + c[1] + 1u;
            at += 2;
        } else if (b0 < 0xC0) {
            lit = c[1] >> 6;
            len = (b0 & 0x3F) + 4;
            off = ((c[1] & 0x3Fu) << 8) + c[2] + 1u;
            at += 3;
        } else if (b0 < 0xE0) {
            lit = b0 & 3;
            len = ((b0 & 0x0C) << 6) + c[3] + 5u;
            off = ((b0 & 0x10) << 12) + (uint32_t(c[1]) << 8) + c[2] + 1u;
            at += 4;
        } else { // literals only, or the end
            lit = b0 >= 0xFC ? (b0 & 3) : ((b0 & 0x1F) + 1) * 4;
            at += 1 + lit;
            produced += lit;
            continue;
        }
        at += lit;
        produced += lit;
        if (produced == runStart) {
            seen = true;
            EXPECT_EQ(len, 200u);
            ASSERT_GE(produced, off);
            EXPECT_LE(produced - off, 100u) << "the copy's source lies outside the run of 300";
        }
        produced += len;
    }
    EXPECT_TRUE(seen) << "no copy starts where the run of 200 does";
}

// The match finder keeps its tables from call to call on a thread: what an earlier block
// left in them must never reach a later one. The same block compressed after others (which
// share its content, so stale entries would match) equals the block compressed on a thread
// that compressed nothing before.
TEST(TampakTest, EarlierBlocksLeaveNoTraceInLaterOnes)
{
    const Bytes later = MixedInput(150000, 21);
    Bytes fresh, freshSmall;
    std::thread([&] {
        fresh = Compress(later);
        freshSmall = Compress(later, kTampakCompressSmallWindow);
    }).join();
    Bytes earlier(later.rbegin(), later.rend());
    earlier.insert(earlier.end(), later.begin(), later.begin() + 70000);
    Compress(earlier);
    Compress(Bytes(later.begin() + 1000, later.end()), kTampakCompressSmallWindow);
    EXPECT_EQ(Compress(later), fresh);
    Compress(later);
    EXPECT_EQ(Compress(later, kTampakCompressSmallWindow), freshSmall);
    EXPECT_EQ(Decompress(fresh), later);
}

TEST(TampakTest, CompressHonoursCapacity)
{
    Tampak codec;
    Bytes in = MixedInput(5000, 5);
    int64_t need = codec.Compress(in.data(), uint32_t(in.size()), nullptr, 0, 0);
    ASSERT_GT(need, 0);
    for (int64_t capacity : {int64_t(0), int64_t(3), need / 2, need - 1}) {
        Bytes out(size_t(need) + 16, 0xAA);
        EXPECT_EQ(codec.Compress(in.data(), uint32_t(in.size()), out.data(), uint32_t(capacity), 0), -1);
        for (size_t i = size_t(capacity); i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xAA) << "capacity " << capacity << " byte " << i;
    }
    Bytes out(static_cast<size_t>(need));
    EXPECT_EQ(codec.Compress(in.data(), uint32_t(in.size()), out.data(), uint32_t(need), 0), need);
}

TEST(TampakTest, HeaderChecks)
{
    Tampak codec;
    Bytes good = Compress(Bytes(1000, 0));
    EXPECT_TRUE(codec.IsCompressed(good.data(), uint32_t(good.size())));
    Bytes flagged = good;
    flagged[0] = 0x11; // announces a compressed-size field
    EXPECT_FALSE(codec.IsCompressed(flagged.data(), uint32_t(flagged.size())));
    EXPECT_EQ(codec.Decompress(flagged.data(), uint32_t(flagged.size()), nullptr, 0, 0), -1);
    Bytes tall = good;
    tall[0] = 0xF0; // the top three bits are ignored by the recognition test
    EXPECT_TRUE(codec.IsCompressed(tall.data(), 2));
    EXPECT_FALSE(codec.IsCompressed(good.data(), 1));
    EXPECT_EQ(codec.Decompress(good.data(), 4, nullptr, 0, 0), -1); // size field cut short

    // A destination one byte short: -1 and nothing written.
    Bytes out(999, 0xAA);
    EXPECT_EQ(codec.Decompress(good.data(), uint32_t(good.size()), out.data(), 999, 0), -1);
    EXPECT_EQ(out, Bytes(999, 0xAA));
}

TEST(TampakTest, MalformedStreamsAreRejected)
{
    struct Case { const char* what; Bytes stream; uint32_t capacity; };
    const Case cases[] = {
        {"no end command", {0x10, 0xFB, 0, 0, 4, 0xE0, 1, 2, 3, 4}, 4},
        {"literals past the input", {0x10, 0xFB, 0, 0, 8, 0xE1, 1, 2, 3}, 8},
        {"end literals past the input", {0x10, 0xFB, 0, 0, 3, 0xFF, 1, 2}, 3},
        {"literals past the size", {0x10, 0xFB, 0, 0, 2, 0xE0, 1, 2, 3, 4, 0xFC}, 100},
        {"copy before the output", {0x10, 0xFB, 0, 0, 8, 0xE0, 1, 2, 3, 4, 0x04, 0x04, 0xFC}, 100},
        {"copy with nothing written", {0x10, 0xFB, 0, 0, 3, 0x00, 0x00, 0xFC}, 100},
        {"copy past the size", {0x10, 0xFB, 0, 0, 6, 0xE0, 1, 2, 3, 4, 0x04, 0x03, 0xFC}, 100},
        {"ends short of the size", {0x10, 0xFB, 0, 0, 9, 0xE0, 1, 2, 3, 4, 0xFC}, 100},
        {"cut 2-byte command", {0x10, 0xFB, 0, 0, 9, 0xE0, 1, 2, 3, 4, 0x04}, 100},
        {"cut 3-byte command", {0x10, 0xFB, 0, 0, 9, 0xE0, 1, 2, 3, 4, 0x80, 0x00}, 100},
        {"cut 4-byte command", {0x10, 0xFB, 0, 0, 9, 0xE0, 1, 2, 3, 4, 0xC0, 0x00, 0x00}, 100},
        {"copy literals past the input", {0x10, 0xFB, 0, 0, 9, 0xE0, 1, 2, 3, 4, 0x07, 0x03, 9}, 100},
        {"far copy before the output", {0x10, 0xFB, 0, 0, 9, 0xE0, 1, 2, 3, 4, 0xD0, 0x00, 0x00, 0x00, 0xFC}, 100},
    };
    Tampak codec;
    for (const Case& c : cases) {
        Bytes out(c.capacity + 8, 0xAA);
        EXPECT_EQ(codec.Decompress(c.stream.data(), uint32_t(c.stream.size()), out.data(), c.capacity, 0), -1)
            << c.what;
        uint32_t declared = ReadBigEndian(&c.stream[2], 3);
        for (size_t i = declared; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xAA) << c.what;
    }
    // Hand-made overlapping copies decode as the format says.
    Bytes ok = {0x10, 0xFB, 0, 0, 9, 0x05, 0x00, 'x', 0xE0, 1, 2, 3, 4, 0xFC};
    EXPECT_EQ(Decompress(ok), (Bytes{'x', 'x', 'x', 'x', 'x', 1, 2, 3, 4}));
}

TEST(TampakTest, BigEndianFields)
{
    uint8_t b[5] = {0, 0, 0, 0, 0xEE};
    WriteBigEndian(b, 0x01020304, 4);
    EXPECT_EQ(ReadBigEndian(b, 4), 0x01020304u);
    EXPECT_EQ(ReadBigEndian(b, 3), 0x010203u);
    EXPECT_EQ(ReadBigEndian(b, 1), 0x01u);
    WriteBigEndian(b, 0xAABBCC, 3);
    EXPECT_EQ(b[0], 0xAA);
    EXPECT_EQ(b[2], 0xCC);
    EXPECT_EQ(b[3], 0x04);
    EXPECT_EQ(ReadBigEndian(b, 0), 0u);
    EXPECT_EQ(ReadBigEndian(b, 5), 0u);
    WriteBigEndian(b, 0x99, 5);
    EXPECT_EQ(b[4], 0xEE);
}

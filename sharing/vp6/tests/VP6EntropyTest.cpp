/*
 * Checks the boolean decoder, the bit readers and the Huffman tables against hand-computed values
 * and against bits written by the test encoders. The readers share one rule: reading up to the
 * last bit is fine, and the past-end flag rises only when a bit beyond it is used. Huffman
 * decoding needs an order of calls: VP6_BuildHuffTree fills the nodes, VP6_BuildHuffLookup derives
 * a table indexed by six bits, and VP6_DecodeHuffSymbol then takes short codes from the table and
 * walks the nodes for longer ones.
 */
#include "sharing/vp6/VP6Huffman.h"
#include "sharing/vp6/VP6Readers.h"
#include "sharing/vp6/tests/support/VP6TestEncoder.h"

#include <gtest/gtest.h>

#include <random>

using namespace vp6;
using vp6test::cBitWriter;
using vp6test::cBoolEncoder;

// The top byte 0x40 lies below the split of 128, so both forms return 0. They differ in the state
// they leave: DecodeBool128 doubles range and value (128 to 256, 0x40123456 to 0x802468AC), while
// DecodeBool leaves the range at 128.
TEST(VP6Entropy, HalfDecisionRenormalisesAtOnce)
{
    const uint8_t data[4] = {0x40, 0x12, 0x34, 0x56};
    BoolDecoder a;
    a.Start(data, 4);
    EXPECT_EQ(a.DecodeBool128(), 0u);
    EXPECT_EQ(a.Range(), 256u);
    EXPECT_EQ(a.Value(), 0x80 << 24 | 0x2468AC);

    BoolDecoder b;
    b.Start(data, 4);
    EXPECT_EQ(b.DecodeBool(128), 0u);
    EXPECT_EQ(b.Range(), 128u);
    EXPECT_EQ(b.Value(), 0x40123456u);  // no shift
}

TEST(VP6Entropy, BooleanCodingRoundTripsWithCarries)
{
    std::mt19937 random(3);
    struct Decision
    {
        uint32_t bit, p;
        bool half;
    };
    std::vector<Decision> decisions;
    for (int i = 0; i < 20000; ++i)
    {
        // Extreme probabilities against their likely outcome push carries through runs of 0xFF.
        const uint32_t p = i % 3 == 0 ? 1 + random() % 255 : (i % 3 == 1 ? 1 : 255);
        decisions.push_back({static_cast<uint32_t>(random() & 1), p, random() % 5 == 0});
    }
    cBoolEncoder e;
    for (const Decision& d : decisions)
        d.half ? e.Encode128(d.bit) : e.Encode(d.bit, d.p);
    const std::vector<uint8_t> bytes = e.Finish();
    BoolDecoder decoder;
    decoder.Start(bytes.data(), bytes.size());
    for (size_t i = 0; i < decisions.size(); ++i)
    {
        const Decision& d = decisions[i];
        // One wrong bit puts an arithmetic decoder out of step for all that follows, so the loop
        // stops at the first mismatch.
        ASSERT_EQ(d.half ? decoder.DecodeBool128() : decoder.DecodeBool(d.p), d.bit) << "decision " << i;
    }
    EXPECT_FALSE(decoder.RanPastEnd());
}

TEST(VP6Entropy, ReadersStopAtTheEndOfTheirData)
{
    const uint8_t data[2] = {0xFF, 0xFF};
    BoolDecoder b;
    b.Start(data, 2);
    // A half decision uses up exactly one bit, so sixteen of them consume both bytes without
    // passing the end.
    for (int i = 0; i < 16; ++i)
        b.DecodeBool128();
    EXPECT_FALSE(b.RanPastEnd());
    EXPECT_EQ(b.DecodeBool128(), 0u);  // zeros past the end
    EXPECT_TRUE(b.RanPastEnd());

    HuffBitReader h;
    h.Start(data, 2);
    EXPECT_EQ(h.ReadBits(12), 0xFFFu);
    EXPECT_EQ(h.ReadBits(4), 0xFu);
    EXPECT_FALSE(h.RanPastEnd());
    EXPECT_EQ(h.ReadBit(), 0u);
    EXPECT_TRUE(h.RanPastEnd());

    RawBitReader r;
    r.Start(data, 2);
    EXPECT_EQ(r.Read(8), 0xFFu);
    EXPECT_EQ(r.Read(8), 0xFFu);
    EXPECT_FALSE(r.RanPastEnd());
    EXPECT_EQ(r.Read(16), 0u);
    EXPECT_TRUE(r.RanPastEnd());
}

TEST(VP6Entropy, BitReadersCrossWords)
{
    const uint8_t data[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    HuffBitReader h;
    h.Start(data, 8);
    // Seven hex digits are taken here, so the next eight bits join the last digit of the first
    // word, 8, to the first digit of the second, 9.
    EXPECT_EQ(h.ReadBits(28), 0x1234567u);
    EXPECT_EQ(h.ReadBits(8), 0x89u);  // four bits of each word
    EXPECT_EQ(h.ReadBits(11), (0xABCu >> 1));
    RawBitReader r;
    r.Start(data, 8);
    EXPECT_EQ(r.Read(30), 0x12345678u >> 2);
    EXPECT_EQ(r.Read(6), 0b001001u);  // the last two bits of 0x78, the top four of 0x9A
}

TEST(VP6Entropy, TreeOfThreeEqualWeights)
{
    uint32_t weights[3] = {5, 5, 5};
    HuffTable t;
    // A child entry is 2 * symbol + 1 for a leaf and 2 * node for an inner node, so its low bit
    // tells them apart.
    VP6_BuildHuffTree(t, weights, 3);
    // Node 1 joins symbol 2 (left) and 1 (right); the root joins symbol 0 and node 1.
    EXPECT_EQ(t.mNodes[1][0], 2 * 2 + 1);
    EXPECT_EQ(t.mNodes[1][1], 2 * 1 + 1);
    EXPECT_EQ(t.mNodes[0][0], 2 * 0 + 1);
    EXPECT_EQ(t.mNodes[0][1], 2 * 1);
}

TEST(VP6Entropy, ZeroWeightBecomesOne)
{
    uint32_t weights[9] = {0, 3, 0, 4, 5, 6, 7, 8, 9};
    HuffTable t;
    VP6_BuildHuffTree(t, weights, 9);
    // The builder writes the raised weight back into the caller's array.
    EXPECT_EQ(weights[0], 1u);
    EXPECT_EQ(weights[2], 1u);
}

TEST(VP6Entropy, SixBitCodesByLookupLongerCodesByWalking)
{
    // Doubling weights give a code of k + 1 bits for symbol 10 - k (Python model of the
    // builder): symbol 6 is 000001, symbol 5 is 0000001, symbol 0 has eleven zeros.
    uint32_t weights[12] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};
    HuffTable t;
    VP6_BuildHuffTree(t, weights, 12);
    VP6_BuildHuffLookup(t);
    // A lookup entry holds the number of bits used from bit 12 up and the child entry of the tree
    // below.
    EXPECT_EQ(t.mLookup[0b000001], (6 << 12) | (2 * 6 + 1));
    EXPECT_EQ(t.mLookup[0b000000] >> 12, 6);
    EXPECT_EQ((t.mLookup[0b000000] & 1), 0);  // an internal node: the walk goes on
    // Symbol 11 has the one-bit code 1; the length 1 in the entry keeps the other five index bits
    // unread.
    EXPECT_EQ(t.mLookup[0b100000], (1 << 12) | (2 * 11 + 1));

    struct Case
    {
        uint32_t bits, length, symbol;
    };
    const Case cases[] = {{0b000001, 6, 6}, {0b0000001, 7, 5}, {0, 11, 0}, {0b00000000001, 11, 1}, {1, 1, 11}};
    for (const Case& c : cases)
    {
        cBitWriter w;
        w.Write(c.bits, c.length);
        w.Write(0b101, 3);  // what follows must stay unread
        const std::vector<uint8_t> bytes = w.Finish();
        HuffBitReader r;
        r.Start(bytes.data(), bytes.size());
        EXPECT_EQ(VP6_DecodeHuffSymbol(r, t), c.symbol);
        EXPECT_EQ(r.ReadBits(3), 0b101u) << "code of " << c.length << " bits";
    }
}

/*
 * Turns the Huffman bits of one channel into 576 signed integers. The code tables are made into
 * binary trees once, on first use, and all later calls share them unchanged. DecodeEntry resolves
 * a code by its first eight bits and walks the tree bit by bit only for longer ones;
 * DecodeSpectrum calls it for the pairs and the quadruples and holds both to the end of part 3.
 */
#include "audio/middleware/codecs/Layer3Huffman.h"

#include "audio/middleware/codecs/Layer3HuffmanTables.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tz::audio::codecs::layer3 {
namespace {

// A decoding tree per code table: node n has children mChild[n][0/1]; a negative child is
// the leaf of entry -(child + 1).
struct Tree
{
    std::vector<std::array<int32_t, 2>> mNodes;
    // The first kPeekBits bits at once: a leaf (entry and code length), the node reached, or
    // a path that leads nowhere.
    struct Step
    {
        int32_t mValue = 0;
        uint8_t mBits = 0;
        uint8_t mKind = 0; // 0 nowhere, 1 leaf, 2 node
    };
    std::vector<Step> mFirst;
    bool Empty() const { return mNodes.empty(); }
};

constexpr uint32_t kPeekBits = 8;

// Walks the tree for each 8-bit pattern, first bit on top. A short code fills all patterns that
// begin with it: the code 01 fills 64 to 127 with one leaf of length 2. A pattern still on a node
// after eight bits stores that node, for DecodeEntry to go on from.
void BuildFirstSteps(Tree& tree)
{
    tree.mFirst.assign(1u << kPeekBits, {});
    for (uint32_t pattern = 0; pattern < (1u << kPeekBits); ++pattern) {
        int32_t node = 0;
        Tree::Step& step = tree.mFirst[pattern];
        for (uint32_t depth = 1; depth <= kPeekBits; ++depth) {
            const int32_t next = tree.mNodes[size_t(node)][pattern >> (kPeekBits - depth) & 1];
            if (next < 0) {
                step = {-next - 1, uint8_t(depth), 1};
                break;
            }
            // The root is node 0 and is never a child, so 0 can stand for a missing branch.
            if (next == 0)
                break; // nowhere
            node = next;
            if (depth == kPeekBits)
                step = {node, uint8_t(kPeekBits), 2};
        }
    }
}

Tree BuildTree(const CodeTable& table)
{
    Tree tree;
    if (!table.mpLengths)
        return tree;
    // The count1 table is told by its address: its side of 16 would otherwise mean 256 entries,
    // but it has 16.
    const uint32_t entries = table.mSide == 16 && &table == &kCount1TableA ? 16 : table.mSide * table.mSide;
    tree.mNodes.push_back({0, 0});
    for (uint32_t e = 0; e < entries; ++e) {
        const uint32_t length = table.mpLengths[e];
        const uint32_t code = table.mpCodes[e];
        int32_t node = 0;
        for (uint32_t b = length; b-- > 0;) {
            const uint32_t bit = code >> b & 1;
            if (b == 0) {
                // The -1 keeps entry 0 apart from a missing branch: entry 0 is stored as -1, entry
                // 5 as -6.
                tree.mNodes[size_t(node)][bit] = -int32_t(e) - 1;
            } else {
                // Nodes are reached by index throughout, because push_back can move the whole
                // array.
                if (tree.mNodes[size_t(node)][bit] <= 0) {
                    tree.mNodes[size_t(node)][bit] = int32_t(tree.mNodes.size());
                    tree.mNodes.push_back({0, 0});
                }
                node = tree.mNodes[size_t(node)][bit];
            }
        }
    }
    BuildFirstSteps(tree);
    return tree;
}

struct Trees
{
    Tree mBig[32];
    Tree mCount1;
    Trees()
    {
        // Neighbouring tables that point to the same lengths have the same codes and differ only
        // in linbits, so the tree is copied instead of built again.
        for (uint32_t t = 0; t < 32; ++t)
            if (t == 0 || kBigValueTables[t].mpLengths != kBigValueTables[t - 1].mpLengths)
                mBig[t] = BuildTree(kBigValueTables[t]);
            else
                mBig[t] = mBig[t - 1];
        mCount1 = BuildTree(kCount1TableA);
    }
};

const Trees& SharedTrees()
{
    static const Trees trees;
    return trees;
}

// The entry the next code names, or -1 for a path that leads nowhere (an incomplete code)
// or past the reader's end.
int32_t DecodeEntry(BitReader& bits, const Tree& tree)
{
    const Tree::Step& step = tree.mFirst[bits.Peek(kPeekBits)];
    // The peek asks for eight bits even near the end, so the code's real length is held against
    // the bits left before it is consumed.
    if (step.mKind == 0 || step.mBits > bits.BitsLeft())
        return -1;
    bits.Skip(step.mBits);
    if (step.mKind == 1)
        return step.mValue;
    int32_t node = step.mValue;
    for (;;) {
        const uint32_t bit = bits.Read(1);
        if (bits.Failed())
            return -1;
        const int32_t next = tree.mNodes[size_t(node)][bit];
        if (next < 0)
            return -next - 1;
        if (next == 0)
            return -1;
        node = next;
    }
}

int32_t Signed(BitReader& bits, int32_t magnitude)
{
    // A zero has no sign bit in the stream; reading one would shift everything after it.
    if (magnitude && bits.Read(1))
        return -magnitude;
    return magnitude;
}

} // namespace

HuffmanError DecodeSpectrum(BitReader& bits, size_t part3End, const GranuleChannelInfo& info, const BandTable& bands,
                            int32_t* values)
{
    std::fill(values, values + kGranuleLines, 0);
    const uint32_t bigEnd = std::min<uint32_t>(uint32_t(info.mBigValues) * 2, kGranuleLines);
    uint32_t region1, region2;
    if (info.mWindowSwitching) {
        // Pure short blocks: region 0 is the first three short bands of all three windows (36
        // lines, but 72 at 8000 Hz where those bands are twice as wide). Mixed blocks keep 36.
        region1 = info.mBlockType != 2 ? bands.mLong[8] : info.mMixedBlock ? 36 : 3u * bands.mShort[3];
        region2 = kGranuleLines;
    } else {
        region1 = bands.mLong[std::min<uint32_t>(info.mRegion0Count + 1u, 22)];
        region2 = bands.mLong[std::min<uint32_t>(info.mRegion0Count + info.mRegion1Count + 2u, 22)];
    }
    const Trees& trees = SharedTrees();
    uint32_t line = 0;
    for (uint32_t region = 0; region < 3 && line < bigEnd; ++region) {
        const uint32_t end = std::min(bigEnd, region == 0 ? region1 : region == 1 ? std::max(region1, region2)
                                                                                   : kGranuleLines);
        const uint32_t t = info.mTableSelect[region] & 31;
        const CodeTable& table = kBigValueTables[t];
        if (t == 0) {
            line = std::max(line, end); // all zeros, no bits
            continue;
        }
        if (!table.mpLengths)
            return HuffmanError::UnknownTable;
        const Tree& tree = trees.mBig[t];
        for (; line < end; line += 2) {
            const int32_t entry = DecodeEntry(bits, tree);
            if (entry < 0)
                return HuffmanError::BadCode;
            // Entries are stored x-major: with side 16, entry 37 is x = 2, y = 5. The order in the
            // stream is x's linbits, x's sign, y's linbits, y's sign.
            int32_t x = entry / int32_t(table.mSide), y = entry % int32_t(table.mSide);
            if (table.mLinbits && x == 15)
                x += int32_t(bits.Read(table.mLinbits));
            x = Signed(bits, x);
            if (table.mLinbits && y == 15)
                y += int32_t(bits.Read(table.mLinbits));
            y = Signed(bits, y);
            if (bits.Failed() || bits.BitPosition() > part3End)
                return HuffmanError::PastPart3;
            values[line] = x;
            if (line + 1 < kGranuleLines)
                values[line + 1] = y;
        }
    }
    // Count1 quadruples up to the end of part 3.
    line = bigEnd;
    while (line < kGranuleLines && bits.BitPosition() < part3End) {
        const size_t start = bits.BitPosition();
        uint32_t vwxy;
        // The inverted code has a fixed length of four bits: 1010 read gives 0101, so the second
        // and fourth values are non-zero and two sign bits follow.
        if (info.mCount1TableSelect) {
            vwxy = 15 - bits.Read(4);
        } else {
            const int32_t entry = DecodeEntry(bits, trees.mCount1);
            // A code that leads nowhere counts as four zeros; line still advances, so the loop
            // comes to an end.
            vwxy = entry < 0 ? 0 : uint32_t(entry);
        }
        int32_t quad[4];
        for (int i = 0; i < 4; ++i)
            quad[i] = Signed(bits, int32_t(vwxy >> (3 - i) & 1));
        if (bits.Failed() || bits.BitPosition() > part3End) {
            // Ran past the end: take the quadruple back.
            bits.Rewind(start);
            break;
        }
        for (int i = 0; i < 4 && line + i < kGranuleLines; ++i)
            values[line + i] = quad[i];
        line += 4;
    }
    // Leaves the reader exactly at part3End.
    if (bits.BitPosition() < part3End)
        bits.Skip(part3End - bits.BitPosition());
    return HuffmanError::None;
}

} // namespace tz::audio::codecs::layer3

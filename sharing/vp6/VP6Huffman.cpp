/*
 * Builds a Huffman tree from symbol weights by merging the two lightest items, flattens its first
 * six levels into a lookup, and decodes symbols with both; the lookup must be rebuilt after the
 * tree.
 */
#include "sharing/vp6/VP6Huffman.h"

namespace vp6 {

void VP6_BuildHuffTree(HuffTable& table, uint32_t* weights, uint32_t n)
{
    struct Item
    {
        uint32_t weight;
        uint8_t code;
    };
    Item list[12];
    uint32_t count = 0;
    // Keeps the list sorted with the lightest first; an item goes before those of equal weight,
    // and that tie rule decides which codes come out.
    auto insert = [&](Item item) {
        uint32_t at = 0;
        while (at < count && list[at].weight < item.weight)
            ++at;
        for (uint32_t k = count; k > at; --k)
            list[k] = list[k - 1];
        list[at] = item;
        ++count;
    };
    for (uint32_t s = 0; s < n; ++s)
    {
        if (weights[s] == 0)
            weights[s] = 1;
        insert({weights[s], static_cast<uint8_t>(2 * s + 1)});
    }
    // Joining n symbols takes n - 1 merges, so for 9 symbols the nodes are filled from 7 down to 0
    // and the last merge is the root.
    int32_t node = static_cast<int32_t>(n) - 2;
    while (count >= 2 && node >= 0)
    {
        const Item left = list[0];
        const Item right = list[1];
        for (uint32_t k = 2; k < count; ++k)
            list[k - 2] = list[k];
        count -= 2;
        table.mNodes[node][0] = left.code;
        table.mNodes[node][1] = right.code;
        insert({left.weight + right.weight, static_cast<uint8_t>(2 * node)});
        --node;
    }
}

void VP6_BuildHuffLookup(HuffTable& table)
{
    for (uint32_t v = 0; v < 64; ++v)
    {
        uint8_t code = 0;  // the root
        uint32_t bits = 0;
        while (bits < 6)
        {
            const uint32_t bit = (v >> (5 - bits)) & 1u;
            code = table.mNodes[code >> 1][bit];
            ++bits;
            if (code & 1u)
                break;
        }
        // Symbol 3 (code 7) reached after two bits is stored as 0x2007.
        table.mLookup[v] = static_cast<uint16_t>((bits << 12) | code);
    }
}

uint32_t VP6_DecodeHuffSymbol(HuffBitReader& reader, const HuffTable& table)
{
    const uint16_t entry = table.mLookup[reader.Peek6()];
    reader.Skip(entry >> 12);
    uint8_t code = static_cast<uint8_t>(entry & 0xFFu);
    // A built tree reaches a leaf within 11 nodes; the bound keeps an unbuilt one finite.
    for (int guard = 0; (code & 1u) == 0 && guard < 12; ++guard)
        code = table.mNodes[(code >> 1) % 11][reader.ReadBit()];
    return code >> 1;
}

} // namespace vp6

#pragma once
// Huffman codes of a Huffman-coded coefficient partition, rebuilt from the probability
// models: a tree of up to 11 internal nodes and a 64-entry lookup of six-bit prefixes.
//
// A code byte with bit 0 set is a leaf whose symbol is bits 1 to 5; with bit 0 clear it names
// internal node (code >> 1). Node 0 is the root. A lookup entry holds the bits it consumes
// (1 to 6) in bits 12 to 15 and the code it reaches in bits 0 to 7.

#include "sharing/vp6/VP6Readers.h"

#include <cstdint>

namespace vp6 {

struct HuffTable
{
    uint8_t mNodes[11][2] = {};  // [node][bit]: child codes
    uint16_t mLookup[64] = {};
};

// Builds the tree of n symbols (9 or 12) from their weights; a weight of 0 becomes 1, in the
// caller's array too.
void VP6_BuildHuffTree(HuffTable& table, uint32_t* weights, uint32_t n);
// Fills the six-bit lookup from the tree.
void VP6_BuildHuffLookup(HuffTable& table);
// One symbol: a lookup, then one node per further bit.
uint32_t VP6_DecodeHuffSymbol(HuffBitReader& reader, const HuffTable& table);

} // namespace vp6

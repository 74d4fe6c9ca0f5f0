#pragma once
// The generated character tables (UnicodeTables.cpp, made by tools/gen_unicode_tables.py):
// each property is a two-stage table, an index of 1024 block numbers (one per 64 code units)
// and the distinct blocks. Read them through CharProperties.h.

#include <cstdint>

namespace ZoText::Tables {

struct MirrorPair
{
    uint16_t mChar;
    uint16_t mMirror;
};

extern const uint16_t kCategoryIndex[1024];
extern const uint8_t kCategoryBlocks[];
extern const uint16_t kBidiIndex[1024];
extern const uint8_t kBidiBlocks[];
extern const uint16_t kLineBreakIndex[1024];
extern const uint8_t kLineBreakBlocks[];
extern const uint16_t kScriptIndex[1024];
extern const uint8_t kScriptBlocks[];
extern const uint16_t kCombiningIndex[1024];
extern const uint8_t kCombiningBlocks[];
// Bits 0-4 the space class, then the flags below.
extern const uint16_t kFlagsIndex[1024];
extern const uint16_t kFlagsBlocks[];
extern const MirrorPair kMirrorPairs[];
extern const uint32_t kMirrorPairCount;

constexpr uint16_t kFlagIdeographic = 0x20;
constexpr uint16_t kFlagAlphabetic = 0x40;
constexpr uint16_t kFlagNumeric = 0x80;
constexpr uint16_t kFlagMidNum = 0x100;
constexpr uint16_t kFlagSentenceTerminal = 0x200;

template <typename T>
inline T Lookup(const uint16_t* index, const T* blocks, char16_t c)
{
    return blocks[uint32_t(index[c >> 6]) * 64u + (c & 63u)];
}

} // namespace ZoText::Tables

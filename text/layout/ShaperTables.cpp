/*
 * Answers the shapers' questions about single characters and pairs from constant tables: which
 * characters cluster, which variant to draw and how Arabic letters join. Thai goes through two
 * steps, first a class for each character and then a matrix of class pairs, while separate flags
 * and variant tables choose the form drawn. Hebrew and Arabic need only a class from a range
 * table. The functions keep no state, so they can be called in any order, and characters outside a
 * script's table get a neutral answer.
 */
#include "text/layout/ShaperTables.h"

#include <cstddef>

namespace ZoText::Shaping {

namespace {

struct Range
{
    char16_t mFirst, mLast;
    uint8_t mValue;
};

// The first matching range wins, and both ends of a range belong to it. A gap in the table yields
// otherwise.
template <std::size_t N>
uint8_t Find(const Range (&table)[N], char16_t c, uint8_t otherwise)
{
    for (const Range& r : table)
        if (c >= r.mFirst && c <= r.mLast)
            return r.mValue;
    return otherwise;
}

// The values index the rows and columns of kThaiComposition and so must stay below 20. The ranges
// cover 0x0E00 to 0x0E7F without a gap.
constexpr Range kThaiClasses[] = {
    {0x0E00, 0x0E00, 1},  {0x0E01, 0x0E23, 2},  {0x0E24, 0x0E24, 6},  {0x0E25, 0x0E25, 2},  {0x0E26, 0x0E26, 6},
    {0x0E27, 0x0E2E, 2},  {0x0E2F, 0x0E2F, 1},  {0x0E30, 0x0E30, 4},  {0x0E31, 0x0E31, 17}, {0x0E32, 0x0E32, 4},
    {0x0E33, 0x0E33, 7},  {0x0E34, 0x0E34, 16}, {0x0E35, 0x0E35, 18}, {0x0E36, 0x0E36, 17}, {0x0E37, 0x0E37, 18},
    {0x0E38, 0x0E38, 8},  {0x0E39, 0x0E39, 9},  {0x0E3A, 0x0E3A, 10}, {0x0E3B, 0x0E3F, 1},  {0x0E40, 0x0E44, 3},
    {0x0E45, 0x0E45, 5},  {0x0E46, 0x0E46, 1},  {0x0E47, 0x0E47, 13}, {0x0E48, 0x0E4B, 11}, {0x0E4C, 0x0E4C, 12},
    {0x0E4D, 0x0E4D, 15}, {0x0E4E, 0x0E4E, 14}, {0x0E4F, 0x0E5E, 1},  {0x0E5F, 0x0E7F, 0},
};

// Rows: the class of the previous character; columns: the class of the next. Only J joins.
constexpr const char* kThaiComposition[20] = {
    "XAAAAAARRRRRRRRRRRRR", "XAAASSARRRRRRRRRRRRR", "XAAAASAJJJJJJJJJJJJJ", "XSASSSSRRRRRRRRRRRRR",
    "XAAAASARRRRRRRRRRRRR", "XAAAASARRRRRRRRRRRRR", "XAAASASRRRRRRRRRRRRR", "XAAASSARRRRRRRRRRRRR",
    "XAAASSARRRRJJRRJRRRR", "XAAASSARRRRJRRRRRRRR", "XAAASSARRRRRRRRRRRRR", "XAAAAAAJRRRRRRRRRRRR",
    "XAAASSARRRRRRRRRRRRR", "XAAASSARRRRRRRRRRRRR", "XAAASSARRRRRRRRRRRRR", "XAAASSARRRRJRRRRRRRR",
    "XAAASSARRRRJJRRJRRRR", "XAAASSARRRRJRRRRRRRR", "XAAASSARRRRJRJRRRRRR", "XAAAASAJJJRJRRRJJJJR",
};

struct Variant
{
    char16_t mFrom, mTo;
};

// A character the table lacks gets its plain form from ThaiDisplay, so callers need not check it
// first.
template <std::size_t N>
char16_t Lookup(const Variant (&table)[N], char16_t c)
{
    for (const Variant& v : table)
        if (v.mFrom == c)
            return v.mTo;
    return ThaiDisplay(c);
}

constexpr Variant kShiftedAboveVowel[] = {{0x0E31, 0xF710}, {0x0E34, 0xF701}, {0x0E35, 0xF702}, {0x0E36, 0xF703},
                                          {0x0E37, 0xF704}};
// Used for a mark with no vowel above the consonant. 0E47, 0E4D and 0E4E are listed as themselves
// and so do not move.
constexpr Variant kLoweredMark[] = {{0x0E47, 0x0E47}, {0x0E48, 0xF70A}, {0x0E49, 0xF70B}, {0x0E4A, 0xF70C},
                                    {0x0E4B, 0xF70D}, {0x0E4C, 0xF70E}, {0x0E4D, 0x0E4D}, {0x0E4E, 0x0E4E}};
constexpr Variant kLoweredShiftedMark[] = {{0x0E47, 0xF712}, {0x0E48, 0xF705}, {0x0E49, 0xF706}, {0x0E4A, 0xF707},
                                           {0x0E4B, 0xF708}, {0x0E4C, 0xF709}, {0x0E4D, 0xF711}, {0x0E4E, 0x0E4E}};
// For a tall consonant whose mark sits on top of a vowel or ring: 0E48 is 0xF713 here but 0xF705
// in the table above, where nothing is beneath the mark.
constexpr Variant kShiftedMark[] = {{0x0E47, 0xF712}, {0x0E48, 0xF713}, {0x0E49, 0xF714}, {0x0E4A, 0xF715},
                                    {0x0E4B, 0xF716}, {0x0E4C, 0xF717}, {0x0E4D, 0xF711}, {0x0E4E, 0x0E4E}};
constexpr Variant kLoweredBelowVowel[] = {{0x0E38, 0xF718}, {0x0E39, 0xF719}, {0x0E3A, 0xF71A}};
// These two are the characters that ThaiFlags reports as kThaiCutDescender; an entry added here
// needs the same change there to be used.
constexpr Variant kWithoutDescender[] = {{0x0E0D, 0xF70F}, {0x0E10, 0xF700}};

// 1 is a character that takes marks, 2 a point or accent, 3 the dagesh 05BC, and 0 one that joins
// with nothing.
constexpr Range kHebrewClasses[] = {
    {0x0590, 0x0590, 0}, {0x0591, 0x05A1, 2}, {0x05A2, 0x05A2, 0}, {0x05A3, 0x05B9, 2}, {0x05BA, 0x05BA, 0},
    {0x05BB, 0x05BB, 2}, {0x05BC, 0x05BC, 3}, {0x05BD, 0x05BD, 2}, {0x05BE, 0x05BE, 1}, {0x05BF, 0x05BF, 2},
    {0x05C0, 0x05C0, 1}, {0x05C1, 0x05C2, 2}, {0x05C3, 0x05C3, 1}, {0x05C4, 0x05C4, 2}, {0x05C5, 0x05CF, 0},
    {0x05D0, 0x05EA, 1}, {0x05EB, 0x05EF, 0}, {0x05F0, 0x05F4, 1}, {0x05F5, 0x05FF, 0},
};

// Characters not listed count as kJoinU. The zero width joiner 200D is kJoinC, so 0628 followed by
// it gets its initial form with no letter after it.
constexpr Range kJoining[] = {
    {0x0620, 0x0621, kJoinU}, {0x0622, 0x0625, kJoinR}, {0x0626, 0x0626, kJoinD}, {0x0627, 0x0627, kJoinR},
    {0x0628, 0x0628, kJoinD}, {0x0629, 0x0629, kJoinR}, {0x062A, 0x062E, kJoinD}, {0x062F, 0x0632, kJoinR},
    {0x0633, 0x063A, kJoinD}, {0x063B, 0x063F, kJoinU}, {0x0640, 0x0640, kJoinC}, {0x0641, 0x0647, kJoinD},
    {0x0648, 0x0648, kJoinR}, {0x0649, 0x064A, kJoinD}, {0x064B, 0x065E, kJoinT}, {0x065F, 0x066D, kJoinU},
    {0x066E, 0x066F, kJoinD}, {0x0670, 0x0670, kJoinT}, {0x0671, 0x0673, kJoinR}, {0x0674, 0x0674, kJoinU},
    {0x0675, 0x0677, kJoinR}, {0x0678, 0x0687, kJoinD}, {0x0688, 0x0699, kJoinR}, {0x069A, 0x06BF, kJoinD},
    {0x06C0, 0x06C0, kJoinR}, {0x06C1, 0x06C1, kJoinD}, {0x06C2, 0x06CB, kJoinR}, {0x06CC, 0x06CC, kJoinD},
    {0x06CD, 0x06CD, kJoinR}, {0x06CE, 0x06CE, kJoinD}, {0x06CF, 0x06CF, kJoinR}, {0x06D0, 0x06D1, kJoinD},
    {0x06D2, 0x06D3, kJoinR}, {0x06D4, 0x06D4, kJoinU}, {0x06D5, 0x06D5, kJoinR}, {0x06D6, 0x06D6, kJoinU},
    {0x06D7, 0x06E4, kJoinT}, {0x06E5, 0x06E6, kJoinU}, {0x06E7, 0x06E8, kJoinT}, {0x06E9, 0x06E9, kJoinU},
    {0x06EA, 0x06ED, kJoinT}, {0x06EE, 0x06EF, kJoinR}, {0x06F0, 0x06F9, kJoinU}, {0x06FA, 0x06FC, kJoinD},
    {0x06FD, 0x06FE, kJoinU}, {0x06FF, 0x06FF, kJoinD}, {0x0750, 0x0758, kJoinD}, {0x0759, 0x075B, kJoinR},
    {0x075C, 0x076A, kJoinD}, {0x076B, 0x076C, kJoinR}, {0x076D, 0x076D, kJoinD}, {0x076E, 0x077F, kJoinU},
    {0x200D, 0x200D, kJoinC},
};

} // namespace

// Characters outside the block get class 1, whose row and column have no J, so they never join.
uint32_t ThaiClass(char16_t c) { return c >= 0x0E00 && c <= 0x0E7F ? Find(kThaiClasses, c, 1) : 1; }

// 0E01 and 0E48 have the classes 2 and 11; row 2 holds J at column 11, so they join. The reverse,
// row 11 at column 2, holds A.
bool ThaiJoins(char16_t prev, char16_t next) { return kThaiComposition[ThaiClass(prev)][ThaiClass(next)] == 'J'; }

// Gives at most one flag, which lets ShapeThai treat tall, descending and plain consonants as
// separate cases. The result is 0 for characters without a positional rule, such as 0E32.
uint16_t ThaiFlags(char16_t c)
{
    switch (c) {
    case 0x0E1B: case 0x0E1D: case 0x0E1F: case 0x0E2C:
        return kThaiAscender;
    case 0x0E0E: case 0x0E0F:
        return kThaiDescender;
    case 0x0E0D: case 0x0E10:
        return kThaiCutDescender;
    case 0x0E31: case 0x0E34: case 0x0E35: case 0x0E36: case 0x0E37:
        return kThaiAboveVowel;
    case 0x0E38: case 0x0E39:
        return kThaiBelowVowel;
    case 0x0E48: case 0x0E49: case 0x0E4A: case 0x0E4B:
        return kThaiTone;
    case 0x0E47: case 0x0E4C: case 0x0E4D: case 0x0E4E:
        return kThaiAboveMark;
    case 0x0E3A:
        return kThaiBelowMark;
    case 0x0E33:
        return kThaiSaraAm;
    default:
        break;
    }
    const bool cons = (c >= 0x0E01 && c <= 0x0E0C) || (c >= 0x0E11 && c <= 0x0E1A) || c == 0x0E1C || c == 0x0E1E ||
                      (c >= 0x0E20 && c <= 0x0E23) || c == 0x0E25 || (c >= 0x0E27 && c <= 0x0E2B) || c == 0x0E2D ||
                      c == 0x0E2E;
    return cons ? kThaiCons : 0;
}

// Turns code points of the block that hold no Thai character into private use or punctuation
// characters: 0E61 is the second of its range and becomes 0xF701.
char16_t ThaiDisplay(char16_t c)
{
    if (c < 0x0E00 || c > 0x0E7F)
        return c;
    if (c == 0x0E00)
        return 0x00A0;
    if ((c >= 0x0E3B && c <= 0x0E3E) || c == 0x0E5F)
        return 0x0000;
    if (c >= 0x0E5C && c <= 0x0E5E)
        return char16_t(0xF718 + (c - 0x0E5C));
    if (c >= 0x0E60 && c <= 0x0E64)
        return char16_t(0xF700 + (c - 0x0E60));
    if (c >= 0x0E66 && c <= 0x0E70)
        return char16_t(0xF705 + (c - 0x0E66));
    if (c >= 0x0E78)
        return char16_t(0xF710 + (c - 0x0E78));
    switch (c) {
    case 0x0E65: return 0x2026;
    case 0x0E71: return 0x2018;
    case 0x0E72: return 0x2019;
    case 0x0E73: return 0x201C;
    case 0x0E74: return 0x201D;
    case 0x0E75: return 0x2022;
    case 0x0E76: return 0x2013;
    case 0x0E77: return 0x2014;
    default: return c;
    }
}

char16_t ThaiShiftedAboveVowel(char16_t c) { return Lookup(kShiftedAboveVowel, c); }
char16_t ThaiLoweredMark(char16_t c) { return Lookup(kLoweredMark, c); }
char16_t ThaiLoweredShiftedMark(char16_t c) { return Lookup(kLoweredShiftedMark, c); }
char16_t ThaiShiftedMark(char16_t c) { return Lookup(kShiftedMark, c); }
char16_t ThaiLoweredBelowVowel(char16_t c) { return Lookup(kLoweredBelowVowel, c); }
char16_t ThaiWithoutDescender(char16_t c) { return Lookup(kWithoutDescender, c); }

uint32_t HebrewClass(char16_t c) { return c >= 0x0590 && c <= 0x05FF ? Find(kHebrewClasses, c, 0) : 0; }

// Classes 0 and 2 open no pair, so a character of either stays a cluster of its own.
bool HebrewPairAllowed(uint32_t first, uint32_t next)
{
    return (first == 1 && (next == 2 || next == 3)) || (first == 3 && next == 2);
}

JoiningType ArabicJoiningType(char16_t c) { return JoiningType(Find(kJoining, c, kJoinU)); }

} // namespace ZoText::Shaping

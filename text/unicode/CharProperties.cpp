/*
 * Answers property questions about one UTF-16 unit, mostly by a two-stage table lookup. Several
 * yes-or-no properties and the space class share one 16-bit entry read through Flags, while Hangul
 * types come from code ranges and mirrored characters from a binary search. The word-letter and
 * grapheme tests combine these lookups with exceptions listed by hand.
 */
#include "text/unicode/CharProperties.h"

#include "text/unicode/UnicodeTables.h"

namespace ZoText {

using namespace Tables;

// The upper ten bits of c choose the block and the lower six the entry: 0x0E01 reads index entry
// 56, then entry 1 of that block. The 1024 index entries cover every char16_t, so no range check
// is needed.
CharCategory GetCharCategory(char16_t c) { return CharCategory(Lookup(kCategoryIndex, kCategoryBlocks, c)); }

bool IsCategoryInMask(char16_t c, uint32_t mask) { return (mask & (1u << GetCharCategory(c))) != 0; }

BidiClass GetBidiClass(char16_t c) { return BidiClass(Lookup(kBidiIndex, kBidiBlocks, c)); }

LineBreakClass GetLineBreakClass(char16_t c) { return LineBreakClass(Lookup(kLineBreakIndex, kLineBreakBlocks, c)); }

LineBreakClass ResolveLineBreakClass(char16_t c)
{
    const LineBreakClass cls = GetLineBreakClass(c);
    switch (cls)
    {
    case kLinePS:
    case kLineNL: return kLineBK;
    case kLineCB:
    case kLineSG:
    case kLineAI:
    case kLineXX: return kLineAL;
    default: return cls;
    }
}

int32_t GetScript(char16_t c) { return Lookup(kScriptIndex, kScriptBlocks, c); }

bool GetScriptProperties(int32_t script, ScriptProperties* out, bool defaultResult)
{
    uint32_t flags = 0;
    bool known = true;
    switch (script)
    {
    case kScriptArabic: flags = 0x0E34; break;
    case kScriptDevanagari: flags = 0x0514; break;
    case kScriptHebrew: flags = 0x0434; break;
    case kScriptHan:
    case kScriptHangul:
    case kScriptHiragana:
    case kScriptKatakana: flags = 0x0544; break;
    case kScriptThai: flags = 0x1594; break;
    case kScriptCyrillic:
    case kScriptGreek:
    case kScriptLatin:
    case 44: flags = 0x0504; break;
    // script is overwritten too, so an unknown 99 fills out with Latin's code and flags.
    default:
        known = false;
        script = kScriptLatin;
        flags = 0x0504;
        break;
    }
    if (out != nullptr)
        *out = {script, flags};
    return known ? true : defaultResult;
}

HangulSyllableType GetHangulSyllableType(char16_t c)
{
    if (c >= 0x1100 && c <= 0x115F)
        return kHangulL;
    if (c >= 0x1160 && c <= 0x11A7)
        return kHangulV;
    if (c >= 0x11A8 && c <= 0x11FF)
        return kHangulT;
    // Each run of 28 syllables opens with the one that has no final consonant: 0xAC00 and 0xAC1C
    // are LV, 0xAC01 is LVT.
    if (c >= 0xAC00 && c <= 0xD7A3)
        return (c - 0xAC00) % 28 == 0 ? kHangulLV : kHangulLVT;
    return kHangulNone;
}

static uint16_t Flags(char16_t c) { return Lookup(kFlagsIndex, kFlagsBlocks, c); }

bool IsIdeographic(char16_t c) { return (Flags(c) & kFlagIdeographic) != 0; }

bool IsAlphabetic(char16_t c) { return (Flags(c) & kFlagAlphabetic) != 0; }

bool IsGraphemeExtend(char16_t c)
{
    // The three excepted marks do not extend a cluster, so GraphemeBoundary breaks before them.
    return IsCategoryInMask(c, kCategoryMaskMarks) && c != 0x034F && c != 0x094D && c != 0x0E3A;
}

bool IsWordLetter(char16_t c)
{
    // The no-break space counts as a letter, so WordBoundary keeps two words joined by it as one.
    if (!IsAlphabetic(c) && c != 0x00A0 && c != 0x05F3)
        return false;
    if (IsIdeographic(c) || IsGraphemeExtend(c))
        return false;
    // The same ranges as IsKatakana in the boundary finder, which joins these by a rule of its
    // own; keep both in step.
    if ((c >= 0x3031 && c <= 0x3035) || (c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF))
        return false;
    const int32_t script = GetScript(c);
    return script != kScriptHiragana && script != kScriptThai && script != 29;
}

bool IsNumeric(char16_t c) { return (Flags(c) & kFlagNumeric) != 0; }

bool IsMidNum(char16_t c) { return (Flags(c) & kFlagMidNum) != 0; }

bool IsSentenceTerminal(char16_t c) { return (Flags(c) & kFlagSentenceTerminal) != 0; }

uint8_t GetSpaceClass(char16_t c) { return uint8_t(Flags(c) & 0x1F); }

bool TestSpaceClass(char16_t c, uint32_t mask, bool all)
{
    const uint32_t cls = GetSpaceClass(c);
    // With class 0x05 and mask 0x06 only bit 0x04 is shared: all gives false, any gives true. An
    // empty mask gives true for all and false for any.
    return all ? (cls & mask) == mask : (cls & mask) != 0;
}

uint8_t GetCombiningClass(char16_t c)
{
    if (c < 0x0300 || c > 0x30FF)
        return 0;
    return Lookup(kCombiningIndex, kCombiningBlocks, c);
}

char16_t GetMirrorChar(char16_t c)
{
    // Finds the first pair whose mChar is not below c, which needs kMirrorPairs sorted by mChar;
    // lo equals the count when c is above them all.
    uint32_t lo = 0, hi = kMirrorPairCount;
    while (lo < hi)
    {
        const uint32_t mid = (lo + hi) / 2;
        if (kMirrorPairs[mid].mChar < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < kMirrorPairCount && kMirrorPairs[lo].mChar == c ? char16_t(kMirrorPairs[lo].mMirror) : c;
}

} // namespace ZoText

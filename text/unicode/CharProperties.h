#pragma once
// Character properties of the text engine, answered from its own compiled-in tables for one
// UTF-16 code unit (a surrogate half is a character of category Cs): general category (of
// Unicode 4.0), bidirectional class, line-break class (the Unicode data's, in an older UAX #14
// class set), script, Hangul syllable type, combining class (of 4.1), mirrored brackets, space
// classes and the derived classes the boundary finders use (Ideographic and Alphabetic as the
// Unicode data has them, numeric as the line-break class NU). All functions are pure and
// thread-safe.

#include <cstdint>

namespace ZoText {

enum CharCategory : uint8_t
{
    kCategoryCn, kCategoryCc, kCategoryCf, kCategoryCo, kCategoryCs,
    kCategoryLu, kCategoryLl, kCategoryLt, kCategoryLm, kCategoryLo,
    kCategoryMn, kCategoryMe, kCategoryMc, kCategoryNd, kCategoryNl,
    kCategoryNo, kCategoryZs, kCategoryZl, kCategoryZp, kCategoryPd,
    kCategoryPs, kCategoryPe, kCategoryPc, kCategoryPo, kCategoryPi,
    kCategoryPf, kCategorySm, kCategorySc, kCategorySk, kCategorySo,
};

// Masks of categories (bit 1 << category).
constexpr uint32_t kCategoryMaskLetters = 0x43E0;    // Lu Ll Lt Lm Lo Nl
constexpr uint32_t kCategoryMaskMarks = 0x1C00;      // Mn Me Mc
constexpr uint32_t kCategoryMaskControls = 0x60006;  // Cc Cf Zl Zp
constexpr uint32_t kCategoryMaskUpper = 0xA0;        // Lu Lt
constexpr uint32_t kCategoryMaskConnector = 0x400000; // Pc

enum BidiClass : uint8_t
{
    kBidiON, kBidiL, kBidiR, kBidiAN, kBidiEN, kBidiAL, kBidiNSM, kBidiCS, kBidiES, kBidiET,
    kBidiBN, kBidiS, kBidiWS, kBidiB, kBidiRLO, kBidiRLE, kBidiLRO, kBidiLRE, kBidiPDF,
};

enum LineBreakClass : uint8_t
{
    kLineOP, kLineCL, kLineQU, kLineGL, kLineNS, kLineEX, kLineSY, kLineIS, kLinePR, kLinePO,
    kLineNU, kLineAL, kLineID, kLineIN, kLineHY, kLineBA, kLineBB, kLineB2, kLineZW, kLineCM,
    kLineWJ, kLineH2, kLineH3, kLineJL, kLineJV, kLineJT, kLineSA,
    // Not in the pair table:
    kLineSPACE, kLinePS, kLineBK, kLineCR, kLineLF, kLineNL, kLineCB, kLineSG, kLineAI, kLineXX,
};

enum ScriptCode : int32_t
{
    kScriptNone = 0,
    kScriptInherited = 1,
    kScriptArabic = 2,
    kScriptCyrillic = 12,
    kScriptDevanagari = 14,
    kScriptGreek = 18,
    kScriptHan = 21,
    kScriptHangul = 22,
    kScriptHebrew = 24,
    kScriptHiragana = 25,
    kScriptKatakana = 27,
    kScriptLatin = 30,
    kScriptThai = 50,
};

enum HangulSyllableType : uint8_t
{
    kHangulNone, kHangulL, kHangulV, kHangulT, kHangulLV, kHangulLVT,
};

enum SpaceClass : uint8_t
{
    kSpaceAdvancing = 0x01,
    kSpaceZeroWidth = 0x02,
    kSpaceBreak = 0x04,
    kSpaceNoBreak = 0x08,
    kSpaceControl = 0x10,
};

// What a script needs of layout: its code and flags (0x10 shaping, 0x20 right to left,
// 0x40 ideographic or kana, 0x80 Thai).
struct ScriptProperties
{
    int32_t mScript;
    uint32_t mFlags;
};

CharCategory GetCharCategory(char16_t c);
bool IsCategoryInMask(char16_t c, uint32_t mask);
BidiClass GetBidiClass(char16_t c);
LineBreakClass GetLineBreakClass(char16_t c);
// The class with PS and NL as BK, and CB, SG, AI, XX as AL.
LineBreakClass ResolveLineBreakClass(char16_t c);
int32_t GetScript(char16_t c);
// True for a known script; any other gives Latin's properties and returns defaultResult.
bool GetScriptProperties(int32_t script, ScriptProperties* out, bool defaultResult);
HangulSyllableType GetHangulSyllableType(char16_t c);
bool IsIdeographic(char16_t c);
bool IsAlphabetic(char16_t c);
bool IsGraphemeExtend(char16_t c);
// Letters of the word finder (no ideographs, kana, Thai or marks).
bool IsWordLetter(char16_t c);
bool IsNumeric(char16_t c);
// Separators inside numbers (comma, full stop, ...).
bool IsMidNum(char16_t c);
bool IsSentenceTerminal(char16_t c);
uint8_t GetSpaceClass(char16_t c);
// all: every bit of mask is in the class; otherwise any is.
bool TestSpaceClass(char16_t c, uint32_t mask, bool all);
uint8_t GetCombiningClass(char16_t c);
// The mirrored bracket, or c itself.
char16_t GetMirrorChar(char16_t c);

} // namespace ZoText

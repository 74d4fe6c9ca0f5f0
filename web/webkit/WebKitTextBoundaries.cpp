/*
 * Finds character, word, sentence and line boundaries in UTF-16 text, taking character properties
 * from ICU and remapping them to the text library's numbers. A BreakIterator finds words and
 * sentences by comparing what lies on either side of a grapheme cluster start; line breaking goes
 * by code unit through a pair table and hands runs of complex-context scripts to ICU's line
 * breakers. Stepping back replays the forward walk from the start of the text and keeps the
 * boundaries found, except for characters, whose cluster start is found locally. The functions at
 * the end wrap this in four shared iterators, one per kind of boundary, each of which must be
 * started on a text before use. The iterators keep a pointer to the text, so it must stay alive
 * and unchanged while they work on it.
 */
#include "web/webkit/WebKitTextBoundaries.h"

#include "text/unicode/LineBreakPairs.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utext.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace ZoWebText {

namespace {

// Stands for "no character" before the start of the text. U+FFFF is a noncharacter with category
// 0, so it fails the letter, digit and punctuation tests and no rule joins anything to it.
constexpr char16_t kEnd = 0xFFFF;

// ICU's general categories in the text library's numbering.
constexpr uint8_t kCategoryFromIcu[U_CHAR_CATEGORY_COUNT] = {
    0,  // U_UNASSIGNED
    5,  // Lu
    6,  // Ll
    7,  // Lt
    8,  // Lm
    9,  // Lo
    10, // Mn
    11, // Me
    12, // Mc
    13, // Nd
    14, // Nl
    15, // No
    16, // Zs
    17, // Zl
    18, // Zp
    1,  // Cc
    2,  // Cf
    3,  // Co
    4,  // Cs
    19, // Pd
    20, // Ps
    21, // Pe
    22, // Pc
    23, // Po
    26, // Sm
    27, // Sc
    28, // Sk
    29, // So
    24, // Pi
    25, // Pf
};

bool InRange(char16_t c, char16_t first, char16_t last) { return c >= first && c <= last; }

// Controls, format characters and the line and paragraph separators (1, 2, 17, 18) force a cluster
// boundary on both sides. The zero-width joiner and non-joiner are format characters too, but are
// let through so that a mark after one stays attached to it.
bool IsControl(char16_t c)
{
    if (c == 0x200C || c == 0x200D)
        return false;
    const uint32_t cat = CharCategory(c);
    return cat == 1 || cat == 2 || cat == 17 || cat == 18;
}

bool IsFormat(char16_t c) { return c != 0x200C && c != 0x200D && CharCategory(c) == 2; }

bool IsMidLetter(char16_t c)
{
    return c == 0x0027 || c == 0x003A || c == 0x00B7 || c == 0x05F4 || c == 0x2019 || c == 0x2027;
}

bool IsKatakana(char16_t c)
{
    return InRange(c, 0x3031, 0x3035) || InRange(c, 0x30A0, 0x30FF) || InRange(c, 0x31F0, 0x31FF);
}

bool IsExtendNumLet(char16_t c) { return CharCategory(c) == 22; }

// Titlecase letters (7) count as uppercase here, beside the plain uppercase ones (5).
bool IsUpper(char16_t c)
{
    const uint32_t cat = CharCategory(c);
    return cat == 5 || cat == 7;
}

bool IsIdeographic(char16_t c)
{
    return InRange(c, 0x3006, 0x3007) || InRange(c, 0x3021, 0x3029) || InRange(c, 0x3038, 0x303A) ||
           InRange(c, 0x3400, 0x4DB5) || InRange(c, 0x4E00, 0x9FBB) || InRange(c, 0xF900, 0xFA2D) ||
           InRange(c, 0xFA70, 0xFAD9);
}

bool IsAlphabetic(char16_t c)
{
    // The mask has bits 5 to 9 and 14 set: the five letter categories and letter numbers. A
    // lowercase letter has category 6, and 1 << 6 = 0x40 is in 0x43E0. The lists below add
    // characters of other categories, mostly vowel signs.
    if ((1u << CharCategory(c)) & 0x43E0u)
        return true;
    static constexpr char16_t kSingles[] = {0x0345, 0x05BF, 0x05C7, 0x0670, 0x06ED, 0x0E31, 0x0E4D, 0xFB1E};
    for (char16_t s : kSingles)
        if (c == s)
            return true;
    static constexpr char16_t kRanges[][2] = {{0x05B0, 0x05B9}, {0x05BB, 0x05BD}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5},
                                              {0x0610, 0x0615}, {0x064B, 0x0657}, {0x0659, 0x065E}, {0x06D6, 0x06DC},
                                              {0x06E1, 0x06E4}, {0x06E7, 0x06E8}, {0x0901, 0x0903}, {0x093E, 0x094C},
                                              {0x0962, 0x0963}, {0x0E34, 0x0E3A}};
    for (const auto& r : kRanges)
        if (InRange(c, r[0], r[1]))
            return true;
    return false;
}

bool IsHiragana(char16_t c) { return InRange(c, 0x3041, 0x3096) || InRange(c, 0x309D, 0x309F); }
bool IsThai(char16_t c) { return InRange(c, 0x0E01, 0x0E3A) || InRange(c, 0x0E40, 0x0E4E) || InRange(c, 0x0E50, 0x0E59); }

// Tells whether a cluster starts at cur, given just the code unit before it. The order of the
// tests matters: CR LF must be settled before the control rule would split it, and controls before
// marks, so that a mark after a control starts a cluster of its own.
bool GraphemeBoundary(char16_t prev, char16_t cur)
{
    if (prev == 0x0D)
        return cur != 0x0A;
    if (prev == 0x0A || IsControl(prev))
        return true;
    if (cur == 0x0A || cur == 0x0D || IsControl(cur))
        return true;
    if (IsGraphemeExtend(cur))
        return false;
    const uint32_t a = HangulType(prev), b = HangulType(cur);
    if (a == 0 || b == 0)
        return true;
    // Hangul jamo join into one syllable. HangulType gives 1 for a leading consonant, 2 for a
    // vowel, 3 for a trailing consonant, 4 for a syllable without a trailing consonant and 5 for
    // one with it. U+1100, U+1161, U+11A8 have types 1, 2, 3, so no boundary falls between them.
    if (a == 1)
        return !(b == 1 || b == 2 || b == 4 || b == 5);
    if (a == 2 || a == 4)
        return !(b == 2 || b == 3);
    return b != 3; // T or LVT
}

} // namespace

// The table is indexed by ICU's enum value, so its rows must stay in ICU's order. A type outside
// the table reads as 0, unassigned.
uint32_t CharCategory(char16_t c)
{
    const int8_t type = u_charType(c);
    return type >= 0 && type < U_CHAR_CATEGORY_COUNT ? kCategoryFromIcu[type] : 0;
}

// Translates ICU's line break classes into the text library's. Several newer classes fold into an
// older one, such as Hebrew letters into AL, and a class with no case here becomes XX.
uint32_t LineBreakClassOf(char16_t c)
{
    switch (u_getIntPropertyValue(c, UCHAR_LINE_BREAK))
    {
    case U_LB_OPEN_PUNCTUATION: return kLbOP;
    case U_LB_CLOSE_PUNCTUATION:
    case U_LB_CLOSE_PARENTHESIS: return kLbCL;
    case U_LB_QUOTATION: return kLbQU;
    case U_LB_GLUE: return kLbGL;
    case U_LB_NONSTARTER:
    case U_LB_CONDITIONAL_JAPANESE_STARTER: return kLbNS;
    case U_LB_EXCLAMATION: return kLbEX;
    case U_LB_BREAK_SYMBOLS: return kLbSY;
    case U_LB_INFIX_NUMERIC: return kLbIS;
    case U_LB_PREFIX_NUMERIC: return kLbPR;
    case U_LB_POSTFIX_NUMERIC: return kLbPO;
    case U_LB_NUMERIC: return kLbNU;
    case U_LB_ALPHABETIC:
    case U_LB_HEBREW_LETTER:
    case U_LB_REGIONAL_INDICATOR: return kLbAL;
    case U_LB_IDEOGRAPHIC:
    case U_LB_E_BASE:
    case U_LB_E_MODIFIER: return kLbID;
    case U_LB_INSEPARABLE: return kLbIN;
    case U_LB_HYPHEN: return kLbHY;
    case U_LB_BREAK_AFTER: return kLbBA;
    case U_LB_BREAK_BEFORE: return kLbBB;
    case U_LB_BREAK_BOTH: return kLbB2;
    case U_LB_ZWSPACE: return kLbZW;
    case U_LB_COMBINING_MARK:
    case U_LB_ZWJ: return kLbCM;
    case U_LB_WORD_JOINER: return kLbWJ;
    case U_LB_H2: return kLbH2;
    case U_LB_H3: return kLbH3;
    case U_LB_JL: return kLbJL;
    case U_LB_JV: return kLbJV;
    case U_LB_JT: return kLbJT;
    case U_LB_COMPLEX_CONTEXT: return kLbSA;
    case U_LB_SPACE: return kLbSpace;
    // ICU puts the paragraph separator U+2029 in the same class as the other mandatory breaks; it
    // is split off here, and ResolveLineBreakClass joins it to BK again.
    case U_LB_MANDATORY_BREAK: return c == 0x2029 ? kLbPS : kLbBK;
    case U_LB_CARRIAGE_RETURN: return kLbCR;
    case U_LB_LINE_FEED: return kLbLF;
    case U_LB_NEXT_LINE: return kLbNL;
    case U_LB_CONTINGENT_BREAK: return kLbCB;
    case U_LB_SURROGATE: return kLbSG;
    case U_LB_AMBIGUOUS: return kLbAI;
    default: return kLbXX;
    }
}

// Reduces the classes to those NextLineBreak works with: PS and NL act as BK, and the unresolved
// classes CB, SG, AI and XX act as ordinary letters. None of these six therefore reaches the pair
// table.
uint32_t ResolveLineBreakClass(char16_t c)
{
    const uint32_t cls = LineBreakClassOf(c);
    if (cls == kLbPS || cls == kLbNL)
        return kLbBK;
    if (cls == kLbCB || cls == kLbSG || cls == kLbAI || cls == kLbXX)
        return kLbAL;
    return cls;
}

uint32_t BidiClass(char16_t c)
{
    switch (u_charDirection(c))
    {
    case U_LEFT_TO_RIGHT: return 1;
    case U_RIGHT_TO_LEFT: return 2;
    case U_ARABIC_NUMBER: return 3;
    case U_EUROPEAN_NUMBER: return 4;
    case U_RIGHT_TO_LEFT_ARABIC: return 5;
    case U_DIR_NON_SPACING_MARK: return 6;
    case U_COMMON_NUMBER_SEPARATOR: return 7;
    case U_EUROPEAN_NUMBER_SEPARATOR: return 8;
    case U_EUROPEAN_NUMBER_TERMINATOR: return 9;
    case U_BOUNDARY_NEUTRAL: return 10;
    case U_SEGMENT_SEPARATOR: return 11;
    case U_WHITE_SPACE_NEUTRAL: return 12;
    case U_BLOCK_SEPARATOR: return 13;
    case U_RIGHT_TO_LEFT_OVERRIDE: return 14;
    case U_RIGHT_TO_LEFT_EMBEDDING: return 15;
    case U_LEFT_TO_RIGHT_OVERRIDE: return 16;
    case U_LEFT_TO_RIGHT_EMBEDDING: return 17;
    case U_POP_DIRECTIONAL_FORMAT: return 18;
    // Other neutrals and the directional isolates have no number of their own and give 0.
    default: return 0;
    }
}

// Outside 0x0300 to 0x30FF the answer is 0 without asking ICU.
uint32_t CombiningClass(char16_t c) { return InRange(c, 0x0300, 0x30FF) ? u_getCombiningClass(c) : 0; }

char16_t MirrorChar(char16_t c)
{
    // ICU returns the character itself when it has no mirror image. A mirror that did not fit one
    // code unit would also give c back.
    const UChar32 m = u_charMirror(c);
    return m >= 0 && m <= 0xFFFF ? char16_t(m) : c;
}

uint32_t HangulType(char16_t c)
{
    if (InRange(c, 0x1100, 0x115F))
        return 1;
    if (InRange(c, 0x1160, 0x11A7))
        return 2;
    if (InRange(c, 0x11A8, 0x11FF))
        return 3;
    // Precomposed syllables come in blocks of 28, the first of each having no trailing consonant:
    // 0xAC00 and 0xAC1C (offset 28) give 4, while 0xAC01 gives 5.
    if (InRange(c, 0xAC00, 0xD7A3))
        return (c - 0xAC00) % 28 == 0 ? 4 : 5;
    return 0;
}

bool IsGraphemeExtend(char16_t c)
{
    // These three are nonspacing marks by category but are kept out, so each starts a cluster of
    // its own.
    if (c == 0x034F || c == 0x094D || c == 0x0E3A)
        return false;
    const uint32_t cat = CharCategory(c);
    return cat == 10 || cat == 11 || cat == 12;
}

// Letters that join into words. Ideographs, Hiragana and Thai are taken out, so WordBoundary has
// no rule joining two of them and each cluster stands alone; Katakana is taken out because it has
// its own joining rule there. The no-break space and the Hebrew geresh count as letters.
bool IsWordLetter(char16_t c)
{
    if (!(IsAlphabetic(c) || c == 0x00A0 || c == 0x05F3))
        return false;
    return !IsIdeographic(c) && !IsGraphemeExtend(c) && !IsKatakana(c) && !IsHiragana(c) && !IsThai(c);
}

// Besides the ASCII, Arabic, Extended Arabic, Devanagari and Thai digits this takes the Arabic
// decimal and thousands separators, 0x66B and 0x66C, so they join digits without the IsMidNum
// rules.
bool IsNumeric(char16_t c)
{
    return InRange(c, 0x30, 0x39) || InRange(c, 0x660, 0x669) || c == 0x66B || c == 0x66C || InRange(c, 0x6F0, 0x6F9) ||
           InRange(c, 0x966, 0x96F) || InRange(c, 0xE50, 0xE59);
}

bool IsMidNum(char16_t c)
{
    return c == 0x002C || c == 0x002E || c == 0x003B || c == 0x037E || c == 0x0589 || c == 0x060D || c == 0x2044 ||
           c == 0xFE10 || c == 0xFE13 || c == 0xFE14;
}

bool IsSentenceTerminal(char16_t c)
{
    static constexpr char16_t kRanges[][2] = {
        {0x0021, 0x0021}, {0x002E, 0x002E}, {0x003F, 0x003F}, {0x055C, 0x055C}, {0x055E, 0x055E}, {0x0589, 0x0589},
        {0x061F, 0x061F}, {0x06D4, 0x06D4}, {0x0700, 0x0702}, {0x0964, 0x0965}, {0x104A, 0x104B}, {0x1362, 0x1362},
        {0x1367, 0x1368}, {0x166E, 0x166E}, {0x1803, 0x1803}, {0x1809, 0x1809}, {0x1944, 0x1945}, {0x203C, 0x203D},
        {0x2047, 0x2049}, {0x3002, 0x3002}, {0xFE52, 0xFE52}, {0xFE56, 0xFE57}, {0xFF01, 0xFF01}, {0xFF0E, 0xFF0E},
        {0xFF1F, 0xFF1F}, {0xFF61, 0xFF61}};
    for (const auto& r : kRanges)
        if (InRange(c, r[0], r[1]))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------

void BreakIterator::Init(const char16_t* text, uint32_t length, uint32_t position)
{
    mText = text;
    mLength = text ? length : 0;
    mPosition = std::min(position, mLength);
    mRunStart = mRunEnd = 0;
    // The cached complex run and the backward walks describe the previous text, so they must go
    // whenever the text changes. SetPosition leaves them alone because they do not depend on the
    // position.
    mRunBreaks.clear();
    for (Walk& walk : mWalks)
        walk = Walk{};
}

uint32_t BreakIterator::SetPosition(uint32_t position)
{
    mPosition = std::min(position, mLength);
    return mPosition;
}

uint32_t BreakIterator::NextCharacter()
{
    if (mPosition >= mLength)
        return mLength;
    char16_t prev = CharAt(mPosition++);
    while (mPosition < mLength)
    {
        const char16_t cur = CharAt(mPosition);
        if (GraphemeBoundary(prev, cur))
            return mPosition;
        prev = cur;
        ++mPosition;
    }
    return mLength;
}

char16_t BreakIterator::CharAfterCluster(uint32_t pos) const
{
    // Uses a second iterator on the same text, so this look-ahead leaves the caller's position and
    // break type untouched.
    BreakIterator after(mText, mLength, pos);
    return CharAt(after.NextCharacter());
}

uint32_t BreakIterator::ClusterBefore(uint32_t pos) const
{
    // Whether a cluster starts at p depends only on the code units at p - 1 and p, so the start
    // before pos is found by stepping back over the cluster, as a walk from 0 would find it.
    if (pos == 0)
        return 0;
    uint32_t p = pos - 1;
    while (p > 0 && !GraphemeBoundary(CharAt(p - 1), CharAt(p)))
        --p;
    return p;
}

BreakIterator::Context BreakIterator::ContextAt(uint32_t pos) const
{
    // A format character stands for the nearest cluster before it that is not one (or the
    // text's first cluster).
    while (IsFormat(CharAt(pos)) && pos > 0)
        pos = ClusterBefore(pos);
    // The second character is the start of the cluster directly before, even when that is a format
    // character. Advance keeps the same pair through lastStart, so the two must agree or a word
    // walk would depend on where it began.
    return {CharAt(pos), pos == 0 ? kEnd : CharAt(ClusterBefore(pos))};
}

void BreakIterator::Advance(Context& context, bool& aligned, char16_t& lastStart, uint32_t curPos) const
{
    // The walk visits every cluster start after the first, so the cluster before the one at
    // curPos is the one it just left, unless the walk began inside a cluster.
    const char16_t cur = CharAt(curPos);
    if (!aligned)
        context = ContextAt(curPos);
    else if (!IsFormat(cur))
        context = {cur, lastStart};
    aligned = true;
    lastStart = cur;
}

// Decides by the character before, the one before that, cur, and where needed the cluster after
// cur; a pair no rule joins is a boundary. Punctuation inside a word needs two rules, one for each
// side of it. In "can't" the apostrophe stays with n because t follows, then t stays with the
// apostrophe because before.prev is n.
bool BreakIterator::WordBoundary(const Context& before, char16_t cur, uint32_t curPos) const
{
    const char16_t prev = before.cur;
    if (IsFormat(cur))
        return false;
    const bool prevLetter = IsWordLetter(prev), curLetter = IsWordLetter(cur);
    if (prevLetter && curLetter)
        return false;
    if (prevLetter && IsMidLetter(cur) && IsWordLetter(CharAfterCluster(curPos)))
        return false;
    if (IsMidLetter(prev) && curLetter && IsWordLetter(before.prev))
        return false;
    const bool prevNumeric = IsNumeric(prev), curNumeric = IsNumeric(cur);
    if ((prevLetter && curNumeric) || (prevNumeric && (curNumeric || curLetter)))
        return false;
    // The same two-sided test for numbers: "3.14" is one word, but in "3. " the full stop has no
    // digit after it and is split off.
    if (prevNumeric && IsMidNum(cur) && IsNumeric(CharAfterCluster(curPos)))
        return false;
    if (IsMidNum(prev) && curNumeric && IsNumeric(before.prev))
        return false;
    if (IsKatakana(prev) && IsKatakana(cur))
        return false;
    // Connector punctuation such as the underscore joins letters, digits and Katakana on either
    // side, so "a_1" is one word.
    if (IsExtendNumLet(cur) && (prevLetter || prevNumeric || IsKatakana(prev)))
        return false;
    if (IsExtendNumLet(prev) && (curLetter || curNumeric || IsKatakana(cur) || IsExtendNumLet(cur)))
        return false;
    return true;
}

// From 0 in "ab cd" successive calls give 2, 3 and 5: the space is a word of its own. Reaching the
// end of the text leaves mBreakType as it was.
uint32_t BreakIterator::NextWord(uint32_t /*flags*/)
{
    if (mPosition >= mLength)
        return mLength;
    Context context = ContextAt(mPosition);
    // The caller may have set a position inside a cluster. Then lastStart holds a mark and not the
    // cluster's start, so the first Advance must work out the context anew.
    bool aligned = mPosition == 0 || GraphemeBoundary(CharAt(mPosition - 1), CharAt(mPosition));
    char16_t lastStart = CharAt(mPosition);
    NextCharacter();
    while (mPosition < mLength)
    {
        if (WordBoundary(context, CharAt(mPosition), mPosition))
        {
            mBreakType = kBreakWord;
            return mPosition;
        }
        Advance(context, aligned, lastStart, mPosition);
        NextCharacter();
    }
    return mLength;
}

bool BreakIterator::SentenceBoundary(const Context& before, char16_t cur) const
{
    if (IsFormat(cur))
        return false;
    // The full stop is also in the terminal list, so its exceptions must be tested first. No
    // sentence ends in "3.5", where a digit follows, or between the capitals of "U.S".
    if (before.cur == 0x002E)
        return !(IsNumeric(cur) || (IsUpper(cur) && IsUpper(before.prev)));
    return IsSentenceTerminal(before.cur);
}

// The boundary lies directly after the terminal, so the following space opens the next sentence:
// "Hi. Yo" gives 3, then 6. This walk does not touch mBreakType.
uint32_t BreakIterator::NextSentence()
{
    if (mPosition >= mLength)
        return mLength;
    Context context = ContextAt(mPosition);
    bool aligned = mPosition == 0 || GraphemeBoundary(CharAt(mPosition - 1), CharAt(mPosition));
    char16_t lastStart = CharAt(mPosition);
    NextCharacter();
    while (mPosition < mLength)
    {
        if (SentenceBoundary(context, CharAt(mPosition)))
            return mPosition;
        Advance(context, aligned, lastStart, mPosition);
        NextCharacter();
    }
    return mLength;
}

namespace {

// Where ICU cannot break a run (no dictionary data), a run is cut every this many code units so
// that a line of it can still wrap.
constexpr uint32_t kComplexCut = 512;

bool IsComplex(char16_t c) { return ResolveLineBreakClass(c) == kLbSA; }

// ICU's line breakers, one per script with a dictionary (Thai, Lao, Khmer, Myanmar) and one for
// the rest, made on first use by each thread and kept: making one costs far more than a run.
icu::BreakIterator* ComplexBreaker(const char16_t* run, uint32_t length)
{
    static constexpr const char* kLocales[] = {"th", "lo", "km", "my", ""};
    // ICU break iterators hold a current text and position and cannot be shared between threads at
    // the same time. The returned pointer stays owned by this array; callers must not delete it.
    thread_local std::unique_ptr<icu::BreakIterator> breakers[std::size(kLocales)];
    thread_local bool failed[std::size(kLocales)] = {};
    // The last entry, the root locale, is the fallback. The first character with a script of its
    // own decides for the whole run; common and inherited characters are passed over.
    size_t which = std::size(kLocales) - 1;
    for (uint32_t i = 0; i < length; ++i)
    {
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(run[i], &status);
        if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED)
            continue;
        which = script == USCRIPT_THAI      ? 0
                : script == USCRIPT_LAO     ? 1
                : script == USCRIPT_KHMER   ? 2
                : script == USCRIPT_MYANMAR ? 3
                                            : which;
        break;
    }
    // A failure is remembered, so creation is not tried again for later runs; the caller then gets
    // null and cuts the run at fixed distances.
    if (!breakers[which] && !failed[which])
    {
        UErrorCode status = U_ZERO_ERROR;
        breakers[which].reset(icu::BreakIterator::createLineInstance(icu::Locale(kLocales[which]), status));
        if (U_FAILURE(status))
            breakers[which].reset();
        failed[which] = !breakers[which];
    }
    return breakers[which].get();
}

} // namespace

// Widens index to the whole run of SA characters around it, [mRunStart, mRunEnd), and fills
// mRunBreaks with the breaks strictly inside it, ascending, as positions in the whole text.
// ComplexBreak searches that list by bisection, so the order must hold.
void BreakIterator::FindComplexRun(uint32_t index)
{
    mRunStart = mRunEnd = index;
    while (mRunStart > 0 && IsComplex(CharAt(mRunStart - 1)))
        --mRunStart;
    while (mRunEnd < mLength && IsComplex(CharAt(mRunEnd)))
        ++mRunEnd;
    mRunBreaks.clear();
    const uint32_t length = mRunEnd - mRunStart;
    const char16_t* run = mText + mRunStart;
    if (icu::BreakIterator* breaker = ComplexBreaker(run, length))
    {
        UErrorCode status = U_ZERO_ERROR;
        UText* text = utext_openUChars(nullptr, reinterpret_cast<const UChar*>(run), int64_t(length), &status);
        breaker->setText(text, status);
        if (U_SUCCESS(status))
        {
            // The breaker only looks at the run; what lies around it is the pair table's.
            for (int32_t at = breaker->next(); at != icu::BreakIterator::DONE && uint32_t(at) < length; at = breaker->next())
                mRunBreaks.push_back(mRunStart + uint32_t(at));
            // It keeps a shallow copy of the text: leave it nothing that points into ours.
            breaker->setText(icu::UnicodeString());
            utext_close(text);
            return;
        }
        utext_close(text);
        mRunBreaks.clear();
    }
    // A run from 100 to 1300 is cut at 612 and 1124.
    for (uint32_t at = mRunStart + kComplexCut; at < mRunEnd; at += kComplexCut)
        mRunBreaks.push_back(at);
}

// Moves to the next break in the run and returns true, or moves to the run's end and returns false
// so the caller can judge the pair there. At the end of the text it reports a mandatory break
// instead. With a run 10 to 20 and breaks 13 and 17, position 11 goes to 13, 14 to 17, and 18 to
// 20.
bool BreakIterator::ComplexBreak()
{
    // The walk stands just after an SA character.
    const uint32_t before = mPosition - 1;
    if (before < mRunStart || before >= mRunEnd)
        FindComplexRun(before);
    // A break exactly at mPosition counts, since the walk has already passed the character before
    // it.
    const auto found = std::lower_bound(mRunBreaks.begin(), mRunBreaks.end(), mPosition);
    if (found != mRunBreaks.end())
    {
        mPosition = *found;
        mBreakType = kBreakLine;
        return true;
    }
    mPosition = mRunEnd;
    if (mPosition < mLength)
        return false;
    mBreakType = kBreakMandatory;
    return true;
}

// Walks until it meets a break the flags ask for; hard breaks and the end of the text stop it
// whatever the flags. cls is the class on the left of the pair being judged, last the class of the
// character just passed. They differ after spaces and combining marks, which leave cls alone.
uint32_t BreakIterator::NextLineBreak(uint32_t flags)
{
    if (mPosition >= mLength)
        return mLength;
    const bool opportunities = (flags & kLineBreakOpportunities) != 0;
    const bool everyChar = (flags & kLineBreakEveryChar) != 0;
    uint32_t cls = ResolveLineBreakClass(CharAt(mPosition++));
    uint32_t last = cls;
    if (cls == kLbLF)
    {
        mBreakType = kBreakMandatory;
        return mPosition;
    }
    // A leading space acts as a letter on the left of the pair, while last still says space, so an
    // indirect pair can break right after it.
    if (cls == kLbSpace)
        cls = kLbAL;
    uint32_t next = ResolveLineBreakClass(CharAt(mPosition));
    if (mPosition >= mLength)
    {
        mBreakType = kBreakMandatory;
        return mPosition;
    }
    for (;;)
    {
        // A hard break is taken one step late, with the walk already past the character. This
        // keeps CR LF together: in "a\r\nb" the LF turns cls from CR to BK, and the next round
        // returns 3.
        if (cls == kLbBK || (cls == kLbCR && next != kLbLF))
        {
            mBreakType = kBreakMandatory;
            return mPosition;
        }
        // Spaces change nothing but last, so the characters on both sides of them are judged as a
        // pair.
        if (next == kLbSpace)
        {
        }
        else if (next == kLbBK || next == kLbLF)
            cls = kLbBK;
        else if (next == kLbCR)
            cls = kLbCR;
        else
        {
            bool useTable = true;
            bool prohibited = false; // step 7
            // An SA run followed by spaces is over: after the spaces it counts as a letter.
            if (opportunities && cls == kLbSA && ResolveLineBreakClass(CharAt(mPosition - 1)) != kLbSA)
                cls = kLbAL;
            // SA characters are not judged against each other by the table. Without opportunities
            // the run is passed over, or stopped in at each character when everyChar is set.
            if (cls == kLbSA || next == kLbSA)
            {
                if (!opportunities)
                {
                    if (everyChar)
                    {
                        mBreakType = kBreakCharacter;
                        return mPosition;
                    }
                    useTable = false; // no break, class unchanged
                }
                else if (cls == kLbSA)
                {
                    if (ComplexBreak())
                        return mPosition;
                    // The run is finished and counts as a letter towards what follows. mPosition
                    // has already moved, so the loop must restart without the advance at its foot.
                    cls = last = kLbAL;
                    next = ResolveLineBreakClass(CharAt(mPosition));
                    continue;
                }
            }
            if (useTable)
            {
                switch (ZoText::kLineBreakPairs[cls][next])
                {
                case 'D':
                    if (opportunities)
                    {
                        mBreakType = kBreakLine;
                        return mPosition;
                    }
                    prohibited = true;
                    break;
                case 'I':
                    if (opportunities && last == kLbSpace)
                    {
                        mBreakType = kBreakLine;
                        return mPosition;
                    }
                    prohibited = true;
                    break;
                case 'M':
                    if (last == kLbSpace)
                    {
                        if (opportunities)
                        {
                            mBreakType = kBreakLine;
                            return mPosition;
                        }
                        prohibited = true;
                    }
                    break;
                case 'X':
                    prohibited = last == kLbSpace;
                    break;
                default:
                    prohibited = true;
                    break;
                }
                if (prohibited)
                {
                    // With both flags set, real opportunities have already returned as kBreakLine;
                    // the places left over return as kBreakCharacter.
                    if (everyChar)
                    {
                        mBreakType = kBreakCharacter;
                        return mPosition;
                    }
                    cls = next;
                }
            }
        }
        last = next;
        ++mPosition;
        next = ResolveLineBreakClass(CharAt(mPosition));
        if (mPosition >= mLength)
        {
            mBreakType = kBreakMandatory;
            return mLength;
        }
    }
}

template <typename NextFinder> uint32_t BreakIterator::Previous(WalkKind kind, uint32_t flags, NextFinder next)
{
    // The answer is the walk from 0's last boundary before p, and the break type its next step
    // leaves: each step starts afresh where the one before stopped, so the walk is resumed from
    // the last boundary kept and never redone.
    const uint32_t p = mPosition;
    Walk& walk = mWalks[kind];
    // Boundaries depend on the flags, so a walk made with others is dropped. PrevWord passes 0
    // here because NextWord ignores its flags.
    if (walk.flags != flags)
        walk = Walk{flags, {}, {}};
    const uint32_t outer = mBreakType;
    // Runs at least once, even on empty text, so that the lookup below finds an entry.
    while (walk.boundaries.empty() || (walk.boundaries.back() < p && walk.boundaries.back() < mLength))
    {
        mPosition = walk.boundaries.empty() ? 0 : walk.boundaries.back();
        mBreakType = walk.types.empty() ? kTypeUnset : walk.types.back();
        const uint32_t found = next();
        walk.boundaries.push_back(found);
        walk.types.push_back(mBreakType);
    }
    // The first step that reached p (or the end) ends the walk.
    const size_t last = size_t(std::lower_bound(walk.boundaries.begin(), walk.boundaries.end(), std::min(p, mLength)) -
                               walk.boundaries.begin());
    // Word and sentence steps may set no break type; the type from before the call then stays.
    mBreakType = walk.types[last] == kTypeUnset ? outer : walk.types[last];
    mPosition = last == 0 ? 0 : walk.boundaries[last - 1];
    return mPosition;
}

uint32_t BreakIterator::PrevCharacter()
{
    mPosition = ClusterBefore(mPosition);
    return mPosition;
}
uint32_t BreakIterator::PrevWord(uint32_t flags)
{
    return Previous(kWalkWord, 0, [this, flags] { return NextWord(flags); });
}
uint32_t BreakIterator::PrevSentence()
{
    return Previous(kWalkSentence, 0, [this] { return NextSentence(); });
}
uint32_t BreakIterator::PrevLineBreak(uint32_t flags)
{
    return Previous(kWalkLine, flags, [this, flags] { return NextLineBreak(flags); });
}

// ---------------------------------------------------------------------------------------------

class TextIterator
{
public:
    int32_t kind = 0;
    BreakIterator it;

    uint32_t Step()
    {
        switch (kind)
        {
        case 1: return it.NextCharacter();
        case 2: return it.NextWord(3);
        case 3: return it.NextLineBreak(0xC);
        default: return it.NextSentence();
        }
    }
    uint32_t StepBack()
    {
        switch (kind)
        {
        case 1: return it.PrevCharacter();
        case 2: return it.PrevWord(3);
        case 3: return it.PrevLineBreak(0xC);
        default: return it.PrevSentence();
        }
    }
};

namespace {
// One slot for each kind, reused by StartTextIterator. Starting a kind again takes the slot from
// whoever held it, so two texts cannot be walked with the same kind at once, and the pointer must
// not be deleted.
TextIterator gIterators[4];
}

TextIterator* StartTextIterator(int32_t kind, const char16_t* text, uint32_t length)
{
    // Kinds are 1 for characters, 2 for words, 3 for lines and 4 for sentences, which Step and
    // StepBack reach through their default case.
    if (kind < 1 || kind > 4)
        return nullptr;
    TextIterator& it = gIterators[kind - 1];
    it.kind = kind;
    it.it.Init(text, length, 0);
    return &it;
}

int32_t First(TextIterator* it) { return int32_t(it->it.SetPosition(0)); }

// The end of the text is returned once as a boundary; a further call cannot move and gives -1.
// Empty text gives -1 at once.
int32_t Next(TextIterator* it)
{
    const uint32_t before = it->it.Position();
    const uint32_t after = it->Step();
    return after >= it->it.End() && after == before ? -1 : int32_t(after);
}

int32_t Current(TextIterator* it) { return int32_t(it->it.Position()); }

int32_t Following(TextIterator* it, int32_t position)
{
    it->it.SetPosition(uint32_t(std::max(position, 0)));
    return Next(it);
}

// Gives 0 and not -1 when nothing lies before the position. Negative positions count as 0, and
// those past the end are clamped by SetPosition.
int32_t Preceding(TextIterator* it, int32_t position)
{
    it->it.SetPosition(uint32_t(std::max(position, 0)));
    return int32_t(it->StepBack());
}

// Moves the iterator as a side effect: it walks from 0 and stops at the first boundary at or after
// the position. For words in "ab cd", 4 gives false and leaves the iterator at 5. A position past
// the end gives false.
bool IsBoundary(TextIterator* it, int32_t position)
{
    if (position < 0)
        return false;
    const uint32_t target = uint32_t(position);
    if (target == it->it.Position())
        return true;
    uint32_t at = it->it.SetPosition(0);
    while (at < target && at < it->it.End())
        at = it->Step();
    return at == target;
}

// Works on an iterator of its own, so the shared ones keep their text and position.
int32_t WordBoundaryNextTo(const char16_t* text, uint32_t length, int32_t position, bool forward)
{
    BreakIterator it(text, length, uint32_t(std::max(position, 0)));
    return int32_t(forward ? it.NextWord(1) : it.PrevWord(1));
}

void WordRange(const char16_t* text, uint32_t length, int32_t position, int32_t& start, int32_t& end)
{
    BreakIterator it(text, length, uint32_t(std::max(position, 0)));
    start = int32_t(it.PrevWord(1));
    // PrevWord has left the iterator at start, so this step finds the end of the same word. The
    // end is inclusive: position 4 in "ab cd" gives 3 and 4, and empty text gives 0 and -1.
    end = int32_t(it.NextWord(2)) - 1;
}

} // namespace ZoWebText

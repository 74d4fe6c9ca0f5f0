#pragma once
// Text boundaries and character properties the web engine asks of the program's text library:
// grapheme clusters, words, sentences and line-break opportunities over 16-bit text, found
// code unit by code unit as the text library finds them (word, sentence and cluster rules of
// the text-segmentation annex in its older form, the pair table of the line-breaking annex),
// and the engine's four boundary iterators over them. Until the text engine brings its own
// finders these are the web glue's; the Unicode data of a character (its general category,
// line-break, bidi and combining classes, mirror) comes from ICU, mapped to the text
// library's numbering.

#include <cstdint>
#include <vector>

namespace ZoWebText {

// General categories: 0 Cn, 1 Cc, 2 Cf, 3 Co, 4 Cs, 5 Lu, 6 Ll, 7 Lt, 8 Lm, 9 Lo, 10 Mn, 11 Me,
// 12 Mc, 13 Nd, 14 Nl, 15 No, 16 Zs, 17 Zl, 18 Zp, 19 Pd, 20 Ps, 21 Pe, 22 Pc, 23 Po, 24 Pi,
// 25 Pf, 26 Sm, 27 Sc, 28 Sk, 29 So.
uint32_t CharCategory(char16_t c);

// Line-break classes: 0 OP, 1 CL, 2 QU, 3 GL, 4 NS, 5 EX, 6 SY, 7 IS, 8 PR, 9 PO, 10 NU, 11 AL,
// 12 ID, 13 IN, 14 HY, 15 BA, 16 BB, 17 B2, 18 ZW, 19 CM, 20 WJ, 21 H2, 22 H3, 23 JL, 24 JV,
// 25 JT, 26 SA, 27 SPACE, 28 PS, 29 BK, 30 CR, 31 LF, 32 NL, 33 CB, 34 SG, 35 AI, 36 XX.
enum LineBreakClass : uint32_t {
    kLbOP, kLbCL, kLbQU, kLbGL, kLbNS, kLbEX, kLbSY, kLbIS, kLbPR, kLbPO, kLbNU, kLbAL, kLbID, kLbIN,
    kLbHY, kLbBA, kLbBB, kLbB2, kLbZW, kLbCM, kLbWJ, kLbH2, kLbH3, kLbJL, kLbJV, kLbJT, kLbSA,
    kLbSpace, kLbPS, kLbBK, kLbCR, kLbLF, kLbNL, kLbCB, kLbSG, kLbAI, kLbXX
};
uint32_t LineBreakClassOf(char16_t c);
// PS and NL become BK; CB, SG, AI and XX become AL.
uint32_t ResolveLineBreakClass(char16_t c);

// Bidi classes: 0 ON, 1 L, 2 R, 3 AN, 4 EN, 5 AL, 6 NSM, 7 CS, 8 ES, 9 ET, 10 BN, 11 S, 12 WS,
// 13 B, 14 RLO, 15 RLE, 16 LRO, 17 LRE, 18 PDF.
uint32_t BidiClass(char16_t c);
// Canonical combining class; 0 outside U+0300-U+30FF.
uint32_t CombiningClass(char16_t c);
// The mirrored bracket, or c itself.
char16_t MirrorChar(char16_t c);

// Hangul syllable type: 0 none, 1 L, 2 V, 3 T, 4 LV, 5 LVT.
uint32_t HangulType(char16_t c);
bool IsGraphemeExtend(char16_t c);
bool IsWordLetter(char16_t c);
bool IsNumeric(char16_t c);
bool IsMidNum(char16_t c);
bool IsSentenceTerminal(char16_t c);

// A boundary finder over one 16-bit text (positions count code units; 0xFFFF reads past the
// end). Every finder leaves the finder at the position it returns; "next" finders return a
// position after the current one or the end, "previous" finders one before it or 0: the last
// boundary before the current position that a walk from 0 reaches. The boundaries a walk from
// 0 found are kept for the previous finders, so a backward walk costs what one forward walk
// does; the text must not change until Init is called again.
class BreakIterator
{
public:
    enum BreakType : uint32_t { kBreakCharacter = 1, kBreakWord = 2, kBreakLine = 4, kBreakMandatory = 8 };
    // Line-break flags: stop after every character / report opportunities (without it only
    // mandatory breaks and the end).
    enum : uint32_t { kLineBreakEveryChar = 1, kLineBreakOpportunities = 4 };

    BreakIterator() = default;
    BreakIterator(const char16_t* text, uint32_t length, uint32_t position = 0) { Init(text, length, position); }
    void Init(const char16_t* text, uint32_t length, uint32_t position = 0);

    uint32_t SetPosition(uint32_t position);
    uint32_t Position() const { return mPosition; }
    uint32_t End() const { return mLength; }
    char16_t CharAt(uint32_t index) const { return index < mLength ? mText[index] : char16_t(0xFFFF); }
    // The kind of the last boundary the word or line finder reported (0 before any).
    uint32_t LastBreakType() const { return mBreakType; }

    uint32_t NextCharacter();
    uint32_t PrevCharacter();
    // The flags are taken and not used.
    uint32_t NextWord(uint32_t flags = 0);
    uint32_t PrevWord(uint32_t flags = 0);
    uint32_t NextSentence();
    uint32_t PrevSentence();
    uint32_t NextLineBreak(uint32_t flags);
    uint32_t PrevLineBreak(uint32_t flags);

private:
    // What the word and sentence rules see before a position: the first character of the last
    // cluster that is not a format character (cur) and of the cluster before that one (prev,
    // 0xFFFF at the text's start). The forward finders carry it along as they walk.
    struct Context
    {
        char16_t cur;
        char16_t prev;
    };
    // The start of the cluster before the one at pos (0 at 0), found without a walk from 0.
    uint32_t ClusterBefore(uint32_t pos) const;
    // The context of the cluster at pos, found by stepping back.
    Context ContextAt(uint32_t pos) const;
    // Moves the context on to the cluster at curPos; lastStart is the first character of the
    // cluster just left, aligned whether that cluster began at a cluster boundary.
    void Advance(Context& context, bool& aligned, char16_t& lastStart, uint32_t curPos) const;
    bool WordBoundary(const Context& before, char16_t cur, uint32_t curPos) const;
    bool SentenceBoundary(const Context& before, char16_t cur) const;
    // The first character of the cluster after the one at pos.
    char16_t CharAfterCluster(uint32_t pos) const;
    // The complex-script breaker after an SA character: true when it reports a break at the
    // position it reached. A run of SA characters breaks between the words ICU's dictionary
    // finds in it; the run's word starts are worked out once and kept while the walk is in it.
    bool ComplexBreak();
    // Fills mRunStart, mRunEnd and mRunBreaks for the SA run holding the character at index.
    void FindComplexRun(uint32_t index);
    // The previous finders' walk from 0 with one forward finder: the boundaries it found so
    // far, in order, and the break type after each step (kTypeUnset while no step set one).
    struct Walk
    {
        uint32_t flags = 0;
        std::vector<uint32_t> boundaries;
        std::vector<uint32_t> types;
    };
    enum WalkKind : uint32_t { kWalkWord, kWalkSentence, kWalkLine, kWalkKinds };
    static constexpr uint32_t kTypeUnset = 0xFFFFFFFFu;
    template <typename Next> uint32_t Previous(WalkKind kind, uint32_t flags, Next next);

    const char16_t* mText = nullptr;
    uint32_t mLength = 0;
    uint32_t mPosition = 0;
    uint32_t mBreakType = 0;
    // The last SA run looked at ([start, end), empty at first) and the breaks inside it.
    uint32_t mRunStart = 0;
    uint32_t mRunEnd = 0;
    std::vector<uint32_t> mRunBreaks;
    Walk mWalks[kWalkKinds];
};

// The engine's text-boundary iterators: one per kind (1 characters, 2 words, 3 line-break
// opportunities, 4 sentences), process-wide; starting one re-initialises that kind's iterator
// over the new text at position 0. The text stays the caller's and must outlive its use.
class TextIterator;
// Null for another kind.
TextIterator* StartTextIterator(int32_t kind, const char16_t* text, uint32_t length);
// To the start: 0.
int32_t First(TextIterator* it);
// The next boundary, or -1 when the iterator stands at its end and did not move.
int32_t Next(TextIterator* it);
int32_t Current(TextIterator* it);
// The first boundary after position (-1 as for Next) / the last boundary before it (0 when none).
int32_t Following(TextIterator* it, int32_t position);
int32_t Preceding(TextIterator* it, int32_t position);
// Whether position is a boundary: the current position is; otherwise the iterator steps from
// 0 until it reaches or passes position and answers whether it landed on it.
bool IsBoundary(TextIterator* it, int32_t position);

// One word step from position, forward or backward.
int32_t WordBoundaryNextTo(const char16_t* text, uint32_t length, int32_t position, bool forward);
// The word boundary before position as start, the one after that start, minus 1, as end.
void WordRange(const char16_t* text, uint32_t length, int32_t position, int32_t& start, int32_t& end);

} // namespace ZoWebText

#pragma once
// Boundaries in text held as a run list: grapheme clusters, words and sentences after UAX #29
// with the engine's own property tables, paragraphs, and line-break opportunities by the pair
// table of UAX #14 (Thai and Lao through the script breaker, after the no-break word list).
// "Next" finders return a position after the current one, or the end; "Prev" finders one
// before it, or 0; the iterator is left at the position returned.

#include "text/layout/TextRun.h"

#include <cstdint>

namespace ZoText {

// Kinds of the last boundary found (mBreakType).
constexpr uint32_t kBreakCharacter = 1; // reported only because every character was asked for
constexpr uint32_t kBreakWord = 2;
constexpr uint32_t kBreakLine = 4;
constexpr uint32_t kBreakMandatory = 8; // or the end of the text

// Flags of the line finder.
constexpr uint32_t kLineBreakEveryChar = 1;     // stop after every character
constexpr uint32_t kLineBreakOpportunities = 4; // report opportunities, not only mandatory breaks

class BreakIterator : public TextRunIterator
{
public:
    BreakIterator() = default;
    explicit BreakIterator(const TextRunIterator& from) : TextRunIterator(from) {}

    uint32_t SetPosition(uint32_t position) { return Seek(position).Position(); }
    uint32_t NextCharacter();
    uint32_t PrevCharacter();
    // Sets mBreakType to kBreakWord for a boundary before the end; flags are not used.
    uint32_t NextWord(uint32_t flags = 0);
    uint32_t PrevWord();
    uint32_t NextSentence();
    uint32_t PrevSentence();
    uint32_t NextParagraph();
    uint32_t NextLineBreak(uint32_t flags);
    uint32_t PrevLineBreak(uint32_t flags);
    // The first character of the cluster after the current one (0xFFFF at the end).
    char16_t CharAfterNextCharacter() const;
    // The first character of the cluster before the one that ends here (0xFFFF when none).
    char16_t CharBeforePrevCharacter() const;

    uint32_t mScratch = 0;
    uint32_t mBreakType = 0;

private:
    // The frame of the next finders: advance until boundary(prev, cur) holds or the end.
    template <typename Advance, typename Boundary>
    uint32_t Scan(Advance advance, Boundary boundary, bool* found = nullptr);
    template <typename Finder>
    uint32_t Previous(Finder next);
    bool WordBoundary(char16_t prev, char16_t cur) const;
    bool SentenceBoundary(char16_t prev, char16_t cur) const;
    char16_t SkipFormatBack(char16_t prev) const;
    bool BreakComplexScript(char16_t first);
};

// The process-wide list of words that the Thai and Lao breaker keeps whole (absent until
// InitNoBreakWords). Written at set-up and shutdown only, on the thread that lays text out.
void InitNoBreakWords();
// Appends a copy of the zero-terminated word; ignored while the list is absent.
void AddNoBreakWord(const char16_t* word);
void ShutdownNoBreakWords();

} // namespace ZoText

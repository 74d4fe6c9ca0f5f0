/*
 * Finds text boundaries by walking a run iterator and asking a rule about the characters on either
 * side of the position. The forward finders for clusters, words, sentences and paragraphs share
 * the loop in Scan; words and sentences step by whole clusters, so their rules are given the first
 * unit of each. PrevWord, PrevSentence and PrevLineBreak replay the forward finder from the window
 * start. Line breaks have their own loop over class pairs, which hands Thai and Lao to Uniscribe
 * after trying the process-wide no-break list.
 */
#include "text/unicode/BreakIterator.h"

#include "text/unicode/CharProperties.h"
#include "text/unicode/LineBreakPairs.h"
#include "text/TextEngine.h"

#include "compat/win32/usp10.h"

#include <cstring>

namespace ZoText {

namespace {

constexpr char16_t kCR = 0x000D;
constexpr char16_t kLF = 0x000A;

// The zero-width non-joiner and joiner are of category Cf, so the mask alone would make them
// controls that force a break on both sides.
bool IsControl(char16_t c) { return c != 0x200C && c != 0x200D && IsCategoryInMask(c, kCategoryMaskControls); }
bool IsFormat(char16_t c) { return c != 0x200C && c != 0x200D && GetCharCategory(c) == kCategoryCf; }
bool IsMidLetter(char16_t c)
{
    return c == 0x0027 || c == 0x003A || c == 0x00B7 || c == 0x05F4 || c == 0x2019 || c == 0x2027;
}
bool IsKatakana(char16_t c)
{
    return (c >= 0x3031 && c <= 0x3035) || (c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF);
}
bool IsExtendNumLet(char16_t c) { return IsCategoryInMask(c, kCategoryMaskConnector); }
bool IsUpper(char16_t c) { return IsCategoryInMask(c, kCategoryMaskUpper); }
bool IsDigit(char16_t c)
{
    return (c >= 0x0030 && c <= 0x0039) || (c >= 0x0660 && c <= 0x0669) || c == 0x066B || c == 0x066C ||
           (c >= 0x06F0 && c <= 0x06F9) || (c >= 0x0966 && c <= 0x096F) || (c >= 0x0E50 && c <= 0x0E59);
}

// The order matters: CR LF is settled before the control test that would split it, and controls
// come before IsGraphemeExtend, so a mark after a line feed starts its own cluster.
bool GraphemeBoundary(char16_t prev, char16_t cur)
{
    if (prev == kCR)
        return cur != kLF;
    if (IsControl(prev) || prev == kLF)
        return true;
    if (IsControl(cur) || cur == kLF || cur == kCR)
        return true;
    if (IsGraphemeExtend(cur))
        return false;
    // 0xAC00 (LV) before 0x11A8 (T) gives no boundary; 0xAC01 (LVT) before the vowel 0x1161 gives
    // one.
    const HangulSyllableType p = GetHangulSyllableType(prev), c = GetHangulSyllableType(cur);
    if (p == kHangulNone || c == kHangulNone)
        return true;
    if (p == kHangulL)
        return !(c == kHangulL || c == kHangulV || c == kHangulLV || c == kHangulLVT);
    if (p == kHangulV || p == kHangulLV)
        return !(c == kHangulV || c == kHangulT);
    return c != kHangulT; // T or LVT
}

// The no-break word list: a circular doubly linked list behind its head.
struct NoBreakNode
{
    NoBreakNode* mNext;
    NoBreakNode* mPrev;
    char16_t* mWord;
    // Counts no terminator; the block behind mWord holds mLength + 1 units, the size Free must be
    // given.
    uint32_t mLength;
};

struct NoBreakHead
{
    NoBreakNode mSentinel;
    Zo::ICoreAllocator* mAllocator;
};

NoBreakHead* gNoBreakWords = nullptr;

} // namespace

void InitNoBreakWords()
{
    if (gNoBreakWords != nullptr)
        return;
    Zo::ICoreAllocator* allocator = GetAllocator();
    void* block = allocator->Alloc(sizeof(NoBreakHead), "ZoText/", 0);
    if (block == nullptr)
        return;
    gNoBreakWords = new (block) NoBreakHead{{nullptr, nullptr, nullptr, 0}, allocator};
    // An empty list is the sentinel linked to itself, so adding needs no special case and a walk
    // ends on meeting the sentinel again.
    gNoBreakWords->mSentinel.mNext = gNoBreakWords->mSentinel.mPrev = &gNoBreakWords->mSentinel;
}

void AddNoBreakWord(const char16_t* word)
{
    if (gNoBreakWords == nullptr || word == nullptr)
        return;
    uint32_t length = 0;
    while (word[length] != 0)
        ++length;
    Zo::ICoreAllocator* allocator = gNoBreakWords->mAllocator;
    void* nodeBlock = allocator->Alloc(sizeof(NoBreakNode), "ZoText/", 0);
    auto* text = static_cast<char16_t*>(allocator->Alloc((length + 1) * sizeof(char16_t), "ZoText/", 0));
    if (nodeBlock == nullptr || text == nullptr)
    {
        if (nodeBlock)
            allocator->Free(nodeBlock, sizeof(NoBreakNode));
        if (text)
            allocator->Free(text, (length + 1) * sizeof(char16_t));
        return;
    }
    std::memcpy(text, word, (length + 1) * sizeof(char16_t));
    NoBreakNode& sentinel = gNoBreakWords->mSentinel;
    // New nodes go in at the tail, so BreakComplexScript tries words in the order they were added,
    // and an earlier short word wins over a later longer one with the same beginning.
    auto* node = new (nodeBlock) NoBreakNode{&sentinel, sentinel.mPrev, text, length};
    sentinel.mPrev->mNext = node;
    sentinel.mPrev = node;
}

void ShutdownNoBreakWords()
{
    if (gNoBreakWords == nullptr)
        return;
    Zo::ICoreAllocator* allocator = gNoBreakWords->mAllocator;
    NoBreakNode* sentinel = &gNoBreakWords->mSentinel;
    for (NoBreakNode* node = sentinel->mNext; node != sentinel;)
    {
        NoBreakNode* next = node->mNext;
        allocator->Free(node->mWord, (node->mLength + 1) * sizeof(char16_t));
        allocator->Free(node, sizeof(NoBreakNode));
        node = next;
    }
    allocator->Free(gNoBreakWords, sizeof(NoBreakHead));
    gNoBreakWords = nullptr;
}

// The rule is called with the iterator standing on cur; WordBoundary and SentenceBoundary rely on
// that when they look further out. found is written only for a boundary before the end, so the
// caller must set it to false first.
template <typename Advance, typename Boundary>
uint32_t BreakIterator::Scan(Advance advance, Boundary boundary, bool* found)
{
    // prev is read at the position, cur after each advance; the end ends the scan.
    if (AtEnd())
        return End();
    char16_t prev = Current();
    advance();
    if (AtEnd())
        return End();
    char16_t cur = Current();
    while (!boundary(prev, cur))
    {
        prev = cur;
        advance();
        if (AtEnd())
            return End();
        cur = Current();
    }
    if (found != nullptr)
        *found = true;
    return Position();
}

uint32_t BreakIterator::NextCharacter()
{
    return Scan([this] { Next(); }, [](char16_t prev, char16_t cur) { return GraphemeBoundary(prev, cur); });
}

uint32_t BreakIterator::PrevCharacter()
{
    // The grapheme rules look at neighbouring units only, so the previous boundary is found
    // by stepping back.
    uint32_t i = Position();
    if (i <= mWindowStart)
        return Seek(mWindowStart).Position();
    --i;
    while (i > mWindowStart && !GraphemeBoundary(CharAt(i - 1), CharAt(i)))
        --i;
    return Seek(i).Position();
}

char16_t BreakIterator::CharAfterNextCharacter() const
{
    BreakIterator copy(*this);
    copy.NextCharacter();
    return copy.Current();
}

char16_t BreakIterator::CharBeforePrevCharacter() const
{
    // In "can't" with the iterator on t (4), the first step back gives 3, the apostrophe, and the
    // second gives 2, so n is returned.
    BreakIterator copy(*this);
    if (copy.Position() <= mWindowStart)
        return kNoChar;
    if (copy.PrevCharacter() <= mWindowStart)
        return kNoChar;
    return copy.CharAt(copy.PrevCharacter());
}

char16_t BreakIterator::SkipFormatBack(char16_t prev) const
{
    BreakIterator copy(*this);
    copy.PrevCharacter(); // the start of prev's cluster
    while (IsFormat(prev) && copy.Position() > mWindowStart)
    {
        copy.PrevCharacter();
        prev = copy.Current();
    }
    return prev;
}

// Each test names a pair that stays together, and what no test claims is a boundary, so two spaces
// are two words. A format character never starts a word, and one at prev is replaced by the
// character before it.
bool BreakIterator::WordBoundary(char16_t prev, char16_t cur) const
{
    if (IsFormat(prev))
        prev = SkipFormatBack(prev);
    if (IsFormat(cur))
        return false;
    const bool letterPrev = IsWordLetter(prev), letterCur = IsWordLetter(cur);
    const bool numPrev = IsNumeric(prev), numCur = IsNumeric(cur);
    if (letterPrev && letterCur)
        return false;
    // A mid-letter joins only between letters, which takes two tests, as it is first cur and then
    // prev. In "can't" the first looks ahead to t and the second back to n; in "can' " the first
    // finds a space and the word ends before the apostrophe.
    if (letterPrev && IsMidLetter(cur) && IsWordLetter(CharAfterNextCharacter()))
        return false;
    if (IsMidLetter(prev) && letterCur && IsWordLetter(CharBeforePrevCharacter()))
        return false;
    if ((letterPrev && numCur) || (numPrev && (numCur || letterCur)))
        return false;
    // The same two tests for numbers keep "3.14" whole, while in "3. " the number ends before the
    // full stop.
    if (numPrev && IsMidNum(cur) && IsNumeric(CharAfterNextCharacter()))
        return false;
    if (IsMidNum(prev) && numCur && IsNumeric(CharBeforePrevCharacter()))
        return false;
    if (IsKatakana(prev) && IsKatakana(cur))
        return false;
    if (IsExtendNumLet(cur) && (letterPrev || numPrev || IsKatakana(prev)))
        return false;
    if (IsExtendNumLet(prev) && (letterCur || numCur || IsKatakana(cur) || IsExtendNumLet(cur)))
        return false;
    return true;
}

bool BreakIterator::SentenceBoundary(char16_t prev, char16_t cur) const
{
    if (IsFormat(prev))
        prev = SkipFormatBack(prev);
    if (IsFormat(cur))
        return false;
    // Digits hold "3.14" together and capitals on both sides hold "U.S"; in "Hi. Yes" the boundary
    // is 3, so the space opens the next sentence.
    if (prev == u'.')
    {
        if (IsDigit(cur))
            return false;
        if (IsUpper(cur) && IsUpper(CharBeforePrevCharacter()))
            return false;
        return true;
    }
    return IsSentenceTerminal(prev);
}

uint32_t BreakIterator::NextWord(uint32_t /*flags*/)
{
    bool found = false;
    const uint32_t at = Scan([this] { NextCharacter(); },
                             [this](char16_t prev, char16_t cur) { return WordBoundary(prev, cur); }, &found);
    if (found)
        mBreakType = kBreakWord;
    return at;
}

uint32_t BreakIterator::NextSentence()
{
    return Scan([this] { NextCharacter(); }, [this](char16_t prev, char16_t cur) { return SentenceBoundary(prev, cur); });
}

uint32_t BreakIterator::NextParagraph()
{
    return Scan([this] { Next(); },
                [](char16_t prev, char16_t cur) { return (prev == kCR && cur != kLF) || prev == 0x2029; });
}

// before trails one boundary behind the finder, and the first boundary at or past p ends the loop,
// so the finder must advance on each call. With boundaries at 3, 4 and 7 and p = 7, the iterator
// goes back to 4. The cost grows with the distance from the window start.
template <typename Finder>
uint32_t BreakIterator::Previous(Finder next)
{
    const uint32_t p = Position();
    uint32_t before = Seek(mWindowStart).Position();
    for (;;)
    {
        const uint32_t b = next();
        if (b >= p)
            return Seek(before).Position();
        before = b;
    }
}

uint32_t BreakIterator::PrevWord()
{
    return Previous([this] { return NextWord(); });
}

uint32_t BreakIterator::PrevSentence()
{
    return Previous([this] { return NextSentence(); });
}

uint32_t BreakIterator::PrevLineBreak(uint32_t flags)
{
    return Previous([this, flags] { return NextLineBreak(flags); });
}

uint32_t BreakIterator::NextLineBreak(uint32_t flags)
{
    if (AtEnd())
        return End();
    const bool opportunities = (flags & kLineBreakOpportunities) != 0;
    const bool everyChar = (flags & kLineBreakEveryChar) != 0;
    const char16_t c0 = Current();
    Next();
    uint32_t cls = ResolveLineBreakClass(c0);
    // cls is the left side of the next pair, last the class of the character just passed; they
    // differ after spaces and joined marks, which leave cls alone.
    uint32_t last = cls;
    if (cls == kLineLF || AtEnd())
    {
        mBreakType = kBreakMandatory;
        return Position();
    }
    if (cls == kLineSPACE)
        cls = kLineAL;
    uint32_t next = ResolveLineBreakClass(Current());
    for (;;)
    {
        bool decided = false; // the position is no break: move on
        // CR LF is one break: with cls CR and next LF this test fails, the LF turns cls into BK
        // below, and the scan stops after it.
        if (cls == kLineBK || (cls == kLineCR && next != kLineLF))
        {
            mBreakType = kBreakMandatory;
            return Position();
        }
        // Spaces hang on to the character before them, even with kLineBreakEveryChar; only last
        // records them, so an opportunity falls after the spaces.
        if (next == kLineSPACE)
            decided = true;
        else if (next == kLineBK || next == kLineLF)
        {
            cls = kLineBK;
            decided = true;
        }
        else if (next == kLineCR)
        {
            cls = kLineCR;
            decided = true;
        }
        else if (cls == kLineSA || next == kLineSA)
        {
            if (!opportunities)
            {
                if (everyChar)
                {
                    mBreakType = kBreakCharacter;
                    return Position();
                }
                decided = true;
            }
            else if (cls == kLineSA)
            {
                // The iterator already stands one past the first character to be broken, so that
                // one is handed over separately. The call moves this iterator, hence Position() is
                // read afterwards.
                const bool found = BreakComplexScript(CharAt(Position() - 1));
                mBreakType = !found && AtEnd() ? kBreakMandatory : kBreakLine;
                return Position();
            }
        }
        if (!decided)
        {
            bool prohibited = false;
            // Both indexes stay inside the table: spaces, BK, CR and LF were dealt with above,
            // ResolveLineBreakClass folds the other classes without a row, and SA gets here only
            // as next.
            switch (kLineBreakPairs[cls][next])
            {
            case 'D':
                if (opportunities)
                {
                    mBreakType = kBreakLine;
                    return Position();
                }
                prohibited = true;
                break;
            case 'I':
                if (opportunities && last == kLineSPACE)
                {
                    mBreakType = kBreakLine;
                    return Position();
                }
                prohibited = true;
                break;
            // After anything but a space, M and X join next to what stands before it: decided
            // skips the update of cls, so the following character is paired with the old class.
            // After a space, M allows a break and X does not.
            case 'M':
                if (last != kLineSPACE)
                    decided = true;
                else if (opportunities)
                {
                    mBreakType = kBreakLine;
                    return Position();
                }
                else
                    prohibited = true;
                break;
            case 'X':
                if (last != kLineSPACE)
                    decided = true;
                else
                    prohibited = true;
                break;
            default: prohibited = true; break;
            }
            if (prohibited)
            {
                if (everyChar)
                {
                    mBreakType = kBreakCharacter;
                    return Position();
                }
                cls = next;
            }
        }
        last = next;
        Next();
        if (AtEnd())
        {
            mBreakType = kBreakMandatory;
            return End();
        }
        next = ResolveLineBreakClass(Current());
    }
}

bool BreakIterator::BreakComplexScript(char16_t first)
{
    constexpr uint32_t kCapacity = 512;
    char16_t buffer[kCapacity];
    buffer[0] = first;
    uint32_t count = 1;
    for (TextRunIterator copy(*this); count < kCapacity && !copy.AtEnd(); copy.Next())
        buffer[count++] = copy.Current();

    if (gNoBreakWords != nullptr)
    {
        const NoBreakNode* sentinel = &gNoBreakWords->mSentinel;
        for (const NoBreakNode* node = sentinel->mNext; node != sentinel; node = node->mNext)
        {
            if (node->mLength == 0 || node->mLength > count ||
                std::memcmp(buffer, node->mWord, node->mLength * sizeof(char16_t)) != 0)
                continue;
            // The iterator already stands behind the first character, so a word of 5 units takes 4
            // steps.
            for (uint32_t i = 1; i < node->mLength; ++i)
                Next();
            return true;
        }
    }

    static_assert(sizeof(SCRIPT_ITEM) == 8);
    SCRIPT_ITEM items[32];
    SCRIPT_ITEM* list = items;
    void* block = nullptr;
    int32_t itemCount = 0;
    // 31 items are asked for in 32 places because ScriptItemize adds a closing item. 512 units
    // cannot make more than 512 items, so the second try, with 513 places, has room for the worst
    // case.
    HRESULT result = ScriptItemize(buffer, int32_t(count), 31, nullptr, nullptr, items, &itemCount);
    if (result == E_OUTOFMEMORY)
    {
        constexpr size_t kBlockSize = (kCapacity + 1) * sizeof(SCRIPT_ITEM); // 4104 bytes
        block = GetAllocator()->Alloc(kBlockSize, "ZoText/", 0);
        if (block == nullptr)
            return false;
        list = static_cast<SCRIPT_ITEM*>(block);
        result = ScriptItemize(buffer, int32_t(count), int32_t(kCapacity), nullptr, nullptr, list, &itemCount);
    }
    bool found = false;
    SCRIPT_LOGATTR attributes[kCapacity];
    if (result == S_OK && ScriptBreak(buffer, int32_t(count), &list[0].a, attributes) == S_OK)
    {
        for (uint32_t i = 1; i < count; ++i)
        {
            // The iterator stands on buffer[i], so stopping here leaves it at the break; fCharStop
            // keeps that off the middle of a cluster. Without a break it ends behind the buffered
            // text.
            if (attributes[i].fSoftBreak && attributes[i].fCharStop)
            {
                found = true;
                break;
            }
            Next();
        }
    }
    if (block != nullptr)
        GetAllocator()->Free(block, (kCapacity + 1) * sizeof(SCRIPT_ITEM));
    return found;
}

} // namespace ZoText

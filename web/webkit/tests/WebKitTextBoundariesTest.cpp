#include "web/webkit/WebKitTextBoundaries.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace ZoWebText;

namespace {

using Finder = uint32_t (*)(BreakIterator&);

std::vector<uint32_t> All(const std::u16string& text, Finder next)
{
    BreakIterator it(text.data(), uint32_t(text.size()));
    std::vector<uint32_t> found;
    while (it.Position() < it.End())
        found.push_back(next(it));
    return found;
}

// The positions a previous finder stops at from the end down to 0.
template <typename Prev> std::vector<uint32_t> Backward(const std::u16string& text, Prev prev)
{
    BreakIterator it(text.data(), uint32_t(text.size()), uint32_t(text.size()));
    std::vector<uint32_t> found;
    while (it.Position() > 0)
        found.push_back(prev(it));
    return found;
}

// A forward walk's boundaries as a backward walk from the end meets them: the end itself
// dropped, 0 added.
std::vector<uint32_t> Reversed(std::vector<uint32_t> forward)
{
    if (forward.empty())
        return forward;
    forward.pop_back();
    std::vector<uint32_t> backward(forward.rbegin(), forward.rend());
    backward.push_back(0);
    return backward;
}

std::vector<std::pair<uint32_t, uint32_t>> Lines(const std::u16string& text, uint32_t flags)
{
    BreakIterator it(text.data(), uint32_t(text.size()));
    std::vector<std::pair<uint32_t, uint32_t>> found;
    while (it.Position() < it.End())
    {
        const uint32_t at = it.NextLineBreak(flags);
        found.emplace_back(at, it.LastBreakType());
    }
    return found;
}

TEST(WebKitTextBoundariesTest, WordBoundaries)
{
    struct Case
    {
        std::u16string text;
        std::vector<uint32_t> boundaries;
    } cases[] = {
        {u"can't stop", {5, 6, 10}},
        {u"3.14", {4}},
        {u"ab_cd", {5}},
        {u"\u30AB\u30BF\u30AB\u30CA", {4}},                   // one Katakana word
        {u"abc\u6F22\u5B57", {3, 4, 5}},                     // ideographs break each
        {u"Gr\u00FC\u00DFe, Welt", {5, 6, 7, 11}},           // Latin-1 letters join; the comma stands alone
        {u"e\u0301t\u00E9", {4}},                            // a combining acute stays in the word
        {u"\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440", {6, 7, 10}},
        {u"ab\u00ADcd", {5}},                                // a soft hyphen (format) joins
        {u"\u0661\u066B\u0662 x", {3, 4, 5}},                // Arabic-Indic digits with their decimal point
        {u"\u05E9\u05DC\u05D5\u05DD!", {4, 5}},              // Hebrew letters, then the mark
    };
    for (const Case& c : cases)
        EXPECT_EQ(All(c.text, [](BreakIterator& it) { return it.NextWord(); }), c.boundaries)
            << std::string(c.text.begin(), c.text.end());
}

TEST(WebKitTextBoundariesTest, LineBreakOpportunities)
{
    constexpr uint32_t L = BreakIterator::kBreakLine, M = BreakIterator::kBreakMandatory,
                       C = BreakIterator::kBreakCharacter;
    struct Case
    {
        std::u16string text;
        uint32_t flags;
        std::vector<std::pair<uint32_t, uint32_t>> breaks;
    } cases[] = {
        {u"a b", 4, {{2, L}, {3, M}}},
        {u"a-b", 4, {{2, L}, {3, M}}},
        {u"a\nb", 4, {{2, M}, {3, M}}},
        {u"a\nb", 0, {{2, M}, {3, M}}},
        {u"a\r\nb", 4, {{3, M}, {4, M}}},
        {u"a\rb", 4, {{2, M}, {3, M}}},
        {u"ab", 5, {{1, C}, {2, M}}},
        {u"a\u00A0b c", 4, {{4, L}, {5, M}}},              // no opportunity at the no-break space
        {u"a (b) c", 4, {{2, L}, {6, L}, {7, M}}},         // none after "(" nor before ")"
        {u"a b\nc", 0, {{4, M}, {5, M}}},                  // without opportunities only mandatory ones
        {u"\u65E5\u672C\u8A9E\u3067\u3059\u3002", 0xC, {{1, L}, {2, L}, {3, L}, {4, L}, {6, M}}},
        {u"\u0434\u0430, \u043D\u0435\u0442", 0xC, {{4, L}, {7, M}}},
        {u"x \u0E01\u0E32\u0E23 y", 0xC, {{2, L}, {6, L}, {7, M}}}, // a Thai run stays whole
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(c.text, c.flags), c.breaks) << std::string(c.text.begin(), c.text.end()) << " " << c.flags;
}

TEST(WebKitTextBoundariesTest, ComplexScriptLinesBreakBetweenWords)
{
    // Thai, Lao and the like write no spaces between words: a line may wrap between the words
    // of a run, never inside one.
    constexpr uint32_t L = BreakIterator::kBreakLine, M = BreakIterator::kBreakMandatory;
    const std::u16string mixed = u"Hello \u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A world";
    struct Case
    {
        const char* words;
        std::u16string text;
        std::vector<std::pair<uint32_t, uint32_t>> breaks;
    } cases[] = {
        // sawatdi (6 units) | khrap (4)
        {"sawatdi|khrap", u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A", {{6, L}, {10, M}}},
        // kin (3) | khao (4, with its tone mark)
        {"kin|khao", u"\u0E01\u0E34\u0E19\u0E02\u0E49\u0E32\u0E27", {{3, L}, {7, M}}},
        // Lao phasa (4) | lao (3)
        {"phasa|lao", u"\u0E9E\u0EB2\u0EAA\u0EB2\u0EA5\u0EB2\u0EA7", {{4, L}, {7, M}}},
        // Lao pathet (5) | lao (3)
        {"pathet|lao", u"\u0E9B\u0EB0\u0EC0\u0E97\u0E94\u0EA5\u0EB2\u0EA7", {{5, L}, {8, M}}},
        // Myanmar myanma (6) | sa ("writing", 2)
        {"myanma|sa", u"\u1019\u103C\u1014\u103A\u1019\u102C\u1005\u102C", {{6, L}, {8, M}}},
        // "Hello " (6) | sawatdi (6) | khrap (4) and a space | "world" (5)
        {"Hello sawatdi|khrap world", mixed, {{6, L}, {12, L}, {17, L}, {22, M}}},
        // the one-letter word na ("at"), a space, thi (3): the space is an opportunity
        {"na thi", u"\u0E13 \u0E17\u0E35\u0E48", {{2, L}, {5, M}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(c.text, BreakIterator::kLineBreakOpportunities), c.breaks) << c.words;

    // The engine's line iterator landing inside a run.
    TextIterator* lines = StartTextIterator(3, mixed.data(), uint32_t(mixed.size()));
    EXPECT_EQ(Following(lines, 8), 12);
    EXPECT_EQ(Next(lines), 17);
    EXPECT_EQ(Preceding(lines, 14), 12);
    EXPECT_TRUE(IsBoundary(lines, 12));
    EXPECT_FALSE(IsBoundary(lines, 9));
}

TEST(WebKitTextBoundariesTest, LongThaiLineWalksAsItsPieces)
{
    // kin|khao and a space, 25,000 times: 200,000 code units.
    const std::u16string piece = u"\u0E01\u0E34\u0E19\u0E02\u0E49\u0E32\u0E27 ";
    constexpr uint32_t kPieces = 25000;
    std::u16string text;
    std::vector<std::pair<uint32_t, uint32_t>> expected;
    for (uint32_t i = 0; i < kPieces; ++i)
    {
        text += piece;
        expected.emplace_back(i * 8 + 3, BreakIterator::kBreakLine);
        expected.emplace_back(i * 8 + 8, i + 1 < kPieces ? BreakIterator::kBreakLine : BreakIterator::kBreakMandatory);
    }
    EXPECT_EQ(Lines(text, BreakIterator::kLineBreakOpportunities), expected);
}

TEST(WebKitTextBoundariesTest, ClustersSentencesAndPrevious)
{
    const auto characters = [](BreakIterator& it) { return it.NextCharacter(); };
    EXPECT_EQ(All(u"a\r\nb", characters), (std::vector<uint32_t>{1, 3, 4}));
    EXPECT_EQ(All(u"e\u0301x", characters), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(All(u"\u1100\u1161\uAC00\u1100", characters), (std::vector<uint32_t>{2, 3, 4}));
    const auto sentences = [](BreakIterator& it) { return it.NextSentence(); };
    EXPECT_EQ(All(u"Hi. Bye", sentences), (std::vector<uint32_t>{3, 7}));
    EXPECT_EQ(All(u"U.S.A", sentences), (std::vector<uint32_t>{5}));
    EXPECT_EQ(All(u"\u00BFQu\u00E9? S\u00ED.", sentences), (std::vector<uint32_t>{5, 9}));

    const std::u16string text = u"can't stop";
    BreakIterator it(text.data(), uint32_t(text.size()), 7);
    EXPECT_EQ(it.PrevWord(), 6u);
    EXPECT_EQ(it.PrevWord(), 5u);
    EXPECT_EQ(it.PrevWord(), 0u);
    EXPECT_EQ(it.PrevCharacter(), 0u);
    it.SetPosition(10);
    const uint32_t type = it.LastBreakType();
    EXPECT_EQ(it.NextWord(), 10u);
    EXPECT_EQ(it.LastBreakType(), type);
}

TEST(WebKitTextBoundariesTest, LongTextWalksAsItsPieces)
{
    // "a" | "'<soft hyphen>b" (the apostrophe joins across the format character to the "a"
    // before it) | "." | "X" | "." | "Y" | " "; one sentence ends after "b." and none after
    // "X." before the capital Y.
    const std::u16string piece = u"a'\u00ADb.X.Y ";
    const std::vector<uint32_t> words = {1, 4, 5, 6, 7, 8, 9}, sentences = {5, 9};
    const auto nextWord = [](BreakIterator& it) { return it.NextWord(); };
    const auto nextSentence = [](BreakIterator& it) { return it.NextSentence(); };
    ASSERT_EQ(All(piece, nextWord), words);
    ASSERT_EQ(All(piece, nextSentence), sentences);

    constexpr uint32_t kPieces = 22222; // 199,998 code units
    std::u16string text;
    std::vector<uint32_t> expectedWords, expectedSentences;
    for (uint32_t i = 0; i < kPieces; ++i)
    {
        text += piece;
        for (uint32_t w : words)
            expectedWords.push_back(i * 9 + w);
        expectedSentences.push_back(i * 9 + 5);
    }
    expectedSentences.push_back(kPieces * 9);
    EXPECT_EQ(All(text, nextWord), expectedWords);
    EXPECT_EQ(All(text, nextSentence), expectedSentences);
    BreakIterator it(text.data(), uint32_t(text.size()), uint32_t(text.size()));
    EXPECT_EQ(it.PrevWord(), kPieces * 9 - 1);

    // Walked backward to 0 the finders meet the same boundaries (each step rescanning from 0
    // would take hours here).
    EXPECT_EQ(Backward(text, [](BreakIterator& b) { return b.PrevWord(); }), Reversed(expectedWords));
    EXPECT_EQ(Backward(text, [](BreakIterator& b) { return b.PrevSentence(); }), Reversed(expectedSentences));
}

TEST(WebKitTextBoundariesTest, BackwardWalksMeetTheForwardWalksBoundaries)
{
    // Random texts over letters, digits, marks, format and mid-word characters, spaces, line
    // ends, capitals, Katakana, ideographs and Thai: every previous finder walked from the end
    // stops at the boundaries of the forward walk from 0, in reverse, and reports the break type
    // the forward walk reported at the boundary after it.
    const std::u16string alphabet = u"ab AZ09'.,;:!?-\u00AD\u0301\r\n\t(\u00A0)\u30AB\u30BF\u6F22\u0E01\u0E34\u0E19\u0E02_";
    std::mt19937 random(136);
    for (int round = 0; round < 300; ++round)
    {
        std::u16string text(random() % 60, u' ');
        for (char16_t& c : text)
            c = alphabet[random() % alphabet.size()];
        const std::string shown(text.begin(), text.end());
        EXPECT_EQ(Backward(text, [](BreakIterator& b) { return b.PrevWord(); }),
                  Reversed(All(text, [](BreakIterator& b) { return b.NextWord(); })))
            << shown;
        EXPECT_EQ(Backward(text, [](BreakIterator& b) { return b.PrevSentence(); }),
                  Reversed(All(text, [](BreakIterator& b) { return b.NextSentence(); })))
            << shown;
        for (uint32_t flags : {0u, 1u, 4u, 5u, 0xCu})
        {
            std::vector<std::pair<uint32_t, uint32_t>> forward = Lines(text, flags), backward;
            BreakIterator it(text.data(), uint32_t(text.size()), uint32_t(text.size()));
            while (it.Position() > 0)
            {
                const uint32_t at = it.PrevLineBreak(flags);
                backward.emplace_back(at, it.LastBreakType());
            }
            std::vector<std::pair<uint32_t, uint32_t>> expected;
            for (size_t i = forward.size(); i-- > 0;)
                expected.emplace_back(i == 0 ? 0 : forward[i - 1].first, forward[i].second);
            EXPECT_EQ(backward, expected) << shown << " " << flags;
        }
    }
}

TEST(WebKitTextBoundariesTest, EngineIterators)
{
    const std::u16string words = u"can't stop";
    TextIterator* first = StartTextIterator(2, words.data(), uint32_t(words.size()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Next(first), 5);
    EXPECT_EQ(Next(first), 6);
    EXPECT_EQ(Next(first), 10);
    EXPECT_EQ(Next(first), -1);
    EXPECT_TRUE(IsBoundary(first, 6));
    EXPECT_FALSE(IsBoundary(first, 7));
    EXPECT_EQ(Following(first, 6), 10);
    EXPECT_EQ(Preceding(first, 7), 6);

    // A second word iterator resets the first.
    const std::u16string other = u"\u00E9t\u00E9 d\u00E9j\u00E0";
    EXPECT_EQ(StartTextIterator(2, other.data(), uint32_t(other.size())), first);
    EXPECT_EQ(Current(first), 0);
    EXPECT_EQ(Next(first), 3);
    EXPECT_EQ(First(first), 0);

    const std::u16string line = u"a b";
    TextIterator* lines = StartTextIterator(3, line.data(), uint32_t(line.size()));
    EXPECT_EQ(Next(lines), 2);
    EXPECT_EQ(Next(lines), 3);
    EXPECT_EQ(Next(lines), -1);
    const std::u16string crlf = u"a\r\nb";
    TextIterator* chars = StartTextIterator(1, crlf.data(), uint32_t(crlf.size()));
    EXPECT_EQ(Next(chars), 1);
    EXPECT_EQ(Next(chars), 3);
    EXPECT_EQ(StartTextIterator(5, crlf.data(), 4), nullptr);

    EXPECT_EQ(WordBoundaryNextTo(words.data(), uint32_t(words.size()), 2, true), 5);
    EXPECT_EQ(WordBoundaryNextTo(words.data(), uint32_t(words.size()), 7, false), 6);
    int32_t start = -1, end = -1;
    WordRange(words.data(), uint32_t(words.size()), 7, start, end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 9);
}

TEST(WebKitTextBoundariesTest, CharacterProperties)
{
    EXPECT_EQ(CharCategory(0x0378), 0u);
    EXPECT_EQ(CharCategory(0x00AD), 2u);
    EXPECT_EQ(CharCategory(u'A'), 5u);
    EXPECT_EQ(CharCategory(u'a'), 6u);
    EXPECT_EQ(CharCategory(0x0301), 10u);
    EXPECT_EQ(CharCategory(0x2029), 18u);
    EXPECT_EQ(CharCategory(u'('), 20u);
    EXPECT_EQ(CharCategory(0x00AB), 24u);
    EXPECT_EQ(LineBreakClassOf(0xAC00), uint32_t(kLbH2));
    EXPECT_EQ(LineBreakClassOf(0xAC01), uint32_t(kLbH3));
    EXPECT_EQ(ResolveLineBreakClass(0x2029), uint32_t(kLbBK));
    EXPECT_EQ(HangulType(0xAC00), 4u);
    EXPECT_EQ(HangulType(0xAC01), 5u);
    EXPECT_EQ(MirrorChar(u'('), u')');
    EXPECT_EQ(MirrorChar(u'A'), u'A');
    EXPECT_EQ(CombiningClass(0x0301), 230u);
    EXPECT_EQ(CombiningClass(0x05B0), 10u);
    EXPECT_EQ(CombiningClass(0x3099), 8u);
    EXPECT_EQ(CombiningClass(0x3100), 0u);
    EXPECT_EQ(BidiClass(u'A'), 1u);
    EXPECT_EQ(BidiClass(0x05D0), 2u);
    EXPECT_EQ(BidiClass(0x0627), 5u);
    EXPECT_EQ(BidiClass(u'1'), 4u);
    EXPECT_TRUE(IsWordLetter(0x00A0));
    EXPECT_TRUE(IsWordLetter(0x05F3));
    EXPECT_FALSE(IsWordLetter(0x30A2));
    EXPECT_FALSE(IsWordLetter(0x0E01));
}

} // namespace

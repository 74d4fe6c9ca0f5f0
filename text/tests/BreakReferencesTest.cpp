// Break opportunities and boundaries against outside breakers: libunibreak and ICU for
// English, French and Japanese, libthai for Thai. Each text lists where we differ, and why.

#include "text/unicode/BreakIterator.h"

#include <linebreak.h>
#include <thai/thbrk.h>
#include <thai/thwbrk.h>
#include <unicode/ubrk.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace ZoText;

namespace {

using Positions = std::set<uint32_t>;

template <typename Step>
Positions Ours(const std::u16string& s, Step step)
{
    const TextRun run{s.data(), uint32_t(s.size())};
    BreakIterator it;
    it.Init(&run, 1);
    Positions out;
    while (!it.AtEnd())
        out.insert(step(it));
    return out;
}

Positions OurLines(const std::u16string& s)
{
    return Ours(s, [](BreakIterator& it) { return it.NextLineBreak(kLineBreakOpportunities); });
}

Positions Unibreak(const std::u16string& s, const char* language)
{
    std::vector<char> breaks(s.size());
    init_linebreak();
    set_linebreaks_utf16(reinterpret_cast<const utf16_t*>(s.data()), s.size(), language, breaks.data());
    Positions out;
    for (size_t i = 0; i < s.size(); ++i)
        if (breaks[i] == LINEBREAK_MUSTBREAK || breaks[i] == LINEBREAK_ALLOWBREAK)
            out.insert(uint32_t(i + 1));
    return out;
}

Positions Icu(const std::u16string& s, UBreakIteratorType kind, const char* locale)
{
    UErrorCode error = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(kind, locale, reinterpret_cast<const UChar*>(s.data()), int32_t(s.size()), &error);
    EXPECT_TRUE(U_SUCCESS(error));
    Positions out;
    for (int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it))
        out.insert(uint32_t(b));
    ubrk_close(it);
    return out;
}

// The positions found by one side only, each with the side: '+' ours only, '-' theirs only.
std::vector<std::pair<uint32_t, char>> Differences(const Positions& ours, const Positions& theirs)
{
    std::vector<std::pair<uint32_t, char>> out;
    for (uint32_t p : ours)
        if (!theirs.count(p))
            out.emplace_back(p, '+');
    for (uint32_t p : theirs)
        if (!ours.count(p))
            out.emplace_back(p, '-');
    std::sort(out.begin(), out.end());
    return out;
}
using D = std::vector<std::pair<uint32_t, char>>;

const std::u16string kEnglish = u"The quick (\"brown\") fox can't jump 32.3 feet, right? Well-known: e.g. 5% of "
                                u"$100 is $5; see http://x.y/z -- really!\nNext line\r\nand 1,000.5 items.";
const std::u16string kFrench = u"\u00AB Bonjour \u00BB, dit-il : \u00AB \u00E7a va ? \u00BB L\u2019\u00E9t\u00E9 "
                               u"dernier, j\u2019ai pay\u00E9 12,50 \u20AC ! Tr\u00E8s bien\u2026";
const std::u16string kJapanese = u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3067\u3059\u3002\u300C\u3053\u3093\u306B"
                                 u"\u3061\u306F\u300D\u3068\u8A00\u3063\u305F\u3002\u30AB\u30BF\u30AB\u30CA\u3001"
                                 u"\u3072\u3089\u304C\u306A\uFF08\u62EC\u5F27\uFF09\u3082100\u5186\u3002";

} // namespace

TEST(BreakReferences, LineBreaksAgainstLibunibreakAndIcu)
{
    // English: the same opportunities as both.
    EXPECT_EQ(Differences(OurLines(kEnglish), Unibreak(kEnglish, "en")), D{});
    EXPECT_EQ(Differences(OurLines(kEnglish), Icu(kEnglish, UBRK_LINE, "en")), D{});
    // French: libunibreak's newer rules keep a guillemet with the word it quotes across the
    // space (QU space AL is an indirect break in this older pair table); ICU agrees with us.
    EXPECT_EQ(Differences(OurLines(kFrench), Unibreak(kFrench, "fr")), (D{{2, '+'}, {10, '+'}, {24, '+'}, {32, '+'}}));
    EXPECT_EQ(Differences(OurLines(kFrench), Icu(kFrench, UBRK_LINE, "fr")), D{});
    // Japanese: small kana are NS here, as in strict breaking; libunibreak and ICU's normal
    // Japanese breaking read them as CJ and let a line break before the small tsu.
    EXPECT_EQ(Differences(OurLines(kJapanese), Unibreak(kJapanese, "ja")), (D{{18, '-'}}));
    EXPECT_EQ(Differences(OurLines(kJapanese), Icu(kJapanese, UBRK_LINE, "ja")), (D{{18, '-'}}));
    EXPECT_EQ(Differences(OurLines(kJapanese), Icu(kJapanese, UBRK_LINE, "ja@lb=strict")), D{});
}

TEST(BreakReferences, BoundariesAgainstIcu)
{
    auto words = [](BreakIterator& it) { return it.NextWord(); };
    auto characters = [](BreakIterator& it) { return it.NextCharacter(); };
    auto sentences = [](BreakIterator& it) { return it.NextSentence(); };
    for (const std::u16string* text : {&kEnglish, &kFrench, &kJapanese})
        EXPECT_EQ(Differences(Ours(*text, characters), Icu(*text, UBRK_CHARACTER, "en")), D{});
    // Words: a full stop between letters ends a word here ("e.g", "x.y" are three words to
    // ICU's one); ICU's dictionary joins ideographs and kana into words, here each ideograph
    // and kana stands alone.
    EXPECT_EQ(Differences(Ours(kEnglish, words), Icu(kEnglish, UBRK_WORD, "en")),
              (D{{66, '+'}, {67, '+'}, {100, '+'}, {101, '+'}}));
    EXPECT_EQ(Differences(Ours(kFrench, words), Icu(kFrench, UBRK_WORD, "fr")), D{});
    EXPECT_EQ(Differences(Ours(kJapanese, words), Icu(kJapanese, UBRK_WORD, "ja")),
              (D{{1, '+'}, {2, '+'}, {5, '+'}, {7, '+'}, {11, '+'}, {12, '+'}, {13, '+'}, {14, '+'}, {32, '+'}}));
    // Sentences end right after their terminal here; ICU keeps the spaces, line ends and
    // opening bracket that follow with the sentence, and does not end one at a full stop
    // before a lower-case letter ("e.g.", "x.y").
    EXPECT_EQ(Differences(Ours(kEnglish, sentences), Icu(kEnglish, UBRK_SENTENCE, "en")),
              (D{{52, '+'}, {53, '-'}, {67, '+'}, {69, '+'}, {101, '+'}, {115, '+'}, {116, '-'}, {127, '-'}}));
    EXPECT_EQ(Differences(Ours(kFrench, sentences), Icu(kFrench, UBRK_SENTENCE, "fr")),
              (D{{31, '+'}, {32, '-'}, {68, '+'}, {69, '-'}}));
    EXPECT_EQ(Differences(Ours(kJapanese, sentences), Icu(kJapanese, UBRK_SENTENCE, "ja")), (D{{9, '+'}, {10, '-'}}));
}

TEST(BreakReferences, ThaiAgainstLibthai)
{
    auto libthai = [](const std::u16string& s) {
        std::vector<thwchar_t> wide(s.begin(), s.end());
        wide.push_back(0);
        ThBrk* breaker = th_brk_new(nullptr);
        EXPECT_NE(breaker, nullptr);
        std::vector<int> positions(s.size() + 1);
        const int n = th_brk_wc_find_breaks(breaker, wide.data(), positions.data(), positions.size());
        th_brk_delete(breaker);
        Positions out(positions.begin(), positions.begin() + std::max(n, 0));
        out.insert(uint32_t(s.size()));
        return out;
    };
    // ภาษาไทยเป็นภาษาที่สวยงาม, สวัสดีครับ ผมชื่อสมชาย, ฉันรักประเทศไทย: ICU's dictionary keeps the
    // compounds สวยงาม, ชื่อสมชาย and ประเทศไทย whole where libthai splits them.
    const std::u16string a = u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E40\u0E1B\u0E47\u0E19\u0E20\u0E32\u0E29"
                             u"\u0E32\u0E17\u0E35\u0E48\u0E2A\u0E27\u0E22\u0E07\u0E32\u0E21";
    const std::u16string b = u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A \u0E1C\u0E21\u0E0A\u0E37"
                             u"\u0E48\u0E2D\u0E2A\u0E21\u0E0A\u0E32\u0E22";
    const std::u16string c = u"\u0E09\u0E31\u0E19\u0E23\u0E31\u0E01\u0E1B\u0E23\u0E30\u0E40\u0E17\u0E28\u0E44\u0E17"
                             u"\u0E22";
    EXPECT_EQ(Differences(OurLines(a), libthai(a)), (D{{21, '-'}}));
    EXPECT_EQ(Differences(OurLines(b), libthai(b)), (D{{19, '-'}}));
    EXPECT_EQ(Differences(OurLines(c), libthai(c)), (D{{12, '-'}}));
    // Below 512 units the breaker reports exactly ICU's soft breaks.
    for (const std::u16string* text : {&a, &b, &c})
        EXPECT_EQ(Differences(OurLines(*text), Icu(*text, UBRK_LINE, "th")), D{});
}

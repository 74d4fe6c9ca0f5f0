#include "text/unicode/BidiLevels.h"
#include "text/unicode/CharProperties.h"

#include <fribidi/fribidi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZoText;

namespace {

struct Resolved
{
    std::vector<uint32_t> mLevels;
    std::vector<uint32_t> mClasses;
};

Resolved Resolve(const std::u16string& s, uint32_t paragraphLevel)
{
    std::vector<CharInfo> chars(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        chars[i].mFlags = 0x3007F; // script and joiner bits, which must stay
    ResolveBidiLevels(paragraphLevel, s.data(), chars.data(), uint32_t(s.size()));
    Resolved out;
    for (const CharInfo& c : chars)
    {
        EXPECT_EQ(c.mFlags & 0x3007F, 0x3007Fu);
        out.mLevels.push_back(c.Level());
        out.mClasses.push_back(c.BidiClass());
    }
    return out;
}

std::vector<uint32_t> Levels(const std::u16string& s, uint32_t paragraphLevel)
{
    return Resolve(s, paragraphLevel).mLevels;
}

using V = std::vector<uint32_t>;

const char16_t kAlef = 0x05D0, kBet = 0x05D1;

} // namespace

TEST(BidiLevels, WithoutRightToLeftLettersOnlyClassesAreWritten)
{
    const Resolved r = Resolve(u"a 1\t\n", 1);
    EXPECT_EQ(r.mLevels, (V{0, 0, 0, 0, 0}));
    EXPECT_EQ(r.mClasses, (V{kBidiL, kBidiON, kBidiEN, kBidiON, kBidiON}));
}

TEST(BidiLevels, HebrewArabicAndDigits)
{
    const std::u16string hebrew = std::u16string(u"a ") + kAlef + kBet + u" 12";
    EXPECT_EQ(Levels(hebrew, 0), (V{0, 0, 1, 1, 1, 2, 2}));
    const std::u16string arabic = u"\u0627\u0661\u0662";
    const Resolved r = Resolve(arabic, 0);
    EXPECT_EQ(r.mLevels, (V{1, 2, 2}));
    EXPECT_EQ(r.mClasses, (V{kBidiR, kBidiAN, kBidiAN}));
    // European digits after an Arabic letter are Arabic numbers too.
    EXPECT_EQ(Resolve(u"\u0627 12", 0).mClasses, (V{kBidiR, kBidiR, kBidiAN, kBidiAN}));
}

TEST(BidiLevels, Embeddings)
{
    // RLE text PDF: both controls are boundary neutrals at level 1, the text inside at 1.
    const std::u16string rle = std::u16string(u"a\u202B") + u"b" + kAlef + u"\u202C";
    const Resolved r = Resolve(rle, 0);
    EXPECT_EQ(r.mLevels, (V{0, 1, 2, 1, 1}));
    EXPECT_EQ(r.mClasses[1], kBidiR); // takes the direction of the level it opens
    // An override turns Hebrew into L at the embedding's level.
    const std::u16string lro = std::u16string(u"\u202D") + kAlef + kBet + u"\u202C" + kAlef;
    const Resolved o = Resolve(lro, 0);
    EXPECT_EQ(o.mClasses[1], kBidiL);
    EXPECT_EQ(o.mClasses[2], kBidiL);
    EXPECT_EQ(o.mLevels, (V{2, 2, 2, 2, 1})); // the PDF keeps the level it closes
    // A PDF without an embedding is only a boundary neutral at the paragraph's level.
    EXPECT_EQ(Levels(std::u16string(u"\u202C") + kAlef, 0), (V{0, 1}));
}

TEST(BidiLevels, SixteenNestedEmbeddingsStopAt14)
{
    std::vector<CharInfo> chars(33);
    std::u16string text(16, u'\u202A');
    text += kAlef;
    text += std::u16string(16, u'\u202C');
    Bidi::ClassifyBidi(text.data(), chars.data(), 33);
    EXPECT_EQ(Bidi::ResolveExplicitLevels(0, chars.data(), 33, 0, 0), 33u);
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_EQ(chars[i].Level(), 2 * (i + 1)) << i;
    for (uint32_t i = 7; i < 16; ++i)
        EXPECT_EQ(chars[i].Level(), 14u) << i;
    EXPECT_EQ(chars[16].Level(), 14u);
    // The nine surplus PDFs close what overflowed, still at 14; the last seven close the levels.
    for (uint32_t i = 17; i < 26; ++i)
        EXPECT_EQ(chars[i].Level(), 14u) << i;
    const uint32_t closing[] = {14, 12, 10, 8, 6, 4, 2};
    for (uint32_t i = 26; i < 33; ++i)
        EXPECT_EQ(chars[i].Level(), closing[i - 26]) << i;
    for (const CharInfo& c : chars)
        if (&c != &chars[16]) {
            EXPECT_EQ(c.BidiClass(), kBidiBN);
        }
}

TEST(BidiLevels, ImplicitLevelsBeyond15KeepTheirParity)
{
    // Seven LRE reach level 14, where an Arabic digit would be raised to 16.
    std::u16string deepEven(7, u'\u202A');
    deepEven += u"\u0661";
    deepEven += std::u16string(7, u'\u202C');
    deepEven += kAlef;
    EXPECT_EQ(Levels(deepEven, 0)[7], 14u);
    // Eight RLE reach level 15, where a Latin letter would be raised to 16.
    std::u16string deepOdd(8, u'\u202B');
    deepOdd += u"a";
    deepOdd += kAlef;
    EXPECT_EQ(Levels(deepOdd, 0)[8], 14u);
    EXPECT_EQ(Levels(deepOdd, 0)[9], 15u);
    std::vector<CharInfo> chars(2);
    chars[0].SetBidiClass(kBidiR);
    chars[0].SetLevel(15);
    chars[1].SetBidiClass(kBidiEN);
    chars[1].SetLevel(15);
    Bidi::ResolveImplicitLevels(chars.data(), 2);
    EXPECT_EQ(chars[0].Level(), 15u);
    EXPECT_EQ(chars[1].Level(), 14u);
}

TEST(BidiLevels, EuropeanTerminators)
{
    // ET before EN after L: all become L.
    const Resolved afterL = Resolve(std::u16string(u"a$$1") + kAlef, 0);
    EXPECT_EQ(afterL.mClasses, (V{kBidiL, kBidiL, kBidiL, kBidiL, kBidiR}));
    // ET before ON after R: ON, resolved with the R around them.
    const Resolved afterR = Resolve(std::u16string(1, kAlef) + u"$$!" + kBet, 0);
    EXPECT_EQ(afterR.mClasses, (V{kBidiR, kBidiR, kBidiR, kBidiR, kBidiR}));
    EXPECT_EQ(afterR.mLevels, (V{1, 1, 1, 1, 1}));
    std::vector<CharInfo> chars(4);
    const std::u16string text = std::u16string(1, kAlef) + u"$$!";
    Bidi::ClassifyBidi(text.data(), chars.data(), 4);
    Bidi::ResolveExplicitLevels(0, chars.data(), 4, 0, 0);
    Bidi::ResolveWeakTypes(0, chars.data(), 4);
    EXPECT_EQ(chars[1].BidiClass(), kBidiON);
    EXPECT_EQ(chars[2].BidiClass(), kBidiON);
}

TEST(BidiLevels, ABoundaryNeutralEndingAnEmbedding)
{
    // A PDF closes the embedding at the very end: it takes the direction of that level.
    const std::u16string text = std::u16string(u"\u202B") + kAlef + u"\u202C";
    std::vector<CharInfo> chars(3);
    Bidi::ClassifyBidi(text.data(), chars.data(), 3);
    Bidi::ResolveExplicitLevels(0, chars.data(), 3, 0, 0);
    Bidi::ResolveWeakTypes(0, chars.data(), 3);
    EXPECT_EQ(chars[2].BidiClass(), kBidiR);
    EXPECT_EQ(chars[2].Level(), 1u);
}

// fribidi is the reference for mixed text. Expected differences: there are no isolates or
// bracket pairs, levels stop at 15, and the explicit controls (LRE ... PDF) take the level of
// the embedding they open or close where fribidi gives them the level beside them; those
// positions are not compared.
TEST(BidiLevels, AgreesWithFribidi)
{
    const std::u16string texts[] = {
        u"abc \u05D0\u05D1\u05D2 123 def",
        u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u0661\u0662\u0663 and 45.6%",
        u"Hello \u202B\u05E9\u05DC\u05D5\u05DD world\u202C end",
        u"x \u202D\u05D0\u05D1\u202C y \u05D2",
        u"\u05D0 $12 \u05D1 -3 a+b (\u05D2) [x]",
        u"\u05E9\u05DC\u05D5\u05DD, 3.14 and 1,000 \u0627\u0644 10% \u0661\u066B\u0662",
        u"a\u0301\u05D0\u05B0 b",
        // Neutrals and a terminator among right-to-left letters: Thai baht, Greek numeral sign,
        // curly quotes, Armenian hyphen, Tamil day sign, Arabic-Indic cube root.
        u"\u05D0\u05D1 \u0E3F12 \u0375 \u2018\u05D2\u2019 \u058A \u0BF3 \u0606 c \u05D3",
    };
    for (const std::u16string& s : texts)
        for (uint32_t paragraph : {0u, 1u})
        {
            std::vector<FriBidiChar> chars(s.begin(), s.end());
            std::vector<FriBidiCharType> types(s.size());
            std::vector<FriBidiLevel> levels(s.size());
            fribidi_get_bidi_types(chars.data(), FriBidiStrIndex(s.size()), types.data());
            FriBidiParType base = paragraph ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
            ASSERT_NE(fribidi_get_par_embedding_levels_ex(types.data(), nullptr, FriBidiStrIndex(s.size()), &base,
                                                          levels.data()),
                      0);
            const V ours = Levels(s, paragraph);
            for (size_t i = 0; i < s.size(); ++i)
            {
                if (s[i] >= 0x202A && s[i] <= 0x202E)
                    continue;
                EXPECT_EQ(ours[i], uint32_t(levels[i])) << "text " << (&s - texts) << " paragraph " << paragraph << " at " << i;
            }
        }
}

// The start of a longer text: how many characters keep the levels the whole text gives them,
// and the levels of the start itself (worked by hand from the rules).
TEST(BidiLevels, TheStartOfALongerTextSettlesBeforeWhatWaitsForTheRest)
{
    struct Case
    {
        std::u16string text;
        uint32_t paragraph;
        bool rightToLeftAfter;
        uint32_t settled;
        std::vector<uint32_t> levels;
    };
    const Case cases[] = {
        // The space and comma wait for the next strong letter (they are R before a Hebrew
        // letter, L before a Latin one, and here the paragraph's L at the end): only the alef
        // is settled.
        {u"\u05D0 , ", 0, true, 1, {1, 0, 0, 0}},
        // European digits after a Hebrew letter are decided as they come; the last character
        // could still be resolved by what follows it, so it is not counted.
        {u"\u05D0 12", 0, true, 3, {1, 1, 2, 2}},
        // Latin letters in a right-to-left paragraph whose text has a Hebrew letter further on
        // are levelled (2) although none is here; without one only the classes are written.
        {u"ab", 1, true, 1, {2, 2}},
        {u"ab", 1, false, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<CharInfo> chars(c.text.size());
        const uint32_t settled = ResolveBidiLevelsOfPrefix(c.paragraph, c.text.data(), chars.data(),
                                                           uint32_t(c.text.size()), c.rightToLeftAfter);
        EXPECT_EQ(settled, c.settled) << c.text.size();
        std::vector<uint32_t> levels;
        for (const CharInfo& info : chars)
            levels.push_back(info.Level());
        EXPECT_EQ(levels, c.levels) << c.text.size();
    }
    // Both ways of going on after "\u05D0 , " agree with the whole texts on the settled alef.
    EXPECT_EQ(Levels(u"\u05D0 , \u05D1", 0), (std::vector<uint32_t>{1, 1, 1, 1, 1}));
    EXPECT_EQ(Levels(u"\u05D0 , b", 0), (std::vector<uint32_t>{1, 0, 0, 0, 0}));
}

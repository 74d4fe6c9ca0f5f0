#include "support/TypesetterFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZoText;
using namespace ZoTextTest;

namespace {

class ScriptShapersTest : public TypesetterFixture
{
protected:
    void SetUp() override
    {
        TypesetterFixture::SetUp();
        mTypesetter.SetSubstitutionSource(
            [](Font* font, void* context) -> IGlyphSubstitution* {
                auto* self = static_cast<ScriptShapersTest*>(context);
                return font == self->FontOf("Arab") ? &self->mTables : nullptr;
            },
            this);
    }
    // Arabic tables over the "Arab" font: final, initial and medial forms of BEH and LAM, the
    // final form of ALEF, and the LAM-ALEF ligatures in "rlig".
    void ArabicForms()
    {
        mTables.mScripts.insert(MakeTag("arab"));
        auto single = [&](std::vector<std::pair<char16_t, char16_t>> pairs) {
            FakeSubstitution::Lookup lookup;
            lookup.mSubtables.emplace_back();
            for (auto [from, to] : pairs) {
                const size_t i = FakeSubstitution::CoverageSlot(lookup.mSubtables[0], Glyph("Arab", from));
                lookup.mSubtables[0].mSubstitutes[i] = {Glyph("Arab", to)};
            }
            mTables.mLookups.push_back(lookup);
            return uint32_t(mTables.mLookups.size() - 1);
        };
        mTables.mFeatures[MakeTag("fina")] = {single({{0x0628, 0xFE90}, {0x0627, 0xFE8E}, {0x0644, 0xFEDE}})};
        mTables.mFeatures[MakeTag("init")] = {single({{0x0628, 0xFE91}, {0x0644, 0xFEDF}})};
        mTables.mFeatures[MakeTag("medi")] = {single({{0x0628, 0xFE92}, {0x0644, 0xFEE0}})};
        FakeSubstitution::Lookup lig;
        lig.mType = IGlyphSubstitution::kLigature;
        lig.mSubtables.emplace_back();
        auto add = [&](char16_t first, char16_t second, char16_t result) {
            const size_t i = FakeSubstitution::CoverageSlot(lig.mSubtables[0], Glyph("Arab", first));
            lig.mSubtables[0].mLigatures[i].push_back({Glyph("Arab", result), {Glyph("Arab", second)}});
        };
        add(0xFEDF, 0xFE8E, 0xFEFB);
        add(0xFEE0, 0xFE8E, 0xFEFC);
        mTables.mLookups.push_back(lig);
        mTables.mFeatures[MakeTag("rlig")] = {uint32_t(mTables.mLookups.size() - 1)};
    }

    FakeSubstitution mTables;
};

} // namespace

TEST_F(ScriptShapersTest, DisplayCharacters)
{
    // Line ends show as U+200B; a no-break space as a space.
    First(u"a\n");
    EXPECT_EQ(LineIds(), Ids("Lay", u"a\u200B"));
    First(u"a\u00A0b");
    EXPECT_EQ(LineIds(), Ids("Lay", u"a b"));
    // Ignorable format characters as "_" when asked for.
    mTypesetter.GetContext().mShowIgnorables = 1;
    First(u"a\u200Db");
    EXPECT_EQ(LineIds(), Ids("Lay", u"a_b"));
}

TEST_F(ScriptShapersTest, AnOpeningBracketInARightToLeftRunCloses)
{
    const LineLayout& line = First(u"\u05D0(\u05D1");
    EXPECT_EQ(line.mChars[1].Level(), 1u);
    EXPECT_EQ(line.mGlyphIds[1], Glyph("Lay", u')'));
    First(u"a(b");
    EXPECT_EQ(LineIds()[1], Glyph("Lay", u'('));
}

TEST_F(ScriptShapersTest, ALoneThaiToneGetsADottedCircle)
{
    struct Case
    {
        const char* family;
        char16_t circle;
    } cases[] = {{"ThaiA", 0x25CC}, {"ThaiB", 0x25CB}, {"ThaiC", u' '}};
    for (const Case& c : cases) {
        mStyle.SetFamily(c.family);
        const LineLayout& line = First(u"\u0E48");
        EXPECT_EQ(LineIds(), (std::vector<uint16_t>{Glyph(c.family, c.circle), Glyph(c.family, 0x0E48)}))
            << c.family;
        EXPECT_EQ(line.mGlyphInfo[0].mGlyphCount, 2u);
        EXPECT_EQ(line.mGlyphInfo[1].mIndex, 1u);
    }
}

TEST_F(ScriptShapersTest, ThaiClustersTakeTheirPositionalVariants)
{
    mStyle.SetFamily("ThaiA");
    struct Case
    {
        std::u16string text, shown;
    } cases[] = {
        {u"\u0E01\u0E48", u"\u0E01\uF70A"}, // KO KAI + MAI EK: the lowered tone
        {u"\u0E1B\u0E34", u"\u0E1B\uF701"}, // PO PLA + SARA I: the shifted vowel
        {u"\u0E0D\u0E38", u"\uF70F\u0E38"}, // YO YING + SARA U: YO YING without its descender
        {u"\u0E0E\u0E38", u"\u0E0E\uF718"}, // DO CHADA + SARA U: the lowered vowel
        {u"\u0E01\u0E33", u"\u0E01\u0E4D\u0E32"}, // KO KAI + SARA AM: NIKHAHIT and SARA AA
        {u"\u0E1B\u0E48\u0E33", u"\u0E1B\uF711\uF713\u0E32"}, // ascender + tone + SARA AM
    };
    for (const Case& c : cases) {
        const LineLayout& line = First(c.text);
        EXPECT_EQ(LineIds(), Ids("ThaiA", c.shown));
        EXPECT_EQ(line.mGlyphInfo[0].mCharCount, c.text.size());
        EXPECT_EQ(line.mCharToGlyph.back(), 0u);
    }
}

TEST_F(ScriptShapersTest, HebrewPointsJoinTheirLetter)
{
    const LineLayout& line = First(u"\u05D1\u05B8\u05BC\u05D0");
    EXPECT_EQ(LineIds(), Ids("Lay", u"\u05D1\u05B8\u05BC\u05D0"));
    EXPECT_EQ(line.mGlyphInfo[0].mCharCount, 3u);
    EXPECT_EQ(line.mGlyphInfo[2].mIndex, 2u);
    EXPECT_EQ(line.mCharToGlyph[2], 0u);
    EXPECT_EQ(line.mCharToGlyph[3], 3u);
    EXPECT_TRUE(line.mGlyphInfo[0].IsRightToLeft());
    // A point that opens the run is shaped on a dotted circle.
    First(u"\u05B8\u05D0");
    EXPECT_EQ(LineIds(), Ids("Lay", u"\u05B8\u25CC\u05D0"));
    EXPECT_EQ(mTypesetter.GetLineLayout().mCharToGlyph[1], 2u);
}

TEST_F(ScriptShapersTest, LongClustersKeepTheirCounts)
{
    // Five characters of one Hebrew cluster: the selection divides the advance by five.
    const LineLayout& line = First(u"\u05D1\u05B0\u05B1\u05B2\u05B3");
    EXPECT_EQ(line.mGlyphInfo[0].mCharCount, 5u);
    EXPECT_EQ(line.mGlyphInfo[4].mGlyphCount, 5u);
    // BET's share of the cluster is a fifth of its advance (the points have none).
    LayoutRectSet rects;
    line.GetSelectionRects(0, 5, &rects, nullptr, 0);
    bool fifth = false;
    for (const LayoutRect& r : rects) {
        EXPECT_TRUE(std::isfinite(r.mLeft) && std::isfinite(r.mRight));
        fifth = fifth || std::fabs(r.mRight - r.mLeft - 1.8f) < 1e-4f;
    }
    EXPECT_TRUE(fifth);
    // Four characters of one Thai cluster.
    mStyle.SetFamily("ThaiA");
    const LineLayout& thai = First(u"\u0E01\u0E34\u0E48\u0E33");
    EXPECT_EQ(thai.mGlyphInfo[0].mCharCount, 4u);
}

TEST_F(ScriptShapersTest, HangulMapsEachSyllable)
{
    mStyle.SetFamily("Hangul");
    const LineLayout& line = First(u"\uAC00\uAC01");
    EXPECT_EQ(LineIds(), Ids("Hangul", u"\uAC00\uAC01"));
    EXPECT_FLOAT_EQ(line.mPositions[1].mX, 12.0f);
}

TEST_F(ScriptShapersTest, ArabicTakesItsJoiningForms)
{
    ArabicForms();
    mStyle.SetFamily("Arab");
    First(u"\u0628\u0628\u0628");
    EXPECT_EQ(LineIds(), Ids("Arab", u"\uFE91\uFE92\uFE90"));
    First(u"\u0628\u0627");
    EXPECT_EQ(LineIds(), Ids("Arab", u"\uFE91\uFE8E"));
    // ALEF does not join what follows it.
    First(u"\u0627\u0628");
    EXPECT_EQ(LineIds(), Ids("Arab", u"\u0627\u0628"));
}

TEST_F(ScriptShapersTest, ArabicWithoutTablesShowsIsolatedForms)
{
    mStyle.SetFamily("Arab");
    First(u"\u0628\u0628\u0628");
    EXPECT_EQ(LineIds(), Ids("Arab", u"\u0628\u0628\u0628"));
    // Tables without the script are not used either.
    ArabicForms();
    mTables.mScripts.clear();
    First(u"\u0628\u0628");
    EXPECT_EQ(LineIds(), Ids("Arab", u"\u0628\u0628"));
}

TEST_F(ScriptShapersTest, LamAlefIsOneGlyphOfTwoCharacters)
{
    ArabicForms();
    mStyle.SetFamily("Arab");
    const LineLayout& line = First(u"\u0644\u0627 \u0628\u0644\u0627");
    EXPECT_EQ(LineIds(), Ids("Arab", u"\uFEFB \uFE91\uFEFC"));
    EXPECT_EQ(line.mGlyphInfo[0].mCharCount, 2u);
    EXPECT_TRUE(line.mGlyphInfo[0].mFlags & GlyphInfo::kSpreadCarets);
    EXPECT_EQ(line.mCharToGlyph[0], 0u);
    EXPECT_EQ(line.mCharToGlyph[1], 0u);
    // At the end of the line.
    EXPECT_EQ(line.mCharToGlyph[4], 3u);
    EXPECT_EQ(line.mCharToGlyph[5], 3u);
    EXPECT_EQ(line.mGlyphToChar[3], 4u);
    EXPECT_EQ(line.mGlyphInfo[3].mCharCount, 2u);
    EXPECT_EQ(line.mChars.size(), 6u);
}

TEST_F(ScriptShapersTest, ALigatureOfFourComponentsCoversFourCharacters)
{
    mStyle.SetFamily("Arab");
    mTables.mScripts.insert(MakeTag("arab"));
    FakeSubstitution::Lookup lig;
    lig.mType = IGlyphSubstitution::kLigature;
    lig.mSubtables.emplace_back();
    const uint16_t beh = Glyph("Arab", 0x0628);
    FakeSubstitution::CoverageSlot(lig.mSubtables[0], beh);
    lig.mSubtables[0].mLigatures[0].push_back({Glyph("Arab", 0xFEFB), {beh, beh, beh}});
    mTables.mLookups.push_back(lig);
    mTables.mFeatures[MakeTag("rlig")] = {0};
    const LineLayout& line = First(u"\u0628\u0628\u0628\u0628\u0627");
    EXPECT_EQ(LineIds(), Ids("Arab", u"\uFEFB\u0627"));
    EXPECT_EQ(line.mGlyphInfo[0].mCharCount, 4u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(line.mCharToGlyph[i], 0u);
    EXPECT_EQ(line.mCharToGlyph[4], 1u);
    EXPECT_EQ(line.mGlyphToChar[1], 4u);
    // A quarter of the ligature's advance (7) for each of its characters.
    LayoutRectSet rects;
    line.GetSelectionRects(0, 4, &rects, nullptr, 0);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects.begin()->mRight - rects.begin()->mLeft, 1.75f);
}

TEST_F(ScriptShapersTest, MultipleSubstitutionsKeepTheirGlyphCount)
{
    mStyle.SetFamily("Arab");
    mTables.mScripts.insert(MakeTag("arab"));
    FakeSubstitution::Lookup multiple;
    multiple.mType = IGlyphSubstitution::kMultiple;
    multiple.mSubtables.emplace_back();
    const uint16_t beh = Glyph("Arab", 0x0628), alef = Glyph("Arab", 0x0627);
    FakeSubstitution::CoverageSlot(multiple.mSubtables[0], beh);
    multiple.mSubtables[0].mSubstitutes[0] = std::vector<uint16_t>(8, Glyph("Arab", 0xFE70));
    // An empty sequence leaves its glyph.
    FakeSubstitution::CoverageSlot(multiple.mSubtables[0], alef);
    mTables.mLookups.push_back(multiple);
    mTables.mFeatures[MakeTag("ccmp")] = {0};
    const LineLayout& line = First(u"\u0628\u0627");
    ASSERT_EQ(line.GlyphCount(), 9u);
    EXPECT_EQ(line.mGlyphInfo[7].mGlyphCount, 8u);
    EXPECT_EQ(line.mGlyphInfo[7].mIndex, 7u);
    EXPECT_EQ(line.mGlyphIds[8], alef);
    EXPECT_EQ(line.mCharToGlyph[1], 8u);
    EXPECT_EQ(line.mGlyphToChar[7], 0u);
    EXPECT_EQ(line.mGlyphToChar[8], 1u);
    EXPECT_EQ(line.mPositions.size(), 9u);
}

TEST_F(ScriptShapersTest, LetterSpacingComesOncePerCluster)
{
    mStyle.SetFamily("ThaiA");
    mStyle.mLetterSpacing = 3.0f;
    // KO KAI and SARA I (8 each) in one cluster, then KO KAI: the spacing follows the
    // cluster's first glyph only.
    const LineLayout& line = First(u"\u0E01\u0E34\u0E01");
    EXPECT_FLOAT_EQ(line.mPositions[1].mX, 11.0f);
    EXPECT_FLOAT_EQ(line.mPositions[2].mX, 19.0f);
    EXPECT_FLOAT_EQ(mTypesetter.GetCharEndX(3), 27.0f);
}

TEST_F(ScriptShapersTest, NegativeKerningMovesTheGlyphButNeverThePen)
{
    mStyle.SetFamily("ThaiA");
    // KO KAI and the lowered MAI EK kern by -15, more than KO KAI's advance.
    const LineLayout& line = First(u"\u0E01\u0E48\u0E01");
    EXPECT_EQ(line.mGlyphIds[1], Glyph("ThaiA", 0xF70A));
    EXPECT_FLOAT_EQ(line.mPositions[1].mX, 8.0f - 15.0f);
    EXPECT_FLOAT_EQ(line.mPositions[1].mLeft, 8.0f - 15.0f + 1.0f);
    EXPECT_FLOAT_EQ(line.mPositions[2].mX, 8.0f);
    const LineLayout& other = First(u"\u0E01\u0E49\u0E01");
    EXPECT_FLOAT_EQ(other.mPositions[1].mX, 5.0f);
    EXPECT_FLOAT_EQ(other.mPositions[2].mX, 8.0f);
}

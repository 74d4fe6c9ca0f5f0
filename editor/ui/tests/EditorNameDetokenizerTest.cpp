/*
 * Checks the table that turns the editor's tokens into names, texts and an amount. A token is
 * matched by an id made from its lower-case spelling, so the tests use made-up words with the same
 * ids. TranslateEditorToken is called for the table alone, and DetokenizeToString for whole
 * strings, where tokens stand between tildes and those outside the table fall to the base.
 */
#include "editor/ui/EditorNameDetokenizer.h"

#include <gtest/gtest.h>

// Token names whose lower-case FNV-1 ids are those of the editor's table, found by a small
// search script (the editor's own names are not needed to test the table).
namespace {
// In capitals on purpose: it matches only if the token is lowered before its id is made.
const std::u16string kNameA = u"HJDTAAIH"; // 0x37F56D0A, any case
const std::u16string kNameB = u"izdianqb"; // 0xDA3EA6ED
const std::u16string kText1 = u"pxsiaedp"; // 0xED0DB5E3
const std::u16string kText2 = u"uggvajxu"; // 0xC534734A
const std::u16string kText3 = u"oqiraebq"; // 0x0E736E65
const std::u16string kText4 = u"crxiaxgb"; // 0xE7D52113
const std::u16string kText5 = u"wulnaqen"; // 0x540E2100
} // namespace

TEST(EditorNameDetokenizer, AFreshOneGivesUnsetNameForBothNames)
{
    cEditorNameDetokenizer detokenizer;
    std::u16string out;
    EXPECT_TRUE(detokenizer.TranslateEditorToken(kNameA, out));
    EXPECT_EQ(out, u"UnsetName");
    EXPECT_TRUE(detokenizer.TranslateEditorToken(kNameB, out));
    EXPECT_EQ(out, u"UnsetName");
    EXPECT_EQ(detokenizer.mAmount, 0u);
}

TEST(EditorNameDetokenizer, FillsTheTokensOfItsTable)
{
    cEditorNameDetokenizer detokenizer;
    detokenizer.SetNameA(u"Gruffle");
    detokenizer.SetNameB(u"Snork");
    const char16_t* texts[] = {u"one", u"two", u"three", u"four", u"five"};
    detokenizer.mText1 = texts[0];
    detokenizer.mText2 = texts[1];
    detokenizer.mText3 = texts[2];
    detokenizer.mText4 = texts[3];
    detokenizer.mText5 = texts[4];
    detokenizer.mAmount = 42;
    const std::pair<std::u16string, std::u16string> cases[] = {
        {kNameA, u"Gruffle"}, {kNameB, u"Snork"}, {kText1, u"one"},  {kText2, u"two"},
        {kText3, u"three"},   {kText4, u"four"},  {kText5, u"five"}, {u"Amount", u"42"},
    };
    for (const auto& [token, expected] : cases)
    {
        // The old content shows that the output is replaced, not appended to.
        std::u16string out = u"old";
        EXPECT_TRUE(detokenizer.TranslateEditorToken(token, out));
        EXPECT_EQ(out, expected);
    }
    std::u16string whole;
    EXPECT_TRUE(detokenizer.DetokenizeToString(u"~amount~ parts for ~HJDTAAIH~", whole));
    EXPECT_EQ(whole, u"42 parts for Gruffle");
}

TEST(EditorNameDetokenizer, TheAmountIsWrittenByTheNumberFormatter)
{
    cEditorNameDetokenizer detokenizer;
    // Read as a signed 32-bit number this would come out as -294967296.
    detokenizer.mAmount = 4000000000u; // unsigned: above the signed range
    std::u16string out;
    EXPECT_TRUE(detokenizer.TranslateEditorToken(u"amount", out));
    EXPECT_EQ(out, u"4000000000");
}

TEST(EditorNameDetokenizer, OtherTokensKeepTheBasesHandling)
{
    cEditorNameDetokenizer detokenizer;
    std::u16string out = u"untouched";
    // False with the output untouched means "not in the table"; the base then turns br into a line
    // break.
    EXPECT_FALSE(detokenizer.TranslateEditorToken(u"br", out));
    EXPECT_EQ(out, u"untouched");
    std::u16string whole;
    EXPECT_TRUE(detokenizer.DetokenizeToString(u"a~br~b", whole));
    EXPECT_EQ(whole, u"a\nb");
}

TEST(EditorNameDetokenizer, ANullTextGivesAnEmptyOutput)
{
    cEditorNameDetokenizer detokenizer;
    // The five texts were never set and start as null. Their tokens are still known, so the result
    // is true with an empty output, not false.
    for (const auto& token : {kText1, kText2, kText3, kText4, kText5})
    {
        std::u16string out = u"old";
        EXPECT_TRUE(detokenizer.TranslateEditorToken(token, out));
        EXPECT_EQ(out, u"");
    }
    // A null name gives an empty one and does not bring "UnsetName" back.
    detokenizer.SetNameA(nullptr);
    std::u16string out = u"old";
    EXPECT_TRUE(detokenizer.TranslateEditorToken(kNameA, out));
    EXPECT_EQ(out, u"");
}

/*
 * Runs style sheet texts through the parser and checks the styles that reach the manager, the name
 * table, the reported errors and the at-rules. The Sheet helper parses its text while it is
 * constructed, so a test only builds one and inspects the results. Two kinds of failure are told
 * apart: a bad declaration is reported and reading goes on, while a broken rule structure makes
 * Parse return false. Rules completed before such a failure stay in the manager.
 */
#include "text/layout/StyleSheetParser.h"

#include "text/layout/StyleManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZoText;

namespace {

// Owns the text, the manager and the parser of one run and collects what the callbacks report. The
// order of the members matters: mParser is initialised with pointers to mManager and into mText,
// so both must be declared before it. The error and at-rule lists come after it but exist before
// the constructor's body, where Parse runs the callbacks.
struct Sheet
{
    explicit Sheet(const std::string& text) : mText(text), mParser(&mManager, mText.data(), mText.data() + mText.size())
    {
        // The callback captures nothing and finds its sheet through the context pointer, so
        // mErrorContext has to be set before Parse is called.
        mParser.mErrorCallback = [](uint32_t code, uint32_t line, void* context) {
            static_cast<Sheet*>(context)->mErrors.push_back({code, line});
        };
        mParser.mErrorContext = this;
        mParser.mAtRuleCallback = [](uint32_t count, const char16_t* const* words, void* context) {
            auto& rules = static_cast<Sheet*>(context)->mAtRules;
            rules.emplace_back();
            // The words are copied into strings, so the list doesn't depend on the parser's
            // buffers after the callback returns.
            for (uint32_t i = 0; i < count; ++i)
                rules.back().push_back(words[i]);
        };
        mParser.mAtRuleContext = this;
        mParsed = mParser.Parse();
    }
    TextStyle Style(uint32_t id)
    {
        TextStyle style;
        // A function that returns a value can't use ASSERT_NE, so an unknown id is recorded as a
        // failure and the test goes on.
        EXPECT_NE(mManager.GetStyle(id, &style), nullptr) << id;
        return style;
    }
    // The style of the sheet's only rule.
    TextStyle Only()
    {
        // Reading id 1 is right only for a single rule without an id of its own, which gets the
        // manager's first automatic id.
        EXPECT_EQ(mManager.Count(), 1u);
        return Style(1);
    }
    std::vector<uint32_t> Codes() const
    {
        std::vector<uint32_t> codes;
        for (const auto& [code, line] : mErrors)
            codes.push_back(code);
        return codes;
    }

    std::string mText;
    StyleManager mManager;
    StyleSheetParser mParser;
    bool mParsed = false;
    std::vector<std::pair<uint32_t, uint32_t>> mErrors;
    std::vector<std::vector<std::u16string>> mAtRules;
};

} // namespace

TEST(StyleSheetParser, EmptyTextsAndCommentsAddNothing)
{
    for (const char* text : {"", "  \r\n\t// a comment\n/* and\r\nanother */ "}) {
        Sheet sheet(text);
        EXPECT_TRUE(sheet.mParsed);
        EXPECT_EQ(sheet.mManager.Count(), 0u);
        EXPECT_EQ(sheet.mParser.mLastError, 0u);
    }
}

TEST(StyleSheetParser, IdsNamesAndInheritance)
{
    // Covers an explicit id, a base given by name and by number, an empty block that only
    // inherits, and a block with no name in front of it.
    Sheet sheet("A(5) { color: #f00; }\nB : A { }\nC { color: #0f0; } { color: #00f; }\nD : 5 { font-size: larger; }");
    EXPECT_TRUE(sheet.mParsed);
    EXPECT_EQ(sheet.Style(5).mColor, 0xFFFF0000u);
    EXPECT_EQ(sheet.mParser.mStyleIds.at("A"), 5u);
    EXPECT_EQ(sheet.mParser.mStyleIds.at("B"), 5u); // equal content: the manager answers 5 again
    const uint32_t c = sheet.mParser.mStyleIds.at("C");
    EXPECT_NE(c, 5u);
    EXPECT_EQ(sheet.mManager.Count(), 4u); // 5, C, the unnamed rule and D
    // The names are A, B, C and D, with A and B on the same id. The unnamed rule adds a style but
    // no name, so both counts come to 4.
    EXPECT_EQ(sheet.mParser.mStyleIds.size(), 4u);
    // D starts from style 5, whose size is the default 12, and "larger" multiplies the inherited
    // size by 1.15, giving 13.8.
    EXPECT_FLOAT_EQ(sheet.Style(sheet.mParser.mStyleIds.at("D")).mSize, 12.0f * 1.15f);

    Sheet unknown("A : Missing { }");
    EXPECT_FALSE(unknown.mParsed);
    EXPECT_EQ(unknown.mParser.mLastError, kStyleErrorUnknownBaseStyle);
    Sheet badId("A(x) { }");
    EXPECT_EQ(badId.mParser.mLastError, kStyleErrorBadStyleId);
    Sheet hexId("A(0x10) { }");
    EXPECT_TRUE(hexId.mParsed);
    EXPECT_EQ(hexId.mParser.mStyleIds.at("A"), 16u);
    Sheet noBlock("A B");
    EXPECT_FALSE(noBlock.mParsed);
    EXPECT_EQ(noBlock.mParser.mLastError, kStyleErrorExpectedBlock);
}

TEST(StyleSheetParser, Colours)
{
    // Short forms double their digits, so #8f00 is alpha 88, red FF, green 00 and blue 00; without
    // alpha digits the alpha is FF. In rgb(), 50% of 255 is 127.5 and is cut to 0x7F, 300 and -4
    // are clamped to 255 and 0, and 7.9 is cut to 7.
    const struct
    {
        const char* value;
        uint32_t color;
    } cases[] = {
        {"#f00", 0xFFFF0000u},  {"#80ff0000", 0x80FF0000u},         {"#8f00", 0x88FF0000u},
        {"#123456", 0xFF123456u}, {"rgb(100%, 50%, 0)", 0xFFFF7F00u}, {"rgb(300, -4, 7.9)", 0xFFFF0007u},
    };
    for (const auto& c : cases) {
        Sheet sheet(std::string("A { color: ") + c.value + "; }");
        EXPECT_TRUE(sheet.mParsed) << c.value;
        EXPECT_EQ(sheet.Only().mColor, c.color) << c.value;
        EXPECT_EQ(sheet.mParser.mLastError, 0u) << c.value;
    }
    // A colour that can't be read leaves the default in place, and the font-size after it in the
    // same block still takes effect.
    for (const char* value : {"#12345", "rgb(1, 2)", "rgb()", "red"}) {
        Sheet sheet(std::string("A { color: ") + value + "; font-size: 20; }");
        EXPECT_TRUE(sheet.mParsed) << value;
        ASSERT_FALSE(sheet.mErrors.empty()) << value;
        EXPECT_EQ(sheet.mErrors[0].first, kStyleErrorBadColor) << value;
        EXPECT_EQ(sheet.Only().mSize, 20.0f) << value; // reading went on
        EXPECT_EQ(sheet.Only().mColor, 0xFFFFFFFFu) << value;
    }
}

TEST(StyleSheetParser, SizesAndLengths)
{
    // "larger" gives 20 * 1.15 = 23. Lengths are kept at 72 to the inch: 2in is 144, and 1cm is 72
    // / 2.54 = 28.3464. The expected xx-small equals 12 divided by 1.15 three times.
    Sheet sheet("Base(1) { font-size: 20.0; }\nL : Base { font-size: larger; }\nI(3) { font-size: 2in; "
                "letter-spacing: 1cm; word-spacing: normal; font-stretch: normal; }\nS(4) { font-size: xx-small; }");
    EXPECT_TRUE(sheet.mParsed);
    EXPECT_FLOAT_EQ(sheet.Style(sheet.mParser.mStyleIds.at("L")).mSize, 23.0f);
    EXPECT_FLOAT_EQ(sheet.Style(3).mSize, 144.0f);
    EXPECT_FLOAT_EQ(sheet.Style(3).mLetterSpacing, 28.3464f);
    EXPECT_EQ(sheet.Style(3).mStretch, 1.0f);
    EXPECT_FLOAT_EQ(sheet.Style(4).mSize, 7.890195f);

    // A stray word after a complete value costs one error, but the parse still succeeds.
    Sheet stray("A { font-size: 12 foo; color: #fff; }");
    EXPECT_TRUE(stray.mParsed);
    EXPECT_EQ(stray.Codes(), std::vector<uint32_t>{kStyleErrorBadDeclaration});
    EXPECT_EQ(stray.Only().mSize, 12.0f);
}

TEST(StyleSheetParser, DeclarationsThatFailLetReadingGoOn)
{
    // COLOR is recognised in capitals, since its error is about the value and not about an unknown
    // property. Three declarations are bad but four codes arrive, so one mistake can be reported
    // more than once.
    Sheet sheet("A {\nCOLOR: red;\ncolour: #fff;\nfont-weight;\ntext-decoration: underline overline;\n}");
    EXPECT_TRUE(sheet.mParsed);
    EXPECT_EQ(sheet.Codes(), (std::vector<uint32_t>{kStyleErrorBadColor, kStyleErrorBadDeclaration,
                                                    kStyleErrorUnknownProperty, kStyleErrorBadDeclaration}));
    EXPECT_EQ(sheet.mErrors[0].second, 2u);
    // Decoration keywords add up, so underline and overline together give 3; a later "none" clears
    // what came before it.
    EXPECT_EQ(sheet.Only().mDecoration, 3u);
    EXPECT_EQ(sheet.Only().mWeight, 400.0f);

    Sheet none("A { text-decoration: underline none; }");
    EXPECT_EQ(none.Only().mDecoration, 0u);
    // A value that fails just before the closing brace leaves the brace to end the block.
    Sheet brace("A { color: } B { font-size: 30; }");
    EXPECT_TRUE(brace.mParsed);
    EXPECT_EQ(brace.mManager.Count(), 2u);
    EXPECT_EQ(brace.Style(brace.mParser.mStyleIds.at("B")).mSize, 30.0f);
}

TEST(StyleSheetParser, KeywordsFamiliesAndEffects)
{
    // The font shorthand sets style, weight, size and a list of families in one declaration.
    // Keyword values ignore letter case, as CENTER shows. The raised effect takes two numbers and
    // then three colours.
    Sheet sheet("A { font: italic bold 14pt Arial, 'Times New Roman'; text-align: CENTER; whitespace: nowrap;\n"
                "font-effect: raised 2 3.5 #fff #000 #80808080; text-valign: bottom; password-mode: password; }\n"
                "B { font-effect: effectName \"glow\"; font-smooth: always; }");
    EXPECT_TRUE(sheet.mParsed);
    const TextStyle a = sheet.Style(1);
    EXPECT_EQ(a.mStyle, 2);
    EXPECT_EQ(a.mWeight, 700.0f);
    EXPECT_EQ(a.mSize, 14.0f);
    EXPECT_EQ(std::u16string(a.mFamilyNames[0]), u"Arial");
    EXPECT_EQ(std::u16string(a.mFamilyNames[1]), u"Times New Roman");
    // An empty name marks the end of the family list.
    EXPECT_EQ(a.mFamilyNames[2][0], 0);
    EXPECT_EQ(a.mTextAlign, 1);
    EXPECT_EQ(a.mWrap, 0u);
    EXPECT_EQ(a.mEffect, 3u);
    EXPECT_EQ(a.mEffectParam2, 3.5f);
    EXPECT_EQ(a.mEffectColor2, 0xFF000000u);
    EXPECT_EQ(a.mEffectColor3, 0x80808080u);
    EXPECT_EQ(a.mVAlign, 2);
    EXPECT_EQ(a.mPasswordMode, 1u);
    const TextStyle b = sheet.Style(2);
    // A named effect puts the hash of its name into the field that holds a small number for a
    // keyword, such as 3 for raised.
    EXPECT_EQ(b.mEffect, 0x27D238EEu); // FNV-1 of "glow"
    EXPECT_EQ(b.mSmooth, 1);
}

TEST(StyleSheetParser, AtRulesAndTheEndOfTheText)
{
    Sheet font("@font 'Fonts/Sample Sans.bmpFont';\nA { }");
    EXPECT_TRUE(font.mParsed);
    ASSERT_EQ(font.mAtRules.size(), 1u);
    // The rule's name arrives as the first word without the @, and the quoted path as one word
    // without quotes, even though it holds a space.
    EXPECT_EQ(font.mAtRules[0], (std::vector<std::u16string>{u"font", u"Fonts/Sample Sans.bmpFont"}));

    // An unquoted number is refused here and ends the parse, so the rule after it is never added.
    Sheet number("@font 12;\nA { }");
    EXPECT_FALSE(number.mParsed);
    EXPECT_EQ(number.mParser.mLastError, kStyleErrorBadAtRule);
    EXPECT_EQ(number.mManager.Count(), 0u);

    // The text ends inside the block of B. Its declaration is complete, but without the closing
    // brace the rule fails and is not added.
    Sheet open("A { color: #fff; } B { font-size: 3;");
    EXPECT_FALSE(open.mParsed);
    EXPECT_EQ(open.mParser.mLastError, kStyleErrorBadDeclaration);
    EXPECT_EQ(open.mManager.Count(), 1u); // the first rule stays

    Sheet closed("A { color: #fff; }");
    EXPECT_TRUE(closed.mParsed);
    Sheet string("A { font-family: 'unterminated");
    EXPECT_FALSE(string.mParsed);
    EXPECT_EQ(string.Codes().front(), kStyleErrorUnterminatedString);
    // The invalid character is reported first, then the parse ends for want of a block, so the
    // first code and the last error differ.
    Sheet invalid("A { color: #fff; } \x01");
    EXPECT_EQ(invalid.mParser.mLastError, kStyleErrorExpectedBlock);
    EXPECT_EQ(invalid.Codes().front(), kStyleErrorInvalidCharacter);
}

/*
 * Checks the Uniscribe calls of the layer: how ScriptItemize cuts a text into runs of one script,
 * and that ScriptBreak agrees with ICU's iterators. Both calls write into arrays that the caller
 * sizes. Usp10Layer keeps state beyond a single call, a log and the failures a test asks for, so
 * the fixture resets it around each test. The later tests read the log to see which calls were
 * made and with what lengths.
 */
#include "compat/win32/usp10.h"

#include <unicode/ubrk.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class UniscribeLayer : public ::testing::Test
{
protected:
    void SetUp() override { Usp10Layer::Reset(); }
    // Reset runs after the test as well, so that a failure switched on here cannot reach a test of
    // another suite in the same program.
    void TearDown() override { Usp10Layer::Reset(); }
};

} // namespace

TEST_F(UniscribeLayer, ItemsAreRunsOfOneScript)
{
    // Latin, a space, Thai, a digit, Hebrew.
    const std::u16string text = u"ab \u0E01\u0E32 1\u05D0";
    SCRIPT_ITEM items[8];
    int32_t count = 0;
    ASSERT_EQ(ScriptItemize(text.data(), int32_t(text.size()), 7, nullptr, nullptr, items, &count), S_OK);
    // Spaces and digits have no script of their own and stay with the run before them: the runs
    // start at 0 (Latin), 3 (Thai) and 7 (Hebrew).
    ASSERT_EQ(count, 3);
    EXPECT_EQ(items[0].iCharPos, 0);
    EXPECT_EQ(items[1].iCharPos, 3);
    EXPECT_EQ(items[2].iCharPos, 7);
    // One entry past the count marks the end of the text, so 7 items need an array of 8.
    EXPECT_EQ(items[3].iCharPos, int32_t(text.size()));
    EXPECT_EQ(ScriptItemize(text.data(), int32_t(text.size()), 2, nullptr, nullptr, items, &count), E_OUTOFMEMORY);
    EXPECT_EQ(ScriptItemize(nullptr, 3, 7, nullptr, nullptr, items, &count), E_INVALIDARG);
    EXPECT_EQ(ScriptItemize(text.data(), 0, 7, nullptr, nullptr, items, &count), E_INVALIDARG);
    // A text of neutral characters only is one item.
    ASSERT_EQ(ScriptItemize(u"12 !", 4, 7, nullptr, nullptr, items, &count), S_OK);
    EXPECT_EQ(count, 1);
}

TEST_F(UniscribeLayer, BreaksComeFromIcu)
{
    // ICU's own line and grapheme iterators are the reference.
    const std::u16string text = u"hi \u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22e\u0301";
    std::vector<SCRIPT_LOGATTR> attributes(text.size());
    SCRIPT_ANALYSIS analysis{};
    ASSERT_EQ(ScriptBreak(text.data(), int32_t(text.size()), &analysis, attributes.data()), S_OK);
    UErrorCode error = U_ZERO_ERROR;
    UBreakIterator* line = ubrk_open(UBRK_LINE, "th", reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &error);
    UBreakIterator* chars = ubrk_open(UBRK_CHARACTER, "th", reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &error);
    // ICU's open calls do nothing when handed an error that is already set, so one check covers
    // both.
    ASSERT_TRUE(U_SUCCESS(error));
    // Index 0 is left out and checked below: ICU calls the start of a text a boundary, while the
    // layer reports no soft break there.
    for (int32_t i = 1; i < int32_t(text.size()); ++i)
    {
        EXPECT_EQ(attributes[size_t(i)].fSoftBreak, ubrk_isBoundary(line, i) ? 1 : 0) << i;
        EXPECT_EQ(attributes[size_t(i)].fCharStop, ubrk_isBoundary(chars, i) ? 1 : 0) << i;
    }
    ubrk_close(line);
    ubrk_close(chars);
    EXPECT_EQ(attributes[0].fSoftBreak, 0);
    EXPECT_EQ(attributes[0].fCharStop, 1);
    EXPECT_EQ(attributes[2].fWhiteSpace, 1);
    EXPECT_EQ(attributes[3].fSoftBreak, 1);   // after the space
    EXPECT_EQ(attributes[7].fSoftBreak, 1);   // ภาษา | ไทย
    EXPECT_EQ(attributes[11].fCharStop, 0);   // the acute joins its e
}

// Text laid out every frame for ten minutes: the log keeps its newest calls.
TEST_F(UniscribeLayer, TheCallLogOfALongRunStaysBoundedAndKeepsTheNewestCalls)
{
    SCRIPT_LOGATTR attributes[4];
    SCRIPT_ANALYSIS analysis{};
    for (int frame = 0; frame < 18000; ++frame)
        ASSERT_EQ(ScriptBreak(u"abcd", 4, &analysis, attributes), S_OK);
    ASSERT_EQ(ScriptBreak(u"abc", 3, &analysis, attributes), S_OK);
    const std::vector<std::string> log = Usp10Layer::CallLog();
    // The log may hold anything from half the limit up to the limit, which leaves room for
    // dropping old calls in blocks.
    EXPECT_LE(log.size(), Usp10Layer::kCallLogLimit);
    EXPECT_GE(log.size(), Usp10Layer::kCallLogLimit / 2);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), "ScriptBreak(3)");
    EXPECT_EQ(log[log.size() - 2], "ScriptBreak(4)");
}

TEST_F(UniscribeLayer, CallLogAndFailures)
{
    SCRIPT_ITEM items[40];
    int32_t count = 0;
    SCRIPT_LOGATTR attributes[4];
    SCRIPT_ANALYSIS analysis{};
    // Only the call whose maximum is 31 fails; 39 goes through with the same text, and both are
    // logged.
    Usp10Layer::FailItemizeWithMaxItems(31);
    EXPECT_EQ(ScriptItemize(u"abcd", 4, 31, nullptr, nullptr, items, &count), E_OUTOFMEMORY);
    EXPECT_EQ(ScriptItemize(u"abcd", 4, 39, nullptr, nullptr, items, &count), S_OK);
    Usp10Layer::FailBreak(true);
    EXPECT_EQ(ScriptBreak(u"abcd", 4, &analysis, attributes), E_FAIL);
    EXPECT_EQ(Usp10Layer::CallLog(),
              (std::vector<std::string>{"ScriptItemize(4,31)", "ScriptItemize(4,39)", "ScriptBreak(4)"}));
    Usp10Layer::Reset();
    EXPECT_TRUE(Usp10Layer::CallLog().empty());
    EXPECT_EQ(ScriptBreak(u"abcd", 4, &analysis, attributes), S_OK);
}

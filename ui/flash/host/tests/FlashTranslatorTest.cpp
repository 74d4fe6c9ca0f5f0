/*
 * Checks that texts starting with a caret are replaced by strings from localized tables, and that
 * numbers can be put into such strings. Tables are looked up through a global resource manager
 * pointer, which the fixture sets and clears around each test.
 */
#include "ui/flash/host/FlashTranslator.h"
#include "ui/flash/host/tests/support/StringTables.h"

#include "app/kernel/AppServiceTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// FNV-1 of the lower-cased "hudtext", worked out by a script. Numbers in keys have eight
// hexadecimal digits.
constexpr uint32_t kHudText = 0x3F850929u;

class FlashTranslatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A table line is a hexadecimal string number, a space and the text. The line feed ends
        // the entry and is not part of the result.
        mManager.Add(0x42, "0x1a Quit the game?\n");
        mManager.Add(kHudText, "0x2 Health\n");
        SetResourceManager(&mManager);
    }
    // The manager dies with the fixture, so the global pointer must not outlive it.
    void TearDown() override { SetResourceManager(nullptr); }

    cTableManager mManager;
    cFlashTranslator mTranslator;
};

TEST_F(FlashTranslatorTest, CaretKeysBecomeTheirLocalizedStrings)
{
    // A key is a caret, the table, "!" and the string number. The table may be a number or a name:
    // "HudText" is hashed to kHudText without regard to case.
    const std::pair<const char16_t*, const char16_t*> kTranslated[] = {
        {u"^0x00000042!0x0000001a", u"Quit the game?"},
        {u"^HudText!0x00000002", u"Health"},
    };
    for (const auto& [text, expected] : kTranslated)
    {
        std::u16string result = u"unchanged";
        EXPECT_TRUE(mTranslator.Translate(text, result));
        EXPECT_EQ(result, expected);
    }
}

TEST_F(FlashTranslatorTest, OtherTextsStayAsTheyAre)
{
    // Near misses: no caret, a space before the caret, a caret alone, an unknown string in a known
    // table, and an unknown table. The result must keep its earlier content.
    const char16_t* kKept[] = {u"Quit",          u"0x00000042!0x0000001a", u" ^0x00000042!0x0000001a", u"^",
                               u"^0x00000042!0x00000099", u"^0x00000043!0x0000001a", u""};
    for (const char16_t* text : kKept)
    {
        std::u16string result = u"unchanged";
        EXPECT_FALSE(mTranslator.Translate(text, result));
        EXPECT_EQ(result, u"unchanged");
    }
    std::u16string result;
    EXPECT_FALSE(mTranslator.Translate(nullptr, result));
}

} // namespace

#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"

namespace {

// The token "~Level~" is found although the caller passes "LEVEL", so case does not matter. The
// array elements end up as strings, with the sign kept for -12.
TEST_F(FlashTranslatorTest, LocalizedIntArraysReplaceTheirTokenByEachNumber)
{
    mManager.Add(0x77, "0x5 Level ~Level~ reached\n");
    FlashKit::cMovieStore kit;
    cFlashUI ui;
    ASSERT_TRUE(ui.Init(kit, 800, 600));
    FlashValue array;
    ASSERT_TRUE(ui.CreateArray(array));
    const int32_t levels[3] = {3, -12, 0};
    ASSERT_TRUE(FlashSetLocalizedIntArray(array, levels, 3, "LEVEL", 0x77, 5));
    ASSERT_EQ(array.GetArraySize(), 3u);
    const char* kExpected[] = {"Level 3 reached", "Level -12 reached", "Level 0 reached"};
    for (uint32_t i = 0; i < 3; ++i)
    {
        FlashValue element;
        ASSERT_TRUE(array.GetElement(i, &element));
        EXPECT_STREQ(element.GetString(), kExpected[i]);
    }
}

} // namespace

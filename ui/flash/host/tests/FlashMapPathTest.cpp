/*
 * Checks how "data:" and "user:" paths become real paths in a buffer supplied by the caller. The
 * folders come from a process-wide table, which the fixture fills before each test and clears
 * afterwards so that nothing leaks into other tests.
 */
#include "ui/flash/host/FlashMapPath.h"

#include "app/kernel/AppDirectories.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FlashMapPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearAppDirectories();
        SetAppDirectory(kAppDirData, u"/game/Data");
        SetAppDirectory(kAppDirUserData, u"/home/ann/Quillmoor");
    }
    void TearDown() override { ClearAppDirectories(); }
};

TEST_F(FlashMapPathTest, PrefixesMapIntoTheirFolders)
{
    // The first six characters give way to the folder and a slash, and the rest is copied with its
    // backslashes kept. The sixth may be either kind of slash. The last row shows that the input
    // is read as UTF-8: two bytes become one character.
    const struct
    {
        const char* mText;
        const char16_t* mPath;
    } kCases[] = {
        {"user:\\shot.png", u"/home/ann/Quillmoor/shot.png"},
        {"data:\\UI\\Scaleform\\Container.gfx", u"/game/Data/UI\\Scaleform\\Container.gfx"},
        {"data:/x", u"/game/Data/x"},
        // Fewer than six characters: the folder alone.
        {"data:", u"/game/Data/"},
        {"user:", u"/home/ann/Quillmoor/"},
        // Exactly six: nothing after the separator.
        {"data:\\", u"/game/Data/"},
        {"data:\\f\xc3\xa9", u"/game/Data/f\u00e9"},
    };
    for (const auto& c : kCases)
    {
        char16_t out[260] = {};
        ASSERT_TRUE(FlashMapPath(c.mText, out, 260)) << c.mText;
        EXPECT_EQ(std::u16string(out), std::u16string(c.mPath)) << c.mText;
    }
}

TEST_F(FlashMapPathTest, OtherTextsAndUnknownFoldersLeaveTheOutputUntouched)
{
    // The starting text reveals any write made by a call that returns false.
    char16_t out[16] = u"untouched";
    EXPECT_FALSE(FlashMapPath("Container.gfx", out, 16));
    // Prefixes are case-sensitive.
    EXPECT_FALSE(FlashMapPath("DATA:\\x", out, 16));
    EXPECT_FALSE(FlashMapPath("dat", out, 16));
    EXPECT_FALSE(FlashMapPath("", out, 16));
    EXPECT_FALSE(FlashMapPath(nullptr, out, 16));
    EXPECT_FALSE(FlashMapPath("data:\\x", out, 0));
    ClearAppDirectories();
    EXPECT_FALSE(FlashMapPath("data:\\x", out, 16));
    EXPECT_EQ(std::u16string(out), u"untouched");
}

TEST_F(FlashMapPathTest, TheResultIsCutToTheCapacity)
{
    char16_t out[8];
    // Capacity counts the terminator: 8 leaves room for the 7 characters "/game/D". A cut path
    // still returns true.
    ASSERT_TRUE(FlashMapPath("data:\\long.swf", out, 8));
    EXPECT_EQ(std::u16string(out), u"/game/D");
    char16_t one[1] = {u'x'};
    ASSERT_TRUE(FlashMapPath("data:", one, 1));
    EXPECT_EQ(one[0], u'\0');
}

} // namespace

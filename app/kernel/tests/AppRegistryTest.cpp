#include "app/kernel/AppRegistry.h"
#include "app/kernel/AppSettings.h"

#include <gtest/gtest.h>

namespace {

class AppRegistryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mSettings.LoadText("AppDir = /games/quillmoor/Data\n"
                           "Locale = fr-fr\n"
                           "Count = 42\n"
                           "Hex = 0x1F\n"
                           "Huge = 4294967296\n"
                           "Word = abc\n"
                           "Software/Other/Value = other\n");
        SetRegistrySettings(&mSettings);
    }
    void TearDown() override { SetRegistrySettings(nullptr); }
    cAppSettings mSettings;
};

struct PathCase
{
    const char16_t* mPath;
    const char* mExpected; // null: fails
};

TEST_F(AppRegistryTest, ReadRegistryPathCases)
{
    const PathCase cases[] = {
        {u"HKEY_LOCAL_MACHINE\\Software\\Vantrel\\Quillmoor\\AppDir", "/games/quillmoor/Data"},
        {u"HKEY_CURRENT_USER\\Software\\Vantrel\\Quillmoor\\Locale", "fr-fr"},
        {u"HKEY_LOCAL_MACHINE\\software\\vantrel\\quillmoor\\Word", "abc"}, // key names ignore case
        {u"HKEY_LOCAL_MACHINE\\Software\\Other\\Value", "other"},
        {u"HKEY_LOCAL_MACHINE", nullptr},                                   // no '\'
        {u"HKLM\\Software\\Vantrel\\Quillmoor\\AppDir", nullptr},           // abbreviated root
        {u"hkey_local_machine\\Software\\Vantrel\\Quillmoor\\AppDir", nullptr}, // exact root name
        {u"HKEY_LOCAL_MACHINE\\Software\\Vantrel\\Quillmoor\\Missing", nullptr},
        {u"HKEY_LOCAL_MACHINE\\Software\\Vantrel\\Quillmoor\\Bad name", nullptr},
    };
    for (const PathCase& c : cases)
    {
        std::u16string text = u"unchanged";
        bool read = ReadRegistryPath(c.mPath, text);
        EXPECT_EQ(read, c.mExpected != nullptr) << std::string(c.mPath, c.mPath + std::char_traits<char16_t>::length(c.mPath));
        std::u16string expected = c.mExpected ? std::u16string(c.mExpected, c.mExpected + strlen(c.mExpected))
                                              : std::u16string(u"unchanged");
        EXPECT_EQ(text, expected);
    }
}

TEST_F(AppRegistryTest, DwordsAreWholeNumbers)
{
    uint32_t value = 7;
    EXPECT_TRUE(ReadRegistryDword(RegistryRoot::kLocalMachine, kAppRegistryKey, u"Count", value));
    EXPECT_EQ(value, 42u);
    EXPECT_TRUE(ReadRegistryDword(RegistryRoot::kLocalMachine, kAppRegistryKey, u"Hex", value));
    EXPECT_EQ(value, 0x1Fu);
    value = 7;
    EXPECT_FALSE(ReadRegistryDword(RegistryRoot::kLocalMachine, kAppRegistryKey, u"Huge", value));
    EXPECT_FALSE(ReadRegistryDword(RegistryRoot::kLocalMachine, kAppRegistryKey, u"Word", value));
    EXPECT_FALSE(ReadRegistryDword(RegistryRoot::kLocalMachine, kAppRegistryKey, u"Missing", value));
    EXPECT_EQ(value, 7u);
}

TEST_F(AppRegistryTest, TextValuesUpTo511Characters)
{
    mSettings.Set("Long", std::string(511, 'x'));
    mSettings.Set("TooLong", std::string(512, 'x'));
    std::u16string text;
    EXPECT_TRUE(ReadRegistryText(RegistryRoot::kLocalMachine, kAppRegistryKey, u"Long", text));
    EXPECT_EQ(text.size(), 511u);
    EXPECT_FALSE(ReadRegistryText(RegistryRoot::kLocalMachine, kAppRegistryKey, u"TooLong", text));
    EXPECT_TRUE(ReadRegistryValueAt(RegistryRoot::kLocalMachine, u"Software\\Vantrel\\Quillmoor\\Word", text));
    EXPECT_EQ(text, u"abc");
    EXPECT_FALSE(ReadRegistryValueAt(RegistryRoot::kLocalMachine, u"NoBackslash", text));
}

TEST_F(AppRegistryTest, SettingNames)
{
    EXPECT_EQ(RegistrySettingName(kAppRegistryKey, u"AppDir"), "AppDir");
    EXPECT_EQ(RegistrySettingName(u"Software\\Other", u"X"), "Software/Other/X");
    EXPECT_EQ(RegistrySettingName(kAppRegistryKey, u""), "");
    EXPECT_EQ(RegistrySettingName(kAppRegistryKey, u"a b"), "");
}

} // namespace

#include "app/kernel/tests/UserFolderSandbox.h"

namespace {

TEST(AppRegistryWrite, DwordIsStoredAndSaved)
{
    UserFolderSandbox sandbox;
    cAppSettings settings;
    ASSERT_TRUE(settings.Load(cAppSettings::GetDefaultPath()));
    SetRegistrySettings(&settings);
    EXPECT_TRUE(WriteRegistryDword(RegistryRoot::kCurrentUser, kAppRegistryKey, u"AutoDial", 3));
    EXPECT_FALSE(WriteRegistryDword(RegistryRoot::kCurrentUser, kAppRegistryKey, u"bad name", 3));
    SetRegistrySettings(nullptr);
    EXPECT_EQ(sandbox.Scratch().ReadFile("home/.config/Quillmoor/Settings.txt"),
              "# Quillmoor settings: Name = Value\nAutoDial = 3\n");
}

} // namespace

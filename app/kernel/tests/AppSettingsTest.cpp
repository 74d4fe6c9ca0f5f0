#include "app/kernel/AppSettings.h"
#include "app/kernel/tests/UserFolderSandbox.h"

#include "Core/AxlKernel/system/CommandLine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct ParseCase
{
    const char* mText;
    const char* mName;
    const char* mExpected; // null: absent
    size_t mSkipped;
};

class AppSettingsParse : public testing::TestWithParam<ParseCase>
{
};

TEST_P(AppSettingsParse, ReadsOneNameFromText)
{
    const ParseCase& c = GetParam();
    cAppSettings settings;
    EXPECT_EQ(settings.LoadText(c.mText), c.mSkipped);
    std::string value;
    bool found = settings.Get(c.mName, value);
    EXPECT_EQ(found, c.mExpected != nullptr);
    if (c.mExpected && found)
    {
        EXPECT_EQ(value, c.mExpected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppSettingsParse,
    testing::Values(ParseCase{"AppDir = /opt/game/Data\n", "AppDir", "/opt/game/Data", 0},
                    ParseCase{"  Locale=fr-fr  \r\n", "locale", "fr-fr", 0},  // blanks, CR, any case
                    ParseCase{"# Locale = de-de\n; Locale = pl-pl\n", "Locale", nullptr, 0},
                    ParseCase{"Locale = de-de\nLocale = ru-ru\n", "Locale", "ru-ru", 0}, // later wins
                    ParseCase{"no equals sign\nX = 1", "X", "1", 1},
                    ParseCase{"bad name! = 1\n", "bad name!", nullptr, 1},
                    ParseCase{"= value\n", "", nullptr, 1},
                    ParseCase{"Empty =\n", "Empty", "", 0},
                    ParseCase{"Url = a=b=c\n", "Url", "a=b=c", 0},    // first '=' splits
                    ParseCase{"Last = no newline", "Last", "no newline", 0},
                    ParseCase{"", "Anything", nullptr, 0}));

class AppSettingsTest : public testing::Test
{
protected:
    UserFolderSandbox mSandbox;
};

TEST_F(AppSettingsTest, DefaultPathIsInTheXdgConfigFolder)
{
    EXPECT_EQ(cAppSettings::GetDefaultPath(), mSandbox / "home/.config/Quillmoor/Settings.txt");
}

TEST_F(AppSettingsTest, SwitchBeatsEnvironmentBeatsFile)
{
    cAppSettings settings;
    settings.LoadText("Locale = en-us\nAppDir = /from/file\nPlayerDir = /file/player\n");
    mSandbox.Set("QUILLMOOR_LOCALE", "de-de");
    mSandbox.Set("QUILLMOOR_APPDIR", "/from/environment");
    CommandLine line("game -setting:Locale=fr-fr -setting:Bad! -setting:\"Extra = two words\"");
    EXPECT_EQ(settings.ApplyCommandLine(line), 2u);
    EXPECT_EQ(settings.GetOr("Locale", "?"), "fr-fr");
    EXPECT_EQ(settings.GetOr("AppDir", "?"), "/from/environment");
    EXPECT_EQ(settings.GetOr("PlayerDir", "?"), "/file/player");
    EXPECT_EQ(settings.GetOr("Extra", "?"), "two words");
    EXPECT_EQ(settings.GetOr("Missing", "fallback"), "fallback");
}

TEST_F(AppSettingsTest, EnvironmentNameFoldsPunctuation)
{
    EXPECT_EQ(cAppSettings::EnvironmentName("Framework.AutoDial"), "QUILLMOOR_FRAMEWORK_AUTODIAL");
    EXPECT_EQ(cAppSettings::EnvironmentName("a/b-c"), "QUILLMOOR_A_B_C");
}

TEST_F(AppSettingsTest, SetRefusesBadNamesAndMultiLineValues)
{
    cAppSettings settings;
    EXPECT_FALSE(settings.Set("", "x"));
    EXPECT_FALSE(settings.Set("has space", "x"));
    EXPECT_FALSE(settings.Set(std::string(cAppSettings::kMaxNameLength + 1, 'a'), "x"));
    EXPECT_FALSE(settings.Set("Name", "two\nlines"));
    EXPECT_FALSE(settings.Set("Name", std::string(cAppSettings::kMaxValueLength + 1, 'v')));
    EXPECT_TRUE(settings.Set("Name", "ok"));
    EXPECT_TRUE(settings.Set("name", "")); // removes, whatever the case
    std::string value;
    EXPECT_FALSE(settings.Get("Name", value));
}

TEST_F(AppSettingsTest, SaveAndLoadRoundTrip)
{
    const std::string path = cAppSettings::GetDefaultPath();
    cAppSettings written;
    ASSERT_TRUE(written.Load(path)); // missing file: empty and fine
    written.Set("Locale", "pl-pl");
    written.Set("AppDir", "/srv/quill moor/Data");
    ASSERT_TRUE(written.Save());
    cAppSettings read;
    ASSERT_TRUE(read.Load(path));
    EXPECT_EQ(read.GetOr("Locale", "?"), "pl-pl");
    EXPECT_EQ(read.GetOr("AppDir", "?"), "/srv/quill moor/Data");
    // No temporary file is left beside it.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

TEST_F(AppSettingsTest, FailedSaveKeepsTheOldFile)
{
    const std::string folder = mSandbox / "locked";
    mSandbox.Scratch().WriteFile("locked/Settings.txt", "Locale = ru-ru\n");
    cAppSettings settings;
    ASSERT_TRUE(settings.Load(folder + "/Settings.txt"));
    settings.Set("Locale", "fr-fr");
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    bool saved = settings.Save();
    ::chmod(folder.c_str(), 0700);
    if (::geteuid() != 0) // root writes anywhere
    {
        EXPECT_FALSE(saved);
        EXPECT_EQ(mSandbox.Scratch().ReadFile("locked/Settings.txt"), "Locale = ru-ru\n");
    }
}

TEST_F(AppSettingsTest, OversizedFileIsRefused)
{
    mSandbox.Scratch().WriteFile("big.txt", "A = 1\n" + std::string(cAppSettings::kMaxFileSize, '#'));
    cAppSettings settings;
    EXPECT_FALSE(settings.Load(mSandbox / "big.txt"));
    std::string value;
    EXPECT_FALSE(settings.Get("A", value));
}

TEST_F(AppSettingsTest, FolderInPlaceOfTheFileIsRefused)
{
    std::filesystem::create_directories(mSandbox / "dir.txt");
    cAppSettings settings;
    EXPECT_FALSE(settings.Load(mSandbox / "dir.txt"));
}

} // namespace

/*
 * Tests how application folders are stored, looked up, searched for and set up at startup. The
 * folder table and the registry settings outlive a single test, so the fixture clears the table on
 * both sides of each test and detaches the settings afterwards. Tests that need real folders build
 * them inside the sandbox, and the startup tests expect the user's folders under its home folder.
 */
#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppRegistry.h"
#include "app/kernel/AppSettings.h"
#include "app/kernel/tests/UserFolderSandbox.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Turns each char into one char16_t without decoding, which is exact for ASCII paths.
std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class AppDirectoriesTest : public testing::Test
{
protected:
    void SetUp() override { ClearAppDirectories(); }
    void TearDown() override
    {
        ClearAppDirectories();
        // Some tests register a cAppSettings that lives in the test body. It is already destroyed
        // when TearDown runs, so the pointer must not stay behind for the next test.
        SetRegistrySettings(nullptr);
    }
    UserFolderSandbox mSandbox;
};

TEST_F(AppDirectoriesTest, StoredPathsUseSlashesAndEndWithOne)
{
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // A relative path is expected to be stored as absolute, based on the working directory, so the
    // expected text has to be built at run time.
    const std::u16string here = U16(cwd);
    const struct
    {
        const char16_t* mGiven;
        std::u16string mStored;
    } cases[] = {
        {u"/games/Data", u"/games/Data/"},
        {u"/games/Data/", u"/games/Data/"},
        {u"\\games\\Data", u"/games/Data/"},
        {u"relative/Data", here + u"/relative/Data/"},
    };
    for (const auto& c : cases)
    {
        // Each case overwrites the entry of the one before. GetAppDirectory takes no id and reads
        // back the kAppDirData entry.
        SetAppDirectory(kAppDirData, c.mGiven);
        EXPECT_EQ(GetAppDirectory(), c.mStored);
    }
}

TEST_F(AppDirectoriesTest, MissingIdsReadAsAbsentOrEmpty)
{
    // A marker value: a failed lookup must leave the caller's string alone, not empty it.
    std::u16string path = u"kept";
    EXPECT_EQ(GetAppDirectoryText(kAppDirLevels), nullptr);
    EXPECT_FALSE(FindAppDirectory(kAppDirLevels, path));
    EXPECT_EQ(path, u"kept");
    EXPECT_EQ(GetAppAuxDirectory(), u"");
    EXPECT_NE(GetAppDirectoryText(kAppDirAux), nullptr); // the getter made an empty entry
    SetAppDirectory(kAppDirLevels, u"/x");
    EXPECT_TRUE(FindAppDirectory(kAppDirLevels, path));
    EXPECT_EQ(path, u"/x/");
}

TEST_F(AppDirectoriesTest, NoPathUnsetsTheFolderInsteadOfNamingTheRoot)
{
    // A null pointer and an empty string must behave alike. If the closing slash were added to an
    // empty path, the result would be "/", the root of the file system.
    for (const char16_t* none : {static_cast<const char16_t*>(nullptr), u""})
    {
        // A real path is stored first, so the check below proves that the second call removes an
        // entry and not merely that none was there.
        SetAppDirectory(kAppDirUserData, u"/home/player/Documents");
        SetAppDirectory(kAppDirUserData, none);
        EXPECT_EQ(GetAppDirectoryText(kAppDirUserData), nullptr);
        std::u16string path = u"kept";
        EXPECT_FALSE(FindAppDirectory(kAppDirUserData, path));
        EXPECT_EQ(path, u"kept");
    }
}

TEST_F(AppDirectoriesTest, FindFolderInAncestorsClimbs)
{
    std::filesystem::create_directories(mSandbox / "game/Data");
    // Data lies beside bin, so the search from deep has to climb through x64 and bin to game
    // before it finds the folder.
    std::filesystem::create_directories(mSandbox / "game/bin/x64/deep");
    std::u16string found;
    EXPECT_TRUE(FindFolderInAncestors(mSandbox.Wide("game/bin/x64/deep").c_str(), u"Data", found));
    EXPECT_EQ(found, mSandbox.Wide("game/Data"));
    // A search that fails can climb beyond the sandbox, so the name must be one that no parent
    // folder is likely to contain.
    EXPECT_FALSE(FindFolderInAncestors(mSandbox.Wide("game/bin").c_str(), u"NoSuchFolderAnywhere", found));
}

TEST_F(AppDirectoriesTest, FindFolderUpwardPrefixesParents)
{
    std::filesystem::create_directories(mSandbox / "a/Data");
    std::filesystem::create_directories(mSandbox / "a/b/c");
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // The working directory belongs to the whole process. Both results are therefore kept in
    // variables and checked only after the old directory is back, so a failed check can't leave
    // later tests in the wrong place.
    ASSERT_EQ(::chdir((mSandbox / "a/b/c").c_str()), 0);
    std::u16string path = u"Data";
    bool found = FindFolderUpward(path);
    std::u16string missing = u"NoSuchFolderAnywhere";
    bool foundMissing = FindFolderUpward(missing);
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_TRUE(found);
    // From a/b/c, one step up is a/b and two steps up is a, which holds Data; hence two "../" in
    // front of the name.
    EXPECT_EQ(path, u"../../Data");
    EXPECT_FALSE(foundMissing);
}

TEST_F(AppDirectoriesTest, FirstRunCreatesTheUserFolders)
{
    // No overrides are set, so the folders must come from the given bin folder and the sandbox's
    // home.
    cAppSettings settings;
    SetRegistrySettings(&settings);
    std::filesystem::create_directories(mSandbox / "install/Data");
    std::filesystem::create_directories(mSandbox / "install/bin");
    ASSERT_TRUE(InitAppDirectories(mSandbox.Wide("install/bin").c_str()));
    EXPECT_EQ(GetAppDirectory(), mSandbox.Wide("install/Data/"));
    EXPECT_EQ(std::u16string(GetAppDirectoryText(kAppDirConfig)), mSandbox.Wide("install/Data/Config/"));
    EXPECT_EQ(std::u16string(GetAppDirectoryText(kAppDirLocale)), mSandbox.Wide("install/Data/Locale/"));
    // Patches belongs under the bin folder that was passed in, while Config and Locale sit under
    // the Data folder found beside it.
    EXPECT_EQ(std::u16string(GetAppDirectoryText(kAppDirPatches)), mSandbox.Wide("install/bin/Patches/"));
    EXPECT_EQ(std::u16string(GetAppDirectoryText(kAppDirUserData)), mSandbox.Wide("home/Documents/Quillmoor/"));
    EXPECT_EQ(std::u16string(GetAppDirectoryText(kAppDirUserAppData)), mSandbox.Wide("home/.local/share/Quillmoor/"));
    EXPECT_EQ(std::u16string(GetAppDirectoryText(kAppDirTemp)), mSandbox.Wide("home/.local/share/Quillmoor/Temp/"));
    // The paths above could be right without any folder on disk; these two lines check that
    // startup really creates them.
    EXPECT_TRUE(std::filesystem::is_directory(mSandbox / "home/Documents/Quillmoor"));
    EXPECT_TRUE(std::filesystem::is_directory(mSandbox / "home/.local/share/Quillmoor/Temp"));
}

TEST_F(AppDirectoriesTest, SettingsNameTheDataAndPlayerFolders)
{
    cAppSettings settings;
    // The test itself creates neither this folder nor install/bin, so the setting has to be taken
    // as given and not found by a search.
    settings.SetOverride("AppDir", mSandbox / "elsewhere/Data");
    settings.SetOverride("PlayerDir", mSandbox / "player");
    SetRegistrySettings(&settings);
    ASSERT_TRUE(InitAppDirectories(mSandbox.Wide("install/bin").c_str()));
    EXPECT_EQ(GetAppDirectory(), mSandbox.Wide("elsewhere/Data/"));
    EXPECT_EQ(std::u16string(GetAppDirectoryText(kAppDirUserData)), mSandbox.Wide("player/"));
    // The player folder did not exist before, so startup must create it even when its path comes
    // from a setting.
    EXPECT_TRUE(std::filesystem::is_directory(mSandbox / "player"));
}

} // namespace

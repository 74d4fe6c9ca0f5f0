#include "Core/AxlKernel/io/SpecialDirectory.h"

#include "Core/AxlKernel/tests/ScopedEnvironment.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Zo::IO;

namespace {

using Zo::Test::ScopedEnvironment;

std::string Special(int32_t kind, bool create = false)
{
    char buffer[4096];
    return GetSpecialDirectory(kind, buffer, create, sizeof(buffer)) < 0 ? std::string("<fail>") : buffer;
}

} // namespace

TEST(SpecialDirectoryTest, KindsMapToTheXdgFolders)
{
    Zo::Test::ScratchDirectory dir;
    ScopedEnvironment home("HOME", dir / "home");
    ScopedEnvironment data("XDG_DATA_HOME", dir / "data");
    ScopedEnvironment config("XDG_CONFIG_HOME", dir / "config");
    ScopedEnvironment cache("XDG_CACHE_HOME", "relative/ignored");
    dir.WriteFile("config/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"
                                           "XDG_MUSIC_DIR=\"/abs/music\"\n");

    EXPECT_EQ(Special(kSpecialDirectoryAppData), dir / "data/");
    EXPECT_EQ(Special(kSpecialDirectoryCommonAppData), dir / "data/");
    EXPECT_EQ(Special(kSpecialDirectoryConfig), dir / "config/");
    EXPECT_EQ(Special(kSpecialDirectoryCache), dir / "home/.cache/");
    EXPECT_EQ(Special(kSpecialDirectoryFonts), dir / "data/fonts/");
    EXPECT_EQ(Special(kSpecialDirectoryDocuments), dir / "home/Papers/");
    EXPECT_EQ(Special(kSpecialDirectoryMusic), "/abs/music/");
    EXPECT_EQ(Special(kSpecialDirectoryDesktop), dir / "home/Desktop/");
    EXPECT_EQ(Special(kSpecialDirectoryWindows), "<fail>");
    EXPECT_EQ(Special(kSpecialDirectoryNone), "<fail>");
    EXPECT_EQ(Special(99), "<fail>");

    // The program's folder ends with a separator and holds the program.
    const std::string program = Special(kSpecialDirectoryProgram);
    ASSERT_NE(program, "<fail>");
    EXPECT_EQ(program.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(program + "AxlKernelTests"));
}

TEST(SpecialDirectoryTest, CreateMakesTheFolderAndCapacityIsNeverCut)
{
    Zo::Test::ScratchDirectory dir;
    ScopedEnvironment data("XDG_DATA_HOME", dir / "data");
    EXPECT_EQ(Special(kSpecialDirectoryFonts), dir / "data/fonts/");
    EXPECT_FALSE(dir.Exists("data"));
    EXPECT_EQ(Special(kSpecialDirectoryFonts, true), dir / "data/fonts/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data/fonts"));

    // Create fails when the folder cannot be made.
    {
        ScopedEnvironment blocked("XDG_DATA_HOME", dir / "file");
        dir.WriteFile("file", "x");
        EXPECT_EQ(Special(kSpecialDirectoryFonts, true), "<fail>");
    }

    const std::string expected = dir / "data/";
    char16_t wide[4096];
    EXPECT_EQ(GetSpecialDirectory(kSpecialDirectoryAppData, wide, false, expected.size() + 1),
              int32_t(expected.size()));
    EXPECT_EQ(GetSpecialDirectory(kSpecialDirectoryAppData, wide, false, expected.size()), -1);
    EXPECT_EQ(wide[0], 0);
}

TEST(SpecialDirectoryTest, ParseUserDirs)
{
    std::string out;
    EXPECT_TRUE(ParseUserDirs("XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\"\"\n", "XDG_DESKTOP_DIR", "/h", out));
    EXPECT_EQ(out, "/h/My \"Desk\"");
    EXPECT_TRUE(ParseUserDirs("XDG_DESKTOP_DIR=\"$HOME\"", "XDG_DESKTOP_DIR", "/h", out));
    EXPECT_EQ(out, "/h");
    EXPECT_FALSE(ParseUserDirs("XDG_DESKTOP_DIR=\"relative\"\n", "XDG_DESKTOP_DIR", "/h", out));
    EXPECT_FALSE(ParseUserDirs("XDG_DESKTOP_DIR=$HOME/x\n", "XDG_DESKTOP_DIR", "/h", out));
    EXPECT_FALSE(ParseUserDirs("XDG_DESKTOP_DIRX=\"/x\"\n", "XDG_DESKTOP_DIR", "/h", out));
    EXPECT_FALSE(ParseUserDirs("#XDG_DESKTOP_DIR=\"/x\"\n", "XDG_DESKTOP_DIR", "/h", out));
    EXPECT_FALSE(ParseUserDirs("XDG_DESKTOP_DIR=\"$HOMEX/x\"\n", "XDG_DESKTOP_DIR", "/h", out));
}

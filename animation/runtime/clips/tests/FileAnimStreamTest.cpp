/*
 * Exercises the file stream against real files in a scratch folder: name lookup that ignores case
 * and slash direction, seeking and short reads, the -1 answers when nothing is open, writing, and
 * loading an animation by a differently spelt path. Each test that touches the disk makes its own
 * TempFolder, so no files are shared between tests.
 */
#include "animation/runtime/clips/AnimIOStream.h"
#include "animation/runtime/clips/AnimReader.h"
#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/tests/support/AnimFixtures.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A scratch folder of the test's own, removed with its files when the test ends.
struct TempFolder
{
    // Declared before path because members are initialised in declaration order and path is built
    // from scratch.Path().
    Zo::Test::ScratchDirectory scratch;
    std::filesystem::path path{scratch.Path()};
};

} // namespace

TEST(FileAnimStreamTest, OpensGameDataNamesWithoutRegardToCaseOrSlash)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.path / "Anims");
    {
        std::ofstream out(folder.path / "Anims" / "Walk.ANIM", std::ios::binary);
        out << "0123456789";
    }
    FileAnimStream stream;
    const std::string asked = folder.path.string() + "/anims\\walk.anim";
    ASSERT_TRUE(stream.Open(asked.c_str(), "rb"));
    EXPECT_EQ(stream.GetSize(), 10);
    stream.Seek(4, SEEK_SET);
    EXPECT_EQ(stream.Tell(), 4);
    char buffer[8] = {};
    // Eight bytes are asked for from position 4 of a ten-byte file, so the six that remain are
    // counted. The zero-filled buffer supplies the terminator that the string comparison needs.
    EXPECT_EQ(stream.Read(buffer, 8), 6);
    EXPECT_STREQ(buffer, "456789");
    // GetSize leaves the position where it was.
    stream.Seek(2, SEEK_SET);
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(stream.Tell(), 2);
}

TEST(FileAnimStreamTest, WithoutAFileEverythingReportsMinusOne)
{
    FileAnimStream stream;
    EXPECT_FALSE(stream.Open("/nonexistent/folder/walk.anim", "rb"));
    EXPECT_FALSE(stream.Open(nullptr, "rb"));
    EXPECT_FALSE(stream.IsOpen());
    char byte = 0;
    EXPECT_EQ(stream.Tell(), -1);
    EXPECT_EQ(stream.Read(&byte, 1), -1);
    EXPECT_EQ(stream.Write(&byte, 1), -1);
    EXPECT_EQ(stream.GetSize(), -1);
    stream.Seek(0, SEEK_SET); // harmless
}

TEST(FileAnimStreamTest, WritingCreatesTheFileInAnExistingFolderOfAnotherCase)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.path / "Out");
    FileAnimStream stream;
    const std::string asked = folder.path.string() + "\\OUT\\new.anim";
    ASSERT_TRUE(stream.Open(asked.c_str(), "wb"));
    EXPECT_EQ(stream.Write("abc", 3), 3);
    // Closing first gets the three bytes to the disk before file_size looks at them.
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(std::filesystem::file_size(folder.path / "Out" / "new.anim"), 3u);
}

TEST(FileAnimStreamTest, AnimationFilesLoadThroughTheResolver)
{
    TempFolder folder;
    // The copy and the request differ in case in both stem and extension, so an exact-name open
    // would fail on a case-sensitive file system.
    std::filesystem::copy_file(AnimFixturePath("two_channels_v27.anim"), folder.path / "Two_Channels.Anim");
    const std::string asked = folder.path.string() + "/TWO_CHANNELS.anim";
    cAnimation* animation = LoadAnimationFile(asked.c_str(), 5);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->Header().instanceId, 5u);
    animation->AddRef();
    animation->Release();
}

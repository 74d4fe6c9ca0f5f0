// Full paths of the procedural definitions.
#include "animation/procedural/parts/FullPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ProceduralAnim {

TEST(FullPath, ResolvesAgainstTheCurrentDirectoryAndPointsAtTheFileName)
{
    const std::string cwd = std::filesystem::current_path().string();
    char buffer[512];
    char* file = nullptr;
    const uint32_t length = GetFullPath("a/./b/../defs.txt", sizeof buffer, buffer, &file);
    const std::string expected = cwd + "/a/defs.txt";
    EXPECT_EQ(std::string(buffer), expected);
    // On success the length leaves out the terminating zero.
    EXPECT_EQ(length, expected.size());
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file, "defs.txt");

    // The doubled slash collapses, so eleven characters become ten.
    EXPECT_EQ(GetFullPath("/x//y/z.txt", sizeof buffer, buffer, &file), 10u);
    EXPECT_STREQ(buffer, "/x/y/z.txt");
    EXPECT_STREQ(file, "z.txt");

    char small[4] = "abc";
    // Ten characters plus the terminator make 11, which does not fit in 4; the buffer keeps its
    // old text. A result larger than the size passed in therefore means nothing was written.
    EXPECT_EQ(GetFullPath("/x/y/z.txt", sizeof small, small, &file), 11u); // the size it needs
    EXPECT_STREQ(small, "abc");
    // Null and empty names both give 0, and the file name output may be null.
    EXPECT_EQ(GetFullPath(nullptr, sizeof buffer, buffer, &file), 0u);
    EXPECT_EQ(GetFullPath("", sizeof buffer, buffer, nullptr), 0u);
}

} // namespace ProceduralAnim

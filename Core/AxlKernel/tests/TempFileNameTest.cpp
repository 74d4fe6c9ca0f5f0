#include "Core/AxlKernel/io/TempFileName.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Zo::IO;

namespace {

constexpr int64_t kSeconds = 1700000000;

} // namespace

TEST(TempFileNameTest, MakesAnEmptyFileNamedAfterTheTime)
{
    Zo::Time::cManualClock clock(0, kSeconds * 1000000);
    Zo::Time::cScopedClock scoped(clock);
    Zo::Test::ScratchDirectory dir;
    const std::u16string folder = dir.Wide();
    const std::u16string expected = dir.Wide("log1700000000.txt");

    char16_t name[4096];
    // The capacity must hold the name and its terminator.
    EXPECT_FALSE(MakeTempFileName(name, folder.c_str(), u"log", u".txt", expected.size()));
    EXPECT_FALSE(dir.Exists("log1700000000.txt"));
    ASSERT_TRUE(MakeTempFileName(name, folder.c_str(), u"log", u".txt", expected.size() + 1));
    EXPECT_EQ(std::u16string(name), expected);
    EXPECT_TRUE(dir.Exists("log1700000000.txt"));
    EXPECT_EQ(std::filesystem::file_size(dir / "log1700000000.txt"), 0u);

    // Taken: the next number down.
    ASSERT_TRUE(MakeTempFileName(name, folder.c_str(), u"log", u".txt", 4096));
    EXPECT_EQ(std::u16string(name), dir.Wide("log1699999999.txt"));
}

TEST(TempFileNameTest, DefaultsAndUtf8Form)
{
    Zo::Time::cManualClock clock(0, kSeconds * 1000000);
    Zo::Time::cScopedClock scoped(clock);
    Zo::Test::ScratchDirectory dir;
    char name[4096];
    ASSERT_TRUE(MakeTempFileName(name, (dir.Path() + "/").c_str(), nullptr, nullptr, sizeof(name)));
    EXPECT_EQ(std::string(name), dir / "temp1700000000.tmp");
    EXPECT_FALSE(MakeTempFileName(name, (dir / "missing").c_str(), nullptr, nullptr, sizeof(name)));
    EXPECT_FALSE(MakeTempFileName(static_cast<char*>(nullptr), nullptr, nullptr, nullptr, 10));

    // With no directory the temporary directory is used.
    ASSERT_TRUE(MakeTempFileName(name, nullptr, "qm-io-test", nullptr, sizeof(name)));
    EXPECT_TRUE(std::filesystem::exists(name));
    std::filesystem::remove(name);
}

TEST(TempFileNameTest, GivesUpAfterSixtyFourTakenNames)
{
    Zo::Time::cManualClock clock(0, kSeconds * 1000000);
    Zo::Time::cScopedClock scoped(clock);
    Zo::Test::ScratchDirectory dir;
    for (int i = 0; i < 64; ++i)
        dir.WriteFile("t" + std::to_string(kSeconds - i) + ".tmp", "");
    char name[4096];
    EXPECT_FALSE(MakeTempFileName(name, dir.Path().c_str(), "t", nullptr, sizeof(name)));
    dir.WriteFile("x", "");
    EXPECT_TRUE(MakeTempFileName(name, dir.Path().c_str(), "u", nullptr, sizeof(name)));
}

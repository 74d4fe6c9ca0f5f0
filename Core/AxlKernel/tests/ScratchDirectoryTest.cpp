#include "Core/AxlKernel/tests/ScopedEnvironment.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

size_t EntryCount(const std::string& folder)
{
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(ScratchDirectoryTest, TheTemporaryFolderIsTmpdirOrElseTmp)
{
    struct Case {
        const char* tmpdir; // null: unset
        const char* folder;
    };
    const Case cases[] = {{"/some/where", "/some/where"}, {"", "/tmp"}, {nullptr, "/tmp"}};
    for (const Case& c : cases) {
        Zo::Test::ScopedEnvironment keep("TMPDIR", c.tmpdir ? c.tmpdir : "");
        if (!c.tmpdir)
            ::unsetenv("TMPDIR");
        EXPECT_EQ(Zo::Test::TemporaryFolder(), c.folder) << (c.tmpdir ? c.tmpdir : "unset");
    }
}

TEST(ScratchDirectoryTest, FoldersAreMadeInTmpdirAndRemovedWithWhatTheyHold)
{
    const Zo::Test::ScratchDirectory outer;
    ASSERT_FALSE(outer.Path().empty());
    Zo::Test::ScopedEnvironment tmpdir("TMPDIR", outer.Path());
    std::set<std::string> made;
    {
        const Zo::Test::ScratchDirectory first, second;
        for (const Zo::Test::ScratchDirectory* folder : {&first, &second}) {
            ASSERT_FALSE(folder->Path().empty());
            EXPECT_EQ(fs::path(folder->Path()).parent_path(), fs::path(outer.Path()));
            EXPECT_EQ(fs::path(folder->Path()).filename().string().rfind("qm-io-", 0), 0u) << folder->Path();
            made.insert(folder->Path());
        }
        EXPECT_EQ(made.size(), 2u) << "each folder is a fresh one";
        // A file, a nested folder, and a folder its owner can no longer write to.
        first.WriteFile("a/b/c.txt", "text");
        EXPECT_EQ(first.ReadFile("a/b/c.txt"), "text");
        first.MakeDirectory("locked");
        first.WriteFile("locked/kept.bin", "x");
        fs::permissions(first / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(EntryCount(outer.Path()), 2u);
    }
    EXPECT_EQ(EntryCount(outer.Path()), 0u) << "both folders are gone with their contents";

    const std::string plain = Zo::Test::MakeTemporaryFolder("plain.");
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(fs::path(plain).parent_path(), fs::path(outer.Path()));
    EXPECT_EQ(fs::path(plain).filename().string().size(), std::string("plain.").size() + 6);
    EXPECT_TRUE(fs::is_directory(plain)); // the caller removes it: the outer folder does here

    Zo::Test::ScopedEnvironment missing("TMPDIR", outer / "no/such/folder");
    EXPECT_EQ(Zo::Test::MakeTemporaryFolder("x"), "");
    EXPECT_EQ(Zo::Test::ScratchDirectory().Path(), "");
}

} // namespace

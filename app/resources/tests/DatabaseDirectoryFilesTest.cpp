/*
 * Runs a folder-backed record database against real files in a scratch directory, checking how
 * file names become keys, how opens exclude each other and when writes reach the disk. The fixture
 * installs the default key text functions and starts a resource manager around each test. Most
 * tests lay out their files first, because the database knows them by the time its opening
 * returns. Writing follows one path: OpenRecord, the record's stream, Close, then Release, with
 * the file checked after the Close. One test forks child processes and kills them in the middle of
 * saving.
 */
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/RecordInfo.h"

#include "app/kernel/ResourceKeyText.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Must stay equal to the id spelled as text in the type map that the first test writes.
constexpr uint32_t kProp = 0x00B1B104u;

// The databases are locals of the test bodies and so are gone before TearDown shuts the manager
// down. A test that registers its database therefore unregisters it before returning.
class DatabaseDirectoryFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The key text functions are global to the process, so the ones found here are kept and
        // put back in TearDown; otherwise later tests would run with the defaults.
        mParser = GetKeyTextParser();
        mPrinter = GetKeyTextPrinter();
        SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
        mManager.Initialize();
        // The depth matters: a map file placed in data lies two levels above the opened folder.
        std::filesystem::create_directories(mScratch / "data/sub/folder");
    }
    void TearDown() override
    {
        mManager.Shutdown();
        SetKeyTextFunctions(mParser, mPrinter);
    }
    // A database on data/sub/folder, opened with the access given.
    void Open(DatabaseDirectoryFiles& database, int32_t access)
    {
        // Tests that write or delete pass 3 as access, those that just read pass 1. The ASSERT
        // macros need a function returning void.
        ASSERT_TRUE(database.SetPath(mScratch.Wide("data/sub/folder").c_str()));
        ASSERT_TRUE(database.Init());
        ASSERT_TRUE(database.Open(access, 6, false));
    }

    Zo::Test::ScratchDirectory mScratch;
    ResourceManager mManager;
    KeyTextParser mParser = nullptr;
    KeyTextPrinter mPrinter = nullptr;
};

TEST_F(DatabaseDirectoryFilesTest, TypeMapTwoLevelsUpNamesTypesAndGroup)
{
    // Two kinds of line: an id with its type name, and "g" with the default group. The second name
    // has 40 letters, to go past the length limit checked below.
    mScratch.WriteFile("data/DDFMap.txt", "0x00B1B104 prop\n0x00000007 abcdefghijabcdefghijabcdefghijabcdefghij\n"
                                          "g gamedata\n");
    mScratch.WriteFile("data/sub/folder/Thing.prop", "x");
    mScratch.WriteFile("data/sub/folder/DDFMap.txt.bak", "x");
    DatabaseDirectoryFiles database;
    Open(database, 1);
    EXPECT_EQ(database.FindTypeIdByExtension(u"prop"), kProp);
    // Neither a leading dot nor letter case matters to the lookup.
    EXPECT_EQ(database.FindTypeIdByExtension(u".PROP"), kProp);
    EXPECT_EQ(std::u16string(database.GetTypeName(7)), u"abcdefghijabcdefghijabcdefghija") << "cut to 31";
    // An extension missing from the map is read as a hexadecimal id, so "1f" gives 31. Empty text
    // gives 0, and "zz", neither mapped nor hexadecimal, gives 0xFFFFFFFF.
    EXPECT_EQ(database.FindTypeIdByExtension(u"1f"), 0x1Fu);
    EXPECT_EQ(database.FindTypeIdByExtension(u""), 0u);
    EXPECT_EQ(database.FindTypeIdByExtension(u"zz"), 0xFFFFFFFFu);
    const uint32_t group = Zo::HashKeyName(u"gamedata");
    EXPECT_EQ(database.GetDefaultGroup(), group);
    // The file is Thing.prop but the name hashed here is lower case, so finding the record also
    // shows that case does not count. Type and group both come from the map.
    const Zo::ResourceKey key{Zo::HashKeyName(u"thing"), kProp, group};
    EXPECT_TRUE(database.OpenRecord(key, nullptr, 1, 3, true, nullptr));
    EXPECT_EQ(database.GetKeys(nullptr, nullptr), 1u) << "DDFMap files never become records";
    database.Close();
}

TEST_F(DatabaseDirectoryFilesTest, FullKeyTextNameGivesThatKeyAndMapFilesAreSkipped)
{
    // This default group must lose: the file name below spells out its own group, 0x10.
    mScratch.WriteFile("data/sub/folder/DDFMap.txt", "g 0x00000099\n");
    mScratch.WriteFile("data/sub/folder/DDFList.txt", "");
    mScratch.WriteFile("data/sub/folder/0x00000010!0x00000020.0x00000030", "abc");
    DatabaseDirectoryFiles database;
    Open(database, 1);
    std::vector<Zo::ResourceKey> keys;
    EXPECT_EQ(database.GetKeys(&keys, nullptr), 1u);
    ASSERT_EQ(keys.size(), 1u);
    // The name reads group!instance.type while the key lists instance, type, group, so
    // 0x10!0x20.0x30 becomes {0x20, 0x30, 0x10}.
    EXPECT_EQ(keys[0], (Zo::ResourceKey{0x20, 0x30, 0x10}));
    RecordInfo info;
    EXPECT_TRUE(database.OpenRecord(keys[0], nullptr, 1, 3, true, &info));
    EXPECT_EQ(info.mStoredSize, 3u);
    database.Close();
}

TEST_F(DatabaseDirectoryFilesTest, OneWriterExcludesEveryOtherOpener)
{
    mScratch.WriteFile("data/sub/folder/0x00000010!0x00000020.0x00000030", "abc");
    DatabaseDirectoryFiles database;
    Open(database, 3);
    const Zo::ResourceKey key{0x20, 0x30, 0x10};
    IDatabaseRecord* reader = nullptr;
    IDatabaseRecord* other = nullptr;
    ASSERT_TRUE(database.OpenRecord(key, &reader, 1, 3, true, nullptr));
    // Refused because a reader is open; the same call succeeds further down once both readers have
    // closed.
    EXPECT_FALSE(database.OpenRecord(key, &other, 2, 3, true, nullptr));
    ASSERT_TRUE(database.OpenRecord(key, &other, 1, 3, true, nullptr)) << "readers share";
    EXPECT_EQ(database.CountOpenRecords(key), 2);
    EXPECT_TRUE(reader->Close());
    EXPECT_TRUE(other->Close());
    reader->Release();
    other->Release();
    IDatabaseRecord* writer = nullptr;
    ASSERT_TRUE(database.OpenRecord(key, &writer, 2, 3, true, nullptr));
    EXPECT_FALSE(database.OpenRecord(key, &other, 1, 3, true, nullptr));
    writer->Close();
    writer->Release();
    EXPECT_EQ(database.CountOpenRecords(key), 0);
    EXPECT_TRUE(database.DeleteRecord(key));
    EXPECT_FALSE(std::filesystem::exists(mScratch / "data/sub/folder/0x00000010!0x00000020.0x00000030"));
    database.Close();
}

TEST_F(DatabaseDirectoryFilesTest, NewRecordTakesTheManagersNameForTheKey)
{
    DatabaseDirectoryFiles database;
    Open(database, 3);
    ASSERT_TRUE(mManager.RegisterDatabase(true, &database, 2));
    const Zo::ResourceKey key{1, 2, 3};
    // Without a name the key itself would have to supply the file name; the checks below expect
    // this one instead.
    mManager.SetKeyName(key, u"named.bin");
    IDatabaseRecord* record = nullptr;
    ASSERT_TRUE(database.OpenRecord(key, &record, 3, 4, true, nullptr));
    ASSERT_TRUE(record->GetStream()->Write("hi", 2));
    record->Close();
    record->Release();
    EXPECT_EQ(mScratch.ReadFile("data/sub/folder/named.bin"), "hi");
    std::u16string name;
    // The result is the bare file name, without the folder.
    EXPECT_TRUE(GetRecordFilePath(key, name, &database));
    EXPECT_EQ(name, u"named.bin");
    mManager.RegisterDatabase(false, &database, 0);
    database.Close();
}

TEST_F(DatabaseDirectoryFilesTest, KeyNamesThatLeaveTheFolderAreRefused)
{
    DatabaseDirectoryFiles database;
    Open(database, 3);
    mManager.RegisterDatabase(true, &database, 2);
    // Parent paths, an absolute path, a subfolder, a backslash form and an empty name: a record
    // name has to be one plain file name within the folder.
    const char16_t* names[] = {u"../escaped.bin", u"..", u"/tmp/absolute.bin", u"sub/inner.bin",
                               u"..\\escaped.bin", u""};
    uint32_t instance = 100;
    for (const char16_t* name : names)
    {
        // A fresh instance per name, 100 to 105, keeps one refusal from influencing the next.
        const Zo::ResourceKey key{instance++, 2, 3};
        mManager.SetKeyName(key, name);
        IDatabaseRecord* record = nullptr;
        EXPECT_FALSE(database.OpenRecord(key, &record, 3, 4, true, nullptr));
        EXPECT_EQ(record, nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(mScratch / "data/sub/escaped.bin"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/absolute.bin"));
    // A refused open must not leave even an empty or temporary file behind.
    EXPECT_TRUE(std::filesystem::is_empty(mScratch / "data/sub/folder"));
    mManager.RegisterDatabase(false, &database, 0);
    database.Close();
}

TEST_F(DatabaseDirectoryFilesTest, RescanReportsOnlyChanges)
{
    mScratch.WriteFile("data/sub/folder/0x00000010!0x00000020.0x00000030", "abc");
    mScratch.WriteFile("data/sub/folder/0x00000010!0x00000021.0x00000030", "abc");
    DatabaseDirectoryFiles database;
    Open(database, 1);
    EXPECT_EQ(database.Scan(nullptr), 0);
    const auto path = mScratch / "data/sub/folder/0x00000010!0x00000021.0x00000030";
    // The contents stay the same, so the time alone marks the change. Moving it a whole hour keeps
    // the test independent of how finely the file system stores times.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::hours(1));
    std::vector<Zo::ResourceKey> changed;
    EXPECT_EQ(database.Scan(&changed), 1);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], (Zo::ResourceKey{0x21, 0x30, 0x10}));
    std::filesystem::remove(path);
    EXPECT_EQ(database.UpdateFile(u"0x00000010!0x00000021.0x00000030", nullptr, 0), 1) << "a vanished file leaves";
    EXPECT_EQ(database.GetKeys(nullptr, nullptr), 1u);
    database.Close();
}

} // namespace

namespace {

// Saves the record over and over, each save a whole new content of one letter, until killed.
[[noreturn]] void SaveForever(const std::u16string& folder, const Zo::ResourceKey& key, size_t size)
{
    DatabaseDirectoryFiles database;
    database.SetPath(folder.c_str());
    database.Init();
    // This runs in a forked child, so it leaves by _exit: a normal exit could run cleanup copied
    // from the parent. The codes 2 and 3 tell the parent which open failed.
    if (!database.Open(3, 6, false))
        _exit(2);
    std::string block(size, 'a');
    for (uint32_t n = 0;; ++n) {
        IDatabaseRecord* record = nullptr;
        if (!database.OpenRecord(key, &record, 3, 2, true, nullptr))
            _exit(3);
        // Neighbouring saves differ in their letter (n = 0 gives 'a', 27 gives 'b'), so a file
        // mixing the two shows up as unequal bytes.
        std::fill(block.begin(), block.end(), char('a' + n % 26));
        // In pieces, as a model save writes its sections.
        for (size_t at = 0; at < size; at += 4096)
            record->GetStream()->Write(block.data() + at, uint32_t(std::min<size_t>(4096, size - at)));
        record->Close();
        record->Release();
    }
}

} // namespace

// A save that a kill cuts at any moment leaves the record's old contents or its new ones, never
// a mix or a cut file, and the killed writer's temporary file is cleared by the next opening.
TEST_F(DatabaseDirectoryFilesTest, AKilledSaveLeavesTheOldOrTheNewRecordWhole)
{
    // 256 KiB makes 64 pieces of 4096 bytes per save, leaving many points where a kill can land
    // between writes.
    constexpr size_t kSize = 256 * 1024;
    const Zo::ResourceKey key{0x20, 0x30, 0x10};
    const std::string name = "data/sub/folder/0x00000010!0x00000020.0x00000030";
    mScratch.WriteFile(name, std::string(kSize, 'z'));
    // The fixed seed repeats the same delays on each run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 random(20261228);
    int cut = 0;
    for (int round = 0; round < 100; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveForever(mScratch.Wide("data/sub/folder"), key, kSize);
        // Kill points spread over several saves (each takes about a millisecond or more).
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        // Reaping the child first ensures that the writer is gone before the file is read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with " << WEXITSTATUS(status);
        // The file is not reset between rounds, so each child starts from what the previous kill
        // left.
        const std::string contents = mScratch.ReadFile(name);
        // The size is compared first, so an empty file never reaches contents[0].
        const bool whole = contents.size() == kSize &&
                           std::all_of(contents.begin(), contents.end(), [&](char c) { return c == contents[0]; });
        cut += !whole;
    }
    EXPECT_EQ(cut, 0) << "records left cut or mixed by a kill";

    // Opened after the last child has ended, so temporary files found now belong to dead writers.
    DatabaseDirectoryFiles database;
    Open(database, 3);
    size_t left = 0;
    // rfind with position 0 tests for a prefix: it gives 0 just when the name starts with that
    // text.
    for (const auto& entry : std::filesystem::directory_iterator(mScratch / "data/sub/folder"))
        left += entry.path().filename().string().rfind(".qmpart-", 0) == 0;
    EXPECT_EQ(left, 0u) << "the killed writers' temporary files are removed";
    EXPECT_EQ(database.GetKeys(nullptr, nullptr), 1u);
    database.Close();
}

// Until its last close a writer's record keeps its old contents on disk, and a writer opened
// without emptying starts from them.
TEST_F(DatabaseDirectoryFilesTest, AWriterReplacesTheFileOnlyAtItsClose)
{
    mScratch.WriteFile("data/sub/folder/0x00000010!0x00000020.0x00000030", "old contents");
    DatabaseDirectoryFiles database;
    Open(database, 3);
    const Zo::ResourceKey key{0x20, 0x30, 0x10};
    IDatabaseRecord* record = nullptr;
    // This open empties the record: 3 bytes replace the former 12, with no tail of the old text
    // left.
    ASSERT_TRUE(database.OpenRecord(key, &record, 3, 2, true, nullptr));
    ASSERT_TRUE(record->GetStream()->Write("new", 3));
    EXPECT_EQ(mScratch.ReadFile("data/sub/folder/0x00000010!0x00000020.0x00000030"), "old contents");
    EXPECT_TRUE(record->Close());
    record->Release();
    EXPECT_EQ(mScratch.ReadFile("data/sub/folder/0x00000010!0x00000020.0x00000030"), "new");

    // Opened without emptying, a writer starts from the record's contents.
    ASSERT_TRUE(database.OpenRecord(key, &record, 3, 3, true, nullptr));
    // Position 3 is the end of "new"; adding "er" yields "newer" only if the writer began with the
    // existing bytes.
    ASSERT_TRUE(record->GetStream()->SetPosition(3));
    ASSERT_TRUE(record->GetStream()->Write("er", 2));
    EXPECT_TRUE(record->Close());
    record->Release();
    EXPECT_EQ(mScratch.ReadFile("data/sub/folder/0x00000010!0x00000020.0x00000030"), "newer");
    database.Close();
}

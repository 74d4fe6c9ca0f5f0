/*
 * Tests rewriting a package without holes: which records move, when the rewrite is refused or
 * triggered by Flush, and what remains on disk when it fails. Compaction writes a temporary copy
 * beside the package and puts it in the package's place once complete, so many tests count the
 * files in the folder as well as reading the records back. Most start from MakeFragmented, whose
 * surviving contents Expected repeats. Failures are forced by a limit on stream writes, by cutting
 * the file from outside and by file locks.
 */
#include "app/resources/package/DatabasePackedFile.h"
#include "app/resources/package/PFIndexModifiable.h"

#include "app/resources/tests/PackageTestSupport.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

using namespace PackageTest;
using Zo::IO::kAccessFlagRead;
using Zo::IO::kAccessFlagReadWrite;

namespace {

// Packages are reference counted, so the smart pointer gives up its reference instead of deleting
// the object.
struct Released
{
    void operator()(IDatabase* database) const
    {
        if (database)
            database->Release();
    }
};
using PackagePtr = std::unique_ptr<DatabasePackedFile, Released>;

class PackageCompactionTest : public ::testing::Test
{
protected:
    // The write limit is static and shared by all streams. A test that stops at a failed assertion
    // would otherwise leave it active for the next one.
    void TearDown() override { Zo::IO::FileStream::SetWriteFailureAfter(-1); }

    std::u16string Path() const { return mDir.Wide("test.package"); }
    std::string File() const { return mDir.ReadFile("test.package"); }
    // Passing no record pointer fills in the record's info without leaving a record open, which
    // matters because an open record blocks compaction.
    RecordInfo Info(DatabasePackedFile* package, uint32_t instance)
    {
        RecordInfo info;
        EXPECT_TRUE(package->OpenRecord(Key(instance), nullptr, kAccessFlagRead, 6, false, &info));
        return info;
    }
    // A result of 1 means that just the package is there and no temporary copy was left.
    size_t FilesInFolder() const
    {
        return size_t(std::distance(std::filesystem::directory_iterator(mDir.Path()), {}));
    }

    // Records 1 to 8 (some compressed), then 2, 4 and 6 deleted and 3 rewritten: holes.
    void MakeFragmented()
    {
        PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
        ASSERT_TRUE(package);
        // Odd records are noise, which does not compress; even ones are runs of one letter, which
        // do. Both stored forms therefore go through the compaction.
        for (uint32_t i = 1; i <= 8; ++i)
            ASSERT_TRUE(WriteRecord(package.get(), Key(i), i % 2 ? Noise(400 + i, i) : std::string(2000 + i, 'c')));
        ASSERT_TRUE(package->Flush());
        for (uint32_t i : {2u, 4u, 6u})
            ASSERT_TRUE(package->DeleteRecord(Key(i)));
        // The new content has 900 bytes instead of 403, so it cannot go back into its old place.
        ASSERT_TRUE(WriteRecord(package.get(), Key(3), Noise(900, 33)));
        ASSERT_TRUE(package->Close());
    }
    // Must be kept in step with MakeFragmented: the sizes and noise seeds are repeated here.
    std::map<uint32_t, std::string> Expected() const
    {
        return {{1, Noise(401, 1)}, {3, Noise(900, 33)}, {5, Noise(405, 5)}, {7, Noise(407, 7)},
                {8, std::string(2008, 'c')}};
    }

    Zo::Test::ScratchDirectory mDir;
};

} // namespace

TEST_F(PackageCompactionTest, RecordsKeepTheirBytesAndOrderWithoutHoles)
{
    MakeFragmented();
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    // Makes sure that there are holes to remove; otherwise the checks below would prove nothing.
    ASSERT_GT(package->FreeSpace().FreeBytes(), 0u);
    std::vector<Zo::ResourceKey> order;
    package->GetKeysInFileOrder(order);
    std::map<uint32_t, RecordInfo> before;
    for (const auto& key : order)
        before[key.mInstance] = Info(package.get(), key.mInstance);

    ASSERT_TRUE(package->Compact());
    EXPECT_EQ(package->GetAccessFlags(), kAccessFlagReadWrite);
    EXPECT_EQ(package->FreeSpace().FreeBytes(), 0u);
    std::vector<Zo::ResourceKey> after;
    package->GetKeysInFileOrder(after);
    EXPECT_EQ(after, order);
    // The first record follows the 96-byte header, and each further one must start where the one
    // before it ends.
    uint64_t expectedOffset = 96;
    for (const auto& key : after)
    {
        const RecordInfo info = Info(package.get(), key.mInstance);
        EXPECT_EQ(info.mOffset, expectedOffset);
        // Same stored size and same code: the stored bytes are carried over and not compressed
        // anew.
        EXPECT_EQ(info.mStoredSize, before[key.mInstance].mStoredSize);
        EXPECT_EQ(info.mCompression, before[key.mInstance].mCompression);
        expectedOffset += info.mStoredSize;
    }
    EXPECT_EQ(Info(package.get(), 8).mCompression, kRecordCompressionTampak);
    EXPECT_EQ(Contents(package.get()), Expected());
    ASSERT_TRUE(package->Close());
    // Behind the data comes an index of a 16-byte prefix and five 20-byte entries, 116 bytes in
    // all.
    EXPECT_EQ(File().size(), expectedOffset + 16 + 5 * 20);
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(PackageCompactionTest, EmptyIndexCutsThePackageToItsHeader)
{
    MakeFragmented();
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    for (uint32_t i : {1u, 3u, 5u, 7u, 8u})
        ASSERT_TRUE(package->DeleteRecord(Key(i)));
    ASSERT_TRUE(package->Compact());
    // Without records not even an index is written.
    EXPECT_EQ(File().size(), 96u);
    EXPECT_EQ(package->GetAccessFlags(), kAccessFlagReadWrite);
    // The package must still take records after it has been cut down to its header.
    ASSERT_TRUE(WriteRecord(package.get(), Key(9), "nine"));
    ASSERT_TRUE(package->Close());
    package.reset(OpenPackage(Path(), kAccessFlagRead));
    ASSERT_TRUE(package);
    EXPECT_EQ(Contents(package.get()), (std::map<uint32_t, std::string>{{9, "nine"}}));
}

TEST_F(PackageCompactionTest, OpenRecordOrReadOnlyPackageIsNotCompacted)
{
    MakeFragmented();
    PackagePtr package(OpenPackage(Path(), kAccessFlagRead));
    ASSERT_TRUE(package);
    // Compaction needs a package opened for writing.
    EXPECT_FALSE(package->Compact());
    package.reset();
    package.reset(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    IDatabaseRecord* record = nullptr;
    ASSERT_TRUE(package->OpenRecord(Key(1), &record, kAccessFlagRead, 6, true, nullptr));
    // The open record alone prevents it, although the holes are the same as in the tests that do
    // compact.
    EXPECT_FALSE(package->NeedsCompaction());
    EXPECT_FALSE(package->Compact());
    record->Close();
    record->Release();
    // The refusal must leave the package usable for ordinary writes.
    ASSERT_TRUE(WriteRecord(package.get(), Key(10), "ten"));
    EXPECT_TRUE(package->Flush());
}

TEST_F(PackageCompactionTest, CopyThatLacksARecordNeverReplacesThePackage)
{
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    ASSERT_TRUE(WriteRecord(package.get(), Key(1), Noise(300, 1)));
    ASSERT_TRUE(WriteRecord(package.get(), Key(2), Noise(300, 2)));
    ASSERT_TRUE(package->Flush());
    ASSERT_TRUE(WriteRecord(package.get(), Key(3), Noise(300, 3))); // behind the first index
    ASSERT_TRUE(package->Close());
    package.reset(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    // Another program cuts the file inside record 3 while the package is open.
    std::filesystem::resize_file(mDir / "test.package", Info(package.get(), 3).mOffset + 10);
    // The index in memory still promises 300 bytes for record 3, but the file ends 10 bytes into
    // it. The copy cannot be completed.
    const std::string cut = File();
    EXPECT_FALSE(package->Compact());
    // The package stays as it was, byte for byte, and the unfinished copy is gone.
    EXPECT_EQ(File(), cut);
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(PackageCompactionTest, InterruptedCompactionLeavesAReadablePackage)
{
    MakeFragmented();
    const std::string original = File();
    // Each round allows one more write before streams begin to fail, starting with none.
    // Compaction is thus broken off at each successive write until a round succeeds.
    for (int64_t writes = 0;; ++writes)
    {
        // Each round starts from the same bytes, whatever the round before did to the file.
        mDir.WriteFile("test.package", original);
        PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
        ASSERT_TRUE(package);
        // Set after opening, so that just the writes of the compaction and the close are counted.
        Zo::IO::FileStream::SetWriteFailureAfter(writes);
        const bool compacted = package->Compact();
        package->Close(false);
        // Lifted before reopening, so the check sees what is on disk and not a new failure.
        Zo::IO::FileStream::SetWriteFailureAfter(-1);
        package.reset(OpenPackage(Path(), kAccessFlagRead));
        ASSERT_TRUE(package) << "after " << writes << " writes";
        // Whether the round failed or succeeded, all five records must be readable.
        EXPECT_EQ(Contents(package.get()), Expected()) << "after " << writes << " writes";
        EXPECT_EQ(FilesInFolder(), 1u) << "after " << writes << " writes";
        if (compacted)
        {
            EXPECT_LT(File().size(), original.size());
            break;
        }
        // Ends the loop should compaction never succeed.
        ASSERT_LT(writes, 100);
    }
}

TEST_F(PackageCompactionTest, FlushCompactsOnlyAboveTheRatio)
{
    // Record 1 of hole bytes at 96, record 2 up to 10,000; the first index (56 bytes) at
    // 10,000. Deleting record 1 and flushing leaves holes (96, hole) and (10000, 56) and the
    // new 36-byte index up to 10,092; a 10-byte record then takes 10 bytes of the second
    // hole. Holes of hole + 46 bytes in 10,092: 9.4 % with 904, 19.3 % with 1,904.
    struct Case
    {
        uint32_t hole;
        bool compacts;
    };
    for (const Case c : {Case{904, false}, Case{1904, true}})
    {
        PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
        ASSERT_TRUE(package);
        package->SetCompressRecords(false);
        ASSERT_TRUE(WriteRecord(package.get(), Key(1), Noise(c.hole, 1)));
        // Sized so that record 2 ends at 10,000 in both cases: with a hole of 904 it has 9,000
        // bytes, from 1,000 on.
        ASSERT_TRUE(WriteRecord(package.get(), Key(2), Noise(10000 - 96 - c.hole, 2)));
        ASSERT_TRUE(package->Flush());
        ASSERT_TRUE(package->DeleteRecord(Key(1)));
        ASSERT_TRUE(package->Flush());
        ASSERT_TRUE(WriteRecord(package.get(), Key(3), Noise(10, 3)));
        // Record 3 took the start of the place the first index had left, as the sums above assume.
        EXPECT_EQ(Info(package.get(), 3).mOffset, 10000u);
        ASSERT_TRUE(package->Flush());
        // The offset of record 2 tells whether Flush compacted. With 1,904 it moves from 2,000 to
        // 96; with 904 it stays at 1,000.
        EXPECT_EQ(Info(package.get(), 2).mOffset, c.compacts ? 96u : 96u + c.hole) << c.hole;
        ASSERT_TRUE(package->Close());
        // The second case needs a new package and not the records of the first.
        std::filesystem::remove(mDir / "test.package");
    }
}

TEST_F(PackageCompactionTest, EmbeddedPackageKeepsWhatPrecedesIt)
{
    MakeFragmented();
    uint8_t marker[kEmbeddedStartMarkerSize];
    EmbeddedStartMarker(marker);
    const std::string file = std::string(300, 'p') + std::string(reinterpret_cast<const char*>(marker), sizeof marker) + File();
    mDir.WriteFile("test.package", file);
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    // 300 filler bytes and a 16-byte marker come before the package.
    EXPECT_EQ(package->PackageStart(), 316u);
    // Replacing the file with a compacted copy would lose what comes before the package, so
    // compaction is refused and the file must stay identical.
    EXPECT_FALSE(package->Compact());
    ASSERT_TRUE(package->Close());
    EXPECT_EQ(File(), file);
}

TEST_F(PackageCompactionTest, CopiesLeftByADeadCompactionGoAtTheNextOpenForWriting)
{
    MakeFragmented();
    // A copy of this package that nobody holds (its writer was killed), one that a live
    // compaction holds, another package's copy and an unrelated file.
    const char* stale = "TempDBPF_test.package_Q7ZK2M.tmp";
    const char* live = "TempDBPF_test.package_LIVE01.tmp";
    const char* other = "TempDBPF_other.package_Q7ZK2M.tmp";
    const char* unrelated = "TempDBPF_.tmp";
    for (const char* name : {stale, live, other, unrelated})
        mDir.WriteFile(name, "partial copy");
    // A lock on the copy is what marks its writer as alive. flock locks belong to the open file
    // description, so this one conflicts with the package's own attempt even inside one process.
    // LOCK_NB makes the call fail at once instead of waiting.
    const int held = ::open((mDir.Path() + "/" + live).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    // Reading does not touch them.
    PackagePtr package(OpenPackage(Path(), kAccessFlagRead));
    ASSERT_TRUE(package);
    package.reset();
    EXPECT_TRUE(std::filesystem::exists(mDir.Path() + "/" + stale));

    package.reset(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    // Goes because its name carries this package's name and nobody holds a lock on it. The three
    // files below each miss one of these conditions.
    EXPECT_FALSE(std::filesystem::exists(mDir.Path() + "/" + stale));
    for (const char* name : {live, other, unrelated})
        EXPECT_TRUE(std::filesystem::exists(mDir.Path() + "/" + name)) << name;
    EXPECT_EQ(Contents(package.get()), Expected());
    ::close(held);

    // A compaction of its own leaves no copy behind, and its reopening takes the copy that
    // is no longer held.
    ASSERT_TRUE(package->Compact());
    package.reset();
    // The lock ended with the close above, so this copy now counts as abandoned as well.
    EXPECT_FALSE(std::filesystem::exists(mDir.Path() + "/" + live));
    EXPECT_EQ(FilesInFolder(), 3u); // the package, the other package's copy, the unrelated file
}

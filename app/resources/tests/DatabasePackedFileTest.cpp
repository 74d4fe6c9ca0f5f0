/*
 * Tests of the package file format and of the record streams on top of it, run against real files
 * in a scratch directory. A typical test writes records through a package, closes it, then checks
 * the raw bytes of the file or opens it again and compares its contents. The header words checked
 * by offset are the record count at 36, the index size at 44 and the index position at 64. Several
 * tests make file writes fail through a counter shared by the whole process, so that counter has
 * to be switched off again before anything else writes. Records and packages are reference
 * counted, and a package has to be closed before its file is opened for writing again.
 */
#include "app/resources/package/DatabaseBigPackedFile.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "app/resources/package/PFIndexModifiable.h"
#include "app/resources/package/PFRecordRead.h"
#include "app/resources/package/PFRecordWrite.h"

#include "app/resources/tests/PackageTestSupport.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace PackageTest;
using Zo::IO::kAccessFlagRead;
using Zo::IO::kAccessFlagReadWrite;

namespace {

// Gtest builds a new fixture for each test, so each one starts with its own scratch directory. A
// test's local packages are destroyed before the fixture, and so are released while the directory
// member still exists.
class PackageFileTest : public ::testing::Test
{
protected:
    // The failure counter is static and outlives a test. A failed ASSERT returns from the middle
    // of a test and can skip the line that switches the counter off, so it is reset here as well;
    // -1 means no failure is injected.
    void TearDown() override { Zo::IO::FileStream::SetWriteFailureAfter(-1); }

    std::u16string Path(const char* name = "test.package") const { return mDir.Wide(name); }
    std::string File(const char* name = "test.package") const { return mDir.ReadFile(name); }

    // A package with records 1 to count, each content "record <n>" repeated n times.
    void MakePackage(uint32_t count, const char* name = "test.package")
    {
        DatabasePackedFile* package = OpenPackage(Path(name), kAccessFlagReadWrite);
        // The ASSERT macros leave the enclosing function with a plain return, so this helper has
        // to return void. They end only the helper: the failure is recorded, but the calling test
        // runs on.
        ASSERT_NE(package, nullptr);
        for (uint32_t i = 1; i <= count; ++i)
            ASSERT_TRUE(WriteRecord(package, Key(i), Content(i)));
        // Close writes the index and reports whether that worked, while Release merely gives up
        // the reference. Checking Close here keeps a failed setup from looking like a failure of
        // the feature under test.
        ASSERT_TRUE(package->Close());
        package->Release();
    }
    // The length grows with the record number, so mixed-up records differ in size as well as in
    // text. Content(3) is "record 3;" three times, 27 bytes. The largest one used here,
    // Content(5), has 45 bytes and stays under the 50 at which compression starts, so these
    // records are stored raw.
    static std::string Content(uint32_t i)
    {
        std::string text;
        for (uint32_t n = 0; n < i; ++n)
            text += "record " + std::to_string(i) + ";";
        return text;
    }

    Zo::Test::ScratchDirectory mDir;
};

// Lets a unique_ptr hold a counted object by calling Release where it would otherwise delete. The
// pointer takes over one existing reference: OpenPackage hands one out, but a package made with
// new needs an AddRef first to balance this Release.
struct Released
{
    void operator()(IDatabase* database) const
    {
        if (database)
            database->Release();
    }
};
using PackagePtr = std::unique_ptr<DatabasePackedFile, Released>;

} // namespace

TEST_F(PackageFileTest, EmptyFileBecomesAHeaderOnlyPackageWhenWritten)
{
    mDir.WriteFile("empty.package", "");
    // Read access cannot turn an empty file into a package, so the open fails. The same file
    // opened for reading and writing just below succeeds and gets its header.
    EXPECT_EQ(OpenPackage(Path("empty.package"), kAccessFlagRead), nullptr);

    PackagePtr package(OpenPackage(Path("empty.package"), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    EXPECT_TRUE(package->Close());
    const std::string bytes = File("empty.package");
    ASSERT_EQ(bytes.size(), 96u);
    // The length is passed explicitly because the expected text contains zero bytes, at which a
    // plain C string would end. The eight bytes are the four-letter tag and the version 3 as a
    // little-endian word.
    EXPECT_EQ(bytes.substr(0, 8), std::string("DBPF\3\0\0\0", 8));
    EXPECT_EQ(Get32(bytes, 60), 3u);
    // No record was written, so the count is 0 and the index position stays 0 too. A package whose
    // last record was deleted looks different: it has an index of 8 bytes.
    EXPECT_EQ(Get32(bytes, 36), 0u);
    EXPECT_EQ(Get32(bytes, 64), 0u);

    // A new file read back validates: offset 0 < 96 and 0 + 0 <= 96.
    PackagePtr again(OpenPackage(Path("empty.package"), kAccessFlagRead));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetKeys(nullptr, nullptr), 0u);
}

TEST_F(PackageFileTest, NewBigPackageIsItsHundredAndTwentyByteHeader)
{
    // The last argument selects the big format, which has its own tag, version 2 and a header of
    // 120 bytes instead of 96. The checks below therefore use other offsets than those for a
    // normal package.
    PackagePtr package(OpenPackage(Path("big.package"), kAccessFlagReadWrite, 0xFFFFFFFFu, true));
    ASSERT_TRUE(package);
    EXPECT_EQ(package->GetType(), DatabaseBigPackedFile::kType);
    EXPECT_TRUE(package->Close());
    const std::string bytes = File("big.package");
    ASSERT_EQ(bytes.size(), 120u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("DBBF\2\0\0\0", 8));
    EXPECT_EQ(Get32(bytes, 52), 3u);

    package.reset(OpenPackage(Path("big.package"), kAccessFlagReadWrite, 0xFFFFFFFFu, true));
    ASSERT_TRUE(package);
    ASSERT_TRUE(WriteRecord(package.get(), Key(9), Noise(3000, 9)));
    // reset evaluates its argument first, so the next package is opened while the old object still
    // exists. The old one has to be closed by then; an open writer keeps the file locked against a
    // second one.
    ASSERT_TRUE(package->Close());
    package.reset(OpenPackage(Path("big.package"), kAccessFlagRead, 0xFFFFFFFFu, true));
    ASSERT_TRUE(package);
    EXPECT_EQ(ReadRecord(package.get(), Key(9)), Noise(3000, 9));
}

TEST_F(PackageFileTest, RecordsRoundTripAndTheIndexIsShared)
{
    MakePackage(3);
    const std::string bytes = File();
    const uint32_t indexOffset = Get32(bytes, 64);
    EXPECT_EQ(Get32(bytes, 36), 3u);
    // The index starts with 16 bytes, a flags word and three words shared by all records, followed
    // by 20 bytes for each record. For three records that is 16 + 60 = 76 bytes.
    EXPECT_EQ(Get32(bytes, 44), 16u + 3 * 20u);
    // Flags 7 has the three lowest bits set, one for each word that is stored once at the front of
    // the index and not repeated in the entries. The next two checks read the first two of those
    // shared words.
    EXPECT_EQ(Get32(bytes, indexOffset), 7u);
    EXPECT_EQ(Get32(bytes, indexOffset + 4), 0x1234u);
    EXPECT_EQ(Get32(bytes, indexOffset + 8), 0x55u);

    PackagePtr package(OpenPackage(Path(), kAccessFlagRead));
    ASSERT_TRUE(package);
    const auto contents = Contents(package.get());
    EXPECT_EQ(contents, (std::map<uint32_t, std::string>{{1, Content(1)}, {2, Content(2)}, {3, Content(3)}}));
}

TEST_F(PackageFileTest, CorruptPackageIsNeverOverwritten)
{
    MakePackage(2);
    std::string damaged = File();
    const uint32_t indexOffset = Get32(damaged, 64);
    // Only the lowest byte of the flags word changes, from 7 to 3. The header stays intact, so the
    // refusal has to come from checking the index itself.
    damaged[indexOffset] = 3; // flags without bit 2
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"not a package", std::string(300, 'x')},
        {"newer version", [&] { std::string b = File(); b[4] = 4; return b; }()},
        {"bad index", damaged},
        {"short file", File().substr(0, 60)},
    };
    // Each case fails at a different point: the tag, the version (4 where 3 is current), the index
    // flags, and a file of 60 bytes that is shorter than the 96-byte header.
    for (const Case& c : cases)
    {
        mDir.WriteFile("bad.package", c.bytes);
        EXPECT_EQ(OpenPackage(Path("bad.package"), kAccessFlagRead), nullptr) << c.name;
        // Opening for writing is the risky mode, since it turns an empty file into a new package.
        // A file that has content but does not validate must not take that path, or its bytes
        // would be replaced by a fresh header; the next line compares them all.
        EXPECT_EQ(OpenPackage(Path("bad.package"), kAccessFlagReadWrite), nullptr) << c.name;
        EXPECT_EQ(File("bad.package"), c.bytes) << c.name;
    }
}

TEST_F(PackageFileTest, IndexThatCannotHoldItsCountIsRefused)
{
    MakePackage(2);
    std::string bytes = File();
    // The count is little-endian, so 0xE8 and 3 give 0x3E8 = 1000. Entries of 20 bytes would need
    // 16 + 1000 * 20 = 20016 bytes, while the index of two records has 16 + 40 = 56. Trusting the
    // count would read far past the end of the index.
    bytes[36] = char(0xE8); // count 1000 with an index of 56 bytes
    bytes[37] = 3;
    mDir.WriteFile("bad.package", bytes);
    EXPECT_EQ(OpenPackage(Path("bad.package"), kAccessFlagRead), nullptr);
}

TEST_F(PackageFileTest, CompressionRuleAtFiftyBytes)
{
    // 24 distinct bytes, a copy of the first k, then fresh bytes up to 50. With k = 14:
    // header 5 + literal command 1 + 24 + copy command 3 + literal command 1 + 12 + end 1 =
    // 47 bytes (0.94): kept compressed. With k = 13 the 13 fresh bytes take 12 in a literal
    // command and 1 in the end command: 48 bytes (0.96): stored raw.
    auto pattern = [](uint32_t k) {
        std::string text;
        for (uint32_t i = 0; i < 24; ++i)
            text.push_back(char(100 + i));
        text += text.substr(0, k);
        while (text.size() < 50)
            text.push_back(char(200 + text.size()));
        return text;
    };
    struct Case
    {
        std::string content;
        uint16_t code;
        uint32_t stored;
    };
    // The 49 zero bytes would compress very well, yet they are stored raw with code 0 because they
    // are one byte short of the 50 at which compression is tried. The other two cases have exactly
    // 50 bytes and lie on either side of the size ratio that decides.
    const Case cases[] = {
        {std::string(49, '\0'), 0, 49},
        {pattern(14), kRecordCompressionTampak, 47},
        {pattern(13), 0, 50},
    };
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    uint32_t instance = 1;
    for (const Case& c : cases)
    {
        ASSERT_TRUE(WriteRecord(package.get(), Key(instance), c.content));
        RecordInfo info;
        // With a null record pointer, OpenRecord opens nothing and just fills in the entry's data.
        // In this form it also succeeds for a compressed record although the fifth argument is
        // false.
        ASSERT_TRUE(package->OpenRecord(Key(instance), nullptr, kAccessFlagRead, 6, false, &info));
        EXPECT_EQ(info.mCompression, c.code) << instance;
        EXPECT_EQ(info.mStoredSize, c.stored) << instance;
        EXPECT_EQ(info.mMemorySize, c.content.size()) << instance;
        EXPECT_EQ(ReadRecord(package.get(), Key(instance)), c.content);
        ++instance;
    }
}

TEST_F(PackageFileTest, CompressedRecordsNeedAllowLoad)
{
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    ASSERT_TRUE(WriteRecord(package.get(), Key(1), std::string(5000, 'a')));
    IDatabaseRecord* record = nullptr;
    // 5000 equal bytes are stored compressed, and with the fifth argument false such a record is
    // not handed out for reading. A caller that passes false must be ready for this refusal even
    // though the key exists.
    EXPECT_FALSE(package->OpenRecord(Key(1), &record, kAccessFlagRead, 6, false, nullptr));
    EXPECT_EQ(ReadRecord(package.get(), Key(1)), std::string(5000, 'a'));
    // Opened for writing (not truncating), the record starts from its decoded content.
    ASSERT_TRUE(package->OpenRecord(Key(1), &record, kAccessFlagReadWrite, 4, true, nullptr));
    EXPECT_EQ(record->GetStream()->GetSize(), 5000u);
    record->GetStream()->SetPosition(0, Zo::IO::kPositionTypeEnd);
    record->GetStream()->Write("b", 1);
    EXPECT_TRUE(record->Close());
    record->Release();
    EXPECT_EQ(ReadRecord(package.get(), Key(1)), std::string(5000, 'a') + "b");
}

TEST_F(PackageFileTest, OverstatedDecodedSizeIsRefusedWithoutAllocating)
{
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    // A valid 50-byte stream whose entry claims 4 GiB once decoded.
    const std::string zeros(5000, '\0');
    // WriteRawRecord stores the bytes and the claimed decoded size as given, which is how a test
    // gets an entry that contradicts its data. The claim 0xFFFFFFF0 is 16 bytes short of 4 GiB.
    ASSERT_TRUE(package->WriteRawRecord(Key(1), "\x10\xFB\0\0\x01\xFC", 6, 0xFFFFFFF0u, kRecordCompressionTampak));
    ASSERT_TRUE(package->Close());
    package.reset(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    // ReadRecord returns "<missing>" when the record cannot be opened, which keeps a refusal
    // distinct from a record that is present but empty.
    EXPECT_EQ(ReadRecord(package.get(), Key(1)), "<missing>");
    IDatabaseRecord* record = nullptr;
    // Opening for writing without truncating starts from the decoded content, so it has to apply
    // the same size check as reading. Otherwise the false size would be met on this path instead.
    EXPECT_FALSE(package->OpenRecord(Key(1), &record, kAccessFlagReadWrite, 4, true, nullptr));
}

TEST_F(PackageFileTest, CompressedRecordsThatCannotBeDecodedAreNeverEmptyRecords)
{
    // Stored bytes that are no compressed stream, and a valid stream under a decoded size
    // far above what it expands to; an empty record beside them stays an empty record.
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    const std::string junk(64, '\xFF');
    ASSERT_TRUE(package->WriteRawRecord(Key(1), junk.data(), uint32_t(junk.size()), 200, kRecordCompressionTampak));
    ASSERT_TRUE(package->WriteRawRecord(Key(2), "\x10\xFB\0\0\x01\xFC", 6, 0x7FFFFFF0u, kRecordCompressionTampak));
    ASSERT_TRUE(WriteRecord(package.get(), Key(3), ""));
    ASSERT_TRUE(package->Close());
    package.reset(OpenPackage(Path(), kAccessFlagRead));
    ASSERT_TRUE(package);
    for (uint32_t instance : {1u, 2u}) {
        SCOPED_TRACE(instance);
        IDatabaseRecord* record = nullptr;
        // The fifth argument is true here, so the refusal comes from the failed decoding and not
        // from a caller that did not allow loading. The output pointer must stay null, since a
        // caller might otherwise use or release it.
        EXPECT_FALSE(package->OpenRecord(Key(instance), &record, kAccessFlagRead, 6, true, nullptr));
        EXPECT_EQ(record, nullptr);

        // A reader made over the entry directly reports the damage on every call.
        const RecordInfo* info = package->Index()->Find(Key(instance));
        ASSERT_NE(info, nullptr);
        // This goes around OpenRecord, which would refuse the entry, to reach the reader's own
        // error handling. AddRef takes the test's reference and the Release at the end of the loop
        // gives it back.
        auto* reader = new PFRecordRead(package.get(), Key(instance), *info);
        reader->AddRef();
        char buffer[16];
        EXPECT_EQ(reader->GetStream()->Read(buffer, sizeof buffer), Zo::IO::kSizeTypeError);
        EXPECT_EQ(reader->GetStream()->GetState(), -1);
        // The second read matters: after a failed load the reader must not pass for a stream that
        // has merely reached its end, where a read would give 0 bytes instead of the error value.
        EXPECT_EQ(reader->GetStream()->Read(buffer, sizeof buffer), Zo::IO::kSizeTypeError);
        reader->Release();
    }
    // The empty record must read as "" and not as "<missing>". Together with the two refusals
    // above, this shows that size 0 is a valid state of its own and not a sign of damage.
    EXPECT_EQ(ReadRecord(package.get(), Key(3)), "");
}

TEST_F(PackageFileTest, StreamConflictsAndDeletes)
{
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    ASSERT_TRUE(WriteRecord(package.get(), Key(1), Noise(100, 1)));
    IDatabaseRecord* reader = nullptr;
    IDatabaseRecord* other = nullptr;
    ASSERT_TRUE(package->OpenRecord(Key(1), &reader, kAccessFlagRead, 6, true, nullptr));
    // An open reader blocks both a writer and a delete of the same key, because either could give
    // away the space it still reads from. Closing the reader lifts the block; the later Release
    // only frees the object.
    EXPECT_FALSE(package->OpenRecord(Key(1), &other, kAccessFlagReadWrite, 4, true, nullptr));
    EXPECT_FALSE(package->DeleteRecord(Key(1)));
    EXPECT_EQ(package->CountOpenRecords(Key(1)), 1);
    EXPECT_TRUE(reader->Close());
    EXPECT_FALSE(reader->Close()); // the second close does not reach the package
    reader->Release();

    IDatabaseRecord* writer = nullptr;
    ASSERT_TRUE(package->OpenRecord(Key(1), &writer, kAccessFlagReadWrite, 4, true, nullptr));
    // The exclusion works the other way round too: while a writer is open no reader gets in, so
    // nobody sees content that is only half written.
    EXPECT_FALSE(package->OpenRecord(Key(1), &other, kAccessFlagRead, 6, true, nullptr));
    EXPECT_TRUE(writer->Close());
    writer->Release();
    EXPECT_TRUE(package->DeleteRecord(Key(1)));
    EXPECT_FALSE(package->OpenRecord(Key(1), nullptr, kAccessFlagRead, 6, true, nullptr));

    // A write record closed without content leaves the key with size 0.
    ASSERT_TRUE(package->OpenRecord(Key(2), &writer, kAccessFlagReadWrite, 2, false, nullptr));
    EXPECT_TRUE(writer->Close());
    writer->Release();
    RecordInfo info;
    ASSERT_TRUE(package->OpenRecord(Key(2), nullptr, kAccessFlagRead, 6, false, &info));
    EXPECT_EQ(info.mStoredSize, 0u);

    // A read-only package refuses writing.
    ASSERT_TRUE(package->Close());
    package.reset(OpenPackage(Path(), kAccessFlagRead));
    EXPECT_FALSE(package->OpenRecord(Key(3), &writer, kAccessFlagReadWrite, 4, false, nullptr));
    EXPECT_FALSE(package->DeleteRecord(Key(2)));
}

TEST_F(PackageFileTest, ReadWindowAndLoadedRecords)
{
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    for (uint32_t size : {512u, 513u, 600u})
        ASSERT_TRUE(WriteRecord(package.get(), Key(size), Noise(size, size)));
    // Returns how a reader of the given size gets its bytes. The one-byte read is needed because
    // the choice is carried out on first use: before that, a small record still reports kToLoad.
    auto loadState = [&](uint32_t size) {
        IDatabaseRecord* record = nullptr;
        EXPECT_TRUE(package->OpenRecord(Key(size), &record, kAccessFlagRead, 6, false, nullptr));
        char byte;
        record->GetStream()->Read(&byte, 1);
        const auto state = static_cast<PFRecordRead*>(record)->GetLoadState();
        record->Close();
        record->Release();
        return state;
    };
    // The limit is inclusive: 512 bytes are loaded whole into memory, while 513 are read from the
    // file in parts. The 600-byte record used below takes the second path.
    EXPECT_EQ(loadState(512), PFRecordRead::kLoaded);
    EXPECT_EQ(loadState(513), PFRecordRead::kFromFile);

    IDatabaseRecord* record = nullptr;
    ASSERT_TRUE(package->OpenRecord(Key(600), &record, kAccessFlagRead, 6, false, nullptr));
    Zo::IO::IStream* stream = record->GetStream();
    const std::string expected = Noise(600, 600);
    char buffer[600];
    ASSERT_EQ(stream->Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), expected.substr(0, 4));
    // A position outside the record is clamped and still reported as success: 4 - 10 gives 0, and
    // 1000 gives 600, the end. Callers cannot use the return value to detect that they asked for
    // too much.
    EXPECT_TRUE(stream->SetPosition(-10, Zo::IO::kPositionTypeCurrent));
    EXPECT_EQ(stream->GetPosition(Zo::IO::kPositionTypeBegin), 0);
    EXPECT_TRUE(stream->SetPosition(1000, Zo::IO::kPositionTypeBegin));
    EXPECT_EQ(stream->GetPosition(Zo::IO::kPositionTypeBegin), 600);
    EXPECT_TRUE(stream->SetPosition(-10, Zo::IO::kPositionTypeEnd));
    EXPECT_EQ(stream->GetPosition(Zo::IO::kPositionTypeBegin), 590);
    EXPECT_EQ(stream->GetAvailable(), 10u);
    // A read across the end returns what is left, here 10 of the 100 bytes asked for, and not an
    // error. The next read goes back to 100 and takes the remaining 500 bytes in one call.
    ASSERT_EQ(stream->Read(buffer, 100), 10u);
    EXPECT_EQ(std::string(buffer, 10), expected.substr(590));
    stream->SetPosition(100, Zo::IO::kPositionTypeBegin);
    ASSERT_EQ(stream->Read(buffer, 500), 500u);
    EXPECT_EQ(std::string(buffer, 500), expected.substr(100));
    // After Detach the stream object can still be called but has no package behind it, so reads
    // give the error value and seeks fail. The record then needs only its Release, with no Close.
    record->Detach();
    EXPECT_EQ(stream->Read(buffer, 1), Zo::IO::kSizeTypeError);
    EXPECT_FALSE(stream->SetPosition(0, Zo::IO::kPositionTypeBegin));
    record->Release();
}

TEST_F(PackageFileTest, SecondReaderSharesTheLoadedBytes)
{
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    ASSERT_TRUE(WriteRecord(package.get(), Key(1), "abcdef"));
    IDatabaseRecord* first = nullptr;
    IDatabaseRecord* second = nullptr;
    ASSERT_TRUE(package->OpenRecord(Key(1), &first, kAccessFlagRead, 6, false, nullptr));
    char buffer[8];
    ASSERT_EQ(first->GetStream()->Read(buffer, 3), 3u);
    ASSERT_TRUE(package->OpenRecord(Key(1), &second, kAccessFlagRead, 6, false, nullptr));
    EXPECT_EQ(package->CountOpenRecords(Key(1)), 2);
    // The readers share bytes but not positions. The first one stands at 3, yet the second starts
    // at 0 and gets all 6 bytes of the 8 asked for; afterwards the first still has its own last 3
    // to read.
    ASSERT_EQ(second->GetStream()->Read(buffer, 8), 6u);
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
    ASSERT_EQ(first->GetStream()->Read(buffer, 8), 3u);
    EXPECT_EQ(std::string(buffer, 3), "def");
    for (IDatabaseRecord* record : {first, second})
    {
        EXPECT_TRUE(record->Close());
        record->Release();
    }
}

TEST_F(PackageFileTest, SpaceOfCommittedRecordsIsReusedOnlyAfterFlush)
{
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    ASSERT_TRUE(WriteRecord(package.get(), Key(1), Noise(300, 1)));
    RecordInfo first, second;
    package->OpenRecord(Key(1), nullptr, kAccessFlagRead, 6, false, &first);
    // Written and rewritten between two flushes: the space is reused at once.
    ASSERT_TRUE(WriteRecord(package.get(), Key(1), Noise(300, 2)));
    package->OpenRecord(Key(1), nullptr, kAccessFlagRead, 6, false, &second);
    EXPECT_EQ(second.mOffset, first.mOffset);
    ASSERT_TRUE(package->Flush());
    // Committed: its block stays untouched until the next flush.
    ASSERT_TRUE(WriteRecord(package.get(), Key(1), Noise(300, 3)));
    package->OpenRecord(Key(1), nullptr, kAccessFlagRead, 6, false, &second);
    EXPECT_NE(second.mOffset, first.mOffset);
    // The old block waits in the deferred list under its file offset. The index on disk still
    // points to it, so overwriting it now would damage the last saved state if the program stopped
    // before the next flush.
    EXPECT_EQ(package->DeferredSpace().Holes().count(int64_t(first.mOffset)), 1u);
    ASSERT_TRUE(package->Flush());
    // Once the new index is on disk nothing refers to the old block, so the flush turns it into
    // ordinary free space. The next record of the same size then lands at exactly that offset.
    EXPECT_EQ(package->DeferredSpace().HoleCount(), 0u);
    ASSERT_TRUE(WriteRecord(package.get(), Key(2), Noise(300, 4)));
    package->OpenRecord(Key(2), nullptr, kAccessFlagRead, 6, false, &second);
    EXPECT_EQ(second.mOffset, first.mOffset);
}

TEST_F(PackageFileTest, CloseReportsAFailedFlush)
{
    MakePackage(2);
    const std::string before = File();
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    ASSERT_TRUE(WriteRecord(package.get(), Key(3), Noise(100, 3)));
    // With 0, the next write already fails. Record 3 was written before this point, so what fails
    // is saving the package at Close, and Close has to report it because the caller has no later
    // chance to find out.
    Zo::IO::FileStream::SetWriteFailureAfter(0);
    EXPECT_FALSE(package->Close());
    Zo::IO::FileStream::SetWriteFailureAfter(-1);
    package.reset(OpenPackage(Path(), kAccessFlagRead));
    ASSERT_TRUE(package);
    // The index on disk still lists the two old records. Bytes of record 3 may be in the file, but
    // without an index entry they do not count as a record.
    EXPECT_EQ(package->GetKeys(nullptr, nullptr), 2u);
}

TEST_F(PackageFileTest, FailedRewriteKeepsTheRecordWrittenSinceTheLastFlush)
{
    MakePackage(1);
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    ASSERT_TRUE(WriteRecord(package.get(), Key(2), Noise(300, 2)));
    RecordInfo before;
    ASSERT_TRUE(package->OpenRecord(Key(2), nullptr, kAccessFlagRead, 6, false, &before));
    // Not committed yet, so the rewrite gives its block back first; then the write fails.
    Zo::IO::FileStream::SetWriteFailureAfter(0);
    EXPECT_FALSE(WriteRecord(package.get(), Key(2), Noise(300, 3)));
    Zo::IO::FileStream::SetWriteFailureAfter(-1);
    RecordInfo after;
    ASSERT_TRUE(package->OpenRecord(Key(2), nullptr, kAccessFlagRead, 6, false, &after));
    // Offset and size must be the old ones again: the block given back for the rewrite has to be
    // reclaimed when the write fails. If it stayed free, the next record could be put over data
    // the index still refers to.
    EXPECT_EQ(after.mOffset, before.mOffset);
    EXPECT_EQ(after.mStoredSize, before.mStoredSize);
    EXPECT_EQ(ReadRecord(package.get(), Key(2)), Noise(300, 2));
    ASSERT_TRUE(package->Close());
    package.reset(OpenPackage(Path(), kAccessFlagRead));
    ASSERT_TRUE(package);
    EXPECT_EQ(Contents(package.get()), (std::map<uint32_t, std::string>{{1, Content(1)}, {2, Noise(300, 2)}}));
}

TEST_F(PackageFileTest, BusyPackageKeepsItsRecordsReserved)
{
    MakePackage(3);
    // A busy package carries the tag "BUSY" in its first four bytes while it is open, and Close
    // puts "DBPF" back. The old records must be known as occupied from the start, or record 4
    // could be placed over one of them; the comparison of all four contents at the end would show
    // that.
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite, DatabasePackedFile::kOptionBusy |
                                                                     DatabasePackedFile::kOptionTrackFreeSpace));
    ASSERT_TRUE(package);
    EXPECT_EQ(File().substr(0, 4), "BUSY");
    ASSERT_TRUE(WriteRecord(package.get(), Key(4), Noise(200, 4)));
    ASSERT_TRUE(package->Close());
    EXPECT_EQ(File().substr(0, 4), "DBPF");
    package.reset(OpenPackage(Path(), kAccessFlagRead));
    ASSERT_TRUE(package);
    EXPECT_EQ(Contents(package.get()), (std::map<uint32_t, std::string>{
                                           {1, Content(1)}, {2, Content(2)}, {3, Content(3)}, {4, Noise(200, 4)}}));
}

TEST_F(PackageFileTest, PackageStopsAtTwoGiB)
{
    // One sparse record fills the file up to just below 2 GiB; the index lies behind it.
    const uint32_t indexOffset = 0x7FFFFF00u;
    Bytes bytes(96, 0);
    std::memcpy(bytes.data(), "DBPF", 4);
    Set32(bytes, 4, 3);
    Set32(bytes, 36, 1);
    Set32(bytes, 44, 36);
    Set32(bytes, 60, 3);
    Set32(bytes, 64, indexOffset);
    Bytes index;
    // An index for one record: flags 7 and three shared words, then instance 1, offset 96, the
    // stored size with its top bit set, the decoded size, and a last word. These 9 words make the
    // 36 bytes announced in the header at offset 44.
    for (uint32_t word : {7u, 0x1234u, 0x55u, 0u, 1u, 96u, 0x80000000u | (indexOffset - 96), indexOffset - 96, 0x10000u})
        Put32(index, word);
    const std::string path = mDir / "huge.package";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Extending the file leaves a gap that reads as zeros, so the test need not write 2 GiB. It
    // has to happen before the index is appended, because append mode writes at the current end,
    // which is then exactly indexOffset.
    std::filesystem::resize_file(path, indexOffset);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(index.data()), std::streamsize(index.size()));
    }
    PackagePtr package(OpenPackage(Path("huge.package"), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    // 0x7FFFFF24 + 300 would pass 2^31: refused, and nothing changes.
    EXPECT_FALSE(WriteRecord(package.get(), Key(2), Noise(300, 2)));
    RecordInfo refused;
    package->OpenRecord(Key(2), nullptr, kAccessFlagRead, 6, false, &refused);
    EXPECT_EQ(refused.mStoredSize, 0u);
    // A rewrite that does not fit leaves the record as it was, written since the last flush or
    // on disk.
    ASSERT_TRUE(WriteRecord(package.get(), Key(3), "eight by"));
    EXPECT_FALSE(WriteRecord(package.get(), Key(3), Noise(300, 3)));
    EXPECT_EQ(ReadRecord(package.get(), Key(3)), "eight by");
    EXPECT_FALSE(WriteRecord(package.get(), Key(1), Noise(300, 1)));
    RecordInfo kept;
    ASSERT_TRUE(package->OpenRecord(Key(1), nullptr, kAccessFlagRead, 6, false, &kept));
    EXPECT_EQ(kept.mStoredSize, indexOffset - 96);
    ASSERT_TRUE(package->Close());
    EXPECT_LE(std::filesystem::file_size(path), uint64_t(1) << 31);
    package.reset(OpenPackage(Path("huge.package"), kAccessFlagRead));
    ASSERT_TRUE(package);
    RecordInfo info;
    ASSERT_TRUE(package->OpenRecord(Key(1), nullptr, kAccessFlagRead, 6, false, &info));
    EXPECT_EQ(info.mStoredSize, indexOffset - 96);
    EXPECT_EQ(ReadRecord(package.get(), Key(3)), "eight by");
}

TEST_F(PackageFileTest, PackageIsFoundBehindItsStartMarker)
{
    MakePackage(2);
    uint8_t marker[kEmbeddedStartMarkerSize];
    EmbeddedStartMarker(marker);
    // 500 bytes of a program, then the marker across the first window boundary.
    const std::string file =
        std::string(500, 'p') + std::string(reinterpret_cast<const char*>(marker), sizeof marker) + File();
    mDir.WriteFile("embedded.bin", file);
    PackagePtr package(OpenPackage(Path("embedded.bin"), kAccessFlagRead));
    ASSERT_TRUE(package);
    // 500 + 16 = 516, the first byte after the marker. Offsets in the header and the index were
    // written for a package that starts at 0, so reading record 2 correctly shows that this start
    // is added to them.
    EXPECT_EQ(package->PackageStart(), 516u);
    EXPECT_EQ(ReadRecord(package.get(), Key(2)), Content(2));
}

TEST_F(PackageFileTest, SecondWriterIsLockedOut)
{
    MakePackage(1);
    PackagePtr first(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(first);
    // The lock holds within one process as well, not only between programs, so the same code
    // cannot open a package for writing twice at once.
    EXPECT_EQ(OpenPackage(Path(), kAccessFlagReadWrite), nullptr);
}

TEST_F(PackageFileTest, SaveInterruptedAtAnyWriteLeavesTheOldOrTheNewPackage)
{
    MakePackage(5);
    const std::string original = File();
    const std::map<uint32_t, std::string> oldContents{
        {1, Content(1)}, {2, Content(2)}, {3, Content(3)}, {4, Content(4)}, {5, Content(5)}};
    const std::map<uint32_t, std::string> newContents{
        {1, Noise(700, 1)}, {3, Content(3)}, {4, Content(4)}, {5, std::string(3000, 'z')}, {6, Noise(90, 6)}};
    // Each round restores the original file and lets one more write succeed than the round before,
    // so the failure moves step by step through the whole save. The loop ends with the first round
    // in which nothing fails.
    for (int64_t writes = 0;; ++writes)
    {
        mDir.WriteFile("test.package", original);
        PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
        ASSERT_TRUE(package);
        Zo::IO::FileStream::SetWriteFailureAfter(writes);
        // The results of these calls are ignored on purpose, as any of them may hit the injected
        // failure. Together they replace, delete, replace with compressible data and create, so a
        // save that mixes old and new records shows up in the comparison.
        WriteRecord(package.get(), Key(1), Noise(700, 1));
        package->DeleteRecord(Key(2));
        WriteRecord(package.get(), Key(5), std::string(3000, 'z'));
        WriteRecord(package.get(), Key(6), Noise(90, 6));
        const bool saved = package->Close();
        Zo::IO::FileStream::SetWriteFailureAfter(-1);
        package.reset(OpenPackage(Path(), kAccessFlagRead));
        ASSERT_TRUE(package) << "after " << writes << " writes";
        const auto contents = Contents(package.get());
        // The file must hold either everything from before or everything from after. A package
        // with, say, record 2 deleted but record 6 missing matches neither map and fails here.
        EXPECT_TRUE(contents == oldContents || contents == newContents) << "after " << writes << " writes";
        if (saved)
        {
            EXPECT_EQ(contents, newContents);
            break;
        }
        // Bounds the loop: if Close kept failing even with plenty of writes allowed, the test
        // would otherwise run forever.
        ASSERT_LT(writes, 50);
    }
}

// A Flush while records are being written stores the package without them: a record being
// replaced keeps its old contents on disk, and one being created is not there yet.
TEST_F(PackageFileTest, FlushWhileRecordsAreWrittenStoresTheirOldState)
{
    MakePackage(2);
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    IDatabaseRecord* replacing = nullptr;
    IDatabaseRecord* creating = nullptr;
    ASSERT_TRUE(package->OpenRecord(Key(1), &replacing, kAccessFlagReadWrite, Zo::IO::kDispositionCreateAlways,
                                    false, nullptr));
    ASSERT_TRUE(package->OpenRecord(Key(7), &creating, kAccessFlagReadWrite, Zo::IO::kDispositionCreateAlways,
                                    false, nullptr));
    // The data goes into the writer's stream and reaches the package when the record is closed.
    // That is why the Flush below still finds the old record 1 and no record 7.
    ASSERT_TRUE(replacing->GetStream()->Write("new one", 7));
    ASSERT_TRUE(creating->GetStream()->Write("seventh", 7));
    ASSERT_TRUE(package->Flush());
    // The file as it stands now is what a kill would leave.
    mDir.WriteFile("snapshot.package", File());
    PackagePtr snapshot(OpenPackage(Path("snapshot.package"), kAccessFlagRead));
    ASSERT_TRUE(snapshot);
    const std::map<uint32_t, std::string> before{{1, Content(1)}, {2, Content(2)}};
    // The snapshot is a copy under another name, so checking it does not disturb the live package
    // or its two open writers.
    EXPECT_EQ(Contents(snapshot.get()), before);
    // A second writer of either key is still refused.
    IDatabaseRecord* other = nullptr;
    EXPECT_FALSE(package->OpenRecord(Key(7), &other, kAccessFlagReadWrite, Zo::IO::kDispositionCreateAlways, false,
                                     nullptr));

    EXPECT_TRUE(replacing->Close());
    EXPECT_TRUE(creating->Close());
    replacing->Release();
    creating->Release();
    // Closing the writers hands their content to the package, but the file's index changes with
    // the next flush. Without this call the second snapshot could still show the old state.
    ASSERT_TRUE(package->Flush());
    mDir.WriteFile("snapshot.package", File());
    snapshot.reset(OpenPackage(Path("snapshot.package"), kAccessFlagRead));
    ASSERT_TRUE(snapshot);
    const std::map<uint32_t, std::string> after{{1, "new one"}, {2, Content(2)}, {7, "seventh"}};
    EXPECT_EQ(Contents(snapshot.get()), after);
}

TEST_F(PackageFileTest, LargeRecordReopenedForWritingIsStagedInATemporaryFile)
{
    const std::string large = Noise(2000001, 7);
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    ASSERT_TRUE(WriteRecord(package.get(), Key(1), large));
    IDatabaseRecord* record = nullptr;
    ASSERT_TRUE(package->OpenRecord(Key(1), &record, kAccessFlagReadWrite, 4, false, nullptr));
    // Disposition 4 keeps the existing content, so the writer starts with a copy of all 2000001
    // bytes, and at this size the copy goes to a file instead of memory. The stream behaves the
    // same either way, as the size check and the append show.
    EXPECT_TRUE(static_cast<PFRecordWrite*>(record)->IsSpilled());
    Zo::IO::IStream* stream = record->GetStream();
    EXPECT_EQ(stream->GetSize(), 2000001u);
    stream->SetPosition(0, Zo::IO::kPositionTypeEnd);
    EXPECT_TRUE(stream->Write("tail", 4));
    EXPECT_TRUE(record->Close());
    record->Release();
    EXPECT_EQ(ReadRecord(package.get(), Key(1)), large + "tail");
}

// A large record being rewritten is staged beside its package, never in the system's temporary
// folder; a writer killed while it held one leaves its staging file there, and the package's
// next opening for writing removes it (a live writer's is kept).
TEST_F(PackageFileTest, AKilledRewriteOfALargeRecordLeavesNothingOnceThePackageOpensAgain)
{
    mDir.MakeDirectory("tmp");
    mDir.MakeDirectory("packages");
    const std::string temporary = mDir / "tmp";
    // Points TMPDIR at an empty directory, so that a staging file put into the system's temporary
    // folder would be noticed there. The destructor restores the old value, or removes the
    // variable if there was none, even when an ASSERT leaves the test early. It is set before the
    // fork, so the child inherits it.
    struct TemporaryFolder
    {
        explicit TemporaryFolder(const std::string& folder) : mSaved(std::getenv("TMPDIR") != nullptr)
        {
            if (mSaved)
                mBefore = std::getenv("TMPDIR");
            ::setenv("TMPDIR", folder.c_str(), 1);
        }
        ~TemporaryFolder() { mSaved ? ::setenv("TMPDIR", mBefore.c_str(), 1) : ::unsetenv("TMPDIR"); }
        bool mSaved;
        std::string mBefore;
    } temporaryFolder(temporary);
    const std::u16string path = mDir.Wide("packages/test.package");
    const std::string large = Noise(2000001, 11);
    {
        // The inner block closes and releases this package before the fork. An open one would be
        // inherited by the child and would also keep the file locked against the child's own
        // writer.
        PackagePtr package(OpenPackage(path, kAccessFlagReadWrite));
        ASSERT_TRUE(package);
        ASSERT_TRUE(WriteRecord(package.get(), Key(1), large));
        ASSERT_TRUE(package->Close());
    }
    const auto names = [this](const std::string& folder) {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(mDir / folder))
            found.insert(entry.path().filename().string());
        return found;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not use ASSERT, which would return into a second copy of the test runner. It
    // leaves through _exit, which skips exit handlers and inherited buffers, or through SIGKILL,
    // which gives no destructor a chance to remove the staging file.
    if (child == 0)
    {
        DatabasePackedFile* package = OpenPackage(path, kAccessFlagReadWrite);
        IDatabaseRecord* record = nullptr;
        const bool staged = package && package->OpenRecord(Key(1), &record, kAccessFlagReadWrite, 4, false, nullptr) &&
                            static_cast<PFRecordWrite*>(record)->IsSpilled();
        if (!staged)
            ::_exit(3);
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    // By the time waitpid returns the child is gone, so its staging file belongs to a dead writer.
    // Status then tells the two endings apart: killed by the signal means the record was staged,
    // exit code 3 means it was not.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not stage the record: " << WEXITSTATUS(status);
    EXPECT_TRUE(names("tmp").empty());
    // The staging file's name contains the package's file name and the writer's process id, so a
    // leftover can be matched to its package and its owner.
    const std::string left = ".qmpart-test.package-" + std::to_string(child) + "-";
    std::set<std::string> beside = names("packages");
    ASSERT_EQ(beside.size(), 2u);
    // A set is sorted, and '.' comes before 't', so the first of the two names is the staging file
    // and the second is test.package.
    EXPECT_EQ(beside.begin()->compare(0, left.size(), left), 0) << *beside.begin();

    PackagePtr package(OpenPackage(path, kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    EXPECT_EQ(names("packages"), std::set<std::string>{"test.package"});
    // This writer's own staging file is kept while it is in use and gone once it closes.
    IDatabaseRecord* record = nullptr;
    ASSERT_TRUE(package->OpenRecord(Key(1), &record, kAccessFlagReadWrite, 4, false, nullptr));
    EXPECT_TRUE(static_cast<PFRecordWrite*>(record)->IsSpilled());
    EXPECT_EQ(names("packages").size(), 2u);
    EXPECT_TRUE(names("tmp").empty());
    EXPECT_TRUE(record->Close());
    record->Release();
    EXPECT_EQ(names("packages"), std::set<std::string>{"test.package"});
    // The killed rewrite must not have touched the package, and the second writer closed without
    // changing anything, so the record still has its first content.
    EXPECT_EQ(ReadRecord(package.get(), Key(1)), large);
}

TEST_F(PackageFileTest, BigRecordStreamTypePositionAndAvailable)
{
    {
        PackagePtr package(OpenPackage(Path("big.package"), kAccessFlagReadWrite, 0xFFFFFFFFu, true));
        ASSERT_TRUE(package);
        ASSERT_TRUE(WriteRecord(package.get(), Key(1), Noise(1000, 1)));
        ASSERT_TRUE(WriteRecord(package.get(), Key(2), Noise(100, 2)));
        const std::string junk(64, '\xFF');
        ASSERT_TRUE(package->WriteRawRecord(Key(3), junk.data(), uint32_t(junk.size()), 200, kRecordCompressionTampak));
        ASSERT_TRUE(package->Close());
    }
    PackagePtr package(OpenPackage(Path("big.package"), kAccessFlagRead, 0xFFFFFFFFu, true));
    ASSERT_TRUE(package);
    const int32_t kinds[] = {Zo::IO::kPositionTypeBegin, Zo::IO::kPositionTypeCurrent, Zo::IO::kPositionTypeEnd, 7};

    // Read from the file: 300 of 1,000 bytes.
    IDatabaseRecord* record = nullptr;
    ASSERT_TRUE(package->OpenRecord(Key(1), &record, kAccessFlagRead, 6, false, nullptr));
    Zo::IO::IStream* stream = record->GetStream();
    char buffer[300];
    ASSERT_EQ(stream->Read(buffer, 300), 300u);
    ASSERT_EQ(static_cast<PFRecordRead*>(record)->GetLoadState(), PFRecordRead::kFromFile);
    // The positions after 300 of 1000 bytes, one for each kind: 300 from the start, 0 from the
    // current place, 300 - 1000 = -700 from the end, and 0 for the unknown kind 7.
    const int32_t fromFile[] = {300, 0, -700, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stream->GetPosition(kinds[i]), fromFile[i]) << kinds[i];
    EXPECT_EQ(stream->GetAvailable(), 700u);
    EXPECT_EQ(stream->GetType(), 0x6492FE4u);
    // Closed: nothing left to read, the position stays, the type too.
    record->AddRef();
    EXPECT_TRUE(record->Close());
    // Once closed, the reader offers no more bytes, though 700 were unread. Code that loops on
    // GetAvailable therefore stops, while the position stays at 300.
    EXPECT_EQ(stream->GetAvailable(), 0u);
    EXPECT_EQ(stream->GetPosition(Zo::IO::kPositionTypeBegin), 300);
    EXPECT_EQ(stream->GetType(), 0x6492FE4u);
    // Two releases, one for the extra AddRef above and one for the reference from OpenRecord.
    record->Release();
    record->Release();

    // Loaded whole on first use, not yet used: the memory stream is still empty.
    ASSERT_TRUE(package->OpenRecord(Key(2), &record, kAccessFlagRead, 6, false, nullptr));
    stream = record->GetStream();
    // 100 bytes are below the 512-byte limit, so the record will be loaded, but nothing has been
    // read yet. The position from the end is therefore 0 and not -100, while GetAvailable already
    // reports 100.
    ASSERT_EQ(static_cast<PFRecordRead*>(record)->GetLoadState(), PFRecordRead::kToLoad);
    for (int32_t kind : kinds)
        EXPECT_EQ(stream->GetPosition(kind), 0) << kind;
    EXPECT_EQ(stream->GetAvailable(), 100u);
    record->Close();
    record->Release();

    // A compressed record whose loading failed.
    const RecordInfo* info = package->Index()->Find(Key(3));
    ASSERT_NE(info, nullptr);
    auto* reader = new PFRecordRead(package.get(), Key(3), *info);
    reader->AddRef();
    EXPECT_EQ(reader->GetStream()->Read(buffer, 16), Zo::IO::kSizeTypeError);
    for (int32_t kind : kinds)
        EXPECT_EQ(reader->GetStream()->GetPosition(kind), 0) << kind;
    // The entry claims 200 decoded bytes, but after the failed load none of them can be delivered,
    // so the answer must be 0 and not the claimed size.
    EXPECT_EQ(reader->GetStream()->GetAvailable(), 0u);
    reader->Release();
}

TEST_F(PackageFileTest, BigPackageOpensOnFirstUseWhenDeferred)
{
    {
        PackagePtr package(OpenPackage(Path("big.package"), kAccessFlagReadWrite, 0xFFFFFFFFu, true));
        ASSERT_TRUE(package);
        ASSERT_TRUE(WriteRecord(package.get(), Key(4), "four"));
        ASSERT_TRUE(package->Close());
    }
    PackagePtr package(new DatabaseBigPackedFile());
    package->AddRef();
    package->Init();
    package->SetPath(Path("big.package").c_str());
    // The third argument defers the real opening, so success here says nothing yet about the file.
    // The path has to be set before this call.
    ASSERT_TRUE(package->Open(kAccessFlagRead, 6, true));
    // Access flags of 0 show that the file is not open yet, and asking for them does not open it.
    // GetKeys is the first call that needs the index and triggers the opening, after which the
    // flags are those passed to Open.
    EXPECT_EQ(package->GetAccessFlags(), 0);
    EXPECT_EQ(package->GetKeys(nullptr, nullptr), 1u);
    EXPECT_EQ(package->GetAccessFlags(), kAccessFlagRead);
    EXPECT_EQ(ReadRecord(package.get(), Key(4)), "four");
}

TEST_F(PackageFileTest, OneObserverAtATime)
{
    struct Observer : IDatabaseObserver
    {
        bool Attach(bool attach, IDatabase*) override
        {
            attached = attach;
            return true;
        }
        bool attached = false;
    } first, second;
    DatabasePackedFile package;
    EXPECT_TRUE(package.SetObserver(true, &first, false));
    EXPECT_TRUE(first.attached);
    // Attaching a second observer replaces the first, which is told so by a call with false. The
    // return value alone does not reveal that another observer was pushed out.
    EXPECT_TRUE(package.SetObserver(true, &second, false));
    EXPECT_FALSE(first.attached);
    EXPECT_TRUE(second.attached);
    // Detaching an observer that is no longer the current one is refused, so a late detach by the
    // replaced observer cannot remove its successor.
    EXPECT_FALSE(package.SetObserver(false, &first, false));
    EXPECT_TRUE(package.SetObserver(false, &second, true));
    EXPECT_TRUE(second.attached); // a direct detach does not call the observer
}

TEST_F(PackageFileTest, DeletingTheLastRecordLeavesAnEightByteIndex)
{
    MakePackage(1);
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    ASSERT_TRUE(package->DeleteRecord(Key(1)));
    ASSERT_TRUE(package->Close());
    const std::string bytes = File();
    EXPECT_EQ(Get32(bytes, 36), 0u);
    // With no records left there is nothing to share, so the index is reduced to the flags word 4,
    // with only bit 2 set, and the one word that belongs to it: 8 bytes instead of 16 + 20.
    EXPECT_EQ(Get32(bytes, 44), 8u);
    const uint32_t indexOffset = Get32(bytes, 64);
    // Checked with ASSERT because the two reads below would otherwise go past the end of the
    // string if the index position were wrong.
    ASSERT_LE(indexOffset + 8, bytes.size());
    EXPECT_EQ(Get32(bytes, indexOffset), 4u);
    EXPECT_EQ(Get32(bytes, indexOffset + 4), 0u);
    package.reset(OpenPackage(Path(), kAccessFlagRead));
    ASSERT_TRUE(package);
    EXPECT_EQ(package->GetKeys(nullptr, nullptr), 0u);
}

TEST_F(PackageFileTest, RecordWritersNeedTheWriteFlagAndTakeTheirContent)
{
    MakePackage(2);
    PackagePtr package(OpenPackage(Path(), kAccessFlagReadWrite));
    ASSERT_TRUE(package);
    const RecordInfo* info = package->Index()->Find(Key(2));
    ASSERT_NE(info, nullptr);
    // The writer below is given a raw byte range of the file, and its bytes equal the record's
    // content only if the record is stored uncompressed.
    ASSERT_EQ(info->mCompression, 0);
    const uint64_t start = info->mOffset;
    const uint64_t end = start + info->mStoredSize;

    EXPECT_EQ(package->CreateRecordWriter(kAccessFlagRead, start, end, Key(2)), nullptr);
    EXPECT_EQ(package->CreateRecordWriterWithData(kAccessFlagRead, "abc", 3, Key(9)), nullptr);
    // A range that ends before it starts, or a null pointer with a size of 3, gives no writer at
    // all. The range 0 to 0 further down is valid and gives an empty one.
    EXPECT_EQ(package->CreateRecordWriter(kAccessFlagReadWrite, end, start, Key(2)), nullptr);
    EXPECT_EQ(package->CreateRecordWriterWithData(kAccessFlagReadWrite, nullptr, 3, Key(9)), nullptr);

    // Takes a writer's content and disposes of the writer. Detach is used instead of Close, so the
    // content is not stored in the package, which the last check of this test relies on.
    auto contentOf = [](PFRecordWrite* writer) {
        std::string text(writer->GetContentSize(), '\0');
        EXPECT_TRUE(writer->CopyContent(reinterpret_cast<uint8_t*>(text.data())));
        writer->Detach();
        writer->Release();
        return text;
    };
    // The write flag alone is enough; read access is not required, even though the writer is
    // filled from bytes already in the package.
    PFRecordWrite* fromPackage = package->CreateRecordWriter(Zo::IO::kAccessFlagWrite, start, end, Key(2));
    ASSERT_NE(fromPackage, nullptr);
    EXPECT_EQ(contentOf(fromPackage), Content(2));
    PFRecordWrite* fromData = package->CreateRecordWriterWithData(kAccessFlagReadWrite, "abc", 3, Key(9));
    ASSERT_NE(fromData, nullptr);
    EXPECT_EQ(contentOf(fromData), "abc");
    PFRecordWrite* empty = package->CreateRecordWriter(kAccessFlagReadWrite, 0, 0, Key(9));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(contentOf(empty), "");

    // Writers made here are not open records: the package's records are unchanged.
    EXPECT_EQ(Contents(package.get()), (std::map<uint32_t, std::string>{{1, Content(1)}, {2, Content(2)}}));
}

TEST_F(PackageFileTest, InterfaceQueries)
{
    PackagePtr package(new DatabasePackedFile());
    package->AddRef();
    EXPECT_EQ(package->QueryInterface(0x0226A25Bu), package.get());
    // The cast gives the address of the IDatabase part of the object, which need not equal the
    // address of the whole. Callers have to use the returned pointer as the interface they asked
    // for.
    EXPECT_EQ(package->QueryInterface(0xEE3F516Eu), static_cast<IDatabase*>(package.get()));
    EXPECT_EQ(package->QueryInterface(0x12345678u), nullptr);
    // The package was never given a path or opened, so locking and unlocking must work without a
    // file behind it.
    EXPECT_TRUE(package->Lock(true));
    EXPECT_TRUE(package->Lock(false));
}

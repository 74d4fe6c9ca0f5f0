// Saving over records of every database kind: a save whose write or whose closing commit
// fails leaves the record as it was, and one that succeeds replaces it.

#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/LRUCache.h"
#include "app/resources/LRUCacheDatabase.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/PackageTestSupport.h"
#include "app/resources/tests/ResourceTestSupport.h"

#include "app/kernel/ResourceKeyText.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

constexpr uint32_t kType = 0x00B1B104u;
const Zo::ResourceKey kKey{0x20, kType, 0x10};
// Long and repetitive, so that a package stores it compressed.
const std::string kEarlier = "earlier content " + std::string(300, 'e') + " end";

// What a factory does with the record once its bytes are in.
enum class Afterwards
{
    kLeavesItOpen,
    kClosesIt,    // closes the record itself, and answers with that close
    kHoldsItOpen, // keeps an open count of its own, as a factory that goes on writing in a job
};

// Writes its bytes into the record, then answers as told.
class WritingFactory : public FakeFactory
{
public:
    WritingFactory(std::string bytes, bool succeeds, Afterwards afterwards)
        : FakeFactory({kType}), mBytes(std::move(bytes)), mSucceeds(succeeds), mAfterwards(afterwards)
    {
    }
    bool WriteResource(IResourceObject*, IDatabaseRecord* record, void*, uint32_t) override
    {
        record->GetStream()->Write(mBytes.data(), uint32_t(mBytes.size()));
        if (mAfterwards == Afterwards::kClosesIt)
            return record->Close() && mSucceeds;
        if (mAfterwards == Afterwards::kHoldsItOpen && record->Reopen())
        {
            record->AddRef();
            mHeld = record;
        }
        return mSucceeds;
    }
    // Gives back the record held open: its close answer.
    bool CloseHeld()
    {
        if (!mHeld)
            return false;
        const bool closed = mHeld->Close();
        mHeld->Release();
        mHeld = nullptr;
        return closed;
    }
    std::string mBytes;
    bool mSucceeds;
    Afterwards mAfterwards;
    IDatabaseRecord* mHeld = nullptr;
};

struct Kind
{
    const char* mName;
    IDatabase* (*mOpen)(const Zo::Test::ScratchDirectory& scratch);
    // The scratch file a package kind stores into; null for one kept in memory.
    const char* mFile;
};

void PrintTo(const Kind& kind, std::ostream* out)
{
    *out << kind.mName;
}

// Room the storage keeps while nearly full: enough for a short record, far too little for
// kLong.
constexpr uint32_t kRoom = 4096;
const std::string kLong = PackageTest::Noise(64 * 1024, 7);

// Leaves a package's storage room for kRoom bytes more while it lives, as a nearly full disk
// does. A memory package's stream stops growing; a package file meets the process's file size
// limit, so that a write past it fails (EFBIG, with SIGXFSZ ignored meanwhile).
class NearlyFull
{
public:
    NearlyFull(IDatabase* database, const Zo::Test::ScratchDirectory& scratch, const char* file)
    {
        if (!file)
        {
            auto* package = dynamic_cast<DatabasePackedFile*>(database);
            mStream = package ? dynamic_cast<Zo::IO::MemoryStream*>(package->GetStream()) : nullptr;
            mReady = mStream && mStream->SetSize(mStream->GetSize() + kRoom);
            if (mReady)
                mStream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 0.0f);
            return;
        }
        struct stat status{};
        mReady = ::stat((scratch / file).c_str(), &status) == 0 && ::getrlimit(RLIMIT_FSIZE, &mLimit) == 0;
        if (!mReady)
            return;
        mSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = mLimit;
        lowered.rlim_cur = rlim_t(status.st_size) + kRoom;
        mLowered = mReady = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~NearlyFull()
    {
        if (mStream)
            mStream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        if (mLowered)
            ::setrlimit(RLIMIT_FSIZE, &mLimit);
        if (mSignal != SIG_ERR && mSignal)
            std::signal(SIGXFSZ, mSignal);
    }
    NearlyFull(const NearlyFull&) = delete;
    NearlyFull& operator=(const NearlyFull&) = delete;
    bool Ready() const { return mReady; }

private:
    Zo::IO::MemoryStream* mStream = nullptr;
    rlimit mLimit{};
    void (*mSignal)(int) = nullptr;
    bool mLowered = false;
    bool mReady = false;
};

IDatabase* OpenPackageFile(const Zo::Test::ScratchDirectory& scratch)
{
    return PackageTest::OpenPackage(scratch.Wide("Save.package"), 3);
}

IDatabase* OpenBigPackageFile(const Zo::Test::ScratchDirectory& scratch)
{
    return PackageTest::OpenPackage(scratch.Wide("Save.bigpackage"), 3, 0xFFFFFFFFu, true);
}

IDatabase* OpenMemoryPackage(const Zo::Test::ScratchDirectory&)
{
    auto* stream = new Zo::IO::MemoryStream();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    stream->AddRef();
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    package->SetPath(u"Memory.package");
    package->SetStream(stream);
    stream->Release();
    if (!package->Open(3, 6, false))
    {
        package->Release();
        return nullptr;
    }
    return package;
}

IDatabase* OpenFolder(const Zo::Test::ScratchDirectory& scratch)
{
    auto* folder = new DatabaseDirectoryFiles();
    folder->SetPath(scratch.Wide().c_str());
    folder->Init();
    if (!folder->Open(3, 6, false))
    {
        folder->Release();
        return nullptr;
    }
    return folder;
}

IDatabase* OpenCachedPackage(const Zo::Test::ScratchDirectory& scratch)
{
    DatabasePackedFile* package = PackageTest::OpenPackage(scratch.Wide("Cache.package"), 3);
    if (!package)
        return nullptr;
    auto* cache = new LRUCache(package, 0x12345u);
    cache->AddRef();
    auto* wrapper = new LRUCacheDatabase(package, cache);
    wrapper->AddRef();
    cache->Release();
    package->Release();
    if (!wrapper->Close() || !wrapper->Open(3, 6, false))
    {
        wrapper->Release();
        return nullptr;
    }
    return wrapper;
}

const Kind kPackageFile{"PackageFile", &OpenPackageFile, "Save.package"};
const Kind kBigPackageFile{"BigPackageFile", &OpenBigPackageFile, "Save.bigpackage"};
const Kind kMemoryPackage{"MemoryPackage", &OpenMemoryPackage, nullptr};
const Kind kFolder{"Folder", &OpenFolder, nullptr};
const Kind kCachedPackage{"CachedPackage", &OpenCachedPackage, "Cache.package"};
const Kind kKinds[] = {kPackageFile, kBigPackageFile, kMemoryPackage, kFolder, kCachedPackage};
// The kinds that place a written record in their storage when it is closed (a folder's
// record is its file, written as it goes).
const Kind kCommittingKinds[] = {kPackageFile, kBigPackageFile, kMemoryPackage, kCachedPackage};

class ResourceManagerSaveTest : public ::testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        mParser = GetKeyTextParser();
        mPrinter = GetKeyTextPrinter();
        SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
        ASSERT_TRUE(mManager.Initialize());
        mDatabase = GetParam().mOpen(mScratch);
        ASSERT_NE(mDatabase, nullptr);
        mObject->SetResourceKey(kKey);
    }
    void TearDown() override
    {
        mObject->Release();
        if (mDatabase)
        {
            mDatabase->Close();
            mDatabase->Release();
        }
        mManager.Shutdown();
        SetKeyTextFunctions(mParser, mPrinter);
    }
    bool Save(const std::string& bytes, bool succeeds, Afterwards afterwards = Afterwards::kLeavesItOpen)
    {
        WritingFactory factory(bytes, succeeds, afterwards);
        return mManager.SaveResource(mObject, nullptr, mDatabase, &factory);
    }
    // A save that writes kLong while the storage is nearly full.
    bool SaveLongWhileNearlyFull(Afterwards afterwards)
    {
        NearlyFull full(mDatabase, mScratch, GetParam().mFile);
        EXPECT_TRUE(full.Ready());
        return Save(kLong, true, afterwards);
    }
    // Closes the database (writing it out) and opens it again from what it stored.
    void Reopen()
    {
        ASSERT_TRUE(mDatabase->Close());
        ASSERT_TRUE(mDatabase->Open(3, 6, false));
    }
    bool Exists() { return mDatabase->OpenRecord(kKey, nullptr, 1, 6, false, nullptr); }

    Zo::Test::ScratchDirectory mScratch;
    ResourceManager mManager;
    IDatabase* mDatabase = nullptr;
    FakeResource* mObject = new FakeResource(0);
    KeyTextParser mParser = nullptr;
    KeyTextPrinter mPrinter = nullptr;
};

TEST_P(ResourceManagerSaveTest, FailedOverwriteKeepsTheEarlierContent)
{
    ASSERT_TRUE(PackageTest::WriteRecord(mDatabase, kKey, kEarlier));
    Reopen();
    EXPECT_FALSE(Save("half of a new", false));
    EXPECT_EQ(PackageTest::ReadRecord(mDatabase, kKey), kEarlier);
    Reopen();
    EXPECT_EQ(PackageTest::ReadRecord(mDatabase, kKey), kEarlier);
}

TEST_P(ResourceManagerSaveTest, FailedSaveOfANewKeyLeavesNoRecord)
{
    EXPECT_FALSE(Save("half of a new", false));
    EXPECT_FALSE(Exists());
    Reopen();
    EXPECT_FALSE(Exists());
}

TEST_P(ResourceManagerSaveTest, SuccessfulSaveReplacesTheRecord)
{
    ASSERT_TRUE(PackageTest::WriteRecord(mDatabase, kKey, kEarlier));
    EXPECT_TRUE(Save("the new content", true));
    EXPECT_EQ(PackageTest::ReadRecord(mDatabase, kKey), "the new content");
    Reopen();
    EXPECT_EQ(PackageTest::ReadRecord(mDatabase, kKey), "the new content");
}

TEST_P(ResourceManagerSaveTest, RecordTheFactoryClosedIsSavedOnce)
{
    ASSERT_TRUE(PackageTest::WriteRecord(mDatabase, kKey, kEarlier));
    EXPECT_TRUE(Save("closed by its factory", true, Afterwards::kClosesIt));
    EXPECT_EQ(PackageTest::ReadRecord(mDatabase, kKey), "closed by its factory");
    Reopen();
    EXPECT_EQ(PackageTest::ReadRecord(mDatabase, kKey), "closed by its factory");
}

TEST_P(ResourceManagerSaveTest, RecordTheFactoryHoldsStaysOpenUntilItsLastClose)
{
    WritingFactory factory("written on later", true, Afterwards::kHoldsItOpen);
    EXPECT_TRUE(mManager.SaveResource(mObject, nullptr, mDatabase, &factory));
    ASSERT_NE(factory.mHeld, nullptr);
    EXPECT_EQ(mDatabase->CountOpenRecords(kKey), 1);
    EXPECT_TRUE(factory.CloseHeld());
    EXPECT_EQ(mDatabase->CountOpenRecords(kKey), 0);
    EXPECT_EQ(PackageTest::ReadRecord(mDatabase, kKey), "written on later");
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ResourceManagerSaveTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.mName); });

// Saves whose record cannot be placed in the storage when it is closed.
using ResourceManagerCommitTest = ResourceManagerSaveTest;

TEST_P(ResourceManagerCommitTest, FailedCommitOverARecordKeepsTheEarlierContent)
{
    for (Afterwards afterwards : {Afterwards::kLeavesItOpen, Afterwards::kClosesIt})
    {
        SCOPED_TRACE(afterwards == Afterwards::kClosesIt ? "closed by the factory" : "closed by the save");
        ASSERT_TRUE(PackageTest::WriteRecord(mDatabase, kKey, kEarlier));
        Reopen();
        EXPECT_FALSE(SaveLongWhileNearlyFull(afterwards));
        EXPECT_EQ(PackageTest::ReadRecord(mDatabase, kKey), kEarlier);
        Reopen();
        EXPECT_EQ(PackageTest::ReadRecord(mDatabase, kKey), kEarlier);
    }
}

TEST_P(ResourceManagerCommitTest, FailedCommitOfANewKeyLeavesNoRecord)
{
    EXPECT_FALSE(SaveLongWhileNearlyFull(Afterwards::kLeavesItOpen));
    EXPECT_FALSE(Exists());
    Reopen();
    EXPECT_FALSE(Exists());
}

TEST_P(ResourceManagerCommitTest, SaveThatFitsTheRoomLeftSucceeds)
{
    {
        NearlyFull full(mDatabase, mScratch, GetParam().mFile);
        ASSERT_TRUE(full.Ready());
        EXPECT_TRUE(Save("a short record", true));
    }
    Reopen();
    EXPECT_EQ(PackageTest::ReadRecord(mDatabase, kKey), "a short record");
}

INSTANTIATE_TEST_SUITE_P(CommittingKinds, ResourceManagerCommitTest, ::testing::ValuesIn(kCommittingKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.mName); });

} // namespace

#include "app/resources/AsyncSave.h"
#include "app/resources/AsyncSaveRequest.h"

#include "app/kernel/JobManager.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/LRUCache.h"
#include "app/resources/LRUCacheDatabase.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/PackageTestSupport.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "app/resources/tests/ScratchFolder.h"

#include "Core/AxlKernel/io/IStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace {

using PackageTest::Key;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A resource that carries its bytes; the factory writes them into the record.
class TextResource : public FakeResource
{
public:
    explicit TextResource(std::string text) : FakeResource(0), mText(std::move(text)) {}
    std::string mText;
};

class TextFactory : public FakeFactory
{
public:
    TextFactory() : FakeFactory({}) {}
    bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void*, uint32_t) override
    {
        if (mFail)
            return false;
        const std::string& text = static_cast<TextResource*>(object)->mText;
        if (mKeepOpen)
        {
            if (!record->Reopen())
                return false;
            mKept = record;
            record->AddRef();
        }
        return record->GetStream()->Write(text.data(), uint32_t(text.size()));
    }
    bool mFail = false;
    // Opens the record once more during the write and keeps it for the test to close.
    bool mKeepOpen = false;
    IDatabaseRecord* mKept = nullptr;
};

class AsyncSaveTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // With the parameter set the saves run as jobs on worker threads; otherwise at once.
        if (GetParam())
        {
            ASSERT_TRUE(mJobs.Init(0x3, nullptr));
            SetJobManager(&mJobs);
        }
        Resource::InitSaveChain();
        Resource::WaitForSaves(); // forget failures of earlier tests
    }
    void TearDown() override
    {
        Resource::WaitForSaves();
        Resource::ShutdownSaveChain();
        if (GetParam())
        {
            SetJobManager(nullptr);
            mJobs.Shutdown();
        }
    }
    bool Save(const std::string& text, IDatabase* database, const Zo::ResourceKey& key)
    {
        auto* resource = new TextResource(text);
        resource->SetResourceKey(key);
        bool started = Resource::AsyncSave(resource, database, &mFactory, &key);
        resource->Release();
        return started;
    }

    ScratchFolder mScratch;
    cJobManager mJobs;
    TextFactory mFactory;
};

TEST_P(AsyncSaveTest, SavesReachThePackageInOrder)
{
    DatabasePackedFile* package = PackageTest::OpenPackage(Wide(mScratch / "Saves.package"), 3);
    ASSERT_NE(package, nullptr);
    package->SetCompressRecords(true);
    const std::string big(5000, 'a'); // compresses well
    ASSERT_TRUE(Save("first version", package, Key(1)));
    ASSERT_TRUE(Save("second version", package, Key(1)));
    ASSERT_TRUE(Save(big, package, Key(2)));
    ASSERT_TRUE(Save(big, package, Key(3, 0x2F7D0004u))); // a picture: never compressed
    EXPECT_TRUE(Resource::WaitForSaves());
    EXPECT_EQ(PackageTest::ReadRecord(package, Key(1)), "second version");
    EXPECT_EQ(PackageTest::ReadRecord(package, Key(2)), big);
    RecordInfo compressed;
    RecordInfo picture;
    ASSERT_TRUE(package->OpenRecord(Key(2), nullptr, 1, 3, false, &compressed));
    ASSERT_TRUE(package->OpenRecord(Key(3, 0x2F7D0004u), nullptr, 1, 3, false, &picture));
    EXPECT_NE(compressed.mCompression, 0);
    EXPECT_LT(compressed.mStoredSize, 5000u);
    EXPECT_EQ(picture.mCompression, 0);
    EXPECT_EQ(picture.mStoredSize, 5000u);
    package->Close();
    package->Release();
}

TEST_P(AsyncSaveTest, DirectoryDatabaseGetsTheBytesAsTheyAre)
{
    std::filesystem::create_directories(mScratch / "Games");
    ResourceManager manager;
    manager.Initialize();
    ResourceManager* previous = ResourceManager::Set(&manager);
    manager.SetKeyName(Key(0x10, 0x24A0E52u, 0), u"note.txt");
    auto* folder = new DatabaseDirectoryFiles(Wide(mScratch / "Games").c_str()); // one reference
    ASSERT_TRUE(folder->Init());
    ASSERT_TRUE(folder->Open(3, 4, false));
    const std::string text(300, 'z');
    ASSERT_TRUE(Save(text, folder, Key(0x10, 0x24A0E52u, 0)));
    EXPECT_TRUE(Resource::WaitForSaves());
    EXPECT_EQ(PackageTest::ReadRecord(folder, Key(0x10, 0x24A0E52u, 0)), text);
    folder->Close();
    folder->Shutdown();
    folder->Release();
    ResourceManager::Set(previous);
    manager.Shutdown();
}

TEST_P(AsyncSaveTest, FailedWriteIsReportedByTheWait)
{
    // A package opened for reading only refuses the write.
    DatabasePackedFile* writable = PackageTest::OpenPackage(Wide(mScratch / "ReadOnly.package"), 3);
    ASSERT_NE(writable, nullptr);
    ASSERT_TRUE(PackageTest::WriteRecord(writable, Key(1), "old"));
    writable->Close();
    writable->Release();
    DatabasePackedFile* readOnly = PackageTest::OpenPackage(Wide(mScratch / "ReadOnly.package"), 1);
    ASSERT_NE(readOnly, nullptr);
    EXPECT_TRUE(Save("new", readOnly, Key(1))); // serialising worked
    EXPECT_FALSE(Resource::WaitForSaves());
    EXPECT_EQ(PackageTest::ReadRecord(readOnly, Key(1)), "old");
    EXPECT_TRUE(Resource::WaitForSaves()); // reported once
    readOnly->Close();
    readOnly->Release();
}

TEST_P(AsyncSaveTest, FailingFactorySchedulesNothing)
{
    DatabasePackedFile* package = PackageTest::OpenPackage(Wide(mScratch / "Saves.package"), 3);
    ASSERT_NE(package, nullptr);
    mFactory.mFail = true;
    EXPECT_FALSE(Save("never", package, Key(9)));
    EXPECT_TRUE(Resource::WaitForSaves());
    EXPECT_EQ(PackageTest::ReadRecord(package, Key(9)), "<missing>");
    EXPECT_FALSE(Resource::AsyncSave(nullptr, package, &mFactory, nullptr));
    package->Close();
    package->Release();
}

TEST_P(AsyncSaveTest, SaveThroughTheCacheWrapperIsTracked)
{
    DatabasePackedFile* package = PackageTest::OpenPackage(Wide(mScratch / "Graphics.package"), 3);
    ASSERT_NE(package, nullptr);
    auto* cache = new LRUCache(package, 0);
    cache->AddRef();
    auto* wrapper = new LRUCacheDatabase(package, cache);
    wrapper->AddRef();
    ASSERT_TRUE(cache->Start());
    ASSERT_TRUE(Save("thumbnail", wrapper, Key(4)));
    EXPECT_TRUE(Resource::WaitForSaves());
    cache->Update();
    EXPECT_EQ(cache->GetTotal(), 9u);
    EXPECT_EQ(PackageTest::ReadRecord(package, Key(4)), "thumbnail");
    wrapper->Close();
    wrapper->Release();
    cache->Release();
    package->Release();
}

TEST_P(AsyncSaveTest, AFactorysOwnOpenKeepsTheRequestUntilItsClose)
{
    DatabasePackedFile* package = PackageTest::OpenPackage(Wide(mScratch / "Kept.package"), 3);
    ASSERT_NE(package, nullptr);
    mFactory.mKeepOpen = true;
    ASSERT_TRUE(Save("kept", package, Key(5)));
    ASSERT_NE(mFactory.mKept, nullptr);
    EXPECT_TRUE(Resource::WaitForSaves());
    EXPECT_EQ(PackageTest::ReadRecord(package, Key(5)), "<missing>"); // still open: nothing queued
    EXPECT_TRUE(mFactory.mKept->Close());
    mFactory.mKept->Release();
    EXPECT_TRUE(Resource::WaitForSaves());
    EXPECT_EQ(PackageTest::ReadRecord(package, Key(5)), "kept");
    package->Close();
    package->Release();
}

TEST_P(AsyncSaveTest, RequestCastsAndOpens)
{
    DatabasePackedFile* package = PackageTest::OpenPackage(Wide(mScratch / "Casts.package"), 3);
    ASSERT_NE(package, nullptr);
    auto* resource = new TextResource("x");
    auto* request = new AsyncSaveRequest(resource, Key(6), package);
    request->AddRef();
    resource->Release(); // the request holds it
    for (uint32_t id : {0x043DD21Eu, 0xAE9CB0FAu, 0xEE3F516Eu})
        EXPECT_EQ(request->Cast(id), request) << std::hex << id;
    for (uint32_t id : {0x0226A25Bu, 0x06492C5Fu, 0u})
        EXPECT_EQ(request->Cast(id), nullptr) << std::hex << id;
    // After a failed factory write the count is 0 and stays there.
    request->Abandon();
    EXPECT_FALSE(request->Open());
    EXPECT_EQ(request->GetOpenCount(), 0);
    request->Release();
    package->Close();
    package->Release();
}

TEST_P(AsyncSaveTest, BigPackedFilesAreFoundBehindLRUCaches)
{
    EXPECT_EQ(Resource::CastToBigPackedFile(nullptr), nullptr);
    DatabasePackedFile* small = PackageTest::OpenPackage(Wide(mScratch / "Small.package"), 3);
    DatabasePackedFile* big = PackageTest::OpenPackage(Wide(mScratch / "Big.package"), 3, 0xFFFFFFFFu, true);
    ASSERT_TRUE(small && big);
    EXPECT_EQ(Resource::CastToBigPackedFile(small), nullptr);
    EXPECT_EQ(static_cast<void*>(Resource::CastToBigPackedFile(big)), static_cast<void*>(big));
    auto* cache = new LRUCache(big, 0);
    cache->AddRef();
    auto* wrapper = new LRUCacheDatabase(big, cache);
    wrapper->AddRef();
    EXPECT_EQ(static_cast<void*>(Resource::CastToBigPackedFile(wrapper)), static_cast<void*>(big));
    wrapper->Release();
    cache->Release();
    big->Close();
    big->Release();
    small->Close();
    small->Release();
}

// A job manager with one job thread and the main thread's queue, the save chain started, and
// a package saved into behind a gate: a save job held back ahead of the real save, which the
// chain makes wait behind it until the gate is submitted.
struct GatedSave
{
    cJobManager mJobs;
    cJobThread* mMain = nullptr;
    IJobManager* mPrevious = nullptr;
    ScratchFolder mScratch;
    DatabasePackedFile* mPackage = nullptr;
    cJob* mGate = nullptr;

    GatedSave()
    {
        mJobs.Init(0x1, nullptr);
        mMain = mJobs.CreateThread(kJobClassMain, false, -1);
        mPrevious = SetJobManager(&mJobs);
        Resource::InitSaveChain();
    }
    // The gate, then the text saved behind it under Key(instance).
    bool SaveBehindTheGate(uint32_t instance, const char* text)
    {
        mPackage = PackageTest::OpenPackage(Wide(mScratch / "After.package"), 3);
        if (!mPackage || !mJobs.CreateJob(&mGate) || !mGate)
            return false;
        mGate->mFunction = [](cJob*, void*) { return true; };
        mGate->mClassMask = kJobClassGeneral;
        Resource::ChainSaveJob(mGate);
        TextFactory factory;
        auto* resource = new TextResource(text);
        const Zo::ResourceKey key = Key(instance);
        resource->SetResourceKey(key);
        const bool saved = Resource::AsyncSave(resource, mPackage, &factory, &key);
        resource->Release();
        return saved;
    }
    void OpenTheGate()
    {
        mGate->Submit();
        mGate->Release();
        mGate = nullptr;
    }
    void RunMainQueue()
    {
        for (int i = 0; i < 10 && mJobs.RunJobs(mMain, nullptr, true); ++i)
        {
        }
    }
    ~GatedSave()
    {
        Resource::ShutdownSaveChain();
        SetJobManager(mPrevious);
        mJobs.DestroyThread(mMain);
        mJobs.Shutdown();
        if (mPackage)
        {
            mPackage->Close();
            mPackage->Release();
        }
    }
};

// AfterSaves on worker threads: the saves run there, the callback on the main thread's turn
// once the last of them has ended, with the record on disk.
TEST(AfterSavesTest, TheCallbackRunsOnTheMainThreadsTurnOnceTheLastSaveHasEnded)
{
    GatedSave saves;
    ASSERT_TRUE(saves.SaveBehindTheGate(7, "saved text"));
    int32_t calls = 0;
    std::string seen;
    std::thread::id on;
    Resource::AfterSaves([&] {
        ++calls;
        seen = PackageTest::ReadRecord(saves.mPackage, Key(7));
        on = std::this_thread::get_id();
    });
    // Nothing yet: the saves wait for the gate.
    saves.mJobs.RunJobs(saves.mMain, nullptr, true);
    EXPECT_EQ(calls, 0);
    saves.OpenTheGate();
    EXPECT_TRUE(Resource::WaitForSaves());
    // The main thread's next turn calls it, once.
    saves.RunMainQueue();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, "saved text");
    EXPECT_EQ(on, std::this_thread::get_id());
}

// Finishing on the main thread (as at quit, before its queue stops): it waits for a save still
// held back on its way, then calls the callback here, once; its job later finds nothing to do.
TEST(AfterSavesTest, FinishingWaitsForASaveInFlightAndCallsWhatWaitsForItOnce)
{
    GatedSave saves;
    ASSERT_TRUE(saves.SaveBehindTheGate(8, "finished text"));
    int32_t calls = 0;
    std::string seen;
    std::thread::id on;
    Resource::AfterSaves([&] {
        ++calls;
        seen = PackageTest::ReadRecord(saves.mPackage, Key(8));
        on = std::this_thread::get_id();
    });
    EXPECT_EQ(Resource::GetWaitingAfterSavesCount(), 1u);
    // The save is let go while the main thread finishes.
    std::thread opener([&saves] { saves.OpenTheGate(); });
    EXPECT_EQ(Resource::FinishAfterSaves(8), 0u);
    opener.join();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, "finished text");
    EXPECT_EQ(on, std::this_thread::get_id());
    EXPECT_EQ(Resource::GetWaitingAfterSavesCount(), 0u);
    saves.RunMainQueue();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Resource::WaitForSaves());
}

// A callback that waits for the saves again each time it is called is called once a round:
// the rounds end it, and one callback is left waiting.
TEST(AfterSavesTest, FinishingEndsAfterItsRoundsWhenWhatWaitsWaitsAgain)
{
    int32_t calls = 0;
    {
        GatedSave saves;
        ASSERT_TRUE(saves.SaveBehindTheGate(9, "saved again"));
        saves.OpenTheGate();
        std::function<void()> again;
        again = [&] {
            ++calls;
            Resource::AfterSaves(again);
        };
        Resource::AfterSaves(again);
        EXPECT_EQ(Resource::FinishAfterSaves(3), 1u);
        EXPECT_EQ(calls, 3);
    }
    // The one left is dropped with the main thread's queue, uncalled.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(Resource::GetWaitingAfterSavesCount(), 0u);
}

TEST(AfterSavesTest, WithoutAJobManagerTheCallbackRunsAtOnce)
{
    IJobManager* previous = SetJobManager(nullptr);
    Resource::InitSaveChain();
    int32_t calls = 0;
    Resource::AfterSaves([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    Resource::ShutdownSaveChain();
    SetJobManager(previous);
}

INSTANTIATE_TEST_SUITE_P(Modes, AsyncSaveTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Jobs" : "Inline"; });

} // namespace

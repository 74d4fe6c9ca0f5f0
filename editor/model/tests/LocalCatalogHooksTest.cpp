/*
 * Drives the local catalog hooks against a fake catalog and reads back the bytes they leave in a
 * folder database. A window query goes from the message server to the catalog's handler, which
 * asks the hooks to queue a save. The job waits until the test steps the job manager; the save
 * task then finds the catalog through the global client and calls its Save. The change count and
 * the save job pointer are the state that catalog and hooks share.
 */
#include "editor/model/AssetMetadata.h"
#include "editor/model/LocalCatalogHooks.h"
#include "editor/model/files/ModelFileResource.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/tests/support/MetadataRecords.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/JobManager.h"
#include "sharing/ILocalAssetCatalog.h"
#include "sharing/ISeedvaultClient.h"

#include "Core/AxlKernel/io/ByteOrder.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/thread/Mutex.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace PartsTest;

namespace {

// The values are instance, type and group; the type is the same number as the magic that opens the
// record.
constexpr Zo::ResourceKey kCatalogKey{0x5EED, 0x2198DA60, 0};

// A catalog whose record is the magic, the version, the stamp and its entries (little-endian
// words), written into the server content database by Save.
class FakeCatalog final : public ILocalAssetCatalog, public Zo::Messaging::IHandler
{
public:
    Zo::Thread::Mutex& GetLock() override { return mLock; }
    bool IsOpen() const override { return mbOpen; }
    void SetOpen(bool open) override { mbOpen = open; }
    uint32_t GetChangeCount() const override { return mChangeCount; }
    void SetChangeCount(uint32_t count) override { mChangeCount = count; }
    uint32_t GetStamp() const override { return mStamp; }
    void SetStampValue(uint32_t stamp) override { mStamp = stamp; }
    bool Clear() override { return mbOpen; }
    Zo::Messaging::IHandler* GetWindowQueryHandler() override { return this; }
    cJob* GetSaveJob() const override { return mpSaveJob; }
    void SetSaveJob(cJob* job) override { mpSaveJob = job; }

    bool Save() override
    {
        mLock.Lock();
        ++mSaves;
        mSaveThread = std::this_thread::get_id();
        IDatabase* server = GetAppDatabase(kServerContentDatabase);
        bool written = server != nullptr;
        // With no entries nothing is written, yet the save counts as done if there is a server
        // database: it returns true and clears the change count.
        if (server && !mEntries.empty())
        {
            std::vector<uint32_t> words = {kLocalCatalogMagic, kLocalCatalogVersion, mStamp};
            words.insert(words.end(), mEntries.begin(), mEntries.end());
            // Four bytes a word: one entry makes 3 + 1 = 4 words or 16 bytes, two make 20, the
            // sizes the tests expect.
            std::string bytes(words.size() * 4, '\0');
            for (size_t i = 0; i < words.size(); ++i)
                Zo::IO::StoreLittle32(reinterpret_cast<uint8_t*>(&bytes[i * 4]), words[i]);
            IDatabaseRecord* record = nullptr;
            written = server->OpenRecord(kCatalogKey, &record, 2, 2, false, nullptr) && record &&
                      record->GetStream()->Write(bytes.data(), uint32_t(bytes.size()));
            if (record)
            {
                record->Close();
                record->Release();
            }
        }
        // After a failed save the count stays, so the changes still show as unsaved.
        if (written)
            mChangeCount = 0;
        mLock.Unlock();
        return written;
    }

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*) override
    {
        if (messageId == kMsgWindowQuery)
        {
            ++mQueries;
            QueueLocalCatalogSave(*this);
        }
        return true;
    }

    Zo::Thread::Mutex mLock;
    bool mbOpen = true;
    uint32_t mChangeCount = 0;
    uint32_t mStamp = 0;
    cJob* mpSaveJob = nullptr;
    std::vector<uint32_t> mEntries;
    int32_t mSaves = 0;
    int32_t mQueries = 0;
    std::thread::id mSaveThread;
};

// The client through which the save task reaches the catalog. A test sets mpCatalog to null to act
// out a client that has shut down; the other calls do nothing or give a fixed answer.
class FakeClient final : public ISeedvaultClient
{
public:
    bool SetProductName(const char*) override { return true; }
    void SetMode(uint32_t) override {}
    bool SubmitJob(ISeedvaultJob*) override { return false; }
    void SetPatching(bool) override {}
    void SetAccount(const std::string&, const std::string&) override {}
    ILocalAssetCatalog* GetLocalCatalog() override { return mpCatalog; }
    ILocalAssetCatalog* mpCatalog = nullptr;
};

// The server content database (a real folder database), a message server, a job manager
// without threads of its own (jobs run when the test steps them) and the client with its
// catalog.
class CatalogHooks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mResources.RegisterAsAppDatabase(kServerContentDatabase, 0);
        ASSERT_TRUE(mServer.Init());
        mpPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        ASSERT_TRUE(mJobs.Init(0, nullptr));
        mpJobThread = mJobs.CreateThread(kJobClassGeneral, false, -1);
        mpPreviousJobs = SetJobManager(&mJobs);
        mClient.mpCatalog = &mCatalog;
        mpPreviousClient = GetSeedvaultClient();
        // The global client is handled as a void pointer, so the address is converted to the
        // interface first; whoever casts it back has to find an ISeedvaultClient there.
        SetSeedvaultClient(static_cast<ISeedvaultClient*>(&mClient));
        ASSERT_TRUE(mServer.AddHandler(static_cast<Zo::Messaging::IHandler*>(&mCatalog), kMsgWindowQuery));
    }
    // Gives up the reference to a save job the catalog still holds, then puts the former globals
    // back while the fixture's own server, manager and client still exist. After a close that
    // called off its job the pointer is null, and there is nothing to release.
    void TearDown() override
    {
        if (cJob* job = mCatalog.GetSaveJob())
            job->Release();
        SetSeedvaultClient(mpPreviousClient);
        SetJobManager(mpPreviousJobs);
        mJobs.Shutdown();
        Zo::Messaging::SetMessageServer(mpPreviousServer);
        mServer.Shutdown();
    }
    void WindowQuery() { mServer.Send(kMsgWindowQuery, nullptr); }
    // Runs the queued jobs; false when none ran.
    bool RunQueuedJobs()
    {
        const uint64_t past = 0;
        return mJobs.RunJobs(mpJobThread, &past, true);
    }
    // Reads folder 0 directly. An empty string means that no record could be opened, which is how
    // a test sees that nothing was written.
    std::string CatalogRecord()
    {
        IDatabaseRecord* record = nullptr;
        if (!mResources.Folder(0)->OpenRecord(kCatalogKey, &record, 1, 3, false, nullptr) || !record)
            return {};
        std::string bytes(record->GetStream()->GetSize(), '\0');
        record->GetStream()->Read(bytes.data(), uint32_t(bytes.size()));
        record->Close();
        record->Release();
        return bytes;
    }
    static uint32_t Word(const std::string& bytes, size_t index)
    {
        return Zo::IO::LoadLittle32(reinterpret_cast<const uint8_t*>(bytes.data()) + index * 4);
    }

    ScratchResources mResources{2};
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mpPreviousServer = nullptr;
    cJobManager mJobs;
    cJobThread* mpJobThread = nullptr;
    IJobManager* mpPreviousJobs = nullptr;
    FakeCatalog mCatalog;
    FakeClient mClient;
    void* mpPreviousClient = nullptr;
};

TEST_F(CatalogHooks, CloseWithoutChangesDoesNotSave)
{
    EXPECT_TRUE(CloseLocalCatalog(mCatalog));
    EXPECT_EQ(mCatalog.mSaves, 0);
    EXPECT_FALSE(mCatalog.mbOpen);
}

TEST_F(CatalogHooks, CloseWithChangesSavesOnceOnTheCallingThread)
{
    mCatalog.mEntries = {11, 12};
    mCatalog.mChangeCount = 2;
    EXPECT_TRUE(CloseLocalCatalog(mCatalog));
    EXPECT_EQ(mCatalog.mSaves, 1);
    EXPECT_EQ(mCatalog.mSaveThread, std::this_thread::get_id());
    EXPECT_EQ(mCatalog.mChangeCount, 0u);
    EXPECT_EQ(CatalogRecord().size(), 20u);
}

TEST_F(CatalogHooks, AfterCloseTheWindowQueryNoLongerReachesTheCatalog)
{
    WindowQuery();
    EXPECT_EQ(mCatalog.mQueries, 1);
    EXPECT_TRUE(CloseLocalCatalog(mCatalog));
    // Closing takes the catalog off the message server, so this query leaves the count at 1.
    // Closing the closed catalog again succeeds as well.
    WindowQuery();
    EXPECT_EQ(mCatalog.mQueries, 1);
    EXPECT_TRUE(CloseLocalCatalog(mCatalog));
    Zo::Messaging::SetMessageServer(nullptr);
    EXPECT_TRUE(CloseLocalCatalog(mCatalog)) << "also without a message server";
    Zo::Messaging::SetMessageServer(&mServer);
}

TEST_F(CatalogHooks, WindowQueryQueuesOneSaveJobThatSavesTheClientsCatalog)
{
    WindowQuery();
    EXPECT_EQ(mCatalog.GetSaveJob(), nullptr) << "nothing to save";
    mCatalog.mEntries = {5};
    mCatalog.mChangeCount = 1;
    WindowQuery();
    ASSERT_NE(mCatalog.GetSaveJob(), nullptr);
    // Queueing clears the count at once, though nothing is saved yet; until it runs, the job
    // stands for the unsaved change.
    EXPECT_EQ(mCatalog.mChangeCount, 0u);
    EXPECT_EQ(mCatalog.mSaves, 0);
    EXPECT_TRUE(RunQueuedJobs());
    EXPECT_EQ(mCatalog.mSaves, 1);
    EXPECT_EQ(CatalogRecord().size(), 16u);
    // A job that has already run is not waited for again, and its changes are saved.
    EXPECT_TRUE(CloseLocalCatalog(mCatalog));
    EXPECT_EQ(mCatalog.mSaves, 1);
}

TEST_F(CatalogHooks, OneSaveJobAtATime)
{
    mCatalog.mEntries = {5};
    mCatalog.mChangeCount = 1;
    WindowQuery();
    cJob* first = mCatalog.GetSaveJob();
    ASSERT_NE(first, nullptr);
    // More changes before the queued job ran: no second job, the queued one saves them.
    mCatalog.mEntries.push_back(6);
    // Queueing the first job cleared the count, so it is set again by hand. The second query
    // leaves it at 1 because a job is already waiting; it falls to 0 in Save, when that job writes
    // both entries.
    mCatalog.mChangeCount = 1;
    WindowQuery();
    EXPECT_EQ(mCatalog.GetSaveJob(), first);
    EXPECT_EQ(mCatalog.mChangeCount, 1u);
    EXPECT_TRUE(RunQueuedJobs());
    EXPECT_FALSE(RunQueuedJobs());
    EXPECT_EQ(mCatalog.mSaves, 1);
    EXPECT_EQ(mCatalog.mChangeCount, 0u);
    EXPECT_EQ(CatalogRecord().size(), 20u);
    // Once it has ended, the next query with changes queues a new one.
    mCatalog.mChangeCount = 1;
    WindowQuery();
    EXPECT_NE(mCatalog.GetSaveJob(), nullptr);
    // The count dropping to 0 before any further save shows that this query queued a job.
    EXPECT_EQ(mCatalog.mChangeCount, 0u);
    EXPECT_TRUE(RunQueuedJobs());
    EXPECT_EQ(mCatalog.mSaves, 2);
}

TEST_F(CatalogHooks, CloseCallsOffAQueuedSaveJobAndSavesItsChanges)
{
    mCatalog.mEntries = {5, 6};
    mCatalog.mChangeCount = 2;
    WindowQuery();
    ASSERT_NE(mCatalog.GetSaveJob(), nullptr);
    // Queueing has already cleared the count, so the waiting job is the sign that entries 5 and 6
    // are unsaved. A close that looked at the count alone would lose them.
    EXPECT_TRUE(CloseLocalCatalog(mCatalog));
    // The changes the job was to save are saved here, and the job never runs on a catalog the
    // client is about to destroy.
    EXPECT_EQ(mCatalog.mSaves, 1);
    EXPECT_EQ(mCatalog.mSaveThread, std::this_thread::get_id());
    EXPECT_EQ(mCatalog.GetSaveJob(), nullptr);
    EXPECT_FALSE(RunQueuedJobs());
    EXPECT_EQ(mCatalog.mSaves, 1);
    EXPECT_EQ(CatalogRecord().size(), 20u);
}

TEST_F(CatalogHooks, StampIsStoredWithoutAChangeAndWrittenByTheNextSave)
{
    mCatalog.mEntries = {9};
    mCatalog.mChangeCount = 3;
    SetLocalCatalogStamp(mCatalog, 7);
    // Setting the stamp neither raises nor clears the count, so it does not cause a save by
    // itself.
    EXPECT_EQ(mCatalog.mChangeCount, 3u);
    EXPECT_EQ(mCatalog.mSaves, 0);
    ASSERT_TRUE(mCatalog.Save());
    const std::string record = CatalogRecord();
    ASSERT_EQ(record.size(), 16u);
    EXPECT_EQ(Word(record, 0), 0x2198DA60u);
    EXPECT_EQ(Word(record, 1), 4u);
    EXPECT_EQ(Word(record, 2), 7u);
}

TEST_F(CatalogHooks, SaveTaskAfterTheClientsShutdownWritesNothing)
{
    mCatalog.mEntries = {1};
    // The task is passed no catalog and asks the global client for it. A client without a catalog
    // and no client at all both make it return false, and the entry stays unwritten until both are
    // back.
    mClient.mpCatalog = nullptr;
    EXPECT_FALSE(GetCatalogSaveTask().Run(nullptr));
    SetSeedvaultClient(nullptr);
    EXPECT_FALSE(GetCatalogSaveTask().Run(nullptr));
    EXPECT_EQ(mCatalog.mSaves, 0);
    EXPECT_EQ(CatalogRecord(), "");
    SetSeedvaultClient(static_cast<ISeedvaultClient*>(&mClient));
    mClient.mpCatalog = &mCatalog;
    EXPECT_TRUE(GetCatalogSaveTask().Run(nullptr));
    EXPECT_EQ(CatalogRecord().size(), 16u);
}

// The server content database is the second of two folder databases (the first answers first).
TEST_F(CatalogHooks, DeleteServerRecordOnlyFromTheServerDatabase)
{
    const Zo::ResourceKey creature{0x7001, ModelKind::kCreature, 0x40620000};
    const Zo::ResourceKey binary{creature.mInstance, kBinaryModelType, creature.mGroup};
    RegisterAppDatabase(kServerContentDatabase, mResources.Folder(1), nullptr);
    mResources.Write(1, binary, "model");
    // The key names the creature type, while the record lies under the binary model type with the
    // same instance and group; the delete finds it there. Further down, a record stored under the
    // creature type itself is deleted as well.
    EXPECT_TRUE(DeleteServerRecord(creature));
    EXPECT_FALSE(mResources.Exists(1, binary));

    // Held by the database ahead of the server database as well: nothing is deleted.
    const Zo::ResourceKey shared{0x7002, ModelKind::kCreature, 0x40620000};
    mResources.Write(0, shared, "a");
    mResources.Write(1, shared, "b");
    EXPECT_FALSE(DeleteServerRecord(shared));
    EXPECT_TRUE(mResources.Exists(0, shared));
    EXPECT_TRUE(mResources.Exists(1, shared));

    EXPECT_FALSE(DeleteServerRecord({0x7003, ModelKind::kCreature, 0x40620000})) << "held nowhere";

    const Zo::ResourceKey own{0x7004, ModelKind::kCreature, 0x40620000};
    mResources.Write(1, own, "c");
    // Unregistering leaves the folder and its record in place, so the refusal comes from the
    // absent registration alone; the same call succeeds once folder 1 is registered again.
    RegisterAppDatabase(kServerContentDatabase, nullptr, nullptr);
    EXPECT_FALSE(DeleteServerRecord(own)) << "no server database registered";
    EXPECT_TRUE(mResources.Exists(1, own));
    RegisterAppDatabase(kServerContentDatabase, mResources.Folder(1), nullptr);
    EXPECT_TRUE(DeleteServerRecord(own));
    EXPECT_FALSE(mResources.Exists(1, own));
}

// The three accepted ids give back the very address of the record, the two others null. Cast adds
// no reference: one AddRef and one Release bring the count to 0.
TEST(AssetMetadataRecord, CastAnswersItsOwnIds)
{
    auto* record = new AssetMetadata;
    record->AddRef();
    EXPECT_EQ(record->Cast(0xEE3F516E), record);
    EXPECT_EQ(record->Cast(0x030BDEE3), record);
    EXPECT_EQ(record->Cast(0x02269ED1), record);
    EXPECT_EQ(record->Cast(0x0355D6F5), nullptr);
    EXPECT_EQ(record->Cast(0x03C609F8), nullptr);
    EXPECT_EQ(record->Release(), 0);
}

} // namespace

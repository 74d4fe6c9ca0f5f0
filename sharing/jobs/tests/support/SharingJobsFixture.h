/*
 * Runs a sharing client against a local HTTPS server so that a test can follow a job from its
 * request to the stored records. A test adds routes whose bodies come from Entry and Feed, starts
 * a job, and ticks the client through WaitFor or WaitIdle until the awaited message or an empty
 * queue. It then reads the catalog, or the store through Exists and Record, which let pending
 * saves finish first. The recording queue serves tests that complete a job by hand without the
 * server. SetUp replaces process-wide services such as the key generator and the cheat manager,
 * and TearDown has to put them back for the next test.
 */
#pragma once
// A content-sharing client with the shared-asset jobs over a scratch server content database
// (a real resource manager with the model and metadata factories), its endpoints on the
// document server over TLS (the test authority), a fixed key generator and a catcher of the
// jobs' messages; helpers that write feeds, records and routes.

#include "sharing/client/tests/support/SeedvaultTestSupport.h"
#include "sharing/assets/tests/support/ServerContentStore.h"

#include "sharing/assets/LocalAssetCatalog.h"
#include "sharing/client/SeedvaultEndpoints.h"
#include "sharing/jobs/SharingJobMaker.h"
#include "sharing/jobs/SharingJobMessages.h"
#include "sharing/metadata/AssetMetadata.h"

#include "AxlNetwork/Axlssl/source/AppSSLServices.h"
#include "AxlNetwork/tests/support/AxlDocTestServer.h"
#include "AxlNetwork/tests/support/AxlTlsTestPki.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceKeyGenerator.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "app/resources/AsyncSave.h"
#include "app/script/console/CheatManager.h"
#include "app/script/tests/support/ConsoleTestSupport.h"
#include "editor/model/files/EditorModelDataFactory.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace SharingJobsTest {

// In decimal this is 731352134, the asset.function value in the feed paths the tests route.
inline constexpr uint32_t kCreature = 0x2B978C46;
inline constexpr uint32_t kPicture = 0x2F7D0004;
// Change it together with kFeedIdQuery: the model routes are matched on the escaped form.
inline const std::string kFeedId = "tag:quillmoor.invalid,2006:aggregator/Creature";
// The feed id in a query: letters, digits and "$-_.+!*()," stay, the rest is %XX.
inline const std::string kFeedIdQuery = "tag%3Aquillmoor.invalid,2006%3Aaggregator%2FCreature";

// Binary mode keeps picture bytes unchanged for the comparison with stored records. A file that
// cannot be opened gives an empty string and no failure here.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline std::string Fixture(const char* name)
{
    return ReadFile(std::string(QM_SHARING_JOB_FIXTURES) + "/" + name);
}

// An entry of a creature with its model at base/models/ID.xml and its picture at
// base/pictures/ID.png.
inline std::string Entry(uint64_t id, const std::string& base, const char* updated = "2008-06-18T09:00:00Z")
{
    // The id goes into the entry's id, title and both links, so a test can build matching routes
    // from the number alone. Nothing is escaped, so the arguments must already be valid as XML
    // text.
    const std::string n = std::to_string(id);
    return "<entry><id>tag:quillmoor.invalid,2006:asset/" + n + "</id><title>Creature " + n + "</title><updated>" +
           updated + "</updated><author><name>Mossa</name><uri>77</uri></author>"
           "<link rel=\"enclosure\" type=\"application/x-creature+xml\" href=\"" + base + "/models/" + n + ".xml\"/>"
           "<link rel=\"enclosure\" type=\"image/png\" href=\"" + base + "/pictures/" + n + ".png\"/></entry>";
}

inline std::string Feed(const std::string& entries, const std::string& id = kFeedId)
{
    return "<?xml version=\"1.0\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\"><id>" + id +
           "</id><title>Newest creatures</title>" + entries + "</feed>";
}

// A queue that keeps what completing jobs put into it, as the client's would order it.
class cRecordingQueue final : public ISeedvaultJobQueue
{
public:
    // Gives back the reference each push took. A test may therefore release its own job and still
    // inspect the queued ones while the queue lives.
    ~cRecordingQueue() override
    {
        for (ISeedvaultJob* job : mJobs)
            job->Release();
    }
    void PushJobFront(ISeedvaultJob* job) override
    {
        // The job pushed last comes out first: pushing a picture job and then its model job leaves
        // the model ahead of the picture.
        job->AddRef();
        mJobs.push_front(job);
    }
    void PushJobBack(ISeedvaultJob* job) override
    {
        job->AddRef();
        mJobs.push_back(job);
    }
    std::vector<uint32_t> Types() const
    {
        std::vector<uint32_t> types;
        for (ISeedvaultJob* job : mJobs)
            types.push_back(job->GetType());
        return types;
    }
    std::deque<ISeedvaultJob*> mJobs;
};

class cSharingJobsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const AxlTest::tTlsPki& pki = AxlTest::TlsPki();
        ASSERT_TRUE(pki.mReady) << pki.mError;
        bool loaded = false;
        // The authority has to be in place before any request, because the document server
        // presents a certificate from the same test set.
        InitAppSSLManager(nullptr, pki.Pem("ca").c_str(), &loaded);
        ASSERT_TRUE(loaded);
        ASSERT_NE(mDocs.Start(pki.Pem("good"), pki.Key()), 0);
        mBase = mDocs.Base();
        mHost = mBase.substr(std::string("https://").size());
        mFactory = new cEditorModelDataFactory(&mStore.Resources());
        // The fixture's own reference, held until TearDown has unregistered the factory.
        mFactory->AddRef();
        mFactory->Initialize();
        ASSERT_TRUE(mStore.Resources().RegisterFactory(true, mFactory, 0));
        mPreviousGenerator = GetResourceKeyGenerator();
        SetResourceKeyGenerator(&mGenerator);
        for (uint32_t id : {SharingJobMsg::kAssetFeedAdded, SharingJobMsg::kAssetComplete, SharingJobMsg::kAssetShared,
                            SharingJobMsg::kSproutTest, 0x03053C62u, 0x030D6F6Bu, 0x030D7C0Bu, 0x0165FEA3u, 0x068CAF64u})
            mStore.Server().AddHandler(&mCatcher, id);
        mCheats = new CheatManager;
        mCheats->Init();
        mCheats->AddListener(&mConsole);
        mPreviousCheats = GetCheatManager();
        // Has to come before mClient.Init(), which registers the sprout commands with the current
        // cheat manager.
        SetCheatManager(mCheats);
        mClient.SetJobMaker(&mMaker);
        ASSERT_TRUE(mClient.Init());
        ASSERT_NE(Catalog(), nullptr);
        // The asset feed's path ends in a slash because the asset id is appended to it: asset 501
        // is asked for at /seedvault/feed/asset/501.
        for (auto [id, path] : {std::pair{SeedvaultUrl::kFeed, "/seedvault/feed"},
                                std::pair{SeedvaultUrl::kAssetFeed, "/seedvault/feed/asset/"},
                                std::pair{SeedvaultUrl::kAggregatorFeed, "/seedvault/feed/aggregator"},
                                std::pair{SeedvaultUrl::kAssetUpload, "/seedvault/asset/upload"},
                                std::pair{SeedvaultUrl::kAssetIdCheck, "/seedvault/asset/check/"}}) {
            ASSERT_TRUE(SetWebHost(id, mHost.c_str()));
            ASSERT_TRUE(AddWebPageURL(id, id, path));
        }
    }
    void TearDown() override
    {
        // The client goes first, while the cheat manager it takes its commands out of is still
        // there.
        mClient.Shutdown();
        // Saves run on a job thread, so they must be finished before the services and the factory
        // below are taken away.
        Resource::WaitForSaves();
        // Restored before the fixture's manager is released, so the global pointer is not left on
        // a freed object.
        SetCheatManager(mPreviousCheats);
        mCheats->RemoveListener(&mConsole);
        mCheats->Shutdown();
        mCheats->Release();
        ClearWebAddresses();
        mDocs.Stop();
        ShutdownAppSSLManager();
        // mGenerator is a member of the fixture, so the global pointer must let go of it before
        // the fixture is destroyed.
        SetResourceKeyGenerator(mPreviousGenerator);
        mStore.Resources().RegisterFactory(false, mFactory, 0);
        mFactory->Release();
    }

    cLocalAssetCatalog* Catalog() { return mClient.GetAssetCatalog(); }
    // With close set the server ends the connection after the response. Together with a
    // Content-Length larger than the body, as the 4000 of the cut-off picture, this gives a
    // partial reply.
    void Route(const std::string& path, const std::string& response, bool close = false)
    {
        AxlTest::tDocRoute route;
        route.mResponse = response;
        route.mClose = close;
        mDocs.Route(path, route);
    }
    static std::string Ok(const std::string& body) { return SeedvaultTest::Respond(200, body); }
    // Counts run on through the test, so a test that waits for the same message repeatedly must
    // pass the earlier count plus one, as FailedDownloads does.
    bool WaitFor(uint32_t id, size_t count = 1)
    {
        return SeedvaultTest::TickUntil(mClient, [&] { return mCatcher.Count(id) >= count; });
    }
    // Waiting and running jobs are added up, so a job that has left the queue but not finished
    // still counts. Record saves are not covered.
    bool WaitIdle()
    {
        return SeedvaultTest::TickUntil(mClient, [&] { return mClient.WaitingCount() + mClient.RunningCount() == 0; });
    }
    bool Exists(const Zo::ResourceKey& key)
    {
        Resource::WaitForSaves();
        return mStore.Exists(key);
    }
    std::string Record(const Zo::ResourceKey& key)
    {
        Resource::WaitForSaves();
        std::vector<uint8_t> bytes;
        // A record that cannot be read and an empty one both give an empty string.
        if (!mStore.Read(key, bytes))
            return {};
        return std::string(bytes.begin(), bytes.end());
    }
    // A metadata record saved into the server content database.
    void SaveMetadata(cAssetMetadata& metadata)
    {
        const Zo::ResourceKey key = metadata.GetResourceKey();
        // The record's key must be set beforehand. A failed assertion leaves only this helper; the
        // calling test is marked as failed but runs on.
        ASSERT_TRUE(mStore.Resources().SaveResource(&metadata, nullptr, &StoreDatabase(), nullptr, &key));
    }
    IDatabase& StoreDatabase() { return *GetAppDatabase(kServerContentDatabase); }

    // Members are destroyed in reverse order, so the store outlives the client declared further
    // down.
    cServerContentStore mStore;
    SeedvaultTest::cCatcher mCatcher;
    AxlTest::cDocTestServer mDocs;
    std::string mBase;
    std::string mHost;
    cEditorModelDataFactory* mFactory = nullptr;
    // The fixed start makes the keys repeatable. FailedDownloads replays them from a second
    // generator that also starts at 5000, so both numbers must change together.
    ResourceKeyGenerator mGenerator{5000};
    void* mPreviousGenerator = nullptr;
    testsupport::RecordingListener mConsole;
    CheatManager* mCheats = nullptr;
    CheatManager* mPreviousCheats = nullptr;
    cSeedvaultClient mClient;
    cSharingJobMaker mMaker{mClient};
};

} // namespace SharingJobsTest

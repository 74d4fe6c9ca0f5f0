// How a creature card fetch ends: a card that could not be had is not asked for again this
// session (one trace line), while a fetch that was cancelled is asked for again and leaves no
// such line.

#include "AxlNetwork/AxlInternet/HTTPJob.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "Core/AxlKernel/io/IStream.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "sharing/ISeedvaultCatalog.h"
#include "sharing/ISeedvaultClient.h"
#include "web/api/WebAddresses.h"
#include "web/api/WebApiCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// A content-sharing client with a local catalog of pending marks; it keeps the jobs it is given
// so that the test ends them.
class cFetchClient final : public ISeedvaultClient, public ISeedvaultCatalog
{
public:
    ~cFetchClient() override
    {
        for (ISeedvaultJob* job : mJobs) {
            job->Release();
        }
    }

    bool IsPending(uint64_t id) override { return mPending.count(id) != 0; }
    void SetPending(uint64_t id, bool pending) override
    {
        if (pending) {
            mPending.insert(id);
        } else {
            mPending.erase(id);
        }
    }
    bool FindKey(uint64_t, cSeedvaultKey&) override { return false; }
    void RemoveKey(const cSeedvaultKey&) override {}
    void AddMapping(uint64_t, const cSeedvaultKey&) override {}
    bool GetStoredVersion(const cSeedvaultKey&, int32_t&) override { return false; }
    cSeedvaultKey NewCreatureKey() override { return {7u, 0x2B978C46u, 1u}; }
    bool StoreCreatureCard(const cSeedvaultKey&, uint64_t, int32_t, Zo::IO::IStream&) override
    {
        ++mStores;
        return false;
    }

    bool SetProductName(const char*) override { return true; }
    void SetMode(uint32_t) override {}
    bool SubmitJob(ISeedvaultJob* job) override
    {
        job->AddRef();
        mJobs.push_back(job);
        return true;
    }
    void SetPatching(bool) override {}
    void SetAccount(const std::string&, const std::string&) override {}
    ISeedvaultCatalog* GetCatalog() override { return this; }

    // Takes the oldest job (the caller's reference); null when none waits.
    ISeedvaultJob* TakeJob()
    {
        if (mJobs.empty()) {
            return nullptr;
        }
        ISeedvaultJob* job = mJobs.front();
        mJobs.erase(mJobs.begin());
        return job;
    }
    // Drops the jobs of the sign-out call and of anything else queued so far.
    void DropJobs()
    {
        while (ISeedvaultJob* job = TakeJob()) {
            job->Release();
        }
    }

    std::set<uint64_t> mPending;
    std::vector<ISeedvaultJob*> mJobs;
    int mStores = 0; // cards handed over to be stored
};

// How the fetch's job ends.
enum class eEnd
{
    kCancelledWhileWaiting, // code 8, no transfer (a sign-in or the shutdown dropped it)
    kTransferStopped,       // code 8, the running transfer stopped before any reply
    kStoppedMidCard,        // code 8, stopped after the 200 status and part of the card
    kTimedOut,              // code 6, no transfer record
    kNotFound,              // a whole 404 reply
    kUnavailable,           // a 503 reply without a body
    kCutCard,               // the connection broke after the 200 status and part of the card
};

void End(ISeedvaultJob& job, eEnd end)
{
    if (end == eEnd::kCancelledWhileWaiting || end == eEnd::kTimedOut) {
        job.OnComplete(end == eEnd::kTimedOut ? kHTTPResultTimeout : kHTTPResultCancelled, nullptr, nullptr);
        return;
    }
    HTTPRequest* request = nullptr;
    ASSERT_TRUE(job.CreateRequest(&request)) << "the card service has its address";
    auto* response = new HTTPResponse();
    response->AddRef();
    int32_t code = kHTTPResultOK;
    switch (end) {
    case eEnd::kTransferStopped:
        code = kHTTPResultCancelled;
        break;
    case eEnd::kNotFound:
        request->GetResponseStream()->Write("gone", 4);
        response->SetStatus(404);
        code = kHTTPResultHTTPError;
        break;
    case eEnd::kStoppedMidCard:
    case eEnd::kCutCard:
        request->GetResponseStream()->Write("\x89PNG\r\n", 6);
        response->SetStatus(200);
        code = end == eEnd::kCutCard ? kHTTPResultSocketError : kHTTPResultCancelled;
        break;
    case eEnd::kUnavailable:
        response->SetStatus(503);
        code = kHTTPResultHTTPError;
        break;
    default:
        break;
    }
    job.OnComplete(code, request, response);
    response->Release();
    request->Release();
}

size_t NotAskedAgainLines()
{
    const std::vector<std::string>& lines = AppLogLines();
    return size_t(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("not asked for again") != std::string::npos;
    }));
}

class CreatureFetchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearWebAddresses();
        ASSERT_TRUE(RegisterWebApiPaths());
        SetSeedvaultClient(static_cast<ISeedvaultClient*>(&mClient));
        // A fresh session: no card is remembered as failed.
        WebApi::SignOut();
        mClient.DropJobs();
        AppLogCapture(true);
    }
    void TearDown() override
    {
        AppLogCapture(false);
        SetSeedvaultClient(nullptr);
        ClearWebAddresses();
    }

    // Asks for the card and ends its fetch so; the answer of the next ask.
    int32_t FetchEndedAndAskAgain(uint64_t id, eEnd end)
    {
        EXPECT_EQ(WebApi::FetchCreature(id, 2), 4) << "queued";
        EXPECT_TRUE(mClient.IsPending(id));
        ISeedvaultJob* job = mClient.TakeJob();
        EXPECT_NE(job, nullptr);
        if (job == nullptr) {
            return -1;
        }
        End(*job, end);
        job->Release();
        EXPECT_FALSE(mClient.IsPending(id)) << "an ended fetch leaves no pending mark";
        return WebApi::FetchCreature(id, 2);
    }

    cFetchClient mClient;
};

TEST_F(CreatureFetchTest, ACancelledFetchIsAskedForAgainAndTracesNothing)
{
    for (const eEnd end : {eEnd::kCancelledWhileWaiting, eEnd::kTransferStopped, eEnd::kStoppedMidCard}) {
        SCOPED_TRACE(static_cast<int>(end));
        EXPECT_EQ(FetchEndedAndAskAgain(41, end), 4) << "the card is asked for again at once";
        EXPECT_EQ(NotAskedAgainLines(), 0u);
        EXPECT_EQ(mClient.mStores, 0) << "a stopped transfer brought no card";
        ASSERT_NE(mClient.mJobs.size(), 0u);
        mClient.DropJobs();
        mClient.mPending.clear();
    }
}

TEST_F(CreatureFetchTest, AFailedFetchIsRememberedAndTracedOnce)
{
    uint64_t id = 50;
    for (const eEnd end : {eEnd::kTimedOut, eEnd::kNotFound, eEnd::kUnavailable, eEnd::kCutCard}) {
        SCOPED_TRACE(static_cast<int>(end));
        AppLogCapture(true);
        ++id;
        EXPECT_EQ(FetchEndedAndAskAgain(id, end), 1) << "not asked for again";
        EXPECT_EQ(WebApi::FetchCreature(id, 2), 1);
        EXPECT_TRUE(mClient.mJobs.empty());
        EXPECT_EQ(NotAskedAgainLines(), 1u);
        EXPECT_EQ(mClient.mStores, 0) << "no whole card came";
        // Another version of the creature is another card.
        EXPECT_EQ(WebApi::FetchCreature(id, 3), 4);
        mClient.DropJobs();
        mClient.mPending.clear();
    }
}

TEST_F(CreatureFetchTest, AFetchCancelledAfterAFailureKeepsTheFailure)
{
    EXPECT_EQ(FetchEndedAndAskAgain(60, eEnd::kNotFound), 1);
    // A fetch of another creature cancelled meanwhile does not forget the first.
    EXPECT_EQ(FetchEndedAndAskAgain(61, eEnd::kCancelledWhileWaiting), 4);
    mClient.DropJobs();
    EXPECT_EQ(WebApi::FetchCreature(60, 2), 1);
    EXPECT_EQ(NotAskedAgainLines(), 1u);
}

} // namespace

/*
 * Plays fixed XML replies into account calls without any network and checks what comes out: the
 * messages sent, the session token, the options set and the client mode. The fixture puts its own
 * message server in place and registers a catcher on it, then registers the host and page address
 * that building a request needs. Its helper builds a request, fills the response stream and
 * completes the call by hand, and the tests then read the copies the catcher made. The last test
 * uses a real client that was not started, to see what a sign-in does to jobs already waiting.
 */
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "app/script/config/ConfigManager.h"
#include "sharing/client/SeedvaultClient.h"
#include "web/AccountReply.h"
#include "web/api/WebAddresses.h"
#include "web/api/WebApiAccountReaders.h"
#include "web/api/WebApiCatalogue.h"
#include "web/api/WebApiXmlNode.h"
#include "web/api/WebApiXmlReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps copies of the account messages it sees.
struct cAccountCatcher final : Zo::Messaging::IHandler
{
    std::vector<cAccountReply> mSignIns;
    std::vector<std::pair<uint32_t, cAccountRecord>> mAccounts; // message id, record
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
        if (basic == nullptr) {
            return false;
        }
        // The id decides how the slots are read. A sign-in message has the reply pointer in slot
        // 0, while the other two ids have a success flag there and the record pointer in slot 1.
        if (id == kMessageAccountDataReceived) {
            mSignIns.push_back(*static_cast<const cAccountReply*>(basic->GetPointer(0)));
        } else if (basic->GetUInt32(0) == 1) {
            // A message whose flag is not 1 is still handled but adds no entry, so the size of
            // mAccounts counts successful replies.
            mAccounts.emplace_back(id, *static_cast<const cAccountRecord*>(basic->GetPointer(1)));
        }
        return true;
    }
};

// Records the options a reply sets.
class cRecordingConfig final : public ConfigManager
{
public:
    std::vector<std::pair<uint32_t, int32_t>> mSet;
    // Calls are kept in the order they come, so a test can compare the whole sequence and not just
    // the set of options.
    void SetOption(uint32_t id, int32_t index) override { mSet.emplace_back(id, index); }
};

// Stands in for the client during a sign-in reply. It keeps the modes it is given and refuses
// jobs, so a test that uses it cannot queue a further call by accident.
class cModeClient final : public ISeedvaultClient
{
public:
    std::vector<uint32_t> mModes;
    bool SetProductName(const char*) override { return true; }
    void SetMode(uint32_t mode) override { mModes.push_back(mode); }
    bool SubmitJob(ISeedvaultJob*) override { return false; }
    void SetPatching(bool) override {}
    void SetAccount(const std::string&, const std::string&) override {}
};

class WebApiAccountReadersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mServer.Init());
        // The server pointer is global to the process, so the earlier one is kept for TearDown to
        // put back.
        mOldServer = Zo::Messaging::SetMessageServer(&mServer);
        for (uint32_t id : {kMessageAccountDataReceived, kMessagePlayerAccountReceived, kMsgAccountUnlocked}) {
            mServer.AddHandler(&mCatcher, id);
        }
        // Addresses and token are also global. A token left over from another test would show up
        // in the URLs compared here.
        ClearWebAddresses();
        ClearWebApiSessionToken();
        ASSERT_TRUE(SetWebHost(kWebApiHost, "host"));
        ASSERT_TRUE(AddWebPageURL(kWebApiGamePath, kWebApiHost, "/game/api?version=1"));
    }
    void TearDown() override
    {
        // The global pointer is moved off mServer before the shutdown, so nothing can find a
        // stopped server through it.
        Zo::Messaging::SetMessageServer(mOldServer);
        mServer.Shutdown();
        ClearWebApiSessionToken();
        ClearWebAddresses();
    }

    // Runs a call's reply handler on the document as if its transfer had brought it.
    static void Reply(cWebApiRequest* call, const std::string& document)
    {
        // A new call starts without a reference. This one keeps it alive through OnComplete, and
        // the Release at the end gives it up, so a caller passes a fresh object and must not touch
        // it afterwards.
        call->AddRef();
        HTTPRequest* request = nullptr;
        // A failed ASSERT leaves this helper only. The calling test goes on and then fails at its
        // own checks.
        ASSERT_TRUE(call->CreateRequest(&request));
        request->GetResponseStream()->Write(document.data(), static_cast<uint32_t>(document.size()));
        HTTPResponse* response = new HTTPResponse();
        response->AddRef();
        response->SetStatus(200);
        // The document has to be in the stream by now, since the handler works on what was written
        // before it runs.
        call->OnComplete(0, request, response);
        response->Release();
        request->Release();
        call->Release();
    }

    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mOldServer = nullptr;
    cAccountCatcher mCatcher;
};

// One large document covers the whole sign-in reply. The entries of a list have differing element
// names, such as c and other, and both are read, so entries count by position and not by name.
TEST_F(WebApiAccountReadersTest, SignInStoresTheTokenReadsTheListsAndAppliesTheSettings)
{
    cModeClient client;
    SetSeedvaultClient(static_cast<ISeedvaultClient*>(&client));
    // The settings arrive in document order. The text off gives 0, on gives 1 and the digit 2
    // gives 2, but On with a capital gives 0: values are compared case for case, while names are
    // lower-cased before hashing.
    cRecordingConfig config;
    SetConfigManager(&config);
    Reply(new cApiAuthRequest("a", "b", 1),
          "<response><stat>ok</stat><token>s3cret</token>"
          "<account><id>4294967301</id><tutorial_completed>y</tutorial_completed><xp>12</xp>"
          "<unlock_stats>3</unlock_stats></account>"
          "<creatures><c><id>7</id><png_thumb_url>t.png</png_thumb_url><gear_score>12.5</gear_score></c>"
          "<other><gear_score>abc</gear_score></other></creatures>"
          "<decks><d><category>PvP</category><locked>2</locked></d>"
          "<d><category>pvp</category><locked>1</locked><creatures><x><id>9</id><png_thumb_url>u</png_thumb_url>"
          "</x></creatures></d></decks>"
          "<feed><items><i><account_id>5</account_id><time>1700000000123</time></i></items></feed>"
          "<settings><Music>off</Music><sound>on</sound><detail>2</detail><shadows>On</shadows></settings>"
          "</response>");
    // Both recorders are locals of this test, so the global pointers are cleared before they go
    // out of scope.
    SetConfigManager(nullptr);
    SetSeedvaultClient(nullptr);

    ASSERT_EQ(mCatcher.mSignIns.size(), 1u);
    const cAccountReply& reply = mCatcher.mSignIns[0];
    EXPECT_TRUE(reply.mSuccess);
    EXPECT_EQ(reply.mToken, "s3cret");
    // This id is 2^32 + 5. A reader that kept 32 bits would give 5.
    EXPECT_EQ(reply.mAccount.mId, 4294967301ull);
    // Only a capital Y counts as completed. The document here has a small y; the account test
    // below has the capital and reads true.
    EXPECT_FALSE(reply.mAccount.mTutorialCompleted);
    EXPECT_EQ(reply.mAccount.mXp, 12);
    EXPECT_EQ(reply.mAccount.mUnlockStats, 3);
    ASSERT_EQ(reply.mCreatures.size(), 2u);
    EXPECT_EQ(reply.mCreatures[0].mId, 7u);
    EXPECT_EQ(reply.mCreatures[0].mThumbUrl, "t.png");
    EXPECT_EQ(reply.mCreatures[0].mGearScore, 12.5f);
    // Text that is no number reads as zero, and the entry is kept.
    EXPECT_EQ(reply.mCreatures[1].mGearScore, 0.0f);
    ASSERT_EQ(reply.mDecks.size(), 2u);
    EXPECT_FALSE(reply.mDecks[0].IsPvp());
    // The first deck has locked 2 and reads false, the second has 1 and reads true, so a value
    // other than zero is not enough.
    EXPECT_FALSE(reply.mDecks[0].mLocked);
    EXPECT_TRUE(reply.mDecks[1].IsPvp());
    EXPECT_TRUE(reply.mDecks[1].mLocked);
    ASSERT_EQ(reply.mDecks[1].mCreatures.size(), 1u);
    EXPECT_EQ(reply.mDecks[1].mCreatures[0].mId, 9u);
    // The document does give this creature a thumb URL. Creatures inside a deck are read without
    // it, unlike those of the top-level list.
    EXPECT_TRUE(reply.mDecks[1].mCreatures[0].mThumbUrl.empty());
    ASSERT_EQ(reply.mFeed.size(), 1u);
    EXPECT_EQ(reply.mFeed[0].mAccountId, 5u);
    EXPECT_EQ(reply.mFeed[0].mTime, 1700000000123);
    // Option ids are the FNV-1 hashes of the lower-cased names (worked out by a script).
    EXPECT_EQ(config.mSet, (std::vector<std::pair<uint32_t, int32_t>>{
                               {0xEDF036D6u, 0}, {0x25238AE2u, 1}, {0x5F0A4B8Au, 2}, {0x10AF8414u, 0}}));
    EXPECT_EQ(client.mModes, std::vector<uint32_t>{kSeedvaultModeConnected});

    // The next call carries the new token.
    cApiGetAccountRequest* next = new cApiGetAccountRequest(12);
    next->AddRef();
    HTTPRequest* request = nullptr;
    ASSERT_TRUE(next->CreateRequest(&request));
    EXPECT_EQ(request->GetURLText(),
              "https://host/game/api?version=1&token=s3cret&method=api.account.getAccount&id=12");
    request->Release();
    next->Release();
}

TEST_F(WebApiAccountReadersTest, SignInWithoutListsStillAnnouncesAndAFailureAnnouncesNothingHere)
{
    Reply(new cApiAuthRequest("a", "b", 1), "<response><stat>ok</stat></response>");
    ASSERT_EQ(mCatcher.mSignIns.size(), 1u);
    EXPECT_TRUE(mCatcher.mSignIns[0].mCreatures.empty());
    EXPECT_TRUE(mCatcher.mSignIns[0].mDecks.empty());
    EXPECT_TRUE(mCatcher.mSignIns[0].mFeed.empty());
    // The failing document also has a token, which must not be stored. The message count stays at
    // the 1 left by the first reply.
    Reply(new cApiAuthRequest("a", "b", 1), "<response><stat>fail</stat><token>x</token></response>");
    EXPECT_EQ(mCatcher.mSignIns.size(), 1u);
    EXPECT_TRUE(GetWebApiSessionToken().empty());
}

TEST_F(WebApiAccountReadersTest, AccountAndUnlockRepliesGoOutWithTheirRecords)
{
    Reply(new cApiGetAccountRequest(12),
          "<response><stat>ok</stat><account><id>12</id><level>4</level><tutorial_completed>Y</tutorial_completed>"
          "</account></response>");
    Reply(new cApiGetAccountRequest(13), "<response><stat>fail</stat></response>");
    // The reply has dna twice, 250 directly under the response and 1 inside account. The record
    // must take the outer one.
    Reply(new cApiUnlockRequest(2), "<response><stat>ok</stat><dna>250</dna><unlock_pve_decks>2</unlock_pve_decks>"
                                    "<account><dna>1</dna></account></response>");
    ASSERT_EQ(mCatcher.mAccounts.size(), 2u);
    EXPECT_EQ(mCatcher.mAccounts[0].first, kMessagePlayerAccountReceived);
    EXPECT_EQ(mCatcher.mAccounts[0].second.mId, 12u);
    EXPECT_EQ(mCatcher.mAccounts[0].second.mLevel, 4);
    EXPECT_TRUE(mCatcher.mAccounts[0].second.mTutorialCompleted);
    EXPECT_EQ(mCatcher.mAccounts[1].first, kMsgAccountUnlocked);
    EXPECT_EQ(mCatcher.mAccounts[1].second.mDna, 250);
    EXPECT_EQ(mCatcher.mAccounts[1].second.mUnlockPveDecks, 2);
}

// A call that notes which failure path ran.
class cNotingCall final : public cWebApiRequest
{
public:
    cNotingCall(std::vector<std::string>& log, bool raw) : cWebApiRequest(0x0ABCDEF0, "api.test.null"), mLog(log)
    {
        // With parsing off there is no tree to hand over, so a failure arrives at OnNoBody instead
        // of OnReplyError.
        SetParseReply(!raw);
    }

protected:
    void OnReplyError(cWebApiXmlNode& root) override
    {
        mLog.push_back(root.ChildCount() == 0 ? "error(empty)" : "error");
    }
    void OnNoBody() override { mLog.push_back("none"); }

private:
    // A reference to the test's own vector, which therefore has to outlive the calls that write to
    // it.
    std::vector<std::string>& mLog;
};

// A sign-in pushes out whatever waits before it. The three calls fail in the order they were
// queued, and the waiting count goes from 3 to 1, the sign-in itself.
TEST_F(WebApiAccountReadersTest, SignInQueuedBehindThreeCallsRunsTheirErrorPathsFirst)
{
    cSeedvaultClient client; // not started: jobs wait
    SetSeedvaultClient(static_cast<ISeedvaultClient*>(&client));
    std::vector<std::string> log;
    for (bool raw : {false, true, false}) {
        cNotingCall* call = new cNotingCall(log, raw);
        call->AddRef();
        ASSERT_TRUE(client.QueueJob(call));
        // The queue holds its own reference, so the call lives on until its error path has run.
        call->Release();
    }
    ASSERT_EQ(client.WaitingCount(), 3u);
    ASSERT_TRUE(WebApi::SignIn("a", "b", 1));
    EXPECT_EQ(log, (std::vector<std::string>{"error(empty)", "none", "error(empty)"}));
    EXPECT_EQ(client.WaitingCount(), 1u);
    SetSeedvaultClient(nullptr);
    client.Shutdown();
}

} // namespace

/*
 * Drives cWebServices and the WebApi calls against a client that sends nothing and a catalog held
 * in memory. The fixture registers the client and the platform, starts the services and undoes
 * this after each test. A submitted job is kept by the client together with the text of its
 * request, which the tests compare with the expected URL or form. Finish then plays the end of the
 * transfer by handing the job a status and a body, and the test looks at what the job left in the
 * catalog. Jobs that are not finished stay open until the client releases them.
 */
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "app/kernel/NeighbourServices.h"
#include "sharing/ISeedvaultCatalog.h"
#include "src/tests/support/NamedOnlinePlatform.h"
#include "web/api/WebAddresses.h"
#include "web/api/WebApiCatalogue.h"
#include "web/api/WebServices.h"
#include "web/telemetry/TelemetrySystem.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Keeps the jobs it is given, with the URL and form each would send.
class cKeepingClient final : public ISeedvaultClient
{
public:
    ~cKeepingClient() override
    {
        for (ISeedvaultJob* job : mJobs) {
            job->Release();
        }
    }
    bool SetProductName(const char*) override { return true; }
    void SetMode(uint32_t) override {}
    // Stands in for the transfer queue: an accepted job is counted and kept but never run. A
    // refused job gets no reference and leaves no trace in mJobs or mSent.
    bool SubmitJob(ISeedvaultJob* job) override
    {
        if (mRefuse) {
            return false;
        }
        job->AddRef();
        mJobs.push_back(job);
        HTTPRequest* request = nullptr;
        // The request is built only to record its text and is released at once; Finish asks the
        // job for another one. A job that cannot build a request is still accepted, so mJobs can
        // be longer than mSent.
        if (job->CreateRequest(&request)) {
            std::string line = request->GetURLText();
            if (Zo::IO::IStream* body = request->GetBodyStream()) {
                char buffer[512];
                uint32_t got = 0;
                // The body is read in pieces until the stream gives 0 or the error value. The
                // error value must be tested separately, because it is not 0 and would otherwise
                // be taken as a length.
                while ((got = body->Read(buffer, sizeof buffer)) > 0 && got != Zo::IO::kSizeTypeError) {
                    line.append(buffer, got);
                }
            }
            mSent.push_back(line);
            request->Release();
        }
        return true;
    }
    void SetPatching(bool) override {}
    void SetAccount(const std::string&, const std::string&) override {}
    ISeedvaultCatalog* GetCatalog() override { return mCatalog; }

    // Not owned. Tests point it at a local catalog and set it back to null at their end, since the
    // local is destroyed before TearDown runs.
    ISeedvaultCatalog* mCatalog = nullptr;
    bool mRefuse = false;
    std::vector<ISeedvaultJob*> mJobs; // counted
    std::vector<std::string> mSent;
};

// A local catalog in memory that stores a card when its body starts with "PNG".
class cMemoryCatalog final : public ISeedvaultCatalog
{
public:
    bool IsPending(uint64_t id) override { return mPending.count(id) != 0; }
    void SetPending(uint64_t id, bool pending) override
    {
        if (pending) {
            mPending.insert(id);
        } else {
            mPending.erase(id);
        }
    }
    bool FindKey(uint64_t id, cSeedvaultKey& key) override
    {
        auto found = mKeys.find(id);
        if (found == mKeys.end()) {
            return false;
        }
        key = found->second;
        return true;
    }
    // Keys are compared by instance alone, and the first mapping that matches is dropped. The
    // stored version in mVersions stays.
    void RemoveKey(const cSeedvaultKey& key) override
    {
        for (auto it = mKeys.begin(); it != mKeys.end(); ++it) {
            if (it->second.mInstance == key.mInstance) {
                mKeys.erase(it);
                return;
            }
        }
    }
    void AddMapping(uint64_t id, const cSeedvaultKey& key) override { mKeys[id] = key; }
    bool GetStoredVersion(const cSeedvaultKey& key, int32_t& version) override
    {
        auto found = mVersions.find(key.mInstance);
        if (found == mVersions.end()) {
            return false;
        }
        version = found->second;
        return true;
    }
    cSeedvaultKey NewCreatureKey() override { return {++mNextInstance, 0x2B978C46, 0}; }
    // Reads three bytes to decide. A shorter card or one with another start returns false before a
    // version is recorded, so GetStoredVersion finds nothing for that key.
    bool StoreCreatureCard(const cSeedvaultKey& key, uint64_t, int32_t version, Zo::IO::IStream& card) override
    {
        char head[3] = {};
        if (card.Read(head, 3) != 3 || std::string(head, 3) != "PNG") {
            return false;
        }
        mVersions[key.mInstance] = version;
        return true;
    }

    std::set<uint64_t> mPending;
    std::map<uint64_t, cSeedvaultKey> mKeys;
    std::map<uint32_t, int32_t> mVersions; // by instance
    uint32_t mNextInstance = 100;
};

class WebServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The addresses, the session token, the property list and the client are shared by all
        // tests of the process, so each test first clears what an earlier one may have left.
        ClearWebAddresses();
        ClearWebApiSessionToken();
        SetAppPropertyList(nullptr);
        SetSeedvaultClient(static_cast<ISeedvaultClient*>(&mClient));
        nOrvelNet::RegisterOnlinePlatform(&mPlatform);
        ASSERT_TRUE(mServices.Start());
    }
    void TearDown() override
    {
        // The services stop while the client and the platform are still registered. Both are
        // members of the fixture and die after TearDown, so the global pointers to them must be
        // cleared here.
        mServices.Stop();
        nOrvelNet::RegisterOnlinePlatform(nullptr);
        SetSeedvaultClient(nullptr);
        // The session ends (nothing is sent without a client): its failed creature cards go.
        WebApi::SignOut();
        ClearWebAddresses();
    }

    // The creature card fetches sent so far.
    size_t CardFetches() const
    {
        // Counts over mSent, so the number keeps growing through a test. Callers take the count
        // beforehand and compare the difference.
        size_t count = 0;
        for (const std::string& line : mClient.mSent) {
            count += line.find("/game/service/png?") != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // Ends the fetch job at index with a body (empty: no body) and the status.
    void Finish(size_t index, const std::string& body, int32_t status)
    {
        ISeedvaultJob* job = mClient.mJobs.at(index);
        HTTPRequest* request = nullptr;
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(job->CreateRequest(&request));
        if (!body.empty()) {
            // The body has to be in the response stream before OnComplete, which is where the job
            // gets to handle it.
            request->GetResponseStream()->Write(body.data(), static_cast<uint32_t>(body.size()));
        }
        HTTPResponse* response = new HTTPResponse();
        response->AddRef();
        response->SetStatus(status);
        // The first argument is 0 even for a 404 or 503, so the failures played here reach the job
        // only through the status and the body.
        job->OnComplete(0, request, response);
        response->Release();
        request->Release();
    }

    // Members are destroyed in reverse order, so mServices goes first and the client, with the
    // jobs it holds, goes last.
    cKeepingClient mClient;
    nOrvelNet::cNamedPlatform mPlatform;
    cWebServices mServices;
};

TEST_F(WebServicesTest, StartPublishesTheServicesAndTheirAddresses)
{
    EXPECT_EQ(gNeighbourServices.mWebServices, &mServices);
    EXPECT_EQ(PatchWebRequestsSlot(), &mServices);
    std::string address;
    ASSERT_TRUE(mServices.FindWebPageAddress(kWebApiBugsPage, address));
    EXPECT_EQ(address, std::string("https://") + kDefaultWebApiHost + "/bugs/choosepath.php");
    EXPECT_FALSE(mServices.FindWebPageAddress(0x12345678, address));
    // The front end's events reach the program's telemetry system.
    EXPECT_EQ(mServices.GetTelemetry(), static_cast<ITelemetry*>(&TheTelemetrySystem()));
    // TearDown stops the services again after this, so a second Stop must do no harm.
    mServices.Stop();
    EXPECT_EQ(gNeighbourServices.mWebServices, nullptr);
    EXPECT_EQ(PatchWebRequestsSlot(), nullptr);
}

TEST_F(WebServicesTest, BootstrapCallGoesToTheBootstrapAddress)
{
    ASSERT_TRUE(mServices.QueueBootstrap());
    ASSERT_EQ(mClient.mSent.size(), 1u);
    EXPECT_EQ(mClient.mSent[0], std::string("https://") + kDefaultWebApiHost +
                                    "/bootstrap/api?version=1&method=api.config.getConfigs&build=5.2.0.44"
                                    "&include_patches=true&include_settings=true");
    ASSERT_EQ(mClient.mJobs.size(), 1u);
    EXPECT_EQ(mClient.mJobs[0]->GetType(), 0x0B14915Du);
}

TEST_F(WebServicesTest, MethodsWithTextFieldsReachTheirCalls)
{
    const std::string game = std::string("https://") + kDefaultWebApiHost + "/game/api?version=1";
    // Rows without fields show the defaults that a call adds itself, such as count=1000 for the
    // part list. The refused rows have an id with a letter in it, ten creatures where nine are
    // accepted, an unknown action and an unknown method.
    const struct
    {
        const char* method;
        IWebServices::ApiFields fields;
        const char* sent; // URL tail, or a form field that must be there; null: refused
    } cases[] = {
        {"api.account.getAccount", {{"id", "12"}}, "&method=api.account.getAccount&id=12"},
        {"api.inventory.getPartList", {}, "&method=api.inventory.getPartList&count=1000&filter=market_status_full-owned%3B"},
        {"api.game.getRandomGame", {}, "&method=api.game.getRandomGame&replay_version=75"},
        {"api.game.getReplay", {{"round_id", "77"}}, "&method=api.game.getReplay&round_id=77"},
        {"api.deck.updateDecks", {{"pve_creatures", "1,2,0,0,0,0,0,0,3"}, {"pvp_active_slot", "2"}},
         "name=\"pve_creatures\"\r\n\r\n1,2,0,0,0,0,0,0,3\r\n"},
        {"api.account.unlock", {{"unlock_id", "4"}}, "name=\"unlock_id\"\r\n\r\n4\r\n"},
        {"api.inventory.purchasePart", {{"reference_id", "-5"}}, "name=\"reference_id\"\r\n\r\n-5\r\n"},
        {"api.account.setNewPlayerStats", {{"new_player_progress", "3"}}, "name=\"new_player_progress\"\r\n\r\n3\r\n"},
        {"api.inventory.vendorPart", {{"part_id", "8"}, {"action", "sell"}}, "name=\"action\"\r\n\r\nsell\r\n"},
        {"api.account.getAccount", {{"id", "12x"}}, nullptr},
        {"api.deck.updateDecks", {{"pve_creatures", "1,2,3,4,5,6,7,8,9,10"}}, nullptr},
        {"api.inventory.vendorPart", {{"part_id", "8"}, {"action", "steal"}}, nullptr},
        {"api.no.such", {}, nullptr},
    };
    for (const auto& c : cases) {
        mClient.mSent.clear();
        const bool sent = mServices.SendApiRequest(c.method, c.fields);
        EXPECT_EQ(sent, c.sent != nullptr) << c.method;
        if (c.sent == nullptr) {
            // A refusal has to come before any job is submitted, so the client must have seen
            // nothing.
            EXPECT_TRUE(mClient.mSent.empty()) << c.method;
            continue;
        }
        ASSERT_EQ(mClient.mSent.size(), 1u) << c.method;
        const std::string& line = mClient.mSent[0];
        // A call whose fields travel in the URL is compared as a whole, so an extra or missing
        // parameter fails the test. For a form only the one field is searched, because the rest of
        // the body holds other parts and their separators.
        if (line.rfind(game + "&method", 0) == 0) {
            EXPECT_EQ(line, game + c.sent);
        } else {
            EXPECT_NE(line.find(c.sent), std::string::npos) << line;
        }
    }
}

TEST_F(WebServicesTest, CreatureFetchAnswersAndClearsItsMarkWhateverTheOutcome)
{
    // Without a local catalog nothing can be fetched.
    EXPECT_EQ(mServices.MakeContentAvailable(5, 1), IWebServices::kContentInvalid);
    cMemoryCatalog catalog;
    mClient.mCatalog = &catalog;
    // Both 0 and the highest 64-bit value are refused as creature ids, even with a catalog at
    // hand.
    EXPECT_EQ(mServices.MakeContentAvailable(0, 1), IWebServices::kContentInvalid);
    EXPECT_EQ(mServices.MakeContentAvailable(~0ull, 1), IWebServices::kContentInvalid);

    // The first request submits a job and marks creature 5 as pending. The same request below
    // finds the mark and answers pending without another job, and after Finish the stored version
    // 2 makes it ready.
    EXPECT_EQ(mServices.MakeContentAvailable(5, 2), IWebServices::kContentDownloading);
    ASSERT_EQ(mClient.mSent.size(), 1u);
    EXPECT_EQ(mClient.mSent[0], std::string("https://") + kDefaultWebApiHost +
                                    "/game/service/png?version=1&creature_id=5&creature_version=2");
    EXPECT_EQ(mServices.MakeContentAvailable(5, 2), IWebServices::kContentPending);
    Finish(0, "PNG card", 200);
    EXPECT_FALSE(catalog.IsPending(5));
    EXPECT_EQ(mServices.MakeContentAvailable(5, 2), IWebServices::kContentReady);
    // Another version is fetched again under a new key.
    EXPECT_EQ(mServices.MakeContentAvailable(5, 3), IWebServices::kContentDownloading);

    // A transfer that fails (an error page, or no body) does not leave the creature pending.
    EXPECT_EQ(mServices.MakeContentAvailable(6, 0), IWebServices::kContentDownloading);
    // Version 0 leaves creature_version out of the URL.
    EXPECT_EQ(mClient.mSent.back(), std::string("https://") + kDefaultWebApiHost + "/game/service/png?version=1&creature_id=6");
    // The body starts with PNG so that the catalog would accept it; only the status 404 can make
    // this fetch fail. The job is taken from the end of the list because the fetch of version 3 of
    // creature 5 is still open before it.
    Finish(mClient.mJobs.size() - 1, "PNG but a 404 page", 404);
    EXPECT_FALSE(catalog.IsPending(6));
    EXPECT_EQ(catalog.mKeys.count(6), 0u);
    // A card without a creature is not mapped.
    EXPECT_EQ(mServices.MakeContentAvailable(8, 0), IWebServices::kContentDownloading);
    // Here the status is good and the catalog refuses the card, so the mapping may only be added
    // after the card was stored.
    Finish(mClient.mJobs.size() - 1, "GIF", 200);
    EXPECT_FALSE(catalog.IsPending(8));
    EXPECT_EQ(catalog.mKeys.count(8), 0u);

    // A refused job clears the mark at once.
    mClient.mRefuse = true;
    EXPECT_EQ(mServices.MakeContentAvailable(7, 1), IWebServices::kContentInvalid);
    EXPECT_FALSE(catalog.IsPending(7));
    mClient.mCatalog = nullptr;
}

TEST_F(WebServicesTest, AFailedCreatureCardIsAskedForOnceUntilTheNextSignIn)
{
    cMemoryCatalog catalog;
    mClient.mCatalog = &catalog;
    // The four ways to fail differ in status and body: a bad status with and without a body, then
    // a good status with a card the catalog refuses and with nothing at all.
    const struct
    {
        const char* what;
        std::string body; // empty: none
        int32_t status;
    } failures[] = {
        {"an error page", "PNG but a 404 page", 404},
        {"a server error without a body", "", 500},
        {"a card without a creature", "GIF", 200},
        {"an empty card", "", 200},
    };
    // The id is raised before use, so the failures belong to creatures 21 to 24. The part after
    // the loop relies on 21 and 22.
    uint64_t id = 20;
    for (const auto& failure : failures) {
        ++id;
        const size_t before = CardFetches();
        ASSERT_EQ(mServices.MakeContentAvailable(id, 2), IWebServices::kContentDownloading) << failure.what;
        Finish(mClient.mJobs.size() - 1, failure.body, failure.status);
        // The game asks once a frame while it waits for the card: the service is not asked again.
        for (int frame = 0; frame < 100; ++frame) {
            // The failure is remembered by creature and version. Without that, each of the 100
            // frames would submit a new job, since the pending mark is already gone.
            ASSERT_EQ(mServices.MakeContentAvailable(id, 2), IWebServices::kContentInvalid) << failure.what;
        }
        EXPECT_EQ(CardFetches(), before + 1) << failure.what;
        EXPECT_FALSE(catalog.IsPending(id)) << failure.what;
        EXPECT_EQ(catalog.mKeys.count(id), 0u) << failure.what;
        // Another version of the creature is another card.
        EXPECT_EQ(mServices.MakeContentAvailable(id, 3), IWebServices::kContentDownloading) << failure.what;
        EXPECT_EQ(CardFetches(), before + 2) << failure.what;
        // The success of version 3 gives the creature a mapping, which the next line needs to
        // answer ready.
        Finish(mClient.mJobs.size() - 1, "PNG card", 200);
        EXPECT_EQ(mServices.MakeContentAvailable(id, 3), IWebServices::kContentReady) << failure.what;
    }

    // A new sign-in asks for every failed card again, once; a card had then is ready.
    ASSERT_TRUE(WebApi::SignIn("a", "b", 12));
    // Taken after the sign-in, whose reply never arrives in this test: the call alone makes the
    // failed cards available again.
    const size_t before = CardFetches();
    // The catalog holds version 3 of creature 21 from the loop, so a request for version 2 does
    // not match it and has to be fetched.
    ASSERT_EQ(mServices.MakeContentAvailable(21, 2), IWebServices::kContentDownloading);
    EXPECT_EQ(mServices.MakeContentAvailable(21, 2), IWebServices::kContentPending);
    EXPECT_EQ(CardFetches(), before + 1);
    Finish(mClient.mJobs.size() - 1, "PNG card", 200);
    EXPECT_EQ(mServices.MakeContentAvailable(21, 2), IWebServices::kContentReady);
    // One that fails again is again asked for once.
    ASSERT_EQ(mServices.MakeContentAvailable(22, 2), IWebServices::kContentDownloading);
    Finish(mClient.mJobs.size() - 1, "", 503);
    for (int frame = 0; frame < 100; ++frame) {
        ASSERT_EQ(mServices.MakeContentAvailable(22, 2), IWebServices::kContentInvalid);
    }
    // One fetch for creature 21 and one for 22; the 100 frames after the second failure add none.
    EXPECT_EQ(CardFetches(), before + 2);
    mClient.mCatalog = nullptr;
}

} // namespace

namespace {

// The value of a form field in a sent line.
std::string Field(const std::string& line, const std::string& name)
{
    // In the form, a blank line separates the header with the name from the value. The closing
    // quote is part of the search, so id does not match a longer name that begins with it.
    const std::string open = "name=\"" + name + "\"\r\n\r\n";
    const size_t at = line.find(open);
    if (at == std::string::npos) {
        // A marker instead of an empty string, because some fields are expected to be present with
        // an empty value.
        return "<absent>";
    }
    const size_t start = at + open.size();
    // The value ends before the line break and two dashes that start the next boundary. A single
    // line feed inside Base64 text does not end it. If no boundary follows, substr takes the rest
    // of the line.
    return line.substr(start, line.find("\r\n--", start) - start);
}

TEST_F(WebServicesTest, CreatureUploadSendsItsRecordsAndAFailureForgetsTheKey)
{
    cMemoryCatalog catalog;
    mClient.mCatalog = &catalog;
    cCreatureUpload upload;
    upload.mCreatureId = 42;
    upload.mCost = -3;
    upload.mGearScore = 12.5f;
    // 0.0625 is exact in binary and lies halfway between 0.062 and 0.063. The expected text is
    // 0.062, the one with the even last digit.
    upload.mItemPoints = 0.0625f;
    upload.mStats = "Health,10,20;Speed,1,2";
    // Zero, repeated ids and the highest 64-bit value are mixed on purpose: the form must carry 3,
    // 5 and the highest value, in ascending order and once each.
    upload.mPartIds = {5, 0, 3, 5, 18446744073709551615ull, 3};
    // 60 bytes become 80 Base64 characters, just enough to pass 76 and need a second line of four.
    // The first byte is 0, so the length must come from the string and not from a terminator.
    for (int i = 0; i < 60; ++i) {
        upload.mModelXml += static_cast<char>(i);
    }
    upload.mThumbPng = "PNGx";
    const cSeedvaultKey key{7, 0x2B978C46, 0};
    // Without a record under the key nothing is sent.
    EXPECT_FALSE(WebApi::UpdateCreature(upload, key));
    EXPECT_TRUE(mClient.mSent.empty());

    // The version record for instance 7 is what lets the upload go out. The mapping on the next
    // line is there so that the end of the test can see it removed.
    catalog.mVersions[7] = 1;
    catalog.AddMapping(42, key);
    ASSERT_TRUE(WebApi::UpdateCreature(upload, key));
    // The upload uses the same pending mark as a fetch and keeps it until its reply has been
    // handled.
    EXPECT_TRUE(catalog.IsPending(42));
    ASSERT_EQ(mClient.mSent.size(), 1u);
    const std::string& line = mClient.mSent[0];
    EXPECT_EQ(Field(line, "method"), "api.creature.updateCreature");
    EXPECT_EQ(Field(line, "id"), "42");
    EXPECT_EQ(Field(line, "cost"), "-3");
    EXPECT_EQ(Field(line, "gear"), "12.500");
    EXPECT_EQ(Field(line, "points"), "0.062");
    EXPECT_EQ(Field(line, "stats"), "Health,10,20;Speed,1,2");
    EXPECT_EQ(Field(line, "stats_ability_keyvalues"), "");
    EXPECT_EQ(Field(line, "parts"), "3,5,18446744073709551615");
    // Expected Base64 from Python's base64 module, a line feed after 76 characters.
    EXPECT_EQ(Field(line, "xml"), "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\nOTo7");
    EXPECT_EQ(Field(line, "thumb"), "UE5HeA==");
    EXPECT_EQ(Field(line, "large"), "");

    // The transfer itself succeeds with status 200; the fail in the stat element decides. Index 0
    // is right because the refused upload above submitted no job.
    Finish(0, "<response><stat>fail</stat></response>", 200);
    EXPECT_FALSE(catalog.IsPending(42));
    EXPECT_EQ(catalog.mKeys.count(42), 0u);
    mClient.mCatalog = nullptr;
}

} // namespace

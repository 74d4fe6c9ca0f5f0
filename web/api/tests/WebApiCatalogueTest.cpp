/*
 * Checks what the catalogue's calls would send, how page calls build their callback statement, and
 * how call objects are pooled. The fixture registers a recording client, which builds the request
 * of a submitted job at once and keeps copies of its URL and body, so nothing goes over the
 * network. GET calls are compared by URL, and POST calls by the form fields taken back out of the
 * body. Most calls also need an online platform, so tests that issue them register one and restore
 * the earlier one through a scope guard. The script test completes page calls by hand and looks at
 * the statement handed to the runner.
 */
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "Core/AxlKernel/io/IStream.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "sharing/ISeedvaultClient.h"
#include "web/api/WebAddresses.h"
#include "web/api/WebApiCatalogue.h"
#include "src/tests/support/NamedOnlinePlatform.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records the jobs it is given and the URL each would request.
class cRecordingClient final : public ISeedvaultClient
{
public:
    // URLs and bodies grow together, one entry for a job whose request could be built. A job
    // without a body stream adds an empty string, so the indexes keep matching.
    std::vector<std::string> mUrls;
    std::vector<std::string> mBodies;
    // The account each part-list call keeps for its reply.
    std::vector<uint64_t> mPartListAccounts;

    bool SetProductName(const char*) override { return true; }
    void SetMode(uint32_t) override {}
    bool SubmitJob(ISeedvaultJob* job) override
    {
        // A fresh job may have no other owner, so the Release at the end can destroy it. Whatever
        // the tests compare is copied out before that.
        job->AddRef();
        if (auto* list = dynamic_cast<cApiGetPartListRequest*>(job)) {
            mPartListAccounts.push_back(list->AccountId());
        }
        HTTPRequest* request = nullptr;
        // A job that cannot build its request leaves no URL and no body, yet is still reported as
        // accepted.
        if (job->CreateRequest(&request)) {
            mUrls.push_back(request->GetURLText());
            std::string body;
            if (Zo::IO::IStream* stream = request->GetBodyStream()) {
                char buffer[256];
                uint32_t got = 0;
                // Read gives 0 at the end of the stream and kSizeTypeError on failure. The error
                // value is unsigned and greater than zero, so it needs its own test; taken as a
                // length it would make append read past the buffer.
                while ((got = stream->Read(buffer, sizeof buffer)) > 0 && got != Zo::IO::kSizeTypeError) {
                    body.append(buffer, got);
                }
            }
            mBodies.push_back(body);
            request->Release();
        }
        job->Release();
        return true;
    }
    // Sign-ins come in by their own entry. They are counted and then recorded like any other job,
    // so their bodies appear in mBodies too.
    bool SubmitSignInJob(ISeedvaultJob* job) override
    {
        ++mSignIns;
        return SubmitJob(job);
    }
    int mSignIns = 0;
    void SetPatching(bool) override {}
    void SetAccount(const std::string&, const std::string&) override {}
};

class WebApiCatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearWebAddresses();
        // The token is cleared before a test rather than after it, so one set by an earlier test
        // cannot get into the URLs compared here.
        ClearWebApiSessionToken();
        ASSERT_TRUE(SetWebHost(kWebApiHost, "host"));
        ASSERT_TRUE(AddWebPageURL(kWebApiGamePath, kWebApiHost, "/game/api?version=1"));
        SetSeedvaultClient(static_cast<ISeedvaultClient*>(&mClient));
    }
    void TearDown() override
    {
        // The recording client is a member of the fixture and goes away with it, so the global
        // pointer must not keep its address.
        SetSeedvaultClient(nullptr);
        ClearWebAddresses();
    }
    // Builds a call's request directly, without the client, so mUrls stays as it was. The call
    // passed in is used up by the last Release.
    std::string Url(cWebApiRequest* call)
    {
        call->AddRef();
        HTTPRequest* request = nullptr;
        // ASSERT cannot be used in a function that returns a value. The check only records the
        // failure, and the null tests below keep the helper going with an empty URL.
        EXPECT_TRUE(call->CreateRequest(&request));
        std::string url = request != nullptr ? request->GetURLText() : "";
        if (request != nullptr) {
            request->Release();
        }
        call->Release();
        return url;
    }

    cRecordingClient mClient;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// The fields of a multipart form, in order.
Fields FormFields(const std::string& body)
{
    Fields fields;
    const std::string open = "Content-Disposition: form-data; name=\"";
    size_t at = 0;
    // Fields are collected in body order and repeated names are kept, so a comparison also catches
    // a wrong order or a field sent twice.
    while ((at = body.find(open, at)) != std::string::npos) {
        const size_t nameStart = at + open.size();
        const size_t nameEnd = body.find("\"\r\n\r\n", nameStart);
        // Skips the closing quote and the two line ends of the blank line: 1 + 2 + 2 = 5
        // characters.
        const size_t valueStart = nameEnd + 5;
        // A value runs up to the line end before the next boundary, which starts with two dashes.
        // An empty value gives a length of zero.
        const size_t valueEnd = body.find("\r\n--", valueStart);
        fields.emplace_back(body.substr(nameStart, nameEnd - nameStart), body.substr(valueStart, valueEnd - valueStart));
        // The search goes on from the end of the value, so text inside a value is not taken for
        // another field.
        at = valueEnd;
    }
    return fields;
}


TEST_F(WebApiCatalogueTest, GetAccountSendsTheIdOnlyWhenGiven)
{
    ASSERT_TRUE(WebApi::GetAccount(12));
    ASSERT_TRUE(WebApi::GetAccount(0));
    EXPECT_EQ(mClient.mUrls, (std::vector<std::string>{
                                 "https://host/game/api?version=1&method=api.account.getAccount&id=12",
                                 "https://host/game/api?version=1&method=api.account.getAccount"}));
    // With no client registered there is nobody to take the job, and the call reports false.
    SetSeedvaultClient(nullptr);
    EXPECT_FALSE(WebApi::GetAccount(12));
}

TEST_F(WebApiCatalogueTest, GameAndPartListParameters)
{
    // Id 0 selects another method, the random game, and sends a replay version in place of an id.
    EXPECT_EQ(Url(new cApiGetGameRequest(0)),
              "https://host/game/api?version=1&method=api.game.getRandomGame&replay_version=75");
    // The largest 64-bit value must come out unsigned; printed as a signed number it would read
    // -1.
    EXPECT_EQ(Url(new cApiGetGameRequest(18446744073709551615ull)),
              "https://host/game/api?version=1&method=api.game.getGame&game_id=18446744073709551615");
    // The argument false adds the filter and true leaves it out. The semicolon that ends the
    // filter is escaped as %3B.
    EXPECT_EQ(Url(new cApiGetPartListRequest(false)),
              "https://host/game/api?version=1&method=api.inventory.getPartList&count=1000"
              "&filter=market_status_full-owned%3B");
    EXPECT_EQ(Url(new cApiGetPartListRequest(true)),
              "https://host/game/api?version=1&method=api.inventory.getPartList&count=1000");
    // Without the online platform these calls are not issued.
    EXPECT_FALSE(WebApi::GetGame(0));
    EXPECT_FALSE(WebApi::GetPartList(false));
    // The URLs above were built without the client, so an empty list here shows that the two
    // refused calls submitted nothing.
    EXPECT_TRUE(mClient.mUrls.empty());
}

// The two kinds of zero are treated differently. A zero id keeps its place in the list of nine,
// while a zero active slot drops its field altogether.
TEST_F(WebApiCatalogueTest, UpdateDecksSendsNineIdsPerListAndOmitsZeroSlots)
{
    const uint64_t pve[9] = {5, 0, 0, 0, 0, 0, 0, 0, 18446744073709551615ull};
    const uint64_t pvp[9] = {};
    ASSERT_TRUE(WebApi::UpdateDecks(pve, pvp, 0, 2));
    ASSERT_EQ(mClient.mBodies.size(), 1u);
    const std::string& body = mClient.mBodies[0];
    // The line end closes the pattern, so a tenth id after the last one would make the search
    // fail.
    EXPECT_NE(body.find("name=\"pve_creatures\"\r\n\r\n5,0,0,0,0,0,0,0,18446744073709551615\r\n"), std::string::npos);
    EXPECT_NE(body.find("name=\"pvp_creatures\"\r\n\r\n0,0,0,0,0,0,0,0,0\r\n"), std::string::npos);
    EXPECT_NE(body.find("name=\"pvp_active_slot\"\r\n\r\n2\r\n"), std::string::npos);
    EXPECT_EQ(body.find("pve_active_slot"), std::string::npos);
}

TEST(PageCall, QueryPairsStopAtAnEmptyName)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // An empty value is kept, but the pair without a name ends the parsing.
    EXPECT_EQ(ParsePageQuery("a=1&b=&=3"), (Pairs{{"a", "1"}, {"b", ""}}));
    // A repeated name keeps its last value, and a name without an equals sign gives no pair.
    EXPECT_EQ(ParsePageQuery("a=1&a=2&c"), (Pairs{{"a", "2"}}));
    // Values are passed on undecoded, and only the first equals sign splits a pair, so y gets 1=2.
    EXPECT_EQ(ParsePageQuery("x=a%26b&y=1=2"), (Pairs{{"x", "a%26b"}, {"y", "1=2"}}));
    EXPECT_TRUE(ParsePageQuery("").empty());
}

TEST(PageCall, CallbackRunsOnlyForADottedName)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"; // 38 characters
    ASSERT_EQ(declaration.size(), 38u);
    // The 38 characters of the declaration are cut off and the rest becomes a quoted script
    // string. A quote gets a backslash, a backslash is doubled, and a line end turns into a
    // backslash and the letter n.
    EXPECT_EQ(PageCallbackStatement("app.onReply", declaration + "<r a=\"1\">\\\n</r>"),
              u"app.onReply(\"<r a=\\\"1\\\">\\\\\\n</r>\")");
    // Exactly 38 characters leave nothing, so the argument is an empty string. The 5 characters of
    // the next case are fewer than the cut and give the same.
    EXPECT_EQ(PageCallbackStatement("$cb_1", declaration), u"$cb_1(\"\")");
    EXPECT_EQ(PageCallbackStatement("cb", "short"), u"cb(\"\")");
    // The name goes into the statement unquoted, so it has to be plain identifiers joined by
    // single dots. Calls, blanks, brackets, a leading digit and empty parts all give no statement.
    for (const char* name : {"alert(1);x", "a..b", ".a", "a.", "1a", "a b", "a[0]", ""}) {
        EXPECT_TRUE(PageCallbackStatement(name, declaration + "x").empty()) << name;
    }
    // A reply with no text at all runs nothing, unlike a short one, which still calls back with an
    // empty argument.
    EXPECT_TRUE(PageCallbackStatement("cb", "").empty());
}

} // namespace

namespace {

TEST_F(WebApiCatalogueTest, PostCallsSendTheirFieldsAfterTheMethod)
{
    nOrvelNet::cNamedPlatform platform;
    nOrvelNet::cOnlinePlatform* const previous = nOrvelNet::GetOnlinePlatform();
    nOrvelNet::RegisterOnlinePlatform(&platform);
    // Restores the earlier platform even when an ASSERT returns early. It is declared after the
    // platform and so runs before the platform is destroyed.
    const Zo::Test::tOnScopeEnd unregister{[previous] { nOrvelNet::RegisterOnlinePlatform(previous); }};
    // Some expected fields follow from rules. The sign-in key is the second argument, two colons
    // and the first. Settings are sorted by name, so sound and music come out as
    // music,3;sound,on;. A zero stat and an empty operator are left out. Part statuses are split
    // into two lists that match by position. The page query stops at the pair without a name, so c
    // is not sent, and a has its last value x.
    const struct
    {
        // Kept as a function because each case is issued twice, first with the platform and then
        // without it.
        std::function<bool()> issue;
        Fields fields;
    } cases[] = {
        {[] { return WebApi::SignIn("alpha", "beta", 5000000000ll); },
         {{"method", "api.account.auth"}, {"id", "5000000000"}, {"include_creatures", "true"},
          {"include_decks", "true"}, {"include_feed", "true"}, {"include_settings", "true"},
          {"key", "beta::alpha"}}},
        {[] { return WebApi::PurchasePart(-2); }, {{"method", "api.inventory.purchasePart"}, {"reference_id", "-2"}}},
        {[] { return WebApi::SetNewPlayerStats(0, 7); },
         {{"method", "api.account.setNewPlayerStats"}, {"new_player_inventory", "7"}}},
        {[] { return WebApi::SetSettings({{"sound", "on"}, {"music", "3"}}); },
         {{"method", "api.account.setSettings"}, {"settings", "music,3;sound,on;"}}},
        {[] { return WebApi::SetSettings({}); }, {{"method", "api.account.setSettings"}, {"settings", ""}}},
        {[] { return WebApi::BuyPart(9); }, {{"method", "api.inventory.vendorPart"}, {"action", "buy"}, {"part_id", "9"}}},
        {[] { return WebApi::SellPart(9); },
         {{"method", "api.inventory.vendorPart"}, {"action", "sell"}, {"part_id", "9"}}},
        {[] { return WebApi::FlairPart(18446744073709551615ull); },
         {{"method", "api.inventory.flairPart"}, {"part_id", "18446744073709551615"}}},
        {[] { return WebApi::UnlockCreature(4000000000u); },
         {{"method", "api.creature.unlockCreature"}, {"template_id", "4000000000"}}},
        {[] { return WebApi::Unlock(3); }, {{"method", "api.account.unlock"}, {"unlock_id", "3"}}},
        {[] { return WebApi::UpdatePartStatus({{1, 2}, {30, 40}}, ""); },
         {{"method", "api.inventory.updatePartStatus"}, {"part_id", "1,30"}, {"status", "2,40"}}},
        {[] { return WebApi::UpdatePartStatus({{1, 2}}, "and"); },
         {{"method", "api.inventory.updatePartStatus"}, {"operator", "and"}, {"part_id", "1"}, {"status", "2"}}},
        {[] { return WebApi::PageCall(nullptr, "api.page.say", "b=2&a=1&a=x&=3&c=4", "cb"); },
         {{"method", "api.page.say"}, {"a", "x"}, {"b", "2"}}},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so a size of 1 shows that this call submitted exactly one job.
        mClient.mBodies.clear();
        ASSERT_TRUE(c.issue());
        ASSERT_EQ(mClient.mBodies.size(), 1u);
        EXPECT_EQ(FormFields(mClient.mBodies[0]), c.fields) << c.fields[0].second;
    }
    // Of all the cases only the sign-in goes through the client's separate sign-in entry.
    EXPECT_EQ(mClient.mSignIns, 1);
    nOrvelNet::RegisterOnlinePlatform(nullptr);
    // Without the platform only the sign-in goes out.
    mClient.mBodies.clear();
    for (const auto& c : cases) {
        c.issue();
    }
    EXPECT_EQ(mClient.mBodies.size(), 1u);
}

// The part list belongs to the signed-in player: the online platform's user, whose id the
// player's loot items carry as their owner.
TEST_F(WebApiCatalogueTest, PartListKeepsTheSignedInPlayer)
{
    nOrvelNet::cNamedPlatform platform;
    platform.mLocalUserId = 2002;
    nOrvelNet::cOnlinePlatform* const previous = nOrvelNet::GetOnlinePlatform();
    nOrvelNet::RegisterOnlinePlatform(&platform);
    const Zo::Test::tOnScopeEnd unregister{[previous] { nOrvelNet::RegisterOnlinePlatform(previous); }};
    ASSERT_TRUE(WebApi::GetPartList(false));
    // The id is changed between the two calls, which shows that it is read when a call is made and
    // not when the platform is registered. The new value also needs more than 32 bits.
    platform.mLocalUserId = 5000000000ull;
    ASSERT_TRUE(WebApi::GetPartList(true));
    EXPECT_EQ(mClient.mPartListAccounts, (std::vector<uint64_t>{2002, 5000000000ull}));
    // The account is not part of either URL. It stays in the call object, where the reply can find
    // it.
    EXPECT_EQ(mClient.mUrls, (std::vector<std::string>{
                                 "https://host/game/api?version=1&method=api.inventory.getPartList&count=1000"
                                 "&filter=market_status_full-owned%3B",
                                 "https://host/game/api?version=1&method=api.inventory.getPartList&count=1000"}));
}

TEST_F(WebApiCatalogueTest, GetCallsOfTheOtherPaths)
{
    nOrvelNet::cNamedPlatform platform;
    nOrvelNet::cOnlinePlatform* const previous = nOrvelNet::GetOnlinePlatform();
    nOrvelNet::RegisterOnlinePlatform(&platform);
    const Zo::Test::tOnScopeEnd unregister{[previous] { nOrvelNet::RegisterOnlinePlatform(previous); }};
    // Survey calls have a page address of their own, and the fixture registers only the game one.
    ASSERT_TRUE(AddWebPageURL(kWebApiSurveyPath, kWebApiHost, "/survey/api?version=1"));
    ASSERT_TRUE(WebApi::GetReplay(-7));
    ASSERT_TRUE(WebApi::GetSurveyList());
    EXPECT_EQ(mClient.mUrls, (std::vector<std::string>{
                                 "https://host/game/api?version=1&method=api.game.getReplay&round_id=-7",
                                 "https://host/survey/api?version=1&method=api.survey.getSurveyList"}));
}

TEST_F(WebApiCatalogueTest, BuildingASignInEmptiesTheSessionToken)
{
    SetWebApiSessionToken("old");
    // The constructor alone clears the token, before any request exists, so an old token cannot
    // travel with a new sign-in.
    cApiAuthRequest* call = new cApiAuthRequest("a", "b", 1);
    EXPECT_TRUE(GetWebApiSessionToken().empty());
    // The URL has neither token nor method, because the fields of a sign-in go in the form body.
    EXPECT_EQ(Url(call), "https://host/game/api?version=1");
}

TEST(WebApiCallPool, CallsLiveInBlocksOf128SlotsThatAreReused)
{
    Zo::StdC::GrowablePool& pool = cApiGetAccountRequest::Pool();
    // The pool is shared by all calls of this class in the process. Memory left from earlier tests
    // is freed first so that the count of blocks starts at zero.
    pool.FreeAllMemory();
    auto blocks = [&pool] {
        int count = 0;
        for (auto* chunk = pool.GetChunkList(); chunk != nullptr; chunk = chunk->mpNext) {
            ++count;
        }
        return count;
    };
    // The core pool's block holds its slot count plus two.
    EXPECT_EQ(pool.GetItemsPerChunk(), 128u);
    std::vector<cApiGetAccountRequest*> calls;
    // The first block takes 128 + 2 = 130 calls, so index 129 still fits and index 130, the 131st
    // call, opens the second block.
    for (int i = 0; i < 131; ++i) {
        calls.push_back(new cApiGetAccountRequest(i));
        ASSERT_NE(calls.back(), nullptr);
        calls.back()->AddRef();
        EXPECT_EQ(blocks(), i < 130 ? 1 : 2) << i;
    }
    // Slots lie one after another, so their size must be a multiple of the class's alignment, or
    // later slots would be misaligned.
    EXPECT_EQ(pool.GetItemSize() % alignof(cApiGetAccountRequest), 0u);
    EXPECT_GE(pool.GetItemSize(), sizeof(cApiGetAccountRequest));
    // Kept as a plain address for comparison, since the object is gone after the Release below.
    void* released = calls[40];
    calls[40]->Release();
    auto* again = new cApiGetAccountRequest(1);
    EXPECT_EQ(static_cast<void*>(again), released);
    // Takes the place of the released pointer, so the loop below releases every live call once and
    // no dead one.
    calls[40] = again;
    again->AddRef();
    for (auto* call : calls) {
        call->Release();
    }
    // Another call class has a pool of its own.
    EXPECT_NE(&cApiGetGameRequest::Pool(), &pool);
}

} // namespace

namespace {

// Holds what the script runner last received. It is used through a global because the runner in
// the test below is a lambda without captures.
struct cRanStatement
{
    void* mWindow = nullptr;
    std::u16string mStatement;
};
cRanStatement gRan;

TEST_F(WebApiCatalogueTest, PageCallHandsItsReplyToTheCallbackOfItsWindow)
{
    cPageApiRequest::SetScriptRunner([](void* window, const std::u16string& statement) {
        gRan.mWindow = window;
        gRan.mStatement = statement;
    });
    // Only the address matters: the window is an opaque pointer that has to come back unchanged.
    int window = 0;
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // A body shorter than the declaration still calls back with an empty argument, while a status
    // of 404 stops the callback even though the body is complete.
    const struct
    {
        std::string body;
        int32_t status;
        const char16_t* statement; // null: nothing runs
    } cases[] = {
        {declaration + "<r>\"hi\"</r>", 200, u"page.cb(\"<r>\\\"hi\\\"</r>\")"},
        {"<short/>", 200, u"page.cb(\"\")"},
        {declaration + "<r/>", 404, nullptr},
    };
    for (const auto& c : cases) {
        // Reset for each case, so a null window afterwards means that the runner was not called
        // this time.
        gRan = cRanStatement();
        auto* call = new cPageApiRequest(&window, "api.page.do", "x=1", "page.cb");
        call->AddRef();
        HTTPRequest* request = nullptr;
        ASSERT_TRUE(call->CreateRequest(&request));
        request->GetResponseStream()->Write(c.body.data(), static_cast<uint32_t>(c.body.size()));
        HTTPResponse* response = new HTTPResponse();
        response->AddRef();
        response->SetStatus(c.status);
        call->OnComplete(0, request, response);
        response->Release();
        request->Release();
        call->Release();
        if (c.statement == nullptr) {
            EXPECT_EQ(gRan.mWindow, nullptr);
        } else {
            EXPECT_EQ(gRan.mWindow, &window);
            EXPECT_EQ(gRan.mStatement, c.statement);
        }
    }
    // The runner is static and would otherwise stay in place for later tests.
    cPageApiRequest::SetScriptRunner(nullptr);
}

} // namespace

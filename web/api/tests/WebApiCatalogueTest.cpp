#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "Core/AxlKernel/io/IStream.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "sharing/ISeedvaultClient.h"
#include "web/api/WebAddresses.h"
#include "web/api/WebApiCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the jobs it is given and the URL each would request.
class cRecordingClient final : public ISeedvaultClient
{
public:
    std::vector<std::string> mUrls;
    std::vector<std::string> mBodies;

    bool SetProductName(const char*) override { return true; }
    void SetMode(uint32_t) override {}
    bool SubmitJob(ISeedvaultJob* job) override
    {
        job->AddRef();
        HTTPRequest* request = nullptr;
        if (job->CreateRequest(&request)) {
            mUrls.push_back(request->GetURLText());
            std::string body;
            if (Zo::IO::IStream* stream = request->GetBodyStream()) {
                char buffer[256];
                uint32_t got = 0;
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
    void SetPatching(bool) override {}
    void SetAccount(const std::string&, const std::string&) override {}
};

class WebApiCatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearWebAddresses();
        ClearWebApiSessionToken();
        ASSERT_TRUE(SetWebHost(kWebApiHost, "host"));
        ASSERT_TRUE(AddWebPageURL(kWebApiGamePath, kWebApiHost, "/game/api?version=1"));
        SetSeedvaultClient(static_cast<ISeedvaultClient*>(&mClient));
    }
    void TearDown() override
    {
        SetSeedvaultClient(nullptr);
        ClearWebAddresses();
    }
    std::string Url(cWebApiRequest* call)
    {
        call->AddRef();
        HTTPRequest* request = nullptr;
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

TEST_F(WebApiCatalogueTest, GetAccountSendsTheIdOnlyWhenGiven)
{
    ASSERT_TRUE(WebApi::GetAccount(12));
    ASSERT_TRUE(WebApi::GetAccount(0));
    EXPECT_EQ(mClient.mUrls, (std::vector<std::string>{
                                 "https://host/game/api?version=1&method=api.account.getAccount&id=12",
                                 "https://host/game/api?version=1&method=api.account.getAccount"}));
    SetSeedvaultClient(nullptr);
    EXPECT_FALSE(WebApi::GetAccount(12));
}

TEST_F(WebApiCatalogueTest, GameAndPartListParameters)
{
    EXPECT_EQ(Url(new cApiGetGameRequest(0)),
              "https://host/game/api?version=1&method=api.game.getRandomGame&replay_version=75");
    EXPECT_EQ(Url(new cApiGetGameRequest(18446744073709551615ull)),
              "https://host/game/api?version=1&method=api.game.getGame&game_id=18446744073709551615");
    EXPECT_EQ(Url(new cApiGetPartListRequest(false)),
              "https://host/game/api?version=1&method=api.inventory.getPartList&count=1000"
              "&filter=market_status_full-owned%3B");
    EXPECT_EQ(Url(new cApiGetPartListRequest(true)),
              "https://host/game/api?version=1&method=api.inventory.getPartList&count=1000");
    // Without the online platform these calls are not issued.
    EXPECT_FALSE(WebApi::GetGame(0));
    EXPECT_FALSE(WebApi::GetPartList(false));
    EXPECT_TRUE(mClient.mUrls.empty());
}

TEST_F(WebApiCatalogueTest, UpdateDecksSendsNineIdsPerListAndOmitsZeroSlots)
{
    const uint64_t pve[9] = {5, 0, 0, 0, 0, 0, 0, 0, 18446744073709551615ull};
    const uint64_t pvp[9] = {};
    ASSERT_TRUE(WebApi::UpdateDecks(pve, pvp, 0, 2));
    ASSERT_EQ(mClient.mBodies.size(), 1u);
    const std::string& body = mClient.mBodies[0];
    EXPECT_NE(body.find("name=\"pve_creatures\"\r\n\r\n5,0,0,0,0,0,0,0,18446744073709551615\r\n"), std::string::npos);
    EXPECT_NE(body.find("name=\"pvp_creatures\"\r\n\r\n0,0,0,0,0,0,0,0,0\r\n"), std::string::npos);
    EXPECT_NE(body.find("name=\"pvp_active_slot\"\r\n\r\n2\r\n"), std::string::npos);
    EXPECT_EQ(body.find("pve_active_slot"), std::string::npos);
}

TEST(PageCall, QueryPairsStopAtAnEmptyName)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ParsePageQuery("a=1&b=&=3"), (Pairs{{"a", "1"}, {"b", ""}}));
    EXPECT_EQ(ParsePageQuery("a=1&a=2&c"), (Pairs{{"a", "2"}}));
    EXPECT_EQ(ParsePageQuery("x=a%26b&y=1=2"), (Pairs{{"x", "a%26b"}, {"y", "1=2"}}));
    EXPECT_TRUE(ParsePageQuery("").empty());
}

TEST(PageCall, CallbackRunsOnlyForADottedName)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"; // 38 characters
    ASSERT_EQ(declaration.size(), 38u);
    EXPECT_EQ(PageCallbackStatement("app.onReply", declaration + "<r a=\"1\">\\\n</r>"),
              u"app.onReply(\"<r a=\\\"1\\\">\\\\\\n</r>\")");
    EXPECT_EQ(PageCallbackStatement("$cb_1", declaration), u"$cb_1(\"\")");
    EXPECT_EQ(PageCallbackStatement("cb", "short"), u"cb(\"\")");
    for (const char* name : {"alert(1);x", "a..b", ".a", "a.", "1a", "a b", "a[0]", ""}) {
        EXPECT_TRUE(PageCallbackStatement(name, declaration + "x").empty()) << name;
    }
    EXPECT_TRUE(PageCallbackStatement("cb", "").empty());
}

} // namespace

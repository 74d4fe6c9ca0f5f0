// The messages the web libraries send to the game client, each from its real sender into the
// real receiver over the program's message server: a page's "editCreature" call, the web API's
// creature unlock and update replies (the update also into the client's loot inventory), and
// the creature fetch that ends a pending edit.

#include "client/tests/support/GameClientFixture.h"
#include "web/ui/tests/WebUiFakes.h"
#include "app/shell/states/ClientParts.h"

#include "client/game/ClientPartsFactory.h"
#include "client/game/GameClientMessages.h"
#include "editor/mode/game/LootInventory.h"
#include "simulator/assets/Asset.h"

#include "app/kernel/AppServiceTables.h"
#include "app/shell/states/StateMachine.h"
#include "sharing/ISeedvaultCatalog.h"
#include "sharing/ISeedvaultClient.h"
#include "web/EditCreatureMessage.h"
#include "web/api/WebAddresses.h"
#include "web/api/WebApiCatalogue.h"
#include "web/api/tests/support/ReplyHarness.h"
#include "web/ui/UIWebWindowFactory.h"
#include "web/webkit/WebJSValueNode.h"

#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace web_to_game_client {

using ZoWebKit::WebJSValue;
using namespace WebPageValues;

// A web window's page and a game client listening on the same message server (the client
// registers its messages when it is made).
class PageToGameClientTest : public cWebUiFixture
{
protected:
    void SetUp() override
    {
        cWebUiFixture::SetUp();
        mServer.Init();
        gNeighbourServices.mWebServices = &mWeb;
        gClientNeighbours.mSharedAssets = &mCache;
        InstallClientParts();
        mClient = cGameClient::Create();
        ASSERT_NE(mClient, nullptr);
        cGameClient::SetCurrent(mClient);
        cUIWebWindowFactory factory;
        ASSERT_TRUE(factory.CreateWebWindow(mWindow, u"Page", 320, 200, false));
        mWindow->LoadPage("https://www.test/creatures.php");
    }
    void TearDown() override
    {
        if (mWindow)
            mWindow->Release();
        if (mClient)
        {
            cGameClient::SetCurrent(nullptr);
            cGameClient::Destroy(mClient);
        }
        cWebUiFixture::TearDown();
        mServer.Shutdown();
    }
    void Call(const std::string& name, const std::vector<WebJSValue>& arguments)
    {
        std::vector<WebJSValueNode> nodes(arguments.size());
        for (size_t i = 0; i < arguments.size(); ++i)
            EngineValueToNode(arguments[i], nodes[i]);
        WebJSValueNode result;
        mWindow->Call(name, nodes, result);
    }
    void ToSpaceship()
    {
        cStateMachine* machine = mClient->GetStateMachine();
        ASSERT_TRUE(machine->SetNextState(kStateLogin));
        machine->ApplyPendingChange();
        ASSERT_TRUE(machine->SetNextState(kStateSpaceship));
        machine->ApplyPendingChange();
    }

    cFakeWebServices mWeb;
    cTestSharedAssets mCache;
    cGameClient* mClient = nullptr;
    cUIWebWindow* mWindow = nullptr;
};

TEST_F(PageToGameClientTest, EditCreatureAsksForTheContentAndWaitsForItsDownload)
{
    ToSpaceship();
    mWeb.mContentAnswers[0x7000000001ull] = IWebServices::kContentDownloading;
    // 0x7000000001 = 481036337153; the second number is the content kind handed on.
    Call("editCreature", {Num(481036337153.0), Num(2), Num(9), Str(u"Hydra.Noun")});
    EXPECT_EQ(mWeb.mRequests, std::vector<std::string>{"content 481036337153 2"});
    uint64_t pending = 0;
    ASSERT_TRUE(mClient->HasPendingEdit(pending));
    EXPECT_EQ(pending, 0x7000000001ull);

    // Content that is ready and cached opens the editor at once.
    mCache.mMetadata[12] = {1, 2, 3};
    Call("editCreature", {Num(12), Num(0), Num(0), Str(u"Hydra.Noun")});
    EXPECT_EQ(mWeb.mRequests.back(), "content 12 0");
    EXPECT_EQ(mClient->GetStateMachine()->GetPendingId(), kStateEditor);
}

// Whatever id a page gives, the client reads the declared form and never a pointer: each call
// the page accepts reaches the web services with the page's truncated id, the rest none.
TEST_F(PageToGameClientTest, EditCreatureWithAnyIdIsSafe)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double id;
        const char* asked; // null: the page refuses the call
    } cases[] = {
        {0, "content 0 1"},
        {-1, "content 18446744073709551615 1"},
        {-2.9, "content 18446744073709551614 1"},
        {4294967297.5, "content 4294967297 1"},
        {9007199254740993.0, "content 9007199254740992 1"}, // the nearest double
        {-9223372036854775808.0, "content 9223372036854775808 1"},
        {9223372036854775808.0, nullptr},
        {1e300, nullptr},
        {-1e300, nullptr},
        {nan, nullptr},
        {inf, nullptr},
        {-inf, nullptr},
    };
    for (const auto& c : cases)
    {
        mWeb.mRequests.clear();
        Call("editCreature", {Num(c.id), Num(1), Num(-1), Str(u"")});
        if (c.asked)
            EXPECT_EQ(mWeb.mRequests, std::vector<std::string>{c.asked}) << c.id;
        else
            EXPECT_TRUE(mWeb.mRequests.empty()) << c.id;
    }
    // Long and odd names are text, never bytes read through the id.
    mWeb.mRequests.clear();
    Call("editCreature", {Num(5), Num(1), Num(1), Str(std::u16string(5000, u'\u00e9'))});
    Call("editCreature", {Num(6), Num(1), Num(1), Str(std::u16string(u"a\0b", 3))});
    EXPECT_EQ(mWeb.mRequests, (std::vector<std::string>{"content 5 1", "content 6 1"}));
}

// The web API's local catalog as the readers use it: one asset-metadata record, creature cards
// stored when they begin with "PNG".
class cOneMetadata final : public ISeedvaultAssetMetadata
{
public:
    uint64_t GetAssetId() override { return 0xABCD; }
    uint32_t GetAssetValue() override { return 4; }
    void SetVersion(int32_t) override {}
    void Save() override {}
    void Release() override {}
};

class cCardCatalog final : public ISeedvaultCatalog, public ISeedvaultClient
{
public:
    bool IsPending(uint64_t) override { return false; }
    void SetPending(uint64_t, bool) override {}
    bool FindKey(uint64_t, cSeedvaultKey&) override { return false; }
    void RemoveKey(const cSeedvaultKey&) override {}
    void AddMapping(uint64_t, const cSeedvaultKey&) override {}
    bool GetStoredVersion(const cSeedvaultKey&, int32_t&) override { return false; }
    cSeedvaultKey NewCreatureKey() override { return {}; }
    bool StoreCreatureCard(const cSeedvaultKey&, uint64_t, int32_t, Zo::IO::IStream& card) override
    {
        char head[3] = {};
        return card.Read(head, 3) == 3 && std::string(head, 3) == "PNG";
    }
    ISeedvaultAssetMetadata* OpenAssetMetadata(const cSeedvaultKey&) override { return &mMetadata; }

    bool SetProductName(const char*) override { return true; }
    void SetMode(uint32_t) override {}
    bool SubmitJob(ISeedvaultJob*) override { return false; }
    void SetPatching(bool) override {}
    void SetAccount(const std::string&, const std::string&) override {}
    ISeedvaultCatalog* GetCatalog() override { return this; }

    cOneMetadata mMetadata;
};

class WebApiToGameClientTest : public GameClientFixture
{
protected:
    void SetUp() override
    {
        GameClientFixture::SetUp();
        SetSeedvaultClient(static_cast<ISeedvaultClient*>(&mCatalog));
        ASSERT_TRUE(RegisterWebApiPaths());
    }
    void TearDown() override
    {
        ClearWebAddresses();
        SetSeedvaultClient(nullptr);
        GameClientFixture::TearDown();
    }
    // The creature fetch's transfer ends with the body.
    static void Fetched(cCreaturePngRequest* call, const std::string& body)
    {
        call->AddRef();
        HTTPRequest* request = nullptr;
        const bool made = call->CreateRequest(&request);
        EXPECT_TRUE(made) << "the fetch has its address";
        if (made)
        {
            request->GetResponseStream()->Write(body.data(), uint32_t(body.size()));
            auto* response = new HTTPResponse();
            response->AddRef();
            response->SetStatus(200);
            call->OnComplete(0, request, response);
            response->Release();
            request->Release();
        }
        call->Release();
    }
    cAccountRecord& Account() { return mClient->Catalogs().mAccount; }

    cCardCatalog mCatalog;
};

TEST_F(WebApiToGameClientTest, ACreatureUnlockReplyCollectsTheCreature)
{
    Account().mCreatureRewards = 2;
    mClient->Catalogs().FindCachedEntry(31).mCreatureId = 5;
    ReplyTo(new cApiUnlockCreatureRequest(31), "<response><stat>ok</stat><creature_id>900</creature_id></response>");
    const AccountCreature& creature = mClient->FindCachedEntry(31);
    EXPECT_EQ(creature.mCreatureId, 900u);
    EXPECT_TRUE(creature.mOwned);
    EXPECT_EQ(Account().mCreatureRewards, 1);
    // A failed unlock sends nothing.
    ReplyTo(new cApiUnlockCreatureRequest(31), "<response><stat>fail</stat></response>");
    EXPECT_EQ(Account().mCreatureRewards, 1);
}

TEST_F(WebApiToGameClientTest, ACreatureUpdateReplyUpgradesTheCreature)
{
    Account().mDna = 100;
    mClient->Catalogs().FindCachedEntry(0x10).mCreatureId = 0xABCD; // the metadata's asset id
    cCreatureUpload upload;
    upload.mCreatureId = 0xABCD;
    upload.mNumber = 6;
    upload.mCost = 40;
    upload.mGearScore = 1.5f;
    upload.mItemPoints = 2.25f;
    ReplyTo(new cApiUpdateCreatureRequest(upload, cSeedvaultKey{0x11u, 0x2B978C46u, 0x22u}),
            "<response><stat>ok</stat><creature><version>7</version></creature></response>");
    EXPECT_EQ(Account().mDna, 60);
    const AccountCreature& creature = mClient->FindCachedEntry(0x10);
    EXPECT_EQ(creature.mVersion, 4); // the metadata's value
    EXPECT_EQ(creature.mGearScore, 1.5f);
    EXPECT_EQ(creature.mItemPoints, 2.25f);
}

// The game client with the player's loot inventory made by its maker, as the program makes it;
// the inventory finds its part assets in a catalogue of two.
class WebApiToClientInventoryTest : public WebApiToGameClientTest
{
protected:
    void SetUp() override
    {
        sServer = &mServer;
        gClientPartsFactory.mMakeLootInventory = &MakeInventory;
        WebApiToGameClientTest::SetUp();
    }
    void TearDown() override
    {
        WebApiToGameClientTest::TearDown();
        gClientPartsFactory.mMakeLootInventory = nullptr;
        sServer = nullptr;
    }
    static OV::cAsset* FindAsset(uint32_t id)
    {
        static OV::cAsset claw("Claw.LootRigblock", 0x1001, 0x77, 0);
        static OV::cAsset horn("Horn.LootRigblock", 0x1002, 0x77, 0);
        return id == 0x1001 ? &claw : id == 0x1002 ? &horn : nullptr;
    }
    static ILootInventory* MakeInventory()
    {
        auto* inventory = new LootInventory(sServer, &FindAsset);
        inventory->AddRef();
        return inventory;
    }
    LootInventory& Inventory()
    {
        return *static_cast<LootInventory*>(mClient->GetLootInventory()->QueryInterface(kLootInventoryInterfaceId));
    }
    static inline Zo::Messaging::MessageServer* sServer = nullptr;
};

TEST_F(WebApiToClientInventoryTest, ACreatureUpdateReplyUpgradesTheCreatureAndFitsItsItems)
{
    Account().mDna = 100;
    mClient->Catalogs().FindCachedEntry(0x10).mCreatureId = 0xABCD; // the metadata's asset id
    ASSERT_NE(mClient->GetLootInventory(), nullptr);
    // 0xABCD = 43981: item 502 is on the creature; 501 and 503 are free.
    ReplyTo(new cApiGetPartListRequest(false, 2002, 0),
            "<response><stat>ok</stat><parts>"
            "<part><id>501</id><reference_id>40</reference_id><rigblock_asset_id>4097</rigblock_asset_id></part>"
            "<part><id>502</id><reference_id>41</reference_id><rigblock_asset_id>4098</rigblock_asset_id>"
            "<creature_id>43981</creature_id></part>"
            "<part><id>503</id><reference_id>40</reference_id><rigblock_asset_id>4097</rigblock_asset_id></part>"
            "</parts></response>");
    ASSERT_EQ(Inventory().GetItemCount(), 3u);

    cCreatureUpload upload;
    upload.mCreatureId = 0xABCD;
    upload.mNumber = 6;
    upload.mCost = 40;
    upload.mGearScore = 1.5f;
    upload.mItemPoints = 2.25f;
    upload.mPartIds = {503, 0, 501};
    ReplyTo(new cApiUpdateCreatureRequest(upload, cSeedvaultKey{0x11u, 0x2B978C46u, 0x22u}),
            "<response><stat>ok</stat><creature><version>7</version></creature></response>");
    // The client: the DNA spent and the creature's new version and scores.
    EXPECT_EQ(Account().mDna, 60);
    const AccountCreature& creature = mClient->FindCachedEntry(0x10);
    EXPECT_EQ(creature.mVersion, 4);
    EXPECT_EQ(creature.mGearScore, 1.5f);
    // The inventory: the named items on the creature, its other item freed.
    EXPECT_EQ(Inventory().FindItem(501)->mCreatureId, 0xABCDu);
    EXPECT_EQ(Inventory().FindItem(503)->mCreatureId, 0xABCDu);
    EXPECT_EQ(Inventory().FindItem(502)->mCreatureId, 0u);
}

TEST_F(WebApiToGameClientTest, AFetchedCreatureOpensThePendingEdit)
{
    GoToState(kStateSpaceship);
    mWeb.mContentAnswers[77] = IWebServices::kContentDownloading;
    auto* edit = nEditCreatureMessage::Make(77, 1, 0, "Hydra.Noun");
    edit->AddRef();
    mClient->HandleMessage(kMsgEditCreature, edit);
    edit->Release();
    uint64_t pending = 0;
    ASSERT_TRUE(mClient->HasPendingEdit(pending));

    // The content is stored under its key; a card under another key leaves the edit waiting.
    const cSeedvaultKey key{0x31u, 0x2B978C46u, 0x9u};
    mCache.mMetadata[77] = {key.mInstance, key.mType, key.mGroup};
    Fetched(new cCreaturePngRequest(cSeedvaultKey{0x32u, 0x2B978C46u, 0x9u}, 78, 1), "PNG other");
    EXPECT_TRUE(mClient->HasPendingEdit(pending));
    // A body that is no card announces nothing.
    Fetched(new cCreaturePngRequest(key, 77, 1), "GIF");
    EXPECT_TRUE(mClient->HasPendingEdit(pending));
    Fetched(new cCreaturePngRequest(key, 77, 1), "PNG card");
    EXPECT_FALSE(mClient->HasPendingEdit(pending));
    EXPECT_EQ(mClient->GetStateMachine()->GetPendingId(), kStateEditor);
}

} // namespace web_to_game_client

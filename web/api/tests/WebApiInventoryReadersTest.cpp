#include "app/kernel/AppServiceTables.h"
#include "sharing/ISeedvaultCatalog.h"
#include "sharing/ISeedvaultClient.h"
#include "web/InventoryReplies.h"
#include "web/api/WebApiCatalogue.h"
#include "web/api/tests/support/ReplyHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<cWebPartRecord> Parts(const std::string& entries)
{
    std::vector<cWebPartRecord> parts;
    cMessageCatcher catcher({kMsgPartListReceived}, [&](uint32_t, OV::MessageBasicRC& message) {
        const auto* reply = static_cast<const cWebPartListReply*>(message.GetPointer(0));
        EXPECT_TRUE(reply->mOk);
        EXPECT_EQ(reply->mAccountId, 77);
        parts = *reply->mParts;
    });
    ReplyTo(new cApiGetPartListRequest(false, 77), "<response><stat>ok</stat><parts>" + entries + "</parts></response>");
    return parts;
}

TEST(WebApiInventoryReadersTest, PartsCountStatusAndRarityFromZeroAndReadFlairAsANumber)
{
    struct Case
    {
        const char* mElements;
        int32_t mMarketStatus;
        int32_t mRarity;
        bool mFlair;
    };
    const Case cases[] = {
        {"<market_status>1</market_status><rarity>3</rarity><is_flair>2</is_flair>", 0, 2, true},
        {"<is_flair>0</is_flair>", -1, -1, false},
        {"<is_flair>-1</is_flair><market_status>0</market_status>", -1, -1, true},
        {"<is_flair>yes</is_flair>", -1, -1, false},
    };
    for (const Case& c : cases) {
        const std::vector<cWebPartRecord> parts = Parts(std::string("<p>") + c.mElements + "</p>");
        ASSERT_EQ(parts.size(), 1u) << c.mElements;
        EXPECT_EQ(parts[0].mMarketStatus, c.mMarketStatus) << c.mElements;
        EXPECT_EQ(parts[0].mRarity, c.mRarity) << c.mElements;
        EXPECT_EQ(parts[0].mIsFlair, c.mFlair) << c.mElements;
    }
}

TEST(WebApiInventoryReadersTest, PartsKeepEveryFieldInDocumentOrder)
{
    const std::vector<cWebPartRecord> parts =
        Parts("<part><id>4294967301</id><reference_id>12</reference_id><creature_id>8589934592</creature_id>"
              "<cost>250</cost><usage>3</usage><status>4294967296</status><level>9</level>"
              "<rigblock_asset_id>101</rigblock_asset_id><suffix_asset_id>102</suffix_asset_id>"
              "<prefix_asset_id>103</prefix_asset_id><prefix_secondary_asset_id>104</prefix_secondary_asset_id>"
              "<creation_date>1700000000</creation_date></part><other><id>5</id></other>");
    ASSERT_EQ(parts.size(), 2u);
    const cWebPartRecord& p = parts[0];
    EXPECT_EQ(p.mId, 4294967301);
    EXPECT_EQ(p.mReferenceId, 12);
    EXPECT_EQ(p.mCreatureId, 8589934592);
    EXPECT_EQ(p.mCost, 250);
    EXPECT_EQ(p.mUsage, 3);
    EXPECT_EQ(p.mStatus, 4294967296);
    EXPECT_EQ(p.mLevel, 9);
    EXPECT_EQ(p.mRigblockAssetId, 101);
    EXPECT_EQ(p.mSuffixAssetId, 102);
    EXPECT_EQ(p.mPrefixAssetId, 103);
    EXPECT_EQ(p.mPrefixSecondaryAssetId, 104);
    EXPECT_EQ(p.mCreationDate, 1700000000);
    EXPECT_EQ(parts[1].mId, 5);
}

TEST(WebApiInventoryReadersTest, UnlockKeepsTheWholeCreatureIdAndPurchaseAndSurveysAnnounce)
{
    std::vector<std::string> seen;
    cMessageCatcher catcher({kMsgCreatureUnlocked, kMsgPartPurchased, kMsgSurveyListReceived},
                            [&](uint32_t id, OV::MessageBasicRC& message) {
                                if (id == kMsgPartPurchased) {
                                    seen.push_back("purchased " + std::to_string(message.GetParamCount()));
                                } else if (id == kMsgCreatureUnlocked) {
                                    const auto* r = static_cast<const cWebCreatureUnlockReply*>(message.GetPointer(0));
                                    seen.push_back("unlocked " + std::to_string(r->mCreatureId) + " " +
                                                   std::to_string(r->mTemplateId) + " " + std::to_string(r->mOk));
                                } else {
                                    const auto* r = static_cast<const cWebSurveyListReply*>(message.GetPointer(0));
                                    std::string text = "surveys";
                                    for (const cWebSurveyEntry& s : *r->mSurveys) {
                                        text += " " + std::to_string(s.mId) + "/" + std::to_string(s.mTrigger1) + "/" +
                                                std::to_string(s.mTrigger2);
                                    }
                                    seen.push_back(text);
                                }
                            });
    ReplyTo(new cApiUnlockCreatureRequest(31), "<response><stat>ok</stat><creature_id>4294967297</creature_id></response>");
    ReplyTo(new cApiPurchasePartRequest(5), "<response><stat>ok</stat><part><id>9</id></part></response>");
    ReplyTo(new cApiGetSurveyListRequest(), "<response><stat>ok</stat><surveys/></response>");
    ReplyTo(new cApiGetSurveyListRequest(), "<response><stat>ok</stat><surveys><s><id>3</id><trigger1>1</trigger1>"
                                            "<trigger2>2</trigger2></s><t><id>4</id></t></surveys></response>");
    // Failures announce nothing.
    ReplyTo(new cApiUnlockCreatureRequest(31), "<response><stat>fail</stat></response>");
    ReplyTo(new cApiGetSurveyListRequest(), "<response><stat>fail</stat></response>");
    EXPECT_EQ(seen, (std::vector<std::string>{"unlocked 4294967297 31 1", "purchased 0", "surveys",
                                              "surveys 3/1/2 4/0/0"}));
}

class cRecordingMetadata final : public ISeedvaultAssetMetadata
{
public:
    explicit cRecordingMetadata(std::vector<std::string>& log) : mLog(log) {}
    uint64_t GetAssetId() override { return 0x100000002ull; }
    uint32_t GetAssetValue() override { return 0xCAFEu; }
    void SetVersion(int32_t version) override { mLog.push_back("version " + std::to_string(version)); }
    void Save() override { mLog.push_back("save"); }
    void Release() override { mLog.push_back("release"); }

private:
    std::vector<std::string>& mLog;
};

class cRecordingCatalog final : public ISeedvaultCatalog
{
public:
    std::vector<std::string> mLog;
    bool mHasMetadata = true;
    cRecordingMetadata mMetadata{mLog};

    bool IsPending(uint64_t) override { return false; }
    void SetPending(uint64_t id, bool pending) override
    {
        mLog.push_back("pending " + std::to_string(id) + " " + std::to_string(pending));
    }
    bool FindKey(uint64_t, cSeedvaultKey&) override { return false; }
    void RemoveKey(const cSeedvaultKey&) override { mLog.push_back("remove key"); }
    void AddMapping(uint64_t, const cSeedvaultKey&) override {}
    bool GetStoredVersion(const cSeedvaultKey&, int32_t& version) override
    {
        version = 1;
        return true;
    }
    cSeedvaultKey NewCreatureKey() override { return {}; }
    bool StoreCreatureCard(const cSeedvaultKey&, uint64_t, int32_t, Zo::IO::IStream&) override { return false; }
    ISeedvaultAssetMetadata* OpenAssetMetadata(const cSeedvaultKey& key) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "open %08x!%08x.%08x", key.mGroup, key.mInstance, key.mType);
        mLog.push_back(text);
        return mHasMetadata ? &mMetadata : nullptr;
    }
    void MarkUploaded(uint64_t id) override { mLog.push_back("uploaded " + std::to_string(id)); }
    void StoreAssetKey(uint64_t assetId, const cSeedvaultKey& key) override
    {
        mLog.push_back("store " + std::to_string(assetId) + " " + std::to_string(key.mInstance));
    }
    void RefreshAsset(uint64_t assetId) override { mLog.push_back("refresh " + std::to_string(assetId)); }
};

class cCatalogClient final : public ISeedvaultClient
{
public:
    explicit cCatalogClient(ISeedvaultCatalog& catalog) : mCatalog(catalog) {}
    bool SetProductName(const char*) override { return true; }
    void SetMode(uint32_t) override {}
    bool SubmitJob(ISeedvaultJob*) override { return false; }
    void SetPatching(bool) override {}
    void SetAccount(const std::string&, const std::string&) override {}
    ISeedvaultCatalog* GetCatalog() override { return &mCatalog; }

private:
    ISeedvaultCatalog& mCatalog;
};

TEST(WebApiInventoryReadersTest, CreatureUpdateSavesTheVersionThenTellsTheCatalogInOrder)
{
    cRecordingCatalog catalog;
    cCatalogClient client(catalog);
    SetSeedvaultClient(static_cast<ISeedvaultClient*>(&client));
    cCreatureUpload upload;
    upload.mCreatureId = 4294967297ull;
    upload.mNumber = 6;
    upload.mCost = 40;
    upload.mGearScore = 1.5f;
    upload.mItemPoints = 2.25f;
    upload.mPartIds = {9, 0, 3, 9};
    const cSeedvaultKey key{0x11u, 0x2B978C46u, 0x22u};
    std::vector<cWebCreatureUpdateReply> replies;
    std::vector<uint64_t> parts;
    {
        cMessageCatcher catcher({kMsgCreatureUpdated}, [&](uint32_t, OV::MessageBasicRC& message) {
            replies.push_back(*static_cast<const cWebCreatureUpdateReply*>(message.GetPointer(0)));
            parts = *replies.back().mPartIds;
            catalog.mLog.push_back("message");
        });
        ReplyTo(new cApiUpdateCreatureRequest(upload, key),
                "<response><stat>ok</stat><creature><version>7</version></creature></response>");
        catalog.mHasMetadata = false;
        ReplyTo(new cApiUpdateCreatureRequest(upload, key), "<response><stat>ok</stat></response>");
    }
    SetSeedvaultClient(nullptr);
    EXPECT_EQ(catalog.mLog, (std::vector<std::string>{
                                "open 00000022!00000011.030bdee3", "version 7", "save", "uploaded 4294967297",
                                "store 4294967298 17", "refresh 4294967298", "message", "release",
                                // Without a metadata record the upload only ends.
                                "open 00000022!00000011.030bdee3", "uploaded 4294967297"}));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].mOk);
    EXPECT_EQ(replies[0].mAssetId, 4294967298);
    EXPECT_EQ(replies[0].mAssetValue, 0xCAFEu);
    EXPECT_EQ(replies[0].mNumber, 6);
    EXPECT_EQ(replies[0].mCost, 40);
    EXPECT_EQ(replies[0].mGearScore, 1.5f);
    EXPECT_EQ(replies[0].mItemPoints, 2.25f);
    EXPECT_EQ(parts, (std::vector<uint64_t>{3, 9}));
}

} // namespace

// Creature bake requests: asked once per asset and quality, the lower quality beside a high
// one when the App asks for both, nothing for data that is here or on its way.

#include "graphics/objects/hub/CreatureBakeRequests.h"

#include "app/kernel/DirectPropertyList.h"
#include "bake/IBlockDataManager.h"
#include "client/game/ClientNeighbours.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "sharing/ISharedAssetCache.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// Drives CreatureBakeRequests against two fakes: an asset cache that turns one content id into a
// resource key, and a block data manager that writes down what it is asked and answers from plain
// fields. The fixture puts the cache into the global gClientNeighbours, where a request gets its
// key, while each test passes the manager in itself. The App's wish for both qualities travels
// through property 0x0A8CB749. The last test leaves requests aside and runs PumpIdle on a real
// graphics system.
class cKnownAsset final : public ISharedAssetCache
{
public:
    bool Lookup(uint64_t contentId, Zo::ResourceKey* out) override
    {
        if (contentId != 0x1234567890ull)
            return false;
        *out = {0xA1, 0x2B978C46, 0xC3};
        return true;
    }
    bool LookupByKey(uint64_t, uint32_t, Zo::ResourceKey*) override { return false; }
    bool IsPending(uint64_t) override { return false; }
    void Store(uint64_t, const Zo::ResourceKey&) override {}
    void Refresh(uint64_t) override {}
};

class cRecordingBlockData final : public IBlockDataManager
{
public:
    bool HasQueuedWork() override { return mQueued; }
    void CancelRequestGroup(uint32_t group) override { mCancelled.push_back(group); }
    uint32_t GetLastBakeId() override { return 0; }
    bool HasAssetData(const Zo::ResourceKey&) override { return mHere; }
    bool IsAssetRequestPending(const Zo::ResourceKey&) override { return mPending; }
    // Refused requests are recorded too, so the size of mRequests counts attempts and not
    // successes.
    bool RequestAssetData(const Zo::ResourceKey& key, uint32_t group, uint32_t flags) override
    {
        mRequests.emplace_back(key, group, flags);
        // Counts down past zero: with mAccept 1 the first request is taken (1 > 0), the second
        // refused (0 > 0), and so is each later one until a test sets it again.
        return mAccept-- > 0;
    }

    bool mQueued = false;
    bool mHere = false;
    bool mPending = false;
    int mAccept = 2;
    std::vector<std::tuple<Zo::ResourceKey, uint32_t, uint32_t>> mRequests;
    std::vector<uint32_t> mCancelled;
};

struct CreatureBakeRequestsTest : ::testing::Test
{
    void SetUp() override { gClientNeighbours.mSharedAssets = &mAssets; }
    void TearDown() override
    {
        // The global points into the fixture, which is gone after the test, so it must not keep
        // the address.
        gClientNeighbours.mSharedAssets = nullptr;
        // A value set by BothQualities would otherwise still be there for the next test.
        AppPropertyList().RemoveProperty(0x0A8CB749);
    }
    void BothQualities(bool on) { AppPropertyList().SetProperty(0x0A8CB749, ZoVariant(on)); }

    cKnownAsset mAssets;
    cRecordingBlockData mBlocks;
};

constexpr uint64_t kAsset = 0x1234567890ull;
const Zo::ResourceKey kKey = {0xA1, 0x2B978C46, 0xC3};

} // namespace

TEST_F(CreatureBakeRequestsTest, OneRequestPerQualityInTheCreatureGroup)
{
    const struct
    {
        bool high;
        bool both;
        // Expected flags in the order of the requests: 0 for the high quality comes first, then 4
        // for the lower one.
        std::vector<uint32_t> flags;
    } cases[] = {
        {false, false, {4}},
        {false, true, {4}},  // the App boolean counts only with high quality
        {true, false, {0}},
        {true, true, {0, 4}},
    };
    for (const auto& c : cases)
    {
        mBlocks.mRequests.clear();
        // The four cases make 1 + 1 + 1 + 2 = 5 requests, more than one allowance of 2, so it is
        // filled up each time.
        mBlocks.mAccept = 2;
        BothQualities(c.both);
        EXPECT_TRUE(CreatureBakeRequests::Request(&mBlocks, kAsset, c.high)) << c.high << c.both;
        ASSERT_EQ(mBlocks.mRequests.size(), c.flags.size()) << c.high << c.both;
        for (size_t i = 0; i < c.flags.size(); ++i)
        {
            EXPECT_EQ(std::get<0>(mBlocks.mRequests[i]), kKey);
            EXPECT_EQ(std::get<1>(mBlocks.mRequests[i]), 0x0609B763u);
            EXPECT_EQ(std::get<2>(mBlocks.mRequests[i]), c.flags[i]);
        }
    }
}

TEST_F(CreatureBakeRequestsTest, DataHereOrOnItsWayIsNotAskedForAgain)
{
    mBlocks.mHere = true;
    // True tells that the data is here or coming, not that a request was made.
    EXPECT_TRUE(CreatureBakeRequests::Request(&mBlocks, kAsset, false));
    mBlocks.mHere = false;
    mBlocks.mPending = true;
    EXPECT_TRUE(CreatureBakeRequests::Request(&mBlocks, kAsset, true));
    EXPECT_TRUE(mBlocks.mRequests.empty());
}

TEST_F(CreatureBakeRequestsTest, FailuresAreReported)
{
    BothQualities(true);
    // The first refused: no second request.
    mBlocks.mAccept = 0;
    EXPECT_FALSE(CreatureBakeRequests::Request(&mBlocks, kAsset, true));
    EXPECT_EQ(mBlocks.mRequests.size(), 1u);
    // The second refused.
    mBlocks.mRequests.clear();
    mBlocks.mAccept = 1;
    EXPECT_FALSE(CreatureBakeRequests::Request(&mBlocks, kAsset, true));
    EXPECT_EQ(mBlocks.mRequests.size(), 2u);
    // An asset the cache does not know, or no manager: nothing asked.
    mBlocks.mRequests.clear();
    EXPECT_FALSE(CreatureBakeRequests::Request(&mBlocks, 99, false));
    EXPECT_FALSE(CreatureBakeRequests::Request(nullptr, kAsset, false));
    // mAccept is -1 by now, so a request would have been refused anyway; the empty list is what
    // shows that none was made.
    EXPECT_TRUE(mBlocks.mRequests.empty());
}

TEST_F(CreatureBakeRequestsTest, CancelTakesBackTheCreatureGroup)
{
    CreatureBakeRequests::CancelAll(&mBlocks);
    CreatureBakeRequests::CancelAll(nullptr);
    EXPECT_EQ(mBlocks.mCancelled, std::vector<uint32_t>{0x0609B763u});
}

TEST_F(CreatureBakeRequestsTest, AnAssetIsPendingWhileItsRequestedDataIsStillToCome)
{
    const struct
    {
        bool here;
        bool pending;
        // Pending means asked for and not here yet, so data that is here outweighs a request still
        // marked as pending.
        bool expected;
    } cases[] = {{false, false, false}, {false, true, true}, {true, true, false}, {true, false, false}};
    for (const auto& c : cases)
    {
        mBlocks.mHere = c.here;
        mBlocks.mPending = c.pending;
        EXPECT_EQ(CreatureBakeRequests::IsPending(&mBlocks, kAsset), c.expected) << c.here << c.pending;
    }
    mBlocks.mPending = true;
    EXPECT_FALSE(CreatureBakeRequests::IsPending(&mBlocks, 77)) << "the stand-in creature is not waited for";
    EXPECT_FALSE(CreatureBakeRequests::IsPending(nullptr, kAsset));
}

TEST_F(CreatureBakeRequestsTest, TheIdlePumpLetsTheBakeTargetsGoOnlyWhenNothingIsQueued)
{
    auto* graphics = new cGraphicsSystem();
    // This reference keeps the graphics system alive through the test; the Release at the end,
    // after Shutdown, gives it back.
    graphics->AddRef();
    ASSERT_TRUE(graphics->CreateRenderer(640, 480, false));
    ASSERT_TRUE(graphics->Initialize());
    const RenderTargetHandle splatter = graphics->GetTargetHandle(cGraphicsSystem::kSplatterRTT);
    ASSERT_TRUE(splatter.IsSet());
    cRenderTargetManager* targets = graphics->GetRenderTargetManager();
    ASSERT_NE(targets, nullptr);
    // Work queued: the bake target stays, and its page (in use) keeps its texture.
    mBlocks.mQueued = true;
    CreatureBakeRequests::PumpIdle(&mBlocks, graphics);
    // Bake target 1 and the splatter target are the same handle, which lets the test follow one
    // page through all calls.
    EXPECT_EQ(graphics->GetBakeTargetHandle(1), splatter);
    EXPECT_NE(targets->GetPages()[splatter.mPage].mTexture, nullptr);
    // Idle: the target goes, then its page, no longer used, gives back its texture.
    mBlocks.mQueued = false;
    CreatureBakeRequests::PumpIdle(&mBlocks, graphics);
    EXPECT_FALSE(graphics->GetBakeTargetHandle(1).IsSet());
    EXPECT_EQ(targets->GetPages()[splatter.mPage].mTexture, nullptr);
    // Without a manager nothing can be baking; without a graphics system nothing happens.
    const RenderTargetHandle again = graphics->GetTargetHandle(cGraphicsSystem::kSplatterRTT);
    // The target was let go above, so it is fetched once more to give the call without a manager
    // something to release.
    ASSERT_TRUE(again.IsSet());
    CreatureBakeRequests::PumpIdle(nullptr, graphics);
    EXPECT_FALSE(graphics->GetBakeTargetHandle(1).IsSet());
    CreatureBakeRequests::PumpIdle(&mBlocks, nullptr);
    graphics->Shutdown();
    graphics->Release();
}

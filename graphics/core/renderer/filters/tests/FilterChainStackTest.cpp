/*
 * Checks the filter chain stack's bookkeeping against services that only record calls. The fake
 * counts live targets and textures, so each test can see what a push, a pop or a shutdown acquires
 * and releases. The tests cover handles and in-use marks, stage target sizes, the timed fade and
 * the textures of the top chain.
 */
#include "graphics/core/renderer/filters/FilterChainStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OV::Graphics;

namespace {

// Records targets and textures; textures are fake addresses counted by use.
class RecordingServices : public IFilterChainServices
{
public:
    // The fixed 1280 x 720 is the base for the expected stage sizes.
    bool GetBackBufferSize(int32_t& width, int32_t& height) override
    {
        width = 1280;
        height = 720;
        return true;
    }
    FilterTargetHandle CreateTarget(int32_t width, int32_t height, int32_t format, const char* name) override
    {
        mCreated.push_back({width, height, format, name});
        ++mLiveTargets;
        // The slot is the count after the push, so the first target gets slot 1 and handles differ
        // from one another.
        return {0, int32_t(mCreated.size())};
    }
    void ReleaseTarget(const FilterTargetHandle&) override { --mLiveTargets; }
    cTexture* LoadTexture(uint32_t instance, uint32_t group) override
    {
        // Recorded before the missing check, so failed loads show up in the list as well.
        mLoaded.push_back(instance);
        if (instance == kMissing)
            return nullptr;
        ++mLiveTextures;
        // Instance 0x10 with group 0x20 gives 0x1000 + 0x100 + 0x20 = 0x1120. The address is only
        // compared, never dereferenced.
        return reinterpret_cast<cTexture*>(uintptr_t(0x1000 + instance * 16 + group));
    }
    cTexture* GetSystemTexture(const char* name) override
    {
        mSystem.push_back(name);
        ++mLiveTextures;
        // The name is already in the list here, so the first system texture is 0x9010 and the
        // second 0x9020.
        return reinterpret_cast<cTexture*>(uintptr_t(0x9000 + mSystem.size() * 16));
    }
    void ReleaseTexture(cTexture*) override { --mLiveTextures; }

    struct Target
    {
        int32_t width, height, format;
        std::string name;
    };
    static constexpr uint32_t kMissing = 0xDEAD;
    std::vector<Target> mCreated;
    std::vector<uint32_t> mLoaded;
    std::vector<std::string> mSystem;
    int32_t mLiveTargets = 0;
    int32_t mLiveTextures = 0;
};

// The default is a single stage with divisor 1, which has the full back-buffer size.
FilterChainDescription Chain(std::vector<std::array<int32_t, 2>> sizes = {{1, 0}})
{
    FilterChainDescription chain;
    chain.mStageSizes = std::move(sizes);
    return chain;
}

} // namespace

TEST(FilterChainStackTest, HandlesAndMarks)
{
    RecordingServices services;
    FilterChainStack stack(&services);
    int32_t first = 0, second = 0;
    ASSERT_TRUE(stack.PushFilterChain(Chain(), first));
    ASSERT_TRUE(stack.PushFilterChain(Chain(), second));
    EXPECT_EQ(first, 13);
    EXPECT_EQ(second, 14);
    // Three targets were created in total: the shared source and one stage for each push. Only two
    // stay alive, because the second push releases the first chain's stage.
    ASSERT_EQ(services.mCreated.size(), 3u);
    EXPECT_EQ(services.mCreated[0].name, "FilterChainSource");
    EXPECT_EQ(services.mLiveTargets, 2); // the source and the top chain's one stage

    // A chain below the top cannot be removed yet, so the count stays at 2 until the chain above
    // it goes.
    EXPECT_EQ(stack.PopFilterChain(13), 1); // not the top: only its mark
    EXPECT_EQ(stack.GetChainCount(), 2u);
    EXPECT_FALSE(stack.IsInUse(13));
    EXPECT_TRUE(stack.IsInUse(14));

    // Handles outside the stack change nothing.
    for (int32_t bad : {0, 12, 15, -1})
        EXPECT_EQ(stack.PopFilterChain(bad), 0) << bad;
    EXPECT_TRUE(stack.IsInUse(14));

    // Handle 13 was already marked, so popping 14 takes it along and empties the stack.
    EXPECT_EQ(stack.PopFilterChain(14), -1); // removes both
    EXPECT_EQ(stack.GetChainCount(), 0u);
    EXPECT_EQ(services.mLiveTargets, 0);
}

TEST(FilterChainStackTest, StageTargetSizes)
{
    RecordingServices services;
    FilterChainStack stack(&services);
    int32_t handle = 0;
    // A divisor wins over a fixed size: {2, 0} gives 640 x 360, {0, 256} a 256 square, and {1, 64}
    // the full 1280 x 720 with its 64 ignored.
    ASSERT_TRUE(stack.PushFilterChain(Chain({{2, 0}, {0, 256}, {1, 64}}), handle));
    const auto& sizes = stack.GetStageTargetSizes();
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0], (std::array<int32_t, 2>{640, 360}));
    EXPECT_EQ(sizes[1], (std::array<int32_t, 2>{256, 256}));
    EXPECT_EQ(sizes[2], (std::array<int32_t, 2>{1280, 720}));
    EXPECT_EQ(services.mCreated[1].name, "FilterChain");
    EXPECT_EQ(services.mCreated[1].format, 21);
    EXPECT_EQ(services.mCreated[0].width, 1280); // the source
}

TEST(FilterChainStackTest, FadeOfModeOnePopsAfterItsTime)
{
    RecordingServices services;
    FilterChainStack stack(&services);
    FilterChainDescription chain = Chain();
    chain.mValues = {0.5f, 2.0f};
    chain.mStageParameters.push_back({FilterChainDescription::kFadeKind, 0, {}, {1, 0, 1}});
    int32_t handle = 0;
    stack.PushFilterChain(chain, handle);
    // The fade time is the second of the two values, in seconds, while updates are given in
    // milliseconds.
    EXPECT_FLOAT_EQ(stack.GetFadeTime(), 2.0f);
    EXPECT_EQ(stack.GetFadeMode(), 1);
    // Nineteen steps of 100 ms stay below the 2,000 ms limit; the twentieth reaches it and pops
    // the chain.
    for (int i = 0; i < 19; ++i)
        stack.UpdateFilterChainFade(100);
    EXPECT_EQ(stack.GetChainCount(), 1u); // 1,900 ms
    stack.UpdateFilterChainFade(100);
    EXPECT_EQ(stack.GetChainCount(), 0u);
    EXPECT_EQ(stack.GetFadeTime(), 0.0f);

    // Mode 0 (second byte set) keeps the chain.
    chain.mStageParameters[0].mBytes = {1, 1, 1};
    stack.PushFilterChain(chain, handle);
    EXPECT_EQ(stack.GetFadeMode(), 0);
    // 5,000 ms is well past the fade time, so only the mode can be what keeps the chain.
    stack.UpdateFilterChainFade(5000);
    EXPECT_EQ(stack.GetChainCount(), 1u);
}

TEST(FilterChainStackTest, TexturesOfTheTopChain)
{
    RecordingServices services;
    FilterChainStack stack(&services);
    FilterChainDescription chain = Chain();
    chain.mTextureKeys = {{0x10, 0x20}, {RecordingServices::kMissing, 0x20}, {FilterChainStack::kShadowTextureInstance, 0}};
    chain.mStageParameters.push_back({1, 0, {5, 0}, {}});                   // an earlier stage's output
    chain.mStageParameters.push_back({1, 0, {0xFFFFFFFF, 0xFFFFFFFF}, {}}); // likewise
    chain.mStageParameters.push_back({1, 0, {FilterChainStack::kDepthTextureInstance, 7}, {}});
    chain.mStageParameters.push_back({1, 0, {0x11, 0x20}, {}});
    int32_t handle = 0;
    stack.PushFilterChain(chain, handle);
    // Texture keys are resolved before the stage parameters. The two parameters that name stage
    // outputs cause no load.
    EXPECT_EQ(services.mLoaded, (std::vector<uint32_t>{0x10, RecordingServices::kMissing, 0x11}));
    // The depth key is recognised by its instance although its group is 7 here.
    EXPECT_EQ(services.mSystem, (std::vector<std::string>{"ShadowRTT", "DepthTexture"}));
    // The missing texture takes no index: 0x10 is 0, the shadow texture 1, the depth texture 2 and
    // 0x11 is 3.
    EXPECT_EQ(stack.GetTextures().size(), 4u);
    EXPECT_EQ(stack.FindTexture({0x10, 0x20}), 0);
    EXPECT_EQ(stack.FindTexture({RecordingServices::kMissing, 0x20}), -1);
    EXPECT_EQ(stack.FindTexture({0x11, 0x20}), 3);

    // A second chain on top lets the first's textures go; popping it resolves the first again.
    int32_t top = 0;
    stack.PushFilterChain(Chain(), top);
    EXPECT_EQ(services.mLiveTextures, 0);
    EXPECT_EQ(stack.PopFilterChain(top), 1);
    // All four are acquired again, since none stayed alive under the second chain.
    EXPECT_EQ(services.mLiveTextures, 4);
    stack.ShutdownFilterChains();
    EXPECT_EQ(services.mLiveTextures, 0);
    EXPECT_EQ(services.mLiveTargets, 0);
}

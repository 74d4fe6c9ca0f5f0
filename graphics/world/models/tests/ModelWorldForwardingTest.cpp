// The world's forwarding accessors: animation times and part settings reaching the model's
// animation states, and the model and world rows that answer through other operations.
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/mesh/instance/tests/InstanceTestSupport.h"

#include <functional>
#include <utility>

namespace {

using namespace ModelWorldTest;
using instance_test::FakePlayer;

constexpr uint32_t kWalk = 0xA1;  // the piece's own part plays it, 2 long
constexpr uint32_t kWave = 0xB2;  // a pose channel plays it, 3 long
constexpr uint32_t kOther = 0xC3; // played by nobody
constexpr uint32_t kAnimationIndices = 0x060CBBEF;

// A model of two meshes with a state each; each state has one piece of 4 bones whose part
// plays walk and whose pose channel plays wave.
class ModelWorldForwardingTest : public Fixture
{
protected:
    struct StatePlayers
    {
        cModelAnimationState* state = nullptr;
        FakePlayer* walk = nullptr; // owned by the state
        FakePlayer* wave = nullptr;
    };

    void SetUp() override
    {
        Fixture::SetUp();
        mWorld = MakeWorld();
        cPropertyList* description = Describe(100);
        SetLodKeys(description, {{0, 10}, {1, 12}});
        const int32_t indices[2] = {0, 1};
        ZoVariant value;
        ASSERT_TRUE(value.Assign(kVariantTypeInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, indices,
                                 4, 2));
        description->SetProperty(kAnimationIndices, value);
        mHandle = mWorld->CreateModel(100, kModels, 0);
        ModelRecord* record = mWorld->GetModel(mHandle);
        ASSERT_NE(record, nullptr);
        for (int i = 0; i < 2; ++i) {
            StatePlayers& s = mStates[i];
            s.state = record->animStates[i];
            ASSERT_NE(s.state, nullptr);
            s.state->pieces.clear();
            s.state->AddPiece({0, 4, 0, 2, 0, 0});
            s.state->boneMap = {{kWalk, &mWalkSource}, {kWave, &mWaveSource}};
            s.walk = new FakePlayer(0, 2.0f);
            s.walk->mSource = &mWalkSource;
            s.wave = new FakePlayer(0, 3.0f);
            s.wave->mSource = &mWaveSource;
            s.state->AddPart(s.walk, nullptr);
            s.state->AddPoseChannel(s.wave, false);
        }
        ASSERT_EQ(record->animStates[2], nullptr);
    }
    void TearDown() override
    {
        mWorld->DestroyModel(mHandle, false);
        Fixture::TearDown();
    }

    cModelWorld* mWorld = nullptr;
    ModelHandle mHandle = kNoModel;
    StatePlayers mStates[2];
    int mWalkSource = 0;
    int mWaveSource = 0;
};

TEST_F(ModelWorldForwardingTest, AnimationTimesReachEveryState)
{
    struct Case
    {
        const char* row;
        std::function<void(cModelWorld&, ModelHandle)> call;
        // The times of (walk, wave) on both states after the call, from 0.
        float walk;
        float wave;
    };
    const Case cases[] = {
        {"a time of one animation", [](cModelWorld& w, ModelHandle h) { w.SetAnimationTime(h, kWave, 1.25f, 0); },
         0.0f, 1.25f},
        {"a time of every animation of the piece",
         [](cModelWorld& w, ModelHandle h) { w.SetAnimationTime(h, 0, 0.5f, 0); }, 0.5f, 0.5f},
        {"a time of an animation nobody plays",
         [](cModelWorld& w, ModelHandle h) { w.SetAnimationTime(h, kOther, 1.0f, 0); }, 0.0f, 0.0f},
        {"a time of a piece the states lack", [](cModelWorld& w, ModelHandle h) { w.SetAnimationTime(h, 0, 1.0f, 1); },
         0.0f, 0.0f},
        // 5.5 wraps into a length of 2 at 1.5, 7 into 3 at 1, -0.5 into 2 at 1.5.
        {"a looped time past the end",
         [](cModelWorld& w, ModelHandle h) { w.SetAnimationTimeLooped(h, kWalk, 5.5f, 0); }, 1.5f, 0.0f},
        {"a looped time of the pose channel",
         [](cModelWorld& w, ModelHandle h) { w.SetAnimationTimeLooped(h, kWave, 7.0f, 0); }, 0.0f, 1.0f},
        {"a looped time before the start",
         [](cModelWorld& w, ModelHandle h) { w.SetAnimationTimeLooped(h, kWalk, -0.5f, 0); }, 1.5f, 0.0f},
        // With id 0 the length is the piece's own player's (2): 4.5 wraps at 0.5 for both.
        {"a looped time of every animation",
         [](cModelWorld& w, ModelHandle h) { w.SetAnimationTimeLooped(h, 0, 4.5f, 0); }, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        for (StatePlayers& s : mStates)
            s.walk->mTime = s.wave->mTime = 0.0f;
        c.call(*mWorld, mHandle);
        for (StatePlayers& s : mStates) {
            EXPECT_EQ(s.walk->mTime, c.walk);
            EXPECT_EQ(s.wave->mTime, c.wave);
        }
    }
}

TEST_F(ModelWorldForwardingTest, TheFirstStateAnswersTimesAndCounts)
{
    mStates[0].wave->mTime = 0.75f;
    mStates[0].walk->mTime = 1.0f;
    mStates[1].wave->mTime = 2.0f; // the second state is not asked
    struct Case
    {
        uint32_t id;
        int32_t piece;
        bool found;
        float time;
        float length;
    };
    const Case cases[] = {
        {kWave, 0, true, 0.75f, 3.0f},
        {kWalk, 0, true, 1.0f, 2.0f},
        {0, 0, true, 1.0f, 2.0f}, // the piece's own player
        {kOther, 0, false, 0.0f, 0.0f},
        {kWave, 1, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        float time = 9, length = 9;
        EXPECT_EQ(mWorld->GetAnimationTimes(mHandle, c.id, &time, &length, c.piece), c.found);
        EXPECT_EQ(time, c.time);
        EXPECT_EQ(length, c.length);
    }
    EXPECT_TRUE(mWorld->GetAnimationTimes(mHandle, kWave, nullptr, nullptr, 0));
    EXPECT_EQ(mWorld->GetAnimationCount(mHandle), 2);
}

TEST_F(ModelWorldForwardingTest, PartSettingsReachTheStates)
{
    Transform placement;
    const float position[3] = {1.0f, 2.0f, 3.0f};
    placement.SetPosition(position);
    mWorld->SetAnimationTransform(mHandle, 0, placement);
    mWorld->SetAnimationBlend(mHandle, 7, 8, 0, 9);
    const float matrices[6 * 12] = {};
    mWorld->SetAnimationRates(mHandle, 6, matrices);
    for (StatePlayers& s : mStates) {
        const cModelAnimationPart& part = s.state->parts[0];
        EXPECT_EQ(part.placement.mPosition[0], 1.0f);
        EXPECT_EQ(part.placement.mPosition[1], 2.0f);
        EXPECT_EQ(part.placement.mPosition[2], 3.0f);
        EXPECT_EQ(part.times[0], 7u);
        EXPECT_EQ(part.times[1], 8u);
        EXPECT_EQ(part.times[2], 9u);
        EXPECT_EQ(s.state->externalCount, 4); // the piece's 4 bones, not 6
        EXPECT_EQ(s.state->externalMatrices, matrices);
    }
}

TEST_F(ModelWorldForwardingTest, ModelAndWorldRowsAnswerAsTheyForward)
{
    // The callback runs at once for a loaded model.
    int calls = 0;
    EXPECT_TRUE(mWorld->SetModelCallback(mHandle, [](ModelHandle, void* c) { ++*static_cast<int*>(c); }, &calls));
    EXPECT_EQ(calls, 1);
    uint32_t first = 0, second = 0;
    EXPECT_TRUE(mWorld->GetModelResourceInfo(mHandle, &first, &second));
    EXPECT_EQ(first, 100u);
    EXPECT_EQ(second, kModels);
    // An index below 0: the model-wide override.
    auto* info = new cMaterialInfo;
    info->AddRef();
    mWorld->SetMaterialOverride(mHandle, info, -1);
    EXPECT_EQ(mWorld->GetMeshEntry(mHandle, -1), info);
    mWorld->SetMaterialOverride(mHandle, nullptr, -1);
    info->Release();
    // A new state from the first mesh with the two mode bits only.
    for (auto [modes, flags] : {std::pair<uint32_t, uint32_t>{3, 3}, {1, 1}, {2, 2}, {4, 0}}) {
        SCOPED_TRACE(modes);
        cModelAnimationState* animation = nullptr;
        ASSERT_TRUE(mWorld->CreateModelAnimation(animation, mHandle, modes));
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->GetRefCount(), 1);
        EXPECT_EQ(animation->flags & 3u, flags);
        EXPECT_NE(animation, mStates[0].state);
        animation->Release();
    }
    // The word table is read from position 14 on.
    mWorld->SetWordTableWord(16, 0xBEEFu);
    mWorld->SetWordTableWord(0, 5u);
    mWorld->SetWordTableWord(cModelWorld::kWordTableSize, 7u); // outside: not written
    EXPECT_EQ(mWorld->GetWordTableEntry(2), 0xBEEFu);
    EXPECT_EQ(mWorld->GetWordTableEntry(-14), 5u);
    EXPECT_EQ(mWorld->GetWordTableEntry(0), 0u);
    EXPECT_EQ(mWorld->GetWordTableEntry(cModelWorld::kWordTableSize - 14), 0u);
    EXPECT_EQ(mWorld->GetWordTableEntry(-15), 0u);
}

} // namespace

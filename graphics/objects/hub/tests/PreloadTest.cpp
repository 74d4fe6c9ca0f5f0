// The hub's graphics preloading: keys by type, marker textures, ids followed once through the
// gameplay tables, and the effect queue's frame step.

#include "graphics/objects/hub/tests/HubTestSupport.h"

#include "data/descriptors/RecordArena.h"
#include "data/descriptors/tables/LevelGraphics.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "gameplay/GraphicsIdTables.h"
#include "client/animation/AnimationStateMachine.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/FakeGameClient.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace HubTest;

namespace {

// Gives each test a hub and keeps the offsets of the arena records it makes, to free them at the
// end.
class PreloadTest : public HubFixture
{
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        MakeHub();
    }
    void TearDown() override
    {
        // The tables are global, so entries left by one test would be followed in the next.
        Gameplay::GetGraphicsIdTables().Clear();
        for (uint32_t offset : mBlocks)
            OV::cRecordArena::Global().Free(offset);
        HubFixture::TearDown();
    }
    template <class T>
    T* ArenaRecord()
    {
        // The offset is kept because Free takes it and not the address. Zeroing leaves the
        // record's character arrays as empty strings.
        const uint32_t offset = OV::cRecordArena::Global().Allocate(sizeof(T));
        mBlocks.push_back(offset);
        void* at = OV::cRecordArena::Global().Resolve(offset);
        std::memset(at, 0, sizeof(T));
        return static_cast<T*>(at);
    }
    std::vector<uint32_t> mBlocks;
};

TEST_F(PreloadTest, KeysByType)
{
    // Of the six keys, instance 0, the name "null" and the unknown type are dropped. The effect
    // key goes to the effect queue, which makes the count 1, and the two model types go to the key
    // set.
    const uint32_t effect = NameId("effect");
    mHub->PreloadKey({0, effect, 0});
    mHub->PreloadKey({NameId("null"), cGameGraphics::kPreloadModelType, 0});
    mHub->PreloadKey({7, effect, 2});
    mHub->PreloadKey({8, cGameGraphics::kPreloadModelType, 1});
    mHub->PreloadKey({9, cGameGraphics::kPreloadModelType2, 1});
    mHub->PreloadKey({10, 0x12345678, 1});
    EXPECT_EQ(mHub->GetEffectPreloadQueue().GetQueued(), 1u);
    const std::set<cGameGraphics::cPreloadKey> expected = {{8, cGameGraphics::kPreloadModelType, 1},
                                                           {9, cGameGraphics::kPreloadModelType2, 1}};
    EXPECT_EQ(mHub->GetPreloadKeys(), expected);
}

TEST_F(PreloadTest, MarkerTexturesAndAnimatedMarkers)
{
    OV::cTarnMarker markers[2] = {};
    auto* grass = ArenaRecord<OV::cGrassData>();
    // The case differs from the expected names below on purpose: ids must come out the same for
    // "GrassDiffuse" and "grassdiffuse".
    std::strcpy(grass->mDiffuse, "GrassDiffuse");
    std::strcpy(grass->mNormal, "grassnormal");
    // An empty material name: the key of instance 0.
    markers[0].mGrassData.Set(grass);
    auto* decal = ArenaRecord<OV::cDecalData>();
    std::strcpy(decal->mDiffuse, "skipped");
    markers[1].mDecalData.Set(decal);
    // Animator data makes the marker an animated one, and its decal texture "skipped" must then
    // yield no key.
    markers[1].mAnimatorData.Set(ArenaRecord<OV::cAnimatorData>());
    mHub->PreloadMarkers(markers, 2);
    const uint32_t texture = cGameGraphics::kPreloadTextureType;
    const std::set<cGameGraphics::cPreloadKey> expected = {
        {NameId("grassdiffuse"), texture, 0}, {NameId("GRASSNORMAL"), texture, 0}, {0, texture, 0}};
    EXPECT_EQ(mHub->GetPreloadKeys(), expected);
    // Without a texture manager nothing is held.
    mHub->RequestPreloadedResources();
    EXPECT_EQ(mHub->GetPreloadResourceCount(), 0u);
}

TEST_F(PreloadTest, AnIdIsFollowedOnceUntilTheCachesClear)
{
    Gameplay::cGraphicsIdTables& tables = Gameplay::GetGraphicsIdTables();
    // Following id 1 queues 11 and 12, then its link to id 2 queues 21, three in all. The link
    // from 2 back to 1 adds nothing.
    tables.mEffectLists.insert({1, {11, 12}});
    tables.mEffectLists.insert({2, {21}});
    tables.mLinkedIds.insert({1, 2});
    tables.mLinkedIds.insert({2, 1}); // a loop ends at the ids already met
    tables.mAnimationSets.insert({2, 99});
    mHub->PreloadById(1);
    EXPECT_EQ(mHub->GetEffectPreloadQueue().GetQueued(), 3u);
    mHub->PreloadById(1);
    // Id 2 was already met through the link from 1, so asking for it directly queues nothing
    // either.
    mHub->PreloadById(2);
    EXPECT_EQ(mHub->GetEffectPreloadQueue().GetQueued(), 3u);
    // The frame step hands the queue on (a few a frame) and then it is complete.
    mHub->Update(false);
    EXPECT_EQ(mHub->GetEffectPreloadQueue().GetQueued(), 0u);
    EXPECT_TRUE(mHub->AreLevelGraphicsLoaded());
    // Clearing forgets which ids were met but leaves the gameplay tables filled, so the same three
    // effects are queued again.
    mHub->ClearLevelCaches();
    mHub->PreloadById(1);
    EXPECT_EQ(mHub->GetEffectPreloadQueue().GetQueued(), 3u);
}

// The callback is a free function, so it records into this shared vector, which the test empties
// before each step.
std::vector<uint32_t> gRequestedLists;
void RecordListRequest(uint32_t id)
{
    gRequestedLists.push_back(id);
}

TEST_F(PreloadTest, AnAnimationSetRequestsTheListsOfItsStatesOnce)
{
    static const char kStates[] = R"(
animState walk
    introAnim 0x11
    anim 0x21
    anim 0x22
    outroAnim 0x31
end
animState run
    anim 0x23
end
metaAnimState moves
    state walk
    state run
end
)";
    AnimationStateMachine states;
    // The length leaves out the terminating zero of the literal.
    ASSERT_TRUE(states.LoadText(kStates, sizeof kStates - 1, "test"));
    gRequestedLists.clear();
    mHub->SetAnimationSetSource(&states, &RecordListRequest);
    // A meta state: each state it chooses among, intro and outro first, then the main ones.
    mHub->PreloadAnimationSet(NameId("moves"));
    // The state walk gives 0x11 and 0x31, then 0x21 and 0x22; run, which has no intro or outro,
    // adds 0x23.
    EXPECT_EQ(gRequestedLists, (std::vector<uint32_t>{0x11, 0x31, 0x21, 0x22, 0x23}));
    // Once per set; a plain state asks for its own; an unknown id and 0 ask for nothing.
    gRequestedLists.clear();
    mHub->PreloadAnimationSet(NameId("moves"));
    mHub->PreloadAnimationSet(NameId("run"));
    mHub->PreloadAnimationSet(NameId("swim"));
    mHub->PreloadAnimationSet(0);
    // The set run still asks for 0x23 although moves already did: the once-only rule goes by the
    // id of the set asked for, not by its lists.
    EXPECT_EQ(gRequestedLists, (std::vector<uint32_t>{0x23}));
    // Reached through the gameplay tables as well.
    gRequestedLists.clear();
    mHub->ClearLevelCaches();
    Gameplay::GetGraphicsIdTables().mAnimationSets.insert({5, NameId("walk")});
    mHub->PreloadById(5);
    EXPECT_EQ(gRequestedLists, (std::vector<uint32_t>{0x11, 0x31, 0x21, 0x22}));
    // The state machine is a local, so the hub must let go of it before it is destroyed.
    mHub->SetAnimationSetSource(nullptr, nullptr);
}

TEST_F(PreloadTest, ACreatureWaitsWhileItsModelDownloads)
{
    cCallLog calls;
    cFakeGameClient client(calls);
    // The fake client is a local too, so the earlier pointer is put back at the end of the test.
    IGameClient* previous = gNeighbourServices.mGameClient;
    gNeighbourServices.mGameClient = &client;
    // The second argument of QueueCreaturePreload fills the upper 32 bits and the first the lower,
    // giving 0x300001234. The cast comes before the shift because a 32-bit value cannot be shifted
    // by 32.
    const uint64_t key = uint64_t(3) << 32 | 0x1234;
    client.mPendingDownloads.insert(key);
    mHub->QueueCreaturePreload(0x1234, 3);
    // While the key is listed as downloading, each update must leave the creature pending, not
    // drop it or make it early.
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        mHub->UpdatePreloadedCreatures();
        EXPECT_EQ(mHub->GetPendingCreatureCount(), 1u) << frame;
    }
    client.mPendingDownloads.clear();
    mHub->UpdatePreloadedCreatures();
    EXPECT_EQ(mHub->GetPendingCreatureCount(), 0u);
    // Made once: queueing it again does nothing until the caches clear.
    mHub->QueueCreaturePreload(0x1234, 3);
    EXPECT_EQ(mHub->GetPendingCreatureCount(), 0u);
    // Clearing also forgets the creatures already made, so the same pair can become pending again.
    mHub->ClearLevelCaches();
    mHub->QueueCreaturePreload(0x1234, 3);
    EXPECT_EQ(mHub->GetPendingCreatureCount(), 1u);
    gNeighbourServices.mGameClient = previous;
}

} // namespace

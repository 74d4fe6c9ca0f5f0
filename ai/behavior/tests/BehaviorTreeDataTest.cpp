// The behaviour-tree data component on a server-mode simulator: its pool, its tree and timers,
// the stimulus slots and the agent update.

#include "ai/behavior/BehaviorTreeData.h"

#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/tests/SimFixture.h"

namespace {

// Gives each test one agent with its own tree-data component. The component is created after the
// simulator and destroyed before it, while the agent it hangs on still exists.
class BehaviorTreeDataTest : public SimFixture
{
protected:
    // The constructor runs before SetUp, so the server mode is in place by the time the base
    // builds its simulator.
    BehaviorTreeDataTest() { mClientMode = false; }
    static void SetUpTestSuite() { OV::InitTypeDescriptors(); }
    void SetUp() override
    {
        SimFixture::SetUp();
        mAgent = mOwner->Create();
        mData = cBehaviorTreeData::GetOrCreate(*mAgent);
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests may
        // use mData without a check of their own.
        ASSERT_NE(mData, nullptr);
    }
    void TearDown() override
    {
        cBehaviorTreeData::Destroy(*mAgent);
        SimFixture::TearDown();
    }
    cGameObject* mAgent = nullptr;
    cBehaviorTreeData* mData = nullptr;
};

// Counts references taken and released.
class cCounted final : public IStimulusObject
{
public:
    // The count starts at 0 and nothing is deleted when it returns there. Objects can therefore
    // live on the stack, and 0 at the end means that taking and releasing balanced.
    void AddReference() override { ++mReferences; }
    void ReleaseReference() override { --mReferences; }
    int mReferences = 0;
};

int UsedSlots(const cBehaviorTreeData& data)
{
    int used = 0;
    for (const cBehaviorStimulus& s : data.mStimuli)
        used += s.IsEmpty() ? 0 : 1;
    return used;
}

// An evaluate callback is a plain function pointer and cannot capture the test, so what it saw is
// left in these two variables.
uint32_t gLastFlags = 0;
uint32_t gLastMaskA = 0;
// Records the flags and the first request mask at the moment of scoring, then returns a full score
// so that the leaf wins its selection.
float Remember(cGameObject*, double, uint32_t flags, void*, bool*, const cBehaviorTreeNode*, cBehaviorSelection* s)
{
    gLastFlags = flags;
    gLastMaskA = s->mRequestMasks[0];
    return 1.0f;
}

} // namespace

TEST_F(BehaviorTreeDataTest, AnAbilityRequestAlsoInterruptsAndTheSameMasksReuseTheirSlot)
{
    cBehaviorStimulus* request = PostBehaviorStimulus(mData, kStimulusAbilityRequest, 0, kStimulusForever, 77, nullptr);
    ASSERT_NE(request, nullptr);
    // 5 is two bits together, the request and the interrupt posted along with it.
    EXPECT_EQ(mData->mPendingA, 5u);
    EXPECT_EQ(UsedSlots(*mData), 2);
    EXPECT_EQ(request->mPayload[0], 77u);
    EXPECT_EQ(mData->mStimuli[7].mMaskA, kStimulusInterrupt) << "the interrupt took the last empty slot first";
    EXPECT_EQ(request, &mData->mStimuli[6]);

    // Equal masks find the slot already in use. Lifetime and payload are overwritten there, so the
    // endless request now lasts 3 seconds and carries 78 instead of 77.
    cBehaviorStimulus* again = PostBehaviorStimulus(mData, kStimulusAbilityRequest, 0, 3.0f, 78, nullptr);
    EXPECT_EQ(again, request);
    EXPECT_EQ(again->mLifetime, 3.0f);
    EXPECT_EQ(again->mPayload[0], 78u);
    EXPECT_EQ(UsedSlots(*mData), 2);
    EXPECT_EQ(mData->FindStimulus(kStimulusAbilityRequest), request);
    EXPECT_EQ(mData->FindStimulus(uint64_t(kStimulusFirstAggro)), nullptr);
    // Posting to an agent without the component is allowed and yields null.
    EXPECT_EQ(PostBehaviorStimulus(nullptr, 1, 0, 1.0f, 0, nullptr), nullptr);
}

TEST_F(BehaviorTreeDataTest, AStimulusLeavesInTheTickItsLifetimeRunsOut)
{
    mData->AddStimulus(kStimulusFirstAggro, 0, 10.0f, nullptr);
    // 10 - 4 - 5.5 leaves 0.5, and the last step brings it to exactly 0. The slot is thus freed on
    // reaching zero, not on the tick after. All these values are exact in binary, so rounding
    // cannot blur the result.
    const float steps[] = {4.0f, 5.5f, 0.5f};
    const uint32_t pendingAfter[] = {0x20, 0x20, 0};
    for (int i = 0; i < 3; ++i) {
        mData->TickStimuli(steps[i]);
        EXPECT_EQ(mData->mPendingA, pendingAfter[i]) << i;
    }
    EXPECT_EQ(UsedSlots(*mData), 0);
}

TEST_F(BehaviorTreeDataTest, RemovingOneOfTwoSlotsWithABitClearsTheBit)
{
    // The masks differ (two bits against one), so the second call takes a slot of its own rather
    // than refreshing the first.
    mData->AddStimulus(kStimulusAlert | kStimulusFirstAggro, 0, 10.0f, nullptr);
    mData->AddStimulus(kStimulusAlert, 0, 10.0f, nullptr);
    // The search by the first-aggro bit can match only the two-bit slot. Clearing that slot takes
    // both its bits out of the pending mask, although the alert bit is still held by the other
    // one.
    mData->ClearStimulus(*mData->FindStimulus(kStimulusFirstAggro));
    EXPECT_EQ(mData->mPendingA, 0u) << "the other slot still holds 0x200";
    EXPECT_EQ(UsedSlots(*mData), 1);
    // Removal goes by the pending mask, which is 0 by now, so the remaining alert slot stays
    // occupied.
    mData->RemoveStimuli(kStimulusAlert, 0);
    EXPECT_EQ(UsedSlots(*mData), 1) << "no pending kind matches: nothing is removed";
}

TEST_F(BehaviorTreeDataTest, ANinthKindEvictsTheSlotNearestToExpiryAndReferencesBalance)
{
    cCounted objects[9];
    // Kinds 3 and 5 share the smallest lifetime on purpose, to pin down how a tie is settled.
    const float lifetimes[8] = {5.0f, 3.0f, 9.0f, 1.0f, 7.0f, 1.0f, 8.0f, 6.0f};
    for (uint32_t i = 0; i < 8; ++i)
        mData->AddStimulus(1u << (i + 8), 0, lifetimes[i], &objects[i]);
    // Slots fill from the last: kind i sits in slot 7 - i; the smallest lifetimes are kinds 3
    // and 5, in slots 4 and 2: the first slot on the tie is slot 2 (kind 5).
    cBehaviorStimulus* slot = mData->AddStimulus(0x1, 0, 2.0f, &objects[8]);
    EXPECT_EQ(slot, &mData->mStimuli[2]);
    // Kind i uses bit i + 8, so bit 13 is the evicted kind 5.
    EXPECT_EQ(mData->mPendingA & (1u << 13), 0u);
    // Eviction releases the reference of the object it pushes out, and the newcomer's is taken in
    // the same call.
    EXPECT_EQ(objects[5].mReferences, 0);
    EXPECT_EQ(objects[8].mReferences, 1);
    mData->ClearAllStimuli();
    for (const cCounted& o : objects)
        EXPECT_EQ(o.mReferences, 0);
    EXPECT_EQ(mData->mPendingA, 0u);
}

TEST_F(BehaviorTreeDataTest, TheAgentUpdateRunsTheTreeWithItsFlagsAndDropsAbilityRequests)
{
    // All three callbacks are null. The leaf still counts as started and goes on running, as the
    // running id 5 below shows.
    const cBehaviorAction idle{9, nullptr, nullptr, nullptr};
    cBehaviorTreeNode leaf;
    leaf.mId = 5;
    leaf.mAction = &idle;
    // A cooldown is what earns a node a timer, hence the single timer expected after SetTree.
    leaf.mCooldown = 1.0f;
    leaf.mEvaluate = &Remember;
    cBehaviorTreeNode root;
    root.mId = 4;
    root.mKind = kBehaviorComposite;
    root.mPolicy = kPolicyPriority;
    root.mChildCount = 1;
    root.mChildren = &leaf;
    mData->SetTree(&root);
    ASSERT_EQ(mData->mTimerCount, 1u);
    mData->mBaseFlags = kAgentCreature;
    PostBehaviorStimulus(mData, kStimulusAbilityRequest, 0, kStimulusForever, 1, nullptr);
    UpdateAgentBehavior(*mAgent, 0.1f);
    EXPECT_EQ(mData->mRunState.mRunningId, 5u);
    // The update adds the not-player-controlled flag to the base flags by itself, since this agent
    // has no player.
    EXPECT_EQ(gLastFlags, kAgentCreature | kAgentNotPlayerControlled);
    EXPECT_EQ(gLastMaskA, 5u) << "the tree saw the request";
    // Nothing in this small tree takes the interrupt, so it stays pending, while the request is
    // dropped once the tree has run.
    EXPECT_EQ(mData->mPendingA, kStimulusInterrupt) << "no ability request survives the update";
    EXPECT_EQ(mData->mTimers[0].mNodeId, 5);

    // The tree lives in this function's locals, so it is detached before they go out of scope and
    // ahead of the component's destruction in TearDown. Detaching also empties timers, stimuli and
    // run state.
    mData->SetTree(nullptr);
    EXPECT_EQ(mData->mTimerCount, 0u);
    EXPECT_EQ(mData->mPendingA, 0u);
    EXPECT_EQ(mData->mRunState.mRunningId, kBehaviorNone);
}

// The behaviour-tree interpreter over small trees whose actions and scores come from a table
// per test; every call lands in a log as "<call> <node>".

#include "ai/behavior/BehaviorTree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// What the callbacks should answer, and the record of what was called. Nodes missing from a table
// fall back to success or a full score, so a test lists only the exceptions.
struct cScript
{
    std::map<uint32_t, float> mScores;      // by node id; absent: 1
    std::map<int32_t, bool> mStartResults;  // by parameter (= node id); absent: true
    std::map<int32_t, bool> mUpdateResults; // absent: true
    std::vector<std::string> mLog;
};
// The callbacks are plain functions and reach the current test's script through this pointer. It
// is valid from SetUp to TearDown.
cScript* gScript = nullptr;

// Inside the fixture and its tests the name Log means the vector alias, which hides this function.
// The callbacks above the fixture still see the function.
void Log(const char* call, int32_t parameter) { gScript->mLog.push_back(std::string(call) + " " + std::to_string(parameter)); }

// The call is logged before the result is looked up, so a start that fails would show in the log
// as well.
bool Start(cGameObject*, double, uint32_t, int32_t parameter, void*, void*)
{
    Log("start", parameter);
    auto found = gScript->mStartResults.find(parameter);
    return found == gScript->mStartResults.end() || found->second;
}
// A false result tells the interpreter that the node has ended.
bool Update(cGameObject*, double, uint32_t, int32_t parameter, void*, void*, float)
{
    Log("update", parameter);
    auto found = gScript->mUpdateResults.find(parameter);
    return found == gScript->mUpdateResults.end() || found->second;
}
void Stop(cGameObject*, double, uint32_t, int32_t parameter, void*) { Log("stop", parameter); }
// Scoring is not logged, so the logs hold just starts, updates and stops.
float Score(cGameObject*, double, uint32_t, void*, bool*, const cBehaviorTreeNode* node, cBehaviorSelection*)
{
    auto found = gScript->mScores.find(node->mId);
    return found == gScript->mScores.end() ? 1.0f : found->second;
}

const cBehaviorAction kAction{1, &Start, &Update, &Stop};
// Has its own action id, so a test can tell from the run state which of the two actions is
// running.
const cBehaviorAction kNoUpdate{2, &Start, nullptr, &Stop};

class BehaviorTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gScript = &mScript;
        ResetBehaviorRunState(mState);
        // A fixed seed makes the shuffled choices repeat from one test run to the next.
        SeedBehaviorTreeRandom(7);
    }
    void TearDown() override { gScript = nullptr; }

    // The id doubles as the action's parameter. That is what lets the script tables and the log,
    // which see only the parameter, speak of node ids.
    static cBehaviorTreeNode Leaf(uint32_t id, const cBehaviorAction* action = &kAction)
    {
        cBehaviorTreeNode node;
        node.mId = id;
        node.mEvaluate = &Score;
        node.mAction = action;
        node.mDefaultParam = int32_t(id);
        return node;
    }
    // The node keeps a pointer into the caller's vector, so the vector must be complete before
    // this call and must outlive the node. With no action given, a composite leaves no trace in
    // the log.
    static cBehaviorTreeNode Composite(uint32_t id, uint32_t policy, std::vector<cBehaviorTreeNode>& children,
                                       const cBehaviorAction* action = nullptr)
    {
        cBehaviorTreeNode node = Leaf(id, action);
        node.mKind = kBehaviorComposite;
        node.mPolicy = policy;
        node.mChildCount = uint32_t(children.size());
        node.mChildren = children.data();
        return node;
    }
    bool Run(cBehaviorTreeNode& root, double now = 1.0)
    {
        // The log covers one run only, while mState and mTimers carry over. A second Run therefore
        // continues the branch that the first one left running.
        mScript.mLog.clear();
        return RunBehaviorTree(0.1f, now, root, nullptr, mState, mTimers, mFlags, mMasks);
    }
    using Log = std::vector<std::string>;

    cScript mScript;
    cBehaviorRunState mState;
    cBehaviorNodeTimer mTimers[8];
    uint32_t mFlags = 0;
    uint32_t mMasks[2] = {0, 0};
};

} // namespace

TEST_F(BehaviorTreeTest, PriorityTakesAFullScoreAtOnceElseTheFirstPartialOne)
{
    const struct
    {
        // In the first case the full score of the third child beats the earlier 0.5. In the second
        // no child has a full score, so the first partial one wins although 0.7 is higher. In the
        // third the zeros are passed over.
        std::vector<float> scores;
        uint32_t winner;
    } cases[] = {{{0.5f, 0.0f, 1.0f}, 12}, {{0.5f, 0.7f}, 10}, {{0.0f, 0.0f, 0.3f}, 12}};
    for (const auto& c : cases) {
        std::vector<cBehaviorTreeNode> children;
        for (uint32_t i = 0; i < c.scores.size(); ++i) {
            children.push_back(Leaf(10 + i));
            mScript.mScores[10 + i] = c.scores[i];
        }
        // Built after the loop, because a push_back may move the children and leave the root
        // pointing at old storage.
        cBehaviorTreeNode root = Composite(1, kPolicyPriority, children);
        // Otherwise the run would continue with the winner of the previous case instead of
        // choosing afresh.
        ResetBehaviorRunState(mState);
        EXPECT_TRUE(Run(root));
        EXPECT_EQ(mState.mRunningId, c.winner);
        // The depth counts the root and the chosen leaf.
        EXPECT_EQ(mState.mDepth, 2u);
        EXPECT_EQ(mState.mRunningActionId, 1u);
    }
}

TEST_F(BehaviorTreeTest, PriorityReplacesTheRunningChildOnlyForAFullScore)
{
    std::vector<cBehaviorTreeNode> children = {Leaf(10), Leaf(11), Leaf(12)};
    cBehaviorTreeNode root = Composite(1, kPolicyPriority, children);
    mScript.mScores = {{10, 0.0f}, {11, 0.0f}, {12, 1.0f}};
    ASSERT_TRUE(Run(root));
    ASSERT_EQ(mState.mRunningId, 12u);
    // A newly chosen leaf is started and gets its first update within the same run.
    EXPECT_EQ(mScript.mLog, (Log{"start 12", "update 12"}));

    // Child 10 comes before the running child 12, so it is a candidate for taking over. What it
    // lacks is a full score.
    mScript.mScores[10] = 0.8f;
    ASSERT_TRUE(Run(root));
    EXPECT_EQ(mState.mRunningId, 12u);
    EXPECT_EQ(mScript.mLog, (Log{"update 12"})) << "a partial score leaves the running child alone";

    mScript.mScores[10] = 1.0f;
    ASSERT_TRUE(Run(root));
    EXPECT_EQ(mState.mRunningId, 10u);
    // The old leaf is stopped before its replacement starts.
    EXPECT_EQ(mScript.mLog, (Log{"stop 12", "start 10", "update 10"}));
}

TEST_F(BehaviorTreeTest, AFreshRootStartsBeforeItsUpdateAndALeafWithoutUpdateRunsOn)
{
    std::vector<cBehaviorTreeNode> children = {Leaf(10), Leaf(11, &kNoUpdate)};
    cBehaviorTreeNode root = Composite(1, kPolicyPriority, children, &kAction);
    // With child 10 out of the way the choice falls to 11, the leaf that has no update.
    mScript.mScores[10] = 0.0f;
    ASSERT_TRUE(Run(root));
    EXPECT_EQ(mScript.mLog, (Log{"start 1", "update 1", "start 11"}));
    EXPECT_EQ(mState.mRunningId, 11u);
    EXPECT_EQ(mState.mLevels[0].mNodeId, 1u);
    EXPECT_EQ(mState.mLevels[0].mEntryTime, 1.0);
    // The level stores the index among the children, not the id: 1 stands for node 11.
    EXPECT_EQ(mState.mLevels[0].mChild, 1);

    ASSERT_TRUE(Run(root, 2.0));
    EXPECT_EQ(mScript.mLog, (Log{"update 1"})) << "no second start, the leaf goes on";
    EXPECT_EQ(mState.mRunningId, 11u);
    EXPECT_EQ(mState.mRunningActionId, 2u);

    mScript.mScores[10] = 1.0f;
    ASSERT_TRUE(Run(root, 3.0));
    // The root is updated before its children are looked at again, so its line comes ahead of the
    // switch.
    EXPECT_EQ(mScript.mLog, (Log{"update 1", "stop 11", "start 10", "update 10"}));
    EXPECT_EQ(mState.mRunningId, 10u);
    // The entry time belongs to the level and is renewed when the leaf changes. The root entered
    // at 1.0, leaf 10 at 3.0.
    EXPECT_EQ(mState.mLevels[1].mEntryTime, 3.0);
}

TEST_F(BehaviorTreeTest, ALoopWhoseChildrenAllEndGivesUpAfterChildCountPlusOneEndings)
{
    std::vector<cBehaviorTreeNode> children = {Leaf(10), Leaf(11)};
    cBehaviorTreeNode root = Composite(1, kPolicyLoop, children);
    // Both leaves end on their first update, so the loop could go round forever within a single
    // run.
    mScript.mUpdateResults = {{10, false}, {11, false}};
    EXPECT_FALSE(Run(root));
    // Two children allow three endings: 10, 11 and 10 again, after which the run gives up. A leaf
    // that ends in the run that started it gets no stop call here, whereas one that ends in a
    // later run does, as the next test shows.
    EXPECT_EQ(mScript.mLog, (Log{"start 10", "update 10", "start 11", "update 11", "start 10", "update 10"}));
    EXPECT_EQ(mState.mRunningId, kBehaviorNone);

    // A sequence runs out of children instead: the composite ends and the run with it.
    cBehaviorTreeNode sequence = Composite(2, kPolicySequence, children);
    // The state is shared with the loop above, so it is cleared before a different tree is run on
    // it.
    ResetBehaviorRunState(mState);
    EXPECT_TRUE(Run(sequence));
    EXPECT_EQ(mScript.mLog, (Log{"start 10", "update 10", "start 11", "update 11"}));
}

TEST_F(BehaviorTreeTest, SequenceMovesOnWhenItsChildEnds)
{
    std::vector<cBehaviorTreeNode> children = {Leaf(10), Leaf(11), Leaf(12)};
    cBehaviorTreeNode root = Composite(1, kPolicySequence, children);
    // Node 12 is not in the table and so scores 1, which makes it the next candidate after 11.
    mScript.mScores[11] = 0.0f;
    ASSERT_TRUE(Run(root));
    EXPECT_EQ(mState.mRunningId, 10u);
    // Leaf 10 is already running, so the next run begins with its update and sees it end.
    mScript.mUpdateResults[10] = false;
    ASSERT_TRUE(Run(root));
    EXPECT_EQ(mScript.mLog, (Log{"update 10", "stop 10", "start 12", "update 12"})) << "11 scores 0 and is passed";
    EXPECT_EQ(mState.mRunningId, 12u);
}

TEST_F(BehaviorTreeTest, ACooldownStartsWithTheTestEvenWhenTheFlagsFail)
{
    cBehaviorTreeNode node = Leaf(5);
    node.mCooldown = 5.0f;
    node.mRequireMask = 0x1;
    node.mRequireValue = 0x1;
    // Validation also numbers the timers. The node needs its slot before CanRunBehaviorNode can
    // apply the cooldown.
    ASSERT_TRUE(ValidateBehaviorTree(node));
    ASSERT_EQ(node.mTimerSlot, 0);
    ASSERT_EQ(node.mTimerCount, 1);
    cBehaviorSelection s;
    s.mTimers = mTimers;
    s.mRequestMasks = mMasks;
    const struct
    {
        double now;
        uint32_t flags;
        bool passes;
    } steps[] = {{10.0, 0x0, false}, {14.9, 0x1, false}, {15.0, 0x1, true}, {16.0, 0x1, false}};
    // At 10.0 the timer is free, so the cooldown begins and runs to 15.0, and only then do the
    // flags fail. 14.9 is too early in spite of good flags. 15.0 passes, the bound being included,
    // and sets the next time to 20.0, so 16.0 fails.
    for (const auto& step : steps) {
        s.mNow = step.now;
        s.mFlags = step.flags;
        EXPECT_EQ(CanRunBehaviorNode(node, s), step.passes) << step.now;
    }
    EXPECT_EQ(mTimers[0].mNodeId, 5);
    // 15.0 + 5.0: the refused test at 16.0 did not push the time further out.
    EXPECT_EQ(mTimers[0].mReadyTime, 20.0);
    s.mTimers = nullptr;
    // The time is far past 20.0, so the refusal can come only from the missing timers.
    s.mNow = 100.0;
    EXPECT_FALSE(CanRunBehaviorNode(node, s)) << "a timer slot without timers never passes";
    // This option overrides even the missing timers.
    node.mAlways = 1;
    EXPECT_TRUE(CanRunBehaviorNode(node, s));
}

TEST_F(BehaviorTreeTest, FlagAndRequestTests)
{
    cBehaviorTreeNode node = Leaf(5);
    node.mAnyEnabled = 1;
    // One bit of this mask is enough to pass.
    node.mAnyMask = 0x6;
    node.mExcludeEnabled = 1;
    // The node is excluded only when both bits are set. 0x1A holds 0x18 and fails, while 0x0A
    // holds just 0x08 and passes. Both also carry 0x2, which satisfies the "any" test.
    node.mExcludeMask = 0x18;
    node.mRequestFilter.mMaskA = 0x1;
    node.mRequestFilter.mValueA = 0x1;
    node.mRequestFilter.mExcludeEnabled = 1;
    // The request exclusion spans both words: it needs 0x4 in A and 0x2 in B together. A = 0x5
    // with B = 0 therefore passes.
    node.mRequestFilter.mExcludeMaskA = 0x4;
    node.mRequestFilter.mExcludeMaskB = 0x2;
    cBehaviorSelection s;
    const struct
    {
        uint32_t flags, a, b;
        bool passes;
    } cases[] = {
        {0x2, 0x1, 0x0, true},   {0x1, 0x1, 0x0, false}, // no "any" flag
        {0x1A, 0x1, 0x0, false}, {0x0A, 0x1, 0x0, true}, // both exclude bits, one
        {0x4, 0x0, 0x0, false},                          // request A lacks its value
        {0x4, 0x5, 0x2, false},  {0x4, 0x5, 0x0, true},  // both request excludes, one
    };
    for (const auto& c : cases) {
        // The selection keeps a pointer to this array, so it is set anew for every case.
        uint32_t masks[2] = {c.a, c.b};
        s.mFlags = c.flags;
        s.mRequestMasks = masks;
        EXPECT_EQ(CanRunBehaviorNode(node, s), c.passes) << std::hex << c.flags << " " << c.a << " " << c.b;
    }
}

TEST_F(BehaviorTreeTest, AShuffledCompositeOfTwentyPicksAmongTheFirstSixteen)
{
    std::vector<cBehaviorTreeNode> children;
    for (uint32_t i = 0; i < 20; ++i)
        children.push_back(Leaf(100 + i));
    cBehaviorTreeNode root = Composite(1, kPolicyShuffledSequence, children);
    // Too many children make the tree invalid, yet it can still be run, and the walk then has to
    // stay within its limit of sixteen.
    EXPECT_FALSE(ValidateBehaviorTree(root));
    std::vector<bool> seen(20, false);
    // If the draws are even, one given child is missed in all 400 runs with a chance of
    // (15/16)^400, about 6 in 10^12, so an unseen child among the first sixteen points to a broken
    // shuffle.
    for (int run = 0; run < 400; ++run) {
        // Without the reset the first leaf would keep running and no new draw would take place.
        ResetBehaviorRunState(mState);
        ASSERT_TRUE(Run(root));
        ASSERT_GE(mState.mRunningId, 100u);
        ASSERT_LT(mState.mRunningId, 120u);
        seen[mState.mRunningId - 100] = true;
    }
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(seen[i], i < 16) << i;
}

TEST_F(BehaviorTreeTest, ATreeSevenLevelsDeepIsInvalidAndItsWalkEndsAtTheSixthFrame)
{
    std::vector<cBehaviorTreeNode> levels[7];
    // The levels are filled from the leaf upwards, because each composite stores the address of
    // the children below it.
    levels[6] = {Leaf(70)};
    for (int i = 5; i >= 0; --i)
        levels[i] = {Composite(uint32_t(10 * (i + 1)), kPolicySequence, levels[i + 1], &kAction)};
    cBehaviorTreeNode& root = levels[0][0];
    EXPECT_FALSE(ValidateBehaviorTree(root));
    EXPECT_TRUE(Run(root));
    // The walk reaches composite 60 and goes no deeper. With no leaf to run, the run ends with
    // nothing running.
    EXPECT_EQ(mState.mRunningId, kBehaviorNone);
    EXPECT_EQ(mScript.mLog.size(), 12u) << "start and update of the six composites, not the leaf";

    // Two levels with the same policy do validate, which leaves the depth as the reason for the
    // failure above.
    levels[1] = {Leaf(20)};
    cBehaviorTreeNode shallow = Composite(10, kPolicySequence, levels[1]);
    EXPECT_TRUE(ValidateBehaviorTree(shallow));
}

TEST_F(BehaviorTreeTest, ResetStopsTheBranchParentsFirstAndClearsTheTimers)
{
    std::vector<cBehaviorTreeNode> leaves = {Leaf(30)};
    std::vector<cBehaviorTreeNode> middle = {Composite(20, kPolicySequence, leaves, &kAction)};
    // The cooldown gives node 20 a timer, so that the reset has one to clear.
    middle[0].mCooldown = 2.0f;
    cBehaviorTreeNode root = Composite(10, kPolicySequence, middle, &kAction);
    ASSERT_TRUE(Run(root));
    ASSERT_EQ(mState.mRunningId, 30u);
    // Confirms that the timer is in use beforehand. Otherwise the checks after the reset could
    // pass on untouched values.
    ASSERT_EQ(mTimers[0].mNodeId, 20);
    mScript.mLog.clear();
    ResetBehaviorTree(5.0, root, nullptr, mState, mTimers, 0);
    // The order is from the root to the leaf, so a parent's stop runs while its children have not
    // yet been stopped.
    EXPECT_EQ(mScript.mLog, (Log{"stop 10", "stop 20", "stop 30"}));
    EXPECT_EQ(mState.mRunningId, kBehaviorNone);
    EXPECT_EQ(mState.mLevels[0].mNodeId, kBehaviorNone);
    // -1 marks a timer that belongs to no node.
    EXPECT_EQ(mTimers[0].mNodeId, -1);
    EXPECT_EQ(mTimers[0].mReadyTime, 0.0);
}

TEST_F(BehaviorTreeTest, ACompositeThatRetestsItselfEndsWhenItNoLongerScores)
{
    std::vector<cBehaviorTreeNode> leaves = {Leaf(30), Leaf(31)};
    std::vector<cBehaviorTreeNode> middle = {Composite(20, kPolicySequence, leaves), Leaf(21)};
    // This option makes the composite test itself again when its child ends, before it moves on.
    middle[0].mOptions = 1;
    cBehaviorTreeNode root = Composite(10, kPolicySequence, middle);
    ASSERT_TRUE(Run(root));
    ASSERT_EQ(mState.mRunningId, 30u);
    mScript.mUpdateResults[30] = false;
    // Node 20 scored 1 when it was entered. The zero is noticed only because leaf 30 ends in the
    // same run, and the root sequence then goes on to 21.
    mScript.mScores[20] = 0.0f;
    ASSERT_TRUE(Run(root));
    EXPECT_EQ(mState.mRunningId, 21u) << "20 ended instead of moving on to 31";
    EXPECT_EQ(mScript.mLog, (Log{"update 30", "stop 30", "start 21", "update 21"}));
}

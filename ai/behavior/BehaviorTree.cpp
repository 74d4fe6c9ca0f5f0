/*
 * Walks a behaviour tree with one loop instead of recursion. RunBehaviorTree goes down through the
 * level frames of the run state, and at each composite SelectChild scores children through Try,
 * which keeps at most one candidate. A node that ends sends the walk back to its parent, which
 * picks again in the same run; a leaf that goes on ends the run. Two context buffers are swapped
 * between the candidate and the kept child, so what a winner prepared reaches its action without a
 * copy. Timers, conditions and the random generator feed the choice.
 */
#include "ai/behavior/BehaviorTree.h"

#include "Core/AxlKernel/time/Random.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

Zo::StdC::Random gRandom(1);
bool gRandomSeeded = false;

uint32_t RandomLimit(uint32_t n)
{
    // Takes the high half of a 64-bit product, which gives 0 to n - 1 without a division. A draw
    // of 0x80000000 with n = 6 gives 3; n = 0 gives 0.
    return uint32_t((uint64_t(gRandom.RandomUint32()) * n) >> 32);
}

void ResetLevel(cBehaviorLevel& level)
{
    // Stops short of mContext, whose bytes stay as the action left them. The node id becomes
    // kBehaviorNone and the child and parameter become -1.
    std::memset(static_cast<void*>(&level), 0xFF, offsetof(cBehaviorLevel, mContext));
}

int32_t LevelParameter(const cBehaviorLevel& level, const cBehaviorTreeNode& node)
{
    return level.mParameter == -1 ? node.mDefaultParam : level.mParameter;
}

const cBehaviorTreeNode* ChildAt(const cBehaviorTreeNode& node, int32_t index)
{
    // Accepts any index, also -1 or one left from another node, so callers can pass a frame's
    // mChild unchecked.
    if (node.mKind != kBehaviorComposite || index < 0 || uint32_t(index) >= node.mChildCount || !node.mChildren)
        return nullptr;
    return &node.mChildren[index];
}

// Stops a branch from node at level index downwards, parents first; every level visited is reset.
void StopBranch(const cBehaviorTreeNode* node, uint32_t index, cBehaviorRunState& state, cGameObject* agent,
                double now, uint32_t flags)
{
    for (; node && index < kBehaviorLevelCount; ++index) {
        cBehaviorLevel& level = state.mLevels[index];
        if (node->mAction && node->mAction->mStop)
            node->mAction->mStop(agent, now, flags, LevelParameter(level, *node), level.mContext);
        // The child has to be read before ResetLevel, which sets mChild to -1 and would cut the
        // walk down the branch short.
        const cBehaviorTreeNode* child = node->mKind == kBehaviorComposite ? ChildAt(*node, level.mChild) : nullptr;
        ResetLevel(level);
        node = child;
    }
}

void Reject(cBehaviorSelection& s, const cBehaviorTreeNode& node, bool prepared, void* context)
{
    // Only a candidate that prepared its context gets the call, since otherwise the buffer holds
    // nothing of its own.
    if (prepared && node.mOnReject)
        node.mOnReject(s.mAgent, s.mNow, s.mFlags, context, &node);
}

// Rejects the kept candidate with the kept context and forgets it.
void DropKept(cBehaviorSelection& s)
{
    if (s.mKept)
        Reject(s, *s.mKept, s.mKeptPrepared, s.mKeptContext);
    s.mKept = nullptr;
    s.mKeptPrepared = false;
}

void Keep(cBehaviorSelection& s, const cBehaviorTreeNode& node, bool prepared)
{
    // The previous candidate is rejected while its context is still in the kept buffer. The swap
    // then hands that buffer to the next candidate and moves the new winner's data into the kept
    // place.
    DropKept(s);
    if (prepared)
        std::swap(s.mCandidateContext, s.mKeptContext);
    s.mKept = &node;
    s.mKeptPrepared = prepared;
}

float Evaluate(const cBehaviorTreeNode& node, cBehaviorSelection& s, bool& prepared)
{
    prepared = false;
    // A node that fails its conditions scores 0 and its evaluator is not called, so prepared stays
    // false.
    if (!CanRunBehaviorNode(node, s))
        return 0.0f;
    if (!node.mEvaluate)
        return 1.0f;
    return node.mEvaluate(s.mAgent, s.mNow, s.mFlags, s.mCandidateContext, &prepared, &node, &s);
}

// Evaluates child i; keeps it when keep(score), else rejects it. True when kept.
template <class Rule>
bool Try(const cBehaviorTreeNode& composite, int32_t i, cBehaviorSelection& s, Rule keep, float* scoreOut = nullptr)
{
    const cBehaviorTreeNode& child = composite.mChildren[i];
    bool prepared = false;
    const float score = Evaluate(child, s, prepared);
    if (scoreOut)
        *scoreOut = score;
    // Keeping a child rejects the one kept before it, so a later winner displaces an earlier
    // fallback without further work by the policy.
    if (keep(score)) {
        Keep(s, child, prepared);
        return true;
    }
    Reject(s, child, prepared, s.mCandidateContext);
    return false;
}

void DrawShuffle(cBehaviorLevel& level, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        level.mShuffle[i] = uint8_t(i);
    // Each place draws from the entries not yet placed. With n = 3, place 0 swaps with one of 0 to
    // 2, place 1 with 1 or 2, and the last entry is what remains. The caller limits n to the size
    // of mShuffle.
    for (uint32_t i = 0; i + 1 < n; ++i)
        std::swap(level.mShuffle[i], level.mShuffle[i + RandomLimit(n - i)]);
    level.mShufflePosition = 0;
}

const auto kPositive = [](float score) { return score > 0.0f; };

// The child the composite picks; -1 for none.
int32_t SelectChild(const cBehaviorTreeNode& node, cBehaviorSelection& s, int32_t running, int32_t ended)
{
    const int32_t n = int32_t(node.mChildCount);
    cBehaviorLevel& level = *s.mLevel;
    switch (node.mPolicy) {
    case kPolicyPriority: {
        // With four children and child 2 running, only 0 and 1 are tried; after child 1 ended, 2
        // and 3 are.
        const int32_t first = ended >= 0 ? ended + 1 : 0;
        const int32_t last = running >= 0 ? std::min(running, n) : n;
        int32_t fallback = -1;
        for (int32_t i = first; i < last; ++i) {
            float score = 0.0f;
            // Scores 0.3, 0.6, 1 choose child 2 at once, while 0.3, 0.6, 0 fall back to child 0,
            // the first positive one.
            const bool wins = Try(node, i, s, [&](float v) { return v >= 1.0f || (fallback < 0 && v > 0.0f); }, &score);
            if (wins && score >= 1.0f)
                return i;
            if (wins)
                fallback = i;
        }
        // A running child yields only to a full score. A weaker candidate may still have been kept
        // above, so it is rejected before the running child goes on.
        if (running >= 0) {
            DropKept(s);
            return -1;
        }
        return fallback;
    }
    case kPolicySequence:
    case kPolicyLoop: {
        if (running >= 0)
            return running;
        const int32_t first = ended >= 0 ? ended + 1 : 0;
        const bool wrap = node.mPolicy == kPolicyLoop;
        // At most n children are tried, which bounds the loop policy. With three children and
        // child 1 ended, a loop tries 2, 0, 1, while a sequence tries 2 and then gives up.
        for (int32_t k = 0; k < n; ++k) {
            int32_t i = first + k;
            if (i >= n) {
                if (!wrap)
                    return -1;
                i %= n;
            }
            if (Try(node, i, s, kPositive))
                return i;
        }
        return -1;
    }
    case kPolicyShuffledSequence:
    case kPolicyShuffledLoop: {
        if (running >= 0)
            return running;
        const uint32_t m = std::min<uint32_t>(uint32_t(n), kBehaviorShuffleLimit);
        // A fresh choice draws a new order; after an ending the walk goes on at the stored
        // position. A reset frame holds -1 there, which also forces a draw.
        if (ended < 0 || level.mShufflePosition < 0)
            DrawShuffle(level, m);
        for (int32_t tries = 0; tries < n; ++tries) {
            if (uint32_t(level.mShufflePosition) >= m) {
                if (node.mPolicy == kPolicyShuffledSequence)
                    return -1;
                DrawShuffle(level, m);
            }
            // The position moves on even when the child is then refused, so the next try takes the
            // next entry.
            const int32_t i = level.mShuffle[level.mShufflePosition++];
            if (Try(node, i, s, kPositive))
                return i;
        }
        return -1;
    }
    case kPolicyRandomOnce:
    case kPolicyRandomRepeat: {
        if (running >= 0)
            return running;
        if (ended >= 0 && node.mPolicy == kPolicyRandomOnce)
            return -1;
        // After an ending the draw leaves out the ended child by closing the gap. With four
        // children and child 1 ended, draws 0, 1, 2 stand for children 0, 2, 3. An only child that
        // ended leaves no choice.
        const uint32_t choices = ended >= 0 ? uint32_t(n - 1) : uint32_t(n);
        if (choices == 0)
            return -1;
        // Draws are independent, so one child may be tried twice and another not at all; n draws
        // without a positive score give none.
        for (int32_t draws = 0; draws < n; ++draws) {
            int32_t i = int32_t(RandomLimit(choices));
            if (ended >= 0 && i >= ended)
                ++i;
            if (Try(node, i, s, kPositive))
                return i;
        }
        return -1;
    }
    case kPolicyBestScore:
    case kPolicyBestScoreEveryRun: {
        if (running >= 0 && node.mPolicy == kPolicyBestScore)
            return running;
        int32_t best = -1;
        float bestScore = 0.0f;
        for (int32_t i = 0; i < n; ++i) {
            float score = 0.0f;
            // The strict comparison lets the earliest of equal scores win and shuts out 0: scores
            // 0.4, 0.7, 0.7 choose child 1. Each better child rejects the one kept before it.
            if (Try(node, i, s, [&](float v) { return v > bestScore; }, &score)) {
                best = i;
                bestScore = score;
            }
        }
        return best;
    }
    default:
        return -1;
    }
}

} // namespace

bool cBehaviorRequestFilter::Passes(uint32_t a, uint32_t b) const
{
    if ((a & mMaskA) != mValueA || (b & mMaskB) != mValueB)
        return false;
    if (mAnyEnabled && ((a & mAnyMaskA) | (b & mAnyMaskB)) == 0)
        return false;
    // Excludes only when all bits of both masks are present. A mask of 0 on one side matches there
    // by itself, so the other side alone decides.
    if (mExcludeEnabled && (a & mExcludeMaskA) == mExcludeMaskA && (b & mExcludeMaskB) == mExcludeMaskB)
        return false;
    return true;
}

void ResetBehaviorRunState(cBehaviorRunState& state)
{
    std::memset(static_cast<void*>(&state), 0xFF, sizeof(state));
}

int32_t NumberBehaviorTree(cBehaviorTreeNode& node, int32_t& slotCounter, uint32_t& largestShuffle)
{
    // A timer count of -1 marks a node not yet numbered, so numbering a tree again keeps its slots
    // and still returns the depth.
    if (node.mCooldown != 0.0f && node.mTimerCount == -1)
        node.mTimerSlot = slotCounter++;
    int32_t depth = 1;
    if (node.mKind == kBehaviorComposite && node.mChildren) {
        for (uint32_t i = 0; i < node.mChildCount; ++i)
            depth = std::max(depth, 1 + NumberBehaviorTree(node.mChildren[i], slotCounter, largestShuffle));
        if (node.mPolicy == kPolicyShuffledSequence || node.mPolicy == kPolicyShuffledLoop)
            largestShuffle = std::max(largestShuffle, node.mChildCount);
    }
    // Set after the children, so the root ends up with the count for the whole tree. A root
    // without a cooldown over two leaves with one gives the leaves slots 0 and 1 and the root the
    // count 2.
    if (node.mTimerCount == -1)
        node.mTimerCount = slotCounter;
    return depth;
}

bool ValidateBehaviorTree(cBehaviorTreeNode& root)
{
    int32_t counter = 0;
    uint32_t largestShuffle = 0;
    const int32_t depth = NumberBehaviorTree(root, counter, largestShuffle);
    return depth <= int32_t(kBehaviorLevelCount) && largestShuffle <= kBehaviorShuffleLimit;
}

bool CanRunBehaviorNode(const cBehaviorTreeNode& node, cBehaviorSelection& s)
{
    // An "always" node skips its cooldown as well as the masks and leaves its timer untouched.
    if (node.mAlways)
        return true;
    if (node.mTimerSlot >= 0) {
        if (!s.mTimers)
            return false;
        cBehaviorNodeTimer& timer = s.mTimers[node.mTimerSlot];
        timer.mNodeId = int32_t(node.mId);
        if (timer.mReadyTime > s.mNow)
            return false;
        // The timer restarts before the masks are tested, so a node they refuse still waits out
        // its cooldown. With a cooldown of 5, a test at 10 sets 15; a test at 12 fails and one at
        // 15 passes.
        timer.mReadyTime = s.mNow + double(node.mCooldown);
    }
    if ((s.mFlags & node.mRequireMask) != node.mRequireValue)
        return false;
    if (node.mAnyEnabled && (s.mFlags & node.mAnyMask) == 0)
        return false;
    if (node.mExcludeEnabled && (s.mFlags & node.mExcludeMask) == node.mExcludeMask)
        return false;
    const uint32_t a = s.mRequestMasks ? s.mRequestMasks[0] : 0;
    const uint32_t b = s.mRequestMasks ? s.mRequestMasks[1] : 0;
    return node.mRequestFilter.Passes(a, b);
}

void SeedBehaviorTreeRandom(uint32_t seed)
{
    gRandom.Seed(seed);
    gRandomSeeded = true;
}

bool RunBehaviorTree(float dt, double now, cBehaviorTreeNode& root, cGameObject* agent, cBehaviorRunState& state,
                     cBehaviorNodeTimer* timers, uint32_t flags, const uint32_t* requestMasks)
{
    if (root.mTimerCount == -1) {
        int32_t counter = 0;
        uint32_t largestShuffle = 0;
        NumberBehaviorTree(root, counter, largestShuffle);
    }
    if (!gRandomSeeded)
        SeedBehaviorTreeRandom(Zo::StdC::Random::kSeedFromCounter);

    // These buffers live only for this call, so an action that needs its prepared data later has
    // to copy it in its start or update.
    alignas(8) uint8_t contexts[2][kBehaviorContextBytes];
    cBehaviorSelection s;
    s.mAgent = agent;
    s.mNow = now;
    s.mTimers = timers;
    s.mFlags = flags;
    s.mRequestMasks = requestMasks;
    s.mCandidateContext = contexts[0];
    s.mKeptContext = contexts[1];

    const cBehaviorTreeNode* nodes[kBehaviorLevelCount] = {&root};
    uint32_t index = 0;
    // A reset state holds kBehaviorNone here, so the root counts as newly entered and its action
    // is started.
    bool fresh = state.mLevels[0].mNodeId != root.mId;
    bool returning = false; // reached again because a child ended in this run
    int32_t endedChild = -1;

    for (;;) {
        const cBehaviorTreeNode& node = *nodes[index];
        cBehaviorLevel& level = state.mLevels[index];
        const bool composite = node.mKind == kBehaviorComposite;
        if ((node.mKind != kBehaviorLeaf && !composite) || (composite && (node.mChildCount == 0 || !node.mChildren)))
            return true;
        s.mLevel = &level;
        s.mEnded = returning ? endedChild : -1;

        bool ends = false;
        if (fresh) {
            level.mNodeId = node.mId;
            level.mEntryTime = now;
            if (composite)
                level.mChild = -1;
        }
        if (returning) {
            ++level.mEndCount;
            if (level.mChild >= 0 && level.mChild == endedChild)
                StopBranch(ChildAt(node, endedChild), index + 1, state, agent, now, flags);
            level.mChild = -1;
            // The count is set to 0 when the walk comes from above, so it covers endings within
            // one run. With three children the fourth ending gives up, which keeps a loop of
            // children that end at once from running for ever.
            if (level.mEndCount > node.mChildCount)
                return false;
            if (node.mOptions & 1) {
                bool prepared = false;
                if (Evaluate(node, s, prepared) <= 0.0f) {
                    Reject(s, node, prepared, s.mCandidateContext);
                    ends = true;
                } else {
                    Keep(s, node, prepared);
                }
            }
        } else {
            level.mEndCount = 0;
        }

        bool runsHere = false;
        if (!ends) {
            const cBehaviorAction* action = node.mAction;
            void* prepared = s.mKept && s.mKeptPrepared ? s.mKeptContext : nullptr;
            const int32_t parameter = LevelParameter(level, node);
            // A newly entered node gets start and then, in the same run, update. When start
            // returns false, update is skipped and the node ends.
            if (action && fresh && action->mStart && !action->mStart(agent, now, flags, parameter, level.mContext, prepared))
                ends = true;
            if (!ends) {
                if (!action || !action->mUpdate) {
                    // A leaf whose action has no update keeps running until something above it
                    // changes. For a composite the walk goes on to the choice of a child.
                    runsHere = !composite;
                } else if (action->mUpdate(agent, now, flags, parameter, level.mContext, prepared, dt)) {
                    runsHere = !composite;
                } else {
                    ends = true;
                }
            }
        }

        if (runsHere) {
            state.mRunningId = node.mId;
            state.mRunning = &node;
            state.mRunningActionId = node.mAction ? node.mAction->mId : kBehaviorNone;
            state.mDepth = index + 1;
            return true;
        }

        int32_t next = -1;
        if (!ends) {
            // The action has been offered the kept context by now. A prepared one gets its reject
            // call here, before the buffers serve this node's children.
            DropKept(s);
            const int32_t running = ChildAt(node, level.mChild) ? level.mChild : -1;
            const int32_t chosen = SelectChild(node, s, running, s.mEnded);
            if (chosen < 0 || chosen == running) {
                if (running < 0)
                    ends = true;
                else
                    next = running;
                if (!ends) {
                    // The child was entered in an earlier run, so it gets update without another
                    // start.
                    fresh = false;
                }
            } else {
                // Both children use the frame at index + 1, so the old one has to stop before the
                // new one's start writes its context there.
                if (running >= 0)
                    StopBranch(ChildAt(node, running), index + 1, state, agent, now, flags);
                level.mChild = chosen;
                next = chosen;
                fresh = true;
            }
        }

        if (ends) {
            DropKept(s);
            if (index == 0)
                return true;
            // The parent's frame still names the child that ended. If child 0 of a sequence ends,
            // the parent is visited again with 0 as the ended child and tries child 1 next.
            endedChild = state.mLevels[index - 1].mChild;
            --index;
            returning = true;
            // fresh travels: a child entered in this run makes its parent fresh again.
            continue;
        }

        // Descend; a tree deeper than the level frames ends the walk at the last frame.
        if (index + 1 >= kBehaviorLevelCount)
            return true;
        nodes[index + 1] = &node.mChildren[next];
        ++index;
        returning = false;
    }
}

void ResetBehaviorTree(double now, cBehaviorTreeNode& root, cGameObject* agent, cBehaviorRunState& state,
                       cBehaviorNodeTimer* timers, uint32_t flags)
{
    if (state.mRunningId != kBehaviorNone) {
        // The stop calls need the child indices in the frames, so they come before the state is
        // wiped.
        StopBranch(&root, 0, state, agent, now, flags);
        ResetBehaviorRunState(state);
    }
    // Timers are cleared even when nothing ran; a ready time of 0 lets each cooldown node pass at
    // once.
    if (timers && root.mTimerCount > 0)
        for (int32_t i = 0; i < root.mTimerCount; ++i)
            timers[i] = cBehaviorNodeTimer();
}

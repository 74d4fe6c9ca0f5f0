#pragma once
// The behaviour-tree interpreter. A tree is static node data; one run per agent update walks
// from the root, lets each composite pick a child by its policy and ends at the leaf that is to
// run, whose action gets start, update and stop calls. Everything remembered about an agent
// lives in its run state (the running leaf and one level frame per depth) and its node timers.
//
// Policies of a composite (r: the child running at its level, e: the child that ended in this
// run): 0 priority (children after e, only those before r while r runs; a score >= 1 wins at
// once, else the first 0 < score < 1 when nothing runs), 1 sequence and 2 loop (r goes on;
// else the next child after e with a positive score; 2 wraps), 3 shuffled sequence and 4
// shuffled loop (a random order of the first min(n, 16) children; 4 draws again at its end),
// 5 random once and 6 random repeat (random children until one scores; 5 gives none after an
// ending), 7 best score (r goes on) and 8 best score every run (a better child replaces r).
// A node passes its condition test when it is "always", else when its cooldown timer is ready
// (the timer restarts with the test), its agent-flag tests and its request filter pass.
// Trees are at most six levels deep; the walk ends at the sixth level frame whatever the tree.
// Simulation thread only.

#include <cstdint>

class cGameObject;
struct cBehaviorSelection;
struct cBehaviorTreeNode;

inline constexpr uint32_t kBehaviorLevelCount = 6;
inline constexpr uint32_t kBehaviorShuffleLimit = 16;
// Room for the largest record an action keeps in a level (a behaviour call with its inline name).
inline constexpr uint32_t kBehaviorContextBytes = 192;
inline constexpr uint32_t kBehaviorNone = 0xFFFFFFFFu;

enum : int32_t
{
    kBehaviorLeaf = 0,
    kBehaviorComposite = 1,
    kBehaviorEnd = 2,
};

enum : uint32_t
{
    kPolicyPriority = 0,
    kPolicySequence = 1,
    kPolicyLoop = 2,
    kPolicyShuffledSequence = 3,
    kPolicyShuffledLoop = 4,
    kPolicyRandomOnce = 5,
    kPolicyRandomRepeat = 6,
    kPolicyBestScore = 7,
    kPolicyBestScoreEveryRun = 8,
    kPolicyLeaf = 9,
};

// The score of a candidate; it may prepare the candidate context and then sets *prepared.
using BehaviorEvaluateFn = float (*)(cGameObject* agent, double now, uint32_t flags, void* context, bool* prepared,
                                     const cBehaviorTreeNode* node, cBehaviorSelection* selection);
// Called for a candidate that prepared a context and was not kept.
using BehaviorRejectFn = void (*)(cGameObject* agent, double now, uint32_t flags, void* context,
                                  const cBehaviorTreeNode* node);

struct cBehaviorAction
{
    uint32_t mId = 0;
    // False ends the node at once.
    bool (*mStart)(cGameObject* agent, double now, uint32_t flags, int32_t parameter, void* levelContext,
                   void* prepared) = nullptr;
    // True keeps the node running.
    bool (*mUpdate)(cGameObject* agent, double now, uint32_t flags, int32_t parameter, void* levelContext,
                    void* prepared, float dt) = nullptr;
    void (*mStop)(cGameObject* agent, double now, uint32_t flags, int32_t parameter, void* levelContext) = nullptr;
};

// A test of the agent's two request masks A and B.
struct cBehaviorRequestFilter
{
    uint32_t mValueA = 0, mValueB = 0, mMaskA = 0, mMaskB = 0;
    uint8_t mAnyEnabled = 0;
    uint32_t mAnyMaskA = 0, mAnyMaskB = 0;
    uint8_t mExcludeEnabled = 0;
    uint32_t mExcludeMaskA = 0, mExcludeMaskB = 0;

    bool Passes(uint32_t a, uint32_t b) const;
};

struct cBehaviorTreeNode
{
    uint32_t mId = 0;
    int32_t mKind = kBehaviorLeaf;
    BehaviorEvaluateFn mEvaluate = nullptr; // none: score 1
    BehaviorRejectFn mOnReject = nullptr;
    uint8_t mOptions = 0; // bit 0: test the composite's own conditions again when a child ends
    uint8_t mAlways = 0;
    float mCooldown = 0.0f; // seconds between two passes of the condition test
    int32_t mTimerSlot = -1;  // set by numbering
    int32_t mTimerCount = -1; // set by numbering
    uint32_t mRequireValue = 0, mRequireMask = 0;
    uint8_t mAnyEnabled = 0;
    uint32_t mAnyMask = 0;
    uint8_t mExcludeEnabled = 0;
    uint32_t mExcludeMask = 0;
    cBehaviorRequestFilter mRequestFilter;
    const cBehaviorAction* mAction = nullptr;
    int32_t mDefaultParam = 0;
    uint32_t mPolicy = kPolicyLeaf;
    uint32_t mChildCount = 0;
    cBehaviorTreeNode* mChildren = nullptr;
    int32_t mTrailing = -1;
};

// One depth of an agent's walk. Reset: every field but the context all-ones bytes.
struct cBehaviorLevel
{
    uint32_t mNodeId;
    int32_t mParameter; // -1: the node's defaultParam
    int32_t mChild;     // -1: none
    uint32_t mEndCount;
    double mEntryTime;
    int32_t mShufflePosition;
    uint8_t mShuffle[kBehaviorShuffleLimit];
    alignas(8) uint8_t mContext[kBehaviorContextBytes]; // owned by the level's action
};

struct cBehaviorRunState
{
    uint32_t mRunningId;
    const cBehaviorTreeNode* mRunning; // valid only while mRunningId is not kBehaviorNone
    uint32_t mRunningActionId;
    uint32_t mDepth;
    cBehaviorLevel mLevels[kBehaviorLevelCount];
};

struct cBehaviorNodeTimer
{
    int32_t mNodeId = -1;
    double mReadyTime = 0.0;
};

// What one composite's choice works with.
struct cBehaviorSelection
{
    cGameObject* mAgent = nullptr;
    double mNow = 0.0;
    cBehaviorNodeTimer* mTimers = nullptr;
    uint32_t mFlags = 0;
    const uint32_t* mRequestMasks = nullptr; // A, B
    uint8_t* mCandidateContext = nullptr;
    uint8_t* mKeptContext = nullptr;
    const cBehaviorTreeNode* mKept = nullptr;
    bool mKeptPrepared = false;
    cBehaviorLevel* mLevel = nullptr;
    int32_t mEnded = -1;
};

// Fills the run state with 0xFF bytes: nothing runs.
void ResetBehaviorRunState(cBehaviorRunState& state);
// Numbers the subtree (timer slots of nodes with a cooldown, timer counts); its depth.
int32_t NumberBehaviorTree(cBehaviorTreeNode& node, int32_t& slotCounter, uint32_t& largestShuffle);
// Numbers the tree; true when it is at most six levels deep and no shuffled composite has more
// than 16 children.
bool ValidateBehaviorTree(cBehaviorTreeNode& root);
// The condition test of a node (restarts its cooldown timer when that is ready).
bool CanRunBehaviorNode(const cBehaviorTreeNode& node, cBehaviorSelection& selection);
// One walk of the tree; false when a composite gave up (more child endings in one run than it
// has children), else true. timers may be null; requestMasks points at masks A and B.
bool RunBehaviorTree(float dt, double now, cBehaviorTreeNode& root, cGameObject* agent, cBehaviorRunState& state,
                     cBehaviorNodeTimer* timers, uint32_t flags, const uint32_t* requestMasks);
// Stops what runs (from the root) and resets the run state; then clears the tree's timers.
void ResetBehaviorTree(double now, cBehaviorTreeNode& root, cGameObject* agent, cBehaviorRunState& state,
                       cBehaviorNodeTimer* timers, uint32_t flags);

// The program-wide generator of the random policies: seeded from the time-stamp counter the
// first time a tree runs, unless a seed was set first.
void SeedBehaviorTreeRandom(uint32_t seed);

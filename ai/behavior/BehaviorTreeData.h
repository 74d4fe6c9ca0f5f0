#pragma once
// cBehaviorTreeData: the component that gives an agent a behaviour tree: which tree it runs,
// the interpreter's run state and node timers, its base behaviour flags, behaviour timestamps
// and eight stimulus slots. A stimulus is a short-lived request to the agent's tree, named by
// bits of two kind masks A and B; the pending kinds are the union of the slots' masks as the
// operations below keep it (removing a slot's bits clears them even when another slot holds
// them too). A slot is empty when both masks are 0.
//
// A server-mode component: a client never makes one. Simulation thread only.

#include "ai/behavior/BehaviorTree.h"

#include <cstdint>

class cGameObject;
namespace Gameplay {
class cObjectManager;
}

inline constexpr uint32_t kBehaviorTreeDataTypeId = 0xECEA357Bu;
inline constexpr uint32_t kBehaviorTreeDataCapacity = 512;
inline constexpr uint32_t kStimulusSlotCount = 8;
inline constexpr float kStimulusForever = 3.4028235e38f;

// Stimulus kinds of mask A.
enum : uint32_t
{
    kStimulusAbilityRequest = 0x1,
    kStimulusInterrupt = 0x4,
    kStimulusMoveToRange = 0x10,
    kStimulusFirstAggro = 0x20,
    kStimulusAlert = 0x200,
};

// Payload words of an ability request (indexes into cBehaviorStimulus::mPayload).
enum : uint32_t
{
    kRequestAbilityWord = 0,
    kRequestRankWord = 1,
    kRequestPointWord = 2, // three floats
    kRequestTargetWord = 5,
    kRequestSlotWord = 6,    // the player's ability slot in the low byte
    kRequestCommandWord = 7, // the player's action command behind the request (low byte), 0 none
    kRequestInRangeWord = 8, // 1: the target was in reach when asked
};

// Agent flags of a tree run.
enum : uint32_t
{
    kAgentNotPlayerControlled = 0x1,
    kAgentCreature = 0x2,
    kAgentInCombat = 0x10,
};

// A reference-counted object a stimulus may carry.
class IStimulusObject
{
public:
    virtual void AddReference() = 0;
    virtual void ReleaseReference() = 0;

protected:
    ~IStimulusObject() = default;
};

struct cBehaviorStimulus
{
    uint32_t mMaskA;
    uint32_t mMaskB;
    float mLifetime; // seconds left
    uint32_t mPayload[9]; // words 1 to 9 at 0 to 8
    IStimulusObject* mObject;

    bool IsEmpty() const { return mMaskA == 0 && mMaskB == 0; }
};

struct cBehaviorTreeData
{
    uint32_t mHandle; // the pool's
    cGameObject* mOwner;
    cBehaviorTreeNode* mTree;
    cBehaviorStimulus mStimuli[kStimulusSlotCount];
    uint32_t mPendingA;
    uint32_t mPendingB;
    cBehaviorRunState mRunState;
    cBehaviorNodeTimer* mTimers; // mTimerCount entries
    uint32_t mTimerCount;
    uint32_t mBaseFlags;
    double mNextCombatIdle;  // seconds
    double mNextCombatIdle2; // seconds
    double mNextFollow;      // seconds
    double mAggroReactionMs; // simulation milliseconds

    // The agent's component, made from the current simulator's pool when missing; null when it
    // has none and the pool is full or absent (a client has no pool).
    static cBehaviorTreeData* GetOrCreate(cGameObject& agent);
    // Resets and empties everything, frees the record and clears the agent's slot.
    static void Destroy(cGameObject& agent);
    static cBehaviorTreeData* Of(const cGameObject& agent);

    // Resets what the old tree left (run state, stimuli, timers), then takes root with fresh
    // timers for its timer count (root numbered when it was not).
    void SetTree(cBehaviorTreeNode* root);

    // The slot with exactly these masks, else the last empty slot, else the slot nearest to
    // expiry (the first on ties), holding the masks, lifetime and object.
    cBehaviorStimulus* AddStimulus(uint32_t maskA, uint32_t maskB, float lifetime, IStimulusObject* object);
    // The first slot sharing a bit with the masks (A low, B high); null when no pending kind does.
    cBehaviorStimulus* FindStimulus(uint64_t masks);
    void ClearStimulus(cBehaviorStimulus& slot);
    // Empties every slot sharing a bit with the masks.
    void RemoveStimuli(uint32_t maskA, uint32_t maskB);
    void ClearAllStimuli();
    // Ages every stimulus by dt; those at or below 0 leave. The pending kinds after.
    void TickStimuli(float dt);
};

// Adds the stimulus (for an ability request first an interrupt) and stores payload word 1;
// the slot for the caller to fill, null without a component.
cBehaviorStimulus* PostBehaviorStimulus(cBehaviorTreeData* data, uint32_t maskA, uint32_t maskB, float lifetime,
                                        uint32_t word1, IStimulusObject* object);
// RemoveStimuli on the holder's component; nothing without a holder or component.
void RemoveBehaviorStimuli(cGameObject* holder, uint32_t maskA, uint32_t maskB);

// The two built-in trees: A for creatures, B for every other agent but vehicles. Null until the
// program's trees are set.
void SetBuiltInBehaviorTrees(cBehaviorTreeNode* treeA, cBehaviorTreeNode* treeB);
// The creation step (server mode): the object's component with its tree and base flags.
void AssignBehaviorTree(cGameObject& object);
// One agent update: ages the stimuli, runs the tree with the agent flags and the pending kinds;
// for a player's agent whose AI ability holder runs another ability than the pending request,
// cancels the request's action command for the player; then drops every ability request.
void UpdateAgentBehavior(cGameObject& agent, float dt);

// Gives the manager's creation table its tree step (server mode only) and its destruction table
// the stop of a running tree and the component's release.
void InstallBehaviorTreeSteps(Gameplay::cObjectManager& manager);

/*
 * Builds the two priority trees an agent can run, and supplies the callbacks that their leaves
 * point to. An evaluation reads the agent's state (stimuli, cooldown times, blackboard, AI
 * definition) and returns 0 to decline or 1 to ask to run; some also write a request or call
 * record into the context buffer for the start callback. A leaf's action then starts an ability or
 * a Lua behaviour thread, reports on each update whether it goes on, and cleans up on stop.
 * Evaluations and actions meet in cBehaviorTreeData, where starts set the cooldown times that
 * later evaluations test. The trees are one shared static object, and InstallBuiltInBehaviorTrees
 * must hand them over before agents can be given one.
 */
#include "ai/behavior/BuiltInBehaviorTrees.h"

#include "ai/behavior/AbilityDataContainer.h"
#include "ai/behavior/AbilityInstances.h"
#include "ai/behavior/AgentAggro.h"
#include "ai/behavior/AgentBrain.h"
#include "ai/behavior/BehaviorCall.h"
#include "ai/behavior/BehaviorTree.h"
#include "ai/behavior/BehaviorTreeData.h"
#include "ai/behavior/Modifiers.h"
#include "ai/messages/SimulatorMessages.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/FixedText.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/rules/CombatData.h"
#include "gameplay/rules/Targeting.h"
#include "lua/LuaDefinitionScripts.h"
#include "lua/LuaScriptSystem.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/globaldata/TarnGlobalData.h"

#include <cstring>
#include <string>

namespace {

// Prepare copies these two record types raw into the interpreter's context buffer, so each must
// fit in it; a field added to either type may require a larger buffer.
static_assert(sizeof(cBehaviorCall) <= kBehaviorContextBytes);
static_assert(sizeof(cAbilityUseRequest) <= kBehaviorContextBytes);

constexpr const char* kDeathBehavior = "nBehavior_Death";
constexpr const char* kMoveToRangeBehavior = "nBehavior_MoveToRange";
constexpr const char* kFollowBehavior = "nBehavior_Follow";
constexpr const char* kCombatIdleBehavior = "nBehavior_CombatIdle";
constexpr const char* kWanderBehavior = "nBehavior_Wander";
constexpr float kFollowParameter = 0.5f;

// ---- what the behaviours read of an agent ----

cBehaviorCall& Call(void* context)
{
    // Valid just for leaves whose level storage holds a cBehaviorCall, which are the Lua behaviour
    // leaves. Start and stop must be given the same storage, since stop finds there the call that
    // start worked with.
    return *static_cast<cBehaviorCall*>(context);
}

const cBehaviorCall* PreparedCall(void* prepared)
{
    // A null pointer stays null, so an evaluation that prepared nothing reaches
    // StartBehaviorThread as a null call.
    return static_cast<const cBehaviorCall*>(prepared);
}

cAbilityDataContainer* Container(const cGameObject& agent)
{
    return cAbilityDataContainer::Of(agent);
}

cBehaviorTreeData* TreeData(const cGameObject& agent)
{
    return cBehaviorTreeData::Of(agent);
}

// The agent's AI definition for the length of one operation.
class cDefinition
{
public:
    // The brain and its definition are separate questions: HasBrain can be true while the bool
    // conversion is false, because the definition did not resolve. Test the bool conversion before
    // using the arrow, which returns the reader's raw pointer.
    explicit cDefinition(const cGameObject& agent)
        : mBrain(cAgentBrain::Of(agent)), mReader(mBrain ? mBrain->mDefinition : nullptr)
    {
    }
    bool HasBrain() const { return mBrain != nullptr; }
    const OV::AIDefinition* operator->() const { return mReader.Get(); }
    explicit operator bool() const { return mReader.Get() != nullptr; }

private:
    // Must stay declared before mReader: members are initialised in declaration order, and the
    // reader's initialiser reads mBrain.
    const cAgentBrain* mBrain;
    OV::tAssetReader<OV::AIDefinition> mReader;
};

std::string Text(const char (&field)[80])
{
    // Returns an owning copy, so the name stays usable after the cDefinition it was read through
    // has gone.
    return std::string(OV::ReadFixedText(field));
}

bool IsDead(const cGameObject& agent)
{
    // An agent without combatant data has no hit points to run out of and so counts as alive.
    return agent.mCombatantData && Gameplay::GetHitPoints(&agent) <= 0.0f;
}

bool FinishOnDeathRunning(const cGameObject& agent)
{
    const cAbilityDataContainer* container = Container(agent);
    return container && Gameplay::AnyFinishOnDeathRunning(*container);
}

bool InCombat(const cGameObject& agent)
{
    return agent.mAgentBlackboard && agent.mAgentBlackboard->mbInCombat;
}

// An empty condition passes; else the condition's script decides.
bool ConditionPasses(uint32_t conditionId, const cGameObject& agent)
{
    // Id 0 means no condition is set. Without a Lua system no script can be run, so an id that has
    // a definition fails, while an id with no definition still passes.
    if (conditionId == 0)
        return true;
    cLuaSystem* lua = CurrentLuaSystem();
    if (!lua)
        return OV::TarnGlobalData::FindCondition(conditionId) == nullptr;
    cLuaConditionScripts calls(*lua);
    OV::cConditionResult result;
    return OV::TarnGlobalData::EvaluateCondition(conditionId, agent.mHandle, result, calls);
}

uint64_t NowMs()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // Yields 0 when no simulator is current, so callers need no check of their own.
    return simulator ? simulator->GetTimeMs64() : 0;
}

template <class T> void Prepare(void* context, bool* prepared, const T& record)
{
    // A bytewise copy, so T must be trivially copyable. The flag is what marks the buffer as
    // filled; leaving it unset tells the interpreter that the evaluation prepared no record.
    std::memcpy(context, &record, sizeof record);
    *prepared = true;
}

cBehaviorCall NamedCall(const char* name, uint32_t target = 0)
{
    cBehaviorCall call;
    PrepareBehaviorCall(call, name, true, true);
    call.mTarget = target;
    return call;
}

// ---- evaluations ----

float EvaluateDeathAbility(cGameObject* agent, double, uint32_t, void* context, bool* prepared,
                           const cBehaviorTreeNode*, cBehaviorSelection*)
{
    // Death waits while an ability marked to finish on death is still running; both death leaves
    // make this same test, so neither can cut such an ability short.
    if (!IsDead(*agent) || FinishOnDeathRunning(*agent))
        return 0.0f;
    const cDefinition definition(*agent);
    // The brain and definition tests come first because the key is read through the definition
    // pointer; instance 0 means no death ability is named.
    if (!definition.HasBrain() || !definition || definition->mDeathAbilityKey.mInstance == 0)
        return 0.0f;
    const uint32_t ability = definition->mDeathAbilityKey.mInstance;
    // A failed condition declines this leaf, which in tree A lets the scripted death leaf after it
    // take over. Tree B has no scripted death leaf.
    if (!ConditionPasses(definition->mDeathConditionKey.mInstance, *agent))
        return 0.0f;
    // Value initialisation leaves the target and player slot at 0; the ability is aimed at the
    // spot where the agent stands, at rank 1.
    cAbilityUseRequest request{};
    request.mAbility = ability;
    request.mRank = 1;
    request.mPoint[0] = agent->mPosition.x;
    request.mPoint[1] = agent->mPosition.y;
    request.mPoint[2] = agent->mPosition.z;
    Prepare(context, prepared, request);
    return 1.0f;
}

float EvaluateDeathBehavior(cGameObject* agent, double, uint32_t, void* context, bool* prepared,
                            const cBehaviorTreeNode*, cBehaviorSelection*)
{
    if (!IsDead(*agent) || FinishOnDeathRunning(*agent))
        return 0.0f;
    Prepare(context, prepared, NamedCall(kDeathBehavior));
    return 1.0f;
}

float EvaluateAIHolder(cGameObject* agent, double, uint32_t, void*, bool*, const cBehaviorTreeNode*,
                       cBehaviorSelection*)
{
    const cAbilityDataContainer* container = Container(*agent);
    // Prepares nothing: which modifier holds the AI may change while the leaf runs, so
    // UpdateAIHolder looks it up afresh each time.
    return container && Gameplay::AnyAIHolderRunning(*container) ? 1.0f : 0.0f;
}

float EvaluateAbilityRequest(cGameObject* agent, double, uint32_t, void* context, bool* prepared,
                             const cBehaviorTreeNode*, cBehaviorSelection*)
{
    cBehaviorTreeData* data = TreeData(*agent);
    const cBehaviorStimulus* stimulus = data ? data->FindStimulus(kStimulusAbilityRequest) : nullptr;
    // Reads the request without removing it; UpdateAgentBehavior drops ability requests once the
    // tree has run, so one that is not taken up in that update is lost.
    if (!stimulus || !Container(*agent))
        return 0.0f;
    cAbilityUseRequest request{};
    request.mAbility = stimulus->mPayload[kRequestAbilityWord];
    request.mRank = int32_t(stimulus->mPayload[kRequestRankWord]);
    // The point travels as three floats stored bit for bit in integer words 2 to 4, hence a memory
    // copy; an integer conversion would change the values.
    std::memcpy(request.mPoint, &stimulus->mPayload[kRequestPointWord], sizeof request.mPoint);
    request.mTarget = stimulus->mPayload[kRequestTargetWord];
    request.mTargetInRange = uint8_t(stimulus->mPayload[kRequestInRangeWord] != 0);
    request.mExtra = stimulus->mPayload[kRequestCommandWord];
    // Keeps the low byte alone: a word of 0x0102 gives slot 2.
    request.mPlayerSlot = uint8_t(stimulus->mPayload[kRequestSlotWord]);
    Prepare(context, prepared, request);
    return 1.0f;
}

float EvaluateMoveToRange(cGameObject* agent, double, uint32_t, void* context, bool* prepared,
                          const cBehaviorTreeNode*, cBehaviorSelection*)
{
    cBehaviorTreeData* data = TreeData(*agent);
    cBehaviorStimulus* stimulus = data ? data->FindStimulus(kStimulusMoveToRange) : nullptr;
    if (!stimulus)
        return 0.0f;
    const uint32_t target = stimulus->mPayload[2];
    // Target 0 is a valid request to move without a target object. A nonzero handle that no longer
    // resolves makes the request pointless, so its slot is emptied at once and not left to be
    // tested again until it expires.
    if (target != 0 && !cGameSimulator::FindCurrentObject(target)) {
        data->ClearStimulus(*stimulus);
        return 0.0f;
    }
    cBehaviorCall call = NamedCall(kMoveToRangeBehavior, target);
    // Payload words 4, 1, 2, 5, 6, 7, 8, 9 are the eight parameters.
    static constexpr uint32_t kWords[kBehaviorParameterCount] = {3, 0, 1, 4, 5, 6, 7, 8};
    // Index 2 is absent from the table because that word is the target, already placed in the
    // call. As an example, parameter 0 comes from index 3 and parameter 1 from index 0. The words
    // hold float bits, so they are copied, not converted.
    for (uint32_t i = 0; i < kBehaviorParameterCount; ++i)
        std::memcpy(&call.mParameters[i], &stimulus->mPayload[kWords[i]], sizeof(float));
    Prepare(context, prepared, call);
    // Must follow the copying above, since emptying the slot clears what stimulus points to. The
    // request is used up here, during evaluation, and any other pending move requests go with it,
    // so one request gives one start.
    data->RemoveStimuli(kStimulusMoveToRange, 0);
    return 1.0f;
}

float EvaluateFollow(cGameObject* agent, double now, uint32_t, void* context, bool* prepared,
                     const cBehaviorTreeNode*, cBehaviorSelection*)
{
    const cBehaviorTreeData* data = TreeData(*agent);
    // The comparison is strict: with a next time of 12.0 the agent may follow again just after
    // 12.0. An immobilised agent declines, as it could not carry the movement out.
    if (!data || now <= data->mNextFollow || !agent->mAgentBlackboard || Gameplay::IsImmobilized(agent))
        return 0.0f;
    const cGameObject* target = cGameSimulator::FindCurrentObject(FirstVisibleTarget(*agent->mAgentBlackboard));
    if (!Gameplay::AliveFilter(target))
        return 0.0f;
    const cDefinition definition(*agent);
    // The definition may name its own follow behaviour; a missing definition or an empty name
    // falls back to the built-in one.
    const std::string name = definition ? Text(definition->mTargetTooFar) : std::string();
    cBehaviorCall call = NamedCall(name.empty() ? kFollowBehavior : name.c_str(), target->mHandle);
    call.mParameters[0] = kFollowParameter;
    Prepare(context, prepared, call);
    return 1.0f;
}

float EvaluateSecondCombatIdle(cGameObject* agent, double now, uint32_t, void*, bool*, const cBehaviorTreeNode*,
                               cBehaviorSelection*)
{
    const cBehaviorTreeData* data = TreeData(*agent);
    const cDefinition definition(*agent);
    // The definition test must precede the name test, which dereferences it. The condition is
    // evaluated last, so its script is not run while the cooldown lasts or when no name is set.
    if (!data || now <= data->mNextCombatIdle2 || !definition || Text(definition->mCombatIdle2).empty())
        return 0.0f;
    return ConditionPasses(definition->mCombatIdle2ConditionKey.mInstance, *agent) ? 1.0f : 0.0f;
}

float EvaluateCombatIdle(cGameObject* agent, double now, uint32_t, void*, bool*, const cBehaviorTreeNode*,
                         cBehaviorSelection*)
{
    const cBehaviorTreeData* data = TreeData(*agent);
    const cDefinition definition(*agent);
    // Unlike the second combat idle, this one has no condition: a name and an elapsed cooldown are
    // enough.
    return data && definition && !Text(definition->mCombatIdle).empty() && now > data->mNextCombatIdle ? 1.0f
                                                                                                         : 0.0f;
}

float EvaluatePassiveIdle(cGameObject* agent, double, uint32_t, void*, bool*, const cBehaviorTreeNode*,
                          cBehaviorSelection*)
{
    const cDefinition definition(*agent);
    // A definition name is enough by itself. Failing that, the blackboard's behaviour name counts,
    // but not while the agent is alerted.
    if (definition && !Text(definition->mPassiveIdle).empty())
        return 1.0f;
    const cAgentBlackboard* blackboard = agent->mAgentBlackboard;
    return blackboard && !IsAlerted(*blackboard) && !GetBehaviorName(*blackboard).empty() ? 1.0f : 0.0f;
}

// ---- actions ----

bool StartUseAbility(cGameObject* agent, double, uint32_t, int32_t, void*, void* prepared)
{
    if (!prepared)
        return false;
    cAbilityUseRequest request;
    std::memcpy(&request, prepared, sizeof request);
    const uint32_t handle = Gameplay::UseAbility(request.mAbility, agent->mHandle, request.mTarget, request.mPoint,
                                                 request.mRank, request.mPlayerSlot, request.mTargetInRange);
    // Handle 0 means the ability did not start, so the leaf does not start either and the holder
    // keeps its former value.
    if (handle == 0)
        return false;
    // Remembering the handle is what lets the update and stop callbacks find this ability again.
    if (cAbilityDataContainer* container = Container(*agent))
        container->mAIAbilityHolder = handle;
    return true;
}

const cAbilityInstanceData* HeldAbility(const cGameObject& agent)
{
    const cAbilityDataContainer* container = Container(agent);
    // The handle is looked up on each call because the instance can end by itself between updates.
    // An instance that still runs but has dropped mHoldsAI counts as not held, which frees the
    // agent for other leaves while the ability plays on.
    const cAbilityInstanceData* instance =
        container ? cAbilityInstanceData::Find(container->mAIAbilityHolder) : nullptr;
    return instance && instance->mHoldsAI ? instance : nullptr;
}

bool UpdateUseAbility(cGameObject* agent, double, uint32_t, int32_t, void*, void*, float)
{
    return HeldAbility(*agent) != nullptr;
}

void StopUseAbility(cGameObject* agent, double, uint32_t, int32_t, void*)
{
    // Ends the ability only if it still holds the AI; one that released the agent is left to
    // finish. This must come before the holder is zeroed, because HeldAbility finds the instance
    // through that field.
    if (const cAbilityInstanceData* instance = HeldAbility(*agent))
        Gameplay::EndAbilityInstance(instance->mHandle);
    if (cAbilityDataContainer* container = Container(*agent))
        container->mAIAbilityHolder = 0;
}

// A modifier holding the AI whose ability names a status animation.
bool HolderHasStatusAnimation(const cAbilityDataContainer& container)
{
    // Modifiers already asked to end are passed over, since their animation should not count for
    // the hold that is starting.
    for (uint32_t handle : container.mModifiers) {
        const cAbilityInstanceData* instance = cAbilityInstanceData::Find(handle);
        if (instance && instance->mHoldsAI && !instance->mEndRequested && instance->mAbility &&
            instance->mAbility->mStatusAnimation != 0)
            return true;
    }
    return false;
}

bool StartAIHolder(cGameObject* agent, double, uint32_t, int32_t, void*, void*)
{
    const cAbilityDataContainer* container = Container(*agent);
    // With no status animation to show, the animation state is set back to 0 here and sent out, so
    // the agent does not keep its previous pose while held. The 64-bit time is sent as low and
    // high words: 0x100000005 becomes 5 and 1.
    if (!container || !HolderHasStatusAnimation(*container)) {
        const uint64_t now = NowMs();
        agent->mLastAnimationState = 0;
        agent->mLastAnimationPlayTimeMs = now;
        nSimMessages::SendSetAnimationState(agent->mHandle, 0, uint32_t(now), uint32_t(now >> 32), false, 1.0f, 0);
    }
    return true;
}

bool UpdateAIHolder(cGameObject* agent, double, uint32_t, int32_t, void*, void*, float)
{
    cAbilityDataContainer* container = Container(*agent);
    uint32_t best = 0;
    int32_t priority = 0;
    // The leaf ends when no holder is left. While one remains, the best is recorded again on each
    // update, so a stronger modifier arriving midway replaces the earlier one.
    if (!container || !Gameplay::FindBestAIHolder(*container, best, priority))
        return false;
    container->mAIModifierHolder = best;
    return true;
}

void StopAIHolder(cGameObject* agent, double, uint32_t, int32_t, void*)
{
    if (cAbilityDataContainer* container = Container(*agent))
        container->mAIModifierHolder = 0;
}

bool StartInterrupt(cGameObject* agent, double, uint32_t, int32_t, void*, void*)
{
    // Uses up the interrupt, which would otherwise keep this leaf eligible until its lifetime ran
    // out. Returning false reports that nothing is running, so the action needs no update or stop.
    if (cBehaviorTreeData* data = TreeData(*agent))
        data->RemoveStimuli(kStimulusInterrupt, 0);
    return false;
}

bool UpdateIdle(cGameObject*, double, uint32_t, int32_t, void*, void*, float)
{
    return true;
}

bool StartLuaBehavior(cGameObject* agent, double now, uint32_t flags, int32_t, void* level, void* prepared)
{
    return StartBehaviorThread(*agent, now, flags, nullptr, Call(level), PreparedCall(prepared));
}

bool UpdateLuaBehavior(cGameObject* agent, double, uint32_t, int32_t, void*, void*, float)
{
    return IsBehaviorThreadRunning(*agent);
}

void StopLuaBehavior(cGameObject* agent, double, uint32_t, int32_t, void* level)
{
    StopBehaviorThread(*agent, Call(level));
}

double NextTime(double now, uint32_t cooldownSeconds)
{
    // Times are in seconds. At now 100 with a cooldown of 5 the result is 105 plus the random
    // part, so agents that start together need not come due together.
    return now + double(cooldownSeconds) + double(cGameSimulator::RandomFloat());
}

bool StartFollow(cGameObject* agent, double now, uint32_t flags, int32_t, void* level, void* prepared)
{
    cBehaviorTreeData* data = TreeData(*agent);
    const cDefinition definition(*agent);
    const uint32_t cooldown = definition ? definition->mTargetTooFarCooldown : 0;
    // Without a cooldown the time is reset to 0, making the agent eligible again at once. It is
    // written before the thread starts, so a failed start also costs the cooldown.
    if (data)
        data->mNextFollow = cooldown > 0 ? NextTime(now, cooldown) : 0.0;
    return StartBehaviorThread(*agent, now, flags, nullptr, Call(level), PreparedCall(prepared));
}

bool StartNamedIdle(cGameObject& agent, double now, uint32_t flags, void* level, const std::string& name)
{
    // The idle evaluations prepare no record, so the call is built at start from the name chosen
    // there.
    cBehaviorCall call = NamedCall(name.c_str());
    return StartBehaviorThread(agent, now, flags, nullptr, Call(level), &call);
}

bool StartSecondCombatIdle(cGameObject* agent, double now, uint32_t flags, int32_t, void* level, void*)
{
    const cDefinition definition(*agent);
    if (!definition.HasBrain())
        return false;
    const std::string name = definition ? Text(definition->mCombatIdle2) : std::string();
    const uint32_t cooldown = definition ? definition->mCombatIdle2Cooldown : 0;
    // A cooldown of 0 leaves the stored time as it was; having already passed, it keeps the idle
    // eligible.
    if (cBehaviorTreeData* data = TreeData(*agent); data && cooldown > 0)
        data->mNextCombatIdle2 = NextTime(now, cooldown);
    return StartNamedIdle(*agent, now, flags, level, name);
}

bool StartCombatIdle(cGameObject* agent, double now, uint32_t flags, int32_t, void* level, void*)
{
    const cDefinition definition(*agent);
    if (!definition.HasBrain())
        return false;
    const std::string name = definition ? Text(definition->mCombatIdle) : std::string();
    const uint32_t cooldown = definition ? definition->mCombatIdleCooldown : 0;
    if (cBehaviorTreeData* data = TreeData(*agent); data && cooldown > 0)
        data->mNextCombatIdle = NextTime(now, cooldown);
    return StartNamedIdle(*agent, now, flags, level, name);
}

bool UpdateCombatIdle(cGameObject* agent, double, uint32_t, int32_t, void*, void*, float)
{
    // Ends on whichever comes first, the script finishing or the agent leaving combat.
    return IsBehaviorThreadRunning(*agent) && InCombat(*agent);
}

bool StartDefaultCombatIdle(cGameObject* agent, double now, uint32_t flags, int32_t, void* level, void*)
{
    if (!cAgentBrain::Of(*agent))
        return false;
    return StartNamedIdle(*agent, now, flags, level, kCombatIdleBehavior);
}

bool UpdateDefaultCombatIdle(cGameObject* agent, double, uint32_t, int32_t, void*, void*, float)
{
    // Does not look at the thread, so the leaf stays active after its script finishes and holds
    // the agent until combat ends.
    return InCombat(*agent);
}

bool StartPassiveIdle(cGameObject* agent, double now, uint32_t flags, int32_t, void* level, void*)
{
    const cAgentBlackboard* blackboard = agent->mAgentBlackboard;
    const cDefinition definition(*agent);
    if (!definition.HasBrain() || !blackboard)
        return false;
    // The blackboard's name takes precedence over the definition's passive idle, but an alerted
    // agent ignores it and uses the definition's.
    std::string name = GetBehaviorName(*blackboard);
    if (IsAlerted(*blackboard) || name.empty())
        name = definition ? Text(definition->mPassiveIdle) : std::string();
    return StartNamedIdle(*agent, now, flags, level, name);
}

bool UpdateWithBrain(cGameObject* agent, double, uint32_t, int32_t, void*, void*, float)
{
    return cAgentBrain::Of(*agent) && IsBehaviorThreadRunning(*agent);
}

void StopWithBrain(cGameObject* agent, double, uint32_t, int32_t, void* level)
{
    if (cAgentBrain::Of(*agent))
        StopBehaviorThread(*agent, Call(level));
}

bool StartWander(cGameObject* agent, double now, uint32_t flags, int32_t, void* level, void*)
{
    if (!cAgentBrain::Of(*agent) || !agent->mAgentBlackboard)
        return false;
    return StartNamedIdle(*agent, now, flags, level, kWanderBehavior);
}

bool UpdateWander(cGameObject* agent, double, uint32_t, int32_t, void*, void*, float)
{
    // Like the default combat idle, this goes on whether or not the script still runs; losing the
    // brain ends it.
    return cAgentBrain::Of(*agent) != nullptr;
}

// Each entry gives id, start, update and stop, with null where a step is not needed. Leaves keep
// the address of these objects, so they must have static lifetime.
const cBehaviorAction kUseAbility{kUseAbilityActionId, &StartUseAbility, &UpdateUseAbility, &StopUseAbility};
const cBehaviorAction kAIHolder{kAIHolderActionId, &StartAIHolder, &UpdateAIHolder, &StopAIHolder};
const cBehaviorAction kInterrupt{kInterruptActionId, &StartInterrupt, nullptr, nullptr};
const cBehaviorAction kIdle{kIdleActionId, nullptr, &UpdateIdle, nullptr};
const cBehaviorAction kLuaBehavior{kLuaBehaviorActionId, &StartLuaBehavior, &UpdateLuaBehavior, &StopLuaBehavior};
const cBehaviorAction kFollow{kFollowActionId, &StartFollow, &UpdateLuaBehavior, &StopLuaBehavior};
const cBehaviorAction kSecondCombatIdle{kSecondCombatIdleActionId, &StartSecondCombatIdle, &UpdateCombatIdle,
                                        &StopLuaBehavior};
const cBehaviorAction kCombatIdle{kCombatIdleActionId, &StartCombatIdle, &UpdateCombatIdle, &StopLuaBehavior};
const cBehaviorAction kDefaultCombatIdle{kDefaultCombatIdleActionId, &StartDefaultCombatIdle,
                                         &UpdateDefaultCombatIdle, &StopLuaBehavior};
const cBehaviorAction kPassiveIdle{kPassiveIdleActionId, &StartPassiveIdle, &UpdateWithBrain, &StopWithBrain};
const cBehaviorAction kWander{kWanderActionId, &StartWander, &UpdateWander, &StopWithBrain};

// ---- the trees ----

struct cCondition
{
    // The agent flags covered by the mask must equal the value. Flags(0x1) gives mask 1 and value
    // 1, so the bit must be set; the move-to-range leaf uses mask 1 with value 0, so the bit must
    // be clear, which limits it to player-controlled agents.
    uint32_t mFlagsMask = 0;
    uint32_t mFlagsValue = 0;
    uint32_t mStimulus = 0;
    bool mAlways = false;
};

constexpr cCondition kAlways{0, 0, 0, true};
constexpr cCondition Flags(uint32_t bits)
{
    return {bits, bits, 0, false};
}
constexpr cCondition Stimulus(uint32_t kind)
{
    return {0, 0, kind, false};
}

cBehaviorTreeNode Leaf(uint32_t id, const cCondition& condition, BehaviorEvaluateFn evaluate,
                       const cBehaviorAction& action)
{
    cBehaviorTreeNode node;
    node.mId = id;
    node.mKind = kBehaviorLeaf;
    node.mEvaluate = evaluate;
    node.mAlways = condition.mAlways ? 1 : 0;
    node.mRequireMask = condition.mFlagsMask;
    node.mRequireValue = condition.mFlagsValue;
    // A condition without a stimulus gives mask 0 and value 0, which asks for nothing. Mask B is
    // not used by these trees.
    node.mRequestFilter.mMaskA = condition.mStimulus;
    node.mRequestFilter.mValueA = condition.mStimulus;
    node.mAction = &action;
    node.mPolicy = kPolicyLeaf;
    return node;
}

cBehaviorTreeNode Root(uint32_t id, cBehaviorTreeNode* children, uint32_t count)
{
    cBehaviorTreeNode node;
    node.mId = id;
    node.mKind = kBehaviorComposite;
    node.mAlways = 1;
    node.mPolicy = kPolicyPriority;
    node.mChildCount = count;
    // The node borrows the array, which must outlive it and must not move.
    node.mChildren = children;
    return node;
}

constexpr uint32_t kDead = 0x0848C6EEu;
constexpr uint32_t kDeathScript = 0x35D68611u;
constexpr uint32_t kHolder = 0x55D2BBFEu;
// Shared by several leaves of the same tree, such as interrupt and wander in A, so an id alone
// does not identify a leaf.
constexpr uint32_t kPlain = 0x0A288B82u;
constexpr uint32_t kRequest = 0x75CAD098u;
constexpr uint32_t kMoveToRange = 0x08BC8619u;
constexpr uint32_t kFollowNode = 0x073E8513u;
constexpr uint32_t kSecondIdle = 0x0A28788Au;
constexpr uint32_t kIdleNode = 0x08890DABu;
constexpr uint32_t kPassive = 0x95A5B655u;

constexpr uint32_t kAI = kAgentNotPlayerControlled;
constexpr uint32_t kCombatIdleFlags = kAgentNotPlayerControlled | kAgentCreature | kAgentCombatIdles;

// The roots point into this object's own arrays, so a copy would still refer to the original's
// children; use it in place through Trees().
struct cTrees
{
    // The array sizes, the initialiser lists and the counts passed to Root must agree: a count
    // that is too high reads past the array, and one that is too low hides the last leaves.
    cBehaviorTreeNode mChildrenA[12];
    cBehaviorTreeNode mChildrenB[5];
    cBehaviorTreeNode mRootA;
    cBehaviorTreeNode mRootB;

    // Order is priority, so the unconditional fallback comes last. In A the AI holder outranks an
    // interrupt; in B the interrupt comes first. For a creature in combat with no visible target
    // and both idle cooldowns running, the follow, second idle and combat idle leaves decline, and
    // the default combat idle, which has no evaluation, takes the agent.
    cTrees()
        : mChildrenA{
              Leaf(kDead, Flags(kAI), &EvaluateDeathAbility, kUseAbility),
              Leaf(kDeathScript, kAlways, &EvaluateDeathBehavior, kLuaBehavior),
              Leaf(kHolder, kAlways, &EvaluateAIHolder, kAIHolder),
              Leaf(kPlain, Stimulus(kStimulusInterrupt), nullptr, kInterrupt),
              Leaf(kRequest, Stimulus(kStimulusAbilityRequest), &EvaluateAbilityRequest, kUseAbility),
              Leaf(kMoveToRange, {kAI, 0, kStimulusMoveToRange, false}, &EvaluateMoveToRange, kLuaBehavior),
              Leaf(kFollowNode, Flags(kAI | kAgentCombatIdles), &EvaluateFollow, kFollow),
              Leaf(kSecondIdle, Flags(kCombatIdleFlags), &EvaluateSecondCombatIdle, kSecondCombatIdle),
              Leaf(kIdleNode, Flags(kCombatIdleFlags), &EvaluateCombatIdle, kCombatIdle),
              Leaf(kPlain, Flags(kCombatIdleFlags), nullptr, kDefaultCombatIdle),
              Leaf(kPassive, Flags(kAI), &EvaluatePassiveIdle, kPassiveIdle),
              Leaf(kPlain, kAlways, nullptr, kWander),
          },
          mChildrenB{
              Leaf(kDead, Flags(kAI), &EvaluateDeathAbility, kUseAbility),
              Leaf(kPlain, Stimulus(kStimulusInterrupt), nullptr, kInterrupt),
              Leaf(kHolder, kAlways, &EvaluateAIHolder, kAIHolder),
              Leaf(kRequest, Stimulus(kStimulusAbilityRequest), &EvaluateAbilityRequest, kUseAbility),
              Leaf(kPlain, kAlways, nullptr, kIdle),
          },
          mRootA(Root(0xF5A5B88Cu, mChildrenA, 12)), mRootB(Root(0x087E9324u, mChildrenB, 5))
    {
    }
};

cTrees& Trees()
{
    // Built on the first call and kept until the program exits, so node pointers given to agents
    // stay valid. All agents share these nodes; per-agent state belongs in cBehaviorTreeData.
    static cTrees trees;
    return trees;
}

} // namespace

cBehaviorTreeNode& BuiltInBehaviorTreeA()
{
    return Trees().mRootA;
}

cBehaviorTreeNode& BuiltInBehaviorTreeB()
{
    return Trees().mRootB;
}

bool ValidateBuiltInBehaviorTrees()
{
    // Both results are taken before they are combined, so the second tree is processed even when
    // the first fails.
    const bool a = ValidateBehaviorTree(BuiltInBehaviorTreeA());
    const bool b = ValidateBehaviorTree(BuiltInBehaviorTreeB());
    return a && b;
}

void InstallBuiltInBehaviorTrees()
{
    SetBuiltInBehaviorTrees(&BuiltInBehaviorTreeA(), &BuiltInBehaviorTreeB());
    // The registered callback discards the validation result; code that needs to know whether the
    // trees are valid must call ValidateBuiltInBehaviorTrees itself.
    OV::TarnGlobalData::SetBehaviorTreeNumbering([] { ValidateBuiltInBehaviorTrees(); });
}

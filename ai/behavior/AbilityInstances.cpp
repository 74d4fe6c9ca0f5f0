/*
 * Runs ability instances from request to destruction, with their behaviour supplied by Lua
 * handlers found by number in the ability's namespace. RequestAbility checks a use, then either
 * calls UseAbility at once or posts a stimulus to the caster's behaviour tree. UseAbility fills a
 * pool record, charges cooldown and mana, lists the instance on its caster, starts its thread and
 * runs handler 1. EndAbilityInstance only marks an instance that is inside a handler; otherwise
 * DestroyAbilityInstance undoes what the instance holds and frees its record.
 * InstallAbilityInstanceAccess connects event delivery to these instances.
 */
#include "ai/behavior/AbilityInstances.h"

#include "ai/behavior/AbilityDataContainer.h"
#include "ai/behavior/AbilityEvents.h"
#include "ai/behavior/AgentBrain.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "ai/behavior/BehaviorTreeData.h"
#include "ai/messages/SimulatorMessages.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/DefinitionRecords.h"
#include "data/descriptors/level/FixedText.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/IObjectManager.h"
#include "gameplay/rules/AbilityRecords.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/CombatData.h"
#include "gameplay/rules/Targeting.h"
#include "lua/LuaScriptSystem.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/core/TrundleSystems.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// About 0.000015: a Silence value of zero, or a tiny remainder left by float arithmetic, does not
// silence the caster.
constexpr float kSilenceThreshold = 1.0f / 65536.0f;
// Splits the cooldown answers of CheckAbilityUse: 1000 ms left gives kAbilityCoolingShortly, 1001
// ms gives kAbilityCoolingDown.
constexpr uint32_t kCooldownQueueMs = 1000;

// Null in client mode, so there Find gives null and Create fails, and no instance can be started.
cComponentPool* Pool()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!simulator || simulator->IsClientMode())
        return nullptr;
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems && systems->mComponentStorage
               ? cComponentPool::In(*systems->mComponentStorage, kAbilityInstanceTypeId)
               : nullptr;
}

uint64_t Now()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? simulator->GetTimeMs64() : 0;
}

// An object without attribute data reads as 0, so it counts as neither silenced nor
// mind-controlled.
float Attribute(const cGameObject& object, uint32_t k)
{
    return object.mAttributeData ? Gameplay::GetAttributeValue(*object.mAttributeData, k) : 0.0f;
}

float Footprint(const cGameObject& object)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    Gameplay::IObjectManager* objects = simulator ? simulator->GetOwner() : nullptr;
    return objects ? objects->GetFootprintRadius(object) : 0.0f;
}

// Null for an object that no player controls, which is how the callers skip player slots and
// notices for it.
cSimPlayer* PlayerOf(const cGameObject& object)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator && object.IsPlayerControlled() ? simulator->FindPlayer(object.mPlayerIdx) : nullptr;
}

// Not owned here. Null turns the notices off; a set object has to stay alive until it is replaced,
// as it is called whenever a player's ability starts or ends.
Gameplay::IAbilityNotices* gNotices = nullptr;

// The interactable data's event slots: an ability was used on it, such an instance ended.
constexpr uint32_t kInteractableStartEvent = 0;
constexpr uint32_t kInteractableEndEvent = 1;

bool IsBasicAttack(const OV::ability& ability)
{
    return Gameplay::HasAnyFlag(ability.mDescriptors, Gameplay::kAbilityBasicAttack);
}

// The buffer is one byte longer than the record's field, so a name that fills the field still has
// room for its terminator. The text lives in this object, which must therefore outlast the Lua
// call that uses it.
struct cNamespace
{
    explicit cNamespace(const OV::ability& ability) { OV::TerminatedFixedText(ability.mNamespace, mText); }
    char mText[sizeof(OV::ability::mNamespace) + 1];
};

// Scripts receive the handle wrapped as a pointer value, not the address of the record, so it has
// to be turned back into a handle and looked up before use.
cLuaValue InstanceArgument(const cAbilityInstanceData& instance)
{
    cLuaValue v;
    v.mKind = cLuaValue::kPointer;
    v.mPointer = HandleToLua(instance.mHandle);
    return v;
}

// Calls the ability's handler at key in the instance's thread, inside the in-handler marking.
void CallHandler(cAbilityInstanceData& instance, int32_t key, const cLuaValue* extra, uint32_t extraCount,
                 cLuaValue* result)
{
    cLuaSystem* lua = CurrentLuaSystem();
    cLuaThread* thread = lua ? lua->FindThread(instance.mThread) : nullptr;
    // Without a thread nothing is called and result stays as the caller set it, so callers need to
    // give it a meaningful starting value.
    if (!thread)
        return;
    cLuaValue arguments[2] = {InstanceArgument(instance), {}};
    if (extraCount > 0)
        arguments[1] = *extra;
    const cNamespace space(*instance.mAbility);
    // While this is set, EndAbilityInstance only notes the request and DestroyAbilityInstance
    // returns at once. That keeps the record alive under the running call, which still needs it
    // afterwards to clear the mark.
    instance.mInHandler = 1;
    thread->CallFunctionByNumber(space.mText, key, instance.mHandle, arguments, 1 + std::min(extraCount, 1u), result,
                                 result ? 1 : 0);
    instance.mInHandler = 0;
}

// The instance's record removed from the owner's lists, with the modifier notices.
void Unlist(const cAbilityInstanceData& instance)
{
    cGameObject* owner = cGameSimulator::FindCurrentObject(instance.mOwner);
    cAbilityDataContainer* container = owner ? cAbilityDataContainer::Of(*owner) : nullptr;
    if (!container)
        return;
    // An ability instance leaves its list silently; the events and the message below are for
    // modifiers.
    if (instance.mKind == kInstanceAbility) {
        std::erase(container->mAbilities, instance.mHandle);
        return;
    }
    // Erased before the events go out, so the ending modifier is not among their receivers and
    // RunsAbility no longer sees it in this list. With two modifiers of one ability, ending the
    // first sends type 1024, and ending the second sends 1024 and then 4096.
    std::erase(container->mModifiers, instance.mHandle);
    SendModifierChangeEvent(instance.mHandle, instance.mOwner, false);
    nSimMessages::SendModifierDeleted(instance.mOwner, instance.mHandle);
    const uint32_t id = instance.mAbility->mId;
    if (!container->RunsAbility(id))
        SendAbilityEventWithValues(kAbilityEventLastOfAbility, instance.mOwner, id, 0, 0);
}

// Fires the event the object's interactable data names in the slot (none for id 0) with the
// object and the other object.
void FireInteractableEvent(const cGameObject& object, uint32_t slot, const cGameObject& other)
{
    const auto* data = static_cast<const OV::cInteractableData*>(object.mInteractableData);
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (data && simulator && data->mEventIds[slot] != 0)
        simulator->DispatchEvent(data->mEventIds[slot], object.mHandle, other.mHandle);
}

// Handler 3, the cooldown of cooldownType 1, the interactable's end-of-use event, the thread and
// the snapshot.
void EndInstance(cAbilityInstanceData& instance)
{
    const OV::ability& ability = *instance.mAbility;
    // Handler 3 comes first because it runs in the instance's thread, and the thread and snapshot
    // are both gone further down. An attempt by the script to end its own instance here is only
    // marked, so the ending does not start over.
    if (ability.mHookFlags[OV::kAbilityHook_Key3] && instance.mThread)
        CallHandler(instance, 3, nullptr, 0, nullptr);
    if (cGameObject* owner = cGameSimulator::FindCurrentObject(instance.mOwner); owner && !Gameplay::IsNoCostPlayer(owner)) {
        // Type 1 starts its cooldown at the end of the instance, where UseAbility starts type 0 at
        // the beginning. The snapshot is read here, so this has to stay ahead of its removal.
        if (ability.mCooldownType == 1)
            if (cAbilityDataContainer* container = cAbilityDataContainer::Of(*owner))
                container->StartCooldown(ability, Gameplay::FindAttributeSnapshot(instance.mSnapshot), instance.mRank,
                                         0);
    }
    // Both objects are looked up again by handle, since the handler may have removed either of
    // them. No event is fired if one is gone.
    if (const cGameObject* owner = cGameSimulator::FindCurrentObject(instance.mOwner))
        if (const cGameObject* other = cGameSimulator::FindCurrentObject(instance.mOther))
            FireInteractableEvent(*other, kInteractableEndEvent, *owner);
    // The thread holds a pointer to the instance's mThreadData, so it has to be destroyed before
    // the record goes back to the pool.
    if (cLuaSystem* lua = CurrentLuaSystem())
        lua->DestroyThread(instance.mThread);
    instance.mThread = 0;
    Gameplay::RemoveAttributeSnapshot(instance.mSnapshot);
    instance.mSnapshot = 0;
    if (!gNotices)
        return;
    if (cGameObject* owner = cGameSimulator::FindCurrentObject(instance.mOwner); owner && PlayerOf(*owner))
        gNotices->AbilityEnded(owner->mPlayerIdx, instance.mPlayerSlot, ability.mId);
}

// Turns the object about z so that its forward axis (0, 1, 0) points along (dx, dy).
void FaceDirection(cGameObject& object, float dx, float dy)
{
    // A zero vector has no direction; the object keeps its orientation and is not flagged as
    // changed.
    if (dx == 0.0f && dy == 0.0f)
        return;
    // A quaternion takes half the turning angle. For (1, 0) the angle is atan2(-1, 0) = -90
    // degrees and its half is -45, giving z = -0.707 and w = 0.707, which turns (0, 1, 0) onto (1,
    // 0, 0).
    const double half = std::atan2(-double(dx), double(dy)) * 0.5;
    object.mOrientation = {0.0f, 0.0f, float(std::sin(half)), float(std::cos(half))};
    object.mTransformChanged = true;
}

void FaceTarget(cGameObject& caster, const OV::ability& ability, uint32_t target, const float point[3])
{
    if (!caster.mLocomotionData || !ability.mFaceTargetOnCreate)
        return;
    const cGameObject* other = cGameSimulator::FindCurrentObject(target);
    const bool mindControlled = Attribute(caster, kAttribute_MindControlled) > 0.0f;
    // A player-controlled caster is turned toward a target object only while mind-controlled. The
    // point is used only when the target does not resolve, also for players, and (0, 0, 0) counts
    // as no point. A caster that targets itself keeps its facing.
    if (other && other != &caster && (!caster.IsPlayerControlled() || mindControlled)) {
        FaceDirection(caster, other->mPosition.x - caster.mPosition.x, other->mPosition.y - caster.mPosition.y);
        nSimMessages::SendObjectPlayerMove(caster.mHandle);
    } else if (!other && (point[0] != 0.0f || point[1] != 0.0f || point[2] != 0.0f)) {
        FaceDirection(caster, point[0] - caster.mPosition.x, point[1] - caster.mPosition.y);
        nSimMessages::SendObjectPlayerMove(caster.mHandle);
    }
}

// ---- the ability events' view of the instances ----
const OV::ability* AccessAbility(uint32_t handle)
{
    // Null for a handle that is gone lets a delivery pass over instances that ended while it was
    // under way.
    const cAbilityInstanceData* instance = cAbilityInstanceData::Find(handle);
    return instance ? instance->mAbility : nullptr;
}
bool AccessHasThread(uint32_t handle)
{
    const cAbilityInstanceData* instance = cAbilityInstanceData::Find(handle);
    cLuaSystem* lua = CurrentLuaSystem();
    return instance && lua && lua->FindThread(instance->mThread);
}
bool AccessCallHandler(uint32_t handle, const OV::ability&, uint32_t eventHandle)
{
    cAbilityInstanceData* instance = cAbilityInstanceData::Find(handle);
    // A vanished instance answers true, so the delivery does not go on to end it.
    return !instance || Gameplay::CallInstanceEventHandler(*instance, eventHandle);
}
// Goes through the deferring function, so an instance that is inside a handler is marked and not
// torn down.
void AccessEnd(uint32_t handle) { Gameplay::EndAbilityInstance(handle); }

} // namespace

cAbilityInstanceData* cAbilityInstanceData::Find(uint32_t handle)
{
    cComponentPool* pool = Pool();
    return pool && handle ? static_cast<cAbilityInstanceData*>(pool->Find(handle)) : nullptr;
}

cAbilityInstanceData* cAbilityInstanceData::Create()
{
    cComponentPool* pool = Pool();
    void* raw = pool ? pool->Alloc() : nullptr;
    if (!raw)
        return nullptr;
    // The pool's handle sits in the first word of the record. It is read before the memset wipes
    // it and written back afterwards; without it the instance could not be found or listed.
    const uint32_t handle = *static_cast<uint32_t*>(raw);
    auto* instance = static_cast<cAbilityInstanceData*>(raw);
    std::memset(static_cast<void*>(instance), 0, sizeof(cAbilityInstanceData));
    instance->mHandle = handle;
    // Where zero would be a wrong default it is replaced: ranks start at 1, and animation index -1
    // means none.
    instance->mRank = 1;
    instance->mStackCount = 1;
    instance->mAnimationIndex = -1;
    return instance;
}

// Object handle 0 marks a free pair, and -1 tells the caller that all pairs are taken.
int32_t cAbilityInstanceData::FindFreeAppliedModifierSlot() const
{
    for (uint32_t i = 0; i < kAppliedModifierSlots; ++i)
        if (mApplied[i].mObject == 0)
            return int32_t(i);
    return -1;
}

// Only forgets the pair; the modifier in the object's attribute data is not touched.
// DestroyAbilityInstance removes just the pairs still recorded, so a modifier cleared here is no
// longer removed with the instance.
void cAbilityInstanceData::ClearAppliedModifierSlot(uint32_t object, int32_t slot)
{
    for (cAppliedModifier& pair : mApplied)
        if (pair.mObject == object && pair.mSlot == slot)
            pair = {};
}

namespace Gameplay {

bool IsAbilityInRange(const OV::ability& ability, const cGameObject& caster, uint32_t target, const float point[3],
                      int32_t rank, bool& targetInRange)
{
    float r = GetAbilityRange(ability, rank);
    if (caster.mAttributeData) {
        // The two factors multiply when both apply. A ranged basic attack of range 10 with
        // RangeIncrease 0.2 reaches 12; if it is also an area ability, AoERadius 0.5 makes that
        // 18.
        if (HasAnyFlag(ability.mDescriptors, kAbilityBasicAttack) && HasNoFlag(ability.mDescriptors, kAbilityMelee))
            r *= 1.0f + Attribute(caster, kAttribute_RangeIncrease);
        if (HasAnyFlag(ability.mDescriptors, kAbilityArea))
            r *= 1.0f + Attribute(caster, kAttribute_AoERadius);
    }
    // A range of zero or less means no limit. targetInRange is not written on this path, so the
    // caller has to initialise it.
    if (r <= 0.0f)
        return true;
    const float casterRadius = Footprint(caster);
    if (const cGameObject* other = cGameSimulator::FindCurrentObject(target)) {
        // Measured from edge to edge: centres 12 apart with footprints 1 and 2 leave 9, so a range
        // of 9 is just enough.
        const float d = Vector3Distance(caster.mPosition, other->mPosition) - casterRadius - Footprint(*other);
        targetInRange = r >= d;
        if (targetInRange)
            return true;
    }
    // Reached without a resolved target or with one too far away. The point can still bring the
    // use into range, while targetInRange stays false for the distant target. Only the caster's
    // footprint is subtracted.
    const float position[3] = {caster.mPosition.x, caster.mPosition.y, caster.mPosition.z};
    return r >= Vector3Distance(position, point) - casterRadius;
}

// The first failing test decides the answer, so the order of the tests sets which reason is
// reported: a silenced caster without mana gets kAbilitySilenced. Nothing is spent or started
// here.
int32_t CheckAbilityUse(uint32_t abilityId, uint32_t casterHandle, uint32_t target, const float point[3],
                        int32_t rank, bool& targetInRange)
{
    const OV::ability* ability = OV::TarnGlobalData::FindAbility(abilityId);
    cGameObject* caster = cGameSimulator::FindCurrentObject(casterHandle);
    if (!ability || !caster)
        return kAbilityUnknown;
    if (rank < 1 || rank > kAbilityRankCount)
        return kAbilityBadRank;
    cSimPlayer* player = PlayerOf(*caster);
    if (player) {
        const int32_t slot = player->FindAbilitySlot(abilityId, -1);
        if (!player->GetAbilitySlotState(slot))
            return kAbilitySlotLocked;
        // Slots 6 to 8 belong to deck creatures 0 to 2, so slot 7 asks for the health of creature
        // 1.
        if (slot >= 6 && slot <= 8 && player->GetDeckCreatureHealth(slot - 6) <= 0.0f)
            return kAbilityDeckCreatureDead;
    }
    const bool basic = IsBasicAttack(*ability);
    // This test is for basic attacks that name a target. With target 0 it is skipped and the point
    // alone matters.
    if (basic && target) {
        const cGameObject* other = cGameSimulator::FindCurrentObject(target);
        if (!other || !other->mCombatantData || GetHitPoints(other) <= 0.0f)
            return kAbilityTargetDead;
    }
    // Basic attacks stay usable under silence.
    if (!basic && Attribute(*caster, kAttribute_Silence) > kSilenceThreshold)
        return kAbilitySilenced;
    if (cAbilityDataContainer* container = cAbilityDataContainer::Of(*caster)) {
        const uint64_t remaining = container->RemainingCooldown(abilityId);
        if (remaining > 0)
            return remaining <= kCooldownQueueMs ? kAbilityCoolingShortly : kAbilityCoolingDown;
    }
    // A cost equal to the mana left passes, since only a greater one is refused.
    if (!IsNoCostPlayer(caster) && GetAbilityManaCost(*ability, *caster, rank) > GetManaPoints(caster))
        return kAbilityNoMana;
    // Being too far is reported as kAbilityPursue for abilities that chase their target, so a
    // caller can tell it from a plain refusal.
    if (!IsAbilityInRange(*ability, *caster, target, point, rank, targetInRange))
        return ability->mShouldPursue ? kAbilityPursue : kAbilityOutOfRange;
    if (!IsAbleToHit(*ability, *caster, cGameSimulator::FindCurrentObject(target), point, rank))
        return kAbilityCannotHit;
    std::vector<uint32_t> running;
    if (const cAbilityDataContainer* container = cAbilityDataContainer::Of(*caster))
        container->GetAbilityInstancesOf(abilityId, running);
    // An earlier instance of the same ability that still holds the AI blocks another use.
    for (uint32_t handle : running)
        if (cAbilityInstanceData::Find(handle)->mHoldsAI)
            return kAbilityAIBusy;
    return kAbilityUsable;
}

// kAbilityUsable means that the use passed the checks. For an ability that requires an agent no
// instance has been started by this function yet; only a request has been made.
int32_t RequestAbility(uint32_t abilityId, uint32_t casterHandle, uint32_t target, const float point[3], int32_t rank,
                       uint8_t playerSlot)
{
    bool targetInRange = false;
    const int32_t result = CheckAbilityUse(abilityId, casterHandle, target, point, rank, targetInRange);
    if (result != kAbilityUsable)
        return result;
    const OV::ability* ability = OV::TarnGlobalData::FindAbility(abilityId);
    if (!ability->mRequiresAgent) {
        UseAbility(abilityId, casterHandle, target, point, rank, playerSlot, 0);
        return kAbilityUsable;
    }
    SendAbilityEventWithValues(kAbilityEventAIRequest, casterHandle, target, ability->mDescriptors, abilityId);
    SendSimpleAbilityEvent(kAbilityEventAIRequested, casterHandle);
    // Looked up again because the two events above run script handlers, which may have removed the
    // caster.
    cGameObject* caster = cGameSimulator::FindCurrentObject(casterHandle);
    cBehaviorTreeData* data = caster ? cBehaviorTreeData::Of(*caster) : nullptr;
    if (cBehaviorStimulus* stimulus =
            PostBehaviorStimulus(data, kStimulusAbilityRequest, 0, kStimulusForever, abilityId, nullptr)) {
        uint32_t* words = stimulus->mPayload;
        words[kRequestRankWord] = uint32_t(rank);
        // The point's three floats go into consecutive payload words as raw bits, so the reader
        // must copy them back as floats.
        std::memcpy(&words[kRequestPointWord], point, 3 * sizeof(float));
        words[kRequestTargetWord] = target;
        words[kRequestSlotWord] = playerSlot;
        words[kRequestCommandWord] = 0; // a script's request answers no action command
        words[kRequestInRangeWord] = targetInRange ? 1 : 0;
    }
    return kAbilityUsable;
}

// Gives the animation to play now in index and the one for the following use in next. The
// container keeps next, so what is announced now is what the next call starts from.
void ChooseAbilityAnimation(cGameObject& caster, const OV::ability& ability, int32_t& index, int32_t& next)
{
    const int32_t sequence = GetAbilityAnimSequenceType(ability);
    // Sequence type 0 means no chosen animation, except for basic attacks, which still step
    // through theirs.
    if (!IsBasicAttack(ability) && sequence == 0) {
        index = -1;
        next = -1;
        return;
    }
    const int32_t count = GetAbilityAnimationCount(ability);
    cAbilityDataContainer* container = cAbilityDataContainer::Of(caster);
    int32_t current = container ? container->mAnimationIndex : 0;
    // The stored index is shared by the caster's abilities, so one left by an ability with more
    // animations can be too high for this one and falls back to 0. With 3 animations and a stored
    // 2, stepping plays 2 and stores (2 + 1) % 3 = 0.
    if (current < 0 || (count > 0 && current >= count))
        current = 0;
    index = current;
    caster.mLastAnimationPlayTimeMs = Now();
    int32_t advanced = 0;
    // A count of 0 (or less) keeps index 0 rather than drawing or wrapping below zero.
    if (count > 0)
        advanced = sequence == 1 ? int32_t(cGameSimulator::RandomIntCurrent(uint32_t(count))) : (current + 1) % count;
    if (container)
        container->mAnimationIndex = advanced;
    next = advanced;
}

bool StartInstanceThread(cAbilityInstanceData& instance)
{
    cLuaSystem* lua = CurrentLuaSystem();
    cLuaThread* thread = lua ? lua->CreateThread(false) : nullptr;
    if (!thread)
        return false;
    thread->mStartTime = int64_t(Now());
    thread->mControlMode = instance.mKind == kInstanceModifier ? 2 : 1;
    // The thread is given pointers into the instance's own record, so the record must neither move
    // nor be freed while the thread exists.
    instance.mThreadData.mSlots = instance.mScriptSlots;
    instance.mThreadData.mCount = kInstanceScriptSlots;
    thread->mThreadData = &instance.mThreadData;
    instance.mThread = thread->GetHandle();
    const cNamespace space(*instance.mAbility);
    const cLuaValue argument = InstanceArgument(instance);
    // Function 2 is the instance's main body. If it does not start, the thread is not scheduled
    // but still exists, and the numbered handlers can be called in it; that is why the result is
    // true either way.
    if (thread->StartFunctionByNumber(space.mText, 2, instance.mHandle, &argument, 1))
        lua->ScheduleThread(instance.mThread);
    return true;
}

// Handler 1 runs in the instance's thread, so StartInstanceThread has to come first; without a
// thread CallHandler does nothing.
void RunInstanceStartHandler(cAbilityInstanceData& instance)
{
    if (instance.mAbility->mHookFlags[OV::kAbilityHook_Key1])
        CallHandler(instance, 1, nullptr, 0, nullptr);
}

namespace {

// Uses gNotices without a test, so the caller checks it. The cooldowns must already have been
// started, because the end times are read from the container.
void SendStartedNotice(const cAbilityInstanceData& instance, const cGameObject& caster,
                       const cAttributeSnapshot* snapshot, cAbilityDataContainer* container, int32_t next)
{
    const OV::ability& ability = *instance.mAbility;
    double release = GetAbilityTimeToRelease(ability, caster.mHandle, instance.mRank, instance.mAnimationIndex);
    // Attack speed shortens a basic attack's release: 500 with a scale of 0.2 becomes 500 * 0.8 =
    // 400, rounded to a whole number.
    if (IsBasicAttack(ability) && snapshot)
        release = std::nearbyint(release * (1.0 - double(snapshot->mValues[kAttribute_AttackSpeedScale])));
    cAbilityStartedNotice notice{};
    notice.mPlayerIndex = caster.mPlayerIdx;
    notice.mPlayerSlot = instance.mPlayerSlot;
    notice.mAbilityId = ability.mId;
    notice.mStart = instance.mStartTime;
    // A scale above 1 makes the release negative; it is raised to 0 before the cast, since a
    // negative value cannot be converted to an unsigned time.
    notice.mRelease = instance.mStartTime + uint64_t(std::max(release, 0.0));
    notice.mCooldownEnd = instance.mStartTime;
    if (ability.mCooldownType != 2 && container)
        notice.mCooldownEnd += container->RemainingCooldown(ability.mId);
    notice.mGlobalCooldownEnd = container ? container->mGlobalCooldownEnd : 0;
    notice.mAnimation = instance.mAnimationIndex;
    notice.mNextAnimation = next;
    gNotices->AbilityStarted(notice);
}

} // namespace

void SetAbilityNotices(IAbilityNotices* notices)
{
    gNotices = notices;
}

// Performs the use without testing range, cooldown or mana; RequestAbility runs CheckAbilityUse
// before it comes here. Returns the instance's handle, or 0 when caster, ability or pool record is
// not available, in which case nothing has been charged.
uint32_t UseAbility(uint32_t abilityId, uint32_t casterHandle, uint32_t target, const float point[3], int32_t rank,
                    uint8_t playerSlot, uint8_t callerOption)
{
    cGameObject* caster = cGameSimulator::FindCurrentObject(casterHandle);
    const OV::ability* ability = OV::TarnGlobalData::FindAbility(abilityId);
    if (!caster || !ability)
        return 0;
    cAbilityInstanceData* instance = cAbilityInstanceData::Create();
    if (!instance)
        return 0;
    // Not null here: Create could only succeed with a current simulator.
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    instance->mKind = kInstanceAbility;
    instance->mAbility = ability;
    instance->mOwner = casterHandle;
    instance->mOther = target;
    std::memcpy(instance->mPoint, point, sizeof(instance->mPoint));
    instance->mRank = rank;
    instance->mPlayerSlot = playerSlot;
    instance->mCallerOption = callerOption;
    instance->mHoldsAI = ability->mRequiresAgent ? 1 : 0;
    instance->mStartFrame = simulator->GetFrameCount64();
    // The caster's brain's current reference (definition, node, entry), which the ability's
    // script reads its properties through.
    if (const cAgentBrain* brain = cAgentBrain::Of(*caster)) {
        instance->mBrainRequest[0] = OV::AssetCatalog::SlotOf(brain->mDefinitionRef);
        instance->mBrainRequest[1] = uint32_t(brain->mCurrentNode);
        instance->mBrainRequest[2] = uint32_t(brain->mSecondNode);
    }

    int32_t next = -1;
    ChooseAbilityAnimation(*caster, *ability, instance->mAnimationIndex, next);

    // The instance holds a snapshot of its own, which EndInstance removes. A snapshot already
    // attached to the caster is therefore copied and not shared, and without one the caster's
    // present attributes are recorded.
    if (caster->mAttributeSnapshot) {
        const cAttributeSnapshot* copy = CopyAttributeSnapshot(*caster->mAttributeSnapshot);
        instance->mSnapshot = copy ? copy->mHandle : 0;
    } else if (caster->mAttributeData) {
        const cAttributeSnapshot* snapshot = TakeAttributeSnapshot(*caster, abilityId);
        instance->mSnapshot = snapshot ? snapshot->mHandle : 0;
    }
    const cAttributeSnapshot* snapshot = FindAttributeSnapshot(instance->mSnapshot);

    FaceTarget(*caster, *ability, target, point);
    instance->mStartTime = Now();

    cAbilityDataContainer* container = cAbilityDataContainer::Of(*caster);
    // Cooldown type 2 skips the ability cooldown, the global cooldown and the mana cost alike, and
    // so does a no-cost player. Type 1 pays its mana here but gets its cooldown in EndInstance.
    if (ability->mCooldownType != 2 && !Gameplay::IsNoCostPlayer(caster)) {
        if (container) {
            if (ability->mCooldownType == 0)
                container->StartCooldown(*ability, snapshot, rank, 0);
            if (!ability->mNoGlobalCooldown)
                container->StartGlobalCooldown();
        }
        const float mana = GetManaPoints(caster) - GetAbilityManaCost(*ability, *caster, rank);
        // Held at 0, as callers may arrive here with too little mana: 30 mana and a cost of 45
        // leave 0, not -15.
        SetManaPoints(caster, std::max(0.0f, mana));
    }
    // Listed before any script of the instance runs, so events sent from those scripts already
    // reach it and container lookups find it.
    if (container)
        container->mAbilities.push_back(instance->mHandle);
    if (gNotices && PlayerOf(*caster))
        SendStartedNotice(*instance, *caster, snapshot, container, next);
    // The result is not used: without a thread the instance stays listed until it is ended, and
    // its handlers are passed over.
    StartInstanceThread(*instance);
    // Used on an interactable: its start-of-use event.
    if (const cGameObject* used = cGameSimulator::FindCurrentObject(instance->mOther))
        FireInteractableEvent(*used, kInteractableStartEvent, *caster);
    RunInstanceStartHandler(*instance);
    return instance->mHandle;
}

// Accepts a handle that is no longer live and then does nothing. Within one of the instance's own
// handlers it only sets mEndRequested and returns, so the caller must not assume the instance is
// gone afterwards.
void EndAbilityInstance(uint32_t handle)
{
    cAbilityInstanceData* instance = cAbilityInstanceData::Find(handle);
    if (!instance)
        return;
    if (instance->mInHandler) {
        instance->mEndRequested = 1;
        return;
    }
    DestroyAbilityInstance(*instance);
}

// The reference is dead once this returns, unless the instance was inside a handler, in which case
// nothing happened.
void DestroyAbilityInstance(cAbilityInstanceData& instance)
{
    if (instance.mInHandler)
        return;
    EndInstance(instance);
    // Takes back the attribute modifiers that the instance put on objects, which may be others
    // than its owner. Objects that no longer exist are passed over, and each pair is emptied.
    for (cAppliedModifier& pair : instance.mApplied) {
        if (pair.mObject == 0)
            continue;
        if (cGameObject* object = cGameSimulator::FindCurrentObject(pair.mObject))
            if (object->mAttributeData)
                RemoveAttributeModifier(*object->mAttributeData, uint32_t(pair.mSlot));
        pair = {};
    }
    // Needs the record's owner, kind and ability, so it has to come before the free.
    Unlist(instance);
    if (cComponentPool* pool = Pool())
        pool->Free(&instance);
}

bool CallInstanceEventHandler(cAbilityInstanceData& instance, uint32_t eventHandle)
{
    cLuaValue event;
    event.mKind = cLuaValue::kPointer;
    event.mPointer = HandleToLua(eventHandle);
    // The answer starts as kAny, so when CallHandler finds no thread the value is not a boolean
    // and the function returns true.
    cLuaValue read;
    read.mKind = cLuaValue::kAny;
    CallHandler(instance, 4, &event, 1, &read);
    // Only an explicit false ends the instance; a failed call or another answer keeps it.
    return !(read.mKind == cLuaValue::kBool && read.mBool == 0);
}

// Has to run before ability events can reach instances; until then a delivery finds no accessors
// and returns at once.
void InstallAbilityInstanceAccess()
{
    SetAbilityInstanceAccess({&AccessAbility, &AccessHasThread, &AccessCallHandler, &AccessEnd});
}

} // namespace Gameplay

/*
 * Lets Lua scripts change how an object looks: its effect slots, animation states, graphics state
 * and visibility. An entry resolves its object from argument 1, and a missing object gives a
 * default result or none. Base states go through PlayState, which records the state on the object
 * before sending it; overlays go through PlayOverlay, which only sends. The states for death,
 * aggro, idle and random ability moments come from the creature's animation record through
 * WithAnimationRecord. Effects are written to the object's slots first and then announced as
 * server events, and removals meet in ClearEffectSlot.
 */
#include "lua/bindings/GameObjectAnimationBindings.h"

#include "lua/LuaObjectArguments.h"
#include "lua/LuaThread.h"
#include "lua/bindings/AgentControl.h"

#include "ai/behavior/AbilityInstances.h"
#include "ai/behavior/AgentBrain.h"
#include "ai/messages/SimulatorMessages.h"
#include "data/descriptors/CharacterAnimationRules.h"
#include "data/descriptors/level/AttributeVocabulary.h"
#include "data/descriptors/tables/CharacterRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

extern "C" {
#include <lua.h>
}

#include <iterator>

namespace {

// Tested as a mask against the ability's descriptors, whereas kAbilityControlMode is compared for
// equality.
constexpr uint32_t kBasicAttackDescriptor = 0x2;
constexpr uint32_t kAbilityControlMode = 1;
constexpr uint32_t kEffectGateFlag = 1;

// Simulator time in milliseconds, or 0 when no simulator is current, so the senders below need no
// check of their own.
uint64_t NowMs()
{
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? simulator->GetTimeMs64() : 0;
}

// The state id of an argument (see the header).
uint32_t StateArgument(lua_State* L, int index)
{
    // Light userdata has to be tested first, because lua_tolstring gives null for it and the id
    // would be lost as state 0.
    if (lua_type(L, index) == LUA_TLIGHTUSERDATA)
        return HandleFromLua(lua_touserdata(L, index));
    // Only strings and numbers have text here: the number 12 hashes as "12", while a table or
    // boolean gives state 0.
    const char* text = lua_tolstring(L, index, nullptr);
    return text ? Zo::StdC::FNV1HashString8NoCase(text) : 0;
}

// The creature animation record the object's noun names; read the choice inside the reader's life.
template <typename Choose> auto WithAnimationRecord(const cGameObject& object, Choose choose)
{
    // The reader holds the noun while its animation reference is followed. An object without a
    // noun or without that reference ends up with a null record, so each choose function has to
    // accept null.
    OV::tAssetReader<OV::Noun> noun(object.mNoun);
    OV::cAsset* record = noun.Get() && noun.Get()->mCharacterAnimationData
                             ? OV::AssetCatalog::AssetAt(noun.Get()->mCharacterAnimationData.Offset())
                             : nullptr;
    OV::tAssetReader<OV::CharacterAnimation> animation(record);
    // The choice is returned by value while both readers are still alive. A choose function must
    // not hand back a pointer into the record.
    return choose(animation.Get());
}

// The play speed of a base state: the attack speed of a basic attack whose ability thread
// plays it, else 1.
float AnimationSpeed(lua_State* L)
{
    cLuaThread* thread = CallingLuaThread(L);
    // A state set from any other kind of thread, or from outside a Lua thread, plays at normal
    // speed.
    if (!thread || thread->mControlMode != kAbilityControlMode)
        return 1.0f;
    const cAbilityInstanceData* instance = cAbilityInstanceData::Find(thread->GetContext());
    if (!instance || !instance->mAbility || !(instance->mAbility->mDescriptors & kBasicAttackDescriptor))
        return 1.0f;
    // The speed comes from the snapshot the ability instance holds, not from the attributes of the
    // object being animated.
    const cAttributeSnapshot* snapshot = Gameplay::FindAttributeSnapshot(instance->mSnapshot);
    if (!snapshot)
        return 1.0f;
    // The scale is the share of time taken off the attack: 0.5 leaves 0.5 and plays at speed 2,
    // and 0.2 leaves 0.8 and plays at 1.25. A scale of exactly 1 would divide by zero and gives
    // speed 0; above 1 the quotient is negative and is raised to 0.
    const float rest = 1.0f - snapshot->mValues[kAttribute_AttackSpeedScale];
    const float speed = rest != 0.0f ? 1.0f / rest : 0.0f;
    return speed < 0.0f ? 0.0f : speed;
}

// Stores the state and its start time on the object, then sends both. The clock is read once so
// that the object and the message carry the same time.
void PlayState(cGameObject& object, uint32_t state, float speed)
{
    const uint64_t now = NowMs();
    object.mLastAnimationState = state;
    object.mLastAnimationPlayTimeMs = now;
    // The 64-bit time travels as two halves, low word first: 0x100000005 is sent as 5 and then 1.
    // The false marks a base state, where PlayOverlay passes true.
    nSimMessages::SendSetAnimationState(object.mHandle, state, uint32_t(now), uint32_t(now >> 32), false, speed, 0);
}

// Leaves the object's last state and play time alone, which is why it can take a const object: an
// overlay does not replace the base state on record.
void PlayOverlay(const cGameObject& object, uint32_t state)
{
    const uint64_t now = NowMs();
    nSimMessages::SendSetAnimationState(object.mHandle, state, uint32_t(now), uint32_t(now >> 32), true, 1.0f, 0);
}

// Announces a slot's change when the object's network component asks for it.
void AnnounceEffect(const cGameObject& object, OV::ServerEvent& event)
{
    // The gate holds back only the message. The slot has already been changed by the caller and
    // stays changed.
    if (!HasNetworkFlag(object, kEffectGateFlag))
        return;
    event.mObjectId = object.mHandle;
    nSimMessages::SendServerEvent(event);
}

// The catalog slot of an effect argument, 0 when the catalog does not know it.
uint32_t EffectArgument(lua_State* L, int index)
{
    const uint32_t id = HandleFromLua(lua_touserdata(L, index));
    return id ? OV::AssetCatalog::SlotOf(OV::AssetCatalog::FindAsset(id)) : 0;
}

// Puts the effect in the lowest free slot and returns that slot counted from 0, or -1 when the
// object or effect is missing or all slots are taken. The same effect may be added twice and then
// holds two slots.
int AddEffect(lua_State* L)
{
    const int n = lua_gettop(L);
    cGameObject* object = GetObjectFromArgument(L, 1);
    const uint32_t effect = EffectArgument(L, 2);
    int slot = -1;
    // The object and effect tests sit in the loop condition, so a missing one leaves slot at -1. A
    // slot of 0 or more therefore proves that object is not null further down.
    for (uint32_t i = 0; object && effect && i < cGameObject::kEffectSlotCount; ++i)
        if (object->mEffectSlots[i].mEffectAsset == 0)
        {
            slot = int(i);
            break;
        }
    if (slot < 0)
    {
        lua_pushinteger(L, -1);
        return 1;
    }
    cEffectSlot& entry = object->mEffectSlots[slot];
    entry.mEffectAsset = effect;
    entry.mValue = 0;
    entry.mVector = {0.0f, 0.0f, 0.0f};
    // The argument count picks the form: exactly three means an object to attach to, four or more
    // means a point from arguments 3 to 5. A missing coordinate reads as 0, and with two arguments
    // both the object id and the point stay zero.
    if (n == 3)
    {
        const cGameObject* attach = GetObjectFromArgument(L, 3);
        entry.mValue = attach ? attach->mHandle : 0;
    }
    else if (n >= 4)
        entry.mVector = {float(lua_tonumber(L, 3)), float(lua_tonumber(L, 4)), float(lua_tonumber(L, 5))};

    OV::ServerEvent event{};
    event.mAsset.SetOffset(effect);
    event.mSecondaryObjectId = entry.mValue;
    // The event counts slots from 1 while scripts count from 0, so slot 0 is announced as 1 and
    // slot 15 as 16. ClearEffectSlot must use the same shift to name the same effect.
    event.mObjectFxIndex = uint8_t(slot + 1);
    event.mBForceAttach = true;
    event.mTargetPoint = entry.mVector;
    AnnounceEffect(*object, event);
    lua_pushinteger(L, slot);
    return 1;
}

// Shared end of both removal functions; the caller must have checked the slot's range. It empties
// the slot, announces the removal by index alone and returns 1 to the script, even if the slot was
// already empty.
int ClearEffectSlot(lua_State* L, cGameObject& object, int32_t slot, bool hardStop)
{
    object.mEffectSlots[slot] = cEffectSlot{0, 0, {0.0f, 0.0f, 0.0f}};
    OV::ServerEvent event{};
    event.mObjectFxIndex = uint8_t(slot + 1);
    event.mBRemove = true;
    event.mBHardStop = hardStop;
    AnnounceEffect(object, event);
    lua_pushinteger(L, 1);
    return 1;
}

bool IsSlot(int32_t slot) { return slot >= 0 && slot < int32_t(cGameObject::kEffectSlotCount); }

// Has two forms. With four arguments the slot comes from argument 4 and the effect in argument 2
// is not looked at; otherwise the effect is searched for. A script gets no result when nothing was
// removed.
int RemoveEffect(lua_State* L)
{
    const int n = lua_gettop(L);
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
        return 0;
    if (n == 4)
    {
        const int32_t slot = LuaToInt32(L, 4);
        return IsSlot(slot) ? ClearEffectSlot(L, *object, slot, lua_toboolean(L, 3) != 0) : 0;
    }
    const bool hardStop = n == 3 && lua_toboolean(L, 3) != 0;
    const uint32_t effect = EffectArgument(L, 2);
    // Stops at the lowest slot holding the effect, so an effect added twice needs two calls. The
    // test on effect matters because 0 marks a free slot and would match one.
    for (int32_t slot = 0; effect && IsSlot(slot); ++slot)
        if (object->mEffectSlots[slot].mEffectAsset == effect)
            return ClearEffectSlot(L, *object, slot, hardStop);
    return 0;
}

int RemoveEffectIndex(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    const int32_t slot = LuaToInt32(L, 2);
    if (!object || !IsSlot(slot))
        return 0;
    return ClearEffectSlot(L, *object, slot, lua_gettop(L) >= 3 && lua_toboolean(L, 3) != 0);
}

int SetAnimationState(lua_State* L)
{
    if (cGameObject* object = GetObjectFromArgument(L, 1))
        PlayState(*object, StateArgument(L, 2), AnimationSpeed(L));
    return 0;
}

int SetOverlayAnimationState(lua_State* L)
{
    if (const cGameObject* object = GetObjectFromArgument(L, 1))
        PlayOverlay(*object, StateArgument(L, 2));
    return 0;
}

// Picks the death state from the flags of the last hit, so the object needs combat data. Without
// an animation record the choice is 0 and the current animation goes on.
int SetAnimationStateToDeath(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object || !object->mCombatantData)
        return 0;
    const uint32_t flags = object->mCombatantData->mHitDescriptors;
    const uint32_t state = WithAnimationRecord(*object, [flags](const OV::CharacterAnimation* record) {
        return record ? OV::DeathAnimationState(record, flags) : 0u;
    });
    if (state != 0)
        PlayState(*object, state, 1.0f);
    return 0;
}

int SetAnimationStateToAggro(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
    {
        // The script still gets a duration to wait for when there is no object to animate.
        lua_pushnumber(L, OV::kDefaultAggroAnimDuration);
        return 1;
    }
    // Leaving out argument 2 counts as true.
    const bool first = lua_gettop(L) >= 2 ? lua_toboolean(L, 2) != 0 : true;
    const OV::cAnimationChoice choice = WithAnimationRecord(
        *object, [first](const OV::CharacterAnimation* record) { return OV::AggroAnimationState(record, first); });
    // The chosen state is played without a test for 0, unlike in the death and idle functions.
    PlayState(*object, choice.mState, 1.0f);
    lua_pushnumber(L, choice.mDuration);
    return 1;
}

int SetAnimationStateToEnterPassiveIdle(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    OV::cAnimationChoice choice;
    if (object)
        choice = WithAnimationRecord(
            *object, [](const OV::CharacterAnimation* record) { return OV::EnterPassiveIdleAnimationState(record); });
    if (choice.mState != 0)
        PlayState(*object, choice.mState, AnimationSpeed(L));
    // State 0 means nothing was played, so the duration returned is 0 and a script does not wait
    // for an animation that never started.
    lua_pushnumber(L, choice.mState != 0 ? choice.mDuration : 0.0f);
    return 1;
}

int SetAnimationStateToPreAggroIdle(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
        return 0;
    const uint32_t state = WithAnimationRecord(
        *object, [](const OV::CharacterAnimation* record) { return OV::PreAggroIdleAnimationState(record); });
    if (state != 0)
        PlayState(*object, state, 1.0f);
    return 0;
}

// Only stores the state on the object and sends no message. It takes text alone: a light userdata
// id, which StateArgument would accept, has no text and stores 0.
int SetOverrideMoveAnimationState(lua_State* L)
{
    if (cGameObject* object = GetObjectFromArgument(L, 1))
    {
        const char* name = lua_tolstring(L, 2, nullptr);
        object->mOverrideMoveIdleAnimationState = name ? Zo::StdC::FNV1HashString8NoCase(name) : 0;
    }
    return 0;
}

int GetRandomAbilityAnimationState(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    uint32_t state = 0;
    if (object)
    {
        const int32_t n = LuaToInt32(L, 2);
        state = WithAnimationRecord(
            *object, [n](const OV::CharacterAnimation* record) { return OV::RandomAbilityAnimationState(record, n); });
    }
    // The state goes back as light userdata, the form StateArgument reads as an id, so a script
    // can hand it straight to SetAnimationState.
    lua_pushlightuserdata(L, HandleToLua(state));
    return 1;
}

// State 0 goes through PlayState like any other, so the object's last state becomes 0 and its play
// time is renewed.
int ResetAnimationState(lua_State* L)
{
    if (cGameObject* object = GetObjectFromArgument(L, 1))
        PlayState(*object, 0, 1.0f);
    return 0;
}

int ResetOverlayAnimationState(lua_State* L)
{
    if (const cGameObject* object = GetObjectFromArgument(L, 1))
        PlayOverlay(*object, 0);
    return 0;
}

int ResetOverrideMoveAnimationState(lua_State* L)
{
    if (cGameObject* object = GetObjectFromArgument(L, 1))
        object->mOverrideMoveIdleAnimationState = 0;
    return 0;
}

int SetGraphicsState(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
        return 0;
    // One clock reading serves both the stored start time and the message, so the two agree.
    const uint64_t now = NowMs();
    object->mGraphicsState = GetHandleFromArgument(L, 2);
    object->mGraphicsStateStartTimeMs = now;
    nSimMessages::SendSetObjectGfxState(object->mHandle, object->mGraphicsState, uint32_t(now), uint32_t(now >> 32));
    return 0;
}

// Changes the object's flag only; no message is sent from here.
int SetIsVisible(lua_State* L)
{
    if (cGameObject* object = GetObjectFromArgument(L, 1))
        object->mVisible = lua_toboolean(L, 2) != 0;
    return 0;
}

// The names scripts call. A new binding has to be listed here to be reachable; the count follows
// from the array's size.
const cLuaNamespaceEntry kEntries[] = {
    {"AddEffect", &AddEffect},
    {"RemoveEffect", &RemoveEffect},
    {"RemoveEffectIndex", &RemoveEffectIndex},
    {"SetAnimationState", &SetAnimationState},
    {"SetOverlayAnimationState", &SetOverlayAnimationState},
    {"SetAnimationStateToDeath", &SetAnimationStateToDeath},
    {"SetAnimationStateToAggro", &SetAnimationStateToAggro},
    {"SetAnimationStateToEnterPassiveIdle", &SetAnimationStateToEnterPassiveIdle},
    {"SetAnimationStateToPreAggroIdle", &SetAnimationStateToPreAggroIdle},
    {"SetOverrideMoveAnimationState", &SetOverrideMoveAnimationState},
    {"GetRandomAbilityAnimationState", &GetRandomAbilityAnimationState},
    {"ResetAnimationState", &ResetAnimationState},
    {"ResetOverlayAnimationState", &ResetOverlayAnimationState},
    {"ResetOverrideMoveAnimationState", &ResetOverrideMoveAnimationState},
    {"SetGraphicsState", &SetGraphicsState},
    {"SetIsVisible", &SetIsVisible},
};

} // namespace

const cLuaNamespaceEntry* GameObjectAnimationEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}

// Uses the same table name as the health bindings, so entry names have to stay distinct between
// the two lists.
void AddGameObjectAnimationNamespace()
{
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = GameObjectAnimationEntries(&count);
    AddSimulatorNamespace("nGameObject", entries, count);
}

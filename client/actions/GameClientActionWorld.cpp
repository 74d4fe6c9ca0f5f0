/*
 * Answers questions about the game world from the client's current state, and carries actions out
 * on simulator objects, creature models, the feedback and the game server session. Handles are
 * turned into simulator objects by Object at the time of the call, and the player queries ask
 * mClient for the local player each time, so a player or object that has gone is noticed at the
 * next call. A missing simulator, player, object or service gives a plain fallback such as 0,
 * false, -1 or no effect instead of an error. Missing graphics and UI are also logged through
 * Absent.
 */
#include "client/actions/GameClientActionWorld.h"

#include "client/game/GameClient.h"
#include "client/telemetry/GameTelemetry.h"
#include "client/actions/AgentSummary.h"
#include "client/animation/AnimationStateMachine.h"
#include "client/feedback/ClientFeedback.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/NeighbourServices.h"
#include "graphics/objects/IGameGraphics.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/rules/AbilityRecords.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/CombatData.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "src/online/GameServerMessages.h"
#include "src/online/OrvelOnline.h"

#include <cmath>
#include <cstring>

namespace {

enum : uint32_t
{
    kAbsentModels = 1u << 0,
    kAbsentUI = 1u << 3,
};

// The float's bit pattern, not its rounded value: 1.0f gives 0x3F800000. Copying the bytes avoids
// reading a float through an integer pointer, which the language does not allow.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

} // namespace

void cGameClientActionWorld::Absent(uint32_t bit, const char* what)
{
    // One bit per missing service lets a single line through. HasModel is asked for every summary
    // on each visuals update, so without this the log would fill up.
    if (mLogged & bit)
        return;
    mLogged |= bit;
    AppLog("GameClient: %s absent, skipped", what);
}

// Handle 0 means no object and is not looked up. Null is also the answer while the client has no
// simulator, so callers need only this one check.
cGameObject* cGameClientActionWorld::Object(uint32_t handle)
{
    cGameSimulator* simulator = mClient.GetSimulator();
    return simulator && handle ? simulator->FindObject(handle) : nullptr;
}

int64_t cGameClientActionWorld::NowMs()
{
    cGameSimulator* simulator = mClient.GetSimulator();
    // Without a simulator the time is 0, which a caller cannot tell from a simulation that has
    // just begun.
    return simulator ? int64_t(simulator->GetTimeMs64()) : 0;
}

int64_t cGameClientActionWorld::ServerToClientMs(int64_t serverMs)
{
    return cGameSimulator::ConvertServerTime(serverMs);
}

bool cGameClientActionWorld::IsReplayAttached()
{
    return mClient.IsReplayAttached();
}

bool cGameClientActionWorld::GetLocalPlayer(cActionPlayer& out)
{
    const cSimPlayer* player = mClient.GetLocalPlayer();
    if (!player)
        return false;
    // Resetting first leaves the defaults in whatever is not set below. When there is no player,
    // out is not touched at all.
    out = cActionPlayer();
    out.mIndex = player->mPlayerIndex;
    out.mCurrentDeck = player->mCurrentDeckIndex;
    out.mOverdriveReady = player->CanUseOverdrive();
    out.mOverdriveRunning = player->GetOverdriveState();
    return true;
}

bool cGameClientActionWorld::GetAbilitySlotState(int32_t slot)
{
    const cSimPlayer* player = mClient.GetLocalPlayer();
    return player && player->GetAbilitySlotState(slot);
}

uint32_t cGameClientActionWorld::GetSlotAbilityId(int32_t slot)
{
    const cSimPlayer* player = mClient.GetLocalPlayer();
    // Without a player the answer is kNoAbilityId, which FindAbility turns into null, so going
    // from slot to ability needs no check of its own in between.
    return player ? player->GetCreatureAbilityId(slot, -1) : kNoAbilityId;
}

uint32_t cGameClientActionWorld::GetSlotRank(int32_t slot)
{
    const cSimPlayer* player = mClient.GetLocalPlayer();
    return player ? player->GetAbilityRank(slot, -1) : 0;
}

int32_t cGameClientActionWorld::FindAbilitySlot(uint32_t abilityId)
{
    const cSimPlayer* player = mClient.GetLocalPlayer();
    return player ? player->FindAbilitySlot(abilityId, -1) : -1;
}

float cGameClientActionWorld::GetDeckCreatureHealth(int32_t deck)
{
    const cSimPlayer* player = mClient.GetLocalPlayer();
    return player ? player->GetDeckCreatureHealth(deck) : 0.0f;
}

// The meaning of word depends on type: an object handle for type 5, a deck position for every
// other type. -1 refuses; other results are 0 for an existing object or the deploy state as the
// player reports it.
int32_t cGameClientActionWorld::CheckActionPayload(uint32_t type, uint32_t word)
{
    const cSimPlayer* player = mClient.GetLocalPlayer();
    if (!player)
        return -1;
    if (type == 5)
        return Object(word) ? 0 : -1;
    // A swap: the deploy state of the deck position (1 cooling down, 2 swap disabled, 3 dead).
    if (word > 2)
        return -1;
    // The position is known to be 0 to 2 here, so the cast cannot turn a large word negative. A
    // state of 2 is returned as it is, while 4 or more becomes -1, the same answer as for a bad
    // position.
    const int32_t state = player->GetDeployState(int32_t(word));
    return state <= 3 ? state : -1;
}

uint32_t cGameClientActionWorld::GetLocalCreature()
{
    return mClient.GetLocalPlayerObjectId();
}

bool cGameClientActionWorld::ObjectExists(uint32_t handle)
{
    return Object(handle) != nullptr;
}

float cGameClientActionWorld::GetHitPoints(uint32_t handle)
{
    const cGameObject* object = Object(handle);
    return object ? Gameplay::GetHitPoints(object) : 0.0f;
}

float cGameClientActionWorld::GetManaPoints(uint32_t handle)
{
    const cGameObject* object = Object(handle);
    return object ? Gameplay::GetManaPoints(object) : 0.0f;
}

float cGameClientActionWorld::GetAttribute(uint32_t handle, int32_t index)
{
    cGameObject* object = Object(handle);
    // A negative index must be stopped before the cast, which would turn -1 into 4294967295.
    return object && object->mAttributeData && index >= 0
               ? Gameplay::GetAttributeValue(*object->mAttributeData, uint32_t(index))
               : 0.0f;
}

bool cGameClientActionWorld::IsPlayerControlled(uint32_t handle)
{
    const cGameObject* object = Object(handle);
    return object && object->IsPlayerControlled();
}

bool cGameClientActionWorld::HasLocomotion(uint32_t handle)
{
    const cGameObject* object = Object(handle);
    return object && object->mLocomotionData;
}

// This passes the handle straight to the graphics, without asking the simulator whether the object
// exists.
bool cGameClientActionWorld::HasModel(uint32_t handle)
{
    if (const IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        return graphics->HasCreatureModels(handle);
    Absent(kAbsentModels, "the creature models' graphics");
    return false;
}

bool cGameClientActionWorld::GetActionFlag(uint32_t handle)
{
    const cGameObject* object = Object(handle);
    return object && object->mActionFlag;
}

cAgentSummary* cGameClientActionWorld::GetSummary(uint32_t handle)
{
    cGameObject* object = Object(handle);
    // Null has two causes, no such object or an object that was given no summary;
    // cAgentSummary::HasDebuff accepts it as no debuff.
    return object ? static_cast<cAgentSummary*>(object->mAgentSummary) : nullptr;
}

uint32_t cGameClientActionWorld::GetInteractionAbility(uint32_t handle)
{
    const cGameObject* object = Object(handle);
    return object ? object->mInteractableState : 0;
}

void cGameClientActionWorld::FillRecordHeader(uint32_t handle, nOrvelNet::sActionHeader& header)
{
    const cGameObject* object = Object(handle);
    // The header keeps what the caller put in it when the object is gone, so its fields need
    // values beforehand.
    if (!object)
        return;
    header.mCreatureState = object->mInputSyncStamp;
    // The transform is seven floats as raw bits: the position in 0 to 2, then the orientation
    // quaternion in 3 to 6 with w last.
    header.mTransform[0] = Bits(object->mPosition.x);
    header.mTransform[1] = Bits(object->mPosition.y);
    header.mTransform[2] = Bits(object->mPosition.z);
    header.mTransform[3] = Bits(object->mOrientation.x);
    header.mTransform[4] = Bits(object->mOrientation.y);
    header.mTransform[5] = Bits(object->mOrientation.z);
    header.mTransform[6] = Bits(object->mOrientation.w);
}

uint32_t cGameClientActionWorld::GetNetworkId(uint32_t handle)
{
    // Client objects are made under the handles the game server names.
    return handle;
}

// Without the object, out is left as it was, so the caller must fill it first or know that the
// object exists.
void cGameClientActionWorld::GetPosition(uint32_t handle, float out[3])
{
    if (const cGameObject* object = Object(handle))
    {
        out[0] = object->mPosition.x;
        out[1] = object->mPosition.y;
        out[2] = object->mPosition.z;
    }
}

const OV::ability* cGameClientActionWorld::FindAbility(uint32_t abilityId)
{
    // Both 0 and kNoAbilityId stand for no ability and are answered without a search of the global
    // data.
    return abilityId == kNoAbilityId || abilityId == 0 ? nullptr : OV::TarnGlobalData::FindAbility(abilityId);
}

bool cGameClientActionWorld::IsInRange(const OV::ability& ability, uint32_t creature, uint32_t target,
                                       const float point[3], int32_t slot)
{
    // Distance from the creature to the target object (or the point) against the slot's range;
    // no range means no limit.
    const cGameObject* user = Object(creature);
    // A creature that cannot be found does not fail the range check.
    if (!user)
        return true;
    // Slots 0 to 7 have their own range; a slot outside that, such as -1, uses the range of slot
    // 1.
    float range = (slot >= 0 && slot < 8) ? ability.mRange[slot] : ability.mRange[1];
    // Slots 2 to 7 with a range of exactly 0 borrow the range of slot 1. With mRange[3] at 0 and
    // mRange[1] at 10, slot 3 reaches 10. Slot 0 does not borrow.
    if (slot > 1 && slot < 8 && range == 0.0f)
        range = ability.mRange[1];
    if (range <= 0.0f && (ability.mDescriptors & 1u))
        range = GetGlobalDefaultRange();
    if (range <= 0.0f)
        return true;
    // The point is read even when a target is given, so it must not be null. The position of a
    // target that is found then replaces it.
    float to[3] = {point[0], point[1], point[2]};
    if (const cGameObject* other = Object(target))
        GetPosition(other->mHandle, to);
    const float dx = to[0] - user->mPosition.x, dy = to[1] - user->mPosition.y, dz = to[2] - user->mPosition.z;
    // Comparing squares saves the root, and the edge counts as inside: an offset of (6, 8, 0)
    // gives 100 against 10 * 10. The distance runs between the two positions, without regard to
    // the objects' sizes.
    return dx * dx + dy * dy + dz * dz <= range * range;
}

float cGameClientActionWorld::GetManaCost(const OV::ability&, uint32_t, uint32_t)
{
    // The cost rule comes with the ability rules; until then nothing costs mana.
    return 0.0f;
}

float cGameClientActionWorld::GetGlobalDefaultRange()
{
    return 0.0f;
}

// The test is exact and needs all three coordinates to be zero, so the world origin itself cannot
// be told from no point.
bool cGameClientActionWorld::IsNullPoint(const float point[3])
{
    return point[0] == 0.0f && point[1] == 0.0f && point[2] == 0.0f;
}

bool cGameClientActionWorld::IsPointerTracking()
{
    Absent(kAbsentUI, "the game UI's pointer tracking and slot marks");
    return false;
}

void cGameClientActionWorld::GetPointerFraction(float& x, float& y)
{
    x = 0.5f;
    y = 0.5f;
}

void cGameClientActionWorld::SendAction(const nOrvelNet::sActionHeader& header, uint32_t networkId,
                                        const uint8_t* payload, size_t length)
{
    // Without an online service or an open session the record is dropped, and the caller gets no
    // sign of it.
    nOrvelNet::cOrvelOnline* online = nOrvelNet::cOrvelOnline::Get();
    if (nOrvelNet::IGameServerTransport* session = online ? online->GetSessionTransport() : nullptr)
        nOrvelNet::SendActionCommand(*session, header, networkId, payload, length);
}

void cGameClientActionWorld::RaiseFeedbackEvent(uint32_t eventId)
{
    if (cClientFeedback* feedback = cClientFeedback::Find())
        feedback->HandleFeedbackEvent(eventId, nullptr);
}

void cGameClientActionWorld::LogTelemetry(const char* name, const char* data, int32_t value)
{
    TelemetryLogEventWithDataAndValue(name, data, value);
}

const char* cGameClientActionWorld::GetAbilityName(uint32_t abilityId)
{
    const OV::ability* ability = FindAbility(abilityId);
    // An unknown ability gives an empty string rather than null.
    return ability ? ability->mNamespace : "";
}

void cGameClientActionWorld::MarkSlotUsed(int32_t)
{
    // This shares its bit and text with IsPointerTracking, so whichever is called first writes the
    // one log line for both.
    Absent(kAbsentUI, "the game UI's pointer tracking and slot marks");
}

void cGameClientActionWorld::MoveTo(uint32_t handle, const float point[3], uint32_t flags)
{
    // The move order toward the point, its movement flags added to the order's own; an object
    // without locomotion takes nothing.
    cGameObject* object = Object(handle);
    // The null check on mLocomotionData has to come first, because the flags are written through
    // that pointer after the order.
    if (!object || !point || !object->mLocomotionData)
        return;
    cLocomotionData::MoveToPoint(object, {point[0], point[1], point[2]});
    // The flags are or-ed in after the order is placed, so they add to those the order left: 1 on
    // top of 4 gives 5.
    object->mLocomotionData->mGoalFlags |= flags;
}

void cGameClientActionWorld::StopMovement(uint32_t handle)
{
    if (cGameObject* object = Object(handle))
        object->mLinearVelocity = {0.0f, 0.0f, 0.0f};
}

void cGameClientActionWorld::TurnToward(uint32_t handle, const float point[3])
{
    cGameObject* object = Object(handle);
    if (!object)
        return;
    // Only the horizontal offset matters. A point straight above or below gives no direction, and
    // the object then keeps its orientation.
    const float dx = point[0] - object->mPosition.x, dy = point[1] - object->mPosition.y;
    if (dx == 0.0f && dy == 0.0f)
        return;
    // Forward is +y: a turn about z by atan2(-dx, dy).
    const float half = 0.5f * std::atan2(-dx, dy);
    // A turn about z as a unit quaternion, which takes the sine and cosine of half the angle. For
    // a point toward +x, atan2(-1, 0) is -90 degrees, so half is -45 and the result is about (0,
    // 0, -0.707, 0.707). Any earlier tilt is replaced.
    object->mOrientation = {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

void cGameClientActionWorld::MoveIntoRange(uint32_t handle, uint32_t target, const float point[3], float range,
                                          uint32_t flagA, uint32_t flagB)
{
    // Toward the target object when there is one (the flags: hold the mover at the end, report
    // its partial goal), else toward the point; either stops within the range.
    cGameObject* object = Object(handle);
    if (!object || !object->mLocomotionData)
        return;
    // A target handle that finds no object falls through to the point, and if that is null too, no
    // order is given.
    if (cGameObject* other = Object(target))
        cLocomotionData::MoveToObject(object, other, range, flagA != 0, flagB != 0);
    else if (point)
        cLocomotionData::MoveToPointWithinRange(object, {point[0], point[1], point[2]}, range);
}

void cGameClientActionWorld::PlayAnimation(uint32_t handle, uint32_t stateId, bool interrupt, float speed)
{
    // The state machine's request on every creature model of the object (0 stops the main slot).
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->PlayAnimationOnModels(handle, stateId, interrupt ? 1 : 0, speed);
    else
        Absent(kAbsentModels, "the creature models' graphics");
}

uint32_t cGameClientActionWorld::GetWarmupState(uint32_t abilityId, uint32_t caster, uint32_t target,
                                                const float point[3], int32_t slot, uint32_t combatTarget)
{
    // The ability script's warm-up data for this use, asked with the slot and the combat target
    // where the server asks with the rank and the animation index; 0 without a script.
    const OV::ability* ability = FindAbility(abilityId);
    if (!ability)
        return 0;
    // A caller may pass no point; the ability rules then get the origin instead of a null pointer.
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    return Gameplay::GetAbilityWarmupData(*ability, caster, target, point ? point : zero, slot,
                                          int32_t(combatTarget));
}

bool cGameClientActionWorld::IsWarmupState(uint32_t stateId, uint32_t)
{
    // Meta states are resolved per creature model; without models only plain states count.
    const AnimationStateMachine* machine = mClient.GetAnimationStateMachine();
    // A missing state machine or an unknown state id counts as no warm-up.
    const AnimState* state = machine ? machine->FindAnimState(stateId) : nullptr;
    return state && state->isWarmup;
}

void cGameClientActionWorld::SetModelStatusEffect(uint32_t handle, int32_t modelSlot, uint32_t effect)
{
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->SetModelStatusEffect(handle, modelSlot, effect);
    else
        Absent(kAbsentModels, "the creature models' graphics");
}

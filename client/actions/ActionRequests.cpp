/*
 * Turns the local player's commands into action records, sends them to the game server and applies
 * them to the local creature. A request is checked first, and a negative result refuses it;
 * otherwise it is kept in one of three slots (ability, generic action, move), where a newer
 * request replaces the older. PumpActionRequests sends a pending slot once and applies it locally
 * as soon as its check allows, so a waiting request needs further pumps to finish. Applied records
 * pass through their stored form into ApplyActionEvent, which also takes the simulator's records.
 * The world, the current request object and the sequence counter are shared by the whole process,
 * and the world must be set before requests can succeed.
 */
#include "client/actions/ActionRequests.h"

#include "client/actions/AgentSummary.h"
#include "client/actions/IActionWorld.h"
#include "client/actions/LocalAbilityState.h"

#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/core/SimPlayer.h"
#include "src/online/GameServerMessages.h"

#include <cstring>

namespace {

// Both pointers are borrowed: nothing here deletes them, so their owner must reset them to null
// before the objects go away.
cActionRequests* gCurrent = nullptr;
IActionWorld* gWorld = nullptr;
uint8_t gSequence = 0;

// About 0.000015. CheckAbilityUse ignores silence values up to this size, while the other checks
// compare against exactly zero.
constexpr float kSilenceEpsilon = 1.0f / 65536.0f;

// The longest remaining time for which a request may wait in its slot instead of being refused;
// the basic attack in slot 0 has its own limit.
int64_t WaitLimit(int32_t slot)
{
    return slot == 0 ? cActionRequests::kBasicWaitLimitMs : cActionRequests::kWaitLimitMs;
}

// A creature without a summary counts as unlocked.
int64_t ActionLock(IActionWorld& world, uint32_t creature)
{
    const cAgentSummary* summary = world.GetSummary(creature);
    return summary ? summary->ActionLockRemaining(world.NowMs()) : 0;
}

} // namespace

IActionWorld* GetActionWorld()
{
    return gWorld;
}

void SetActionWorld(IActionWorld* world)
{
    gWorld = world;
}

cActionRequests* cActionRequests::GetCurrent()
{
    return gCurrent;
}

void cActionRequests::SetCurrent(cActionRequests* requests)
{
    gCurrent = requests;
}

// Skips 0 when the byte wraps, so 255 is followed by 1. Move records carry 0, which keeps them
// apart from numbered requests. Numbers repeat after 255 requests.
uint8_t cActionRequests::NextSequence()
{
    if (++gSequence == 0)
        gSequence = 1;
    return gSequence;
}

void cActionRequests::SetSequenceForTest(uint8_t value)
{
    gSequence = value;
}

IActionWorld* cActionRequests::World() const
{
    return gWorld;
}

// True also guarantees that a world is set, which lets callers use the world pointer without
// testing it. The handle is written even when the result is false, for example for a dead
// creature.
bool cActionRequests::LivingCreature(uint32_t& creature)
{
    IActionWorld* world = World();
    creature = world ? world->GetLocalCreature() : 0;
    return creature != 0 && world->ObjectExists(creature) && world->GetHitPoints(creature) > 0.0f;
}

// Checks.

int32_t cActionRequests::CanUseAbility(int32_t slot, const float targetPoint[3], uint32_t targetObject)
{
    // Hard obstacles return at once, while passing ones only change the result and let the later
    // checks run. A later kWait therefore replaces an earlier kApproach, and any refusal further
    // down wins over both. The pump repeats this check until the pending ability can be applied.
    IActionWorld* world = World();
    if (!world)
        return kNoCreature;
    cActionPlayer player;
    const bool hasPlayer = world->GetLocalPlayer(player);
    if (hasPlayer && !world->GetAbilitySlotState(slot))
        return kSlotLocked;
    uint32_t creature = 0;
    if (!LivingCreature(creature))
        return kNoCreature;
    const uint32_t abilityId = hasPlayer ? world->GetSlotAbilityId(slot) : kNoAbilityId;
    const OV::ability* ability = world->FindAbility(abilityId);

    int32_t result = kAllowed;
    if (ability && !world->IsInRange(*ability, creature, targetObject, targetPoint, slot))
    {
        // Walking into range is no option for a creature that cannot move, so the request is
        // refused instead of becoming an approach.
        if (CanMove() < 0)
            return kCannotMove;
        result = kApproach;
    }
    // Slots 6 to 8 stand for deck creatures 0 to 2, so slot 7 looks at deck creature 1. The
    // creature currently in play is exempt from the health test.
    if (slot >= 6 && slot <= 8 && hasPlayer && player.mCurrentDeck != slot - 6 &&
        world->GetDeckCreatureHealth(slot - 6) <= 0.0f)
        return kNoCharge;
    if (const int64_t lock = ActionLock(*world, creature); lock > 0)
    {
        if (lock > kWaitLimitMs)
            return kBusy;
        result = kWait;
    }
    // Silence makes the request wait here, unlike in CheckAbilityUse, where it refuses. Slot 0 is
    // exempt.
    if (world->GetAttribute(creature, kAttrSilence) > 0.0f && slot != 0)
        result = kWait;
    if (world->GetAttribute(creature, kAttrMindControlled) > 0.0f)
        return kMindControlled;
    if (ability && world->GetManaCost(*ability, creature, world->GetSlotRank(slot)) > world->GetManaPoints(creature))
        return kNoMana;
    cLocalAbilityState* state = cLocalAbilityState::GetCurrent();
    if (state && ability)
        if (const int64_t left = state->GetCooldownRemaining(abilityId); left > 0)
        {
            // A cooldown that ends within the slot's limit lets the player press early: the
            // request is queued and applied once the time is up.
            if (left > WaitLimit(slot))
                return kCoolingDown;
            result = kWait;
        }
    if (state)
    {
        bool forbidsMoving = false;
        if (const int64_t busy = state->BusyRemaining(forbidsMoving); busy > 0)
        {
            if (busy > WaitLimit(slot))
                return kBusy;
            result = kWait;
        }
    }
    // The band matters only for a use without a target object.
    if (targetObject == 0 && IsPointerInBorderBand())
        return kBorderBand;
    return result;
}

// Checks the movement of the local creature. Being immobilized or mind controlled refuses at once,
// whereas a short action lock makes the move wait.
int32_t cActionRequests::CanMove()
{
    IActionWorld* world = World();
    uint32_t creature = 0;
    if (!LivingCreature(creature))
        return kNoCreature;
    int32_t result = kAllowed;
    if (const int64_t lock = ActionLock(*world, creature); lock > 0)
    {
        if (lock > kWaitLimitMs)
            return kBusy;
        result = kWait;
    }
    if (world->GetAttribute(creature, kAttrImmobilized) > 0.0f)
        return kBusy;
    if (world->GetAttribute(creature, kAttrMindControlled) > 0.0f)
        return kMindControlled;
    if (cLocalAbilityState* state = cLocalAbilityState::GetCurrent())
    {
        bool forbidsMoving = false;
        if (const int64_t busy = state->BusyRemaining(forbidsMoving); busy > 0)
        {
            // Over the limit the move is refused whatever the running ability allows. Below it,
            // the move waits only if that ability forbids moving; otherwise it may go ahead during
            // the use.
            if (busy > kWaitLimitMs)
                return kBusy;
            if (forbidsMoving)
                result = kWait;
        }
    }
    return result;
}

// Checks a generic action. Swapping creatures and object actions are decided by the world from the
// first payload word and return before the living-creature test, so a dead creature does not block
// them.
int32_t cActionRequests::CanDoAction(uint32_t type, const uint8_t* payload, size_t length)
{
    IActionWorld* world = World();
    if (!world)
        return kRefused;
    cActionPlayer player;
    const bool hasPlayer = world->GetLocalPlayer(player);
    if (type == ActionRecord::kSwapCreature || type == ActionRecord::kObjectAction)
    {
        // The length must be tested before the payload's first four bytes are read.
        if (!hasPlayer || !payload || length < 4)
            return kRefused;
        switch (world->CheckActionPayload(type, ActionRecord::ReadU32(payload)))
        {
        case 0:
            return kAllowed;
        case 1:
            world->RaiseFeedbackEvent(kEventSwapRefused1);
            return kRefused;
        case 2:
            world->RaiseFeedbackEvent(kEventSwapRefused2);
            return kRefused;
        case 3:
            world->RaiseFeedbackEvent(kEventSwapRefused3);
            return kRefused;
        default:
            return kRefused;
        }
    }
    uint32_t creature = 0;
    if (!LivingCreature(creature))
        return kNoCreature;
    int32_t result = kAllowed;
    if (const int64_t lock = ActionLock(*world, creature); lock > 0)
    {
        if (lock > kWaitLimitMs)
            return kBusy;
        result = kWait;
    }
    if (world->GetAttribute(creature, kAttrMindControlled) > 0.0f)
        return kMindControlled;
    if (type == ActionRecord::kOverdrive && hasPlayer && !player.mOverdriveReady)
    {
        // An overdrive already running is refused silently; the event is for one that is not
        // charged yet.
        if (!player.mOverdriveRunning)
            world->RaiseFeedbackEvent(kEventOverdriveNotReady);
        return kRefused;
    }
    if (cLocalAbilityState* state = cLocalAbilityState::GetCurrent())
    {
        bool forbidsMoving = false;
        if (const int64_t busy = state->BusyRemaining(forbidsMoving); busy > 0)
        {
            if (busy > kWaitLimitMs)
                return kCoolingDown;
            result = kWait;
        }
    }
    return result;
}

// The strict check for a given user and rank: it never answers with a wait, so even 1 ms of
// cooldown refuses. Cooldown and mana are tested only for player-controlled users. Range comes
// last, so kApproach means that nothing but distance stands in the way.
int32_t cActionRequests::CheckAbilityUse(uint32_t abilityId, uint32_t user, uint32_t target,
                                         const float targetPoint[3], uint32_t rank)
{
    IActionWorld* world = World();
    const OV::ability* ability = world ? world->FindAbility(abilityId) : nullptr;
    if (!ability)
        return kNoDefinition;
    if (rank < 1 || rank > 8)
        return kBadRank;
    const bool playerCreature = world->IsPlayerControlled(user);
    // A user that is not player controlled gets slot -1, which skips the deck tests but is still
    // subject to silence, since only slot 0 is exempt.
    const int32_t slot = playerCreature ? world->FindAbilitySlot(abilityId) : -1;
    if (slot >= 6 && slot <= 8)
    {
        if (world->GetDeckCreatureHealth(slot - 6) <= 0.0f)
            return kNoCharge;
        if (!world->GetAbilitySlotState(slot))
            return kSlotLocked;
    }
    // The basic attack (slot 0) is never silenced.
    if (world->GetAttribute(user, kAttrSilence) > kSilenceEpsilon && slot != 0)
        return kSilenced;
    if (playerCreature)
    {
        cLocalAbilityState* state = cLocalAbilityState::GetCurrent();
        if (state && state->GetCooldownRemaining(abilityId) >= 1)
            return kCoolingDown;
        if (world->GetManaCost(*ability, user, rank) > world->GetManaPoints(user))
            return kNoMana;
    }
    if (!world->IsInRange(*ability, user, target, targetPoint, slot))
        return ability->mShouldPursue ? kApproach : kCannotMove;
    return kAllowed;
}

// A lighter test than CanUseAbility: it looks at mana, deck creature health and silence, and
// leaves out cooldown, locks and range. Without a local creature the slot counts as usable.
bool cActionRequests::IsAbilitySlotUsable(int32_t slot)
{
    IActionWorld* world = World();
    const uint32_t creature = world ? world->GetLocalCreature() : 0;
    if (!creature)
        return true;
    cActionPlayer player;
    const bool hasPlayer = world->GetLocalPlayer(player);
    if (hasPlayer)
        if (const OV::ability* ability = world->FindAbility(world->GetSlotAbilityId(slot)))
            if (world->GetManaCost(*ability, creature, world->GetSlotRank(slot)) > world->GetManaPoints(creature))
                return false;
    if (slot >= 6 && slot <= 8 && hasPlayer && player.mCurrentDeck != slot - 6 &&
        world->GetDeckCreatureHealth(slot - 6) <= 0.0f)
        return false;
    return !(world->GetAttribute(creature, kAttrSilence) > 0.0f && slot != 0);
}

bool cActionRequests::CanSwapCreature()
{
    IActionWorld* world = World();
    const uint32_t creature = world ? world->GetLocalCreature() : 0;
    if (!creature)
        return true;
    return !(world->GetAttribute(creature, kAttrSwapDisabled) > 0.0f || world->GetAttribute(creature, kAttrSilence) > 0.0f);
}

bool cActionRequests::CanActNow()
{
    uint32_t creature = 0;
    if (!LivingCreature(creature))
        return false;
    IActionWorld* world = World();
    // LivingCreature has succeeded, so the world is known to be set.
    return !(world->GetAttribute(creature, kAttrMindControlled) > 0.0f) && ActionLock(*world, creature) <= 0;
}

bool cActionRequests::IsLocalCreatureBusy()
{
    IActionWorld* world = World();
    const uint32_t creature = world ? world->GetLocalCreature() : 0;
    if (creature && ActionLock(*world, creature) > 0)
        return true;
    bool forbidsMoving = false;
    cLocalAbilityState* state = cLocalAbilityState::GetCurrent();
    // The order matters: BusyRemaining fills forbidsMoving, which is read only after the call. A
    // use that allows moving does not count as busy.
    return state && state->BusyRemaining(forbidsMoving) > 0 && forbidsMoving;
}

bool cActionRequests::IsPointerInBorderBand()
{
    IActionWorld* world = World();
    if (!world || !world->IsPointerTracking())
        return false;
    // The start values are the centre of the screen, which lies outside the band.
    float x = 0.5f, y = 0.5f;
    world->GetPointerFraction(x, y);
    // The margins are uneven: 10% at both ends of x, 15% at the low end of y and 20% at the high
    // end. A pointer at (0.50, 0.82) is in the band, one at (0.12, 0.50) is not.
    return x < 0.10f || x > 0.90f || y < 0.15f || y > 0.80f;
}

// Requests.

int32_t cActionRequests::RequestUseAbility(int32_t slot, const float aimPoint[3], const float targetPoint[3],
                                           uint32_t targetObject, uint32_t value, uint32_t mode, bool commit)
{
    // Runs the check, reports the outcome to the player and, when it is not refused, fills the
    // ability slot and pumps.
    int32_t r = CanUseAbility(slot, targetPoint, targetObject);
    // Without commit, a use that would go ahead is turned into kTestOnly, which has a feedback
    // event of its own.
    if (!commit && (r == kAllowed || r == kApproach))
        r = kTestOnly;
    ReportActionResult(ActionRecord::kAbilityLow, slot, r);
    if (r < 0)
        return r;
    if (mAbility.mPending && mAbility.mSlot != 0 && slot == 0)
        return kCoolingDown; // the basic attack never replaces a pending special ability
    // Starting from a fresh slot drops the previous request's sent and cancel marks; a leftover
    // sent mark would keep this request from reaching the server.
    mAbility = AbilitySlot();
    mAbility.mPending = true;
    mAbility.mSequence = NextSequence();
    mAbility.mSlot = slot;
    std::memcpy(mAbility.mAim, aimPoint, sizeof mAbility.mAim);
    std::memcpy(mAbility.mPoint, targetPoint, sizeof mAbility.mPoint);
    mAbility.mTarget = targetObject;
    mAbility.mValue = value;
    mAbility.mMode = mode;
    IActionWorld* world = World();
    cActionPlayer player;
    if (r == kAllowed && world && world->GetLocalPlayer(player))
    {
        const char* name = world->GetAbilityName(world->GetSlotAbilityId(slot));
        world->LogTelemetry("TARN_local_USE_ABILITY", name ? name : "", slot);
    }
    // Pumps even when the result is a wait, so the server can receive the request at once while
    // the local use is held back. RequestMove and RequestAction pump only when allowed.
    PumpActionRequests();
    return r;
}

int32_t cActionRequests::RequestMove(const float targetPoint[3], uint32_t value)
{
    const int32_t r = CanMove();
    ReportActionResult(ActionRecord::kMoveTo, 0, r);
    if (r < 0)
        return r;
    mMove = MoveSlot();
    mMove.mPending = true;
    std::memcpy(mMove.mPoint, targetPoint, sizeof mMove.mPoint);
    mMove.mValue = value;
    // A move order replaces an ability that has not been applied yet. A refused move returns
    // earlier and leaves that ability pending.
    mAbility.mPending = false;
    if (r == kAllowed)
        PumpActionRequests();
    return r;
}

// Queues a stop in the move slot, replacing any pending move, without checking whether the
// creature can move. It does not pump; the record goes out with the next pump.
int32_t cActionRequests::RequestStop(bool alreadySent)
{
    IActionWorld* world = World();
    const uint32_t creature = world ? world->GetLocalCreature() : 0;
    if (!creature)
        return kNoDefinition;
    mMove = MoveSlot();
    mMove.mPending = true;
    // With this set, the pump skips the send and only stops the creature locally.
    mMove.mSent = alreadySent;
    mMove.mStop = true;
    world->GetPosition(creature, mMove.mPoint);
    return kAllowed;
}

// Reuses the ability slot with its number, so the cancel record names the request it ends.
// Clearing the sent mark makes the pump send again even if the ability itself has already gone
// out.
int32_t cActionRequests::CancelAbility()
{
    mAbility.mPending = true;
    mAbility.mSent = false;
    mAbility.mCancel = true;
    return kAllowed;
}

int32_t cActionRequests::RequestAction(uint32_t type, const void* payload, size_t length)
{
    // The slot holds 64 bytes, and the type's payload must be complete.
    if (length > ActionRecord::kMaxPayload || length < ActionRecord::PayloadSize(type) || (length && !payload))
        return kRefused;
    const auto* bytes = static_cast<const uint8_t*>(payload);
    const int32_t r = CanDoAction(type, bytes, length);
    ReportActionResult(type, 0, r);
    if (r < 0)
        return r;
    IActionWorld* world = World();
    cActionPlayer player;
    // Overdrive also needs a local player and must not be running already.
    if (type == ActionRecord::kOverdrive && (!world || !world->GetLocalPlayer(player) || player.mOverdriveRunning))
        return kSlotLocked;
    mGeneric = GenericSlot();
    mGeneric.mPending = true;
    mGeneric.mSequence = NextSequence();
    mGeneric.mType = type;
    // Bounded by the length test at the top. The guard avoids a memcpy from a null payload when
    // the length is 0.
    if (length)
        std::memcpy(mGeneric.mPayload, bytes, length);
    mGeneric.mLength = length;
    if (r == kAllowed)
        PumpActionRequests();
    return r;
}

int32_t cActionRequests::RequestObjectAction(uint32_t objectHandle)
{
    uint8_t payload[4];
    ActionRecord::WriteU32(payload, objectHandle);
    return RequestAction(ActionRecord::kObjectAction, payload, sizeof payload);
}

// The game server's answers.

void cActionRequests::SetCombatTarget(uint8_t sequence, int32_t target)
{
    // A target of -1 keeps the current combat target; other values replace it, and later ability
    // records carry the new one.
    if (target != -1)
        mCombatTarget = target;
    // The answer frees the slot only if its number matches, so a late answer to a replaced request
    // cannot drop the newer one.
    if (mAbility.mPending && mAbility.mSequence == sequence)
    {
        mLastAbility = mAbility;
        mAbility.mPending = false;
    }
}

void cActionRequests::EndAbilityRequest(uint8_t sequence, int32_t target)
{
    // Here every negative target keeps the old one. Unlike SetCombatTarget, ending a request does
    // not record it as the last ability.
    if (target >= 0)
        mCombatTarget = target;
    if (mAbility.mSequence == sequence)
        mAbility.mPending = false;
}

// Pump.

bool cActionRequests::AbilityGateOpens(int32_t slot, bool cancel, int64_t now)
{
    // Limits repeated sends of the same slot; another slot passes at once. With a send at time t,
    // the same slot is held up to and including t + kSendGateMs. An open gate also records the
    // send, so call this only when the record will really go out.
    if (mAbilitySendKnown && now - mLastAbilitySend <= kSendGateMs && slot == mLastAbilitySendSlot)
    {
        if (!cancel)
            return false;
        // A cancel passes a closed gate and forgets the last send, so the next use of the slot is
        // not held back either.
        mAbilitySendKnown = false;
        mLastAbilitySend = 0;
        return true;
    }
    mAbilitySendKnown = true;
    mLastAbilitySend = now;
    mLastAbilitySendSlot = slot;
    return true;
}

// Works like the ability gate, but with one time shared by moves and stops. A stop goes through a
// closed gate and clears it, so a move right after the stop can be sent immediately.
bool cActionRequests::MoveGateOpens(bool stop, int64_t now)
{
    if (!mMoveSendKnown || now - mLastMoveSend > kSendGateMs)
    {
        mMoveSendKnown = true;
        mLastMoveSend = now;
        return true;
    }
    if (!stop)
        return false;
    mMoveSendKnown = false;
    mLastMoveSend = 0;
    return true;
}

// Fills a record with the creature's present state and transform and a payload cut to 64 bytes.
// Without a local creature, type, number and payload are still filled, the creature stays 0 and
// the result is false.
bool cActionRequests::BuildRecord(uint8_t type, uint8_t sequence, const uint8_t* payload, size_t length,
                                  ActionRecord::cRecord& out)
{
    IActionWorld* world = World();
    const uint32_t creature = world ? world->GetLocalCreature() : 0;
    out = ActionRecord::cRecord();
    out.mType = type;
    out.mSequence = sequence;
    if (creature)
    {
        nOrvelNet::sActionHeader header;
        world->FillRecordHeader(creature, header);
        out.mCreatureState = header.mCreatureState;
        std::memcpy(out.mTransform, header.mTransform, sizeof out.mTransform);
    }
    out.mCreature = creature;
    const size_t size = length < ActionRecord::kMaxPayload ? length : ActionRecord::kMaxPayload;
    if (payload && size)
        std::memcpy(out.mPayload, payload, size);
    out.mPayloadLength = size;
    return creature != 0;
}

// The pump builds this record anew for the send and for the local use. If the two happen in
// different pumps, the transform and the combat target are those of each moment.
ActionRecord::cRecord cActionRequests::AbilityRecord()
{
    ActionRecord::cRecord record;
    uint8_t payload[ActionRecord::kMaxPayload] = {};
    // A cancel keeps this type and sends its 24 payload bytes as zeros.
    uint8_t type = ActionRecord::kCancelAbility;
    if (!mAbility.mCancel)
    {
        // Slot 4 still gives kAbilityLow, slot 5 gives kAbilityHigh; both types share one payload
        // layout.
        type = mAbility.mSlot < 5 ? ActionRecord::kAbilityLow : ActionRecord::kAbilityHigh;
        ActionRecord::cAbilityPayload ability;
        ability.mTarget = mAbility.mTarget;
        std::memcpy(ability.mAim, mAbility.mAim, sizeof ability.mAim);
        std::memcpy(ability.mPoint, mAbility.mPoint, sizeof ability.mPoint);
        ability.mSlot = mAbility.mSlot;
        ability.mValue = mAbility.mValue;
        ability.mModeIsOne = mAbility.mMode == 1 ? 1 : 0;
        ability.mCombatTarget = uint32_t(mCombatTarget);
        ActionRecord::WriteAbility(payload, ability);
    }
    BuildRecord(type, mAbility.mSequence, payload, ActionRecord::PayloadSize(type),
                                                    record);
    return record;
}

// A stop sends 24 zero bytes, so the position saved by RequestStop is not part of the record.
// Moves go out with flags 0.
ActionRecord::cRecord cActionRequests::MoveRecord()
{
    ActionRecord::cRecord record;
    uint8_t payload[ActionRecord::kMaxPayload] = {};
    const uint8_t type = mMove.mStop ? ActionRecord::kStop : ActionRecord::kMoveTo;
    if (!mMove.mStop)
    {
        ActionRecord::cMovePayload move;
        std::memcpy(move.mPoint, mMove.mPoint, sizeof move.mPoint);
        move.mValue = mMove.mValue;
        ActionRecord::WriteMove(payload, move);
    }
    BuildRecord(type, 0, payload, ActionRecord::PayloadSize(type), record);
    return record;
}

ActionRecord::cRecord cActionRequests::GenericRecord()
{
    ActionRecord::cRecord record;
    const size_t size = ActionRecord::PayloadSize(mGeneric.mType);
    // A type with a known payload size is cut to that size, so an object action carries 4 bytes
    // even if more were handed in. Other types keep the length they were given.
    BuildRecord(uint8_t(mGeneric.mType), mGeneric.mSequence, mGeneric.mPayload,
                                                    size ? size : mGeneric.mLength, record);
    return record;
}

void cActionRequests::Send(const ActionRecord::cRecord& record)
{
    IActionWorld* world = World();
    // With a replay attached nothing is sent, yet the pump still marks the request as sent and
    // goes on to apply it locally.
    if (!world || world->IsReplayAttached())
        return;
    const nOrvelNet::sActionHeader header = ActionRecord::ToHeader(record);
    // The record holds the local handle, which the server does not share, so the network id is
    // passed beside the header.
    world->SendAction(header, world->GetNetworkId(record.mCreature), record.mPayload, record.mPayloadLength);
}

// Goes through the stored bytes so that local requests and simulator records are handled by the
// same code.
void cActionRequests::ApplyLocally(const ActionRecord::cRecord& record)
{
    uint8_t bytes[ActionRecord::kHeaderSize + ActionRecord::kMaxPayload];
    const size_t length = ActionRecord::Store(record, bytes);
    ApplyActionEvent(bytes, length);
}

void cActionRequests::PumpActionRequests()
{
    IActionWorld* world = World();
    if (!world)
        return;
    const int64_t now = world->NowMs();

    // An ability aimed at an object that is gone or dead is dropped, even if it was already sent.
    // A cancel stays, because it does not depend on the target.
    if (mAbility.mPending && !mAbility.mCancel && mAbility.mTarget != 0 &&
        (!world->ObjectExists(mAbility.mTarget) || world->GetHitPoints(mAbility.mTarget) <= 0.0f))
        mAbility.mPending = false;
    // Overdrive may have lost its readiness while it waited; the request is then dropped, not kept
    // for the next charge.
    if (mGeneric.mPending && mGeneric.mType == ActionRecord::kOverdrive)
    {
        cActionPlayer player;
        if (!world->GetLocalPlayer(player) || !player.mOverdriveReady)
            mGeneric.mPending = false;
    }

    if (mAbility.mPending)
    {
        // The sent mark is tested first because asking the gate also records a send time.
        if (!mAbility.mSent && AbilityGateOpens(mAbility.mSlot, mAbility.mCancel, now))
        {
            Send(AbilityRecord());
            mAbility.mSent = true;
        }
        // While the gate holds back the send, the local use waits too, so the creature never acts
        // ahead of the message.
        if (mAbility.mSent)
        {
            // A cancel needs no check. For the rest, a wait or a refusal leaves the request
            // pending and the check runs again at the next pump.
            const int32_t r = mAbility.mCancel ? kAllowed : CanUseAbility(mAbility.mSlot, mAbility.mPoint, mAbility.mTarget);
            if (r == kAllowed || r == kApproach)
            {
                ApplyLocally(AbilityRecord());
                mLastAbility = mAbility;
                mAbility.mPending = false;
            }
        }
    }

    if (mGeneric.mPending)
    {
        // Generic actions have no send gate; they go out at the first pump.
        if (!mGeneric.mSent)
        {
            Send(GenericRecord());
            mGeneric.mSent = true;
        }
        if (CanDoAction(mGeneric.mType, mGeneric.mPayload, mGeneric.mLength) == kAllowed)
        {
            ApplyLocally(GenericRecord());
            mLastGeneric = mGeneric;
            mGeneric.mPending = false;
        }
    }

    // Moves come last, so CanMove sees the state left by an ability or action applied just above.
    if (mMove.mPending)
    {
        if (!mMove.mSent && MoveGateOpens(mMove.mStop, now))
        {
            Send(MoveRecord());
            mMove.mSent = true;
        }
        if (mMove.mSent && CanMove() == kAllowed)
        {
            ApplyLocally(MoveRecord());
            mLastMove = mMove;
            mMove.mPending = false;
        }
    }
}

// Local application.

void cActionRequests::OnSimulatorAction(uint32_t, const void* record, size_t length)
{
    // Without a current request object the simulator's record is dropped.
    if (gCurrent)
        gCurrent->ApplyActionEvent(static_cast<const uint8_t*>(record), length);
}

void cActionRequests::ApplyActionEvent(const uint8_t* bytes, size_t length)
{
    ActionRecord::cRecord record;
    IActionWorld* world = World();
    // Load has checked the payload against the type, so the fixed-offset reads below stay within
    // valid bytes.
    if (!world || !ActionRecord::Load(bytes, length, record))
        return;
    cLocalAbilityState* state = cLocalAbilityState::GetCurrent();
    // The record is applied to the local creature; the creature stored in the record is not
    // consulted.
    const uint32_t creature = world->GetLocalCreature();
    cActionPlayer player;
    const bool hasPlayer = world->GetLocalPlayer(player);
    switch (record.mType)
    {
    case ActionRecord::kMoveTo: {
        const ActionRecord::cMovePayload move = ActionRecord::ReadMove(record.mPayload);
        if (creature)
            world->MoveTo(creature, move.mPoint, move.mFlags);
        // A move or a stop clears the local ability state, while an object action below clears
        // only its target.
        if (state)
            state->Reset();
        break;
    }
    case ActionRecord::kStop:
        if (creature)
            world->StopMovement(creature);
        if (state)
            state->Reset();
        break;
    case ActionRecord::kObjectAction:
        if (creature)
            world->StopMovement(creature);
        if (state)
            state->ResetTarget();
        break;
    case ActionRecord::kSwapCreature:
        // A new creature keeps only the deck creatures' cooldowns.
        if (state)
            state->KeepCreatureCooldowns();
        break;
    case ActionRecord::kAbilityLow:
    case ActionRecord::kAbilityHigh:
    case ActionRecord::kLocalAbility:
    case ActionRecord::kInteract: {
        if (!creature || !hasPlayer || !state)
            break;
        uint32_t abilityId = 0, target = 0, combatTarget = 0;
        int32_t slot = 0;
        float point[3] = {};
        if (record.mType == ActionRecord::kAbilityLow || record.mType == ActionRecord::kAbilityHigh)
        {
            const ActionRecord::cAbilityPayload ability = ActionRecord::ReadAbility(record.mPayload);
            slot = ability.mSlot;
            abilityId = world->GetSlotAbilityId(slot);
            target = ability.mTarget;
            std::memcpy(point, ability.mPoint, sizeof point);
            combatTarget = ability.mCombatTarget;
        }
        else
        {
            // Local abilities and interactions carry just a target in their first word, so slot,
            // point and combat target stay 0.
            target = ActionRecord::ReadU32(record.mPayload);
            abilityId = record.mType == ActionRecord::kLocalAbility ? kLocalAbilityId : world->GetInteractionAbility(target);
        }
        // An id without a definition makes the record do nothing.
        if (const OV::ability* ability = world->FindAbility(abilityId))
            state->TryUse(*ability, creature, target, point, slot, combatTarget, record.mSequence);
        break;
    }
    // Overdrive and cancel records end up here as well: they change nothing locally, and applying
    // them only lets the pump free their slot.
    default:
        break;
    }
}

// Failure feedback.

void cActionRequests::ReportActionResult(uint32_t kind, int32_t slot, int32_t result)
{
    IActionWorld* world = World();
    // Only ability results give feedback, so the reports from RequestMove and RequestAction end
    // here.
    if (!world || (kind != ActionRecord::kAbilityLow && kind != ActionRecord::kAbilityHigh))
        return;
    // The slot indexes the report arrays below, so it must be in range.
    if (slot < 0 || slot >= kReportSlots)
        return;
    uint32_t event = 0;
    switch (result)
    {
    case kCoolingDown:
        // Slot 0 stays silent while cooling down.
        event = (kind == ActionRecord::kAbilityLow && slot != 0) ? kEventCoolingDown : 0;
        break;
    case kNoMana:
        event = kEventNoMana;
        break;
    case kNoCharge:
        event = kEventNoCharge;
        break;
    case kTestOnly:
        event = kEventTestOnly;
        break;
    default:
        break;
    }
    if (event == 0)
        return;
    const int64_t now = world->NowMs();
    // The window belongs to the slot, not to the event: after a mana report at time 1000, a
    // cooldown report for the same slot is also muted until 1000 + kReportWindowMs. The flag tells
    // a slot never reported from one reported at time 0.
    if (mReported[slot] && now - mReportTimes[slot] < kReportWindowMs)
        return;
    mReported[slot] = true;
    mReportTimes[slot] = now;
    world->RaiseFeedbackEvent(event);
}

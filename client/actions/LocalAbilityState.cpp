/*
 * Tracks one ability use from a local prediction to the server's answer. TryUse either makes the
 * use pending and starts its warmup, or queues it while the creature walks into range, and
 * RetryQueued later sends a queued use through TryUse again. OnServerEvent turns a pending use
 * into a cast or drops it, and together with OnCooldownUpdate writes the cooldown times that the
 * cooldown getters read. Pending uses and casts have no timer: they expire when GetPending or
 * GetCasting is called after their end.
 */
#include "client/actions/LocalAbilityState.h"

#include "client/actions/ActionRequests.h"
#include "client/actions/AgentSummary.h"
#include "client/actions/IActionWorld.h"

#include "data/descriptors/tables/GlobalDefinitions.h"

#include <algorithm>
#include <cstring>

namespace {

// Not owned: whoever publishes a state must publish null or another state before destroying it.
cLocalAbilityState* gCurrent = nullptr;

constexpr uint32_t kDescriptorDefaultRange = 1u << 0;
// Abilities with this bit ignore the global cooldown, and their warmup speed follows the caster's
// cast speed attribute.
constexpr uint32_t kDescriptorOwnTiming = 1u << 2;
constexpr int32_t kRangeSlots = 8;

// Milliseconds from now to a time, on the low 32 bits of both, never negative.
int64_t LeftLow32(int64_t time, int64_t now)
{
    // Unsigned subtraction keeps the result right when the low words wrap: time 0x00000010 and now
    // 0xFFFFFFF0 give 32. The two must lie less than 2^31 ms apart.
    const int32_t left = int32_t(uint32_t(uint64_t(time)) - uint32_t(uint64_t(now)));
    return left > 0 ? left : 0;
}

float RangeForSlot(const OV::ability& ability, int32_t slot, IActionWorld& world)
{
    // A slot past the range table, or one above 1 without its own range, takes range[1].
    float range = (slot >= 0 && slot < kRangeSlots) ? ability.mRange[slot] : ability.mRange[1];
    if (slot > 1 && slot < kRangeSlots && range == 0.0f)
        range = ability.mRange[1];
    // Without the descriptor bit, a range of zero or less is returned as it is.
    if (range <= 0.0f && (ability.mDescriptors & kDescriptorDefaultRange) != 0)
        range = world.GetGlobalDefaultRange();
    return range;
}

} // namespace

cLocalAbilityState* cLocalAbilityState::GetCurrent()
{
    return gCurrent;
}

void cLocalAbilityState::SetCurrent(cLocalAbilityState* state)
{
    gCurrent = state;
}

// Equal numbers are not newer, nor is a distance of exactly 50. After a wrap the smaller number
// wins: lastSeq 250 and s 3 differ by 247, so 3 is newer, while lastSeq 3 and s 250 is stale.
bool cLocalAbilityState::IsNewer(uint8_t lastSeq, uint8_t s)
{
    const uint8_t d = uint8_t(lastSeq > s ? lastSeq - s : s - lastSeq);
    return (d < kSequenceWindow && lastSeq < s) || (d > kSequenceWindow && s < lastSeq);
}

// Acts on the creature that is local now, which need not be the caster of the use. State 0 is
// played without interrupting.
void cLocalAbilityState::StopLocalWarmup()
{
    IActionWorld* world = GetActionWorld();
    if (!world)
        return;
    if (const uint32_t creature = world->GetLocalCreature())
        world->PlayAnimation(creature, 0, false, 1.0f);
}

void cLocalAbilityState::ClearPending()
{
    mPending = nullptr;
    mPendingSeq = 0;
}

// Reading can change state: past the deadline the use is dropped and its warmup stopped. A use
// made at 1000 is still pending at 4000 and gone at 4001.
const OV::ability* cLocalAbilityState::GetPending()
{
    IActionWorld* world = GetActionWorld();
    if (mPending && world && world->NowMs() > mPendingDeadline)
    {
        ClearPending();
        StopLocalWarmup();
    }
    return mPending;
}

// Expires the cast once the clock is past mCastEnd, but unlike GetPending leaves the animation
// alone.
const OV::ability* cLocalAbilityState::GetCasting()
{
    IActionWorld* world = GetActionWorld();
    if (mCasting && world && world->NowMs() > mCastEnd)
    {
        mCasting = nullptr;
        mCastingSeq = 0;
        mCastStart = 0;
        mCastEnd = 0;
    }
    return mCasting;
}

int32_t cLocalAbilityState::GetActionCode(uint32_t object)
{
    IActionWorld* world = GetActionWorld();
    const cAgentSummary* summary = world ? world->GetSummary(object) : nullptr;
    if (!summary)
        return 4;
    if (summary->ActionLockRemaining(world->NowMs()) > 0)
        return 0;
    if (!world->GetActionFlag(object))
        return 4;
    // A cast is reported ahead of a pending use, whereas BusyRemaining looks at the pending use
    // first.
    if (GetCasting())
        return 2;
    if (GetPending())
        return 1;
    return 4;
}

int64_t cLocalAbilityState::BusyRemaining(bool& forbidsMoving)
{
    forbidsMoving = false;
    IActionWorld* world = GetActionWorld();
    if (!world)
        return 0;
    if (const OV::ability* pending = GetPending())
    {
        forbidsMoving = pending->mAllowsMovement != 1;
        return 100000;
    }
    if (const OV::ability* casting = GetCasting())
    {
        forbidsMoving = casting->mAllowsMovement != 1;
        return std::max<int64_t>(0, mCastEnd - world->NowMs());
    }
    return 0;
}

bool cLocalAbilityState::TryUse(const OV::ability& ability, uint32_t caster, uint32_t target, const float point[3],
                                int32_t slot, uint32_t combatTarget, uint8_t seq)
{
    IActionWorld* world = GetActionWorld();
    cActionRequests* requests = cActionRequests::GetCurrent();
    if (!world || !requests || !world->IsPlayerControlled(caster))
        return false;
    // Cleared before the sequence test, so a stale use also leaves no warmup state behind.
    mWarmupState = 0;
    if (!IsNewer(mLastSeq, seq))
        return false;
    // Stored before the check because both later paths, RetryQueued and the out-of-range answer,
    // reuse these values. A refused use overwrites them too.
    mTarget = target;
    std::memcpy(mPoint, point, sizeof mPoint);
    mSlot = slot;
    mRange = RangeForSlot(ability, slot, *world);
    // Called for its side effect: unless a lock or the action flag ends it early, it expires an
    // outdated cast or pending use before the check below.
    GetActionCode(caster);

    // Uses that name no rank (local and interaction abilities) are rank 1.
    const uint32_t rank = world->GetSlotRank(slot);
    const int32_t result = requests->CheckAbilityUse(ability.mId, caster, target, point, rank ? rank : 1);
    if (result == cActionRequests::kAllowed)
    {
        // Only the address is kept, so the definition must outlive the pending or queued use.
        mPending = &ability;
        mPendingSeq = seq;
        mPendingDeadline = world->NowMs() + kPendingTimeoutMs;
        if (world->HasLocomotion(caster) && ability.mFaceTargetOnCreate && !world->IsNullPoint(point))
            world->TurnToward(caster, point);
        if (ability.mAllowsMovement != 1)
            world->StopMovement(caster);
        const uint32_t state = world->GetWarmupState(ability.mId, caster, target, point, slot, combatTarget);
        if (world->HasModel(caster) && state != 0 && world->IsWarmupState(state, caster))
        {
            // With own timing, a cast speed attribute of 0.25 plays the warmup at 0.75; other
            // abilities play at 1.
            const float speed =
                (ability.mDescriptors & kDescriptorOwnTiming) ? 1.0f - world->GetAttribute(caster, kAttrCastSpeed) : 1.0f;
            world->PlayAnimation(caster, state, true, speed);
            mWarmupState = state;
        }
        return true;
    }
    if (result == cActionRequests::kApproach)
    {
        // Nothing has started yet, but the use counts as accepted. RetryQueued finishes it with
        // the same sequence, which still passes IsNewer as long as no started event has moved
        // mLastSeq up to it.
        mQueued = &ability;
        mQueuedSeq = seq;
        world->MoveIntoRange(caster, target, point, mRange, 0, target ? 1 : 0);
        return true;
    }
    return false;
}

void cLocalAbilityState::OnServerEvent(const cAbilityServerEvent& event)
{
    IActionWorld* world = GetActionWorld();
    cActionRequests* requests = cActionRequests::GetCurrent();
    if (!world)
        return;
    switch (event.mKind)
    {
    case 1: {
        const OV::ability* ability = world->FindAbility(event.mAbilityId);
        if (!ability)
            return; // an ability without a definition changes nothing
        if (requests)
            requests->SetCombatTarget(event.mSequence, event.mCombatTarget);
        // The warmup animation is not stopped here, unlike on an end or a timeout, since the use
        // goes on as a cast.
        ClearPending();
        mQueued = nullptr;
        mQueuedSeq = 0;
        mCasting = ability;
        mCastingSeq = event.mSequence;
        mCastStart = world->ServerToClientMs(event.mTimes[0]);
        mCastEnd = world->ServerToClientMs(event.mTimes[1]);
        // The only place mLastSeq advances; from here on TryUse refuses this sequence and older
        // ones.
        mLastSeq = event.mSequence;
        CooldownEntry& entry = mCooldowns[event.mAbilityId];
        entry.start = world->ServerToClientMs(event.mTimes[0]);
        entry.end = world->ServerToClientMs(event.mTimes[2]);
        // Equal start and end times mean the ability has no cooldown of its own.
        entry.active = entry.start != entry.end;
        mGlobalEnd = world->ServerToClientMs(event.mTimes[3]);
        mGlobalActive = mGlobalEnd > world->NowMs();
        cActionPlayer player;
        if (world->GetLocalPlayer(player))
        {
            const int32_t slot = world->FindAbilitySlot(event.mAbilityId);
            // Skips slot 0 as well as -1, the result for an ability that is in no slot.
            if (slot > 0)
                world->MarkSlotUsed(slot);
        }
        break;
    }
    case 2:
        // Sequences are compared so that a late answer to an earlier use cannot cancel a newer
        // one.
        if (mPending && event.mSequence == mPendingSeq)
        {
            ClearPending();
            StopLocalWarmup();
        }
        if (mQueued && event.mSequence == mQueuedSeq)
        {
            mQueued = nullptr;
            mQueuedSeq = 0;
        }
        if (requests)
            requests->EndAbilityRequest(event.mSequence, event.mCombatTarget);
        break;
    case 4:
        if (mCasting && mCastingSeq == int32_t(event.mSequence))
        {
            mCasting = nullptr;
            mCastingSeq = 0;
            mCastStart = 0;
            mCastEnd = 0;
        }
        break;
    case 8: {
        const uint32_t creature = world->GetLocalCreature();
        if (mPending && creature)
        {
            // The use must be copied to the queue before ClearPending wipes it. The walk uses the
            // target, point and range saved by the last TryUse.
            mQueued = mPending;
            mQueuedSeq = event.mSequence;
            ClearPending();
            world->MoveIntoRange(creature, mTarget, mPoint, mRange, 1, 0);
        }
        break;
    }
    case 16:
        if (requests)
            requests->ClearCombatTarget();
        break;
    default:
        break;
    }
}

void cLocalAbilityState::OnCooldownUpdate(uint32_t abilityId, int64_t d, int64_t s, int64_t g)
{
    IActionWorld* world = GetActionWorld();
    if (!world || !world->FindAbility(abilityId))
        return; // an ability without a definition changes nothing
    const int64_t now = world->NowMs();
    CooldownEntry& entry = mCooldowns[abilityId];
    entry.active = true;
    // The signs of s and d choose the meaning. Both zero ends the cooldown now; s zero shifts only
    // the end, so 1000..9000 with d -2000 becomes 1000..7000; both negative shift both ends, so s
    // -500 and d -2000 give 500..7000. Otherwise s is a server start time and d a duration, and
    // only this form can change the global cooldown.
    if (s == 0 && d == 0)
        entry.end = now;
    else if (s == 0)
        entry.end += d;
    else if (s < 0 && d < 0)
    {
        entry.start += s;
        entry.end += d;
    }
    else
    {
        entry.start = world->ServerToClientMs(s);
        entry.end = entry.start + d;
        if (g != 0)
        {
            mGlobalEnd = world->ServerToClientMs(g);
            mGlobalActive = mGlobalEnd > now;
        }
    }
}

int64_t cLocalAbilityState::GetCooldownRemaining(uint32_t abilityId)
{
    IActionWorld* world = GetActionWorld();
    if (!world)
        return 0;
    const int64_t now = world->NowMs();
    // Looking up an unknown id inserts an empty entry, so HasCooldownEntry is true for it
    // afterwards.
    const CooldownEntry& entry = mCooldowns[abilityId];
    const int64_t g = LeftLow32(mGlobalEnd, now);
    const int64_t e = LeftLow32(entry.end, now);
    const OV::ability* ability = world->FindAbility(abilityId);
    if (ability && (ability->mDescriptors & kDescriptorOwnTiming))
        return e;
    // The longer wait wins: 200 ms of its own against 350 ms global gives 350, unless the ability
    // is exempt from the global cooldown.
    if (ability && !ability->mNoGlobalCooldown && e < g)
        return g;
    return e;
}

int64_t cLocalAbilityState::GetCooldownTotal(uint32_t abilityId)
{
    IActionWorld* world = GetActionWorld();
    const CooldownEntry& entry = mCooldowns[abilityId];
    const int32_t span = int32_t(uint32_t(uint64_t(entry.end)) - uint32_t(uint64_t(entry.start)));
    const int64_t d = span > 0 ? span : 0;
    const OV::ability* ability = world ? world->FindAbility(abilityId) : nullptr;
    // The total must belong to the cooldown that ends last: an entry of 1000..1200 with a global
    // end of 1500 reports 500, not 200.
    if (!ability || (ability->mDescriptors & kDescriptorOwnTiming) || ability->mNoGlobalCooldown ||
        !(entry.end < mGlobalEnd))
        return d;
    return kGlobalCooldownMs;
}

void cLocalAbilityState::RetryQueued()
{
    IActionWorld* world = GetActionWorld();
    cActionRequests* requests = cActionRequests::GetCurrent();
    if (!world || !mQueued)
        return;
    const uint32_t creature = world->GetLocalCreature();
    if (!creature || !world->ObjectExists(creature))
        return;
    // Still out of range: the use stays queued for a later call.
    if (!world->IsInRange(*mQueued, creature, mTarget, mPoint, mSlot))
        return;
    const OV::ability* queued = mQueued;
    // TryUse copies its point into mPoint with memcpy, which must not be given overlapping memory,
    // so a separate copy is passed.
    const float point[3] = {mPoint[0], mPoint[1], mPoint[2]};
    TryUse(*queued, creature, mTarget, point, mSlot, requests ? uint32_t(requests->GetCombatTarget()) : 0, mQueuedSeq);
    // One attempt uses up the queue entry whatever TryUse returned, even if it queued the same
    // ability again.
    if (mQueued == queued)
    {
        mQueued = nullptr;
        mQueuedSeq = 0;
    }
}

// mLastSeq survives, so sequences already answered stay stale after a reset. The saved target,
// point, slot and range also remain.
void cLocalAbilityState::Reset()
{
    ClearPending();
    mPendingDeadline = 0;
    mCasting = nullptr;
    mCastingSeq = 0;
    mCastStart = 0;
    mCastEnd = 0;
    mQueued = nullptr;
    mQueuedSeq = 0;
    mWarmupState = 0;
    mCooldowns.clear();
    mGlobalEnd = 0;
    mGlobalActive = false;
}

void cLocalAbilityState::KeepCreatureCooldowns()
{
    IActionWorld* world = GetActionWorld();
    // Room for slots 6 to 8, one entry each. They are copied out first because Reset empties the
    // map; the global cooldown is not carried over.
    std::pair<uint32_t, CooldownEntry> kept[3];
    int32_t count = 0;
    if (world)
        for (int32_t slot = 6; slot <= 8; ++slot)
        {
            const uint32_t id = world->GetSlotAbilityId(slot);
            auto it = mCooldowns.find(id);
            if (it != mCooldowns.end())
                kept[count++] = *it;
        }
    Reset();
    for (int32_t i = 0; i < count; ++i)
    {
        kept[i].second.active = true;
        mCooldowns[kept[i].first] = kept[i].second;
    }
}

// A queued use is not cancelled, so a later retry would run with target 0 and a zero point.
void cLocalAbilityState::ResetTarget()
{
    mTarget = 0;
    std::memset(mPoint, 0, sizeof mPoint);
}

/*
 * Turns ability keys and selected slots into casts, and starts the reticle script for the selected
 * slot. A key or a self-only selection goes to UseAbilityAt, which settles the target, lets Decide
 * refuse or adjust the cast, clamps both points to range on request and calls the client. Other
 * selections only store the slot in the shared input block, where UpdateReticle later notices the
 * change.
 */
#include "app/shell/states/AbilityTargeting.h"

#include "app/shell/states/InLevelInput.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/LevelQueries.h"
#include "client/input/ITriggerSets.h"
#include "lua/ILuaSystem.h"
#include "ui/flash/IGameUI.h"

namespace {

constexpr uint32_t kAbilityTargetAssetType = 0x06C27D00;
constexpr uint32_t kEventInvalidGroundTarget = 0x38C1D4BE;
constexpr int32_t kReachBudget = 250;
constexpr float kReachLimit = 100.0f;
constexpr float kWalkableSlack = 2.0f;

// The slot the reticle script was last started for.
int32_t gReticleDrawnSlot = 0;

// Both kAtPoint and kOnTarget lead to a cast; they differ in the last flag handed to UseAbility
// and in the second try that targeting kind 6 gets.
enum class eDecision
{
    kRefuse,
    kAtPoint,
    kOnTarget,
};

bool ObjectTeam(ILevelClient& client, uint32_t handle, uint8_t& team)
{
    cLevelObjectInfo info;
    if (!client.GetObjectInfo(handle, info))
        return false;
    team = info.mTeam;
    return true;
}

// An object the client has no information on counts as no violation, and so does a rule other than
// enemies or friends.
bool ViolatesTeamRule(ILevelClient& client, uint32_t target, int32_t rule)
{
    uint8_t team = 0;
    if (!ObjectTeam(client, target, team))
        return false;
    const bool sameTeam = team == LocalTeam(client);
    return (rule == kTeamRuleEnemies && sameTeam) || (rule == kTeamRuleFriends && !sameTeam);
}

// cast and aim are input and output: kind 3 moves aim to the local creature, kind 5 moves cast to
// walkable ground, and the other kinds leave both as they came.
eDecision Decide(ILevelClient& client, uint32_t target, int32_t slot, const cSlotAbility& ability, cPoint3& cast,
                 cPoint3& aim)
{
    if (!client.IsAbilitySlotUsable(slot))
        return eDecision::kRefuse;
    switch (ability.mTargetingKind)
    {
    case 0:
    case 2:
        return eDecision::kOnTarget;
    case 1:
        if (!target)
            return eDecision::kAtPoint;
        return ViolatesTeamRule(client, target, ability.mTeamRule) ? eDecision::kRefuse : eDecision::kOnTarget;
    case 3:
        LocalCreaturePosition(client, aim);
        return eDecision::kOnTarget;
    case 4:
    case 6: {
        if (!target)
            return eDecision::kAtPoint;
        if (ViolatesTeamRule(client, target, ability.mTeamRule))
            return eDecision::kRefuse;
        cLevelObjectInfo info;
        return client.GetObjectInfo(target, info) && info.mAssetType == kAbilityTargetAssetType ? eDecision::kOnTarget
                                                                                                : eDecision::kAtPoint;
    }
    case 5: {
        // The ray starts one unit higher so that a point lying on the ground still has the surface
        // below it. The closest navigation position must be within 2 units of the hit: one 1.5
        // away becomes the cast point, one 3 away raises the invalid ground event and refuses.
        const cPoint3 above{cast.x, cast.y, cast.z + 1.0f};
        cPoint3 hit;
        cPoint3 walkable;
        if (client.RaycastPhysics(above, {0.0f, 0.0f, -1.0f}, hit) &&
            client.FindClosestNavPosition(client.GetLocalCreature(), hit, walkable) &&
            Distance(walkable, hit) <= kWalkableSlack)
        {
            cast = walkable;
            return eDecision::kOnTarget;
        }
        client.HandleClientEvent(kEventInvalidGroundTarget);
        return eDecision::kRefuse;
    }
    default:
        return eDecision::kRefuse;
    }
}

void UseSlotFromKey(int32_t slot, uint32_t hovered, const cPoint3& ground, const cPoint3& aim)
{
    UseAbilityAt(slot, hovered, ground, aim, InLevelInput().mDragMove);
}

} // namespace

bool SlotMayTargetFriends(int32_t slot)
{
    ILevelClient* client = gNeighbourServices.mLevelClient;
    cSlotAbility ability;
    return client && client->GetSlotAbility(slot, ability) &&
           (ability.mTeamRule == kTeamRuleFriends || ability.mTeamRule == kTeamRuleAny);
}

cPoint3 ClampToAbilityRange(int32_t slot, const cPoint3& point)
{
    ILevelClient* client = gNeighbourServices.mLevelClient;
    cSlotAbility ability;
    cPoint3 origin;
    if (!client || !client->HasLocalPlayer() || !client->GetSlotAbility(slot, ability) ||
        !LocalCreaturePosition(*client, origin))
        return point;
    float range = 0.0f;
    if (ability.mRank >= 0 && size_t(ability.mRank) < ability.mRanges.size())
        range = ability.mRanges[size_t(ability.mRank)];
    // A rank without an entry and a listed range of zero both take the default: 1.5 for melee, 100
    // otherwise.
    if (range == 0.0f)
        range = (ability.mFlags & kAbilityFlagMelee) ? 1.5f : 100.0f;
    range -= 0.05f;
    if (range < 0.0f)
        range = 0.0f;
    const cPoint3 offset = point - origin;
    const float distance = Length(offset);
    if (distance <= range)
        return point;
    // distance is above a range of at least zero here, so the division never meets zero. The melee
    // default leaves 1.45 after the margin, so a point 5 away has its offset scaled by 0.29 and
    // keeps its direction.
    return origin + offset * (range / distance);
}

void UseAbilityAt(int32_t slot, uint32_t target, const cPoint3& point, const cPoint3& aimPoint, bool clamp)
{
    ILevelClient* client = gNeighbourServices.mLevelClient;
    cSlotAbility ability;
    if (!client || !client->HasLocalPlayer() || !client->GetSlotAbility(slot, ability))
        return;
    const uint32_t creature = client->GetLocalCreature();
    cPoint3 cast = point;
    cPoint3 aim = point;
    if (!target && ability.mTargetingKind == 6)
        target = creature;
    cLevelObjectInfo targetInfo;
    if (target && client->GetObjectInfo(target, targetInfo))
        aim = targetInfo.mPosition;

    cLevelObjectInfo creatureInfo;
    if (client->GetObjectInfo(creature, creatureInfo) && creatureInfo.mHasPathFinder)
    {
        // A negative path distance, or one above 100, drops the target and aims at the caller's
        // aim point. This comes before Decide, so a kind 1 ability whose target is 120 away by
        // path is decided as kAtPoint.
        const float distance = client->GetPathDistance(creature, aim, kReachBudget);
        if (distance < 0.0f || distance > kReachLimit)
        {
            target = 0;
            aim = aimPoint;
        }
    }

    eDecision decision = Decide(*client, target, slot, ability, cast, aim);
    // The path check may have cleared the target, or Decide may have found it unsuitable; kind 6
    // then tries once more on the local creature, and that second answer stands.
    if (decision != eDecision::kOnTarget && ability.mTargetingKind == 6)
    {
        target = creature;
        decision = Decide(*client, target, slot, ability, cast, aim);
    }
    if (decision == eDecision::kRefuse)
        return;
    if (clamp)
    {
        cast = ClampToAbilityRange(slot, cast);
        aim = ClampToAbilityRange(slot, aim);
    }
    client->UseAbility(slot, cast, aim, target, false, false, decision == eDecision::kOnTarget);
}

void SelectAbility(int32_t slot)
{
    cInLevelInputBlock& input = InLevelInput();
    ILevelClient* client = gNeighbourServices.mLevelClient;
    cSlotAbility ability;
    // A self-only ability needs no aiming, so it is used at once and the reticle slot keeps its
    // value. Slot -1 skips this branch and clears the selection.
    if (slot != -1 && client && client->GetSlotAbility(slot, ability) && ability.mTeamRule == kTeamRuleSelf)
    {
        UseAbilityAt(slot, 0, {}, {}, input.mDragMove);
        return;
    }
    input.mReticleSlot = slot;
}

void UpdateAbilityKeys(uint32_t hovered, const cPoint3& ground, const cPoint3& aim)
{
    ITriggerSets* triggers = LevelTriggerSets();
    if (!triggers)
        return;
    static const struct
    {
        uint32_t mTrigger;
        int32_t mSlot;
    } kKeys[] = {{0x10000010, 0}, {0x10000011, 2}, {0x10000012, 3}, {0x10000013, 6}, {0x10000014, 7}, {0x10000015, 8}};
    // The triggers are tested independently, so several slots can be used in one pass, without
    // going through SelectAbility.
    for (const auto& key : kKeys)
        if (triggers->TriggerFired(key.mTrigger))
            UseSlotFromKey(key.mSlot, hovered, ground, aim);
    if (triggers->TriggerFired(0x10000007))
        InLevelInput().mReticleSlot = -1;
}

void UpdateReticle()
{
    const int32_t slot = InLevelInput().mReticleSlot;
    if (slot == gReticleDrawnSlot)
        return;
    gReticleDrawnSlot = slot;
    ILevelClient* client = gNeighbourServices.mLevelClient;
    ILuaThread* thread = client ? client->GetReticleThread() : nullptr;
    if (!thread)
        return;
    // The reset comes before the checks below, so that slot -1 or a slot without an ability also
    // resets what was started for the previous slot.
    thread->Reset();
    cSlotAbility ability;
    if (slot == -1 || !client->HasLocalPlayer() || !client->GetSlotAbility(slot, ability))
        return;
    const ILuaThread::cArgument arguments[3] = {
        {ILuaThread::cArgument::kPointer, ability.mDefinition, 0},
        {ILuaThread::cArgument::kId, nullptr, int64_t(ability.mId)},
        {ILuaThread::cArgument::kInteger, nullptr, int64_t(ability.mRank)},
    };
    thread->StartCall("nClient", "TryToDrawReticle", arguments, 3);
}

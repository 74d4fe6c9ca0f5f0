/*
 * Keeps a creature's cooldowns, instance lists and debuff windows in a pooled block reached
 * through the object's pointer. Times are stored as absolute end times in simulator milliseconds
 * and compared with the current time when read, so nothing has to be counted down each frame. For
 * debuffs, IsDebuffAdmitted judges whether there is room, RegisterDebuff takes a slot in the
 * window, and DebuffDurationMultiplier reads the factor from that slot, so registration has to
 * precede the read. The object manager's steps create the container on the simulating side and, at
 * destruction, end its instances before releasing it.
 */
#include "ai/behavior/AbilityDataContainer.h"

#include "ai/behavior/AbilityInstances.h"
#include "ai/messages/SimulatorMessages.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/CombatEventFlags.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/AbilityRecords.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "gameplay/rules/ObjectManager.h"
#include "gameplay/rules/Targeting.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/TrundleSystems.h"
#include "simulator/globaldata/TarnGlobalData.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Keys for GetTuningFloat: the window's length in seconds, then the duration factors of the second
// and third application.
constexpr uint32_t kTuningWindowSeconds = 53;
constexpr uint32_t kTuningSecondFactor = 54;
constexpr uint32_t kTuningThirdFactor = 55;

cComponentPool* Pool()
{
    // Null when there are no current systems or no component storage; callers have to test for it.
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems && systems->mComponentStorage
               ? cComponentPool::In(*systems->mComponentStorage, kAbilityDataContainerTypeId)
               : nullptr;
}

uint64_t Now()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // Without a simulator the time is 0, so any nonzero end time counts as still ahead.
    return simulator ? simulator->GetTimeMs64() : 0;
}

// Unsigned subtraction would wrap for a past end: end 900 at now 1000 gives 0, not a huge value.
uint64_t Remaining(uint64_t end, uint64_t now) { return end > now ? end - now : 0; }

// The owner's player slot for the cooldown messages, or none for a creature.
bool OwnerPlayer(const cAbilityDataContainer& container, uint8_t& player)
{
    const cGameObject* owner = cGameSimulator::FindCurrentObject(container.mOwner);
    if (!owner || !owner->IsPlayerControlled())
        return false;
    player = owner->mPlayerIdx;
    return true;
}

// The window of a categorized debuff, or null.
cDiminishingWindow* Window(const cGameObject& target, const OV::ability& ability)
{
    cAbilityDataContainer* container = cAbilityDataContainer::Of(target);
    if (!container || !Gameplay::HasAnyFlag(ability.mDescriptors, Gameplay::kAbilityDebuff))
        return nullptr;
    // Only categories 0 and 1 index mWindows. Any other category gives null, which the callers
    // take as no diminishing returns.
    const int32_t category = Gameplay::GetDebuffCategory(ability);
    return category == 0 || category == 1 ? &container->mWindows[category] : nullptr;
}

// The listed instances of a list that resolve and whose ability passes the test, in list order.
template <class Test>
int32_t Matching(const std::vector<uint32_t>& list, Test test, uint32_t* out, int32_t capacity)
{
    // With a null out the capacity is ignored and all matches are counted; with a buffer the scan
    // stops once it is full.
    int32_t n = 0;
    for (uint32_t handle : list) {
        if (out && n >= capacity)
            break;
        const cAbilityInstanceData* instance = cAbilityInstanceData::Find(handle);
        if (!instance || !instance->mAbility || !test(*instance->mAbility))
            continue;
        if (out)
            out[n] = handle;
        ++n;
    }
    return n;
}

bool Appended(const std::vector<uint32_t>& list, uint32_t abilityId, std::vector<uint32_t>& out)
{
    // out may already hold handles from an earlier call, so success is judged by growth rather
    // than by being non-empty.
    const size_t before = out.size();
    for (uint32_t handle : list)
        if (const cAbilityInstanceData* instance = cAbilityInstanceData::Find(handle);
            instance && instance->mAbility && instance->mAbility->mId == abilityId)
            out.push_back(handle);
    return out.size() > before;
}

} // namespace

bool cAbilityDataContainer::RunsAbility(uint32_t abilityId) const
{
    return Matching(mModifiers, [abilityId](const OV::ability& a) { return a.mId == abilityId; }, nullptr, 0) > 0;
}

bool cAbilityDataContainer::HasModifierWithDescriptor(uint32_t mask) const
{
    return GetModifiersWithDescriptor(mask, nullptr, 0) > 0;
}

bool cAbilityDataContainer::HasModifierWithDebuffDescriptor(uint32_t mask) const
{
    return GetModifiersWithDebuffDescriptor(mask, nullptr, 0) > 0;
}

int32_t cAbilityDataContainer::GetModifiersWithDescriptor(uint32_t mask, uint32_t* out, int32_t capacity) const
{
    if (out && capacity <= 0)
        return 0;
    return Matching(mModifiers, [mask](const OV::ability& a) { return (uint32_t(a.mDescriptors) & mask) != 0; },
                    out, capacity);
}

int32_t cAbilityDataContainer::GetModifiersWithDebuffDescriptor(uint32_t mask, uint32_t* out, int32_t capacity) const
{
    if (out && capacity <= 0)
        return 0;
    return Matching(mModifiers, [mask](const OV::ability& a) { return (uint32_t(a.mDebuffDescriptors) & mask) != 0; },
                    out, capacity);
}

bool cAbilityDataContainer::GetAbilityInstancesOf(uint32_t abilityId, std::vector<uint32_t>& out) const
{
    return Appended(mAbilities, abilityId, out);
}

bool cAbilityDataContainer::GetModifierInstancesOf(uint32_t abilityId, std::vector<uint32_t>& out) const
{
    return Appended(mModifiers, abilityId, out);
}

cAbilityDataContainer* cAbilityDataContainer::Of(const cGameObject& object)
{
    return static_cast<cAbilityDataContainer*>(object.mAbilityDataContainer);
}

cAbilityDataContainer* cAbilityDataContainer::GetOrCreate(cGameObject& object)
{
    if (cAbilityDataContainer* container = Of(object))
        return container;
    cComponentPool* pool = Pool();
    void* raw = pool ? pool->Alloc() : nullptr;
    if (!raw)
        return nullptr;
    // The pool's handle sits in the block's first word. It is read before the placement new, whose
    // member initializer would reset it to 0, and is written back afterwards. This relies on
    // mHandle staying the first member.
    const uint32_t handle = *static_cast<uint32_t*>(raw);
    auto* container = new (raw) cAbilityDataContainer();
    container->mHandle = handle;
    container->mOwner = object.mHandle;
    object.mAbilityDataContainer = container;
    return container;
}

void cAbilityDataContainer::Destroy(cGameObject& object)
{
    cAbilityDataContainer* container = Of(object);
    if (!container)
        return;
    container->~cAbilityDataContainer(); // the handle word stays for the pool
    if (cComponentPool* pool = Pool())
        pool->Free(container);
    // Clearing the pointer makes a second Destroy do nothing and lets GetOrCreate build a new
    // container.
    object.mAbilityDataContainer = nullptr;
}

uint32_t cAbilityDataContainer::CooldownLength(const OV::ability& ability, const cAttributeSnapshot* snapshot,
                                               int32_t rank) const
{
    // Ranks count from 1 and the tables from 0; the clamp keeps the index from falling below the
    // first entry.
    const size_t index = size_t(Gameplay::ClampAbilityRank(rank) - 1);
    const float c = ability.mCooldown[index];
    // With c = 10, variance 0.2 and a draw of 0.5, v is 1, so the second draw chooses 11 or 9
    // seconds. Both draws are made even for a no-cost player, whose time replaces the result
    // below.
    const float v = c * ability.mCooldownVariance[index] * cGameSimulator::RandomFloat();
    const float seconds = cGameSimulator::RandomFloat() < 0.5f ? c + v : c - v;
    double ms = std::nearbyint(double(seconds) * 1000.0);
    // A no-cost player waits only for the release of the ability's first animation.
    if (Gameplay::IsNoCostPlayer(cGameSimulator::FindCurrentObject(mOwner)))
        ms = double(Gameplay::GetAbilityTimeToRelease(ability, mOwner, rank, 0));
    // The scale also applies to a no-cost player's release time. A value of 0.25 turns 8000 ms
    // into 6000; a value of 1 or more leaves nothing, and the result is 0.
    if (snapshot) {
        const uint32_t k = Gameplay::HasAnyFlag(ability.mDescriptors, Gameplay::kAbilityBasicAttack)
                               ? kAttribute_AttackSpeedScale
                               : kAttribute_CooldownScale;
        ms = std::trunc(ms * (1.0 - double(snapshot->mValues[k])));
    }
    // A negative spread or scale is no cooldown rather than a wrapped one.
    if (!(ms > 0.0))
        return 0;
    // Saturates, because converting a double beyond the uint32_t range is undefined. The negated
    // comparison above also sends NaN to 0.
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(ms);
}

void cAbilityDataContainer::StartCooldown(const OV::ability& ability, const cAttributeSnapshot* snapshot,
                                          int32_t rank, uint64_t elapsedMs)
{
    const uint64_t ready = Now() + CooldownLength(ability, snapshot, rank);
    // Replaces any earlier entry. At now 10000 with a length of 3000 and 1000 elapsed, the ability
    // is ready at 12000; an elapsed time beyond the ready time gives 0 instead of wrapping.
    mCooldowns[ability.mId] = ready > elapsedMs ? ready - elapsedMs : 0;
}

bool cAbilityDataContainer::StartCooldownById(uint32_t abilityId, const cAttributeSnapshot* snapshot, int32_t rank)
{
    const OV::ability* ability = OV::TarnGlobalData::FindAbility(abilityId);
    if (!ability)
        return false;
    const uint64_t ready = Now() + CooldownLength(*ability, snapshot, rank);
    mCooldowns[abilityId] = ready;
    return true;
}

uint64_t cAbilityDataContainer::RemainingCooldown(uint32_t abilityId)
{
    const uint64_t now = Now();
    const uint64_t global = Remaining(mGlobalCooldownEnd, now);
    // The subscript inserts a missing entry, after which AddCooldownTime, ClearCooldown and
    // ScaleCooldown no longer skip this id.
    const uint64_t own = Remaining(mCooldowns[abilityId], now);
    const OV::ability* ability = OV::TarnGlobalData::FindAbility(abilityId);
    // An id that names no ability also reports only its own entry, since its flags can't be read.
    if (!ability || Gameplay::HasAnyFlag(ability->mDescriptors, Gameplay::kAbilityBasicAttack) ||
        ability->mNoGlobalCooldown)
        return own;
    return std::max(own, global);
}

void cAbilityDataContainer::AddCooldownTime(uint32_t abilityId, int64_t ms)
{
    auto entry = mCooldowns.find(abilityId);
    if (entry == mCooldowns.end())
        return;
    // The shift starts from the stored ready time, not from now: an entry of 5000 moved by 2000 at
    // now 9000 becomes 7000 and is still ready.
    entry->second = uint64_t(int64_t(entry->second) + ms);
    uint8_t player = 0;
    if (OwnerPlayer(*this, player))
        nSimMessages::SendCooldownUpdate(mOwner, abilityId, ms, 0, 0, player);
}

void cAbilityDataContainer::ClearCooldown(uint32_t abilityId)
{
    auto entry = mCooldowns.find(abilityId);
    if (entry == mCooldowns.end())
        return;
    // The entry is kept and set to the current time, so the remainder is 0 but later changes still
    // find it.
    entry->second = Now();
    uint8_t player = 0;
    if (OwnerPlayer(*this, player))
        nSimMessages::SendCooldownUpdate(mOwner, abilityId, 0, 0, 0, player);
}

void cAbilityDataContainer::ScaleCooldown(uint32_t abilityId, float scale)
{
    if (mCooldowns.find(abilityId) == mCooldowns.end())
        return;
    const uint64_t remaining = RemainingCooldown(abilityId);
    const uint64_t global = Remaining(mGlobalCooldownEnd, Now());
    // RemainingCooldown may have returned the global cooldown. Past this test the remainder is
    // larger than that, so it must be the ability's own.
    if (global >= remaining)
        return;
    // d is the change, not the new length: 4000 ms left at scale 0.75 gives -1000, which moves the
    // ready time 1000 ms earlier.
    const int64_t d = int64_t(std::trunc(double(remaining) * (double(scale) - 1.0)));
    mCooldowns[abilityId] = uint64_t(int64_t(mCooldowns[abilityId]) + d);
    uint8_t player = 0;
    if (OwnerPlayer(*this, player))
        nSimMessages::SendCooldownUpdate(mOwner, abilityId, d, uint64_t(d), 0, player);
}

void cAbilityDataContainer::StartGlobalCooldown()
{
    mGlobalCooldownEnd = Now() + kGlobalCooldownMs;
}

void cAbilityDataContainer::ExtendGlobalCooldown(uint64_t timeMs)
{
    // timeMs is a point in time, not a length. The maximum means this call can't shorten a running
    // global cooldown, whereas StartGlobalCooldown overwrites the end.
    mGlobalCooldownEnd = std::max(mGlobalCooldownEnd, timeMs + kGlobalCooldownMs);
}

void RegisterDebuff(const cGameObject* source, const cGameObject& target, const OV::ability& ability,
                    uint32_t instance)
{
    cDiminishingWindow* window = Window(target, ability);
    // A debuff without a source is still recorded; only a source that is not player controlled is
    // turned away.
    if (!window || (source && !source->IsPlayerControlled()))
        return;
    const uint64_t now = Now();
    // An expired window starts over with this instance in the first slot. The other two are
    // zeroed, since 0 marks a free slot.
    if (now >= window->mEnd) {
        window->mInstances[0] = instance;
        window->mInstances[1] = 0;
        window->mInstances[2] = 0;
    } else if (window->mInstances[1] == 0) {
        window->mInstances[1] = instance;
    } else if (window->mInstances[2] == 0) {
        window->mInstances[2] = instance;
    } else {
        // A full window returns before the end time is moved, so refused applications do not
        // prolong it.
        return;
    }
    const double windowMs = double(Gameplay::GetTuningFloat(kTuningWindowSeconds)) * 1000.0;
    // Each recorded application restarts the full length: with 15 s, applications at 0, 10 and 20
    // s set the end to 15, 25 and 35 s. A length of zero or less ends the window at once, because
    // now >= mEnd already holds.
    window->mEnd = now + (windowMs > 0.0 ? uint64_t(windowMs) : 0);
}

float DebuffDurationMultiplier(const cGameObject& target, const OV::ability& ability, uint32_t instance)
{
    const cDiminishingWindow* window = Window(target, ability);
    // The first application keeps its full duration, as does any instance once the window has
    // ended.
    if (!window || Now() >= window->mEnd || window->mInstances[0] == instance)
        return 1.0f;
    if (window->mInstances[1] == instance)
        return Gameplay::GetTuningFloat(kTuningSecondFactor);
    if (window->mInstances[2] == instance)
        return Gameplay::GetTuningFloat(kTuningThirdFactor);
    // A running window that does not hold the instance gives it no duration at all.
    return 0.0f;
}

bool IsDebuffAdmitted(const OV::ability& ability, uint32_t abilityId, const cGameObject& target)
{
    const cDiminishingWindow* window = Window(target, ability);
    if (!window || Now() >= window->mEnd)
        return true;
    // Window returned non-null, so the target has a container and Of needs no test here.
    if (cAbilityDataContainer::Of(target)->RunsAbility(abilityId)) {
        // The activation type is decided before the slots are looked at: type 4 passes even when
        // the window is full, and type 6 is refused without an event even when there is room.
        if (ability.mActivationType == 4)
            return true;
        if (ability.mActivationType == 6)
            return false;
    }
    // The first slot is filled when a window opens, so the other two show whether there is room.
    if (window->mInstances[1] == 0 || window->mInstances[2] == 0)
        return true;
    OV::CombatEvent event{};
    event.mFlags = OV::kCombatEventImmune;
    event.mTargetID = target.mHandle;
    event.mAbilityID = abilityId;
    nSimMessages::SendCombatEvent(event);
    return false;
}

void InstallAbilityContainerSteps(Gameplay::cObjectManager& manager)
{
    using Gameplay::cObjectManager;
    using Gameplay::cObjectStepContext;
    cObjectManager::SetStep(manager.CreatedSteps(), Gameplay::ObjectStep::kAbilityContainer,
                            [](cObjectStepContext& c) {
                                // On a client the object keeps a null container, which Window and
                                // Destroy accept.
                                cGameSimulator* simulator = c.mManager.GetSimulator();
                                if (simulator && !simulator->IsClientMode())
                                    cAbilityDataContainer::GetOrCreate(c.mObject);
                            });
    cObjectManager::SetStep(manager.DestroyedSteps(), Gameplay::ObjectStep::kAbilityInstances,
                            [](cObjectStepContext& c) {
                                // The instances it started and the modifiers on it end with it.
                                if (const cAbilityDataContainer* container = cAbilityDataContainer::Of(c.mObject)) {
                                    // The handles are copied into a local list, so the loop does
                                    // not depend on the container's own lists staying unchanged
                                    // while instances end.
                                    std::vector<uint32_t> listed = container->mAbilities;
                                    listed.insert(listed.end(), container->mModifiers.begin(),
                                                  container->mModifiers.end());
                                    for (uint32_t instance : listed)
                                        Gameplay::EndAbilityInstance(instance);
                                }
                                // Destroyed last, so the container still exists while its
                                // instances are being ended.
                                cAbilityDataContainer::Destroy(c.mObject);
                            });
}

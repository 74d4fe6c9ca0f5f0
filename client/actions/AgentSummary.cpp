/*
 * Ties a table of ability modifiers to each simulator object that qualifies, and turns that table
 * into one status animation and three model effects on every update. Register puts the hooks on
 * the type id's registration. Object creation then leads to Attach, which takes a pool record and
 * points object and summary at each other, and destruction leads to Detach, which undoes both.
 * SetEntry and RemoveEntry write the table through the object's pointer, while
 * ChooseStatusVisuals, HasDebuff and ActionLockRemaining only read it.
 */
#include "client/actions/AgentSummary.h"

#include "client/actions/IActionWorld.h"
#include "client/actions/LocalAbilityState.h"

#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/LevelComponentSupport.h"
#include "simulator/core/ComponentDataStorage.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRegistration.h"
#include "simulator/core/GameObject.h"

#include <new>

// Modifier table.

void cModifierTable::Set(const ModifierEntry& entry)
{
    for (uint32_t i = 0; i < Size(); ++i)
        if (AtMutable(i).instanceId == entry.instanceId)
        {
            // The whole entry is overwritten where it stands, so a refresh takes the new start
            // time and duration, and the table never holds two entries with one instance id.
            AtMutable(i) = entry;
            return;
        }
    // The heap part is used only once the 16 places are full, and At relies on that: with
    // mInPlaceCount at 16, index 17 reads mMore[1].
    if (mInPlaceCount < kInPlace)
        mInPlace[mInPlaceCount++] = entry;
    else
        mMore.push_back(entry);
}

// Order is not kept: an index held across a removal may name another entry afterwards.
bool cModifierTable::Remove(uint32_t instanceId)
{
    for (uint32_t i = 0; i < Size(); ++i)
        if (At(i).instanceId == instanceId)
        {
            // The last entry takes the freed place.
            const uint32_t last = Size() - 1;
            AtMutable(i) = At(last);
            // Shrinking takes from the heap part first, which keeps the in-place part full while
            // mMore has entries. With 18 entries, removing index 3 copies entry 17 there and pops
            // mMore, leaving 16 + 1.
            if (mMore.empty())
                --mInPlaceCount;
            else
                mMore.pop_back();
            return true;
        }
    return false;
}

// The pointer leads into the table's own storage, so a later Set, Remove or Clear can change the
// entry under it or leave it dangling.
const ModifierEntry* cModifierTable::Find(uint32_t instanceId) const
{
    for (uint32_t i = 0; i < Size(); ++i)
        if (At(i).instanceId == instanceId)
            return &At(i);
    return nullptr;
}

void cModifierTable::Clear()
{
    mInPlaceCount = 0;
    mMore.clear();
    // clear alone keeps the vector's capacity; this asks for the heap memory back as well.
    mMore.shrink_to_fit();
}

// Pool and hooks.

void cAgentSummary::Register()
{
    cComponentRegistration* registration = ComponentRegistry::FindByTypeId(kTypeId);
    if (!registration)
        return;
    registration->mModes = kComponentModeClient;
    registration->mCreatePool = &CreatePool;
    registration->mDestroyPool = &DestroyPool;
    registration->mObjectCreated = &OnObjectCreated;
    registration->mObjectDestroyed = &OnObjectDestroyed;
}

void cAgentSummary::CreatePool(cComponentDataStorage& storage)
{
    // The pool object (kPoolTag) and its element storage (kStorageTag).
    storage.AddPool(kTypeId, new cComponentPool(kTypeId, uint32_t(sizeof(cAgentSummary)), kCapacity, kStorageTag));
}

void cAgentSummary::DestroyPool(cComponentDataStorage& storage)
{
    cComponentPool* pool = cComponentPool::In(storage, kTypeId);
    if (pool)
    {
        // The summaries were built with placement new and may own heap memory through mMore, so
        // each destructor is called by hand before the pool goes.
        int32_t index = 0;
        while (void* record = pool->Next(index))
        {
            auto* summary = static_cast<cAgentSummary*>(record);
            // The object's pointer is cleared only if it still names this summary, so that it does
            // not outlive the record.
            if (summary->mObject && summary->mObject->mAgentSummary == summary)
                summary->mObject->mAgentSummary = nullptr;
            summary->~cAgentSummary();
        }
    }
    delete pool;
    storage.RemovePool(kTypeId);
}

namespace {

bool WantsSummary(const cGameObject& object)
{
    if (!object.mNoun)
        return false;
    OV::tAssetReader<OV::Noun> reader(object.mNoun);
    const OV::Noun* noun = reader.Get();
    if (!noun)
        return false;
    return noun->mNounType == OV::kNounType_Creature || noun->mNounType == OV::kNounType_Projectile ||
           !noun->mAiDefinition.IsNull();
}

} // namespace

bool cAgentSummary::Attach(cComponentPool& pool, cGameObject& object)
{
    // A repeated call keeps the present summary with its modifiers and takes no second record.
    if (object.mAgentSummary)
        return true;
    if (!WantsSummary(object))
        return false;
    void* record = pool.Alloc();
    if (!record)
        return false;
    // The record's first word holds the pool's handle. The construction below resets that word to
    // 0 through mHandle's initializer, so it is read before and put back after.
    const uint32_t handle = *static_cast<uint32_t*>(record);
    auto* summary = new (record) cAgentSummary();
    summary->mHandle = handle;
    summary->mObject = &object;
    object.mAgentSummary = summary;
    return true;
}

void cAgentSummary::Detach(cComponentPool& pool, cGameObject& object)
{
    auto* summary = static_cast<cAgentSummary*>(object.mAgentSummary);
    if (!summary)
        return;
    summary->mModifiers.Clear();
    // The handle is saved before the destructor ends the summary's life and written back to the
    // first word before Free gets the record. This needs mHandle to stay the first member.
    const uint32_t handle = summary->mHandle;
    summary->~cAgentSummary();
    *reinterpret_cast<uint32_t*>(summary) = handle;
    pool.Free(summary);
    object.mAgentSummary = nullptr;
}

void cAgentSummary::OnObjectCreated(cGameObject& object, const void*)
{
    if (cComponentPool* pool = OV::CurrentComponentPool(kTypeId))
        Attach(*pool, object);
}

void cAgentSummary::OnObjectDestroyed(cGameObject& object)
{
    if (cComponentPool* pool = OV::CurrentComponentPool(kTypeId))
        Detach(*pool, object);
}

// Status visuals.

void cAgentSummary::UpdateAll()
{
    IActionWorld* world = GetActionWorld();
    if (const cComponentPool* pool = OV::CurrentComponentPool(kTypeId); pool && world)
        UpdatePool(*pool, *world);
    // The retry depends on neither the pool nor the world, so it runs even when the visuals were
    // skipped.
    if (cLocalAbilityState* state = cLocalAbilityState::GetCurrent())
        state->RetryQueued();
}

void cAgentSummary::UpdatePool(const cComponentPool& pool, IActionWorld& world)
{
    int32_t index = 0;
    while (void* record = pool.Next(index))
    {
        static_cast<cAgentSummary*>(record)->ChooseStatusVisuals(world);
    }
}

void cAgentSummary::ChooseStatusVisuals(IActionWorld& world)
{
    struct Best
    {
        // Starting at -1 lets an ability of priority 0 win a kind that has no candidate yet.
        int32_t priority = -1;
        int64_t start = 0;
        uint32_t value = 0;
    } best[4];

    for (uint32_t i = 0; i < mModifiers.Size(); ++i)
    {
        const ModifierEntry& entry = mModifiers.At(i);
        const OV::ability* ability = world.FindAbility(entry.abilityId);
        if (!ability)
            continue;
        const uint32_t values[4] = {ability->mStatusAnimation, ability->mStatusHeadEffect.Offset(),
                                    ability->mStatusBodyEffect.Offset(), ability->mStatusFootEffect.Offset()};
        for (int kind = 0; kind < 4; ++kind)
        {
            // Each kind is decided by itself, and a zero value does not compete: a high-priority
            // modifier without a foot effect does not hide the foot effect of a lower one.
            if (values[kind] == 0)
                continue;
            Best& b = best[kind];
            // On equal priority the later start wins: priorities 2, 2 and 1 started at 100, 300
            // and 500 give the second. If the starts are equal too, the entry met first stays.
            if (ability->mModifierPriority > b.priority ||
                (ability->mModifierPriority == b.priority && entry.startTime > b.start))
                b = {ability->mModifierPriority, entry.startTime, values[kind]};
        }
    }

    if (!mObject)
        return;
    mObject->mStatusAnimation = best[0].value;
    const bool hasModel = world.HasModel(mObject->mHandle);
    static constexpr int32_t kModelSlots[3] = {kHeadSlot, kBodySlot, kFootSlot};
    for (int part = 0; part < 3; ++part)
    {
        const uint32_t effect = best[part + 1].value;
        // The model is told only of changes. When the last effect of a part ends, the value falls
        // to 0 and that is passed on as well.
        if (hasModel && effect != mObject->mStatusEffects[part])
            world.SetModelStatusEffect(mObject->mHandle, kModelSlots[part], effect);
        mObject->mStatusEffects[part] = effect;
    }
}

bool cAgentSummary::HasDebuff(const cAgentSummary* summary, uint32_t mask)
{
    IActionWorld* world = GetActionWorld();
    if (!summary || !world)
        return false;
    for (uint32_t i = 0; i < summary->mModifiers.Size(); ++i)
    {
        const OV::ability* ability = world->FindAbility(summary->mModifiers.At(i).abilityId);
        // One shared bit is enough: descriptors 6 match mask 4 but not mask 1, and mask 0 matches
        // nothing.
        if (ability && (ability->mDebuffDescriptors & mask) != 0)
            return true;
    }
    return false;
}

int64_t cAgentSummary::ActionLockRemaining(int64_t now) const
{
    int64_t longest = 0;
    for (uint32_t i = 0; i < mModifiers.Size(); ++i)
    {
        const ModifierEntry& entry = mModifiers.At(i);
        // An entry started at 1000 for 500 ms has 300 left at 1200. At 1600 it gives -100, which
        // never beats the initial 0, so expired entries still in the table lock nothing.
        const int64_t left = entry.startTime + entry.durationMs - now;
        if (entry.blocksActions && left > longest)
            longest = left;
    }
    return longest;
}

bool cAgentSummary::SetEntry(cGameObject& object, const ModifierEntry& entry)
{
    auto* summary = static_cast<cAgentSummary*>(object.mAgentSummary);
    if (!summary)
        return false;
    summary->mModifiers.Set(entry);
    return true;
}

bool cAgentSummary::RemoveEntry(cGameObject& object, uint32_t instanceId)
{
    auto* summary = static_cast<cAgentSummary*>(object.mAgentSummary);
    // False also covers a summary that holds no entry with this instance id.
    return summary && summary->mModifiers.Remove(instanceId);
}

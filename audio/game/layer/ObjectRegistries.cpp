/*
 * Keeps hash tables of the audio objects and holds a reference on sounds, groups, timers and
 * tracked objects while they are listed. Sounds and groups are entered in the shared
 * PropertyTargets too, so adding and removing must keep both in step. Since shutting down or
 * calling an object can lead back into these tables, entries are usually taken out, or copied,
 * before the object is called.
 */
#include "audio/game/layer/ObjectRegistries.h"

#include <vector>

namespace Audio
{

ObjectRegistries::ObjectRegistries(PropertyTargets& targets) : mTargets(targets)
{
    mSounds.reserve(100);
    mGroups.reserve(100);
    mTimers.reserve(200);
    mTracked.reserve(500);
    mAggregation.reserve(200);
    mResourceIndex.reserve(4001);
    mPackages.reserve(3001);
}

ObjectRegistries::~ObjectRegistries()
{
    // Groups go before sounds, so a group's shut-down still finds the sounds registered.
    ReleaseTrackedObjects();
    ReleaseTimers();
    ReleaseGroups();
    // Each turn must erase an entry, and RemoveSound looks it up by the sound's current handle. A
    // handle therefore may not change while the sound is registered, or this loop would not end.
    while (!mSounds.empty())
        RemoveSound(mSounds.begin()->second);
}

bool ObjectRegistries::AddSound(ISound* sound)
{
    // Handle 0 stands for no handle and is refused, as is a handle already in the table.
    if (sound == nullptr || sound->GetHandle() == 0 || mSounds.count(sound->GetHandle()) != 0)
        return false;
    // Registering the target can fail, so it comes before the reference and the table entry; a
    // failure then leaves nothing to undo.
    if (!mTargets.RegisterTarget(sound->GetPropertyTarget()))
        return false;
    sound->AddRef();
    mSounds.emplace(sound->GetHandle(), sound);
    return true;
}

bool ObjectRegistries::RemoveSound(ISound* sound)
{
    if (sound == nullptr)
        return false;
    const auto at = mSounds.find(sound->GetHandle());
    if (at == mSounds.end())
        return false;
    // From here on the stored sound is used, not the argument, which was only good for its handle.
    // The table's reference keeps it alive through the unlinking and is given up last.
    ISound* held = at->second;
    mTargets.UnregisterTarget(held->GetPropertyTarget());
    mSounds.erase(at);
    held->UnlinkFromSoundList();
    held->Release();
    return true;
}

ISound* ObjectRegistries::FindSound(uint32_t handle) const
{
    const auto at = mSounds.find(handle);
    return at == mSounds.end() ? nullptr : at->second;
}

bool ObjectRegistries::RegisterGroup(IGroup* group)
{
    // The target is registered last in the condition, so a duplicate id is turned away before it
    // can touch the property targets.
    if (group == nullptr || mGroups.count(group->GetHandle()) != 0 || !mTargets.RegisterTarget(group))
        return false;
    group->AddRef();
    mGroups.emplace(group->GetHandle(), group);
    return true;
}

IGroup* ObjectRegistries::FindGroup(uint32_t id) const
{
    const auto at = mGroups.find(id);
    return at == mGroups.end() ? nullptr : at->second;
}

bool ObjectRegistries::RemoveFromGroup(uint32_t groupId, IPropertyTarget* member)
{
    IGroup* group = FindGroup(groupId);
    return group != nullptr && group->RemoveMember(member);
}

void ObjectRegistries::RemoveFromAllGroups(IPropertyTarget* member)
{
    // A member's removal must not add or release groups, because that could invalidate the
    // iterator of this loop. The same holds for Notify below.
    for (auto& [id, group] : mGroups)
        group->RemoveMember(member);
}

void ObjectRegistries::NotifyAllGroups(uint32_t a, uint32_t b)
{
    for (auto& [id, group] : mGroups)
        group->Notify(a, b);
}

bool ObjectRegistries::ReleaseGroup(uint32_t id)
{
    const auto at = mGroups.find(id);
    if (at == mGroups.end())
        return false;
    IGroup* group = at->second;
    // The entry is gone before Shutdown runs, so a nested release of the same id finds nothing and
    // cannot give up the reference twice.
    mGroups.erase(at);
    mTargets.UnregisterTarget(group);
    group->Shutdown();
    group->Release();
    return true;
}

void ObjectRegistries::ReleaseGroups()
{
    // A group's shut-down may release other groups: take one at a time.
    while (!mGroups.empty())
        ReleaseGroup(mGroups.begin()->first);
}

bool ObjectRegistries::AddTimer(uint32_t id, ITimer* timer)
{
    // The emplace both tests the id and stores the timer; the reference is taken only when it did
    // store, so a refused timer keeps its count.
    if (timer == nullptr || !mTimers.emplace(id, timer).second)
        return false;
    timer->AddRef();
    return true;
}

bool ObjectRegistries::FindTimer(uint32_t id, ITimer*& out) const
{
    const auto at = mTimers.find(id);
    if (at == mTimers.end())
        return false;
    // The caller must release what it gets here. On a miss the out parameter is left untouched.
    out = at->second;
    out->AddRef();
    return true;
}

bool ObjectRegistries::SetTimer(uint32_t id, float value)
{
    const auto at = mTimers.find(id);
    if (at == mTimers.end())
        return false;
    at->second->SetValue(value);
    return true;
}

void ObjectRegistries::ForEachTimer(void (*visit)(void* context, uint32_t id, ITimer& timer), void* context) const
{
    for (const auto& [id, timer] : mTimers)
        visit(context, id, *timer);
}

void ObjectRegistries::ReleaseTimers()
{
    std::unordered_map<uint32_t, ITimer*> timers;
    // The loop runs over a local table, so a Detach that looks up or adds timers meets an empty
    // mTimers instead of disturbing the iteration. The swap also gives away the reserved room,
    // hence the new reserve.
    timers.swap(mTimers);
    mTimers.reserve(200);
    for (auto& [id, timer] : timers)
    {
        timer->Detach();
        timer->Release();
    }
}

bool ObjectRegistries::TrackObject(ITrackedObject* object, bool add)
{
    if (object == nullptr)
        return false;
    const uint32_t id = object->GetTrackingId();
    const auto at = mTracked.find(id);
    if (!add)
    {
        if (at == mTracked.end())
            return false;
        // Releases the object stored under the id, which need not be the one passed in.
        ITrackedObject* held = at->second;
        mTracked.erase(at);
        held->Release();
        return true;
    }
    // The new reference comes before the old one is dropped. Tracking the same object again then
    // takes its count from 1 to 2 and back to 1, never through 0.
    object->AddRef();
    if (at == mTracked.end())
        mTracked.emplace(id, object);
    else
    {
        ITrackedObject* old = at->second;
        at->second = object;
        old->Release();
    }
    return true;
}

void ObjectRegistries::BeginPass(float step, uint32_t passCounter)
{
    // Works on a referenced copy of the table. An object untracked by an earlier one in this pass
    // is still called and stays alive until then; one tracked meanwhile waits for the next pass.
    std::vector<ITrackedObject*> objects;
    objects.reserve(mTracked.size());
    for (auto& [id, object] : mTracked)
    {
        object->AddRef();
        objects.push_back(object);
    }
    for (ITrackedObject* object : objects)
    {
        object->BeginPass(step, passCounter);
        object->Release();
    }
}

void ObjectRegistries::ReleaseTrackedObjects()
{
    std::unordered_map<uint32_t, ITrackedObject*> tracked;
    tracked.swap(mTracked);
    for (auto& [id, object] : tracked)
        object->Release();
}

void ObjectRegistries::RegisterName(uint32_t id, const char* text)
{
    if (text != nullptr)
        mNames.try_emplace(id, text);
}

const char* ObjectRegistries::FindName(uint32_t id) const
{
    const auto at = mNames.find(id);
    // The pointer stays good as long as this object lives: names are never erased or replaced, and
    // a rehash does not move map elements.
    return at == mNames.end() ? nullptr : at->second.c_str();
}

uint32_t ObjectRegistries::FindAggregation(uint32_t id) const
{
    const auto at = mAggregation.find(id);
    // A stored 0 and a missing entry look the same; ParameterLinks takes both as "no aggregation".
    return at == mAggregation.end() ? 0 : at->second;
}

bool ObjectRegistries::FindResourceIndexEntry(uint32_t id, uint32_t& out) const
{
    const auto at = mResourceIndex.find(id);
    if (at == mResourceIndex.end())
        return false;
    out = at->second;
    return true;
}

void* ObjectRegistries::FindPackageOfResource(const Zo::ResourceKey& key) const
{
    const auto at = mPackages.find(key);
    return at == mPackages.end() ? nullptr : at->second;
}

} // namespace Audio

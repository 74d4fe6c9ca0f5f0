// The audio system's keyed tables of objects: sounds by handle, groups by id, timers by control
// id and tracked objects by id, plus the plain lookups of names, aggregation entries, resource
// index entries and the packages of resources. Each table has room for its usual size up
// front, so that lookups never allocate; more entries only take more memory.
//
// Sounds, groups, timers and tracked objects are held with one reference each. A sound and a
// group are also the property targets of their handle or id. Everything here lives on the
// audio thread.
#pragma once

#include "audio/game/layer/RegisteredObjects.h"

#include "app/resources/ResourceKeyOrder.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Audio
{

class ObjectRegistries
{
public:
    explicit ObjectRegistries(PropertyTargets& targets);
    ~ObjectRegistries();
    ObjectRegistries(const ObjectRegistries&) = delete;
    ObjectRegistries& operator=(const ObjectRegistries&) = delete;

    // ---- sounds
    // Stores a sound that has a handle and whose property interface could be registered as
    // the target of that handle; false otherwise.
    bool AddSound(ISound* sound);
    // Unregisters the sound's target, forgets it, takes it out of the sound list and lets go
    // of it; false when its handle is not registered.
    bool RemoveSound(ISound* sound);
    ISound* FindSound(uint32_t handle) const;

    // ---- groups
    // Stores a group under its id and registers it as that id's target; false when the id is
    // taken.
    bool RegisterGroup(IGroup* group);
    IGroup* FindGroup(uint32_t id) const;
    bool RemoveFromGroup(uint32_t groupId, IPropertyTarget* member);
    void RemoveFromAllGroups(IPropertyTarget* member);
    void NotifyAllGroups(uint32_t a, uint32_t b);
    // Unregisters the group's target, shuts the group down and lets go of it.
    bool ReleaseGroup(uint32_t id);
    void ReleaseGroups();

    // ---- timers
    // Stores the timer under a control id; false when the id is taken.
    bool AddTimer(uint32_t id, ITimer* timer);
    // The timer with a reference for the caller.
    bool FindTimer(uint32_t id, ITimer*& out) const;
    bool SetTimer(uint32_t id, float value);
    // Every timer with its control id, in the table's order.
    void ForEachTimer(void (*visit)(void* context, uint32_t id, ITimer& timer), void* context) const;
    // Detaches and lets go of every timer.
    void ReleaseTimers();

    // ---- tracked objects
    // add: stores the object under its id (replacing another one there); otherwise forgets
    // that id, false when it was not tracked.
    bool TrackObject(ITrackedObject* object, bool add);
    bool IsTracked(uint32_t id) const { return mTracked.count(id) != 0; }
    // Every tracked object hears of the pass once, even when one of them tracks or untracks
    // objects meanwhile.
    void BeginPass(float step, uint32_t passCounter);
    void ReleaseTrackedObjects();

    // ---- plain lookups (0 or false when the key is not there)
    // The text of an id: the first text registered for it stays.
    void RegisterName(uint32_t id, const char* text);
    const char* FindName(uint32_t id) const;
    void SetAggregation(uint32_t id, uint32_t value) { mAggregation[id] = value; }
    void ClearAggregation() { mAggregation.clear(); }
    uint32_t FindAggregation(uint32_t id) const;
    void SetResourceIndexEntry(uint32_t id, uint32_t value) { mResourceIndex[id] = value; }
    bool FindResourceIndexEntry(uint32_t id, uint32_t& out) const;
    void ClearResourceIndex() { mResourceIndex.clear(); }
    void ReserveResourceIndex(size_t count) { mResourceIndex.reserve(count); }
    void SetPackageOfResource(const Zo::ResourceKey& key, void* package) { mPackages[key] = package; }
    void* FindPackageOfResource(const Zo::ResourceKey& key) const;
    void ClearPackages() { mPackages.clear(); }
    void ReservePackages(size_t count) { mPackages.reserve(count); }

private:
    PropertyTargets& mTargets;
    std::unordered_map<uint32_t, ISound*> mSounds;
    std::unordered_map<uint32_t, IGroup*> mGroups;
    std::unordered_map<uint32_t, ITimer*> mTimers;
    std::unordered_map<uint32_t, ITrackedObject*> mTracked;
    std::unordered_map<uint32_t, std::string> mNames;
    std::unordered_map<uint32_t, uint32_t> mAggregation;
    std::unordered_map<uint32_t, uint32_t> mResourceIndex;
    std::unordered_map<Zo::ResourceKey, void*, ResourceKeyHash> mPackages;
};

} // namespace Audio

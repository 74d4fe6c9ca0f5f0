#pragma once
// cAgentSummary: the client-only component that keeps the modifiers (buffs, debuffs, status
// effects of abilities) the game server reports on an object, and derives what the player
// sees of them: the object's status animation and the status effects on its model's head,
// body and feet. A summary lives in its simulator's pool of 512 (type id 0x4d91b464, client
// mode only) from its object's creation to its destruction; creatures, projectiles and objects
// with an AI definition get one. The summaries never expire entries: the network layer adds,
// refreshes and removes them (SetEntry, RemoveEntry). Main thread only.

#include <array>
#include <cstdint>
#include <vector>

class cComponentDataStorage;
class cComponentPool;
class cGameObject;
class IActionWorld;
namespace OV {
class cAsset;
struct ability;
} // namespace OV

struct ModifierEntry
{
    uint32_t instanceId = 0;
    uint32_t abilityId = 0;
    uint32_t value2 = 0;
    int64_t startTime = 0; // client simulation ms
    int32_t durationMs = 0;
    uint32_t value6 = 0;
    OV::cAsset* asset = nullptr;
    bool blocksActions = false;
};

// Modifier entries by instance id: 16 in place, more on the heap.
class cModifierTable
{
public:
    static constexpr uint32_t kInPlace = 16;

    // Adds the entry or replaces the one with its instance id.
    void Set(const ModifierEntry& entry);
    // False when there was none.
    bool Remove(uint32_t instanceId);
    const ModifierEntry* Find(uint32_t instanceId) const;
    void Clear();
    uint32_t Size() const { return mInPlaceCount + uint32_t(mMore.size()); }
    const ModifierEntry& At(uint32_t index) const { return index < mInPlaceCount ? mInPlace[index] : mMore[index - mInPlaceCount]; }

private:
    ModifierEntry& AtMutable(uint32_t index) { return index < mInPlaceCount ? mInPlace[index] : mMore[index - mInPlaceCount]; }

    std::array<ModifierEntry, kInPlace> mInPlace{};
    uint32_t mInPlaceCount = 0;
    std::vector<ModifierEntry> mMore;
};

struct cAgentSummary
{
    static constexpr uint32_t kTypeId = 0x4d91b464u;
    static constexpr uint32_t kCapacity = 512;
    static constexpr const char* kPoolTag = "OV_Simulator/cObjectPoolT_Ptr/cAgentSummary";
    static constexpr const char* kStorageTag = "OV_Simulator/cObjectPoolT/cAgentSummary";
    // Model slots of the status effects.
    static constexpr int32_t kHeadSlot = 17, kBodySlot = 18, kFootSlot = 19;

    uint32_t mHandle = 0; // the pool's
    cGameObject* mObject = nullptr;
    cModifierTable mModifiers;

    // Takes the simulator core's registration of the type id (client mode) for these hooks.
    static void Register();

    // The component hooks.
    static void CreatePool(cComponentDataStorage& storage);
    static void DestroyPool(cComponentDataStorage& storage);
    static void OnObjectCreated(cGameObject& object, const void* createData);
    static void OnObjectDestroyed(cGameObject& object);
    // The created hook's work on a given pool: true when the object has a summary after it.
    static bool Attach(cComponentPool& pool, cGameObject& object);
    static void Detach(cComponentPool& pool, cGameObject& object);

    // Per frame: the status visuals of every summary of the current simulator, then the local
    // cast state's retry of a queued use.
    static void UpdateAll();
    // The visuals of every summary of a pool.
    static void UpdatePool(const cComponentPool& pool, IActionWorld& world);
    // The visuals of one summary.
    void ChooseStatusVisuals(IActionWorld& world);

    // True when an entry's ability has debuff descriptors sharing a bit with mask.
    static bool HasDebuff(const cAgentSummary* summary, uint32_t mask);
    // The longest time an action-blocking entry still runs at now (ms, 0 when none).
    int64_t ActionLockRemaining(int64_t now) const;

    // The network layer's writer: sets or removes an entry of an object's summary; false
    // without a summary.
    static bool SetEntry(cGameObject& object, const ModifierEntry& entry);
    static bool RemoveEntry(cGameObject& object, uint32_t instanceId);
};

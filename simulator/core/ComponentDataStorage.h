#pragma once
// The component storage of one simulator: a map from component type id to that type's pool.
// The pool objects belong to their component types' pool hooks; the storage only keeps them.
// Its mode (false client, true server) decides which registrations the walkers take.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

class cComponentDataStorage
{
public:
    cComponentDataStorage() = default;
    cComponentDataStorage(const cComponentDataStorage&) = delete;
    cComponentDataStorage& operator=(const cComponentDataStorage&) = delete;

    bool IsServerMode() const { return mServerMode; }
    void SetServerMode(bool serverMode) { mServerMode = serverMode; }

    // The pool stored for the id, or null.
    void* GetPool(uint32_t typeId) const;
    // Inserts or overwrites.
    void AddPool(uint32_t typeId, void* pool);
    // Erases the entry; nothing when absent.
    void RemovePool(uint32_t typeId);
    size_t PoolCount() const { return mPools.size(); }

private:
    bool mServerMode = false;
    std::unordered_map<uint32_t, void*> mPools;
};

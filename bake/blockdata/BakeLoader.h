#pragma once
// The loader that brings a queued model's records into memory before its bake: the model's
// own record first, then, gathered from its parts, each part's render models (a part library
// key at both levels, the main one's second form too), its collision model and its material's
// layer textures. A step loads at most 12 records; the loader holds what it loaded until it is
// reset. The model's parts come from the geometry source of the block data manager.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class IResourceObject;

namespace BlockData {

class cBlockDataManager;

inline constexpr int32_t kLoadsPerStep = 12;
inline constexpr uint32_t kCollisionModelKey = 0x00F9EFC0u;

class cBakeLoader
{
public:
    explicit cBakeLoader(cBlockDataManager& manager) : mManager(manager) {}
    ~cBakeLoader() { Reset(); }
    cBakeLoader(const cBakeLoader&) = delete;
    cBakeLoader& operator=(const cBakeLoader&) = delete;

    // Starts loading the model of the key (a creature's level bits cleared); with partsOnly
    // the parts' render models are not gathered.
    void Start(const Zo::ResourceKey& key, bool partsOnly);
    // Lets go of everything loaded and stops.
    void Reset();
    // One step; true once nothing is left to load (also when idle).
    bool Step();
    bool IsActive() const { return mbActive; }
    const Zo::ResourceKey& GetKey() const { return mKey; }
    // The keys asked for so far, in the order they were asked.
    const std::vector<Zo::ResourceKey>& GetRequested() const { return mRequested; }
    size_t GetHeldCount() const { return mHeld.size(); }

private:
    void Gather();
    void Queue(const Zo::ResourceKey& key);

    cBlockDataManager& mManager;
    Zo::ResourceKey mKey;
    std::vector<Zo::ResourceKey> mPending; // taken from the back
    std::vector<Zo::ResourceKey> mRequested;
    std::vector<IResourceObject*> mHeld;
    bool mbActive = false;
    bool mbGatherPending = false;
    bool mbPartsOnly = false;
};

} // namespace BlockData

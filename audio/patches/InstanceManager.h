#pragma once
// The instance manager creates, finds, destroys and reloads patch instances. An instance is
// made by opening a patch text of a loaded bundle: the toplevel canvas the text creates asks
// the manager for its instance (RegisterInstance). Ids count up from 0 and are never reused,
// except by a reload, which gives each reopened instance the id of the one it replaces.
// Instances of one patch are listed under the patch name in creation order.

#include "audio/patches/PdTypes.h"
#include "audio/patches/PooledHashMap.h"

#include "Core/AxlKernel/memory/FixedPool.h"

#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

namespace ZoPd {

class AssetManager;
struct Instance;
struct t_canvas;
struct t_heldrelease;

class InstanceManager
{
public:
    InstanceManager() = default;
    ~InstanceManager();
    InstanceManager(const InstanceManager&) = delete;
    InstanceManager& operator=(const InstanceManager&) = delete;

    // Sizes the instance pool and both maps for capacity instances (more only cost single
    // allocations from overflow). Patch texts come from assets.
    bool InitInstanceManager(uint32_t capacity, Zo::ICoreAllocator* allocator, Zo::ICoreAllocator* overflow,
                             AssetManager* assets);
    // Destroys every instance and frees the pool and the maps (it stays installed).
    void Release();
    // Makes manager the one the canvases ask for instances and unknown object names open
    // patches from (null: none).
    static void Install(InstanceManager* manager);

    // The directory of the current canvas, or the empty symbol.
    t_symbol CurrentDirectory() const;
    // Opens the patch name of the current directory's bundle (of its own bundle at top level)
    // with the arguments; the canvas it made, or null.
    t_canvas* OpenPatch(t_symbol name, int argc, const t_atom* argv);
    // A new instance of the patch; false (id -1) when it cannot be made.
    bool CreateInstance(t_symbol name, int32_t* id);
    // Gives a new toplevel canvas its instance; null when no record can be had.
    Instance* RegisterInstance(t_canvas* canvas);
    Instance* FindInstance(int32_t id) const;
    bool DestroyInstance(int32_t id);
    bool DestroyAllInstances();
    void DestroyInstancesOfPatch(t_symbol name);
    // Replaces each instance of the patch by a fresh one of the current text under its id.
    void ReloadInstancesOfPatch(t_symbol name);

    int32_t GetNextId() const { return mNextId; }
    uint32_t GetInstanceCount() const { return mInstanceMap.GetSize(); }
    uint32_t GetInstancePeak() const { return mInstanceMap.GetPeak(); }
    // The ids of the patch's instances in list order; returns how many there are.
    uint32_t GetInstancesOfPatch(t_symbol name, int32_t* ids, uint32_t capacity) const;

    struct Links;
    struct Entry;

private:
    Entry* NewEntry();
    void FreeEntry(Entry* e);
    static void ReleaseEntry(t_heldrelease* record);
    Links* PatchList(uint32_t nameHash, bool create);

    Zo::ICoreAllocator* mpAllocator = nullptr;
    Zo::ICoreAllocator* mpOverflow = nullptr;
    AssetManager* mpAssets = nullptr;
    void* mpBlock = nullptr;
    char* mpBlockEnd = nullptr;
    Zo::StdC::FixedPool mPool;
    PooledHashMap mPatchMap;
    PooledHashMap mInstanceMap;
    int32_t mNextId = 0;
    int32_t mCurrentId = -1;
    t_symbol mOpeningName{}; // the patch OpenPatch is opening (no text: none)
};

} // namespace ZoPd

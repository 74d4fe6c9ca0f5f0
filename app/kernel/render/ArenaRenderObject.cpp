/*
 * Builds render objects that own an arena, its type dictionary and the memory blocks under both,
 * and takes them apart on the main thread. CreateArenaObject asks the installed services for
 * layouts, allocates the blocks and fills the arena from the records. The destructor frees at once
 * on the main thread; on other threads it queues the remains until RunPendingArenaReleases is
 * called. One mutex guards that queue and the main thread's identity.
 */
#include "app/kernel/render/ArenaRenderObject.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

constexpr const char* kTag = "OV_Graphics";

IArenaServices* gServices = nullptr;

// What one object leaves to free.
struct Remains
{
    void* mArena = nullptr;
    IArenaTypeRegistry* mRegistry = nullptr;
    void* mArenaBlocks[4] = {};
    void* mDictionaryBlocks[4] = {};
};

std::mutex gPendingMutex;
std::vector<Remains> gPending;
std::thread::id gMainThread;
bool gMainThreadSet = false;

// Without an earlier SetArenaMainThread, the first thread to ask becomes the main thread.
bool OnMainThread()
{
    std::lock_guard<std::mutex> lock(gPendingMutex);
    if (!gMainThreadSet) {
        gMainThread = std::this_thread::get_id();
        gMainThreadSet = true;
    }
    return gMainThread == std::this_thread::get_id();
}

// The order matters: the arena is destroyed while its blocks and the dictionary it was created
// with still exist, and the registry reference goes last.
void Free(Remains& remains)
{
    if (remains.mArena != nullptr && gServices != nullptr)
        gServices->DestroyArena(remains.mArena);
    FreeArenaBlocks(remains.mArenaBlocks);
    FreeArenaBlocks(remains.mDictionaryBlocks);
    if (remains.mRegistry != nullptr)
        remains.mRegistry->Release();
    remains = Remains();
}

void FreeBlock(void*& block)
{
    if (block != nullptr)
        Zo::GetDefaultCoreAllocator()->Free(block);
    block = nullptr;
}

} // namespace

IArenaServices* GetArenaServices()
{
    return gServices;
}

IArenaServices* SetArenaServices(IArenaServices* services)
{
    IArenaServices* previous = gServices;
    gServices = services;
    return previous;
}

// The array must come in nulled: a failure at block 1 frees the whole array, including entries 2
// and 3 that the loop has not reached. Blocks of size 0 stay null and count as success.
bool AllocateArenaBlocks(const ArenaBlockLayout& layout, void* (&blocks)[4])
{
    for (int i = 0; i < 4; ++i) {
        blocks[i] = nullptr;
        if (layout.mSize[i] == 0)
            continue;
        // An alignment of 0 becomes 1. The test below passes 16 (16 & 15 is 0) and rejects 3 (3 &
        // 2 is 2).
        const size_t alignment = std::max<size_t>(layout.mAlignment[i], 1);
        // Alignments are powers of two; anything else is a broken layout.
        if ((alignment & (alignment - 1)) != 0 ||
            (blocks[i] = Zo::GetDefaultCoreAllocator()->Alloc(layout.mSize[i], kTag, 0, alignment)) == nullptr) {
            FreeArenaBlocks(blocks);
            return false;
        }
    }
    return true;
}

void FreeArenaBlocks(void* (&blocks)[4])
{
    for (void*& block : blocks)
        FreeBlock(block);
}

void FreeArenaBlocksOneAndThree(void* (&blocks)[4])
{
    FreeBlock(blocks[1]);
    FreeBlock(blocks[3]);
}

void SetArenaMainThread()
{
    std::lock_guard<std::mutex> lock(gPendingMutex);
    gMainThread = std::this_thread::get_id();
    gMainThreadSet = true;
}

// Must run on the main thread, since it frees on the calling one. The queue is swapped out so that
// Free runs without the lock: a release that destroys another of these objects would lock the same
// mutex again. Remains queued meanwhile wait for the next call.
void RunPendingArenaReleases()
{
    std::vector<Remains> pending;
    {
        std::lock_guard<std::mutex> lock(gPendingMutex);
        pending.swap(gPending);
    }
    for (Remains& remains : pending)
        Free(remains);
}

void* cArenaRenderObject::QueryInterface(uint32_t typeId)
{
    return typeId == kTypeId ? this : cCachedObject::QueryInterface(typeId);
}

cArenaRenderObject::~cArenaRenderObject()
{
    // Copies the pointers out, because the queued remains outlive the object.
    Remains remains;
    remains.mArena = mArena;
    remains.mRegistry = mRegistry;
    std::copy(mArenaBlocks, mArenaBlocks + 4, remains.mArenaBlocks);
    std::copy(mDictionaryBlocks, mDictionaryBlocks + 4, remains.mDictionaryBlocks);
    if (OnMainThread()) {
        Free(remains);
        return;
    }
    std::lock_guard<std::mutex> lock(gPendingMutex);
    gPending.push_back(remains);
}

// Each resource is stored in the object as soon as it exists, so one Release undoes a failure at a
// later step. On failure out is left untouched.
bool CreateArenaObject(cArenaRenderObject*& out, IArenaTypeRegistry* registry, const ArenaObjectRecord* records,
                       uint32_t recordCount, const uint32_t* types, int32_t typeCount, const char* name)
{
    (void)name;
    IArenaServices* services = gServices;
    // The last condition keeps recordCount * kEntriesPerRecord within 32 bits.
    if (services == nullptr || registry == nullptr || (recordCount != 0 && records == nullptr) ||
        (typeCount > 0 && types == nullptr) || recordCount > 0xFFFFFFFFu / cArenaRenderObject::kEntriesPerRecord)
        return false;
    OnMainThread(); // the first maker's thread is the main thread unless set
    std::vector<uint32_t> ownTypes;
    // A negative count means the types are gathered from the records, without duplicates and in
    // order of first appearance: 5, 7, 5 gives 5, 7. The vector lives in the outer scope because
    // types points into it until the dictionary is built.
    if (typeCount < 0) {
        for (uint32_t i = 0; i < recordCount; ++i)
            if (std::find(ownTypes.begin(), ownTypes.end(), records[i].mType) == ownTypes.end())
                ownTypes.push_back(records[i].mType);
        types = ownTypes.data();
        typeCount = int32_t(ownTypes.size());
    }

    auto* object = new (std::nothrow) cArenaRenderObject(); // one reference
    if (object == nullptr)
        return false;
    // Balanced by the Release in Free, also when creation fails.
    registry->AddRef();
    object->mRegistry = registry;
    void* typeTable = services->GetTypeTable(registry);

    ArenaBlockLayout layout;
    services->GetDictionaryLayout(uint32_t(typeCount), layout);
    bool good = AllocateArenaBlocks(layout, object->mDictionaryBlocks);
    if (good)
        object->mDictionary = services->BuildDictionary(object->mDictionaryBlocks, types, uint32_t(typeCount));
    good = good && object->mDictionary != nullptr;

    const uint32_t entries = recordCount * cArenaRenderObject::kEntriesPerRecord;
    if (good) {
        // Clears the dictionary's sizes before the layout is used again; the arena's layout needs
        // the finished dictionary.
        layout = ArenaBlockLayout();
        services->GetArenaLayout(entries, cArenaRenderObject::kArenaTag, object->mDictionary, layout);
        good = AllocateArenaBlocks(layout, object->mArenaBlocks);
    }
    if (good) {
        object->mArena = services->CreateArena(object->mArenaBlocks, entries, cArenaRenderObject::kArenaTag,
                                               object->mDictionary);
        good = object->mArena != nullptr && services->RegisterArena(typeTable, object->mArena);
    }
    for (uint32_t i = 0; good && i < recordCount; ++i)
        good = services->AddObject(object->mArena, records[i]);
    if (!good) {
        // Drops the only reference, so the destructor frees whatever was built so far, or queues
        // it when off the main thread.
        object->Release();
        return false;
    }
    out = object;
    return true;
}

#pragma once
// cArenaRenderObject: owns one middleware arena, the type dictionary it was built with and
// the eight memory blocks behind them (four each, from the general allocator), and the
// registry it was made for. It is a cached object; its last reference frees everything on
// the main thread, since the arena may hold device resources: released elsewhere, the
// memory waits until the main thread runs RunPendingArenaReleases.

#include "app/kernel/CachedObject.h"
#include "app/kernel/render/ArenaServices.h"

#include <cstdint>

class cArenaRenderObject : public cCachedObject
{
public:
    static constexpr uint32_t kTypeId = 0x2F4E681B;
    static constexpr uint32_t kArenaTag = 0xCAFED00D;
    static constexpr uint32_t kEntriesPerRecord = 4;

    // This object for kTypeId, else as a cached object.
    void* QueryInterface(uint32_t typeId);

    void* GetArena() const { return mArena; }
    void* GetDictionary() const { return mDictionary; }
    void* const (&GetArenaBlocks() const)[4] { return mArenaBlocks; }
    void* const (&GetDictionaryBlocks() const)[4] { return mDictionaryBlocks; }

private:
    friend bool CreateArenaObject(cArenaRenderObject*&, IArenaTypeRegistry*, const ArenaObjectRecord*, uint32_t,
                                  const uint32_t*, int32_t, const char*);
    cArenaRenderObject() = default;
    ~cArenaRenderObject() override;

    void* mArena = nullptr;
    IArenaTypeRegistry* mRegistry = nullptr;
    void* mDictionary = nullptr;
    void* mArenaBlocks[4] = {};
    void* mDictionaryBlocks[4] = {};
};

// Builds the object for the records (types: the distinct types; with a negative count the
// list is made from the records, each type once in first-seen order) and hands it out
// with one reference. False (nothing handed out) without services or registry, when
// memory runs out or the middleware refuses a step.
bool CreateArenaObject(cArenaRenderObject*& out, IArenaTypeRegistry* registry, const ArenaObjectRecord* records,
                       uint32_t recordCount, const uint32_t* types, int32_t typeCount, const char* name);

// Allocates the four blocks of a layout (a size of 0 stays null); false when one fails,
// with the others freed again.
bool AllocateArenaBlocks(const ArenaBlockLayout& layout, void* (&blocks)[4]);
// Frees the four blocks.
void FreeArenaBlocks(void* (&blocks)[4]);
// Frees blocks 1 and 3 only; the other two stay with their owner.
void FreeArenaBlocksOneAndThree(void* (&blocks)[4]);

// The thread that destroys arenas (the thread that calls it; at first the thread that
// first made an arena object).
void SetArenaMainThread();
// Frees what arena objects released off the main thread left; main thread only.
void RunPendingArenaReleases();

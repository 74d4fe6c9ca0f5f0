#pragma once
// A pool of equal-sized items over chunks that it allocates itself, growing by chunks. Items
// are never given back to the chunk allocator one by one: chunks stay until FreeAllMemory or
// destruction.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Zo::StdC {

class GrowablePool
{
public:
    using AllocFunction = void* (*)(size_t size, void* context);
    using FreeFunction = void (*)(void* memory, void* context);

    static constexpr uint32_t kDefaultAlignment = 8;
    static constexpr uint32_t kDefaultItemsPerChunk = 128;

    // Each chunk begins with this header.
    struct ChunkHeader
    {
        ChunkHeader* mpNext;
        uint32_t mnSize;
        uint32_t mbCallerMemory; // memory given to AddMemory: never handed to the free function
    };
    // What a default chunk holds beyond (items per chunk + 2) items.
    static constexpr size_t kChunkOverhead = sizeof(ChunkHeader) + 4;

    explicit GrowablePool(uint32_t itemSize = 0, uint32_t alignment = 0, uint32_t itemsPerChunk = 0,
                          void* memory = nullptr, size_t memorySize = 0, AllocFunction allocFunction = nullptr,
                          FreeFunction freeFunction = nullptr, void* context = nullptr);
    ~GrowablePool() { FreeAllMemory(); }
    GrowablePool(const GrowablePool&) = delete;
    GrowablePool& operator=(const GrowablePool&) = delete;

    // Zero or null arguments keep the current settings (the context is always stored). A
    // non-zero item size becomes max(item size, pointer size) rounded up to the alignment; an
    // alignment that is not a power of two is raised to one. When the pool has no chunk yet,
    // AddMemory(memory, memorySize). False only when that fails.
    bool Init(uint32_t itemSize, uint32_t alignment = 0, uint32_t itemsPerChunk = 0, void* memory = nullptr,
              size_t memorySize = 0, AllocFunction allocFunction = nullptr, FreeFunction freeFunction = nullptr,
              void* context = nullptr);

    // Adds a chunk: the given memory, or size bytes from the allocation function (0: the
    // default (items per chunk + 2) x item size + kChunkOverhead). The chunk's items go to the
    // front of the free list. False when no memory is obtained or the chunk holds no item.
    bool AddMemory(void* memory = nullptr, size_t size = 0);

    // Hands every chunk, newest first, to the free function and empties the free list.
    bool FreeAllMemory();

    // Pops a free item, adding a chunk when none is left; null when that fails.
    void* Allocate()
    {
        if (!mpFreeList && !AddMemory())
            return nullptr;
        void* item = mpFreeList;
        std::memcpy(&mpFreeList, item, sizeof mpFreeList);
        return item;
    }

    // Gives an item of this pool back.
    void Free(void* item)
    {
        if (!item)
            return;
        std::memcpy(item, &mpFreeList, sizeof mpFreeList);
        mpFreeList = item;
    }

    uint32_t GetItemSize() const { return mnItemSize; }
    uint32_t GetAlignment() const { return mnAlignment; }
    uint32_t GetItemsPerChunk() const { return mnItemsPerChunk; }
    ChunkHeader* GetChunkList() const { return mpChunkList; }
    void* GetFreeList() const { return mpFreeList; }

private:
    uint32_t mnItemSize = 0;
    uint32_t mnAlignment = kDefaultAlignment;
    uint32_t mnItemsPerChunk = kDefaultItemsPerChunk;
    ChunkHeader* mpChunkList = nullptr;
    void* mpFreeList = nullptr;
    AllocFunction mpAllocFunction;
    FreeFunction mpFreeFunction;
    void* mpContext = nullptr;
};

} // namespace Zo::StdC

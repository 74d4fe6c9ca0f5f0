#pragma once
// A reference-counted memory block shared between memory streams. Made with
// AllocWithAllocatorPrefix (Create), so that whoever drops the last count needs to know
// nothing about how it was made. Streams sharing a block may live on different threads (a
// record's stream and a loading job's copy), so the count is atomic.

#include <atomic>
#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

namespace Zo::IO {

extern const char* const kMemoryStreamDataName; // "ZoIO/ZoStreamMemory/data"
extern const char* const kMemoryStreamPtrName;  // "ZoIO/ZoStreamMemory/ptr"

class SharedPointer
{
public:
    // An object of the allocating form, itself allocated under objectName (null: the ptr
    // name) from the same allocator; null when either allocation fails. Count 0.
    static SharedPointer* Create(uint32_t size, ICoreAllocator* allocator, const char* dataName,
                                 const char* objectName);
    // An object of the wrapping form, made as Create does.
    static SharedPointer* CreateWrapping(void* data, bool ownsData, ICoreAllocator* allocator,
                                         const char* objectName);

    void AddRef() { mRefCount.fetch_add(1, std::memory_order_relaxed); }
    // Above 1 the count drops; otherwise owned data is freed and the object deletes itself.
    void Release();

    SharedPointer(const SharedPointer&) = delete;
    SharedPointer& operator=(const SharedPointer&) = delete;

    void* GetPointer() const { return mData; }
    ICoreAllocator* GetAllocator() const { return mAllocator; }
    int32_t GetRefCount() const { return mRefCount.load(std::memory_order_acquire); }
    bool OwnsData() const { return mOwnsData; }

private:
    // Objects exist only through Create and CreateWrapping, since Release frees them as
    // blocks with an allocator prefix.
    // size bytes from the allocator (null: the default) under name (null: the data name);
    // owns its data. The data is null when that allocation failed.
    SharedPointer(uint32_t size, ICoreAllocator* allocator, const char* name);
    // Wraps existing memory, freed through allocator (null: the default) when ownsData is set.
    SharedPointer(void* data, bool ownsData, ICoreAllocator* allocator);
    virtual ~SharedPointer();

    ICoreAllocator* mAllocator;
    void* mData;
    std::atomic<int32_t> mRefCount{0};
    bool mOwnsData;
};

} // namespace Zo::IO

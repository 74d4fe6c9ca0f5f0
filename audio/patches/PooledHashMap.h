#pragma once
// The chained hash table of the symbol table's two maps: 32-bit keys, pointer values. Entries
// come from a fixed pool of `capacity` entries allocated in one block at set-up; past it they
// are allocated one by one from the overflow allocator. The bucket count is the largest prime
// of the core's prime table not above floor(capacity x 1.3333334), or 2 when that is 2 or less;
// the load factor limit of 10000 means the table practically never rehashes. The bucket of a
// key is key modulo the bucket count.
//
// Multimap insertion places a key's later entries right behind its first one, so the entries
// of one key stay together and the first stays first.

#include "Core/AxlKernel/memory/FixedPool.h"
#include "Core/AxlKernel/memory/RehashPolicy.h"

#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

namespace ZoPd {

class PooledHashMap
{
public:
    struct Entry
    {
        uint32_t key;
        void* value;
        Entry* next;
    };

    PooledHashMap() = default;
    ~PooledHashMap() { Release(); }
    PooledHashMap(const PooledHashMap&) = delete;
    PooledHashMap& operator=(const PooledHashMap&) = delete;

    // Allocates the entry pool and the buckets from allocator under tag (releasing an earlier
    // set-up); overflow entries come from overflow (null: allocator). False when either
    // allocation fails, leaving the table empty.
    bool Init(uint32_t capacity, const char* tag, Zo::ICoreAllocator* allocator, Zo::ICoreAllocator* overflow);
    // Frees every entry, the pool and the buckets.
    void Release();

    // The first entry of key, or null.
    Entry* Find(uint32_t key) const;
    // The entry after e when it has the same key, or null.
    static Entry* NextOfKey(const Entry* e) { return e->next && e->next->key == e->key ? e->next : nullptr; }
    // Inserts at the front of the key's bucket (for keys not yet present); null on failure.
    Entry* InsertUnique(uint32_t key, void* value);
    // Inserts right after the key's first entry, or at the bucket front when there is none.
    Entry* InsertMulti(uint32_t key, void* value);
    // Unlinks and frees e (an entry of this table).
    void Erase(Entry* e);
    // The first entry, walking the buckets in order from *bucket (0 when null), which receives
    // the entry's bucket; null when no entry is left.
    Entry* First(uint32_t* bucket = nullptr) const;

    uint32_t GetBucketCount() const { return mBucketCount; }
    uint32_t GetSize() const { return mSize; }
    uint32_t GetPeak() const { return mPeak; }
    bool IsInPool(const void* entry) const;

private:
    Entry* NewEntry(uint32_t key, void* value);
    void FreeEntry(Entry* e);
    bool GrowIfNeeded();

    Zo::ICoreAllocator* mpAllocator = nullptr;
    Zo::ICoreAllocator* mpOverflow = nullptr;
    const char* mpTag = "";
    void* mpPoolBlock = nullptr;
    size_t mPoolBytes = 0;
    Zo::StdC::FixedPool mPool;
    Entry** mpBuckets = nullptr; // mBucketCount + 1 slots, the last an end marker
    uint32_t mBucketCount = 0;
    uint32_t mSize = 0;
    uint32_t mPeak = 0;
    zostl::RehashPolicy mPolicy{10000.0f, 2.0f};
};

} // namespace ZoPd

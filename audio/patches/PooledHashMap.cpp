/*
 * Chains entries in buckets chosen by key modulo the bucket count, drawing them from one pool
 * block first and from the overflow allocator once the pool gives none. Init must succeed before
 * anything can be inserted; until then, and after Release, lookups and inserts return null.
 * Inserts check for growth before they pick a bucket, since growth changes the modulus. Entries
 * stay at their address until erased or released, as growth only relinks them.
 */
#include "audio/patches/PooledHashMap.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <cstring>

namespace ZoPd {

namespace {

uint32_t InitialBucketCount(uint32_t capacity)
{
    // The float factor lies slightly above 4/3, so multiples of 3 do not truncate one short:
    // capacity 3 gives 4. Capacity 2 gives 2.67, cut to 2, and takes the fixed minimum.
    const uint32_t b = uint32_t(double(capacity) * double(1.3333334f));
    return b > 2 ? zostl::RehashPolicy::GetBucketCountOnly(b) : 2;
}

PooledHashMap::Entry** AllocBucketArray(Zo::ICoreAllocator* allocator, uint32_t count, const char* tag)
{
    // One slot more than count, left null by the memset. Every Free of this array must pass the
    // same count + 1 size.
    const size_t bytes = (size_t(count) + 1) * sizeof(PooledHashMap::Entry*);
    auto** buckets = static_cast<PooledHashMap::Entry**>(allocator->Alloc(bytes, tag, 0));
    if (buckets)
        std::memset(buckets, 0, bytes);
    return buckets;
}

} // namespace

bool PooledHashMap::Init(uint32_t capacity, const char* tag, Zo::ICoreAllocator* allocator,
                         Zo::ICoreAllocator* overflow)
{
    // Runs before the allocators are replaced, because the old blocks must go back to the
    // allocators they came from. A null allocator therefore still empties the table.
    Release();
    if (!allocator)
        return false;
    mpAllocator = allocator;
    mpOverflow = overflow ? overflow : allocator;
    mpTag = tag;
    const size_t itemSize = Zo::StdC::FixedPool::ItemSize(sizeof(Entry), alignof(Entry));
    mPoolBytes = size_t(capacity) * itemSize;
    // Capacity 0 makes no pool block, so entries then come from the overflow allocator.
    if (mPoolBytes)
    {
        mpPoolBlock = allocator->Alloc(mPoolBytes, tag, 0);
        if (!mpPoolBlock)
        {
            Release();
            return false;
        }
        mPool.Init(mpPoolBlock, mPoolBytes, sizeof(Entry), alignof(Entry));
    }
    mBucketCount = InitialBucketCount(capacity);
    mpBuckets = AllocBucketArray(allocator, mBucketCount, tag);
    if (!mpBuckets)
    {
        Release();
        return false;
    }
    mPolicy.GetBucketCount(mBucketCount); // sets the resize threshold
    return true;
}

void PooledHashMap::Release()
{
    if (mpBuckets)
    {
        // Entries go before the pool block: FreeEntry tells pool entries from overflow ones by
        // that block's address range.
        for (uint32_t i = 0; i < mBucketCount; ++i)
        {
            for (Entry* e = mpBuckets[i]; e;)
            {
                Entry* next = e->next;
                FreeEntry(e);
                e = next;
            }
        }
        mpAllocator->Free(mpBuckets, (size_t(mBucketCount) + 1) * sizeof(Entry*));
    }
    if (mpPoolBlock)
        mpAllocator->Free(mpPoolBlock, mPoolBytes);
    mpBuckets = nullptr;
    mpPoolBlock = nullptr;
    mPoolBytes = 0;
    // A fresh pool keeps later allocations out of the block just freed. mPeak is not reset here.
    mPool = Zo::StdC::FixedPool();
    mBucketCount = 0;
    mSize = 0;
}

bool PooledHashMap::IsInPool(const void* entry) const
{
    const auto* p = static_cast<const char*>(entry);
    const auto* start = static_cast<const char*>(mpPoolBlock);
    return start && p >= start && p < start + mPoolBytes;
}

// Counts the entry but leaves it unlinked; the caller must put it in a chain.
PooledHashMap::Entry* PooledHashMap::NewEntry(uint32_t key, void* value)
{
    void* memory = mPool.Allocate();
    if (!memory)
        memory = mpOverflow->Alloc(sizeof(Entry), mpTag, 0);
    if (!memory)
        return nullptr;
    Entry* e = static_cast<Entry*>(memory);
    e->key = key;
    e->value = value;
    e->next = nullptr;
    if (++mSize > mPeak)
        mPeak = mSize;
    return e;
}

void PooledHashMap::FreeEntry(Entry* e)
{
    if (IsInPool(e))
        mPool.Free(e);
    else
        mpOverflow->Free(e, sizeof(Entry));
    --mSize;
}

// Returns true even when the larger array cannot be allocated, so an insert goes ahead on the old
// buckets.
bool PooledHashMap::GrowIfNeeded()
{
    const auto [required, count] = mPolicy.GetRehashRequired(mBucketCount, mSize, 1);
    if (!required || count <= mBucketCount)
        return true;
    Entry** buckets = AllocBucketArray(mpAllocator, count, mpTag);
    if (!buckets)
        return true; // keep the old buckets: longer chains, nothing lost
    // Move each chain in order to the tail of its new bucket, which keeps a key's entries
    // together and in their delivery order.
    for (uint32_t i = 0; i < mBucketCount; ++i)
    {
        for (Entry* e = mpBuckets[i]; e;)
        {
            Entry* next = e->next;
            e->next = nullptr;
            // With 5 buckets growing to 11, key 12 moves from bucket 2 to bucket 1.
            Entry** tail = &buckets[e->key % count];
            while (*tail)
                tail = &(*tail)->next;
            *tail = e;
            e = next;
        }
    }
    mpAllocator->Free(mpBuckets, (size_t(mBucketCount) + 1) * sizeof(Entry*));
    mpBuckets = buckets;
    mBucketCount = count;
    return true;
}

PooledHashMap::Entry* PooledHashMap::Find(uint32_t key) const
{
    if (!mpBuckets)
        return nullptr;
    for (Entry* e = mpBuckets[key % mBucketCount]; e; e = e->next)
        if (e->key == key)
            return e;
    return nullptr;
}

PooledHashMap::Entry* PooledHashMap::InsertUnique(uint32_t key, void* value)
{
    if (!mpBuckets || !GrowIfNeeded())
        return nullptr;
    Entry* e = NewEntry(key, value);
    if (!e)
        return nullptr;
    // Presence of the key is not checked. A duplicate could land apart from its older entry, where
    // NextOfKey would not reach it.
    Entry*& head = mpBuckets[key % mBucketCount];
    e->next = head;
    head = e;
    return e;
}

PooledHashMap::Entry* PooledHashMap::InsertMulti(uint32_t key, void* value)
{
    if (!mpBuckets || !GrowIfNeeded())
        return nullptr;
    Entry* first = Find(key);
    Entry* e = NewEntry(key, value);
    if (!e)
        return nullptr;
    // Adding A, B, then C under one key gives the chain A, C, B.
    Entry** link = first ? &first->next : &mpBuckets[key % mBucketCount];
    e->next = *link;
    *link = e;
    return e;
}

void PooledHashMap::Erase(Entry* e)
{
    if (!mpBuckets || !e)
        return;
    // Matches by address, not key, so other entries of the same key stay. An entry not in the
    // chain is left alone.
    for (Entry** link = &mpBuckets[e->key % mBucketCount]; *link; link = &(*link)->next)
    {
        if (*link == e)
        {
            *link = e->next;
            FreeEntry(e);
            return;
        }
    }
}

PooledHashMap::Entry* PooledHashMap::First(uint32_t* bucket) const
{
    for (uint32_t i = bucket ? *bucket : 0; mpBuckets && i < mBucketCount; ++i)
    {
        if (mpBuckets[i])
        {
            // Only the bucket's head is returned. To go on, a caller follows next to the chain's
            // end, then raises *bucket by one; calling again unchanged yields the same head.
            if (bucket)
                *bucket = i;
            return mpBuckets[i];
        }
    }
    return nullptr;
}

} // namespace ZoPd

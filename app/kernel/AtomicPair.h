#pragma once
// The tagged head of a lock-free list: one 64-bit word holding a 32-bit node index (low
// word) and a 32-bit change counter (high word), always read and written together; and the
// switch and callback through which objects whose last release may come on any thread are
// deleted later on the main thread.

#include <atomic>
#include <cstdint>

constexpr uint64_t AtomicPairWord(uint32_t index, uint32_t counter)
{
    return (static_cast<uint64_t>(counter) << 32) | index;
}
constexpr uint32_t AtomicPairIndex(uint64_t word) { return static_cast<uint32_t>(word); }
constexpr uint32_t AtomicPairCounter(uint64_t word) { return static_cast<uint32_t>(word >> 32); }

// A consistent snapshot of the pair: read, then confirmed by a compare-exchange of the value
// with itself, repeated until it succeeds.
uint64_t AtomicLoad64(std::atomic<uint64_t>& pair);
// Stores {index, counter}; returns the value from just before the store.
uint64_t AtomicExchange64(std::atomic<uint64_t>& pair, uint32_t index, uint32_t counter);

// An object that a deferred deletion may delete.
class cDeferredDeletable
{
public:
    virtual ~cDeferredDeletable() = default;
};

// While on, releases that end an object's life defer its deletion (off at start).
void SetDeferredDeletion(bool on);
bool IsDeferredDeletionOn();
// Deletes the object; null does nothing.
void DeleteObjectCallback(cDeferredDeletable* object);

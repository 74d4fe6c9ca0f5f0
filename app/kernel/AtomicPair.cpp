#include "app/kernel/AtomicPair.h"

namespace {

std::atomic<bool> gDeferredDeletion{false};

} // namespace

uint64_t AtomicLoad64(std::atomic<uint64_t>& pair)
{
    uint64_t value = pair.load(std::memory_order_acquire);
    while (!pair.compare_exchange_weak(value, value, std::memory_order_acq_rel, std::memory_order_acquire))
    {
    }
    return value;
}

uint64_t AtomicExchange64(std::atomic<uint64_t>& pair, uint32_t index, uint32_t counter)
{
    const uint64_t next = AtomicPairWord(index, counter);
    uint64_t value = pair.load(std::memory_order_acquire);
    while (!pair.compare_exchange_weak(value, next, std::memory_order_acq_rel, std::memory_order_acquire))
    {
    }
    return value;
}

void SetDeferredDeletion(bool on) { gDeferredDeletion.store(on, std::memory_order_release); }

bool IsDeferredDeletionOn() { return gDeferredDeletion.load(std::memory_order_acquire); }

void DeleteObjectCallback(cDeferredDeletable* object) { delete object; }

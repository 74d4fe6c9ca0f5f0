#include "app/kernel/AtomicPair.h"

namespace {

std::atomic<bool> gDeferredDeletion{false};

} // namespace

// A 64-bit atomic is read and swapped whole: no compare-and-swap loop (which would write the
// shared word on every read) is needed.
uint64_t AtomicLoad64(std::atomic<uint64_t>& pair)
{
    return pair.load(std::memory_order_acquire);
}

uint64_t AtomicExchange64(std::atomic<uint64_t>& pair, uint32_t index, uint32_t counter)
{
    return pair.exchange(AtomicPairWord(index, counter), std::memory_order_acq_rel);
}

void SetDeferredDeletion(bool on) { gDeferredDeletion.store(on, std::memory_order_release); }

bool IsDeferredDeletionOn() { return gDeferredDeletion.load(std::memory_order_acquire); }

void DeleteObjectCallback(cDeferredDeletable* object) { delete object; }

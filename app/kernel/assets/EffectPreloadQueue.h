#pragma once
// cEffectPreloadQueue: effects to load before they are shown, handed a few a frame to an
// AssetPreloadSet, which follows their dependencies and keeps what it started. Ids are 64-bit:
// the instance in the low word, the group in the high word. Main thread only.

#include "app/kernel/assets/AssetPreloadSet.h"

#include <cstddef>
#include <cstdint>
#include <deque>

class cEffectPreloadQueue
{
public:
    static constexpr uint32_t kPerFrame = 4;

    void Add(uint64_t id) { mQueue.push_back(id); }
    // Hands up to kPerFrame queued ids to the set (made on first use).
    void Step();
    // Empties the queue and releases what the set holds.
    void Clear();
    size_t GetQueued() const { return mQueue.size(); }
    // Nothing queued and everything handed on has arrived.
    bool IsComplete();
    const AssetPreloadSet& GetSet() const { return mSet; }

private:
    std::deque<uint64_t> mQueue;
    AssetPreloadSet mSet;
};

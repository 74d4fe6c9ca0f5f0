#pragma once
// StreamPool: a fixed set of asynchronous streams with preallocated buffers, named by a
// 32-bit id, handed to players by priority. When every stream is held, the one held at the
// lowest priority (the earliest acquired among equals) is taken from its owner, whose release
// callback runs first; streams held at 100.0 or more are never taken. A released pool goes
// away once none of its streams has a read in flight.
//
//   [StreamPool][StreamSlot x count][buffer 0][buffer 1]...   (one allocation, buffers 16-aligned)

#include "audio/middleware/core/TimerClient.h"

#include <cstdint>

namespace tz::core {
class StreamReader;
}

namespace tz::audio::core {

class AudioAllocator;
class System;

// Called when the stream is taken away from owner: the owner must stop using it.
using StreamReleaseCallback = void (*)(void* owner);

struct StreamSlot
{
    double mAcquireTime = 0.0;
    float mPriority = 0.0f;
    StreamReleaseCallback mCallback = nullptr;
    void* mpOwner = nullptr;
    tz::core::StreamReader* mpStream = nullptr;
    uint16_t mUsers = 0;
    uint8_t mInUse = 0;
};

struct StreamPoolParams
{
    uint32_t mId = 0;
    uint32_t mStreamCount = 0; // at most 255
    uint32_t mBufferBytes = 0; // per stream
    uint32_t mQueueDepth = 0;  // read requests per stream
    System* mpSystem = nullptr;
    AudioAllocator* mpAllocator = nullptr;
};

class StreamPool
{
public:
    static constexpr float kNeverStolen = 100.0f;

    // The pool, listed for FindPool; null when the parameters are unusable or the allocation
    // fails. A slot whose stream cannot be created stays empty and is never handed out.
    // The platform's file system must exist.
    static StreamPool* CreateInstance(const StreamPoolParams& params);
    // The most recently created listed pool with this id, or null.
    static StreamPool* FindPool(uint32_t id);

    // A slot for owner at priority (mixing thread): the owner's own slot again, a free one,
    // or one taken from a lower-priority holder; null when none can be had.
    StreamSlot* Acquire(float priority, StreamReleaseCallback callback, void* owner);
    // One user less; the last one stops the slot's stream (its reads are cancelled).
    void ReleaseSlot(StreamSlot* slot);
    // Posts the release (caller holds the command lock); false when the post did not fit.
    // The pool must not be used after a successful post.
    bool Release();

    uint32_t GetId() const { return mId; }
    uint32_t GetStreamCount() const { return mStreamCount; }
    StreamSlot* GetSlot(uint32_t index) { return index < mStreamCount ? &mpSlots[index] : nullptr; }

private:
    StreamPool() = default;
    static uint32_t ReleaseCommand(void* record);
    static void ReleaseTimer(void* userData, float blockDuration);
    void Unlink();
    void Free();

    System* mpSystem = nullptr;
    StreamSlot* mpSlots = nullptr;
    TimerClient mTimer;
    AudioAllocator* mpAllocator = nullptr;
    StreamPool* mpNext = nullptr;
    uint32_t mId = 0;
    uint8_t mStreamCount = 0;
};

} // namespace tz::audio::core

/*
 * Builds each stream pool in one allocation, lends its streams out by priority and tears it down
 * in stages. CreateInstance pushes the pool onto a process-wide list whose mutex FindPool and
 * Unlink also take; that mutex does not cover the slots. Release only posts a command:
 * ReleaseCommand then unlinks the pool, notifies the holders and cancels their reads, and
 * ReleaseTimer polls until no stream is busy before it calls Free.
 */
#include "audio/middleware/core/StreamPool.h"

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/core/Commands.h"
#include "audio/middleware/core/System.h"
#include "platform/src/core/StreamBuffer.h"

#include <mutex>
#include <new>

namespace tz::audio::core {

namespace {

// The process-wide list of pools; creation, find and unlinking may run on different threads.
std::mutex sListMutex;
StreamPool* sPools = nullptr;

// The mask works only for power-of-two alignments; AlignUp(20, 16) gives 32.
size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

} // namespace

StreamPool* StreamPool::CreateInstance(const StreamPoolParams& params)
{
    if (!params.mpSystem || !params.mpAllocator || params.mStreamCount == 0 || params.mStreamCount > 255 ||
        params.mBufferBytes == 0)
        return nullptr;
    const size_t slotsOffset = AlignUp(sizeof(StreamPool), 8);
    const size_t buffersOffset = AlignUp(slotsOffset + sizeof(StreamSlot) * params.mStreamCount, 16);
    // Buffers lie a rounded stride apart while each reader is told the unrounded size: 1000 bytes
    // per stream gives a stride of 1008.
    const size_t bufferStride = AlignUp(params.mBufferBytes, 16);
    const size_t total = buffersOffset + bufferStride * params.mStreamCount;
    auto* memory = static_cast<uint8_t*>(params.mpAllocator->Alloc(total, "tz::audio::core::StreamPool", 1, 16, 0));
    if (!memory)
        return nullptr;
    auto* pool = new (memory) StreamPool;
    pool->mpSystem = params.mpSystem;
    pool->mpAllocator = params.mpAllocator;
    pool->mId = params.mId;
    pool->mStreamCount = uint8_t(params.mStreamCount);
    pool->mpSlots = reinterpret_cast<StreamSlot*>(memory + slotsOffset);
    for (uint32_t i = 0; i < params.mStreamCount; ++i) {
        StreamSlot* slot = new (&pool->mpSlots[i]) StreamSlot;
        slot->mpStream = tz::core::StreamReader::Create(params.mQueueDepth + 3, memory + buffersOffset + bufferStride * i,
                                                        params.mBufferBytes, 0, nullptr, nullptr);
    }
    // Listed last, so FindPool cannot return a pool whose slots are still being built.
    std::lock_guard<std::mutex> lock(sListMutex);
    pool->mpNext = sPools;
    sPools = pool;
    return pool;
}

StreamPool* StreamPool::FindPool(uint32_t id)
{
    std::lock_guard<std::mutex> lock(sListMutex);
    for (StreamPool* pool = sPools; pool; pool = pool->mpNext)
        if (pool->mId == id)
            return pool;
    return nullptr;
}

StreamSlot* StreamPool::Acquire(float priority, StreamReleaseCallback callback, void* owner)
{
    // A repeated call by the same owner only adds a user: the priority, callback and acquire time
    // of its first call stay. The stream stops when ReleaseSlot has been called as often as
    // Acquire.
    for (uint32_t i = 0; i < mStreamCount; ++i) {
        StreamSlot& slot = mpSlots[i];
        if (slot.mInUse && slot.mpOwner == owner) {
            ++slot.mUsers;
            return &slot;
        }
    }
    StreamSlot* taken = nullptr;
    for (uint32_t i = 0; i < mStreamCount && !taken; ++i)
        if (!mpSlots[i].mInUse && mpSlots[i].mpStream)
            taken = &mpSlots[i];
    if (!taken) {
        StreamSlot* victim = nullptr;
        for (uint32_t i = 0; i < mStreamCount; ++i) {
            StreamSlot& slot = mpSlots[i];
            if (!slot.mInUse || !slot.mpStream)
                continue;
            // With holders at 10 (acquired at 5.0), 10 (acquired at 2.0) and 40, the second
            // becomes the victim.
            if (!victim || slot.mPriority < victim->mPriority ||
                (slot.mPriority == victim->mPriority && slot.mAcquireTime < victim->mAcquireTime))
                victim = &slot;
        }
        // The comparison is strict, so a request at 10 cannot displace a holder at 10.
        if (!victim || !(victim->mPriority < priority) || !(victim->mPriority < kNeverStolen))
            return nullptr;
        // Runs while the slot still describes the old owner, before its reads are cancelled and
        // its fields overwritten.
        if (victim->mCallback)
            victim->mCallback(victim->mpOwner);
        // The stream goes to its new owner clean: whatever the old one left queued is dropped.
        victim->mpStream->CancelAll();
        // Drops all users of the old owner, whether or not its callback released the slot, so the
        // increment below leaves exactly one.
        victim->mUsers = 0;
        taken = victim;
    }
    ++taken->mUsers;
    taken->mPriority = priority;
    taken->mCallback = callback;
    taken->mpOwner = owner;
    taken->mInUse = 1;
    taken->mAcquireTime = mpSystem->GetTime();
    return taken;
}

void StreamPool::ReleaseSlot(StreamSlot* slot)
{
    // Releasing a slot that is already free does nothing, which keeps the unsigned count from
    // wrapping.
    if (!slot || !slot->mInUse || slot->mUsers == 0)
        return;
    if (--slot->mUsers > 0)
        return;
    if (slot->mpStream)
        slot->mpStream->CancelAll();
    slot->mInUse = 0;
    slot->mpOwner = nullptr;
    slot->mCallback = nullptr;
}

bool StreamPool::Release() { return mpSystem->AddCommand(&StreamPool::ReleaseCommand, this); }

// Walks the links rather than the pools, so removing the head needs no special case.
void StreamPool::Unlink()
{
    std::lock_guard<std::mutex> lock(sListMutex);
    for (StreamPool** link = &sPools; *link; link = &(*link)->mpNext)
        if (*link == this) {
            *link = mpNext;
            break;
        }
    mpNext = nullptr;
}

uint32_t StreamPool::ReleaseCommand(void* record)
{
    auto* pool = static_cast<StreamPool*>(static_cast<CommandRecord*>(record)->mpObject);
    pool->Unlink();
    for (uint32_t i = 0; i < pool->mStreamCount; ++i) {
        StreamSlot& slot = pool->mpSlots[i];
        if (slot.mInUse && slot.mCallback)
            slot.mCallback(slot.mpOwner);
        if (slot.mpStream)
            slot.mpStream->CancelAll();
    }
    // The timer node belongs to list 1, which runs after the queued commands. The pending count
    // raised on success keeps System::Release from finishing while the pool still waits for reads.
    if (pool->mpSystem->AddTimerClient(&pool->mTimer, &StreamPool::ReleaseTimer, pool, "StreamPool Release", 1, 1) ==
        0) {
        pool->mpSystem->AddPendingOperation();
    } else {
        // No timer node: destroying the streams waits for their reads here rather than leak
        // the pool.
        pool->Free();
    }
    return sizeof(CommandRecord);
}

void StreamPool::ReleaseTimer(void* userData, float)
{
    auto* pool = static_cast<StreamPool*>(userData);
    for (uint32_t i = 0; i < pool->mStreamCount; ++i)
        if (pool->mpSlots[i].mpStream && pool->mpSlots[i].mpStream->IsBusy())
            return;
    // The order matters: the client is a member of the pool and must be removed before Free, the
    // system pointer must be read before the pool is gone, and the pending count drops last
    // because System::Release may tear down the allocator's other users once it reaches zero.
    System* system = pool->mpSystem;
    system->RemoveTimerClient(&pool->mTimer);
    pool->Free();
    system->EndPendingOperation();
}

void StreamPool::Free()
{
    // Streams go first because their buffers lie in the block freed below.
    for (uint32_t i = 0; i < mStreamCount; ++i)
        if (mpSlots[i].mpStream) {
            mpSlots[i].mpStream->Destroy();
            mpSlots[i].mpStream = nullptr;
        }
    // Copied out because the member cannot be read after the destructor.
    AudioAllocator* allocator = mpAllocator;
    this->~StreamPool();
    allocator->Free(this, 0);
}

} // namespace tz::audio::core

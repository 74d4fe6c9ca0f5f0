#pragma once
// The stream queues that carry a legacy stream's data chunks to its voice group: a ring of
// entries {request serial, frames with the continuation bit (bit 31), one data pointer and
// byte count per channel}. Each channel reads the ring at its own position; when every
// channel has read an entry its frames move from the queued count to the in-decoders count
// and a release notice for its chunk is queued. Consumption reports (from the group's last
// channel) lower the in-decoders count. Notices collected while mixing are delivered after
// it. A push is refused (kBusy) when any channel already holds depth - 1 entries.

#include "audio/middleware/sfx4/StreamBlocks.h"

#include <cstddef>
#include <cstdint>

namespace tz::audio::sfx4 {

constexpr uint32_t kMaxQueues = 32;
constexpr uint32_t kContinuationBit = 0x80000000u;

// Called when the chunk of an entry is no longer needed, with its bytes.
using QueueReleaseCallback = void (*)(void* userData, const void* chunk, uint32_t bytes);
// Called with frames the last channel has played.
using QueueConsumedCallback = void (*)(void* userData, uint32_t frames);

struct QueueEntry
{
    uint32_t serial = 0;
    uint32_t frames = 0; // with the continuation bit
    const uint8_t* data[6] = {};
    uint32_t bytes[6] = {};
    const void* chunk = nullptr;
    uint32_t chunkBytes = 0;
};

class StreamQueues final : public StreamBlocks
{
public:
    // Bytes of the entries of a queue of depth.
    static size_t EntryBytes(uint32_t depth) { return depth * sizeof(QueueEntry); }

    // Drops every queue and allows count of them.
    void Reset(uint32_t count);
    // Queue index or -9; entries is caller memory of EntryBytes(depth); depth at least 2.
    int32_t Register(QueueReleaseCallback release, QueueConsumedCallback consumed, void* userData, QueueEntry* entries,
                     uint32_t depth, uint32_t channels);
    void Unregister(int32_t queue);
    // Entry number, kBusy when a channel's ring is full, kNoSuchObject for a bad queue.
    int32_t Push(int32_t queue, const QueueEntry& entry);
    int32_t FreeEntries(int32_t queue) const;
    uint32_t QueuedFrames(int32_t queue) const;
    uint32_t InDecoderFrames(int32_t queue) const;
    // Releases every entry (notices queued) and clears the counts.
    void Stop(int32_t queue);
    void SetChannels(int32_t queue, uint32_t channels);
    // Release and consumption notices collected since the last call.
    void DeliverNotices();

    bool NextStreamBlock(int32_t stream, uint32_t channel, StreamBlock& block) override;
    void ReleaseStreamFrames(int32_t stream, uint32_t channel, uint32_t frames) override;
    uint32_t FramesAvailable(int32_t stream, uint32_t channel) override;

private:
    struct Queue
    {
        bool used = false;
        QueueEntry* ring = nullptr;
        uint32_t depth = 0;
        uint32_t channels = 1;
        uint32_t write = 0;
        uint32_t read[6] = {};
        uint32_t held[6] = {}; // frames of blocks a channel took and has not released yet
        uint32_t released = 0; // entries whose release notice is queued
        uint32_t queuedFrames = 0;
        uint32_t inDecoders = 0;
        uint32_t pendingConsumed = 0;
        QueueReleaseCallback release = nullptr;
        QueueConsumedCallback consumed = nullptr;
        void* userData = nullptr;
        // Release notices: entries from delivered up to released.
        uint32_t delivered = 0;
    };
    Queue* Get(int32_t queue);
    const Queue* Get(int32_t queue) const;
    void Retire(Queue& q);

    Queue mQueues[kMaxQueues];
    uint32_t mCount = 0;
};

} // namespace tz::audio::sfx4

/*
 * Passes coded blocks from a pushing side to per-channel readers through rings that live in caller
 * memory. Push writes an entry, NextStreamBlock advances one channel's read position, and Retire
 * marks the entries that the slowest channel has passed. ReleaseStreamFrames then turns played
 * frames into a pending report. Callbacks run only from DeliverNotices, and until it has run a
 * released entry still occupies its slot. Positions are running counts, reduced modulo the depth
 * only to index the ring.
 */
#include "audio/middleware/sfx4/StreamQueue.h"

#include "audio/middleware/sfx4/Sfx4Errors.h"

#include <algorithm>
#include <iterator>

namespace tz::audio::sfx4 {

void StreamQueues::Reset(uint32_t count)
{
    for (Queue& q : mQueues)
        q = Queue{};
    mCount = std::min(count, kMaxQueues);
}

StreamQueues::Queue* StreamQueues::Get(int32_t queue)
{
    return queue >= 0 && uint32_t(queue) < mCount && mQueues[queue].used ? &mQueues[queue] : nullptr;
}

const StreamQueues::Queue* StreamQueues::Get(int32_t queue) const
{
    return queue >= 0 && uint32_t(queue) < mCount && mQueues[queue].used ? &mQueues[queue] : nullptr;
}

int32_t StreamQueues::Register(QueueReleaseCallback release, QueueConsumedCallback consumed, void* userData,
                               QueueEntry* entries, uint32_t depth, uint32_t channels)
{
    // A ring holds at most depth - 1 entries, so a depth of 1 could hold none; 6 is the size of
    // the per-channel arrays.
    if (!entries || depth < 2 || channels == 0 || channels > 6)
        return kNoFreeSlot;
    for (uint32_t i = 0; i < mCount; ++i) {
        if (mQueues[i].used)
            continue;
        Queue& q = mQueues[i];
        q = Queue{};
        q.used = true;
        q.ring = entries;
        q.depth = depth;
        q.channels = channels;
        q.release = release;
        q.consumed = consumed;
        q.userData = userData;
        return int32_t(i);
    }
    return kNoFreeSlot;
}

void StreamQueues::Unregister(int32_t queue)
{
    if (Queue* q = Get(queue))
        *q = Queue{};
}

void StreamQueues::SetChannels(int32_t queue, uint32_t channels)
{
    if (Queue* q = Get(queue); q && channels >= 1 && channels <= 6)
        q->channels = channels;
}

int32_t StreamQueues::Push(int32_t queue, const QueueEntry& entry)
{
    Queue* q = Get(queue);
    if (!q)
        return kNoSuchObject;
    // Entries are kept until their release notice is delivered.
    if (q->write - q->delivered >= q->depth - 1)
        return kBusy;
    for (uint32_t c = 0; c < q->channels; ++c)
        if (q->write - q->read[c] >= q->depth - 1)
            return kBusy;
    // With a depth of 4, write position 6 lands in slot 2.
    const uint32_t number = q->write % q->depth;
    q->ring[number] = entry;
    ++q->write;
    q->queuedFrames += entry.frames & ~kContinuationBit;
    return int32_t(number);
}

int32_t StreamQueues::FreeEntries(int32_t queue) const
{
    const Queue* q = Get(queue);
    if (!q)
        return kNoSuchObject;
    // Counted from delivered: depth 8, write 10 and delivered 6 leave 8 - 1 - 4 = 3 entries.
    return int32_t(q->depth - 1 - (q->write - q->delivered));
}

uint32_t StreamQueues::QueuedFrames(int32_t queue) const
{
    const Queue* q = Get(queue);
    return q ? q->queuedFrames : 0;
}

uint32_t StreamQueues::InDecoderFrames(int32_t queue) const
{
    const Queue* q = Get(queue);
    return q ? q->inDecoders : 0;
}

void StreamQueues::Retire(Queue& q)
{
    // Channels at 5 and 3 with released at 2 retire just entry 2, because entry 3 is still unread
    // by the slower one.
    uint32_t oldest = q.write;
    for (uint32_t c = 0; c < q.channels; ++c)
        oldest = std::min(oldest, q.read[c]);
    while (q.released < oldest) {
        const uint32_t frames = q.ring[q.released % q.depth].frames & ~kContinuationBit;
        q.queuedFrames -= std::min(frames, q.queuedFrames);
        q.inDecoders += frames;
        ++q.released;
    }
}

bool StreamQueues::NextStreamBlock(int32_t stream, uint32_t channel, StreamBlock& block)
{
    Queue* q = Get(stream);
    if (!q || channel >= q->channels || q->read[channel] == q->write)
        return false;
    const QueueEntry& entry = q->ring[q->read[channel] % q->depth];
    block.data = entry.data[channel];
    block.bytes = entry.bytes[channel];
    block.frames = entry.frames & ~kContinuationBit;
    block.continued = (entry.frames & kContinuationBit) != 0;
    ++q->read[channel];
    // Frames taken stay in held, so FramesAvailable keeps counting them until the channel reports
    // them played.
    q->held[channel] += block.frames;
    Retire(*q);
    return true;
}

void StreamQueues::ReleaseStreamFrames(int32_t stream, uint32_t channel, uint32_t frames)
{
    Queue* q = Get(stream);
    if (!q || channel >= q->channels)
        return;
    q->held[channel] -= std::min(frames, q->held[channel]);
    // Only the last channel moves the shared counts; otherwise the same frames would be counted
    // once per channel.
    if (channel + 1 != q->channels)
        return;
    const uint32_t taken = std::min(frames, q->inDecoders);
    q->inDecoders -= taken;
    q->pendingConsumed += taken;
}

uint32_t StreamQueues::FramesAvailable(int32_t stream, uint32_t channel)
{
    const Queue* q = Get(stream);
    if (!q || channel >= q->channels)
        return 0;
    uint32_t frames = 0;
    for (uint32_t e = q->read[channel]; e != q->write; ++e)
        frames += q->ring[e % q->depth].frames & ~kContinuationBit;
    return frames + q->held[channel];
}

void StreamQueues::Stop(int32_t queue)
{
    Queue* q = Get(queue);
    if (!q)
        return;
    // All six positions move, not just those in use, so a channel count raised before the next
    // Push starts level with the others.
    for (uint32_t c = 0; c < 6; ++c)
        q->read[c] = q->write;
    std::fill(std::begin(q->held), std::end(q->held), 0u);
    // delivered stays behind, so the next DeliverNotices still hands back the chunks dropped here.
    q->released = q->write;
    q->queuedFrames = 0;
    q->inDecoders = 0;
    q->pendingConsumed = 0;
}

void StreamQueues::DeliverNotices()
{
    for (uint32_t i = 0; i < mCount; ++i) {
        Queue& q = mQueues[i];
        if (!q.used)
            continue;
        if (q.pendingConsumed && q.consumed) {
            const uint32_t frames = q.pendingConsumed;
            // Cleared before the call, so frames added during the callback are kept for the next
            // pass.
            q.pendingConsumed = 0;
            q.consumed(q.userData, frames);
        }
        // used is tested on each round because a callback may unregister the queue, which wipes
        // the slot.
        while (q.used && q.delivered < q.released) {
            const QueueEntry& entry = q.ring[q.delivered % q.depth];
            // Advancing first frees the slot, so the release callback can push at once; chunk and
            // size are read as arguments before it runs.
            ++q.delivered;
            if (q.release)
                q.release(q.userData, entry.chunk, entry.chunkBytes);
        }
    }
}

} // namespace tz::audio::sfx4

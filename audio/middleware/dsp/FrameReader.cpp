/*
 * Keeps a read position in a ring of chunks in step with what the decoder produces. ReadFrames has
 * two paths: without a block store it decodes straight into the caller's output, otherwise it
 * decodes whole codec frames into the store and copies from there. Both get their chunk from
 * Current and report progress through AdvanceFrames, which releases finished entries.
 */
#include "audio/middleware/dsp/FrameReader.h"

#include "audio/middleware/codecs/DecoderInstance.h"

#include <algorithm>
#include <cstring>

namespace tz::audio::dsp {

void FrameReader::Attach(codecs::DecoderInstance* decoder, codecs::ChunkEntry* ring, uint32_t size)
{
    mpDecoder = decoder;
    mpRing = ring;
    mSize = size;
    mIndex = 0;
    mPosition = 0;
    mEntered = false;
    mLeftover = 0;
    if (decoder)
        decoder->SetChunkRing(ring, size);
}

codecs::ChunkEntry* FrameReader::Current()
{
    if (!mpRing || mSize == 0)
        return nullptr;
    // Bounded by the ring size, so a ring full of entries skipped whole ends in null after one
    // lap.
    for (uint32_t tries = 0; tries < mSize; ++tries) {
        codecs::ChunkEntry* entry = &mpRing[mIndex];
        if (entry->mFrames <= 0 || !entry->mpData)
            return nullptr;
        // The entry may have been queued after the reader reached it.
        if (!mEntered) {
            mPosition = std::max(entry->mStartSkip, 0);
            mEntered = true;
        }
        if (mPosition < entry->mFrames)
            return entry;
        // Skipped whole: nothing to deliver (the codecs pass it by too).
        Release(entry);
    }
    return nullptr;
}

void FrameReader::Release(codecs::ChunkEntry* entry)
{
    entry->mFrames = 0;
    mIndex = (mIndex + 1) % mSize;
    mPosition = 0;
    mEntered = false;
}

void FrameReader::AdvanceFrames(uint32_t n)
{
    codecs::ChunkEntry* entry = Current();
    if (!entry)
        return;
    mPosition += int32_t(n);
    if (mPosition < entry->mFrames)
        return;
    Release(entry);
    // Enters the next entry at once, so its skip is applied and entries skipped whole are released
    // before the next read.
    Current();
}

uint32_t FrameReader::ReadFrames(const codecs::DecodeOutput& output, uint32_t n)
{
    if (!mpDecoder)
        return 0;
    const uint32_t channels = mpDecoder->mChannels;
    uint32_t delivered = 0;
    codecs::BlockStoreRecord* store = mpDecoder->BlockRecord();
    if (!store) {
        while (delivered < n) {
            codecs::ChunkEntry* entry = Current();
            if (!entry)
                break;
            // Current returns only entries with mPosition below mFrames, so the difference is
            // positive and the cast cannot wrap.
            const uint32_t want = std::min(n - delivered, uint32_t(entry->mFrames - mPosition));
            const int32_t got =
                mpDecoder->Decode(codecs::DecodeOutput{output.mpBase + delivered, output.mStride}, want);
            if (got <= 0)
                break;
            const uint32_t taken = std::min(uint32_t(got), want);
            delivered += taken;
            AdvanceFrames(taken);
        }
        return delivered;
    }

    const uint32_t stride = store->mFramesPerCodecFrame;
    auto copy = [&](uint32_t from, uint32_t frames) {
        for (uint32_t c = 0; c < channels; ++c)
            std::memcpy(output.Channel(c) + delivered, store->mpData + size_t(c) * stride + from,
                        frames * sizeof(float));
        delivered += frames;
    };
    if (mLeftover > 0) {
        const uint32_t take = std::min(mLeftover, n);
        // The undelivered frames are the tail of the filled part: with mFill 476 and 300 left
        // over, copying starts at frame 176.
        copy(store->mFill - mLeftover, take);
        mLeftover -= take;
    }
    while (delivered < n) {
        codecs::ChunkEntry* entry = Current();
        if (!entry)
            break;
        const int32_t got = mpDecoder->Decode(codecs::DecodeOutput{store->mpData, stride}, stride);
        if (got <= 0)
            break;
        const uint32_t usable =
            std::min({uint32_t(got), stride, uint32_t(entry->mFrames - mPosition)});
        store->mFill = usable;
        // Advances by all usable frames, even those not yet delivered, so an entry may be released
        // while its last frames wait in the store. For a 1500-frame chunk without skip, stride
        // 1024 and n = 1200, full decodes give 1024 and then 476 usable frames; 176 of the latter
        // are taken and 300 are left over.
        AdvanceFrames(usable);
        const uint32_t take = std::min(usable, n - delivered);
        copy(0, take);
        mLeftover = usable - take;
    }
    return delivered;
}

} // namespace tz::audio::dsp

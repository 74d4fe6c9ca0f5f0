#pragma once
// A decoder instance: one allocation through the System allocator holding the header below,
// the codec's state, the player's output slots and, for codecs with fixed frames, the record
// of the block store: a separate 128-byte aligned allocation of one decoded codec frame of
// every channel ("Decoder block storage").
//
//   [DecoderInstance][codec state][output slots][BlockStoreRecord]
//
// The instance is aligned to the larger of the codec's alignment and 16.

#include "audio/middleware/codecs/SampleCodec.h"

#include <cstdint>

namespace tz::audio::core {
class System;
}

namespace tz::audio::codecs {

struct DecoderOutputSlot
{
    float* mpBuffer;
    uint32_t mFrames;
    uint32_t mFlags;
};

struct BlockStoreRecord
{
    core::System* mpSystem;
    float* mpData;
    uint32_t mFill;
    uint32_t mFramesPerCodecFrame;
    uint32_t mChannels;
};

struct DecoderInstance
{
    static constexpr uint32_t kBlockStoreAlignment = 128;

    core::System* mpSystem;
    DecoderInstance* mpSelf;
    void (*mRelease)(DecoderInstance*);
    float* mpBlockStore;
    int32_t (*mDecode)(CodecState*, const DecodeOutput&, uint32_t);
    uint32_t mTag;
    uint32_t mCleared;
    uint32_t mTotalSize;
    uint16_t mSlotsOffset;
    uint16_t mBlockRecordOffset;
    uint16_t mCounters[4];
    uint8_t mSlotCount;
    uint8_t mHasBlockStore;
    uint8_t mChannels;
    uint16_t mStateOffset;

    CodecState* State() { return reinterpret_cast<CodecState*>(reinterpret_cast<uint8_t*>(this) + mStateOffset); }
    DecoderOutputSlot* Slots()
    {
        return reinterpret_cast<DecoderOutputSlot*>(reinterpret_cast<uint8_t*>(this) + mSlotsOffset);
    }
    BlockStoreRecord* BlockRecord()
    {
        return mHasBlockStore
                   ? reinterpret_cast<BlockStoreRecord*>(reinterpret_cast<uint8_t*>(this) + mBlockRecordOffset)
                   : nullptr;
    }
    // Frames per channel decoded into output (see CodecRecord::mDecode).
    int32_t Decode(const DecodeOutput& output, uint32_t count) { return mDecode(State(), output, count); }
    // The player's ring of chunk entries; the codec reads them in order from index 0.
    void SetChunkRing(ChunkEntry* ring, uint32_t size);
};

// A decoder of codec for channels (1..255) with slotCount output slots, or null when an
// allocation or the codec's init fails (everything allocated is freed then).
DecoderInstance* CreateDecoder(const CodecRecord* codec, uint32_t channels, uint32_t slotCount, core::System* system);
// Runs the codec's release entry, frees the block store and the instance. Null is ignored.
void DestroyDecoder(DecoderInstance* instance);

} // namespace tz::audio::codecs

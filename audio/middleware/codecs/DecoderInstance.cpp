/*
 * Builds a decoder as one zeroed block whose parts are found again through offsets kept in its
 * header. CreateDecoder sizes the block from the codec record, runs the codec's init and only then
 * allocates the separate store for decoded frames. SetChunkRing then supplies the input, which
 * TakeChunk hands out entry by entry.
 */
#include "audio/middleware/codecs/DecoderInstance.h"

#include "audio/middleware/core/System.h"

#include <algorithm>
#include <cstring>

namespace tz::audio::codecs {
namespace {

// Works for any alignment above 0: RoundUp(20, 16) is 35 / 16 * 16 = 32.
constexpr uint32_t RoundUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

} // namespace

const ChunkEntry* CodecState::TakeChunk()
{
    if (!mpRing || mRingSize == 0)
        return nullptr;
    if (mRingIndex >= mRingSize)
        mRingIndex = 0;
    const ChunkEntry* entry = &mpRing[mRingIndex];
    // An entry without frames or data ends the input for now. The index stays put, so the next
    // call looks at the same entry again.
    if (entry->mFrames == 0 || !entry->mpData)
        return nullptr;
    mRingIndex = (mRingIndex + 1) % mRingSize;
    return entry;
}

void DecoderInstance::SetChunkRing(ChunkEntry* ring, uint32_t size)
{
    CodecState* state = State();
    state->mpRing = ring;
    state->mRingSize = size;
    state->mRingIndex = 0;
    state->mFramesLeft = 0;
    state->mpData = nullptr;
}

DecoderInstance* CreateDecoder(const CodecRecord* codec, uint32_t channels, uint32_t slotCount, core::System* system)
{
    // Channels and slot count are stored in 8 bits each, hence the limit of 255.
    if (!codec || !system || channels == 0 || channels > 255 || slotCount > 255)
        return nullptr;
    uint32_t codecAlignment = 8;
    const uint32_t stateBytes = codec->mStateSize(channels, &codecAlignment);
    const uint32_t alignment = std::max<uint32_t>(std::max<uint32_t>(codecAlignment, 16), 8);
    const uint32_t stateOffset = RoundUp(sizeof(DecoderInstance), std::max<uint32_t>(codecAlignment, 8));
    // The state area is never smaller than CodecState, because the common fields are written below
    // whatever size the codec reports.
    const uint32_t slotsOffset = RoundUp(stateOffset + RoundUp(std::max<uint32_t>(stateBytes, sizeof(CodecState)), 8), 8);
    uint32_t size = slotsOffset + slotCount * uint32_t(sizeof(DecoderOutputSlot));
    const bool hasBlockStore = codec->mFramesPerCodecFrame != 0;
    const uint32_t recordOffset = RoundUp(size, 16);
    if (hasBlockStore)
        size = recordOffset + uint32_t(sizeof(BlockStoreRecord));
    // The header keeps both offsets in 16 bits, so a larger layout is refused before anything is
    // allocated.
    if (recordOffset > 0xFFFF || slotsOffset > 0xFFFF)
        return nullptr;

    void* memory = system->Alloc(size, "tz::audio::codecs::DecoderInstance", alignment);
    if (!memory)
        return nullptr;
    std::memset(memory, 0, size);
    auto* instance = static_cast<DecoderInstance*>(memory);
    instance->mpSystem = system;
    instance->mpSelf = instance;
    instance->mRelease = codec->mRelease;
    instance->mpBlockStore = nullptr;
    instance->mDecode = codec->mDecode;
    instance->mTag = codec->mTag;
    instance->mTotalSize = size;
    instance->mStateOffset = uint16_t(stateOffset);
    instance->mSlotsOffset = uint16_t(slotsOffset);
    instance->mBlockRecordOffset = hasBlockStore ? uint16_t(recordOffset) : 0;
    instance->mSlotCount = uint8_t(slotCount);
    instance->mHasBlockStore = hasBlockStore ? 1 : 0;
    instance->mChannels = uint8_t(channels);
    CodecState* state = instance->State();
    state->mpInstance = instance;
    state->mChannels = uint8_t(channels);

    // An init that fails has freed what it took: only the instance is left to free.
    if (codec->mInit && !codec->mInit(instance)) {
        system->Free(memory);
        return nullptr;
    }
    if (hasBlockStore) {
        const size_t floats = size_t(codec->mFramesPerCodecFrame) * channels;
        auto* store = static_cast<float*>(
            system->Alloc(floats * sizeof(float), "Decoder block storage", DecoderInstance::kBlockStoreAlignment));
        if (!store) {
            // The init has succeeded by now, so the codec's release entry has to run too.
            // mpBlockStore is still null and is skipped there.
            DestroyDecoder(instance);
            return nullptr;
        }
        instance->mpBlockStore = store;
        BlockStoreRecord* record = instance->BlockRecord();
        record->mpSystem = system;
        record->mpData = store;
        record->mFill = 0;
        record->mFramesPerCodecFrame = codec->mFramesPerCodecFrame;
        record->mChannels = channels;
    }
    return instance;
}

void DestroyDecoder(DecoderInstance* instance)
{
    if (!instance)
        return;
    core::System* system = instance->mpSystem;
    // The release entry runs first, while the codec state inside the instance and the block store
    // still exist.
    if (instance->mRelease)
        instance->mRelease(instance);
    if (instance->mpBlockStore)
        system->Free(instance->mpBlockStore);
    system->Free(instance);
}

} // namespace tz::audio::codecs

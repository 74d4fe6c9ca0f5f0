// The "ZL30" codec: blocks of granule entries per channel pair, each pair on its own frame
// core (16-bit synthesis whose input saturates, six band rows). A block holds, per pair, a
// granule count byte (pair 0's count serves every pair) and that many entries of a flag byte,
// a granule record and, when the flag is set, a PCM patch. A stream starts with 1,105 samples
// of lead-in that are dropped (a first chunk that continues a stream has none). The block's samples gather in channel buffers of 1,728 floats
// (three granules) and are handed out at most 1,152 a call, never more than the chunk has
// left. A malformed block, or one of more granules than the buffers hold, gives -1 with the
// read position kept. Every read stays inside the chunk's bytes when the ring gives them.
//
// A patch's samples are spliced into the surviving samples from its position on (counted from
// the first sample of its granule that survives the start skip), running on into the next
// granules of the pair while samples remain.
#include "audio/middleware/codecs/BuiltInCodecs.h"
#include "audio/middleware/codecs/DecoderInstance.h"
#include "audio/middleware/codecs/Layer3Core.h"
#include "audio/middleware/core/System.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace tz::audio::codecs {
namespace {

constexpr uint32_t kLeadIn = 1105;
constexpr uint32_t kGranule = 576;
constexpr uint32_t kBufferSamples = 1728;
constexpr uint32_t kPerCall = 1152;
// The longest block part one pair can have when the chunk's bytes are not known: a count
// byte and three entries of the longest record and patch.
constexpr size_t kLongestPair = 1 + 3 * (1 + 1 + 17 + 1024 + 8 + 2 * kGranule * 2);

struct PairDecoder
{
    layer3::Layer3Core mCore;
    uint32_t mStartSkip;
    float* mpRaw; // a pending patch: channels x mRawCount floats, planar
    uint32_t mRawCount;
    uint32_t mRawInsert;
    uint32_t mRawConsumed;
};

struct FrontState
{
    CodecState mBase;
    uint32_t mPairs;
    PairDecoder* mpPairs;
    float* mpBuffers; // channels x 1,728 floats
    uint32_t mAvailable; // samples per channel in the buffers
    uint32_t mRead;      // the next to hand out
    const uint8_t* mpChunkEnd;
    bool mStarted; // a chunk was taken
    alignas(16) float mGranule[2][kGranule];
};

uint32_t FrontStateSize(uint32_t, uint32_t* alignment)
{
    *alignment = 16;
    return sizeof(FrontState);
}

void DropRaw(core::System* system, PairDecoder& pair)
{
    if (pair.mpRaw)
        system->Free(pair.mpRaw);
    pair.mpRaw = nullptr;
    pair.mRawCount = pair.mRawInsert = pair.mRawConsumed = 0;
}

void ResetFront(FrontState* state)
{
    for (uint32_t p = 0; p < state->mPairs; ++p) {
        state->mpPairs[p].mCore.Reset();
        state->mpPairs[p].mStartSkip = kLeadIn;
        DropRaw(state->mBase.mpInstance->mpSystem, state->mpPairs[p]);
    }
    state->mAvailable = state->mRead = 0;
}

bool FrontInit(DecoderInstance* instance)
{
    auto* state = reinterpret_cast<FrontState*>(instance->State());
    state->mPairs = (instance->mChannels + 1u) / 2;
    // One block: the pair decoders, then the channel buffers.
    const size_t pairBytes = (sizeof(PairDecoder) * state->mPairs + 15) / 16 * 16;
    void* memory = instance->mpSystem->Alloc(pairBytes + sizeof(float) * kBufferSamples * instance->mChannels,
                                             "CZoLayer3DecF-Arrays", 16);
    if (!memory)
        return false;
    state->mpPairs = static_cast<PairDecoder*>(memory);
    state->mpBuffers = reinterpret_cast<float*>(static_cast<uint8_t*>(memory) + pairBytes);
    for (uint32_t p = 0; p < state->mPairs; ++p)
        new (&state->mpPairs[p]) PairDecoder{
            layer3::Layer3Core({layer3::PowerLaw::Octaves, layer3::Synthesis::Fixed16Saturate, false, true}), kLeadIn,
            nullptr, 0, 0, 0};
    state->mAvailable = state->mRead = 0;
    state->mStarted = false;
    return true;
}

void FrontRelease(DecoderInstance* instance)
{
    auto* state = reinterpret_cast<FrontState*>(instance->State());
    if (!state->mpPairs)
        return;
    for (uint32_t p = 0; p < state->mPairs; ++p) {
        DropRaw(instance->mpSystem, state->mpPairs[p]);
        state->mpPairs[p].~PairDecoder();
    }
    instance->mpSystem->Free(state->mpPairs);
    state->mpPairs = nullptr;
}

// Decodes one pair's part of a block at data (left bytes) into the channel buffers of
// channels first..; returns its bytes and the samples it produced, or -1 when malformed.
int64_t DecodePair(FrontState* state, PairDecoder& pair, uint32_t granules, const uint8_t* data, size_t left,
                   uint32_t first, uint32_t channels, uint32_t& produced)
{
    core::System* system = state->mBase.mpInstance->mpSystem;
    float* const granule[2] = {state->mGranule[0], state->mGranule[1]};
    size_t at = 1; // the count byte
    produced = 0;
    for (uint32_t g = 0; g < granules; ++g) {
        if (left - std::min(left, at) < 2)
            return -1;
        const uint8_t flag = data[at];
        GranuleHeader header;
        const GranuleError error = ReadGranuleHeader(data + at + 1, left - at - 1, header);
        if (error == GranuleError::BadRate || error == GranuleError::Truncated || header.mChannels != channels)
            return -1;
        if (error == GranuleError::None) {
            BitReader bits(data + at + 1, header.mBytes);
            bits.Skip(header.mMainDataBit);
            pair.mCore.Decode(header, bits, granule);
        } else {
            for (uint32_t ch = 0; ch < channels; ++ch)
                std::fill(granule[ch], granule[ch] + kGranule, 0.0f);
        }
        at += 1 + header.mBytes;
        if (flag) {
            PcmPatch patch;
            if (!ReadStreamPatch(data + at, left - at, channels, patch))
                return -1;
            at += patch.mBytes;
            DropRaw(system, pair);
            if (patch.mCount) {
                pair.mpRaw = static_cast<float*>(
                    system->Alloc(sizeof(float) * patch.mCount * channels, "CZoLayer3DecF-rawSamples", 16));
                if (!pair.mpRaw)
                    return -1;
                for (size_t i = 0; i < size_t(patch.mCount) * channels; ++i) {
                    const uint8_t* p = patch.mpSamples + 2 * i;
                    pair.mpRaw[i] = float(int16_t(uint16_t(p[0] << 8 | p[1])));
                }
                pair.mRawCount = patch.mCount;
                pair.mRawInsert = uint32_t(patch.mPosition);
            }
        }
        const uint32_t drop = std::min(pair.mStartSkip, kGranule);
        pair.mStartSkip -= drop;
        const uint32_t n = kGranule - drop;
        for (uint32_t ch = 0; ch < channels; ++ch)
            std::copy(granule[ch] + drop, granule[ch] + kGranule,
                      state->mpBuffers + size_t(first + ch) * kBufferSamples + produced);
        if (pair.mpRaw) {
            // The first granule that reaches the insert position starts the splice.
            uint32_t from = 0;
            if (pair.mRawConsumed == 0) {
                from = std::min(pair.mRawInsert, n);
                pair.mRawInsert -= from;
            }
            if (pair.mRawInsert == 0) {
                const uint32_t count = std::min(n - from, pair.mRawCount - pair.mRawConsumed);
                for (uint32_t ch = 0; ch < channels; ++ch)
                    std::copy_n(pair.mpRaw + size_t(ch) * pair.mRawCount + pair.mRawConsumed, count,
                                state->mpBuffers + size_t(first + ch) * kBufferSamples + produced + from);
                pair.mRawConsumed += count;
                if (pair.mRawConsumed == pair.mRawCount)
                    DropRaw(system, pair);
            }
        }
        produced += n;
    }
    return int64_t(at);
}

// Decodes the next block into the channel buffers; false when it is malformed.
bool DecodeBlock(FrontState* state)
{
    CodecState& base = state->mBase;
    const uint8_t* data = base.mpData;
    if (state->mpChunkEnd && data >= state->mpChunkEnd)
        return false;
    const uint32_t granules = data[0];
    // The buffers hold three granules per channel.
    if (granules > kBufferSamples / kGranule)
        return false;
    uint32_t produced = 0;
    size_t at = 0;
    for (uint32_t p = 0; p < state->mPairs; ++p) {
        const uint32_t channels = std::min(2u, base.mChannels - 2 * p);
        const size_t left = state->mpChunkEnd ? size_t(state->mpChunkEnd - data) - at : kLongestPair;
        if (left < 1)
            return false;
        const int64_t bytes =
            DecodePair(state, state->mpPairs[p], granules, data + at, left, 2 * p, channels, produced);
        if (bytes < 0)
            return false;
        at += size_t(bytes);
    }
    base.mpData += at;
    state->mAvailable = produced;
    state->mRead = 0;
    return true;
}

int32_t FrontDecode(CodecState* base, const DecodeOutput& output, uint32_t)
{
    auto* state = reinterpret_cast<FrontState*>(base);
    if (base->mFramesLeft <= 0) {
        const ChunkEntry* chunk = base->TakeChunk();
        if (!chunk)
            return 0;
        if (!chunk->mContinues) {
            ResetFront(state);
        } else if (!state->mStarted) {
            // A first chunk that continues a stream (a seek to a later entry) has no lead-in.
            for (uint32_t p = 0; p < state->mPairs; ++p)
                state->mpPairs[p].mStartSkip = 0;
        }
        state->mStarted = true;
        base->mpData = chunk->mpData;
        base->mFramesLeft = chunk->mFrames;
        state->mpChunkEnd = chunk->mBytes ? chunk->mpData + chunk->mBytes : nullptr;
    }
    while (state->mRead == state->mAvailable) {
        const uint8_t* const start = base->mpData;
        if (!DecodeBlock(state)) {
            // A failed block may have started patches: they belong to no output now.
            for (uint32_t p = 0; p < state->mPairs; ++p)
                DropRaw(base->mpInstance->mpSystem, state->mpPairs[p]);
            base->mpData = start;
            state->mAvailable = state->mRead = 0;
            return -1;
        }
    }
    const uint32_t count =
        std::min({state->mAvailable - state->mRead, kPerCall, uint32_t(std::max(base->mFramesLeft, 0))});
    for (uint32_t ch = 0; ch < base->mChannels; ++ch) {
        const float* from = state->mpBuffers + size_t(ch) * kBufferSamples + state->mRead;
        for (uint32_t s = 0; s < count; ++s)
            output.Channel(ch)[s] = from[s] * (1.0f / 32768.0f);
    }
    state->mRead += count;
    base->mFramesLeft -= int32_t(count);
    return int32_t(count);
}

} // namespace

namespace records {

CodecRecord gZL30{{nullptr, MakeTag("ZL30")}, FrontStateSize, FrontInit, FrontRelease, FrontDecode, 1152};

} // namespace records
} // namespace tz::audio::codecs

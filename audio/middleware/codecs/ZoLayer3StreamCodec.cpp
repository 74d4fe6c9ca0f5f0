// The ZoLayer3 stream codecs: granule steps of one entry per channel pair, each pair on its own
// stream core ("ZoLayer3Core Instances"). "ZL31" entries are a marker byte, a granule record
// and an optional PCM patch, and a stream starts with 1,105 samples of lead-in that are
// dropped. "L32P" and "L32S" entries are L32 blocks, shaped only by their own mode and offset;
// the two differ in how a seek at stream start counts. A chunk's start offset seeks through
// its seek table. Each call yields one step's surviving samples (at most 576), never more than
// the chunk has left; a malformed step gives -1 with the read position kept.
// Every read stays inside the chunk's bytes; a chunk whose bytes the ring does not give is
// read to the lengths its records and patches give.
#include "audio/middleware/codecs/BuiltInCodecs.h"
#include "audio/middleware/codecs/DecoderInstance.h"
#include "audio/middleware/codecs/Layer3Core.h"
#include "audio/middleware/codecs/ZoLayer3Shaping.h"
#include "audio/middleware/core/System.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace tz::audio::codecs {
namespace {

constexpr uint32_t kLeadIn = 1105;
// The seek modes of the three codecs.
constexpr uint32_t kModeZL31 = 0, kModeL32P = 1, kModeL32S = 2;
// The longest a granule record and its patch can be: header, side information and two
// channels of 4,095 main-data bits, then a patch of 576 samples per channel.
constexpr size_t kLongestEntry = 1 + 1 + 17 + 1024 + 8 + 2 * 576 * 2;
// The longest L32 block: its 12-bit size.
constexpr size_t kLongestBlock = 0x0FFF;

struct StreamState
{
    CodecState mBase;
    layer3::Layer3Core* mpCores;
    uint32_t mPairs;
    uint32_t mMode;
    StreamSkips mSkips;
    bool mStarted; // a chunk was taken
    const uint8_t* mpChunkEnd; // null when the chunk's bytes are not known
    alignas(16) float mGranule[2][576];
};

uint32_t StreamStateSize(uint32_t, uint32_t* alignment)
{
    *alignment = 16;
    return sizeof(StreamState);
}

// The start of a stream drops the lead-in in "ZL31" only.
StreamSkips StartSkips(uint32_t mode) { return {mode == kModeZL31 ? kLeadIn : 0, 0}; }

bool StreamInit(DecoderInstance* instance, uint32_t mode)
{
    auto* state = reinterpret_cast<StreamState*>(instance->State());
    state->mMode = mode;
    state->mPairs = (instance->mChannels + 1u) / 2;
    void* memory = instance->mpSystem->Alloc(sizeof(layer3::Layer3Core) * state->mPairs, "ZoLayer3Core Instances",
                                             16);
    if (!memory)
        return false;
    state->mpCores = static_cast<layer3::Layer3Core*>(memory);
    for (uint32_t p = 0; p < state->mPairs; ++p)
        new (&state->mpCores[p]) layer3::Layer3Core({layer3::PowerLaw::Octaves, layer3::Synthesis::Float, false, true});
    state->mSkips = StartSkips(mode);
    state->mStarted = false;
    return true;
}

bool InitZL31(DecoderInstance* instance) { return StreamInit(instance, kModeZL31); }
bool InitL32P(DecoderInstance* instance) { return StreamInit(instance, kModeL32P); }
bool InitL32S(DecoderInstance* instance) { return StreamInit(instance, kModeL32S); }

void StreamRelease(DecoderInstance* instance)
{
    auto* state = reinterpret_cast<StreamState*>(instance->State());
    if (!state->mpCores)
        return;
    for (uint32_t p = 0; p < state->mPairs; ++p)
        state->mpCores[p].~Layer3Core();
    instance->mpSystem->Free(state->mpCores);
    state->mpCores = nullptr;
}

// Starts the next chunk: a new stream unless it continues the last one, then its seek.
bool StartChunk(StreamState* state)
{
    CodecState& base = state->mBase;
    const ChunkEntry* chunk = base.TakeChunk();
    if (!chunk)
        return false;
    base.mpData = chunk->mpData;
    base.mFramesLeft = chunk->mFrames;
    state->mpChunkEnd = chunk->mBytes ? chunk->mpData + chunk->mBytes : nullptr;
    const bool streamStart = !chunk->mContinues;
    if (streamStart) {
        for (uint32_t p = 0; p < state->mPairs; ++p)
            state->mpCores[p].Reset();
        state->mSkips = StartSkips(state->mMode);
    } else if (!state->mStarted) {
        // A first chunk that continues a stream (a seek into its middle) has no lead-in.
        state->mSkips = {0, 0};
    }
    state->mStarted = true;
    if (chunk->mStartSkip > 0) {
        const SeekPlan plan = PlanSeek(uint32_t(chunk->mStartSkip), streamStart, state->mMode);
        const uint8_t* table = chunk->mpSeekTable;
        int64_t distance = -1;
        if (table && state->mMode == kModeZL31)
            distance = SeekDistanceZL31(table, plan.mSteps, plan.mSteps);
        else if (table)
            // Unknown chunk bytes: the blocks' own sizes are trusted, as every read is then.
            distance = SeekDistanceL32(table, plan.mSteps, plan.mSteps, base.mpData,
                                       state->mpChunkEnd ? size_t(state->mpChunkEnd - base.mpData) : SIZE_MAX / 2,
                                       state->mPairs);
        if (distance < 0)
            return false;
        if (state->mpChunkEnd && distance > state->mpChunkEnd - base.mpData)
            return false;
        base.mpData += distance;
        // The L32 blocks shape their own start: only the seek skip applies to them.
        state->mSkips = {state->mMode == kModeZL31 ? plan.mStartSkip : 0, plan.mSeekSkip};
        base.mFramesLeft -= std::min(chunk->mStartSkip, base.mFramesLeft);
    }
    return true;
}

// Decodes the granule record of bytes at record into granule; a record that cannot be
// decoded, or that does not match the pair's channels, leaves a silent granule. Returns the
// header's result.
GranuleError DecodeRecord(layer3::Layer3Core& core, const uint8_t* record, size_t bytes, uint32_t channels,
                          GranuleHeader& header, float* const granule[2])
{
    GranuleError error = ReadGranuleHeader(record, bytes, header);
    if (error == GranuleError::None && header.mChannels == channels) {
        BitReader bits(record, header.mBytes);
        bits.Skip(header.mMainDataBit);
        core.Decode(header, bits, granule);
    } else {
        for (uint32_t ch = 0; ch < channels; ++ch)
            std::fill(granule[ch], granule[ch] + 576, 0.0f);
    }
    return error;
}

// One "ZL31" entry of left bytes: its samples written to out, -1 when malformed.
int32_t DecodeZL31Entry(layer3::Layer3Core& core, const uint8_t* entry, size_t left, uint32_t channels,
                        float* const granule[2], StreamSkips& skips, float* const out[2], size_t& bytes)
{
    if (left < 2)
        return -1;
    GranuleHeader header;
    // Side information that cannot be decoded (a window-switched block of type 0, big values
    // or regions out of range) gives a silent granule; a record past the chunk, a bad rate
    // or the wrong channels fail the step.
    const GranuleError error = DecodeRecord(core, entry + 1, left - 1, channels, header, granule);
    if (error == GranuleError::BadRate || error == GranuleError::Truncated || header.mChannels != channels)
        return -1;
    bytes = 1 + header.mBytes;
    PcmPatch patch{};
    const bool patched = entry[0] == 0xEE;
    if (patched) {
        if (!ReadStreamPatch(entry + bytes, left - bytes, channels, patch))
            return -1;
        bytes += patch.mBytes;
    }
    return ShapeZL31Granule(granule, channels, patched ? &patch : nullptr, skips, out);
}

// One L32 block of left bytes: its samples written to out, -1 when its header is malformed.
// A granule record that fails to decode within its payload is a silent granule.
int32_t DecodeL32Entry(layer3::Layer3Core& core, const uint8_t* entry, size_t left, uint32_t channels,
                       float* const granule[2], StreamSkips& skips, float* const out[2], size_t& bytes)
{
    L32BlockHeader block;
    if (!ReadL32BlockHeader(entry, left, channels, block))
        return -1;
    if (block.mHasGranule) {
        GranuleHeader header;
        DecodeRecord(core, entry + block.mHeaderBytes, block.mPayloadSize, channels, header, granule);
    }
    bytes = block.mBlockSize;
    return ShapeL32Block(block, entry, block.mHasGranule ? granule : nullptr, channels, skips.mSeekSkip, out);
}

int32_t StreamDecode(CodecState* base, const DecodeOutput& output, uint32_t)
{
    auto* state = reinterpret_cast<StreamState*>(base);
    if (base->mFramesLeft <= 0 && !StartChunk(state))
        return 0;
    const uint8_t* const start = base->mpData;
    const StreamSkips skipsBefore = state->mSkips;
    auto fail = [&] {
        base->mpData = start;
        state->mSkips = skipsBefore;
        for (uint32_t ch = 0; ch < base->mChannels; ++ch)
            std::fill(output.Channel(ch), output.Channel(ch) + 576, 0.0f);
        return -1;
    };
    const auto decodeEntry = state->mMode == kModeZL31 ? DecodeZL31Entry : DecodeL32Entry;
    float* const granule[2] = {state->mGranule[0], state->mGranule[1]};
    int32_t produced = 0;
    while (produced == 0) {
        StreamSkips stepSkips = state->mSkips;
        for (uint32_t p = 0; p < state->mPairs; ++p) {
            const uint32_t channels = std::min(2u, base->mChannels - 2 * p);
            const uint8_t* entry = base->mpData;
            const size_t left = state->mpChunkEnd                ? size_t(state->mpChunkEnd - entry)
                                : state->mMode == kModeZL31 ? kLongestEntry
                                                            : kLongestBlock;
            // Every pair starts from the step's skips: their granules cover the same samples.
            StreamSkips skips = state->mSkips;
            float* out[2] = {output.Channel(2 * p), channels > 1 ? output.Channel(2 * p + 1) : nullptr};
            size_t bytes = 0;
            const int32_t n = decodeEntry(state->mpCores[p], entry, left, channels, granule, skips, out, bytes);
            if (n < 0)
                return fail();
            produced = n;
            stepSkips = skips;
            base->mpData += bytes;
        }
        state->mSkips = stepSkips;
    }
    const int32_t count = std::min(produced, base->mFramesLeft);
    for (uint32_t ch = 0; ch < base->mChannels; ++ch)
        for (int32_t s = 0; s < count; ++s)
            output.Channel(ch)[s] *= 1.0f / 32768.0f;
    base->mFramesLeft -= count;
    return count;
}

} // namespace

namespace records {

CodecRecord gZL31{{nullptr, MakeTag("ZL31")}, StreamStateSize, InitZL31, StreamRelease, StreamDecode, 576};
CodecRecord gL32P{{nullptr, MakeTag("L32P")}, StreamStateSize, InitL32P, StreamRelease, StreamDecode, 576};
CodecRecord gL32S{{nullptr, MakeTag("L32S")}, StreamStateSize, InitL32S, StreamRelease, StreamDecode, 576};

} // namespace records
} // namespace tz::audio::codecs

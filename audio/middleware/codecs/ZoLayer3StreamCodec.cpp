// The "ZL31" codec: granule steps of one marker byte, one granule record and an optional PCM
// patch per channel pair, each pair on its own stream core ("ZoLayer3Core Instances"). A
// stream starts with 1,105 samples of lead-in that are dropped; a chunk's start offset seeks
// through its seek table. Each call yields one step's surviving samples (at most 576),
// never more than the chunk has left; a malformed step gives -1 with the read position kept.
// Every read stays inside the chunk's bytes; a chunk whose bytes the ring does not give is
// read to the lengths its records and patches give.
#include "audio/middleware/codecs/BuiltInCodecs.h"
#include "audio/middleware/codecs/DecoderInstance.h"
#include "audio/middleware/codecs/Layer3Core.h"
#include "audio/middleware/codecs/ZoLayer3Shaping.h"
#include "audio/middleware/core/System.h"

#include <algorithm>
#include <new>

namespace tz::audio::codecs {
namespace {

constexpr uint32_t kLeadIn = 1105;
// The longest a granule record and its patch can be: header, side information and two
// channels of 4,095 main-data bits, then a patch of 576 samples per channel.
constexpr size_t kLongestEntry = 1 + 1 + 17 + 1024 + 8 + 2 * 576 * 2;

struct StreamState
{
    CodecState mBase;
    layer3::Layer3Core* mpCores;
    uint32_t mPairs;
    StreamSkips mSkips;
    const uint8_t* mpChunkEnd; // null when the chunk's bytes are not known
    float mGranule[2][576];
};

uint32_t StreamStateSize(uint32_t, uint32_t* alignment)
{
    *alignment = 16;
    return sizeof(StreamState);
}

bool StreamInit(DecoderInstance* instance)
{
    auto* state = reinterpret_cast<StreamState*>(instance->State());
    state->mPairs = (instance->mChannels + 1u) / 2;
    void* memory = instance->mpSystem->Alloc(sizeof(layer3::Layer3Core) * state->mPairs, "ZoLayer3Core Instances",
                                             16);
    if (!memory)
        return false;
    state->mpCores = static_cast<layer3::Layer3Core*>(memory);
    for (uint32_t p = 0; p < state->mPairs; ++p)
        new (&state->mpCores[p]) layer3::Layer3Core({layer3::PowerLaw::Octaves, layer3::Synthesis::Float, false});
    state->mSkips = {kLeadIn, 0};
    return true;
}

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
        state->mSkips = {kLeadIn, 0};
    }
    if (chunk->mStartSkip > 0) {
        const SeekPlan plan = PlanSeek(uint32_t(chunk->mStartSkip), streamStart, 0);
        const int64_t distance =
            chunk->mpSeekTable ? SeekDistanceZL31(chunk->mpSeekTable, plan.mSteps, plan.mSteps) : -1;
        if (distance < 0)
            return false;
        if (state->mpChunkEnd && distance > state->mpChunkEnd - base.mpData)
            return false;
        base.mpData += distance;
        state->mSkips = {plan.mStartSkip, plan.mSeekSkip};
        base.mFramesLeft -= std::min(chunk->mStartSkip, base.mFramesLeft);
    }
    return true;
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
    int32_t produced = 0;
    while (produced == 0) {
        StreamSkips stepSkips = state->mSkips;
        for (uint32_t p = 0; p < state->mPairs; ++p) {
            const uint32_t channels = std::min(2u, base->mChannels - 2 * p);
            const uint8_t* entry = base->mpData;
            const size_t left = state->mpChunkEnd ? size_t(state->mpChunkEnd - entry) : kLongestEntry;
            if (left < 2)
                return fail();
            GranuleHeader header;
            const GranuleError error = ReadGranuleHeader(entry + 1, left - 1, header);
            float* granule[2] = {state->mGranule[0], state->mGranule[1]};
            if (error == GranuleError::BadRate || error == GranuleError::Truncated || header.mChannels != channels)
                return fail();
            if (error == GranuleError::None) {
                BitReader bits(entry + 1, header.mBytes);
                bits.Skip(header.mMainDataBit);
                state->mpCores[p].Decode(header, bits, granule);
            } else {
                // Side information that cannot be decoded (a window-switched block of type
                // 0, big values or regions out of range): a silent granule.
                for (uint32_t ch = 0; ch < channels; ++ch)
                    std::fill(granule[ch], granule[ch] + 576, 0.0f);
            }
            size_t bytes = 1 + header.mBytes;
            PcmPatch patch{};
            const bool patched = entry[0] == 0xEE;
            if (patched) {
                if (!ReadStreamPatch(entry + bytes, left - bytes, channels, patch))
                    return fail();
                bytes += patch.mBytes;
            }
            StreamSkips skips = state->mSkips;
            float* out[2] = {output.Channel(2 * p), channels > 1 ? output.Channel(2 * p + 1) : nullptr};
            const int32_t n = ShapeZL31Granule(granule, channels, patched ? &patch : nullptr, skips, out);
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

CodecRecord gZL31{{nullptr, MakeTag("ZL31")}, StreamStateSize, StreamInit, StreamRelease, StreamDecode, 576};

} // namespace records
} // namespace tz::audio::codecs

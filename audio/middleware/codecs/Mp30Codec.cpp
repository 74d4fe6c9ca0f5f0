// The "MP30" codec: standard layer-3 frames over the stream core, one frame a call. A chunk
// that does not continue the previous one starts a new stream (reservoir and histories
// cleared). A frame whose header is bad or whose main data begins before the reservoir held
// yields 0 frames; a bad header also gives up the rest of the chunk, as no frame length can be
// trusted after it.
#include "audio/middleware/codecs/BuiltInCodecs.h"
#include "audio/middleware/codecs/DecoderInstance.h"
#include "audio/middleware/codecs/Layer3Frames.h"

#include <new>

namespace tz::audio::codecs {
namespace {

struct Mp30State
{
    CodecState mBase;
    const uint8_t* mpChunkEnd;
    layer3::Layer3FrameStream mStream;
};

// A chunk whose bytes the ring does not give: each frame is read to the length its own header
// gives, at most the largest layer-3 frame (2,881 bytes).
constexpr size_t kLargestFrame = 2881;

uint32_t Mp30StateSize(uint32_t, uint32_t* alignment)
{
    *alignment = 16;
    return sizeof(Mp30State);
}

bool Mp30Init(DecoderInstance* instance)
{
    auto* state = reinterpret_cast<Mp30State*>(instance->State());
    new (&state->mStream) layer3::Layer3FrameStream({layer3::PowerLaw::Octaves, layer3::Synthesis::Float});
    return true;
}

void Mp30Release(DecoderInstance* instance)
{
    reinterpret_cast<Mp30State*>(instance->State())->mStream.~Layer3FrameStream();
}

int32_t Mp30Decode(CodecState* base, const DecodeOutput& output, uint32_t)
{
    auto* state = reinterpret_cast<Mp30State*>(base);
    if (base->mFramesLeft <= 0) {
        const ChunkEntry* chunk = base->TakeChunk();
        if (!chunk)
            return 0;
        if (!chunk->mContinues)
            state->mStream.Reset();
        base->mpData = chunk->mpData;
        base->mFramesLeft = chunk->mFrames;
        state->mpChunkEnd = chunk->mBytes ? chunk->mpData + chunk->mBytes : nullptr;
    }
    float* out[2] = {output.Channel(0), base->mChannels > 1 ? output.Channel(1) : output.Channel(0)};
    uint32_t samples = 0, channels = 0;
    const size_t bytes = state->mpChunkEnd ? size_t(state->mpChunkEnd - base->mpData) : kLargestFrame;
    const int32_t used = state->mStream.Decode(base->mpData, bytes, out, samples, channels);
    if (used <= 0 || channels != base->mChannels) {
        base->mFramesLeft = 0;
        return 0;
    }
    base->mpData += used;
    for (uint32_t ch = 0; ch < channels; ++ch)
        for (uint32_t s = 0; s < samples; ++s)
            out[ch][s] *= 1.0f / 32768.0f;
    base->mFramesLeft -= int32_t(state->mStream.LastFrameSamples());
    return int32_t(samples);
}

} // namespace

namespace records {

CodecRecord gMP30{{nullptr, MakeTag("MP30")}, Mp30StateSize, Mp30Init, Mp30Release, Mp30Decode, 1152};

} // namespace records
} // namespace tz::audio::codecs

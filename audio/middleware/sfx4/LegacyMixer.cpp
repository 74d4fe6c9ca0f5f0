/*
 * Builds a filter chain per voice and mixes the playing voices, the effect sends and the tails of
 * freed voices into six float channels. A voice passes through SetUpVoice, which makes its
 * decoder, then gain and step calls, then ActivateVoice. Chains are linked from the node nearest
 * the mixer back to the decoder, so audio runs from high order to low: decoder 240, resampler 160,
 * high-pass 80, low-pass 40. Gain setters store targets, and MixPiece moves the current gains
 * there. All voices share the two temporary buffers, so one voice's samples must be added up
 * before the next pull.
 */
#include "audio/middleware/sfx4/LegacyMixer.h"

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/sfx4/EffectFilters.h"
#include "audio/middleware/sfx4/Layer3Sources.h"
#include "audio/middleware/sfx4/ResamplerNode.h"
#include "audio/middleware/sfx4/SampleSources.h"
#include "audio/middleware/sfx4/TimeStretchNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

namespace tz::audio::sfx4 {

namespace {

// Room of a temporary buffer: the resampler pulls up to 4 x 256 + 4 frames.
constexpr uint32_t kTempFloats = 1024 + 64;

struct ResampleState : ResamplerNode
{
};

// Rounds up to a 64-byte boundary, moving the pointer by at most 63 bytes, which is why the blocks
// are allocated with 64 bytes to spare. 0x1010 plus 63 is 0x104F, which masks to 0x1040. The
// unaligned pointer is kept as well, because that is the one to free.
float* Align64(void* block)
{
    const uintptr_t address = (reinterpret_cast<uintptr_t>(block) + 63) & ~uintptr_t(63);
    return reinterpret_cast<float*>(address);
}

void AddConstant(float* out, const float* in, uint32_t n, float gain)
{
    for (uint32_t i = 0; i < n; ++i)
        out[i] += in[i] * gain;
}

} // namespace

// Columns 0 to 3 also index kCodecs in SetUpVoice, so the two must change together: kind 8 gives
// column 0 and Pcm16, kind 22 gives column 3 and LpcAlternate.
int32_t DecoderColumn(uint8_t codecKind)
{
    switch (codecKind) {
    case 8: return 0;
    case 10: return 1;
    case 4: return 2;
    case 22: return 3;
    case 16: return 4;
    case 23: return 5;
    default: return -1;
    }
}

bool LegacyMixer::Initialise(uint32_t sampleRate, uint32_t voices, uint32_t outputs, uint32_t features,
                             uint8_t quality, core::AudioAllocator& allocator)
{
    // Releases an earlier setup with the allocator it came from, so it must run before mpAllocator
    // is replaced.
    Shutdown();
    mpAllocator = &allocator;
    mSampleRate = sampleRate;
    mOutputs = std::min(outputs, kMixerChannels);
    mFeatures = features;
    mQuality = quality;
    for (void*& block : mpTempBlocks)
        block = allocator.Alloc(kTempFloats * sizeof(float) + 64, "Mixer Ping Pong Temp Buf", 1, 16, 0);
    mpOutputBlock = allocator.Alloc(kMixerChannels * kMixerPiece * sizeof(float) + 64, "Mixer Output Buffer", 1, 16, 0);
    void* voiceBlock = voices ? allocator.Alloc(voices * sizeof(MixerVoice), "Mixer Voice State", 1, 16, 0) : nullptr;
    // Zero voices ends here too, since no voice block is requested then. The block is still a
    // local and Shutdown works from mpVoices, so it has to be freed separately.
    if (!mpTempBlocks[0] || !mpTempBlocks[1] || !mpOutputBlock || !voiceBlock) {
        if (voiceBlock)
            allocator.Free(voiceBlock, 0);
        Shutdown();
        return false;
    }
    mpVoices = static_cast<MixerVoice*>(voiceBlock);
    for (uint32_t v = 0; v < voices; ++v)
        new (&mpVoices[v]) MixerVoice;
    mVoiceCount = voices;
    for (uint32_t t = 0; t < 2; ++t)
        mpTemp[t] = Align64(mpTempBlocks[t]);
    float* output = Align64(mpOutputBlock);
    std::memset(output, 0, kMixerChannels * kMixerPiece * sizeof(float));
    // A channel takes 256 floats, or 1024 bytes, so each channel start keeps the 64-byte alignment
    // of the first.
    for (uint32_t c = 0; c < kMixerChannels; ++c)
        mpOutput[c] = output + c * kMixerPiece;
    std::fill(std::begin(mCarry), std::end(mCarry), 0.0f);
    mEffects.Initialise(mOutputs, sampleRate, allocator);
    return true;
}

void LegacyMixer::Shutdown()
{
    // Without an allocator there is nothing to release. It stays set afterwards, but a repeated
    // call finds null blocks and a voice count of 0, so no block is freed twice.
    if (!mpAllocator)
        return;
    mEffects.Shutdown();
    // The chains are reachable only through the voice array, so they go before the array does.
    for (uint32_t v = 0; v < mVoiceCount; ++v)
        if (mpVoices[v].state != MixerVoiceState::Free)
            FreeVoice(v);
    if (mpVoices)
        mpAllocator->Free(mpVoices, 0);
    for (void*& block : mpTempBlocks) {
        if (block)
            mpAllocator->Free(block, 0);
        block = nullptr;
    }
    if (mpOutputBlock)
        mpAllocator->Free(mpOutputBlock, 0);
    mpOutputBlock = nullptr;
    mpVoices = nullptr;
    mVoiceCount = 0;
    std::fill(std::begin(mpTemp), std::end(mpTemp), nullptr);
    std::fill(std::begin(mpOutput), std::end(mpOutput), nullptr);
}

bool LegacyMixer::SetUpVoice(uint32_t index, uint8_t codecKind, uint32_t mode, const SourceDescriptor& descriptor,
                             uint32_t channels, int32_t partner)
{
    MixerVoice* voice = Voice(index);
    if (!voice || mode > 2)
        return false;
    // The slot is emptied before the new sample is examined, so a failure from here on leaves the
    // voice Free. A voice named as its own partner also fails, because its decoder is already gone
    // when it is looked up.
    if (voice->state != MixerVoiceState::Free)
        FreeVoice(index);
    // Columns 0 to 3 hold the legacy sample sources; 4 (kind 16) stays empty; 5 (kind 23)
    // has no decoder here.
    static constexpr SourceCodec kCodecs[4] = {SourceCodec::Pcm16, SourceCodec::Adpcm, SourceCodec::Lpc,
                                               SourceCodec::LpcAlternate};
    const int32_t column = DecoderColumn(codecKind);
    FilterNode* decoder = nullptr;
    if (column == 5 && mLayer3) {
        MixerVoice* other = partner >= 0 ? Voice(uint32_t(partner)) : nullptr;
        if (partner >= 0 && (!other || !other->decoder))
            return false;
        decoder = CreateLayer3Source(SourceMode(mode), descriptor, channels, other ? other->decoder : nullptr,
                                     *mpAllocator);
    } else if (column >= 0 && column <= 3) {
        decoder = CreateSource(kCodecs[column], SourceMode(mode), descriptor, *mpAllocator);
    }
    if (!decoder)
        return false;
    // Keeps the decoder at the tail: Insert stops in front of it for any lower order.
    decoder->order = 240;
    *voice = MixerVoice{};
    // The reset above clears the gains too, so targets have to be set after SetUpVoice, not
    // before.
    voice->decoder = decoder;
    voice->head = decoder;
    if (descriptor.timeStretch) {
        void* memory = mpAllocator->Alloc(sizeof(TimeStretchNode), "Mixer Time Stretch Instance Data", 1, 16, 0);
        auto* node = memory ? new (memory) TimeStretchNode : nullptr;
        const bool stream = mode == 2 && descriptor.streams;
        // Only mode 2 with queues present passes a stream on; otherwise the node gets -1 and null.
        // When the memory or the setup fails, the voice carries on with the bare decoder.
        if (node && CreateTimeStretch(*node, descriptor.timeStretch, descriptor.timeStretchBytes,
                                      stream ? descriptor.stream : -1, stream ? descriptor.streams : nullptr,
                                      *mpAllocator)) {
            node->bus = uint8_t(descriptor.channel);
            voice->timeStretch = node;
            Insert(*voice, node);
        } else if (memory) {
            mpAllocator->Free(memory, 0);
        }
    }
    voice->state = MixerVoiceState::SetUp;
    return true;
}

void LegacyMixer::SetTimeStretch(uint32_t index, int32_t value4096)
{
    MixerVoice* voice = Voice(index);
    if (voice && voice->timeStretch)
        SetTimeStretchRatio(*static_cast<TimeStretchNode*>(voice->timeStretch), value4096);
}

void LegacyMixer::ActivateVoice(uint32_t index)
{
    MixerVoice* voice = Voice(index);
    if (!voice || voice->state == MixerVoiceState::Free)
        return;
    // With changed cleared and current equal to target, the first piece has no ramp: gains set
    // since SetUpVoice apply in full from the first frame.
    voice->changed = false;
    voice->last = 0.0f;
    std::copy(std::begin(voice->target), std::end(voice->target), voice->current);
    std::copy(std::begin(voice->sendTarget), std::end(voice->sendTarget), voice->sendCurrent);
    voice->state = MixerVoiceState::Playing;
}

void LegacyMixer::SetTargetGain(uint32_t index, uint32_t channel, float value)
{
    MixerVoice* voice = Voice(index);
    if (!voice || channel >= kMixerChannels)
        return;
    // Stored unclamped. Channels from mOutputs up are accepted here but MixPiece does not mix
    // voices into them.
    voice->target[channel] = value;
    voice->changed = true;
}

void LegacyMixer::SetTargetSendGain(uint32_t index, uint32_t send, float value)
{
    MixerVoice* voice = Voice(index);
    if (!voice || send >= kEffectSends)
        return;
    voice->sendTarget[send] = value;
    voice->changed = true;
}

void LegacyMixer::SetStep(uint32_t index, uint32_t step)
{
    MixerVoice* voice = Voice(index);
    if (!voice || !voice->decoder)
        return;
    // A voice gets no resampler until its step first differs from 0x10000. Once the node exists,
    // that step must reach it as well, or it would keep its previous one. A step of 0x8000 uses
    // half an input frame per output frame, one octave down.
    if (!voice->resampler) {
        if (step == 0x10000)
            return;
        void* memory = mpAllocator->Alloc(sizeof(ResampleState), "Resample Filter State", 1, 16, 0);
        if (!memory)
            return;
        auto* node = new (memory) ResampleState;
        CreateResampler(*node, mFeatures, mQuality >= 50);
        // Insert sorts by order, so this comes first. At 160 the resampler feeds the high-pass and
        // low-pass, which therefore run at the output rate they are tuned for.
        node->order = 160;
        voice->resampler = node;
        Insert(*voice, node);
    }
    SetResamplerStep(*static_cast<ResamplerNode*>(voice->resampler), step);
}

void LegacyMixer::Insert(MixerVoice& voice, FilterNode* node)
{
    // Walks the links rather than the nodes, so a new head needs no special case. With nodes at 80
    // and 240, a new 160 stops at the link to 240 and goes in between. At equal orders the new
    // node lands nearer the mixer.
    FilterNode** link = &voice.head;
    while (*link && (*link)->order < node->order)
        link = &(*link)->source;
    node->source = *link;
    *link = node;
}

FilterNode* LegacyMixer::Find(MixerVoice& voice, uint16_t priority)
{
    // Ends at the decoder, so that node is never returned; among equal orders the one inserted
    // last is found.
    for (FilterNode* node = voice.head; node && node != voice.decoder; node = node->source)
        if (node->order == priority)
            return node;
    return nullptr;
}

FilterNode* LegacyMixer::MakeNode(MixerVoice& voice, size_t bytes, uint16_t priority, const char* name)
{
    void* memory = mpAllocator->Alloc(bytes, name, 1, 16, 0);
    if (!memory)
        return nullptr;
    // Clears the bytes beyond the FilterNode part as well. The node is not linked yet: the caller
    // constructs it, sets its order again and calls Insert.
    std::memset(memory, 0, bytes);
    auto* node = static_cast<FilterNode*>(memory);
    node->order = priority;
    (void)voice;
    return node;
}

bool LegacyMixer::RemoveNode(uint32_t index, uint16_t priority)
{
    MixerVoice* voice = Voice(index);
    if (!voice || !voice->decoder)
        return false;
    // link addresses the pointer that leads to the node, so removing the first node also updates
    // voice->head. Only the first match goes. The resampler and timeStretch pointers are cleared
    // with their node, or SetStep and SetTimeStretch would write to freed memory.
    for (FilterNode** link = &voice->head; *link && *link != voice->decoder; link = &(*link)->source) {
        FilterNode* node = *link;
        if (node->order != priority)
            continue;
        *link = node->source;
        if (node == voice->resampler)
            voice->resampler = nullptr;
        if (node == voice->timeStretch)
            voice->timeStretch = nullptr;
        if (node->destroy)
            node->destroy(node);
        mpAllocator->Free(node, 0);
        return true;
    }
    return false;
}

bool LegacyMixer::SetLowPass(uint32_t index, float ratio)
{
    MixerVoice* voice = Voice(index);
    if (!voice || !voice->decoder)
        return false;
    // The negated test sends NaN down the removal path too. The result is true even when there was
    // no node to remove.
    if (!(ratio < 1.0f)) {
        RemoveNode(index, 40);
        return true;
    }
    auto* node = static_cast<OnePoleNode*>(Find(*voice, 40));
    const bool fresh = !node;
    if (fresh) {
        FilterNode* made = MakeNode(*voice, sizeof(OnePoleNode), 40, "Mixer Lowpass Filter State");
        if (!made)
            return false;
        node = new (made) OnePoleNode;
    }
    // Kept aside during the setup call and put back for a node already in the chain, so retuning
    // cannot cut it off from the decoder. For a new node, Insert sets the link.
    FilterNode* source = node->source;
    // The cutoff v x R / 2 Hz and the rate R as the fixed-point values the node is given:
    // round(v x R) x 128 and round(R) x 256 in 24.8, gain 256.
    const float rate = float(mSampleRate);
    // At 48000 Hz a ratio of 0.5 gives 24000 x 128 / 256 = 12000 Hz. Negative ratios count as 0.
    const float cutoff = float(std::lround(std::max(ratio, 0.0f) * rate) * 128) / 256.0f;
    SetUpOnePole(*node, cutoff, float(int64_t(std::lround(rate)) * 256) / 256.0f, 256.0f);
    node->order = 40;
    if (fresh)
        Insert(*voice, node);
    else
        node->source = source;
    return true;
}

bool LegacyMixer::SetHighPass(uint32_t index, float cutoffHz)
{
    MixerVoice* voice = Voice(index);
    if (!voice || !voice->decoder)
        return false;
    if (!(cutoffHz > 0.0f)) {
        RemoveNode(index, 80);
        return true;
    }
    auto* node = static_cast<FirNode*>(Find(*voice, 80));
    const bool fresh = !node;
    if (fresh) {
        FilterNode* made = MakeNode(*voice, sizeof(FirNode), 80, "Highpass Filter State");
        if (!made)
            return false;
        node = new (made) FirNode;
    }
    FilterNode* source = node->source;
    // The cutoff is truncated to steps of 1/256 Hz: 100.3 becomes 25676 / 256 = 100.296875.
    SetUpFir(*node, FilterType::FirHighPass, float(int64_t(cutoffHz * 256.0f)) / 256.0f, 0.0f, float(mSampleRate));
    node->order = 80;
    if (fresh)
        Insert(*voice, node);
    else
        node->source = source;
    return true;
}

bool LegacyMixer::AddClientNode(uint32_t index, uint32_t size, uint16_t priority,
                                void (*init)(FilterNode*, void*, int32_t), void* userData, int32_t value)
{
    MixerVoice* voice = Voice(index);
    // size must cover at least the FilterNode that starts the block, and the priority must stay
    // below the decoder's 240 so that the decoder remains last.
    if (!voice || !voice->decoder || !init || size < sizeof(FilterNode) || priority >= 240)
        return false;
    FilterNode* node = MakeNode(*voice, size, priority, "User Provided Filter State");
    if (!node)
        return false;
    new (node) FilterNode;
    init(node, userData, value);
    // Set again because init has the whole node to write to, and Insert depends on this value.
    // During init the node is not yet in the chain.
    node->order = priority;
    // Pull and the nodes above call process without a check, so a node lacking it is dropped here;
    // its destroy is not called.
    if (!node->process) {
        mpAllocator->Free(node, 0);
        return false;
    }
    Insert(*voice, node);
    return true;
}

void LegacyMixer::FreeVoice(uint32_t index)
{
    MixerVoice* voice = Voice(index);
    if (!voice || voice->state == MixerVoiceState::Free)
        return;
    // Only a playing voice has output to fade. Its tail is added to the carry, so several voices
    // ending together sum up: a last sample of 8000 at gain 0.5 adds 4000, and the next piece
    // starts with 4000 x 16 / 17, about 3765.
    if (voice->state == MixerVoiceState::Playing) {
        for (uint32_t c = 0; c < mOutputs; ++c)
            mCarry[c] += voice->last * voice->current[c];
        for (uint32_t s = 0; s < kEffectSends; ++s)
            if (mEffects.SendBuffer(s))
                mEffects.Carry(s) += voice->last * voice->sendCurrent[s];
    }
    // source is read before the node is freed. The decoder is left out because it has its own
    // release path, and a layer-3 one may still be shared with the partner voice.
    for (FilterNode* node = voice->head; node && node != voice->decoder;) {
        FilterNode* next = node->source;
        if (node->destroy)
            node->destroy(node);
        mpAllocator->Free(node, 0);
        node = next;
    }
    if (IsLayer3Source(voice->decoder))
        DestroyLayer3Source(voice->decoder, *mpAllocator);
    else if (voice->decoder)
        DestroySource(voice->decoder, *mpAllocator);
    *voice = MixerVoice{};
}

int32_t LegacyMixer::Pull(MixerVoice& voice, uint32_t frames)
{
    // The sign of the result steers MixPiece: above 0 there are samples to add, 0 means nothing
    // this time, below 0 the voice has ended.
    return voice.head->process(voice.head, int32_t(frames), mpTemp[1], mpTemp[0], voice.head->bus);
}

void LegacyMixer::MixPiece(float* destinations[kMixerChannels], uint32_t n)
{
    const uint32_t fade = std::min(kGainRampFrames, n);
    // Carries are used up before the voices run, so a voice that ends during this piece fades out
    // in the next one. A send carry is cleared even without a buffer, so it cannot surface later.
    for (uint32_t s = 0; s < kEffectSends; ++s) {
        float* bus = mEffects.SendBuffer(s);
        float& carry = mEffects.Carry(s);
        if (bus && carry != 0.0f)
            for (uint32_t k = 0; k < fade; ++k)
                bus[k] += carry * float(16 - k) / 17.0f;
        carry = 0.0f;
    }
    for (uint32_t c = 0; c < kMixerChannels; ++c) {
        float* out = mpOutput[c];
        std::fill(out, out + n, 0.0f);
        if (mCarry[c] != 0.0f) {
            for (uint32_t k = 0; k < fade; ++k)
                out[k] += mCarry[c] * float(16 - k) / 17.0f;
            mCarry[c] = 0.0f;
        }
    }
    for (uint32_t v = 0; v < mVoiceCount; ++v) {
        MixerVoice& voice = mpVoices[v];
        if (voice.state != MixerVoiceState::Playing)
            continue;
        uint32_t offset = 0;
        // Pulls the ramp frames separately, so that the rest of the piece can use constant gains.
        if (voice.changed) {
            voice.changed = false;
            const uint32_t ramp = fade;
            const int32_t result = Pull(voice, ramp);
            if (result > 0) {
                const float* in = mpTemp[0];
                for (uint32_t c = 0; c < mOutputs; ++c) {
                    const float from = voice.current[c], to = voice.target[c];
                    if (from != to) {
                        // From 0 to 1, frame 0 gets 1/17 and frame 15 gets 16/17; frame 16 then
                        // takes the full target in the second pull.
                        const float delta = (to - from) / 17.0f;
                        for (uint32_t k = 0; k < ramp; ++k)
                            mpOutput[c][k] += in[k] * (from + float(k + 1) * delta);
                    } else if (from != 0.0f) {
                        AddConstant(mpOutput[c], in, ramp, from);
                    }
                    voice.current[c] = to;
                }
                for (uint32_t s = 0; s < kEffectSends; ++s) {
                    float* bus = mEffects.SendBuffer(s);
                    const float from = voice.sendCurrent[s], to = voice.sendTarget[s];
                    // Updated before the buffer check, so a send without a buffer still follows
                    // its target.
                    voice.sendCurrent[s] = to;
                    if (!bus || (from == 0.0f && to == 0.0f))
                        continue;
                    mEffects.NoteInput();
                    const float delta = (to - from) / 17.0f;
                    for (uint32_t k = 0; k < ramp; ++k)
                        bus[k] += in[k] * (from + float(k + 1) * delta);
                }
                voice.last = in[ramp - 1];
                offset = ramp;
            } else {
                // Without samples there is nothing to ramp, so the gains jump to their targets. On
                // 0, offset stays 0 and the chain is pulled again below for the whole piece.
                std::copy(std::begin(voice.target), std::end(voice.target), voice.current);
                std::copy(std::begin(voice.sendTarget), std::end(voice.sendTarget), voice.sendCurrent);
                if (result < 0) {
                    // The slot is Free before the callback runs. The reference now points at a
                    // reset voice, so the loop must move on.
                    FreeVoice(v);
                    if (mFinished)
                        mFinished(v);
                    continue;
                }
            }
        }
        if (offset >= n)
            continue;
        const uint32_t rest = n - offset;
        const int32_t result = Pull(voice, rest);
        if (result < 0) {
            FreeVoice(v);
            if (mFinished)
                mFinished(v);
            continue;
        }
        // The voice stays in play and keeps its last sample for a later carry.
        if (result == 0)
            continue;
        const float* in = mpTemp[0];
        voice.last = in[rest - 1];
        for (uint32_t c = 0; c < mOutputs; ++c)
            if (voice.current[c] != 0.0f)
                AddConstant(mpOutput[c] + offset, in, rest, voice.current[c]);
        for (uint32_t s = 0; s < kEffectSends; ++s) {
            float* bus = mEffects.SendBuffer(s);
            if (bus && voice.sendCurrent[s] != 0.0f) {
                mEffects.NoteInput();
                AddConstant(bus + offset, in, rest, voice.sendCurrent[s]);
            }
        }
    }
    // Runs once all voices have added to the send buffers. Both temporary buffers are free for
    // reuse by then.
    mEffects.Render(n, mpTemp[0], mpTemp[1], mpOutput);
    for (uint32_t c = 0; c < kMixerChannels; ++c)
        for (uint32_t i = 0; i < n; ++i)
            destinations[c][i] = mpOutput[c][i] * kMixerOutputScale;
}

void LegacyMixer::Mix(float* destinations[kMixerChannels], uint32_t frames)
{
    // 600 frames are mixed as pieces of 256, 256 and 88.
    while (frames > 0) {
        const uint32_t n = std::min(frames, kMixerPiece);
        MixPiece(destinations, n);
        for (uint32_t c = 0; c < kMixerChannels; ++c)
            destinations[c] += n;
        frames -= n;
    }
}

} // namespace tz::audio::sfx4

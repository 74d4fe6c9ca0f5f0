// What the audio layer's plug-ins share: building an instance in the middleware's memory,
// reaching the samples of a block and exchanging its buffer sets, and the delay buffers.
#pragma once

#include "audio/middleware/interface/AudioCoreInterface.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace Audio::Plugins
{

using tz::audio::core::BlockContext;
using tz::audio::core::PluginDescriptor;
using tz::audio::core::PluginHeader;
using tz::audio::core::PluginInstance;
using tz::audio::core::PluginParameterRow;
using tz::audio::core::PluginParameterSlot;

template <class T>
uint32_t InstanceSize(const PluginDescriptor&, uint32_t)
{
    return uint32_t(sizeof(T));
}

// Builds T in memory with the header's node and channel counts, then runs its Initialize.
template <class T>
bool Construct(void* memory, const PluginHeader& header, PluginInstance** instance)
{
    T* object = new (memory) T;
    object->mNode = header.mNode;
    object->mInputChannels = header.mInputChannels;
    object->mOutputChannels = header.mOutputChannels;
    *instance = object;
    return object->Initialize();
}

template <class T>
int32_t Process(PluginInstance* instance, BlockContext& block)
{
    static_cast<T*>(instance)->Process(block);
    return 1;
}

inline float& Sample(BlockContext::Channels& set, uint32_t channel, uint32_t frame)
{
    return set.mData[channel][size_t(frame) * (set.mStride[channel] ? set.mStride[channel] : 1)];
}

// The channels a plug-in processes: its count, at most the block's and `limit`.
inline uint32_t ChannelsToProcess(uint32_t count, const BlockContext& block, uint32_t limit)
{
    uint32_t n = count < limit ? count : limit;
    if (block.mInput && block.mInput->mCount < n)
        n = block.mInput->mCount;
    if (block.mOutput && block.mOutput->mCount < n)
        n = block.mOutput->mCount;
    return n;
}

inline void CopyChannel(BlockContext& block, uint32_t channel)
{
    for (uint32_t f = 0; f < block.mFrames; ++f)
        Sample(*block.mOutput, channel, f) = Sample(*block.mInput, channel, f);
}

// The output becomes the next stage's input; channels beyond `processed` pass through.
inline void FinishBlock(BlockContext& block, uint32_t processed)
{
    const uint32_t count = block.mInput->mCount < block.mOutput->mCount ? block.mInput->mCount : block.mOutput->mCount;
    for (uint32_t c = processed; c < count; ++c)
        CopyChannel(block, c);
    std::swap(block.mInput, block.mOutput);
}

inline float Mix(float dry, float wet, float mix)
{
    if (mix == 0.0f)
        return dry;
    if (mix == 1.0f)
        return wet;
    return dry * (1.0f - mix) + wet * mix;
}

// A 16.16 phase over a 4096-entry table wraps at this value.
inline constexpr uint32_t kPhaseWrap = 0x10000000;

// The phase step of `cycles` table periods per sample: trunc(cycles x 4096 x 65536), brought
// into [0, kPhaseWrap) (the same phases, without a step that would overflow 32 bits).
inline uint32_t PhaseIncrement(double cycles)
{
    const double step = cycles * 268435456.0;
    if (!(step > -9.0e18 && step < 9.0e18))
        return 0;
    int64_t whole = int64_t(step) % int64_t(kPhaseWrap);
    if (whole < 0)
        whole += kPhaseWrap;
    return uint32_t(whole);
}

// A zero-filled delay buffer of `length` floats under `name`, or null.
float* AllocateDelayBuffer(uint32_t length, const char* name);
void FreeDelayBuffer(float* buffer);

// The largest length a delay line may have; longer ones are not allocated.
inline constexpr double kMaxDelayLength = 4294967295.0;

} // namespace Audio::Plugins

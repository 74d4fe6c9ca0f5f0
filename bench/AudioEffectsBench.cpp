// The audio layer's plug-ins over one block of 256 frames, in stereo and in 6 channels, each
// beside a plain loop of the same formula over the same buffers; and a parameter set by name
// on a chain of 20 bindings beside a direct indexed store.

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PluginChain.h"
#include "audio/game/layer/plugins/BitCrusher.h"
#include "audio/game/layer/plugins/Chorus.h"
#include "audio/game/layer/plugins/LevelMeter.h"
#include "audio/game/layer/plugins/RingModulator.h"
#include "audio/game/layer/plugins/StereoDelay.h"

#include "audio/game/tests/support/FakeAudioCore.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <new>
#include <vector>

namespace
{

using namespace Audio::Plugins;
using tz::audio::core::BlockContext;
using tz::audio::core::kBlockFrames;

// One block of `channels` channels with its two buffer sets.
struct Buffers
{
    // mOut is copied from mIn for its sizes, so mIn has to be declared first.
    explicit Buffers(uint32_t channels) : mIn(channels, std::vector<float>(kBlockFrames)), mOut(mIn)
    {
        for (uint32_t c = 0; c < channels; ++c)
        {
            // A sine whose frequency rises with the channel number. Its peak of 0.8 scales to
            // about 26213 of 32767, so the bit crusher loop's clamp is not reached.
            for (uint32_t f = 0; f < kBlockFrames; ++f)
                mIn[c][f] = std::sin(float(f) * 0.05f * float(c + 1)) * 0.8f;
            mA.mData[c] = mIn[c].data();
            mB.mData[c] = mOut[c].data();
            // A stride of 1 means the samples of a channel lie next to each other.
            mA.mStride[c] = mB.mStride[c] = 1;
        }
        mA.mCount = mB.mCount = channels;
    }
    // The block points at this object's mA and mB, so it must not outlive the Buffers it came
    // from.
    BlockContext Context()
    {
        BlockContext block;
        block.mInput = &mA;
        block.mOutput = &mB;
        // The plain loops have the same 48000 written into their constants; changing it here means
        // changing them too.
        block.mSampleRate = 48000.0f;
        return block;
    }
    std::vector<std::vector<float>> mIn, mOut;
    BlockContext::Channels mA, mB;
};

// A plug-in built in place with every channel of the block, parameters set directly.
template <class T>
struct Built
{
    // The core goes into the node before initialisation, so the plug-in can find it from the
    // start. The header carries the address of mNode, and the instance lives in mMemory, so a
    // Built has to stay where it was created.
    explicit Built(uint32_t channels, Audio::Testing::cFakeAudioCore* core = nullptr)
    {
        mNode.mCore = core;
        tz::audio::core::PluginHeader header;
        header.mNode = &mNode;
        // The channel count is narrowed to eight bits, so it has to stay below 256.
        header.mInputChannels = header.mOutputChannels = uint8_t(channels);
        tz::audio::core::PluginInstance* instance = nullptr;
        T::kDescriptor.mInitialize(mMemory, header, &instance);
        // mInitialize hands back a base pointer; the cast is right because the descriptor used is
        // T's own.
        mPlugin = static_cast<T*>(instance);
    }
    // The object sits in raw member storage, so its destructor is called by hand and nothing is
    // deleted.
    ~Built() { mPlugin->~T(); }
    alignas(16) unsigned char mMemory[sizeof(T)];
    tz::audio::core::PluginNode mNode;
    T* mPlugin;
};

// Times a plug-in through its descriptor's process function, with the context rebuilt in each pass
// as part of the measured work. Items are samples, frames times channels, so rates for 2 and 6
// channels can be compared directly.
template <class T>
void RunPlugin(benchmark::State& state, Built<T>& built, Buffers& buffers)
{
    for (auto _ : state)
    {
        BlockContext block = buffers.Context();
        T::kDescriptor.mProcess(built.mPlugin, block);
        benchmark::DoNotOptimize(buffers.mOut[0].data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlockFrames * buffers.mA.mCount);
}

void BM_BitCrusher(benchmark::State& state)
{
    const uint32_t channels = uint32_t(state.range(0));
    Buffers buffers(channels);
    Built<BitCrusher> crusher(channels);
    // The same settings as the plain loop, which keeps the upper 8 of 16 bits and mixes 0.7 of the
    // crushed signal with 0.3 of the input.
    crusher.mPlugin->mParameters[0].mValue = 8.0f;
    crusher.mPlugin->mParameters[1].mValue = 0.7f;
    RunPlugin(state, crusher, buffers);
}

void BM_BitCrusherPlainLoop(benchmark::State& state)
{
    const uint32_t channels = uint32_t(state.range(0));
    Buffers buffers(channels);
    for (auto _ : state)
    {
        for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t f = 0; f < kBlockFrames; ++f)
            {
                const float x = buffers.mIn[c][f];
                // Truncates toward zero and clamps to the 16-bit range before the integer cast, so
                // the cast cannot overflow.
                const int32_t v = int32_t(std::fmax(-32768.0f, std::fmin(32767.0f, std::trunc(x * 32767.0f))));
                // Clears the low 8 bits of the two's complement value. For x = 0.5, 16383 (0x3FFF)
                // becomes 16128 (0x3F00), about 0.492; for x = -0.5, -16383 becomes -16384, so
                // negative values step downward, away from zero.
                const float q = float(int16_t(uint16_t(uint32_t(v) & 0xFF00u))) / 32767.0f;
                buffers.mOut[c][f] = q * 0.7f + x * 0.3f;
            }
        benchmark::DoNotOptimize(buffers.mOut[0].data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlockFrames * channels);
}

void BM_StereoDelay(benchmark::State& state)
{
    const uint32_t channels = uint32_t(state.range(0));
    Buffers buffers(channels);
    Built<StereoDelay> delay(channels);
    // Parameter 0 is shared by the channels; after it come two per channel, at 2c + 1 and 2c + 2,
    // so channel 1 uses 3 and 4.
    delay.mPlugin->mParameters[0].mValue = 0.5f;
    for (uint32_t c = 0; c < channels; ++c)
    {
        delay.mPlugin->mParameters[2 * c + 1].mValue = 0.25f;
        delay.mPlugin->mParameters[2 * c + 2].mValue = 0.5f;
    }
    RunPlugin(state, delay, buffers);
}

void BM_StereoDelayPlainLoop(benchmark::State& state)
{
    const uint32_t channels = uint32_t(state.range(0));
    Buffers buffers(channels);
    // 12000 frames are 0.25 s at 48000 Hz, the delay time given to the plug-in.
    std::vector<std::vector<float>> lines(channels, std::vector<float>(12000));
    std::vector<uint32_t> positions(channels);
    for (auto _ : state)
    {
        for (uint32_t c = 0; c < channels; ++c)
        {
            float* line = lines[c].data();
            uint32_t p = positions[c];
            for (uint32_t f = 0; f < kBlockFrames; ++f)
            {
                const float x = buffers.mIn[c][f];
                // Read before the same slot is overwritten, so the sample is exactly one trip
                // round the line old, 12000 frames. No separate read position is needed.
                const float y = line[p];
                line[p] = y * 0.5f + x;
                buffers.mOut[c][f] = x * 0.5f + y * 0.5f;
                if (++p == 12000)
                    p = 0;
            }
            // Saves the local position so that the next block carries on where this one stopped.
            positions[c] = p;
        }
        benchmark::DoNotOptimize(buffers.mOut[0].data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlockFrames * channels);
}

void BM_Chorus(benchmark::State& state)
{
    const uint32_t channels = uint32_t(state.range(0));
    Buffers buffers(channels);
    Built<Chorus> chorus(channels);
    for (uint32_t c = 0; c < channels; ++c)
    {
        // Five parameters per channel, so channel 1 starts at index 5. The plain loop has the same
        // values as constants: mix 0.5, 0.01 s as 480 frames, feedback 0.3, a 2 Hz sweep and a
        // swing of 20 frames.
        chorus.mPlugin->mParameters[5 * c].mValue = 0.5f;
        chorus.mPlugin->mParameters[5 * c + 1].mValue = 0.01f;
        chorus.mPlugin->mParameters[5 * c + 2].mValue = 0.3f;
        chorus.mPlugin->mParameters[5 * c + 3].mValue = 2.0f;
        chorus.mPlugin->mParameters[5 * c + 4].mValue = 20.0f;
    }
    RunPlugin(state, chorus, buffers);
}

void BM_ChorusPlainLoop(benchmark::State& state)
{
    // The same interpolated, swept tap with std::sin in place of the table.
    const uint32_t channels = uint32_t(state.range(0));
    Buffers buffers(channels);
    // Comes to 96521. The read position starts at 96021, which is 500 frames behind the write
    // position at 0, and the swing of 20 either way keeps the tap 480 to 520 frames back.
    const uint32_t length = 480 + 40 + 96000 + 1;
    std::vector<std::vector<float>> lines(channels, std::vector<float>(length));
    std::vector<uint32_t> writes(channels, 0), reads(channels, 96021);
    // At phase 0.75 the sine is -1, so the sweep begins at its longest delay, 520 frames.
    std::vector<double> phases(channels, 0.75);
    for (auto _ : state)
    {
        for (uint32_t c = 0; c < channels; ++c)
        {
            float* line = lines[c].data();
            for (uint32_t f = 0; f < kBlockFrames; ++f)
            {
                uint32_t& w = writes[c];
                uint32_t& r = reads[c];
                // Both positions are raised at the end of a frame and may equal length on entry,
                // including at the start of a block, so they are wrapped before use.
                if (w >= length)
                    w = 0;
                if (r >= length)
                    r = 0;
                const double offset = std::sin(6.283185307179586 * phases[c]) * 20.0;
                // Rounding down rather than toward zero keeps the fraction between 0 and 1 for
                // negative offsets: -3.25 gives -4 and 0.75.
                const double whole = std::floor(offset);
                const float fraction = float(offset - whole);
                int64_t tap = (int64_t(r) + int64_t(whole)) % int64_t(length);
                // The remainder of a negative number is negative in C++, so one length is added: r
                // = 5 with a whole offset of -20 gives -15, then 96506.
                if (tap < 0)
                    tap += length;
                // The second point of the interpolation wraps to 0 when the tap is the line's last
                // frame.
                const float a = line[tap], b = line[tap + 1 < int64_t(length) ? tap + 1 : 0];
                const float y = a + (b - a) * fraction;
                phases[c] += 2.0 / 48000.0;
                // Keeps the phase in one cycle; at 2 Hz a cycle takes 24000 frames, far longer
                // than a block.
                if (phases[c] >= 1.0)
                    phases[c] -= 1.0;
                const float x = buffers.mIn[c][f];
                // The feedback takes the interpolated tap, not the mixed output.
                line[w] = y * 0.3f + x;
                buffers.mOut[c][f] = x * 0.5f + y * 0.5f;
                ++w;
                ++r;
            }
        }
        benchmark::DoNotOptimize(buffers.mOut[0].data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlockFrames * channels);
}

void BM_RingModulator(benchmark::State& state)
{
    const uint32_t channels = uint32_t(state.range(0));
    Buffers buffers(channels);
    Built<RingModulator> ring(channels);
    // Carrier of 441 Hz and a mix of 0.6, as in the plain loop.
    ring.mPlugin->mParameters[0].mValue = 441.0f;
    ring.mPlugin->mParameters[1].mValue = 0.6f;
    RunPlugin(state, ring, buffers);
}

void BM_RingModulatorPlainLoop(benchmark::State& state)
{
    const uint32_t channels = uint32_t(state.range(0));
    Buffers buffers(channels);
    double phase = 0.0;
    for (auto _ : state)
    {
        double p = phase;
        for (uint32_t c = 0; c < channels; ++c)
        {
            // Each channel restarts from the block's starting phase, so they share one carrier.
            // Carrying p from channel to channel would shift them against each other.
            p = phase;
            for (uint32_t f = 0; f < kBlockFrames; ++f)
            {
                const float x = buffers.mIn[c][f];
                const float r = x * float(std::sin(6.283185307179586 * p));
                buffers.mOut[c][f] = x * 0.4f + r * 0.6f;
                p += 441.0 / 48000.0;
                if (p >= 1.0)
                    p -= 1.0;
            }
        }
        // Advances once per block, by the amount the last channel reached. A carrier cycle is
        // about 108.8 frames, so blocks end in mid-cycle and the phase must be kept.
        phase = p;
        benchmark::DoNotOptimize(buffers.mOut[0].data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlockFrames * channels);
}

void BM_LevelMeter(benchmark::State& state)
{
    const uint32_t channels = uint32_t(state.range(0));
    Buffers buffers(channels);
    // Declared before the meter, so it outlives the plug-in whose node points to it.
    Audio::Testing::cFakeAudioCore core;
    core.SetSampleRate(48000.0f);
    Built<LevelMeter> meter(channels, &core);
    meter.mPlugin->mParameters[LevelMeter::kEnable].mValue = 1.0f;
    RunPlugin(state, meter, buffers);
    // Runs outside the timed loop, while the core still exists and before Built destroys the
    // plug-in.
    meter.mPlugin->Shutdown();
}

void BM_LevelMeterPlainLoop(benchmark::State& state)
{
    const uint32_t channels = uint32_t(state.range(0));
    Buffers buffers(channels);
    std::vector<double> sums(channels);
    std::vector<float> peaks(channels), rms(channels);
    uint32_t counter = 0;
    for (auto _ : state)
    {
        // Frames are the outer loop here, unlike the other plain loops, because a window ends for
        // all channels at the same frame.
        for (uint32_t f = 0; f < kBlockFrames; ++f)
        {
            for (uint32_t c = 0; c < channels; ++c)
            {
                const float x = buffers.mIn[c][f];
                peaks[c] = std::fmax(peaks[c], std::fabs(x));
                // Squares are summed in double, which keeps rounding small over the 480 additions
                // of a window.
                sums[c] += double(x) * x;
            }
            // A window is 480 frames, 10 ms at 48000 Hz, and does not line up with blocks: the
            // first one takes 256 frames of one block and 224 of the next. The counter and sums
            // therefore live outside the timing loop.
            if (++counter == 480)
            {
                for (uint32_t c = 0; c < channels; ++c)
                {
                    rms[c] = float(std::sqrt(sums[c] / 480.0));
                    sums[c] = 0.0;
                    peaks[c] = 0.0f;
                }
                counter = 0;
            }
        }
        benchmark::DoNotOptimize(rms.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlockFrames * channels);
}

// ---- parameters by name

struct ChainRig
{
    ChainRig() : chain(system)
    {
        descriptor.mName = "Params";
        descriptor.mTag = tz::audio::core::MakeTag("Prm0");
        // The type has to be registered before FindPluginType can look it up by tag on the way
        // into AddPlugin.
        core.RegisterPluginType(descriptor);
        system.SetCore(&core);
        chain.AddPlugin(core.FindPluginType(descriptor.mTag), 1, 2);
        for (uint32_t i = 0; i < 20; ++i)
            chain.AddBinding(0x1000 + i * 7919, 1, descriptor.mTag, i);
        chain.Instantiate(0);
    }
    ~ChainRig()
    {
        // Released while the system still has its core; detaching the core first would leave the
        // chain to be released without one.
        chain.Release();
        system.SetCore(nullptr);
    }
    Audio::Testing::cFakeAudioCore core;
    Audio::AudioSystem system;
    tz::audio::core::PluginDescriptor descriptor;
    Audio::PluginChain chain;
};

void BM_ChainSetParameterByName(benchmark::State& state)
{
    ChainRig rig;
    float value = 0.0f;
    for (auto _ : state)
    {
        // The last binding, with a value that changes: every call sends a command.
        benchmark::DoNotOptimize(rig.chain.SetParameter(0x1000 + 19 * 7919, value));
        value += 1.0f;
        // Limits how far the command queue grows by mixing a block once it holds more than 4096.
        // This happens inside the timed loop, so its cost is part of the reported time per call.
        if (rig.core.QueuedCommands() > 4096)
            rig.core.MixBlock();
    }
}

void BM_DirectIndexedSet(benchmark::State& state)
{
    ChainRig rig;
    float slots[20] = {};
    float value = 0.0f;
    for (auto _ : state)
    {
        slots[19] = value;
        // Makes the compiler treat the array as used, so the store is really made in each pass.
        benchmark::DoNotOptimize(slots);
        value += 1.0f;
    }
}

} // namespace

// Arg passes the channel count that the function reads with state.range(0), so this registers a
// stereo run and a six-channel run.
BENCHMARK(BM_BitCrusher)->Arg(2)->Arg(6);
BENCHMARK(BM_BitCrusherPlainLoop)->Arg(2)->Arg(6);
BENCHMARK(BM_StereoDelay)->Arg(2)->Arg(6);
BENCHMARK(BM_StereoDelayPlainLoop)->Arg(2)->Arg(6);
BENCHMARK(BM_Chorus)->Arg(2)->Arg(6);
BENCHMARK(BM_ChorusPlainLoop)->Arg(2)->Arg(6);
BENCHMARK(BM_RingModulator)->Arg(2)->Arg(6);
BENCHMARK(BM_RingModulatorPlainLoop)->Arg(2)->Arg(6);
BENCHMARK(BM_LevelMeter)->Arg(2)->Arg(6);
BENCHMARK(BM_LevelMeterPlainLoop)->Arg(2)->Arg(6);
BENCHMARK(BM_ChainSetParameterByName);
BENCHMARK(BM_DirectIndexedSet);

BENCHMARK_MAIN();

// The legacy mixer beside plain references doing the same work: ten seconds (48,000 Hz) of
// 32 looped 16-bit voices mixed into six channels and two effect sends (each send running
// one pass-through effect) against a plain loop applying the same gains; and the azimuth
// table look-up of the speaker gains against computing the two gains with sin and cos.

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/sfx4/EffectSends.h"
#include "audio/middleware/sfx4/LegacyMixer.h"
#include "audio/middleware/sfx4/SampleSources.h"
#include "audio/middleware/sfx4/SpeakerTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using namespace tz::audio::sfx4;

class MallocAllocator final : public tz::audio::core::AudioAllocator
{
public:
    void* Alloc(size_t size, const char*, uint32_t, uint32_t alignment, uint32_t) override
    {
        // Raises the alignment to at least 16 and rounds the size up to a multiple of 64, as
        // std::aligned_alloc wants a multiple of the alignment; 100 bytes become 128. This holds
        // for alignments up to 64.
        return std::aligned_alloc(alignment < 16 ? 16 : alignment, (size + 63) & ~size_t(63));
    }
    void Free(void* pointer, size_t) override { std::free(pointer); }
};

constexpr uint32_t kVoices = 32;
// Exactly 1,875 blocks of 256 frames.
constexpr uint32_t kBlocks = 48000 * 10 / 256;
constexpr uint32_t kSampleFrames = 4000;

std::vector<int16_t> Sample()
{
    std::vector<int16_t> s(kSampleFrames);
    for (uint32_t i = 0; i < kSampleFrames; ++i)
        s[i] = int16_t(12000.0 * std::sin(i * 0.05));
    return s;
}

// Gains from 0.0 to 0.9 in steps of a tenth, shared by both mixing benchmarks. Some are zero:
// voice 1 on channel 1 gives 10 % 10 = 0, while voice 2 there gives 0.7.
float Gain(uint32_t v, uint32_t c) { return float((v * 7 + c * 3) % 10) / 10.0f; }

void BM_LegacyMixer32Voices(benchmark::State& state)
{
    const std::vector<int16_t> sample = Sample();
    MallocAllocator allocator;
    LegacyMixer mixer;
    mixer.Initialise(48000, kVoices, 6, 3, 25, allocator);
    std::vector<uint8_t> effect(56 + 4, 0);
    effect[11] = 1; // one filter record for the mono configuration: the input reader
    effect[57] = 1; // routing 1
    mixer.Effects().AddEffect(0, effect.data(), effect.size());
    mixer.Effects().AddEffect(1, effect.data(), effect.size());
    SourceDescriptor d;
    // The descriptor carries only a pointer, so the sample vector has to live until the mixer is
    // shut down.
    d.data = reinterpret_cast<const uint8_t*>(sample.data());
    d.dataBytes = sample.size() * 2;
    d.frames = kSampleFrames;
    d.loopStart = 0;
    // The last frame itself, not one past it, which matches the plain loop's wrap from 3999 to 0.
    d.loopEnd = kSampleFrames - 1;
    // Each voice gets its source, then its channel and send gains, and is activated last, so no
    // block is mixed with a voice only partly set up.
    for (uint32_t v = 0; v < kVoices; ++v) {
        mixer.SetUpVoice(v, 8, 1, d);
        for (uint32_t c = 0; c < 6; ++c)
            mixer.SetTargetGain(v, c, Gain(v, c));
        mixer.SetTargetSendGain(v, 0, 0.5f);
        mixer.SetTargetSendGain(v, 1, 0.25f);
        mixer.ActivateVoice(v);
    }
    std::vector<float> out(6 * 256);
    for (auto _ : state) {
        for (uint32_t b = 0; b < kBlocks; ++b) {
            float* channels[6];
            // Channels lie one after another, 256 floats each; channel 2 starts at element 512.
            for (uint32_t c = 0; c < 6; ++c)
                channels[c] = out.data() + c * 256;
            mixer.Mix(channels, 256);
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Has to run while the allocator that Initialise received still exists.
    mixer.Shutdown();
}
BENCHMARK(BM_LegacyMixer32Voices)->Unit(benchmark::kMillisecond);

void BM_PlainGainLoop32Voices(benchmark::State& state)
{
    const std::vector<int16_t> sample = Sample();
    // The sends start at zero here and are cleared again at the end of each block, so none hears
    // the block before.
    std::vector<float> out(6 * 256), sends(2 * 256), temp(256);
    // Kept across blocks and iterations, so the voices play on. 4,000 is not a multiple of 256, so
    // the wrap usually falls inside a block and is tested per frame.
    std::vector<uint32_t> position(kVoices, 0);
    for (auto _ : state) {
        for (uint32_t b = 0; b < kBlocks; ++b) {
            std::fill(out.begin(), out.end(), 0.0f);
            for (uint32_t v = 0; v < kVoices; ++v) {
                for (uint32_t i = 0; i < 256; ++i) {
                    temp[i] = float(sample[position[v]]);
                    position[v] = position[v] + 1 == kSampleFrames ? 0 : position[v] + 1;
                }
                for (uint32_t c = 0; c < 6; ++c) {
                    const float g = Gain(v, c);
                    // A zero gain would add nothing, so the whole inner loop is skipped.
                    if (g != 0.0f)
                        for (uint32_t i = 0; i < 256; ++i)
                            out[c * 256 + i] += temp[i] * g;
                }
                for (uint32_t i = 0; i < 256; ++i) {
                    sends[i] += temp[i] * 0.5f;
                    sends[256 + i] += temp[i] * 0.25f;
                }
            }
            // Runs after the voice loop because the sends are complete only then; each is added
            // unchanged to all six channels.
            for (uint32_t s = 0; s < 2; ++s)
                for (uint32_t c = 0; c < 6; ++c)
                    for (uint32_t i = 0; i < 256; ++i)
                        out[c * 256 + i] += sends[s * 256 + i];
            std::fill(sends.begin(), sends.end(), 0.0f);
            // Brings the 16-bit range to about -1..1: 32767 becomes roughly 0.999.
            for (float& x : out)
                x *= 3.05e-5f;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainGainLoop32Voices)->Unit(benchmark::kMillisecond);

void BM_AzimuthTableLookup(benchmark::State& state)
{
    MallocAllocator allocator;
    SpeakerTable table;
    table.Build(5, allocator);
    float gains[6];
    for (auto _ : state) {
        float sum = 0.0f;
        // 65,536 units make a full turn, and steps of 7 give 9,363 look-ups. The counter is 32
        // bits wide because a uint16_t would wrap and never reach the limit.
        for (uint32_t a = 0; a < 65536; a += 7) {
            table.Lookup(uint16_t(a), gains);
            // The sum gives the look-ups a result that has to be kept.
            sum += gains[0] + gains[1];
        }
        benchmark::DoNotOptimize(sum);
    }
    // Returns the memory to the allocator that Build took it from.
    table.Free(allocator);
}
BENCHMARK(BM_AzimuthTableLookup)->Unit(benchmark::kMicrosecond);

void BM_AzimuthSinCos(benchmark::State& state)
{
    for (auto _ : state) {
        float sum = 0.0f;
        for (uint32_t a = 0; a < 65536; a += 7) {
            // The pair of speakers 45 degrees apart enclosing the azimuth, as the table does.
            const double degrees = a * 360.0 / 65536.0;
            // The position between the two speakers, 0 to 1, is spread over a quarter circle,
            // where the squares of sine and cosine add up to 1. For a = 4096 the azimuth is 22.5
            // degrees, t is 0.5 and the two gains sum to about 1.414.
            const double t = std::fmod(degrees, 45.0) / 45.0;
            sum += float(std::sin(t * std::numbers::pi / 2) + std::cos(t * std::numbers::pi / 2));
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AzimuthSinCos)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

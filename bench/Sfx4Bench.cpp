// The legacy sound library's kernels beside plain references doing the same work:
// ten seconds (48,000 Hz) of 4-bit ADPCM decoded by the SSE and the plain kernels against a
// plain loop of the same arithmetic, and one second of input pitched by the cubic resampler
// at step 1.37 in 256-frame blocks against libsamplerate's src_simple with SRC_LINEAR and a
// plain linear-interpolation loop.

#include "audio/middleware/sfx4/AdpcmDecoder.h"
#include "audio/middleware/sfx4/ProcessorFeatures.h"
#include "audio/middleware/sfx4/ResamplerNode.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <cstring>
#include <vector>

namespace {

using namespace tz::audio::sfx4;

// Rounded down to whole blocks of 28 frames: 480,000 / 28 is 17,142, so 479,976 frames.
constexpr uint32_t kAdpcmFrames = 48000 * 10 / 28 * 28;

// Builds blocks of 15 bytes, a header and 14 bytes of two nibbles each, which decode to 28 frames.
// The seed is fixed, so each benchmark decodes exactly the same data.
std::vector<uint8_t> AdpcmBlocks()
{
    std::vector<uint8_t> bytes;
    uint32_t seed = 1;
    for (uint32_t b = 0; b < kAdpcmFrames / 28; ++b) {
        // The high nibble selects one of four coefficient pairs and the low one a shift from 4 to
        // 11; block 5 gets 0x19.
        bytes.push_back(uint8_t((b % 4) << 4 | (4 + b % 8)));
        for (int i = 0; i < 14; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The top byte is used because the low bits of such a generator repeat after short
            // periods.
            bytes.push_back(uint8_t(seed >> 24));
        }
    }
    return bytes;
}

void DecodeAdpcm(benchmark::State& state, AdpcmKernel kernel)
{
    const std::vector<uint8_t> blocks = AdpcmBlocks();
    std::vector<float> out(kAdpcmFrames);
    for (auto _ : state) {
        // A new decoder for each iteration starts with no queued input and no history from the
        // last one.
        AdpcmDecoder decoder(kernel);
        decoder.Feed(blocks.data(), blocks.size(), kAdpcmFrames);
        float* at = out.data();
        decoder.Read(at, int32_t(kAdpcmFrames));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAdpcmFrames);
}

void BM_AdpcmSse(benchmark::State& state)
{
    DecodeAdpcm(state, AdpcmKernel::Sse);
}
BENCHMARK(BM_AdpcmSse)->Unit(benchmark::kMillisecond);

void BM_AdpcmPlain(benchmark::State& state)
{
    DecodeAdpcm(state, AdpcmKernel::Plain);
}
BENCHMARK(BM_AdpcmPlain)->Unit(benchmark::kMillisecond);

// The reference: the same prediction written as one straight float loop.
void BM_AdpcmReferenceLoop(benchmark::State& state)
{
    static const float kPairs[4][2] = {{0, 0}, {0.9375f, 0}, {1.796875f, -0.8125f}, {1.53125f, -0.859375f}};
    const std::vector<uint8_t> blocks = AdpcmBlocks();
    std::vector<float> out(kAdpcmFrames);
    for (auto _ : state) {
        // Declared outside the block loop, as the two previous outputs carry over from one block
        // to the next.
        float h1 = 0, h2 = 0;
        float* o = out.data();
        for (size_t at = 0; at < blocks.size(); at += 15) {
            const float* c = kPairs[blocks[at] >> 4 & 3];
            const int shift = blocks[at] & 15;
            for (int i = 0; i < 28; ++i) {
                // Even frames take the high nibble and odd ones the low: 0xA3 yields 10, then 3.
                const int nibble = i % 2 ? blocks[at + 1 + i / 2] & 15 : blocks[at + 1 + i / 2] >> 4;
                // Flipping bit 3 and subtracting 8 sign-extends the nibble, so 10 becomes -6 and 3
                // stays 3. The product is formed before the shift: -6 * 4096 >> 4 is -1536.
                const float q = float(((nibble ^ 8) - 8) * 4096 >> shift);
                const float s = c[0] * h1 + q + c[1] * h2;
                *o++ = s;
                // The older value must move on before h1 is overwritten.
                h2 = h1;
                h1 = s;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAdpcmFrames);
}
BENCHMARK(BM_AdpcmReferenceLoop)->Unit(benchmark::kMillisecond);

// 16.16 fixed point: one whole frame plus 0x5EB8 / 65536, about 0.37.
constexpr uint32_t kStep = 0x15EB8; // 1.37
constexpr uint32_t kBlock = 256;
// Whole blocks only: 187 * 256 = 47,872 frames, the output length of all three resampling
// benchmarks.
constexpr uint32_t kOutputFrames = 48000 / kBlock * kBlock;

// An endless input node that loops over its samples. The position is kept between calls, so
// successive blocks continue the signal. The samples must not be empty, because their count is the
// divisor of the wrap.
struct Source : FilterNode
{
    std::vector<float> samples;
    size_t position = 0;
    static int32_t Process(FilterNode* base, int32_t frames, float*, float* out, uint8_t)
    {
        auto* self = static_cast<Source*>(base);
        for (int32_t i = 0; i < frames; ++i) {
            out[i] = self->samples[self->position];
            self->position = (self->position + 1) % self->samples.size();
        }
        return frames;
    }
};

std::vector<float> Tone(size_t count)
{
    std::vector<float> v(count);
    // A scattered but repeatable signal within -10000..9999; it starts -10000, -2081, 5838.
    for (size_t i = 0; i < count; ++i)
        v[i] = float((i * 7919) % 20000) - 10000.0f;
    return v;
}

void BM_ResamplerCubic(benchmark::State& state)
{
    Source source;
    source.process = Source::Process;
    source.samples = Tone(96000);
    ResamplerNode node;
    CreateResampler(node, ProcessorFeatures(), true);
    SetResamplerStep(node, kStep);
    node.source = &source;
    // Larger than one output block, since 256 frames at this step consume about 351 input frames.
    std::vector<float> scratch(4 * kBlock + 4), out(4 * kBlock + 4);
    for (auto _ : state) {
        for (uint32_t done = 0; done < kOutputFrames; done += kBlock)
            node.process(&node, kBlock, scratch.data(), out.data(), 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kOutputFrames);
}
BENCHMARK(BM_ResamplerCubic)->Unit(benchmark::kMicrosecond);

void BM_LibsamplerateLinear(benchmark::State& state)
{
    // The 8 spare frames cover the neighbour x[1] that interpolation reads past the last position.
    const std::vector<float> in = Tone(size_t(kOutputFrames * 1.37) + 8);
    std::vector<float> out(kOutputFrames);
    for (auto _ : state) {
        SRC_DATA data{};
        data.data_in = in.data();
        data.input_frames = long(in.size());
        data.data_out = out.data();
        data.output_frames = long(out.size());
        // The library's ratio is output over input, the inverse of the step.
        data.src_ratio = 1.0 / 1.37;
        // src_simple creates and deletes its converter on each call, so that cost is part of the
        // timing.
        src_simple(&data, SRC_LINEAR, 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kOutputFrames);
}
BENCHMARK(BM_LibsamplerateLinear)->Unit(benchmark::kMicrosecond);

void BM_PlainLinearLoop(benchmark::State& state)
{
    const std::vector<float> in = Tone(size_t(kOutputFrames * 1.37) + 8);
    std::vector<float> out(kOutputFrames);
    for (auto _ : state) {
        // Needs 64 bits: the last positions pass 2^32, as 47,872 * 89,784 is about 4.298 billion.
        uint64_t position = 0;
        for (uint32_t k = 0; k < kOutputFrames; ++k, position += kStep) {
            const float* x = in.data() + (position >> 16);
            // The low 16 bits are the fraction between two samples; 0x8000 gives 0.5.
            const float t = float(position & 0xFFFF) * (1.0f / 65536.0f);
            out[k] = x[0] + (x[1] - x[0]) * t;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kOutputFrames);
}
BENCHMARK(BM_PlainLinearLoop)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();

// The delay line over one block of six channels with a delay change (a 128-frame cross-fade)
// every block, beside a plain per-frame ring loop doing the same reads, fade and writes.

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/dsp/DelayLine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace tz::audio::core;

constexpr uint32_t kFrames = 256;
constexpr uint32_t kChannels = 6;

class MallocAllocator final : public AudioAllocator
{
public:
    void* Alloc(size_t size, const char*, uint32_t, uint32_t alignment, uint32_t) override
    {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void Free(void* pointer, size_t) override { std::free(pointer); }
};

struct Block
{
    Block() : in(kChannels, std::vector<float>(kFrames)), out(in)
    {
        for (uint32_t c = 0; c < kChannels; ++c) {
            for (uint32_t k = 0; k < kFrames; ++k)
                in[c][k] = float((k * 13 + c * 7) % 101) / 101.0f - 0.5f;
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
    }
    std::vector<std::vector<float>> in, out;
    const float* inputs[kChannels];
    float* outputs[kChannels];
};

void DelayLineCrossfade(benchmark::State& state)
{
    MallocAllocator allocator;
    DelayLine line(&allocator);
    FeedbackProcessor processor;
    std::vector<float> scratch(704);
    line.Allocate(kChannels, 4800, 0);
    line.SetProcessor(&processor);
    line.SetScratch(scratch.data(), uint32_t(scratch.size()));
    line.Reset(2000);
    processor.SetFeedback(0.5f);
    Block block;
    uint32_t n = 0;
    for (auto _ : state) {
        line.SetDelay(++n % 2 ? 2400 : 2000);
        line.ProcessBlock(kFrames, block.inputs, block.outputs, nullptr);
        benchmark::DoNotOptimize(block.out[5][255]);
    }
}
BENCHMARK(DelayLineCrossfade);

void PlainRingCrossfade(benchmark::State& state)
{
    const uint32_t length = 4832;
    std::vector<std::vector<float>> rings(kChannels, std::vector<float>(length));
    Block block;
    uint32_t write = 0, delay = 2000, previous = 2000, n = 0;
    const float f = 0.5f;
    for (auto _ : state) {
        previous = delay;
        delay = ++n % 2 ? 2400 : 2000;
        for (uint32_t c = 0; c < kChannels; ++c) {
            float* ring = rings[c].data();
            for (uint32_t k = 0; k < kFrames; ++k) {
                const uint32_t at = (write + k) % length;
                const float tapNew = ring[(at + length - delay) % length];
                const float tapOld = ring[(at + length - previous) % length];
                const float w = k < 128 ? 0.9921875f - float(k) * 0.0078125f : 0.0f;
                ring[at] = block.in[c][k] + f * (1.0f - w) * tapNew + f * w * tapOld;
                block.out[c][k] = (1.0f - w) * tapNew + w * tapOld;
            }
        }
        write = (write + kFrames) % length;
        benchmark::DoNotOptimize(block.out[5][255]);
    }
}
BENCHMARK(PlainRingCrossfade);

} // namespace
BENCHMARK_MAIN();

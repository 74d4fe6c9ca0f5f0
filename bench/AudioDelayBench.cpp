// The delay line over one block of six channels with a delay change (a 128-frame cross-fade)
// every block, beside a plain per-frame ring loop doing the same reads, fade and writes; and
// the model reverberator's six combs and three all-passes on delay lines, beside a plain
// per-frame loop of the same combs and all-passes.

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/dsp/DelayLine.h"
#include "audio/middleware/plugins/ReverbModel1.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace tz::audio::core;

constexpr uint32_t kFrames = 256;
constexpr uint32_t kChannels = 6;

class MallocAllocator final : public AudioAllocator
{
public:
    // std::aligned_alloc wants a size that is a multiple of the alignment, so the request is
    // rounded up first: 100 bytes at alignment 16 becomes 112. The alignment divides here, so it
    // must not be zero.
    void* Alloc(size_t size, const char*, uint32_t, uint32_t alignment, uint32_t) override
    {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void Free(void* pointer, size_t) override { std::free(pointer); }
};

// One planar block of test signal. The pointer arrays refer to the heap storage of this object's
// own vectors, so a copied Block would still point at the buffers of the one it was copied from.
struct Block
{
    // out is copied from in to get the same shape, which relies on in being declared before out.
    Block() : in(kChannels, std::vector<float>(kFrames)), out(in)
    {
        for (uint32_t c = 0; c < kChannels; ++c) {
            // A repeatable pattern between -0.5 and about 0.49, shifted by channel: c = 1, k = 10
            // gives 137 % 101 = 36, so 36 / 101 - 0.5 = -0.144.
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
    // Declared before the line, so it is destroyed after it and is still there when the line gives
    // its memory back.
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
        // The line was reset to 2000 and n is raised before the test, so the first pass already
        // moves to 2400 and every later pass changes the delay again.
        line.SetDelay(++n % 2 ? 2400 : 2000);
        line.ProcessBlock(kFrames, block.inputs, block.outputs, nullptr);
        benchmark::DoNotOptimize(block.out[5][255]);
    }
}
BENCHMARK(DelayLineCrossfade);

void PlainRingCrossfade(benchmark::State& state)
{
    // Must stay above the longest delay read, 2400, or a tap would wrap round onto newer frames.
    const uint32_t length = 4832;
    std::vector<std::vector<float>> rings(kChannels, std::vector<float>(length));
    Block block;
    uint32_t write = 0, delay = 2000, previous = 2000, n = 0;
    const float f = 0.5f;
    for (auto _ : state) {
        // Keeps the last block's delay as the fade's starting tap before the new one is chosen.
        previous = delay;
        delay = ++n % 2 ? 2400 : 2000;
        for (uint32_t c = 0; c < kChannels; ++c) {
            float* ring = rings[c].data();
            for (uint32_t k = 0; k < kFrames; ++k) {
                const uint32_t at = (write + k) % length;
                // Adding length before subtracting keeps the unsigned index from going below zero:
                // at = 100 with delay 2400 reads frame 2532.
                const float tapNew = ring[(at + length - delay) % length];
                const float tapOld = ring[(at + length - previous) % length];
                // The old tap's weight falls by 1/128 a frame, from 127/128 at k = 0 to exactly 0
                // at k = 127, and stays 0 for the rest of the block.
                const float w = k < 128 ? 0.9921875f - float(k) * 0.0078125f : 0.0f;
                // Both taps are read before this frame is overwritten. The feedback is faded with
                // the same weights as the output, so what is stored is the input plus half of the
                // output sample.
                ring[at] = block.in[c][k] + f * (1.0f - w) * tapNew + f * w * tapOld;
                block.out[c][k] = (1.0f - w) * tapNew + w * tapOld;
            }
        }
        // Moved on after the channel loop, so the six rings share one write position within a
        // block.
        write = (write + kFrames) % length;
        benchmark::DoNotOptimize(block.out[5][255]);
    }
}
BENCHMARK(PlainRingCrossfade);

const uint32_t kCombDelays[6] = {1693, 1847, 2011, 2179, 2339, 2521};
const uint32_t kAllPassDelays[3] = {320, 288, 259};
const float kAllPassGains[3] = {0.63f, 0.7f, 0.7777778f};

void ReverbModelStages(benchmark::State& state)
{
    using tz::audio::plugins::ReverbModel1;
    MallocAllocator allocator;
    // One scratch buffer serves all nine lines, which works because they are processed one after
    // another and not at the same time.
    std::vector<float> scratch(768);
    std::vector<std::unique_ptr<DelayLine>> combs, allPasses;
    ReverbModel1::CombProcessor combProcessors[6];
    ReverbModel1::AllPassProcessor allPassProcessors[3];
    for (uint32_t i = 0; i < 6; ++i) {
        combs.push_back(std::make_unique<DelayLine>(&allocator));
        combs[i]->Allocate(1, kCombDelays[i] + 3, 2);
        combs[i]->SetProcessor(&combProcessors[i]);
        combs[i]->SetScratch(scratch.data(), uint32_t(scratch.size()));
        // One frame more than the table's delay: the plain loop's comb also reads two taps, at the
        // delay and one frame further back.
        combs[i]->Reset(kCombDelays[i] + 1);
        combProcessors[i].mDamping = 0.3f;
        combProcessors[i].mGain = 0.55f;
        // Averages the six combs, as the division by 6 does in the plain loop.
        combProcessors[i].mWeight = 1.0f / 6.0f;
    }
    for (uint32_t i = 0; i < 3; ++i) {
        allPasses.push_back(std::make_unique<DelayLine>(&allocator));
        allPasses[i]->Allocate(1, kAllPassDelays[i] + 2, 0);
        allPasses[i]->SetProcessor(&allPassProcessors[i]);
        allPasses[i]->SetScratch(scratch.data(), uint32_t(scratch.size()));
        allPasses[i]->Reset(kAllPassDelays[i]);
        allPassProcessors[i].mGain = kAllPassGains[i];
        allPassProcessors[i].mScale = 0.4f;
    }
    Block block;
    std::vector<float> sum(kFrames), comb(kFrames);
    for (auto _ : state) {
        const float* in = block.inputs[0];
        float* total = sum.data();
        float* part = comb.data();
        for (uint32_t i = 0; i < 6; ++i) {
            // ProcessBlock takes a list of channel pointers, so the address of a single pointer is
            // a one-channel list. The first comb writes straight into sum, which spares clearing
            // it; the others write to comb and are added on.
            combs[i]->ProcessBlock(kFrames, &in, i == 0 ? &total : &part, nullptr);
            if (i > 0)
                for (uint32_t k = 0; k < kFrames; ++k)
                    sum[k] += comb[k];
        }
        const float* u = sum.data();
        // The all-passes run side by side, not in a chain: the three read the same comb sum and
        // write to output channels 0, 1 and 2.
        for (uint32_t i = 0; i < 3; ++i)
            allPasses[i]->ProcessBlock(kFrames, &u, &block.outputs[i], nullptr);
        benchmark::DoNotOptimize(block.out[2][255]);
    }
}
BENCHMARK(ReverbModelStages);

void PlainReverbLoop(benchmark::State& state)
{
    // The furthest read is 2521 + 1 = 2522 frames back, so 4096 leaves the taps inside the ring
    // and the index sums above zero.
    const uint32_t length = 4096;
    std::vector<std::vector<float>> combRings(6, std::vector<float>(length)), allPassRings(3, std::vector<float>(length));
    // The combs' one-pole damping state, kept outside the timing loop so that it carries on from
    // block to block.
    float last[6] = {};
    Block block;
    std::vector<float> sum(kFrames);
    uint32_t write = 0;
    const float d = 0.3f, g = 0.55f;
    for (auto _ : state) {
        for (uint32_t k = 0; k < kFrames; ++k) {
            const uint32_t at = (write + k) % length;
            float total = 0.0f;
            for (uint32_t i = 0; i < 6; ++i) {
                float* ring = combRings[i].data();
                const float late = ring[(at + length - kCombDelays[i]) % length];
                const float later = ring[(at + length - kCombDelays[i] - 1) % length];
                // The damped value goes into the ring and also feeds the next frame's damping.
                last[i] = block.in[0][k] + g * late + d * last[i];
                ring[at] = last[i];
                // Stored frames hold v[n] + d * v[n-1] + ..., so subtracting d times the frame
                // before leaves v alone. The output is therefore undamped, while the feedback
                // through late keeps the damping.
                total += (late - d * later) / 6.0f;
            }
            for (uint32_t i = 0; i < 3; ++i) {
                float* ring = allPassRings[i].data();
                const float tap = ring[(at + length - kAllPassDelays[i]) % length];
                // Stored before the output is formed, because the next line reads ring[at] back as
                // the all-pass's inner value.
                ring[at] = total - kAllPassGains[i] * tap;
                block.out[i][k] = 0.4f * (kAllPassGains[i] * ring[at] + tap);
            }
        }
        write = (write + kFrames) % length;
        benchmark::DoNotOptimize(block.out[2][255]);
    }
}
BENCHMARK(PlainReverbLoop);

} // namespace
BENCHMARK_MAIN();

// The reverb's transforms and convolver beside references doing the same work: the real
// forward and inverse transforms of 2,048 samples (the vectorised form through a scratch stack,
// eight lanes where the processor has AVX; the four-lane form of processors without it; the
// scalar form) against FFTW's fftwf_execute of prepared real plans, and one 256-frame block
// of a 2 s stereo impulse response through the partitioned convolver against brute-force
// time-domain convolution of the same block.

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/core/ScratchStack.h"
#include "audio/middleware/dsp/Fft.h"
#include "audio/middleware/dsp/PartitionedConvolver.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace tz::audio;

// Times real transforms of 2,048 samples and a stereo block of convolution, each beside a
// reference. The transform benchmarks share a fixture that owns the allocator, the instance, the
// scratch memory and the samples, while the FFTW and convolution ones set up their own buffers.
// Set-up stays outside the timed loops, and the random inputs come from fixed seeds, so each run
// works on the same numbers.
class HeapAllocator final : public core::AudioAllocator
{
public:
    void* Alloc(size_t size, const char*, uint32_t, uint32_t alignment, uint32_t) override
    {
        // aligned_alloc needs a valid alignment and a size that is a multiple of it, so small
        // alignments are raised to a pointer's and the size is rounded up: 100 bytes at 16 become
        // 112.
        const size_t align = alignment < sizeof(void*) ? sizeof(void*) : alignment;
        return std::aligned_alloc(align, (size + align - 1) / align * align);
    }
    void Free(void* pointer, size_t) override { std::free(pointer); }
};

constexpr uint32_t kSamples = 2048;

struct Transform
{
    Transform()
    {
        // 11 is the power of two of the length, 2^11 = 2048, and must change together with
        // kSamples.
        dsp::CreateFftInstance(allocator, 11, false, &block);
        dsp::InitFftInstance(block.mpInstance);
        stack.Attach(scratch.data(), uint32_t(scratch.size()));
        std::mt19937 random(3);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (float& x : data)
            x = noise(random);
    }
    // The block goes back to the allocator that made it, which is still alive because members are
    // destroyed after this body.
    ~Transform() { dsp::DestroyFftInstance(allocator, &block); }
    HeapAllocator allocator;
    dsp::FftBlock block;
    alignas(128) std::array<uint8_t, 64 * 1024> scratch{};
    core::ScratchStack stack;
    // Two floats more than the samples, because the transforms work in place and a spectrum of
    // 2048 real samples has 1025 complex bins, or 2050 floats.
    alignas(16) std::array<float, kSamples + 2> data{};
};

void FftRealForwardVector(benchmark::State& state)
{
    Transform t;
    for (auto _ : state) {
        dsp::FftRealForward(*t.block.mpInstance, t.data.data(), &t.stack);
        benchmark::DoNotOptimize(t.data.data());
    }
}
BENCHMARK(FftRealForwardVector);

void FftRealForwardScalar(benchmark::State& state)
{
    Transform t;
    for (auto _ : state) {
        // The null stack is the only difference from the vector benchmark; it selects the scalar
        // form.
        dsp::FftRealForward(*t.block.mpInstance, t.data.data(), nullptr);
        benchmark::DoNotOptimize(t.data.data());
    }
}
BENCHMARK(FftRealForwardScalar);

void FftRealInverseVector(benchmark::State& state)
{
    Transform t;
    for (auto _ : state) {
        dsp::FftRealInverse(*t.block.mpInstance, t.data.data(), &t.stack);
        benchmark::DoNotOptimize(t.data.data());
    }
}
BENCHMARK(FftRealInverseVector);

void FftRealForwardFourLanes(benchmark::State& state)
{
    Transform t;
    // Working memory the four-lane form takes directly instead of a scratch stack; it is allocated
    // once, so the loop does not time the allocation.
    std::vector<float> temporary(kSamples);
    for (auto _ : state) {
        dsp::FftRealForwardFourLanes(*t.block.mpInstance, t.data.data(), temporary.data());
        benchmark::DoNotOptimize(t.data.data());
    }
}
BENCHMARK(FftRealForwardFourLanes);

void FftRealInverseFourLanes(benchmark::State& state)
{
    Transform t;
    std::vector<float> temporary(kSamples);
    for (auto _ : state) {
        dsp::FftRealInverseFourLanes(*t.block.mpInstance, t.data.data(), temporary.data());
        benchmark::DoNotOptimize(t.data.data());
    }
}
BENCHMARK(FftRealInverseFourLanes);

void FftwRealForward(benchmark::State& state)
{
    float* in = fftwf_alloc_real(kSamples);
    fftwf_complex* out = fftwf_alloc_complex(kSamples / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(int(kSamples), in, out, FFTW_MEASURE);
    // The input is filled after planning because FFTW_MEASURE overwrites both arrays while it
    // tries out plans.
    for (uint32_t i = 0; i < kSamples; ++i)
        in[i] = float(i % 17) / 17.0f - 0.5f;
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}
BENCHMARK(FftwRealForward);

void FftwRealInverse(benchmark::State& state)
{
    fftwf_complex* in = fftwf_alloc_complex(kSamples / 2 + 1);
    float* out = fftwf_alloc_real(kSamples);
    fftwf_plan plan = fftwf_plan_dft_c2r_1d(int(kSamples), in, out, FFTW_MEASURE);
    for (uint32_t i = 0; i <= kSamples / 2; ++i) {
        in[i][0] = float(i % 17) / 17.0f - 0.5f;
        // Bins 0 and 1024 of a real signal's spectrum have no imaginary part, so theirs are set to
        // zero.
        in[i][1] = i == 0 || i == kSamples / 2 ? 0.0f : float(i % 5) / 5.0f;
    }
    for (auto _ : state) {
        fftwf_execute(plan); // c2r overwrites its input: the cost is what is measured
        benchmark::DoNotOptimize(out);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}
BENCHMARK(FftwRealInverse);

// 2 s at 48,000 Hz, two channels, partitions of 1,024 samples.
constexpr uint32_t kIrLength = 96000;
constexpr uint32_t kPartition = 1024;
constexpr uint32_t kBlock = 256;

void ConvolverBlock(benchmark::State& state)
{
    HeapAllocator allocator;
    core::ScratchStack stack;
    std::vector<uint8_t> scratch(128 * 1024);
    stack.Attach(scratch.data(), uint32_t(scratch.size()));
    // Rounded up so that the tail gets a partition too: 96000 / 1024 is 93.75, which gives 94.
    const uint32_t partitions = (kIrLength + kPartition - 1) / kPartition;
    // Values in one partition's spectrum: a transform of 2 x 1024 samples has 1025 complex bins,
    // so 2050 numbers.
    const uint32_t s = 2 * kPartition + 2;
    // One record per partition and channel, each with 8 leading values before its s spectrum
    // values: 94 x 2 x 2058 = 386,904 in all, zero at first.
    std::vector<int16_t> records(size_t(partitions) * 2 * (s + 8));
    std::mt19937 random(5);
    for (size_t r = 0; r < records.size(); r += s + 8) {
        records[r] = 1000;
        // The cast to int16_t comes before the subtraction, so the sum is done in signed numbers
        // and gives -1000 to 1000; unsigned, a remainder of 0 less 1000 would wrap.
        for (uint32_t i = 0; i < s; ++i)
            records[r + 8 + i] = int16_t(random() % 2001) - 1000;
    }
    dsp::PartitionedConvolver convolver;
    convolver.SetChannels(2, 2);
    convolver.SetUp(allocator, {kPartition, kPartition, s, 2, kIrLength}, records.data());
    std::vector<float> in(2 * kBlock, 0.25f), out(2 * kBlock);
    // Channels lie one after the other, not interleaved: the second starts kBlock floats in.
    const float* ins[2] = {in.data(), in.data() + kBlock};
    float* outs[2] = {out.data(), out.data() + kBlock};
    uint8_t progress[4] = {0, 0, 0, 0}; // native order already
    for (auto _ : state) {
        convolver.Process(ins, outs, progress, &stack);
        benchmark::DoNotOptimize(out.data());
    }
    convolver.Reset(allocator);
}
BENCHMARK(ConvolverBlock);

void BruteForceBlock(benchmark::State& state)
{
    std::vector<float> ir(2 * kIrLength), history(2 * (kIrLength + kBlock)), out(2 * kBlock);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
    for (float& x : ir)
        x = noise(random);
    for (float& x : history)
        x = noise(random);
    for (auto _ : state) {
        for (uint32_t c = 0; c < 2; ++c) {
            const float* h = ir.data() + size_t(c) * kIrLength;
            // Points past kIrLength samples of the past, to the first sample of the current block,
            // so the inner loop can index backwards from it.
            const float* x = history.data() + size_t(c) * (kIrLength + kBlock) + kIrLength;
            for (uint32_t k = 0; k < kBlock; ++k) {
                float sum = 0.0f;
                // Each output sample sums the whole impulse response, so a block costs 2 x 256 x
                // 96000, about 49 million, multiply-adds. The index runs from -95999 (k = 0, last
                // j) to 255, which stays inside the channel's 96256 samples; the signed casts are
                // needed because k - j goes negative.
                for (uint32_t j = 0; j < kIrLength; ++j)
                    sum += h[j] * x[int32_t(k) - int32_t(j)];
                out[c * kBlock + k] = sum;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BruteForceBlock);

} // namespace

BENCHMARK_MAIN();

// The filter and dynamics kernels beside plain loops doing the same work: the biquad block
// on six channels, the 65-tap FIR block against a naive 65-multiply loop, the dynamics
// core's polynomial gains against std::pow (with their largest relative error reported),
// and the order-4 Butterworth block against a plain direct-form loop.

#include "audio/middleware/dsp/Biquad.h"
#include "audio/middleware/dsp/Butterworth.h"
#include "audio/middleware/dsp/DynamicsCore.h"
#include "audio/middleware/dsp/Fir64.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace tz::audio::dsp;

// The library's block calls below are given no frame count, so these buffers must be as long as
// the block those calls process.
constexpr uint32_t kFrames = 256;
constexpr uint32_t kChannels = 6;

// Uniform noise from -0.5 up to 0.5. The generator is seeded, so a kernel and its plain loop that
// pass the same seed and count work on identical input.
std::vector<float> Noise(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> values(count);
    for (float& v : values)
        v = uniform(random);
    return values;
}

void BM_BiquadProcessBlock(benchmark::State& state)
{
    const std::vector<float> in = Noise(kChannels * kFrames, 1);
    std::vector<float> out(in.size());
    // One state per channel, kept across passes, so the filters run on as over a continuous
    // signal.
    BiquadState states[kChannels];
    const BiquadCoefficients c = Biquad::DesignPeaking(0.13f, 2.0f, 3.0f);
    for (auto _ : state) {
        // Channels are stored one after another in a single vector; channel 2 starts at sample
        // 512.
        for (uint32_t ch = 0; ch < kChannels; ++ch)
            Biquad::ProcessBlock(states[ch], out.data() + ch * kFrames, in.data() + ch * kFrames, c);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kChannels * kFrames);
}
BENCHMARK(BM_BiquadProcessBlock);

void BM_BiquadPlainLoop(benchmark::State& state)
{
    const std::vector<float> in = Noise(kChannels * kFrames, 1);
    std::vector<float> out(in.size());
    // Per channel the last two inputs, then the last two outputs, newest first in each pair.
    float history[kChannels][4] = {};
    const BiquadCoefficients c = Biquad::DesignPeaking(0.13f, 2.0f, 3.0f);
    for (auto _ : state) {
        for (uint32_t ch = 0; ch < kChannels; ++ch) {
            float* h = history[ch];
            for (uint32_t n = 0; n < kFrames; ++n) {
                const float x = in[ch * kFrames + n];
                const float y = c.b0 * x + c.b1 * h[0] + c.b2 * h[1] - c.a1 * h[2] - c.a2 * h[3];
                // The older value is moved before the newer one is overwritten; in the other order
                // both slots would hold x.
                h[1] = h[0];
                h[0] = x;
                h[3] = h[2];
                h[2] = y;
                out[ch * kFrames + n] = y;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kChannels * kFrames);
}
BENCHMARK(BM_BiquadPlainLoop);

void BM_Fir64FilterBlock(benchmark::State& state)
{
    const std::vector<float> in = Noise(kFrames, 2);
    std::vector<float> out(kFrames);
    Fir64State fir;
    fir.mChannels = 1;
    Fir64::Coefficients c;
    Fir64::DesignLowPass(c, 0.5f);
    // The filter takes lists of channel pointers; one entry matches mChannels = 1.
    const float* input[] = {in.data()};
    float* output[] = {out.data()};
    for (auto _ : state) {
        Fir64::FilterBlock(fir, input, output, c);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_Fir64FilterBlock);

void BM_Fir64NaiveLoop(benchmark::State& state)
{
    const std::vector<float> in = Noise(kFrames, 2);
    // 64 frames of history in front of the 256 new ones, so the 65-tap window has its past samples
    // from the first output on.
    std::vector<float> out(kFrames), line(64 + kFrames, 0.0f);
    Fir64::Coefficients c;
    Fir64::DesignLowPass(c, 0.5f);
    float h[65];
    // The design gives half of a symmetric response, 33 values. They are mirrored into 65, and at
    // k = 32 both sides name the centre tap.
    for (int k = 0; k <= 32; ++k)
        h[k] = h[64 - k] = c[k];
    for (auto _ : state) {
        // Moves the last 64 frames to the front before the new block overwrites them. Source and
        // destination are 256 frames apart and do not overlap.
        std::copy(line.end() - 64, line.end(), line.begin());
        std::copy(in.begin(), in.end(), line.begin() + 64);
        for (uint32_t n = 0; n < kFrames; ++n) {
            float sum = 0.0f;
            for (uint32_t k = 0; k < 65; ++k)
                sum += h[k] * line[n + k];
            out[n] = sum;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_Fir64NaiveLoop);

struct GainInputs
{
    std::vector<float> envelopes = Noise(1024, 3);
    std::vector<float> exponents = Noise(1024, 4);
    GainInputs()
    {
        // The members are filled with noise before this body runs and are only reshaped here.
        // Envelopes end up between 0.01 and 2.01, so the bases passed to pow stay positive;
        // exponents end up between -0.9 and 0, so bases above 1 give gains of 1 or less.
        for (float& e : envelopes)
            e = std::fabs(e) * 4.0f + 0.01f;
        for (float& e : exponents)
            e = -std::fabs(e) * 1.8f;
    }
};

void BM_PowerGains(benchmark::State& state)
{
    const GainInputs inputs;
    std::vector<float> gains(1024);
    for (auto _ : state) {
        // Raises envelope times 2 to the exponent: an envelope of 2.0 with exponent -0.5 gives 4
        // to the -0.5, which is 0.5.
        DynamicsCore::PowerGains(inputs.envelopes.data(), 2.0f, inputs.exponents.data(), gains.data(), 1024);
        benchmark::DoNotOptimize(gains.data());
    }
    // Checked after the timed loop, on the gains of the last pass; the inputs do not change, so it
    // stands for the other passes. The reference is computed in double, and it is above zero, so
    // the division is defined.
    double worst = 0.0;
    for (size_t k = 0; k < gains.size(); ++k) {
        const double exact = std::pow(double(inputs.envelopes[k]) * 2.0, double(inputs.exponents[k]));
        worst = std::max(worst, std::fabs(gains[k] - exact) / exact);
    }
    state.counters["largest_relative_error"] = worst;
    state.SetItemsProcessed(int64_t(state.iterations()) * 1024);
}
BENCHMARK(BM_PowerGains);

void BM_StdPowGains(benchmark::State& state)
{
    const GainInputs inputs;
    std::vector<float> gains(1024);
    for (auto _ : state) {
        // Float arguments select the single-precision pow, the like-for-like counterpart of the
        // float kernel.
        for (size_t k = 0; k < gains.size(); ++k)
            gains[k] = std::pow(inputs.envelopes[k] * 2.0f, inputs.exponents[k]);
        benchmark::DoNotOptimize(gains.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1024);
}
BENCHMARK(BM_StdPowGains);

void BM_ButterworthFilterBlock(benchmark::State& state)
{
    const std::vector<float> in = Noise(kFrames, 5);
    std::vector<float> out(kFrames);
    ButterworthState filter;
    filter.mChannels = 1;
    Butterworth::Design(filter, 1000.0f, 4, 48000.0f, false);
    const float* input[] = {in.data()};
    float* output[] = {out.data()};
    for (auto _ : state) {
        Butterworth::FilterBlock(filter, input, output);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ButterworthFilterBlock);

void BM_ButterworthPlainLoop(benchmark::State& state)
{
    const std::vector<float> in = Noise(kFrames, 5);
    std::vector<float> out(kFrames);
    ButterworthState filter;
    // Used here just for the coefficients a and b; the history is kept in the local arrays below.
    Butterworth::Design(filter, 1000.0f, 4, 48000.0f, false);
    // Index 0 is the current sample and 1 to 4 are the past ones. They outlive a pass, so the
    // recursion continues from block to block.
    double x[5] = {}, y[5] = {};
    for (auto _ : state) {
        for (uint32_t n = 0; n < kFrames; ++n) {
            // Shifts from the oldest end down, so that no value is overwritten before it has been
            // moved.
            for (int k = 4; k > 0; --k) {
                x[k] = x[k - 1];
                y[k] = y[k - 1];
            }
            x[0] = in[n];
            double acc = 0.0;
            for (int k = 0; k < 5; ++k)
                acc += filter.b[k] * x[k];
            // Starts at 1 because y[0] still holds the previous output until the sum is finished.
            for (int k = 1; k < 5; ++k)
                acc -= filter.a[k] * y[k];
            // The history keeps the double value; rounding to float affects the output sample but
            // not the feedback.
            y[0] = acc;
            out[n] = float(acc);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ButterworthPlainLoop);

} // namespace

// Expands to main, so a source with this line has to be linked into a benchmark program of its
// own.
BENCHMARK_MAIN();

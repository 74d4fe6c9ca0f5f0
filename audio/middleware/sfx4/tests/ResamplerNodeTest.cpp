// The resampler node: the worked cases, and long runs in uneven blocks against the
// interpolation formulas evaluated at each output's input position (k x step, from 0).
#include "audio/middleware/sfx4/ResamplerNode.h"

#include "audio/middleware/sfx4/ProcessorFeatures.h"
#include "support/ModelFiles.h"
#include "support/TestNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tz::audio::sfx4 {
namespace {

namespace test = audio::test;

// Pulls frames through a resampler node fed by a test source and compares them with hand-worked
// values or with Reference, for linear and cubic kernels with base and SSE features. Rig owns the
// node, its feed and the buffers, and a Pull runs the node's process once. Input position and
// history stay in the node between pulls, so successive pulls on one Rig continue one signal and
// the tests join the pieces before comparing. A new Rig starts again at input position 0.
struct Kernel
{
    uint32_t features;
    bool cubic;
};
constexpr Kernel kKernels[] = {
    {kFeatureBase, false},
    {kFeatureBase, true},
    {kFeatureBase | kFeatureSse, false},
    {kFeatureBase | kFeatureSse, true},
};

struct Rig
{
    ResamplerNode node;
    test::FeedNode feed;
    // 2052 floats each. The largest pull here is 256 frames, which at the top step of 4.0 takes
    // about 1024 input samples.
    std::vector<float> scratch = std::vector<float>(4 * 512 + 4), out = std::vector<float>(4 * 512 + 4);

    Rig(Kernel kernel, uint32_t step, std::vector<float> input) : feed(std::move(input))
    {
        CreateResampler(node, kernel.features, kernel.cubic);
        SetResamplerStep(node, step);
        // The node points at this Rig's own feed, so a copied Rig would still pull from the first
        // one; the tests construct each Rig in place.
        node.source = &feed;
    }
    std::vector<float> Pull(int32_t frames, int32_t* result = nullptr)
    {
        const int32_t r = node.process(&node, frames, scratch.data(), out.data(), 3);
        if (result)
            *result = r;
        // A copy, because the next pull writes over the same buffer.
        return std::vector<float>(out.begin(), out.begin() + frames);
    }
};

std::vector<float> Ramp(size_t count, float scale = 1.0f)
{
    std::vector<float> v(count);
    for (size_t i = 0; i < count; ++i)
        v[i] = float(i) * scale;
    return v;
}

TEST(ResamplerNode, StepOneOutputsTheInputUndelayedAndReadsAhead)
{
    const std::vector<float> in = test::Noise(64, 4);
    for (const Kernel& k : kKernels) {
        Rig rig(k, 0x10000, in);
        EXPECT_EQ(rig.Pull(8), std::vector<float>(in.begin(), in.begin() + 8));
        // The first pull also fetches the read-ahead, so 8 outputs ask for 12 samples in linear
        // and 11 in cubic. After that, step 1 asks for as many as it outputs.
        EXPECT_EQ(rig.feed.asked.back(), k.cubic ? 11 : 12);
        EXPECT_EQ(rig.Pull(16), std::vector<float>(in.begin() + 8, in.begin() + 24));
        EXPECT_EQ(rig.feed.asked.back(), 16);
        EXPECT_EQ(rig.feed.buses.back(), 3);
        // The history holds the read-ahead samples (and, for cubic, the last one output).
        EXPECT_EQ(rig.node.history[3], in[k.cubic ? 26 : 27]);
    }
}

TEST(ResamplerNode, WorkedSteps)
{
    for (const Kernel& k : kKernels) {
        // Step 2.0 linear takes every second sample; cubic too, since t stays 0 (x0 exactly).
        const std::vector<float> noise = test::Noise(80, 8);
        Rig two(k, 0x20000, noise);
        std::vector<float> out = two.Pull(10);
        const std::vector<float> more = two.Pull(7);
        // The second pull must go on where the first stopped: output 10 is noise[20].
        out.insert(out.end(), more.begin(), more.end());
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], noise[2 * i]) << k.cubic << " at " << i;
        // 5.0 is used as 4.0.
        Rig five(k, 0x50000, noise);
        EXPECT_EQ(five.node.step, 0x40000u);
        out = five.Pull(12);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], noise[4 * i]) << k.cubic << " at " << i;
    }
    // Step 0.5 linear halves the way between samples.
    Rig half(kKernels[0], 0x8000, Ramp(20, 10.0f));
    EXPECT_EQ(half.Pull(6), (std::vector<float>{0, 5, 10, 15, 20, 25}));
    // Cubic at t = 0.5 between 10 and 20 with 0 before and 40 after:
    // 10 + 0.25 x 20 + 0.25 x (0 - 25 + 40 - 20) + 0.125 x (-15 + 20) = 14.375.
    Rig cubic(kKernels[1], 0x8000, {10, 20, 40, 80});
    const std::vector<float> c = cubic.Pull(2);
    EXPECT_EQ(c[0], 10.0f);
    EXPECT_EQ(c[1], 14.375f);
}

// Computes an output straight from its position with no carried state, so drift in the node's
// running position shows as a difference. Samples outside the input count as 0. The cubic gives x0
// at t = 0 and x1 at t = 1, so neighbouring segments meet.
double Reference(const std::vector<float>& x, double position, bool cubic)
{
    auto at = [&](long i) { return i < 0 || size_t(i) >= x.size() ? 0.0 : double(x[size_t(i)]); };
    const long i = long(std::floor(position));
    const double t = position - double(i);
    const double xm = at(i - 1), x0 = at(i), x1 = at(i + 1), x2 = at(i + 2);
    if (!cubic)
        return x0 + (x1 - x0) * t;
    return x0 + 0.5 * t * (x1 - xm) + t * t * (xm - 2.5 * x0 + 2 * x1 - 0.5 * x2) +
           t * t * t * (1.5 * (x0 - x1) + 0.5 * (x2 - xm));
}

TEST(ResamplerNode, BlocksJoinWithoutClicksAtAnyStep)
{
    const std::vector<float> in = test::Noise(6000, 21);
    const int32_t blocks[] = {256, 1, 100, 37, 256, 255, 64, 3, 256};
    // At 0x100 (1/256) a 256-frame block advances by one input sample and the shorter ones by
    // less. At 0x3FFFF the 1228 outputs end near position 4908, still inside the 6000 samples.
    for (uint32_t step : {0x15EB8u /* 1.37 */, 0xC000u, 0x3FFFFu, 0x100u}) {
        for (const Kernel& k : kKernels) {
            Rig rig(k, step, in);
            std::vector<float> out;
            for (int32_t frames : blocks) {
                const std::vector<float> piece = rig.Pull(frames);
                out.insert(out.end(), piece.begin(), piece.end());
            }
            for (size_t j = 0; j < out.size(); ++j) {
                // Multiplying by the index avoids summed rounding: at step 0xC000 output 4 lies at
                // exactly 3.0.
                const double expected = Reference(in, double(j) * step / 65536.0, k.cubic);
                ASSERT_NEAR(out[j], expected, 0.05) << step << " cubic " << k.cubic << " at " << j;
            }
        }
    }
}

TEST(ResamplerNode, AnUpstreamEndClearsTheHistoryAndIsReturned)
{
    for (const Kernel& k : kKernels) {
        for (uint32_t step : {0x10000u, 0x18000u}) {
            Rig rig(k, step, test::Noise(10, 2));
            // Leaves noise in the history, so the zeros checked below must come from the pull that
            // fails.
            rig.Pull(4);
            rig.feed.endResult = -1;
            rig.feed.samples.clear();
            int32_t result = 0;
            rig.Pull(8, &result);
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(rig.node.primed);
            EXPECT_EQ(std::vector<float>(rig.node.history, rig.node.history + 4), std::vector<float>(4, 0.0f));
        }
    }
}

} // namespace
} // namespace tz::audio::sfx4

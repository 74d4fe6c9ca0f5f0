#include "audio/middleware/dsp/PartitionedConvolver.h"
#include "audio/middleware/tests/support/IrFiles.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tz::audio::dsp {
namespace {

using test::IrFile;

constexpr uint32_t kA = 256;

PartitionedConvolver::Layout LayoutOf(const IrFile& file)
{
    return {file.Word(20), file.Word(24), file.Word(28), file.Word(8), file.Word(12)};
}

std::string WriteIr(const test::TemporaryFolder& folder, const std::string& name, const std::string& arguments)
{
    const std::string path = folder / name;
    EXPECT_EQ(test::RunIrTool("write '" + path + "' " + arguments), "");
    return path;
}

class Convolver
{
public:
    Convolver(const IrFile& file, uint32_t inputs, uint32_t outputs)
    {
        mConvolver.SetChannels(inputs, outputs);
        EXPECT_TRUE(mConvolver.SetUp(mAllocator, LayoutOf(file), file.Records()));
    }
    ~Convolver()
    {
        mConvolver.Reset(mAllocator);
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }
    // Planar input of frames per channel through the convolver; planar output.
    std::vector<float> Run(const std::vector<float>& input, uint32_t frames, uint8_t* progress)
    {
        std::vector<float> output(size_t(mConvolver.mOutputs) * frames);
        const float* in[PartitionedConvolver::kMaxChannels];
        float* out[PartitionedConvolver::kMaxChannels];
        for (uint32_t k = 0; k + kA <= frames; k += kA) {
            for (uint32_t c = 0; c < mConvolver.mInputs; ++c)
                in[c] = input.data() + size_t(c) * frames + k;
            for (uint32_t c = 0; c < mConvolver.mOutputs; ++c)
                out[c] = output.data() + size_t(c) * frames + k;
            mConvolver.Process(in, out, progress, nullptr);
        }
        return output;
    }
    test::RecordingAllocator mAllocator;
    PartitionedConvolver mConvolver;
};

TEST(PartitionedConvolver, SizesAndBlockFollowTheImpulseResponse)
{
    test::TemporaryFolder folder;
    // 2,048-sample partitions, 5,000 samples (three partitions, the last of 904), 600 bins kept.
    IrFile file = test::LoadIrFile(WriteIr(folder, "a.ir", "noise 2048 5000 2 600"));
    Convolver c(file, 2, 2);
    const PartitionedConvolver& v = c.mConvolver;
    EXPECT_EQ(v.mPartitions, 3u);
    EXPECT_EQ(v.mLastPartitionLength, 904u);
    EXPECT_EQ(v.mStride, 4112u); // 4,098 up to a multiple of 16
    EXPECT_EQ(v.mCalls, 8u);
    EXPECT_EQ(v.mSpectrumValues, 1200u);
    EXPECT_EQ(v.mRecordLength, 1208u);
    EXPECT_FLOAT_EQ(v.mDroppedPercent, 70.703125f);
    const auto calls = c.mAllocator.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "Reverb IR Buffer");
    EXPECT_EQ(calls[0].alignment, 16u);
    // Cout M 4 + 2 Cin M 4 + 12 K + 8 B Cout + 4 Cin F S.
    EXPECT_EQ(calls[0].size, 2u * 4112 * 4 + 2 * 2 * 4112 * 4 + 12 * 8 + 8 * 2048 * 2 + 4 * 2 * 3 * 1200);
    EXPECT_EQ(calls[1].name, "FFT instance");
    EXPECT_EQ(v.mFft.mpInstance->mSize, 2048);

    // An exact multiple of B: the last partition is a whole one.
    IrFile exact = test::LoadIrFile(WriteIr(folder, "b.ir", "noise 256 768 1"));
    Convolver d(exact, 1, 1);
    EXPECT_EQ(d.mConvolver.mPartitions, 3u);
    EXPECT_EQ(d.mConvolver.mLastPartitionLength, 256u);

    // A failing allocation holds nothing.
    test::RecordingAllocator failing;
    failing.FailNth(2);
    PartitionedConvolver e;
    e.SetChannels(1, 1);
    EXPECT_FALSE(e.SetUp(failing, LayoutOf(exact), exact.Records()));
    EXPECT_FALSE(e.IsSetUp());
    EXPECT_EQ(e.mFft.mpInstance, nullptr);
    EXPECT_EQ(failing.LiveCount(), 0u);
}

TEST(PartitionedConvolver, ScheduleSpreadsThePeriodOverItsCalls)
{
    struct Case
    {
        const char* ir;
        uint32_t inputs, outputs;
        std::vector<PartitionedConvolver::ScheduleEntry> expected; // {mac, fft, ifft}
    };
    // d = 18.09 (log2 2B - 1); f = Cout F 22.65 / d; h = Cout + Cout 10.97 / d + Cin + f, handed
    // out in shares h / (K - l), by hand: B = 1,024, F = 8: d = 180.9, g = 0.12521, h = 3.0622;
    // call 0 takes the transform (share 0.7655), call 1 five partitions (share 0.6872), call 2
    // three (0.7180), call 3 the inverse transform (1.0606).
    const Case cases[] = {
        {"noise 256 2000 1", 1, 1, {{8, 1, 1}}},
        {"noise 256 700 2", 2, 2, {{3, 2, 2}}},
        {"noise 1024 8192 1", 1, 1, {{0, 1, 0}, {5, 0, 0}, {3, 0, 0}, {0, 0, 1}}},
    };
    test::TemporaryFolder folder;
    for (const Case& c : cases) {
        IrFile file = test::LoadIrFile(WriteIr(folder, "s.ir", c.ir));
        Convolver v(file, c.inputs, c.outputs);
        ASSERT_EQ(v.mConvolver.mCalls, c.expected.size()) << c.ir;
        for (size_t l = 0; l < c.expected.size(); ++l) {
            EXPECT_EQ(v.mConvolver.mpSchedule[l].mMac, c.expected[l].mMac) << c.ir << " call " << l;
            EXPECT_EQ(v.mConvolver.mpSchedule[l].mFft, c.expected[l].mFft) << c.ir << " call " << l;
            EXPECT_EQ(v.mConvolver.mpSchedule[l].mIfft, c.expected[l].mIfft) << c.ir << " call " << l;
        }
    }
}

TEST(PartitionedConvolver, FourSecondsOfNoiseEqualTheNumpyConvolution)
{
    struct Case
    {
        const char* ir; // kind B length G [retained]
        uint32_t inputs, outputs;
    };
    const Case cases[] = {
        {"noise 256 200 1", 1, 1},     // one partition, one call per period: plain overlap-add
        {"taps 1024 3000 2", 2, 2},    // three partitions, two IR channels
        {"noise 2048 81920 1", 1, 2},  // forty partitions, one input feeding both outputs
        {"noise 1024 2500 2 700", 2, 2}, // high bins cut
    };
    constexpr uint32_t kFrames = 4 * 48000;
    test::TemporaryFolder folder;
    for (const Case& c : cases) {
        const std::string ir = WriteIr(folder, "m.ir", c.ir);
        const std::string input = folder / "in.f32", expected = folder / "out.f64";
        ASSERT_EQ(test::RunIrTool("model '" + ir + "' " + std::to_string(c.inputs) + " " + std::to_string(c.outputs) +
                                  " " + std::to_string(kFrames) + " 7 '" + input + "' '" + expected + "'"),
                  "");
        IrFile file = test::LoadIrFile(ir);
        const std::vector<float> x = test::ReadArray<float>(input);
        const std::vector<double> want = test::ReadArray<double>(expected);
        ASSERT_EQ(want.size(), size_t(c.outputs) * kFrames);
        Convolver v(file, c.inputs, c.outputs);
        // Memory never written before it is read: NaN anywhere read too early shows.
        PartitionedConvolver& p = v.mConvolver;
        std::fill(p.mpInput[0], reinterpret_cast<float*>(p.mpSchedule), std::numeric_limits<float>::quiet_NaN());
        const std::vector<float> got = v.Run(x, kFrames, file.Data() + 32);
        EXPECT_EQ(file.Word(32), 0u) << c.ir;
        for (uint32_t o = 0; o < c.outputs; ++o) {
            double peak = 0.0, error = 0.0;
            for (uint32_t k = 0; k < kFrames; ++k) {
                const double e = want[size_t(o) * kFrames + k], g = got[size_t(o) * kFrames + k];
                peak = std::max(peak, std::fabs(e));
                error = std::isnan(g) ? INFINITY : std::max(error, std::fabs(g - e));
                if (std::isnan(g))
                    break;
            }
            EXPECT_GT(peak, 0.1) << c.ir;
            EXPECT_LT(error / peak, 1e-4) << c.ir << " output " << o;
        }
    }
}

uint16_t Swapped(uint16_t v) { return uint16_t(v << 8 | v >> 8); }

TEST(PartitionedConvolver, ProgressWordConvertsOnePartitionPerPeriod)
{
    test::TemporaryFolder folder;
    const std::string path = WriteIr(folder, "p.ir", "noise 256 1000 2"); // F = 4, K = 1
    IrFile file = test::LoadIrFile(path);
    const IrFile original = test::LoadIrFile(path);
    const uint32_t record = 2 * (514 + 8); // values per partition: G (S + 8)
    auto partitionState = [&](uint32_t j) {
        const auto* now = reinterpret_cast<const uint16_t*>(file.Records()) + j * record;
        const auto* was = reinterpret_cast<const uint16_t*>(original.Records()) + j * record;
        bool same = true, swapped = true;
        for (uint32_t i = 0; i < record; ++i) {
            same = same && now[i] == was[i];
            swapped = swapped && now[i] == Swapped(was[i]);
        }
        return same ? 'b' : swapped ? 'n' : '?';
    };
    Convolver v(file, 1, 1);
    std::vector<float> block(kA, 0.25f);
    // After each call: the word and which partitions are native.
    const std::pair<uint32_t, const char*> expected[] = {
        {0xFFFFFFFFu, "nbbb"}, {0xFFFFFFFEu, "nnbb"}, {0xFFFFFFFDu, "nnnb"}, {0u, "nnnn"}, {0u, "nnnn"}};
    for (const auto& [word, states] : expected) {
        v.Run(block, kA, file.Data() + 32);
        EXPECT_EQ(file.Word(32), word);
        std::string now;
        for (uint32_t j = 0; j < 4; ++j)
            now += partitionState(j);
        EXPECT_EQ(now, states);
    }

    // A word of 0 leaves the records as they are.
    IrFile untouched = test::LoadIrFile(path);
    std::memset(untouched.Data() + 32, 0, 4);
    Convolver w(untouched, 1, 1);
    w.Run(std::vector<float>(8 * kA, 0.5f), 8 * kA, untouched.Data() + 32);
    EXPECT_EQ(std::memcmp(untouched.Data(), original.Data(), 32), 0);
    EXPECT_EQ(std::memcmp(untouched.Records(), original.Records(), original.mSize - 48), 0);
}

TEST(PartitionedConvolver, VoicesSharingOneFileConvertEachPartitionOnceWhateverTheirStart)
{
    test::TemporaryFolder folder;
    const std::string path = WriteIr(folder, "v.ir", "noise 256 1500 1"); // F = 6
    IrFile shared = test::LoadIrFile(path), alone = test::LoadIrFile(path);
    const IrFile original = test::LoadIrFile(path);
    std::vector<float> x(20 * kA);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float((i * 37) % 101) / 101.0f - 0.5f;
    // The first voice runs three periods alone, then a second starts and both run on.
    Convolver early(shared, 1, 1), late(shared, 1, 1), reference(alone, 1, 1);
    std::vector<float> lateOut;
    for (uint32_t period = 0; period < 20; ++period) {
        const std::vector<float> block(x.begin() + period * kA, x.begin() + (period + 1) * kA);
        early.Run(block, kA, shared.Data() + 32);
        if (period >= 3) {
            const std::vector<float> lateBlock(x.begin() + (period - 3) * kA, x.begin() + (period - 2) * kA);
            const std::vector<float> out = late.Run(lateBlock, kA, shared.Data() + 32);
            lateOut.insert(lateOut.end(), out.begin(), out.end());
        }
    }
    // Every record is native, converted exactly once.
    const auto* now = reinterpret_cast<const uint16_t*>(shared.Records());
    const auto* was = reinterpret_cast<const uint16_t*>(original.Records());
    for (size_t i = 0; i < (original.mSize - 48) / 2; ++i)
        ASSERT_EQ(now[i], Swapped(was[i])) << i;
    EXPECT_EQ(shared.Word(32), 0u);
    // The late voice heard exactly what a voice alone with its own file hears.
    const std::vector<float> want = reference.Run(std::vector<float>(x.begin(), x.begin() + 17 * kA), 17 * kA,
                                                  alone.Data() + 32);
    ASSERT_EQ(lateOut.size(), want.size());
    EXPECT_EQ(lateOut, want);
}

} // namespace
} // namespace tz::audio::dsp

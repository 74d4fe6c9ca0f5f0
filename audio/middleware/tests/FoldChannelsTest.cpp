/*
 * Checks FoldChannels, which mixes planar float channels of one layout into another under a gain,
 * against a hand-written table and against sox. The rows from Rules drive two tests: one computes
 * the expected sums directly, the other turns the same rows into sox remix arguments and compares
 * samples. Planar holds the test audio as one block plus a pointer per channel. The other tests
 * pin the bits of the centre factor, the behaviour for pairs outside the table, and the result for
 * an unaligned destination. Calls pass destination before source, for buffers and for channel
 * counts alike.
 */
#include "audio/middleware/core/FoldChannels.h"

#include "compat/dsound/tests/support/ReferenceTools.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace tz::audio::core;
using compat::dsound::test::ReadWholeFile;
using compat::dsound::test::RunCommand;

namespace {

// A marker, not a factor: both readers of the table must test for it before multiplying, or the
// channel would be subtracted. Being negative, it cannot collide with the real entries 0 and 1.
constexpr float C = -1.0f; // stands for the centre factor 0.707 x gain in the table below

// The folding table: row d of a pair lists, per source channel, the factor destination
// channel d receives (0 none, 1 the gain, C the centre factor).
struct Rule
{
    uint32_t source;
    uint32_t destination;
    std::vector<std::vector<float>> rows;
};

const std::vector<Rule>& Rules()
{
    // Each entry is source count, destination count, rows. In 6 to 2, row 0 takes source 0, source
    // 1 at the centre factor and source 3. Source 5 has factor 0 in every fold from six to fewer
    // channels, and 6 to 1 takes the centre at the full gain, not at C.
    static const std::vector<Rule> rules = {
        {1, 1, {{1}}},
        {1, 2, {{C}, {C}}},
        {1, 4, {{C}, {C}, {0}, {0}}},
        {1, 6, {{0}, {1}, {0}, {0}, {0}, {0}}},
        {2, 1, {{1, 1}}},
        {2, 2, {{1, 0}, {0, 1}}},
        {2, 4, {{1, 0}, {0, 1}, {0, 0}, {0, 0}}},
        {2, 6, {{1, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0}}},
        {4, 1, {{1, 1, 1, 1}}},
        {4, 2, {{1, 0, 1, 0}, {0, 1, 0, 1}}},
        {4, 4, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {4, 6, {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}},
        {6, 1, {{1, 1, 1, 1, 1, 0}}},
        {6, 2, {{1, C, 0, 1, 0, 0}, {0, C, 1, 0, 1, 0}}},
        {6, 4, {{1, C, 0, 0, 0, 0}, {0, C, 1, 0, 0, 0}, {0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 0}}},
        {6, 6,
         {{1, 0, 0, 0, 0, 0},
          {0, 1, 0, 0, 0, 0},
          {0, 0, 1, 0, 0, 0},
          {0, 0, 0, 1, 0, 0},
          {0, 0, 0, 0, 1, 0},
          {0, 0, 0, 0, 0, 1}}},
    };
    return rules;
}

// The pointers refer into data, so data must not be resized, and a copy would still point at the
// samples of the object it was copied from. Samples start at zero. With 5 frames, channel 2 begins
// at index 10.
struct Planar
{
    Planar(uint32_t channels, uint32_t frames) : data(size_t(channels) * frames), frames(frames)
    {
        for (uint32_t c = 0; c < channels; ++c)
            pointers.push_back(data.data() + size_t(c) * frames);
    }
    std::vector<float> data;
    std::vector<float*> pointers;
    uint32_t frames;
    float* const* Out() { return pointers.data(); }
    const float* const* In() const { return const_cast<const float* const*>(pointers.data()); }
};

TEST(FoldChannelsTest, CentreFactorIsTheFloatNearest0707)
{
    // Compares the representation, so a change of one unit in the last place fails. 0.707 is 1.414
    // / 2, and 0.414 x 2^23 = 3472883.7 rounds to 3472884, the mantissa 0x34FDF4.
    uint32_t bits;
    std::memcpy(&bits, &kCentreFold, sizeof bits);
    EXPECT_EQ(bits, 0x3F34FDF4u);
}

TEST(FoldChannelsTest, EveryRuleOfTheTable)
{
    // Source channel i holds 2^i everywhere, so each destination sum names its sources.
    const float gain = 0.5f;
    const float centre = kCentreFold * gain;
    for (const Rule& rule : Rules()) {
        Planar in(rule.source, 8), out(rule.destination, 8);
        for (uint32_t c = 0; c < rule.source; ++c)
            for (uint32_t i = 0; i < 8; ++i)
                in.pointers[c][i] = float(1u << c);
        // Rows of zeros must come out as silence, so the 99 exposes a channel that is left
        // unwritten or added to instead of overwritten.
        std::fill(out.data.begin(), out.data.end(), 99.0f);
        FoldChannels(out.Out(), in.In(), gain, rule.destination, rule.source, 8);
        for (uint32_t d = 0; d < rule.destination; ++d) {
            // For 6 to 2, d = 0: 0.5 x 1 + 0.3535 x 2 + 0.5 x 8 = 5.207.
            double expected = 0.0;
            for (uint32_t s = 0; s < rule.source; ++s) {
                const float k = rule.rows[d][s] == C ? centre : rule.rows[d][s] * gain;
                expected += double(k) * double(1u << s);
            }
            for (uint32_t i = 0; i < 8; ++i)
                EXPECT_NEAR(out.pointers[d][i], expected, 1e-6) << rule.source << "->" << rule.destination << " d" << d;
        }
    }
}

// Pairs without a rule map channels by index with the gain applied: 3 to 6 leaves channels 3 to 5
// silent, 8 to 6 drops the last two sources.
TEST(FoldChannelsTest, OtherPairsCopyCommonChannelsAndSilenceTheRest)
{
    Planar in3(3, 5), out6(6, 5), in8(8, 5), out6b(6, 5);
    for (uint32_t c = 0; c < 3; ++c)
        std::fill(in3.pointers[c], in3.pointers[c] + 5, float(c + 1));
    for (uint32_t c = 0; c < 8; ++c)
        std::fill(in8.pointers[c], in8.pointers[c] + 5, float(c + 1));
    // Only this output needs the fill, because it alone has channels expected to be zero, which a
    // fresh Planar would already satisfy.
    std::fill(out6.data.begin(), out6.data.end(), 99.0f);
    FoldChannels(out6.Out(), in3.In(), 2.0f, 6, 3, 5);
    FoldChannels(out6b.Out(), in8.In(), 2.0f, 6, 8, 5);
    for (uint32_t c = 0; c < 6; ++c) {
        // Frame 4 is the last of five and lies past a full group of four, so a loop that stops
        // short of the frame count shows up here.
        EXPECT_EQ(out6.pointers[c][4], c < 3 ? 2.0f * float(c + 1) : 0.0f) << c;
        EXPECT_EQ(out6b.pointers[c][4], 2.0f * float(c + 1)) << c;
    }
}

TEST(FoldChannelsTest, UnalignedBuffersGiveTheSameResult)
{
    alignas(16) float source[2][40];
    alignas(16) float aligned[1][40];
    // One float longer, so that 40 samples still fit when the output starts 4 bytes past a 16-byte
    // boundary. The sources stay aligned in both calls.
    alignas(16) float unaligned[1][41];
    for (int i = 0; i < 40; ++i) {
        source[0][i] = 0.1f * float(i);
        source[1][i] = -0.3f * float(i) + 1.0f;
    }
    const float* in[2] = {source[0], source[1]};
    float* outA[1] = {aligned[0]};
    float* outU[1] = {unaligned[0] + 1};
    FoldChannels(outA, in, 0.75f, 1, 2, 40);
    FoldChannels(outU, in, 0.75f, 1, 2, 40);
    // Demands identical bits rather than a tolerance: both calls must round in the same way.
    EXPECT_EQ(std::memcmp(aligned[0], unaligned[0] + 1, sizeof aligned[0]), 0);
}

// sox folds the same noise with remix and the table's factors (-m: the factors as given; sox
// otherwise divides a sum of unweighted channels by their count). sox computes in 32-bit
// integers and doubles, hence the tolerance.
TEST(FoldChannelsTest, MatchesSoxRemixForEveryStandardPair)
{
    const std::filesystem::path dir = Zo::Test::ProcessScratchDirectory() / "qm_fold";
    std::filesystem::create_directories(dir);
    const uint32_t frames = 1000;
    for (const Rule& rule : Rules()) {
        const std::string tag = std::to_string(rule.source) + "to" + std::to_string(rule.destination);
        const std::string noise = (dir / ("noise" + tag + ".wav")).string();
        const std::string folded = (dir / ("folded" + tag + ".wav")).string();
        const std::string noiseRaw = (dir / ("noise" + tag + ".f32")).string();
        const std::string foldedRaw = (dir / ("folded" + tag + ".f32")).string();
        std::string remix;
        // Builds one remix argument per destination channel. sox counts channels from 1, "v0.707"
        // scales the channel before it, and "0" makes a silent one. For 6 to 2 this gives "
        // 1,2v0.707,4 2v0.707,3,5".
        for (uint32_t d = 0; d < rule.destination; ++d) {
            std::string channel;
            for (uint32_t s = 0; s < rule.source; ++s) {
                if (rule.rows[d][s] == 0.0f)
                    continue;
                channel += (channel.empty() ? "" : ",") + std::to_string(s + 1);
                if (rule.rows[d][s] == C)
                    channel += "v0.707";
            }
            remix += " " + (channel.empty() ? std::string("0") : channel);
        }
        // The steps are chained with &&, so "ok" appears only if all succeed, and since stderr is
        // captured too, a mere warning also fails the comparison. Volume 0.15 keeps the largest
        // sum, five channels in 6 to 1, at 0.75, below the level where sox would clip.
        const std::string commands =
            "sox -q -n -r 48000 -e floating-point -b 32 -c " + std::to_string(rule.source) + " '" + noise +
            "' synth " + std::to_string(frames) + "s whitenoise vol 0.15 && sox -q '" + noise +
            "' -e floating-point -b 32 '" + folded + "' remix -m" + remix + " && sox -q '" + noise + "' -t f32 '" +
            noiseRaw + "' && sox -q '" + folded + "' -t f32 '" + foldedRaw + "' && echo ok";
        ASSERT_EQ(RunCommand(commands + " 2>&1"), "ok\n") << commands;
        const auto inBytes = ReadWholeFile(noiseRaw);
        const auto outBytes = ReadWholeFile(foldedRaw);
        // The exact sizes, 4 bytes per sample, keep the byte offsets computed below within the
        // buffers.
        ASSERT_EQ(inBytes.size(), size_t(frames) * rule.source * 4) << tag;
        ASSERT_EQ(outBytes.size(), size_t(frames) * rule.destination * 4) << tag;
        Planar in(rule.source, frames), out(rule.destination, frames);
        // The raw files are interleaved while FoldChannels takes planar data. In stereo, frame 3
        // of channel 1 is sample 7, at byte 28.
        for (uint32_t i = 0; i < frames; ++i)
            for (uint32_t c = 0; c < rule.source; ++c)
                std::memcpy(&in.pointers[c][i], &inBytes[(size_t(i) * rule.source + c) * 4], 4);
        // Unit gain, because the remix arguments carry the table's factors alone.
        FoldChannels(out.Out(), in.In(), 1.0f, rule.destination, rule.source, frames);
        double worst = 0.0;
        for (uint32_t i = 0; i < frames; ++i)
            for (uint32_t c = 0; c < rule.destination; ++c) {
                float reference;
                std::memcpy(&reference, &outBytes[(size_t(i) * rule.destination + c) * 4], 4);
                worst = std::max(worst, std::abs(double(reference) - double(out.pointers[c][i])));
            }
        EXPECT_LE(worst, 1e-6) << tag << ":" << remix;
    }
    std::filesystem::remove_all(dir);
}

} // namespace

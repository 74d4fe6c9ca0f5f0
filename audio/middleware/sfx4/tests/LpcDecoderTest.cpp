// The LPC speech decoder: hand-made streams whose coefficients are all 0 (so the output is
// the excitation itself), and random valid streams decoded bit for bit as the float32 model
// in support/lpc_model.py decodes them.
#include "audio/middleware/sfx4/LpcDecoder.h"

#include "support/ModelFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace tz::audio::sfx4 {
namespace {

namespace test = audio::test;

class BitWriter
{
public:
    void Bits(uint32_t value, uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i) {
            mAcc |= ((value >> i) & 1) << mCount;
            if (++mCount == 8)
                Flush();
        }
    }
    // Bits in reading order.
    void Code(const char* text)
    {
        for (; *text; ++text)
            Bits(*text == '1', 1);
    }
    void Byte(uint8_t b)
    {
        Align();
        mBytes.push_back(b);
    }
    void Align()
    {
        if (mCount)
            Flush();
    }
    std::vector<uint8_t> Done()
    {
        Align();
        return mBytes;
    }

private:
    void Flush()
    {
        mBytes.push_back(uint8_t(mAcc));
        mAcc = 0;
        mCount = 0;
    }
    std::vector<uint8_t> mBytes;
    uint32_t mAcc = 0;
    uint32_t mCount = 0;
};

// Header: half rate, threshold 32 - v, gain[0] = 8.
void Header(BitWriter& w, bool halfRate, uint32_t thresholdV = 0)
{
    w.Bits(halfRate, 1);
    w.Bits(thresholdV, 4);
    w.Bits(0, 4);
    w.Bits(0, 6);
}

// Coefficient indexes whose table values are all 0: 0 (mode 1) or 32 (mode 0) for the
// 6-bit ones, 16 for the 5-bit ones.
void ZeroCoefficients(BitWriter& w, uint32_t first = 0)
{
    w.Bits(first, 6);
    for (int j = 1; j < 4; ++j)
        w.Bits(0, 6);
    for (int j = 4; j < 12; ++j)
        w.Bits(16, 5);
}

// Lag 0, pitch gain 0, gain index 0 (gain 8), and in half rate the phase and fill bits.
void Subframe(BitWriter& w, bool halfRate, uint32_t phase = 0, uint32_t fill = 1)
{
    w.Bits(0, 8);
    w.Bits(0, 4);
    w.Bits(0, 6);
    if (halfRate) {
        w.Bits(phase, 1);
        w.Bits(fill, 1);
    }
}

// A zero run of n + 7 in state 0 (or 1).
void ZeroRun(BitWriter& w, uint32_t n, int state = 0)
{
    w.Code(state == 0 ? "11111111" : "1111111");
    w.Bits(n, 6);
}

// A mode-1 full-rate frame whose every subframe starts with +1 and is zero after it.
void SimpleFrame(BitWriter& w)
{
    ZeroCoefficients(w);
    for (int s = 0; s < 4; ++s) {
        Subframe(w, false);
        w.Code("10");
        ZeroRun(w, 63);
        ZeroRun(w, 63);
    }
}

std::vector<float> Decode(LpcDecoder& decoder, const std::vector<uint8_t>& bytes, uint32_t samples)
{
    std::vector<float> out(samples, -1.0f);
    EXPECT_EQ(decoder.Feed(bytes.data(), bytes.size(), samples), 0);
    float* at = out.data();
    EXPECT_EQ(decoder.Read(at, int32_t(samples)), int32_t(samples));
    return out;
}

void ExpectImpulses(const std::vector<float>& out, const std::vector<std::pair<size_t, float>>& impulses)
{
    std::vector<float> expected(out.size(), 0.0f);
    for (auto [at, value] : impulses)
        expected[at] = value;
    for (size_t n = 0; n < out.size(); ++n)
        ASSERT_EQ(out[n], expected[n]) << "sample " << n;
}

TEST(LpcDecoder, ZeroRunsAreCutAtTheSubframeEnd)
{
    BitWriter w;
    Header(w, false);
    ZeroCoefficients(w);
    Subframe(w, false);
    w.Code("10");
    for (int i = 0; i < 100; ++i)
        w.Code("00");
    ZeroRun(w, 63); // 70 zeros from position 101: cut at 107
    Subframe(w, false);
    w.Code("1101"); // +2, state 1
    w.Code("011"); // +1 in state 1
    ZeroRun(w, 63);
    ZeroRun(w, 63);
    for (int s = 2; s < 4; ++s) {
        Subframe(w, false);
        ZeroRun(w, 63);
        ZeroRun(w, 63);
    }
    LpcDecoder decoder;
    decoder.SetMarkers(false);
    const std::vector<float> out = Decode(decoder, w.Done(), 432);
    EXPECT_EQ(decoder.ModeThreshold(), 32);
    EXPECT_EQ(decoder.LastMode(), 1);
    ExpectImpulses(out, {{0, 8.0f}, {108, 16.0f}, {109, 8.0f}});
}

TEST(LpcDecoder, PitchLagsReachBackIntoTheHistoryAndNoFurther)
{
    BitWriter w;
    Header(w, false);
    // Frame 1: one pulse at 108, which becomes the oldest history sample (324 back).
    ZeroCoefficients(w);
    for (int s = 0; s < 4; ++s) {
        Subframe(w, false);
        w.Code(s == 1 ? "10" : "00");
        ZeroRun(w, 63);
        ZeroRun(w, 63);
    }
    // Frame 2: lag 108 + 255 at pitch gain 1 in its first subframe, no pulses: samples 0-38
    // reach before the history (silence), sample 39 reads its oldest sample.
    ZeroCoefficients(w);
    for (int s = 0; s < 4; ++s) {
        w.Bits(s == 0 ? 255 : 0, 8);
        w.Bits(s == 0 ? 15 : 0, 4);
        w.Bits(0, 6);
        ZeroRun(w, 63);
        ZeroRun(w, 63);
    }
    LpcDecoder decoder;
    decoder.SetMarkers(false);
    ExpectImpulses(Decode(decoder, w.Done(), 864), {{108, 8.0f}, {432 + 39, 8.0f}});
}

TEST(LpcDecoder, PulseCodesOfBothStatesAndEscapes)
{
    BitWriter w;
    Header(w, false);
    ZeroCoefficients(w);
    Subframe(w, false);
    // State 0: -1, +1, -6 (to state 1); state 1: -5, escape +9, 0 (to state 0), then -3.
    w.Code("01");
    w.Code("10");
    w.Code("11111100");
    w.Code("111100");
    w.Code("1111110" "110" "1");
    w.Code("00");
    w.Code("11100");
    ZeroRun(w, 63, 1);
    ZeroRun(w, 63);
    for (int s = 1; s < 4; ++s) {
        Subframe(w, false);
        ZeroRun(w, 63);
        ZeroRun(w, 63);
    }
    LpcDecoder decoder;
    decoder.SetMarkers(false);
    ExpectImpulses(Decode(decoder, w.Done(), 432),
                   {{0, -8.0f}, {1, 8.0f}, {2, -48.0f}, {3, -40.0f}, {4, 72.0f}, {6, -24.0f}});
}

TEST(LpcDecoder, ModeFollowsTheThreshold)
{
    struct Case
    {
        uint32_t thresholdV, first;
        int32_t mode;
    };
    const Case cases[] = {{0, 31, 1}, {0, 32, 0}, {5, 26, 1}, {5, 27, 0}};
    for (const Case& c : cases) {
        BitWriter w;
        Header(w, false, c.thresholdV);
        ZeroCoefficients(w, c.first);
        LpcDecoder decoder;
        decoder.SetMarkers(false);
        Decode(decoder, w.Done(), 1);
        EXPECT_EQ(decoder.ModeThreshold(), 32 - int32_t(c.thresholdV));
        EXPECT_EQ(decoder.LastMode(), c.mode) << c.first;
    }
    // Mode 0 codes: 0, 10 = -2, 11 = +2 (frame index 32 is again a zero coefficient).
    BitWriter w;
    Header(w, false);
    ZeroCoefficients(w, 32);
    for (int s = 0; s < 4; ++s) {
        Subframe(w, false);
        w.Code(s == 0 ? "0" "10" "11" : "0");
        for (int i = s == 0 ? 3 : 1; i < 108; ++i)
            w.Code("0");
    }
    LpcDecoder decoder;
    decoder.SetMarkers(false);
    ExpectImpulses(Decode(decoder, w.Done(), 432), {{1, -16.0f}, {2, 16.0f}});
}

TEST(LpcDecoder, HalfRateFillsOrInterpolatesTheOtherPositions)
{
    for (uint32_t fill : {1u, 0u}) {
        BitWriter w;
        Header(w, true);
        ZeroCoefficients(w);
        for (int s = 0; s < 4; ++s) {
            Subframe(w, true, 0, fill);
            for (int i = 0; i < 54; ++i)
                w.Code(s == 0 ? "10" : "00");
        }
        LpcDecoder decoder;
        decoder.SetMarkers(false);
        const std::vector<float> out = Decode(decoder, w.Done(), 432);
        EXPECT_TRUE(decoder.HalfRate());
        if (fill == 1) {
            for (int n = 0; n < 108; ++n)
                EXPECT_EQ(out[n], n % 2 ? 0.0f : 8.0f) << n;
        } else {
            // Halved gain 4; inside the run 2 (0.59738594 - 0.11459156 + 0.01803268) x 4;
            // at n = 1 the guard zeros leave 0.59738594 x 2 - 0.11459156 + 0.01803268 = 1.098213.
            EXPECT_EQ(out[0], 4.0f);
            EXPECT_NEAR(out[11], 4.0066165f, 1e-5f);
            EXPECT_NEAR(out[1], 4.0f * 1.098213f, 1e-5f);
            // Beyond the last pulse (106) position 107 sees only 106, 104 and 102.
            EXPECT_NEAR(out[107], 4.0f * (0.59738594f - 0.11459156f + 0.01803268f), 1e-5f);
        }
    }
}

std::vector<uint8_t> PatchStream(uint16_t count)
{
    BitWriter w;
    w.Byte(0xEE); // a patch follows the first frame
    Header(w, false);
    SimpleFrame(w);
    w.Align();
    for (uint8_t b : {uint8_t(0), uint8_t(5), uint8_t(count >> 8), uint8_t(count)})
        w.Byte(b);
    for (uint16_t i = 0; i < count; ++i) {
        w.Byte(i % 2 ? 0x80 : 0x7F);
        w.Byte(i % 2 ? 0x00 : 0xFF);
    }
    w.Byte(0x00); // the first frame's marker
    SimpleFrame(w);
    w.Byte(0x00);
    return w.Done();
}

TEST(LpcDecoder, PatchesReplaceSamplesAndAreSkippedWhole)
{
    LpcDecoder decoder;
    ExpectImpulses(Decode(decoder, PatchStream(0), 864),
                   {{0, 8}, {108, 8}, {216, 8}, {324, 8}, {432, 8}, {540, 8}, {648, 8}, {756, 8}});
    LpcDecoder patched;
    ExpectImpulses(Decode(patched, PatchStream(2), 864), {{0, 8}, {5, 32767}, {6, -32768}, {108, 8}, {216, 8},
                                                         {324, 8}, {432, 8}, {540, 8}, {648, 8}, {756, 8}});
}

TEST(LpcDecoder, ReadAfterTheEndAndRefusedFeeds)
{
    const std::vector<uint8_t> bytes = PatchStream(0);
    LpcDecoder decoder;
    EXPECT_EQ(decoder.Feed(nullptr, 10, 10), -1);
    ASSERT_EQ(decoder.Feed(bytes.data(), bytes.size(), 500), 0);
    EXPECT_EQ(decoder.Feed(bytes.data(), bytes.size(), 500), -1); // samples remain
    std::vector<float> out(600);
    float* at = out.data();
    EXPECT_EQ(decoder.Read(at, 600), 500);
    EXPECT_EQ(at, out.data() + 500);
    EXPECT_EQ(decoder.Read(at, 600), 0);
    EXPECT_EQ(at, out.data() + 500);
    EXPECT_EQ(decoder.Feed(bytes.data(), bytes.size(), 1), 0);
}

TEST(LpcDecoder, RandomStreamsDecodeAsTheModelDecodes)
{
    test::ModelFolder folder;
    for (int seed = 0; seed < 8; ++seed) {
        std::istringstream reply(test::RunModel("lpc_model.py", std::to_string(seed) + " '" + folder.Path("") + "' 5"));
        std::string made;
        int markers = 0, half = 0;
        reply >> made >> markers >> half;
        ASSERT_EQ(made, "made") << seed;
        const std::vector<uint8_t> stream = compat::dsound::test::ReadWholeFile(folder.Path("stream.bin"));
        const std::vector<float> expected = test::ReadFloats(folder.Path("out.bin"));
        ASSERT_EQ(expected.size(), 5u * 432u);
        LpcDecoder decoder;
        decoder.SetMarkers(markers != 0);
        ASSERT_EQ(decoder.Feed(stream.data(), stream.size(), uint32_t(expected.size())), 0);
        EXPECT_EQ(decoder.HalfRate(), half != 0);
        std::vector<float> out(expected.size());
        float* at = out.data();
        // Odd read sizes cross the frame boundaries.
        for (int32_t chunk : {100, 333, 1, 431, 1000})
            decoder.Read(at, chunk);
        decoder.Read(at, 2160);
        ASSERT_EQ(at, out.data() + out.size());
        EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(float)), 0) << "seed " << seed;
    }
}

} // namespace
} // namespace tz::audio::sfx4

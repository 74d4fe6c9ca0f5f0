// Layer-3 samples in the legacy mixer. A stereo stream with identical channels (sox's sine
// sweep on both, lame in plain stereo, repacked into granule records by the codec tests'
// converter) is looped through two mixer voices sharing one decoder: both outputs must agree
// sample for sample, across the loop point too, and the loop repeats with its length.
#include "audio/middleware/sfx4/Layer3Sources.h"
#include "audio/middleware/sfx4/LegacyMixer.h"
#include "audio/middleware/sfx4/SampleSources.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "audio/middleware/sfx4/tests/support/Layer3Packets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tz::audio::sfx4 {
namespace {

TEST(Layer3Sources, ALoopedStereoSampleKeepsItsChannelsAligned)
{
    const layer3test::Layer3Stream stream = layer3test::MakeLayer3Stream("0.3 sine 300-4000 vol 0.5", 44100, 2, "s", 192);
    const std::vector<uint8_t>& packets = stream.packets;
    ASSERT_GE(stream.granuleAt.size(), 20u);

    test::RecordingAllocator allocator;
    {
        LegacyMixer mixer;
        ASSERT_TRUE(mixer.Initialise(44100, 2, 6, 1, 25, allocator));
        mixer.EnableLayer3(true);
        const uint32_t length = 576 * 16 - 1105; // the loop: the first sixteen granules after the lead-in
        SourceDescriptor d;
        d.data = packets.data();
        d.dataBytes = packets.size();
        d.loopData = packets.data();
        d.loopStart = 0;
        d.loopEnd = length - 1;
        d.frames = length;
        ASSERT_TRUE(mixer.SetUpVoice(0, 23, 1, d, 2, -1));
        ASSERT_TRUE(mixer.SetUpVoice(1, 23, 1, d, 2, 0));
        EXPECT_FALSE(mixer.SetUpVoice(1, 23, 1, d, 2, 1)); // a node cannot pair with itself
        ASSERT_TRUE(mixer.SetUpVoice(1, 23, 1, d, 2, 0));
        mixer.SetTargetGain(0, 0, 1.0f);
        mixer.SetTargetGain(1, 2, 1.0f);
        mixer.ActivateVoice(0);
        mixer.ActivateVoice(1);
        std::vector<float> left, right;
        std::vector<float> block[6];
        for (auto& b : block)
            b.assign(256, 0.0f);
        for (uint32_t n = 0; n < 3 * length / 256 + 2; ++n) {
            float* out[6];
            for (uint32_t c = 0; c < 6; ++c)
                out[c] = block[c].data();
            mixer.Mix(out, 256);
            left.insert(left.end(), block[0].begin(), block[0].end());
            right.insert(right.end(), block[2].begin(), block[2].end());
        }
        ASSERT_EQ(left.size(), right.size());
        float peak = 0.0f;
        for (size_t i = 0; i < left.size(); ++i) {
            ASSERT_EQ(left[i], right[i]) << i;
            peak = std::max(peak, std::abs(left[i]));
        }
        EXPECT_GT(peak, 0.2f); // a half-scale sweep
        // Every pass restarts the decoder at the loop's data: the output repeats with the
        // loop's length.
        for (size_t i = 0; i + length < left.size(); ++i)
            ASSERT_EQ(left[i + length], left[i]) << i;
        mixer.Shutdown();
    }
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

TEST(Layer3Sources, WithoutRegistrationOrForMoreThanTwoChannelsThereIsNoDecoder)
{
    test::RecordingAllocator allocator;
    LegacyMixer mixer;
    ASSERT_TRUE(mixer.Initialise(44100, 2, 6, 1, 25, allocator));
    const uint8_t bytes[64] = {};
    SourceDescriptor d;
    d.data = bytes;
    d.dataBytes = sizeof bytes;
    d.frames = 100;
    EXPECT_FALSE(mixer.SetUpVoice(0, 23, 0, d)); // not registered
    mixer.EnableLayer3(true);
    EXPECT_TRUE(mixer.SetUpVoice(0, 23, 0, d));
    EXPECT_FALSE(mixer.SetUpVoice(1, 23, 0, d, 3, -1));
    EXPECT_FALSE(mixer.SetUpVoice(1, 23, 0, d, 1, 0)); // the partner is mono
    mixer.Shutdown();
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

} // namespace
} // namespace tz::audio::sfx4

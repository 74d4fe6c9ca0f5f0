#include "audio/middleware/plugins/Fir64Filter.h"
#include "audio/middleware/plugins/tests/ChainHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;
using test::Noise;

class Fir64FilterTest : public test::ChainHarness
{
protected:
    Fir64Filter& Plug() { return *static_cast<Fir64Filter*>(mPlugIn); }
};

TEST_F(Fir64FilterTest, DescriptorsPassThroughAfterCreationAndDecay)
{
    struct Case
    {
        PlugInDescriptor& descriptor;
        const char* name;
        uint32_t id;
        uint8_t attributes;
    };
    const Case cases[] = {{Fir64Filter::LowPassDescriptor(), "LowPassFir64", FourCC("LF60"), 1},
                          {Fir64Filter::HighPassDescriptor(), "HighPassFir64", FourCC("HF60"), 1},
                          {Fir64Filter::BandPassDescriptor(), "BandPassFir64", FourCC("BF60"), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.descriptor.mpName, c.name);
        EXPECT_EQ(c.descriptor.mId, c.id);
        EXPECT_EQ(c.descriptor.mAttributeCount, c.attributes);
        const std::vector<float> noise = Noise(2 * kFrames, 1);
        Start(c.descriptor, noise, 1);
        EXPECT_EQ(mPlugIn->mDecayApplied, 64.0f);
        EXPECT_EQ(Step(1, 2), noise);
        Stop();
    }
}

TEST_F(Fir64FilterTest, AnImpulseComesOutAsTheKernelDelayedBy32)
{
    std::vector<float> table(4 * kFrames, 0.0f);
    table[0] = 1.0f;
    Start(Fir64Filter::LowPassDescriptor(), table, 1);
    Set(Fir64Filter::ATTRIBUTE_SETFREQUENCY, 12000.0f); // w = pi / 2
    const std::vector<float> out = Step(1);
    EXPECT_FLOAT_EQ(out[32], 0.5f);
    for (uint32_t k = 0; k < 32; ++k)
        EXPECT_EQ(out[k], out[64 - k]) << k;
    for (uint32_t k = 65; k < kFrames; ++k)
        ASSERT_EQ(out[k], 0.0f) << k;
}

TEST_F(Fir64FilterTest, EnteringBypassClearsTheHistory)
{
    // Noise, then silence: a kept history would carry the noise into the silence.
    std::vector<float> table = Noise(2 * kFrames, 2);
    table.resize(6 * kFrames, 0.0f);
    Start(Fir64Filter::BandPassDescriptor(), table, 1);
    Set(Fir64Filter::ATTRIBUTE_SETFREQUENCY, 4000.0f);
    Set(Fir64Filter::ATTRIBUTE_SETBANDWIDTH, 2000.0f);
    Step(1, 2);
    Set(Fir64Filter::ATTRIBUTE_SETBANDWIDTH, 48000.0f); // covers everything
    EXPECT_EQ(Step(1), std::vector<float>(kFrames, 0.0f));
    EXPECT_TRUE(Plug().mBypassed);
    Set(Fir64Filter::ATTRIBUTE_SETBANDWIDTH, 2000.0f);
    EXPECT_EQ(Step(1), std::vector<float>(kFrames, 0.0f));
}

TEST_F(Fir64FilterTest, StandsAsideWithoutASampleRate)
{
    const std::vector<float> noise = Noise(kFrames, 3);
    Start(Fir64Filter::LowPassDescriptor(), noise, 1, 0.0f);
    Set(Fir64Filter::ATTRIBUTE_SETFREQUENCY, 1000.0f);
    EXPECT_EQ(Step(1), noise);
}

} // namespace
} // namespace tz::audio::plugins

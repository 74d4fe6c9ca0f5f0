#include "audio/middleware/plugins/Dynamics.h"
#include "audio/middleware/plugins/tests/ChainHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;
using test::Noise;

class DynamicsTest : public test::ChainHarness
{
protected:
    Dynamics& Plug() { return *static_cast<Dynamics*>(mPlugIn); }
};

TEST_F(DynamicsTest, DescriptorsAndValuesAfterCreation)
{
    Start(Dynamics::CompressorDescriptor(), Noise(kFrames, 1), 1);
    EXPECT_STREQ(Dynamics::CompressorDescriptor().mpName, "Compressor1");
    EXPECT_EQ(Dynamics::CompressorDescriptor().mId, FourCC("Co10"));
    EXPECT_EQ(Dynamics::CompressorDescriptor().mAttributeCount, 5);
    const float compressor[] = {120.0f, 1.0f, 0.1f, 0.5f, 1.0f};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Plug().mSlots[i].mFloat, compressor[i]) << i;
    Stop();
    Start(Dynamics::LimiterDescriptor(), Noise(kFrames, 1), 1);
    EXPECT_STREQ(Dynamics::LimiterDescriptor().mpName, "Limiter1");
    EXPECT_EQ(Dynamics::LimiterDescriptor().mId, FourCC("Li10"));
    EXPECT_EQ(Dynamics::LimiterDescriptor().mAttributeCount, 3);
    const float limiter[] = {120.0f, 0.1f, 1.0f};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Plug().mSlots[i].mFloat, limiter[i]) << i;
}

TEST_F(DynamicsTest, AttributesMapOntoTheCore)
{
    struct Case
    {
        const char* name;
        PlugInDescriptor& descriptor;
        std::vector<float> attributes;
        float upper, target;
        int32_t attack, release;
        bool linked;
    };
    // By hand at 48,000 Hz: upper = 10^(t / 20), target = 1 / ratio - 1 (limiter -0.9),
    // frames = rint(rate x seconds) with the seconds clamped.
    const Case cases[] = {
        {"compressor", Dynamics::CompressorDescriptor(), {-20.0f, 4.0f, 0.01f, 0.1f, 0.0f}, 0.1f, -0.75f, 480, 4800,
         false},
        {"compressor clamps", Dynamics::CompressorDescriptor(), {-20.0f, 2.0f, 20.0f, 40.0f, 1.0f}, 0.1f, -0.5f,
         480000, 1440000, true},
        {"compressor zero times", Dynamics::CompressorDescriptor(), {-600.0f, 2.0f, 0.0f, 0.0f, 1.0f}, 1e-25f, -0.5f,
         1, 1, true},
        {"limiter", Dynamics::LimiterDescriptor(), {-6.0f, 0.1f, 0.0f}, 0.50118723f, -0.9f, 2400, 4800, false},
        {"limiter clamps", Dynamics::LimiterDescriptor(), {-6.0f, 30.0f, 1.0f}, 0.50118723f, -0.9f, 2400, 480000,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.descriptor, Noise(kFrames, 2), 2);
        for (uint32_t i = 0; i < c.attributes.size(); ++i)
            Set(i, c.attributes[i]);
        Step(2);
        const dsp::DynamicsCore& core = Plug().mCore;
        EXPECT_NEAR(core.mUpper, c.upper, c.upper * 1e-6f);
        EXPECT_NEAR(core.mLower, c.upper * 0.95f, c.upper * 1e-6f);
        EXPECT_FLOAT_EQ(core.mTarget, c.target);
        EXPECT_EQ(core.mAttackFrames, c.attack);
        EXPECT_EQ(core.mReleaseFrames, c.release);
        EXPECT_EQ(core.mLinked, c.linked);
        Stop();
    }
}

TEST_F(DynamicsTest, BypassPassesUntouchedAndClearsTheStates)
{
    struct Case
    {
        const char* name;
        PlugInDescriptor& descriptor;
        uint32_t index;
        float value;
    };
    const Case cases[] = {
        {"compressor at ratio 1", Dynamics::CompressorDescriptor(), Dynamics::ATTRIBUTE_SETRATIO, 1.0f},
        {"compressor at 20 dB", Dynamics::CompressorDescriptor(), Dynamics::ATTRIBUTE_SETTHRESHOLD, 20.0f},
        {"limiter at 20 dB", Dynamics::LimiterDescriptor(), Dynamics::LIMITER_SETTHRESHOLD, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> noise = Noise(2 * kFrames * 2, 3, 0.9f);
        Start(c.descriptor, noise, 2);
        Set(0, -30.0f);
        if (c.descriptor.mId == FourCC("Co10"))
            Set(Dynamics::ATTRIBUTE_SETRATIO, 8.0f);
        Step(2, 2);
        EXPECT_NE(Plug().mCore.mChannels[0].exponent, 0.0f); // it was compressing
        Set(c.index, c.value);
        const std::vector<float> out = Step(2, 2);
        for (uint32_t b = 0; b < 2; ++b)
            for (uint32_t ch = 0; ch < 2; ++ch)
                for (uint32_t k = 0; k < kFrames; ++k)
                    ASSERT_EQ(out[(b * 2 + ch) * kFrames + k], noise[(b * kFrames + k) * 2 + ch]);
        for (const auto& state : Plug().mCore.mChannels) {
            EXPECT_EQ(state.envelope, 0.0f);
            EXPECT_EQ(state.exponent, 0.0f);
        }
        Stop();
    }
}

TEST_F(DynamicsTest, StandsAsideWithoutASampleRate)
{
    const std::vector<float> noise = Noise(kFrames, 4, 0.9f);
    Start(Dynamics::LimiterDescriptor(), noise, 1, 0.0f);
    Set(Dynamics::LIMITER_SETTHRESHOLD, -30.0f);
    EXPECT_EQ(Step(1), noise);
}

} // namespace
} // namespace tz::audio::plugins

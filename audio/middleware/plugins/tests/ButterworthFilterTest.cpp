#include "audio/middleware/plugins/ButterworthFilter.h"
#include "audio/middleware/plugins/tests/ChainHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;
using test::Noise;

class ButterworthFilterTest : public test::ChainHarness
{
protected:
    ButterworthFilter& Plug() { return *static_cast<ButterworthFilter*>(mPlugIn); }
};

TEST_F(ButterworthFilterTest, DescriptorsAndValuesAfterCreation)
{
    EXPECT_STREQ(ButterworthFilter::LowPassDescriptor().mpName, "LowPassButterworth");
    EXPECT_EQ(ButterworthFilter::LowPassDescriptor().mId, FourCC("LPB0"));
    EXPECT_STREQ(ButterworthFilter::HighPassDescriptor().mpName, "HighPassButterworth");
    EXPECT_EQ(ButterworthFilter::HighPassDescriptor().mId, FourCC("HPB0"));
    Start(ButterworthFilter::HighPassDescriptor(), Noise(kFrames, 1), 1);
    EXPECT_EQ(mPlugIn->mDecayApplied, 450.0f);
    EXPECT_EQ(Plug().mSlots[0].mFloat, 0.0f);
    EXPECT_EQ(Plug().mSlots[1].mFloat, 4.0f);
}

TEST_F(ButterworthFilterTest, OrdersOutsideOneToFourAreClamped)
{
    const struct
    {
        float requested;
        int used;
    } cases[] = {{9.0f, 4}, {4.7f, 4}, {2.5f, 2}, {0.0f, 1}, {-3.0f, 1}};
    Start(ButterworthFilter::LowPassDescriptor(), Noise(kFrames, 2), 1);
    Set(ButterworthFilter::ATTRIBUTE_SETFREQUENCY, 1000.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        Set(ButterworthFilter::ATTRIBUTE_SETORDER, c.requested);
        Step(1);
        EXPECT_EQ(Plug().mLastOrder, c.used);
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(Plug().mState.a[i] != 0.0, i <= c.used) << i;
    }
}

TEST_F(ButterworthFilterTest, BypassThresholdsPassUntouchedAndRestartFromSilence)
{
    struct Case
    {
        const char* name;
        PlugInDescriptor& descriptor;
        float working, aside;
    };
    // 0.495 and 0.005 of 48,000 Hz are 23,760 and 240 Hz.
    const Case cases[] = {{"low pass", ButterworthFilter::LowPassDescriptor(), 1000.0f, 23761.0f},
                          {"high pass", ButterworthFilter::HighPassDescriptor(), 1000.0f, 239.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> table = Noise(2 * kFrames, 3);
        table.resize(6 * kFrames, 0.0f);
        Start(c.descriptor, table, 1);
        Set(ButterworthFilter::ATTRIBUTE_SETFREQUENCY, c.working);
        Step(1, 2);
        Set(ButterworthFilter::ATTRIBUTE_SETFREQUENCY, c.aside);
        EXPECT_EQ(Step(1), std::vector<float>(kFrames, 0.0f));
        Set(ButterworthFilter::ATTRIBUTE_SETFREQUENCY, c.working);
        for (float v : Step(1))
            ASSERT_LT(std::fabs(v), 1e-12f); // only the anti-denormal offset
        Stop();
    }
}

TEST_F(ButterworthFilterTest, CutoffsAreKeptInsideTheWorkingRange)
{
    Start(ButterworthFilter::LowPassDescriptor(), Noise(kFrames, 4), 1);
    Set(ButterworthFilter::ATTRIBUTE_SETFREQUENCY, 10.0f);
    Step(1);
    EXPECT_EQ(Plug().mLastCutoff, 240.0f);
    Stop();
    Start(ButterworthFilter::HighPassDescriptor(), Noise(kFrames, 4), 1);
    Set(ButterworthFilter::ATTRIBUTE_SETFREQUENCY, 23900.0f);
    Step(1);
    EXPECT_EQ(Plug().mLastCutoff, 0.495f * 48000.0f);
}

TEST_F(ButterworthFilterTest, StandsAsideWithoutASampleRate)
{
    const std::vector<float> noise = Noise(kFrames, 5);
    Start(ButterworthFilter::LowPassDescriptor(), noise, 1, 0.0f);
    Set(ButterworthFilter::ATTRIBUTE_SETFREQUENCY, 1000.0f);
    EXPECT_EQ(Step(1), noise);
}

} // namespace
} // namespace tz::audio::plugins

/*
 * Checks Pan3D, which places a mono source on six outputs from a binary settings record, together
 * with the record reader and the path filters. Record writes the fields at fixed byte offsets,
 * StartPan3D chains a looping table source into the panner, and Apply sends a record as an event.
 * Step then renders blocks whose channels lie one after another, so frame k of channel c is at c *
 * kFrames + k. The first record takes effect at once and later ones ramp, so a test of ramping has
 * to apply two.
 */
#include "audio/middleware/plugins/Pan3D.h"
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/DspSettings.h"
#include "audio/middleware/plugins/tests/ChainHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;

// A DSPSettings record written byte by byte, little-endian.
struct Record
{
    // A 44-byte head and 32 reflections of 16 bytes each: 44 + 16 x 32 = 556. Within a reflection
    // the delay is at +0, the azimuth at +4, the gain at +8 and the cutoff at +12.
    uint8_t bytes[556] = {};
    Record& Float(uint32_t offset, float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        for (uint32_t i = 0; i < 4; ++i)
            bytes[offset + i] = uint8_t(bits >> (8 * i));
        return *this;
    }
    Record& Reflections(uint16_t count)
    {
        bytes[2] = uint8_t(count);
        bytes[3] = uint8_t(count >> 8);
        return *this;
    }
    // A direct path: no delay, the given azimuth, spread 1, gain, a wide-open low-pass.
    static Record Direct(float azimuth, float gain)
    {
        Record r;
        r.Float(8, azimuth).Float(12, 1.0f).Float(16, gain).Float(24, 20000.0f).Float(32, 1.0f);
        return r;
    }
};

class Pan3DTest : public test::ChainHarness
{
protected:
    void StartPan3D(float maxDelay, float reflections, std::vector<float> table = std::vector<float>(256, 1.0f))
    {
        mParams = {maxDelay, reflections};
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        mRenderer = std::make_unique<BlockRenderer>(mSystem);
        // The source keeps a bare pointer to the samples, so the table moves into a member before
        // its address is taken.
        mTable = std::move(table);
        mSource = test::ScriptedSourceParams{};
        mSource.table = mTable.data();
        mSource.tableFrames = uint32_t(mTable.size());
        mSource.loop = true;
        const VoiceCreationRecord records[] = {{&mSource, &test::ScriptedSource::Descriptor(), 1},
                                               {&mParams, &Pan3D::Descriptor(), 6}};
        PlugIn** plugIns = nullptr;
        mSystem->Lock();
        mVoice = Voice::Create(0, 2, records, &plugIns, mSystem);
        mSystem->Unlock();
        ASSERT_NE(mVoice, nullptr);
        mSystem->ExecuteCommandBuffer();
        mPlugIn = plugIns[1];
    }
    void Apply(const Record* record)
    {
        // A null record is passed on as a null pointer, which silences the panner.
        Pan3D::ApplyDSPSettingsParams params = {record ? record->bytes : nullptr};
        Event(Pan3D::EVENT_APPLYDSPSETTINGS, &params);
    }
    Pan3D& Panner() { return *static_cast<Pan3D*>(mPlugIn); }

    Pan3D::CreationParams mParams = {};
};

TEST_F(Pan3DTest, TheBufferBlockHoldsTheInternalBufferTheDelayLineAndTheRecord)
{
    // 0.02 s at 48,000 Hz: 960 frames rounded up to 1,024, plus 256.
    EXPECT_EQ(Pan3D::DelayLineFrames(48000.0f, 0.02f), 1280u);
    StartPan3D(0.02f, 2.0f);
    bool found = false;
    for (const auto& call : mAllocator.Calls())
        if (call.name == Pan3D::kBufferName) {
            found = true;
            // 4,096 + 5,120 + 556 = 9,772 bytes, the delay line being 1,280 floats. The two
            // reflections add nothing to the size, as they read from the same line.
            EXPECT_EQ(call.size, 4096u + 4u * 1280u + 556u);
            EXPECT_EQ(call.alignment, 128u);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(Panner().mDecayApplied, 1280.0f);
}

TEST_F(Pan3DTest, NothingIsHeardBeforeARecordNorAfterANullOne)
{
    StartPan3D(0.02f, 0.0f);
    EXPECT_EQ(Step(6), std::vector<float>(6 * kFrames, 0.0f));
    const Record r = Record::Direct(0.0f, 1.0f);
    Apply(&r);
    EXPECT_NE(Step(6)[kFrames - 1], 0.0f);
    Apply(nullptr);
    EXPECT_EQ(Step(6), std::vector<float>(6 * kFrames, 0.0f));
}

TEST_F(Pan3DTest, AFrontSourceRampsToCos45OnTheFrontPairOver2048Frames)
{
    StartPan3D(0.02f, 0.0f);
    // A silent first record uses up the immediate start, so the second one has to ramp from 0.
    const Record first = Record::Direct(0.0f, 0.0f);
    Apply(&first);
    EXPECT_NEAR(Step(6)[kFrames - 1], 0.0f, 1e-6); // the first record holds at once
    const Record front = Record::Direct(0.0f, 1.0f);
    Apply(&front);
    std::vector<float> out;
    // Nine blocks are 2,304 frames, so the last one lies wholly beyond the 2,048-frame ramp.
    for (uint32_t b = 0; b < 9; ++b) {
        out = Step(6);
        if (b == 3) { // 1,023 of 2,048 frames: half way
            EXPECT_NEAR(out[kFrames - 1], 0.70710678f * 1023.0f / 2048.0f, 1e-4);
        }
    }
    EXPECT_NEAR(out[0 * kFrames + 100], 0.70710678f, 1e-5);
    EXPECT_NEAR(out[2 * kFrames + 100], 0.70710678f, 1e-5);
    EXPECT_NEAR(out[1 * kFrames + 100], 0.0f, 1e-6); // no centre amount
    for (uint32_t k = 0; k < kFrames; ++k)
        ASSERT_EQ(out[5 * kFrames + k], 0.0f) << k; // LFE
}

TEST_F(Pan3DTest, TheFirstRecordTakesEveryValueAtOnce)
{
    StartPan3D(0.02f, 0.0f);
    Record r = Record::Direct(90.0f, 1.0f); // to the right: front right and rear right
    Apply(&r);
    const std::vector<float> out = Step(6);
    // Had the gains ramped, frame 200 would still be near 0.7071 x 200 / 2,048 = 0.07.
    EXPECT_NEAR(out[2 * kFrames + 200], 0.70710678f, 1e-5);
    EXPECT_NEAR(out[4 * kFrames + 200], 0.70710678f, 1e-5);
    EXPECT_NEAR(out[0 * kFrames + 200], 0.0f, 1e-6);
}

TEST_F(Pan3DTest, TheEventCopiesTheRecordSoTheClientsCopyMayGoAway)
{
    StartPan3D(0.02f, 0.0f);
    Record r = Record::Direct(0.0f, 1.0f);
    Pan3D::ApplyDSPSettingsParams params = {r.bytes};
    // Written out rather than sent through Apply, so that the record can be overwritten after
    // HandleEvent returns and before the command buffer runs. A panner that kept only the pointer
    // would then read bytes of 0xFF, which form NaN floats.
    mSystem->Lock();
    mPlugIn->HandleEvent(Pan3D::EVENT_APPLYDSPSETTINGS, &params);
    mSystem->Unlock();
    std::memset(r.bytes, 0xFF, sizeof r.bytes); // the client reuses its record
    mSystem->ExecuteCommandBuffer();
    EXPECT_NEAR(Step(6)[200], 0.70710678f, 1e-5);
}

TEST_F(Pan3DTest, ADirectDelayShiftsTheInput)
{
    // A step starting at frame 0 of the first rendered block, delayed by 1/256 s = 187.5 frames.
    StartPan3D(0.02f, 0.0f);
    Record r = Record::Direct(0.0f, 1.0f);
    // As part of the first record the delay holds from frame 0 and does not glide up from zero.
    r.Float(4, 1.0f / 256.0f);
    Apply(&r);
    const std::vector<float> out = Step(6);
    for (uint32_t k = 0; k < 187; ++k)
        ASSERT_NEAR(out[k], 0.0f, 1e-12) << k;
    // Frame 187 lies half a frame short of the delayed step, so it is held to neither bound; by
    // frame 250 the low-pass has settled.
    EXPECT_GT(out[188], 0.1f);
    EXPECT_NEAR(out[250], 0.70710678f, 1e-4);
}

TEST_F(Pan3DTest, AReflectionGrowingBy4096FramesMovesAtTwoFramesPerFrame)
{
    // The line must be long enough for the final delay: 0.2 s is 9,600 frames, and the reflection
    // ends at 480 + 4,096 = 4,576.
    StartPan3D(0.2f, 1.0f);
    Record r = Record::Direct(0.0f, 1.0f);
    r.Reflections(1).Float(44, 480.0f / 48000.0f).Float(48, 30.0f).Float(52, 0.5f).Float(56, 20000.0f);
    Apply(&r);
    Step(6);
    const double start = Panner().Reflections()[0].delay;
    EXPECT_NEAR(start, 480.0, 1e-3);
    r.Float(44, (480.0f + 4096.0f) / 48000.0f);
    Apply(&r);
    // The change is spread over 2,048 frames, so the delay grows by 4,096 / 2,048 = 2 per output
    // frame. Four blocks cover half of it, the next four the rest, and the last two show that it
    // does not overshoot.
    Step(6, 4);
    EXPECT_NEAR(Panner().Reflections()[0].delay, start + 2048.0, 1e-2); // 1,024 frames at 2
    Step(6, 4);
    EXPECT_NEAR(Panner().Reflections()[0].delay, start + 4096.0, 1e-2);
    Step(6, 2);
    EXPECT_NEAR(Panner().Reflections()[0].delay, start + 4096.0, 1e-2); // and stays
}

TEST_F(Pan3DTest, ReflectionsBeyondTheCapacityAreNotRendered)
{
    // The capacity is fixed at creation, here one reflection, while the record asks for three.
    StartPan3D(0.02f, 1.0f);
    Record r = Record::Direct(0.0f, 0.0f);
    r.Reflections(3);
    for (uint32_t i = 0; i < 3; ++i)
        r.Float(44 + 16 * i + 8, 1.0f).Float(44 + 16 * i + 12, 20000.0f);
    Apply(&r);
    Step(6);
    EXPECT_EQ(Panner().mInUse, 1u);
}

TEST(DspSettingsTest, FieldsAreReadLittleEndianAndNonFiniteValuesAsZero)
{
    Record r;
    // The two bytes of 0x0102 differ, so a reader with the wrong byte order would return 0x0201.
    // Reflection 31's cutoff sits at 44 + 496 + 12 = 552, the last four bytes of the record.
    r.Reflections(0x0102).Float(4, 0.25f).Float(8, 45.0f).Float(32, 1.5f).Float(44 + 16 * 31 + 12, 800.0f);
    r.Float(16, std::nanf(""));
    DspSettings s;
    s.Read(r.bytes);
    // The count is returned as stored, even though the record has room for only 32 reflections.
    EXPECT_EQ(s.reflectionCount, 0x0102);
    EXPECT_EQ(s.delay, 0.25f);
    EXPECT_EQ(s.azimuth, 45.0f);
    EXPECT_EQ(s.pitchRatio, 1.5f);
    EXPECT_EQ(s.reflections[31].cutoff, 800.0f);
    EXPECT_EQ(s.gain, 0.0f);
}

} // namespace
} // namespace tz::audio::plugins

namespace tz::audio::plugins {
namespace {

TEST(Pan3DFilterTest, PathLowPassIsTheButterworthSectionUpToItsRoot2Constant)
{
    // scipy.signal.butter(2, cutoff / 24000) at 48,000 Hz; the path writes sqrt 2 as 1.414.
    struct Case
    {
        float cutoff;
        float b0, b1, b2, a1, a2;
    };
    // The coefficients are scaled so that a0 is 1, and a1 and a2 carry the signs of the
    // denominator. At 100 Hz both the sum of the b values and 1 + a1 + a2 come to about
    // 0.00016977, which gives unit gain at DC.
    const Case cases[] = {
        {100.0f, 4.24433681e-05f, 8.48867363e-05f, 4.24433681e-05f, -1.98148851f, 0.981658283f},
        {1000.0f, 0.00391612666f, 0.00783225332f, 0.00391612666f, -1.81534108f, 0.831005589f},
        {5000.0f, 0.0722308753f, 0.144461751f, 0.0722308753f, -1.10922879f, 0.398152294f},
        {15000.0f, 0.418163346f, 0.836326692f, 0.418163346f, 0.462938025f, 0.209715358f},
    };
    for (const Case& c : cases) {
        const dsp::BiquadCoefficients k = Pan3D::PathLowPass(c.cutoff, 48000.0f);
        const float expected[5] = {c.b0, c.b1, c.b2, c.a1, c.a2};
        const float got[5] = {k.b0, k.b1, k.b2, k.a1, k.a2};
        // The tolerance is absolute for values up to 1 and relative above that, so for a1 =
        // -1.98148851 it is about 0.0004. It leaves room for 1.414 in place of the exact root.
        for (uint32_t i = 0; i < 5; ++i)
            EXPECT_NEAR(got[i], expected[i], 2e-4f * std::max(1.0f, std::fabs(expected[i]))) << c.cutoff << " " << i;
    }
    // Below 0.001 of the rate the path is silent.
    const dsp::BiquadCoefficients silent = Pan3D::PathLowPass(47.0f, 48000.0f);
    // 0.001 x 48,000 is 48 Hz, so 47 Hz falls just under the limit.
    EXPECT_EQ(silent.b0, 0.0f);
    EXPECT_EQ(silent.a1, 0.0f);
    // The shelf differs at its low end: b0 stays at 1, where the low-pass drops to 0.
    EXPECT_EQ(Pan3D::PathLowShelf(0.0005f, 48000.0f).b0, 1.0f);
}

} // namespace
} // namespace tz::audio::plugins

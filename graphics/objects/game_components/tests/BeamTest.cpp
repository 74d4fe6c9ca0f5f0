/*
 * Drives a beam effect component from three sides: its description as script lines and stored
 * bytes give it, its run over time, and the vertices it streams. The run tests share a fixture
 * whose description, fake draw interface and view outlive the beam; a test fills the description,
 * calls Make, then Start and Update, and reads the beam's state or the fake's draw sets. The band
 * tests call Update before StreamVertices and compare the result with a straight band worked out
 * by hand and with numbers read from a data file.
 */
#include "GameComponentsFixture.h"

#include "graphics/objects/game_components/Beam.h"

#include "effects/IEffectHost.h"
#include "effects/tests/support/RecordingVertexSink.h"

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>

using namespace GameComponents;
using GameComponentsTest::EffectScript;

namespace
{

// The floats nearest pi / 4 and 2 pi, as Python's struct packs math.pi / 4 and 2 * math.pi.
TEST(BeamShape, DefaultAnglesAreTheNearestFloats)
{
    const GameComponents::BeamShape shape;
    // Comparing bits pins the one float meant; EXPECT_FLOAT_EQ would also accept neighbours up to
    // 4 units in the last place away.
    const auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    EXPECT_EQ(bits(shape.mSlopeA), 0x3F490FDBu);
    EXPECT_EQ(bits(shape.mSlopeB), 0x3F490FDBu);
    // 2 pi is 8 times pi / 4, so the mantissa stays and the exponent goes up by 3: 0x3F490FDB + 3
    // * 0x00800000 = 0x40C90FDB.
    for (float turn : {shape.mSpanA, shape.mSpanB, shape.mRandomAngle})
        EXPECT_EQ(bits(turn), 0x40C90FDBu);
}

TEST_F(EffectScript, BeamLinesFillTheDescription)
{
    const cBeamDescription* a = Define<cBeamDescription>(
        "beam", "a", {"fade 0 2", "segments 8 -single", "slope 0.25", "texture -scroll 2 -repeat 3", "rotate 0.5 -rate 1"});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mFadeInRate, 0.0f);
    // Fade times are stored as rates, 1 / 2 = 0.5 per second; a time of 0 is stored as rate 0 and
    // not divided.
    EXPECT_EQ(a->mFadeOutRate, 0.5f);
    EXPECT_EQ(a->mSegments, 8);
    EXPECT_FLOAT_EQ(a->mCycleTime, 0.01f);
    EXPECT_EQ(a->mRepeatCount, 1);
    // Script angles are in turns: 0.25 * 2 pi = 1.5707963. A single slope serves both ends.
    EXPECT_NEAR(a->mShape.mSlopeA, 1.5707963f, 1e-6f);
    EXPECT_NEAR(a->mShape.mSlopeB, 1.5707963f, 1e-6f);
    EXPECT_EQ(a->mDrawSettings.mDrawMode, 0);
    EXPECT_EQ(a->mDrawSettings.mFirstKey, Plexa::kNoResource); // no name: the key stays
    EXPECT_EQ(a->mTextureScroll, 2.0f);
    EXPECT_EQ(a->mTextureRepeat, 3.0f);
    EXPECT_NEAR(a->mShape.mRotateB, 3.1415927f, 1e-6f);
    EXPECT_NEAR(a->mShape.mRateB, 6.2831853f, 1e-6f);
    EXPECT_EQ(a->mShape.mOffsetRate, 0.0f);

    const cBeamDescription* b = Define<cBeamDescription>(
        "beam", "b", {"fade 4", "segments 3 -loop 0.5", "offset 2", "slope 0.1 0.2 -strength 1 3", "material"});
    ASSERT_NE(b, nullptr);
    // One fade time serves both directions: 1 / 4 = 0.25.
    EXPECT_EQ(b->mFadeInRate, 0.25f);
    EXPECT_EQ(b->mFadeOutRate, 0.25f);
    EXPECT_EQ(b->mCycleTime, 0.5f);
    EXPECT_EQ(b->mRepeatCount, 0);
    EXPECT_EQ(b->mShape.mOffset, 2.0f);
    EXPECT_EQ(b->mShape.mOffsetRate, 10.0f); // without "rate"
    // Strengths are stored doubled, 1 and 3 as 2 and 6.
    EXPECT_EQ(b->mShape.mStrengthA, 2.0f);
    EXPECT_EQ(b->mShape.mStrengthB, 6.0f);
    EXPECT_EQ(b->mDrawSettings.mDrawMode, 15);

    const cBeamDescription* c = Define<cBeamDescription>("beam", "c", {"segments 2 -sustain 3", "endPoints 1 (0, 0, 5)"});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mFlags, cBeamDescription::kFlagSustain);
    EXPECT_EQ(c->mRepeatCount, 1);
    // A lone number fills all three axes, while a bracketed triple is taken axis by axis.
    EXPECT_EQ(c->mEndPointA, (Float3{1, 1, 1}));
    EXPECT_EQ(c->mEndPointB, (Float3{0, 0, 5}));
}

TEST(BeamDescription, StoredFormRoundTripsAndKeepsTwoFlagBits)
{
    GameComponents::RegisterGameEffectComponents();
    cBeamDescription d;
    d.mFlags = 1;
    d.mSegments = 12;
    d.mAuxCurve = {0.5f};
    d.mSizeCurve = {1, 2};
    d.mColorCurve = {{1, 0.5f, 0}};
    d.mShape.mOffsetRate = 7.0f;
    d.mDrawSettings.mFirstKey = 0x0102030405060708ull;
    d.mOverrideSet = 3;
    std::vector<uint8_t> bytes = GameComponentsTest::WriteBytes(48, d);
    // 4+4 + 8 + 4+2 + 12 + 16 + 4 + 16 + 24 + 60 + 26 + 1
    EXPECT_EQ(bytes.size(), 181u);
    // endPointB's x (10.0f) lies raw, little-endian, after the four rate floats.
    const size_t endB = 4 + 4 + 8 + 4 + 2 + 12 + 16 + 4 + 16 + 12;
    // 10.0f is 0x41200000, so its top bytes 0x41 and 0x20 come last in little-endian order. The
    // offset adds up to 82.
    EXPECT_EQ(bytes[endB + 3], 0x41);
    EXPECT_EQ(bytes[endB + 2], 0x20);
    // The flags are the first four bytes. With every bit set, only the low two come back, which
    // gives the 3 below.
    bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0xFF;
    auto* read = dynamic_cast<cBeamDescription*>(GameComponentsTest::ReadBytes(48, bytes, 2));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->mFlags, 3u);
    EXPECT_EQ(read->mSegments, 12);
    EXPECT_EQ(read->mAuxCurve, d.mAuxCurve);
    EXPECT_EQ(read->mColorCurve, d.mColorCurve);
    EXPECT_EQ(read->mShape.mOffsetRate, 7.0f);
    EXPECT_EQ(read->mDrawSettings, d.mDrawSettings);
    EXPECT_EQ(read->mOverrideSet, 3);
    read->Release();
    // One byte short, the read has to fail as a whole and return null instead of a half-filled
    // description.
    bytes.pop_back();
    EXPECT_EQ(GameComponentsTest::ReadBytes(48, bytes, 2), nullptr);
}

// Owns what a beam points at for its lifetime. The destructor body runs before the members are
// destroyed, so the beam is released while its description, draw interface and view still exist.
class BeamRun : public ::testing::Test
{
protected:
    BeamRun()
    {
        InitBeamType(true);
        // The description is a member and not a heap object, so the fixture keeps a reference of
        // its own; the beam's releases then can't bring the count to zero.
        mDescription.AddRef();
    }
    ~BeamRun() override
    {
        if (mBeam)
            mBeam->Release();
    }
    // Call it once a test, since mBeam holds the one beam the destructor releases. The beam keeps
    // reading mDescription afterwards: tests change a flag or a rate after Make and see it take
    // effect.
    cBeam& Make()
    {
        mBeam = static_cast<cBeam*>(CreateBeamComponent(&mDescription));
        mBeam->Attach(nullptr, nullptr, nullptr);
        mBeam->AttachDrawing(&mDraw, &mView);
        return *mBeam;
    }
    cBeamDescription mDescription;
    Plexa::Testing::cFakeEffectsDraw mDraw;
    Plexa::EffectViewData mView;
    cBeam* mBeam = nullptr;
};

TEST_F(BeamRun, FadeInAndRestart)
{
    mDescription.mFadeInRate = 2.0f;
    cBeam& beam = Make();
    beam.Start(0);
    EXPECT_EQ(beam.Fade(), 0.0f);
    EXPECT_TRUE(mDraw.mSets.at(0).mActive);
    // Fade grows by rate times step: 2 * 0.25 = 0.5, then 1.0 after the second step.
    beam.Update(0.25f, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(beam.Fade(), 0.5f);
    beam.Update(0.25f, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(beam.Fade(), 1.0f);
    EXPECT_FLOAT_EQ(beam.Alpha(), 1.0f);
    // Start(1) on a running beam keeps the fade it has reached, unlike Start(0) above, which began
    // at 0.
    beam.Start(1);
    EXPECT_EQ(beam.Fade(), 1.0f);
}

TEST_F(BeamRun, RepeatsEndSoftlyOrSustain)
{
    mDescription.mCycleTime = 0.5f;
    mDescription.mRepeatCount = 2;
    cBeam& beam = Make();
    beam.Start(0);
    // The clock counts cycles: three steps of 0.25 over a cycle of 0.5 make 1.5 of the 2 repeats,
    // so the beam still runs. The fourth reaches 2, which ends it and turns its draw set off.
    for (int i = 0; i < 3; ++i)
        beam.Update(0.25f, 0.0f, nullptr);
    EXPECT_TRUE(beam.IsActive());
    beam.Update(0.25f, 0.0f, nullptr);
    EXPECT_FALSE(beam.IsActive());
    EXPECT_FALSE(mDraw.mSets.at(0).mActive);
    // A restart of a counted beam without sustain is ignored.
    beam.Start(1);
    EXPECT_FALSE(beam.IsActive());

    mDescription.mFlags = cBeamDescription::kFlagSustain;
    beam.Start(0);
    // Eight steps would be 4 cycles. With sustain the clock is held just under the repeat count of
    // 2, so the cycle index stays at the last one, 1.
    for (int i = 0; i < 8; ++i)
        beam.Update(0.25f, 0.0f, nullptr);
    EXPECT_TRUE(beam.IsActive());
    EXPECT_EQ(beam.CycleIndex(), 1);
    EXPECT_FLOAT_EQ(beam.Clock(), 1.999999f);
}

TEST_F(BeamRun, ManyCyclesInOneStepAreCountedAtOnce)
{
    mDescription.mCycleTime = 0.0f; // the shortest cycle: a million a second
    cBeam& beam = Make();
    beam.Start(0);
    // 1000 seconds at a million cycles a second is 1e9 cycles in one step, so they have to be
    // worked out by arithmetic; a loop taking them off singly would run a billion times.
    beam.Update(1000.0f, 0.0f, nullptr);
    EXPECT_TRUE(beam.IsActive());
    EXPECT_GE(beam.Clock(), float(beam.CycleIndex()));
    EXPECT_LT(beam.Clock() - float(beam.CycleIndex()), 1.0f);
    mDescription.mRepeatCount = 3;
    beam.SetDescription(&mDescription);
    // The count of 3 was passed long ago, so the next step ends the beam.
    beam.Update(1.0f, 0.0f, nullptr);
    EXPECT_FALSE(beam.IsActive());
}

TEST_F(BeamRun, FloatParametersAndTheirCounts)
{
    cBeam& beam = Make();
    const float six[6] = {1, 2, 3, 4, 5, 6};
    // Kind 13 carries both end points, A in values 0 to 2 and B in 3 to 5, and marks both as
    // given.
    EXPECT_TRUE(beam.SetFloatParam(13, six, 6));
    EXPECT_TRUE(beam.AGiven());
    EXPECT_TRUE(beam.BGiven());
    EXPECT_EQ(beam.EndPointA()[2], 3.0f);
    EXPECT_EQ(beam.EndPointB()[0], 4.0f);
    EXPECT_FALSE(beam.SetFloatParam(3, six, 6));
    // Fewer values than a kind reads are refused and change nothing.
    struct Short
    {
        int32_t mKind, mCount;
    };
    // mCount is what the beam is told, while the array holds six values each time, so a refusal is
    // down to the count alone. A 9 written to an end point would show in the checks after the
    // loop.
    for (const Short& s : {Short{5, 2}, Short{7, 2}, Short{13, 5}, Short{257, 5}, Short{1, 0}, Short{4, 0}}) {
        SCOPED_TRACE(s.mKind);
        const float big[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_FALSE(beam.SetFloatParam(s.mKind, big, s.mCount));
    }
    EXPECT_EQ(beam.EndPointA()[2], 3.0f);
    EXPECT_EQ(beam.EndPointB()[0], 4.0f);
    // Two triples, for blend 0 and blend 1, with width second and alpha third in each. Update's
    // second argument of 0.5 blends them: width (0.5 + 1.5) / 2 = 1 and alpha (0.25 + 0.75) / 2 =
    // 0.5.
    const float range[6] = {0, 0.5f, 0.25f, 0, 1.5f, 0.75f};
    EXPECT_TRUE(beam.SetFloatParam(257, range, 6));
    beam.Start(0);
    beam.Update(0.0f, 0.5f, nullptr);
    EXPECT_FLOAT_EQ(beam.Width(), 1.0f);
    EXPECT_FLOAT_EQ(beam.Alpha(), 0.5f);
}

TEST_F(BeamRun, TextureKeyParameterMakesTheSetAgain)
{
    mDescription.mOverrideSet = 2;
    cBeam& beam = Make();
    // The second value picks the override set. 1 is not this description's 2, so the call is
    // accepted but the key stays unset.
    const int32_t otherSet[2] = {5, 1};
    EXPECT_TRUE(beam.SetIntParam(1, otherSet, 2));
    EXPECT_EQ(beam.TextureOverride(), Plexa::kNoResource);
    const int32_t key[2] = {-2, 2};
    EXPECT_TRUE(beam.SetIntParam(1, key, 2));
    // The 32-bit -2 is sign-extended to 64 bits.
    EXPECT_EQ(beam.TextureOverride(), 0xFFFFFFFFFFFFFFFEull);
    // A changed key isn't patched into the old set: that one is released and a second is made with
    // the key, so the beam's handle moves on to 1.
    ASSERT_EQ(mDraw.mSets.size(), 2u);
    EXPECT_TRUE(mDraw.mSets[0].mReleased);
    EXPECT_EQ(mDraw.mSets[1].mSettings.mFirstKey, 0xFFFFFFFFFFFFFFFEull);
    EXPECT_EQ(beam.Handle(), 1);
    EXPECT_FALSE(beam.SetIntParam(2, key, 2));
}

TEST_F(BeamRun, JitterFollowsItsRate)
{
    mDescription.mShape.mOffsetRate = 0.0f;
    cBeam& beam = Make();
    beam.Start(0);
    for (int i = 0; i < 10; ++i)
        beam.Update(0.5f, 0.0f, nullptr);
    // At rate 0 the seed stays at its starting 1 however much time passes.
    EXPECT_EQ(beam.JitterSeed(), 1u);
    mDescription.mShape.mOffsetRate = 4.0f;
    beam.Update(0.5f, 0.0f, nullptr); // the timer drops below 0 once
    // An advance multiplies the seed, and 1 * kJitterMultiplier means it happened a single time in
    // this step.
    EXPECT_EQ(beam.JitterSeed(), cBeam::kJitterMultiplier);
}

TEST_F(BeamRun, StraightBandWithoutSlopeOrJitter)
{
    mDescription.mSegments = 4;
    // Slopes of 0 make the tangents point along the line, so no point leaves the line between the
    // end points.
    mDescription.mShape.mSlopeA = mDescription.mShape.mSlopeB = 0.0f;
    mDescription.mEndPointB = {8.0f, 0.0f, 0.0f};
    cBeam& beam = Make();
    beam.Start(0);
    beam.Update(0.1f, 0.0f, nullptr);
    Plexa::Testing::cRecordingVertexSink sink;
    beam.StreamVertices(&sink);
    const std::vector<Plexa::Testing::PlainVertex> v = sink.Vertices();
    // Four segments make four quads of 4 vertices each; neighbouring quads repeat the vertices
    // where they meet.
    ASSERT_EQ(v.size(), 16u);
    for (const auto& vertex : v) {
        EXPECT_NEAR(vertex.mPosition[1], 0.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(vertex.mPosition[2]), 0.5f, 1e-5f); // view along y: the side is z
        EXPECT_EQ(vertex.mColour, 0xFFFFFFFFu);
    }
    EXPECT_EQ(sink.mFlushes, 1);
    EXPECT_EQ(beam.StreamCount(), 1);
}

} // namespace

namespace
{

// The band against the numpy model of its Hermite points, tangents, side vector and jitter
// (tests/beam_reference.py); the tangents' sines come from the table of the drawing helpers,
// hence the tolerance.
TEST(BeamBand, MatchesTheReferenceModel)
{
    InitBeamType(true);
    std::ifstream in(std::string(QM_GAME_COMPONENTS_DATA) + "/beam_vertices.txt");
    ASSERT_TRUE(in.good());
    int cases = 0;
    in >> cases;
    // A failed read leaves 0 in cases, so this check keeps an empty file from passing without
    // comparing anything.
    ASSERT_EQ(cases, 2);
    for (int c = 0; c < cases; ++c) {
        SCOPED_TRACE(c);
        // These follow the field order of the data file, 23 numbers a case. The count of segments
        // is read as a float like the rest and cast later.
        float a[3], b[3], segments, slope[2], strength[2], roll[2], offset, view[3], scale, position[3], width, repeat;
        in >> a[0] >> a[1] >> a[2] >> b[0] >> b[1] >> b[2] >> segments >> slope[0] >> slope[1] >> strength[0] >>
            strength[1] >> roll[0] >> roll[1] >> offset >> view[0] >> view[1] >> view[2] >> scale >> position[0] >>
            position[1] >> position[2] >> width >> repeat;
        cBeamDescription description;
        description.AddRef();
        description.mEndPointA = {a[0], a[1], a[2]};
        description.mEndPointB = {b[0], b[1], b[2]};
        description.mSegments = int32_t(segments);
        description.mShape.mSlopeA = slope[0], description.mShape.mSlopeB = slope[1];
        description.mShape.mStrengthA = strength[0], description.mShape.mStrengthB = strength[1];
        description.mShape.mRotateA = roll[0], description.mShape.mRotateB = roll[1];
        description.mShape.mOffset = offset;
        description.mTextureRepeat = repeat;
        Plexa::Testing::cFakeEffectsDraw draw;
        Plexa::EffectViewData record;
        // Row 1 of the camera rows is the view direction, which the band's side vector depends on.
        std::copy(view, view + 3, record.mCameraRows.Row(1));
        auto* beam = static_cast<cBeam*>(CreateBeamComponent(&description));
        beam->Attach(nullptr, nullptr, nullptr);
        beam->AttachDrawing(&draw, &record);
        Transform local, world;
        world.SetScale(scale);
        world.SetPosition(position);
        beam->SetTransforms(local, world);
        beam->SetFloatParam(1, &width, 1);
        beam->Start(0);
        // A step of 0 builds the band without moving time, so it is compared as it stands at the
        // start.
        beam->Update(0.0f, 0.0f, nullptr);
        Plexa::Testing::cRecordingVertexSink sink;
        beam->StreamVertices(&sink);
        const std::vector<Plexa::Testing::PlainVertex> got = sink.Vertices();
        const size_t n = size_t(segments);
        ASSERT_EQ(got.size(), 4 * n);
        // n segments have n + 1 points, each with an upper and a lower vertex of three position
        // and two texture values. Reading them all leaves the stream at the next case's first
        // number.
        std::vector<std::array<float, 5>> expected(2 * (n + 1));
        for (auto& v : expected)
            for (float& x : v)
                in >> x;
        // The sink gets inner points once for each quad that meets there, while the file lists
        // them once. For q = 1 the expected entries are 2, 3, 5, 4.
        for (size_t q = 0; q < n; ++q) {
            // A quad: point q's upper and lower vertex, then point q + 1's lower and upper.
            const size_t order[4] = {2 * q, 2 * q + 1, 2 * q + 3, 2 * q + 2};
            for (size_t k = 0; k < 4; ++k) {
                const Plexa::Testing::PlainVertex& v = got[4 * q + k];
                const std::array<float, 5>& e = expected[order[k]];
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(v.mPosition[i], e[size_t(i)], 0.002f) << q << " " << k;
                EXPECT_NEAR(v.mUV[0], e[3], 1e-6f);
                EXPECT_EQ(v.mUV[1], e[4]);
            }
        }
        beam->Release();
    }
}

} // namespace

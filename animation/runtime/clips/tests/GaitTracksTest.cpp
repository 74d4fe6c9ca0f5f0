/*
 * Checks the gait track code from the bottom up with small hand-made tables: finding a key span
 * and sampling it, blending whole track sets and single keys, looking up curves and parameter
 * spans, and copying parameter records by mask. Sampling takes two steps, FindKeySpan and then
 * SampleKey with the indices it found, and SampleScalar joins them for the scalar tests. Inputs
 * and results are local to each test, apart from the value-copy switch, which one test turns on
 * and back off.
 */
#include "animation/runtime/clips/GaitTracks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// Hermite expectations are worked by hand from the tangent rules with period 100 (and agree
// with scipy's CubicHermiteSpline given the derivatives those rules give).

namespace {

// Builds a key whose first component has the given value and uses one tangent mode on both its
// sides; mode 0 gives the automatic tangents.
GaitScalarKey Scalar(uint32_t time, float value, uint8_t mode = 0)
{
    GaitScalarKey key;
    key.time = time;
    key.value[0] = value;
    key.tangents[0].inMode = key.tangents[0].outMode = mode;
    return key;
}

float SampleScalar(const std::vector<GaitScalarKey>& track, float time)
{
    uint32_t k0, k1;
    FindKeySpan(std::span<const GaitScalarKey>(track), time, k0, k1);
    return SampleKey(std::span<const GaitScalarKey>(track), time, k0, k1).value[0];
}

TEST(GaitTracksTest, SamplingEdges)
{
    const std::vector<GaitScalarKey> one = {Scalar(40, 3.0f)};
    for (float time : {0.0f, 40.0f, 99.0f})
        EXPECT_EQ(SampleScalar(one, time), 3.0f) << time;
    // Keys at 20 and 80 do not wrap around the period of 100: time 5 holds the first value and
    // time 95 the last, with no blend from 80 back to 20.
    const std::vector<GaitScalarKey> two = {Scalar(20, 1.0f, 1), Scalar(80, 2.0f, 1)};
    EXPECT_EQ(SampleScalar(two, 5.0f), 1.0f);
    EXPECT_EQ(SampleScalar(two, 95.0f), 2.0f);
    const std::vector<GaitScalarKey> ends = {Scalar(0, 4.0f, 1), Scalar(100, 8.0f, 1)};
    EXPECT_NEAR(SampleScalar(ends, 50.0f), 6.0f, 1e-5);
    // Automatic tangents without wrapping: keys 0, 10, 0 at 0, 50, 100; at 25 m0 = 10, m1 = 0.
    const std::vector<GaitScalarKey> hill = {Scalar(0, 0.0f), Scalar(50, 10.0f), Scalar(100, 0.0f)};
    // With t = 0.5 the Hermite weights are 0.5, 0.125, 0.5 and -0.125, so 0.5 * 10 + 0.125 * 10 =
    // 6.25.
    EXPECT_NEAR(SampleScalar(hill, 25.0f), 6.25f, 1e-5);
    // Empty tracks keep the starting values.
    EXPECT_EQ(SampleScalar({}, 10.0f), 0.5f);
    const GaitQuatKey q = SampleKey(std::span<const GaitQuatKey>(), 10.0f, 0, 0);
    EXPECT_EQ(q.value[0], 1.0e-6f);
    EXPECT_EQ(q.value[3], 0.999999f);
    EXPECT_EQ(q.time, 10u);
    // Keys on one time: no division, the first is copied.
    const std::vector<GaitScalarKey> flat = {Scalar(30, 1.0f), Scalar(30, 9.0f), Scalar(60, 2.0f)};
    // The span 0 to 1 is passed in directly, without FindKeySpan, so that SampleKey itself meets
    // the zero-length span.
    EXPECT_EQ(SampleKey(std::span<const GaitScalarKey>(flat), 30.0f, 0, 1).value[0], 1.0f);
}

TEST(GaitTracksTest, FindKeySpanMatchesAPlainScan)
{
    std::vector<GaitScalarKey> track;
    for (uint32_t t : {0u, 10u, 20u, 30u, 40u, 50u, 60u, 70u, 80u})
        track.push_back(Scalar(t, 0.0f));
    struct Case
    {
        float time;
        uint32_t k0, k1;
    };
    // A time right on a key takes the span that starts there, so 40 gives 4 and 5. Before the
    // first key, and from the last key on, both indices name the same end key.
    const Case cases[] = {{-5, 0, 0}, {0, 0, 1}, {35, 3, 4}, {40, 4, 5}, {75, 7, 8}, {80, 8, 8}, {200, 8, 8}};
    for (const Case& c : cases)
    {
        // 99 is no index of this track, so an output left unwritten would show up as a mismatch.
        uint32_t k0 = 99, k1 = 99;
        FindKeySpan(std::span<const GaitScalarKey>(track), c.time, k0, k1);
        EXPECT_EQ(k0, c.k0) << c.time;
        EXPECT_EQ(k1, c.k1) << c.time;
    }
}

TEST(GaitTracksTest, TrackSetBlends)
{
    GaitTrackSet a, b;
    GaitVec3Key pa;
    pa.value[0] = 2.0f;
    GaitVec3Key pb;
    pb.value[0] = 6.0f;
    a.position = {pa};
    b.position = {pb};
    a.scalar = {Scalar(0, 1.0f)};
    b.scalar = {Scalar(0, 3.0f)};
    GaitQuatKey ra, rb;
    // Equal z and w of sqrt(0.5) make a quarter turn about z.
    rb.value[2] = std::sqrt(0.5f);
    rb.value[3] = std::sqrt(0.5f);
    a.rotation = {ra};
    b.rotation = {rb};
    float position[3];
    // A quarter of the way from 2 to 6 is 2 + 0.25 * 4 = 3.
    BlendTrackSetsPosition(position, 50.0f, 0.25f, a, b);
    EXPECT_FLOAT_EQ(position[0], 3.0f);
    EXPECT_FLOAT_EQ(BlendTrackSetsScalar(50.0f, 0.5f, a, b), 2.0f);
    // Half of a quarter turn about z: 45 degrees as angles (0, 0, pi/4).
    float angles[3];
    BlendTrackSetsAngles(angles, 50.0f, 0.5f, a, b);
    EXPECT_NEAR(angles[0], 0.0f, 1e-6);
    EXPECT_NEAR(angles[1], 0.0f, 1e-6);
    EXPECT_NEAR(angles[2], 0.78539816f, 1e-5);
}

TEST(GaitTracksTest, KeyLerps)
{
    GaitVec3Key a, b, out;
    a.value[1] = 1.0f;
    b.value[1] = 3.0f;
    b.tangents[1].outSlope = 4.0f;
    LerpKeyVec3(out, a, 0.5f, b);
    EXPECT_EQ(out.value[1], 2.0f);
    // Slopes are blended along with the values: halfway from 0 to 4 is 2.
    EXPECT_EQ(out.tangents[1].outSlope, 2.0f);
    GaitQuatKey qa, qb, q;
    qb.value[0] = 1.0f;
    qb.value[3] = 0.0f;
    LerpKeyQuat(q, qa, 0.5f, qb);
    EXPECT_NEAR(q.value[0], std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(q.value[3], std::sqrt(0.5f), 1e-6);
}

TEST(GaitTracksTest, Curves)
{
    const GaitCurve curve = {{0.0f, 1.0f}, {10.0f, 3.0f}, {20.0f, 0.0f}};
    struct Case
    {
        float x, value;
        bool exact;
    };
    // x = 5 lies midway between 1 and 3 and gives 2; x = 15 lies midway between 3 and 0 and gives
    // 1.5. Outside the table the end value is held, but exact stays false, since no entry has that
    // x.
    const Case cases[] = {{-1, 1, false}, {0, 1, true}, {5, 2, false}, {10, 3, true}, {15, 1.5f, false}, {30, 0, false}};
    for (const Case& c : cases)
    {
        float value = -7;
        // Starts as the opposite of the expected answer, so a lookup that forgets to write the
        // flag fails.
        bool exact = !c.exact;
        LookupCurve(curve, c.x, value, exact);
        EXPECT_FLOAT_EQ(value, c.value) << c.x;
        EXPECT_EQ(exact, c.exact) << c.x;
    }
    float value = -7;
    bool exact = false;
    // An empty curve leaves value as the caller set it, while the default variant writes 0.8 and
    // reports it as exact.
    LookupCurve({}, 3.0f, value, exact);
    EXPECT_EQ(value, -7.0f);
    LookupCurveDefault({}, 3.0f, value, exact);
    EXPECT_EQ(value, 0.8f);
    EXPECT_TRUE(exact);
}

struct Entry
{
    float position;
    int record;
};

TEST(GaitTracksTest, ParamSpans)
{
    const Entry table[] = {{0.0f, 10}, {2.0f, 20}, {6.0f, 30}};
    const int* a;
    const int* b;
    EXPECT_EQ(FindParamSpan(std::span<const Entry>(table), -1.0f, &Entry::record, a, b), 0.0f);
    EXPECT_EQ(*a, 10);
    EXPECT_EQ(*b, 10);
    // (3 - 2) / (6 - 2) = 0.25, between the records of the second and third entries.
    EXPECT_FLOAT_EQ(FindParamSpan(std::span<const Entry>(table), 3.0f, &Entry::record, a, b), 0.25f);
    EXPECT_EQ(*a, 20);
    EXPECT_EQ(*b, 30);
    EXPECT_EQ(FindParamSpan(std::span<const Entry>(table), 6.0f, &Entry::record, a, b), 0.0f);
    EXPECT_EQ(*a, 30);
}

TEST(GaitTracksTest, ParamRecordCopies)
{
    GaitParams from;
    from.flags = 1;
    from.value = 2;
    from.id = 3;
    from.last = 4;
    for (int i = 0; i < kGaitParamFloats; ++i)
        from.floats[i] = float(i + 1);
    GaitParams to;
    // Bit 0 keeps the value word; 0x4 the first float; 0x2000000 the twelfth; 0x1000000 the last.
    CopyGaitParamsMasked(to, from, 0x1u | 0x4u | 0x2000000u | 0x1000000u);
    EXPECT_EQ(to.flags, 1u);
    EXPECT_EQ(to.id, 3u);
    EXPECT_EQ(to.last, 4u);
    EXPECT_EQ(to.value, 0u);
    EXPECT_EQ(to.floats[0], 0.0f);
    EXPECT_EQ(to.floats[1], 2.0f);
    EXPECT_EQ(to.floats[11], 0.0f);
    EXPECT_EQ(to.floats[12], 13.0f);
    EXPECT_EQ(to.floats[25], 0.0f);
    // With the switch on, even mask 0, which holds no field back, leaves the value word alone
    // while the floats are still copied. It must be turned off again, because the full copy
    // further down expects the value word to arrive.
    SetGaitValueCopyForbidden(true);
    GaitParams guarded;
    CopyGaitParamsMasked(guarded, from, 0);
    SetGaitValueCopyForbidden(false);
    EXPECT_EQ(guarded.value, 0u);
    EXPECT_EQ(guarded.floats[25], 26.0f);
    GaitParams copy;
    CopyGaitParams(copy, from);
    EXPECT_EQ(copy.value, 2u);
}

TEST(GaitTracksTest, SmallHelpers)
{
    float v[2] = {300, 400};
    // The length is 500, so both parts are scaled by 100 / 500 and the clamped length is returned.
    // The vector of length 5 below is within the limit and stays as it is.
    EXPECT_EQ(ClampLength100(v), 100.0f);
    EXPECT_FLOAT_EQ(v[0], 60.0f);
    EXPECT_FLOAT_EQ(v[1], 80.0f);
    float w[2] = {3, 4};
    EXPECT_EQ(ClampLength100(w), 5.0f);
    EXPECT_EQ(w[0], 3.0f);
    // 0.9 towards 0.1 the short way round: d = 0.2, halfway 1.0, whose fraction is 0.
    const GaitTriple a[] = {{0.9f, 1.0f, 7.0f}};
    const GaitTriple b[] = {{0.1f, 3.0f, 9.0f}, {0.5f, 0.5f, 0.5f}};
    GaitTriple out{};
    WrapLerpTriple(out, 0, a, 0.5f, b);
    EXPECT_NEAR(out[0], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_EQ(out[2], 7.0f);
    // Index 1 is past the single entry of a, so the result is taken from b.
    WrapLerpTriple(out, 1, a, 0.5f, b);
    EXPECT_EQ(out[0], 0.5f);
    GaitBlendRecord record;
    record.count = 2;
    record.weights[0] = 0.5f;
    record.values[0] = 4.0f;
    record.weights[1] = 2.0f;
    record.values[1] = 1.0f;
    record.weights[2] = 100.0f; // past count
    // 0.5 * 4 + 2 * 1 = 4. The sum is not divided by the total weight, which would give 1.6, and
    // the third weight of 100 is ignored because count is 2.
    EXPECT_EQ(WeightedSum(record), 4.0f);
    // Row 5 is accepted and row 6 refused, which marks the upper end of the row range.
    EXPECT_TRUE(SetBlendSlot(record, &record, 5, 3));
    EXPECT_EQ(record.slots[5][3], &record);
    EXPECT_FALSE(SetBlendSlot(record, &record, 6, 0));
    const float p[3] = {0, 2, 4}, q[3] = {2, 2, 0};
    float l[3];
    LerpTriple(l, p, 0.5f, q);
    EXPECT_EQ(l[0], 1.0f);
    EXPECT_EQ(l[2], 2.0f);
}

} // namespace

/*
 * Checks the shared effect maths against values worked by hand or taken from numpy: fast
 * trigonometry, random draws, clamps, alignment bases, transforms, billboards, curves, key paths,
 * walks and attractors. Each test builds its own inputs and calls the free functions directly,
 * carrying state from step to step in small structs such as PathState and WalkState. The random
 * draws share one generator, so a test that compares sequences must reseed it first. The last
 * tests write the settings to memory and read them back, and check the table of physics modes.
 */
#include "effects/core/EffectMaths.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <vector>

using namespace Plexa;

TEST(EffectMaths, FastAtan2QuadrantsAndFastSin)
{
    struct Case
    {
        float y, x, angle;
    };
    // The arguments are y first, then x. The list includes x = 0, where y / x cannot be formed,
    // and the negative x axis, where the answer must be +pi rather than -pi. In {1, -1} the ratio
    // is -1 just as in {-1, 1}, so the signs must pick the quadrant: 2.356 against -0.785.
    const Case cases[] = {{0, 1, 0.0f}, {1, 0, 1.5707963f}, {0, -1, 3.1415927f}, {-1, 1, -0.7853982f}, {1, -1, 2.3561945f}};
    for (const Case& k : cases)
        EXPECT_NEAR(FastAtan2(k.y, k.x), k.angle, 0.01f) << k.y << " " << k.x;
    // 2.9 lies just under pi and 6.0 past it, so an approximation that holds only between -pi and
    // pi must wrap its input first.
    for (float x : {-3.0f, -1.0f, 0.0f, 0.3f, 1.2f, 2.9f, 6.0f})
    {
        EXPECT_NEAR(FastSin(x), std::sin(x), 0.01f) << x;
        EXPECT_NEAR(FastCos(x), std::cos(x), 0.01f) << x;
    }
}

TEST(EffectMaths, RandomValuesStayInRangeAndRepeatAfterReseeding)
{
    SeedRandom(1234);
    // With a spread of zero the random part must vanish entirely, so the comparison is exact.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(RandomAround(5.0f, 0.0f), 5.0f);
    std::vector<float> first;
    // Each draw moves the generator on, so the replay needs the same seed, the same calls and the
    // same order. The values are compared exactly, with no tolerance.
    SeedRandom(99);
    for (int i = 0; i < 8; ++i)
        first.push_back(RandomAround(0.0f, 2.0f));
    SeedRandom(99);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(RandomAround(0.0f, 2.0f), first[size_t(i)]);
    for (float v : first)
    {
        EXPECT_GE(v, -2.0f);
        EXPECT_LE(v, 2.0f);
    }
    // The box is centred on zero with half sizes 1, 2 and 3, so its inscribed ellipsoid is x^2 +
    // y^2/4 + z^2/9 <= 1. A corner of the box would give 3, so points spread over the whole box
    // would soon break the bound. The extra 0.0001 allows for rounding.
    const float lo[3] = {-1, -2, -3}, hi[3] = {1, 2, 3};
    for (int i = 0; i < 50; ++i)
    {
        float p[3];
        RandomPointInInscribedEllipsoid(p, lo, hi);
        EXPECT_LE(p[0] * p[0] + p[1] * p[1] / 4 + p[2] * p[2] / 9, 1.0001f);
        RandomPointInBoxBall(p, lo, hi);
        EXPECT_LE(p[0] * p[0] + p[1] * p[1] / 4 + p[2] * p[2] / 9, 1.0001f);
    }
}

TEST(EffectMaths, ClampsAndAlignmentBases)
{
    EXPECT_EQ(Clamp(5.0f, 0.0f, 2.0f), 2.0f);
    EXPECT_EQ(Clamp(-5.0f, 0.0f, 2.0f), 0.0f);
    EXPECT_EQ(Clamp(1.5f, 0.0f, 2.0f), 1.5f);
    // The midpoint maps to itself under t x t x (3 - 2t), as 0.25 x 2 = 0.5, so this value alone
    // would also pass for a straight line. The next one tells the two apart.
    EXPECT_FLOAT_EQ(SmoothClamp(0.5f, 0.0f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(SmoothClamp(0.25f, 0.0f, 1.0f), 0.15625f); // 0.0625 x 2.5

    const float up[3] = {0, 0, 1};
    Matrix3 z;
    // The direction is already Z, and its cross product with Z is zero, so the other two rows rest
    // on a choice. The identity is the one expected.
    AlignZ(z, up);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(z[i], identity[i]) << i;
    Matrix3 x;
    AlignX(x, up);
    // AlignX puts the direction in row 0. The other rows follow in cyclic order and keep the basis
    // right-handed: (0, 0, 1) cross (1, 0, 0) = (0, 1, 0), which is row 2.
    const float rows[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(x[i], rows[i]) << i;
    const float along[3] = {1, 0, 0};
    Matrix3 y;
    AlignY(y, along); // row 1 = x, row 0 = (0, -1, 0), row 2 = row 0 x row 1 = (0, 0, 1)
    const float yRows[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(y[i], yRows[i]) << i;
}

TEST(EffectMaths, TransformHelpers)
{
    Transform t;
    Matrix3 quarter; // a quarter turn about Z: x goes to y
    // Row 0 holds the image of the x axis and row 1 that of the y axis, so (1, 0, 0) becomes (0,
    // 1, 0) and (0, 1, 0) becomes (-1, 0, 0).
    const float r[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        quarter[i] = r[i];
    // One call must raise the rotation flag and count as exactly one change.
    PreRotateBy(t, quarter);
    EXPECT_TRUE(t.mFlags & Transform::kFlagRotation);
    EXPECT_EQ(t.mChangeCount, 1);
    // With the scale the vector goes (1, 0, 0) -> (0, 1, 0) -> (0, 2, 0). The inverse has to undo
    // both the turn and the scale to come back to (1, 0, 0).
    t.mScale = 2.0f;
    float v[3] = {1, 0, 0};
    TransformVector(t, v);
    EXPECT_FLOAT_EQ(v[1], 2.0f);
    InverseTransformVector(t, v);
    EXPECT_NEAR(v[0], 1.0f, 1e-6f);
    EXPECT_NEAR(v[1], 0.0f, 1e-6f);
    const float fixed[3] = {1, 1, 0};
    // FixPoint moves the translation so that the given point maps to itself. Turn and scale alone
    // send (1, 1, 0) to (-2, 2, 0), so a translation of (3, -1, 0) is needed to bring it back.
    FixPoint(t, fixed);
    float p[3] = {1, 1, 0};
    TransformPoint(t, p);
    EXPECT_NEAR(p[0], 1.0f, 1e-5f);
    EXPECT_NEAR(p[1], 1.0f, 1e-5f);
}

TEST(EffectMaths, BillboardAxesByMode)
{
    BillboardView view;
    view.mCameraRows[0] = {0, 1, 0};
    view.mCameraRows[2] = {1, 0, 0};
    // The length is 2 on purpose: mode 7 must hand this vector on as u without normalising it.
    view.mFixedDirection = {0, 0, 2};
    const Transform identity;
    const float along[3] = {1, 0, 0};
    struct Case
    {
        uint32_t mMode;
        float mU[3], mV[3];
    };
    // 1: v = x cross z = (0, -1, 0), u = z cross v = (1, 0, 0); 6: v = (0, 1, 0) cross z / 1.1;
    // 7: v = (0, 1, 0) cross (0, 0, 2) / 2.1; others: the camera's rows 2 and 0.
    const Case cases[] = {{1, {1, 0, 0}, {0, -1, 0}},
                          {6, {0, 0, 1}, {1.0f / 1.1f, 0, 0}},
                          {7, {0, 0, 2}, {2.0f / 2.1f, 0, 0}},
                          {0, {1, 0, 0}, {0, 1, 0}}};
    // Both transforms are the identity, so the axes depend on nothing but the direction and the
    // view. The divisors 1.1 and 2.1 equal the length of the cross product plus 0.1, which leaves
    // v a little shorter than a unit vector.
    for (const Case& k : cases) {
        float u[3], v[3];
        BillboardAxes(k.mMode, identity, identity, along, view, u, v);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(u[i], k.mU[i], 1e-5f) << k.mMode << " " << i;
            EXPECT_NEAR(v[i], k.mV[i], 1e-5f) << k.mMode << " " << i;
        }
    }
    // This direction is parallel to Z, so crossing it with Z gives zero and no axis can be derived
    // from it.
    const float up[3] = {0, 0, 1};
    float u[3], v[3];
    BillboardAxes(5, identity, identity, up, view, u, v); // along Z: the fixed axes
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(u[1], 1.0f);
}

TEST(EffectMaths, SampleCurveMatchesLinearInterpolation)
{
    const std::vector<float> two = {0.0f, 1.0f};
    EXPECT_FLOAT_EQ(SampleCurve(two, 0.25f), 0.25f);
    for (float t : {0.0f, 0.3f, 1.0f})
        EXPECT_EQ(SampleCurve(std::vector<float>{7.0f}, t), 7.0f);
    // numpy.interp over evenly spaced keys (effects/tests/support/maths_reference.py)
    const std::vector<float> four = {0.0f, 2.0f, 1.0f, 5.0f};
    // Four keys make three spans, so t is scaled by 3. For t = 0.9 the position is 2.7, which
    // gives 1 + 0.7 x (5 - 1) = 3.8; for t = 0.1 it is 0.3, which gives 0.3 x 2 = 0.6.
    const float ts[] = {0.0f, 0.1f, 0.5f, 0.9f, 1.0f};
    const float expected[] = {0.0f, 0.6f, 1.5f, 3.8f, 5.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(SampleCurve(four, ts[i]), expected[i], 1e-5f) << ts[i];
}

TEST(EffectMaths, CurvesOutsideTheirRangeAndEmptyCurves)
{
    const std::vector<float> four = {0.0f, 2.0f, 1.0f, 5.0f};
    // Below the range the first key holds and above it the last. At the upper end the scaled
    // position is 3, the last index, and there is no key after it to blend with.
    EXPECT_EQ(SampleCurve(four, -3.0f), 0.0f);
    EXPECT_EQ(SampleCurve(four, 7.0f), 5.0f); // t = 1: the last key
    // NaN compares false with everything, so it can slip through a clamp and must not become an
    // index. The first key is the expected answer, as it is for the colour curve below.
    EXPECT_EQ(SampleCurve(four, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(SampleCurve(std::vector<float>{}, 0.5f), 0.0f);
    const std::vector<Float3> colours = {{0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}};
    EXPECT_EQ(SampleColorCurve(colours, 1.0f)[2], 3.0f);
    EXPECT_EQ(SampleColorCurve(colours, std::numeric_limits<float>::quiet_NaN())[2], 0.0f);
    EXPECT_EQ(SampleColorCurve(std::vector<Float3>{}, 0.5f)[0], 0.0f);
}

TEST(EffectMaths, FollowPathReachesItsKeyAndEndsWithItsLife)
{
    std::vector<PathKey> keys(1);
    keys[0].mPosition = {3.0f, -1.0f, 2.0f};
    keys[0].mTime = 2.0f;
    const float zero[3] = {0, 0, 0};
    PathState state;
    state.mLife = 2.5f;
    Transform identity;
    // Four steps of 0.5 add up to the key's time of 2.0, so the position must be the key's own.
    // The fifth step brings the time to mLife, 2.5, and that call returns false: the path ends
    // when its life is reached, not only once it is passed.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(FollowPath(state, 0.5f, keys, zero, zero, identity));
    EXPECT_FLOAT_EQ(state.mTime, 2.0f);
    EXPECT_FLOAT_EQ(state.mPosition[0], 3.0f);
    EXPECT_FLOAT_EQ(state.mPosition[1], -1.0f);
    EXPECT_FLOAT_EQ(state.mPosition[2], 2.0f);
    EXPECT_FALSE(FollowPath(state, 0.5f, keys, zero, zero, identity));

    // The Hermite segment against numpy: from (0,0,0) moving (1,0,0) to (2,4,0) moving (0,1,0)
    // over 2 seconds, at u = 0.25.
    keys[0].mPosition = {2.0f, 4.0f, 0.0f};
    keys[0].mVelocity = {0.0f, 1.0f, 0.0f};
    const float startVelocity[3] = {1, 0, 0};
    PathState moving;
    moving.mLife = 10.0f;
    // The key still has its time of 2.0, so u = 0.5 / 2 = 0.25. The end point weighs 0.15625, and
    // the tangents are multiplied by the 2 seconds: x = 2 x 0.15625 + 0.140625 x 2 = 0.59375 and y
    // = 4 x 0.15625 - 0.046875 x 2 = 0.53125. For the velocity the derivative is divided by the 2
    // seconds again.
    ASSERT_TRUE(FollowPath(moving, 0.5f, keys, zero, startVelocity, identity));
    EXPECT_NEAR(moving.mPosition[0], 0.59375f, 1e-5f);
    EXPECT_NEAR(moving.mPosition[1], 0.53125f, 1e-5f);
    EXPECT_NEAR(moving.mVelocity[0], 1.3125f, 1e-5f);
    EXPECT_NEAR(moving.mVelocity[1], 1.9375f, 1e-5f);
}

TEST(EffectMaths, BuildPathAndStartOnPath)
{
    const Float3 points[3] = {{0, 0, 0}, {3, 4, 0}, {3, 4, 10}};
    std::vector<PathKey> keys;
    // At speed 5 the segments of length 5 and 10 take 1 and 2 seconds, so the keys lie at times 0,
    // 1 and 3. StartOnPath then takes the last of these times as the life.
    BuildPath(keys, points, 3, 5.0f, Transform());
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_FLOAT_EQ(keys[1].mTime, 1.0f);
    EXPECT_FLOAT_EQ(keys[2].mTime, 3.0f);
    EXPECT_FLOAT_EQ(keys[0].mVelocity[0], 3.0f); // (3, 4) / 5 x 5
    EXPECT_FLOAT_EQ(keys[0].mVelocity[1], 4.0f);
    PathState state;
    EXPECT_TRUE(StartOnPath(state, keys.data(), 3));
    EXPECT_FLOAT_EQ(state.mLife, 3.0f);
    // Two refusals: a path with no keys, and a run whose first key is at time 1.0 instead of 0.
    EXPECT_FALSE(StartOnPath(state, keys.data(), 0));
    EXPECT_FALSE(StartOnPath(state, keys.data() + 1, 2));
}

TEST(EffectMaths, FlatWalkKeepsItsHeight)
{
    WalkSettings settings;
    settings.mStrength[0] = 1.0f;
    settings.mStrength[1] = 2.0f;
    settings.mTurnDelay[0] = 0.1f;
    settings.mTurnDelay[1] = 0.2f;
    settings.mTurnList = {0.25f, 0.25f};
    // In this mode the index stops at the end of the turn list. With two elements it must stay at
    // 1 however many steps follow.
    settings.mListMode = 1;
    SeedRandom(7);
    WalkState state;
    const float direction[3] = {1, 0, 0};
    WalkStart(state, settings, direction, false);
    float point[3] = {0, 0, 5};
    for (int i = 0; i < 20; ++i)
    {
        // The step advances the state, then the offset is applied to the point. The height is
        // compared exactly after every step, so it may not even drift by rounding.
        WalkStep(state, settings);
        WalkOffset(state, point);
        EXPECT_EQ(point[2], 5.0f);
    }
    EXPECT_EQ(state.mListIndex, 1u); // held on the last element
    // Without this check a walk that never moved would pass the height test as well.
    EXPECT_NE(point[0], 0.0f);
}

TEST(EffectMaths, AttractorPullKillsInsideItsRadius)
{
    AttractorSettings settings;
    settings.mKillRadius = 0.5f;
    settings.mRange = 10.0f;
    settings.mPullCurve = {0.0f, 10.0f};
    float velocity[3] = {1, 1, 1};
    const float close[3] = {0.4f, 0, 0};
    // The distance 0.4 is inside the kill radius of 0.5, and false reports the kill.
    EXPECT_FALSE(AttractorPull(settings, close, 1.0f, velocity));
    const float none[3] = {0, 0, 0};
    // A zero offset has no direction to pull in. It returns true and leaves the velocity alone,
    // although its distance is also below the kill radius, so this case comes before the radius
    // test.
    EXPECT_TRUE(AttractorPull(settings, none, 1.0f, velocity));
    EXPECT_EQ(velocity[0], 1.0f);
    // numpy: (1, 1, 1) + (3, 0, 4) / 5 x interp(0.5) x 2 = (7, 1, 9)
    const float away[3] = {3, 0, 4};
    // The distance 5 is half the range of 10, so the curve gives 5. Times the step of 2 that is 10
    // along (0.6, 0, 0.8), which adds (6, 0, 8).
    EXPECT_TRUE(AttractorPull(settings, away, 2.0f, velocity));
    EXPECT_NEAR(velocity[0], 7.0f, 1e-5f);
    EXPECT_NEAR(velocity[1], 1.0f, 1e-5f);
    EXPECT_NEAR(velocity[2], 9.0f, 1e-5f);
}

TEST(EffectMaths, RecordsRoundTripTheirStoredForm)
{
    WalkSettings walk;
    walk.mTurnList = {0.5f, -0.25f};
    walk.mClimbMix = 0.75f;
    AttractorSettings attractor;
    attractor.mPullCurve = {1.0f};
    std::vector<PathKey> keys(2);
    keys[1].mPosition = {1, 2, 3};
    keys[1].mTime = 4.0f;
    uint8_t bytes[256] = {};
    Zo::IO::MemoryStream out(bytes, sizeof bytes, true, false);
    cStreamWriter writer(&out);
    WriteWalkSettings(writer, walk);
    WriteAttractorSettings(writer, attractor);
    WritePathKeys(writer, keys);
    // walk 8 + 8 + 12 + 4 + 8 + 1, attractor 4 + 4 + 8, keys 4 + 2 x 28
    ASSERT_EQ(writer.Written(), 41u + 16u + 60u);
    EXPECT_EQ(bytes[0], 0x00); // raw: 5.0f little-endian is 00 00 A0 40
    EXPECT_EQ(bytes[2], 0xA0);
    EXPECT_EQ(bytes[3], 0x40);
    EXPECT_EQ(bytes[24], 0x3F); // climbMix 0.75 big-endian is 3F 40 00 00
    EXPECT_EQ(bytes[25], 0x40);

    // This stream ends at the last byte written, so a reader that took more than the writer put
    // out would fail. The three records lie back to back with nothing between them, so they must
    // be read in the order they were written.
    Zo::IO::MemoryStream in(bytes, uint32_t(writer.Written()), true, false);
    cStreamReader reader(in);
    WalkSettings walkBack;
    AttractorSettings attractorBack;
    std::vector<PathKey> keysBack;
    ReadWalkSettings(reader, walkBack);
    ReadAttractorSettings(reader, attractorBack);
    ReadPathKeys(reader, keysBack);
    ASSERT_TRUE(reader.Ok());
    EXPECT_EQ(walkBack.mTurnList, walk.mTurnList);
    EXPECT_EQ(walkBack.mClimbMix, 0.75f);
    EXPECT_EQ(attractorBack.mPullCurve, attractor.mPullCurve);
    ASSERT_EQ(keysBack.size(), 2u);
    EXPECT_EQ(keysBack[1].mPosition[2], 3.0f);
    EXPECT_EQ(keysBack[1].mTime, 4.0f);

    // A count larger than the bytes left fails the reader and sizes nothing.
    uint8_t huge[4] = {0x7F, 0xFF, 0xFF, 0xFF};
    // The four bytes are the count alone, 0x7FFFFFFF, with no keys after it. At 28 bytes a key
    // that is about 60 GB, so the count has to be checked against the bytes left before the list
    // is resized.
    Zo::IO::MemoryStream shortStream(huge, 4, true, false);
    cStreamReader shortReader(shortStream);
    std::vector<PathKey> none;
    ReadPathKeys(shortReader, none);
    EXPECT_FALSE(shortReader.Ok());
    EXPECT_TRUE(none.empty());
}

TEST(EffectMaths, PhysicsModeTableHasTwoGameSlots)
{
    // The lambda captures nothing, which is what lets it convert to a plain function pointer for
    // the table.
    auto mode = [](void*, void*, float) { return true; };
    EXPECT_TRUE(RegisterParticlePhysicsMode(1, mode));
    // Game slot 1 lies at index 4 of the table. Slot 2 is refused below.
    EXPECT_EQ(PhysicsModes()[4], static_cast<PhysicsModeFunction>(mode));
    EXPECT_FALSE(RegisterParticlePhysicsMode(2, mode));
    // Registering null empties the slot. The table outlives the test, so this also keeps the
    // test's function from staying behind in it.
    EXPECT_TRUE(RegisterParticlePhysicsMode(1, nullptr));
    EXPECT_EQ(PhysicsModes()[4], nullptr);
}

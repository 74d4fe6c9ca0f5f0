/*
 * Checks the particle motions that the game hooks install in the effects manager, the tuning
 * values they read from a property list, and the transform and random point helpers. The fixture
 * puts a recording effects manager and a fake property manager in place, then calls the motions
 * directly on one particle and one effect instance. Small height, colour and surface sources with
 * fixed answers make the expected positions computable by hand. Tuning and random state are
 * global, so the fixture resets the tuning around each test, and tests that depend on a draw set
 * the random state first.
 */
#include "app/kernel/assets/RandomHelpers.h"
#include "app/kernel/effects/EffectRandomPoints.h"
#include "app/kernel/effects/EffectsManager.h"
#include "app/kernel/effects/GameEffectHooks.h"
#include "app/kernel/effects/ParticleMotion.h"
#include "app/kernel/tests/FakePropertyManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using KernelTest::FakePropertyManager;
using KernelTest::Held;

// Keeps the two motion callbacks by slot, so a test can see which function is installed and that
// removal sets both back to nullptr.
class Effects : public EffectsManager
{
public:
    void Update(float, float) override {}
    void SetEffectFlag(int32_t, bool) override {}
    int32_t ListDependencies(uint32_t, uint32_t, PreloadItem*, int32_t) override { return 0; }
    void SetParticleMotionCallback(int32_t slot, ParticleMotionCallback callback) override
    {
        ASSERT_TRUE(slot == 0 || slot == 1);
        mCallbacks[slot] = callback;
    }
    ParticleMotionCallback mCallbacks[2] = {};
};

// Covers every point and answers with one settable value. mAsked counts the queries, and is
// mutable because Contains is const; a count of 0 shows that a motion never consulted the source.
class Height : public IEffectHeightSource
{
public:
    bool Contains(const float (&)[3]) const override
    {
        ++mAsked;
        return true;
    }
    float Value(const float (&)[3]) const override { return mValue; }
    float mValue = 0.0f;
    mutable int mAsked = 0;
};

// Gives the same colour everywhere. Its alpha of 0.5 and red of 0.25 differ from what the tests
// put into the particle beforehand, so a sampled colour can be told from an untouched one.
class Color : public IEffectColorSource
{
public:
    bool Contains(const float (&)[3]) const override { return true; }
    void Sample(const float (&)[3], float (&rgba)[4]) const override
    {
        rgba[0] = 0.25f;
        rgba[1] = 0.5f;
        rgba[2] = 0.75f;
        rgba[3] = 0.5f;
    }
};

// Records the index of each query and answers with mHits. The work vector is set to one unit along
// z even on a miss, so a caller has to go by the result and not by the vector.
class Surface : public IEffectSurface
{
public:
    bool HitTest(int32_t index, const float (&)[3], float (&work)[3]) override
    {
        mIndexes.push_back(index);
        work[0] = 0.0f;
        work[1] = 0.0f;
        work[2] = 1.0f;
        return mHits;
    }
    bool mHits = true;
    std::vector<int32_t> mIndexes;
};

// Global so that the registration routines in a static table can append to it without capturing
// anything.
std::string gOrder;

class EffectHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetEffectTuning() = EffectTuning();
        SetEffectsManager(&mEffects);
        mInstance.mLocal.mPosition[0] = 1.0f;
        mInstance.mLocal.mPosition[1] = 2.0f;
        mInstance.mLocal.mPosition[2] = 3.0f;
        for (int axis = 0; axis < 3; ++axis)
            mInstance.mBoxMaximum[axis] = float(2 * (axis + 1)); // a box of 2 x 4 x 6
        // Long enough that the small time steps in these tests do not reach it, unless a test
        // raises the age itself.
        mParticle.mLifetime = 10.0f;
    }
    void TearDown() override
    {
        // The hooks go first, while the effects manager whose callback slots they clear is still
        // set.
        RemoveGameEffectHooks();
        SetGameEffectComponentRegistrations(nullptr, 0);
        SetEffectsManager(nullptr);
        GetEffectTuning() = EffectTuning();
    }
    void Place(float x, float y, float z)
    {
        mParticle.mPosition[0] = x;
        mParticle.mPosition[1] = y;
        mParticle.mPosition[2] = z;
    }

    Effects mEffects;
    // As a member it is the property manager from before SetUp until after TearDown, so installing
    // and removing the hooks both find it in place.
    FakePropertyManager mProperties;
    EffectInstance mInstance;
    EffectDescription mDescription;
    EffectParticle mParticle;
};

TEST_F(EffectHooksTest, InstallRegistersTheComponentsAndCallbacksAndReadsTheTuning)
{
    static const EffectComponentRegistration routines[] = {[] { gOrder += "model "; }, [] { gOrder += "splitter "; },
                                                           [] { gOrder += "volume "; }};
    gOrder.clear();
    SetGameEffectComponentRegistrations(routines, 3);

    // Without the tuning list the defaults stay.
    InstallGameEffectHooks();
    EXPECT_EQ(gOrder, "model splitter volume ");
    EXPECT_EQ(mEffects.mCallbacks[0], &BoxWrapMotion);
    EXPECT_EQ(mEffects.mCallbacks[1], &ViewConeMotion);
    EXPECT_FLOAT_EQ(GetEffectTuning().mRespawnProbability, 0.1f);
    EXPECT_FLOAT_EQ(GetEffectTuning().mConeRadius, 10.0f);
    RefreshEffectTuning();
    EXPECT_FLOAT_EQ(GetEffectTuning().mConeRadius, 10.0f);

    Held<cPropertyList> list;
    // The key has to be set before the list is added, because Add files the list under the key it
    // carries at that moment.
    list->SetResourceKey({EffectTuning::kListInstance, kPropertyListTypeId, EffectTuning::kListGroup});
    list->SetProperty(EffectTuning::kRespawnProperty, ZoVariant().SetInt32(1)); // not a float: ignored
    list->SetProperty(EffectTuning::kConeRadiusProperty, ZoVariant().SetFloat(4.0f));
    mProperties.Add(list.get());
    InstallGameEffectHooks();
    EXPECT_FLOAT_EQ(GetEffectTuning().mRespawnProbability, 0.1f);
    EXPECT_FLOAT_EQ(GetEffectTuning().mConeRadius, 4.0f);
    // The list holds no value for the mask, so the default stays: 14 is the bits 0x2, 0x4 and 0x8.
    EXPECT_EQ(GetEffectTuning().mSurfaceMask, 14u);
    EXPECT_EQ(list->GetRefCount(), 3); // the test's, the manager's and the hooks'

    // A change shows on the next refresh.
    list->SetProperty(EffectTuning::kRespawnProperty, ZoVariant().SetFloat(0.75f));
    EXPECT_FLOAT_EQ(GetEffectTuning().mRespawnProbability, 0.1f);
    RefreshEffectTuning();
    EXPECT_FLOAT_EQ(GetEffectTuning().mRespawnProbability, 0.75f);

    RemoveGameEffectHooks();
    EXPECT_EQ(mEffects.mCallbacks[0], nullptr);
    EXPECT_EQ(mEffects.mCallbacks[1], nullptr);
    // Removal gives back the reference the hooks held, which leaves the test's and the manager's.
    EXPECT_EQ(list->GetRefCount(), 2);
}

TEST_F(EffectHooksTest, BoxWrapMovesParticlesBackIntoTheirBox)
{
    struct Case
    {
        float offset[3]; // from the local position plus the box minimum, in box sizes
        float wrapped[3];
        bool moved;
    };
    // Each offset loses its whole part, rounded down: 2.25 - 2 = 0.25 and -1.5 - (-2) = 0.5. The
    // last case lies inside on all axes, with 0.0 on the lower edge counting as inside, so the
    // particle must not be touched.
    const Case cases[] = {
        {{1.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {{-0.25f, 0.5f, 0.5f}, {0.75f, 0.5f, 0.5f}, true},
        {{0.5f, 2.25f, -1.5f}, {0.5f, 0.25f, 0.5f}, true},
        {{0.5f, 0.0f, 0.999f}, {0.5f, 0.0f, 0.999f}, false},
    };
    const float size[3] = {2.0f, 4.0f, 6.0f};
    Height height;
    Color color;
    mInstance.mHeightSource = &height;
    mInstance.mColorSource = &color;
    mDescription.mFlags = EffectDescription::kFlagFollowHeight;
    height.mValue = 100.0f;
    for (const Case& c : cases) {
        Place(1.0f + c.offset[0] * size[0], 2.0f + c.offset[1] * size[1], 3.0f + c.offset[2] * size[2]);
        // Alpha and red start at values the colour source never gives, so the checks below can
        // tell a wrapped particle from one left alone.
        mParticle.mAlpha = 0.3f;
        mParticle.mColor[0] = 1.0f;
        mInstance.mHeightSource = nullptr; // height following is checked below
        ASSERT_TRUE(BoxWrapMotion(mParticle, 0.1f, mDescription, mInstance));
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(mParticle.mPosition[axis], mInstance.mLocal.mPosition[axis] + c.wrapped[axis] * size[axis],
                        1e-4)
                << c.offset[0] << " axis " << axis;
        // A wrapped particle is shown again and takes the colour source's colour.
        EXPECT_FLOAT_EQ(mParticle.mAlpha, c.moved ? 0.5f : 0.3f);
        EXPECT_FLOAT_EQ(mParticle.mColor[0], c.moved ? 0.25f : 1.0f);
        // Put back so that the source is in place after the loop; each round takes it away again
        // before the motion runs.
        mInstance.mHeightSource = &height;
    }
    // Every call ages the particle, whether or not it was wrapped: four cases of 0.1 make 0.4.
    EXPECT_NEAR(mParticle.mAge, 0.4f, 1e-6);

    // A particle inside its box is not handed to the height source either.
    mInstance.mColorSource = nullptr;
    // The offsets from the local position are 1, 1 and 1 in a box of 2 x 4 x 6, so all three axes
    // are inside.
    Place(2.0f, 3.0f, 4.0f);
    ASSERT_TRUE(BoxWrapMotion(mParticle, 0.1f, mDescription, mInstance));
    EXPECT_EQ(height.mAsked, 0);
    EXPECT_FLOAT_EQ(mParticle.mPosition[2], 4.0f);

    // Outside: its height becomes the source's value plus a height inside the box.
    Place(10.0f, 3.0f, 4.0f);
    // Fixes the random state, so that the height drawn inside the box is the same on each run.
    ProgramRandomState() = 1;
    ASSERT_TRUE(BoxWrapMotion(mParticle, 0.1f, mDescription, mInstance));
    EXPECT_EQ(height.mAsked, 1);
    // Local space here: taken back with the local transform (position z 3); the random value
    // 0.6545084714889526 of the box's 0..6 adds 3.927050828933716.
    EXPECT_NEAR(mParticle.mPosition[2], 3.0f + 100.0f + 3.9270508f, 1e-4);
}

TEST_F(EffectHooksTest, DeadParticlesAndFlatBoxes)
{
    Place(100.0f, 100.0f, 100.0f);
    // 9.5 plus the step of 0.5 comes to exactly the lifetime of 10, and reaching it already counts
    // as dead. Both motions then return false and leave the position alone, although the particle
    // is far outside the box.
    mParticle.mAge = 9.5f;
    EXPECT_FALSE(BoxWrapMotion(mParticle, 0.5f, mDescription, mInstance));
    EXPECT_FALSE(ViewConeMotion(mParticle, 0.5f, mDescription, mInstance));
    EXPECT_FLOAT_EQ(mParticle.mPosition[0], 100.0f); // nothing else happened

    // A box flat on z wraps x and y and leaves z as it is, never as NaN.
    mParticle.mAge = 0.0f;
    // The size on z is now 0, so an offset measured in box sizes would mean a division by zero on
    // that axis.
    mInstance.mBoxMaximum[2] = 0.0f;
    // x lies 3 into a width of 2, which is 1.5 sizes, wraps to 0.5 and lands on 1 + 1 = 2. y lies
    // 1 into 4 and stays. z is away from the flat box at 3 and still keeps its 7.
    Place(1.0f + 3.0f, 2.0f + 1.0f, 7.0f);
    ASSERT_TRUE(BoxWrapMotion(mParticle, 0.1f, mDescription, mInstance));
    EXPECT_FLOAT_EQ(mParticle.mPosition[0], 2.0f);
    EXPECT_FLOAT_EQ(mParticle.mPosition[1], 3.0f);
    EXPECT_FLOAT_EQ(mParticle.mPosition[2], 7.0f);
}

TEST_F(EffectHooksTest, ViewConeKeepsMovesOrRespawnsParticles)
{
    // World identity; the centre is the local position (0, 0, 10); radius 1.
    mInstance.mLocal.mPosition[0] = 0.0f;
    mInstance.mLocal.mPosition[1] = 0.0f;
    mInstance.mLocal.mPosition[2] = 10.0f;
    for (int axis = 0; axis < 3; ++axis) {
        mInstance.mBoxMinimum[axis] = -1.0f;
        mInstance.mBoxMaximum[axis] = 1.0f;
    }
    GetEffectTuning().mConeRadius = 1.0f;

    // Inside the cone: (0, 0, 5) gives 100 / 101 x 25 x 100 < 50^2, left alone.
    Place(0.0f, 0.0f, 5.0f);
    // The two sides are about 2475 and 2500, so the particle is just inside: it lies on the line
    // from the origin to the centre. The alpha of 0.3 is there to show that nothing was rewritten.
    mParticle.mAlpha = 0.3f;
    ASSERT_TRUE(ViewConeMotion(mParticle, 0.1f, mDescription, mInstance));
    EXPECT_FLOAT_EQ(mParticle.mPosition[2], 5.0f);
    EXPECT_FLOAT_EQ(mParticle.mAlpha, 0.3f);

    // Never respawned at probability 0: moved across the axis. From state 1 the respawn
    // draw is 0.6545084714889526 and K = 0.48173871636390686; J = 0, so the position becomes
    // P (1 - 2K).
    GetEffectTuning().mRespawnProbability = 0.0f;
    // At a right angle to the centre's direction the dot product is 0, so this point is outside
    // the cone. With the K above, x becomes 10 x 0.0365, about 0.365.
    Place(10.0f, 0.0f, 0.0f);
    ProgramRandomState() = 1;
    ASSERT_TRUE(ViewConeMotion(mParticle, 0.1f, mDescription, mInstance));
    EXPECT_NEAR(mParticle.mPosition[0], 10.0f * (1.0f - 2.0f * 0.48173871636390686f), 1e-4);
    EXPECT_FLOAT_EQ(mParticle.mAlpha, 1.0f);

    // Always respawned at probability 1, inside the box around the local position.
    GetEffectTuning().mRespawnProbability = 1.0f;
    // Odd seeds use the ellipsoid and even ones do not; every third seed sets the shell to 0.5 and
    // the others to -1. Seeds 1, 2, 3 and 6 thus already cover the four combinations, and all of
    // them must stay within 1 of the local position on each axis.
    for (uint32_t seed = 1; seed < 40; ++seed) {
        mDescription.mFlags = seed % 2 ? EffectDescription::kFlagEllipsoid : 0;
        mDescription.mShell = seed % 3 == 0 ? 0.5f : -1.0f;
        Place(10.0f, 0.0f, 0.0f);
        ProgramRandomState() = seed;
        // A time step of 0 keeps the age from growing over the 39 calls.
        ASSERT_TRUE(ViewConeMotion(mParticle, 0.0f, mDescription, mInstance));
        EXPECT_LE(std::abs(mParticle.mPosition[0]), 1.0f) << seed;
        EXPECT_LE(std::abs(mParticle.mPosition[1]), 1.0f) << seed;
        EXPECT_NEAR(mParticle.mPosition[2], 10.0f, 1.0f) << seed;
    }

    // A height source below 0.5 hides the particle.
    Height height;
    height.mValue = 0.25f;
    mInstance.mHeightSource = &height;
    // Starts outside the cone again with the respawn probability still at 1, so the height check
    // acts on a particle that was just respawned.
    Place(10.0f, 0.0f, 0.0f);
    ASSERT_TRUE(ViewConeMotion(mParticle, 0.0f, mDescription, mInstance));
    EXPECT_FLOAT_EQ(mParticle.mAlpha, 0.0f);

    // A centre at the origin leaves every particle alone.
    mInstance.mLocal.mPosition[2] = 0.0f;
    // With centre and radius both 0 the cone's ratio, 100 / 101 in the first case, would become 0
    // / 0. The particle has to stay where it is instead of turning into NaN.
    GetEffectTuning().mConeRadius = 0.0f;
    Place(3.0f, 0.0f, 0.0f);
    ASSERT_TRUE(ViewConeMotion(mParticle, 0.0f, mDescription, mInstance));
    EXPECT_FLOAT_EQ(mParticle.mPosition[0], 3.0f);
}

TEST_F(EffectHooksTest, SurfacesOfTheMaskPushTheWrappedParticle)
{
    Surface skipped, missed, hit, after;
    missed.mHits = false;
    // The default mask of 14 picks the entries to ask, in array order, and the first hit ends the
    // search: the last entry shares bit 0x4 with the mask but is not asked.
    EffectSurfaceEntry entries[] = {
        {&skipped, 0x1, 5.0f, true, 1}, // no bit in common with 14
        {&missed, 0x2, 5.0f, false, 0},
        {&hit, 0x8, 2.0f, true, 3},
        {&after, 0x4, 5.0f, false, 0},
    };
    mInstance.mSurfaces = entries;
    mInstance.mSurfaceCount = 4;
    mInstance.mSurfaceBaseIndex = 10;
    Place(1.0f + 3.0f, 3.0f, 4.0f); // wraps to x = 2
    ASSERT_TRUE(BoxWrapMotion(mParticle, 0.1f, mDescription, mInstance));
    EXPECT_TRUE(skipped.mIndexes.empty());
    EXPECT_EQ(missed.mIndexes, (std::vector<int32_t>{0}));
    // An entry marked true passes its number plus the base index, 10 + 3 = 13, while the missed
    // entry, marked false, passes plain 0.
    EXPECT_EQ(hit.mIndexes, (std::vector<int32_t>{13}));
    EXPECT_TRUE(after.mIndexes.empty());
    // z lies inside the box and wrapping leaves it at 4; the push is the hit entry's 2.0 times the
    // work vector (0, 0, 1).
    EXPECT_FLOAT_EQ(mParticle.mPosition[2], 4.0f + 2.0f); // pushed along the work vector
}

TEST(EffectTransformTest, ApplyAndInverseWithRotationAndScale)
{
    EffectTransform transform;
    transform.mFlags = EffectTransform::kFlagRotation;
    const float quarterTurn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(quarterTurn, quarterTurn + 9, transform.mRotation);
    transform.mScale = 2.0f;
    transform.mPosition[0] = 10.0f;
    float point[3] = {1.0f, 0.0f, 3.0f};
    // Scaling gives (2, 0, 6), the quarter turn takes x to y and gives (0, 2, 6), and the position
    // adds 10 to x.
    transform.Apply(point);
    EXPECT_FLOAT_EQ(point[0], 10.0f);
    EXPECT_FLOAT_EQ(point[1], 2.0f);
    EXPECT_FLOAT_EQ(point[2], 6.0f);
    // The way back runs through the same points: (0, 2, 6) without the position, (2, 0, 6) turned
    // back, and (1, 0, 3) after halving.
    transform.Inverse(point);
    EXPECT_FLOAT_EQ(point[0], 1.0f);
    EXPECT_NEAR(point[1], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(point[2], 3.0f);
}

TEST(EffectRandomPointsTest, PointsStayInTheirShapes)
{
    // The centre is (0, 2, 11) and the half sizes are 2, 2 and 1, the numbers used below to map a
    // point to the unit sphere.
    const RandomBox box{{-2.0f, 0.0f, 10.0f}, {2.0f, 4.0f, 12.0f}};
    for (uint32_t seed = 1; seed < 200; ++seed) {
        ProgramRandomState() = seed;
        float point[3];
        RandomPointInEllipsoid(point, box);
        const float x = point[0] / 2.0f, y = (point[1] - 2.0f) / 2.0f, z = point[2] - 11.0f;
        // The margin above 1 leaves room for float rounding of points on the surface.
        EXPECT_LE(x * x + y * y + z * z, 1.0001f) << seed;
        // A shell of thickness 0 is the flat ring of radius 1: z at the centre, x and y on the rim.
        RandomPointInShell(point, box, 0.0f);
        const float rx = point[0] / 2.0f, ry = (point[1] - 2.0f) / 2.0f;
        EXPECT_NEAR(rx * rx + ry * ry, 1.0f, 1e-4) << seed;
        EXPECT_FLOAT_EQ(point[2], 11.0f) << seed;
    }
}

} // namespace

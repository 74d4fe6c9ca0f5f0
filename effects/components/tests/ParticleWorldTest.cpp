// The particle component inside a world: the view's environment vectors and global scales, the
// collide, emit and colour maps of its description, its surfaces and its random walk.
#include "effects/components/Particles.h"

#include "effects/IEffectHost.h"
#include "effects/IMapInfo.h"
#include "effects/core/EffectMaths.h"
#include "effects/world/tests/support/EffectsWorldFixture.h"

#include "app/kernel/effects/GameEffectHooks.h"
#include "app/kernel/effects/ParticleMotion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace Plexa
{
namespace
{

using PlexaTest::EffectsFixture;
using Flag = ParticlesDescription::eFlag;

// A flat field: one height (and value) inside |x|, |y| <= mExtent, one direction, one vector and
// one colour everywhere; the points asked are kept.
class cFlatMap final : public IMapInfo
{
public:
    void BeginUse() override { ++mUses; }
    void EndUse() override { --mUses; }
    void GetBounds(float out[6]) const override
    {
        out[0] = out[2] = -mExtent, out[1] = out[3] = mExtent, out[4] = out[5] = 0.0f;
    }
    bool Contains(float x, float y) const override
    {
        mAsked.push_back({x, y});
        return std::fabs(x) <= mExtent && std::fabs(y) <= mExtent;
    }
    bool GetFlag() const override { return mWorld; }
    float SampleValue(const float*) const override { return mValue; }
    void SampleDirection(const float*, float out[3]) const override { std::copy(mNormal, mNormal + 3, out); }
    void SampleVector(const float*, float out[3]) const override { std::copy(mVector, mVector + 3, out); }
    void SampleColor(const float*, float out[4]) const override { std::copy(mColour, mColour + 4, out); }

    float mExtent = 1000.0f;
    float mValue = 0.0f;
    float mNormal[3] = {0.0f, 0.0f, 1.0f};
    float mVector[3] = {0.0f, 0.0f, 0.0f};
    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool mWorld = false;
    int mUses = 0;
    mutable std::vector<std::array<float, 2>> mAsked;
};

// The floor z = 0: births are put on it, and a particle moving below it collides there.
class cFloor final : public ISurface
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool Collide(float, const float*, float* pos, float* normal, void*, void*) override
    {
        if (pos[2] >= 0.0f)
            return false;
        pos[2] = 0.0f;
        normal[0] = normal[1] = 0.0f, normal[2] = 1.0f;
        return true;
    }
    float Distance(const float*, void*, void*) override { return 0.0f; }
    bool ClosestPoint(const float* pos, float* out, float* normal, float*, void*, void*) override
    {
        out[0] = pos[0], out[1] = pos[1], out[2] = 0.0f;
        normal[0] = normal[1] = 0.0f, normal[2] = 1.0f;
        return true;
    }
    bool Slide(const float*, float*, float*, float*, void*, void*) override { return false; }
    int32_t DataSize() const override { return 4; }
    void Setup(const SurfaceReference*, const Transform*, const Transform*, void*) override { ++mSetups; }
    int32_t AuxSize() const override { return 0; }
    void InitAux(const SurfaceReference*, void*, cVisualEffect*) override {}

    int32_t mRefs = 1;
    int mSetups = 0;
};

constexpr uint64_t kMapKey = 0x5EED;
constexpr uint32_t kFloorId = 0xF1004;

class ParticleWorldTest : public EffectsFixture
{
protected:
    void SetUp() override
    {
        EffectsFixture::SetUp();
        Load();
        mMap.AddRef(); // the fixture's own reference: the map is a member
        mManager->RegisterMap(kMapKey, &mMap);
        mManager->RegisterSurface(kFloorId, 0, &mFloor);
        SeedRandom(99);
        mD.mRateCurve = {0.0f};
        mD.mLife[0] = mD.mLife[1] = 10.0f;
    }
    void TearDown() override
    {
        for (cParticles* c : mMade) {
            c->Detach();
            c->Release();
        }
        mMade.clear();
        mManager->RegisterMap(kMapKey, nullptr);
        mManager->RegisterSurface(kFloorId, 0, nullptr);
        EffectsFixture::TearDown();
    }

    // A component of the description attached to the default world, with the test's view.
    cParticles& Make()
    {
        auto* c = new cParticles(&mD, nullptr);
        c->AddRef();
        mMade.push_back(c);
        c->Attach(&World(), mManager, nullptr);
        c->SetView(&mView);
        c->Start(0);
        return *c;
    }
    // One particle at the point moving with the velocity; the component integrates by sub-steps.
    Particle& OneAt(cParticles& c, std::array<float, 3> p, std::array<float, 3> v)
    {
        EXPECT_TRUE(c.SetFloatParam(13, p.data(), 3));
        auto* particle = const_cast<Particle*>(c.Particles().Head());
        std::copy(v.begin(), v.end(), particle->mVelocity);
        return *particle;
    }

    ParticlesDescription mD;
    EffectViewData mView;
    cFlatMap mMap;
    cFloor mFloor;
    std::vector<cParticles*> mMade;
};

void ExpectNear3(const float* got, std::array<float, 3> want, const char* what, float tolerance = 1e-5f)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << what << " [" << i << "]";
}

// The walk's headings come from the table sine and the fast arc tangent.
constexpr float kWalkTolerance = 2e-3f;

} // namespace

TEST_F(ParticleWorldTest, EnvironmentVectorsAreWeighedAndTakenIntoSimulationSpace)
{
    mD.mEnvironmentWeight1 = 2.0f; // of (1, 0, 0)
    mD.mEnvironmentWeight2 = 3.0f; // of (0, 1, 0)
    mD.mForce = {0.0f, 0.0f, -1.0f};
    mView.mEnvironment[0][0] = 1.0f;
    mView.mEnvironment[1][1] = 1.0f;
    cParticles& c = Make();
    // The world is twice as large and turned a quarter about Z (X goes to Y): the world
    // direction (2, 3, 0) is (1, 1.5, 0) before the scale and (1.5, -1, 0) before the turn.
    Transform world;
    Matrix3 quarter;
    const float rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(rows, rows + 9, quarter.m);
    world.SetRotation(quarter);
    world.SetScale(2.0f);
    c.SetTransforms(Transform(), world);
    c.Update(0.1f, 0.0f, nullptr);
    ExpectNear3(c.Force(), {1.5f, -1.0f, -1.0f}, "force");
}

TEST_F(ParticleWorldTest, WorldScalesApplyToRatesAndToBurstsAboveTheMinimum)
{
    mView.mEmitScale = 0.5f;
    mView.mSizeScale = 2.0f;
    struct Case
    {
        uint64_t mFlags;
        float mKey0;
        int32_t mMinimumBurst;
        bool mScaled;
    } cases[] = {
        {0, 30.0f, 100, true},                 // rate mode: always
        {Flag::kInject, 30.0f, 20, true},      // a burst of 30 above the minimum of 20
        {Flag::kInject, 10.0f, 20, false},     // a burst of 10 keeps its size
        {Flag::kMaintain, 20.0f, 20, false},   // at the minimum: not below it
    };
    for (const Case& k : cases) {
        mD.mFlags = k.mFlags;
        mD.mRateCurve = {k.mKey0};
        mD.mLoopDuration = 100.0f; // one loop
        mView.mMinimumBurst = k.mMinimumBurst;
        cParticles& c = Make();
        c.Update(0.01f, 0.0f, nullptr);
        EXPECT_FLOAT_EQ(c.FrameEmitScale(), k.mScaled ? 0.5f : 1.0f) << k.mFlags << " " << k.mKey0;
        EXPECT_FLOAT_EQ(c.BirthSizeScale(), k.mScaled ? 2.0f : 1.0f) << k.mFlags << " " << k.mKey0;
    }
}

TEST_F(ParticleWorldTest, TheWorldsViewCarriesItsDensityAndSecondQualityValue)
{
    // Through the real world: the manager's settings reach the view the component reads.
    mManager->GetSettings()->mQuality.mDensity = 0.25f;
    mManager->GetSettings()->mQuality.mTuningValue = 3.0f;
    mManager->GetSettings()->mDirections.mSecond.mBase[0] = 1.0f;
    Frame();
    const EffectViewData* view = World().GetEffectView();
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(view->mEmitScale, 0.25f);
    EXPECT_FLOAT_EQ(view->mSizeScale, 3.0f);
    EXPECT_EQ(view->mMinimumBurst, 20);
    EXPECT_FLOAT_EQ(view->mFixedDirection[0], 1.0f);
    auto* c = new cParticles(&mD, nullptr);
    c->AddRef();
    mMade.push_back(c);
    c->Attach(&World(), mManager, nullptr);
    c->AttachDrawing(nullptr, view);
    c->Start(0);
    c->Update(0.01f, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(c->FrameEmitScale(), 0.25f);
    EXPECT_FLOAT_EQ(c->BirthSizeScale(), 3.0f);
}

TEST_F(ParticleWorldTest, MapsAreHeldReadyAndLetGo)
{
    mD.mCollideMapKey = mD.mEmitMapKey = mD.mColorMapKey = kMapKey;
    mMap.mWorld = true;
    {
        cParticles& c = Make();
        EXPECT_EQ(c.Map(cParticles::kCollideMap), &mMap);
        EXPECT_EQ(c.Map(cParticles::kColourMap), &mMap);
        EXPECT_TRUE(c.MapInWorldSpace(cParticles::kEmitMap));
        EXPECT_EQ(mMap.mUses, 3);
        c.Detach();
        EXPECT_EQ(mMap.mUses, 0);
        EXPECT_EQ(c.Map(cParticles::kEmitMap), nullptr);
    }
    // An unknown key holds nothing.
    mD.mEmitMapKey = 0x0BAD;
    cParticles& other = Make();
    EXPECT_EQ(other.Map(cParticles::kEmitMap), nullptr);
    EXPECT_EQ(other.Map(cParticles::kCollideMap), &mMap);
}

TEST_F(ParticleWorldTest, EmissionByTheEmitMapsValue)
{
    mD.mEmitMapKey = kMapKey;
    mD.mMapValue[0] = 1.0f, mD.mMapValue[1] = 2.0f;
    mD.mSourceBoxMin = {0.0f, 0.0f, 0.5f};
    mD.mSourceBoxMax = {0.0f, 0.0f, 0.5f};
    struct Case
    {
        uint64_t mFlags;
        float mValue;
        bool mBorn;
    } cases[] = {
        {Flag::kMapValueRange, 1.5f, true},
        {Flag::kMapValueRange, 2.5f, false},
        {Flag::kMapValueChance, 0.0f, false}, // a random number is never below 0
        {Flag::kMapValueChance, 1.0f, true},  // always below 1
        // With the range test the chance is not asked: a value of 1.5 in range is taken, and
        // 0.9 outside it is refused although it would pass most draws.
        {Flag::kMapValueRange | Flag::kMapValueChance, 1.5f, true},
        {Flag::kMapValueRange | Flag::kMapValueChance, 0.9f, false},
    };
    for (const Case& k : cases) {
        mD.mFlags = k.mFlags;
        mMap.mValue = k.mValue;
        cParticles& c = Make();
        float p[3] = {0.0f, 0.0f, 0.5f};
        EXPECT_EQ(c.EmitOnMap(p), k.mBorn) << k.mFlags << " " << k.mValue;
    }
    // Outside the map: no particle.
    mD.mFlags = Flag::kMapValueRange;
    mMap.mValue = 1.5f;
    mMap.mExtent = -1.0f;
    cParticles& outside = Make();
    float p[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_FALSE(outside.EmitOnMap(p));
}

TEST_F(ParticleWorldTest, MapHeightEmissionInWorldSpace)
{
    // The emit map works in world space: it is asked at the emitter's world position, and the
    // height it gives (4, plus the box's z of 0.5) comes back into emitter space.
    mD.mFlags = Flag::kMapEmitHeight;
    mD.mEmitMapKey = kMapKey;
    mD.mSourceBoxMin = mD.mSourceBoxMax = {0.0f, 0.0f, 0.5f};
    mD.mRateCurve = {20.0f};
    mMap.mValue = 4.0f;
    mMap.mWorld = true;
    cParticles& c = Make();
    Transform emitter, world;
    const float e[3] = {1.0f, 0.0f, 0.0f}, w[3] = {10.0f, 20.0f, 1.0f};
    emitter.SetPosition(e);
    world.SetPosition(w);
    c.SetTransforms(emitter, world);
    c.Update(0.1f, 0.0f, nullptr);
    ASSERT_GT(c.Particles().Count(), 0);
    ASSERT_FALSE(mMap.mAsked.empty());
    EXPECT_FLOAT_EQ(mMap.mAsked[0][0], 11.0f);
    EXPECT_FLOAT_EQ(mMap.mAsked[0][1], 20.0f);
    // World height 4.5 is 3.5 in simulation space (the world lifts by 1).
    for (const Particle* p = c.Particles().Head(); p; p = p->mNext)
        EXPECT_NEAR(p->mPosition[2], 3.5f, 1e-4f);
}

TEST_F(ParticleWorldTest, ColourMapTintsColourAndAlphaAtBirth)
{
    mD.mColorMapKey = kMapKey;
    const float tint[4] = {0.5f, 0.25f, 2.0f, 0.75f};
    std::copy(tint, tint + 4, mMap.mColour);
    cParticles& c = Make();
    const float at[3] = {0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(c.SetFloatParam(13, at, 3));
    const Particle* p = c.Particles().Head();
    ASSERT_NE(p, nullptr);
    ExpectNear3(p->mColor, {0.5f, 0.25f, 2.0f}, "colour");
    EXPECT_FLOAT_EQ(p->mAlpha, 0.75f);
    // Outside the colour map the factors stay.
    mMap.mExtent = -1.0f;
    cParticles& outside = Make();
    ASSERT_TRUE(outside.SetFloatParam(13, at, 3));
    ExpectNear3(outside.Particles().Head()->mColor, {1.0f, 1.0f, 1.0f}, "untinted");
}

TEST_F(ParticleWorldTest, CollideMapResponses)
{
    // One sub-step of 0.05 s from z = 0.5 with velocity (1, 0, -3): the particle comes to
    // (0.05, 0, 0.35) before the map answers. The map is 2 high with the normal up and the
    // vector (0, 4, 0); mapStrength 0.5 and the parameter 1.
    struct Case
    {
        const char* mName;
        uint64_t mFlags;
        float mBounce, mKillChance, mFloor, mRepelHeight;
        float mHeight;
        bool mLives;
        std::array<float, 3> mPosition, mVelocity;
    } cases[] = {
        {"bounce", 0, 1.0f, 0.0f, -1e9f, 0.0f, 2.0f, true, {0.05f, 0.0f, 2.0f}, {1.0f, 0.0f, 3.0f}},
        {"half bounce", 0, 0.5f, 0.0f, -1e9f, 0.0f, 2.0f, true, {0.05f, 0.0f, 2.0f}, {1.0f, 0.0f, 1.5f}},
        {"above: no bounce", 0, 1.0f, 0.0f, -1e9f, 0.0f, 0.0f, true, {0.05f, 0.0f, 0.35f}, {1.0f, 0.0f, -3.0f}},
        {"killed", 0, 1.0f, 1.0f, -1e9f, 0.0f, 2.0f, false, {}, {}},
        {"slide", 0, 0.0f, 0.0f, -1e9f, 0.0f, 2.0f, true, {0.05f, 0.0f, 2.0f}, {1.0f, 0.0f, 0.0f}},
        {"slide kept on", Flag::kMapSlide, 0.0f, 0.0f, -1e9f, 0.0f, 0.0f, true, {0.05f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"advect", Flag::kMapAdvect, 0.0f, 0.0f, -1e9f, 0.0f, -5.0f, true, {0.05f, 0.0f, 0.35f}, {0.0f, 2.0f, 0.0f}},
        {"force", Flag::kMapForce, 0.0f, 0.0f, -1e9f, 0.0f, -5.0f, true, {0.05f, 0.0f, 0.35f}, {1.0f, 0.1f, -3.0f}},
        // Repel: clearance 0.35 - 0 = 0.35 inside a height of 1.35: the push is
        // (1.35 - 0.35)^2 x 0.5 x 0.05 = 0.025 up (vertical weight 1).
        {"repel", Flag::kMapRepel, 0.0f, 0.0f, -1e9f, 1.35f, 0.0f, true, {0.05f, 0.0f, 0.35f}, {1.0f, 0.0f, -2.975f}},
        {"below the floor", Flag::kMapRepel, 0.0f, 0.0f, -1.0f, 1.0f, 2.0f, false, {}, {}},
    };
    mD.mPhysicsMode = 1;
    mD.mCollideMapKey = kMapKey;
    mD.mMapStrength = 0.5f;
    mD.mMapRepelVertical = 1.0f;
    mMap.mVector[1] = 4.0f;
    for (const Case& k : cases) {
        mD.mFlags = k.mFlags;
        mD.mMapBounce = k.mBounce;
        mD.mMapKillChance = k.mKillChance;
        mD.mMapFloor = k.mFloor;
        mD.mMapRepelHeight = k.mRepelHeight;
        mMap.mValue = k.mHeight;
        cParticles& c = Make();
        OneAt(c, {0.0f, 0.0f, 0.5f}, {1.0f, 0.0f, -3.0f});
        c.Update(0.05f, 0.0f, nullptr);
        ASSERT_EQ(c.Particles().Count(), k.mLives ? 1 : 0) << k.mName;
        if (!k.mLives)
            continue;
        ExpectNear3(c.Particles().Head()->mPosition, k.mPosition, k.mName);
        ExpectNear3(c.Particles().Head()->mVelocity, k.mVelocity, k.mName);
    }
}

TEST_F(ParticleWorldTest, OutsideTheCollideMapLivesUnlessBit17)
{
    mD.mPhysicsMode = 1;
    mD.mCollideMapKey = kMapKey;
    mMap.mExtent = -1.0f;
    for (bool kill : {false, true}) {
        mD.mFlags = 0;
        if (kill)
            mD.mFlags = Flag::kKillOutsideMap;
        cParticles& c = Make();
        OneAt(c, {0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f});
        c.Update(0.05f, 0.0f, nullptr);
        EXPECT_EQ(c.Particles().Count(), kill ? 0 : 1);
    }
}

TEST_F(ParticleWorldTest, BirthsArePutOnEmissionSurfacesWithTheirOffset)
{
    SurfaceReference stick;
    stick.mFlags = 0x2; // sticks: takes part in emission
    stick.mSurfaceKey = kFloorId;
    stick.mValue = 0.25f;
    mD.mSurfaces = {stick};
    mD.mSourceBoxMin = mD.mSourceBoxMax = {1.0f, 2.0f, 3.0f};
    cParticles& c = Make();
    ASSERT_EQ(c.SurfaceBindings().size(), 1u);
    EXPECT_TRUE(c.SurfacesActive());
    const float at[3] = {1.0f, 2.0f, 3.0f};
    ASSERT_TRUE(c.SetFloatParam(6, at, 3)); // one birth through the sampling
    ExpectNear3(c.Particles().Head()->mPosition, {1.0f, 2.0f, 0.25f}, "on the floor");
    // A bounce-only reference does not take part in emission.
    stick.mFlags = 0x1;
    mD.mSurfaces = {stick};
    cParticles& bounce = Make();
    EXPECT_FALSE(bounce.SurfacesActive());
    ASSERT_TRUE(bounce.SetFloatParam(6, at, 3));
    ExpectNear3(bounce.Particles().Head()->mPosition, {1.0f, 2.0f, 3.0f}, "in the box");
}

TEST_F(ParticleWorldTest, SurfacesBindOnceAndAgainAfterAMove)
{
    SurfaceReference floor;
    floor.mFlags = 0x1;
    floor.mSurfaceKey = kFloorId;
    mD.mSurfaces = {floor};
    cParticles& c = Make();
    c.Update(0.05f, 0.0f, nullptr);
    c.Update(0.05f, 0.0f, nullptr);
    EXPECT_EQ(mFloor.mSetups, 1);
    Transform moved;
    const float p[3] = {0.0f, 0.0f, 1.0f};
    moved.SetPosition(p);
    c.SetTransforms(moved, Transform());
    EXPECT_FALSE(c.SurfacesBound());
    c.Update(0.05f, 0.0f, nullptr);
    EXPECT_EQ(mFloor.mSetups, 2);
}

TEST_F(ParticleWorldTest, SurfaceCollisionInTheSubSteps)
{
    // Bounce with restitution 0.5 and the whole tangent kept: from (0, 0, 0.1) at (1, 0, -3)
    // the step of 0.05 s goes below the floor; the normal part turns into 1.5 up.
    SurfaceReference floor;
    floor.mFlags = 0x1;
    floor.mSurfaceKey = kFloorId;
    floor.mBounce = 0.5f;
    floor.mTangentialRetention = 1.0f;
    mD.mSurfaces = {floor};
    mD.mPhysicsMode = 1;
    for (bool collide : {false, true}) {
        mD.mFlags = 0;
        if (collide)
            mD.mFlags = Flag::kCollideSurfaces;
        cParticles& c = Make();
        OneAt(c, {0.0f, 0.0f, 0.1f}, {1.0f, 0.0f, -3.0f});
        c.Update(0.05f, 0.0f, nullptr);
        const Particle* p = c.Particles().Head();
        ASSERT_NE(p, nullptr);
        if (collide) {
            ExpectNear3(p->mPosition, {0.05f, 0.0f, 0.0f}, "at the floor");
            ExpectNear3(p->mVelocity, {1.0f, 0.0f, 1.5f}, "bounced");
        } else {
            ExpectNear3(p->mPosition, {0.05f, 0.0f, -0.05f}, "through");
        }
    }
    // A kill probability of 1 kills at the contact.
    mD.mFlags = Flag::kCollideSurfaces;
    mD.mSurfaces[0].mKillProbability = 1.0f;
    cParticles& c = Make();
    OneAt(c, {0.0f, 0.0f, 0.1f}, {1.0f, 0.0f, -3.0f});
    c.Update(0.05f, 0.0f, nullptr);
    EXPECT_EQ(c.Particles().Count(), 0);
}

TEST_F(ParticleWorldTest, RandomWalkPushesTheForceAndTurnsOnItsTimer)
{
    mD.mFlags = Flag::kRandomWalk;
    mD.mWalk.mTurnDelay[0] = mD.mWalk.mTurnDelay[1] = 0.5f;
    mD.mWalk.mStrength[0] = mD.mWalk.mStrength[1] = 2.0f;
    mD.mWalk.mTurnVariation = 0.0f;
    mD.mWalk.mTurnList = {0.25f}; // a quarter turn at each step, held
    mD.mWalk.mListMode = 1;
    mD.mEmitDirMin = mD.mEmitDirMax = {1.0f, 0.0f, 0.0f};
    cParticles& c = Make();
    // Started along X with a first step: a quarter turn, heading Y, stride 2, timer 0.5.
    EXPECT_FLOAT_EQ(c.Walk().mTimer, 0.5f);
    c.Update(0.1f, 0.0f, nullptr);
    ExpectNear3(c.Force(), {0.0f, 2.0f, 0.0f}, "first heading", kWalkTolerance);
    // 0.4 s more: the timer reaches 0 and the walk turns again, to -X.
    c.Update(0.4f, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(c.Walk().mTimer, 0.5f);
    c.Update(0.1f, 0.0f, nullptr);
    ExpectNear3(c.Force(), {-2.0f, 0.0f, 0.0f}, "second heading", kWalkTolerance);
}

TEST_F(ParticleWorldTest, AWalkWithoutTurnDelayTurnsOncePerUpdate)
{
    mD.mFlags = Flag::kRandomWalk;
    mD.mWalk.mTurnDelay[0] = mD.mWalk.mTurnDelay[1] = 0.0f;
    mD.mWalk.mTurnVariation = 0.0f;
    mD.mWalk.mTurnList = {0.25f};
    mD.mWalk.mListMode = 0; // the list loops
    mD.mWalk.mStrength[0] = mD.mWalk.mStrength[1] = 1.0f;
    mD.mEmitDirMin = mD.mEmitDirMax = {1.0f, 0.0f, 0.0f};
    cParticles& c = Make();
    // Heading Y after the start; each update ends with one more quarter turn.
    const std::array<float, 3> headings[] = {{0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    for (const std::array<float, 3>& h : headings) {
        c.Update(0.1f, 0.0f, nullptr);
        ExpectNear3(c.Force(), h, "heading", kWalkTolerance);
    }
}

TEST_F(ParticleWorldTest, ANewDescriptionGivesTheWalkItsTurnList)
{
    mD.mFlags = Flag::kRandomWalk;
    mD.mWalk.mTurnList = {0.25f, 0.25f};
    cParticles& c = Make();
    ASSERT_EQ(c.Walk().mList, mD.mWalk.mTurnList.data());
    // Live editing: the walk turns by the new description's list, never the old one's.
    ParticlesDescription edited = mD;
    edited.mWalk.mTurnList = {0.5f};
    c.SetDescription(&edited);
    EXPECT_EQ(c.Walk().mList, edited.mWalk.mTurnList.data());
    EXPECT_EQ(c.Walk().mListLength, 1u);
    EXPECT_EQ(c.Walk().mListIndex, 0u);
    c.SetDescription(&mD); // back to the fixture's before it goes
}

namespace
{

// What the motion callback was handed, and its answer: the particle moved by (1, 2, 3), its
// alpha halved.
struct MotionCall
{
    EffectParticle mParticle;
    float mElapsed = 0.0f;
    uint32_t mFlags = 0;
    float mShell = 0.0f;
    float mLocal[3] = {};
    float mBoxMaximum[3] = {};
    bool mHeights = false;
    bool mColours = false;
    bool mHeightsInWorld = false;
};
std::vector<MotionCall>& MotionCalls()
{
    static std::vector<MotionCall> calls;
    return calls;
}
bool RecordingMotion(EffectParticle& particle, float elapsed, const EffectDescription& description,
                     const EffectInstance& instance)
{
    MotionCall call;
    call.mParticle = particle;
    call.mElapsed = elapsed;
    call.mFlags = description.mFlags;
    call.mShell = description.mShell;
    std::copy(instance.mLocal.mPosition, instance.mLocal.mPosition + 3, call.mLocal);
    std::copy(instance.mBoxMaximum, instance.mBoxMaximum + 3, call.mBoxMaximum);
    call.mHeights = instance.mHeightSource != nullptr;
    call.mColours = instance.mColorSource != nullptr;
    call.mHeightsInWorld = instance.mHeightInWorldSpace;
    MotionCalls().push_back(call);
    for (int i = 0; i < 3; ++i)
        particle.mPosition[i] += float(i + 1);
    particle.mAlpha *= 0.5f;
    particle.mAge += elapsed;
    return particle.mAge < particle.mLifetime;
}

} // namespace

TEST_F(ParticleWorldTest, GameModesAreTheManagersMotionCallbacks)
{
    MotionCalls().clear();
    mManager->SetParticleMotionCallback(1, &RecordingMotion); // mode 4
    mD.mPhysicsMode = 4;
    mD.mFlags = Flag::kEllipsoidSource;
    mD.mSourceRadius = 0.5f;
    mD.mSourceBoxMin = {-1.0f, -1.0f, 0.0f};
    mD.mSourceBoxMax = {1.0f, 2.0f, 3.0f};
    mD.mEmitMapKey = kMapKey;
    mMap.mWorld = true;
    cParticles& c = Make();
    Transform emitter;
    const float at[3] = {5.0f, 6.0f, 7.0f};
    emitter.SetPosition(at);
    c.SetTransforms(emitter, Transform());
    Particle& p = OneAt(c, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
    p.mAlpha = 0.8f;
    p.mLife = 1.0f;
    c.Update(0.25f, 0.0f, nullptr);
    ASSERT_EQ(MotionCalls().size(), 1u);
    const MotionCall& call = MotionCalls()[0];
    EXPECT_EQ(call.mElapsed, 0.25f);
    EXPECT_EQ(call.mParticle.mAge, 0.0f);
    EXPECT_EQ(call.mParticle.mLifetime, 1.0f);
    EXPECT_EQ(call.mParticle.mPosition[2], 1.0f);
    EXPECT_EQ(call.mFlags & 0x10u, 0x10u); // the ellipsoid bit
    EXPECT_EQ(call.mShell, 0.5f);
    ExpectNear3(call.mLocal, {5.0f, 6.0f, 7.0f}, "the emitter's place");
    ExpectNear3(call.mBoxMaximum, {1.0f, 2.0f, 3.0f}, "the source box");
    EXPECT_TRUE(call.mHeights);
    EXPECT_TRUE(call.mHeightsInWorld);
    EXPECT_FALSE(call.mColours);
    // What the callback did comes back; no built-in integration on top.
    ASSERT_EQ(c.Particles().Count(), 1);
    ExpectNear3(c.Particles().Head()->mPosition, {1.0f, 2.0f, 4.0f}, "moved by the callback");
    EXPECT_FLOAT_EQ(c.Particles().Head()->mAlpha, 0.4f);
    EXPECT_FLOAT_EQ(c.Particles().Head()->mAge, 0.25f);
    // Its false kills: three more quarter seconds reach the life.
    for (int i = 0; i < 3; ++i)
        c.Update(0.25f, 0.0f, nullptr);
    EXPECT_EQ(c.Particles().Count(), 0);
    // Without a callback in the slot, mode 4 integrates as mode 0.
    mManager->SetParticleMotionCallback(1, nullptr);
    cParticles& plain = Make();
    OneAt(plain, {0.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 0.0f});
    plain.Update(0.5f, 0.0f, nullptr);
    ExpectNear3(plain.Particles().Head()->mPosition, {1.0f, 0.0f, 1.0f}, "integrated");
}

TEST_F(ParticleWorldTest, TheKernelsBoxWrapMovesRealParticles)
{
    // The kernel's box wrap, as the framework installs it: a particle that left the source box
    // (0..1 on every axis around the emitter at the origin) comes back in by whole box sizes.
    mManager->SetParticleMotionCallback(0, &BoxWrapMotion); // mode 3
    mD.mPhysicsMode = 3;
    mD.mSourceBoxMin = {0.0f, 0.0f, 0.0f};
    mD.mSourceBoxMax = {1.0f, 1.0f, 1.0f};
    cParticles& c = Make();
    c.SetTransforms(Transform(), Transform());
    Particle& p = OneAt(c, {2.5f, 0.5f, -0.25f}, {0.0f, 0.0f, 0.0f});
    p.mAlpha = 0.2f;
    c.Update(0.1f, 0.0f, nullptr);
    ASSERT_EQ(c.Particles().Count(), 1);
    ExpectNear3(c.Particles().Head()->mPosition, {0.5f, 0.5f, 0.75f}, "wrapped");
    EXPECT_FLOAT_EQ(c.Particles().Head()->mAlpha, 1.0f);
    mManager->SetParticleMotionCallback(0, nullptr);
}

} // namespace Plexa

#include "effects/components/MetaParticles.h"

#include "effects/IMapInfo.h"
#include "effects/core/EffectMaths.h"
#include "effects/world/tests/support/EffectsWorldFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <vector>

namespace Plexa
{
namespace
{

using PlexaTest::EffectsFixture;

// The registry row the fixture borrows for its child component; TearDown empties it again.
constexpr uint32_t kChildType = 41;

// A child component that keeps what its particle gives it.
class cChild final : public IComponent
{
public:
    // The children alive now. The constructor adds and the destructor removes, so an entry left at
    // the end of a test is a child whose reference was never given back.
    static std::vector<cChild*>& Live()
    {
        static std::vector<cChild*> live;
        return live;
    }
    cChild() { Live().push_back(this); }

    void Start(int32_t) override { mActive = true; }
    void Stop(int32_t hard) override
    {
        mStops.push_back(hard);
        mActive = false;
    }
    bool IsActive() const override { return mActive; }
    void Detach() override { ++mDetaches; }
    void Update(float, float, FrameStatistics*) override { ++mUpdates; }
    void SetTransforms(const Transform& local, const Transform& parent) override
    {
        mLocal.Copy(local);
        mParent.Copy(parent);
    }
    // Keeps alpha (kind 4) and colour (kind 5); other kinds are accepted and dropped. The fields
    // start at -1, which no test expects, so a value that was never sent stands out.
    bool SetFloatParam(int32_t kind, const float* values, int32_t count) override
    {
        if (kind == 4)
            mAlpha = values[0];
        if (kind == 5 && count >= 3)
            std::copy(values, values + 3, mColour);
        return true;
    }
    bool SetIntParam(int32_t kind, const int32_t* values, int32_t) override
    {
        // Calls are kept in order and with repeats, so a test can compare the whole history and
        // not just the last value.
        mInts.push_back({kind, values[0]});
        return true;
    }

    bool mActive = false;
    int mDetaches = 0;
    int mUpdates = 0;
    std::vector<int32_t> mStops;
    Transform mLocal;
    Transform mParent;
    float mAlpha = -1.0f;
    float mColour[3] = {-1.0f, -1.0f, -1.0f};
    std::vector<std::pair<int32_t, int32_t>> mInts;

private:
    // Private, so a child cannot be deleted directly or live on the stack; it goes away through
    // its reference count and leaves the live list then.
    ~cChild() override { std::erase(Live(), this); }
};

IComponent* CreateChild(cDescription*)
{
    auto* child = new cChild();
    // The caller receives one reference and has to release it.
    child->AddRef();
    return child;
}

// A map of one height and value everywhere inside |x|, |y| <= mExtent; the points asked are kept.
class cFlatMap final : public IMapInfo
{
public:
    void GetBounds(float out[6]) const override
    {
        out[0] = out[2] = -mExtent, out[1] = out[3] = mExtent, out[4] = out[5] = 0.0f;
    }
    bool Contains(float x, float y) const override
    {
        // Noted before the bounds test, so points outside the map are recorded too.
        mAsked.push_back({x, y});
        // A negative extent makes this false for any point, which gives a test a map that covers
        // nothing.
        return std::fabs(x) <= mExtent && std::fabs(y) <= mExtent;
    }
    bool GetFlag() const override { return false; }
    float SampleValue(const float*) const override { return mValue; }

    float mExtent = 1000.0f;
    float mValue = 0.0f;
    mutable std::vector<std::array<float, 2>> mAsked;
};

// A surface with per-particle data: its Setup and InitAux calls are counted.
class cSlotSurface final : public ISurface
{
public:
    int32_t AddRef() override { return ++mRefs; }
    // Counts but never deletes, since the surface is a member of the fixture.
    int32_t Release() override { return --mRefs; }
    // The floor z = 0 when mProject is set.
    bool Collide(float, const float*, float* pos, float* normal, void*, void*) override
    {
        // A position on the floor is no hit; the particle has to be below z = 0. Returning false
        // leaves position and normal untouched.
        if (!mProject || pos[2] >= 0.0f)
            return false;
        pos[2] = 0.0f;
        normal[0] = normal[1] = 0.0f, normal[2] = 1.0f;
        return true;
    }
    float Distance(const float*, void*, void*) override { return 0.0f; }
    // With mProject: the point straight below on z = 0, the normal up and a quarter turn about Z.
    bool ClosestPoint(const float* pos, float* out, float* normal, float* orientation, void*, void*) override
    {
        if (!mProject)
            return false;
        out[0] = pos[0], out[1] = pos[1], out[2] = 0.0f;
        normal[0] = normal[1] = 0.0f, normal[2] = 1.0f;
        // The orientation may be null, when the caller wants none. 0.7071 is the sine and cosine
        // of 45 degrees, half of the quarter turn, as a quaternion needs.
        if (orientation)
            orientation[0] = 0.0f, orientation[1] = 0.0f, orientation[2] = 0.70710678f, orientation[3] = 0.70710678f;
        return true;
    }
    bool Slide(const float*, float*, float*, float*, void*, void*) override { return false; }
    int32_t DataSize() const override { return 4; }
    void Setup(const SurfaceReference*, const Transform*, const Transform*, void*) override { ++mSetups; }
    // Eight bytes for each particle, the number behind the slot and state sizes in the tests: one
    // particle takes 8 bytes, two take 16.
    int32_t AuxSize() const override { return 8; }
    // The address shows which slot a newborn particle was given, so reuse of a slot appears as the
    // same address twice.
    void InitAux(const SurfaceReference*, void* aux, cVisualEffect*) override { mAux.push_back(aux); }

    int32_t mRefs = 1;
    bool mProject = false;
    int mSetups = 0;
    std::vector<void*> mAux;
};

constexpr uint32_t kSurfaceId = 0x51A7;
constexpr uint64_t kMapKey = 0x1234;

class MetaParticlesTest : public EffectsFixture
{
protected:
    // The base comes first because it makes the collection and the world used here. The child
    // factory and the descriptions are in place before Load.
    void SetUp() override
    {
        EffectsFixture::SetUp();
        RegisterMetaParticlesType();
        ComponentTypes()[kChildType].createInstance = &CreateChild;
        mChildIndex = mCollection->AddDescription(kChildType, new PlexaTest::cRecordingDescription(100));
        mOtherChildIndex = mCollection->AddDescription(kChildType, new PlexaTest::cRecordingDescription(101));
        mDeathEffect = AddEffect("death", EffectRecord{});
        for (int i = 0; i < 2; ++i) {
            mMeta[i] = new MetaParticlesDescription();
            mMeta[i]->mChildType = kChildType;
            mMeta[i]->mChildIndex = mChildIndex;
            // A life of 100 s outlasts the time any test runs, so particles die of age just where
            // a test shortens it.
            mMeta[i]->mLife[0] = mMeta[i]->mLife[1] = 100.0f;
            mMetaIndex[i] = mCollection->AddDescription(MetaParticlesDescription::kComponentType, mMeta[i]);
        }
        Load();
        mManager->RegisterSurface(kSurfaceId, 0, &mSurface);
        mMap.AddRef(); // the fixture's own reference: the map is a member
        mManager->RegisterMap(kMapKey, &mMap);
        // A fixed seed makes the random births, and with them the counted shares, the same on each
        // run.
        SeedRandom(4321);
    }
    void TearDown() override
    {
        // Runtimes go first, while surface and map are still registered, and their children go
        // with them; the check for live children below depends on that.
        for (cMetaParticlesRuntime* runtime : mMade)
            runtime->Release();
        mMade.clear();
        mManager->RegisterSurface(kSurfaceId, 0, nullptr);
        mManager->RegisterMap(kMapKey, nullptr);
        EXPECT_TRUE(cChild::Live().empty());
        // Emptied even after a failed check, so that a leaked child does not fail the next test as
        // well.
        cChild::Live().clear();
        ComponentTypes()[kChildType] = ComponentTypeRegistration{};
        EffectsFixture::TearDown();
    }

    // The description the runtime works from, not a copy: tests change rates and lifetimes between
    // updates and the runtime follows.
    MetaParticlesDescription& D(int i = 0) { return *mMeta[i]; }
    // Replaces all 64 bits. A call after OneAt therefore has to name kMaintain again, or the
    // particle is no longer maintained. The high word takes the second set of flags.
    void Flags(uint32_t low, uint32_t high = 0, int i = 0) { D(i).mFlags = uint64_t(high) << 32 | low; }
    // The runtime of description i, attached to the world and placed at the origin.
    cMetaParticlesRuntime& Make(int i = 0)
    {
        auto* runtime = static_cast<cMetaParticlesRuntime*>(
            World().CreateComponent(MetaParticlesDescription::kComponentType, mMetaIndex[i], 0, nullptr));
        EXPECT_NE(runtime, nullptr);
        // The fixture owns the reference until TearDown, so runtimes made in a loop stay alive
        // together and share the edited description.
        mMade.push_back(runtime);
        runtime->SetTransforms(Transform(), Transform());
        return *runtime;
    }
    // Maintains one motionless particle at the point.
    void OneAt(float x, float y, float z, int i = 0)
    {
        // Clears the other flags of the description, so further flags are set after this call.
        // Under kMaintain the rate of 1 is a number of particles to keep alive, and a source box
        // of no size fixes the place.
        Flags(cMetaParticlesRuntime::kMaintain, 0, i);
        D(i).mRateCurve = {1.0f};
        D(i).mSourceBoxMin = D(i).mSourceBoxMax = {x, y, z};
    }
    static MetaParticle& First(cMetaParticlesRuntime& runtime)
    {
        // The cast lets tests write velocity or spin by hand. The list must not be empty, and the
        // front holds the newest particle.
        return *const_cast<MetaParticle*>(runtime.Particles().Head());
    }
    static cChild& ChildOf(const MetaParticle& p) { return *static_cast<cChild*>(p.mChild); }
    static void Run(cMetaParticlesRuntime& runtime, float seconds, float dt)
    {
        // The half step of slack keeps rounding in t from adding or losing an update: 0.6 s in
        // steps of 0.1 gives six.
        for (float t = 0.0f; t + dt * 0.5f < seconds; t += dt)
            runtime.Update(dt, 0.0f, nullptr);
    }
    void BindSurface(int i = 0, uint32_t flags = 0, float offset = 0.0f)
    {
        SurfaceReference reference;
        reference.mFlags = flags;
        reference.mValue = offset;
        reference.mSurfaceKey = kSurfaceId;
        // Replaces the whole list with one reference. The tests call this before Make, since the
        // runtime binds its surfaces when it gets the description.
        D(i).mSurfaces = {reference};
    }

    MetaParticlesDescription* mMeta[2] = {};
    int32_t mMetaIndex[2] = {};
    int32_t mChildIndex = -1;
    int32_t mOtherChildIndex = -1;
    int32_t mDeathEffect = -1;
    cSlotSurface mSurface;
    cFlatMap mMap;
    std::vector<cMetaParticlesRuntime*> mMade;
};

TEST_F(MetaParticlesTest, StartsThatDoNothing)
{
    struct Case
    {
        int32_t mLoopCount;
        uint32_t mFlags;
        int32_t mChildIndex;
        int32_t mPreroll;
        bool mRuns;
    };
    const Case cases[] = {
        {3, 0, 0, 1, false},
        {3, cMetaParticlesRuntime::kHoldLastLoop, 0, 1, true},
        {3, cMetaParticlesRuntime::kFirstLoopOnly, 0, 1, true},
        {0, 0, 0, 1, true},
        {3, 0, 0, 0, true},
        {0, 0, -1, 0, false}, // no child: never starts
    };
    for (const Case& c : cases) {
        D().mLoopCount = c.mLoopCount;
        Flags(c.mFlags);
        D().mChildIndex = c.mChildIndex < 0 ? -1 : mChildIndex;
        cMetaParticlesRuntime& runtime = Make();
        runtime.Start(c.mPreroll);
        EXPECT_EQ(runtime.IsActive(), c.mRuns) << c.mLoopCount << " " << c.mFlags << " " << c.mChildIndex;
    }
}

TEST_F(MetaParticlesTest, TheSecondFlagChoosesWhichDyingParticlesAreHandedOn)
{
    struct Case
    {
        uint32_t mSecond;
        float mLife;
        bool mHanded;
    };
    // Life 0.2 ends before the loop boundary at 0.5, which kills (early) the longer lived.
    const Case cases[] = {
        {0, 0.2f, true},
        {0, 10.0f, false},
        {cMetaParticlesRuntime::kHandOverKilled, 0.2f, false},
        {cMetaParticlesRuntime::kHandOverKilled, 10.0f, true},
        {cMetaParticlesRuntime::kHandOverAll, 10.0f, true},
    };
    for (const Case& c : cases) {
        Flags(cMetaParticlesRuntime::kInject | cMetaParticlesRuntime::kKillAtLoop, c.mSecond);
        D().mRateCurve = {1.0f};
        // With a life of 0.2 the particle dies of age before the boundary, with 10 it is still
        // alive at 0.5 and is killed there. The two lives thus separate the two kinds of death.
        D().mLoopDuration = 0.5f;
        D().mLife[0] = D().mLife[1] = c.mLife;
        cMetaParticlesRuntime& a = Make(0);
        cMetaParticlesRuntime& b = Make(1);
        a.SetPartner(&b);
        EXPECT_TRUE(b.IsSequenceMember());
        a.Start(0);
        Run(a, 0.6f, 0.1f);
        EXPECT_EQ(b.Particles().Count() > 0, c.mHanded) << c.mSecond << " " << c.mLife;
        // The second runtime is never started by the test; receiving a particle is what makes it
        // run.
        EXPECT_EQ(b.IsActive(), c.mHanded);
        if (c.mHanded) {
            // A handed particle starts a new life in the next component, keeping its child.
            EXPECT_LT(First(b).mAge, 0.2f);
            EXPECT_NE(First(b).mChild, nullptr);
        }
    }
}

TEST_F(MetaParticlesTest, ASoftStopOfTheLastMemberEndsTheChainOnceItsParticlesAreGone)
{
    Flags(cMetaParticlesRuntime::kInject);
    D().mLoopCount = 1;
    D().mLife[0] = D().mLife[1] = 0.3f;
    D(1).mLife[0] = D(1).mLife[1] = 0.4f;
    cMetaParticlesRuntime& a = Make(0);
    cMetaParticlesRuntime& b = Make(1);
    a.SetPartner(&b);
    a.Start(0);
    Run(a, 0.4f, 0.1f); // the loop count ends the first; its particle went on at 0.3
    EXPECT_FALSE(a.IsActive());
    ASSERT_TRUE(b.IsActive());
    ASSERT_GT(b.Particles().Count(), 0);
    // A soft stop must wait for the particle that arrived at 0.3 s. It has a life of 0.4 in this
    // runtime, so the 0.5 s run below outlasts it.
    b.Stop(0);
    EXPECT_TRUE(b.IsActive());
    Run(b, 0.5f, 0.1f);
    EXPECT_EQ(b.Particles().Count(), 0);
    EXPECT_FALSE(b.IsActive());
}

TEST_F(MetaParticlesTest, ASelectedFrameIsKeptForLaterChildrenOnly)
{
    Flags(cMetaParticlesRuntime::kMaintain);
    D().mRateCurve = {1.0f};
    cMetaParticlesRuntime& runtime = Make();
    runtime.Start(0);
    runtime.Update(0.0f, 0.0f, nullptr);
    cChild& first = ChildOf(First(runtime));
    const int32_t frame = 7;
    // Kind 2 is accepted but not passed to the child that already lives, while kind 0 below
    // reaches it at once. Both are kept for children born later.
    EXPECT_TRUE(runtime.SetIntParam(2, &frame, 1));
    EXPECT_TRUE(first.mInts.empty());
    const int32_t model = 9;
    EXPECT_TRUE(runtime.SetIntParam(0, &model, 1));
    EXPECT_EQ(first.mInts, (std::vector<std::pair<int32_t, int32_t>>{{0, 9}}));
    // Raising the maintained number from 1 to 2 makes the next update give birth even though no
    // time passes.
    D().mRateCurve = {2.0f};
    runtime.Update(0.0f, 0.0f, nullptr);
    cChild& second = ChildOf(First(runtime)); // new particles go to the front
    ASSERT_NE(&second, &first);
    EXPECT_EQ(second.mInts, (std::vector<std::pair<int32_t, int32_t>>{{0, 9}, {2, 7}}));
}

TEST_F(MetaParticlesTest, ARetiredParticlesSurfaceSlotGoesToTheNextBirth)
{
    OneAt(0, 0, 0);
    D().mLife[0] = D().mLife[1] = 0.25f;
    BindSurface();
    cMetaParticlesRuntime& runtime = Make();
    // The slot size comes from AuxSize of the bound surface.
    ASSERT_EQ(runtime.SurfaceSlotSize(), 8);
    runtime.Start(0);
    runtime.Update(0.0f, 0.0f, nullptr);
    ASSERT_EQ(mSurface.mAux.size(), 1u);
    // One update of 0.3 exceeds the life of 0.25, so death and replacement fall into the same
    // call. The slot has to be given back before the birth asks for one, or the state would grow
    // to 16 bytes.
    runtime.Update(0.3f, 0.0f, nullptr); // dies, and the next is born
    ASSERT_EQ(mSurface.mAux.size(), 2u);
    EXPECT_EQ(mSurface.mAux[1], mSurface.mAux[0]);
    EXPECT_EQ(runtime.ParticleSurfaceState().size(), 8u);
    // Setup belongs to the binding and runs once, whereas InitAux runs for each birth.
    EXPECT_EQ(mSurface.mSetups, 1);
}

TEST_F(MetaParticlesTest, ARebindLeavesLiveParticlesWithoutASlot)
{
    Flags(cMetaParticlesRuntime::kMaintain);
    D().mRateCurve = {2.0f};
    D().mLife[0] = D().mLife[1] = 0.25f;
    BindSurface();
    cMetaParticlesRuntime& runtime = Make();
    runtime.Start(0);
    runtime.Update(0.0f, 0.0f, nullptr);
    ASSERT_EQ(runtime.ParticleSurfaceState().size(), 16u);
    // Setting even the same description binds the surfaces anew and drops the particle state, so
    // an old slot number would point into memory that is gone; -1 marks a particle without a slot.
    runtime.SetDescription(&D());
    EXPECT_TRUE(runtime.ParticleSurfaceState().empty());
    EXPECT_EQ(First(runtime).mSurfaceSlot, -1);
    // The old particles retire without giving back slots of the old state; the new ones (which
    // live longer) take fresh slots 0 and 1.
    D().mLife[0] = D().mLife[1] = 1.0f;
    runtime.Update(0.3f, 0.0f, nullptr);
    ASSERT_EQ(runtime.Particles().Count(), 2);
    EXPECT_EQ(runtime.ParticleSurfaceState().size(), 16u);
    const MetaParticle& a = *runtime.Particles().Head();
    // Slots 0 and 1 in either order add up to 1; two particles sharing one of them would give 0 or
    // 2.
    EXPECT_EQ(a.mSurfaceSlot + a.mNext->mSurfaceSlot, 1);
}

TEST_F(MetaParticlesTest, AReleasedComponentGivesItsParticlesAndChildrenBack)
{
    Flags(cMetaParticlesRuntime::kMaintain);
    D().mRateCurve = {5.0f};
    D().mValue5 = mDeathEffect;
    BindSurface();
    // The pool is shared by all runtimes, so the test compares with the count before and not with
    // 0.
    const int64_t before = MetaParticlePool::Shared().Outstanding();
    // Made without the fixture's Make, because the test releases the runtime itself and TearDown
    // must not do so again.
    auto* runtime = static_cast<cMetaParticlesRuntime*>(
        World().CreateComponent(MetaParticlesDescription::kComponentType, mMetaIndex[0], 0, nullptr));
    runtime->Start(0);
    runtime->Update(0.0f, 0.0f, nullptr);
    EXPECT_EQ(MetaParticlePool::Shared().Outstanding(), before + 5);
    EXPECT_EQ(cChild::Live().size(), 5u);
    const size_t pool = World().GetPoolSize();
    // Release is not a death: particles and children go back, but the death effect set above must
    // not start.
    runtime->Release();
    EXPECT_EQ(MetaParticlePool::Shared().Outstanding(), before);
    EXPECT_TRUE(cChild::Live().empty());
    EXPECT_EQ(World().GetPoolSize(), pool); // no death effects
}

TEST_F(MetaParticlesTest, ProjectionPutsNewParticlesOnTheSurfaceWithItsOrientation)
{
    struct Case
    {
        uint32_t mSecond;
        float mOrientation[4];
        float mVelocity[3];
    };
    // Born at z 3 moving along x; projected to z 0 plus the offset 0.5 along the normal.
    const Case cases[] = {
        {0, {0, 0, 0, 1}, {2, 0, 0}},                                  // no orientation asked
        {cMetaParticlesRuntime::kOriented, {0, 0, 0.70710678f, 0.70710678f}, {0, 2, 0}}, // turned by it
        {cMetaParticlesRuntime::kOriented | cMetaParticlesRuntime::kPlacementOrientation, {0, 0, 0, 1}, {2, 0, 0}},
    };
    mSurface.mProject = true;
    // The quarter turn of the surface takes the velocity (2, 0, 0) to (0, 2, 0). With
    // kPlacementOrientation as well, neither orientation nor velocity is turned, yet the position
    // is projected in all three cases.
    for (const Case& c : cases) {
        Flags(0, c.mSecond);
        D().mSourceBoxMin = D().mSourceBoxMax = {1.0f, 2.0f, 3.0f};
        D().mSpeed[0] = D().mSpeed[1] = 2.0f;
        D().mEmitDirMin = D().mEmitDirMax = {1.0f, 0.0f, 0.0f};
        BindSurface(0, 0x2, 0.5f); // sticks: a projection bit
        cMetaParticlesRuntime& runtime = Make();
        MetaParticle p{};
        // A zeroed particle would claim slot 0, so it is marked as having none.
        p.mSurfaceSlot = -1;
        ASSERT_TRUE(runtime.Birth(p));
        EXPECT_FLOAT_EQ(p.mPosition[0], 1.0f);
        EXPECT_FLOAT_EQ(p.mPosition[2], 0.5f);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(p.mOrientation[i], c.mOrientation[i], 1e-5f) << c.mSecond << " " << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p.mVelocity[i], c.mVelocity[i], 1e-5f) << c.mSecond << " " << i;
        // The particle is a local variable and not in the runtime's list, so its child would stay
        // alive if the test did not release it.
        p.mChild->Release();
    }
}

TEST_F(MetaParticlesTest, ParticlesBounceOffBoundSurfacesAndTheirCollisionEffectsBecomeOrphans)
{
    OneAt(0.0f, 0.0f, 0.1f);
    Flags(cMetaParticlesRuntime::kMaintain | cMetaParticlesRuntime::kCollideSurfaces);
    BindSurface(0, 0x1);
    const_cast<SurfaceReference&>(D().mSurfaces[0]).mCollisionEffect = mDeathEffect;
    mSurface.mProject = true;
    cMetaParticlesRuntime& runtime = Make();
    runtime.Start(0);
    runtime.Update(0.0f, 0.0f, nullptr);
    // From z 0.1 the step of 1/15 s moves it by -0.2 to -0.1, below the floor, which makes Collide
    // report a hit and put it back on 0.
    const float down[3] = {0.0f, 0.0f, -3.0f};
    std::copy(down, down + 3, First(runtime).mVelocity);
    runtime.Update(1.0f / 15.0f, 0.0f, nullptr);
    // Bounce 1, retention 1: the normal part reversed whole.
    EXPECT_FLOAT_EQ(First(runtime).mVelocity[2], 3.0f);
    EXPECT_FLOAT_EQ(First(runtime).mPosition[2], 0.0f);
    // The collision effect is not tied to the particle, which lives on; the runtime keeps it in
    // its list of orphans.
    ASSERT_EQ(runtime.Orphans().size(), 1u);
    EXPECT_EQ(runtime.Orphans()[0]->mEffectIndex, mDeathEffect);
}

// ---- birth and motion

TEST_F(MetaParticlesTest, APathTakesOverTheBirthOnlyFromTimeZero)
{
    struct Case
    {
        float mFirstTime;
        float mX;
    };
    Flags(cMetaParticlesRuntime::kPathMode);
    // With the first key at 0.5 the path is ignored at birth, and place and life come from the
    // description: x 0 and 100 s. With the first key at 0 the particle starts on it at x 5 and
    // lives until the last key at 3 s.
    for (const Case c : {Case{0.5f, 0.0f}, Case{0.0f, 5.0f}}) {
        PathKey first, last;
        first.mPosition = {5.0f, 0.0f, 0.0f};
        first.mTime = c.mFirstTime;
        last.mPosition = {9.0f, 0.0f, 0.0f};
        last.mTime = 3.0f;
        D().mPathKeys = {first, last};
        cMetaParticlesRuntime& runtime = Make();
        MetaParticle p{};
        ASSERT_TRUE(runtime.Birth(p));
        EXPECT_FLOAT_EQ(p.mPosition[0], c.mX) << c.mFirstTime;
        EXPECT_FLOAT_EQ(p.mLife, c.mFirstTime == 0.0f ? 3.0f : 100.0f);
        p.mChild->Release();
    }
}

TEST_F(MetaParticlesTest, DragAboveTheLimitForcesSubSteps)
{
    struct Case
    {
        float mDrag;
        float mX;
        float mV;
    };
    // Worked by hand for dt 0.1 from x 0, v 1. Drag 1: steps of 1/15 and 1/30, each
    // p += v h then v *= 1 - drag h. Drag 0.4 (x dt = 0.04): one trapezoid step.
    const Case cases[] = {
        {1.0f, 1.0f / 15.0f + (14.0f / 15.0f) / 30.0f, (14.0f / 15.0f) * (29.0f / 30.0f)},
        {0.4f, 0.098f, 0.96f},
    };
    for (const Case& c : cases) {
        OneAt(0, 0, 0);
        D().mSpeed[0] = D().mSpeed[1] = 1.0f;
        D().mEmitDirMin = D().mEmitDirMax = {1.0f, 0.0f, 0.0f};
        D().mDrag = c.mDrag;
        cMetaParticlesRuntime& runtime = Make();
        runtime.Start(0);
        runtime.Update(0.0f, 0.0f, nullptr);
        runtime.Update(0.1f, 0.0f, nullptr);
        EXPECT_NEAR(First(runtime).mPosition[0], c.mX, 1e-5f) << c.mDrag;
        EXPECT_NEAR(First(runtime).mVelocity[0], c.mV, 1e-5f) << c.mDrag;
    }
}

TEST_F(MetaParticlesTest, AStraightMovingParticlesSpinChangesOnlyByDamping)
{
    OneAt(0, 0, 0);
    D().mSpeed[0] = D().mSpeed[1] = 2.0f;
    D().mEmitDirMin = D().mEmitDirMax = {1.0f, 0.0f, 0.0f};
    D().mValues15[1] = std::bit_cast<uint32_t>(1.0f); // spin from turning
    D().mValues15[2] = std::bit_cast<uint32_t>(0.5f); // damping
    cMetaParticlesRuntime& straight = Make();
    straight.Start(0);
    straight.Update(0.0f, 0.0f, nullptr);
    // Set by hand after the zero-length update, which creates the particle without damping
    // anything yet.
    First(straight).mSpin = 2.0f;
    straight.Update(0.1f, 0.0f, nullptr);
    // Damping takes 0.5 x 2 x 0.1 = 0.1 off the spin. The turning factor is 1 here too, so the
    // result also shows that straight motion adds nothing.
    EXPECT_FLOAT_EQ(First(straight).mSpin, 2.0f - 0.5f * 2.0f * 0.1f);
    // Turned by a sideways force: c = (v'y vx - v'x vy) / |v| = (1 x 2) / 2 = 1 more.
    D().mForce = {0.0f, 10.0f, 0.0f};
    cMetaParticlesRuntime& turning = Make();
    turning.Start(0);
    turning.Update(0.0f, 0.0f, nullptr);
    First(turning).mSpin = 2.0f;
    turning.Update(0.1f, 0.0f, nullptr);
    // The force adds 10 x 0.1 = 1 of sideways speed in the step. The turn then takes another 0.1
    // off the damped 1.9, leaving 1.8.
    EXPECT_FLOAT_EQ(First(turning).mSpin, 1.9f - 1.0f * 1.0f * 0.1f);
}

TEST_F(MetaParticlesTest, ATargetStraightAboveSetsTheEmitStrength)
{
    D().mSpeed[0] = 2.0f, D().mSpeed[1] = 4.0f;
    D().mLife[0] = 1.0f, D().mLife[1] = 3.0f;
    cMetaParticlesRuntime& runtime = Make();
    const float target[3] = {0.0f, 0.0f, 12.0f};
    EXPECT_TRUE(runtime.SetFloatParam(7, target, 3));
    // The target takes effect in an update, even one of no length and on a runtime that was not
    // started.
    runtime.Update(0.0f, 0.0f, nullptr);
    // distance / (average speed x average life) = 12 / (3 x 2).
    EXPECT_NEAR(runtime.EmitStrength(), 2.0f, 1e-5f);
    // The average emit direction (0, 0, 1) is turned onto the target's direction.
    float up[3] = {0.0f, 0.0f, 1.0f};
    const Matrix3& r = runtime.Placement().mRotation;
    // The vector is a row multiplied from the left, so the last three elements of the matrix are
    // where the z axis goes.
    float turned[3];
    for (int c = 0; c < 3; ++c)
        turned[c] = up[0] * r.m[c] + up[1] * r.m[3 + c] + up[2] * r.m[6 + c];
    EXPECT_NEAR(turned[2], 1.0f, 1e-4f);
}

TEST_F(MetaParticlesTest, SourceIndexZeroDrawsFromTheRing)
{
    D().mSourceBoxMin = {-1.0f, -1.0f, -1.0f};
    D().mSourceBoxMax = {1.0f, 1.0f, 1.0f};
    D().mSourceRadius = 0.0f; // a ring of no thickness: the unit circle
    cMetaParticlesRuntime& runtime = Make();
    // The box reaches 1 in z as well, but a ring lies flat: z must stay 0 while x and y lie on the
    // circle, whatever the random angle.
    for (int i = 0; i < 20; ++i) {
        MetaParticle p{};
        ASSERT_TRUE(runtime.Birth(p));
        EXPECT_NEAR(std::hypot(p.mPosition[0], p.mPosition[1]), 1.0f, 1e-4f);
        EXPECT_NEAR(p.mPosition[2], 0.0f, 1e-6f);
        p.mChild->Release();
    }
}

// ---- maps, children and deaths

TEST_F(MetaParticlesTest, ADensityMapKeepsItsShareOfBirths)
{
    Flags(cMetaParticlesRuntime::kMapDensity);
    D().mEmitMapKey = kMapKey;
    mMap.mValue = 0.25f;
    cMetaParticlesRuntime& runtime = Make();
    int kept = 0;
    for (int i = 0; i < 4000; ++i) {
        MetaParticle p{};
        // A rejected birth leaves no child behind, so just the kept ones are released; the check
        // in TearDown would find any other.
        if (runtime.Birth(p)) {
            ++kept;
            p.mChild->Release();
        }
    }
    // The map value is the chance to keep a birth: 0.25 x 4000 = 1000. The random spread is about
    // 27, so the bound of 50 leans on the fixed seed, and a change in the number of draws per
    // birth can move the count.
    EXPECT_NEAR(kept, 1000, 50);
}

TEST_F(MetaParticlesTest, AHeightRangeRejectsTerrainOutsideIt)
{
    Flags(cMetaParticlesRuntime::kMapHeightRange | cMetaParticlesRuntime::kMapHeight);
    D().mEmitMapKey = kMapKey;
    D().mMapValue[0] = 0.0f, D().mMapValue[1] = 5.0f;
    cMetaParticlesRuntime& runtime = Make();
    // 7 and -1 lie on either side of the range 0 to 5 and must give no particle; 3 lies inside it,
    // and kMapHeight then puts the particle at z 3.
    for (const float height : {7.0f, -1.0f, 3.0f}) {
        mMap.mValue = height;
        MetaParticle p{};
        const bool born = runtime.Birth(p);
        EXPECT_EQ(born, height == 3.0f) << height;
        if (born) {
            EXPECT_FLOAT_EQ(p.mPosition[2], 3.0f); // placed on the height
            p.mChild->Release();
        }
    }
    // The height is still the accepted 3, so this rejection comes from being outside the map and
    // not from the range.
    mMap.mExtent = -1.0f; // outside the map
    MetaParticle p{};
    EXPECT_FALSE(runtime.Birth(p));
}

TEST_F(MetaParticlesTest, CollisionMapResponses)
{
    struct Case
    {
        uint32_t mFlags;
        float mRestitution;
        float mStart[3];
        float mVelocity[3];
        float mZ;
        float mV[3];
    };
    // One sub-step of 1/15 s over ground at height 2 (normal up), worked by hand.
    const Case cases[] = {
        // Glued: put on the ground from above, the velocity into it removed.
        {cMetaParticlesRuntime::kGlueToMap, 0.0f, {0, 0, 10}, {1.5f, 0, -3}, 2.0f, {1.5f, 0, 0}},
        // Sliding only below the ground: above it nothing changes.
        {0, 0.0f, {0, 0, 10}, {0, 0, -3}, 9.8f, {0, 0, -3}},
        // A bounce of restitution 0.5 keeps half the normal speed, reversed.
        {0, 0.5f, {0, 0, 2.1f}, {0, 0, -6}, 2.0f, {0, 0, 3}},
    };
    for (const Case& c : cases) {
        OneAt(c.mStart[0], c.mStart[1], c.mStart[2]);
        Flags(cMetaParticlesRuntime::kMaintain | cMetaParticlesRuntime::kSubStep | c.mFlags);
        D().mCollideMapKey = kMapKey;
        D().mMap[0] = c.mRestitution;
        mMap.mValue = 2.0f;
        cMetaParticlesRuntime& runtime = Make();
        runtime.Start(0);
        runtime.Update(0.0f, 0.0f, nullptr);
        // Written after the birth, because a newborn particle takes its velocity from the
        // description, which leaves it motionless here.
        std::copy(c.mVelocity, c.mVelocity + 3, First(runtime).mVelocity);
        runtime.Update(1.0f / 15.0f, 0.0f, nullptr);
        const MetaParticle& p = First(runtime);
        EXPECT_NEAR(p.mPosition[2], c.mZ, 1e-5f) << c.mFlags << " " << c.mRestitution;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p.mVelocity[i], c.mV[i], 1e-5f) << c.mFlags << " " << c.mRestitution << " " << i;
    }
}

TEST_F(MetaParticlesTest, TheRepelProbeLooksAheadByTheSpeed)
{
    struct Case
    {
        float mSpeed;
        float mOffset;
    };
    // Look-ahead 2: one look-ahead distance above 10 units per second, else v x 2 x 0.1.
    for (const Case c : {Case{20.0f, 2.0f}, Case{5.0f, 1.0f}}) {
        OneAt(0, 0, 50);
        Flags(cMetaParticlesRuntime::kMaintain | cMetaParticlesRuntime::kRepel | cMetaParticlesRuntime::kSubStep);
        D().mCollideMapKey = kMapKey;
        D().mMap[3] = 2.0f;
        D().mSpeed[0] = D().mSpeed[1] = c.mSpeed;
        D().mEmitDirMin = D().mEmitDirMax = {1.0f, 0.0f, 0.0f};
        cMetaParticlesRuntime& runtime = Make();
        runtime.Start(0);
        runtime.Update(0.0f, 0.0f, nullptr);
        // Forgets what was asked so far, so that the two points left come from the one step below:
        // the particle's own place and the probe ahead of it.
        mMap.mAsked.clear();
        runtime.Update(0.05f, 0.0f, nullptr);
        ASSERT_EQ(mMap.mAsked.size(), 2u);
        EXPECT_NEAR(mMap.mAsked[1][0] - mMap.mAsked[0][0], c.mOffset, 1e-4f) << c.mSpeed;
    }
}

TEST_F(MetaParticlesTest, ASwirlTwistsOnlyTheDisplayedChildren)
{
    OneAt(2.0f, 0.0f, 0.0f);
    Flags(cMetaParticlesRuntime::kMaintain, cMetaParticlesRuntime::kSwirlByRadius);
    // Float bits in an integer field. At radius 2 the twist is 0.5 x 2 = 1 radian, the angle in
    // the expected child position.
    D().mValue13 = std::bit_cast<uint32_t>(0.5f); // 0.5 radians per unit of radius
    cMetaParticlesRuntime& runtime = Make();
    runtime.Start(0);
    runtime.Update(0.0f, 0.0f, nullptr);
    const MetaParticle& p = First(runtime);
    // The particle keeps its true place; twisting it too would add the swirl again on each update.
    EXPECT_FLOAT_EQ(p.mPosition[0], 2.0f);
    EXPECT_FLOAT_EQ(p.mPosition[1], 0.0f);
    EXPECT_NEAR(ChildOf(p).mLocal.mPosition[0], 2.0f * std::cos(1.0f), 1e-5f);
    EXPECT_NEAR(ChildOf(p).mLocal.mPosition[1], 2.0f * std::sin(1.0f), 1e-5f);
}

TEST_F(MetaParticlesTest, TheScreenFade)
{
    struct Case
    {
        // Slope and floor for alpha, then slope and floor for scale, as bytes over 255 with the
        // slope counted 16-fold. The last case gives 0.5 x 8 x 16 / 255 = 0.251 for alpha and half
        // of that for scale.
        uint8_t mFade[4];
        float mX;
        float mAlpha;
        float mScale;
    };
    // With the identity viewer the projected point is the point: e = 1 - |x|.
    const Case cases[] = {
        {{0, 255, 0, 255}, 0.5f, 1.0f, 1.0f},          // floors 255, slopes 0: neutral
        {{16, 0, 0, 128}, 5.0f, 0.0f, 128.0f / 255.0f}, // off screen: the floors
        {{8, 0, 4, 0}, 0.5f, 0.5f * 8 * 16 / 255.0f, 0.5f * 4 * 16 / 255.0f},
    };
    for (const Case& c : cases) {
        OneAt(c.mX, 0.0f, 0.0f);
        std::copy(c.mFade, c.mFade + 4, D().mEdgeFade);
        cMetaParticlesRuntime& runtime = Make();
        runtime.Start(0);
        runtime.Update(0.0f, 0.0f, nullptr);
        const cChild& child = ChildOf(First(runtime));
        EXPECT_NEAR(child.mAlpha, c.mAlpha, 1e-5f) << c.mX;
        EXPECT_NEAR(child.mLocal.mScale, c.mScale, 1e-5f) << c.mX;
        EXPECT_FLOAT_EQ(child.mColour[0], 1.0f);
    }
}

TEST_F(MetaParticlesTest, AStillParticleInVelocityModeFacesX)
{
    OneAt(0, 0, 0);
    // Selects the orientation along the velocity. A zero velocity has no direction, so the runtime
    // must fall back to the x axis instead of dividing by the length 0.
    D().mValue6 = 2;
    cMetaParticlesRuntime& runtime = Make();
    runtime.Start(0);
    runtime.Update(0.0f, 0.0f, nullptr);
    const Matrix3& r = ChildOf(First(runtime)).mLocal.mRotation;
    EXPECT_NEAR(r.m[0], 1.0f, 1e-5f);
    EXPECT_NEAR(r.m[1], 0.0f, 1e-5f);
    EXPECT_NEAR(r.m[2], 0.0f, 1e-5f);
}

TEST_F(MetaParticlesTest, AHandedOverParticleKeepsAComponentChild)
{
    Flags(cMetaParticlesRuntime::kInject);
    D().mRateCurve = {1.0f};
    D().mLoopCount = 1;
    D().mLife[0] = D().mLife[1] = 0.1f;
    // The second runtime would make its own particles with another child, so keeping the pointer
    // below proves that the handed child was not exchanged.
    D(1).mChildIndex = mOtherChildIndex; // another child, but a component: kept
    cMetaParticlesRuntime& a = Make(0);
    cMetaParticlesRuntime& b = Make(1);
    a.SetPartner(&b);
    a.Start(0);
    a.Update(0.0f, 0.0f, nullptr);
    const IComponent* child = First(a).mChild;
    // One update of 0.2 exceeds the life of 0.1, so the particle dies and changes lists inside
    // this call. Its child must not be released on the way.
    a.Update(0.2f, 0.0f, nullptr);
    ASSERT_EQ(b.Particles().Count(), 1);
    EXPECT_EQ(First(b).mChild, child);
    EXPECT_TRUE(b.IsActive());
}

TEST_F(MetaParticlesTest, TheLoopBoxWrapsChildrenAndColoursThemByDepth)
{
    OneAt(1.5f, 0.5f, 0.0f);
    Flags(cMetaParticlesRuntime::kMaintain, cMetaParticlesRuntime::kLoopBox);
    // Colour rises from 0 to 1 and alpha falls from 1 to 0 over the depth, so the expected values
    // show the depth itself: 0.75, and 1 - 0.75 = 0.25.
    D().mLoopBoxColorCurve = {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    D().mLoopBoxAlphaCurve = {1.0f, 0.0f};
    cMetaParticlesRuntime& runtime = Make();
    // Lower corner, then upper corner. The box is 2 wide, so x 1.5 wraps to 1.5 - 2 = -0.5.
    const float box[6] = {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    runtime.Start(0);
    runtime.Update(0.0f, 0.0f, nullptr);
    runtime.SetFloatParam(12, box, 6);
    runtime.Update(0.0f, 0.0f, nullptr);
    const cChild& child = ChildOf(First(runtime));
    // x 1.5 leaves the box on the right and shows at -0.5; y 0.5 is 3/4 of the depth.
    EXPECT_FLOAT_EQ(child.mLocal.mPosition[0], -0.5f);
    EXPECT_FLOAT_EQ(child.mLocal.mPosition[1], 0.5f);
    EXPECT_FLOAT_EQ(child.mColour[0], 0.75f);
    EXPECT_FLOAT_EQ(child.mAlpha, 0.25f);
}

TEST_F(MetaParticlesTest, ADyingParticleStartsItsDeathEffectWhereItDied)
{
    OneAt(3.0f, 4.0f, 5.0f);
    D().mLife[0] = D().mLife[1] = 0.2f;
    D().mValue5 = mDeathEffect;
    cMetaParticlesRuntime& runtime = Make();
    runtime.Start(0);
    runtime.Update(0.0f, 0.0f, nullptr);
    D().mLife[0] = D().mLife[1] = 1.0f; // the next one outlives the update
    runtime.Update(0.3f, 0.0f, nullptr);
    // One orphan for the one particle that died; its replacement was born in the same update and
    // is still alive.
    ASSERT_EQ(runtime.Orphans().size(), 1u);
    const cVisualEffect& death = *runtime.Orphans()[0].Get();
    EXPECT_EQ(death.mEffectIndex, mDeathEffect);
    // The effect stands where the particle was, not at the origin where the runtime is placed.
    EXPECT_FLOAT_EQ(death.mPlacement.mPosition[0], 3.0f);
    EXPECT_FLOAT_EQ(death.mPlacement.mPosition[2], 5.0f);
    // A hard stop spawns none, and stops the orphans.
    runtime.Stop(1);
    EXPECT_TRUE(runtime.Orphans().empty());
    EXPECT_EQ(runtime.Particles().Count(), 0);
}

} // namespace
} // namespace Plexa

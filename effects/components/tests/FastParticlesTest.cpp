/*
 * Runs the fast particle component through a real effects manager and world, with fakes in place
 * of the material registry, the draw interface and the vertex sink. The fixture makes runtimes
 * from one shared description; tests adjust that description, start a runtime, step it with fixed
 * time steps and compare particle counts, positions or clock values with worked numbers. The
 * second half streams vertices, where the draw mode answered by the fake registry picks the writer
 * and the scripted sink controls how much it may write. The particle pool and the writer table are
 * shared between tests, so changes to them are undone.
 */
#include "effects/components/FastParticles.h"
#include "effects/components/FastParticleWriters.h"

#include "effects/ComponentRegistry.h"
#include "effects/IGraphicsHost.h"
#include "effects/components/EffectsRegistration.h"
#include "effects/components/ParticleKernels.h"
#include "effects/core/EffectMaths.h"
#include "effects/tests/support/FakeEffectsDraw.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace Plexa
{
namespace
{

// A resource registry whose materials all answer one draw mode.
class cBlendHost final : public IGraphicsHost
{
public:
    // Counts references without deleting at zero, since the host is a member of the fixture and
    // not a heap object.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    // Ignores its arguments and answers mMode, so a test picks the vertex writer by setting that
    // field before a runtime registers its drawing.
    int32_t ChooseEffectBlend(uint32_t, uint32_t, int32_t) override { return mMode; }
    int32_t mRefs = 1;
    int32_t mMode = 0;
};

// A vertex sink of raw vertices that grants, lock by lock, the scripted counts (then all).
class cScriptedSink final : public IParticleVertexSink
{
public:
    cScriptedSink(uint32_t stride, uint32_t perParticle) : mStride(stride), mPerParticle(perParticle) {}
    // While the script lasts, a lock grants the smaller of the request and its scripted number;
    // after that the whole request is granted. A script of {2, 2, 0} turns requests of 5, 3 and 1
    // into 2, 2 and 0. A grant gets a block of its own, prefilled with 0xCD so that bytes a writer
    // skipped can be recognised. Growing mBlocks moves the inner vectors without moving their
    // bytes, so earlier pointers stay good.
    uint32_t ReserveVertices(uint32_t count, void** vertices, uint32_t* stride) override
    {
        mAsked.push_back(count);
        uint32_t granted = count;
        if (mLocks < mScript.size())
            granted = std::min(count, mScript[mLocks]);
        ++mLocks;
        mBlocks.emplace_back(size_t(granted) * mPerParticle * mStride, 0xCD);
        *vertices = mBlocks.back().data();
        *stride = mStride;
        return granted;
    }
    bool ReserveIndexed(uint32_t, void**, uint32_t*, uint32_t, uint16_t**) override { return false; }
    void Flush() override { ++mUnlocks; }

    // Joins the blocks in the order they were granted, so vertex numbers run on across several
    // locks.
    std::vector<uint8_t> All() const
    {
        std::vector<uint8_t> all;
        for (const auto& block : mBlocks)
            all.insert(all.end(), block.begin(), block.end());
        return all;
    }
    template <class T>
    T Read(uint32_t vertex, uint32_t offset) const
    {
        const std::vector<uint8_t> all = All();
        T value;
        // Copies the bytes out instead of casting the pointer, because an attribute may start at
        // an offset that does not suit the type's alignment.
        std::memcpy(&value, all.data() + size_t(vertex) * mStride + offset, sizeof(T));
        return value;
    }

    uint32_t mStride;
    uint32_t mPerParticle;
    std::vector<uint32_t> mScript;
    size_t mLocks = 0;
    int mUnlocks = 0;
    std::vector<uint32_t> mAsked;
    std::vector<std::vector<uint8_t>> mBlocks;
};

class FastParticlesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitFastParticleWriters();
        // A fixed seed makes the random picks the same from run to run.
        SeedRandom(12345);
        mManager = new cEffectsManager();
        mManager->SetResourceRegistry(&mHost);
        ASSERT_TRUE(mManager->Init());
        // Long enough that particles outlive the tests that leave the life alone; tests about
        // dying particles set a shorter one.
        mDescription.mLife[0] = mDescription.mLife[1] = 100.0f;
    }
    void TearDown() override
    {
        // The runtimes are attached to the manager and its world, so they are released first.
        for (cFastParticlesRuntime* runtime : mMade)
            runtime->Release();
        mManager->Release();
    }

    // Leaves the runtime ready but not started. The reference stays good until TearDown, which
    // releases what is listed in mMade. The runtime goes on reading mDescription, so a later
    // change there can affect one that already exists. Passing false attaches no draw interface,
    // which gives a runtime that simulates without a drawable.
    cFastParticlesRuntime& Make(bool drawn = true)
    {
        auto* runtime = static_cast<cFastParticlesRuntime*>(CreateFastParticles(&mDescription));
        mMade.push_back(runtime);
        runtime->Attach(&World(), mManager, nullptr);
        runtime->AttachDrawing(drawn ? &mDraw : nullptr, nullptr);
        runtime->SetTransforms(Transform(), Transform());
        return *runtime;
    }
    cEffectsWorld& World() { return *mManager->GetDefaultWorld(); }
    // Updates of dt until the total reaches seconds.
    static void Run(cFastParticlesRuntime& runtime, float seconds, float dt, FrameStatistics* counters = nullptr)
    {
        // The half step of margin keeps rounding in the running sum from adding or losing an
        // update: 0.5 s in steps of 0.25 is two updates, and 0.8 s in steps of 0.1 is eight.
        for (float t = 0.0f; t + dt * 0.5f < seconds; t += dt)
            runtime.Update(dt, 0.0f, counters);
    }
    // Lists the particles from the head of the chain. Newborn ones are linked at the tail, so
    // entries from an earlier count onwards are those born since.
    static std::vector<const FastParticle*> List(const cFastParticlesRuntime& runtime)
    {
        std::vector<const FastParticle*> all;
        for (const FastParticle* p = runtime.Particles().Head(); p; p = p->mNext)
            all.push_back(p);
        return all;
    }
    static Transform At(float x, float y, float z)
    {
        Transform t;
        const float p[3] = {x, y, z};
        t.SetPosition(p);
        return t;
    }

    cBlendHost mHost;
    cEffectsManager* mManager = nullptr;
    Testing::cFakeEffectsDraw mDraw;
    FastParticlesDescription mDescription;
    std::vector<cFastParticlesRuntime*> mMade;
};

TEST_F(FastParticlesTest, LoopCountStopsSoftlyPastTheCountAndEndsWithTheLastParticle)
{
    mDescription.mLoopCount = 3;
    mDescription.mLife[0] = mDescription.mLife[1] = 0.5f;
    cFastParticlesRuntime& runtime = Make();
    runtime.Start(0);
    // Eleven steps bring the clock to 2.75, still below the count of 3; the next two take it to
    // 3.25.
    Run(runtime, 2.75f, 0.25f);
    EXPECT_FALSE(runtime.IsStopping());
    Run(runtime, 0.5f, 0.25f); // the clock passes 3
    // Stopping and active hold together for as long as particles remain. With a life of 0.5 s the
    // last ones are gone within the steps below, and then the runtime goes inactive and its draw
    // set is switched off.
    EXPECT_TRUE(runtime.IsStopping());
    EXPECT_TRUE(runtime.IsActive());
    const int32_t left = runtime.Particles().Count();
    EXPECT_GT(left, 0);
    Run(runtime, 0.25f, 0.25f);
    EXPECT_LT(runtime.Particles().Count(), left); // nothing new is born
    Run(runtime, 0.5f, 0.25f);
    EXPECT_EQ(runtime.Particles().Count(), 0);
    EXPECT_FALSE(runtime.IsActive());
    EXPECT_FALSE(mDraw.mSets.at(size_t(runtime.DrawableId())).mActive);
}

TEST_F(FastParticlesTest, HoldingTheLastLoopKeepsTheClockBelowTheCountAndEmitsAtTheCurveEnd)
{
    mDescription.mFlags = cFastParticlesRuntime::kHoldLastLoop;
    mDescription.mLoopCount = 1;
    mDescription.mRateCurve = {0.0f, 60.0f};
    cFastParticlesRuntime& runtime = Make();
    runtime.Start(0);
    // Two seconds would be two loops, but the clock is held just under 1, so the loop index stays
    // 0 and no stop begins.
    Run(runtime, 2.0f, 0.5f);
    EXPECT_FALSE(runtime.IsStopping());
    EXPECT_EQ(runtime.LoopIndex(), 0);
    EXPECT_NEAR(runtime.Clock(), 1.0 - 0.000001, 1e-9);
    const int32_t before = runtime.Particles().Count();
    Run(runtime, 1.0f, 0.5f);
    // One second at the curve's end value (60 x 0.999999 per second).
    EXPECT_GE(runtime.Particles().Count() - before, 59);
    // 60 x 0.999999 is just under 60, so the fraction carried over from earlier steps decides
    // between 59 and 60 births.
    EXPECT_LE(runtime.Particles().Count() - before, 60);
}

TEST_F(FastParticlesTest, AJumpEmitsAtTheNewPlaceWhileASmallMoveSpreadsAlongThePath)
{
    struct Case
    {
        float mTo;
        float mLowest;
        float mHighest;
    };
    // Spread: the step's first particle is moved back by the whole path, the last stays.
    for (const Case c : {Case{100.0f, 100.0f, 100.0f}, Case{10.0f, 0.0f, 10.0f}}) {
        cFastParticlesRuntime& runtime = Make();
        runtime.Start(0);
        runtime.Update(0.1f, 0.0f, nullptr);
        // Separates the particles born at the origin from those born in the step that follows the
        // move.
        const size_t before = size_t(runtime.Particles().Count());
        // Both moves happen within one step of 0.1 s. At 100 units the path is treated as a jump
        // and births stay at x = 100; at 10 units they are spread from 0 to 10.
        runtime.SetTransforms(At(c.mTo, 0, 0), Transform());
        runtime.Update(0.1f, 0.0f, nullptr);
        const std::vector<const FastParticle*> all = List(runtime);
        ASSERT_GT(all.size(), before);
        float lowest = 1e9f, highest = -1e9f;
        for (size_t i = before; i < all.size(); ++i) {
            lowest = std::min(lowest, all[i]->mPosition[0]);
            highest = std::max(highest, all[i]->mPosition[0]);
        }
        EXPECT_NEAR(lowest, c.mLowest, 1e-4f) << c.mTo;
        EXPECT_LE(highest, c.mHighest + 1e-4f) << c.mTo;
        EXPECT_GT(highest, lowest - 1e-4f) << c.mTo;
    }
}

TEST_F(FastParticlesTest, InjectBurstsAtEveryLoopBoundaryUntilTheCount)
{
    mDescription.mFlags = cFastParticlesRuntime::kInject;
    // In this mode the rate is the size of a burst, not a number per second: five particles at the
    // start of a loop and none in between.
    mDescription.mRateCurve = {5.0f};
    mDescription.mLoopCount = 2;
    cFastParticlesRuntime& runtime = Make();
    runtime.Start(0);
    runtime.Update(0.1f, 0.0f, nullptr); // the first burst, at once
    EXPECT_EQ(runtime.Particles().Count(), 5);
    Run(runtime, 0.8f, 0.1f);
    EXPECT_EQ(runtime.Particles().Count(), 5);
    Run(runtime, 0.2f, 0.1f); // the clock passes 1: the second and last burst
    // Two bursts of five. The later five follow the first in the chain, so the sixth particle from
    // the head is the first of the second burst.
    EXPECT_EQ(runtime.Particles().Count(), 10);
    EXPECT_TRUE(runtime.IsStopping());
    // Each burst particle was aged by the time since its boundary: the second burst's are at
    // most one update old.
    EXPECT_LE(runtime.Particles().Head()->mNext->mNext->mNext->mNext->mNext->mAge, 0.1f + 1e-5f);
}

TEST_F(FastParticlesTest, ALoopDelayPausesEmissionAtTheBoundary)
{
    // Equal ends of the range leave nothing to chance, so the delay is exactly half a second.
    mDescription.mLoopDelay[0] = mDescription.mLoopDelay[1] = 0.5f;
    mDescription.mRateCurve = {30.0f};
    cFastParticlesRuntime& runtime = Make();
    runtime.Start(0); // no start delay: the loop delay waits first
    runtime.Update(0.4f, 0.0f, nullptr);
    EXPECT_EQ(runtime.Particles().Count(), 0);
    Run(runtime, 1.1f, 0.1f); // 0.5 s delay, then one second of loop: 30
    // The tolerance of one allows for the fraction of a particle left over where the delay and the
    // loop meet inside a step.
    EXPECT_NEAR(runtime.Particles().Count(), 30, 1);
    Run(runtime, 0.4f, 0.1f); // the next loop waits half a second
    EXPECT_NEAR(runtime.Particles().Count(), 30, 1);
}

TEST_F(FastParticlesTest, ShaderParametersGoToTheDrawable)
{
    cFastParticlesRuntime& runtime = Make();
    const float values[2] = {1.5f, 2.5f};
    // Parameter 14 is passed on under the drawable's handle, with two floats counted as two words.
    // A runtime without a drawable has nowhere to send them and returns false.
    EXPECT_TRUE(runtime.SetFloatParam(14, values, 2));
    ASSERT_EQ(mDraw.mShaderData.size(), 1u);
    EXPECT_EQ(mDraw.mShaderData[0].mHandle, runtime.DrawableId());
    EXPECT_EQ(mDraw.mShaderData[0].mWordCount, 2u);
    cFastParticlesRuntime& undrawn = Make(false);
    EXPECT_FALSE(undrawn.SetFloatParam(14, values, 2));
    EXPECT_FALSE(undrawn.SetFloatParam(99, values, 2));
}

TEST_F(FastParticlesTest, PrerollAdvancesTheFirstUpdateByThePrerollTime)
{
    mDescription.mPreroll = 2.0f;
    cFastParticlesRuntime& runtime = Make();
    // A start argument of 1 asks for the preroll. The two seconds are added to the first update,
    // 2.0 + 0.1 = 2.1, and not again to the second, which ends at 2.2.
    runtime.Start(1);
    runtime.Update(0.1f, 0.0f, nullptr);
    EXPECT_NEAR(runtime.Elapsed(), 2.1, 1e-6);
    runtime.Update(0.1f, 0.0f, nullptr);
    EXPECT_NEAR(runtime.Elapsed(), 2.2, 1e-6);
}

TEST_F(FastParticlesTest, PrerollStartOfACountedLoopIsIgnored)
{
    mDescription.mLoopCount = 2;
    cFastParticlesRuntime& runtime = Make();
    runtime.Start(1);
    EXPECT_FALSE(runtime.IsActive());
    // The existing runtime sees this change because Start reads the flags from the description.
    // With the flag set, a counted loop may start with a preroll.
    mDescription.mFlags = cFastParticlesRuntime::kFirstLoopOnly;
    runtime.Start(1);
    EXPECT_TRUE(runtime.IsActive());
}

TEST_F(FastParticlesTest, MaintainKeepsTheRoundedUpRateAlive)
{
    struct Case
    {
        float mRateScale;
        float mDensity;
        int32_t mAlive;
    };
    // In this mode the rate is a number of particles to keep alive. It is scaled and then rounded
    // up: 30 x 0.25 = 7.5 keeps 8.
    mDescription.mFlags = cFastParticlesRuntime::kMaintain;
    // 30 is above the tuning count (20), so the density applies too.
    for (const Case c : {Case{0.5f, 1.0f, 15}, Case{1.0f, 0.5f, 15}, Case{0.25f, 1.0f, 8}, Case{1.0f, 1.0f, 30}}) {
        // The density belongs to the world and outlasts a runtime, so it is set again for each
        // case.
        World().GetSettings()->mQuality.mDensity = c.mDensity;
        cFastParticlesRuntime& runtime = Make();
        // Parameter 3 scales the rate; it is set before the start so that the first update already
        // uses it.
        runtime.SetFloatParam(3, &c.mRateScale, 1);
        runtime.Start(0);
        Run(runtime, 0.5f, 0.1f);
        EXPECT_EQ(runtime.Particles().Count(), c.mAlive) << c.mRateScale << " " << c.mDensity;
    }
    // Under the tuning count the density is left out.
    mDescription.mRateCurve = {10.0f};
    World().GetSettings()->mQuality.mDensity = 0.5f;
    cFastParticlesRuntime& runtime = Make();
    runtime.Start(0);
    runtime.Update(0.1f, 0.0f, nullptr);
    // Applying the density would give 10 x 0.5 = 5; since 10 is below the tuning count of 20, the
    // full 10 stay alive.
    EXPECT_EQ(runtime.Particles().Count(), 10);
}

TEST_F(FastParticlesTest, ATextureOverrideOfAnotherSetChangesNothing)
{
    mDescription.mByte3 = 2;
    cFastParticlesRuntime& runtime = Make();
    ASSERT_EQ(mDraw.mSets.size(), 1u);
    // The second value names the texture set, which must equal the description's 2. A value of 3
    // is still accepted with true, but the registration is left alone.
    const int32_t otherSet[2] = {0x1234, 3};
    EXPECT_TRUE(runtime.SetIntParam(1, otherSet, 2));
    EXPECT_EQ(mDraw.mSets.size(), 1u);
    EXPECT_FALSE(mDraw.mSets[0].mReleased);
    // The same set: registered again with the new key (sign-extended).
    const int32_t sameSet[2] = {-2, 2};
    EXPECT_TRUE(runtime.SetIntParam(1, sameSet, 2));
    ASSERT_EQ(mDraw.mSets.size(), 2u);
    // A new key replaces the registration: the old set is released and a second one is made, whose
    // id is 1.
    EXPECT_TRUE(mDraw.mSets[0].mReleased);
    EXPECT_EQ(mDraw.mSets[1].mSettings.mFirstKey, 0xFFFFFFFFFFFFFFFEull);
    EXPECT_EQ(runtime.DrawableId(), 1);
    // The key already in use: nothing again.
    EXPECT_TRUE(runtime.SetIntParam(1, sameSet, 2));
    EXPECT_EQ(mDraw.mSets.size(), 2u);
    EXPECT_FALSE(runtime.SetIntParam(0, sameSet, 2));
}

TEST_F(FastParticlesTest, AReRegistrationTakesTheLayoutAndWriterOfTheNewMode)
{
    mDescription.mDrawSettings.mDrawMode = DrawSettings::kMaterialMode;
    mHost.mMode = 2;
    cFastParticlesRuntime& runtime = Make();
    EXPECT_EQ(runtime.WriterIndex(), 2);
    // The mode is asked for again when a new key registers the drawing, so changing it here has no
    // effect until SetIntParam runs. Writer and vertex layout must change together, as a writer
    // places its attributes at the layout's offsets.
    mHost.mMode = 3;
    mDraw.mLayout[3] = 36;
    const int32_t key[1] = {7};
    EXPECT_TRUE(runtime.SetIntParam(1, key, 1));
    EXPECT_EQ(runtime.WriterIndex(), 3);
    EXPECT_EQ(runtime.VertexLayout()[3], 36);
    // A refused registration simulates without drawing.
    mDraw.mRefuseTextureSets = true;
    const int32_t other[1] = {8};
    EXPECT_TRUE(runtime.SetIntParam(1, other, 1));
    // The parameter itself was accepted, hence true above; the id of -1 marks that there is no
    // drawable.
    EXPECT_EQ(runtime.DrawableId(), -1);
}

TEST_F(FastParticlesTest, TinyLoopPeriodsRunAtAMillionLoopsASecond)
{
    // The clock rate is one over the loop duration, held to a million. 0.0000001 would give ten
    // million, 0 has no inverse and -1 would run backwards, so they get the limit instead.
    for (float period : {0.000001f, 0.0000001f, 0.0f, -1.0f}) {
        mDescription.mLoopDuration = period;
        cFastParticlesRuntime& runtime = Make();
        EXPECT_NEAR(runtime.ClockRate(), 1.0e6, 1.0) << period;
    }
    mDescription.mLoopDuration = 0.5f;
    EXPECT_DOUBLE_EQ(Make().ClockRate(), 2.0);
}

TEST_F(FastParticlesTest, TheBoundsFollowTheEmittersMove)
{
    mDescription.mSourceBoxMin = {-1.0f, -2.0f, 0.0f};
    mDescription.mSourceBoxMax = {1.0f, 2.0f, 0.0f};
    cFastParticlesRuntime& runtime = Make();
    runtime.Start(0);
    runtime.Update(0.5f, 0.0f, nullptr);
    float before[6];
    // Bounds returns a pointer into the runtime, so the numbers are copied before the move changes
    // them.
    std::copy(runtime.Bounds(), runtime.Bounds() + 6, before);
    ASSERT_LE(before[0], before[3]);
    // No update follows, so SetTransforms itself has to shift the box. The six values are the
    // three minimums and then the three maximums, which is why the shift is picked with i % 3.
    runtime.SetTransforms(Transform(), At(5.0f, 0.0f, -1.0f));
    const float shift[3] = {5.0f, 0.0f, -1.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(runtime.Bounds()[i], before[i] + shift[i % 3]) << i;
}

TEST_F(FastParticlesTest, ParticlesIntegrateTheAccelerationWithDrag)
{
    // v' = (v + a dt)(1 - drag dt); p += (v + v') dt / 2, worked by hand for one particle.
    mDescription.mFlags = cFastParticlesRuntime::kMaintain;
    mDescription.mRateCurve = {1.0f};
    mDescription.mSpeed[0] = mDescription.mSpeed[1] = 2.0f;
    // Equal direction limits and equal speeds leave one possible velocity, (2, 0, 0), to work
    // from.
    mDescription.mEmitDirMin = mDescription.mEmitDirMax = {1.0f, 0.0f, 0.0f};
    mDescription.mForce = {0.0f, 0.0f, -10.0f};
    mDescription.mDrag = 0.5f;
    cFastParticlesRuntime& runtime = Make();
    runtime.Start(0);
    // A step of zero length creates the particle without ageing or moving it, so the next update
    // covers a full 0.2 s from a known state.
    runtime.Update(0.0f, 0.0f, nullptr); // born, not moved
    ASSERT_EQ(runtime.Particles().Count(), 1);
    runtime.Update(0.2f, 0.0f, nullptr);
    const FastParticle& p = *runtime.Particles().Head();
    // vx = 2 x 0.9 = 1.8, x = (2 + 1.8) x 0.1 = 0.38; vz = -2 x 0.9 = -1.8, z = -0.18.
    EXPECT_NEAR(p.mVelocity[0], 1.8f, 1e-5f);
    EXPECT_NEAR(p.mPosition[0], 0.38f, 1e-5f);
    EXPECT_NEAR(p.mVelocity[2], -1.8f, 1e-5f);
    EXPECT_NEAR(p.mPosition[2], -0.18f, 1e-5f);
}

TEST_F(FastParticlesTest, AReleasedComponentGivesItsParticlesBackToThePool)
{
    // The pool is shared, so the test compares with the number already handed out and does not
    // assume zero.
    const int64_t before = FastParticlePool::Shared().Outstanding();
    // Made without the fixture's helper, because the test releases it itself and TearDown would
    // otherwise release it a second time.
    auto* runtime = static_cast<cFastParticlesRuntime*>(CreateFastParticles(&mDescription));
    runtime->Attach(&World(), mManager, nullptr);
    runtime->Start(0);
    runtime->Update(0.5f, 0.0f, nullptr);
    EXPECT_EQ(FastParticlePool::Shared().Outstanding(), before + runtime->Particles().Count());
    EXPECT_GT(runtime->Particles().Count(), 0);
    runtime->Release();
    EXPECT_EQ(FastParticlePool::Shared().Outstanding(), before);
}

TEST_F(FastParticlesTest, AnEmptyPoolStopsEmissionForTheStep)
{
    // The loop below simulates 200 seconds. If particles died in that time, their places would be
    // reused and the count would not settle.
    mDescription.mLife[0] = mDescription.mLife[1] = 1.0e6f;
    cFastParticlesRuntime& runtime = Make();
    runtime.Start(0);
    FastParticlePool::Shared().SetFailGrowth(true);
    // Whatever is already free is handed out; past that, nothing.
    for (int i = 0; i < 400; ++i)
        runtime.Update(0.5f, 0.0f, nullptr);
    const int32_t reached = runtime.Particles().Count();
    runtime.Update(0.5f, 0.0f, nullptr);
    EXPECT_EQ(runtime.Particles().Count(), reached);
    // Must be reset, since the shared pool would go on refusing to grow in later tests. Emission
    // picks up again with the next update.
    FastParticlePool::Shared().SetFailGrowth(false);
    runtime.Update(0.5f, 0.0f, nullptr);
    EXPECT_GT(runtime.Particles().Count(), reached);
}

// ---- writers

class FastParticleWritersTest : public FastParticlesTest
{
protected:
    // A maintained component of n motionless particles drawn through writer mode.
    cFastParticlesRuntime& Drawn(int32_t mode, int32_t n)
    {
        // In maintain mode one update of zero length creates n particles at once, so they are
        // newborn when drawn. Material mode makes the runtime ask the host for its mode, which
        // selects the writer.
        mDescription.mFlags = cFastParticlesRuntime::kMaintain;
        mDescription.mRateCurve = {float(n)};
        mDescription.mDrawSettings.mDrawMode = DrawSettings::kMaterialMode;
        mHost.mMode = mode;
        cFastParticlesRuntime& runtime = Make();
        runtime.Start(0);
        runtime.Update(0.0f, 0.0f, nullptr);
        return runtime;
    }
};

TEST_F(FastParticleWritersTest, AModeWithoutAWriterDrawsNothingAndCountsTheDraw)
{
    // Negative and very large modes must be recognised as having no writer before they are used as
    // an index.
    for (int32_t mode : {4, 31, 32, 40, -3, 0x7FFFFFFF}) {
        cFastParticlesRuntime& runtime = Drawn(mode, 3);
        cScriptedSink sink(24, 4);
        runtime.StreamVertices(&sink);
        EXPECT_TRUE(sink.mAsked.empty()) << mode;
        EXPECT_EQ(runtime.DrawCount(), 1) << mode;
        FrameStatistics counters;
        // The draw's count is handed over by the update that follows it: three particles are
        // reported although the sink was not asked for room.
        runtime.Update(0.0f, 0.0f, &counters);
        EXPECT_EQ(counters[FrameStatistics::kDrawnTextureParticles], 3u) << mode;
    }
}

TEST_F(FastParticleWritersTest, AShortGrantIsLockedAgainAndAGrantOfNoneEndsTheDraw)
{
    cFastParticlesRuntime& runtime = Drawn(0, 5);
    cScriptedSink sink(24, 4);
    sink.mScript = {2, 2, 0};
    runtime.StreamVertices(&sink);
    EXPECT_EQ(sink.mAsked, (std::vector<uint32_t>{5, 3, 1}));
    // A grant of none is not flushed, so three requests lead to two flushes. In the second draw
    // both grants hold particles and both are flushed.
    EXPECT_EQ(sink.mUnlocks, 2);
    cScriptedSink all(24, 4);
    all.mScript = {3};
    runtime.StreamVertices(&all);
    EXPECT_EQ(all.mAsked, (std::vector<uint32_t>{5, 2}));
    EXPECT_EQ(all.mUnlocks, 2);
}

TEST_F(FastParticleWritersTest, ColourChannelsClampAndRound)
{
    struct Case
    {
        float mRgb[3];
        float mAlpha;
        uint32_t mPacked;
    };
    // The packed word holds alpha, red, green and blue from the top byte down. In the first case
    // -0.5 clamps to 00, 1.5 to FF, and 0.5 becomes 80.
    const Case cases[] = {
        {{-0.5f, 1.5f, 0.5f}, 1.0f, 0xFF00FF80u}, // 127.5 rounds up
        {{0.0f, 0.0f, 0.0f}, -2.0f, 0x00000000u},
        {{1.0f, 0.2f, 0.1f}, 7.0f, 0xFFFF331Au}, // 51, 25.5 -> 26
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackParticleColour(c.mRgb, c.mAlpha), c.mPacked);
}

TEST_F(FastParticleWritersTest, CodedQuadsCarryTheSerialAroundTheCorners)
{
    mDraw.mLayout[0] = 0, mDraw.mLayout[1] = 16, mDraw.mLayout[2] = 32, mDraw.mLayout[3] = 36;
    // The last serial, 0x1234, has two different bytes, so swapping the high and the low one would
    // show up.
    cFastParticlesRuntime& runtime = Drawn(3, 0x1235); // serials 0 to 0x1234
    cScriptedSink sink(40, 4);
    runtime.StreamVertices(&sink);
    const uint32_t last = 4 * 0x1234;
    const uint8_t corners[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}}; // (u, v)
    for (uint32_t corner = 0; corner < 4; ++corner) {
        const uint32_t code = sink.Read<uint32_t>(last + corner, 36);
        uint8_t bytes[4];
        // Split by memory order, as a vertex shader would fetch it: high serial byte, v, u, low
        // serial byte.
        std::memcpy(bytes, &code, 4);
        EXPECT_EQ(bytes[0], 0x12);
        EXPECT_EQ(bytes[1], corners[corner][1]);
        EXPECT_EQ(bytes[2], corners[corner][0]);
        EXPECT_EQ(bytes[3], 0x34);
    }
}

TEST_F(FastParticleWritersTest, ExpandableQuadsCarryPositionAgeVelocityAndSize)
{
    mDraw.mLayout[0] = 0, mDraw.mLayout[1] = 16, mDraw.mLayout[2] = 32, mDraw.mLayout[3] = 36;
    mDescription.mLife[0] = mDescription.mLife[1] = 4.0f;
    mDescription.mSpeed[0] = mDescription.mSpeed[1] = 1.0f;
    mDescription.mEmitDirMin = mDescription.mEmitDirMax = {0.0f, 1.0f, 0.0f};
    mDescription.mSizeCurve = {2.0f};
    cFastParticlesRuntime& runtime = Drawn(2, 1);
    Transform parent;
    parent.SetScale(3.0f);
    const float offset[3] = {10.0f, 0.0f, 0.0f};
    parent.SetPosition(offset);
    // Set after the particle was born, yet it counts in full: the particle is kept in local space
    // and the parent's scale and offset come in when vertices are written.
    runtime.SetTransforms(Transform(), parent);
    runtime.Update(1.0f, 0.0f, nullptr);
    cScriptedSink sink(44, 4);
    runtime.StreamVertices(&sink);
    // Local y = 1 after a second: world (10, 3, 0), t = 1/4, velocity (0, 3, 0), size 3 x 2.
    const float expected[8] = {10.0f, 3.0f, 0.0f, 0.25f, 0.0f, 3.0f, 0.0f, 6.0f};
    for (uint32_t corner = 0; corner < 4; ++corner) {
        for (uint32_t i = 0; i < 8; ++i)
            EXPECT_NEAR(sink.Read<float>(corner, 4 * i), expected[i], 1e-5f) << corner << " " << i;
        EXPECT_EQ(sink.Read<uint32_t>(corner, 32), 0xFFFFFFFFu);
    }
    // The corner coordinates follow the colour, at offset 36, and bring the vertex to 44 bytes.
    // Corner 2 is (1, 1), and corner 3 goes back to u = 0.
    EXPECT_EQ(sink.Read<float>(2, 36), 1.0f);
    EXPECT_EQ(sink.Read<float>(2, 40), 1.0f);
    EXPECT_EQ(sink.Read<float>(3, 36), 0.0f);
}

TEST_F(FastParticleWritersTest, ExpandableQuadsLeaveAnAttributeOutsideTheVertexUnwritten)
{
    // The colour would end past the 36-byte vertex and the texture coordinates have no place:
    // neither is written, the two four-float attributes are.
    mDraw.mLayout[0] = 0, mDraw.mLayout[1] = 16, mDraw.mLayout[2] = 34, mDraw.mLayout[3] = -1;
    cFastParticlesRuntime& runtime = Drawn(2, 1);
    // 34 + 4 = 38 is past the 36 bytes of a vertex. Bytes 32 to 35 must still hold the sink's
    // 0xCD, which also shows that a writer does not spill into the next vertex.
    cScriptedSink sink(36, 4);
    runtime.StreamVertices(&sink);
    const std::vector<uint8_t> all = sink.All();
    ASSERT_EQ(all.size(), 4u * 36u);
    for (uint32_t corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(sink.Read<float>(corner, 12), 0.0f) << corner; // a newborn's life fraction
        EXPECT_EQ(sink.Read<float>(corner, 28), 1.0f) << corner; // the one-key size curve
        for (uint32_t b = 32; b < 36; ++b)
            EXPECT_EQ(all[corner * 36 + b], 0xCD) << corner << " " << b;
    }
}

TEST_F(FastParticleWritersTest, AlignedQuadsUseTheCameraAxesUnscaled)
{
    // A size of 5 and the parent's scale of 3 would show at once in the corners; the expected quad
    // has sides of 1 because this writer uses neither.
    mDescription.mSizeCurve = {5.0f};
    GlobalEffectSettings& settings = *World().GetSettings();
    // Rows 0 and 1 swap x and y, so a writer using the world axes instead of the camera's would
    // fail. The corners run P, P + A, P + A + B, P + B.
    const float rows[9] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    std::copy(rows, rows + 9, settings.mView.mCameraRows.m);
    cFastParticlesRuntime& runtime = Drawn(0, 1);
    Transform parent;
    parent.SetScale(3.0f);
    runtime.SetTransforms(Transform(), parent);
    cScriptedSink sink(24, 4);
    runtime.StreamVertices(&sink);
    // A = camera row 0 = (0, 1, 0), B = row 2 = (0, 0, 1); P = origin.
    const float corners[4][3] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (uint32_t c = 0; c < 4; ++c) {
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(sink.Read<float>(c, 4 * i), corners[c][i]) << c;
        EXPECT_EQ(sink.Read<uint32_t>(c, 12), 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(sink.Read<float>(c, 16), uv[c][0]);
        EXPECT_FLOAT_EQ(sink.Read<float>(c, 20), uv[c][1]);
    }
}

TEST_F(FastParticleWritersTest, TheTypeTableCreatesTheRuntime)
{
    RegisterEffectsTypes();
    const ComponentTypeRegistration& entry = ComponentTypes()[FastParticlesDescription::kComponentType];
    ASSERT_NE(entry.createInstance, nullptr);
    ASSERT_NE(entry.initType, nullptr);
    // Empties one entry so that the check below can tell whether the type's init call fills the
    // table again. Entry 4 has no writer and stays empty after it.
    FastParticleWriters()[1] = nullptr;
    entry.initType(true);
    EXPECT_NE(FindFastParticleWriter(1), nullptr);
    EXPECT_EQ(FindFastParticleWriter(4), nullptr);
}

} // namespace
} // namespace Plexa

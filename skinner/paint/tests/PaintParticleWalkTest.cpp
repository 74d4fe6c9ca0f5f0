// The particle walk and its stamps on a paint system holding a flat 2 x 2 grid (z = 0, normals
// +z): delays, lives, edges, crossings, chaining, the slice's limits and the stamp evaluation.
// Expected places and values are worked out by hand from the step length 0.02.
#include "skinner/paint/PaintParticleStamp.h"
#include "skinner/paint/PaintStampMesh.h"
#include "skinner/paint/SkinPaintParticle.h"
#include "skinner/paint/SkinPainter.h"
#include "skinner/paint/tests/PaintSystemFixture.h"

#include "app/kernel/AppServiceTables.h"
#include "effects/core/EffectCollection.h"
#include "effects/world/EffectsManager.h"
#include "graphics/mesh/InputState.h"
#include "app/kernel/JobManager.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <cmath>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

using namespace Skinner;
using namespace Skinner::Testing;

namespace {

constexpr uint32_t kLongSlice = 1000000; // microseconds: no slice of these tests runs out

// Starts a request and waits for its jobs, so that each test can then drive the walk by hand:
// SpawnParticleAt puts a particle at (u, v) in a triangle, and each RunParticleSlice moves the
// living ones by one step. Results are read from the particle list and from the mesh being built.
class PaintParticleWalkTest : public PaintSystemTest
{
protected:
    void SetUp() override
    {
        PaintSystemTest::SetUp();
        mRequest = MakeRequest();
        ASSERT_TRUE(mSystem_->StartRequest(mRequest));
        mSystem_->WaitForJobs();
        ASSERT_NE(mSystem_->GetSkinMesh(), nullptr);
        // 2 x 2 squares of two triangles each. The places worked out in the tests hold for this
        // grid alone, so another mesh stops the test here.
        ASSERT_EQ(mSystem_->GetSkinMesh()->TriangleCount(), 8);
    }
    void TearDown() override
    {
        mSystem_->CancelRequest(mRequest);
        // Particles point at their descriptions, so the system drops its particles before the
        // references are given back.
        mSystem_->Reset();
        for (SkinPaintParticleDescription* d : mDescriptions)
            d->Release();
        PaintSystemTest::TearDown();
    }
    // Heading +x from the start, living for the given seconds.
    SkinPaintParticleDescription* Description(float life = 1.0f)
    {
        // The reference taken here belongs to mDescriptions and is released in TearDown, so tests
        // don't release what they get.
        auto* d = new SkinPaintParticleDescription();
        d->AddRef();
        d->mInitDirMode = kDirectionVector;
        d->mInitDirVector[0] = 1, d->mInitDirVector[1] = 0, d->mInitDirVector[2] = 0;
        // Equal limits leave nothing to chance: a life of 1.0 s is exactly 50 steps of 0.02 s.
        d->mLifeMin = d->mLifeMax = life;
        mDescriptions.push_back(d);
        return d;
    }
    // Needs exactly one particle in the list. The reference points into the system's own list,
    // where a slice can remove or replace the particle, so tests ask again after a slice instead
    // of keeping it.
    PaintParticle& Only()
    {
        EXPECT_EQ(mSystem_->Particles().size(), 1u);
        return mSystem_->Particles().front();
    }
    SkinVector3 Place(const PaintParticle& p) { return mSystem_->GetSkinMesh()->InterpolatePosition(p.mTriangle, p.mU, p.mV); }
    // A new stamp waits in mStamps until a later slice builds it into mBatches, so tests look at
    // one, the other or the sum depending on when they ask.
    cPaintStampMesh& Building() { return mSystem_->GetPainter()->GetBuildingMesh(); }

    PaintRequest* mRequest = nullptr;
    std::vector<SkinPaintParticleDescription*> mDescriptions;
};

// Triangle 0 of the grid is (0,0), (1,0), (1,1): the point of (u, v) is (u + v, v).

TEST_F(PaintParticleWalkTest, ADelayOfOneTenthWaitsFiveSteps)
{
    SkinPaintParticleDescription* d = Description();
    d->mDelayMin = d->mDelayMax = 0.1f;
    mSystem_->SpawnParticleAt(d, 0, 0.2f, 0.1f, 7);
    // 0.1 s / 0.02 s = 5 steps of waiting, kept as a negative start of the step counter. The life
    // of 50 steps is held separately and is not shortened by the delay.
    EXPECT_EQ(Only().mStepCounter, -5);
    EXPECT_EQ(Only().mLife, 50);
    for (int step = 0; step < 5; ++step) {
        EXPECT_FALSE(mSystem_->RunParticleSlice(kLongSlice));
        EXPECT_NEAR(Place(Only()).x, 0.3f, 1e-6f) << step;
    }
    // The sixth slice is the first to move the particle: from x = 0.2 + 0.1 = 0.3 to 0.32, with y
    // unchanged.
    mSystem_->RunParticleSlice(kLongSlice);
    EXPECT_NEAR(Place(Only()).x, 0.32f, 1e-5f);
    EXPECT_NEAR(Place(Only()).y, 0.1f, 1e-5f);
}

TEST_F(PaintParticleWalkTest, AParticleStampsEveryTwoTenthsAndEndsAfterItsLife)
{
    SkinPaintParticleDescription* d = Description(0.5f); // 25 steps
    d->mBrushIds = {0x1234};
    // Starts at (0.1, 0.05). Even 25 steps of 0.02 would reach only x = 0.6, still inside triangle
    // 0, so it is the life and not an edge that ends this walk.
    mSystem_->SpawnParticleAt(d, 0, 0.05f, 0.05f, 7);
    for (int step = 0; step < 24; ++step)
        mSystem_->RunParticleSlice(kLongSlice);
    EXPECT_EQ(Only().mStampCount, 3) << "at steps 1, 11 and 21";
    // Each slice first builds the stamps queued before it.
    EXPECT_EQ(Building().mStamps.size() + Building().mBatches.size(), 3u);
    EXPECT_TRUE(mSystem_->HasParticleWork());
    mSystem_->RunParticleSlice(kLongSlice); // the 25th step: dead
    EXPECT_TRUE(mSystem_->Particles().empty());
    // The next slice builds the queued stamps and is done.
    EXPECT_TRUE(mSystem_->RunParticleSlice(kLongSlice));
    EXPECT_TRUE(Building().mStamps.empty());
    EXPECT_EQ(Building().mBatches.size(), 3u);
    EXPECT_FALSE(mSystem_->HasParticleWork());
}

TEST_F(PaintParticleWalkTest, AnOpenEdgeEndsTheWalk)
{
    SkinPaintParticleDescription* d = Description();
    d->mInitDirVector[0] = 0, d->mInitDirVector[1] = -1;
    mSystem_->SpawnParticleAt(d, 0, 0.5f, 0.01f, 7); // (0.51, 0.01), heading out at y = 0
    // Half of the step reaches y = 0, where triangle 0 has no neighbour. The particle is removed
    // at once, although 50 steps of life were given.
    mSystem_->RunParticleSlice(kLongSlice);
    EXPECT_TRUE(mSystem_->Particles().empty());
}

TEST_F(PaintParticleWalkTest, ACrossingCarriesThePlaceIntoTheNeighbour)
{
    SkinPaintParticleDescription* d = Description();
    d->mInitDirVector[0] = -1;
    mSystem_->SpawnParticleAt(d, 0, 0.01f, 0.49f, 7); // (0.5, 0.49), the diagonal 0.01 away
    // The step splits in two: 0.01 takes the particle to the diagonal at x = 0.49, and the
    // remaining 0.01 is walked in triangle 1, ending at x = 0.48. Losing the rest at the edge
    // would leave it at 0.49.
    mSystem_->RunParticleSlice(kLongSlice);
    const PaintParticle& p = Only();
    EXPECT_EQ(p.mTriangle, 1);
    EXPECT_NEAR(Place(p).x, 0.48f, 1e-5f);
    EXPECT_NEAR(Place(p).y, 0.49f, 1e-5f);
    // Both triangles lie in one plane, so carrying the heading over the edge must not turn it.
    EXPECT_NEAR(p.mDirection[0], -1.0f, 1e-4f);
}

TEST_F(PaintParticleWalkTest, ADeadParticleWithAlmostNoSpacingLeftStampsOnceBeforeEnding)
{
    SkinPaintParticleDescription* d = Description(0.0f); // life 1 step
    d->mBrushIds = {0x1234};
    mSystem_->SpawnParticleAt(d, 0, 0.2f, 0.1f, 7);
    // A remainder this small counts as used up although it is not zero, so the stamp is still due
    // in the step that ends the particle.
    Only().mSpacingLeft = 1e-7f;
    mSystem_->RunParticleSlice(kLongSlice);
    EXPECT_TRUE(mSystem_->Particles().empty());
    // Still in mStamps, because queued stamps are built at the start of the next slice and none
    // has run.
    EXPECT_EQ(Building().mStamps.size(), 1u);
}

TEST_F(PaintParticleWalkTest, TheSliceStopsPastTheVertexLimit)
{
    mSystem_->SpawnParticleAt(Description(), 0, 0.2f, 0.1f, 7);
    // The limit itself is still allowed, and one vertex more ends the slice. The true that comes
    // back then means stop for now, not that the particle is finished.
    Building().mVertices.resize(kParticleVertexLimit);
    EXPECT_FALSE(mSystem_->RunParticleSlice(kLongSlice));
    Building().mVertices.resize(kParticleVertexLimit + 1);
    EXPECT_TRUE(mSystem_->RunParticleSlice(kLongSlice));
    // The filler vertices belong to no stamp, so they are taken out before teardown.
    Building().mVertices.clear();
}

// A virtual clock whose performance counter moves 0.2 ms on every reading (at the system
// clock's frequency, which the stopwatches' units were set up from).
class cSteppingClock final : public Zo::Time::IClockSource
{
public:
    uint32_t TickCount() override { return mBase.TickCount(); }
    // Adds before it returns, so two readings in a row are always 0.2 ms apart. A slice of 1000
    // microseconds is therefore spent after about five readings, however fast the machine is.
    uint64_t PerformanceCounter() override { return mCounter += mFrequency / 5000; }
    uint64_t PerformanceFrequency() override { return mFrequency; }
    uint64_t TimeStampCounter() override { return mBase.TimeStampCounter(); }
    int64_t WallTimeMicroseconds() override { return mBase.WallTimeMicroseconds(); }
    void Sleep(uint32_t milliseconds) override { mBase.Sleep(milliseconds); }

private:
    Zo::Time::cManualClock mBase;
    uint64_t mFrequency = Zo::Time::SystemClock().PerformanceFrequency();
    uint64_t mCounter = 1'000'000'000;
};

TEST_F(PaintParticleWalkTest, ASpentSliceKeepsItsPlaceAndTheNextRunGoesOnFromIt)
{
    SkinPaintParticleDescription* d = Description();
    for (int i = 0; i < 16; ++i)
        mSystem_->SpawnParticleAt(d, 0, 0.1f, 0.01f * float(i + 1), uint32_t(i));
    std::vector<float> start;
    for (const PaintParticle& p : mSystem_->Particles())
        start.push_back(Place(p).x);
    // Declared outside the block because the stepping clock must be gone again before the second
    // slice runs.
    int32_t cursor = 0;
    {
        cSteppingClock clock;
        Zo::Time::cScopedClock scoped(clock);
        EXPECT_FALSE(mSystem_->RunParticleSlice(1000));
        cursor = mSystem_->GetParticleCursor();
    }
    // The slice has to stop somewhere in the middle. With a cursor of 0 or 16 the comparison below
    // would not tell walked particles from waiting ones.
    ASSERT_GT(cursor, 0);
    ASSERT_LT(cursor, 16);
    // Particles below the cursor have taken their step, and those from the cursor on still stand
    // where they started.
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(Place(mSystem_->Particles()[size_t(i)]).x, start[size_t(i)] + (i < cursor ? 0.02f : 0.0f), 1e-5f) << i;
    {
        // This clock does not advance when read, so the slice cannot run out of time and gets
        // through the rest of the list.
        Zo::Time::cManualClock still;
        Zo::Time::cScopedClock scoped(still);
        mSystem_->RunParticleSlice(1000);
    }
    // A finished round puts the cursor back to 0. Starting over from the first particle instead of
    // from the cursor would show as 0.04 for the early ones.
    EXPECT_EQ(mSystem_->GetParticleCursor(), 0);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(Place(mSystem_->Particles()[size_t(i)]).x, start[size_t(i)] + 0.02f, 1e-5f) << "each once: " << i;
}

// The particle job of this test: held until released, then done.
struct HeldWalk
{
    // Runs on a job thread. It reports under the lock that it has been entered, then waits;
    // waiting gives the lock up, which lets the test thread set sRelease. The predicate covers
    // wake-ups without a release as well as a release that came first.
    static bool Step(cJob*, void*)
    {
        std::unique_lock<std::mutex> hold(sLock);
        sInside = true;
        sChanged.notify_all();
        sChanged.wait(hold, [] { return sRelease; });
        return true;
    }
    static inline std::mutex sLock;
    static inline std::condition_variable sChanged;
    static inline bool sInside = false, sRelease = false;
};

TEST_F(PaintParticleWalkTest, SpawnsWaitWhileTheParticleJobRuns)
{
    cJobManager jobs;
    ASSERT_TRUE(jobs.Init(1, nullptr));
    IJobManager* previous = SetJobManager(&jobs);
    // The flags are static and outlive a test run, so a repeated run would otherwise find the job
    // already released.
    HeldWalk::sInside = HeldWalk::sRelease = false;
    mSystem_->SetParticleStep(&HeldWalk::Step);
    SkinPaintParticleDescription* d = Description();
    mSystem_->SpawnParticleAt(d, 0, 0.2f, 0.1f, 1);
    mSystem_->Update(16); // the particle job starts and is held
    {
        std::unique_lock<std::mutex> hold(HeldWalk::sLock);
        // Update returning does not mean that the step has begun. Waiting for sInside makes
        // certain that the next spawn falls into the time the job is running.
        HeldWalk::sChanged.wait(hold, [] { return HeldWalk::sInside; });
    }
    ASSERT_TRUE(mSystem_->IsParticleJobRunning());
    mSystem_->SpawnParticleAt(d, 0, 0.2f, 0.1f, 2);
    // While the job works on the particle list, a spawn is put aside instead of being added to it,
    // yet it already counts as work to do.
    EXPECT_EQ(mSystem_->GetPendingSpawnCount(), 1u);
    EXPECT_TRUE(mSystem_->HasParticleWork());
    {
        std::lock_guard<std::mutex> hold(HeldWalk::sLock);
        HeldWalk::sRelease = true;
        HeldWalk::sChanged.notify_all();
    }
    mSystem_->WaitForJobs();
    mSystem_->SetParticleStep(nullptr); // the next start hands the particles back as walked
    // This update takes the waiting spawn into the list, behind the particle that was there first,
    // hence seed 2 at index 1.
    mSystem_->Update(16);
    EXPECT_EQ(mSystem_->GetPendingSpawnCount(), 0u);
    ASSERT_EQ(mSystem_->Particles().size(), 2u);
    EXPECT_EQ(mSystem_->Particles()[1].mSeed, 2u);
    // The job manager is a local object, so the system must be done with it before it is replaced
    // and shut down. Leaving this to TearDown would be too late.
    mSystem_->CancelRequest(mRequest);
    mSystem_->Reset();
    SetJobManager(previous);
    jobs.Shutdown();
}

// Chains resolve through the effects manager's collections.
class PaintParticleChainTest : public PaintParticleWalkTest
{
protected:
    void SetUp() override
    {
        PaintParticleWalkTest::SetUp();
        mCollection = new Plexa::cEffectCollection();
        mCollection->AddRef();
        mManager = new Plexa::cEffectsManager(); // holds one reference
        mPrevious = GetEffectsManager();
        SetEffectsManager(mManager);
    }
    void TearDown() override
    {
        // Undoes SetUp from the outside in: the previous manager comes back first, then the system
        // drops its particles, and only then do the collection and the manager go. The base class
        // releases the descriptions last.
        SetEffectsManager(mPrevious);
        mSystem_->Reset();
        mManager->RemoveCollection(mCollection);
        mManager->Release();
        mCollection->Release();
        PaintParticleWalkTest::TearDown();
    }
    // Call it after the descriptions have been added. The result is the index of the collection, 0
    // because it is the first one this manager gets, and the tests store it in the description
    // they spawn so that its chain can be looked up.
    int32_t Collect()
    {
        EXPECT_TRUE(mManager->AddCollection(mCollection));
        return 0;
    }
    Plexa::cEffectsManager* mManager = nullptr;
    Plexa::cEffectCollection* mCollection = nullptr;
    EffectsManager* mPrevious = nullptr;
};

TEST_F(PaintParticleChainTest, AChainedParticleGoesOnFromTheSamePlaceWithTheSeedPlus12345)
{
    // A life of 0 s still lasts one step, and the step that ends a life does not move the
    // particle. That is why the successor is expected at the unchanged (u, v) = (0.2, 0.1).
    SkinPaintParticleDescription* first = Description(0.0f);
    SkinPaintParticleDescription* second = Description(1.0f);
    // The chain index is the position within the collection, in the order of the AddDescription
    // calls below.
    first->mChainIndex = 1;
    second->mInheritMask = 1u << kVarSize;
    mCollection->AddDescription(kParticleComponentType, first);
    mCollection->AddDescription(kParticleComponentType, second);
    first->mCollectionIndex = Collect();
    mSystem_->SpawnParticleAt(first, 0, 0.2f, 0.1f, 1000);
    mSystem_->RunParticleSlice(kLongSlice);
    const PaintParticle& p = Only();
    EXPECT_EQ(p.mDescription, second);
    // The test never set this index on the second description; the link passes it on, so that a
    // further chain could be resolved from there.
    EXPECT_EQ(second->mCollectionIndex, 0);
    EXPECT_EQ(p.mSeed, 1000u + 12345u);
    EXPECT_EQ(p.mTriangle, 0);
    EXPECT_FLOAT_EQ(p.mU, 0.2f);
    EXPECT_FLOAT_EQ(p.mV, 0.1f);
    EXPECT_EQ(p.mLife, 50);
    ASSERT_NE(p.mInherited, nullptr) << "the second description inherits";
    EXPECT_FLOAT_EQ(p.mInherited->mVariables[kVarSize], 1.0f);
    // A count of 1 means that the new particle is the sole holder of the values handed down.
    EXPECT_EQ(p.mInherited->mRefCount, 1);
}

TEST_F(PaintParticleChainTest, ASelfChainEndsAfterItsCollectionsCountOfLinks)
{
    SkinPaintParticleDescription* loop = Description(0.0f);
    // Index 0 is the description itself. Without a bound on the links, a chain of one-step lives
    // would never end, so the number of particle descriptions in the collection, here 1, is the
    // limit.
    loop->mChainIndex = 0;
    mCollection->AddDescription(kParticleComponentType, loop);
    loop->mCollectionIndex = Collect();
    mSystem_->SpawnParticleAt(loop, 0, 0.2f, 0.1f, 1000);
    mSystem_->RunParticleSlice(kLongSlice);
    ASSERT_EQ(mSystem_->Particles().size(), 1u) << "one link: the collection holds one particle";
    EXPECT_EQ(Only().mSeed, 1000u + 12345u);
    mSystem_->RunParticleSlice(kLongSlice);
    EXPECT_TRUE(mSystem_->Particles().empty());
}

// On a fan of 32 triangles a particle at the centre heading into wedge k crosses k edges
// with nothing of its step used (t = 0), going round counter-clockwise: eleven such crossings
// go on and the particle moves in wedge 11; the twelfth ends the walk in wedge 11, where the
// chained description takes the particle over at the centre.
TEST_F(PaintParticleChainTest, TwelveCrossingsWithoutHeadwayInOneMoveEndTheWalk)
{
    // Replaces the grid in the system's own mesh, so it has to happen before a particle is placed
    // by triangle number.
    MakeFan(*mSystem_->GetSkinMesh(), 32);
    SkinPaintParticleDescription* first = Description();
    SkinPaintParticleDescription* second = Description();
    first->mChainIndex = 1;
    first->mBrushIds = {0x1234};
    mCollection->AddDescription(kParticleComponentType, first);
    mCollection->AddDescription(kParticleComponentType, second);
    first->mCollectionIndex = Collect();
    struct Case
    {
        int32_t wedge;
        bool ended;
    };
    for (const Case c : {Case{11, false}, Case{12, true}}) {
        // Aims at the middle of the wedge, away from its edges. A wedge spans 360 / 32 = 11.25
        // degrees, so wedge 11 gives 11.5 x 11.25 = 129.375 degrees and wedge 12 gives 140.625.
        const double angle = (double(c.wedge) + 0.5) * 11.25 * 3.141592653589793 / 180.0;
        first->mInitDirVector[0] = float(std::cos(angle)), first->mInitDirVector[1] = float(std::sin(angle));
        // u = v = 0 is corner 0 of triangle 0, which is the centre shared by all wedges.
        mSystem_->SpawnParticleAt(first, 0, 0.0f, 0.0f, 7);
        mSystem_->RunParticleSlice(kLongSlice);
        const PaintParticle& p = Only();
        EXPECT_EQ(p.mTriangle, 11) << c.wedge;
        EXPECT_EQ(p.mDescription, c.ended ? second : first) << c.wedge;
        const SkinVector3 at = Place(p);
        const float moved = c.ended ? 0.0f : 0.02f;
        EXPECT_NEAR(at.x, moved * float(std::cos(angle)), 1e-5f) << c.wedge;
        EXPECT_NEAR(at.y, moved * float(std::sin(angle)), 1e-5f) << c.wedge;
        EXPECT_EQ(Building().mStamps.size(), c.ended ? 0u : 1u) << "a stamp only where it moved";
        // Both cases share one system, and the second needs an empty list for Only() and no stamps
        // left to count.
        mSystem_->Particles().clear();
        Building().Clear();
    }
}

TEST_F(PaintParticleChainTest, ALoopOfTwoEndsAfterTwoLinks)
{
    SkinPaintParticleDescription* a = Description(0.0f);
    SkinPaintParticleDescription* b = Description(0.0f);
    a->mChainIndex = 1;
    b->mChainIndex = 0;
    mCollection->AddDescription(kParticleComponentType, a);
    mCollection->AddDescription(kParticleComponentType, b);
    a->mCollectionIndex = Collect();
    mSystem_->SpawnParticleAt(a, 0, 0.2f, 0.1f, 1000);
    mSystem_->RunParticleSlice(kLongSlice); // a ends: the first link, to b
    EXPECT_EQ(Only().mDescription, b);
    mSystem_->RunParticleSlice(kLongSlice); // b ends: the second link, back to a
    EXPECT_EQ(Only().mDescription, a);
    // The seed grows by 12345 with each link, so it also shows how many were followed: 1000 +
    // 24690 = 25690.
    EXPECT_EQ(Only().mSeed, 1000u + 2u * 12345u);
    mSystem_->RunParticleSlice(kLongSlice); // a ends again: two links are the collection's two
    EXPECT_TRUE(mSystem_->Particles().empty());
}

TEST_F(PaintParticleChainTest, AKillswitchOfTwoForbidsChaining)
{
    SkinPaintParticleDescription* first = Description();
    SkinPaintParticleDescription* second = Description();
    first->mChainIndex = 1;
    // The mask bit makes the particle read its killswitch from the inherited node. With 50 steps
    // of life left, that value of 2 is what ends it in the first slice, and the valid chain index
    // is not followed.
    first->mInheritMask = 1u << kVarKillswitch;
    mCollection->AddDescription(kParticleComponentType, first);
    mCollection->AddDescription(kParticleComponentType, second);
    first->mCollectionIndex = Collect();
    PaintInheritNode node{};
    node.mVariables[kVarKillswitch] = 2.0f;
    mSystem_->SpawnParticleAt(first, 0, 0.2f, 0.1f, 1000);
    Only().SetInherited(&node);
    mSystem_->RunParticleSlice(kLongSlice);
    EXPECT_TRUE(mSystem_->Particles().empty());
    EXPECT_TRUE(Building().mStamps.empty()) << "stopped without a stamp";
}

// Stamps of a particle whose inherited values stand for the program's results.
class PaintParticleStampTest : public PaintParticleWalkTest
{
protected:
    // Puts the wanted values into mNode and sets their mask bits, so that evaluation takes them
    // from there. The particle refers to mNode and has no copy: changing the node later changes
    // the next evaluation.
    PaintParticle& Spawn(SkinPaintParticleDescription* d, std::initializer_list<std::pair<int, float>> values)
    {
        for (auto [index, value] : values) {
            mNode.mVariables[index] = value;
            d->mInheritMask |= 1u << index;
        }
        mSystem_->SpawnParticleAt(d, 0, 0.2f, 0.1f, 7);
        Only().SetInherited(&mNode);
        return Only();
    }
    PaintInheritNode mNode{};
};

TEST_F(PaintParticleStampTest, SpacingAndKillswitch)
{
    struct Case
    {
        float spacing, killswitch;
        float spacingLeft;
        int32_t state;
        size_t stamps;
    };
    // The killswitch is rounded to the nearest whole number, which becomes the state: 0.4 gives 0,
    // 0.6 gives 1. The spacing is written even when the particle stops, as the 0.5 in the last two
    // rows shows.
    const Case cases[] = {
        {0.0f, 0.0f, 1e-4f, 0, 1},   // no spacing leaves 1e-4
        {-3.0f, 0.0f, 1e-4f, 0, 1},
        {0.5f, 0.4f, 0.5f, 0, 1},    // rounds to 0: lives and stamps
        {0.5f, 0.6f, 0.5f, 1, 0},    // stops without a stamp
        {0.5f, 2.0f, 0.5f, 2, 0},
    };
    for (const Case& c : cases) {
        SkinPaintParticleDescription* d = Description();
        d->mBrushIds = {0x99};
        PaintParticle& p = Spawn(d, {{kVarSpacing, c.spacing}, {kVarKillswitch, c.killswitch}});
        float vars[kPaintVarCount];
        // Called directly and not through a slice, which would remove a stopped particle before
        // its state could be read.
        mSystem_->StampParticle(p, vars);
        EXPECT_FLOAT_EQ(p.mSpacingLeft, c.spacingLeft) << c.spacing << " " << c.killswitch;
        EXPECT_EQ(p.mState, c.state) << c.killswitch;
        EXPECT_EQ(Building().mStamps.size(), c.stamps) << c.killswitch;
        EXPECT_EQ(p.mStampCount, int32_t(c.stamps));
        mSystem_->Particles().clear();
        Building().Clear();
    }
}

TEST_F(PaintParticleStampTest, TheBrushTakesWrappedAnglesClampedAmountsAndSignedModes)
{
    SkinPaintParticleDescription* d = Description();
    d->mSpecularBlend = 2;
    d->mBumpBlend = 1;
    PaintParticle& p = Spawn(d, {{kVarRotation, -30.0f},
                                 {kVarDiffuseHue, 400.0f},
                                 {kVarDiffuseSat, 1.0f},
                                 {kVarDiffuseVal, 1.0f},
                                 {kVarSpecularScale, -0.5f},
                                 {kVarBumpScale, -0.5f},
                                 {kVarAlpha, 2.0f},
                                 {kVarSize, 3.0f}});
    float vars[kPaintVarCount];
    PaintBrush brush;
    brush.Reset(0);
    const float position[3] = {0.3f, 0.1f, 0}, normal[3] = {0, 0, 1};
    EvaluateParticleStamp(*d, 0.0f, p, position, normal, 0, vars, brush, PaintVarInputs{});
    EXPECT_NEAR(brush.mRotation, 330.0f, 1e-3f);
    float rgb[3];
    HueToRgb(rgb, 40.0f, 1.0f, 1.0f); // hue 400 wraps to 40: (1, 2/3, 0)
    EXPECT_NEAR(brush.mDiffuse[0], 1.0f, 1e-4f);
    EXPECT_NEAR(brush.mDiffuse[1], 2.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(brush.mDiffuse[2], 0.0f, 1e-4f);
    // A negative scale moves specular blend 2 on to 3 and is then used without its sign, as 0.5.
    // Bump blend 1 has no such partner here: the mode stays and the scale is clamped to 0.
    EXPECT_EQ(brush.mSpecularBlend, 3);
    EXPECT_FLOAT_EQ(brush.mSpecularScale, 0.5f);
    EXPECT_EQ(brush.mBumpBlend, 1);
    EXPECT_FLOAT_EQ(brush.mBumpScale, 0.0f);
    EXPECT_FLOAT_EQ(brush.mIntensity, 1.0f);
    EXPECT_FLOAT_EQ(brush.mSize, 3.0f);
    EXPECT_FLOAT_EQ(brush.mFloat4, 0.1f);
    EXPECT_FLOAT_EQ(brush.mFloat5, 0.5f);
    EXPECT_EQ(brush.mTintMode, 0);

    // A whole negative turn gives a full turn.
    mNode.mVariables[kVarRotation] = -360.0f;
    brush.Reset(0);
    EvaluateParticleStamp(*d, 0.0f, p, position, normal, 0, vars, brush, PaintVarInputs{});
    EXPECT_FLOAT_EQ(brush.mRotation, 360.0f);
}

TEST_F(PaintParticleStampTest, AKillswitchBelowOneHalfLeavesTheResetFields)
{
    SkinPaintParticleDescription* d = Description();
    PaintParticle& p = Spawn(d, {{kVarKillswitch, 0.4f}, {kVarSize, 3.0f}, {kVarRotation, 45.0f}});
    float vars[kPaintVarCount];
    PaintBrush brush;
    brush.Reset(0);
    const float position[3] = {0.3f, 0.1f, 0}, normal[3] = {0, 0, 1};
    EvaluateParticleStamp(*d, 0.0f, p, position, normal, 0, vars, brush, PaintVarInputs{});
    // The variables are evaluated in full, but the brush keeps the size 1 and rotation 0 that
    // Reset gave it. The same 0.4 still lets a stamp through in SpacingAndKillswitch.
    EXPECT_FLOAT_EQ(vars[kVarSize], 3.0f);
    EXPECT_FLOAT_EQ(brush.mSize, 1.0f);
    EXPECT_FLOAT_EQ(brush.mRotation, 0.0f);
}

TEST_F(PaintParticleStampTest, BrushesCycleInOrderWithoutFlags)
{
    SkinPaintParticleDescription* d = Description();
    d->mBrushIds = {0xA, 0xB, 0xC};
    PaintParticle& p = Spawn(d, {});
    const float position[3] = {0.3f, 0.1f, 0}, normal[3] = {0, 0, 1};
    // The index is the stamp count modulo the number of brushes, so count 3 comes back to the
    // first: 3 mod 3 = 0.
    const uint32_t expected[] = {0xA, 0xB, 0xC, 0xA};
    for (int32_t count = 0; count < 4; ++count) {
        p.mStampCount = count;
        float vars[kPaintVarCount];
        PaintBrush brush;
        brush.Reset(0);
        EvaluateParticleStamp(*d, 0.0f, p, position, normal, 0, vars, brush, PaintVarInputs{});
        EXPECT_EQ(brush.mTextureSet, expected[count]) << count;
    }
    // randomStart: (count + seed) mod 3; the seed is 7.
    d->mFlags = kParticleBrushRandomStart;
    // With the count at 0 the seed alone decides: 7 mod 3 = 1, the second brush.
    p.mStampCount = 0;
    float vars[kPaintVarCount];
    PaintBrush brush;
    EvaluateParticleStamp(*d, 0.0f, p, position, normal, 0, vars, brush, PaintVarInputs{});
    EXPECT_EQ(brush.mTextureSet, 0xBu);
}

} // namespace

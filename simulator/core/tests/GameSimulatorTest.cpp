/*
 * Tests a simulator's whole life: creation with its neighbours, level loading, play, ticking,
 * gravity, replays, server mode and shutdown. Most tests drive the fixture's simulator and compare
 * the logs of recording neighbours, so both the calls and their order are checked. Several tests
 * make a second simulator beside it; which of them is current is global state, so they put the
 * fixture's one back before they end. Hooks, the script system maker, the debug output function
 * and the application property list are global too and are reset by the test that sets them.
 */
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "Core/AxlKernel/trace/DebugOutput.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/assets/Asset.h"
#include "src/Message.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/MasterGameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/core/TarnAStarSystem.h"
#include "simulator/core/TrundleSystems.h"
#include "simulator/core/tests/SimFixture.h"
#include "simulator/core/tests/support/TestAssets.h"
#include "simulator/core/tests/support/TestObjectManager.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

TEST_F(SimFixture, CreationFillsTheSystemsTableAndResets)
{
    cTrundleSystems* systems = mSim->GetSystems();
    ASSERT_NE(systems, nullptr);
    EXPECT_EQ(cTrundleSystems::GetCurrent(), systems);
    EXPECT_EQ(cTrundleSystems::GetComponentStorage(), &mSim->GetComponentStorage());
    EXPECT_EQ(cTrundleSystems::GetObjectManager(), mOwner);
    EXPECT_EQ(cTrundleSystems::GetGameWorld(), &mNeighbours.mGameWorld);
    EXPECT_EQ(cTrundleSystems::GetPhysXWorld(), &mNeighbours.mPhysics);
    EXPECT_EQ(cTrundleSystems::GetPhysicsInterface(), &mNeighbours.mPhysics.mInterface);
    EXPECT_EQ(cTrundleSystems::GetLuaSystem(), &mNeighbours.mScript);
    EXPECT_EQ(cTrundleSystems::GetAIDirector(), &mNeighbours.mDirector);
    ASSERT_NE(cTrundleSystems::GetAStarSystem(), nullptr);
    EXPECT_EQ(cTrundleSystems::GetAStarSystem()->GetTuning(), 256.0f);
    EXPECT_EQ(mOwner->GetSimulator(), mSim);
    EXPECT_EQ(mSim->GetObjectPool().GetCapacity(), 8192u);
    EXPECT_EQ(mSim->GetDifficultyLevel(), 4u);
    EXPECT_FALSE(mSim->IsRunning());
    EXPECT_TRUE(mSim->IsClientMode());
    // The log holds everything since creation, so exact equality also proves that no script call
    // beyond these two was made.
    EXPECT_EQ(mNeighbours.mScript.mLog, (Strings{"Init 1024 60 4194304", "RegisterSimulatorBindings"}));
    EXPECT_EQ(mNeighbours.mPhysics.mLog, Strings{"Init client"});
    EXPECT_EQ(mNeighbours.mGameWorld.mLog, Strings{"init client"});
}

// The start-up line names each part the simulator was made without, and none when it has all.
TEST_F(SimFixture, TheCreationLineNamesEachMissingNeighbour)
{
    std::string log;
    // The output function takes a context pointer, through which this capture-free lambda reaches
    // the local log string.
    Zo::Trace::SetDebugOutputFunction(
        [](const char* text, void* context) { static_cast<std::string*>(context)->append(text); }, &log);
    SimTest::cTestNeighbours other;
    const struct
    {
        // Each case edits a fresh copy of a complete set of neighbours, so what one case drops
        // does not carry over to the next.
        void (*mDrop)(cSimulatorNeighbours&);
        const char* mLine;
    } cases[] = {
        {[](cSimulatorNeighbours&) {}, ""},
        {[](cSimulatorNeighbours& n) { n.mReplayWriters = nullptr; },
         "Simulator: created without its replay writers; their steps are skipped\n"},
        {[](cSimulatorNeighbours& n) {
             n.mPhysicsWorld = nullptr;
             n.mScriptSystem = nullptr;
             n.mNavigation = nullptr;
         },
         "Simulator: created without its physics world, script system, path-finding glue; their steps are "
         "skipped\n"},
        {[](cSimulatorNeighbours& n) { n = cSimulatorNeighbours{}; },
         "Simulator: created without its physics world, game world, script system, level director, replay "
         "writers, path-finding glue; their steps are skipped\n"},
    };
    for (const auto& c : cases) {
        log.clear();
        cSimulatorNeighbours given = other.Neighbours();
        c.mDrop(given);
        cGameSimulator* second = cGameSimulator::Create(new SimTest::cTestObjectManager(), 1, true, given);
        // Compared before Destroy, so that only text written during creation counts.
        EXPECT_EQ(log, c.mLine);
        cGameSimulator::Destroy(second);
    }
    // The output function still points at the local log, so it must be removed before this scope
    // ends.
    Zo::Trace::SetDebugOutputFunction(nullptr, nullptr);
    cGameSimulator::SetCurrent(mSim);
}

TEST_F(SimFixture, CreateLeavesTheCurrentSimulatorAlone)
{
    SimTest::cTestNeighbours other;
    cGameSimulator* second = cGameSimulator::Create(new SimTest::cTestObjectManager(), 1, true, other.Neighbours());
    EXPECT_EQ(cGameSimulator::GetCurrent(), mSim);
    EXPECT_EQ(cTrundleSystems::GetCurrent(), mSim->GetSystems());
    // The systems table follows the current simulator: switching to the second one switches the
    // table, and having no current simulator leaves no current table.
    cGameSimulator::SetCurrent(second);
    EXPECT_EQ(cTrundleSystems::GetCurrent(), second->GetSystems());
    cGameSimulator::SetCurrent(nullptr);
    EXPECT_EQ(cTrundleSystems::GetCurrent(), nullptr);
    cGameSimulator::Destroy(second);
    cGameSimulator::SetCurrent(mSim);
}

TEST_F(SimFixture, LoadLevelWithSeedZeroTakesTheCounterLowWord)
{
    struct Case
    {
        uint64_t mSeed;
        bool mFromCounter;
    };
    const Case cases[] = {
        {0, true},
        {0x0000000300000000ull, true}, // the high word stays
        {0x00000003DEADBEEFull, false},
        {0x0000000000000001ull, false},
    };
    for (const Case& c : cases) {
        mClock.Advance(12345);
        // The expected value is read just before the load; the test relies on the counter standing
        // still until LoadLevel reads it.
        const uint32_t counterLow = uint32_t(mClock.TimeStampCounter());
        mSim->LoadLevel(nullptr, c.mSeed);
        // Only a zero low word is replaced. Seed 0x0000000300000000 keeps its high word 3 and
        // takes the counter's low word, while seed 1 has a non-zero low word and stays as given.
        const uint64_t expected = c.mFromCounter ? (c.mSeed & 0xFFFFFFFF00000000ull) | counterLow : c.mSeed;
        EXPECT_EQ(mSim->GetLevelSeed(), expected) << std::hex << c.mSeed;
    }
}

TEST_F(SimFixture, LoadLevelDrivesPhysicsPathFindingAndTheWorld)
{
    int levelRecord = 0;
    OV::cAsset* level = SimTest::NewTestAsset("Arena.Level", &levelRecord);
    const float position[3] = {1, 2, 3};
    const float orientation[4] = {0, 0, 0, 1};
    // Added before the load, so that reading x as 0 instead of 1 afterwards shows the load dropped
    // it.
    mSim->AddSpawnPoint(position, orientation, 2);
    mNeighbours.mPhysics.mLog.clear();
    mNeighbours.mGameWorld.mLog.clear();
    mSim->LoadLevel(level, 0x0000000200000007ull);
    EXPECT_EQ(mSim->GetLevelAsset(), level);
    const std::string id = SimTest::Hex(level->mId);
    EXPECT_EQ(mNeighbours.mPhysics.mLog, (Strings{"LoadLevel " + id + " 0", "SetGravity -9.8", "SetMode 2"}));
    // The 64-bit seed reaches the world as two words, low first: 0x0000000200000007 becomes 7,
    // then 2.
    EXPECT_EQ(mNeighbours.mGameWorld.mLog, Strings{"load " + id + " 0x00000007 0x00000002"});
    EXPECT_EQ(mSim->GetAStarSystem()->GetLevel(), level);
    float outPosition[3];
    float outOrientation[4];
    mSim->GetSpawnPoint(2, 0, outPosition, outOrientation);
    EXPECT_EQ(outPosition[0], 0.0f) << "the spawn lists are emptied";

    mNeighbours.mPhysics.mLog.clear();
    mNeighbours.mScript.mLog.clear();
    mNeighbours.mGameWorld.mLog.clear();
    mSim->BeginPlay(nullptr, 0, 0);
    // The object is left alive on purpose, so that the used count of 0 below shows that ending the
    // level empties the pool.
    mOwner->Create();
    mSim->EndLevel(true);
    EXPECT_FALSE(mSim->IsRunning());
    EXPECT_EQ(mSim->GetLevelAsset(), nullptr);
    EXPECT_EQ(mSim->GetLevelSeed(), 0u);
    EXPECT_EQ(mSim->GetObjectPool().GetUsedCount(), 0u);
    EXPECT_EQ(mSim->GetAStarSystem()->GetLevel(), nullptr);
    EXPECT_EQ(mNeighbours.mScript.mLog, Strings{"CollectGarbage"});
    EXPECT_EQ(mNeighbours.mGameWorld.mLog, Strings{"clear"});
    EXPECT_EQ(mNeighbours.mPhysics.mLog.back(), "UnloadLevel");
    // Freed last: until EndLevel cleared them, both the simulator and its path finding held this
    // asset.
    SimTest::FreeTestAsset(level);
}

TEST_F(SimFixture, TicksBeforePlayOnlyAdvanceTheClock)
{
    // The clock runs before play begins, but no neighbour is called: both logs still hold just
    // their creation entries.
    Tick(16);
    EXPECT_EQ(mSim->GetTimeMs64(), 16u);
    EXPECT_EQ(mNeighbours.mScript.mLog.size(), 2u); // Init and bindings only
    EXPECT_EQ(mNeighbours.mPhysics.mLog, Strings{"Init client"});

    mSim->BeginPlay(nullptr, 0, 0);
    EXPECT_EQ(cGameSimulator::GetTickPeriodMask(), 0x1F9u);
    Tick(16);
    EXPECT_EQ(mNeighbours.mScript.mLog.back(), "RunScheduler");
    EXPECT_EQ(mNeighbours.mPhysics.mLog.back(), "Update");
}

TEST_F(SimFixture, ATickRunsOnlyWhileTheCurrentSimulatorPlays)
{
    // The fixture's simulator is playing, so the only thing that holds back its script step in the
    // first tick is that another simulator is current.
    mSim->BeginPlay(nullptr, 0, 0);
    SimTest::cTestNeighbours other;
    cGameSimulator* idle = cGameSimulator::Create(new SimTest::cTestObjectManager(), 1, true, other.Neighbours());
    cGameSimulator::SetCurrent(idle);
    const size_t scriptCalls = mNeighbours.mScript.mLog.size();
    Tick(16);
    EXPECT_EQ(mSim->GetTimeMs64(), 16u) << "the clock still advances";
    EXPECT_EQ(mNeighbours.mScript.mLog.size(), scriptCalls);
    cGameSimulator::SetCurrent(mSim);
    Tick(16);
    EXPECT_EQ(mNeighbours.mScript.mLog.back(), "RunScheduler");
    cGameSimulator::Destroy(idle);
}

namespace {

// One recorded call of the mover hook. The physics log is copied at the moment of the call, which
// is what proves the order of the two steps.
struct cMoverStep
{
    cGameObject* mLocal;
    bool mReplay;
    Strings mPhysicsSoFar;
};
std::vector<cMoverStep> gMoverSteps;
// The hook's parameters do not include the physics world, so the test points this at the one to
// copy from before it ticks.
const SimTest::cRecordingPhysicsWorld* gStepPhysics = nullptr;

void RecordMoverStep(cTarnAStarSystem&, cGameObject* local, bool replay)
{
    gMoverSteps.push_back({local, replay, gStepPhysics->mLog});
}

} // namespace

TEST_F(SimFixture, TheMoversStepRunsBeforeThePhysicsWithTheLocalObjectAndTheReplayFlag)
{
    // The hooks are set only around Create, yet the later ticks still call them: a simulator picks
    // them up when it is made, so setting them afterwards would be too late.
    const cAStarSystemHooks hooks{nullptr, nullptr, nullptr, nullptr, &RecordMoverStep};
    cTarnAStarSystem::SetHooks(&hooks);
    SimTest::cTestNeighbours other;
    auto* owner = new SimTest::cTestObjectManager();
    cGameSimulator* simulator = cGameSimulator::Create(owner, 1, true, other.Neighbours());
    cTarnAStarSystem::SetHooks(nullptr);
    cGameSimulator::SetCurrent(simulator);
    gStepPhysics = &other.mPhysics;
    gMoverSteps.clear();
    simulator->BeginPlay(nullptr, 0, 0);
    cGameObject* creature = owner->Create();
    // The local object is found through the player's current creature handle. Player 2 has one, so
    // Tick with 2 passes the creature to the hook.
    simulator->AddPlayer(2, 0)->mCurrentCreatureId = creature->mHandle;
    other.mPhysics.mLog.clear();

    // Ticked directly rather than through the fixture's helper, because the replay flag and the
    // local player number are what is under test.
    Wall(16);
    simulator->Tick(true, 2);
    Wall(16);
    simulator->Tick(false, 5); // no such player: no local object
    ASSERT_EQ(gMoverSteps.size(), 2u);
    EXPECT_EQ(gMoverSteps[0].mLocal, creature);
    EXPECT_TRUE(gMoverSteps[0].mReplay);
    // An empty copy means the physics world had not been updated when the hook ran; had the steps
    // been swapped, it would hold one Update.
    EXPECT_TRUE(gMoverSteps[0].mPhysicsSoFar.empty()) << "before the physics world's update";
    EXPECT_EQ(gMoverSteps[1].mLocal, nullptr);
    EXPECT_FALSE(gMoverSteps[1].mReplay);
    EXPECT_EQ(other.mPhysics.mLog, (Strings{"Update", "Update"}));
    cGameSimulator::SetCurrent(mSim);
    cGameSimulator::Destroy(simulator);
}

TEST_F(SimFixture, APausedTickChangesOnlyTheLastWallTime)
{
    mSim->BeginPlay(nullptr, 0, 0);
    Tick(16);
    Gameplay::cSimClock* clock = mSim->GetClock();
    clock->SetPaused(true);
    const uint32_t frames = clock->GetFrameCount();
    const size_t scriptCalls = mNeighbours.mScript.mLog.size();
    const float gravity = mSim->GetGravityAccumulator();
    Tick(40);
    EXPECT_EQ(mSim->GetTimeMs64(), 16u);
    EXPECT_EQ(clock->GetFrameCount(), frames);
    // The wall time is followed even while paused, so the 40 ms spent here are not left to be
    // counted as elapsed time after the pause.
    EXPECT_EQ(clock->GetLastWallTimeMs(), Gameplay::GetWallTimeMs());
    EXPECT_EQ(mNeighbours.mScript.mLog.size(), scriptCalls);
    EXPECT_EQ(mSim->GetGravityAccumulator(), gravity);
    EXPECT_TRUE(mSim->IsPaused());
}

TEST_F(SimFixture, GravityTimeOfPoint6RunsOneStepAndCarriesPoint35)
{
    mSim->BeginPlay(nullptr, 0, 0);
    mSim->GetClock()->SetTimeScale(2.0f); // 300 ms of wall time is 0.6 s of simulation
    Tick(300);
    // A gravity step uses up 0.25 s, and a tick runs at most one. The 0.35 s left would be enough
    // for another, but it waits for the next tick.
    EXPECT_EQ(mSim->GetGravityStepCount(), 1u);
    EXPECT_NEAR(mSim->GetGravityAccumulator(), 0.35f, 1e-6f);
    Tick(40); // 0.35 + 0.08 = 0.43: one more step, 0.18 left
    EXPECT_EQ(mSim->GetGravityStepCount(), 2u);
    EXPECT_NEAR(mSim->GetGravityAccumulator(), 0.18f, 1e-6f);
    Tick(20); // 0.22: below a step
    EXPECT_EQ(mSim->GetGravityStepCount(), 2u);
}

namespace {

// One gravity source of team 1 at the origin and one mover of team 2 at (3, 4, 0), which is the
// local player's creature. Tests change the force record or the target and then run single steps.
class GravityTest : public SimFixture
{
protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        mSim->BeginPlay(nullptr, 0, 0);
        cSimPlayer* player = mSim->AddPlayer(0, 0);
        mSource = mOwner->Create(0, 0, 0);
        mSource->mTeam = 1;
        mOwner->mFootprints[mSource->mHandle] = 1.0f;
        auto* forces = cComponentPool::In(mSim->GetComponentStorage(), kGravityForceTypeId);
        mForce = static_cast<cGravityForceRecord*>(forces->Alloc());
        // The record is tied to its object by handle alone; position, team and footprint are those
        // of the source object.
        mForce->mOwner = mSource->mHandle;
        mForce->mRadius = 4.0f;
        mForce->mForce = 10.0f;
        mForce->mForceForMover = 6.0f;
        mTarget = MakeMover(3, 4, 2);
        // A client pushes only the local creature, so without this line the target would receive
        // no force at all.
        player->mCurrentCreatureId = mTarget->mHandle;
    }

    cGameObject* MakeMover(float x, float y, uint8_t team)
    {
        cGameObject* object = mOwner->Create(x, y, 0);
        object->mTeam = team;
        mOwner->mFootprints[object->mHandle] = 0.5f;
        auto* pool = cComponentPool::In(mSim->GetComponentStorage(), kLocomotionDataTypeId);
        object->mLocomotionData = static_cast<cLocomotionData*>(pool->Alloc());
        // A value no expected result has: 0 afterwards means the step cleared the force, and 9
        // means the step left the object alone.
        object->mLocomotionData->mExternalForce = {9.0f, 9.0f, 9.0f};
        return object;
    }

    // Runs exactly one gravity step.
    void Step() { Tick(250); }

    cGameObject* mSource = nullptr;
    cGravityForceRecord* mForce = nullptr;
    cGameObject* mTarget = nullptr;
};

} // namespace

TEST_F(GravityTest, PushesTheLocalCreatureByTheFalloffOfTheGap)
{
    // |d| = 5, gap = 5 - (0.5 + 1) = 3.5, falloff = (4 - 3.5) / 4 = 0.125, strength 6 (mover).
    Step();
    ASSERT_EQ(mSim->GetGravityStepCount(), 1u);
    const OV::cOVVector3& f = mTarget->mLocomotionData->mExternalForce;
    // The push is 6 x 0.125 = 0.75 along the unit vector from source to target, (3, 4) / 5 = (0.6,
    // 0.8).
    EXPECT_NEAR(f.x, 0.6f * 0.75f, 1e-4f);
    EXPECT_NEAR(f.y, 0.8f * 0.75f, 1e-4f);
    EXPECT_EQ(f.z, 0.0f);
    EXPECT_EQ(mNeighbours.mGameWorld.mLog.back(), "radius 5 256 1 0x0000001a");
}

TEST_F(GravityTest, FalloffOverTheGapForRadius10)
{
    // Footprints 1 (source) and 0.5 (target): touching at 1.5; the force is u x 6 x falloff.
    mForce->mRadius = 10.0f;
    const struct
    {
        float mDistance;
        // With radius 10 the gaps are 0, 5, 10 and -0.5, giving falloffs of 1, 0.5 and 0, and 1
        // again. The overlapping pair would come to 1.05, or 6.3 of force, if the gap were not
        // held at 0.
        float mPush;
    } cases[] = {{1.5f, 6.0f}, {6.5f, 3.0f}, {11.5f, 0.0f}, {1.0f, 6.0f}};
    for (const auto& c : cases) {
        mTarget->mPosition = {c.mDistance, 0.0f, 0.0f};
        Step();
        EXPECT_NEAR(mTarget->mLocomotionData->mExternalForce.x, c.mPush, 1e-3f) << c.mDistance;
        EXPECT_EQ(mTarget->mLocomotionData->mExternalForce.y, 0.0f) << c.mDistance;
    }
}

TEST_F(GravityTest, StrengthByMovementTypeAndSign)
{
    // With this movement type the general force counts instead of the one for movers: 10 x 0.125 =
    // 1.25. The negative sign turns the push into a pull towards the source.
    mTarget->mMovementType = 1;
    mForce->mForce = -10.0f; // pulls
    Step();
    const OV::cOVVector3& f = mTarget->mLocomotionData->mExternalForce;
    EXPECT_NEAR(f.x, -0.6f * 1.25f, 1e-4f);
    EXPECT_NEAR(f.y, -0.8f * 1.25f, 1e-4f);
}

TEST_F(GravityTest, SameTeamOtherObjectsAndRadiusZeroGetNothing)
{
    struct Case
    {
        const char* mName;
        uint8_t mTeam;
        float mRadius;
    };
    const Case cases[] = {{"same team", 1, 4.0f}, {"radius 0", 2, 0.0f}};
    for (const Case& c : cases) {
        mTarget->mTeam = c.mTeam;
        mForce->mRadius = c.mRadius;
        // Set again for each case, because the step before has already cleared it and a zero would
        // then prove nothing.
        mTarget->mLocomotionData->mExternalForce = {9.0f, 9.0f, 9.0f};
        Step();
        const OV::cOVVector3& f = mTarget->mLocomotionData->mExternalForce;
        EXPECT_EQ(f.x, 0.0f) << c.mName; // cleared, nothing added
        EXPECT_EQ(f.y, 0.0f) << c.mName;
    }
    // In a client only the local creature is pushed; another mover keeps its force.
    mTarget->mTeam = 2;
    mForce->mRadius = 4.0f;
    // This mover is also 5 away and of the other team, so it would be pushed if it were the local
    // creature; that is the only difference under test.
    cGameObject* other = MakeMover(-3, 4, 2);
    Step();
    EXPECT_EQ(other->mLocomotionData->mExternalForce.x, 9.0f);
}

TEST_F(SimFixture, BeginPlayOpensTheReplayAndListsThePlayers)
{
    int levelRecord = 0;
    OV::cAsset* level = SimTest::NewTestAsset("Arena.Level", &levelRecord);
    mSim->LoadLevel(level, 0x0000000100000002ull);
    // Added as 3 and then 1, while the log expects 1 before 3: players are listed by number, not
    // in the order they joined.
    mSim->AddPlayer(3, 0);
    mSim->AddPlayer(1, 0);
    const Zo::Test::ScratchDirectory folder;
    const std::string path = folder / "replay.bin";
    mSim->BeginPlay(path.c_str(), 5, 6);
    ASSERT_NE(mSim->GetReplayState(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(path));
    // Ending the level lets the replay go, which has to happen before its file is removed below.
    mSim->EndLevel(true);
    EXPECT_EQ(mSim->GetReplayState(), nullptr);
    EXPECT_EQ(mNeighbours.mReplays.mLog,
              (Strings{"create 5 6 " + SimTest::Hex(level->mId) + " 0x00000002 0x00000001", "present 1", "present 3",
                       "release"}));
    std::filesystem::remove(path);
    SimTest::FreeTestAsset(level);
}

TEST_F(SimFixture, NoReplayPropertyOrUnopenablePathLeavesNoReplay)
{
    mSim->BeginPlay("/nonexistent-folder-qm/replay.bin", 0, 0);
    EXPECT_EQ(mSim->GetReplayState(), nullptr);
    // A replay that cannot be opened does not stop play from starting.
    EXPECT_TRUE(mSim->IsRunning());

    auto* properties = new cDirectPropertyList(98);
    // The test keeps its own reference, so that the list outlives its time as the application's
    // list and is given up by the Release below.
    properties->AddRef();
    properties->SetBool(cGameSimulator::kNoReplayPropertyId, true);
    SetAppPropertyList(properties);
    const Zo::Test::ScratchDirectory folder;
    const std::string path = folder / "noreplay.bin";
    // With no file there beforehand, the check below can only find one that BeginPlay made.
    std::filesystem::remove(path);
    mSim->BeginPlay(path.c_str(), 0, 0);
    SetAppPropertyList(nullptr);
    properties->Release();
    EXPECT_EQ(mSim->GetReplayState(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The first path failed to open and the second was refused by the property, so in neither case
    // were the replay writers called.
    EXPECT_TRUE(mNeighbours.mReplays.mLog.empty());
}

TEST_F(SimFixture, ShutdownReleasesInOrder)
{
    mOwner->Create();
    cGameSimulator::Destroy(mSim);
    // The fixture must not be left holding a pointer to a simulator that has been destroyed.
    mSim = nullptr;
    EXPECT_EQ(mNeighbours.mScript.mLog.back(), "Shutdown");
    EXPECT_EQ(mNeighbours.mPhysics.mLog.back(), "Shutdown");
    // The world is emptied before it is destroyed, and the object created above is still alive
    // when that begins.
    EXPECT_EQ(mNeighbours.mGameWorld.mLog, (Strings{"init client", "clear", "destroy"}));
    EXPECT_EQ(cGameSimulator::GetCurrent(), nullptr);
    EXPECT_EQ(cTrundleSystems::GetCurrent(), nullptr);
}

namespace {

class ServerSimTest : public SimFixture
{
protected:
    void SetUp() override
    {
        // The master has to exist first, because a server simulator shares its script system while
        // being set up. The mode is likewise chosen before the base SetUp, which makes the
        // simulator.
        cMasterGameSimulator::Create(1, &mMasterScript);
        mClientMode = false;
        SimFixture::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the simulator goes while the master and its scripts still exist.
        SimFixture::TearDown();
        cMasterGameSimulator::Destroy();
    }
    SimTest::cRecordingScriptSystem mMasterScript;
};

} // namespace

TEST_F(ServerSimTest, AServerSimulatorHas1024ObjectsTheServerPoolsAndTheMastersScripts)
{
    EXPECT_EQ(mMasterScript.mLog, (Strings{"Init 1024 60 8388608", "RegisterSimulatorBindings"}));
    // The simulator does not start a script state of its own here; the full Init went to the
    // master's system, and this one only joins it.
    EXPECT_EQ(mNeighbours.mScript.mLog, Strings{"InitShared 1024 60"});
    EXPECT_EQ(mSim->GetObjectPool().GetCapacity(), 1024u);
    EXPECT_TRUE(mSim->GetComponentStorage().IsServerMode());
    EXPECT_NE(mSim->GetComponentStorage().GetPool(0xecea357bu), nullptr); // cBehaviorTreeData
    EXPECT_EQ(mSim->GetComponentStorage().GetPool(0x4d91b464u), nullptr); // cAgentSummary

    // Server objects of a noun with a network component are announced; destroyed ones only
    // with the component itself.
    OV::Noun nounRecord{};
    nounRecord.mHasNetworkComponent = true;
    OV::cAsset* noun = SimTest::NewTestAsset("Relay.Noun", &nounRecord);
    Gameplay::cObjectCreateRequest request;
    request.mNoun = noun;
    int network = 0;
    cGameObject* announced = mOwner->CreateObject(request);
    cGameObject* networked = mOwner->CreateObject(request);
    cGameObject* quiet = mOwner->Create();
    // Set after creation, so both objects of this noun are announced alike, but only this one
    // still has a component when it is destroyed.
    networked->mNetworkComponent = &network;
    const uint32_t networkedHandle = networked->mHandle;
    mOwner->DestroyObject(announced->mHandle);
    mOwner->DestroyObject(networked->mHandle);
    mOwner->DestroyObject(quiet->mHandle);
    const auto& events = mSim->GetOutgoingEvents();
    // Two creations and one destruction. The announced object goes without a component and so
    // sends nothing, and the quiet one has no noun and sends nothing either time.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].mKind, uint32_t(cGameSimulator::kEventObjectCreated));
    EXPECT_EQ(events[1].mKind, uint32_t(cGameSimulator::kEventObjectCreated));
    EXPECT_EQ(events[2].mKind, uint32_t(cGameSimulator::kEventObjectDestroyed));
    EXPECT_EQ(events[2].mHandle, networkedHandle);
    EXPECT_EQ(mSim->GetDestroyedEventCount(), 1u);
    SimTest::FreeTestAsset(noun);
}

TEST(MasterGameSimulator, WithoutAScriptSystemItHoldsNothing)
{
    cMasterGameSimulator* master = cMasterGameSimulator::Create(1, nullptr);
    ASSERT_NE(master, nullptr);
    // There is one master at a time: a second Create returns the existing one, whatever its
    // arguments.
    EXPECT_EQ(cMasterGameSimulator::Create(2, nullptr), master);
    EXPECT_EQ(cMasterGameSimulator::GetScriptSystem(), nullptr);
    cMasterGameSimulator::Destroy();
    EXPECT_EQ(cMasterGameSimulator::Get(), nullptr);
}

TEST_F(SimFixture, ReceivedServerTimesMapThroughTheCurrentClock)
{
    Tick(100); // local 100
    cGameSimulator::SetServerTime(50000);
    Tick(16); // the tick syncs: server 50000 is local 116
    OV::FieldDescriptor field{};
    struct Case
    {
        int64_t mServer, mLocal;
    };
    // Server 50000 at local 116 is an offset of 49884, so 50100 maps to 216. A server time of 0
    // stays 0 instead of becoming -49884.
    const Case cases[] = {{50000, 116}, {50100, 216}, {0, 0}};
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a field that was not written shows up as a
        // failure.
        int64_t local = -1;
        EXPECT_TRUE(OV::ReceiveServerTimeField(nullptr, field, &local, &c.mServer));
        EXPECT_EQ(local, c.mLocal) << c.mServer;
    }
    cGameSimulator::SetCurrent(nullptr);
    int64_t local = -1;
    const int64_t server = 777;
    OV::ReceiveServerTimeField(nullptr, field, &local, &server);
    EXPECT_EQ(local, 777) << "without a current simulator the time is kept";
    cGameSimulator::SetCurrent(mSim);
}

TEST_F(SimFixture, MessagesQueuedWhileTheObjectsEndAreReleasedWithThem)
{
    // A modifier's removal message, queued when its creature goes with the simulator.
    auto* message = new nOrvelNet::cMessage(37, 8);
    message->AddRef(); // the test's own reference
    mOwner->Create();
    cGameSimulator* sim = mSim;
    // The step runs when an object is destroyed. Destroying the simulator destroys the object, so
    // the message is queued in the middle of the shutdown and must still be released by it.
    mOwner->DestroyedSteps().push_back(
        {"queue", [sim, message](Gameplay::cObjectStepContext&) { sim->QueueMessageEvent(message, 255); }});
    cGameSimulator::Destroy(mSim);
    mSim = nullptr;
    // Just the test's own reference remains. A message left in the queue would keep the count
    // higher, and one released too often would already be gone.
    EXPECT_EQ(message->GetRefCount(), 1) << "the queue let its reference go";
    message->Release();
}

namespace {

// Global because the maker is a plain function pointer; the test sets both counters to zero before
// use.
int gScriptSystemsMade = 0;
int gScriptSystemsDeleted = 0;

class cCountedScriptSystem final : public SimTest::cRecordingScriptSystem
{
public:
    ~cCountedScriptSystem() override { ++gScriptSystemsDeleted; }
};

IScriptSystem* MakeCountedScriptSystem()
{
    ++gScriptSystemsMade;
    return new cCountedScriptSystem;
}

TEST(GameSimulatorScriptSystemMaker, EachClientSimulatorWithoutOneGetsItsOwnMadeAndDeletedWithIt)
{
    gScriptSystemsMade = gScriptSystemsDeleted = 0;
    // The maker serves every simulator created after this call, so the test takes it away again at
    // its end.
    cGameSimulator::SetScriptSystemMaker(&MakeCountedScriptSystem);
    cGameSimulator* client = cGameSimulator::Create(nullptr, 0, true, cSimulatorNeighbours{});
    // The cast succeeds only for the type the maker builds, so it proves where the client's script
    // system came from.
    auto* scripts = dynamic_cast<cCountedScriptSystem*>(client->GetLuaSystem());
    ASSERT_NE(scripts, nullptr);
    // The client simulator starts it as its own: a state of its own, then its bindings.
    ASSERT_GE(scripts->mLog.size(), 2u);
    // Tests for a prefix. The space after Init matters, because a shared start is logged as
    // InitShared and must not pass here.
    EXPECT_EQ(scripts->mLog[0].rfind("Init ", 0), 0u) << scripts->mLog[0];
    EXPECT_EQ(scripts->mLog[1], "RegisterSimulatorBindings");
    // A given script system is kept; a server-mode simulator shares the master's and gets none.
    SimTest::cRecordingScriptSystem given;
    cSimulatorNeighbours withScripts;
    withScripts.mScriptSystem = &given;
    cGameSimulator* other = cGameSimulator::Create(nullptr, 1, true, withScripts);
    EXPECT_EQ(other->GetLuaSystem(), &given);
    cGameSimulator* server = cGameSimulator::Create(nullptr, 2, false, cSimulatorNeighbours{});
    EXPECT_EQ(server->GetLuaSystem(), nullptr);
    // Three simulators were created, but only the client without a script system caused one to be
    // made.
    EXPECT_EQ(gScriptSystemsMade, 1);
    cGameSimulator::Destroy(server);
    cGameSimulator::Destroy(other);
    // The made system survives the end of the other two simulators and goes only with the client
    // it was made for.
    EXPECT_EQ(gScriptSystemsDeleted, 0);
    cGameSimulator::Destroy(client);
    EXPECT_EQ(gScriptSystemsDeleted, 1);
    cGameSimulator::SetScriptSystemMaker(nullptr);
}

} // namespace

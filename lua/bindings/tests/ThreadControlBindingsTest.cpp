// Script threads waiting for time, players, shots and wake-ups, moving agents under the control
// rule, and objects' own threads.

#include "lua/bindings/tests/ServerBindingFixture.h"

#include "lua/bindings/AgentControl.h"
#include "ai/behavior/AbilityDataContainer.h"
#include "lua/bindings/ThreadControlBindings.h"
#include "lua/ThreadDataBindings.h"

#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/AttributeVocabulary.h"
#include "data/descriptors/level/LocomotionData.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/globaldata/TarnGlobalData.h"

#include <cmath>

namespace {

// Checks the script-side thread functions by running small Lua snippets on a server simulator and
// stepping its clock by hand. A snippet sets a global once its wait ends, so the C++ side can tell
// from that global on which tick the thread went on. In between, the tests write the game state a
// wait polls (positions, arrival flags, hit points, flight results) straight into the objects. A
// thread started here first runs on the next tick, so expected tick counts are that start tick
// plus the ticks of the wait. The last fixture repeats object creation on a client simulator,
// where agents get no thread.
class ThreadControl : public ServerBindingFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the spawn below needs its simulator and object
        // manager.
        ServerBindingFixture::SetUp();
        // Snapshot() registers abilities in this global table, which outlives a single test, so it
        // is emptied both before and after each one.
        OV::TarnGlobalData::Clear();
        mAgent = SpawnGrunt();
        ASSERT_NE(mAgent, nullptr);
        SetGlobalObject("agent", mAgent);
    }
    void TearDown() override
    {
        OV::TarnGlobalData::Clear();
        ServerBindingFixture::TearDown();
    }
    // Ticks until the global flag is set; the number of ticks taken (limit + 1 when never).
    int TicksUntil(const char* flag, uint64_t ms, int limit = 50)
    {
        // The flag is evaluated as a Lua expression, so "late ~= nil" works as well as a plain
        // global. It is read after the tick, which makes a result of 1 mean that the very first
        // tick was enough.
        for (int i = 1; i <= limit; ++i)
        {
            Tick(ms);
            if (Text(flag) == "true")
                return i;
        }
        return limit + 1;
    }
    // Takes an attribute snapshot of the agent for an ability with the given descriptor bits,
    // overrides one attribute in it and returns its handle. Each call uses the same ability id and
    // overwrites its descriptors, so use one snapshot before taking the next.
    uint32_t Snapshot(uint32_t descriptors, uint32_t attribute, float value)
    {
        constexpr uint32_t kAbilityId = 0x5A5A0001u;
        OV::TarnGlobalData::GetOrCreateAbility(kAbilityId)->mDescriptors = descriptors;
        cAttributeSnapshot* snapshot = Gameplay::TakeAttributeSnapshot(*mAgent, kAbilityId);
        // A fatal ASSERT needs a function returning void, hence the EXPECT followed by an explicit
        // return of 0.
        EXPECT_NE(snapshot, nullptr);
        if (!snapshot)
            return 0;
        snapshot->mValues[attribute] = value;
        return snapshot->mHandle;
    }
    // Puts a hero on the x axis and makes it the creature of a new player. The player is tied to
    // it only by the object handle, so a test moves the player by moving the returned object.
    cGameObject* Player(uint8_t index, float x)
    {
        cGameObject* object = SpawnHero();
        object->mPosition = {x, 0, 0};
        cSimPlayer* player = mSim->AddPlayer(index, 0);
        EXPECT_NE(player, nullptr);
        player->mCurrentCreatureId = object->mHandle;
        return object;
    }
    cGameObject* mAgent = nullptr;
};

TEST_F(ThreadControl, TimeWaits)
{
    // Zero and negative waits return at once, inside the same resume.
    cLuaThread* thread = StartThread("nThread.WaitForXSeconds(0); nThread.WaitForXSeconds(-3); done = true");
    Tick(100);
    EXPECT_EQ(Text("done"), "true");
    // Finished after one tick proves that neither wait yielded, since a yield would have left the
    // thread waiting for the next tick.
    EXPECT_EQ(thread->GetThreadState(), cLuaThread::kStateFinished);
    // WaitUntilTime(0) yields once and goes on at the next tick.
    StartThread("nThread.WaitUntilTime(0); waited = true");
    Tick(100);
    EXPECT_EQ(Text("waited"), "nil");
    Tick(100);
    EXPECT_EQ(Text("waited"), "true");
    // Half a second in 125 ms ticks: the thread starts on the first tick and wakes on the fifth.
    StartThread("nThread.WaitForXSeconds(0.5); half = true");
    // 0.5 s is four ticks of 125 ms, counted from the start tick: 1 + 4 = 5.
    EXPECT_EQ(TicksUntil("half", 125), 5);
}

TEST_F(ThreadControl, SnapshotsScaleWaitsOfTheirAbilities)
{
    const struct
    {
        uint32_t mDescriptors;
        uint32_t mAttribute;
        float mValue;
        bool mChannelled;
        // The wait passed in is 1 second, so the expected value is also the factor applied: 1 -
        // 0.25 = 0.75 for the attack speed case. For the channelled 0.99 the plain result would be
        // 0.01, which is raised to the floor of 0.05.
        float mExpected;
    } kCases[] = {
        {0x2, kAttribute_AttackSpeedScale, 0.25f, false, 0.75f},      // basic attack
        {0x400, kAttribute_ChannelTimeDecrease, 0.99f, true, 0.05f},  // never below 0.05
        {0x400, kAttribute_ChannelTimeDecrease, 0.5f, true, 0.5f},
        {0x400, kAttribute_ChannelTimeDecrease, 0.5f, false, 1.0f},   // not asked as channelled
        {0x1, kAttribute_AttackSpeedScale, 0.25f, false, 1.0f},       // neither kind
    };
    // Each snapshot is scaled in the same expression that takes it, before the next pass changes
    // the shared ability's descriptors.
    for (const auto& c : kCases)
        EXPECT_FLOAT_EQ(ScaleWaitBySnapshot(1.0f, Snapshot(c.mDescriptors, c.mAttribute, c.mValue), c.mChannelled),
                        c.mExpected)
            << c.mDescriptors << " " << c.mValue;
    EXPECT_EQ(ScaleWaitBySnapshot(1.0f, 0x1234, true), 1.0f); // no such snapshot
    // In a script: 1 s at attack speed scale 0.25 ends after 0.75 s of 250 ms ticks.
    lua_pushlightuserdata(L, reinterpret_cast<void*>(uintptr_t(Snapshot(0x2, kAttribute_AttackSpeedScale, 0.25f))));
    lua_setglobal(L, "snapshot");
    StartThread("nThread.WaitForXSeconds(1, snapshot); scaled = true");
    // Unscaled, the 1 s wait would end on tick 5, so a 4 shows that the snapshot argument was
    // used.
    EXPECT_EQ(TicksUntil("scaled", 250), 4); // started on tick 1, 0.75 s later
}

TEST_F(ThreadControl, MovingAnAgentAnotherInstanceHoldsFailsAtOnce)
{
    cAbilityDataContainer* container = cAbilityDataContainer::GetOrCreate(*mAgent);
    ASSERT_NE(container, nullptr);
    // The agent's movement belongs to instance 0xB0B, while the thread below runs for instance
    // 0xA11.
    container->mAIAbilityHolder = 0xB0B;
    ASSERT_EQ(Run("function nTestMove() moved = nThread.MoveTowardPoint(agent, 1, 2, 3); after = true end"), "");
    cLuaThread* thread = Lua().CreateThread(false);
    ASSERT_TRUE(thread->StartFunction("", "nTestMove", 0xA11, nullptr, 0));
    // The control mode has to be set before the resume, because the move checks it as soon as it
    // is called.
    thread->mControlMode = 2;
    // Resumed directly instead of through a tick, so the returned state shows whether the move
    // yielded.
    EXPECT_EQ(thread->Resume(), cLuaThread::kStateFinished); // no yield
    EXPECT_EQ(Text("moved"), "false");
    EXPECT_EQ(Text("after"), "true");
    // A refused move must not leave its instance behind as the acting controller.
    EXPECT_EQ(container->mAIActingController, 0u);
    // The holding instance takes control and becomes the acting controller.
    container->mAIAbilityHolder = 0xA11;
    // The thread has already finished, but the control rule only needs its instance id and control
    // mode, which it still has.
    EXPECT_TRUE(TakeControlOfAgent(thread, *mAgent));
    EXPECT_EQ(container->mAIActingController, 0xA11u);
    EXPECT_TRUE(IsInControlOfAgent(thread, *mAgent));
    // Holding the agent is not enough: the holder is still 0xA11, yet control is lost once another
    // instance is the acting controller.
    container->mAIActingController = 0xC0C;
    EXPECT_FALSE(IsInControlOfAgent(thread, *mAgent));
    thread->mControlMode = 1; // the rule binds only mode 2
    EXPECT_TRUE(IsInControlOfAgent(thread, *mAgent));
}

TEST_F(ThreadControl, MoveTowardPointWaitsForArrival)
{
    cLocomotionData* locomotion = cLocomotionData::AddToObject(mAgent);
    ASSERT_NE(locomotion, nullptr);
    // Arrival makes the call return nil and a refusal makes it return false, so the script
    // compares with nil to tell the two apart. The global stays unset until the call returns.
    StartThread("local r = nThread.MoveTowardPoint(agent, 40, 0, 0); arrived = (r == nil)");
    Tick(100);
    EXPECT_EQ(Text("arrived"), "nil");
    EXPECT_EQ(locomotion->mGoalPosition.x, 40.0f);
    // Arrival is signalled by hand. The wait polls this flag, not the distance to the goal, and
    // the agent's position is never changed here.
    locomotion->mArrived = 1;
    Tick(100);
    EXPECT_EQ(Text("arrived"), "true");
}

TEST_F(ThreadControl, PlayersNearAPoint)
{
    const cGameObject* nearer = Player(0, 3.0f);
    Player(1, -7.0f);
    ASSERT_EQ(Run("rows = nThread.CheckForPlayersNear(0, 0, 0)"), "");
    EXPECT_EQ(Number("#rows"), 2.0f);
    // There is one row per player, but both rows carry the closest player and its distance of 3.
    // The player at -7 counts towards the number of rows without appearing in one.
    for (const char* row : {"rows[1]", "rows[2]"})
    {
        EXPECT_EQ(Id(std::string(row) + "[1]"), nearer->mHandle) << row;
        EXPECT_EQ(Number(std::string(row) + "[2]"), 3.0f) << row;
    }
    // Waiting for a player within 8 of the agent, then for one beyond 8.
    mAgent->mPosition = {20, 0, 0};
    // The two waits run one after the other in a single thread, so the second starts on the tick
    // that ends the first.
    StartThread("nThread.WaitForPlayerInRadius(agent, 8); inside = true;"
                "nThread.WaitForPlayerOutOfRadius(agent, 8); outside = true");
    Tick(100);
    Tick(100);
    EXPECT_EQ(Text("inside"), "nil"); // 17 and 27 away
    mAgent->mPosition = {1, 0, 0};
    Tick(100);
    EXPECT_EQ(Text("inside"), "true"); // 2 and 8 away
    Tick(100);
    EXPECT_EQ(Text("outside"), "nil"); // 8 is not beyond 8
    // The nearer player is now only 2 away, so one player beyond the radius is enough to end the
    // wait; the others may still be inside.
    mAgent->mPosition = {5, 0, 0};
    Tick(100);
    EXPECT_EQ(Text("outside"), "true"); // 12 away
}

TEST_F(ThreadControl, SleepUntilAnotherScriptWakesTheThread)
{
    // Waking nil is accepted without an error, even from outside a thread.
    ASSERT_EQ(Run("nThread.WakeUp(nil)"), "");
    // The thread publishes its own id before it sleeps, because the waker can only find it through
    // that global.
    cLuaThread* sleeper = StartThread("sleeper = nThread.GetCurrentThreadID(); nThread.Sleep(); woke = true");
    Tick(100);
    Tick(100);
    // Two ticks without progress set a sleep apart from a wait that merely yields once.
    EXPECT_EQ(Text("woke"), "nil");
    EXPECT_EQ(sleeper->mSleeping, 1);
    StartThread("nThread.WakeUp(sleeper)");
    Tick(100); // the waker runs
    EXPECT_EQ(Text("woke"), "nil");
    Tick(100); // the sleeper's predicate passes
    EXPECT_EQ(Text("woke"), "true");
}

TEST_F(ThreadControl, ProjectileWaitEndsWithTheHitOrWhenTheRangeRunsOut)
{
    cGameObject* shot = Spawn(MakeNoun("Shot.Noun"));
    ASSERT_NE(cLocomotionData::AddToObject(shot), nullptr);
    SetGlobalObject("shot", shot);
    cGameObject* target = SpawnGrunt();
    // The braces collect all results into one table, which is assigned only when the wait returns.
    // Until then the global is nil.
    StartThread("hit = {nThread.WaitForProjectile(agent, shot, {mRange = 10, mSpeed = 0, mDirection = {1, 0, 0}})}");
    Tick(100);
    EXPECT_EQ(shot->mLocomotionData->mProjectileParams.mRange, 10.0f);
    // Range is used up by the distance the shot has moved since the wait began: 10 - 4 = 6 left.
    shot->mPosition = {4, 0, 0};
    Tick(100);
    EXPECT_EQ(Text("hit"), "nil"); // 6 left, nothing hit
    cProjectileFlight& flight = shot->mLocomotionData->mFlight;
    flight.mCreatureHit = true;
    flight.mHitObject = target->mHandle;
    flight.mHitPoint = {5, 1, 0};
    // The last result is the remaining range, 10 - 5 = 5. It follows the shot's position, while
    // results 3 to 5 give the hit point, which differs from it in y.
    shot->mPosition = {5, 0, 0};
    Tick(100);
    EXPECT_EQ(Id("hit[1]"), target->mHandle);
    EXPECT_EQ(Text("hit[2]"), "true");
    EXPECT_EQ(Text("hit[3] .. ',' .. hit[4] .. ',' .. hit[5] .. ',' .. hit[6]"), "5,1,0,5");

    // Out of range: a null object, false, where the shot is and the range left.
    flight.mCreatureHit = false;
    // Moved back before the wait starts, since the range is measured from where the shot is at
    // that moment.
    shot->mPosition = {0, 0, 0};
    StartThread("miss = {nThread.WaitForProjectile(agent, shot, {mRange = 3})}");
    Tick(100);
    // The shot overshoots its range of 3 by one, and the remaining range is reported as 3 - 4 =
    // -1, not clamped to zero.
    shot->mPosition = {4, 0, 0};
    Tick(100);
    EXPECT_EQ(Id("miss[1]"), 0u);
    EXPECT_EQ(Text("miss[2]"), "false");
    EXPECT_EQ(Text("miss[3] .. ',' .. miss[6]"), "4,-1");
}

TEST_F(ThreadControl, AnObjectsThreadRunsAtOnceWithItsArguments)
{
    // The sum is stored before the wait and the flag after it, so the two globals show separately
    // that the body ran at once and that it continued later.
    ASSERT_EQ(Run("function nSum(...) local s = 0; for i = 1, select('#', ...) do s = s + select(i, ...) end;"
                  " sum = s; nThread.WaitForXSeconds(1); later = true end"),
              "");
    // A hundred arguments, more than a fresh thread's stack holds.
    ASSERT_EQ(Run("local t = {} for i = 1, 100 do t[i] = i end nThread.CreateThreadForObject(agent, nSum, unpack(t))"),
              "");
    // No tick has passed yet, so the function ran inside the creating call. 1 + 2 + ... + 100 =
    // 5050, so all the arguments arrived.
    EXPECT_EQ(Number("sum"), 5050.0f);
    EXPECT_NE(mAgent->mScriptThread, 0u);
    cLuaThread* thread = Lua().FindThread(mAgent->mScriptThread);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(Lua().IsWaiting(thread->GetHandle()));
    // A second thread for the same object, or a non-function, starts nothing.
    ASSERT_EQ(Run("sum = nil; nThread.CreateThreadForObject(agent, nSum, 1)"), "");
    // The first thread is still waiting and keeps the object. A second one would have set the sum
    // to 1 at once.
    EXPECT_EQ(Text("sum"), "nil");
    // The thread is already past its start, so the 1 s wait takes exactly four ticks of 250 ms,
    // with no start tick to add.
    EXPECT_EQ(TicksUntil("later", 250), 4);
}

TEST_F(ThreadControl, MoveTowardObjectEndsOnArrivalOrWhenTheTargetHides)
{
    ASSERT_NE(cLocomotionData::AddToObject(mAgent), nullptr);
    cGameObject* target = SpawnGrunt();
    target->mPosition = {30, 0, 0};
    SetGlobalObject("target", target);
    StartThread("reached = nThread.MoveTowardObject(agent, target, 1, false, false, 0, true)");
    Tick(100);
    EXPECT_EQ(mAgent->mLocomotionData->mTargetObjectId, target->mHandle);
    EXPECT_NE(mAgent->mLocomotionData->mGoalFlags & 0x800u, 0u); // fast
    EXPECT_EQ(Text("reached"), "nil");
    // Unlike MoveTowardPoint, which returns nil on arrival, this call reports arrival as true.
    mAgent->mLocomotionData->mArrived = 1;
    Tick(100);
    EXPECT_EQ(Text("reached"), "true");

    // The flag of the first move must be cleared, or the second would count as arrived before the
    // target hides.
    mAgent->mLocomotionData->mArrived = 0;
    StartThread("hidden = nThread.MoveTowardObject(agent, target)");
    Tick(100);
    ASSERT_NE(target->mAgentBlackboard, nullptr);
    // Any end other than arrival gives false; here the target turns stealthy while the agent is
    // still on its way.
    target->mAgentBlackboard->mStealthType = 1;
    Tick(100);
    EXPECT_EQ(Text("hidden"), "false");
    StartThread("noTarget = nThread.MoveTowardObject(agent, nil)");
    Tick(100);
    EXPECT_EQ(Text("noTarget"), "false"); // no target: at once
}

TEST_F(ThreadControl, LobbedShotsEndWithTheirHitOrAfterAHundredSeconds)
{
    cGameObject* shot = Spawn(MakeNoun("Lob.Noun"));
    ASSERT_NE(cLocomotionData::AddToObject(shot), nullptr);
    SetGlobalObject("shot", shot);
    StartThread("lob = {nThread.WaitForLobbedProjectile(agent, shot, 10, 0, 0, 3, 2)}");
    Tick(100);
    EXPECT_EQ(shot->mMovementType, 4); // lobbed
    EXPECT_EQ(shot->mLocomotionData->lobParams.mTargetPosition[0], 10.0f);
    cProjectileFlight& flight = shot->mLocomotionData->mFlight;
    flight.mGeometryHit = true;
    flight.mHitPoint = {9, 0, 0};
    Tick(100);
    // A lobbed shot returns the hit point first and the object hit fourth. Hitting geometry leaves
    // that object null.
    EXPECT_EQ(Text("lob[1] .. ',' .. lob[2] .. ',' .. lob[3]"), "9,0,0");
    EXPECT_EQ(Id("lob[4]"), 0u);

    // Cleared so that only the time limit can end the second wait.
    flight.mGeometryHit = false;
    shot->mPosition = {1, 2, 3};
    StartThread("late = {nThread.WaitForLobbedProjectile(agent, shot, 10, 0, 0, 3, 2)}");
    // In 250 ms ticks: started on the first, past 100 s after 401 more.
    EXPECT_EQ(TicksUntil("late ~= nil", 250, 500), 402);
    // On a timeout the point returned is the shot's own position, not the earlier hit point of
    // 9,0,0.
    EXPECT_EQ(Text("late[1] .. ',' .. late[2] .. ',' .. late[3]"), "1,2,3");
}

TEST_F(ThreadControl, ClockAndHitPointWaits)
{
    cLuaThread* thread = StartThread("nThread.WaitForXSeconds(0.25); elapsed = nThread.GetDurationElapsed()");
    // Elapsed time is measured from this start time, set here to the moment before the first tick
    // so that the start tick counts as well.
    thread->mStartTime = int64_t(mSim->GetTimeMs64());
    EXPECT_EQ(TicksUntil("elapsed ~= nil", 125), 3);
    EXPECT_FLOAT_EQ(Number("elapsed"), 0.375f); // the first tick's 125 ms and the two of the wait
    // Above a threshold, or when the death timer set by the wait runs out.
    mAgent->mCombatantData->mHitPoints = 5.0f;
    StartThread("nThread.WaitForHitpointsAbove(agent, 10, 0.5); healed = true");
    Tick(125);
    // The time limit is kept in the agent's own death timer, not in the thread, so the wait
    // changes the state of the object it watches.
    EXPECT_EQ(mAgent->mCombatantData->mDeathTimer, 0.5f);
    mAgent->mCombatantData->mHitPoints = 11.0f;
    Tick(125);
    EXPECT_EQ(Text("healed"), "true");
    // Back below the threshold, so this time only the timer can end the wait: the start tick plus
    // 0.25 s in two ticks of 125 ms.
    mAgent->mCombatantData->mHitPoints = 5.0f;
    StartThread("nThread.WaitForHitpointsAbove(agent, 10, 0.25); timedOut = true");
    EXPECT_EQ(TicksUntil("timedOut", 125), 3);
}

TEST_F(ThreadControl, WaitsOnAnObjectThatGoes)
{
    const struct
    {
        // The wait under test, with obj as an object that is destroyed while the thread waits.
        // Waits that report success give false, those without a result give nil, and the player
        // radius wait does not end at all.
        const char* mCall;
        const char* mResult; // the first result once resumed; "waiting" when still waiting
    } kCases[] = {
        {"nThread.WaitForControlOfAgent(obj, 5)", "false"},
        {"nThread.WaitForJumpComplete(obj)", "false"},
        {"nThread.WaitForNearGoal(obj)", "false"},
        {"nThread.MoveTowardObject(agent, obj)", "false"},
        {"nThread.WaitForNotAlive(obj)", "nil"},
        {"nThread.WaitForHitpointsAbove(obj, 10, 0)", "nil"},
        {"nThread.WaitForValidTargetWithinRange(obj, 5)", "nil"},
        {"nThread.WaitForPlayerInRadius(obj, 5)", "waiting"}, // keeps waiting
    };
    for (const auto& c : kCases)
    {
        cGameObject* object = SpawnGrunt();
        ASSERT_NE(cLocomotionData::AddToObject(object), nullptr);
        // 5 hit points keep both hit point waits pending: the object is alive, and it is below the
        // threshold of 10.
        object->mCombatantData->mHitPoints = 5.0f;
        SetGlobalObject("obj", object);
        ASSERT_EQ(Run("result = 'waiting'"), "");
        // The inner parentheses cut the call to exactly one value. A wait that returns nothing
        // then gives tostring a nil, where an empty argument list would raise an error.
        cLuaThread* thread = StartThread(std::string("result = tostring((") + c.mCall + "))");
        Tick(100);
        ASSERT_EQ(Text("result"), "waiting") << c.mCall;
        mManager->DestroyObject(object->mHandle);
        Tick(100);
        EXPECT_EQ(Text("result"), c.mResult) << c.mCall;
        // A thread that is still waiting would otherwise live on into later cases and could
        // overwrite their result.
        Lua().DestroyThread(thread->GetHandle());
    }
}

TEST_F(ThreadControl, ControlJumpGoalAndTargetWaits)
{
    cLocomotionData* locomotion = cLocomotionData::AddToObject(mAgent);
    ASSERT_NE(locomotion, nullptr);
    // Control: only while the thread's instance holds the agent's movement.
    cAbilityDataContainer* container = cAbilityDataContainer::GetOrCreate(*mAgent);
    ASSERT_NE(container, nullptr);
    container->mAIAbilityHolder = 0x222;
    ASSERT_EQ(Run("function nTestControl() control = nThread.WaitForControlOfAgent(agent, 5) end"), "");
    // Built by hand because the instance id and the control mode must be in place before the
    // thread first runs.
    cLuaThread* thread = Lua().CreateThread(false);
    ASSERT_TRUE(thread->StartFunction("", "nTestControl", 0x111, nullptr, 0));
    thread->mControlMode = 2;
    // Starting the function does not queue this new thread; it has to be scheduled for the ticks
    // to run it.
    Lua().ScheduleThread(thread->GetHandle());
    Tick(100);
    Tick(100);
    EXPECT_EQ(Text("control"), "nil");
    // The wait polls the holder, so handing the agent over is enough and the thread needs no
    // wake-up.
    container->mAIAbilityHolder = 0x111;
    Tick(100);
    EXPECT_EQ(Text("control"), "true");

    // A jump in progress holds the thread until it lands.
    locomotion->mJumpState = 2;
    StartThread("landed = nThread.WaitForJumpComplete(agent)");
    Tick(100);
    Tick(100);
    EXPECT_EQ(Text("landed"), "nil");
    locomotion->mJumpState = 0;
    Tick(100);
    EXPECT_EQ(Text("landed"), "true");

    // Near the goal: reached, or given up after its seconds.
    locomotion->mGoalPosition = {0.5f, 0, 0};
    StartThread("near = nThread.WaitForNearGoal(agent, 1)");
    Tick(100);
    Tick(100);
    EXPECT_EQ(Text("near"), "true");
    locomotion->mGoalPosition = {50, 0, 0};
    StartThread("far = nThread.WaitForNearGoal(agent, 1, 0.95, 0.25)");
    // The goal stays 50 away, so the last argument, 0.25 s, ends the wait: the start tick plus two
    // of 125 ms.
    EXPECT_EQ(TicksUntil("far ~= nil", 125), 3);
    EXPECT_EQ(Text("far"), "false");

    // A hostile creature listed within range on the agent's AI list.
    static_cast<OV::Noun*>(mHeroNoun->mData)->mNounType = int32_t(0x06C27D00); // creature
    cGameObject* enemy = SpawnHero();
    enemy->mTeam = uint8_t(mAgent->mTeam + 1);
    // Hit points above zero are needed too, since a dead creature is no valid target.
    enemy->mCombatantData->mHitPoints = 10.0f;
    ASSERT_NE(mAgent->mAgentBlackboard, nullptr);
    ASSERT_NE(mAgent->mAgentBlackboard->mLists, nullptr);
    StartThread("nThread.WaitForValidTargetWithinRange(agent, 5); found = true");
    Tick(100);
    Tick(100);
    EXPECT_EQ(Text("found"), "nil");
    // The AI list is a plain byte vector, so this struct mirrors one entry of it: an object handle
    // followed by the distance the range is compared with. Its layout must match what the wait
    // reads.
    struct
    {
        uint32_t mObject;
        float mValue;
    } entries[2] = {{enemy->mHandle, 7.0f}, {enemy->mHandle, 9.0f}};
    std::vector<uint8_t>& list = mAgent->mAgentBlackboard->mLists->mAIList;
    list.assign(reinterpret_cast<uint8_t*>(entries), reinterpret_cast<uint8_t*>(entries + 2));
    Tick(100);
    EXPECT_EQ(Text("found"), "nil"); // listed beyond the range
    // The list holds a copy of the bytes, so the changed entry has to be assigned again. One entry
    // within 5 is enough; the other stays at 9.
    entries[0].mValue = 4.0f;
    list.assign(reinterpret_cast<uint8_t*>(entries), reinterpret_cast<uint8_t*>(entries + 2));
    Tick(100);
    EXPECT_EQ(Text("found"), "true");
}

TEST_F(ThreadControl, TargetLossFadeOutAndForever)
{
    cGameObject* enemy = SpawnHero();
    enemy->mTeam = uint8_t(mAgent->mTeam + 1);
    enemy->mCombatantData->mHitPoints = 10.0f;
    SetGlobalObject("enemy", enemy);
    // This wait takes a team number instead of an object, so the agent's team is passed as a
    // global of its own.
    lua_pushinteger(L, mAgent->mTeam);
    lua_setglobal(L, "team");
    StartThread("nThread.WaitForNotValidTarget(5, enemy, team); lost = true");
    StartThread("nThread.WaitForFadeOutInXSeconds(agent, 0.25); faded = true");
    StartThread("nThread.WaitForever(); never = true");
    Tick(125);
    Tick(125);
    EXPECT_EQ(Text("lost"), "nil");
    EXPECT_EQ(Text("faded"), "nil");
    // The third tick completes 0.25 s after the start tick, while the enemy is still a valid
    // target and its wait goes on.
    Tick(125);
    EXPECT_EQ(Text("faded"), "true");
    enemy->mCombatantData->mHitPoints = 0.0f; // a dead target is no valid target
    Tick(125);
    EXPECT_EQ(Text("lost"), "true");
    for (int i = 0; i < 10; ++i)
        Tick(1000);
    // Still waiting after ten more seconds of simulator time.
    EXPECT_EQ(Text("never"), "nil");
}

TEST_F(ThreadControl, WaitsOutsideAThreadRaiseAnErrorAndMissingObjectsYieldOnce)
{
    // Run executes the code outside a script thread, where there is nothing to suspend, so the
    // wait raises an error instead of blocking.
    EXPECT_EQ(Run("nThread.WaitForXSeconds(1)"), kNoThreadError);
    EXPECT_EQ(Run("nThread.Sleep()"), kNoThreadError);
    // A missing object: one tick passes; a player-radius wait returns at once.
    StartThread("nThread.WaitForNotAlive(nil); a = true; nThread.WaitForPlayerInRadius(nil, 5); b = true");
    Tick(100);
    EXPECT_EQ(Text("a"), "nil");
    Tick(100);
    // Both flags are set on this tick: the first wait resumes, and the radius wait on nil returns
    // without yielding.
    EXPECT_EQ(Text("b"), "true");
    // An object dies.
    mAgent->mCombatantData->mHitPoints = 10.0f;
    StartThread("nThread.WaitForNotAlive(agent); dead = true");
    Tick(100);
    Tick(100);
    EXPECT_EQ(Text("dead"), "nil");
    mAgent->mCombatantData->mHitPoints = 0.0f;
    Tick(100);
    EXPECT_EQ(Text("dead"), "true");
}

} // namespace

TEST_F(ThreadControl, AgentsGetTheirOwnThreadWhenCreatedAndLoseItWhenDestroyed)
{
    // The steps act when an object is created, so they must be installed before the spawn. The
    // fixture's own agent already exists by then.
    InstallObjectThreadSteps(*mManager);
    // Moves the clock off zero, so that the start time checked below cannot match by default.
    Tick(250);
    cGameObject* grunt = SpawnGrunt();
    ASSERT_NE(grunt, nullptr);
    // Kept in a local because the object is gone when the thread is looked up again at the end.
    const uint32_t handle = grunt->mScriptThread;
    cLuaThread* thread = Lua().FindThread(handle);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(Lua().IsWaiting(handle));
    EXPECT_EQ(thread->mStartTime, int64_t(mSim->GetTimeMs64()));
    // A behaviour started on it runs at the next tick.
    ASSERT_EQ(Run("function nOwnThreadBody() ranOnOwnThread = true end"), "");
    // The existing thread takes on the function. It already belongs to the script system, so no
    // separate scheduling is needed.
    ASSERT_TRUE(thread->StartFunction("", "nOwnThreadBody", 0, nullptr, 0));
    Tick(100);
    EXPECT_EQ(Text("ranOnOwnThread"), "true");

    cGameObject* prop = Spawn(); // no class, no AI definition
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->mScriptThread, 0u);

    mManager->DestroyObject(grunt->mHandle);
    EXPECT_EQ(Lua().FindThread(handle), nullptr);
}

namespace {

// A client-mode simulator with the rules' object manager and a Lua script system.
class ClientObjectThreads : public AttributeFixture
{
protected:
    void SetUp() override
    {
        // The base fixture sets up the current systems object whose script system is replaced
        // below.
        AttributeFixture::SetUp();
        mScripts.Init(8, 0x3C, 0);
        // The previous script system is kept so that TearDown can put it back.
        mPrevious = cTrundleSystems::GetCurrent()->mLuaSystem;
        cTrundleSystems::GetCurrent()->mLuaSystem = &mScripts;
    }
    void TearDown() override
    {
        // Restored before the shutdown, so that the current systems never point at a script system
        // that has been shut down.
        cTrundleSystems::GetCurrent()->mLuaSystem = mPrevious;
        mScripts.Shutdown();
        AttributeFixture::TearDown();
    }
    cLuaScriptSystem mScripts;
    IScriptSystem* mPrevious = nullptr;
};

} // namespace

TEST_F(ClientObjectThreads, AClientsAgentsGetNoThreadOfTheirOwn)
{
    InstallObjectThreadSteps(*mManager);
    cGameObject* grunt = SpawnGrunt();
    ASSERT_NE(grunt, nullptr);
    EXPECT_EQ(grunt->mScriptThread, 0u);
    // No thread exists at all, which also rules out one that was created but not linked to the
    // agent.
    EXPECT_EQ(mScripts.GetFirstThread(), 0u);
}

/*
 * Lets Lua scripts wait for game events, and ties script threads to game objects. A wait function
 * reads its arguments, stores what it needs in the thread's parameter words, sets a predicate and
 * yields; the predicate is tested later and returns true to let the thread go on, after pushing
 * any results onto that thread's stack. Words hold object handles, not pointers, so an object that
 * vanished between tests is noticed. The word layout is a contract between each wait function and
 * its predicate. The last part creates and destroys object threads and scales wait times.
 */
#include "lua/bindings/ThreadControlBindings.h"

#include "lua/LuaBindings.h"
#include "lua/LuaObjectArguments.h"
#include "lua/LuaScriptSystem.h"
#include "lua/LuaSystem.h"
#include "lua/LuaThread.h"
#include "lua/ThreadDataBindings.h"
#include "lua/bindings/AgentControl.h"
#include "lua/bindings/ObjectFootprint.h"

#include "ai/behavior/AbilityDataContainer.h"
#include "ai/messages/SimulatorMessages.h"
#include "ai/navigation/NavObjects.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/AttributeVocabulary.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/IObjectManager.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/ObjectKinds.h"
#include "gameplay/rules/ObjectManager.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "gameplay/rules/Projectiles.h"
#include "gameplay/rules/Targeting.h"
#include "graphics/core/maths/Vector.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/globaldata/TarnGlobalData.h"

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// About 0.000015. It is the default distance tolerance of the moves and also the small number that
// guards a division and a length test below.
constexpr float kDefaultTolerance = 1.0f / 65536.0f;
constexpr float kUp[3] = {0.0f, 0.0f, 1.0f};
constexpr uint32_t kBasicAttack = 0x2;
constexpr uint32_t kChannelled = 0x400;
constexpr float kMinimumChannel = 0.05f;
constexpr uint32_t kProjectileParamsTypeId = 0x7790C566u;
constexpr float kLobLimitSeconds = 100.0f;
constexpr uint32_t kLocomotionFastMovement = 0x800;

// ---- the parameter words of a waiting thread ----

struct cWords
{
    // Borrowed from the thread, not owned. A word carries no type: it must be read with U or F to
    // match the Set that wrote it, because floats are stored as their bit pattern.
    uint32_t* mWords;
    uint32_t U(int i) const { return mWords[i]; }
    float F(int i) const
    {
        float value;
        std::memcpy(&value, &mWords[i], sizeof value);
        return value;
    }
    void Set(int i, uint32_t value) { mWords[i] = value; }
    // With these overloads a plain literal 0 would be ambiguous between uint32_t and float, which
    // is why callers write 0u or 0.0f.
    void Set(int i, float value) { std::memcpy(&mWords[i], &value, sizeof value); }
    // A vector takes three words in a row, so a vector at word 1 fills words 1 to 3 and the next
    // free one is 4.
    void Set(int i, const OV::cOVVector3& v) { Set(i, v.x), Set(i + 1, v.y), Set(i + 2, v.z); }
    OV::cOVVector3 V(int i) const { return {F(i), F(i + 1), F(i + 2)}; }
};

cWords Words(cLuaThread& thread)
{
    return {thread.GetParameters()};
}

// ---- reading arguments and game state ----

float Num(lua_State* L, int index)
{
    return float(lua_tonumber(L, index));
}

bool Optional(lua_State* L, int index)
{
    // Counts arguments and does not look at their type. An explicit nil counts as given, so Num
    // turns it into 0 and the default is not used.
    return lua_gettop(L) >= index;
}

cLuaThread& CallingThread(lua_State* L)
{
    cLuaThread* thread = CallingLuaThread(L);
    if (!thread)
    {
        lua_pushstring(L, kNoThreadError);
        // lua_error does not return, so callers can use the reference without a check. Wait
        // functions call this early, before they change any game state.
        lua_error(L);
        __builtin_unreachable();
    }
    return *thread;
}

cGameObject* Resolve(uint32_t handle)
{
    return cGameSimulator::FindCurrentObject(handle);
}

float FrameSeconds()
{
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // This is the step that the countdowns subtract per test. Without a simulator it is 0, so they
    // stand still.
    return simulator ? simulator->GetTimeSeconds() : 0.0f;
}

uint32_t NowMs()
{
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // Cut to 32 bits. Users take unsigned differences, which stay right across a wrap: now 0x10
    // minus start 0xFFFFFFF0 gives 32 ms.
    return simulator ? uint32_t(simulator->GetTimeMs64()) : 0u;
}

float HitPoints(const cGameObject& object)
{
    // An object without combat data counts as having 0 hit points, so PredicateDead ends at once
    // for it.
    return object.mCombatantData ? object.mCombatantData->mHitPoints : 0.0f;
}

bool IsStealthed(const cGameObject& object)
{
    return object.mAgentBlackboard && object.mAgentBlackboard->mStealthType != 0;
}

// The current objects of the current simulator's players, in list order.
template <class Visit> void ForEachPlayerObject(Visit visit)
{
    // Indices are 8-bit, so 256 slots hold every possible one.
    uint8_t indices[256];
    const uint32_t count = cGameSimulator::ListCurrentPlayerIndices(indices, sizeof indices, true);
    for (uint32_t i = 0; i < count; ++i)
    {
        const cSimPlayer* player = cGameSimulator::FindCurrentPlayer(indices[i]);
        // Players whose creature does not resolve are skipped. A visitor that returns true ends
        // the walk.
        if (const cGameObject* object = player ? Resolve(player->mCurrentCreatureId) : nullptr)
            if (visit(*object))
                return;
    }
}

// ---- pushing results onto the waiting thread ----

lua_State* Stack(cLuaThread& thread, int count)
{
    lua_State* T = thread.GetState();
    // Null means that there is no state or no room for the values; callers then resume the thread
    // without results and do not overflow its stack.
    return T && lua_checkstack(T, count) ? T : nullptr;
}

// Returns true whatever value is: the thread resumes in both cases and value is only what the
// script receives from its wait. A predicate that wants to keep waiting returns plain false.
bool ResumeWith(cLuaThread& thread, bool value)
{
    if (lua_State* T = Stack(thread, 1))
        lua_pushboolean(T, value);
    return true;
}

// ---- waiting ----

int YieldWith(lua_State* L, cLuaThread& thread, cLuaThread::Predicate predicate)
{
    // The predicate has to be in place before the yield, and the result of lua_yield must be
    // returned directly as the C function's own result.
    thread.SetPredicate(predicate);
    return lua_yield(L, 0);
}

// A wait with no predicate: the thread resumes on the next tick with no values.
int YieldWithout(lua_State* L, cLuaThread& thread)
{
    // Clearing matters because a predicate left from an earlier wait would otherwise be tested
    // against outdated words.
    thread.ClearPredicate();
    return lua_yield(L, 0);
}

// ---- predicates ----

bool PredicateHitPoints(cLuaThread& thread) // 0 object, 1 threshold
{
    // Ends without pushing a value in every case, so the script cannot tell from the wait itself
    // whether the hit points rose, the object vanished, the corpse began to fade or the timer ran
    // out.
    cWords w = Words(thread);
    cGameObject* object = Resolve(w.U(0));
    if (!object)
        return true;
    if (OV::cCombatantData* combat = object->mCombatantData)
    {
        if (combat->mCorpseFading)
            return true;
        // The timer lives on the object and was set by WaitForHitpointsAbove. A value of 0 or less
        // means no time limit, since only a positive timer is counted down and can end the wait
        // here.
        if (combat->mDeathTimer > 0.0f)
        {
            combat->mDeathTimer -= FrameSeconds();
            if (combat->mDeathTimer <= 0.0f)
                return true;
        }
    }
    return HitPoints(*object) > w.F(1);
}

bool PredicateControl(cLuaThread& thread) // 0 agent, 1 seconds left
{
    cWords w = Words(thread);
    cGameObject* agent = Resolve(w.U(0));
    if (!agent)
        return ResumeWith(thread, false);
    // Time is tested before control, so on the test where it runs out the answer is false even if
    // the agent has just become free. There is no value for unlimited: a wait of 0 seconds ends
    // false at the first test.
    w.Set(1, w.F(1) - FrameSeconds());
    if (w.F(1) <= 0.0f)
        return ResumeWith(thread, false);
    // A thread in another control mode cannot get true here; it waits until its seconds are used
    // up.
    if (thread.mControlMode != kAbilityThreadControlMode)
        return false;
    const cAbilityDataContainer* container = cAbilityDataContainer::Of(*agent);
    if (container && thread.GetContext() == HoldingInstance(*container))
        return ResumeWith(thread, true);
    return false;
}

bool PredicateJump(cLuaThread& thread) // 0 object
{
    cGameObject* object = Resolve(Words(thread).U(0));
    // Control is checked before the jump, so a thread that lost the agent gets false even if the
    // jump has ended as well.
    if (!object || !IsInControlOfAgent(&thread, *object))
        return ResumeWith(thread, false);
    if (cLocomotionData::IsJumping(object))
        return false;
    return ResumeWith(thread, true);
}

// The stall test of the goal waits: a progressing mover re-arms the counter (2); otherwise the
// counter runs down and, once at 0, a mover that gets no closer (or stands) has stalled.
bool Stalled(cLuaThread& thread, const cGameObject& object, int counterWord, bool noCloser)
{
    // After progress the counter is 2, so the first test without progress lowers it to 1 and the
    // second to 0, where noCloser decides. This forgives a single idle tick. Waits start the
    // counter at 0, so a mover that never got going has no such grace.
    cWords w = Words(thread);
    if (Navigation::IsMoverProgressing(object))
    {
        w.Set(counterWord, 2u);
        return false;
    }
    if (w.U(counterWord) > 0)
        w.Set(counterWord, w.U(counterWord) - 1);
    return w.U(counterWord) == 0 && noCloser;
}

bool PredicateNearGoal(cLuaThread& thread) // 0 object, 1 tolerance, 2 facing dot, 3 seconds, 4 stall, 5 last, 6 counter
{
    cWords w = Words(thread);
    cGameObject* object = Resolve(w.U(0));
    if (!object || !IsInControlOfAgent(&thread, *object))
        return ResumeWith(thread, false);
    // The goal is tested before the clock, so arriving on the very tick the time runs out still
    // counts as success.
    if (cLocomotionData::HasReachedGoal(object, w.F(1), w.F(2)))
        return ResumeWith(thread, true);
    // Only a positive limit is counted down, so the default of -1 means no limit. Reaching 0 ends
    // the wait, so a used-up limit cannot turn into an unlimited one.
    if (w.F(3) > 0.0f)
    {
        w.Set(3, w.F(3) - FrameSeconds());
        if (w.F(3) <= 0.0f)
            return ResumeWith(thread, false);
    }
    if (w.U(4) == 0 || !object->mLocomotionData)
        return false;
    const float d = Vector3Distance(object->mPosition, object->mLocomotionData->mGoalPosition);
    // Word 5 starts 0.01 above the real distance. At distance 5 it holds 5.01, so the first test
    // sees 5 as closer and stores 5; a mover still standing there at the second test has d >= 5
    // and stalls.
    if (Stalled(thread, *object, 6, d >= w.F(5)))
        return ResumeWith(thread, false);
    w.Set(5, d);
    return false;
}

bool PredicateObject(cLuaThread& thread) // 0 mover, 1 target, 2 tolerance, 3 face, 4 seconds, 5 stall, 6 counter
{
    cWords w = Words(thread);
    cGameObject* mover = Resolve(w.U(0));
    cGameObject* target = Resolve(w.U(1));
    // A target that turns stealthy ends the chase with false, just like a lost mover, a lost
    // target or lost control.
    if (!mover || !target || IsStealthed(*target) || !IsInControlOfAgent(&thread, *mover))
        return ResumeWith(thread, false);
    // As in the wait for a goal, a limit of 0 or less means that there is none.
    if (w.F(4) > 0.0f)
    {
        w.Set(4, w.F(4) - FrameSeconds());
        if (w.F(4) <= 0.0f)
            return ResumeWith(thread, false);
    }
    if (!mover->mLocomotionData)
        return true;
    if (mover->mLocomotionData->mArrived)
        return ResumeWith(thread, true);
    bool reached = cLocomotionData::IsWithinRange(mover, target, w.F(2));
    if (reached && w.U(3) != 0)
    {
        const OV::cOVVector3 facing = cGameObject::GetFacing(mover);
        float toward[3] = {target->mPosition.x - mover->mPosition.x, target->mPosition.y - mover->mPosition.y,
                           target->mPosition.z - mover->mPosition.z};
        // The added tolerance avoids a division by zero when both stand on the same point. The
        // quotient is then 0, so the facing test fails there.
        const float length = Vector3Length(toward) + kDefaultTolerance;
        const float f[3] = {facing.x, facing.y, facing.z};
        // For a unit facing vector, 0.99 is the cosine of about 8 degrees, the largest angle off
        // the target that still counts as facing it.
        reached = Vector3Dot(f, toward) / length > 0.99f;
    }
    if (reached)
        return ResumeWith(thread, true);
    if (w.U(5) == 0)
        return false;
    const OV::cOVVector3& v = mover->mLinearVelocity;
    const float speed[3] = {v.x, v.y, v.z};
    // Here the stall rule uses speed, not distance, because the target may itself be moving away.
    // ResumeWith returns true, so the whole expression is true exactly when the mover has stalled.
    return Stalled(thread, *mover, 6, Vector3Length(speed) < 0.01f) && ResumeWith(thread, false);
}

bool PredicateTimer(cLuaThread& thread) // 0 seconds left
{
    cWords w = Words(thread);
    // The wait ends on the first test at or below 0, so it can overrun by part of a tick: 0.1 s
    // with steps of 0.04 gives 0.06, 0.02, then -0.02 and ends on the third test.
    w.Set(0, w.F(0) - FrameSeconds());
    return w.F(0) <= 0.0f;
}

bool PredicateUntil(cLuaThread& thread) // 0 milliseconds since the thread's start
{
    // Both times are cut to 32 bits before the subtraction, so the elapsed time survives a wrap of
    // the clock.
    const uint32_t elapsed = NowMs() - uint32_t(uint64_t(thread.mStartTime));
    return elapsed >= Words(thread).U(0);
}

bool PredicateNever(cLuaThread&)
{
    return false;
}

bool PlayerInRadius(cLuaThread& thread, bool inside) // 0 object, 1 squared radius
{
    cWords w = Words(thread);
    const cGameObject* object = Resolve(w.U(0));
    if (!object)
        return false; // keeps waiting
    bool found = false;
    ForEachPlayerObject([&](const cGameObject& player) {
        const float d2 = Vector3DistanceSquared(player.mPosition, object->mPosition);
        // One matching player is enough in both directions: the outside wait ends as soon as any
        // player is beyond the radius, even if others are still inside. With no player objects
        // neither wait ends.
        found = inside ? d2 <= w.F(1) : d2 > w.F(1);
        return found;
    });
    return found;
}

bool PredicateInRadius(cLuaThread& thread)
{
    return PlayerInRadius(thread, true);
}

bool PredicateOutRadius(cLuaThread& thread)
{
    return PlayerInRadius(thread, false);
}

bool PredicateDead(cLuaThread& thread) // 0 object
{
    const cGameObject* object = Resolve(Words(thread).U(0));
    return !object || HitPoints(*object) <= 0.0f;
}

// One entry of a blackboard's AI list: an object and a value, packed.
struct cAIListEntry
{
    uint32_t mObject;
    float mValue;
};

bool PredicateTarget(cLuaThread& thread) // 0 object, 1 range
{
    cWords w = Words(thread);
    const cGameObject* object = Resolve(w.U(0));
    if (!object)
        return true;
    const cAgentLists* lists = object->mAgentBlackboard ? object->mAgentBlackboard->mLists : nullptr;
    if (!lists)
        return false;
    // The list is raw bytes, so its length is divided by the entry size. Entries are copied out
    // with memcpy because the bytes need not be aligned for the struct.
    const size_t count = lists->mAIList.size() / sizeof(cAIListEntry);
    for (size_t i = 0; i < count; ++i)
    {
        cAIListEntry entry;
        std::memcpy(&entry, lists->mAIList.data() + i * sizeof entry, sizeof entry);
        // Relies on the list being in rising order of value, since the first entry out of range
        // ends the search. With range 10 and values 4, 9, 12, 7 the last entry is not looked at.
        // The negated comparison also stops on NaN.
        if (!(entry.mValue <= w.F(1)))
            break;
        const cGameObject* candidate = Resolve(entry.mObject);
        if (candidate && Gameplay::NounTypeOf(candidate->mNoun) == Gameplay::NounKind::kCreature &&
            Gameplay::IsValidHostileTarget(object->mTeam, candidate, false))
            return true;
    }
    return false;
}

bool PredicateNotTarget(cLuaThread& thread) // 0 seconds left, 1 target, 2 team
{
    cWords w = Words(thread);
    w.Set(0, w.F(0) - FrameSeconds());
    // Running out of time and losing the target both resume without a value, so a script that
    // cares must test the target itself.
    if (w.F(0) <= 0.0f)
        return true;
    const cGameObject* target = Resolve(w.U(1));
    return !target || !Gameplay::IsValidHostileTarget(uint8_t(w.U(2)), target, false);
}

bool PredicateAwake(cLuaThread& thread)
{
    return thread.mSleeping == 0;
}

bool PredicateProjectile(cLuaThread& thread) // 0 shot, 1-3 last position, 4 range left
{
    cWords w = Words(thread);
    const cGameObject* shot = Resolve(w.U(0));
    if (!shot)
        return true;
    // Subtracts the path flown since the last test, not the distance from the start, so curves use
    // up range too. With range 10 and 4 flown per test the rest is 6, 2, -2, and the third test
    // ends the flight.
    const float range = w.F(4) - Vector3Distance(shot->mPosition, w.V(1));
    w.Set(1, shot->mPosition);
    w.Set(4, range);
    const cProjectileFlight* flight = shot->mLocomotionData ? &shot->mLocomotionData->mFlight : nullptr;
    lua_State* T;
    if (range > 0.0f)
    {
        // A hit is only reported while range is left. If the range runs out on the same test, the
        // miss branch below answers with the shot's own position.
        if (!flight || (!flight->mCreatureHit && !flight->mGeometryHit))
            return false;
        if ((T = Stack(thread, 6)) != nullptr)
        {
            // Both endings push six values in the same order: object, hit flag, x, y, z, range
            // left. Scripts take them by position, so the two blocks must stay alike. A vanished
            // shot gives none.
            lua_pushlightuserdata(T, HandleToLua(flight->mHitObject));
            lua_pushboolean(T, true);
            lua_pushnumber(T, flight->mHitPoint.x);
            lua_pushnumber(T, flight->mHitPoint.y);
            lua_pushnumber(T, flight->mHitPoint.z);
            lua_pushnumber(T, range);
        }
        return true;
    }
    if ((T = Stack(thread, 6)) != nullptr)
    {
        lua_pushlightuserdata(T, HandleToLua(0));
        lua_pushboolean(T, false);
        lua_pushnumber(T, shot->mPosition.x);
        lua_pushnumber(T, shot->mPosition.y);
        lua_pushnumber(T, shot->mPosition.z);
        lua_pushnumber(T, range);
    }
    return true;
}

bool PredicateLob(cLuaThread& thread) // 0 shot, 1 seconds flown
{
    cWords w = Words(thread);
    const cGameObject* shot = Resolve(w.U(0));
    if (!shot)
        return true;
    // Counts upwards, unlike the other timers, and ends the wait after kLobLimitSeconds if the
    // shot never hits anything.
    w.Set(1, w.F(1) + FrameSeconds());
    lua_State* T = Stack(thread, 4);
    if (w.F(1) > kLobLimitSeconds)
    {
        if (T)
        {
            // The point comes first and the object last, the reverse of the straight shot's order.
            // At the time limit the shot's own position and the null id stand in for a hit.
            lua_pushnumber(T, shot->mPosition.x);
            lua_pushnumber(T, shot->mPosition.y);
            lua_pushnumber(T, shot->mPosition.z);
            lua_pushlightuserdata(T, HandleToLua(0));
        }
        return true;
    }
    const cProjectileFlight* flight = shot->mLocomotionData ? &shot->mLocomotionData->mFlight : nullptr;
    if (!flight || (!flight->mCreatureHit && !flight->mGeometryHit))
        return false;
    if (T)
    {
        lua_pushnumber(T, flight->mHitPoint.x);
        lua_pushnumber(T, flight->mHitPoint.y);
        lua_pushnumber(T, flight->mHitPoint.z);
        lua_pushlightuserdata(T, HandleToLua(flight->mHitObject));
    }
    return true;
}

// ---- the bound functions ----

// The wait on the object of argument 1: without it one tick passes; with it the predicate gets
// the object's handle in word 0 and, when numberArgument is not 0, that argument in word 1.
int WaitOnObject(lua_State* L, cLuaThread::Predicate predicate, int numberArgument = 0)
{
    cLuaThread& thread = CallingThread(L);
    const cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
        return YieldWithout(L, thread);
    cWords w = Words(thread);
    w.Set(0, object->mHandle);
    if (numberArgument != 0)
        w.Set(1, Num(L, numberArgument));
    return YieldWith(L, thread, predicate);
}

int WaitForHitpointsAbove(lua_State* L)
{
    // Called for its check alone: outside a script thread it raises the error before the object's
    // death timer is changed.
    CallingThread(L);
    cGameObject* object = GetObjectFromArgument(L, 1);
    // A missing third argument reads as 0, which means no time limit. The timer belongs to the
    // object, so a new wait on the same object replaces the countdown of an earlier one.
    if (object && object->mCombatantData)
        object->mCombatantData->mDeathTimer = Num(L, 3);
    return WaitOnObject(L, &PredicateHitPoints, 2);
}

int WaitForControlOfAgent(lua_State* L)
{
    return WaitOnObject(L, &PredicateControl, 2);
}

int WaitForJumpComplete(lua_State* L)
{
    return WaitOnObject(L, &PredicateJump);
}

int WaitForNearGoal(lua_State* L)
{
    cLuaThread& thread = CallingThread(L);
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object || !object->mLocomotionData)
        return YieldWithout(L, thread);
    cWords w = Words(thread);
    w.Set(0, object->mHandle);
    // With only the object given, the wait uses the tiny tolerance, a facing dot of 0.95, no time
    // limit and no stall test.
    w.Set(1, Optional(L, 2) ? Num(L, 2) : kDefaultTolerance);
    w.Set(2, Optional(L, 3) ? Num(L, 3) : 0.95f);
    w.Set(3, Optional(L, 4) ? Num(L, 4) : -1.0f);
    w.Set(4, uint32_t(Optional(L, 5) && lua_toboolean(L, 5)));
    w.Set(5, Vector3Distance(object->mPosition, object->mLocomotionData->mGoalPosition) + 0.01f);
    w.Set(6, 0u);
    return YieldWith(L, thread, &PredicateNearGoal);
}

int MoveTowardPoint(lua_State* L)
{
    cLuaThread& thread = CallingThread(L);
    cGameObject* object = GetObjectFromArgument(L, 1);
    // Without the object or control over it the script gets false at once, with no yield and no
    // move order given.
    if (!object || !TakeControlOfAgent(&thread, *object))
    {
        lua_pushboolean(L, false);
        return 1;
    }
    const OV::cOVVector3 point{Num(L, 2), Num(L, 3), Num(L, 4)};
    cLocomotionData::MoveToPoint(object, point);
    nSimMessages::SendObjectPlayerMove(object->mHandle);
    return WaitForAgentAtPoint(L, thread, *object, point, Optional(L, 5) ? Num(L, 5) : kDefaultTolerance);
}

int MoveTowardObject(lua_State* L)
{
    cLuaThread& thread = CallingThread(L);
    cGameObject* mover = GetObjectFromArgument(L, 1);
    cGameObject* target = GetObjectFromArgument(L, 2);
    if (!mover || !target || !TakeControlOfAgent(&thread, *mover))
    {
        lua_pushboolean(L, false);
        return 1;
    }
    const float tolerance = Optional(L, 3) ? Num(L, 3) : kDefaultTolerance;
    const bool face = Optional(L, 4) && lua_toboolean(L, 4);
    // A player-controlled mover always passes true here, whatever argument 5 says.
    const bool flag = (Optional(L, 5) && lua_toboolean(L, 5)) || mover->IsPlayerControlled();
    cLocomotionData::MoveToObject(mover, target, tolerance, face, flag);
    // Set after MoveToObject, so nothing that call writes to the goal flags can undo it.
    if (Optional(L, 7) && lua_toboolean(L, 7) && mover->mLocomotionData)
        mover->mLocomotionData->mGoalFlags |= kLocomotionFastMovement;
    nSimMessages::SendObjectPlayerMove(mover->mHandle);
    cWords w = Words(thread);
    // The layout must match the list beside PredicateObject. The seconds default to 0, which that
    // predicate takes as no limit.
    w.Set(0, mover->mHandle);
    w.Set(1, target->mHandle);
    w.Set(2, tolerance);
    w.Set(3, uint32_t(face));
    w.Set(4, Optional(L, 6) ? Num(L, 6) : 0.0f);
    w.Set(5, uint32_t(Optional(L, 8) && lua_toboolean(L, 8)));
    w.Set(6, 0u);
    return YieldWith(L, thread, &PredicateObject);
}

float ScaledArgumentTime(lua_State* L)
{
    // Negative times become 0. Argument 2 names an attribute snapshot that may shorten the time,
    // and argument 3 says whether the wait is a channelled one.
    const float seconds = std::max(Num(L, 1), 0.0f);
    if (!Optional(L, 2))
        return seconds;
    return ScaleWaitBySnapshot(seconds, GetHandleFromArgument(L, 2), Optional(L, 3) && lua_toboolean(L, 3));
}

int WaitForXSeconds(lua_State* L)
{
    cLuaThread& thread = CallingThread(L);
    const float t = ScaledArgumentTime(L);
    // Nothing to wait for, so the script goes straight on without losing a tick. The negated test
    // also catches NaN.
    if (!(t > 0.0f))
        return 0;
    Words(thread).Set(0, t);
    return YieldWith(L, thread, &PredicateTimer);
}

int WaitUntilTime(lua_State* L)
{
    cLuaThread& thread = CallingThread(L);
    const float t = ScaledArgumentTime(L);
    // Measured from the thread's start, not from this call. For a thread started at 10000 ms, an
    // argument of 1.5 stores 1500 and the wait ends at 11500; called later than that, it ends on
    // its first test.
    Words(thread).Set(0, uint32_t(std::lround(double(t) * 1000.0)));
    return YieldWith(L, thread, &PredicateUntil);
}

int WaitForever(lua_State* L)
{
    return YieldWith(L, CallingThread(L), &PredicateNever);
}

// The caster's projectile speed increase, added to the shot's movement speed.
void AddSpeedModifier(float increase, cGameObject& shot)
{
    // Adds a further modifier on each call and does not remove it here, so launching the same shot
    // twice raises its speed buff twice.
    if (increase > 0.0f && shot.mAttributeData)
        Gameplay::AddAttributeModifier(*shot.mAttributeData, kAttribute_MovementSpeedBuff, 1, increase);
}

int WaitForProjectile(lua_State* L)
{
    cLuaThread& thread = CallingThread(L);
    cGameObject* caster = GetObjectFromArgument(L, 1);
    cGameObject* shot = GetObjectFromArgument(L, 2);
    cLocomotionData* locomotion = shot ? shot->mLocomotionData : nullptr;
    if (!locomotion)
        return YieldWithout(L, thread);
    OV::ProjectileParams& params = locomotion->mProjectileParams;
    // The table is read straight into the shot's own parameters. Without a table the shot flies
    // with those it already has.
    if (lua_istable(L, 3))
        if (const OV::TypeDescriptor* type = OV::FindTypeDescriptor(kProjectileParamsTypeId))
            ReadLuaTableIntoRecord(L, 3, &params, *type);

    // The impact callback: the old one is let go, a fifth argument that is a function replaces it.
    cProjectileFlight& flight = locomotion->mFlight;
    // The old reference is released before a new one is taken, and the fields are zeroed so that a
    // call without a fifth argument leaves no released reference behind.
    int32_t reference = int32_t(flight.mCallbackFunction);
    ReleaseLuaFunctionRef(reference, L);
    flight.mCallbackFunction = 0;
    flight.mCallbackThread = 0;
    if (lua_gettop(L) >= 5 && GetLuaFunctionRef(5, L, reference))
    {
        flight.mCallbackFunction = uint32_t(reference);
        // The thread's handle is kept with the function, so the callback can be tied to the thread
        // that set it.
        flight.mCallbackThread = thread.GetHandle();
    }

    if (caster && caster->mAttributeData)
        AddSpeedModifier(Gameplay::GetAttributeValue(*caster->mAttributeData, kAttribute_ProjectileSpeedIncrease), *shot);

    const OV::cOVVector3& d = params.mDirection;
    // Uses the speed from the parameters alone; the caster's increase reaches the shot only as an
    // attribute modifier.
    shot->mLinearVelocity = {d.x * params.mSpeed, d.y * params.mSpeed, d.z * params.mSpeed};
    shot->mAngularVelocity = {d.x * params.mSpinRate, d.y * params.mSpinRate, d.z * params.mSpinRate};
    const float direction[3] = {d.x, d.y, d.z};
    float side[3];
    Vector3Cross(side, direction, kUp);
    // A direction parallel to up has a zero cross product, and no sideways axis can be built from
    // it. So (0,0,1) keeps the shot's old orientation, while (1,0,0) gives side (0,-1,0) and is
    // turned.
    if (Vector3Dot(direction, direction) > kDefaultTolerance && Vector3Dot(side, side) > 0.0f)
    {
        float q[4];
        QuaternionFromLookAt(q, direction, kUp);
        shot->mOrientation = {q[0], q[1], q[2], q[3]};
        shot->mTransformChanged = true;
    }
    // Bit 0 of the flags picks the launch that takes argument 4 as its object; otherwise the shot
    // is prepared for straight flight and argument 4 is not read.
    if (params.mProjectileFlags & 1)
        Gameplay::LaunchProjectile(*shot, GetObjectFromArgument(L, 4));
    else
        Gameplay::PrepareStraightFlight(*shot);

    cWords w = Words(thread);
    w.Set(0, shot->mHandle);
    // Fills words 1 to 3 with the start position, from which the first test measures the distance
    // flown. The range therefore goes into word 4.
    w.Set(1, shot->mPosition);
    w.Set(4, params.mRange);
    return YieldWith(L, thread, &PredicateProjectile);
}

int WaitForLobbedProjectile(lua_State* L)
{
    cLuaThread& thread = CallingThread(L);
    const cGameObject* caster = GetObjectFromArgument(L, 1);
    cGameObject* shot = GetObjectFromArgument(L, 2);
    if (!shot)
        return YieldWithout(L, thread);
    // Takes the increase from the caster's stored snapshot, whereas the straight shot reads the
    // live attribute value.
    if (caster && caster->mAttributeSnapshot)
        AddSpeedModifier(caster->mAttributeSnapshot->mValues[kAttribute_ProjectileSpeedIncrease], *shot);
    const OV::cOVVector3 end{Num(L, 3), Num(L, 4), Num(L, 5)};
    // The launch gets one less than the script's number, and not below 0: 0 and 1 both give 0, and
    // 3 gives 2.
    const int32_t bounces = Optional(L, 10) ? LuaToInt32(L, 10) : 0;
    Gameplay::LaunchLobbed(*shot, end, Num(L, 6), Num(L, 7), Optional(L, 8) ? Num(L, 8) : 0.0f,
                           Optional(L, 9) && lua_toboolean(L, 9), std::max(bounces - 1, 0),
                           Optional(L, 11) ? Num(L, 11) : 0.5f, Optional(L, 12) && lua_toboolean(L, 12));
    cWords w = Words(thread);
    w.Set(0, shot->mHandle);
    w.Set(1, 0.0f);
    return YieldWith(L, thread, &PredicateLob);
}

int WaitForPlayerRadius(lua_State* L, cLuaThread::Predicate predicate)
{
    cLuaThread& thread = CallingThread(L);
    const cGameObject* object = GetObjectFromArgument(L, 1);
    // Returns at once with no value, while most other waits here let one tick pass when their
    // object is missing.
    if (!object)
        return 0;
    const float radius = std::max(Num(L, 2), 0.0f);
    cWords w = Words(thread);
    w.Set(0, object->mHandle);
    // Squared once here because the predicate compares squared distances and so needs no root: a
    // radius of 5 is stored as 25.
    w.Set(1, radius * radius);
    return YieldWith(L, thread, predicate);
}

int WaitForPlayerInRadius(lua_State* L)
{
    return WaitForPlayerRadius(L, &PredicateInRadius);
}

int WaitForPlayerOutOfRadius(lua_State* L)
{
    return WaitForPlayerRadius(L, &PredicateOutRadius);
}

int CheckForPlayersNear(lua_State* L)
{
    const OV::cOVVector3 point{Num(L, 1), Num(L, 2), Num(L, 3)};
    uint32_t nearest = 0, rows = 0;
    float nearestDistance = 3.4028235e38f;
    ForEachPlayerObject([&](const cGameObject& player) {
        const float d = Vector3Distance(player.mPosition, point);
        // Only a strictly smaller distance replaces the nearest, so on a tie the player listed
        // first stays.
        if (d < nearestDistance)
            nearestDistance = d, nearest = player.mHandle;
        ++rows;
        return false;
    });
    // One row per player, every row the nearest pair.
    lua_createtable(L, int(rows), 0);
    // For players at distances 7 and 3 the result is two rows, both holding the second player's
    // handle and 3. Without players the table is empty.
    for (uint32_t i = 1; i <= rows; ++i)
    {
        lua_createtable(L, 2, 0);
        lua_pushlightuserdata(L, HandleToLua(nearest));
        lua_rawseti(L, -2, 1);
        lua_pushnumber(L, nearestDistance);
        lua_rawseti(L, -2, 2);
        lua_rawseti(L, -2, int(i));
    }
    return 1;
}

int WaitForFadeOutInXSeconds(lua_State* L)
{
    cLuaThread& thread = CallingThread(L);
    // The object is only checked for at the start and not stored, so its later disappearance does
    // not cut the wait short. A time of 0 still yields, unlike in WaitForXSeconds.
    if (!GetObjectFromArgument(L, 1))
        return YieldWithout(L, thread);
    Words(thread).Set(0, std::max(Num(L, 2), 0.0f));
    return YieldWith(L, thread, &PredicateTimer);
}

int CreateThreadForObject(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    cLuaThreadBase* base = GetLuaThreadBase(L);
    // An object has at most one script thread, so a second request is ignored while mScriptThread
    // is set.
    if (!object || lua_type(L, 2) != LUA_TFUNCTION || object->mScriptThread != 0 || !base)
        return 0;
    cLuaSystem* system = base->GetSystem();
    cLuaThread* thread = system ? CreateObjectThread(*system, *object) : nullptr;
    if (!thread || !cGameSimulator::FindCurrentObject(object->mHandle))
        return 0;
    lua_State* T = thread->GetState();
    // With object, function and two arguments the top is 4, so three values move over and the
    // count 2 is pushed after them. The object itself stays behind on the caller's stack.
    const int values = lua_gettop(L) - 1; // the function and its arguments
    // Room for the values and the argument count on the new thread, or nothing starts.
    if (!T || !lua_checkstack(T, values + 1))
        return 0;
    lua_xmove(L, T, values);
    lua_pushinteger(T, values - 1);
    thread->SetState(cLuaThread::kStateStarted);
    // The new thread runs right here, inside the caller's call, and is handed to the scheduler
    // only if that first run did not fail.
    if (thread->Resume() != cLuaThread::kStateFailed)
        system->ScheduleThread(thread->GetHandle());
    return 0;
}

int GetCurrentThreadID(lua_State* L)
{
    const cLuaThreadBase* base = GetLuaThreadBase(L);
    lua_pushlightuserdata(L, HandleToLua(base ? base->GetHandle() : 0u));
    return 1;
}

int GetDurationElapsed(lua_State* L)
{
    cLuaThreadBase* base = GetLuaThreadBase(L);
    const cLuaThread* thread = base ? base->AsThread() : nullptr;
    const uint32_t start = uint32_t(uint64_t(thread ? thread->mStartTime : -1));
    // The difference is in milliseconds, so 2500 ms since the thread's start is pushed as 2.5
    // seconds.
    lua_pushnumber(L, double(NowMs() - start) * 0.001);
    return 1;
}

int WaitForNotAlive(lua_State* L)
{
    return WaitOnObject(L, &PredicateDead);
}

int WaitForValidTargetWithinRange(lua_State* L)
{
    cLuaThread& thread = CallingThread(L);
    const cGameObject* object = GetObjectFromArgument(L, 1);
    const float range = Num(L, 2);
    // A negative range could match nothing sensible, so it is treated like a missing object and
    // costs one tick.
    if (!object || range < 0.0f)
        return YieldWithout(L, thread);
    cWords w = Words(thread);
    w.Set(0, object->mHandle);
    w.Set(1, range);
    return YieldWith(L, thread, &PredicateTarget);
}

int WaitForNotValidTarget(lua_State* L)
{
    cLuaThread& thread = CallingThread(L);
    const cGameObject* target = GetObjectFromArgument(L, 2);
    if (!target)
        return YieldWithout(L, thread);
    cWords w = Words(thread);
    // The script passes the seconds first and the target second, so the target is read from
    // argument 2. The predicate cuts the team in word 2 to 8 bits.
    w.Set(0, std::max(Num(L, 1), 0.0f));
    w.Set(1, target->mHandle);
    w.Set(2, uint32_t(LuaToInt32(L, 3)));
    return YieldWith(L, thread, &PredicateNotTarget);
}

int Sleep(lua_State* L)
{
    cLuaThread& thread = CallingThread(L);
    // Set before the yield on every call, so a WakeUp that came earlier is overwritten and does
    // not shorten this sleep.
    thread.mSleeping = 1;
    return YieldWith(L, thread, &PredicateAwake);
}

int WakeUp(lua_State* L)
{
    cLuaThreadBase* base = GetLuaThreadBase(L);
    cLuaSystem* system = base ? base->GetSystem() : nullptr;
    // Only clears the flag; the sleeper goes on when its predicate is next tested. A thread in
    // another kind of wait is not woken, as only PredicateAwake reads the flag. An unknown handle
    // is ignored.
    if (cLuaThread* thread = system ? system->FindThread(GetHandleFromArgument(L, 1)) : nullptr)
        thread->mSleeping = 0;
    return 0;
}

const cLuaNamespaceEntry kEntries[] = {
    {"WaitForHitpointsAbove", &WaitForHitpointsAbove},
    {"WaitForControlOfAgent", &WaitForControlOfAgent},
    {"WaitForJumpComplete", &WaitForJumpComplete},
    {"WaitForNearGoal", &WaitForNearGoal},
    {"MoveTowardPoint", &MoveTowardPoint},
    {"MoveTowardObject", &MoveTowardObject},
    {"WaitForXSeconds", &WaitForXSeconds},
    {"WaitUntilTime", &WaitUntilTime},
    {"WaitForever", &WaitForever},
    {"WaitForProjectile", &WaitForProjectile},
    {"WaitForLobbedProjectile", &WaitForLobbedProjectile},
    {"WaitForPlayerInRadius", &WaitForPlayerInRadius},
    {"WaitForPlayerOutOfRadius", &WaitForPlayerOutOfRadius},
    {"CheckForPlayersNear", &CheckForPlayersNear},
    {"WaitForFadeOutInXSeconds", &WaitForFadeOutInXSeconds},
    {"CreateThreadForObject", &CreateThreadForObject},
    {"GetCurrentThreadID", &GetCurrentThreadID},
    {"GetDurationElapsed", &GetDurationElapsed},
    {"WaitForNotAlive", &WaitForNotAlive},
    {"WaitForValidTargetWithinRange", &WaitForValidTargetWithinRange},
    {"WaitForNotValidTarget", &WaitForNotValidTarget},
    {"Sleep", &Sleep},
    {"WakeUp", &WakeUp},
};

} // namespace

cLuaThread* CreateObjectThread(cLuaSystem& system, cGameObject& object)
{
    if (object.mScriptThread != 0)
        return nullptr;
    cLuaThread* thread = system.CreateThread(false);
    if (!thread)
        return nullptr;
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // WaitUntilTime and GetDurationElapsed count from this moment.
    thread->mStartTime = simulator ? int64_t(simulator->GetTimeMs64()) : 0;
    // Stores the handle on the object, which blocks a second thread and lets the destroy step find
    // this one.
    object.mScriptThread = thread->GetHandle();
    return thread;
}

void InstallObjectThreadSteps(Gameplay::cObjectManager& manager)
{
    using Gameplay::cObjectManager;
    using Gameplay::cObjectStepContext;
    cObjectManager::SetStep(manager.CreatedSteps(), Gameplay::ObjectStep::kLuaThread, [](cObjectStepContext& c) {
        const OV::Noun* noun = c.mNoun;
        cGameSimulator* simulator = c.mManager.GetSimulator();
        // Only nouns with player class, NPC class or AI data get a thread, and only where the
        // simulator does not run in client mode.
        if (!noun || !(noun->mPlayerClassData || noun->mNpcClassData || noun->mAiDefinition) || !simulator ||
            simulator->IsClientMode())
            return;
        cLuaSystem* lua = CurrentLuaSystem();
        if (!lua)
            return;
        // Null here also means that the object already has a thread, so an existing one is not
        // scheduled twice.
        if (cLuaThread* thread = CreateObjectThread(*lua, c.mObject))
            lua->ScheduleThread(thread->GetHandle());
    });
    cObjectManager::SetStep(manager.DestroyedSteps(), Gameplay::ObjectStep::kLuaThread, [](cObjectStepContext& c) {
        if (c.mObject.mScriptThread == 0)
            return;
        if (cLuaSystem* lua = CurrentLuaSystem())
            lua->DestroyThread(c.mObject.mScriptThread);
        // Cleared even when no Lua system is left, so the object does not keep the handle of a
        // destroyed thread.
        c.mObject.mScriptThread = 0;
    });
}

float ScaleWaitBySnapshot(float seconds, uint32_t snapshotHandle, bool channelled)
{
    const cAttributeSnapshot* snapshot = Gameplay::FindAttributeSnapshot(snapshotHandle);
    const OV::ability* ability = snapshot ? OV::TarnGlobalData::FindAbility(snapshot->mAbilityId) : nullptr;
    // Without a known snapshot or ability the wait keeps its full length.
    if (!ability)
        return seconds;
    float t = seconds;
    // An attack speed scale of 0.25 turns 2 seconds into 1.5. No lower bound applies here, so a
    // scale of 1 leaves 0, which WaitForXSeconds takes as no wait.
    if (ability->mDescriptors & kBasicAttack)
        t *= 1.0f - snapshot->mValues[kAttribute_AttackSpeedScale];
    // The floor applies only to times above it, so a wait that is already 0.05 s or shorter is not
    // lengthened. One second with a decrease of 0.97 would be 0.03 and is held at 0.05. A basic
    // attack that is also channelled gets both reductions, one after the other.
    if (channelled && (ability->mDescriptors & kChannelled) && t > kMinimumChannel)
        t = std::max(kMinimumChannel, t * (1.0f - snapshot->mValues[kAttribute_ChannelTimeDecrease]));
    return t;
}

void AddThreadControlNamespace()
{
    AddSimulatorNamespace("nThread", kEntries, uint32_t(sizeof kEntries / sizeof kEntries[0]));
}

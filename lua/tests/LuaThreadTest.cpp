/*
 * Follows script threads from creation through start, scheduling and resumes to their end by
 * finishing, failing, reset or destruction. Small C functions registered as Lua globals yield, set
 * a predicate, or destroy or reset the thread that calls them. The script functions append to the
 * global 'log', so the order and number of resumes can be read as one string. Starting a function
 * only prepares it; nothing runs before Update or Resume. The last tests use the ILuaSystem and
 * ILuaThread interfaces of the same system.
 */
#include "lua/tests/LuaTestSupport.h"

extern "C" {
#include <lauxlib.h>
}

using namespace LuaTest;

namespace {

// Waits without a predicate.
int WaitTick(lua_State* L)
{
    // Lua 5.1 requires lua_yield to be the return expression of a C function; 0 means that no
    // values go out to the resumer.
    return lua_yield(L, 0);
}

// Passes at its first check. What it pushes on the thread's stack becomes the result of the wait,
// in push order: a is 7 and b is "seven".
bool PushTwo(cLuaThread& thread)
{
    lua_pushnumber(thread.GetState(), 7);
    lua_pushstring(thread.GetState(), "seven");
    return true;
}

int WaitTwo(lua_State* L)
{
    cLuaThreadBase* base = GetLuaThreadBase(L);
    // A coroutine made by a script has no base, and the main state is no script thread either;
    // both must end in the Lua error. Without the check the predicate would be set through a null
    // pointer.
    if (!base || !base->AsThread())
    {
        lua_pushstring(L, cLuaThreadBase::kNoBaseError);
        return lua_error(L);
    }
    // Set before the yield, because no line of this function runs after it.
    base->AsThread()->SetPredicate(&PushTwo);
    return lua_yield(L, 0);
}

bool Never(cLuaThread&)
{
    return false;
}

int WaitForever(lua_State* L)
{
    GetLuaThreadBase(L)->AsThread()->SetPredicate(&Never);
    return lua_yield(L, 0);
}

// Called from inside the resume of the very thread it destroys, so the Lua state still has to
// carry the script back out after this returns.
int DestroyMe(lua_State* L)
{
    cLuaThread* thread = GetLuaThreadBase(L)->AsThread();
    thread->GetSystem()->DestroyThread(thread->GetHandle());
    return 0;
}

// Also runs within the thread's own resume, and the script goes on after it.
int ResetMe(lua_State* L)
{
    GetLuaThreadBase(L)->AsThread()->Reset();
    return 0;
}

class Threads : public LuaFixture
{
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        ASSERT_TRUE(mLua.Init(8, 60, 0));
        lua_State* L = mLua.GetState();
        lua_register(L, "WaitTick", &WaitTick);
        lua_register(L, "WaitTwo", &WaitTwo);
        lua_register(L, "WaitForever", &WaitForever);
        lua_register(L, "DestroyMe", &DestroyMe);
        lua_register(L, "ResetMe", &ResetMe);
        // _TRACEBACK is the handler that error reports pass through. Ticker never returns, so it
        // adds one 't' for each resume. The entry at the number 3 is for starts by number instead
        // of by name.
        ASSERT_TRUE(Run("log = ''\nfunction _TRACEBACK(m) return m end\n"
                        "nTest = {}\n"
                        "function nTest.Record(a, b) log = log .. tostring(a) .. ',' .. tostring(b) .. ';' end\n"
                        "function nTest.Ticker() while true do log = log .. 't'; WaitTick() end end\n"
                        "function nTest.Two() local a, b = WaitTwo(); log = log .. a .. b end\n"
                        "function nTest.Forever() WaitForever(); log = log .. 'woke' end\n"
                        "function nTest.Fail() error('inside') end\n"
                        "function nTest.SelfDestruct() DestroyMe(); log = log .. 'after' end\n"
                        "function nTest.SelfReset() ResetMe(); log = log .. 'after' end\n"
                        "nTest[3] = function(a) log = log .. 'three' .. tostring(a) end\n"));
    }
    // Creates, starts and schedules a thread but does not run it, so a test can look at it before
    // the first Update.
    cLuaThread* Start(const char* function, const cLuaValue* arguments = nullptr, uint32_t count = 0)
    {
        cLuaThread* thread = mLua.CreateThread(false);
        EXPECT_NE(thread, nullptr);
        EXPECT_TRUE(thread->StartFunction("nTest", function, 0, arguments, count));
        mLua.ScheduleThread(thread->GetHandle());
        return thread;
    }
};

} // namespace

TEST_F(Threads, AStartedThreadRunsOnTheNextTickWithItsArguments)
{
    // mKind tells which of the value fields counts; the text and the integer arrive in Lua as
    // "twelve" and 12.
    cLuaValue arguments[2];
    arguments[0].mKind = cLuaValue::kInt;
    arguments[0].mInt = 12;
    arguments[1].mKind = cLuaValue::kText;
    arguments[1].mText = "twelve";
    cLuaThread* thread = Start("Record", arguments, 2);
    EXPECT_EQ(thread->GetThreadState(), cLuaThread::kStateStarted);
    EXPECT_TRUE(thread->IsPending());
    EXPECT_EQ(Global("log"), "");
    mLua.Update();
    EXPECT_EQ(Global("log"), "12,twelve;");
    EXPECT_EQ(thread->GetThreadState(), cLuaThread::kStateFinished);
    // The counter covers the latest Update only: other tests below read 0 after a tick that
    // resumed nothing, although an earlier tick did.
    EXPECT_EQ(mLua.GetResumeCounter(), 1u);
    // A finished thread stays in the waiting set and is not run again.
    mLua.Update();
    EXPECT_EQ(Global("log"), "12,twelve;");
    EXPECT_TRUE(mLua.IsWaiting(thread->GetHandle()));
}

TEST_F(Threads, StartByNumberAndMissingFunctionsLeaveTheThreadAlone)
{
    cLuaThread* thread = mLua.CreateThread(false);
    EXPECT_FALSE(thread->StartFunction("nMissing", "Record", 0, nullptr, 0));
    EXPECT_FALSE(thread->StartFunction("nTest", "Missing", 0, nullptr, 0));
    EXPECT_FALSE(thread->StartFunctionByNumber("", 3, 0, nullptr, 0));
    // The failed starts have changed nothing, so the same thread can still be started.
    EXPECT_EQ(thread->GetThreadState(), cLuaThread::kStateCreated);
    cLuaValue argument;
    argument.mKind = cLuaValue::kBool;
    argument.mBool = 1;
    EXPECT_TRUE(thread->StartFunctionByNumber("nTest", 3, 0, &argument, 1));
    // -1 is the answer for a function that ran to its end. The boolean argument arrives as a Lua
    // boolean, which tostring writes as 'true'.
    EXPECT_EQ(thread->Resume(), -1);
    EXPECT_EQ(Global("log"), "threetrue");
}

// The first tick starts the loop and the next two resume it after its yield, one 't' each.
TEST_F(Threads, AThreadYieldingWithoutPredicateResumesEveryTick)
{
    Start("Ticker");
    for (int tick = 0; tick < 3; ++tick)
        mLua.Update();
    EXPECT_EQ(Global("log"), "ttt");
}

TEST_F(Threads, APredicatePushingTwoValuesReturnsThemToTheWaitingFunction)
{
    cLuaThread* thread = Start("Two");
    mLua.Update(); // runs to the wait
    EXPECT_EQ(thread->GetThreadState(), cLuaThread::kStateWaiting);
    EXPECT_EQ(thread->GetPredicate(), &PushTwo);
    EXPECT_EQ(Global("log"), "");
    // The predicate is not asked in the tick that set it, so the log was still empty before this
    // Update.
    mLua.Update(); // the predicate passes and pushes its values
    EXPECT_EQ(Global("log"), "7seven");
}

TEST_F(Threads, ADestroyedWaitingThreadLeavesWithNothingCalled)
{
    cLuaThread* thread = Start("Ticker");
    // The handle is copied first because the thread must not be touched once it is destroyed.
    const uint32_t handle = thread->GetHandle();
    mLua.Update();
    mLua.DestroyThread(handle);
    EXPECT_EQ(mLua.FindThread(handle), nullptr);
    mLua.Update();
    EXPECT_EQ(Global("log"), "t");
    EXPECT_FALSE(mLua.IsWaiting(handle));
    EXPECT_EQ(mLua.GetResumeCounter(), 0u);
}

// A reset thread stays in the waiting set but is passed over, as it is ready without being
// pending.
TEST_F(Threads, AResetThreadIsNeverResumed)
{
    cLuaThread* thread = Start("Ticker");
    mLua.Update();
    thread->Reset();
    EXPECT_EQ(thread->GetThreadState(), cLuaThread::kStateReset);
    EXPECT_TRUE(thread->IsReady());
    EXPECT_FALSE(thread->IsPending());
    for (int tick = 0; tick < 3; ++tick)
        mLua.Update();
    EXPECT_EQ(Global("log"), "t");
    EXPECT_TRUE(mLua.IsWaiting(thread->GetHandle()));
    EXPECT_EQ(mLua.GetResumeCounter(), 0u);
    // A reset thread starts afresh.
    EXPECT_TRUE(thread->StartFunction("nTest", "Record", 0, nullptr, 0));
    mLua.Update();
    EXPECT_EQ(Global("log"), "tnil,nil;");
}

// Unlike a finished thread, a failed one leaves the waiting set. Nothing reaches the output
// although alerts are on, so the state is what tells a caller. Resuming it again answers -2.
TEST_F(Threads, AnErrorEndsTheThreadSilently)
{
    cLuaThread* thread = Start("Fail");
    mLua.Update();
    EXPECT_EQ(thread->GetThreadState(), cLuaThread::kStateFailed);
    EXPECT_FALSE(thread->IsPending());
    EXPECT_FALSE(thread->IsReady());
    EXPECT_FALSE(mLua.IsWaiting(thread->GetHandle()));
    EXPECT_EQ(mOutput, "");
    EXPECT_EQ(thread->Resume(), -2);
}

TEST_F(Threads, AThreadDestroyingItselfFinishesItsResumeFirst)
{
    cLuaThread* thread = Start("SelfDestruct");
    const uint32_t handle = thread->GetHandle();
    mLua.Update();
    // The line after DestroyMe still ran, and the handle is dead once Update returns.
    EXPECT_EQ(Global("log"), "after");
    EXPECT_EQ(mLua.FindThread(handle), nullptr);
    mLua.Update();
    EXPECT_FALSE(mLua.IsWaiting(handle));
    // Its slot is free again.
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(mLua.CreateThread(false), nullptr) << i;
    EXPECT_EQ(mLua.CreateThread(false), nullptr);
}

// The resume answers -1 as for a normal end, but the state is Reset and not Finished, and the
// thread can be started again.
TEST_F(Threads, AThreadResettingItselfFinishesItsResumeFirst)
{
    cLuaThread* thread = Start("SelfReset");
    EXPECT_EQ(thread->Resume(), -1);
    EXPECT_EQ(Global("log"), "after");
    EXPECT_EQ(thread->GetThreadState(), cLuaThread::kStateReset);
    EXPECT_TRUE(thread->StartFunction("nTest", "Record", 0, nullptr, 0));
}

TEST_F(Threads, WaitingFunctionsOnTheMainStateRaiseAnError)
{
    // First on the main state, then in a coroutine the script made itself; WaitTwo refuses both
    // with the same text.
    EXPECT_EQ(Global("select(2, pcall(WaitTwo))"), "No cLuaThreadBase associated with this Lua context!\n");
    EXPECT_EQ(Global("select(2, coroutine.resume(coroutine.create(function() return WaitTwo() end)))"),
              "No cLuaThreadBase associated with this Lua context!\n");
}

// Own globals affect code whose environment is the thread's table. A function keeps the
// environment it was defined with, so Own writes 'mine' to the shared globals even when this
// thread runs it.
TEST_F(Threads, OwnGlobalsKeepAssignmentsAndReadTheSharedGlobals)
{
    ASSERT_TRUE(Run("function nTest.Own() shared = nil; mine = 5; log = log .. tostring(math.floor(2.5)) end"));
    cLuaThread* own = mLua.CreateThread(true);
    ASSERT_TRUE(own->HasOwnGlobals());
    ASSERT_TRUE(own->StartFunction("nTest", "Own", 0, nullptr, 0));
    EXPECT_EQ(own->Resume(), -1);
    // The function's environment is where it was defined: the shared globals.
    EXPECT_EQ(Global("mine"), "5");
    // Code loaded in the thread's own globals writes there.
    lua_State* T = own->GetState();
    ASSERT_EQ(luaL_loadstring(T, "private = 1; seen = type(math)"), 0);
    // lua_setfenv pops the pushed globals table and makes it the environment of the chunk below
    // it. Writing 'private' then stays in the thread, while reading type and math still reaches
    // the shared globals.
    lua_pushvalue(T, LUA_GLOBALSINDEX);
    lua_setfenv(T, -2);
    ASSERT_EQ(lua_pcall(T, 0, 0, 0), 0);
    EXPECT_EQ(Global("private"), "nil");
    lua_getglobal(T, "seen");
    EXPECT_STREQ(lua_tostring(T, -1), "table");
    lua_settop(T, 0);
}

TEST_F(Threads, PoolHandlesGoStaleAfterDestruction)
{
    cLuaThread* thread = mLua.CreateThread(false);
    const uint32_t handle = thread->GetHandle();
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(mLua.FindThread(handle), thread);
    thread->Destroy();
    EXPECT_EQ(mLua.FindThread(handle), nullptr);
    cLuaThread* again = mLua.CreateThread(false);
    // The new thread may take the freed slot, but its handle differs, so an old handle cannot
    // reach it. 0 is never a thread and can stand for none.
    EXPECT_NE(again->GetHandle(), handle);
    EXPECT_EQ(mLua.FindThread(0), nullptr);
}

TEST_F(Threads, APopupTipStartedThroughTheFrontEndInterfaceRunsItsTableFunctions)
{
    ASSERT_TRUE(Run("nTip = {}\n"
                    "nTip[1] = function() log = log .. 'enter;' end\n"
                    "nTip[2] = function() log = log .. 'body;'; WaitTick(); log = log .. 'done;' end\n"
                    "nTip[3] = function(state) log = log .. 'state ' .. state .. ';' end\n"));
    ILuaSystem& lua = mLua;
    // As the front end starts a tip: a thread of kind 1, its start time, flags, then the
    // enter function at once and the body as the coroutine.
    ILuaThread* thread = lua.CreateThread(1);
    ASSERT_NE(thread, nullptr);
    thread->SetStartTime(500);
    thread->SetFlagByte(0);
    thread->SetModeWord(3);
    EXPECT_EQ(lua.FindThread(thread->GetHandle()), thread);
    EXPECT_TRUE(thread->CallTableFunction("nTip", 1, nullptr, 0));
    // The body is loaded and then waits. The failed load after it leaves it in place, and the
    // calls to function 3 run at once beside it, so 'state 4' comes before 'body' in the log.
    EXPECT_TRUE(thread->LoadCoroutine("nTip", 2));
    EXPECT_FALSE(thread->LoadCoroutine("nNoTip", 2));
    const int64_t state = 4;
    EXPECT_TRUE(thread->CallTableFunction("nTip", 3, &state, 1));
    EXPECT_FALSE(thread->CallTableFunction("nTip", 9, nullptr, 0));
    EXPECT_TRUE(thread->IsSuspendedOrReady());
    EXPECT_TRUE(thread->CanResume());
    // The first Resume stops at WaitTick; the second, after the wait condition is cleared, runs on
    // to the end.
    EXPECT_EQ(thread->Resume(), ILuaThread::kYielded);
    thread->ClearWaitCondition();
    EXPECT_EQ(thread->Resume(), ILuaThread::kFinished);
    EXPECT_FALSE(thread->IsSuspendedOrReady());
    EXPECT_EQ(Global("log"), "enter;state 4;body;done;");
    const uint32_t handle = thread->GetHandle();
    thread->Release();
    EXPECT_EQ(lua.FindThread(handle), nullptr);
}

TEST_F(Threads, AStartCallPassesIntegersIdsAndPointers)
{
    ASSERT_TRUE(Run("nClient = { TryToDrawReticle = function(d, id, rank)"
                    " log = type(d) .. ',' .. type(id) .. ',' .. rank end }"));
    // The cast selects the interface's CreateThread, which takes a kind; the other tests call the
    // class's own with a bool.
    ILuaThread* thread = static_cast<ILuaSystem&>(mLua).CreateThread(0);
    int marker = 0;
    // The kind decides which field is read, the pointer or the integer. Pointers and ids both
    // arrive as userdata, so a script cannot calculate with an id, while the integer arrives as a
    // number.
    const ILuaThread::cArgument arguments[] = {
        {ILuaThread::cArgument::kPointer, &marker, 0},
        {ILuaThread::cArgument::kId, nullptr, 0x1234},
        {ILuaThread::cArgument::kInteger, nullptr, 3},
    };
    ASSERT_TRUE(thread->StartCall("nClient", "TryToDrawReticle", arguments, 3));
    EXPECT_EQ(thread->Resume(), ILuaThread::kFinished);
    EXPECT_EQ(Global("log"), "userdata,userdata,3");
}

TEST_F(Threads, NumberFunctionsAnswerThroughTheFrontEndInterface)
{
    ASSERT_TRUE(Run("nPick = { Priority = function(h) return h * 0.5 end, Text = function() return 'x' end }"));
    ILuaSystem& lua = mLua;
    const int64_t argument = 5;
    double result = 0;
    // 5 x 0.5 is 2.5, which a double holds exactly, so a plain comparison will do. An answer that
    // is no number and a missing function both give false.
    EXPECT_TRUE(lua.CallNumberFunction("nPick", "Priority", &argument, 1, result));
    EXPECT_EQ(result, 2.5);
    EXPECT_FALSE(lua.CallNumberFunction("nPick", "Text", nullptr, 0, result));
    EXPECT_FALSE(lua.CallNumberFunction("nPick", "Missing", nullptr, 0, result));
}

TEST_F(Threads, TextNumberFunctionsTakeTheTextsFirst)
{
    // Weighting the lengths shows the order of the texts: swapped, they would give 327 and not
    // 237.
    ASSERT_TRUE(Run("nAsk = { Token = function(a, t, r, v) if t == 'x' then return nil end"
                    " return #a * 100 + #t * 10 + r + v end }"));
    ILuaSystem& lua = mLua;
    const char* texts[2] = {"ab", "cde"};
    const int64_t integers[2] = {3, 4};
    double result = 0;
    EXPECT_TRUE(lua.CallTextNumberFunction("nAsk", "Token", texts, 2, integers, 2, result));
    EXPECT_EQ(result, 237.0) << "2 x 100 + 3 x 10 + 3 + 4";
    texts[1] = "x";
    EXPECT_FALSE(lua.CallTextNumberFunction("nAsk", "Token", texts, 2, integers, 2, result)) << "nil is no number";
    EXPECT_FALSE(lua.CallTextNumberFunction("nAsk", "Missing", texts, 2, integers, 2, result));
}

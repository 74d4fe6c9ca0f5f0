/*
 * Calls Lua functions from C++ by name, number, path and reference, and checks what comes back
 * through cLuaValue records. The Calls fixture loads a fixed set of script functions that the
 * tests share. Many tests also check that the main stack is empty afterwards, since a value left
 * behind by one call would shift the next. Suspended threads, failing lookups and calls that start
 * from another state's stack are covered too, and a last test pins down how numbers become 32-bit
 * integers.
 */
#include "lua/tests/LuaTestSupport.h"

extern "C" {
#include <lauxlib.h>
}

#include <cmath>
#include <cstring>

using namespace LuaTest;

namespace {

// For an argument the kind says which member is read, so the caller must fill that member next.
// For a result it says which type is wanted, and kAny accepts what the function returned.
cLuaValue Value(uint32_t kind)
{
    cLuaValue value;
    value.mKind = kind;
    return value;
}

class Calls : public LuaFixture
{
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        ASSERT_TRUE(mLua.Init(4, 60, 0));
        // _TRACEBACK returns the message unchanged, so the reported text has no stack trace. Keep
        // Fail on the fifth line of this chunk: the expected error message contains that line
        // number.
        ASSERT_TRUE(Run("function _TRACEBACK(m) return m end\n"
                        "nAbility = {}\n"
                        "function nAbility.GetManaCost(id, rank) return id * 10 + rank end\n"
                        "function nAbility.Flags() return true, 'text', nil end\n"
                        "function nAbility.Fail() error('failing hook') end\n"
                        "function nAbility.Context() return nContext() end\n"
                        "nAbility[4] = function(h) return h end\n"
                        "nDeep = { inner = { Twice = function(x) return x * 2 end } }\n"
                        "function Wait() coroutine.yield() end\n"));
        // Can be registered after the chunk because Lua looks up the global nContext when the
        // function runs, not when it is defined.
        lua_register(mLua.GetState(), "nContext", [](lua_State* L) {
            lua_pushinteger(L, GetLuaThreadBase(L)->GetContext());
            return 1;
        });
    }
};

} // namespace

TEST_F(Calls, MissingNamespaceOrFunctionGivesFalseWithResultsUntouched)
{
    cLuaValue results[1] = {Value(cLuaValue::kInt)};
    results[0].mInt = 77;
    // The first round lacks the namespace and the second the function; the 77 shows that neither
    // touches the results.
    for (const char* nameSpace : {"nMissing", "nAbility"})
    {
        EXPECT_FALSE(mLua.CallFunction(nameSpace, nameSpace == std::string("nAbility") ? "Missing" : "GetManaCost", 0,
                                       nullptr, 0, results, 1));
        EXPECT_EQ(results[0].mInt, 77);
    }
    ASSERT_TRUE(Run("nNotTable = 5"));
    EXPECT_FALSE(mLua.CallFunction("nNotTable", "x", 0, nullptr, 0, results, 1));
    EXPECT_EQ(mOutput, ""); // no report for a missing function
    EXPECT_EQ(lua_gettop(mLua.GetState()), 0);
}

TEST_F(Calls, ArgumentsAndResultsFollowTheirKinds)
{
    cLuaValue arguments[3] = {Value(cLuaValue::kInt), Value(cLuaValue::kFloat), Value(99)};
    arguments[0].mInt = 3;
    arguments[1].mFloat = 2.0f;
    cLuaValue results[2] = {Value(cLuaValue::kInt), Value(cLuaValue::kFloat)};
    // 3 * 10 + 2.0 = 32. The function returns one value, so the second result is filled from nil.
    EXPECT_TRUE(mLua.CallFunction("nAbility", "GetManaCost", 0, arguments, 3, results, 2));
    EXPECT_EQ(results[0].mInt, 32);     // kind 99 pushes nothing
    EXPECT_EQ(results[1].mFloat, 0.0f); // the missing second result reads as nil

    // With kAny the record takes on the kind of the value. Flags returns three values, and the
    // fourth is padded with nil.
    cLuaValue flags[4] = {Value(cLuaValue::kAny), Value(cLuaValue::kAny), Value(cLuaValue::kAny), Value(cLuaValue::kAny)};
    EXPECT_TRUE(mLua.CallFunction("nAbility", "Flags", 0, nullptr, 0, flags, 4));
    EXPECT_EQ(flags[0].mKind, cLuaValue::kBool);
    EXPECT_EQ(flags[0].mBool, 1);
    EXPECT_EQ(flags[1].mKind, cLuaValue::kAny); // a string leaves a kind-0 record alone
    EXPECT_EQ(flags[2].mKind, cLuaValue::kNil);
    EXPECT_EQ(flags[3].mKind, cLuaValue::kNil);
}

TEST_F(Calls, PathNumberAndReferenceReachTheSameFunctions)
{
    cLuaValue arguments[2] = {Value(cLuaValue::kInt), Value(cLuaValue::kInt)};
    // All three routes compute 4 * 10 + 1 = 41.
    arguments[0].mInt = 4;
    arguments[1].mInt = 1;
    cLuaValue byName = Value(cLuaValue::kInt), byPath = Value(cLuaValue::kInt), byRef = Value(cLuaValue::kInt);
    EXPECT_TRUE(mLua.CallFunction("nAbility", "GetManaCost", 0, arguments, 2, &byName, 1));
    EXPECT_TRUE(mLua.CallFunctionByPath("nAbility.GetManaCost", 0, arguments, 2, &byPath, 1));
    int32_t reference = 0;
    ASSERT_TRUE(GetLuaFunctionRefByPath("nAbility.GetManaCost", mLua.GetState(), reference));
    EXPECT_TRUE(mLua.CallFunctionByRef(reference, 0, arguments, 2, &byRef, 1));
    EXPECT_EQ(byName.mInt, 41);
    EXPECT_EQ(byPath.mInt, 41);
    EXPECT_EQ(byRef.mInt, 41);
    // Releasing also sets the reference to 0, which is what makes a second release harmless.
    ReleaseLuaFunctionRef(reference, mLua.GetState());
    EXPECT_EQ(reference, 0);
    ReleaseLuaFunctionRef(reference, mLua.GetState()); // 0 does nothing

    cLuaValue handle = Value(cLuaValue::kPointer);
    handle.mPointer = HandleToLua(0xABCD1234u);
    cLuaValue back = Value(cLuaValue::kPointer);
    // Entry 4 returns its argument, so the handle has to survive the trip through Lua with its top
    // bit set.
    EXPECT_TRUE(mLua.CallFunctionByNumber("nAbility", 4, 0, &handle, 1, &back, 1));
    EXPECT_EQ(HandleFromLua(back.mPointer), 0xABCD1234u);

    cLuaValue x = Value(cLuaValue::kFloat), twice = Value(cLuaValue::kFloat);
    // 1.25 and 2.5 are exact in binary, so the comparison needs no tolerance.
    x.mFloat = 1.25f;
    EXPECT_TRUE(mLua.CallFunctionByPath("nDeep.inner.Twice", 0, &x, 1, &twice, 1));
    EXPECT_EQ(twice.mFloat, 2.5f);
    // In order: a path that ends at a table, an empty last part, a missing name, and a step into a
    // function as if it were a table.
    for (const char* path : {"nDeep.inner", "nDeep.", "nDeep.inner.Missing", "nDeep.inner.Twice.x"})
        EXPECT_FALSE(mLua.CallFunctionByPath(path, 0, nullptr, 0, nullptr, 0)) << path;
    EXPECT_TRUE(mLua.HasFunction("nAbility", "Flags"));
    EXPECT_TRUE(mLua.HasFunction("nAbility", 4));
    EXPECT_FALSE(mLua.HasFunction("nAbility", 5));
    EXPECT_EQ(lua_gettop(mLua.GetState()), 0);
}

TEST_F(Calls, ContextIsPushedForTheCallOnly)
{
    cLuaValue result = Value(cLuaValue::kUInt);
    EXPECT_TRUE(mLua.CallFunction("nAbility", "Context", 1234, nullptr, 0, &result, 1));
    EXPECT_EQ(result.mUInt, 1234u);
    // The context of 1234 is taken back after the call.
    EXPECT_EQ(mLua.GetContext(), 0u);
}

TEST_F(Calls, AScriptErrorIsReportedOnceAndGivesFalse)
{
    cLuaValue result = Value(cLuaValue::kInt);
    result.mInt = 5;
    EXPECT_FALSE(mLua.CallFunction("nAbility", "Fail", 0, nullptr, 0, &result, 1));
    EXPECT_EQ(result.mInt, 5);
    // Comparing the whole output, not a part of it, is what proves there was one report.
    EXPECT_EQ(mOutput, "Lua: [string \"test\"]:5: failing hook\n");
    EXPECT_EQ(lua_gettop(mLua.GetState()), 0);
}

TEST_F(Calls, AFailingIndexOnANamespaceIsAFailedCall)
{
    // Here the lookup itself raises the error, before there is a function to call. It has to run
    // protected too, as Lua ends the program on an error outside a protected call. The trap on _G
    // fires for one name only, so other missing globals still read as nil.
    ASSERT_TRUE(Run("nTrap = setmetatable({}, { __index = function() error('trap') end })\n"
                    "setmetatable(_G, { __index = function(t, k) if k == 'nGlobalTrap' then error('global trap') end end })"));
    EXPECT_FALSE(mLua.CallFunction("nTrap", "Anything", 0, nullptr, 0, nullptr, 0));
    EXPECT_FALSE(mLua.CallFunction("nGlobalTrap", "Anything", 0, nullptr, 0, nullptr, 0));
    EXPECT_FALSE(mLua.CallFunctionByPath("nTrap.Anything", 0, nullptr, 0, nullptr, 0));
    EXPECT_FALSE(mLua.HasFunction("nTrap", "Anything"));
    cLuaThread* thread = mLua.CreateThread(false);
    EXPECT_FALSE(thread->StartFunction("nTrap", "Anything", 0, nullptr, 0));
    EXPECT_EQ(lua_gettop(mLua.GetState()), 0);
}

TEST_F(Calls, ACallRunsInASuspendedThread)
{
    cLuaThread* thread = mLua.CreateThread(false);
    ASSERT_TRUE(thread->StartFunction("", "Wait", 0, nullptr, 0));
    ASSERT_EQ(thread->Resume(), 0);
    cLuaValue arguments[2] = {Value(cLuaValue::kInt), Value(cLuaValue::kInt)};
    arguments[0].mInt = 2;
    arguments[1].mInt = 2;
    cLuaValue result = Value(cLuaValue::kInt);
    // The call uses the state that is stopped inside Wait and must leave that yield in place: it
    // returns 2 * 10 + 2 = 22, and the next Resume finishes Wait.
    EXPECT_TRUE(thread->CallFunction("nAbility", "GetManaCost", 0, arguments, 2, &result, 1));
    EXPECT_EQ(result.mInt, 22);
    EXPECT_EQ(thread->Resume(), -1); // the thread goes on from its yield
}

TEST_F(Calls, CallFunctionFromStateMovesTheStackAndResultsBack)
{
    cLuaThread* thread = mLua.CreateThread(false);
    lua_State* source = thread->GetState();
    lua_getglobal(source, "nAbility");
    lua_getfield(source, -1, "GetManaCost");
    // Removes the namespace table so that the function is the lowest value on the stack, with its
    // arguments above it.
    lua_remove(source, -2);
    lua_pushinteger(source, 1);
    lua_pushinteger(source, 2);
    // Three results are asked for: the one returned and two nils.
    EXPECT_EQ(mLua.CallFunctionFromState(source, 3), 3);
    ASSERT_EQ(lua_gettop(source), 3);
    EXPECT_EQ(lua_tointeger(source, 1), 12);
    EXPECT_TRUE(lua_isnil(source, 3));
    EXPECT_EQ(lua_gettop(mLua.GetState()), 0);
    lua_settop(source, 0);
    EXPECT_EQ(mLua.CallFunctionFromState(source, 1), 0); // nothing to call
    // A state of another system is refused, its stack left alone.
    cLuaSystem other;
    ASSERT_TRUE(other.Init(1, 60, 0));
    lua_getglobal(other.GetState(), "tostring");
    lua_pushinteger(other.GetState(), 1);
    EXPECT_EQ(mLua.CallFunctionFromState(other.GetState(), 1), 0);
    EXPECT_EQ(lua_gettop(other.GetState()), 2);
}

TEST(LuaNumbers, TruncateThroughSixtyFourBitsWithNaNAndOverflowHandled)
{
    struct Case
    {
        double in;
        int32_t out;
    };
    // The value is first cut to 64 bits, and then the low 32 are kept: 4294967301 is 2^32 + 5 and
    // gives 5, and 2^31 wraps to INT32_MIN. Beyond 64 bits it sticks at the limits, whose low
    // halves are all ones (-1) for the maximum and 0 for the minimum. NaN gives 0.
    for (const Case& c : {Case{2.9, 2}, Case{-2.9, -2}, Case{4294967301.0, 5}, Case{2147483648.0, INT32_MIN},
                          Case{std::nan(""), 0}, Case{1e300, -1}, Case{-1e300, 0}, Case{16777217.0, 16777217}})
        EXPECT_EQ(LuaNumberToInt32(c.in), c.out) << c.in;
}

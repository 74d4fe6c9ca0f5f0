// Calls across the Lua boundary against the plain C++ call doing the same work: the game
// calling a script function by name (two arguments, one result), and a script loop calling a
// bound native function.
#include "lua/LuaSystem.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstring>

namespace {

// Holds the native side of the comparison, the same arithmetic that the script's GetManaCost does:
// level 3 and rank 2 give 32. It is kept out of line so that the C++ benchmarks pay for a real
// call, and BoundManaCost wraps it for scripts. The Lua benchmarks each build a fresh cBenchLua
// outside the timed loop.
float __attribute__((noinline)) ManaCost(float level, float rank)
{
    return level * 10.0f + rank;
}

int BoundManaCost(lua_State* L)
{
    lua_pushnumber(L, ManaCost(float(lua_tonumber(L, 1)), float(lua_tonumber(L, 2))));
    // Tells Lua how many of the pushed values are results.
    return 1;
}

struct cBenchLua
{
    cBenchLua()
    {
        mLua.Init(1, 60, 8u << 20);
        lua_State* L = mLua.GetState();
        lua_register(L, "BoundManaCost", &BoundManaCost);
        const char* code = "function _TRACEBACK(m) return m end\n"
                           "nAbility = { GetManaCost = function(level, rank) return level * 10 + rank end }\n"
                           "function Loop(n) local s = 0 for i = 1, n do s = s + BoundManaCost(i, 2) end return s end\n";
        LoadScriptSource(L, code, std::strlen(code), "bench");
        // Loading only compiles the chunk; running it here defines the globals that the benchmarks
        // call by name.
        lua_pcall(L, 0, 0, 0);
    }
    cLuaSystem mLua;
};

void BM_CallFunction_Lua(benchmark::State& state)
{
    cBenchLua bench;
    cLuaValue arguments[2];
    arguments[0].mKind = arguments[1].mKind = cLuaValue::kFloat;
    arguments[0].mFloat = 3.0f;
    arguments[1].mFloat = 2.0f;
    cLuaValue result;
    // The kind is set before the call, as the loop reads the result from mFloat.
    result.mKind = cLuaValue::kFloat;
    for (auto _ : state)
    {
        bench.mLua.CallFunction("nAbility", "GetManaCost", 0, arguments, 2, &result, 1);
        benchmark::DoNotOptimize(result.mFloat);
    }
}
BENCHMARK(BM_CallFunction_Lua);

void BM_CallFunction_Cpp(benchmark::State& state)
{
    float level = 3.0f, rank = 2.0f;
    for (auto _ : state)
    {
        // Keeps the compiler from treating the argument as a known constant.
        benchmark::DoNotOptimize(level);
        benchmark::DoNotOptimize(ManaCost(level, rank));
    }
}
BENCHMARK(BM_CallFunction_Cpp);

constexpr int kLoop = 1000;

void BM_BoundFunctionFromLuaLoop(benchmark::State& state)
{
    cBenchLua bench;
    cLuaValue count;
    count.mKind = cLuaValue::kInt;
    count.mInt = kLoop;
    cLuaValue sum;
    sum.mKind = cLuaValue::kFloat;
    for (auto _ : state)
    {
        // One entry into Loop covers 1,000 bound calls, so the item rate is per bound call. The
        // sum is 10 * 500,500 + 2,000 = 5,007,000, small enough for a float to hold exactly.
        bench.mLua.cLuaThreadBase::CallFunctionByPath("Loop", 0, &count, 1, &sum, 1);
        benchmark::DoNotOptimize(sum.mFloat);
    }
    state.SetItemsProcessed(state.iterations() * kLoop);
}
BENCHMARK(BM_BoundFunctionFromLuaLoop);

void BM_BoundFunctionFromCppLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        float s = 0;
        // Runs from 1 to kLoop inclusive, like the Lua for loop, so both sides add the same terms.
        for (int i = 1; i <= kLoop; ++i)
            s += ManaCost(float(i), 2.0f);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * kLoop);
}
BENCHMARK(BM_BoundFunctionFromCppLoop);

} // namespace

BENCHMARK_MAIN();

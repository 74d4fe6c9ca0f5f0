/*
 * Chooses the form of random by the number of arguments and draws from the simulator's generator
 * instead of Lua's.
 */
#include "lua/bindings/MathBindings.h"

#include "lua/LuaBindings.h"
#include "lua/LuaThreadBase.h"

#include "simulator/core/GameSimulator.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

int Random(lua_State* L)
{
    switch (lua_gettop(L))
    {
    case 0:
        lua_pushnumber(L, cGameSimulator::RandomFloat());
        return 1;
    case 1: {
        const int32_t n = LuaToInt32(L, 1);
        // The draw starts at 0, so 1 is added: n = 6 draws 0 to 5 and gives 1 to 6.
        lua_pushinteger(L, n < 1 ? 1 : int32_t(cGameSimulator::RandomIntCurrent(uint32_t(n))) + 1);
        return 1;
    }
    case 2: {
        const int32_t m = LuaToInt32(L, 1);
        const int32_t n = LuaToInt32(L, 2);
        if (n <= m)
        {
            lua_pushinteger(L, m);
            return 1;
        }
        // Subtracts in 64 bits, since the span can exceed int32_t: -2000000000 to 2000000000 spans
        // 4000000000, which still fits uint32_t.
        const uint32_t span = uint32_t(int64_t(n) - int64_t(m));
        lua_pushinteger(L, int32_t(int64_t(m) + int64_t(cGameSimulator::RandomIntCurrent(span))));
        return 1;
    }
    default:
        return luaL_error(L, "wrong number of arguments");
    }
}

const cLuaNamespaceEntry kEntries[] = {{"random", &Random}};

} // namespace

void AddMathNamespace()
{
    AddSimulatorNamespace("math", kEntries, 1);
}

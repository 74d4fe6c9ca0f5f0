/*
 * Implements 32-bit operations on Lua numbers: arguments become unsigned words through Arg, and
 * results go back as signed integers through Push.
 */
#include "lua/bindings/BitBindings.h"

#include "lua/LuaBindings.h"
#include "lua/LuaThreadBase.h"

extern "C" {
#include <lua.h>
}

namespace {

uint32_t Arg(lua_State* L, int index)
{
    return uint32_t(LuaToInt32(L, index));
}

int Push(lua_State* L, uint32_t value)
{
    // The word is read as signed, so 0xFFFFFFFF reaches the script as -1.
    lua_pushinteger(L, int32_t(value));
    return 1;
}

int Or(lua_State* L)
{
    uint32_t value = 0;
    for (int i = 1, n = lua_gettop(L); i <= n; ++i)
        value |= Arg(L, i);
    return Push(L, value);
}

int And(lua_State* L)
{
    const int n = lua_gettop(L);
    // All ones leaves the first argument unchanged; starting from 0 would make every result 0.
    uint32_t value = n > 0 ? 0xFFFFFFFFu : 0u;
    for (int i = 1; i <= n; ++i)
        value &= Arg(L, i);
    return Push(L, value);
}

int Not(lua_State* L)
{
    // Clearing the top bit keeps the result from being negative: Not(0) is 0x7FFFFFFF and Not(-1)
    // is 0.
    return Push(L, ~Arg(L, 1) & 0x7FFFFFFFu);
}

int Xor(lua_State* L)
{
    return Push(L, lua_gettop(L) == 2 ? Arg(L, 1) ^ Arg(L, 2) : 0u);
}

int Mask(lua_State* L)
{
    const int n = lua_gettop(L);
    // Mask(7, 1, 4) starts at 7, drops 1 to get 6, then drops 4 and gives 2.
    uint32_t value = n > 0 ? Arg(L, 1) : 0u;
    for (int i = 2; i <= n; ++i)
        value &= ~Arg(L, i);
    return Push(L, value);
}

int LShift(lua_State* L)
{
    // The count wraps at 32, so LShift(1, 33) shifts by 1 and gives 2.
    return Push(L, lua_gettop(L) == 2 ? Arg(L, 1) << (Arg(L, 2) & 31u) : 0u);
}

int RShift(lua_State* L)
{
    if (lua_gettop(L) != 2)
        return Push(L, 0);
    // Arithmetic: the sign bit is kept (C++20 defines >> of a negative value so).
    return Push(L, uint32_t(int32_t(Arg(L, 1)) >> (Arg(L, 2) & 31u)));
}

const cLuaNamespaceEntry kEntries[] = {
    {"Or", &Or}, {"And", &And}, {"Not", &Not}, {"Xor", &Xor}, {"Mask", &Mask}, {"LShift", &LShift}, {"RShift", &RShift},
};

} // namespace

void AddBitNamespace()
{
    AddSimulatorNamespace("nBit", kEntries, uint32_t(sizeof kEntries / sizeof kEntries[0]));
}

/*
 * Moves vectors and quaternions across the Lua stack as separate numbers. The push functions
 * return how many values they pushed, so a binding can return or add up their results.
 */
#include "lua/bindings/LuaVectorArguments.h"

extern "C" {
#include <lua.h>
}

OV::cOVVector3 ReadVector3Arguments(lua_State* L, int index)
{
    return {float(lua_tonumber(L, index)), float(lua_tonumber(L, index + 1)), float(lua_tonumber(L, index + 2))};
}

int PushVector3(lua_State* L, const OV::cOVVector3& v)
{
    lua_pushnumber(L, v.x);
    lua_pushnumber(L, v.y);
    lua_pushnumber(L, v.z);
    return 3;
}

int PushQuaternion(lua_State* L, const OV::cOVQuaternion& q)
{
    lua_pushnumber(L, q.x);
    lua_pushnumber(L, q.y);
    lua_pushnumber(L, q.z);
    lua_pushnumber(L, q.w);
    return 4;
}

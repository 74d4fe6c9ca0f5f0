/*
 * Copies a Lua value into a cScriptValue, descending into tables recursively and leaving the stack
 * as it was.
 */
#include "lua/LuaScriptValue.h"

extern "C" {
#include <lua.h>
}

OV::cScriptValue ReadScriptValue(lua_State* L, int index, int depth)
{
    // Pushes below would shift a relative index, so it is made absolute: with 3 values, -1 becomes
    // 3. Pseudo-indexes stay unchanged.
    index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    switch (lua_type(L, index))
    {
    case LUA_TBOOLEAN:
        return OV::cScriptValue::Boolean(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
        return OV::cScriptValue::Number(lua_tonumber(L, index));
    case LUA_TSTRING:
    {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return OV::cScriptValue::Text(std::string(text, length));
    }
    case LUA_TTABLE:
    {
        OV::cScriptValue table = OV::cScriptValue::Table();
        // A table at the depth limit comes back empty, which also ends tables that contain
        // themselves.
        if (depth >= kScriptValueMaxDepth || !lua_checkstack(L, 3))
            return table;
        lua_pushnil(L);
        while (lua_next(L, index) != 0)
        {
            // Testing the type first matters: lua_tostring would convert a number key in place and
            // confuse lua_next.
            if (lua_type(L, -2) == LUA_TSTRING)
                table.Set(lua_tostring(L, -2), ReadScriptValue(L, -1, depth + 1));
            lua_pop(L, 1);
        }
        const int count = int(lua_objlen(L, index));
        for (int i = 1; i <= count; ++i)
        {
            lua_rawgeti(L, index, i);
            table.Append(ReadScriptValue(L, -1, depth + 1));
            lua_pop(L, 1);
        }
        return table;
    }
    default:
        return OV::cScriptValue();
    }
}

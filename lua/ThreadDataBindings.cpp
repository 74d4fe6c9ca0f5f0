/*
 * Gives scripts access to the 32-bit slots lent to their thread and to named tables in its private
 * globals. The slot functions go through Slot, which finds the thread from the Lua state and
 * checks the index; a missing slot reads as zero and ignores writes. Slots carry no type, so a
 * script must read one back as the kind it wrote. AddThreadDataNamespace hands the entry table to
 * the simulator's registration list.
 */
#include "lua/ThreadDataBindings.h"

#include "lua/LuaThread.h"

extern "C" {
#include <lua.h>
}

#include <cstring>

namespace {

// The calling thread; raises the error (never returns) outside a script thread.
cLuaThread* CallingThread(lua_State* L, const char* error)
{
    cLuaThreadBase* base = GetLuaThreadBase(L);
    cLuaThread* thread = base ? base->AsThread() : nullptr;
    if (!thread)
    {
        lua_pushstring(L, error);
        // lua_error does not return, so callers can use the thread without a null test. The
        // system's own base also ends here, as its AsThread gives null.
        lua_error(L);
    }
    return thread;
}

// The slot of the first argument, or null (no block, or the index out of range).
uint32_t* Slot(lua_State* L)
{
    cLuaThread* thread = CallingThread(L, kNoThreadError);
    const cLuaThreadData* data = thread->mThreadData;
    // Indexes start at 0. A negative one turns into a huge unsigned value (-1 becomes 4294967295)
    // and fails the range test.
    const uint32_t index = uint32_t(LuaToInt32(L, 1));
    if (!data || !data->mSlots || index >= data->mCount)
        return nullptr;
    return &data->mSlots[index];
}

int GetInt(lua_State* L)
{
    const uint32_t* slot = Slot(L);
    lua_pushinteger(L, slot ? int32_t(*slot) : 0);
    return 1;
}

int SetInt(lua_State* L)
{
    if (uint32_t* slot = Slot(L))
        *slot = uint32_t(LuaToInt32(L, 2));
    return 0;
}

int GetGUID(lua_State* L)
{
    const uint32_t* slot = Slot(L);
    lua_pushlightuserdata(L, HandleToLua(slot ? *slot : 0));
    return 1;
}

int SetGUID(lua_State* L)
{
    if (uint32_t* slot = Slot(L))
        *slot = GetHandleFromArgument(L, 2);
    return 0;
}

int GetFloat(lua_State* L)
{
    const uint32_t* slot = Slot(L);
    float value = 0.0f;
    // Copies the bits without converting: 1.0 written by SetFloat reads as 1065353216 through
    // GetInt.
    if (slot)
        std::memcpy(&value, slot, sizeof value);
    lua_pushnumber(L, value);
    return 1;
}

int SetFloat(lua_State* L)
{
    if (uint32_t* slot = Slot(L))
    {
        const float value = float(lua_tonumber(L, 2));
        std::memcpy(slot, &value, sizeof value);
    }
    return 0;
}

const char* TableName(lua_State* L)
{
    const char* name = lua_gettop(L) >= 1 ? lua_tostring(L, 1) : nullptr;
    return name ? name : kPrivateThreadTable;
}

int CreatePrivateTable(lua_State* L)
{
    constexpr const char* kError =
        "Unable to create a private table for this thread, because it doesn't have a private global environment!\n";
    cLuaThread* thread = CallingThread(L, kError);
    if (!thread->HasOwnGlobals())
    {
        lua_pushstring(L, kError);
        return lua_error(L);
    }
    const char* name = TableName(L);
    lua_newtable(L);
    // lua_setfield pops one copy and the other is returned. An earlier table of the same name is
    // replaced in the thread's globals.
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
    return 1;
}

int GetPrivateTable(lua_State* L)
{
    constexpr const char* kError =
        "Unable to retrieve private table for this thread, because it doesn't have a private global environment!\n";
    cLuaThread* thread = CallingThread(L, kError);
    if (!thread->HasOwnGlobals())
    {
        lua_pushstring(L, kError);
        return lua_error(L);
    }
    lua_getfield(L, LUA_GLOBALSINDEX, TableName(L));
    return 1;
}

const cLuaNamespaceEntry kEntries[] = {
    {"GetInt", &GetInt},     {"SetInt", &SetInt},     {"GetGUID", &GetGUID},
    {"SetGUID", &SetGUID},   {"GetFloat", &GetFloat}, {"SetFloat", &SetFloat},
    {"CreatePrivateTable", &CreatePrivateTable},     {"GetPrivateTable", &GetPrivateTable},
};

} // namespace

const cLuaNamespaceEntry* ThreadDataEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(sizeof kEntries / sizeof kEntries[0]);
    return kEntries;
}

void AddThreadDataNamespace()
{
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = ThreadDataEntries(&count);
    AddSimulatorNamespace(kThreadDataNamespace, entries, count);
}

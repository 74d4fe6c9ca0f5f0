/*
 * Tells a behaviour script which agent it runs for and which target it has, by looking up the
 * behaviour call named by the calling thread's context.
 */
#include "lua/bindings/BehaviorTreeBindings.h"

#include "lua/LuaThreadBase.h"

#include "ai/behavior/BehaviorCall.h"

extern "C" {
#include <lua.h>
}

#include <iterator>

namespace {

// Looked up on each call and not kept between calls. Null when the state has no thread base or its
// context names no behaviour call; both getters then push handle 0, so scripts always receive one
// value.
const cBehaviorCall* CallingBehavior(lua_State* L)
{
    const cLuaThreadBase* base = GetLuaThreadBase(L);
    return base ? FindBehaviorCall(base->GetContext()) : nullptr;
}

int GetMyObjectID(lua_State* L)
{
    const cBehaviorCall* call = CallingBehavior(L);
    lua_pushlightuserdata(L, HandleToLua(call ? call->mAgent : 0));
    return 1;
}

int GetTargetObjectID(lua_State* L)
{
    const cBehaviorCall* call = CallingBehavior(L);
    lua_pushlightuserdata(L, HandleToLua(call ? call->mTarget : 0));
    return 1;
}

const cLuaNamespaceEntry kEntries[] = {
    {"GetMyObjectID", &GetMyObjectID},
    {"GetTargetObjectID", &GetTargetObjectID},
};

} // namespace

const cLuaNamespaceEntry* BehaviorTreeEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}

void AddBehaviorTreeNamespace()
{
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = BehaviorTreeEntries(&count);
    AddSimulatorNamespace(kBehaviorTreeNamespace, entries, count);
}

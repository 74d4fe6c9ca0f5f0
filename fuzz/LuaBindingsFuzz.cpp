// Fuzz target: script text as data gives it, run as a script thread against every table a
// simulator registers (without a current simulator: the bindings must take any arguments and
// missing game state), resumed by the scheduler a few ticks, under an instruction budget.

#include "lua/LuaSystem.h"
#include "lua/LuaThread.h"
#include "lua/bindings/GameBindings.h"

extern "C" {
#include <lua.h>
}

#include <cstdint>

namespace {

void Budget(lua_State* L, lua_Debug*)
{
    lua_pushstring(L, "instruction budget spent");
    lua_error(L);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    static cLuaSystem* lua = [] {
        auto* system = new cLuaSystem;
        system->Init(8, 60, 1024 * 1024);
        AddGameBindingNamespaces();
        system->RegisterSimulatorBindings();
        return system;
    }();
    lua_State* L = lua->GetState();
    if (!L)
        return 0;
    if (LoadScriptSource(L, reinterpret_cast<const char*>(data), size, "fuzz") != 0)
    {
        lua_settop(L, 0);
        return 0;
    }
    lua_setglobal(L, "nFuzzBody");
    cLuaThread* thread = lua->CreateThread(false);
    if (thread && thread->StartFunction("", "nFuzzBody", 0, nullptr, 0))
    {
        lua_sethook(thread->GetState(), &Budget, LUA_MASKCOUNT, 20000);
        lua->ScheduleThread(thread->GetHandle());
        for (int tick = 0; tick < 4; ++tick)
            lua->Update();
    }
    if (thread)
        lua->DestroyThread(thread->GetHandle());
    lua->Update();
    lua_settop(L, 0);
    lua->CollectGarbage();
    return 0;
}

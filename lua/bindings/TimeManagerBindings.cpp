/*
 * Lets Lua scripts read the current simulator's time in seconds and its pause state.
 */
#include "lua/bindings/TimeManagerBindings.h"

#include "lua/LuaBindings.h"

#include "simulator/core/GameSimulator.h"

extern "C" {
#include <lua.h>
}

namespace {

int GetSimTimeDt(lua_State* L)
{
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    lua_pushnumber(L, simulator ? simulator->GetTimeSeconds() : 0.0f);
    return 1;
}

int IsSimTimePaused(lua_State* L)
{
    // With no current simulator this pushes false, so scripts can't tell that case from a running
    // one.
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    lua_pushboolean(L, simulator && simulator->IsPaused());
    return 1;
}

const cLuaNamespaceEntry kEntries[] = {{"GetSimTimeDt", &GetSimTimeDt}, {"IsSimTimePaused", &IsSimTimePaused}};

} // namespace

void AddTimeManagerNamespace()
{
    // The 2 is the length of kEntries; change both together.
    AddSimulatorNamespace("nTimeManager", kEntries, 2);
}

/*
 * Hands the simulator class a maker function that creates a new cLuaScriptSystem on request.
 */
#include "lua/ScriptSystemInstall.h"

#include "lua/LuaScriptSystem.h"
#include "simulator/core/GameSimulator.h"

namespace {

IScriptSystem* MakeScriptSystem()
{
    return new cLuaScriptSystem();
}

} // namespace

void InstallScriptSystems()
{
    cGameSimulator::SetScriptSystemMaker(&MakeScriptSystem);
}

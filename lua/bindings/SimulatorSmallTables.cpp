/*
 * Defines several small groups of script functions and registers each group under its own
 * namespace. The functions read the current simulator, an object's blackboard or a door, and share
 * helpers that turn argument 1 into the wanted thing or null, so bad arguments lead to a default
 * answer or to nothing done. Functions with no work to do here share one handler, which keeps
 * script calls to them valid. The static tables serve both the getters and the registration.
 */
#include "lua/bindings/SimulatorSmallTables.h"

#include "lua/LuaObjectArguments.h"
#include "lua/LuaThreadBase.h"

#include "ai/behavior/AgentAggro.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "simulator/components/Interactable.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

extern "C" {
#include <lua.h>
}

#include <iterator>

namespace {

// Taking the table by array reference lets the compiler deduce N, so the count follows the table
// when rows are added; a null count is allowed.
template <size_t N>
const cLuaNamespaceEntry* Entries(const cLuaNamespaceEntry (&entries)[N], uint32_t* count)
{
    if (count)
        *count = uint32_t(N);
    return entries;
}

// Returning 0 tells Lua that there are no results, so a script that reads one gets nil.
int NoEffect(lua_State*) { return 0; }

int PushBoolean(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

int GetIsClient(lua_State* L)
{
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return PushBoolean(L, simulator && simulator->IsClientMode());
}

// Null stands for a missing object as well as for an object without a blackboard; callers treat
// both alike.
const cAgentBlackboard* BlackboardArgument(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    return object ? object->mAgentBlackboard : nullptr;
}

int GetTargetsOnAggroList(lua_State* L)
{
    const cAgentBlackboard* blackboard = BlackboardArgument(L);
    if (!blackboard)
        return 0;
    // A blackboard without lists gives an empty table, while a missing blackboard returned no
    // value above; scripts see {} in one case and nil in the other.
    const size_t count = blackboard->mLists ? blackboard->mLists->mAggro.size() : 0;
    lua_createtable(L, int(count), 0);
    for (size_t i = 0; i < count; ++i)
    {
        lua_pushlightuserdata(L, HandleToLua(blackboard->mLists->mAggro[i].mObject));
        // Lua arrays count from 1, so entry 0 goes to key 1. The call pops the handle, which
        // leaves the table on top for the next round and for the return.
        lua_rawseti(L, -2, int(i + 1));
    }
    return 1;
}

int HasTargetsOnAggroList(lua_State* L)
{
    const cAgentBlackboard* blackboard = BlackboardArgument(L);
    return PushBoolean(L, blackboard && blackboard->mLists && !blackboard->mLists->mAggro.empty());
}

int GetBestTarget(lua_State* L)
{
    const cAgentBlackboard* blackboard = BlackboardArgument(L);
    lua_pushlightuserdata(L, HandleToLua(blackboard ? FirstVisibleTarget(*blackboard) : 0));
    return 1;
}

int IsAbilityDebugEnabled(lua_State* L) { return PushBoolean(L, false); }

// Both door functions go through this check, so an object whose noun has no door definition never
// reaches the transition calls.
cGameObject* DoorArgument(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    return object && HasDoorDef(object->mNoun) ? object : nullptr;
}

int DoorOpen(lua_State* L)
{
    // Only starts the transition; the script gets no result and does not wait for the door.
    if (cGameObject* door = DoorArgument(L))
        StartOpeningDoor(*door);
    return 0;
}

int DoorClose(lua_State* L)
{
    if (cGameObject* door = DoorArgument(L))
        StartClosingDoor(*door);
    return 0;
}

const cLuaNamespaceEntry kScenarioManager[] = {{"GetIsClient", &GetIsClient}};
const cLuaNamespaceEntry kAgent[] = {
    {"GetTargetsOnAggroList", &GetTargetsOnAggroList},
    {"HasTargetsOnAggroList", &HasTargetsOnAggroList},
    {"GetBestTarget", &GetBestTarget},
};
const cLuaNamespaceEntry kDebug[] = {{"IsAbilityDebugEnabled", &IsAbilityDebugEnabled}};
const cLuaNamespaceEntry kLevel[] = {{"DoorOpen", &DoorOpen}, {"DoorClose", &DoorClose}};
const cLuaNamespaceEntry kJuggernaut[] = {
    {"ApplyJuggernaut", &NoEffect},
    {"RemoveJuggernaut", &NoEffect},
    {"ScoreJuggernautKill", &NoEffect},
};
const cLuaNamespaceEntry kClient[] = {
    {"DrawReticle_Circle", &NoEffect},
    {"DrawReticle_PointBlankCircle", &NoEffect},
    {"DrawReticle_Cone", &NoEffect},
};

} // namespace

const cLuaNamespaceEntry* ScenarioManagerEntries(uint32_t* count) { return Entries(kScenarioManager, count); }
const cLuaNamespaceEntry* AgentEntries(uint32_t* count) { return Entries(kAgent, count); }
const cLuaNamespaceEntry* DebugEntries(uint32_t* count) { return Entries(kDebug, count); }
const cLuaNamespaceEntry* LevelEntries(uint32_t* count) { return Entries(kLevel, count); }
const cLuaNamespaceEntry* JuggernautEntries(uint32_t* count) { return Entries(kJuggernaut, count); }
const cLuaNamespaceEntry* ClientPlaceholderEntries(uint32_t* count) { return Entries(kClient, count); }

// Must list each table that scripts should see: a new table is not reached by its getter alone.
void AddSimulatorSmallTables()
{
    AddSimulatorNamespace("nScenarioManager", kScenarioManager, uint32_t(std::size(kScenarioManager)));
    AddSimulatorNamespace("nAgent", kAgent, uint32_t(std::size(kAgent)));
    AddSimulatorNamespace("nDebug", kDebug, uint32_t(std::size(kDebug)));
    AddSimulatorNamespace("nLevel", kLevel, uint32_t(std::size(kLevel)));
    AddSimulatorNamespace("nJuggernaut", kJuggernaut, uint32_t(std::size(kJuggernaut)));
    AddSimulatorNamespace("nClient", kClient, uint32_t(std::size(kClient)));
}

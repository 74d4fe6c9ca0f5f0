#pragma once
// "nObjective": objective scripts register their definitions, keep values in the running
// objective instance (four groups, one per player, of three 32-bit slots; group 255 writes
// all four and reads group 0) and create, fill, send and destroy objective events (eight data
// words each). Integers, numbers (their float bits) and ids share the words.
//
// The instance accessors act on the objective instance on top of the calling thread's context
// stack; without one (or in a client-mode simulator, which has no objective pools) getters
// give 0 or the null id and setters change nothing. A ninth live event is not made:
// CreateObjectiveEvent then gives the null id.

#include "lua/LuaBindings.h"

#include "simulator/components/ObjectiveManager.h"

#include <cstdint>

class cLuaSystem;

inline constexpr const char* kObjectiveNamespace = "nObjective";

const cLuaNamespaceEntry* ObjectiveEntries(uint32_t* count);
// Enters the table in the simulator's registration list.
void AddObjectiveNamespace();
// Server-mode simulators made from now on send objective events to the instances' Lua threads.
void InstallObjectiveScripts();

// The objective and affix instances' script calls over Lua: entry key of the namespace table,
// run on the instance's script thread with the instance's handle as its context. Kinds 2 and
// 3 push the value as an integer, kind 6 as a handle; results are read as integers. Without a
// system of its own it uses the current simulator's Lua system.
class cLuaObjectiveScripts final : public OV::IObjectiveScripts
{
public:
    explicit cLuaObjectiveScripts(cLuaSystem* system = nullptr) : mSystem(system) {}
    bool ThreadExists(uint32_t thread) override;
    bool CallTableFunction(uint32_t thread, const char* tableName, int32_t key, void* instance,
                           const OV::cScriptArgument* arguments, uint32_t argumentCount,
                           OV::cScriptArgument* results, uint32_t resultCount) override;

private:
    cLuaSystem* System() const;
    cLuaSystem* mSystem;
};

#pragma once
// The global data's script systems over Lua: the temporary system in which the definition
// scripts run (their registration calls fill the definition tables), and the condition calls
// of a simulator's Lua system.

#include "lua/LuaSystem.h"

#include "simulator/globaldata/IDefinitionScriptSystem.h"

#include <memory>

class cLuaDefinitionScriptSystem final : public OV::IDefinitionScriptSystem
{
public:
    cLuaDefinitionScriptSystem() = default;
    ~cLuaDefinitionScriptSystem() override;

    void Init(uint32_t threadSlots, uint32_t creationValue, uint32_t heapBytes) override;
    void RegisterSimulatorBindings() override;
    void Shutdown() override;
    bool HasFunction(const char* tableName, const char* name) const override;
    bool HasFunction(const char* tableName, int32_t key) const override;
    uint32_t RedefinitionCount() const override;

    cLuaSystem& GetLuaSystem() { return mSystem; }
    // The definition system whose state L runs in, or null.
    static cLuaDefinitionScriptSystem* FromState(lua_State* L);

private:
    mutable cLuaSystem mSystem;
};

// Makes Lua definition systems (the factory the global data takes).
OV::DefinitionScriptSystemFactory LuaDefinitionScriptFactory();

class cLuaConditionScripts final : public OV::IConditionScripts
{
public:
    explicit cLuaConditionScripts(cLuaSystem& system) : mSystem(system) {}
    // Entry 1 of the table with the agent's handle; results: a boolean (true when missing),
    // x, y, z (0 when missing) and a handle (255 when missing). A call that cannot be made
    // passes with the result untouched.
    bool CallCondition(const char* tableName, uint32_t agentHandle, OV::cConditionResult& result) override;

private:
    cLuaSystem& mSystem;
};

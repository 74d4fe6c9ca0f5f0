#pragma once
// cLuaScriptSystem: a simulator's script system as the simulator drives it, over one
// cLuaSystem. Script callbacks of triggers and listeners are registry references of the main
// state; a call runs in the main state (thread 0) or in a script thread's coroutine.

#include "lua/IScriptSystem.h"
#include "lua/LuaSystem.h"

class cLuaScriptSystem final : public IScriptSystem
{
public:
    cLuaScriptSystem() = default;
    ~cLuaScriptSystem() override = default;

    void Init(uint32_t threadSlots, uint32_t creationValue, uint32_t heapBytes) override;
    // A master that runs on no Lua system leaves this one without a state.
    void InitShared(uint32_t threadSlots, uint32_t creationValue, IScriptSystem& master) override;
    void RegisterSimulatorBindings() override;
    void Shutdown() override;
    void CollectGarbage() override;
    void RunScheduler() override;
    cLuaSystem* FindLuaSystem() override { return &mSystem; }

    uint32_t ReferenceFunction(const char* path) override;
    uint32_t GetFirstThread() const override;
    bool ThreadExists(uint32_t thread) const override;
    // The function's one result as a boolean; false when the thread or the function is
    // missing or the call failed.
    bool CallFunction(uint32_t thread, uint32_t reference, const uint32_t* handles, uint32_t count) override;
    bool CallFunctionForHandle(uint32_t thread, uint32_t reference, const uint32_t* handles, uint32_t count,
                               uint32_t& handle) override;
    void ReleaseReference(uint32_t thread, uint32_t reference) override;
    bool CallTableFunction(const char* table, const char* function, const cLuaValue* arguments,
                           uint32_t argumentCount, cLuaValue* results, uint32_t resultCount) override;

    // The Lua system itself (threads for the front end, calls from the game).
    cLuaSystem& GetLuaSystem() { return mSystem; }

private:
    mutable cLuaSystem mSystem;
};

// The Lua system of the calling thread's current simulator's script system (through any wrapper);
// null when that runs on no Lua system (or there is none).
cLuaSystem* CurrentLuaSystem();

#pragma once
// The script system of a simulator, as the simulator drives it (the Lua scripting layer
// implements it; tests use a recording double).

#include <cstdint>

class IScriptSystem
{
public:
    virtual ~IScriptSystem() = default;

    // A private heap of heapBytes (none at 1023 or less), a state made with creationValue and
    // max(threadSlots, 1) script-thread records.
    virtual void Init(uint32_t threadSlots, uint32_t creationValue, uint32_t heapBytes) = 0;
    // The master's state and heap with a thread pool of its own.
    virtual void InitShared(uint32_t threadSlots, uint32_t creationValue, IScriptSystem& master) = 0;
    // Registers the simulator's script namespaces and runs the simulator scripts.
    virtual void RegisterSimulatorBindings() = 0;
    virtual void Shutdown() = 0;
    virtual void CollectGarbage() = 0;
    // Runs the script threads that are due.
    virtual void RunScheduler() = 0;
};

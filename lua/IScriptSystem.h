#pragma once
// The script system of a simulator, as the simulator drives it (the Lua scripting layer
// implements it; tests use a recording double).

#include <cstdint>

class cLuaSystem;
struct cLuaValue;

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
    // The Lua system the scripts run on, through any wrapper; null for a script system that runs
    // on none (test doubles).
    virtual cLuaSystem* FindLuaSystem() { return nullptr; }

    // Script functions held by native code. A registry reference of the function a
    // dot-separated path names from the main state's globals through nested tables; 0 when the
    // path ends at anything else.
    virtual uint32_t ReferenceFunction(const char* path) = 0;
    // The handle of the system's first script thread at this moment; 0 for none.
    virtual uint32_t GetFirstThread() const = 0;
    virtual bool ThreadExists(uint32_t thread) const = 0;
    // Calls the referenced function, in the thread (0: the main state), with the handles as
    // light userdata arguments, expecting one boolean result; false when the call failed.
    virtual bool CallFunction(uint32_t thread, uint32_t reference, const uint32_t* handles, uint32_t count) = 0;
    // The same call with the function's first result read as a handle (a light userdata, or a
    // whole number): true with the handle when it returned one; false, handle untouched, when it
    // returned anything else or the call failed. The default makes the call and reads nothing.
    virtual bool CallFunctionForHandle(uint32_t thread, uint32_t reference, const uint32_t* handles, uint32_t count,
                                       uint32_t& handle)
    {
        (void)handle;
        CallFunction(thread, reference, handles, count);
        return false;
    }
    virtual void ReleaseReference(uint32_t thread, uint32_t reference) = 0;
    // Calls table.function in the main state with typed arguments and reads the results into
    // the result records (left as they were on failure); false when the table or function is
    // missing or the call failed.
    virtual bool CallTableFunction(const char* table, const char* function, const cLuaValue* arguments,
                                   uint32_t argumentCount, cLuaValue* results, uint32_t resultCount)
    {
        (void)table;
        (void)function;
        (void)arguments;
        (void)argumentCount;
        (void)results;
        (void)resultCount;
        return false;
    }
};

#pragma once
// The temporary script system in which the global game data runs the definition scripts (the
// Lua scripting layer implements it; tests use a double whose scripts are C++ functions).

#include <cstdint>
#include <functional>
#include <memory>

namespace OV {

class IDefinitionScriptSystem
{
public:
    virtual ~IDefinitionScriptSystem() = default;

    virtual void Init(uint32_t threadSlots, uint32_t creationValue, uint32_t heapBytes) = 0;
    // Registers the simulator's script namespaces and runs every simulator script; their
    // registration calls fill the definition tables and the preload lists.
    virtual void RegisterSimulatorBindings() = 0;
    virtual void Shutdown() = 0;

    // Whether the global table named tableName holds a function under name, or under key.
    virtual bool HasFunction(const char* tableName, const char* name) const = 0;
    virtual bool HasFunction(const char* tableName, int32_t key) const = 0;
    // Above 0 while a known definition may be registered again.
    virtual uint32_t RedefinitionCount() const = 0;
};

using DefinitionScriptSystemFactory = std::function<std::unique_ptr<IDefinitionScriptSystem>()>;

// What a condition's script function answers.
struct cConditionResult
{
    float mPosition[3] = {0.0f, 0.0f, 0.0f};
    uint8_t mByte = 255; // 255 when the function returns none
};

// The simulator's script calls of condition evaluation.
class IConditionScripts
{
public:
    virtual ~IConditionScripts() = default;
    // Calls the condition function of the namespace with the agent; the answer, with result filled.
    virtual bool CallCondition(const char* tableName, uint32_t agentHandle, cConditionResult& result) = 0;
};

} // namespace OV

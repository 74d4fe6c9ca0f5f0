/*
 * Runs definition scripts in a Lua system of their own and maps that system back to its wrapper,
 * so code holding just a lua_State can reach the owner. The map gains an entry when Init succeeds
 * and loses it in Shutdown, which the destructor also runs. The condition calls at the end use a
 * Lua system they borrow by reference.
 */
#include "lua/LuaDefinitionScripts.h"

#include <unordered_map>

namespace {

std::unordered_map<cLuaSystem*, cLuaDefinitionScriptSystem*>& Owners()
{
    static std::unordered_map<cLuaSystem*, cLuaDefinitionScriptSystem*> owners;
    return owners;
}

} // namespace

cLuaDefinitionScriptSystem::~cLuaDefinitionScriptSystem()
{
    Shutdown();
}

void cLuaDefinitionScriptSystem::Init(uint32_t threadSlots, uint32_t creationValue, uint32_t heapBytes)
{
    // A failed Init adds no entry, so FromState cannot hand out a system that never started.
    if (mSystem.Init(threadSlots, creationValue, heapBytes))
        Owners()[&mSystem] = this;
}

void cLuaDefinitionScriptSystem::RegisterSimulatorBindings()
{
    mSystem.RegisterSimulatorBindings();
}

void cLuaDefinitionScriptSystem::Shutdown()
{
    // The key is the member's address, so the entry has to go before the object does. Erasing a
    // missing key does nothing, which lets the destructor repeat an explicit Shutdown.
    Owners().erase(&mSystem);
    mSystem.Shutdown();
}

bool cLuaDefinitionScriptSystem::HasFunction(const char* tableName, const char* name) const
{
    // The qualified name selects the base class's lookup whatever cLuaSystem declares under that
    // name.
    return mSystem.cLuaThreadBase::HasFunction(tableName, name);
}

bool cLuaDefinitionScriptSystem::HasFunction(const char* tableName, int32_t key) const
{
    return mSystem.cLuaThreadBase::HasFunction(tableName, key);
}

uint32_t cLuaDefinitionScriptSystem::RedefinitionCount() const
{
    return mSystem.mRedefinitionCounter > 0 ? uint32_t(mSystem.mRedefinitionCounter) : 0;
}

cLuaDefinitionScriptSystem* cLuaDefinitionScriptSystem::FromState(lua_State* L)
{
    cLuaThreadBase* base = GetLuaThreadBase(L);
    if (!base)
        return nullptr;
    auto found = Owners().find(base->GetSystem());
    return found == Owners().end() ? nullptr : found->second;
}

OV::DefinitionScriptSystemFactory LuaDefinitionScriptFactory()
{
    return [] { return std::unique_ptr<OV::IDefinitionScriptSystem>(new cLuaDefinitionScriptSystem); };
}

bool cLuaConditionScripts::CallCondition(const char* tableName, uint32_t agentHandle, OV::cConditionResult& result)
{
    cLuaValue argument;
    argument.mKind = cLuaValue::kPointer;
    argument.mPointer = HandleToLua(agentHandle);
    cLuaValue results[5];
    results[0].mKind = cLuaValue::kAny;
    for (int i = 1; i <= 3; ++i)
    {
        results[i].mKind = cLuaValue::kFloat;
        results[i].mFloat = 0.0f;
    }
    results[4].mKind = cLuaValue::kAny;
    if (!mSystem.CallFunctionByNumber(tableName, 1, 0, &argument, 1, results, 5))
        return true;
    for (int i = 0; i < 3; ++i)
        result.mPosition[i] = results[i + 1].mFloat;
    // The value is cut to its low 8 bits: 300 is stored as 44.
    result.mByte = results[4].mKind == cLuaValue::kPointer ? uint8_t(HandleFromLua(results[4].mPointer))
                   : results[4].mKind == cLuaValue::kFloat ? uint8_t(LuaNumberToInt32(results[4].mFloat))
                                                           : 255;
    return results[0].mKind == cLuaValue::kBool ? results[0].mBool != 0 : true;
}

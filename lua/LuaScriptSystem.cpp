/*
 * Carries the simulator's script calls to one cLuaSystem, converting between the interface's
 * uint32_t handles and references and Lua values. ReferenceFunction turns a path into a reference,
 * the two callback calls use it through CallWithHandles, and ReleaseReference gives it up.
 * Reference 0 means no function.
 */
#include "lua/LuaScriptSystem.h"

#include "simulator/core/TrundleSystems.h"

#include "lua/LuaThread.h"

#include <vector>

void cLuaScriptSystem::Init(uint32_t threadSlots, uint32_t creationValue, uint32_t heapBytes)
{
    mSystem.Init(threadSlots, creationValue, heapBytes);
}

void cLuaScriptSystem::InitShared(uint32_t threadSlots, uint32_t creationValue, IScriptSystem& master)
{
    if (cLuaSystem* lua = master.FindLuaSystem())
        mSystem.InitShared(threadSlots, creationValue, *lua);
}

void cLuaScriptSystem::RegisterSimulatorBindings()
{
    mSystem.RegisterSimulatorBindings();
}

void cLuaScriptSystem::Shutdown()
{
    mSystem.Shutdown();
}

void cLuaScriptSystem::CollectGarbage()
{
    mSystem.CollectGarbage();
}

void cLuaScriptSystem::RunScheduler()
{
    mSystem.Update();
}

uint32_t cLuaScriptSystem::ReferenceFunction(const char* path)
{
    int32_t reference = 0;
    // A path that does not resolve gives 0, which CallWithHandles refuses.
    if (!GetLuaFunctionRefByPath(path, mSystem.GetState(), reference))
        return 0;
    return uint32_t(reference);
}

uint32_t cLuaScriptSystem::GetFirstThread() const
{
    return mSystem.GetFirstThread();
}

bool cLuaScriptSystem::ThreadExists(uint32_t thread) const
{
    return mSystem.FindThread(thread) != nullptr;
}

namespace {

// Calls the referenced function in the thread (0: the main state) with the handles; the result
// record gives the kind wanted and receives the first result.
bool CallWithHandles(cLuaSystem& system, uint32_t thread, uint32_t reference, const uint32_t* handles, uint32_t count,
                     cLuaValue& result)
{
    cLuaThreadBase* base = &system;
    // An unknown thread gives null and the call fails; it does not fall back to the main state.
    if (thread != 0)
        base = system.FindThread(thread);
    if (!base || reference == 0)
        return false;
    std::vector<cLuaValue> arguments(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        arguments[i].mKind = cLuaValue::kPointer;
        arguments[i].mPointer = HandleToLua(handles[i]);
    }
    return base->CallFunctionByRef(int32_t(reference), 0, arguments.data(), count, &result, 1);
}

} // namespace

bool cLuaScriptSystem::CallFunction(uint32_t thread, uint32_t reference, const uint32_t* handles, uint32_t count)
{
    cLuaValue result;
    result.mKind = cLuaValue::kBool;
    result.mBool = 0;
    // The result is read only after a successful call, so a failure cannot pass for true.
    return CallWithHandles(mSystem, thread, reference, handles, count, result) && result.mBool != 0;
}

// Accepts a light userdata or a number as the handle. The output is written only when the function
// returns true.
bool cLuaScriptSystem::CallFunctionForHandle(uint32_t thread, uint32_t reference, const uint32_t* handles,
                                             uint32_t count, uint32_t& handle)
{
    cLuaValue result; // any kind
    if (!CallWithHandles(mSystem, thread, reference, handles, count, result))
        return false;
    if (result.mKind == cLuaValue::kPointer)
    {
        handle = HandleFromLua(result.mPointer);
        return true;
    }
    // The range test comes before the cast because converting an out-of-range float to an integer
    // is undefined; 4294967040 is the largest float below 2^32. The round trip rejects fractions
    // (2.5 becomes 2), and NaN fails the comparisons.
    if (result.mKind == cLuaValue::kFloat && result.mFloat >= 0.0f && result.mFloat <= 4294967040.0f &&
        float(uint32_t(result.mFloat)) == result.mFloat)
    {
        handle = uint32_t(result.mFloat);
        return true;
    }
    return false;
}

// The thread is ignored, as the reference is released through the system's own state.
void cLuaScriptSystem::ReleaseReference(uint32_t, uint32_t reference)
{
    int32_t value = int32_t(reference);
    ReleaseLuaFunctionRef(value, mSystem.GetState());
}

bool cLuaScriptSystem::CallTableFunction(const char* table, const char* function, const cLuaValue* arguments,
                                         uint32_t argumentCount, cLuaValue* results, uint32_t resultCount)
{
    if (!mSystem.GetState())
        return false;
    return mSystem.CallFunction(table, function, 0, arguments, argumentCount, results, resultCount);
}

cLuaSystem* CurrentLuaSystem()
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems && systems->mLuaSystem ? systems->mLuaSystem->FindLuaSystem() : nullptr;
}

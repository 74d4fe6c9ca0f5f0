/*
 * Decides whether a script thread may move a creature, and lets it sleep until the creature
 * reaches a point. TakeControlOfAgent records the thread's instance in the creature's ability
 * container, and IsInControlOfAgent compares against that record. The wait keeps its state in the
 * thread's parameter words: WaitForAgentAtPoint writes them and AgentAtPoint reads them back at
 * each check.
 */
#include "lua/bindings/AgentControl.h"

#include "lua/LuaThread.h"
#include "lua/bindings/ObjectFootprint.h"

#include "ai/behavior/AbilityDataContainer.h"
#include "data/descriptors/level/LocomotionData.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

extern "C" {
#include <lua.h>
}

#include <cmath>
#include <cstring>

namespace {

// Parameter words of the point wait.
enum : uint32_t
{
    kWaitObject = 0,
    kWaitX = 1,
    kWaitY = 2,
    kWaitZ = 3,
    kWaitTolerance = 4,
};

// Copies the bits of the float into the word, so 1.5 comes back as 1.5 and is not truncated to 1.
void StoreFloat(uint32_t* words, uint32_t at, float value) { std::memcpy(&words[at], &value, sizeof value); }

float LoadFloat(const uint32_t* words, uint32_t at)
{
    float value;
    std::memcpy(&value, &words[at], sizeof value);
    return value;
}

bool HasLostControl(cLuaThread& thread, const cGameObject& agent) { return !IsInControlOfAgent(&thread, agent); }

bool AgentAtPoint(cLuaThread& thread)
{
    const uint32_t* words = thread.GetParameters();
    // The words hold a handle and not a pointer, because the object may disappear while the thread
    // sleeps.
    const cGameObject* object = cGameSimulator::FindCurrentObject(words[kWaitObject]);
    if (!object)
        return true;
    // Tested before arrival, so a thread that lost the agent gets false even if the agent has
    // already stopped.
    if (HasLostControl(thread, *object))
    {
        lua_State* T = thread.GetState();
        if (T && lua_checkstack(T, 1))
            lua_pushboolean(T, 0);
        return true;
    }
    const cLocomotionData* locomotion = object->mLocomotionData;
    if (!locomotion || locomotion->mArrived)
        return true;
    const float dx = object->mPosition.x - LoadFloat(words, kWaitX);
    const float dy = object->mPosition.y - LoadFloat(words, kWaitY);
    const float dz = object->mPosition.z - LoadFloat(words, kWaitZ);
    return std::sqrt(dx * dx + dy * dy + dz * dz) < ObjectFootprintRadius(object) + LoadFloat(words, kWaitTolerance);
}

} // namespace

uint32_t HoldingInstance(const cAbilityDataContainer& container)
{
    // With modifier holder 7 and ability holder 5 this gives 7; with modifier holder 0 it gives 5.
    return container.mAIModifierHolder != 0 ? container.mAIModifierHolder : container.mAIAbilityHolder;
}

bool TakeControlOfAgent(cLuaThread* thread, const cGameObject& agent)
{
    cAbilityDataContainer* container = cAbilityDataContainer::Of(agent);
    if (!thread || thread->mControlMode != kAbilityThreadControlMode || !container)
        return true;
    const uint32_t instance = thread->GetContext();
    // A refused thread leaves the acting controller as it was.
    if (instance != HoldingInstance(*container))
        return false;
    container->mAIActingController = instance;
    return true;
}

bool IsInControlOfAgent(cLuaThread* thread, const cGameObject& agent)
{
    const cAbilityDataContainer* container = cAbilityDataContainer::Of(agent);
    if (!thread || thread->mControlMode != kAbilityThreadControlMode || !container)
        return true;
    // Being the holder is not enough: if instance 5 holds the agent but the acting controller is
    // still 3, instance 5 gets false until it calls TakeControlOfAgent.
    return thread->GetContext() == container->mAIActingController;
}

cLuaThread* CallingLuaThread(lua_State* L)
{
    cLuaThreadBase* base = GetLuaThreadBase(L);
    return base ? base->AsThread() : nullptr;
}

int WaitForAgentAtPoint(lua_State* L, cLuaThread& thread, const cGameObject& object, const OV::cOVVector3& point,
                        float tolerance)
{
    uint32_t* words = thread.GetParameters();
    words[kWaitObject] = object.mHandle;
    StoreFloat(words, kWaitX, point.x);
    StoreFloat(words, kWaitY, point.y);
    StoreFloat(words, kWaitZ, point.z);
    StoreFloat(words, kWaitTolerance, tolerance);
    thread.SetPredicate(&AgentAtPoint);
    return lua_yield(L, 0);
}

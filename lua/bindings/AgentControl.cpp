#include "lua/bindings/AgentControl.h"

#include "lua/LuaThread.h"

namespace {

cAgentControlHooks gHooks;

constexpr uint32_t kAbilityControlMode = 2;

} // namespace

void SetAgentControlHooks(const cAgentControlHooks& hooks)
{
    gHooks = hooks;
}

const cAgentControlHooks& GetAgentControlHooks()
{
    return gHooks;
}

void SetMoverProgressHook(bool (*isMoverProgressing)(const cGameObject& object))
{
    gHooks.mIsMoverProgressing = isMoverProgressing;
}

bool cLuaThread::TakeControlOfAgent(cGameObject& agent)
{
    if (mControlMode != kAbilityControlMode || !gHooks.mMovementHolder || !gHooks.mActingController)
        return true;
    const uint32_t* holder = gHooks.mMovementHolder(agent);
    uint32_t* controller = gHooks.mActingController(agent);
    if (!holder || !controller)
        return true;
    if (GetContext() != *holder)
        return false;
    *controller = *holder;
    return true;
}

bool cLuaThread::IsInControlOfAgent(cGameObject& agent)
{
    if (mControlMode != kAbilityControlMode || !gHooks.mActingController)
        return true;
    const uint32_t* controller = gHooks.mActingController(agent);
    return !controller || GetContext() == *controller;
}

bool HasLostControlOfAgent(cLuaThread& thread, cGameObject& agent)
{
    return !thread.IsInControlOfAgent(agent);
}

/*
 * Connects the Lua agent-control hooks to the ability data container and the player-move message;
 * both holder functions return pointers into the container, or null without one.
 */
#include "ai/behavior/AgentControlInstall.h"

#include "ai/behavior/AbilityDataContainer.h"
#include "ai/behavior/SimulatorMessages.h"
#include "lua/bindings/AgentControl.h"

namespace {

uint32_t* MovementHolder(cGameObject& agent)
{
    cAbilityDataContainer* container = cAbilityDataContainer::Of(agent);
    return container ? &container->mAIAbilityHolder : nullptr;
}

uint32_t* ActingController(cGameObject& agent)
{
    cAbilityDataContainer* container = cAbilityDataContainer::Of(agent);
    return container ? &container->mActingController : nullptr;
}

} // namespace

void InstallAgentControlHooks()
{
    // Starts from the current hooks so that those not set here keep their values.
    cAgentControlHooks hooks = GetAgentControlHooks();
    hooks.mMovementHolder = &MovementHolder;
    hooks.mActingController = &ActingController;
    hooks.mSendPlayerMove = &nSimMessages::SendObjectPlayerMove;
    SetAgentControlHooks(hooks);
}

/*
 * Registers each API as a second-tier listener of user 0's state for as long as it lives, and
 * forwards every state change it receives to setState with the user index and reason.
 */
#include "Core/VardaSDK/include/VardaSDK/VardaApi.h"

#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

namespace Varda {

VardaApi::VardaApi(VardaHub& hub) : mHub(hub)
{
    if (UserState* user = hub.getUserState(0))
        user->addSecondTierListener(this);
}

VardaApi::~VardaApi()
{
    if (UserState* user = mHub.getUserState(0))
        user->removeSecondTierListener(this);
}

void VardaApi::onStateChange(StateObject&, uint32_t userIndex, uint32_t, uint32_t newState, uint32_t reason)
{
    setState(newState, userIndex, reason);
}

} // namespace Varda

#include "Core/VardaSDK/include/VardaSDK/StateObject.h"

namespace Varda {

const char* GetStateName(uint32_t state)
{
    static const char* const kNames[] = {"DEACTIVATED",
                                         "UNINITIALIZED",
                                         "INITIALIZE_TRANSITION",
                                         "INITIALIZED",
                                         "PROFILE_LOAD_TRANSITION",
                                         "PROFILE_LOADED",
                                         "NETWORK_INITIALIZE_TRANSITION",
                                         "NETWORK_INITIALIZED",
                                         "CONNECT_TRANSITION",
                                         "CONNECTED",
                                         "AUTHENTICATE_TRANSITION",
                                         "AUTHENTICATED"};
    return state < sizeof kNames / sizeof kNames[0] ? kNames[state] : "UNKNOWN";
}

void StateObject::tellTier(int tier, uint32_t userIndex, uint32_t oldState, uint32_t newState, uint32_t reason)
{
    mTiers[tier].dispatch(&VardaStateEventHandler::onStateChange, *this, userIndex, oldState, newState, reason);
}

void StateObject::setState(uint32_t newState, uint32_t userIndex, uint32_t reason)
{
    const uint32_t oldState = mState;
    if (newState == oldState)
        return;
    mState = newState;
    tellTiers(userIndex, oldState, newState, reason);
}

void StateObject::tellTiers(uint32_t userIndex, uint32_t oldState, uint32_t newState, uint32_t reason)
{
    if (newState > oldState)
        for (int tier = 2; tier >= 0; --tier)
            tellTier(tier, userIndex, oldState, newState, reason);
    else
        for (int tier = 0; tier < 3; ++tier)
            tellTier(tier, userIndex, oldState, newState, reason);
}

} // namespace Varda

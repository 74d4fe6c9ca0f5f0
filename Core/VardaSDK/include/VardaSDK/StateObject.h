#pragma once
// StateObject: where a user, a manager or an API stands on the SDK's state scale, told to
// three tiers of listeners. On a rise the third tier hears first, then the second, then the
// first; on a fall the order is reversed. Setting the state already held tells nobody.
// VardaStateEventHandler: a listener of state changes.

#include "Core/VardaSDK/include/VardaSDK/Dispatcher.h"

#include <cstdint>

namespace Varda {

enum SdkState : uint32_t {
    DEACTIVATED = 0,
    UNINITIALIZED = 1,
    INITIALIZE_TRANSITION = 2,
    INITIALIZED = 3,
    PROFILE_LOAD_TRANSITION = 4,
    PROFILE_LOADED = 5,
    NETWORK_INITIALIZE_TRANSITION = 6,
    NETWORK_INITIALIZED = 7,
    CONNECT_TRANSITION = 8,
    CONNECTED = 9,
    AUTHENTICATE_TRANSITION = 10,
    AUTHENTICATED = 11,
};

// The state's name; "UNKNOWN" past AUTHENTICATED.
const char* GetStateName(uint32_t state);

class StateObject;

class VardaStateEventHandler
{
public:
    virtual ~VardaStateEventHandler() = default;
    virtual void onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                               uint32_t reason) = 0;
};

class StateObject
{
public:
    StateObject() = default;
    virtual ~StateObject() = default;
    StateObject(const StateObject&) = delete;
    StateObject& operator=(const StateObject&) = delete;

    virtual uint32_t getState() const { return mState; }
    // The first tier.
    virtual void addListener(VardaStateEventHandler* listener) { mTiers[0].add(listener); }
    virtual void removeListener(VardaStateEventHandler* listener) { mTiers[0].remove(listener); }
    virtual void setState(uint32_t newState, uint32_t userIndex, uint32_t reason);

    void addSecondTierListener(VardaStateEventHandler* listener) { mTiers[1].add(listener); }
    void removeSecondTierListener(VardaStateEventHandler* listener) { mTiers[1].remove(listener); }
    void addThirdTierListener(VardaStateEventHandler* listener) { mTiers[2].add(listener); }
    void removeThirdTierListener(VardaStateEventHandler* listener) { mTiers[2].remove(listener); }

protected:
    // Changes the state without telling anyone.
    void storeState(uint32_t state) { mState = state; }
    void tellTier(int tier, uint32_t userIndex, uint32_t oldState, uint32_t newState, uint32_t reason);
    // Every tier, in the order of a rise or a fall.
    void tellTiers(uint32_t userIndex, uint32_t oldState, uint32_t newState, uint32_t reason);

private:
    uint32_t mState = UNINITIALIZED;
    Dispatcher<VardaStateEventHandler> mTiers[3];
};

} // namespace Varda

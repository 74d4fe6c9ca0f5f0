/*
 * Reduces the states of several StateObjects to one, the lowest among members that are not
 * DEACTIVATED, and tells its own listeners when that value changes.
 */
#include "Core/VardaSDK/include/VardaSDK/ApiStateAggregate.h"

namespace Varda {

ApiStateAggregate::~ApiStateAggregate()
{
    for (StateObject* member : mMembers)
        member->removeSecondTierListener(this);
}

void ApiStateAggregate::addMember(StateObject* member)
{
    if (!member)
        return;
    mMembers.push_back(member);
    member->addSecondTierListener(this);
    // Stored without telling listeners, unlike a change that arrives through onStateChange.
    if (member->getState() != DEACTIVATED)
        storeState(lowestMemberState());
}

uint32_t ApiStateAggregate::lowestMemberState() const
{
    // Zero means no active member found yet: states 5 and 3 give 3, and with none active the
    // current state stays.
    uint32_t lowest = 0;
    for (const StateObject* member : mMembers) {
        const uint32_t state = member->getState();
        if (state != DEACTIVATED && (lowest == 0 || state < lowest))
            lowest = state;
    }
    return lowest ? lowest : getState();
}

void ApiStateAggregate::onStateChange(StateObject&, uint32_t userIndex, uint32_t, uint32_t, uint32_t reason)
{
    const uint32_t oldState = getState();
    const uint32_t newState = lowestMemberState();
    if (newState == oldState)
        return;
    storeState(newState);
    tellTier(0, userIndex, oldState, newState, reason);
}

} // namespace Varda

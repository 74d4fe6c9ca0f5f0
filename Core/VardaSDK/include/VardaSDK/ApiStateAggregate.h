#pragma once
// ApiStateAggregate: one user's combined state: the lowest non-zero state among its members
// (the user's state and every API of the hub). It listens in each member's second tier and
// tells its own first tier when the combined state moves.

#include "Core/VardaSDK/include/VardaSDK/StateObject.h"

#include <vector>

namespace Varda {

class ApiStateAggregate final : public StateObject, private VardaStateEventHandler
{
public:
    ApiStateAggregate() = default;
    ~ApiStateAggregate() override;

    // Takes the member's state into account at once, telling nobody.
    void addMember(StateObject* member);
    size_t getMemberCount() const { return mMembers.size(); }

private:
    void onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                       uint32_t reason) override;
    // The lowest non-zero member state, or the current state when no member has one.
    uint32_t lowestMemberState() const;

    std::vector<StateObject*> mMembers;
};

} // namespace Varda

/*
 * Checks the order in which state listeners hear of a change, the names of states, and how an
 * aggregate derives its own state from its members. A listener turns each call into one line of
 * text in a log, and listeners of different tiers share one log, so a single comparison covers
 * order, old and new state, user and reason. The aggregate tests change the members and watch the
 * result through a listener on the aggregate itself.
 */
#include "Core/VardaSDK/include/VardaSDK/ApiStateAggregate.h"
#include "Core/VardaSDK/include/VardaSDK/StateObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Varda;

namespace {

// Records "<name> <user> <old>-><new> <reason>" for every change it hears.
class Recorder final : public VardaStateEventHandler
{
public:
    // Keeps a reference to the log, so the vector must outlive the recorder. Recorders that share
    // a log show the order between them.
    Recorder(std::vector<std::string>& log, const char* name) : mLog(log), mName(name) {}
    void onStateChange(StateObject&, uint32_t user, uint32_t oldState, uint32_t newState, uint32_t reason) override
    {
        mLog.push_back(mName + " " + std::to_string(user) + " " + std::to_string(oldState) + "->" +
                       std::to_string(newState) + " " + std::to_string(reason));
    }

private:
    std::vector<std::string>& mLog;
    std::string mName;
};

struct TierCase
{
    const char* name;
    uint32_t from, to;
    std::vector<std::string> expected;
};

TEST(StateObjectTest, TiersAreToldBottomUpOnARiseAndTopDownOnAFall)
{
    const TierCase cases[] = {
        {"rise 3 to 9", 3, 9, {"third 0 3->9 0", "second 0 3->9 0", "first 0 3->9 0"}},
        {"fall 11 to 9", 11, 9, {"first 0 11->9 0", "second 0 11->9 0", "third 0 11->9 0"}},
        {"same state", 9, 9, {}},
    };
    for (const TierCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        Recorder first(log, "first"), second(log, "second"), third(log, "third");
        StateObject state;
        // The starting state is set before a listener is attached; otherwise the log would begin
        // with the change to c.from.
        state.setState(c.from, 0, 0);
        state.addListener(&first);
        state.addSecondTierListener(&second);
        state.addThirdTierListener(&third);
        state.setState(c.to, 0, 0);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(state.getState(), c.to);
    }
}

TEST(StateObjectTest, NewObjectsAreUninitializedAndRemovedListenersHearNothing)
{
    std::vector<std::string> log;
    Recorder first(log, "first");
    StateObject state;
    EXPECT_EQ(state.getState(), UNINITIALIZED);
    state.addListener(&first);
    state.removeListener(&first);
    state.setState(CONNECTED, 2, 7);
    EXPECT_TRUE(log.empty());
}

TEST(StateObjectTest, StateNames)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "DEACTIVATED"}, {3, "INITIALIZED"},   {6, "NETWORK_INITIALIZE_TRANSITION"},
        {9, "CONNECTED"},   {11, "AUTHENTICATED"}, {12, "UNKNOWN"}, {0xFFFFFFFF, "UNKNOWN"},
    };
    // Codes without a name, such as 12 here, must still give a printable text.
    for (const auto& [state, name] : cases)
        EXPECT_STREQ(GetStateName(state), name) << state;
}

TEST(ApiStateAggregateTest, ReportsTheLowestNonZeroMemberState)
{
    std::vector<std::string> log;
    Recorder game(log, "game");
    StateObject user, api, deactivated;
    user.setState(3, 0, 0);
    api.setState(9, 0, 0);
    deactivated.setState(DEACTIVATED, 0, 0);
    ApiStateAggregate aggregate;
    EXPECT_EQ(aggregate.getState(), UNINITIALIZED);
    aggregate.addMember(&deactivated); // no non-zero member: keeps its state
    EXPECT_EQ(aggregate.getState(), UNINITIALIZED);
    aggregate.addMember(&user);
    aggregate.addMember(&api);
    aggregate.addListener(&game);
    EXPECT_EQ(aggregate.getState(), 3u);
    EXPECT_TRUE(log.empty()); // adding members tells nobody

    // With user at 11 and api at 9 the lowest is 9, while the deactivated member at 0 is skipped.
    // The listener hears the aggregate's own change, 3 to 9, with the reason 5 of the member's
    // change.
    user.setState(11, 0, 5);
    EXPECT_EQ(aggregate.getState(), 9u);
    api.setState(10, 0, 6); // lowest is now 10
    EXPECT_EQ(log, (std::vector<std::string>{"game 0 3->9 5", "game 0 9->10 6"}));
    user.setState(10, 0, 0); // still 10: nothing to tell
    EXPECT_EQ(log.size(), 2u);
}

} // namespace

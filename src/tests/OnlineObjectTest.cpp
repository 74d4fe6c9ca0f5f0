// The online object's transport dispatcher: one callback per transport id, the logged refusals,
// delivery to the registered callback; the transport ids of the game-server messages; sending
// and closing while no game-server session exists.
#include "app/kernel/AppLog.h"
#include "src/Message.h"
#include "src/TransportMessageCallback.h"
#include "src/online/OnlineObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nOrvelNet::cMessage;
using nOrvelNet::cOnlineObject;

namespace {

// Notes the id that each delivered message carries itself, which need not be the transport id it
// was dispatched under.
class cCountingCallback final : public nOrvelNet::cTransportMessageCallback
{
public:
    void HandleTransportMessage(cMessage* message) override { mIds.push_back(message->GetMessageId()); }
    std::vector<uint32_t> mIds;
};

class OnlineObjectTest : public ::testing::Test
{
protected:
    // Every test runs with the log captured, because refusals are checked by their text as well as
    // by the returned false.
    void SetUp() override { AppLogCapture(true); }
    void TearDown() override { AppLogCapture(false); }
    static std::vector<std::string> Lines() { return AppLogLines(); }
    static bool Logged(const std::string& text)
    {
        // Matches any part of a line, so whatever the log puts around the text doesn't matter.
        for (const std::string& line : AppLogLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(OnlineObjectTest, OneCallbackPerTransportIdWithTheRefusalsLogged)
{
    cOnlineObject online(false);
    cCountingCallback first, second;
    EXPECT_TRUE(online.HasTransportDispatcher());
    EXPECT_TRUE(online.RegisterMessageHandler(140, &first));
    EXPECT_TRUE(online.RegisterMessageHandler(2, &second));
    EXPECT_TRUE(Lines().empty());

    // A refusal is two things: the false result and exactly one log line.
    EXPECT_FALSE(online.RegisterMessageHandler(140, &second));
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_TRUE(Logged("duplicate message handler registration attempted [mid=140]"));

    // The first registration stays.
    cMessage* message = online.CreateMessage(40, 3);
    // The callback is chosen by the 140 given here, while the message carries id 40; the recorded
    // 40 shows that dispatching leaves the message's own id alone.
    EXPECT_TRUE(online.GetTransport().Dispatch(140, message));
    EXPECT_EQ(first.mIds, std::vector<uint32_t>{40});
    EXPECT_TRUE(second.mIds.empty());

    EXPECT_TRUE(online.UnregisterMessageHandler(140));
    // Nobody holds 140 any more, so Dispatch reports false and the former callback hears nothing.
    EXPECT_FALSE(online.GetTransport().Dispatch(140, message));
    EXPECT_FALSE(online.UnregisterMessageHandler(140));
    EXPECT_TRUE(Logged("request to unregister undefined message handler [mid=140]"));
    EXPECT_FALSE(online.UnregisterMessageHandler(7));
    EXPECT_TRUE(Logged("request to unregister undefined message handler [mid=7]"));
    // One duplicate and two unknown ids make three lines; the successful unregistration and the
    // undelivered dispatch add none.
    EXPECT_EQ(Lines().size(), 3u);

    // A freed id takes a new callback.
    EXPECT_TRUE(online.RegisterMessageHandler(140, &second));
    EXPECT_TRUE(online.GetTransport().Dispatch(140, message));
    EXPECT_EQ(second.mIds, std::vector<uint32_t>{40});
    // The same message served every dispatch, so the reference from CreateMessage is given back
    // only after the last one.
    message->Release();
}

TEST_F(OnlineObjectTest, TheGameServerMessagesOfTheFrontEndHaveTransportIds)
{
    cOnlineObject online(false);
    // Families of the front-end states (reconnect, player status, chain, arena, cinematic) and
    // the game's handlers (loot data, server event, combat event).
    const uint32_t known[] = {2, 9, 26, 27, 40, 41, 44, 50, 51, 62, 73};
    for (uint32_t id : known)
    {
        // Reset to 0 for each id. No id in the list is 0, so an output left unwritten can't pass
        // for a match.
        uint8_t transportId = 0;
        EXPECT_TRUE(online.GetTransportId(id, transportId)) << id;
        // For these messages the transport id is the message id itself, narrowed to one byte.
        EXPECT_EQ(transportId, id);
    }
    EXPECT_TRUE(Lines().empty());

    // 77 is a marker: a failed lookup must leave the output as it was. The 300 asked for next
    // would not even fit the one-byte output.
    uint8_t transportId = 77;
    EXPECT_FALSE(online.GetTransportId(300, transportId));
    EXPECT_EQ(transportId, 77);
    EXPECT_TRUE(Logged("failed to map GMS message ID 300. Did you forget to update Attach()?"));
    // Id 0 would fit in a byte but has no mapping either, and is refused with the same log text.
    EXPECT_FALSE(online.GetTransportId(0, transportId));
    EXPECT_TRUE(Logged("failed to map GMS message ID 0. Did you forget to update Attach()?"));
}

TEST_F(OnlineObjectTest, WithoutAGameServerSessionNothingIsSent)
{
    // The offline flag changes only what IsOffline answers here; the send fails and is logged in
    // both cases.
    for (bool offline : {false, true})
    {
        cOnlineObject online(offline);
        EXPECT_EQ(online.IsOffline(), offline);
        EXPECT_FALSE(online.IsConnectedToGameServer());
        // The index is 0 even without a session, so it can't be used to tell whether one exists;
        // IsConnectedToGameServer answers that.
        EXPECT_EQ(online.GetLocalPlayerIndex(), 0);
        cMessage* message = online.CreateMessage(9, 9);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetMessageId(), 9u);
        EXPECT_EQ(message->GetCapacity(), 9u);
        AppLogCapture(true);
        EXPECT_FALSE(online.Send(message, 1, 3, 0));
        EXPECT_TRUE(Logged("failed to send message [id=9]"));
        // A failed Send doesn't take over the caller's reference, so the release is still due.
        message->Release();
        // Closing without a session leaves the dispatcher in place.
        online.CloseClientSession();
        EXPECT_TRUE(online.HasTransportDispatcher());
    }
}

} // namespace

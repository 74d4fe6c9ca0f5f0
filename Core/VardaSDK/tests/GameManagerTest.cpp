// The game-manager helpers: active players, dedicated hosting, the platform host and the
// forwarders to the network adapter; the component's callbacks follow the API's state. And
// the playgroups API's peer port.
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/ConnectionManager.h"
#include "Core/VardaSDK/include/VardaSDK/gamemanager/Game.h"
#include "Core/VardaSDK/include/VardaSDK/gamemanager/GameManagerAPI.h"
#include "Core/VardaSDK/include/VardaSDK/gamemanager/GameManagerComponent.h"
#include "Core/VardaSDK/include/VardaSDK/gamemanager/Player.h"
#include "Core/VardaSDK/include/VardaSDK/playgroups/PlaygroupAPI.h"
#include "support/HubWithFakeConnection.h"

#include <gtest/gtest.h>

#include <string>

using namespace Varda;
using namespace Varda::GameManager;
using namespace VardaTest;

namespace {

// Appends each call to one string, so a single comparison checks which calls were made, with what
// arguments and in which order. A 5-byte send to player 8 with option 1 becomes "endpoint:8:5:1;".
class RecordingAdapter final : public VardaNetworkAdapter::NetworkMeshAdapter
{
public:
    void sendToEndpoint(const VardaNetworkAdapter::MeshEndpoint* endpoint, const void*, size_t length,
                        const uint32_t* options) override
    {
        // The downcast holds only because the endpoints used in these tests belong to Player
        // objects. The options pointer is dereferenced, so a test must pass a real one.
        mLog += "endpoint:" + std::to_string(static_cast<const Player*>(endpoint)->getId()) + ":" +
                std::to_string(length) + ":" + std::to_string(*options) + ";";
    }
    void sendToMesh(const VardaNetworkAdapter::Mesh*, const void*, size_t length, const uint32_t* options) override
    {
        mLog += "mesh:" + std::to_string(length) + ":" + std::to_string(*options) + ";";
    }
    void setupReplay(const VardaNetworkAdapter::Mesh*) override { mLog += "replay;"; }
    std::string mLog;
};

class GameManagerTest : public HubWithFakeConnection
{
protected:
    void SetUp() override
    {
        // Must run first: the next line dereferences the hub.
        HubWithFakeConnection::SetUp();
        mApi = GameManagerAPI::createAPI(*mHub, &mAdapter);
        ASSERT_NE(mApi, nullptr);
    }

    RecordingAdapter mAdapter;
    GameManagerAPI* mApi = nullptr;
};

TEST_F(GameManagerTest, ActivePlayerStates)
{
    // Indexed by the numeric value of the state, so the order of the enum matters: the first two
    // states do not count as active, the other four do.
    const bool expected[] = {false, false, true, true, true, true};
    for (int state = RESERVED; state <= ACTIVE_KICK_PENDING; ++state)
        EXPECT_EQ(Player(1, PlayerState(state)).isActivePlayer(), expected[state]) << state;
}

TEST_F(GameManagerTest, DedicatedHostingNeedsTheRightTopologyAndTheLocalHost)
{
    Player local(1, ACTIVE_CONNECTED);
    Game game(*mApi);
    game.mLocalPlayer = &local;
    // Local player and topology host are the same object here, which leaves the topology as the
    // only thing that varies in the loop.
    game.mTopologyHost = &local;
    struct Case
    {
        GameNetworkTopology topology;
        bool expected;
    } cases[] = {{CLIENT_SERVER_PEER_HOSTED, false},
                 {CLIENT_SERVER_DEDICATED, true},
                 {PEER_TO_PEER_FULL_MESH, false},
                 {PEER_TO_PEER_PARTIAL_MESH, false},
                 {PEER_TO_PEER_KELDCAST_FAILOVER, true}};
    for (const Case& c : cases) {
        game.mTopology = c.topology;
        EXPECT_EQ(game.localPlayerHostsDedicatedGame(), c.expected) << int(c.topology);
    }
    Player other(2, ACTIVE_CONNECTED);
    game.mTopology = CLIENT_SERVER_DEDICATED;
    // The topology is now a right one, so the false result comes from the host being someone else.
    game.mTopologyHost = &other;
    EXPECT_FALSE(game.localPlayerHostsDedicatedGame());
    game.mLocalPlayer = nullptr;
    game.mTopologyHost = nullptr;
    EXPECT_TRUE(game.localPlayerHostsDedicatedGame()); // two absent players are the same
}

TEST_F(GameManagerTest, ReplayGoesToTheAdapterOnlyFromTheActivePlatformHost)
{
    Game game(*mApi);
    game.mPlatformHostSlotId = 3;
    EXPECT_FALSE(game.localPlayerIsActivePlatformHost());
    // Without a local player the call must do nothing, rather than reach the adapter.
    game.handOverReplaySetup();
    EXPECT_EQ(mAdapter.mLog, "");
    // The conditions are tried one at a time: the right slot with a queued player, then an active
    // player in slot 2, and last an active player in slot 3, the one combination that counts.
    Player local(1, QUEUED);
    local.setSlotId(3);
    game.mLocalPlayer = &local;
    EXPECT_FALSE(game.localPlayerIsActivePlatformHost());
    local.setPlayerState(ACTIVE_CONNECTING);
    local.setSlotId(2);
    EXPECT_FALSE(game.localPlayerIsActivePlatformHost());
    local.setSlotId(3);
    EXPECT_TRUE(game.localPlayerIsActivePlatformHost());
    game.handOverReplaySetup();
    EXPECT_EQ(mAdapter.mLog, "replay;");
    // A player that was never given a slot reports 255.
    EXPECT_EQ(Player(9, RESERVED).getSlotId(), 255);
}

TEST_F(GameManagerTest, TopologyHostIsLookedUpInThePlayerListOnly)
{
    Game game(*mApi);
    Player queued(7, QUEUED);
    Player joined(8, ACTIVE_CONNECTED);
    game.mQueue.push_back(&queued);
    game.mPlayers.push_back(&joined);
    // Player 7 is only in the queue, so the lookup finds nobody and the message is dropped without
    // a call to the adapter.
    game.mTopologyHostId = 7;
    const uint8_t data[5] = {};
    const uint32_t reliable = 1;
    game.sendToTopologyHost(data, sizeof data, &reliable);
    EXPECT_EQ(mAdapter.mLog, "");
    EXPECT_EQ(game.getPlayerById(7), nullptr);
    game.mTopologyHostId = 8;
    game.sendToTopologyHost(data, sizeof data, &reliable);
    const uint32_t unreliable = 0;
    game.sendToAll(data, 3, &unreliable);
    EXPECT_EQ(mAdapter.mLog, "endpoint:8:5:1;mesh:3:0;");
    // The endpoint is the player's own, which is what lets the adapter above cast it back to a
    // Player.
    EXPECT_EQ(game.getEndpointOf(8), joined.getMeshEndpoint());
}

TEST_F(GameManagerTest, CallbacksFollowTheApiState)
{
    GameManagerComponent& c = *mApi->getComponent();
    // Component id 4 is the game manager; going through the component manager exercises the same
    // lookup for each notification.
    auto route = [&](uint16_t id) { mHub->getComponentManager(0)->routeNotification(4, id, nullptr, 0); };
    const int nameChange = GameManagerComponent::slotOf(230);
    // Notification 230 lands in slot 27, the last of the 28 slots the loops below walk through.
    ASSERT_EQ(nameChange, 27);
    for (uint32_t slot = 0; slot < 28; ++slot)
        EXPECT_FALSE(c.isSet(slot));
    mApi->setState(CONNECT_TRANSITION, 0, 0);
    uint32_t set = 0;
    for (uint32_t slot = 0; slot < 28; ++slot)
        set += c.isSet(slot) ? 1 : 0;
    // The API fills 28 - 3 = 25 slots on this transition; the slots for notifications 15, 115 and
    // 220 stay empty.
    EXPECT_EQ(set, 25u);
    EXPECT_FALSE(c.isSet(GameManagerComponent::slotOf(15)));
    EXPECT_FALSE(c.isSet(GameManagerComponent::slotOf(115)));
    EXPECT_FALSE(c.isSet(GameManagerComponent::slotOf(220)));
    route(230);
    EXPECT_EQ(mApi->getNotificationCount(27), 1u);

    // A callback of the game's own in a slot the API leaves alone stays.
    c.callback(GameManagerComponent::slotOf(15)) = GameManagerComponent::Callback([](const GameManagerNotification&) {});
    // Going back to this state removes the API's callbacks, so the second notification 230 leaves
    // the count at 1.
    mApi->setState(NETWORK_INITIALIZED, 0, 0);
    route(230);
    EXPECT_EQ(mApi->getNotificationCount(27), 1u);
    // Only the slot of notification 15 is still set, which shows that clearing skips a callback
    // the API did not install.
    for (uint32_t slot = 0; slot < 28; ++slot)
        EXPECT_EQ(c.isSet(slot), GameManagerComponent::notificationIdOf(slot) == 15) << slot;
    EXPECT_STREQ(c.getNotificationName(71), "NotifyPlatformHostInitialized");
    EXPECT_STREQ(c.getNotificationName(72), "");
}

TEST_F(GameManagerTest, PlaygroupCreationSetsThePeerPortOnlyWhenGiven)
{
    char text[256];
    // The peer port is global to the process, so it is saved here and put back at the end for the
    // tests that follow.
    const uint16_t saved = GetPeerPort();
    SetPeerPort(3659);
    Playgroups::PlaygroupAPI::CreateParameters parameters;
    // The parameters carry no port of their own here, so the 3659 set above must still reach the
    // network parameters.
    Playgroups::PlaygroupAPI::createAPI(*mHub, parameters, nullptr);
    ASSERT_NE(mHub->getApi(4), nullptr);
    mHub->getConnectionManager().buildNetworkParameters(text, sizeof text);
    // The spaces on both sides make the search match the whole value; 36590 would not pass.
    EXPECT_NE(std::string(text).find(" peerport=3659 "), std::string::npos) << text;

    parameters.mPeerPort = 4000;
    Playgroups::PlaygroupAPI::createAPI(*mHub, parameters, nullptr); // the slot is taken: nothing
    EXPECT_EQ(GetPeerPort(), 3659);
    // A second hub has the slot free, so here the port given in the parameters does take effect
    // and 4000 replaces 3659.
    VardaHub* second = nullptr;
    ASSERT_EQ(VardaHub::initialize(&second, TestHubParameters(), nullptr, nullptr, nullptr), 0u);
    Playgroups::PlaygroupAPI::createAPI(*second, parameters, nullptr);
    second->getConnectionManager().buildNetworkParameters(text, sizeof text);
    EXPECT_NE(std::string(text).find(" peerport=4000 "), std::string::npos) << text;
    VardaHub::destroy(&second);
    SetPeerPort(saved);
}

} // namespace

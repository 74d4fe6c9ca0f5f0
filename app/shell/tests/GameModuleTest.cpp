// The program's game module: its first start makes and publishes the online object (offline
// without an online platform) and then starts the game client; it runs once per process; its
// teardown stops the game client and clears the online object.
#include "app/kernel/AppLog.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/GameModule.h"
#include "src/online/IOrvelOnline.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string gEvents;
IOrvelOnline* gOnlineAtClientStart = nullptr;

bool StartClient()
{
    gOnlineAtClientStart = gNeighbourServices.mOnline;
    gEvents += "start;";
    return true;
}

void StopClient()
{
    // The online object is still published while the game client stops.
    gEvents += gNeighbourServices.mOnline ? "stop(online);" : "stop;";
}

class GameModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNeighbourServices = cNeighbourServices();
        gEvents.clear();
        gOnlineAtClientStart = nullptr;
        AppLogCapture(true);
    }
    void TearDown() override
    {
        AppLogCapture(false);
        gNeighbourServices = cNeighbourServices();
    }
};

TEST_F(GameModuleTest, TheFirstStartMakesTheOnlineObjectBeforeTheGameClient)
{
    static const cGameClientStarter kClient = {&StartClient, &StopClient};
    cGameModule module(&kClient);
    EXPECT_EQ(gNeighbourServices.mOnline, nullptr);
    module.Start();
    IOrvelOnline* online = gNeighbourServices.mOnline;
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(gOnlineAtClientStart, online);
    EXPECT_TRUE(online->HasTransportDispatcher());
    EXPECT_FALSE(online->IsConnectedToGameServer());
    // No online platform was started: the online object is offline.
    EXPECT_TRUE(online->IsOffline());
    module.Start();
    EXPECT_EQ(gNeighbourServices.mOnline, online);
    EXPECT_EQ(gEvents, "start;");

    module.Teardown();
    EXPECT_EQ(gEvents, "start;stop(online);");
    EXPECT_EQ(gNeighbourServices.mOnline, nullptr);
    // Once per process: no second start after the teardown.
    module.Start();
    EXPECT_EQ(gNeighbourServices.mOnline, nullptr);
    module.Teardown();
    EXPECT_EQ(gEvents, "start;stop(online);");
}

TEST_F(GameModuleTest, WithoutAGameClientTheOnlineObjectStillComes)
{
    cGameModule module(nullptr);
    module.Teardown(); // before a start: nothing
    module.Start();
    ASSERT_NE(gNeighbourServices.mOnline, nullptr);
    bool logged = false;
    for (const std::string& line : AppLogLines())
        logged |= line.find("the game mode runs without a game client") != std::string::npos;
    EXPECT_TRUE(logged);
    module.Teardown();
    EXPECT_EQ(gNeighbourServices.mOnline, nullptr);
}

TEST_F(GameModuleTest, AModuleLetGoWithoutItsTeardownTakesItsOnlineObjectOutOfTheTable)
{
    static const cGameClientStarter kClient = {&StartClient, &StopClient};
    {
        cGameModule module(&kClient);
        module.Start();
        ASSERT_NE(gNeighbourServices.mOnline, nullptr);
    }
    EXPECT_EQ(gNeighbourServices.mOnline, nullptr);
    // The game client is left to its own owners.
    EXPECT_EQ(gEvents, "start;");
}

} // namespace

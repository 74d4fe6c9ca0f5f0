// The "sprout" and "sprout_test" console commands through the cheat manager the client
// registered them with: their answers as the console shows them, the client's requests they
// make (seen at the document server) and the flood on the client's idle message.

#include "support/SharingJobsFixture.h"

#include "sharing/jobs/SproutCommand.h"

#include "sharing/client/SeedvaultMessages.h"

using namespace SharingJobsTest;

namespace {

// Each test drives the commands by text lines and looks at what can be seen from outside: the
// console text, the requests at the document server, the messages the catcher counts and the
// catalog.
class SproutCommand : public cSharingJobsFixture
{
protected:
    std::string Run(const char* line)
    {
        // Clearing first leaves only this line's output in the returned text, so callers can
        // compare it whole. A refused line fails the expectation but the test goes on.
        mConsole.mText.clear();
        EXPECT_TRUE(mCheats->ExecuteLine(line)) << line << ": " << mCheats->GetLastError();
        return mConsole.mText;
    }
    std::vector<std::string> Paths()
    {
        std::vector<std::string> paths;
        for (const AxlTest::tDocRequest& request : mDocs.Requests())
            paths.push_back(request.mPath);
        return paths;
    }
    // The cast is unchecked and the reference is good only while the client has the command
    // registered. After mClient.Shutdown() FindCommand returns null.
    cSproutCommand& Command() { return *static_cast<cSproutCommand*>(mCheats->FindCommand("sprout")); }
};

TEST_F(SproutCommand, RegisteredAtInitAndListedByHelp)
{
    ASSERT_NE(mCheats->FindCommand("sprout"), nullptr);
    ASSERT_NE(mCheats->FindCommand("sprout_test"), nullptr);
    const std::string help = Run("help");
    EXPECT_NE(help.find("sprout"), std::string::npos) << help;
    EXPECT_NE(help.find("Used to control and test the sprouted content system"), std::string::npos) << help;
    EXPECT_NE(help.find("sprout_test <arg>"), std::string::npos) << help;
    Run("sprout_test 1");
    // No tick runs between the command and this count, so the message has to be sent within the
    // call itself.
    EXPECT_EQ(mCatcher.Count(SharingJobMsg::kSproutTest), 1u);
    // TearDown shuts the client down again after this, so Shutdown has to accept a second call.
    mClient.Shutdown();
    EXPECT_EQ(mCheats->FindCommand("sprout"), nullptr);
    EXPECT_EQ(mCheats->FindCommand("sprout_test"), nullptr);
}

TEST_F(SproutCommand, Answers)
{
    // Instance, type and group, in that order. The -serverID cases name the same key as type,
    // group, instance, or as group!instance.type. No metadata record is saved for it, so the
    // look-ups that know the asset still end without metadata.
    Zo::ResourceKey key{0x1388, kCreature, 0x41627E00};
    Catalog()->Add(501, key);
    std::string unknown = "Unknown type name : Creatures. Use one of\n";
    for (const char* name :
         {"Cell", "Creature", "TribeCreature", "CivCreature", "SpaceCreature", "BuildingCityHall", "BuildingHouse",
          "BuildingFarm", "BuildingIndustry", "BuildingEntertainment", "VehicleMilitaryLand", "VehicleMilitaryWater",
          "VehicleMilitaryAir", "VehicleEconomicLand", "VehicleEconomicWater", "VehicleEconomicAir",
          "VehicleCulturalLand", "VehicleCulturalWater", "VehicleCulturalAir", "VehicleHarvester", "VehicleColonyLand",
          "VehicleColonyWater", "VehicleColonyAir", "VehicleUFO", "PlantSmall", "PlantMedium", "PlantLarge"})
        unknown += std::string("\t") + name + "\n";
    // Expected for 1001 and for -1 alike. The next test has 1000 accepted, so the limit itself is
    // allowed.
    const std::string batch = "Sorry - maximum batch size is 1000. Try a smaller number...\n";
    struct Case
    {
        const char* mLine;
        std::string mOutput;
    };
    // Outputs are compared to the last character, tabs and line ends included. An id may be
    // decimal or hexadecimal: 0x1F5 is 256 + 15 * 16 + 5 = 501, so both forms give the same
    // answer.
    const Case cases[] = {
        {"sprout -getBatch Creature 1001", batch},
        {"sprout -getBatch creature -1", batch},
        {"sprout -getBatch Creatures 5", unknown},
        // Without both arguments: the usage, and the run goes on.
        {"sprout -getBatch Creature -queryID 7", "Usage:\n sprout -getBatch <type:creature|building|vehicle> <count:integer>\n"
                                                  "Unknown server ID\n"},
        // The batch ends the run: -queryID is not reached.
        {"sprout -getBatch Creature 1001 -queryID 7", batch},
        {"sprout -get", "Usage:\n sprout -get <assetID>\n"},
        {"sprout -flood", "Usage:\n sprout -flood <flood count>\n"},
        {"sprout -serverID 0x2b978c46 0x41627e00 0x1388", "Server Asset ID = 501\nCouldn't find metadata\n"},
        {"sprout -serverID 0x41627e00!0x00001388.0x2b978c46", "Server Asset ID = 501\nCouldn't find metadata\n"},
        {"sprout -serverID 1 2 3", "Server ID unknown\nCouldn't find metadata\n"},
        {"sprout -serverID 1 2", "Usage: -serverID [<key name> | <hex triplet>]\n"},
        {"sprout -queryID 501", "Known server ID (0x2b978c46:0x41627e00:0x00001388), but couldn't find metadata\n"},
        {"sprout -queryID 0x1F5", "Known server ID (0x2b978c46:0x41627e00:0x00001388), but couldn't find metadata\n"},
        {"sprout -queryID 502", "Unknown server ID\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.mLine), c.mOutput) << c.mLine;
    EXPECT_TRUE(mDocs.Requests().empty());
}

TEST_F(SproutCommand, DownloadsByIdAndBySubtype)
{
    // Both feeds are empty, so no model, picture or next page is asked for and the request list
    // holds just what the commands caused.
    Route("/seedvault/feed/asset/501", Ok(Feed("")));
    // "creature" in any case is the same subtype: FNV-1 of "creature", 2661483290.
    Route("/seedvault/feed?asset.function=2661483290&page=0", Ok(Feed("")));
    EXPECT_EQ(Run("sprout -get 501"), "");
    EXPECT_EQ(Run("sprout -getBatch CREATURE 3"), "");
    EXPECT_EQ(Run("sprout -getBatch creature 1000"), "");
    // The wait also ticks the client, which lets the queued requests go out. Three messages are
    // awaited, for the three commands above.
    ASSERT_TRUE(WaitFor(0x03053C62u, 3));
    // Sorting makes the comparison independent of the order of arrival. '/' (0x2F) sorts before
    // '?' (0x3F), so the asset's own feed comes first. The batch sizes 3 and 1000 do not show in
    // the paths.
    std::vector<std::string> paths = Paths();
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"/seedvault/feed/asset/501",
                                               "/seedvault/feed?asset.function=2661483290&page=0",
                                               "/seedvault/feed?asset.function=2661483290&page=0"}));
}

TEST_F(SproutCommand, FloodsUntilItsLoopsRanOrItIsStopped)
{
    const Zo::ResourceKey key{0x1388, kCreature, 0x41627E00};
    // Each idle message of the client clears the catalog and fetches the feeds while loops remain.
    auto idle = [&] {
        // The asset is put back before each message, so an empty catalog afterwards proves that
        // this message ran a loop. When no loop runs, the asset stays and the result is false.
        Catalog()->Add(501, key);
        mStore.Server().Send(SeedvaultMsg::kIdle, nullptr);
        return Catalog()->GetCount() == 0;
    };
    Run("sprout -flood 3");
    // The command runs the first loop at once: 3 - 1 = 2 are left for the idle messages, and the
    // two calls below bring the count to 0.
    EXPECT_EQ(Command().GetFloodCount(), 2u);
    EXPECT_TRUE(idle());
    EXPECT_TRUE(idle());
    EXPECT_EQ(Command().GetFloodCount(), 0u);
    EXPECT_FALSE(idle()); // three fetches in all
    EXPECT_FALSE(idle());

    // -floodstop during a flood: the running loop ends it.
    Run("sprout -flood 5");
    EXPECT_TRUE(idle());
    Run("sprout -floodstop");
    EXPECT_EQ(Command().GetFloodCount(), 0u);
    EXPECT_FALSE(idle());

    // -flood 0 runs until stopped.
    Run("sprout -flood 0");
    // Taking one from 0 in 32 unsigned bits gives 0xFFFFFFFF, in line with 3 leaving 2 above.
    EXPECT_EQ(Command().GetFloodCount(), 0xFFFFFFFFu);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(idle());
    Run("sprout -floodstop");
    EXPECT_FALSE(idle());
}

} // namespace

// The game client's telemetry reports: the game-start report's video card, the level-start
// report and the texts and hashes it builds.

#include "client/tests/support/GameClientFixture.h"

#include "client/telemetry/GameTelemetry.h"

#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/rules/tests/RulesFixture.h"

#include "app/kernel/DirectPropertyList.h"
#include "gameplay/IObjectManager.h"
#include "simulator/assets/Asset.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "compat/d3d9/D3D9Control.h"

#include <algorithm>

namespace {

using GameTelemetryTest = GameClientFixture;

// Matches keep the order in which they were sent, so back() on the result is the latest one. rfind
// with position 0 can match only at the start of the event, which makes it a prefix test.
std::vector<std::string> StartingWith(const std::vector<std::string>& events, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& event : events)
        if (event.rfind(prefix, 0) == 0)
            out.push_back(event);
    return out;
}

TEST(GameTelemetryText, NamesAreCutBeforeTheirTypeMarker)
{
    // The flag decides whether a marker at the very start counts. ".Noun" stays whole when the
    // search begins after the first character, and becomes empty when it doesn't. "A.Noun.Noun" is
    // cut at the first marker found, giving "A" and not "A.Noun".
    const struct
    {
        const char* name;
        const char* marker;
        bool afterFirst;
        const char* expected;
    } cases[] = {
        {"Hydra.Noun", ".Noun", false, "Hydra"},     {"Hydra", ".Noun", false, "Hydra"},
        {".Noun", ".Noun", true, ".Noun"},           {".Noun", ".Noun", false, ""},
        {"Forest_01.Level", ".Level", false, "Forest_01"}, {"A.Noun.Noun", ".Noun", true, "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutBeforeMarker(c.name, c.marker, c.afterFirst), c.expected) << c.name;
}

TEST(GameTelemetryText, TheDeckReportNamesOnlyFilledSlots)
{
    // Names and flags run in parallel, and the key's number is the index plus one. The "&" belongs
    // to the slot and not to what precedes it: with slot 1 empty, the text still starts with
    // "&crt2".
    const std::string names[3] = {"", "Hydra", ""};
    const bool second[3] = {false, true, false};
    EXPECT_EQ(BuildDeckReport(names, second), "&crt2=Hydra");
    const std::string all[3] = {"A", "B", "C"};
    const bool filled[3] = {true, true, true};
    EXPECT_EQ(BuildDeckReport(all, filled), "crt1=A&crt2=B&crt3=C");
}

TEST(GameTelemetryText, MarkerSetNamesAreTrimmedSortedAndHashedLowerCase)
{
    // The names go in out of order. Each loses its ".Markerset" ending and its first two
    // underscore-separated parts, so "Bio_Cave_B.Markerset" leaves "B".
    const std::string text = BuildMarkersetText({"Bio_Cave_B.Markerset", "Bio_Cave_A.Markerset"});
    EXPECT_EQ(text, "data=A;B;");
    // FNV-1 of "data=a;b;" (offset basis 0x811C9DC5, prime 16777619), worked out apart.
    EXPECT_EQ(TelemetryHash(text), 0x9A4960CBu);
    // Only the first two parts go, so "Bio_Cave_A_B" keeps "A_B". A name with fewer than two
    // underscores, such as "One_Two" or "Plain", stays whole.
    EXPECT_EQ(BuildMarkersetText({"Plain", "One_Two.Markerset", "Bio_Cave_A_B.Markerset"}), "data=A_B;One_Two;Plain;");
}

TEST_F(GameTelemetryTest, WithoutALevelTheLevelStartSendsTheCountsAndTheMarkerSets)
{
    // Events sent before this point are skipped by their count, so the comparison covers this one
    // report.
    const size_t before = Events().size();
    SendLevelStartTelemetry(*mClient, {});
    const std::vector<std::string> sent(Events().begin() + long(before), Events().end());
    // The hash of "data=" worked out apart.
    EXPECT_EQ(sent, (std::vector<std::string>{"TARN_NUM_PLAYERS data=0", "TARN_NUM_PARTY_MEMBERS data=1",
                                              "TARN_LEVEL_MARKERSET_INFO data=hash=0x98c942ba",
                                              "TARN_local_MARKERSET_HASH mark=0x98c942ba"}));
}

TEST_F(GameTelemetryTest, TheLevelStartNamesTheLevelAndTheLocalPlayersValues)
{
    // The level asset lives on this stack frame, so EndLevel below has to run before the test
    // returns.
    OV::cAsset level("Forest_01.Level", 0x44, 0, 0);
    mClient->LoadLevel(&level, 3, 0);
    mClient->GetSimulator()->SetDifficultyLevel(9);
    cSimPlayer* player = mClient->GetSimulator()->AddPlayer(2, 0);
    // The three values differ from each other and from the difficulty 9, so a report that mixed up
    // the fields would not match.
    player->mDeckScore = 410;
    player->mChainProgression = 7;
    player->mAvatarLevel = 12;
    // This is the same index the player was added with. It makes that player the local one, whose
    // values the report reads.
    mOnline.mIndex = 2;
    const size_t before = Events().size();
    SendLevelStartTelemetry(*mClient, {"Bio_Cave_A.Markerset"});
    const std::vector<std::string> sent(Events().begin() + long(before), Events().end());
    // The comparison checks order as well as content. A loaded level adds six events between the
    // party count and the marker set lines, and the deck score shows up in two of them.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "TARN_NUM_PLAYERS data=1", "TARN_NUM_PARTY_MEMBERS data=1", "TARN_LEVEL_DIFFICULTY diff=normal",
                        "TARN_local_SIM_DIFFICULTY 9", "TARN_local_DECKSCORE 410", "TARN_local_CHAIN_PROGRESSION 7",
                        "TARN_local_AVATAR_LEVEL 12", "TARN_LEVEL_START levl=Forest_01&deck=410",
                        // The hash of "data=A;" worked out apart.
                        "TARN_LEVEL_MARKERSET_INFO data=A;hash=0x96ccd146", "TARN_local_MARKERSET_HASH mark=0x96ccd146"}));
    mClient->EndLevel();
}

TEST_F(GameTelemetryTest, TheVideoCardIsTheAdapterWhenTheConfigurationNamesNone)
{
    // The Direct3D configuration is shared by the whole process. It is reset first to start from
    // known values, and again at the end so the changed driver version doesn't reach other tests.
    compat::d3d9::ResetConfig();
    // The high 16 bits hold 6 and the low 16 bits hold 0x0E, which is 14, so the report's build
    // reads "6.14".
    compat::d3d9::GetConfig().adapters[0].identifier.DriverVersion = 0x0006000E;
    // The window layer's one monitor on the desktop.
    SendGameStartTelemetry();
    const auto cards = StartingWith(Events(), "TARN_VID_CARD ");
    // back() on an empty vector is undefined, so the test has to stop here if no card was
    // reported.
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(cards.back(), "TARN_VID_CARD cnum=1&card=Headless Direct3D 9 adapter&disp=1&bitd=24&sres=1024x768&vram=0"
                            "&buld=6.14&mcnt=1&dxid=");
    // No configuration options differ from their defaults.
    EXPECT_TRUE(StartingWith(Events(), "TARN_GFX_OPTIONS").empty());
    compat::d3d9::ResetConfig();
}

} // namespace

namespace {

TEST_F(GameTelemetryTest, TheLocalCreaturesPositionAndDownStateNeedALocalCreature)
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    EXPECT_FALSE(GetLocalCreaturePosition(x, y, z));
    EXPECT_FALSE(IsLocalCreatureDown());
    // A value other than 0 shows that the failing sum leaves its argument alone.
    int32_t challenge = 5;
    EXPECT_FALSE(SumNearbyHostileValue(challenge));
    EXPECT_EQ(challenge, 5);
    EXPECT_FALSE(mClient->GetHostileChallengeNearPlayer(challenge));

    Gameplay::cObjectCreateRequest request;
    request.mPosition[0] = 1.0f;
    request.mPosition[1] = 2.0f;
    request.mPosition[2] = 3.0f;
    cGameObject* creature = mClient->GetSimulator()->GetOwner()->CreateObject(request);
    ASSERT_NE(creature, nullptr);
    // The local creature is found in steps: the online index picks the player, and the player's
    // creature id is the handle of an object. Both this line and the next are needed before the
    // position can be read.
    mClient->GetSimulator()->AddPlayer(1, 0)->mCurrentCreatureId = creature->mHandle;
    mOnline.mIndex = 1;
    ASSERT_TRUE(GetLocalCreaturePosition(x, y, z));
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(z, 3.0f);
    // Without combat data its hit points read 0.
    EXPECT_TRUE(IsLocalCreatureDown());
    // Alone, nothing hostile is near it.
    EXPECT_TRUE(mClient->GetHostileChallengeNearPlayer(challenge));
    EXPECT_EQ(challenge, 0);
    mClient->GetSimulator()->GetOwner()->DestroyAllObjects();
}

TEST_F(GameTelemetryTest, AppPropertiesAreFoundByTheirNamesHash)
{
    // The lower-case FNV-1 hash of "telemetryTestSwitch", worked out apart.
    AppPropertyList().SetProperty(0x5A0B577E, ZoVariant(true));
    // The capital T still finds the property, so the name is lower-cased before it is hashed.
    EXPECT_TRUE(GetAppPropertyBool("TelemetryTestSwitch"));
    // A property that was never set reads false.
    EXPECT_FALSE(GetAppPropertyBool("telemetryOtherSwitch"));
    // Setting the same id again replaces the value. The false that follows shows that the stored
    // value is read, not just the property's presence.
    AppPropertyList().SetProperty(0x5A0B577E, ZoVariant(false));
    EXPECT_FALSE(GetAppPropertyBool("telemetryTestSwitch"));
}

} // namespace

namespace {

// A client simulator of the rules tests with the test game world, whose radius query gives
// every object within the radius.
class NearbyHostileChallengeTest : public RulesFixture
{
protected:
    // Objects are placed along x alone, so the distance between two of them is the difference of
    // their x values. With combat false the object gets no combat record and hitPoints is not
    // used.
    cGameObject* Place(OV::cAsset* noun, uint8_t team, float x, float hitPoints, bool combat = true)
    {
        Gameplay::cObjectCreateRequest request;
        request.mNoun = noun;
        request.mPosition[0] = x;
        cGameObject* object = mManager->CreateObject(request);
        object->mTeam = team;
        if (combat)
        {
            auto data = std::make_unique<OV::cCombatantData>();
            // The record is cleared before the hit points are set, so every other field reads
            // zero.
            std::memset(static_cast<void*>(data.get()), 0, sizeof(OV::cCombatantData));
            data->mHitPoints = hitPoints;
            object->mCombatantData = data.get();
            // Moving the unique_ptr leaves the record at its address, so the object's plain
            // pointer stays valid while the vector grows.
            mCombat.push_back(std::move(data));
        }
        return object;
    }
    // Builds two linked assets. The challenge value sits in the class, and the noun refers to it
    // by the class's catalog slot, so the class asset has to be made first.
    OV::cAsset* ClassNoun(const char* noun, const char* className, int32_t challenge)
    {
        OV::NonPlayerClass* npc = nullptr;
        OV::cAsset* classAsset = MakeAsset<OV::NonPlayerClass>(className, &npc);
        npc->mChallengeValue = challenge;
        OV::Noun* record = nullptr;
        OV::cAsset* asset = MakeNoun(noun, &record);
        record->mNpcClassData.SetOffset(OV::AssetCatalog::SlotOf(classAsset));
        return asset;
    }
    void TearDown() override
    {
        // The objects go while the manager and the combat records they point to still exist. The
        // base fixture is torn down after them.
        mManager->DestroyAllObjects();
        RulesFixture::TearDown();
    }
    std::vector<std::unique_ptr<OV::cCombatantData>> mCombat;
};

TEST_F(NearbyHostileChallengeTest, AddsTheClassChallengeOfLivingHostilesWithin20Units)
{
    OV::cAsset* grunt = ClassNoun("Grunt.Noun", "Grunt.NonPlayerClass", 7);
    OV::cAsset* boss = ClassNoun("Boss.Noun", "Boss.NonPlayerClass", 30);
    OV::cAsset* barrel = MakeNoun("Barrel.Noun");
    const cGameObject* creature = Place(nullptr, 1, 0.0f, 50.0f);
    Place(grunt, 2, 5.0f, 10.0f);          // counts 7
    Place(boss, 3, 19.5f, 10.0f);          // another hostile team, inside: 30
    Place(grunt, 2, 20.5f, 10.0f);         // outside the 20 units
    Place(grunt, 1, 3.0f, 10.0f);          // the creature's own team
    Place(grunt, 2, 4.0f, 0.0f);           // dead
    Place(grunt, 2, 6.0f, 10.0f, false);   // no combat data: not a target
    Place(barrel, 2, 2.0f, 10.0f);         // a noun without a non-player class
    Place(nullptr, 2, 2.5f, 10.0f);        // no noun at all
    // The function adds to what the caller passes in: 100 + 7 + 30 = 137. Counting the grunt at
    // 20.5 as well would give 144.
    int32_t sum = 100;
    AddNearbyHostileChallenge(*mSim, *creature, sum);
    EXPECT_EQ(sum, 137);
    ASSERT_FALSE(mNeighbours.mGameWorld.mLog.empty());
    const std::string& query = mNeighbours.mGameWorld.mLog.back();
    EXPECT_EQ(query.rfind("radius 20", 0), 0u) << query;
    // The compared ending is 17 characters long, the leading space included.
    EXPECT_EQ(query.substr(query.size() - 17), " 256 0 0x00000f1a") << query;
}

} // namespace

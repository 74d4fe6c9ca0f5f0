// The game client's telemetry reports: the game-start report's video card, the level-start
// report and the texts and hashes it builds.

#include "client/tests/support/GameClientFixture.h"

#include "client/GameTelemetry.h"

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
    const std::string names[3] = {"", "Hydra", ""};
    const bool second[3] = {false, true, false};
    EXPECT_EQ(BuildDeckReport(names, second), "&crt2=Hydra");
    const std::string all[3] = {"A", "B", "C"};
    const bool filled[3] = {true, true, true};
    EXPECT_EQ(BuildDeckReport(all, filled), "crt1=A&crt2=B&crt3=C");
}

TEST(GameTelemetryText, MarkerSetNamesAreTrimmedSortedAndHashedLowerCase)
{
    const std::string text = BuildMarkersetText({"Bio_Cave_B.Markerset", "Bio_Cave_A.Markerset"});
    EXPECT_EQ(text, "data=A;B;");
    // FNV-1 of "data=a;b;" (offset basis 0x811C9DC5, prime 16777619), worked out apart.
    EXPECT_EQ(TelemetryHash(text), 0x9A4960CBu);
    EXPECT_EQ(BuildMarkersetText({"Plain", "One_Two.Markerset", "Bio_Cave_A_B.Markerset"}), "data=A_B;One_Two;Plain;");
}

TEST_F(GameTelemetryTest, WithoutALevelTheLevelStartSendsTheCountsAndTheMarkerSets)
{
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
    OV::cAsset level("Forest_01.Level", 0x44, 0, 0);
    mClient->LoadLevel(&level, 3, 0);
    mClient->GetSimulator()->SetDifficultyLevel(9);
    cSimPlayer* player = mClient->GetSimulator()->AddPlayer(2, 0);
    player->mDeckScore = 410;
    player->mChainProgression = 7;
    player->mAvatarLevel = 12;
    mOnline.mIndex = 2;
    const size_t before = Events().size();
    SendLevelStartTelemetry(*mClient, {"Bio_Cave_A.Markerset"});
    const std::vector<std::string> sent(Events().begin() + long(before), Events().end());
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
    compat::d3d9::ResetConfig();
    compat::d3d9::GetConfig().adapters[0].identifier.DriverVersion = 0x0006000E;
    // The window layer's one monitor on the desktop.
    SendGameStartTelemetry();
    const auto cards = StartingWith(Events(), "TARN_VID_CARD ");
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

    Gameplay::cObjectCreateRequest request;
    request.mPosition[0] = 1.0f;
    request.mPosition[1] = 2.0f;
    request.mPosition[2] = 3.0f;
    cGameObject* creature = mClient->GetSimulator()->GetOwner()->CreateObject(request);
    ASSERT_NE(creature, nullptr);
    mClient->GetSimulator()->AddPlayer(1, 0)->mCurrentCreatureId = creature->mHandle;
    mOnline.mIndex = 1;
    ASSERT_TRUE(GetLocalCreaturePosition(x, y, z));
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(z, 3.0f);
    // Without combat data its hit points read 0.
    EXPECT_TRUE(IsLocalCreatureDown());
    mClient->GetSimulator()->GetOwner()->DestroyAllObjects();
}

TEST_F(GameTelemetryTest, AppPropertiesAreFoundByTheirNamesHash)
{
    // The lower-case FNV-1 hash of "telemetryTestSwitch", worked out apart.
    AppPropertyList().SetProperty(0x5A0B577E, ZoVariant(true));
    EXPECT_TRUE(GetAppPropertyBool("TelemetryTestSwitch"));
    EXPECT_FALSE(GetAppPropertyBool("telemetryOtherSwitch"));
    AppPropertyList().SetProperty(0x5A0B577E, ZoVariant(false));
    EXPECT_FALSE(GetAppPropertyBool("telemetryTestSwitch"));
}

} // namespace

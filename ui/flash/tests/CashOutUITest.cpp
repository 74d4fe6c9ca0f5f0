/*
 * Checks the cash-out screen from the record it is given to the members, callbacks and messages
 * its movie sees. Setting a record on a loaded movie pushes all values at once and ends with
 * OnGameDataLoaded; before the load is complete the record is kept and pushed at completion. After
 * that the movie asks for loot by player and roll, and a click on the way back sends a message and
 * requests a state. The fixture supplies the experience table, loot texts, creature catalog and
 * message server that the push and the callbacks draw on, so they are in place before a test
 * creates the screen.
 */
#include "ui/flash/cashout/CashOutUI.h"
#include "ui/flash/screens/LevelResultsUI.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include "app/shell/states/tests/support/RequestRecordingMachine.h"
#include "data/descriptors/tables/StartupNames.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/AssetTestSupport.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cmath>

namespace {

using FlashKit::cLoggedValue;

// Keeps each back message as one text line: the id, parameter 0 in decimal and parameter 2 in hex.
// A test can so compare the whole message at once and see from an empty list that none was sent.
struct cBackMessages : Zo::Messaging::IHandler
{
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        const auto* basic = static_cast<OV::MessageBasicRC*>(message);
        mLines.push_back(cFakeGameClient::Hex(id) + " " + std::to_string(basic->GetUInt32(0)) + " " +
                         cFakeGameClient::Hex(basic->GetUInt32(2)));
        return true;
    }
    std::vector<std::string> mLines;
};

// Leaves mScreen null after SetUp, because some tests must first change how the movie loads, the
// name source or the local player. TearDown also runs with a null screen, after a test that
// destroyed its own.
class CashOutUITest : public cScreenFixture
{
protected:
    void SetUp() override
    {
        cScreenFixture::SetUp();
        mRecord = RecordFixture("cash_out.bin");
        ASSERT_EQ(mRecord.size(), kCashOutRecordBytes);
        mServer.Init();
        // The server is a fixture member behind a global pointer, so the previous one is kept here
        // and put back in TearDown before this one goes away.
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        mServer.AddHandler(&mBack, kMsgCashOutBackToSpaceship);
        mNeighbours.mClient.mpMachine = &mMachine;
        // Experience limits for the level and fill figures. They are small so that a record can
        // cross a level, and the last two differ by just 1.
        mExperience.mEntries = {0, 101, 202, 203};
        mLoot.mpUI = &mUI;
        gFlashScreenServices.mGameplay = &mExperience;
        gFlashScreenServices.mLootTexts = &mLoot;
        AddPlayer(0, 500, 1, "ann");
        AddPlayer(2, 502, 1, "cat");
        // Creatures 301 to 305 unlock at levels 2, 3, 3, 3, 3; only 302 has a thumbnail.
        auto& catalogs = mNeighbours.mClient.mCatalogs;
        const char16_t* names[] = {u"A", u"B", u"C", u"D", u"E"};
        for (uint32_t i = 0; i < 5; ++i)
        {
            AccountCreature& creature = catalogs.FindCachedEntry(301 + i);
            creature.mCreatureId = 301 + i;
            // The sort key serves as the unlock level. Creature 301 has 2, the level slot 0 starts
            // on, and the other four have 3, the level it reaches.
            creature.mSortKey = i == 0 ? 2 : 3;
            creature.mDisplayName = names[i];
            creature.mCreatureType = int32_t(i) + 1;
            creature.mCreatureClass = int32_t(i + 1) * 10;
            catalogs.mHeroList.push_back(301 + i);
        }
        mNeighbours.mClient.mSharedKeys[302] = Zo::ResourceKey{302, 0x1234, 0xCD};
    }
    void TearDown() override
    {
        // Destroyed while the fixture's message server and services are still installed.
        cCashOutUI::Destroy(mScreen);
        Zo::Messaging::SetMessageServer(mPreviousServer);
        cScreenFixture::TearDown();
    }
    std::string Member(const char* member) const { return mKit.ReadMember("HarloCashOut", member).Text(); }
    cLoggedValue Call(const char* name, const cLoggedValue& player, const cLoggedValue& roll)
    {
        return mKit.CallFromMovie(name, {player, roll});
    }
    // Shortens the call tables below, where most arguments are numbers.
    static cLoggedValue N(double value) { return cLoggedValue::Number(value); }

    std::vector<uint8_t> mRecord;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    cBackMessages mBack;
    cRequestRecordingMachine mMachine{mNeighbours.mLog};
    cExperienceTable mExperience;
    cRecordingLootTexts mLoot;
    cCashOutUI* mScreen = nullptr;
};

TEST_F(CashOutUITest, DataBeforeTheLoadIsPushedOnceAtCompletion)
{
    // Completion is put off to the next Advance, which opens a gap between Create and the finished
    // load. The movies are registered again so that the changed entry takes effect.
    mMovies["Chain4.swf"].mCompletion = FlashKit::eLoadCompletion::kNextAdvance;
    RegisterMovies();
    mScreen = cCashOutUI::Create();
    // The data arrives inside that gap: nothing may be pushed yet, and the single OnGameDataLoaded
    // after Advance shows that the record was kept.
    cCashOutUI::SetData(mScreen, mRecord.data(), mRecord.size());
    EXPECT_FALSE(mScreen->IsLoaded());
    EXPECT_TRUE(Invokes("OnGameDataLoaded").empty());
    mKit.Advance();
    EXPECT_EQ(Invokes("OnGameDataLoaded"), std::vector<std::string>{"HarloCashOut#movie.OnGameDataLoaded()"});
    EXPECT_EQ(mNeighbours.mWeb.mEvents, std::vector<std::string>{"TARN_local_UI_TIME_START TARN_UI_TIME_RESULTS"});
    cCashOutUI::SetData(mScreen, mRecord.data(), mRecord.size()); // again while loaded
    cCashOutUI::SetData(mScreen, mRecord.data(), mRecord.size() - 1); // refused
    // One push at completion and one for the full record set while loaded make 2; the record that
    // is a byte short adds none.
    EXPECT_EQ(Invokes("OnGameDataLoaded").size(), 2u);
}

TEST_F(CashOutUITest, ThePushFillsEveryMemberFromTheRecord)
{
    mScreen = cCashOutUI::Create();
    cCashOutUI::SetData(mScreen, mRecord.data(), mRecord.size());
    // Array members have one element for each of the four slots, and members named player1 to
    // player3 count from 1, so player3 is slot 2. Slot 1 has no player, hence the empty header and
    // the undefined player2Rolls. The last medal tooltip shows gold medals per planet: slot 0 has
    // 4 over 2 planets, giving 2, and slot 2 has 1 over 2, giving 0.5. Slot 0 rises from level 2
    // to 3, which unlocks the creatures of level 3. Four qualify (302 to 305), but three are
    // listed, so "E" is missing.
    const std::vector<std::pair<const char*, std::string>> expected = {
        {"currentPlayerIdx", "0"},
        {"numPlanetsCompleted", "2"},
        {"numGoldMedals", "[4, 0, 1, 0]"},
        {"numSilverMedals", "[3, 0, 0, 0]"},
        {"numBronzeMedals", "[3, 0, 0, 0]"},
        {"headerText", "[\"f85f1248:09e832b0 ann\", \"\", \"f85f1248:09e832b0 cat\", \"\"]"},
        {"otherPlayerButtonText", "[\"f85f1248:09e832b1 ann\", \"\", \"f85f1248:09e832b1 cat\", \"\"]"},
        {"rarityText", "[\"f85f1248:09e94915 30\", \"f85f1248:09e94915 0\", \"f85f1248:09e94915 25\", "
                       "\"f85f1248:09e94915 0\"]"},
        {"dnaText", "[\"f85f1248:09e832b3 10\", \"f85f1248:09e832b3 20\", \"f85f1248:09e832b3 30\", "
                    "\"f85f1248:09e832b3 40\"]"},
        {"xpText", "[\"f85f1248:09e95945 126\", \"f85f1248:09e95945 0\", \"f85f1248:09e95945 0\", "
                   "\"f85f1248:09e95945 0\"]"},
        {"player1Rolls", "[11, 12, 13, 14]"},
        {"player1EpicLoot", "[true, false, false, false]"},
        {"player1RarityChances", "[\"f85f1248:0b7b3adb 1-70\", \"f85f1248:0b7b3adc 71-90\", \"f85f1248:0b7b3add 91-100\"]"},
        {"player1MedalTooltips", "[\"f85f1248:0b7d2ece 1.5 4\", \"f85f1248:0b7d2ecf 1.5 9\", \"f85f1248:0b7d2ed0 2 24\"]"},
        {"player3Rolls", "[21, 0, 0, 0]"},
        {"player3MedalTooltips", "[\"f85f1248:0b7d2ece 0 0\", \"f85f1248:0b7d2ecf 0 0\", \"f85f1248:0b7d2ed0 0.5 6\"]"},
        {"player2Rolls", "undefined"},
        {"creatureUnlockText", "[u\"B\", u\"C\", u\"D\"]"},
        {"creatureUnlockTypes", "[2, 3, 4]"},
        {"creatureUnlockClasses", "[20, 30, 40]"},
        {"creatureUnlockImages", "[\"0x000000cd!0x0000012e.0x2f7d0004\"]"},
        {"numCreatureUnlocks", "3"},
        {"validPlayers", "[true, false, true, false]"},
        // Slot 2's level has no span (203 to 203): full, never NaN.
        {"playerLevel", "[3, 0, 4, 0]"},
        {"xpPercentFill", "[75, 0, 100, 0]"},
        {"startingPlayerLevel", "[2, 0, 4, 0]"},
        {"startingXpPercentFill", "[50, 0, 100, 0]"},
    };
    for (const auto& [member, value] : expected)
        EXPECT_EQ(Member(member), value) << member;
    EXPECT_EQ(Invokes("OnGameDataLoaded").size(), 1u);
}

// With the level results naming players from another source (the game UI's, as its HUD does),
// the cash-out names them by it too; a player the source knows no name for gets no header.
std::string NameOfSlotZero(uint64_t accountId) { return accountId == 500 ? "Wren" : ""; }

TEST_F(CashOutUITest, ThePlayersAreNamedByTheLevelResultsNameSource)
{
    cLevelResultsUI::SetNameSource(&NameOfSlotZero);
    mScreen = cCashOutUI::Create();
    cCashOutUI::SetData(mScreen, mRecord.data(), mRecord.size());
    // The source is static and would outlive this test, so it is cleared before the checks. The
    // names were already read during SetData.
    cLevelResultsUI::SetNameSource(nullptr);
    EXPECT_EQ(Member("headerText"), "[\"f85f1248:09e832b0 Wren\", \"\", \"\", \"\"]");
    EXPECT_EQ(Member("otherPlayerButtonText"), "[\"f85f1248:09e832b1 Wren\", \"\", \"\", \"\"]");
}

TEST_F(CashOutUITest, NoPlanetsGiveZeroRatiosAndNoLevelUpNoUnlocks)
{
    // Offset 0 is the number of planets completed, the divisor of the medal ratios. With 0 the
    // tooltips must show 0 instead of the result of a division by zero.
    PutU32(mRecord, 0, 0);
    PutU32(mRecord, 36, 51); // the end experience of slot 0 stays on level 2
    mScreen = cCashOutUI::Create();
    cCashOutUI::SetData(mScreen, mRecord.data(), mRecord.size());
    EXPECT_EQ(Member("player1MedalTooltips"),
              "[\"f85f1248:0b7d2ece 0 0\", \"f85f1248:0b7d2ecf 0 0\", \"f85f1248:0b7d2ed0 0 0\"]");
    EXPECT_EQ(Member("numCreatureUnlocks"), "0");
    // Another local player: no unlocks are listed at all.
    cCashOutUI::Destroy(mScreen);
    // The screen is built anew for another local player, because the old movie still holds the "0"
    // written above and would hide that nothing is written now.
    mNeighbours.mClient.mLocalIndex = 1;
    mScreen = cCashOutUI::Create();
    cCashOutUI::SetData(mScreen, mRecord.data(), mRecord.size());
    EXPECT_EQ(Member("numCreatureUnlocks"), "undefined");
}

TEST_F(CashOutUITest, ItemCallbacksAnswerOnlyForRollsWithItemsInRange)
{
    // Item 503 has no name, so GetItemName answers undefined for it while image, colour and
    // tooltip still work.
    mLoot.mNameless = {503};
    mScreen = cCashOutUI::Create();
    cCashOutUI::SetData(mScreen, mRecord.data(), mRecord.size());
    const struct
    {
        cLoggedValue mPlayer;
        cLoggedValue mRoll;
        const char* mImage;
        const char* mName;
        const char* mColor;
        const char* mTooltip;
    } kCases[] = {
        {N(0), N(0), "\"img501\"", "u\"Item501\"", "11031585", "{asset: 501, rarity: 6}"},
        {N(0.9), N(1), "\"img502\"", "u\"Item502\"", "3925261", "{asset: 502, rarity: 1}"},
        {N(0), N(2), "\"\"", "undefined", "undefined", "undefined"},
        {N(0), N(3), "\"img503\"", "undefined", "3434727", "{asset: 503, rarity: 2}"},
        {N(1), N(0), "\"\"", "undefined", "undefined", "undefined"},
        {N(4), N(0), "\"\"", "undefined", "undefined", "undefined"},
        {N(-1), N(0), "\"\"", "undefined", "undefined", "undefined"},
        {N(0), N(4), "\"\"", "undefined", "undefined", "undefined"},
        {N(1e300), N(0), "\"\"", "undefined", "undefined", "undefined"},
        {N(0), N(-1e300), "\"\"", "undefined", "undefined", "undefined"},
        {N(std::nan("")), N(0), "\"img501\"", "u\"Item501\"", "11031585", "{asset: 501, rarity: 6}"},
        {cLoggedValue::String("0"), cLoggedValue::Undefined(), "\"img501\"", "u\"Item501\"", "11031585",
         "{asset: 501, rarity: 6}"},
    };
    for (const auto& c : kCases)
    {
        const std::string which = c.mPlayer.Text() + "," + c.mRoll.Text();
        EXPECT_EQ(Call("CashOut.GetLootImageForPlayer", c.mPlayer, c.mRoll).Text(), c.mImage) << which;
        EXPECT_EQ(Call("CashOut.GetItemName", c.mPlayer, c.mRoll).Text(), c.mName) << which;
        EXPECT_EQ(Call("CashOut.GetItemNameColor", c.mPlayer, c.mRoll).Text(), c.mColor) << which;
        EXPECT_EQ(Call("CashOut.BuildLootTooltip", c.mPlayer, c.mRoll).Text(), c.mTooltip) << which;
    }
    EXPECT_EQ(mLoot.mCalls[0], "image 501");
    // Four callbacks ran for the first case, yet the tooltip stands third in the list: one of the
    // name and colour queries leaves no entry.
    EXPECT_EQ(mLoot.mCalls[2], "tooltip 501 1");
}

TEST_F(CashOutUITest, GoingBackSendsTheSpaceshipMessageAndAsksForTheSpaceshipState)
{
    mScreen = cCashOutUI::Create();
    // Just a boolean true goes back. False and the number 1 are both ignored, so script truthiness
    // is not enough.
    mKit.CallFromMovie("CashOut.OnBackToSpaceshipClicked", {cLoggedValue::Boolean(false)});
    mKit.CallFromMovie("CashOut.OnBackToSpaceshipClicked", {cLoggedValue::Number(1)});
    EXPECT_TRUE(mBack.mLines.empty());
    mKit.CallFromMovie("CashOut.OnBackToSpaceshipClicked", {cLoggedValue::Boolean(true)});
    // Parameter 2 repeats the message id, here 0b7d23ca.
    EXPECT_EQ(mBack.mLines, std::vector<std::string>{"0b7d23ca 3 0b7d23ca"});
    EXPECT_EQ(mNeighbours.mLog.Count("machine.request 2"), 1u);
    EXPECT_EQ(mNeighbours.mWeb.mEvents.back(), "TARN_local_UI_TIME_STOP TARN_UI_TIME_RESULTS");
}

TEST_F(CashOutUITest, TheClipStandsWhereThePlanetScreenDoes)
{
    OV::testing::ScratchRoot root;
    root.WriteXml("SpaceshipTuning.SpaceshipTuning.xml",
                  "<SpaceshipTuning><planet_screen_ui_offset>1 2 3</planet_screen_ui_offset>"
                  "<planet_screen_ui_rotation>0 0 90</planet_screen_ui_rotation>"
                  "<planet_screen_ui_scale>2</planet_screen_ui_scale></SpaceshipTuning>");
    OV::testing::StartCatalog(root, true);
    // Without tuning UpdatePlacement does nothing, so the catalog is started and this reference
    // joined before the screen is placed.
    OV::gPlanetScreenTuningRef.JoinPending();
    mNeighbours.mSimulator.mObjectPositions[OV::gPlanetScreenSpawnPointRef.Id()] = {10, 20, 30};
    mScreen = cCashOutUI::Create();
    cCashOutUI::UpdatePlacement(mScreen);
    float m[16];
    const bool placed = mKit.GetMatrix("HarloCashOut", m);
    // The catalog is shut down before the assertion, since a failed ASSERT leaves the test at once
    // and would skip it.
    OV::AssetCatalog::Shutdown();
    ASSERT_TRUE(placed);
    // 90 degrees about z at scale 2 x 0.05; the anchor plus the offset, times 20.
    const float expected[16] = {0, 0.1f, 0, 0, -0.1f, 0, 0, 0, 0, 0, 0.1f, 0, 220, 440, 660, 1};
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-4f) << i;
}

TEST_F(CashOutUITest, DestroyReleasesTheMovieAndItsCallbacks)
{
    mScreen = cCashOutUI::Create();
    cCashOutUI::SetData(mScreen, mRecord.data(), mRecord.size());
    cCashOutUI::UpdatePlacement(mScreen); // no tuning: nothing
    cCashOutUI::Destroy(mScreen);
    // Cleared so that TearDown does not destroy the same screen twice.
    mScreen = nullptr;
    EXPECT_EQ(mUI.CallbackCount(), 0u);
    // The one reference left is the container's.
    EXPECT_EQ(mKit.TotalReferences(), 1);
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloCashOut"));
    // SetData and UpdatePlacement take a null screen and do nothing, so a caller may still use
    // them after the screen is gone.
    cCashOutUI::SetData(nullptr, mRecord.data(), mRecord.size());
    cCashOutUI::UpdatePlacement(nullptr);
}

} // namespace

/*
 * Checks how the level results screen turns a 260-byte binary record into telemetry, texts and
 * rows of the Flash movie. The fixture builds a record for two players, and a test hands it over
 * with SetResults, shows the screen and lets the movie ask for its page through
 * RequestLevelResults. Only that request fills the page. Objectives and player names come from
 * replaceable sources that outlive a single test, so whatever is put in place has to be taken out
 * again.
 */
#include "ui/flash/screens/LevelResultsUI.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include "app/shell/states/ObjectiveTracker.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/GameplayTuning.h"
#include "simulator/globaldata/TarnGlobalData.h"

#include <cstring>

namespace {

using FlashKit::cLoggedValue;

// A results record written field by field at the offsets of the wire form.
struct cRecordBuilder
{
    // Exactly the size that SetResults accepts; the tests show 259 and 261 being refused. Bytes
    // that are not written stay zero.
    std::vector<uint8_t> mBytes = std::vector<uint8_t>(260, 0);
    void U32(size_t offset, uint32_t value) { PutU32(mBytes, offset, value); }
    // Copied byte by byte because the player entries are 25 bytes long, which leaves most of their
    // floats unaligned.
    void F32(size_t offset, float value) { std::memcpy(mBytes.data() + offset, &value, 4); }
    // Player entry: index byte, kills, (unused), damage dealt, damage taken, healing, fourth.
    void Player(size_t block, uint32_t slot, uint8_t index, uint32_t kills, float dealt, float taken, float healed,
                float fourth)
    {
        // An entry is one index byte and six values of four bytes, 25 in all, so slot 1 of the
        // block at 40 starts at 65. Four entries take 100 bytes: the first block ends at 140, and
        // the second, at 160, ends exactly at 260. The value at offset 5 of an entry is left at
        // zero.
        const size_t at = block + 25 * slot;
        mBytes[at] = index;
        U32(at + 1, kills);
        F32(at + 9, dealt);
        F32(at + 13, taken);
        F32(at + 17, healed);
        F32(at + 21, fourth);
    }
};

// The source is a plain function without a place for test data, so the list it returns has to be a
// global. SetUp empties it, because it would otherwise carry over into the next test.
std::vector<cLevelResultsUI::cObjective> gObjectives;
std::vector<cLevelResultsUI::cObjective> TestObjectives() { return gObjectives; }

cLevelResultsUI::cObjective Objective(uint32_t id, const char* name, std::array<int32_t, 4> states,
                                      bool hidden = false, bool shared = false, bool defined = true)
{
    cLevelResultsUI::cObjective objective;
    objective.mId = id;
    objective.mDefined = defined;
    objective.mHidden = hidden;
    objective.mShared = shared;
    objective.mName = name;
    const std::string text = std::string("text of ") + name;
    // Widens the text character by character, which is right for the plain ASCII names used here.
    // The four states are one column for each player index.
    objective.mText.assign(text.begin(), text.end());
    std::copy(states.begin(), states.end(), objective.mStates);
    return objective;
}

class LevelResultsUITest : public cScreenFixture
{
protected:
    void SetUp() override
    {
        cScreenFixture::SetUp();
        FlashKit::cMovieFixture movie;
        movie.mFile = "PlanetResults.swf";
        for (const char* clip : {"victoryLossHdr", "threatLvl", "timeCompleted", "dnaCollected"})
            movie.mClips.push_back({clip});
        mKit.RegisterMovie(movie);
        // The tuning is shared by the whole process, so the old value is kept for TearDown. With
        // five steps to a major level the expected threat texts can be worked out by hand.
        mSteps = Gameplay::GetGameplayTuning().mDifficultyStepsPerMajor;
        Gameplay::GetGameplayTuning().mDifficultyStepsPerMajor = 5;
        gObjectives.clear();
        cLevelResultsUI::SetObjectiveSource(&TestObjectives);
        mNeighbours.mClient.mLocalIndex = 1;
        // Slot 0 holds player index 2, slot 1 player index 1; slots 2 and 3 have no player.
        AddPlayer(2, 702, 1, "ann");
        AddPlayer(1, 701, 1, "bob");
        mRecord.U32(4, 6);
        const int32_t dna[4] = {10, 20, 30, 40};
        // One DNA amount for each player index. The local player has index 1 and therefore gets
        // 20.
        for (uint32_t i = 0; i < 4; ++i)
        {
            mRecord.U32(8 + 4 * i, uint32_t(dna[i]));
            mRecord.U32(24 + 4 * i, 100 + i);
        }
        mRecord.Player(40, 0, 2, 3, 10.5f, 4.25f, 1.0f, 7.0f);
        mRecord.Player(40, 1, 1, 9, 99.125f, 0.5f, 2.5f, 8.0f);
        // Index 9 belongs to no player, so slots 2 and 3 must not produce a row.
        mRecord.Player(40, 2, 9, 0, 0, 0, 0, 0);
        mRecord.Player(40, 3, 9, 0, 0, 0, 0, 0);
        // The second block repeats the players with larger numbers, so a row filled from the wrong
        // block shows at once. The first block feeds FillPlayerResults and the second
        // FillPlanetResults.
        mRecord.Player(160, 0, 2, 30, 110.5f, 14.25f, 11.0f, 17.0f);
        mRecord.Player(160, 1, 1, 90, 199.125f, 10.5f, 12.5f, 18.0f);
        mRecord.U32(152, 125);
        mScreen = cLevelResultsUI::Create();
        ASSERT_NE(mScreen, nullptr);
    }
    void TearDown() override
    {
        cLevelResultsUI::Destroy(mScreen);
        EXPECT_TRUE(mManager.mScreens.empty());
        // Null puts the game's own objective source back; the test with the tracker relies on the
        // same call.
        cLevelResultsUI::SetObjectiveSource(nullptr);
        Gameplay::GetGameplayTuning().mDifficultyStepsPerMajor = mSteps;
        cScreenFixture::TearDown();
    }
    void ShowAndRequest()
    {
        ASSERT_TRUE(cLevelResultsUI::SetResults(mScreen, mRecord.mBytes.data(), mRecord.mBytes.size()));
        mScreen->SetVisible(true);
        // Cleared after showing, so that the log holds just what the request wrote. The record has
        // to be in place before the request, as the page is filled from it.
        mKit.ClearLog();
        mKit.CallFromMovie("RequestLevelResults", {});
    }
    std::string Text(const char* child) const
    {
        return mKit.ReadMember(std::string("HarloLevelResults/") + child, "text").Text();
    }

    cRecordBuilder mRecord;
    uint32_t mSteps = 0;
    cLevelResultsUI* mScreen = nullptr;
};

// A name source put in place names the rows; null puts the online platform's names back. The
// screen has its page once the movie asked for it, and not again until it is next shown.
std::string NameByAccount(uint64_t accountId) { return "player " + std::to_string(accountId); }

TEST_F(LevelResultsUITest, TheRowsTakeTheNameSourcesNamesAndThePageIsFilledOncePerShow)
{
    cLevelResultsUI::SetNameSource(&NameByAccount);
    ASSERT_TRUE(cLevelResultsUI::SetResults(mScreen, mRecord.mBytes.data(), mRecord.mBytes.size()));
    mScreen->SetVisible(true);
    EXPECT_FALSE(mScreen->IsFilled()) << "shown, not yet asked for its page";
    mKit.ClearLog();
    mKit.CallFromMovie("RequestLevelResults", {});
    EXPECT_TRUE(mScreen->IsFilled());
    const std::vector<std::string> rows = Invokes("FillPlayerResults");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("FillPlayerResults(\"player 702\""), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("FillPlayerResults(\"player 701\""), std::string::npos) << rows[1];
    // The source stays in place beyond this test unless it is removed here, since TearDown does
    // not do it. The rows filled after this use the name "ann" again.
    cLevelResultsUI::SetNameSource(nullptr);
    mScreen->SetVisible(false);
    EXPECT_FALSE(mScreen->IsFilled());
    mScreen->SetVisible(true);
    EXPECT_FALSE(mScreen->IsFilled()) << "shown again: its page comes again";
    mKit.ClearLog();
    mKit.CallFromMovie("RequestLevelResults", {});
    EXPECT_NE(Invokes("FillPlayerResults")[0].find("FillPlayerResults(\"ann\""), std::string::npos);
}

TEST_F(LevelResultsUITest, ThreatLevelAndTimeTexts)
{
    // With five steps to a major level, 5 is the last step of level 1 and 6 is the first step of
    // level 2. Difficulty 0 gives level 0 with step 5, because a remainder of 0 reads as 5. The
    // time is minutes and seconds with two digits each: 125 is 2 * 60 + 5, so 02:05.
    const struct
    {
        uint32_t mDifficulty;
        int32_t mSeconds;
        const char* mThreat;
        const char* mTime;
    } kCases[] = {
        {5, 125, "u\"4d666259:09bb55cc 1 5\"", "u\"4d666259:08d9bc7b 02:05\""},
        {6, 0, "u\"4d666259:09bb55cc 2 1\"", "u\"4d666259:08d9bc7b 00:00\""},
        {0, 59, "u\"4d666259:09bb55cc 0 5\"", "u\"4d666259:08d9bc7b 00:59\""},
    };
    for (const auto& c : kCases)
    {
        mRecord.U32(4, c.mDifficulty);
        mRecord.U32(152, uint32_t(c.mSeconds));
        ShowAndRequest();
        EXPECT_EQ(Text("threatLvl"), c.mThreat) << c.mDifficulty;
        EXPECT_EQ(Text("timeCompleted"), c.mTime) << c.mSeconds;
        // The page is filled once per show, so without hiding the screen the next row would still
        // see the old texts.
        mScreen->SetVisible(false);
    }
}

TEST_F(LevelResultsUITest, TheTelemetryAndThePageUseTheLocalPlayersValues)
{
    // The local player reads column 1, so "kill" gives 4 and "save" gives 2, while the shared
    // objective reads column 0 and gives 3. The hidden and the undefined ones are skipped without
    // using a slot, and "fourth" finds the three slots taken.
    gObjectives = {Objective(1, "kill", {1, 4, 1, 1}), Objective(2, "hidden", {2, 2, 2, 2}, true),
                   Objective(3, "undefined", {3, 3, 3, 3}, false, false, false),
                   Objective(4, "shared", {3, 1, 1, 1}, false, true), Objective(5, "save", {0, 2, 0, 0}),
                   Objective(6, "fourth", {4, 4, 4, 4})};
    ShowAndRequest();
    // These are the local player's values from the first block. The exact 99.125 is written with
    // two decimals as 99.12, the tie going to the even digit, while the movie gets the unrounded
    // number.
    EXPECT_EQ(mNeighbours.mWeb.mEvents,
              (std::vector<std::string>{"TARN_DNA_AWARDED dnax=20", "TARN_local_DNA_EARNED 20",
                                        "TARN_PVE_DMGDEALT data=99.12", "TARN_PVE_HEALDEALT data=2.50",
                                        "TARN_PVE_DMGTAKEN data=0.50", "TARN_PVE_KILLS data=9",
                                        "TARN_local_AFFIX kill=4&shared=3&save=2"}));
    EXPECT_EQ(Text("dnaCollected"), "u\"4d666259:08d9bc7f 20\"");
    EXPECT_EQ(Invokes("FillObjectiveData"),
              (std::vector<std::string>{"HarloLevelResults#movie.FillObjectiveData(0, 4, u\"text of kill\")",
                                        "HarloLevelResults#movie.FillObjectiveData(1, 3, u\"text of shared\")",
                                        "HarloLevelResults#movie.FillObjectiveData(2, 2, u\"text of save\")"}));
    // The rows follow the slots of the record, not the player indices: index 2 is in slot 0, so
    // "ann" comes first.
    EXPECT_EQ(Invokes("FillPlayerResults"),
              (std::vector<std::string>{
                  "HarloLevelResults#movie.FillPlayerResults(\"ann\", \"0x011c0c59!0x1b712ab3.png\", [1, 1, 1, 10.5, 4.25, 1, 7])",
                  "HarloLevelResults#movie.FillPlayerResults(\"bob\", \"0x011c0c59!0x1b712ab3.png\", [1, 1, 1, 99.125, 0.5, 2.5, 8])"}));
    EXPECT_EQ(Invokes("FillPlanetResults"),
              (std::vector<std::string>{
                  "HarloLevelResults#movie.FillPlanetResults(\"ann\", \"0x011c0c59!0x1b712ab3.png\", [1, 1, 1, 110.5, 14.25, 11, 17])",
                  "HarloLevelResults#movie.FillPlanetResults(\"bob\", \"0x011c0c59!0x1b712ab3.png\", [1, 1, 1, 199.125, 10.5, 12.5, 18])"}));
    EXPECT_EQ(mScreen->GetPlayerIds()[0], 702u);
    // A slot without a player reports account id 0.
    EXPECT_EQ(mScreen->GetPlayerIds()[2], 0u);
}

TEST_F(LevelResultsUITest, TheGamesRequiredObjectivesAreHiddenAndUseNoShownSlot)
{
    // The game's own objectives: their definitions in the global data, their states in the
    // client's tracker. Ids in increasing order: a required one first, then three others and
    // one without a definition.
    constexpr uint32_t kFirst = 0x7E5A0001;
    const struct
    {
        bool mDefined;
        bool mRequired;
        bool mGroup;
        int32_t mState;
    } kObjectives[] = {{true, true, false, 4}, {false, false, false, 3}, {true, false, false, 2},
                       {true, false, true, 3}, {true, false, false, 4}, {true, false, false, 2}};
    cObjectiveTracker tracker;
    for (uint32_t i = 0; i < std::size(kObjectives); ++i)
    {
        if (kObjectives[i].mDefined)
        {
            OV::objective* definition = OV::TarnGlobalData::GetOrCreateObjective(kFirst + i);
            ASSERT_NE(definition, nullptr);
            definition->mRequiredObjective = kObjectives[i].mRequired;
            definition->mGroupObjective = kObjectives[i].mGroup;
        }
        cTrackedObjective& entry = tracker.GetOrAddTrackedObjective(kFirst + i);
        // The other columns hold 1, a state that none of the expected rows has, so reading the
        // wrong column would be noticed.
        for (int32_t& state : entry.mStates)
            state = 1;
        // The local player is index 1; a group objective keeps its state in the first column.
        entry.mStates[kObjectives[i].mGroup ? 0 : 1] = kObjectives[i].mState;
    }
    mNeighbours.mClient.mpObjectives = &tracker;
    cLevelResultsUI::SetObjectiveSource(nullptr);
    ShowAndRequest();
    std::vector<std::string> states;
    // Cut off before the text argument, as this test is about slots and states. The first two
    // objectives, required and undefined, take no slot; the next three fill slots 0 to 2 with 2, 3
    // and 4, and the last one is left over.
    for (const std::string& call : Invokes("FillObjectiveData"))
        states.push_back(call.substr(0, call.find(", u\"")));
    EXPECT_EQ(states, (std::vector<std::string>{"HarloLevelResults#movie.FillObjectiveData(0, 2",
                                                "HarloLevelResults#movie.FillObjectiveData(1, 3",
                                                "HarloLevelResults#movie.FillObjectiveData(2, 4"}));
    mScreen->SetVisible(false);
    // The tracker is a local variable, so the client must let go of it before the test returns and
    // TearDown runs.
    mNeighbours.mClient.mpObjectives = nullptr;
}

TEST_F(LevelResultsUITest, ALocalIndexOutsideTheSlotsReadsZeroAndSkipsThePlayersTelemetry)
{
    // The record has four player slots, so 7 is out of range. The amount then reads 0 and no event
    // is sent, yet the page is still filled.
    mNeighbours.mClient.mLocalIndex = 7;
    ShowAndRequest();
    EXPECT_TRUE(mNeighbours.mWeb.mEvents.empty());
    EXPECT_EQ(Text("dnaCollected"), "u\"4d666259:08d9bc7f 0\"");
}

TEST_F(LevelResultsUITest, RecordsOfAnotherSizeAreRefused)
{
    EXPECT_FALSE(cLevelResultsUI::SetResults(mScreen, mRecord.mBytes.data(), 259));
    mRecord.mBytes.push_back(0);
    EXPECT_FALSE(cLevelResultsUI::SetResults(mScreen, mRecord.mBytes.data(), 261));
    // The size is right this time, so it is the null screen that is refused. None of the refused
    // calls may send telemetry.
    EXPECT_FALSE(cLevelResultsUI::SetResults(nullptr, mRecord.mBytes.data(), 260));
    EXPECT_TRUE(mNeighbours.mWeb.mEvents.empty());
}

TEST_F(LevelResultsUITest, ContinueWhileNotLoadedWaitsForTheNextLoad)
{
    FlashKit::cMovieFixture slow;
    slow.mFile = "PlanetResults.swf";
    slow.mCompletion = FlashKit::eLoadCompletion::kNextAdvance;
    // Registered under the same file name as in SetUp, this movie takes the place of the one that
    // loads at once. Loading now ends at the next Advance, which leaves a moment in which the
    // screen is visible but not loaded.
    mKit.RegisterMovie(slow);
    mScreen->SetVisible(true);
    mKit.CallFromMovie("OnContinueClicked", {});
    // The click is remembered but not acted on while the movie is loading. After Advance the same
    // call closes the screen without a second click.
    cLevelResultsUI::UpdateContinue(mScreen);
    EXPECT_TRUE(mScreen->IsVisible());
    mKit.Advance();
    ASSERT_TRUE(mScreen->IsLoaded());
    cLevelResultsUI::UpdateContinue(mScreen);
    EXPECT_FALSE(mScreen->IsVisible());
    EXPECT_FALSE(mKit.IsMovieLoaded(cLevelResultsUI::kMovieName));
    EXPECT_EQ(mNeighbours.mWeb.mEvents, (std::vector<std::string>{"TARN_local_UI_TIME_STOP",
                                                                  "TARN_local_UI_TIME_START TARN_UI_TIME_RESULTS"}));
}

} // namespace

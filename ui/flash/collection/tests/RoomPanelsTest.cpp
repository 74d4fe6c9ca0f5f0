/*
 * Drives the collection room's squad picker, room controls and agent panel without drawing them,
 * and checks what passes between each panel and its Flash movie. A test fills the account's
 * catalogues, loads a panel, then either calls the panel's own methods or fires a movie callback
 * through mKit.CallFromMovie. Results are read back as the panel's request and selection fields,
 * or as the logged text of its calls into the movie. The catalogues are filled before Load(),
 * because the lists and counts are sent from there. The panels reach their data through global
 * service pointers, which SetUp() aims at the fixture's fakes.
 */
#include "ui/flash/collection/RoomControlsMovie.h"
#include "ui/flash/collection/tests/support/ShellNewPlayerSteps.h"
#include "ui/flash/collection/SquadControlsMovie.h"

#include "data/descriptors/tables/SpaceshipTuning.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include <cmath>

namespace {

using namespace Collection;
using FlashKit::cLoggedValue;

// The texts of the room's tables: the gear score, the agent's three count texts.
bool RoomTexts(uint32_t table, uint32_t id, std::u16string& text)
{
    // Names between tildes are places for values: "GS ~gearScore~" reaches the movie as "GS 10",
    // and "~numCollected~ of ~numTotal~" as "007 of 042". An id not listed here returns false and
    // leaves the text untouched.
    if (table == 0x5D39BDBB && id == 0x0B5A9E48)
        text = u"GS ~gearScore~";
    else if (table == kCollectionTable && id == 0x0B615594)
        text = u"~numCollected~ of ~numTotal~";
    else if (table == kCollectionTable && id == 0x0B615595)
        text = u"unlocks";
    else if (table == kCollectionTable && id == 0x0A4B15D8)
        text = u"level";
    else
        return false;
    return true;
}

// The curve of the gear score: the rating it was given, times 10.
class cRecordingCurve final : public IGameplayData
{
public:
    float RatingToLevel(float rating) override
    {
        // Keeping the input lets a test check the rating itself, and not just the level made from
        // it: 1.0 is recorded and 10 goes out as "GS 10".
        mRatings.push_back(rating);
        return rating * 10.0f;
    }
    uint32_t GetLevelsPerChainStep() override { return kDefaultLevelsPerChainStep; }
    bool BuildLootItemInfo(const cLootDescription&, cLootItemInfo&) override { return false; }
    std::vector<float> mRatings;
};

class RoomPanelsTest : public cScreenFixture
{
protected:
    void SetUp() override
    {
        cScreenFixture::SetUp();
        SetFrontEndTextSource(&RoomTexts);
        // A panel that plays another movie needs its file added here, ahead of the
        // RegisterMovies() call.
        for (const char* file : {"Collection_SquadControls.swf", "Collection_Controls.swf", "Collection_Agent.swf"})
            mMovies[file].mFile = file;
        RegisterMovies();
        mSavedGame = gNeighbourServices.mGameClient;
        // The global now points into this fixture, and gtest builds a new fixture for each test.
        // TearDown() must therefore put the saved pointer back, or it would dangle once this test
        // ends.
        gNeighbourServices.mGameClient = &mNeighbours.mClient;
        gFlashScreenServices.mGameplay = &mCurve;
    }
    void TearDown() override
    {
        gNeighbourServices.mGameClient = mSavedGame;
        cScreenFixture::TearDown();
    }
    cTarnAccountCatalogs& Catalogs() { return mNeighbours.mClient.mCatalogs; }
    // Appends to the PvP or PvE list, so the order of calls is the order in which the movie
    // receives the squads. A creature id left at 0 is an empty slot.
    AccountDeck& AddSquad(bool pvp, int32_t id, const char16_t* name, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0)
    {
        auto& list = pvp ? Catalogs().mPvpSquads : Catalogs().mPveSquads;
        AccountDeck& squad = list.emplace_back();
        squad.mDeckId = id;
        squad.mIsPvp = pvp;
        squad.mLocked = 0;
        squad.mName.SetText(name, true);
        squad.mCreatures[0] = a;
        squad.mCreatures[1] = b;
        squad.mCreatures[2] = c;
        return squad;
    }

    cRecordingCurve mCurve;
    IGameClient* mSavedGame = nullptr;
    cShellNewPlayerSteps mNewPlayer;
};

TEST_F(RoomPanelsTest, TheSquadListsSendThreeSquadsEachAndTheInitialOne)
{
    // Four PvE squads: only the first three fit the movie's nine values.
    AddSquad(false, 11, u"A");
    AddSquad(false, 12, u"B");
    AddSquad(false, 13, u"C");
    AddSquad(false, 14, u"D");
    AddSquad(true, 21, u"P");
    // The default is the second squad on purpose: SetInitialSquad(12) then proves that the
    // account's choice was sent and not simply the first of the list.
    Catalogs().mAccount.mDefaultDeckPveId = 12;
    cSquadControlsMovie controls;
    const float anchor[3] = {1, 2, 3};
    controls.Load(anchor);
    EXPECT_EQ(Invokes("SetPvESquads"),
              std::vector<std::string>{"CollectionSquadControls#movie.SetPvESquads(11, u\"A\", u\"GS 10\", 12, u\"B\", "
                                       "u\"GS 10\", 13, u\"C\", u\"GS 10\")"});
    // Each squad takes three values: id, name and gear score. One squad fills three of the nine,
    // and the other six go out as undefined.
    EXPECT_EQ(Invokes("SetPvPSquads"),
              std::vector<std::string>{"CollectionSquadControls#movie.SetPvPSquads(21, u\"P\", u\"GS 10\", undefined, "
                                       "undefined, undefined, undefined, undefined, undefined)"});
    EXPECT_EQ(Invokes("SetInitialSquad"), std::vector<std::string>{"CollectionSquadControls#movie.SetInitialSquad(12)"});
    // An empty squad counts three members of 300: a rating of 900 / 900.
    ASSERT_FALSE(mCurve.mRatings.empty());
    EXPECT_NEAR(mCurve.mRatings[0], 1.0f, 1e-5f);
    controls.Unload();
    EXPECT_FALSE(mUI.IsRegistered(cSquadControlsMovie::kSelectCallback));
}

TEST_F(RoomPanelsTest, ASelectionMustNameASquad)
{
    AddSquad(false, 11, u"A");
    AddSquad(true, 21, u"P");
    Catalogs().mAccount.mDefaultDeckPveId = 11;
    cSquadControlsMovie controls;
    const float anchor[3] = {};
    controls.Load(anchor);
    // The cases run in order on one panel, so a refused value must leave the selection of the case
    // before. 20.6 rounds to 21, a PvP squad; 99 names no squad and "11" is a string, so 21 stays;
    // 11.2 rounds to 11, and NaN leaves that in place.
    struct Case
    {
        cLoggedValue value;
        int32_t selected;
    } cases[] = {{cLoggedValue::Number(20.6), 21}, {cLoggedValue::Number(99), 21}, {cLoggedValue::String("11"), 21},
                 {cLoggedValue::Number(11.2), 11}, {cLoggedValue::Number(std::nan("")), 11}};
    for (const Case& c : cases) {
        mKit.CallFromMovie(cSquadControlsMovie::kSelectCallback, {c.value});
        EXPECT_EQ(controls.mSelectedSquadId, c.selected) << c.value.Text();
    }
    // The score is sent for the squad now selected, which the last accepted case left at 11.
    controls.UpdateSquadGS();
    EXPECT_EQ(Invokes("UpdateSquadGS"),
              std::vector<std::string>{"CollectionSquadControls#movie.UpdateSquadGS(11, u\"GS 10\")"});
    controls.Unload();
}

TEST_F(RoomPanelsTest, DisabledIsSentOncePerChangeAndTheClipFollowsTheTuning)
{
    AddSquad(false, 11, u"A");
    cSquadControlsMovie controls;
    const float anchor[3] = {1, 2, 3};
    controls.Load(anchor);
    OV::SpaceshipTuning tuning{};
    tuning.mSquad_controls_offset = {1, 1, 1};
    tuning.mSquad_controls_scale = 1;
    // Six updates give two calls: the first false matches the state after loading, and the repeats
    // change nothing.
    for (bool disabled : {false, true, true, true, false, false})
        controls.Update(disabled, &tuning);
    EXPECT_EQ(Invokes("SetDisabled"), (std::vector<std::string>{"CollectionSquadControls#movie.SetDisabled(true)",
                                                                 "CollectionSquadControls#movie.SetDisabled(false)"}));
    // A changed offset moves the clip at the next frame: (1, 2, 3) + (0, 0, 10), times 20.
    tuning.mSquad_controls_offset = {0, 0, 10};
    controls.Update(false, &tuning);
    float m[16];
    ASSERT_TRUE(mKit.GetMatrix("CollectionSquadControls", m));
    // Elements 12 to 14 are the translation: 1 x 20, 2 x 20 and (3 + 10) x 20 = 260. The scale of
    // 1 leaves 0.05 in m[0].
    EXPECT_NEAR(m[12], 20.0f, 1e-4f);
    EXPECT_NEAR(m[13], 40.0f, 1e-4f);
    EXPECT_NEAR(m[14], 260.0f, 1e-4f);
    EXPECT_NEAR(m[0], 0.05f, 1e-6f);
    controls.Unload();
}

TEST_F(RoomPanelsTest, RoomControlsTakeOnlyRequestsInRange)
{
    cRoomControlsMovie controls;
    controls.Load();
    const char* filter = "CollectionRoomControls.OnFilterButtonClicked";
    const char* arrow = "CollectionRoomControls.OnArrowButtonClicked";
    // As these cases also run in order, a refused value shows as the previous kind: 1.4 rounds to
    // 1, then 7 and -1 are out of range and 1 stays. 5.6 rounds to 6, the highest kind taken here,
    // and a boolean is not read as a number.
    struct Case
    {
        cLoggedValue value;
        int32_t kind;
    } kinds[] = {{cLoggedValue::Number(1.4), 1}, {cLoggedValue::Number(7), 1},  {cLoggedValue::Number(-1), 1},
                 {cLoggedValue::Number(5.6), 6}, {cLoggedValue::Boolean(true), 6}, {cLoggedValue::Number(0), 0}};
    for (const Case& c : kinds) {
        mKit.CallFromMovie(filter, {c.value});
        EXPECT_EQ(controls.mRequestedFilterKind, c.kind) << c.value.Text();
    }
    // The button's index is not the request's number: 0 gives 3, 1 gives 1, 2 gives 2 and 3 gives
    // 4. -0.4 rounds to 0 and so gives 3.
    Case arrows[] = {{cLoggedValue::Number(0), 3}, {cLoggedValue::Number(1), 1}, {cLoggedValue::Number(2), 2},
                     {cLoggedValue::Number(3), 4}, {cLoggedValue::Number(4), 4}, {cLoggedValue::Number(-0.4), 3}};
    for (const Case& c : arrows) {
        mKit.CallFromMovie(arrow, {c.value, cLoggedValue::Boolean(false)});
        EXPECT_EQ(controls.mArrowRequest, c.kind) << c.value.Text();
    }
    mKit.CallFromMovie("CollectionRoomControls.OnShowLockedClicked", {cLoggedValue::Boolean(false)});
    EXPECT_FALSE(controls.mRequestedShowLocked);
    // The reverse of the filter's rule: here a number is not taken for a boolean, so the earlier
    // false stays.
    mKit.CallFromMovie("CollectionRoomControls.OnShowLockedClicked", {cLoggedValue::Number(1)});
    EXPECT_FALSE(controls.mRequestedShowLocked);
    controls.Unload();
}

TEST_F(RoomPanelsTest, ArrowsFollowTheListEnds)
{
    cRoomControlsMovie controls;
    controls.Load();
    // The first frame at the start disables the back arrows (and drops any request).
    controls.UpdateArrows(true, false);
    // A held forward request stays until the end is reached, which cancels it.
    mKit.CallFromMovie("CollectionRoomControls.OnArrowButtonClicked",
                       {cLoggedValue::Number(2), cLoggedValue::Boolean(false)});
    controls.UpdateArrows(true, false);
    EXPECT_EQ(controls.mArrowRequest, 2);
    controls.UpdateArrows(false, false);
    controls.UpdateArrows(false, true);
    EXPECT_EQ(controls.mArrowRequest, 0);
    controls.UpdateArrows(false, true);
    // The start of the list governs the "down" arrows and its end the "up" arrows. Only changes
    // are sent: false on the first frame, true on leaving the start, and nothing for the repeated
    // frames.
    EXPECT_EQ(Invokes("SetDownArrowsEnabled"),
              (std::vector<std::string>{"CollectionRoomControls#movie.SetDownArrowsEnabled(false)",
                                        "CollectionRoomControls#movie.SetDownArrowsEnabled(true)"}));
    EXPECT_EQ(Invokes("SetUpArrowsEnabled"),
              std::vector<std::string>{"CollectionRoomControls#movie.SetUpArrowsEnabled(false)"});
    // A click acts once.
    mKit.CallFromMovie("CollectionRoomControls.OnArrowButtonClicked",
                       {cLoggedValue::Number(1), cLoggedValue::Boolean(true)});
    EXPECT_EQ(controls.mArrowRequest, 1);
    // Neither end is reached here, so it is the true passed with the click that clears the request
    // after one frame. The request held above, sent with false, outlived such a frame.
    controls.UpdateArrows(false, false);
    EXPECT_EQ(controls.mArrowRequest, 0);
    controls.Unload();
}

TEST_F(RoomPanelsTest, CountsAreWrittenWithThreeDigits)
{
    // Ids 500 to 541 make 42 entries, of which the first seven are owned.
    for (uint32_t i = 0; i < 42; ++i)
        Catalogs().FindCachedEntry(500 + i).mOwned = i < 7;
    Catalogs().mAccount.mCreatureRewards = 2;
    Catalogs().mAccount.mLevel = 9;
    cRoomControlsMovie controls;
    controls.Load();
    // The controls receive plain numbers; the padding to three digits appears only in the agent's
    // text below.
    EXPECT_EQ(Invokes("SetQuantityText"),
              std::vector<std::string>{"CollectionRoomControls#movie.SetQuantityText(7, 42)"});
    cAgentMovie agent;
    agent.Load();
    EXPECT_EQ(Invokes("InitData_Default"),
              std::vector<std::string>{
                  "CollectionRoomAgent#movie.InitData_Default(u\"007 of 042\", u\"unlocks\", true, u\"level\")"});
    controls.Unload();
    agent.Unload();
}

TEST_F(RoomPanelsTest, PanelsPlayIntroAndOutroOnChanges)
{
    cAgentMovie agent;
    agent.SetShown(false); // not loaded: nothing, the state stays
    EXPECT_TRUE(agent.mShown);
    agent.Load();
    // Five calls play three clips, as asking for the state already held plays nothing.
    for (bool show : {false, false, true, true, false})
        agent.SetShown(show);
    EXPECT_EQ(mKit.FramesPlayed("CollectionRoomAgent"), (std::vector<std::string>{"outro", "intro", "outro"}));
    AccountCreature creature;
    creature.mCreatureType = 2;
    creature.mCreatureClass = 1;
    creature.mSortKey = 3;
    creature.mDisplayName = u"Toad";
    Catalogs().mAccount.mLevel = 3;
    agent.UpdateRollover(&creature, 17);
    agent.UpdateRollover(nullptr, 0);
    EXPECT_EQ(Invokes("ShowRollover"),
              std::vector<std::string>{
                  "CollectionRoomAgent#movie.ShowRollover(17, 2, 1, true, true, false, u\"Toad\", u\"\")"});
    // Only the null creature hides the rollover; showing one sends no hide first.
    EXPECT_EQ(Invokes("HideRollover").size(), 1u);
    agent.Unload();
}

} // namespace

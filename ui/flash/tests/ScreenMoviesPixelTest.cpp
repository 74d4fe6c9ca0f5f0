// The dialog box and the rewards dialog on the data folder's movies, drawn by the game's Flash
// renderer on the Vulkan back end and answered with the mouse through the Flash UI: the screens'
// real game sides show them and hear their buttons.

#include "ui/flash/host/tests/support/MoviePixelFixture.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/arena/ArenaLobbyUI.h"
#include "ui/flash/arena/ArenaResultsUI.h"
#include "ui/flash/cashout/CashOutUI.h"
#include "ui/flash/screens/DialogBoxUI.h"
#include "ui/flash/screens/LevelResultsUI.h"
#include "ui/flash/screens/OptionsUI.h"
#include "ui/flash/screens/PartyUI.h"
#include "ui/flash/screens/RewardsUI.h"
#include "ui/flash/screens/TarnSettings.h"
#include "ui/flash/screens/TextAlerts.h"
#include "ui/flash/tests/support/ScreenFakes.h"

#include "app/kernel/FrontEndText.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "client/account/TarnAccountCatalogs.h"
#include "simulator/core/SimPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace MoviePixels;
using FlashKit::cLoggedValue;
using FlashKit::cMoviePlayer;

bool AnyText(uint32_t, uint32_t, std::u16string& text)
{
    text = u"New reward";
    return true;
}

class cScreenMoviesPixelTest : public cMoviePixelFixture
{
protected:
    void SetUp() override
    {
        cMoviePixelFixture::SetUp();
        SetFrontEndTextSource(&AnyText);
        mManager.mpUI = &mUI;
        mSavedServices = gFlashScreenServices;
        gFlashScreenServices.mGameUI = &mManager;
    }
    void TearDown() override
    {
        gFlashScreenServices = mSavedServices;
        SetFrontEndTextSource(nullptr);
        cMoviePixelFixture::TearDown();
    }
    // The end-of-level page of "ann" (player index 2, the local player) alone in the level: the
    // 260-byte record's slot 0 of the level block (at 40) and of the planet block (at 160) is
    // player index 2; the other slots name no player.
    void ShowAloneInTheLevel(cLevelResultsUI& screen)
    {
        cFakeClientSimulator::Player player;
        player.mIndex = 2;
        player.mUserId = 702;
        mNeighbours.mSimulator.mPlayers.push_back(player);
        mNeighbours.mPlatform.AddUser(702, "ann");
        mNeighbours.mClient.mLocalIndex = 2;
        std::vector<uint8_t> record(260, 0);
        for (const size_t block : {size_t(40), size_t(160)})
            for (uint32_t slot = 0; slot < 4; ++slot)
                record[block + 25 * slot] = slot == 0 ? 2 : 9;
        ASSERT_TRUE(cLevelResultsUI::SetResults(&screen, record.data(), record.size()));
        screen.SetVisible(true);
    }

    cFakeNeighbours mNeighbours;
    cRecordingGameUIManager mManager;
    cFlashScreenServices mSavedServices;
};

struct cAnswer
{
    int32_t mResult = -1;
    int32_t mCalls = 0;
};

void Answered(void* userData, int32_t result)
{
    auto* answer = static_cast<cAnswer*>(userData);
    answer->mResult = result;
    ++answer->mCalls;
}

// A YES / NO dialog (button set 1): the level dims under the panel, NO lights under the mouse and
// its press answers 2, which closes the dialog.
TEST_F(cScreenMoviesPixelTest, TheDialogBoxShowsItsButtonsAndAnswersWithThePressedOne)
{
    cDialogBoxUI dialog(mUI);
    cAnswer answer;
    dialog.ShowDialog(u"Leave the match?", u"Your progress in this level is lost.", 1, false, true, &Answered,
                      &answer);
    ASSERT_TRUE(dialog.IsLoaded());
    const std::vector<uint32_t> shown = Frame("dialog.ppm");
    // The shade, 80000000 over the 303030 ground: 48 x (1 - 128/255) = 23.9 a channel.
    EXPECT_TRUE(Near(At(shown, 100, 100), 0x181818)) << std::hex << At(shown, 100, 100);
    // The panel (262, 259)-(762, 509): 141C28 inside its border.
    EXPECT_EQ(At(shown, 300, 420), 0x141C28u);
    // Two 140-wide buttons centred on the row at y 450-490: YES from x 362, NO from x 522;
    // no third button at x 272-412 beyond them.
    EXPECT_EQ(At(shown, 380, 486), 0x203048u);
    EXPECT_EQ(At(shown, 540, 486), 0x203048u);
    EXPECT_EQ(At(shown, 300, 486), 0x141C28u);
    // The title's gold and the text's white ink.
    uint32_t gold = 0, white = 0;
    for (uint32_t y = 272; y < 302; y += 2)
        for (uint32_t x = 272; x < 752; x += 2)
            gold += Red(At(shown, x, y)) > 200 && Blue(At(shown, x, y)) < 120 ? 1u : 0u;
    for (uint32_t y = 312; y < 442; y += 2)
        for (uint32_t x = 282; x < 742; x += 2)
            white += Blue(At(shown, x, y)) > 200 && Red(At(shown, x, y)) > 200 ? 1u : 0u;
    EXPECT_GT(gold, 20u);
    EXPECT_GT(white, 20u);

    // Under the mouse NO takes its over state, 304868; YES stays up.
    mUI.OnMouseMove(0, 590 / 2, 480 / 2, 0);
    const std::vector<uint32_t> over = Frame("dialog_over.ppm");
    EXPECT_EQ(At(over, 540, 486), 0x304868u);
    EXPECT_EQ(At(over, 380, 486), 0x203048u);
    EXPECT_EQ(answer.mCalls, 0);
    Click(590, 480);
    EXPECT_EQ(answer.mCalls, 1);
    EXPECT_EQ(answer.mResult, 2);
    EXPECT_FALSE(dialog.IsShown());
    const std::vector<uint32_t> closed = Frame("dialog_closed.ppm");
    EXPECT_EQ(At(closed, 100, 100), 0x303030u);
    EXPECT_EQ(At(closed, 300, 420), 0x303030u);
}

// The rewards since level 4 of a level-6 account, newest first, one mark a reward in its kind's
// colour; the close button fades the dialog out and the game unloads it.
TEST_F(cScreenMoviesPixelTest, TheRewardsDialogListsTheNewRewardsAndFadesOutWhenClosed)
{
    cTarnAccountCatalogs& catalogs = mNeighbours.mClient.mCatalogs;
    catalogs.mAccount.mLevel = 6;
    catalogs.mLastRewardsLevel = 4;
    const struct
    {
        uint32_t mKey;
        int32_t mLevel;
        int32_t mType;
    } kHeroes[] = {{11, 5, 1}, {12, 6, 2}, {13, 6, 3}};
    for (const auto& hero : kHeroes)
    {
        AccountCreature& entry = catalogs.FindCachedEntry(hero.mKey);
        entry.mSortKey = hero.mLevel;
        entry.mCreatureType = hero.mType;
        entry.mDisplayName = u"Hero";
        catalogs.mHeroList.push_back(hero.mKey);
    }
    UpgradeEntry upgrade;
    upgrade.mLevel = 6;
    catalogs.mUnlocks.push_back(upgrade);
    WeaponEntry weapon;
    weapon.mItemLevel = 5;
    weapon.mName = u"Axe";
    catalogs.mWeapons.push_back(weapon);

    cRewardsUI rewards(mUI);
    rewards.SetVisible(true);
    ASSERT_TRUE(rewards.IsLoaded());
    const std::vector<uint32_t> shown = Frame("rewards.ppm");
    // Level 6 (the level, two heroes, the upgrade), then level 5 (the level, a hero, the weapon):
    // seven lines 28 apart from y 234 of the dialog at (292, 174), each a 12 x 12 mark at x 322.
    // The level's gold (0.94, 0.78, 0.25), a hero's blue (0.31, 0.56, 0.94), the upgrade's green
    // (0.25, 0.75, 0.38), the weapon's orange (0.88, 0.5, 0.13), all of 255.
    const uint32_t kGold = 0xF0C740, kBlue = 0x4F8FF0, kGreen = 0x40BF61, kOrange = 0xE08021;
    const uint32_t expected[7] = {kGold, kBlue, kBlue, kGreen, kGold, kBlue, kOrange};
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_TRUE(Near(At(shown, 328, 240 + 28 * i), expected[i]))
            << "line " << i + 1 << ": " << std::hex << At(shown, 328, 240 + 28 * i);
    // No eighth line: the panel's 141C28.
    EXPECT_EQ(At(shown, 328, 240 + 28 * 7), 0x141C28u);
    uint32_t lit = 0;
    for (uint32_t y = 234; y < 254; y += 2)
        for (uint32_t x = 344; x < 700; x += 2)
            lit += Green(At(shown, x, y)) > 200 ? 1u : 0u;
    EXPECT_GT(lit, 20u) << "the first line's text";

    // CLOSE at (442, 540)-(582, 580): ten frames of fade, then the game hears the end and
    // unloads the movie.
    Click(512, 560);
    EXPECT_TRUE(rewards.IsLoaded());
    for (int frame = 0; frame < 12; ++frame)
        Frame("rewards_closing.ppm");
    EXPECT_FALSE(rewards.IsLoaded());
    EXPECT_FALSE(mKit.IsMovieLoaded(cRewardsUI::kMovieName));
    EXPECT_EQ(At(Frame("rewards_closed.ppm"), 328, 240), 0x303030u);
}

std::map<uint64_t, cPartyUI::cMemberView> gMembers;
cPartyUI::cMemberView MemberView(uint64_t account) { return gMembers[account]; }

// Two members join the party panel: the first's card shows its creature at full health and a
// quarter of its mana; the second's at 40% health, one creature down, and its member
// disconnected. The kick button of the first asks for its kick.
TEST_F(cScreenMoviesPixelTest, ThePartyPanelShowsEachMembersCardAndKicksWithItsButton)
{
    mNeighbours.mClient.mCatalogs.mAccount.mNewPlayerProgress = 7000;
    cPartyUI::SetMemberSource(&MemberView);
    cPartyUI* panel = cPartyUI::Create();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->IsLoaded());
    cPartyUI::cMemberView& ann = gMembers[501];
    ann.mFound = ann.mHasCreatureObject = true;
    ann.mMana = 0.25;
    cPartyUI::cMemberView& bo = gMembers[502];
    bo.mFound = bo.mHasCreatureObject = bo.mDisconnected = true;
    bo.mHealth = 0.4;
    bo.mAliveCount = 2;
    panel->AddMember(501, u"ann");
    panel->AddMember(502, u"bo");
    panel->Update();
    const std::vector<uint32_t> shown = Frame("party.ppm");
    // The invite plate at (8, 88), shown while the player may invite: 203048.
    EXPECT_EQ(At(shown, 40, 100), 0x203048u);
    // The first card at (8, 120), the second 80 below at (8, 200); each health bar spans
    // x 68-204 at y 42-48 of its card, the mana bar at y 54-60. Bo's health at 40% (to x 122.4): 30C060, then its ground 0A0E16, under the offline shade
    // B0202020 over the card plate: plate E0101620 over 303030 is (20, 25, 34), and the
    // shade over the bars: 30C060 x 0.31 + 202020 x 0.69 = (37, 82, 52), 0A0E16 gives
    // (25, 26, 29).
    EXPECT_TRUE(Near(At(shown, 90, 244), 0x255234, 3)) << std::hex << At(shown, 90, 244);
    EXPECT_TRUE(Near(At(shown, 170, 244), 0x191A1D, 3)) << std::hex << At(shown, 170, 244);
    // Ann's card: health full, mana to x 102.
    EXPECT_EQ(At(shown, 90, 164), 0x30C060u);
    EXPECT_EQ(At(shown, 200, 164), 0x30C060u);
    EXPECT_EQ(At(shown, 90, 176), 0x3070E0u);
    EXPECT_EQ(At(shown, 120, 176), 0x0A0E16u);
    // No third card at y 280.
    EXPECT_EQ(At(shown, 100, 300), 0x303030u);
    // Ann's kick button at (188, 124)-(204, 140) calls the kick of her card's slot (heard here in
    // the panel's place).
    int32_t kicks = 0;
    mUI.RegisterCallback(&kicks, "HarloPartyMember0.KickFromParty",
                         [](void* handler, const char*, const FlashValue*, uint32_t) { ++*static_cast<int32_t*>(handler); });
    Click(196, 132);
    EXPECT_EQ(kicks, 1);
    mUI.UnregisterCallback("HarloPartyMember0.KickFromParty");
    cPartyUI::Destroy(panel);
    cPartyUI::SetMemberSource(nullptr);
}

std::vector<cLevelResultsUI::cObjective> gObjectives;
std::vector<cLevelResultsUI::cObjective> Objectives() { return gObjectives; }

// The end-of-level page of a player alone in the level: an objective done (state 4) and one lost
// (state 2), the player's row of the level and of the planet run; CONTINUE ends the page.
TEST_F(cScreenMoviesPixelTest, TheLevelResultsShowTheObjectivesAndThePlayersRowsAndContinueEndsThem)
{
    gObjectives.clear();
    for (const auto& [id, state] : {std::pair<uint32_t, int32_t>{1, 4}, {2, 2}})
    {
        cLevelResultsUI::cObjective objective;
        objective.mId = id;
        objective.mDefined = true;
        objective.mName = "objective" + std::to_string(id);
        objective.mText = u"An objective";
        std::fill(std::begin(objective.mStates), std::end(objective.mStates), state);
        gObjectives.push_back(objective);
    }
    cLevelResultsUI::SetObjectiveSource(&Objectives);
    cLevelResultsUI screen(mUI);
    ASSERT_NO_FATAL_FAILURE(ShowAloneInTheLevel(screen));
    const std::vector<uint32_t> shown = Frame("level_results.ppm");
    // Objective marks at x 192-204, y 210-222 and 24 below: green (0.19, 0.75, 0.38) and red
    // (0.88, 0.25, 0.25) of 255; no third objective.
    EXPECT_TRUE(Near(At(shown, 198, 216), 0x30BF61)) << std::hex << At(shown, 198, 216);
    EXPECT_TRUE(Near(At(shown, 198, 240), 0xE04040)) << std::hex << At(shown, 198, 240);
    EXPECT_EQ(At(shown, 198, 264), 0x141C28u);
    // The player's rows (y 310-330 and 430-450) on their 1C2433 ground; the second rows hidden.
    EXPECT_EQ(At(shown, 410, 320), 0x1C2433u);
    EXPECT_EQ(At(shown, 410, 440), 0x1C2433u);
    EXPECT_EQ(At(shown, 410, 342), 0x141C28u);
    EXPECT_GT(mKit.FindPlayer(cLevelResultsUI::kMovieName)->Text("levelRow0/nameText").size(), 0u);
    // Both tables head the figures they name, DEALT, TAKEN and HEALED (right-aligned in
    // 76-wide cells from row x 330, 430 and 530); the fourth figure, which has no name, keeps
    // its cell on the row but shows neither it nor a heading. So the row between the name and
    // the first named figure (row x 200-320) is bare ground, no figure's ink.
    const cMoviePlayer& page = *mKit.FindPlayer(cLevelResultsUI::kMovieName);
    for (const std::string table : {"levelHeads", "planetHeads"})
    {
        EXPECT_EQ(page.Text(table + "/dealtHead"), "DEALT");
        EXPECT_EQ(page.Text(table + "/takenHead"), "TAKEN");
        EXPECT_EQ(page.Text(table + "/healedHead"), "HEALED");
        EXPECT_EQ(page.Text(table + "/fourthHead"), "") << table;
        EXPECT_FALSE(page.GetProperty(table + "/fourthHead", "visible").mBool) << table;
    }
    for (const std::string row : {"levelRow0", "planetRow0"})
    {
        EXPECT_EQ(page.Text(row + "/fourthText"), "0") << "the figure reaches its row: " << row;
        EXPECT_FALSE(page.GetProperty(row + "/fourthText", "visible").mBool) << row;
        EXPECT_TRUE(page.GetProperty(row + "/dealtText", "visible").mBool) << row;
    }
    for (const uint32_t y : {312u, 320u, 328u, 432u, 440u, 448u})
        for (uint32_t x = 192 + 200; x < 192 + 320; x += 2)
            EXPECT_EQ(At(shown, x, y), 0x1C2433u) << x << "," << y;
    // CONTINUE at (432, 598)-(592, 638); the game acts on it in its next frame.
    Click(512, 618);
    cLevelResultsUI::UpdateContinue(&screen);
    EXPECT_FALSE(mKit.IsMovieLoaded(cLevelResultsUI::kMovieName));
    cLevelResultsUI::SetObjectiveSource(nullptr);
}

// The page filled again as the game fills it (a reset, a row of each table a player, the end):
// three players' rows, then one's, then two's. Each table shows as many rows as the last fill
// gave it, from its first (level rows at y 310, 332, 354 and 376, planet rows 120 below, each
// 20 high on its 1C2433 ground); the rows past them show the panel (141C28).
TEST_F(cScreenMoviesPixelTest, AFillOfFewerLevelResultsRowsHidesTheRowsItLeftOut)
{
    gObjectives.clear();
    cLevelResultsUI::SetObjectiveSource(&Objectives);
    cLevelResultsUI screen(mUI);
    ASSERT_NO_FATAL_FAILURE(ShowAloneInTheLevel(screen));
    Frame("level_results_loaded.ppm");
    cMoviePlayer* page = mKit.FindPlayer(cLevelResultsUI::kMovieName);
    ASSERT_NE(page, nullptr);
    const auto fill = [page](const std::vector<std::string>& names) {
        EXPECT_TRUE(page->Invoke("BeginResetData", {}));
        for (const std::string& name : names)
            for (const char* function : {"FillPlayerResults", "FillPlanetResults"})
            {
                std::vector<cLoggedValue> figures;
                for (const double figure : {1.0, 1.0, 1.0, 10.0, 4.0, 1.0, 7.0})
                    figures.push_back(cLoggedValue::Number(figure));
                EXPECT_TRUE(page->Invoke(function, {cLoggedValue::String(name), cLoggedValue::String("portrait.png"),
                                                    cLoggedValue::Array(figures)}));
            }
        EXPECT_TRUE(page->Invoke("EndResetData", {}));
    };
    const struct
    {
        std::vector<std::string> mNames;
        const char* mFile;
    } kFills[] = {{{"ann", "bob", "cat"}, "level_results_three.ppm"},
                  {{"ann"}, "level_results_one.ppm"},
                  {{"ann", "bob"}, "level_results_two.ppm"}};
    for (const auto& fillCase : kFills)
    {
        fill(fillCase.mNames);
        const std::vector<uint32_t> shown = Frame(fillCase.mFile);
        for (uint32_t row = 0; row < 4; ++row)
        {
            const bool filled = row < fillCase.mNames.size();
            for (const uint32_t top : {310u, 430u})
                EXPECT_EQ(At(shown, 410, top + 22 * row + 10), filled ? 0x1C2433u : 0x141C28u)
                    << fillCase.mFile << " row " << row << " at y " << top + 22 * row + 10;
            EXPECT_EQ(page->GetProperty("levelRow" + std::to_string(row), "visible").mBool, filled)
                << fillCase.mFile << " row " << row;
        }
        EXPECT_EQ(page->Text("levelRow0/nameText"), "ann") << fillCase.mFile;
        EXPECT_FALSE(page->GetProperty("planetRow0/fourthText", "visible").mBool) << fillCase.mFile;
    }
    cLevelResultsUI::SetObjectiveSource(nullptr);
}

// The arena results of a match of two rounds, one won by each team, for the team-2 player "ann":
// her row in team 2's table shows the totals; the ROUND 1 tab switches it to the round's two
// counts; ROUND 3, a round not played, is disabled (faded, deaf to the mouse).
TEST_F(cScreenMoviesPixelTest, TheArenaResultsShowTheTeamsTablesAndTheRoundTabs)
{
    std::vector<uint8_t> record = RecordFixture("arena_results.bin");
    ASSERT_EQ(record.size(), kArenaResultsRecordBytes);
    PutU32(record, 8, 1);
    PutU32(record, 12, 1);
    cFakeClientSimulator::Player player;
    player.mIndex = 3;
    player.mUserId = 503;
    player.mTeam = 2;
    mNeighbours.mSimulator.mPlayers.push_back(player);
    mNeighbours.mPlatform.AddUser(503, "ann");
    cSimPlayer local;
    local.mTeam = 2;
    mNeighbours.mClient.mpLocalPlayer = &local;
    cArenaResultsUI* screen = cArenaResultsUI::Create();
    ASSERT_NE(screen, nullptr);
    cArenaResultsUI::SetData(screen, record.data(), record.size());
    screen->SetVisible(true);
    const std::vector<uint32_t> shown = Frame("arena_results.ppm");
    const cMoviePlayer& movie = *mKit.FindPlayer(cArenaResultsUI::kMovieName);
    // Team 2's first row (y 414-434) on its 1C2433 ground; team 1 has no row (y 274-294).
    EXPECT_EQ(At(shown, 365, 424), 0x1C2433u);
    EXPECT_EQ(At(shown, 365, 284), 0x141C28u);
    EXPECT_EQ(movie.Text("team2Row0/nameText"), "ann");
    // The totals 5, 6, 100.5, 20.25, 7.5 and 1, rounded.
    const char* totals[6] = {"5", "6", "101", "20", "8", "1"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(movie.Text("team2Row0/value" + std::to_string(c)), totals[c]) << c;
    // The named figures show under their headings; the second count and the last figure, which
    // have no name, stay on the row hidden and under no heading.
    const char* heads[6] = {"KILLS", "", "DEALT", "TAKEN", "HEALED", ""};
    const bool named[6] = {true, false, true, true, true, false};
    for (int c = 0; c < 6; ++c)
    {
        const std::string column = std::to_string(c);
        EXPECT_EQ(movie.Text("team2Heads/head" + column), heads[c]) << c;
        EXPECT_EQ(movie.GetProperty("team2Heads/head" + column, "visible").mBool, named[c]) << c;
        EXPECT_EQ(movie.GetProperty("team2Row0/value" + column, "visible").mBool, named[c]) << c;
    }
    // The selected tab's gold bar under TOTAL (x 272-382, y 233-236).
    EXPECT_EQ(At(shown, 326, 234), 0xE0B030u);
    // ROUND 3 (x 644-754, y 208-236) faded: 1C2433 at 0.4 over 141C28 is (23, 31, 44).
    EXPECT_TRUE(Near(At(shown, 652, 230), 0x171F2C)) << std::hex << At(shown, 652, 230);
    Click(700, 222);
    EXPECT_EQ(movie.Text("team2Row0/value0"), "5") << "a disabled tab does nothing";
    // ROUND 1 (x 396-506): the round's counts 1 and 2, the other columns empty.
    Click(450, 222);
    const std::vector<uint32_t> round = Frame("arena_results_round.ppm");
    EXPECT_EQ(movie.Text("team2Row0/value0"), "1");
    EXPECT_EQ(movie.Text("team2Row0/value1"), "2");
    EXPECT_EQ(movie.Text("team2Row0/value2"), "");
    // The round's two counts show, under no heading.
    for (int c = 0; c < 6; ++c)
    {
        const std::string column = std::to_string(c);
        EXPECT_EQ(movie.Text("team2Heads/head" + column), "") << c;
        EXPECT_EQ(movie.GetProperty("team2Row0/value" + column, "visible").mBool, c < 2) << c;
    }
    EXPECT_EQ(At(round, 450, 234), 0xE0B030u);
    EXPECT_NE(At(round, 326, 234), 0xE0B030u);
    mNeighbours.mClient.mpLocalPlayer = nullptr;
    cArenaResultsUI::Destroy(screen);
}

// The arena lobby of a one-a-side match: ann on the player's side, bob ready on the other; the
// first squad complete (its creatures of kinds 1, 2 and 3) and chosen, the second missing a
// creature, no third. The incomplete squad takes no press; ACCEPT asks for the first.
TEST_F(cScreenMoviesPixelTest, TheArenaLobbyShowsBothSidesAndTheSquadsAndAcceptsTheChosenOne)
{
    cSimPlayer local;
    local.mTeam = 1;
    mNeighbours.mClient.mpLocalPlayer = &local;
    const struct
    {
        uint8_t mIndex;
        uint64_t mUserId;
        uint8_t mTeam;
        const char* mName;
        uint32_t mScore;
    } kPlayers[] = {{1, 501, 1, "ann", 40}, {2, 502, 2, "bob", 50}};
    for (const auto& p : kPlayers)
    {
        cFakeClientSimulator::Player player;
        player.mIndex = p.mIndex;
        player.mUserId = p.mUserId;
        player.mTeam = p.mTeam;
        player.mDeckScore = p.mScore;
        mNeighbours.mSimulator.mPlayers.push_back(player);
        mNeighbours.mPlatform.AddUser(p.mUserId, p.mName);
    }
    mNeighbours.mClient.SetSquads({{11, 12, 13}, {21, 22, 0}});
    auto& squads = mNeighbours.mClient.mCatalogs.mPveSquads;
    for (size_t i = 0; i < squads.size(); ++i)
        squads[i].mDeckId = int32_t(7 + i);
    squads[0].mName.SetText(u"Alpha", true);
    for (uint32_t key : {11u, 12u, 13u})
        mNeighbours.mClient.mCatalogs.FindCachedEntry(key).mCreatureType = int32_t(key - 10);
    mNeighbours.mClient.mCatalogs.mAccount.mDefaultDeckPveId = 99;
    const uint8_t flags[5] = {};
    cArenaLobbyUI* screen = cArenaLobbyUI::Create(flags, sizeof flags);
    ASSERT_NE(screen, nullptr);
    Frame("arena_lobby_loading.ppm");
    ASSERT_TRUE(screen->IsLoaded());
    mNeighbours.mSimulator.mPlayers[1].mStatusByte = 0x80;
    screen->Update();
    const std::vector<uint32_t> shown = Frame("arena_lobby.ppm");
    const cMoviePlayer& movie = *mKit.FindPlayer(cArenaLobbyUI::kMovieName);
    EXPECT_EQ(movie.Text("lobbyMC/side1row1/nameText"), "ann");
    EXPECT_EQ(movie.Text("lobbyMC/side2row1/nameText"), "bob");
    EXPECT_EQ(movie.Text("lobbyMC/side2row1/scoreText"), "50");
    EXPECT_EQ(movie.Text("lobbyMC/squad1/nameText"), "Alpha");
    // ann's row (x 190-490, y 188-228) on its 1C2433, without the ready mark at x 482-490; bob's
    // (x 534-834) with it (30C060); no second rows: the panel's E0101620 over the ground,
    // (20, 25, 34).
    EXPECT_EQ(At(shown, 470, 192), 0x1C2433u);
    EXPECT_EQ(At(shown, 486, 208), 0x1C2433u);
    EXPECT_EQ(At(shown, 830, 208), 0x30C060u);
    EXPECT_TRUE(Near(At(shown, 300, 256), 0x141922)) << std::hex << At(shown, 300, 256);
    // The first squad (x 190-390, y 330-500) chosen: the gold frame along its top; its discs
    // (centres at x 240, 290, 340, y 430) white times kinds 1, 2 and 3: (64, 176, 224),
    // (143, 97, 224), (224, 191, 64).
    EXPECT_TRUE(Near(At(shown, 290, 330), 0xE0B030, 3)) << std::hex << At(shown, 290, 330);
    EXPECT_TRUE(Near(At(shown, 240, 430), 0x40B0E0)) << std::hex << At(shown, 240, 430);
    EXPECT_TRUE(Near(At(shown, 290, 430), 0x8F61E0)) << std::hex << At(shown, 290, 430);
    EXPECT_TRUE(Near(At(shown, 340, 430), 0xE0BF40)) << std::hex << At(shown, 340, 430);
    // The second squad faded: darker than the first's ground.
    EXPECT_LT(Blue(At(shown, 420, 480)), 0x33u) << std::hex << At(shown, 420, 480);
    Click(500, 480);
    EXPECT_TRUE(Near(At(Frame("arena_lobby_press.ppm"), 290, 330), 0xE0B030, 3)) << "still the first";
    EXPECT_EQ(mNeighbours.mClient.mCatalogs.mAccount.mDefaultDeckPveId, 99);
    // ACCEPT (x 432-592, y 600-640) chooses squad 1 (id 7).
    Click(512, 620);
    EXPECT_EQ(mNeighbours.mClient.mCatalogs.mAccount.mDefaultDeckPveId, 7);
    mNeighbours.mClient.mpLocalPlayer = nullptr;
    cArenaLobbyUI::Destroy(screen);
}

int32_t NoLeavingState() { return -1; }

// The in-game menu where leaving is not allowed: LEAVE LEVEL is faded and deaf; SIGN OUT fades
// the menu out, and at the end of the fade the game signs out and unloads the menu.
TEST_F(cScreenMoviesPixelTest, TheGameMenuOffersItsChoicesAndReportsTheOneTaken)
{
    ASSERT_FALSE(cOptionsUI::IsAbortAllowed(NoLeavingState()));
    cOptionsUI::SetStateTypeSource(&NoLeavingState);
    cOptionsUI menu(mUI);
    menu.SetVisible(true);
    ASSERT_TRUE(cOptionsUI::IsLoaded(&menu));
    EXPECT_EQ(mManager.mModalCount, 1);
    const std::vector<uint32_t> shown = Frame("game_menu.ppm");
    // Five 220 x 40 items from (402, 278), 52 apart: SETTINGS (y 330-370) up, 203048; LEAVE
    // LEVEL (y 382-422) at 0.4 over the panel's 141C28: (25, 36, 53).
    EXPECT_EQ(At(shown, 410, 340), 0x203048u);
    EXPECT_TRUE(Near(At(shown, 410, 390), 0x192435)) << std::hex << At(shown, 410, 390);
    Click(512, 402);
    for (int frame = 0; frame < 12; ++frame)
        Frame("game_menu_closing.ppm");
    EXPECT_TRUE(cOptionsUI::IsLoaded(&menu)) << "a disabled item chooses nothing";
    // SIGN OUT at y 434-474.
    Click(512, 454);
    EXPECT_TRUE(cOptionsUI::IsLoaded(&menu)) << "the fade plays first";
    for (int frame = 0; frame < 12; ++frame)
        Frame("game_menu_closing.ppm");
    EXPECT_FALSE(cOptionsUI::IsLoaded(&menu));
    EXPECT_FALSE(mKit.IsMovieLoaded(cOptionsUI::kMovieName));
    EXPECT_GE(mNeighbours.mLog.Index("client.signOut"), 0);
    EXPECT_EQ(mManager.mModalCount, 0);
    cOptionsUI::SetStateTypeSource(nullptr);
}

// The settings screen opens on its GRAPHICS page; AUDIO shows the audio rows, whose + raises the
// master volume a tenth; SAVE sends the values and the screen closes.
TEST_F(cScreenMoviesPixelTest, TheSettingsScreenShowsItsPagesAndSavesWhatChanged)
{
    cTarnSettings settings(mUI);
    settings.SetVisible(true);
    ASSERT_TRUE(mKit.IsMovieLoaded(cTarnSettings::kMovieName));
    const std::vector<uint32_t> graphics = Frame("settings.ppm");
    const cMoviePlayer& movie = *mKit.FindPlayer(cTarnSettings::kMovieName);
    EXPECT_EQ(movie.Text("pageG/row00/label"), "Shadows");
    EXPECT_EQ(movie.Text("pageG/row12/value"), "OFF") << "full screen, off in a window";
    // The rows at (202, 210), 30 apart, in two columns 320 apart: row 0's - button at x 378-400,
    // y 210-230 (203048); the audio page hidden: its first row's place shows the same, the
    // graphics page's.
    EXPECT_EQ(At(graphics, 380, 228), 0x203048u);
    EXPECT_FALSE(movie.GetProperty("pageA", "visible").mBool);
    // AUDIO (x 442-582, y 164-192), then + of the master volume (x 484-506, y 210-230).
    Click(512, 178);
    EXPECT_TRUE(movie.GetProperty("pageA", "visible").mBool);
    EXPECT_FALSE(movie.GetProperty("pageG", "visible").mBool);
    const std::string before = movie.Text("pageA/row00/value");
    Click(495, 220);
    EXPECT_NE(movie.Text("pageA/row00/value"), before);
    EXPECT_EQ(movie.Text("pageA/row00/label"), "Master volume");
    const std::vector<uint32_t> audio = Frame("settings_audio.ppm");
    // The selected tab's gold bar under AUDIO (y 189-192).
    EXPECT_EQ(At(audio, 512, 190), 0xE0B030u);
    // SAVE at (672, 600)-(802, 636).
    Click(736, 618);
    EXPECT_FALSE(settings.IsVisible());
    EXPECT_FALSE(mKit.IsMovieLoaded(cTarnSettings::kMovieName));
}

// The cash-out of a two-planet run for "ann", slot 0: her page shows her rolls, each named by the
// game in its rarity's colour, her level's experience bar and medals; "cat"'s button shows his
// page, and hers a button instead.
TEST_F(cScreenMoviesPixelTest, TheCashOutShowsEachPlayersPageAndGoesBack)
{
    std::vector<uint8_t> record = RecordFixture("cash_out.bin");
    ASSERT_EQ(record.size(), kCashOutRecordBytes);
    cExperienceTable experience;
    experience.mEntries = {0, 101, 202, 203};
    cRecordingLootTexts loot;
    loot.mpUI = &mUI;
    gFlashScreenServices.mGameplay = &experience;
    gFlashScreenServices.mLootTexts = &loot;
    for (const auto& [index, id, name] : {std::tuple<uint8_t, uint64_t, const char*>{0, 500, "ann"}, {2, 502, "cat"}})
    {
        cFakeClientSimulator::Player player;
        player.mIndex = index;
        player.mUserId = id;
        player.mTeam = 1;
        mNeighbours.mSimulator.mPlayers.push_back(player);
        mNeighbours.mPlatform.AddUser(id, name);
    }
    cCashOutUI* screen = cCashOutUI::Create();
    ASSERT_NE(screen, nullptr);
    cCashOutUI::SetData(screen, record.data(), record.size());
    const std::vector<uint32_t> shown = Frame("cash_out.ppm");
    const cMoviePlayer& movie = *mKit.FindPlayer(cCashOutUI::kMovieName);
    // Ann's rolls (the fixture's items 501, 502, none and 503) named by the game, in rows from
    // (192, 316), 36 apart; the roll without an item has no row.
    EXPECT_EQ(movie.Text("roll0/nameText"), "Item501");
    EXPECT_EQ(movie.Text("roll1/nameText"), "Item502");
    EXPECT_FALSE(movie.GetProperty("roll2", "visible").mBool);
    EXPECT_EQ(movie.Text("roll3/nameText"), "Item503");
    EXPECT_EQ(At(shown, 250, 320), 0x1C2433u) << "the first roll's slot";
    // Her first roll (rarity 6) is epic: its mark at x 192-198 in B050E0.
    EXPECT_EQ(At(shown, 194, 330), 0xB050E0u);
    // Each roll's picture is asked for by its image key; until the game has that texture the
    // blank (2A3446) shows at x 204-228, y 319-343.
    EXPECT_EQ(movie.GetProperty("roll0/imageMC", "image").mText, "img://img501");
    EXPECT_EQ(movie.GetProperty("roll3/imageMC", "image").mText, "img://img503");
    EXPECT_NE(std::find(loot.mCalls.begin(), loot.mCalls.end(), "image 502"), loot.mCalls.end());
    EXPECT_EQ(At(shown, 216, 331), 0x2A3446u);
    EXPECT_EQ(movie.Text("medals/goldText"), "4");
    EXPECT_FALSE(movie.Text("headerMC").empty());
    // Cat's button in the third place (x 524-684, y 470-498): his page, one roll (item 601).
    EXPECT_TRUE(movie.GetProperty("player2", "visible").mBool);
    EXPECT_FALSE(movie.GetProperty("player0", "visible").mBool) << "no button for the page shown";
    Click(600, 484);
    EXPECT_EQ(movie.Text("roll0/nameText"), "Item601");
    EXPECT_FALSE(movie.GetProperty("roll1", "visible").mBool);
    EXPECT_EQ(At(Frame("cash_out_cat.ppm"), 250, 356), 0x141C28u) << "no second roll";
    EXPECT_TRUE(movie.GetProperty("player0", "visible").mBool);
    EXPECT_FALSE(movie.GetProperty("player2", "visible").mBool);
    cCashOutUI::Destroy(screen);
    gFlashScreenServices.mGameplay = nullptr;
    gFlashScreenServices.mLootTexts = nullptr;
}

// The container's ability tooltip, called as the game calls it, in display pixels where it is
// asked for; "HideToolTip" hides it.
TEST_F(cScreenMoviesPixelTest, TheContainersTooltipShowsWhereTheGameAsksAndHides)
{
    FlashValue* container = mUI.GetContainer();
    ASSERT_NE(container, nullptr);
    const FlashValue show[4] = {FlashValue("Fire Bolt"), FlashValue(100.0), FlashValue(60.0),
                                FlashValue("Burns the target.")};
    ASSERT_TRUE(container->Invoke("ShowAbilityTooltip", nullptr, show, 4));
    const std::vector<uint32_t> shown = Frame("container_tooltip.ppm");
    const auto pixel = [&shown](uint32_t x, uint32_t y) { return shown[size_t(y) * kW + x] & 0xFFFFFF; };
    // The 260 x 120 plate from (100, 60) of the display: F0101620 over the 303030 ground is
    // (18, 24, 33); the title's white ink in its first rows.
    EXPECT_TRUE(Near(pixel(350, 170), 0x121821)) << std::hex << pixel(350, 170);
    EXPECT_EQ(pixel(90, 170), 0x303030u);
    uint32_t ink = 0;
    for (uint32_t y = 64; y < 84; ++y)
        for (uint32_t x = 106; x < 250; ++x)
            ink += Green(pixel(x, y)) > 200 ? 1u : 0u;
    EXPECT_GT(ink, 20u);
    const FlashValue hide("Fire Bolt");
    ASSERT_TRUE(container->Invoke("HideToolTip", nullptr, &hide, 1));
    const std::vector<uint32_t> hidden = Frame("container_hidden.ppm");
    EXPECT_EQ(hidden[size_t(170) * kW + 350] & 0xFFFFFF, 0x303030u);
}

// The HUD's text alerts as the game meets them: the movie has run (hidden) past the end of its
// fade before the first alert comes. Each alert shows its text on the plate, white for kind 0,
// amber for kind 1, and plate and text are gone together once the 90-frame fade has ended.
TEST_F(cScreenMoviesPixelTest, ATextAlertShowsItsTextOnThePlateAndBothFadeAway)
{
    cTextAlerts alerts(mUI);
    ASSERT_TRUE(alerts.IsLoaded());
    // The plate, 500 x 44 at stage (262, 100); its text field 10 lower, 20-pixel text centred.
    const auto inkOf = [](const std::vector<uint32_t>& frame, bool amber) {
        uint32_t ink = 0;
        for (uint32_t y = 100; y < 144; y += 2)
            for (uint32_t x = 262; x < 762; x += 2)
            {
                const uint32_t p = At(frame, x, y);
                ink += Red(p) > 200 && Green(p) > 180 && (amber ? Blue(p) < 120 : Blue(p) > 200) ? 1u : 0u;
            }
        return ink;
    };
    std::vector<uint32_t> frame;
    for (int i = 0; i < 100; ++i)
        frame = Frame("alert_hidden.ppm");
    EXPECT_EQ(At(frame, 280, 104), 0x303030u);

    const struct
    {
        const char16_t* mText;
        int32_t mKind;
        bool mAmber;
    } kAlerts[] = {{u"Low health", 0, false}, {u"Watch out", 1, true}};
    for (const auto& alert : kAlerts)
    {
        DisplayTextAlert(&alerts, alert.mText, alert.mKind);
        frame = Frame("alert_shown.ppm");
        // B0101620 over the 303030 ground: (16 x 176 + 48 x 79) / 255 = 25.9, 30.0, 37.0.
        EXPECT_TRUE(Near(At(frame, 280, 104), 0x1A1E25)) << std::hex << At(frame, 280, 104);
        EXPECT_EQ(At(frame, 250, 120), 0x303030u);
        EXPECT_GT(inkOf(frame, alert.mAmber), 20u) << "kind " << alert.mKind;
        EXPECT_EQ(inkOf(frame, !alert.mAmber), 0u) << "kind " << alert.mKind;
        // Frames 2 to 90: held to frame 60, then faded out to nothing at 90.
        for (int i = 0; i < 89; ++i)
            frame = Frame("alert_faded.ppm");
        EXPECT_EQ(At(frame, 280, 104), 0x303030u) << "kind " << alert.mKind;
        uint32_t marked = 0;
        for (uint32_t y = 100; y < 144; y += 2)
            for (uint32_t x = 262; x < 762; x += 2)
                marked += At(frame, x, y) != 0x303030u ? 1u : 0u;
        EXPECT_EQ(marked, 0u) << "kind " << alert.mKind;
    }
}

} // namespace

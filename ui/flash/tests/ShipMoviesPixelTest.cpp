// The spaceship's navigation bar, planet screen and map room on the data folder's movies, drawn
// by the game's Flash renderer on the Vulkan back end and pressed with the mouse through the
// Flash UI: the screens' real game sides set their state on the movies and hear their buttons.

#include "ui/flash/host/tests/support/MoviePixelFixture.h"

#include "ui/flash/host/FlashValueHelpers.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/FrontEndText.h"
#include "app/shell/states/MapRoomUI.h"
#include "app/shell/states/NewPlayerFlow.h"
#include "app/shell/states/PlanetScreen.h"
#include "app/shell/states/SpaceshipNavigation.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "app/shell/states/tests/support/RequestRecordingMachine.h"
#include "app/shell/states/tests/support/ShipTestScope.h"
#include "app/shell/states/tests/support/SpaceshipTuningFolder.h"
#include "client/IGameClient.h"
#include "data/descriptors/tables/StartupNames.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/tests/AssetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace MoviePixels;

class cShipMoviesPixelTest : public cMoviePixelFixture
{
protected:
    void SetUp() override
    {
        cMoviePixelFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mFakes.mClient.SetSquads({{1, 2, 3}});
        mFakes.mUI.mpNewPlayerFlow = mFlow.get();
        mFakes.mUI.mpFlashUI = &mUI;
    }
    void TearDown() override
    {
        cSpaceshipNavigation::Destroy(mNavigation);
        mNavigation = nullptr;
        cMoviePixelFixture::TearDown();
    }
    void SetStep(int32_t step) { mFakes.mClient.mCatalogs.mAccount.mNewPlayerProgress = step; }
    // Moves the scene and runs its frames until the one that reports the arrival.
    void ArriveIn(int32_t room)
    {
        ASSERT_TRUE(GetSpaceshipScene().Show(false, room, 0));
        for (int frame = 0; frame < 5 && !GetSpaceshipScene().HasArrived(room); ++frame)
            GetSpaceshipScene().Update();
        ASSERT_TRUE(GetSpaceshipScene().HasArrived(room));
    }
    // The scene's next frame, then the bar's, then the movie's.
    std::vector<uint32_t> NavigationFrame(const std::string& file)
    {
        GetSpaceshipScene().Update();
        cSpaceshipNavigation::Update(mNavigation);
        return Frame(file);
    }

    // The bar's three 180 x 40 room buttons from y 18, at x 232 (collection), 422 (map room) and
    // 612 (editor), on the bar's plate 101620 from (222, 8) to (802, 72); under a button, at y 60
    // to 66, the mark of the room: gold E0B030 where the ship is, white while it moves there. A
    // button that cannot be pressed is covered by the plate 141C28; a newly unlocked one has a
    // 12 x 12 green 30C060 dot at its top right, from (x + 162, 22).
    static constexpr uint32_t kRoomX[4] = {0, 232, 422, 612};
    static constexpr uint32_t kButtonUp = 0x203048, kShut = 0x141C28, kBar = 0x101620;
    static constexpr uint32_t kHere = 0xE0B030, kGoing = 0xFFFFFF, kNew = 0x30C060;
    static uint32_t ButtonAt(const std::vector<uint32_t>& frame, int room) { return At(frame, kRoomX[room] + 6, 22); }
    static uint32_t MarkAt(const std::vector<uint32_t>& frame, int room) { return At(frame, kRoomX[room] + 90, 62); }
    static uint32_t DotAt(const std::vector<uint32_t>& frame, int room) { return At(frame, kRoomX[room] + 168, 28); }

    cSpaceshipTuningFolder mTuning;
    cFakeNeighbours mFakes;
    cShipTestScope mShip{mFakes.mSimulator};
    std::unique_ptr<cNewPlayerFlow> mFlow = CreateNewPlayerFlow();
    cSpaceshipNavigation* mNavigation = nullptr;
};

// In the collection room the bar marks it; a press on the map room moves the ship there, marked
// white and with no room pressable until the ship arrives, then gold. While a game is joined the
// game turns the buttons off and every room is covered.
TEST_F(cShipMoviesPixelTest, TheNavigationBarMarksTheRoomAndMovesTheShipToThePressedOne)
{
    SetStep(9000);
    ArriveIn(cSpaceshipScene::kRoomCollection);
    mNavigation = cSpaceshipNavigation::Create();
    ASSERT_TRUE(mNavigation->IsLoaded());
    const std::vector<uint32_t> shown = NavigationFrame("nav.ppm");
    EXPECT_EQ(At(shown, 226, 12), kBar);
    for (int room = 1; room <= 3; ++room)
    {
        EXPECT_EQ(ButtonAt(shown, room), kButtonUp) << room;
        EXPECT_EQ(MarkAt(shown, room), room == 1 ? kHere : kBar) << room;
        EXPECT_EQ(DotAt(shown, room), kButtonUp) << room;
    }
    uint32_t ink = 0;
    for (uint32_t y = 28; y < 50; y += 2)
        for (uint32_t x = 440; x < 584; x += 2)
            ink += Red(At(shown, x, y)) > 200 && Blue(At(shown, x, y)) > 200 ? 1u : 0u;
    EXPECT_GT(ink, 10u) << "the map room's label";

    Click(512, 54);
    EXPECT_EQ(GetSpaceshipScene().GetRoom(), cSpaceshipScene::kRoomMap);
    const std::vector<uint32_t> moving = Frame("nav_moving.ppm");
    EXPECT_EQ(MarkAt(moving, 1), kBar);
    EXPECT_EQ(MarkAt(moving, 2), kGoing);
    // No room takes a press while the ship moves: the editor stays unasked.
    Click(702, 54);
    EXPECT_EQ(GetSpaceshipScene().GetRoom(), cSpaceshipScene::kRoomMap);

    std::vector<uint32_t> arrived;
    for (int frame = 0; frame < 5 && !GetSpaceshipScene().HasArrived(cSpaceshipScene::kRoomMap); ++frame)
        arrived = NavigationFrame("nav_arrived.ppm");
    ASSERT_TRUE(GetSpaceshipScene().HasArrived(cSpaceshipScene::kRoomMap));
    arrived = Frame("nav_arrived.ppm");
    EXPECT_EQ(MarkAt(arrived, 1), kBar);
    EXPECT_EQ(MarkAt(arrived, 2), kHere);

    // Pressable again: the editor moves the ship.
    Click(702, 54);
    EXPECT_EQ(GetSpaceshipScene().GetRoom(), cSpaceshipScene::kRoomEditor);

    mFakes.mClient.mPhase = kGamePhaseJoining;
    const std::vector<uint32_t> off = NavigationFrame("nav_off.ppm");
    for (int room = 1; room <= 3; ++room)
        EXPECT_EQ(ButtonAt(off, room), kShut) << room;
}

// A new player who has unlocked only the collection room: the other two rooms are covered and a
// press on one asks the game nothing; the collection room has the new dot and its press moves
// the ship.
TEST_F(cShipMoviesPixelTest, ANewPlayerCanPressOnlyTheRoomsUnlocked)
{
    ArriveIn(cSpaceshipScene::kRoomMap);
    SetStep(3000);
    mNavigation = cSpaceshipNavigation::Create();
    ASSERT_TRUE(mNavigation->IsLoaded());
    const std::vector<uint32_t> shown = NavigationFrame("nav_new.ppm");
    EXPECT_EQ(ButtonAt(shown, 1), kButtonUp);
    EXPECT_EQ(DotAt(shown, 1), kNew);
    for (int room = 2; room <= 3; ++room)
    {
        EXPECT_EQ(ButtonAt(shown, room), kShut) << room;
        EXPECT_EQ(DotAt(shown, room), kShut) << room;
    }
    Click(702, 54);
    EXPECT_EQ(GetSpaceshipScene().GetRoom(), cSpaceshipScene::kRoomMap);
    Click(322, 54);
    EXPECT_EQ(GetSpaceshipScene().GetRoom(), cSpaceshipScene::kRoomCollection);
    const std::vector<uint32_t> moving = Frame("nav_new_moving.ppm");
    EXPECT_EQ(MarkAt(moving, 1), kGoing);
    EXPECT_EQ(DotAt(moving, 1), ButtonAt(moving, 1)) << "the new dot is gone";
}

// Beside the rooms the bar has the inventory button, 150 x 40 from (822, 18) on its own plate
// 101620 from (812, 8) to (982, 72), labelled INVENTORY in white. A press asks the game UI's
// global screen switch for the inventory screen (2), heard here under the name the game UI
// registers it with; a new player has the button too. While a game is joined the game turns the
// buttons off: the button is covered and a press asks nothing.
TEST_F(cShipMoviesPixelTest, TheInventoryButtonAsksTheGameToShowTheInventoryScreen)
{
    std::vector<int32_t> screens;
    mUI.RegisterCallback(&screens, "Global.DisplayScreenAndHideOthers",
                         [](void* handler, const char*, const FlashValue* arguments, uint32_t count) {
                             static_cast<std::vector<int32_t>*>(handler)->push_back(
                                 count == 1 ? FlashArgumentInt(arguments, count, 0, eFlashRounding::kTruncate) : -100);
                         });
    ArriveIn(cSpaceshipScene::kRoomMap);
    SetStep(3000);
    mNavigation = cSpaceshipNavigation::Create();
    ASSERT_TRUE(mNavigation->IsLoaded());
    const std::vector<uint32_t> shown = NavigationFrame("nav_inventory.ppm");
    EXPECT_EQ(At(shown, 816, 12), kBar);
    EXPECT_EQ(At(shown, 978, 68), kBar);
    EXPECT_EQ(At(shown, 828, 22), kButtonUp);
    EXPECT_EQ(At(shown, 966, 54), kButtonUp);
    // The ground between the two plates and past the second.
    EXPECT_EQ(At(shown, 806, 40), 0x303030u);
    EXPECT_EQ(At(shown, 990, 40), 0x303030u);
    uint32_t ink = 0;
    for (uint32_t y = 28; y < 50; y += 2)
        for (uint32_t x = 828; x < 966; x += 2)
            ink += Red(At(shown, x, y)) > 200 && Blue(At(shown, x, y)) > 200 ? 1u : 0u;
    EXPECT_GT(ink, 10u) << "the inventory's label";

    Click(897, 38);
    EXPECT_EQ(screens, std::vector<int32_t>{2});
    EXPECT_EQ(GetSpaceshipScene().GetRoom(), cSpaceshipScene::kRoomMap) << "the ship stays";
    // A press off the button, on its plate, asks nothing.
    Click(816, 64);
    EXPECT_EQ(screens, std::vector<int32_t>{2});

    SetStep(9000);
    mFakes.mClient.mPhase = kGamePhaseJoining;
    const std::vector<uint32_t> off = NavigationFrame("nav_inventory_off.ppm");
    EXPECT_EQ(At(off, 828, 22), kShut);
    Click(897, 38);
    EXPECT_EQ(screens, std::vector<int32_t>{2});
    mUI.UnregisterCallback("Global.DisplayScreenAndHideOthers");
}

bool PlanetTexts(uint32_t table, uint32_t id, std::u16string& text)
{
    const struct
    {
        uint32_t mTable, mId;
        const char16_t* mText;
    } kTexts[] = {{0x9D08139F, 0x0B2F2A3D, u"Planet ~majorLvl~ level ~minorLvl~"},
                  {0x9D08139F, 0x0B2F2A40, u"GS ~gearScoreLow~-~gearScoreHigh~"},
                  {0x9D08139F, 0x0B2F2A43, u"loot ~lootNum~"},
                  {0x9D08139F, 0x0B2F2A45, u"squad GS ~gearScore~"},
                  {0xD28E4282, 7, u"Next"},
                  {0xD28E4282, 8, u"After"}};
    for (const auto& t : kTexts)
        if (t.mTable == table && t.mId == id)
        {
            text = t.mText;
            return true;
        }
    return false;
}

void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

class cPlanetScreenPixelTest : public cMoviePixelFixture
{
protected:
    void SetUp() override
    {
        cMoviePixelFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The next level's creature types are bio (2) and necro (4).
        mRoot.WriteXml("Next.Level.xml", "<Level><name>7</name><primaryType>bio</primaryType>"
                                         "<secondaryType>necro</secondaryType></Level>");
        mRoot.WriteXml("After.Level.xml", "<Level><name>8</name></Level>");
        OV::testing::StartCatalog(mRoot, true);
        mCatalog = true;
        SetFrontEndTextSource(&PlanetTexts);
        mFakes.mUI.mpNewPlayerFlow = mFlow.get();
        mFakes.mUI.mpFlashUI = &mUI;
        mFakes.mTransport.mLocalIndex = 2;
        mFakes.mClient.SetSquads({{1, 2, 3}, {4, 5, 6}});
        mFakes.mClient.mCatalogs.mPveSquads[0].mDeckId = 11;
        mFakes.mClient.mCatalogs.mPveSquads[1].mDeckId = 0x01020304;
        mFakes.mClient.mCatalogs.mPveSquads[0].mName.SetText(u"Vanguard", true);
        mFakes.mClient.mCatalogs.mPveSquads[1].mName.SetText(u"Reserve", true);
        Account().mDefaultDeckPveId = 11;
        Account().mNewPlayerProgress = 9000;
    }
    void TearDown() override
    {
        cPlanetScreen::Destroy(mScreen);
        mScreen = nullptr;
        SetFrontEndTextSource(nullptr);
        if (mCatalog)
            OV::AssetCatalog::Shutdown();
        cMoviePixelFixture::TearDown();
    }
    cAccountRecord& Account() { return mFakes.mClient.mCatalogs.mAccount; }
    // Planet 1, level 2, 30 seconds to vote, after the given number of levels won.
    void Show(uint8_t position)
    {
        std::vector<uint8_t> level(cPlanetLevelInfo::kSize, 0);
        PutU32(level, 0, OV::AssetCatalog::BindAssetName("Next.Level")->mId);
        PutU32(level, 4, 1);
        PutU32(level, 8, 2);
        PutU32(level, 16, 0x41F00000);
        level[20] = position;
        std::vector<uint8_t> chain(cPlanetChainInfo::kSize, 0);
        PutU32(chain, 156, OV::AssetCatalog::BindAssetName("After.Level")->mId);
        mScreen = cPlanetScreen::Create(level.data(), level.size(), chain.data(), chain.size());
        ASSERT_NE(mScreen, nullptr);
        ASSERT_TRUE(mScreen->IsLoaded());
        cPlanetScreen::Update(mScreen);
        ASSERT_TRUE(mScreen->IsPopulated());
    }

    // The panel 141C28 from (162, 84); the level's two type marks, 16 x 16 at (182, 168) and
    // (204, 168), white tinted by the type's colour; the squad rows, 660 x 44 buttons from x 182
    // at y 374 and 424, the picked one with a 6-wide gold E0B030 mark at its left; the vote's
    // buttons, 200 x 48 at y 600, CASH OUT from x 272 and CONTINUE from x 552, covered by the
    // plate 1C2433 when they cannot be pressed.
    static constexpr uint32_t kPanel = 0x141C28, kUp = 0x203048, kPlate = 0x1C2433, kGold = 0xE0B030;
    static uint32_t PickAt(const std::vector<uint32_t>& frame, int row) { return At(frame, 184, 346 + 50 * row); }
    static uint32_t RowAt(const std::vector<uint32_t>& frame, int row) { return At(frame, 560, 346 + 50 * row); }
    static uint32_t CashOutAt(const std::vector<uint32_t>& frame) { return At(frame, 280, 604); }
    static uint32_t ContinueAt(const std::vector<uint32_t>& frame) { return At(frame, 560, 604); }

    OV::testing::ScratchRoot mRoot;
    bool mCatalog = false;
    cFakeNeighbours mFakes;
    std::unique_ptr<cNewPlayerFlow> mFlow = CreateNewPlayerFlow();
    cPlanetScreen* mScreen = nullptr;
};

// After two levels won with fuel to go on: the title, the level's types, the objectives' marks,
// both squads with the default one picked; a press on the second squad picks it and CONTINUE
// sends it (1, player 2, 1, deck 0x01020304 little-endian) and makes it the default; the vote is
// then cast and CASH OUT sends nothing.
TEST_F(cPlanetScreenPixelTest, ThePlanetScreenShowsTheNextLevelAndSendsThePickedSquad)
{
    Account().mUnlockFuelTanks = 5;
    Show(2);
    const std::vector<uint32_t> shown = Frame("planet.ppm");
    EXPECT_EQ(At(shown, 170, 300), kPanel);
    // Bio (0.25, 0.56, 0.94) and necro (0.94, 0.78, 0.25) of 255; the done objectives' green
    // (0.19, 0.75, 0.38), 12 x 12 at (612, 226).
    EXPECT_TRUE(Near(At(shown, 190, 176), 0x408FF0)) << std::hex << At(shown, 190, 176);
    EXPECT_TRUE(Near(At(shown, 212, 176), 0xF0C740)) << std::hex << At(shown, 212, 176);
    EXPECT_TRUE(Near(At(shown, 618, 232), 0x30BF61)) << std::hex << At(shown, 618, 232);
    uint32_t gold = 0;
    for (uint32_t y = 98; y < 132; y += 2)
        for (uint32_t x = 182; x < 842; x += 2)
            gold += Red(At(shown, x, y)) > 200 && Blue(At(shown, x, y)) < 120 ? 1u : 0u;
    EXPECT_GT(gold, 20u) << "the title";
    EXPECT_EQ(PickAt(shown, 1), kGold);
    EXPECT_EQ(PickAt(shown, 2), kUp);
    EXPECT_EQ(RowAt(shown, 1), kUp);
    EXPECT_EQ(RowAt(shown, 2), kUp);
    EXPECT_EQ(RowAt(shown, 3), kPanel) << "no third squad";
    EXPECT_EQ(CashOutAt(shown), kUp);
    EXPECT_EQ(ContinueAt(shown), kUp);

    Click(560, 446);
    const std::vector<uint32_t> picked = Frame("planet_picked.ppm");
    EXPECT_EQ(PickAt(picked, 1), kUp);
    EXPECT_EQ(PickAt(picked, 2), kGold);
    EXPECT_TRUE(mFakes.mTransport.mSent.empty());

    Click(700, 642);
    ASSERT_EQ(mFakes.mTransport.mSent.size(), 1u);
    EXPECT_EQ(mFakes.mTransport.mSent[0].mFamily, 40u);
    EXPECT_EQ(mFakes.mTransport.mSent[0].mBytes, (std::vector<uint8_t>{1, 2, 1, 4, 3, 2, 1}));
    EXPECT_EQ(Account().mDefaultDeckPveId, 0x01020304);
    const std::vector<uint32_t> voted = Frame("planet_voted.ppm");
    EXPECT_EQ(CashOutAt(voted), kPlate);
    EXPECT_EQ(ContinueAt(voted), kPlate);
    Click(300, 642);
    EXPECT_EQ(mFakes.mTransport.mSent.size(), 1u);
}

// With the fuel used up only cashing out is left: CONTINUE is covered and sends nothing, CASH
// OUT sends the short message (2, player 2).
TEST_F(cPlanetScreenPixelTest, WithNoFuelLeftOnlyCashingOutIsPressable)
{
    Account().mUnlockFuelTanks = 2;
    Show(2);
    const std::vector<uint32_t> shown = Frame("planet_cashout.ppm");
    EXPECT_EQ(ContinueAt(shown), kPlate);
    EXPECT_EQ(CashOutAt(shown), kUp);
    Click(700, 642);
    EXPECT_TRUE(mFakes.mTransport.mSent.empty());
    Click(300, 642);
    ASSERT_EQ(mFakes.mTransport.mSent.size(), 1u);
    EXPECT_EQ(mFakes.mTransport.mSent[0].mBytes, (std::vector<uint8_t>{2, 2}));
    const std::vector<uint32_t> voted = Frame("planet_cashout_voted.ppm");
    EXPECT_EQ(CashOutAt(voted), kPlate);
}

// The map room's texts with their tokens; any other text is its table and id.
bool MapTexts(uint32_t table, uint32_t id, std::u16string& text)
{
    if (table == 0x5D39BDBB && id == 0x0B20E1CC)
        text = u"GS ~gearScoreMin~ to ~gearScoreMax~";
    else if (table == 0x5D39BDBB && id == 0x0B5A9E48)
        text = u"score ~gearScore~";
    else if (table == 0x5D39BDBB && id == 0x0B67C722)
        text = u"[~difficultyMode~] [~difficultyLevel~]";
    else
    {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "%08x:%08x", table, id);
        text.assign(buffer, buffer + 17);
    }
    return true;
}

class cMapRoomPixelTest : public cMoviePixelFixture
{
protected:
    void SetUp() override
    {
        cMoviePixelFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mFakes.mClient.SetSquads({{1, 2, 3}});
        mFakes.mClient.mCatalogs.mPveSquads[0].mName.SetText(u"Vanguard", true);
        mFakes.mClient.mpMachine = &mMachine;
        mFakes.mUI.mpNewPlayerFlow = mFlow.get();
        mFakes.mUI.mpFlashUI = &mUI;
        mFakes.mClient.mCatalogs.mAccount.mNewPlayerProgress = 9000;
        SetFrontEndTextSource(&MapTexts);
    }
    void TearDown() override
    {
        DestroyMapRoomScreen(mScreen);
        mScreen = nullptr;
        SetFrontEndTextSource(nullptr);
        AppPropertyList().RemoveProperty(cMapRoomUI::kPropertyUnlockAll);
        cMoviePixelFixture::TearDown();
    }
    // The screen made and its movie loaded, and the ship flown into the map room.
    void ShowInTheMapRoom()
    {
        mScreen = CreateMapRoomScreen();
        ASSERT_NE(mScreen, nullptr);
        ASSERT_TRUE(mScreen->IsLoaded());
        ASSERT_TRUE(GetSpaceshipScene().Show(false, cSpaceshipScene::kRoomMap, 0));
        for (int frame = 0; frame < 5 && !mScreen->IsIntroShown(); ++frame)
            MapFrame("map_arriving.ppm");
        ASSERT_TRUE(mScreen->IsIntroShown());
    }
    std::vector<uint32_t> MapFrame(const std::string& file)
    {
        GetSpaceshipScene().Update();
        UpdateMapRoomScreen(mScreen);
        return Frame(file);
    }
    // The last creation request, or "" when none was made.
    std::string LastCreate()
    {
        const std::string request = mFakes.mLog.LastAfter("platform.create ");
        return request.empty() ? request : "platform.create " + request;
    }

    // The panel 141C28 from (132, 104); the tabs, 160 x 36 at y 160, CHAIN from x 152 and ARENA
    // from x 322, ARENA covered by the plate 1C2433 while locked; the difficulty rows, 340 x 40
    // buttons from x 152 at y 212, 260, 308 and 356, the picked one with a 6-wide gold E0B030
    // mark at its left; the warning's gold text at y 412; the find-players box, 36 x 36 at
    // (152, 444), its green 30C060 tick 16 x 16 at (162, 454); START, 200 x 48 at (412, 596),
    // covered by the plate while it cannot be pressed; CANCEL, 160 x 40 at (652, 600).
    static constexpr uint32_t kPanel = 0x141C28, kUp = 0x203048, kPlate = 0x1C2433, kGold = 0xE0B030;
    static uint32_t RowAt(const std::vector<uint32_t>& frame, int row) { return At(frame, 480, 184 + 48 * row); }
    static uint32_t PickAt(const std::vector<uint32_t>& frame, int row) { return At(frame, 154, 184 + 48 * row); }

    cSpaceshipTuningFolder mTuning{"", {{"DifficultyTuning.DifficultyTuning.xml",
                                         "<DifficultyTuning><GearScoreRange>100 149.6</GearScoreRange>"
                                         "<GearScoreRange>150.4 200</GearScoreRange>"
                                         "<GearScoreRange>200.4 300</GearScoreRange></DifficultyTuning>"}}};
    cFakeNeighbours mFakes;
    cShipTestScope mShip{mFakes.mSimulator};
    cRequestRecordingMachine mMachine{mFakes.mLog};
    std::unique_ptr<cNewPlayerFlow> mFlow = CreateNewPlayerFlow();
    cMapRoomUI* mScreen = nullptr;
};

// Arrived in the map room: the three difficulties the tuning has, the first picked, the arena
// still locked. Picking the second shows the game's warning for it; with the find-players box
// ticked START asks for a chain game of difficulty 2 with matchmaking (type 2, difficulty 2,
// matchmake 1, then the call's type 2, matchmake 1, no flag and no teams), after which START
// is covered and CANCEL, shown, stops the search.
TEST_F(cMapRoomPixelTest, TheMapRoomStartsTheChainOfThePickedDifficultyAndCancelsTheSearch)
{
    ShowInTheMapRoom();
    const std::vector<uint32_t> shown = Frame("map.ppm");
    EXPECT_EQ(At(shown, 140, 540), kPanel);
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(RowAt(shown, row), kUp) << row;
    EXPECT_EQ(RowAt(shown, 4), kPanel) << "no fourth difficulty";
    EXPECT_EQ(PickAt(shown, 1), kGold);
    EXPECT_EQ(PickAt(shown, 2), kUp);
    EXPECT_EQ(At(shown, 160, 164), kUp);
    EXPECT_EQ(At(shown, 330, 164), kPlate);
    EXPECT_EQ(At(shown, 420, 600), kUp);
    EXPECT_EQ(At(shown, 660, 604), kPanel) << "no CANCEL while nothing is searched for";

    Click(480, 290);
    Click(156, 476);
    const std::vector<uint32_t> picked = Frame("map_picked.ppm");
    EXPECT_EQ(PickAt(picked, 1), kUp);
    EXPECT_EQ(PickAt(picked, 2), kGold);
    EXPECT_TRUE(Near(At(picked, 170, 462), 0x30C060)) << std::hex << At(picked, 170, 462);
    uint32_t gold = 0;
    for (uint32_t y = 412; y < 432; y += 2)
        for (uint32_t x = 152; x < 492; x += 2)
            gold += Red(At(picked, x, y)) > 200 && Blue(At(picked, x, y)) < 120 ? 1u : 0u;
    EXPECT_GT(gold, 10u) << "the warning";
    EXPECT_EQ(LastCreate(), "");

    Click(512, 640);
    EXPECT_EQ(LastCreate(), "platform.create 2 2 1 2 1 0 0 0 0 0");
    EXPECT_EQ(mFakes.mClient.mPhase, kGamePhaseMatchmaking);
    const std::vector<uint32_t> searching = MapFrame("map_searching.ppm");
    EXPECT_EQ(At(searching, 420, 600), kPlate);
    EXPECT_EQ(At(searching, 660, 604), kUp);

    EXPECT_EQ(mFakes.mLog.Index("platform.cancelCreate"), -1);
    Click(732, 638);
    EXPECT_GE(mFakes.mLog.Index("platform.cancelCreate"), 0);
    const std::vector<uint32_t> cancelled = MapFrame("map_cancelled.ppm");
    EXPECT_EQ(At(cancelled, 660, 604), kPanel);
}

// With the arena unlocked: its page offers the three modes; custom teams lists the player, whose
// team button moves it from team 1 (blue 0.25, 0.56, 0.94) to team 2 (red 0.88, 0.38, 0.25), and
// START asks for an arena game of custom teams (type 3, difficulty 1, matchmake 1, then the
// call's type 3, matchmake 1 and the custom flag; with no party the teams stay empty).
TEST_F(cMapRoomPixelTest, TheArenaPageStartsACustomTeamsMatch)
{
    AppPropertyList().SetBool(cMapRoomUI::kPropertyUnlockAll, true);
    ShowInTheMapRoom();
    MapFrame("map_arena_unlocked.ppm");
    const std::vector<uint32_t> chain = Frame("map_arena_unlocked.ppm");
    EXPECT_EQ(At(chain, 330, 164), kUp) << "the arena's tab is open";
    Click(400, 193);
    // The three mode rows where the difficulties were; the team rows from y 368, their
    // 10 x 10 team mark at (360, 376).
    const std::vector<uint32_t> arena = Frame("map_arena.ppm");
    EXPECT_EQ(PickAt(arena, 1), kGold) << "quick match";
    EXPECT_EQ(RowAt(arena, 3), kUp);
    EXPECT_EQ(At(arena, 170, 462), kPanel) << "no find-players box";
    EXPECT_EQ(At(arena, 364, 380), kPanel) << "no teams before custom teams";
    Click(480, 338);
    const std::vector<uint32_t> custom = Frame("map_custom.ppm");
    EXPECT_EQ(PickAt(custom, 3), kGold);
    EXPECT_TRUE(Near(At(custom, 364, 380), 0x408FF0)) << std::hex << At(custom, 364, 380);
    Click(430, 390);
    const std::vector<uint32_t> team2 = Frame("map_team2.ppm");
    EXPECT_TRUE(Near(At(team2, 364, 380), 0xE06140)) << std::hex << At(team2, 364, 380);
    Click(512, 640);
    EXPECT_EQ(LastCreate(), "platform.create 3 1 1 3 1 1 0 0 0 0");
}

} // namespace

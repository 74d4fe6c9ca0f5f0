// The spaceship's screens on the data folder's movies, drawn by the game's Flash renderer on the
// Vulkan back end and pressed with the mouse through the Flash UI: the screens' real game sides
// set their state on the movies and hear their buttons.

#include "ui/flash/host/tests/support/MoviePixelFixture.h"

#include "app/shell/states/NewPlayerFlow.h"
#include "app/shell/states/SpaceshipNavigation.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "app/shell/states/tests/support/SpaceshipTuningFolder.h"
#include "client/IGameClient.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <memory>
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
        mServer.Init();
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        GetSpaceshipScene() = cSpaceshipScene();
        for (int list = 1; list <= 13; ++list)
            mFakes.mSimulator.mCameraFrames[cSpaceshipTuningFolder::ListCamera(list)] = 1;
        mFakes.mClient.SetSquads({{1, 2, 3}});
        mFakes.mUI.mpNewPlayerFlow = mFlow.get();
        mFakes.mUI.mpFlashUI = &mUI;
        mServerSet = true;
    }
    void TearDown() override
    {
        cSpaceshipNavigation::Destroy(mNavigation);
        mNavigation = nullptr;
        GetSpaceshipScene() = cSpaceshipScene();
        if (mServerSet)
            Zo::Messaging::SetMessageServer(mPreviousServer);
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
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    bool mServerSet = false;
    cFakeNeighbours mFakes;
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

} // namespace

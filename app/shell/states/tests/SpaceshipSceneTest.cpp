// The spaceship scene over a fake level whose spline cameras play for a number of frames, with
// the tuning read from a scratch asset folder whose camera lists each name one camera.

#include "app/shell/states/SpaceshipScene.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/FrontEndText.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "app/shell/states/tests/support/SpaceshipTuningFolder.h"
#include "data/descriptors/tables/SpaceshipTuning.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t ListCamera(int list)
{
    return cSpaceshipTuningFolder::ListCamera(list);
}

// The line the fakes log when a camera of that list is played, for comparison with the log.
std::string Played(int list)
{
    return "spline.play " + cFakeGameClient::Hex(ListCamera(list));
}

// Drives the scene directly, without the navigation bar. Cameras last two frames here, which
// leaves a frame between start and arrival in which the scene is only moving. mScene refers to the
// global scene, so assigning a fresh cSpaceshipScene resets it without breaking the reference.
class SpaceshipSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetSpaceshipScene() = cSpaceshipScene();
        for (int list = 1; list <= 13; ++list)
            mFakes.mSimulator.mCameraFrames[ListCamera(list)] = 2;
        // The first squad has an empty slot and the second is full: one complete squad is enough
        // to leave room 1.
        SetSquads({{0, 4, 5}, {1, 2, 3}});
    }
    void TearDown() override
    {
        GetSpaceshipScene() = cSpaceshipScene();
        // A test may install its own text source, which must not stay in place for later tests.
        SetFrontEndTextSource(nullptr);
    }
    void SetSquads(const std::vector<std::array<uint32_t, 3>>& creatures) { mFakes.mClient.SetSquads(creatures); }

    // Frames until the scene reports its arrival (at most limit); -1 when it never does.
    int FramesToArrival(int limit = 10)
    {
        for (int frame = 1; frame <= limit; ++frame)
        {
            mScene.Update();
            // -1 matches an arrival in any room. Frames are counted from 1, so a two-frame camera
            // gives 3.
            if (mScene.HasArrived(-1))
                return frame;
        }
        return -1;
    }

    cSpaceshipTuningFolder mTuning;
    cFakeNeighbours mFakes;
    cSpaceshipScene& mScene = GetSpaceshipScene();
};

TEST_F(SpaceshipSceneTest, MovesUseTheListOfTheirRooms)
{
    const struct
    {
        int32_t from, to;
        int list; // 0: no move
    } kCases[] = {
        {0, 1, 1},  {0, 2, 2},  {0, 4, 3},  {1, 2, 4},  {1, 3, 5},  {2, 1, 6},  {2, 3, 7},  {3, 1, 8},
        {3, 2, 9},  {2, 4, 10}, {4, 5, 11}, {4, 1, 12}, {4, 3, 13}, {1, 4, 3},  {3, 4, 3},  {4, 2, 2},
        {0, 5, 11}, {1, 5, 11}, {2, 5, 11}, {3, 5, 11}, {0, 3, 0},  {5, 1, 0},  {5, 2, 2},  {4, 0, 0},
    };
    for (const auto& c : kCases)
    {
        GetSpaceshipScene() = cSpaceshipScene();
        // Drops the camera of the case before, because a move is ignored while one is active.
        mFakes.mSimulator.mActive = 0;
        mFakes.mLog.Clear();
        mScene.SetRoom(c.from);
        // The answer is true even for pairs without a list. False is kept for refusals, so a
        // caller cannot tell from the answer whether the room changed.
        EXPECT_TRUE(mScene.GoToRoom(c.to, 0)) << c.from << "->" << c.to;
        if (c.list == 0)
        {
            EXPECT_EQ(mFakes.mSimulator.mActive, 0u) << c.from << "->" << c.to;
            EXPECT_EQ(mScene.GetRoom(), c.from) << c.from << "->" << c.to;
        }
        else
        {
            EXPECT_GE(mFakes.mLog.Index(Played(c.list)), 0) << c.from << "->" << c.to;
            EXPECT_EQ(mScene.GetRoom(), c.to) << c.from << "->" << c.to;
            EXPECT_TRUE(mScene.IsMoving());
        }
    }
}

TEST_F(SpaceshipSceneTest, ShowSetsTheSceneUpOnceAndGoesToTheCollectionRoomForRoomZero)
{
    cFakeCameraMode mode(mFakes.mLog);
    // The camera mode gets its name from this property, which is why 5ec0ca3e turns up in the
    // expected log.
    AppPropertyList().SetProperty(0xFAC73727, ZoVariant(uint32_t(0x5EC0CA3E)));
    ASSERT_TRUE(mScene.Show(false, 0, 0));
    // The order is part of the check: the triggers are loaded before the level, and the camera is
    // played last. Room 0 is replaced by room 1, so the move is 0 to 1 and uses list 1.
    const std::vector<std::string> expected = {
        "material a6ca81cd e9b106d3 0", "chat.layout 0", "mode.cameraName 5ec0ca3e", "mode.cameraState 1",
        "triggers.create 1", "triggers.load 1 TrundleTriggers", "client.loadLevel", Played(1)};
    EXPECT_EQ(mFakes.mLog.Lines(), expected);
    EXPECT_TRUE(mScene.IsShown());
    EXPECT_EQ(mScene.GetRoom(), cSpaceshipScene::kRoomCollection);

    // Shown already: only the move.
    mFakes.mSimulator.mActive = 0;
    mFakes.mLog.Clear();
    ASSERT_TRUE(mScene.Show(false, 2, 0));
    // The decks are saved on leaving room 1, before the camera plays.
    EXPECT_EQ(mFakes.mLog.Lines(), (std::vector<std::string>{"client.saveDecks", Played(4)}));
}

// Show turns properties 89 and 0x0A89E644 off, and Hide brings them back to the value they had
// before.
TEST_F(SpaceshipSceneTest, ShowAndHideSetAndRestoreTheAppProperties)
{
    cDirectPropertyList& properties = AppPropertyList();
    properties.SetBool(89, true);
    properties.SetBool(0x0A8CB749, true);
    properties.SetBool(0x0A89E644, true);
    mScene.Show(false, 1, 0);
    EXPECT_FALSE(properties.GetBool(89));
    EXPECT_FALSE(properties.GetBool(0x0A89E644));
    mScene.Hide();
    EXPECT_TRUE(properties.GetBool(89));
    EXPECT_TRUE(properties.GetBool(0x0A89E644));
    properties.SetBool(0x0A8CB749, false);
}

TEST_F(SpaceshipSceneTest, HideTearsTheSceneDownInOrder)
{
    // While this object exists the camera mode calls appear in the log as the mode lines.
    cFakeCameraMode mode(mFakes.mLog);
    mScene.Show(false, 2, 0);
    mFakes.mLog.Clear();
    mScene.Hide();
    // Compared line by line, so a changed teardown order fails the test. The triggers go before
    // the level is unloaded, and the spline camera is stopped before the normal camera is
    // activated.
    const std::vector<std::string> expected = {"triggers.release 1", "material a6ca81cd e9b106d3 1", "chat.restore",
                                               "client.unloadSpaceship", "mode.cameraState 0", "spline.stop",
                                               "camera.activate"};
    EXPECT_EQ(mFakes.mLog.Lines(), expected);
    EXPECT_FALSE(mScene.IsShown());
    EXPECT_EQ(mScene.GetRoom(), cSpaceshipScene::kRoomStart);
    mFakes.mLog.Clear();
    // Hiding a hidden scene has to do nothing, or the triggers and the level would be released
    // twice.
    mScene.Hide();
    EXPECT_TRUE(mFakes.mLog.Lines().empty());
}

TEST_F(SpaceshipSceneTest, GoingToTheCurrentRoomDoesNothing)
{
    // The planet room would log its screen timer, the collection room check the squads.
    mScene.SetRoom(4);
    // The current room wins even over a named camera: 0x104 is not played. The answer is true,
    // since the scene is already where it was asked to go.
    EXPECT_TRUE(mScene.GoToRoom(4, 0x104));
    mScene.SetRoom(1);
    SetSquads({});
    EXPECT_TRUE(mScene.GoToRoom(1, 0));
    EXPECT_TRUE(mFakes.mLog.Lines().empty());
    EXPECT_TRUE(mFakes.mWeb.mEvents.empty());
    EXPECT_FALSE(mScene.IsMoving());
}

TEST_F(SpaceshipSceneTest, LeavingTheCollectionRoomNeedsACompleteSquadUnlessOffline)
{
    // Returns the two keys as text, such as ae63d045/0b50fdf5, so the dialog checks below show
    // which table and entry were asked for.
    SetFrontEndTextSource([](uint32_t table, uint32_t id, std::u16string& text) {
        char name[32];
        std::snprintf(name, sizeof name, "%08x/%08x", table, id);
        text.assign(name, name + std::strlen(name));
        return true;
    });
    mScene.SetRoom(1);
    // Four of the six slots are filled, but no single squad has all three, so the move is refused.
    SetSquads({{0, 4, 5}, {1, 2, 0}});
    EXPECT_FALSE(mScene.GoToRoom(2, 0));
    // The dialog is the only effect: the check comes before the decks are saved and before a
    // camera is chosen.
    EXPECT_EQ(mFakes.mLog.Lines(), (std::vector<std::string>{"ui.dialog"}));
    ASSERT_EQ(mFakes.mUI.mDialogs.size(), 1u);
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mTitle, u"ae63d045/0b50fdf5");
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mText, u"ae63d045/0b50fdf6");
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mButtonSet, 0);
    EXPECT_TRUE(mFakes.mUI.mDialogs[0].mInformational);
    EXPECT_EQ(mScene.GetRoom(), 1);
    SetSquads({});
    // Closes the first dialog before the next refusal. Having no squads at all is refused in the
    // same way.
    mFakes.mUI.mDialogOpen = false;
    EXPECT_FALSE(mScene.GoToRoom(3, 0));

    mFakes.mTransport.mOffline = true;
    mFakes.mLog.Clear();
    // The squads are still empty here; being offline lifts the rule.
    EXPECT_TRUE(mScene.GoToRoom(2, 0));
    EXPECT_EQ(mFakes.mLog.Lines(), (std::vector<std::string>{"client.saveDecks", Played(4)}));
    EXPECT_EQ(mScene.GetRoom(), 2);
}

TEST_F(SpaceshipSceneTest, AMoveWhileACameraPlaysIsIgnored)
{
    // No frame has run yet, so the camera counts as active from the moment it is played and not
    // only once it has started.
    mScene.Show(false, 2, 0);
    mFakes.mLog.Clear();
    // An ignored move answers true like a successful one and leaves the room, the log and the
    // screen timers untouched.
    EXPECT_TRUE(mScene.GoToRoom(4, 0));
    EXPECT_TRUE(mFakes.mLog.Lines().empty());
    EXPECT_TRUE(mFakes.mWeb.mEvents.empty());
    EXPECT_EQ(mScene.GetRoom(), 2);
}

TEST_F(SpaceshipSceneTest, ANamedCameraIsPlayedAndAnUnknownOneKeepsTheRoomButStillLogs)
{
    // Giving the camera a frame count makes it known to the simulator. Camera 0xBAD below has none
    // and cannot be played.
    mFakes.mSimulator.mCameraFrames[0x4AEE9EEE] = 1;
    mScene.SetRoom(2);
    EXPECT_TRUE(mScene.GoToRoom(4, 0x4AEE9EEE));
    // The named camera takes the place of list 10, which the move from 2 to 4 would otherwise use.
    EXPECT_EQ(mFakes.mLog.Lines(), (std::vector<std::string>{"spline.play 4aee9eee"}));
    EXPECT_EQ(mScene.GetRoom(), 4);
    EXPECT_EQ(mFakes.mWeb.mEvents, (std::vector<std::string>{"TARN_local_UI_TIME_START TARN_UI_TIME_NAV"}));

    mFakes.mSimulator.mActive = 0;
    mFakes.mWeb.mEvents.clear();
    EXPECT_TRUE(mScene.GoToRoom(5, 0xBAD));
    // The room changes only when a camera was really played, yet the timer for leaving room 4 is
    // stopped either way.
    EXPECT_EQ(mScene.GetRoom(), 4);
    EXPECT_FALSE(mFakes.mSimulator.HasActiveSplineCamera());
    EXPECT_EQ(mFakes.mWeb.mEvents, (std::vector<std::string>{"TARN_local_UI_TIME_STOP TARN_UI_TIME_NAV"}));
}

TEST_F(SpaceshipSceneTest, RoomsOutsideTheTableAreRefused)
{
    // The range is checked before the setup, so a refused Show leaves the scene hidden and the log
    // empty.
    EXPECT_FALSE(mScene.Show(false, 7, 0));
    EXPECT_FALSE(mScene.Show(false, -1, 0));
    EXPECT_FALSE(mScene.IsShown());
    EXPECT_TRUE(mFakes.mLog.Lines().empty());
    EXPECT_FALSE(mScene.GoToRoom(6, 0));
    EXPECT_FALSE(mScene.GoToRoom(INT32_MIN, 0));
    mScene.SetRoom(2);
    // A room outside 0 to 5 is dropped without a report and room 2 stays.
    mScene.SetRoom(9);
    EXPECT_EQ(mScene.GetRoom(), 2);
    EXPECT_TRUE(mFakes.mLog.Lines().empty());
    // List 0 stands for no transition, so indices outside the table give the same result as a pair
    // without a camera.
    EXPECT_EQ(cSpaceshipScene::TransitionList(6, 1), 0);
    EXPECT_EQ(cSpaceshipScene::TransitionList(1, -1), 0);
}

TEST_F(SpaceshipSceneTest, ArrivalAndRoomChangeHoldForOneFrame)
{
    ASSERT_TRUE(mScene.Show(false, 2, 0));
    // Frame 1 starts the camera; its two frames end in frame 3.
    mScene.Update();
    EXPECT_EQ(mFakes.mLog.Count(Played(2)), 1u);
    EXPECT_GE(mFakes.mLog.Index("spline.start " + cFakeGameClient::Hex(ListCamera(2))), 0);
    EXPECT_FALSE(mScene.HasArrived(-1));
    // The room left is reported by the first update after the move, while the camera is still
    // playing. It does not wait for the arrival.
    EXPECT_TRUE(mScene.HasLeftRoom(0));
    EXPECT_TRUE(mScene.HasLeftRoom(-1));
    mScene.Update();
    EXPECT_FALSE(mScene.HasLeftRoom(-1));
    EXPECT_FALSE(mScene.HasArrived(-1));
    mScene.Update();
    EXPECT_TRUE(mScene.HasArrived(2));
    EXPECT_TRUE(mScene.HasArrived(-1));
    EXPECT_FALSE(mScene.HasArrived(1));
    EXPECT_FALSE(mScene.IsMoving());
    mScene.Update();
    EXPECT_FALSE(mScene.HasArrived(2));

    // Leaving room 2 for room 3: the frame after the change reports it.
    ASSERT_TRUE(mScene.GoToRoom(3, 0));
    mScene.Update();
    EXPECT_TRUE(mScene.HasLeftRoom(2));
    // The query takes the room that was left and not the one the scene is heading for.
    EXPECT_FALSE(mScene.HasLeftRoom(3));
    mScene.Update();
    EXPECT_FALSE(mScene.HasLeftRoom(2));
}

TEST_F(SpaceshipSceneTest, TheCameraWaitsForTheLevelGraphicsAndTheClientsLoading)
{
    mFakes.mGraphics.mLevelLoaded = false;
    mScene.Show(false, 2, 0);
    // Each of the two conditions alone holds the camera back, for the full ten frames tried.
    EXPECT_EQ(FramesToArrival(), -1);
    mFakes.mGraphics.mLevelLoaded = true;
    mFakes.mClient.mLoadingLevel = true;
    EXPECT_EQ(FramesToArrival(), -1);
    mFakes.mClient.mLoadingLevel = false;
    // The frames spent waiting do not count: one frame starts the camera and its two frames
    // follow, which makes three.
    EXPECT_EQ(FramesToArrival(), 3);
}

TEST_F(SpaceshipSceneTest, EscapeSkipsOnlyAfterASkippableShow)
{
    // A hundred frames keep the camera from ending by itself, so an arrival in this test can only
    // come from the skip.
    mFakes.mSimulator.mCameraFrames[ListCamera(2)] = 100;
    mFakes.mSimulator.mEndPose = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    mScene.Show(false, 2, 0);
    mScene.Update(); // starts the camera
    mFakes.mUI.Triggers().mKeysDown.insert(27);
    mFakes.mLog.Clear();
    mScene.Update();
    EXPECT_EQ(mFakes.mLog.Index("spline.skip"), -1);
    EXPECT_FALSE(mScene.HasArrived(-1));

    // The scene is already in room 2, so this Show starts no second camera and only makes the
    // running one skippable. The key is still held down from before.
    mScene.Show(true, 2, 0);
    mFakes.mLog.Clear();
    mScene.Update();
    EXPECT_GE(mFakes.mLog.Index("spline.skip"), 0);
    // The skip puts the camera at the pose where the spline would have ended, and the arrival is
    // reported in the same frame.
    EXPECT_GE(mFakes.mLog.Index("camera.place 1 2 3 / 4 5 6 / 7 8 9"), 0);
    EXPECT_GE(mFakes.mLog.Index("movie.stop"), 0);
    EXPECT_TRUE(mScene.HasArrived(2));
}

TEST_F(SpaceshipSceneTest, PreloadingHappensOnlyWhileHidden)
{
    mScene.PreloadLevel();
    EXPECT_EQ(mFakes.mLog.Lines(), (std::vector<std::string>{"graphics.preload"}));
    mScene.Show(false, 1, 0);
    mFakes.mLog.Clear();
    // The level is already in use while the scene is shown, so the call is ignored.
    mScene.PreloadLevel();
    EXPECT_TRUE(mFakes.mLog.Lines().empty());
}

TEST(SpaceshipSceneKeeps, TheFrontEndStatesOverTheShip)
{
    // The range goes past both ends of the kept ids, so -1, 0, 20 and 21 are checked as well.
    for (int32_t id = -1; id <= 21; ++id)
    {
        const bool keeps = id == 2 || id == 5 || id == 10 || id == 11 || (id >= 14 && id <= 19);
        EXPECT_EQ(cSpaceshipScene::KeepsScene(id), keeps) << id;
    }
}

class WeightedPickTest : public ::testing::Test
{
protected:
    // Feeds PickWeightedCamera a fixed random number and a list given as camera and weight pairs,
    // and returns the camera it chose.
    uint32_t Pick(std::vector<std::pair<uint32_t, float>> weights, float random)
    {
        mFakes.mSimulator.mRandom = random;
        std::vector<OV::cSpaceshipCameraTuning> entries(weights.size());
        for (size_t i = 0; i < weights.size(); ++i)
        {
            entries[i].mNameKey.mInstance = weights[i].first;
            entries[i].mWeight = weights[i].second;
        }
        return PickWeightedCamera(entries.data(), int32_t(entries.size()));
    }
    cFakeNeighbours mFakes;
};

TEST_F(WeightedPickTest, DrawsByAscendingWeight)
{
    // Weights 3 (camera 0xB) and 1 (0xA): sorted 0xA (running total 0.25), then 0xB (1.0).
    const struct
    {
        float random;
        // The first entry whose running total is greater than the random number wins. The
        // comparison is strict: 0.2 is below 0.25 and gives 0xA, while exactly 0.25 moves on to
        // 0xB.
        uint32_t camera;
    } kCases[] = {{0.0f, 0xA}, {0.2f, 0xA}, {0.25f, 0xB}, {0.9f, 0xB}, {0.999f, 0xB}};
    for (const auto& c : kCases)
        EXPECT_EQ(Pick({{0xB, 3.0f}, {0xA, 1.0f}}, c.random), c.camera) << c.random;
}

TEST_F(WeightedPickTest, TinyOrZeroWeightSumsDivideByOne)
{
    // Sum 2e-6 is below 2^-16: totals stay at 1e-6 and 2e-6, so 0.4 falls past both.
    EXPECT_EQ(Pick({{0xA, 1e-6f}, {0xB, 1e-6f}}, 0.4f), 0xBu);
    // All weights 0: no running total exceeds even 0, the last sorted entry is taken.
    EXPECT_EQ(Pick({{0xA, 0.0f}, {0xB, 0.0f}, {0xC, 0.0f}}, 0.0f), 0xCu);
    // An empty list gives 0, meaning no camera. Its data pointer may be null, so no entry can be
    // read before the count is checked.
    EXPECT_EQ(Pick({}, 0.0f), 0u);
}

TEST_F(WeightedPickTest, WithoutASimulatorTheDrawIsZero)
{
    // The random number comes from the simulator. Without one the draw counts as 0, which lies
    // below the first total of 0.5, so the first entry is taken.
    mFakes.mClient.mpSimulator = nullptr;
    std::vector<OV::cSpaceshipCameraTuning> entries(2);
    entries[0].mNameKey.mInstance = 0xA;
    entries[0].mWeight = 1.0f;
    entries[1].mNameKey.mInstance = 0xB;
    entries[1].mWeight = 1.0f;
    EXPECT_EQ(PickWeightedCamera(entries.data(), 2), 0xAu);
}

} // namespace

// The collection room's movies it places in 3D, on the data folder's movies, drawn by the game's
// Flash renderer on the Vulkan back end as the room's logic drives and places them: the squad
// picker, a creature's placard and context menu, and an empty slot's icon; their buttons
// pressed with the mouse through the Flash UI where the placement draws them.
//
// Every widget is placed at the anchor (0, 0, 0) plus its tuning offset o, turned half a turn
// about x (y' = -y, z' = -z) and scaled by s: the room's placement makes the world matrix
// 0.05 s (x, -y) + 20 o. The camera is the game's identity view and perspective, which take
// Flash units back to world units (0.05), so clip x = ox + 0.0025 s x and clip y =
// oy - 0.0025 s y, and on the 1024 x 768 stage the pixel tests address (the display is half of
// it) a movie point lands at ((1 + clip x) 512, (1 - clip y) 384).

#include "ui/flash/collection/CreatureWidgets.h"
#include "ui/flash/collection/SquadControlsMovie.h"
#include "ui/flash/host/tests/support/MoviePixelFixture.h"
#include "ui/flash/tests/support/ScreenFakes.h"

#include "app/kernel/FrontEndText.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "client/account/TarnAccountCatalogs.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/SpaceshipTuning.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/tests/support/TestAssets.h"
#include "simulator/core/tests/support/TestNeighbours.h"
#include "simulator/core/tests/support/TestObjectManager.h"
#include "ui/flash/FlashScreenServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace MoviePixels;
using namespace Collection;

// The placard's status texts; any other text is missing.
bool PlacardTexts(uint32_t table, uint32_t id, std::u16string& text)
{
    if (table != kCollectionTable || (id != 0x0AFBC716 && id != 0x0AFBC717))
        return false;
    text = id == 0x0AFBC716 ? u"from level ~unlockLevel~" : u"collect me";
    return true;
}

class cRoomActions final : public ICollectionRoomActions
{
public:
    void OnUnlockClicked(uint32_t creature) override { mCalls.push_back("unlock " + std::to_string(creature)); }
    void OnSwapClicked(uint32_t creature) override { mCalls.push_back("swap " + std::to_string(creature)); }
    void OnEditClicked(uint32_t creature) override { mCalls.push_back("edit " + std::to_string(creature)); }
    void OnViewProfileClicked(uint32_t creature) override { mCalls.push_back("profile " + std::to_string(creature)); }
    void OnSlotClicked(int32_t slot) override { mCalls.push_back("slot " + std::to_string(slot)); }
    std::vector<std::string> mCalls;
};

// The ground, and a plate of E0101620 over it: (0x10, 0x16, 0x20) 224/255 + 0x30 31/255.
constexpr uint32_t kGround = 0x303030, kPlate = 0x141922;
constexpr uint32_t kUp = 0x203048, kGold = 0xE0B030, kRed = 0xE06140;

class cRoomWidgetsPixelTest : public cMoviePixelFixture
{
protected:
    void SetUp() override
    {
        cMoviePixelFixture::SetUp();
        UseIdentityCamera();
        SetFrontEndTextSource(&PlacardTexts);
        mSaved = gFlashScreenServices;
        mManager.mpUI = &mUI;
        gFlashScreenServices.mGameUI = &mManager;
        mOwner = new SimTest::cTestObjectManager();
        mSimNeighbours.mGameWorld.mObjects = mOwner;
        mSim = cGameSimulator::Create(mOwner, 0, true, mSimNeighbours.Neighbours());
        cGameSimulator::SetCurrent(mSim);
        SetCurrentCollectionRoom(&mRoom);
        Catalogs().mAccount.mLevel = 5;
        Catalogs().mAccount.mCreatureRewards = 1;
        Catalogs().mAccount.mDefaultDeckPveId = 11;
        AccountDeck& alpha = Catalogs().mPveSquads.emplace_back();
        alpha.mDeckId = 11;
        alpha.mLocked = 0;
        alpha.mName.SetText(u"Alpha", true);
        alpha.mCreatures[0] = 301;
        AccountDeck& beta = Catalogs().mPveSquads.emplace_back();
        beta.mDeckId = 12;
        beta.mLocked = 0;
        beta.mName.SetText(u"Beta", true);
        AccountDeck& duel = Catalogs().mPvpSquads.emplace_back();
        duel.mDeckId = 21;
        duel.mIsPvp = 1;
        duel.mLocked = 1;
        duel.mName.SetText(u"Duel", true);
    }
    void TearDown() override
    {
        SetCurrentCollectionRoom(nullptr);
        if (mSim)
        {
            cGameSimulator::Destroy(mSim);
            cGameSimulator::SetCurrent(nullptr);
        }
        for (OV::cAsset* asset : mAssets)
            SimTest::FreeTestAsset(asset);
        gFlashScreenServices = mSaved;
        SetFrontEndTextSource(nullptr);
        cMoviePixelFixture::TearDown();
    }
    cTarnAccountCatalogs& Catalogs() { return mNeighbours.mClient.mCatalogs; }
    // A creature of the catalogue of the second type and first class, and its object's handle.
    uint32_t Creature(uint32_t key, bool owned, int32_t unlockLevel)
    {
        OV::cAsset* noun = SimTest::NewTestAsset(("Creature" + std::to_string(key) + ".Noun").c_str(), &mNoun);
        mAssets.push_back(noun);
        AccountCreature& entry = Catalogs().FindCachedEntry(key);
        entry.mOwned = owned;
        entry.mSortKey = unlockLevel;
        entry.mCreatureType = 2;
        entry.mCreatureClass = 1;
        entry.mpNoun = noun;
        cGameObject* object = mOwner->Create();
        object->mNoun = noun;
        return object->mHandle;
    }
    // The stage point of a movie point under the placement of offset (ox, oy) and scale s.
    struct cPlace
    {
        float ox, oy, s;
        float X(float x) const { return (1.0f + ox + 0.0025f * s * x) * 512.0f; }
        float Y(float y) const { return (1.0f - (oy - 0.0025f * s * y)) * 384.0f; }
    };
    static uint32_t AtMovie(const std::vector<uint32_t>& frame, const cPlace& place, float x, float y)
    {
        return At(frame, uint32_t(std::lround(place.X(x))), uint32_t(std::lround(place.Y(y))));
    }
    void ClickMovie(const cPlace& place, float x, float y)
    {
        Click(int32_t(std::lround(place.X(x))), int32_t(std::lround(place.Y(y))));
    }

    cFakeNeighbours mNeighbours;
    cRecordingGameUIManager mManager;
    cFlashScreenServices mSaved;
    SimTest::cTestNeighbours mSimNeighbours;
    SimTest::cTestObjectManager* mOwner = nullptr;
    cGameSimulator* mSim = nullptr;
    OV::Noun mNoun{};
    std::vector<OV::cAsset*> mAssets;
    cRoomActions mRoom;
    OV::SpaceshipTuning mTuning{};
    const float mAnchor[3] = {0, 0, 0};
};

// The picker at offset (-0.75, 0.5, 0.2), scale 2: a movie point (x, y) at stage
// (128 + 2.56 x, 192 + 1.92 y). Rows of 296 x 32 from x 12: PvE at y 34, 70 and 106, PvP at
// 170, 206 and 242; the picked one's gold mark is its first 6 units. Alpha and Beta are the
// PvE squads, Alpha picked at first; Duel the only PvP one.
TEST_F(cRoomWidgetsPixelTest, TheSquadPickerListsTheSquadsAndPicksThePressedOneUntilDisabled)
{
    mTuning.mSquad_controls_offset = {-0.75f, 0.5f, 0.2f};
    mTuning.mSquad_controls_rotation = {180, 0, 0};
    mTuning.mSquad_controls_scale = 2.0f;
    const cPlace place{-0.75f, 0.5f, 2.0f};
    cSquadControlsMovie picker;
    picker.Load(mAnchor);
    ASSERT_TRUE(picker.mValues.mLoaded);
    picker.Update(false, &mTuning);
    const std::vector<uint32_t> shown = Frame("squads.ppm");
    const float rows[6] = {34, 70, 106, 170, 206, 242};
    const auto pick = [&](const std::vector<uint32_t>& frame, int row) { return AtMovie(frame, place, 15, rows[row] + 16); };
    const auto body = [&](const std::vector<uint32_t>& frame, int row) { return AtMovie(frame, place, 172, rows[row] + 16); };
    EXPECT_TRUE(Near(AtMovie(shown, place, 6, 140), kPlate)) << std::hex << AtMovie(shown, place, 6, 140);
    EXPECT_EQ(pick(shown, 0), kGold);
    EXPECT_EQ(pick(shown, 1), kUp);
    EXPECT_EQ(body(shown, 0), kUp);
    EXPECT_EQ(body(shown, 1), kUp);
    EXPECT_TRUE(Near(body(shown, 2), kPlate)) << "no third PvE squad";
    EXPECT_EQ(body(shown, 3), kUp);
    EXPECT_TRUE(Near(body(shown, 4), kPlate)) << "one PvP squad";
    // Outside the panel's corners (0, 0) and (320, 290): the ground.
    EXPECT_EQ(AtMovie(shown, place, -4, -4), kGround);
    EXPECT_EQ(AtMovie(shown, place, 324, 294), kGround);
    const FlashKit::cMoviePlayer* movie = mKit.FindPlayer(cSquadControlsMovie::kMovieName);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->Text("squadsMC/pve2/nameText"), "Beta");
    EXPECT_EQ(movie->Text("squadsMC/pvp1/nameText"), "Duel");

    // A press on Beta's row picks it.
    ClickMovie(place, 200, rows[1] + 16);
    EXPECT_EQ(picker.mSelectedSquadId, 12);
    const std::vector<uint32_t> picked = Frame("squads_picked.ppm");
    EXPECT_EQ(pick(picked, 0), kUp);
    EXPECT_EQ(pick(picked, 1), kGold);

    // Disabled: the rows fade to 0.4 over the plate, (0x20, 0x30, 0x48) 0.4 + (20, 25, 34) 0.6
    // = (25, 34, 49), and a press picks nothing.
    picker.Update(true, &mTuning);
    const std::vector<uint32_t> disabled = Frame("squads_disabled.ppm");
    EXPECT_TRUE(Near(body(disabled, 0), 0x192231)) << std::hex << body(disabled, 0);
    ClickMovie(place, 200, rows[0] + 16);
    EXPECT_EQ(picker.mSelectedSquadId, 12);
    EXPECT_TRUE(movie->Problems().empty()) << movie->Problems()[0];
    picker.Unload();
}

// A placard of a creature the player cannot yet unlock (level 7, the player 5), placed at
// offset (-0.8, 0.4, 0.2), scale 2.4: a movie point (x, y) at stage (102.4 + 3.072 x,
// 230.4 + 2.304 y), so its corners (0, 0), (260, 0), (0, 84) and (260, 84) are at (102.4,
// 230.4), (901.1, 230.4), (102.4, 423.9) and (901.1, 423.9). Hidden until its intro has
// played; then the plate, the red locked bar along its foot (y 76 to 84) and the type mark in
// the second type's colour (0.25, 0.56, 0.94) of white.
TEST_F(cRoomWidgetsPixelTest, APlacardPlacedIn3DCoversTheCornersItsMatrixGives)
{
    mTuning.mSmall_placard_offset_base = {-0.8f, 0.4f, 0.2f};
    mTuning.mSmall_placard_rotation_base = {180, 0, 0};
    mTuning.mSmall_placard_scale_base = 2.4f;
    const uint32_t creature = Creature(301, false, 7);
    cPlacardMovie placard;
    placard.Load(0, 155, mAnchor, creature, false, 11);
    ASSERT_TRUE(placard.mValues.mLoaded);
    placard.Update(creature, 11, &mTuning);
    const std::vector<uint32_t> hidden = Frame("placard_hidden.ppm");
    EXPECT_EQ(At(hidden, 500, 300), kGround);
    placard.SetShown(true);
    std::vector<uint32_t> shown;
    for (int frame = 0; frame < 12; ++frame)
        shown = Frame("placard.ppm");
    struct Corner
    {
        uint32_t x, y, colour;
    } corners[] = {
        // Six stage pixels inside each corner, then six outside.
        {108, 236, kPlate}, {895, 236, kPlate}, {108, 418, kRed}, {895, 418, kRed},
        {96, 224, kGround}, {907, 224, kGround}, {96, 430, kGround}, {907, 430, kGround},
        {500, 224, kGround}, {500, 430, kGround}, {96, 330, kGround}, {907, 330, kGround},
    };
    for (const Corner& c : corners)
        EXPECT_TRUE(Near(At(shown, c.x, c.y), c.colour)) << c.x << " " << c.y << " " << std::hex << At(shown, c.x, c.y);
    // The mark, 20 x 20 at (12, 10): its middle (22, 20) is at (170, 276.5).
    EXPECT_TRUE(Near(At(shown, 170, 276), 0x408FF0)) << std::hex << At(shown, 170, 276);
    const FlashKit::cMoviePlayer* movie = mKit.FindPlayer(placard.MovieName());
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->Text("placardMC/numberText"), "No. 301");
    EXPECT_EQ(movie->Text("placardMC/statusText"), "from level 7");
    // The status line's white-blue ink, 13 high from (12, 44): at stage y 331 to 361.
    uint32_t ink = 0;
    for (uint32_t y = 332; y < 362; y += 2)
        for (uint32_t x = 140; x < 400; x += 2)
            ink += Blue(At(shown, x, y)) > 150 ? 1u : 0u;
    EXPECT_GT(ink, 10u) << "the status line";
    EXPECT_TRUE(movie->Problems().empty()) << movie->Problems()[0];
    placard.SetShown(false);
    std::vector<uint32_t> gone;
    for (int frame = 0; frame < 12; ++frame)
        gone = Frame("placard_gone.ppm");
    EXPECT_EQ(At(gone, 500, 300), kGround);
    placard.Unload();
}

// The context menu of an owned creature on the deck offers SWAP, EDIT and PROFILE; placed at
// offset (-0.1, 0.6, 0.2), scale 2: a movie point (x, y) at stage (460.8 + 2.56 x,
// 153.6 + 1.92 y). Rows of 180 x 32 from x 10 at y 14, 54 and 94 on a plate 200 wide and 138
// tall (18 and 40 for each row); no fourth row. Hidden until the game makes it visible; a press on a row tells the room.
TEST_F(cRoomWidgetsPixelTest, TheContextMenuShowsTheOfferedOptionsAndTellsTheRoomThePressedOne)
{
    mTuning.mDeck_context_menu_offset_base = {-0.1f, 0.6f, 0.2f};
    mTuning.mDeck_context_menu_rotation_base = {180, 0, 0};
    mTuning.mDeck_context_menu_scale_base = 2.0f;
    const cPlace place{-0.1f, 0.6f, 2.0f};
    const uint32_t creature = Creature(302, true, 1);
    cContextMenuMovie menu;
    menu.Load(0, 160, mAnchor, creature, true, 11);
    ASSERT_TRUE(menu.mValues.mLoaded);
    menu.Update(creature, 11, &mTuning);
    const std::vector<uint32_t> hidden = Frame("menu_hidden.ppm");
    EXPECT_EQ(AtMovie(hidden, place, 100, 30), kGround);
    menu.SetVisibility(true);
    const std::vector<uint32_t> shown = Frame("menu.ppm");
    EXPECT_TRUE(Near(AtMovie(shown, place, 5, 60), kPlate)) << std::hex << AtMovie(shown, place, 5, 60);
    for (const float y : {14.0f, 54.0f, 94.0f})
        EXPECT_EQ(AtMovie(shown, place, 20, y + 4), kUp) << y;
    EXPECT_EQ(AtMovie(shown, place, 20, 160), kGround) << "no fourth row";
    const FlashKit::cMoviePlayer* movie = mKit.FindPlayer(menu.MovieName());
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->Text("menuMC/option1/labelText"), "SWAP");
    EXPECT_EQ(movie->Text("menuMC/option3/labelText"), "PROFILE");

    ClickMovie(place, 100, 70);
    ClickMovie(place, 100, 110);
    ClickMovie(place, 100, 150);
    EXPECT_EQ(mRoom.mCalls, (std::vector<std::string>{"edit " + std::to_string(creature),
                                                       "profile " + std::to_string(creature)}));
    menu.SetVisibility(false);
    const std::vector<uint32_t> closed = Frame("menu_closed.ppm");
    EXPECT_EQ(AtMovie(closed, place, 20, 18), kGround);
    ClickMovie(place, 100, 30);
    EXPECT_EQ(mRoom.mCalls.size(), 2u);
    EXPECT_TRUE(movie->Problems().empty()) << movie->Problems()[0];
    menu.Unload();
}

// The icon of deck slot 1 at offset (-0.4, 0.4, 0.2), scale 4: a movie point (x, y) at
// stage (307.2 + 5.12 x, 230.4 + 3.84 y). Alpha's slot 1 is empty: the open plate 203048 with
// its green plus, and a press asks the room for the slot; the locked PvP squad's slot shows the
// locked plate 141C28 with its padlock B8C4D8 and a press asks nothing.
TEST_F(cRoomWidgetsPixelTest, AnEmptySlotsIconIsOpenOrLockedAsItsSquadIs)
{
    mTuning.mEmpty_squad_slot_offset_base = {-0.4f, 0.4f, 0.2f};
    mTuning.mEmpty_squad_slot_rotation_base = {180, 0, 0};
    mTuning.mEmpty_squad_slot_scale_base = 4.0f;
    const cPlace place{-0.4f, 0.4f, 4.0f};
    cEmptySlotMovie icon;
    icon.Load(1, 158, mAnchor);
    ASSERT_TRUE(icon.mValues.mLoaded);
    icon.Update(11, &mTuning);
    const std::vector<uint32_t> open = Frame("slot_open.ppm");
    EXPECT_EQ(AtMovie(open, place, 10, 10), kUp);
    EXPECT_GT(Green(AtMovie(open, place, 60, 60)), 0x60u) << "the plus";
    EXPECT_EQ(AtMovie(open, place, -6, 60), kGround);
    EXPECT_EQ(AtMovie(open, place, 126, 60), kGround);
    ClickMovie(place, 20, 100);
    EXPECT_EQ(mRoom.mCalls, std::vector<std::string>{"slot 1"});

    icon.Update(21, &mTuning);
    const std::vector<uint32_t> locked = Frame("slot_locked.ppm");
    EXPECT_EQ(AtMovie(locked, place, 10, 10), 0x141C28u);
    EXPECT_EQ(AtMovie(locked, place, 60, 80), 0xB8C4D8u);
    ClickMovie(place, 20, 100);
    EXPECT_EQ(mRoom.mCalls.size(), 1u);
    icon.Unload();
}

} // namespace

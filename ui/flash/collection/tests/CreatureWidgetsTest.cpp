/*
 * Checks the placard, context menu and slot icon on their own, without the room screen around
 * them. Account data goes in through the catalogue; each widget works out its arguments from it on
 * Load or Update, and the tests compare the text of the resulting movie calls. Clicks travel the
 * other way, from a movie callback through the widget to the current room, which here is a
 * recorder. The placement arithmetic is tested separately on hand-filled tuning values.
 */
#include "ui/flash/collection/CreatureWidgets.h"
#include "ui/flash/collection/tests/support/ShellNewPlayerSteps.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/DirectPropertyList.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/SpaceshipTuning.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/tests/support/TestAssets.h"
#include "simulator/core/tests/support/TestNeighbours.h"
#include "simulator/core/tests/support/TestObjectManager.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include <cstring>

namespace {

using namespace Collection;
using FlashKit::cLoggedValue;

// Supplies just the two texts the placards ask for and reports every other id as not found. The
// ~unlockLevel~ token is left for the placard to fill in, so level 7 reads "from level 7".
bool WidgetTexts(uint32_t table, uint32_t id, std::u16string& text)
{
    if (table == kCollectionTable && id == 0x0AFBC716)
        text = u"from level ~unlockLevel~";
    else if (table == kCollectionTable && id == 0x0AFBC717)
        text = u"collect me";
    else
        return false;
    return true;
}

// Writes each room action down as a word and its argument, so one string comparison checks both
// which action was reached and for which creature or slot.
class cRecordingRoom final : public ICollectionRoomActions
{
public:
    void OnUnlockClicked(uint32_t creature) override { mCalls.push_back("unlock " + std::to_string(creature)); }
    void OnSwapClicked(uint32_t creature) override { mCalls.push_back("swap " + std::to_string(creature)); }
    void OnEditClicked(uint32_t creature) override { mCalls.push_back("edit " + std::to_string(creature)); }
    void OnViewProfileClicked(uint32_t creature) override { mCalls.push_back("profile " + std::to_string(creature)); }
    void OnSlotClicked(int32_t slot) override { mCalls.push_back("slot " + std::to_string(slot)); }
    std::vector<std::string> mCalls;
};

class CreatureWidgetsTest : public cScreenFixture
{
protected:
    void SetUp() override
    {
        cScreenFixture::SetUp();
        SetFrontEndTextSource(&WidgetTexts);
        for (const char* file : {cPlacardMovie::kMovieFile, cContextMenuMovie::kMovieFile, cEmptySlotMovie::kMovieFile})
            mMovies[file].mFile = file;
        RegisterMovies();
        mSavedGame = gNeighbourServices.mGameClient;
        gNeighbourServices.mGameClient = &mNeighbours.mClient;
        mOwner = new SimTest::cTestObjectManager();
        mSimNeighbours.mGameWorld.mObjects = mOwner;
        mSim = cGameSimulator::Create(mOwner, 0, true, mSimNeighbours.Neighbours());
        cGameSimulator::SetCurrent(mSim);
        // Widgets reach the room through this global, so it is set before any of them loads and
        // cleared in TearDown before mRoom goes away.
        SetCurrentCollectionRoom(&mRoom);
        Catalogs().mAccount.mLevel = 5;
        Catalogs().mAccount.mCreatureRewards = 1;
        AccountDeck& pve = Catalogs().mPveSquads.emplace_back();
        pve.mDeckId = 11;
        pve.mLocked = 0;
        pve.mName.SetText(u"Alpha", true);
        // Only slot 0 of Alpha is filled, which leaves slot 1 open for the icon test. The second
        // squad, 21, is locked and covers the refused case.
        pve.mCreatures[0] = 301;
        AccountDeck& pvp = Catalogs().mPvpSquads.emplace_back();
        pvp.mDeckId = 21;
        pvp.mIsPvp = 1;
        pvp.mLocked = 1;
    }
    void TearDown() override
    {
        SetCurrentCollectionRoom(nullptr);
        cGameSimulator::Destroy(mSim);
        cGameSimulator::SetCurrent(nullptr);
        for (OV::cAsset* asset : mAssets)
            SimTest::FreeTestAsset(asset);
        gNeighbourServices.mGameClient = mSavedGame;
        cScreenFixture::TearDown();
    }
    cTarnAccountCatalogs& Catalogs() { return mNeighbours.mClient.mCatalogs; }
    // A creature of the catalogue and its object; returns the object's handle.
    uint32_t Creature(uint32_t key, bool owned, int32_t unlockLevel, int32_t pveSquad = -1)
    {
        OV::cAsset* noun = SimTest::NewTestAsset(("Creature" + std::to_string(key) + ".Noun").c_str(), &mNoun);
        mAssets.push_back(noun);
        // A repeated key overwrites the same catalogue entry but still gets a new noun and a new
        // object. That lets a table of cases reuse key 301 with different ownership and levels.
        AccountCreature& entry = Catalogs().FindCachedEntry(key);
        entry.mOwned = owned;
        entry.mSortKey = unlockLevel;
        entry.mCreatureType = 2;
        entry.mCreatureClass = 1;
        entry.mpNoun = noun;
        entry.mPveDeckId = pveSquad;
        cGameObject* object = mOwner->Create();
        object->mNoun = noun;
        return object->mHandle;
    }

    SimTest::cTestNeighbours mSimNeighbours;
    SimTest::cTestObjectManager* mOwner = nullptr;
    cGameSimulator* mSim = nullptr;
    OV::Noun mNoun{};
    std::vector<OV::cAsset*> mAssets;
    cRecordingRoom mRoom;
    IGameClient* mSavedGame = nullptr;
    cShellNewPlayerSteps mNewPlayer;
    // Three different values, so swapped axes would show in the results.
    const float mAnchor[3] = {1, 2, 3};
};

// The arguments begin with key, type and class. The first flag is set for an unowned creature, the
// second when its level is within the player's 5, and the third when it belongs to a squad and the
// placard is not on the deck. So unowned at level 7 gives true, false and "from level 7", while
// level 5 gives true, true and "collect me".
TEST_F(CreatureWidgetsTest, PlacardsDescribeTheirCreature)
{
    struct Case
    {
        bool owned;
        int32_t unlockLevel;
        int32_t pveSquad;
        bool onDeck;
        const char* expected;
    } cases[] = {
        {false, 7, -1, false, "(301, 2, 1, true, false, false, u\"from level 7\")"},
        {false, 5, -1, false, "(301, 2, 1, true, true, false, u\"collect me\")"},
        {true, 1, 11, false, "(301, 2, 1, false, false, true, u\"Alpha\")"},
        {true, 1, -1, false, "(301, 2, 1, false, false, false, u\"\")"},
        {true, 1, 11, true, "(301, 2, 1, false, false, false, u\"\")"},
    };
    int32_t number = 155;
    for (const Case& c : cases) {
        mKit.ClearLog();
        cPlacardMovie placard;
        placard.Load(0, number, mAnchor, Creature(301, c.owned, c.unlockLevel, c.pveSquad), c.onDeck, 11);
        EXPECT_EQ(Invokes("InitData"),
                  std::vector<std::string>{"PlacardSmall_" + std::to_string(number) + "#movie.InitData" + c.expected});
        placard.Unload();
        ++number;
    }
}

// The lists show the rules: 0, the unlock, needs an unowned creature within the player's level and
// an allowance; 1 comes only on the deck; 3, the edit, needs an owned creature; 4 is in all of
// them. The new player's progress narrows this: at 3000 and 5000 a deck creature keeps just 4, at
// 4000 it gets 1 back, and at 6000 the full list returns.
TEST_F(CreatureWidgetsTest, MenusOfferTheirOptions)
{
    struct Case
    {
        bool owned;
        int32_t unlockLevel;
        bool onDeck;
        int32_t progress;
        const char* options;
    } cases[] = {
        {false, 5, false, 0, "(0, 4)"},    {false, 6, false, 0, "(4)"},    {true, 1, false, 0, "(3, 4)"},
        {true, 1, true, 0, "(1, 3, 4)"},   {true, 1, true, 3000, "(4)"},   {true, 1, true, 4000, "(1, 4)"},
        {true, 1, true, 5000, "(4)"},      {true, 1, true, 6000, "(1, 3, 4)"},
    };
    int32_t number = 155;
    for (const Case& c : cases) {
        mKit.ClearLog();
        Catalogs().mAccount.mNewPlayerProgress = c.progress;
        cContextMenuMovie menu;
        const uint32_t creature = Creature(301, c.owned, c.unlockLevel);
        menu.Load(0, number, mAnchor, creature, c.onDeck, 11);
        const std::string name = "CollectionContextMenu_" + std::to_string(number);
        EXPECT_EQ(Invokes("InitData"), std::vector<std::string>{name + "#movie.InitData" + c.options})
            << c.owned << " " << c.onDeck << " " << c.progress;
        // The click is passed on even where the list did not offer it: the options control what
        // the movie shows, not what the callback accepts.
        mKit.CallFromMovie(name + ".OnSwapClicked", {});
        menu.Unload();
        // Unload must remove the callbacks, or a later click would reach a menu that no longer
        // exists.
        EXPECT_FALSE(mUI.IsRegistered((name + ".OnSwapClicked").c_str()));
        EXPECT_EQ(mRoom.mCalls.back(), "swap " + std::to_string(creature));
        ++number;
    }
    // In the editing step only the flow's creature (the FNV-1 of the property's lower-cased
    // text: "toad" is 0xc645b325) may be edited.
    Catalogs().mAccount.mNewPlayerProgress = 5000;
    ZoVariant name;
    name.SetText("TOAD");
    AppPropertyList().SetProperty(0x5C47FA08, name);
    // The second key differs from the hash by one, so it stands for any other creature: owned, but
    // without the edit option.
    for (uint32_t key : {0xc645b325u, 0xc645b326u}) {
        mKit.ClearLog();
        cContextMenuMovie menu;
        menu.Load(0, 171, mAnchor, Creature(key, true, 1), false, 11);
        EXPECT_EQ(Invokes("InitData"), std::vector<std::string>{key == 0xc645b325u
                                                                     ? "CollectionContextMenu_171#movie.InitData(3, 4)"
                                                                     : "CollectionContextMenu_171#movie.InitData(4)"});
        menu.Unload();
    }
    // The property list is application-wide, so the entry is removed before other checks can see
    // it.
    AppPropertyList().RemoveProperty(0x5C47FA08);
    // No allowance left: no unlock.
    Catalogs().mAccount.mCreatureRewards = 0;
    Catalogs().mAccount.mNewPlayerProgress = 0;
    mKit.ClearLog();
    cContextMenuMovie menu;
    menu.Load(0, 170, mAnchor, Creature(302, false, 1), false, 11);
    EXPECT_EQ(Invokes("InitData"), std::vector<std::string>{"CollectionContextMenu_170#movie.InitData(4)"});
    menu.SetVisibility(true);
    menu.SetVisibility(true);
    menu.SetVisibility(false);
    // Three calls give two messages, because repeating the current visibility sends nothing.
    EXPECT_EQ(Invokes("SetVisibility").size(), 2u);
    menu.Unload();
}

// The icon belongs to slot 1, the first argument of Load. Type 0 shows nothing to offer, 1 a
// locked squad and 2 an open slot, and only type 2 lets a click through.
TEST_F(CreatureWidgetsTest, SlotIconsOfferOnlyOpenSlots)
{
    cEmptySlotMovie icon;
    icon.Load(1, 158, mAnchor);
    icon.Update(99, nullptr); // no such squad: type 0, as it started
    mKit.CallFromMovie("EmptySquadSlot_158.OnSlotClicked", {});
    icon.Update(21, nullptr); // the locked PvP squad
    mKit.CallFromMovie("EmptySquadSlot_158.OnSlotClicked", {});
    EXPECT_TRUE(mRoom.mCalls.empty());
    icon.Update(11, nullptr); // slot 1 of Alpha is empty
    mKit.CallFromMovie("EmptySquadSlot_158.OnSlotClicked", {});
    EXPECT_EQ(mRoom.mCalls, std::vector<std::string>{"slot 1"});
    // At this point in the new player's flow even an open slot is withdrawn, so the type falls
    // back to 0. The first Update, with the unknown squad 99, sent nothing because the type was
    // already 0; hence three messages for four updates.
    Catalogs().mAccount.mNewPlayerProgress = 3000;
    icon.Update(11, nullptr);
    EXPECT_EQ(Invokes("SetSlotType"), (std::vector<std::string>{"EmptySquadSlot_158#movie.SetSlotType(1)",
                                                                 "EmptySquadSlot_158#movie.SetSlotType(2)",
                                                                 "EmptySquadSlot_158#movie.SetSlotType(0)"}));
    icon.Unload();
}

// A widget's place is anchor plus base plus the array entry for its index, and an index past the
// end adds nothing. For index 0 that is x = 1 + 10, y = 2 + 5 and scale 1 + 0.5; index 1 has no
// offset but scale 1 + 2 = 3; index 2 has neither and keeps scale 1.
TEST_F(CreatureWidgetsTest, AShortTuningArrayLeavesTheBaseValues)
{
    OV::SpaceshipTuning tuning{};
    tuning.mSmall_placard_offset_base = {10, 0, 0};
    tuning.mSmall_placard_rotation_base = {0, 90, 0};
    tuning.mSmall_placard_scale_base = 1;
    OV::cRecordArena& arena = OV::cRecordArena::Global();
    // The tuning record refers to its arrays by arena offset, so they are allocated there, with 0
    // meaning failure, and given back at the end.
    const uint32_t offsets = arena.Allocate(sizeof(OV::cOVVector3));
    const uint32_t scales = arena.Allocate(2 * sizeof(float));
    ASSERT_NE(offsets, 0u);
    ASSERT_NE(scales, 0u);
    tuning.mSmall_placard_offset = OV::tArenaPointer<OV::cOVVector3>(offsets);
    tuning.mSmall_placard_offsetCount = 1;
    *tuning.mSmall_placard_offset.Get() = {0, 5, 0};
    tuning.mSmall_placard_scale = OV::tArenaPointer<float>(scales);
    tuning.mSmall_placard_scaleCount = 2;
    tuning.mSmall_placard_scale.Get()[0] = 0.5f;
    tuning.mSmall_placard_scale.Get()[1] = 2.0f;
    struct Case
    {
        uint32_t index;
        float position[3];
        float scale;
    } cases[] = {{0, {11, 7, 3}, 1.5f}, {1, {11, 2, 3}, 3.0f}, {2, {11, 2, 3}, 1.0f}};
    for (const Case& c : cases) {
        float position[3], rotation[3], scale;
        WidgetPlacement(tuning, eWidgetFamily::kPlacard, c.index, mAnchor, position, rotation, scale);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(position[i], c.position[i]) << c.index << " " << i;
        EXPECT_EQ(rotation[1], 90.0f);
        EXPECT_EQ(scale, c.scale) << c.index;
    }
    // Another family is untouched by these arrays.
    float position[3], rotation[3], scale;
    // The deck family's own values are all zero here, so the anchor comes back unchanged and the
    // scale is 0.
    WidgetPlacement(tuning, eWidgetFamily::kDeckPlacard, 0, mAnchor, position, rotation, scale);
    EXPECT_EQ(position[1], 2.0f);
    EXPECT_EQ(scale, 0.0f);
    arena.Free(offsets);
    arena.Free(scales);
}

// InitData goes out once for Load and once for the change to the second creature; the same
// creature again, or handle 0, sends nothing. Being loaded for the deck also selects the labels
// introSquad and outroSquad in place of the carousel's intro and outro.
TEST_F(CreatureWidgetsTest, PlacardsChangeCreatureAndPlayTheirLabels)
{
    const uint32_t first = Creature(301, true, 1);
    const uint32_t second = Creature(302, false, 1);
    cPlacardMovie deck;
    deck.Load(0, 160, mAnchor, first, true, 11);
    deck.Update(first, 11, nullptr); // unchanged: nothing sent
    deck.Update(second, 11, nullptr);
    deck.Update(0, 11, nullptr); // no object: nothing sent
    EXPECT_EQ(Invokes("InitData").size(), 2u);
    deck.SetShown(true);
    deck.SetShown(false);
    EXPECT_EQ(mKit.FramesPlayed("PlacardSmall_160"), (std::vector<std::string>{"introSquad", "outroSquad"}));
    deck.Unload();
}

} // namespace

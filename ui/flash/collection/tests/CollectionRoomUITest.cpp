/*
 * Drives the collection room screen from creation to teardown and checks what it leaves behind. A
 * test lays out spawn points and catalogue creatures, creates the screen, usually steps it with
 * UpdateCollectionRoomUI, then reads the screen's fields, the movie log in mKit and the calls
 * recorded by mWorld. Input reaches the screen by three routes: movie callbacks through mKit,
 * messages through mServer, and direct calls on mScreen. Time passes only by mWorld.mFrame per
 * update, so a test picks a step length and counts frames. Points and creatures have to exist
 * before the screen is created, because it loads and numbers its movies at that moment.
 */
#include "ui/flash/collection/CollectionRoomUI.h"
#include "ui/flash/collection/tests/support/ShellNewPlayerSteps.h"
#include "ui/flash/collection/tests/support/RecordingRoomWorld.h"
#include "ui/flash/collection/GameObjectHandle.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/tests/support/TestAssets.h"
#include "simulator/core/tests/support/TestNeighbours.h"
#include "simulator/core/tests/support/TestObjectManager.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include <set>

namespace {

using namespace Collection;

// Replaces three process-wide pointers for the length of a test: the game client, the message
// server and the current simulator. The first two are saved and put back, while the simulator is
// reset to null. Anything added here that touches a global needs the same pairing in TearDown, or
// it carries over into the next test.
class CollectionRoomUITest : public cScreenFixture
{
protected:
    void SetUp() override
    {
        cScreenFixture::SetUp();
        for (const char* file : {"Collection_SquadControls.swf", "Collection_Controls.swf", "Collection_Agent.swf",
                                 cPlacardMovie::kMovieFile, cContextMenuMovie::kMovieFile, cEmptySlotMovie::kMovieFile})
            mMovies[file].mFile = file;
        // Registration follows once the table is filled. A derived fixture that adds another file
        // has to call it again.
        RegisterMovies();
        mSavedGame = gNeighbourServices.mGameClient;
        gNeighbourServices.mGameClient = &mNeighbours.mClient;
        // The server is installed before any screen exists, so that what a test sends through
        // mServer reaches the screen's handlers.
        mServer.Init();
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        // The simulator and the neighbouring game world are given the same manager, so objects
        // made through mOwner belong to both.
        mOwner = new SimTest::cTestObjectManager();
        mSimNeighbours.mGameWorld.mObjects = mOwner;
        mSim = cGameSimulator::Create(mOwner, 0, true, mSimNeighbours.Neighbours());
        cGameSimulator::SetCurrent(mSim);
        // Point looks its noun up by name in mWorld, so the spawn point nouns must be registered
        // before a test calls Room.
        for (const char* name : {"SpawnPoint_DeckCharacter.Noun", "SpawnPoint_CollectionCharacter.Noun",
                                 "SpawnPoint_SquadControls.Noun", "SpawnPoint_CollectionControls.Noun",
                                 "prefab_collectionPod.Noun"})
            Noun(name);
        // Level 5 is the threshold for unowned creatures: an mSortKey of 9 counts as locked, one
        // of exactly 5 as collectable.
        Catalogs().mAccount.mLevel = 5;
    }
    void TearDown() override
    {
        // The order matters: the screen goes first, while the simulator, server and client it
        // works with are still installed. The nouns are freed only after the simulator, since its
        // objects point at them.
        DestroyCollectionRoomUI(mScreen);
        cGameSimulator::Destroy(mSim);
        cGameSimulator::SetCurrent(nullptr);
        for (const auto& [noun, name] : mWorld.mNames)
            SimTest::FreeTestAsset(noun);
        Zo::Messaging::SetMessageServer(mPreviousServer);
        gNeighbourServices.mGameClient = mSavedGame;
        cScreenFixture::TearDown();
    }
    cTarnAccountCatalogs& Catalogs() { return mNeighbours.mClient.mCatalogs; }
    // Makes an asset and enters it in mWorld.mNames, which serves both as the lookup by name and
    // as the list TearDown frees from. The map is keyed by the asset, so using a name twice gives
    // two assets and both are freed. All the nouns share the single mNounRecord.
    OV::cAsset* Noun(const std::string& name)
    {
        OV::cAsset* noun = SimTest::NewTestAsset(name.c_str(), &mNounRecord);
        mWorld.mNames[noun] = name;
        return noun;
    }
    // Places an object and records its marker order under its handle. The order is kept apart from
    // the position and from the sequence of creation, so a test can make the three disagree.
    uint32_t Point(const char* name, float x, int32_t order)
    {
        cGameObject* object = mOwner->Create(x, 0, 0);
        object->mNoun = mWorld.FindNoun(name);
        mWorld.mOrders[object->mHandle] = order;
        return object->mHandle;
    }
    // A room of carousel points at x = 10 order, deck points, a squad-controls anchor.
    void Room(int32_t carouselPoints, int32_t deckPoints = 3)
    {
        // Made in reverse order: the marker order sorts them.
        for (int32_t i = carouselPoints - 1; i >= 0; --i)
            Point("SpawnPoint_CollectionCharacter.Noun", float(i) * 10.0f, i);
        // Deck points start at x = 100, well clear of the carousel row, so a position alone tells
        // where a creature stands: x = 102 is deck slot 2, x = 30 is carousel point 3.
        for (int32_t i = deckPoints - 1; i >= 0; --i)
            Point("SpawnPoint_DeckCharacter.Noun", 100.0f + float(i), i);
        Point("SpawnPoint_SquadControls.Noun", 50, 0);
    }
    // Creatures 1..count of the five genres, owned unless listed; squad 11 holds the members.
    void Creatures(uint32_t count, std::set<uint32_t> unowned = {}, std::array<uint32_t, 3> members = {})
    {
        // Keys start at 1 because 0 marks an empty squad slot. Key 7, for example, gets the id
        // 1007, the genre 7 % 5 = 2 and the noun Creature7.Noun. Key 7 therefore shares its genre
        // with key 2, which the filter test relies on.
        for (uint32_t key = 1; key <= count; ++key) {
            AccountCreature& entry = Catalogs().FindCachedEntry(key);
            entry.mCreatureId = 1000 + key;
            entry.mOwned = !unowned.count(key);
            entry.mCreatureType = int32_t(key % 5);
            entry.mpNoun = Noun("Creature" + std::to_string(key) + ".Noun");
            Catalogs().mHeroList.push_back(key);
        }
        AccountDeck& squad = Catalogs().mPveSquads.emplace_back();
        squad.mDeckId = 11;
        squad.mLocked = 0;
        // Membership is stored on both sides, in the squad's slot and in the creature's
        // mPveDeckId, and the two must agree. A member of 0 leaves its slot empty and touches no
        // creature.
        for (size_t i = 0; i < 3; ++i) {
            squad.mCreatures[i] = members[i];
            if (members[i])
                Catalogs().FindCachedEntry(members[i]).mPveDeckId = 11;
        }
        // The default squad is the one whose members stand on the deck when the screen opens.
        Catalogs().mAccount.mDefaultDeckPveId = 11;
    }
    // Cuts the movie name out of each logged load. It finds the first comma, space and quote,
    // skips those three characters and takes the text up to the next quote, so a line holding ,
    // "PlacardSmall_159" yields PlacardSmall_159.
    std::vector<std::string> LoadedNames() const
    {
        std::vector<std::string> names;
        for (const std::string& line : mKit.LogTextsOf("LoadMovie")) {
            const size_t first = line.find(", \"");
            names.push_back(line.substr(first + 3, line.find('"', first + 3) - first - 3));
        }
        return names;
    }
    // Each update advances the screen by the current mWorld.mFrame, so a test sets the step first
    // and then the count.
    void Frames(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            UpdateCollectionRoomUI(mScreen);
    }

    cRecordingRoomWorld mWorld;
    Zo::Messaging::MessageServer mServer;

    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    SimTest::cTestNeighbours mSimNeighbours;
    SimTest::cTestObjectManager* mOwner = nullptr;
    cGameSimulator* mSim = nullptr;
    OV::Noun mNounRecord{};
    IGameClient* mSavedGame = nullptr;
    cShellNewPlayerSteps mNewPlayer;
    cCollectionRoomUI* mScreen = nullptr;
};

// Numbers are handed out one per movie in load order. Three slot icons take 155 to 157, five
// pedestals take a menu and a placard each up to 167, and three deck slots take 168 to 173. Other
// tests address widgets by these names: EmptySquadSlot_156 is slot 1 and PlacardSmall_161 belongs
// to the second pedestal. A change in load order therefore breaks them too.
TEST_F(CollectionRoomUITest, MoviesAreNumberedFrom155InRoomOrder)
{
    Room(7);
    Creatures(20, {}, {3, 0, 0});
    mScreen = CreateCollectionRoomUI(mWorld);
    const std::vector<std::string> expected = {
        "CollectionRoomControls", "CollectionRoomAgent", "CollectionSquadControls",
        "EmptySquadSlot_155", "EmptySquadSlot_156", "EmptySquadSlot_157",
        "CollectionContextMenu_158", "PlacardSmall_159", "CollectionContextMenu_160", "PlacardSmall_161",
        "CollectionContextMenu_162", "PlacardSmall_163", "CollectionContextMenu_164", "PlacardSmall_165",
        "CollectionContextMenu_166", "PlacardSmall_167",
        // The deck: slot 1, slot 0, slot 2, menu first.
        "CollectionContextMenu_168", "PlacardSmall_169", "CollectionContextMenu_170", "PlacardSmall_171",
        "CollectionContextMenu_172", "PlacardSmall_173",
    };
    // Checked before the first update, so the whole set has to load during creation.
    EXPECT_EQ(LoadedNames(), expected);
    // The points come by marker order, whatever order the pool holds them in.
    ASSERT_EQ(mScreen->mCarouselPoints.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(ResolveGameObjectHandle(mScreen->mCarouselPoints[i])->mPosition.x, float(i) * 10.0f);
    // The first and last points carry no pedestal, so seven points give 7 - 2 = 5.
    EXPECT_EQ(mScreen->mPods.size(), 5u);
    // Creature 3 stands on the deck and leaves its pedestal empty.
    ASSERT_EQ(mScreen->mRoomObjects.size(), 5u);
    // Row index 2 is key 3, since the keys start at 1. A parked entry keeps its place in the row
    // while its creature is on the deck.
    EXPECT_TRUE(mScreen->mRoomObjects[2].mParked);
    EXPECT_EQ(mScreen->mDeckCreatures.size(), 3u);
    EXPECT_NE(mScreen->mDeckCreatures[0], 0u);
    // The deck creature is already there after creation, but the pedestal creatures are checked
    // after an update. Only then does an empty handle at index 2 mean parked and not simply not
    // spawned yet.
    Frames(1);
    EXPECT_EQ(mScreen->mRoomObjects[2].mCreature, 0u);
    EXPECT_NE(mScreen->mRoomObjects[1].mCreature, 0u);
}

// With mSkip set before creation the screen object still exists and accepts updates, but it loads
// no movie, not even the three unnumbered ones, and makes no pedestal, placard or row entry.
TEST_F(CollectionRoomUITest, TheSkipFlagAndASmallRoomMakeNothing)
{
    Room(7);
    Creatures(4);
    mWorld.mSkip = true;
    mScreen = CreateCollectionRoomUI(mWorld);
    Frames(2);
    EXPECT_TRUE(LoadedNames().empty());
    EXPECT_TRUE(mScreen->mRoomObjects.empty() && mScreen->mPods.empty() && mScreen->mPlacards.empty());
    // After destroying the screen itself the test clears mScreen, so TearDown is handed null and
    // not a dead pointer.
    DestroyCollectionRoomUI(mScreen);
    mScreen = nullptr;
}

// Two points leave 2 - 2 = 0 pedestals, and the spare pedestal is not made either. The carousel
// and the deck are built independently, so the deck widgets still come.
TEST_F(CollectionRoomUITest, FewerThanThreeCarouselPointsGiveNoPedestals)
{
    Room(2);
    Creatures(4);
    // Taken after Room, so that the spawn points made there do not count as objects made by the
    // screen.
    const size_t before = mOwner->mLog.size();
    mScreen = CreateCollectionRoomUI(mWorld);
    Frames(2);
    EXPECT_TRUE(mScreen->mPods.empty());
    EXPECT_EQ(mScreen->mSparePod, 0u);
    EXPECT_TRUE(mScreen->mPlacards.empty() && mScreen->mContextMenus.empty());
    // The deck still gets its three widget pairs and icons.
    EXPECT_EQ(mScreen->mDeckPlacards.size(), 3u);
    EXPECT_EQ(mScreen->mEmptySlots.size(), 3u);
    EXPECT_EQ(mOwner->mLog.size(), before); // no creature on the deck, no pedestal: nothing made
}

// The row starts at index 0 and the page moves it by the five visible places to index 5. It gets
// there in five single steps, each replacing one creature.
TEST_F(CollectionRoomUITest, APageForwardWalksOneCreatureAtATime)
{
    Room(7);
    Creatures(20);
    mScreen = CreateCollectionRoomUI(mWorld);
    Frames(1);
    const uint32_t leaving = mScreen->mRoomObjects[0].mCreature;
    ASSERT_NE(leaving, 0u);
    mKit.CallFromMovie("CollectionRoomControls.OnArrowButtonClicked",
                       {FlashKit::cLoggedValue::Number(3), FlashKit::cLoggedValue::Boolean(true)});
    mWorld.mFrame = 0.25f; // without the tuning record a step takes a second: four frames
    // The first update sets the final target but takes only one step, so mFirstIndex is 1 while
    // mTargetIndex is 5. During a step the row holds a sixth entry, because one creature leaves
    // while another comes in.
    Frames(1);
    EXPECT_EQ(mScreen->mScroll.mTargetIndex, 5);
    EXPECT_EQ(mScreen->mScroll.mFirstIndex, 1);
    EXPECT_EQ(mScreen->mRoomObjects.size(), 6u);
    // Five steps of four frames need about 20 updates; 60 leaves a wide margin, so this checks the
    // resting state and not the timing.
    Frames(60);
    EXPECT_EQ(mScreen->mScroll.mMode, 0);
    EXPECT_EQ(mScreen->mScroll.mFirstIndex, 5);
    ASSERT_EQ(mScreen->mRoomObjects.size(), 5u);
    // List index 5 holds key 6, because the keys start at 1.
    EXPECT_EQ(mScreen->mRoomObjects[0].mKey, 6u);
    EXPECT_EQ(mScreen->mPods.size(), 5u);
    // The pedestals stand on the visible points again, the spare one at the origin.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(ResolveGameObjectHandle(mScreen->mPods[i])->mPosition.x, float(i + 1) * 10.0f) << i;
    EXPECT_EQ(ResolveGameObjectHandle(mScreen->mSparePod)->mPosition.x, 0.0f);
    // The creatures that walked off the row are gone from the world.
    EXPECT_EQ(ResolveGameObjectHandle(leaving), nullptr);
}

// Phase 1 lets the old row leave, phase 2 waits for the new creatures' models, phase 3 brings them
// in and 0 is rest. Of the ten creatures only 2 and 7 pass the filter.
TEST_F(CollectionRoomUITest, AFilterChangeWaitsForItsPhases)
{
    Room(7);
    Creatures(10, {2});
    mScreen = CreateCollectionRoomUI(mWorld);
    Frames(1);
    mKit.CallFromMovie("CollectionRoomControls.OnFilterButtonClicked", {FlashKit::cLoggedValue::Number(1)});
    mWorld.mFrame = 0.3f;
    Frames(1);
    EXPECT_EQ(mScreen->mFilterPhase, 1);
    // The hold goes in while the old row is still leaving. Any later and creature 7 could load as
    // soon as phase 2 begins, and there would be no wait to observe.
    mWorld.mHeld.insert(1007); // creature 7 is genre 2, kind 1
    Frames(2); // 0.6 s: still leaving
    EXPECT_EQ(mScreen->mFilterPhase, 1);
    // Counted from the update that entered phase 1, this is the third, at 0.9 s, and it ends the
    // departure.
    Frames(1);
    EXPECT_EQ(mScreen->mFilterPhase, 2);
    // The list is already the filtered one while the models are awaited. Creature 2 stays in it
    // although it is unowned, so the filter does not look at ownership.
    EXPECT_EQ(mScreen->mCreatureList, (std::vector<uint32_t>{2, 7}));
    Frames(3);
    EXPECT_EQ(mScreen->mFilterPhase, 2); // its model has not loaded
    mWorld.mHeld.clear();
    Frames(1); // it spawns, the arrival starts
    EXPECT_EQ(mScreen->mFilterPhase, 3);
    Frames(1); // 0.3 s of the arrival's 0.28
    EXPECT_EQ(mScreen->mFilterPhase, 0);
}

// The message carries two 64-bit ids as four 32-bit values, low half first: the old id in fields 0
// and 1, the new one in 2 and 3. The new id 0x123456789 does not fit 32 bits (low half 0x23456789,
// high half 1), so losing the high half would show.
TEST_F(CollectionRoomUITest, ACollectedCreatureTakesItsNewIdAndMovesTheNewPlayerOn)
{
    Room(7);
    Creatures(5, {2});
    Catalogs().mAccount.mNewPlayerProgress = 3000;
    mScreen = CreateCollectionRoomUI(mWorld);
    Frames(1);
    mKit.ClearLog();
    auto* message = new OV::MessageBasicRC(kMsgCreatureCollected);
    // The test holds its own reference across the send and drops it afterwards, so the message
    // cannot disappear while it is being delivered.
    message->AddRef();
    const uint64_t oldId = 1002, newId = 0x123456789ull;
    message->SetUInt32(0, uint32_t(oldId));
    message->SetUInt32(1, uint32_t(oldId >> 32));
    message->SetUInt32(2, uint32_t(newId));
    message->SetUInt32(3, uint32_t(newId >> 32));
    mServer.Send(kMsgCreatureCollected, message);
    message->Release();
    // Index 1 is creature 2, found by its old id 1002. Both the row entry and the simulated object
    // must take the new id, or later lookups by id would disagree.
    EXPECT_EQ(mScreen->mRoomObjects[1].mAssetId, newId);
    EXPECT_EQ(ResolveGameObjectHandle(mScreen->mRoomObjects[1].mCreature)->mObjectId, newId);
    EXPECT_EQ(Catalogs().mAccount.mNewPlayerProgress, 4000);
    EXPECT_EQ(Invokes("InitData_Default").size(), 1u);
    // A lower bound, because the test does not fix how many widgets are refreshed; the log was
    // cleared before the message, so loads from creation are not counted.
    EXPECT_GE(Invokes("InitData").size(), 5u);
}

} // namespace

namespace {

using namespace Collection;

// Adds what squad editing needs to the room fixture: the dialogue movie, a mouse press sent as a
// message, and a lookup from creature key to the object in the row. In the tests below mEditState
// is 0 at rest, 1 and 2 while a member goes home, 3 while a creature is being chosen for a slot,
// and 4 and 5 while the chosen one moves in.
class CollectionEditingTest : public CollectionRoomUITest
{
protected:
    void SetUp() override
    {
        CollectionRoomUITest::SetUp();
        mMovies["popupDialogue.swf"].mFile = "popupDialogue.swf";
        RegisterMovies();
    }
    void MouseDown()
    {
        auto* message = new OV::MessageBasicRC(kMsgMouseDown);
        message->AddRef();
        mServer.Send(kMsgMouseDown, message);
        message->Release();
    }
    // Returns 0 both when the key is not in the visible row and when its entry has no creature, so
    // callers that need one should check for 0.
    uint32_t RoomCreature(uint32_t key) const
    {
        for (const cRoomObject& object : mScreen->mRoomObjects)
            if (object.mKey == key)
                return object.mCreature;
        return 0;
    }
};

// Three points give one pedestal, which creature 1 holds, so member 3 has nowhere to return to.
// State 1 then ends directly in 0, without the walk home of state 2, and the object is destroyed.
TEST_F(CollectionEditingTest, SwappingAMemberWhosePedestalIsAwayDestroysIt)
{
    Room(3); // one pedestal: creature 1's
    Creatures(3, {}, {3, 0, 0});
    mScreen = CreateCollectionRoomUI(mWorld);
    Frames(1);
    const uint32_t member = mScreen->mDeckCreatures[0];
    ASSERT_NE(member, 0u);
    mScreen->OnSwapClicked(member);
    EXPECT_EQ(mScreen->mEditState, 1);
    // The squad is blocked for the whole edit and released when it ends, here within one update of
    // 0.7 s.
    EXPECT_EQ(Catalogs().FindDeck(11)->mEditBlocked, 1);
    mWorld.mFrame = 0.7f;
    Frames(1);
    EXPECT_EQ(mScreen->mEditState, 0);
    EXPECT_EQ(ResolveGameObjectHandle(member), nullptr);
    EXPECT_EQ(Catalogs().FindDeck(11)->mCreatures[0], 0u);
    EXPECT_EQ(Catalogs().FindDeck(11)->mEditBlocked, 0);
    // -1 means the creature is in no squad. Slot and creature must be cleared together, as they
    // were set together.
    EXPECT_EQ(Catalogs().FindCachedEntry(3).mPveDeckId, -1);
    EXPECT_TRUE(Catalogs().mDeckSelectionChanged);
}

// With seven points, creature 3's pedestal is visible at row index 2, on the point at x = 30, so
// the edit passes through state 2 before it ends.
TEST_F(CollectionEditingTest, ASwappedMemberWalksHomeToItsPedestal)
{
    Room(7);
    Creatures(5, {}, {3, 0, 0});
    mScreen = CreateCollectionRoomUI(mWorld);
    Frames(1);
    const uint32_t member = mScreen->mDeckCreatures[0];
    mScreen->OnSwapClicked(member);
    mWorld.mFrame = 0.7f;
    Frames(1);
    EXPECT_EQ(mScreen->mEditState, 2);
    EXPECT_FALSE(mScreen->mRoomObjects[2].mParked);
    // The object from the deck is reused: the row entry takes over the same handle, and no second
    // creature is made.
    EXPECT_EQ(mScreen->mRoomObjects[2].mCreature, member);
    EXPECT_EQ(ResolveGameObjectHandle(member)->mPosition.x, 30.0f);
    Frames(1);
    EXPECT_EQ(mScreen->mEditState, 0);
    EXPECT_EQ(mWorld.mAnimations.back(), (std::pair<uint32_t, uint32_t>{member, 0xF160424F}));
}

// Mouse presses arrive at any time, so the handler must ignore them unless a slot is being filled;
// otherwise an old press would cancel the next choice at once.
TEST_F(CollectionEditingTest, APressEndsTheSlotChoiceOnlyWhileChoosing)
{
    Room(7);
    Creatures(5, {2}, {1, 0, 0});
    mScreen = CreateCollectionRoomUI(mWorld);
    Frames(1);
    MouseDown(); // nothing is being placed
    EXPECT_FALSE(mScreen->mClicked);
    // Slot 1 is open; its icon is the second one.
    mKit.CallFromMovie("EmptySquadSlot_156.OnSlotClicked", {});
    ASSERT_EQ(mScreen->mEditState, 3);
    EXPECT_EQ(mScreen->mEditSlot, 1);
    // Free owned creatures (3, 4, 5) are ringed; 1 is a member, 2 is not owned.
    EXPECT_EQ(mWorld.LiveEffects("character_filter_base_ring2_effect.ServerEventDef"), 3u);
    EXPECT_EQ(mWorld.LiveEffects("character_filter_base_ring1_effect.ServerEventDef"), 1u);
    // The handler only notes the press in mClicked. The following update ends state 3 and takes
    // down both kinds of ring.
    MouseDown();
    EXPECT_TRUE(mScreen->mClicked);
    EXPECT_EQ(mScreen->mEditState, 3); // until the next frame
    Frames(1);
    EXPECT_EQ(mScreen->mEditState, 0);
    EXPECT_EQ(mWorld.LiveEffects("character_filter_base_ring2_effect.ServerEventDef"), 0u);
    EXPECT_EQ(mWorld.LiveEffects("character_filter_base_ring1_effect.ServerEventDef"), 0u);
    EXPECT_EQ(mWorld.mStrayEffectCalls, 0);
}

TEST_F(CollectionEditingTest, AChoiceInTheNewPlayerFlowCommitsTheSquads)
{
    Room(7);
    Creatures(5, {}, {1, 0, 0});
    Catalogs().mAccount.mNewPlayerProgress = 4000;
    mScreen = CreateCollectionRoomUI(mWorld);
    Frames(1);
    // Slot 2 is open because the squad has a member only in slot 0. The click starts the choice,
    // and ConfirmSwap then names the creature by its object handle, not its key.
    mScreen->OnSlotClicked(2);
    const uint32_t chosen = RoomCreature(4);
    ASSERT_NE(chosen, 0u);
    mScreen->ConfirmSwap(chosen);
    EXPECT_EQ(mScreen->mEditState, 4);
    EXPECT_EQ(mScreen->mSquadControls.mDisabled, false);
    Frames(1);
    EXPECT_TRUE(mScreen->mSquadControls.mDisabled); // disabled while editing
    mWorld.mFrame = 0.7f;
    // One long update finishes the move and does all the bookkeeping with it: the deck handle, the
    // squad slot, the creature's squad id, the new player's progress from 4000 to 5000 and a
    // single save.
    Frames(1);
    EXPECT_EQ(mScreen->mEditState, 5);
    EXPECT_EQ(mScreen->mDeckCreatures[2], chosen);
    EXPECT_EQ(ResolveGameObjectHandle(chosen)->mPosition.x, 102.0f); // the point itself
    EXPECT_EQ(Catalogs().FindDeck(11)->mCreatures[2], 4u);
    EXPECT_EQ(Catalogs().FindCachedEntry(4).mPveDeckId, 11);
    EXPECT_EQ(Catalogs().mAccount.mNewPlayerProgress, 5000);
    EXPECT_EQ(mNeighbours.mLog.Count("client.saveDecks"), 1u);
    Frames(1);
    EXPECT_EQ(mScreen->mEditState, 0);
}

// The squad has one member out of three, so the edit click is answered with a dialogue.
TEST_F(CollectionEditingTest, EditingNeedsACompletePveSquad)
{
    Room(7);
    Creatures(5, {}, {1, 0, 0});
    mScreen = CreateCollectionRoomUI(mWorld);
    Frames(1);
    mScreen->OnEditClicked(RoomCreature(2));
    EXPECT_TRUE(mKit.IsMovieLoaded("HarloDialogBox"));
}

TEST_F(CollectionEditingTest, TheHoveredCreatureKeepsTheHoverALittleOffItsBox)
{
    Room(7);
    Creatures(1);
    mScreen = CreateCollectionRoomUI(mWorld);
    cGameObject* creature = mOwner->Create(0, 0, 0);
    // The object's own pointer is kept and put back on the last line, so teardown meets the object
    // as the manager made it.
    OV::cCombatantData* data = creature->mCombatantData;
    alignas(16) static uint8_t stand[64];
    creature->mCombatantData = reinterpret_cast<OV::cCombatantData*>(stand);
    mWorld.mMouseInside = true;
    mWorld.mOnSegment = {creature->mHandle};
    struct Case
    {
        float x, z;
        bool onDeck;
        bool kept;
    } cases[] = {{-5.4f, 0, false, true}, {-5.6f, 0, false, false}, {0, 2.4f, false, true},
                 {0, 2.4f, true, false},  {1.2f, 0, false, false}};
    // The segment is vertical, so only x and z decide the hit. The hovered box is lopsided: it
    // still holds at x = -5.4 but not at -5.6, and on the other side 1.2 is already outside. On
    // the deck it is tighter, and z = 2.4 no longer counts.
    for (const Case& c : cases) {
        // A vertical segment through (x, z).
        const float start[3] = {c.x, 10, c.z}, end[3] = {c.x, -10, c.z};
        std::copy(start, start + 3, mWorld.mStart);
        std::copy(end, end + 3, mWorld.mEnd);
        EXPECT_EQ(mScreen->PickCreature(creature->mHandle, c.onDeck) == creature, c.kept) << c.x << " " << c.z;
    }
    // Not yet hovered: its plain box.
    mWorld.mStart[0] = mWorld.mEnd[0] = -1.5f;
    mWorld.mStart[2] = mWorld.mEnd[2] = 0.0f;
    // With 0 as the hovered handle the plain box applies, and x = -1.5 misses although -5.4 was
    // kept while hovered. The difference stops the hover from flickering at the edge.
    EXPECT_EQ(mScreen->PickCreature(0, false), nullptr);
    mWorld.mStart[0] = mWorld.mEnd[0] = 0.5f;
    EXPECT_EQ(mScreen->PickCreature(0, false), creature);
    creature->mScale = 0.0f; // no local space: skipped
    EXPECT_EQ(mScreen->PickCreature(0, false), nullptr);
    mWorld.mMouseInside = false;
    // The scale is restored first, so the null that follows can only come from the mouse being
    // outside.
    creature->mScale = 1.0f;
    EXPECT_EQ(mScreen->PickCreature(creature->mHandle, false), nullptr);
    creature->mCombatantData = data;
}

} // namespace

namespace {

using namespace Collection;

// The second row entry is creature 2, whose widgets are menu 160 and placard 161. The two replace
// each other: the menu opens as the placard plays its outro, and closing the menu brings the intro
// again.
TEST_F(CollectionEditingTest, ALongHoverSwapsThePlacardForItsMenuOutsideSlotChoice)
{
    Room(7);
    Creatures(5, {}, {1, 0, 0});
    mScreen = CreateCollectionRoomUI(mWorld);
    Frames(1);
    cGameObject* creature = ResolveGameObjectHandle(mScreen->mRoomObjects[1].mCreature);
    ASSERT_NE(creature, nullptr);
    OV::cCombatantData* data = creature->mCombatantData;
    alignas(16) static uint8_t stand[64];
    creature->mCombatantData = reinterpret_cast<OV::cCombatantData*>(stand);
    const float x = creature->mPosition.x;
    mWorld.mMouseInside = true;
    mWorld.mOnSegment = {creature->mHandle};
    const float start[3] = {x, 10, 0}, end[3] = {x, -10, 0};
    std::copy(start, start + 3, mWorld.mStart);
    std::copy(end, end + 3, mWorld.mEnd);
    // An eighth of a second is exact in binary, so four frames add up to exactly 0.5 and the test
    // can tell "longer than" from "at least". The menu opens on the fifth, at 0.625 s.
    mWorld.mFrame = 0.125f;
    Frames(1); // the placards come up once the carousel rests; the hover starts
    EXPECT_EQ(mKit.FramesPlayed("PlacardSmall_161"), std::vector<std::string>{"intro"});
    Frames(4); // 0.5 s: not longer than the delay yet
    EXPECT_TRUE(Invokes("SetVisibility").empty());
    Frames(1);
    EXPECT_EQ(Invokes("SetVisibility"), std::vector<std::string>{"CollectionContextMenu_160#movie.SetVisibility(true)"});
    EXPECT_EQ(mKit.FramesPlayed("PlacardSmall_161"), (std::vector<std::string>{"intro", "outro"}));
    // A slot choice closes the menu and brings the placard back.
    mScreen->OnSlotClicked(1);
    Frames(1);
    EXPECT_EQ(Invokes("SetVisibility").back(), "CollectionContextMenu_160#movie.SetVisibility(false)");
    EXPECT_EQ(mKit.FramesPlayed("PlacardSmall_161").back(), "intro");
    creature->mCombatantData = data;
}

} // namespace

namespace {

using namespace Collection;

// Covers three kinds of creature at player level 5: owned ones without a hologram, creature 2 with
// level 9 as locked, and creature 4 with level 5 as collectable. Only the collectable one gets the
// glow, and only while an unlock is left.
TEST_F(CollectionRoomUITest, UnownedCreaturesShowHologramsAndCollectableOnesGlow)
{
    Room(7);
    Creatures(5, {2, 4});
    Catalogs().FindCachedEntry(2).mSortKey = 9; // above the player's level 5: locked
    Catalogs().FindCachedEntry(4).mSortKey = 5; // collectable
    Catalogs().mAccount.mCreatureRewards = 1;
    mScreen = CreateCollectionRoomUI(mWorld);
    Frames(2);
    const uint32_t locked = mScreen->mRoomObjects[1].mCreature, collectable = mScreen->mRoomObjects[3].mCreature;
    EXPECT_EQ(mWorld.mHolograms[locked], "character_filter_character_holo_effect_locked.ServerEventDef");
    EXPECT_EQ(mWorld.mHolograms[collectable], "character_filter_character_holo_effect.ServerEventDef");
    EXPECT_EQ(mWorld.mHolograms.count(mScreen->mRoomObjects[0].mCreature), 0u);
    EXPECT_EQ(mWorld.LiveEffects("character_lobby_dias_glow_effect.ServerEventDef"), 1u);
    // No unlock left: the glow goes.
    Catalogs().mAccount.mCreatureRewards = 0;
    // The allowance is read again during updates, so spending the last unlock removes the glow
    // without rebuilding the room.
    Frames(1);
    EXPECT_EQ(mWorld.LiveEffects("character_lobby_dias_glow_effect.ServerEventDef"), 0u);
    // Destroyed here and not in TearDown, so the test can still check that no effect outlives the
    // screen.
    DestroyCollectionRoomUI(mScreen);
    mScreen = nullptr;
    EXPECT_TRUE(mWorld.mLiveEffects.empty());
    EXPECT_EQ(mWorld.mStrayEffectCalls, 0);
}

} // namespace

namespace {

using namespace Collection;

// Sets the animation each creature reports and expects a new one only where it differs from what
// that creature should be doing. Of the four only two change: the owned one drops its idle for 0,
// and the locked one goes from 0 to its own idle.
TEST_F(CollectionRoomUITest, IdleAnimationsFollowOwnershipAndRest)
{
    Room(7);
    Creatures(4, {2, 3});
    Catalogs().FindCachedEntry(2).mSortKey = 9; // locked
    mScreen = CreateCollectionRoomUI(mWorld);
    Frames(1);
    const uint32_t owned = mScreen->mRoomObjects[0].mCreature, locked = mScreen->mRoomObjects[1].mCreature,
                   collectable = mScreen->mRoomObjects[2].mCreature, busy = mScreen->mRoomObjects[3].mCreature;
    mWorld.mAnimationStates[owned] = {0xB99003FC, 0};  // idling: back to the default pose at rest
    mWorld.mAnimationStates[locked] = {0, 0};
    mWorld.mAnimationStates[collectable] = {0xB99003FC, 0}; // already its idle
    mWorld.mAnimationStates[busy] = {0x12345678, 0};         // acting: left alone
    // Drops what the first update started, so the comparison covers one frame only. The expected
    // pairs follow the row order.
    mWorld.mAnimations.clear();
    Frames(1);
    EXPECT_EQ(mWorld.mAnimations, (std::vector<std::pair<uint32_t, uint32_t>>{{owned, 0}, {locked, 0x6C03F7DE}}));
}

} // namespace

// "nPlayer" on a server-mode simulator with a few player records.

#include "lua/bindings/tests/BindingFixture.h"

#include "lua/bindings/PlayerBindings.h"

#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "lua/bindings/tests/RulesTestSupport.h"
#include "simulator/assets/AssetCatalog.h"
#include "src/tests/support/RecordingStatsReporter.h"
#include "simulator/core/SimPlayer.h"

namespace {

// Drives the "nPlayer" table from script text and checks what it did to the C++ side. Each test
// adds player records and objects, calls the bindings through Run or Eval, then reads the player's
// fields or the server events left in the simulator's queue. Eval joins its results with commas,
// and handles read as "h" plus their number. Objects made by Create are reached in scripts by the
// name given there. Events() shows what is queued since the last flush, so a test that looks twice
// flushes in between.
class PlayerBindings : public BindingTest::Fixture
{
protected:
    // Set in the constructor because Fixture::SetUp, which builds on the mode, runs later.
    PlayerBindings() { mClientMode = false; }
    void SetUp() override
    {
        BindingTest::FinalizeRecordTypesOnce();
        Fixture::SetUp();
        OV::AssetCatalog::Init({}); // the announcements name their server event assets
        uint32_t count = 0;
        const cLuaNamespaceEntry* entries = PlayerEntries(&count);
        Enter(kPlayerNamespace, entries, count);
    }
    // Without a creature name the player gets a record but nobody on the field. The creature's x
    // is the player index, so players' creatures stand apart. The simulator's result is passed on
    // as it is, null included.
    cSimPlayer* AddPlayer(uint8_t index, const char* creature = nullptr)
    {
        cSimPlayer* player = mSim->AddPlayer(index, 0);
        if (player && creature)
            player->mCurrentCreatureId = Create(creature, float(index), 0, 0)->mHandle;
        return player;
    }
    std::vector<OV::ServerEvent> Events() const { return BindingTest::SentServerEvents(*mSim); }
    // A loot object carrying an item of that level.
    cGameObject* Loot(const char* name, int32_t itemLevel)
    {
        cGameObject* object = Create(name, 9, 9, 0);
        // The test owns the loot data and the object only borrows it. Each record is allocated on
        // its own, so its address holds when mLoot grows.
        mLoot.emplace_back(new OV::cLootData{});
        mLoot.back()->mLootItem_rigblockAsset.SetOffset(8);
        mLoot.back()->mLootItem_itemLevel = itemLevel;
        object->mLootData = mLoot.back().get();
        mLootObjects.push_back(object);
        return object;
    }
    void TearDown() override
    {
        // Detach the borrowed loot data before the fixture tears its objects down, since the
        // records belong to mLoot and not to the simulator.
        for (cGameObject* object : mLootObjects)
            object->mLootData = nullptr;
        Fixture::TearDown();
        // Shut down last, the reverse of SetUp, where the catalog comes up after the base fixture.
        OV::AssetCatalog::Shutdown();
    }
    std::vector<std::unique_ptr<OV::cLootData>> mLoot;
    std::vector<cGameObject*> mLootObjects;
};

TEST_F(PlayerBindings, TutorialUnlocksStopAtTheirLimits)
{
    cSimPlayer* player = AddPlayer(2);
    player->mLockedAbilityMin = 0;
    player->mLockedDeckIndexMin = 0;
    // One step per call up to 5, then the sixth call goes straight to 9.
    const uint32_t abilities[] = {1, 2, 3, 4, 5, 9};
    // The third call leaves the value at 2, the limit for creatures.
    const uint32_t creatures[] = {1, 2, 2};
    for (uint32_t expected : abilities)
    {
        ASSERT_TRUE(Run("nPlayer.UnlockNextAbility(2)"));
        EXPECT_EQ(player->mLockedAbilityMin, expected);
    }
    for (uint32_t expected : creatures)
    {
        ASSERT_TRUE(Run("nPlayer.UnlockSecondCreature(2)"));
        EXPECT_EQ(player->mLockedDeckIndexMin, expected);
    }
    // An unknown player must not raise a script error. 300 does not fit a byte either; cut to 8
    // bits it would be 44, which has no record here.
    ASSERT_TRUE(Run("nPlayer.UnlockNextAbility(7) nPlayer.UnlockSecondCreature(300)")); // no such players
}

TEST_F(PlayerBindings, OverdriveIsUsableOnceUnlockedAndNotWhileActive)
{
    cSimPlayer* player = AddPlayer(1, "hero");
    player->mbLockedOverdrive = true;
    player->mEnergyPoints = 0.0f;
    // Locked and without energy gives false, and so does player 5, who has no record.
    EXPECT_EQ(Eval("nPlayer.CanUseOverdrive(1), nPlayer.CanUseOverdrive(5)"), "false,false");
    ASSERT_TRUE(Run("nPlayer.UnlockOverdrive(1)"));
    // Unlocking also fills the energy from 0 to 100, which is why overdrive can be used at once in
    // the next check.
    EXPECT_EQ(player->mEnergyPoints, 100.0f);
    EXPECT_EQ(Eval("nPlayer.CanUseOverdrive(1), nPlayer.IsOverdriveActive(1)"), "true,false");
    ASSERT_TRUE(Run("nPlayer.StartOverdrive(1)"));
    EXPECT_EQ(Eval("nPlayer.CanUseOverdrive(1), nPlayer.IsOverdriveActive(1)"), "false,true");
}

TEST_F(PlayerBindings, PlayersTheirObjectsAndIds)
{
    cSimPlayer* first = AddPlayer(0, "first");
    // The flag keeps player 3 out of GetPlayerIds, which gives 0 and 5, and "third" out of the
    // controlled objects. GetTotalNumberOfPlayers still counts the record and gives 3.
    AddPlayer(3, "third")->mStatus |= cSimPlayer::kStatusNotCounted;
    AddPlayer(5);
    cGameObject* creature = mSim->FindObject(first->mCurrentCreatureId);
    // Differs on purpose from the owner's index 0: the answer 4 below shows that the id is read
    // from the object, not looked up from the player who controls it.
    creature->mPlayerIdx = 4;
    OV::cCombatantData combat{};
    Create("rock", 5, 5, 0);
    struct Case
    {
        const char* expression;
        std::string expected;
    };
    // Without combat data: the text "0", whatever the object's player index.
    EXPECT_EQ(Eval("nPlayer.GetPlayerIdForObject(first) == '0', nPlayer.GetPlayerIdForObject(rock) == '0'"),
              "true,true");
    // With combat data in place the same call answers a number instead of the text "0".
    creature->mCombatantData = &combat;
    const Case cases[] = {
        {"type(nPlayer.GetPlayerIdForObject(first)), nPlayer.GetPlayerIdForObject(first)", "number,4"},
        {"unpack(nPlayer.GetPlayerIds())", "0,5"},
        {"#nPlayer.GetPlayerControlledObjects(), nPlayer.GetPlayerControlledObjects()[1]",
         "1,h" + std::to_string(first->mCurrentCreatureId)},
        {"nPlayer.GetTotalNumberOfPlayers()", "3"},
        {"nPlayer.GetPlayerControlledObjectID(0), nPlayer.GetPlayerControlledObjectID(9)",
         "h" + std::to_string(first->mCurrentCreatureId) + ",h0"},
        {"nPlayer.DeployFirstCreature(0), nPlayer.DeployNextCreature(0, first)", "h0,h0"},
        // Without a player record the deck getters give 0; nothing queued gives type 0.
        {"nPlayer.GetCurrentDeckIndex(9), nPlayer.GetHealthOfCreatureAtDeckIndex(9, 0),"
         " nPlayer.GetMaxManaOfCreatureAtDeckIndex(9, 1), nPlayer.GetQueuedCreatureType(0)",
         "0,0,0,0"},
    };
    // Set before the loop evaluates anything, so that the queued creature type case finds an empty
    // queue.
    first->mQueuedDeckIndex = -1;
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    // combat is a local and ends with this test, while the creature lives on until TearDown.
    creature->mCombatantData = nullptr;
}

TEST_F(PlayerBindings, ScriptDataWordsShareTheirBitsAndMissingOnesShareASpareWord)
{
    AddPlayer(1);
    // The setters store raw 32-bit words without a type: 1.5 as a float has the bits 0x3FC00000,
    // which read as an int are 1069547520.
    ASSERT_TRUE(Run("nPlayer.SetSimDataAsFloat(1, 0, 1.5) nPlayer.SetSimDataAsObjectID(1, 1, 77)"));
    EXPECT_EQ(Eval("nPlayer.GetSimDataAsInt(1, 0), nPlayer.GetSimDataAsObjectID(1, 1), nPlayer.GetSimDataAsInt(1, 1)"),
              "1069547520,h77,77");
    ASSERT_TRUE(Run("nPlayer.SetSimDataAsInt(99, 0, 42)"));
    // Word 2 is already out of range for player 1, so this read lands on the same spare word that
    // the write for the missing player 99 went to; both give 42.
    EXPECT_EQ(Eval("nPlayer.GetSimDataAsInt(1, 2), nPlayer.GetSimDataAsInt(99, 1)"), "42,42");
    // A negative index goes to the spare word as well and replaces the 42 there.
    ASSERT_TRUE(Run("nPlayer.SetSimDataAsInt(1, -1, 5)"));
    EXPECT_EQ(SpareScriptDataWord(), 5u);
    EXPECT_EQ(Eval("nPlayer.GetSimDataAsFloat(1, 0)"), "1.5"); // the player's own words kept
}

TEST_F(PlayerBindings, ALootRollAnnouncesEveryRollAndTheWinner)
{
    AddPlayer(0, "a");
    Loot("loot", 3);
    ASSERT_TRUE(Run("nPlayer.PlayersRollForLoot(loot)"));
    std::vector<OV::ServerEvent> events = Events();
    ASSERT_EQ(events.size(), 1u) << "one player: no roll";
    EXPECT_EQ(events[0].mClientEventID, kLootWonEventId);
    // The winner's event carries the player index as its text value, here 0.
    EXPECT_EQ(events[0].mTextValue, 0);
    ASSERT_EQ(mOwner->GetPlayerLoot(0).size(), 1u);
    EXPECT_EQ(mOwner->GetPlayerLoot(0)[0].itemLevel, 3);

    // Drops the first win, so that the next Events() holds the second roll alone.
    mSim->FlushOutgoingEvents();
    AddPlayer(1, "b");
    AddPlayer(2, "c");
    ASSERT_TRUE(Run("nPlayer.PlayersRollForLoot(loot)"));
    events = Events();
    // Three rolls, one for each player, then the winner.
    ASSERT_EQ(events.size(), 4u);
    int32_t best = 0;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(events[i].mClientEventID, kLootRollEventId);
        EXPECT_GE(events[i].mTextValue, 1);
        EXPECT_LE(events[i].mTextValue, 100);
        best = std::max(best, events[i].mTextValue);
    }
    EXPECT_EQ(events[3].mClientEventID, kLootWonEventId);
    const int32_t winner = events[3].mTextValue;
    // Stops the test before winner is used as an index into events.
    ASSERT_TRUE(winner >= 0 && winner <= 2);
    // Rolls are queued in player order, so events[winner] is the winner's own roll. Comparing
    // values and not positions lets the check hold when two players tie for the highest roll.
    EXPECT_EQ(events[winner].mTextValue, best) << "the winner rolled highest";
    // Player 0 still has the item from the first part, so a second win makes two; the others start
    // with none.
    EXPECT_EQ(mOwner->GetPlayerLoot(uint8_t(winner)).size(), winner == 0 ? 2u : 1u);
}

TEST_F(PlayerBindings, ACrystalWithoutAFreeSlotIsLobbedBackAndAnnouncedToTheOthers)
{
    cSimPlayer* two = AddPlayer(2);
    cSimPlayer* late = AddPlayer(33); // past a byte; a shift masked to 5 bits would give 0xFD
    // Giving all three slots a crystal noun is what leaves no slot free.
    for (cSimPlayer* player : {two, late})
        for (int slot = 0; slot < 3; ++slot)
            reinterpret_cast<OV::tarnCrystal*>(player->mCrystals)[slot].mTarnCrystal_crystalNoun.SetOffset(8);
    Create("crystal", 1, 1, 0);
    EXPECT_EQ(Eval("nPlayer.IsCrystalSlotAvailable(2), nPlayer.IsCrystalSlotAvailable(4)"), "false,false");
    ASSERT_TRUE(Run("nPlayer.PickupCrystal(2, crystal) nPlayer.PickupCrystal(33, crystal)"
                    " nPlayer.PickupCrystal(4, crystal)"));
    const std::vector<OV::ServerEvent> events = Events();
    // Two events for three calls: player 4 has no record, so that pickup announces nothing.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].mClientEventID, kCrystalLobbedEventId);
    // All bits but the player's own: 0xFF without 1 << 2 is 0xFB. For player 33 the bit lies
    // outside the byte, so nothing is cleared and 0xFF stays.
    EXPECT_EQ(events[0].mClientIgnoreFlags, 0xFB);
    EXPECT_EQ(events[1].mClientIgnoreFlags, 0xFF);
}

} // namespace

namespace {

TEST_F(PlayerBindings, AResurrectOrbNoOneNeedsSaysSoOnceEveryTwoSeconds)
{
    AddPlayer(0); // no creature on the field
    const cGameObject* orb = Create("orb", 3, 3, 0);
    // Advances in steps of 250 ms and then empties the queue, so a later Events() sees just what
    // the calls after the wait sent.
    const auto wait = [this](int ms) {
        for (; ms > 0; ms -= 250)
            Tick(250);
        mSim->FlushOutgoingEvents();
    };
    wait(2250); // the notice's clock starts at 0
    // Two tries at the same moment: both answer false, but only the first sends the notice.
    EXPECT_EQ(Eval("nPlayer.PickUpResurrectOrb(orb), nPlayer.PickUpResurrectOrb(orb)"), "false,false");
    std::vector<OV::ServerEvent> events = Events();
    ASSERT_EQ(events.size(), 1u);
    // Sent for its asset (read back without the catalog's slots): no effect or client event.
    EXPECT_EQ(events[0].mClientEventID, 0u);
    EXPECT_EQ(events[0].mObjectId, orb->mHandle);
    wait(1500);
    EXPECT_EQ(Eval("nPlayer.PickUpResurrectOrb(orb), nPlayer.PickUpResurrectOrb(nil)"), "false,false");
    EXPECT_TRUE(Events().empty());
    wait(750);
    // 1500 + 750 is 2250 ms since the last notice, so it is sent again. The silent try in between
    // did not restart the clock, or only 750 ms would have passed.
    EXPECT_EQ(Eval("nPlayer.PickUpResurrectOrb(orb)"), "false");
    EXPECT_EQ(Events().size(), 1u);
}

} // namespace

namespace {

TEST_F(PlayerBindings, AResurrectOrbRevivesTheFirstFallenDeckCreature)
{
    cRecordingStatsReporter stats;
    nOrvelNet::SetStatsReporter(&stats);
    cSimPlayer* player = AddPlayer(1, "hero");
    player->mPlayerOnlineId = 42;
    // The creature on the field is deck entry 2, so the fallen entries 0 and 1 are both off the
    // field.
    player->mCurrentDeckIndex = 2;
    for (int deck = 0; deck < 2; ++deck)
    {
        player->mCharacters[deck].mHealthPoints = 0.0f;
        player->mCharacters[deck].mMaxHealthPoints = 201.0f;
    }
    Create("orb", 3, 3, 0);
    EXPECT_EQ(Eval("nPlayer.PickUpResurrectOrb(orb)"), "true");
    // The reporter is a local, so it is unhooked before the first ASSERT, which could leave the
    // test early and keep a pointer to a dead object.
    nOrvelNet::SetStatsReporter(nullptr);
    // A quarter of 201 is 50.25: the first fallen creature only, reported as 51.
    EXPECT_EQ(player->mCharacters[0].mHealthPoints, 50.25f);
    EXPECT_EQ(player->mCharacters[1].mHealthPoints, 0.0f);
    ASSERT_EQ(stats.mLog.size(), 1u);
    EXPECT_EQ(stats.mLog[0], "42 resurrectCollected add 51.000000");
    const std::vector<OV::ServerEvent> events = Events();
    ASSERT_EQ(events.size(), 1u);
    // The event names the creature on the field, not the deck entry that was revived.
    EXPECT_EQ(events[0].mObjectId, player->mCurrentCreatureId);
    EXPECT_EQ(events[0].mTextValue, 51);
}

} // namespace

// Drops of dying objects on a server-mode simulator: orb tries by value, the forced drop,
// boss item counts, DNA amounts, scattered landing points, loot containers and pending drops.

#include "gameplay/rules/LootDrops.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/LootParts.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/LootItem.h"
#include "gameplay/rules/tests/AttributeFixture.h"
#include "data/descriptors/tables/EliteCrystalRecords.h"
#include "simulator/components/tests/RecordingMessageSender.h"

#include <cmath>

namespace {

// The App property that switches item drops on. SetUp sets it and TearDown clears it, so the
// setting does not carry over into other tests.
constexpr uint32_t kLootDropsProperty = 0x33184138u;
constexpr float kPi = 3.14159265f;

// Provides what the drop code looks up by name: orb, DNA and container nouns, event definitions
// and the loot preferences. Drops are observed from outside, through the server events the sender
// records, the logs of the neighbouring services and the objects made.
class LootDropsTest : public ServerAttributeFixture
{
protected:
    void SetUp() override
    {
        ServerAttributeFixture::SetUp();
        SetGameMessageSender(&mSender);
        // The previous list is kept so that TearDown can put it back in the global service table.
        mProperties = gAppServiceTable.mAppPropertyList;
        gAppServiceTable.mAppPropertyList = &AppPropertyList();
        AppPropertyList().SetBool(kLootDropsProperty, true);
        ASSERT_TRUE(AppPropertyList().GetBool(kLootDropsProperty));
        struct
        {
            const char* name;
            int32_t type;
        } nouns[] = {{"HealthOrb.Noun", OV::kNounType_HealthOrb},
                     {"ManaOrb.Noun", OV::kNounType_ManaOrb},
                     {"ResurrectOrb.Noun", OV::kNounType_ResurrectOrb},
                     {"DNA.Noun", OV::kNounType_Loot},
                     {"Loot_Drop.Noun", OV::kNounType_Loot},
                     {"loot_container_green.Noun", OV::kNounType_Loot},
                     {"loot_container_purple.Noun", OV::kNounType_Loot},
                     {"loot_container_white.Noun", OV::kNounType_Loot}};
        for (const auto& n : nouns) {
            // A noun of the loot type gives its object a loot record, which the DNA and container
            // tests read back.
            OV::Noun* noun = Record<OV::Noun>(n.name);
            noun->mNounType = n.type;
            noun->mHasLocomotion = true; // drops fly on lobs
        }
        for (const char* name : {"health_orb_drop.ServerEventDef", "mana_orb_drop.ServerEventDef",
                                 "resurrect_orb_drop.ServerEventDef", "loot_spawn.ServerEventDef"})
            Record<OV::ServerEventDef>(name);
        mPreferences = Record<OV::LootPreferences>("_generated/lootpreferences1.lootpreferences");
        mBoss = Record<OV::NonPlayerClass>("Boss.NonPlayerClass");
        OV::Noun* noun = nullptr;
        mBossNoun = MakeNoun("BossCreature.Noun", &noun);
        // The noun refers to its class by catalog slot, so the class record has to be made first.
        // The barrel's noun gets no class, which makes it the object without class data.
        noun->mNpcClassData.SetOffset(OV::AssetCatalog::SlotOf(OV::AssetCatalog::FindAssetByName("Boss.NonPlayerClass")));
        mPlainNoun = MakeNoun("Barrel.Noun");
        // Joined last, after the records they refer to have been made.
        for (OV::cAssetRef& reference : OV::gLootRefs)
            reference.JoinPending();
        // The chance of an item drop is multiplied by the number of players, so without this one
        // it would be 0.
        mSim->AddPlayer(0, 0);
        mSim->SetDifficultyLevel(5);
    }
    void TearDown() override
    {
        AppPropertyList().SetBool(kLootDropsProperty, false);
        gAppServiceTable.mAppPropertyList = mProperties;
        // The sender is a member of this fixture, so the global pointer is cleared before the
        // object behind it goes away.
        SetGameMessageSender(nullptr);
        ServerAttributeFixture::TearDown();
    }
    // Server events of the named definition, in order.
    size_t Events(const char* name) const
    {
        // An event stores its definition as a catalog slot, so the name is turned into a slot once
        // and slots are compared.
        const uint32_t slot = OV::AssetCatalog::SlotOf(OV::AssetCatalog::FindAssetByName(name));
        size_t count = 0;
        for (const OV::ServerEvent& event : mSender.mEvents)
            count += event.mAsset.Offset() == slot;
        return count;
    }
    // Simulator time in steps of a quarter second.
    void Advance(uint64_t ms)
    {
        // Time moves in whole steps, so a span that is not a multiple of 250 is rounded up: 600
        // would run three ticks, 750 ms.
        for (uint64_t step = 0; step < ms; step += 250)
            Tick(250);
    }
    // The class record is shared by every creature of this noun. The tests therefore clear away
    // earlier creatures, or make only one, before setting another kind or value.
    cGameObject* BossLike(int32_t kind, int32_t value)
    {
        mBoss->mNPCType = kind;
        mBoss->mChallengeValue = value;
        return Spawn(mBossNoun);
    }

    cRecordingMessageSender mSender;
    cDirectPropertyList* mProperties = nullptr;
    OV::LootPreferences* mPreferences = nullptr;
    OV::NonPlayerClass* mBoss = nullptr;
    OV::cAsset* mBossNoun = nullptr;
    OV::cAsset* mPlainNoun = nullptr;
};

TEST_F(LootDropsTest, AForcedDropWithoutClassDataIsWorth1000OfKind0)
{
    cGameObject* barrel = Spawn(mPlainNoun);
    Gameplay::DropStuff(*barrel, 0, Gameplay::kDropOrbs | Gameplay::kDropLoot, false);
    EXPECT_TRUE(mSender.mEvents.empty()) << "nothing drops from an object without class data unless forced";

    Gameplay::DropStuff(*barrel, 0, Gameplay::kDropOrbs | Gameplay::kDropLoot, true);
    // 1000: ten orb tries, each sure (a draw below 100 is below every n from 1000 down to 100).
    EXPECT_EQ(Events("health_orb_drop.ServerEventDef"), 10u);
    // The level director is asked once for each orb try, and here it answered with a health orb
    // every time.
    EXPECT_EQ(mNeighbours.mDirector.mLog.size(), 10u);
    // Kind 0 makes one item try; its chance 0.25 x 1 player x 1000 x 0.01 is sure.
    EXPECT_EQ(Events("loot_spawn.ServerEventDef"), 1u);
}

TEST_F(LootDropsTest, Value150MakesASureOrbTryAndAHalfChanceOne)
{
    // The value is spent 100 per try: 150 makes the first try sure and leaves 50 for the second.
    // The margin of 40 allowed below is four standard deviations, so a fair draw falls outside it
    // in fewer than one run in ten thousand.
    constexpr int kRuns = 400;
    size_t seconds = 0;
    for (int run = 0; run < kRuns; ++run) {
        // Objects and events of the previous run are removed, so each count belongs to a single
        // drop.
        mManager->DestroyAllObjects();
        mSender.mEvents.clear();
        Gameplay::DropStuff(*BossLike(0, 150), 0, Gameplay::kDropOrbs, false);
        const size_t orbs = Events("health_orb_drop.ServerEventDef");
        ASSERT_GE(orbs, 1u) << "the first try is sure";
        ASSERT_LE(orbs, 2u);
        // The sure first orb is taken off, which leaves 0 or 1 for the second try.
        seconds += orbs - 1;
    }
    // Binomial(400, 0.5): 200 with a standard deviation of 10.
    EXPECT_NEAR(double(seconds), 200.0, 40.0);
}

TEST_F(LootDropsTest, TheDirectorsAnswerPicksTheOrbAndItsEvent)
{
    // A value of 300 makes three sure tries, one for each queued answer. The 7 is none of the orb
    // kinds.
    mNeighbours.mDirector.mOrbs = {ILevelDirector::kManaOrb, ILevelDirector::kResurrectOrb, 7};
    Gameplay::DropStuff(*BossLike(0, 300), 0, Gameplay::kDropOrbs, false);
    EXPECT_EQ(Events("mana_orb_drop.ServerEventDef"), 1u);
    EXPECT_EQ(Events("resurrect_orb_drop.ServerEventDef"), 1u);
    EXPECT_EQ(Events("health_orb_drop.ServerEventDef"), 0u) << "an unknown answer drops nothing";
    ASSERT_EQ(mSender.mEvents.size(), 2u);
    EXPECT_EQ(mSender.mEvents[0].mPosition.x, 0.0f) << "the event carries the drop position";
}

TEST_F(LootDropsTest, ABossOfATwoPlayerGameTriesSixToTenItems)
{
    // The second player doubles both the item tries (3 per player plus 0 to 4) and the chance of
    // each one.
    mSim->AddPlayer(1, 0);
    bool seen[11] = {};
    // If the five counts from 6 to 10 are equally likely, the chance of never seeing a given one
    // in 200 runs is 0.8^200, practically none.
    for (int run = 0; run < 200; ++run) {
        mManager->DestroyAllObjects();
        mSender.mEvents.clear();
        // 0.25 x 2 players x 200 x 0.01 = 1: every try drops.
        Gameplay::DropStuff(*BossLike(2, 200), 0, Gameplay::kDropLoot, false);
        const size_t items = Events("loot_spawn.ServerEventDef");
        ASSERT_GE(items, 6u);
        // This has to stop the test before the next line, since the array has no place beyond 10.
        ASSERT_LE(items, 10u);
        seen[items] = true;
    }
    EXPECT_TRUE(seen[6] && seen[10]) << "both ends of 3 x 2 + [0, 4]";

    mManager->DestroyAllObjects();
    mSender.mEvents.clear();
    // The same boss made at least 6 items with the switch on, so no items now can only come from
    // the switch.
    AppPropertyList().SetBool(kLootDropsProperty, false);
    Gameplay::DropStuff(*BossLike(2, 200), 0, Gameplay::kDropLoot, false);
    EXPECT_EQ(Events("loot_spawn.ServerEventDef"), 0u) << "item drops are off without the App's switch";
}

TEST_F(LootDropsTest, DnaAmountFollowsLevelValueAndRandomFactor)
{
    // A range from 1 to 1 pins the random factor, which makes the amount exact.
    Gameplay::SetTuningVector2(46, 1.0f, 1.0f);
    cGameObject* dna = nullptr;
    // At a chance of 25 % a hundred misses in a row have a probability of 0.75^100, about 3 in
    // 10^13.
    for (int i = 0; i < 100 && !dna; ++i) // the 25 % drop chance
        dna = Gameplay::DropDNA(5, 10, 1, 0.0f, {1.0f, 2.0f, 0.0f});
    // The factor 4 in the amount is 1 / 0.25, the inverse of the drop chance. A rarer drop is
    // larger by as much, so the average DNA gained does not depend on the chance.
    ASSERT_NE(dna, nullptr);
    // Level 5 is major 2, minor 1: 1.03^21 x 4 x 10 x 0.1 = 7.44, rounded.
    EXPECT_EQ(static_cast<OV::cLootData*>(dna->mLootData)->mDNAAmount, 7.0f);

    // The minimum 6 is one above the level 5 that is dropped. A single null would prove little, as
    // three drops in four give none anyway; fifty in a row would happen by chance less than once
    // in a million.
    Gameplay::SetTuningInt(58, 6);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Gameplay::DropDNA(5, 10, 1, 0.0f, {}), nullptr) << "below the minimum DNA level";
    // The minimum goes back down so that the nulls that follow come from the drop chance alone.
    Gameplay::SetTuningInt(58, 1);
    Gameplay::SetTuningFloat(45, 0.0f);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Gameplay::DropDNA(5, 10, 1, 0.0f, {}), nullptr) << "a drop chance of 0 drops no DNA";
}

TEST_F(LootDropsTest, ScatteredPointsSpreadAroundTheObject)
{
    cGameObject* barrel = Spawn(mPlainNoun);
    barrel->mPosition = {10.0f, 20.0f, 0.0f};
    std::vector<OV::cOVVector3> points;
    for (uint32_t count : {1u, 4u}) {
        // The same vector is passed for both counts and ends up with exactly four points the
        // second time, so the call replaces earlier contents.
        Gameplay::ScatterDropPositions(points, *barrel, count);
        ASSERT_EQ(points.size(), count);
        float previous = 0.0f;
        for (uint32_t i = 0; i < count; ++i) {
            const float dx = points[i].x - 10.0f, dy = points[i].y - 20.0f;
            const float distance = std::sqrt(dx * dx + dy * dy);
            EXPECT_GE(distance, 2.0f - 1e-4f) << "at least the base distance 2";
            EXPECT_LT(distance, 4.0f + 1e-4f);
            const float angle = std::atan2(dy, dx);
            if (i > 0) {
                // Each step turns by (1 + r) x 2 pi / count / 2: between pi / 4 and pi / 2 for four.
                const float turn = std::remainder(angle - previous, 2.0f * kPi);
                // std::remainder gives an angle from -pi to pi, so a turn across the -pi/pi seam
                // is brought into the range from 0 to 2 pi before it is compared.
                const float positive = turn < 0.0f ? turn + 2.0f * kPi : turn;
                EXPECT_GE(positive, kPi / 4.0f - 1e-3f);
                EXPECT_LT(positive, kPi / 2.0f + 1e-3f);
            }
            // The next point is measured against this one and not against a fixed direction,
            // because the random parts of the turns add up.
            previous = angle;
        }
    }
}

TEST_F(LootDropsTest, AFailedRollStillSpawnsAWhiteContainerWithAnEmptyItem)
{
    // No loot parts are set up in this fixture, so the roll finds nothing to make an item from.
    cGameObject* container = Gameplay::DropLootItem(5, {3.0f, 4.0f, 0.0f}, false, false);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->mNoun, OV::AssetCatalog::FindAssetByName("loot_container_white.Noun"));
    const Gameplay::LootItem item = Gameplay::ReadLootItem(*static_cast<OV::cLootData*>(container->mLootData));
    EXPECT_EQ(item.itemLevel, 0);
    EXPECT_EQ(item.rarity, 0);
    EXPECT_EQ(item.rigblockAsset.Offset(), 0u);

    // The minimum item level of 6 is above the drop's level 5, so the call ends without even an
    // empty container.
    Gameplay::SetTuningInt(60, 6);
    EXPECT_EQ(Gameplay::DropLootItem(5, {}, false, false), nullptr) << "below the minimum item level";
}

TEST_F(LootDropsTest, RarityRowsAreReadAtTheMajorLevelAndHoldTheirLastEntryBeyond)
{
    // Each row has 19 entries indexed by major level, 0 to 18, with the uncommon, rare and epic
    // rows starting at 19, 38 and 57. The values name their own place: 102 is entry 2 of the
    // uncommon row, 318 entry 18 of the epic row.
    for (int32_t i = 0; i < 19; ++i) {
        mPreferences->mDropRarityChances[19 + i] = float(100 + i);
        mPreferences->mDropRarityChances[38 + i] = float(200 + i);
        mPreferences->mDropRarityChances[57 + i] = float(300 + i);
    }
    struct Case
    {
        int32_t level; // 4 minor levels per major
        bool force;
        // Level 4 is major 1 and would read 101 for uncommon, but forcing sets it to 100 and
        // leaves rare and epic at their entries. Level 400 is major 100 and still reads entry 18.
        int32_t uncommon, rare, epic;
    } cases[] = {
        {5, false, 102, 202, 302},  // major 2
        {4, true, 100, 201, 301},   // major 1, uncommon forced
        {72, false, 118, 218, 318}, // major 18, the last entry
        {80, false, 118, 218, 318}, // major 20: past the rows
        {400, false, 118, 218, 318},
    };
    for (const Case& c : cases) {
        const Gameplay::cDropRarities r = Gameplay::GetDropRarities(*mPreferences, c.level, c.force);
        EXPECT_EQ(r.mUncommon, c.uncommon) << c.level;
        EXPECT_EQ(r.mRare, c.rare) << c.level;
        EXPECT_EQ(r.mEpic, c.epic) << c.level;
    }
}

TEST_F(LootDropsTest, AnElitesDropGainsTheBonus)
{
    SimTest::cRecordingAbilityEvents events;
    mSim->SetAbilityEvents(&events);
    // Only the address is used, to give the grunt a container that is not null.
    int dummyContainer = 0;
    mGrunt->mChallengeValue = 70;
    struct Case
    {
        bool elite;
        bool everySure;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        // The recorder reports these as the sources of the object's abilities, and finding the
        // elite affix among them makes the object an elite.
        events.mSources = c.elite ? std::vector<const void*>{&OV::gEliteAffixRef} : std::vector<const void*>{};
        bool allOne = true;
        for (int run = 0; run < 50; ++run) {
            mSender.mEvents.clear();
            cGameObject* grunt = SpawnGrunt();
            grunt->mAbilityDataContainer = &dummyContainer;
            // 70 + 30 = 100: one sure orb try; 70 alone: a 70 % one.
            Gameplay::DropStuff(*grunt, 0, Gameplay::kDropOrbs, false);
            // For the plain grunt 50 single orbs in a row have a chance of 0.7^50, about 2 in
            // 10^8, so the expected false is dependable.
            allOne &= Events("health_orb_drop.ServerEventDef") == 1;
            // The made-up container is taken off before the object is destroyed, so nothing tries
            // to release it.
            grunt->mAbilityDataContainer = nullptr;
            mManager->DestroyObject(grunt->mHandle);
        }
        EXPECT_EQ(allOne, c.everySure) << c.elite;
    }
    // The recorder is a local of this test, so the simulator must let go of it before it goes out
    // of scope.
    mSim->SetAbilityEvents(nullptr);
}

TEST_F(LootDropsTest, DnaIsTossedIntoARingAroundTheDropPoint)
{
    Gameplay::SetTuningVector2(46, 1.0f, 1.0f);
    // A drop chance of 1 makes the single call below sure and also brings the 1 / chance factor of
    // the amount to 1.
    Gameplay::SetTuningFloat(45, 1.0f);
    mGrunt->mChallengeValue = 100;
    cGameObject* grunt = SpawnGrunt();
    grunt->mPosition = {4.0f, 0.0f, 0.0f};
    // Spawning may write to the log too, so it is emptied to leave only what the drop asks for.
    mNeighbours.mNavigation.mLog.clear();
    Gameplay::DropStuff(*grunt, 0, Gameplay::kDropDNA, false);
    cGameObject* dna = nullptr;
    // DropStuff does not hand back what it made, so the object is looked for by its noun.
    // NextObject moves the index on until it returns null.
    int32_t index = mManager->FirstIndex();
    while (cGameObject* object = mManager->NextObject(index))
        if (object->mNoun == OV::AssetCatalog::FindAssetByName("DNA.Noun"))
            dna = object;
    ASSERT_NE(dna, nullptr);
    // 1.03^21 x (1 / 1.0) x 100 x 0.1 = 18.6, rounded.
    EXPECT_EQ(static_cast<OV::cLootData*>(dna->mLootData)->mDNAAmount, 19.0f);
    EXPECT_EQ(dna->mMovementType, 4) << "lobbed";
    bool ring = false;
    // rfind with position 0 only matches at the start of the line. The 4 and 0 are the grunt's x
    // and y, so the ring is centred on the place of the drop.
    for (const std::string& line : mNeighbours.mNavigation.mLog)
        ring |= line.rfind("nav ring 4 0 ", 0) == 0;
    EXPECT_TRUE(ring) << "a walkable point between r + 1 and r + 3 of the drop point";
}

TEST_F(LootDropsTest, ACombatantsDropWaitsForItsDueTime)
{
    // A value of 100 makes exactly one sure orb try, so the single event below does not depend on
    // chance.
    mGrunt->mChallengeValue = 100;
    cGameObject* grunt = SpawnGrunt();
    ASSERT_NE(grunt->mCombatantData, nullptr);
    // The clock is moved off 0 first. The delay of 500 then falls due at 1500, which shows that it
    // counts from the time of the request.
    Advance(1000);
    Gameplay::DropStuffForObject(*grunt, nullptr, Gameplay::kDropOrbs, 500, false);
    EXPECT_TRUE(mSender.mEvents.empty());
    EXPECT_FALSE(Gameplay::CarryOutPendingDrop(*grunt)) << "not due yet";
    // This reaches 1500 exactly, so a drop is carried out at its due time and not only after it.
    Advance(500);
    ASSERT_EQ(mSim->GetTimeMs64(), 1500u);
    EXPECT_TRUE(Gameplay::CarryOutPendingDrop(*grunt));
    EXPECT_EQ(Events("health_orb_drop.ServerEventDef"), 1u);
    EXPECT_FALSE(Gameplay::CarryOutPendingDrop(*grunt)) << "a drop runs once";

    grunt->mCanDropLoot = false;
    // A delay of 0 would be due at once, so the refusal comes from the object's flag and not from
    // waiting.
    Gameplay::DropStuffForObject(*grunt, nullptr, Gameplay::kDropOrbs, 0, false);
    EXPECT_FALSE(Gameplay::CarryOutPendingDrop(*grunt)) << "an object marked so drops nothing";
}

} // namespace

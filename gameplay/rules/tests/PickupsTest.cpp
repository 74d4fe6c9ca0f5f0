// Orb and DNA pickups on a server-mode simulator with three players: range, dead creatures,
// the full notice's hold time, DNA rounding by team, and refusals.

#include "gameplay/rules/Pickups.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/level/AttributeVocabulary.h"
#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/CombatData.h"
#include "gameplay/rules/tests/AttributeFixture.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/components/tests/RecordingMessageSender.h"
#include "simulator/core/SimPlayer.h"
#include "src/tests/support/RecordingStatsReporter.h"

namespace {

// Sets up three players with creatures, pickup nouns, event definitions and recording sinks on top
// of Base, which decides between server and client mode. Base depends on the template argument, so
// inherited members need this-> and inherited templates need this->template to be found.
template <class Base>
class PickupFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        // The sender and the stats reporter are set globally but point at members of this fixture,
        // so TearDown has to unset them before the fixture is destroyed.
        SetGameMessageSender(&mSender);
        nOrvelNet::SetStatsReporter(&mStats);
        // These nouns must exist by name before a test calls Pickup, which looks them up again.
        // The type given here is what tells a health orb from a mana orb or loot.
        this->template Record<OV::Noun>("HealthOrb.Noun")->mNounType = OV::kNounType_HealthOrb;
        this->template Record<OV::Noun>("ManaOrb.Noun")->mNounType = OV::kNounType_ManaOrb;
        this->template Record<OV::Noun>("DNA.Noun")->mNounType = OV::kNounType_Loot;
        for (const char* name : {"health_orb_pickup.ServerEventDef", "health_orb_full.ServerEventDef",
                                 "mana_orb_pickup.ServerEventDef", "mana_orb_full.ServerEventDef",
                                 "dna_pickup.ServerEventDef"})
            this->template Record<OV::ServerEventDef>(name);
        // Runs after the event definitions have been made, so the pending references have records
        // to join to.
        for (OV::cAssetRef& reference : OV::gLootRefs)
            reference.JoinPending();
        // Players 0 and 1 on team 1, player 2 on team 2, each with a creature at the origin.
        for (uint8_t i = 0; i < 3; ++i) {
            cSimPlayer* player = this->mSim->AddPlayer(i, 0);
            player->mTeam = i < 2 ? 1 : 2;
            // Stats are kept by online id, so the tests read players 0, 1 and 2 as 100, 101 and
            // 102.
            player->mPlayerOnlineId = 100 + i;
            player->mCurrentDeckIndex = 0;
            cGameObject* creature = this->SpawnHero();
            creature->mPlayerIdx = i;
            // Ties the two together in both directions: the creature knows its player's index and
            // the player knows the creature's handle.
            player->mCurrentCreatureId = creature->mHandle;
            // The maximums are raised before the points are filled, so a creature starts full at
            // 100 and a test has to lower a value before an orb has anything to give.
            Gameplay::AddAttributeModifier(*creature->mAttributeData, kAttribute_MaxHealth, Gameplay::kModifierAdd,
                                           100.0f);
            Gameplay::AddAttributeModifier(*creature->mAttributeData, kAttribute_MaxMana, Gameplay::kModifierAdd,
                                           100.0f);
            creature->mCombatantData->mHitPoints = 100.0f;
            Gameplay::SetManaPoints(creature, 100.0f);
            mCreatures[i] = creature;
        }
    }
    void TearDown() override
    {
        // Undone before the base teardown, so nothing that it destroys can report to these
        // recorders.
        nOrvelNet::SetStatsReporter(nullptr);
        SetGameMessageSender(nullptr);
        Base::TearDown();
    }
    // Spawns a pickup and makes it the owner of the shared trigger volume. The callbacks reach the
    // pickup through that volume, so the latest call decides what is collected, even where the
    // returned pointer is ignored.
    cGameObject* Pickup(const char* noun)
    {
        cGameObject* pickup = this->Spawn(OV::AssetCatalog::FindAssetByName(noun));
        mVolume.mOwner = pickup;
        return pickup;
    }
    // The values of the events of one definition, by the object they name.
    std::vector<std::pair<uint32_t, int32_t>> Events(const char* name) const
    {
        // Events refer to their definition by catalog slot, so the name is turned into a slot once
        // and compared as a number.
        const uint32_t slot = OV::AssetCatalog::SlotOf(OV::AssetCatalog::FindAssetByName(name));
        std::vector<std::pair<uint32_t, int32_t>> out;
        for (const OV::ServerEvent& event : mSender.mEvents)
            if (event.mAsset.Offset() == slot)
                out.emplace_back(event.mObjectId, event.mTextValue);
        return out;
    }
    // Goes in whole ticks of 250 ms and rounds up: 1750 gives seven ticks, while 300 would give
    // two and move the clock by 500.
    void Advance(uint64_t ms)
    {
        for (uint64_t step = 0; step < ms; step += 250)
            this->Tick(250);
    }

    cRecordingMessageSender mSender;
    cRecordingStatsReporter mStats;
    cGameObject* mCreatures[3] = {};
    cTriggerVolume mVolume{};
};

using PickupsTest = PickupFixture<ServerAttributeFixture>;
using ClientPickupsTest = PickupFixture<AttributeFixture>;

using Pair = std::pair<uint32_t, int32_t>;

TEST_F(PickupsTest, AHealthOrbHealsEveryCreatureInRangeAndIsCollectedOnce)
{
    mCreatures[0]->mCombatantData->mHitPoints = 90.0f;
    mCreatures[1]->mCombatantData->mHitPoints = 80.0f;
    // 3 and 4 on two axes make a distance of 5, well in range. The third creature, 40 away, is out
    // of range.
    mCreatures[1]->mPosition = {3.0f, 4.0f, 0.0f};
    mCreatures[2]->mPosition = {0.0f, 0.0f, 40.0f};
    cGameObject* orb = Pickup("HealthOrb.Noun");
    EXPECT_TRUE(Gameplay::OrbPickup(&mVolume, mCreatures[0]));
    EXPECT_EQ(mCreatures[0]->mCombatantData->mHitPoints, 100.0f);
    EXPECT_EQ(mCreatures[1]->mCombatantData->mHitPoints, 100.0f);
    // Events carry the points gained, cut off at the maximum: 100 - 90 = 10 and 100 - 80 = 20.
    // They come in the order of the players.
    EXPECT_EQ(Events("health_orb_pickup.ServerEventDef"),
              (std::vector<Pair>{{mCreatures[0]->mHandle, 10}, {mCreatures[1]->mHandle, 20}}));
    EXPECT_EQ(mStats.GetStat(100, "healthCollected"), 10.0f);
    EXPECT_EQ(mStats.GetStat(101, "healthCollected"), 20.0f);
    EXPECT_TRUE(orb->mCollected);

    // Hurt again so that a refusal can come only from the orb having been collected, not from full
    // health.
    mCreatures[0]->mCombatantData->mHitPoints = 50.0f;
    EXPECT_FALSE(Gameplay::OrbPickup(&mVolume, mCreatures[0])) << "a collected orb does nothing more";
    EXPECT_EQ(mCreatures[0]->mCombatantData->mHitPoints, 50.0f);
}

TEST_F(PickupsTest, ACreatureExactly35UnitsAwayGetsNothing)
{
    struct Case
    {
        float x;
        bool healed;
    } cases[] = {{34.99f, true}, {35.0f, false}};
    // The other two creatures stay full, so the return value depends on creature 1 alone. Each
    // case needs a new orb, as the healed one has used its orb up.
    for (const Case& c : cases) {
        mCreatures[1]->mPosition = {c.x, 0.0f, 0.0f};
        mCreatures[1]->mCombatantData->mHitPoints = 50.0f;
        Pickup("HealthOrb.Noun");
        EXPECT_EQ(Gameplay::OrbPickup(&mVolume, mCreatures[0]), c.healed) << c.x;
        EXPECT_EQ(mCreatures[1]->mCombatantData->mHitPoints > 50.0f, c.healed) << c.x;
    }
}

TEST_F(PickupsTest, ADeadCreatureIsSkippedByAHealthOrbButNotByAManaOrb)
{
    // Dead but short of mana, while the other two are full. The health orb thus finds nobody to
    // heal and the mana orb finds exactly one creature.
    mCreatures[1]->mCombatantData->mHitPoints = 0.0f;
    Gameplay::SetManaPoints(mCreatures[1], 40.0f);
    Pickup("HealthOrb.Noun");
    EXPECT_FALSE(Gameplay::OrbPickup(&mVolume, mCreatures[0]));
    EXPECT_EQ(mCreatures[1]->mCombatantData->mHitPoints, 0.0f);

    Pickup("ManaOrb.Noun");
    EXPECT_TRUE(Gameplay::OrbPickup(&mVolume, mCreatures[0]));
    EXPECT_GT(Gameplay::GetManaPoints(mCreatures[1]), 40.0f);
    const std::vector<Pair> events = Events("mana_orb_pickup.ServerEventDef");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, mCreatures[1]->mHandle);
    // The amount itself is not pinned down; what must hold is that the event and the statistic
    // report the same number.
    EXPECT_EQ(mStats.GetStat(101, "powerCollected"), float(events[0].second));
}

TEST_F(PickupsTest, TheFullNoticeGoesOutAtMostOncePer2000Ms)
{
    // Out of range, so the notices below name two creatures rather than three.
    mCreatures[2]->mPosition = {100.0f, 0.0f, 0.0f};
    cGameObject* orb = Pickup("HealthOrb.Noun");
    // Lets a whole hold time pass before the first attempt, so the first notice is due.
    Advance(2000);
    EXPECT_FALSE(Gameplay::OrbPickup(&mVolume, mCreatures[0])) << "everyone is full";
    EXPECT_FALSE(orb->mCollected);
    // A full notice carries the value 0, and the orb stays uncollected for a later try.
    EXPECT_EQ(Events("health_orb_full.ServerEventDef"),
              (std::vector<Pair>{{mCreatures[0]->mHandle, 0}, {mCreatures[1]->mHandle, 0}}));
    mSender.mEvents.clear();
    Advance(1750);
    EXPECT_FALSE(Gameplay::OrbPickup(&mVolume, mCreatures[0]));
    EXPECT_TRUE(mSender.mEvents.empty()) << "1750 ms after the last notice";
    Pickup("ManaOrb.Noun");
    EXPECT_FALSE(Gameplay::OrbPickup(&mVolume, mCreatures[0]));
    EXPECT_EQ(Events("mana_orb_full.ServerEventDef").size(), 2u) << "each orb type has its own hold";
    // 1750 + 250 = 2000 ms since the first notice. Reaching the hold time exactly is enough for
    // another one.
    Advance(250);
    // Points the volume back at the first orb, still uncollected, because Pickup had given it to
    // the mana orb.
    mVolume.mOwner = orb;
    EXPECT_FALSE(Gameplay::OrbPickup(&mVolume, mCreatures[0]));
    EXPECT_EQ(Events("health_orb_full.ServerEventDef").size(), 2u) << "2000 ms later";
}

TEST_F(PickupsTest, DnaGoesToTheCollectorsTeamRoundedToNearestEven)
{
    // Halves go to the even neighbour: 7.5 becomes 8 but 6.5 becomes 6, which rounding halves up
    // would make 7. 7.49 is no half and becomes 7.
    struct Case
    {
        float amount;
        int32_t each;
    } cases[] = {{7.5f, 8}, {6.5f, 6}, {7.49f, 7}};
    for (const Case& c : cases) {
        // The players' DNA is reset for each case, while the statistics run on and are checked as
        // a sum after the loop.
        for (uint8_t i = 0; i < 3; ++i)
            cGameSimulator::FindCurrentPlayer(i)->mDNA = 0;
        mSender.mEvents.clear();
        cGameObject* dna = Pickup("DNA.Noun");
        static_cast<OV::cLootData*>(dna->mLootData)->mDNAAmount = c.amount;
        // Creature 1 collects, yet player 0 on the same team gets the full amount as well. It is
        // not split, and the single event names the collector.
        EXPECT_TRUE(Gameplay::DNAPickup(&mVolume, mCreatures[1]));
        EXPECT_EQ(cGameSimulator::FindCurrentPlayer(0)->mDNA, c.each) << c.amount;
        EXPECT_EQ(cGameSimulator::FindCurrentPlayer(1)->mDNA, c.each) << c.amount;
        EXPECT_EQ(cGameSimulator::FindCurrentPlayer(2)->mDNA, 0) << "another team";
        EXPECT_EQ(Events("dna_pickup.ServerEventDef"), (std::vector<Pair>{{mCreatures[1]->mHandle, c.each}}));
        EXPECT_TRUE(dna->mCollected);
        EXPECT_FALSE(Gameplay::CollectDNA(dna, mCreatures[1])) << "collected once";
    }
    // The rounded amounts of the three cases, 8 + 6 + 7.
    EXPECT_EQ(mStats.GetStat(100, "dna"), 21.0f);
    EXPECT_EQ(mStats.GetStat(102, "dna"), 0.0f);
}

TEST_F(PickupsTest, OnlyAPlayersCreatureCollects)
{
    // Creature 0 is hurt and in range, so it would be healed if the call went through. Its
    // unchanged 50 at the end shows that the refusal depends on who touched the orb.
    mCreatures[0]->mCombatantData->mHitPoints = 50.0f;
    mCreatures[1]->mbPlayerControlled = false;
    Pickup("HealthOrb.Noun");
    EXPECT_FALSE(Gameplay::OrbPickup(&mVolume, mCreatures[1]));
    cGameObject* dna = Pickup("DNA.Noun");
    EXPECT_FALSE(Gameplay::CollectDNA(dna, mCreatures[1]));
    // No collector at all is refused in the same way and must not be dereferenced.
    EXPECT_FALSE(Gameplay::CollectDNA(dna, nullptr));
    EXPECT_TRUE(mSender.mEvents.empty());
    EXPECT_EQ(mCreatures[0]->mCombatantData->mHitPoints, 50.0f);
}

TEST_F(PickupsTest, TheNamedCallbacksRunThePickups)
{
    mCreatures[0]->mCombatantData->mHitPoints = 50.0f;
    // Finds the callback as data would name it: the name is hashed without regard to case, looked
    // up in the table, and turned into a function.
    const OV::TriggerHandlerFn orb =
        OV::TriggerHandler(OV::TriggerHandlers().Find(Zo::StdC::FNV1HashString8NoCase("Orb_Pickup")));
    const OV::TriggerHandlerFn dna =
        OV::TriggerHandler(OV::TriggerHandlers().Find(Zo::StdC::FNV1HashString8NoCase("DNA_Pickup")));
    // Stops the test here if a name is not registered, before a null function would be called.
    ASSERT_TRUE(orb && dna);
    Pickup("HealthOrb.Noun");
    EXPECT_TRUE(orb(&mVolume, mCreatures[0]));
    EXPECT_GT(mCreatures[0]->mCombatantData->mHitPoints, 50.0f);
    Pickup("DNA.Noun");
    EXPECT_TRUE(dna(&mVolume, mCreatures[0]));
}

TEST_F(ClientPickupsTest, AClientAnswersFalse)
{
    // Gives the orb something to heal, so that false means the client refused and not that
    // everyone was full.
    mCreatures[0]->mCombatantData->mHitPoints = 50.0f;
    const OV::TriggerHandlerFn orb =
        OV::TriggerHandler(OV::TriggerHandlers().Find(Zo::StdC::FNV1HashString8NoCase("Orb_Pickup")));
    Pickup("HealthOrb.Noun");
    EXPECT_FALSE(orb(&mVolume, mCreatures[0]));
    EXPECT_FALSE(Gameplay::OrbPickup(&mVolume, mCreatures[0]));
    cGameObject* dna = Pickup("DNA.Noun");
    EXPECT_FALSE(Gameplay::DNAPickup(&mVolume, mCreatures[0]));
    // A client must leave the pickup uncollected and send no event, besides answering false.
    EXPECT_FALSE(dna->mCollected);
    EXPECT_TRUE(mSender.mEvents.empty());
}

} // namespace

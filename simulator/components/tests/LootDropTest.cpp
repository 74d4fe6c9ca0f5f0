// Loot drops in the level: the announcement every player gets, the container each kind spawns
// with the drop description in its loot data, a crystal roll per player, object server events
// and the weapon damage scaler of the loot preferences.

#include "simulator/assets/LootHelpers.h"
#include "simulator/components/LootDrops.h"

#include "data/descriptors/tables/ServerEvents.h"
#include "simulator/components/tests/CatalogSimFixture.h"

#include <cstring>
#include <string>

namespace {

using OV::cOVVector3;

// These tests run the loot drop functions against a started test catalog and check what reaches
// the recording doubles. mSender keeps the events sent and the player number of each, and mOwner
// logs what is done to objects. A test that needs its own XML writes it under mRoot first and
// calls StartCatalog afterwards, so that the catalog can find it. Nouns and event definitions are
// then compared with the catalog's own entries, looked up by name.
class LootDropTest : public CatalogSimFixture
{
protected:
    uint32_t Slot(const char* name) { return OV::AssetCatalog::SlotOf(Asset(name)); }
    // Looks at raw bytes, so padding inside a struct has to be zero as well as its named fields.
    static bool IsZero(const void* bytes, size_t size)
    {
        const auto* b = static_cast<const uint8_t*>(bytes);
        for (size_t i = 0; i < size; ++i)
            if (b[i] != 0)
                return false;
        return true;
    }
};

TEST_F(LootDropTest, EachContainerKindSpawnsItsNounWithTheDescription)
{
    StartCatalog();
    const char* nouns[] = {"loot_container_white.Noun", "loot_container_green.Noun", "Loot_Drop.Noun",
                           "loot_container_purple.Noun"};
    for (uint32_t kind = 0; kind < 4; ++kind) {
        // Word 7 picks the container, so kind 2 must give Loot_Drop.Noun. The other words all
        // differ from each other, which makes a shifted or swapped copy fail the comparison below.
        uint32_t drop[OV::kLootDropWords] = {11, 12, 13, 14, 15, 16, 17, kind, 19, 20};
        cGameObject* object = OV::SpawnLootDrop(cOVVector3{1.0f, 2.0f, 3.0f}, drop);
        ASSERT_NE(object, nullptr) << kind;
        EXPECT_EQ(object->mNoun, Asset(nouns[kind]));
        EXPECT_EQ(object->mPosition.y, 2.0f);
        // The description follows the loot data's first four words.
        uint32_t copied[OV::kLootDropWords];
        std::memcpy(copied, static_cast<const uint8_t*>(object->mLootData) + 16, sizeof copied);
        EXPECT_EQ(std::memcmp(copied, drop, sizeof drop), 0) << kind;
        EXPECT_EQ(Loot(*object).mCrystalLevel, 0);
    }
    // Each spawn sends one announcement, so index 3 belongs to the last kind. It carries a
    // position and leaves the object id at 0.
    ASSERT_EQ(mSender.mEvents.size(), 4u);
    const OV::ServerEvent& event = mSender.mEvents[3];
    EXPECT_EQ(event.mAsset.Offset(), Slot("loot_spawn.ServerEventDef"));
    EXPECT_EQ(event.mPosition.x, 1.0f);
    EXPECT_EQ(event.mPosition.z, 3.0f);
    EXPECT_EQ(event.mObjectId, 0u);
    EXPECT_EQ(mSender.mEventPlayers[3], 255) << "every player";
}

TEST_F(LootDropTest, KindFourIsAnnouncedButSpawnsNothing)
{
    StartCatalog();
    const uint32_t drop[OV::kLootDropWords] = {0, 0, 0, 0, 0, 0, 0, 4, 0, 0};
    // Null here does not mean that nothing happened: the announcement still goes out, and the
    // empty owner log shows that no object was even created.
    EXPECT_EQ(OV::SpawnLootDrop(cOVVector3{5.0f, 0.0f, 0.0f}, drop), nullptr);
    EXPECT_TRUE(mOwner->mLog.empty());
    ASSERT_EQ(mSender.mEvents.size(), 1u);
    EXPECT_EQ(mSender.mEvents[0].mAsset.Offset(), Slot("loot_spawn.ServerEventDef"));
    EXPECT_EQ(mSender.mEvents[0].mPosition.x, 5.0f);
}

TEST_F(LootDropTest, AContainerWithoutLootDataGivesNothing)
{
    StartCatalog();
    // Without this hook the created object has no loot data, so there is nowhere to put the
    // description and the call returns null although kind 1 has a container.
    mOwner->mSetUp = nullptr;
    const uint32_t drop[OV::kLootDropWords] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(OV::SpawnLootDrop(cOVVector3{}, drop), nullptr);
}

TEST_F(LootDropTest, AnObjectServerEventNamesTheObjectAndTheValueOnly)
{
    StartCatalog();
    cGameObject* object = mOwner->Create(7.0f, 0.0f, 0.0f);
    OV::SendObjectServerEvent(*object, Asset("gem_pickup.ServerEventDef"), -25);
    ASSERT_EQ(mSender.mEvents.size(), 1u);
    // A copy, so that the three expected fields can be cleared and the remainder checked in one
    // pass. A field added to the event later is covered too.
    OV::ServerEvent event = mSender.mEvents[0];
    EXPECT_EQ(event.mAsset.Offset(), Slot("gem_pickup.ServerEventDef"));
    EXPECT_EQ(event.mObjectId, object->mHandle);
    EXPECT_EQ(event.mTextValue, -25);
    EXPECT_EQ(mSender.mEventPlayers[0], 255);
    event.mAsset = {};
    event.mObjectId = 0;
    event.mTextValue = 0;
    EXPECT_TRUE(IsZero(&event, sizeof event)) << "every other field is zero";
}

TEST_F(LootDropTest, ACrystalRollForEveryPlayer)
{
    mRoot.WriteXml("Red.Noun.xml", "<Noun><crystalDef><type>red</type></crystalDef></Noun>");
    // A single entry spanning levels 1 to 99 leaves the roll at level 10 only one possible noun,
    // so the result does not depend on chance.
    mRoot.WriteXml("CrystalTuning.CrystalTuning.xml",
                   "<CrystalTuning><crystal><minLevel>1</minLevel><maxLevel>99</maxLevel><weight>1</weight>"
                   "<mpNoun>Red.Noun</mpNoun></crystal></CrystalTuning>");
    StartCatalog();
    cGameObject* enemy = mOwner->Create();
    EXPECT_EQ(OV::DropCrystalForEachPlayer(10, 500, enemy->mHandle, 0), 0u) << "no players";
    // The one entry is the creation of the enemy itself.
    EXPECT_EQ(mOwner->mLog.size(), 1u);
    mSim->AddPlayer(1, 0);
    mSim->AddPlayer(2, 0);
    const uint32_t last = OV::DropCrystalForEachPlayer(10, 500, enemy->mHandle, 0);
    ASSERT_EQ(mOwner->mLog.size(), 5u); // two crystals, each made and lobbed
    // Entry 0 is the enemy, 1 and 2 are the first crystal, 3 and 4 the second. Entry 3 therefore
    // names the second crystal, whose handle is the one returned.
    EXPECT_EQ(mOwner->mLog[3], "create " + std::to_string(last));
}

TEST_F(LootDropTest, WeaponDamageScalerOfTheLootPreferences)
{
    EXPECT_EQ(OV::GetWeaponDamageScaler(), 1.0f) << "no catalog, no record";
    mRoot.WriteXml("_generated/lootpreferences1.lootpreferences.xml",
                   "<LootPreferences><weaponDamage_Scaler>1.75</weaponDamage_Scaler></LootPreferences>");
    StartCatalog();
    // 1.75 has an exact binary form, so the parsed value can be compared without a tolerance.
    EXPECT_EQ(OV::GetWeaponDamageScaler(), 1.75f);
}

} // namespace

// Crystals in the level: modifiers and line bonuses applied to the creature, picking a crystal
// up, dropping one from the grid and from a defeated enemy, read from small crystal nouns and a
// crystal tuning written as asset data.

#include "simulator/components/CrystalGrid.h"

#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/EliteCrystalRecords.h"
#include "data/descriptors/tables/TarnRecords.h"
#include "simulator/components/tests/CatalogSimFixture.h"
#include "simulator/core/SimPlayer.h"

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The instance ids of "crystal_red_modifier" and "crystal_wild_modifier" (FNV-1, lower case).
constexpr uint32_t kRedModifier = 0xc31bf11fu;
// Both hashes belong to the modifier names written into the XML in SetUp; if a name there changes,
// its constant must change too, or the expected ability log no longer matches.
constexpr uint32_t kWildModifier = 0xbf529d40u;

// Fixture for tests that need real crystal nouns: it writes three nouns and a tuning, starts the
// catalog on them, and gives player 3 a creature at (10, 0, 0) with the whole grid open. Tests
// fill slots with Put, act through ApplyDrag, PlaceCrystal, DropRandomCrystal or
// RecomputeCrystalGrid, and then read the logs of the test doubles.
class CrystalDropTest : public CatalogSimFixture
{
protected:
    void SetUp() override
    {
        // This has to come first: it makes mSim and mOwner and installs the hook that hands loot
        // data to new objects.
        CatalogSimFixture::SetUp();
        mRoot.WriteXml("Red.Noun.xml", "<Noun><crystalDef><modifier>crystal_red_modifier</modifier><type>red</type>"
                                   "</crystalDef></Noun>");
        mRoot.WriteXml("Wild.Noun.xml", "<Noun><crystalDef><modifier>crystal_wild_modifier</modifier><type>wild</type>"
                                    "</crystalDef></Noun>");
        // The noun name begins with "NoLoot", so objects made from it get no loot data. That makes
        // it the crystal that can be neither picked up nor spawned.
        mRoot.WriteXml("NoLootBlue.Noun.xml", "<Noun><crystalDef><modifier>crystal_blue_modifier</modifier>"
                                          "<type>blue</type></crystalDef></Noun>");
        // Every roll takes the first level offset (2) and the red crystal.
        mRoot.WriteXml("CrystalTuning.CrystalTuning.xml",
                       "<CrystalTuning><threeInARowBonusPercent>0.5</threeInARowBonusPercent>"
                       "<CrystalLevel><offset>2</offset><probability>2</probability></CrystalLevel>"
                       "<crystal><minLevel>11</minLevel><maxLevel>30</maxLevel><weight>1</weight>"
                       "<mpNoun>Red.Noun</mpNoun></crystal></CrystalTuning>");
        // All four XML files must exist by now, because the catalog is started on what the test
        // has written.
        StartCatalog();
        mPlayer = mSim->AddPlayer(3, 0);
        mCreature = mOwner->Create(10.0f, 0.0f, 0.0f);
        // The grid and drop code reach the creature through this handle, so it must be set before
        // any of them runs.
        mPlayer->mCurrentCreatureId = mCreature->mHandle;
        // Level 9 opens all nine slots; tests that need locked slots lower it themselves.
        mPlayer->SetCrystalUnlockLevel(9);
    }
    OV::tarnCrystal* Crystals() { return reinterpret_cast<OV::tarnCrystal*>(mPlayer->mCrystals); }
    // Writes the slot directly: no message is sent and no line is recomputed, so a test calls
    // RecomputeCrystalGrid itself when it needs the bonuses.
    void Put(uint32_t slot, const char* noun, uint16_t level)
    {
        Crystals()[slot].mTarnCrystal_crystalNoun.SetOffset(OV::AssetCatalog::SlotOf(Asset(noun)));
        Crystals()[slot].mTarnCrystal_level = level;
    }
    // Builds a 104-byte drag record: source slot at byte 0, action at 4, x at 8, y at 12 and
    // destination slot at 20, with the rest zero. Action 0 drops at the creature, 1 drops toward
    // the point (x, y), and 2 moves or swaps within the grid.
    std::vector<uint8_t> Drag(uint32_t source, uint32_t action, float x, float y, uint32_t destination)
    {
        std::vector<uint8_t> record(104, 0);
        std::memcpy(record.data(), &source, 4);
        std::memcpy(record.data() + 4, &action, 4);
        std::memcpy(record.data() + 8, &x, 4);
        std::memcpy(record.data() + 12, &y, 4);
        std::memcpy(record.data() + 20, &destination, 4);
        return record;
    }
    void ApplyDrag(const std::vector<uint8_t>& record) { ApplyCrystalDrag(*mPlayer, record.data(), record.size()); }
    // The objects made after the creature.
    std::vector<std::string> Made() const
    {
        std::vector<std::string> made;
        for (const std::string& line : mOwner->mLog)
            if (line.rfind("create ", 0) != 0 || line != "create " + std::to_string(mCreature->mHandle))
                made.push_back(line);
        return made;
    }

    cSimPlayer* mPlayer = nullptr;
    cGameObject* mCreature = nullptr;
};

class ServerCrystalDropTest : public CrystalDropTest
{
protected:
    void SetUp() override
    {
        // Must be cleared before the base SetUp, which builds the simulator in the mode this flag
        // gives.
        mClientMode = false;
        CrystalDropTest::SetUp();
    }
};

TEST_F(ServerCrystalDropTest, EveryCrystalAppliesItsModifierAndCrystalsInLinesGetTheBonus)
{
    // Row 0 is red, wild, red; slot 4 (wild) only lies in row 1 and column 1, both incomplete.
    Put(0, "Red.Noun", 21);
    Put(1, "Wild.Noun", 14);
    Put(2, "Red.Noun", 11);
    Put(4, "Wild.Noun", 22);
    RecomputeCrystalGrid(*mPlayer);
    const std::string c = SimTest::Hex(mCreature->mHandle);
    const std::vector<std::string> first = {
        "start " + SimTest::Hex(kRedModifier) + " " + c + " " + c + " level 21", "raise 0x00004000 " + c + " 0x00000100 0.5",
        "start " + SimTest::Hex(kWildModifier) + " " + c + " " + c + " level 14", "raise 0x00004000 " + c + " 0x00000101 0.5",
        "start " + SimTest::Hex(kRedModifier) + " " + c + " " + c + " level 11", "raise 0x00004000 " + c + " 0x00000102 0.5",
        "start " + SimTest::Hex(kWildModifier) + " " + c + " " + c + " level 22"};
    // The log runs in slot order, each start followed by the raise for that crystal. The raise is
    // 0.5 for one complete line, the tuning's threeInARowBonusPercent; slot 4 has no line and
    // therefore no raise.
    EXPECT_EQ(mAbilities.mLog, first);
    // Instance handles count up from 0x100 in start order, so the fourth start, for slot 4, got
    // 0x103.
    EXPECT_EQ(mPlayer->GetCrystalModifierHandle(4), 0x103u);

    // Completing column 1 (wild, wild, red) gives slot 1 two lines and slot 4 one; the old
    // modifiers end first.
    Put(7, "Red.Noun", 12);
    // Leaves only the second recompute in the log: entries 0 to 3 are the ends of the four old
    // instances, and the new starts follow from entry 4.
    mAbilities.mLog.clear();
    RecomputeCrystalGrid(*mPlayer);
    ASSERT_GE(mAbilities.mLog.size(), 4u);
    EXPECT_EQ(mAbilities.mLog[0], "end instance 0x00000100");
    EXPECT_EQ(mAbilities.mLog[3], "end instance 0x00000103");
    EXPECT_EQ(mAbilities.mLog[6], "start " + SimTest::Hex(kWildModifier) + " " + c + " " + c + " level 14");
    // Slot 0 took handle 0x104, so slot 1 has 0x105. It lies in row 0 and column 1, both complete,
    // so its raise is 2 * 0.5 = 1.
    EXPECT_EQ(mAbilities.mLog[7], "raise 0x00004000 " + c + " 0x00000105 1");
}

// Same row 0 as in the server test, but in client mode: the line is still found, while starting
// modifiers is left to the server.
TEST_F(CrystalDropTest, AClientSetsTheLineFlagsButAppliesNoModifiers)
{
    Put(0, "Red.Noun", 21);
    Put(1, "Wild.Noun", 14);
    Put(2, "Red.Noun", 11);
    RecomputeCrystalGrid(*mPlayer);
    EXPECT_TRUE(mPlayer->mCrystalBonuses[0]);
    EXPECT_TRUE(mAbilities.mLog.empty());
}

TEST_F(CrystalDropTest, PickingUpFillsTheFirstFreeSlotAndTellsThePlayer)
{
    // Level 5 opens slots 0 to 3 and 6. With the first four filled below, the first free slot is
    // 6, although 4 and 5 are empty too.
    mPlayer->SetCrystalUnlockLevel(5);
    for (uint32_t slot : {0u, 1u, 2u, 3u})
        Put(slot, "Red.Noun", 11);
    Gameplay::cObjectCreateRequest request;
    request.mNoun = Asset("Wild.Noun");
    cGameObject* pickup = mOwner->CreateObject(request);
    ASSERT_NE(pickup, nullptr);
    Loot(*pickup).mCrystalLevel = 23;
    // Kept apart from the pointer because placing the crystal destroys the pickup, after which
    // pickup must not be read.
    const uint32_t handle = pickup->mHandle;
    PlaceCrystal(*mPlayer, handle);

    EXPECT_EQ(mOwner->FindObject(handle), nullptr);
    EXPECT_EQ(Crystals()[6].mTarnCrystal_crystalNoun.Offset(), OV::AssetCatalog::SlotOf(Asset("Wild.Noun")));
    // The level comes from the pickup's loot data, not from its noun.
    EXPECT_EQ(Crystals()[6].mTarnCrystal_level, 23);
    ASSERT_EQ(mSender.mMessages.size(), 1u);
    const std::vector<uint8_t>& m = mSender.mMessages[0];
    ASSERT_EQ(m.size(), 29u);
    EXPECT_EQ(mSender.mPlayers[0], 3);
    EXPECT_EQ(mSender.mIds[0], 67u);
    // Byte 0 is the kind of answer: 0 for a pickup, 2 for a drag that worked and 3 for one that
    // failed.
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(MessageU32(m, 1), 6u);
    EXPECT_EQ(MessageU32(m, 5), 0x75f1d43du); // FNV-1 of "wild.noun"
    EXPECT_EQ(MessageU32(m, 13), 1u);         // wild
    EXPECT_EQ(MessageU32(m, 17), 23u);

    // A pickup that is gone or has no loot data places nothing.
    request.mNoun = Asset("NoLootBlue.Noun");
    cGameObject* bare = mOwner->CreateObject(request);
    // Opens slot 4, so there is room in the grid and the two refusals below can only come from the
    // pickups themselves.
    mPlayer->SetCrystalUnlockLevel(9);
    PlaceCrystal(*mPlayer, bare->mHandle);
    // The handle of the pickup already consumed above, which no longer names an object.
    PlaceCrystal(*mPlayer, handle);
    EXPECT_TRUE(Crystals()[4].mTarnCrystal_crystalNoun.IsNull());
    EXPECT_NE(mOwner->FindObject(bare->mHandle), nullptr);
    EXPECT_EQ(mSender.mMessages.size(), 1u);
    mPlayer->SetCrystalUnlockLevel(5);
    request.mNoun = Asset("Wild.Noun");

    // The grid is full now: a second pickup stays where it is.
    cGameObject* second = mOwner->CreateObject(request);
    // With level 5 again, slots 0 to 3 and 6 are all taken, so no slot is available.
    PlaceCrystal(*mPlayer, second->mHandle);
    EXPECT_NE(mOwner->FindObject(second->mHandle), nullptr);
    EXPECT_EQ(mSender.mMessages.size(), 1u);
}

TEST_F(CrystalDropTest, DroppingAtTheCreatureLobsTheCrystalIntoTheRingAroundIt)
{
    mOwner->mFootprints[mCreature->mHandle] = 2.0f;
    Put(5, "Red.Noun", 21);
    // Action 0 ignores the destination: the record says 8, but the answer carries 0xFFFFFFFF
    // there.
    ApplyDrag(Drag(5, 0, 0.0f, 0.0f, 8));
    EXPECT_TRUE(Crystals()[5].mTarnCrystal_crystalNoun.IsNull());
    // The ring runs from 1 to 3 units beyond the footprint, around the creature's place.
    EXPECT_EQ(mNeighbours.mNavigation.mLog.back(), "ring 10 0 3..5");
    // The first entry is the creature's own creation and the last is the lob.
    ASSERT_EQ(mOwner->mLog.size(), 3u);
    const std::string lob = mOwner->mLog.back();
    // Skips the four-character prefix and the handle, leaving the target and two lob values. The
    // target x of 14 is 4 from the creature's 10, inside the ring of 3 to 5.
    EXPECT_EQ(lob.substr(lob.find(' ', 4)), " 14 0 0 2.5 0.5");
    cGameObject* crystal = mOwner->FindObject(uint32_t(std::stoul(lob.substr(4))));
    ASSERT_NE(crystal, nullptr);
    // The object starts at the creature's place; only the lob carries it to the target.
    EXPECT_EQ(crystal->mPosition.x, 10.0f);
    EXPECT_EQ(Loot(*crystal).mCrystalLevel, 21);
    ASSERT_EQ(mSender.mMessages.size(), 1u);
    EXPECT_EQ(mSender.mMessages[0][0], 2);
    EXPECT_EQ(MessageU32(mSender.mMessages[0], 21), 5u);
    EXPECT_EQ(MessageU32(mSender.mMessages[0], 25), 0xFFFFFFFFu);
}

TEST_F(CrystalDropTest, DroppingTowardAPointGoesAtLeastThreeBeyondTheFootprint)
{
    mOwner->mFootprints[mCreature->mHandle] = 1.0f;
    // Both points lie straight along y from the creature at (10, 0), so the y in the expected ray
    // and lob is the distance itself. The direction is kept and only a distance below footprint +
    // 3 is raised.
    const struct
    {
        float x, y;
        const char* ray;
        const char* lob;
    } cases[] = {
        {10.0f, 2.0f, "ray 10 0 -> 4", " 10 4 0 2.5 0.5"},  // 2 away: 1 + 3 instead
        {10.0f, -9.0f, "ray 10 0 -> 9", " 10 -9 0 2.5 0.5"}, // farther than that: the point
    };
    for (const auto& c : cases) {
        // A successful drop empties slot 0, so each case needs a fresh crystal.
        Put(0, "Red.Noun", 11);
        mSender.mMessages.clear();
        ApplyDrag(Drag(0, 1, c.x, c.y, 7));
        EXPECT_EQ(mNeighbours.mNavigation.mLog.back(), c.ray);
        const std::string lob = mOwner->mLog.back();
        EXPECT_EQ(lob.substr(lob.find(' ', 4)), c.lob);
        ASSERT_EQ(mSender.mMessages.size(), 1u);
        EXPECT_EQ(mSender.mMessages[0][0], 2);
        // Unlike a drop at the creature, action 1 echoes the destination slot from the record.
        EXPECT_EQ(MessageU32(mSender.mMessages[0], 25), 7u) << "the record's destination field";
    }
}

TEST_F(CrystalDropTest, ADropTowardAPointThatIsNoNumberIsRefused)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Covers NaN and both infinities, with the bad value in x or in y; one such coordinate is
    // enough to refuse the drop.
    const std::array<float, 2> points[] = {{nan, 0.0f}, {0.0f, inf}, {-inf, 0.0f}};
    for (const auto& point : points) {
        Put(3, "Red.Noun", 11);
        mSender.mMessages.clear();
        ApplyDrag(Drag(3, 1, point[0], point[1], 7));
        // The crystal must survive a refusal, so the slot is not emptied before the point has been
        // checked.
        EXPECT_EQ(Crystals()[3].mTarnCrystal_level, 11);
        ASSERT_EQ(mSender.mMessages.size(), 1u);
        EXPECT_EQ(mSender.mMessages[0][0], 3);
    }
    EXPECT_EQ(mOwner->mLog.size(), 1u) << "nothing spawned";
}

TEST_F(CrystalDropTest, ACrystalThatCannotBeSpawnedStaysInItsSlot)
{
    // An object is made for this noun but has no loot data to hold the level, so the drop is
    // undone: the object is destroyed, the slot keeps its crystal and the answer is failure.
    Put(2, "NoLootBlue.Noun", 13);
    ApplyDrag(Drag(2, 0, 0.0f, 0.0f, 0));
    EXPECT_EQ(Crystals()[2].mTarnCrystal_level, 13);
    EXPECT_FALSE(Crystals()[2].mTarnCrystal_crystalNoun.IsNull());
    ASSERT_EQ(mSender.mMessages.size(), 1u);
    EXPECT_EQ(mSender.mMessages[0][0], 3);
    EXPECT_EQ(MessageU32(mSender.mMessages[0], 21), 2u);
    // The object made for it is gone again.
    ASSERT_EQ(mOwner->mDestroyed.size(), 1u);
    EXPECT_EQ(mOwner->FindObject(mOwner->mDestroyed[0]), nullptr);
}

TEST_F(CrystalDropTest, ADefeatedEnemyDropsARolledCrystal)
{
    cGameObject* enemy = mOwner->Create(-4.0f, 0.0f, 0.0f);
    // Chance 500 is a 100 percent drop; level 8 is band 2, step 4, plus the offset 2.
    const uint32_t handle = DropRandomCrystal(8, 500, enemy->mHandle, mCreature->mHandle);
    cGameObject* crystal = mOwner->FindObject(handle);
    ASSERT_NE(crystal, nullptr);
    EXPECT_EQ(crystal->mNoun, Asset("Red.Noun"));
    // Level 8 gives 24, and the offset 2 makes it 26, which lies in the red crystal's range of 11
    // to 30.
    EXPECT_EQ(Loot(*crystal).mCrystalLevel, 26);
    EXPECT_EQ(crystal->mPosition.x, -4.0f);
    // No footprint was set for the enemy, so the ring is the bare 1 to 3 around its place.
    EXPECT_EQ(mNeighbours.mNavigation.mLog.back(), "ring -4 0 1..3");
    // A return of 0 means nothing was dropped. Chance 500 would be certain, so only the level can
    // be the reason here.
    EXPECT_EQ(DropRandomCrystal(1, 500, enemy->mHandle, mCreature->mHandle), 0u) << "levels below 2";
    EXPECT_EQ(DropRandomCrystal(8, 0, enemy->mHandle, mCreature->mHandle), 0u) << "chance 0";
}

} // namespace

/*
 * Checks a player's record in the simulator: its three-creature deck, abilities, health and mana,
 * deployment, overdrive, crystals and place in the player list. The fixture links each deck entry
 * through a noun asset to a player class whose ability ids encode class and slot, so an expected
 * result can be computed. FillDeck writes the stored values of the deck, and Deploy then adds a
 * live object with different values, which shows whether a method reads the stored or the live
 * side. Tests that deploy call FillDeck first. The simulator is destroyed before the assets that
 * its players refer to.
 */
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/core/tests/SimFixture.h"
#include "simulator/core/tests/support/TestAssets.h"

#include <cstring>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

namespace {

// Ability ids of class c: basic 0x100 + c, passive 0x200 + c, special 1 to 3 0x300, 0x400, 0x500 + c.
uint32_t AbilityOf(int32_t creatureClass, int32_t slot)
{
    // Slot 4 of class 2 gives 0x100 x 5 + 2 = 0x502. The class stays in the low byte, so no two
    // pairs used here share an id.
    return uint32_t(0x100 * (slot + 1) + creatureClass);
}

class SimPlayerTest : public SimFixture
{
protected:
    void SetUp() override
    {
        // The base set-up creates mSim, which AddPlayer below needs.
        SimFixture::SetUp();
        for (int32_t c = 0; c < 3; ++c) {
            OV::PlayerClass& cls = mClasses[c];
            cls.mCreatureType = 40 + c;
            cls.mBasicAbilityKey.mInstance = AbilityOf(c, 0);
            cls.mPassiveAbilityKey.mInstance = AbilityOf(c, 1);
            cls.mSpecialAbility1Key.mInstance = AbilityOf(c, 2);
            cls.mSpecialAbility2Key.mInstance = AbilityOf(c, 3);
            cls.mSpecialAbility3Key.mInstance = AbilityOf(c, 4);
            const std::string name = "Creature" + std::to_string(c);
            mClassAssets[c] = SimTest::NewTestAsset((name + ".PlayerClass").c_str(), &cls);
            // The noun refers to its class through an asset slot, so the class asset has to be
            // made before this line. An ability lookup goes from deck entry to noun to class.
            mNouns[c].mPlayerClassData = OV::AssetSlot(SimTest::SlotOf(mClassAssets[c]));
            mNounAssets[c] = SimTest::NewTestAsset((name + ".Noun").c_str(), &mNouns[c]);
        }
        mPlayer = mSim->AddPlayer(0, 0);
    }
    void TearDown() override
    {
        // The simulator goes before the assets, because the players' deck entries still hold slots
        // made from them.
        SimFixture::TearDown();
        for (int32_t c = 0; c < 3; ++c) {
            SimTest::FreeTestAsset(mNounAssets[c]);
            SimTest::FreeTestAsset(mClassAssets[c]);
        }
    }

    // Deck slot d holds creature class d with health hp of 100 and mana 30 of 60.
    void FillDeck(float hp0, float hp1, float hp2)
    {
        // Changes the noun, health and mana of the entries and nothing else; ability ranks,
        // cooldowns and the current deck index keep their values, so a test can set those before
        // or after.
        const float hp[3] = {hp0, hp1, hp2};
        for (int32_t d = 0; d < 3; ++d) {
            OV::tarnCharacter& character = mPlayer->mCharacters[d];
            character.mStaticData_nounDef = OV::AssetSlot(SimTest::SlotOf(mNounAssets[d]));
            character.mMaxHealthPoints = 100.0f;
            character.mHealthPoints = hp[d];
            character.mMaxManaPoints = 60.0f;
            character.mManaPoints = 30.0f;
        }
    }

    // Deploys deck d as a live object with combatant and attribute data.
    cGameObject* Deploy(int32_t d, float hitPoints)
    {
        // Puts the deployed state together by hand, without the player's own deploy path, so a
        // test can choose the live health freely.
        cGameObject* object = mOwner->Create();
        // These two fields tie the object to its player. UndeployCreature does nothing for an
        // object that is not player-controlled.
        object->mbPlayerControlled = true;
        object->mPlayerIdx = mPlayer->mPlayerIndex;
        auto* combat = cComponentPool::In(mSim->GetComponentStorage(), kCombatantDataTypeId);
        auto* attributes = cComponentPool::In(mSim->GetComponentStorage(), kAttributeDataTypeId);
        // Taken straight from the component pools; the result is used without a null check, so a
        // pool must have a free record.
        object->mCombatantData = static_cast<OV::cCombatantData*>(combat->Alloc());
        object->mCombatantData->mHitPoints = hitPoints;
        object->mCombatantData->mManaPoints = 10.0f;
        object->mAttributeData = static_cast<cAttributeData*>(attributes->Alloc());
        // The live maxima, 200 and 80, differ from the stored 100 and 60, so a result shows which
        // of them was used.
        object->mAttributeData->mCachedAttributeValues[cAttributeData::kMaxHealth] = 200.0f;
        object->mAttributeData->mCachedAttributeValues[cAttributeData::kMaxMana] = 80.0f;
        // Index and handle belong together: the index names the deck entry and the handle leads to
        // its live object. Setting one alone would describe a creature that is half deployed.
        mPlayer->mCurrentDeckIndex = d;
        mPlayer->mCurrentCreatureId = object->mHandle;
        return object;
    }

    // The assets point into these arrays, which live as long as the fixture and so outlast the
    // assets freed in TearDown.
    OV::PlayerClass mClasses[3]{};
    OV::Noun mNouns[3]{};
    OV::cAsset* mClassAssets[3] = {};
    OV::cAsset* mNounAssets[3] = {};
    cSimPlayer* mPlayer = nullptr;
};

} // namespace

TEST_F(SimPlayerTest, AFreshPlayer)
{
    cSimPlayer* player = mSim->AddPlayer(4, 0);
    EXPECT_EQ(player->mPlayerIndex, 4);
    EXPECT_EQ(player->mTeam, 255);
    EXPECT_EQ(player->mCurrentDeckIndex, -1);
    EXPECT_EQ(player->mQueuedDeckIndex, -1);
    // Both limits are the first locked index. With nine ability slots and three deck entries, 9
    // and 3 mean that nothing is locked.
    EXPECT_EQ(player->mLockedAbilityMin, 9u);
    EXPECT_EQ(player->mLockedDeckIndexMin, 3u);
    for (int32_t slot = 0; slot < 9; ++slot)
        EXPECT_TRUE(player->GetAbilitySlotState(slot)) << slot;
    for (int32_t deck = 0; deck < 3; ++deck) {
        // The deck has no creatures yet, so the state need not be deployable; the check is that it
        // is not a lock.
        EXPECT_NE(player->GetDeployState(deck), cSimPlayer::kDeployLocked) << deck;
        EXPECT_EQ(player->mCharacters[deck].mAbilityRanks[8], 1u);
    }
    EXPECT_EQ(player->GetEnergyPoints(), 20.0f);
    EXPECT_FLOAT_EQ(player->GetEnergyRate(), 3.3f);
    // The factor is random, so the test fixes its range, from 1 up to but not including 2, and no
    // exact value.
    EXPECT_GE(player->GetRandomFactor(), 1.0f);
    EXPECT_LT(player->GetRandomFactor(), 2.0f);
    EXPECT_EQ(player->GetFactor(2), 1.0f);
    EXPECT_FALSE(player->HasUnlimitedVitals());
    // The argument becomes the ability rank of the deck entries, where the newly added player had
    // rank 1.
    player->Reset(2);
    EXPECT_EQ(player->mCharacters[1].mAbilityRanks[0], 2u);
    EXPECT_EQ(mSim->AddPlayer(4, 0), player) << "adding again finds the record";
}

// A deck entry holds a creature by its noun (a creature of the game's data) or its shared asset.
TEST_F(SimPlayerTest, ADeckEntryHoldsACreatureByItsNounOrItsSharedAsset)
{
    cSimPlayer* player = mSim->AddPlayer(4, 0);
    EXPECT_EQ(player->CountDeckCreatures(), 0);
    player->mCharacters[0].mStaticData_nounDef = OV::AssetSlot(SimTest::SlotOf(mNounAssets[0]));
    // Entry 2 gets an asset id and no noun, which is enough to count as a creature.
    player->mCharacters[2].mStaticData_assetID = 0x0000000500000001ull;
    EXPECT_TRUE(player->HasDeckCreature(0));
    EXPECT_FALSE(player->HasDeckCreature(1));
    EXPECT_TRUE(player->HasDeckCreature(2));
    EXPECT_FALSE(player->HasDeckCreature(-1)) << "the current deck is no entry";
    EXPECT_FALSE(player->HasDeckCreature(3));
    EXPECT_EQ(player->CountDeckCreatures(), 2);
}

TEST_F(SimPlayerTest, OwnMembersLeaveTheReflectedFieldsAlone)
{
    // Writes the plain fields first, then extreme values through the setters, then reads the
    // fields again. If a setter's storage overlapped a field, the negative floats and all-ones
    // words would show up in it.
    mPlayer->mEnergyPoints = 7.0f;
    mPlayer->mbIsCharged = true;
    mPlayer->mCrystalBonuses[7] = true;
    mPlayer->mLockCamera = true;
    mPlayer->mLockedDeckIndexMin = 2;
    mPlayer->SetEnergyRate(-1.0f);
    mPlayer->SetUnlimitedVitals(true);
    for (int32_t slot = 0; slot < 9; ++slot)
        mPlayer->SetCrystalModifierHandle(slot, 0xFFFFFFFFu);
    mPlayer->SetValue(1, -2.0f);
    mPlayer->SetCounter(1, 0xFFFFFFFFu);
    EXPECT_EQ(mPlayer->mEnergyPoints, 7.0f);
    EXPECT_TRUE(mPlayer->mbIsCharged);
    EXPECT_TRUE(mPlayer->mCrystalBonuses[7]);
    EXPECT_TRUE(mPlayer->mLockCamera);
    EXPECT_EQ(mPlayer->mLockedDeckIndexMin, 2u);
    EXPECT_EQ(mPlayer->GetCrystalModifierHandle(8), 0xFFFFFFFFu);
    // Slot 9 is one past the last; reading it gives zero and not whatever lies behind the array.
    EXPECT_EQ(mPlayer->GetCrystalModifierHandle(9), 0u);
}

TEST_F(SimPlayerTest, AbilityIdsOfSlots)
{
    FillDeck(100, 100, 100);
    mPlayer->mCurrentDeckIndex = 2;
    struct Case
    {
        int32_t mSlot, mDeck;
        uint32_t mId;
    };
    // Slots 0 to 4 come from the creature in the given deck entry, where -1 stands for the
    // deployed one, here entry 2. Slots 6 to 8 ignore that entry and give the third special
    // ability of deck creature slot - 6, so slot 8 with deck 0 gives 0x502. Slot 5 has no ability,
    // nor has a slot or deck outside the range.
    const Case cases[] = {
        {7, -1, AbilityOf(1, 4)}, // deck creature 1's specialAbility3, whoever is deployed
        {6, -1, AbilityOf(0, 4)}, {8, 0, AbilityOf(2, 4)},  {0, -1, AbilityOf(2, 0)},
        {1, 0, AbilityOf(0, 1)},  {3, 1, AbilityOf(1, 3)},  {5, 0, kNoAbilityId},
        {9, 0, kNoAbilityId},     {-1, 0, kNoAbilityId},    {0, 3, kNoAbilityId},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mPlayer->GetCreatureAbilityId(c.mSlot, c.mDeck), c.mId) << c.mSlot << "/" << c.mDeck;
    mPlayer->mCurrentDeckIndex = -1;
    // With nobody deployed, deck -1 gives no ability even for slot 7, which otherwise does not
    // depend on the deployed creature.
    EXPECT_EQ(mPlayer->GetCreatureAbilityId(7, -1), kNoAbilityId);
    mPlayer->mCharacters[0].mStaticData_nounDef = OV::AssetSlot();
    // An entry without a noun has no class to read, so the lookup ends in kNoAbilityId.
    EXPECT_EQ(mPlayer->GetCreatureAbilityId(0, 0), kNoAbilityId);
    EXPECT_EQ(mPlayer->GetDeckCreatureType(1), 41u);
}

TEST_F(SimPlayerTest, AbilitySlotsAndRanks)
{
    FillDeck(100, 100, 100);
    // Ranks 10 to 18 name their own slot, so a rank read from the wrong slot is visible.
    for (uint32_t i = 0; i < 9; ++i)
        mPlayer->mCharacters[0].mAbilityRanks[i] = 10 + i;
    struct SlotCase
    {
        uint32_t mId;
        int32_t mSlot;
    };
    // The lookup in the other direction, from id to slot. Creature 0's third special ability fits
    // slots 4 and 6, and slot 4 wins for its own deck entry. Other creatures can be found through
    // their third special ability alone, so class 1's basic ability gives -1.
    const SlotCase slots[] = {
        {AbilityOf(0, 1), 1}, {AbilityOf(0, 4), 4}, {AbilityOf(2, 4), 8}, {AbilityOf(1, 4), 7},
        {AbilityOf(1, 0), -1}, {0xDEADu, -1},
    };
    for (const SlotCase& c : slots)
        EXPECT_EQ(mPlayer->FindAbilitySlot(c.mId, 0), c.mSlot) << std::hex << c.mId;
    struct RankCase
    {
        int32_t mSlot, mDeck;
        uint32_t mRank;
    };
    // A slot or deck out of range has rank zero. Deck -1 is tried here with nobody deployed.
    const RankCase ranks[] = {{8, 0, 18}, {0, 0, 10}, {9, 0, 0}, {-1, 0, 0}, {100, 0, 0}, {2, 3, 0}, {2, -1, 0}};
    for (const RankCase& c : ranks)
        EXPECT_EQ(mPlayer->GetAbilityRank(c.mSlot, c.mDeck), c.mRank) << c.mSlot << "/" << c.mDeck;
    // Id 0x502 is found in slot 8, whose rank is 10 + 8 = 18. An id without a slot gives rank
    // zero.
    EXPECT_EQ(mPlayer->GetAbilityRankById(AbilityOf(2, 4), 0), 18u);
    EXPECT_EQ(mPlayer->GetAbilityRankById(0xDEADu, 0), 0u);
}

TEST_F(SimPlayerTest, AbilitySlotState)
{
    struct Case
    {
        uint32_t mUnlocked;
        int32_t mDeck, mSlot;
        bool mUsable;
    };
    // A slot below the limit is usable. Slot 6 + deck, the deployed creature's own place among 6
    // to 8, follows slot 4 instead: with limit 5 and deck 2, slot 8 is usable because 4 < 5, while
    // 6 and 7 are not; with limit 4, slot 8 is locked as well. Slot 9 does not exist and is
    // refused even when the limit is 9.
    const Case cases[] = {
        {5, 2, 8, true}, {5, 2, 6, false}, {5, 2, 7, false}, {5, 2, 4, true}, {5, 2, 5, false},
        {5, 0, 6, true}, {5, 1, 7, true},  {9, -1, 8, true}, {9, -1, 9, false}, {4, 2, 8, false},
    };
    for (const Case& c : cases) {
        mPlayer->mLockedAbilityMin = c.mUnlocked;
        mPlayer->mCurrentDeckIndex = c.mDeck;
        EXPECT_EQ(mPlayer->GetAbilitySlotState(c.mSlot), c.mUsable) << c.mUnlocked << "/" << c.mDeck << "/" << c.mSlot;
    }
}

TEST_F(SimPlayerTest, StoredHealthOfDeadAndLivingCreatures)
{
    struct Case
    {
        float mStored, mValue;
        bool mRevive;
        float mResult;
    };
    // A stored value of zero means dead, and a plain store leaves it so; the revive flag lifts
    // that. Values are clamped to the range from zero to the maximum: 150 becomes 100 and -5
    // becomes 0.
    const Case cases[] = {
        {0, 50, false, 0},  {0, 50, true, 50},   {10, 150, false, 100},
        {10, -5, false, 0}, {10, 60, false, 60},
    };
    FillDeck(0, 0, 0);
    for (const Case& c : cases) {
        mPlayer->mCharacters[1].mHealthPoints = c.mStored;
        mPlayer->SetStoredHealth(c.mValue, 1, c.mRevive);
        EXPECT_EQ(mPlayer->mCharacters[1].mHealthPoints, c.mResult) << c.mStored << " " << c.mValue;
    }
    mPlayer->SetStoredHealth(50, 3, true); // outside the deck: nothing
    mPlayer->SetUnlimitedVitals(true);
    mPlayer->mCharacters[1].mHealthPoints = 0;
    // With unlimited vitals the value 5 is ignored and the maximum stored, even for a dead
    // creature and without the revive flag.
    mPlayer->SetStoredHealth(5, 1, false);
    EXPECT_EQ(mPlayer->mCharacters[1].mHealthPoints, 100.0f);
}

TEST_F(SimPlayerTest, HealDeckScalesByTheLivingCount)
{
    // One living creature: factor 2; 100 x 0.1 x 2 = 20.
    FillDeck(10, 0, 0);
    EXPECT_FLOAT_EQ(mPlayer->HealDeck(0.1f, false), 20.0f);
    EXPECT_FLOAT_EQ(mPlayer->mCharacters[0].mHealthPoints, 30.0f);
    EXPECT_EQ(mPlayer->mCharacters[1].mHealthPoints, 0.0f);
    // Two living: factor 1.25; 100 x 0.1 x 1.25 = 12.5 each.
    FillDeck(10, 50, 0);
    EXPECT_FLOAT_EQ(mPlayer->HealDeck(0.1f, false), 12.5f);
    EXPECT_FLOAT_EQ(mPlayer->mCharacters[1].mHealthPoints, 62.5f);
    // Revive: the dead get it too; the largest gain is reported.
    FillDeck(95, 90, 0);
    // The factor comes from the two creatures alive before the call, so each may gain 100 x 0.2 x
    // 1.25 = 25. The first two reach their maximum after 5 and 10, and the revived one gains the
    // full 25, which is returned.
    EXPECT_FLOAT_EQ(mPlayer->HealDeck(0.2f, true), 25.0f); // factor 1.25: 25 for the dead one
    EXPECT_FLOAT_EQ(mPlayer->mCharacters[0].mHealthPoints, 100.0f);
}

TEST_F(SimPlayerTest, TheDeployedCreatureHealsLive)
{
    // The stored 100 would leave nothing to heal; the 40 given to Deploy must be used in its
    // place.
    FillDeck(100, 0, 0);
    cGameObject* creature = Deploy(0, 40);
    // Living: the deployed one (live 40) only; factor 2; live maximum 200: 200 x 0.1 x 2 = 40.
    EXPECT_EQ(mPlayer->CountLivingDeckCreatures(), 1);
    EXPECT_FLOAT_EQ(mPlayer->HealDeck(0.1f, false), 40.0f);
    EXPECT_FLOAT_EQ(creature->mCombatantData->mHitPoints, 80.0f);
    EXPECT_EQ(mPlayer->mCharacters[0].mHealthPoints, 100.0f) << "stored value untouched";
    // Returns the amount gained, 80 - 10 = 70, and not the new value. The factor for one living
    // creature doubles the 0.5.
    EXPECT_FLOAT_EQ(mPlayer->RestoreDeckMana(0.5f), 70.0f); // 10 + 80 x 1.0 capped at 80
    // The deployed entry takes its maximum from the live attributes, the others from the stored
    // character.
    EXPECT_FLOAT_EQ(mPlayer->GetDeckCreatureMaxMana(0), 80.0f);
    EXPECT_FLOAT_EQ(mPlayer->GetDeckCreatureMaxMana(1), 60.0f);
}

TEST_F(SimPlayerTest, AnObserverCarriesTheNotCountedFlag)
{
    EXPECT_FALSE(mPlayer->IsObserving());
    // Further bits are set, so the observer bit has to be tested by mask and not by comparing the
    // whole status.
    mPlayer->mStatus = 0x40 | 0x04; // observer, ready
    EXPECT_TRUE(mPlayer->IsObserving());
    mPlayer->mStatus = 0x20 | 0x04; // a downed creature is no observer
    EXPECT_FALSE(mPlayer->IsObserving());
}

TEST_F(SimPlayerTest, ReviveDeck)
{
    FillDeck(50, 0, 0);
    // Unlike HealDeck, the amount is not scaled by the living count: 100 x 0.3 = 30, although one
    // living creature would double it there.
    EXPECT_FLOAT_EQ(mPlayer->ReviveDeck(0.3f, true, true), 30.0f);
    EXPECT_FLOAT_EQ(mPlayer->mCharacters[1].mHealthPoints, 30.0f);
    EXPECT_EQ(mPlayer->mCharacters[2].mHealthPoints, 0.0f) << "first only";
    EXPECT_FLOAT_EQ(mPlayer->ReviveDeck(0.6f, false, false), 60.0f);
    // The living share in this call: 50 + 60 is capped at 100. The dead third creature goes from 0
    // to 60, and the largest gain, 60, is returned.
    EXPECT_EQ(mPlayer->mCharacters[0].mHealthPoints, 100.0f);
    EXPECT_FLOAT_EQ(mPlayer->mCharacters[2].mHealthPoints, 60.0f);
}

TEST_F(SimPlayerTest, PlayersFlaggedNotCountedAreSkipped)
{
    mSim->AddPlayer(3, 0)->mStatus = cSimPlayer::kStatusNotCounted;
    mSim->AddPlayer(1, 0);
    // The flags of the two functions point opposite ways: true makes CountPlayers include flagged
    // players, while true makes ListPlayerIndices leave them out. Without a simulator the count is
    // 1, not 0.
    EXPECT_EQ(cGameSimulator::CountPlayers(mSim, false), 2u); // 0 and 1
    EXPECT_EQ(cGameSimulator::CountPlayers(mSim, true), 3u);
    EXPECT_EQ(cGameSimulator::CountPlayers(nullptr, true), 1u);
    uint8_t buffer[32] = {};
    ASSERT_EQ(mSim->ListPlayerIndices(buffer, 32, true), 2u);
    // Player 3 was added before player 1, yet the indices come out in ascending order.
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 1);
    EXPECT_EQ(mSim->ListPlayerIndices(buffer, 32, false), 3u);
    EXPECT_EQ(buffer[2], 3);
    mSim->RemovePlayer(1);
    EXPECT_EQ(mSim->FindPlayer(1), nullptr);
    // Player 1 is gone, and players 0 and 3 remain; the flagged one counts because of the
    // argument.
    EXPECT_EQ(cGameSimulator::CountCurrentPlayers(true), 2u);
    cGameSimulator::RemoveAllPlayers(mSim);
    EXPECT_EQ(cGameSimulator::CountPlayers(mSim, true), 0u);
}

TEST_F(SimPlayerTest, ListPlayerIndicesStopsAtTheCapacity)
{
    for (uint32_t i = 0; i < 40; ++i)
        mSim->AddPlayer(uint8_t(i), 0);
    // One byte longer than the capacity passed in. The last byte keeps its mark 0xEE if the
    // function stops after 32 of the 40 players.
    uint8_t buffer[33];
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(mSim->ListPlayerIndices(buffer, 32, false), 32u);
    EXPECT_EQ(buffer[31], 31);
    EXPECT_EQ(buffer[32], 0xEE);
    EXPECT_EQ(mSim->FindPlayerByOnlineId(0), mPlayer);
}

TEST_F(SimPlayerTest, DeployStates)
{
    FillDeck(100, 100, 0);
    cGameObject* creature = Deploy(0, 40);
    EXPECT_EQ(mPlayer->GetDeployState(1), cSimPlayer::kDeployable);
    // Entry 0 is alive and unlocked, so being the current entry is what rules it out.
    EXPECT_EQ(mPlayer->GetDeployState(0), cSimPlayer::kDeployNotDeployable) << "already deployed";
    EXPECT_EQ(mPlayer->GetDeployState(2), cSimPlayer::kDeployInvalidOrDead);
    EXPECT_EQ(mPlayer->GetDeployState(3), cSimPlayer::kDeployLocked);
    EXPECT_EQ(mPlayer->GetDeployState(-1), cSimPlayer::kDeployInvalidOrDead);
    // The limit is the first locked entry, so entry 1 is now locked even though its creature could
    // otherwise be deployed.
    mPlayer->mLockedDeckIndexMin = 1;
    EXPECT_EQ(mPlayer->GetDeployState(1), cSimPlayer::kDeployLocked);
    mPlayer->mLockedDeckIndexMin = 3;

    Tick(100);
    // The cooldown field holds the simulator time at which it ends, not a remaining span. At time
    // 100 an end of 101 is still running, while an end of 100 is already over.
    mPlayer->mCharacters[1].mDeployCooldownMs = 101;
    EXPECT_EQ(mPlayer->GetDeployState(1), cSimPlayer::kDeployCoolingDown);
    mPlayer->mCharacters[1].mDeployCooldownMs = 100;
    EXPECT_EQ(mPlayer->GetDeployState(1), cSimPlayer::kDeployable);

    creature->mAttributeData->mCachedAttributeValues[cAttributeData::kSilence] = 1.0f;
    EXPECT_EQ(mPlayer->GetDeployState(1), cSimPlayer::kDeploySilenced);
    // Silence is still set, so this also fixes the order: the disabled swap is reported before the
    // silence. Both are read from the deployed creature, not from the entry asked about.
    creature->mAttributeData->mCachedAttributeValues[cAttributeData::kSwapDisabled] = 1.0f;
    EXPECT_EQ(mPlayer->GetDeployState(1), cSimPlayer::kDeploySwapDisabled);
    // No entry is left: 0 is deployed, 1 is held back by the disabled swap and 2 is dead.
    EXPECT_FALSE(mPlayer->CanDeployFromDeck());

    // The stored health of entry 0 is still 100. The state changes because the deployed entry is
    // judged by its live hit points, and death is reported before its being the current entry.
    creature->mCombatantData->mHitPoints = 0;
    EXPECT_EQ(mPlayer->GetDeployState(0), cSimPlayer::kDeployInvalidOrDead);
}

TEST_F(SimPlayerTest, UndeployStoresTheVitalsAndMarksTheObject)
{
    FillDeck(100, 100, 100);
    cGameObject* creature = Deploy(1, 40);
    mPlayer->UndeployCreature(creature->mHandle);
    // The live 40 and 10 replace the stored 100 and 30, so the creature would return with what it
    // had left.
    EXPECT_EQ(mPlayer->mCharacters[1].mHealthPoints, 40.0f);
    EXPECT_EQ(mPlayer->mCharacters[1].mManaPoints, 10.0f);
    // The object is marked and not yet destroyed, which is why the pointer can still be read here.
    EXPECT_TRUE(creature->mPendingDestroy);
    EXPECT_EQ(mPlayer->mCurrentCreatureId, 0u);
    // Not player-controlled: nothing.
    cGameObject* prop = mOwner->Create();
    mPlayer->UndeployCreature(prop->mHandle);
    EXPECT_FALSE(prop->mPendingDestroy);
}

TEST_F(SimPlayerTest, OverdriveAndCreatureDown)
{
    SimTest::cRecordingAbilityEvents events;
    mSim->SetAbilityEvents(&events);
    FillDeck(100, 100, 100);
    // Entry 2 loses its noun and so its passive ability; the log below must have no event for it.
    mPlayer->mCharacters[2].mStaticData_nounDef = OV::AssetSlot();
    mPlayer->mEnergyPoints = 99.0f;
    EXPECT_FALSE(mPlayer->CanUseOverdrive());
    mPlayer->mEnergyPoints = 100.0f;
    EXPECT_TRUE(mPlayer->CanUseOverdrive());
    mPlayer->mbLockedOverdrive = true;
    EXPECT_FALSE(mPlayer->CanUseOverdrive());
    mPlayer->mbLockedOverdrive = false;

    cGameObject* creature = Deploy(1, 40);
    const std::string h = SimTest::Hex(creature->mHandle);
    mPlayer->StartOverdrive(false);
    EXPECT_TRUE(mPlayer->GetOverdriveState());
    EXPECT_FALSE(mPlayer->CanUseOverdrive());
    // The deployed creature's own passive ends first. After an opening event come the passives of
    // deck creatures 0 and 1 in deck order, then a closing event. They all carry the handle of the
    // deployed creature, including the passive that belongs to creature 0.
    EXPECT_EQ(events.mLog, (Strings{"end " + SimTest::Hex(AbilityOf(1, 1)) + " " + h, "event 0x078e8fca " + h,
                                    "event " + SimTest::Hex(AbilityOf(0, 1)) + " " + h,
                                    "event " + SimTest::Hex(AbilityOf(1, 1)) + " " + h, "event 0x2ca33bdb " + h}));
    events.mLog.clear();
    // The limit also bounds the walk over the deck, so a huge value must not carry it past the
    // third entry. Starting with true logs four entries, one fewer than above.
    mPlayer->mLockedDeckIndexMin = 0xFFFFFFFFu; // only three deck slots exist
    mPlayer->StartOverdrive(true);
    EXPECT_EQ(events.mLog.size(), 4u);

    events.mLog.clear();
    mPlayer->NotifyCreatureDown();
    EXPECT_EQ(events.mLog, Strings{"event 0x659a387f " + h});
    mOwner->DestroyObject(creature->mHandle);
    // The player still holds the handle, but its object is gone, so the call finds no creature and
    // logs nothing.
    mPlayer->NotifyCreatureDown();
    EXPECT_EQ(events.mLog.size(), 1u);
    // The recorder is a local variable and the simulator lives on until TearDown, so the pointer
    // has to be cleared before the test returns.
    mSim->SetAbilityEvents(nullptr);
}

TEST_F(SimPlayerTest, AvatarLevelProgress)
{
    // Entry level - 1 is the experience at which a level ends. Changes the global tuning, which
    // the next SetUp resets.
    Gameplay::GetGameplayTuning().mAvatarLevelXp = {100.0f, 250.0f};
    struct Case
    {
        uint32_t mLevel;
        float mXp, mProgress;
    };
    // Progress runs from the previous level's limit to this one's: at level 2, (175 - 100) / (250
    // - 100) = 0.5. Level 1 starts at zero, so 25 / 100 = 0.25. Level 0 and a level past the table
    // give zero.
    const Case cases[] = {{2, 175, 0.5f}, {1, 25, 0.25f}, {0, 25, 0.0f}, {3, 300, 0.0f}};
    for (const Case& c : cases) {
        mPlayer->mAvatarLevel = c.mLevel;
        mPlayer->mAvatarXP = c.mXp;
        EXPECT_FLOAT_EQ(mPlayer->GetAvatarLevelProgress(), c.mProgress) << c.mLevel;
    }
    EXPECT_EQ(mPlayer->GetAvatarXP(), 300);
}

TEST_F(SimPlayerTest, CrystalSlots)
{
    auto* crystals = reinterpret_cast<OV::tarnCrystal*>(mPlayer->mCrystals);
    // A crystal slot counts as filled when it has a noun; a creature's noun asset will do for that
    // here.
    crystals[4].mTarnCrystal_crystalNoun = OV::AssetSlot(SimTest::SlotOf(mNounAssets[0]));
    const OV::tarnCrystal* slot = nullptr;
    EXPECT_TRUE(mPlayer->GetCrystalSlot(4, &slot));
    EXPECT_EQ(slot, &crystals[4]);
    // An empty slot fails in the same way as the indices on either side of the range 0 to 8.
    EXPECT_FALSE(mPlayer->GetCrystalSlot(3, &slot));
    EXPECT_FALSE(mPlayer->GetCrystalSlot(-1, &slot));
    EXPECT_FALSE(mPlayer->GetCrystalSlot(9, &slot));
}

// Attributes on the server side (computed from class data, tuning and modifiers) and on the
// client side (held as replicated).

#include "gameplay/rules/Attributes.h"

#include "data/descriptors/level/AttributeRecords.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/tests/AttributeFixture.h"
#include "simulator/core/SimPlayer.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

using namespace Gameplay;

using AttributesTest = ServerAttributeFixture;
using ClientAttributesTest = AttributeFixture;

// Adds are summed (-3 + 5 = 2), but of the flat bonuses just the largest counts, 8 and not 13. The
// smaller cap, 30, lies above the result of 28.6 and so leaves it alone.
TEST_F(AttributesTest, ModifiersStackByKind)
{
    mStats->mBaseStrength = 10.0f;
    cGameObject* grunt = SpawnGrunt();
    ASSERT_NE(grunt->mAttributeData, nullptr);
    cAttributeData& a = *grunt->mAttributeData;
    EXPECT_EQ(GetAttributeValue(a, kAttribute_Strength), 10.0f);
    const struct
    {
        uint8_t kind;
        float value;
    } modifiers[] = {{kModifierAdd, -3.0f}, {kModifierAdd, 5.0f}, {kModifierPercent, 0.5f}, {kModifierFlat, 5.0f},
                     {kModifierFlat, 8.0f}, {kModifierPercentBest, 0.1f}, {kModifierCap, 50.0f}, {kModifierCap, 30.0f}};
    for (const auto& m : modifiers)
        AddAttributeModifier(a, kAttribute_Strength, m.kind, m.value);
    EXPECT_FLOAT_EQ(GetAttributeValue(a, kAttribute_Strength), 28.6f); // ((10 + 2) x 1.5 + 8) x 1.1
    EXPECT_EQ(GetAttributeValue(a, kAttribute_Dexterity), 0.0f) << "other attributes untouched";
}

// A best-of bonus starts from zero, so a lone -3 or -50% changes nothing and 10 stays 10. With
// caps of 50 and 30 on a base of 80 the result is 30, and a modifier of kind kModifierFree is
// skipped whatever its value.
TEST_F(AttributesTest, NegativeFlatBonusesNeverApplyAndTheSmallestCapHolds)
{
    struct Case
    {
        float base;
        std::vector<std::pair<uint8_t, float>> modifiers;
        float expected;
    } cases[] = {
        {10.0f, {{kModifierFlat, -3.0f}}, 10.0f},
        {10.0f, {{kModifierPercentBest, -0.5f}}, 10.0f},
        {80.0f, {{kModifierCap, 50.0f}}, 50.0f},
        {80.0f, {{kModifierCap, 50.0f}, {kModifierCap, 30.0f}}, 30.0f},
        {10.0f, {{kModifierFree, 99.0f}}, 10.0f},
    };
    for (const Case& c : cases) {
        // The base must be in place before the spawn, because the new record computes from it. A
        // fresh grunt per case also starts without the modifiers of the case before.
        mStats->mBaseStrength = c.base;
        cGameObject* grunt = SpawnGrunt();
        for (const auto& [kind, value] : c.modifiers)
            AddAttributeModifier(*grunt->mAttributeData, kAttribute_Strength, kind, value);
        EXPECT_EQ(GetAttributeValue(*grunt->mAttributeData, kAttribute_Strength), c.expected) << c.base;
        mManager->DestroyObject(grunt->mHandle);
    }
}

// Limits belong to the attribute and not to the modifier kind: the same -0.2 gives 0 on an
// increase but stays -0.2 on strength, while a reduction of 1.4 is held to 1.
TEST_F(AttributesTest, ReductionsAreAtMostOneAndIncreasesAtLeastZero)
{
    cGameObject* grunt = SpawnGrunt();
    cAttributeData& a = *grunt->mAttributeData;
    AddAttributeModifier(a, kAttribute_DamageReduction, kModifierAdd, 1.4f);
    AddAttributeModifier(a, kAttribute_PhysicalDamageIncrease, kModifierAdd, -0.2f);
    AddAttributeModifier(a, kAttribute_Strength, kModifierAdd, -0.2f);
    EXPECT_EQ(GetAttributeValue(a, kAttribute_DamageReduction), 1.0f);
    EXPECT_EQ(GetAttributeValue(a, kAttribute_PhysicalDamageIncrease), 0.0f);
    EXPECT_FLOAT_EQ(GetAttributeValue(a, kAttribute_Strength), -0.2f) << "not clamped";
}

// AddAttributeModifier returns the slot number, which is what a caller later passes to remove the
// modifier. Slots must therefore not move: freeing slot 1 of three leaves the count at 3, and slot
// 2 still names the 4.0.
TEST_F(AttributesTest, RemovingSlots)
{
    cGameObject* grunt = SpawnGrunt();
    cAttributeData& a = *grunt->mAttributeData;
    EXPECT_EQ(AddAttributeModifier(a, kAttribute_Mind, kModifierAdd, 1.0f), 0);
    EXPECT_EQ(AddAttributeModifier(a, kAttribute_Mind, kModifierCap, 0.5f), 1);
    EXPECT_EQ(AddAttributeModifier(a, kAttribute_Mind, kModifierAdd, 4.0f), 2);
    // The adds give 1 + 4 = 5, and the cap in slot 1 holds that to 0.5.
    EXPECT_EQ(GetAttributeValue(a, kAttribute_Mind), 0.5f);
    RemoveAttributeModifier(a, 1); // a middle slot: freed, the cap is gone
    EXPECT_EQ(a.mModifierCount, 3u);
    EXPECT_EQ(GetAttributeValue(a, kAttribute_Mind), 5.0f);
    EXPECT_EQ(AddAttributeModifier(a, kAttribute_Mind, kModifierAdd, 2.0f), 1) << "the free slot is reused";
    EXPECT_EQ(GetAttributeValue(a, kAttribute_Mind), 7.0f);
    // Slots 0 and 1 remain, with 1 + 2 = 3. The count can drop here because no slot in use lies
    // behind the removed one.
    RemoveAttributeModifier(a, 2); // the last slot: the array shrinks
    EXPECT_EQ(a.mModifierCount, 2u);
    EXPECT_EQ(GetAttributeValue(a, kAttribute_Mind), 3.0f);
    RemoveAttributeModifier(a, 9); // past the end: nothing
    EXPECT_EQ(a.mModifierCount, 2u);
}

// Each returned slot must equal i, so moving to larger storage may not renumber the modifiers
// already there. The sum of 40 shows that none was lost on the way.
TEST_F(AttributesTest, ModifiersGrowPastTheInlineRoom)
{
    cGameObject* grunt = SpawnGrunt();
    cAttributeData& a = *grunt->mAttributeData;
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(AddAttributeModifier(a, kAttribute_Strength, kModifierAdd, 1.0f), i);
    EXPECT_EQ(GetAttributeValue(a, kAttribute_Strength), 40.0f);
    mManager->DestroyObject(grunt->mHandle); // frees the heap block (the sanitizer would tell)
}

// Health takes strength's contribution before the cap is applied: 100 + 100 = 200, held to 150.
// Mana goes the same way through mind, but this test sets no maximum for it.
TEST_F(AttributesTest, PlayerPathAddsDerivedTermsUnderTheLevelScaledCap)
{
    mStats->mBaseHealth = 100.0f;
    mStats->mBaseStrength = 20.0f;
    mStats->mMaxHealth = 300.0f;
    mMagic->mHealthPerPointofStrength = 5.0f;
    mMagic->mManaPerPointofMind = 2.0f;
    mStats->mBaseMind = 3.0f;
    mStats->mBaseMana = 10.0f;
    cSimPlayer* player = mSim->AddPlayer(0, 0);
    player->mAvatarLevel = 1;
    // The array is indexed by the avatar level itself, counted from 0, so level 1 picks 0.5.
    // Player and array are both set up before the hero spawns, whose record then holds the scale.
    ASSERT_TRUE(SetTuningFloatArray(190, {1.0f, 0.5f}));
    cGameObject* hero = SpawnHero();
    ASSERT_NE(hero->mAttributeData, nullptr);
    cAttributeData& a = *hero->mAttributeData;
    EXPECT_EQ(a.mLevelScale, 0.5f);
    EXPECT_EQ(GetAttributeValue(a, kAttribute_MaxHealth), 150.0f); // 100 + 20 x 5, capped at 300 x 0.5
    EXPECT_EQ(GetAttributeValue(a, kAttribute_MaxMana), 16.0f);     // 10 + 3 x 2, no cap
    EXPECT_EQ(GetLevelScaledMaximum(a, kAttribute_MaxHealth), 150.0f);
    // An attribute without a maximum reports 0, which a caller must not take for a cap of zero.
    EXPECT_EQ(GetLevelScaledMaximum(a, kAttribute_CombatSpeed), 0.0f);
}

// Two players pick the second entry of the tuning array, 0.5, and the class scales it by 2, so
// health doubles to 200. The difficulty factor then multiplies that: 400 at level 2, 600 at level
// 9 and 200 at level 0.
TEST_F(AttributesTest, CreaturePathTakesPlayerCountAndDifficultyFactors)
{
    mStats->mBaseHealth = 100.0f;
    mGrunt->mPlayerCountHealthScale = 2.0f;
    ASSERT_TRUE(SetTuningFloatArray(32, {0.25f, 0.5f}));
    SetList(mDifficulty->mHealthPercentIncrease, mDifficulty->mHealthPercentIncreaseCount, {1.5f, 2.0f, 3.0f});
    mSim->AddPlayer(0, 0);
    mSim->AddPlayer(1, 0);
    struct Case
    {
        uint32_t level;
        float expected;
    } cases[] = {
        {2, 100.0f * (1 + 0.5f * 2) * 2.0f},
        {9, 100.0f * 2 * 3.0f}, // the last entry for every level past the list
        {0, 100.0f * 2},        // before the list: no difficulty factor
    };
    for (const Case& c : cases) {
        // The level is set before the spawn, as the new grunt's health is computed from it.
        mSim->SetDifficultyLevel(c.level);
        cGameObject* grunt = SpawnGrunt();
        EXPECT_FLOAT_EQ(GetAttributeValue(*grunt->mAttributeData, kAttribute_MaxHealth), c.expected) << c.level;
        mManager->DestroyObject(grunt->mHandle);
    }
}

// The record remembers the change count of its class data and recomputes when the two differ. A
// write without a new count leaves the cached 4 in place; one step of the count brings in the 6,
// and the later 8 stays unseen until the next step.
TEST_F(AttributesTest, AClassDataChangeRecomputesOnce)
{
    mStats->mBaseStrength = 4.0f;
    cGameObject* grunt = SpawnGrunt();
    cAttributeData& a = *grunt->mAttributeData;
    mStats->mBaseStrength = 6.0f;
    EXPECT_EQ(GetAttributeValue(a, kAttribute_Strength), 4.0f) << "no change announced: the cached value";
    ++mStatsAsset->mChangeCount;
    EXPECT_EQ(GetAttributeValue(a, kAttribute_Strength), 6.0f);
    mStats->mBaseStrength = 8.0f;
    EXPECT_EQ(GetAttributeValue(a, kAttribute_Strength), 6.0f) << "the stamp is taken: no second recompute";
}

// A mirrored base is the pet's own base times its parent's, 3 x 3 = 9, and it is 0 for mana, where
// both are 0.
TEST_F(AttributesTest, MirrorsScaleTheBaseAndEndWhereTheChainComesBack)
{
    mStats->mBaseStrength = 3.0f;
    cGameObject* pet = SpawnGrunt();
    cGameObject* owner = SpawnGrunt();
    cAttributeData& p = *pet->mAttributeData;
    cAttributeData& o = *owner->mAttributeData;
    SetMirrorParent(p, owner->mHandle);
    EXPECT_EQ(GetBaseAttributeValue(p, kAttribute_Strength), 9.0f);
    EXPECT_EQ(GetBaseAttributeValue(p, kAttribute_MaxMana), 0.0f);
    // Each record now has the other as its parent. The walk ends when it comes back to its start,
    // so both still give 9 instead of multiplying on without end.
    SetMirrorParent(o, pet->mHandle); // pet -> owner -> pet
    EXPECT_EQ(GetBaseAttributeValue(p, kAttribute_Strength), 9.0f);
    EXPECT_EQ(GetBaseAttributeValue(o, kAttribute_Strength), 9.0f);
    EXPECT_TRUE(std::isfinite(GetAttributeValue(p, kAttribute_Strength)));
    // A record that is its own parent counts once, so the base is a plain 3 and not 9.
    SetMirrorParent(p, pet->mHandle); // itself
    EXPECT_EQ(GetBaseAttributeValue(p, kAttribute_Strength), 3.0f);
    EXPECT_EQ(GetAttributeValue(p, kAttribute_Strength), 3.0f);
}

// The bonus and the pet-health share are both read from the parent's record, not the pet's: 100 +
// 20 = 120, and 120 x 1.5 = 180.
TEST_F(AttributesTest, AMirroredPetTakesItsParentsBonusAndPetHealth)
{
    mStats->mBaseHealth = 10.0f;
    cGameObject* pet = SpawnGrunt();
    cGameObject* owner = SpawnGrunt();
    owner->mAttributeData->mBonusValues[kAttribute_MaxHealth] = 2.0f;
    AddAttributeModifier(*owner->mAttributeData, kAttribute_PetHealth, kModifierAdd, 0.5f);
    SetMirrorParent(*pet->mAttributeData, owner->mHandle);
    // Base 10 x 10 (mirrored), + 10 x the parent's bonus 2, x (1 + 0.5).
    EXPECT_EQ(GetAttributeValue(*pet->mAttributeData, kAttribute_MaxHealth), 180.0f);
    // With the parent gone the product can no longer be formed, so the last computed value has to
    // stand instead of falling back to the pet's own 10.
    mManager->DestroyObject(owner->mHandle);
    EXPECT_EQ(GetAttributeValue(*pet->mAttributeData, kAttribute_MaxHealth), 180.0f) << "gone parent: the cache";
}

// Attributes can be worked out without a game object, from a class asset and a level alone. Level
// 1 picks the scale 2.0, which raises the maximum from 20 to 40 but leaves the base of 7 as it is.
TEST_F(AttributesTest, AFreeStandingRecordShowsAClassAtALevel)
{
    mStats->mBaseStrength = 7.0f;
    mStats->mMaxStrength = 20.0f;
    ASSERT_TRUE(SetTuningFloatArray(190, {1.0f, 2.0f}));
    cAttributeData a{};
    // No object manager prepares this record, so the caller points the modifier array at the
    // inline room and states its capacity before the class is applied.
    a.mModifiers = a.mInlineModifiers;
    a.mModifierCapacity = cAttributeData::kInlineModifiers;
    InitAttributesFromClass(a, OV::AssetCatalog::FindAssetByName("Hero.PlayerClass"), 1);
    EXPECT_EQ(a.mLevelScale, 2.0f);
    EXPECT_EQ(GetAttributeValue(a, kAttribute_Strength), 7.0f);
    EXPECT_EQ(GetLevelScaledMaximum(a, kAttribute_Strength), 40.0f);
}

// The strength of 10 in the class data must not show: a client record holds 100 for maximum health
// and mana and 0 for the rest until replication writes it. A modifier added here is stored without
// effect on the value.
TEST_F(ClientAttributesTest, AFreshClientRecordHoldsPlaceholders)
{
    mStats->mBaseStrength = 10.0f;
    cGameObject* grunt = SpawnGrunt();
    ASSERT_NE(grunt->mAttributeData, nullptr);
    cAttributeData& a = *grunt->mAttributeData;
    for (uint32_t k = 0; k < kAttributeCount; ++k)
        EXPECT_EQ(GetAttributeValue(a, k), k == kAttribute_MaxHealth || k == kAttribute_MaxMana ? 100.0f : 0.0f) << k;
    AddAttributeModifier(a, kAttribute_MaxHealth, kModifierAdd, 5.0f);
    EXPECT_EQ(GetAttributeValue(a, kAttribute_MaxHealth), 100.0f) << "the client never recomputes";
    EXPECT_FALSE(CreateAttributeData(*grunt)) << "one record per object";
    mManager->DestroyObject(grunt->mHandle);
}

// Levels count from 1, so level 1 reads list[0] and 7 reads the last entry. Level 0, an empty list
// and a null list all give 1.0, which leaves a product unchanged.
TEST(DifficultyListFactor, IndexedByLevelWithinTheList)
{
    const float list[3] = {1.5f, 2.0f, 3.0f};
    EXPECT_EQ(DifficultyListFactor(list, 3, 1), 1.5f);
    EXPECT_EQ(DifficultyListFactor(list, 3, 7), 3.0f);
    EXPECT_EQ(DifficultyListFactor(list, 3, 0), 1.0f);
    EXPECT_EQ(DifficultyListFactor(list, 0, 2), 1.0f);
    EXPECT_EQ(DifficultyListFactor(nullptr, 3, 2), 1.0f);
}

} // namespace

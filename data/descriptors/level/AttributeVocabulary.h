#pragma once
// The attribute vocabulary of the game: the 112 slots of a creature's cached attribute values
// and the names of the 109 that have one. Slots 74, 76 and 100 are computed by the attribute
// rules but have no name and are never replicated, so the replicated field index of an
// attribute equals its slot below 74 and is smaller from slot 75 on.

#include <cstdint>

// Each named attribute as (slot, name), in slot order; the order is the replicated field order.
#define QM_ATTRIBUTE_LIST(X)                                                                                   \
    X(0, Strength) X(1, Dexterity) X(2, Mind) X(3, MaxHealthIncrease) X(4, MaxHealth) X(5, MaxMana)            \
    X(6, DamageReduction) X(7, PhysicalDefense) X(8, PhysicalDamageReduction) X(9, EnergyDefense)              \
    X(10, CriticalRating) X(11, NonCombatSpeed) X(12, CombatSpeed) X(13, DamageBuff) X(14, Silence)            \
    X(15, Immobilized) X(16, DefenseBoostBasicDamage) X(17, PhysicalDamageIncrease)                            \
    X(18, PhysicalDamageIncreaseFlat) X(19, AutoCrit) X(20, BehindDirectDamageIncrease)                        \
    X(21, BehindOrSideDirectDamageIncrease) X(22, CriticalDamageIncrease) X(23, AttackSpeedScale)              \
    X(24, CooldownScale) X(25, Frozen) X(26, ProjectileSpeedIncrease) X(27, AoeResistance)                     \
    X(28, EnergyDamageBuff) X(29, Intangible) X(30, HealingReduction) X(31, EnergyDamageIncrease)              \
    X(32, EnergyDamageIncreaseFlat) X(33, Immune) X(34, StealthDetection) X(35, LifeSteal)                     \
    X(36, RejectModifer) X(37, AoEDamage) X(38, TechnologyTypeDamage) X(39, SpacetimeTypeDamage)               \
    X(40, LifeTypeDamage) X(41, ElementsTypeDamage) X(42, SupernaturalTypeDamage)                              \
    X(43, TechnologyTypeResistance) X(44, SpacetimeTypeResistance) X(45, LifeTypeResistance)                   \
    X(46, ElementsTypeResistance) X(47, SupernaturalTypeResistance) X(48, MovementSpeedBuff)                   \
    X(49, ImmuneToDebuffs) X(50, BuffDuration) X(51, DebuffDuration) X(52, ManaSteal)                          \
    X(53, DebuffDurationIncrease) X(54, EnergyDamageReduction) X(55, Incorporeal) X(56, DoTDamageIncrease)     \
    X(57, MindControlled) X(58, SwapDisabled) X(59, ImmuneToRandomTeleport) X(60, ImmuneToBanish)              \
    X(61, ImmuneToKnockback) X(62, AoERadius) X(63, PetDamage) X(64, PetHealth) X(65, CrystalFind)             \
    X(66, DNADropped) X(67, RangeIncrease) X(68, OrbEffectiveness) X(69, OverdriveBuildup)                     \
    X(70, OverdriveDuration) X(71, LootFind) X(72, Surefooted) X(73, ImmuneToStunned) X(75, ImmuneToSleep)     \
    X(77, ImmuneToTerrified) X(78, ImmuneToSilence) X(79, ImmuneToCursed) X(80, ImmuneToPoisonOrDisease)       \
    X(81, ImmuneToBurning) X(82, ImmuneToRooted) X(83, ImmuneToSlow) X(84, ImmuneToPull)                       \
    X(85, DoTDamageDoneIncrease) X(86, AggroIncrease) X(87, AggroDecrease) X(88, PhysicalDamageDoneIncrease)   \
    X(89, PhysicalDamageDoneByAbilityIncrease) X(90, EnergyDamageDoneIncrease)                                 \
    X(91, EnergyDamageDoneByAbilityIncrease) X(92, ChannelTimeDecrease) X(93, CrowdControlDurationDecrease)    \
    X(94, DoTDurationDecrease) X(95, AoEDurationIncrease) X(96, HealIncrease) X(97, OnLockdown)                \
    X(98, HoTDoneIncrease) X(99, ProjectileDamageIncrease) X(101, DeployBonusInvincibilityTime)                \
    X(102, PhysicalDamageDecreaseFlat) X(103, EnergyDamageDecreaseFlat) X(104, MinWeaponDamage)                \
    X(105, MaxWeaponDamage) X(106, MinWeaponDamagePercent) X(107, MaxWeaponDamagePercent)                      \
    X(108, DirectAttackDamage) X(109, DirectAttackDamagePercent) X(110, GetHitAnimDisabled) X(111, XPBoost)

enum eAttribute : uint32_t
{
#define QM_ATTRIBUTE_ENUMERATOR(slot, name) kAttribute_##name = slot,
    QM_ATTRIBUTE_LIST(QM_ATTRIBUTE_ENUMERATOR)
#undef QM_ATTRIBUTE_ENUMERATOR
    kAttributeCount = 112,
};

namespace OV {

// Named attributes (109) and the replicated fields of the cached values: one per named
// attribute, then the two weapon damage bounds.
inline constexpr uint32_t kNamedAttributeCount = 109;
inline constexpr uint32_t kAttributeFieldCount = kNamedAttributeCount + 2;
inline constexpr uint32_t kWeaponMinDamageField = kNamedAttributeCount;
inline constexpr uint32_t kWeaponMaxDamageField = kNamedAttributeCount + 1;

// The name of a slot ("Strength"); null for an unnamed slot or one past the array.
const char* AttributeName(uint32_t slot);
// The slot of a name, compared exactly; -1 for none (never 74, 76 or 100).
int32_t FindAttribute(const char* name);
// The replicated field index of a slot; -1 for an unnamed slot or one past the array.
int32_t AttributeFieldIndex(uint32_t slot);
// The slot a replicated field index writes; -1 for the weapon damage fields and past them.
int32_t AttributeOfField(uint32_t fieldIndex);

} // namespace OV

// The gameplay record tables as registered: the match state of a player, loot affixes and
// classes, with the hooks and record rules that go with them. The registry is finalised once by
// the environment of DescriptorTablesTest.cpp.

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/CharacterAnimationRules.h"
#include "data/descriptors/ClassRecordHooks.h"
#include "data/descriptors/tables/CharacterRecords.h"
#include "data/descriptors/ICharacterPartProperties.h"
#include "data/descriptors/IObjectRecordServices.h"
#include "data/descriptors/IAssetIdLookup.h"
#include "data/descriptors/LootAffixHooks.h"
#include "data/descriptors/LootPartHooks.h"
#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/LootParts.h"
#include "data/descriptors/ObjectRecordHooks.h"
#include "data/descriptors/ServerEventRules.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/LootAffixes.h"
#include "data/descriptors/tables/TarnRecords.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace OV {
namespace {

// Hashes a name without regard to case. This is the key under which types, fields, modifiers and
// abilities are looked up, so tests may write "Haste" in the data and compare with Id("haste").
uint32_t Id(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name); }

// Gives null for a name that has no registered descriptor. Tests use that both as a failure to
// assert on and, for the undescribed types, as the expected result.
const TypeDescriptor* Find(const char* name) { return FindTypeDescriptor(Id(name)); }

// Null means either that the type has no descriptor or that it has no field of that name; the
// result does not tell which. Where a type repeats a field name, as LootSuffix does with
// "immPull", one record comes back and the others can be reached only by walking mFields.
const FieldDescriptor* FieldOf(const char* type, const char* field)
{
    const TypeDescriptor* t = Find(type);
    return t ? t->FindField(Id(field)) : nullptr;
}

// Where a field stands: its index in its type's field order and its byte offset.
struct FieldPlace
{
    const char* type;
    const char* field;
    // The index is the position in the descriptor's field order and the offset is the position in
    // memory. The two orders differ, so a layout change can break either one alone.
    uint32_t index, offset;
};

// Has to return void because ASSERT_NE returns from the function it stands in. A missing field
// therefore ends this list of places at that entry, while the calling test goes on with its next
// statement.
void ExpectPlaces(std::initializer_list<FieldPlace> places)
{
    for (const FieldPlace& p : places) {
        const FieldDescriptor* f = FieldOf(p.type, p.field);
        ASSERT_NE(f, nullptr) << p.type << "." << p.field;
        EXPECT_EQ(f->mIndex, p.index) << p.type << "." << p.field;
        EXPECT_EQ(f->mOffset, p.offset) << p.type << "." << p.field;
    }
}

// Layout hashes from tools/layout_hash.py, which reads the data files with code of its own;
// tarnCharacter's was also worked out by a separate script straight from its field table (121
// fields: 4 + 4 x 121 words, 1952 bytes hashed). The noun's hash takes in level types that are
// not registered yet, so it is not pinned here (0).
TEST(GameplayTables, CountsSizesAndLayoutHashes)
{
    // One row per registered type: the number of field records, the size in bytes and the layout
    // hash. A field that is added, removed or moved changes a row, and the row has to be updated
    // together with the table it describes.
    struct Case
    {
        const char* type;
        uint32_t fields, size, hash;
    } cases[] = {
        {"tarnPlayer", 22, 5096, 0x776bfb3bu},       {"tarnCharacter", 121, 1464, 0x79616f96u},
        {"tarnCrystal", 2, 40, 0xb3ca4a3bu},         {"cControllerState", 2, 32, 0xd4c2692eu},
        {"LootData", 1, 4, 0xe774c349u},             {"LootSuffix", 90, 568, 0x71226970u},
        {"LootPrefix", 80, 540, 0x3cde7156u},        {"LootRigblock", 12, 140, 0x0729c149u},
        {"LootPreferences", 57, 1160, 0xda62d85cu},  {"cLootData", 9, 112, 0x866830fbu},
        {"PlayerClass", 27, 256, 0x8cdff356u},       {"cLongDescription", 1, 20, 0x43573f50u},
        {"cEliteAffix", 3, 12, 0x861c316au},         {"NonPlayerClass", 18, 120, 0x50fa169du},
        {"ClassAttributes", 21, 84, 0x65c879f3u},    {"InteractableDef", 6, 72, 0x5f65138bu},
        {"cInteractableData", 3, 52, 0x4e28b887u},   {"CombatantDef", 1, 16, 0xb602eea3u},
        {"cCombatantData", 2, 104, 0xb159ec72u},     {"cGfxComponentDef", 2, 20, 0x48988e32u},
        {"Gfx", 2, 12, 0x3cd9cbcdu},                 {"cOVBoundingBox", 2, 24, 0xa4cb916au},
        {"ExtentsCategory", 2, 16, 0x09f3e56cu},     {"ObjectExtents", 17, 272, 0xcf7050eeu},
        {"Noun", 63, 472, 0},                        {"ServerEvent", 17, 100, 0x314b9c0eu},
        {"cAudioEventData", 5, 32, 0x2fdf566au},     {"cHardpointInfo", 5, 24, 0x6685fee0u},
        {"cEffectEventData", 15, 64, 0xe6f37a29u},   {"ServerEventDef", 2, 16, 0x7afa3fc7u},
        {"CombatEvent", 8, 40, 0x37c802c7u},         {"CharacterAnimation", 40, 644, 0x1b89f33eu},
        {"CharacterType", 11, 124, 0x88320f50u},
    };
    for (const Case& c : cases) {
        const TypeDescriptor* t = Find(c.type);
        // A missing type ends the whole test here, because the lines below read through the
        // pointer. The rows after it are then not checked in that run.
        ASSERT_NE(t, nullptr) << c.type;
        EXPECT_EQ(t->mFieldCount, c.fields) << c.type;
        EXPECT_EQ(t->mSize, c.size) << c.type;
        // A hash of 0 marks a row whose hash is not compared; its field count and size still are.
        if (c.hash) {
            EXPECT_EQ(t->mLayoutHash, c.hash) << c.type;
        }
    }
}

TEST(TarnRecords, UndescribedElementTypes)
{
    // The deck and the crystal slots are plain bytes to the reflection layer.
    EXPECT_EQ(Find("cTarnCharacter"), nullptr);
    // These names differ from the registered "tarnCharacter" and "tarnCrystal" by their prefix.
    // The field mCharacters gives "cTarnCharacter" as its type name, so following that name
    // through the registry leads to null.
    EXPECT_EQ(Find("cTarnCrystal"), nullptr);
    // The deck starts at 16 and one creature takes 1464 bytes, so the second creature starts at
    // 1480. This ties the C++ struct to the element size that the descriptor states.
    EXPECT_EQ(offsetof(tarnPlayer, mCharacters) + sizeof(tarnCharacter), 1480u);
    // Eight crystals of 40 bytes after 4504 end at 4824, where a ninth starts. The descriptor
    // counts the same area as 45 elements of 8 bytes, 360 bytes in all, which ends at 4864, the
    // offset of mCrystalBonuses.
    EXPECT_EQ(offsetof(tarnPlayer, mCrystals) + 8 * sizeof(tarnCrystal), 4504u + 40u * 8u);
}

TEST(TarnRecords, FieldOrderIsNotOffsetOrder)
{
    // The attribute rows follow one rule: slot s lies at 176 + 4 x s, and its index is 12 + s less
    // the unnamed slots before it. Slot 73 has index 85, slot 75 has index 86 because 74 is left
    // out, and slot 101 has index 110 because 74, 76 and 100 are. The last slot, 111, ends at
    // index 120, which agrees with the 121 fields of the type.
    struct Case
    {
        const char* type;
        const char* field;
        uint32_t index, offset, count, kind, elementSize;
    } cases[] = {
        {"tarnPlayer", "mCurrentDeckIndex", 0, 8, 1, 3, 4},
        {"tarnPlayer", "mStatus", 6, 0, 1, 3, 4},
        {"tarnPlayer", "mStatusProgress", 7, 4, 1, 5, 4},
        {"tarnPlayer", "mCharacters", 2, 16, 3, 2, 1464},
        {"tarnPlayer", "mCrystals", 12, 4504, 45, 2, 8},
        {"tarnPlayer", "mCrystalBonuses", 13, 4864, 8, 2, 1},
        {"tarnPlayer", "mChainProgression", 16, 4460, 1, 0, 4},
        {"tarnPlayer", "mDeckScore", 21, 4928, 1, 0, 4},
        {"tarnCharacter", "staticData.version", 0, 8, 1, 3, 4},
        {"tarnCharacter", "mAbilityRanks", 6, 892, 9, 0, 4},
        {"tarnCharacter", "mHealthPoints", 7, 928, 1, 0, 4},
        {"tarnCharacter", "staticData.partsAttributes[kAttribute_Strength]", 12, 176, 1, 3, 4},
        {"tarnCharacter", "staticData.partsAttributes[kAttribute_ImmuneToStunned]", 85, 176 + 4 * 73, 1, 3, 4},
        {"tarnCharacter", "staticData.partsAttributes[kAttribute_ImmuneToSleep]", 86, 176 + 4 * 75, 1, 3, 4},
        {"tarnCharacter", "staticData.partsAttributes[kAttribute_ImmuneToTerrified]", 87, 176 + 4 * 77, 1, 3, 4},
        {"tarnCharacter", "staticData.partsAttributes[kAttribute_ProjectileDamageIncrease]", 109, 176 + 4 * 99, 1, 3, 4},
        {"tarnCharacter", "staticData.partsAttributes[kAttribute_DeployBonusInvincibilityTime]", 110, 580, 1, 3, 4},
        {"tarnCharacter", "staticData.partsAttributes[kAttribute_RejectModifer]", 48, 176 + 4 * 36, 1, 3, 4},
        {"tarnCharacter", "staticData.partsAttributes[kAttribute_XPBoost]", 120, 620, 1, 3, 4},
        {"tarnCrystal", "mTarnCrystal.level", 1, 4, 1, 0, 2},
        {"cControllerState", "moveDirection", 1, 4, 1, 3, 12},
    };
    for (const Case& c : cases) {
        // The lookup goes by name, so the index compared below is what the descriptor itself
        // records and not the position at which this test found the field.
        const FieldDescriptor* f = FieldOf(c.type, c.field);
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_EQ(f->mIndex, c.index) << c.field;
        EXPECT_EQ(f->mOffset, c.offset) << c.field;
        EXPECT_EQ(f->mCount, c.count) << c.field;
        EXPECT_EQ(f->mKind, c.kind) << c.field;
        EXPECT_EQ(f->mElementSize, c.elementSize) << c.field;
    }
    EXPECT_STREQ(FieldOf("tarnCharacter", "staticData.nounDef")->mSubTypeName, "Noun");
    EXPECT_STREQ(FieldOf("tarnPlayer", "mCharacters")->mTypeName, "cTarnCharacter");
    // A type without a sub-type carries the text "0" here and not a null pointer, so code that
    // tests for a sub-type has to compare the text.
    EXPECT_STREQ(FieldOf("tarnPlayer", "mCharacters")->mSubTypeName, "0");
}

// Slots 74, 76 and 100 would lie at 472, 480 and 576. The bytes exist in the struct, but no field
// may describe them, since an extra record would shift the index of each later field and change
// the layout hash.
TEST(TarnRecords, SlotsWithoutAttributeNameHaveNoField)
{
    const TypeDescriptor* t = Find("tarnCharacter");
    ASSERT_NE(t, nullptr);
    for (uint32_t i = 0; i < t->mFieldCount; ++i) {
        // Compares offsets and not names, so a field added for one of these slots is found
        // whatever it is called.
        const uint32_t offset = t->mFields[i].mOffset;
        for (uint32_t slot : {74u, 76u, 100u})
            EXPECT_NE(offset, 176 + 4 * slot) << t->mFields[i].mName;
    }
}

TEST(TarnRecords, OnlyTheDeployCooldownHasAReceiveHook)
{
    for (const char* name : {"tarnPlayer", "tarnCharacter", "tarnCrystal", "cControllerState"}) {
        const TypeDescriptor* t = Find(name);
        ASSERT_NE(t, nullptr);
        // Compares addresses: these types have to point at the one shared hook table, and a
        // separate table with equal contents would fail.
        EXPECT_EQ(t->mHooks, &kSharedTypeHooks) << name;
        for (uint32_t i = 0; i < t->mFieldCount; ++i) {
            // The expected value is computed for each field, so the loop checks both directions:
            // the cooldown has a receive hook, and each other field of the four types has none.
            const bool cooldown = std::string(t->mFields[i].mName) == "mDeployCooldownMs";
            EXPECT_EQ(t->mFields[i].mOnReceive != nullptr, cooldown) << t->mFields[i].mName;
        }
    }
    const FieldDescriptor& cooldown = *FieldOf("tarnCharacter", "mDeployCooldownMs");
    EXPECT_EQ(cooldown.mOnReceive, &ReceiveServerTimeField);
    // A zero cooldown from the server stays zero whatever the clock conversion does.
    ServerTimeConverterFn previous = nullptr;
    // Adding 1000 makes a converted time easy to tell from a raw one. The converter is set through
    // a global function, so the test sets it to null at the end, or the shift would reach later
    // tests.
    SetServerTimeConverter([](int64_t time) { return time + 1000; });
    tarnCharacter creature{};
    // Starts at a value that is neither of the expected results, so the zero read back below must
    // have been written by the hook.
    creature.mDeployCooldownMs = 55;
    // The hook gets a pointer to a 64-bit value as its source. Zero is stored as 0 and not as
    // 1000, so it has to be tested before the conversion; 5000 goes through the converter and
    // becomes 6000.
    const uint64_t zero = 0, later = 5000;
    cooldown.mOnReceive(&creature, cooldown, &creature.mDeployCooldownMs, &zero);
    EXPECT_EQ(creature.mDeployCooldownMs, 0u);
    cooldown.mOnReceive(&creature, cooldown, &creature.mDeployCooldownMs, &later);
    EXPECT_EQ(creature.mDeployCooldownMs, 6000u);
    SetServerTimeConverter(previous);
}

// A name list in the record arena, as a loaded record holds it.
void SetNames(tArenaPointer<LootData>& list, uint32_t& count, std::vector<const char*> names)
{
    cRecordArena& arena = cRecordArena::Global();
    const uint32_t block = arena.Allocate(sizeof(LootData) * names.size());
    // Offset 0 stands for failure and for null alike, so it is checked before the block is
    // resolved. The assertion leaves this helper only; the list and its count then keep their old
    // values.
    ASSERT_NE(block, 0u);
    auto* elements = static_cast<LootData*>(arena.Resolve(block));
    for (size_t i = 0; i < names.size(); ++i)
        elements[i].mName.SetOffset(names[i] ? arena.NewText(names[i]) : 0);
    list.SetOffset(block);
    count = uint32_t(names.size());
}

// Checks that every field of the three loot types is local and carries an "edit" annotation
// without a range, and that the two affix types have post-load hooks of their own while LootData
// uses the shared table.
TEST(LootAffixes, EditInfoAndHooks)
{
    for (const char* name : {"LootData", "LootSuffix", "LootPrefix"}) {
        const TypeDescriptor* t = Find(name);
        ASSERT_NE(t, nullptr) << name;
        for (uint32_t i = 0; i < t->mFieldCount; ++i) {
            EXPECT_EQ(t->mFields[i].mKind, kFieldKindLocal) << t->mFields[i].mName;
            ASSERT_NE(t->mFields[i].mEditInfo, nullptr) << t->mFields[i].mName;
            EXPECT_EQ(t->mFields[i].mEditInfo->mNameId, Id("edit"));
            EXPECT_EQ(t->mFields[i].mEditInfo->mHasRange, 0u);
        }
    }
    EXPECT_EQ(Find("LootData")->mHooks, &kSharedTypeHooks);
    EXPECT_EQ(Find("LootSuffix")->mHooks->mPostLoad, &PostLoadLootSuffix);
    // The suffix hook writes its results into members inside the record and allocates nothing that
    // would need freeing, so the type needs no unload hook.
    EXPECT_EQ(Find("LootSuffix")->mHooks->mUnload, nullptr);
    EXPECT_EQ(Find("LootPrefix")->mHooks->mPostLoad, &PostLoadLootPrefix);
    // The derived members keep their bytes.
    EXPECT_EQ(offsetof(LootSuffix, mModifierIds), 520u);
    // The science mask is the last word of each affix: 564 + 4 is the suffix size of 568, and 536
    // + 4 is the prefix size of 540. These derived members have no field records, so only the
    // offsets here and the total sizes guard their place.
    EXPECT_EQ(offsetof(LootSuffix, mScienceMask), 564u);
    EXPECT_EQ(offsetof(LootPrefix, mModifierIds), 492u);
    EXPECT_EQ(offsetof(LootPrefix, mScienceMask), 536u);
}

// Both affixes number their stats alike, with stat s at 56 + 4 x s in the suffix and 28 + 4 x s in
// the prefix. "immPull" is stat 84 in both: 392 in one and 364 in the other. The indices follow
// each table's own order and cannot be derived from s.
TEST(LootAffixes, StatFields)
{
    ExpectPlaces({
        {"LootSuffix", "suffixName", 1, 16},         {"LootSuffix", "modifierGranted", 9, 504},
        {"LootSuffix", "strength", 11, 56},          {"LootSuffix", "health", 14, 56 + 16},
        {"LootSuffix", "aoeResistance%", 23, 56 + 4 * 27},
        {"LootSuffix", "overdriveDuration%", 47, 56 + 4 * 70},
        {"LootSuffix", "immStun", 62, 56 + 4 * 73},  {"LootSuffix", "immTaunt", 66, 56 + 4 * 76},
        {"LootSuffix", "deploy", 80, 56 + 4 * 101},  {"LootSuffix", "xpBoost%", 89, 56 + 4 * 111},
        {"LootPrefix", "strength", 6, 28},           {"LootPrefix", "surefooted%", 41, 28 + 4 * 72},
        {"LootPrefix", "immStun", 52, 28 + 4 * 73},  {"LootPrefix", "immPull", 64, 364},
        {"LootPrefix", "xpBoost%", 79, 28 + 4 * 111}, {"LootPrefix", "abilityImproved", 5, 484},
    });
    EXPECT_EQ(FieldOf("LootSuffix", "suffixName")->mCompanionOffset, -12);
    // mBits holds the raw 32 bits of a default. Integers can be compared directly, while float
    // defaults have to go through FloatOf.
    EXPECT_EQ(FieldOf("LootSuffix", "minLevel")->mDefault.mBits, 1u);
    EXPECT_EQ(FieldOf("LootSuffix", "maxLevel")->mDefault.mBits, 1000u);
    // The suffix describes "overdriveDuration%" but the prefix does not, so code that handles both
    // affixes by field name has to expect null for the prefix.
    EXPECT_EQ(FieldOf("LootPrefix", "overdriveBuildup%"), nullptr);
    EXPECT_EQ(FieldOf("LootPrefix", "overdriveDuration%"), nullptr);

    // "immPull" four times over in the suffix: one record at 392, all four counted.
    const TypeDescriptor* suffix = Find("LootSuffix");
    ASSERT_NE(suffix, nullptr);
    EXPECT_EQ(FieldOf("LootSuffix", "immPull")->mOffset, 392u);
    // Collects every index at which the name occurs. Removing the repeats as redundant would
    // change the field count of 90 and the index of each field behind them, both of which other
    // checks here pin down.
    std::vector<uint32_t> pulls;
    for (uint32_t i = 0; i < suffix->mFieldCount; ++i)
        if (std::string(suffix->mFields[i].mName) == "immPull") {
            pulls.push_back(i);
            EXPECT_EQ(suffix->mFields[i].mOffset, 392u);
        }
    EXPECT_EQ(pulls, (std::vector<uint32_t>{59, 60, 61, 74}));
}

// A name gives 1 shifted left by its position in the list, without regard to case. "defense" is at
// position 0 and gives 1, "weapon" at 6 gives 64, and "eye" at 7 gives 128. An unknown, empty or
// null name gives 0, which adds nothing when the bits are joined into a mask.
TEST(LootAffixes, NameBits)
{
    struct Case
    {
        const char* name;
        uint32_t bit;
    } cases[] = {{"Weapon", 1u << 6}, {"weapon", 1u << 6}, {"hand", 0}, {"EYE", 1u << 7}, {"defense", 1}, {"", 0},
                 {nullptr, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(LootNameBit(c.name, kLootPartTypeNames, 8), c.bit) << (c.name ? c.name : "(null)");
    // The last argument is the length of the list: 3 classes and 5 sciences, against the 8 part
    // types above. "Tempest" is the third class, hence 4, and "necro" is the fifth science, hence
    // 16.
    EXPECT_EQ(LootNameBit("Tempest", kLootClassTypeNames, 3), 4u);
    EXPECT_EQ(LootNameBit("necro", kLootScienceTypeNames, 5), 16u);
}

// An entry is a name, a comma and an amount. The name is hashed without the comma, and blanks and
// tabs before the number are skipped. A missing number reads as 0, and one too large for 32 bits
// stops at 2147483647.
TEST(LootAffixes, AbilityEntries)
{
    struct Case
    {
        const char* entry;
        // Decides what happens to commas after the first. For "x,,5" the number starts at "5" when
        // they are skipped; otherwise it starts at the second comma, cannot be read and gives 0.
        bool skipCommas;
        const char* name;
        int32_t amount;
    } cases[] = {
        {"x, 3", false, "x", 3},          {"x", false, "x", 0},           {"Fireball,\t 12", false, "fireball", 12},
        {"x,", false, "x", 0},            {"x,,5", true, "x", 5},         {"x,,5", false, "x", 0},
        {"x, -4", false, "x", -4},        {"x, 99999999999", false, "x", 2147483647},
    };
    for (const Case& c : cases) {
        // Both outputs start at 1, so a case that expects an amount of 0 shows that the parser
        // wrote it and did not just leave the output alone.
        uint32_t id = 1;
        int32_t amount = 1;
        ParseLootAbilityEntry(c.entry, c.skipCommas, &id, &amount);
        EXPECT_EQ(id, Id(c.name)) << c.entry;
        EXPECT_EQ(amount, c.amount) << c.entry;
    }
}

// Runs the whole derivation at once: names become masks, modifiers become ids, and ability entries
// become ids with amounts. The lists mix good entries with unknown, null and overlong ones, to
// show that one bad entry does not stop those after it.
TEST(LootAffixes, SuffixPostLoadDerivesIdsAndMasks)
{
    LootSuffix suffix{};
    // "hand" is not a part type name and adds no bit, so the mask holds weapon and eye: 64 + 128 =
    // 192.
    SetNames(suffix.mPartTypes, suffix.mPartTypesCount, {"Weapon", "hand", "eye"});
    SetNames(suffix.mClassTypes, suffix.mClassTypesCount, {"ravager"});
    // The null entry is passed over. "bio" at position 2 and "Plasma" at position 3 give 4 + 8 =
    // 12.
    SetNames(suffix.mScienceTypes, suffix.mScienceTypesCount, {"bio", nullptr, "Plasma"});
    SetNames(suffix.mModifierGranted, suffix.mModifierGrantedCount, {"Haste", "Shield", "Thorns", "Fourth"});
    // Exactly as long as the limit, so the test fixes the limit as exclusive: a text of this
    // length is already refused.
    const std::string tooLong(kLootEntryLimit, 'a');
    SetNames(suffix.mAbilityImproved, suffix.mAbilityImprovedCount, {"x, 3", tooLong.c_str(), "y,,7", "z, 9"});
    suffix.mPartMask = 0xFFFF; // stale values are replaced

    PostLoadLootSuffix(&suffix);
    EXPECT_EQ(suffix.mPartMask, (1u << 6) | (1u << 7));
    EXPECT_EQ(suffix.mClassMask, 2u);
    EXPECT_EQ(suffix.mScienceMask, (1u << 2) | (1u << 3));
    EXPECT_EQ(suffix.mModifierIds[0], Id("haste"));
    EXPECT_EQ(suffix.mModifierIds[2], Id("thorns"));
    EXPECT_EQ(suffix.mAbilityIds[0], Id("x"));
    EXPECT_EQ(suffix.mAbilityAmounts[0], 3);
    // The index of an entry is kept even when the entry is refused. Slot 1 keeps its initial
    // zeros, and "y" lands in slot 2 and does not move up.
    EXPECT_EQ(suffix.mAbilityIds[1], 0u); // 512 characters: left alone
    EXPECT_EQ(suffix.mAbilityAmounts[1], 0);
    EXPECT_EQ(suffix.mAbilityIds[2], Id("y"));
    // The suffix hook skips repeated commas, so "y,,7" gives 7 here, while the prefix test below
    // gets 0 from the same text.
    EXPECT_EQ(suffix.mAbilityAmounts[2], 7);
    EXPECT_EQ(suffix.mAbilityImprovedCount, 4u); // the list itself is untouched
}

// A zeroed record has null lists with a count of 0. The hook has to accept them and leave masks
// and ids at 0, since a loaded prefix may leave out any of its lists.
TEST(LootAffixes, PrefixPostLoadWithEmptyLists)
{
    LootPrefix prefix{};
    SetNames(prefix.mAbilityImproved, prefix.mAbilityImprovedCount, {"y,,7"});
    PostLoadLootPrefix(&prefix);
    EXPECT_EQ(prefix.mPartMask | prefix.mClassMask | prefix.mScienceMask, 0u);
    EXPECT_EQ(prefix.mModifierIds[0], 0u);
    EXPECT_EQ(prefix.mAbilityIds[0], Id("y"));
    EXPECT_EQ(prefix.mAbilityAmounts[0], 0); // a prefix does not skip further commas
}

// Turns the raw bits of a default into the float they stand for. The bytes are copied because
// reading an integer through a float pointer would break the aliasing rules of C++.
float FloatOf(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Checks the class tables by three kinds of default: plain numbers in mBits, floats as bits in
// mBits, and larger values such as vectors and texts behind mPointer. The kind of the field
// decides which member may be read.
TEST(ClassRecords, OffsetsAndDefaults)
{
    ExpectPlaces({
        {"PlayerClass", "creatureType", 4, 4},          {"PlayerClass", "mpClassAttributes", 16, 12},
        {"PlayerClass", "descriptionTag", 25, 164},     {"PlayerClass", "editableCharacterPart", 26, 240},
        {"PlayerClass", "noFeet", 24, 249},             {"NonPlayerClass", "dropType", 12, 40},
        {"NonPlayerClass", "eliteAffix", 17, 112},      {"ClassAttributes", "baseStealthDetection", 11, 44},
        {"ClassAttributes", "maxCritical", 20, 80},     {"cEliteAffix", "maxDifficulty", 2, 8},
    });
    EXPECT_EQ(FieldOf("PlayerClass", "nameLocaleKey")->mCompanionOffset, -12);
    // For a list field this is the size of one element behind the list and not of the field
    // itself, so a loader needs it to step through the parts.
    EXPECT_EQ(FieldOf("PlayerClass", "editableCharacterPart")->mSubElementSize, 16u);
    EXPECT_EQ(FieldOf("NonPlayerClass", "longDescription")->mSubElementSize, 20u);
    EXPECT_EQ(FieldOf("PlayerClass", "descriptionTag")->mEnumCount, 72u);
    // The entry at 71 is the last of the 72, so this also shows that the count matches the end of
    // the array.
    EXPECT_STREQ(FieldOf("PlayerClass", "descriptionTag")->mEnumValues[71].mName, "mind");
    EXPECT_EQ(FieldOf("PlayerClass", "creatureClass")->mDefault.mBits, 1u);
    EXPECT_EQ(FieldOf("PlayerClass", "unlockLevel")->mDefault.mBits, 1u);
    // A vector does not fit into mBits, so the default is reached through mPointer and has to be
    // cast to the type of the field. The same holds for the text default of mpClassAttributes
    // below.
    const auto* offset = static_cast<const cOVVector3*>(FieldOf("PlayerClass", "sharedAbilityOffset")->mDefault.mPointer);
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->x + offset->y + offset->z, 3.0f);
    EXPECT_STREQ(static_cast<const char*>(FieldOf("PlayerClass", "mpClassAttributes")->mDefault.mPointer),
                 "Default.ClassAttributes");
    // The largest finite float, which works as a range without a limit: no finite distance is
    // greater.
    EXPECT_EQ(FloatOf(FieldOf("NonPlayerClass", "dropAggroRange")->mDefault.mBits), 3.4028235e38f);
    EXPECT_EQ(FieldOf("NonPlayerClass", "npcRank")->mDefault.mBits, 1u);
    EXPECT_EQ(FieldOf("NonPlayerClass", "targetable")->mDefault.mBits, 1u);
    EXPECT_EQ(FloatOf(FieldOf("NonPlayerClass", "playerCountHealthScale")->mDefault.mBits), 1.0f);
    // Edit annotations: the flag byte is set on two fields only.
    ASSERT_NE(FieldOf("NonPlayerClass", "npcRank")->mEditInfo, nullptr);
    EXPECT_EQ(FieldOf("NonPlayerClass", "npcRank")->mEditInfo->mFlag, 1u);
    EXPECT_EQ(FieldOf("NonPlayerClass", "creatureType")->mEditInfo->mFlag, 1u);
    ASSERT_NE(FieldOf("PlayerClass", "noHands")->mEditInfo, nullptr);
    EXPECT_EQ(FieldOf("PlayerClass", "noHands")->mEditInfo->mFlag, 0u);
    // No annotation at all is a different state from an annotation whose flag is 0, as noHands
    // has. Code that reads mFlag has to test mEditInfo for null first.
    EXPECT_EQ(FieldOf("PlayerClass", "unlockLevel")->mEditInfo, nullptr);
    EXPECT_EQ(Find("PlayerClass")->mHooks->mPostLoad, &PostLoadPlayerClass);
    EXPECT_EQ(Find("PlayerClass")->mHooks->mUnload, &UnloadPlayerClass);
    EXPECT_EQ(Find("NonPlayerClass")->mHooks->mPostLoad, &PostLoadNonPlayerClass);
    EXPECT_EQ(Find("ClassAttributes")->mHooks, &kSharedTypeHooks);
    // The list slot is the last word of the record: 252 + 4 gives the PlayerClass size of 256. The
    // hooks fill and clear it, and no field describes it.
    EXPECT_EQ(offsetof(PlayerClass, mPlayerCharacterData), 252u);
    EXPECT_EQ(offsetof(NonPlayerClass, mDropTypeMask), 48u);
}

// The drop types are bit values and are joined with OR: 2 and 8 give 10. A repeated type changes
// nothing, so 16, 16 and 4 give 20, where adding would give 36. An empty list gives all bits set
// and not 0.
TEST(ClassRecords, DropTypeMask)
{
    struct Case
    {
        std::vector<int32_t> types;
        uint32_t mask;
    } cases[] = {{{}, 0xFFFFFFFFu}, {{2, 8}, 10u}, {{1}, 1u}, {{16, 16, 4}, 20u}};
    for (const Case& c : cases) {
        NonPlayerClass npc{};
        // An empty case leaves the list null and the count at 0, the form in which a record
        // without drop types reaches the hook.
        if (!c.types.empty()) {
            const uint32_t block = cRecordArena::Global().Allocate(4 * c.types.size());
            ASSERT_NE(block, 0u);
            std::memcpy(cRecordArena::Global().Resolve(block), c.types.data(), 4 * c.types.size());
            npc.mDropType.SetOffset(block);
            npc.mDropTypeCount = uint32_t(c.types.size());
        }
        PostLoadNonPlayerClass(&npc);
        EXPECT_EQ(npc.mDropTypeMask, c.mask);
    }
}

// Part keys with instance 1 and 3 have lists; 1 holds the first and third key properties.
class FakeProperties : public ICharacterPartProperties
{
public:
    // Instance 1 has a list with key properties, instance 3 has a list without them, and instance
    // 2 has no list, so the three parts of the test cover each way a part can turn out.
    bool HasPropertyList(const Zo::ResourceKey& key) const override { return key.mInstance == 1 || key.mInstance == 3; }
    bool GetKeyProperty(const Zo::ResourceKey& key, uint32_t property, Zo::ResourceKey* value) const override
    {
        // The output is left unwritten when the property is missing. On success the instance of
        // the returned key is the property id, so the finished list shows which property each key
        // came from.
        if (key.mInstance != 1 || property == kCharacterPartKeyProperties[1])
            return false;
        *value = {property, 0, 7};
        return true;
    }
};

// Follows the list of character keys through its whole life: nothing to build, build, rebuild,
// unload, and a slot that the hooks did not fill themselves. The property source is global, so the
// previous one is put back at the end.
TEST(ClassRecords, PlayerCharacterList)
{
    FakeProperties properties;
    ICharacterPartProperties* previous = SetCharacterPartProperties(&properties);

    PlayerClass none{};
    PostLoadPlayerClass(&none);
    // Starts at 9 so that the 0 below shows the count being written even when there is no list to
    // return.
    uint32_t count = 9;
    EXPECT_EQ(PlayerCharacterKeys(none, &count), nullptr);
    EXPECT_EQ(count, 0u);
    UnloadPlayerClass(&none); // frees nothing
    EXPECT_TRUE(none.mPlayerCharacterData.IsNull());

    PlayerClass hero{};
    const uint32_t block = cRecordArena::Global().Allocate(3 * sizeof(cKeyAsset));
    ASSERT_NE(block, 0u);
    auto* parts = static_cast<cKeyAsset*>(cRecordArena::Global().Resolve(block));
    // The parts get instances 1, 2 and 3 in order, which pairs them with the three answers of
    // FakeProperties.
    for (uint32_t i = 0; i < 3; ++i)
        parts[i] = cKeyAsset{{}, {i + 1, 0, 5}};
    hero.mEditableCharacterPart.SetOffset(block);
    hero.mEditableCharacterPartCount = 3;
    PostLoadPlayerClass(&hero);
    const Zo::ResourceKey* keys = PlayerCharacterKeys(hero, &count);
    ASSERT_NE(keys, nullptr);
    // Each part that has a property list gives its own key, followed by those key properties it
    // holds, in property order. Part 1 gives three keys, part 2 is left out because it has no
    // list, and part 3 gives its own key alone: four in all, in part order.
    const std::vector<Zo::ResourceKey> expected = {
        {1, 0, 5}, {kCharacterPartKeyProperties[0], 0, 7}, {kCharacterPartKeyProperties[2], 0, 7}, {3, 0, 5}};
    EXPECT_EQ(std::vector<Zo::ResourceKey>(keys, keys + count), expected);
    PostLoadPlayerClass(&hero); // loading again rebuilds the list
    // If the second load appended to the list, the count would be 8. It stays at 4, with the same
    // last key.
    EXPECT_EQ(PlayerCharacterKeys(hero, &count)[3], expected[3]);
    EXPECT_EQ(count, 4u);
    UnloadPlayerClass(&hero);
    EXPECT_TRUE(hero.mPlayerCharacterData.IsNull());

    // A list slot that came in with an image names someone else's block: loading and unloading
    // the record leave that block alone.
    hero.mPlayerCharacterData.SetOffset(block);
    PostLoadPlayerClass(&hero);
    EXPECT_NE(hero.mPlayerCharacterData.Offset(), block);
    UnloadPlayerClass(&hero);
    // Here the unload runs with no load before it. It still has to set the slot to null, but the
    // block has to stay allocated, because this record's hook did not create it.
    hero.mPlayerCharacterData.SetOffset(block);
    UnloadPlayerClass(&hero);
    EXPECT_TRUE(hero.mPlayerCharacterData.IsNull());
    EXPECT_GT(cRecordArena::Global().BlockSize(block), 0u);

    SetCharacterPartProperties(previous);
}

// Maps an attribute index to a field of ClassAttributes. The orders differ: attribute 0 reads
// field 2 at byte 8 and gives 102, attribute 4 reads field 0 and gives 100, and attribute 34 reads
// field 11, baseStealthDetection, and gives 111. An attribute without a base field gives 0, as
// does a null record.
TEST(ClassRecords, BaseAttributeValues)
{
    float values[21];
    for (int i = 0; i < 21; ++i)
        values[i] = float(100 + i); // field i (at 4 x i) holds 100 + i
    ClassAttributes attributes;
    // The copy below fills the record as if it were 21 floats in a row. A member added to the
    // struct has to fail here at compile time and not leave part of it unset.
    static_assert(sizeof attributes == sizeof values);
    std::memcpy(&attributes, values, sizeof values);
    struct Case
    {
        uint32_t index;
        float value;
    } cases[] = {{0, 102}, {1, 103}, {2, 104}, {3, 0},   {4, 100}, {5, 101},  {6, 0},   {7, 105}, {8, 0},
                 {9, 107}, {10, 108}, {11, 110}, {12, 109}, {13, 0}, {33, 0}, {34, 111}, {35, 0}, {111, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(BaseAttributeValue(&attributes, c.index), c.value) << c.index;
    EXPECT_EQ(BaseAttributeValue(nullptr, 0), 0.0f);
}

// These types keep the shared type hooks. What has to happen when a value arrives hangs on single
// fields, the use count and the hit points, so their other fields are received without it.
TEST(ObjectRecords, HooksAndFields)
{
    for (const char* name : {"InteractableDef", "cInteractableData", "CombatantDef", "cCombatantData",
                             "cGfxComponentDef", "Gfx", "cOVBoundingBox", "ExtentsCategory", "ObjectExtents", "Noun"}) {
        ASSERT_NE(Find(name), nullptr) << name;
        EXPECT_EQ(Find(name)->mHooks, &kSharedTypeHooks) << name;
    }
    EXPECT_EQ(FieldOf("cInteractableData", "mNumTimesUsed")->mOnReceive, &ReceiveNumTimesUsed);
    EXPECT_EQ(FieldOf("cCombatantData", "mHitPoints")->mOnReceive, &ReceiveHitPoints);
    EXPECT_EQ(FieldOf("cCombatantData", "mManaPoints")->mKind, 3u);
    EXPECT_EQ(FieldOf("cCombatantData", "mManaPoints")->mEditInfo, nullptr);
    EXPECT_EQ(FieldOf("CombatantDef", "deathEvent")->mCompanionOffset, -12);
    EXPECT_EQ(FieldOf("ObjectExtents", "bossHorizontal")->mOffset, 256u);
    // The index counts from 0, while the preset numbers given to PresetExtentsCategory count from
    // 1: playerSentinel is field 8 and preset 9.
    EXPECT_EQ(FieldOf("ObjectExtents", "playerSentinel")->mIndex, 8u);
    // The default is a whole category, extents and scale together, and is reached through
    // mPointer.
    const auto* category = static_cast<const ExtentsCategory*>(FieldOf("ObjectExtents", "playerSentinel")->mDefault.mPointer);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->mExtents.x + category->mExtents.y + category->mExtents.z, 3.0f);
    EXPECT_EQ(category->mGraphicsScale, 1.0f);
}

// Pins chosen fields along the whole length of the record, from offset 0 to 468, so that a member
// inserted or resized in between shows up in the nearest row after it.
TEST(ObjectRecords, NounFieldsAndDefaults)
{
    ExpectPlaces({{"Noun", "nounType", 0, 0},
                  {"Noun", "gfxPickMethod", 5, 8},
                  {"Noun", "bbox", 10, 56},
                  {"Noun", "doorDef", 16, 136},
                  {"Noun", "creatureThumbnailData", 24, 172},
                  {"Noun", "hasLocomotion", 30, 211},
                  {"Noun", "componentData", 48, 244},
                  {"Noun", "removalEffect", 56, 356},
                  {"Noun", "plasmaCritEffect", 62, 468}});
    const TypeDescriptor* noun = Find("Noun");
    ASSERT_NE(noun, nullptr);
    for (uint32_t i = 0; i < noun->mFieldCount; ++i)
        EXPECT_NE(noun->mFields[i].mEditInfo, nullptr) << noun->mFields[i].mName;
    // The values of this enum are not positions in its list, so a noun type has to be translated
    // by name or by value and cannot be used as an index.
    EXPECT_EQ(FieldOf("Noun", "nounType")->mDefault.mBits, 0x02ADB47Au);
    EXPECT_EQ(FieldOf("Noun", "nounType")->mEnumCount, 44u);
    // For these three fields the size belongs to the record they refer to. componentData below
    // gives 40 as the size of the field's own element.
    EXPECT_EQ(FieldOf("Noun", "doorDef")->mSubElementSize, 24u);
    EXPECT_EQ(FieldOf("Noun", "triggerVolume")->mSubElementSize, 136u);
    EXPECT_EQ(FieldOf("Noun", "creatureThumbnailData")->mSubElementSize, 108u);
    EXPECT_EQ(FieldOf("Noun", "componentData")->mElementSize, 40u);
    EXPECT_EQ(FloatOf(FieldOf("Noun", "density")->mDefault.mBits), 10.0f);
    EXPECT_STREQ(static_cast<const char*>(FieldOf("Noun", "modelKey")->mDefault.mPointer), "builtins!sphere");
    EXPECT_STREQ(static_cast<const char*>(FieldOf("Noun", "physicsKey")->mDefault.mPointer), "DefaultPhysics.prop");
    for (const char* effect : {"toonType", "modelEffect", "meleeDeathEffect", "plasmaCritEffect"})
        EXPECT_STREQ(static_cast<const char*>(FieldOf("Noun", effect)->mDefault.mPointer), "UNKNOWN") << effect;
    // The default box is centred on x, from -0.5 to 0.5, but starts at 0 on z and reaches 1, so an
    // object without a box of its own stands on its origin.
    const auto* box = static_cast<const cOVBoundingBox*>(FieldOf("Noun", "bbox")->mDefault.mPointer);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mMin.x, -0.5f);
    EXPECT_EQ(box->mMin.y, -0.5f);
    EXPECT_EQ(box->mMin.z, 0.0f);
    EXPECT_EQ(box->mMax.x, 0.5f);
    EXPECT_EQ(box->mMax.z, 1.0f);

    // "pathfinding" reads as 0; 0 writes as "default".
    const FieldDescriptor* locomotion = FieldOf("Noun", "locomotionType");
    // Starts at -1, which differs from the expected 0, so the check also shows that the lookup
    // wrote its output.
    int32_t value = -1;
    EXPECT_TRUE(EnumValueOfName("pathfinding", locomotion->mEnumValues, locomotion->mEnumCount, &value));
    EXPECT_EQ(value, 0);
    const char* name = nullptr;
    EXPECT_TRUE(EnumNameOfValue(0, locomotion->mEnumValues, locomotion->mEnumCount, &name));
    EXPECT_STREQ(name, "default");
    const FieldDescriptor* type = FieldOf("Noun", "nounType");
    EXPECT_TRUE(EnumValueOfName("boss portal", type->mEnumValues, type->mEnumCount, &value));
    // The number has its top bit set and is negative as an int32_t, so it is compared as unsigned.
    EXPECT_EQ(uint32_t(value), 0xC1B461BCu);
}

// Records the calls and does nothing else, so a test can compare which calls a receive hook made,
// with what arguments and in what order.
class FakeServices : public IObjectRecordServices
{
public:
    void SendMessageNow(uint32_t message, uint32_t parameter) override { mSent.push_back({message, parameter}); }
    void ClearDeathEffectPlayed(uint32_t owner) override { mCleared.push_back(owner); }
    std::vector<std::pair<uint32_t, uint32_t>> mSent;
    std::vector<uint32_t> mCleared;
};

// The flag is cleared when the hit points rise from 0 and the record has an owner. A rise from 10,
// a 0 that stays 0, a fall to 0, and a revival with owner 0 all leave it alone.
TEST(ObjectRecords, HitPointsReceiveClearsTheDeathEffectFlagOnRevival)
{
    FakeServices services;
    IObjectRecordServices* previous = SetObjectRecordServices(&services);
    const FieldDescriptor& field = *FieldOf("cCombatantData", "mHitPoints");
    struct Case
    {
        float before, after;
        uint32_t owner;
        bool cleared;
    } cases[] = {{0, 25, 7, true}, {10, 25, 7, false}, {0, 0, 7, false}, {0, 25, 0, false}, {25, 0, 7, false}};
    for (const Case& c : cases) {
        // The recorder lives through all the cases, so it is emptied for each one; otherwise the
        // first revival would be counted again in later rows.
        services.mCleared.clear();
        cCombatantData data{};
        data.mOwner = c.owner;
        data.mHitPoints = c.before;
        // The destination is the record's own field, so the hook has to read the old value before
        // it stores the new one. If it stored first, 0 -> 25 would look like 25 -> 25 and no
        // revival would be seen. It returns true with the value stored.
        EXPECT_TRUE(ReceiveHitPoints(&data, field, &data.mHitPoints, &c.after));
        EXPECT_EQ(data.mHitPoints, c.after);
        EXPECT_EQ(services.mCleared, c.cleared ? std::vector<uint32_t>{c.owner} : std::vector<uint32_t>{})
            << c.before << " -> " << c.after;
    }
    SetObjectRecordServices(previous);
}

TEST(ObjectRecords, UseCountOfAnObeliskSendsTheMessage)
{
    FakeServices services;
    IObjectRecordServices* previous = SetObjectRecordServices(&services);
    const FieldDescriptor& field = *FieldOf("cInteractableData", "mNumTimesUsed");
    const int32_t count = 2;
    // The ability is compared by its hash without regard to case, so the lower-case spelling is
    // recognised too. "OpenChest" is the counter-example and sends nothing.
    for (const char* ability : {"InteractWithObelisk", "interacthealthobelisk", "OpenChest"}) {
        cInteractableData data{};
        data.mInteractableAbility = Id(ability);
        // Returns false in all three cases, whether or not a message went out, unlike the hit
        // points hook, which returns true.
        EXPECT_FALSE(ReceiveNumTimesUsed(&data, field, &data.mNumTimesUsed, &count));
    }
    // The second number of each message is the ability id, which tells the receiver which of the
    // two kinds was used.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0x0B74DF9Au, Id("InteractWithObelisk")}, {0x0B74DF9Au, Id("InteractHealthObelisk")}};
    EXPECT_EQ(services.mSent, expected);
    SetObjectRecordServices(previous);
}

// Presets 1 to 17 choose a category of the table. 0, 18, a negative number or a missing table
// chooses none, and size questions then fall back on the noun's own box.
TEST(ObjectRecords, PresetExtentsAndFootprint)
{
    ObjectExtents table{};
    const ExtentsCategory* sentinel = PresetExtentsCategory(&table, 9);
    EXPECT_EQ(sentinel, &table.mPlayerSentinel);
    EXPECT_EQ(PresetExtentsCategory(&table, 1), &table.mCritterVertical);
    EXPECT_EQ(PresetExtentsCategory(&table, 17), &table.mBossHorizontal);
    for (int32_t none : {0, 18, -1})
        EXPECT_EQ(PresetExtentsCategory(&table, none), nullptr) << none;
    EXPECT_EQ(PresetExtentsCategory(nullptr, 9), nullptr);

    Noun noun{};
    noun.mBbox.mMin = {-3, -1, 0};
    noun.mBbox.mMax = {2, 4, 1};
    // The radius reaches the farthest corner of the box as seen from the origin: the largest
    // distances are 3 on x and 4 on y, and sqrt(9 + 16) = 5. The box does not have to be centred.
    // The last argument scales the result, so 2 gives 10.
    EXPECT_FLOAT_EQ(FootprintRadius(noun, &table, 1.0f), 5.0f);
    EXPECT_FLOAT_EQ(FootprintRadius(noun, &table, 2.0f), 10.0f);
    EXPECT_EQ(ObjectHeight(noun, &table), 1.0f);
    noun.mPresetExtents = 18; // no preset: the box
    EXPECT_FLOAT_EQ(FootprintRadius(noun, &table, 1.0f), 5.0f);

    // The y extent of 9 is there to show that a preset's footprint ignores it: 0.5 x sqrt(4 + 4)
    // is 1.414, and with y it would be about 4.6. The height comes from z, 6.
    table.mPlayerSentinel.mExtents = {2, 9, 6};
    noun.mPresetExtents = 9; // 0.5 x sqrt(2 x 2 x 2)
    EXPECT_FLOAT_EQ(FootprintRadius(noun, &table, 1.0f), 1.41421356f);
    EXPECT_EQ(ObjectHeight(noun, &table), 6.0f);
    EXPECT_FLOAT_EQ(FootprintRadius(noun, nullptr, 1.0f), 5.0f); // no table: the box
}

// In both messages each field decides for itself whether it is sent, by the same test for non-zero
// bytes. A field that gets another test has to fail here.
TEST(ServerEvents, FieldsAndSendTests)
{
    for (const char* message : {"ServerEvent", "CombatEvent"}) {
        const TypeDescriptor* t = Find(message);
        for (uint32_t i = 0; i < t->mFieldCount; ++i) {
            EXPECT_EQ(t->mFields[i].mKind, 1u) << t->mFields[i].mName;
            EXPECT_EQ(t->mFields[i].mShouldSend, &FieldHasNonZeroBytes) << t->mFields[i].mName;
        }
    }
    EXPECT_EQ(FieldOf("ServerEvent", "clientIgnoreFlags")->mOffset, 96u);
    EXPECT_EQ(FieldOf("ServerEvent", "orientation")->mElementSize, 16u);
    // The companion offset is signed: it can point forward, as the 4 does, or back, as the -12 of
    // the next line does.
    EXPECT_EQ(FieldOf("cEffectEventData", "localizedTextKey")->mCompanionOffset, 4);
    EXPECT_EQ(FieldOf("cEffectEventData", "name")->mCompanionOffset, -12);
    EXPECT_EQ(FieldOf("cHardpointInfo", "attached")->mDefault.mBits, 1u);
    EXPECT_EQ(FieldOf("ServerEventDef", "effects")->mSubElementSize, 64u);
    const FieldDescriptor* cap = FieldOf("cHardpointInfo", "bodyCap");
    int32_t value = 0;
    EXPECT_TRUE(EnumValueOfName("eye", cap->mEnumValues, cap->mEnumCount, &value));
    EXPECT_EQ(value, 0x00657965);
    EXPECT_TRUE(EnumValueOfName("noStretch", cap->mEnumValues, cap->mEnumCount, &value));
    EXPECT_EQ(value, 0x7274736E);
}

// The test works on bytes and not on numbers. The record pointer may be null, since the answer
// depends on the field and the value alone.
TEST(ServerEvents, NonZeroByteSendTest)
{
    const FieldDescriptor& position = *FieldOf("ServerEvent", "position");
    const float zero[3] = {0, 0, 0}, some[3] = {0, 0, -0.0f}, one[3] = {0, 0, 1};
    EXPECT_FALSE(FieldHasNonZeroBytes(nullptr, position, zero));
    EXPECT_TRUE(FieldHasNonZeroBytes(nullptr, position, some)); // a negative zero has its sign bit
    EXPECT_TRUE(FieldHasNonZeroBytes(nullptr, position, one));
    // The descriptor gives this field one byte. The 1 in the second byte stands for a neighbour in
    // the record and must not cause a send.
    const FieldDescriptor& flags = *FieldOf("ServerEvent", "clientIgnoreFlags");
    const uint8_t bytes[2] = {0, 1}; // only the field's own byte counts
    EXPECT_FALSE(FieldHasNonZeroBytes(nullptr, flags, bytes));
}

// An event is worth sending if it names an asset, a simple effect or a client event, or if it
// removes an effect from a given slot. Removal needs both the flag and the index, and a text value
// alone is not enough.
TEST(ServerEvents, SendTest)
{
    struct Case
    {
        const char* what;
        // Lambdas without captures convert to plain function pointers, so each row can carry its
        // own change to a zeroed event.
        void (*set)(ServerEvent&);
        bool sent;
    } cases[] = {
        {"nothing", [](ServerEvent&) {}, false},
        {"text value only", [](ServerEvent& e) { e.mTextValue = 5; }, false},
        {"asset", [](ServerEvent& e) { e.mAsset.SetOffset(8); }, true},
        {"simple effect", [](ServerEvent& e) { e.mSimplePlexaEffectID = 3; }, true},
        {"client event", [](ServerEvent& e) { e.mClientEventID = 3; }, true},
        {"remove slot 2", [](ServerEvent& e) { e.mBRemove = true; e.mObjectFxIndex = 2; }, true},
        {"remove without slot", [](ServerEvent& e) { e.mBRemove = true; }, false},
        {"slot without remove", [](ServerEvent& e) { e.mObjectFxIndex = 2; }, false},
    };
    for (const Case& c : cases) {
        ServerEvent event{};
        c.set(event);
        EXPECT_EQ(ShouldSendServerEvent(event), c.sent) << c.what;
    }
}

TEST(ServerEvents, ReceiveRules)
{
    ServerEvent event{};
    // The flags hold one bit per player index, and 0x04 is the bit of player 2. 0xFB below is its
    // complement, with every bit but that one set, so both directions are checked.
    event.mClientIgnoreFlags = 0x04;
    EXPECT_EQ(ClassifyServerEvent(event, 2), eServerEventAction::kIgnore);
    EXPECT_EQ(ClassifyServerEvent(event, 1), eServerEventAction::kPlay);
    event.mClientIgnoreFlags = 0xFB;
    EXPECT_EQ(ClassifyServerEvent(event, 2), eServerEventAction::kPlay);
    // Only players 0 to 7 have a bit; a larger index is never ignored.
    event.mClientIgnoreFlags = 0xFF;
    // The list includes 32 and more because shifting a 32-bit value that far is undefined in C++.
    // The range of the index has to be checked before the shift.
    for (uint32_t index : {8u, 9u, 31u, 32u, 40u, 0xFFFFFFFFu})
        EXPECT_FALSE(IsServerEventIgnored(event, index)) << index;
    EXPECT_TRUE(IsServerEventIgnored(event, 7));

    event.mClientIgnoreFlags = 0;
    event.mClientEventID = Id("ShowBanner");
    // The client event is classified first, so the removal flag beside it has no effect. The flag
    // stays set for the cases below, where the index alone then decides the action.
    event.mBRemove = true;
    EXPECT_EQ(ClassifyServerEvent(event, 0), eServerEventAction::kClientEvent);
    event.mClientEventID = 0;
    // The index in the message is one more than the slot, so 0 can mean none. 1 to 16 give slots 0
    // to 15, and anything above gives -1, as 0 does. A removal without a valid slot does nothing,
    // which keeps a bad index away from the slot array.
    struct Case
    {
        uint8_t index;
        int32_t slot;
        eServerEventAction action;
    } cases[] = {{0, -1, eServerEventAction::kNothing},  {1, 0, eServerEventAction::kStopEffect},
                 {16, 15, eServerEventAction::kStopEffect}, {17, -1, eServerEventAction::kNothing},
                 {255, -1, eServerEventAction::kNothing}};
    for (const Case& c : cases) {
        event.mObjectFxIndex = c.index;
        EXPECT_EQ(EffectSlotOfIndex(c.index), c.slot) << int(c.index);
        EXPECT_EQ(ClassifyServerEvent(event, 0), c.action) << int(c.index);
    }
}

// A forced attachment wins even without a hardpoint. Otherwise the effect needs a hardpoint that
// is marked as attached and whose type is not 0; the steps below add and remove one condition at a
// time.
TEST(ServerEvents, EffectAttachment)
{
    ServerEvent event{};
    cEffectEventData effect{};
    EXPECT_FALSE(ShouldAttachEffect(event, effect)); // no hardpoint
    event.mBForceAttach = true;
    EXPECT_TRUE(ShouldAttachEffect(event, effect));
    event.mBForceAttach = false;

    const uint32_t block = cRecordArena::Global().Allocate(sizeof(cHardpointInfo));
    ASSERT_NE(block, 0u);
    auto* hardpoint = static_cast<cHardpointInfo*>(cRecordArena::Global().Resolve(block));
    *hardpoint = cHardpointInfo{};
    hardpoint->mAttached = true;
    effect.mObjectHardpoint.SetOffset(block);
    EXPECT_FALSE(ShouldAttachEffect(event, effect)); // type 0 ("none")
    hardpoint->mType = 2;
    EXPECT_TRUE(ShouldAttachEffect(event, effect));
    hardpoint->mAttached = false;
    EXPECT_FALSE(ShouldAttachEffect(event, effect));
}

TEST(CharacterRecords, Fields)
{
    for (const char* name : {"CharacterAnimation", "CharacterType"}) {
        const TypeDescriptor* t = Find(name);
        ASSERT_NE(t, nullptr) << name;
        for (uint32_t i = 0; i < t->mFieldCount; ++i)
            EXPECT_EQ(t->mFields[i].mEditInfo, nullptr) << t->mFields[i].mName;
    }
    EXPECT_EQ(FieldOf("CharacterAnimation", "overrideGait")->mCount, 80u);
    EXPECT_EQ(FieldOf("CharacterAnimation", "overrideGait")->mIndex, 1u);
    EXPECT_EQ(FieldOf("CharacterAnimation", "overlay3AnimState")->mOffset, 640u);
    EXPECT_EQ(FieldOf("CharacterType", "UIColor")->mOffset, 120u);
    EXPECT_EQ(FieldOf("CharacterType", "DamageMultiplier_Life")->mCount, 3u);
    // The resolved key of a state behind a duration starts 4 bytes later than the stride.
    EXPECT_EQ(offsetof(CharacterAnimation, mSubsequentAggroAnimStateKey), 284u);
    EXPECT_EQ(offsetof(CharacterAnimation, mMeleeDeathAnimStateKey), 324u);
}

// Builds an animation record in which the listed states are present and the rest absent. Presence
// is decided by the instance of the state's key, with 0 as absent, so no other part of the key is
// filled in. Pointers to members let a table name the states.
CharacterAnimation AnimationWith(std::initializer_list<std::pair<Zo::ResourceKey CharacterAnimation::*, uint32_t>> states)
{
    CharacterAnimation animation{};
    for (const auto& [member, state] : states)
        (animation.*member).mInstance = state;
    return animation;
}

TEST(CharacterRecords, AggroIdleAndAbilityStates)
{
    // The flag chooses between the first aggro state and the subsequent one, and each brings its
    // own duration. An absent state falls back on the built-in one together with its 3 seconds,
    // and does not borrow from the other.
    CharacterAnimation animation = AnimationWith({{&CharacterAnimation::mAggroAnimStateKey, 11}});
    animation.mAggroAnimDuration = 1.5f;
    cAnimationChoice choice = AggroAnimationState(&animation, true);
    EXPECT_EQ(choice.mState, 11u);
    EXPECT_EQ(choice.mDuration, 1.5f);
    choice = AggroAnimationState(&animation, false); // no subsequent state: the built-in one
    EXPECT_EQ(choice.mState, 0x5990655Du);
    EXPECT_EQ(choice.mDuration, 3.0f);
    animation.mSubsequentAggroAnimStateKey.mInstance = 12;
    animation.mSubsequentAggroAnimDuration = 0.5f;
    choice = AggroAnimationState(&animation, false);
    EXPECT_EQ(choice.mState, 12u);
    EXPECT_EQ(choice.mDuration, 0.5f);
    EXPECT_EQ(AggroAnimationState(nullptr, true).mState, 0x5990655Du);

    // A duration without its state counts for nothing: the result is 0 until the key is set,
    // although the 2.0 is already in the record.
    animation.mEnterPassiveIdleAnimDuration = 2.0f;
    EXPECT_EQ(EnterPassiveIdleAnimationState(&animation).mDuration, 0.0f); // absent state
    animation.mEnterPassiveIdleAnimStateKey.mInstance = 13;
    EXPECT_EQ(EnterPassiveIdleAnimationState(&animation).mState, 13u);
    EXPECT_EQ(EnterPassiveIdleAnimationState(&animation).mDuration, 2.0f);
    animation.mPreAggroIdleAnimStateKey.mInstance = 14;
    EXPECT_EQ(PreAggroIdleAnimationState(&animation), 14u);

    animation.mRandomAbility1AnimStateKey.mInstance = 21;
    animation.mRandomAbility3AnimStateKey.mInstance = 23;
    // Abilities are numbered from 1 to 3. 0 and 4 are out of range and 2 has no state here; all
    // three give 0, so the caller cannot tell a bad number from an absent state.
    const uint32_t expected[5] = {0, 21, 0, 23, 0};
    for (int32_t n = 0; n < 5; ++n)
        EXPECT_EQ(RandomAbilityAnimationState(&animation, n), expected[n]) << n;
    EXPECT_EQ(RandomAbilityAnimationState(nullptr, 1), 0u);
}

TEST(CharacterRecords, DeathStates)
{
    using A = CharacterAnimation;
    // Each state gets its own number so that the result shows which member was read. From 3 on, an
    // odd number is a critical death and the next even number is its knockback form.
    const CharacterAnimation full = AnimationWith({
        {&A::mDeathAnimStateKey, 1},          {&A::mMeleeDeathAnimStateKey, 2},
        {&A::mMeleeCritDeathAnimStateKey, 3}, {&A::mMeleeCritKnockbackDeathAnimStateKey, 4},
        {&A::mCyberCritDeathAnimStateKey, 5}, {&A::mCyberCritKnockbackDeathAnimStateKey, 6},
        {&A::mPlasmaCritDeathAnimStateKey, 7}, {&A::mPlasmaCritKnockbackDeathAnimStateKey, 8},
        {&A::mBioCritDeathAnimStateKey, 9},   {&A::mBioCritKnockbackDeathAnimStateKey, 10},
        {&A::mNecroCritDeathAnimStateKey, 11}, {&A::mNecroCritKnockbackDeathAnimStateKey, 12},
        {&A::mSpacetimeCritDeathAnimStateKey, 13}, {&A::mSpacetimeCritKnockbackDeathAnimStateKey, 14},
    });
    // Without bit 0x1 the death is not critical, and the other bits are ignored: the result is the
    // melee death, 2. With it, 0x2, 0x8, 0x40, 0x20 and 0x80 choose the family, and none of them
    // means spacetime, 13. 0x2 wins over 0x8, and 0x40 over 0x20. 0x400 takes the knockback form:
    // 0x1 | 0x8 | 0x400 gives 6.
    struct Case
    {
        uint32_t flags, state;
    } cases[] = {
        {0x0, 2},     {0x8, 2},      {0x400, 2},    {0x1, 13},    {0x1 | 0x400, 14}, {0x1 | 0x2, 3},
        {0x1 | 0x2 | 0x8, 3},        {0x1 | 0x8 | 0x400, 6},        {0x1 | 0x40 | 0x20, 7},
        {0x1 | 0x20, 9}, {0x1 | 0x80 | 0x400, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeathAnimationState(&full, c.flags), c.state) << std::hex << c.flags;

    // Knockback absent: the critical state; that absent too: the death state; then the built-in one.
    CharacterAnimation animation = AnimationWith({{&A::mCyberCritDeathAnimStateKey, 5}, {&A::mDeathAnimStateKey, 1}});
    EXPECT_EQ(DeathAnimationState(&animation, 0x1 | 0x8 | 0x400), 5u);
    // Each step removes the state chosen before it and repeats the same flags, so the fallbacks
    // are tried in order: 5, then 1, then the built-in state.
    animation.mCyberCritDeathAnimStateKey.mInstance = 0;
    EXPECT_EQ(DeathAnimationState(&animation, 0x1 | 0x8 | 0x400), 1u);
    animation.mDeathAnimStateKey.mInstance = 0;
    EXPECT_EQ(DeathAnimationState(&animation, 0x1 | 0x8 | 0x400), 0xF302994Eu);
    EXPECT_EQ(DeathAnimationState(nullptr, 0), 0xF302994Eu);
}

// Holds the defaults that post-load does not set, and the places of the derived members at the end
// of both records.
TEST(LootParts, DefaultsAndHooks)
{
    EXPECT_EQ(FieldOf("LootRigblock", "minLevel")->mDefault.mBits, 1u);
    EXPECT_EQ(FieldOf("LootRigblock", "maxLevel")->mDefault.mBits, 1000u);
    EXPECT_EQ(FieldOf("LootRigblock", "rigblockPngKey")->mOffset, 84u);
    for (const char* level : {"minDropLevel_Hands", "minDropLevel_Feet", "minDropLevel_Weapons", "minDropLevel_Offense",
                              "minDropLevel_Defense", "minDropLevel_Utility"})
        EXPECT_EQ(FieldOf("LootPreferences", level)->mDefault.mBits, 1u) << level;
    EXPECT_EQ(FloatOf(FieldOf("LootPreferences", "weaponDamage_Scaler")->mDefault.mBits), 1.0f);
    EXPECT_EQ(FieldOf("LootPreferences", "npcDropRarityChances_Epic")->mCount, 128u);
    EXPECT_EQ(FieldOf("LootPreferences", "weaponDamage_Scaler")->mIndex, 56u);
    EXPECT_NE(FieldOf("LootPreferences", "itemCost_RoundingVal")->mEditInfo, nullptr);
    EXPECT_EQ(Find("LootRigblock")->mHooks->mPostLoad, &PostLoadLootRigblock);
    EXPECT_EQ(Find("LootPreferences")->mHooks->mUnload, &UnloadLootPreferences);
    // The chances are four rows of 19 floats, 304 bytes, which end at 1156 exactly where the list
    // of exponent bases starts. A different row length would move that slot and the record size of
    // 1160.
    EXPECT_EQ(offsetof(LootPreferences, mDropRarityChances), 852u);
    EXPECT_EQ(offsetof(LootPreferences, mExponentBases), 1156u);
    EXPECT_EQ(offsetof(LootRigblock, mPlayerCharacterIds), 124u);

    // The loot component: its descriptor under the id of "cLootData", the component under "LootData".
    EXPECT_EQ(Find("cLootData")->mTypeId, 0x2ADB076Au);
    EXPECT_EQ(kLootDataComponentId, 0x64086D23u);
    EXPECT_EQ(FieldOf("cLootData", "mDNAAmount")->mIndex, 8u);
    EXPECT_EQ(FieldOf("cLootData", "mDNAAmount")->mOffset, 56u);
    EXPECT_EQ(FieldOf("cLootData", "mLootItem.rarity")->mKind, 3u);
    EXPECT_STREQ(FieldOf("cLootData", "mLootItem.rigblockAsset")->mSubTypeName, "LootRigblock");
    EXPECT_EQ(std::size(gLootRefs), 23u);
}

// Answers with the hash of the name, so expected ids can be computed with Id. One name fails and
// leaves the output alone, and each question is recorded, which shows how many names the hook
// looked at.
class FakeAssetIds : public IAssetIdLookup
{
public:
    bool ResolveAssetId(const char* name, uint32_t* id) override
    {
        mAsked.push_back(name);
        if (std::string(name) == "Missing.Noun")
            return false;
        *id = Id(name);
        return true;
    }
    std::vector<std::string> mAsked;
};

TEST(LootParts, RigblockPostLoad)
{
    FakeAssetIds ids;
    IAssetIdLookup* previous = SetLootAssetIdLookup(&ids);
    struct Case
    {
        const char* partType;
        // Eight part types fit exactly into this byte, with "eye" as its top bit, 128. A ninth
        // type would need a wider member. "hand" is not a type name and gives 0.
        uint8_t bit;
    } cases[] = {{"eye", 128}, {"Weapon", 64}, {"WEAPON", 64}, {"hand", 0}, {"grasper", 16}};
    for (const Case& c : cases) {
        LootRigblock part{};
        part.mRigblockPartType.SetOffset(cRecordArena::Global().NewText(c.partType));
        PostLoadLootRigblock(&part);
        EXPECT_EQ(part.mPartBit, c.bit) << c.partType;
        EXPECT_EQ(part.mHasPlayerCharacters, 0);
    }

    LootRigblock part{};
    part.mPlayerCharacterIds[1] = 77; // a name that does not resolve leaves its slot
    // Five names for four slots: the second fails, and the fifth has no room.
    SetNames(part.mPlayerCharacters, part.mPlayerCharactersCount,
             {"A.Noun", "Missing.Noun", "C.Noun", "D.Noun", "E.Noun"});
    SetNames(part.mClassTypes, part.mClassTypesCount, {"Sentinel", "tempest"});
    PostLoadLootRigblock(&part);
    EXPECT_EQ(part.mHasPlayerCharacters, 1);
    EXPECT_EQ(part.mPlayerCharacterIds[0], Id("A.Noun"));
    EXPECT_EQ(part.mPlayerCharacterIds[1], 77u);
    EXPECT_EQ(part.mPlayerCharacterIds[3], Id("D.Noun"));
    EXPECT_EQ(ids.mAsked.size(), 4u); // the fifth is not looked at
    // Sentinel at position 0 and tempest at position 2 give 1 + 4 = 5.
    EXPECT_EQ(part.mClassMask, 5u);
    SetLootAssetIdLookup(previous);
}

// The return value counts the items in the text and not the values stored, so it can exceed the
// room: seven numbers for five places return 7. An empty or unreadable item is counted and takes
// its place, but the value already there stays, as the 9 in "1,,3" shows.
TEST(LootParts, NumberTexts)
{
    struct Case
    {
        const char* text;
        size_t given;
        std::vector<float> values; // of five, starting from all 9
    } cases[] = {
        {"", 0, {9, 9, 9, 9, 9}},           {"0.5,2", 2, {0.5f, 2, 9, 9, 9}},
        {"1, 2 ,3,4,5,6,7", 7, {1, 2, 3, 4, 5}}, {"1,,3", 3, {1, 9, 3, 9, 9}},
        {"x,2", 2, {9, 2, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        std::vector<float> values(5, 9.0f);
        EXPECT_EQ(ReadLootNumbers(c.text, 128, values.data(), values.size()), c.given) << c.text;
        EXPECT_EQ(values, c.values) << c.text;
    }
    // A buffer without a terminator is read only up to its capacity.
    const char unterminated[4] = {'1', ',', '2', '3'};
    float two[2] = {0, 0};
    EXPECT_EQ(ReadLootNumbers(unterminated, sizeof unterminated, two, 2), 2u);
    EXPECT_EQ(two[1], 23.0f);
}

TEST(LootParts, ListSlotsFromStoredBytesFreeNothing)
{
    // A list slot that came in with an image names a block of someone else's (here another
    // live block; in an image from another process, anything at all): neither the reload in
    // the post-load hook nor the unload may free it.
    cRecordArena& arena = cRecordArena::Global();
    const uint32_t others = arena.Allocate(64);
    ASSERT_NE(others, 0u);
    LootPreferences preferences{};
    // Gives the hook a pair of bases, so that it has a list to build for this slot as well as for
    // the part kinds.
    std::strcpy(preferences.mPointValue_ExponentBasesPerItemLevel, "2,3");
    preferences.mPartKinds.SetOffset(others);
    preferences.mExponentBases.SetOffset(others);
    PostLoadLootPreferences(&preferences);
    EXPECT_GT(arena.BlockSize(others), 0u);
    const uint32_t kinds = preferences.mPartKinds.Offset();
    ASSERT_NE(kinds, others);
    ASSERT_GT(arena.BlockSize(kinds), 0u);

    // The same slots in another record own nothing; the record's own unload frees its lists.
    LootPreferences copy = preferences;
    UnloadLootPreferences(&copy);
    EXPECT_GT(arena.BlockSize(kinds), 0u);
    UnloadLootPreferences(&preferences);
    // A block size of 0 means that the block is no longer allocated, so the owner's unload did
    // free the list.
    EXPECT_EQ(arena.BlockSize(kinds), 0u);
    EXPECT_EQ(LootPartKinds(preferences), nullptr);
    EXPECT_GT(arena.BlockSize(others), 0u);
    arena.Free(others);
}

// Checks what the hook derives from texts and single fields: the rows of drop chances, the pairs
// of exponent bases and the list of part kinds.
TEST(LootParts, PreferencesPostLoadAndUnload)
{
    LootPreferences preferences{};
    preferences.mPartChance_Hand = 0.25f;
    preferences.mMinDropLevel_Hands = 4;
    preferences.mPartChance_Offense = 0.5f;
    std::string row;
    // 25 numbers for a row of 19. The rare row is followed by the epic one, so if the surplus were
    // stored, 20 would appear at the start of the epic row, which is checked below to be 0.
    for (int i = 1; i <= 25; ++i)
        row += std::to_string(i) + (i < 25 ? "," : "");
    std::strcpy(preferences.mNpcDropRarityChances_Rare, row.c_str());
    std::strcpy(preferences.mNpcDropRarityChances_Basic, "0.5,0.25");
    preferences.mDropRarityChances[2] = 7.0f; // not given by the basic text: stays
    // The numbers are read in pairs, 2 with 3 and 0 with 4. The pair that starts with 0 is not
    // kept, so one pair remains.
    std::strcpy(preferences.mPointValue_ExponentBasesPerItemLevel, "2,3,0,4");

    PostLoadLootPreferences(&preferences);
    // The table is one flat array: row r starts at r x 19, with basic as row 0, rare as row 2 and
    // epic as row 3.
    const float* rare = preferences.mDropRarityChances + 2 * 19;
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(rare[i], float(i + 1)) << i;
    EXPECT_EQ(preferences.mDropRarityChances[3 * 19], 0.0f); // the epic row is untouched
    EXPECT_EQ(preferences.mDropRarityChances[0], 0.5f);
    EXPECT_EQ(preferences.mDropRarityChances[1], 0.25f);
    EXPECT_EQ(preferences.mDropRarityChances[2], 7.0f);

    uint32_t pairs = 0;
    const float* bases = LootExponentBases(preferences, &pairs);
    ASSERT_EQ(pairs, 1u);
    EXPECT_EQ(bases[0], 2.0f);
    EXPECT_EQ(bases[1], 3.0f);

    // The order of the kinds is fixed and differs from the order of the type bits: entry 0 is
    // offense, entry 3 has the weapon bit 64, and entry 5 has bit 16.
    const cLootPartKind* kinds = LootPartKinds(preferences);
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds[0].mChance, 0.5f);
    EXPECT_EQ(kinds[0].mWeight, 0.5f); // the weight starts as the chance
    EXPECT_STREQ(static_cast<const char*>(cRecordArena::Global().Resolve(kinds[0].mPartTypeName)), "offense");
    // The preference fields for hands feed the kind named "grasper", so a part type of "hand"
    // finds no bit while "grasper" does.
    EXPECT_EQ(kinds[5].mChance, 0.25f);
    EXPECT_EQ(kinds[5].mMinDropLevel, 4);
    EXPECT_EQ(kinds[5].mPartTypeBit, 16u);
    EXPECT_STREQ(static_cast<const char*>(cRecordArena::Global().Resolve(kinds[5].mPartTypeName)), "grasper");
    EXPECT_EQ(kinds[3].mPartTypeBit, 64u);

    // After the unload both accessors have to give null, and the pair count has to go back to 0,
    // so that a caller looping over the count reads nothing from the freed list.
    UnloadLootPreferences(&preferences);
    EXPECT_EQ(LootPartKinds(preferences), nullptr);
    EXPECT_EQ(LootExponentBases(preferences, &pairs), nullptr);
    EXPECT_EQ(pairs, 0u);
}

} // namespace
} // namespace OV

// The generated tables as registered in the process-wide registry: sizes, offsets, defaults,
// layout hashes, hooks, start-up ids and asset references.

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/CatalogRecordHooks.h"
#include "data/descriptors/DifficultyHealthFactor.h"
#include "data/descriptors/tables/CatalogRecords.h"
#include "data/descriptors/tables/CinematicUnlockWeapon.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/EditorPrefs.h"
#include "data/descriptors/tables/SpaceshipTuning.h"
#include "data/descriptors/tables/StartupNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace OV {
namespace {

// Hashes a name the way the tables do, ignoring case, so that the tests can refer to types and
// fields by text.
uint32_t Id(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name); }

// What the registry answered before anything finalised it: the first thing this program does.
bool gFoundBeforeInit = true;

// GoogleTest runs the SetUp of a global environment before the first test, which makes this the
// one place where the registry can still be seen unfinalised.
class FinaliseOnce : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The lookups must come before InitTypeDescriptors, or they would find the types. The flag
        // starts as true, so the test that reads it also fails if this never ran.
        gFoundBeforeInit = FindTypeDescriptor(Id("SpaceshipTuning")) || FindTypeDescriptor(Id("TestAsset"));
        InitTypeDescriptors();
    }
};
// Registered while globals are initialised, ahead of the test run. GoogleTest takes ownership of
// the environment and deletes it.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new FinaliseOnce);

// Finds a registered type by name. A missing type is recorded as a failure and answered with an
// empty static descriptor, so the calling test goes on without a null dereference. ASSERT_NE is no
// option here, as it can't be used in a function that returns a value.
const TypeDescriptor& Type(const char* name)
{
    const TypeDescriptor* type = FindTypeDescriptor(Id(name));
    EXPECT_NE(type, nullptr) << name;
    static const TypeDescriptor kNone;
    return type ? *type : kNone;
}

// Finds a field by type and field name, with the same fallback as Type: the reference stays valid
// after a failed lookup, so callers can read members from it directly.
const FieldDescriptor& Field(const char* type, const char* field)
{
    const FieldDescriptor* f = Type(type).FindField(Id(field));
    EXPECT_NE(f, nullptr) << type << "." << field;
    static const FieldDescriptor kNone{};
    return f ? *f : kNone;
}

// Reinterprets the stored bits of a float default; 0x3f800000 gives 1.0f. Copying the bytes avoids
// the undefined behaviour of reading through a cast pointer.
float FloatOf(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST(DescriptorTables, NothingIsFoundBeforeInit)
{
    EXPECT_FALSE(gFoundBeforeInit);
}

TEST(DescriptorTables, FieldCountsAndSizes)
{
    struct Case
    {
        const char* type;
        // Number of fields, then the record size in bytes.
        uint32_t fields, size;
    } cases[] = {
        {"cSpaceshipCameraTuning", 2, 20}, {"SpaceshipTuning", 77, 668}, {"cToolPos", 5, 20},
        {"cAssetQueryString", 1, 4},       {"cLayerPrefs", 3, 8},        {"EditorPrefs", 26, 156},
        {"CatalogEntry", 7, 40},           {"Catalog", 1, 8},            {"TestAsset", 2, 8},
        {"TestProcessedAsset", 1, 4},      {"cKeyAsset", 1, 16},         {"cThumbnailCaptureParameters", 15, 108},
        {"DifficultyTuning", 5, 40},       {"cCinematicView", 5, 40},    {"Cinematic", 1, 8},
        {"PopupTip", 1, 104},              {"UnlockDef", 11, 80},        {"UnlocksTuning", 1, 8},
        {"WeaponDef", 7, 32},              {"WeaponTuning", 1, 8},
    };
    for (const Case& c : cases) {
        const TypeDescriptor& t = Type(c.type);
        EXPECT_EQ(t.mFieldCount, c.fields) << c.type;
        EXPECT_EQ(t.mSize, c.size) << c.type;
        EXPECT_STREQ(t.mName, c.type);
    }
    // The compiled structs must be as large as their descriptors say, because the described
    // offsets are applied to those structs in memory.
    EXPECT_EQ(sizeof(SpaceshipTuning), 668u);
    EXPECT_EQ(sizeof(EditorPrefs), 156u);
}

TEST(DescriptorTables, OffsetsAndOrder)
{
    struct Case
    {
        const char* type;
        const char* field;
        // The index is the position in the field table, the offset the position in memory, and the
        // two orders can differ: toolbarVisible follows showEditorWidgets in the table but lies
        // one byte before it, at 112 against 113. Code must not derive one from the other.
        uint32_t index, offset;
    } cases[] = {
        {"EditorPrefs", "showEditorWidgets", 8, 113},
        {"EditorPrefs", "toolbarVisible", 9, 112},
        {"EditorPrefs", "useCurrentPositionAsPlayerStartingPoint", 25, 152},
        {"CatalogEntry", "dataCrc", 3, 24},
        {"CatalogEntry", "typeCrc", 4, 20},
        {"SpaceshipTuning", "camera_planet_editor", 22, 184},
        {"SpaceshipTuning", "deck_context_menu_scale_base", 55, 476},
        {"SpaceshipTuning", "empty_squad_slot_scale", 64, 548},
        {"SpaceshipTuning", "planet_screen_ui_scale", 76, 664},
        {"SpaceshipTuning", "dias_light_in_deck_color", 9, 76},
        {"cSpaceshipCameraTuning", "name", 0, 12},
        {"UnlockDef", "description", 10, 76},
        {"PopupTip", "namespace", 0, 20},
        {"DifficultyTuning", "ExpectedAvatarLevel", 4, 32},
        {"cThumbnailCaptureParameters", "poseAnimID", 14, 104},
    };
    for (const Case& c : cases) {
        const FieldDescriptor& f = Field(c.type, c.field);
        EXPECT_EQ(f.mIndex, c.index) << c.type << "." << c.field;
        EXPECT_EQ(f.mOffset, c.offset) << c.type << "." << c.field;
    }
    // The companion offset is signed and counts from the field itself: name lies at 12, so -12
    // leads to the start of the record.
    EXPECT_EQ(Field("cSpaceshipCameraTuning", "name").mCompanionOffset, -12);
    EXPECT_EQ(Field("cKeyAsset", "key").mCompanionOffset, 4);
    EXPECT_EQ(Field("CatalogEntry", "tags").mCompanionOffset, 4);
    EXPECT_EQ(Field("CatalogEntry", "tags").mElementSize, 4u);
    // The element size of the entries array must equal the size of CatalogEntry, 40, or stepping
    // through the array would miss the records.
    EXPECT_EQ(Field("Catalog", "entries").mSubElementSize, 40u);
    // The 80 elements start at offset 20 of a 104-byte record, so the text is held inline and not
    // behind a pointer.
    EXPECT_EQ(Field("PopupTip", "namespace").mCount, 80u);
    EXPECT_STREQ(Field("SpaceshipTuning", "level").mSubTypeName, "Level");
}

TEST(DescriptorTables, IdsAreTheLowerCaseNameHashes)
{
    // Follows the registry's own list, so every registered type is checked, also those that no
    // other test names. A new table is covered without a change here.
    for (const TypeDescriptor* t = GetTypeRegistry().Head(); t; t = t->mNext) {
        EXPECT_EQ(t->mTypeId, Id(t->mName));
        for (uint32_t i = 0; i < t->mFieldCount; ++i) {
            const FieldDescriptor& f = t->mFields[i];
            EXPECT_EQ(f.mNameId, Id(f.mName)) << t->mName << "." << f.mName;
            EXPECT_EQ(f.mTypeId, Id(f.mTypeName)) << t->mName << "." << f.mName;
            // A field without a sub-type still needs a sub-type name to hash; NativeField stores
            // "0" for this.
            EXPECT_EQ(f.mSubTypeId, Id(f.mSubTypeName)) << t->mName << "." << f.mName;
            // A field may end exactly at the end of its record but not beyond it. The count
            // matters for inline arrays, whose element size alone would understate their extent.
            EXPECT_LE(f.mOffset + f.mCount * f.mElementSize, t->mSize) << t->mName << "." << f.mName;
        }
    }
}

// Check values from tools/layout_hash.py, which reads the data files with code of its own.
TEST(DescriptorTables, LayoutHashes)
{
    struct Case
    {
        const char* type;
        uint32_t hash;
    } cases[] = {
        {"TestAsset", 0x51c0a54bu},       {"cToolPos", 0xb788c027u},
        {"EditorPrefs", 0xce8ce1b1u},     {"cSpaceshipCameraTuning", 0x5d1c8f43u},
        {"SpaceshipTuning", 0x3d61e1f3u}, {"CatalogEntry", 0x91ada895u},
        {"Catalog", 0xb3e872a6u},         {"DifficultyTuning", 0xf1f77329u},
        {"UnlockDef", 0x062d59ddu},       {"cThumbnailCaptureParameters", 0xe5efcd38u},
    };
    // A mismatch means that the registry and the script disagree about the type. When a data file
    // changes on purpose, the value here has to be renewed from the script, not from the registry,
    // or the check would compare the registry with itself.
    for (const Case& c : cases)
        EXPECT_EQ(Type(c.type).mLayoutHash, c.hash) << c.type;
}

TEST(DescriptorTables, Defaults)
{
    // Scalar defaults are kept as bits in mBits, while texts and whole records are reached through
    // mPointer. Reading the wrong one of the two gives no useful value.
    EXPECT_EQ(FloatOf(Field("cSpaceshipCameraTuning", "weight").mDefault.mBits), 1.0f);
    EXPECT_EQ(FloatOf(Field("SpaceshipTuning", "ui_delay_mouseover").mDefault.mBits), 0.5f);
    EXPECT_EQ(FloatOf(Field("EditorPrefs", "snapAngle").mDefault.mBits), 0.01745f);
    EXPECT_EQ(Field("cToolPos", "visible").mDefault.mBits, 1u);
    EXPECT_EQ(Field("TestAsset", "foo").mDefault.mBits, 10u);
    EXPECT_STREQ(static_cast<const char*>(Field("TestProcessedAsset", "foo").mDefault.mPointer), "default");
    EXPECT_STREQ(static_cast<const char*>(Field("EditorPrefs", "lastLevel").mDefault.mPointer), "Throne.Level");
    // A reference without a default has a null pointer, unlike an empty text, which points to a
    // terminated string of length zero.
    EXPECT_EQ(Field("SpaceshipTuning", "level").mDefault.mPointer, nullptr);
    EXPECT_EQ(Field("EditorPrefs", "cameraMode").mDefault.mBits, 0u);
    // A new layer starts without a name, unlocked and shown.
    EXPECT_STREQ(static_cast<const char*>(Field("cLayerPrefs", "layerName").mDefault.mPointer), "");
    // The combined bits are zero only if both defaults are.
    EXPECT_EQ(Field("cLayerPrefs", "locked").mDefault.mBits | Field("cLayerPrefs", "hidden").mDefault.mBits, 0u);

    const char* tools[4] = {"assetBrowser", "propBrowser", "aiEditor", "layers"};
    for (int i = 0; i < 4; ++i) {
        // The default of a nested record is a complete instance. Only assetBrowser starts visible
        // here, although the visible field of cToolPos itself defaults to 1: the instance given by
        // the outer field decides.
        const auto* instance = static_cast<const cToolPos*>(Field("EditorPrefs", tools[i]).mDefault.mPointer);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->mVisible, i == 0) << tools[i];
        EXPECT_EQ(instance->mLeft | instance->mRight | instance->mTop | instance->mBottom, 0);
    }

    const auto* orientation = static_cast<const cOVQuaternion*>(Field("cCinematicView", "orientation").mDefault.mPointer);
    ASSERT_NE(orientation, nullptr);
    // The default orientation is the identity rotation, w = 1 with no x, y or z part; an all-zero
    // quaternion would not be a rotation.
    EXPECT_EQ(orientation->w, 1.0f);
    EXPECT_EQ(orientation->x + orientation->y + orientation->z, 0.0f);

    const auto* position =
        static_cast<const cOVVector3*>(Field("cThumbnailCaptureParameters", "cameraPosition").mDefault.mPointer);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->x, -10.0f);
    const char* rows[3] = {"cameraRotation_0", "cameraRotation_1", "cameraRotation_2"};
    for (int r = 0; r < 3; ++r) {
        // The rotation is described as three separate row fields, each with its own default of
        // three floats. Together they form the identity matrix, with 1 where row and column agree.
        const auto* row = static_cast<const float*>(Field("cThumbnailCaptureParameters", rows[r]).mDefault.mPointer);
        ASSERT_NE(row, nullptr);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(row[c], r == c ? 1.0f : 0.0f);
    }
    EXPECT_EQ(FloatOf(Field("cThumbnailCaptureParameters", "fovY").mDefault.mBits), 30.0f);
    EXPECT_EQ(FloatOf(Field("cThumbnailCaptureParameters", "farPlane").mDefault.mBits), 200.0f);
}

TEST(DescriptorTables, EditAnnotations)
{
    // The three fields cover the three possible cases: an annotation with a range, one without a
    // range, and none at all, which is a null pointer. mMin and mMax are read only where mHasRange
    // is 1.
    const FieldEditInfo* fov = Field("cThumbnailCaptureParameters", "fovY").mEditInfo;
    ASSERT_NE(fov, nullptr);
    EXPECT_EQ(fov->mNameId, Id("edit"));
    EXPECT_EQ(fov->mHasRange, 1u);
    EXPECT_EQ(fov->mMin, 1.0f);
    EXPECT_EQ(fov->mMax, 179.0f);
    const FieldEditInfo* pose = Field("cThumbnailCaptureParameters", "poseAnimID").mEditInfo;
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->mHasRange, 0u);
    EXPECT_EQ(Field("DifficultyTuning", "GearScoreRange").mEditInfo, nullptr);
}

TEST(DescriptorTables, EnumNamesMatchIgnoringCase)
{
    const FieldDescriptor& mode = Field("EditorPrefs", "cameraMode");
    int32_t value = -1;
    EXPECT_TRUE(EnumValueOfName("Maya Camera", mode.mEnumValues, mode.mEnumCount, &value));
    EXPECT_EQ(value, 2);
    // Cleared again so that the second lookup can't pass on the value left by the first.
    value = -1;
    EXPECT_TRUE(EnumValueOfName("maya camera", mode.mEnumValues, mode.mEnumCount, &value));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(EnumValueOfName("Orbit Camera", mode.mEnumValues, mode.mEnumCount, &value));
    const FieldDescriptor& unlock = Field("UnlockDef", "unlockType");
    // The nine values include 8, which is looked up by value below to cover the opposite
    // direction, from number to name.
    EXPECT_EQ(unlock.mEnumCount, 9u);
    const char* name = nullptr;
    EXPECT_TRUE(EnumNameOfValue(8, unlock.mEnumValues, unlock.mEnumCount, &name));
    EXPECT_STREQ(name, "editor_flair_slots");
}

TEST(DescriptorTables, EveryTableFieldIsLocal)
{
    for (const char* name : {"SpaceshipTuning", "EditorPrefs", "CatalogEntry", "UnlockDef", "DifficultyTuning"}) {
        const TypeDescriptor& t = Type(name);
        // A zero sync mask and a refusal for each single field belong together: these records are
        // local data, and no field of theirs may be accepted from a remote sender.
        EXPECT_EQ(t.mSyncMask, 0u) << name;
        for (uint32_t i = 0; i < t.mFieldCount; ++i)
            EXPECT_FALSE(FieldMayBeReceived(t.mFields[i])) << name << "." << t.mFields[i].mName;
    }
}

TEST(DescriptorTables, TestAssetUpgradesOnlyBelowVersionOne)
{
    const TypeHooks* hooks = Type("TestAsset").mHooks;
    ASSERT_NE(hooks, nullptr);
    ASSERT_NE(hooks->mUpgrade, nullptr);
    EXPECT_EQ(hooks->mVersion, 1u);
    EXPECT_EQ(hooks->mProcess, nullptr);
    // What the asset reader does: upgrade when the stored version is below the type's.
    for (const auto& [stored, bar] : {std::pair<int32_t, int32_t>{0, 6}, {1, 10}, {-1, 6}}) {
        TestAsset asset{};
        asset.mFoo = 3;
        asset.mBar = 10;
        // The cast keeps the comparison signed. Against the unsigned version, -1 would turn into
        // 4294967295 and the upgrade would be skipped.
        if (stored < int32_t(hooks->mVersion))
            hooks->mUpgrade(&asset, nullptr, stored, int32_t(hooks->mVersion));
        EXPECT_EQ(asset.mBar, bar) << "stored version " << stored;
    }
    TestAsset direct{};
    direct.mFoo = 3;
    direct.mBar = 10;
    // Called directly, without the check made by the reader, the hook must still leave a record of
    // version 1 alone.
    hooks->mUpgrade(&direct, nullptr, 1, 1);
    EXPECT_EQ(direct.mBar, 10);
}

TEST(DescriptorTables, TestProcessedAssetHooks)
{
    const TypeHooks* hooks = Type("TestProcessedAsset").mHooks;
    ASSERT_NE(hooks, nullptr);
    EXPECT_EQ(hooks->mVersion, 0u);
    EXPECT_EQ(hooks->mUpgrade, nullptr);
    TestProcessedAsset asset{};
    // Each hook stores a different text, so the text shows which one ran last. The calls are made
    // by hand, in the order process, post-load, pre-save, unload.
    hooks->mProcess(&asset);
    EXPECT_STREQ(asset.mFoo.Get(), "processed");
    hooks->mPostLoad(&asset);
    EXPECT_STREQ(asset.mFoo.Get(), "loaded");
    // The offset is kept because unloading clears the slot, and the later checks need to know
    // where the text was.
    const uint32_t loaded = asset.mFoo.Offset();
    hooks->mPreSave(&asset);
    EXPECT_STREQ(asset.mFoo.Get(), "save");
    hooks->mUnload(&asset);
    // Unloading only sets the slot to null; the text itself stays in the arena.
    EXPECT_TRUE(asset.mFoo.IsNull());
    // The texts are static: freeing one is refused and it stays readable.
    EXPECT_FALSE(cRecordArena::Global().Free(loaded));
    hooks->mPostLoad(&asset);
    // Loading again yields the same offset, so the hook points at one lasting text and doesn't
    // allocate a new one each time.
    EXPECT_EQ(asset.mFoo.Offset(), loaded);
}

TEST(DescriptorTables, DifficultyHealthFactor)
{
    DifficultyTuning tuning{};
    // Without a table the factor is a neutral 1.0, whatever the difficulty.
    EXPECT_EQ(GetDifficultyHealthFactor(tuning, 3), 1.0f);
    cRecordArena& arena = cRecordArena::Global();
    // The values must lie in the process-wide arena, since the tuning's pointer field holds an
    // offset from that arena's base and can't refer to an array on the stack. Offset 0 is the null
    // value, so it signals a failed allocation.
    const uint32_t offset = arena.Allocate(3 * sizeof(float));
    ASSERT_NE(offset, 0u);
    const float values[3] = {1.0f, 1.5f, 2.0f};
    std::memcpy(arena.Resolve(offset), values, sizeof values);
    tuning.mHealthPercentIncrease.SetOffset(offset);
    // Pointer and count are separate members and have to be set together.
    tuning.mHealthPercentIncreaseCount = 3;
    // Difficulties count from 1: difficulty 2 reads the second entry, 1.5. Both 7 and 0 lie
    // outside the three entries and get the last one, 2.0.
    for (const auto& [difficulty, factor] :
         {std::pair<int32_t, float>{1, 1.0f}, {2, 1.5f}, {3, 2.0f}, {7, 2.0f}, {0, 2.0f}})
        EXPECT_EQ(GetDifficultyHealthFactor(tuning, difficulty), factor) << "difficulty " << difficulty;
    // The test allocated the block and releases it; the tuning holds no more than its offset.
    arena.Free(offset);
}

TEST(DescriptorTables, CharacterTypeBySienceIndex)
{
    // The position in this list is the index other code passes in, so reordering the references
    // would change the meaning of stored indices.
    const char* names[5] = {"Technology.CharacterType", "Spacetime.CharacterType", "Life.CharacterType",
                            "Elements.CharacterType", "Supernatural.CharacterType"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(GetCharacterTypeRef(i), nullptr);
        EXPECT_STREQ(GetCharacterTypeRef(i)->Name(), names[i]);
    }
    // Indices outside 0 to 4 give null on both sides, so callers have to check the result before
    // they ask for a name.
    EXPECT_EQ(GetCharacterTypeRef(5), nullptr);
    EXPECT_EQ(GetCharacterTypeRef(-1), nullptr);
}

TEST(DescriptorTables, StartUpNameIds)
{
    // Pass and config share one name and therefore one id; the id alone can't tell which of them
    // is meant.
    EXPECT_EQ(kIdFullDeferredPass, kIdFullDeferredConfig);
    EXPECT_EQ(kIdFullDeferredPass, Id("FullDeferred"));
    EXPECT_EQ(kIdTag, Id("_tag"));
    // Case makes no difference to the hash, so "AURA" has the same id as "aura".
    EXPECT_EQ(kIdAura, Id("AURA"));
    EXPECT_EQ(kIdDiffuseLampPower, Id("diffuse_lamp_power"));
    // These id arrays are addressed by position, so the tests pin single positions and not just
    // the presence of a name.
    const char* lights[4] = {"Parallel", "Point", "Spot", "Line"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kLightKindIds[i], Id(lights[i]));
    EXPECT_EQ(kPartSlotWindowIds[0], Id("None"));
    EXPECT_EQ(kPartSlotWindowIds[8], Id("flairSlotWindows"));
    EXPECT_EQ(kCombatTextSwitchIds[6], Id("ShowHealingDoneToEnemies"));
    EXPECT_STREQ(kGraphicsOptionNames[0], "OptionShadows");
    EXPECT_STREQ(kGraphicsOptionNames[11], "OptionScreenSize");
}

TEST(DescriptorTables, PendingReferencesInCreationOrder)
{
    // The list is compared entry by entry, so order and repeats both count: SpaceshipTuning
    // appears four times because four separate references name it. A new reference in any linked
    // module has to be entered here at its place in the creation order.
    const std::vector<std::string> expected = {
        "Technology.CharacterType", "Spacetime.CharacterType", "Life.CharacterType", "Elements.CharacterType",
        "Supernatural.CharacterType", "DifficultyTuning.DifficultyTuning", "MagicNumbers.MagicNumbers",
        "UnlocksTuning.UnlocksTuning", "Local.EditorPrefs", "SpaceshipTuning.SpaceshipTuning",
        "SpaceshipTuning.SpaceshipTuning", "SpaceshipTuning.SpaceshipTuning", "SpaceshipTuning.SpaceshipTuning",
        "SpawnPoint_MapRoomUI.Noun", "SpawnPoint_PlanetScreen.Noun", "DifficultyTuning.DifficultyTuning",
        "DifficultyTuning.DifficultyTuning", "combattext_damage.ServerEventDef",
        "combattext_damage_critical.ServerEventDef", "combattext_enemy_damage.ServerEventDef",
        "combattext_enemy_damage_critical.ServerEventDef", "combattext_absorb.ServerEventDef",
        "combattext_absorb_critical.ServerEventDef", "combattext_enemy_absorb.ServerEventDef",
        "combattext_enemy_absorb_critical.ServerEventDef", "combattext_heal.ServerEventDef",
        "combattext_critical_heal.ServerEventDef", "life_healing_target_effect.ServerEventDef",
        "combattext_dodge.ServerEventDef", "combattext_deflect.ServerEventDef", "combattext_resist.ServerEventDef",
        "combattext_immune.ServerEventDef", "combattext_resurrected.ServerEventDef",
        "common_death_regular_melee_effect_bio.ServerEventDef", "common_death_regular_melee_effect_cyber.ServerEventDef",
        "common_death_regular_melee_effect_necro.ServerEventDef",
        "common_death_regular_melee_effect_plasma.ServerEventDef",
        "common_death_regular_melee_effect_spacetime.ServerEventDef",
        "common_death_critical_melee_effect_bio.ServerEventDef", "common_death_critical_melee_effect_cyber.ServerEventDef",
        "common_death_critical_melee_effect_necro.ServerEventDef",
        "common_death_critical_melee_effect_plasma.ServerEventDef",
        "common_death_critical_melee_effect_spacetime.ServerEventDef",
        "common_death_critical_cyber_effect_bio.ServerEventDef", "common_death_critical_cyber_effect_cyber.ServerEventDef",
        "common_death_critical_cyber_effect_necro.ServerEventDef",
        "common_death_critical_cyber_effect_plasma.ServerEventDef",
        "common_death_critical_cyber_effect_spacetime.ServerEventDef",
        "common_death_critical_plasma_effect_bio.ServerEventDef",
        "common_death_critical_plasma_effect_cyber.ServerEventDef",
        "common_death_critical_plasma_effect_necro.ServerEventDef",
        "common_death_critical_plasma_effect_plasma.ServerEventDef",
        "common_death_critical_plasma_effect_spacetime.ServerEventDef",
        "common_death_critical_bio_effect_bio.ServerEventDef", "common_death_critical_bio_effect_cyber.ServerEventDef",
        "common_death_critical_bio_effect_necro.ServerEventDef", "common_death_critical_bio_effect_plasma.ServerEventDef",
        "common_death_critical_bio_effect_spacetime.ServerEventDef",
        "common_death_critical_necro_effect_bio.ServerEventDef", "common_death_critical_necro_effect_cyber.ServerEventDef",
        "common_death_critical_necro_effect_necro.ServerEventDef",
        "common_death_critical_necro_effect_plasma.ServerEventDef",
        "common_death_critical_necro_effect_spacetime.ServerEventDef",
        "common_death_critical_spacetime_effect_bio.ServerEventDef",
        "common_death_critical_spacetime_effect_cyber.ServerEventDef",
        "common_death_critical_spacetime_effect_necro.ServerEventDef",
        "common_death_critical_spacetime_effect_plasma.ServerEventDef",
        "common_death_critical_spacetime_effect_spacetime.ServerEventDef",
        // The match-state records.
        "DifficultyTuning.DifficultyTuning", "MagicNumbers.MagicNumbers", "level_up_effect.ServerEventDef",
        "overdrive_end.ServerEventDef",
        // The object records.
        "Global.ObjectExtents",
        // The loot module's references.
        "DirectorTuning.DirectorTuning", "DifficultyTuning.DifficultyTuning",
        "_generated/lootpreferences1.lootpreferences", "HealthOrb.Noun", "ManaOrb.Noun", "ResurrectOrb.Noun",
        "health_orb_drop.ServerEventDef", "mana_orb_drop.ServerEventDef", "resurrect_orb_drop.ServerEventDef",
        "gem_drop.ServerEventDef", "gem_pickup.ServerEventDef", "loot_acquired.ServerEventDef",
        "health_orb_pickup.ServerEventDef", "health_orb_full.ServerEventDef", "mana_orb_pickup.ServerEventDef",
        "mana_orb_full.ServerEventDef", "dna_pickup.ServerEventDef", "Loot_Drop.Noun", "loot_container_green.Noun",
        "loot_container_purple.Noun", "loot_container_white.Noun", "loot_spawn.ServerEventDef", "DNA.Noun",
        // The navigation tuning and the combat magic numbers.
        "Global.NavPowerTuning", "MagicNumbers.MagicNumbers",
        // The director's section buckets and curves, the elite affixes and tuning, the crystal tuning.
        "SectionConfig.SectionConfig", "DirectorTuning.DirectorTuning", "Elite.NPCAffix", "EliteCreate.NPCAffix",
        "CaptainCreate.NPCAffix", "Tuning.EliteNPCGlobals", "CrystalTuning.CrystalTuning",
        // The global definitions.
        "Default.AffixTuning",
    };
    std::vector<std::string> pending;
    for (const cAssetRef* ref : PendingAssetRefs()) {
        pending.push_back(ref->Name());
        // None of the references has been bound to a catalog entry at this point; they hold just
        // their names and ids.
        EXPECT_EQ(ref->Entry(), nullptr);
    }
    EXPECT_EQ(pending, expected);
    // Seven groups of five death effects, one for each of bio, cyber, necro, plasma and spacetime,
    // make 35.
    EXPECT_EQ(std::size(gDeathEffectRefs), 35u);
    EXPECT_EQ(std::size(gCombatTextEventRefs), 16u);
    // The id is the hash of the whole name with its type suffix, and again ignores case.
    EXPECT_EQ(gEditorPrefsRef.Id(), Id("local.editorprefs"));
}

} // namespace
} // namespace OV

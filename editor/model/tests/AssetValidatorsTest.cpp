/*
 * Tests the metadata, flag and model validators and a few small model helpers. The validators' ids
 * and type lists are checked directly, while their verdicts need the ValidatorChecks fixture,
 * which registers a model factory, supplies configuration lists and one known block, and saves
 * small models to a scratch folder. A check then goes by resource key alone, so each model must be
 * saved before it is validated. The helper tests at the end need no fixture.
 */
#include "editor/model/AssetValidators.h"
#include "editor/model/EditorModelHelpers.h"
#include "editor/model/ModelTypeConfiguration.h"
#include "editor/model/files/EditorModelDataFactory.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/ModelValidation.h"
#include "editor/parts/tests/support/FakeBlockParts.h"
#include "editor/parts/tests/support/MetadataRecords.h"

#include "app/kernel/assets/AssetLookups.h"
#include "app/kernel/tests/FakePropertyManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace PartsTest;

namespace {

// Each row gives the types in the order GetTypeAt must return them, so reordering a validator's
// list fails here as well as adding to it.
TEST(AssetValidators, TypesIdsAndValues)
{
    using namespace ModelKind;
    struct Case
    {
        IAssetValidator& validator;
        uint32_t id;
        uint32_t value;
        std::vector<uint32_t> types;
    };
    const Case cases[] = {
        {GetMetadataValidator(), 0x055A63A0, 7, {kBuilding, kCreature, kVehicle, kUfo, kFlora, kCell, 0x04F684A4}},
        {GetFlagValidator(), 0x02DC95B4, 9, {kBuilding, kCreature, kVehicle, kUfo, kFlora, kCell}},
        {GetModelValidator(), 0x052DA273, 11, {kCell, kCreature, kBuilding, kVehicle, kUfo}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.validator.GetValidatorId(), c.id);
        EXPECT_EQ(c.validator.GetValidatorValue(), c.value);
        // Fatal on a mismatch, because the loop below indexes by the expected length.
        ASSERT_EQ(c.validator.GetTypeCount(), int32_t(c.types.size()));
        for (size_t i = 0; i < c.types.size(); ++i)
        {
            EXPECT_EQ(c.validator.GetTypeAt(int32_t(i)), c.types[i]);
            EXPECT_TRUE(c.validator.AcceptsType(c.types[i]));
        }
        // One past the end and -1 both give 0xFFFFFFFF, and that marker must not itself pass as an
        // accepted type.
        EXPECT_EQ(c.validator.GetTypeAt(int32_t(c.types.size())), 0xFFFFFFFFu);
        EXPECT_EQ(c.validator.GetTypeAt(-1), 0xFFFFFFFFu);
        EXPECT_FALSE(c.validator.AcceptsType(0xFFFFFFFFu));
    }
    // Flora is in the other two lists but not in this one; the flora loop in the model validator
    // test relies on the same rule.
    EXPECT_FALSE(GetModelValidator().AcceptsType(kFlora));
}

// Model records saved through the model data factory into a scratch folder database, with
// hand-made block data and configuration lists.
class ValidatorChecks : public ::testing::Test
{
protected:
    // Order matters: the type mapping comes before MapModelTypeId is used, and the configuration
    // list is added before InitValidationConfig reads it. The configuration is reset here and in
    // TearDown so that no test sees another's masks.
    void SetUp() override
    {
        InstallModelTypeIdMapping();
        ResetValidationConfig();
        // The factory is a plain member of the fixture, so this extra reference keeps its count
        // from reaching zero when the manager lets go of it.
        mFactory.AddRef();
        ASSERT_TRUE(mResources.Manager().RegisterFactory(true, &mFactory, 0));
        mFactory.Initialize();
        // Loadable: parts exist; Editable: twins mutual.
        cPropertyList* config = NewList();
        config->SetResourceKey({ValidationProperty::kConfigInstance, kPropertyListTypeId, 0});
        SetInts(config, ValidationProperty::kLoadableMask, {14});
        SetInts(config, ValidationProperty::kEditableMask, {15});
        mProperties.Add(config);
        // Drops only the test's own reference; the property manager keeps the list alive.
        config->Release();
        InitValidationConfig();
        // The one block that exists in these tests; a model naming another instance, such as
        // 0xDEAD, refers to a part without data.
        mBlocks.Part(0xB0D1);
        // The list stays empty: having a configuration under the mapped type id is enough for the
        // creature models below to pass.
        cPropertyList* animal = NewList();
        animal->SetResourceKey({uint32_t(MapModelTypeId(ModelType::kAnimalCreature)), kPropertyListTypeId,
                                kModelConfigurationGroup});
        mProperties.Add(animal);
        animal->Release();
    }
    void TearDown() override
    {
        mResources.Manager().RegisterFactory(false, &mFactory, 0);
        ResetValidationConfig();
    }

    // Saves a binary model of the type with blocks of the part instances; returns its key as a
    // creature.
    Zo::ResourceKey SaveModel(uint32_t instance, uint32_t modelType, const std::vector<uint32_t>& parts,
                              int32_t twinOfFirst = -1)
    {
        ModelBuilder model(modelType);
        for (uint32_t part : parts)
            model.Add(part);
        // The default -1 means no twin. The guard is needed because a model saved without parts
        // has no first block to write to.
        if (!parts.empty())
            (*model).mBlocks[0].SetI32(ModelRecordField::kSymmetricIndex, twinOfFirst);
        const Zo::ResourceKey binary{instance, kBinaryModelType, 0x40620000};
        (*model).SetResourceKey(binary);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(mResources.Manager().SaveResource(model.get(), nullptr, mResources.Folder(0)));
        // Same instance and group as the saved binary but with the creature type, so the
        // validators have to find the binary model from the creature key.
        return {instance, ModelKind::kCreature, 0x40620000};
    }

    // Members are destroyed in reverse order, so the scratch resources outlast the factory and the
    // fakes.
    ScratchResources mResources;
    cEditorModelDataFactory mFactory;
    KernelTest::FakePropertyManager mProperties;
    FakeBlockParts mBlocks;
};

// One valid model, then one fault at a time. Twin index 4 is out of range because the model has a
// single block, whose only index is 0.
TEST_F(ValidatorChecks, ModelValidatorPassesLoadableAndEditableModels)
{
    EXPECT_TRUE(GetModelValidator().Check(SaveModel(1, ModelType::kAnimalCreature, {0xB0D1})));
    EXPECT_FALSE(GetModelValidator().Check(SaveModel(2, ModelType::kAnimalCreature, {0xDEAD}))) << "Loadable";
    EXPECT_FALSE(GetModelValidator().Check(SaveModel(3, ModelType::kAnimalCreature, {0xB0D1}, 4))) << "Editable";
    EXPECT_FALSE(GetModelValidator().Check({9, ModelKind::kCreature, 0x40620000})) << "not loaded";
    // The part is the one that passes in the first check, so the refusal comes from the flora
    // type. Each round saves over instance 4.
    for (uint32_t flora : {ModelType::kFloraSmall, ModelType::kFloraMedium, ModelType::kFloraLarge})
        EXPECT_FALSE(GetModelValidator().Check(SaveModel(4, flora, {0xB0D1})));
}

// A model without any blocks passes as long as its type word is set; type 0 and a key that was not
// saved both fail.
TEST_F(ValidatorChecks, FlagValidatorNeedsTheModelTypeWord)
{
    EXPECT_TRUE(GetFlagValidator().Check(SaveModel(1, ModelType::kCell, {})));
    EXPECT_FALSE(GetFlagValidator().Check(SaveModel(2, 0, {})));
    EXPECT_FALSE(GetFlagValidator().Check({9, ModelKind::kCreature, 0x40620000}));
    // A resource that is no model.
    mResources.Write(0, {5, kAssetMetadataType, 0x40620000}, "name");
    // The resource exists here, so this differs from the missing key above: being present is not
    // enough.
    EXPECT_FALSE(GetFlagValidator().Check({5, kAssetMetadataType, 0x40620000}));
}

// The same key is checked before and after the write, so the record is the only thing that
// changed. It shares the model's instance and group and differs in type.
TEST_F(ValidatorChecks, MetadataValidatorNeedsTheRecord)
{
    const Zo::ResourceKey model{0x31, ModelKind::kCreature, 0x40620000};
    EXPECT_FALSE(GetMetadataValidator().Check(model));
    mResources.Write(0, {model.mInstance, kAssetMetadataType, model.mGroup}, "Grazer");
    EXPECT_TRUE(GetMetadataValidator().Check(model));
}

// Adds one requirement at a time to the same list, so each expectation turns on the single line
// before it.
TEST_F(ValidatorChecks, ModelTypeUsableNeedsBothPalettesAndTheCost)
{
    constexpr uint32_t kType = 0x7D433FAD;
    ModelBuilder model(ModelType::kVehicleMilitaryLand);
    SetInt(mBlocks.Part(0xB0D1), ValidationProperty::kPartCost, 5);
    model.Add(0xB0D1);
    EXPECT_FALSE(IsModelTypeUsable(*model, kType, false)) << "no list";
    cPropertyList* list = NewList();
    list->SetResourceKey({kType, kPropertyListTypeId, kModelConfigurationGroup});
    mProperties.Add(list);
    list->Release();
    // The list is edited after it was added and released: the manager's reference keeps it alive,
    // and the check sees each new property.
    SetKey(list, ValidationProperty::kPartsPaletteKey, {1, 0, 0});
    EXPECT_FALSE(IsModelTypeUsable(*model, kType, false)) << "one palette";
    SetKey(list, ValidationProperty::kPaintPaletteKey, {2, 0, 0});
    EXPECT_TRUE(IsModelTypeUsable(*model, kType, false));
    // The last argument turns the cost check on: the part costs 5, which is over a limit of 0.
    EXPECT_FALSE(IsModelTypeUsable(*model, kType, true)) << "no limit means 0";
    SetInt(list, ValidationProperty::kCostLimit, 5);
    // Cost 5 against limit 5 passes, so the limit itself is still allowed.
    EXPECT_TRUE(IsModelTypeUsable(*model, kType, true));
}

// The last row holds types outside the economic, cultural and military families, including 0; they
// share one fallback role.
TEST(EditorModelHelpers, VehicleRoles)
{
    using namespace ModelType;
    struct Case
    {
        uint32_t type;
        uint32_t role;
    };
    const Case cases[] = {
        {kVehicleEconomicAir, 0x0632946A},   {kVehicleEconomicWater, 0x0632946A}, {kVehicleEconomicLand, 0x0632946A},
        {kVehicleCulturalWater, 0x06329469}, {kVehicleCulturalAir, 0x06329469},   {kVehicleCulturalLand, 0x06329469},
        {kVehicleMilitaryAir, 0x06329468},   {kVehicleMilitaryLand, 0x06329468},  {kVehicleMilitaryWater, 0x06329468},
        {kVehicleColonyAir, 0x11B78A72},     {kAnimalCreature, 0x11B78A72},       {0, 0x11B78A72},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapVehicleRole(c.type), c.role) << std::hex << c.type;
}

// The cursor moves past every matching character even when the match fails: "abc" against "abd"
// returns false with the cursor 2 further on. A caller that wants to try another prefix must keep
// its own copy of the start.
TEST(EditorModelHelpers, MatchPrefix)
{
    struct Case
    {
        const char* text;
        const char* prefix;
        bool matched;
        size_t advanced;
    };
    const Case cases[] = {
        {"abc", "", true, 0}, {"abc", "ab", true, 2}, {"abc", "abc", true, 3},
        {"abc", "abd", false, 2}, {"ab", "abc", false, 2}, {"xbc", "ab", false, 0},
    };
    for (const Case& c : cases)
    {
        const char* cursor = c.text;
        EXPECT_EQ(MatchPrefix(cursor, c.prefix), c.matched) << c.text << " " << c.prefix;
        EXPECT_EQ(size_t(cursor - c.text), c.advanced) << c.text << " " << c.prefix;
    }
}

// The ids 3, 5, 5 hold a duplicate on purpose: the search must return the first of the two. An
// index of -1 or of the list's size gives null.
TEST(EditorModelHelpers, ContainerHelpers)
{
    std::vector<cEditorStringRecord*> records;
    for (uint32_t id : {3u, 5u, 5u})
    {
        records.push_back(new cEditorStringRecord);
        records.back()->mId = id;
    }
    EXPECT_EQ(FindRecordById(records, 5), records[1]);
    EXPECT_EQ(FindRecordById(records, 4), nullptr);
    EXPECT_EQ(GetItemOrNull(records, 0), records[0]);
    EXPECT_EQ(GetItemOrNull(records, 2), records[2]);
    EXPECT_EQ(GetItemOrNull(records, -1), nullptr);
    EXPECT_EQ(GetItemOrNull(records, 3), nullptr);
    EXPECT_TRUE(ClearStringRecords(records));
    EXPECT_TRUE(records.empty());
}

} // namespace

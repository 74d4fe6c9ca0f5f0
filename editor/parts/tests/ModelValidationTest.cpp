/*
 * Runs the model validation rules on small hand-built models and compares the resulting bit words.
 * AnimalWorld puts property lists, part boxes and costs into fakes; ModelBuilder appends block
 * records that refer to those parts by instance id and to each other by index. A test changes a
 * list, a part or a record, calls the validation, and checks which bits came back. The validation
 * configuration and the App properties are shared state outside the fixture, so the world resets
 * the former and AppSwitch removes what it set. Lists have to be in the fake manager before
 * InitValidationConfig runs, because the configuration is read once.
 */
#include "editor/model/ModelTypeConfiguration.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/ModelValidation.h"
#include "editor/model/EditorStringTable.h"
#include "editor/parts/tests/support/FakeBlockParts.h"
#include "editor/parts/tests/support/MetadataRecords.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/assets/AssetLookups.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>

using namespace ModelRecordField;
using namespace PartsTest;

namespace {

constexpr uint32_t kAnimalList = 0x465C50BA;
// These ids are just lookup keys. What makes a part a body, a limb or a joint is the set of flags
// that the AnimalWorld constructor gives it; kArm gets none of the special ones.
constexpr uint32_t kBody = 0xB0D1;
constexpr uint32_t kArm = 0xA001;
constexpr uint32_t kLimb = 0x1100;
constexpr uint32_t kJoint = 0x1200;

// Sets an App property for the life of the object.
class AppSwitch
{
public:
    AppSwitch(uint32_t id, bool value) : mId(id) { AppPropertyList().SetProperty(id, ZoVariant(value)); }
    // Removes the property rather than restoring an earlier value, so use it for ids that are not
    // already set.
    ~AppSwitch() { AppPropertyList().RemoveProperty(mId); }
    // A copy would remove the property when it dies, while the other object still counts on it.
    AppSwitch(const AppSwitch&) = delete;
    AppSwitch& operator=(const AppSwitch&) = delete;

private:
    uint32_t mId;
};

// Fills the first of the four mask words, so it can select tests 0 to 31 and no higher ones.
ValidationMask MaskOf(uint32_t word)
{
    ValidationMask mask;
    mask.mWords[0] = word;
    return mask;
}

// The type configuration lists and parts of a small animal: two body parts (a box of 1 on each
// side, scale limits 0.5 to 2, cost 1), an arm, a limb and a limb joint.
struct AnimalWorld
{
    AnimalWorld()
    {
        InstallModelTypeIdMapping();
        // The configuration keeps its first reading, so masks left by an earlier test would
        // otherwise still apply here.
        ResetValidationConfig();
        mpAnimal = AddTypeList(kAnimalList);
        // Limits of 10 leave room for the two baseline blocks. Rows in the table below lower, lift
        // or remove one of them to move bit 0x1.
        SetInt(mpAnimal, 0x04dbc51f, 10);
        SetInt(mpAnimal, 0x9187aee3, 10);
        SetInt(mpAnimal, 0x047c1d1b, 10);
        SetInt(mpAnimal, 0x0684a675, 10);
        SetFloat(mpAnimal, 0x066f72ae, 100.0f);
        SetFloat(mpAnimal, 0x700db77d, 4.0f);
        SetFloat(mpAnimal, 0x2704959d, 3.0f);
        SetFloat(mpAnimal, 0x44c7f29f, -1.0f);
        // The four minimum sizes. The baseline spans 1 in x and y, and 0.5 to 2.0 in z, so its
        // height is 1.5 and 0.5 passes everywhere. The size rows each raise one minimum just past
        // its figure, for example 1.6 for the height.
        for (uint32_t id : {0x0538b032u, 0x0538b033u, 0x0538b031u, 0x0538b034u})
            SetFloat(mpAnimal, id, 0.5f);
        for (uint32_t instance : {kBody, kArm, kLimb, kJoint})
        {
            cPropertyList* part = mBlocks.Part(instance);
            // Allows the part to stand without a parent. With false, a root block of this part
            // fails 0x40.
            SetBool(part, 0x8e31d974, true);
            // The limits have a small slack: a scale of 0.5 - 1/65536 still passes, 0.5 - 2/65536
            // fails.
            SetFloat(part, 0xf023ed73, 0.5f);
            SetFloat(part, 0xf023ed79, 2.0f);
            mBlocks.SetBox(instance, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f});
            mBlocks.SetCost(instance, 1.0f);
        }
        // Makes the part count as a body for bits 0x20000 and 0x4. Both baseline blocks share this
        // one part, so clearing the flag takes both out of the count.
        SetBool(mBlocks.Part(kBody), 0xafff3a14, true);
        // The limb and joint flags feed rule 0x8000000: a limb fails as a root or under an arm,
        // and a joint fails unless a limb hangs below it.
        SetBool(mBlocks.Part(kLimb), 0x4ff31eec, true);
        SetBool(mBlocks.Part(kJoint), 0x4ff31eec, true);
        SetBool(mBlocks.Part(kJoint), 0x6ff31f12, true);
    }
    // Drops a configuration read from this world's lists before the next test starts.
    ~AnimalWorld() { ResetValidationConfig(); }
    AnimalWorld(const AnimalWorld&) = delete;
    AnimalWorld& operator=(const AnimalWorld&) = delete;

    // A type list with both palette keys, held by the fake manager.
    cPropertyList* AddTypeList(uint32_t instance)
    {
        cPropertyList* list = NewList();
        list->SetResourceKey({instance, kPropertyListTypeId, kModelConfigurationGroup});
        // No list is ever added under the two palette keys, yet the baseline passes 0x20 and
        // 0x40000. Those bits fail when the property itself is removed.
        SetKey(list, 0xf5cbe065, {0x406b7001, 0, 0x406b7001});
        SetKey(list, 0x7a926123, {0x406b7002, 0, 0x406b7002});
        mProperties.Add(list);
        // Gives up the local reference. The returned pointer is borrowed: it lasts as long as the
        // manager holds the list, and callers must not release it.
        list->Release();
        return list;
    }

    // Declared before mBlocks, so it is built first and destroyed last.
    KernelTest::FakePropertyManager mProperties;
    FakeBlockParts mBlocks;
    cPropertyList* mpAnimal = nullptr;
};

// Two body blocks, the second above the first and its child.
void AddBaseline(ModelBuilder& model)
{
    // The arguments are the part, the parent's index, the twin's index and the position, with -1
    // for no block. Positions are in model space, not relative to the parent, which the z figures
    // of the size rows depend on.
    model.Add(kBody, -1, -1, {0, 0, 1.0f});
    model.Add(kBody, 0, -1, {0, 0, 1.5f});
}

// Leaves out the name test, because these models have no metadata record and would fail it every
// time. Returns the first result word, which holds all the bits checked here.
uint32_t ValidateAll(const cEditorModelData& data, bool stopAtFirst = false)
{
    return ValidateModel(data, MaskOf(0xFFFFFFFFu & ~ValidationReason::kName), stopAtFirst).mWords[0];
}

class Validation : public ::testing::Test
{
protected:
    // Must stay the first member: the references and the pointer below are initialised from it in
    // declaration order.
    AnimalWorld mWorld;
    KernelTest::FakePropertyManager& mProperties = mWorld.mProperties;
    FakeBlockParts& mBlocks = mWorld.mBlocks;
    cPropertyList* mpAnimal = mWorld.mpAnimal;

    cPropertyList* AddTypeList(uint32_t instance) { return mWorld.AddTypeList(instance); }
};

// The expected words of the table below assume that the unchanged baseline gives 0, so look here
// first when many rows fail together.
TEST_F(Validation, BaselineAnimalPassesEveryTest)
{
    ModelBuilder model(ModelType::kAnimalCreature);
    AddBaseline(model);
    EXPECT_EQ(ValidateAll(*model), 0u);
}

// Each row changes the baseline in one way; the expected words were worked out by hand from
// the rules (a missing part list fails every test that reads the part).
TEST(ValidationRules, BrokenRecordsFailTheirRule)
{
    // A change gets the world as well as the model, so a row can alter limits and parts and not
    // just block records.
    struct Case
    {
        const char* name;
        std::function<void(AnimalWorld&, ModelBuilder&)> change;
        uint32_t expected;
    };
    // One change can break several rules, so a word may hold several bits. In "twin not mutual"
    // block 0 names block 1, which does not point back (0x8000), and the two have different
    // parents, -1 and 0 (0x40). With index 7 there is no twin to compare parents with, so 0x8000
    // stands alone.
    const Case cases[] = {
        {"unknown part", [](AnimalWorld&, ModelBuilder& m) { m.Add(0xDEAD, 0); },
         0x4000 | 0x40 | 0x8000000 | 0x80 | 0x20000 | 0x4 | 0x1 | 0x100 | 0x200},
        {"paint id zero",
         [](AnimalWorld&, ModelBuilder& m) { (*m).mBlocks[0].SetU32(kPaintCount, 1); }, 0x8},
        {"paint not known",
         [](AnimalWorld&, ModelBuilder& m) {
             (*m).mBlocks[0].SetU32(kPaintCount, 1);
             (*m).mBlocks[0].SetU32(kPaintIds, 0x1234);
         },
         0x8},
        {"known paint",
         [](AnimalWorld& t, ModelBuilder& m) {
             // The bare call is enough to make the paint known: Part() creates the entry on first
             // use.
             t.mBlocks.Part(0x1234, kPaintGroup);
             (*m).mBlocks[0].SetU32(kPaintCount, 1);
             (*m).mBlocks[0].SetU32(kPaintIds, 0x1234);
         },
         0},
        {"twin not mutual", [](AnimalWorld&, ModelBuilder& m) { (*m).mBlocks[0].SetI32(kSymmetricIndex, 1); },
         0x8000 | 0x40},
        {"twin outside the list", [](AnimalWorld&, ModelBuilder& m) { (*m).mBlocks[0].SetI32(kSymmetricIndex, 7); },
         0x8000},
        {"own twin",
         [](AnimalWorld&, ModelBuilder& m) { (*m).mBlocks[1].SetI32(kSymmetricIndex, 1); }, 0},
        {"root needs a parent",
         [](AnimalWorld& t, ModelBuilder&) { SetBool(t.mBlocks.Part(kBody), 0x8e31d974, false); }, 0x40},
        {"twin under another parent",
         [](AnimalWorld&, ModelBuilder& m) {
             // The baseline takes indexes 0 and 1, so the arms become 2 and 3 and name each other.
             // That satisfies 0x8000, but parents 0 and 1 are not twins, hence 0x40.
             m.Add(kArm, 0, 3);
             m.Add(kArm, 1, 2);
         },
         0x40},
        {"asymmetric twin under another parent",
         [](AnimalWorld&, ModelBuilder& m) {
             // The same layout as the row before; the asymmetric flag lifts the demand for
             // matching parents.
             m.Add(kArm, 0, 3).SetU8(kAsymmetric, 1);
             m.Add(kArm, 1, 2).SetU8(kAsymmetric, 1);
         },
         0},
        {"twins under twin parents",
         [](AnimalWorld&, ModelBuilder& m) {
             (*m).mBlocks[1].SetI32(kParentIndex, -1);
             // Blocks 2 and 3 start as roots and are then hung under 0 and 1, which become twins
             // themselves. Twins may have different parents as long as those parents are each
             // other's twins.
             m.Add(kBody, -1, 3);
             m.Add(kBody, -1, 2);
             (*m).mBlocks[2].SetI32(kParentIndex, 0);
             (*m).mBlocks[3].SetI32(kParentIndex, 1);
             (*m).mBlocks[0].SetI32(kSymmetricIndex, 1);
             (*m).mBlocks[1].SetI32(kSymmetricIndex, 0);
         },
         0},
        {"limb without a parent", [](AnimalWorld&, ModelBuilder& m) { m.Add(kLimb); }, 0x8000000},
        {"limb under an arm",
         [](AnimalWorld&, ModelBuilder& m) {
             m.Add(kArm, 0);
             // Parent 2 is the arm just added. The same index in the last joint row is a joint,
             // and there the limb is accepted.
             m.Add(kLimb, 2);
         },
         0x8000000},
        {"joint without a limb below", [](AnimalWorld&, ModelBuilder& m) { m.Add(kJoint, 0); }, 0x8000000},
        {"joint with a limb below",
         [](AnimalWorld&, ModelBuilder& m) {
             m.Add(kJoint, 0);
             m.Add(kLimb, 2);
         },
         0},
        {"scale at the slack", [](AnimalWorld&, ModelBuilder& m) { (*m).mBlocks[0].SetF32(kScale, 0.5f - 1.0f / 65536); },
         0},
        {"scale past the slack",
         [](AnimalWorld&, ModelBuilder& m) { (*m).mBlocks[0].SetF32(kScale, 0.5f - 2.0f / 65536); }, 0x80},
        {"scale above the maximum", [](AnimalWorld&, ModelBuilder& m) { (*m).mBlocks[0].SetF32(kScale, 2.01f); },
         0x80},
        {"no parts palette", [](AnimalWorld& t, ModelBuilder&) { t.mpAnimal->RemoveProperty(0xf5cbe065); }, 0x20},
        {"no paint palette", [](AnimalWorld& t, ModelBuilder&) { t.mpAnimal->RemoveProperty(0x7a926123); }, 0x40000},
        {"one body", [](AnimalWorld& t, ModelBuilder&) { SetBool(t.mBlocks.Part(kBody), 0xafff3a14, false); },
         0x20000 | 0x4},
        {"too many unpaired", [](AnimalWorld& t, ModelBuilder&) { SetInt(t.mpAnimal, 0x04dbc51f, 1); }, 0x1},
        {"half-height parts are not counted",
         [](AnimalWorld& t, ModelBuilder&) {
             // A limit of 1 fails the two baseline bodies in the row before. Here the part's value
             // of 2 takes them out of that count.
             SetInt(t.mpAnimal, 0x04dbc51f, 1);
             SetInt(t.mBlocks.Part(kBody), 0x04460b63, 2);
         },
         0},
        {"l above its limit, m unlimited",
         [](AnimalWorld& t, ModelBuilder&) {
             // -1 means no limit, so only the other limit of 10 can fail: two bodies with 6 each
             // make 12.
             SetInt(t.mpAnimal, 0x9187aee3, -1);
             SetInt(t.mBlocks.Part(kBody), 0x51fa9dfa, 6);
         },
         0x1},
        {"m above its limit, l unlimited",
         [](AnimalWorld& t, ModelBuilder&) {
             SetInt(t.mpAnimal, 0x047c1d1b, -1);
             SetInt(t.mBlocks.Part(kBody), 0x3c652302, 6);
         },
         0x1},
        {"l unlimited, m within",
         [](AnimalWorld& t, ModelBuilder&) {
             // Lifts the limit that failed at 12 above; two bodies with 100 each now pass.
             SetInt(t.mpAnimal, 0x047c1d1b, -1);
             SetInt(t.mBlocks.Part(kBody), 0x51fa9dfa, 100);
         },
         0},
        {"absent limits are no limits",
         [](AnimalWorld& t, ModelBuilder&) {
             // A removed limit reads as none, not as 0. The cost limit of vehicles behaves the
             // other way, see CostOfVehiclesAgainstTheirLimit.
             for (uint32_t id : {0x04dbc51fu, 0x9187aee3u, 0x047c1d1bu, 0x0684a675u})
                 t.mpAnimal->RemoveProperty(id);
             SetInt(t.mBlocks.Part(kBody), 0x51fa9dfa, 100);
         },
         0},
        {"unpaired parts count double",
         [](AnimalWorld& t, ModelBuilder& m) {
             SetBool(t.mpAnimal, 0x300dd020, true);
             // Three unpaired blocks would just meet a limit of 3. Counted double they make 6 and
             // fail.
             SetInt(t.mpAnimal, 0x0684a675, 3);
             m.Add(kArm, 0);
         },
         0x1},
        {"cost above the limit", [](AnimalWorld& t, ModelBuilder&) { t.mBlocks.SetCost(kBody, 60.0f); }, 0x1},
        {"parts not budgeted",
         [](AnimalWorld& t, ModelBuilder&) {
             // Two blocks at 60 make 120, above the limit of 100, as in the row before. The flag
             // below takes the part out of the sum.
             t.mBlocks.SetCost(kBody, 60.0f);
             SetBool(t.mBlocks.Part(kBody), 0x02437197, true);
         },
         0},
        {"above the volume", [](AnimalWorld&, ModelBuilder& m) { (*m).mBlocks[1].SetF32(kPosition + 8, 3.5f); },
         0x100},
        {"outside the diameter", [](AnimalWorld&, ModelBuilder& m) { (*m).mBlocks[1].SetF32(kPosition, 2.1f); },
         0x100},
        {"exempt from the volume",
         [](AnimalWorld& t, ModelBuilder& m) {
             // Position x = 2.1 fails 0x100 in the row before; this flag on the part exempts its
             // blocks.
             SetBool(t.mBlocks.Part(kBody), 0x0538a895, true);
             (*m).mBlocks[1].SetF32(kPosition, 2.1f);
         },
         0},
        {"top too low", [](AnimalWorld& t, ModelBuilder&) { SetFloat(t.mpAnimal, 0x0538b034, 2.5f); }, 0x2000200},
        {"too narrow in x", [](AnimalWorld& t, ModelBuilder&) { SetFloat(t.mpAnimal, 0x0538b032, 1.5f); }, 0x400200},
        {"too narrow in y", [](AnimalWorld& t, ModelBuilder&) { SetFloat(t.mpAnimal, 0x0538b033, 1.5f); }, 0x800200},
        {"too short in z", [](AnimalWorld& t, ModelBuilder&) { SetFloat(t.mpAnimal, 0x0538b031, 1.6f); }, 0x1000200},
        {"scaled and turned box is wide enough",
         [](AnimalWorld& t, ModelBuilder& m) {
             SetFloat(t.mpAnimal, 0x0538b033, 1.5f);
             // A quarter turn about z and scale 2 make block 0's box 2 wide in y.
             ModelBlockRecord& block = (*m).mBlocks[0];
             // 2 is the upper scale limit and still passes, so 0x80 stays clear.
             block.SetF32(kScale, 2.0f);
             // Offsets are in bytes: +0 and +4 are the first two floats of the matrix's first row,
             // +12 and +16 those of the second. The four values exchange the x and y axes.
             block.SetF32(kOrientation + 0, 0.0f);
             block.SetF32(kOrientation + 4, 1.0f);
             block.SetF32(kOrientation + 12, -1.0f);
             block.SetF32(kOrientation + 16, 0.0f);
         },
         0},
        {"a box not known skips the size checks",
         [](AnimalWorld& t, ModelBuilder& m) {
             // This minimum alone would give 0x400200. The added part exists but never gets a box,
             // so the model's extent is unknown and the size test passes.
             SetFloat(t.mpAnimal, 0x0538b032, 1.5f);
             SetBool(t.mBlocks.Part(0xB0C5), 0x8e31d974, true);
             m.Add(0xB0C5, 0);
         },
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new world for each row, because changes remove limits and alter parts that other rows
        // rely on.
        AnimalWorld world;
        ModelBuilder model(ModelType::kAnimalCreature);
        AddBaseline(model);
        // Runs after the baseline is in place: rows write to blocks 0 and 1 and number their own
        // blocks from 2.
        c.change(world, model);
        EXPECT_EQ(ValidateAll(*model), c.expected);
    }
}

TEST_F(Validation, ModelWithoutBlocks)
{
    constexpr uint32_t kVehicle = ModelType::kVehicleMilitaryLand;
    AddTypeList(kVehicle);
    cPropertyList* config = NewList();
    config->SetResourceKey({ValidationProperty::kConfigInstance, kPropertyListTypeId, 0});
    SetInt(config, ValidationProperty::kMinimumPartCount, 2);
    mProperties.Add(config);
    config->Release();
    // Has to follow the Add above; read earlier, the configuration would miss the minimum part
    // count.
    InitValidationConfig();
    ModelBuilder model(kVehicle);
    // These tests look for a bad block, a sum above a limit or a missing palette, so an empty
    // model passes them.
    for (uint32_t bit : {0x4000u, 0x8u, 0x8000u, 0x40u, 0x8000000u, 0x80u, 0x100u, 0x1u, 0x2u, 0x20u, 0x40000u})
        EXPECT_EQ(ValidateModel(*model, MaskOf(bit), false).mWords[0], 0u) << std::hex << bit;
    EXPECT_EQ(ValidateModel(*model, MaskOf(0x20000), false).mWords[0], 0x20000u);
    EXPECT_EQ(ValidateModel(*model, MaskOf(0x4), false).mWords[0], 0x4u);
    // The mask asks for 0x200 alone, but the size test also reports its details: bits 22 to 25,
    // one for each minimum.
    EXPECT_EQ(ValidateModel(*model, MaskOf(0x200), false).mWords[0], 0x3c00200u);
    // The other three words are never written.
    const ValidationResult all = ValidateModel(*model, GetValidationConfig().mAllTests, false);
    EXPECT_EQ(all.mWords[1] | all.mWords[2] | all.mWords[3], 0u);
}

TEST_F(Validation, MissingTypeListFailsTheTestsThatReadIt)
{
    ModelBuilder model(ModelType::kVehicleMilitaryAir);
    // No list was added for this type. The size test then gives 0x200 without the four detail bits
    // that an empty model with a list gets.
    EXPECT_EQ(ValidateAll(*model), 0x8u | 0x20 | 0x40000 | 0x20000 | 0x1 | 0x100 | 0x200);
}

TEST_F(Validation, StopAtFirstEndsAtTheFirstFailureInTestOrder)
{
    ModelBuilder model(ModelType::kAnimalCreature);
    AddBaseline(model);
    // Fails 0x8000 and 0x40 (the twin) and 0x80 (the scale): 0x8000 runs first.
    (*model).mBlocks[0].SetI32(kSymmetricIndex, 1);
    (*model).mBlocks[1].SetF32(kScale, 3.0f);
    // The order of the tests is not the order of the bits: 0x8000 comes before 0x40 and 0x80.
    EXPECT_EQ(ValidateAll(*model, false), 0x8000u | 0x40 | 0x80);
    EXPECT_EQ(ValidateAll(*model, true), 0x8000u);
    // Without the twin the scale test is the first to fail.
    (*model).mBlocks[0].SetI32(kSymmetricIndex, -1);
    EXPECT_EQ(ValidateAll(*model, true), 0x80u);
}

TEST_F(Validation, AppSwitchMakesEveryModelValid)
{
    ModelBuilder model(ModelType::kAnimalCreature);
    model.Add(0xDEAD);
    // Proves that the model really fails; otherwise the 0 under the switch would show nothing.
    ASSERT_NE(ValidateAll(*model), 0u);
    AppSwitch off(ValidationProperty::kAppValidationOff, true);
    EXPECT_EQ(ValidateAll(*model), 0u);
}

TEST_F(Validation, AlternativeScaleLimitsUnderTheAppSwitch)
{
    // The blocks have scale 1, inside 0.5 to 2. With the switch on, 1.2 replaces the lower limit
    // and they fail.
    SetFloat(mBlocks.Part(kBody), 0x0a7a6248, 1.2f);
    ModelBuilder model(ModelType::kAnimalCreature);
    AddBaseline(model);
    EXPECT_TRUE(TestScaleRange(*model, nullptr));
    AppSwitch alternative(ValidationProperty::kAppAlternativeScale, true);
    uint32_t result = 0;
    EXPECT_FALSE(TestScaleRange(*model, &result));
    EXPECT_EQ(result, 0x80u);
}

TEST_F(Validation, SingleTestsSetAndClearOnlyTheirBits)
{
    ModelBuilder model(ModelType::kAnimalCreature);
    AddBaseline(model);
    // Starting from all ones shows that a pass clears the test's five bits and leaves the rest;
    // starting from 0 below shows which bits a failure sets.
    uint32_t result = 0xFFFFFFFFu;
    EXPECT_TRUE(TestSize(*model, &result));
    EXPECT_EQ(result, 0xFFFFFFFFu & ~0x3c00200u);
    SetFloat(mpAnimal, 0x0538b031, 1.6f);
    result = 0;
    EXPECT_FALSE(TestSize(*model, &result));
    EXPECT_EQ(result, 0x1000200u);
}

TEST_F(Validation, CostOfVehiclesAgainstTheirLimit)
{
    constexpr uint32_t kVehicle = ModelType::kVehicleEconomicAir;
    cPropertyList* list = AddTypeList(kVehicle);
    SetInt(mBlocks.Part(kArm), ValidationProperty::kPartCost, 10);
    ModelBuilder model(kVehicle);
    // The first two arms are each other's twins by index; the third has none and counts in full.
    model.Add(kArm, -1, 1);
    model.Add(kArm, -1, 0);
    model.Add(kArm);
    // The twins count half: 5 + 5 + 10.
    EXPECT_FLOAT_EQ(GetModelCost(*model), 20.0f);
    EXPECT_FALSE(TestCost(*model, nullptr)) << "no limit means 0";
    // The limit is inclusive: a cost of 20 passes at 20 and fails at 19.
    SetInt(list, ValidationProperty::kCostLimit, 20);
    EXPECT_TRUE(TestCost(*model, nullptr));
    SetInt(list, ValidationProperty::kCostLimit, 19);
    EXPECT_FALSE(TestCost(*model, nullptr));
    // Takes its limit as an argument and so passes at 20, although the type list now says 19.
    EXPECT_TRUE(IsModelCostWithin(*model, 20));
    EXPECT_FALSE(IsModelCostWithin(*model, 19));
    // A part without a cost adds nothing; other types have no cost test.
    model.Add(kBody);
    EXPECT_FLOAT_EQ(GetModelCost(*model), 20.0f);
    ModelBuilder animal(ModelType::kAnimalCreature);
    animal.Add(kArm);
    EXPECT_TRUE(TestCost(*animal, nullptr));
}

TEST_F(Validation, BlockPartByIndex)
{
    ModelBuilder model(ModelType::kAnimalCreature);
    AddBaseline(model);
    // Returns a reference that the caller must release, unlike the borrowed pointer from
    // mBlocks.Part.
    cPropertyList* part = GetBlockPart(1, *model);
    EXPECT_EQ(part, mBlocks.Part(kBody));
    if (part)
        part->Release();
    // -1 is the stored index for "no parent". Passed as unsigned it lies past the end and gives
    // null like index 2.
    EXPECT_EQ(GetBlockPart(uint32_t(-1), *model), nullptr);
    EXPECT_EQ(GetBlockPart(2, *model), nullptr);
}

TEST(ValidationReasons, TopReasonByPriorityThenLowestBit)
{
    struct Case
    {
        std::initializer_list<uint32_t> result;
        std::initializer_list<uint32_t> mask;
        uint32_t expected;
    };
    // Bits count when they are in both the result and the mask. Bit 26 beats 14 by priority, while
    // 6 and 15 tie and the lower bit wins. 28 means no reason found, which is also the answer for
    // bit 40, beyond the table of reasons.
    const Case cases[] = {
        {{6, 15}, {6, 15}, 6},
        {{14, 26}, {14, 26}, 26},
        {{14, 26}, {14}, 14},
        {{0, 1, 20}, {0, 1, 20}, 20},
        {{0, 1}, {0, 1}, 0},
        {{}, {0, 1, 2}, 28},
        {{3, 40}, {40}, 28},
    };
    for (const Case& c : cases)
    {
        ValidationResult result;
        ValidationMask mask;
        for (uint32_t bit : c.result)
            result.Set(bit);
        for (uint32_t bit : c.mask)
            mask.Set(bit);
        EXPECT_EQ(FindTopValidationReason(result, mask), c.expected);
        EXPECT_EQ(ValidationMasksDisjoint(result, mask), !result.Shares(mask));
    }
    EXPECT_EQ(kValidationReasons[26].mTextId, 0xa42fc97du);
    EXPECT_EQ(kValidationReasons[14].mPriority, 9);
}

TEST_F(Validation, ConfigurationMasks)
{
    cPropertyList* config = NewList();
    config->SetResourceKey({ValidationProperty::kConfigInstance, kPropertyListTypeId, 0});
    // The masks hold bits 0 to 127, so 200 and -5 are dropped and 4 remains.
    SetInts(config, ValidationProperty::kEditableMask, {4, 200, -5});
    // -1 brings in the editable mask: bits 4, 20, 21 and 26, plus bit 0 from the list, give
    // 0x4300011.
    SetInts(config, ValidationProperty::kPlayableMask, {-1, 0});
    SetInts(config, ValidationProperty::kWarningMask, {9, 100});
    SetInts(config, ValidationProperty::kLoadableMask, {1});
    SetString16(config, ValidationProperty::kForbiddenCharacters, u"ab");
    mProperties.Add(config);
    config->Release();
    InitValidationConfig();
    const ValidationConfig& c = GetValidationConfig();
    EXPECT_TRUE(c.mbDone);
    // Bit 4 brings 20 and 21, bit 9 brings 22 to 25, and every mask has 26.
    EXPECT_EQ(c.mEditable.mWords[0], 0x4300010u);
    EXPECT_EQ(c.mPlayable.mWords[0], 0x4300011u);
    EXPECT_EQ(c.mWarning.mWords[0], 0x7c00200u);
    EXPECT_EQ(c.mWarning.mWords[3], 1u << (100 - 96));
    EXPECT_EQ(c.mLoadable.mWords[0], 0x4000002u);
    EXPECT_EQ(c.mIgnore.mWords[0], 0x4000000u);
    // The mask of all tests leaves out bit 4, the name test.
    EXPECT_EQ(c.mAllTests.mWords[0], 0xFFFFFFEFu);
    EXPECT_EQ(c.mAllTests.mWords[3], 0xFFFFFFFFu);
    EXPECT_EQ(c.mForbiddenCharacters, u"ab\"#");
    EXPECT_FALSE(IsNameCharAllowed(u'a'));
    EXPECT_TRUE(IsNameCharAllowed(u'c'));
    // Read once.
    SetInts(config, ValidationProperty::kLoadableMask, {2});
    // The list now says bit 2, which would give 0x4000004, but the second call keeps the first
    // reading.
    InitValidationConfig();
    EXPECT_EQ(GetValidationConfig().mLoadable.mWords[0], 0x4000002u);
}

TEST_F(Validation, ConfigurationWithoutItsList)
{
    // Before InitValidationConfig even the built-in characters are allowed; the call below adds
    // them although there is no list to read.
    EXPECT_TRUE(IsNameCharAllowed(u'#')) << "an empty list forbids nothing";
    InitValidationConfig();
    const ValidationConfig& c = GetValidationConfig();
    EXPECT_EQ(c.mForbiddenCharacters, u"\"#");
    EXPECT_FALSE(IsNameCharAllowed(u'"'));
    EXPECT_FALSE(IsNameCharAllowed(u'#'));
    EXPECT_EQ(c.mEditable.mWords[0], 0x4000000u);
    EXPECT_EQ(c.mMinimumPartCount, 0);
}

TEST_F(Validation, NameRules)
{
    InitValidationConfig();
    std::u16string longName(300, u'x');
    // Index 280 lies beyond the part of the name that is examined, so this passes. Index 255, set
    // below, is still examined.
    longName[280] = u'#';
    uint32_t flags = 0xFFFFFFFFu;
    EXPECT_TRUE(IsValidModelName(longName, &flags));
    EXPECT_EQ(flags, 0xFFFFFFFFu & ~0x300010u);
    longName[255] = u'"';
    flags = 0;
    EXPECT_FALSE(IsValidModelName(longName, &flags));
    EXPECT_EQ(flags, 0x200010u);
    // flags still holds 0x200010 from the call before. The expected 0x100010 shows that the stale
    // bit 21 is cleared as bit 20 is set.
    EXPECT_FALSE(IsValidModelName(u"", &flags));
    EXPECT_EQ(flags, 0x100010u);
    EXPECT_TRUE(IsValidModelName(u"Grazer", nullptr));
}

TEST_F(Validation, NameTestReadsTheMetadataRecord)
{
    InitValidationConfig();
    ScratchResources resources;
    ModelBuilder model(ModelType::kAnimalCreature);
    const Zo::ResourceKey modelKey{0x5000, ModelKind::kCreature, 0x40620000};
    (*model).SetResourceKey(modelKey);
    // The metadata record shares the model's instance and group and differs in its type.
    const Zo::ResourceKey metadataKey{modelKey.mInstance, kAssetMetadataType, modelKey.mGroup};
    uint32_t result = 0;
    EXPECT_FALSE(TestName(*model, &result));
    EXPECT_EQ(result, 0x10u) << "a missing record fails alone";
    resources.Write(0, metadataKey, "");
    result = 0;
    EXPECT_FALSE(TestName(*model, &result));
    EXPECT_EQ(result, 0x100010u);
    resources.Manager().FlushCaches(nullptr, nullptr);
    resources.Write(0, metadataKey, "Bad#Name");
    result = 0;
    EXPECT_FALSE(TestName(*model, &result));
    EXPECT_EQ(result, 0x200010u);
    resources.Write(0, metadataKey, "Grazer");
    // Starts with all three name bits set to show that a pass clears them.
    result = 0x300010u;
    EXPECT_TRUE(TestName(*model, &result));
    EXPECT_EQ(result, 0u);
}

} // namespace

namespace {

// The editor's string table of the default data holds a text for every reason.
TEST(ValidationReasons, EveryReasonHasItsText)
{
    // The path needs 41 characters and the terminator, so 64 is enough.
    char name[64];
    std::snprintf(name, sizeof(name), "/data/default/Locale/en-us/0x%08X.txt", kEditorStringTable);
    std::ifstream file(QmTest::TestPath("QM_SOURCE_DIR") + name);
    ASSERT_TRUE(file) << name;
    std::map<uint32_t, std::string> texts;
    // A text line is "0x" with eight hex digits, one separator, then the text from column 11.
    // Lines with another start are skipped; one that starts with 0x but has fewer than 11
    // characters makes substr throw.
    for (std::string line; std::getline(file, line);)
        if (line.rfind("0x", 0) == 0)
            texts[uint32_t(std::stoul(line.substr(0, 10), nullptr, 16))] = line.substr(11);
    for (uint32_t bit = 0; bit < kValidationReasonCount; ++bit)
    {
        const auto found = texts.find(kValidationReasons[bit].mTextId);
        // Must be an ASSERT, since the next line dereferences the iterator.
        ASSERT_NE(found, texts.end()) << bit;
        EXPECT_FALSE(found->second.empty()) << bit;
    }
}

} // namespace

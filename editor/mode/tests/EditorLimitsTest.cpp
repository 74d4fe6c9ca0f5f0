// The editor limits, the print score, the validity answers, the usage categories and the
// conditions of the editor screen.

#include "editor/mode/ZCorpScore.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/ModelValidation.h"
#include "editor/tools/PartBudget.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/script/config/ConfigManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace editormodetest;

// The largest int32_t, which a counter holds when its limit is not configured or is zero.
constexpr int32_t kNone = 2147483647;

struct Limits : EditorModeFixture
{
    void TearDown() override
    {
        // Both switches live in the application's property list and not in the mode, so they would
        // carry over into later tests if left on.
        AppPropertyList().SetBool(cAppModeEditorBase::kAppLimitsOff, false);
        AppPropertyList().SetBool(ValidationProperty::kAppValidationOff, false);
        EditorModeFixture::TearDown();
    }
    void Enter() { ASSERT_TRUE(manager->SetModeById(kEditorsModeId)); }
    // Reads what is left of a budget: counter 0 is the money, 1 to 5 are the limits on the model's
    // measures.
    int32_t Counter(uint32_t i) const { return mode->GetBudget()->GetCount(i); }
};

TEST_F(Limits, TheConfiguredLimitsBecomeTheCounters)
{
    cPropertyList& list = Config();
    // These properties feed counters 1, 2, 4, 5 and 0 in that order. The zero for counter 1 means
    // no limit, and counter 3 has no property set here, which comes to the same.
    UIWindowsTesting::cPropertyListStore::SetInt32(list, 0x9187AEE3u, 0);
    UIWindowsTesting::cPropertyListStore::SetInt32(list, 0x047C1D1Bu, 40);
    SetFloat(list, 0x066F72AEu, 7.9f);
    UIWindowsTesting::cPropertyListStore::SetInt32(list, 0x0684A675u, 2000);
    UIWindowsTesting::cPropertyListStore::SetInt32(list, 0xB1B76A19u, 1500);
    Enter();
    EXPECT_EQ(Counter(0), 1500);
    EXPECT_EQ(Counter(1), kNone);
    EXPECT_EQ(Counter(2), 40);
    EXPECT_EQ(Counter(3), kNone);
    // The float limit 7.9 is cut to 7, not rounded to 8.
    EXPECT_EQ(Counter(4), 7);
    EXPECT_EQ(Counter(5), 2000);

    // The mode is left and entered again so that it reads the changed configuration. A float of
    // zero and a removed property both end as no limit.
    manager->ExitCurrentMode();
    SetFloat(list, 0x066F72AEu, 0.0f);
    list.RemoveProperty(0x0684A675u);
    Enter();
    EXPECT_EQ(Counter(4), kNone);
    EXPECT_EQ(Counter(5), kNone);
}

TEST_F(Limits, UpdateFollowsTheMeasures)
{
    cPropertyList& list = Config();
    UIWindowsTesting::cPropertyListStore::SetInt32(list, 0x9187AEE3u, 10);
    UIWindowsTesting::cPropertyListStore::SetInt32(list, 0x047C1D1Bu, 20);
    UIWindowsTesting::cPropertyListStore::SetInt32(list, 0x04DBC51Fu, 40);
    SetFloat(list, 0x066F72AEu, 8.0f);
    UIWindowsTesting::cPropertyListStore::SetInt32(list, 0x0684A675u, 100);
    Enter();
    // M1 9 of 10, M2 5 of 20, M3 10 of 40, M4 2.5 of 8, M5 30 of 100.
    mode->mMeasures[0] = 9;
    mode->mMeasures[1] = 5;
    mode->mMeasures[2] = 10;
    mode->mMeasures[3] = 30;
    mode->mComplexity = 2.5f;
    // The result is the largest used share: 0.9, 0.25, 0.25, 0.3125 and 0.3 give 0.9. The counters
    // take what is left, as 20 - 5 = 15 for counter 2.
    EXPECT_FLOAT_EQ(mode->UpdateLimits(), 0.9f);
    EXPECT_EQ(Counter(1), 1);
    EXPECT_EQ(Counter(2), 15);
    EXPECT_EQ(Counter(3), 30);
    // 8 - 2.5 leaves 5.5, which is cut to 5.
    EXPECT_EQ(Counter(4), 5);
    EXPECT_EQ(Counter(5), 70);

    // Limits off: counters 1, 2 and 4 stay, 3 and 5 follow; only f3 and f5 count.
    AppPropertyList().SetBool(cAppModeEditorBase::kAppLimitsOff, true);
    mode->mMeasures[0] = 12;
    mode->mMeasures[1] = 19;
    mode->mMeasures[2] = 12;
    mode->mMeasures[3] = 20;
    mode->mComplexity = 7.5f;
    // M3 uses 12 / 40 = 0.3 and M5 20 / 100 = 0.2, so 0.3 wins. M1 at 12 of 10 would give 1.2 if
    // it still counted.
    EXPECT_FLOAT_EQ(mode->UpdateLimits(), 0.3f);
    EXPECT_EQ(Counter(1), 1);
    EXPECT_EQ(Counter(2), 15);
    // The counters that still follow are worked out from the full limit again, not from the last
    // count: 40 - 12 = 28, and 100 - 20 = 80 below.
    EXPECT_EQ(Counter(3), 28);
    EXPECT_EQ(Counter(4), 5);
    EXPECT_EQ(Counter(5), 80);
}

TEST(ZCorpScore, ThinnestPartAgainstTheModelSize)
{
    using M = cZCorpPartMeasure;
    // Not-a-number and infinity check that a measure which is not finite is passed over and does
    // not spoil the smallest value.
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        std::vector<M> parts;
        float extent, scale;
        // A hundred times the smallest part measure, cut to a whole number and held between 0 and
        // 255. So 0.125 gives 12, 3.0 would give 300 and stops at 255, and -1 stops at 0.
        int32_t score;
    };
    // s = 2 / extent, t = s / scale; limbs and spines give value * t, others value / weight * s.
    const Case cases[] = {
        {{{M::kLimb, 3.0f, 1.0f}}, 2.0f, 1.0f, 255},       // e = 3.0
        {{{M::kLimb, 0.5f, 1.0f}}, 2.0f, 1.0f, 50},        // e = 0.5
        {{{M::kSpine, 1.0f, 1.0f}}, 2.0f, 4.0f, 25},       // t = 0.25
        {{{M::kOther, 1.0f, 4.0f}}, 4.0f, 1.0f, 12},       // 1 / 4 * 0.5 = 0.125
        {{{M::kLimb, 3.0f, 1.0f}, {M::kOther, 0.2f, 1.0f}}, 2.0f, 1.0f, 20},
        {{}, 2.0f, 1.0f, 255},                               // no part: 100
        // Parts whose measure cannot be formed give none.
        {{{M::kOther, 1.0f, 0.0f}, {M::kLimb, 0.5f, 1.0f}}, 2.0f, 1.0f, 50},
        {{{M::kLimb, 0.5f, 1.0f}}, 0.0f, 1.0f, 255},
        {{{M::kLimb, kNan, 1.0f}, {M::kLimb, kInf, 1.0f}}, 2.0f, 1.0f, 255},
        {{{M::kLimb, 0.5f, 1.0f}}, 2.0f, 0.0f, 255},
        {{{M::kLimb, -1.0f, 1.0f}}, 2.0f, 1.0f, 0},
    };
    // The index is printed on a failure, since the rows have no names of their own.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ComputeZCorpScore(cases[i].parts, cases[i].extent, cases[i].scale), cases[i].score) << i;
}

TEST_F(Limits, AModelWithoutPartsScoresTheMost)
{
    Enter();
    // With no part there is nothing thin to lower the score, so the mode answers as the empty row
    // of the table above does.
    EXPECT_EQ(mode->GetZCorpScore(), 255);
}

TEST_F(Limits, TheOptionConditionFollowsTheConfiguration)
{
    Enter();
    EXPECT_FALSE(mode->EvaluateCondition(0xB7B7ACEAu)); // no configuration manager
    auto* config = new ConfigManager; // made with one reference
    SetConfigManager(config);
    EXPECT_FALSE(mode->EvaluateCondition(0xB7B7ACEAu)); // no such option
    // The option exists from here on, but its current value is still 0, and that keeps the
    // condition false. It turns true when mCurrent becomes 2.
    OptionRecord& option = config->GetState().AddOption(0x04EA96CBu, 0, 0);
    EXPECT_FALSE(mode->EvaluateCondition(0xB7B7ACEAu));
    option.mCurrent = 2;
    EXPECT_TRUE(mode->EvaluateCondition(0xB7B7ACEAu));
    // The service table lets go of the manager before the test gives back the reference it was
    // made with, so no later lookup finds a deleted object.
    SetConfigManager(nullptr);
    config->Release();
}

TEST_F(Limits, ConditionsOfTheScreen)
{
    Enter();
    EXPECT_TRUE(mode->EvaluateCondition(0x29930BB7u));
    // An id that the mode does not know answers false.
    EXPECT_FALSE(mode->EvaluateCondition(0x12345678u));
    EXPECT_FALSE(mode->EvaluateCondition(0x2546DF79u));
    mode->SetUsageFlag(12, 1);
    EXPECT_TRUE(mode->EvaluateCondition(0x2546DF79u));
    // Flag 11 has its own id.
    EXPECT_FALSE(mode->EvaluateCondition(0x60A3FD04u));
    mode->SetUsageFlag(11, 1);
    EXPECT_TRUE(mode->EvaluateCondition(0x60A3FD04u));

    // One row for each model type, with the expected answers of five conditions. The column either
    // is true for the cell and animal rows, and the last row is a type for which none of the five
    // holds.
    struct Case
    {
        uint32_t type;
        bool cell, animal, either, vehicleBuildingUfo, vehicleUfo;
    };
    const Case types[] = {
        {0xDFAD9F51u, true, false, true, false, false},  {0x9EA3031Au, false, true, true, false, false},
        {0x7D433FADu, false, false, false, true, true},  {0xC0B74287u, false, false, false, true, true},
        {0x99E92F05u, false, false, false, true, false}, {0x98E03C0Du, false, false, false, true, true},
        {0x372E2C04u, false, false, false, false, false},
    };
    // The type is written straight into the model between the checks, so the conditions must look
    // at the model each time and not at a value kept from entering the mode.
    for (const Case& c : types)
    {
        mode->GetModel()->mModelType = c.type;
        EXPECT_EQ(mode->EvaluateCondition(0x32D61D9Fu), c.cell) << std::hex << c.type;
        EXPECT_EQ(mode->EvaluateCondition(0xAA9B2BD0u), c.animal) << std::hex << c.type;
        EXPECT_EQ(mode->EvaluateCondition(0x7579B23Bu), c.either) << std::hex << c.type;
        EXPECT_EQ(mode->EvaluateCondition(0x5CAF038Cu), c.vehicleBuildingUfo) << std::hex << c.type;
        EXPECT_EQ(mode->EvaluateCondition(0xBB107ABDu), c.vehicleUfo) << std::hex << c.type;
    }
    for (int32_t subMode : {0, 1, 2})
    {
        mode->mSubMode = subMode;
        EXPECT_EQ(mode->EvaluateCondition(0xEEF0EA70u), subMode == 0);
        EXPECT_EQ(mode->EvaluateCondition(0x0724EB5Au), subMode == 1);
        EXPECT_EQ(mode->EvaluateCondition(0xE3E13884u), subMode == 2);
        // This condition is the opposite of the one before it: it holds in sub-modes 0 and 1.
        EXPECT_EQ(mode->EvaluateCondition(0xB801A2E9u), subMode != 2);
    }
    // A money counter below zero, that is an overspent budget, turns this condition on.
    mode->GetBudget()->SetCount(0, -1);
    EXPECT_TRUE(mode->EvaluateCondition(0x83BF2549u));
    // Entered once so far.
    EXPECT_FALSE(mode->EvaluateCondition(0x1FADF1CEu));
    // Leaving and entering once more makes the second entry, which is what the condition below
    // waits for.
    manager->ExitCurrentMode();
    Enter();
    EXPECT_TRUE(mode->EvaluateCondition(0x1FADF1CEu));
    EXPECT_FALSE(mode->EvaluateCondition(0x3929810Fu));
}

TEST_F(Limits, CategoriesByTheModelAndByTheCreatureInformation)
{
    Enter();
    struct ModelCase
    {
        uint32_t type;
        int32_t category;
    };
    // No creature information is set yet, so the model's own type decides. Unlisted types and type
    // 0 fall into category 6.
    const ModelCase byModel[] = {{0xDFAD9F51u, 0}, {0x9EA3031Au, 1}, {0x47C10953u, 2}, {0x4E3F7777u, 2},
                                 {0x2090A11Bu, 3}, {0x98E03C0Du, 3}, {0xC0B74287u, 3}, {0x4178B8E8u, 4},
                                 {0x65672ADEu, 4}, {0xBCD73E89u, 6}, {0u, 6}};
    for (const ModelCase& c : byModel)
    {
        mode->GetModel()->mModelType = c.type;
        EXPECT_EQ(mode->GetCategory(), c.category) << std::hex << c.type;
    }
    // Once creature information is set, its type decides and a different table applies: 0xDFAD9F51
    // is category 0 by the model but 6 here. The model still has type 0 from the last row above,
    // so a result other than 6 must come from the information.
    const ModelCase byInfo[] = {{0x1D2EC0A0u, 0}, {0x1D2EC0A6u, 0}, {0x3615A30Bu, 0}, {0x1D2EC0A1u, 6},
                                {0x465C50BAu, 1}, {0x312E9D6Au, 1}, {0x8707BE7Du, 2}, {0x96B24187u, 3},
                                {0x7D433FADu, 3}, {0x37E82DA1u, 4}, {0xE46C381Eu, 5}, {0xFD4902BDu, 5},
                                {0xDFAD9F51u, 6}};
    auto* info = new cEditorCreatureInfo;
    mode->SetCreatureInfo(info);
    for (const ModelCase& c : byInfo)
    {
        // The field is signed; the cast keeps the same 32 bits for types above 0x7FFFFFFF.
        info->mModelType = int32_t(c.type);
        EXPECT_EQ(mode->GetCategory(), c.category) << std::hex << c.type;
    }
}

TEST_F(Limits, CheckModelAnswersByTheSavedStateAndTheMasks)
{
    Enter();
    // The creature information asks for reason bit 0x10 (Editable) and the Playable set is empty:
    // a validity word with 0x10 fails ValidationMasks.
    auto* info = new cEditorCreatureInfo;
    info->mMasks[0] = 0x10;
    mode->SetCreatureInfo(info);
    struct Case
    {
        bool modified, validationOff;
        uint32_t validity;
        int32_t status;
    };
    // A modified model answers 0 when it passes and 2 when it fails, an unmodified one 3 and 4.
    // Switching validation off makes the word 0x10 count as passing, so 2 becomes 0 and 4 becomes
    // 3.
    const Case cases[] = {
        {true, false, 0x00, 0}, {true, false, 0x10, 2}, {true, true, 0x10, 0},
        {false, false, 0x00, 3}, {false, false, 0x10, 4}, {false, true, 0x10, 3},
    };
    for (const Case& c : cases)
    {
        mode->mbModified = c.modified;
        AppPropertyList().SetBool(ValidationProperty::kAppValidationOff, c.validationOff);
        // The failing bit is in the first of the four words; the others stay zero so that they
        // cannot affect the answer.
        const uint32_t words[4] = {c.validity, 0, 0, 0};
        mode->SetValidity(words);
        EXPECT_EQ(mode->CheckModel(), c.status) << c.modified << c.validationOff << c.validity;
    }
}

} // namespace

/*
 * Tests the table of gameplay tuning values, which are numbered from 1, have an id, a kind and
 * defaults, and are overwritten when a property list is loaded. A small property manager hands out
 * one list, which a test fills by hand or from the sample text file. The test then loads the
 * tuning and reads it back by number, or through the named values that follow the load. The tuning
 * is global, so each test begins and ends with a reset.
 */
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/script/linescript/Parser.h"
#include "gameplay/GameplayTuning.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

using namespace Gameplay;

namespace {

// A property manager holding at most the tuning list.
class cTuningManager : public IPropertyManager
{
public:
    // mList already exists here, as member initializers run before the constructor body. This
    // reference is the manager's own and is given up in the destructor.
    cTuningManager() { mList->AddRef(); }
    ~cTuningManager() { mList->Release(); }
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        if (!mHasList || instance != kTuningListInstance || group != kTuningListGroup)
            return false;
        list = mList;
        // The caller gets a reference of its own; the manager's keeps the list alive for later
        // loads and direct edits.
        list->AddRef();
        return true;
    }
    bool mHasList = true;
    cPropertyList* mList = new cPropertyList();
};

} // namespace

namespace LineScript {
Parser* CreateParser();
}

namespace {

class GameplayTuningTest : public ::testing::Test
{
protected:
    // Reset on both sides: defaults on entry whatever ran before, and nothing left over for other
    // tests in the program.
    void SetUp() override { ResetGameplayTuning(); }
    void TearDown() override { ResetGameplayTuning(); }
    // The sample tuning list read into the manager's list; false without the file.
    bool ReadSampleList()
    {
        std::ifstream file(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Properties/GameplayTuning.txt");
        if (!file)
            return false;
        std::ostringstream text;
        text << file.rdbuf();
        LineScript::Parser* parser = LineScript::CreateParser();
        parser->AddRef();
        cPropertyTextReader reader(false, &mManager);
        reader.ReadText(text.str(), *parser, *mManager.mList);
        parser->Release();
        return true;
    }
    cTuningManager mManager;
};

} // namespace

TEST_F(GameplayTuningTest, DefaultsBeforeLoading)
{
    EXPECT_FLOAT_EQ(GetTuningFloat(53), 15.0f);
    EXPECT_EQ(GetTuningInt(40), 30);
    EXPECT_FLOAT_EQ(GetTuningFloat(29), 256.0f);
    EXPECT_FLOAT_EQ(GetTuningVector2(46)[0], 0.5f);
    EXPECT_FLOAT_EQ(GetTuningVector2(46)[1], 1.5f);
    EXPECT_FLOAT_EQ(GetTuningFloat(48), 1.03f);
    EXPECT_EQ(GetTuningInt(43), 4);
    EXPECT_FALSE(GetTuningBool(28));
    // Outside 1 to 190, or with the getter of another kind, the answer is 0 and not a default:
    // value 53 is a float of 15, yet reads 0 as an int.
    EXPECT_EQ(GetTuningFloat(0), 0.0f) << "outside the catalogue";
    EXPECT_EQ(GetTuningFloat(191), 0.0f);
    EXPECT_EQ(GetTuningInt(53), 0) << "another kind";
    ASSERT_NE(GetTuningEntry(190), nullptr);
    EXPECT_EQ(GetTuningEntry(190)->mId, 0xf11b9979u);
    EXPECT_EQ(GetTuningEntry(1)->mId, 0x5c7f6d9au);
}

TEST_F(GameplayTuningTest, WrongTypesAndMissingProperties)
{
    // 53 is a loose float given as an int: 0. 40 is a strict int given as a float: its default.
    mManager.mList->SetProperty(0xfb9fea8bu, ZoVariant(int32_t(7)));
    mManager.mList->SetProperty(0x52356befu, ZoVariant(12.0f));
    mManager.mList->SetProperty(0xdeae24fdu, ZoVariant(0.75f)); // 54: read
    mManager.mList->SetProperty(0xe1ce1738u, ZoVariant(int32_t(6))); // 43: a strict int of its type
    ASSERT_TRUE(LoadGameplayTuning(&mManager));
    // A loose value of the wrong type drops to 0, although its default is 15; a strict one ignores
    // the property and keeps 30.
    EXPECT_EQ(GetTuningFloat(53), 0.0f);
    EXPECT_EQ(GetTuningInt(40), 30);
    EXPECT_FLOAT_EQ(GetTuningFloat(54), 0.75f);
    EXPECT_FLOAT_EQ(GetTuningFloat(55), 0.25f) << "absent: the default";
    EXPECT_EQ(GetTuningInt(43), 6);
    EXPECT_EQ(GetGameplayTuning().mDifficultyStepsPerMajor, 6u) << "the named values follow";
    EXPECT_FLOAT_EQ(GetTuningFloat(178), 0.25f);
}

TEST_F(GameplayTuningTest, ArraysTakeTheElementsOfANonEmptyProperty)
{
    const int32_t xp[3] = {100, 250, 600};
    ZoVariant ints;
    // The 4 is the size of an element in bytes and the 3 the number of elements.
    ASSERT_TRUE(ints.Assign(kVariantTypeInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, xp, 4, 3));
    mManager.mList->SetProperty(0xc0b32f0fu, ints);
    const float levels[2] = {1.0f, 1.5f};
    cPropertyList::SetArrayFloat(mManager.mList, 0xf11b9979u, 2, levels);
    ASSERT_TRUE(LoadGameplayTuning(&mManager));
    EXPECT_EQ(GetTuningIntArray(27), (std::vector<int32_t>{100, 250, 600}));
    EXPECT_EQ(GetTuningFloatArray(190), (std::vector<float>{1.0f, 1.5f}));
    // Levels count from 1, so level 2 reads the second element.
    EXPECT_FLOAT_EQ(GetGameplayTuning().AvatarLevelXp(2), 250.0f);

    // There is no reset in between: the two elements that must survive are those of the first
    // load.
    cPropertyList::SetArrayFloat(mManager.mList, 0xf11b9979u, 0, nullptr);
    ASSERT_TRUE(LoadGameplayTuning(&mManager));
    EXPECT_EQ(GetTuningFloatArray(190).size(), 2u) << "an empty array property leaves the array";
}

TEST_F(GameplayTuningTest, WithoutAListTheMarkedValuesReadZero)
{
    mManager.mHasList = false;
    // A failed load is not without effect: some values fall to 0 while others, such as 29, keep
    // their default.
    EXPECT_FALSE(LoadGameplayTuning(&mManager));
    EXPECT_FALSE(GetTuningBool(174));
    EXPECT_FALSE(GetTuningBool(176));
    EXPECT_FLOAT_EQ(GetTuningFloat(29), 256.0f);
    for (uint32_t order = 90; order <= 171; ++order) {
        const cTuningEntry* entry = GetTuningEntry(order);
        // The getter has to fit the kind, as the wrong one returns 0 and the check would pass
        // without testing anything.
        const float value = entry->mKind == eTuningKind::Int ? float(GetTuningInt(order)) : GetTuningFloat(order);
        EXPECT_EQ(value, 0.0f) << order;
    }
    EXPECT_FLOAT_EQ(GetTuningFloat(12), 0.0f);
    EXPECT_FLOAT_EQ(GetTuningFloat(14), 0.5f) << "14 keeps its default";
    EXPECT_FLOAT_EQ(GetTuningFloat(178), 0.25f);
    EXPECT_FLOAT_EQ(GetTuningFloat(184), 3.0f);
    EXPECT_EQ(GetTuningInt(43), 4);
}

TEST_F(GameplayTuningTest, TheSampleListHoldsEveryValueAtItsDefault)
{
    ASSERT_TRUE(ReadSampleList()) << "the sample tuning list";
    ASSERT_TRUE(LoadGameplayTuning(&mManager));
    for (uint32_t order = 1; order <= kTuningValueCount; ++order) {
        const cTuningEntry& entry = *GetTuningEntry(order);
        const ZoVariant* value = nullptr;
        // A missing property can also read as the default, so the comparisons below do not prove
        // that the sample has the value; presence is checked separately after the switch.
        const bool has = mManager.mList->GetProperty(entry.mId, value);
        switch (entry.mKind) {
        case eTuningKind::Float:
            EXPECT_EQ(GetTuningFloat(order), entry.mDefault[0]) << order;
            break;
        case eTuningKind::Int:
            EXPECT_EQ(GetTuningInt(order), int32_t(entry.mDefault[0])) << order;
            break;
        case eTuningKind::Bool:
            EXPECT_EQ(GetTuningBool(order), entry.mDefault[0] != 0.0f) << order;
            break;
        case eTuningKind::Vector2:
            EXPECT_EQ(GetTuningVector2(order)[1], entry.mDefault[1]) << order;
            break;
        case eTuningKind::IntArray:
            // Leaving the switch here leads the experience table to the presence check. The other
            // integer arrays fall through to the default case, which expects no property and skips
            // that check.
            if (order == Tuning::kExperienceThresholds)
                break;
            [[fallthrough]];
        default:
            EXPECT_FALSE(has) << order << ": keys and arrays are not in the sample";
            continue;
        }
        EXPECT_TRUE(has) << order;
    }
    // The one shipped array, the experience table: level n ends at 100 x n(n + 1) / 2.
    const std::vector<int32_t> experience = {100,  300,  600,   1000,  1500,  2100,  2800,
                                             3600, 4500, 5500,  6600,  7800,  9100,  10500,
                                             12000, 13600, 15300, 17100, 19000, 21000};
    EXPECT_EQ(GetTuningIntArray(Tuning::kExperienceThresholds), experience);
    EXPECT_FLOAT_EQ(GetTuningFloat(29), 256.0f);
    EXPECT_FLOAT_EQ(GetTuningVector2(46)[0], 0.5f);
    EXPECT_EQ(GetTuningInt(40), 30) << "a strict int read from an int property";
    EXPECT_FLOAT_EQ(GetTuningFloat(48), 1.03f);
}

TEST_F(GameplayTuningTest, TheLevelOfAnExperienceIsTheFirstLevelWhoseLastExperienceReachesIt)
{
    EXPECT_EQ(GetGameplayTuning().LevelForXp(500.0f), 1u) << "no table";
    ASSERT_TRUE(ReadSampleList()) << "the sample tuning list";
    ASSERT_TRUE(LoadGameplayTuning(&mManager));
    // The shipped table ends level n at 100 x n(n + 1) / 2: 100, 300, 600, ..., 19000, 21000.
    const std::pair<float, uint32_t> cases[] = {
        {0.0f, 1},      {25.0f, 1},     {100.0f, 1},    {101.0f, 2},    {300.0f, 2},  {301.0f, 3},
        {600.0f, 3},    {999.0f, 4},    {1000.0f, 4},   {19000.0f, 19}, {19001.0f, 20},
        {21000.0f, 20}, {21001.0f, 1},  {1.0e9f, 1},
    };
    // A threshold belongs to the level it ends: 300 is still level 2 and 301 starts level 3. Past
    // the last threshold, 21000, no level matches and the result is 1, not 20.
    for (const auto& [xp, level] : cases)
        EXPECT_EQ(GetGameplayTuning().LevelForXp(xp), level) << xp;
}

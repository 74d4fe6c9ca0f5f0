// The completion steps on a model's lists. Model types are FNV-1 hashes of the lower-cased
// names (Python): "PlantSmall" 0xBCD73E89, "PlantMedium" 0xB8669EC9, "PlantLarge" 0x37148141.
#include "bake/blockdata/BakeCompletion.h"

#include "bake/blockdata/BlockDataManager.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace BlockData;

// Checks the completion steps on property lists built in memory, with no manager or bake running.
// The tests share helpers that store a key and read back its instance, and the instances differ so
// a value shows which list it came from. Calls within a test build on each other: later
// expectations rely on what earlier copies left in the lists.
struct sLists
{
    sLists()
    {
        // The loop variable refers to the array slot itself, so the new pointer lands in mAll. The
        // struct holds one reference to each list until the destructor gives it back.
        for (cPropertyList*& list : mAll)
        {
            list = new cPropertyList;
            list->AddRef();
        }
    }
    ~sLists()
    {
        for (cPropertyList* list : mAll)
            list->Release();
    }
    cPropertyList* mAll[3];
};

// Type and group are fixed, so only the instance tells two stored keys apart.
void SetKey(cPropertyList* list, uint32_t id, uint32_t instance)
{
    ZoVariant value;
    value.SetKey(ZoVariant::Key{{instance, 0x2F4E681Bu, 0x40626200u}});
    list->SetProperty(id, value);
}

uint32_t KeyInstance(const cPropertyList* list, uint32_t id)
{
    // Starts at zero, so a lookup that writes nothing still gives a defined result.
    uint32_t instance = 0;
    cPropertyList::GetKeyInstance(list, id, instance);
    return instance;
}

TEST(BakeCompletionTest, APartSetWithoutKeysLeavesTheModelsKeysAndRestoresTheVariants)
{
    sLists lists;
    cPropertyList* partSet = lists.mAll[0];
    cPropertyList* model = lists.mAll[1];
    cPropertyList* second = lists.mAll[2];
    SetKey(model, kRenderModelKeys[0], 0x11u);
    SetKey(second, kRenderModelKeys[0], 0x22u);
    SetKey(second, kRenderModelKeys[1], 0x23u);
    // Only the model gets this property, so finding it in the second list later proves the copy
    // took place.
    model->SetProperty(0x1234u, ZoVariant(int32_t(5)));
    CopyRenderModelKeys(partSet, model, second);
    EXPECT_EQ(KeyInstance(model, kRenderModelKeys[0]), 0x11u);
    // The second list received the model's properties, yet keeps 0x22 rather than the model's
    // 0x11: its own keys are put back after the copy.
    EXPECT_EQ(KeyInstance(second, kRenderModelKeys[0]), 0x22u);
    EXPECT_EQ(KeyInstance(second, kRenderModelKeys[1]), 0x23u);
    EXPECT_TRUE(second->HasProperty(0x1234u)); // the copy of the model list
    // With keys in the part set both lists take them.
    SetKey(partSet, kRenderModelKeys[0], 0x33u);
    CopyRenderModelKeys(partSet, model, second);
    EXPECT_EQ(KeyInstance(model, kRenderModelKeys[0]), 0x33u);
    EXPECT_EQ(KeyInstance(second, kRenderModelKeys[0]), 0x33u);
    // The part set has no key at index 1, so that one survives while index 0 is replaced.
    EXPECT_EQ(KeyInstance(second, kRenderModelKeys[1]), 0x23u);
}

TEST(BakeCompletionTest, TheHighDetailArrayIsPaddedToSixWithTheFirstLast)
{
    const int32_t two[] = {7, 8};
    // Slots three to five are filled with -1 and the sixth repeats the first value, 7.
    EXPECT_EQ(PadHighDetailArray(two, 2), (std::vector<int32_t>{7, 8, -1, -1, -1, 7}));
    EXPECT_EQ(PadHighDetailArray(nullptr, 0), (std::vector<int32_t>(6, -1)));
    const int32_t seven[] = {1, 2, 3, 4, 5, 6, 7};
    // A full array still ends with its first value: 1 replaces the 6, and the 7 is dropped.
    EXPECT_EQ(PadHighDetailArray(seven, 7), (std::vector<int32_t>{1, 2, 3, 4, 5, 1}));

    sLists lists;
    cPropertyList* partSet = lists.mAll[0];
    cPropertyList* model = lists.mAll[1];
    SetKey(partSet, kRenderModelKeys[0], 0x44u);
    EXPECT_FALSE(CopyHighDetailResults(model, nullptr));
    ASSERT_TRUE(CopyHighDetailResults(model, partSet));
    // The part set's first render-model key arrives under a different id in the model.
    EXPECT_EQ(KeyInstance(model, kHiresKey), 0x44u);
    bool flag = false;
    EXPECT_TRUE(cPropertyList::GetBool(model, kBakedHighRes, flag));
    EXPECT_TRUE(flag);
    uint32_t count = 0;
    const int32_t* values = nullptr;
    ASSERT_TRUE(cPropertyList::GetArrayInt32(model, kHiresArray, count, values));
    // The part set has no array of its own, so the model gets six times -1.
    EXPECT_EQ(std::vector<int32_t>(values, values + count), (std::vector<int32_t>(6, -1)));
}

TEST(BakeCompletionTest, FloraTypeOrdinals)
{
    EXPECT_EQ(GetModelTypeOrdinal(0xBCD73E89u), 1);
    EXPECT_EQ(GetModelTypeOrdinal(0xB8669EC9u), 2);
    EXPECT_EQ(GetModelTypeOrdinal(0x37148141u), 3);
    // A type that is none of the three gives 0, so 0 is no valid size.
    EXPECT_EQ(GetModelTypeOrdinal(0x12345678u), 0);
}

} // namespace

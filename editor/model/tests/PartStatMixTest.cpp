/*
 * Checks how the integer stats of a model's parts are gathered into a three-slot mix and scaled,
 * and how model types are mapped to ids. A mix is first reset for a model type, which fixes the id
 * of each slot, then filled from the part lists that the block data hands out, and last
 * normalised. The fake block data below stands in for the real lists and counts the lookups. The
 * mapping test writes to the callback table shared by the whole process, so it clears what it
 * installed before it ends.
 */
#include "editor/model/EditorCallbackTable.h"
#include "editor/model/ModelTypeConfiguration.h"
#include "editor/model/PartStatMix.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/AssetLookups.h"
#include "bake/IBlockDataManager.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <map>

using namespace ModelRecordField;

namespace {

// Block data whose part lists hold the given integer stat properties, by block instance id.
class StatBlocks final : public IBlockDataManager
{
public:
    // Gives back the reference Set took for each stored list; references added by FindPartList are
    // not released here.
    ~StatBlocks()
    {
        for (auto& [instance, list] : mLists)
            list->Release();
    }
    void Set(uint32_t instance, std::initializer_list<std::pair<uint32_t, int32_t>> stats)
    {
        cPropertyList* list = new cPropertyList;
        // The map's own reference, which keeps the list alive however often callers take and
        // release theirs.
        list->AddRef();
        for (const auto& [id, value] : stats)
            list->SetProperty(id, ZoVariant(value));
        mLists[instance] = list;
    }
    bool HasQueuedWork() override { return false; }
    uint32_t GetLastBakeId() override { return 0; }
    void CancelRequestGroup(uint32_t) override {}
    cPropertyList* FindPartList(uint32_t instanceId, uint32_t groupId) override
    {
        // Misses count too, so a test can tell a part that was skipped from one that was looked up
        // without result.
        ++mLookups;
        // A wrong group is reported as a failure, but the lookup still goes on by instance id
        // alone.
        EXPECT_EQ(groupId, 0x40606000u);
        auto found = mLists.find(instanceId);
        if (found == mLists.end())
            return nullptr;
        // One extra reference for the caller, so that a release on its side leaves the map's
        // reference in place.
        found->second->AddRef();
        return found->second;
    }
    std::map<uint32_t, cPropertyList*> mLists;
    int32_t mLookups = 0;
};

// Drops the ids but keeps the slot order, so a whole mix can be compared with one vector.
std::vector<float> Values(const StatMix& mix)
{
    std::vector<float> out;
    for (const auto& [id, value] : mix)
        out.push_back(value);
    return out;
}

std::vector<uint32_t> Ids(const StatMix& mix)
{
    std::vector<uint32_t> out;
    for (const auto& [id, value] : mix)
        out.push_back(id);
    return out;
}

TEST(EditorCallbackTable, StartsEmptyAndIsNeverNull)
{
    cEditorCallbackTable* table = GetEditorCallbackTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table, GetEditorCallbackTable());
    // The table is nothing but pointer slots; this equality is what lets the loop below read it as
    // an array and cover it completely.
    EXPECT_EQ(sizeof(cEditorCallbackTable), kEditorCallbackSlotCount * sizeof(void*));
    const void* const* slots = reinterpret_cast<const void* const*>(table);
    for (int32_t slot = 0; slot < kEditorCallbackSlotCount; ++slot)
        EXPECT_EQ(slots[slot], nullptr) << slot;
}

// At namespace scope because the mapper is installed as a plain function pointer and cannot carry
// a counter of its own.
uint32_t gMappedCalls = 0;
uint32_t MapEverythingToSeven(uint32_t)
{
    ++gMappedCalls;
    return 7;
}

TEST(ModelTypeConfiguration, MapsTypesThroughTheTableOrTheInstalledFunction)
{
    InstallModelTypeIdMapping();
    // Reads the result as unsigned, since ids such as 0xA56567F7 have the top bit set and would be
    // negative as signed numbers. The -1 for an unmapped type is compared without this cast.
    auto map = [](uint32_t type) { return uint32_t(MapModelTypeId(type)); };
    EXPECT_EQ(MapModelTypeId(0), -1);
    EXPECT_EQ(map(ModelType::kFloraMedium), 0x1C7ECA95u);
    EXPECT_EQ(map(ModelType::kFloraSmall), 0x1C7ECA95u);
    EXPECT_EQ(map(ModelType::kAnimalCreature), 0x465C50BAu);
    EXPECT_EQ(map(ModelType::kAdventurerCreature), 0xA56567F7u);
    EXPECT_EQ(map(ModelType::kBuildingFactory), 0x8707BE7Du);
    EXPECT_EQ(map(ModelType::kUFO), 0x96B24187u);
    // Some types map to themselves, which differs from the -1 an unknown type gets below.
    EXPECT_EQ(map(ModelType::kBuildingHouse), ModelType::kBuildingHouse);
    EXPECT_EQ(map(ModelType::kVehicleColonyAir), ModelType::kVehicleColonyAir);
    EXPECT_EQ(MapModelTypeId(0x2B978C46), -1);
    // An installed function takes over completely: type 0, which gave -1 above, now gives 7. The
    // two calls that follow account for the count of 2.
    GetEditorCallbackTable()->mMapModelType = &MapEverythingToSeven;
    EXPECT_EQ(MapModelTypeId(0), 7);
    EXPECT_EQ(MapModelTypeId(ModelType::kFloraMedium), 7);
    EXPECT_EQ(gMappedCalls, 2u);
    // The table outlives this test, and the test of the empty table expects null in every slot.
    GetEditorCallbackTable()->mMapModelType = nullptr;
    SetModelTypeIdMapper(nullptr);
}

TEST(PartStatMix, SlotsAndReset)
{
    EXPECT_EQ(StatSlotOf(StatId::kFirst), 0);
    EXPECT_EQ(StatSlotOf(StatId::kEconomic), 1);
    // Two stat ids share slot 1, so a part may state its middle value under either of them; an id
    // outside the set has no slot and gives -1.
    EXPECT_EQ(StatSlotOf(StatId::kMain), 1);
    EXPECT_EQ(StatSlotOf(StatId::kLast), 2);
    EXPECT_EQ(StatSlotOf(0x12345678), -1);
    // Five stale entries go in and three zeroed ones must come out, so the reset replaces the
    // content instead of adding to it.
    StatMix mix(5, {1u, 9.0f});
    ResetStatMix(mix, ModelType::kVehicleEconomicAir);
    EXPECT_EQ(Ids(mix), (std::vector<uint32_t>{0x11B78A71, 0x0632946A, 0x11B78A70}));
    EXPECT_EQ(Values(mix), (std::vector<float>{0, 0, 0}));
    mix.clear();
    ResetStatMix(mix, ModelType::kVehicleCulturalLand);
    // Only the middle id is checked from here on, as it is the one that varies with the model
    // type.
    EXPECT_EQ(Ids(mix)[1], 0x06329469u);
    ResetStatMix(mix, ModelType::kAnimalCreature);
    EXPECT_EQ(Ids(mix)[1], 0x11B78A72u);
}

TEST(PartStatMix, NormalisesToTwentyOrThreeTimesTheSum)
{
    struct Case
    {
        std::vector<float> raw, scaled;
    };
    // (1, 2, 3): the sum 6 is below 20/3, so the total becomes 18 and the factor 3.
    const Case cases[] = {{{10, 10, 20}, {5, 5, 10}}, {{1, 2, 3}, {3, 6, 9}}, {{0, 0, 0}, {0, 0, 0}},
                          {{-4, 1, 1}, {-4, 1, 1}},   {{0, 40, 0}, {0, 20, 0}}};
    for (const Case& c : cases)
    {
        StatMix mix;
        // Type 0 will do here: the reset is needed for its three slots, and only the values are
        // compared.
        ResetStatMix(mix, 0);
        for (size_t i = 0; i < 3; ++i)
            mix[i].second = c.raw[i];
        NormaliseStatMix(mix, kStatMixTotal);
        EXPECT_EQ(Values(mix), c.scaled);
    }
}

TEST(PartStatMix, CountsPartDataOncePerSymmetricPair)
{
    StatBlocks blocks;
    blocks.Set(1, {{StatId::kMain, 4}, {StatId::kFirst, 2}});
    blocks.Set(2, {{StatId::kMain, 1}, {StatId::kLast, 3}});
    cEditorModelData* data = new cEditorModelData();
    data->AddRef();
    data->mHeader.SetU32(kModelType, ModelType::kVehicleMilitaryLand);
    data->mBlocks.resize(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        data->mBlocks[size_t(i)].SetU32(kBlockGroupId, 0x40606000);
        data->mBlocks[size_t(i)].SetU32(kBlockInstanceId, i == 0 ? 1 : 2);
        // Block 0 has no partner (-1), while blocks 1 and 2 name each other: 3 - 1 = 2 and 3 - 2 =
        // 1.
        data->mBlocks[size_t(i)].SetI32(kSymmetricIndex, i == 0 ? -1 : 3 - i);
    }
    StatMix mix;
    ComputeStatMixForData(*data, mix, &blocks);
    // Raw (2, 4 + 1, 3), the pair counted once: the sum 10 is scaled to 20.
    EXPECT_EQ(Ids(mix), (std::vector<uint32_t>{0x11B78A71, 0x06329468, 0x11B78A70}));
    EXPECT_EQ(Values(mix), (std::vector<float>{4, 10, 6}));
    // One lookup for block 0 and one for the pair, so the second half of the pair is skipped
    // before its list is fetched.
    EXPECT_EQ(blocks.mLookups, 2);
    // Without block data nothing is counted.
    ComputeStatMixForData(*data, mix, nullptr);
    EXPECT_EQ(Values(mix), (std::vector<float>{0, 0, 0}));
    data->Release();
}

// The part states its value under the main stat id, but the mix shows it under the id the model
// type gave to slot 1.
TEST(PartStatMix, AMilitaryPartsMainStatLandsInSlotOne)
{
    StatBlocks blocks;
    blocks.Set(7, {{StatId::kMain, 4}});
    PartTestTree tree;
    tree.mModel->mModelType = ModelType::kVehicleMilitaryLand;
    cEditorRigblock* part = tree.Make();
    part->mBlockInstanceId = 7;
    part->mBlockGroupId = 0x40606000;
    tree.mModel->AddRigblock(part);
    StatMix mix;
    ComputeStatMixForModel(*tree.mModel, mix, &blocks);
    // Stops the test here if the size is wrong, because the lines below index the second entry.
    ASSERT_EQ(mix.size(), 3u);
    EXPECT_EQ(mix[1].first, 0x06329468u);
    // 4 raw is below 20/3: three times the sum, 12.
    EXPECT_EQ(mix[1].second, 12.0f);
}

TEST(PartStatMix, TwinsAndPairedPartsCountOnceAndPartsWithoutStatsKeepZeros)
{
    StatBlocks blocks;
    blocks.Set(1, {{StatId::kFirst, 10}, {StatId::kMain, 10}});
    blocks.Set(2, {{StatId::kLast, 20}});
    // Each scope below builds its own model and tree, so parts of one case cannot add to the mix
    // of the next.
    struct Model
    {
        PartTestTree tree;
        cEditorRigblock* Add(uint32_t instance)
        {
            cEditorRigblock* part = tree.Make();
            part->mBlockInstanceId = instance;
            part->mBlockGroupId = 0x40606000;
            tree.mModel->AddRigblock(part);
            return part;
        }
    };
    {
        Model twins;
        twins.Add(1);
        cEditorRigblock* left = twins.Add(2);
        PartTestTree::Twin(left, twins.Add(2));
        StatMix mix;
        ComputeStatMixForModel(*twins.tree.mModel, mix, &blocks);
        // Raw (10, 10, 20) sums to 40 and is halved. Counting the twin as well would give (10, 10,
        // 40) and about (3.3, 3.3, 13.3).
        EXPECT_EQ(Values(mix), (std::vector<float>{5, 5, 10}));
    }
    {
        Model paired;
        cEditorRigblock* first = paired.Add(2);
        first->SetPaired(paired.Add(2));
        StatMix mix;
        ComputeStatMixForModel(*paired.tree.mModel, mix, &blocks);
        EXPECT_EQ(Values(mix), (std::vector<float>{0, 0, 20}));
    }
    {
        Model plain;
        // Neither 99 nor 98 was set, so both lookups return null and the slots keep the zeros of
        // the reset.
        plain.Add(99);
        plain.Add(98);
        StatMix mix;
        ComputeStatMixForModel(*plain.tree.mModel, mix, &blocks);
        EXPECT_EQ(Ids(mix), (std::vector<uint32_t>{0x11B78A71, 0x11B78A72, 0x11B78A70}));
        EXPECT_EQ(Values(mix), (std::vector<float>{0, 0, 0}));
    }
}

} // namespace

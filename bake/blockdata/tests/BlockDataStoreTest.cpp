// The start-up tables: block data records read from a real folder database (sizes outside the
// window skipped, records short of their samples refused with a log line), the hull lists and
// the GeomInfo maps read from property lists.
#include "bake/blockdata/BlockDataStore.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using BlockData::cBlockDataStore;

// A record of size bytes: the box (-1, -1, -1)..(2, 2, 2) without handles, zero padded. The
// header bytes are struct.pack("<7f8B", -1, -1, -1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0).
std::string Record(size_t size, const std::vector<uint8_t>& steps = {})
{
    // The sample bytes stay zero, so every offset is 0 and a record with steps still evaluates to
    // its reference box.
    std::string bytes(size, '\0');
    const float head[7] = {-1, -1, -1, 2, 2, 2, steps.empty() ? 0.0f : 0.5f};
    // Both copies are bounded by size, so a record shorter than its header is cut off instead of
    // written past its end.
    std::memcpy(bytes.data(), head, std::min(size, sizeof(head)));
    for (size_t i = 0; i < steps.size() && 28 + i < size; ++i)
        bytes[28 + i] = char(steps[i]);
    return bytes;
}

TEST(BlockDataStoreTest, RecordsAreLoadedFromAFolderDatabaseInsideTheirSizeWindow)
{
    Zo::Test::ScratchDirectory scratch;
    struct sFile
    {
        uint32_t mInstance;
        size_t mSize;
        std::vector<uint8_t> mSteps;
        bool mLoaded;
    };
    // Only instances 2, 3 and 6 should load. Instance 5 is inside the size window, but two handles
    // of 4 need 36 + 48 = 84 bytes and it has 83.
    const sFile files[] = {
        {0x1u, 35, {}, false},    {0x2u, 36, {}, true},         {0x3u, 99999, {}, true},
        {0x4u, 100000, {}, false}, {0x5u, 83, {4, 4}, false}, {0x6u, 84, {4, 4}, true},
    };
    for (const sFile& f : files)
    {
        char name[64];
        // The name carries group and instance, and the extension stands for the type; SetTypeName
        // below ties "blockdata" to kTypeId so that the folder can resolve these files.
        std::snprintf(name, sizeof(name), "0x40626000!0x%08x.blockdata", f.mInstance);
        scratch.WriteFile(name, Record(f.mSize, f.mSteps));
    }
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    // The previous manager is kept and put back before this local one is shut down, so later tests
    // do not find a pointer to a dead object.
    ResourceManager* previous = ResourceManager::Set(&resources);
    auto* folder = new DatabaseDirectoryFiles(scratch.Wide().c_str());
    folder->SetTypeName(u"blockdata", BlockData::kTypeId);
    cBlockDataStore store;
    // -1 stays in place if the folder cannot be opened or registered. The test then fails at the
    // count below, while the release and shutdown steps still run.
    int32_t loaded = -1;
    if (folder->Init() && folder->Open(1, 3, false) && resources.RegisterDatabase(true, folder, 1))
    {
        loaded = store.LoadRecords(resources);
        // The database is unregistered before it is closed, so the manager does not keep a closed
        // one in its list.
        resources.RegisterDatabase(false, folder, 1);
        folder->Close();
    }
    folder->Release();
    ResourceManager::Set(previous);
    resources.Shutdown();

    EXPECT_EQ(loaded, 3);
    for (const sFile& f : files)
    {
        SCOPED_TRACE(f.mInstance);
        size_t size = 0;
        // The folder and the manager are already gone here, so the store has to answer from bytes
        // it holds itself.
        const uint8_t* bytes = store.FindRecord(f.mInstance, 0x40626000u, &size);
        EXPECT_EQ(bytes != nullptr, f.mLoaded);
        if (bytes) {
            EXPECT_EQ(size, f.mSize);
        }
        // Presence only: no box asked.
        EXPECT_EQ(store.GetBlockBounds(f.mInstance, 0x40626000u, nullptr, 0, nullptr, nullptr), f.mLoaded);
    }
    // The arrays start uninitialised; the fatal assert keeps them from being read if the call
    // fails.
    float min[3], max[3];
    ASSERT_TRUE(store.GetBlockBounds(0x2u, 0x40626000u, nullptr, 0, min, max));
    EXPECT_FLOAT_EQ(min[0], -1.0f);
    EXPECT_FLOAT_EQ(max[2], 2.0f);
}

TEST(BlockDataStoreTest, AnInsaneBoxGivesTheDefaultBoxAndFalse)
{
    cBlockDataStore store;
    std::string bytes = Record(36);
    // These six floats replace just the box; the cell and the step counts after it stay 0, so the
    // record keeps a valid shape.
    const float wide[6] = {-2000, 0, 0, 1, 1, 1};
    std::memcpy(bytes.data(), wide, sizeof(wide));
    // Adding succeeds because the load checks look at sizes and steps, not at coordinates. The
    // -2000 is caught when the box is evaluated, which then returns false and fills in -0.1..0.1.
    ASSERT_TRUE(store.AddRecord({0x7u, BlockData::kTypeId, 0x40626000u}, reinterpret_cast<const uint8_t*>(bytes.data()),
                                bytes.size()));
    float min[3] = {}, max[3] = {};
    EXPECT_FALSE(store.GetBlockBounds(0x7u, 0x40626000u, nullptr, 0, min, max));
    EXPECT_FLOAT_EQ(min[0], -0.1f);
    EXPECT_FLOAT_EQ(max[0], 0.1f);
    EXPECT_FALSE(store.GetBlockBounds(0x8u, 0x40626000u, nullptr, 0, min, max));
    EXPECT_FLOAT_EQ(min[1], -0.1f);
}

// A property manager that also lists the lists of a group.
class ListingPropertyManager : public KernelTest::FakePropertyManager
{
public:
    // Matching ids are appended in the order they were made. The result is true even when the
    // group has no lists, so a caller has to look at the vector.
    bool GetPropertyListIDs(uint32_t group, std::vector<uint32_t>& instances) override
    {
        for (const auto& [instance, listGroup] : mAdded)
            if (listGroup == group)
                instances.push_back(instance);
        return true;
    }
    cPropertyList* Make(uint32_t instance, uint32_t group)
    {
        auto* list = new cPropertyList;
        list->AddRef();
        // The key is set before Add, which receives nothing but the list and so has no other
        // source for its instance and group.
        list->SetResourceKey({instance, kPropertyListTypeId, group});
        Add(list);
        // This gives up the reference taken above. The returned pointer carries none for the
        // caller and relies on the one the manager keeps, so it must not be used after the manager
        // is gone.
        list->Release();
        mAdded.emplace_back(instance, group);
        return list;
    }

private:
    std::vector<std::pair<uint32_t, uint32_t>> mAdded;
};

// Writes count points with all coordinates 0.5. A failed ASSERT in here leaves this helper only,
// and the calling test goes on.
void SetPoints(cPropertyList* list, uint32_t count)
{
    std::vector<float> points(3 * count, 0.5f);
    ZoVariant value;
    // The element size is one whole vector, 12 bytes, and count is in vectors, not floats. The
    // copy flag matters because the local points buffer is freed on return.
    ASSERT_TRUE(value.Assign(kVariantTypeVector3, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy,
                             points.data(), uint32_t(3 * sizeof(float)), count));
    ASSERT_TRUE(list->SetProperty(BlockData::kHullPoints, value));
}

TEST(BlockDataStoreTest, HullListsOfTwoPointsOrUnequalArraysAddNoRecord)
{
    cBlockDataStore store;
    const float points[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float first[4] = {1, 2, 3, 4};
    const float second[4] = {5, 6, 7, 8};
    // Each array comes with its own length. The first call has equal lengths but too few points;
    // the next two have 4 points and one array of 3. None of them may leave values behind, or the
    // mFirst checks below would be off.
    EXPECT_FALSE(store.AddHullList(0x2u, points, 2, first, 2, second, 2));
    EXPECT_FALSE(store.AddHullList(0x2u, points, 4, first, 3, second, 4));
    EXPECT_FALSE(store.AddHullList(0x2u, points, 4, first, 4, second, 3));
    // List 0x9 goes in before 0x2 so that sorting has to swap the records. The value array is not
    // reordered, which is why 0x2 comes first afterwards yet starts at 15.
    EXPECT_TRUE(store.AddHullList(0x9u, points, 3, first, 3, second, 3));
    EXPECT_TRUE(store.AddHullList(0x2u, points, 4, first, 4, second, 4));
    store.SortHullLists();
    ASSERT_EQ(store.GetHullRecords().size(), 2u);
    // Sorted by list id; each record's values begin where the previous list's ended.
    EXPECT_EQ(store.GetHullRecords()[0].mListId, 0x2u);
    EXPECT_EQ(store.GetHullRecords()[0].mFirst, 15u); // 3 points x 3 + 3 + 3
    EXPECT_EQ(store.GetHullRecords()[1].mListId, 0x9u);
    EXPECT_EQ(store.GetHullRecords()[1].mFirst, 0u);
    // A list stores its points, then the first array, then the second: 3 x 3 + 3 + 3 = 15 values
    // for 0x9 and 4 x 3 + 4 + 4 = 20 for 0x2. Within 0x2 the first array begins at 12 and the
    // second at 16.
    EXPECT_EQ(store.GetHullValues().size(), 15u + 20u);
    EXPECT_FLOAT_EQ(store.GetHullValues()[15 + 12], 1.0f); // the first kind after the 4 points
    EXPECT_FLOAT_EQ(store.GetHullValues()[15 + 16], 5.0f);
}

TEST(BlockDataStoreTest, GeomInfoMapsFromTheirListsAndUnequalArraysLeaveAMapEmpty)
{
    ListingPropertyManager properties;
    // Kind 'a': two keys, the second instance twice (the later value wins).
    cPropertyList* cells = properties.Make(BlockData::kGeomInfoInstance, 0x40610100u);
    // Keys and values are paired by index, so 0x11 meets 2.5 and then 3.5. Only the instance is
    // filled in.
    const Zo::ResourceKey cellKeys[] = {{0x10u, 0, 0}, {0x11u, 0, 0}, {0x11u, 0, 0}};
    const float cellValues[] = {1.5f, 2.5f, 3.5f};
    cPropertyList::SetArrayKey(cells, BlockData::kGeomInfoKeys, 3, cellKeys);
    cPropertyList::SetArrayFloat(cells, BlockData::kGeomInfoValues, 3, cellValues);
    // Kind 'c': arrays of unequal length.
    cPropertyList* buildings = properties.Make(BlockData::kGeomInfoInstance, 0x40630100u);
    // Two keys against three values: the map must stay empty, not take the two pairs that would
    // match.
    cPropertyList::SetArrayKey(buildings, BlockData::kGeomInfoKeys, 2, cellKeys);
    cPropertyList::SetArrayFloat(buildings, BlockData::kGeomInfoValues, 3, cellValues);

    cBlockDataStore store;
    store.LoadGeomInfo(properties);
    float value = 0;
    ASSERT_TRUE(store.GetGeomValue('a', 0x10u, value));
    EXPECT_FLOAT_EQ(value, 1.5f);
    ASSERT_TRUE(store.GetGeomValue('a', 0x11u, value));
    EXPECT_FLOAT_EQ(value, 3.5f);
    // Maps are counted by index here and by letter elsewhere; 2 is kind 'c'. Key 0x10 had a value
    // at its index, so finding it would mean a partial load.
    EXPECT_EQ(store.GetGeomInfoSize(2), 0u);
    EXPECT_FALSE(store.GetGeomValue('c', 0x10u, value));
    // The kind 'g' also answers false, without touching a map of another kind.
    EXPECT_FALSE(store.GetGeomValue('g', 0x10u, value));
}

TEST(BlockDataStoreTest, HullListsAreReadThroughTheirGroupList)
{
    ListingPropertyManager properties;
    // The outer list names its hulls by key and lies in the same group as they do, so the group
    // listing returns all three. The hull lists have no key array of their own and must not count
    // as outer lists.
    cPropertyList* outer = properties.Make(0x500u, BlockData::kHullGroup);
    const Zo::ResourceKey hulls[] = {{0x501u, 0, 0}, {0x502u, 0, 0}};
    cPropertyList::SetArrayKey(outer, BlockData::kHullKeys, 2, hulls);
    for (uint32_t instance : {0x501u, 0x502u})
    {
        cPropertyList* hull = properties.Make(instance, BlockData::kHullGroup);
        // Arrays of equal length make the point count the sole reason for refusing 0x502.
        const uint32_t count = instance == 0x501u ? 3 : 2; // the second has two points only
        std::vector<float> values(count, 0.25f);
        SetPoints(hull, count);
        cPropertyList::SetArrayFloat(hull, BlockData::kHullFirst, count, values.data());
        cPropertyList::SetArrayFloat(hull, BlockData::kHullSecond, count, values.data());
    }
    cBlockDataStore store;
    // The count is of records added, so the refused hull is not in it. The assert also guards the
    // index 0 access that follows.
    ASSERT_EQ(store.LoadHullLists(properties), 1);
    const BlockData::sHullRecord& record = store.GetHullRecords()[0];
    // The record carries the id of the outer list, not that of the hull list 0x501 that supplied
    // the points.
    EXPECT_EQ(record.mListId, 0x500u);
    EXPECT_EQ(record.mCount, 3u);
    EXPECT_EQ(record.mFirst, 0u);
    // 3 x 3 + 3 + 3 = 15, so the refused hull left nothing behind. Index 8 is the last coordinate
    // of the third point and index 9 the start of the first array, which the different fill values
    // tell apart.
    ASSERT_EQ(store.GetHullValues().size(), 15u);
    EXPECT_FLOAT_EQ(store.GetHullValues()[8], 0.5f);
    EXPECT_FLOAT_EQ(store.GetHullValues()[9], 0.25f);
}

} // namespace

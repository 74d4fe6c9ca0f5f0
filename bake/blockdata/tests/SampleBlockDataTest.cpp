// The default data's block data, read from its real loose folder (BlockData/ of the built data
// folder) as a folder database: the sample creature's five parts load, the body and the foot
// (no handles) answer their boxes from data/default/Editor/BlockData/SampleBlockData.txt, and
// the leg at handle values (1, 1) holds the box the source describes there, within one cell.
// Worked out with Python's struct in float32: the leg's box at (1, 1) is (-0.15, -0.15,
// -0.45)..(0.15, 0.15, 0) (its rest box reaches -0.15, its length handle 0.3 further), its
// cell 0.3 / 15 = 0.02.
#include "bake/blockdata/BlockDataStore.h"

#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "testing/paths/TestPaths.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(SampleBlockDataTest, TheSampleCreaturesPartsLoadFromTheBuiltDataFolder)
{
    const std::string folder = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/BlockData";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    ResourceManager* previous = ResourceManager::Set(&resources);
    auto* database = new DatabaseDirectoryFiles(ConvertToString16FromString8(folder).c_str());
    database->SetTypeName(u"blockdata", BlockData::kTypeId);
    BlockData::cBlockDataStore store;
    int32_t loaded = -1;
    if (database->Init() && database->Open(1, 3, false) && resources.RegisterDatabase(true, database, 1))
    {
        loaded = store.LoadRecords(resources);
        resources.RegisterDatabase(false, database, 1);
        database->Close();
    }
    database->Release();
    ResourceManager::Set(previous);
    resources.Shutdown();

    EXPECT_EQ(loaded, 5);
    float min[3], max[3];
    ASSERT_TRUE(store.GetBlockBounds(0x7B1C0001u, 0x40606000u, nullptr, 0, min, max));
    EXPECT_FLOAT_EQ(min[0], -0.3f);
    EXPECT_FLOAT_EQ(min[1], -0.45f);
    EXPECT_FLOAT_EQ(max[2], 0.25f);
    // The foot's toes reach forward (+y) past its heel.
    ASSERT_TRUE(store.GetBlockBounds(0x7B1C0005u, 0x40646000u, nullptr, 0, min, max));
    EXPECT_FLOAT_EQ(min[1], -0.07f);
    EXPECT_FLOAT_EQ(max[1], 0.13f);
    EXPECT_FLOAT_EQ(min[2], -0.04f);
    EXPECT_FLOAT_EQ(max[2], 0.04f);
    const float values[2] = {1.0f, 1.0f};
    ASSERT_TRUE(store.GetBlockBounds(0x7B1C0004u, 0x40636000u, values, 2, min, max));
    const float expectedMin[3] = {-0.15f, -0.15f, -0.45f};
    const float expectedMax[3] = {0.15f, 0.15f, 0.0f};
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_LE(min[axis], expectedMin[axis] + 1e-6f);
        EXPECT_GE(min[axis], expectedMin[axis] - 0.02f - 1e-6f);
        EXPECT_GE(max[axis], expectedMax[axis] - 1e-6f);
        EXPECT_LE(max[axis], expectedMax[axis] + 0.02f + 1e-6f);
    }
    size_t size = 0;
    ASSERT_NE(store.FindRecord(0x7B1C0004u, 0x40636000u, &size), nullptr);
    EXPECT_EQ(size, 84u);
    ASSERT_NE(store.FindRecord(0x7B1C0002u, 0x40616000u, &size), nullptr);
    EXPECT_EQ(size, 48u);
}

} // namespace

#pragma once
// A fixture over the sample asset data compiled at build time: the build's AssetData folder is
// copied into a scratch root and the asset catalog started on it; the catalog is shut down
// after the test.

#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

// Copies the build's compiled asset data into the scratch root's AssetData folder.
inline void CopySampleAssetData(const OV::testing::ScratchRoot& root)
{
    const std::filesystem::path from = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/AssetData";
    ASSERT_TRUE(std::filesystem::exists(from / "Binary/catalog_131.bin"));
    std::filesystem::copy(from, root.Path() + "AssetData",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

class SampleAssetDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CopySampleAssetData(mRoot);
        ASSERT_FALSE(HasFatalFailure());
        OV::testing::StartCatalog(mRoot, true, true);
    }
    void TearDown() override { OV::AssetCatalog::Shutdown(); }

    OV::testing::ScratchRoot mRoot;
};

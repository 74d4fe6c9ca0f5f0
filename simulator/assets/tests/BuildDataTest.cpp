// The asset data compiled at build time (the sample data of Data/AssetData/Xml/) loads from
// its images without compiling anything again.

#include "data/descriptors/level/CombatMagicNumbers.h"
#include "data/descriptors/level/NavigationTuning.h"
#include "data/descriptors/tables/CatalogRecords.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/AssetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace OV {
namespace {

using testing::ScratchRoot;

class BuildDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A copy with the same modification times, so that the build's own folder stays as
        // the build made it.
        const std::filesystem::path from = std::string(QM_BUILD_DATA_DIR) + "AssetData";
        ASSERT_TRUE(std::filesystem::exists(from / "Binary/catalog_131.bin"));
        for (const auto& entry : std::filesystem::recursive_directory_iterator(from))
        {
            const std::string to = mRoot.Path() + "AssetData/" + std::filesystem::relative(entry.path(), from).string();
            if (entry.is_directory())
                std::filesystem::create_directories(to);
            else
            {
                ScratchRoot::Write(to, ScratchRoot::Read(entry.path()));
                const int64_t t = ScratchRoot::Time(entry.path());
                ScratchRoot::SetTime(to, t / 1000000000, t % 1000000000);
                mTimes[to] = t;
            }
        }
    }
    void TearDown() override { AssetCatalog::Shutdown(); }

    template <class T>
    const T* Lock(const char* name, cAssetLock& lock)
    {
        cAsset* asset = AssetCatalog::BindAssetName(name);
        EXPECT_NE(asset, nullptr) << name;
        return asset ? static_cast<const T*>(asset->LockForRead(lock)) : nullptr;
    }

    ScratchRoot mRoot;
    std::map<std::string, int64_t> mTimes;
};

TEST_F(BuildDataTest, TheSampleDataLoadsFromItsImagesWithoutRecompiling)
{
    testing::StartCatalog(mRoot, true, true);
    EXPECT_FALSE(AssetCatalog::NeedsSave());
    cAssetLock lock;
    const auto* plain = Lock<TestAsset>("TestAsset.TestAsset", lock);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->mFoo, 3);
    EXPECT_EQ(plain->mBar, 6);
    lock.Release();
    const auto* versioned = Lock<TestAsset>("Versioned.TestAsset", lock);
    EXPECT_EQ(versioned->mBar, 7);
    lock.Release();
    const auto* generated = Lock<TestAsset>("_generated/generatedtest.TestAsset", lock);
    EXPECT_EQ(generated->mBar, 11);
    lock.Release();
    const auto* processed = Lock<TestProcessedAsset>("TestProcessedAsset.TestProcessedAsset", lock);
    EXPECT_STREQ(processed->mFoo.Get(), "loaded");
    lock.Release();

    const auto* numbers = Lock<MagicNumbers>("MagicNumbers.MagicNumbers", lock);
    EXPECT_EQ(CriticalRatingPerPercent(*numbers, 1, 0), 26u);
    EXPECT_EQ(DefenseRatingPerPercent(*numbers, 1, 0), 26u);
    EXPECT_EQ(numbers->mCriticalDamageBonus, 1.5f);
    lock.Release();

    const auto* tuning = Lock<NavPowerTuning>("Global.NavPowerTuning", lock);
    ASSERT_EQ(tuning->mNavMeshLayersCount, 2u);
    EXPECT_STREQ(tuning->mNavMeshLayers.Get()[1].mName.Get(), "large");
    EXPECT_EQ(ChooseNavMeshLayer(*tuning, 1.0f), 1);
    EXPECT_EQ(ChooseNavMeshLayer(*tuning, 0.2f), 0);
    lock.Release();

    for (cAsset* asset : AssetCatalog::Assets())
        if (asset->mData)
        {
            EXPECT_EQ(asset->mDataOwner, kAssetDataBinaryImage) << asset->mName.c_str();
        }
    AssetCatalog::Shutdown();
    for (const auto& [path, time] : mTimes)
        if (path.find("/Binary/") != std::string::npos && path.find("catalog_") == std::string::npos)
        {
            EXPECT_EQ(ScratchRoot::Time(path), time) << path << " was compiled again";
        }
}

} // namespace
} // namespace OV

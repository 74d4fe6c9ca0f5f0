// The asset data compiled at build time (the sample data of data/default/AssetData/Xml/) loads from
// its images without compiling anything again.

#include "data/descriptors/level/CombatMagicNumbers.h"
#include "data/descriptors/level/EliteTuning.h"
#include "data/descriptors/level/NavigationTuning.h"
#include "data/descriptors/tables/CatalogRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/DirectorRecords.h"
#include "data/descriptors/tables/EliteCrystalRecords.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace OV {
namespace {

using testing::ScratchRoot;

// Runs the catalog over a private copy of the data compiled by the build and checks that records
// load with the expected values. SetUp copies the tree and notes each file's modification time in
// mTimes. Each test then starts the catalog with scanning and processing of all assets switched
// on, and reads records through Lock. The first test also compares the noted times after shutdown,
// which shows whether an image was written again; the second follows references from one record to
// another and checks tuning tables.
class BuildDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A copy with the same modification times, so that the build's own folder stays as
        // the build made it.
        const std::filesystem::path from = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/AssetData";
        // Without the build's catalog file there is nothing to test; a fatal failure here also
        // keeps the test body from running.
        ASSERT_TRUE(std::filesystem::exists(from / "Binary/catalog_131.bin"));
        for (const auto& entry : std::filesystem::recursive_directory_iterator(from))
        {
            // A folder is visited before its contents, so the target folder exists by the time its
            // files are copied.
            const std::string to = mRoot.Path() + "AssetData/" + std::filesystem::relative(entry.path(), from).string();
            if (entry.is_directory())
                std::filesystem::create_directories(to);
            else
            {
                ScratchRoot::Write(to, ScratchRoot::Read(entry.path()));
                const int64_t t = ScratchRoot::Time(entry.path());
                // The time is set after the write, because writing gives the file a new one. It is
                // split into whole seconds and the rest: 1500000000 ns becomes 1 s and 500000000
                // ns.
                ScratchRoot::SetTime(to, t / 1000000000, t % 1000000000);
                mTimes[to] = t;
            }
        }
    }
    // This also runs after the first test, which has already shut the catalog down itself.
    void TearDown() override { AssetCatalog::Shutdown(); }

    // Finds the asset by its full name and locks its record for reading. The cast is unchecked, so
    // T must be the type named after the dot. A missing asset is reported and gives null; a fatal
    // assertion can't be used in a function that returns a value. Callers share one lock object,
    // so they finish with a record and release the lock before they load the next.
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
    // Scanning and processing everything must leave the catalog with nothing new to save.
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
    // Fatal on a mismatch, because the element at index 1 is read next.
    ASSERT_EQ(tuning->mNavMeshLayersCount, 2u);
    EXPECT_STREQ(tuning->mNavMeshLayers.Get()[1].mName.Get(), "large");
    EXPECT_EQ(ChooseNavMeshLayer(*tuning, 1.0f), 1);
    EXPECT_EQ(ChooseNavMeshLayer(*tuning, 0.2f), 0);
    lock.Release();

    // Assets that were never loaded have no data and are passed over; whatever is loaded must come
    // from a binary image.
    for (cAsset* asset : AssetCatalog::Assets())
        if (asset->mData)
        {
            EXPECT_EQ(asset->mDataOwner, kAssetDataBinaryImage) << asset->mName.c_str();
        }
    // Shutting down first means that files written during shutdown are caught by the comparison
    // too. The catalog_ files are left out, so a rewritten catalog does not count as a recompiled
    // asset.
    AssetCatalog::Shutdown();
    for (const auto& [path, time] : mTimes)
        if (path.find("/Binary/") != std::string::npos && path.find("catalog_") == std::string::npos)
        {
            EXPECT_EQ(ScratchRoot::Time(path), time) << path << " was compiled again";
        }
}

TEST_F(BuildDataTest, TheDirectorEliteAndCrystalTuningLoads)
{
    testing::StartCatalog(mRoot, true, true);
    cAssetLock lock;
    const auto* crystals = Lock<CrystalTuning>("CrystalTuning.CrystalTuning", lock);
    ASSERT_NE(crystals, nullptr);
    EXPECT_EQ(crystals->mThreeInARowBonusPercent, 0.5f);
    ASSERT_EQ(crystals->mCrystalLevelCount, 2u);
    EXPECT_EQ(crystals->mCrystalLevel.Get()[1].mOffset, 1);
    EXPECT_EQ(crystals->mCrystalLevel.Get()[0].mProbability, 0.7f);
    ASSERT_EQ(crystals->mCrystalCount, 2u);
    const char* nouns[2] = {"Crystal_Red.Noun", "Crystal_Wild.Noun"};
    const int32_t colours[2] = {3, 1}; // red, wild
    for (int i = 0; i < 2; ++i)
    {
        const CrystalDropDef& drop = crystals->mCrystal.Get()[i];
        EXPECT_EQ(drop.mMinLevel, 11);
        EXPECT_EQ(drop.mMaxLevel, 24);
        // The reference leads to the catalog entry of the noun, not to its record, so the noun has
        // to be locked in turn. It gets a lock of its own because the outer one still holds the
        // crystal tuning that drop points into.
        auto* noun = static_cast<cAsset*>(drop.mpNoun.Get());
        ASSERT_NE(noun, nullptr);
        EXPECT_STREQ(noun->mName.c_str(), nouns[i]);
        cAssetLock nounLock;
        const auto* record = static_cast<const Noun*>(noun->LockForRead(nounLock));
        ASSERT_NE(record, nullptr) << nouns[i];
        ASSERT_NE(record->mCrystalDef.Get(), nullptr);
        EXPECT_EQ(record->mCrystalDef.Get()->mType, colours[i]) << nouns[i];
    }
    lock.Release();

    const auto* globals = Lock<EliteNPCGlobals>("Tuning.EliteNPCGlobals", lock);
    ASSERT_NE(globals, nullptr);
    ASSERT_EQ(globals->mPerLevelTuningCount, 73u);
    // Level i: chance 0.05 + 0.005 i, at most 1 + i / 24 affixes.
    EXPECT_FLOAT_EQ(EliteChanceToSpawn(*globals, 0), 0.05f);
    // Worked out by the formula above: 0.05 + 0.005 * 24 = 0.17, and for level 72, the last of the
    // 73 entries, 0.05 + 0.36 = 0.41.
    EXPECT_FLOAT_EQ(EliteChanceToSpawn(*globals, 24), 0.17f);
    EXPECT_FLOAT_EQ(EliteChanceToSpawn(*globals, 72), 0.41f);
    // Level 73 is one past the end of the table and gives exactly zero instead of the last entry's
    // chance.
    EXPECT_EQ(EliteChanceToSpawn(*globals, 73), 0.0f);
    // 1 + 72 / 24 = 4.
    EXPECT_EQ(globals->mPerLevelTuning.Get()[72].mMaxAffixes, 4);
    lock.Release();

    const auto* sections = Lock<SectionConfig>("SectionConfig.SectionConfig", lock);
    ASSERT_NE(sections, nullptr);
    ASSERT_EQ(sections->mBucketCount, 6u);
    // Counts the buckets by the remainder of their difficulty divided by 3. Three with remainder 1
    // and three with remainder 2 make up all six, so none is left with remainder 0.
    int perTier[3] = {};
    for (uint32_t i = 0; i < sections->mBucketCount; ++i)
        ++perTier[sections->mBucket.Get()[i].mDifficulty % 3];
    EXPECT_EQ(perTier[1], 3);
    EXPECT_EQ(perTier[2], 3);
    lock.Release();

    const auto* director = Lock<DirectorTuning>("DirectorTuning.DirectorTuning", lock);
    ASSERT_NE(director, nullptr);
    EXPECT_EQ(director->mOrbDifficultyScaleCount, 3u);
    EXPECT_EQ(director->mHordeDifficultyWave.Get()[2], 3);
    lock.Release();

    // The expected ids are written out as numbers, so the check does not depend on computing them
    // from the names at run time.
    const struct
    {
        const char* name;
        uint32_t modifier; // the instance id of "<name>_modifier"
    } affixes[] = {{"Elite.NPCAffix", 0xb38b8a12u}, {"EliteCreate.NPCAffix", 0x74f59da6u}, {"CaptainCreate.NPCAffix", 0x5fd2d16du}};
    for (const auto& a : affixes)
    {
        const auto* affix = Lock<NPCAffix>(a.name, lock);
        ASSERT_NE(affix, nullptr) << a.name;
        EXPECT_EQ(affix->mModifierKey.mInstance, a.modifier) << a.name;
        lock.Release();
    }
}

} // namespace
} // namespace OV

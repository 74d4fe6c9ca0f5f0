// The loot-name preload of the game module's start-up: each loot rigblock, suffix and prefix
// asset is loaded once (its post-load hook runs) and its record released; other kinds stay.

#include "app/shell/LootNamePreload.h"

#include "data/descriptors/AssetRef.h"
#include "data/descriptors/TypeRegistry.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetDataFile.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "simulator/assets/tests/TestFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

// The post-load hooks are plain functions with no test object to reach, so they log here. The list
// outlives a test, which is why SetUp clears it.
std::vector<std::string> gLoads;

// The hook receives no type, so the template argument picks the name: OnPostLoad<2> logs "prefix".
template <int kKind>
void OnPostLoad(void*)
{
    static const char* const kNames[] = {"rigblock", "suffix", "prefix", "noun"};
    gLoads.push_back(kNames[kKind]);
}

const TypeHooks kHooks[4] = {{0, nullptr, nullptr, &OnPostLoad<0>, nullptr, nullptr},
                             {0, nullptr, nullptr, &OnPostLoad<1>, nullptr, nullptr},
                             {0, nullptr, nullptr, &OnPostLoad<2>, nullptr, nullptr},
                             {0, nullptr, nullptr, &OnPostLoad<3>, nullptr, nullptr}};

// Builds a catalog over a scratch folder holding two rigblocks, one suffix, one prefix and one
// noun.
class LootNamePreloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLoads.clear();
        // One index ties descriptor, name and hooks together, so kTypeNames and kHooks must keep
        // the same order: index 0 is LootRigblock and logs "rigblock".
        for (int i = 0; i < 4; ++i)
            mTypes.Register(mType[i], kTypeNames[i], testing::Id(kTypeNames[i]), nullptr, 0, 4, &kHooks[i]);
        mTypes.Init();
        TakePendingAssetRefs();
        AssetCatalog::Options options;
        options.mTypes = &mTypes;
        options.mRoot = mRoot.Wide();
        AssetCatalog::Init(options);
        // Created prefix first and rigblocks last, the reverse of the load order the first test
        // expects, so that order cannot come from creation.
        const struct
        {
            const char* name;
            const char* xml;
        } assets[] = {{"Prefix1.LootPrefix", "<LootPrefix>Prefix1</LootPrefix>"},
                      {"Suffix1.LootSuffix", "<LootSuffix>Suffix1</LootSuffix>"},
                      {"Rig1.LootRigblock", "<LootRigblock>Rig1</LootRigblock>"},
                      {"Rig2.LootRigblock", "<LootRigblock>Rig2</LootRigblock>"},
                      {"Plain.Noun", "<Noun>Plain</Noun>"}};
        for (const auto& a : assets)
        {
            mRoot.WriteXml(std::string(a.name) + ".xml", a.xml);
            cAsset* asset = AssetCatalog::FindOrCreateAsset(a.name, kAssetCreatorFolderScan, 4, 1);
            ASSERT_NE(asset, nullptr) << a.name;
            AddAssetToDataFile(GetAssetDataFile(a.name), asset);
        }
    }
    void TearDown() override { AssetCatalog::Shutdown(); }

    static constexpr const char* kTypeNames[4] = {"LootRigblock", "LootSuffix", "LootPrefix", "Noun"};
    testing::ScratchRoot mRoot;
    cTypeRegistry mTypes;
    TypeDescriptor mType[4];
};

} // namespace

TEST_F(LootNamePreloadTest, EachLootAssetIsLoadedOnceAndReleased)
{
    // Two rigblocks, one suffix and one prefix make 4; a loaded noun would add a fifth entry to
    // gLoads.
    EXPECT_EQ(PreloadLootNameAssets(), 4u);
    EXPECT_EQ(gLoads, (std::vector<std::string>{"rigblock", "rigblock", "suffix", "prefix"}));
    // The asset itself stays in the catalog; its data pointer is what goes back to null.
    for (const char* name : {"Prefix1.LootPrefix", "Suffix1.LootSuffix", "Rig1.LootRigblock"})
        EXPECT_EQ(AssetCatalog::FindAssetByName(name)->mData, nullptr) << name;
}

TEST_F(LootNamePreloadTest, LoadedAssetsAreLeftAsTheyAre)
{
    cAsset* prefix = AssetCatalog::FindAssetByName("Prefix1.LootPrefix");
    ASSERT_NE(prefix, nullptr);
    prefix->LoadData(cAsset::kLoadNormal);
    ASSERT_NE(prefix->mData, nullptr);
    // The manual load ran the prefix hook too. Clearing the log leaves just the preload's own
    // loads, 4 - 1 = 3.
    gLoads.clear();
    EXPECT_EQ(PreloadLootNameAssets(), 3u);
    EXPECT_NE(prefix->mData, nullptr);
    EXPECT_EQ(gLoads.size(), 3u);
}

TEST(LootNamePreloadWithoutCatalog, LoadsNothing)
{
    // Uses TEST rather than the fixture, so no catalog is set up for this call.
    EXPECT_EQ(PreloadLootNameAssets(), 0u);
}

} // namespace OV

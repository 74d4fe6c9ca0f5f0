/*
 * Checks how overrides are collected from the materials of a mesh's groups. The fixture makes
 * materials with or without the key item, a provider hands out counted objects and logs the
 * requests, and the tests compare the map, the reference counts and the log.
 */
#include "graphics/mesh/build/ModelBuildMeshes.h"

#include "graphics/mesh/tests/MeshFixtures.h"
#include "graphics/mesh/upload/tests/StreamTestSupport.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"

#include "Core/AxlKernel/memory/IRefCount.h"

#include <gtest/gtest.h>

namespace {

using namespace MeshTest;

// Counts references without deleting itself at zero, so it can live on the stack and its count can
// be read afterwards.
class Counted final : public Zo::COM::IRefCount
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    int32_t mRefs = 1; // the test's own
};

// The override of key k is mObjects[k]; every request is noted.
class Provider final : public IMaterialOverrideProvider
{
public:
    Zo::COM::IRefCount* GetOverride(void* context, uint32_t key) override
    {
        // Noted before the lookup, so that requests without an override show up in the log as
        // well.
        mAsked.push_back({context, key});
        const auto found = mObjects.find(key);
        return found == mObjects.end() ? nullptr : found->second;
    }
    std::map<uint32_t, Counted*> mObjects;
    std::vector<std::pair<void*, uint32_t>> mAsked;
};

class MaterialOverridesTest : public GraphicsWorldFixture
{
protected:
    // A material whose pass-0 state carries the key (none: -1).
    void Material(uint32_t id, int64_t key)
    {
        // For key -1 this word goes unused: the block is made without item 527, which the
        // collector skips.
        const uint32_t word = uint32_t(key);
        tz::graphics::RenderStateBlock* block =
            key < 0 ? mBlocks.Make(1) : mBlocks.Make(1, {{527, &word, 4}});
        mManager.Material(id, block)->mPasses[0] = {0, 1};
    }

    stream_test::Blocks mBlocks;
    stream_test::Manager mManager;
};

TEST_F(MaterialOverridesTest, EachKeyedMaterialOfTheGroupsGetsItsOverrideOnce)
{
    Material(100, 7);
    Material(200, -1);
    Material(300, 7);
    Material(400, 9);
    MeshHolder mesh;
    mesh->AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, Words({100, 200, 300, 400}));
    // Subsets 0, 1, 2, 0, 3 pick materials 100, 200, 300, 100, 400 and so keys 7, none, 7, 7, 9.
    // Subset 0 comes twice to show that groups are not merged.
    for (int32_t subset : {0, 1, 2, 0, 3})
        mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, 0, subset});
    Counted seven, nine;
    Provider provider;
    provider.mObjects = {{7, &seven}}; // nothing stands for key 9
    int context = 0;

    MaterialOverrideMap map;
    EXPECT_TRUE(CollectMaterialOverrides(map, provider, &context, *mesh));
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[7], &seven);
    // The count goes from 1 to 2 at the first group; the two later ones each raise it to 3 and
    // release it back to 2.
    EXPECT_EQ(seven.mRefs, 2); // the map's one reference, however often it was replaced
    EXPECT_EQ(nine.mRefs, 1);
    const std::vector<std::pair<void*, uint32_t>> asked = {{&context, 7}, {&context, 7}, {&context, 7}, {&context, 9}};
    EXPECT_EQ(provider.mAsked, asked);
    // The map does not release its entries by itself, so the test returns the reference.
    map[7]->Release();
}

TEST_F(MaterialOverridesTest, WithoutKeyedMaterialsTheMapStaysEmpty)
{
    Material(100, -1);
    MeshHolder mesh; // no "materialID" stream: the default material, which has no state
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, 0, 0});
    Provider provider;
    MaterialOverrideMap map;
    EXPECT_FALSE(CollectMaterialOverrides(map, provider, nullptr, *mesh));
    EXPECT_TRUE(provider.mAsked.empty());
}

} // namespace

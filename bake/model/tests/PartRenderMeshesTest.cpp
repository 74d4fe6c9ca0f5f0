// The rigid parts' render meshes as the paint gather reads them: loaded by the record's model
// key and placed where the record stands (expected points worked by hand).
#include "bake/model/PartRenderMeshes.h"
#include "bake/skin/tests/QuadMesh.h"

#include "app/kernel/PropertyList.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"

#include <gtest/gtest.h>

namespace Skinner {
namespace {

uint32_t gAskedInstance = 0, gAskedGroup = 0;

bool LoadQuad(uint32_t instance, uint32_t group, std::vector<cMeshData*>& out)
{
    gAskedInstance = instance;
    gAskedGroup = group;
    if (instance != 0x1234u && instance != 0x5678u)
        return false;
    out.push_back(QuadMesh(true));
    return true;
}

struct PartRenderMeshesTest : ::testing::Test
{
    void SetUp() override
    {
        skin.mPartData = new cSkinPartData;
        skin.mPartData->AddRef();
        SkinPartRecord record{};
        record.mKeyInstance = 0x1234u;
        record.mKeyGroup = 0x40626200u;
        record.mScale = 2.0f;
        // A quarter turn about z: the part's x axis is the creature's y, its y the creature's -x.
        const float rotation[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
        std::copy(std::begin(rotation), std::end(rotation), record.mRotation);
        record.mPosition[0] = 10, record.mPosition[1] = 20, record.mPosition[2] = 30;
        skin.mPartData->mRecords.push_back(record);
        record.mKeyInstance = 0x9999u; // no model
        skin.mPartData->mRecords.push_back(record);
    }
    // The first record saves the handle values (id, value) at blend weight 1, in this order.
    void SaveHandleValues(std::vector<uint32_t> ids, std::vector<float> values)
    {
        skin.mPartData->mRecords[0].mDeformFirst = 0;
        skin.mPartData->mRecords[0].mDeformCount = uint8_t(ids.size());
        skin.mPartData->mDeformWeights.assign(ids.size(), 1.0f);
        skin.mPartData->mDeformIds = std::move(ids);
        skin.mPartData->mDeformValues = std::move(values);
    }
    cCreatureSkin skin;
    cSkinMesh out;
};

TEST_F(PartRenderMeshesTest, ThePartsMeshStandsWhereItsRecordPlacesIt)
{
    cPartRenderMeshes meshes(&LoadQuad);
    ASSERT_TRUE(meshes.AppendPartRenderMesh(skin, 0, out));
    EXPECT_EQ(gAskedInstance, 0x1234u);
    EXPECT_EQ(gAskedGroup, 0x40626200u);
    ASSERT_EQ(out.mPositions.size(), 4u);
    // position + 2 x (x row 0 + y row 1) for the quad's corners (0,0) (1,0) (1,1) (0,1).
    const float expected[4][3] = {{10, 20, 30}, {10, 22, 30}, {8, 22, 30}, {8, 20, 30}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(out.mPositions[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(out.mPositions[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(out.mPositions[i].z, expected[i][2]) << i;
    }
    // The unit normal +z stays; the tangent +x turns to +y, the bitangent (0, 2, 0) to (-2, 0, 0).
    EXPECT_FLOAT_EQ(out.mNormals[0].z, 1.0f);
    EXPECT_NEAR(out.mTangentFrames[0].mTangent[1], 1.0f, 1e-5f);
    EXPECT_NEAR(out.mTangentFrames[0].mTangent[0], 0.0f, 1e-5f);
    EXPECT_NEAR(out.mTangentFrames[0].mBitangent[0], -2.0f, 1e-5f);
    // The triangles and their coordinates come as they were.
    EXPECT_EQ(out.mCornerPosition, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_FLOAT_EQ(out.mUvs[2].x, 1.0f);
    EXPECT_FLOAT_EQ(out.mUvs[2].y, 1.0f);
}

TEST_F(PartRenderMeshesTest, APartWithoutAModelOrARecordOutsideTheDataAddsNothing)
{
    cPartRenderMeshes meshes(&LoadQuad);
    for (int32_t record : {1, 2, -1})
    {
        EXPECT_FALSE(meshes.AppendPartRenderMesh(skin, record, out)) << record;
        EXPECT_TRUE(out.mPositions.empty()) << record;
        EXPECT_TRUE(out.mCornerPosition.empty()) << record;
    }
}

// A part whose property list names its model (the centre key) is loaded by that key.
TEST_F(PartRenderMeshesTest, ThePartsPropertyListNamesTheModelToLoad)
{
    auto* list = new cPropertyList;
    list->AddRef();
    ZoVariant key;
    key.SetKey(ZoVariant::Key{{0x5678u, 0, 0x40616000u}});
    list->SetProperty(0x3A3B9D21u, key);
    skin.mPartPropertyLists = {list, nullptr};
    cPartRenderMeshes meshes(&LoadQuad);
    EXPECT_TRUE(meshes.AppendPartRenderMesh(skin, 0, out));
    EXPECT_EQ(gAskedInstance, 0x5678u);
    EXPECT_EQ(gAskedGroup, 0x40616000u);
    // Without a list the block's own key is asked.
    EXPECT_FALSE(meshes.AppendPartRenderMesh(skin, 1, out));
    EXPECT_EQ(gAskedInstance, 0x9999u);
    skin.mPartPropertyLists.clear();
    list->Release();
}

// The program's loader poses a part's model with the handle values the part saves: the block's
// description names the model's morph channels in target order with their ranges, and a saved
// value v weighs low + (high - low) v times its blend weight (by hand: 0.8 of -0.5 to 1 is 0.7).
TEST_F(PartRenderMeshesTest, APartsSavedHandleValuesWeighItsModelsMorphTargets)
{
    auto* list = new cPropertyList;
    list->AddRef();
    const uint32_t ids[2] = {7u, 0x68945B85u};
    const float ranges[4] = {0, 1, -0.5f, 1};
    cPropertyList::SetArrayUInt32(list, 0x1C0CB07Bu, 2, ids);
    cPropertyList::SetArrayFloat(list, 0xB9189FB9u, 4, ranges);
    skin.mPartPropertyLists = {list, nullptr};
    EXPECT_TRUE(cPartRenderMeshes::PartMorphWeights(skin, 0).empty()); // nothing saved yet
    SaveHandleValues({0x68945B85u, 9u}, {0.8f, 0.5f});
    const std::vector<float> weights = cPartRenderMeshes::PartMorphWeights(skin, 0);
    ASSERT_EQ(weights.size(), 2u);
    EXPECT_EQ(weights[0], 0.0f);
    EXPECT_NEAR(weights[1], 0.7f, 1e-6f);
    EXPECT_TRUE(cPartRenderMeshes::PartMorphWeights(skin, 1).empty()); // no description
    skin.mPartPropertyLists.clear();
    list->Release();
}

// A description naming more channels than a model takes: the weights stop at the model world's
// 32, so a value saved for the 33rd channel weighs nothing.
TEST_F(PartRenderMeshesTest, APartsWeightsStopAtTheChannelsAModelTakes)
{
    auto* list = new cPropertyList;
    list->AddRef();
    uint32_t ids[33];
    for (uint32_t i = 0; i < 33; ++i)
        ids[i] = 100u + i;
    cPropertyList::SetArrayUInt32(list, 0x1C0CB07Bu, 33, ids);
    skin.mPartPropertyLists = {list, nullptr};
    SaveHandleValues({131u, 132u}, {0.25f, 0.5f});
    const std::vector<float> weights = cPartRenderMeshes::PartMorphWeights(skin, 0);
    ASSERT_EQ(weights.size(), 32u);
    EXPECT_EQ(weights[31], 0.25f);
    SaveHandleValues({132u}, {0.5f});
    EXPECT_TRUE(cPartRenderMeshes::PartMorphWeights(skin, 0).empty());
    skin.mPartPropertyLists.clear();
    list->Release();
}

} // namespace
} // namespace Skinner

// The editor preview's model build: the rig copy the preview holds (enlarged on request and
// moved by the centring offset) against the skin's own rig the model is built from, the
// preview key, and the parts that are shown. The model creation is captured, not made.
#include "bake/model/PreviewModel.h"

#include "bake/model/CreatureModelBuild.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/loading/ModelInstanceLoading.h"
#include "app/resources/ResourceManager.h"
#include "editor/parts/ModelCentring.h"
#include "bake/model/tests/support/TriangleSkin.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/PartTestTree.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Captured
{
    uint32_t mGroup = 0;
    size_t mSegments = 0;
    const cMaterialInfo* mMaterial = nullptr;
    uint32_t mMeshMaterialId = 0; // the merged mesh's material id (0 without one)
};
std::vector<Captured> gBuilt;

bool Capture(const CreatureModelOutput& output)
{
    uint32_t materialId = 0;
    if (output.mMesh)
    {
        const RefCountedArray& ids = output.mMesh->FindStreamArray(kUsageMaterialId);
        if (ids.mCount == 1 && ids.mItemSize == 4)
            std::memcpy(&materialId, ids.mData, 4);
    }
    gBuilt.push_back({output.mGroup, output.mPaletteSegments ? output.mPaletteSegments->size() : 0, output.mMaterial,
                      materialId});
    return true;
}

constexpr uint32_t kEyeCode = 0x657965u; // "eye", first letter lowest

class PreviewModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gBuilt.clear();
        mPrevious = CreatureModelCreatorSlot();
        CreatureModelCreatorSlot() = &Capture;
        // A one-triangle skin with weights over a body and an eye on it.
        bakemodeltest::MakeTriangleSkin(mSkin, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, true, kEyeCode);
        mSkin.mPartData->SetResourceKey({0x1234u, 0x2B978C46u, 0x42626200u});
    }
    void TearDown() override { CreatureModelCreatorSlot() = mPrevious; }

    CreatureModelCreator mPrevious = nullptr;
    Skinner::cCreatureSkin mSkin;
};

TEST_F(PreviewModelTest, ThePreviewHoldsTheEnlargedRigWhileTheModelIsBuiltFromTheOriginal)
{
    struct Case
    {
        bool scale;
        float heldEyeScale;
    } cases[] = {{true, 2.0f}, {false, 1.0f}};
    for (const Case& c : cases)
    {
        gBuilt.clear();
        cPreviewModelHolder holder;
        cMaterialInfo* material = nullptr;
        ASSERT_TRUE(BuildPreviewModel(mSkin, nullptr, holder, c.scale, &material)) << c.scale;
        ASSERT_NE(holder.mRig, nullptr);
        ASSERT_NE(holder.mRig, mSkin.mPartData);
        ASSERT_EQ(holder.mRig->mRecords.size(), 2u);
        EXPECT_FLOAT_EQ(holder.mRig->mRecords[1].mScale, c.heldEyeScale) << c.scale;
        // The skin's own rig, which the build reads, is left as it was.
        EXPECT_FLOAT_EQ(mSkin.mPartData->mRecords[1].mScale, 1.0f);
        EXPECT_EQ(mSkin.mPartData->GetResourceKey().mInstance, 0x1234u);
        // The copy has no key of its own.
        EXPECT_EQ(holder.mRig->GetResourceKey().mInstance, 0u);
        EXPECT_EQ(holder.mRig->GetResourceKey().mGroup, 0u);
        // One build at once, under a fresh key of the preview group: two part joints, one segment.
        ASSERT_EQ(gBuilt.size(), 1u);
        EXPECT_EQ(gBuilt[0].mGroup, kPreviewModelGroup);
        EXPECT_EQ(holder.mKey.mGroup, kPreviewModelGroup);
        EXPECT_NE(holder.mKey.mInstance, 0u);
        EXPECT_EQ(holder.mJointCount, 2);
        EXPECT_EQ(holder.mSegmentCount, 1);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(holder.mMaterial, material);
        material->Release();
        EXPECT_FALSE(holder.mbCell);
    }
}

// A material handed to the build is the one the model is built with, held and handed out; the
// caller keeps its own reference.
TEST_F(PreviewModelTest, AGivenMaterialIsTheOneTheModelIsBuiltWith)
{
    auto* paint = new cMaterialInfo();
    paint->AddRef();
    cPreviewModelHolder holder;
    cMaterialInfo* handed = nullptr;
    ASSERT_TRUE(BuildPreviewModel(mSkin, nullptr, holder, false, &handed, nullptr, paint));
    ASSERT_EQ(gBuilt.size(), 1u);
    EXPECT_EQ(gBuilt[0].mMaterial, paint);
    EXPECT_EQ(holder.mMaterial, paint);
    EXPECT_EQ(handed, paint);
    handed->Release();
    EXPECT_EQ(paint->Release(), 1); // the holder's
}

// The merged mesh draws with the creature bake material unless the caller names the material
// its set-up reported.
TEST_F(PreviewModelTest, TheMergedMeshDrawsWithTheMaterialTheCallerNames)
{
    const struct
    {
        bool given;
        uint32_t id;
    } cases[] = {{false, 0xD7BE35F9u}, {true, 0xD480ECFFu}, {true, 0x12345678u}};
    for (const auto& c : cases)
    {
        gBuilt.clear();
        cPreviewModelHolder holder;
        const bool built = c.given ? BuildPreviewModel(mSkin, nullptr, holder, false, nullptr, nullptr, nullptr, c.id)
                                   : BuildPreviewModel(mSkin, nullptr, holder, false, nullptr);
        ASSERT_TRUE(built) << std::hex << c.id;
        ASSERT_EQ(gBuilt.size(), 1u);
        EXPECT_EQ(gBuilt[0].mMeshMaterialId, c.id) << std::hex << c.id;
    }
}

TEST_F(PreviewModelTest, EveryPreviewGetsAFreshKey)
{
    cPreviewModelHolder first, second;
    ASSERT_TRUE(BuildPreviewModel(mSkin, nullptr, first, false, nullptr));
    ASSERT_TRUE(BuildPreviewModel(mSkin, nullptr, second, false, nullptr));
    EXPECT_NE(first.mKey.mInstance, second.mKey.mInstance);
    EXPECT_EQ(first.mMaterial, nullptr);
}

TEST_F(PreviewModelTest, HiddenPartsGetNoPartModel)
{
    PartTestTree tree;
    cEditorRigblock* shown = tree.Make();
    cEditorRigblock* hidden = tree.Make({10});
    shown->mBlockInstanceId = 0x11u;
    shown->mBlockGroupId = 0x22u;
    hidden->mBlockInstanceId = 0x33u;
    tree.mModel->AddRigblock(shown);
    tree.mModel->AddRigblock(hidden);
    cPreviewModelHolder holder;
    ASSERT_TRUE(BuildPreviewModel(mSkin, tree.mModel, holder, false, nullptr));
    ASSERT_EQ(holder.mPartModels.size(), 2u);
    ASSERT_TRUE(holder.mPartModels[0].has_value());
    EXPECT_EQ(holder.mPartModels[0]->mInstance, 0x11u);
    EXPECT_EQ(holder.mPartModels[0]->mGroup, 0x22u);
    EXPECT_FALSE(holder.mPartModels[1].has_value());
    ASSERT_EQ(holder.mPartMaterials.size(), 2u);
    EXPECT_EQ(holder.mPartMaterials[1], nullptr);
}

TEST_F(PreviewModelTest, ASkinWithoutAMergedMeshKeepsOnlyTheRigCopy)
{
    mSkin.mVertexWeights.clear();
    cPreviewModelHolder holder;
    EXPECT_FALSE(BuildPreviewModel(mSkin, nullptr, holder, true, nullptr));
    EXPECT_TRUE(gBuilt.empty());
    ASSERT_NE(holder.mRig, nullptr);
    EXPECT_EQ(holder.mModel, nullptr);
    EXPECT_EQ(holder.mJointCount, 0);
}

} // namespace

namespace {

bool Refuse(const CreatureModelOutput&)
{
    return false;
}

TEST_F(PreviewModelTest, ABuildThatFailsLeavesNoListUnderItsKey)
{
    // The property manager a build registers its key's list in, with the part list template
    // of the preview group (without it no list is registered at all).
    ResourceManager resources;
    cPropertyManager properties{&resources};
    IPropertyManager* previous = GetPropertyManager();
    SetPropertyManager(&properties);
    const Zo::Test::tOnScopeEnd restoreProperties{[&] { SetPropertyManager(previous); }};
    auto* partTemplate = new cPropertyList;
    partTemplate->AddRef();
    ASSERT_TRUE(properties.AddPropertyList(partTemplate, kPartListTemplate, kPreviewModelGroup));
    partTemplate->Release();

    const Zo::ResourceKey key{0x777u, kPreviewModelKeyType, kPreviewModelGroup};
    struct Case
    {
        CreatureModelCreator mCreator;
        bool mBuilt;
    };
    for (const Case& c : {Case{&Capture, true}, Case{&Refuse, false}})
    {
        CreatureModelCreatorSlot() = c.mCreator;
        cPreviewModelHolder holder;
        EXPECT_EQ(BuildPreviewModel(mSkin, nullptr, holder, false, nullptr, &key), c.mBuilt);
        cPropertyList* list = nullptr;
        const bool listed = properties.GetPropertyList(key.mInstance, key.mGroup, list) && list;
        if (list)
            list->Release();
        EXPECT_EQ(listed, c.mBuilt) << "the built preview keeps its list, the failed one leaves none";
        if (listed)
            UnregisterModelResource(key.mInstance, key.mGroup);
    }
}

} // namespace

#include "editor/model/EditorSkinBuild.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "bake/IBlockDataManager.h"
#include "bake/ModelDescription.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/EditorSkinPart.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

struct SkinBuildFixture : ::testing::Test
{
    PartTestTree tree;
    cOVEditorSkinPart* skin = nullptr;
    Zo::Time::cManualClock clock; // builds take no time on it
    Zo::Time::IClockSource* previous = nullptr;
    cEditorRigblock* torso = nullptr;
    cEditorRigblock* limb = nullptr;

    void SetUp() override
    {
        previous = Zo::Time::SetClockSource(&clock);
        skin = new cOVEditorSkinPart;
        skin->AddRef();
        torso = tree.Make({cEditorRigblock::kFlagBody});
        torso->mBlockInstanceId = 0x11;
        torso->mBlockGroupId = 0x22;
        torso->mSavedIds[0] = 0x33;
        torso->mSavedIds[1] = 0x44;
        const float at[3] = {0, 0.5f, 1};
        torso->SetPosition(at);
        limb = tree.Make({cEditorRigblock::kFlagSegment});
        torso->AddChild(limb);
    }
    void TearDown() override
    {
        skin->Release();
        Zo::Time::SetClockSource(previous);
    }
};

TEST_F(SkinBuildFixture, PartsBecomeRecordsAndTheStepsRunOnThem)
{
    EXPECT_FALSE(skin->RunSkinnerStepA()); // nothing built yet
    EXPECT_FALSE(skin->RunSkinnerStepC());
    ASSERT_TRUE(skin->BuildFromParts({limb, torso}, false));
    const Skinner::cOVEditorSkinPart& creature = skin->CreatureSkin();
    ASSERT_NE(creature.mPartData, nullptr);
    const auto& records = creature.mPartData->mRecords;
    ASSERT_EQ(records.size(), 2u);
    // The parts keep the order they were given in: the limb first, under the torso.
    EXPECT_EQ(skin->GetOrderedParts(), (tEditorVector<cEditorRigblock*>{limb, torso}));
    EXPECT_EQ(records[0].mKind, Skinner::kPartKindLimb);
    EXPECT_EQ(records[0].mParent, 1);
    EXPECT_EQ(records[1].mKind, Skinner::kPartKindTorso);
    EXPECT_EQ(records[1].mParent, -1);
    EXPECT_EQ(records[1].mKeyInstance, 0x11u);
    EXPECT_EQ(records[1].mKeyGroup, 0x22u);
    EXPECT_EQ(records[1].mPartWordA, 0x33u);
    EXPECT_EQ(records[1].mPartWordB, 0x44u);
    EXPECT_EQ((std::vector<float>(records[1].mPosition, records[1].mPosition + 3)), (std::vector<float>{0, 0.5f, 1}));

    // Both records open a chain: joints 1 and 3 (and 0 and 2 below them), so four joints; a
    // bone per record and none closing a chain, since the torso does not lead the records.
    EXPECT_TRUE(skin->RunSkinnerStepA());
    EXPECT_EQ(creature.mJoints.size(), 4u);
    EXPECT_EQ(creature.mBones.size(), 2u);
    EXPECT_FALSE(skin->RunSkinnerStepB()); // the weights need a skin mesh
    EXPECT_TRUE(skin->RunSkinnerStepC());
}

TEST_F(SkinBuildFixture, TheCurrentResolutionAdaptsOnlyInForcedOrOverdueBuilds)
{
    skin->SetSkinFloats(0.05f, 0.028f);
    skin->mFloats[2] = 0.04f;
    ASSERT_TRUE(skin->BuildFromParts({torso, limb}, false)); // the fine build
    EXPECT_EQ(skin->mFloats[2], 0.04f);
    // A build of no time moves the current resolution 40 per cent of the way to the fine one.
    ASSERT_TRUE(skin->BuildFromParts({torso, limb}, true));
    EXPECT_FLOAT_EQ(skin->mFloats[2], 0.04f + (0.028f - 0.04f) * 0.4f);
    // The records of a rebuild follow the new list.
    ASSERT_TRUE(skin->BuildFromParts({torso}, true));
    EXPECT_EQ(skin->CreatureSkin().mPartData->mRecords.size(), 1u);
    EXPECT_EQ(skin->GetOrderedParts(), (tEditorVector<cEditorRigblock*>{torso}));
    EXPECT_FALSE(skin->BuildFromParts({}, true));
}

} // namespace

namespace {

class CountingRing final : public ISkinVertexRing
{
public:
    uint32_t GetCapacity(uint32_t) override { return 300; }
    float* Begin(uint32_t count) override
    {
        mData.assign(size_t(count) * 6, 0.0f);
        return mData.data();
    }
    void Submit(cDrawStatistics*) override { ++mDraws; }
    std::vector<float> mData;
    int mDraws = 0;
};

// One triangle in the plane z = 1 facing up, or a corner that names a normal past the list.
void FillTriangle(Skinner::cSkinMesh& mesh, bool broken)
{
    mesh.mPositions = {{0, 0, 1}, {2, 0, 1}, {0, 2, 1}};
    mesh.mNormals = {{0, 0, 1}};
    mesh.mCornerPosition = {0, 1, 2};
    mesh.mCornerNormal = {0, 0, broken ? 1u : 0u};
}

Skinner::cSkinMesh* TriangleMesh(bool broken)
{
    auto* mesh = new Skinner::cSkinMesh();
    FillTriangle(*mesh, broken);
    return mesh;
}

TEST_F(SkinBuildFixture, TheSkinnersMeshIsDrawnAndTestedByRays)
{
    skin->CreatureSkin().SetSkinMesh(TriangleMesh(false));
    ASSERT_TRUE(skin->BuildFromParts({torso}, false));
    ASSERT_TRUE(skin->mbHasSkin);
    EXPECT_EQ(skin->mSkin.mIndexCount, 3u);
    CountingRing ring;
    EXPECT_EQ(skin->DrawSkin(ring, nullptr), 1u);
    EXPECT_EQ(ring.mData, (std::vector<float>{0, 0, 1, 0, 0, 1, 2, 0, 1, 0, 0, 1, 0, 2, 1, 0, 0, 1}));
    // Straight down from (0.5, 0.5, 3): the hit is 2 below, on the triangle.
    SkinRay ray;
    ray.mStart[0] = 0.5f;
    ray.mStart[1] = 0.5f;
    ray.mStart[2] = 3;
    ray.mDirection[2] = -5;
    ASSERT_TRUE(skin->RaySkin(ray));
    EXPECT_FLOAT_EQ(ray.mDistance, 2.0f);
    EXPECT_EQ((std::vector<float>(ray.mHit, ray.mHit + 3)), (std::vector<float>{0.5f, 0.5f, 1}));
    EXPECT_EQ((std::vector<float>(ray.mNormal, ray.mNormal + 3)), (std::vector<float>{0, 0, 1}));
    ray.mStart[0] = 3; // beside the triangle
    EXPECT_FALSE(skin->RaySkin(ray));

    // A mesh whose corner names no normal is not taken: nothing to draw or hit.
    skin->CreatureSkin().SetSkinMesh(TriangleMesh(true));
    ASSERT_TRUE(skin->BuildFromParts({torso}, false));
    EXPECT_FALSE(skin->mbHasSkin);
    EXPECT_EQ(skin->DrawSkin(ring, nullptr), 0u);
}

} // namespace

namespace {

// Builds one triangle into a skin part's mesh and records the parameters it was asked for.
class MeshBuildingBlocks final : public IBlockDataManager
{
public:
    MeshBuildingBlocks() : mPrevious(GetBlockDataManager()) { SetBlockDataManager(this); }
    ~MeshBuildingBlocks() { SetBlockDataManager(mPrevious); }
    bool HasQueuedWork() override { return false; }
    void CancelRequestGroup(uint32_t) override {}
    uint32_t GetLastBakeId() override { return 0; }
    bool BuildSkinPart(cOVEditorSkinPart* skin, float parameter) override
    {
        mParameters.push_back(parameter);
        Skinner::cSkinMesh* mesh = skin->CreatureSkin().mSkinMesh;
        if (!mesh)
            return false;
        FillTriangle(*mesh, false);
        return true;
    }
    std::vector<float> mParameters;

private:
    IBlockDataManager* mPrevious;
};

TEST_F(SkinBuildFixture, TheBlockDataBuildsTheMeshWithTheKindsParameter)
{
    KernelTest::FakePropertyManager properties;
    auto* creatureList = new cPropertyList;
    creatureList->AddRef();
    creatureList->SetProperty(kSkinBuildParameterProperty, ZoVariant(0.04f));
    properties.AddPropertyList(creatureList, kSkinCreatureList, kSkinDefaultPartGroup);
    creatureList->Release();
    MeshBuildingBlocks blocks;

    EXPECT_TRUE(skin->PrepareSkinMesh(-1, ModelKind::kCreature));
    EXPECT_TRUE(skin->mbHasSkin); // the built triangle is taken
    EXPECT_EQ(skin->mSkin.mIndexCount, 3u);
    EXPECT_TRUE(skin->PrepareSkinMesh(-1, ModelKind::kFlora)); // no list: the default
    EXPECT_TRUE(skin->PrepareSkinMesh(0.1f, ModelKind::kCreature));
    EXPECT_EQ(blocks.mParameters, (std::vector<float>{0.04f, 0.028f, 0.1f}));
    // A build from parts asks the manager at the resolution the skinner chose.
    skin->mFloats[1] = 0.03f;
    ASSERT_TRUE(skin->BuildFromParts({torso}, false));
    EXPECT_EQ(blocks.mParameters.back(), 0.03f);
    EXPECT_TRUE(skin->mbHasSkin);
}

TEST_F(SkinBuildFixture, TheModelHeaderReachesTheDescriptionAndTheSkinnersRecords)
{
    auto* description = new cModelDescription;
    description->AddRef();
    description->mHeader.fill(0xEE);
    description->mPartRecords.resize(1);
    skin->SetDescription(description);
    EXPECT_EQ(skin->mPartIndices.size(), 1u);
    ASSERT_TRUE(skin->BuildFromParts({torso}, false));
    ModelHeader header;
    header.mModelType = 0x9EA3031Au;
    header.mSkinEffect[2] = 7;
    skin->SetModelHeader(header);
    uint32_t words[3];
    std::memcpy(words, description->mHeader.data(), sizeof words);
    EXPECT_EQ(words[0], 0x9EA3031Au);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(description->mHeader[127], 0); // past the header: cleared
    EXPECT_EQ(skin->CreatureSkin().mPartData->mHeader[0], 0x9EA3031Au);
    EXPECT_EQ(skin->CreatureSkin().mPartData->mHeader[4], 7u);
    skin->SetDescription(nullptr);
    EXPECT_TRUE(skin->mPartIndices.empty());
    description->Release();
}

} // namespace

namespace {

struct CountedObject final : Zo::COM::IRefCount
{
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    int32_t mCount = 1;
};

TEST_F(SkinBuildFixture, EachShownRecordKeepsTheFirstObjectOfItsPartsInstance)
{
    FakeEditorModelWorld world;
    torso->mpModelInstance = world.CreateInstance(1, 0, 2);
    limb->mpModelInstance = world.CreateInstance(2, 0, 2);
    cEditorRigblock* plain = tree.Make({}); // no instance
    torso->AddChild(plain);
    limb->SetFlag(cEditorRigblock::kFlagOwnSkin, true); // a hidden record
    CountedObject first, second, limbs;
    world.mObjects[torso->mpModelInstance] = {&first, &second};
    world.mObjects[limb->mpModelInstance] = {&limbs};
    ASSERT_TRUE(skin->BuildFromParts({torso, limb, plain}, false));
    skin->CollectPartObjects(&world);
    EXPECT_EQ(skin->GetPartObjects(), (tEditorVector<Zo::COM::IRefCount*>{&first, nullptr, nullptr}));
    EXPECT_EQ(first.mCount, 2);
    EXPECT_EQ(second.mCount, 1);
    EXPECT_EQ(limbs.mCount, 1);
    skin->CollectPartObjects(nullptr); // no world: a null per record, the old ones let go
    EXPECT_EQ(skin->GetPartObjects().size(), 3u);
    EXPECT_EQ(first.mCount, 1);
    torso->mpModelInstance = limb->mpModelInstance = nullptr;
}

} // namespace

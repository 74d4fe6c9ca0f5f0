// Which palette items the editor shows, where a dropped part lands and what deleting a part
// takes with it.

#include "editor/mode/PaintScheme.h"
#include "editor/mode/PartDropPoint.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/tests/support/FakeViewer.h"
#include "editor/mode/tests/support/ScriptedPickWorld.h"
#include "editor/mode/tests/support/StoredModelFactory.h"

#include "editor/model/EditorModel.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeBlockParts.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/mode/PaletteActivationMessage.h"
#include "editor/ui/PaletteItemRecord.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/assets/AssetLookups.h"
#include "graphics/world/IViewer.h"

#include "editor/model/handles/EditorPartHandle.h"
#include "editor/tools/spine/SpinePhysicsWorld.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace editormodetest;

constexpr uint32_t kMappedToEditor = 0x12340000u;

int32_t TestMapping(uint32_t type)
{
    return type == kMappedToEditor ? int32_t(0x465C50BAu) : -1;
}

struct Palettes : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        SetModelTypeIdMapper(&TestMapping);
    }
    void TearDown() override
    {
        SetModelTypeIdMapper(nullptr);
        AppPropertyList().SetBool(cAppModeEditorBase::kAppLimitsOff, false);
        EditorModeFixture::TearDown();
    }
    // Enters an edit of the model type with the editor kind.
    void EnterAs(uint32_t modelType, uint32_t kind)
    {
        manager->SetModeById(kTrundleModeId);
        SetKey(properties.List(modelType, kConfigGroup), 0x100F322Fu, 0, kind, 0);
        auto* info = new cEditorCreatureInfo;
        info->mModelType = int32_t(modelType);
        info->mbPaletteFilter = 1;
        mode->SetCreatureInfo(info);
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    }
    bool Excluded(uint32_t type, uint32_t kind = 0, bool tag = false) const
    {
        return mode->IsPaletteItemExcluded({type, kind, tag});
    }
};

TEST_F(Palettes, AnItemOfTheEditorsOwnTypeIsAlwaysShown)
{
    EnterAs(0x465C50BAu, 0x2B978C46u);
    EXPECT_FALSE(Excluded(kMappedToEditor));
    EXPECT_TRUE(Excluded(0x5555u));
    mode->SetPaletteModelTypes({0x5555u});
    EXPECT_FALSE(Excluded(0x5555u));
    EXPECT_FALSE(Excluded(kMappedToEditor));
}

TEST_F(Palettes, EditorTypesThatLetOtherTypesIn)
{
    struct Case
    {
        uint32_t editor;
        uint32_t item;
        bool tag;
        bool excluded;
    };
    const Case cases[] = {
        {0x2090A11Bu, 0x1A4E0708u, false, false}, // colony air lets economic air in
        {0x2090A11Bu, 0x441CD3E6u, false, false}, // and military air
        {0x2090A11Bu, 0x7D433FADu, false, true},  // but not military land
        {0xBC1041E6u, 0x9AD7D4AAu, false, false}, // colony land: cultural land
        {0xC15695DAu, 0x2A5147A9u, false, false}, // colony water: economic water
        {0x37E82DA1u, 0x65672ADEu, false, false}, // space creature
        {0x9ADF00A9u, 0x65672ADEu, false, true},
        {0x9ADF00A9u, 0xCCC35C46u, false, false},
        {0x156276D1u, 0xCCC35C46u, false, true},
        {0x156276D1u, 0x372E2C04u, false, false},
        {0xE46C381Eu, 0x9EA3031Au, true, false},
        {0xFD4902BDu, 0x9EA3031Au, false, true},
    };
    for (const Case& c : cases)
    {
        EnterAs(c.editor, 0x24682294u);
        EXPECT_EQ(Excluded(c.item, 0, c.tag), c.excluded) << std::hex << c.editor << " " << c.item;
    }
}

TEST_F(Palettes, ShiftLetsTheKindInOnlyWithTheLimitsOff)
{
    EnterAs(0x2090A11Bu, 0x24682294u); // a vehicle editor
    mode->OnKeyDown(cAppModeEditorBase::kKeyShift, 0);
    EXPECT_TRUE(Excluded(0x5555u, 0x24682294u));
    AppPropertyList().SetBool(cAppModeEditorBase::kAppLimitsOff, true);
    EXPECT_FALSE(Excluded(0x5555u, 0x24682294u));
    EXPECT_FALSE(Excluded(0x5555u, 0x476A98C7u)); // a UFO item in a vehicle editor
    EXPECT_TRUE(Excluded(0x5555u, 0x2B978C46u));
    mode->OnKeyUp(cAppModeEditorBase::kKeyShift, 0);
    EXPECT_TRUE(Excluded(0x5555u, 0x24682294u));
}

TEST(PartDropPoint, ThePlaneInFrontOfTheModel)
{
    const float camera[3] = {0, -10, 0};
    const float forward[3] = {0, 1, 0};
    struct Case
    {
        float origin[3];
        float direction[3];
        float point[3];
        int side;
    };
    // P = C + 0.9 |C| f = (0, -1, 0); the plane faces the camera.
    const Case cases[] = {
        {{0, -10, 0}, {0, 1, 0}, {0, -1, 0}, 0},
        {{2, -10, 1}, {0, 1, 0}, {2, -1, 1}, 1},
        {{0, -10, 0}, {-1, 9, 0}, {-1, -1, 0}, -1},
        {{2, -10, 0}, {0, -1, 0}, {0, -1, 0}, 0}, // pointing away: P
        {{2, -10, 0}, {1, 0, 0}, {0, -1, 0}, 0},  // parallel: P
    };
    for (const Case& c : cases)
    {
        const cPartDropPoint drop = ComputePartDropPoint(camera, forward, c.origin, c.direction, false);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(drop.mPoint[i], c.point[i]) << c.origin[0] << " " << i;
        EXPECT_EQ(drop.mSide, c.side);
        EXPECT_EQ(drop.mbCentred, c.side == 0);
    }
    const cPartDropPoint noRay = ComputePartDropPoint(camera, forward, nullptr, nullptr, false);
    EXPECT_FLOAT_EQ(noRay.mPoint[1], -1.0f);
}

TEST(PartDropPoint, AnAlignedPartSeenFromTheSideLandsOnTheSymmetryPlane)
{
    const float origin[3] = {10, 3, 1};
    const float direction[3] = {-1, 0, 0};
    // From the side (x axis): the symmetry plane.
    const float side[3] = {10, 0, 0}, sideForward[3] = {-1, 0, 0};
    cPartDropPoint drop = ComputePartDropPoint(side, sideForward, origin, direction, true);
    EXPECT_FLOAT_EQ(drop.mPoint[0], 0.0f);
    EXPECT_FLOAT_EQ(drop.mPoint[1], 3.0f);
    EXPECT_TRUE(drop.mbCentred);
    // Not aligned: the plane through P = (1, 0, 0).
    drop = ComputePartDropPoint(side, sideForward, origin, direction, false);
    EXPECT_FLOAT_EQ(drop.mPoint[0], 1.0f);
    EXPECT_EQ(drop.mSide, 1);
    // Aligned but seen from the front (|f.y| / horizontal = 0.96): the plane facing the camera.
    const float front[3] = {0, -10, 0}, frontForward[3] = {0.3f, 1.0f, 0};
    const float frontOrigin[3] = {0.5f, -10, 0}, frontDirection[3] = {0, 1, 0};
    drop = ComputePartDropPoint(front, frontForward, frontOrigin, frontDirection, true);
    EXPECT_GT(drop.mPoint[0], 0.0f);
    EXPECT_LT(drop.mPoint[1], 0.0f);
}


struct Parts : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        manager->SetViewer(&viewer);
        cPropertyList* item = blocks.Part(0x100);
        PartsTest::SetKey(item, 0x3A3B9D21u, {0x101, 0, PartsTest::kBlockGroup});
        PartsTest::SetKey(item, 0x0F48EB09u, {0x102, 0, PartsTest::kBlockGroup});
        blocks.Part(0x101);
        blocks.Part(0x102);
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    }
    void TearDown() override
    {
        manager->SetModeById(kTrundleModeId);
        manager->SetViewer(nullptr);
        EditorModeFixture::TearDown();
    }
    // Drops the item at screen x.
    cEditorRigblock* Drop(float x)
    {
        cEditorRigblock* part = nullptr;
        EXPECT_TRUE(mode->CreatePart(part, {0x100, 0, PartsTest::kBlockGroup}, x, 0, false));
        return part;
    }
    PartsTest::FakeBlockParts blocks;
    cFakeViewer viewer;
    FakeEditorModelWorld world;
};

TEST_F(Parts, ADropOnTheSymmetryPlaneMakesACentredPart)
{
    cEditorRigblock* part = Drop(0.0f);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->mBlockInstanceId, 0x101u);
    EXPECT_TRUE(part->HasFlag(15));
    EXPECT_TRUE(part->HasFlag(1));
    EXPECT_TRUE(part->HasFlag(9));
    EXPECT_FLOAT_EQ(part->mPosition[0], 0.0f);
    EXPECT_FLOAT_EQ(part->mPosition[1], -1.0f);
    EXPECT_EQ(mode->GetModel()->GetRigblockCount(), 1);
    part->Release();
}

TEST_F(Parts, ADropBesideThePlaneTakesTheSideKey)
{
    cEditorRigblock* part = Drop(2.0f);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->mBlockInstanceId, 0x102u);
    EXPECT_FALSE(part->HasFlag(15));
    EXPECT_FLOAT_EQ(part->mPosition[0], 2.0f);
    part->Release();
    // A ray pointing away lands at the plane point, on the symmetry plane.
    part = Drop(-2.0f);
    ASSERT_NE(part, nullptr);
    EXPECT_FLOAT_EQ(part->mPosition[0], 0.0f);
    EXPECT_TRUE(part->HasFlag(15));
    part->Release();
}

TEST_F(Parts, NoPartWithoutItsBlockOrForAnAssembly)
{
    cEditorRigblock* part = nullptr;
    EXPECT_FALSE(mode->CreatePart(part, {0x999, 0, PartsTest::kBlockGroup}, 0, 0, false));
    EXPECT_EQ(part, nullptr);
    EXPECT_FALSE(mode->CreatePart(part, {0x100, 0, PartsTest::kBlockGroup}, 0, 0, true));
    EXPECT_EQ(mode->GetModel()->GetRigblockCount(), 0);
}

// A building edit: the adopted model's paints go to the parts dropped after it.
struct PaintedParts : Parts
{
    void SetUp() override
    {
        Parts::SetUp();
        manager->SetModeById(kTrundleModeId);
        SetKey(Config(), 0x100F322Fu, 0, ModelKind::kBuilding, 0);
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        mode->SetMainModelWorld(&world);
        world.mPaintRegions = {0, 1, 2, 3};
    }
    void TearDown() override
    {
        mode->SetMainModelWorld(nullptr);
        Parts::TearDown();
    }
    static RigblockPaint Paint(uint32_t id, float grey)
    {
        RigblockPaint paint;
        paint.mPaintId = id;
        for (float& c : paint.mColor1)
            c = grey;
        return paint;
    }
    // Adopts a building whose parts (block, paints) are given.
    void Adopt(const std::vector<std::pair<uint32_t, std::vector<std::pair<int32_t, RigblockPaint>>>>& parts)
    {
        auto* model = new cEditorModel;
        model->AddRef();
        model->mModelType = ModelType::kBuildingHouse;
        for (const auto& [block, paints] : parts)
        {
            auto* part = new cEditorRigblock;
            part->AddRef();
            part->mBlockInstanceId = block;
            part->mBlockGroupId = PartsTest::kBlockGroup;
            for (const auto& [region, paint] : paints)
                part->SetPaint(paint, region);
            model->AddRigblock(part);
            part->Release();
        }
        mode->SetModel(model);
        model->Release();
    }
};

TEST_F(PaintedParts, ADroppedPartTakesTheMostFrequentPaintOfItsAsset)
{
    EXPECT_EQ(mode->GetPaintScheme()->GetKind(), ModelKind::kBuilding);
    // Three parts of the dropped block (0x101) and one of another block.
    Adopt({{0x101, {{0, Paint(5, 0.1f)}, {1, Paint(7, 0.2f)}}},
           {0x101, {{0, Paint(5, 0.3f)}, {1, Paint(8, 0.4f)}}},
           {0x101, {{1, Paint(8, 0.5f)}}},
           {0x777, {{2, Paint(9, 0.6f)}}}});
    cEditorRigblock* part = Drop(0.0f);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->mBlockInstanceId, 0x101u);
    struct Case
    {
        int32_t region;
        uint32_t paint;
        float colour;
    };
    // Region 0: paint 5 twice (the first record's colour); region 1: 8 twice over 7 once;
    // region 2: none on the block, the one of the other block; region 3: nobody paints it, so
    // the search from region 0 gives region 0's paint.
    const Case cases[] = {{0, 5, 0.1f}, {1, 8, 0.4f}, {2, 9, 0.6f}, {3, 5, 0.1f}};
    for (const Case& c : cases)
    {
        RigblockPaint out;
        ASSERT_TRUE(part->GetPaint(out, c.region)) << c.region;
        EXPECT_EQ(out.mPaintId, c.paint) << c.region;
        EXPECT_FLOAT_EQ(out.mColor1[0], c.colour) << c.region;
    }
    part->Release();
}

TEST_F(PaintedParts, APartWithoutARenderObjectIsNotPainted)
{
    Adopt({{0x101, {{0, Paint(5, 0.1f)}}}});
    mode->SetMainModelWorld(nullptr);
    cEditorRigblock* part = Drop(0.0f);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->mpModelInstance, nullptr);
    EXPECT_TRUE(part->GetPaints().empty());
    part->Release();
}

TEST_F(PaintedParts, AnEditOfAnotherKindDoesNotPaintNewParts)
{
    // A creature edit: the building's region paints are not captured.
    manager->SetModeById(kTrundleModeId);
    SetKey(Config(), 0x100F322Fu, 0, ModelKind::kCreature, 0);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->SetMainModelWorld(&world);
    Adopt({{0x101, {{0, Paint(5, 0.1f)}}}});
    cEditorRigblock* part = Drop(0.0f);
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->GetPaints().empty());
    part->Release();
}

// An assembly item names a stored creation: a root (block 0x101) on side -1 at (-0.5, 0, 0)
// with one child (block 0x102) a unit above it.
struct Assemblies : Parts
{
    static constexpr Zo::ResourceKey kItem{0x500, 0, 0x40800000u};
    static constexpr Zo::ResourceKey kStored{0x600, 0x2B978C46u, 0x40626200u};
    void SetUp() override
    {
        Parts::SetUp();
        SetKey(properties.List(kItem.mInstance, kItem.mGroup), 0x022E8410u, kStored.mInstance, kStored.mType,
               kStored.mGroup);
    }
    cEditorRigblock* DropAssembly(float x)
    {
        cStoredModels stored({kStored}, factory);
        cEditorRigblock* part = nullptr;
        EXPECT_TRUE(mode->CreatePart(part, kItem, x, 0, true));
        return part;
    }
    cStoredModelFactory factory{kStored.mType,
                                {{0x101, PartsTest::kBlockGroup, -1, 1.0f, {-0.5f, 0.0f, 0.0f}},
                                 {0x102, PartsTest::kBlockGroup, 0, 1.0f, {-0.5f, 0.0f, 1.0f}}}};
};

TEST_F(Assemblies, TheStoredPartsJoinTheModelWithTheRootAtTheDrop)
{
    mode->SetMainModelWorld(&world);
    // A centre drop does not change side -1: the root goes to the drop point (0, -1, 0).
    cEditorRigblock* root = DropAssembly(0.0f);
    ASSERT_NE(root, nullptr);
    cEditorModel* model = mode->GetModel();
    ASSERT_EQ(model->GetRigblockCount(), 2);
    EXPECT_EQ(model->GetRigblock(0), root);
    cEditorRigblock* child = model->GetRigblock(1);
    EXPECT_EQ(root->mBlockInstanceId, 0x101u);
    EXPECT_EQ(child->mBlockInstanceId, 0x102u);
    EXPECT_EQ(child->GetParent(), root);
    EXPECT_EQ(root->GetModel(), model);
    EXPECT_EQ(child->GetModel(), model);
    EXPECT_NEAR(root->mPosition[0], 0.0f, 1e-5f);
    EXPECT_NEAR(root->mPosition[1], -1.0f, 1e-5f);
    EXPECT_NEAR(root->mPosition[2], 0.0f, 1e-5f);
    // The child keeps its place on the root.
    EXPECT_NEAR(child->mPosition[0], 0.0f, 1e-5f);
    EXPECT_NEAR(child->mPosition[1], -1.0f, 1e-5f);
    EXPECT_NEAR(child->mPosition[2], 1.0f, 1e-5f);
    for (int flag : {1, 3, 9, 15})
        EXPECT_TRUE(root->HasFlag(flag)) << flag;
    for (const cEditorRigblock* part : {root, child})
    {
        ASSERT_NE(part->mpModelInstance, nullptr);
        EXPECT_EQ(part->mpModelInstance->mpOwner, &world);
    }
    root->Release();
    model->Clear();
    mode->SetMainModelWorld(nullptr);
}

TEST_F(Assemblies, ADropOnTheOtherSideKeepsTheAssemblysSide)
{
    // Side -1 to +1 is a change of side: the root keeps its own x.
    cEditorRigblock* root = DropAssembly(2.0f);
    ASSERT_NE(root, nullptr);
    EXPECT_NEAR(root->mPosition[0], -0.5f, 1e-5f);
    EXPECT_NEAR(root->mPosition[1], -1.0f, 1e-5f);
    EXPECT_FALSE(root->HasFlag(15));
    root->Release();
}

TEST_F(Assemblies, AnAssemblyThatCannotBeLoadedMakesNoPart)
{
    cEditorRigblock* part = nullptr;
    // No stored creation under the key.
    EXPECT_FALSE(mode->CreatePart(part, kItem, 0, 0, true));
    EXPECT_EQ(part, nullptr);
    EXPECT_EQ(mode->GetModel()->GetRigblockCount(), 0);
}

TEST_F(Parts, DeleteMarksThePartItsTwinAndTheirDependants)
{
    cEditorModel* model = mode->GetModel();
    model->SetMirrorEdits(0);
    std::vector<cEditorRigblock*> parts;
    for (int i = 0; i < 6; ++i)
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        model->AddRigblock(part);
        parts.push_back(part);
    }
    // 0 -> 1 -> 2; its twin 3 -> 4; 5 stands apart.
    parts[0]->AddChild(parts[1]);
    parts[1]->AddChild(parts[2]);
    parts[3]->AddChild(parts[4]);
    parts[0]->SetTwin(parts[3]);
    parts[3]->SetTwin(parts[0]);
    mode->DeletePart(parts[0]);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(parts[size_t(i)]->HasFlag(1)) << i;
    EXPECT_FALSE(parts[5]->HasFlag(1));
    for (cEditorRigblock* part : parts)
        part->Release();
}

TEST_F(Parts, DeleteLetsGoOfThePartAndTakesAHandledPartOffAnAskingParent)
{
    for (bool parentAsks : {true, false})
    {
        auto* parent = new cEditorRigblock;
        parent->AddRef();
        parent->SetFlag(5, parentAsks);
        auto* part = new cEditorRigblock;
        part->AddRef();
        auto* handle = new cEditorPartHandle;
        handle->AddRef();
        part->mpSizeHandle = handle;
        parent->AddChild(part);
        mode->SetSelectedPart(part, true);
        mode->SetCurrentPart(part);

        mode->DeletePart(part);
        EXPECT_EQ(mode->GetSelectedPart(), nullptr);
        EXPECT_EQ(mode->GetCurrentPart(), nullptr);
        EXPECT_EQ(mode->GetHoverPart(), nullptr);
        EXPECT_EQ(part->GetParent() == parent, !parentAsks) << parentAsks;
        EXPECT_TRUE(part->HasFlag(1));
        parent->Shutdown();
        part->Shutdown();
        part->Release();
        parent->Release();
    }
}

} // namespace

namespace {

using namespace editormodetest;

TEST(GroundRaise, UpToTheMinimumWhileTheHeightLimitAllows)
{
    struct Case
    {
        float ground, top, minimum, limit, raise;
    };
    const Case cases[] = {
        {-1.0f, 1.0f, 0.5f, 5.0f, 1.5f}, // lifted by 1.5, top 2.5 below 5
        {-1.0f, 1.0f, 0.5f, 2.5f, 0.0f}, // the top would reach the limit
        {-1.0f, 1.0f, 0.5f, 2.0f, 0.0f},
        {0.5f, 1.0f, 0.5f, 5.0f, 0.0f},  // already there
        {-1.0f, 1.0f, 0.0f, 5.0f, 0.0f}, // no minimum
        {-1.0f, 1.0f, -3.0f, 5.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GroundRaise(c.ground, c.top, c.minimum, c.limit), c.raise) << c.limit;
}

struct Ground : Parts
{
};

TEST_F(Ground, ReplaceModelLiftsAModelBelowTheMinimumGround)
{
    SetFloat(Config(), 0x5E941753u, 0.5f);
    manager->SetModeById(kTrundleModeId);
    manager->SetModeById(kEditorsModeId);
    blocks.SetBox(0x101, {-1, -1, -1, 1, 1, 1});
    auto* model = new cEditorModel;
    model->AddRef();
    model->SetBoundsCeiling(5.0f);
    auto* part = new cEditorRigblock;
    part->AddRef();
    ASSERT_TRUE(part->Setup(0x101, PartsTest::kBlockGroup, nullptr, nullptr, 1.0f, true, false, false));
    model->AddRigblock(part);
    const float before = model->GetBoundingBox(false).mMin[2];
    mode->ReplaceModel(model);
    EXPECT_FLOAT_EQ(part->mPosition[2] - 0.0f, 0.5f - before);
    EXPECT_FLOAT_EQ(model->GetBoundingBox(false).mMin[2], 0.5f);
    part->Release();
    model->Release();
}

} // namespace

namespace {

using namespace editormodetest;

TEST_F(Parts, ADroppedPartIsMadeAtThePointerAndPressedForItsTool)
{
    mode->mbRecordTools = true;
    mode->mSettings.mEnabledTools = {EditorToolKinds::kMovePart};
    mode->SetMainModelWorld(&world);
    mode->OnMouseMove(400, 300, 0);
    const uint32_t kDropPart = 0xA2E50993u;
    // Only while the first button is down.
    mode->mbButtonDown = false;
    EXPECT_FALSE(mode->OnPaletteDrop({0x100, 0, PartsTest::kBlockGroup}, kDropPart));
    EXPECT_EQ(mode->GetModel()->GetRigblockCount(), 0);
    mode->mbButtonDown = true;
    // An item that makes no part is taken without a press.
    EXPECT_TRUE(mode->OnPaletteDrop({0x999, 0, PartsTest::kBlockGroup}, kDropPart));
    EXPECT_TRUE(mode->mToolRequests.empty());

    auto* message = new cPaletteActivationMessage(int32_t(kDropPart), {0x100, 0, PartsTest::kBlockGroup}, nullptr);
    message->AddRef();
    EXPECT_TRUE(mode->HandleMessage(kMsgPaletteItemActivated, message));
    message->Release();
    ASSERT_EQ(mode->GetModel()->GetRigblockCount(), 1);
    cEditorRigblock* made = mode->GetModel()->GetRigblock(0);
    ASSERT_EQ(mode->mToolRequests.size(), 1u);
    EXPECT_EQ(mode->mToolRequests[0].mKind, EditorToolKinds::kMovePart);
    EXPECT_EQ(mode->mToolRequests[0].mpPart, made);
    EXPECT_EQ(mode->mToolRequests[0].mByteA, 1); // the press of a new part is asymmetric
    EXPECT_FALSE(made->HasFlag(3));
    EXPECT_EQ(mode->GetUsageFlag(0), 1);
    mode->ClearPointerState();
    mode->SetMainModelWorld(nullptr);
}

} // namespace

namespace {

using namespace editormodetest;

TEST_F(Parts, ASwatchDraggedOutOfThePaletteAddsThePartOfItsItemsKind)
{
    // A palette swatch sends the value 0 with its model key and its item record: the kind of
    // the drop is the item's (a part item, 0xA2E50993). Before, the value 0 was taken as the
    // kind and no part was made.
    mode->mSettings.mEnabledTools = {EditorToolKinds::kMovePart};
    mode->SetMainModelWorld(&world);
    mode->OnMouseMove(400, 300, 0);
    mode->mbButtonDown = true;
    SetKey(properties.List(0x100, PartsTest::kBlockGroup), 0x02196AD5u, 0xA2E50993u, 0, 0);
    auto* item = new cPaletteItemRecord;
    item->AddRef();
    ASSERT_TRUE(item->Init({0x100, 0, PartsTest::kBlockGroup}, nullptr));
    ASSERT_EQ(item->GetKind(), 0xA2E50993u);
    struct Case
    {
        uint32_t mKind;
        int32_t mParts;
    };
    // The item's kind decides; another kind (a plain one) adds nothing.
    for (const Case& c : {Case{0xA2E50993u, 1}, Case{0x0674AB27u, 0}})
    {
        SetKey(properties.List(0x100, PartsTest::kBlockGroup), 0x02196AD5u, c.mKind, 0, 0);
        ASSERT_TRUE(item->Init({0x100, 0, PartsTest::kBlockGroup}, nullptr));
        const int32_t before = mode->GetModel()->GetRigblockCount();
        auto* message = new cPaletteActivationMessage(0, {0x100, 0, PartsTest::kBlockGroup}, item);
        message->AddRef();
        mode->HandleMessage(kMsgPaletteItemActivated, message);
        message->Release();
        EXPECT_EQ(mode->GetModel()->GetRigblockCount() - before, c.mParts) << std::hex << c.mKind;
        mode->ClearPointerState();
    }
    item->Release();
    mode->SetMainModelWorld(nullptr);
}

} // namespace

namespace {

using namespace editormodetest;

struct DropThenClick : Parts
{
    ScriptedWorld scripted;
};

// A body part added from the palette is placed by its drag and stays after a plain click (a
// press and release that moves nothing) on another part of the creature. A new part carries
// flag 1 until a tool places it, and the release of any later gesture removes the parts that
// still carry it. Before, the body part's press went to the tool that presses on the body hand
// over (the null tool), which places nothing: the part stayed unplaced, was saved, and went at
// the click's release, so the next save wrote one part fewer.
TEST_F(DropThenClick, ABodyPartAddedFromThePaletteIsPlacedAndStaysAfterAClickOnAnotherPart)
{
    mode->mbRecordTools = false; // the real tools
    // The creature editor's tools: presses on the body go to the null tool, others move a part.
    mode->mSettings.mEnabledTools = {EditorToolKinds::kNull, EditorToolKinds::kMovePart};
    for (uint32_t block : {0x101u, 0x102u})
        PartsTest::SetBool(blocks.Part(block), 0xAFFF3A14u, true); // a body part
    blocks.Part(0x103);
    mode->SetMainModelWorld(&scripted.world);
    cEditorModel* model = mode->GetModel();
    auto* head = new cEditorRigblock;
    head->AddRef();
    ASSERT_TRUE(head->Setup(0x103, PartsTest::kBlockGroup, &scripted.world, nullptr, 1.0f, true, false, false));
    head->SetFlag(cEditorRigblock::kFlagHidden, false);
    head->SetFlag(20, true); // stays where it is put
    model->AddRigblock(head);
    ASSERT_EQ(model->GetRigblockCount(), 1);

    // Drag the item out of the palette onto the creature and let go there.
    mode->OnMouseMove(400, 300, 0);
    mode->mbButtonDown = true;
    auto* message = new cPaletteActivationMessage(int32_t(0xA2E50993u), {0x100, 0, PartsTest::kBlockGroup}, nullptr);
    message->AddRef();
    EXPECT_TRUE(mode->HandleMessage(kMsgPaletteItemActivated, message));
    message->Release();
    ASSERT_EQ(model->GetRigblockCount(), 2);
    cEditorRigblock* added = model->GetRigblock(1);
    ASSERT_NE(added, head);
    ASSERT_TRUE(added->HasFlag(cEditorRigblock::kFlagBody));
    ASSERT_NE(mode->GetCurrentTool(), nullptr);
    mode->mbButtonDown = false;
    mode->OnMouseUp(kEditorButtonLeft, 400, 300, 0);
    EXPECT_EQ(mode->GetCurrentTool(), nullptr);
    ASSERT_EQ(model->GetRigblockCount(), 2);
    EXPECT_FALSE(added->HasFlag(cEditorRigblock::kFlagHidden)); // placed

    // A plain click on the head.
    scripted.Add({EditorPickGroups::kParts}, head, 4);
    mode->SetHoverPart(head, -1);
    mode->mbButtonDown = true;
    mode->OnMouseDown(kEditorButtonLeft, 5, 5, 0);
    ASSERT_NE(mode->GetCurrentTool(), nullptr);
    mode->mbButtonDown = false;
    mode->OnMouseUp(kEditorButtonLeft, 5, 5, 0);
    EXPECT_EQ(mode->GetCurrentTool(), nullptr);
    EXPECT_EQ(model->GetRigblockCount(), 2);
    EXPECT_TRUE(model->GetRigblocks().end() !=
                std::find(model->GetRigblocks().begin(), model->GetRigblocks().end(), added));
    EXPECT_FALSE(head->HasFlag(cEditorRigblock::kFlagHidden));

    mode->ClearPointerState();
    mode->SetMainModelWorld(nullptr);
    head->Release();
}

} // namespace

namespace {

using namespace editormodetest;

// The creature's spine is the chain of body parts from the root body part along each one's first
// body-part child; a vertebra joins it at the head (the old head becomes its child) or at the
// tail (it becomes the old tail's child).
struct SpineDrop : Parts
{
    void SetUp() override
    {
        Parts::SetUp();
        mode->mbRecordTools = false; // the real tools
        // The creature editor's tools for presses on the body and on other parts.
        mode->mSettings.mEnabledTools = {EditorToolKinds::kNull, EditorToolKinds::kSpinePhysicsDrag,
                                         EditorToolKinds::kMovePart};
        for (uint32_t block : {0x101u, 0x102u})
            PartsTest::SetBool(blocks.Part(block), 0xAFFF3A14u, true); // a body part
        mode->SetMainModelWorld(&scripted.world);
    }
    void TearDown() override
    {
        mode->ClearPointerState();
        mode->SetMainModelWorld(nullptr);
        for (cEditorRigblock* vertebra : spine)
            vertebra->Release();
        Parts::TearDown();
    }
    // Three vertebrae a quarter apart from y, each the child of the one before, turned as the
    // sample creature's are.
    void MakeSpine(float y, float step)
    {
        cEditorRigblock* previous = nullptr;
        for (int i = 0; i < 3; ++i)
        {
            auto* vertebra = new cEditorRigblock;
            vertebra->AddRef();
            ASSERT_TRUE(vertebra->Setup(0x101, PartsTest::kBlockGroup, &scripted.world, nullptr, 1.0f, true, false,
                                        false));
            vertebra->SetFlag(cEditorRigblock::kFlagHidden, false);
            const float at[3] = {0.0f, y + step * float(i), 0.0f};
            vertebra->MoveTo(at, kTurned, false);
            mode->GetModel()->AddRigblock(vertebra);
            if (previous)
                previous->AddChild(vertebra);
            spine.push_back(vertebra);
            previous = vertebra;
        }
    }
    // An empty creature but for a spine of three from y 0.5 down (atTail) or from y 0 up.
    void StartOver(bool atTail)
    {
        mode->ClearPointerState();
        mode->GetModel()->ClearRigblocks();
        for (cEditorRigblock* vertebra : spine)
            vertebra->Release();
        spine.clear();
        if (atTail)
            MakeSpine(0.5f, -0.25f);
        else
            MakeSpine(0.0f, 0.25f);
    }
    // The chain from the root body part.
    std::vector<cEditorRigblock*> Chain() const
    {
        std::vector<cEditorRigblock*> chain;
        for (cEditorRigblock* p = cEditorModel::FindRootFlag7Part(mode->GetModel()); p && chain.size() < 10;
             p = cEditorRigblock::FindFlaggedChild(p))
            chain.push_back(p);
        return chain;
    }
    // Drags the vertebra item out of the palette and lets it go where the pointer is, at the
    // middle of the view: the drop plane's point (0, -1, 0), with nothing under the pointer.
    cEditorRigblock* Drop()
    {
        cEditorModel* model = mode->GetModel();
        const int32_t before = model->GetRigblockCount();
        mode->OnMouseMove(0, 300, 0);
        mode->mbButtonDown = true;
        auto* message =
            new cPaletteActivationMessage(int32_t(0xA2E50993u), {0x100, 0, PartsTest::kBlockGroup}, nullptr);
        message->AddRef();
        EXPECT_TRUE(mode->HandleMessage(kMsgPaletteItemActivated, message));
        message->Release();
        EXPECT_EQ(model->GetRigblockCount(), before + 1);
        if (model->GetRigblockCount() != before + 1)
            return nullptr;
        cEditorRigblock* added = model->GetRigblock(before);
        EXPECT_TRUE(added->HasFlag(cEditorRigblock::kFlagBody));
        mode->mbButtonDown = false;
        mode->OnMouseUp(kEditorButtonLeft, 0, 300, 0);
        EXPECT_EQ(mode->GetCurrentTool(), nullptr);
        return added;
    }
    const Matrix3 kTurned = Matrix3{{-1, 0, 0, 0, -1, 0, 0, 0, 1}};
    ScriptedWorld scripted;
    std::vector<cEditorRigblock*> spine;
};

// A vertebra dragged out of the palette and let go at (0, -1, 0), nearer one end of a spine of
// three (y 0, 0.25, 0.5) than the other, joins it at that end, one link of 0.25 beyond it at
// (0, -0.25, 0) and turned as the spine is: after the tail (the head at 0.5) it is the tail's
// child; before the head (the head at 0) it is the new head, without a parent, the old head its
// child. Either way the chain from the root is four long and holds every body part.
TEST_F(SpineDrop, AVertebraFromThePaletteJoinsTheSpineAtItsNearerEnd)
{
    for (const bool atTail : {true, false})
    {
        SCOPED_TRACE(atTail ? "tail" : "head");
        StartOver(atTail);
        cEditorRigblock* added = Drop();
        ASSERT_NE(added, nullptr);
        EXPECT_NEAR(added->mPosition[0], 0.0f, 1e-6f);
        EXPECT_NEAR(added->mPosition[1], -0.25f, 1e-6f);
        EXPECT_NEAR(added->mPosition[2], 0.0f, 1e-6f);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(added->mOrientation.m[i], kTurned.m[i], 1e-6f) << i;
        if (atTail)
        {
            EXPECT_EQ(added->GetParent(), spine[2]);
            EXPECT_EQ(Chain(), (std::vector<cEditorRigblock*>{spine[0], spine[1], spine[2], added}));
        }
        else
        {
            EXPECT_EQ(added->GetParent(), nullptr);
            EXPECT_EQ(spine[0]->GetParent(), added);
            EXPECT_EQ(Chain(), (std::vector<cEditorRigblock*>{added, spine[0], spine[1], spine[2]}));
        }
        int32_t bodyParts = 0;
        for (const cEditorRigblock* part : mode->GetModel()->GetRigblocks())
            bodyParts += part->HasFlag(cEditorRigblock::kFlagBody) ? 1 : 0;
        EXPECT_EQ(bodyParts, 4);
    }
}

// With a spine world that holds the spine, the vertebra let go joins the world's chain as well:
// it becomes the world's tail (after the tail) or head (before the head), the other end stays,
// and the world has a body record for each of the four vertebrae.
TEST_F(SpineDrop, AVertebraJoiningTheSpineJoinsTheSpineWorldsChain)
{
    for (const bool atTail : {true, false})
    {
        SCOPED_TRACE(atTail ? "tail" : "head");
        StartOver(atTail);
        zostl::IntrusivePtrReset(mode->mpSpinePhysics);
        mode->mpSpinePhysics = CreateSpinePhysicsWorld();
        ASSERT_NE(mode->mpSpinePhysics, nullptr);
        mode->mpSpinePhysics->AddRef();
        cSpinePhysicsWorld* world = mode->mpSpinePhysics;
        world->InitFromParts(mode->GetModel(), 0);
        ASSERT_EQ(world->GetHead(), spine[0]);
        ASSERT_EQ(world->GetTail(), spine[2]);
        cEditorRigblock* added = Drop();
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(world->GetHead(), atTail ? spine[0] : added);
        EXPECT_EQ(world->GetTail(), atTail ? added : spine[2]);
        EXPECT_EQ(world->GetBodyRecords().size(), 4u);
        EXPECT_NE(world->FindBodyRecord(added), nullptr);
        EXPECT_EQ(world->GetVertebraCount(), 4);
        world->Clear();
    }
}

} // namespace

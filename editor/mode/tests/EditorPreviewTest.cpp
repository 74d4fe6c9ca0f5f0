// The preview world of the editor mode: when it is made and shut down, the calls a sub-mode
// switch makes into it, the saved copy's instance, and the idle countdown.

#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/tests/support/RecordingPreviewWorld.h"
#include "editor/mode/tests/support/RecordingSaveServices.h"

#include "editor/model/EditorCallbackTable.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/EditorEventMessage.h"

#include "bake/BakePlaceholders.h"
#include "bake/model/CreatureModelBuild.h"
#include "bake/model/PreviewMaterials.h"
#include "bake/model/PreviewModel.h"
#include "bake/model/tests/support/TriangleSkin.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/ResourceCache.h"
#include "app/kernel/render/MeshData.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/world/Viewer.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace editormodetest;

using Lines = std::vector<std::string>;

constexpr uint32_t kCfgPreviewWorld = 0xF0997C95u;
constexpr uint32_t kCfgNoPreload = 0x03C5407Bu;

struct Preview : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        mode->SetCreatureInfo(new cEditorCreatureInfo);
        mode->SetSaveServices(&services);
        services.mbLiveSkin = true;
        services.mbLiveComplete = true;
        services.mbConsistent = true;
        mode->mpPreviewWorldToMake = &world;
        Config().SetProperty(kCfgPreviewWorld, ZoVariant(true));
    }
    void Enter()
    {
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        world.mLog.clear();
    }
    void TearDown() override
    {
        manager->SetModeById(kTrundleModeId);
        mode->SetSaveServices(nullptr);
        EditorModeFixture::TearDown();
    }
    // The editor event posted since the last look (kind, value); (0, 0) for none.
    std::pair<uint32_t, uint32_t> Posted()
    {
        server.ProcessQueue();
        Zo::Messaging::IMessageRC* pending = mode->GetPendingPartEvent();
        if (pending == mLastSeen)
            return {0, 0};
        mLastSeen = pending;
        const auto* event = dynamic_cast<const cEditorEventMessage*>(pending);
        return event ? std::make_pair(event->GetKind(), event->GetValue()) : std::make_pair(0u, 0u);
    }
    cRecordingPreviewWorld world;
    cRecordingSaveServices services;
    Zo::Messaging::IMessageRC* mLastSeen = nullptr;
};

TEST_F(Preview, EnterMakesTheWorldAndExitShutsItDown)
{
    Config().SetProperty(kCfgNoPreload, ZoVariant(true));
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    ASSERT_EQ(mode->GetPreviewWorld(), &world);
    EXPECT_EQ(world.mRefCount, 1);
    // Preloading is the negation of the configuration's bool; the build sub-mode's instance is
    // made hidden, set up to walk, placed, made visible, animated and stopped again at the end.
    EXPECT_EQ(world.Lines({"init", "add", "setup", "place", "visible", "effects", "object"}),
              (Lines{"init 0", "add 10 shown 0 clone 0 saved 0", "setup 10 509991e6 walk 1",
                     "place 10 0.000 0.000 0.000", "visible 10 1", "effects 10 1", "object 0", "effects 10 0"}));
    EXPECT_FALSE(mode->IsAnimationActive());
    EXPECT_EQ(mode->GetPreviewInstance(), 10u);

    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    EXPECT_EQ(world.mLog.back(), "shutdown");
    EXPECT_EQ(world.mRefCount, 0);
    EXPECT_EQ(mode->GetPreviewWorld(), nullptr);
    EXPECT_EQ(mode->GetPreviewInstance(), IEditorPreviewWorld::kNoInstance);
}

TEST_F(Preview, NoWorldWithoutTheConfigurationBool)
{
    Config().SetProperty(kCfgPreviewWorld, ZoVariant(false));
    Enter();
    EXPECT_EQ(mode->GetPreviewWorld(), nullptr);
    EXPECT_TRUE(world.mLog.empty());
    EXPECT_FALSE(mode->HasLiveSkin());
    EXPECT_FALSE(mode->CreatePreviewInstance(0, IEditorPreviewWorld::kNoInstance));
}

TEST_F(Preview, WithoutTheBuiltSkinNoInstanceIsMade)
{
    services.mbLiveSkin = false;
    Enter();
    EXPECT_FALSE(mode->HasLiveSkin());
    EXPECT_EQ(mode->GetPreviewInstance(), IEditorPreviewWorld::kNoInstance);
    EXPECT_FALSE(mode->CreatePreviewInstance(0, IEditorPreviewWorld::kNoInstance));
    EXPECT_TRUE(world.Lines({"add"}).empty());
}

TEST_F(Preview, SwitchingToThePreviewAndBackMovesTheInstance)
{
    Enter();
    ASSERT_TRUE(mode->SetSubMode(2, false));
    // Leaving build removes the hidden instance; the preview's own one is shown, animated and
    // started walking.
    EXPECT_EQ(world.mLog, (Lines{"remove 10", "add 11 shown 1 clone 0 saved 0", "setup 11 509991e6 walk 1",
                                 "animation 11 0", "place 11 0.000 0.000 0.000", "effects 11 1", "object 0",
                                 "animation 11 1", "object 1", "start 11"}));
    EXPECT_TRUE(mode->IsAnimationActive());
    world.mLog.clear();
    ASSERT_TRUE(mode->SetSubMode(0, false));
    EXPECT_EQ(world.mLog, (Lines{"remove 11", "add 12 shown 0 clone 0 saved 0", "setup 12 509991e6 walk 1",
                                 "animation 12 0", "place 12 0.000 0.000 0.000", "visible 12 1", "effects 12 1",
                                 "object 0"}));
}

TEST_F(Preview, BuildModeInstancesCanBeRefused)
{
    Enter();
    mode->mbBuildModeInstances = 0;
    uint32_t none = IEditorPreviewWorld::kNoInstance;
    EXPECT_FALSE(mode->CreatePreviewInstance(1, none));
    EXPECT_TRUE(mode->GetCloneInstances().empty());
    // The saved copy is shown in any sub-mode.
    services.mbPendingSkin = true;
    EXPECT_EQ(mode->GetSavedCopy(), nullptr);
    EXPECT_FALSE(mode->CreatePreviewInstance(2, none));
}

TEST_F(Preview, AnIncompleteSetIsRebuiltBeforeTheInstance)
{
    services.mbConsistent = false;
    Enter();
    EXPECT_NE(services.Find("rebuild"), -1);
}

TEST_F(Preview, ClonesStandInARingAroundThePreview)
{
    Enter();
    ASSERT_TRUE(mode->SetSubMode(2, false));
    world.mPosition[0] = 1.0f;
    world.mLog.clear();
    ASSERT_TRUE(mode->CreatePreviewInstance(1, IEditorPreviewWorld::kNoInstance));
    // One clone: angle 0, distance 2 for a model of size value 0 (1.5 x 0 clamped to 2); it
    // faces the preview (half a turn), is not set up to walk, and keeps its animation.
    EXPECT_EQ(world.Lines({"add", "setup", "place", "heading"}),
              (Lines{"add 12 shown 1 clone 1 saved 0", "setup 12 509991e6 walk 0", "place 12 3.000 0.000 0.000",
                     "heading 12 3.1416"}));
    EXPECT_EQ(mode->GetCloneInstances(), (std::vector<uint32_t>{12}));
}

TEST_F(Preview, IdleCountdown)
{
    Enter();
    mode->SetAnimationActive(true);
    ASSERT_EQ(mode->GetIdleCountdown(), 0.0f);
    Posted();

    // Idle with the countdown out: the idle event (value 0) and nothing else.
    mode->UpdateIdle(0, 0, 16);
    EXPECT_EQ(Posted(), std::make_pair(0x65D3B051u, 0u));
    EXPECT_EQ(mode->GetIdleCountdown(), 0.0f);

    // Someone works on the model: the countdown starts at 250 with its event.
    mode->SetHighlightFlagA(true);
    mode->UpdateIdle(0, 0, 16);
    EXPECT_EQ(Posted(), std::make_pair(0x6581B78Eu, 0u));
    EXPECT_EQ(mode->GetIdleCountdown(), 250.0f);

    // A busy preview holds the countdown.
    world.mbBusy = true;
    mode->UpdateIdle(0, 0, 100);
    EXPECT_EQ(mode->GetIdleCountdown(), 250.0f);
    world.mbBusy = false;

    mode->UpdateIdle(0, 0, 100);
    EXPECT_EQ(mode->GetIdleCountdown(), 150.0f);
    EXPECT_TRUE(mode->IsAnimationActive());
    world.mLog.clear();
    mode->UpdateIdle(0, 0, 160);
    EXPECT_EQ(mode->GetIdleCountdown(), 0.0f);
    EXPECT_FALSE(mode->IsAnimationActive());
    EXPECT_EQ(world.Lines({"effects"}), (Lines{"effects 10 0"}));
    EXPECT_EQ(Posted(), std::make_pair(0u, 0u));
}

TEST_F(Preview, IdleTimeRunsOnlyWhileNotAnimated)
{
    Enter();
    mode->SetIdleThreshold(100);
    Posted();
    mode->UpdateIdle(0, 0, 60);
    EXPECT_EQ(mode->mIdleElapsed, 60.0f);
    EXPECT_EQ(Posted(), std::make_pair(0u, 0u));
    mode->UpdateIdle(0, 0, 40);
    // Exactly at the threshold is not past it.
    EXPECT_EQ(Posted(), std::make_pair(0u, 0u));
    mode->UpdateIdle(0, 0, 1);
    EXPECT_EQ(Posted(), std::make_pair(0x65D3B051u, 1u));
    // The built skin animates through the preview world, not through the model.
    EXPECT_FALSE(mode->IsAnimationActive());

    // Without the App's idle feature nothing counts.
    mode->mbIdleFeature = false;
    mode->UpdateIdle(0, 0, 50);
    EXPECT_EQ(mode->mIdleElapsed, 101.0f);
}

TEST_F(Preview, TheSavedCopyReplacesItsInstance)
{
    Enter();
    services.mbPendingSkin = true;
    auto* copy = new cEditorModel;
    copy->AddRef();
    // The save's step puts the saved copy in the preview world, replacing an earlier one.
    mode->SetSavedCopyForTest(copy);
    mode->ShowSavedCopyInPreview();
    mode->ShowSavedCopyInPreview();
    EXPECT_EQ(world.Lines({"add", "setup", "visible", "remove"}),
              (Lines{"add 11 shown 1 clone 0 saved 1", "setup 11 509991e7 walk 1", "visible 11 1", "remove 11",
                     "add 12 shown 1 clone 0 saved 1", "setup 12 509991e7 walk 1", "visible 12 1"}));
    EXPECT_EQ(mode->GetSavedCopyInstance(), 12u);
    copy->Release();
}

// The saved copy's instance stands where the edited creature's does: the end of the save takes
// it out of the preview world with the copy, so it is not drawn over the edited one after.
TEST_F(Preview, TheEndOfTheSaveTakesTheSavedCopysInstanceAway)
{
    Enter();
    services.mbPendingSkin = true;
    auto* copy = new cEditorModel;
    copy->AddRef();
    mode->SetSavedCopyForTest(copy);
    mode->ShowSavedCopyInPreview();
    const uint32_t saved = mode->GetSavedCopyInstance();
    ASSERT_NE(saved, IEditorPreviewWorld::kNoInstance);
    ASSERT_TRUE(world.HasInstance(saved));
    world.mLog.clear();
    mode->FinishSave();
    EXPECT_EQ(world.Lines({"remove"}), (Lines{"remove " + std::to_string(saved)}));
    EXPECT_FALSE(world.HasInstance(saved));
    EXPECT_EQ(mode->GetSavedCopyInstance(), IEditorPreviewWorld::kNoInstance);
    // The edited creature's own instance stays.
    EXPECT_TRUE(world.HasInstance(mode->GetPreviewInstance()));
    copy->Release();
}

TEST_F(Preview, UsingAPartAnimatesAndFadesTheCursorInBuildMode)
{
    Enter();
    auto* part = new cEditorRigblock;
    part->AddRef();
    part->mbRefreshPending = 1;
    mode->UsePartSelection(part);
    EXPECT_EQ(part->mbRefreshPending, 0);
    EXPECT_TRUE(mode->IsAnimationActive());
    EXPECT_EQ(mode->mbCursorStale, 1);

    mode->mbCursorStale = 0;
    mode->mbPointerInWindow = false;
    mode->UsePartSelection(part);
    EXPECT_EQ(mode->mbCursorStale, 0);
    part->Release();
}

TEST_F(Preview, TheGroundPlaneIsThePreviewInstancesHeight)
{
    Enter();
    world.mPosition[2] = 0.75f;
    float normal[3] = {1, 1, 1};
    EXPECT_EQ(cAppModeEditorBase::GroundPlaneCallback(static_cast<cAppModeEditorBase*>(mode), normal), 0.75f);
    EXPECT_EQ(normal[0], 0.0f);
    EXPECT_EQ(normal[1], 0.0f);
    EXPECT_EQ(normal[2], 1.0f);
    world.mInstances.clear();
    EXPECT_EQ(cAppModeEditorBase::GroundPlaneCallback(static_cast<cAppModeEditorBase*>(mode), normal), 0.0f);
}

TEST_F(Preview, TheFrameTurnsAndAdvancesThePreview)
{
    Enter();
    mode->SetPreviewHeadingTarget(1.0f);
    mode->Update(0.016f, 0.016f);
    // n = 16: t = 0.128 of the way.
    EXPECT_EQ(world.Lines({"heading", "update"}), (Lines{"heading 10 0.1280", "update 16"}));
    EXPECT_NEAR(mode->GetPreviewHeading(), 0.128f, 1e-6f);
}

} // namespace

namespace {

TEST_F(Preview, AFadedCursorComesBackPastTheStaleDistance)
{
    Enter();
    auto* part = new cEditorRigblock;
    part->AddRef();
    mode->OnMouseMove(100, 100, 0);
    mode->UsePartSelection(part);
    ASSERT_EQ(mode->mbCursorStale, 1);
    // 30 px from where the fade began is not past the distance; 30.02 is.
    mode->OnMouseMove(130, 100, 0);
    mode->UpdateHover(130, 100, 0, 16);
    EXPECT_EQ(mode->mbCursorStale, 1);
    mode->OnMouseMove(118, 124, 0);
    mode->UpdateHover(118, 124, 0, 16);
    EXPECT_EQ(mode->mbCursorStale, 1);
    mode->OnMouseMove(130, 101, 0);
    mode->UpdateHover(130, 101, 0, 16);
    EXPECT_EQ(mode->mbCursorStale, 0);
    part->Release();
}

TEST_F(Preview, AWheelGestureOverAFadedCursorStopsTheModelsOwnAnimation)
{
    struct Case
    {
        bool skin;
        bool activeAfter;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}})
    {
        services.mbLiveSkin = c.skin;
        Enter();
        auto* part = new cEditorRigblock;
        part->AddRef();
        mode->UsePartSelection(part);
        ASSERT_TRUE(mode->IsAnimationActive());
        mode->BeginWheelGesture(5, 5, part, nullptr);
        EXPECT_EQ(mode->mbCursorStale, 0) << c.skin;
        EXPECT_EQ(mode->IsAnimationActive(), c.activeAfter) << c.skin;
        mode->EndWheelGesture();
        part->Release();
        ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    }
}


// The preview model of the edited creature: "editor preview" builds it from the live set's
// skin, the holder keeping the enlarged rig while the skin's own rig stays as it was, and a
// hidden part gets neither a part model nor a material.
struct PreviewModel : Preview
{
    void SetUp() override
    {
        Preview::SetUp();
        bakemodeltest::MakeTriangleSkin(skin, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, true, 0x657965u); // "eye"
        skin.mPartRects = {{0.25f, 0.5f, 0.75f, 1.0f}, {0, 0, 1, 1}};
        services.mpSkin = &skin;
        mPrevious = CreatureModelCreatorSlot();
        CreatureModelCreatorSlot() = [](const CreatureModelOutput&) { return true; };
    }
    void TearDown() override
    {
        CreatureModelCreatorSlot() = mPrevious;
        Preview::TearDown();
    }
    // Enters the editor with a model of one part (one reference, the caller's) and runs a frame.
    cEditorModel* EditOnePart()
    {
        Enter();
        auto* model = new cEditorModel;
        model->AddRef();
        model->AddRigblock(new cEditorRigblock);
        mode->SetModel(model);
        mode->Update(0.033f, 0.033f);
        return model;
    }
    Skinner::cCreatureSkin skin;
    CreatureModelCreator mPrevious = nullptr;
};

TEST_F(PreviewModel, ThePreviewCommandBuildsFromTheOriginalRigAndSkipsHiddenParts)
{
    Enter();
    auto* model = new cEditorModel;
    model->AddRef();
    auto* shown = new cEditorRigblock;
    auto* hidden = new cEditorRigblock;
    hidden->SetFlag(10, true);
    model->AddRigblock(shown);
    model->AddRigblock(hidden);
    mode->SetModel(model);
    Run("editor preview");
    const cPreviewModelHolder* holder = mode->GetPreviewModel();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->mRig, nullptr);
    ASSERT_EQ(holder->mRig->mRecords.size(), 2u);
    EXPECT_FLOAT_EQ(holder->mRig->mRecords[1].mScale, 2.0f);
    EXPECT_FLOAT_EQ(skin.mPartData->mRecords[1].mScale, 1.0f);
    EXPECT_EQ(holder->mJointCount, 2);
    EXPECT_EQ(holder->mSegmentCount, 1);
    EXPECT_NE(holder->mMaterial, nullptr);
    ASSERT_EQ(holder->mPartModels.size(), 2u);
    EXPECT_TRUE(holder->mPartModels[0].has_value());
    EXPECT_FALSE(holder->mPartModels[1].has_value());
    ASSERT_EQ(holder->mPartMaterials.size(), 2u);
    ASSERT_NE(holder->mPartMaterials[0], nullptr);
    EXPECT_GE(holder->mPartMaterials[0]->FindData(kPreviewPartRectData), 0);
    EXPECT_EQ(holder->mPartMaterials[1], nullptr);
    mode->SetModel(nullptr);
    model->Release();
}

// The material id the installed material set-up reports for the model's header (its material
// effect) is the one the preview's mesh draws with.
uint32_t gPreviewMeshMaterial = 0;

TEST_F(PreviewModel, ThePreviewsMeshDrawsWithTheMaterialTheSetUpReportsForTheModel)
{
    cEditorCallbackTable* table = GetEditorCallbackTable();
    const cEditorCallbackTable::BakeMaterialFn previous = table->mBakeMaterial;
    table->mBakeMaterial = [](void*, uint32_t* outId, const ModelHeader* header, int32_t, const void*, const void*,
                              const void*, float, int32_t) {
        if (outId && header)
            *outId = header->mMatEffectType ^ 0xA5000000u;
    };
    CreatureModelCreatorSlot() = [](const CreatureModelOutput& output) {
        const RefCountedArray& ids = output.mMesh->FindStreamArray(kUsageMaterialId);
        if (ids.mCount == 1 && ids.mItemSize == 4)
            std::memcpy(&gPreviewMeshMaterial, ids.mData, 4);
        return true;
    };
    gPreviewMeshMaterial = 0;
    Enter();
    auto* model = new cEditorModel;
    model->AddRef();
    model->AddRigblock(new cEditorRigblock);
    ModelHeader header;
    model->GetHeader(header);
    header.mMatEffectType = 0x00123456u;
    model->SetHeader(header);
    mode->SetModel(model);
    Run("editor preview");
    EXPECT_EQ(gPreviewMeshMaterial, 0xA5123456u);
    table->mBakeMaterial = previous;
    mode->SetModel(nullptr);
    model->Release();
}

TEST_F(PreviewModel, WithoutASkinThereIsNoPreviewModel)
{
    services.mbLiveSkin = false;
    Enter();
    EXPECT_EQ(Run("editor preview"), "no skin to preview\n");
    EXPECT_EQ(mode->GetPreviewModel(), nullptr);
}

TEST_F(PreviewModel, TheEditedInstanceShowsThePreviewModelAndFollowsTheSkinsSurface)
{
    cEditorModel* model = EditOnePart();
    const uint32_t first = mode->GetPreviewInstance();
    ASSERT_NE(first, IEditorPreviewWorld::kNoInstance);
    const cPreviewModelHolder* holder = mode->GetPreviewModel();
    ASSERT_NE(holder, nullptr);
    const Zo::ResourceKey shown = holder->mKey;
    EXPECT_EQ(shown.mGroup, kPreviewModelGroup);
    ASSERT_EQ(world.mShown.count(first), 1u);
    EXPECT_EQ(world.mShown[first], std::make_pair(shown.mInstance, shown.mGroup));

    // The same surface keeps its instance and its model.
    mode->Update(0.033f, 0.033f);
    EXPECT_EQ(mode->GetPreviewInstance(), first);
    EXPECT_EQ(mode->GetPreviewModel()->mKey.mInstance, shown.mInstance);

    // A surface that changed (an edit rebuilt the skin) is built again and shown by a new
    // instance in place of the old one.
    skin.mSkinMesh->mPositions[1] = {2, 0, 0};
    mode->Update(0.033f, 0.033f);
    const uint32_t second = mode->GetPreviewInstance();
    ASSERT_NE(second, IEditorPreviewWorld::kNoInstance);
    EXPECT_NE(second, first);
    EXPECT_FALSE(world.HasInstance(first));
    const Zo::ResourceKey rebuilt = mode->GetPreviewModel()->mKey;
    EXPECT_NE(rebuilt.mInstance, shown.mInstance);
    EXPECT_EQ(world.mShown[second], std::make_pair(rebuilt.mInstance, rebuilt.mGroup));
    mode->SetModel(nullptr);
    model->Release();
}

// In a build sub-mode the edited model's own part instances draw the rigid parts, so the
// preview instance shows the skin alone; a paint sub-mode and the preview sub-mode show the
// whole creature. The model is built again only when the sub-mode wants the other one, and the
// instance kept or made shows it.
TEST_F(PreviewModel, EachSubModeShowsItsOwnModelOnThePreviewInstance)
{
    cEditorModel* model = EditOnePart();
    struct Step
    {
        int32_t mSubMode;
        bool mRigidParts;
        bool mRebuilt;
    };
    Zo::ResourceKey before;
    for (const Step& c : {Step{0, false, true}, Step{1, true, true}, Step{2, true, false}, Step{0, false, true},
                          Step{1, true, true}, Step{1, true, false}})
    {
        if (c.mSubMode != mode->GetSubMode())
            ASSERT_TRUE(mode->SetSubMode(c.mSubMode, false)) << c.mSubMode;
        else
            mode->Update(0.033f, 0.033f);
        const cPreviewModelHolder* holder = mode->GetPreviewModel();
        ASSERT_NE(holder, nullptr) << c.mSubMode;
        EXPECT_EQ(holder->mbRigidParts, c.mRigidParts) << c.mSubMode;
        EXPECT_EQ(holder->mKey.mInstance != before.mInstance, c.mRebuilt) << c.mSubMode;
        before = holder->mKey;
        const uint32_t instance = mode->GetPreviewInstance();
        ASSERT_NE(instance, IEditorPreviewWorld::kNoInstance) << c.mSubMode;
        ASSERT_EQ(world.mShown.count(instance), 1u) << c.mSubMode;
        EXPECT_EQ(world.mShown[instance], std::make_pair(holder->mKey.mInstance, holder->mKey.mGroup)) << c.mSubMode;
    }
    mode->SetModel(nullptr);
    model->Release();
}

// The paint textures the preview asked for: each request's key and colour.
struct PaintRequest
{
    uint32_t mInstance = 0, mGroup = 0;
    float mColour[3] = {0, 0, 0};
};
std::vector<PaintRequest> gPaintRequests;

TEST_F(PreviewModel, AColourPickedRepaintsThePreviewsOneSetOfTexturesAndKeepsItsModel)
{
    BakePlaceholderMaker& maker = BakePlaceholderMakerSlot();
    const BakePlaceholderMaker saved = maker;
    const Zo::Test::tOnScopeEnd restoreMaker{[&] { maker = saved; }};
    gPaintRequests.clear();
    maker.mMake = [](uint32_t instance, const uint32_t groups[3], cTexture**, cTexture**, cTexture**,
                     const float* colour, const BakePlaceholderPart*, uint32_t) {
        gPaintRequests.push_back({instance, groups[0], {colour[0], colour[1], colour[2]}});
    };
    cEditorModel* model = EditOnePart();
    ASSERT_EQ(gPaintRequests.size(), 1u);
    // The preview's diffuse group: the upper half of its group word over 0x2900.
    EXPECT_EQ(gPaintRequests[0].mGroup, 0x40612900u);
    const uint32_t paintKey = gPaintRequests[0].mInstance;
    const uint32_t instance = mode->GetPreviewInstance();
    ASSERT_NE(instance, IEditorPreviewWorld::kNoInstance);
    const Zo::ResourceKey built = mode->GetPreviewModel()->mKey;

    // Three colours picked one after another: each makes the same key's textures again in its
    // colour; the instance and the model built from the unchanged surface stay.
    const float colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0.2f, 0.4f, 0.6f}};
    for (size_t i = 0; i < 3; ++i)
    {
        model->SetSkinColor(0, colours[i][0], colours[i][1], colours[i][2]);
        mode->Update(0.033f, 0.033f);
        ASSERT_EQ(gPaintRequests.size(), i + 2) << i;
        const PaintRequest& request = gPaintRequests.back();
        EXPECT_EQ(request.mInstance, paintKey) << i;
        EXPECT_EQ(request.mGroup, 0x40612900u) << i;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(request.mColour[c], colours[i][c]) << i << " " << c;
        EXPECT_EQ(mode->GetPreviewInstance(), instance) << i;
        EXPECT_EQ(mode->GetPreviewModel()->mKey.mInstance, built.mInstance) << i;
    }
    // The colour unchanged asks for nothing.
    mode->Update(0.033f, 0.033f);
    EXPECT_EQ(gPaintRequests.size(), 4u);

    // A surface that changed still builds the model again, over the same key's textures.
    skin.mSkinMesh->mPositions[1] = {2, 0, 0};
    mode->Update(0.033f, 0.033f);
    EXPECT_NE(mode->GetPreviewModel()->mKey.mInstance, built.mInstance);
    ASSERT_EQ(gPaintRequests.size(), 5u);
    EXPECT_EQ(gPaintRequests.back().mInstance, paintKey);
    EXPECT_EQ(gPaintRequests.back().mColour[2], 0.6f);
    mode->SetModel(nullptr);
    model->Release();
}

// The painted-parts textures the preview asked for: each request's key, colour and parts.
struct PartPaintRequest
{
    uint32_t mInstance = 0, mGroup = 0;
    float mColour[3] = {0, 0, 0};
    std::vector<BakePlaceholderPart> mParts;
};
std::vector<PartPaintRequest> gPartPaintRequests;

// A part given a paint shows the paint's first colour over its record's rectangle of the skin's
// texture: the preview's diffuse texture is made again under its one key, in the creature's
// colour with that rectangle in the paint's; a part without a paint adds no rectangle, and the
// same paints ask for nothing more.
TEST_F(PreviewModel, APaintedPartShowsItsPaintOverItsRectangleOfThePreviewsTexture)
{
    BakePlaceholderMaker& maker = BakePlaceholderMakerSlot();
    const BakePlaceholderMaker saved = maker;
    const Zo::Test::tOnScopeEnd restoreMaker{[&] { maker = saved; }};
    gPaintRequests.clear();
    gPartPaintRequests.clear();
    // Every request makes the three textures; one with painted parts makes the diffuse one show them.
    maker.mMake = [](uint32_t instance, const uint32_t groups[3], cTexture**, cTexture**, cTexture**,
                     const float* colour, const BakePlaceholderPart* parts, uint32_t count) {
        gPaintRequests.push_back({instance, groups[0], {colour[0], colour[1], colour[2]}});
        if (count > 0)
            gPartPaintRequests.push_back(
                {instance, groups[0], {colour[0], colour[1], colour[2]}, {parts, parts + count}});
    };
    skin.mPartRects[1] = {0.5f, 0.0f, 0.75f, 0.25f};
    Enter();
    auto* model = new cEditorModel;
    model->AddRef();
    model->AddRigblock(new cEditorRigblock);
    model->AddRigblock(new cEditorRigblock); // the eye's record (index 1)
    model->SetSkinColor(0, 1, 0, 0);
    mode->SetModel(model);
    mode->Update(0.033f, 0.033f);
    ASSERT_FALSE(gPaintRequests.empty());
    EXPECT_TRUE(gPartPaintRequests.empty()) << "no part painted";
    const Zo::ResourceKey built = mode->GetPreviewModel()->mKey;

    RigblockPaint paint;
    paint.mPaintId = 0x4A0B4001u;
    paint.mColor1[0] = 0.0f, paint.mColor1[1] = 0.4f, paint.mColor1[2] = 1.0f;
    model->GetRigblocks()[1]->SetPaint(paint, 0);
    mode->Update(0.033f, 0.033f);
    ASSERT_EQ(gPartPaintRequests.size(), 1u);
    const PartPaintRequest& request = gPartPaintRequests[0];
    EXPECT_EQ(request.mInstance, gPaintRequests[0].mInstance);
    EXPECT_EQ(request.mGroup, 0x40612900u);
    EXPECT_EQ(std::vector<float>(request.mColour, request.mColour + 3), (std::vector<float>{1, 0, 0}));
    ASSERT_EQ(request.mParts.size(), 1u);
    EXPECT_EQ(std::vector<float>(request.mParts[0].mRect, request.mParts[0].mRect + 4),
              (std::vector<float>{0.5f, 0.0f, 0.75f, 0.25f}));
    EXPECT_EQ(std::vector<float>(request.mParts[0].mColour, request.mParts[0].mColour + 3),
              (std::vector<float>{0.0f, 0.4f, 1.0f}));
    EXPECT_EQ(mode->GetPreviewModel()->mKey.mInstance, built.mInstance) << "the model is kept";
    mode->Update(0.033f, 0.033f);
    EXPECT_EQ(gPartPaintRequests.size(), 1u) << "the same paints ask for nothing";
    mode->SetModel(nullptr);
    model->Release();
}

// The preview models really registered in the program's resource cache: each rebuild drops
// the model it replaces, and the end of the edit drops the last one.
struct RegisteredPreviewModel : PreviewModel
{
    void SetUp() override
    {
        mpPreviousResources = GetResourceManager();
        SetResourceManager(&resources);
        ASSERT_NE(CreateResourceCache(&resources), nullptr);
        PreviewModel::SetUp();
        // The real creation: the compiled model goes into the cache under the build's key.
        CreatureModelCreatorSlot() = mPrevious;
    }
    void TearDown() override
    {
        PreviewModel::TearDown();
        ShutdownResourceCache(&resources);
        SetResourceManager(mpPreviousResources);
    }
    static bool Cached(const Zo::ResourceKey& key)
    {
        IResourceObject* object = nullptr;
        if (!GetResourceCache()->FindResource(key, &object) || !object)
            return false;
        object->Release();
        return true;
    }
    ResourceManager resources;
    ResourceManager* mpPreviousResources = nullptr;
};

TEST_F(RegisteredPreviewModel, ARebuildDropsTheModelItReplacesAndTheEndOfTheEditDropsTheLast)
{
    cEditorModel* model = EditOnePart();
    ASSERT_NE(mode->GetPreviewModel(), nullptr);
    const Zo::ResourceKey first = mode->GetPreviewModel()->mKey;
    ASSERT_TRUE(Cached(first));

    for (float x : {2.0f, 3.0f, 4.0f})
    {
        const Zo::ResourceKey before = mode->GetPreviewModel()->mKey;
        skin.mSkinMesh->mPositions[1] = {x, 0, 0};
        mode->Update(0.033f, 0.033f);
        const Zo::ResourceKey now = mode->GetPreviewModel()->mKey;
        ASSERT_NE(now.mInstance, before.mInstance) << x;
        EXPECT_TRUE(Cached(now)) << x;
        EXPECT_FALSE(Cached(before)) << x;
    }
    // "editor preview" builds again in place: the instance shows the new model, the old goes.
    const Zo::ResourceKey shown = mode->GetPreviewModel()->mKey;
    Run("editor preview");
    const Zo::ResourceKey again = mode->GetPreviewModel()->mKey;
    ASSERT_NE(again.mInstance, shown.mInstance);
    EXPECT_FALSE(Cached(shown));
    EXPECT_EQ(world.mShown[mode->GetPreviewInstance()], std::make_pair(again.mInstance, again.mGroup));

    mode->SetModel(nullptr);
    model->Release();
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    EXPECT_FALSE(Cached(again));
}

TEST_F(Preview, TheModelPassLetsThePreviewWorldDrawIntoTheMainViewer)
{
    cViewer viewer;
    manager->SetViewer(&viewer);
    Enter();
    IViewer* frame[4] = {&viewer, nullptr, nullptr, nullptr};
    mode->Render(0, 16, frame, nullptr);
    EXPECT_EQ(world.mRenders, 1);
    EXPECT_EQ(world.mpDrawnInto, &viewer);
    // The second model pass (29) draws the parts only.
    mode->Render(0, 29, frame, nullptr);
    EXPECT_EQ(world.mRenders, 1);
    manager->SetViewer(nullptr);
    mode->Render(0, 16, frame, nullptr);
    EXPECT_EQ(world.mRenders, 1);
}

// In the paint sub-mode the shown preview instance, once built, is the creature drawn: the model
// pass draws the edited model's own parts only while it is not built, also after the preview's
// animation has gone idle.
TEST_F(Preview, ThePaintSubModeDrawsTheEditedModelsPartsOnlyUntilThePreviewIsBuilt)
{
    cViewer viewer;
    manager->SetViewer(&viewer);
    Enter();
    ASSERT_TRUE(mode->SetSubMode(1, false));
    ASSERT_NE(mode->GetPreviewInstance(), 0xFFFFFFFFu);
    IViewer* frame[4] = {&viewer, nullptr, nullptr, nullptr};
    struct Case
    {
        uint32_t mState;
        bool mDrawn;
    };
    for (const Case& c : {Case{0, true}, Case{IEditorPreviewWorld::kStateBuilt, false},
                          Case{IEditorPreviewWorld::kStateBuilt | IEditorPreviewWorld::kStateRebuilding, true}})
    {
        world.mState = c.mState;
        mode->SetAnimationActive(false);
        mode->mMainDraws = 0;
        mode->Render(0, 16, frame, nullptr);
        EXPECT_EQ(mode->mMainDraws, c.mDrawn ? 1 : 0) << std::hex << c.mState;
    }
    manager->SetViewer(nullptr);
}

} // namespace

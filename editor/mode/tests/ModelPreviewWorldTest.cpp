// The program's preview world over a model world of its own: an instance shows the model it is
// given where the mode places it, is drawn into the view on the headless device (Vulkan) while
// visible, and goes with its world.

#include "editor/mode/ModelPreviewWorld.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "editor/model/EditorModel.h"
#include "editor/mode/tests/support/PreviewBoxScene.h"
#include "graphics/world/models/ModelRecord.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"

#include <gtest/gtest.h>

#include <vector>


namespace {

using editormodetest::cPreviewBoxScene;
constexpr uint32_t kClear = cPreviewBoxScene::kClear;
constexpr uint32_t kModels = cPreviewBoxScene::kModels;
constexpr uint32_t kModelInstance = cPreviewBoxScene::kModelInstance;

class ModelPreviewWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mScene.Start());
        mManager = new cModelWorldManager;
        mManager->AddRef();
        mProperties.Add(MakeOneLevelDescription(kModelInstance, kModels, 10));

        mWorld = new cModelPreviewWorld(mManager);
        mWorld->AddRef();
        mWorld->Init(false);
        mModel = new cEditorModel;
        mModel->AddRef();
    }
    void TearDown() override
    {
        if (mWorld)
            mWorld->Release();
        if (mModel)
            mModel->Release();
        if (mManager)
        {
            mManager->Shutdown();
            mManager->Release();
        }
        mScene.Stop();
    }

    // The frame drawn through the preview world alone; its pixels (RGB).
    std::vector<uint32_t> Draw() { return mScene.Draw(*mWorld); }
    static uint32_t At(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y)
    {
        return cPreviewBoxScene::At(pixels, x, y);
    }

    cPreviewBoxScene mScene;
    KernelTest::FakePropertyManager mProperties;
    cModelWorldManager* mManager = nullptr;
    cModelPreviewWorld* mWorld = nullptr;
    cEditorModel* mModel = nullptr;
};

TEST_F(ModelPreviewWorldTest, TheShownModelIsDrawnWhereTheInstanceIsPlaced)
{
    ASSERT_TRUE(mWorld->HasAnimationObject());
    ASSERT_NE(mManager->GetWorld(cModelPreviewWorld::kWorldId), nullptr);
    const uint32_t id = mWorld->AddInstance(mModel, true, false, false);
    ASSERT_NE(id, IEditorPreviewWorld::kNoInstance);
    EXPECT_EQ(mWorld->GetInstanceState(id), 0u); // no model yet
    const float at[3] = {2, 10, 0};
    mWorld->PlaceInstance(id, at);
    ASSERT_TRUE(mWorld->ShowInstanceModel(id, kModelInstance, kModels));
    // Loaded, visible and in the scene: what the mode waits for before it counts the preview
    // as built.
    EXPECT_EQ(mWorld->GetInstanceState(id) & IEditorPreviewWorld::kStateBuilt, IEditorPreviewWorld::kStateBuilt);
    float position[3] = {};
    ASSERT_TRUE(mWorld->GetInstancePosition(id, position));
    EXPECT_EQ(position[0], 2.0f);
    EXPECT_EQ(position[1], 10.0f);

    const std::vector<uint32_t> pixels = Draw();
    // Worked by hand: the test viewer (at the origin, looking along +y, 90 degrees over 480
    // rows) puts a point (x, y, z) at column 320 + 240 x / y and row 240 - 240 z / y. The box
    // moved to (2, 10, 0) has its near face at y = 9 (columns 346.7 to 400, rows 213.3 to
    // 266.7) and its far one at y = 11 (columns 341.8 to 385.5, rows 218.2 to 261.8).
    EXPECT_EQ(At(pixels, 373, 240), 0x00FF00u) << std::hex << At(pixels, 373, 240); // the middle
    EXPECT_EQ(At(pixels, 396, 263), 0x00FF00u) << std::hex << At(pixels, 396, 263); // near a corner
    EXPECT_EQ(At(pixels, 335, 240), kClear & 0xFFFFFFu); // left of it
    EXPECT_EQ(At(pixels, 406, 240), kClear & 0xFFFFFFu); // right of it
    EXPECT_EQ(At(pixels, 373, 206), kClear & 0xFFFFFFu); // above it
    EXPECT_EQ(At(pixels, 320, 240), kClear & 0xFFFFFFu); // where it stood unmoved
}

TEST_F(ModelPreviewWorldTest, AHiddenInstanceIsNotDrawnAndARemovedOneLetsItsModelGo)
{
    const uint32_t id = mWorld->AddInstance(mModel, false, false, false);
    const float at[3] = {0, 10, 0};
    mWorld->PlaceInstance(id, at);
    ASSERT_TRUE(mWorld->ShowInstanceModel(id, kModelInstance, kModels));
    EXPECT_EQ(mWorld->GetInstanceState(id) & 0x1u, 0u);
    EXPECT_EQ(At(Draw(), 320, 240), kClear & 0xFFFFFFu);

    mWorld->SetInstanceVisible(id, true);
    EXPECT_EQ(At(Draw(), 320, 240), 0x00FF00u);

    cModelWorld* world = mWorld->GetWorld();
    ASSERT_NE(world, nullptr);
    std::vector<ModelHandle> models;
    world->GetModels(models, ModelFilter{});
    EXPECT_EQ(models.size(), 1u);
    mWorld->RemoveInstance(id);
    EXPECT_FALSE(mWorld->HasInstance(id));
    EXPECT_EQ(mWorld->GetInstanceState(id), 0u);
    models.clear();
    world->GetModels(models, ModelFilter{});
    EXPECT_TRUE(models.empty());
}

TEST_F(ModelPreviewWorldTest, AModelThatDoesNotExistShowsNothingAndShutdownTakesTheWorld)
{
    const uint32_t id = mWorld->AddInstance(mModel, true, false, false);
    EXPECT_FALSE(mWorld->ShowInstanceModel(id, 0xBADu, kModels));
    EXPECT_EQ(mWorld->GetInstanceState(id), 0u);
    EXPECT_FALSE(mWorld->ShowInstanceModel(id + 1, kModelInstance, kModels)); // no such instance
    EXPECT_EQ(mWorld->AddInstance(nullptr, true, false, false), IEditorPreviewWorld::kNoInstance);

    mWorld->Shutdown();
    EXPECT_FALSE(mWorld->HasAnimationObject());
    EXPECT_FALSE(mWorld->HasInstance(id));
    EXPECT_EQ(mManager->GetWorld(cModelPreviewWorld::kWorldId), nullptr);
    EXPECT_EQ(mWorld->AddInstance(mModel, true, false, false), IEditorPreviewWorld::kNoInstance);
}

// The settings an instance keeps until an animation plays it: set up with its group, its
// animation on; started, it walks when it was set up to walk, until its walk is stopped.
TEST_F(ModelPreviewWorldTest, AnInstanceKeepsItsAnimationWalkAndEffectSettings)
{
    const uint32_t walker = mWorld->AddInstance(mModel, true, false, false);
    const uint32_t clone = mWorld->AddInstance(mModel, true, true, false);
    cModelPreviewWorld::sInstanceSettings settings;
    ASSERT_TRUE(mWorld->GetInstanceSettings(walker, settings));
    EXPECT_FALSE(settings.mbAnimated);
    EXPECT_FALSE(settings.mbStarted);

    mWorld->SetUpInstance(walker, 0x509991E6u, true);
    mWorld->SetUpInstance(clone, 0x509991E6u, false);
    const float anchor[3] = {1, 2, 3};
    mWorld->SetInstanceAnchor(walker, anchor);
    mWorld->SetInstanceEffectsShown(walker, true);
    mWorld->StartInstance(walker);
    mWorld->StartInstance(clone);
    mWorld->SetAnimationObjectOn(true);
    ASSERT_TRUE(mWorld->GetInstanceSettings(walker, settings));
    EXPECT_EQ(settings.mCollisionGroup, 0x509991E6u);
    EXPECT_TRUE(settings.mbAnimated);
    EXPECT_TRUE(settings.mbEffectsShown);
    EXPECT_TRUE(settings.mbStarted);
    EXPECT_TRUE(settings.mbWalking);
    EXPECT_EQ(std::vector<float>(settings.mAnchor, settings.mAnchor + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_TRUE(mWorld->IsAnimationObjectOn());
    ASSERT_TRUE(mWorld->GetInstanceSettings(clone, settings));
    EXPECT_TRUE(settings.mbStarted);
    EXPECT_FALSE(settings.mbWalking) << "set up not to walk";

    mWorld->StopInstanceWalk(walker);
    mWorld->SetInstanceAnimation(walker, false);
    ASSERT_TRUE(mWorld->GetInstanceSettings(walker, settings));
    EXPECT_FALSE(settings.mbWalking);
    EXPECT_FALSE(settings.mbAnimated);
    EXPECT_TRUE(settings.mbStarted);
    mWorld->RemoveInstance(walker);
    EXPECT_FALSE(mWorld->GetInstanceSettings(walker, settings));
}

} // namespace

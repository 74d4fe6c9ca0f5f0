/*
 * Runs a model's parts through setup and preview playback against fake block data and a fake
 * world: SetupRigblocks gives the parts their world and instances, resets their flags and scale,
 * and registers the model with its observer.
 */
#include "editor/model/EditorModel.h"

#include "editor/model/EditorModelObserver.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kGroup = 0x40626000u;

TEST(ModelSetup, EveryPartIsSetUpAndOneFailureMarksTheModel)
{
    FakeBlockData blocks;
    FakeEditorModelWorld world;
    PartTestTree tree;
    blocks.Block(1, kGroup);
    blocks.Block(3, kGroup);
    auto* observer = new cEditorModelObserver;
    observer->AddRef();
    const uint32_t ids[] = {1, 2, 3}; // block 2 has no data
    for (const uint32_t id : ids)
    {
        cEditorRigblock* part = tree.Make({11});
        part->mBlockInstanceId = id;
        part->mBlockGroupId = kGroup;
        part->mScale = 9.0f; // set up again within its limits
        tree.mModel->AddRigblock(part);
    }
    tree.mModel->SetBoundsWidth(2.0f);
    EXPECT_TRUE(tree.mModel->SetupRigblocks(&world, observer, true, true));
    // Setup goes through all three parts and still returns true; the missing data of block 2 shows
    // only in this flag, so the result alone does not tell whether every part was ready.
    EXPECT_EQ(tree.mModel->mbRigblocksReady, 0);
    for (cEditorRigblock* part : tree.mModel->GetRigblocks())
    {
        EXPECT_EQ(part->mpModelWorld, &world);
        EXPECT_NE(part->mpModelInstance, nullptr);
        EXPECT_EQ(part->GetModelValue(), 2.0f);
        EXPECT_FALSE(part->HasFlag(11)); // the flags start over
    }
    // The 9 set above is cut down to the block's upper limit of 3.
    EXPECT_EQ(tree.mModel->GetRigblock(0)->mScale, 3.0f);
    EXPECT_EQ(tree.mModel->GetObserver(), observer);
    ASSERT_EQ(observer->GetModels().size(), 1u);
    blocks.Block(2, kGroup);
    tree.mModel->SetupRigblocks(&world, observer, true, true);
    EXPECT_EQ(tree.mModel->mbRigblocksReady, 1);
    // A second setup with the same observer must not list the model twice.
    EXPECT_EQ(observer->GetModels().size(), 1u);
    tree.mModel->Clear();
    observer->Release();
}

TEST(ModelSetup, PlayAllPreviewsRepeatsEachPartsOwnPreview)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    // Both parts are attached to the same world, so mPreviewAnimId decides: it names this channel
    // for withPreview and is not set for the other.
    world.mChannelIds = {0x55u};
    cEditorRigblock* withPreview = tree.Make();
    world.Attach(*withPreview);
    withPreview->mPreviewAnimId = 0x55u;
    cEditorRigblock* without = tree.Make();
    world.Attach(*without);
    tree.mModel->AddRigblock(withPreview);
    tree.mModel->AddRigblock(without);
    tree.mModel->PlayAllPreviews();
    EXPECT_TRUE(withPreview->IsPreviewPlaying(1));
    EXPECT_FALSE(without->IsPreviewActive());
}

} // namespace

/*
 * Checks model calls that reach into the parts: adding a part scales its handles, and the preview
 * and draw mode calls go over the parts that AddRigblock put in the model.
 */
#include "editor/model/EditorModel.h"

#include "editor/model/handles/EditorSizeHandle.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

TEST(ModelBroadcasts, AddingAPartScalesItsHandles)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    tree.mModel->SetBoundsWidth(3.0f);
    cEditorRigblock* part = tree.Make();
    world.Attach(*part);
    auto* size = new cEditorSizeHandle;
    size->AddRef();
    part->mDeformHandles.push_back(size); // the part's reference
    // Naming the base class calls its Attach without virtual dispatch; the model instance that the
    // scaling works on is set by hand below.
    size->cEditorPartHandle::Attach(part, false, 0, 0);
    size->mpModelA = world.CreateInstance(0xA1, 0, 2);
    tree.mModel->AddRigblock(part);
    // Half the build width times the handle's factor of 1.
    EXPECT_EQ(size->GetModelA()->mTransform.mScale, 1.5f);
}

TEST(ModelBroadcasts, PreviewsAndDrawModes)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* quiet = tree.Make();
    cEditorRigblock* playing = tree.Make();
    for (cEditorRigblock* part : {quiet, playing})
    {
        world.Attach(*part);
        tree.mModel->AddRigblock(part);
    }
    playing->mPreviewAnim.mbActive = 1;
    playing->mPreviewAnim.mbStopped = 0;
    playing->mPreviewAnim.mMode = 1;
    // Without a block value the preview does not count.
    EXPECT_FALSE(tree.mModel->IsAnyPreviewActive());
    playing->mFreeChannelId = 3;
    EXPECT_TRUE(tree.mModel->IsAnyPreviewActive());
    EXPECT_TRUE(tree.mModel->IsAnyPreviewPlaying());
    // In mode 2 the preview no longer counts as playing, as it did in mode 1.
    playing->mPreviewAnim.mMode = 2;
    EXPECT_FALSE(tree.mModel->IsAnyPreviewPlaying());
    tree.mModel->StopActivePreviews();
    EXPECT_FALSE(tree.mModel->IsAnyPreviewActive());

    // With flag 47 set, the part draws in its own mShadowMode, 6, instead of the mode passed in;
    // the part without the flag takes the 3.
    quiet->SetFlag(47, true);
    quiet->mShadowMode = 6;
    tree.mModel->SetDrawModes(3);
    EXPECT_EQ(quiet->mpModelInstance->mDrawMode, 6);
    EXPECT_EQ(playing->mpModelInstance->mDrawMode, 3);
    tree.mModel->RestoreDrawModes();
    EXPECT_FALSE(playing->mpModelInstance->mFlags & 0x100);
}

} // namespace

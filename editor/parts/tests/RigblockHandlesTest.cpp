/*
 * Checks whether a part may stand where it is, how an axis handle takes its size from the part's
 * box, and in what state Shutdown leaves handles and world. The placement test needs only a tree
 * and the bounds of its model. The other two attach a fake world and put a handle into mHandles by
 * hand, so they must also add the reference that the part will own.
 */
#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorModel.h"
#include "editor/model/handles/EditorAxisHandle.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RigblockPlacement, ValidInsideTheBuildVolume)
{
    PartTestTree tree;
    tree.mModel->SetBoundsWidth(2.0f);
    tree.mModel->SetBoundsFloor(0.0f);
    tree.mModel->SetBoundsCeiling(2.0f);
    // Switched on so that the test can tell whether IsPlacementValid leaves the switch as it found
    // it.
    tree.Mirror(true);
    cEditorRigblock* parent = tree.Make({cEditorRigblock::kFlagBody});
    struct Case
    {
        std::vector<int> bits;
        bool withParent;
        float position[3];
        bool valid;
    };
    // Flags 51 and 20 let a part stand at x = 3, outside the width of 2, while flag 42 makes even
    // a position inside invalid. The body part passes at (9, 9, 9) without a parent.
    const Case cases[] = {
        {{cEditorRigblock::kFlagBody}, false, {9, 9, 9}, true},
        {{}, true, {0.5f, 0, 1}, true},
        {{}, true, {3, 0, 1}, false},
        {{51}, true, {3, 0, 1}, true},
        {{20}, true, {3, 0, 1}, true},
        {{42}, true, {0.5f, 0, 1}, false},
        {{}, false, {0.5f, 0, 1}, false}, // a free part outside the body
        {{20}, false, {0.5f, 0, 1}, true},
        {{cEditorRigblock::kFlagRoot}, false, {0.5f, 0, 1}, true},
    };
    for (const Case& c : cases)
    {
        cEditorRigblock* part = tree.Make();
        for (int bit : c.bits)
            part->SetFlag(bit, true);
        if (c.withParent)
            parent->AddChild(part);
        for (int i = 0; i < 3; ++i)
            part->mPosition[i] = c.position[i];
        EXPECT_EQ(part->IsPlacementValid(nullptr), c.valid) << c.position[0];
    }
    // The point asked about, not the position; the mirror switch comes back.
    cEditorRigblock* child = tree.Make();
    parent->AddChild(child);
    const float outside[3] = {0, 0, 5};
    // z = 5 lies above the ceiling of 2.
    EXPECT_FALSE(child->IsPlacementValid(outside));
    EXPECT_EQ(tree.mModel->GetMirrorEdits(), 1);
    // Under a hidden parent.
    parent->SetFlag(cEditorRigblock::kFlagHidden, true);
    EXPECT_FALSE(child->IsPlacementValid(nullptr));
    cEditorRigblock* orphan = tree.Make();
    orphan->SetModel(nullptr);
    // Without a model there are no bounds to check against, and the answer is false.
    EXPECT_FALSE(orphan->IsPlacementValid(nullptr));
}

TEST(RigblockPlacement, AxisHandlesTakeThePartsBox)
{
    FakeEditorModelWorld world;
    world.mChannelCount = 1;
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    EditorInstance* instance = world.Attach(*part);
    // The lower corner comes first, then the upper one.
    const float box[6] = {-1, -2, -3, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        instance->mBox[i] = box[i];
    auto* handle = new cEditorAxisHandle;
    handle->AddRef();
    part->mHandles[0] = handle; // the part's reference
    cEditorAxisHandle::AttachRecord record;
    record.mpPart = part;
    record.mModelId = 0xA1;
    record.mAxisId = cEditorAxisHandle::kAxisZ;
    handle->Attach(record);
    // The handle has to be attached before this, since its axis decides which sides of the box
    // count.
    part->SetHandleBoxes();
    // Across z: |(1, 2, 0)|.
    EXPECT_FLOAT_EQ(handle->mRadius, std::sqrt(5.0f));
    // Not a live instance: nothing refreshed.
    handle->mTargetValue = -1;
    part->RefreshHandleBounds();
    // The -1 is a mark: a refresh would put a positive value here, as it does once mbLiveInstance
    // is set.
    EXPECT_EQ(handle->mTargetValue, -1.0f);
    part->mbLiveInstance = 1;
    part->RefreshHandleBounds();
    EXPECT_EQ(part->mbRefreshPending, 1);
    EXPECT_GT(handle->mTargetValue, 0.0f);
}

TEST(RigblockPlacement, ShutdownDetachesHandlesBeforeLettingTheWorldGo)
{
    FakeEditorModelWorld world;
    world.mChannelCount = 1;
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    world.Attach(*part);
    auto* handle = new cEditorAxisHandle;
    handle->AddRef();
    part->mHandles[1] = handle; // the part's reference
    // Without this second reference the handle could be gone after Shutdown, and the checks below
    // would read freed memory.
    handle->AddRef();           // one held elsewhere
    cEditorAxisHandle::AttachRecord record;
    record.mpPart = part;
    record.mModelId = 0xA1;
    handle->Attach(record);
    // Fetched now because Shutdown clears it in the handle, and its use count is needed
    // afterwards.
    EditorInstance* model = handle->GetModelA();
    ASSERT_NE(model, nullptr);
    // Taken after Attach, so it includes the one reference that Shutdown has to give back.
    const int32_t worldRefs = world.mRefCount;
    part->Shutdown();
    EXPECT_EQ(handle->GetPart(), nullptr);
    EXPECT_EQ(handle->GetModelA(), nullptr);
    EXPECT_EQ(model->mUseCount, 0);
    EXPECT_EQ(world.mRefCount, worldRefs - 1);
    // The test's reference was the last one, so the part had already released its own.
    EXPECT_EQ(handle->Release(), 0);
}

} // namespace

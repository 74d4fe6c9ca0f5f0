/*
 * Checks when a size handle counts as hidden behind a skin, how projected points become window
 * coordinates, and which of two twin parts a hit on a shared handle belongs to. Small fakes
 * replace the viewer, the window manager and the skins, so each test dictates the eye, the window
 * size and the owner of the skin that is hit. The fixture installs the first two in global slots
 * and empties them afterwards; the skins are passed to each call.
 */
#include "editor/model/placement/HandleOcclusion.h"

#include "editor/model/handles/EditorSizeHandle.h"
#include "editor/parts/IPartSkins.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "client/game/ClientNeighbours.h"
#include "graphics/world/IEditorModelWorld.h"
#include "graphics/world/IViewer.h"
#include "ui/windows/IUIWindowManager.h"

#include <gtest/gtest.h>

namespace {

// Supplies a fixed eye position and a pass-through projection; the other methods do nothing or
// report no hit.
class EyeViewer final : public IViewer
{
public:
    void Clear(uint32_t) override {}
    void SetNearClip(float) override {}
    void SetFarClip(float) override {}
    void SetFieldOfView(float) override {}
    void SetCameraTransform(const Transform&) override {}
    void GetCameraTransform(Transform&) override {}
    void SetClearColor(const float[4]) override {}
    void SetRenderPass(int32_t, int32_t) override {}
    void SetViewDistances(const float[4]) override {}
    bool GetSegmentUnderPoint(float, float, float[3], float[3]) override { return false; }
    bool SegmentIntersectsBox(const float[3], const float[3], const float[6], float&) override { return false; }
    // Only the eye carries a value; the three directions are zero, so a test cannot depend on
    // them.
    void GetAxes(float eye[3], float forward[3], float up[3], float right[3]) const override
    {
        for (int i = 0; i < 3; ++i)
            eye[i] = mEye[i], forward[i] = up[i] = right[i] = 0;
    }
    // The point's x and y as given: the test names the projected point directly.
    void ProjectPoint(const float point[3], float out[3]) const override
    {
        for (int i = 0; i < 3; ++i)
            out[i] = point[i];
    }
    float mEye[3] = {0, -10, 0};
};

class Windows final : public IUIWindowManager
{
public:
    // The origin is deliberately not zero: the corner test expects (0, 0) at the top left, which
    // shows that the origin is not added.
    void GetMainWindowArea(float area[4]) override
    {
        area[0] = 5;
        area[1] = 7;
        area[2] = 800;
        area[3] = 600;
    }
    void GetCursorPosition(float& x, float& y) override { x = y = 0; }
    bool IsFocusOnRootWindow() override { return true; }
};

// The first skin of kind 1 on the eye's ray belongs to mOwner.
class OneSkin final : public IPartSkins
{
public:
    void SetMaterialForPart(cEditorRigblock*, uint32_t) override {}
    // The direction is ignored: the hit always lies 5 along y from the start. From the eye at (0,
    // -10, 0) that is (0, -5, 0), halfway to the origin.
    bool PickSkins(int32_t kind, const float start[3], const float[3], float hit[3], float[3], float& distance) override
    {
        if (kind != 1 || !mOwner)
            return false;
        for (int i = 0; i < 3; ++i)
            hit[i] = start[i];
        hit[1] += 5;
        distance = 5;
        return true;
    }
    // Answers by kind alone, so the owner is the same wherever the hit lies.
    cEditorRigblock* FindPartInSkins(int32_t kind, const float[3]) override { return kind == 1 ? mOwner : nullptr; }
    cEditorRigblock* mOwner = nullptr;
};

class HandleOcclusion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mModes = new AppModeManager; // made with the caller's reference
        mModes->SetViewer(&mViewer);
        SetModeManager(mModes);
        gClientNeighbours.mUIWindows = &mWindows;
    }
    void TearDown() override
    {
        // Both slots point at things the fixture owns, so they are emptied before the manager is
        // released and the members are destroyed.
        gClientNeighbours.mUIWindows = nullptr;
        SetModeManager(nullptr);
        mModes->Release();
    }
    EyeViewer mViewer;
    Windows mWindows;
    AppModeManager* mModes = nullptr;
};

TEST_F(HandleOcclusion, ScreenCornersMapToTheWindowArea)
{
    // Starts at -1 so that a result of 0 must have been written by the call.
    float x = -1;
    float y = -1;
    // Projected y points up and window y points down, so y = 1 lands on row 0 and y = -1 on row
    // 600.
    const float topLeft[3] = {-1, 1, 0};
    ASSERT_TRUE(ProjectToScreen(topLeft, x, y));
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    const float bottomRight[3] = {1, -1, 0};
    ASSERT_TRUE(ProjectToScreen(bottomRight, x, y));
    EXPECT_EQ(x, 800.0f);
    EXPECT_EQ(y, 600.0f);
    // With no window manager there is no area to scale to, and the call reports failure.
    gClientNeighbours.mUIWindows = nullptr;
    EXPECT_FALSE(ProjectToScreen(bottomRight, x, y));
}

TEST_F(HandleOcclusion, OwnPartParentAndSiblingsDoNotHideAHandle)
{
    struct Case
    {
        int hitBy; // 0 none, 1 the part, 2 the parent, 3 a sibling, 4 a stranger
        bool parentIsBody;
        bool occluded;
    };
    // A part's own skin, its parent's and its siblings' do not hide the handle, but a stranger's
    // does. When the parent is the body, the parent and the siblings hide it too.
    const Case cases[] = {{0, false, false}, {1, false, false}, {2, false, false}, {3, false, false},
                          {4, false, true},  {2, true, true},   {3, true, true}};
    for (const Case& c : cases)
    {
        PartTestTree tree;
        cEditorRigblock* parent = tree.Make({8});
        cEditorRigblock* part = tree.Make();
        cEditorRigblock* sibling = tree.Make();
        cEditorRigblock* stranger = tree.Make();
        if (c.parentIsBody)
            parent->SetFlag(cEditorRigblock::kFlagBody, true);
        parent->AddChild(part);
        parent->AddChild(sibling);
        auto* handle = new cEditorSizeHandle;
        handle->AddRef();
        // The qualified name calls the base class version directly, bypassing any override in
        // cEditorSizeHandle.
        handle->cEditorPartHandle::Attach(part, false, 0, 0);
        part->mpSizeHandle = handle;
        // This second reference is for the part's pointer; the test gives back only its own at the
        // end of the loop.
        handle->AddRef();
        OneSkin skins;
        // Indexed by hitBy; the null entry makes PickSkins report a miss.
        cEditorRigblock* owners[] = {nullptr, part, parent, sibling, stranger};
        skins.mOwner = owners[c.hitBy];
        EXPECT_EQ(IsSizeHandleOccluded(handle, &skins), c.occluded) << c.hitBy << c.parentIsBody;
        EXPECT_FALSE(IsSizeHandleOccluded(handle, nullptr));
        // Starting hidden means that an unobstructed handle must be actively brought back to the
        // flashed state.
        handle->SetState(cEditorPartHandle::kStateHidden, false);
        RefreshSizeHandleOcclusionFromTop(part, &skins);
        EXPECT_EQ(handle->GetState(), c.occluded ? cEditorPartHandle::kStateHidden : cEditorPartHandle::kStateFlashed);
        // Passing true keeps what the refresh decided, so an occluded handle stays hidden; passing
        // false hides the handle in either case.
        ResetSizeHandlesFromTop(part, true);
        EXPECT_EQ(handle->GetState(), c.occluded ? cEditorPartHandle::kStateHidden : cEditorPartHandle::kStateFlashed);
        ResetSizeHandlesFromTop(part, false);
        EXPECT_EQ(handle->GetState(), cEditorPartHandle::kStateHidden);
        handle->Release();
    }
}

TEST(HandleHits, ASharedSizeHandleResolvesToThePickedSide)
{
    PartTestTree tree;
    cEditorRigblock* right = tree.Make();
    cEditorRigblock* left = tree.Make();
    right->mSide = 1;
    left->mSide = -1;
    PartTestTree::Twin(right, left);
    EditorInstance modelRight;
    EditorInstance modelLeft;
    const float shared[3] = {0, 1, 2};
    modelRight.mTransform.SetPosition(shared);
    // 0.005 from the other model is close enough for the two handles to count as one shared
    // handle.
    const float nearby[3] = {0.005f, 1, 2};
    modelLeft.mTransform.SetPosition(nearby);
    cEditorSizeHandle* handles[2] = {new cEditorSizeHandle, new cEditorSizeHandle};
    cEditorRigblock* owners[2] = {right, left};
    EditorInstance* models[2] = {&modelRight, &modelLeft};
    for (int i = 0; i < 2; ++i)
    {
        handles[i]->AddRef();
        handles[i]->cEditorPartHandle::Attach(owners[i], false, 0, 0);
        handles[i]->mpModelA = models[i];
        owners[i]->mpSizeHandle = handles[i];
        handles[i]->AddRef();
    }
    EditorRayHit hit;
    // Each hit below names the right part's handle, so an answer of left comes from the picked
    // point alone.
    hit.mpInstance = &modelRight;
    hit.mpOwnerObject = handles[0];
    const float onLeft[3] = {-0.5f, 0, 0};
    const float onRight[3] = {0.5f, 0, 0};
    // The sign of the point's x picks the side: -0.5 matches mSide -1 and 0.5 matches mSide 1.
    EXPECT_EQ(ResolveHandleHit(hit, onLeft), left);
    EXPECT_EQ(ResolveHandleHit(hit, onRight), right);
    modelLeft.mTransform.SetPosition(onRight); // no longer shared
    EXPECT_EQ(ResolveHandleHit(hit, onLeft), right);
    hit.mpOwnerObject = right; // not a handle
    EXPECT_EQ(ResolveHandleHit(hit, onLeft), nullptr);
    for (cEditorSizeHandle* handle : handles)
    {
        // The models are locals that die before the tree, while the parts still hold references to
        // the handles, so the pointer is cleared first.
        handle->mpModelA = nullptr;
        handle->Release();
    }
}

} // namespace

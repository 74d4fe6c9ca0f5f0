/*
 * Checks what a part shows: the display code its instances get from mode, hover and selection, the
 * extra hover instance, hiding and showing, draw modes, and the release of an attachment. Make
 * gives each part a display instance and an offset instance of the fake world, and the tests read
 * codes and flags there. ApplyDisplayState compares mode, hover and selection with the copies it
 * applied last, so each step of a test depends on the state the step before it left.
 */
#include "editor/parts/EditorRigblock.h"

#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

// Looks at the instance, not the part. The two can differ: a part may answer true to IsShown while
// its instance is invisible.
bool Visible(const EditorInstance* instance)
{
    return (instance->mFlags & EditorInstance::kFlagVisible) != 0;
}

class RigblockDisplayTest : public ::testing::Test
{
protected:
    // A part with a display instance and an offset instance of the fake world.
    cEditorRigblock* Make(std::initializer_list<int> bits = {})
    {
        cEditorRigblock* part = mTree.Make(bits);
        mWorld.Attach(*part);
        part->mpOffsetInstance = mWorld.CreateInstance(0, 0, 2);
        return part;
    }

    // Declared before the tree so that it is destroyed after it: the parts point at instances of
    // this world.
    FakeEditorModelWorld mWorld;
    PartTestTree mTree;
};

TEST_F(RigblockDisplayTest, CodesByModeAndInputs)
{
    cEditorRigblock* part = Make();
    EditorInstance* display = part->mpModelInstance;
    EditorInstance* offset = part->mpOffsetInstance;
    // The applied copies start as the inputs do: nothing to apply unless forced.
    EXPECT_FALSE(part->ApplyDisplayState(0, false));
    // Still the value the instance was made with, which shows that the unforced call wrote
    // nothing.
    EXPECT_EQ(display->mDisplayCode, 0);
    EXPECT_TRUE(part->ApplyDisplayState(0, true));
    EXPECT_EQ(display->mDisplayCode, cEditorRigblock::kCodeNeither);

    struct Case
    {
        uint32_t mode;
        bool hovered, selected;
        uint8_t code;
    };
    // Hover and selection count only in mode 0: mode 2 with both set still gives kCodeMode2. Each
    // row differs from the one before it in mode or inputs, so the unforced call has something to
    // apply every time. Keep that when adding rows, or the call answers false.
    const Case cases[] = {
        {0, true, false, cEditorRigblock::kCodeHovered}, {0, false, true, cEditorRigblock::kCodeSelected},
        {1, false, false, cEditorRigblock::kCodeMode1},  {2, true, true, cEditorRigblock::kCodeMode2},
        {4, false, false, cEditorRigblock::kCodeMode4},  {5, false, true, cEditorRigblock::kCodeMode5},
    };
    for (const Case& c : cases)
    {
        part->mbHovered = c.hovered;
        part->mbSelected = c.selected;
        EXPECT_TRUE(part->ApplyDisplayState(c.mode, false));
        EXPECT_EQ(display->mDisplayCode, c.code) << c.mode;
        EXPECT_EQ(offset->mDisplayCode, c.code) << c.mode;
        EXPECT_TRUE(offset->mFlags & EditorInstance::kFlagHighlight);
    }
    // Hovered and selected in mode 0: the offset instance keeps its code.
    part->mbHovered = 1;
    part->mbSelected = 1;
    EXPECT_TRUE(part->ApplyDisplayState(0, false));
    EXPECT_EQ(display->mDisplayCode, cEditorRigblock::kCodeHoveredSelected);
    // This code is left over from the last row of the table. Reordering the rows changes what is
    // expected here and at the end of the test.
    EXPECT_EQ(offset->mDisplayCode, cEditorRigblock::kCodeMode5);
    // Mode 3 changes nothing but answers true.
    EXPECT_TRUE(part->ApplyDisplayState(3, false));
    // The mode went from 0 to 3, yet the code written for mode 0 stays. The answer true therefore
    // does not mean that the instance was changed.
    EXPECT_EQ(display->mDisplayCode, cEditorRigblock::kCodeHoveredSelected);
    // Neither in mode 0: the offset instance loses its highlight, keeps its code.
    part->mbHovered = 0;
    part->mbSelected = 0;
    EXPECT_TRUE(part->ApplyDisplayState(0, false));
    EXPECT_FALSE(offset->mFlags & EditorInstance::kFlagHighlight);
    EXPECT_EQ(offset->mDisplayCode, cEditorRigblock::kCodeMode5);
}

TEST_F(RigblockDisplayTest, HoverAndSelection)
{
    cEditorRigblock* hidden = Make({cEditorRigblock::kFlagHidden});
    // A hidden part refuses the hover and does not record it either, so nothing is left to apply
    // when it is shown again.
    EXPECT_FALSE(hidden->SetHovered(true, false));
    EXPECT_EQ(hidden->mbHovered, 0);

    cEditorRigblock* part = Make();
    part->mBlockInstanceId = 0x44;
    ASSERT_TRUE(part->SetHovered(true, false));
    // ASSERT, because the next lines read through the pointer.
    ASSERT_NE(part->mpHoverInstance, nullptr);
    // The third component tells the two colours apart: 1 for hover, 0 for the yellow of selection.
    EXPECT_EQ(part->mpHoverInstance->mColor[2], 1.0f);
    EXPECT_EQ(part->mpHoverInstance->mLayerMask, mWorld.TagMask(0x023008D4u));
    EXPECT_EQ(part->mpModelInstance->mDisplayCode, cEditorRigblock::kCodeHovered);
    // Asking for the state the part already has answers false.
    EXPECT_FALSE(part->SetHovered(true, false));
    // Kept because the part clears its own pointer when the hover ends. The use count read through
    // it shows that the part gave its reference back.
    EditorInstance* hover = part->mpHoverInstance;
    EXPECT_TRUE(part->SetHovered(false, false));
    EXPECT_EQ(part->mpHoverInstance, nullptr);
    EXPECT_EQ(hover->mUseCount, 0);

    // Selection makes the hover copy only in mode 3, in yellow.
    EXPECT_TRUE(part->SetSelected(true));
    EXPECT_EQ(part->mpHoverInstance, nullptr);
    EXPECT_FALSE(part->SetSelected(true));
    // Back to unselected, so that selecting again in mode 3 is a change and not a repeat that
    // answers false.
    part->SetSelected(false);
    // Written straight to the field, so no display state is applied here. SetSelected reads the
    // mode when it is called.
    part->mDisplayMode = 3;
    EXPECT_TRUE(part->SetSelected(true));
    ASSERT_NE(part->mpHoverInstance, nullptr);
    EXPECT_EQ(part->mpHoverInstance->mColor[1], 1.0f);
    EXPECT_EQ(part->mpHoverInstance->mColor[2], 0.0f);
    EXPECT_TRUE(part->SetSelected(false));
    EXPECT_EQ(part->mpHoverInstance, nullptr);
    // This switch stops the hover instance from being made even when MakeHoverInstance is called
    // directly.
    part->mbNoHoverInstance = 1;
    EXPECT_FALSE(part->MakeHoverInstance(1, 1, 1));
}

TEST_F(RigblockDisplayTest, HideAndShowTheInstances)
{
    cEditorRigblock* plain = Make();
    // Flag 5 keeps the offset instance visible while the part and its display instance are hidden.
    cEditorRigblock* keepsOffset = Make({5});
    for (cEditorRigblock* part : {plain, keepsOffset})
    {
        part->Hide(false, false);
        EXPECT_FALSE(part->IsShown());
        EXPECT_FALSE(Visible(part->mpModelInstance));
        EXPECT_TRUE(part->HasFlag(cEditorRigblock::kFlagChanged));
    }
    EXPECT_FALSE(Visible(plain->mpOffsetInstance));
    EXPECT_TRUE(Visible(keepsOffset->mpOffsetInstance));

    // With both flags set, Show marks the part as shown but leaves its display instance invisible.
    cEditorRigblock* skinless = Make({cEditorRigblock::kFlagOwnSkin, cEditorRigblock::kFlagSegment});
    skinless->Hide(false, false);
    skinless->Show(false, false);
    EXPECT_TRUE(skinless->IsShown());
    EXPECT_FALSE(Visible(skinless->mpModelInstance));
    plain->Show(false, false);
    EXPECT_TRUE(Visible(plain->mpModelInstance));
    EXPECT_TRUE(Visible(plain->mpOffsetInstance));
}

TEST_F(RigblockDisplayTest, BodyPartsHideWithTheirTwinOnly)
{
    cEditorRigblock* body = Make({cEditorRigblock::kFlagBody});
    cEditorRigblock* twin = Make({cEditorRigblock::kFlagBody});
    PartTestTree::Twin(body, twin);
    cEditorRigblock* child = Make({cEditorRigblock::kFlagAsymmetric});
    cEditorRigblock* twinChild = Make();
    body->AddChild(child);
    twin->AddChild(twinChild);
    // The twin goes along, but the children of both stay, even the one marked asymmetric. Outside
    // the body such a child would be hidden too.
    body->Hide(true, false);
    EXPECT_FALSE(body->IsShown());
    EXPECT_FALSE(twin->IsShown());
    EXPECT_TRUE(child->IsShown());
    EXPECT_TRUE(twinChild->IsShown());
}

TEST_F(RigblockDisplayTest, OutsideTheBodyAsymmetricChildrenGoWithTheirDescendants)
{
    cEditorRigblock* limb = Make();
    cEditorRigblock* asymmetric = Make({cEditorRigblock::kFlagAsymmetricInherited});
    // Carries no flag of its own: it is hidden because its parent is.
    cEditorRigblock* grandchild = Make();
    cEditorRigblock* plainChild = Make();
    limb->AddChild(asymmetric);
    asymmetric->AddChild(grandchild);
    limb->AddChild(plainChild);
    limb->Hide(false, false);
    EXPECT_FALSE(limb->IsShown());
    EXPECT_FALSE(asymmetric->IsShown());
    EXPECT_FALSE(grandchild->IsShown());
    EXPECT_TRUE(plainChild->IsShown());
    // Show does not undo all that Hide did: only the limb comes back, while the asymmetric child
    // and its descendant stay hidden.
    limb->Show(false, false);
    EXPECT_TRUE(limb->IsShown());
    EXPECT_FALSE(asymmetric->IsShown());
    EXPECT_FALSE(grandchild->IsShown());
}

TEST_F(RigblockDisplayTest, DrawModesAndInstanceFields)
{
    cEditorRigblock* part = Make();
    part->SetDrawMode(2); // without the property, mode 2 becomes 4
    EXPECT_EQ(part->mpModelInstance->mDrawMode, 4);
    // The bit 0x100 marks a draw mode that was set over the usual one. RestoreDrawMode clears it
    // again below.
    EXPECT_TRUE(part->mpModelInstance->mFlags & 0x100);
    part->mShadowMode = 7;
    part->SetFlag(47, true);
    // With flag 47 set, the part's shadow mode 7 is used in place of the 3 asked for. Passing true
    // as the second argument lets the 3 through.
    part->SetDrawModeUnlessFlag47(3, false);
    EXPECT_EQ(part->mpModelInstance->mDrawMode, 7);
    part->SetDrawModeUnlessFlag47(3, true);
    EXPECT_EQ(part->mpModelInstance->mDrawMode, 3);
    part->RestoreDrawMode();
    EXPECT_FALSE(part->mpModelInstance->mFlags & 0x100);

    part->SetInstanceFlag(63, true);
    // The mask has 64 bits, numbered 0 to 63, so 64 has to be ignored; shifting by it would be
    // undefined. Bit 63 in turn needs a 64-bit one to shift.
    part->SetInstanceFlag(64, true);
    EXPECT_EQ(part->mpModelInstance->mLayerMask, uint64_t(1) << 63);
    part->SetInstanceFlag(63, false);
    EXPECT_EQ(part->mpModelInstance->mLayerMask, 0u);
    const float red[3] = {1, 0, 0};
    part->SetInstanceColour(red);
    part->SetInstanceBrightness(0.5f);
    EXPECT_EQ(part->mpModelInstance->mColor[1], 0.0f);
    EXPECT_EQ(part->mpModelInstance->mBrightness, 0.5f);

    // Playing takes all three: active, not stopped, and the mode asked about. With mMode 2 the
    // question for mode 1 is answered false.
    part->mPreviewAnim.mbActive = 1;
    part->mPreviewAnim.mbStopped = 0;
    part->mPreviewAnim.mMode = 2;
    EXPECT_TRUE(part->IsPreviewPlaying(2));
    EXPECT_FALSE(part->IsPreviewPlaying(1));
    part->mPreviewAnim.mTime = 3.0f;
    // Stopping also sets the time back from 3 to 0, so no old position is left behind.
    part->StopPreview();
    EXPECT_FALSE(part->IsPreviewActive());
    EXPECT_EQ(part->mPreviewAnim.mTime, 0.0f);
}

TEST_F(RigblockDisplayTest, VisibilityAndTheTreeSettersApplyTheDisplayState)
{
    cEditorRigblock* part = Make();
    part->SetVisible(false, nullptr);
    // SetVisible works through the display mode, 1 for false and 0 for true, and applies it at
    // once. It is a different path from Hide and Show.
    EXPECT_EQ(part->mDisplayMode, 1u);
    EXPECT_EQ(part->mpModelInstance->mDisplayCode, cEditorRigblock::kCodeMode1);
    part->SetVisible(true, nullptr);
    EXPECT_EQ(part->mDisplayMode, 0u);
    EXPECT_EQ(part->mpModelInstance->mDisplayCode, cEditorRigblock::kCodeNeither);

    EXPECT_TRUE(part->SetSelectedTree(true));
    EXPECT_EQ(part->mpModelInstance->mDisplayCode, cEditorRigblock::kCodeSelected);
    EXPECT_FALSE(part->SetSelectedTree(true));
    EXPECT_TRUE(part->SetHoveredTree(true, false));
    // The selection made above still holds, so the hover gives the combined code and not
    // kCodeHovered.
    EXPECT_EQ(part->mpModelInstance->mDisplayCode, cEditorRigblock::kCodeHoveredSelected);
}

TEST_F(RigblockDisplayTest, RemovingAChildLetsItsAttachmentGo)
{
    cEditorRigblock* parent = Make();
    cEditorRigblock* child = Make();
    parent->AddChild(child);
    mWorld.PlaceTriangle(2, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    // The 2 is the number under which the triangle was placed, so the placing has to come first.
    ASSERT_TRUE(child->BindAttachment(2, 0));
    // The world owns the tracker, so it can still be read after the part has let it go.
    FakeTriangleTracker* tracker = mWorld.mTrackers.back().get();
    EXPECT_EQ(tracker->mRefCount, 1);
    parent->RemoveChild(child);
    EXPECT_EQ(tracker->mRefCount, 0);
    EXPECT_EQ(child->GetAttachmentTracker(), nullptr);
    // The attachment record itself stays with the child. Only its contents are reset: no part, and
    // -1 for no triangle.
    EXPECT_EQ(child->mpAttachment->mpPart, nullptr);
    EXPECT_EQ(child->mpAttachment->mTriangle, -1);
}

} // namespace

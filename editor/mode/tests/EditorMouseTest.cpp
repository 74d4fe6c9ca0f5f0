// Presses, releases and wheel notches of the editor mode.

#include "app/kernel/tests/FakePropertyManager.h"
#include "editor/mode/PaletteActivationMessage.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/tests/support/RecordingSaveServices.h"
#include "editor/mode/tests/support/ScriptedPickWorld.h"
#include "editor/mode/tests/support/StoredModelFactory.h"

#include "editor/model/EditorModel.h"
#include "editor/model/files/BinaryModelFile.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/files/XmlModelFile.h"
#include "editor/model/files/tests/ModelFileTestSupport.h"
#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/model/handles/EditorSizeHandle.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/tools/EditorTool.h"
#include "editor/tools/MovePartTool.h"
#include "editor/tools/PartBudget.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/tests/EditorUIFixture.h"

#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

using namespace editormodetest;
namespace K = EditorToolKinds;

struct Mouse : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        mode->mbRecordTools = true;
        mode->SetMainModelWorld(&scripted.world);
    }
    void TearDown() override
    {
        mode->ClearPointerState();
        mode->SetMainModelWorld(nullptr);
        for (cEditorRigblock* part : parts)
            for (cEditorRigblock* child : tEditorVector<cEditorRigblock*>(part->GetChildren()))
                part->RemoveChild(child);
        for (cEditorRigblock* part : parts)
            part->Release();
        EditorModeFixture::TearDown();
    }
    // The paint mode entered with the paint palette shown and its paint (paint id, first colour),
    // for a creature that bakes its textures on save or not, a part under the pointer at (5, 5)
    // and a frame run there; the part.
    cEditorRigblock* PaintModeOverAPart(uint32_t paintId, const float colour[3], bool bakesOnSave = false)
    {
        mode->SetCreatureInfo(new cEditorCreatureInfo);
        EXPECT_TRUE(manager->SetModeById(kEditorsModeId));
        mode->mSettings.mbBakeTexturesOnSave = bakesOnSave;
        cEditorRigblock* part = Part({});
        scripted.Add({EditorPickGroups::kParts}, part, 4);
        mode->SetSubMode(1, false);
        mode->mbPaintPaletteShown = 1;
        mode->mbHasPaint = true;
        mode->mPaint.mPaintId = paintId;
        std::copy(colour, colour + 3, mode->mPaint.mColor1);
        mode->OnMouseMove(5, 5, 0);
        mode->Update(0.016f, 0.016f);
        return part;
    }
    cEditorRigblock* Part(std::initializer_list<int> flags)
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        for (int flag : flags)
            part->SetFlag(flag, true);
        parts.push_back(part);
        return part;
    }
    ScriptedWorld scripted;
    std::vector<cEditorRigblock*> parts;
};

TEST_F(Mouse, APressOnAPartStartsItsToolAndASecondPressChangesNothing)
{
    mode->mSettings.mEnabledTools = {K::kMovePart};
    cEditorRigblock* part = Part({});
    scripted.Add({EditorPickGroups::kParts}, part, 4);
    mode->SetHoverPart(part, -1);
    EXPECT_TRUE(mode->OnMouseDown(kEditorButtonLeft, 5, 5, 0)); // the recorded tool swallows it
    ASSERT_EQ(mode->mToolRequests.size(), 1u);
    EXPECT_EQ(mode->mToolRequests[0].mKind, K::kMovePart);
    EXPECT_EQ(mode->mToolRequests[0].mpPart, part);
    EXPECT_FLOAT_EQ(mode->mToolRequests[0].mY, -6.0f); // the hit at y = -6, the part at the origin
    cEditorTool* tool = mode->GetCurrentTool();
    EXPECT_TRUE(mode->OnMouseDown(kEditorButtonLeft, 9, 9, 0));
    EXPECT_EQ(mode->GetCurrentTool(), tool);
    EXPECT_EQ(mode->mToolRequests.size(), 1u);
}

TEST_F(Mouse, AReleasePushesAnUndoStepOnlyWhenTheModelMirrors)
{
    mode->SetCreatureInfo(new cEditorCreatureInfo);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    ASSERT_NE(mode->GetModel(), nullptr);
    mode->mSettings.mEnabledTools = {K::kMovePart};
    cEditorRigblock* part = Part({});
    scripted.Add({EditorPickGroups::kParts}, part, 4);
    for (bool mirrors : {true, false})
    {
        mode->GetModel()->SetMirrorEdits(mirrors ? 1 : 0);
        mode->SetHoverPart(part, -1);
        const size_t before = mode->GetUndoCount();
        mode->OnMouseDown(kEditorButtonLeft, 5, 5, 0);
        ASSERT_NE(mode->GetCurrentTool(), nullptr);
        mode->OnMouseUp(kEditorButtonLeft, 5, 5, 0);
        EXPECT_EQ(mode->GetCurrentTool(), nullptr);
        EXPECT_EQ(mode->GetUndoCount(), before + (mirrors ? 1 : 0)) << mirrors;
        // The release picks again: the part is under the pointer.
        EXPECT_EQ(mode->GetHoverPart(), part);
    }
}

TEST_F(Mouse, AReleaseOfAMovedPartPlaysThePlacedSound)
{
    mode->SetCreatureInfo(new cEditorCreatureInfo);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->mbRecordTools = false; // the real move tool
    mode->mSettings.mEnabledTools = {K::kMovePart};
    cEditorRigblock* part = Part({});
    scripted.Add({EditorPickGroups::kParts}, part, 4);
    for (bool moved : {false, true})
    {
        mode->mSounds.clear();
        mode->SetHoverPart(part, -1);
        mode->OnMouseDown(kEditorButtonLeft, 5, 5, 0);
        cEditorTool* tool = mode->GetCurrentTool();
        ASSERT_NE(dynamic_cast<cMovePartTool*>(tool), nullptr);
        if (moved)
            tool->MouseMove(9.0f, 5.0f, 0);
        mode->OnMouseUp(kEditorButtonLeft, 9, 5, 0);
        EXPECT_EQ(std::count(mode->mSounds.begin(), mode->mSounds.end(), 0x3BBDCCCAu), moved ? 1 : 0) << moved;
    }
}

TEST_F(Mouse, ACopyPressDragsACopyOfThePart)
{
    mode->SetCreatureInfo(new cEditorCreatureInfo);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    cEditorModel* model = mode->GetModel();
    model->SetMirrorEdits(0);
    mode->mSettings.mEnabledTools = {K::kMovePart};
    cEditorRigblock* part = Part({});
    cEditorRigblock* child = Part({});
    part->AddChild(child);
    model->AddRigblock(part);
    model->AddRigblock(child);
    scripted.Add({EditorPickGroups::kParts}, part, 4);
    mode->SetHoverPart(part, -1);
    mode->mbCopyPress = 1;
    for (int32_t counter = 0; counter < 6; ++counter)
        mode->GetBudget()->SetCount(counter, 100); // room for the copy

    mode->OnMouseDown(kEditorButtonLeft, 5, 5, 0);
    ASSERT_EQ(mode->mToolRequests.size(), 1u);
    cEditorRigblock* copy = mode->mToolRequests[0].mpPart;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, part);
    EXPECT_EQ(mode->GetCurrentPart(), copy);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetChildren().size(), 1u); // the child came along
    EXPECT_EQ(model->GetRigblockCount(), 4);   // the copy and its child joined the model
    mode->OnMouseUp(kEditorButtonLeft, 5, 5, 0);
    mode->mbCopyPress = 0;
}

TEST_F(Mouse, AWheelNotchOverALimbsSizeHandleMovesItsMuscleScale)
{
    // A segment at the root of its chain keeps its own limits [0.5, 2].
    cEditorRigblock* segment = Part({cEditorRigblock::kFlagSegment});
    cEditorRigblock* end = Part({cEditorRigblock::kFlagChainMember, 45});
    segment->AddChild(end);
    auto* handle = new cEditorSizeHandle;
    handle->AddRef();
    handle->mpPart = segment;
    const struct
    {
        int32_t delta;
        float scale;
    } cases[] = {{120, 1.05f}, {-240, 0.9f}, {120 * 40, 2.0f}};
    for (const auto& c : cases)
    {
        segment->mBaseMuscleScale = 1;
        EXPECT_TRUE(mode->OnMouseWheelPart(nullptr, handle, c.delta));
        EXPECT_NEAR(segment->GetBaseMuscleScale(), c.scale, 1e-5f) << c.delta;
    }
    // Another kind of handle does nothing.
    auto* knob = new cEditorDeformHandle;
    knob->AddRef();
    knob->mpPart = segment;
    segment->mBaseMuscleScale = 1;
    EXPECT_FALSE(mode->OnMouseWheelPart(nullptr, knob, 120));
    EXPECT_EQ(segment->GetBaseMuscleScale(), 1.0f);
    knob->Release();
    handle->Release();
}

// The pointer over a part's deform knob picks it, holding it in its active state; leaving it
// lets it go, and the knob keeps the weight it had (it went to 0 when the active state kept no
// weight to go back to).
TEST_F(Mouse, APointerPassingOverAKnobLeavesItsWeight)
{
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    FakeEditorModelWorld partWorld;
    cEditorRigblock* part = Part({});
    partWorld.Attach(*part);
    auto* knob = new cEditorDeformHandle;
    knob->AddRef();
    knob->mpPart = part;
    knob->mWeight = 0.6f;
    part->mDeformHandles.push_back(knob);
    // A frame over nothing first, then one over the knob.
    mode->OnMouseMove(4, 5, 0);
    mode->Update(0.016f, 0.016f);
    scripted.Add({EditorPickGroups::kHandles}, knob, 4);
    mode->OnMouseMove(5, 5, 0);
    mode->Update(0.016f, 0.016f);
    ASSERT_EQ(mode->GetPickedHandle(), knob);
    scripted.objects.clear();
    mode->OnMouseMove(6, 5, 0);
    mode->Update(0.016f, 0.016f);
    EXPECT_EQ(mode->GetPickedHandle(), nullptr);
    EXPECT_FLOAT_EQ(knob->mWeight, 0.6f);
    // The part goes before the world that made its instance.
    mode->ClearPointerState();
    parts.erase(std::find(parts.begin(), parts.end(), part));
    part->Release();
}

TEST_F(Mouse, ReleasingAStillClickOnEmptySpaceDeselects)
{
    cEditorRigblock* part = Part({});
    mode->SetSelectedPart(part, true);
    ASSERT_EQ(mode->GetSelectedPart(), part);
    EXPECT_FALSE(mode->OnMouseDown(kEditorButtonLeft, 5, 5, 0));
    EXPECT_TRUE(mode->IsStillClick());
    EXPECT_FALSE(mode->OnMouseUp(kEditorButtonLeft, 5, 5, 0));
    EXPECT_EQ(mode->GetSelectedPart(), nullptr);
    // A release of a button that was not held does nothing.
    mode->SetSelectedPart(part, true);
    EXPECT_FALSE(mode->OnMouseUp(kEditorButtonLeft, 5, 5, 0));
    EXPECT_EQ(mode->GetSelectedPart(), part);
}

TEST_F(Mouse, AWheelNotchResizesTheHoverPart)
{
    mode->SetCreatureInfo(new cEditorCreatureInfo);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    cEditorRigblock* part = Part({});
    mode->SetHoverPart(part, -1);
    EXPECT_TRUE(mode->OnMouseWheel(120, 3, 4, 0));
    EXPECT_NEAR(part->mScale, 1.0778800783f, 1e-5f); // e^(0.75 * 0.1)
    EXPECT_TRUE(mode->IsWheelGestureOpen());
    EXPECT_EQ(mode->GetUsageFlag(2), 1);
    // Further notches of the open gesture go to the same part, downwards as well.
    EXPECT_TRUE(mode->OnMouseWheel(-240, 3, 4, 0));
    EXPECT_NEAR(part->mScale, 1.0778800783f * 0.8607079764f, 1e-5f); // e^(-0.15)
    const size_t before = mode->GetUndoCount();
    mode->EndWheelGesture();
    EXPECT_EQ(mode->GetUndoCount(), before + 1);
    // With the first modifier bit the wheel is not the mode's.
    EXPECT_FALSE(mode->OnMouseWheel(120, 3, 4, 0x1));
}

TEST_F(Mouse, TheSpineWheelNeedsItsToolAndSpreadsADecayingShare)
{
    cEditorRigblock* vertebra = Part({7});
    EXPECT_FALSE(mode->OnMouseWheelPart(vertebra, nullptr, 120));
    mode->mSettings.mEnabledTools = {0x7AD67439u};
    EXPECT_TRUE(mode->OnMouseWheelPart(vertebra, nullptr, 120));
    EXPECT_NEAR(vertebra->mScale, 1.05f, 1e-6f); // half of the notch's 0.1

    struct Case
    {
        float mDistance, mRadius;
        bool mbGrowing, mbLarger;
        float mCap, mShare;
    };
    const Case cases[] = {
        {0.0f, 1.0f, true, true, 0.7f, 0.7f},     // capped at the first step
        {0.1f, 1.0f, true, true, 0.49f, 0.49f},   // 0.93 capped at the second
        {0.5f, 1.0f, true, true, 0.7f, 0.65f},    // 1 - 0.35
        {0.5f, 1.0f, true, false, 0.7f, 0.26f},   // against the size order: 0.4 of 0.65
        {2.0f, 1.0f, false, false, 1.0f, 0.15f},  // 0.3 r / d beyond the radius
        {4.0f, 1.0f, true, true, 1.0f, 0.075f},   // below 0.1: the spreading stops
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EditorWheelShare(c.mDistance, c.mRadius, c.mbGrowing, c.mbLarger, c.mCap), c.mShare, 1e-6f)
            << c.mDistance << " " << c.mCap;
}

} // namespace

namespace {

TEST_F(Mouse, TheFrameHoversThePartUnderThePointerAndEndsAStaleWheelGesture)
{
    mode->SetCreatureInfo(new cEditorCreatureInfo);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    cEditorRigblock* part = Part({});
    scripted.Add({EditorPickGroups::kParts}, part, 4);
    mode->OnMouseMove(5, 5, 0);
    mode->Update(0.016f, 0.016f);
    EXPECT_EQ(mode->GetHoverPart(), part);
    scripted.objects.clear();
    mode->Update(0.016f, 0.016f);
    EXPECT_EQ(mode->GetHoverPart(), nullptr);

    // A wheel gesture ends after its time limit (0.3 s) or a move beyond 10 pixels.
    mode->BeginWheelGesture(5, 5, part, nullptr);
    mode->UpdateHover(5, 5, 0, 200);
    EXPECT_TRUE(mode->IsWheelGestureOpen());
    mode->UpdateHover(5, 5, 0, 100);
    EXPECT_FALSE(mode->IsWheelGestureOpen());
    mode->BeginWheelGesture(5, 5, part, nullptr);
    mode->UpdateHover(11, 13, 0, 10); // exactly 10 pixels away
    EXPECT_TRUE(mode->IsWheelGestureOpen());
    mode->UpdateHover(11, 14, 0, 10);
    EXPECT_FALSE(mode->IsWheelGestureOpen());
}

} // namespace

namespace {

TEST_F(Mouse, APaintClickPaintsTheHighlightedPartsAtTheSlotAndShiftPaintsSlotMinusOne)
{
    mode->SetCreatureInfo(new cEditorCreatureInfo);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->GetModel()->SetMirrorEdits(1);
    cEditorRigblock* part = Part({});
    cEditorRigblock* twin = Part({});
    part->SetTwin(twin);
    mode->SetSubMode(1, false);
    mode->mbPaintPaletteShown = 1;
    mode->SetPaintShortcuts(true);
    mode->mbHasPaint = true;
    mode->mPaint.mPaintId = 77;
    mode->SetHoverSlot(2);
    struct Case
    {
        bool mbShift;
        int32_t mSlot;
    };
    for (const Case& c : {Case{false, 2}, Case{true, -1}})
    {
        if (c.mbShift)
            mode->OnKeyDown(16, 1);
        mode->SetHoverPart(part, 2);
        mode->UpdateHighlightedParts();
        EXPECT_EQ(mode->GetHighlightedParts(), (std::vector<cEditorRigblock*>{part, twin}));
        EXPECT_EQ(mode->GetPaintSlot(), c.mSlot);
        const size_t before = mode->GetUndoCount();
        EXPECT_FALSE(mode->OnMouseDown(kEditorButtonLeft, 5, 5, 0));
        mode->OnMouseUp(kEditorButtonLeft, 5, 5, 0);
        for (cEditorRigblock* painted : {part, twin})
        {
            RigblockPaint paint;
            ASSERT_TRUE(painted->GetPaint(paint, c.mSlot));
            EXPECT_EQ(paint.mPaintId, 77u);
        }
        EXPECT_EQ(mode->GetUndoCount(), before + 1);
    }
    mode->OnKeyUp(16, 0);
    mode->ClearPointerState();
    part->SetTwin(nullptr);
}

} // namespace

namespace {

TEST_F(Mouse, TheWheelFindsASpinePartUnderThePointerWithItsTool)
{
    cEditorRigblock* vertebra = Part({7});
    scripted.Add({EditorPickGroups::kParts}, vertebra, 4);
    EXPECT_FALSE(mode->OnMouseWheel(120, 5, 5, 0));
    mode->mSettings.mEnabledTools = {0x7AD67439u};
    EXPECT_TRUE(mode->OnMouseWheel(120, 5, 5, 0));
    EXPECT_EQ(mode->GetHoverPart(), vertebra);
    EXPECT_NEAR(vertebra->mScale, 1.05f, 1e-6f);
    EXPECT_TRUE(mode->IsWheelGestureOpen());
}

} // namespace

namespace {

TEST_F(Mouse, TheAsymmetryBreakStepsToTheJointAndLeavesTheTwinsAlone)
{
    mode->SetCreatureInfo(new cEditorCreatureInfo);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->GetModel()->SetMirrorEdits(1);
    cEditorRigblock* joint = Part({60});
    cEditorRigblock* end = Part({60, 44});
    cEditorRigblock* below = Part({});
    cEditorRigblock* twin = Part({60});
    joint->AddChild(end);
    end->AddChild(below);
    joint->SetTwin(twin);
    mode->BreakSymmetryForWheel(end);
    for (cEditorRigblock* part : {joint, end, below, twin})
        EXPECT_TRUE(part->HasFlag(57));
    EXPECT_EQ(joint->GetTwin(), nullptr);
    EXPECT_EQ(twin->GetTwin(), nullptr);
    // A part without flag bit 60 keeps its symmetry.
    cEditorRigblock* plain = Part({});
    mode->BreakSymmetryForWheel(plain);
    EXPECT_FALSE(plain->HasFlag(57));
}

} // namespace

namespace {

// Over a part in the paint mode, with the paint palette shown, the frame marks the pointer as
// painting, so a left press paints the part under it with the palette's paint.
TEST_F(Mouse, AFrameOverAPartInThePaintModeLetsAPressPaintItWithThePalettesPaint)
{
    const float red[3] = {1, 0, 0};
    cEditorRigblock* part = PaintModeOverAPart(91, red);
    ASSERT_EQ(mode->GetHoverPart(), part);
    EXPECT_EQ(mode->GetCursorFlags() & 0x1u, 0x1u);
    const size_t before = mode->GetUndoCount();
    EXPECT_FALSE(mode->OnMouseDown(kEditorButtonLeft, 5, 5, 0));
    mode->OnMouseUp(kEditorButtonLeft, 5, 5, 0);
    RigblockPaint paint;
    ASSERT_TRUE(part->GetPaint(paint, mode->GetPaintSlot()));
    EXPECT_EQ(paint.mPaintId, 91u);
    EXPECT_EQ(paint.mColor1[0], 1.0f);
    EXPECT_EQ(paint.mColor1[1], 0.0f);
    EXPECT_EQ(mode->GetUndoCount(), before + 1);

    // Without the paint palette shown the pointer does not paint.
    mode->mbPaintPaletteShown = 0;
    mode->OnMouseMove(6, 6, 0);
    mode->Update(0.016f, 0.016f);
    EXPECT_EQ(mode->GetCursorFlags() & 0x1u, 0u);
    mode->ClearPointerState();
}

// A creature that bakes its textures on save (the game's creatures) is painted whole: in the
// paint mode the frame over a part picks no part and leaves the pointer not painting, so a press
// there paints nothing and pushes no undo step.
TEST_F(Mouse, ACreatureThatBakesOnSaveTakesNoPartUnderThePointerAndAPressPaintsNothing)
{
    const float blue[3] = {0, 0, 1};
    cEditorRigblock* part = PaintModeOverAPart(92, blue, true);
    EXPECT_EQ(mode->GetHoverPart(), nullptr);
    EXPECT_EQ(mode->GetCursorFlags() & 0x1u, 0u);
    const size_t before = mode->GetUndoCount();
    EXPECT_FALSE(mode->OnMouseDown(kEditorButtonLeft, 5, 5, 0));
    mode->OnMouseUp(kEditorButtonLeft, 5, 5, 0);
    RigblockPaint paint;
    EXPECT_FALSE(part->GetPaint(paint, mode->GetPaintSlot()) && paint.mPaintId == 92u) << "the part was painted";
    EXPECT_EQ(mode->GetUndoCount(), before);
    mode->ClearPointerState();
}

// A pick of the paint palette's picker 1 or 2 is the creature's first or second skin colour,
// an undo step each; undone, the colour before comes back; nothing outside the paint mode.
TEST_F(Mouse, APaintPickerColourIsTheCreaturesSkinColourOfThatPickerAndIsUndone)
{
    mode->SetCreatureInfo(new cEditorCreatureInfo);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->mbRealSnapshots = true;
    cEditorModel* model = mode->GetModel();
    model->SetSkinColor(0, 0.55f, 0.4f, 0.25f);
    model->SetSkinColor(1, 0.9f, 0.85f, 0.7f);
    EXPECT_FALSE(mode->PaintSkinColourFromPicker(1, 0xFFFF0000u)); // build mode
    EXPECT_EQ(mode->GetModel()->GetSkinColor(0), (ModelColor{0.55f, 0.4f, 0.25f}));

    mode->SetSubMode(1, false);
    mode->PushUndo(false, nullptr);
    const size_t before = mode->GetUndoCount();
    EXPECT_FALSE(mode->PaintSkinColourFromPicker(3, 0xFFFF0000u));
    EXPECT_TRUE(mode->PaintSkinColourFromPicker(1, 0xFFFF0000u));
    EXPECT_EQ(mode->GetModel()->GetSkinColor(0), (ModelColor{1, 0, 0}));
    EXPECT_EQ(mode->GetModel()->GetSkinColor(1), (ModelColor{0.9f, 0.85f, 0.7f}));
    EXPECT_TRUE(mode->PaintSkinColourFromPicker(2, 0xFF0033FFu)); // 0x33 = 51 = 0.2 x 255
    EXPECT_EQ(mode->GetModel()->GetSkinColor(1), (ModelColor{0, 0.2f, 1}));
    EXPECT_EQ(mode->GetUndoCount(), before + 2);

    mode->Undo(false, true);
    EXPECT_EQ(mode->GetModel()->GetSkinColor(0), (ModelColor{1, 0, 0}));
    EXPECT_EQ(mode->GetModel()->GetSkinColor(1), (ModelColor{0.9f, 0.85f, 0.7f}));
    mode->Undo(false, true);
    EXPECT_EQ(mode->GetModel()->GetSkinColor(0), (ModelColor{0.55f, 0.4f, 0.25f}));
}

} // namespace

namespace {

// A paint item dropped on the model (the activation record's value 0xECCC3657) paints by the
// item's kind: a whole paint gives the model's three skin slots its list's colours and its
// slots' paints (an undo step, which undone brings the colours before back); a part's paint of
// two colours only sounds, painting nothing.
TEST_F(Mouse, AWholePaintDroppedOnTheModelIsItsSkinAndAPartsPaintOnlySounds)
{
    KernelTest::FakePropertyManager lists;
    constexpr uint32_t kPaintGroup = 0x406A0200u;
    KernelTest::Held<cPropertyList> whole, twoColours;
    whole->SetResourceKey({0x4A0B4001u, 0x00B1B104u, kPaintGroup});
    EditorUITest::SetKey(whole.get(), 0x02196AD5u, {0xDEE3D8A8u, 0, 0});
    const float colours[9] = {0.8f, 0.1f, 0.05f, 1, 0.8f, 0.2f, 1, 1, 1};
    cPropertyList::SetArrayVector3(whole.get(), 0xB0E066A8u, 3, colours);
    const Zo::ResourceKey paints[3] = {{0, 0, 0}, {0x2Au, 0, kPaintGroup}, {0, 0, 0}};
    cPropertyList::SetArrayKey(whole.get(), 0xB0E066A7u, 3, paints);
    lists.Add(whole.get());
    twoColours->SetResourceKey({0x2E4F6A81u, 0x00B1B104u, kPaintGroup});
    EditorUITest::SetKey(twoColours.get(), 0x02196AD5u, {0xBD110A25u, 0, 0});
    lists.Add(twoColours.get());

    mode->SetCreatureInfo(new cEditorCreatureInfo);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->mbRealSnapshots = true;
    mode->SetSubMode(1, false);
    cEditorModel* model = mode->GetModel();
    ASSERT_NE(model, nullptr);
    model->SetSkinColor(0, 1, 0, 0);
    model->SetSkinColor(1, 0, 0, 1);
    mode->PushUndo(false, nullptr); // the colours before, as a step
    auto drop = [this](uint32_t instance) {
        auto* item = new cPaletteItemRecord;
        item->AddRef();
        item->Init({instance, 0x00B1B104u, kPaintGroup}, nullptr);
        auto* message = new cPaletteActivationMessage(int32_t(0xECCC3657u), Zo::ResourceKey{}, item);
        message->AddRef();
        const bool answer = mode->HandleMessage(kMsgPaletteItemActivated, message);
        message->Release();
        item->Release();
        return answer;
    };

    const size_t before = mode->GetUndoCount();
    EXPECT_TRUE(drop(0x2E4F6A81u));
    EXPECT_EQ(mode->GetUndoCount(), before) << "a part's paint paints nothing on the model";
    EXPECT_EQ(model->GetSkinColor(0).r, 1.0f);
    EXPECT_EQ(model->GetSkinColor(1).b, 1.0f);

    EXPECT_TRUE(drop(0x4A0B4001u));
    EXPECT_EQ(mode->GetUndoCount(), before + 1);
    const float expected[3][3] = {{0.8f, 0.1f, 0.05f}, {1, 0.8f, 0.2f}, {1, 1, 1}};
    for (int i = 0; i < 3; ++i)
    {
        const ModelColor colour = model->GetSkinColor(i);
        EXPECT_EQ(colour.r, expected[i][0]) << i;
        EXPECT_EQ(colour.g, expected[i][1]) << i;
        EXPECT_EQ(colour.b, expected[i][2]) << i;
    }
    EXPECT_EQ(model->GetSkinEffect(1), 0x2Au);
    EXPECT_EQ(model->GetSkinEffect(0), 0u) << "a slot without a paint keeps its own";

    mode->Undo(false, true);
    EXPECT_EQ(mode->GetModel()->GetSkinColor(0), (ModelColor{1, 0, 0}));
    EXPECT_EQ(mode->GetModel()->GetSkinColor(1), (ModelColor{0, 0, 1}));

    // The slots' colours as a colour array, as the default data's paints give them.
    const float slate[6] = {0.3f, 0.35f, 0.45f, 1, 1, 1};
    ZoVariant array;
    array.Assign(kVariantTypeColorRGB, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, slate, 12, 2);
    whole->SetProperty(0xB0E066A8u, array);
    EXPECT_TRUE(drop(0x4A0B4001u));
    EXPECT_EQ(mode->GetModel()->GetSkinColor(0), (ModelColor{0.3f, 0.35f, 0.45f}));
    EXPECT_EQ(mode->GetModel()->GetSkinColor(1), (ModelColor{1, 1, 1}));
}

// A palette item dropped on the model in the paint mode, as the paint cell's drag sends it: the
// drop's message with the item of that key.
bool DropPaletteItem(cTestEditorMode* mode, const Zo::ResourceKey& key)
{
    auto* item = new cPaletteItemRecord;
    item->AddRef();
    item->Init(key, nullptr);
    auto* message = new cPaletteActivationMessage(int32_t(0xECCC3657u), Zo::ResourceKey{}, item);
    message->AddRef();
    const bool answer = mode->HandleMessage(kMsgPaletteItemActivated, message);
    message->Release();
    item->Release();
    return answer;
}

// A paint template item names a creature (its item type a model type, so its kind is 0x674AB27):
// dropped on the model it makes a template of that creature's paint for the edited creature's
// type, whose id is the FNV-1 hash of the creature's name ("Ember Newt": 0x8247708C, by a small
// script), gives the edited creature its three skin slots, is kept as the current template with
// the edited creature, and is one undo step; its two sounds play. An item whose model does not
// load changes nothing.
TEST_F(Mouse, APaintTemplateDroppedOnTheModelGivesItTheTemplateCreaturesSkinSlots)
{
    mode->SetCreatureInfo(new cEditorCreatureInfo);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->mbRealSnapshots = true;
    mode->SetSubMode(1, false);
    cEditorModel* model = mode->GetModel();
    ASSERT_NE(model, nullptr);
    model->mModelType = ModelType::kTribeCreature;
    model->SetSkinColor(0, 1, 0, 0);
    mode->PushUndo(false, nullptr);
    const size_t before = mode->GetUndoCount();
    const Zo::ResourceKey templateKey{0x4A0B5001u, ModelKind::kCreature, 0x40626200u};

    // Nothing loads: nothing changes, no sound.
    mode->mSounds.clear();
    EXPECT_TRUE(DropPaletteItem(mode, templateKey));
    EXPECT_EQ(mode->GetUndoCount(), before);
    EXPECT_EQ(mode->GetPaintTemplate(), nullptr);
    EXPECT_TRUE(mode->mSounds.empty());

    auto* source = new cEditorModel;
    source->AddRef();
    source->mModelType = ModelType::kAnimalCreature;
    source->SetName(u"Ember Newt");
    const float colours[3][3] = {{0.8f, 0.1f, 0.05f}, {1, 0.8f, 0.2f}, {0.25f, 0.5f, 0.75f}};
    for (int i = 0; i < 3; ++i)
    {
        source->SetSkinColor(i, colours[i][0], colours[i][1], colours[i][2]);
        source->SetSkinEffect(i, 0x60u + uint32_t(i));
    }
    mode->mpLoadable = source;
    EXPECT_TRUE(DropPaletteItem(mode, templateKey));
    ASSERT_FALSE(mode->mLoadedKeys.empty());
    EXPECT_EQ(mode->mLoadedKeys.back(), templateKey);
    EXPECT_EQ(mode->GetUndoCount(), before + 1);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(model->GetSkinColor(i), (ModelColor{colours[i][0], colours[i][1], colours[i][2]})) << i;
        EXPECT_EQ(model->GetSkinEffect(i), 0x60u + uint32_t(i)) << i;
    }
    cPaintTemplate* made = mode->GetPaintTemplate();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetId(), 0x8247708Cu);
    EXPECT_EQ(made->GetModelType(), ModelType::kTribeCreature);
    EXPECT_EQ(made->GetModel(), model);
    EXPECT_EQ(mode->mSounds, (std::vector<uint32_t>{0xB6DA7093u, 0x401B14C3u}));

    mode->Undo(false, true);
    EXPECT_EQ(mode->GetModel()->GetSkinColor(0), (ModelColor{1, 0, 0}));
    mode->mpLoadable = nullptr;
    source->Release();
}

// A colour item dropped on the model: its colour goes into the current template's first slot
// (the palette keeps no current slot; -1 names the first) and onto the creature's first skin
// colour, one undo step, with the template's two sounds; without a current template one is made
// from the creature's own paint. A colour item without a colour does nothing.
TEST_F(Mouse, AColourDroppedOnTheModelIsTheCurrentTemplatesAndTheCreaturesFirstSlotColour)
{
    KernelTest::FakePropertyManager lists;
    constexpr uint32_t kPaintGroup = 0x406A0200u;
    KernelTest::Held<cPropertyList> colour, bare;
    colour->SetResourceKey({0x4A0B6001u, 0x00B1B104u, kPaintGroup});
    EditorUITest::SetKey(colour.get(), 0x02196AD5u, {0x17D37D90u, 0, 0});
    float teal[3] = {0.1f, 0.6f, 0.55f};
    ZoVariant tealValue;
    tealValue.Assign(kVariantTypeColorRGB, 0, teal, sizeof teal, 1);
    colour->SetProperty(0x921A7B98u, tealValue);
    lists.Add(colour.get());
    bare->SetResourceKey({0x4A0B6002u, 0x00B1B104u, kPaintGroup});
    EditorUITest::SetKey(bare.get(), 0x02196AD5u, {0x17D37D90u, 0, 0});
    lists.Add(bare.get());

    mode->SetCreatureInfo(new cEditorCreatureInfo);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->mbRealSnapshots = true;
    mode->SetSubMode(1, false);
    cEditorModel* model = mode->GetModel();
    ASSERT_NE(model, nullptr);
    model->mModelType = ModelType::kTribeCreature;
    model->SetSkinColor(1, 0, 0, 1);
    mode->PushUndo(false, nullptr);
    const size_t before = mode->GetUndoCount();

    mode->mSounds.clear();
    EXPECT_TRUE(DropPaletteItem(mode, {0x4A0B6002u, 0x00B1B104u, kPaintGroup}));
    EXPECT_EQ(mode->GetUndoCount(), before);
    EXPECT_TRUE(mode->mSounds.empty());

    EXPECT_TRUE(DropPaletteItem(mode, {0x4A0B6001u, 0x00B1B104u, kPaintGroup}));
    EXPECT_EQ(mode->GetUndoCount(), before + 1);
    EXPECT_EQ(model->GetSkinColor(0), (ModelColor{0.1f, 0.6f, 0.55f}));
    EXPECT_EQ(model->GetSkinColor(1), (ModelColor{0, 0, 1})) << "the other slots keep theirs";
    cPaintTemplate* current = mode->GetPaintTemplate();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetModel(), model);
    EXPECT_EQ(current->GetSlot(0).mColour[1], 0.6f);
    EXPECT_EQ(current->GetSlot(1).mColour[2], 1.0f) << "made from the creature's own paint";
    EXPECT_EQ(mode->mSounds, (std::vector<uint32_t>{0xB6DA7093u, 0x401B14C3u}));
}

// A paint picker's default choice (the picked paint's own colour) with a paint template item
// picked last in the paint palette: the template, made anew from the item's creature for the
// edited creature's type, gives the creature the picker's slot (its second for picker 2) and is
// the current template, one undo step. Another choice paints the skin colour of the picker, and
// the current template's slot takes it too; a default choice without a template item picked is
// such a choice.
TEST_F(Mouse, APaintPickersDefaultChoiceGivesThePickedTemplatesSlotAndAnotherChoiceItsColour)
{
    mode->SetCreatureInfo(new cEditorCreatureInfo);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->mbRealSnapshots = true;
    mode->mbRealTemplateColour = true;
    mode->SetSubMode(1, false);
    cEditorModel* model = mode->GetModel();
    ASSERT_NE(model, nullptr);
    model->mModelType = ModelType::kTribeCreature;
    for (int i = 0; i < 3; ++i)
        model->SetSkinColor(i, 1, 1, 1);
    mode->PushUndo(false, nullptr);
    const size_t before = mode->GetUndoCount();

    // No item picked: the default choice is the colour sent, 0xFF336699 = (0.2, 0.4, 0.6).
    EXPECT_TRUE(mode->PickPaintColour(2, 0xFF336699u, true));
    EXPECT_EQ(model->GetSkinColor(1), (ModelColor{0.2f, 0.4f, 0.6f}));
    ASSERT_NE(mode->GetPaintTemplate(), nullptr);
    EXPECT_EQ(mode->GetPaintTemplate()->GetSlot(1).mColour[1], 0.4f);
    EXPECT_EQ(mode->GetUndoCount(), before + 1);

    auto* source = new cEditorModel;
    source->AddRef();
    source->mModelType = ModelType::kAnimalCreature;
    source->SetName(u"Ember Newt");
    const float colours[3][3] = {{0.8f, 0.1f, 0.05f}, {1, 0.8f, 0.2f}, {0.25f, 0.5f, 0.75f}};
    for (int i = 0; i < 3; ++i)
        source->SetSkinColor(i, colours[i][0], colours[i][1], colours[i][2]);
    mode->mpLoadable = source;
    auto* item = new cPaletteItemRecord;
    item->AddRef();
    const Zo::ResourceKey templateKey{0x4A0B5001u, ModelKind::kCreature, 0x40626200u};
    item->Init(templateKey, nullptr);
    mode->mpPickedPaintItem = item;

    EXPECT_TRUE(mode->PickPaintColour(2, 0xFF000000u, true));
    ASSERT_FALSE(mode->mLoadedKeys.empty());
    EXPECT_EQ(mode->mLoadedKeys.back(), templateKey);
    EXPECT_EQ(model->GetSkinColor(1), (ModelColor{1, 0.8f, 0.2f})) << "the template's second slot";
    EXPECT_EQ(model->GetSkinColor(0), (ModelColor{1, 1, 1})) << "only the picker's slot";
    EXPECT_EQ(model->GetSkinColor(2), (ModelColor{1, 1, 1}));
    cPaintTemplate* made = mode->GetPaintTemplate();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetId(), 0x8247708Cu);
    EXPECT_EQ(made->GetModel(), model);
    EXPECT_EQ(mode->GetUndoCount(), before + 2);

    // Another choice: the picker's skin colour, taken by the current template's slot.
    EXPECT_TRUE(mode->PickPaintColour(1, 0xFFFF0000u, false));
    EXPECT_EQ(model->GetSkinColor(0), (ModelColor{1, 0, 0}));
    EXPECT_EQ(mode->GetPaintTemplate(), made);
    EXPECT_EQ(made->GetSlot(0).mColour[1], 0.0f);
    EXPECT_EQ(mode->GetUndoCount(), before + 3);
    EXPECT_FALSE(mode->PickPaintColour(3, 0xFFFF0000u, true));

    mode->Undo(false, true);
    EXPECT_EQ(mode->GetModel()->GetSkinColor(0), (ModelColor{1, 1, 1}));
    EXPECT_EQ(mode->GetModel()->GetSkinColor(1), (ModelColor{1, 0.8f, 0.2f}));
    mode->mpPickedPaintItem = nullptr;
    item->Release();
    mode->mpLoadable = nullptr;
    source->Release();
}

// A drop that paints the model bakes the live set's paint again when its skin is built (the
// paint sub-mode completed the set), and not while a save's set is baking.
TEST_F(Mouse, AWholePaintDroppedOnTheModelBakesTheLiveSetsPaintAgainUnlessASaveIsBaking)
{
    KernelTest::FakePropertyManager lists;
    KernelTest::Held<cPropertyList> whole;
    whole->SetResourceKey({0x4A0B4001u, 0x00B1B104u, 0x406A0200u});
    EditorUITest::SetKey(whole.get(), 0x02196AD5u, {0xDEE3D8A8u, 0, 0});
    const float colours[3] = {0.8f, 0.1f, 0.05f};
    cPropertyList::SetArrayVector3(whole.get(), 0xB0E066A8u, 1, colours);
    lists.Add(whole.get());
    cRecordingSaveServices saves;
    mode->SetSaveServices(&saves);
    mode->SetCreatureInfo(new cEditorCreatureInfo);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->mbRealSnapshots = true;
    mode->SetSubMode(1, false);
    saves.mbLiveSet = true;
    saves.mbLiveComplete = true;
    saves.mLog.clear();
    auto bakes = [&saves] { return std::count(saves.mLog.begin(), saves.mLog.end(), "paint live"); };
    EXPECT_TRUE(DropPaletteItem(mode, {0x4A0B4001u, 0x00B1B104u, 0x406A0200u}));
    EXPECT_EQ(bakes(), 1);
    saves.mbPendingSet = true;
    saves.mbPendingBaking = true;
    EXPECT_TRUE(DropPaletteItem(mode, {0x4A0B4001u, 0x00B1B104u, 0x406A0200u}));
    EXPECT_EQ(bakes(), 1) << "a save's set is baking";
    saves.mbPendingBaking = false;
    saves.mbLiveComplete = false;
    EXPECT_TRUE(DropPaletteItem(mode, {0x4A0B4001u, 0x00B1B104u, 0x406A0200u}));
    EXPECT_EQ(bakes(), 1) << "the build sub-modes' frames rebuild an incomplete set";
    mode->SetSaveServices(nullptr);
}

} // namespace

namespace {

// The sample building (data/default/Editor/SampleBuilding.bld), a model whose configuration does
// not bake its textures on save, imported into the editor as a dropped creation file is: in the
// paint mode with the paint palette shown, a press over one of its four parts paints that part
// at the hover slot with the palette's paint, one undo step, and the other three keep the paint
// each had before.
TEST_F(Mouse, TheSampleBuildingIsPaintedPartByPartTheOtherPartsKeepingTheirPaint)
{
    FakeBlockData blocks;
    for (const uint32_t instance : {0x7B1C0011u, 0x7B1C0013u, 0x7B1C0014u})
        blocks.Block(instance, 0x40606000u);
    blocks.Block(0x7B1C0012u, 0x40616000u);
    std::ifstream file(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Editor/SampleBuilding.bld",
                       std::ios::binary);
    ASSERT_TRUE(file);
    ByteStream xml(std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
    auto* data = new cEditorModelData;
    data->AddRef();
    ASSERT_TRUE(ReadXmlModel(&xml, data, ModelKind::kBuilding));
    ASSERT_EQ(data->mBlocks.size(), 4u);
    ByteStream binary;
    ASSERT_TRUE(WriteBinaryModel(&binary, data));
    data->Release();

    mode->SetCreatureInfo(new cEditorCreatureInfo);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->mSettings.mEditorModelType = ModelKind::kBuilding;
    mode->mSettings.mbBakeTexturesOnSave = false;
    mode->mDroppedBytes = binary.mBytes;
    mode->mbDroppedReadable = true;
    mode->mbRealSnapshots = true;
    cStoredModelFactory factory(ModelKind::kBuilding, {});
    {
        cStoredModels stored({}, factory);
        ASSERT_TRUE(mode->ImportModelFile("/tmp/SampleBuilding.bld"));
    }
    cEditorModel* building = mode->GetModel();
    ASSERT_EQ(building->GetRigblockCount(), 4);
    // Each part's paint at slot 0 before: the walls and the roof a paint of their own.
    RigblockPaint own;
    own.mPaintId = 0x51u;
    own.mColor1[0] = 0.25f;
    building->GetRigblock(0)->SetPaint(own, 0);
    building->GetRigblock(3)->SetPaint(own, 0);
    auto paintOf = [building](int32_t index) {
        RigblockPaint paint;
        return building->GetRigblock(index)->GetPaint(paint, 0) ? paint.mPaintId : 0u;
    };
    const uint32_t before[4] = {paintOf(0), paintOf(1), paintOf(2), paintOf(3)};
    EXPECT_EQ(before[0], 0x51u);

    // The pointer over the door (the file's second part).
    cEditorRigblock* door = building->GetRigblock(1);
    scripted.Add({EditorPickGroups::kParts}, door, 4);
    mode->SetSubMode(1, false);
    mode->mbPaintPaletteShown = 1;
    mode->mbHasPaint = true;
    mode->mPaint.mPaintId = 0x93u;
    mode->mPaint.mColor1[1] = 0.0f;
    mode->OnMouseMove(5, 5, 0);
    mode->Update(0.016f, 0.016f);
    ASSERT_EQ(mode->GetHoverPart(), door);
    ASSERT_EQ(mode->GetPaintSlot(), 0);
    const size_t steps = mode->GetUndoCount();
    EXPECT_FALSE(mode->OnMouseDown(kEditorButtonLeft, 5, 5, 0));
    mode->OnMouseUp(kEditorButtonLeft, 5, 5, 0);
    EXPECT_EQ(paintOf(1), 0x93u);
    RigblockPaint painted;
    ASSERT_TRUE(door->GetPaint(painted, 0));
    EXPECT_EQ(painted.mColor1[1], 0.0f);
    for (int32_t index : {0, 2, 3})
        EXPECT_EQ(paintOf(index), before[index]) << "part " << index << " keeps its paint";
    EXPECT_EQ(mode->GetUndoCount(), steps + 1);
    mode->ClearPointerState();
    scripted.objects.clear();
    building->Clear();
}

} // namespace

// A part's deform knob driven as a slider.

#include "editor/mode/DeformSliderHandle.h"

#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

// A part with one knob (the part's reference), its instance from the fake world.
cEditorDeformHandle* AddKnob(FakeEditorModelWorld& world, cEditorRigblock* part, const char* name)
{
    world.Attach(*part);
    auto* knob = new cEditorDeformHandle;
    knob->AddRef();
    knob->mpPart = part;
    knob->mName = name;
    knob->mWeight = 0.5f;
    part->mDeformHandles.push_back(knob);
    return knob;
}

TEST(DeformSliderHandle, TheValueIsTheKnobsWeightOnThePartAndItsTwin)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    tree.Mirror(true);
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* twin = tree.Make();
    PartTestTree::Twin(part, twin);
    cEditorDeformHandle* knob = AddKnob(world, part, "snout");
    cEditorDeformHandle* twinKnob = AddKnob(world, twin, "snout");
    knob->mpPairedHandle = twinKnob;

    cDeformSliderHandle* slider = cDeformSliderHandle::Make(knob);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetPart(), part);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
    EXPECT_STREQ(slider->GetName(), "snout");

    slider->ApplyValue(0.25f, false);
    EXPECT_FLOAT_EQ(knob->mWeight, 0.25f);
    EXPECT_FLOAT_EQ(twinKnob->mWeight, 0.25f); // mirrored
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);

    ISliderHandle* other = slider->GetTwinHandle();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetPart(), twin);
    EXPECT_EQ(slider->GetTwinHandle(), other); // made once

    slider->SetState(cEditorPartHandle::kStateHidden);
    EXPECT_EQ(knob->GetState(), cEditorPartHandle::kStateHidden);
    slider->Release();
}

TEST(DeformSliderHandle, NoSliderWithoutAKnobAndNoTwinWithoutAPair)
{
    EXPECT_EQ(cDeformSliderHandle::Make(nullptr), nullptr);
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cDeformSliderHandle* slider = cDeformSliderHandle::Make(AddKnob(world, part, ""));
    EXPECT_EQ(slider->GetTwinHandle(), nullptr);
    slider->Release();
}

// The knob is held active while the pointer is on it (the part keeps its weight as the base)
// and is reset to the base when the pointer leaves: without a drag it keeps the weight it had;
// after a drag let go at 0.9 it keeps 0.9.
TEST(DeformSliderHandle, AKnobLetGoKeepsTheWeightItWasDraggedTo)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorDeformHandle* knob = AddKnob(world, part, "width");
    part->StartWobble(0);
    part->ResetHandle(0, false);
    EXPECT_FLOAT_EQ(knob->mWeight, 0.5f);

    cDeformSliderHandle* slider = cDeformSliderHandle::Make(knob);
    part->StartWobble(0);
    slider->ApplyValue(0.7f, false);
    slider->ApplyValue(0.9f, true);
    slider->Commit();
    part->ResetHandle(0, false);
    EXPECT_FLOAT_EQ(knob->mWeight, 0.9f);
    slider->Release();
}

} // namespace

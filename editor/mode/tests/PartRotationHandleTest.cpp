// A part's axis and direction handles driven as rotation rings and the ball.

#include "editor/mode/PartRotationHandle.h"

#include "editor/model/handles/EditorAxisHandle.h"
#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/model/handles/EditorDirectionHandle.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

TEST(PartRotationHandle, AnAxisHandleIsARingAboutItsAxis)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    // The test takes its own reference on the handle and gives it back at the end, so the handle
    // outlives the ring made from it.
    auto* axis = new cEditorAxisHandle;
    axis->AddRef();
    axis->mpPart = part;
    axis->mWhichAxis = cEditorAxisHandle::kAxisZ;
    // The direction is the unit vector (0, 0, 1), agreeing with kAxisZ above; GetRingAxis must
    // give it back for a part left as the tree made it.
    axis->mHandleAxis[0] = 0;
    axis->mHandleAxis[1] = 0;
    axis->mHandleAxis[2] = 1;

    cPartRotationHandle* ring = cPartRotationHandle::Make(axis);
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->IsRing());
    EXPECT_EQ(ring->GetPart(), part);
    EXPECT_EQ(ring->GetRingId(), 0x01D369EEu);
    float a[3];
    ring->GetRingAxis(a);
    EXPECT_FLOAT_EQ(a[0], 0.0f);
    EXPECT_FLOAT_EQ(a[2], 1.0f);
    // A state set on the ring must reach the handle it was made from, so it is read back from the
    // axis handle and not from the ring.
    ring->SetState(cEditorPartHandle::kStateHidden);
    EXPECT_EQ(axis->GetState(), cEditorPartHandle::kStateHidden);
    ring->Release();
    axis->Release();
}

TEST(PartRotationHandle, TheDirectionHandleIsTheBallAtItsPart)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    // Three different coordinates make a swapped or repeated component show up in the position
    // checks.
    part->mPosition[0] = 1;
    part->mPosition[1] = 2;
    part->mPosition[2] = 3;
    auto* direction = new cEditorDirectionHandle;
    direction->AddRef();
    direction->mpPart = part;
    cPartRotationHandle* ball = cPartRotationHandle::Make(direction);
    ASSERT_NE(ball, nullptr);
    EXPECT_FALSE(ball->IsRing());
    // Zero is the ball's answer, as only a ring has an id.
    EXPECT_EQ(ball->GetRingId(), 0u);
    float p[3];
    ball->GetPosition(p); // no model yet: the part's position
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 2.0f);
    EXPECT_FLOAT_EQ(p[2], 3.0f);
    ball->Release();
    direction->Release();
}

TEST(PartRotationHandle, OtherHandlesTurnNothing)
{
    // Make answers null both for no handle and for a deform handle, so the knob's own reference is
    // all there is to release.
    EXPECT_EQ(cPartRotationHandle::Make(nullptr), nullptr);
    auto* knob = new cEditorDeformHandle;
    knob->AddRef();
    EXPECT_EQ(cPartRotationHandle::Make(knob), nullptr);
    knob->Release();
}

} // namespace

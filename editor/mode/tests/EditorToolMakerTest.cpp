// The tools the mode makes for the chooser's requests, and a made tool driving a real part.

#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/tests/support/FakeViewer.h"

#include "editor/model/EditorModel.h"
#include "editor/model/handles/EditorAxisHandle.h"
#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/AimPartTool.h"
#include "editor/tools/EditorTool.h"
#include "editor/tools/FreeMovePartTool.h"
#include "editor/tools/MovePartTool.h"
#include "editor/tools/PartDragTool.h"
#include "editor/tools/IRigblockChain.h"
#include "editor/tools/PlacePartTool.h"
#include "editor/tools/RotatePartTool.h"
#include "editor/tools/SkinPartTool.h"
#include "editor/tools/SlidePartTool.h"
#include "editor/tools/SliderHandleTool.h"
#include "editor/tools/SurfaceDragTool.h"
#include "editor/tools/spine/SpineDragTool.h"
#include "editor/tools/spine/SpineEndHandle.h"
#include "editor/tools/spine/SpinePhysicsWorld.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace editormodetest;
namespace K = EditorToolKinds;

struct ToolMaker : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        model = new cEditorModel;
        model->AddRef();
        part = new cEditorRigblock;
        part->AddRef();
        part->SetModel(model);
    }
    void TearDown() override
    {
        part->Shutdown();
        part->Release();
        model->Release();
        EditorModeFixture::TearDown();
    }
    cEditorTool* Make(uint32_t kind, cEditorRigblock* target)
    {
        cEditorToolRequest request;
        request.mKind = kind;
        request.mpPart = target;
        return mode->MakeTool(request);
    }
    // Makes the part a limb part with one chain child (one reference for the caller).
    cEditorRigblock* AddLimbChild()
    {
        auto* child = new cEditorRigblock;
        child->AddRef();
        child->SetModel(model);
        child->SetFlag(cEditorRigblock::kFlagChainMember, true);
        part->SetFlag(11, true);
        part->AddChild(child);
        return child;
    }
    cEditorModel* model = nullptr;
    cEditorRigblock* part = nullptr;
};

TEST_F(ToolMaker, EachPartRequestGetsItsTool)
{
    struct Case
    {
        uint32_t kind;
        std::function<bool(cEditorTool*)> is;
    };
    const Case cases[] = {
        {K::kMovePart, [](cEditorTool* t) { return dynamic_cast<cMovePartTool*>(t) != nullptr; }},
        {K::kSlide, [](cEditorTool* t) { return dynamic_cast<cFreeMovePartTool*>(t) != nullptr; }},
        {K::kFreeMove, [](cEditorTool* t) { return dynamic_cast<cSlidePartTool*>(t) != nullptr; }},
        {K::kAim, [](cEditorTool* t) { return dynamic_cast<cAimPartTool*>(t) != nullptr; }},
        {K::kPlace, [](cEditorTool* t) { return dynamic_cast<cPlacePartTool*>(t) != nullptr; }},
        {K::kSkinPart, [](cEditorTool* t) { return dynamic_cast<cSkinPartTool*>(t) != nullptr; }},
        {K::kUiPartDrag, [](cEditorTool* t) { return dynamic_cast<cSurfaceDragTool*>(t) != nullptr; }},
        {K::kPartDrag, [](cEditorTool* t) { return dynamic_cast<cPartDragTool*>(t) != nullptr; }},
    };
    for (const Case& c : cases)
    {
        cEditorTool* tool = Make(c.kind, part);
        ASSERT_NE(tool, nullptr) << std::hex << c.kind;
        EXPECT_TRUE(c.is(tool)) << std::hex << c.kind;
        tool->Release();
        // A part tool needs its part.
        EXPECT_EQ(Make(c.kind, nullptr), nullptr) << std::hex << c.kind;
    }
}

TEST_F(ToolMaker, TheLimbDragToolDrivesTheModelsChain)
{
    // A limb part with a chain child: the made tool holds a chain over the real parts.
    cEditorRigblock* child = AddLimbChild();
    cEditorTool* tool = Make(K::kPartDrag, part);
    auto* drag = dynamic_cast<cPartDragTool*>(tool);
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(drag->GetChain(), nullptr);
    EXPECT_EQ(drag->GetChain()->GetRootPart(), part);
    EXPECT_NE(drag->GetChain()->GetNode(child), nullptr);
    // Under a pointer ray straight down at (1, 0.5) the limb slides there along the floor, and
    // the drag frees its chains at the end.
    mode->mbHasRay = true;
    const float from[3] = {1, 0.5f, 10}, to[3] = {1, 0.5f, -10};
    std::copy(from, from + 3, mode->mRayOrigin);
    std::copy(to, to + 3, mode->mRayEnd);
    tool->OnMouseDown(kEditorButtonLeft, 10.0f, 10.0f, 0);
    tool->OnMouseMove(20.0f, 10.0f, 0);
    tool->Update(16.0f);
    EXPECT_NEAR(part->mPosition[0], 1.0f, 1e-5f);
    EXPECT_NEAR(part->mPosition[1], 0.5f, 1e-5f);
    tool->OnMouseUp(kEditorButtonLeft, 20.0f, 10.0f, 0);
    tool->End();
    EXPECT_EQ(drag->GetChain(), nullptr);
    tool->Release();
    child->Shutdown();
    child->Release();
}

TEST_F(ToolMaker, TheLimbDragPlaneTurnsWithTheViewersUpVector)
{
    cEditorRigblock* child = AddLimbChild();
    cFakeViewer viewer;
    manager->SetViewer(&viewer);
    struct Case
    {
        float mUp[3];
        float mNormal[3];
    };
    // o = |up . z|; normal = o z + (o - 1) up: level (0, 0, 1); up (0, -0.6, 0.8) gives
    // (0, 0, 0.8) - 0.2 (0, -0.6, 0.8) = (0, 0.12, 0.64).
    const Case cases[] = {{{0, 0, 1}, {0, 0, 1}}, {{0, -0.6f, 0.8f}, {0, 0.12f, 0.64f}}};
    for (const Case& c : cases)
    {
        std::copy(c.mUp, c.mUp + 3, viewer.mUp);
        cEditorTool* tool = Make(K::kPartDrag, part);
        auto* drag = dynamic_cast<cPartDragTool*>(tool);
        ASSERT_NE(drag, nullptr);
        tool->OnMouseDown(kEditorButtonLeft, 10.0f, 10.0f, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(drag->GetPlaneNormal()[i], c.mNormal[i], 1e-5f) << i;
        tool->OnMouseUp(kEditorButtonLeft, 10.0f, 10.0f, 0);
        tool->End();
        tool->Release();
    }
    manager->SetViewer(nullptr);
    child->Shutdown();
    child->Release();
}

TEST_F(ToolMaker, HandleRequestsWithoutTheirHandleGetNoTool)
{
    for (uint32_t kind : {K::kRotate, K::kSlider, K::kSpineDrag, K::kWheelPick})
        EXPECT_EQ(Make(kind, part), nullptr) << std::hex << kind;
}

TEST_F(ToolMaker, ADeformKnobGetsTheSliderTool)
{
    auto* knob = new cEditorDeformHandle;
    knob->AddRef();
    knob->mpPart = part;
    cEditorToolRequest request;
    request.mKind = K::kSlider;
    request.mpPart = part;
    request.mpHandle = knob;
    cEditorTool* tool = mode->MakeTool(request);
    EXPECT_NE(dynamic_cast<cSliderHandleTool*>(tool), nullptr);
    if (tool)
        tool->Release();
    // Another kind of handle is no slider.
    auto* other = new cEditorPartHandle;
    other->AddRef();
    request.mpHandle = other;
    EXPECT_EQ(mode->MakeTool(request), nullptr);
    other->Release();
    knob->Release();
}

// A spine end handle gets the spine drag tool on the handle's end vertebra when the mode has its
// spine world; without the world, or for another kind of handle, there is none.
TEST_F(ToolMaker, ASpineEndHandleGetsTheSpineDragTool)
{
    auto* end = new cSpineEndHandle;
    end->AddRef();
    end->mpPart = part;
    cEditorToolRequest request;
    request.mKind = K::kSpineDrag;
    request.mpPart = part;
    request.mpHandle = end;
    zostl::IntrusivePtrReset(mode->mpSpinePhysics);
    EXPECT_EQ(mode->MakeTool(request), nullptr);

    mode->mpSpinePhysics = CreateSpinePhysicsWorld();
    ASSERT_NE(mode->mpSpinePhysics, nullptr);
    mode->mpSpinePhysics->AddRef();
    cEditorTool* tool = mode->MakeTool(request);
    auto* drag = dynamic_cast<cSpineDragTool*>(tool);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->GetActivePart(), part);
    EXPECT_NE(tool->Cast(K::kSpineDrag), nullptr);
    tool->Release();

    // The press at (0.3, 1.2, 0.4) on a handle that stands at the origin (it has no models): the
    // grab offset takes the pointer's ray from there to the handle, so the ray straight along -x
    // through the pressed point meets the symmetry plane at the handle, (0, 0, 0).
    const float hit[3] = {0.3f, 1.2f, 0.4f};
    std::copy(hit, hit + 3, request.mHit);
    mode->mbHasRay = true;
    const float from[3] = {5, 1.2f, 0.4f}, to[3] = {-5, 1.2f, 0.4f};
    std::copy(from, from + 3, mode->mRayOrigin);
    std::copy(to, to + 3, mode->mRayEnd);
    tool = mode->MakeTool(request);
    drag = dynamic_cast<cSpineDragTool*>(tool);
    ASSERT_NE(drag, nullptr);
    tool->OnMouseDown(kEditorButtonLeft, 10.0f, 10.0f, 0);
    ASSERT_TRUE(drag->IsDragPointValid());
    EXPECT_NEAR(drag->GetDragPoint()[1], 0.0f, 1e-5f);
    EXPECT_NEAR(drag->GetDragPoint()[2], 0.0f, 1e-5f);
    tool->OnMouseUp(kEditorButtonLeft, 10.0f, 10.0f, 0);
    tool->End();
    tool->Release();

    auto* other = new cEditorPartHandle;
    other->AddRef();
    request.mpHandle = other;
    EXPECT_EQ(mode->MakeTool(request), nullptr);
    other->Release();
    end->mpPart = nullptr;
    end->Release();
}

TEST_F(ToolMaker, AnAxisHandleGetsTheRotateTool)
{
    auto* axis = new cEditorAxisHandle;
    axis->AddRef();
    axis->mpPart = part;
    cEditorToolRequest request;
    request.mKind = K::kRotate;
    request.mpPart = part;
    request.mpHandle = axis;
    cEditorTool* tool = mode->MakeTool(request);
    EXPECT_NE(dynamic_cast<cRotatePartTool*>(tool), nullptr);
    if (tool)
        tool->Release();
    axis->Release();
}

TEST_F(ToolMaker, MovedPartNearTheCentreLineSnapsOntoIt)
{
    // Over empty space, a part 0.05 off the plane (tolerance 0.13 at scale 1) of a mirroring
    // model is put onto it.
    model->SetMirrorEdits(1);
    part->mScale = 1.0f;
    part->mPosition[0] = 0.05f;
    part->mPosition[2] = 1.0f;
    cEditorTool* tool = Make(K::kMovePart, part);
    ASSERT_NE(tool, nullptr);
    tool->OnMouseDown(kEditorButtonLeft, 10.0f, 10.0f, 0);
    tool->OnMouseMove(20.0f, 10.0f, 0);
    EXPECT_FLOAT_EQ(part->mPosition[0], 0.0f);
    EXPECT_FLOAT_EQ(part->mPosition[2], 1.0f);
    tool->End();
    tool->Release();
}

} // namespace

// The editor's lists in the default data's package: the editor camera and the placement
// weights, read as the program reads them.

#include "editor/tools/EditorCamera.h"
#include "editor/tools/PlacementScorer.h"

#include "editor/model/handles/EditorChainNode.h"
#include "editor/parts/tests/support/PartTestTree.h"
#include "app/resources/tests/DefaultPropertyLists.h"

#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "Core/AxlKernel/io/FileStream.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

// Every property list of the package's groups 0x40410100 and 0x40606500, in the manager.
void LoadEditorLists(KernelTest::FakePropertyManager& manager)
{
    LoadDefaultPropertyLists(manager, {0x40410100u, 0x40606500u});
}

TEST(EditorSampleData, TheEditorCameraList)
{
    KernelTest::FakePropertyManager manager;
    LoadEditorLists(manager);
    cPropertyList* list = nullptr;
    ASSERT_TRUE(manager.GetPropertyList(0x2678728Bu, 0x40410100u, list));
    uint32_t type = 0;
    EXPECT_TRUE(cPropertyList::GetUInt32(list, kCameraPropType, type));
    EXPECT_EQ(type, kEditorCameraTypeId);
    ICameraController* controller = CreateEditorCamera(list);
    controller->AddRef();
    auto* camera = static_cast<cEditorCamera*>(controller->Cast(kEditorCameraTypeId));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetMinDistance(), 5.0f);
    EXPECT_EQ(camera->GetMaxDistance(), 25.0f);
    EXPECT_EQ(camera->GetFieldOfView(), 45.0f);
    EXPECT_NEAR(camera->GetMinPitch(), -80 * kDegrees, 1e-6f);
    EXPECT_NEAR(camera->GetMaxPitch(), 60 * kDegrees, 1e-6f);
    EXPECT_EQ(camera->GetPresets().size(), 9u);
    EXPECT_EQ(camera->GetPresets()[5], 1.5f);
    // Both offset sets: the pair wins over the plain offsets; the zoomed set is its own.
    EXPECT_EQ(camera->GetTargetOffsetA(), 0.15f);
    EXPECT_EQ(camera->GetTargetOffsetB(), 0.05f);
    camera->UseOffsetSet(true);
    EXPECT_EQ(camera->GetTargetOffsetA(), -0.25f);
    EXPECT_EQ(camera->GetTargetOffsetB(), 0.1f);
    EXPECT_TRUE(camera->OnKeyDown(38, 0));
    EXPECT_EQ(camera->GetGoalTarget()[1], -1.0f);
    controller->Release();
    list->Release();
}

TEST(EditorSampleData, ThePlacementWeights)
{
    KernelTest::FakePropertyManager manager;
    LoadEditorLists(manager);
    for (uint32_t instance : {0xC6064659u, 0x29B23B97u, 0x34D61CCDu, 0x14E0BE29u})
    {
        cPropertyList* list = nullptr;
        ASSERT_TRUE(manager.GetPropertyList(instance, 0x40606500u, list)) << std::hex << instance;
        list->Release();
    }
    for (int kind : {1, 2, 3})
    {
        SCOPED_TRACE(kind);
        cPlacementScorer* scorer = CreatePlacementScorer(kind);
        scorer->AddRef();
        scorer->ReadWeights(scorer->GetKind());
        // Short moves, kept lengths and the reach limits count; the snap only for end parts.
        EXPECT_GT(scorer->GetWeight(1), 0.0f);
        EXPECT_GT(scorer->GetWeight(4), 0.0f);
        EXPECT_GT(scorer->GetWeight(5), 0.0f);
        EXPECT_GT(scorer->GetWeight(11), scorer->GetWeight(1));
        EXPECT_EQ(scorer->WantsDirectionSnap(), kind == 1);

        // A candidate that keeps the segment lengths costs less than one that stretches them.
        PartTestTree tree;
        cEditorRigblock* part = tree.Make();
        part->mMinReachVector[0] = 0.2f;
        part->mMaxReachVector[0] = 3.0f;
        cEditorChainNode parent, node, child;
        node.mpPart = part;
        const float A[3] = {0, 0, 2}, Q[3] = {0, 0, 1}, B[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
        {
            parent.mRest[i] = A[i];
            node.mRest[i] = Q[i];
            child.mRest[i] = B[i];
        }
        parent.LinkChild(&node);
        node.LinkChild(&child);
        const float O[3] = {10, 0, 1}, D[3] = {-1, 0, 0};
        const float kept[3] = {0, 0.1f, 1.0f}, stretched[3] = {0, 0.6f, 1.0f};
        EXPECT_LT(scorer->Evaluate(&node, kept, O, D), scorer->Evaluate(&node, stretched, O, D));
        scorer->Release();
    }
}

} // namespace

#include "editor/model/EditorModel.h"

#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

void ExpectBox(const float* box, const float expected[6], float tolerance = 1e-5f)
{
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(box[i], expected[i], tolerance) << i;
}

void ExpectPoint(const float p[3], float x, float y, float z)
{
    EXPECT_NEAR(p[0], x, 1e-5f);
    EXPECT_NEAR(p[1], y, 1e-5f);
    EXPECT_NEAR(p[2], z, 1e-5f);
}

// Parts in the model's list, each with a world instance whose own box the test gives.
class ModelGeometryTest : public ::testing::Test
{
protected:
    cEditorRigblock* Add(const float position[3], const float box[6], std::initializer_list<int> bits = {})
    {
        cEditorRigblock* part = mTree.Make(bits);
        EditorInstance* instance = mWorld.Attach(*part);
        for (int i = 0; i < 6; ++i)
            instance->mBox[i] = box[i];
        for (int i = 0; i < 3; ++i)
            part->mPosition[i] = position[i];
        mTree.mModel->AddRigblock(part);
        return part;
    }

    FakeEditorModelWorld mWorld;
    PartTestTree mTree;
    const float kUnit[6] = {-1, -1, -1, 1, 1, 1};
};

TEST_F(ModelGeometryTest, ModelBoxAndTheBodyOnlyBox)
{
    EXPECT_TRUE(mTree.mModel->GetBoundingBox(false).IsEmpty());
    EXPECT_TRUE(mTree.mModel->GetBoundingBox(true).IsEmpty());

    const float first[3] = {5, 0, 0}, outside[3] = {-5, 0, 0}, body[3] = {0, 0, 3};
    Add(first, kUnit);
    Add(outside, kUnit);
    Add(body, kUnit, {cEditorRigblock::kFlagBody});
    // The first part counts though it is outside the body; the second does not.
    const PartBox bodyOnly = mTree.mModel->GetBoundingBox(true);
    const float expectedBody[6] = {-1, -1, -1, 6, 1, 4};
    ExpectBox(bodyOnly.mMin, expectedBody);
    const PartBox all = mTree.mModel->GetBoundingBox(false);
    const float expectedAll[6] = {-6, -1, -1, 6, 1, 4};
    ExpectBox(all.mMin, expectedAll);
}

TEST_F(ModelGeometryTest, PartBoxesAndTheStoredList)
{
    const float at[3] = {1, 0, 0};
    cEditorRigblock* grown = Add(at, kUnit, {cEditorRigblock::kFlagOwnSkin});
    grown->mScale = 2.0f;
    const float origin[3] = {0, 0, 0};
    const float half[6] = {0, 0, 0, 1, 0.5f, 0.25f};
    cEditorRigblock* turned = Add(origin, half);
    // A quarter turn about Z: x goes to y, y to -x.
    turned->mOrientation = Matrix3{{0, 1, 0, -1, 0, 0, 0, 0, 1}};

    tEditorVector<float> boxes;
    mTree.mModel->GetRigblockBoxes(boxes);
    ASSERT_EQ(boxes.size(), 12u);
    // +-1 grows to +-1.1, then x 2 and + (1, 0, 0).
    const float expectedGrown[6] = {-1.2f, -2.2f, -2.2f, 3.2f, 2.2f, 2.2f};
    ExpectBox(&boxes[0], expectedGrown);
    const float expectedTurned[6] = {-0.5f, 0, 0, 0, 1, 0.25f};
    ExpectBox(&boxes[6], expectedTurned);

    const tEditorVector<float> stored = {9, 9, 9, 10, 10, 10};
    mTree.mModel->SetRigblockBoxes(stored);
    grown->mPosition[0] = 50.0f;
    mTree.mModel->GetRigblockBoxes(boxes);
    EXPECT_EQ(boxes, stored);
    mTree.mModel->SetRigblockBoxes({});
    mTree.mModel->GetRigblockBoxes(boxes);
    ASSERT_EQ(boxes.size(), 12u);
    EXPECT_NEAR(boxes[0], 47.8f, 1e-4f);
}

TEST_F(ModelGeometryTest, NearestBodyPartLessItsRadius)
{
    const float point[3] = {0.6f, 0, 0};
    EXPECT_EQ(mTree.mModel->FindNearestFlag7Rigblock(point), nullptr);
    const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    cEditorRigblock* small = Add(a, kUnit, {cEditorRigblock::kFlagBody});
    cEditorRigblock* large = Add(b, kUnit, {cEditorRigblock::kFlagBody});
    Add(point, kUnit); // not a body part
    // small: 0.6 - 0.22453699; large (scale 4): 0.4 - 0.89814796.
    large->mScale = 4.0f;
    EXPECT_EQ(mTree.mModel->FindNearestFlag7Rigblock(point), large);
    large->mScale = 1.0f;
    EXPECT_EQ(mTree.mModel->FindNearestFlag7Rigblock(point), large);
    const float nearer[3] = {0.4f, 0, 0};
    EXPECT_EQ(mTree.mModel->FindNearestFlag7Rigblock(nearer), small);
    // A tie keeps the earlier part.
    const float middle[3] = {0.5f, 0, 0};
    EXPECT_EQ(mTree.mModel->FindNearestFlag7Rigblock(middle), small);
}

TEST_F(ModelGeometryTest, ExtremePointByPositions)
{
    const float z[3] = {0, 0, 1};
    float out[3] = {7, 7, 7};
    const float reference[3] = {1, 0, 5};
    mTree.mModel->FindExtremePoint(out, reference, nullptr, false, false, z);
    ExpectPoint(out, -1, -1, -1);

    const float a[3] = {0, 0, 0}, b[3] = {1.5f, 0, 5}, c[3] = {-1, 0, 0};
    cEditorRigblock* root = Add(a, kUnit);
    cEditorRigblock* child = Add(b, kUnit);
    cEditorRigblock* twin = Add(c, kUnit);
    root->AddChild(child);
    PartTestTree::Twin(root, twin);
    // Unprojected, the child is nearest; projected onto z = 0 it still is (0.5 against 1), and
    // the result is its own position.
    mTree.mModel->FindExtremePoint(out, reference, nullptr, false, true, z);
    ExpectPoint(out, 1.5f, 0, 5);
    const float low[3] = {0.1f, 0, 5};
    mTree.mModel->FindExtremePoint(out, low, nullptr, false, false, z);
    ExpectPoint(out, 1.5f, 0, 5);
    mTree.mModel->FindExtremePoint(out, low, nullptr, false, true, z);
    ExpectPoint(out, 0, 0, 0);
    // Excluding the root leaves out its child and its twin: nothing is left.
    mTree.mModel->FindExtremePoint(out, reference, root, false, false, z);
    ExpectPoint(out, -1, -1, -1);
    mTree.mModel->FindExtremePoint(out, reference, root, true, false, z);
    ExpectPoint(out, -1, -1, -1);
    // Excluding the child leaves the root and the twin.
    mTree.mModel->FindExtremePoint(out, reference, child, false, false, z);
    ExpectPoint(out, 0, 0, 0);
}

TEST_F(ModelGeometryTest, ExtremePointByBoxCorners)
{
    const float z[3] = {0, 0, 1};
    const float small[6] = {-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f};
    const float origin[3] = {0, 0, 0};
    Add(origin, small);
    float out[3];
    // The four corners at x = 0.1 face (1, 0, 0), all equally far: their mean.
    const float reference[3] = {1, 0, 0};
    mTree.mModel->FindExtremePoint(out, reference, nullptr, true, false, z);
    ExpectPoint(out, 0.1f, 0, 0);
    // From the part's own position no corner faces the reference: the candidate is (0, 0, 0).
    mTree.mModel->GetRigblock(0)->mPosition[0] = 3.0f;
    const float atPart[3] = {3, 0, 0};
    out[0] = 7;
    mTree.mModel->FindExtremePoint(out, atPart, nullptr, true, false, z);
    ExpectPoint(out, 0, 0, 0);
}

} // namespace

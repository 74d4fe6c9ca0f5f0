/*
 * Checks the joint tree that BuildSkeleton derives from nodes and the bones between them. Each
 * GraphCase is one parameterised run: its lists become SkinJoint and SkinBone input, and the
 * resulting joints are compared column by column with the expected lists. The later tests use
 * two-node graphs to check centring on the root and the conversion of a bone's parent node into
 * bone space.
 */
#include "bake/export/Cal3DExporter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace BakeExport;

namespace {

struct GraphCase
{
    // Becomes the test's name suffix, which GoogleTest requires to be unique in the suite and made
    // of letters and digits.
    const char* name;
    std::vector<std::vector<float>> positions;
    // Bone indices touching each node, row for row with positions; a bone appears under both of
    // its end nodes.
    std::vector<std::vector<int32_t>> nodeBones;
    std::vector<Skinner::SkinBone> bones;
    int32_t root;
    // One entry per expected joint in each list. Kinds are 0 for the root, 1 for a bone's joint, 2
    // for a fake node and 3 for an end-effector; -1 stands for no parent or no bone. In Chain,
    // joint 3 reads 1, 0, 1, 1: a bone joint under joint 0, at node 1, for bone 1.
    std::vector<int32_t> kinds, parents, nodes, jointBones;
};

class Cal3DSkeletonBuildTest : public ::testing::TestWithParam<GraphCase>
{
};

} // namespace

TEST_P(Cal3DSkeletonBuildTest, BuildsTheJointTree)
{
    const GraphCase& c = GetParam();
    std::vector<Skinner::SkinJoint> nodes(c.positions.size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        for (int k = 0; k < 3; ++k)
            nodes[i].mPosition[k] = c.positions[i][size_t(k)];
        for (int32_t b : c.nodeBones[i])
            nodes[i].mBones.push_back(b);
    }
    std::vector<Transform> transforms(c.bones.size());
    cCal3DExporter exporter;
    // Both counts are the number of bones, so these graphs have part bones and no connection
    // bones.
    const int32_t count = exporter.BuildSkeleton(u"x", nodes.data(), nodes.size(), c.bones.data(),
                                                 transforms.data(), c.bones.size(), int32_t(c.bones.size()), false);
    EXPECT_EQ(exporter.GetRootNode(), c.root);
    ASSERT_EQ(count, int32_t(c.kinds.size()));
    std::vector<int32_t> kinds, parents, jointNodes, bones;
    for (const Cal3DJoint& j : exporter.GetJoints())
    {
        kinds.push_back(j.mKind);
        parents.push_back(j.mParent);
        jointNodes.push_back(j.mNode);
        bones.push_back(j.mBone);
        // Parent and child links must describe the same edges. The address difference gives j's
        // index, which works because the loop and data() walk the same contiguous storage.
        for (int32_t child : j.mChildren)
            EXPECT_EQ(exporter.GetJoints()[size_t(child)].mParent, &j - exporter.GetJoints().data());
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(parents, c.parents);
    EXPECT_EQ(jointNodes, c.nodes);
    EXPECT_EQ(bones, c.jointBones);
}

// Joints are numbered depth first, a parent before its children: in JunctionBelowTheRoot the
// branch of bone 2 takes joints 1 to 6 before bone 3 gets joint 7.
INSTANTIATE_TEST_SUITE_P(
    Graphs, Cal3DSkeletonBuildTest,
    ::testing::Values(
        // Both nodes are leaves: the last is the root and the bone turns to point from it.
        GraphCase{"TwoNodes", {{0, 0, 0}, {0, 1, 0}}, {{0}, {0}}, {{0, 1}}, 1, {0, 1, 3}, {-1, 0, 1}, {1, 1, 0},
                  {-1, 0, -1}},
        // a - b - c: b is the root; each bone gets its joint and an end-effector.
        GraphCase{"Chain",
                  {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                  {{0}, {0, 1}, {1}},
                  {{0, 1}, {1, 2}},
                  1,
                  {0, 1, 3, 1, 3},
                  {-1, 0, 1, 0, 3},
                  {1, 1, 0, 1, 2},
                  {-1, 0, -1, 1, -1}},
        // A centre of four bones: no fake node at the root.
        GraphCase{"Star",
                  {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}},
                  {{0, 1, 2, 3}, {0}, {1}, {2}, {3}},
                  {{0, 1}, {0, 2}, {0, 3}, {0, 4}},
                  0,
                  {0, 1, 3, 1, 3, 1, 3, 1, 3},
                  {-1, 0, 1, 0, 3, 0, 5, 0, 7},
                  {0, 0, 1, 0, 2, 0, 3, 0, 4},
                  {-1, 0, -1, 1, -1, 2, -1, 3, -1}},
        // Node 3 (height 2) is the root junction; bone 2 ends at the junction node 0, whose
        // bones hang under a fake node.
        GraphCase{"JunctionBelowTheRoot",
                  {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {-2, 1, 0}, {-2, -1, 0}},
                  {{0, 1, 2}, {0}, {1}, {2, 3, 4}, {3}, {4}},
                  {{0, 1}, {0, 2}, {0, 3}, {3, 4}, {3, 5}},
                  3,
                  {0, 1, 2, 1, 3, 1, 3, 1, 3, 1, 3},
                  {-1, 0, 1, 2, 3, 2, 5, 0, 7, 0, 9},
                  {3, 3, 0, 0, 1, 0, 2, 3, 4, 3, 5},
                  {-1, 2, -1, 0, -1, 1, -1, 3, -1, 4, -1}}),
    [](const ::testing::TestParamInfo<GraphCase>& info) { return std::string(info.param.name); });

TEST(Cal3DSkeletonCentreTest, CentreFlagMovesTheRootToTheOrigin)
{
    Skinner::SkinJoint nodes[2];
    nodes[0].mPosition[0] = 1, nodes[0].mPosition[1] = 2, nodes[0].mPosition[2] = 3;
    // Two leaves again, so the later node (1, 3, 3) is the root and joint 2 is the end-effector at
    // (1, 2, 3).
    nodes[1].mPosition[0] = 1, nodes[1].mPosition[1] = 3, nodes[1].mPosition[2] = 3;
    nodes[0].mBones.push_back(0);
    nodes[1].mBones.push_back(0);
    const Skinner::SkinBone bones[] = {{0, 1}};
    const Transform transforms[1];
    for (bool centre : {false, true})
    {
        cCal3DExporter exporter;
        ASSERT_EQ(exporter.BuildSkeleton(u"x", nodes, 2, bones, transforms, 1, 1, centre), 3);
        const auto& joints = exporter.GetJoints();
        // A factor that switches the root offset (1, 3, 3) on or off: centred, joint 2 lies at (1
        // - 1, 2 - 3, 3 - 3) = (0, -1, 0).
        const float shift = centre ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(joints[0].mAbsolutePosition[1], centre ? 0.0f : 3.0f);
        EXPECT_FLOAT_EQ(joints[2].mAbsolutePosition[0], 1.0f - shift);
        EXPECT_FLOAT_EQ(joints[2].mAbsolutePosition[1], 2.0f - 3.0f * shift);
        EXPECT_FLOAT_EQ(joints[2].mAbsolutePosition[2], 3.0f - 3.0f * shift);
        // Relative translations do not change.
        EXPECT_FLOAT_EQ(joints[2].mTranslation[0], 0.0f);
        EXPECT_FLOAT_EQ(joints[2].mTranslation[1], -1.0f);
        EXPECT_FLOAT_EQ(joints[2].mTranslation[2], 0.0f);
    }
}

TEST(Cal3DSkeletonCentreTest, ParentNodeInBoneSpaceUndoesTheBoneTransform)
{
    Skinner::SkinJoint nodes[2];
    nodes[0].mPosition[1] = 1;
    nodes[1].mPosition[0] = 5;
    nodes[0].mBones.push_back(0);
    nodes[1].mBones.push_back(0);
    const Skinner::SkinBone bones[] = {{1, 0}}; // node 1 is the root: no swap
    Transform transforms[1];
    const float position[3] = {5, 0, 0};
    transforms[0].SetPosition(position);
    transforms[0].SetScale(2);
    Matrix3 quarter; // rows: x -> y, y -> -x
    // The matrix is row-major, so this sets up the rows (0, 1, 0) and (-1, 0, 0); the other
    // entries keep their defaults.
    quarter.m[0] = 0, quarter.m[1] = 1, quarter.m[3] = -1, quarter.m[4] = 0;
    transforms[0].SetRotation(quarter);
    cCal3DExporter exporter;
    exporter.BuildSkeleton(u"x", nodes, 2, bones, transforms, 1, 1, false);
    // This reference points into the exporter's bones; after the second BuildSkeleton the checks
    // fetch the bone again.
    const SkinGraphBone& bone = exporter.GetBones()[0];
    EXPECT_EQ(bone.mNode0, 1);
    // (5,0,0) - (5,0,0) = 0 whatever the scale and rotation.
    EXPECT_FLOAT_EQ(bone.mParentNodeInBone[0], 0.0f);
    EXPECT_FLOAT_EQ(bone.mParentNodeInBone[1], 0.0f);

    const Skinner::SkinBone flipped[] = {{0, 1}}; // node 0 is a leaf listed first: oriented from node 1
    // Moving the bone's origin to node 0 makes the offset to the parent node non-zero, so scale
    // and rotation now show in the result.
    transforms[0].SetPosition(nodes[0].mPosition);
    exporter.BuildSkeleton(u"x", nodes, 2, flipped, transforms, 1, 1, false);
    // node0 is now node 1 at (5,0,0): v = ((5,0,0) - (0,1,0)) / 2 = (2.5,-0.5,0); rows of the
    // rotation: (0,1,0).v = -0.5, (-1,0,0).v = -2.5.
    EXPECT_EQ(exporter.GetBones()[0].mNode0, 1);
    EXPECT_FLOAT_EQ(exporter.GetBones()[0].mParentNodeInBone[0], -0.5f);
    EXPECT_FLOAT_EQ(exporter.GetBones()[0].mParentNodeInBone[1], -2.5f);
}

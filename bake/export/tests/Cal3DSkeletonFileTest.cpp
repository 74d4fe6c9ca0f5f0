/*
 * Checks the .xsf skeleton text from cCal3DExporter against literal text with CRLF line ends.
 * WriteSkeleton prints the joints that BuildSkeleton has made, while WriteSingleBoneSkeleton needs
 * just a path and prints fixed content. BuildSkeleton and SetPath both set the output path, to
 * which .xsf is added. As the comparison is textual, the sign of a zero and the number of decimals
 * matter.
 */
#include "bake/export/Cal3DExporter.h"
#include "bake/export/tests/ExportTestSupport.h"

#include <gtest/gtest.h>

using namespace BakeExport;
using BakeExportTest::Crlf;

namespace {

// Identity values throughout, with rotation w at +1; the joints built from a graph below print -1
// in ROTATION.
const char kOneBone[] = "<SKELETON VERSION=\"1000\" NUMBONES=\"1\">\n"
                        "\t<BONE ID=\"0\" NAME=\"root\" NUMCHILDS=\"0\">\n"
                        "\t\t<TRANSLATION>0.000000 0.000000 0.000000</TRANSLATION>\n"
                        "\t\t<ROTATION>0.000000 0.000000 0.000000 1.000000</ROTATION>\n"
                        "\t\t<LOCALTRANSLATION>0.000000 0.000000 0.000000</LOCALTRANSLATION>\n"
                        "\t\t<LOCALROTATION>0.000000 0.000000 0.000000 1.000000</LOCALROTATION>\n"
                        "\t\t<PARENTID>-1</PARENTID>\n"
                        "\t</BONE>\n"
                        "</SKELETON>\n";

// The list names the bones that end at this node; it must agree with the bone array handed to
// BuildSkeleton alongside.
Skinner::SkinJoint Node(float x, float y, float z, std::initializer_list<int32_t> bones)
{
    Skinner::SkinJoint node;
    node.mPosition[0] = x, node.mPosition[1] = y, node.mPosition[2] = z;
    for (int32_t b : bones)
        node.mBones.push_back(b);
    return node;
}

} // namespace

TEST(Cal3DSkeletonFileTest, RootOnlyListPrintsTheRootNodeJoint)
{
    Zo::Test::ScratchDirectory scratch;
    cCal3DExporter exporter;
    const Skinner::SkinJoint nodes[] = {Node(1, 2, 3, {})};
    // With zero bones the bone and transform arrays may be null, and the single node still yields
    // one joint.
    ASSERT_EQ(exporter.BuildSkeleton(scratch.Wide("only"), nodes, 1, nullptr, nullptr, 0, 0, false), 1);
    exporter.WriteSkeleton();
    // The root's TRANSLATION is zero even though the node sits at (1, 2, 3); the position appears
    // negated in LOCALTRANSLATION. The number in the joint's name is the node index.
    EXPECT_EQ(scratch.ReadFile("only.xsf"),
              Crlf("<SKELETON VERSION=\"1000\" NUMBONES=\"1\">\n"
                   "\t<BONE ID=\"0\" NAME=\"joint_rootnode_0\" NUMCHILDS=\"0\">\n"
                   "\t\t<TRANSLATION>0.000000 0.000000 0.000000</TRANSLATION>\n"
                   "\t\t<ROTATION>0.000000 0.000000 0.000000 -1.000000</ROTATION>\n"
                   "\t\t<LOCALTRANSLATION>-1.000000 -2.000000 -3.000000</LOCALTRANSLATION>\n"
                   "\t\t<LOCALROTATION>0.000000 0.000000 0.000000 1.000000</LOCALROTATION>\n"
                   "\t\t<PARENTID>-1</PARENTID>\n"
                   "\t</BONE>\n"
                   "</SKELETON>\n"));
}

TEST(Cal3DSkeletonFileTest, OneBoneFormIsItsNineLinesWhateverTheExporterHolds)
{
    Zo::Test::ScratchDirectory scratch;
    cCal3DExporter exporter;
    exporter.SetPath(scratch.Wide("empty"));
    // No skeleton has been built at this point; the path alone is enough.
    exporter.WriteSingleBoneSkeleton();
    EXPECT_EQ(scratch.ReadFile("empty.xsf"), Crlf(kOneBone));

    const Skinner::SkinJoint nodes[] = {Node(0, 0, 0, {0}), Node(0, 1, 0, {0})};
    const Skinner::SkinBone bones[] = {{0, 1}};
    const Transform transforms[1];
    // The exporter now holds three joints and a new path, yet the next call must print the same
    // nine lines.
    exporter.BuildSkeleton(scratch.Wide("built"), nodes, 2, bones, transforms, 1, 1, false);
    exporter.WriteSingleBoneSkeleton();
    EXPECT_EQ(scratch.ReadFile("built.xsf"), Crlf(kOneBone));
}

// Two nodes joined by a connection bone: the root at the last leaf, the bone joint named by
// its bone index (0, while the joint is 1), an end-effector at the far node; a joint at the
// origin prints its bone-space translation as negated zeros.
TEST(Cal3DSkeletonFileTest, TwoNodeSkeletonPrintsEveryJoint)
{
    Zo::Test::ScratchDirectory scratch;
    cCal3DExporter exporter;
    const Skinner::SkinJoint nodes[] = {Node(0, 0, 0, {0}), Node(0, 1, 0, {0})};
    const Skinner::SkinBone bones[] = {{0, 1}};
    const Transform transforms[1];
    // The 0 is the number of part bones: bone 0 lies outside that range and is named
    // joint_connbone_0. The result is three joints: root, bone and end-effector.
    ASSERT_EQ(exporter.BuildSkeleton(scratch.Wide("pair"), nodes, 2, bones, transforms, 1, 0, false), 3);
    exporter.WriteSkeleton();
    // Joints 0 and 1 both stand at node 1 (0, 1, 0), so joint 1 has zero TRANSLATION and both
    // print -1 for y in LOCALTRANSLATION. Joint 2 at the origin is (0, 0, 0) - (0, 1, 0) = (0, -1,
    // 0) from its parent.
    EXPECT_EQ(scratch.ReadFile("pair.xsf"),
              Crlf("<SKELETON VERSION=\"1000\" NUMBONES=\"3\">\n"
                   "\t<BONE ID=\"0\" NAME=\"joint_rootnode_1\" NUMCHILDS=\"1\">\n"
                   "\t\t<TRANSLATION>0.000000 0.000000 0.000000</TRANSLATION>\n"
                   "\t\t<ROTATION>0.000000 0.000000 0.000000 -1.000000</ROTATION>\n"
                   "\t\t<LOCALTRANSLATION>-0.000000 -1.000000 -0.000000</LOCALTRANSLATION>\n"
                   "\t\t<LOCALROTATION>0.000000 0.000000 0.000000 1.000000</LOCALROTATION>\n"
                   "\t\t<PARENTID>-1</PARENTID>\n"
                   "\t\t<CHILDID>1</CHILDID>\n"
                   "\t</BONE>\n"
                   "\t<BONE ID=\"1\" NAME=\"joint_connbone_0\" NUMCHILDS=\"1\">\n"
                   "\t\t<TRANSLATION>0.000000 0.000000 0.000000</TRANSLATION>\n"
                   "\t\t<ROTATION>0.000000 0.000000 0.000000 -1.000000</ROTATION>\n"
                   "\t\t<LOCALTRANSLATION>-0.000000 -1.000000 -0.000000</LOCALTRANSLATION>\n"
                   "\t\t<LOCALROTATION>0.000000 0.000000 0.000000 1.000000</LOCALROTATION>\n"
                   "\t\t<PARENTID>0</PARENTID>\n"
                   "\t\t<CHILDID>2</CHILDID>\n"
                   "\t</BONE>\n"
                   "\t<BONE ID=\"2\" NAME=\"joint_eenode_0\" NUMCHILDS=\"0\">\n"
                   "\t\t<TRANSLATION>0.000000 -1.000000 0.000000</TRANSLATION>\n"
                   "\t\t<ROTATION>0.000000 0.000000 0.000000 -1.000000</ROTATION>\n"
                   "\t\t<LOCALTRANSLATION>-0.000000 -0.000000 -0.000000</LOCALTRANSLATION>\n"
                   "\t\t<LOCALROTATION>0.000000 0.000000 0.000000 1.000000</LOCALROTATION>\n"
                   "\t\t<PARENTID>1</PARENTID>\n"
                   "\t</BONE>\n"
                   "</SKELETON>\n"));
    // The same bone among the part bones is a plain bone joint.
    exporter.BuildSkeleton(scratch.Wide("part"), nodes, 2, bones, transforms, 1, 1, false);
    // WriteSkeleton follows the latest build, whose part count of 1 takes in bone 0.
    exporter.WriteSkeleton();
    EXPECT_NE(scratch.ReadFile("part.xsf").find("NAME=\"joint_bone_0\""), std::string::npos);
}

TEST(Cal3DSkeletonFileTest, MissingFolderWritesNothing)
{
    Zo::Test::ScratchDirectory scratch;
    cCal3DExporter exporter;
    // The parent folders do not exist in the scratch directory; the writer has to return normally
    // and leave no file behind.
    exporter.SetPath(scratch.Wide("no/such/folder/x"));
    exporter.WriteSingleBoneSkeleton();
    EXPECT_FALSE(scratch.Exists("no/such/folder/x.xsf"));
}

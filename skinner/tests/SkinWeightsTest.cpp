/*
 * Checks how ComputeSkinWeights turns tagged blob contributions into at most four bone weights per
 * mesh position. Most tests hand it a fixed table through Source, so the weights can be worked out
 * by hand; the first one asks a real cSkinSurface instead. The last test adds the adjacency,
 * normals and passes, writes the same input to a text file, runs a Python model on it and compares
 * the two results. Weights reduces a result to a map from bone to weight, so slot order matters
 * only where a test reads mBones itself.
 */
#include "skinner/SkinMesh.h"
#include "skinner/SkinWeights.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Skinner;

namespace {

// The bones are indices into the test's bone list, whose entries are in turn pairs of joint
// indices, and the two must agree: with bone 1 = {1, 2}, both joint 1 and joint 2 list bone 1.
SkinJoint Joint(float x, float y, float z, std::initializer_list<int32_t> bones)
{
    SkinJoint j;
    j.mPosition[0] = x;
    j.mPosition[1] = y;
    j.mPosition[2] = z;
    for (int32_t b : bones)
        j.mBones.push_back(b);
    return j;
}

// A mesh of lone positions (no triangles): enough for the per-position weights.
cSkinMesh Points(const std::vector<SkinVector3>& points)
{
    // Normals and adjacency stay empty, so the tests that use this mesh ask for 0 passes.
    cSkinMesh mesh;
    mesh.mPositions = points;
    return mesh;
}

using Contributions = std::vector<std::vector<SkinBlobContribution>>;

// The returned source holds the table by reference, so the table must outlive it, and it needs one
// row per mesh position because the row is picked by index alone. Rows are appended to out without
// clearing it. A tag with the top bit set names a joint (0x80000000 is joint 0); without it the
// tag is a bone number.
SkinContributionSource Source(const Contributions& table)
{
    return [&table](int32_t i, const float*, std::vector<SkinBlobContribution>& out) {
        for (const SkinBlobContribution& c : table[size_t(i)])
            out.push_back(c);
    };
}

// Bone -> weight of the entries above 0.
std::map<int, float> Weights(const SkinVertexWeights& w)
{
    // A bone found in two slots has its weights added, and unused slots drop out, so results
    // compare equal whatever order the slots are in.
    std::map<int, float> m;
    for (int e = 0; e < 4; ++e)
        if (w.mWeights[e] > 1e-7f)
            m[w.mBones[e]] += w.mWeights[e];
    return m;
}

// The rotation is the identity, so the record's own z axis is the world's z axis and its centre
// can be moved by choosing z alone.
SkinPartRecord Torso(float x, float z)
{
    SkinPartRecord r{};
    r.mKind = kPartKindTorso;
    r.mScale = 1.0f;
    r.mRotation[0] = r.mRotation[4] = r.mRotation[8] = 1.0f;
    r.mPosition[0] = x;
    r.mPosition[2] = z;
    return r;
}

} // namespace

TEST(SkinWeightsTest, MiddleOfABoneBelongsToThatBone)
{
    // A chain of three bones along x; one blob of bone 1 at its middle, through the real surface.
    const std::vector<SkinJoint> joints = {Joint(0, 0, 0, {0}), Joint(1, 0, 0, {0, 1}), Joint(2, 0, 0, {1, 2}),
                                           Joint(3, 0, 0, {2})};
    const std::vector<SkinBone> bones = {{0, 1}, {1, 2}, {2, 3}};
    cSkinSurface surface(0.01f);
    const float centre[3] = {1.5f, 0.0f, 0.0f};
    surface.AddBlob(centre, 1.0f, 0.4f, 1);
    // The cells are built after the blob is added and before the surface is asked for
    // contributions.
    ASSERT_TRUE(surface.BuildCells(0.05f));
    cSkinMesh mesh = Points({{1.5f, 0.0f, 0.0f}, {1.25f, 0.0f, 0.0f}});
    std::vector<SkinVertexWeights> out(2);
    ComputeSkinWeights(out.data(), joints, bones, nullptr, surface, mesh, {}, 0, 0.0f);
    // With a single blob the weights are normalised to 1 whatever its strength, and at the exact
    // middle no share passes to the joints at either end.
    EXPECT_EQ(Weights(out[0]), (std::map<int, float>{{1, 1.0f}}));
    // A quarter along: g = 0.25, f = 0.25: bone 1 takes c / 2, joint 1's two bones c / 4 each.
    const auto quarter = Weights(out[1]);
    ASSERT_EQ(quarter.size(), 2u);
    // Bone 1 gets its direct half plus its quarter through joint 1, 0.5 + 0.25 = 0.75; bone 0 gets
    // the other quarter of that joint.
    EXPECT_NEAR(quarter.at(1), 0.75f, 1e-6f);
    EXPECT_NEAR(quarter.at(0), 0.25f, 1e-6f);
}

// A contribution tagged with a joint is split evenly among the bones listed at that joint, here
// 1/3 each, and the 0.8 cancels when the weights are normalised.
TEST(SkinWeightsTest, JointBlobIsSharedByTheBonesMeetingThere)
{
    const std::vector<SkinJoint> joints = {Joint(0, 0, 0, {0, 1, 2}), Joint(1, 0, 0, {0}), Joint(0, 1, 0, {1}),
                                           Joint(0, 0, 1, {2})};
    const std::vector<SkinBone> bones = {{0, 1}, {0, 2}, {0, 3}};
    const Contributions table = {{{0x80000000u, 0.8f}}};
    cSkinMesh mesh = Points({{0, 0, 0}});
    SkinVertexWeights out{};
    ComputeSkinWeights(&out, joints, bones, nullptr, Source(table), mesh, {}, 0, 0.0f);
    const auto w = Weights(out);
    ASSERT_EQ(w.size(), 3u);
    for (const auto& [bone, weight] : w)
        EXPECT_NEAR(weight, 1.0f / 3.0f, 1e-6f) << bone;
    // The bone owner table renames the bones.
    const int32_t owners[3] = {7, 3, 5};
    std::vector<SkinBone> more = bones;
    // The list is padded to eight entries so that owner 7 is a valid index into it; the joints do
    // not list the added bones.
    more.resize(8, SkinBone{0, 1});
    ComputeSkinWeights(&out, joints, more, owners, Source(table), mesh, {}, 0, 0.0f);
    EXPECT_EQ(Weights(out).count(7), 1u);
    EXPECT_EQ(Weights(out).count(3), 1u);
    EXPECT_EQ(Weights(out).count(5), 1u);
}

// With the rule on and a torso bone strongest, the contributions no longer set the weights: they
// come from the distance between the position and each torso centre, so bone 6 loses its share
// although it contributed 0.5.
TEST(SkinWeightsTest, TorsoRuleReplacesTheWeightsNearTheSpine)
{
    // Six torso records whose centres (position - 0.15993178 z) lie at (m, 0, 0); bone 6 is no torso.
    std::vector<SkinPartRecord> records;
    for (int m = 0; m < 6; ++m)
        records.push_back(Torso(float(m), 0.15993178f));
    // Records run parallel to the bones, so bone 6 needs an entry too, one whose kind was never
    // set to torso.
    records.push_back(SkinPartRecord{});
    std::vector<SkinJoint> joints;
    std::vector<SkinBone> bones;
    for (int m = 0; m < 7; ++m)
    {
        // Each bone has two joints of its own, so a share that goes to a joint comes back to the
        // same bone and cannot blur the result.
        joints.push_back(Joint(float(m), 0, 0, {m}));
        joints.push_back(Joint(float(m), 1, 0, {m}));
        bones.push_back(SkinBone{2 * m, 2 * m + 1});
    }
    // At (3, 0, 0): bone 3 strongest, bone 6 also acts (both at their first joint).
    const Contributions table = {{{3u, 0.9f}, {6u, 0.5f}}};
    cSkinMesh mesh = Points({{3, 0, 0}});
    SkinVertexWeights out{};
    ComputeSkinWeights(&out, joints, bones, nullptr, Source(table), mesh, records, 0, 0.0f);
    EXPECT_EQ(Weights(out).size(), 2u); // rule off: bones 3 and 6

    const float x = 0.5f, r = 0.22453699f;
    ComputeSkinWeights(&out, joints, bones, nullptr, Source(table), mesh, records, 0, x);
    // A centre at distance d weighs x / (x + d - r), but 1 once d is below r. Here d = 1 gives 0.5
    // / 1.2755 = 0.392 and d = 2 gives 0.5 / 2.2755 = 0.220, so the sum is 1 + 0.784 + 0.220 =
    // 2.004 and bone 3 ends at 0.499. Bone 0, at distance 3, finds no slot left.
    const float w3 = 1.0f, w24 = x / (x + 1.0f - r), w15 = x / (x + 2.0f - r);
    const float sum = w3 + 2.0f * w24 + w15;
    EXPECT_EQ(out.mBones[0], 3);
    EXPECT_EQ(out.mBones[3], 1); // 1 and 5 tie: the lower number first
    const auto w = Weights(out);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_NEAR(w.at(3), w3 / sum, 1e-6f);
    EXPECT_NEAR(w.at(2), w24 / sum, 1e-6f);
    EXPECT_NEAR(w.at(4), w24 / sum, 1e-6f);
    EXPECT_NEAR(w.at(1), w15 / sum, 1e-6f);
    // The strongest a non-torso bone: the rule does nothing.
    const Contributions other = {{{3u, 0.4f}, {6u, 0.5f}}};
    ComputeSkinWeights(&out, joints, bones, nullptr, Source(other), mesh, records, 0, x);
    EXPECT_EQ(out.mBones[0], 6);
}

// Tags outside the joint and bone lists must be skipped before normalising: the two of 3.0 would
// otherwise outweigh the 0.5 of bone 1, which is expected to end at exactly 1. A position with no
// contribution falls back to bone 0 at full weight, so its weights still sum to 1.
TEST(SkinWeightsTest, TagsPastTheSkeletonAndUnreachedPositions)
{
    const std::vector<SkinJoint> joints = {Joint(0, 0, 0, {0}), Joint(1, 0, 0, {0, 1}), Joint(2, 0, 0, {1})};
    const std::vector<SkinBone> bones = {{0, 1}, {1, 2}};
    // A surface built for a larger creature names bone 40 and joint 9; position 1 has no blob.
    const Contributions table = {{{1u, 0.5f}, {40u, 3.0f}, {0x80000009u, 3.0f}}, {}};
    cSkinMesh mesh = Points({{1.5f, 0, 0}, {9, 9, 9}});
    std::vector<SkinVertexWeights> out(2);
    ComputeSkinWeights(out.data(), joints, bones, nullptr, Source(table), mesh, {}, 0, 0.0f);
    EXPECT_EQ(Weights(out[0]), (std::map<int, float>{{1, 1.0f}}));
    EXPECT_EQ(out[1].mBones[0], 0);
    EXPECT_FLOAT_EQ(out[1].mWeights[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1].mWeights[1] + out[1].mWeights[2] + out[1].mWeights[3], 0.0f);
}

// The loop offers 70 different bones in 35 calls. The first 32 calls fill the 64 entries, and
// bones 64 to 69 are dropped without disturbing those already held.
TEST(SkinWeightsTest, AccumulatorKeepsSixtyFourBones)
{
    SkinWeightAccumulator acc;
    for (int b = 0; b < 70; b += 2)
    {
        SkinVertexWeights w{{uint8_t(b), uint8_t(b + 1), 0, 0}, {0.5f, 0.5f, 0.0f, 0.0f}};
        acc.Add(w, 1.0f);
    }
    EXPECT_EQ(acc.mCount, 64);
    // Known bones still add up when the accumulator is full: 0.5 + 2 * 0.25 = 1 for bones 0 and
    // 63, while bone 64 stays out. Entries are in order of arrival, which here equals the bone
    // number.
    SkinVertexWeights again{{0, 63, 64, 0}, {0.25f, 0.25f, 0.25f, 0.0f}};
    acc.Add(again, 2.0f);
    EXPECT_EQ(acc.mCount, 64);
    EXPECT_FLOAT_EQ(acc.mWeights[0], 1.0f);
    EXPECT_FLOAT_EQ(acc.mWeights[63], 1.0f);
}

// A 5 x 4 grid of positions with some normals tilted by 20 and 40 degrees, a skeleton of three
// torso bones, a limb and a tail, random contributions; compared with the model for 0 to 3
// passes, with the torso rule off and on.
TEST(SkinWeightsTest, MatchesTheModel)
{
    cSkinMesh mesh;
    const int nx = 5, ny = 4;
    // The fixed seed repeats the same generator sequence on each run.
    std::mt19937 rng(117);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
        {
            mesh.mPositions.push_back(SkinVector3{0.5f * float(i), 0.5f * float(j), 0.0f});
            // Spreads the tilts over the grid: i = 0, j = 0 gives 0, so 40 degrees; i = 3, j = 0
            // gives 21 % 5 = 1, so 20 degrees; 2 to 4 leave the normal along z.
            const int pick = (i * 7 + j * 3) % 5;
            const float angle = pick == 0 ? 0.698132f : (pick == 1 ? 0.349066f : 0.0f);
            mesh.mNormals.push_back(SkinVector3{std::sin(angle), 0.0f, std::cos(angle)});
        }
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i)
        {
            // Each square becomes two triangles along its a-c diagonal: the first has a, b, c, d =
            // 0, 1, 6, 5, giving 0 1 6 and 0 6 5. The shared edge runs in opposite directions in
            // the two.
            const uint32_t a = uint32_t(j * nx + i), b = a + 1, c = a + uint32_t(nx) + 1, d = a + uint32_t(nx);
            for (uint32_t p : {a, b, c, a, c, d})
                mesh.mCornerPosition.push_back(p);
        }
    // Must follow the corner list; the mPositionCorner and mCornerTwin values written for the
    // model below are read after this call.
    mesh.BuildAdjacency();

    const std::vector<SkinJoint> joints = {Joint(0, 0.75f, 0, {0}),      Joint(0.7f, 0.75f, 0, {0, 1}),
                                           Joint(1.4f, 0.8f, 0, {1, 2, 3}), Joint(2, 0.75f, 0.1f, {2, 4}),
                                           Joint(1.4f, 1.5f, 0, {3}),     Joint(2.3f, 0.2f, 0, {4})};
    const std::vector<SkinBone> bones = {{0, 1}, {1, 2}, {2, 3}, {2, 4}, {3, 5}};
    // Bone 4 is owned by bone 2, so the two can meet in one result and their weights must be
    // merged.
    const int32_t owners[5] = {0, 1, 2, 3, 2};
    std::vector<SkinPartRecord> records = {Torso(0.3f, 0.2f), Torso(1.0f, 0.1f), Torso(1.7f, 0.15f)};
    // A scale other than 1 makes the torso rule's use of mScale show up in the comparison.
    records[1].mScale = 1.3f;
    records.push_back(SkinPartRecord{});
    Contributions table(mesh.mPositions.size());
    // Stops one short so that the last position has no contribution and the fallback is compared
    // as well.
    for (size_t i = 0; i + 1 < table.size(); ++i)
    {
        const int n = 1 + int(unit(rng) * 3.0f);
        for (int k = 0; k < n; ++k)
        {
            // Eleven tags: 0 to 4 are the bones, 5 to 10 become joints 0 to 5. The remainder
            // guards against a draw that rounds up to 1. A position may draw the same tag twice.
            const int pick = int(unit(rng) * 11.0f) % 11;
            const uint32_t tag = pick < 5 ? uint32_t(pick) : (0x80000000u | uint32_t(pick - 5));
            table[i].push_back({tag, 0.05f + unit(rng)});
        }
    }

    const Zo::Test::ScratchDirectory folder; // the model's files, removed however the test ends
    ASSERT_FALSE(folder.Path().empty());
    const std::string input = folder / "in.txt", output = folder / "out.txt";
    const std::string script = QmTest::TestPath("QM_SOURCE_DIR") + "/skinner/tests/support/weights_model.py";
    for (float falloff : {0.0f, 0.3f})
        for (int passes = 0; passes <= 3; ++passes)
        {
            {
                // The enclosing block closes the stream, and so flushes the file, before the
                // script reads it.
                std::ofstream in(input);
                // Nine significant digits bring a float back exactly from text, so both sides
                // start from the same values.
                in.precision(9);
                for (const SkinJoint& j : joints)
                {
                    in << "joint " << j.mPosition[0] << " " << j.mPosition[1] << " " << j.mPosition[2];
                    for (int32_t b : j.mBones)
                        in << " " << b;
                    in << "\n";
                }
                for (size_t b = 0; b < bones.size(); ++b)
                    in << "bone " << bones[b].mFirst << " " << bones[b].mSecond << " " << owners[b] << "\n";
                for (size_t r = 0; r < 3; ++r)
                    in << "torso " << records[r].mPosition[0] << " " << records[r].mPosition[1] << " "
                       << records[r].mPosition[2] << " " << records[r].mScale << " " << records[r].mRotation[6] << " "
                       << records[r].mRotation[7] << " " << records[r].mRotation[8] << "\n";
                for (size_t i = 0; i < mesh.mPositions.size(); ++i)
                {
                    const SkinVector3 p = mesh.mPositions[i], n = mesh.mNormals[i];
                    in << "position " << p.x << " " << p.y << " " << p.z << " " << n.x << " " << n.y << " " << n.z << " "
                       << mesh.mPositionCorner[i] << "\n";
                    for (const SkinBlobContribution& c : table[i])
                        in << "contrib " << i << " " << c.first << " " << c.second << "\n";
                }
                for (size_t k = 0; k < mesh.mCornerPosition.size(); ++k)
                    in << "corner " << mesh.mCornerPosition[k] << " " << mesh.mCornerTwin[k] << "\n";
                in << "passes " << passes << "\nfalloff " << falloff << "\n";
            }
            const std::string command = "/usr/bin/python3 '" + script + "' '" + input + "' '" + output + "'";
            // Stops here on failure, since output may still hold the lines of the previous round
            // and would be compared with the wrong settings.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            std::vector<SkinVertexWeights> out(mesh.mPositions.size());
            ComputeSkinWeights(out.data(), joints, bones, owners, Source(table), mesh, records, passes, falloff);
            std::ifstream model(output);
            for (size_t i = 0; i < out.size(); ++i)
            {
                // The model writes one line per position, in order: four bones, then their four
                // weights.
                std::string line;
                ASSERT_TRUE(std::getline(model, line));
                std::istringstream fields(line);
                int b[4];
                float w[4];
                fields >> b[0] >> b[1] >> b[2] >> b[3] >> w[0] >> w[1] >> w[2] >> w[3];
                std::map<int, float> expected;
                for (int e = 0; e < 4; ++e)
                    if (w[e] > 1e-7f)
                        expected[b[e]] += w[e];
                const auto mine = Weights(out[i]);
                // Equal sizes plus each expected bone being found means that both sides name the
                // same set of bones.
                ASSERT_EQ(mine.size(), expected.size()) << "position " << i << " passes " << passes << " x " << falloff;
                for (const auto& [bone, weight] : expected)
                {
                    ASSERT_EQ(mine.count(bone), 1u) << "position " << i << " bone " << bone;
                    EXPECT_NEAR(mine.at(bone), weight, 2e-5f) << "position " << i << " passes " << passes;
                }
            }
        }
}

/*
 * Checks the mesh geometry operations on meshes of a few vertices, whose results can be worked out
 * by hand. A test appends streams to a held mesh, runs one operation and reads the float data back
 * for comparison. Streams are then addressed by their position in mStreams, so the order of the
 * AddStream calls is part of each expectation. Transforming, bounds and tangent generation work on
 * the one mesh, while morphing and skinning read a source and fill a separate dest, and those
 * tests also check that the source keeps its values.
 */
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/mesh/MeshGeometry.h"
#include "graphics/mesh/tests/MeshFixtures.h"
#include "graphics/world/CpuSkinning.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace MeshTest;

// Appends without looking for a stream of the same usage, so a mesh can hold two position delta
// streams, as the dense morph test needs. The array is handed over by reference count, which lets
// a test keep its own handle to the same block.
int32_t AddStream(cMeshData& mesh, int32_t usage, int32_t type, const RefCountedArray& data, int32_t domain = 0)
{
    RefSlot32 s;
    s.mUsage = usage;
    s.mType = type;
    s.mDomain = domain;
    s.mData = data;
    mesh.mStreams.push_back(s);
    return int32_t(mesh.mStreams.size() - 1);
}

void ExpectFloats(const std::vector<float>& got, const std::vector<float>& expect, float tolerance = 1e-5f)
{
    // The sizes must match before the loop indexes both vectors. A failed ASSERT leaves only this
    // helper, and the calling test carries on.
    ASSERT_EQ(got.size(), expect.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expect[i], tolerance) << i;
}

// Each row is the image of one axis, so vectors multiply from the left. With scale 2 and position
// (5, 0, 0), the point (1, 0, 0) turns to (0, 1, 0), grows to (0, 2, 0) and lands on (5, 2, 0).
Transform Turn90Z(float scale, float x, float y, float z)
{
    Transform t;
    Matrix3 r;
    const float rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}; // x -> y, y -> -x
    std::memcpy(r.m, rows, sizeof rows);
    t.SetRotation(r);
    t.SetScale(scale);
    const float p[3] = {x, y, z};
    t.SetPosition(p);
    return t;
}

TEST(MeshGeometryTest, IdentityTransformSharesAndOffsetCopiesOnlyPositions)
{
    MeshHolder mesh;
    const RefCountedArray positions = Floats({1, 2, 3, 4, 5, 6}, 3), normals = Floats({0, 0, 1, 0, 1, 0}, 3);
    AddStream(*mesh, kUsagePosition, kTypeVector3, positions);
    AddStream(*mesh, kUsageNormal, kTypeVector3, normals);
    // An identity transform must leave both streams on the very blocks held by the local arrays,
    // which comparing block pointers shows and comparing values would not.
    TransformMesh(Transform{}, *mesh);
    EXPECT_EQ(mesh->mStreams[0].mData.GetBlock(), positions.GetBlock());
    EXPECT_EQ(mesh->mStreams[1].mData.GetBlock(), normals.GetBlock());

    Transform offset;
    const float p[3] = {10, 0, -1};
    offset.SetPosition(p);
    TransformMesh(offset, *mesh);
    // The local handle still refers to the old block, so moving the positions has to go to a new
    // one; the last check of this test confirms that the old values survive. Normals do not depend
    // on an offset and stay shared.
    EXPECT_NE(mesh->mStreams[0].mData.GetBlock(), positions.GetBlock());
    EXPECT_EQ(mesh->mStreams[1].mData.GetBlock(), normals.GetBlock());
    ExpectFloats(FloatValues(mesh->mStreams[0].mData), {11, 2, 2, 14, 5, 5});
    ExpectFloats(FloatValues(positions), {1, 2, 3, 4, 5, 6});
}

TEST(MeshGeometryTest, RotationTurnsDirectionsAndScalesOnlyDeltas)
{
    MeshHolder mesh;
    // The fourth component, 7, is no coordinate and must come through unchanged.
    AddStream(*mesh, kUsagePosition, kTypeVector4, Floats({1, 0, 0, 7}, 4));
    AddStream(*mesh, kUsageNormal, kTypeVector3, Floats({1, 0, 0}, 3));
    const uint8_t packed[4] = {254, 127, 127, 0}; // (1, 0, 0)
    AddStream(*mesh, kUsageTangent, kTypeUbyte4, Raw(packed, 1, 4));
    AddStream(*mesh, kUsageBinormal, kTypeVector3, Floats({1, 0, 0}, 3));
    AddStream(*mesh, kUsagePositionDelta, kTypeVector3, Floats({0, 1, 0}, 3));
    AddStream(*mesh, kUsageNormalDelta, kTypeVector3, Floats({1, 0, 0}, 3));
    TransformMesh(Turn90Z(2, 5, 0, 0), *mesh);
    ExpectFloats(FloatValues(mesh->mStreams[0].mData), {5, 2, 0, 7});
    ExpectFloats(FloatValues(mesh->mStreams[1].mData), {0, 1, 0});
    EXPECT_NE(mesh->mStreams[2].mType, kTypeUbyte4); // unpacked, then turned
    // The wider tolerance allows for the coarse steps of a direction stored in bytes.
    ExpectFloats(FloatValues(mesh->mStreams[2].mData), {0, 1, 0}, 1e-2f);
    // The binormal is expected to stay as it was, unlike the normal and the tangent.
    ExpectFloats(FloatValues(mesh->mStreams[3].mData), {1, 0, 0});
    // Deltas are turned and scaled but not offset: (0, 1, 0) turns to (-1, 0, 0) and doubles to
    // (-2, 0, 0), without the 5 in x. The normal delta is scaled as well, whereas the normal
    // itself keeps its length.
    ExpectFloats(FloatValues(mesh->mStreams[4].mData), {-2, 0, 0});
    ExpectFloats(FloatValues(mesh->mStreams[5].mData), {0, 2, 0});
}

TEST(MeshGeometryTest, BoundsCoverTheAxisAndTheTurnAboutZ)
{
    struct Case
    {
        const char* name;
        std::vector<float> positions;
        float start[6];
        float expect[6];
    };
    // Boxes are minimum xyz, then maximum xyz. In x the box takes the distance from the z axis
    // both ways, in y and z the position itself: (3, 4, 0) lies 5 from the axis, giving x from -5
    // to 5 but y only from 0 to 4. The start with x from 1 to -1 is inverted in x alone, so its
    // zeros in y and z still count, and points at z = 1 and 2 give z from 0 to 2.
    const Case cases[] = {
        {"on the axis", {0, 0, 1, 0, 0, 2}, {1, 0, 0, -1, 0, 0}, {0, 0, 0, 0, 0, 2}},
        {"off the axis", {3, 4, 0}, {1, 0, 0, -1, 0, 0}, {-5, 0, 0, 5, 4, 0}},
        {"grows a box", {1, 1, 1}, {-1, -2, -3, 0, 0, 0}, {-1.41421356f, -2, -3, 1.41421356f, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshHolder mesh;
        AddStream(*mesh, kUsagePosition, kTypeVector3, Floats(c.positions, 3));
        float box[6];
        std::copy(c.start, c.start + 6, box);
        ExtendBoundsByMesh(*mesh, box);
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(box[k], c.expect[k], 1e-5f) << k;
    }
    // With no streams at all the box must keep its inverted start.
    MeshHolder none;
    float box[6] = {1, 0, 0, -1, 0, 0};
    ExtendBoundsByMesh(*none, box);
    EXPECT_EQ(box[0], 1.0f);
}

TEST(MeshGeometryTest, TriangleBasisFollowsTheTextureMapping)
{
    const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
    struct Case
    {
        const char* name;
        float uv1[2], uv2[2];
        float tangent[3];
    };
    // The tangent is the change of position per unit of u, so doubling u along the first edge
    // halves it to 0.5. The mirrored case still expects +x although u falls along that edge, and
    // the degenerate one, whose texture triangle has no area, expects (1, 0, 0) and not the result
    // of a division by zero.
    const Case cases[] = {
        {"aligned", {1, 0}, {0, 1}, {1, 0, 0}},
        {"stretched", {2, 0}, {0, 1}, {0.5f, 0, 0}},
        {"turned", {0, 1}, {-1, 0}, {0, -1, 0}},
        {"mirrored", {-1, 0}, {0, 1}, {1, 0, 0}},
        {"degenerate", {0, 0}, {0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float uv0[2] = {0, 0};
        // The 7s mark the middle vector, which the call must leave alone; the tangent goes to the
        // first three floats and the normal to the last three.
        float out[9] = {9, 9, 9, 7, 7, 7, 9, 9, 9};
        TriangleTangentBasis(p0, p1, p2, uv0, c.uv1, c.uv2, out);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[k], c.tangent[k], 1e-6f);
        EXPECT_EQ(out[3], 7.0f);
        EXPECT_EQ(out[8], 1.0f); // e1 x e2 = z
    }
}

// Two triangles of a unit quad in the xy plane, texture coordinates = (x, y).
void Quad(cMeshData& mesh, const std::vector<float>& normals)
{
    // The order fixes the stream numbers 0 to 3 that the part below and the tests refer to.
    AddStream(mesh, kUsagePosition, kTypeVector3, Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 3));
    AddStream(mesh, kUsageNormal, kTypeVector3, Floats(normals, 3));
    AddStream(mesh, kUsageBinormal, kTypeVector3, Floats(std::vector<float>(12, 0), 3));
    AddStream(mesh, kUsageTexCoord, kTypeVector2, Floats({0, 0, 1, 0, 1, 1, 0, 1}, 2));
    // Stream 2, the binormal, is left out of the references on purpose, so that a test can see it
    // being added.
    mesh.mParts.push_back(Part({0, 1, 3}, 4, Indices({0, 1, 2, 0, 2, 3}, 2)));
    MeshPrimitiveGroup group;
    group.mEnd = 6;
    mesh.mPrimitiveGroups.push_back(group);
}

TEST(MeshGeometryTest, TangentsAreMadeOrthogonalToTheNormalsAndReferenced)
{
    MeshHolder mesh;
    // Normals of length 2 leaning towards x: (0.6, 0, 0.8) once normalised.
    std::vector<float> normals;
    for (int i = 0; i < 4; ++i)
        normals.insert(normals.end(), {1.2f, 0, 1.6f});
    Quad(*mesh, normals);
    ASSERT_TRUE(GenerateTangents(*mesh));
    // The new stream follows the four existing ones. Both triangles map u to x, so every vertex
    // starts from the same tangent (1, 0, 0).
    const int32_t tangent = mesh->FindStream(kUsageTangent, 0, kTypeVector3);
    ASSERT_EQ(tangent, 4);
    EXPECT_EQ(mesh->mStreams[4].mDomain, kDomainMaterial);
    // (1, 0, 0) - n (n . (1, 0, 0)) = (0.64, 0, -0.48), normalised.
    std::vector<float> expect;
    for (int i = 0; i < 4; ++i)
        expect.insert(expect.end(), {0.8f, 0, -0.6f});
    ExpectFloats(FloatValues(mesh->mStreams[4].mData), expect);
    std::vector<uint16_t> refs;
    for (const MeshStreamRef& r : mesh->mParts[0].mStreamRefs)
        refs.push_back(r.mStream);
    // The part began with 0, 1 and 3; the binormal and the new tangent are both added, and the
    // references end up in ascending order.
    EXPECT_EQ(refs, (std::vector<uint16_t>{0, 1, 2, 3, 4}));
}

TEST(MeshGeometryTest, NoTextureCoordinatesNoTangents)
{
    MeshHolder mesh;
    Quad(*mesh, std::vector<float>(12, 1));
    // Relabelling the stream hides the texture coordinates while everything else stays valid. The
    // failed call must add neither a stream nor a reference.
    mesh->mStreams[3].mUsage = kUsageColor;
    EXPECT_FALSE(GenerateTangents(*mesh));
    EXPECT_EQ(mesh->mStreams.size(), 4u);
    EXPECT_EQ(mesh->mParts[0].mStreamRefs.size(), 3u);
}

TEST(MeshGeometryTest, DenseMorphTargetsBlendByWeight)
{
    MeshHolder source, dest;
    AddStream(*source, kUsagePosition, kTypeVector3, Floats({1, 1, 1, 2, 2, 2}, 3));
    AddStream(*source, kUsageNormal, kTypeVector3, Floats({0, 0, 2, 0, 3, 0}, 3));
    AddStream(*source, kUsagePositionDelta, kTypeVector3, Floats({1, 0, 0, 1, 0, 0}, 3));
    AddStream(*source, kUsagePositionDelta, kTypeVector3, Floats({0, 1, 0, 0, 0, 1}, 3));
    source->mParts.push_back(Part({0, 1, 2, 3}, 2));
    const float zero[2] = {0, 0};
    MorphMesh(2, zero, *source, *dest);
    ExpectFloats(FloatValues(dest->mStreams[0].mData), {1, 1, 1, 2, 2, 2});
    // Normals are brought to unit length even when all weights are zero: (0, 0, 2) becomes (0, 0,
    // 1).
    ExpectFloats(FloatValues(dest->mStreams[1].mData), {0, 0, 1, 0, 1, 0});
    EXPECT_EQ(dest->mParts[0].mStreamRefs.size(), 2u); // delta references dropped
    const float weights[2] = {0.5f, 2};
    MorphMesh(2, weights, *source, *dest);
    // Vertex 0 is (1, 1, 1) + 0.5 (1, 0, 0) + 2 (0, 1, 0) = (1.5, 3, 1). As dest is used a second
    // time, its streams have to be replaced, not appended to.
    ExpectFloats(FloatValues(dest->mStreams[0].mData), {1.5f, 3, 1, 2.5f, 2, 4});
    ExpectFloats(FloatValues(source->mStreams[0].mData), {1, 1, 1, 2, 2, 2});
}

TEST(MeshGeometryTest, IndexedDeltasOutsideTheWeightsContributeNothing)
{
    MeshHolder source, dest;
    AddStream(*source, kUsagePosition, kTypeVector3, Floats({0, 0, 0, 0, 0, 0, 0, 0, 0}, 3));
    AddStream(*source, kUsagePositionDelta, kTypeVector3, Floats({1, 0, 0, 1, 0, 0, 1, 0, 0}, 3));
    // Each entry picks the weight for the delta of the same vertex. Entry 1 takes weight 3, while
    // 2 lies past the two weights and -1 before them, so those vertices stay put.
    const int32_t rows[3] = {1, 2, -1};
    AddStream(*source, kUsageIndex, kTypeInt32, Raw(rows, 3, 4));
    const float weights[2] = {0.25f, 3};
    MorphMesh(2, weights, *source, *dest);
    ExpectFloats(FloatValues(dest->mStreams[0].mData), {3, 0, 0, 0, 0, 0, 0, 0, 0});
}

TEST(MeshGeometryTest, SkinMeshTakesInfluencesFromTheWeightType)
{
    // Palette: bone 0 moves along x, bone 1 along y.
    const float palette[24] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0};
    // The palette counts rows of four floats, three to a bone. The blend indices are row numbers
    // too, so 3 means bone 1.
    const SkinPaletteView view{palette, 6};
    const uint8_t indices[4] = {0, 3, 0, 0}, weights[4] = {128, 127, 0, 0};
    struct Case
    {
        const char* name;
        bool withWeights;
        float expect[3];
    };
    // The weights 128 and 127 add up to 255, that is 1, and split the vertex between both bones.
    // Without a weight stream the first index takes full influence, and bone 0 moves the vertex by
    // 1 in x.
    const Case cases[] = {
        {"ubyte4N weights", true, {128 / 255.0f, 127 / 255.0f, 0}},
        {"no weights", false, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshHolder source, dest;
        AddStream(*source, kUsagePosition, kTypeVector3, Floats({0, 0, 0}, 3));
        AddStream(*source, kUsageBlendIndex, kTypeUbyte4, Raw(indices, 1, 4));
        if (c.withWeights)
            AddStream(*source, kUsageBlendWeight, kTypeUbyte4N, Raw(weights, 1, 4));
        ASSERT_TRUE(SkinMesh(view, *source, *dest));
        ExpectFloats(FloatValues(dest->mStreams[0].mData), {c.expect[0], c.expect[1], c.expect[2]});
        ExpectFloats(FloatValues(source->mStreams[0].mData), {0, 0, 0});
    }
    MeshHolder bare, dest;
    AddStream(*bare, kUsagePosition, kTypeVector3, Floats({0, 0, 0}, 3));
    // Blend indices are required, and without them dest stays empty.
    EXPECT_FALSE(SkinMesh(view, *bare, *dest));
    EXPECT_TRUE(dest->mStreams.empty());
}

TEST(MeshGeometryTest, Matrix34BecomesTransformAndMatrix4)
{
    // Scale 2 times the turn x -> y (rows (0, 1, 0), (-1, 0, 0), (0, 0, 1)) as columns, then
    // the translation (1, 2, 3) in the fourth column.
    const float m[12] = {0, -2, 0, 1, 2, 0, 0, 2, 0, 0, 2, 3};
    Transform t;
    t.mChangeCount = 5;
    TransformFromMatrix34(m, t);
    const float rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(t.mRotation[k], rows[k], 1e-6f) << k;
    EXPECT_FLOAT_EQ(t.mScale, 2.0f);
    EXPECT_EQ(t.mPosition[2], 3.0f);
    EXPECT_EQ(t.mFlags, Transform::kFlagRotation | Transform::kFlagPosition);
    // The counter goes on from its earlier value, 5, by three and does not start afresh.
    EXPECT_EQ(t.mChangeCount, 8);
    Matrix4 out;
    Matrix34ToMatrix4(m, out);
    // The result is the transpose of the input with a last column of (0, 0, 0, 1), so the
    // translation moves from the fourth column to elements 12 to 14. The scale stays in the axes
    // here, while the Transform holds it apart from its rotation.
    const float expect[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(out[k], expect[k]) << k;
}

} // namespace

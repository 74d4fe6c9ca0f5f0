// Welding of the merged export mesh: equal corners become one vertex numbered by first use,
// corners that differ in any list stay apart, vertices are shared only inside a palette
// segment, and a mesh whose indices or boundaries do not fit is copied unchanged.
// Expected values worked out by hand.
#include "bake/model/ExportMeshWeld.h"

#include "bake/model/ExportMesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A square of two triangles over the corners A (0, 0), B (1, 0), C (1, 1), D (0, 1), each
// triangle corner a vertex of its own: (A, B, C) then (A, C, D).
cExportMesh CornerSquare()
{
    cExportMesh m;
    const float p[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int c : {0, 1, 2, 0, 2, 3})
    {
        m.mPositions.push_back({p[c][0], p[c][1], 0});
        m.mNormals.push_back({0, 0, 1});
        m.mTangents.push_back({1, 0, 0});
        m.mUvs.push_back({p[c][0], p[c][1]});
        m.mBoneSlots.push_back({uint16_t(3 * c), 0, 0, 0});
        m.mWeights.push_back({1, 0, 0, 0});
    }
    m.mIndices = {0, 1, 2, 3, 4, 5};
    m.mPartClasses = {4, 5};
    m.mValue = 0xD7BE35F9u;
    return m;
}

TEST(ExportMeshWeldTest, EqualCornersShareOneVertexInFirstUseOrder)
{
    const cExportMesh m = CornerSquare();
    cExportMesh out;
    std::vector<uint32_t> bounds = {0, 6};
    ASSERT_TRUE(WeldExportMesh(m, {0, 6}, out, bounds));
    // A, B, C, then D: the second triangle names A and C again.
    EXPECT_EQ(out.mIndices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(out.mPositions.size(), 4u);
    const std::array<float, 3> positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (size_t v = 0; v < 4; ++v)
    {
        EXPECT_EQ(out.mPositions[v], positions[v]) << v;
        EXPECT_EQ(out.mUvs[v], (std::array<float, 2>{positions[v][0], positions[v][1]})) << v;
        EXPECT_EQ(out.mBoneSlots[v][0], uint16_t(3 * v)) << v;
    }
    EXPECT_EQ(out.mNormals.size(), 4u);
    EXPECT_EQ(out.mTangents.size(), 4u);
    EXPECT_EQ(out.mWeights.size(), 4u);
    EXPECT_EQ(bounds, (std::vector<uint32_t>{0, 4}));
    EXPECT_EQ(out.mPartClasses, m.mPartClasses);
    EXPECT_EQ(out.mValue, m.mValue);
}

TEST(ExportMeshWeldTest, CornersThatDifferInAnyListStayApart)
{
    // The second A (vertex 3) changed in one list: five vertices, the second triangle naming
    // its own A (number 3) and the shared C (number 2).
    const struct
    {
        const char* list;
        void (*change)(cExportMesh&);
    } cases[] = {
        {"position", [](cExportMesh& m) { m.mPositions[3][2] = 0.5f; }},
        {"negative zero", [](cExportMesh& m) { m.mPositions[3][0] = -0.0f; }},
        {"normal", [](cExportMesh& m) { m.mNormals[3] = {0, 1, 0}; }},
        {"tangent", [](cExportMesh& m) { m.mTangents[3] = {0, 1, 0}; }},
        {"texture coordinate", [](cExportMesh& m) { m.mUvs[3][1] = 0.25f; }},
        {"bone slot", [](cExportMesh& m) { m.mBoneSlots[3][1] = 3; }},
        {"weight", [](cExportMesh& m) { m.mWeights[3] = {0.5f, 0.5f, 0, 0}; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.list);
        cExportMesh m = CornerSquare();
        c.change(m);
        cExportMesh out;
        std::vector<uint32_t> bounds = {0, 6};
        ASSERT_TRUE(WeldExportMesh(m, {0, 6}, out, bounds));
        EXPECT_EQ(out.mIndices, (std::vector<uint32_t>{0, 1, 2, 3, 2, 4}));
        EXPECT_EQ(out.mPositions.size(), 5u);
        EXPECT_EQ(out.mPositions[3], m.mPositions[3]);
        EXPECT_EQ(out.mWeights[3], m.mWeights[3]);
        EXPECT_EQ(bounds, (std::vector<uint32_t>{0, 5}));
    }
}

TEST(ExportMeshWeldTest, SegmentsShareNoVertexAndUnusedVerticesGo)
{
    // Segment 0 is the first triangle, segment 1 the second: A and C are in both, so each
    // segment keeps its own. Vertex 6 (a copy of D) is named by no index.
    cExportMesh m = CornerSquare();
    m.mPositions.push_back(m.mPositions[5]);
    m.mNormals.push_back(m.mNormals[5]);
    m.mTangents.push_back(m.mTangents[5]);
    m.mUvs.push_back(m.mUvs[5]);
    m.mBoneSlots.push_back(m.mBoneSlots[5]);
    m.mWeights.push_back(m.mWeights[5]);
    cExportMesh out;
    std::vector<uint32_t> bounds = {0, 3, 7};
    ASSERT_TRUE(WeldExportMesh(m, {0, 3, 6}, out, bounds));
    EXPECT_EQ(out.mIndices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(out.mPositions.size(), 6u);
    EXPECT_EQ(bounds, (std::vector<uint32_t>{0, 3, 6}));

    // Both triangles in one segment, the unnamed copy of D left out.
    bounds = {0, 7};
    ASSERT_TRUE(WeldExportMesh(m, {0, 6}, out, bounds));
    EXPECT_EQ(out.mPositions.size(), 4u);
    EXPECT_EQ(bounds, (std::vector<uint32_t>{0, 4}));
}

TEST(ExportMeshWeldTest, InfluencesNotParallelAreLeftOut)
{
    // Without parallel bone slots the corners weld on their geometry alone; the welded mesh
    // has no influences, as the renderer mesh would have had none.
    cExportMesh m = CornerSquare();
    m.mBoneSlots.pop_back();
    cExportMesh out;
    std::vector<uint32_t> bounds = {0, 6};
    ASSERT_TRUE(WeldExportMesh(m, {0, 6}, out, bounds));
    EXPECT_EQ(out.mPositions.size(), 4u);
    EXPECT_TRUE(out.mBoneSlots.empty());
    EXPECT_TRUE(out.mWeights.empty());
}

TEST(ExportMeshWeldTest, IndicesOrBoundsThatDoNotFitGiveACopy)
{
    const struct
    {
        const char* why;
        std::vector<uint32_t> indices;
        std::vector<uint32_t> indexBounds;
    } cases[] = {
        {"an index past the vertices", {0, 1, 2, 3, 4, 6}, {0, 6}},
        {"bounds short of the index count", {0, 1, 2, 3, 4, 5}, {0, 3}},
        {"bounds not from 0", {0, 1, 2, 3, 4, 5}, {3, 6}},
        {"bounds going back", {0, 1, 2, 3, 4, 5}, {0, 4, 3, 6}},
        {"no bounds", {0, 1, 2, 3, 4, 5}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        cExportMesh m = CornerSquare();
        m.mIndices = c.indices;
        cExportMesh out;
        std::vector<uint32_t> bounds = {0, 6};
        EXPECT_FALSE(WeldExportMesh(m, c.indexBounds, out, bounds));
        EXPECT_EQ(out.mIndices, m.mIndices);
        EXPECT_EQ(out.mPositions, m.mPositions);
        EXPECT_EQ(out.mBoneSlots, m.mBoneSlots);
        EXPECT_EQ(bounds, (std::vector<uint32_t>{0, 6}));
    }
}

} // namespace

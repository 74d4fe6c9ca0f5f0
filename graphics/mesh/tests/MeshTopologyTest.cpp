/*
 * Checks the mesh topology operations on small meshes built by hand, comparing index lists, groups
 * and index arrays with expected values. A mesh is put together in a fixed order: streams first,
 * then parts that name streams by number, then groups that name a part and a range from mFirst up
 * to but not including mEnd. That range counts entries of the part's main list, or vertices where
 * the part has no list. An operation that rewrites a list must therefore move the ranges with it,
 * so many tests check both together.
 */
#include "graphics/mesh/MeshTopology.h"
#include "graphics/mesh/tests/MeshFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace MeshTest;

// A mesh of one part over one position stream of count vertices; the main list when given.
void OnePart(cMeshData& mesh, uint32_t vertices, const std::vector<uint32_t>& list = {}, uint16_t width = 4)
{
    // The coordinates are all zero, because these tests look at numbering and not at geometry.
    mesh.AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition,
                            Floats(std::vector<float>(size_t(vertices) * 3, 0.0f), 3));
    // With an empty list the part gets no main list at all, so a group range such as 6 to 10 means
    // vertices 6, 7, 8 and 9 themselves.
    mesh.mParts.push_back(Part({0}, int32_t(vertices), list.empty() ? RefCountedArray() : Indices(list, width)));
}

// Flattens a group into type, part, first, end, subset, the same order as the brace initialisers
// in these tests, so that one comparison covers the whole group and a failure prints its numbers.
// The plain 4 in later expectations is the triangle-list type.
std::vector<int32_t> GroupFields(const MeshPrimitiveGroup& g)
{
    return {g.mPrimitiveType, g.mPart, g.mFirst, g.mEnd, g.mSubset};
}

// A strip of n vertices gives n - 2 triangles, and the odd ones swap their last two corners to
// keep the winding: 0 1 2, then 1 3 2, then 2 3 4. A fan repeats its first vertex, so 6 to 10
// gives 6 7 8 and 6 8 9. A quad a b c d becomes a b c and a c d; six vertices hold one whole quad,
// and the two left over are dropped.
TEST(MeshTopologyTest, StripsFansAndQuadsBecomeTriangleLists)
{
    struct Case
    {
        const char* name;
        MeshPrimitiveGroup group;
        std::vector<uint32_t> list;
    };
    const std::vector<Case> cases = {
        {"strip of 5", {kMeshTriangleStrip, 0, 0, 5, 0}, {0, 1, 2, 1, 3, 2, 2, 3, 4}},
        {"strip of 3", {kMeshTriangleStrip, 0, 0, 3, 0}, {0, 1, 2}},
        {"strip of 2", {kMeshTriangleStrip, 0, 0, 2, 0}, {}},
        {"fan from 6", {kMeshTriangleFan, 0, 6, 10, 0}, {6, 7, 8, 6, 8, 9}},
        {"quad list", {kMeshQuadList, 0, 2, 10, 0}, {2, 3, 4, 2, 4, 5, 6, 7, 8, 6, 8, 9}},
        {"quad list with a partial quad", {kMeshQuadList, 0, 0, 6, 0}, {0, 1, 2, 0, 2, 3}},
    };
    for (const Case& c : cases) {
        MeshHolder mesh;
        // Twelve vertices cover the highest range end used above, which is 10.
        OnePart(*mesh, 12);
        mesh->mPrimitiveGroups = {c.group};
        EXPECT_TRUE(ConvertToTriangleLists(*mesh, false)) << c.name;
        const MeshPart& part = mesh->mParts[0];
        EXPECT_EQ(IndexValues(part.mIndices), c.list) << c.name;
        EXPECT_EQ(part.mIndices.mItemSize, 4) << c.name;
        // The strip of 2 yields no triangle, yet its group stays with the range 0 to 0.
        ASSERT_EQ(mesh->mPrimitiveGroups.size(), 1u) << c.name;
        // The range must now count entries of the new list: the strip of 5 goes from 0-5 to 0-9.
        EXPECT_EQ(GroupFields(mesh->mPrimitiveGroups[0]),
                  (std::vector<int32_t>{kMeshTriangleList, 0, 0, int32_t(c.list.size()), 0}))
            << c.name;
    }
}

TEST(MeshTopologyTest, ConvertedListsReadThroughTheOldMainList)
{
    MeshHolder mesh;
    // A 1-byte main list; a list group, then a strip, then a line group in one part.
    OnePart(*mesh, 10, {9, 8, 7, 1, 2, 3, 4, 5, 6}, 1);
    // The strip covers list entries 3 to 6, which hold 1, 2, 3, 4. Its triangles are therefore 1 2
    // 3 and 2 4 3, in vertex numbers taken from the list and not in entry positions. The line
    // entries 5 and 6 do not reach the new list.
    mesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 2}, {kMeshTriangleStrip, 0, 3, 7, 1},
                              {kMeshLineList, 0, 7, 9, 0}};
    ASSERT_TRUE(ConvertToTriangleLists(*mesh, false));
    EXPECT_EQ(IndexValues(mesh->mParts[0].mIndices), (std::vector<uint32_t>{9, 8, 7, 1, 2, 3, 2, 4, 3}));
    ASSERT_EQ(mesh->mPrimitiveGroups.size(), 3u);
    // Consecutive groups cover exactly what was written for them.
    EXPECT_EQ(GroupFields(mesh->mPrimitiveGroups[0]), (std::vector<int32_t>{4, 0, 0, 3, 2}));
    EXPECT_EQ(GroupFields(mesh->mPrimitiveGroups[1]), (std::vector<int32_t>{4, 0, 3, 9, 1}));
    // Lines become type 0 and stay while no empty group was met, covering nothing of the
    // new list.
    EXPECT_EQ(mesh->mPrimitiveGroups[2].mPrimitiveType, 0);
    EXPECT_EQ(mesh->mPrimitiveGroups[2].mFirst, mesh->mPrimitiveGroups[2].mEnd);
    EXPECT_TRUE(mesh->IsWellFormed());
}

// Types that cannot become triangles are set to 0. The two meshes differ by one extra group, whose
// presence decides whether the zeroed group is also erased.
TEST(MeshTopologyTest, OtherTypesAreRemovedOnlyWhenAnEmptyGroupWasMet)
{
    for (int32_t type : {kMeshPointList, kMeshLineStrip, kMeshQuadStrip, kMeshPolygon}) {
        MeshHolder mesh;
        OnePart(*mesh, 10);
        mesh->mPrimitiveGroups = {{type, 0, 0, 4, 0}, {kMeshTriangleList, 0, 4, 7, 0}};
        ConvertToTriangleLists(*mesh, false);
        ASSERT_EQ(mesh->mPrimitiveGroups.size(), 2u) << type;
        EXPECT_EQ(mesh->mPrimitiveGroups[0].mPrimitiveType, 0) << type;

        MeshHolder again;
        OnePart(*again, 10);
        // The last group starts and ends at 5, so it is empty. Meeting it triggers the removal,
        // which takes it and the zeroed first group, and one of three groups is left.
        again->mPrimitiveGroups = {{type, 0, 0, 4, 0}, {kMeshTriangleList, 0, 4, 7, 0}, {kMeshTriangleList, 0, 5, 5, 0}};
        ConvertToTriangleLists(*again, false);
        ASSERT_EQ(again->mPrimitiveGroups.size(), 1u) << type;
        EXPECT_EQ(again->mPrimitiveGroups[0].mPrimitiveType, kMeshTriangleList) << type;
    }
}

// Part 0 has a 2-byte list and part 1 has none, while both groups are triangle lists already.
// Without force nothing needs converting and the call answers false; with force, part 1 alone gets
// a list.
TEST(MeshTopologyTest, AllListPartsAreRebuiltOnlyWhenForcedWithoutAList)
{
    MeshHolder mesh;
    OnePart(*mesh, 10, {0, 1, 2, 3, 4, 5}, 2);
    OnePart(*mesh, 10);
    mesh->mParts[1].mStreamRefs = {{1, MeshStreamRef::kNoSlot}};
    mesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 6, 0}, {kMeshTriangleList, 1, 4, 7, 0}};
    // Comparing the data pointer shows that the block itself was kept, which equal values alone
    // would not prove.
    const uint8_t* listBefore = mesh->mParts[0].mIndices.mData;
    EXPECT_FALSE(ConvertToTriangleLists(*mesh, false));
    EXPECT_EQ(mesh->mParts[0].mIndices.mData, listBefore);
    EXPECT_EQ(mesh->mParts[1].mIndices.mData, nullptr);

    EXPECT_TRUE(ConvertToTriangleLists(*mesh, true));
    EXPECT_EQ(mesh->mParts[0].mIndices.mData, listBefore); // it has a list: untouched
    EXPECT_EQ(mesh->mParts[0].mIndices.mItemSize, 2);
    EXPECT_EQ(IndexValues(mesh->mParts[1].mIndices), (std::vector<uint32_t>{4, 5, 6}));
    // The group used to name vertices 4 to 6. The new list has three entries, so the range must
    // become 0 to 3 or it would point past the end.
    EXPECT_EQ(GroupFields(mesh->mPrimitiveGroups[1]), (std::vector<int32_t>{4, 1, 0, 3, 0}));
}

// Lists come first, joined by subset, then the strips in the order they had. Subset 1 gathers
// entries 3-6 (0, 1, 2) and 10-12 (7, 8) into one group of five, written at 3 to 8.
TEST(MeshTopologyTest, SortingJoinsListGroupsAndKeepsStripsApart)
{
    MeshHolder mesh;
    OnePart(*mesh, 20, {10, 11, 12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16}, 2);
    mesh->mPrimitiveGroups = {
        {kMeshTriangleStrip, 0, 12, 16, 0}, // strip, subset 0
        {kMeshTriangleList, 0, 3, 6, 1},    // list, subset 1
        {kMeshTriangleList, 0, 0, 3, 0},    // list, subset 0
        {kMeshTriangleStrip, 0, 6, 10, 0},  // strip, subset 0
        {kMeshTriangleList, 0, 10, 12, 1},  // list, subset 1 (a partial triangle: copied all the same)
        {12, 0, 0, 3, 0},                   // no such type: dropped
    };
    SortPrimitiveGroups(*mesh);
    const MeshPart& part = mesh->mParts[0];
    EXPECT_EQ(part.mIndices.mItemSize, 2);
    EXPECT_EQ(IndexValues(part.mIndices),
              (std::vector<uint32_t>{10, 11, 12, 0, 1, 2, 7, 8, 13, 14, 15, 16, 3, 4, 5, 6}));
    ASSERT_EQ(mesh->mPrimitiveGroups.size(), 4u);
    EXPECT_EQ(GroupFields(mesh->mPrimitiveGroups[0]), (std::vector<int32_t>{4, 0, 0, 3, 0}));
    EXPECT_EQ(GroupFields(mesh->mPrimitiveGroups[1]), (std::vector<int32_t>{4, 0, 3, 8, 1}));
    // Both strips have subset 0 but stay two groups. Run together as 13 14 15 16 3 4 5 6 they
    // would form extra triangles across the seam, such as 15 16 3.
    EXPECT_EQ(GroupFields(mesh->mPrimitiveGroups[2]), (std::vector<int32_t>{5, 0, 8, 12, 0}));
    EXPECT_EQ(GroupFields(mesh->mPrimitiveGroups[3]), (std::vector<int32_t>{5, 0, 12, 16, 0}));
}

TEST(MeshTopologyTest, SortingDropsSubsetsBeyondTheSubsetStreamAndTakesOverlapsWhole)
{
    MeshHolder mesh;
    OnePart(*mesh, 9, {0, 1, 2, 3, 4, 5}, 1);
    // Two entries in this stream make 0 and 1 the valid subsets, so the group with subset 2 is
    // dropped.
    mesh->AddOrReplaceStream(kUsageSubsetId, 0, kTypeInt32, kDomainSubset, Words({0, 1}));
    // Two overlapping groups copy 9 entries out of a list of 6; subset 2 is beyond the stream.
    mesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 6, 0}, {kMeshTriangleList, 0, 3, 6, 1},
                              {kMeshTriangleList, 0, 0, 3, 2}};
    SortPrimitiveGroups(*mesh);
    // The output is longer than the input, 6 + 3 = 9 entries against 6, so its size has to come
    // from the group lengths and not from the old list.
    EXPECT_EQ(IndexValues(mesh->mParts[0].mIndices), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 3, 4, 5}));
    ASSERT_EQ(mesh->mPrimitiveGroups.size(), 2u);
    EXPECT_EQ(GroupFields(mesh->mPrimitiveGroups[1]), (std::vector<int32_t>{4, 0, 6, 9, 1}));
}

// Subsets 0 and 2 share material 7, so the later one folds into the earlier and the call returns
// the 2 subsets left. Groups are renumbered, and row 2 is taken out of the per-subset streams,
// here the material ids and the floats, to keep rows and subset numbers in step.
TEST(MeshTopologyTest, SubsetsWithTheSameMaterialMerge)
{
    MeshHolder mesh;
    OnePart(*mesh, 9);
    mesh->AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, Words({7, 9, 7}));
    mesh->AddOrReplaceStream(24, 0, kTypeFloat, kDomainSubset, Floats({0.5f, 1.5f, 2.5f}, 1));
    mesh->mPrimitiveGroups = {{4, 0, 0, 3, 0}, {4, 0, 3, 6, 1}, {4, 0, 6, 9, 2}};
    EXPECT_EQ(MergeSubsetsByMaterial(*mesh), 2);
    EXPECT_EQ(mesh->mPrimitiveGroups[0].mSubset, 0);
    EXPECT_EQ(mesh->mPrimitiveGroups[1].mSubset, 1);
    EXPECT_EQ(mesh->mPrimitiveGroups[2].mSubset, 0);
    EXPECT_EQ(IndexValues(mesh->mStreams[1].mData), (std::vector<uint32_t>{7, 9}));
    EXPECT_EQ(FloatValues(mesh->mStreams[2].mData), (std::vector<float>{0.5f, 1.5f}));

    // With a subset-id stream both ids must agree.
    mesh->mPrimitiveGroups = {{4, 0, 0, 3, 0}, {4, 0, 3, 6, 1}};
    mesh->AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, Words({5, 5}));
    // Both subsets have material 5, but their ids 1 and 2 differ, so they stay apart and the count
    // is still 2.
    mesh->AddOrReplaceStream(kUsageSubsetId, 0, kTypeInt32, kDomainSubset, Words({1, 2}));
    EXPECT_EQ(MergeSubsetsByMaterial(*mesh), 2);

    MeshHolder plain;
    OnePart(*plain, 3);
    // A mesh that has only positions holds no material ids to compare, and the answer is -1
    // instead of a count.
    EXPECT_EQ(MergeSubsetsByMaterial(*plain), -1);
}

// A multi-indexed part of 10 vertices with position and normal index arrays.
void TwoArrays(cMeshData& mesh, const std::vector<uint32_t>& positions, const std::vector<uint32_t>& normals,
               const std::vector<uint32_t>& list, uint16_t width)
{
    mesh.AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats(std::vector<float>(30), 3));
    mesh.AddOrReplaceStream(kUsageNormal, 0, kTypeVector3, kDomainMaterial, Floats(std::vector<float>(30), 3));
    // A vertex number is looked up in both index arrays, so the two must have the same length,
    // which is also the vertex count. Their values must stay below 10, the number of entries in
    // the streams above.
    mesh.mParts.push_back(Part({0, 1}, int32_t(positions.size()), Indices(list, width),
                               {Indices(positions, 2), Indices(normals, 2)}));
}

// A vertex here is its pair of position and normal numbers. Vertices 1 and 6 are (1, 1) and (1, 0)
// and must stay apart; 3 and 8 are both (3, 3), so ten vertices become nine. The new numbering is
// not prescribed: the loop looks each list entry up through the arrays.
TEST(MeshTopologyTest, WeldingJoinsVerticesEqualInEveryArray)
{
    MeshHolder mesh;
    // Vertices 3 and 8 agree in both arrays; 1 and 6 only in positions.
    TwoArrays(*mesh, {0, 1, 2, 3, 4, 5, 1, 7, 3, 9}, {0, 1, 2, 3, 4, 5, 0, 7, 3, 9}, {8, 3, 6, 1, 9}, 2);
    WeldVertices(*mesh);
    const MeshPart& part = mesh->mParts[0];
    EXPECT_EQ(part.mVertexCount, 9);
    const std::vector<uint32_t> list = IndexValues(part.mIndices);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], list[1]);
    EXPECT_NE(list[2], list[3]);
    // Every list entry still names the same position and normal as before.
    const std::vector<uint32_t> positions = IndexValues(part.mIndexArrays[0]);
    const std::vector<uint32_t> normals = IndexValues(part.mIndexArrays[1]);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{3, 3}, {3, 3}, {1, 0}, {1, 1}, {9, 9}};
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(std::make_pair(positions[list[i]], normals[list[i]]), expected[i]) << i;
    // The arrays went in 2 bytes wide and come out with 4.
    EXPECT_EQ(part.mIndexArrays[0].mItemSize, 4);
}

TEST(MeshTopologyTest, WeldingRewritesOneByteListsTwoBytesWide)
{
    // 300 vertices in falling key order, 298 and 299 equal to 0 and 1: 298 are left, and
    // the vertices the 1-byte list names get numbers up to 297.
    std::vector<uint32_t> same, list;
    // Vertex 0 gets 297 and vertex 297 gets 0; then 298 repeats 297 and 299 repeats 296.
    for (uint32_t v = 0; v < 300; ++v)
        same.push_back(v < 298 ? 297 - v : 297 - (v - 298));
    for (uint32_t i = 0; i < 256; ++i)
        list.push_back(i);
    MeshHolder mesh;
    TwoArrays(*mesh, same, same, list, 1);
    // The keys run up to 297, while the helper makes streams of 10 entries, so both are replaced
    // by ones of 298.
    mesh->mStreams[0].mData = Floats(std::vector<float>(298 * 3), 3);
    mesh->mStreams[1].mData = Floats(std::vector<float>(298 * 3), 3);
    WeldVertices(*mesh);
    const MeshPart& part = mesh->mParts[0];
    EXPECT_EQ(part.mVertexCount, 298);
    EXPECT_EQ(part.mIndices.mItemSize, 2);
    const std::vector<uint32_t> welded = IndexValues(part.mIndices);
    const std::vector<uint32_t> positions = IndexValues(part.mIndexArrays[0]);
    ASSERT_EQ(welded.size(), list.size());
    // Vertex 0 has the highest key and so gets the highest number. 297 does not fit in one byte,
    // whose limit is 255, hence the wider list.
    EXPECT_EQ(welded[0], 297u);
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(positions[welded[i]], same[list[i]]) << i;
}

// Going through the list 7 2 7 9 2, vertex 7 becomes 0, 2 becomes 1 and 9 becomes 2; the unused
// seven disappear. Both arrays are gathered in that order, so the normals give entries 7, 2 and 9
// of the falling array: 2, 7, 0. Widths are kept, as the numbers can only get smaller.
TEST(MeshTopologyTest, CompactionNumbersVerticesByFirstUse)
{
    MeshHolder mesh;
    TwoArrays(*mesh, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {7, 2, 7, 9, 2}, 1);
    CompactVertices(*mesh);
    const MeshPart& part = mesh->mParts[0];
    EXPECT_EQ(part.mVertexCount, 3);
    EXPECT_EQ(IndexValues(part.mIndices), (std::vector<uint32_t>{0, 1, 0, 2, 1}));
    EXPECT_EQ(part.mIndices.mItemSize, 1);
    EXPECT_EQ(IndexValues(part.mIndexArrays[0]), (std::vector<uint32_t>{7, 2, 9}));
    EXPECT_EQ(IndexValues(part.mIndexArrays[1]), (std::vector<uint32_t>{2, 7, 0}));
    EXPECT_EQ(part.mIndexArrays[1].mItemSize, 2);
}

// In the multi-indexed form a part reaches its streams through index arrays. A part with only a
// main list hands it over as array 0 and gets the plain list 0, 1, 2 in its place, so the repeated
// 5 becomes two vertices. A part without a list gets a counting array instead.
TEST(MeshTopologyTest, MultiIndexedFormAndExpansion)
{
    MeshHolder mesh;
    OnePart(*mesh, 6, {5, 4, 5}, 2);
    OnePart(*mesh, 4); // no list: its positions are its vertices
    mesh->mParts[1].mStreamRefs = {{1, MeshStreamRef::kNoSlot}};
    ToMultiIndexed(*mesh);
    const MeshPart& first = mesh->mParts[0];
    EXPECT_EQ(first.mVertexCount, 3);
    EXPECT_EQ(IndexValues(first.mIndices), (std::vector<uint32_t>{0, 1, 2}));
    ASSERT_EQ(first.mIndexArrays.size(), 1u);
    EXPECT_EQ(IndexValues(first.mIndexArrays[0]), (std::vector<uint32_t>{5, 4, 5}));
    EXPECT_EQ(first.mStreamRefs[0].mSlot, 0);
    EXPECT_EQ(IndexValues(mesh->mParts[1].mIndexArrays[0]), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(mesh->mParts[1].mVertexCount, 4);

    // Expansion makes one vertex for each list entry. The list 2 0 2 1 picks 9, 7, 9, 8 from the
    // first array and 6, 4, 6, 5 from the second, and the list then simply counts 0 to 3.
    MeshPart part = Part({0, 1}, 3, Indices({2, 0, 2, 1}, 1), {Indices({7, 8, 9}, 1), Indices({4, 5, 6}, 2)});
    ExpandPart(part);
    EXPECT_EQ(part.mVertexCount, 4);
    EXPECT_EQ(IndexValues(part.mIndices), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(IndexValues(part.mIndexArrays[0]), (std::vector<uint32_t>{9, 7, 9, 8}));
    EXPECT_EQ(IndexValues(part.mIndexArrays[1]), (std::vector<uint32_t>{6, 4, 6, 5}));

    // With no index array to gather from, the list itself becomes the array, and the stream
    // reference must change from no slot to slot 0.
    MeshPart plain = Part({0}, 2, Indices({1, 0, 1}, 2));
    ExpandPart(plain);
    EXPECT_EQ(plain.mVertexCount, 3);
    EXPECT_EQ(IndexValues(plain.mIndexArrays[0]), (std::vector<uint32_t>{1, 0, 1}));
    EXPECT_EQ(plain.mStreamRefs[0].mSlot, 0);

    EXPECT_TRUE(SameVertex(Part({0}, 3), 0, 2)); // no index arrays: all alike
}

} // namespace

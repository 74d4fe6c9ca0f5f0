/*
 * Checks the welding of equal stream entries and the removal of triangles that collapse. Welding
 * shortens a stream and renumbers the index arrays that lead to it, so the tests look at both
 * ends, finding the array through the slot in the part's stream reference. Triangle removal
 * compares position numbers and not coordinates, so equal positions count as one corner only once
 * they share a number, as they do after a weld. The final comparison with meshoptimizer is built
 * only when that library is available.
 */
#include "graphics/mesh/MeshWelding.h"
#include "graphics/mesh/tests/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#ifdef QM_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif

namespace {

using namespace MeshTest;

// NaN compares unequal to itself, which is what keeps such positions from welding.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(MeshWeldingTest, PositionHashFoldsEachCoordinateThenHashesTheBytes)
{
    // Worked out with a short script: 192 added in single precision, 0x43400000 taken off
    // the bits, FNV-1 over the three little-endian words.
    EXPECT_EQ(PositionHash(0, 0, 0), 0xE23C62B5u);
    EXPECT_EQ(PositionHash(1, 2, 3), 0x36A516F5u);
    EXPECT_EQ(PositionHash(-0.5f, 0.25f, 100), 0x84C128FDu);
    // Adding 192 turns both zeros into the same value. They compare equal as floats, so they must
    // hash alike too.
    EXPECT_EQ(PositionHash(-0.0f, 0, 0), PositionHash(0, 0, 0));
}

// Six positions become four: the zeros at 0, 1 and 5 share entry 0, the two NaN positions keep
// entries 1 and 2, and (1, 2, 3) gets entry 3.
TEST(MeshWeldingTest, EqualPositionsWeldSignedZerosIncludedButNaNNever)
{
    MeshHolder mesh;
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition,
                             Floats({0, 0, 0, -0.0f, 0, -0.0f, kNaN, 0, 0, kNaN, 0, 0, 1, 2, 3, 0, 0, 0}, 3));
    mesh->mParts.push_back(Part({0}, 6));
    WeldPositions(*mesh);
    const std::vector<float> positions = FloatValues(mesh->mStreams[0].mData);
    ASSERT_EQ(positions.size(), 12u);
    // Floats 3 and 6 are the x values of entries 1 and 2.
    EXPECT_TRUE(std::isnan(positions[3]) && std::isnan(positions[6]));
    EXPECT_EQ(positions[9], 1.0f);
    const MeshPart& part = mesh->mParts[0];
    ASSERT_EQ(part.mStreamRefs.size(), 1u);
    const RefCountedArray& index = part.mIndexArrays[part.mStreamRefs[0].mSlot];
    EXPECT_EQ(IndexValues(index), (std::vector<uint32_t>{0, 0, 1, 2, 3, 0}));
}

// Positions 0 and 2 are equal, so the old numbers 0, 1, 2 map to 0, 1, 0 and the array 2 1 0 2
// reads 0 1 0 0 at whatever width. Widths 2 and 4 are kept; 1 and 3 become 2.
TEST(MeshWeldingTest, WeldedIndexArraysKeepTheirWidthOrGrowFromOneByte)
{
    for (const uint16_t width : {1, 2, 3, 4}) {
        MeshHolder mesh;
        mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition,
                                 Floats({5, 5, 5, 6, 6, 6, 5, 5, 5}, 3));
        mesh->mParts.push_back(Part({0}, 4, Indices({0, 1, 2, 3}, 4), {Indices({2, 1, 0, 2}, width)}));
        WeldPositions(*mesh);
        const MeshPart& part = mesh->mParts[0];
        const RefCountedArray& index = part.mIndexArrays[part.mStreamRefs[0].mSlot];
        EXPECT_EQ(index.mItemSize, width == 2 || width == 4 ? width : 2) << width;
        EXPECT_EQ(IndexValues(index), (std::vector<uint32_t>{0, 1, 0, 0})) << width;
        EXPECT_EQ(mesh->mStreams[0].mData.mCount, 2u);
    }
}

TEST(MeshWeldingTest, EveryReferenceToTheWeldedStreamIsRewritten)
{
    // A merged part may name one stream twice, each time through its own index array.
    MeshHolder mesh;
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats({1, 1, 1, 2, 2, 2, 1, 1, 1}, 3));
    // Both references name stream 0, through slots 0 and 1. If the second array were missed, its
    // 2s would point past the two positions left after the weld.
    mesh->mParts.push_back(Part({0, 0}, 3, Indices({0, 1, 2}, 2), {Indices({0, 1, 2}, 2), Indices({2, 2, 1}, 1)}));
    WeldPositions(*mesh);
    const MeshPart& part = mesh->mParts[0];
    EXPECT_EQ(IndexValues(part.mIndexArrays[part.mStreamRefs[0].mSlot]), (std::vector<uint32_t>{0, 1, 0}));
    EXPECT_EQ(IndexValues(part.mIndexArrays[part.mStreamRefs[1].mSlot]), (std::vector<uint32_t>{0, 0, 1}));
    EXPECT_TRUE(mesh->IsWellFormed());
}

// Colours 5 7 5 9 7 keep the first of each value, giving 5 7 9, and the old numbers map to 0, 1,
// 0, 2, 1.
TEST(MeshWeldingTest, StreamWeldKeepsFirstOccurrencesInOrder)
{
    MeshHolder mesh;
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats(std::vector<float>(15), 3));
    mesh->AddOrReplaceStream(kUsageColor, 0, kTypeColorU32, kDomainMaterial, Words({5, 7, 5, 9, 7}));
    mesh->mParts.push_back(Part({0, 1}, 5, Indices({4, 3, 2, 1, 0}, 2)));
    // Since this second holder still reads the old block, the weld has to write its result to a
    // new one and not shorten the values in place.
    RefCountedArray before = mesh->mStreams[1].mData; // another holder of the old block
    WeldStream(*mesh, 1);
    EXPECT_EQ(IndexValues(mesh->mStreams[1].mData), (std::vector<uint32_t>{5, 7, 9}));
    EXPECT_EQ(IndexValues(before), (std::vector<uint32_t>{5, 7, 5, 9, 7}));
    const MeshPart& part = mesh->mParts[0];
    const RefCountedArray& index = part.mIndexArrays[part.mStreamRefs[1].mSlot];
    // Vertex v (after the multi-indexed form) read colour 4 - v.
    EXPECT_EQ(IndexValues(index), (std::vector<uint32_t>{1, 2, 0, 1, 0}));

    WeldStreams(*mesh); // the positions weld too; index arrays nothing uses go
    // The five positions are all zero and become one entry.
    EXPECT_EQ(mesh->mStreams[0].mData.mCount, 1u);
    EXPECT_EQ(mesh->mParts[0].mIndexArrays.size(), 2u);
    EXPECT_TRUE(mesh->IsWellFormed());
}

// A part over a position stream and a texture-coordinate stream, both through index arrays.
void Triangles(cMeshData& mesh, uint32_t positions, const std::vector<uint32_t>& p, const std::vector<uint32_t>& t,
               const std::vector<uint32_t>& list, uint16_t width = 4)
{
    // The coordinates are all zero on purpose: whether a triangle collapses in the tests below
    // depends on the numbers in p alone. Both p and t are read by vertex number, so they need the
    // same length, with values below the positions count.
    mesh.AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition,
                            Floats(std::vector<float>(size_t(positions) * 3), 3));
    mesh.AddOrReplaceStream(kUsageTexCoord, 0, kTypeVector2, kDomainMaterial,
                            Floats(std::vector<float>(size_t(positions) * 2), 2));
    mesh.mParts.push_back(Part({0, 1}, int32_t(p.size()), Indices(list, width), {Indices(p, 2), Indices(t, 2)}));
    // The group covers the whole list of the part just added, hence the last part's number.
    mesh.mPrimitiveGroups.push_back({kMeshTriangleList, int32_t(mesh.mParts.size() - 1), 0, int32_t(list.size()), 0});
}

// With nothing to remove, the list keeps its block and its 2-byte width, and the group keeps its
// end. The six corners lie at the same point but have six different numbers, so neither triangle
// is degenerate.
TEST(MeshWeldingTest, APartWithoutDegenerateTrianglesKeepsItsList)
{
    MeshHolder mesh;
    Triangles(*mesh, 6, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, 2);
    const uint8_t* list = mesh->mParts[0].mIndices.mData;
    DropDegenerateTriangles(*mesh);
    EXPECT_EQ(mesh->mParts[0].mIndices.mData, list);
    EXPECT_EQ(mesh->mParts[0].mIndices.mItemSize, 2);
    EXPECT_EQ(mesh->mPrimitiveGroups[0].mEnd, 6);
}

TEST(MeshWeldingTest, DegenerateTrianglesGoAndGroupsFollow)
{
    MeshHolder mesh;
    // Triangle 0 collapses (positions 0, 0, 1); triangle 1 stays; triangle 2 collapses.
    Triangles(*mesh, 6, {0, 0, 1, 2, 3, 4, 5, 5, 5}, {0, 1, 2, 3, 4, 5, 0, 1, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 1);
    // The second group covers triangles 1 and 2. Once triangles 0 and 2 are gone, its range 3 to 9
    // shrinks to 0 to 3, and the first group has nothing left to cover.
    mesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 0}, {kMeshTriangleList, 0, 3, 9, 1}};
    DropDegenerateTriangles(*mesh);
    const MeshPart& part = mesh->mParts[0];
    EXPECT_EQ(IndexValues(part.mIndices), (std::vector<uint32_t>{3, 4, 5}));
    // A list that was cut is written anew with 4-byte entries, even though it came in with 1.
    EXPECT_EQ(part.mIndices.mItemSize, 4);
    // The first group was emptied (first = end) and removed.
    ASSERT_EQ(mesh->mPrimitiveGroups.size(), 1u);
    EXPECT_EQ(mesh->mPrimitiveGroups[0].mFirst, 0);
    EXPECT_EQ(mesh->mPrimitiveGroups[0].mEnd, 3);
    EXPECT_EQ(mesh->mPrimitiveGroups[0].mSubset, 1);
}

TEST(MeshWeldingTest, APartLeftEmptyIsRemovedWithItsGroups)
{
    MeshHolder mesh;
    Triangles(*mesh, 3, {0, 1, 2}, {0, 1, 2}, {0, 1, 2});
    // Corners 0 and 1 both have position 0, so this part's one triangle collapses and the part is
    // left without any.
    Triangles(*mesh, 3, {0, 0, 1}, {0, 1, 2}, {0, 1, 2});
    mesh->mParts[1].mStreamRefs = {{0, 0}, {1, 1}};
    DropDegenerateTriangles(*mesh);
    ASSERT_EQ(mesh->mParts.size(), 1u);
    ASSERT_EQ(mesh->mPrimitiveGroups.size(), 1u);
    EXPECT_EQ(mesh->mPrimitiveGroups[0].mPart, 0);
}

// When an edge collapses, the attribute numbers at its two ends become one, so that the surviving
// neighbours do not keep a seam where the edge was.
TEST(MeshWeldingTest, ACollapsedEdgeJoinsItsAttributes)
{
    MeshHolder mesh;
    // Triangle 0 collapses along c0-c1, joining texture coordinates 0 and 1; triangle 1
    // collapses to a point (no join); triangle 2 stays and reads coordinates 0, 1, 4.
    Triangles(*mesh, 6, {0, 0, 1, 5, 5, 5, 2, 3, 4}, {0, 1, 2, 2, 3, 4, 0, 1, 4}, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    // A second holder of the array, used at the end to show that the joined numbers went into a
    // separate block.
    RefCountedArray shared = mesh->mParts[0].mIndexArrays[1];
    DropDegenerateTrianglesJoinAttributes(*mesh);
    const MeshPart& part = mesh->mParts[0];
    // Removal cuts the list but does not renumber vertices, so triangle 2 still names 6, 7 and 8.
    EXPECT_EQ(IndexValues(part.mIndices), (std::vector<uint32_t>{6, 7, 8}));
    // Coordinates 0 and 1 are one now, reached first through 0; 2, 3 were not joined.
    EXPECT_EQ(IndexValues(part.mIndexArrays[1]), (std::vector<uint32_t>{0, 1, 2, 2, 3, 4, 0, 0, 4}));
    EXPECT_EQ(IndexValues(shared), (std::vector<uint32_t>{0, 1, 2, 2, 3, 4, 0, 1, 4}));

    // Without an attribute stream the plain removal runs.
    MeshHolder plain;
    plain->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats(std::vector<float>(6), 3));
    // Vertices 1 and 2 both read position 1, so both triangles, 0 1 2 and 0 1 1, collapse.
    plain->mParts.push_back(Part({0}, 3, Indices({0, 1, 2, 0, 1, 1}, 2), {Indices({0, 1, 1}, 2)}));
    plain->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 6, 0}};
    DropDegenerateTrianglesJoinAttributes(*plain);
    EXPECT_EQ(IndexValues(plain->mParts[0].mIndices), std::vector<uint32_t>{});
    EXPECT_TRUE(plain->mParts.empty());
}

TEST(MeshWeldingTest, JoinedAttributesDoNotChangeTheStreamsThatShareTheirArray)
{
    // Texture coordinates and normals share one index array; joining coordinates 0 and 1
    // must leave the normals' numbers alone.
    MeshHolder mesh;
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats(std::vector<float>(15), 3));
    mesh->AddOrReplaceStream(kUsageTexCoord, 0, kTypeVector2, kDomainMaterial, Floats(std::vector<float>(6), 2));
    mesh->AddOrReplaceStream(kUsageNormal, 0, kTypeVector3, kDomainMaterial, Floats(std::vector<float>(9), 3));
    MeshPart part = Part({0, 1, 2}, 6, Indices({0, 1, 2, 3, 4, 5}, 4),
                         {Indices({0, 0, 1, 2, 3, 4}, 2), Indices({0, 1, 2, 0, 1, 2}, 2)});
    // Points the normals at the array the texture coordinates use, which sets up the sharing.
    part.mStreamRefs[2].mSlot = 1;
    mesh->mParts.push_back(part);
    mesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 6, 0}};
    DropDegenerateTrianglesJoinAttributes(*mesh);
    const MeshPart& after = mesh->mParts[0];
    EXPECT_EQ(IndexValues(after.mIndices), (std::vector<uint32_t>{3, 4, 5}));
    // Triangle 0 joins coordinates 0 and 1, so vertex 4 of the surviving triangle now reads 0
    // instead of 1. Vertex 1 belongs to the removed triangle and keeps its old number.
    EXPECT_EQ(IndexValues(after.mIndexArrays[after.mStreamRefs[1].mSlot]), (std::vector<uint32_t>{0, 1, 2, 0, 0, 2}));
    // The normals must still read 0 1 2 0 1 2, so the join needs an array of its own for the
    // coordinates.
    EXPECT_EQ(IndexValues(after.mIndexArrays[after.mStreamRefs[2].mSlot]), (std::vector<uint32_t>{0, 1, 2, 0, 1, 2}));
    EXPECT_TRUE(mesh->IsWellFormed());
}

TEST(MeshWeldingTest, RemovalYieldsEvery4096TrianglesFromTheFirst)
{
    struct Case
    {
        uint32_t triangles;
        bool dropOne;
        int yields;
    };
    // One yield at triangles 0, 4096, ...; one more when the list was cut.
    const Case cases[] = {{1, false, 1}, {4096, false, 1}, {4097, false, 2}, {4097, true, 3}};
    for (const Case& c : cases) {
        MeshHolder mesh;
        std::vector<uint32_t> p(c.triangles * 3), list(c.triangles * 3);
        for (uint32_t i = 0; i < p.size(); ++i)
            p[i] = list[i] = i;
        // Corners 0 and 1 of the first triangle then share position 0, so exactly one triangle is
        // dropped.
        if (c.dropOne)
            p[1] = 0;
        mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition,
                                 Floats(std::vector<float>(p.size() * 3), 3));
        mesh->mParts.push_back(Part({0}, int32_t(p.size()), Indices(list, 4), {Indices(p, 4)}));
        // The counter is made afresh for each case and installed for its scope, so the count
        // starts at zero and covers just the call below.
        cYieldCounter clock;
        Zo::Time::cScopedClock scoped(clock);
        DropDegenerateTriangles(*mesh);
        EXPECT_EQ(clock.mYields, c.yields) << c.triangles << " " << c.dropOne;
    }
}

// The stream has the position usage but the material domain, so it does not count as positions.
// Its two equal entries are not welded, and the triangle 0 1 1 is not removed.
TEST(MeshWeldingTest, MeshesWithoutAPositionStreamAreLeftAlone)
{
    MeshHolder mesh;
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainMaterial, Floats({1, 1, 1, 1, 1, 1}, 3));
    mesh->mParts.push_back(Part({0}, 2, Indices({0, 1, 1}, 2)));
    WeldPositions(*mesh); // the multi-indexed form is still entered
    EXPECT_EQ(mesh->mStreams[0].mData.mCount, 2u);
    DropDegenerateTriangles(*mesh);
    EXPECT_EQ(mesh->mParts.size(), 1u);
}

#ifdef QM_HAVE_MESHOPTIMIZER
TEST(MeshWeldingTest, PositionWeldsAgreeWithMeshoptimizer)
{
    // Random positions drawn from a small pool, so that many repeat exactly; the pool holds
    // both zeros. Expected difference: meshoptimizer compares bytes, so its input has -0
    // written as +0 (our weld takes them as equal floats).
    std::mt19937 random(1234);
    for (const uint32_t count : {1u, 7u, 1000u, 20000u}) {
        // With the two zeros alike there are 6 x 6 x 6 = 216 different positions, so the larger
        // counts must repeat many. The value 1e-7 is lost when 192 is added and hashes like zero,
        // yet it must remain a position of its own.
        const float pool[] = {0.0f, -0.0f, 1.0f, -1.5f, 3.25f, 1e-7f, 100.0f};
        std::vector<float> floats(size_t(count) * 3), canonical(size_t(count) * 3);
        for (size_t i = 0; i < floats.size(); ++i) {
            floats[i] = pool[random() % 7];
            canonical[i] = floats[i] == 0.0f ? 0.0f : floats[i];
        }
        std::vector<unsigned int> remap(count);
        // No index list is passed, so the points are taken in order; 12 is the size in bytes of
        // three floats.
        const size_t unique =
            meshopt_generateVertexRemap(remap.data(), nullptr, count, canonical.data(), count, 12);
        std::vector<float> theirs(unique * 3);
        meshopt_remapVertexBuffer(theirs.data(), canonical.data(), count, 12, remap.data());

        MeshHolder mesh;
        mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats(floats, 3));
        mesh->mParts.push_back(Part({0}, int32_t(count)));
        WeldPositions(*mesh);
        EXPECT_EQ(mesh->mStreams[0].mData.mCount, unique) << count;
        const MeshPart& part = mesh->mParts[0];
        const std::vector<uint32_t> ours = IndexValues(part.mIndexArrays[part.mStreamRefs[0].mSlot]);
        const std::vector<float> welded = FloatValues(mesh->mStreams[0].mData);
        ASSERT_EQ(ours.size(), count);
        for (uint32_t v = 0; v < count; ++v) {
            // Both number positions by first occurrence; each maps v to an equal position.
            EXPECT_EQ(ours[v], remap[v]) << v;
            for (int c = 0; c < 3; ++c) {
                // Compared as floats, so a kept -0 still matches a +0 that was welded into it.
                EXPECT_EQ(welded[ours[v] * 3 + c], floats[v * 3 + c]);
                EXPECT_EQ(theirs[remap[v] * 3 + c], canonical[v * 3 + c]);
            }
        }
    }
}
#endif

} // namespace

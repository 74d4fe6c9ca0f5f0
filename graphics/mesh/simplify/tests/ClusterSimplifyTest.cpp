/*
 * Checks how vertices are merged by grid cell, and how bones, normal octants and ranges keep them
 * apart within a cell. A test fills a mesh through AddPositions, adds the streams under test and
 * runs ClusterVertices or the whole SimplifyByClustering. ClusterCount then gives the number of
 * merged positions, and SlotValues the element each vertex points to. The positions have to be
 * added before the other streams, because the part and ClusterCount take them to be stream 0.
 */
#include "graphics/mesh/simplify/ClusterSimplify.h"
#include "graphics/mesh/tests/MeshFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using namespace MeshTest;

// Int32 stream in the bone domain: element b is the region table entry that bone b uses.
constexpr int32_t kUsageRegion = 24;
// Int32 stream of ascending vertex bounds: n + 1 values give n half-open ranges, so {1, 3} is the
// single range of vertices 1 and 2.
constexpr int32_t kUsageRanges = 25;

// A mesh of the given positions with one part over them (one point per vertex, so the
// clustering sees every position) and its position stream at 0.
void AddPositions(cMeshData& mesh, const std::vector<float>& xyz)
{
    mesh.AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats(xyz, 3));
    const uint32_t n = uint32_t(xyz.size() / 3);
    mesh.mParts.push_back(Part({0}, int32_t(n)));
    mesh.mPrimitiveGroups.push_back({kMeshPointList, 0, 0, int32_t(n), 0});
}

uint32_t ClusterCount(const cMeshData& mesh) { return mesh.mStreams[0].mData.mCount; }

// Returns the index array through which part 0 reads the stream, or nothing when the part does not
// refer to it. The reference needs a real slot, because mSlot indexes mIndexArrays unchecked.
std::vector<uint32_t> SlotValues(const cMeshData& mesh, int32_t stream)
{
    const MeshPart& part = mesh.mParts[0];
    for (const MeshStreamRef& ref : part.mStreamRefs)
        if (ref.mStream == stream)
            return IndexValues(part.mIndexArrays[ref.mSlot]);
    return {};
}

TEST(ClusterSimplifyTest, BonesAndNormalOctantsKeepVerticesApartAsTheirRegionSays)
{
    // Two vertices at one position; each case adds streams that tell them apart.
    auto shortBones = [](cMeshData& m) {
        const int16_t bones[8] = {0, 9, 9, 9, 3, 0, 0, 0}; // first components 0 and 3: bones 0 and 1
        m.AddOrReplaceStream(kUsageBlendIndex, 0, kTypeShort4, kDomainPosition, Raw(bones, 2, 8));
    };
    auto byteBones = [](cMeshData& m) {
        // The first component is divided by 3 and the remainder dropped: 1 / 3 is bone 0 and 5 / 3
        // is bone 1.
        const uint8_t bones[8] = {1, 0, 0, 0, 5, 0, 0, 0}; // bones 0 and 1
        m.AddOrReplaceStream(kUsageBlendIndex, 0, kTypeUbyte4, kDomainPosition, Raw(bones, 2, 4));
    };
    auto shortBonesOfOtherCount = [](cMeshData& m) {
        // Three elements for two vertices: a bone stream whose count differs from that of the
        // positions is ignored, so its bones 0 and 1 do not keep the vertices apart.
        const int16_t bones[12] = {0, 0, 0, 0, 3, 0, 0, 0, 6, 0, 0, 0};
        m.AddOrReplaceStream(kUsageBlendIndex, 0, kTypeShort4, kDomainPosition, Raw(bones, 3, 8));
    };
    auto floatNormalsX = [](cMeshData& m) {
        m.AddOrReplaceStream(kUsageNormal, 0, kTypeVector3, kDomainPosition, Floats({1, 0, 0, -1, 0, 0}, 3));
    };
    auto bothNormals = [](cMeshData& m) {
        // The float normals differ in y, the packed ones in z.
        m.AddOrReplaceStream(kUsageNormal, 0, kTypeVector3, kDomainPosition, Floats({0, 1, 0, 0, -1, 0}, 3));
        // The z bytes 0x10 and 0x90 lie on either side of the middle of the byte range and so
        // count as opposite signs, while x and y are equal.
        const uint8_t packed[8] = {0x7F, 0x7F, 0x10, 0, 0x7F, 0x7F, 0x90, 0};
        m.AddOrReplaceStream(kUsageNormal, 0, kTypeUbyte4, kDomainPosition, Raw(packed, 2, 4));
    };
    auto region = [](uint8_t separateBones, uint8_t normalMask) {
        // One table entry with grid scale 1. In the normal mask bit 0 is x, bit 1 is y and bit 2
        // is z, so 6 compares the signs of y and z only.
        return std::vector<ClusterRegion>{{1.0f, separateBones, 0, normalMask}};
    };
    struct Case
    {
        const char* name;
        std::function<void(cMeshData&)> streams;
        std::vector<ClusterRegion> regions;
        uint32_t clusters;
    };
    const Case cases[] = {
        {"short bones, default region", shortBones, {}, 2},
        {"short bones, bones not separated", shortBones, region(0, 0), 1},
        {"byte bones, default region", byteBones, {}, 2},
        {"bone stream of another count", shortBonesOfOtherCount, {}, 1},
        {"x octants, x in the mask", floatNormalsX, region(1, 1), 2},
        {"x octants, y and z in the mask", floatNormalsX, region(1, 6), 1},
        {"both normal streams, y in the mask", bothNormals, region(1, 2), 2},
        {"both normal streams, z in the mask", bothNormals, region(1, 4), 2},
        {"both normal streams, x in the mask", bothNormals, region(1, 1), 1},
    };
    for (const Case& c : cases) {
        MeshHolder mesh;
        AddPositions(*mesh, {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f});
        c.streams(*mesh);
        ClusterVertices(*mesh, 1.0f, 0, c.regions);
        EXPECT_EQ(ClusterCount(*mesh), c.clusters) << c.name;
    }
}

TEST(ClusterSimplifyTest, RegionNumbersOutsideTheTableUseTheDefaultRegion)
{
    // Entry 1 has a grid coarse enough to merge x = 0 and x = 3; entry 0 (the default) does not.
    const std::vector<ClusterRegion> regions = {{1.0f, 1, 0, 0}, {0.01f, 1, 0, 0}};
    struct Case
    {
        std::vector<uint32_t> regionOfBone; // the region stream, indexed by bone
        uint32_t clusters;
    };
    // Entry 1 scales x = 3 to 0.03, which rounds to cell 0 and merges. The numbers 9, 0xFFFFFFFF
    // and 6 lie past the two entries, and the empty stream has none for bone 0, so these cases
    // fall back to entry 0, where cells 0 and 3 stay apart.
    const Case cases[] = {{{1}, 1}, {{9}, 2}, {{0xFFFFFFFFu}, 2}, {{6}, 2}, {{}, 2}};
    for (const Case& c : cases) {
        MeshHolder mesh;
        AddPositions(*mesh, {0, 0, 0, 3, 0, 0});
        const uint8_t bones[8] = {0, 0, 0, 0, 2, 0, 0, 0}; // both bone 0
        mesh->AddOrReplaceStream(kUsageBlendIndex, 0, kTypeUbyte4, kDomainPosition, Raw(bones, 2, 4));
        mesh->AddOrReplaceStream(kUsageRegion, 0, kTypeInt32, kDomainBone, Words(c.regionOfBone));
        ClusterVertices(*mesh, 1.0f, 0, regions);
        EXPECT_EQ(ClusterCount(*mesh), c.clusters) << (c.regionOfBone.empty() ? -2 : int64_t(c.regionOfBone[0]));
    }
}

TEST(ClusterSimplifyTest, RangesNeverMergeUpTo32)
{
    for (const uint32_t ranges : {32u, 33u}) {
        MeshHolder mesh;
        AddPositions(*mesh, std::vector<float>(3 * ranges, 1.0f));
        std::vector<uint32_t> bounds;
        for (uint32_t b = 0; b <= ranges; ++b)
            bounds.push_back(b);
        mesh->AddOrReplaceStream(kUsageRanges, 0, kTypeInt32, kDomainMisc, Words(bounds));
        ClusterVertices(*mesh, 1.0f, 0);
        // The range number sits in the top five bits: range 32 meets range 0 again.
        EXPECT_EQ(ClusterCount(*mesh), 32u) << ranges;
    }
}

TEST(ClusterSimplifyTest, VerticesOutsideEveryRangeKeepClusterZero)
{
    MeshHolder mesh;
    AddPositions(*mesh, {0, 0, 0, 10, 0, 0, 20, 0, 0, 30, 0, 0});
    mesh->AddOrReplaceStream(kUsageRanges, 0, kTypeInt32, kDomainMisc, Words({1, 3}));
    ClusterVertices(*mesh, 1.0f, 0);
    // The means 10 and 20 show that the vertices outside the range add nothing to cluster 0,
    // though their indices point to it.
    EXPECT_EQ(FloatValues(mesh->mStreams[0].mData), (std::vector<float>{10, 0, 0, 20, 0, 0}));
    EXPECT_EQ(SlotValues(*mesh, 0), (std::vector<uint32_t>{0, 0, 1, 0}));

    // A list that covers no vertex leaves the mesh as it was.
    MeshHolder empty;
    AddPositions(*empty, {0, 0, 0, 10, 0, 0});
    empty->AddOrReplaceStream(kUsageRanges, 0, kTypeInt32, kDomainMisc, Words({2, 2}));
    const uint8_t* before = empty->mStreams[0].mData.mData;
    ClusterVertices(*empty, 1.0f, 0);
    EXPECT_EQ(empty->mStreams[0].mData.mData, before);
    EXPECT_TRUE(empty->IsWellFormed());
}

TEST(ClusterSimplifyTest, CellsRoundHalfToEvenAndTakeTheMeanPosition)
{
    MeshHolder mesh;
    // x * 1 rounds to 0, 0, 2, 2.
    AddPositions(*mesh, {0.4f, 0, 0, 0.5f, 0, 0, 1.5f, 0, 0, 2.5f, 0, 0});
    // The clusters are {0.4, 0.5} and {1.5, 2.5}. Rounding halves upwards would give the cells 0,
    // 1, 2 and 3, that is four clusters.
    ClusterVertices(*mesh, 1.0f, 0);
    const std::vector<float> means = FloatValues(mesh->mStreams[0].mData);
    ASSERT_EQ(means.size(), 6u);
    EXPECT_FLOAT_EQ(means[0], 0.45f);
    EXPECT_FLOAT_EQ(means[3], 2.0f);
    EXPECT_EQ(SlotValues(*mesh, 0), (std::vector<uint32_t>{0, 0, 1, 1}));
}

// Mode 0 renumbers the positions alone, mode 1 also the other position-domain stream, and mode 2
// the material domain too. The other streams take the number of the cluster's first vertex, not
// that of the cluster: vertices 0 and 1 read element 0, and vertex 2 still reads element 2.
TEST(ClusterSimplifyTest, OtherStreamsTakeTheFirstVertexOfEachClusterByMode)
{
    struct Case
    {
        int32_t mode;
        std::vector<uint32_t> texCoordNumbers; // position domain
        std::vector<uint32_t> colourNumbers;   // material domain
    };
    const Case cases[] = {
        {0, {0, 1, 2}, {0, 1, 2}},
        {1, {0, 0, 2}, {0, 1, 2}},
        {2, {0, 0, 2}, {0, 0, 2}},
    };
    for (const Case& c : cases) {
        MeshHolder mesh;
        AddPositions(*mesh, {0, 0, 0, 0.1f, 0, 0, 5, 0, 0});
        mesh->AddOrReplaceStream(kUsageTexCoord, 0, kTypeVector2, kDomainPosition, Floats({7, 7, 8, 8, 9, 9}, 2));
        mesh->AddOrReplaceStream(kUsageColor, 0, kTypeColorU32, kDomainMaterial, Words({1, 2, 3}));
        // Without a slot the vertex number is the element number. Clustering gives both references
        // index arrays, even in mode 0, so SlotValues can read them.
        mesh->mParts[0].mStreamRefs.push_back({1, MeshStreamRef::kNoSlot});
        mesh->mParts[0].mStreamRefs.push_back({2, MeshStreamRef::kNoSlot});
        ClusterVertices(*mesh, 1.0f, c.mode);
        EXPECT_EQ(SlotValues(*mesh, 0), (std::vector<uint32_t>{0, 0, 1})) << c.mode;
        EXPECT_EQ(SlotValues(*mesh, 1), c.texCoordNumbers) << c.mode;
        EXPECT_EQ(SlotValues(*mesh, 2), c.colourNumbers) << c.mode;
        EXPECT_TRUE(mesh->IsWellFormed());
    }
}

TEST(ClusterSimplifyTest, SimplifyClustersAGridAndDropsCollapsedTriangles)
{
    // 4 x 4 unit quads; at scale 0.5 the coordinates 0..4 round to 0, 0, 1, 2, 2, so the
    // grid becomes 3 x 3 cells with means 0.5, 2 and 3.5 on each axis, and 8 of its 32
    // triangles keep three cells (counted with a short script).
    MeshHolder mesh;
    // Only the two middle quads along each axis have corners in different cells, so 2 x 2 quads of
    // two triangles each are left.
    AddGrid(*mesh, 4);

    // Counts how often the simplifier yields while the scope below is active. It is declared first
    // so that it outlives the scope object.
    cYieldCounter clock;
    Zo::Time::cScopedClock scoped(clock);
    SimplifyByClustering(*mesh, 0.5f, 0);
    EXPECT_GE(clock.mYields, 4);
    EXPECT_EQ(mesh->CountPrimitives(), 8u);
    EXPECT_EQ(mesh->mParts[0].mVertexCount, 9); // one vertex per cell
    std::set<std::pair<float, float>> points;
    const std::vector<float> positions = FloatValues(mesh->mStreams[0].mData);
    for (size_t v = 0; v < positions.size(); v += 3)
        points.insert({positions[v], positions[v + 1]});
    std::set<std::pair<float, float>> expected;
    for (float y : {0.5f, 2.0f, 3.5f})
        for (float x : {0.5f, 2.0f, 3.5f})
            expected.insert({x, y});
    EXPECT_EQ(points, expected);
    EXPECT_TRUE(mesh->IsWellFormed());
}

TEST(ClusterSimplifyTest, AMeshWithoutPartsIsLeftAlone)
{
    MeshHolder mesh;
    // At scale 1 both points fall in cell 0, so a count of 2 proves that nothing was clustered.
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats({0, 0, 0, 0.1f, 0, 0}, 3));
    const uint8_t* before = mesh->mStreams[0].mData.mData;
    SimplifyByClustering(*mesh, 1.0f, 0);
    EXPECT_EQ(mesh->mStreams[0].mData.mData, before);
    EXPECT_EQ(mesh->mStreams[0].mData.mCount, 2u);
}

} // namespace

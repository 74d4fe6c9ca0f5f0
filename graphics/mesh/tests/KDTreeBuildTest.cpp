/*
 * Collision trees are built from small meshes and checked for structure, triangle numbering and
 * query answers. MakeMesh and RandomSoup supply the meshes, and the build turns their
 * triangle-list groups into a tree plus, on request, a bounding box and ranges of triangles by
 * key. The build reorders triangles, so the tests go by the id stored with a triangle and not by
 * its place in the tree. The last test compares line and box queries with a plain loop over all
 * triangles. Trees are given back through their entry with DestroyKDTreeMesh, and meshes with
 * Release.
 */
#include "graphics/mesh/KDTreeBuild.h"

#include "app/kernel/render/MeshData.h"
#include "platform/src/collision/KDTreeMesh.h"
#include "platform/src/collision/LineIntersection.h"
#include "platform/src/collision/Volume.h"
#include "platform/src/collision/VolumeBBoxQuery.h"
#include "platform/src/collision/VolumeLineQuery.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace {

using tz::collision::KDTreeMesh;
using tz::collision::KDTreeMeshEntry;

// A mesh of one part over the positions with triangle-list groups of (first, end, subset).
cMeshData* MakeMesh(const std::vector<float>& xyz, const std::vector<uint32_t>& indices,
                    const std::vector<std::array<int32_t, 3>>& groups, const std::vector<int32_t>& materialIds = {})
{
    // The caller owns the returned mesh and must call Release on it.
    cMeshData* mesh = cMeshData::Create();
    RefCountedArray p;
    EXPECT_TRUE(p.Allocate(int64_t(xyz.size() / 3), 12));
    std::memcpy(p.mData, xyz.data(), 4 * xyz.size());
    const int32_t s = mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, p);
    // Material ids are stored one per subset, so a group finds its id through its subset number.
    if (!materialIds.empty()) {
        RefCountedArray m;
        EXPECT_TRUE(m.Allocate(int64_t(materialIds.size()), 4));
        std::memcpy(m.mData, materialIds.data(), 4 * materialIds.size());
        mesh->AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, m);
    }
    MeshPart part;
    part.mVertexCount = int32_t(xyz.size() / 3);
    // With kNoSlot the part's indices address the positions directly; the test of multi-indexed
    // corners replaces this with a slot.
    part.mStreamRefs.push_back({uint16_t(s), MeshStreamRef::kNoSlot});
    EXPECT_TRUE(part.mIndices.Allocate(int64_t(indices.size()), 4));
    std::memcpy(part.mIndices.mData, indices.data(), 4 * indices.size());
    mesh->mParts.push_back(part);
    // The first two numbers are a half-open range of indices, not of triangles: {3, 6, 2} is the
    // second triangle, in subset 2.
    for (const auto& g : groups)
        mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, g[0], g[1], g[2]});
    return mesh;
}

// Random triangles of side up to 3 in a cube of side 40 around the offset.
cMeshData* RandomSoup(uint32_t triangles, float offset, uint32_t seed)
{
    // A fixed seed gives the same triangles on each run, so a failure can be repeated.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> where(-20, 20), side(-1.5f, 1.5f);
    std::vector<float> xyz;
    std::vector<uint32_t> indices;
    for (uint32_t t = 0; t < triangles; ++t) {
        // The offset moves x and y but not z.
        const float c[3] = {offset + where(rng), offset + where(rng), where(rng)};
        for (int k = 0; k < 3; ++k) {
            // Triangles share no vertices: triangle t owns 3t to 3t + 2, which the numbering
            // checks below rely on.
            indices.push_back(uint32_t(xyz.size() / 3));
            xyz.insert(xyz.end(), {c[0] + side(rng), c[1] + side(rng), c[2] + side(rng)});
        }
    }
    return MakeMesh(xyz, indices, {{0, int32_t(indices.size()), 0}});
}

bool Validates(KDTreeMesh* mesh)
{
    return tz::collision::KDTreeMesh::Validate(mesh, tz::collision::KDTreeMesh::GetSize(mesh));
}

TEST(KDTreeBuildTest, SixteenTrianglesMakeALeafRootAndSeventeenSplit)
{
    // The build is told to allow 16 triangles in a leaf, so 16 is the last count that fits in the
    // root and 17 the first that forces a split.
    for (const auto& [count, leaf] : {std::pair{16u, true}, std::pair{17u, false}}) {
        cMeshData* soup = RandomSoup(count, 0, 3);
        KDTreeMeshEntry entry;
        float box[6];
        KDTreeMesh* tree = OV::BuildKDTreeForMesh(soup, box, nullptr, 16, &entry);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->NumTriangles(), count);
        EXPECT_EQ(tree->NumVertices(), 3 * count);
        // A tree without branch nodes has a leaf as its root.
        EXPECT_EQ(tree->Tree()->numBranchNodes == 0, leaf) << count;
        EXPECT_TRUE(Validates(tree));
        // Every source triangle once, its corners as the mesh numbers them.
        std::set<uint32_t> ids;
        for (uint32_t i = 0; i < count; ++i) {
            const tz::collision::KDTriangle& t = tree->Triangles()[i];
            // The id is the triangle's number in the source mesh and survives the reordering;
            // count distinct ids mean that none was lost or doubled.
            ids.insert(t.id);
            EXPECT_EQ(t.v[0], 3 * t.id);
            EXPECT_EQ(t.v[2], 3 * t.id + 2);
        }
        EXPECT_EQ(ids.size(), count);
        // The fourth component of a vertex repeats its x.
        EXPECT_EQ(tree->Vertices()[1].w, tree->Vertices()[1].x);
        const float* first = soup->mStreams[0].mData.mData ? reinterpret_cast<float*>(soup->mStreams[0].mData.mData)
                                                            : nullptr;
        // box[0] is the smallest x, so it cannot exceed the x of the first position.
        EXPECT_LE(box[0], first[0]);
        DestroyKDTreeMesh(&entry);
        soup->Release();
    }
}

TEST(KDTreeBuildTest, TrianglesWithOneCentreStayInOneLeaf)
{
    std::vector<float> xyz;
    std::vector<uint32_t> indices;
    // Forty triangles are well over the limit of 16, but with equal centres no plane can divide
    // them, so the build must stop with one oversized leaf instead of splitting on.
    for (uint32_t t = 0; t < 40; ++t) {
        const float s = 1.0f + float(t);
        const float corners[9] = {-s, -s, -s, s, s, s, -s, s, s};
        // Centre of the box of (-s,-s,-s), (s,s,s), (-s,s,s) is (0, 0, 0) on every axis.
        for (int k = 0; k < 3; ++k) {
            indices.push_back(uint32_t(xyz.size() / 3));
            xyz.insert(xyz.end(), corners + 3 * k, corners + 3 * k + 3);
        }
    }
    cMeshData* mesh = MakeMesh(xyz, indices, {{0, int32_t(indices.size()), 0}});
    KDTreeMeshEntry entry;
    KDTreeMesh* tree = OV::BuildKDTreeForMesh(mesh, nullptr, nullptr, 16, &entry);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->Tree()->numBranchNodes, 0u);
    DestroyKDTreeMesh(&entry);
    mesh->Release();
}

TEST(KDTreeBuildTest, RangesJoinNeighbouringGroupsOfOneKey)
{
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Groups of subsets 0, 1, 2, 1: ids 7, 8, 7 give keys 70, 80, 70; subset 2 has no key.
    cMeshData* mesh = MakeMesh(xyz, {0, 1, 2, 0, 2, 1, 1, 2, 0, 2, 0, 1, 0, 1, 2},
                               {{0, 3, 0}, {3, 6, 2}, {6, 9, 1}, {9, 15, 1}}, {7, 8, 9});
    // The entry already in the list must be gone after the build, which replaces the contents.
    std::vector<OV::TriangleRange> ranges = {{5, 0, 1}};
    KDTreeMeshEntry entry;
    // Triangle 0 is subset 0, id 7, key 70. Triangle 1 is subset 2, id 9, and gets no key.
    // Triangles 2 and 3 to 4 are two groups of subset 1, id 8, so they merge into one range of key
    // 80 from 2 to 5.
    auto key = [](uint32_t id) { return id == 9 ? -1 : int32_t(id * 10); };
    ASSERT_NE(OV::BuildKDTreeForMesh(mesh, nullptr, &ranges, 16, &entry, key), nullptr);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].key, 70);
    EXPECT_EQ(ranges[0].first, 0u);
    EXPECT_EQ(ranges[0].end, 1u);
    EXPECT_EQ(ranges[1].key, 80);
    EXPECT_EQ(ranges[1].first, 2u);
    EXPECT_EQ(ranges[1].end, 5u);
    // Triangle 1 lies in the gap between the two ranges, so the lookup answers -1; triangle 4 is
    // the last one before the exclusive end 5.
    EXPECT_EQ(OV::FindTriangleRangeKey(ranges, 1), -1);
    EXPECT_EQ(OV::FindTriangleRangeKey(ranges, 4), 80);
    DestroyKDTreeMesh(&entry);
    mesh->Release();

    std::vector<OV::TriangleRange> joined;
    // Starts the range 10 to 20; the next call ends at 10 and so extends it down to 5, and the two
    // after that must leave it alone.
    OV::AddTriangleRange(joined, 3, 10, 20);
    OV::AddTriangleRange(joined, 3, 5, 10);  // starts where it ends: extended down
    OV::AddTriangleRange(joined, -1, 20, 30); // no key
    OV::AddTriangleRange(joined, 3, 30, 30);  // empty
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].first, 5u);
    EXPECT_EQ(joined[0].end, 20u);
}

TEST(KDTreeBuildTest, MultiIndexedCornersGoThroughThePositionIndexArray)
{
    cMeshData* mesh = MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5}, {0, 1, 2}, {{0, 3, 0}});
    RefCountedArray remap;
    ASSERT_TRUE(remap.Allocate(3, 2));
    // Corners 0, 1, 2 of the part become positions 3, 0, 2.
    const uint16_t r[3] = {3, 0, 2};
    std::memcpy(remap.mData, r, 6);
    mesh->mParts[0].mIndexArrays.push_back(remap);
    // From here on the position stream is read through index array 0 of the part.
    mesh->mParts[0].mStreamRefs[0].mSlot = 0;
    cMeshData* plain = MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {2, 1, 0}, {{0, 3, 0}});
    KDTreeMeshEntry entry;
    KDTreeMesh* tree = OV::BuildKDTree({mesh, plain}, nullptr, nullptr, 16, &entry);
    ASSERT_NE(tree, nullptr);
    // All four positions of the first mesh are kept, even position 1, which no corner uses, and
    // the second mesh adds three.
    EXPECT_EQ(tree->NumVertices(), 7u);
    const tz::collision::KDTriangle* t = tree->Triangles();
    EXPECT_EQ((std::vector<uint32_t>{t[0].v[0], t[0].v[1], t[0].v[2]}), (std::vector<uint32_t>{3, 0, 2}));
    // The second mesh's vertices start at 4, so its corners 2, 1, 0 become 6, 5, 4.
    EXPECT_EQ((std::vector<uint32_t>{t[1].v[0], t[1].v[1], t[1].v[2]}), (std::vector<uint32_t>{6, 5, 4}));
    DestroyKDTreeMesh(&entry);
    mesh->Release();
    plain->Release();
}

TEST(KDTreeBuildTest, PartsWithoutPositionsAndMeshesWithoutTrianglesAddNothing)
{
    cMeshData* mesh = MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {{0, 3, 0}});
    // This part has no stream references, so the triangle group pointing at it has no positions to
    // read and must be skipped.
    MeshPart loose;
    loose.mVertexCount = 3;
    mesh->mParts.push_back(loose);
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 1, 0, 3, 0});
    KDTreeMeshEntry entry;
    KDTreeMesh* tree = OV::BuildKDTreeForMesh(mesh, nullptr, nullptr, 16, &entry);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->NumTriangles(), 1u);
    DestroyKDTreeMesh(&entry);
    // Lines alone give no triangles, so the build returns null and has nothing to put in an entry.
    mesh->mPrimitiveGroups = {{kMeshLineList, 0, 0, 2, 0}};
    EXPECT_EQ(OV::BuildKDTreeForMesh(mesh, nullptr, nullptr, 16, nullptr), nullptr);
    mesh->Release();
}

TEST(KDTreeBuildTest, LineQueriesAnswerAsBruteForceDoes)
{
    // Far from the origin floats are coarser: near 20000 neighbouring values are about 0.002
    // apart, so node bounds that leave no room for rounding would lose hits.
    for (float offset : {0.0f, 500.0f, -2000.0f, 20000.0f}) {
        cMeshData* soup = RandomSoup(600, offset, 11);
        KDTreeMeshEntry entry;
        KDTreeMesh* tree = OV::BuildKDTreeForMesh(soup, nullptr, nullptr, 16, &entry);
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(Validates(tree)) << offset;
        // With at most 16 triangles to a leaf, 600 need at least 38 leaves, so the queries really
        // walk a branching tree.
        EXPECT_GT(tree->Tree()->numBranchNodes, 10u);
        int hits = 0;
        tz::core::MemoryRequirement r;
        ASSERT_TRUE(tz::collision::VolumeLineQuery::GetResourceDescriptor(2, 8, &r));
        // The 16 spare bytes let the start be rounded up to a multiple of 16 in the Create call.
        // The query lives inside this buffer, so the buffer must outlast it.
        std::vector<uint8_t> bytes(r.kinds[0].size + 16);
        auto* q = tz::collision::VolumeLineQuery::Create(
            reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(bytes.data()) + 15) & ~uintptr_t(15)), 2, 8);
        ASSERT_NE(q, nullptr);
        const tz::collision::Matrix4 identity = tz::collision::Matrix4::Identity();
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> u(-22, 22);
        const tz::collision::Vec4* v = tree->Vertices();
        for (int i = 0; i < 600; ++i) {
            const tz::collision::Vec4 s = tz::collision::V4(offset + u(rng), offset + u(rng), u(rng));
            const tz::collision::Vec4 e = tz::collision::V4(offset + u(rng), offset + u(rng), u(rng));
            q->Reset(nullptr, nullptr, 0, s, e);
            q->closestMode = 1;
            // Hits lie between 0 and 1 along the segment, so 2 stands for no hit yet.
            float best = 2;
            uint32_t bestId = 0;
            int result;
            do {
                // A result of 0 means that the query stopped early and must be called again. The
                // results are read first and the counts then set to 0, which makes room for the
                // next batch.
                result = tree->Type()->LineQuery(tree, q, &identity);
                for (uint32_t k = 0; k < q->numResults; ++k)
                    if (q->results[k].t < best) {
                        best = q->results[k].t;
                        bestId = q->results[k].primitive->surfaceId;
                    }
                q->numResults = 0;
                q->numVolumes = 0;
            } while (result == 0);
            ASSERT_EQ(result, 1);
            float brute = 2;
            uint32_t bruteId = 0;
            for (uint32_t k = 0; k < tree->NumTriangles(); ++k) {
                // Going through the tree's own triangles and vertices gives both sides the same
                // coordinates, so a difference comes from the walk through the tree.
                const tz::collision::KDTriangle& t = tree->Triangles()[k];
                tz::collision::LineIntersection hit{};
                if (tz::collision::RayTriangle(&hit, s, e - s, v[t.v[0]], v[t.v[1]], v[t.v[2]]) && hit.t < brute) {
                    brute = hit.t;
                    bruteId = t.id;
                }
            }
            // Both must agree on whether there is a hit at all before distance and id are
            // compared.
            ASSERT_EQ(best <= 1, brute <= 1) << offset << " segment " << i;
            if (brute <= 1) {
                ++hits;
                EXPECT_NEAR(best, brute, 1e-4f);
                EXPECT_EQ(bestId, bruteId);
            }
        }
        // Without a minimum number of hits the test could pass on segments that all miss.
        EXPECT_GT(hits, 30) << offset;

        // Box queries report whole leaves: every triangle whose box meets the query is among them.
        ASSERT_TRUE(tz::collision::VolumeBBoxQuery::GetResourceDescriptor(0, 64, &r));
        std::vector<uint8_t> boxBytes(r.kinds[0].size + 16);
        auto* bq = tz::collision::VolumeBBoxQuery::Create(
            reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(boxBytes.data()) + 15) & ~uintptr_t(15)), 0, 64);
        ASSERT_NE(bq, nullptr);
        size_t overlapping = 0;
        for (int i = 0; i < 600; ++i) {
            const tz::collision::Vec4 c = tz::collision::V4(offset + u(rng), offset + u(rng), u(rng));
            const tz::collision::BBox box{c - tz::collision::V4(2, 2, 2), c + tz::collision::V4(2, 2, 2)};
            bq->Begin(nullptr, 0, box);
            // A set, because the results arrive in batches and just the presence of an id matters.
            std::set<uint32_t> reported;
            int result;
            int calls = 0;
            do {
                result = tree->Type()->BBoxQuery(tree, bq, &identity);
                for (uint32_t k = 0; k < bq->numResults; ++k)
                    reported.insert(bq->results[k].primitive->surfaceId);
                bq->numResults = 0;
                // The call limit ends the loop if the query keeps answering 0; the assertion on
                // result then fails instead of the test hanging.
                bq->numVolumes = 0;
            } while (result == 0 && ++calls < 10000);
            ASSERT_EQ(result, 1);
            for (uint32_t k = 0; k < tree->NumTriangles(); ++k) {
                const tz::collision::KDTriangle& t = tree->Triangles()[k];
                const tz::collision::Vec4 &a = v[t.v[0]], &b = v[t.v[1]], &d = v[t.v[2]];
                const tz::collision::Vec4 mn = Min(Min(a, b), d), mx = Max(Max(a, b), d);
                // Boxes that merely touch count as meeting. The check runs one way: a reported
                // triangle outside the box is accepted, a missing one inside it is not.
                if (mn.x <= box.max.x && mx.x >= box.min.x && mn.y <= box.max.y && mx.y >= box.min.y &&
                    mn.z <= box.max.z && mx.z >= box.min.z) {
                    ++overlapping;
                    EXPECT_TRUE(reported.count(t.id)) << offset << " box " << i << " triangle " << t.id;
                }
            }
        }
        EXPECT_GT(overlapping, 30u) << offset;
        DestroyKDTreeMesh(&entry);
        soup->Release();
    }
}

} // namespace

/*
 * Compares the mesh's line and box queries with brute force over all source triangles, for a mesh
 * placed by a rigid transform and for meshes whose vertices lie far from the origin. A query with
 * room for few results returns 0 when it has to be called again, 1 when the tree is exhausted. For
 * line queries the caller reads the results, sets both counts to zero and calls again with the
 * same query object, which carries the position in the tree. The closing test looks at the padding
 * that gives axis-parallel segments a usable extent.
 */
#include "KdTreeTestMesh.h"

#include "platform/src/collision/KDTreeIterator.h"
#include "platform/src/collision/KDTreeMeshQuery.h"
#include "platform/src/collision/LineIntersection.h"
#include "platform/src/collision/Volume.h"
#include "platform/src/collision/VolumeBBoxQuery.h"
#include "platform/src/collision/VolumeLineQuery.h"
#include "platform/src/core/Allocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

using namespace tz::collision;
using tz::core::MemoryRequirement;

namespace {

// Gives the query objects zeroed memory at a 16-byte boundary. It has to outlive the query created
// in it, which owns no storage of its own here.
struct AlignedBuffer
{
    explicit AlignedBuffer(size_t n) : bytes(n + 16, 0) {}
    uint8_t* data() { return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(bytes.data()) + 15) & ~uintptr_t(15)); }
    std::vector<uint8_t> bytes;
};

// Builds a new mesh for every test, so a test may alter it, for instance its edge flags, without
// affecting the others.
class KdTreeQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitVolumeTypes();
        mesh = source.Build(&entry);
        ASSERT_NE(mesh, nullptr);
        // A rigid placement: a quarter turn about z and a shift.
        xf = Matrix4::Identity();
        // With the rows set here, mesh point (x, y, z) lands at (5 - y, x - 3, z + 2): (0.7, 0.2,
        // 2) becomes (4.8, -2.3, 4). Nothing is scaled, so lengths and the parameter t are the
        // same in both spaces.
        xf.r[0] = V4(0, 1, 0);
        xf.r[1] = V4(-1, 0, 0);
        xf.r[3] = V4(5, -3, 2, 1);
    }
    void TearDown() override { DestroyKDTreeMesh(&entry); }

    // The query lives in lineMemory, so a second call in the same test frees the memory of the
    // first query and leaves its pointer dangling.
    VolumeLineQuery* MakeLineQuery(uint32_t capacity)
    {
        MemoryRequirement r;
        EXPECT_TRUE(VolumeLineQuery::GetResourceDescriptor(2, capacity, &r));
        lineMemory = std::make_unique<AlignedBuffer>(r.kinds[0].size);
        return VolumeLineQuery::Create(lineMemory->data(), 2, capacity);
    }

    // Brute force over every triangle in mesh space: the smallest t and its triangle.
    bool Brute(const Vec4& s, const Vec4& e, float* t, uint32_t* id, uint32_t* hits = nullptr) const
    {
        // The segment is brought into mesh space instead of moving every triangle out. A parameter
        // t on it names the same point in both spaces, so it can be compared with the query's
        // directly.
        const Vec4 ls = InverseTransformPoint(xf, s), le = InverseTransformPoint(xf, e);
        bool any = false;
        uint32_t count = 0;
        for (const KDTriangle& tri : source.triangles) {
            LineIntersection r{};
            if (RayTriangle(&r, ls, le - ls, source.vertices[tri.v[0]], source.vertices[tri.v[1]],
                            source.vertices[tri.v[2]])) {
                ++count;
                if (!any || r.t < *t) {
                    *t = r.t;
                    *id = tri.id;
                    any = true;
                }
            }
        }
        // The outputs t and id are written only on a hit, while the count is stored even when it
        // is zero. On equal t the earlier triangle stays, since the comparison is strict.
        if (hits)
            *hits = count;
        return any;
    }

    // The grid covers 0 to 20 in x and y. Tests that draw from -2 to 22 therefore also produce
    // segments that pass beside it.
    KdTestMesh source{20};
    KDTreeMeshEntry entry;
    KDTreeMesh* mesh = nullptr;
    Matrix4 xf;
    std::unique_ptr<AlignedBuffer> lineMemory;
};

} // namespace

TEST_F(KdTreeQueryTest, ClosestHitMatchesBruteForceWithItsSurfaceId)
{
    VolumeLineQuery* q = MakeLineQuery(4);
    ASSERT_NE(q, nullptr);
    // A fixed seed repeats the same segments on every run, so the index printed on failure leads
    // back to the failing one.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-2, 22), h(1, 4);
    int found = 0;
    for (int i = 0; i < 300; ++i) {
        // Segments from above the terrain to below it, in the caller's space.
        const Vec4 ls = V4(u(rng), u(rng), h(rng)), le = V4(u(rng), u(rng), -h(rng));
        const Vec4 s = TransformPoint(xf, ls), e = TransformPoint(xf, le);
        q->Reset(nullptr, nullptr, 0, s, e);
        q->closestMode = 1;
        // Starts beyond the valid range of 0 to 1, so a value still above 1 after the loop means
        // that nothing was hit.
        float bestT = 2;
        uint32_t bestId = 0;
        Vec4 bestPos{}, bestNormal{};
        int result;
        // A result limit of four: the caller empties the arrays between calls.
        while (true) {
            // Results are read after every call, the final one included, because the call that
            // returns 1 may still bring hits.
            result = mesh->Type()->LineQuery(mesh, q, &xf);
            for (uint32_t k = 0; k < q->numResults; ++k) {
                const LineIntersection& r = q->results[k];
                EXPECT_EQ(r.primitive->groupId, r.primitive->surfaceId);
                if (r.t < bestT) {
                    bestT = r.t;
                    bestId = r.primitive->surfaceId;
                    bestPos = r.position;
                    bestNormal = r.normal;
                }
            }
            if (result != 0)
                break;
            // Both counts go back to zero together, since each result points to a primitive held
            // in the query. Whatever is needed later, such as the surface id, has been copied out
            // by then.
            q->numResults = 0;
            q->numVolumes = 0;
        }
        // Rules out -1, the code for a tree that could not be walked, before a missing hit is
        // taken at its word.
        ASSERT_EQ(result, 1);
        float t = 0;
        uint32_t id = 0;
        const bool hit = Brute(s, e, &t, &id);
        ASSERT_EQ(hit, bestT <= 1) << i;
        if (!hit)
            continue;
        ++found;
        EXPECT_NEAR(bestT, t, 1e-5f);
        EXPECT_EQ(bestId, id);
        // The point is interpolated between the caller's endpoints, so the check also proves that
        // the reported position has been transformed out of mesh space.
        const Vec4 expect = s + (e - s) * t;
        EXPECT_NEAR(bestPos.x, expect.x, 1e-3f);
        EXPECT_NEAR(bestPos.y, expect.y, 1e-3f);
        EXPECT_NEAR(bestPos.z, expect.z, 1e-3f);
        EXPECT_NEAR(LengthSq3(bestNormal), 1.0f, 1e-4f);
        EXPECT_LT(Dot3(bestNormal, e - s), 0.0f); // the face looks back at the segment
    }
    // Keeps the test from passing on misses alone: more than 200 of the 300 segments must have
    // gone through the hit checks.
    EXPECT_GT(found, 200);
}

TEST_F(KdTreeQueryTest, BackFacesAreIgnoredAndResultsCarryTagsAndIds)
{
    VolumeLineQuery* q = MakeLineQuery(8);
    uint32_t first = 0;
    // Looks the triangle up by id because its place in the built mesh need not match the source
    // order. The loop has no end test and relies on id 1000 being present.
    while (mesh->Triangles()[first].id != 1000)
        ++first;
    mesh->SetEdgeFlags(first, 6);
    // From below: the terrain faces up, so nothing is hit.
    q->Reset(nullptr, nullptr, 0, TransformPoint(xf, V4(0.7f, 0.2f, -2)), TransformPoint(xf, V4(0.7f, 0.2f, 2)));
    EXPECT_EQ(KDTreeMeshLineQuery(mesh, q, &xf), 1);
    EXPECT_EQ(q->numResults, 0u);
    alignas(16) Volume input;
    input.Init(kAggregateVolume);
    Volume* inputs[] = {&input};
    q->Reset(inputs, nullptr, 1, TransformPoint(xf, V4(0.7f, 0.2f, 2)), TransformPoint(xf, V4(0.7f, 0.2f, -2)));
    // The input number counts from one: 1 stands for inputs[0], as the check on r.input below
    // confirms.
    q->currentInput = 1;
    // Plays the part of an outer volume that has already used three tag bits; the mesh must put
    // its own part above them and leave the 5 intact.
    q->tag = 5;
    q->tagBits = 3;
    EXPECT_EQ(KDTreeMeshLineQuery(mesh, q, &xf), 1);
    ASSERT_EQ(q->numResults, 1u);
    const LineIntersection& r = q->results[0];
    EXPECT_EQ(r.input, &input);
    EXPECT_EQ(r.primitive->surfaceId, 1000u); // the first triangle of the grid
    EXPECT_EQ(r.primitive->groupId, 1000u);
    EXPECT_EQ(r.primitive->EdgeFlags(), 6u);
    EXPECT_EQ(r.transformPtr, &r.transform);
    // Triangle index k: tag ((k + 1) << 3) | 5, tag bits 3 + the mesh's.
    const uint32_t k = (r.tag >> 3) - 1;
    EXPECT_EQ(r.tag & 7u, 5u);
    EXPECT_EQ(k, first);
    EXPECT_EQ(r.tagBits, 3 + mesh->NumTagBits());
}

TEST_F(KdTreeQueryTest, OneResultPerCallUntilTheTreeIsExhausted)
{
    // Room for a single result makes the query stop at each hit, the hardest case for resuming: a
    // lost position would show up as a skipped or repeated triangle.
    VolumeLineQuery* q = MakeLineQuery(1);
    // A slanted segment crossing the terrain's folds several times.
    const Vec4 s = TransformPoint(xf, V4(0.5f, 10.2f, 0.05f)), e = TransformPoint(xf, V4(19.5f, 10.3f, -0.05f));
    float t;
    uint32_t id, expected = 0;
    Brute(s, e, &t, &id, &expected);
    // With fewer than two crossings the query would never have to resume, and the test would say
    // nothing about it.
    ASSERT_GT(expected, 1u);
    q->Reset(nullptr, nullptr, 0, s, e);
    uint32_t total = 0;
    int calls = 0, result;
    std::set<uint32_t> ids;
    while ((result = KDTreeMeshLineQuery(mesh, q, &xf)) == 0) {
        EXPECT_EQ(q->numResults, 1u);
        ids.insert(q->results[0].primitive->surfaceId);
        ++total;
        ++calls;
        q->numResults = 0;
        q->numVolumes = 0;
        // Ends the test if the query keeps returning 0 without moving on.
        ASSERT_LT(calls, 1000);
    }
    EXPECT_EQ(result, 1);
    // The last call can return 1 with a result still in the array, which the loop body never sees.
    total += q->numResults;
    EXPECT_EQ(total, expected);
}

TEST_F(KdTreeQueryTest, BoxQueryReportsEveryTriangleWhoseBoxMeetsTheRegion)
{
    MemoryRequirement r;
    ASSERT_TRUE(VolumeBBoxQuery::GetResourceDescriptor(0, 16, &r));
    AlignedBuffer memory(r.kinds[0].size);
    VolumeBBoxQuery* q = VolumeBBoxQuery::Create(memory.data(), 0, 16);
    ASSERT_NE(q, nullptr);
    const BBox localBox{V4(3.2f, 4.1f, -1), V4(5.7f, 6.3f, 1)};
    // The query box in the caller's space: the quarter turn maps it to another box exactly.
    BBox box;
    // The region becomes x from 5 - 6.3 = -1.3 to 5 - 4.1 = 0.9 and y from 0.2 to 2.7. At an angle
    // other than a quarter turn the enclosing box would grow and the expected set below would no
    // longer fit.
    TransformBBox(localBox, &box, &xf);
    q->Begin(nullptr, 0, box);
    std::set<uint32_t> reported;
    int result;
    int calls = 0;
    while (true) {
        result = KDTreeMeshBBoxQuery(mesh, q, &xf);
        for (uint32_t i = 0; i < q->numResults; ++i) {
            const BBoxOverlap& o = q->results[i];
            // Collected in a set, so a triangle reported more than once does no harm. Nothing is
            // emptied between calls here, unlike in the line query loops.
            reported.insert(o.primitive->surfaceId);
            EXPECT_EQ(o.transformPtr, &o.transform);
            BBox check;
            // Recomputes the box from the reported primitive under the same transform, tying the
            // stored box to the triangle it came with.
            o.primitive->Type()->GetBBox(o.primitive, &xf, nullptr, &check);
            EXPECT_NEAR(check.min.x, o.box.min.x, 1e-4f);
            EXPECT_NEAR(check.max.y, o.box.max.y, 1e-4f);
        }
        if (result != 0)
            break;
        ASSERT_LT(++calls, 1000);
    }
    EXPECT_EQ(result, 1);
    std::set<uint32_t> expected;
    for (const KDTriangle& t : source.triangles) {
        const Vec4 &a = source.vertices[t.v[0]], &b = source.vertices[t.v[1]], &c = source.vertices[t.v[2]];
        const Vec4 mn = Min(Min(a, b), c), mx = Max(Max(a, b), c);
        // Touching counts as meeting, hence <= and >=. Height is left out: the region spans -1 to
        // 1 in z, and the segments elsewhere treat those heights as above and below the terrain.
        if (mn.x <= localBox.max.x && mx.x >= localBox.min.x && mn.y <= localBox.max.y && mx.y >= localBox.min.y)
            expected.insert(t.id);
    }
    ASSERT_FALSE(expected.empty());
    for (uint32_t id : expected)
        EXPECT_TRUE(reported.count(id)) << id;
    // The walk reports whole leaves: a few neighbours, never the far side of the grid.
    EXPECT_LT(reported.size(), expected.size() * 4);
}

namespace {

// The closest hit of the segment on a mesh placed at the origin of the caller's space.
bool ClosestByQuery(KDTreeMesh* mesh, VolumeLineQuery* q, const Vec4& s, const Vec4& e, float* t, uint32_t* id)
{
    // An identity matrix stands in for the placement, so hits and brute force share the same
    // coordinates without any conversion.
    const Matrix4 identity = Matrix4::Identity();
    q->Reset(nullptr, nullptr, 0, s, e);
    q->closestMode = 1;
    *t = 2;
    int result;
    while ((result = mesh->Type()->LineQuery(mesh, q, &identity)) == 0) {
        for (uint32_t k = 0; k < q->numResults; ++k)
            if (q->results[k].t < *t) {
                *t = q->results[k].t;
                *id = q->results[k].primitive->surfaceId;
            }
        q->numResults = 0;
        q->numVolumes = 0;
    }
    // Repeats the scan for the final call, whose results the loop above doesn't reach. A walk that
    // ends in -1 counts as no hit whatever was found before, and id is left unset when nothing was
    // hit.
    for (uint32_t k = 0; k < q->numResults; ++k)
        if (q->results[k].t < *t) {
            *t = q->results[k].t;
            *id = q->results[k].primitive->surfaceId;
        }
    return result == 1 && *t <= 1;
}

} // namespace

TEST(KdTreeFarQueryTest, SegmentsOnMeshesFarFromTheOriginMatchBruteForce)
{
    InitVolumeTypes();
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0.05f, 9.95f), h(1, 4), unit(0, 1);
    // At 20000 neighbouring floats are about 0.002 apart, against 0.00003 at 500, so a fixed tiny
    // tolerance that works near the origin would vanish in rounding here.
    for (const Vec4 offset : {V4(0, 0, 0), V4(500, 500, 0), V4(-2000, 300, 1000), V4(20000, -20000, 0)}) {
        KdTestMesh grid(10);
        // The vertices are moved before Build, so the tree's box and split values hold the large
        // coordinates too; a transform would have kept them small.
        for (Vec4& v : grid.vertices)
            v = v + offset;
        KDTreeMeshEntry entry;
        KDTreeMesh* mesh = grid.Build(&entry);
        ASSERT_NE(mesh, nullptr);
        MemoryRequirement r;
        ASSERT_TRUE(VolumeLineQuery::GetResourceDescriptor(2, 4, &r));
        AlignedBuffer memory(r.kinds[0].size);
        VolumeLineQuery* q = VolumeLineQuery::Create(memory.data(), 2, 4);
        ASSERT_NE(q, nullptr);
        int hits = 0, straightDown = 0, straightDownHits = 0;
        for (int i = 0; i < 600; ++i) {
            // Straight down, level along x, level along y, and in any direction.
            const float x = u(rng), y = u(rng), z = h(rng);
            Vec4 ls, le;
            switch (i % 4) {
            case 0: ls = V4(x, y, z), le = V4(x, y, -z); break;
            // The comma operator finishes the assignment to ls before le reads ls.z, which keeps
            // the segment exactly level. Its height lies within 0.15 of zero, and x runs from -1
            // to 11, past both sides of the grid.
            case 1: ls = V4(-1, y, 0.3f * (unit(rng) - 0.5f)), le = V4(11, y, ls.z); break;
            case 2: ls = V4(x, -1, 0.3f * (unit(rng) - 0.5f)), le = V4(x, 11, ls.z); break;
            default: ls = V4(u(rng), u(rng), z), le = V4(u(rng), u(rng), -h(rng)); break;
            }
            const Vec4 s = ls + offset, e = le + offset;
            float t = 0, bruteT = 2;
            uint32_t id = 0, bruteId = 0;
            const bool hit = ClosestByQuery(mesh, q, s, e, &t, &id);
            bool brute = false;
            std::map<uint32_t, float> bruteHits;
            for (const KDTriangle& tri : grid.triangles) {
                LineIntersection li{};
                if (!RayTriangle(&li, s, e - s, grid.vertices[tri.v[0]], grid.vertices[tri.v[1]],
                                 grid.vertices[tri.v[2]]))
                    continue;
                // Keeps every triangle hit, not just the nearest, so that a different but equally
                // near answer from the query can be recognised below.
                bruteHits[tri.id] = li.t;
                if (li.t < bruteT) {
                    bruteT = li.t;
                    bruteId = tri.id;
                    brute = true;
                }
            }
            // Misses must agree as well; level segments in particular may pass over or under the
            // folds.
            ASSERT_EQ(hit, brute) << "offset " << offset.x << " segment " << i;
            if (i % 4 == 0) {
                ++straightDown;
                straightDownHits += hit;
            }
            if (!hit)
                continue;
            ++hits;
            EXPECT_NEAR(t, bruteT, 1e-5f);
            // Far out, a segment through a shared edge meets both triangles at one t: either is
            // the closest.
            ASSERT_EQ(bruteHits.count(id), 1u) << "offset " << offset.x << " segment " << i;
            EXPECT_NEAR(bruteHits[id], bruteT, 1e-5f) << "triangle " << id << " for " << bruteId;
        }
        // Every straight-down segment over the grid meets it.
        EXPECT_EQ(straightDownHits, straightDown) << "offset " << offset.x;
        EXPECT_GT(hits, 300) << "offset " << offset.x;
        DestroyKDTreeMesh(&entry);
    }
}

TEST(KdTreeFarQueryTest, PaddedLinesKeepExtentAndFiniteReciprocals)
{
    // Straight down, 500 units out: x and y still get an extent the floats can hold.
    PaddedLine line;
    PadLine(&line, V4(503.25f, 507.5f, 3), V4(503.25f, 507.5f, -3), BBox{V4(500, 500, -1), V4(510, 510, 1)});
    for (int i = 0; i < 2; ++i) {
        // Near 503 floats are about 0.00003 apart; an extent of 0.000001 would disappear when
        // added to the coordinate, so the padding has to grow with the box's position.
        EXPECT_GT(line.delta[i], 0.0f) << i;
        EXPECT_TRUE(std::isfinite(line.recip[i])) << i;
    }
    // A point at the origin in a box of no size: no extent anywhere, finite reciprocals.
    PadLine(&line, V4(0, 0, 0), V4(0, 0, 0), BBox{V4(0, 0, 0), V4(0, 0, 0)});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(line.recip[i])) << i;
    float t0 = 0, t1 = 1;
    // A degenerate point must still clip correctly: the origin is inside this box, and a NaN from
    // the reciprocals could turn the answer into a miss.
    EXPECT_TRUE(ClipLineToBox(line, &t0, &t1, BBox{V4(-1, -1, -1), V4(1, 1, 1)}));
}

// The skinner's hot paths, one run each: field evaluation through the cell grid in its three
// variants against a plain loop over every blob; the corner adjacency against a hash map keyed
// by the position pair; the nearest-triangle and raycast queries, brute force and through the
// skin's own triangle tree, against CGAL's AABB tree (each tree built once, outside the timing;
// the build of ours has a row of its own).

#include "skinner/SkinMesh.h"
#include "skinner/SkinSpatialQueries.h"
#include "skinner/SkinSurface.h"
#include "skinner/SkinTriangleTree.h"

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

using namespace Skinner;

namespace {

// Runs four groups of comparisons on fixed input: field evaluation, corner adjacency,
// nearest-triangle search and raycasts, the last two with tree builds beside them. Field and Soup
// hold the shared input; each is a function-local static, built on first use and then used by all
// benchmarks of its group. The benchmarks fetch that input before their timed loop and pass
// results to DoNotOptimize, so that the work is neither mixed with setup nor removed. Inputs come
// from generators with constant seeds, so the variants of a group see the same points, triangles
// and rays.
constexpr int kEvaluations = 1000000;
constexpr float kIso = 0.01f;

// Centre c, strength s and reach r: a blob adds s at its centre and fades to nothing at distance
// r.
struct Blob
{
    float c[3], s, r;
};

// A creature skeleton of 200 blobs: a spine with a tail, a neck and head, and four legs, the
// blobs spaced along each bone and thinning towards its end.
std::vector<Blob> CreatureBlobs()
{
    struct Bone
    {
        float from[3], to[3], r0, r1;
        int count;
    };
    // The counts add up to 200: 50 + 26 + 20 + 24 and four legs of 20.
    const Bone bones[] = {
        {{-0.4f, 0.0f, 0.5f}, {0.4f, 0.0f, 0.55f}, 0.16f, 0.14f, 50},   // spine
        {{-0.4f, 0.0f, 0.5f}, {-0.9f, 0.0f, 0.4f}, 0.08f, 0.03f, 26},   // tail
        {{0.4f, 0.0f, 0.55f}, {0.55f, 0.0f, 0.8f}, 0.09f, 0.07f, 20},   // neck
        {{0.55f, 0.0f, 0.8f}, {0.75f, 0.0f, 0.8f}, 0.12f, 0.08f, 24},   // head
        {{0.3f, 0.12f, 0.5f}, {0.32f, 0.15f, 0.0f}, 0.07f, 0.04f, 20},  // legs
        {{0.3f, -0.12f, 0.5f}, {0.32f, -0.15f, 0.0f}, 0.07f, 0.04f, 20},
        {{-0.3f, 0.12f, 0.5f}, {-0.32f, 0.15f, 0.0f}, 0.07f, 0.04f, 20},
        {{-0.3f, -0.12f, 0.5f}, {-0.32f, -0.15f, 0.0f}, 0.07f, 0.04f, 20},
    };
    std::vector<Blob> blobs;
    for (const Bone& bone : bones)
        for (int i = 0; i < bone.count; ++i)
        {
            // Runs from 0 to 1 inclusive, so both ends of a bone get a blob. A bone needs at least
            // two blobs, since a count of 1 would divide by zero.
            const float f = float(i) / float(bone.count - 1);
            Blob b{};
            for (int k = 0; k < 3; ++k)
                b.c[k] = bone.from[k] + (bone.to[k] - bone.from[k]) * f;
            // The reach is twice the interpolated thickness, so the spine goes from 0.32 down to
            // 0.28 and neighbouring blobs overlap widely.
            b.r = 2.0f * (bone.r0 + (bone.r1 - bone.r0) * f);
            b.s = 0.2f;
            blobs.push_back(b);
        }
    return blobs;
}

// The same blobs in two forms, the plain list for the reference loop and the surface for the cell
// grid, with 4,096 sample points inside the surface's bounds.
struct Field
{
    std::vector<Blob> blobs = CreatureBlobs();
    cSkinSurface surface{kIso, 0};
    std::vector<float> points;

    Field()
    {
        // All blobs are added before BuildCells, and the bounds are read after it; the points
        // drawn below depend on those bounds.
        for (size_t i = 0; i < blobs.size(); ++i)
            surface.AddBlob(blobs[i].c, blobs[i].s, blobs[i].r, uint32_t(i));
        surface.BuildCells(0.035f);
        float lo[3], hi[3];
        surface.GetBounds(lo, hi);
        std::mt19937 random(1);
        for (int i = 0; i < 4096 * 3; ++i)
        {
            // The distribution is made anew for each component because every axis has its own
            // range; i % 3 picks the axis, so points are stored as x, y, z triples.
            std::uniform_real_distribution<float> u(lo[i % 3], hi[i % 3]);
            points.push_back(u(random));
        }
    }
};

Field& TheField()
{
    static Field field;
    return field;
}

// All three variants go through the same function pointer type and loop, so the call overhead is
// equal and the rows differ by the evaluator alone.
void EvaluateWith(benchmark::State& state, cSkinSurface::EvaluateFunction evaluate)
{
    Field& field = TheField();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kEvaluations; ++i)
        {
            float v;
            // The mask wraps the index over the 4,096 points and works only because that is a
            // power of two. One million evaluations make 244 full rounds and 576 points more.
            evaluate(field.surface, &field.points[size_t(i & 4095) * 3], &v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kEvaluations);
}

void BM_FieldScalar(benchmark::State& state)
{
    EvaluateWith(state, &cSkinSurface::EvaluateScalar);
}
void BM_FieldSSE(benchmark::State& state)
{
    EvaluateWith(state, &cSkinSurface::EvaluateSSE);
}
void BM_FieldSSE2(benchmark::State& state)
{
    EvaluateWith(state, &cSkinSurface::EvaluateSSE2);
}

// The reference: every blob for every point, no cells.
void BM_FieldAllBlobsNoCells(benchmark::State& state)
{
    // Uses the points and blobs of the cell-grid variants, so only the missing grid lookup and the
    // plain arithmetic set this row apart.
    Field& field = TheField();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kEvaluations; ++i)
        {
            const float* p = &field.points[size_t(i & 4095) * 3];
            // Starts at minus the iso value, so the finished sum is zero on the surface and
            // positive inside.
            float v = -kIso;
            for (const Blob& b : field.blobs)
            {
                const float dx = p[0] - b.c[0], dy = p[1] - b.c[1], dz = p[2] - b.c[2];
                const float d2 = dx * dx + dy * dy + dz * dz, r2 = b.r * b.r;
                // The cut-off is needed for a correct sum, not only for speed: beyond r the fourth
                // power below would rise again instead of staying at zero.
                if (d2 < r2)
                {
                    // At half the reach d2 / r2 is 0.25, t is -0.75 and t to the fourth is 0.316,
                    // so a blob of strength 0.2 adds about 0.063.
                    const float t = d2 / r2 - 1.0f;
                    v += b.s * t * t * t * t;
                }
            }
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kEvaluations);
}

// One iteration is already a million evaluations, so a time in milliseconds reads directly as
// nanoseconds per evaluation.
BENCHMARK(BM_FieldScalar)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldSSE)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldSSE2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldAllBlobsNoCells)->Iterations(1)->Unit(benchmark::kMillisecond);

// A closed torus of 100 x 100 quads: 20,000 triangles.
std::vector<uint32_t> TorusCorners(uint32_t columns, uint32_t rows)
{
    std::vector<uint32_t> corners;
    // The modulo closes the grid both ways: in 100 columns at(100, 0) is position 0 again. Every
    // edge therefore belongs to exactly two triangles and no border is left. The two triangles of
    // a quad share the diagonal from (x, y) to (x + 1, y + 1).
    auto at = [&](uint32_t x, uint32_t y) { return (y % rows) * columns + (x % columns); };
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < columns; ++x)
            corners.insert(corners.end(),
                           {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x, y + 1)});
    return corners;
}

void BM_BuildAdjacency(benchmark::State& state)
{
    cSkinMesh mesh;
    mesh.mCornerPosition = TorusCorners(100, 100);
    // All positions are the origin; the torus exists only in the corner indices, which run from 0
    // to 9,999.
    mesh.mPositions.resize(100 * 100, SkinVector3{0, 0, 0});
    for (auto _ : state)
    {
        mesh.BuildAdjacency();
        benchmark::DoNotOptimize(mesh.mCornerTwin.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * mesh.TriangleCount());
}

// The reference: twins through a hash map keyed by the ordered position pair.
void BM_AdjacencyUnorderedMap(benchmark::State& state)
{
    const std::vector<uint32_t> corners = TorusCorners(100, 100);
    std::vector<int32_t> twin(corners.size());
    for (auto _ : state)
    {
        // Created inside the loop, so its allocations and rehashing count towards the time, as
        // does its destruction.
        std::unordered_map<uint64_t, int32_t> edges;
        for (int32_t k = 0; k < int32_t(corners.size()); ++k)
        {
            // The edge of corner k runs to the next corner of the same triangle: corner 4 leads to
            // 5, and corner 5 wraps back to 3.
            const uint32_t a = corners[size_t(k)], b = corners[size_t(k % 3 == 2 ? k - 2 : k + 1)];
            // Ordering the pair makes the direction irrelevant: edges 7 to 3 and 3 to 7 both give
            // 3 in the high half and 7 in the low half.
            const uint64_t key = (uint64_t(std::min(a, b)) << 32) | std::max(a, b);
            auto [it, added] = edges.try_emplace(key, k);
            // The first corner to meet an edge points at itself, which is what an unmatched edge
            // would keep. The second one finds it in the map and links both ways.
            if (added)
                twin[size_t(k)] = k;
            else
            {
                twin[size_t(k)] = it->second;
                twin[size_t(it->second)] = k;
            }
        }
        benchmark::DoNotOptimize(twin.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(corners.size() / 3));
}

BENCHMARK(BM_BuildAdjacency)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjacencyUnorderedMap)->Iterations(1)->Unit(benchmark::kMillisecond);

using Kernel = CGAL::Simple_cartesian<double>;
using Triangle = Kernel::Triangle_3;
using TriangleIterator = std::vector<Triangle>::const_iterator;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CGAL::AABB_triangle_primitive<Kernel, TriangleIterator>>>;

// 20,000 small triangles scattered in a unit cube, and 1,000 query points and rays.
struct Soup
{
    // vertices and indices feed the skinner's queries and triangles feeds CGAL; both describe the
    // same geometry in the same order.
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    std::vector<Triangle> triangles;
    std::vector<float> queries;

    Soup()
    {
        std::mt19937 random(2);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (uint32_t t = 0; t < 20000; ++t)
        {
            // Centres range from -1 to 1 on each axis, and every corner lies within 0.05 of its
            // centre per axis.
            const float c[3] = {u(random), u(random), u(random)};
            Kernel::Point_3 p[3];
            for (int k = 0; k < 3; ++k)
            {
                float v[3];
                for (int i = 0; i < 3; ++i)
                    v[i] = c[i] + 0.05f * u(random);
                vertices.insert(vertices.end(), v, v + 3);
                // No vertex is shared: triangle t owns vertices 3t to 3t + 2.
                indices.push_back(3 * t + uint32_t(k));
                // Made from the rounded float values, so the double-precision triangles match the
                // float ones exactly.
                p[k] = Kernel::Point_3(v[0], v[1], v[2]);
            }
            triangles.emplace_back(p[0], p[1], p[2]);
        }
        // Six floats per query: the first three are the point or ray origin, the last three steer
        // the ray. The factor 1.5 puts some origins outside the cloud of triangles.
        for (int i = 0; i < 1000 * 6; ++i)
            queries.push_back(1.5f * u(random));
    }
};

Soup& TheSoup()
{
    static Soup soup;
    return soup;
}

void BM_NearestTriangleBruteForce(benchmark::State& state)
{
    Soup& soup = TheSoup();
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
        {
            // Receives the distance result, while the call's return value is what keeps the search
            // from being optimised away.
            float d;
            benchmark::DoNotOptimize(
                NearestTriangle(soup.vertices.data(), 12, soup.indices.data(), 20000, &soup.queries[size_t(i) * 6], &d,
                                nullptr, nullptr, nullptr));
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

void BM_NearestTriangleOwnTree(benchmark::State& state)
{
    Soup& soup = TheSoup();
    SkinTriangleTree tree(soup.vertices.data(), soup.indices.data());
    // Built before the loop, so this row shows query time alone; BM_BuildOwnTree has the build.
    tree.Build(20000);
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
        {
            // A new query object for each point, so that no best value from an earlier point can
            // limit this search.
            SkinTreeQuery query;
            tree.FindNearest(tree.Root(), &soup.queries[size_t(i) * 6], query);
            benchmark::DoNotOptimize(query.mBestValue);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

void BM_BuildOwnTree(benchmark::State& state)
{
    Soup& soup = TheSoup();
    for (auto _ : state)
    {
        // Construction, build and destruction are all inside the loop, as they are for the CGAL
        // tree in the next benchmark.
        SkinTriangleTree tree(soup.vertices.data(), soup.indices.data());
        tree.Build(20000);
        benchmark::DoNotOptimize(tree.Root());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 20000);
}

void BM_BuildCgalTree(benchmark::State& state)
{
    Soup& soup = TheSoup();
    for (auto _ : state)
    {
        Tree tree(soup.triangles.cbegin(), soup.triangles.cend());
        // The constructor only takes in the triangles and CGAL would otherwise put the build off
        // until the first query, so it has to be asked for here.
        tree.build();
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 20000);
}

void BM_NearestTriangleCgalTree(benchmark::State& state)
{
    Soup& soup = TheSoup();
    Tree tree(soup.triangles.cbegin(), soup.triangles.cend());
    // Prepares CGAL's search structure for starting points of distance queries ahead of the timed
    // loop.
    tree.accelerate_distance_queries();
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
        {
            const float* q = &soup.queries[size_t(i) * 6];
            // Returns the squared distance in double precision, so values are not directly
            // comparable with a plain distance.
            benchmark::DoNotOptimize(tree.squared_distance(Kernel::Point_3(q[0], q[1], q[2])));
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

void BM_RaycastTrianglesBruteForce(benchmark::State& state)
{
    Soup& soup = TheSoup();
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
        {
            const float* q = &soup.queries[size_t(i) * 6];
            // Aims from the origin q at a point near the middle, 0.3 times the last three floats:
            // with 1.2 and -1.0 on one axis the direction is -1.5 and leads to -0.3. It is not
            // normalised. The two tree raycasts build the same direction.
            const float direction[3] = {-q[0] + 0.3f * q[3], -q[1] + 0.3f * q[4], -q[2] + 0.3f * q[5]};
            float t;
            benchmark::DoNotOptimize(RaycastTriangles(soup.vertices.data(), 12, soup.indices.data(), 20000, q, direction,
                                                      false, false, nullptr, &t, nullptr, nullptr));
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

void BM_RaycastOwnTree(benchmark::State& state)
{
    Soup& soup = TheSoup();
    SkinTriangleTree tree(soup.vertices.data(), soup.indices.data());
    tree.Build(20000);
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
        {
            const float* q = &soup.queries[size_t(i) * 6];
            const float direction[3] = {-q[0] + 0.3f * q[3], -q[1] + 0.3f * q[4], -q[2] + 0.3f * q[5]};
            SkinTreeQuery query;
            // The search starts at the root with a fresh query, as in the nearest-triangle run,
            // and leaves its result in mBestValue.
            tree.Raycast(tree.Root(), q, direction, false, query);
            benchmark::DoNotOptimize(query.mBestValue);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

void BM_RaycastCgalTree(benchmark::State& state)
{
    Soup& soup = TheSoup();
    Tree tree(soup.triangles.cbegin(), soup.triangles.cend());
    // Without this call CGAL would build the tree during the first ray, inside the timing.
    tree.build();
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
        {
            const float* q = &soup.queries[size_t(i) * 6];
            const Kernel::Ray_3 ray(Kernel::Point_3(q[0], q[1], q[2]),
                                    Kernel::Vector_3(-q[0] + 0.3f * q[3], -q[1] + 0.3f * q[4], -q[2] + 0.3f * q[5]));
            // Asks for the hit nearest to the ray's origin, not just any hit; the result is empty
            // when the ray misses.
            benchmark::DoNotOptimize(tree.first_intersection(ray));
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

// One iteration covers 1,000 queries, so milliseconds read as microseconds per query. The two
// build rows below instead time a whole tree of 20,000 triangles.
BENCHMARK(BM_NearestTriangleBruteForce)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestTriangleOwnTree)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestTriangleCgalTree)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaycastTrianglesBruteForce)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaycastOwnTree)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaycastCgalTree)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildOwnTree)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildCgalTree)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

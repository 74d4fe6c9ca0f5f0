// Line and box queries on a KD-tree mesh of about 100,000 triangles against brute-force
// loops over the same triangles, and pose work on a 64-bone skeleton.
#include "platform/src/animation/PoseBlend.h"
#include "platform/src/animation/SkeletonEvaluator.h"
#include "platform/src/collision/KDTreeBuilder.h"
#include "platform/src/collision/KDTreeMesh.h"
#include "platform/src/collision/KDTreeMeshQuery.h"
#include "platform/src/collision/LineIntersection.h"
#include "platform/src/collision/Volume.h"
#include "platform/src/collision/VolumeBBoxQuery.h"
#include "platform/src/collision/VolumeLineQuery.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace tz::collision;

namespace {

// One static scene, a wavy grid of 224 x 224 cells with 256 line segments and 256 boxes, feeds two
// pairs of benchmarks: each pair draws on the same queries, once through the KD-tree and once over
// the plain triangle list. GetScene builds it on first use, ahead of the timed loops, and the tree
// queries live in caller-supplied memory that is set up before the loop and reused for every
// query. The pose benchmarks use none of this: they prepare their own repeatable input and time
// interpolation, blending and palette evaluation.
constexpr uint32_t kCells = 224; // 2 x 224 x 224 = 100,352 triangles

// Holds the geometry together with the mesh built from it. The brute-force loops read vertices and
// triangles directly, so changing either after the build would leave the two sides of a pair
// measuring different surfaces.
struct Scene
{
    std::vector<Vec4> vertices;
    std::vector<KDTriangle> triangles;
    KDTreeMeshEntry entry;
    KDTreeMesh* mesh = nullptr;
    std::vector<std::pair<Vec4, Vec4>> rays;
    std::vector<BBox> boxes;

    Scene()
    {
        InitVolumeTypes();
        for (uint32_t y = 0; y <= kCells; ++y)
            for (uint32_t x = 0; x <= kCells; ++x)
                vertices.push_back(V4(float(x), float(y), 2.0f * std::sin(0.11f * float(x)) * std::cos(0.07f * float(y))));
        const uint32_t row = kCells + 1;
        for (uint32_t y = 0; y < kCells; ++y)
            for (uint32_t x = 0; x < kCells; ++x) {
                // Vertices lie row by row, 225 to a row: the cell at x 1, y 2 gets a = 451, b =
                // 452, c = 676 and d = 677. Its two triangles share the diagonal a-d, and each
                // carries its own index in the list as its second value.
                const uint32_t a = y * row + x, b = a + 1, c = a + row, d = c + 1;
                triangles.push_back({{a, b, d}, uint32_t(triangles.size())});
                triangles.push_back({{a, d, c}, uint32_t(triangles.size())});
            }
        KDTreeBuilder builder;
        builder.Build(vertices.data(), uint32_t(vertices.size()), triangles.data(), uint32_t(triangles.size()), 4);
        mesh = builder.CreateMesh(&entry);
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> u(0, float(kCells));
        for (int i = 0; i < 256; ++i) {
            const Vec4 s = V4(u(rng), u(rng), 10);
            // Each segment drops from z 10 to z -10 and so passes through the whole height of the
            // surface, which stays within -2 to 2. It drifts sideways by -11 to about 11.4 in x
            // and y, so one that starts near an edge can leave the grid and miss.
            rays.push_back({s, s + V4(u(rng) * 0.1f - 11, u(rng) * 0.1f - 11, -20)});
            const Vec4 c = V4(u(rng), u(rng), 0);
            // Boxes measure 3 x 3 x 6 around z 0. They cover the full height of the surface, so x
            // and y alone decide which triangles overlap.
            boxes.push_back(BBox{c - V4(1.5f, 1.5f, 3), c + V4(1.5f, 1.5f, 3)});
        }
    }
    // The mesh is given back through the entry that CreateMesh filled, not through the mesh
    // pointer, so entry has to stay untouched until here.
    ~Scene() { DestroyKDTreeMesh(&entry); }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

struct Aligned
{
    // The 16 spare bytes pay for the rounding in data(), which moves the start up by at most 15:
    // an address ending in 8 moves up by 8, and n bytes still fit behind it.
    explicit Aligned(size_t n) : bytes(n + 16) {}
    uint8_t* data() { return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(bytes.data()) + 15) & ~uintptr_t(15)); }
    std::vector<uint8_t> bytes;
};

void BM_RayKdTree(benchmark::State& state)
{
    Scene& s = GetScene();
    tz::core::MemoryRequirement r;
    // The size is asked for with the same 0 and 16 that Create gets below; change them together,
    // or the block may not fit the query.
    VolumeLineQuery::GetResourceDescriptor(0, 16, &r);
    Aligned memory(r.kinds[0].size);
    VolumeLineQuery* q = VolumeLineQuery::Create(memory.data(), 0, 16);
    const Matrix4 identity = Matrix4::Identity();
    size_t i = 0;
    for (auto _ : state) {
        const auto& ray = s.rays[i++ % s.rays.size()];
        q->Reset(nullptr, nullptr, 0, ray.first, ray.second);
        // Set after every Reset, so the field holds 1 when the query runs whatever Reset does to
        // it.
        q->closestMode = 1;
        // A return of 0 means the query has to be called again. Both counters are emptied first,
        // and the same query object carries on with the same segment until another value comes
        // back.
        while (KDTreeMeshLineQuery(s.mesh, q, &identity) == 0) {
            q->numResults = 0;
            q->numVolumes = 0;
        }
        benchmark::DoNotOptimize(q->maxParam);
    }
}
BENCHMARK(BM_RayKdTree);

void BM_RayBruteForce(benchmark::State& state)
{
    Scene& s = GetScene();
    size_t i = 0;
    for (auto _ : state) {
        const auto& ray = s.rays[i++ % s.rays.size()];
        const Vec4 d = ray.second - ray.first;
        // Stays 2 when no triangle gives a smaller t. r.t is read only after RayTriangle has
        // returned true.
        float best = 2;
        LineIntersection r;
        for (const KDTriangle& t : s.triangles)
            if (RayTriangle(&r, ray.first, d, s.vertices[t.v[0]], s.vertices[t.v[1]], s.vertices[t.v[2]]) && r.t < best)
                best = r.t;
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_RayBruteForce)->Unit(benchmark::kMillisecond);

void BM_BoxKdTree(benchmark::State& state)
{
    Scene& s = GetScene();
    tz::core::MemoryRequirement r;
    VolumeBBoxQuery::GetResourceDescriptor(0, 64, &r);
    Aligned memory(r.kinds[0].size);
    VolumeBBoxQuery* q = VolumeBBoxQuery::Create(memory.data(), 0, 64);
    size_t i = 0;
    for (auto _ : state) {
        const BBox& box = s.boxes[i++ % s.boxes.size()];
        q->Begin(nullptr, 0, box);
        uint32_t overlapping = 0;
        int result;
        // Results are counted after every call, including the last one, whose non-zero return ends
        // the loop; a plain while loop would drop that final batch.
        do {
            result = KDTreeMeshBBoxQuery(s.mesh, q, nullptr);
            for (uint32_t k = 0; k < q->numResults; ++k) {
                const BBox& b = q->results[k].box;
                // Repeats the brute-force test on each returned box, so a result that does not
                // overlap adds nothing. Touching faces count as overlap on both sides.
                overlapping += b.min.x <= box.max.x && b.max.x >= box.min.x && b.min.y <= box.max.y &&
                               b.max.y >= box.min.y && b.min.z <= box.max.z && b.max.z >= box.min.z;
            }
        } while (result == 0);
        benchmark::DoNotOptimize(overlapping);
    }
}
BENCHMARK(BM_BoxKdTree);

void BM_BoxBruteForce(benchmark::State& state)
{
    Scene& s = GetScene();
    size_t i = 0;
    for (auto _ : state) {
        const BBox& box = s.boxes[i++ % s.boxes.size()];
        // Both triangles of a cell have that cell as their x-y bounds. A box centred at 10.2, 20.2
        // spans x 8.7 to 11.7 and y 18.7 to 21.7, which touches 4 x 4 cells and gives 32.
        uint32_t overlapping = 0;
        for (const KDTriangle& t : s.triangles) {
            const Vec4 &a = s.vertices[t.v[0]], &b = s.vertices[t.v[1]], &c = s.vertices[t.v[2]];
            const Vec4 mn = Min(Min(a, b), c), mx = Max(Max(a, b), c);
            overlapping += mn.x <= box.max.x && mx.x >= box.min.x && mn.y <= box.max.y && mx.y >= box.min.y &&
                           mn.z <= box.max.z && mx.z >= box.min.z;
        }
        benchmark::DoNotOptimize(overlapping);
    }
}
BENCHMARK(BM_BoxBruteForce)->Unit(benchmark::kMillisecond);

// --- poses of a 64-bone skeleton: a rotation and a translation (three scalars) per bone ---

struct Poses
{
    static constexpr uint32_t kBones = 64;
    alignas(16) float a[kBones * 4 + kBones * 3];
    alignas(16) float b[kBones * 4 + kBones * 3];
    alignas(16) float out[kBones * 4 + kBones * 3];
    // The scalar count is capped at 255. With 64 bones it is 192, so the cap does not apply; it
    // would from 86 bones on, while the arrays would keep growing.
    uint32_t layout = tz::anim::MakeLayout(kBones, 3 * kBones > 255 ? 255 : 3 * kBones);
    Poses()
    {
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(-1, 1);
        for (float* p : {a, b}) {
            for (uint32_t i = 0; i < kBones; ++i) {
                // Four random numbers divided by their length make a unit quaternion. The 64
                // quaternions fill the first 256 floats, and the 192 translation scalars follow
                // them.
                float q[4] = {u(rng), u(rng), u(rng), u(rng)};
                const float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
                for (int c = 0; c < 4; ++c)
                    p[4 * i + c] = q[c] / l;
            }
            for (uint32_t i = 0; i < 3 * kBones; ++i)
                p[4 * kBones + i] = u(rng);
        }
    }
};

void BM_PoseInterpolateValues64(benchmark::State& state)
{
    static Poses p;
    float t = 0;
    for (auto _ : state) {
        tz::anim::InterpolateValues(p.out, p.a, p.b, p.layout, t);
        // The weight climbs by 0.1 and returns to 0 after the first value above 0.9, so successive
        // calls do not repeat one weight.
        t = t > 0.9f ? 0 : t + 0.1f;
        benchmark::DoNotOptimize(p.out);
    }
}
BENCHMARK(BM_PoseInterpolateValues64);

void BM_PoseBlend64(benchmark::State& state)
{
    static Poses p;
    float t = 0;
    for (auto _ : state) {
        tz::anim::BlendPoses(p.out, p.layout, p.a, p.layout, p.b, p.layout, t, nullptr);
        t = t > 0.9f ? 0 : t + 0.1f;
        benchmark::DoNotOptimize(p.out);
    }
}
BENCHMARK(BM_PoseBlend64);

void BM_SkinningPalette64(benchmark::State& state)
{
    constexpr uint32_t n = 64;
    // Eight floats per bone make the 32-byte stride passed to EvaluatePalette. Floats 0 to 3 form
    // a unit quaternion about z, since 0.1 squared plus 0.99 is 1.
    std::vector<float> blocks(8 * n, 0);
    std::vector<uint32_t> flags(n, 0);
    for (uint32_t i = 0; i < n; ++i) {
        blocks[8 * i + 2] = 0.1f;
        blocks[8 * i + 3] = std::sqrt(0.99f);
        blocks[8 * i + 4] = 1;
        // The pattern repeats every eight bones: 0, 8, 16 and so on get 2, bones 7, 15, 23 and so
        // on get 1, and the rest get 0.
        flags[i] = i % 8 == 0 ? 2 : (i % 8 == 7 ? 1 : 0);
    }
    std::vector<Matrix4> offsets(n, Matrix4::Identity());
    std::vector<float> palette(12 * n);
    for (auto _ : state) {
        const bool ok = tz::anim::EvaluatePalette(reinterpret_cast<const uint8_t*>(blocks.data()), 32, n, flags.data(),
                                                  offsets.data(), palette.data());
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(palette.data());
    }
}
BENCHMARK(BM_SkinningPalette64);

} // namespace

BENCHMARK_MAIN();

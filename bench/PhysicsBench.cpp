// Scene queries of the physics layer over a small level (a 40 x 40 floor of 1 m cells, a
// ramp, a wall with a doorway, three box obstacles) with 200 dynamic objects: 1,000 rays and
// 1,000 box overlaps, beside the same queries straight on a Bullet collision world of the same
// shapes (rays and overlaps through the layer should stay within 1.2 times those) and beside
// brute-force loops over the same triangles and boxes.

#include "compat/physx/CookedMesh.h"
#include "compat/physx/PhysicsSDK.h"

#include <btBulletCollisionCommon.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

using namespace compat::physx;

namespace {

// An axis-aligned box kept as centre and half extents, so its faces lie at centre minus half and
// centre plus half on each axis. Obstacles, dynamic objects, overlap probes and triangle bounds
// share this form.
struct Box
{
    Vec3 centre, half;
};

// Passes each request straight to the C heap and keeps no state of its own. LayerScene hands the
// SDK a pointer to one, so it has to live as long as that SDK does.
class PlainAllocator final : public IUserAllocator
{
public:
    void* Malloc(size_t size) override { return std::malloc(size); }
    void* Realloc(void* block, size_t size) override { return std::realloc(block, size); }
    void Free(void* block) override { std::free(block); }
};

// Builds the level's triangles as one indexed mesh: 1,600 floor cells and four larger quads make
// 1,604 quads, which is 3,208 triangles. Quads share no vertices, so neighbouring cells repeat
// their corners.
CookedMesh LevelMesh()
{
    CookedMesh mesh;
    mesh.kind = CookedMeshKind::TriangleMesh;
    auto quad = [&mesh](std::initializer_list<float> corners) {
        // Read before the corners are appended, so it is the index of the quad's first new vertex.
        // The second quad has base 4 and adds the triangles 4, 5, 6 and 4, 6, 7, split along the
        // diagonal from its first corner to its third.
        const uint32_t base = uint32_t(mesh.VertexCount());
        mesh.vertices.insert(mesh.vertices.end(), corners);
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            mesh.indices.push_back(base + i);
    };
    for (int y = -20; y < 20; ++y)
        for (int x = -20; x < 20; ++x)
        {
            const float x0 = float(x), y0 = float(y), x1 = x0 + 1, y1 = y0 + 1;
            quad({x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y1, 0});
        }
    // The ramp climbs from height 0 at x = 5 to height 2 at x = 9. The three quads after it stand
    // in the plane x = -5: two panels 3 m high that leave y from -1 to 1 open, and a strip above
    // the gap from 2.5 to 3 m.
    quad({5, -2, 0, 9, -2, 2, 9, 2, 2, 5, 2, 0});
    quad({-5, -10, 0, -5, -1, 0, -5, -1, 3, -5, -10, 3});
    quad({-5, 1, 0, -5, 10, 0, -5, 10, 3, -5, 1, 3});
    quad({-5, -1, 2.5f, -5, 1, 2.5f, -5, 1, 3, -5, -1, 3});
    return mesh;
}

// The input that all the benchmarks here share: geometry, boxes, rays and probes. The mesh comes
// from its initialiser, and the constructor then fills the three lists.
struct Level
{
    CookedMesh mesh = LevelMesh();
    std::vector<Box> boxes; // three obstacles, then 200 objects
    std::vector<std::pair<Vec3, Vec3>> rays;
    std::vector<Box> probes;

    Level()
    {
        // These three must stay at the front, because LayerScene decides by index which boxes are
        // static.
        boxes = {{{10, -10, 1}, {1, 1, 1}}, {{-12, 8, 0.5f}, {2, 0.5f, 0.5f}}, {{0, 12, 1.5f}, {0.5f, 3, 1.5f}}};
        // A fixed seed and a fixed order of draws give the same level on each run with the same
        // standard library. Adding or moving a draw changes the values that come after it, and
        // with them the measured work.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-19, 19), high(0.3f, 4), size(0.2f, 0.6f), unit(-1, 1);
        for (int i = 0; i < 200; ++i)
        {
            const float s = size(random);
            boxes.push_back({{across(random), across(random), high(random)}, {s, s, s}});
        }
        for (int i = 0; i < 1000; ++i)
        {
            // The z part lies between -0.1 and -1.1 before scaling, so each ray points downwards
            // and its length cannot be zero in the division below. A shallow ray can still pass
            // over the edge of the floor and hit nothing.
            Vec3 d{unit(random), unit(random), -std::fabs(unit(random)) - 0.1f};
            const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            rays.push_back({{across(random), across(random), 8}, {d.x / l, d.y / l, d.z / l}});
            // Probe half extents run from 0.4 to 1.2 m, twice the range of the dynamic objects.
            const float s = size(random) * 2;
            probes.push_back({{across(random), across(random), high(random)}, {s, s, s}});
        }
    }
};

// Builds the level on the first call and returns the same object afterwards. The benchmarks call
// it ahead of their timed loops, so building it is not measured.
const Level& TheLevel()
{
    static const Level level;
    return level;
}

// The level loaded through the physics layer: one actor for the mesh and one for each box.
// Building it is set-up, done before the timed loop starts.
struct LayerScene
{
    PlainAllocator allocator;
    PhysicsSDK* sdk = nullptr;
    Scene* scene = nullptr;
    LayerScene()
    {
        const Level& level = TheLevel();
        sdk = NxCreatePhysicsSDK(kSdkVersion, &allocator, nullptr, SdkDesc{}, nullptr);
        scene = sdk->CreateScene(SceneDesc{});
        // The mesh takes the route of a cooked file: it is written to bytes, and the SDK creates
        // its triangle mesh from those. The vector stays alive until the constructor ends, well
        // past the call that reads it.
        const std::vector<uint8_t> bytes = WriteCookedMesh(level.mesh);
        ActorDesc mesh;
        ShapeDesc triangles;
        triangles.type = ShapeType::TriangleMesh;
        triangles.mesh = sdk->CreateTriangleMesh(bytes.data(), bytes.size());
        mesh.shapes.push_back(triangles);
        mesh.group = 1;
        scene->CreateActor(mesh);
        // Actors are made in the order of Level::boxes, so indices 0 to 2 are the obstacles and 3
        // to 202 the objects. With the mesh actor the scene holds 204 actors.
        for (size_t i = 0; i < level.boxes.size(); ++i)
        {
            ActorDesc desc;
            ShapeDesc box;
            box.type = ShapeType::Box;
            box.halfExtents = level.boxes[i].half;
            desc.shapes.push_back(box);
            desc.hasBody = i >= 3; // the obstacles are static, the objects dynamic
            desc.position = level.boxes[i].centre;
            desc.group = 1;
            // Numbered from one: the first obstacle carries 1 and the last object 203.
            desc.userData = i + 1;
            scene->CreateActor(desc);
        }
    }
    // The destructor body runs before the members are destroyed, so the allocator still exists
    // while the SDK is released.
    ~LayerScene() { NxReleasePhysicsSDK(sdk); }
};

// The same shapes in a collision world of the back end, queried without the layer.
struct BulletScene
{
    // Members are built in the order they are declared, and later ones take pointers to earlier
    // ones: the dispatcher to the configuration, the world to all three above it, the mesh shape
    // to the array. Reordering them would hand out pointers to objects not yet constructed.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    // A copy of its own, because the index array wants a non-const pointer and the shared level is
    // const.
    CookedMesh mesh = TheLevel().mesh;
    // Bullet keeps these pointers and strides and copies no geometry, so the mesh vectors must not
    // be resized or freed while the shape is in use. Both strides come to 12 bytes: three 32-bit
    // indices a triangle, three floats a vertex.
    btTriangleIndexVertexArray array{int(mesh.indices.size() / 3), reinterpret_cast<int*>(mesh.indices.data()),
                                     3 * sizeof(uint32_t), int(mesh.VertexCount()), mesh.vertices.data(),
                                     3 * sizeof(float)};
    // The constructor builds the bounding volume tree over the triangles, so that cost falls into
    // set-up. The flag asks for quantised, smaller tree nodes.
    btBvhTriangleMeshShape meshShape{&array, true};
    // Bullet's objects and world hold plain pointers, so these vectors own the shapes and objects.
    // Growing a vector moves the unique_ptr but not what it points to, and the addresses given to
    // the world stay valid.
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    BulletScene()
    {
        objects.push_back(std::make_unique<btCollisionObject>());
        objects.back()->setCollisionShape(&meshShape);
        world.addCollisionObject(objects.back().get());
        for (const Box& b : TheLevel().boxes)
        {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.half.x, b.half.y, b.half.z)));
            objects.push_back(std::make_unique<btCollisionObject>());
            objects.back()->setCollisionShape(shapes.back().get());
            objects.back()->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(b.centre.x, b.centre.y, b.centre.z)));
            world.addCollisionObject(objects.back().get());
        }
        world.updateAabbs();
    }
};

// Moller-Trumbore: the distance along a unit direction, or a negative value.
float RayTriangle(const Vec3& o, const Vec3& d, const float* a, const float* b, const float* c)
{
    // The edges from corner a span the triangle, and the hit is a + u * e1 + v * e2. For a = (0,
    // 0, 0), b = (1, 0, 0), c = (1, 1, 0) and a ray straight down from (0.75, 0.25, 8), det is 1,
    // u is 0.5, v is 0.25 and the result is 8.
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float p[3] = {d.y * e2[2] - d.z * e2[1], d.z * e2[0] - d.x * e2[2], d.x * e2[1] - d.y * e2[0]};
    const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    // A determinant near zero means the ray runs parallel to the triangle's plane, and the
    // division below would blow up. Its sign is otherwise ignored, so triangles are hit from both
    // sides.
    if (std::fabs(det) < 1e-9f)
        return -1;
    const float inv = 1 / det;
    const float t0[3] = {o.x - a[0], o.y - a[1], o.z - a[2]};
    const float u = (t0[0] * p[0] + t0[1] * p[1] + t0[2] * p[2]) * inv;
    if (u < 0 || u > 1)
        return -1;
    const float q[3] = {t0[1] * e1[2] - t0[2] * e1[1], t0[2] * e1[0] - t0[0] * e1[2], t0[0] * e1[1] - t0[1] * e1[0]};
    const float v = (d.x * q[0] + d.y * q[1] + d.z * q[2]) * inv;
    if (v < 0 || u + v > 1)
        return -1;
    // A plane behind the origin gives a negative distance here, which callers reject by the same
    // test as the -1 of a miss.
    return (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
}

// Slabs: the entry distance into an axis-aligned box, or a negative value.
float RayBox(const Vec3& o, const Vec3& d, const Box& b)
{
    // The range of distances that lies inside all slabs so far. Starting at 0 makes an origin
    // inside the box return 0, and a box behind the ray ends with hi below lo.
    float lo = 0, hi = 1e30f;
    const float origin[3] = {o.x, o.y, o.z}, dir[3] = {d.x, d.y, d.z};
    const float c[3] = {b.centre.x, b.centre.y, b.centre.z}, h[3] = {b.half.x, b.half.y, b.half.z};
    for (int i = 0; i < 3; ++i)
    {
        // A ray parallel to this slab never crosses its faces: it misses if the origin lies
        // outside, and otherwise the axis sets no limit. The test also keeps the divisions below
        // away from zero.
        if (std::fabs(dir[i]) < 1e-12f)
        {
            if (std::fabs(origin[i] - c[i]) > h[i])
                return -1;
            continue;
        }
        // For the box at (10, -10, 1) with half extents of 1 and a ray straight down from (10,
        // -10, 8), the z axis gives 8 and 6. Swapped into order they make the range 6 to 8, and
        // the entry distance is 6.
        float t1 = (c[i] - h[i] - origin[i]) / dir[i], t2 = (c[i] + h[i] - origin[i]) / dir[i];
        if (t1 > t2)
            std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
        if (lo > hi)
            return -1;
    }
    return lo;
}

// Boxes overlap when their centres are no further apart than the sum of the half extents on all
// three axes. Faces that just touch count as an overlap.
bool BoxesOverlap(const Box& a, const Box& b)
{
    return std::fabs(a.centre.x - b.centre.x) <= a.half.x + b.half.x &&
           std::fabs(a.centre.y - b.centre.y) <= a.half.y + b.half.y &&
           std::fabs(a.centre.z - b.centre.z) <= a.half.z + b.half.z;
}

void LayerRays(benchmark::State& state)
{
    LayerScene layer;
    const Level& level = TheLevel();
    RaycastHit hit;
    for (auto _ : state)
        for (const auto& [origin, direction] : level.rays)
            benchmark::DoNotOptimize(layer.scene->RaycastClosest(origin, direction, 100, ~0u, hit));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(level.rays.size()));
}

void BulletRays(benchmark::State& state)
{
    BulletScene bullet;
    const Level& level = TheLevel();
    for (auto _ : state)
        for (const auto& [o, d] : level.rays)
        {
            // Bullet takes two end points, so the unit direction is stretched to the 100 m that
            // the layer's query is given. The closest fraction is a share of that length: 0.08
            // stands for 8 m.
            const btVector3 from(o.x, o.y, o.z), to = from + btVector3(d.x, d.y, d.z) * 100;
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            bullet.world.rayTest(from, to, callback);
            benchmark::DoNotOptimize(callback.m_closestHitFraction);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(level.rays.size()));
}

void BruteForceRays(benchmark::State& state)
{
    const Level& level = TheLevel();
    const CookedMesh& mesh = level.mesh;
    for (auto _ : state)
        for (const auto& [o, d] : level.rays)
        {
            // Starts at the ray's length, so it stays 100 on a miss and hits beyond that are
            // ignored, as in the other two ray benchmarks.
            float nearest = 100;
            for (size_t t = 0; t < mesh.indices.size(); t += 3)
            {
                const float hit = RayTriangle(o, d, &mesh.vertices[mesh.indices[t] * 3],
                                              &mesh.vertices[mesh.indices[t + 1] * 3],
                                              &mesh.vertices[mesh.indices[t + 2] * 3]);
                if (hit >= 0 && hit < nearest)
                    nearest = hit;
            }
            for (const Box& b : level.boxes)
                if (const float hit = RayBox(o, d, b); hit >= 0 && hit < nearest)
                    nearest = hit;
            benchmark::DoNotOptimize(nearest);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(level.rays.size()));
}

void LayerOverlaps(benchmark::State& state)
{
    LayerScene layer;
    const Level& level = TheLevel();
    // Room for 256 results is enough for the 204 actors in the scene.
    Actor* found[256];
    for (auto _ : state)
        for (const Box& probe : level.probes)
            benchmark::DoNotOptimize(layer.scene->OverlapBox(probe.centre, probe.half, Quat{}, ~0u, found, 256));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(level.probes.size()));
}

// The same probes straight through the back end's own overlap query: a box object tested against
// the world, the objects it touches gathered once each (the answer the layer gives).
void BulletOverlaps(benchmark::State& state)
{
    BulletScene bullet;
    const Level& level = TheLevel();
    struct Gather final : btCollisionWorld::ContactResultCallback
    {
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override
        {
            // Bullet also reports points where the shapes are near each other but still apart; a
            // positive distance marks such a gap, and only touching or penetrating pairs are kept.
            if (point.getDistance() > 0)
                return 0;
            const btCollisionObject* object = b->getCollisionObject();
            // One object can report several contact points, the mesh above all with its many
            // triangles, so it is added only if not yet in the list. The scan is linear over the
            // objects found so far.
            if (std::find(found, found + count, object) == found + count && count < 256)
                found[count++] = object;
            return 0;
        }
        const btCollisionObject* found[256];
        int count = 0;
    };
    for (auto _ : state)
        for (const Box& probe : level.probes)
        {
            btBoxShape box(btVector3(probe.half.x, probe.half.y, probe.half.z));
            btCollisionObject object;
            object.setCollisionShape(&box);
            object.setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(probe.centre.x, probe.centre.y, probe.centre.z)));
            // A new gatherer for each probe starts its count at zero; only the first count entries
            // of its array are ever read.
            Gather gather;
            bullet.world.contactTest(&object, gather);
            benchmark::DoNotOptimize(gather.count);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(level.probes.size()));
}

// The boxes of the level against each probe, and the triangles' bounding boxes (a test no
// finer than the broad phase's).
void BruteForceOverlaps(benchmark::State& state)
{
    const Level& level = TheLevel();
    const CookedMesh& mesh = level.mesh;
    // Computed once ahead of the timed loop, so that only the comparisons are measured.
    std::vector<Box> triangleBoxes;
    for (size_t t = 0; t < mesh.indices.size(); t += 3)
    {
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 3; ++i)
            {
                lo[i] = std::min(lo[i], mesh.vertices[mesh.indices[t + c] * 3 + i]);
                hi[i] = std::max(hi[i], mesh.vertices[mesh.indices[t + c] * 3 + i]);
            }
        // Turns the minimum and maximum into centre and half extents. The first floor triangle
        // spans -20 to -19 in x and y and gets centre (-19.5, -19.5, 0) and half extents (0.5,
        // 0.5, 0); a flat box still overlaps, since touching counts.
        triangleBoxes.push_back({{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2},
                                 {(hi[0] - lo[0]) / 2, (hi[1] - lo[1]) / 2, (hi[2] - lo[2]) / 2}});
    }
    for (auto _ : state)
        for (const Box& probe : level.probes)
        {
            // Counts triangles as well as boxes, so a probe that touches one floor cell adds two,
            // where the layer and Bullet report the mesh once.
            uint32_t count = 0;
            for (const Box& b : triangleBoxes)
                count += BoxesOverlap(probe, b);
            for (const Box& b : level.boxes)
                count += BoxesOverlap(probe, b);
            benchmark::DoNotOptimize(count);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(level.probes.size()));
}

BENCHMARK(LayerRays)->Unit(benchmark::kMillisecond);
BENCHMARK(BulletRays)->Unit(benchmark::kMillisecond);
BENCHMARK(BruteForceRays)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerOverlaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BulletOverlaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BruteForceOverlaps)->Unit(benchmark::kMillisecond);

} // namespace

// Expands to a main function, so this source has to be linked as a program of its own.
BENCHMARK_MAIN();

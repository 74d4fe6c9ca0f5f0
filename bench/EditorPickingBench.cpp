// The editor mode's PickPart at one screen point over a 100-part creature with its handles shown
// (the handle, part and skin casts with their filters and the choice between them), beside a
// plain loop that intersects the same ray with the same parts' boxes and handle spheres.

#include "editor/mode/AppModeEditorBase.h"

#include "editor/model/handles/EditorPartHandle.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The scene lays the parts out in rows of ten, so 100 parts fill a 10 by 10 grid.
constexpr int kParts = 100;

// Reports the size handle's type, so the mode treats each handle of the scene as a size handle.
class cBenchHandle final : public cEditorPartHandle
{
public:
    uint32_t GetTypeId() const override { return kSizeHandleTypeId; }
};

// A shape of the world: a part's box or a handle's sphere, with its groups and owner.
struct Shape
{
    bool mbSphere = false;
    // The three minimum coordinates come first, then the three maximum ones.
    float mBox[6] = {};
    float mCentre[3] = {};
    float mRadius = 0;
    EditorInstance mInstance;
    // Held without a reference of its own; the scene's part and handle lists keep the owners
    // alive.
    ICastRefCount* mpOwner = nullptr;
};

// The ray's entry into the shape as a fraction of the segment; false on a miss.
bool Intersect(const Shape& shape, const float o[3], const float e[3], float& t)
{
    // The direction is left at the segment's full length, which is what makes t a fraction from 0
    // to 1.
    const float d[3] = {e[0] - o[0], e[1] - o[1], e[2] - o[2]};
    if (shape.mbSphere)
    {
        const float m[3] = {o[0] - shape.mCentre[0], o[1] - shape.mCentre[1], o[2] - shape.mCentre[2]};
        const float a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const float b = m[0] * d[0] + m[1] * d[1] + m[2] * d[2];
        const float c = m[0] * m[0] + m[1] * m[1] + m[2] * m[2] - shape.mRadius * shape.mRadius;
        // This solves a*t^2 + 2*b*t + c = 0. With the factor 2 kept outside b, the discriminant
        // shortens to b*b - a*c.
        const float disc = b * b - a * c;
        if (disc < 0)
            return false;
        // Only the nearer root counts. A segment starting inside the sphere has a negative one and
        // is reported as a miss, unlike the box below, which answers 0 in that case.
        t = (-b - std::sqrt(disc)) / a;
        return t >= 0 && t <= 1;
    }
    // The range of t inside the box starts as the whole segment and is narrowed by each axis in
    // turn; once it is empty, the ray misses.
    float low = 0, high = 1;
    for (int i = 0; i < 3; ++i)
    {
        // A ray parallel to this pair of faces would divide by almost zero. It either lies between
        // them, and the axis sets no limit, or it misses outright. The benchmark's ray runs along
        // y, so x and z both end here.
        if (std::fabs(d[i]) < 1e-12f)
        {
            if (o[i] < shape.mBox[i] || o[i] > shape.mBox[3 + i])
                return false;
            continue;
        }
        float t0 = (shape.mBox[i] - o[i]) / d[i], t1 = (shape.mBox[3 + i] - o[i]) / d[i];
        // For a direction that is negative on this axis, the maximum face is reached first.
        if (t0 > t1)
            std::swap(t0, t1);
        low = std::max(low, t0);
        high = std::min(high, t1);
        if (low > high)
            return false;
    }
    t = low;
    return true;
}

// Owns the parts, their handles and one shape for each, and answers the fake world's ray casts
// from those shapes.
struct Scene
{
    Scene()
    {
        // The shapes carry the world's own masks for the pick groups, so the filters in a query
        // can match them.
        const uint64_t partMask = world.TagMask(EditorPickGroups::kParts);
        const uint64_t handleMask = world.TagMask(EditorPickGroups::kHandles);
        for (int i = 0; i < kParts; ++i)
        {
            auto* part = new cEditorRigblock;
            part->AddRef();
            auto* handle = new cBenchHandle;
            handle->AddRef();
            handle->mpPart = part;
            parts.push_back(part);
            handles.push_back(handle);
            // Part 37 lands at x = 2.5, z = -1.5. The boxes are 0.8 wide at a spacing of 1, so
            // neighbours stay 0.2 apart.
            const float x = float(i % 10) - 4.5f, z = float(i / 10) - 4.5f;
            auto box = std::make_unique<Shape>();
            const float corners[6] = {x - 0.4f, -0.4f, z - 0.4f, x + 0.4f, 0.4f, z + 0.4f};
            std::copy(corners, corners + 6, box->mBox);
            box->mInstance.mLayerMask = partMask;
            box->mpOwner = part;
            shapes.push_back(std::move(box));
            auto sphere = std::make_unique<Shape>();
            sphere->mbSphere = true;
            sphere->mCentre[0] = x + 0.3f;
            // The sphere reaches from y = -0.55 to -0.35 and so stands out 0.15 below the box's
            // face at -0.4, on the side the ray comes from.
            sphere->mCentre[1] = -0.45f;
            sphere->mCentre[2] = z;
            sphere->mRadius = 0.1f;
            sphere->mInstance.mLayerMask = handleMask;
            sphere->mpOwner = handle;
            shapes.push_back(std::move(sphere));
        }
        // Answers a cast with the nearest shape that passes the query's groups. The lambda
        // captures this, so the scene must stay at its address while the world is in use.
        world.mRayAnswer = [this](const float* o, const float* e, const EditorRayQuery& query, EditorRayHit& hit) {
            const Shape* best = nullptr;
            // Intersect returns at most 1, so the first hit always beats this start value.
            float bestT = 2;
            for (const auto& shape : shapes)
            {
                const uint64_t mask = shape->mInstance.mLayerMask;
                // A shape needs at least one of the wanted groups and none of the ignored ones.
                if ((mask & query.mHitGroups) == 0 || (mask & query.mIgnoreGroups) != 0)
                    continue;
                float t = 0;
                if (Intersect(*shape, o, e, t) && t < bestT)
                {
                    bestT = t;
                    best = shape.get();
                }
            }
            if (!best)
                return false;
            hit.mpInstance = const_cast<EditorInstance*>(&best->mInstance);
            hit.mpOwnerObject = best->mpOwner;
            // The distance is the fraction along the segment and not a length. The benchmark's ray
            // enters the box of part 55 at y = -0.4, which gives 9.6 / 100 = 0.096.
            hit.mDistance = bestT;
            for (int i = 0; i < 3; ++i)
                hit.mPoint[i] = o[i] + bestT * (e[i] - o[i]);
            return true;
        };
    }
    ~Scene()
    {
        for (cEditorRigblock* part : parts)
            part->Release();
        for (cBenchHandle* handle : handles)
            handle->Release();
    }
    FakeEditorModelWorld world;
    std::vector<cEditorRigblock*> parts;
    std::vector<cBenchHandle*> handles;
    // Each shape is allocated separately, so its address, which a hit hands out through
    // mpInstance, does not depend on the vector's storage.
    std::vector<std::unique_ptr<Shape>> shapes;
};

class cBenchMode final : public cAppModeEditorBase
{
public:
    // Ignores the screen point and returns one fixed ray, so the 400, 300 given to PickPart does
    // not affect the geometry. The ray passes through part 55's box and misses all the handle
    // spheres.
    bool GetPickRay(float, float, float origin[3], float end[3]) override
    {
        const float o[3] = {0.3f, -10.0f, 0.5f}, e[3] = {0.3f, 90.0f, 0.5f};
        std::copy(o, o + 3, origin);
        std::copy(e, e + 3, end);
        return true;
    }
};

void PickPartOverACreature(benchmark::State& state)
{
    Scene scene;
    auto* mode = new cBenchMode;
    mode->AddRef();
    mode->SetMainModelWorld(&scene.world);
    for (auto _ : state)
    {
        const cEditorPickRecord answer = mode->PickPart(400, 300, false);
        benchmark::DoNotOptimize(answer.mpPart);
        // The fake world records its queries; without this the list would grow through the whole
        // run.
        scene.world.mRayQueries.clear();
    }
    // The world belongs to the local scene, so the mode lets go of it before its own release.
    mode->SetMainModelWorld(nullptr);
    mode->Release();
}
BENCHMARK(PickPartOverACreature);

// Tests all 200 shapes once with no group filter, which leaves only the cost of the intersections.
void PlainLoopOverTheSameShapes(benchmark::State& state)
{
    Scene scene;
    const float o[3] = {0.3f, -10.0f, 0.5f}, e[3] = {0.3f, 90.0f, 0.5f};
    for (auto _ : state)
    {
        const Shape* best = nullptr;
        float bestT = 2;
        for (const auto& shape : scene.shapes)
        {
            float t = 0;
            if (Intersect(*shape, o, e, t) && t < bestT)
            {
                bestT = t;
                best = shape.get();
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(PlainLoopOverTheSameShapes);

} // namespace

BENCHMARK_MAIN();

// Model world queries: segments, spheres, boxes and frusta against the scene models, at the
// precision level the filter asks (sphere, box, secondary mesh, first mesh), and the same
// tests for one model.

#include "graphics/world/models/ModelWorld.h"

#include "app/kernel/DirectPropertyList.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/world/Frustum.h"
#include "graphics/world/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kPropQuality = 11; // int
// Picks the grid query in ForEachCandidate, and with it how that method reads a, b, radius and
// frustum.
enum : int32_t
{
    kQuerySegment,
    kQuerySphere,
    kQueryBox,
    kQueryFrustum,
};

// The model's own level counts only when the filter flag and the model's state bit are both set.
// With filter level 3 and pickLevel 1, the result is 1 with both and 3 otherwise.
uint8_t LevelOf(const ModelRecord& r, const ModelFilter& filter)
{
    return (filter.flags & 0x1) != 0 && (r.state & kModelOwnPickLevel) != 0 ? r.pickLevel : filter.level;
}

bool Unscaled(const ModelRecord& r, const ModelFilter& filter)
{
    return (filter.flags & 0x2) != 0 || (r.state & kModelQueryNoScale) != 0;
}

// Compares the x axis alone, so an unset box has to be marked by an x minimum above its x maximum.
// A box of zero width is still valid.
bool BoxValid(const ModelRecord& r) { return r.boundsMin[0] <= r.boundsMax[0]; }

// The mesh that decides at this level: the first mesh from level 3, else the secondary mesh
// from level 2, each only with a KD-tree.
cModelInstance* MeshForLevel(const ModelRecord& r, uint8_t level)
{
    // A level of 3 or more falls through to the secondary mesh when the first mesh or its tree is
    // absent. A null result sends the caller on to the bounds.
    if (level >= 3 && r.meshes[0] && r.meshes[0]->GetKDTree())
        return r.meshes[0];
    if (level >= 2 && r.meshes[4] && r.meshes[4]->GetKDTree())
        return r.meshes[4];
    return nullptr;
}

// The model transform (scale 1 when the filter or the model says so).
void ModelTransform(const ModelRecord& r, const ModelFilter& filter, Transform& out)
{
    out.Copy(r.transform);
    // The scale is replaced in the copy, so the record keeps its own.
    if (Unscaled(r, filter))
        out.SetScale(1.0f);
}

// The model transform combined with the local offset.
void MeshTransform(const ModelRecord& r, const ModelFilter& filter, Transform& out)
{
    // The scale override is applied before the offset is combined, in the same order as in
    // SegmentTest.
    ModelTransform(r, filter, out);
    out.ConcatChild(r.localOffset);
}

float SquaredDistance(const float a[3], const float b[3])
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

// Keeps hits sorted by rising t and no longer than capacity, dropping the farthest. With capacity
// 2 and hits at 0.2 and 0.5, a new 0.3 goes between them and pushes out 0.5, while a new 0.6 is
// refused. The list must already be sorted on entry.
void InsertHit(std::vector<ModelHit>& hits, size_t capacity, ModelHandle handle, float t)
{
    // The upper bound puts a hit with an equal t after the earlier ones, so a full list keeps
    // those it already has.
    const auto at = std::upper_bound(hits.begin(), hits.end(), t, [](float v, const ModelHit& h) { return v < h.t; });
    // This also covers capacity zero, where nothing may be inserted.
    if (size_t(at - hits.begin()) >= capacity)
        return;
    hits.insert(at, ModelHit{handle, t});
    if (hits.size() > capacity)
        hits.pop_back();
}

} // namespace

// Solves the quadratic for the first crossing and gives t as a fraction of the segment. From z =
// -5 to z = 5 against a unit sphere at the origin, a = 100, b = -50 and c = 24, so t = (50 - 10) /
// 100 = 0.4, which is z = -1.
bool cModelWorld::SegmentHitsSphere(const float start[3], const float end[3], const float centre[3], float radius,
                                    float& t)
{
    float d[3];
    float m[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = end[i] - start[i];
        m[i] = start[i] - centre[i];
    }
    const float c = m[0] * m[0] + m[1] * m[1] + m[2] * m[2] - radius * radius;
    // A start inside or on the sphere is a hit at t = 0, even for a segment of no length.
    if (c <= 0.0f) {
        t = 0.0f;
        return true;
    }
    const float a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const float b = m[0] * d[0] + m[1] * d[1] + m[2] * d[2];
    // From here the start is outside, so a segment of no length or one leading away can't hit. The
    // test on a also guards the division below.
    if (a <= 0.0f || b > 0.0f)
        return false;
    const float disc = b * b - a * c;
    if (disc < 0.0f)
        return false;
    t = (-b - std::sqrt(disc)) / a;
    return t >= 0.0f && t <= 1.0f;
}

// Hands visit the models that may match; the filter and the exact test are left to visit. The
// order differs between grid and scene list, so callers mustn't depend on it.
template <typename Visit>
void cModelWorld::ForEachCandidate(int32_t kind, const float* a, const float* b, float radius, const cFrustum* frustum,
                                   Visit&& visit)
{
    if (mGrid.GetLevelCount() > 0 && int32_t(AppPropertyList().GetUInt32(kPropQuality)) >= 2) {
        // Room for every object of the grid, so that a dense world loses no candidate.
        std::vector<uint32_t> values(size_t(std::max(mGrid.GetObjectCount(), 1)));
        const int32_t capacity = int32_t(values.size());
        int32_t found = 0;
        // Only the inputs of the chosen kind are read. The box query takes all six floats from a,
        // with the maximum at a + 3, so b may be null there.
        switch (kind) {
        case kQuerySegment: found = mGrid.QuerySegment(a, b, capacity, values.data()); break;
        case kQuerySphere: found = mGrid.QuerySphere(radius, a, capacity, values.data()); break;
        case kQueryBox: found = mGrid.QueryBox(a, a + 3, capacity, values.data()); break;
        default: found = mGrid.QueryFrustum(*frustum, capacity, values.data()); break;
        }
        for (int32_t i = 0; i < found; ++i)
            if (ModelRecord* r = ModelRecords::ModelAtIndex(values[size_t(i)]); r && r->world == this)
                visit(*r);
        return;
    }
    // The scene list is a ring closed by mScene, which is no model itself. The next pointer is
    // read after visit returns, so visit must not unlink or free the record.
    for (ModelRecord* r = mScene.next; r != &mScene; r = r->next)
        visit(*r);
}

// Narrows from the bounding sphere to the mesh or, lacking one, to the local box. A false result
// may still have changed t, primitive and part, so callers use them only after true.
bool cModelWorld::SegmentTest(ModelRecord& r, const float start[3], const float end[3], const ModelFilter& filter,
                              float thickness, float& t, float* point, float* normal, int32_t* primitive,
                              int32_t* part)
{
    Transform model;
    ModelTransform(r, filter, model);
    const float scale = model.mScale;
    // Thickness widens the sphere, so a thick segment passing just beside the model isn't rejected
    // early. The t set here stands if no later test replaces it.
    if (!SegmentHitsSphere(start, end, model.mPosition, r.radius * scale + thickness, t))
        return false;
    const uint8_t level = LevelOf(r, filter);
    if (primitive)
        *primitive = -1;
    if (part)
        *part = -1;
    // Once a mesh is found its answer is final; a miss doesn't fall back to the box.
    if (cModelInstance* mesh = MeshForLevel(r, level)) {
        Transform combined;
        combined.Copy(model);
        combined.ConcatChild(r.localOffset);
        if (thickness <= 0.0f) {
            // The detailed intersection is called only when the caller wants more than t.
            if (point || normal || primitive || part)
                return mesh->IntersectSegmentDetailed(start, end, combined, &t, point, normal, primitive, part);
            return mesh->IntersectSegment(start, end, combined, &t);
        }
        // The segment's frame: start at the origin, direction along z.
        const float d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (length > 0.0f) {
            const float direction[3] = {d[0] / length, d[1] / length, d[2] / length};
            const float up[3] = {0, 0, 1};
            Matrix3 turn;
            // The turn takes the segment's direction onto z, which lets the thick segment be
            // tested as an axis-aligned box. The mesh position is made relative to the start
            // before the turn is applied.
            RotationBetween(direction, up, turn.m);
            for (int i = 0; i < 3; ++i)
                combined.mPosition[i] -= start[i];
            combined.RotateBy(turn);
        } else {
            for (int i = 0; i < 3; ++i)
                combined.mPosition[i] -= start[i];
        }
        // Thickness 0.5 and length 10 give x and y from -0.5 to 0.5 and z from -0.5 to 10.5. For a
        // segment of no length this is a cube around the start.
        const float box[6] = {-thickness, -thickness, -thickness, thickness, thickness, length + thickness};
        // Levels 3 and 4 use the same first mesh and differ only in this last argument.
        return mesh->OverlapsBox(box, combined, level < 4);
    }
    // The box is tested in model space by moving both end points there. Both undergo the same
    // move, scaling and rotation, so a fraction t along the local segment is the same fraction
    // along the world one.
    if (level >= 1 && BoxValid(r)) {
        float local[2][3];
        const float* points[2] = {start, end};
        for (int p = 0; p < 2; ++p) {
            float v[3];
            for (int j = 0; j < 3; ++j)
                v[j] = points[p][j] - model.mPosition[j];
            // A scale of zero is left out to avoid dividing by it.
            if (scale != 1.0f && scale != 0.0f)
                for (float& c : v)
                    c /= scale;
            // Each local coordinate is the dot product with one row of the rotation. Without the
            // rotation flag the matrix isn't read.
            for (int j = 0; j < 3; ++j)
                local[p][j] = (model.mFlags & Transform::kFlagRotation) != 0
                                  ? v[0] * model.mRotation.m[3 * j] + v[1] * model.mRotation.m[3 * j + 1] +
                                        v[2] * model.mRotation.m[3 * j + 2]
                                  : v[j];
        }
        // Thickness is a world length, so it is scaled down along with the points: thickness 1 at
        // scale 2 grows the box by 0.5.
        const float grow = scale != 0.0f ? thickness / scale : thickness;
        const float min[3] = {r.boundsMin[0] - grow, r.boundsMin[1] - grow, r.boundsMin[2] - grow};
        const float max[3] = {r.boundsMax[0] + grow, r.boundsMax[1] + grow, r.boundsMax[2] + grow};
        if (!SegmentHitsBox(local[0], local[1], min, max, t))
            return false;
    }
    // Reached only when the sphere or the box decided. The point comes from the world end points,
    // the normal is zero, and primitive and part stay at -1.
    if (point)
        for (int i = 0; i < 3; ++i)
            point[i] = start[i] + t * (end[i] - start[i]);
    if (normal)
        normal[0] = normal[1] = normal[2] = 0.0f;
    return true;
}

// Rejects by bounding sphere first, then lets the mesh, the local box or the sphere alone decide,
// according to the level.
bool cModelWorld::SphereTest(ModelRecord& r, const float centre[3], float radius, const ModelFilter& filter)
{
    Transform model;
    ModelTransform(r, filter, model);
    const float reach = r.radius * model.mScale + radius;
    // Spheres that merely touch don't count, and the negated comparison also rejects a NaN.
    if (!(reach * reach > SquaredDistance(model.mPosition, centre)))
        return false;
    const uint8_t level = LevelOf(r, filter);
    if (cModelInstance* mesh = MeshForLevel(r, level)) {
        Transform combined;
        MeshTransform(r, filter, combined);
        return mesh->OverlapsPoint(centre, radius, combined, level < 4);
    }
    if (level >= 1 && BoxValid(r)) {
        float local[3] = {centre[0], centre[1], centre[2]};
        // The centre goes into model space, so the radius has to follow: radius 3 at scale 2
        // becomes 1.5. Here touching the box does count.
        model.InverseTransformPoint(local);
        const float localRadius = model.mScale != 1.0f && model.mScale != 0.0f ? radius / model.mScale : radius;
        return PointBoxDistanceSquared(local, r.boundsMin, r.boundsMax) <= localRadius * localRadius;
    }
    // At level 0, or with no valid box, passing the sphere test is enough.
    return true;
}

// The box holds the minimum in its first three floats and the maximum in the last three, in world
// space.
bool cModelWorld::BoxTest(ModelRecord& r, const float box[6], const ModelFilter& filter)
{
    Transform model;
    ModelTransform(r, filter, model);
    const float reach = r.radius * model.mScale;
    // Measures from the sphere's centre to the nearest point of the box, so a centre inside the
    // box passes.
    if (PointBoxDistanceSquared(model.mPosition, box, box + 3) > reach * reach)
        return false;
    const uint8_t level = LevelOf(r, filter);
    if (cModelInstance* mesh = MeshForLevel(r, level)) {
        Transform combined;
        MeshTransform(r, filter, combined);
        return mesh->OverlapsBox(box, combined, level < 4);
    }
    if (level >= 1 && BoxValid(r)) {
        float min[3] = {r.boundsMin[0], r.boundsMin[1], r.boundsMin[2]};
        float max[3] = {r.boundsMax[0], r.boundsMax[1], r.boundsMax[2]};
        // The bounds are moved to world space to compare the boxes axis by axis. A gap on a single
        // axis separates them; shared faces count as overlap.
        Transform::TransformBox(model, min, max);
        for (int i = 0; i < 3; ++i)
            if (min[i] > box[3 + i] || max[i] < box[i])
                return false;
    }
    return true;
}

// Finds the nearest hit along the segment. The outputs are written only on a hit, and each may be
// null.
ModelHandle cModelWorld::PickRayDetailed(const float start[3], const float end[3], float* outT, float* outPoint,
                                         float* outNormal, const ModelFilter& filter, int32_t* outPrimitive,
                                         int32_t* outPart)
{
    ModelHandle best = kNoModel;
    float bestT = FLT_MAX;
    // Left unset until a first hit; the check for kNoModel below keeps them from being read before
    // that.
    float point[3];
    float normal[3];
    int32_t primitive = -1;
    int32_t part = -1;
    ForEachCandidate(kQuerySegment, start, end, 0.0f, nullptr, [&](ModelRecord& r) {
        const ModelHandle handle = ModelRecords::HandleOf(&r);
        if (!PassesFilter(r, handle, filter))
            return;
        float t = 0.0f;
        float p[3];
        float n[3];
        int32_t prim = -1;
        int32_t prt = -1;
        // Each candidate writes into its own locals, so a farther hit can't overwrite the details
        // of the nearest. On equal t the model visited first stays.
        if (!SegmentTest(r, start, end, filter, 0.0f, t, p, n, &prim, &prt) || !(t < bestT))
            return;
        bestT = t;
        best = handle;
        std::copy(p, p + 3, point);
        std::copy(n, n + 3, normal);
        primitive = prim;
        part = prt;
    });
    if (best == kNoModel)
        return kNoModel;
    if (outT)
        *outT = bestT;
    if (outPoint)
        std::copy(point, point + 3, outPoint);
    if (outNormal)
        std::copy(normal, normal + 3, outNormal);
    if (outPrimitive)
        *outPrimitive = primitive;
    if (outPart)
        *outPart = part;
    return best;
}

// Same search as PickRayDetailed, but the null outputs let SegmentTest use the plain mesh
// intersection.
ModelHandle cModelWorld::PickRay(const float start[3], const float end[3], float* outT, const ModelFilter& filter)
{
    ModelHandle best = kNoModel;
    float bestT = FLT_MAX;
    ForEachCandidate(kQuerySegment, start, end, 0.0f, nullptr, [&](ModelRecord& r) {
        const ModelHandle handle = ModelRecords::HandleOf(&r);
        float t = 0.0f;
        if (PassesFilter(r, handle, filter) &&
            SegmentTest(r, start, end, filter, 0.0f, t, nullptr, nullptr, nullptr, nullptr) && t < bestT) {
            bestT = t;
            best = handle;
        }
    });
    if (best != kNoModel && outT)
        *outT = bestT;
    return best;
}

// Walks the scene list directly, as no shape narrows the search. Earlier contents of out are
// dropped.
bool cModelWorld::GetModels(std::vector<ModelHandle>& out, const ModelFilter& filter)
{
    out.clear();
    for (ModelRecord* r = mScene.next; r != &mScene; r = r->next) {
        const ModelHandle handle = ModelRecords::HandleOf(r);
        if (PassesFilter(*r, handle, filter))
            out.push_back(handle);
    }
    return !out.empty();
}

// The hits come out ordered from near to far, however the candidates were visited. Once capacity
// is reached, a nearer hit replaces the farthest.
bool cModelWorld::SegmentsAll(const float start[3], const float end[3], std::vector<ModelHit>& out, size_t capacity,
                              const ModelFilter& filter, float thickness)
{
    out.clear();
    ForEachCandidate(kQuerySegment, start, end, 0.0f, nullptr, [&](ModelRecord& r) {
        const ModelHandle handle = ModelRecords::HandleOf(&r);
        float t = 0.0f;
        if (PassesFilter(r, handle, filter) &&
            SegmentTest(r, start, end, filter, thickness, t, nullptr, nullptr, nullptr, nullptr))
            InsertHit(out, capacity, handle, t);
    });
    return !out.empty();
}

bool cModelWorld::PickRayAll(const float start[3], const float end[3], std::vector<ModelHit>& out,
                             const ModelFilter& filter, float thickness)
{
    // With this capacity no hit is ever dropped.
    return SegmentsAll(start, end, out, SIZE_MAX, filter, thickness);
}

bool cModelWorld::PickThickRayAll(const float start[3], const float end[3], ModelHitList& out,
                                  const ModelFilter& filter, float thickness)
{
    // The list brings its own capacity, which must be set before the call; its old hits are
    // cleared.
    return SegmentsAll(start, end, out.hits, out.capacity, filter, thickness);
}

// Handles are listed in the order of the visit, not by distance.
bool cModelWorld::QuerySphere(const float centre[3], float radius, std::vector<ModelHandle>& out,
                              const ModelFilter& filter)
{
    out.clear();
    ForEachCandidate(kQuerySphere, centre, nullptr, radius, nullptr, [&](ModelRecord& r) {
        const ModelHandle handle = ModelRecords::HandleOf(&r);
        if (PassesFilter(r, handle, filter) && SphereTest(r, centre, radius, filter))
            out.push_back(handle);
    });
    return !out.empty();
}

bool cModelWorld::QueryBox(const float box[6], std::vector<ModelHandle>& out, const ModelFilter& filter)
{
    out.clear();
    ForEachCandidate(kQueryBox, box, nullptr, 0.0f, nullptr, [&](ModelRecord& r) {
        const ModelHandle handle = ModelRecords::HandleOf(&r);
        if (PassesFilter(r, handle, filter) && BoxTest(r, box, filter))
            out.push_back(handle);
    });
    return !out.empty();
}

// Tests the bounding sphere and, from level 1, the bounds; meshes are never consulted, so higher
// levels give the same result as level 1.
bool cModelWorld::QueryFrustum(const cFrustum& frustum, std::vector<ModelHandle>& out, const ModelFilter& filter)
{
    out.clear();
    ForEachCandidate(kQueryFrustum, nullptr, nullptr, 0.0f, &frustum, [&](ModelRecord& r) {
        const ModelHandle handle = ModelRecords::HandleOf(&r);
        if (!PassesFilter(r, handle, filter))
            return;
        Transform model;
        ModelTransform(r, filter, model);
        // Only a sphere wholly outside is dropped; one crossing the frustum goes on to the box.
        if ((frustum.ClassifySphere(model.mPosition, r.radius * model.mScale, 0) & cFrustum::kOutsideBit) != 0)
            return;
        if (LevelOf(r, filter) > 0 && BoxValid(r)) {
            float min[3] = {r.boundsMin[0], r.boundsMin[1], r.boundsMin[2]};
            float max[3] = {r.boundsMax[0], r.boundsMax[1], r.boundsMax[2]};
            Transform::TransformBox(model, min, max);
            if ((frustum.ClassifyBox(min, max, 0) & cFrustum::kOutsideBit) != 0)
                return;
        }
        out.push_back(handle);
    });
    return !out.empty();
}

// A handle with no model, or a model the filter refuses, counts as a miss. outT is then left
// untouched.
bool cModelWorld::TestModelRay(const float start[3], const float end[3], ModelHandle handle, float* outT,
                               const ModelFilter& filter)
{
    ModelRecord* r = GetModel(handle);
    float t = 0.0f;
    if (!r || !PassesFilter(*r, handle, filter) ||
        !SegmentTest(*r, start, end, filter, 0.0f, t, nullptr, nullptr, nullptr, nullptr))
        return false;
    if (outT)
        *outT = t;
    return true;
}

bool cModelWorld::TestModelBox(const float box[6], ModelHandle handle, const ModelFilter& filter)
{
    ModelRecord* r = GetModel(handle);
    // The null check must come first, since the later terms dereference the record.
    return r && PassesFilter(*r, handle, filter) && BoxTest(*r, box, filter);
}

bool cModelWorld::TestModelSphere(const float centre[3], float radius, ModelHandle handle, const ModelFilter& filter)
{
    ModelRecord* r = GetModel(handle);
    return r && PassesFilter(*r, handle, filter) && SphereTest(*r, centre, radius, filter);
}

// The physics world's queries: rays, overlaps and sweeps over the scene, the triangles of the
// level's collision, and the ground queries of its second interface.

#include "ai/physics/PhysXObjectData.h"
#include "ai/physics/PhysXWorld.h"
#include "ai/physics/PhysXWorldMaths.h"
#include "compat/physx/PhysicsSDK.h"
#include "graphics/core/maths/Vector.h"
#include "simulator/core/GameObject.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace OV {
namespace {

using PhysXMaths::Quat;
using PhysXMaths::Store;
using PhysXMaths::Vec;

// Each group is one bit, so groups combine into a mask: bit 1 is 2, bit 3 is 8, and the two
// together make 10.
constexpr uint32_t kGroupLevel = 1u << 1;
constexpr uint32_t kGroupTriggers = 1u << 2;
constexpr uint32_t kGroupsLevelAndCombatants = (1u << 1) | (1u << 3);
// Smallest result buffers. The overlap and sweep queries allocate more when the caller's capacity
// is larger, while the yes-or-no box tests keep a fixed array of ten on the stack.
constexpr uint32_t kOverlapRoom = 256;
constexpr uint32_t kSweepRoom = 32;
constexpr uint32_t kBoxTestRoom = 10;

// The actor's userData holds the game object's address. Null comes back both for a null actor and
// for an actor with no object attached, so callers have to test the result before using it.
cGameObject* ObjectOf(const compat::physx::Actor* actor)
{
    return actor != nullptr ? reinterpret_cast<cGameObject*>(actor->userData) : nullptr;
}

// The layer takes a direction and a length; a ray keeps the caller's direction as given.
compat::physx::Vec3 Direction(const float d[3]) { return Vec(d); }

} // namespace

// Shared by the overlap queries here. A sphere takes its radius from halfExtents[0] and never
// reads rotation, which may then be null; a box needs both arrays. The count returned can be
// larger than room, so callers clamp it before they walk out. Without a scene it is 0, which
// spares them their own scene check.
uint32_t cPhysXWorld::OverlapActors(bool sphere, const float centre[3], const float halfExtents[3],
                                    const float rotation[4], uint32_t groupMask, compat::physx::Actor** out,
                                    uint32_t room) const
{
    if (mScene == nullptr)
        return 0;
    return sphere ? mScene->OverlapSphere(Vec(centre), halfExtents[0], groupMask, out, room)
                  : mScene->OverlapBox(Vec(centre), Vec(halfExtents), Quat(rotation), groupMask, out, room);
}

// Tests against every group with no practical limit on distance. The point is written only on a
// hit.
bool cPhysXWorld::RaycastClosest(const float origin[3], const float direction[3], float point[3]) const
{
    compat::physx::RaycastHit hit;
    if (mScene == nullptr || !mScene->RaycastClosest(Vec(origin), Direction(direction), FLT_MAX, ~0u, hit))
        return false;
    Store(point, hit.point);
    return true;
}

// Looks only at static shapes in the level group, up to maxDistance. The normal and distance are
// optional and may be null, but point must not be. On a miss none of the three is written.
bool cPhysXWorld::RaycastStatic(const float origin[3], const float direction[3], float maxDistance, float point[3],
                                float normal[3], float* distance) const
{
    compat::physx::RaycastHit hit;
    if (mScene == nullptr || !mScene->RaycastClosest(Vec(origin), Direction(direction), maxDistance, kGroupLevel,
                                                     hit, compat::physx::kStaticShapes))
        return false;
    Store(point, hit.point);
    if (normal != nullptr)
        Store(normal, hit.normal);
    if (distance != nullptr)
        *distance = hit.distance;
    return true;
}

// Tests the ray against this object's own actor, reaching mWorldHalfSize along it. An object
// without an actor counts as a miss, and distance is then left as it was.
bool cPhysXWorld::RaycastObject(const cGameObject& object, const float origin[3], const float direction[3],
                                float& distance) const
{
    const compat::physx::Actor* actor = GetActor(object);
    compat::physx::RaycastHit hit;
    if (mScene == nullptr || actor == nullptr ||
        !mScene->RaycastActor(actor, Vec(origin), Direction(direction), mWorldHalfSize, hit))
        return false;
    distance = hit.distance;
    return true;
}

// Writes handles in the order the layer reports the hits, without sorting. An actor hit more than
// once gives its handle more than once.
uint32_t cPhysXWorld::RaycastAllObjects(const float origin[3], const float direction[3], uint32_t* handles,
                                       uint32_t capacity) const
{
    if (mScene == nullptr)
        return 0;
    std::vector<compat::physx::RaycastHit> hits;
    mScene->RaycastAll(Vec(origin), Direction(direction), FLT_MAX, ~0u, hits);
    uint32_t written = 0;
    for (const compat::physx::RaycastHit& hit : hits)
    {
        const cGameObject* object = ObjectOf(hit.actor);
        // Either condition ends the walk: a full array, or a hit on an actor with no object.
        // Testing for the full array before the write keeps written within capacity, even when
        // capacity is 0.
        if (object == nullptr || written == capacity)
            break;
        handles[written++] = object->mHandle;
    }
    return written;
}

// Collects the hits along the ray, measures the nearest accepted one and turns that distance back
// into a point. The filter is required here, unlike in BoxOverlapsFiltered, and point is left
// alone when nothing is accepted.
bool cPhysXWorld::RaycastNearestObject(const float origin[3], const float direction[3], ObjectFilter filter,
                                       float point[3], uintptr_t filterValue) const
{
    if (mScene == nullptr || filter == nullptr)
        return false;
    std::vector<compat::physx::RaycastHit> hits;
    mScene->RaycastAll(Vec(origin), Direction(direction), FLT_MAX, ~0u, hits);
    float nearest = FLT_MAX;
    bool found = false;
    for (const compat::physx::RaycastHit& hit : hits)
    {
        cGameObject* object = ObjectOf(hit.actor);
        // The first hit without an object, or whose object the filter refuses, ends the walk; hits
        // accepted before it still count.
        if (object == nullptr || !filter(object, filterValue))
            break;
        // The minimum is kept because the loop does not rely on the hits being ordered by
        // distance.
        nearest = std::min(nearest, hit.distance);
        found = true;
    }
    if (!found)
        return false;
    // The layer measures along the unit direction; the point is along the one given.
    const float length = Vector3Length(direction);
    // With direction (0, 0, -2) and a nearest hit 6 away, length is 2 and t is 3, so the point
    // lies 3 * -2 = -6 along z from the origin. A zero direction gives t = 0, which avoids the
    // division and yields the origin.
    const float t = length > 0.0f ? nearest / length : 0.0f;
    for (int i = 0; i < 3; ++i)
        point[i] = origin[i] + direction[i] * t;
    return true;
}

bool cPhysXWorld::CheckBoxOverlap(const float centre[3], const float halfExtents[3], const float rotation[4]) const
{
    // Only the count matters, so no buffer is passed and room is 0.
    return OverlapActors(false, centre, halfExtents, rotation, kGroupsLevelAndCombatants, nullptr, 0) != 0;
}

// Counts everything the box touches, then takes away the actors belonging to the excluded object.
// If one actor is found and it is the excluded one, n drops to 0 and the answer is false; with a
// second actor it stays at 1 and the answer is true. Actors without an object keep counting.
bool cPhysXWorld::BoxOverlapsOtherObject(const float centre[3], const float halfExtents[3], const float rotation[4],
                                         uint32_t excludedHandle) const
{
    compat::physx::Actor* found[kBoxTestRoom];
    uint32_t n = OverlapActors(false, centre, halfExtents, rotation, kGroupsLevelAndCombatants, found, kBoxTestRoom);
    // Fixed before the loop because n falls inside it, and capped because n may exceed the ten
    // entries in found. With 12 found, ten are checked and the other two still count as overlaps.
    const uint32_t walked = std::min(n, kBoxTestRoom);
    for (uint32_t i = 0; i < walked; ++i)
        if (const cGameObject* object = ObjectOf(found[i]); object != nullptr && object->mHandle == excludedHandle)
            --n;
    return n != 0;
}

// Works by subtraction like BoxOverlapsOtherObject, but the filter decides which objects stay
// counted. Actors without an object count without the filter being asked.
bool cPhysXWorld::BoxOverlapsFiltered(const float centre[3], const float halfExtents[3], const float rotation[4],
                                      ObjectFilter filter, uintptr_t filterValue) const
{
    compat::physx::Actor* found[kBoxTestRoom];
    uint32_t n = OverlapActors(false, centre, halfExtents, rotation, kGroupsLevelAndCombatants, found, kBoxTestRoom);
    // With no filter any overlap is enough.
    if (filter == nullptr)
        return n != 0;
    const uint32_t walked = std::min(n, kBoxTestRoom);
    for (uint32_t i = 0; i < walked; ++i)
        if (cGameObject* object = ObjectOf(found[i]); object != nullptr && !filter(object, filterValue))
            --n;
    return n != 0;
}

namespace {

// Walks the first min(total, capacity) actors found (never past what was written) and writes
// value(actor) for each one that gives a non-zero value.
template <class Value>
uint32_t WriteFound(compat::physx::Actor* const* found, uint32_t total, uint32_t capacity, uint32_t* out,
                    Value&& value)
{
    uint32_t written = 0;
    // The callers size found to at least capacity, so this bound holds for both arrays.
    const uint32_t walked = std::min(total, capacity);
    // A zero value is skipped without freeing room for a later actor. With 5 found, a capacity of
    // 3 and a zero for the second, two values are written and the last two actors are never looked
    // at.
    for (uint32_t i = 0; i < walked; ++i)
        if (const uint32_t v = value(found[i]); v != 0)
            out[written++] = v;
    return written;
}

// Zero stands for no object, which WriteFound leaves out of its results.
uint32_t HandleOf(const compat::physx::Actor* actor)
{
    const cGameObject* object = ObjectOf(actor);
    return object != nullptr ? object->mHandle : 0;
}

// The first min(n, maxHits) hits the layer wrote, as callers get them.
uint32_t CopySweepHits(const std::vector<compat::physx::RaycastHit>& found, uint32_t n, uint32_t maxHits,
                       cSweepHit* hits)
{
    // The count may exceed what the vector holds, so its size is a bound as well as the caller's
    // limit.
    const uint32_t written = std::min({n, maxHits, uint32_t(found.size())});
    for (uint32_t i = 0; i < written; ++i)
    {
        // Unlike the overlap queries, a sweep keeps hits on actors without an object and gives
        // them handle 0, since their point and normal are still of use.
        hits[i].mHandle = HandleOf(found[i].actor);
        Store(hits[i].mPoint, found[i].point);
        Store(hits[i].mNormal, found[i].normal);
    }
    return written;
}

} // namespace

// The optional total is the raw number of actors found, before the capacity and the missing
// handles cut it down. With 6 found, a capacity of 4 and one of the first four lacking an object,
// it returns 3 and sets total to 6.
uint32_t cPhysXWorld::OverlapBox(const float centre[3], const float halfExtents[3], const float rotation[4],
                                 uint32_t groupMask, uint32_t* handles, uint32_t capacity, uint32_t* total) const
{
    std::vector<compat::physx::Actor*> found(std::max(capacity, kOverlapRoom));
    const uint32_t n = OverlapActors(false, centre, halfExtents, rotation, groupMask, found.data(),
                                     uint32_t(found.size()));
    if (total != nullptr)
        *total = n;
    return WriteFound(found.data(), n, capacity, handles, HandleOf);
}

uint32_t cPhysXWorld::OverlapSphere(const float centre[3], float radius, uint32_t groupMask, uint32_t* handles,
                                    uint32_t capacity, uint32_t* total) const
{
    std::vector<compat::physx::Actor*> found(std::max(capacity, kOverlapRoom));
    // OverlapActors reads the radius from the first extent; the rotation passed below is null
    // because a sphere does not use it.
    const float extents[3] = {radius, radius, radius};
    const uint32_t n = OverlapActors(true, centre, extents, nullptr, groupMask, found.data(), uint32_t(found.size()));
    if (total != nullptr)
        *total = n;
    return WriteFound(found.data(), n, capacity, handles, HandleOf);
}

// Moves the box along motion, whose length is also the distance travelled. Returns how many hits
// were written, at most maxHits.
uint32_t cPhysXWorld::SweepBox(const float centre[3], const float halfExtents[3], const float rotation[4],
                               const float motion[3], uint32_t groupMask, cSweepHit* hits, uint32_t maxHits) const
{
    if (mScene == nullptr || maxHits == 0)
        return 0;
    // A caller wanting one hit gets a buffer of one and a sweep without the all-hits mode. Asking
    // for more switches to all hits with room for at least 32, of which the first maxHits are
    // copied.
    const bool one = maxHits == 1;
    std::vector<compat::physx::RaycastHit> found(one ? 1 : std::max(maxHits, kSweepRoom));
    const uint32_t n = mScene->SweepBox(Vec(centre), Vec(halfExtents), Quat(rotation), Vec(motion),
                                        one ? compat::physx::kSweepStaticsDynamics : compat::physx::kSweepAllHits,
                                        groupMask, found.data(), uint32_t(found.size()));
    return CopySweepHits(found, n, maxHits, hits);
}

uint32_t cPhysXWorld::SweepSphere(const float centre[3], float radius, const float motion[3], uint32_t groupMask,
                                  cSweepHit* hits, uint32_t maxHits) const
{
    if (mScene == nullptr || maxHits == 0)
        return 0;
    // Chooses mode and buffer size in the same way as SweepBox.
    const bool one = maxHits == 1;
    std::vector<compat::physx::RaycastHit> found(one ? 1 : std::max(maxHits, kSweepRoom));
    // A capsule whose two ends are both the centre.
    const uint32_t n = mScene->SweepCapsule(Vec(centre), radius, 0.0f, Vec(motion),
                                            one ? compat::physx::kSweepStaticsDynamics : compat::physx::kSweepAllHits,
                                            groupMask, found.data(), uint32_t(found.size()));
    return CopySweepHits(found, n, maxHits, hits);
}

// Searches the trigger group only and reports the value TriggerValueOf gives for each actor
// instead of an object handle. Triggers whose value is 0 are left out of values but still counted
// in total.
uint32_t cPhysXWorld::OverlapTriggerShapes(const float centre[3], const float halfExtents[3], const float rotation[4],
                                           uint32_t* values, uint32_t capacity, uint32_t* total) const
{
    std::vector<compat::physx::Actor*> found(std::max(capacity, kOverlapRoom));
    const uint32_t n = OverlapActors(false, centre, halfExtents, rotation, kGroupTriggers, found.data(),
                                     uint32_t(found.size()));
    if (total != nullptr)
        *total = n;
    return WriteFound(found.data(), n, capacity, values,
                      [this](const compat::physx::Actor* actor) { return TriggerValueOf(actor); });
}

namespace {

// Appends an actor's triangles as world-space vertices: its triangle-mesh and convex shapes,
// their vertices turned by the actor's rotation, then moved by its position.
void AppendTriangles(const compat::physx::Actor& actor, std::vector<float>& out)
{
    const compat::physx::Vec3 p = actor.GetGlobalPosition();
    const compat::physx::Quat q = actor.GetGlobalOrientation();
    const float rotation[4] = {q.x, q.y, q.z, q.w};
    for (const compat::physx::ShapeDesc& shape : actor.GetShapes())
    {
        if (shape.mesh == nullptr || (shape.type != compat::physx::ShapeType::TriangleMesh &&
                                      shape.type != compat::physx::ShapeType::Convex))
            continue;
        const uint32_t count = shape.mesh->TriangleCount();
        // Nine floats for each triangle: three corners of x, y and z.
        out.reserve(out.size() + size_t(count) * 9);
        compat::physx::Vec3 corners[3];
        // The loop ends when GetTriangle refuses an index; the count above serves only to reserve
        // memory.
        for (uint32_t t = 0; shape.mesh->GetTriangle(t, corners); ++t)
            for (const compat::physx::Vec3& corner : corners)
            {
                const float v[3] = {corner.x, corner.y, corner.z};
                float turned[3];
                // The rotation has to come before the position is added, as it turns about the
                // actor's own origin.
                QuaternionRotateVector3(turned, rotation, v);
                out.push_back(turned[0] + p.x);
                out.push_back(turned[1] + p.y);
                out.push_back(turned[2] + p.z);
            }
    }
}

} // namespace

// Appends to vertices without clearing it, so pass an empty vector if the result is to tell
// whether the level mesh gave any triangles.
bool cPhysXWorld::GetLevelMeshTriangles(std::vector<float>& vertices) const
{
    if (mScene == nullptr || mLevelMesh == nullptr)
        return false;
    AppendTriangles(*mLevelMesh, vertices);
    return !vertices.empty();
}

// Gathers every convex level actor into the one list, also by appending. The pointers in
// mLevelConvex are used unchecked and must not be null.
bool cPhysXWorld::GetLevelHullTriangles(std::vector<float>& vertices) const
{
    if (mScene == nullptr)
        return false;
    for (const compat::physx::Actor* actor : mLevelConvex)
        AppendTriangles(*actor, vertices);
    return !vertices.empty();
}

// Ground queries.

bool cPhysXWorld::RaycastGround(const float origin[3], const float direction[3], float point[3], float normal[3],
                                bool noFallback)
{
    compat::physx::RaycastHit hit;
    // The level mesh comes first; the plane below is used only when there is no mesh or the ray
    // misses it.
    if (mScene != nullptr && mLevelMesh != nullptr &&
        mScene->RaycastActor(mLevelMesh, Vec(origin), Direction(direction), mWorldHalfSize, hit))
    {
        Store(point, hit.point);
        if (normal != nullptr)
            Store(normal, hit.normal);
        return true;
    }
    if (noFallback)
        return false;
    const float* n = mPlaneNormal;
    // Zero means the ray runs parallel to the plane, and dividing by it would give no usable t.
    const float facing = n[0] * direction[0] + n[1] * direction[1] + n[2] * direction[2];
    if (facing == 0.0f)
        return false;
    // Solves n · (origin + t * direction) + mPlaneDistance = 0. For normal (0, 0, 1), plane
    // distance 0, origin z 10 and direction (0, 0, -2), facing is -2 and t is -10 / -2 = 5, which
    // brings z to 0.
    const float t = -(n[0] * origin[0] + n[1] * origin[1] + n[2] * origin[2] + mPlaneDistance) / facing;
    // A negative t puts the plane behind the ray's start. Written as a negated comparison, the
    // test also refuses NaN.
    if (!(t >= 0.0f))
        return false;
    for (int i = 0; i < 3; ++i)
        point[i] = origin[i] + t * direction[i];
    // On the plane the normal reported is the up vector, not mPlaneNormal.
    if (normal != nullptr)
        GetUpVector(normal, origin);
    return true;
}

// Casts down from one unit above the point, so that a point lying on the ground still finds it.
// Zero is returned when there is no level mesh, in which case the plane is not tried either, and
// when the ray finds nothing.
float cPhysXWorld::GetGroundHeight(const float point[3])
{
    if (mLevelMesh == nullptr)
        return 0.0f;
    const float above[3] = {point[0], point[1], point[2] + 1.0f};
    const float down[3] = {0.0f, 0.0f, -1.0f};
    float hit[3];
    return RaycastGround(above, down, hit, nullptr, false) ? hit[2] : 0.0f;
}

// Keeps x and y and sets z to 0 when no ground is found. The start is copied first and
// RaycastGround writes nothing on failure, so out and point may be the same array.
void cPhysXWorld::GetGroundPoint(float out[3], const float point[3])
{
    const float above[3] = {point[0], point[1], point[2] + 1.0f};
    const float down[3] = {0.0f, 0.0f, -1.0f};
    if (mLevelMesh != nullptr && RaycastGround(above, down, out, nullptr, false))
        return;
    // Dropped onto the plane through the origin across up.
    out[0] = point[0];
    out[1] = point[1];
    out[2] = 0.0f;
}

// Gives the mesh's normal where the downward ray hits it and the up vector in all other cases, so
// out is always filled.
void cPhysXWorld::GetGroundNormal(float out[3], const float point[3])
{
    const float above[3] = {point[0], point[1], point[2] + 1.0f};
    const float down[3] = {0.0f, 0.0f, -1.0f};
    float hit[3];
    if (mLevelMesh != nullptr && RaycastGround(above, down, hit, out, false))
        return;
    GetUpVector(out, point);
}

// Up is +z everywhere; the position is accepted but not used.
void cPhysXWorld::GetUpVector(float out[3], const float[3])
{
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = 1.0f;
}

} // namespace OV

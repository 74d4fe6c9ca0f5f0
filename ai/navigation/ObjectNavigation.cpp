/*
 * Adapts object-level navigation calls to query functions that take an explicit space and plain
 * Vec3 values. A typical call looks up the current simulator's space, converts the vectors, runs
 * the query and copies the point back only on success, so the caller's output keeps its old value
 * on failure. The class has no fields of its own, so an answer belongs to whichever simulator is
 * current at the time of the call.
 */
#include "ai/navigation/ObjectNavigation.h"

#include "ai/navigation/MoverSettings.h"
#include "ai/navigation/ObjectQueries.h"
#include "ai/navigation/SimulatorNavigation.h"
#include "gameplay/IObjectManager.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include <algorithm>

namespace np = compat::navpower;

namespace Navigation {
namespace {

// The pointer aims into the current simulator's navigation object, so use it within one call and
// do not store it.
cNavigationSpace* CurrentSpace()
{
    cSimulatorNavigation* navigation = GetCurrentSimulatorNavigation();
    return navigation ? &navigation->space : nullptr;
}

// Reads the flag of the object's owner, not of the object itself. A missing simulator, object
// manager or owner gives false, and an owner ID of 0 skips the lookup.
bool OwnerIsPlayerControlled(const cGameObject& object)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    Gameplay::IObjectManager* objects = simulator ? simulator->GetOwner() : nullptr;
    const cGameObject* owner = objects && object.mOwnerID ? objects->FindObject(object.mOwnerID) : nullptr;
    return owner && owner->mbPlayerControlled;
}

Vec3 V(const OV::cOVVector3& v)
{
    return {v.x, v.y, v.z};
}

// A path's search distance: 0 leaves it to the kit.
constexpr float kWalkingPathSearch = 0.0f;

OV::cOVVector3 O(const Vec3& v)
{
    return {v.x, v.y, v.z};
}

} // namespace

void cObjectNavigation::UpdateNavMoverSettings(cGameObject& object)
{
    // The namespace prefix is needed: inside the class the bare name would find the member
    // function and hide the free one.
    if (cNavigationSpace* space = CurrentSpace())
        Navigation::UpdateNavMoverSettings(*space, object, OwnerIsPlayerControlled(object));
}

bool cObjectNavigation::HasMover(const cGameObject& object)
{
    return ObjectMover(object).IsValid();
}

bool cObjectNavigation::FindClosestNavPosition(const cGameObject& object, const OV::cOVVector3& point,
                                               OV::cOVVector3& out, float radius, int32_t layer)
{
    cNavigationSpace* space = CurrentSpace();
    if (!space)
        return false;
    // Any negative layer, not just -1, selects the object's own size class.
    const int32_t onLayer = layer < 0 ? GetObjectNavSizeClass(*space, object) : layer;
    const PointResult r = FindClosestNavPositionOnLayer(*space, V(point), onLayer, radius, 0xFFFFFFFFu);
    if (r.flag)
        out = O(r.point);
    return r.flag;
}

bool cObjectNavigation::RaycastNav(const cGameObject& object, const OV::cOVVector3& from,
                                   const OV::cOVVector3& direction, float distance, OV::cOVVector3& out)
{
    cNavigationSpace* space = CurrentSpace();
    // The probe returns a bare point with no success flag, so a space without a mesh has to be
    // caught here to be told apart from a real result.
    if (!space || !space->HasData())
        return false;
    out = O(ProbeFromPoint(*space, object, V(from), V(direction), distance));
    return true;
}

// Reports no success or failure, so a caller that needs a fallback must put it in out beforehand.
void cObjectNavigation::RandomNavPointInRing(const cGameObject& object, const OV::cOVVector3& centre, float minRadius,
                                             float maxRadius, OV::cOVVector3& out)
{
    cNavigationSpace* space = CurrentSpace();
    Zo::StdC::RandomMersenneTwister* generator = cGameSimulator::GetRandomGenerator();
    if (!space || !generator)
        return;
    // Each call that gets this far takes two draws from the simulator's generator, even when no
    // position is found. Adding or removing such a call shifts the random values that later users
    // of the generator get.
    const PointResult r = RandomNavPositionAround(*space, V(centre), minRadius, maxRadius,
                                                  GetObjectNavSizeClass(*space, object),
                                                  [generator] { return float(generator->RandomFloat()); });
    if (r.flag)
        out = O(r.point);
}

bool cObjectNavigation::FindClosestNavPositionFromPoint(const OV::cOVVector3& point, OV::cOVVector3& out,
                                                        float radius)
{
    cNavigationSpace* space = CurrentSpace();
    if (!space)
        return false;
    const PointResult r = Navigation::FindClosestNavPositionFromPoint(*space, V(point), radius, 0xFFFFFFFFu);
    if (r.flag)
        out = O(r.point);
    return r.flag;
}

bool cObjectNavigation::RandomReachablePointAround(const cGameObject* object, const OV::cOVVector3& centre,
                                                   float minRadius, float maxRadius, OV::cOVVector3& out)
{
    cNavigationSpace* space = CurrentSpace();
    Zo::StdC::RandomMersenneTwister* generator = cGameSimulator::GetRandomGenerator();
    if (!space || !generator)
        return false;
    // A null object is allowed; it skips the probe that would otherwise cut the random point back
    // to what the object can reach in a straight line.
    const PointResult r = RandomReachablePositionAround(*space, object, V(centre), minRadius, maxRadius,
                                                        [generator] { return float(generator->RandomFloat()); });
    if (r.flag)
        out = O(r.point);
    return r.flag;
}

bool cObjectNavigation::RandomNavPointAround(const OV::cOVVector3& centre, float minRadius, float maxRadius,
                                             OV::cOVVector3& out)
{
    cNavigationSpace* space = CurrentSpace();
    Zo::StdC::RandomMersenneTwister* generator = cGameSimulator::GetRandomGenerator();
    if (!space || !generator)
        return false;
    // No object gives a size here, so the layer is the second from last: 5 layers give layer 3,
    // while 2, 1 or 0 give layer 0.
    const PointResult r = RandomNavPositionAround(*space, V(centre), minRadius, maxRadius,
                                                  std::max(space->LayerCount() - 2, 0),
                                                  [generator] { return float(generator->RandomFloat()); });
    if (r.flag)
        out = O(r.point);
    return r.flag;
}

bool cObjectNavigation::FindClosestNavPositionForAsset(OV::cAsset* noun, const OV::cOVVector3& point,
                                                       OV::cOVVector3& out, float radius)
{
    cNavigationSpace* space = CurrentSpace();
    if (!space)
        return false;
    const PointResult r = Navigation::FindClosestNavPositionForAsset(*space, noun, V(point), radius, 0xFFFFFFFFu);
    if (r.flag)
        out = O(r.point);
    return r.flag;
}

bool cObjectNavigation::IsPointReachableForAsset(OV::cAsset* noun, const OV::cOVVector3& from,
                                                 const OV::cOVVector3& to)
{
    cNavigationSpace* space = CurrentSpace();
    // The mover plays no part: the asset's size picks the layer, and the walk is judged from the
    // given point.
    return space && Navigation::IsPointReachableForAsset(*space, noun, V(from), V(to));
}

uint32_t cObjectNavigation::PlaceBoxObstacle(const OV::cOVVector3& position, const OV::cOVQuaternion& rotation,
                                             float halfX, float halfY, float halfZ, uint32_t kind)
{
    cNavigationSpace* space = CurrentSpace();
    // 0 means no obstacle, and ReleaseObstacleHandle skips it.
    if (!space)
        return 0;
    const float yaw[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    float kit[4];
    YawToKitRotation(yaw, kit);
    const float centre[3] = {position.x, position.y, position.z};
    // The kit takes full sizes: halves of 1, 2 and 0.5 become 2, 4 and 1.
    const float size[3] = {2.0f * halfX, 2.0f * halfY, 2.0f * halfZ};
    np::ObstacleData data;
    data.blockageFlags = kind;
    return np::CreateObstacle(space->Space(), centre, kit, size, data).id;
}

void cObjectNavigation::ReleaseObstacleHandle(uint32_t& handle)
{
    if (handle != 0)
        np::DestroyObstacle({handle});
    // Zeroing the caller's variable makes a repeat call do nothing. Another copy of the handle
    // keeps the old id, so only one holder should release it.
    handle = 0;
}

void cObjectNavigation::SetMoverHalted(cGameObject& object, bool halted)
{
    // Works on the object's mover directly and does not look for a current space.
    np::MoverSetFrozen(ObjectMover(object), halted);
}

bool cObjectNavigation::IsPositionReachable(const cGameObject& object, const OV::cOVVector3& point, bool exact)
{
    cNavigationSpace* space = CurrentSpace();
    if (!space)
        return false;
    // The two differ only in the height band around the mesh: -0.1 to 1 when exact, -5 to 5
    // otherwise. A point 3 above the mesh can pass only the loose test.
    return exact ? Navigation::IsPositionReachableExact(*space, object, V(point))
                 : Navigation::IsPositionReachable(*space, object, V(point));
}

bool cObjectNavigation::FindBallRollPosition(const cGameObject& object, const OV::cOVVector3& goal, bool allowFallback,
                                             OV::cOVVector3& out)
{
    cNavigationSpace* space = CurrentSpace();
    if (!space)
        return false;
    // With allowFallback, true can come with a point other than the goal, even the object's own
    // position when no step towards the goal works. Callers must use out rather than assume the
    // goal was accepted.
    const PointResult r = Navigation::FindBallRollPosition(*space, object, V(goal), allowFallback);
    if (r.flag)
        out = O(r.point);
    return r.flag;
}

bool cObjectNavigation::ProbeFromObject(const cGameObject& object, const OV::cOVVector3& direction, float distance,
                                        OV::cOVVector3& end)
{
    cNavigationSpace* space = CurrentSpace();
    if (!space || !space->HasData())
        return false;
    end = O(Navigation::DistanceToObstacle(*space, object, V(direction), distance));
    return true;
}

float cObjectNavigation::GetWalkingDistance(const cGameObject& object, const OV::cOVVector3& goal, float maxSearch)
{
    cNavigationSpace* space = CurrentSpace();
    // -1 also stands for a goal that cannot be reached, so test for a negative value before
    // comparing: a plain "nearer than" check would take it as very close.
    return space ? GetObjectWalkingDistance(*space, object, V(goal), maxSearch) : -1.0f;
}

bool cObjectNavigation::GetWalkingPath(const cGameObject& object, const OV::cOVVector3& goal,
                                       std::vector<OV::cOVVector3>& points)
{
    cNavigationSpace* space = CurrentSpace();
    // The corners go into a local list first, so points is cleared only once there is a path to
    // replace it.
    std::vector<Vec3> corners;
    if (!space || !GetObjectWalkingPath(*space, object, V(goal), kWalkingPathSearch, corners))
        return false;
    points.clear();
    for (const Vec3& corner : corners)
        points.push_back(O(corner));
    return true;
}

cObjectNavigation& cObjectNavigation::Instance()
{
    // Built on first use and kept until the program exits, so the pointer that InstallNavigation
    // passes on stays good.
    static cObjectNavigation instance;
    return instance;
}

} // namespace Navigation

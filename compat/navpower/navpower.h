#pragma once
// The path-finding kit as the game calls it: system, modules, callbacks, spaces, resources,
// areas, probes and polyline paths. Headless, standing on Recast and Detour. The game's frame
// is Z up; inside, Detour's Y-up frame holds game (x, y, z) as (x, z, -y), a rotation, so
// windings and slopes survive. One recursive mutex guards the kit; there is no worker thread.
// Every call is written to the kit's call log, in order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace compat::navpower {

// The resource type of a nav-mesh record in a package.
inline constexpr uint32_t kNavMeshResourceType = 0x1999AE0B;

// The kit's memory interface; the game implements it.
class Allocator
{
public:
    virtual ~Allocator() = default;
    // size bytes aligned to 4; null when out of memory.
    virtual void* Allocate(size_t size) = 0;
    virtual void* AllocateAligned(size_t alignment, size_t size) = 0;
    virtual void Free(void* pointer) = 0;
};

// Given a start and an end, shortens end to the first hit and returns true; false leaves it.
class RayCastProbe
{
public:
    virtual ~RayCastProbe() = default;
    virtual bool Probe(const float start[3], float end[3]) = 0;
};

struct SystemSpec
{
    float m_scale = 2.0f;
    int32_t m_workers = 2;
    bool m_async = false;
};

enum class Module : int32_t
{
    Planner = 0,
    Mover = 1,
    Constraint = 2,
};

// Creates the kit system; false when one exists. allocator may be null (the C heap serves).
bool SystemCreate(const SystemSpec& spec, Allocator* allocator);
void SystemRegisterModule(Module module);
void SystemInitComplete();
void SystemRegisterProbe(RayCastProbe* probe);
void SystemFinalSetup();
void EnableConstraintSolver(bool enable);
void SystemSimulate(float seconds);
void SystemShutdown();
// Destroys every space still alive, then the system.
void SystemDestroy();
bool SystemExists();
// The kit's unit length (the scale the system was set up with).
float SystemScale();
RayCastProbe* SystemProbe();

// The ordered call log (the latest few thousand calls); cleared by ClearCallLog.
std::vector<std::string> CallLog();
void ClearCallLog();

struct SpaceHandle
{
    uint32_t id = 0;
    bool IsValid() const { return id != 0; }
};

struct AreaHandle
{
    uint32_t space = 0;
    int32_t layer = -1;
    uint64_t poly = 0;
    bool IsValid() const { return poly != 0; }
};

// A path request.
struct PathSpec
{
    int32_t m_obstacleMode = 0;
    uint32_t m_obstacleBlockageFlags = 0xFFFFFFFFu;
    uint32_t m_customGeoMatchFlags = 0xFFFFFFFFu;
    uint32_t m_linkUsageFlags = 0xFFFFFFFFu;
    bool m_usePathSharingPenalty = false;
    float m_pathSharingPenalty = 0.0f;
    // Horizontal search reach for area look-ups; 0 is the kit's default.
    float m_maxSearchDist = 0.0f;
};

struct ProbeResult
{
    int32_t collided = 0; // 1 when the probe met the mesh's edge before its distance
    float end[3] = {0, 0, 0};
};

struct PathElement
{
    int32_t kind = 0; // 0 walked, 1 link
    float start[3] = {0, 0, 0};
    float end[3] = {0, 0, 0};
};

struct PolylinePath
{
    bool valid = false;
    float length = 0.0f;
    std::vector<PathElement> elements;
};

SpaceHandle CreateSpace();
void DestroySpace(SpaceHandle space);
// Adds a nav-mesh record (kept by the caller until RemoveResource); false, with the space left
// without data, when the record is malformed or the space already holds one.
bool AddResource(SpaceHandle space, const void* image, size_t size);
void RemoveResource(SpaceHandle space, const void* image);
bool SpaceHasData(SpaceHandle space);
int32_t SpaceLayerCount(SpaceHandle space);
float SpaceLayerRadius(SpaceHandle space, int32_t layer);

// The area nearest the point on the layer within the request's reach.
AreaHandle GetClosestArea(SpaceHandle space, const float point[3], int32_t layer, const PathSpec& spec);
// The area's point nearest the given one; false for an invalid area.
bool AreaClosestPoint(const AreaHandle& area, const float point[3], float out[3]);
// What the kit tells of one area: its flags (the polygon's flag word), its centre (the mean
// of its corners) and its outline corners in the kit's order. An invalid area has flags 0,
// no centre and no corners.
uint32_t AreaFlags(const AreaHandle& area);
// Sets an area's flags (the low 16 bits); false for an invalid area.
bool SetAreaFlags(const AreaHandle& area, uint32_t flags);
bool AreaCentre(const AreaHandle& area, float out[3]);
int32_t AreaCornerCount(const AreaHandle& area);
// Corner i (0 to the count - 1); false past the count.
bool AreaCorner(const AreaHandle& area, int32_t i, float out[3]);
// The areas connected to start that a circle of radius about centre (horizontal) touches,
// start first, at most max of them, into out; how many were written. 0 for an invalid start,
// a radius that is not a positive number or a max of 0 or less.
int32_t FindConnectedAreas(const AreaHandle& start, const float centre[3], float radius, int32_t max,
                           AreaHandle* out);
// Walks from start inside the mesh along direction (normalised here) over distance.
ProbeResult NavProbe(const AreaHandle& area, const float start[3], const float direction[3], float distance,
                     const PathSpec& spec);
// True when both areas lie on one layer and the second can be reached from the first through
// connected regions and links.
bool IsAreaReachableFromArea(const AreaHandle& from, const AreaHandle& to);
// The path between the two points; invalid when none. A walked stretch that passes through an
// obstacle whose blockage flags share a bit with the request's is refused (the kit does not
// steer round obstacles: a closed door closes the way unless a link leads round it).
PolylinePath CreatePolylinePath(const AreaHandle& fromArea, const float from[3], const AreaHandle& toArea,
                                const float to[3], const PathSpec& spec);

// A link between two points of the mesh (a jump, a door, a teleporter): used only by paths
// whose link-usage flags share a bit with its own.
struct LinkData
{
    uint32_t layerMask = 0xFFFFFFFFu;
    int32_t type = 1;
    bool bidirectional = false;
    uint32_t linkUsageFlags = 1;
    float penaltyMult = 1.0f;
    float maxSnapDist = 4.0f; // how far each end may lie from the mesh
    float mayUseDist = 1.0f;
    float mustUseDist = 0.0f;
    bool stopToUseLink = false;
    uint64_t userData = 0;
    int32_t maxSimultaneous = 0;
};

struct LinkHandle
{
    uint32_t id = 0;
    bool IsValid() const { return id != 0; }
};

// Invalid when the space has no data or the ends snap onto no layer of the mask.
LinkHandle CreateLink(SpaceHandle space, const float start[3], const float end[3], const LinkData& data);
void DestroyLink(LinkHandle link);
int32_t SpaceLinkCount(SpaceHandle space);
// Reachability for a traveller with these link-usage flags.
bool IsAreaReachableFromAreaWith(const AreaHandle& from, const AreaHandle& to, uint32_t linkUsageFlags);

// Obstacles: yawed boxes that block movers and path requests whose obstacle-blockage flags
// share a bit with theirs. The rotation is the kit's (x, 0, 0, w) form (see KitYaw below); size is the full box.
struct ObstacleData
{
    uint32_t affectedLayers = 0xFFFFFFFFu;
    float penalty = 15.0f;
    uint32_t blockageFlags = 0xFFFF;
    uint64_t userData = 0;
    uint32_t flags = 0;
};

struct ObstacleHandle
{
    uint32_t id = 0;
    bool IsValid() const { return id != 0; }
};

ObstacleHandle CreateObstacle(SpaceHandle space, const float centre[3], const float rotation[4], const float size[3],
                              const ObstacleData& data);
void DestroyObstacle(ObstacleHandle obstacle);

// A mover's tuning; the kit's defaults are the member initialisers.
struct MoverTune
{
    struct
    {
        float m_radius = 0.5f;
        float m_outerCushion = 0.25f;
        float m_innerCushion = 0.1f;
    } RadiusData;
    float m_speed = 5.0f;
    float m_maxSpeedFraction = 1.25f;
    float m_cruiseAcc = 30.0f;
    float m_startStopAcc = 30.0f;
    float m_pathAcc = 30.0f;
    struct
    {
        float m_speed = 30.0f;
        float m_whenMovingAngle = 360.0f;
        float m_whenStoppedAngle = 360.0f;
        bool m_enableUTurn = false;
    } TurnInPlaceTune;
    int32_t m_planLayer = 0;
    uint32_t m_obstacleBlockageFlags = 0xFFFFFFFFu;
    uint32_t m_repulsorIdentityFlags = 0;
    uint32_t m_repulsorBlockageFlags = 0;
    uint32_t m_linkUsageFlags = 0;
    float m_tetherDist = 0.0f;
    struct
    {
        float m_initialAcc = 0.0f;
        float m_outerCushionAcc = 5.0f;
        float m_innerCushionAcc = 10.0f;
    } RepulsionAccelerationTune;
    bool m_clientMotion = false;
};

struct GotoPosSpec
{
    float m_allowedToStopDist = 0.0f;
    float m_desiredStopDist = 0.0f;
    bool m_stopAtGoal = true;
    bool m_pushThroughCrowdAtGoal = false;
    bool m_orientAtGoalEnable = false;
    float m_orientAtGoalDir[3] = {0, 0, 0};
};

struct StopSpec
{
    bool m_stopImmediately = false;
};

struct MoveInDirectionSpec
{
    bool m_stopWhenBlocked = true;
    bool m_pushableByConstraintSolver = false;
};

struct FollowMoverSpec
{
    int32_t m_formation = 0;
    float m_followDistance = 0.0f;
    float m_arcSpread = 180.0f;
};

struct MoverHandle
{
    uint32_t id = 0;
    bool IsValid() const { return id != 0; }
};

// The kit's rotation (x, 0, 0, w) for a heading, and back. The heading is the game's yaw: the
// angle about up (Z) that turns the forward axis (0, 1, 0) into the direction of travel.
void KitRotationFromHeading(float yawRadians, float rotation[4]);
float HeadingFromKitRotation(const float rotation[4]);

MoverHandle CreateMover(SpaceHandle space, const float position[3], const float rotation[4], const MoverTune& tune,
                        uint32_t flock);
void DestroyMover(MoverHandle mover);
bool MoverGetTune(MoverHandle mover, MoverTune& tune);
void MoverSetTune(MoverHandle mover, const MoverTune& tune);
// Plans a path to the goal on the mover's layer with its link-usage flags, round the obstacles
// that block it when it can (else through them: it then waits where they stop it); false when
// there is no path.
bool MoverGotoPos(MoverHandle mover, const float goal[3], const GotoPosSpec& spec, bool forceUpdate);
void MoverTeleport(MoverHandle mover, const float position[3], const float rotation[4], const float velocity[3]);
void MoverSetFrozen(MoverHandle mover, bool frozen);
void MoverEnablePuppetMode(MoverHandle mover, bool enable);
void MoverSetPuppetPos(MoverHandle mover, const float position[3]);
bool MoverGetPosition(MoverHandle mover, float position[3]);
bool MoverGetRotation(MoverHandle mover, float rotation[4]);
bool MoverGetVelocity(MoverHandle mover, float velocity[3]);
bool MoverReachedGoal(MoverHandle mover);
bool MoverIsTravelling(MoverHandle mover);
// Orientation orders, kept until the next one: face a point, face along a direction (both on
// the ground plane), or face the way the mover travels (the default).
void MoverOrientTowardsTargetPos(MoverHandle mover, const float target[3]);
void MoverOrientInDirection(MoverHandle mover, const float direction[3]);
void MoverOrientInDirectionOfTravel(MoverHandle mover);
// Walks along direction (the ground plane) at speed until another order; with
// m_stopWhenBlocked it halts where the mesh's edge or an obstacle stops it.
void MoverMoveInDirection(MoverHandle mover, const float direction[3], float speed, const MoveInDirectionSpec& spec);
// Keeps within the follow distance of the target mover, planning towards it every step; false
// when the target is not a mover of the same space.
bool MoverFollowMover(MoverHandle mover, MoverHandle target, const FollowMoverSpec& spec);
// Drops the order: at once, or braking at the start-stop acceleration; the mover has reached
// its goal (where it stands) once it is still.
void MoverStop(MoverHandle mover, const StopSpec& spec);
// Scales the mover's top speed (1: its tune's speed).
void MoverSetSpeedX(MoverHandle mover, float multiplier);
bool MoverIsFrozen(MoverHandle mover);
// The puppet's heading (a kit rotation); only in puppet mode.
void MoverSetPuppetRot(MoverHandle mover, const float rotation[4]);
// The goal of the current order (its own position without one); false for no mover.
bool MoverGetGoal(MoverHandle mover, float goal[3]);
// Up to n of the path's next corners into corners (3 floats each); how many were written (the
// goal itself is not a corner).
int32_t MoverCalculateNextNCorners(MoverHandle mover, int32_t n, float* corners);
// Degrees per second about up during the last step.
float MoverGetAngularVelocity(MoverHandle mover);
// True while the mover has a goal and moved during the last step.
bool MoverIsProgressing(MoverHandle mover);
AreaHandle MoverCurrentArea(MoverHandle mover);
// Steps every mover of the space by seconds.
void SimulateSpace(SpaceHandle space, float seconds);

} // namespace compat::navpower

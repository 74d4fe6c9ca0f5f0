/*
 * Runs navigation spaces on top of Detour: area queries, paths that mix walks over the mesh with
 * links, obstacles, and movers advanced through time. The state hangs off one global system behind
 * a recursive mutex, and handles carry ids that are looked up on each call instead of pointers.
 * SystemCreate comes first, then CreateSpace, then AddResource, which loads the layers that areas,
 * links and paths depend on; obstacles and movers need only the space. Points arrive with Z up and
 * are turned into Detour's Y-up frame just before a query. Orders given to movers only set their
 * state, and SimulateSpace carries them out.
 */
#include "compat/navpower/NavMeshRecord.h"
#include "compat/navpower/navpower.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace compat::navpower {
namespace {

// Recursive because locked calls use one another: MoverGotoPos, for one, reaches GetClosestArea
// and CreatePolylinePath through PlanPath while it holds the lock.
std::recursive_mutex gMutex;
using Lock = std::lock_guard<std::recursive_mutex>;

// Every block of Recast and Detour carries, in front, the allocator that served it (null: the
// C heap), so blocks made before the system existed are freed where they came from.
constexpr size_t kBlockHeader = 16;
// Serves new blocks only; null selects the C heap.
Allocator* gAllocator = nullptr;

// The header takes 16 bytes, more than the pointer needs, so that the address handed out keeps the
// 16-byte alignment of the raw block: raw 0x1000 gives 0x1010.
void* HookAlloc(size_t size)
{
    Allocator* allocator = gAllocator;
    void* raw = allocator ? allocator->AllocateAligned(16, size + kBlockHeader) : std::malloc(size + kBlockHeader);
    if (!raw)
        return nullptr;
    std::memcpy(raw, &allocator, sizeof allocator);
    return static_cast<uint8_t*>(raw) + kBlockHeader;
}

// Takes the owner from the block's own header and not from gAllocator, which may have changed
// since the block was made.
void HookFree(void* pointer)
{
    if (!pointer)
        return;
    void* raw = static_cast<uint8_t*>(pointer) - kBlockHeader;
    Allocator* allocator;
    std::memcpy(&allocator, raw, sizeof allocator);
    if (allocator)
        allocator->Free(raw);
    else
        std::free(raw);
}

// The lifetime hints are dropped. Both libraries get the same block format, so HookFree can serve
// both.
void* DetourAlloc(size_t size, dtAllocHint) { return HookAlloc(size); }
void* RecastAlloc(size_t size, rcAllocHint) { return HookAlloc(size); }

// Detour's objects were built in memory from its allocator, so they have to go back through its
// own free functions, not through delete.
struct DetourDeleter
{
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

// Members are destroyed in reverse order, so the query, which keeps a pointer to the mesh, goes
// before the mesh does. Keep query declared after mesh.
struct Layer
{
    float radius = 0;
    std::unique_ptr<dtNavMesh, DetourDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, DetourDeleter> query;
    std::unordered_map<dtPolyRef, uint32_t> region; // connected region of every polygon
};

// A link's ends on one layer (Detour frame); no polygons when it does not snap there.
struct LinkEnds
{
    dtPolyRef a = 0, b = 0;
    float pa[3] = {0, 0, 0}, pb[3] = {0, 0, 0};
};

// The ends run parallel to Space::layers, with an entry even for layers where the link did not
// snap. A link therefore cannot outlive the layers it was made on, and RemoveResource drops both.
struct Link
{
    uint32_t id = 0;
    LinkData data;
    std::vector<LinkEnds> ends; // per layer
};

// A box in the game's frame, turned by heading about the vertical; half holds its half sizes along
// its own axes.
struct Obstacle
{
    uint32_t id = 0;
    float centre[3] = {0, 0, 0};
    float heading = 0.0f;
    float half[3] = {0, 0, 0};
    ObstacleData data;
};

// Kept in the game's frame. The order field picks the routine that moves it in StepMover; hasGoal
// without reached means that the order is still being carried out.
struct Mover
{
    uint32_t id = 0;
    MoverTune tune;
    float position[3] = {0, 0, 0};
    // Radians about Z with zero facing +Y: travel along (-1, 0) gives atan2(1, 0), a quarter turn.
    float heading = 0.0f;
    float velocity[3] = {0, 0, 0};
    float speed = 0.0f;
    // Frozen halts the mover at each step but keeps its order. Puppet skips stepping altogether
    // and leaves the position to MoverSetPuppetPos; it is tested first, so it wins when both are
    // set.
    bool frozen = false;
    bool puppet = false;
    bool hasGoal = false;
    bool reached = false;
    bool progressing = false;
    int32_t orientMode = 0; // 0 the direction of travel, 1 towards orientAt, 2 along orientAt
    float orientAt[3] = {0, 0, 0};
    GotoPosSpec spec;
    std::vector<std::array<float, 3>> points; // the corridor's corners still ahead
    int32_t order = 0; // 0 a path (or none), 1 along a direction, 2 following a mover, 3 braking
    float goal[3] = {0, 0, 0};
    float direction[3] = {0, 0, 0};
    float directionSpeed = 0.0f;
    bool stopWhenBlocked = true;
    uint32_t followTarget = 0;
    float followDistance = 0.0f;
    float speedX = 1.0f;
    float angularVelocity = 0.0f; // degrees per second
};

// The image pointer serves only as an identity: null means no data is loaded, and RemoveResource
// compares against it. Detour works on its own copies of the tiles.
struct Space
{
    uint32_t id = 0;
    const void* image = nullptr;
    std::vector<Layer> layers;
    std::vector<Link> links;
    std::vector<Obstacle> obstacles;
    std::map<uint32_t, Mover> movers;
};

// Ids start at 1 and count up across all spaces, so an id of a link, obstacle or mover names one
// object in the whole system, and DestroyLink or FindMover can search without knowing the space.
struct System
{
    SystemSpec spec;
    Allocator* allocator = nullptr;
    RayCastProbe* probe = nullptr;
    bool constraintSolver = false;
    uint32_t nextSpace = 1;
    uint32_t nextLink = 1;
    uint32_t nextObstacle = 1;
    uint32_t nextMover = 1;
    std::map<uint32_t, std::unique_ptr<Space>> spaces;
};

std::unique_ptr<System> gSystem;
std::vector<std::string> gLog;

// The log keeps the latest calls only, so a long run does not grow it without end.
constexpr size_t kLogLimit = 4096;

// The caller must hold gMutex. A full log loses its older 2048 lines in one go, so the costly
// erase at the front comes once in 2048 calls and not on each one.
void Log(std::string line)
{
    if (gLog.size() >= kLogLimit)
        gLog.erase(gLog.begin(), gLog.begin() + kLogLimit / 2);
    gLog.push_back(std::move(line));
}

// Game point (1, 2, 3) becomes (1, 3, -2). This is a rotation without mirroring, so lengths and
// triangle winding survive it. The two arrays must be different ones, since out[1] is written
// before game[1] is read.
void ToDetour(const float game[3], float out[3])
{
    out[0] = game[0];
    out[1] = game[2];
    out[2] = -game[1];
}

// The inverse turn: (1, 3, -2) comes back as (1, 2, 3). Here too the arrays must not be the same.
void ToGame(const float d[3], float out[3])
{
    out[0] = d[0];
    out[1] = -d[2];
    out[2] = d[1];
}

// Null covers both a missing system and an unknown id, so a caller that gets a space may use
// gSystem without a further test.
Space* FindSpace(uint32_t id)
{
    if (!gSystem)
        return nullptr;
    auto it = gSystem->spaces.find(id);
    return it == gSystem->spaces.end() ? nullptr : it->second.get();
}

// Checks the space and the layer index only; whether the area's polygon exists is left to the
// Detour call that follows.
Layer* FindLayer(const AreaHandle& area)
{
    Space* space = FindSpace(area.space);
    if (!space || area.layer < 0 || size_t(area.layer) >= space->layers.size())
        return nullptr;
    return &space->layers[size_t(area.layer)];
}

// Detour passes a polygon when its flags share a bit with the include mask. With all bits
// included, only a polygon whose flags are 0 is closed.
dtQueryFilter MakeFilter(const PathSpec&)
{
    dtQueryFilter filter;
    filter.setIncludeFlags(0xFFFF);
    filter.setExcludeFlags(0);
    return filter;
}

// Labels every polygon with its connected region, following Detour's links (off-mesh ones
// included, one way or both as Detour stores them; regions join either way).
void LabelRegions(Layer& layer)
{
    // A union-find: each polygon starts as its own root, each link merges two sets, and the roots
    // left at the end are numbered as regions. Polygon flags play no part, so closing a polygon
    // with SetAreaFlags does not split its region.
    std::unordered_map<dtPolyRef, dtPolyRef> parent;
    // Follows parents to the root, pointing each visited entry at its grandparent so that later
    // searches have a shorter way.
    auto find = [&](dtPolyRef r) {
        while (parent[r] != r)
            r = parent[r] = parent[parent[r]];
        return r;
    };
    const dtNavMesh& mesh = *layer.mesh;
    for (int t = 0; t < mesh.getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header)
            continue;
        const dtPolyRef base = mesh.getPolyRefBase(tile);
        for (int i = 0; i < tile->header->polyCount; ++i)
            parent[base | dtPolyRef(i)] = base | dtPolyRef(i);
    }
    // A second pass, because a link may lead to a polygon of a later tile, which has to be in
    // parent already.
    for (int t = 0; t < mesh.getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header)
            continue;
        const dtPolyRef base = mesh.getPolyRefBase(tile);
        for (int i = 0; i < tile->header->polyCount; ++i)
            for (unsigned k = tile->polys[i].firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
            {
                const dtPolyRef other = tile->links[k].ref;
                // The lookup in find uses operator[], which would insert an unknown reference with
                // parent 0, so such links are skipped here.
                if (!parent.count(other))
                    continue;
                const dtPolyRef a = find(base | dtPolyRef(i)), b = find(other);
                if (a != b)
                    parent[a] = b;
            }
    }
    std::unordered_map<dtPolyRef, uint32_t> ids;
    for (auto& [ref, unused] : parent)
    {
        (void)unused;
        const dtPolyRef root = find(ref);
        auto [it, added] = ids.emplace(root, uint32_t(ids.size()));
        (void)added;
        layer.region[ref] = it->second;
    }
}

// Expects a view from ReadNavMeshRecord, which guarantees at least one tile and checked headers.
// On false the layer may be half built, and the caller is to discard it.
bool LoadLayer(const NavMeshLayerView& view, Layer& layer)
{
    layer.radius = view.radius;
    dtMeshHeader first;
    std::memcpy(&first, view.tiles[0].data, sizeof first);
    dtNavMeshParams params{};
    std::memcpy(params.orig, first.bmin, sizeof params.orig);
    // The first tile sets the origin and cell size of Detour's tile grid, in its horizontal x and
    // z. The lower limit keeps a flat tile from giving a zero size, by which Detour divides.
    params.tileWidth = std::max(first.bmax[0] - first.bmin[0], 1e-3f);
    params.tileHeight = std::max(first.bmax[2] - first.bmin[2], 1e-3f);
    params.maxTiles = int(view.tiles.size());
    // Detour sizes the polygon bits of its references from this number, so it has to cover the
    // largest tile.
    int maxPolys = 1;
    for (const NavMeshTileView& tile : view.tiles)
    {
        dtMeshHeader h;
        std::memcpy(&h, tile.data, sizeof h);
        maxPolys = std::max(maxPolys, h.polyCount);
    }
    params.maxPolys = maxPolys;
    layer.mesh.reset(dtAllocNavMesh());
    if (!layer.mesh || dtStatusFailed(layer.mesh->init(&params)))
        return false;
    for (const NavMeshTileView& tile : view.tiles)
    {
        // Detour keeps and frees its own copy, made through the kit's heap.
        auto* copy = static_cast<unsigned char*>(dtAlloc(tile.size, DT_ALLOC_PERM));
        if (!copy)
            return false;
        std::memcpy(copy, tile.data, tile.size);
        // With DT_TILE_FREE_DATA the mesh owns the copy once addTile succeeds; after a failure it
        // is still ours, hence the dtFree.
        if (dtStatusFailed(layer.mesh->addTile(copy, int(tile.size), DT_TILE_FREE_DATA, 0, nullptr)))
        {
            dtFree(copy);
            return false;
        }
    }
    layer.query.reset(dtAllocNavMeshQuery());
    if (!layer.query || dtStatusFailed(layer.query->init(layer.mesh.get(), 2048)))
        return false;
    // Has to wait until all tiles are in, since links across tile borders are made as neighbours
    // are added.
    LabelRegions(layer);
    return true;
}

float Distance(const float a[3], const float b[3])
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// Returns false and leaves the running system alone when there is one already; the call is logged
// either way. The allocator hooks stay installed after SystemDestroy and then draw on the C heap.
bool SystemCreate(const SystemSpec& spec, Allocator* allocator)
{
    Lock lock(gMutex);
    Log("SystemCreate(" + std::to_string(spec.m_scale) + ", " + std::to_string(spec.m_workers) + ", " +
        (spec.m_async ? "true" : "false") + ")");
    if (gSystem)
        return false;
    gSystem = std::make_unique<System>();
    gSystem->spec = spec;
    gSystem->allocator = allocator;
    gAllocator = allocator;
    dtAllocSetCustom(DetourAlloc, HookFree);
    rcAllocSetCustom(RecastAlloc, HookFree);
    return true;
}

void SystemRegisterModule(Module module)
{
    Lock lock(gMutex);
    // Indexed by the enum's value, so the names must keep the enum's order.
    static const char* const kNames[] = {"Planner", "Mover", "Constraint"};
    Log(std::string("RegisterModule(") + kNames[int(module)] + ")");
}

void SystemInitComplete()
{
    Lock lock(gMutex);
    Log("InitComplete");
}

void SystemRegisterProbe(RayCastProbe* probe)
{
    Lock lock(gMutex);
    Log("RegisterProbe");
    if (gSystem)
        gSystem->probe = probe;
}

void SystemFinalSetup()
{
    Lock lock(gMutex);
    Log("FinalSetup");
}

void EnableConstraintSolver(bool enable)
{
    Lock lock(gMutex);
    Log(std::string("EnableConstraintSolver(") + (enable ? "true" : "false") + ")");
    if (gSystem)
        gSystem->constraintSolver = enable;
}

// Only logs the call; movers advance in SimulateSpace.
void SystemSimulate(float seconds)
{
    Lock lock(gMutex);
    Log("Simulate(" + std::to_string(seconds) + ")");
}

void SystemShutdown()
{
    Lock lock(gMutex);
    Log("Shutdown");
}

void SystemDestroy()
{
    Lock lock(gMutex);
    Log("SystemDestroy");
    if (!gSystem)
        return;
    // Frees the Detour blocks of all spaces, each through the allocator noted in its header, so
    // the allocator given to SystemCreate must still be alive at this point.
    gSystem->spaces.clear();
    gSystem.reset();
    // Blocks already made keep the allocator they came from; later ones use the C heap.
    gAllocator = nullptr;
}

bool SystemExists()
{
    Lock lock(gMutex);
    return gSystem != nullptr;
}

// Fixed at 1, whatever m_scale was given to SystemCreate.
float SystemScale()
{
    return 1.0f;
}

RayCastProbe* SystemProbe()
{
    Lock lock(gMutex);
    return gSystem ? gSystem->probe : nullptr;
}

std::vector<std::string> CallLog()
{
    Lock lock(gMutex);
    // Returns a copy, so the caller can read it after the lock is gone while other calls go on
    // logging.
    return gLog;
}

void ClearCallLog()
{
    Lock lock(gMutex);
    gLog.clear();
}

// Returns an empty handle when there is no system. The new space has no layers until AddResource
// succeeds.
SpaceHandle CreateSpace()
{
    Lock lock(gMutex);
    Log("CreateSpace");
    if (!gSystem)
        return {};
    const uint32_t id = gSystem->nextSpace++;
    gSystem->spaces[id] = std::make_unique<Space>();
    gSystem->spaces[id]->id = id;
    return {id};
}

void DestroySpace(SpaceHandle space)
{
    Lock lock(gMutex);
    Log("DestroySpace");
    if (gSystem)
        gSystem->spaces.erase(space.id);
}

// A space takes one record at a time and refuses a second until RemoveResource is called. The
// reason for a refused record or tile goes to the log.
bool AddResource(SpaceHandle handle, const void* image, size_t size)
{
    Lock lock(gMutex);
    Log("AddResource");
    Space* space = FindSpace(handle.id);
    if (!space || space->image)
        return false;
    std::vector<NavMeshLayerView> views;
    std::string error;
    if (!ReadNavMeshRecord(image, size, views, error))
    {
        Log("AddResource refused: " + error);
        return false;
    }
    // Layers are built aside and moved in only once all of them have loaded, so a failure halfway
    // leaves the space as it was.
    std::vector<Layer> layers(views.size());
    for (size_t i = 0; i < views.size(); ++i)
        if (!LoadLayer(views[i], layers[i]))
        {
            Log("AddResource refused: Detour rejected a tile");
            return false;
        }
    space->layers = std::move(layers);
    space->image = image;
    return true;
}

// Does nothing unless image is the pointer that was added. Links go with the layers because their
// ends hold polygon references into the old meshes; obstacles and movers stay.
void RemoveResource(SpaceHandle handle, const void* image)
{
    Lock lock(gMutex);
    Log("RemoveResource");
    Space* space = FindSpace(handle.id);
    if (!space || !image || space->image != image)
        return;
    space->layers.clear();
    space->links.clear();
    space->image = nullptr;
}

bool SpaceHasData(SpaceHandle handle)
{
    Lock lock(gMutex);
    Space* space = FindSpace(handle.id);
    return space && space->image;
}

int32_t SpaceLayerCount(SpaceHandle handle)
{
    Lock lock(gMutex);
    Space* space = FindSpace(handle.id);
    return space ? int32_t(space->layers.size()) : 0;
}

float SpaceLayerRadius(SpaceHandle handle, int32_t layer)
{
    Lock lock(gMutex);
    Space* space = FindSpace(handle.id);
    if (!space || layer < 0 || size_t(layer) >= space->layers.size())
        return 0.0f;
    return space->layers[size_t(layer)].radius;
}

// Finds the polygon nearest to a point in the game's frame. An unknown layer, a coordinate that is
// not finite, or nothing within reach gives an empty handle.
AreaHandle GetClosestArea(SpaceHandle handle, const float point[3], int32_t layerIndex, const PathSpec& spec)
{
    Lock lock(gMutex);
    AreaHandle area{handle.id, layerIndex, 0};
    Layer* layer = FindLayer(area);
    if (!layer || !std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2]))
        return {};
    // Half sizes of the search box: m_maxSearchDist sideways, or 5 when that is not positive, and
    // a fixed 10 up and down, which is Detour's y.
    const float reach = spec.m_maxSearchDist > 0.0f ? spec.m_maxSearchDist : 5.0f;
    const float extents[3] = {reach, 10.0f, reach};
    float p[3], nearest[3];
    ToDetour(point, p);
    const dtQueryFilter filter = MakeFilter(spec);
    dtPolyRef ref = 0;
    if (dtStatusFailed(layer->query->findNearestPoly(p, extents, &filter, &ref, nearest)))
        return {};
    area.poly = ref;
    // Detour also reports success when the box holds no polygon, and then leaves the reference 0.
    return ref ? area : AreaHandle{};
}

bool AreaClosestPoint(const AreaHandle& area, const float point[3], float out[3])
{
    Lock lock(gMutex);
    Layer* layer = FindLayer(area);
    if (!layer || !area.IsValid())
        return false;
    float p[3], q[3];
    ToDetour(point, p);
    // A point beyond the polygon's edges is moved to its boundary; out is written only on success.
    if (dtStatusFailed(layer->query->closestPointOnPoly(area.poly, p, q, nullptr)))
        return false;
    ToGame(q, out);
    return true;
}

namespace {

// The polygon of a valid area on its layer, or null.
const dtPoly* AreaPoly(const AreaHandle& area, const dtMeshTile** tile)
{
    Layer* layer = FindLayer(area);
    if (!layer || !area.IsValid())
        return nullptr;
    const dtPoly* poly = nullptr;
    // This Detour call validates the reference before using it, so one that does not fit the mesh
    // ends in null and not in a stray read.
    if (dtStatusFailed(layer->mesh->getTileAndPolyByRef(area.poly, tile, &poly)))
        return nullptr;
    return poly;
}

} // namespace

uint32_t AreaFlags(const AreaHandle& area)
{
    Lock lock(gMutex);
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = AreaPoly(area, &tile);
    return poly ? poly->flags : 0u;
}

// Detour keeps 16 flag bits, so higher ones are cut off: 0x10001 stores 1. Storing 0 closes the
// polygon to queries that use MakeFilter, while the region labels stay as they are.
bool SetAreaFlags(const AreaHandle& area, uint32_t flags)
{
    Lock lock(gMutex);
    Layer* layer = FindLayer(area);
    return layer && area.IsValid() && dtStatusSucceed(layer->mesh->setPolyFlags(area.poly, uint16_t(flags)));
}

int32_t AreaCornerCount(const AreaHandle& area)
{
    Lock lock(gMutex);
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = AreaPoly(area, &tile);
    return poly ? int32_t(poly->vertCount) : 0;
}

bool AreaCorner(const AreaHandle& area, int32_t i, float out[3])
{
    Lock lock(gMutex);
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = AreaPoly(area, &tile);
    if (!poly || i < 0 || i >= int32_t(poly->vertCount))
        return false;
    // Polygon corners are indices into the tile's shared vertex array, three floats apiece.
    ToGame(&tile->verts[poly->verts[i] * 3], out);
    return true;
}

// The mean of the corners; Detour's polygons are convex, so it falls within the outline.
bool AreaCentre(const AreaHandle& area, float out[3])
{
    Lock lock(gMutex);
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = AreaPoly(area, &tile);
    if (!poly || poly->vertCount == 0)
        return false;
    float sum[3] = {0, 0, 0};
    for (uint32_t v = 0; v < poly->vertCount; ++v)
        for (int k = 0; k < 3; ++k)
            sum[k] += tile->verts[poly->verts[v] * 3 + k];
    for (float& c : sum)
        c /= float(poly->vertCount);
    ToGame(sum, out);
    return true;
}

// Spreads from the start polygon through its neighbours while they touch the circle, so nearby
// polygons without a connection to the start are left out. The out array must have room for max
// handles; bad input gives 0. The negated radius test refuses NaN too.
int32_t FindConnectedAreas(const AreaHandle& start, const float centre[3], float radius, int32_t max, AreaHandle* out)
{
    Lock lock(gMutex);
    Layer* layer = FindLayer(start);
    if (!layer || !start.IsValid() || !out || max <= 0 || !(radius > 0.0f) || !std::isfinite(radius) ||
        !std::isfinite(centre[0]) || !std::isfinite(centre[1]) || !std::isfinite(centre[2]))
        return 0;
    float c[3];
    ToDetour(centre, c);
    const dtQueryFilter filter = MakeFilter(PathSpec{});
    std::vector<dtPolyRef> refs(static_cast<size_t>(max));
    int count = 0;
    // Detour stops adding once its array is full and reports it; what it holds stays good.
    layer->query->findPolysAroundCircle(static_cast<dtPolyRef>(start.poly), c, radius, &filter, refs.data(), nullptr,
                                        nullptr, &count, max);
    for (int i = 0; i < count; ++i)
        out[i] = AreaHandle{start.space, start.layer, refs[size_t(i)]};
    return count;
}

// Casts a ray along the walkable surface and reports where it ends and whether a wall stopped it.
// The direction need not be of unit length: (0, 2, 0) with distance 3 goes 3 units along Y.
// Unusable input returns the start point with no collision recorded here.
ProbeResult NavProbe(const AreaHandle& area, const float start[3], const float direction[3], float distance,
                     const PathSpec& spec)
{
    Lock lock(gMutex);
    Log("NavProbe");
    ProbeResult result;
    std::memcpy(result.end, start, sizeof result.end);
    Layer* layer = FindLayer(area);
    const float len = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    if (!layer || !area.IsValid() || !(len > 0.0f) || !std::isfinite(distance) || !(distance > 0.0f))
        return result;
    float goal[3];
    for (int i = 0; i < 3; ++i)
        goal[i] = start[i] + direction[i] / len * distance;
    float s[3], e[3], from[3];
    ToDetour(start, s);
    ToDetour(goal, e);
    const dtQueryFilter filter = MakeFilter(spec);
    // Detour expects the ray to begin inside the given polygon, so the start is moved onto it
    // first.
    if (dtStatusFailed(layer->query->closestPointOnPoly(area.poly, s, from, nullptr)))
        return result;
    float t = 0.0f, normal[3];
    dtPolyRef visited[256];
    int visitedCount = 0;
    if (dtStatusFailed(layer->query->raycast(area.poly, from, e, &filter, &t, normal, visited, &visitedCount, 256)))
        return result;
    float hit[3];
    // Detour gives FLT_MAX when the ray reaches its end freely, and otherwise the fraction covered
    // before the wall. A t of 0.25 on a 4-unit ray puts the hit 1 unit along.
    if (t == FLT_MAX)
        t = 1.0f;
    else
        result.collided = 1;
    for (int i = 0; i < 3; ++i)
        hit[i] = from[i] + (e[i] - from[i]) * t;
    // The ray is cast in the horizontal plane, so the interpolated height can leave the ground.
    // The last polygon visited supplies the real height; if that fails, the interpolated one
    // stays.
    if (visitedCount > 0)
    {
        float h = hit[1];
        if (dtStatusSucceed(layer->query->getPolyHeight(visited[visitedCount - 1], hit, &h)))
            hit[1] = h;
    }
    ToGame(hit, result.end);
    return result;
}

bool IsAreaReachableFromAreaWith(const AreaHandle& from, const AreaHandle& to, uint32_t linkUsageFlags);

bool IsAreaReachableFromArea(const AreaHandle& from, const AreaHandle& to)
{
    // With all bits set, a link counts as soon as its usage flags are not 0.
    return IsAreaReachableFromAreaWith(from, to, 0xFFFFFFFFu);
}

namespace {

// A walk inside one region, as Detour finds it.
PolylinePath DirectPath(Layer& layer, dtPolyRef a, const float s[3], dtPolyRef b, const float e[3],
                        const dtQueryFilter& filter)
{
    PolylinePath path;
    constexpr int kMax = 512;
    dtPolyRef polys[kMax];
    int count = 0;
    // When the goal cannot be reached, findPath still succeeds with a corridor to the nearest
    // polygon it found. Comparing the last polygon with b turns such partial answers into
    // failures.
    if (dtStatusFailed(layer.query->findPath(a, b, s, e, &filter, polys, &count, kMax)) || count == 0 ||
        polys[count - 1] != b)
        return path;
    // Both ends are moved onto their polygons before the corridor is pulled straight, since the
    // given points may lie beside or above the mesh.
    float sc[3], ec[3];
    layer.query->closestPointOnPoly(a, s, sc, nullptr);
    layer.query->closestPointOnPoly(b, e, ec, nullptr);
    float corners[kMax * 3];
    unsigned char flags[kMax];
    dtPolyRef refs[kMax];
    int n = 0;
    if (dtStatusFailed(layer.query->findStraightPath(sc, ec, polys, count, corners, flags, refs, &n, kMax)) || n < 1)
        return path;
    path.valid = true;
    // Joins corners pairwise, so n corners give n - 1 stretches. A single corner makes a valid
    // path of length 0 without elements.
    for (int i = 0; i + 1 < n; ++i)
    {
        PathElement element;
        // Kind 1 marks a stretch that starts on an off-mesh connection and is crossed, not walked;
        // kind 0 is a walk.
        element.kind = (flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) ? 1 : 0;
        ToGame(&corners[i * 3], element.start);
        ToGame(&corners[(i + 1) * 3], element.end);
        path.length += Distance(element.start, element.end);
        path.elements.push_back(element);
    }
    return path;
}

// Real ids count up from 0, so 0xFFFFFFFF can stand for a polygon without a region.
uint32_t RegionOf(const Layer& layer, dtPolyRef poly)
{
    auto it = layer.region.find(poly);
    return it == layer.region.end() ? 0xFFFFFFFFu : it->second;
}

// One usable crossing of a link: from its entry polygon to its exit polygon.
struct Crossing
{
    dtPolyRef from, to;
    // These point into the ends stored in the space's links, so a crossing is valid only while
    // that list does not change.
    const float* pf;
    const float* pt;
    float cost;
};

// Turns links into one-way crossings, two for a bidirectional link. A link that did not snap on
// this layer or shares no usage bit is left out. The cost is length times penaltyMult, so 4 units
// at 2.5 cost 10. The layer index must be valid here.
std::vector<Crossing> Crossings(const Space& space, int32_t layerIndex, uint32_t usage)
{
    std::vector<Crossing> out;
    for (const Link& link : space.links)
    {
        const LinkEnds& e = link.ends[size_t(layerIndex)];
        if (!e.a || !e.b || !(link.data.linkUsageFlags & usage))
            continue;
        const float cost = Distance(e.pa, e.pb) * link.data.penaltyMult;
        out.push_back({e.a, e.b, e.pa, e.pb, cost});
        if (link.data.bidirectional)
            out.push_back({e.b, e.a, e.pb, e.pa, cost});
    }
    return out;
}

// Searches from region to region, with crossings as the steps between them. A region is marked as
// seen when it is queued, so loops of links end. Obstacles and polygon flags are not looked at, so
// true does not promise that CreatePolylinePath finds a path.
bool Reachable(const Space& space, int32_t layerIndex, dtPolyRef from, dtPolyRef to, uint32_t usage)
{
    const Layer& layer = space.layers[size_t(layerIndex)];
    const uint32_t start = RegionOf(layer, from), goal = RegionOf(layer, to);
    if (start == 0xFFFFFFFFu || goal == 0xFFFFFFFFu)
        return false;
    const std::vector<Crossing> crossings = Crossings(space, layerIndex, usage);
    std::vector<uint32_t> open = {start};
    std::vector<uint32_t> seen = {start};
    while (!open.empty())
    {
        const uint32_t r = open.back();
        open.pop_back();
        if (r == goal)
            return true;
        for (const Crossing& c : crossings)
        {
            const uint32_t next = RegionOf(layer, c.to);
            if (RegionOf(layer, c.from) == r && std::find(seen.begin(), seen.end(), next) == seen.end())
            {
                seen.push_back(next);
                open.push_back(next);
            }
        }
    }
    return false;
}

} // namespace

bool IsAreaReachableFromAreaWith(const AreaHandle& from, const AreaHandle& to, uint32_t linkUsageFlags)
{
    Lock lock(gMutex);
    if (!from.IsValid() || !to.IsValid() || from.space != to.space || from.layer != to.layer)
        return false;
    Space* space = FindSpace(from.space);
    // A layer can only be found in an existing space, so this test also covers the dereference of
    // space below.
    if (!FindLayer(from))
        return false;
    return Reachable(*space, from.layer, from.poly, to.poly, linkUsageFlags);
}

namespace {

// True when a walked stretch of the path passes through an obstacle that blocks the request
// (its blockage flags share a bit with the request's and it affects the layer); checked every
// quarter unit along each stretch.
bool CrossesBlockingObstacle(const Space& space, int32_t layer, const PolylinePath& path, uint32_t blockageFlags)
{
    for (const Obstacle& o : space.obstacles)
    {
        // affectedLayers has 32 bits, so for a layer outside 0 to 31 the mask is not asked and the
        // obstacle counts.
        if (!(o.data.blockageFlags & blockageFlags) ||
            (layer >= 0 && layer < 32 && !(o.data.affectedLayers & (1u << layer))))
            continue;
        const float c = std::cos(o.heading), sn = std::sin(o.heading);
        for (const PathElement& e : path.elements)
        {
            // Link crossings are not walked, so obstacles do not block them.
            if (e.kind != 0)
                continue;
            const float length = Distance(e.start, e.end);
            // A stretch of 1 unit gets 4 steps and 5 samples. The minimum of one keeps a stretch
            // of zero length from dividing by zero and still samples it.
            const int steps = std::max(1, int(std::ceil(length / 0.25f)));
            for (int i = 0; i <= steps; ++i)
            {
                const float t = float(i) / float(steps);
                float p[3];
                for (int k = 0; k < 3; ++k)
                    p[k] = e.start[k] + (e.end[k] - e.start[k]) * t;
                const float dx = p[0] - o.centre[0], dy = p[1] - o.centre[1];
                // The offset is turned into the box's own axes, so each one compares with a half
                // size; height gets 2 units of slack. No mover radius is added, unlike in
                // InsideObstacle.
                if (std::fabs(c * dx + sn * dy) <= o.half[0] && std::fabs(-sn * dx + c * dy) <= o.half[1] &&
                    std::fabs(p[2] - o.centre[2]) <= o.half[2] + 2.0f)
                    return true;
            }
        }
    }
    return false;
}

} // namespace

// Finds the cheapest route by Dijkstra's algorithm over a small graph of the start, the goal and
// the link ends, with Detour supplying the walks between them. Without a usable link it comes down
// to one walk. Areas on different spaces or layers, or no route at all, give an invalid path.
PolylinePath CreatePolylinePath(const AreaHandle& fromArea, const float from[3], const AreaHandle& toArea,
                                const float to[3], const PathSpec& spec)
{
    Lock lock(gMutex);
    if (!fromArea.IsValid() || !toArea.IsValid() || fromArea.space != toArea.space || fromArea.layer != toArea.layer)
        return {};
    Layer* layer = FindLayer(fromArea);
    if (!layer)
        return {};
    const Space& space = *FindSpace(fromArea.space);
    const dtQueryFilter filter = MakeFilter(spec);
    float s[3], e[3];
    ToDetour(from, s);
    ToDetour(to, e);
    const std::vector<Crossing> crossings = Crossings(space, fromArea.layer, spec.m_linkUsageFlags);
    // An obstacle discards a finished walk and does not bend it, so a way round a blocked walk can
    // only come from links.
    auto unblocked = [&](PolylinePath p) {
        return p.valid && CrossesBlockingObstacle(space, fromArea.layer, p, spec.m_obstacleBlockageFlags) ? PolylinePath{}
                                                                                                     : p;
    };
    if (crossings.empty())
        return unblocked(DirectPath(*layer, fromArea.poly, s, toArea.poly, e, filter));

    // Nodes: 0 the start, 1 the goal, then each crossing's entry (2 + 2i) and exit (3 + 2i).
    // Walks join nodes of one region; a crossing joins its entry to its exit.
    const size_t n = 2 + 2 * crossings.size();
    // From node 2 on, even nodes are entries and odd ones exits. Crossing 1 has nodes 4 and 5, and
    // (5 - 2) / 2 = 1 finds it again.
    auto poly = [&](size_t i) {
        return i == 0 ? fromArea.poly : i == 1 ? toArea.poly : (i % 2 == 0 ? crossings[(i - 2) / 2].from
                                                                             : crossings[(i - 2) / 2].to);
    };
    auto point = [&](size_t i) -> const float* {
        return i == 0 ? s : i == 1 ? e : (i % 2 == 0 ? crossings[(i - 2) / 2].pf : crossings[(i - 2) / 2].pt);
    };
    std::map<std::pair<size_t, size_t>, PolylinePath> walks;
    // Walks are cached by ordered pair, because each costs several Detour queries and the chosen
    // ones are needed again when the path is put together. Later inserts into a std::map leave its
    // elements in place, so the returned reference stays good. Nodes in different regions get an
    // invalid walk without asking Detour.
    auto walk = [&](size_t a, size_t b) -> const PolylinePath& {
        auto it = walks.find({a, b});
        if (it == walks.end())
        {
            PolylinePath p;
            if (RegionOf(*layer, poly(a)) == RegionOf(*layer, poly(b)))
                p = unblocked(DirectPath(*layer, poly(a), point(a), poly(b), point(b), filter));
            it = walks.emplace(std::make_pair(a, b), std::move(p)).first;
        }
        return it->second;
    };
    std::vector<float> cost(n, FLT_MAX);
    std::vector<size_t> previous(n, SIZE_MAX);
    std::vector<bool> done(n, false);
    cost[0] = 0;
    for (;;)
    {
        // Picks the cheapest open node by a plain scan. The loop ends when nothing more can be
        // reached or when the goal itself is cheapest, as its cost can then drop no further while
        // costs are not negative.
        size_t u = SIZE_MAX;
        for (size_t i = 0; i < n; ++i)
            if (!done[i] && cost[i] < FLT_MAX && (u == SIZE_MAX || cost[i] < cost[u]))
                u = i;
        if (u == SIZE_MAX || u == 1)
            break;
        done[u] = true;
        // From the start or an exit: walk to the goal or to an entry. From an entry: cross.
        const bool entry = u >= 2 && u % 2 == 0;
        // An entry leads only to its own exit, node u + 1; no walks start from it.
        if (entry)
        {
            const float c = cost[u] + crossings[(u - 2) / 2].cost;
            if (c < cost[u + 1])
                cost[u + 1] = c, previous[u + 1] = u;
            continue;
        }
        // Runs over 1, 2, 4, 6 and so on: the goal and the entries. Exits are left out since only
        // a crossing leads to them.
        for (size_t v = 1; v < n; v += (v == 1 ? 1 : 2))
        {
            if (done[v])
                continue;
            const PolylinePath& w = walk(u, v);
            if (w.valid && cost[u] + w.length < cost[v])
                cost[v] = cost[u] + w.length, previous[v] = u;
        }
    }
    PolylinePath path;
    if (cost[1] == FLT_MAX)
        return path;
    std::vector<size_t> chain;
    // Goes back from the goal until the start, whose previous is SIZE_MAX, and so builds the chain
    // in travelling order.
    for (size_t i = 1; i != SIZE_MAX; i = previous[i])
        chain.insert(chain.begin(), i);
    path.valid = true;
    for (size_t k = 0; k + 1 < chain.size(); ++k)
    {
        const size_t a = chain[k], b = chain[k + 1];
        // An entry followed by its own exit is the crossing itself; other pairs are walks already
        // in the cache.
        if (a >= 2 && a % 2 == 0 && b == a + 1)
        {
            PathElement link;
            link.kind = 1;
            ToGame(point(a), link.start);
            ToGame(point(b), link.end);
            // Adds the plain length without penaltyMult: the penalty steers the choice of route
            // but is no part of the distance.
            path.length += Distance(link.start, link.end);
            path.elements.push_back(link);
            continue;
        }
        const PolylinePath& w = walk(a, b);
        path.length += w.length;
        path.elements.insert(path.elements.end(), w.elements.begin(), w.elements.end());
    }
    return path;
}

// Snaps both ends onto the mesh of each layer in layerMask and keeps the link if at least one
// layer took both. Needs loaded data, since the ends are stored as polygon references. Otherwise
// the handle is empty.
LinkHandle CreateLink(SpaceHandle handle, const float start[3], const float end[3], const LinkData& data)
{
    Lock lock(gMutex);
    Log("CreateLink");
    Space* space = FindSpace(handle.id);
    if (!space || !space->image)
        return {};
    Link link;
    link.data = data;
    // One entry per layer, used or not, because Crossings indexes this list by layer.
    link.ends.resize(space->layers.size());
    bool any = false;
    const float reach = data.maxSnapDist > 0.0f ? data.maxSnapDist : 1.0f;
    const float extents[3] = {reach, reach, reach};
    float s[3], e[3];
    ToDetour(start, s);
    ToDetour(end, e);
    dtQueryFilter filter;
    for (size_t i = 0; i < space->layers.size() && i < 32; ++i)
    {
        if (!(data.layerMask & (1u << i)))
            continue;
        LinkEnds& ends = link.ends[i];
        Layer& layer = space->layers[i];
        // If either end finds no polygon, both are cleared, so that Crossings does not see half a
        // link on this layer.
        if (dtStatusFailed(layer.query->findNearestPoly(s, extents, &filter, &ends.a, ends.pa)) ||
            dtStatusFailed(layer.query->findNearestPoly(e, extents, &filter, &ends.b, ends.pb)) || !ends.a || !ends.b)
        {
            ends = {};
            continue;
        }
        any = true;
    }
    if (!any)
        return {};
    link.id = gSystem->nextLink++;
    space->links.push_back(link);
    return {link.id};
}

// The handle carries no space, so all spaces are searched for the id; an unknown one changes
// nothing.
void DestroyLink(LinkHandle handle)
{
    Lock lock(gMutex);
    Log("DestroyLink");
    if (!gSystem)
        return;
    for (auto& [id, space] : gSystem->spaces)
    {
        (void)id;
        auto& links = space->links;
        links.erase(std::remove_if(links.begin(), links.end(), [&](const Link& l) { return l.id == handle.id; }),
                    links.end());
    }
}

int32_t SpaceLinkCount(SpaceHandle handle)
{
    Lock lock(gMutex);
    Space* space = FindSpace(handle.id);
    return space ? int32_t(space->links.size()) : 0;
}

namespace {

// Sine and cosine of 45 degrees, for the fixed quarter turn between a heading and a kit rotation.
constexpr float kHalfRoot2 = 0.70710677f;

// Writes owner only when the mover is found. The pointer stays good while other movers come and
// go, since the map does not move its elements.
Mover* FindMover(uint32_t id, Space** owner = nullptr)
{
    if (!gSystem)
        return nullptr;
    for (auto& [sid, space] : gSystem->spaces)
    {
        (void)sid;
        auto it = space->movers.find(id);
        if (it != space->movers.end())
        {
            if (owner)
                *owner = space.get();
            return &it->second;
        }
    }
    return nullptr;
}

// True when the point lies inside the obstacle's box grown by radius (sideways) and spans its
// height.
bool InsideObstacle(const Obstacle& o, const float p[3], float radius)
{
    const float dx = p[0] - o.centre[0], dy = p[1] - o.centre[1];
    const float c = std::cos(o.heading), s = std::sin(o.heading);
    // Turns the offset back by the heading: with a quarter turn, an offset of (0, 3) becomes lx =
    // 3, ly = 0 and is measured against half[0].
    const float lx = c * dx + s * dy, ly = -s * dx + c * dy;
    return std::fabs(lx) <= o.half[0] + radius && std::fabs(ly) <= o.half[1] + radius &&
           std::fabs(p[2] - o.centre[2]) <= o.half[2] + 2.0f;
}

// Tests a single point, with the obstacle grown by the mover's radius. The obstacle must share a
// blockage bit with the mover; a plan layer outside 0 to 31 skips the layer mask.
bool Blocked(const Space& space, const Mover& m, const float p[3])
{
    for (const Obstacle& o : space.obstacles)
        if ((o.data.blockageFlags & m.tune.m_obstacleBlockageFlags) &&
            (m.tune.m_planLayer < 0 || m.tune.m_planLayer >= 32 ||
             (o.data.affectedLayers & (1u << m.tune.m_planLayer))) &&
            InsideObstacle(o, p, m.tune.RadiusData.m_radius))
            return true;
    return false;
}

// Measured along the corners and not straight to the goal: from (0, 0, 0) over (3, 0, 0) to (3, 4,
// 0) gives 7. Without corners it is 0.
float RemainingLength(const Mover& m)
{
    float total = 0.0f;
    const float* from = m.position;
    for (const auto& p : m.points)
    {
        total += Distance(from, p.data());
        from = p.data();
    }
    return total;
}

// Keeps order, goal and corners, so a mover halted by freezing sets off again from rest once it is
// released.
void Halt(Mover& m)
{
    m.speed = 0.0f;
    std::memset(m.velocity, 0, sizeof m.velocity);
}

// Ends an order where the mover stands: it has reached that goal.
void SettleHere(Mover& m)
{
    Halt(m);
    m.order = 0;
    m.hasGoal = false;
    m.reached = true;
    m.points.clear();
    // Makes MoverGetGoal report the place where the mover ended up and not the goal it gave up.
    std::memcpy(m.goal, m.position, sizeof m.goal);
}

AreaHandle AreaOf(const Space& space, const Mover& m)
{
    if (!space.image)
        return {};
    return GetClosestArea({space.id}, m.position, m.tune.m_planLayer, PathSpec{});
}

// The corridor to the goal on the mover's layer with its link usage, round the obstacles that
// block it when it can, else through them; false when there is none.
bool PlanPath(Space& space, Mover& m, const float goal[3])
{
    // Emptied first, so a failed plan leaves no old corners to follow.
    m.points.clear();
    const AreaHandle from = AreaOf(space, m);
    AreaHandle to = from;
    to.poly = 0;
    // The goal is looked up only when the mover itself stands near the mesh; without a start area
    // CreatePolylinePath refuses the request.
    if (from.IsValid())
        to = GetClosestArea({space.id}, goal, m.tune.m_planLayer, PathSpec{});
    PathSpec request;
    request.m_linkUsageFlags = m.tune.m_linkUsageFlags;
    request.m_obstacleBlockageFlags = m.tune.m_obstacleBlockageFlags;
    PolylinePath path = CreatePolylinePath(from, m.position, to, goal, request);
    if (!path.valid)
    {
        // No way round the obstacles: the mover goes as far as they let it and waits there.
        request.m_obstacleBlockageFlags = 0;
        path = CreatePolylinePath(from, m.position, to, goal, request);
    }
    if (!path.valid)
        return false;
    // The end of each element is enough, as the mover starts from where it stands. Crossings turn
    // into ordinary corners, so a mover goes straight over a link at its normal pace.
    for (const PathElement& e : path.elements)
        m.points.push_back({e.end[0], e.end[1], e.end[2]});
    return true;
}

// Where a step from the mover's position to next may end on the mesh: next with the mesh's
// height; false off the mesh.
bool OnMesh(const Space& space, const Mover& m, float next[3])
{
    // A point counts as on the mesh when its closest point there is at most 0.001 away
    // horizontally. A difference in height is accepted and corrected, and next is changed only on
    // success.
    const AreaHandle area = GetClosestArea({space.id}, next, m.tune.m_planLayer, PathSpec{});
    float snapped[3];
    if (!area.IsValid() || !AreaClosestPoint(area, next, snapped) ||
        std::hypot(snapped[0] - next[0], snapped[1] - next[1]) > 1e-3f)
        return false;
    next[2] = snapped[2];
    return true;
}

// Moves along a fixed direction without a path. The speed grows by the cruise acceleration and is
// capped at directionSpeed * speedX, so a lower cap takes hold at once. From rest, an acceleration
// of 2 over 0.1 s gives speed 0.2 and a step of 0.02.
void StepInDirection(Space& space, Mover& m, float dt)
{
    const float top = std::max(m.directionSpeed * m.speedX, 0.0f);
    m.speed = std::min(m.speed + std::max(m.tune.m_cruiseAcc, 1e-3f) * dt, top);
    float next[3];
    for (int i = 0; i < 3; ++i)
        next[i] = m.position[i] + m.direction[i] * m.speed * dt;
    // A refused step leaves the position alone. With stopWhenBlocked the mover starts again from
    // rest; without it the speed is kept and the next step tries again.
    if (!OnMesh(space, m, next) || Blocked(space, m, next))
    {
        if (m.stopWhenBlocked)
            Halt(m);
        return;
    }
    for (int i = 0; i < 3; ++i)
        m.velocity[i] = (next[i] - m.position[i]) / dt;
    std::memcpy(m.position, next, sizeof next);
    if (m.orientMode == 0)
        m.heading = std::atan2(-m.direction[0], m.direction[1]);
    m.progressing = m.speed > 0.0f;
}

// Slows down along the last horizontal velocity: speed 1 with a braking rate of 4 over 0.1 s drops
// to 0.6 and moves 0.06. The order ends in SettleHere when the speed is used up, the mesh ends or
// an obstacle is in the way.
void StepBraking(Space& space, Mover& m, float dt)
{
    m.speed = std::max(m.speed - std::max(m.tune.m_startStopAcc, 1e-3f) * dt, 0.0f);
    const float along = std::hypot(m.velocity[0], m.velocity[1]);
    if (m.speed <= 0.0f || along <= 0.0f)
        return SettleHere(m);
    float next[3] = {m.position[0] + m.velocity[0] / along * m.speed * dt,
                     m.position[1] + m.velocity[1] / along * m.speed * dt, m.position[2]};
    if (!OnMesh(space, m, next) || Blocked(space, m, next))
        return SettleHere(m);
    for (int i = 0; i < 3; ++i)
        m.velocity[i] = (next[i] - m.position[i]) / dt;
    std::memcpy(m.position, next, sizeof next);
    m.progressing = true;
}

// Precedence runs from puppet to frozen to the order. Orders 1 and 3 have their own step routines;
// order 2 plans a new path and then shares the path code below with order 0.
void StepMover(Space& space, Mover& m, float dt)
{
    m.progressing = false;
    if (m.puppet)
        return;
    if (m.frozen)
        return Halt(m);
    if (m.order == 1)
        return StepInDirection(space, m, dt);
    if (m.order == 3)
        return StepBraking(space, m, dt);
    if (m.order == 2)
    {
        auto target = space.movers.find(m.followTarget);
        if (target == space.movers.end())
            return SettleHere(m);
        // The target may have moved, so the path is planned anew in each step, and reached is
        // cleared so that a follower that had caught up sets off again.
        std::memcpy(m.goal, target->second.position, sizeof m.goal);
        m.reached = false;
        m.hasGoal = PlanPath(space, m, m.goal);
    }
    if (!m.hasGoal || m.reached)
        return Halt(m);
    const float remaining = RemainingLength(m);
    const float stopAt = std::max(m.spec.m_desiredStopDist, 0.0f);
    // The goal counts as reached at the wanted stopping distance measured along the path, not at
    // the goal point itself.
    if (remaining <= stopAt + 1e-3f)
    {
        m.reached = true;
        m.speed = 0.0f;
        std::memset(m.velocity, 0, sizeof m.velocity);
        if (m.spec.m_orientAtGoalEnable)
            m.heading = std::atan2(-m.spec.m_orientAtGoalDir[0], m.spec.m_orientAtGoalDir[1]);
        return;
    }
    const float left = remaining - stopAt;
    const float brake = std::max(m.tune.m_startStopAcc, 1e-3f);
    // Stopping takes v * v / (2 * brake): speed 4 with brake 2 needs 4 units, so braking starts
    // with 4 left. The lower limit, half the speed that would just stop in time, is sqrt(16) / 2 =
    // 2 there and keeps the mover from stalling short of its goal.
    if (m.speed * m.speed / (2.0f * brake) >= left)
        m.speed = std::max(m.speed - brake * dt, std::sqrt(2.0f * brake * left) * 0.5f);
    else
        m.speed = std::min(m.speed + std::max(m.tune.m_cruiseAcc, 1e-3f) * dt, std::max(m.tune.m_speed * m.speedX, 0.0f));
    // Capped by the distance left, so a long time step cannot carry the mover past its stopping
    // point.
    float step = std::min(m.speed * dt, left);
    float next[3] = {m.position[0], m.position[1], m.position[2]};
    size_t corner = 0;
    float dir[3] = {0, 0, 0};
    // Spends the step on one corner after another. A step of 5 with the next corner 3 away reaches
    // it and goes the remaining 2 towards the one after.
    while (step > 0.0f && corner < m.points.size())
    {
        const float* target = m.points[corner].data();
        const float d = Distance(next, target);
        // Standing on the corner gives no direction, so the last one is kept and a division by
        // zero is avoided.
        if (d > 0.0f)
            for (int i = 0; i < 3; ++i)
                dir[i] = (target[i] - next[i]) / d;
        if (d <= step)
        {
            std::memcpy(next, target, sizeof next);
            step -= d;
            ++corner;
            continue;
        }
        for (int i = 0; i < 3; ++i)
            next[i] += dir[i] * step;
        step = 0.0f;
    }
    // Only the end of the step is tested. Position and corners stay as they were, so a blocked
    // mover tries again in each step and goes on when the obstacle is gone.
    if (Blocked(space, m, next))
    {
        m.speed = 0.0f;
        std::memset(m.velocity, 0, sizeof m.velocity);
        return;
    }
    for (int i = 0; i < 3; ++i)
        m.velocity[i] = dt > 0.0f ? (next[i] - m.position[i]) / dt : 0.0f;
    std::memcpy(m.position, next, sizeof next);
    // Drops the corners just passed, which keeps points in step with the new position for
    // RemainingLength and the corner queries.
    m.points.erase(m.points.begin(), m.points.begin() + long(corner));
    // A purely vertical step has no horizontal direction to face, so the heading stays.
    if (m.orientMode == 0 && (dir[0] != 0.0f || dir[1] != 0.0f))
        m.heading = std::atan2(-dir[0], dir[1]);
    m.progressing = true;
}

// Turns a mover held by an orientation order (towards a point, or along a direction).
void ApplyOrientation(Mover& m)
{
    // Mode 1 turns orientAt into an offset from the mover, mode 2 uses it as a direction, and mode
    // 0 leaves the heading to the step routines. A zero offset keeps the old heading.
    float d[2] = {m.orientAt[0], m.orientAt[1]};
    if (m.orientMode == 1)
    {
        d[0] -= m.position[0];
        d[1] -= m.position[1];
    }
    if (m.orientMode != 0 && (d[0] != 0.0f || d[1] != 0.0f))
        m.heading = std::atan2(-d[0], d[1]);
}

void SetOrientation(const char* call, MoverHandle handle, int32_t mode, const float at[3])
{
    Lock lock(gMutex);
    Log(call);
    if (Mover* m = FindMover(handle.id))
    {
        m->orientMode = mode;
        if (at)
            std::memcpy(m->orientAt, at, sizeof m->orientAt);
        // Takes effect at once, so the heading can be read back before the next simulation step.
        ApplyOrientation(*m);
    }
}

} // namespace

// Read as x, y, z, w, the result is a turn of 90 degrees less the heading about the first axis.
// Heading 0 gives (0.707, 0, 0, 0.707) and a quarter turn gives (0, 0, 0, 1).
void KitRotationFromHeading(float yawRadians, float rotation[4])
{
    const float z = std::sin(yawRadians / 2), w = std::cos(yawRadians / 2);
    rotation[0] = kHalfRoot2 * (w - z);
    rotation[1] = 0.0f;
    rotation[2] = 0.0f;
    rotation[3] = kHalfRoot2 * (w + z);
}

// Undoes KitRotationFromHeading from elements 0 and 3; the other two are ignored. The atan2
// cancels a common scale, so the rotation need not be of unit length. The result can be a full
// turn off the original heading, which is the same facing.
float HeadingFromKitRotation(const float rotation[4])
{
    const float z = kHalfRoot2 * (rotation[3] - rotation[0]), w = kHalfRoot2 * (rotation[0] + rotation[3]);
    return 2.0f * std::atan2(z, w);
}

// The size is the full extent, halved here, and its sign does not matter. Needs no loaded mesh. A
// path planned earlier is not changed by a new obstacle, but Blocked sees it from the next step
// on.
ObstacleHandle CreateObstacle(SpaceHandle handle, const float centre[3], const float rotation[4], const float size[3],
                              const ObstacleData& data)
{
    Lock lock(gMutex);
    Log("CreateObstacle");
    Space* space = FindSpace(handle.id);
    if (!space)
        return {};
    Obstacle o;
    o.id = gSystem->nextObstacle++;
    std::memcpy(o.centre, centre, sizeof o.centre);
    o.heading = HeadingFromKitRotation(rotation);
    for (int i = 0; i < 3; ++i)
        o.half[i] = std::fabs(size[i]) / 2;
    o.data = data;
    space->obstacles.push_back(o);
    return {o.id};
}

// A mover held up by this obstacle goes on with its next step, since Blocked reads the list
// afresh.
void DestroyObstacle(ObstacleHandle handle)
{
    Lock lock(gMutex);
    Log("DestroyObstacle");
    if (!gSystem)
        return;
    for (auto& [id, space] : gSystem->spaces)
    {
        (void)id;
        auto& list = space->obstacles;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Obstacle& o) { return o.id == handle.id; }),
                   list.end());
    }
}

// The position is taken as given and not snapped; the mesh is looked up when a path is planned.
// The flock is ignored.
MoverHandle CreateMover(SpaceHandle handle, const float position[3], const float rotation[4], const MoverTune& tune,
                        uint32_t flock)
{
    Lock lock(gMutex);
    Log("CreateMover");
    (void)flock;
    Space* space = FindSpace(handle.id);
    if (!space)
        return {};
    Mover m;
    m.id = gSystem->nextMover++;
    m.tune = tune;
    std::memcpy(m.position, position, sizeof m.position);
    m.heading = HeadingFromKitRotation(rotation);
    space->movers[m.id] = m;
    return {m.id};
}

// A mover that was following this one settles where it stands in its next step.
void DestroyMover(MoverHandle handle)
{
    Lock lock(gMutex);
    Log("DestroyMover");
    Space* space = nullptr;
    if (FindMover(handle.id, &space))
        space->movers.erase(handle.id);
}

bool MoverGetTune(MoverHandle handle, MoverTune& tune)
{
    Lock lock(gMutex);
    Mover* m = FindMover(handle.id);
    if (m)
        tune = m->tune;
    return m != nullptr;
}

// Does not plan again: new speeds apply from the next step, while changed link usage counts from
// the next plan.
void MoverSetTune(MoverHandle handle, const MoverTune& tune)
{
    Lock lock(gMutex);
    Log("Mover::SetTune");
    if (Mover* m = FindMover(handle.id))
        m->tune = tune;
}

AreaHandle MoverCurrentArea(MoverHandle handle)
{
    Lock lock(gMutex);
    Space* space = nullptr;
    Mover* m = FindMover(handle.id, &space);
    if (!m || !space->image)
        return {};
    // The handle needs the space's id, found here by matching the owner FindMover returned.
    for (const auto& [id, s] : gSystem->spaces)
        if (s.get() == space)
            return GetClosestArea({id}, m->position, m->tune.m_planLayer, PathSpec{});
    return {};
}

// Plans once, at the time of the call, and replaces whatever order was running. The speed is kept,
// so a new goal on the way does not cause a stop. Without a path it returns false, and the mover
// halts in its next step.
bool MoverGotoPos(MoverHandle handle, const float goal[3], const GotoPosSpec& spec, bool forceUpdate)
{
    Lock lock(gMutex);
    Log("Mover::GotoPos");
    (void)forceUpdate;
    Space* space = nullptr;
    Mover* m = FindMover(handle.id, &space);
    if (!m)
        return false;
    m->spec = spec;
    m->reached = false;
    m->order = 0;
    std::memcpy(m->goal, goal, sizeof m->goal);
    m->hasGoal = PlanPath(*space, *m, goal);
    return m->hasGoal;
}

// Drops order and corners, since the path led from the old place. The given velocity can be read
// until the next step, which halts a mover without a goal unless it is a puppet.
void MoverTeleport(MoverHandle handle, const float position[3], const float rotation[4], const float velocity[3])
{
    Lock lock(gMutex);
    Log("MoverTeleport");
    if (Mover* m = FindMover(handle.id))
    {
        std::memcpy(m->position, position, sizeof m->position);
        m->heading = HeadingFromKitRotation(rotation);
        std::memcpy(m->velocity, velocity, sizeof m->velocity);
        m->hasGoal = false;
        m->order = 0;
        m->points.clear();
    }
}

void MoverSetFrozen(MoverHandle handle, bool frozen)
{
    Lock lock(gMutex);
    if (Mover* m = FindMover(handle.id))
        m->frozen = frozen;
}

void MoverEnablePuppetMode(MoverHandle handle, bool enable)
{
    Lock lock(gMutex);
    if (Mover* m = FindMover(handle.id))
        m->puppet = enable;
}

// Heeded only in puppet mode; the position is taken as given and not moved onto the mesh.
void MoverSetPuppetPos(MoverHandle handle, const float position[3])
{
    Lock lock(gMutex);
    if (Mover* m = FindMover(handle.id); m && m->puppet)
        std::memcpy(m->position, position, sizeof m->position);
}

bool MoverGetPosition(MoverHandle handle, float position[3])
{
    Lock lock(gMutex);
    Mover* m = FindMover(handle.id);
    if (m)
        std::memcpy(position, m->position, sizeof m->position);
    return m != nullptr;
}

bool MoverGetRotation(MoverHandle handle, float rotation[4])
{
    Lock lock(gMutex);
    Mover* m = FindMover(handle.id);
    if (m)
        KitRotationFromHeading(m->heading, rotation);
    return m != nullptr;
}

bool MoverGetVelocity(MoverHandle handle, float velocity[3])
{
    Lock lock(gMutex);
    Mover* m = FindMover(handle.id);
    if (m)
        std::memcpy(velocity, m->velocity, sizeof m->velocity);
    return m != nullptr;
}

bool MoverReachedGoal(MoverHandle handle)
{
    Lock lock(gMutex);
    Mover* m = FindMover(handle.id);
    return m && m->reached;
}

// The speed test leaves out a mover that waits in front of an obstacle, and a braking one has no
// goal and does not count either.
bool MoverIsTravelling(MoverHandle handle)
{
    Lock lock(gMutex);
    Mover* m = FindMover(handle.id);
    return m && m->hasGoal && !m->reached && m->speed > 0.0f;
}

void MoverOrientTowardsTargetPos(MoverHandle mover, const float target[3])
{
    SetOrientation("Mover::OrientTowardsTargetPos", mover, 1, target);
}

void MoverOrientInDirection(MoverHandle mover, const float direction[3])
{
    SetOrientation("Mover::OrientInDirection", mover, 2, direction);
}

void MoverOrientInDirectionOfTravel(MoverHandle mover)
{
    SetOrientation("Mover::OrientInDirectionOfTravel", mover, 0, nullptr);
}

bool MoverIsProgressing(MoverHandle handle)
{
    Lock lock(gMutex);
    Mover* m = FindMover(handle.id);
    return m && m->progressing;
}

// Steps the movers in order of id, so a follower sees this step's position of a target with a
// lower id and the last step's position of one with a higher id.
void SimulateSpace(SpaceHandle handle, float seconds)
{
    Lock lock(gMutex);
    Space* space = FindSpace(handle.id);
    // The step routines divide by the time, so zero, negative and NaN are refused here.
    if (!space || !(seconds > 0.0f) || !std::isfinite(seconds))
        return;
    for (auto& [id, m] : space->movers)
    {
        (void)id;
        const float before = m.heading;
        StepMover(*space, m, seconds);
        // Comes after the move, so that a mover facing a point aims from its new position.
        ApplyOrientation(m);
        // Brings the difference within half a turn: from 3.1 to -3.1 is -6.2, which counts as a
        // turn of about 0.083.
        float turn = std::remainder(m.heading - before, 6.2831855f);
        m.angularVelocity = turn / seconds * 57.29578f;
    }
}

// Drops the vertical part and normalises the rest, so (3, 4, 9) becomes (0.6, 0.8, 0). Without a
// horizontal part, or with a speed that is not finite, the speed is 0. There is no goal to arrive
// at, so the order runs until another call replaces it.
void MoverMoveInDirection(MoverHandle handle, const float direction[3], float speed, const MoveInDirectionSpec& spec)
{
    Lock lock(gMutex);
    Log("Mover::MoveInDirection");
    Mover* m = FindMover(handle.id);
    if (!m)
        return;
    const float length = std::hypot(direction[0], direction[1]);
    m->order = 1;
    m->direction[0] = length > 0.0f ? direction[0] / length : 0.0f;
    m->direction[1] = length > 0.0f ? direction[1] / length : 0.0f;
    m->direction[2] = 0.0f;
    m->directionSpeed = length > 0.0f && std::isfinite(speed) ? speed : 0.0f;
    m->stopWhenBlocked = spec.m_stopWhenBlocked;
    m->hasGoal = true;
    m->reached = false;
    m->points.clear();
}

// Refuses the mover itself and targets outside its own space, as StepMover looks for the target
// only there. The first path is planned in the next step, not here.
bool MoverFollowMover(MoverHandle handle, MoverHandle target, const FollowMoverSpec& spec)
{
    Lock lock(gMutex);
    Log("Mover::FollowMover");
    Space* space = nullptr;
    Mover* m = FindMover(handle.id, &space);
    if (!m || target.id == handle.id || !space->movers.count(target.id))
        return false;
    m->order = 2;
    m->followTarget = target.id;
    m->followDistance = std::max(spec.m_followDistance, 0.0f);
    m->spec = GotoPosSpec{};
    // The gap is kept by the ordinary stopping test of StepMover, which reads m_desiredStopDist.
    m->spec.m_allowedToStopDist = m->spec.m_desiredStopDist = m->followDistance;
    m->reached = false;
    m->hasGoal = true;
    return true;
}

void MoverStop(MoverHandle handle, const StopSpec& spec)
{
    Lock lock(gMutex);
    Log(spec.m_stopImmediately ? "Mover::Stop(immediately)" : "Mover::Stop");
    Mover* m = FindMover(handle.id);
    if (!m)
        return;
    // Braking follows the last velocity and not the path, so the corners are of no more use.
    m->points.clear();
    if (spec.m_stopImmediately || m->speed <= 0.0f)
        return SettleHere(*m);
    m->order = 3;
    m->hasGoal = false;
    m->reached = false;
}

void MoverSetSpeedX(MoverHandle handle, float multiplier)
{
    Lock lock(gMutex);
    // Negative values become 0, which holds the mover in place, and values that are not finite
    // fall back to 1.
    if (Mover* m = FindMover(handle.id))
        m->speedX = std::isfinite(multiplier) ? std::max(multiplier, 0.0f) : 1.0f;
}

bool MoverIsFrozen(MoverHandle handle)
{
    Lock lock(gMutex);
    Mover* m = FindMover(handle.id);
    return m && m->frozen;
}

// Works only in puppet mode. While an orientation of mode 1 or 2 is set, the next SimulateSpace
// turns the mover again and overrides this heading.
void MoverSetPuppetRot(MoverHandle handle, const float rotation[4])
{
    Lock lock(gMutex);
    if (Mover* m = FindMover(handle.id); m && m->puppet)
        m->heading = HeadingFromKitRotation(rotation);
}

// A known mover with neither a goal nor an arrival gets its own position, so goal is filled
// whenever the call returns true.
bool MoverGetGoal(MoverHandle handle, float goal[3])
{
    Lock lock(gMutex);
    Mover* m = FindMover(handle.id);
    if (m)
        std::memcpy(goal, m->hasGoal || m->reached ? m->goal : m->position, 3 * sizeof(float));
    return m != nullptr;
}

// The last point is the end of the path and is not counted as a corner: three points and n = 5
// give 2. The array must hold three floats for each corner asked for. Moving along a direction has
// no corners.
int32_t MoverCalculateNextNCorners(MoverHandle handle, int32_t n, float* corners)
{
    Lock lock(gMutex);
    Mover* m = FindMover(handle.id);
    if (!m || m->order == 1 || m->points.size() < 2 || n <= 0 || !corners)
        return 0;
    const int32_t count = std::min(n, int32_t(m->points.size() - 1));
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(corners + 3 * i, m->points[size_t(i)].data(), 3 * sizeof(float));
    return count;
}

// The turn rate from the latest SimulateSpace, in degrees per second: 0.1 radians in 0.05 s gives
// about 114.6. An unknown mover gives 0.
float MoverGetAngularVelocity(MoverHandle handle)
{
    Lock lock(gMutex);
    Mover* m = FindMover(handle.id);
    return m ? m->angularVelocity : 0.0f;
}

} // namespace compat::navpower

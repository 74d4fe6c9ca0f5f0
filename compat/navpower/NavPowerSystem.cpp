#include "compat/navpower/NavMeshRecord.h"
#include "compat/navpower/navpower.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <RecastAlloc.h>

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

std::recursive_mutex gMutex;
using Lock = std::lock_guard<std::recursive_mutex>;

// Every block of Recast and Detour carries, in front, the allocator that served it (null: the
// C heap), so blocks made before the system existed are freed where they came from.
constexpr size_t kBlockHeader = 16;
Allocator* gAllocator = nullptr;

void* HookAlloc(size_t size)
{
    Allocator* allocator = gAllocator;
    void* raw = allocator ? allocator->AllocateAligned(16, size + kBlockHeader) : std::malloc(size + kBlockHeader);
    if (!raw)
        return nullptr;
    std::memcpy(raw, &allocator, sizeof allocator);
    return static_cast<uint8_t*>(raw) + kBlockHeader;
}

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

void* DetourAlloc(size_t size, dtAllocHint) { return HookAlloc(size); }
void* RecastAlloc(size_t size, rcAllocHint) { return HookAlloc(size); }

struct DetourDeleter
{
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

struct Layer
{
    float radius = 0;
    std::unique_ptr<dtNavMesh, DetourDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, DetourDeleter> query;
    std::unordered_map<dtPolyRef, uint32_t> region; // connected region of every polygon
};

struct Space
{
    const void* image = nullptr;
    std::vector<Layer> layers;
};

struct System
{
    SystemSpec spec;
    Allocator* allocator = nullptr;
    RayCastProbe* probe = nullptr;
    bool constraintSolver = false;
    uint32_t nextSpace = 1;
    std::map<uint32_t, std::unique_ptr<Space>> spaces;
};

std::unique_ptr<System> gSystem;
std::vector<std::string> gLog;

// The log keeps the latest calls only, so a long run does not grow it without end.
constexpr size_t kLogLimit = 4096;

void Log(std::string line)
{
    if (gLog.size() >= kLogLimit)
        gLog.erase(gLog.begin(), gLog.begin() + kLogLimit / 2);
    gLog.push_back(std::move(line));
}

void ToDetour(const float game[3], float out[3])
{
    out[0] = game[0];
    out[1] = game[2];
    out[2] = -game[1];
}

void ToGame(const float d[3], float out[3])
{
    out[0] = d[0];
    out[1] = -d[2];
    out[2] = d[1];
}

Space* FindSpace(uint32_t id)
{
    if (!gSystem)
        return nullptr;
    auto it = gSystem->spaces.find(id);
    return it == gSystem->spaces.end() ? nullptr : it->second.get();
}

Layer* FindLayer(const AreaHandle& area)
{
    Space* space = FindSpace(area.space);
    if (!space || area.layer < 0 || size_t(area.layer) >= space->layers.size())
        return nullptr;
    return &space->layers[size_t(area.layer)];
}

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
    std::unordered_map<dtPolyRef, dtPolyRef> parent;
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

bool LoadLayer(const NavMeshLayerView& view, Layer& layer)
{
    layer.radius = view.radius;
    dtMeshHeader first;
    std::memcpy(&first, view.tiles[0].data, sizeof first);
    dtNavMeshParams params{};
    std::memcpy(params.orig, first.bmin, sizeof params.orig);
    params.tileWidth = std::max(first.bmax[0] - first.bmin[0], 1e-3f);
    params.tileHeight = std::max(first.bmax[2] - first.bmin[2], 1e-3f);
    params.maxTiles = int(view.tiles.size());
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
        if (dtStatusFailed(layer.mesh->addTile(copy, int(tile.size), DT_TILE_FREE_DATA, 0, nullptr)))
        {
            dtFree(copy);
            return false;
        }
    }
    layer.query.reset(dtAllocNavMeshQuery());
    if (!layer.query || dtStatusFailed(layer.query->init(layer.mesh.get(), 2048)))
        return false;
    LabelRegions(layer);
    return true;
}

float Distance(const float a[3], const float b[3])
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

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
    return gLog;
}

void ClearCallLog()
{
    Lock lock(gMutex);
    gLog.clear();
}

SpaceHandle CreateSpace()
{
    Lock lock(gMutex);
    Log("CreateSpace");
    if (!gSystem)
        return {};
    const uint32_t id = gSystem->nextSpace++;
    gSystem->spaces[id] = std::make_unique<Space>();
    return {id};
}

void DestroySpace(SpaceHandle space)
{
    Lock lock(gMutex);
    Log("DestroySpace");
    if (gSystem)
        gSystem->spaces.erase(space.id);
}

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

void RemoveResource(SpaceHandle handle, const void* image)
{
    Lock lock(gMutex);
    Log("RemoveResource");
    Space* space = FindSpace(handle.id);
    if (!space || !image || space->image != image)
        return;
    space->layers.clear();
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

AreaHandle GetClosestArea(SpaceHandle handle, const float point[3], int32_t layerIndex, const PathSpec& spec)
{
    Lock lock(gMutex);
    AreaHandle area{handle.id, layerIndex, 0};
    Layer* layer = FindLayer(area);
    if (!layer || !std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2]))
        return {};
    const float reach = spec.m_maxSearchDist > 0.0f ? spec.m_maxSearchDist : 5.0f;
    const float extents[3] = {reach, 10.0f, reach};
    float p[3], nearest[3];
    ToDetour(point, p);
    const dtQueryFilter filter = MakeFilter(spec);
    dtPolyRef ref = 0;
    if (dtStatusFailed(layer->query->findNearestPoly(p, extents, &filter, &ref, nearest)))
        return {};
    area.poly = ref;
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
    if (dtStatusFailed(layer->query->closestPointOnPoly(area.poly, p, q, nullptr)))
        return false;
    ToGame(q, out);
    return true;
}

ProbeResult NavProbe(const AreaHandle& area, const float start[3], const float direction[3], float distance,
                     const PathSpec& spec)
{
    Lock lock(gMutex);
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
    if (dtStatusFailed(layer->query->closestPointOnPoly(area.poly, s, from, nullptr)))
        return result;
    float t = 0.0f, normal[3];
    dtPolyRef visited[256];
    int visitedCount = 0;
    if (dtStatusFailed(layer->query->raycast(area.poly, from, e, &filter, &t, normal, visited, &visitedCount, 256)))
        return result;
    float hit[3];
    if (t == FLT_MAX)
        t = 1.0f;
    else
        result.collided = 1;
    for (int i = 0; i < 3; ++i)
        hit[i] = from[i] + (e[i] - from[i]) * t;
    if (visitedCount > 0)
    {
        float h = hit[1];
        if (dtStatusSucceed(layer->query->getPolyHeight(visited[visitedCount - 1], hit, &h)))
            hit[1] = h;
    }
    ToGame(hit, result.end);
    return result;
}

bool IsAreaReachableFromArea(const AreaHandle& from, const AreaHandle& to)
{
    Lock lock(gMutex);
    if (!from.IsValid() || !to.IsValid() || from.space != to.space || from.layer != to.layer)
        return false;
    Layer* layer = FindLayer(from);
    if (!layer)
        return false;
    auto a = layer->region.find(from.poly), b = layer->region.find(to.poly);
    return a != layer->region.end() && b != layer->region.end() && a->second == b->second;
}

PolylinePath CreatePolylinePath(const AreaHandle& fromArea, const float from[3], const AreaHandle& toArea,
                                const float to[3], const PathSpec& spec)
{
    Lock lock(gMutex);
    PolylinePath path;
    if (!fromArea.IsValid() || !toArea.IsValid() || fromArea.space != toArea.space || fromArea.layer != toArea.layer)
        return path;
    Layer* layer = FindLayer(fromArea);
    if (!layer)
        return path;
    float s[3], e[3];
    ToDetour(from, s);
    ToDetour(to, e);
    const dtQueryFilter filter = MakeFilter(spec);
    constexpr int kMax = 512;
    dtPolyRef polys[kMax];
    int count = 0;
    if (dtStatusFailed(layer->query->findPath(fromArea.poly, toArea.poly, s, e, &filter, polys, &count, kMax)) ||
        count == 0 || polys[count - 1] != toArea.poly)
        return path;
    float sc[3], ec[3];
    layer->query->closestPointOnPoly(fromArea.poly, s, sc, nullptr);
    layer->query->closestPointOnPoly(toArea.poly, e, ec, nullptr);
    float corners[kMax * 3];
    unsigned char flags[kMax];
    dtPolyRef refs[kMax];
    int n = 0;
    if (dtStatusFailed(layer->query->findStraightPath(sc, ec, polys, count, corners, flags, refs, &n, kMax)) || n < 1)
        return path;
    path.valid = true;
    for (int i = 0; i + 1 < n; ++i)
    {
        PathElement element;
        element.kind = (flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) ? 1 : 0;
        ToGame(&corners[i * 3], element.start);
        ToGame(&corners[(i + 1) * 3], element.end);
        path.length += Distance(element.start, element.end);
        path.elements.push_back(element);
    }
    return path;
}

} // namespace compat::navpower

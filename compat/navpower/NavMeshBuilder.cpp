// Builds nav-mesh records from walkable geometry with Recast (the data-build side).
#include "compat/navpower/NavMeshRecord.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace compat::navpower {
namespace {

// This and the next four deleters hand each Recast object back to its matching free function, so
// the early returns in BuildTile leak nothing.
struct HeightfieldDeleter
{
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter
{
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter
{
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter
{
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter
{
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Runs the Recast steps from triangles to a detailed polygon mesh and packs the result as one
// Detour tile. Expects vertices already in Detour's axes, with y up. On failure it returns false
// with the failed step in error and leaves tile untouched.
bool BuildTile(const std::vector<float>& verts, const NavMeshGeometry& g, const NavMeshLayerSettings& s,
               std::vector<uint8_t>& tile, std::string& error)
{
    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.slope;
    // World sizes become whole cells, rounded to the cautious side. With cells 0.5 high, a height
    // of 1.75 gives 3.5 and so 4, while a climb of 0.75 gives 1.5 and so 1; a radius is rounded up
    // like the height.
    cfg.walkableHeight = int(std::ceil(s.height / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.climb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.radius / cfg.cs));
    // Twelve world units expressed in cells: a cell size of 0.25 gives 48.
    cfg.maxEdgeLen = int(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8;
    cfg.mergeRegionArea = 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = 6.0f * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    const int nverts = int(verts.size() / 3);
    const int ntris = int(g.triangles.size() / 3);
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    {
        error = "heightfield";
        return false;
    }
    // Zero is Recast's unwalkable area; the next call marks the triangles whose slope is within
    // the limit.
    std::vector<unsigned char> areas(size_t(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, g.triangles.data(), ntris,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, g.triangles.data(), areas.data(), ntris, *solid,
                              cfg.walkableClimb))
    {
        error = "rasterise";
        return false;
    }
    // The filters work on the solid spans, so they must run after rasterising and before the
    // compact field is built from them.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    // The order is fixed: erosion pulls the walkable area back by the agent's radius, and the
    // regions are grown from the distance field. The border is 0 because the whole geometry forms
    // a single tile.
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    {
        error = "regions";
        return false;
    }
    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    {
        error = "contours";
        return false;
    }
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
    {
        error = "polygon mesh";
        return false;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    {
        error = "detail mesh";
        return false;
    }
    // Geometry that is too steep, too low or too narrow can pass each step and still leave nothing
    // to walk on.
    if (pmesh->npolys == 0)
    {
        error = "no walkable polygons";
        return false;
    }
    // Recast leaves the flags at zero, and a Detour query filter accepts a polygon only if it
    // shares a flag with the filter, so each needs at least one bit.
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = 1;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    params.walkableHeight = s.height;
    params.walkableRadius = s.radius;
    params.walkableClimb = s.climb;
    std::memcpy(params.bmin, pmesh->bmin, sizeof params.bmin);
    std::memcpy(params.bmax, pmesh->bmax, sizeof params.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size))
    {
        error = "tile data";
        return false;
    }
    // Detour allocated the buffer, so it is copied and then returned with dtFree.
    tile.assign(data, data + size);
    dtFree(data);
    return true;
}

} // namespace

// Checks the geometry, turns it into Detour's axes and builds one tile for each layer. The first
// layer that fails discards the whole record: the result is empty and error names the step.
std::vector<uint8_t> BuildNavMeshRecord(const NavMeshGeometry& geometry,
                                        const std::vector<NavMeshLayerSettings>& layers, std::string& error)
{
    if (geometry.vertices.size() % 3 != 0 || geometry.triangles.size() % 3 != 0 || geometry.triangles.empty())
    {
        error = "geometry";
        return {};
    }
    // Recast uses the indices without checking them, so a bad one must be stopped here.
    for (int32_t index : geometry.triangles)
        if (index < 0 || size_t(index) >= geometry.vertices.size() / 3)
        {
            error = "triangle index";
            return {};
        }
    // Game (x, y, z) to Detour (x, z, -y).
    std::vector<float> verts(geometry.vertices.size());
    // For example (1, 2, 3) becomes (1, 3, -2). This is a rotation and not a mirror image, so
    // triangles keep their winding and walkable faces still point up.
    for (size_t i = 0; i < verts.size(); i += 3)
    {
        verts[i] = geometry.vertices[i];
        verts[i + 1] = geometry.vertices[i + 2];
        verts[i + 2] = -geometry.vertices[i + 1];
    }
    std::vector<NavMeshLayerData> out;
    for (const NavMeshLayerSettings& s : layers)
    {
        NavMeshLayerData layer{s.radius, s.height, s.climb, s.slope, {}};
        layer.tiles.emplace_back();
        if (!BuildTile(verts, geometry, s, layer.tiles.back(), error))
            return {};
        out.push_back(std::move(layer));
    }
    return WriteNavMeshRecord(out);
}

} // namespace compat::navpower

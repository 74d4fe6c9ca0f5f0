#pragma once
// Mesh cutters: cut meshes with a plane, a sphere or an infinite cylinder. A clipper keeps
// the side of each mesh its keep flag names (1 the outside, 0 the inside); a splitter
// returns both sides, the outside as side A and the inside as side B. A triangle with
// corners on both sides is, by the cutter's mode: 0 kept whole (splitter: whole to A),
// 1 dropped (whole to B), 2 kept whole when two corners are kept (whole to A when two are
// outside, else to B), 3 cut exactly along the surface (each side gets its piece); any
// other mode drops it. A corner exactly on the surface is inside.
//
// A cut never changes its sources. Each source mesh gives, per side, up to two meshes: a
// kept mesh sharing the source's streams with new index lists of the triangles kept whole,
// and a cut mesh holding only the vertices made on cut triangles (attributes interpolated,
// see AttributeInterpolation.h) with the triangles over them. Index lists are 16-bit, or
// 32-bit for a part (or a cut mesh) of more than 65,536 vertices. A source needs a position
// stream (usage 1, index 0, vector3) and must be well formed; otherwise it gives nothing.
//
// Outside tests: plane n . p > d; sphere |p - centre|^2 > r^2; cylinder: the squared
// distance of p from the axis line (through a point, along a unit direction) > r^2.

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <utility>
#include <vector>

class cMeshData;
namespace tz::graphics {
struct Geometry;
}

namespace OV {

// (mesh, tag) pairs; each mesh holds one reference of the list's.
using MeshList = std::vector<std::pair<cMeshData*, uint32_t>>;
// (geometry, tag) pairs; the geometries belong to the holder of the list.
using GeometryList = std::vector<std::pair<tz::graphics::Geometry*, uint32_t>>;

// Releases every mesh of the lists and empties them.
void ReleaseMeshLists(std::vector<MeshList>& lists);
// Destroys every geometry of the lists (with their buffers) and empties them.
void DestroyGeometryLists(std::vector<GeometryList>& lists);

enum CutShape : int32_t
{
    kCutPlane = 0,    // normal (3 floats), distance d
    kCutSphere = 1,   // centre (3 floats), squared radius
    kCutCylinder = 2, // point on the axis (3 floats), unit axis direction (3 floats), squared radius
};

enum CutterKind : int32_t
{
    kClipKeepOutside = 0,
    kClipKeepInside = 1,
    kSplit = 2,
};

class MeshCutter : public Zo::AtomicRefCounted
{
public:
    // Replaces the lists by the cut result, releasing the meshes they held.
    virtual void CutLists(std::vector<MeshList>& lists) = 0;

    // Empties out (releasing what it held), makes one list of (mesh i, i) from meshes (a
    // reference each) and cuts it.
    void CutMeshes(const std::vector<cMeshData*>& meshes, std::vector<MeshList>& out);
    // Cuts meshes, then makes geometry list i of mesh list i: its old geometries are
    // destroyed and each (mesh, tag) appends one (geometry, tag) per geometry the upload
    // makes of the mesh. lists ends with as many entries as there are mesh lists.
    void CutMeshesToGeometry(const std::vector<cMeshData*>& meshes, std::vector<GeometryList>& lists);
};

// A clipper of the shape, keeping the outside, with mode 4 (straddling triangles dropped);
// parameters hold 4 floats (plane, sphere) or 7 (cylinder). One reference for the caller;
// null for an unknown shape.
MeshCutter* CreateMeshClipper(int32_t shape, const float* parameters);
// A splitter of the shape with mode 4, likewise.
MeshCutter* CreateMeshSplitter(int32_t shape, const float* parameters);
// A cutter of the kind (CutterKind) and shape with the mode; null for an unknown kind or shape.
MeshCutter* CreateMeshCutter(int32_t kind, int32_t shape, const float* parameters, int32_t mode);

// Keeps only the lists whose number is in the set, in order; drops the others.
class MeshListSelector final : public MeshCutter
{
public:
    explicit MeshListSelector(std::vector<int32_t> keep);
    void CutLists(std::vector<MeshList>& lists) override;

private:
    std::vector<int32_t> mKeep;
};

// Runs each held cutter in order on the same lists.
class MeshCutterChain final : public MeshCutter
{
public:
    // Takes a reference on each cutter (null entries are skipped).
    explicit MeshCutterChain(const std::vector<MeshCutter*>& cutters);
    ~MeshCutterChain() override;
    MeshCutterChain(const MeshCutterChain&) = delete;
    MeshCutterChain& operator=(const MeshCutterChain&) = delete;
    void CutLists(std::vector<MeshList>& lists) override;

private:
    std::vector<MeshCutter*> mCutters;
};

} // namespace OV

#pragma once
// Cooked meshes: the layer's own stored form of convex hulls and triangle meshes.
//
// Little-endian, 20-byte header then the arrays, nothing after them:
//   0  u32 magic kCookedMeshMagic ("QPXM" as bytes)
//   4  u32 version, 1
//   8  u32 kind: 1 convex hull (no indices), 2 triangle mesh (indices, 3 per triangle)
//  12  u32 vertex count
//  16  u32 index count
//  20  vertex count x (f32 x, f32 y, f32 z)
//      index count x u32, each below the vertex count
// Readers refuse a wrong magic, version or kind, counts that disagree with the record's
// size, indices out of range and non-finite coordinates.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace compat::physx {

inline constexpr uint32_t kCookedMeshMagic = 0x4D585051; // "QPXM"
inline constexpr uint32_t kCookedMeshVersion = 1;
inline constexpr size_t kCookedMeshHeaderSize = 20;

enum class CookedMeshKind : uint32_t { ConvexHull = 1, TriangleMesh = 2 };

struct CookedMesh
{
    CookedMeshKind kind = CookedMeshKind::TriangleMesh;
    std::vector<float> vertices; // x, y, z per vertex
    std::vector<uint32_t> indices;

    size_t VertexCount() const { return vertices.size() / 3; }
};

// Fills mesh from a stored record; false with a reason in error (when given) on bad input,
// leaving mesh as it was.
bool ReadCookedMesh(const uint8_t* data, size_t size, CookedMesh& mesh, std::string* error = nullptr);
std::vector<uint8_t> WriteCookedMesh(const CookedMesh& mesh);

// The same mesh with every vertex multiplied by scale (hull instances and scaled objects).
CookedMesh ScaleCookedMesh(const CookedMesh& mesh, float scale);

} // namespace compat::physx

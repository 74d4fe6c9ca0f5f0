#pragma once
// Graphics-core geometry read back into system-memory meshes: each vertex buffer becomes a
// mesh whose streams follow its declaration, each index buffer drawn from it a part, each
// geometry a primitive group with its material id in a per-subset "materialID" stream.

#include <cstdint>
#include <vector>

class cMeshData;
class cGameModel;
struct RefCountedArray;
namespace tz::graphics {
struct Geometry;
struct IndexBuffer;
struct VertexBuffer;
} // namespace tz::graphics

namespace OV {

// The mesh usage of an engine usage code.
int32_t TzUsageToMeshUsage(int32_t engineUsage);
// The domain a read-back stream of a mesh usage gets.
int32_t ReadBackDomain(int32_t meshUsage);
// Bytes of one element of a Direct3D declaration type (0 above 16).
uint32_t DeclTypeElementSize(uint32_t declType);
// The mesh primitive type of a graphics-core primitive type.
int32_t MeshPrimitiveTypeOf(uint32_t primitiveType);

// The buffer's vertices (stride x count bytes) copied into out; false when it cannot be read.
bool GetVertexBufferData(tz::graphics::VertexBuffer* buffer, RefCountedArray& out);
// The buffer's indices copied into out, 2 or 4 bytes each as the buffer holds them.
bool GetIndexBufferData(tz::graphics::IndexBuffer* buffer, RefCountedArray& out);

// Appends one mesh (one reference, held by out) per vertex buffer among the geometries;
// ids holds one material id per geometry. When a material of the App's material manager
// among them is attached to an object (the container of its state), the mesh's "materialID"
// stream keeps each such object referenced. Geometries without a vertex buffer in slot 0 or
// an index buffer, or whose buffers cannot be read, are skipped.
void MeshesFromGeometries(uint32_t count, tz::graphics::Geometry* const* geometries, const uint32_t* ids,
                          std::vector<cMeshData*>& out);
// The model's geometries with the ids of its compiled materials (the App's material manager;
// without one, or for a missing material, 0xFFFFFFFF).
void MeshesFromCompiledModel(const cGameModel& model, std::vector<cMeshData*>& out);

} // namespace OV

struct VertexDataRecord;
namespace Zo::COM {
class IRefCount;
}

namespace OV {

// A mesh link of a model arena: its geometry and the material id of its material word.
struct VertexDataLink
{
    tz::graphics::Geometry* geometry;
    uint32_t materialId;
};

// The mesh of vertex-data record k (a resolved record) drawn through index buffer k: its
// streams (usage index k), one part over the index buffer's indices and a group per link
// whose geometry uses that index buffer. Null when no link does, or when the record has more
// morph channels or targets than a part can number streams (65,535 in all), or more than
// 16,383 weights a vertex. owner (may be null) is
// the resource the record lives in, referenced by the position, normal, tangent and
// texture-coordinate streams.
cMeshData* MeshFromVertexData(const VertexDataRecord* record, uint32_t k, tz::graphics::IndexBuffer* indices,
                              const std::vector<VertexDataLink>& links, Zo::COM::IRefCount* owner);

} // namespace OV

#pragma once
// Meshes into graphics-core objects for the static drawing path: per part one vertex
// declaration and one vertex buffer with the part's vertices interleaved, per primitive
// group one index buffer and one geometry binding the two, appended to the caller's lists
// (any list may be absent). The caller owns what is made and destroys it with the
// wrappers' destroy operations. Also the mesh-to-graphics-core code tables and the bounds
// of a mesh's positions.

#include <cstdint>
#include <functional>
#include <vector>

class cMeshData;
class cMaterialInfo;
struct MeshPart;
class cGameModel;
namespace Materials {
struct cMaterial;
} // namespace Materials
namespace tz::graphics {
struct Geometry;
struct IndexBuffer;
struct VertexBuffer;
struct VertexDeclaration;
} // namespace tz::graphics

namespace OV {

// The material of groups in a mesh without per-subset material ids.
inline constexpr uint32_t kDefaultMaterialId = 0x9F84A565;

// The engine usage code of a mesh usage and usage index; -1 when it is not uploaded.
int32_t MeshUsageToTzUsage(int32_t usage, int32_t usageIndex);
// The graphics-core primitive type of a mesh primitive type (quads and others: -1).
int32_t MeshPrimitiveToTz(int32_t type);
// The Direct3D declaration type of a mesh type; -1 when it is not uploaded.
int32_t MeshTypeToDeclType(int32_t type);
// The mesh type of a Direct3D declaration type; 0 when none.
int32_t DeclTypeToMeshType(int32_t declType);

// A stream of a part that goes to the graphics core: its position in the mesh, the index
// array that numbers it (-1: the vertex number), its declaration type and engine usage.
struct PartStream
{
    int32_t stream;
    int32_t slot;
    int32_t declType;
    int32_t usage;
};
// The part's streams in reference order that upload (see ConvertMeshToTz for streamIndex).
void SelectPartStreams(const cMeshData& mesh, const MeshPart& part, int32_t streamIndex,
                       std::vector<PartStream>& out);

struct MeshUploadLists
{
    std::vector<tz::graphics::Geometry*>* geometries = nullptr;
    std::vector<Materials::cMaterial*>* materials = nullptr;
    std::vector<cMaterialInfo*>* materialInfos = nullptr; // one reference per entry; entries may be null
    std::vector<tz::graphics::VertexBuffer*>* vertexBuffers = nullptr;
    std::vector<tz::graphics::VertexDeclaration*>* declarations = nullptr;
    std::vector<tz::graphics::IndexBuffer*>* indexBuffers = nullptr;
    // The compiled material of an id; empty asks the App's material manager (none: null entries).
    std::function<Materials::cMaterial*(uint32_t id)> material;
};

// streamIndex -1 uploads every stream with an engine usage; n >= 0 only the streams of usage
// index n, each into its usage's slot 0. inputInfos (may be null) is what the mesh's
// per-subset "subsetID" values index.
void ConvertMeshToTz(const cMeshData* mesh, const std::vector<cMaterialInfo*>* inputInfos,
                     const MeshUploadLists& lists, int32_t streamIndex = -1);
void ConvertMeshesToTz(const std::vector<cMeshData*>& meshes, const std::vector<cMaterialInfo*>* inputInfos,
                       const MeshUploadLists& lists, int32_t streamIndex = -1);
// Into the model's lists, then its bounds and radius grow.
void AddMeshToCompiledModel(const cMeshData* mesh, cGameModel& model, int32_t streamIndex,
                            const std::vector<cMaterialInfo*>* inputInfos,
                            const std::function<Materials::cMaterial*(uint32_t id)>& material = {});
void AddMeshesToCompiledModel(const std::vector<cMeshData*>& meshes, cGameModel& model, int32_t streamIndex,
                              const std::vector<cMaterialInfo*>* inputInfos,
                              const std::function<Materials::cMaterial*(uint32_t id)>& material = {});

// Grows box (min x, y, z, max x, y, z; an empty box, min x above max x, becomes the
// positions' bounds) and radius (the largest distance of a position from the origin; it
// never shrinks) over the mesh's positions. Either may be null.
void ExtendMeshBounds(const cMeshData* mesh, float* box, float* radius);

} // namespace OV

#pragma once
// The lowest level of the engine's drawing: a render-state block (the material state to draw
// with), vertex and index buffers and optional textures, per-draw material information or an
// instance stream. The named entries apply the block inside a shader-data scope, add the
// current pass's state of the overlay material (shader-data id 600), set the declaration,
// streams and indices through the graphics core's caches, upload the shader constants,
// issue one draw call and count it. DrawBuffers and DrawBuffersInstanced draw without
// material state; the dynamic-vertex pair draws vertices written into the core's ring.

#include <cstdint>

struct cDrawStatistics;
class cMaterialInfo;
class IDirect3DVertexBuffer9;
namespace tz::graphics {
struct IndexBuffer;
struct Raster;
struct RenderStateBlock;
struct VertexBuffer;
struct VertexDeclaration;
} // namespace tz::graphics

inline constexpr uint32_t kShaderDataOverlayMaterial = 600;

// Primitives drawn for n indices (or vertices) of a Direct3D primitive type; 0 for others.
uint32_t PrimitiveCount(uint32_t type, uint32_t n);

namespace OV {

void Draw1(tz::graphics::RenderStateBlock* block, tz::graphics::VertexBuffer* vertices,
           tz::graphics::IndexBuffer* indices, tz::graphics::Raster* const* textures, uint32_t textureCount,
           uint32_t startIndex, uint32_t indexCount, cDrawStatistics* statistics);
void Draw3(tz::graphics::RenderStateBlock* block, const cMaterialInfo* info, tz::graphics::VertexDeclaration* declaration,
           tz::graphics::VertexBuffer* vertices, tz::graphics::IndexBuffer* indices, uint32_t startIndex,
           uint32_t indexCount, tz::graphics::VertexBuffer* instances, uint32_t firstInstance, uint32_t instanceCount,
           cDrawStatistics* statistics);
void Draw4(uint32_t reserved, tz::graphics::RenderStateBlock* block, tz::graphics::VertexDeclaration* declaration,
           tz::graphics::VertexBuffer* vertices, tz::graphics::IndexBuffer* indices, uint32_t startIndex,
           uint32_t indexCount, tz::graphics::VertexBuffer* instances, uint32_t firstInstance, uint32_t instanceCount,
           tz::graphics::Raster* const* textures, uint32_t textureCount, cDrawStatistics* statistics);
// info must not be null.
void Draw5(tz::graphics::RenderStateBlock* block, const cMaterialInfo* info, tz::graphics::VertexBuffer* vertices,
           tz::graphics::IndexBuffer* indices, uint32_t startIndex, uint32_t indexCount, cDrawStatistics* statistics);

} // namespace OV

// No block and no scope; nothing for 0 vertices or when the shader upload fails. Without an
// index buffer a DrawPrimitive. Counts vertices, indices and one draw.
void DrawBuffers(uint32_t type, tz::graphics::VertexDeclaration* declaration, tz::graphics::VertexBuffer* vertices,
                 uint32_t startVertex, uint32_t vertexCount, tz::graphics::IndexBuffer* indices, uint32_t startIndex,
                 uint32_t indexCount, cDrawStatistics* statistics);
void DrawBuffersInstanced(uint32_t type, tz::graphics::VertexDeclaration* declaration,
                          tz::graphics::VertexBuffer* vertices, uint32_t startVertex, uint32_t vertexCount,
                          tz::graphics::IndexBuffer* indices, uint32_t startIndex, uint32_t indexCount,
                          tz::graphics::VertexBuffer* instances, uint32_t firstInstance, uint32_t instanceCount,
                          cDrawStatistics* statistics);

// Vertices written straight into the graphics core's dynamic ring.
struct DynamicVertices
{
    uint32_t stride;
    uint32_t count;
    IDirect3DVertexBuffer9* buffer;
    void* data;
    uint32_t firstVertex;
    uint32_t primitiveType = 4; // what EndDynamicVertices draws (a triangle list unless set)
};
// The ring's size in bytes over the stride.
uint32_t GetDynamicVertexCapacity(uint32_t stride);
// stride x count writable bytes, or null when the ring cannot give them.
void* BeginDynamicVertices(uint32_t stride, uint32_t count, DynamicVertices* record);
// Unlocks and draws the vertices with the record's primitive type (stream 0 only) through the
// current shader program, which is prepared first; nothing is drawn when it refuses.
void EndDynamicVertices(DynamicVertices* record, cDrawStatistics* statistics);

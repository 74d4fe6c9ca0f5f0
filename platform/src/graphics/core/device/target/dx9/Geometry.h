#pragma once
// Geometry: up to n vertex-buffer streams and an optional index buffer bound into something
// drawable, with its cached primitive count; drawn with one call that flushes the state
// cache, lets the current pipeline prepare, binds streams and indices through the shadow
// and issues the Direct3D draw. Also the stored form of geometry in loaded data (36 bytes
// plus 4 per stream); the index buffer and stream fields hold slots (GraphicsSlot.h) while
// live and references in loaded data.

#include <cstddef>
#include <cstdint>

class IDirect3DVertexBuffer9;

namespace tz::core {
struct ArenaContext;
}

namespace tz::graphics {

struct IndexBuffer;
struct VertexBuffer;

inline constexpr uint32_t kGeometryType = 0x20009;
inline constexpr uint32_t kGeometryHeaderSize = 36;

struct Geometry
{
    uint32_t size;          // 36 + 4 x streamCount
    int32_t primitiveType;  // -1 when not set
    uint32_t indexBuffer;   // slot of the index buffer, 0 for none
    uint32_t primitiveCount;
    uint32_t streamCount;
    uint32_t startIndex;
    uint32_t indexCount;    // overrides the index buffer's count when nonzero
    uint32_t minVertex;
    uint32_t vertexCount;   // the smallest count of the vertex buffers set
    // streamCount slots of vertex buffers follow.

    uint32_t* Streams() { return reinterpret_cast<uint32_t*>(this + 1); }
    const uint32_t* Streams() const { return reinterpret_cast<const uint32_t*>(this + 1); }
    static size_t SizeFor(uint32_t streamCount) { return kGeometryHeaderSize + 4 * size_t(streamCount); }

    static Geometry* Init(void* storage, uint32_t streamCount);
    int SetVertexBuffer(uint32_t slot, VertexBuffer* buffer);
    void SetIndexCount(uint32_t count);
    void SetIndexBuffer(IndexBuffer* buffer);
    uint32_t GetPrimitiveCount(int32_t type) const;
    void Draw();
    VertexBuffer* Stream(uint32_t slot) const;
    IndexBuffer* Indices() const;
    // Drops the slots the record holds (the record itself belongs to the caller).
    void Clear();

    // The object type's fix-up: resolves the index-buffer and stream references.
    static int Load(void* object, core::ArenaContext* context);
    static void ReleaseObject(void* object);
};
static_assert(sizeof(Geometry) == kGeometryHeaderSize);

// Draws vertexCount vertices from a Direct3D vertex buffer on stream 0 with the block's
// primitive type; no flush. E_FAIL when the pipeline refuses or the type is not drawable.
int32_t DrawVertexBuffer(IDirect3DVertexBuffer9* buffer, uint32_t startVertex, uint32_t vertexCount,
                         uint32_t stride);

// The draw state kept beside the state cache: the primitive type the last applied block
// chose, the base vertex index and start vertex of the next draw, the last count.
struct DrawState
{
    int32_t primitiveType;
    int32_t baseVertexIndex;
    uint32_t startVertex;
    uint32_t primitiveCount;
};
DrawState& GetDrawState();
void ResetDrawState();

void RegisterGeometryType();

} // namespace tz::graphics

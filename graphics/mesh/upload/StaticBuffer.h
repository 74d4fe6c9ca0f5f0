#pragma once
// Static buffers: geometry written once on the CPU, straight into locked graphics-core
// buffers, then drawn every frame as a list of batches. One process-wide builder holds the
// buffers being filled, so one static buffer is built (Begin ... Flush) at a time. Quads
// draw through the shared quad index buffer, hence at most 8,184 vertices per quad buffer.

#include <cstdint>
#include <vector>

namespace tz::graphics {
struct IndexBuffer;
struct RenderStateBlock;
struct VertexBuffer;
struct VertexDeclaration;
} // namespace tz::graphics

// 0 points, 1 lines, 2 triangles, 3 quads, 4 triangle strip, 5 triangle fan.
enum eStaticPrimitive : int32_t
{
    kStaticPoints = 0,
    kStaticLines = 1,
    kStaticTriangles = 2,
    kStaticQuads = 3,
    kStaticTriangleStrip = 4,
    kStaticTriangleFan = 5,
};

inline constexpr uint32_t kStaticBufferFormats = 12;
// The vertex-format names of the format indices.
extern const char* const kStaticBufferFormatNames[kStaticBufferFormats];

struct StaticBufferBatch
{
    int32_t vertexBuffer;
    int32_t firstVertex;
    int32_t vertexCount;
    int32_t indexBuffer; // -1: not indexed
    int32_t firstIndex;
    int32_t indexCount;
};
static_assert(sizeof(StaticBufferBatch) == 24);

class cStaticBuffer
{
public:
    cStaticBuffer(int32_t kind, uint32_t format);
    virtual ~cStaticBuffer();
    cStaticBuffer(const cStaticBuffer&) = delete;
    cStaticBuffer& operator=(const cStaticBuffer&) = delete;

    virtual int32_t AddRef() { return ++mRefCount; }
    virtual int32_t Release();
    virtual int32_t RefCount() const { return mRefCount; }

    // Format index below 12.
    void SetVertexFormat(uint32_t format);
    // Room for up to count vertices (cut to what the kind draws whole); the count granted,
    // 0 when no buffer could be locked.
    int32_t AllocVertices(int32_t count, void** vertices, uint32_t* stride);
    // v vertices and n 16-bit indices (counting from the batch's first vertex). False for
    // more than 32,767 vertices or 65,536 indices, or when fewer than v vertices or no index
    // memory could be had (nothing is reserved then).
    bool AllocIndexed(int32_t v, void** vertices, uint32_t* stride, int32_t n, uint16_t** indices);
    void CloseBatch();
    void Flush();
    // Draws every batch; with a state, inside a shader-data scope with the state applied.
    void Dispatch(uint32_t drawArgument, tz::graphics::RenderStateBlock* state);

    int32_t Kind() const { return mKind; }
    const std::vector<StaticBufferBatch>& Batches() const { return mBatches; }
    const std::vector<tz::graphics::VertexBuffer*>& VertexBuffers() const { return mVertexBuffers; }
    const std::vector<tz::graphics::IndexBuffer*>& IndexBuffers() const { return mIndexBuffers; }
    tz::graphics::VertexDeclaration* VertexFormat() const { return mVertexFormat; }

private:
    int32_t mRefCount = 0;
    std::vector<tz::graphics::VertexBuffer*> mVertexBuffers;
    std::vector<tz::graphics::IndexBuffer*> mIndexBuffers;
    std::vector<StaticBufferBatch> mBatches;
    tz::graphics::VertexDeclaration* mVertexFormat = nullptr;
    int32_t mKind = 0;
};

namespace StaticBufferDraw {

// The builder (graphics start-up and shutdown); Create takes a use of the shared quad
// index buffer, Destroy gives it back.
bool CreateStaticBufferDraw();
void DestroyStaticBufferDraw();
bool Exists();
// A new static buffer with one reference, made current; null without a builder or memory.
cStaticBuffer* Begin(uint32_t unused, int32_t kind, uint32_t format, int32_t minVertexCapacity);
cStaticBuffer* Current();
// The open buffers' state (tests).
int32_t VertexCapacity();
int32_t VerticesUsed();

} // namespace StaticBufferDraw

// Puts the builder under the graphics system's static-buffer-draw manager kind: started at
// graphics start-up, stopped at shutdown.
void RegisterStaticBufferDrawManager();

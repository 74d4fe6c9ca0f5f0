/*
 * Keeps a geometry's cached counts in step with its buffers and turns it into Direct3D draw calls.
 * The setters store a buffer in its slot first and then recompute the primitive count from it.
 * Draw flushes render states, lets the pipeline prepare, binds streams and indices, and issues the
 * call; DrawVertexBuffer does the same for a bare vertex buffer, without flush or indices. Both
 * share gDraw, which carries the primitive type chosen outside the geometry and records what was
 * drawn.
 */
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"

#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/TypeRegistry.h"

#include <cstring>

namespace tz::graphics {
namespace {

DrawState gDraw{int32_t(D3DPT_TRIANGLELIST), 0, 0, 0};

// Twelve vertices give 6 listed lines, 11 strip lines, 4 listed triangles or 10 strip or fan
// triangles. The guards keep short input from wrapping below zero, and an unknown type, -1
// included, counts as 0.
uint32_t CountFor(int32_t type, uint32_t n)
{
    switch (type)
    {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return n / 2;
    case D3DPT_LINESTRIP: return n > 0 ? n - 1 : 0;
    case D3DPT_TRIANGLELIST: return n / 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return n > 1 ? n - 2 : 0;
    default: return 0;
    }
}

bool HasStreamOffsets() { return (GetDevice()->caps.DevCaps2 & D3DDEVCAPS2_STREAMOFFSET) != 0; }

Pipeline* Current() { return static_cast<Pipeline*>(const_cast<void*>(Driver().shadow.ff.pipeline)); }

} // namespace

DrawState& GetDrawState() { return gDraw; }
void ResetDrawState() { gDraw = DrawState{int32_t(D3DPT_TRIANGLELIST), 0, 0, 0}; }

// The storage must hold SizeFor(streamCount) bytes, since the stream slots behind the header are
// cleared too.
Geometry* Geometry::Init(void* storage, uint32_t streamCount)
{
    auto* g = static_cast<Geometry*>(storage);
    std::memset(static_cast<void*>(g), 0, SizeFor(streamCount));
    g->size = uint32_t(SizeFor(streamCount));
    g->primitiveType = -1;
    g->streamCount = streamCount;
    return g;
}

VertexBuffer* Geometry::Stream(uint32_t slot) const
{
    return slot < streamCount ? SlotAs<VertexBuffer>(Streams()[slot]) : nullptr;
}

IndexBuffer* Geometry::Indices() const { return SlotAs<IndexBuffer>(indexBuffer); }

// Type -1 takes the index buffer's type and gives 0 when there is none. Elements come from
// indexCount, else the index buffer's count, else stream 0's vertex count. An index buffer of 36
// drawn as a triangle list gives 12.
uint32_t Geometry::GetPrimitiveCount(int32_t type) const
{
    const IndexBuffer* ib = Indices();
    if (type == -1 && ib)
        type = int32_t(ib->primitiveType);
    if (type == -1)
        return 0;
    uint32_t n;
    if (ib)
        n = indexCount ? indexCount : ib->count;
    else
    {
        const VertexBuffer* vb = Stream(0);
        n = vb ? vb->count : 0;
    }
    return CountFor(type, n);
}

int Geometry::SetVertexBuffer(uint32_t slot, VertexBuffer* buffer)
{
    if (slot >= streamCount)
        return 0;
    AssignSlot(Streams()[slot], buffer);
    primitiveCount = GetPrimitiveCount(primitiveType);
    // Keeps the smallest count, with 0 meaning not set yet: buffers of 100 and then 60 vertices
    // leave 60. Removing a buffer or setting a larger one does not raise it again.
    if (buffer && (vertexCount == 0 || vertexCount > buffer->count))
        vertexCount = buffer->count;
    return 1;
}

// A count of 0 goes back to the index buffer's own count. The type is refreshed first because the
// primitive count depends on it.
void Geometry::SetIndexCount(uint32_t count)
{
    indexCount = count;
    if (const IndexBuffer* ib = Indices())
        primitiveType = int32_t(ib->primitiveType);
    primitiveCount = GetPrimitiveCount(primitiveType);
}

// With null the previous primitive type stays, and the count is taken from stream 0 instead.
void Geometry::SetIndexBuffer(IndexBuffer* buffer)
{
    AssignSlot(indexBuffer, buffer);
    if (buffer)
        primitiveType = int32_t(buffer->primitiveType);
    primitiveCount = GetPrimitiveCount(primitiveType);
}

void Geometry::Clear()
{
    for (uint32_t i = 0; i < streamCount; ++i)
        AssignSlot(Streams()[i], nullptr);
    AssignSlot(indexBuffer, nullptr);
}

void Geometry::Draw()
{
    DriverData& d = Driver();
    if (!d.device)
        return;
    FlushRenderStates();
    Pipeline* pipeline = Current();
    if (pipeline && pipeline->prepare && pipeline->prepare(this) == 0)
        return;
    // Cleared only after prepare, which can still read what changed. When prepare refuses, the
    // draw is dropped and the mask is kept.
    d.changed = 0;

    const bool offsets = HasStreamOffsets();
    // For devices without stream offsets, the buffer's first vertex is applied through the draw
    // call instead. Where offsets are supported, the loop below sets both values back to 0, so the
    // start is not counted twice.
    if (streamCount == 1)
    {
        const VertexBuffer* vb = Stream(0);
        gDraw.baseVertexIndex = vb ? int32_t(vb->first) : 0;
        gDraw.startVertex = vb ? vb->first : 0;
    }
    for (uint32_t i = 0; i < streamCount; ++i)
    {
        const VertexBuffer* vb = Stream(i);
        IDirect3DVertexBuffer9* buffer = vb ? vb->D3DBuffer() : nullptr;
        uint32_t stride = 0;
        uint32_t offset = 0;
        if (vb)
        {
            const VertexDeclaration* decl = vb->Declaration();
            stride = decl ? decl->stride : vb->stride;
            if (offsets)
            {
                // A buffer starting at vertex 100 with stride 32 is bound at byte 3200.
                offset = vb->first * stride;
                gDraw.baseVertexIndex = 0;
                gDraw.startVertex = 0;
            }
        }
        if (Failed(SetStreamSource(i, buffer, offset, stride)))
            return;
    }
    // Streams left bound by an earlier draw with more streams are dropped. After a draw with 3, a
    // geometry with 1 passes the range 1 to 3.
    if (d.shadow.streamsUsed > streamCount)
        UnbindStreams(streamCount, d.shadow.streamsUsed);
    d.shadow.streamsUsed = streamCount;

    // A state that names no primitive type (-1, as most materials' states) draws the geometry
    // as its buffers say: an invalid type reached the device and drew nothing.
    const int32_t type = gDraw.primitiveType >= 1 && gDraw.primitiveType <= 6 ? gDraw.primitiveType : primitiveType;
    // The cached count holds only for the geometry's own type. 36 indices cached as 12 listed
    // triangles become 34 when the state asks for a strip.
    const uint32_t count = type == primitiveType ? primitiveCount : GetPrimitiveCount(type);
    gDraw.primitiveCount = count;

    if (IndexBuffer* ib = Indices())
    {
        if (Failed(SetIndices(ib->D3DBuffer())))
            return;
        // The buffer's own first index is added to startIndex: 600 and 30 start the draw at index
        // 630.
        d.device->DrawIndexedPrimitive(D3DPRIMITIVETYPE(type), gDraw.baseVertexIndex, minVertex, vertexCount,
                                       ib->first + startIndex, count);
    }
    else
        d.device->DrawPrimitive(D3DPRIMITIVETYPE(type), gDraw.startVertex, count);
}

int32_t DrawVertexBuffer(IDirect3DVertexBuffer9* buffer, uint32_t startVertex, uint32_t vertexCount, uint32_t stride)
{
    DriverData& d = Driver();
    if (!d.device)
        return E_FAIL;
    alignas(Geometry) static uint8_t sEmpty[kGeometryHeaderSize];
    // Prepare expects a geometry, so it gets one without streams, initialised again on each call
    // so that nothing written to it earlier remains.
    Geometry* empty = Geometry::Init(sEmpty, 0);
    Pipeline* pipeline = Current();
    if (pipeline && pipeline->prepare && pipeline->prepare(empty) == 0)
        return E_FAIL;
    d.changed = 0;
    const HRESULT hr = SetStreamSource(0, buffer, 0, stride);
    if (Failed(hr))
        return hr;
    if (d.shadow.streamsUsed > 1)
        UnbindStreams(1, d.shadow.streamsUsed);
    d.shadow.streamsUsed = 1;
    const int32_t type = gDraw.primitiveType;
    // There is no geometry type to fall back on here, so a state that names none fails. The stream
    // is already bound by then.
    if (type < 1 || type > 6)
        return E_FAIL;
    const uint32_t count = CountFor(type, vertexCount);
    gDraw.primitiveCount = count;
    gDraw.startVertex = startVertex;
    return d.device->DrawPrimitive(D3DPRIMITIVETYPE(type), startVertex, count);
}

int Geometry::Load(void* object, core::ArenaContext* context)
{
    auto* g = static_cast<Geometry*>(object);
    if (!g || !context || !context->arena || context->currentSize < kGeometryHeaderSize)
        return 0;
    // The record must hold its streams inside the loaded entry.
    if (g->streamCount > (context->currentSize - kGeometryHeaderSize) / 4 || g->size != SizeFor(g->streamCount) ||
        g->size > context->currentSize)
        return 0;
    // Only an index buffer and vertex buffers: a reference to an object of another type
    // counts as none, so nothing later drives it as a buffer.
    auto resolve = [&](uint32_t& field, uint32_t type) {
        // The stored reference is replaced by the slot in the same field, so a record must be
        // fixed up only once.
        field = AcquireSlot(context->arena->ResolveOfType(field, type));
    };
    resolve(g->indexBuffer, kIndexBufferType);
    for (uint32_t i = 0; i < g->streamCount; ++i)
        resolve(g->Streams()[i], kVertexBufferType);
    return 1;
}

void Geometry::ReleaseObject(void*) {}

void RegisterGeometryType()
{
    if (core::TypeRecord* r = core::TypeRegistry::FindOrAdd(kGeometryType))
    {
        r->Fixup = Geometry::Load;
        r->Release = Geometry::ReleaseObject;
    }
}

} // namespace tz::graphics

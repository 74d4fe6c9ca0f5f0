/*
 * Turns draw requests into Direct3D 9 calls. The OV entries pack their arguments into one record
 * for DrawEntry, which sets material, overlay and texture state, binds the geometry, uploads
 * shader data, draws and counts. The DrawBuffers pair goes through DrawPlain, which has no
 * material steps, and the dynamic-vertex pair locks ring memory and then draws from it. They share
 * the device, the shader-data table and the driver's changed mask, so order matters: states,
 * textures and the declaration have to be in place before UploadShaderData runs.
 */
#include "graphics/world/DrawEntries.h"

#include "graphics/core/materials/Material.h"
#include "graphics/core/renderer/DrawStatistics.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>

namespace {

namespace g = tz::graphics;

// The record under this id carries the current pass index, which ApplyOverlay uses to choose the
// overlay's state.
constexpr uint32_t kPassRecordId = 513;
// Direct3D 9's indexed-data flag for a stream frequency; the low bits hold how many times the
// geometry is repeated.
constexpr uint32_t kGeometryData = 0x40000000u;
// Direct3D 9's instance-data flag; the low bits hold how many instances are drawn per step of the
// stream.
constexpr uint32_t kInstanceData = 0x80000000u;

// A null statistics pointer turns counting off. Callers multiply by the instance count first, and
// an instanced draw still adds a single draw call.
void Count(cDrawStatistics* statistics, uint32_t first, uint32_t second)
{
    if (!statistics)
        return;
    statistics->mVertices += first;
    statistics->mIndices += second;
    statistics->mDrawCalls += 1;
}

// A null block leaves the current state alone. The save comes before Apply so that it works on
// what held before the block's state went in.
void ApplyBlock(g::RenderStateBlock* block)
{
    if (!block)
        return;
    SaveMaterialShaderData(block);
    block->Apply();
}

// The overlay material's state for the current pass, when one is set.
void ApplyOverlay()
{
    const auto* overlay = static_cast<const Materials::cMaterial*>(GetShaderData(kShaderDataOverlayMaterial));
    if (!overlay)
        return;
    // Without a pass record the overlay is taken for pass 0.
    const auto* record = static_cast<const ShaderPassRecord*>(GetShaderData(kPassRecordId));
    const uint32_t pass = record ? record->pass : 0;
    if (pass >= Materials::kMaterialStates)
        return;
    // The pass leads to a state indirectly: if pass 2 is enabled and its mStateIndex is 5,
    // mStates[5] is applied. Both indices are range-checked before use, and a failed check draws
    // without the overlay.
    const Materials::cMaterialPass& entry = overlay->mPasses[pass];
    if (entry.mEnabled && entry.mStateIndex < Materials::kMaterialStates)
        ApplyBlock(overlay->mStates[entry.mStateIndex]);
}

// Stage i receives textures[i]; stages from count upwards keep what they had. With a count of 0
// the array is not read, so it may be null.
void BindTextures(g::Raster* const* textures, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        g::SetTexture(i, textures[i]);
    // Has to be set before UploadShaderData, which clears the mask once the program's prepare
    // callback has run.
    if (count)
        g::link::ChangedMask() |= g::kChangedTexture;
}

// The current shader program uploads the shader data it uses; the changed word is cleared.
bool UploadShaderData()
{
    // The prepare callback takes a geometry and these draws have none, so it gets a bare header
    // built in this shared buffer.
    alignas(g::Geometry) static uint8_t sEmpty[g::kGeometryHeaderSize];
    int ok = 1;
    // With no pipeline, or one without a prepare callback, there is nothing to refuse the draw and
    // the result stays success.
    if (g::Pipeline* pipeline = g::link::CurrentPipeline(); pipeline && pipeline->prepare)
        ok = pipeline->prepare(g::Geometry::Init(sEmpty, 0));
    g::link::ChangedMask() = 0;
    return ok != 0;
}

// BindStreams uses this for the instance buffer, whose own declaration gives the step from one
// instance to the next.
uint32_t Stride(g::VertexDeclaration* declaration) { return declaration ? declaration->stride : 0; }

// The bytes of one vertex of a stream: the end of the declaration's furthest element on it.
// An instanced declaration's own stride is that of its last element's stream (the instances).
uint32_t StreamStride(const g::VertexDeclaration* declaration, uint32_t stream)
{
    if (!declaration)
        return 0;
    // The maximum is kept because elements need not be listed by offset. A 12-byte element at
    // offset 0 and an 8-byte one at offset 12 give max(12, 20) = 20. Padding after the last
    // element is not counted.
    uint32_t end = 0;
    for (uint32_t i = 0; i < declaration->count; ++i) {
        const g::VertexElement& e = declaration->Elements()[i];
        if (e.stream == stream)
            end = std::max(end, uint32_t(e.offset) + g::DeclarationTypeSize(e.type));
    }
    return end;
}

// Null instances mean an ordinary draw. With instances the stream frequencies stay changed on the
// device, so the caller must call ResetFrequencies after drawing.
void BindStreams(g::VertexBuffer* vertices, uint32_t stride, g::VertexBuffer* instances, uint32_t firstInstance,
                 uint32_t instanceCount)
{
    IDirect3DDevice9* device = g::D3DDevice();
    g::SetStreamSource(0, vertices->D3DBuffer(), 0, stride);
    uint32_t firstCleared = 1;
    if (instances) {
        // For 36 instances stream 0 gets 0x40000024 and stream 1 gets 0x80000001, which advances
        // one instance element per copy.
        device->SetStreamSourceFreq(0, kGeometryData | instanceCount);
        device->SetStreamSourceFreq(1, kInstanceData | 1);
        const uint32_t instanceStride = Stride(instances->Declaration());
        // The first instance is chosen by byte offset: instance 10 at a stride of 64 starts at
        // byte 640.
        g::SetStreamSource(1, instances->D3DBuffer(), firstInstance * instanceStride, instanceStride);
        firstCleared = 2;
    }
    // Unbinds buffers left by earlier draws. Starting at 2 for an instanced draw keeps the
    // instance stream just bound.
    for (uint32_t s = firstCleared; s < g::kShadowStreams; ++s)
        g::SetStreamSource(s, nullptr, 0, 0);
}

// A frequency of 1 is the Direct3D default. Frequencies persist on the device, so without this the
// next ordinary draw would inherit the instancing setup.
void ResetFrequencies()
{
    IDirect3DDevice9* device = g::D3DDevice();
    device->SetStreamSourceFreq(0, 1);
    device->SetStreamSourceFreq(1, 1);
}

// One draw's arguments. The OV entries fill it by position, so reordering the fields means
// reordering their braced lists too. The pointers are borrowed for the length of the call.
struct EntryDraw
{
    const char* label;
    g::RenderStateBlock* block;
    const cMaterialInfo* info;
    // Null selects the vertex buffer's own declaration.
    g::VertexDeclaration* declaration;
    g::VertexBuffer* vertices;
    g::IndexBuffer* indices;
    uint32_t startIndex;
    uint32_t indexCount;
    g::VertexBuffer* instances;
    uint32_t firstInstance;
    uint32_t instanceCount;
    g::Raster* const* textures;
    uint32_t textureCount;
    // When false, the textures are bound after the overlay, so stages supplied by the draw win
    // over what the overlay put there.
    bool texturesBeforeOverlay;
};

// The early return comes before the scope is pushed, so pushes and pops stay paired.
void DrawEntry(const EntryDraw& e, cDrawStatistics* statistics)
{
    if (!g::D3DDevice() || !e.vertices || !e.indices)
        return;
    PushShaderDataScope(e.label);
    ApplyBlock(e.block);
    if (e.info)
        e.info->ApplyShaderData();
    if (e.texturesBeforeOverlay)
        BindTextures(e.textures, e.textureCount);
    ApplyOverlay();
    if (!e.texturesBeforeOverlay)
        BindTextures(e.textures, e.textureCount);
    // Must follow the block and the overlay, since it sends the cached states of both to the
    // device.
    g::FlushRenderStates();
    g::VertexDeclaration* declaration = e.declaration ? e.declaration : e.vertices->Declaration();
    // Bound before the upload because a shader-data routine may depend on it: the skin influence
    // limit is read from the current declaration.
    g::BindVertexDeclaration(declaration);
    UploadShaderData();
    // Needs both a buffer and a non-zero count; otherwise stream 1 is cleared and one plain copy
    // is drawn.
    const bool instanced = e.instances && e.instanceCount;
    BindStreams(e.vertices, StreamStride(declaration, 0), instanced ? e.instances : nullptr, e.firstInstance,
                e.instanceCount);
    g::SetIndices(e.indices->D3DBuffer());
    // Both buffers may start inside a larger Direct3D buffer. With indices->first 300 and
    // startIndex 6 reading begins at index 306, and with vertices->first 100 an index value of 0
    // fetches vertex 100.
    g::D3DDevice()->DrawIndexedPrimitive(D3DPRIMITIVETYPE(e.indices->primitiveType), int32_t(e.vertices->first), 0,
                                         e.vertices->count, e.indices->first + e.startIndex,
                                         PrimitiveCount(e.indices->primitiveType, e.indexCount));
    // The index count stands in for vertices as well: 36 indices drawn for 10 instances add 360 to
    // both totals.
    const uint32_t counted = e.indexCount * (instanced ? e.instanceCount : 1);
    if (instanced)
        ResetFrequencies();
    Count(statistics, counted, counted);
    PopShaderDataScope(e.label);
}

} // namespace

// Integer division drops an incomplete primitive: 7 indices make 2 triangles as a list and 5 as a
// strip.
uint32_t PrimitiveCount(uint32_t type, uint32_t n)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return n;
    case D3DPT_LINELIST:
        return n / 2;
    case D3DPT_LINESTRIP:
        // The guard here and the one for strips and fans keep the unsigned subtraction from
        // wrapping to a huge count.
        return n ? n - 1 : 0;
    case D3DPT_TRIANGLELIST:
        return n / 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return n >= 2 ? n - 2 : 0;
    default:
        return 0;
    }
}

namespace OV {

void Draw1(g::RenderStateBlock* block, g::VertexBuffer* vertices, g::IndexBuffer* indices, g::Raster* const* textures,
           uint32_t textureCount, uint32_t startIndex, uint32_t indexCount, cDrawStatistics* statistics)
{
    DrawEntry({"OV::Draw1", block, nullptr, nullptr, vertices, indices, startIndex, indexCount, nullptr, 0, 0, textures,
               textureCount, false},
              statistics);
}

// Passes no textures, so the stages stay as the block, the material information and the overlay
// leave them.
void Draw3(g::RenderStateBlock* block, const cMaterialInfo* info, g::VertexDeclaration* declaration,
           g::VertexBuffer* vertices, g::IndexBuffer* indices, uint32_t startIndex, uint32_t indexCount,
           g::VertexBuffer* instances, uint32_t firstInstance, uint32_t instanceCount, cDrawStatistics* statistics)
{
    DrawEntry({"OV::Draw3", block, info, declaration, vertices, indices, startIndex, indexCount, instances,
               firstInstance, instanceCount, nullptr, 0, false},
              statistics);
}

// The unnamed first argument is ignored.
void Draw4(uint32_t, g::RenderStateBlock* block, g::VertexDeclaration* declaration, g::VertexBuffer* vertices,
           g::IndexBuffer* indices, uint32_t startIndex, uint32_t indexCount, g::VertexBuffer* instances,
           uint32_t firstInstance, uint32_t instanceCount, g::Raster* const* textures, uint32_t textureCount,
           cDrawStatistics* statistics)
{
    DrawEntry({"OV::Draw4", block, nullptr, declaration, vertices, indices, startIndex, indexCount, instances,
               firstInstance, instanceCount, textures, textureCount, false},
              statistics);
}

void Draw5(g::RenderStateBlock* block, const cMaterialInfo* info, g::VertexBuffer* vertices, g::IndexBuffer* indices,
           uint32_t startIndex, uint32_t indexCount, cDrawStatistics* statistics)
{
    DrawEntry({"OV::Draw5", block, info, nullptr, vertices, indices, startIndex, indexCount, nullptr, 0, 0, nullptr, 0,
               false},
              statistics);
}

} // namespace OV

namespace {

// Needs an explicit declaration; unlike DrawEntry it does not fall back to the vertex buffer's
// own.
void DrawPlain(uint32_t type, g::VertexDeclaration* declaration, g::VertexBuffer* vertices, uint32_t startVertex,
               uint32_t vertexCount, g::IndexBuffer* indices, uint32_t startIndex, uint32_t indexCount,
               g::VertexBuffer* instances, uint32_t firstInstance, uint32_t instanceCount, cDrawStatistics* statistics)
{
    IDirect3DDevice9* device = g::D3DDevice();
    if (!device || !vertices || !declaration)
        return;
    g::BindVertexDeclaration(declaration);
    const bool uploaded = UploadShaderData();
    if (!uploaded && !instances)
        return;
    BindStreams(vertices, StreamStride(declaration, 0), instances, firstInstance, instanceCount);
    if (indices) {
        g::SetIndices(indices->D3DBuffer());
        // The primitive type is the caller's, not the one stored in the index buffer.
        device->DrawIndexedPrimitive(D3DPRIMITIVETYPE(type), int32_t(startVertex + vertices->first), 0, vertexCount,
                                     startIndex + indices->first, PrimitiveCount(type, indexCount));
    } else {
        // DrawPrimitive has no base vertex, so the buffer's offset goes into the start vertex.
        device->DrawPrimitive(D3DPRIMITIVETYPE(type), startVertex + vertices->first, PrimitiveCount(type, vertexCount));
    }
    // 24 vertices and 36 indices drawn 10 times count as 240 and 360.
    const uint32_t times = instances ? instanceCount : 1;
    if (instances)
        ResetFrequencies();
    Count(statistics, vertexCount * times, indexCount * times);
}

} // namespace

void DrawBuffers(uint32_t type, g::VertexDeclaration* declaration, g::VertexBuffer* vertices, uint32_t startVertex,
                 uint32_t vertexCount, g::IndexBuffer* indices, uint32_t startIndex, uint32_t indexCount,
                 cDrawStatistics* statistics)
{
    if (vertexCount == 0)
        return;
    DrawPlain(type, declaration, vertices, startVertex, vertexCount, indices, startIndex, indexCount, nullptr, 0, 0,
              statistics);
}

void DrawBuffersInstanced(uint32_t type, g::VertexDeclaration* declaration, g::VertexBuffer* vertices,
                          uint32_t startVertex, uint32_t vertexCount, g::IndexBuffer* indices, uint32_t startIndex,
                          uint32_t indexCount, g::VertexBuffer* instances, uint32_t firstInstance,
                          uint32_t instanceCount, cDrawStatistics* statistics)
{
    // Null instances must be stopped here, because DrawPlain would take them as a request for an
    // ordinary draw.
    if (vertexCount == 0 || instanceCount == 0 || !instances)
        return;
    DrawPlain(type, declaration, vertices, startVertex, vertexCount, indices, startIndex, indexCount, instances,
              firstInstance, instanceCount, statistics);
}

uint32_t GetDynamicVertexCapacity(uint32_t stride)
{
    return stride ? g::GetBufferPoolSettings().ringSize / stride : 0;
}

// The record is filled only on success and its primitiveType is left as the caller set it. After a
// null result the other fields keep their earlier values.
void* BeginDynamicVertices(uint32_t stride, uint32_t count, DynamicVertices* record)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    void* data = nullptr;
    uint32_t first = 0;
    if (!record || stride == 0 || count == 0 || Failed(g::LockDynamicVertices(stride, count, &buffer, &data, &first)) ||
        !data)
        return nullptr;
    record->stride = stride;
    record->count = count;
    record->buffer = buffer;
    record->data = data;
    // Counted in vertices, not bytes; EndDynamicVertices passes it on as the start vertex.
    record->firstVertex = first;
    return data;
}

// A null buffer means nothing is pending, so a second call on the same record does nothing.
void EndDynamicVertices(DynamicVertices* record, cDrawStatistics* statistics)
{
    IDirect3DDevice9* device = g::D3DDevice();
    if (!record || !record->buffer || !device)
        return;
    // Direct3D cannot draw from a locked buffer, so this comes first, and it happens even if the
    // shader program then refuses the draw.
    g::UnlockDynamicVertices(record->buffer);
    // The state's shader program binds its shaders as the other draws do; one it refuses
    // draws nothing rather than with whatever was bound before.
    g::FlushRenderStates();
    if (UploadShaderData()) {
        g::SetStreamSource(0, record->buffer, 0, record->stride);
        for (uint32_t s = 1; s < g::kShadowStreams; ++s)
            g::SetStreamSource(s, nullptr, 0, 0);
        device->DrawPrimitive(D3DPRIMITIVETYPE(record->primitiveType), record->firstVertex,
                              PrimitiveCount(record->primitiveType, record->count));
        Count(statistics, record->count, record->count);
    }
    // Marks the record as finished; the data pointer is no longer writable after the unlock.
    record->buffer = nullptr;
    record->data = nullptr;
}

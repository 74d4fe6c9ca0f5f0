#pragma once
// Buffer pools: static geometry packed into shared managed buffers (one group of chunks
// per stride or index size and usage, free ranges merged back on release), dynamic buffers
// kept in reuse lists, and a ring of four dynamic vertex buffers for immediate-mode
// vertices that live for one frame. Bookkeeping records come from record pools.

#include "compat/d3d9/d3d9types.h"

#include <cstdint>

class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;

namespace tz::graphics {

struct VertexBuffer;
struct IndexBuffer;

// Sizes the renderer core may change before the device is created; 0 switches the
// mechanism off.
struct BufferPoolSettings
{
    uint32_t ringSize = 131072;
    uint32_t vertexChunkSize = 131072;
    uint32_t indexChunkSize = 131072;
    uint32_t dynamicIndex = 256;
};
BufferPoolSettings& GetBufferPoolSettings();

// Dynamic vertex buffers and the ring.
HRESULT ObtainDynamicVertexBuffer(uint32_t bytes, IDirect3DVertexBuffer9** buffer, VertexBuffer* owner);
void ReturnDynamicVertexBuffer(IDirect3DVertexBuffer9* buffer);
int InitDynamicVertexBuffers();
void DestroyDynamicVertexBuffers();
void ReleaseDynamicVertexBuffers();
void RecreateDynamicVertexBuffers();
HRESULT LockDynamicVertices(uint32_t stride, uint32_t count, IDirect3DVertexBuffer9** buffer, void** data,
                            uint32_t* firstVertex);
HRESULT UnlockDynamicVertices(IDirect3DVertexBuffer9* buffer);
void AdvanceDynamicVertexRing();

// Range pools.
int InitVertexRangePool();
void DestroyVertexRangePool();
HRESULT AllocateVertexRange(uint32_t stride, uint32_t usage, uint32_t bytes, bool mayShare,
                            IDirect3DVertexBuffer9** buffer, uint32_t* firstVertex);
void FreeVertexRange(uint32_t stride, uint32_t usage, uint32_t bytes, IDirect3DVertexBuffer9* buffer,
                     uint32_t byteOffset);
int InitIndexRangePool();
void DestroyIndexRangePool();
HRESULT AllocateIndexRange(uint32_t indexSize, uint32_t usage, uint32_t bytes, bool mayShare,
                           IDirect3DIndexBuffer9** buffer, uint32_t* firstIndex);
void FreeIndexRange(uint32_t indexSize, uint32_t usage, uint32_t bytes, IDirect3DIndexBuffer9* buffer,
                    uint32_t byteOffset);

// Dynamic index buffers (format 101: 16-bit list, any other: 32-bit list).
HRESULT ObtainDynamicIndexBuffer(uint32_t bytes, uint32_t format, IDirect3DIndexBuffer9** buffer, IndexBuffer* owner);
void ReturnDynamicIndexBuffer(IDirect3DIndexBuffer9* buffer);
int InitDynamicIndexBuffers();
void DestroyDynamicIndexBuffers();
void ReleaseDynamicIndexBuffers();
void RecreateDynamicIndexBuffers();

// For tests: the ring slots and the free ranges of a group.
struct RingSlotInfo
{
    IDirect3DVertexBuffer9* buffer;
    uint32_t capacity;
    uint32_t used;
};
RingSlotInfo GetRingSlot(uint32_t slot);
uint32_t GetCurrentRingSlot();
// Free ranges of the vertex group (stride, usage): count, and the first one's extent.
uint32_t CountFreeVertexRanges(uint32_t stride, uint32_t usage, uint32_t* firstOffset = nullptr,
                               uint32_t* firstSize = nullptr);

} // namespace tz::graphics

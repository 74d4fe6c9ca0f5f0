#pragma once
// A vertex buffer: the driver's handle on a dynamic Direct3D vertex buffer or on a range
// inside a shared one handed out by the buffer pools. Also the stored form of vertex
// buffers in loaded data (28 bytes); pointer fields hold slots (GraphicsSlot.h) while live.

#include "platform/src/core/MemoryRequirement.h"

#include <cstddef>
#include <cstdint>

class IDirect3DVertexBuffer9;

namespace tz::core {
struct ArenaContext;
}

namespace tz::graphics {

struct VertexDeclaration;

inline constexpr uint32_t kVertexBufferType = 0x20005;
inline constexpr uint32_t kBufferShareWithOffsets = 0x400000; // share only with stream offsets
inline constexpr uint32_t kBufferNeverShare = 0x800000;
// Buffer lock modes.
inline constexpr uint32_t kBufferRead = 0x1;
inline constexpr uint32_t kBufferWrite = 0x2;
inline constexpr uint32_t kBufferDiscard = 0x4;
inline constexpr uint32_t kBufferNoOverwrite = 0x8;

struct VertexBuffer
{
    uint32_t declaration; // slot of the declaration; a reference in loaded data
    uint32_t buffer;      // slot of the Direct3D vertex buffer
    uint32_t first;
    uint32_t count;
    uint32_t flags; // usage bits plus 0x400000 and 0x800000
    uint8_t stride;
    uint8_t lockState;
    uint16_t reserved;
    uint32_t initialData; // a reference in loaded data; slot of the data once loaded

    static tz::core::MemoryRequirement GetSizeRequirements();
    // Creation flags: bits 0-1 usage mode (0 write-only, 1 dynamic, 2 readable, 3 invalid),
    // bit 2 share only with stream offsets, bit 3 never share.
    static VertexBuffer* Init(void* storage, VertexDeclaration* declaration, uint32_t count, uint32_t creationFlags);
    static int Load(void* object, tz::core::ArenaContext* context);
    static void ReleaseObject(void* object);

    void* Lock(uint32_t mode, uint32_t offset, uint32_t size);
    VertexBuffer* Unlock();
    void Release();

    IDirect3DVertexBuffer9* D3DBuffer() const;
    VertexDeclaration* Declaration() const;
    bool IsDynamic() const { return flags & 0x200; }
    bool MayShare() const;
};
static_assert(sizeof(VertexBuffer) == 28);
static_assert(offsetof(VertexBuffer, stride) == 20 && offsetof(VertexBuffer, initialData) == 24);

void RegisterBufferTypes();

} // namespace tz::graphics

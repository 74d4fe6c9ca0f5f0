#pragma once
// An index buffer: the driver's handle on a dynamic Direct3D index buffer or on a range
// inside a shared one. Also the stored form in loaded data (28 bytes); pointer fields hold
// slots (GraphicsSlot.h) while live.

#include "platform/src/core/MemoryRequirement.h"

#include <cstddef>
#include <cstdint>

class IDirect3DIndexBuffer9;

namespace tz::core {
struct ArenaContext;
}

namespace tz::graphics {

inline constexpr uint32_t kIndexBufferType = 0x20007;

struct IndexBufferLock
{
    void* data;
    uint32_t format;
    uint32_t mode;
};

struct IndexBuffer
{
    uint32_t buffer; // slot of the Direct3D index buffer
    uint32_t first;
    uint32_t count;
    uint32_t flags;  // usage bits (0x8 write-only, 0x200 dynamic) plus 0x800000 never share
    uint32_t format; // 101: 16-bit indices; anything else 32-bit
    uint32_t primitiveType;
    uint32_t initialData; // a reference in loaded data; slot of the data once loaded

    static tz::core::MemoryRequirement GetSizeRequirements();
    static IndexBuffer* Init(void* storage, const uint32_t* formatDescriptor, uint32_t count, uint32_t flags,
                             uint32_t primitiveType);
    static int Load(void* object, tz::core::ArenaContext* context);
    static void ReleaseObject(void* object);

    IndexBuffer* Lock(uint32_t mode, IndexBufferLock* lock);
    void Unlock(IndexBufferLock* lock);
    uint32_t GetIndexBits() const;
    void Release();

    uint32_t ElementSize() const { return format == 101 ? 2 : 4; }
    bool IsDynamic() const { return (flags & 0x208) == 0x208; }
    IDirect3DIndexBuffer9* D3DBuffer() const;
};
static_assert(sizeof(IndexBuffer) == 28);

} // namespace tz::graphics

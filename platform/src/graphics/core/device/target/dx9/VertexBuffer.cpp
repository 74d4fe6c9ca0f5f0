/*
 * Creates, loads, locks and releases vertex buffer records, backed by a dynamic Direct3D buffer or
 * by a range inside a pooled one. Init works out stride and flags from its arguments, while Load
 * finds them stored; both then call ObtainRange for the backing. Release computes the range to
 * hand back from the same fields, so stride, count, first and flags must stay unchanged while a
 * buffer is held. RegisterBufferTypes hooks Load and ReleaseObject into the type registry.
 */
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include "compat/d3d9/d3d9.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/TypeRegistry.h"
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstring>

namespace tz::graphics {

namespace {

// The Direct3D usage part of flags. The sharing bits 0x400000 and 0x800000 lie above it and are
// masked off before the pool calls.
constexpr uint32_t kUsageBits = 0xFFFF;

// Obtains the Direct3D range of a filled-in record.
bool ObtainRange(VertexBuffer* v)
{
    IDirect3DVertexBuffer9* made = nullptr;
    const uint32_t bytes = uint32_t(v->stride) * v->count;
    HRESULT hr;
    // A dynamic buffer is used from its start, so first is 0; otherwise the allocator reports
    // through first at which vertex the range begins.
    if (v->IsDynamic()) {
        hr = ObtainDynamicVertexBuffer(bytes, &made, v);
        v->first = 0;
    } else {
        hr = AllocateVertexRange(v->stride, v->flags & kUsageBits, bytes, v->MayShare(), &made, &v->first);
    }
    if (Failed(hr) || !made)
        return false;
    v->buffer = AcquireSlot(made);
    return true;
}

int AlwaysFixed(void*, tz::core::ArenaContext*) { return 1; }

} // namespace

tz::core::MemoryRequirement VertexBuffer::GetSizeRequirements()
{
    tz::core::MemoryRequirement r;
    r.kinds[tz::core::kMemoryMain] = {sizeof(VertexBuffer), 4};
    return r;
}

bool VertexBuffer::MayShare() const
{
    if (flags & kBufferNeverShare)
        return false;
    // The range may start in the middle of a shared buffer, so a record with this flag can share
    // only on devices that accept a stream offset.
    if ((flags & kBufferShareWithOffsets) && !(GetDevice()->caps.DevCaps2 & D3DDEVCAPS2_STREAMOFFSET))
        return false;
    return true;
}

IDirect3DVertexBuffer9* VertexBuffer::D3DBuffer() const { return SlotAs<IDirect3DVertexBuffer9>(buffer); }
VertexDeclaration* VertexBuffer::Declaration() const { return SlotAs<VertexDeclaration>(declaration); }

// Storage must hold sizeof(VertexBuffer) bytes and becomes the record. Creation flags 8, for
// example, give D3DUSAGE_WRITEONLY plus kBufferNeverShare, so flags is 0x800008.
VertexBuffer* VertexBuffer::Init(void* storage, VertexDeclaration* decl, uint32_t count, uint32_t creationFlags)
{
    static const uint32_t kModes[3] = {D3DUSAGE_WRITEONLY, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0};
    if (!storage || !decl || (creationFlags & 3) == 3)
        return nullptr;
    auto* v = static_cast<VertexBuffer*>(storage);
    std::memset(v, 0, sizeof *v);
    v->flags = kModes[creationFlags & 3];
    if (creationFlags & 4)
        v->flags |= kBufferShareWithOffsets;
    if (creationFlags & 8)
        v->flags |= kBufferNeverShare;
    v->count = count;
    v->stride = decl->stride;
    // The declaration slot is taken only after the range is obtained, so a failure has just the
    // record to wipe.
    if (v->stride == 0 || count == 0 || !ObtainRange(v)) {
        std::memset(v, 0, sizeof *v);
        return nullptr;
    }
    v->declaration = AcquireSlot(decl);
    return v;
}

void* VertexBuffer::Lock(uint32_t mode, uint32_t offset, uint32_t size)
{
    IDirect3DVertexBuffer9* b = D3DBuffer();
    if (!b)
        return nullptr;
    // Direct3D does not allow D3DLOCK_READONLY on a write-only buffer, so such a buffer is locked
    // without it even when the caller asks just to read.
    uint32_t lockFlags = ((mode & kBufferWrite) || (flags & D3DUSAGE_WRITEONLY)) ? 0 : D3DLOCK_READONLY;
    if (mode & kBufferDiscard)
        lockFlags |= D3DLOCK_DISCARD;
    else if (mode & kBufferNoOverwrite)
        lockFlags |= D3DLOCK_NOOVERWRITE;
    // The offset counts from the record's own range, which may lie anywhere inside a shared
    // Direct3D buffer; size 0 reaches the end of the range.
    const uint32_t rangeBytes = uint32_t(stride) * count;
    // Subtracting avoids the wrap that offset + size could have. With stride 32 and count 10 the
    // range is 320 bytes: offset 64 with size 0 locks 256 bytes, and size 257 is refused.
    if (offset > rangeBytes || (size && size > rangeBytes - offset))
        return nullptr;
    const uint32_t bytes = size ? size : rangeBytes - offset;
    void* data = nullptr;
    if (Failed(b->Lock(first * stride + offset, bytes, &data, lockFlags)))
        return nullptr;
    lockState |= uint8_t(mode & 3);
    return data;
}

VertexBuffer* VertexBuffer::Unlock()
{
    IDirect3DVertexBuffer9* b = D3DBuffer();
    if (!b || Failed(b->Unlock()))
        return nullptr;
    lockState = 0;
    return this;
}

void VertexBuffer::Release()
{
    IDirect3DVertexBuffer9* b = D3DBuffer();
    if (!b)
        return;
    // Unlocking and unbinding need the buffer, so they come before it is given back and the slot
    // is cleared.
    if (lockState)
        Unlock();
    UnbindVertexBuffer(b);
    // Stride, usage and size must match what ObtainRange allocated with; first counts vertices and
    // is turned into a byte offset.
    if (IsDynamic())
        ReturnDynamicVertexBuffer(b);
    else
        FreeVertexRange(stride, flags & kUsageBits, uint32_t(stride) * count, b, uint32_t(stride) * first);
    AssignSlot(buffer, nullptr);
}

int VertexBuffer::Load(void* object, tz::core::ArenaContext* context)
{
    auto* v = static_cast<VertexBuffer*>(object);
    if (!v || !context || !context->arena || context->currentSize < sizeof(VertexBuffer))
        return 0;
    void* decl = context->arena->Resolve(v->declaration);
    uint32_t available = 0;
    const void* data = context->arena->Resolve(v->initialData, &available);
    // The initial vertices must all come from the referenced data.
    if (!v->IsDynamic() && (!data || uint64_t(v->stride) * v->count > available))
        return 0;
    // The references turn into slots in place, so Load must run once per record; a second run
    // would resolve slots as references.
    v->declaration = AcquireSlot(decl);
    v->initialData = AcquireSlot(data);
    v->buffer = 0;
    v->lockState = 0;
    if (v->IsDynamic())
        return ObtainRange(v) ? 1 : 0;
    if (!data || v->stride == 0 || v->count == 0 || !ObtainRange(v))
        return 0;
    const uint32_t bytes = uint32_t(v->stride) * v->count;
    void* to = nullptr;
    IDirect3DVertexBuffer9* b = v->D3DBuffer();
    if (Failed(b->Lock(v->first * v->stride, bytes, &to, 0)))
        return 0;
    std::memcpy(to, data, bytes);
    return Failed(b->Unlock()) ? 0 : 1;
}

void VertexBuffer::ReleaseObject(void* object)
{
    auto* v = static_cast<VertexBuffer*>(object);
    if (!v)
        return;
    v->Release();
    AssignSlot(v->declaration, nullptr);
    AssignSlot(v->initialData, nullptr);
}

void RegisterBufferTypes()
{
    if (tz::core::TypeRecord* t = tz::core::TypeRegistry::FindOrAdd(kVertexBufferType)) {
        t->Fixup = VertexBuffer::Load;
        t->Release = VertexBuffer::ReleaseObject;
    }
    if (tz::core::TypeRecord* t = tz::core::TypeRegistry::FindOrAdd(0x20006)) {
        t->Fixup = AlwaysFixed;
        t->Release = nullptr;
    }
    if (tz::core::TypeRecord* t = tz::core::TypeRegistry::FindOrAdd(kIndexBufferType)) {
        t->Fixup = IndexBuffer::Load;
        t->Release = IndexBuffer::ReleaseObject;
    }
}

} // namespace tz::graphics

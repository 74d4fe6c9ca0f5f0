/*
 * Obtains Direct3D index storage for an IndexBuffer record, lets callers lock it, and gives it
 * back. Init and Load both go through ObtainRange, which takes either a dynamic buffer or a range
 * of indices starting at first. Release passes the pool values worked out from the same flags,
 * format and count, so those fields must stay unchanged while the record holds storage.
 */
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"

#include "compat/d3d9/d3d9.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstring>

namespace tz::graphics {

namespace {

// Keeps the low 16 bits of flags as Direct3D usage; the never-share bit 0x800000 lies above them
// and is passed to the pool as a separate argument.
constexpr uint32_t kUsageBits = 0xFFFF;

bool ObtainRange(IndexBuffer* ib)
{
    IDirect3DIndexBuffer9* made = nullptr;
    // Multiplied in 64 bits so that a large count is refused instead of wrapping: 0x40000000
    // indices of 4 bytes give 0x100000000, which in 32 bits would be 0.
    const uint64_t bytes = uint64_t(ib->ElementSize()) * ib->count;
    if (bytes == 0 || bytes > UINT32_MAX)
        return false;
    HRESULT hr;
    if (ib->IsDynamic()) {
        hr = ObtainDynamicIndexBuffer(uint32_t(bytes), ib->format, &made, ib);
        ib->first = 0;
    } else {
        hr = AllocateIndexRange(ib->ElementSize(), ib->flags & kUsageBits, uint32_t(bytes),
                                !(ib->flags & kBufferNeverShare), &made, &ib->first);
    }
    if (Failed(hr) || !made)
        return false;
    ib->buffer = AcquireSlot(made);
    return true;
}

} // namespace

tz::core::MemoryRequirement IndexBuffer::GetSizeRequirements()
{
    tz::core::MemoryRequirement r;
    r.kinds[tz::core::kMemoryMain] = {sizeof(IndexBuffer), 4};
    return r;
}

IDirect3DIndexBuffer9* IndexBuffer::D3DBuffer() const { return SlotAs<IDirect3DIndexBuffer9>(buffer); }
uint32_t IndexBuffer::GetIndexBits() const { return format == 101 ? 16 : 32; }

IndexBuffer* IndexBuffer::Init(void* storage, const uint32_t* formatDescriptor, uint32_t count, uint32_t flags,
                               uint32_t primitiveType)
{
    if (!storage || !formatDescriptor)
        return nullptr;
    auto* ib = static_cast<IndexBuffer*>(storage);
    std::memset(ib, 0, sizeof *ib);
    ib->format = formatDescriptor[0];
    ib->count = count;
    ib->flags = flags;
    ib->primitiveType = primitiveType;
    if (!ObtainRange(ib)) {
        // A failed Init leaves the record zeroed, so its buffer field reads as the null slot.
        std::memset(ib, 0, sizeof *ib);
        return nullptr;
    }
    return ib;
}

IndexBuffer* IndexBuffer::Lock(uint32_t mode, IndexBufferLock* lock)
{
    IDirect3DIndexBuffer9* b = D3DBuffer();
    if (!b || !lock)
        return nullptr;
    *lock = {nullptr, format, mode};
    // Discard and no-overwrite are passed on for dynamic buffers alone, as Direct3D 9 requires,
    // and discard wins if both are asked for. A read of a write-only buffer goes without the
    // read-only flag.
    uint32_t lockFlags = 0;
    if (!(mode & kBufferWrite)) {
        if (!(flags & D3DUSAGE_WRITEONLY))
            lockFlags = D3DLOCK_READONLY;
    } else if (IsDynamic()) {
        if (mode & kBufferDiscard)
            lockFlags = D3DLOCK_DISCARD;
        else if (mode & kBufferNoOverwrite)
            lockFlags = D3DLOCK_NOOVERWRITE;
    }
    const uint32_t e = ElementSize();
    // Direct3D wants bytes while first and count are in indices: first 100 with 16-bit indices
    // locks from byte 200.
    if (Failed(b->Lock(first * e, count * e, &lock->data, lockFlags)))
        return nullptr;
    return this;
}

void IndexBuffer::Unlock(IndexBufferLock* lock)
{
    if (IDirect3DIndexBuffer9* b = D3DBuffer())
        b->Unlock();
    if (lock)
        *lock = {nullptr, 0, 0};
}

void IndexBuffer::Release()
{
    IDirect3DIndexBuffer9* b = D3DBuffer();
    if (!b)
        return;
    // The device must stop using the buffer before its range goes back to the pool.
    UnbindIndices(b);
    if (IsDynamic())
        ReturnDynamicIndexBuffer(b);
    else
        FreeIndexRange(ElementSize(), flags & kUsageBits, ElementSize() * count, b, first * ElementSize());
    // With the slot cleared, a second Release finds no buffer and returns early.
    AssignSlot(buffer, nullptr);
}

int IndexBuffer::Load(void* object, tz::core::ArenaContext* context)
{
    auto* ib = static_cast<IndexBuffer*>(object);
    if (!ib || !context || !context->arena || context->currentSize < sizeof(IndexBuffer))
        return 0;
    uint32_t available = 0;
    const void* data = context->arena->Resolve(ib->initialData, &available);
    // The initial indices must all come from the referenced data.
    if (!ib->IsDynamic() && (!data || uint64_t(ib->ElementSize()) * ib->count > available))
        return 0;
    // From here on the field holds a slot instead of a reference, so Resolve has to read it first.
    ib->initialData = AcquireSlot(data);
    // The stored value is no live slot. It is overwritten directly, because AssignSlot would
    // release whatever slot happened to have that number.
    ib->buffer = 0;
    // A dynamic buffer gets storage but no initial copy, so it may load without data.
    if (ib->IsDynamic())
        return ObtainRange(ib) ? 1 : 0;
    if (!data || !ObtainRange(ib))
        return 0;
    const uint32_t bytes = ib->ElementSize() * ib->count;
    void* to = nullptr;
    IDirect3DIndexBuffer9* b = ib->D3DBuffer();
    if (Failed(b->Lock(ib->first * ib->ElementSize(), bytes, &to, 0)))
        return 0;
    std::memcpy(to, data, bytes);
    return Failed(b->Unlock()) ? 0 : 1;
}

void IndexBuffer::ReleaseObject(void* object)
{
    auto* ib = static_cast<IndexBuffer*>(object);
    if (!ib)
        return;
    ib->Release();
    AssignSlot(ib->initialData, nullptr);
}

} // namespace tz::graphics

/*
 * Hands out Direct3D 9 vertex and index buffers by three routes. Dynamic buffers are tracked in
 * node lists that reuse free nodes and can be released and recreated around a device reset. Four
 * of the dynamic vertex buffers form a ring from which short-lived vertices are locked piece by
 * piece. Managed buffers are cut into ranges, grouped by element size and usage, and freed ranges
 * are merged again. All of it is file-wide state without locking, and each pool must be
 * initialised before use.
 */
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"

#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/RecordPool.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>

namespace tz::graphics {

namespace {

BufferPoolSettings gSettings;

// ---- Dynamic buffers ----------------------------------------------------------------

template <class Buffer, class Owner>
struct DynamicNode
{
    Buffer* buffer;
    // Outlives the buffer: after ReleaseAll it tells RecreateAll how large the new buffer must be.
    // Zero marks a node whose last creation failed.
    uint32_t size;
    uint32_t inUse;
    // The object whose buffer slot is updated when the buffer is released or recreated; null for
    // the ring's buffers.
    Owner* owner;
    DynamicNode* next;
};

template <class Buffer, class Owner>
struct DynamicList
{
    using Node = DynamicNode<Buffer, Owner>;
    RecordPool pool{};
    Node* head = nullptr;
};

using VertexNode = DynamicNode<IDirect3DVertexBuffer9, VertexBuffer>;
using IndexNode = DynamicNode<IDirect3DIndexBuffer9, IndexBuffer>;
DynamicList<IDirect3DVertexBuffer9, VertexBuffer> gVertexNodes;
DynamicList<IDirect3DIndexBuffer9, IndexBuffer> gIndex16Nodes;
DynamicList<IDirect3DIndexBuffer9, IndexBuffer> gIndex32Nodes;

struct RingSlot
{
    IDirect3DVertexBuffer9* buffer;
    uint32_t capacity;
    // Bytes handed out so far; the next lock starts at or after this point.
    uint32_t used;
};
RingSlot gRing[4];
uint32_t gRingCurrent;

// The unnamed format parameter gives both overloads the same shape, so that the list templates can
// call either. Buffers in the default pool must be released before the device can be reset, which
// is why these lists have a release and recreate pair.
HRESULT CreateDynamic(uint32_t bytes, uint32_t, IDirect3DVertexBuffer9** out)
{
    IDirect3DDevice9* device = D3DDevice();
    if (!device)
        return D3DERR_INVALIDCALL;
    return device->CreateVertexBuffer(bytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, out, nullptr);
}
HRESULT CreateDynamic(uint32_t bytes, uint32_t format, IDirect3DIndexBuffer9** out)
{
    IDirect3DDevice9* device = D3DDevice();
    if (!device)
        return D3DERR_INVALIDCALL;
    return device->CreateIndexBuffer(bytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, format, D3DPOOL_DEFAULT, out,
                                     nullptr);
}

// Finds a free node whose buffer has exactly the requested size, else rebuilds a free node's
// buffer, else adds a node.
template <class List, class Buffer, class Owner>
HRESULT Obtain(List& list, uint32_t bytes, uint32_t format, Buffer** out, Owner* owner)
{
    using Node = typename List::Node;
    Node* candidate = nullptr;
    for (Node* n = list.head; n; n = n->next) {
        if (n->inUse)
            continue;
        if (n->size == bytes && n->buffer) {
            n->owner = owner;
            n->inUse = 1;
            *out = n->buffer;
            return D3D_OK;
        }
        // Remembers the first free node that is large enough, or failing that the last free one
        // seen. Its buffer is replaced anyway, so size affects only which node is given up.
        if (!candidate || candidate->size < bytes)
            candidate = n;
    }
    Node* node = candidate;
    if (node) {
        if (node->buffer)
            node->buffer->Release();
        node->buffer = nullptr;
    } else {
        node = static_cast<Node*>(list.pool.Alloc());
        if (!node)
            return E_OUTOFMEMORY;
        *node = {nullptr, 0, 0, nullptr, list.head};
        list.head = node;
    }
    // Cleared before the creation, so that on failure the node stays in the list as free and
    // RecreateAll passes over it.
    node->size = 0;
    Buffer* made = nullptr;
    const HRESULT hr = CreateDynamic(bytes, format, &made);
    if (Failed(hr))
        return hr;
    node->buffer = made;
    node->size = bytes;
    node->owner = owner;
    node->inUse = 1;
    *out = made;
    return D3D_OK;
}

// Marks the node free (mechanism on) or drops it (off). True when the buffer was found.
template <class List, class Buffer>
bool Return(List& list, Buffer* buffer, bool keep)
{
    using Node = typename List::Node;
    Node* previous = nullptr;
    for (Node* n = list.head; n; previous = n, n = n->next) {
        if (n->buffer != buffer)
            continue;
        if (keep) {
            // The buffer and its size stay in the node, ready for the next Obtain of the same
            // size.
            n->inUse = 0;
            n->owner = nullptr;
            return true;
        }
        (previous ? previous->next : list.head) = n->next;
        n->buffer->Release();
        list.pool.Free(n);
        return true;
    }
    return false;
}

// Drops the device buffers but keeps the nodes. Owned nodes stay in use, so their owners get a new
// buffer from RecreateAll; nodes without an owner become free, and the ring obtains them afresh
// afterwards.
template <class List>
void ReleaseAll(List& list)
{
    for (auto* n = list.head; n; n = n->next) {
        if (n->buffer)
            n->buffer->Release();
        n->buffer = nullptr;
        if (n->owner)
            AssignSlot(n->owner->buffer, nullptr);
        else
            n->inUse = 0;
    }
}

template <class List>
void RecreateAll(List& list, uint32_t format)
{
    for (auto* n = list.head; n; n = n->next) {
        // Skips nodes that still have a buffer and those with no recorded size.
        if (n->buffer || n->size == 0)
            continue;
        if (Failed(CreateDynamic(n->size, format, &n->buffer)))
            n->buffer = nullptr;
        // Runs after a failure too, in which case the owner's slot is set to null and not left
        // with a stale pointer.
        if (n->owner)
            AssignSlot(n->owner->buffer, n->buffer);
    }
}

template <class List>
void DestroyList(List& list)
{
    for (auto* n = list.head; n; n = n->next) {
        if (n->buffer)
            n->buffer->Release();
        // Owners can outlive the list, so their slots are cleared before the nodes disappear with
        // the pool.
        if (n->owner)
            AssignSlot(n->owner->buffer, nullptr);
    }
    list.head = nullptr;
    list.pool.Destroy();
}

// ---- Range pools --------------------------------------------------------------------

template <class Buffer>
struct Range
{
    // Byte position of the free part within buffer. Offset and size are kept in whole elements.
    uint32_t offset;
    uint32_t size;
    Buffer* buffer;
    Range* next;
    Range* previous;
};

template <class Buffer>
struct BufferRecord
{
    // One record per device buffer, and the only place its reference is held; ranges merely point
    // at it.
    Buffer* buffer;
    BufferRecord* next;
};

template <class Buffer>
struct Group
{
    // Element size in bytes: the vertex stride or the index size. Ranges are shared only between
    // requests with the same key and usage.
    uint16_t key;
    uint16_t usage;
    Range<Buffer>* ranges;
    BufferRecord<Buffer>* buffers;
    Group* next;
};

template <class Buffer>
struct RangePool
{
    RecordPool groupPool{};
    RecordPool rangePool{};
    RecordPool bufferPool{};
    Group<Buffer>* groups = nullptr;
};

RangePool<IDirect3DVertexBuffer9> gVertexRanges;
RangePool<IDirect3DIndexBuffer9> gIndexRanges;

template <class Buffer>
int InitRanges(RangePool<Buffer>& p)
{
    // Zero means either already initialised or failed; only a fresh initialisation returns 1.
    if (p.groupPool.IsLive())
        return 0;
    if (!p.groupPool.Init(sizeof(Group<Buffer>), 16) || !p.rangePool.Init(sizeof(Range<Buffer>), 100) ||
        !p.bufferPool.Init(sizeof(BufferRecord<Buffer>), 100)) {
        // One pool may have succeeded before another failed. Tearing all three down leaves
        // groupPool not live, so that Allocate refuses and a later attempt can start again.
        p.groupPool.Destroy();
        p.rangePool.Destroy();
        p.bufferPool.Destroy();
        return 0;
    }
    p.groups = nullptr;
    return 1;
}

template <class Buffer>
void DestroyRanges(RangePool<Buffer>& p)
{
    // Goes through the buffer records, not the ranges: a fully used buffer has no range left, and
    // a fragmented one has several and would be released more than once.
    for (Group<Buffer>* g = p.groups; g; g = g->next)
        for (BufferRecord<Buffer>* b = g->buffers; b; b = b->next)
            if (b->buffer)
                b->buffer->Release();
    p.groups = nullptr;
    p.groupPool.Destroy();
    p.rangePool.Destroy();
    p.bufferPool.Destroy();
}

template <class Buffer>
Group<Buffer>* FindGroup(RangePool<Buffer>& p, uint32_t key, uint32_t usage)
{
    for (Group<Buffer>* g = p.groups; g; g = g->next)
        if (g->key == uint16_t(key) && g->usage == uint16_t(usage))
            return g;
    return nullptr;
}

template <class Buffer>
void Unlink(Group<Buffer>* g, Range<Buffer>* r)
{
    (r->previous ? r->previous->next : g->ranges) = r->next;
    if (r->next)
        r->next->previous = r->previous;
}

template <class Buffer>
void LinkHead(Group<Buffer>* g, Range<Buffer>* r)
{
    r->previous = nullptr;
    r->next = g->ranges;
    if (g->ranges)
        g->ranges->previous = r;
    g->ranges = r;
}

// Direct3D restores managed buffers itself after a device reset, so the range pools need no
// release and recreate step.
HRESULT CreateManaged(uint32_t bytes, uint32_t usage, uint32_t, IDirect3DVertexBuffer9** out)
{
    IDirect3DDevice9* device = D3DDevice();
    return device ? device->CreateVertexBuffer(bytes, usage, 0, D3DPOOL_MANAGED, out, nullptr) : D3DERR_INVALIDCALL;
}
HRESULT CreateManaged(uint32_t bytes, uint32_t usage, uint32_t indexSize, IDirect3DIndexBuffer9** out)
{
    IDirect3DDevice9* device = D3DDevice();
    return device ? device->CreateIndexBuffer(bytes, usage, indexSize == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32,
                                              D3DPOOL_MANAGED, out, nullptr)
                  : D3DERR_INVALIDCALL;
}

// Sizes are kept in whole elements so that every range starts on an element.
uint32_t Whole(uint32_t bytes, uint32_t element)
{
    // The sum is made in 64 bits so that adding element - 1 cannot wrap. 100 bytes of 12-byte
    // elements become 108.
    return uint32_t((uint64_t(bytes) + element - 1) / element * element);
}

// Takes space from the front of a free range, first creating a buffer when sharing is off or no
// range is large enough. For example, a chunk of 1000 with key 12 makes a 1008-byte buffer; a
// request for 100 bytes takes 108 and leaves a range at offset 108 with 900 bytes, so the next
// request gets first element 9.
template <class Buffer>
HRESULT Allocate(RangePool<Buffer>& p, uint32_t chunk, uint32_t key, uint32_t usage, uint32_t bytes, bool share,
                 Buffer** out, uint32_t* first)
{
    // A zero key would divide by zero in Whole, and a pool that is not live has no records to
    // give.
    if (key == 0 || bytes == 0 || !p.groupPool.IsLive())
        return D3DERR_INVALIDCALL;
    bytes = Whole(bytes, key);
    Group<Buffer>* g = FindGroup(p, key, usage);
    if (!g) {
        g = static_cast<Group<Buffer>*>(p.groupPool.Alloc());
        if (!g)
            return E_OUTOFMEMORY;
        *g = {uint16_t(key), uint16_t(usage), nullptr, nullptr, p.groups};
        p.groups = g;
    }
    Range<Buffer>* range = nullptr;
    if (chunk && share)
        for (Range<Buffer>* r = g->ranges; r && !range; r = r->next)
            if (r->size >= bytes)
                range = r;
    if (!range) {
        // A shared buffer is at least one chunk but grows for a larger request. Without sharing it
        // is exactly the request, so its range is used up at once.
        const uint32_t size = share ? std::max(Whole(chunk, key), bytes) : bytes;
        // Both records are taken before the device buffer is created, so a shortage of records
        // never leaves a buffer that has to be released.
        range = static_cast<Range<Buffer>*>(p.rangePool.Alloc());
        if (!range)
            return E_OUTOFMEMORY;
        auto* record = static_cast<BufferRecord<Buffer>*>(p.bufferPool.Alloc());
        if (!record) {
            p.rangePool.Free(range);
            return E_OUTOFMEMORY;
        }
        Buffer* made = nullptr;
        const HRESULT hr = CreateManaged(size, usage & 0xFFFF, key, &made);
        if (Failed(hr) || !made) {
            p.rangePool.Free(range);
            p.bufferPool.Free(record);
            return Failed(hr) ? hr : E_FAIL;
        }
        *range = {0, size, made, nullptr, nullptr};
        LinkHead(g, range);
        *record = {made, g->buffers};
        g->buffers = record;
    }
    *out = range->buffer;
    *first = range->offset / key;
    range->offset += bytes;
    range->size -= bytes;
    // An empty range is removed at once, so the list holds only ranges with space in them.
    if (range->size == 0) {
        Unlink(g, range);
        p.rangePool.Free(range);
    }
    return D3D_OK;
}

// Gives back what Allocate handed out. Key, usage and bytes must match the allocation: the first
// two select the group, and bytes is rounded the same way to find the range's end.
template <class Buffer>
void FreeRange(RangePool<Buffer>& p, uint32_t chunk, uint32_t key, uint32_t usage, uint32_t bytes, Buffer* buffer,
               uint32_t offset)
{
    if (key == 0 || !buffer)
        return;
    Group<Buffer>* g = FindGroup(p, key, usage);
    if (!g)
        return;
    bytes = Whole(bytes, key);
    // With chunks on, the device buffer is kept and only its space becomes free again; the buffer
    // itself goes in DestroyRanges.
    if (chunk) {
        Range<Buffer>* grown = nullptr;
        for (Range<Buffer>* r = g->ranges; r && !grown; r = r->next) {
            if (r->buffer != buffer)
                continue;
            // The freed bytes either follow a free range, which grows at its end, or precede one,
            // which moves its start down.
            if (r->offset + r->size == offset) {
                r->size += bytes;
                grown = r;
            } else if (r->offset == offset + bytes) {
                r->offset = offset;
                r->size += bytes;
                grown = r;
            }
        }
        // Nothing touches the freed bytes, so they become a range of their own.
        if (!grown) {
            auto* r = static_cast<Range<Buffer>*>(p.rangePool.Alloc());
            if (!r)
                return;
            *r = {offset, bytes, buffer, nullptr, nullptr};
            LinkHead(g, r);
            return;
        }
        // Fold the grown range into any other range of the buffer that now touches it.
        for (bool merged = true; merged;) {
            // With free ranges 0 to 48 and 96 to 144, freeing 48 to 96 may first grow the former
            // to 0 to 96; this pass then joins it with the latter into 0 to 144.
            merged = false;
            for (Range<Buffer>* r = g->ranges; r; r = r->next) {
                if (r == grown || r->buffer != buffer)
                    continue;
                if (r->offset + r->size == grown->offset || grown->offset + grown->size == r->offset) {
                    r->offset = std::min(r->offset, grown->offset);
                    r->size += grown->size;
                    Unlink(g, grown);
                    p.rangePool.Free(grown);
                    grown = r;
                    merged = true;
                    // The list has just changed and the surviving range may touch another, so the
                    // scan starts again from the head.
                    break;
                }
            }
        }
        return;
    }
    // With chunks off, each buffer was made for a single allocation, so the whole buffer is
    // released and the offset does not matter.
    BufferRecord<Buffer>* previous = nullptr;
    for (BufferRecord<Buffer>* b = g->buffers; b; previous = b, b = b->next) {
        if (b->buffer != buffer)
            continue;
        (previous ? previous->next : g->buffers) = b->next;
        b->buffer->Release();
        p.bufferPool.Free(b);
        return;
    }
}

} // namespace

BufferPoolSettings& GetBufferPoolSettings() { return gSettings; }

// ---- Dynamic vertex buffers and the ring ------------------------------------------------

HRESULT ObtainDynamicVertexBuffer(uint32_t bytes, IDirect3DVertexBuffer9** buffer, VertexBuffer* owner)
{
    if (!buffer || bytes == 0)
        return D3DERR_INVALIDCALL;
    return Obtain(gVertexNodes, bytes, 0, buffer, owner);
}

void ReturnDynamicVertexBuffer(IDirect3DVertexBuffer9* buffer)
{
    // Null must be refused here: nodes whose buffers have been released hold null and would match
    // it.
    if (buffer)
        Return(gVertexNodes, buffer, gSettings.ringSize != 0);
}

int InitDynamicVertexBuffers()
{
    if (gVertexNodes.pool.IsLive())
        return 0;
    if (!gVertexNodes.pool.Init(sizeof(VertexNode), 4))
        return 0;
    gVertexNodes.head = nullptr;
    gRingCurrent = 0;
    for (RingSlot& s : gRing)
        s = {nullptr, 0, 0};
    // A ring size of zero turns the ring off, and returned buffers are then dropped instead of
    // kept for reuse.
    if (gSettings.ringSize == 0)
        return 1;
    for (RingSlot& s : gRing) {
        if (Failed(ObtainDynamicVertexBuffer(gSettings.ringSize, &s.buffer, nullptr)))
            return 0;
        s.capacity = gSettings.ringSize;
    }
    return 1;
}

void DestroyDynamicVertexBuffers()
{
    DestroyList(gVertexNodes);
    for (RingSlot& s : gRing)
        s = {nullptr, 0, 0};
    gRingCurrent = 0;
}

void ReleaseDynamicVertexBuffers()
{
    // The ring's nodes have no owner, so ReleaseAll marks them free but cannot clear the ring's
    // own pointers; the loop does that.
    ReleaseAll(gVertexNodes);
    for (RingSlot& s : gRing)
        s.buffer = nullptr;
}

void RecreateDynamicVertexBuffers()
{
    // Has to run before the ring obtains its buffers: it rebuilds the free nodes at their old
    // sizes, and the ring then picks them up by exact size.
    RecreateAll(gVertexNodes, 0);
    gRingCurrent = 0;
    for (RingSlot& s : gRing) {
        // A slot with no capacity was never given a buffer and stays empty.
        if (s.capacity == 0)
            continue;
        s.used = 0;
        if (Failed(ObtainDynamicVertexBuffer(s.capacity, &s.buffer, nullptr))) {
            s.buffer = nullptr;
            break;
        }
    }
}

// Reserves space for count vertices in the ring and locks it. It tries the current slot, then the
// other slots with room, then moves to the next slot and starts it over, enlarging its buffer if
// needed.
HRESULT LockDynamicVertices(uint32_t stride, uint32_t count, IDirect3DVertexBuffer9** buffer, void** data,
                            uint32_t* firstVertex)
{
    if (stride == 0 || !buffer || !data || !firstVertex)
        return D3DERR_INVALIDCALL;
    RingSlot* slot = &gRing[gRingCurrent];
    if (!slot->buffer)
        return E_OUTOFMEMORY;
    // Computed in 64 bits so that a large stride times count is refused instead of wrapping to a
    // small size.
    const uint64_t bytes64 = uint64_t(stride) * count;
    if (bytes64 > UINT32_MAX)
        return E_OUTOFMEMORY;
    const uint32_t bytes = uint32_t(bytes64);
    // Rounds the used bytes up to a multiple of this stride, since earlier locks may have used
    // another one. With 100 bytes used and a stride of 32, the data starts at 128, which is vertex
    // 4.
    auto rounded = [stride](uint32_t used) { return uint32_t((uint64_t(used) + stride - 1) / stride * stride); };
    uint64_t offset = rounded(slot->used);
    if (offset + bytes > slot->capacity) {
        bool found = false;
        for (uint32_t i = 0; i < 4 && !found; ++i) {
            if (i == gRingCurrent)
                continue;
            const uint64_t o = rounded(gRing[i].used);
            if (gRing[i].buffer && o + bytes <= gRing[i].capacity) {
                gRingCurrent = i;
                offset = o;
                found = true;
            }
        }
        if (!found) {
            // No slot has room, so the next one is reused from its beginning; the mask wraps 3
            // back to 0.
            gRingCurrent = (gRingCurrent + 1) & 3;
            offset = 0;
        }
        slot = &gRing[gRingCurrent];
    }
    if (bytes > slot->capacity || !slot->buffer) {
        // Returning the old buffer first lets the Obtain that follows reuse its node.
        if (slot->buffer)
            ReturnDynamicVertexBuffer(slot->buffer);
        slot->buffer = nullptr;
        // A slot's capacity only grows, so one large request does not force another replacement
        // for later requests of that size.
        slot->capacity = std::max(bytes, slot->capacity);
        slot->used = 0;
        offset = 0;
        const HRESULT hr = ObtainDynamicVertexBuffer(slot->capacity, &slot->buffer, nullptr);
        if (Failed(hr)) {
            slot->buffer = nullptr;
            return hr;
        }
    }
    // Discard gives fresh storage when a buffer is started over, so data the GPU may still be
    // reading is not overwritten. Later pieces promise not to touch earlier ones, which avoids a
    // stall and holds because each lock begins at or after used.
    const uint32_t flags = offset == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
    *firstVertex = offset == 0 ? 0 : uint32_t(offset / stride);
    *buffer = slot->buffer;
    slot->used = uint32_t(offset + bytes);
    return slot->buffer->Lock(uint32_t(offset), bytes, data, flags);
}

HRESULT UnlockDynamicVertices(IDirect3DVertexBuffer9* buffer)
{
    return buffer ? buffer->Unlock() : D3DERR_INVALIDCALL;
}

// Starts the next round: with used at zero, the first lock in each slot begins at offset 0 and
// discards the old contents.
void AdvanceDynamicVertexRing()
{
    for (RingSlot& s : gRing)
        s.used = 0;
    gRingCurrent = (gRingCurrent + 1) & 3;
}

RingSlotInfo GetRingSlot(uint32_t slot)
{
    // The mask keeps the index in range: slot 5 reads slot 1.
    const RingSlot& s = gRing[slot & 3];
    return {s.buffer, s.capacity, s.used};
}
uint32_t GetCurrentRingSlot() { return gRingCurrent; }

// ---- Range pools ----------------------------------------------------------------------

int InitVertexRangePool() { return InitRanges(gVertexRanges); }
void DestroyVertexRangePool() { DestroyRanges(gVertexRanges); }
int InitIndexRangePool() { return InitRanges(gIndexRanges); }
void DestroyIndexRangePool() { DestroyRanges(gIndexRanges); }

HRESULT AllocateVertexRange(uint32_t stride, uint32_t usage, uint32_t bytes, bool mayShare,
                            IDirect3DVertexBuffer9** buffer, uint32_t* firstVertex)
{
    if (!buffer || !firstVertex)
        return D3DERR_INVALIDCALL;
    return Allocate(gVertexRanges, gSettings.vertexChunkSize, stride, usage, bytes, mayShare, buffer, firstVertex);
}

void FreeVertexRange(uint32_t stride, uint32_t usage, uint32_t bytes, IDirect3DVertexBuffer9* buffer,
                     uint32_t byteOffset)
{
    FreeRange(gVertexRanges, gSettings.vertexChunkSize, stride, usage, bytes, buffer, byteOffset);
}

HRESULT AllocateIndexRange(uint32_t indexSize, uint32_t usage, uint32_t bytes, bool mayShare,
                           IDirect3DIndexBuffer9** buffer, uint32_t* firstIndex)
{
    // Only 2-byte and 4-byte indices exist, and CreateManaged treats whatever is not 2 as 32-bit.
    if (!buffer || !firstIndex || (indexSize != 2 && indexSize != 4))
        return D3DERR_INVALIDCALL;
    return Allocate(gIndexRanges, gSettings.indexChunkSize, indexSize, usage, bytes, mayShare, buffer, firstIndex);
}

void FreeIndexRange(uint32_t indexSize, uint32_t usage, uint32_t bytes, IDirect3DIndexBuffer9* buffer,
                    uint32_t byteOffset)
{
    FreeRange(gIndexRanges, gSettings.indexChunkSize, indexSize, usage, bytes, buffer, byteOffset);
}

// Counts the free ranges of one group. The reported offset and size are those of the list's head,
// which need not be the lowest offset, and they are left untouched when there are no ranges.
uint32_t CountFreeVertexRanges(uint32_t stride, uint32_t usage, uint32_t* firstOffset, uint32_t* firstSize)
{
    Group<IDirect3DVertexBuffer9>* g = FindGroup(gVertexRanges, stride, usage);
    uint32_t n = 0;
    for (auto* r = g ? g->ranges : nullptr; r; r = r->next) {
        if (n == 0) {
            if (firstOffset)
                *firstOffset = r->offset;
            if (firstSize)
                *firstSize = r->size;
        }
        ++n;
    }
    return n;
}

// ---- Dynamic index buffers ------------------------------------------------------------

HRESULT ObtainDynamicIndexBuffer(uint32_t bytes, uint32_t format, IDirect3DIndexBuffer9** buffer, IndexBuffer* owner)
{
    if (!buffer || bytes == 0)
        return D3DERR_INVALIDCALL;
    // 16-bit and 32-bit buffers are kept in separate lists, because Obtain matches by size alone
    // and could otherwise hand out the wrong format. Formats other than D3DFMT_INDEX16 are treated
    // as 32-bit.
    if (format == D3DFMT_INDEX16)
        return Obtain(gIndex16Nodes, bytes, D3DFMT_INDEX16, buffer, owner);
    return Obtain(gIndex32Nodes, bytes, D3DFMT_INDEX32, buffer, owner);
}

void ReturnDynamicIndexBuffer(IDirect3DIndexBuffer9* buffer)
{
    if (!buffer)
        return;
    const bool keep = gSettings.dynamicIndex != 0;
    // The caller does not say which format the buffer has, so the second list is searched only
    // when the first does not know it.
    if (!Return(gIndex16Nodes, buffer, keep))
        Return(gIndex32Nodes, buffer, keep);
}

int InitDynamicIndexBuffers()
{
    if (gIndex16Nodes.pool.IsLive() || gIndex32Nodes.pool.IsLive())
        return 0;
    // If the second pool fails, the first is torn down as well, so neither is left live to block a
    // later attempt.
    if (!gIndex16Nodes.pool.Init(sizeof(IndexNode), 4) || !gIndex32Nodes.pool.Init(sizeof(IndexNode), 4)) {
        gIndex16Nodes.pool.Destroy();
        gIndex32Nodes.pool.Destroy();
        return 0;
    }
    gIndex16Nodes.head = gIndex32Nodes.head = nullptr;
    return 1;
}

void DestroyDynamicIndexBuffers()
{
    DestroyList(gIndex16Nodes);
    DestroyList(gIndex32Nodes);
}

void ReleaseDynamicIndexBuffers()
{
    ReleaseAll(gIndex16Nodes);
    ReleaseAll(gIndex32Nodes);
}

void RecreateDynamicIndexBuffers()
{
    // The nodes do not record their format; the list they are in determines it.
    RecreateAll(gIndex16Nodes, D3DFMT_INDEX16);
    RecreateAll(gIndex32Nodes, D3DFMT_INDEX32);
}

} // namespace tz::graphics

/*
 * Callers write vertices and indices straight into locked buffers held by one process-wide
 * builder, and these become part of a cStaticBuffer only when it is flushed. Begin makes the
 * object, the Alloc calls hand out write pointers and advance the builder's counters, CloseBatch
 * turns what was handed out since the last batch into a draw range, and Flush unlocks the buffers
 * and moves them into the object's lists. Dispatch then draws those ranges. The open buffers are
 * not tied to an object, so Flush must run before the next Begin and before Dispatch.
 */
#include "graphics/mesh/upload/StaticBuffer.h"

#include "graphics/core/renderer/draw/QuadIndexBuffer.h"
#include "graphics/core/system/services/GraphicsManagers.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <memory>

// The position of a name is the format index passed to Begin and SetVertexFormat, so reordering
// entries changes the layout callers get.
const char* const kStaticBufferFormatNames[kStaticBufferFormats] = {
    "V3FC4B",       "V3FT2F",           "V3FC4BT2F",    "V3FC4BT3F",
    "V3FN3FC4BT2F", "V3FC4BP1F",        "V4FN4FC4BT2F", "V4FN4FC4BC4B",
    "V4FN4FG3FC4BC4B", "V4FN3FC4BT4FT4FT4FT4FT4F", "V3FC4BT2FT2FT2F", "V4FN4FC4BC4BT4B"};

namespace {

// A multiple of four, so a full quad buffer ends on a whole quad: 2,046 quads, drawn with 12,276
// indices.
constexpr int32_t kQuadBufferVertices = 8184;
constexpr uint32_t kIndex16 = 101;

// State of the buffers being filled. The range from a batch start up to its used count is what the
// next CloseBatch records.
struct Builder
{
    cStaticBuffer* current = nullptr;
    // Zero makes a new buffer just as large as the request; above zero, a request can also be cut
    // to the room left.
    int32_t minVertexCapacity = 0;
    int32_t vertexCapacity = 0;
    tz::graphics::VertexBuffer* vertexBuffer = nullptr;
    int32_t verticesUsed = 0;
    int32_t vertexBatchStart = 0;
    int32_t vertexStride = 0;
    uint8_t* vertexData = nullptr;
    bool verticesPending = false;
    int32_t indexCapacity = 0;
    tz::graphics::IndexBuffer* indexBuffer = nullptr;
    int32_t indicesUsed = 0;
    int32_t indexBatchStart = 0;
    tz::graphics::IndexBufferLock indexLock{};
    bool indicesPending = false;
};

std::unique_ptr<Builder> gBuilder;
tz::graphics::VertexDeclaration* gFormats[kStaticBufferFormats];
// Set after the first lookup, so null results are kept too, until DestroyStaticBufferDraw clears
// it and the next start looks the names up again.
bool gFormatsLooked = false;

tz::graphics::VertexDeclaration* Format(uint32_t index)
{
    if (!gFormatsLooked) {
        for (uint32_t i = 0; i < kStaticBufferFormats; ++i)
            gFormats[i] = GetVertexDeclaration(kStaticBufferFormatNames[i]);
        gFormatsLooked = true;
    }
    return index < kStaticBufferFormats ? gFormats[index] : nullptr;
}

// Cuts a count to whole primitives: 11 becomes 10 for lines and strips, 9 for triangles and 8 for
// quads. Points and fans keep theirs.
int32_t RoundToKind(int32_t kind, int32_t count)
{
    switch (kind) {
    case kStaticLines:
    case kStaticTriangleStrip: return count & ~1;
    case kStaticTriangles: return count - count % 3;
    case kStaticQuads: return count & ~3;
    default: return count;
    }
}

int32_t DevicePrimitive(int32_t kind)
{
    switch (kind) {
    case kStaticPoints: return 1;
    case kStaticLines: return 2;
    case kStaticTriangles: return 4;
    case kStaticTriangleStrip: return 5;
    case kStaticTriangleFan: return 6;
    default: return -1;
    }
}

} // namespace

cStaticBuffer::cStaticBuffer(int32_t kind, uint32_t format) : mKind(kind) { SetVertexFormat(format); }

cStaticBuffer::~cStaticBuffer()
{
    // The declaration is shared through gFormats, so it is dropped here, not destroyed.
    mVertexFormat = nullptr;
    for (tz::graphics::VertexBuffer* b : mVertexBuffers)
        DestroyVertexBuffer(b);
    for (tz::graphics::IndexBuffer* b : mIndexBuffers)
        DestroyIndexBuffer(b);
}

int32_t cStaticBuffer::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // With the count back at one, an AddRef and Release pair during destruction cannot reach zero
    // and delete a second time.
    mRefCount = 1;
    delete this;
    return 0;
}

void cStaticBuffer::SetVertexFormat(uint32_t format) { mVertexFormat = Format(format); }

// Hands out room in the open buffer, opening one when needed. The grant can be smaller than the
// request, so callers must use the returned count and ask again for the rest.
int32_t cStaticBuffer::AllocVertices(int32_t count, void** vertices, uint32_t* stride)
{
    Builder* b = gBuilder.get();
    if (!b || count < 0)
        return 0;
    if (b->vertexCapacity < b->verticesUsed + count) {
        // With 100 of 1,000 vertices left, a request for 200 is cut to 100 (99 for triangles).
        // With 48 or fewer left, a new buffer is started instead.
        if (b->minVertexCapacity > 0 && b->vertexCapacity - b->verticesUsed > 48)
            count = b->vertexCapacity - b->verticesUsed;
        else
            Flush();
    }
    if (!b->vertexBuffer) {
        if (mKind == kStaticQuads)
            count = std::min(count, kQuadBufferVertices);
        const int32_t capacity = std::max(b->minVertexCapacity, count);
        tz::graphics::VertexBuffer* buffer =
            capacity > 0 && mVertexFormat ? CreateVertexBuffer(mVertexFormat, uint32_t(capacity), 0) : nullptr;
        void* data = buffer ? buffer->Lock(tz::graphics::kLockWrite, 0, uint32_t(capacity) * buffer->stride) : nullptr;
        // The builder takes the buffer over only after the lock succeeds, so a failure leaves no
        // half-open buffer behind.
        if (!data) {
            DestroyVertexBuffer(buffer);
            return 0;
        }
        b->vertexBuffer = buffer;
        b->vertexCapacity = capacity;
        b->vertexData = static_cast<uint8_t*>(data);
        b->verticesUsed = b->vertexBatchStart = 0;
        b->vertexStride = buffer->stride;
    }
    // Rounding comes after the cut to the remaining room, so a partial grant still ends on a whole
    // primitive.
    count = RoundToKind(mKind, count);
    if (stride)
        *stride = uint32_t(b->vertexStride);
    if (vertices)
        *vertices = b->vertexData + size_t(b->verticesUsed) * uint32_t(b->vertexStride);
    b->verticesUsed += count;
    b->verticesPending = true;
    return count;
}

bool cStaticBuffer::AllocIndexed(int32_t v, void** vertices, uint32_t* stride, int32_t n, uint16_t** indices)
{
    Builder* b = gBuilder.get();
    if (!b || v < 0 || n < 0 || v > 32767 || n > 65536)
        return false;
    // A batch names one vertex buffer and one index buffer, so when either lacks room both are
    // closed together.
    if (b->vertexCapacity < b->verticesUsed + v || b->indexCapacity < b->indicesUsed + n)
        Flush();
    // Sound form: fewer vertices than asked is a failure, and nothing stays reserved.
    const int32_t usedBefore = b->verticesUsed;
    const bool pendingBefore = b->verticesPending;
    void* at = nullptr;
    uint32_t s = 0;
    const int32_t granted = AllocVertices(v, &at, &s);
    // Takes back the vertices only; a buffer that AllocVertices has just opened stays open and
    // empty for the next call.
    auto undo = [&] {
        if (b->vertexBuffer) {
            b->verticesUsed = usedBefore;
            b->verticesPending = pendingBefore;
        }
    };
    // RoundToKind applies here too: 10 vertices for triangles would be granted as 9, so the call
    // is refused.
    if (granted != v) {
        undo();
        return false;
    }
    if (!b->indexBuffer) {
        const uint32_t format = kIndex16;
        // The size is exactly this request, so the next call that wants indices finds no room and
        // flushes first.
        tz::graphics::IndexBuffer* buffer = CreateIndexBuffer(&format, 0, uint32_t(n), 0, 4);
        tz::graphics::IndexBufferLock lock{};
        if (!buffer || !buffer->Lock(tz::graphics::kLockWrite | 0x4, &lock) || !lock.data) {
            DestroyIndexBuffer(buffer);
            undo();
            return false;
        }
        b->indexBuffer = buffer;
        b->indexLock = lock;
        b->indexCapacity = n;
        b->indicesUsed = b->indexBatchStart = 0;
    }
    if (vertices)
        *vertices = at;
    if (stride)
        *stride = s;
    if (indices)
        *indices = static_cast<uint16_t*>(b->indexLock.data) + b->indicesUsed;
    b->indicesUsed += n;
    b->indicesPending = true;
    return true;
}

void cStaticBuffer::CloseBatch()
{
    Builder* b = gBuilder.get();
    if (!b)
        return;
    // The open buffers join the lists only in Flush, so the present list sizes are the positions
    // they will get.
    StaticBufferBatch batch{int32_t(mVertexBuffers.size()), b->vertexBatchStart, b->verticesUsed - b->vertexBatchStart,
                            -1, 0, 0};
    if (b->indicesPending) {
        batch.indexBuffer = int32_t(mIndexBuffers.size());
        batch.firstIndex = b->indexBatchStart;
        batch.indexCount = b->indicesUsed - b->indexBatchStart;
    }
    b->verticesPending = b->indicesPending = false;
    b->vertexBatchStart = b->verticesUsed;
    b->indexBatchStart = b->indicesUsed;
    if (batch.vertexCount == 0 || (batch.indexBuffer >= 0 && batch.indexCount == 0))
        return;
    // Unindexed batches in the same buffer join into one draw: 6 triangle vertices followed by 12
    // become a single batch of 18.
    if (!mBatches.empty() && mBatches.back().indexBuffer < 0 && batch.indexBuffer < 0 &&
        mBatches.back().vertexBuffer == batch.vertexBuffer) {
        mBatches.back().vertexCount += batch.vertexCount;
        return;
    }
    mBatches.push_back(batch);
}

void cStaticBuffer::Flush()
{
    Builder* b = gBuilder.get();
    if (!b)
        return;
    // CloseBatch has to come first, because it reads the counters and list sizes that the steps
    // below change.
    if (b->verticesPending || b->indicesPending)
        CloseBatch();
    if (b->vertexBuffer) {
        b->vertexBuffer->Unlock();
        mVertexBuffers.push_back(b->vertexBuffer);
        b->vertexCapacity = 0;
        b->vertexBuffer = nullptr;
        b->vertexData = nullptr;
        b->verticesUsed = b->vertexBatchStart = 0;
    }
    if (b->indexBuffer) {
        b->indexBuffer->Unlock(&b->indexLock);
        mIndexBuffers.push_back(b->indexBuffer);
        b->indexCapacity = 0;
        b->indexBuffer = nullptr;
        b->indicesUsed = b->indexBatchStart = 0;
    }
}

void cStaticBuffer::Dispatch(uint32_t drawArgument, tz::graphics::RenderStateBlock* state)
{
    (void)drawArgument;
    if (state) {
        PushShaderDataScope("cStaticBuffer::Dispatch");
        SaveMaterialShaderData(state);
        state->Apply();
        tz::graphics::FlushRenderStates();
    }
    if (mKind == kStaticQuads) {
        tz::graphics::IndexBuffer* quads = Materials::SharedQuadIndexBuffer().Acquire();
        // A quad takes 4 vertices and 6 shared indices, so 8 vertices draw with 12 indices as a
        // triangle list.
        for (const StaticBufferBatch& batch : mBatches)
            DrawBuffers(4, mVertexFormat, mVertexBuffers[size_t(batch.vertexBuffer)], uint32_t(batch.firstVertex),
                        uint32_t(batch.vertexCount), quads, 0, uint32_t(batch.vertexCount) * 3 / 2, nullptr);
        Materials::SharedQuadIndexBuffer().Release();
    } else {
        const int32_t type = DevicePrimitive(mKind);
        for (const StaticBufferBatch& batch : mBatches) {
            tz::graphics::IndexBuffer* indices =
                batch.indexBuffer >= 0 ? mIndexBuffers[size_t(batch.indexBuffer)] : nullptr;
            DrawBuffers(uint32_t(type), mVertexFormat, mVertexBuffers[size_t(batch.vertexBuffer)],
                        uint32_t(batch.firstVertex), uint32_t(batch.vertexCount), indices, uint32_t(batch.firstIndex),
                        uint32_t(batch.indexCount), nullptr);
        }
    }
    if (state)
        PopShaderDataScope("cStaticBuffer::Dispatch");
}

namespace StaticBufferDraw {

bool CreateStaticBufferDraw()
{
    if (gBuilder)
        return true;
    gBuilder = std::make_unique<Builder>();
    // This use spans the builder's life, so the Acquire and Release pair in Dispatch does not give
    // back the last one.
    Materials::SharedQuadIndexBuffer().Acquire();
    return true;
}

void DestroyStaticBufferDraw()
{
    if (!gBuilder)
        return;
    Materials::SharedQuadIndexBuffer().Release();
    gBuilder.reset();
    gFormatsLooked = false;
}

bool Exists() { return gBuilder != nullptr; }

cStaticBuffer* Begin(uint32_t, int32_t kind, uint32_t format, int32_t minVertexCapacity)
{
    if (!gBuilder)
        return nullptr;
    gBuilder->minVertexCapacity = std::max(minVertexCapacity, 0);
    cStaticBuffer* buffer = new (std::nothrow) cStaticBuffer(kind, format);
    // The count starts at zero, so this is the caller's reference; the builder's current pointer
    // takes none.
    if (buffer)
        buffer->AddRef();
    gBuilder->current = buffer;
    return buffer;
}

cStaticBuffer* Current() { return gBuilder ? gBuilder->current : nullptr; }
int32_t VertexCapacity() { return gBuilder ? gBuilder->vertexCapacity : 0; }
int32_t VerticesUsed() { return gBuilder ? gBuilder->verticesUsed : 0; }

} // namespace StaticBufferDraw

namespace {

// Ties the builder's life to the graphics system's start-up and shutdown, not to this object's
// reference count.
class cStaticBufferDrawManager final : public IGraphicsManager
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        if (--mRefCount > 0)
            return mRefCount;
        delete this;
        return 0;
    }
    bool Initialize() override { return StaticBufferDraw::CreateStaticBufferDraw(); }
    bool Shutdown() override
    {
        StaticBufferDraw::DestroyStaticBufferDraw();
        return true;
    }

private:
    int32_t mRefCount = 0;
};

IGraphicsManager* CreateStaticBufferDrawManager()
{
    IGraphicsManager* manager = new (std::nothrow) cStaticBufferDrawManager;
    if (manager)
        manager->AddRef();
    return manager;
}

} // namespace

void RegisterStaticBufferDrawManager()
{
    RegisterGraphicsManagerCreator(eGraphicsManager::kStaticBufferDraw, CreateStaticBufferDrawManager);
}

/*
 * Streams short-lived vertices to Direct3D 9 through one dynamic vertex buffer per vertex format
 * and one index buffer shared by them. A caller locks room, writes vertices and then draws, either
 * at once through the Draw methods or collected between BeginBatch and EndBatch. Each buffer is
 * filled from front to back with a write and a drawn position, and the span between them is what
 * the next draw sends. When a request no longer fits, filling starts again at 0 with a discarding
 * lock. The current format and primitive are shared state, which Unlock and DrawPending rely on.
 */
#include "graphics/core/renderer/draw/BufferDraw.h"

#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/renderer/draw/QuadIndexBuffer.h"
#include "graphics/core/textures/Texture.h"

#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cstring>

namespace Materials {

namespace {

constexpr uint32_t kHalfPixelProperty = 68;
// Limits the parser and sizes the declaration storage in each slot, so the two must stay equal.
constexpr uint32_t kMaxElements = 12;

// The stride is the sum of the tokens, with 4 bytes per float and 4 per byte token: V3FC4BT2F is
// 12 + 4 + 8 = 24. A format is known to callers by its index in the table, so reordering the rows
// changes what they get.
struct cFormat
{
    const char* name;
    uint32_t stride;
};

// Letters: position V, normal N, colour C, texture coordinates T, point size P, a further
// vector G; then the component count and type (F float, B byte).
constexpr cFormat kFormats[kBufferDrawFormats] = {
    {"V3FC4B", 16},          {"V3FT2F", 20},          {"V3FC4BT2F", 24},       {"V3FC4BT3F", 28},
    {"V3FN3FC4BT2F", 36},    {"V3FC4BP1F", 20},       {"V4FN4FC4BT2F", 44},    {"V4FN4FC4BC4B", 40},
    {"V4FN4FG3FC4BC4B", 52}, {"V4FN3FC4BT4FT4FT4FT4FT4F", 112},                 {"V3FC4BT2FT2FT2F", 40},
    {"V4FN4FC4BC4BT4B", 44}, {"V4FC4BT2FC4B", 32},
    {"V3FT2FT3FC4B", 36},
};

// The declaration of a format name, until the vertex-format language reads them: element by
// element, with the Direct3D type and usage of each token. Null for a name it cannot read.
tz::graphics::VertexDeclaration* MakeDeclaration(const char* name, void* storage)
{
    tz::graphics::VertexElement elements[kMaxElements];
    uint32_t count = 0, colours = 0, coordinates = 0;
    for (const char* p = name; *p; p += 3)
    {
        // Testing both characters keeps the step of three from jumping over the terminator when a
        // name ends in a partial token.
        if (!p[1] || !p[2] || count == kMaxElements)
            return nullptr;
        const uint32_t n = uint32_t(p[1] - '0');
        const bool bytes = p[2] == 'B';
        tz::graphics::VertexElement e{0, tz::graphics::kOffsetAfterPrevious, 0, 0, 0, 0, -1};
        // Both byte types hold four components, so the digit matters only for floats. C4B becomes
        // a Direct3D colour, and other byte tokens such as T4B become four normalised bytes.
        if (bytes)
            e.type = uint8_t(p[0] == 'C' ? D3DDECLTYPE_D3DCOLOR : D3DDECLTYPE_UBYTE4N);
        else
            e.type = uint8_t(uint32_t(D3DDECLTYPE_FLOAT1) + (n - 1));
        switch (p[0])
        {
        case 'V': e.usage = D3DDECLUSAGE_POSITION, e.kind = 0; break;
        case 'N': e.usage = D3DDECLUSAGE_NORMAL, e.kind = 2; break;
        case 'C':
            // Repeated colours are told apart by the usage index: the first gets index 0 and kind
            // 3, the second index 1 and kind 5.
            e.usage = D3DDECLUSAGE_COLOR, e.usageIndex = uint8_t(colours), e.kind = colours ? 5 : 3;
            ++colours;
            break;
        case 'T':
            // Coordinates count up in the same way: the third T of V3FC4BT2FT2FT2F gets usage
            // index 2 and kind 8.
            e.usage = D3DDECLUSAGE_TEXCOORD, e.usageIndex = uint8_t(coordinates), e.kind = 6 + int32_t(coordinates);
            ++coordinates;
            break;
        case 'P': e.usage = D3DDECLUSAGE_PSIZE, e.kind = 16; break;
        case 'G': e.usage = D3DDECLUSAGE_TANGENT, e.kind = 19; break;
        default: return nullptr;
        }
        elements[count++] = e;
    }
    tz::graphics::VertexDeclaration* declaration = tz::graphics::VertexDeclaration::Init(storage, count, nullptr);
    if (!declaration)
        return nullptr;
    std::copy(elements, elements + count, declaration->Elements());
    declaration->flags = tz::graphics::kDeclarationRebuild;
    return declaration->Finalize();
}

// Quads have no Direct3D 9 primitive type and fall to the triangle list, as plain triangles do.
D3DPRIMITIVETYPE DeviceType(uint32_t primitive)
{
    switch (primitive)
    {
    case kDrawPoints: return D3DPT_POINTLIST;
    case kDrawLines: return D3DPT_LINELIST;
    case kDrawStrip: return D3DPT_TRIANGLESTRIP;
    case kDrawFan: return D3DPT_TRIANGLEFAN;
    default: return D3DPT_TRIANGLELIST;
    }
}

// Leftover vertices that do not complete a primitive are dropped: 7 make 3 lines or 2 triangles. A
// strip or fan of 6 makes 4, and the test for n > 2 keeps shorter ones from wrapping below zero.
uint32_t PrimitiveCount(uint32_t primitive, uint32_t n)
{
    switch (primitive)
    {
    case kDrawPoints: return n;
    case kDrawLines: return n / 2;
    case kDrawStrip:
    case kDrawFan: return n > 2 ? n - 2 : 0;
    default: return n / 3;
    }
}

cBufferDraw* gBufferDraw = nullptr;

} // namespace

// An unknown format gives an empty name here and a stride of 0 below, so callers can probe without
// a range check.
const char* BufferDrawFormatName(uint32_t format)
{
    return format < kBufferDrawFormats ? kFormats[format].name : "";
}

uint32_t BufferDrawFormatStride(uint32_t format)
{
    return format < kBufferDrawFormats ? kFormats[format].stride : 0;
}

// The state of one format. Slots are held by pointer, so the buffer addresses handed out by Buffer
// stay valid while the list grows.
struct cBufferDraw::cSlot
{
    alignas(8) uint8_t mDeclarationStorage[sizeof(tz::graphics::VertexDeclaration) +
                                           kMaxElements * sizeof(tz::graphics::VertexElement)] = {};
    tz::graphics::VertexDeclaration* mDeclaration = nullptr;
    tz::graphics::VertexBuffer mBuffer{};
    bool mHasBuffer = false;
    uint32_t mStride = 0;
    // Both count vertices, not bytes. Those from mDrawn up to mWrite are written but not yet
    // drawn, and mDrawn never passes mWrite.
    uint32_t mWrite = 0, mDrawn = 0;
    // This and mGap point into locked memory, so they are valid only until Unlock, which clears
    // them.
    uint8_t* mLastVertex = nullptr; // of the latest locked strip
    uint8_t* mGap = nullptr;        // the two vertices reserved before it
    bool mHasPrevious = false;
    std::vector<uint8_t> mSaved;    // the previous strip's last vertex
};

cBufferDraw::cBufferDraw()
    : mIndexLock(std::make_unique<tz::graphics::IndexBufferLock>())
{
}

cBufferDraw::~cBufferDraw()
{
    Destroy();
}

// Can be called again, since it first releases what it holds. A failure does not stop the loop:
// the remaining formats are still made, and false says that something is missing.
bool cBufferDraw::Create()
{
    Destroy();
    mQuads = SharedQuadIndexBuffer().Acquire();
    bool ok = mQuads != nullptr;
    for (uint32_t f = 0; f < kBufferDrawFormats; ++f)
    {
        auto slot = std::make_unique<cSlot>();
        slot->mDeclaration = MakeDeclaration(kFormats[f].name, slot->mDeclarationStorage);
        if (slot->mDeclaration)
        {
            slot->mStride = slot->mDeclaration->stride;
            slot->mHasBuffer = tz::graphics::VertexBuffer::Init(&slot->mBuffer, slot->mDeclaration,
                                                                kBufferDrawVertices, 1 | 8) != nullptr;
            // Sized here once, because Unlock copies exactly one stride into it.
            slot->mSaved.assign(slot->mStride, 0);
        }
        ok = ok && slot->mHasBuffer;
        // Added even when its buffer failed, so that the index in mSlots stays equal to the format
        // number. LockSlot refuses such a slot.
        mSlots.push_back(std::move(slot));
    }
    mIndices = std::make_unique<tz::graphics::IndexBuffer>();
    const uint32_t format = D3DFMT_INDEX16;
    if (!tz::graphics::IndexBuffer::Init(mIndices.get(), &format, kBufferDrawIndices,
                                         D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 4))
    {
        // A null index buffer makes LockWithIndices refuse, while drawing without indices goes on
        // working.
        mIndices.reset();
        ok = false;
    }
    // Read at creation, so a later change of the property takes effect with the next Create.
    const bool halfPixel = AppPropertyList().GetBool(kHalfPixelProperty);
    mPixelOffset[0] = halfPixel ? 0.5f : 0.0f;
    mPixelOffset[1] = halfPixel ? -0.5f : 0.0f;
    mFormat = kBufferDrawNoFormat;
    mPrimitive = kDrawNone;
    return ok;
}

void cBufferDraw::Destroy()
{
    if (mSlots.empty() && !mIndices && !mQuads)
        return;
    // Must come before the releases: a buffer may still be locked, and Unlock needs the slots and
    // the current format.
    Unlock();
    for (auto& slot : mSlots)
    {
        if (slot->mHasBuffer)
            slot->mBuffer.Release();
        if (slot->mDeclaration)
            slot->mDeclaration->ReleaseAndForget();
    }
    mSlots.clear();
    if (mIndices)
        mIndices->Release();
    mIndices.reset();
    // Released only if Acquire succeeded, which keeps the shared buffer's uses balanced.
    if (mQuads)
        SharedQuadIndexBuffer().Release();
    mQuads = nullptr;
    mIndexWrite = mIndexDrawn = 0;
    mFormat = kBufferDrawNoFormat;
    mPrimitive = kDrawNone;
    mBatching = false;
}

// At position 0 the old contents are discarded, so the driver can supply new memory while the GPU
// still reads the old. Further on, the lock promises not to touch vertices already written. Offset
// and size are in bytes: at vertex 100 with stride 24, four vertices lock 96 bytes from 2400.
uint8_t* cBufferDraw::LockSlot(cSlot& slot, uint32_t count)
{
    if (!slot.mHasBuffer)
        return nullptr;
    const uint32_t mode =
        tz::graphics::kBufferWrite | (slot.mWrite == 0 ? tz::graphics::kBufferDiscard : tz::graphics::kBufferNoOverwrite);
    return static_cast<uint8_t*>(slot.mBuffer.Lock(mode, slot.mWrite * slot.mStride, count * slot.mStride));
}

// Returns how many vertices the caller may write, which can be fewer than asked, or 0 on failure.
// In a batch of strips, two extra vertices are reserved in front to join the new strip to the
// previous one. A request for 4 then locks 6, and the caller gets the address of the third and a
// count of 4.
uint32_t cBufferDraw::LockMore(uint32_t count, void** data, uint32_t* stride, cDrawStatistics* statistics)
{
    *data = nullptr;
    *stride = 0;
    if (mFormat >= kBufferDrawFormats || mFormat >= mSlots.size())
        return 0;
    if (mVerticesLocked || mIndicesLocked)
        Unlock(); // the previous lock is finished (and a strip joined) before the next
    cSlot& slot = *mSlots[mFormat];
    const bool strips = mBatching && mPrimitive == kDrawStrip;
    uint32_t gap = 0;
    if (strips && slot.mHasPrevious)
    {
        gap = 2;
        count += 2;
    }
    if (slot.mWrite + count > kBufferDrawVertices)
    {
        // What is pending must be drawn before the positions return to 0, because the discarding
        // lock that follows gives up the old contents.
        if (mBatching)
            DrawPending(statistics);
        slot.mWrite = slot.mDrawn = 0;
        // The strip now starts an empty buffer with nothing before it to join, so the two reserved
        // vertices are taken off again.
        slot.mHasPrevious = false;
        count -= gap;
        count = std::min(count, kBufferDrawVertices);
        gap = 0;
    }
    uint8_t* p = LockSlot(slot, count);
    if (!p)
        return 0;
    slot.mWrite += count;
    mVerticesLocked = true;
    if (strips && count > 0)
    {
        // Worked out from the count including the gap, before p and count are moved past it.
        slot.mLastVertex = p + size_t(count - 1) * slot.mStride;
        if (gap)
        {
            slot.mGap = p;
            p += size_t(gap) * slot.mStride;
            count -= gap;
        }
    }
    *data = p;
    *stride = slot.mStride;
    return count;
}

// All or nothing, where LockMore may grant less: a smaller grant is unlocked and refused.
bool cBufferDraw::LockVertices(uint32_t format, uint32_t count, void** data, uint32_t* stride)
{
    if (format >= kBufferDrawFormats || format >= mSlots.size())
        return false;
    mFormat = format;
    if (LockMore(count, data, stride, nullptr) == count)
        return true;
    Unlock();
    return false;
}

// Locks vertices and indices together. Indices count from the first undrawn vertex, because the
// draw uses mDrawn as base vertex: with mDrawn at 100, index 2 reads vertex 102. A second lock in
// the same batch must therefore add the vertices already pending. A request larger than either
// buffer is refused, not cut down.
bool cBufferDraw::LockWithIndices(uint32_t vertexCount, void** vertices, uint32_t* stride, uint32_t indexCount,
                                  uint16_t** indices, cDrawStatistics* statistics)
{
    *vertices = nullptr;
    *indices = nullptr;
    *stride = 0;
    if (mFormat >= kBufferDrawFormats || mFormat >= mSlots.size() || !mIndices || vertexCount > kBufferDrawVertices ||
        indexCount > kBufferDrawIndices)
        return false;
    if (mVerticesLocked || mIndicesLocked)
        Unlock();
    cSlot& slot = *mSlots[mFormat];
    // If either buffer is full both start again, after a batch has drawn what is pending.
    if (slot.mWrite + vertexCount > kBufferDrawVertices || mIndexWrite + indexCount > kBufferDrawIndices)
    {
        if (mBatching)
            DrawPending(statistics);
        slot.mWrite = slot.mDrawn = 0;
        mIndexWrite = mIndexDrawn = 0;
    }
    uint8_t* p = LockSlot(slot, vertexCount);
    if (!p)
        return false;
    const uint32_t mode =
        tz::graphics::kBufferWrite | (slot.mWrite == 0 ? tz::graphics::kBufferDiscard : tz::graphics::kBufferNoOverwrite);
    tz::graphics::IndexBufferLock lock{};
    if (!mIndices->Lock(mode, &lock) || !lock.data)
    {
        // The vertex lock is undone, and since the positions advance only after both locks
        // succeed, a failed call leaves no unwritten span to be drawn.
        slot.mBuffer.Unlock();
        return false;
    }
    *mIndexLock = lock;
    *indices = static_cast<uint16_t*>(lock.data) + mIndexWrite;
    *vertices = p;
    *stride = slot.mStride;
    slot.mWrite += vertexCount;
    mIndexWrite += indexCount;
    mVerticesLocked = mIndicesLocked = true;
    return true;
}

// Ends the current locks and, in a batch of strips, fills in the join. Harmless when nothing is
// locked, so the drawing methods call it without checking.
void cBufferDraw::Unlock()
{
    if (mVerticesLocked && mFormat < mSlots.size())
    {
        cSlot& slot = *mSlots[mFormat];
        if (mBatching && mPrimitive == kDrawStrip && slot.mLastVertex)
        {
            // Two degenerate vertices join the strips: the previous strip's last vertex and
            // the new strip's first.
            if (slot.mGap)
            {
                // Strips ABCD and EFGH become ABCD DE EFGH: 10 vertices and 8 triangles, of which
                // the 4 across the join have no area. This waits until now because E is written by
                // the caller after the lock.
                std::memcpy(slot.mGap, slot.mSaved.data(), slot.mStride);
                std::memcpy(slot.mGap + slot.mStride, slot.mGap + 2 * slot.mStride, slot.mStride);
            }
            // Kept outside the buffer for the next join, and copied before the unlock below ends
            // access to the memory.
            std::memcpy(slot.mSaved.data(), slot.mLastVertex, slot.mStride);
            slot.mHasPrevious = true;
        }
        slot.mGap = nullptr;
        slot.mLastVertex = nullptr;
        slot.mBuffer.Unlock();
    }
    mVerticesLocked = false;
    if (mIndicesLocked && mIndices)
        mIndices->Unlock(mIndexLock.get());
    mIndicesLocked = false;
}

// Sends the undrawn span in one call and marks it drawn. Without a primitive, pending vertices, a
// buffer or a device it returns with the positions unchanged. It does not flush render states, so
// callers must have done that.
void cBufferDraw::DrawPending(cDrawStatistics* statistics)
{
    if (mFormat >= mSlots.size() || mPrimitive >= kDrawNone)
        return;
    cSlot& slot = *mSlots[mFormat];
    if (slot.mWrite == slot.mDrawn || !slot.mHasBuffer)
        return;
    IDirect3DDevice9* device = tz::graphics::link::Device();
    if (!device)
        return;
    const uint32_t vertices = slot.mWrite - slot.mDrawn;
    tz::graphics::BindVertexDeclaration(slot.mDeclaration);
    tz::graphics::Pipeline* pipeline = tz::graphics::link::CurrentPipeline();
    alignas(tz::graphics::Geometry) static uint8_t sEmpty[tz::graphics::kGeometryHeaderSize];
    // The pipeline's prepare step takes a geometry, and these vertices belong to none, so it gets
    // an empty header that is initialised anew each time.
    if (pipeline && pipeline->prepare)
        pipeline->prepare(tz::graphics::Geometry::Init(sEmpty, 0));
    // The stream starts at offset 0, and the undrawn span is selected by base or start vertex in
    // the draw call instead.
    tz::graphics::SetStreamSource(0, slot.mBuffer.D3DBuffer(), 0, slot.mStride);
    uint32_t indices = 0;
    if (mPrimitive == kDrawQuads && mQuads)
    {
        // Each quad of 4 vertices takes 6 indices: 8 vertices give 12 indices and 4 triangles. The
        // base vertex lets the same index pattern serve a quad anywhere in the buffer.
        indices = vertices * 3 / 2;
        tz::graphics::SetIndices(mQuads->D3DBuffer());
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, int32_t(slot.mDrawn), 0, vertices, mQuads->first,
                                     indices / 3);
    }
    else if (mIndexWrite > mIndexDrawn && mIndices)
    {
        indices = mIndexWrite - mIndexDrawn;
        tz::graphics::SetIndices(mIndices->D3DBuffer());
        device->DrawIndexedPrimitive(DeviceType(mPrimitive), int32_t(slot.mDrawn), 0, vertices, mIndexDrawn,
                                     PrimitiveCount(mPrimitive, indices));
    }
    else
        device->DrawPrimitive(DeviceType(mPrimitive), slot.mDrawn, PrimitiveCount(mPrimitive, vertices));
    if (statistics)
    {
        statistics->mVertices += vertices;
        statistics->mIndices += indices;
        statistics->mDrawCalls += 1;
    }
    slot.mDrawn = slot.mWrite;
    mIndexDrawn = mIndexWrite;
}

// Draws with whatever states and texture are current. The flush is needed because DrawPending
// calls the device directly.
void cBufferDraw::DrawPlain(uint32_t primitive, cDrawStatistics* statistics)
{
    Unlock();
    mPrimitive = primitive;
    tz::graphics::FlushRenderStates();
    DrawPending(statistics);
}

void cBufferDraw::DrawMaterial(uint32_t primitive, const cMaterial* material, cDrawStatistics* statistics)
{
    Draw(primitive, material, nullptr, statistics);
}

// Applies the material's state for the current pass and the texture, then draws. A null material
// or texture leaves the current one in place.
void cBufferDraw::Draw(uint32_t primitive, const cMaterial* material, cTexture* texture,
                       cDrawStatistics* statistics)
{
    // Comes before the new primitive is stored, because Unlock decides from the old one whether a
    // strip has to be joined, and the buffer must be unlocked to be drawn from.
    Unlock();
    mPrimitive = primitive;
    if (material)
    {
        const cMaterialPass& entry = material->mPasses[CurrentPass()];
        // A pass that is disabled or has a state index out of range falls back to state 0.
        tz::graphics::RenderStateBlock* state =
            entry.mEnabled && entry.mStateIndex < kMaterialStates ? material->mStates[entry.mStateIndex]
                                                                  : material->mStates[0];
        if (state)
            state->Apply();
    }
    if (texture)
    {
        tz::graphics::SetTexture(0, texture->GetRaster());
        // Marks the texture as changed for the pipeline, since it was set here directly.
        tz::graphics::link::ChangedMask() |= tz::graphics::kChangedTexture;
    }
    tz::graphics::FlushRenderStates();
    DrawPending(statistics);
}

// States are flushed once for the whole batch, so they must be set before this call. Draws forced
// by a full buffer do not flush again. An unknown format leaves no format, and the locks then
// refuse.
void cBufferDraw::BeginBatch(uint32_t primitive, uint32_t format)
{
    mPrimitive = primitive;
    mFormat = format < kBufferDrawFormats ? format : kBufferDrawNoFormat;
    tz::graphics::FlushRenderStates();
    mBatching = true;
    // Keeps the first strip from being joined to the last one of an earlier batch.
    if (mFormat < mSlots.size())
        mSlots[mFormat]->mHasPrevious = false;
}

// The order matters: Unlock joins the last strip only while batching is still on, and DrawPending
// needs the format and primitive that are cleared at the end.
void cBufferDraw::EndBatch(cDrawStatistics* statistics)
{
    Unlock();
    DrawPending(statistics);
    mBatching = false;
    if (mFormat < mSlots.size())
        mSlots[mFormat]->mHasPrevious = false;
    mFormat = kBufferDrawNoFormat;
    mPrimitive = kDrawNone;
}

uint32_t cBufferDraw::WritePosition(uint32_t format) const
{
    return format < mSlots.size() ? mSlots[format]->mWrite : 0;
}

uint32_t cBufferDraw::DrawnPosition(uint32_t format) const
{
    return format < mSlots.size() ? mSlots[format]->mDrawn : 0;
}

// Null for an unknown format or one whose buffer could not be made. The slot keeps ownership, so
// the pointer lasts until Destroy.
tz::graphics::VertexBuffer* cBufferDraw::Buffer(uint32_t format) const
{
    return format < mSlots.size() && mSlots[format]->mHasBuffer ? &mSlots[format]->mBuffer : nullptr;
}

// Makes the shared instance on the first call and returns the same one afterwards. It is not null
// even if part of the setup failed; the locks report that instead.
cBufferDraw* BufferDrawCreate()
{
    if (!gBufferDraw)
    {
        gBufferDraw = new cBufferDraw();
        gBufferDraw->Create();
    }
    return gBufferDraw;
}

// Can be called without an instance. The destructor releases the buffers, and a later
// BufferDrawCreate starts anew.
void BufferDrawDestroy()
{
    delete gBufferDraw;
    gBufferDraw = nullptr;
}

// Null until BufferDrawCreate has run and again after BufferDrawDestroy.
cBufferDraw* GetBufferDraw()
{
    return gBufferDraw;
}

} // namespace Materials

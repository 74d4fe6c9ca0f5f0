#pragma once
// Retained 2D drawing: the draw context appends vertices, draw commands and glyph runs to a
// batch builder, and closing a batch packs them into one immutable Renderable2D in a single
// memory block. The UI renderer draws a renderable by iterating its commands; text glyphs
// are kept as screen quads with glyph ids, and their places in the glyph atlas are resolved
// during the iteration, so renderables stay valid when the atlas is rebuilt.
//
// Renderables come from a pool and go back to it when only the pool's reference is left;
// their blocks come from two stacks of fixed-size blocks (128 and 2048 bytes) before the
// general heap. Startup (with the text engine's glyph cache) and Shutdown are counted.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/system/IClassFactory.h"
#include "graphics/core/maths/PolygonClipper.h"

namespace ZoText {
class GlyphCache;
class IFont;
struct TextStyle;
} // namespace ZoText

namespace Zo::AxlWin {

class Image;
class IRenderState;

// Primitive kinds.
inline constexpr uint32_t kPrimLines = 0;
inline constexpr uint32_t kPrimTriangles = 1;
inline constexpr uint32_t kPrimQuads = 2;

// The cast id of the render-services view that is opened at start-up and closed at shutdown.
inline constexpr uint32_t kIID_RenderServicesOpen = 0x00838293u;

// That view: Open says whether the renderer is ready; Close is told of the shutdown.
class IRenderServicesOpen : public Zo::IClassObject
{
public:
    virtual bool Open() = 0;
    virtual void Close() = 0;
};

// Command info flags.
inline constexpr uint32_t kCommandBlend = 0x1;       // the texture image's flag 0x4 is clear
inline constexpr uint32_t kCommandImageFlag2 = 0x2;  // the texture image's flag 0x2 is set
inline constexpr uint32_t kCommandGlyphsResolved = 0x1000;

using Vertex2D = ClipVertex;

struct DrawCommand
{
    Image* mpTexture = nullptr; // one counted reference, or null for untextured drawing
    uint32_t mKind = 0;
    uint32_t mCount = 0; // vertices
};

struct GlyphBatch
{
    ZoText::IFont* mpPage = nullptr; // one reference
    uint32_t mFirstVertex = 0;
    uint32_t mFirstGlyph = 0;
    uint32_t mGlyphCount = 0;
    uint32_t mGeneration = 0; // atlas generation the coordinates were made for; 0 never
};

struct GlyphRecord
{
    uint32_t mGlyphId = 0;
    float mClipLeft = 0.0f; // pixels cut off the glyph's left by clipping
    float mClipTop = 0.0f;
};

static_assert(sizeof(Vertex2D) == 20);
static_assert(sizeof(GlyphRecord) == 12);

// A growable array of trivially copyable elements that uses its inline storage first.
template <typename T, size_t N>
class tInlineArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    tInlineArray() = default;
    ~tInlineArray() { FreeHeap(); }
    tInlineArray(const tInlineArray&) = delete;
    tInlineArray& operator=(const tInlineArray&) = delete;

    T* Data() { return mpData; }
    const T* Data() const { return mpData; }
    size_t Size() const { return mSize; }
    bool Empty() const { return mSize == 0; }
    T& operator[](size_t i) { return mpData[i]; }
    const T& operator[](size_t i) const { return mpData[i]; }
    T& Back() { return mpData[mSize - 1]; }
    void PopBack() { --mSize; }
    // False when the heap cannot grow the array (it is then unchanged).
    bool PushBack(const T& value)
    {
        if (mSize == mCapacity && !Grow())
            return false;
        mpData[mSize++] = value;
        return true;
    }
    // Keeps the storage.
    void Reset() { mSize = 0; }
    // Back to the inline storage.
    void Clear()
    {
        FreeHeap();
        mSize = 0;
    }
    bool OnHeap() const { return mpData != mInline; }

private:
    bool Grow()
    {
        const size_t capacity = mCapacity * 2;
        T* data = static_cast<T*>(std::malloc(capacity * sizeof(T)));
        if (!data)
            return false;
        std::memcpy(static_cast<void*>(data), mpData, mSize * sizeof(T));
        FreeHeap();
        mpData = data;
        mCapacity = capacity;
        return true;
    }
    void FreeHeap()
    {
        if (mpData != mInline)
            std::free(mpData);
        mpData = mInline;
        mCapacity = N;
    }

    T mInline[N];
    T* mpData = mInline;
    size_t mSize = 0;
    size_t mCapacity = N;
};

class Renderable2D;

class Renderable2DBuilder
{
public:
    Renderable2DBuilder() = default;
    ~Renderable2DBuilder() { Clear(); }
    Renderable2DBuilder(const Renderable2DBuilder&) = delete;
    Renderable2DBuilder& operator=(const Renderable2DBuilder&) = delete;

    // Extends the last command when it has the same kind and texture; otherwise appends one,
    // taking a reference on the texture.
    void BeginCommand(uint32_t kind, Image* texture);
    void AddVertex(const Vertex2D& vertex) { mVertices.PushBack(vertex); }
    // Adds n to the last command; a command left empty goes, with its texture reference.
    void EndVertices(uint32_t n);
    void AddGlyphBatch(const GlyphBatch& batch) { mBatches.PushBack(batch); }
    void AddGlyphRecord(const GlyphRecord& record) { mRecords.PushBack(record); }
    // The renderable of everything recorded (the references move to it), or null when its
    // block cannot be had: then every reference is dropped and the builder is empty.
    Renderable2D* Finish();
    // Drops every reference and empties the arrays, freeing their heap storage.
    void Clear();

    uint32_t VertexCount() const { return uint32_t(mVertices.Size()); }
    uint32_t CommandCount() const { return uint32_t(mCommands.Size()); }
    uint32_t GlyphBatchCount() const { return uint32_t(mBatches.Size()); }
    uint32_t GlyphRecordCount() const { return uint32_t(mRecords.Size()); }
    const DrawCommand* Commands() const { return mCommands.Data(); }
    const Vertex2D* Vertices() const { return mVertices.Data(); }
    const GlyphBatch* Batches() const { return mBatches.Data(); }
    const GlyphRecord* Records() const { return mRecords.Data(); }
    bool Empty() const { return mCommands.Empty() && mVertices.Empty() && mBatches.Empty(); }

    // Where each array starts in a renderable's block and the block's size.
    struct Packing
    {
        size_t mVertices;
        size_t mBatches;
        size_t mRecords;
        size_t mTotal;
    };
    static Packing PackingFor(size_t commands, size_t vertices, size_t batches, size_t records);

private:
    tInlineArray<Vertex2D, 600> mVertices;
    tInlineArray<DrawCommand, 16> mCommands;
    tInlineArray<GlyphBatch, 30> mBatches;
    tInlineArray<GlyphRecord, 200> mRecords;
};

class Renderable2D final : public Zo::COM::IRefCount
{
public:
    int32_t AddRef() override { return mCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    // At 1 (only the pool's reference left) the renderable is emptied and pooled; at 0 it goes.
    int32_t Release() override;
    ~Renderable2D() override;

    const DrawCommand* mpCommandsBegin = nullptr;
    const DrawCommand* mpCommandsEnd = nullptr;
    Vertex2D* mpVerticesBegin = nullptr;
    Vertex2D* mpVerticesEnd = nullptr;
    GlyphBatch* mpBatchesBegin = nullptr;
    GlyphBatch* mpBatchesEnd = nullptr;
    const GlyphRecord* mpRecordsBegin = nullptr;
    const GlyphRecord* mpRecordsEnd = nullptr;
    void* mpBlock = nullptr;

    int32_t RefCount() const { return mCount.load(); }
    // Drops the references of its glyph pages and textures and gives the block back.
    void Clear();

private:
    std::atomic<int32_t> mCount{0};
};

// The renderables' memory: 512 blocks of 128 bytes, 256 blocks of 2048 bytes, then the heap.
class Renderable2DMemoryManager
{
public:
    static constexpr size_t kSmallSize = 128;
    static constexpr size_t kSmallCount = 512;
    static constexpr size_t kLargeSize = 2048;
    static constexpr size_t kLargeCount = 256;

    Renderable2DMemoryManager();
    ~Renderable2DMemoryManager();
    Renderable2DMemoryManager(const Renderable2DMemoryManager&) = delete;
    Renderable2DMemoryManager& operator=(const Renderable2DMemoryManager&) = delete;

    void* Allocate(size_t size);
    void Free(void* block);
    bool IsSmall(const void* block) const;
    bool IsLarge(const void* block) const;
    size_t FreeSmall() const { return mSmallFree; }
    size_t FreeLarge() const { return mLargeFree; }

    // The general heap behind the stacks (tests make it fail).
    static void* (*sHeapAllocate)(size_t size);

private:
    uint8_t* mpSmall = nullptr;
    uint8_t* mpLarge = nullptr;
    void** mpSmallStack = nullptr;
    void** mpLargeStack = nullptr;
    size_t mSmallFree = 0;
    size_t mLargeFree = 0;
};

// Module start-up with the glyph cache (the first one given stays); counted.
bool Startup(ZoText::GlyphCache* cache);
void Shutdown();
uint32_t StartupCount();
ZoText::GlyphCache* GetGlyphCache();
Renderable2DMemoryManager* GetRenderableMemory();
// Renderables handed out by the pool and waiting in it.
uint32_t PooledRenderables();
uint32_t HandedOutRenderables();
// The image that stands for the glyph atlas (texture of glyph quads).
Image* GetGlyphAtlasImage();
// The process-wide default style text operations use when given none.
const ZoText::TextStyle* GetDefaultTextStyle();

// Iteration for the UI renderer.
struct Renderable2DIterator
{
    const Renderable2D* mpRenderable = nullptr;
    const DrawCommand* mpCommand = nullptr;
    Vertex2D* mpVertex = nullptr;
    GlyphBatch* mpBatch = nullptr;
    Vertex2D* mpNextGlyphVertex = nullptr;
};

struct CommandInfo
{
    uint32_t mKind = 0;
    uint32_t mCount = 0;
    uint32_t mFlags = 0;
    const Vertex2D* mpVertices = nullptr;
    Image* mpTexture = nullptr;
};

void BeginIteration(Renderable2DIterator& it, const Renderable2D* renderable);
// False at the end, or when a glyph is missing from the atlas while atlasBusy (the renderer
// flushes its queued draws and asks again with atlasBusy false).
bool NextCommand(Renderable2DIterator& it, CommandInfo& info, bool atlasBusy);

} // namespace Zo::AxlWin

/*
 * Packs recorded drawing into pooled renderables and later walks their commands for the renderer,
 * filling in glyph texture coordinates on the way. BeginCommand and EndVertices bracket the
 * vertices of a draw; Finish copies the four arrays into one block and hands over their
 * references. The pool, the block allocator and the glyph cache sit in one process-wide module
 * that Startup fills and the last Shutdown empties, so Finish gives null before the first Startup.
 * For drawing, BeginIteration sets the cursors and NextCommand moves them, calling
 * ResolveGlyphBatch for the glyph batches a command covers.
 */
#include "ui/controls/framework/Renderable2D.h"

#include <new>
#include <vector>

#include "text/fonts/FontDescription.h"
#include "text/layout/GlyphCache.h"
#include "text/layout/TextStyle.h"
#include "ui/controls/framework/IRenderState.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/WindowManager.h"

namespace Zo::AxlWin {

namespace {

// Adding 7 and clearing the low three bits gives the next multiple of 8: 13 becomes 16, while 16
// and 0 stay as they are.
size_t RoundUp8(size_t n)
{
    return (n + 7) & ~size_t(7);
}

// Keeps emptied renderables for reuse. Each one waits here with a count of 1, which is the pool's
// own reference.
class cRenderablePool
{
public:
    cRenderablePool() { mFree.reserve(200); }
    ~cRenderablePool()
    {
        for (Renderable2D* r : mFree)
            delete r;
    }
    // Returns a renderable whose count is 1, or null when a new one cannot be allocated. The user
    // has to add a reference, so that the matching Release brings the count back to 1 and the
    // renderable returns here.
    Renderable2D* Take()
    {
        Renderable2D* r = nullptr;
        if (mFree.empty())
        {
            r = new (std::nothrow) Renderable2D;
            if (!r)
                return nullptr;
            r->AddRef();
        }
        else
        {
            r = mFree.back();
            mFree.pop_back();
        }
        ++mHandedOut;
        return r;
    }
    // Expects a renderable that Release has already cleared, since Take hands it out again as it
    // is.
    void Put(Renderable2D* r)
    {
        mFree.push_back(r);
        --mHandedOut;
    }

    std::vector<Renderable2D*> mFree;
    uint32_t mHandedOut = 0;
};

// The glyph atlas's stand-in texture: not counted, nothing to upload.
class cAtlasTexture final : public ITexture
{
public:
    // Fixed counts: the object is a member of the static module, so no Release may report 0 or
    // delete it.
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    void* AsInterface(uint32_t id) override
    {
        return id == kIID_ITexture || id == kIID_RefCounted ? this : nullptr;
    }
    bool Upload() override { return true; }
    void Unload() override {}
    void* GetRaster() override { return mpAtlas; }

    // The glyph texture that Startup found, passed on by GetRaster as it is; null without an atlas
    // and after the last Shutdown.
    void* mpAtlas = nullptr;
};

struct cModule
{
    ZoText::GlyphCache* mpCache = nullptr;
    std::atomic<int32_t> mStartups{0};
    Renderable2DMemoryManager* mpMemory = nullptr;
    cRenderablePool* mpPool = nullptr;
    cAtlasTexture mAtlasTexture;
    Image mAtlasImage;
    ZoText::TextStyle mDefaultStyle;
    bool mbDefaultStyleMade = false;
};

cModule& Module()
{
    // The atlas image is never destroyed: the module keeps a reference of its own.
    static cModule module;
    // The initialiser of a function-local static runs once, so the extra reference is taken on the
    // first call only.
    static const bool held = (module.mAtlasImage.AddRef(), true);
    (void)held;
    return module;
}

void* HeapAllocate(size_t size)
{
    return std::malloc(size);
}

} // namespace

// Free hands blocks from outside the two stacks to std::free, so a replacement must return memory
// from malloc, or null to report failure.
void* (*Renderable2DMemoryManager::sHeapAllocate)(size_t size) = &HeapAllocate;

// ---- memory manager ---------------------------------------------------------------------

Renderable2DMemoryManager::Renderable2DMemoryManager()
{
    mpSmall = static_cast<uint8_t*>(std::malloc(kSmallSize * kSmallCount));
    mpLarge = static_cast<uint8_t*>(std::malloc(kLargeSize * kLargeCount));
    mpSmallStack = static_cast<void**>(std::malloc(sizeof(void*) * kSmallCount));
    mpLargeStack = static_cast<void**>(std::malloc(sizeof(void*) * kLargeCount));
    // Filled from the last block down, so block 0 ends on top and the lowest addresses are handed
    // out first. If either malloc failed, the free count stays 0 and Allocate passes on to the
    // next source.
    if (mpSmall && mpSmallStack)
        for (size_t i = 0; i < kSmallCount; ++i)
            mpSmallStack[mSmallFree++] = mpSmall + (kSmallCount - 1 - i) * kSmallSize;
    if (mpLarge && mpLargeStack)
        for (size_t i = 0; i < kLargeCount; ++i)
            mpLargeStack[mLargeFree++] = mpLarge + (kLargeCount - 1 - i) * kLargeSize;
}

Renderable2DMemoryManager::~Renderable2DMemoryManager()
{
    std::free(mpSmall);
    std::free(mpLarge);
    std::free(mpSmallStack);
    std::free(mpLargeStack);
}

// Blocks carry no header; the address range alone tells where one came from. The end is exclusive,
// and a failed slab owns nothing.
bool Renderable2DMemoryManager::IsSmall(const void* block) const
{
    auto* p = static_cast<const uint8_t*>(block);
    return mpSmall && p >= mpSmall && p < mpSmall + kSmallSize * kSmallCount;
}

bool Renderable2DMemoryManager::IsLarge(const void* block) const
{
    auto* p = static_cast<const uint8_t*>(block);
    return mpLarge && p >= mpLarge && p < mpLarge + kLargeSize * kLargeCount;
}

// Both comparisons are strict: 127 bytes fit a small block, 128 already take a large one, and 2048
// go to the heap. A small request also moves on to the large stack when the small one is empty.
// Size 0 gives null, the same result as a failed allocation.
void* Renderable2DMemoryManager::Allocate(size_t size)
{
    if (size == 0)
        return nullptr;
    if (size < kSmallSize && mSmallFree > 0)
        return mpSmallStack[--mSmallFree];
    if (size < kLargeSize && mLargeFree > 0)
        return mpLargeStack[--mLargeFree];
    return sHeapAllocate(size);
}

// The caller need not remember the size, because the address picks the stack. Each stack has
// exactly one slot per block, so a block must be given back only once.
void Renderable2DMemoryManager::Free(void* block)
{
    if (!block)
        return;
    if (IsSmall(block))
        mpSmallStack[mSmallFree++] = block;
    else if (IsLarge(block))
        mpLargeStack[mLargeFree++] = block;
    else
        std::free(block);
}

// ---- builder ----------------------------------------------------------------------------

void Renderable2DBuilder::BeginCommand(uint32_t kind, Image* texture)
{
    if (!mCommands.Empty() && mCommands.Back().mKind == kind && mCommands.Back().mpTexture == texture)
        return;
    // The reference is taken only after the command is stored, so the number of references matches
    // the number of textured commands even when the array cannot grow.
    if (!mCommands.PushBack({texture, kind, 0}))
        return;
    if (texture)
        texture->AddRef();
}

void Renderable2DBuilder::EndVertices(uint32_t n)
{
    if (mCommands.Empty())
        return;
    DrawCommand& last = mCommands.Back();
    last.mCount += n;
    // A count of 0 means that the command was opened for this draw and nothing was added, for
    // example BeginCommand followed by EndVertices(0). A command extended from an earlier draw
    // keeps its older vertices and stays.
    if (last.mCount == 0)
    {
        if (last.mpTexture)
            last.mpTexture->Release();
        mCommands.PopBack();
    }
}

// Each array starts on a multiple of 8, so that the pointers in commands and batches are aligned.
// With 64-bit pointers, one command, four vertices, one batch and one record put the vertices at
// 16, the batches at 96 and the records at 120, for a total of 132 bytes, which takes a large
// block.
Renderable2DBuilder::Packing Renderable2DBuilder::PackingFor(size_t commands, size_t vertices, size_t batches,
                                                             size_t records)
{
    Packing p;
    p.mVertices = RoundUp8(commands * sizeof(DrawCommand));
    p.mBatches = RoundUp8(p.mVertices + vertices * sizeof(Vertex2D));
    p.mRecords = RoundUp8(p.mBatches + batches * sizeof(GlyphBatch));
    p.mTotal = p.mRecords + records * sizeof(GlyphRecord);
    return p;
}

// With nothing recorded the result is an empty renderable without a block, not null. The returned
// count is only the pool's 1, so the caller adds its own reference.
Renderable2D* Renderable2DBuilder::Finish()
{
    cModule& m = Module();
    const Packing p = PackingFor(mCommands.Size(), mVertices.Size(), mBatches.Size(), mRecords.Size());
    uint8_t* block = nullptr;
    if (p.mTotal > 0)
    {
        block = static_cast<uint8_t*>(m.mpMemory ? m.mpMemory->Allocate(p.mTotal) : nullptr);
        if (!block)
        {
            Clear();
            return nullptr;
        }
    }
    Renderable2D* r = m.mpPool ? m.mpPool->Take() : nullptr;
    if (!r)
    {
        // The block is not attached to a renderable yet, so it has to be given back here; Free
        // accepts the null of an empty recording.
        if (m.mpMemory)
            m.mpMemory->Free(block);
        Clear();
        return nullptr;
    }
    auto* commands = reinterpret_cast<DrawCommand*>(block);
    auto* vertices = reinterpret_cast<Vertex2D*>(block + p.mVertices);
    auto* batches = reinterpret_cast<GlyphBatch*>(block + p.mBatches);
    auto* records = reinterpret_cast<GlyphRecord*>(block + p.mRecords);
    if (block)
    {
        std::memcpy(static_cast<void*>(commands), mCommands.Data(), mCommands.Size() * sizeof(DrawCommand));
        std::memcpy(static_cast<void*>(vertices), mVertices.Data(), mVertices.Size() * sizeof(Vertex2D));
        std::memcpy(static_cast<void*>(batches), mBatches.Data(), mBatches.Size() * sizeof(GlyphBatch));
        std::memcpy(static_cast<void*>(records), mRecords.Data(), mRecords.Size() * sizeof(GlyphRecord));
    }
    r->mpBlock = block;
    r->mpCommandsBegin = commands;
    r->mpCommandsEnd = commands + (block ? mCommands.Size() : 0);
    r->mpVerticesBegin = vertices;
    r->mpVerticesEnd = vertices + (block ? mVertices.Size() : 0);
    r->mpBatchesBegin = batches;
    r->mpBatchesEnd = batches + (block ? mBatches.Size() : 0);
    r->mpRecordsBegin = records;
    r->mpRecordsEnd = records + (block ? mRecords.Size() : 0);
    // The references moved with the records.
    mCommands.Reset();
    // Reset rather than Clear: releasing here would drop references the renderable now owns. It
    // also keeps grown heap storage for the next batch.
    mVertices.Reset();
    mBatches.Reset();
    mRecords.Reset();
    return r;
}

void Renderable2DBuilder::Clear()
{
    for (size_t i = 0; i < mCommands.Size(); ++i)
        if (mCommands[i].mpTexture)
            mCommands[i].mpTexture->Release();
    for (size_t i = 0; i < mBatches.Size(); ++i)
        if (mBatches[i].mpPage)
            mBatches[i].mpPage->Release();
    mCommands.Clear();
    mVertices.Clear();
    mBatches.Clear();
    mRecords.Clear();
}

// ---- renderable -------------------------------------------------------------------------

Renderable2D::~Renderable2D()
{
    Clear();
}

// The decrement is acquire-release, so what other threads did before dropping their references is
// visible to the one that clears.
int32_t Renderable2D::Release()
{
    const int32_t count = mCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
    {
        mCount.store(1);
        delete this;
    }
    else if (count == 1)
    {
        // Clearing comes before pooling, so a waiting renderable holds no block, texture or glyph
        // page.
        Clear();
        cModule& m = Module();
        if (m.mpPool)
            m.mpPool->Put(this);
        else
            delete this;
    }
    return count;
}

// References are dropped first because the batches and commands that name them lie inside the
// block freed afterwards. Nulling the pointers makes a second call, such as the destructor's, do
// nothing.
void Renderable2D::Clear()
{
    for (GlyphBatch* b = mpBatchesBegin; b && b != mpBatchesEnd; ++b)
        if (b->mpPage)
            b->mpPage->Release();
    for (const DrawCommand* c = mpCommandsBegin; c && c != mpCommandsEnd; ++c)
        if (c->mpTexture)
            c->mpTexture->Release();
    if (mpBlock)
    {
        cModule& m = Module();
        if (m.mpMemory)
            m.mpMemory->Free(mpBlock);
        else
            std::free(mpBlock);
    }
    mpCommandsBegin = mpCommandsEnd = nullptr;
    mpVerticesBegin = mpVerticesEnd = nullptr;
    mpBatchesBegin = mpBatchesEnd = nullptr;
    mpRecordsBegin = mpRecordsEnd = nullptr;
    mpBlock = nullptr;
}

// ---- module -----------------------------------------------------------------------------

bool Startup(ZoText::GlyphCache* cache)
{
    cModule& m = Module();
    if (!m.mpCache)
        m.mpCache = cache;
    // Runs for the cache passed in, on repeated calls too, even when the module keeps an earlier
    // one.
    if (cache)
        cache->Init(1, 0);
    // fetch_add returns the old count, so only the call that finds 0 does the set-up below.
    if (m.mStartups.fetch_add(1) > 0)
        return true;
    if (!m.mpMemory)
        m.mpMemory = new (std::nothrow) Renderable2DMemoryManager;
    if (!m.mpPool)
        m.mpPool = new (std::nothrow) cRenderablePool;
    ZoText::GlyphTexture* atlas = nullptr;
    if (m.mpCache)
    {
        atlas = m.mpCache->AddTexture(nullptr, false);
        // When no texture can be added, the cache's existing first one serves; ResolveGlyphBatch
        // looks glyphs up in texture 0 as well.
        if (!atlas && m.mpCache->GetTextureCount() > 0)
            atlas = m.mpCache->GetTexture(0);
    }
    m.mAtlasTexture.mpAtlas = atlas;
    const int32_t size = atlas ? int32_t(atlas->mSize) : 0;
    m.mAtlasImage.SetTexture(&m.mAtlasTexture);
    ImageFields& f = m.mAtlasImage.Fields();
    f.mExtra = 0;
    // The image spans the whole texture, because glyph quads carry their own atlas coordinates.
    f.mUOrigin = f.mVOrigin = 0.0f;
    f.mUExtent = f.mVExtent = 1.0f;
    f.mWidth = f.mHeight = size;
    // With bit 0x4 clear, NextCommand reports kCommandBlend for commands that use the atlas image.
    f.mFlags = 0;
    m.mAtlasImage.AddRef();
    if (!m.mbDefaultStyleMade)
    {
        m.mDefaultStyle = ZoText::TextStyle();
        m.mDefaultStyle.SetFamily("Arial", 0);
        m.mDefaultStyle.SetFamily("Arial Unicode MS", 1);
        m.mDefaultStyle.mSize = 10.0f;
        m.mbDefaultStyleMade = true;
    }
    if (IRenderState* services = GetRenderServices())
    {
        auto* view = static_cast<IRenderServicesOpen*>(services->AsInterface(kIID_RenderServicesOpen));
        // Services without this view count as ready. When Open fails the start-up stays counted,
        // so a Shutdown is still due.
        if (view && !view->Open())
        {
            m.mbDefaultStyleMade = false;
            return false;
        }
    }
    return true;
}

void Shutdown()
{
    cModule& m = Module();
    // The first test keeps an unmatched call from driving the count below 0; after it, only the
    // call that takes the count from 1 to 0 tears down.
    if (m.mStartups.load() <= 0 || m.mStartups.fetch_sub(1) != 1)
        return;
    if (IRenderState* services = GetRenderServices())
    {
        SetRenderServices(nullptr);
        if (auto* view = static_cast<IRenderServicesOpen*>(services->AsInterface(kIID_RenderServicesOpen)))
            view->Close();
    }
    m.mAtlasImage.DropTexture();
    m.mbDefaultStyleMade = false;
    if (m.mpCache)
        m.mpCache->Shutdown();
    m.mpCache = nullptr;
    m.mAtlasTexture.mpAtlas = nullptr;
    // The pool goes before the memory manager, because destroying a renderable runs Clear, which
    // gives any block back through mpMemory.
    delete m.mpPool;
    m.mpPool = nullptr;
    delete m.mpMemory;
    m.mpMemory = nullptr;
}

uint32_t StartupCount()
{
    return uint32_t(Module().mStartups.load());
}

ZoText::GlyphCache* GetGlyphCache()
{
    return Module().mpCache;
}

Renderable2DMemoryManager* GetRenderableMemory()
{
    return Module().mpMemory;
}

uint32_t PooledRenderables()
{
    return Module().mpPool ? uint32_t(Module().mpPool->mFree.size()) : 0;
}

uint32_t HandedOutRenderables()
{
    return Module().mpPool ? Module().mpPool->mHandedOut : 0;
}

// The address is the same for the whole process, and no reference is added for the caller.
Image* GetGlyphAtlasImage()
{
    return &Module().mAtlasImage;
}

// Builds the style on demand, so it also works before Startup and after Shutdown. The values
// repeat those in Startup and must be changed together with them.
const ZoText::TextStyle* GetDefaultTextStyle()
{
    cModule& m = Module();
    if (!m.mbDefaultStyleMade)
    {
        m.mDefaultStyle = ZoText::TextStyle();
        m.mDefaultStyle.SetFamily("Arial", 0);
        m.mDefaultStyle.SetFamily("Arial Unicode MS", 1);
        m.mDefaultStyle.mSize = 10.0f;
        m.mbDefaultStyleMade = true;
    }
    return &m.mDefaultStyle;
}

// ---- iteration --------------------------------------------------------------------------

namespace {

// Fills the texture coordinates of the batch's glyphs from the atlas unless they were made
// for its current generation (computed says which); false when a glyph is missing while the
// atlas is busy.
bool ResolveGlyphBatch(GlyphBatch& batch, const GlyphRecord* records, Vertex2D* vertices, bool atlasBusy,
                       bool& computed)
{
    computed = false;
    ZoText::GlyphCache* cache = Module().mpCache;
    ZoText::GlyphTexture* atlas = cache ? cache->GetTexture(0) : nullptr;
    if (!atlas)
        return true;
    // A batch already made for this generation is skipped whole, so drawing the same renderable
    // again costs one comparison per batch.
    const uint32_t generation = atlas->mGeneration;
    if (batch.mGeneration == generation)
        return true;
    computed = true;
    bool updateOpen = false;
    bool resetOnce = false;
    const auto glyphPage = reinterpret_cast<uintptr_t>(batch.mpPage);
    for (uint32_t i = 0; i < batch.mGlyphCount; ++i)
    {
        const GlyphRecord& record = records[batch.mFirstGlyph + i];
        // Four vertices per glyph, counted from the start of the renderable: with mFirstVertex 8,
        // glyph 3 starts at vertex 20.
        Vertex2D* quad = vertices + batch.mFirstVertex + size_t(i) * 4;
        const uint16_t id = uint16_t(record.mGlyphId);
        float uOrigin = 0.0f, vOrigin = 0.0f;
        ZoText::CachedGlyph entry;
        if (cache->GetGlyph(glyphPage, id, &entry))
        {
            uOrigin = entry.mUMin;
            vOrigin = entry.mVMin;
        }
        else
        {
            // Returns before the atlas is touched and with mGeneration unchanged, so the next
            // attempt goes through the whole batch again.
            if (atlasBusy)
                return false;
            ZoText::GlyphImage* bitmap = nullptr;
            if (batch.mpPage && batch.mpPage->LockGlyph(&bitmap, id, 0, 0.0f, 0.0f) && bitmap)
            {
                // The update is opened at the first glyph that has to be added and stays open for
                // the rest of the batch; a batch found complete in the cache never opens one.
                if (!updateOpen)
                {
                    if (!cache->BeginUpdate(cache->GetTexture(0)))
                    {
                        batch.mpPage->UnlockGlyph();
                        // Marking the batch as done stops further attempts until the atlas
                        // generation changes.
                        batch.mGeneration = generation;
                        return true;
                    }
                    updateOpen = true;
                }
                const bool placed = cache->AddGlyph(glyphPage, id, bitmap->mPixels, uint32_t(bitmap->mWidth),
                                                    uint32_t(bitmap->mHeight), uint32_t(bitmap->mStride),
                                                    uint32_t(bitmap->mFormat), &entry);
                // Unlocked only after AddGlyph, which is given the locked pixels, and whether or
                // not the glyph found a place.
                batch.mpPage->UnlockGlyph();
                if (placed)
                {
                    uOrigin = entry.mUMin;
                    vOrigin = entry.mVMin;
                }
                else if (!resetOnce)
                {
                    // The atlas is full: empty it once and place the batch's glyphs again.
                    // A glyph that does not fit even then keeps the origin (0, 0).
                    cache->ClearTexture(cache->GetTexture(0));
                    resetOnce = true;
                    // The loop's ++i wraps this to 0, so glyphs placed before the clearing are
                    // done again too. resetOnce limits this to one restart per call.
                    i = uint32_t(-1);
                    continue;
                }
            }
        }
        // The scale turns pixels into texture coordinates. The quad is already clipped, so its
        // size is the visible part and the clip offsets move the start into the glyph. With a
        // scale of 1/512, uOrigin 0.25, 3 pixels clipped and a quad 10 wide, u is about 0.2559 and
        // u1 about 0.2754.
        const float t = atlas->mTexelScale;
        const float u = record.mClipLeft * t + uOrigin;
        const float v = record.mClipTop * t + vOrigin;
        const float u1 = (quad[2].mX - quad[0].mX) * t + u;
        const float v1 = (quad[2].mY - quad[0].mY) * t + v;
        quad[0].mU = u, quad[0].mV = v;
        quad[1].mU = u1, quad[1].mV = v;
        quad[2].mU = u1, quad[2].mV = v1;
        quad[3].mU = u, quad[3].mV = v1;
    }
    if (updateOpen)
        cache->EndUpdate(cache->GetTexture(0));
    // Read again instead of using the local value, since clearing the texture above may have
    // changed it.
    batch.mGeneration = cache->GetTexture(0) ? cache->GetTexture(0)->mGeneration : generation;
    return true;
}

} // namespace

// A null renderable is allowed and makes NextCommand return false at once. mpNextGlyphVertex is
// null when no glyph batch is left.
void BeginIteration(Renderable2DIterator& it, const Renderable2D* renderable)
{
    it.mpRenderable = renderable;
    it.mpCommand = renderable ? renderable->mpCommandsBegin : nullptr;
    it.mpVertex = renderable ? renderable->mpVerticesBegin : nullptr;
    it.mpBatch = renderable ? renderable->mpBatchesBegin : nullptr;
    it.mpNextGlyphVertex = renderable && renderable->mpBatchesBegin != renderable->mpBatchesEnd
                               ? renderable->mpVerticesBegin + renderable->mpBatchesBegin->mFirstVertex
                               : nullptr;
}

// The iterator moves on only when a command is delivered. After a false for a missing glyph it
// still points at the same command, whereas at the end mpCommand equals mpCommandsEnd.
bool NextCommand(Renderable2DIterator& it, CommandInfo& info, bool atlasBusy)
{
    const Renderable2D* r = it.mpRenderable;
    if (!r || !it.mpCommand || it.mpCommand == r->mpCommandsEnd)
        return false;
    const DrawCommand& command = *it.mpCommand;
    uint32_t flags = 0;
    if (command.mpTexture)
    {
        GlyphBatch* savedBatch = it.mpBatch;
        Vertex2D* savedNext = it.mpNextGlyphVertex;
        Vertex2D* commandEnd = it.mpVertex + command.mCount;
        // Takes the batches that start before the command's last vertex, which relies on batches
        // being stored in vertex order. For a command over vertices 0 to 11, batches starting at 0
        // and 8 are resolved and one starting at 12 waits for the next command.
        while (it.mpNextGlyphVertex && it.mpNextGlyphVertex < commandEnd)
        {
            bool computed = false;
            if (!ResolveGlyphBatch(*it.mpBatch, r->mpRecordsBegin, r->mpVerticesBegin, atlasBusy, computed))
            {
                // Batches passed in this call are visited again on the retry; those already
                // resolved return early while the generation is the same.
                it.mpBatch = savedBatch;
                it.mpNextGlyphVertex = savedNext;
                return false;
            }
            if (computed)
                flags |= kCommandGlyphsResolved;
            ++it.mpBatch;
            it.mpNextGlyphVertex = it.mpBatch != r->mpBatchesEnd ? r->mpVerticesBegin + it.mpBatch->mFirstVertex
                                                                 : nullptr;
        }
        // Read from the image at each iteration, so a change of its flags shows without rebuilding
        // the renderable. Untextured commands keep flags 0, without kCommandBlend.
        const uint32_t imageFlags = command.mpTexture->Fields().mFlags;
        if (imageFlags & 0x2)
            flags |= kCommandImageFlag2;
        if (!(imageFlags & 0x4))
            flags |= kCommandBlend;
    }
    info.mKind = command.mKind;
    info.mCount = command.mCount;
    info.mFlags = flags;
    info.mpVertices = it.mpVertex;
    // No reference is added; the renderable's own keeps the texture, so the info is valid only
    // while the renderable holds its content.
    info.mpTexture = command.mpTexture;
    ++it.mpCommand;
    // Commands store no start vertex; their vertices follow one another, so the counts must be
    // added in order.
    it.mpVertex += command.mCount;
    return true;
}

} // namespace Zo::AxlWin

/*
 * Adapts the text library's font server, style manager, glyph caches and line layout to the
 * interfaces of the text engine, and installs the engine that creates them. Text flows from
 * ServedLayout, which turns characters into PageGlyph records carrying a font, to
 * ServedGlyphCache::PlaceGlyph, which finds or renders each glyph and fills in its page and
 * texture coordinates. With PageGlyphCache those pages belong to an IGlyphPageOwner and are locked
 * while they are written. The served objects are not reference counted: one Release deletes the
 * object. The resource opener and the library's current font server are shared by the whole
 * process.
 */
#include "text/TextEngineService.h"

#include "Core/AxlKernel/io/IStream.h"
#include "text/engine/ScanConverter.h"
#include "text/fonts/Font.h"
#include "text/fonts/FontServer.h"
#include "text/layout/GlyphCache.h"
#include "text/fonts/BmpFont.h"
#include "text/layout/StyleManager.h"
#include "text/layout/TextContext.h"
#include "compat/win32/windows.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

namespace ZoText {

namespace {

// Shared by the served font servers, including those made before it is set. While it is null,
// AddFontResource returns false.
std::atomic<ResourceStreamOpener> gResourceOpener{nullptr};

class ServedFontServer final : public IFontServer
{
public:
    // The library's server inside a served one, which it names so that the current server
    // leads back to its interface.
    class Core final : public FontServer
    {
    public:
        // The owner is still under construction when it passes itself in, so only its address may
        // be stored here.
        explicit Core(ServedFontServer* owner) : mOwner(owner) {}
        ServedFontServer* const mOwner;
    };

    ServedFontServer() : mServer(this)
    {
        mServer.SetAllocator(ZoText::GetAllocator());
        // Outline fonts read their OpenType layout tables, which the typesetter shapes
        // Arabic with.
        mServer.SetOption(FontServer::kOptionLayoutTables, 1);
        mServer.Init();
        mServer.SetOption(FontServer::kOptionSearchAllFamilies, 1);
        // The first one (the renderer's) becomes the library's current server; later ones
        // (the web views' own) are only theirs.
        if (!GetFontServer(false))
            SetFontServer(&mServer);
    }
    ~ServedFontServer()
    {
        // Only the server that is current clears the slot; destroying a later one leaves it alone.
        // Other living servers are not promoted, but the next one constructed finds the slot empty
        // and takes it.
        if (GetFontServer(false) == &mServer)
            SetFontServer(nullptr);
    }
    uint32_t AddFontFile(const char16_t* path, int32_t kind) override
    {
        return path ? mServer.AddFontFile(path, kind) : 0;
    }
    // A packaged font: the record's bytes read as an outline font file.
    bool AddFontResource(const Zo::ResourceKey& key) override
    {
        // Loaded once, so the null test and the call use the same opener even if another thread
        // replaces it in between.
        const ResourceStreamOpener opener = gResourceOpener.load();
        Zo::IO::IStream* stream = opener ? opener(key) : nullptr;
        if (!stream)
            return false;
        const uint32_t faces = mServer.AddFontStream(stream, kFontKindOutline);
        // Gives back the one reference the opener handed over, whether or not the stream held a
        // usable font.
        stream->Release();
        return faces > 0;
    }
    void SetGlyphCache(IGlyphCache* cache) override;
    void Shutdown() override { mServer.Clear(); }
    void Release() override { delete this; }
    uint32_t AddFontStream(Zo::IO::IStream* stream, int32_t kind) override { return mServer.AddFontStream(stream, kind); }
    uint32_t AddFontDirectory(const char16_t* folder, const char16_t* patterns) override
    {
        return mServer.AddFontDirectory(folder, patterns);
    }
    bool AddFamilyAlias(const char16_t* alias, const char16_t* family) override
    {
        return mServer.AddFamilyAlias(alias, family);
    }
    void AddEffect(uint32_t id, const uint32_t* words, uint32_t count) override { mServer.AddEffect(id, words, count); }
    void RemoveEffect(uint32_t id) override { mServer.RemoveEffect(id); }
    uint32_t EnumerateFaces(FontDescription* out, uint32_t capacity) override
    {
        return mServer.EnumerateFaces(out, capacity);
    }
    IFont* CreateFont(int32_t kind) override { return mServer.CreateFont(kind); }
    IFont* GetFont(const TextStyle* request, IFont** out, uint32_t capacity, char16_t character, int32_t script,
                   bool keep) override
    {
        // The local array has 32 entries, so a larger request is cut: with capacity 40, out[0] to
        // out[31] are written and the last eight are left as they were.
        capacity = std::min<uint32_t>(capacity, 32);
        Font* fonts[32] = {};
        Font* best = mServer.GetFont(request, out ? fonts : nullptr, out ? capacity : 0, character, script, keep);
        // A Font** cannot be passed as an IFont**, so each pointer is converted by itself. The
        // array starts zeroed, so entries the server did not fill reach the caller as null.
        for (uint32_t i = 0; out && i < capacity; ++i)
            out[i] = fonts[i];
        return best;
    }

private:
    Core mServer;
};

class ServedStyleManager final : public IStyleManager
{
public:
    // The manager is borrowed from the library: Release deletes this wrapper and leaves the
    // manager, with its styles, in place.
    ServedStyleManager() : mManager(GetStyleManager(true)) {}
    bool AddStyle(uint32_t id, const TextStyle& style) override
    {
        return mManager->AddStyle(id, style) != StyleManager::kChooseId;
    }
    bool RemoveStyle(uint32_t id) override
    {
        // Looked up before the removal, since afterwards a removed style could not be told from an
        // unknown one. kAllStyles counts as known even when there are no styles.
        const bool known = id == StyleManager::kAllStyles || mManager->GetStyle(id, nullptr);
        mManager->RemoveStyle(id);
        return known;
    }
    bool GetStyle(uint32_t id, TextStyle& out) const override { return mManager->GetStyle(id, &out) != nullptr; }
    void Release() override { delete this; }

private:
    StyleManager* mManager;
};

// The owner's pages as the cache's textures: a texture stays open for writing, with the
// cache's lock held, from BeginUpdate to EndUpdate.
class PageGlyphCache final : public GlyphCache
{
public:
    // The owner is not owned here and has to outlive the cache, because DestroyTexture hands pages
    // back to it.
    explicit PageGlyphCache(IGlyphPageOwner* owner) : mOwner(owner) {}
    ~PageGlyphCache() override
    {
        // Shut down while this is still a PageGlyphCache: once the base destructor runs, virtual
        // calls no longer reach the DestroyTexture below and the owner's pages would not be
        // released through it. The loop covers a cache initialised more than once.
        while (mInitCount.load() > 0)
            Shutdown();
    }
    uint32_t CreateTexture(GlyphTexture* texture) override
    {
        texture->mFormat = 3;
        texture->mDeviceTexture = mOwner->CreateGlyphPage(texture->mSize);
        // 0 means failure, which is why mNextHandle starts at 1.
        if (!texture->mDeviceTexture)
            return 0;
        // A bitmap font's decoded image goes onto its page.
        auto* image = dynamic_cast<BmpFontTexture*>(texture);
        const size_t size = texture->mSize;
        // The size test comes first, so that a texture without a full image is not locked at all.
        // The image is square with 32-bit pixels: a size of 256 needs 65536 pixels in rows of 1024
        // bytes.
        if (image && image->mPixels.size() == size * size && BeginUpdate(texture)) {
            WritePixels(texture->mData, 0, 0, texture->mStride, 3, image->mPixels.data(), texture->mSize,
                        texture->mSize, texture->mSize * 4, 32);
            EndUpdate(texture);
        }
        return mNextHandle++;
    }
    bool DestroyTexture(GlyphTexture* texture) override
    {
        if (!texture->mDeviceTexture)
            return false;
        // A texture still open is closed first, which unlocks the page before it is released and
        // gives up mLock.
        if (texture->mData)
            EndUpdate(texture);
        mOwner->ReleaseGlyphPage(texture->mDeviceTexture);
        texture->mDeviceTexture = nullptr;
        texture->mHandle = 0;
        return true;
    }
    bool BeginUpdate(GlyphTexture* texture) override
    {
        // A non-null mData marks a texture as open. Refusing a second BeginUpdate keeps locks and
        // unlocks in pairs.
        if (!texture || texture->mData || !texture->mDeviceTexture)
            return false;
        void* pixels = nullptr;
        uint32_t pitch = 0;
        // On success mLock stays held after the return, so each successful BeginUpdate needs its
        // EndUpdate; otherwise other users of the lock wait.
        mLock.lock();
        if (!mOwner->LockGlyphPage(texture->mDeviceTexture, &pixels, &pitch) || !pixels) {
            // mData is still null here, so EndUpdate would refuse this texture and could not
            // release the lock later.
            mLock.unlock();
            return false;
        }
        texture->mData = static_cast<uint8_t*>(pixels);
        texture->mStride = pitch;
        return true;
    }
    bool EndUpdate(GlyphTexture* texture) override
    {
        if (!texture || !texture->mData)
            return false;
        // The page is unlocked and mData cleared before mLock is released, so the next holder of
        // the lock finds the texture closed.
        mOwner->UnlockGlyphPage(texture->mDeviceTexture);
        texture->mData = nullptr;
        mLock.unlock();
        return true;
    }

private:
    IGlyphPageOwner* mOwner;
    uint32_t mNextHandle = 1;
};

// The interface the renderer and the web views hold over one of the caches.
class ServedGlyphCache final : public IGlyphCache
{
public:
    explicit ServedGlyphCache(std::unique_ptr<GlyphCache> cache) : mCache(std::move(cache)) {}
    // Finds the glyph of the record's font, rendering and adding it when missing; the page
    // is closed again before the record is drawn. Records without a font are not placed.
    bool PlaceGlyph(PageGlyph& glyph) override
    {
        // mFont is a void*, so this cast is right only for a pointer that was stored as a Font*,
        // not as an IFont*.
        auto* font = static_cast<Font*>(glyph.mFont);
        // The cache's glyph codes have 16 bits. Without the range test 0x10041 would be narrowed
        // to 0x0041 and show another glyph.
        if (!font || glyph.mGlyph > 0xFFFF)
            return false;
        // The font's address is its id in the cache, so two Font objects of the same face have
        // separate entries.
        const auto id = reinterpret_cast<uintptr_t>(font);
        const auto code = uint16_t(glyph.mGlyph);
        CachedGlyph cached;
        if (!mCache->GetGlyph(id, code, &cached)) {
            GlyphImage* image = nullptr;
            if (!font->LockGlyph(&image, code, 0, 0.0f, 0.0f))
                return false;
            const int32_t format = image->mFormat;
            // An image without width or height is not added, so such a glyph returns false and is
            // rendered again at the next call.
            const bool added = (format == 1 || format == 8 || format == 32) && image->mWidth > 0 && image->mHeight > 0 &&
                               mCache->AddGlyph(id, code, image->mPixels, uint32_t(image->mWidth),
                                                uint32_t(image->mHeight), uint32_t(image->mStride), uint32_t(format),
                                                &cached);
            // Unlocked only after AddGlyph has read the pixels, which are valid until then, and
            // before the failure return, so the font is not left locked.
            font->UnlockGlyph();
            if (!added)
                return false;
            // Adding leaves the texture open for writing. On a PageGlyphCache this call also
            // releases mLock; a glyph found in the cache skips it.
            mCache->EndUpdate(static_cast<GlyphTexture*>(cached.mTexture));
        }
        auto* texture = static_cast<GlyphTexture*>(cached.mTexture);
        glyph.mPage = texture ? texture->mDeviceTexture : nullptr;
        glyph.mU0 = cached.mUMin;
        glyph.mV0 = cached.mVMin;
        glyph.mU1 = cached.mUMax;
        glyph.mV1 = cached.mVMax;
        // A texture without a device page gives false, although the coordinates have been filled
        // in.
        return glyph.mPage != nullptr;
    }
    void Shutdown() override { mCache->Shutdown(); }
    void Release() override { delete this; }
    void SetOption(uint32_t option, int32_t value) override
    {
        // Options are matched by name, so the interface's numbers need not equal the library's. An
        // unknown option is ignored.
        if (option == kOptionTextureSize)
            mCache->SetOption(GlyphCache::kOptionDefaultSize, value);
        else if (option == kOptionTextureFormat)
            mCache->SetOption(GlyphCache::kOptionDefaultFormat, value);
        else if (option == kOptionAutoGrow)
            mCache->SetOption(GlyphCache::kOptionAutoGrow, value);
    }
    bool GetGlyph(uintptr_t fontId, uint16_t glyph, CachedGlyph& out) override
    {
        return mCache->GetGlyph(fontId, glyph, &out);
    }
    // Unlike PlaceGlyph, this does not end the update; the caller does so with EndUpdate before
    // the texture is drawn.
    bool AddGlyph(uintptr_t fontId, uint16_t glyph, const void* pixels, uint32_t width, uint32_t height,
                  uint32_t stride, uint32_t format, CachedGlyph& out) override
    {
        return mCache->AddGlyph(fontId, glyph, pixels, width, height, stride, format, &out);
    }
    IGlyphTexture* GetTexture(uint32_t index) override { return mCache->GetTexture(index); }
    bool EndUpdate(IGlyphTexture* texture) override
    {
        // Searching by identity yields the library's own texture type without a cast, and a
        // texture of another cache gives false.
        for (uint32_t i = 0; i < mCache->GetTextureCount(); ++i)
            if (mCache->GetTexture(i) == texture)
                return mCache->EndUpdate(mCache->GetTexture(i));
        return false;
    }
    GlyphCache& Cache() { return *mCache; }

private:
    std::unique_ptr<GlyphCache> mCache;
};

// The quick layout on one line from (0, 0), the top of the line.
class ServedLayout final : public ITextLayout
{
public:
    void SetStyle(const TextStyle& style) override
    {
        // An unchanged style skips the font lookup. An empty font set forces it, so the first
        // call, or one after a lookup that found no font, tries again.
        if (!StylesEqual(style, mContext.mStyle) || mContext.mFontSet.empty()) {
            mContext.mStyle = style;
            // The context's own copy is passed, so nothing here depends on the caller's style
            // after the return.
            mContext.SetFontsFromStyle(&mContext.mStyle);
        }
    }
    uint32_t Layout(const char16_t* text, size_t length, PageGlyph* out, uint32_t capacity) override
    {
        // Text longer than kMaxChars is refused whole rather than cut, while a small capacity only
        // limits the records written.
        if (!text || !out || length > TextContext::kMaxChars)
            return 0;
        GlyphRecord records[TextContext::kMaxChars];
        TextMetrics metrics;
        const uint32_t count = mContext.LayoutTextLine(text, uint32_t(length), 0.0f, 0.0f, nullptr, records,
                                                       std::min<uint32_t>(capacity, TextContext::kMaxChars), &metrics);
        for (uint32_t i = 0; i < count; ++i) {
            const GlyphRecord& r = records[i];
            PageGlyph& g = out[i];
            // Edges become sizes: left 10 and right 18 give width 8, and ascent 12 with descent -3
            // gives line height 15. Coordinates and page stay empty until PlaceGlyph fills them.
            // The record takes no reference on its font, so the font must live until then.
            g = PageGlyph{r.mLeft, r.mTop, r.mRight - r.mLeft, r.mBottom - r.mTop, 0.0f, 0.0f, 0.0f, 0.0f,
                          r.mAdvance, metrics.ascent - metrics.descent, r.mGlyph, nullptr, r.mFont};
        }
        return count;
    }
    void Release() override { delete this; }

private:
    TextContext mContext;
};

void ServedFontServer::SetGlyphCache(IGlyphCache* cache)
{
    // Only caches this engine made have a texture side fonts can use.
    auto* served = dynamic_cast<ServedGlyphCache*>(cache);
    // A null cache or one of another class clears the listener. The server receives a bare pointer
    // into the served cache, not ownership.
    mServer.SetTextureListener(served ? &served->Cache() : nullptr);
}

} // namespace

IFontServer* TextEngineService::CreateFontServer() { return new ServedFontServer(); }

void TextEngineService::SetResourceStreamOpener(ResourceStreamOpener opener) { gResourceOpener.store(opener); }

bool TextEngineService::HasGlyphRasteriser() { return GetScanConverter() != nullptr; }

IFontServer* TextEngineService::GetCurrentFontServer()
{
    // The cast gives null both when there is no current server and when the current one was not
    // made by a ServedFontServer.
    auto* core = dynamic_cast<ServedFontServer::Core*>(GetFontServer(false));
    return core ? core->mOwner : nullptr;
}

IStyleManager* TextEngineService::CreateStyleManager() { return new ServedStyleManager(); }

// The two limits are ignored; the cache is set to grow by itself instead.
IGlyphCache* TextEngineService::CreateGlyphCache(IGlyphPageOwner* owner, uint32_t /*maxGlyphs*/,
                                                 uint32_t /*pagesPerSize*/)
{
    if (!owner)
        return nullptr;
    auto cache = std::make_unique<PageGlyphCache>(owner);
    cache->SetOption(GlyphCache::kOptionAutoGrow, 1);
    cache->Init(1, 0);
    return new ServedGlyphCache(std::move(cache));
}

ITextLayout* TextEngineService::CreateLayout() { return new ServedLayout(); }

IGlyphCache* TextEngineService::CreateMemoryGlyphCache(Zo::ICoreAllocator* allocator)
{
    auto cache = std::make_unique<MemoryGlyphCache>(allocator, 8);
    cache->Init(2, 0);
    return new ServedGlyphCache(std::move(cache));
}

// The result is borrowed and ends with the served cache; null comes back for a cache of another
// class.
GlyphCache* GlyphCacheOf(IGlyphCache* cache)
{
    auto* served = dynamic_cast<ServedGlyphCache*>(cache);
    return served ? &served->Cache() : nullptr;
}

void InstallTextEngine(const char* windowsFolder)
{
    std::u16string folder;
    // Each byte becomes one UTF-16 unit. The cast through unsigned char keeps 0xE9 at 0x00E9,
    // where a signed char would give 0xFFE9. A null folder leaves the text empty.
    for (const char* c = windowsFolder; c && *c; ++c)
        folder.push_back(char16_t(static_cast<unsigned char>(*c)));
    Win32SetWindowsDirectory(folder.c_str());
    SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
    // Static, so the pointer in the engine slot stays valid after the return and a second call
    // installs the same object. The folder and memory hooks are set before the engine can be
    // reached through the slot.
    static TextEngineService engine;
    SetTextEngine(&engine);
}

} // namespace ZoText

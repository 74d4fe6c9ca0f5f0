#include "text/TextEngineService.h"

#include "text/fonts/Font.h"
#include "text/fonts/FontServer.h"
#include "text/layout/GlyphCache.h"
#include "text/layout/StyleManager.h"
#include "compat/win32/windows.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace ZoText {

namespace {

class ServedFontServer final : public IFontServer
{
public:
    ServedFontServer()
    {
        mServer.SetAllocator(ZoText::GetAllocator());
        mServer.Init();
        mServer.SetOption(FontServer::kOptionSearchAllFamilies, 1);
        // The first one (the renderer's) becomes the library's current server; later ones
        // (the web views' own) are only theirs.
        if (!GetFontServer(false))
            SetFontServer(&mServer);
    }
    ~ServedFontServer()
    {
        if (GetFontServer(false) == &mServer)
            SetFontServer(static_cast<FontServer*>(nullptr));
    }
    bool AddFontFile(const char* path) override
    {
        if (!path)
            return false;
        std::u16string wide;
        for (const char* c = path; *c; ++c)
            wide.push_back(char16_t(static_cast<unsigned char>(*c)));
        return mServer.AddFontFile(wide.c_str(), 0) > 0;
    }
    // Packaged fonts are outline fonts, which the engine does not read yet.
    bool AddFontResource(const Zo::ResourceKey& /*key*/) override { return false; }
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
        capacity = std::min<uint32_t>(capacity, 32);
        Font* fonts[32] = {};
        Font* best = mServer.GetFont(request, out ? fonts : nullptr, out ? capacity : 0, character, script, keep);
        for (uint32_t i = 0; out && i < capacity; ++i)
            out[i] = fonts[i];
        return best;
    }

private:
    FontServer mServer;
};

class ServedStyleManager final : public IStyleManager
{
public:
    ServedStyleManager() : mManager(GetStyleManager(true)) {}
    bool AddStyle(uint32_t id, const TextStyle& style) override
    {
        return mManager->AddStyle(id, style) != StyleManager::kChooseId;
    }
    bool RemoveStyle(uint32_t id) override
    {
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
    explicit PageGlyphCache(IGlyphPageOwner* owner) : mOwner(owner) {}
    ~PageGlyphCache() override
    {
        while (mInitCount.load() > 0)
            Shutdown();
    }
    uint32_t CreateTexture(GlyphTexture* texture) override
    {
        texture->mFormat = 3;
        texture->mDeviceTexture = mOwner->CreateGlyphPage(texture->mSize);
        return texture->mDeviceTexture ? mNextHandle++ : 0;
    }
    bool DestroyTexture(GlyphTexture* texture) override
    {
        if (!texture->mDeviceTexture)
            return false;
        if (texture->mData)
            EndUpdate(texture);
        mOwner->ReleaseGlyphPage(texture->mDeviceTexture);
        texture->mDeviceTexture = nullptr;
        texture->mHandle = 0;
        return true;
    }
    bool BeginUpdate(GlyphTexture* texture) override
    {
        if (!texture || texture->mData || !texture->mDeviceTexture)
            return false;
        void* pixels = nullptr;
        uint32_t pitch = 0;
        mLock.lock();
        if (!mOwner->LockGlyphPage(texture->mDeviceTexture, &pixels, &pitch) || !pixels) {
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
    // Glyphs come from fonts once outline fonts exist; records without one are not placed.
    bool PlaceGlyph(PageGlyph& /*glyph*/) override { return false; }
    void Shutdown() override { mCache->Shutdown(); }
    void Release() override { delete this; }
    void SetOption(uint32_t option, int32_t value) override
    {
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
    bool AddGlyph(uintptr_t fontId, uint16_t glyph, const void* pixels, uint32_t width, uint32_t height,
                  uint32_t stride, uint32_t format, CachedGlyph& out) override
    {
        return mCache->AddGlyph(fontId, glyph, pixels, width, height, stride, format, &out);
    }
    IGlyphTexture* GetTexture(uint32_t index) override { return mCache->GetTexture(index); }
    bool EndUpdate(IGlyphTexture* texture) override
    {
        for (uint32_t i = 0; i < mCache->GetTextureCount(); ++i)
            if (mCache->GetTexture(i) == texture)
                return mCache->EndUpdate(mCache->GetTexture(i));
        return false;
    }
    GlyphCache& Cache() { return *mCache; }

private:
    std::unique_ptr<GlyphCache> mCache;
};

void ServedFontServer::SetGlyphCache(IGlyphCache* cache)
{
    // Only caches this engine made have a texture side fonts can use.
    auto* served = dynamic_cast<ServedGlyphCache*>(cache);
    mServer.SetTextureListener(served ? &served->Cache() : nullptr);
}

} // namespace

IFontServer* TextEngineService::CreateFontServer() { return new ServedFontServer(); }

IStyleManager* TextEngineService::CreateStyleManager() { return new ServedStyleManager(); }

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

IGlyphCache* TextEngineService::CreateMemoryGlyphCache(Zo::ICoreAllocator* allocator)
{
    auto cache = std::make_unique<MemoryGlyphCache>(allocator, 8);
    cache->Init(2, 0);
    return new ServedGlyphCache(std::move(cache));
}

void InstallTextEngine(const char* windowsFolder)
{
    std::u16string folder;
    for (const char* c = windowsFolder; c && *c; ++c)
        folder.push_back(char16_t(static_cast<unsigned char>(*c)));
    Win32SetWindowsDirectory(folder.c_str());
    SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
    static TextEngineService engine;
    SetTextEngine(&engine);
}

} // namespace ZoText

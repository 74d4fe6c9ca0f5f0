#pragma once
// The glyph cache's pages as graphics textures: square DXT3 textures of one level, keyed
// {FNV-1 of "GlyphCache" in lower case, group 0x40222900 + a one-byte page counter}. The
// counter wraps after 256 pages; a key still held by a live page is skipped, so a new page
// never replaces a raster that is still drawn. Pages are locked and unlocked under one lock,
// as the text engine may rasterise glyphs on other threads.

#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "text/TextEngine.h"

#include <cstdint>
#include <mutex>
#include <vector>

class cTexture;
class cTextureManager;

inline constexpr uint32_t kGlyphPageGroup = 0x40222900;

class cGlyphPages final : public ZoText::IGlyphPageOwner
{
public:
    explicit cGlyphPages(cTextureManager* textures) : mTextures(textures) {}
    ~cGlyphPages();
    cGlyphPages(const cGlyphPages&) = delete;
    cGlyphPages& operator=(const cGlyphPages&) = delete;

    // A cTexture (the list keeps a use of it), or null when no key is free or the texture
    // cannot be made.
    void* CreateGlyphPage(uint32_t size) override;
    bool LockGlyphPage(void* page, void** pixels, uint32_t* pitch) override;
    bool UnlockGlyphPage(void* page) override;
    // Removes the page from the list and gives back its use.
    void ReleaseGlyphPage(void* page) override;
    void ReleaseAll();

    static uint32_t PageInstance();
    const std::vector<cTexture*>& GetPages() const { return mPages; }

private:
    cTextureManager* mTextures;
    std::mutex mLock;
    std::vector<cTexture*> mPages;
    uint8_t mCounter = 0;
    void* mLocked = nullptr;
    tz::graphics::RasterLock mRasterLock{};
};

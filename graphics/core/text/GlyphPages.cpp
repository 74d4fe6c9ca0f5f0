/*
 * Creates square DXT3 textures to serve as glyph pages, keeps a hold on each in mPages, and hands
 * them out as untyped pointers. One mutex covers the list, the counter and the lock state. Only
 * one page can be locked at a time, because all pages share mRasterLock, so each successful lock
 * needs an unlock with the same pointer before the next.
 */
#include "graphics/core/text/GlyphPages.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <algorithm>

namespace {
constexpr uint32_t kDXT3 = 0x33545844;
constexpr uint32_t kTextureKind = 8;
} // namespace

cGlyphPages::~cGlyphPages()
{
    ReleaseAll();
}

// All pages share this instance, and only their group tells them apart.
uint32_t cGlyphPages::PageInstance()
{
    return Zo::StdC::FNV1HashString8("GlyphCache", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

void* cGlyphPages::CreateGlyphPage(uint32_t size)
{
    if (!mTextures || size == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(mLock);
    const uint32_t instance = PageInstance();
    for (int tries = 0; tries < 256; ++tries) {
        // The counter moves on at each try, also when the key is taken, so the next try gets
        // another group. After 256 taken keys the call gives up and returns null.
        const uint32_t group = kGlyphPageGroup + mCounter++;
        const bool inUse = std::any_of(mPages.begin(), mPages.end(), [&](const cTexture* page) {
            Zo::ResourceKey key;
            mTextures->GetTextureKey(key, page);
            return key.mInstance == instance && key.mGroup == group;
        });
        if (inUse)
            continue;
        cTexture* texture = mTextures->CreateTexture(instance, group, size, size, 1, kTextureKind, kDXT3, 0);
        if (!texture)
            return nullptr;
        cTexture* held = nullptr;
        TexturePtrAssign(held, texture);
        mPages.push_back(held);
        return held;
    }
    return nullptr;
}

bool cGlyphPages::LockGlyphPage(void* page, void** pixels, uint32_t* pitch)
{
    auto* texture = static_cast<cTexture*>(page);
    std::lock_guard<std::mutex> lock(mLock);
    tz::graphics::Raster* raster = texture ? texture->GetRaster() : nullptr;
    // A lock held on any page refuses this one, since a second lock would overwrite the state the
    // first unlock needs.
    if (!raster || mLocked)
        return false;
    mRasterLock = {};
    if (!raster->Lock(tz::graphics::kLockWrite, 0, &mRasterLock))
        return false;
    mLocked = page;
    if (pixels)
        *pixels = mRasterLock.pixels;
    if (pitch)
        *pitch = mRasterLock.rowPitch;
    return true;
}

bool cGlyphPages::UnlockGlyphPage(void* page)
{
    auto* texture = static_cast<cTexture*>(page);
    std::lock_guard<std::mutex> lock(mLock);
    // A pointer other than the locked page is refused, and the existing lock stays in place.
    if (!texture || mLocked != page || !texture->GetRaster())
        return false;
    texture->GetRaster()->Unlock(&mRasterLock);
    mLocked = nullptr;
    return true;
}

void cGlyphPages::ReleaseGlyphPage(void* page)
{
    std::lock_guard<std::mutex> lock(mLock);
    // The pointer is only compared with the list, so null or an unknown page is ignored without
    // being read.
    auto found = std::find(mPages.begin(), mPages.end(), static_cast<cTexture*>(page));
    if (found == mPages.end())
        return;
    // The pointer is copied out first, because erase makes the iterator invalid.
    cTexture* held = *found;
    mPages.erase(found);
    TexturePtrAssign(held, nullptr);
}

void cGlyphPages::ReleaseAll()
{
    std::lock_guard<std::mutex> lock(mLock);
    for (cTexture*& page : mPages)
        TexturePtrAssign(page, nullptr);
    mPages.clear();
}

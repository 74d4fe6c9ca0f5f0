#pragma once
// cTexture: a texture as its holders see it: the raster shown now (the loaded one, a loading
// or a missing raster), state bits and an atomic use count of which the texture manager
// owns one. Holders keep a texture through TexturePtrAssign and TexturePtrCopy.

#include "app/kernel/render/ITextureManager.h"

#include <atomic>
#include <cstdint>

namespace tz::graphics {
struct Raster;
}

class cTexture : public ITexture
{
public:
    static constexpr uint8_t kStateLoaded = 0x1;
    static constexpr uint8_t kStateFailed = 0x4;   // the missing raster is shown
    static constexpr uint8_t kStateModified = 0x8; // changed in memory, to be saved

    tz::graphics::Raster* GetRaster() const { return mRaster; }
    uint8_t GetState() const { return mState; }
    int32_t GetUseCount() const { return mUseCount.load(); }

    uint32_t GetFlags() const override { return mState; }
    // Gives back a use; the count never drops below the manager's own 1.
    void ReleaseUse() override;

    // Use count + 1 / - 1 (never below 1).
    void AddUse() { ++mUseCount; }
    void DropUse();

    tz::graphics::Raster* mRaster = nullptr;
    uint8_t mState = 0;
    std::atomic<int32_t> mUseCount{0};

protected:
    ~cTexture() = default;
};

// Holder pointers: the new texture gains a use, the old one gives one back.
void TexturePtrAssign(cTexture*& holder, cTexture* texture);
void TexturePtrCopy(cTexture*& holder, cTexture* const& source);

#pragma once
// One square texture of a glyph cache: narrow glyphs fill fixed-width columns on the left,
// the rest fills rows (shelves) to their right. Every position handed out is a multiple of 4.
// Formats: 3 DXT3 blocks, 8 alpha bytes, 32 pixels with alpha in the top byte, 33 pixels
// with alpha in the lowest byte. Reference counted; a texture with an owner allocator is
// destroyed and freed through it by its last Release.

#include "text/TextEngine.h"

#include <atomic>
#include <cstdint>

namespace ZoText {

class GlyphTexture : public IGlyphTexture
{
public:
    static constexpr uint32_t kMaxColumns = 64;

    GlyphTexture() = default;
    virtual ~GlyphTexture() = default;
    GlyphTexture(const GlyphTexture&) = delete;
    GlyphTexture& operator=(const GlyphTexture&) = delete;

    int32_t AddRef() override { return mRefCount.fetch_add(1) + 1; }
    int32_t Release() override;
    uint32_t Size() const override { return mSize; }
    uint32_t Format() const override { return mFormat; }
    uint32_t Stride() const override { return mStride; }
    const uint8_t* Data() const override { return mData; }

    // Sum of the column widths: the left edge of the row area.
    uint32_t ColumnsWidth() const;
    int32_t RefCount() const { return mRefCount.load(); }

    uint32_t mOwnerData[10] = {}; // for the derived cache's texture object
    Zo::IO::IStream* mSourceStream = nullptr; // the image being made into a texture, during CreateTexture
    void* mDeviceTexture = nullptr;           // the derived cache's texture object
    uint32_t mHandle = 0;                     // 0: not created
    uint8_t* mData = nullptr;                 // pixels while open for writing
    uint32_t mStride = 0;                     // bytes per row (per block row for DXT3)
    float mTexelScale = 0.0f;
    uint32_t mFormat = 0;
    uint32_t mSize = 0;
    uint32_t mGeneration = 0;
    uint32_t mColumnFill[kMaxColumns] = {};
    uint32_t mRowX = 0, mRowY = 0, mRowHeight = 0;
    uint8_t mColumnCount = 0;
    uint8_t mColumnWidths[kMaxColumns] = {};
    uint8_t mOpen = 0;
    Zo::ICoreAllocator* mOwnerAllocator = nullptr;

private:
    std::atomic<int32_t> mRefCount{0};
};

} // namespace ZoText

#pragma once
// Rendered glyph images packed into a few square textures, found again by (font id, glyph).
// The base class packs, converts pixels and keeps the table; a derived cache supplies the
// texture objects (CreateTexture, DestroyTexture, BeginUpdate, EndUpdate). The lock is
// re-entrant, so the operations may call each other.

#include "text/layout/GlyphTexture.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ZoText {

class GlyphCache
{
public:
    static constexpr uint32_t kOptionDefaultSize = 0;
    static constexpr uint32_t kOptionDefaultFormat = 1;
    static constexpr uint32_t kOptionAutoGrow = 2;
    static constexpr uint32_t kOptionDerived = 3;
    static constexpr uint32_t kOptionSpacing = 4;
    static constexpr uint32_t kOptionColumnCount = 99;
    static constexpr uint32_t kOptionColumnWidth0 = 100; // 100 + i for column i, i < 64

    // null: the text library's allocator.
    explicit GlyphCache(Zo::ICoreAllocator* allocator = nullptr);
    virtual ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    virtual void SetAllocator(Zo::ICoreAllocator* allocator) { mAllocator = allocator; }
    // Sets the texture maximum and creates create textures; the new init count.
    virtual uint32_t Init(uint32_t maxTextures, uint32_t create);
    // The last one empties the table and destroys and releases every texture; the new count.
    virtual uint32_t Shutdown();
    virtual void SetOption(uint32_t option, int32_t value);
    // False when (font id, glyph) is not cached.
    virtual bool GetGlyph(uintptr_t fontId, uint16_t glyph, CachedGlyph* out);
    virtual bool SetGlyph(uintptr_t fontId, uint16_t glyph, const CachedGlyph& entry);
    virtual void RemoveFontGlyphs(uintptr_t fontId);
    // Places and writes a glyph image (format 1, 8 or 32) and caches it; false when it fits
    // nowhere or cannot be written. The texture stays open for writing until EndUpdate.
    virtual bool AddGlyph(uintptr_t fontId, uint16_t glyph, const void* source, uint32_t width, uint32_t height,
                          uint32_t sourceStride, uint32_t sourceFormat, CachedGlyph* out);
    // The derived cache's texture objects: a handle (0 on failure), destroy, open, close.
    virtual uint32_t CreateTexture(GlyphTexture* texture) = 0;
    virtual bool DestroyTexture(GlyphTexture* texture) = 0;
    virtual GlyphTexture* GetTexture(uint32_t index);
    virtual uint32_t GetTextureCount();
    // Adds texture (null: a new one) to the list, creating its device texture when it has no
    // handle; the texture, or null when the list is full or creation fails.
    virtual GlyphTexture* AddTexture(GlyphTexture* texture, bool keepLayout);
    // Clears the pixels, drops the texture's glyphs, resets its packing, raises its generation.
    virtual bool ClearTexture(GlyphTexture* texture);
    virtual void ClearPixels(uint8_t* data, uint32_t size, uint32_t stride, uint32_t format);
    // The first open texture with room for w x h (growing when allowed), or null.
    virtual GlyphTexture* AllocateSpace(uint32_t width, uint32_t height, uint32_t* x, uint32_t* y);
    virtual bool BeginUpdate(GlyphTexture* texture) = 0;
    virtual bool EndUpdate(GlyphTexture* texture) = 0;
    virtual void WritePixels(uint8_t* destination, uint32_t x, uint32_t y, uint32_t destinationStride,
                             uint32_t destinationFormat, const void* source, uint32_t width, uint32_t height,
                             uint32_t sourceStride, uint32_t sourceFormat);
    virtual bool WriteGlyph(GlyphTexture* texture, uint32_t x, uint32_t y, const void* source, uint32_t width,
                            uint32_t height, uint32_t sourceStride, uint32_t sourceFormat);
    virtual bool Reserved1() { return false; }
    virtual bool Reserved2() { return true; }
    // The packer: columns first, then rows.
    virtual bool AllocateInTexture(uint32_t width, uint32_t height, GlyphTexture* texture, uint32_t* x, uint32_t* y);
    virtual bool InitTexture(GlyphTexture* texture);

    std::recursive_mutex& Lock() { return mLock; }
    Zo::ICoreAllocator* GetAllocator() const { return mAllocator; }
    uint32_t GetMaxTextures() const { return mMaxTextures; }

protected:
    struct Key
    {
        uintptr_t mFont;
        uint16_t mGlyph;
        bool operator==(const Key& other) const { return mFont == other.mFont && mGlyph == other.mGlyph; }
    };
    struct KeyHash
    {
        size_t operator()(const Key& key) const { return size_t((key.mFont << 16) | key.mGlyph); }
    };

    Zo::ICoreAllocator* mAllocator;
    std::unordered_map<Key, CachedGlyph, KeyHash> mTable;
    std::vector<GlyphTexture*> mTextures;
    uint32_t mMaxTextures = 2;
    uint32_t mDefaultSize = 512;
    uint32_t mDefaultFormat = 3;
    uint32_t mColumnCount = 8;
    uint8_t mColumnWidths[GlyphTexture::kMaxColumns] = {4, 8, 12, 12, 16, 16, 20, 20};
    bool mAutoGrow = false;
    bool mOption3 = false;
    uint32_t mSpacing = 1;
    uint32_t mReentry = 0;
    std::recursive_mutex mLock;
    std::atomic<uint32_t> mInitCount{0};
};

// A glyph cache keeping its textures in memory (tag "ZoText/Cache/Texture").
class MemoryGlyphCache : public GlyphCache
{
public:
    explicit MemoryGlyphCache(Zo::ICoreAllocator* allocator = nullptr, uint32_t format = 8);
    ~MemoryGlyphCache() override;

    uint32_t CreateTexture(GlyphTexture* texture) override;
    bool DestroyTexture(GlyphTexture* texture) override;
    bool BeginUpdate(GlyphTexture* texture) override { return texture && texture->mData; }
    bool EndUpdate(GlyphTexture* /*texture*/) override { return true; }
    uint32_t GetFormat() const { return mFormat; }

private:
    uint32_t mFormat;
    uint32_t mNextHandle = 1;
};

} // namespace ZoText

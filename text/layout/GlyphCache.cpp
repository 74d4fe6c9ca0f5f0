/*
 * Packs glyph images into square textures and maps (font id, glyph) to a texture and the glyph's
 * corners in it. AddGlyph drives the path: AllocateSpace finds room or grows the list, WriteGlyph
 * converts the source pixels, then the table entry is stored. AddTexture and ClearTexture set up
 * the packing state that AllocateInTexture advances. Init and Shutdown are counted, and the
 * Shutdown that reaches zero destroys the textures. Table, list and packing state share one
 * recursive lock. MemoryGlyphCache supplies textures whose pixels are plain allocated memory.
 */
#include "text/layout/GlyphCache.h"

#include <squish.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace ZoText {

namespace {

// 13 gives 16 and 16 stays 16, so packing positions move on by whole 4x4 DXT3 blocks.
uint32_t RoundUp4(uint32_t value) { return (value + 3u) & ~3u; }

// The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
bool BitSet(const uint8_t* row, uint32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1u; }

// The RGBA bytes and alpha of a 32-bit source pixel (format 32: alpha on top; 33: alpha lowest).
void UnpackPixel(uint32_t v, bool alphaLowest, uint8_t rgba[4])
{
    if (alphaLowest) {
        rgba[0] = uint8_t(v >> 24);
        rgba[1] = uint8_t(v >> 16);
        rgba[2] = uint8_t(v >> 8);
        rgba[3] = uint8_t(v);
    } else {
        rgba[0] = uint8_t(v >> 16);
        rgba[1] = uint8_t(v >> 8);
        rgba[2] = uint8_t(v);
        rgba[3] = uint8_t(v >> 24);
    }
}

uint32_t LoadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void StoreU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

} // namespace

int32_t GlyphTexture::Release()
{
    const int32_t count = mRefCount.fetch_sub(1) - 1;
    if (count == 0) {
        // The count goes back to 1 before the destructor runs, so a balanced AddRef and Release
        // during teardown cannot reach zero and destroy the object twice.
        mRefCount.store(1);
        if (Zo::ICoreAllocator* owner = mOwnerAllocator) {
            this->~GlyphTexture();
            owner->Free(this, 0);
        }
    }
    return count;
}

uint32_t GlyphTexture::ColumnsWidth() const
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < mColumnCount && i < kMaxColumns; ++i)
        sum += mColumnWidths[i];
    return sum;
}

GlyphCache::GlyphCache(Zo::ICoreAllocator* allocator) : mAllocator(allocator ? allocator : ZoText::GetAllocator()) {}

GlyphCache::~GlyphCache()
{
    // A derived cache shuts down before its own part goes; what is left is only released.
    mTable.clear();
    for (GlyphTexture* texture : mTextures)
        texture->Release();
    mTextures.clear();
}

uint32_t GlyphCache::Init(uint32_t maxTextures, uint32_t create)
{
    std::lock_guard lock(mLock);
    mMaxTextures = maxTextures;
    for (uint32_t i = 0; i < create; ++i)
        AddTexture(nullptr, false);
    return mInitCount.fetch_add(1) + 1;
}

uint32_t GlyphCache::Shutdown()
{
    std::lock_guard lock(mLock);
    // An extra Shutdown stops here, so the unsigned count cannot wrap below zero.
    if (mInitCount.load() == 0)
        return 0;
    const uint32_t count = mInitCount.fetch_sub(1) - 1;
    if (count == 0) {
        mTable.clear();
        for (GlyphTexture* texture : mTextures) {
            // DestroyTexture comes first, since Release may free the object it works on.
            DestroyTexture(texture);
            texture->Release();
        }
        mTextures.clear();
    }
    return count;
}

// Column settings are copied into a texture when AddTexture lays it out, so a change reaches later
// layouts only. Spacing is read at each placement and takes effect at once.
void GlyphCache::SetOption(uint32_t option, int32_t value)
{
    switch (option) {
    case kOptionDefaultSize: mDefaultSize = uint32_t(value); break;
    case kOptionDefaultFormat: mDefaultFormat = uint32_t(value); break;
    case kOptionAutoGrow: mAutoGrow = value != 0; break;
    case kOptionDerived: mOption3 = value != 0; break;
    case kOptionSpacing: mSpacing = value < 0 ? 0u : uint32_t(value); break;
    case kOptionColumnCount:
        // More than 64 columns address nothing: the count stays within the table.
        mColumnCount = std::min<uint32_t>(uint32_t(std::max(value, 0)), GlyphTexture::kMaxColumns);
        break;
    default:
        if (option >= kOptionColumnWidth0 && option < kOptionColumnWidth0 + GlyphTexture::kMaxColumns)
            mColumnWidths[option - kOptionColumnWidth0] = uint8_t(value);
        break;
    }
}

bool GlyphCache::GetGlyph(uintptr_t fontId, uint16_t glyph, CachedGlyph* out)
{
    std::lock_guard lock(mLock);
    const auto found = mTable.find(Key{fontId, glyph});
    if (found == mTable.end())
        return false;
    if (out)
        *out = found->second;
    return true;
}

bool GlyphCache::SetGlyph(uintptr_t fontId, uint16_t glyph, const CachedGlyph& entry)
{
    // Other threads look glyphs up while fonts register theirs: the table changes under the lock.
    std::lock_guard lock(mLock);
    mTable[Key{fontId, glyph}] = entry;
    return true;
}

// Only table entries go. The pixels and their packed space stay taken until ClearTexture resets
// the texture.
void GlyphCache::RemoveFontGlyphs(uintptr_t fontId)
{
    std::lock_guard lock(mLock);
    for (auto it = mTable.begin(); it != mTable.end();)
        it = it->first.mFont == fontId ? mTable.erase(it) : std::next(it);
}

bool GlyphCache::AddGlyph(uintptr_t fontId, uint16_t glyph, const void* source, uint32_t width, uint32_t height,
                          uint32_t sourceStride, uint32_t sourceFormat, CachedGlyph* out)
{
    // Held from placement to table entry, so no other thread finds the glyph before its pixels are
    // written. No earlier entry is looked for: adding the same key again takes new space and
    // replaces the entry.
    std::lock_guard lock(mLock);
    uint32_t x = 0, y = 0;
    GlyphTexture* texture = AllocateSpace(width, height, &x, &y);
    if (!texture)
        return false;
    if (!texture->mData && !BeginUpdate(texture))
        return false;
    if (!WriteGlyph(texture, x, y, source, width, height, sourceStride, sourceFormat))
        return false;
    // Corners are fractions of the texture side: a glyph 10 pixels wide at x = 12 in a 512 texture
    // spans 12/512 to 22/512.
    const float size = float(texture->mSize);
    const CachedGlyph entry{texture, float(x) / size, float(y) / size, float(x + width) / size,
                            float(y + height) / size};
    mTable[Key{fontId, glyph}] = entry;
    if (out)
        *out = entry;
    return true;
}

GlyphTexture* GlyphCache::GetTexture(uint32_t index)
{
    std::lock_guard lock(mLock);
    return index < mTextures.size() ? mTextures[index] : nullptr;
}

uint32_t GlyphCache::GetTextureCount()
{
    std::lock_guard lock(mLock);
    return uint32_t(mTextures.size());
}

GlyphTexture* GlyphCache::AddTexture(GlyphTexture* texture, bool keepLayout)
{
    std::lock_guard lock(mLock);
    // A texture already listed is returned without a second reference, matching the single Release
    // in Shutdown.
    if (texture && std::find(mTextures.begin(), mTextures.end(), texture) != mTextures.end())
        return texture;
    if (mTextures.size() >= mMaxTextures)
        return nullptr;
    if (texture) {
        texture->AddRef();
    } else {
        void* block = mAllocator->Alloc(sizeof(GlyphTexture), "ZoText/Cache/Texture", 0);
        if (!block)
            return nullptr;
        texture = ::new (block) GlyphTexture();
        texture->mOwnerAllocator = mAllocator;
        texture->AddRef();
        keepLayout = false;
    }
    if (texture->mHandle == 0) {
        if (texture->mSize == 0)
            texture->mSize = mDefaultSize;
        if (texture->mSize < 64)
            texture->mSize = 64;
        if (texture->mFormat == 0)
            texture->mFormat = mDefaultFormat;
        texture->mHandle = CreateTexture(texture);
    }
    if (texture->mHandle == 0) {
        // Gives back the reference taken above, as the texture does not enter the list.
        texture->Release();
        return nullptr;
    }
    texture->mTexelScale = 1.0f / float(texture->mSize);
    if (!keepLayout) {
        texture->mGeneration = 1;
        texture->mColumnCount = uint8_t(mColumnCount);
        std::memcpy(texture->mColumnWidths, mColumnWidths, sizeof mColumnWidths);
        std::fill(std::begin(texture->mColumnFill), std::end(texture->mColumnFill), 0u);
        // Columns stand side by side from the left edge and the row area begins after them: the
        // default widths 4, 8, 12, 12, 16, 16, 20 and 20 put mRowX at 108.
        texture->mRowX = texture->ColumnsWidth();
        texture->mRowY = texture->mRowHeight = 0;
        texture->mOpen = 1;
        InitTexture(texture);
    }
    mTextures.push_back(texture);
    return texture;
}

bool GlyphCache::ClearTexture(GlyphTexture* texture)
{
    std::lock_guard lock(mLock);
    InitTexture(texture);
    // Entries must go along with the packing state, or GetGlyph would return corners that newly
    // placed glyphs overwrite.
    for (auto it = mTable.begin(); it != mTable.end();)
        it = it->second.mTexture == texture ? mTable.erase(it) : std::next(it);
    texture->mRowX = texture->ColumnsWidth();
    texture->mRowY = texture->mRowHeight = 0;
    std::fill(std::begin(texture->mColumnFill), std::end(texture->mColumnFill), 0u);
    ++texture->mGeneration;
    return true;
}

void GlyphCache::ClearPixels(uint8_t* data, uint32_t size, uint32_t stride, uint32_t format)
{
    std::lock_guard lock(mLock);
    if (!data)
        return;
    if (format == 3) {
        const uint32_t blocks = (size + 3) / 4;
        // Zero alpha in the first 8 bytes, then two white end colours and indices that select the
        // first. Glyphs of format 1 and 8 write only alpha, so this white becomes their colour.
        static const uint8_t kClearBlock[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
        for (uint32_t by = 0; by < blocks; ++by)
            for (uint32_t bx = 0; bx < blocks; ++bx)
                std::memcpy(data + by * stride + bx * 16, kClearBlock, 16);
    } else if (format == 8) {
        for (uint32_t y = 0; y < size; ++y)
            std::memset(data + y * stride, 0, size);
    } else if (format == 32 || format == 33) {
        for (uint32_t y = 0; y < size; ++y)
            std::memset(data + y * stride, 0, size_t(size) * 4);
    }
}

GlyphTexture* GlyphCache::AllocateSpace(uint32_t width, uint32_t height, uint32_t* x, uint32_t* y)
{
    std::lock_guard lock(mLock);
    for (GlyphTexture* texture : mTextures)
        if (texture->mOpen && AllocateInTexture(width, height, texture, x, y))
            return texture;
    if (mAutoGrow && mTextures.size() < mMaxTextures && mReentry == 0 && AddTexture(nullptr, false)) {
        // The search runs again now that a new texture is listed. The raised count keeps the inner
        // call from adding another, so a glyph too big for any texture costs at most one per call.
        ++mReentry;
        GlyphTexture* texture = AllocateSpace(width, height, x, y);
        --mReentry;
        return texture;
    }
    return nullptr;
}

// Narrow glyphs go into the first column that takes them, others into rows to the right. With the
// default widths and spacing 1, a 10x14 glyph passes columns 4 and 8, lands at x = 12, y = 0 and
// moves that column's fill to RoundUp4(0 + 14 + 1) = 16.
bool GlyphCache::AllocateInTexture(uint32_t w, uint32_t h, GlyphTexture* t, uint32_t* x, uint32_t* y)
{
    const uint32_t size = t->mSize;
    uint32_t left = 0;
    for (uint32_t i = 0; i < t->mColumnCount && i < GlyphTexture::kMaxColumns; ++i) {
        // The strict w < c leaves at least one free pixel beside the glyph, since in a column the
        // spacing is added only downwards.
        const uint32_t c = t->mColumnWidths[i];
        // The fill of a column may pass the size once spacing is added: compare without wrapping.
        if (w < c && uint64_t(t->mColumnFill[i]) + h < size) {
            *x = left;
            *y = t->mColumnFill[i];
            t->mColumnFill[i] = RoundUp4(t->mColumnFill[i] + h + mSpacing);
            return true;
        }
        left += c;
    }
    const uint32_t areaLeft = left;
    // The first test keeps size - areaLeft from wrapping. A width that passes fits an empty row,
    // so the loop below ends by its second turn.
    if (areaLeft >= size || w > size - areaLeft || uint64_t(t->mRowY) + h > size)
        return false;
    for (;;) {
        if (uint64_t(t->mRowX) + w <= size) {
            *x = t->mRowX;
            *y = t->mRowY;
            t->mRowX = RoundUp4(t->mRowX + w + mSpacing);
            t->mRowHeight = std::max(t->mRowHeight, h);
            return true;
        }
        t->mRowX = areaLeft;
        // The tallest glyph of the row decides where the next begins: height 20 with spacing 1
        // moves mRowY from 0 to 24.
        t->mRowY = RoundUp4(t->mRowY + t->mRowHeight + mSpacing);
        t->mRowHeight = 0;
        if (uint64_t(t->mRowY) + h > size)
            return false;
    }
}

bool GlyphCache::InitTexture(GlyphTexture* texture)
{
    std::lock_guard lock(mLock);
    if (!BeginUpdate(texture))
        return false;
    ClearPixels(texture->mData, texture->mSize, texture->mStride, texture->mFormat);
    return EndUpdate(texture);
}

bool GlyphCache::WriteGlyph(GlyphTexture* texture, uint32_t x, uint32_t y, const void* source, uint32_t width,
                            uint32_t height, uint32_t sourceStride, uint32_t sourceFormat)
{
    std::lock_guard lock(mLock);
    if (!texture || !texture->mData)
        return false;
    WritePixels(texture->mData, x, y, texture->mStride, texture->mFormat, source, width, height, sourceStride,
                sourceFormat);
    return true;
}

void GlyphCache::WritePixels(uint8_t* dst, uint32_t x, uint32_t y, uint32_t dstStride, uint32_t dstFormat,
                             const void* sourcePixels, uint32_t width, uint32_t height, uint32_t srcStride,
                             uint32_t srcFormat)
{
    std::lock_guard lock(mLock);
    const auto* src = static_cast<const uint8_t*>(sourcePixels);
    if (!dst || !src)
        return;
    // DXT3 is written in whole 4x4 blocks, so x and y must be multiples of 4 and two glyphs must
    // not share a block. The packer's rounding serves this; column widths have to be multiples of
    // 4 as well.
    if (dstFormat == 3) {
        if (srcFormat != 1 && srcFormat != 8 && srcFormat != 32 && srcFormat != 33)
            return;
        for (uint32_t by = 0; by < height; by += 4) {
            for (uint32_t bx = 0; bx < width; bx += 4) {
                uint8_t* block = dst + ((y + by) / 4) * dstStride + ((x + bx) / 4) * 16;
                uint8_t alpha[8] = {};
                uint8_t rgba[16 * 4] = {};
                for (uint32_t py = 0; py < 4; ++py)
                    for (uint32_t px = 0; px < 4; ++px) {
                        const uint32_t sx = bx + px, sy = by + py;
                        // Pixels past the glyph's edge keep zero alpha: a glyph 10 pixels wide
                        // covers three blocks, and the last two pixel columns stay transparent.
                        if (sx >= width || sy >= height)
                            continue;
                        const uint8_t* row = src + size_t(sy) * srcStride;
                        uint8_t nibble = 0;
                        uint8_t* pixel = rgba + (py * 4 + px) * 4;
                        if (srcFormat == 1)
                            nibble = BitSet(row, sx) ? 15 : 0;
                        else if (srcFormat == 8)
                            nibble = row[sx] >> 4;
                        else {
                            UnpackPixel(LoadU32(row + size_t(sx) * 4), srcFormat == 33, pixel);
                            nibble = pixel[3] >> 4;
                        }
                        const uint32_t index = py * 4 + px;
                        // Two pixels share a byte, the even one in the low half: px = 3, py = 1 is
                        // index 7, the high half of byte 3.
                        alpha[index / 2] |= uint8_t(nibble << ((index & 1) * 4));
                    }
                std::memcpy(block, alpha, 8);
                if (srcFormat == 32 || srcFormat == 33) {
                    uint8_t compressed[16];
                    squish::Compress(rgba, compressed, squish::kDxt3);
                    // Only the colour half is taken from squish; the alpha packed above stands.
                    std::memcpy(block + 8, compressed + 8, 8);
                }
            }
        }
        return;
    }
    for (uint32_t row = 0; row < height; ++row) {
        const uint8_t* s = src + size_t(row) * srcStride;
        uint8_t* d = dst + size_t(y + row) * dstStride;
        if (dstFormat == 8) {
            if (srcFormat == 8)
                std::memcpy(d + x, s, width);
            else if (srcFormat == 1)
                for (uint32_t i = 0; i < width; ++i)
                    d[x + i] = BitSet(s, i) ? 0xFF : 0x00;
        } else if (dstFormat == 32 || dstFormat == 33) {
            uint8_t* out = d + size_t(x) * 4;
            if (srcFormat == 32) {
                std::memcpy(out, s, size_t(width) * 4);
            } else if (srcFormat == 8) {
                for (uint32_t i = 0; i < width; ++i)
                    StoreU32(out + i * 4, dstFormat == 32 ? (uint32_t(s[i]) << 24) | 0xFFFFFFu : 0xFFFFFF00u | s[i]);
            } else if (srcFormat == 1) {
                for (uint32_t i = 0; i < width; ++i)
                    StoreU32(out + i * 4, BitSet(s, i) ? 0xFFFFFFFFu : (dstFormat == 32 ? 0x00FFFFFFu : 0xFFFFFF00u));
            }
        }
    }
}

MemoryGlyphCache::MemoryGlyphCache(Zo::ICoreAllocator* allocator, uint32_t format)
    : GlyphCache(allocator), mFormat(format)
{
}

MemoryGlyphCache::~MemoryGlyphCache()
{
    // Each Init has to be undone while this class still exists: from the base destructor a virtual
    // call no longer reaches this DestroyTexture, which frees the pixel memory.
    while (mInitCount.load() > 0)
        Shutdown();
}

uint32_t MemoryGlyphCache::CreateTexture(GlyphTexture* texture)
{
    const uint32_t bytesPerPixel = mFormat == 32 || mFormat == 33 ? 4 : 1;
    // One byte per pixel also suits DXT3, where 16 bytes hold 16 pixels: a 512 texture takes
    // 262144 bytes, which is 128 block rows of 2048.
    const size_t bytes = size_t(texture->mSize) * texture->mSize * bytesPerPixel;
    void* block = mAllocator->Alloc(bytes, "ZoText/Cache/Texture", 0);
    if (!block)
        return 0;
    texture->mFormat = mFormat;
    texture->mData = static_cast<uint8_t*>(block);
    // A DXT3 row of blocks covers four pixel rows.
    texture->mStride = mFormat == 3 ? texture->mSize * 4 : bytesPerPixel * texture->mSize;
    // Handles start at 1 because AddTexture takes 0 as failure.
    return mNextHandle++;
}

bool MemoryGlyphCache::DestroyTexture(GlyphTexture* texture)
{
    if (!texture || !texture->mData)
        return false;
    const uint32_t bytesPerPixel = mFormat == 32 || mFormat == 33 ? 4 : 1;
    // The size repeats the formula of CreateTexture, so mSize must not change while the memory is
    // held.
    mAllocator->Free(texture->mData, size_t(texture->mSize) * texture->mSize * bytesPerPixel);
    texture->mData = nullptr;
    texture->mHandle = 0;
    return true;
}

} // namespace ZoText

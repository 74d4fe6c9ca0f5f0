/*
 * Reads a text description of a bitmap font and serves its metrics, kerning, character map and
 * glyph images from square texture pages. Open parses the first stream into the maps and the
 * texture list, then gives the remaining streams to those textures in order and, when there is a
 * cache, stores texture coordinates for the glyphs. Lookups then go from character to glyph id,
 * from id to Glyph, and from Glyph to a rectangle in its page. Open holds mLock while it calls
 * LoadTexture and Close, which lock it again, so the mutex must be one that its owning thread can
 * re-enter.
 */
#include "text/fonts/BmpFont.h"

#include "Core/AxlKernel/io/IStream.h"
#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/pixor/ImageReader.h"
#include "graphics/core/pixor/PixorTypes.h"
#include "text/fonts/FontFileReader.h"
#include "text/layout/GlyphCache.h"

#include <cmath>
#include <mutex>
#include <new>

namespace ZoText {

namespace {

// Reads the low bits of value as a two's complement number; bits must be 1 to 31 to keep the
// shifts defined. With 8 bits, 255 becomes 255 ^ 128 = 127, then 127 - 128 = -1, while 127 becomes
// 255 - 128 = 127.
int32_t SignExtend(uint32_t value, uint32_t bits)
{
    const uint32_t sign = 1u << (bits - 1);
    value &= (1u << bits) - 1;
    return int32_t(value ^ sign) - int32_t(sign);
}

// The clamp comes before the cast because converting a float outside the int32_t range is
// undefined. NaN and infinities give 0, and -2.7 gives -2.
int32_t Trunc(float value) { return std::isfinite(value) ? int32_t(std::trunc(std::fmax(std::fmin(value, 1e9f), -1e9f))) : 0; }

} // namespace

BmpFont::BmpFont(Zo::ICoreAllocator* allocator) : Font(allocator)
{
    // One flag serves all instances, so the codecs are registered once per process even if fonts
    // are built on several threads. LoadTexture needs them to decode its images.
    static std::once_flag codecs;
    std::call_once(codecs, [] { Pixor::RegisterBuiltInCodecs(); });
}

BmpFont::~BmpFont() { Close(); }

void BmpFont::Close()
{
    std::lock_guard lock(mLock);
    mDescription = FontDescription{};
    mMetrics = FontMetrics{};
    mGlyphs.clear();
    mKerning.clear();
    mCharMap.clear();
    // Gives back the font's reference on each texture. Slots can be null, since SetTexture fills
    // gaps with null. With mGlyphs empty again, a later Open parses afresh.
    for (BmpFontTexture* texture : mTextures)
        if (texture)
            texture->Release();
    mTextures.clear();
    mCoverage = 0;
}

int32_t BmpFont::GetGlyphImageFormat()
{
    std::lock_guard lock(mLock);
    // The first texture answers for the whole font; 32 is the answer while that slot is missing or
    // empty.
    return mTextures.empty() || !mTextures[0] ? 32 : int32_t(mTextures[0]->mFormat);
}

bool BmpFont::GetDescription(FontDescription* out)
{
    // An empty family name means no description has been read. out may be null when the caller
    // only wants to know that.
    if (mDescription.mFamily[0] == 0)
        return false;
    if (out)
        *out = mDescription;
    return true;
}

bool BmpFont::GetFontMetrics(FontMetrics* out)
{
    if (mDescription.mFamily[0] == 0)
        return false;
    if (out)
        *out = mMetrics;
    return true;
}

bool BmpFont::GetGlyphMetrics(uint16_t glyph, GlyphMetrics* out)
{
    const auto found = mGlyphs.find(glyph);
    if (found == mGlyphs.end())
        return false;
    if (out)
        *out = found->second.mMetrics;
    return true;
}

bool BmpFont::MapCharacter(char16_t character, uint16_t* glyph)
{
    const auto found = mCharMap.find(uint16_t(character));
    if (found == mCharMap.end())
        return false;
    *glyph = found->second;
    return true;
}

bool BmpFont::GetKerning(uint16_t first, uint16_t second, float out[2], int32_t flags, int32_t /*unused*/)
{
    // Bit 0 of flags swaps the pair: with it set, (5, 9) looks up the entry stored for (9, 5). out
    // is written in both cases, with zeros when the pair has no entry.
    const auto key = (flags & 1) ? std::make_pair(second, first) : std::make_pair(first, second);
    const auto found = mKerning.find(key);
    out[0] = found == mKerning.end() ? 0.0f : found->second.first;
    out[1] = found == mKerning.end() ? 0.0f : found->second.second;
    return found != mKerning.end();
}

// Memory comes from the font's allocator, which the texture remembers as its owner. The AddRef is
// the font's own reference, given back by Close or when SetTexture replaces the slot.
BmpFontTexture* BmpFont::NewTexture()
{
    void* block = mAllocator->Alloc(sizeof(BmpFontTexture), "ZoText/BmpFontTexture", 0);
    if (!block)
        return nullptr;
    auto* texture = ::new (block) BmpFontTexture();
    texture->mOwnerAllocator = mAllocator;
    texture->AddRef();
    return texture;
}

void BmpFont::ReadDescription(std::string_view bytes)
{
    FontFileReader reader(bytes, false);
    ReadLines(reader);
}

// Works as a small state machine: list stays set across lines while a list is unfinished. Such
// lines are taken whole as records and not split into key and value.
void BmpFont::ReadLines(FontFileReader& reader)
{
    enum class List { kNone, kGlyphs, kKerning, kCharMap } list = List::kNone;
    std::string_view line;
    while (reader.NextLine(&line)) {
        std::string_view key, value;
        const bool continuing = list != List::kNone;
        if (continuing) {
            value = line;
        } else if (!FontFileReader::SplitKeyValue(line, &key, &value)) {
            continue;
        }
        if (!continuing) {
            using R = FontFileReader;
            const double number = R::Number(value);
            if (R::ReadFaceKey(key, value, "Yes", mDescription, mMetrics)) {
                // a key both formats share
            } else if (R::KeyIs(key, "LinethroughPosition"))
                mMetrics.mLineThroughPosition = float(number);
            else if (R::KeyIs(key, "LinethroughThickness"))
                mMetrics.mLineThroughThickness = float(number);
            else if (R::KeyIs(key, "GlyphMetricsMap"))
                list = List::kGlyphs;
            else if (R::KeyIs(key, "KerningMap"))
                list = List::kKerning;
            else if (R::KeyIs(key, "CharMapSet"))
                list = List::kCharMap;
            else if (R::KeyStartsWith(key, "Texture")) {
                // format code, size, size (the second one counts), then the file name.
                size_t spaces[3] = {};
                size_t found = 0;
                // Only the first three spaces separate fields, so a file name may contain spaces.
                // For "7 1024 512 a b.png" they are at 1, 6 and 10: mSize is first 1024, then 512,
                // and the name is "a b.png".
                for (size_t i = 0; i < value.size() && found < 3; ++i)
                    if (value[i] == ' ')
                        spaces[found++] = i;
                BmpFontTexture* texture = NewTexture();
                if (!texture)
                    continue;
                texture->mFormatCode = uint32_t(FontFileReader::Integer(R::Number(value)));
                if (found >= 1)
                    texture->mSize = uint32_t(FontFileReader::Integer(R::Number(value.substr(spaces[0] + 1))));
                if (found >= 2)
                    texture->mSize = uint32_t(FontFileReader::Integer(R::Number(value.substr(spaces[1] + 1))));
                texture->mTexelScale = texture->mSize ? 1.0f / float(texture->mSize) : 0.0f;
                // Going through unsigned char keeps a byte such as 0xE9 as 0x00E9; where char is
                // signed, a direct conversion would give 0xFFE9.
                if (found >= 3)
                    for (char c : value.substr(spaces[2] + 1))
                        texture->mFileName.push_back(char16_t(static_cast<unsigned char>(c)));
                // The position in mTextures is the index that glyph records and Open's streams
                // refer to, so the order of the Texture lines matters.
                mTextures.push_back(texture);
            }
            // A plain key is finished here. A key that opens a list goes on, because records may
            // start on the same line.
            if (list == List::kNone)
                continue;
        }
        bool continues = false;
        for (std::string_view record : FontFileReader::ListRecords(value, continuing, &continues)) {
            double n[9];
            if (list == List::kGlyphs && FontFileReader::RecordNumbers(record, n, 9)) {
                Glyph glyph;
                // The fields are cut to 8 and 12 signed bits, so a texture number of 255 becomes
                // -1, which Open and FindPlaced treat as no texture. Positions range from -2048 to
                // 2047.
                glyph.mTexture = SignExtend(uint32_t(FontFileReader::Integer(n[1])), 8);
                glyph.mX = SignExtend(uint32_t(FontFileReader::Integer(n[2])), 12);
                glyph.mY = SignExtend(uint32_t(FontFileReader::Integer(n[3])), 12);
                glyph.mMetrics = {float(n[4]), float(n[5]), float(n[6]), float(n[7]), float(n[8])};
                // emplace keeps the first record when an id is repeated; the kerning and character
                // maps below behave the same way.
                mGlyphs.emplace(uint16_t(FontFileReader::Integer(n[0])), glyph);
            } else if (list == List::kKerning && FontFileReader::RecordNumbers(record, n, 3)) {
                // Records carry one kerning value; the second component that GetKerning returns is
                // stored as zero.
                mKerning.emplace(std::make_pair(uint16_t(FontFileReader::Integer(n[0])), uint16_t(FontFileReader::Integer(n[1]))),
                                 std::make_pair(float(n[2]), 0.0f));
            } else if (list == List::kCharMap && FontFileReader::RecordNumbers(record, n, 2)) {
                mCharMap.emplace(uint16_t(FontFileReader::Integer(n[0])), uint16_t(FontFileReader::Integer(n[1])));
            }
        }
        if (!continues)
            list = List::kNone;
    }
}

bool BmpFont::Open(Zo::IO::IStream** streams, uint32_t count)
{
    std::lock_guard lock(mLock);
    // A font that already has glyphs counts as open, and the streams passed are then ignored.
    if (!mGlyphs.empty())
        return true;
    if (!streams || count == 0 || !streams[0])
        return false;
    {
        FontFileReader reader(streams[0], false);
        ReadLines(reader);
    }
    // Stream i belongs to texture i - 1, as stream 0 was the description. A stream without a
    // matching texture makes LoadTexture fail, and Close then drops all that was parsed, so no
    // half-open font remains.
    for (uint32_t i = 1; i < count; ++i)
        if (!LoadTexture(streams[i], i - 1)) {
            Close();
            return false;
        }
    // Does not replace a record from the file with the same id. It also leaves mGlyphs non-empty,
    // so a description without glyphs still counts as open on the next call.
    mGlyphs.emplace(kGlyphIgnorable, Glyph{});
    ComputeCoverage();
    if (mCache)
        for (const auto& [id, glyph] : mGlyphs) {
            if (glyph.mTexture < 0 || size_t(glyph.mTexture) >= mTextures.size())
                continue;
            BmpFontTexture* texture = mTextures[size_t(glyph.mTexture)];
            const float size = float(texture->mSize);
            if (size <= 0.0f)
                continue;
            CachedGlyph entry;
            entry.mTexture = texture;
            // The bearings lead from the glyph's origin to its top left corner, with v growing
            // downwards. With size 512, mX 100, bearing 2 and width 20, u runs from 102/512 to
            // 122/512; with mY 200, bearing 16 and height 24, v runs from 184/512 to 208/512.
            entry.mUMin = (float(glyph.mX) + glyph.mMetrics.mBearingX) / size;
            entry.mVMin = (float(glyph.mY) - glyph.mMetrics.mBearingY) / size;
            entry.mUMax = entry.mUMin + glyph.mMetrics.mWidth / size;
            entry.mVMax = entry.mVMin + glyph.mMetrics.mHeight / size;
            // The font's address is part of the key, which keeps equal glyph ids of different
            // fonts apart.
            mCache->SetGlyph(reinterpret_cast<uintptr_t>(this), id, entry);
        }
    return true;
}

uint32_t BmpFont::GetTextureCount()
{
    std::lock_guard lock(mLock);
    return uint32_t(mTextures.size());
}

// No reference is added for the caller, who must call AddRef to keep the texture beyond the font's
// own hold on it. Null means an index out of range or an empty slot.
BmpFontTexture* BmpFont::GetTexture(uint32_t index)
{
    std::lock_guard lock(mLock);
    return index < mTextures.size() ? mTextures[index] : nullptr;
}

void BmpFont::SetTexture(uint32_t index, BmpFontTexture* texture)
{
    std::lock_guard lock(mLock);
    if (index >= 256)
        return; // texture indexes are 8-bit
    if (index >= mTextures.size())
        mTextures.resize(index + 1, nullptr);
    // The new reference is taken before the old one is released, so setting the texture already in
    // the slot cannot destroy it in between. A null texture empties the slot.
    if (texture)
        texture->AddRef();
    if (mTextures[index])
        mTextures[index]->Release();
    mTextures[index] = texture;
    if (mCache && texture)
        mCache->AddTexture(texture, true);
}

void BmpFont::SetTextureState(uint32_t index, uint32_t handle, int32_t format)
{
    std::lock_guard lock(mLock);
    if (index >= mTextures.size() || !mTextures[index])
        return;
    mTextures[index]->mHandle = handle;
    mTextures[index]->mFormat = uint32_t(format);
    // The texture is handed to the cache again after its handle and format have changed.
    if (mCache)
        mCache->AddTexture(mTextures[index], true);
}

// Fills an existing texture slot from one stream: decodes the pixels if mDecodeTextures is set,
// then creates the cache's texture if there is a cache. Open treats false as a failure of the
// whole font.
bool BmpFont::LoadTexture(Zo::IO::IStream* stream, uint32_t index)
{
    std::lock_guard lock(mLock);
    if (index >= mTextures.size() || !mTextures[index] || !stream)
        return false;
    BmpFontTexture* texture = mTextures[index];
    texture->mFormat = 3;
    texture->mHandle = 0;
    if (mDecodeTextures) {
        Pixor::ImageReader reader;
        int32_t images = 0;
        if (!reader.AttachStream(stream) || !reader.Open(Pixor::kFormatPNG, &images))
            return false;
        Pixor::ImageInfo* info = reader.ReadInfo(0);
        if (!info)
            return false;
        // Rows are read as (bits per pixel / 8) x size bytes into size x size 32-bit pixels: an
        // image of another shape, or of wider pixels, would not fit the buffer.
        const uint32_t size = texture->mSize;
        const bool fits = size > 0 && size <= 8192 && info->mWidth == int32_t(size) &&
                          info->mHeight == int32_t(size) && info->mBitsPerPixel > 0 && info->mBitsPerPixel <= 32;
        bool read = false;
        if (fits) {
            texture->mPixels.assign(size_t(size) * size, 0u);
            // The last argument is the row length in bytes: 32 bits per pixel and size 512 give
            // 2048, exactly one row of the buffer.
            read = reader.ReadImage(info, texture->mPixels.data(), int32_t(info->mBitsPerPixel / 8 * size));
        }
        // Freed before the result is tested, so the failure path releases it too, but after
        // ReadImage, which still uses it.
        reader.FreeInfo(info);
        if (!read) {
            // An empty buffer makes LockGlyph refuse glyphs on this page.
            texture->mPixels.clear();
            return false;
        }
    }
    if (!mCache)
        return true;
    // The stream is set only for the duration of CreateTexture, so the texture keeps no pointer to
    // a stream the caller owns.
    texture->mSourceStream = stream;
    texture->mHandle = mCache->CreateTexture(texture);
    texture->mSourceStream = nullptr;
    if (texture->mHandle == 0)
        return false;
    mCache->AddTexture(texture, true);
    return true;
}

// Writes x, y, width and height in whole pixels and tells whether they lie inside the page.
// Trunc's limit of 1e9 keeps the int32_t sums from overflowing, and the 64-bit size keeps the
// comparisons signed.
bool BmpFont::GlyphRect(const Glyph& glyph, const BmpFontTexture& texture, int32_t rect[4]) const
{
    rect[0] = glyph.mX + Trunc(glyph.mMetrics.mBearingX);
    rect[1] = glyph.mY - Trunc(glyph.mMetrics.mBearingY);
    rect[2] = Trunc(glyph.mMetrics.mWidth);
    rect[3] = Trunc(glyph.mMetrics.mHeight);
    const int64_t size = texture.mSize;
    return rect[0] >= 0 && rect[1] >= 0 && rect[2] >= 0 && rect[3] >= 0 && int64_t(rect[0]) + rect[2] <= size &&
           int64_t(rect[1]) + rect[3] <= size;
}

// The caller must hold mLock, as the result points into mGlyphs. Null covers an unknown id, a
// missing texture and a rectangle outside the page; in the last case *texture is already set, so
// test the return value.
const BmpFont::Glyph* BmpFont::FindPlaced(uint16_t id, BmpFontTexture** texture, int32_t rect[4])
{
    const auto found = mGlyphs.find(id);
    if (found == mGlyphs.end())
        return nullptr;
    const Glyph& glyph = found->second;
    if (glyph.mTexture < 0 || size_t(glyph.mTexture) >= mTextures.size() || !mTextures[size_t(glyph.mTexture)])
        return nullptr;
    *texture = mTextures[size_t(glyph.mTexture)];
    return GlyphRect(glyph, **texture, rect) ? &glyph : nullptr;
}

bool BmpFont::GetGlyphTexCoords(uint16_t id, TexCoords* out)
{
    std::lock_guard lock(mLock);
    BmpFontTexture* texture = nullptr;
    int32_t rect[4];
    const Glyph* placed = FindPlaced(id, &texture, rect);
    if (!placed)
        return false;
    const Glyph& glyph = *placed;
    const float size = float(texture->mSize);
    out->mTexture = texture;
    out->mUMin = float(rect[0]) / size;
    out->mVMin = float(rect[1]) / size;
    // The corner is in whole pixels, but the extent keeps its fraction: a width of 10.5 on a 512
    // page adds 10.5/512.
    out->mUMax = out->mUMin + glyph.mMetrics.mWidth / size;
    out->mVMax = out->mVMin + glyph.mMetrics.mHeight / size;
    return true;
}

bool BmpFont::LockGlyph(GlyphImage** out, uint16_t id, uint32_t /*unused*/, float /*xOffset*/, float /*yOffset*/)
{
    std::lock_guard lock(mLock);
    BmpFontTexture* texture = nullptr;
    int32_t rect[4];
    const Glyph* placed = FindPlaced(id, &texture, rect);
    // Pixels are absent when the page was not decoded, so a glyph can have texture coordinates and
    // still have no image to lock.
    if (!placed || texture->mPixels.size() < size_t(texture->mSize) * texture->mSize)
        return false;
    const Glyph& glyph = *placed;
    const size_t size = texture->mSize;
    // One mGlyphImage serves the whole font, so the next successful LockGlyph overwrites what the
    // previous caller was given.
    mGlyphImage.mWidth = rect[2];
    mGlyphImage.mHeight = rect[3];
    mGlyphImage.mMetrics = glyph.mMetrics;
    // Points into the page itself, without a copy: on a 512 page, x 102 and y 184 give pixel 184 *
    // 512 + 102 = 94310. Rows are therefore a full page apart, which is why mStride is 2048 there
    // whatever the glyph's width.
    mGlyphImage.mPixels = texture->mPixels.data() + size_t(rect[1]) * size + size_t(rect[0]);
    mGlyphImage.mFormat = int32_t(texture->mFormat);
    mGlyphImage.mStride = int32_t(size * 4);
    *out = &mGlyphImage;
    return true;
}

// Nothing has to be undone: LockGlyph made no copy, and its hold on mLock ended when it returned.
void BmpFont::UnlockGlyph() { std::lock_guard lock(mLock); }

} // namespace ZoText

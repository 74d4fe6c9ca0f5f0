#pragma once
// A bitmap font (kind 1): pre-rendered glyphs in square PNG textures, described by a .bmpFont
// text (face, metrics, glyph records with their texture and position, kerning pairs, the
// character map and the texture lines). One size only. The textures and every glyph's
// rectangle go to the glyph texture cache.
//
// Glyph locations pack the texture index in bits 0-7 and the pen position x and y in bits
// 8-19 and 20-31, read back as signed 8- and 12-bit values (x 4095 is -1).

#include "text/fonts/Font.h"
#include "text/layout/GlyphTexture.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ZoText {

class GlyphCache;

// One texture of a bitmap font: its file name, the format code of its line and, once
// decoded, size x size 32-bit pixels.
class BmpFontTexture : public GlyphTexture
{
public:
    std::u16string mFileName;
    uint32_t mFormatCode = 0;
    std::vector<uint32_t> mPixels;
};

class BmpFont : public Font
{
public:
    struct Glyph
    {
        GlyphMetrics mMetrics;
        int32_t mTexture = 0; // signed 8-bit
        int32_t mX = 0;       // signed 12-bit
        int32_t mY = 0;
    };
    struct TexCoords
    {
        BmpFontTexture* mTexture = nullptr;
        float mUMin = 0.0f, mVMin = 0.0f, mUMax = 0.0f, mVMax = 0.0f;
    };

    explicit BmpFont(Zo::ICoreAllocator* allocator = nullptr);
    ~BmpFont() override;

    void Close() override;
    int32_t GetGlyphImageFormat() override;
    int32_t GetKind() override { return kFontKindBmp; }
    bool GetDescription(FontDescription* out) override;
    bool GetFontMetrics(FontMetrics* out) override;
    bool GetGlyphMetrics(uint16_t glyph, GlyphMetrics* out) override;
    bool GetKerning(uint16_t first, uint16_t second, float out[2], int32_t flags, int32_t unused) override;
    float GetSize() override { return mDescription.mSize; }
    // False for an unknown glyph, a texture index that names no texture, or a rectangle that
    // does not lie inside the decoded texture.
    bool LockGlyph(GlyphImage** out, uint16_t glyph, uint32_t unused, float xOffset, float yOffset) override;
    void UnlockGlyph() override;

    // streams[0]: the .bmpFont text; streams[1 ..]: the texture images in texture order. An
    // open font answers true without reading.
    virtual bool Open(Zo::IO::IStream** streams, uint32_t count);
    virtual GlyphCache* GetTextureListener() { return mCache; }
    virtual void SetTextureListener(GlyphCache* cache) { mCache = cache; }
    virtual uint32_t GetTextureCount();
    virtual BmpFontTexture* GetTexture(uint32_t index);
    virtual void SetTexture(uint32_t index, BmpFontTexture* texture);
    virtual void SetTextureState(uint32_t index, uint32_t handle, int32_t format);
    // Decodes a PNG into texture index (which must be size x size, at most 32 bits per pixel)
    // and hands it to the cache; false when the image does not fit or the cache refuses it.
    virtual bool LoadTexture(Zo::IO::IStream* stream, uint32_t index);
    // False for an unknown glyph or one whose rectangle leaves its texture.
    virtual bool GetGlyphTexCoords(uint16_t glyph, TexCoords* out);

    // Reads a .bmpFont text into this (closed) font; exposed for the fuzz target.
    void ReadDescription(std::string_view bytes);
    void SetDecodeTextures(bool decode) { mDecodeTextures = decode; }

protected:
    bool MapCharacter(char16_t character, uint16_t* glyph) override;

private:
    void ReadLines(class FontFileReader& reader);
    BmpFontTexture* NewTexture();
    bool GlyphRect(const Glyph& glyph, const BmpFontTexture& texture, int32_t rect[4]) const;
    // A glyph with a texture whose rectangle (x, y, width, height) lies inside it, or null.
    const Glyph* FindPlaced(uint16_t id, BmpFontTexture** texture, int32_t rect[4]);

    FontDescription mDescription;
    FontMetrics mMetrics;
    GlyphImage mGlyphImage;
    std::unordered_map<uint16_t, Glyph> mGlyphs;
    std::map<std::pair<uint16_t, uint16_t>, std::pair<float, float>> mKerning;
    std::vector<BmpFontTexture*> mTextures;
    std::map<uint16_t, uint16_t> mCharMap;
    GlyphCache* mCache = nullptr;
    bool mDecodeTextures = true;
    std::recursive_mutex mLock;
};

} // namespace ZoText

#pragma once
// One face of one font file opened at one size: characters to glyph ids, metrics, kerning,
// coverage and glyph images. Bitmap, polygon and outline fonts implement it. A font is made
// unopened with reference count 0 (the creator takes the first reference); Release at 0
// destroys a font that has an allocator and frees it through it. Fonts also answer the
// IFont interface the web views hold.

#include "text/TextEngine.h"
#include "text/fonts/FontDescription.h"

#include <atomic>
#include <cstdint>

namespace Zo {
class ICoreAllocator;
}
namespace Zo::IO {
class IStream;
}

namespace ZoText {

class OpenTypeLayout;

class Font : public IFont
{
public:
    // Font options: OpenType layout tables, resolution (dots per inch), metrics only
    // (polygon fonts).
    static constexpr uint32_t kOptionLayoutTables = 1;
    static constexpr uint32_t kOptionResolution = 2;
    static constexpr uint32_t kOptionMetricsOnly = 301;

    // null: the text library's allocator.
    explicit Font(Zo::ICoreAllocator* allocator = nullptr);
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    virtual void SetAllocator(Zo::ICoreAllocator* allocator) { mAllocator = allocator; }
    int32_t AddRef() override { return mRefCount.fetch_add(1) + 1; }
    // The new count; at 0 a font with an allocator is destroyed and freed through it.
    int32_t Release() override;
    uint32_t GetUserData() const { return mUserData; }
    void SetUserData(uint32_t value) { mUserData = value; }
    virtual void* GetSource() { return mSource; }
    virtual void Close() = 0;
    virtual void SetOption(uint32_t /*option*/, int32_t /*value*/) {}
    int32_t GetGlyphImageFormat() override = 0;
    // 1 bitmap, 2 outline (0 while not open), 4 polygon.
    virtual int32_t GetKind() = 0;
    // False while the font is not loaded.
    virtual bool GetDescription(FontDescription* out) = 0;
    virtual bool GetFontMetrics(FontMetrics* out) = 0;
    // False for an unknown glyph.
    virtual bool GetGlyphMetrics(uint16_t glyph, GlyphMetrics* out) = 0;
    // Glyph ids of bytes read as U+0000-U+00FF (U+00AD the only ignorable one).
    virtual uint32_t GetGlyphIds8(const uint8_t* text, uint32_t count, uint16_t* out, bool useDefault,
                                  int32_t outStride, bool markMissing);
    // For each unit: the mapped glyph, else 0xFFFE for an ignorable format character, else the
    // default glyph (useDefault), else 0xFFFF (markMissing), else nothing. out (null: only
    // counted) advances outStride bytes per id. The number of ids.
    uint32_t GetGlyphIds(const char16_t* text, uint32_t count, uint16_t* out, bool useDefault, int32_t outStride,
                         bool markMissing) override;
    // Whether the font draws character in script (-1 any; 0, 21 and 30 test the character,
    // other scripts up to 63 the coverage bit).
    bool HasGlyph(char16_t character, int32_t script) override;
    // flags odd: the pair is looked up reversed. (0, 0) and false without one.
    virtual bool GetKerning(uint16_t first, uint16_t second, float out[2], int32_t flags, int32_t unused) = 0;
    float GetSize() override = 0;
    bool SetSize(float /*size*/, uint32_t /*unused1*/, uint32_t /*unused2*/) override { return false; }
    virtual bool SetTransform(float /*a*/, float /*b*/, float /*c*/, float /*d*/) { return false; }
    // The glyph's image until UnlockGlyph; false when there is none.
    bool LockGlyph(GlyphImage** out, uint16_t glyph, uint32_t unused, float xOffset, float yOffset) override = 0;
    void UnlockGlyph() override = 0;
    // The font's OpenType layout tables (text/engine/OpenTypeLayout.h); null for fonts without.
    virtual OpenTypeLayout* GetLayoutTables() { return nullptr; }

    // The web views' forms of the operations above.
    bool GetDescription(FontDescription& out) override { return GetDescription(&out); }
    bool GetFontMetrics(FontMetrics& out) override { return GetFontMetrics(&out); }
    bool GetGlyphMetrics(uint16_t glyph, GlyphMetrics& out) override { return GetGlyphMetrics(glyph, &out); }
    bool GetKerning(uint16_t first, uint16_t second, float out[2]) override
    {
        return GetKerning(first, second, out, 0, 0);
    }

    uint16_t GetDefaultGlyph() const { return mDefaultGlyph; }
    uint64_t GetCoverage() const { return mCoverage; }
    Zo::ICoreAllocator* GetAllocator() const { return mAllocator; }
    // A font made with new (or an allocator) is freed through this allocator; null: none.
    void SetOwnerAllocator(Zo::ICoreAllocator* allocator) { mOwner = allocator; }

protected:
    // The glyph of a mapped character; false when the character map lacks it.
    virtual bool MapCharacter(char16_t character, uint16_t* glyph) = 0;
    template <class Unit>
    uint32_t MapText(const Unit* text, uint32_t count, uint16_t* out, bool useDefault, int32_t outStride,
                     bool markMissing, bool (*ignorable)(char16_t));
    // Sets the script coverage bits from the character map; run once when loaded.
    void ComputeCoverage();

    Zo::ICoreAllocator* mAllocator = nullptr;
    uint32_t mUserData = 0;
    void* mSource = nullptr;
    uint16_t mDefaultGlyph = 0;
    uint64_t mCoverage = 0;

private:
    std::atomic<int32_t> mRefCount{0};
    Zo::ICoreAllocator* mOwner = nullptr;
};

} // namespace ZoText

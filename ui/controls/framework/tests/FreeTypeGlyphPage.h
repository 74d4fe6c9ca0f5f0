#pragma once
// A glyph page of the tests: DejaVu Sans through FreeType at one pixel size, rendering real
// 8-bit coverage bitmaps. Glyph ids are FreeType's. kHugeGlyph renders a blank bitmap larger
// than any test atlas; kFailingGlyph renders nothing.

#include <cstdint>
#include <vector>

#include "text/TextEngine.h"
#include "text/fonts/FontDescription.h"

namespace Zo::AxlWin::Testing {

class cFreeTypeGlyphPage final : public ZoText::IFont
{
public:
    static constexpr uint16_t kHugeGlyph = 0xFFF0;
    static constexpr uint16_t kFailingGlyph = 0xFFF1;

    explicit cFreeTypeGlyphPage(uint32_t pixelSize);
    ~cFreeTypeGlyphPage();
    bool IsOpen() const { return mFace != nullptr; }
    // FreeType's glyph of a character.
    uint16_t GlyphOf(char16_t c) const;

    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    bool GetDescription(ZoText::FontDescription&) override { return false; }
    bool GetFontMetrics(ZoText::FontMetrics&) override { return false; }
    bool GetGlyphMetrics(uint16_t, ZoText::GlyphMetrics&) override { return false; }
    uint32_t GetGlyphIds(const char16_t*, uint32_t, uint16_t*, bool, int32_t, bool) override { return 0; }
    bool HasGlyph(char16_t, int32_t) override { return false; }
    bool GetKerning(uint16_t, uint16_t, float out[2]) override
    {
        out[0] = out[1] = 0.0f;
        return false;
    }
    float GetSize() override { return float(mPixelSize); }
    bool SetSize(float, uint32_t, uint32_t) override { return false; }
    int32_t GetGlyphImageFormat() override { return 8; }
    bool LockGlyph(ZoText::GlyphImage** out, uint16_t glyph, uint32_t unused, float x, float y) override;
    void UnlockGlyph() override { ++mUnlocks; }

    int32_t mCount = 1;
    int32_t mRenders = 0;
    int32_t mUnlocks = 0;

private:
    void* mLibrary = nullptr;
    void* mFace = nullptr;
    uint32_t mPixelSize;
    ZoText::GlyphImage mImage;
    std::vector<uint8_t> mPixels;
};

} // namespace Zo::AxlWin::Testing

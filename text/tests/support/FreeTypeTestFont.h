#pragma once
// A font of the tests over FreeType: a real TrueType face at one pixel size, unhinted, with
// its character map, glyph metrics and 'kern' pairs, for comparing the typesetter's glyphs with
// HarfBuzz on the same face. Glyph metrics are kept once read. It draws nothing.

#include "text/fonts/Font.h"

#include <string>
#include <unordered_map>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace ZoTextTest {

class FreeTypeTestFont : public ZoText::Font
{
public:
    FreeTypeTestFont() = default;
    ~FreeTypeTestFont() override;

    bool Open(const std::string& path, const char* family, float pixels);
    void Close() override;
    int32_t GetGlyphImageFormat() override { return 8; }
    int32_t GetKind() override { return ZoText::kFontKindOutline; }
    bool GetDescription(ZoText::FontDescription* out) override;
    bool GetFontMetrics(ZoText::FontMetrics* out) override;
    bool GetGlyphMetrics(uint16_t glyph, ZoText::GlyphMetrics* out) override;
    bool GetKerning(uint16_t first, uint16_t second, float out[2], int32_t flags, int32_t unused) override;
    float GetSize() override { return mPixels; }
    bool LockGlyph(ZoText::GlyphImage**, uint16_t, uint32_t, float, float) override { return false; }
    void UnlockGlyph() override {}

protected:
    bool MapCharacter(char16_t character, uint16_t* glyph) override;

private:
    FT_LibraryRec_* mLibrary = nullptr;
    FT_FaceRec_* mFace = nullptr;
    ZoText::FontDescription mDescription;
    float mPixels = 0.0f;
    std::unordered_map<uint16_t, ZoText::GlyphMetrics> mMetrics;
};

} // namespace ZoTextTest

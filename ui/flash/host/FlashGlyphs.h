#pragma once
// The Flash kit's glyphs from the game's text engine: a movie's font name ("$Body") goes
// through the font map to the game's face and scale, the font server finds the font (its best
// match for the face), and each glyph is the font's rasterised outline, anti-aliased.

#include "compat/flashkit/KitFontMap.h"
#include "compat/flashkit/KitGlyphs.h"

#include <map>
#include <string>

namespace ZoText {
class IFont;
class IFontServer;
} // namespace ZoText

class cFlashGlyphs final : public FlashKit::IKitGlyphs
{
public:
    // The map may be null (names go to the server as they are); the server must outlive this.
    cFlashGlyphs(const FlashKit::cFontMap* map, ZoText::IFontServer* server) : mpMap(map), mpServer(server) {}
    ~cFlashGlyphs();
    cFlashGlyphs(const cFlashGlyphs&) = delete;
    cFlashGlyphs& operator=(const cFlashGlyphs&) = delete;

    bool GetGlyph(const std::string& font, float size, char32_t character, FlashKit::cKitGlyph& out) override;
    // The glyph with the text engine's outline effect round it (a font of the face with the
    // outline effect of that width).
    bool GetOutlineGlyph(const std::string& font, float size, char32_t character, uint32_t width,
                         FlashKit::cKitGlyph& out) override;
    bool GetLineMetrics(const std::string& font, float size, float& ascent, float& lineHeight) override;

private:
    // outline: 0 the plain font, else the font with an outline of that width.
    ZoText::IFont* FontOf(const std::string& font, float size, char32_t character, uint32_t outline);
    bool Glyph(const std::string& font, float size, char32_t character, uint32_t outline, FlashKit::cKitGlyph& out);

    const FlashKit::cFontMap* mpMap;
    ZoText::IFontServer* mpServer;
    std::map<std::string, ZoText::IFont*> mFonts;
};

#pragma once
// The text engine as the program installs it (SetTextEngine): font servers over
// ZoText::FontServer made current for the library, the library's style manager, glyph caches
// whose textures are the owner's pages (DXT3, auto grow, one texture to start with) or plain
// memory; layouts by the quick layout, one line from the top left, each glyph naming its font
// so that the cache can place it.

#include "text/TextEngine.h"

namespace ZoText {

class TextEngineService final : public ITextEngine
{
public:
    IFontServer* CreateFontServer() override;
    IStyleManager* CreateStyleManager() override;
    IGlyphCache* CreateGlyphCache(IGlyphPageOwner* owner, uint32_t maxGlyphs, uint32_t pagesPerSize) override;
    ITextLayout* CreateLayout() override;
    IGlyphCache* CreateMemoryGlyphCache(Zo::ICoreAllocator* allocator) override;
    IFontServer* GetCurrentFontServer() override;
    void SetResourceStreamOpener(ResourceStreamOpener opener) override;
    // True once the program installed a scan converter for the font engine.
    bool HasGlyphRasteriser() override;
};

// The glyph cache under a cache this engine made (its pages and table, for a 2D renderer
// that places glyphs itself); null for any other.
class GlyphCache;
GlyphCache* GlyphCacheOf(IGlyphCache* cache);

// The program's set-up: the Windows folder (UTF-8, empty: unknown) that the system fonts
// folder derives from, the font engine's memory hooks over the C heap, then the engine.
void InstallTextEngine(const char* windowsFolder);

} // namespace ZoText

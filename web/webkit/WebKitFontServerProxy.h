#pragma once
// The text services handed to the web engine: character properties and the text-boundary
// iterators of the web text glue, and text-effect ids (cWebKitTextEffects). Fonts, glyph
// caches and styles wait for the text engine's font objects.

#include "compat/webengine/WebEngine.h"
#include "web/webkit/WebKitTextEffects.h"

class cWebKitFontServerProxy final : public ZoWebKit::IWebFontServer
{
public:
    // registerEffect registers an effect program with the font server (none: ids only).
    explicit cWebKitFontServerProxy(cWebKitTextEffects::Register registerEffect = {},
                                    cWebKitTextEffects::Unregister unregisterEffect = {});

    uint32_t MarkClass(char16_t c) override;
    char16_t MapCharacter(char16_t c) override;
    uint32_t Category(char16_t c) override;
    uint32_t DirectionClass(char16_t c) override;
    ZoWebKit::WebTextIterator* StartIterator(int32_t kind, const char16_t* text, uint32_t length) override;
    int32_t IteratorFirst(ZoWebKit::WebTextIterator* it) override;
    int32_t IteratorNext(ZoWebKit::WebTextIterator* it) override;
    int32_t IteratorCurrent(ZoWebKit::WebTextIterator* it) override;
    int32_t IteratorFollowing(ZoWebKit::WebTextIterator* it, int32_t position) override;
    int32_t IteratorPreceding(ZoWebKit::WebTextIterator* it, int32_t position) override;
    bool IteratorIsBoundary(ZoWebKit::WebTextIterator* it, int32_t position) override;
    int32_t WordBoundary(const char16_t* text, uint32_t length, int32_t position, bool forward) override;
    void WordRange(const char16_t* text, uint32_t length, int32_t position, int32_t& start, int32_t& end) override;
    uint32_t EffectId(const ZoWebKit::WebTextEffectDescription& effect) override;

private:
    cWebKitTextEffects mEffects;
};

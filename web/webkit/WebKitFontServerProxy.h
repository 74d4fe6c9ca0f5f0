#pragma once
// cWebKitFontServerProxy: the text services handed to the web engine. Fonts, styles and face
// descriptions come from the text library's font server; character properties and the
// text-boundary iterators from the web text glue; text-effect ids through
// cWebKitTextEffects, whose programs are registered with the font server.
//
// Made without a server, the proxy makes the text engine's own, makes it the text library's
// font server (with the default core allocator as the library's allocator), gives it the
// current glyph-cache proxy's cache, and ends it with itself. Ending the proxy removes the
// effects it registered.

#include "compat/webengine/WebEngine.h"
#include "web/webkit/WebKitTextEffects.h"

#include <optional>

namespace ZoText {
class IFontServer;
}

class cWebKitFontServerProxy final : public ZoWebKit::IWebFontServer
{
public:
    explicit cWebKitFontServerProxy(ZoText::IFontServer* server = nullptr);
    ~cWebKitFontServerProxy() override;
    cWebKitFontServerProxy(const cWebKitFontServerProxy&) = delete;
    cWebKitFontServerProxy& operator=(const cWebKitFontServerProxy&) = delete;

    ZoWebKit::IWebFont* CreateFont(int32_t kind) override;
    ZoWebKit::IWebFont* GetFont(ZoWebKit::IWebFontStyle* style, uint32_t capacity,
                                const ZoWebKit::WebTextEffectDescription* effect, char16_t character, int32_t script,
                                bool keep) override;
    uint32_t FontDescriptions(ZoWebKit::WebFontDescription* out, uint32_t count) override;
    uint32_t AddFontDirectory(const char16_t* folder, const char16_t* patterns) override;
    bool AddFamilyAlias(const char16_t* alias, const char16_t* family) override;
    uint32_t AddFontData(const void* bytes, size_t length, int32_t kind) override;
    uint32_t FamilyCount() const override;
    uint32_t FamilyLength() const override;
    ZoWebKit::IWebFontStyle* CreateFontStyle() override;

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

    // The font server (null when none could be made).
    ZoText::IFontServer* Server() const { return mServer; }
    bool OwnsServer() const { return mOwnsServer; }

    // The engine's allocator, from which face-description arrays are taken (null: the
    // process heap).
    void SetEngineAllocator(ZoWebKit::IWebEngineAllocator* allocator) { mEngineAllocator = allocator; }

private:
    ZoText::IFontServer* mServer;
    bool mOwnsServer = false;
    ZoWebKit::IWebEngineAllocator* mEngineAllocator = nullptr;
    std::optional<cWebKitTextEffects> mEffects;
};

#pragma once
// What the renderer core uses of the text engine: the font server with its font files and
// packaged fonts, the style manager with styles by id, the glyph cache whose pages the
// renderer provides (IGlyphPageOwner), and text layout into glyph records. The text engine
// installs its implementation with SetTextEngine; until then the renderer's text system
// does not start.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstddef>
#include <cstdint>

namespace ZoText {

// A text style: eight family names of up to 31 characters, the size in points and three
// words the engine interprets (a style option, the following word, the colour).
struct TextStyle
{
    char16_t mFamilies[8][32] = {};
    float mSize = 12.0f;
    uint32_t mOption = 0;
    uint32_t mFollowing = 1;
    int32_t mColour = -1;

    void SetFamily(const char* name)
    {
        size_t i = 0;
        for (; name && name[i] && i < 31; ++i)
            mFamilies[0][i] = char16_t(static_cast<unsigned char>(name[i]));
        mFamilies[0][i] = 0;
    }
};

// One laid-out glyph: its box, its texture coordinates on its glyph page, the pen advance
// and the line height. The glyph code says which glyph of the font it is.
struct GlyphRecord
{
    float mX, mY, mWidth, mHeight;
    float mU0, mV0, mU1, mV1;
    float mAdvance;
    float mLineHeight;
    uint32_t mGlyph;
    void* mPage; // the glyph page once the cache holds the glyph
};

// The renderer's side of the glyph cache: square pages of glyph bitmaps.
class IGlyphPageOwner
{
public:
    // A new page of size x size, or null.
    virtual void* CreateGlyphPage(uint32_t size) = 0;
    // Level 0 of the page for writing; false when it cannot be locked.
    virtual bool LockGlyphPage(void* page, void** pixels, uint32_t* pitch) = 0;
    virtual bool UnlockGlyphPage(void* page) = 0;
    virtual void ReleaseGlyphPage(void* page) = 0;

protected:
    ~IGlyphPageOwner() = default;
};

class IGlyphCache
{
public:
    // Finds the glyph on its page, rasterising and placing it when missing; fills the
    // record's page and texture coordinates. False when it cannot be placed.
    virtual bool PlaceGlyph(GlyphRecord& glyph) = 0;
    virtual void Shutdown() = 0;
    virtual void Release() = 0;

protected:
    ~IGlyphCache() = default;
};

class IFontServer
{
public:
    // Adds a font file by path; false when it cannot be read.
    virtual bool AddFontFile(const char* path) = 0;
    // Adds a font from the resource packages; false when the record cannot be read.
    virtual bool AddFontResource(const Zo::ResourceKey& key) = 0;
    virtual void SetGlyphCache(IGlyphCache* cache) = 0;
    virtual void Shutdown() = 0;
    virtual void Release() = 0;

protected:
    ~IFontServer() = default;
};

class IStyleManager
{
public:
    virtual bool AddStyle(uint32_t id, const TextStyle& style) = 0;
    virtual bool RemoveStyle(uint32_t id) = 0;
    // Copies the style out; false when there is none of that id.
    virtual bool GetStyle(uint32_t id, TextStyle& out) const = 0;
    virtual void Release() = 0;

protected:
    ~IStyleManager() = default;
};

class ITextLayout
{
public:
    virtual void SetStyle(const TextStyle& style) = 0;
    // Lays the text out into up to capacity records; the number of glyphs.
    virtual uint32_t Layout(const char16_t* text, size_t length, GlyphRecord* out, uint32_t capacity) = 0;
    virtual void Release() = 0;

protected:
    ~ITextLayout() = default;
};

class ITextEngine
{
public:
    virtual IFontServer* CreateFontServer() = 0;
    virtual IStyleManager* CreateStyleManager() = 0;
    // The cache of glyphs on the owner's pages (options as the engine expects them).
    virtual IGlyphCache* CreateGlyphCache(IGlyphPageOwner* owner, uint32_t maxGlyphs, uint32_t pagesPerSize) = 0;
    virtual ITextLayout* CreateLayout() = 0;

protected:
    ~ITextEngine() = default;
};

inline ITextEngine*& TextEngineSlot()
{
    static ITextEngine* engine = nullptr;
    return engine;
}
inline ITextEngine* GetTextEngine() { return TextEngineSlot(); }
inline ITextEngine* SetTextEngine(ITextEngine* engine)
{
    ITextEngine* previous = TextEngineSlot();
    TextEngineSlot() = engine;
    return previous;
}

} // namespace ZoText

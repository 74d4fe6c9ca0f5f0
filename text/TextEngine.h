#pragma once
// What the renderer core uses of the text engine: the font server with its font files and
// packaged fonts, the style manager with styles by id, the glyph cache whose pages the
// renderer provides (IGlyphPageOwner), and text layout into glyph records. The text engine
// installs its implementation with SetTextEngine; until then the renderer's text system
// does not start.
//
// The web views reach further: fonts (IFont) made and matched by the font server, face
// descriptions, glyph effect programs, and glyph caches that keep their textures in memory
// (IGlyphTexture, CachedGlyph); they share the text library's current font server through
// ITextEngine::GetCurrentFontServer. The text library's allocator is module state
// (GetAllocator, SetAllocator).

#include "Core/AxlKernel/resources/ResourceKey.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "text/fonts/FontDescription.h"
#include "text/layout/TextStyle.h"

#include <cstddef>
#include <cstdint>

namespace Zo::IO {
class IStream;
}

namespace ZoText {

// One laid-out glyph: its box, its texture coordinates on its glyph page, the pen advance
// and the line height. The glyph code says which glyph of the font it is.
struct PageGlyph
{
    float mX, mY, mWidth, mHeight;
    float mU0, mV0, mU1, mV1;
    float mAdvance;
    float mLineHeight;
    uint32_t mGlyph;
    void* mPage;           // the glyph page once the cache holds the glyph
    void* mFont = nullptr; // the text engine's font of the glyph, when its layout made the record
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

// One opened face at one size. The creator holds the first reference.
class IFont
{
public:
    virtual int32_t AddRef() = 0;
    // The new count; at 0 the font ends itself.
    virtual int32_t Release() = 0;
    virtual bool GetDescription(FontDescription& out) = 0;
    virtual bool GetFontMetrics(FontMetrics& out) = 0;
    // False for an unknown glyph.
    virtual bool GetGlyphMetrics(uint16_t glyph, GlyphMetrics& out) = 0;
    // Glyph ids of count code units into out (null: only counted), out advancing by outStride
    // bytes; unmapped units give the default glyph, 0xFFFF or nothing. The number of ids.
    virtual uint32_t GetGlyphIds(const char16_t* text, uint32_t count, uint16_t* out, bool useDefault,
                                 int32_t outStride, bool markMissing) = 0;
    // Whether the font draws character in script (-1 any, 0 none in particular).
    virtual bool HasGlyph(char16_t character, int32_t script) = 0;
    // The pair's offset (x, y); false and (0, 0) without one.
    virtual bool GetKerning(uint16_t first, uint16_t second, float out[2]) = 0;
    virtual float GetSize() = 0;
    // Scalable fonts only.
    virtual bool SetSize(float size, uint32_t unused1, uint32_t unused2) = 0;
    virtual int32_t GetGlyphImageFormat() = 0;
    // The glyph's image into *out, valid until UnlockGlyph or the next LockGlyph; false when
    // it cannot be rendered.
    virtual bool LockGlyph(GlyphImage** out, uint16_t glyph, uint32_t unused, float xOffset, float yOffset) = 0;
    virtual void UnlockGlyph() = 0;

protected:
    ~IFont() = default;
};

// A square texture of a glyph cache, reference counted. Format 8 is 8-bit alpha, 32 and 33
// are 32-bit pixels, 3 DXT3 blocks.
class IGlyphTexture
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual uint32_t Size() const = 0;
    virtual uint32_t Format() const = 0;
    virtual uint32_t Stride() const = 0;
    virtual const uint8_t* Data() const = 0;

protected:
    ~IGlyphTexture() = default;
};

// A cached glyph: its texture and its rectangle there in texture coordinates.
struct CachedGlyph
{
    IGlyphTexture* mTexture = nullptr;
    float mUMin = 0.0f, mVMin = 0.0f, mUMax = 0.0f, mVMax = 0.0f;
};

class IGlyphCache
{
public:
    // Glyph-cache options: default texture size, default format, automatic growth.
    static constexpr uint32_t kOptionTextureSize = 0;
    static constexpr uint32_t kOptionTextureFormat = 1;
    static constexpr uint32_t kOptionAutoGrow = 2;

    // Finds the glyph on its page, rasterising and placing it when missing; fills the
    // record's page and texture coordinates. False when it cannot be placed.
    virtual bool PlaceGlyph(PageGlyph& glyph) = 0;
    virtual void Shutdown() = 0;
    virtual void Release() = 0;

    virtual void SetOption(uint32_t /*option*/, int32_t /*value*/) {}
    // The glyph of (font, glyph) when cached.
    virtual bool GetGlyph(uintptr_t /*fontId*/, uint16_t /*glyph*/, CachedGlyph& /*out*/) { return false; }
    // Places a glyph image (format 1, 8 or 32 bits per pixel) and caches it; false when it
    // fits nowhere.
    virtual bool AddGlyph(uintptr_t /*fontId*/, uint16_t /*glyph*/, const void* /*pixels*/, uint32_t /*width*/,
                          uint32_t /*height*/, uint32_t /*stride*/, uint32_t /*format*/, CachedGlyph& /*out*/)
    {
        return false;
    }
    virtual IGlyphTexture* GetTexture(uint32_t /*index*/) { return nullptr; }
    // Ends the writing of a texture before it is drawn.
    virtual bool EndUpdate(IGlyphTexture* /*texture*/) { return false; }

protected:
    ~IGlyphCache() = default;
};

class IFontServer
{
public:
    // Registers the faces of a font file (kind 0: from its extension); the number of faces
    // registered, 0 when it cannot be read.
    virtual uint32_t AddFontFile(const char16_t* path, int32_t kind) = 0;
    // Adds a font from the resource packages; false when the record cannot be read.
    virtual bool AddFontResource(const Zo::ResourceKey& key) = 0;
    virtual void SetGlyphCache(IGlyphCache* cache) = 0;
    // Empties the server (faces and effects).
    virtual void Shutdown() = 0;
    virtual void Release() = 0;

    // A new unopened font of kind (1 bitmap, 2 outline, 4 polygon) holding one reference;
    // null for another kind.
    virtual IFont* CreateFont(int32_t /*kind*/) { return nullptr; }
    // The best font for request (null: the server's default) that draws character in script
    // (0xFFFF, -1: any); the caller holds one reference. out (capacity entries) receives the
    // fitting fonts when given; keep lets the server reuse the font.
    virtual IFont* GetFont(const TextStyle* /*request*/, IFont** /*out*/, uint32_t /*capacity*/, char16_t /*character*/,
                           int32_t /*script*/, bool /*keep*/)
    {
        return nullptr;
    }
    // Copies up to capacity face descriptions; the number of faces.
    virtual uint32_t EnumerateFaces(FontDescription* /*out*/, uint32_t /*capacity*/) { return 0; }
    // Faces registered from a stream of kind (0: from its name), a folder's files, an alias.
    virtual uint32_t AddFontStream(Zo::IO::IStream* /*stream*/, int32_t /*kind*/) { return 0; }
    virtual uint32_t AddFontDirectory(const char16_t* /*folder*/, const char16_t* /*patterns*/) { return 0; }
    virtual bool AddFamilyAlias(const char16_t* /*alias*/, const char16_t* /*family*/) { return false; }
    // A glyph effect program (count 32-bit words) under id, replacing one of that id.
    virtual void AddEffect(uint32_t /*id*/, const uint32_t* /*words*/, uint32_t /*count*/) {}
    virtual void RemoveEffect(uint32_t /*id*/) {}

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
    virtual uint32_t Layout(const char16_t* text, size_t length, PageGlyph* out, uint32_t capacity) = 0;
    virtual void Release() = 0;

protected:
    ~ITextLayout() = default;
};

// Opens a resource record's bytes as a stream (the caller gets one reference), null when the
// record cannot be read; the program gives the engine one where it has the resource database.
using ResourceStreamOpener = Zo::IO::IStream* (*)(const Zo::ResourceKey& key);

class ITextEngine
{
public:
    virtual IFontServer* CreateFontServer() = 0;
    virtual IStyleManager* CreateStyleManager() = 0;
    // The cache of glyphs on the owner's pages (options as the engine expects them).
    virtual IGlyphCache* CreateGlyphCache(IGlyphPageOwner* owner, uint32_t maxGlyphs, uint32_t pagesPerSize) = 0;
    virtual ITextLayout* CreateLayout() = 0;
    // A glyph cache keeping its textures in memory, over allocator; null when the engine
    // offers none.
    virtual IGlyphCache* CreateMemoryGlyphCache(Zo::ICoreAllocator* /*allocator*/) { return nullptr; }
    // The server made by CreateFontServer that is the text library's current one; null when
    // none is. The caller holds no reference.
    virtual IFontServer* GetCurrentFontServer() { return nullptr; }
    // Where the font servers' AddFontResource reads records from.
    virtual void SetResourceStreamOpener(ResourceStreamOpener /*opener*/) {}
    // Whether outline glyphs get images (a glyph rasteriser is installed); without one they
    // have metrics only.
    virtual bool HasGlyphRasteriser() { return false; }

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

// The text library's allocator: the one set, else the default core allocator.
inline Zo::ICoreAllocator*& TextAllocatorSlot()
{
    static Zo::ICoreAllocator* allocator = nullptr;
    return allocator;
}
inline Zo::ICoreAllocator* GetAllocator()
{
    return TextAllocatorSlot() ? TextAllocatorSlot() : Zo::GetDefaultCoreAllocator();
}
inline void SetAllocator(Zo::ICoreAllocator* allocator) { TextAllocatorSlot() = allocator; }

} // namespace ZoText

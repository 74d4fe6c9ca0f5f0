/*
 * Stands in for the text library's engine so that tests can check which calls web text code makes,
 * in which order and with which arguments. The engine owns a single log and passes it by reference
 * to its font server and glyph cache, and the server passes it on to the fonts it makes, so lines
 * from different objects appear in true call order. Reference counts and releases are only
 * counted: the objects live until the engine is destroyed, and a test can still read them after
 * the code under test has let go. InstalledTextEngine puts the engine in place and takes it out
 * again.
 */
#pragma once
// A recording text engine for the web text tests: a font server whose fonts, faces, effects
// and calls the test sets and reads, fonts with scripted counts and answers, and an
// in-memory glyph cache that places glyphs in a row on one texture. Every call is logged as
// a line ("CreateFont(2)", "GetFont(12,65,-1,1)", "AddEffect(id,22)", ...).

#include "text/TextEngine.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace WebTextTest {

struct Log
{
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    // Compares whole lines, so "GetFont(12,65" does not find "GetFont(12,65,-1,1)".
    bool Has(const std::string& line) const
    {
        for (const std::string& l : lines)
            if (l == line)
                return true;
        return false;
    }
};

class FakeFont final : public ZoText::IFont
{
public:
    // The starting count is chosen by the test, so that Release can be watched reaching zero or
    // stopping short of it.
    FakeFont(Log& log, int32_t references) : mLog(log), mCount(references) {}

    int32_t AddRef() override
    {
        mLog.Add("Font.AddRef");
        return ++mCount;
    }
    // Counts down but never frees: the test owns the object and reads its count.
    int32_t Release() override
    {
        mLog.Add("Font.Release");
        return --mCount;
    }
    bool GetDescription(ZoText::FontDescription& out) override
    {
        out = mDescription;
        return true;
    }
    bool GetFontMetrics(ZoText::FontMetrics& out) override
    {
        out = mMetrics;
        return true;
    }
    bool GetGlyphMetrics(uint16_t glyph, ZoText::GlyphMetrics& out) override
    {
        mLog.Add("Font.GetGlyphMetrics(" + std::to_string(glyph) + ")");
        // The first and last values vary with the glyph so that mixed-up glyphs show: glyph 165
        // gives 165 % 7 = 4, hence 5 and 6. Glyphs that differ by a multiple of 7 get equal
        // metrics.
        out = {float(glyph % 7) + 1.0f, 9.0f, 0.0f, 8.0f, float(glyph % 7) + 2.0f};
        return true;
    }
    // The glyph id is the character plus 100, so 'A' (65) becomes 165. The stride counts bytes,
    // not elements, which lets ids be written into a field of a larger struct. With a null out
    // nothing is written, but the count is still returned.
    uint32_t GetGlyphIds(const char16_t* text, uint32_t count, uint16_t* out, bool, int32_t stride, bool) override
    {
        for (uint32_t i = 0; i < count; ++i)
            if (out)
                *reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(out) + ptrdiff_t(i) * stride) =
                    uint16_t(text[i] + 100);
        return count;
    }
    bool HasGlyph(char16_t character, int32_t script) override
    {
        mLog.Add("Font.HasGlyph(" + std::to_string(int(character)) + "," + std::to_string(script) + ")");
        return true;
    }
    bool GetKerning(uint16_t, uint16_t, float out[2]) override
    {
        // Zeros are written even though the answer is false, so a caller that ignores the result
        // still reads no kerning.
        out[0] = out[1] = 0.0f;
        return false;
    }
    float GetSize() override { return mSize; }
    bool SetSize(float size, uint32_t a, uint32_t b) override
    {
        // The size is logged in tenths and cut to a whole number: 12.5 appears as 125.
        mLog.Add("Font.SetSize(" + std::to_string(int(size * 10)) + "," + std::to_string(a) + "," + std::to_string(b) + ")");
        mSize = size;
        return true;
    }
    int32_t GetGlyphImageFormat() override { return 8; }
    // With mRenders off the call fails before it touches out or the lock count. The font has one
    // image buffer, so a second lock overwrites the pixels of the first.
    bool LockGlyph(ZoText::GlyphImage** out, uint16_t glyph, uint32_t, float, float) override
    {
        if (!mRenders)
            return false;
        // Every byte of the 3 × 4 image is the low byte of the glyph id, so the pixels tell which
        // glyph was copied: glyph 165 fills it with 0xA5. An id such as 256 gives zeros, which
        // look like an empty texture.
        mImageBytes.assign(size_t(3 * 4), uint8_t(glyph & 0xFF));
        mImage.mWidth = 3;
        mImage.mHeight = 4;
        mImage.mStride = 3;
        mImage.mFormat = 8;
        mImage.mPixels = mImageBytes.data();
        *out = &mImage;
        ++mLocked;
        return true;
    }
    void UnlockGlyph() override { --mLocked; }

    Log& mLog;
    int32_t mCount;
    float mSize = 12.0f;
    bool mRenders = true;
    // Locks minus unlocks; zero again once each successful LockGlyph has had its UnlockGlyph.
    int32_t mLocked = 0;
    ZoText::FontDescription mDescription;
    ZoText::FontMetrics mMetrics;
    ZoText::GlyphImage mImage;
    std::vector<uint8_t> mImageBytes;
};

// A square, zero-filled texture with one byte per pixel, so the stride equals the size. It is a
// member of the cache's array, which is why Release must not free it.
class FakeGlyphTexture final : public ZoText::IGlyphTexture
{
public:
    explicit FakeGlyphTexture(uint32_t size) : mSize(size), mPixels(size_t(size) * size) {}
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    uint32_t Size() const override { return mSize; }
    uint32_t Format() const override { return 8; }
    uint32_t Stride() const override { return mSize; }
    const uint8_t* Data() const override { return mPixels.data(); }

    uint32_t mSize;
    std::vector<uint8_t> mPixels;
    int32_t mCount = 1;
};

// Glyphs go in one row of the first texture, 4 pixels apart; a second texture exists for
// lookups by index.
class FakeGlyphCache final : public ZoText::IGlyphCache
{
public:
    explicit FakeGlyphCache(Log& log) : mLog(log), mTextures{FakeGlyphTexture(64), FakeGlyphTexture(64)} {}

    bool PlaceGlyph(ZoText::PageGlyph&) override { return false; }
    void Shutdown() override { mLog.Add("Cache.Shutdown"); }
    void Release() override
    {
        mLog.Add("Cache.Release");
        ++mReleased;
    }
    void SetOption(uint32_t option, int32_t value) override
    {
        mLog.Add("Cache.SetOption(" + std::to_string(option) + "," + std::to_string(value) + ")");
    }
    // Lookups are not logged, and a miss leaves out as it was.
    bool GetGlyph(uintptr_t font, uint16_t glyph, ZoText::CachedGlyph& out) override
    {
        auto it = mGlyphs.find({font, glyph});
        if (it == mGlyphs.end())
            return false;
        out = it->second;
        return true;
    }
    // Copies the glyph into the row and remembers its place for GetGlyph. The call is logged
    // before the checks, so refused glyphs show up too. Adding the same font and glyph again takes
    // a new place and replaces the remembered one.
    bool AddGlyph(uintptr_t font, uint16_t glyph, const void* pixels, uint32_t width, uint32_t height, uint32_t stride,
                  uint32_t format, ZoText::CachedGlyph& out) override
    {
        mLog.Add("Cache.AddGlyph(" + std::to_string(glyph) + "," + std::to_string(width) + "x" + std::to_string(height) +
                 "," + std::to_string(format) + ")");
        // Both textures share mX, so switching to the second one goes on at the current column
        // rather than at 0.
        FakeGlyphTexture& texture = mTextures[mUseSecond ? 1 : 0];
        // The row never wraps. Glyphs 3 wide start at 0, 4, 8 and so on up to 60, so 16 fit in 64
        // pixels and the 17th is refused.
        if (mFull || format != 8 || mX + width > texture.mSize || height > texture.mSize)
            return false;
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(&texture.mPixels[size_t(y) * texture.mSize + mX], static_cast<const uint8_t*>(pixels) + y * stride,
                        width);
        // Coordinates are fractions of the texture: a first 3 × 4 glyph spans 0 to 3/64 across and
        // 0 to 4/64 down, and the next one starts at 4/64.
        const float size = float(texture.mSize);
        out = {&texture, float(mX) / size, 0.0f, float(mX + width) / size, float(height) / size};
        mGlyphs[{font, glyph}] = out;
        mX += width + 1;
        return true;
    }
    ZoText::IGlyphTexture* GetTexture(uint32_t index) override { return index < 2 ? &mTextures[index] : nullptr; }
    bool EndUpdate(ZoText::IGlyphTexture* texture) override
    {
        // Textures are told apart by address. A pointer that is neither of the two is logged as
        // "?" but still answers true; only null answers false.
        mLog.Add(texture == &mTextures[0] ? "Cache.EndUpdate(0)" : texture == &mTextures[1] ? "Cache.EndUpdate(1)"
                                                                                             : "Cache.EndUpdate(?)");
        return texture != nullptr;
    }

    Log& mLog;
    FakeGlyphTexture mTextures[2];
    std::map<std::pair<uintptr_t, uint16_t>, ZoText::CachedGlyph> mGlyphs;
    uint32_t mX = 0;
    bool mFull = false;
    bool mUseSecond = false;
    int mReleased = 0;
};

class FakeFontServer final : public ZoText::IFontServer
{
public:
    explicit FakeFontServer(Log& log) : mLog(log) {}
    // Fonts are deleted whatever their count says, so pointers to them end with the server.
    ~FakeFontServer()
    {
        for (FakeFont* font : mFonts)
            delete font;
    }

    uint32_t AddFontFile(const char16_t*, int32_t) override { return 0; }
    bool AddFontResource(const Zo::ResourceKey&) override { return false; }
    void SetGlyphCache(ZoText::IGlyphCache* cache) override
    {
        mLog.Add(cache ? "Server.SetGlyphCache" : "Server.SetGlyphCache(null)");
        mCache = cache;
    }
    void Shutdown() override { mLog.Add("Server.Shutdown"); }
    void Release() override
    {
        mLog.Add("Server.Release");
        ++mReleased;
    }
    // Kinds other than 1, 2 and 4 get null, which lets a test see how a failed creation is
    // handled. mNoFonts has no effect here.
    ZoText::IFont* CreateFont(int32_t kind) override
    {
        mLog.Add("CreateFont(" + std::to_string(kind) + ")");
        return kind == 1 || kind == 2 || kind == 4 ? NewFont() : nullptr;
    }
    // Makes a new font on each call, even for an equal request, so mFonts shows how many were
    // handed out. The out array is only noted in the log as ",out" and is never filled.
    ZoText::IFont* GetFont(const ZoText::TextStyle* request, ZoText::IFont** out, uint32_t capacity,
                           char16_t character, int32_t script, bool keep) override
    {
        mLog.Add("GetFont(" + std::to_string(capacity) + "," + std::to_string(int(character)) + "," +
                 std::to_string(script) + "," + std::to_string(int(keep)) + (out ? ",out)" : ")"));
        // Kept by value for the test to inspect; a null request leaves the previous one in place.
        if (request)
            mLastRequest = *request;
        return mNoFonts ? nullptr : NewFont();
    }
    // Returns the full number of faces even if fewer fit, so a caller can ask with a null out
    // first and then size its array.
    uint32_t EnumerateFaces(ZoText::FontDescription* out, uint32_t capacity) override
    {
        mLog.Add("EnumerateFaces(" + std::to_string(capacity) + ")");
        for (uint32_t i = 0; out && i < capacity && i < mFaces.size(); ++i)
            out[i] = mFaces[i];
        return uint32_t(mFaces.size());
    }
    uint32_t AddFontStream(Zo::IO::IStream* stream, int32_t kind) override
    {
        mLog.Add(std::string("AddFontStream(") + (stream ? "stream," : "null,") + std::to_string(kind) + ")");
        return stream ? 1 : 0;
    }
    uint32_t AddFontDirectory(const char16_t*, const char16_t*) override { return 0; }
    bool AddFamilyAlias(const char16_t*, const char16_t*) override { return false; }
    // The words are copied, so the caller's array may go away afterwards. A second call with the
    // same id replaces the first.
    void AddEffect(uint32_t id, const uint32_t* words, uint32_t count) override
    {
        mLog.Add("AddEffect(" + std::to_string(id) + "," + std::to_string(count) + ")");
        mEffects[id].assign(words, words + count);
    }
    void RemoveEffect(uint32_t id) override
    {
        mLog.Add("RemoveEffect(" + std::to_string(id) + ")");
        mEffects.erase(id);
    }

    // Reads mFontReferences now, so a test has to set it before the font is made.
    FakeFont* NewFont()
    {
        mFonts.push_back(new FakeFont(mLog, mFontReferences));
        return mFonts.back();
    }

    Log& mLog;
    std::vector<FakeFont*> mFonts;
    int32_t mFontReferences = 1; // the count a new font starts with
    bool mNoFonts = false;
    std::vector<ZoText::FontDescription> mFaces;
    std::map<uint32_t, std::vector<uint32_t>> mEffects;
    ZoText::TextStyle mLastRequest;
    ZoText::IGlyphCache* mCache = nullptr;
    int mReleased = 0;
};

// The engine: it hands out one font server and one glyph cache, kept by the test.
class FakeTextEngine final : public ZoText::ITextEngine
{
public:
    FakeTextEngine() : mServer(mLog), mCache(mLog) {}

    // Hands out the same server each time and does not make it the current one; a test that needs
    // that sets mCurrent.
    ZoText::IFontServer* CreateFontServer() override
    {
        mLog.Add("Engine.CreateFontServer");
        return &mServer;
    }
    ZoText::IStyleManager* CreateStyleManager() override { return nullptr; }
    ZoText::IGlyphCache* CreateGlyphCache(ZoText::IGlyphPageOwner*, uint32_t, uint32_t) override { return nullptr; }
    ZoText::ITextLayout* CreateLayout() override { return nullptr; }
    ZoText::IGlyphCache* CreateMemoryGlyphCache(Zo::ICoreAllocator* allocator) override
    {
        mLog.Add("Engine.CreateMemoryGlyphCache");
        mCacheAllocator = allocator;
        return &mCache;
    }
    ZoText::IFontServer* GetCurrentFontServer() override { return mCurrent; }

    // Must stay the first member: the server and the cache keep references to it, so it has to be
    // built before them and destroyed after them.
    Log mLog;
    FakeFontServer mServer;
    FakeGlyphCache mCache;
    Zo::ICoreAllocator* mCacheAllocator = nullptr;
    ZoText::IFontServer* mCurrent = nullptr; // the text library's current server, as the test sets it
};

// Installs a fake text engine for a test's life and puts the text library back after it.
struct InstalledTextEngine
{
    FakeTextEngine engine;
    // Declared after engine because its initializer installs that object and keeps the one it
    // displaced.
    ZoText::ITextEngine* previous = ZoText::SetTextEngine(&engine);
    // Runs before the engine member is destroyed, so the library has its previous engine back
    // before this one is gone.
    ~InstalledTextEngine()
    {
        ZoText::SetAllocator(nullptr);
        ZoText::SetTextEngine(previous);
    }
};

} // namespace WebTextTest

#pragma once
// The web engine as the game's web views reach it: an engine object that makes views, each
// view with a 32-bit pixel surface, transport handlers per URL scheme that fetch documents,
// a file system, a notification sink, script values, header maps and string objects.
//
// The engine comes from a shared library next to the client ("libZoWebKit.so") whose one
// entry symbol, kWebEngineEntrySymbol, takes no arguments and returns the engine or null.
// Everything runs on the main thread; an engine call may call back into the game (transport,
// file system, notifications) before it returns.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ZoWebKit {

inline constexpr const char* kWebEngineLibraryName = "libZoWebKit.so";
inline constexpr const char* kWebEngineEntrySymbol = "ZoWebKitCreateEngine";

class IWebEngine;
class IWebEngineView;
struct WebTransportJob;

// A string the engine owns (16-bit text).
struct WebString
{
    std::u16string text;
};

// A script value: undefined, number, string, bool or array of values. An array holds its own
// elements (IWebEngine::MakeArray copies them in).
enum class WebJSType : uint32_t { kUndefined = 0, kNumber = 1, kString = 2, kBool = 3, kArray = 4 };

struct WebJSValue
{
    WebJSType type = WebJSType::kUndefined;
    double number = 0.0;
    bool boolean = false;
    WebString string;
    std::vector<WebJSValue> elements; // kArray
};

// Request or response headers: names compare without regard to ASCII case; order is kept.
class WebHeaderMap
{
public:
    // Replaces the value of name, or appends it.
    void Set(const std::string& name, const std::string& value);
    // The value, or null when absent.
    const std::string* Get(const std::string& name) const;
    // False when absent.
    bool Remove(const std::string& name);
    void Clear() { mEntries.clear(); }
    const std::vector<std::pair<std::string, std::string>>& Entries() const { return mEntries; }
    // "Name: value\r\n" per header into buffer (NUL-terminated); the length written, or -1
    // (buffer untouched beyond its first byte) when capacity is too small.
    int32_t Write(char* buffer, size_t capacity) const;
    // Reads header lines ("Name: value", CR LF or LF ended; a status line "HTTP/..." first is
    // skipped; continuation lines starting with a space or tab extend the last value; a blank
    // line ends the block; a name given twice joins its values with ", "). Lines without a
    // colon or whose name is not a token are refused: false, and the map keeps what it had.
    bool Parse(const char* text, size_t length);

private:
    std::vector<std::pair<std::string, std::string>> mEntries;
};

// What the engine asks of the transport that carries a job.
class IWebTransportJobSink
{
public:
    virtual ~IWebTransportJobSink() = default;
    // The response headers in the job are complete.
    virtual void HeadersReady(WebTransportJob& job) = 0;
    // Body bytes arrive.
    virtual void Data(WebTransportJob& job, const void* bytes, size_t length) = 0;
    // The transfer failed: text is the reason, kind 1 time-out, 2 certificate, 0 another
    // network failure, 3 other.
    virtual void Error(WebTransportJob& job, const std::string& text, int32_t kind) = 0;
    // The response announces its body length / a location / a redirect to an absolute address.
    virtual void Length(WebTransportJob&, int64_t) {}
    virtual void Location(WebTransportJob&, const std::string&) {}
    virtual void Redirect(WebTransportJob&, const std::string&) {}
};

enum class WebMethod : int32_t { kGet = 1, kPost = 2, kOtherWithBody = 3, kOtherWithoutBody = 4 };

// One fetch of one address.
struct WebTransportJob
{
    WebString uri;
    WebHeaderMap requestHeaders;
    WebHeaderMap responseHeaders;
    int32_t status = 0;
    WebMethod method = WebMethod::kGet;
    std::string postBody;
    double deadline = 0.0; // engine seconds
    IWebTransportJobSink* sink = nullptr;
    bool pooled = false;
    void* handlerData = nullptr;
};

// Result of one transfer step.
enum class WebTransferState : int32_t { kContinue = 0, kDone = 1, kFailed = 2 };

// Fetches documents of one or more URL schemes.
class IWebTransportHandler
{
public:
    virtual ~IWebTransportHandler() = default;
    virtual bool Init(WebTransportJob& job) = 0;
    virtual bool Connect(WebTransportJob& job) = 0;
    virtual WebTransferState Transfer(WebTransportJob& job) = 0;
    virtual void Shutdown(WebTransportJob& job) = 0;
};

// Files of the engine (documents, cookies, caches, temporary files); paths are UTF-8. A file
// object is the file system's own; the engine only passes it back. Every operation a file
// system does not offer fails.
struct WebFile;

class IWebFileSystem
{
public:
    virtual ~IWebFileSystem() = default;
    virtual WebFile* CreateFileObject() { return nullptr; }
    // -1 for null.
    virtual int32_t DestroyFileObject(WebFile* file) { return file ? 0 : -1; }
    // flags: 1 read, 2 write (a write open creates or empties the file).
    virtual bool OpenFile(WebFile*, const char* /*path*/, int32_t /*flags*/) { return false; }
    // A new empty file "ZoTemp<number>.tmp" in folder, open for reading and writing; its path
    // goes to pathOut. Null on failure.
    virtual WebFile* OpenTempFile(const char* /*folder*/, char* /*pathOut*/, size_t /*capacity*/) { return nullptr; }
    virtual void CloseFile(WebFile*) {}
    // Bytes read, or -1.
    virtual int64_t ReadFile(WebFile*, void*, size_t) { return -1; }
    virtual bool WriteFile(WebFile*, const void*, uint64_t) { return false; }
    virtual bool GetFileSize(const char* /*path*/, uint64_t& /*size*/) { return false; }
    virtual uint64_t GetFileSize(WebFile*) { return 0; }
    virtual int64_t GetFilePosition(WebFile*) { return -1; }
    virtual bool FileExists(const char*) { return false; }
    virtual bool DirectoryExists(const char*) { return false; }
    virtual bool RemoveFile(const char*) { return false; }
    virtual bool RemoveDirectory(const char*) { return false; }
    // Seconds since 1970.
    virtual bool GetModificationTime(const char*, int64_t&) { return false; }
    virtual bool CreateDirectory(const char*) { return false; }
    virtual bool GetDocumentsFolder(char* buffer, size_t capacity)
    {
        if (buffer && capacity)
            buffer[0] = '\0';
        return false;
    }

    // The whole file; false when it cannot be read.
    bool ReadWholeFile(const char* path, std::string& data)
    {
        WebFile* file = CreateFileObject();
        if (file == nullptr)
            return false;
        bool ok = OpenFile(file, path, 1);
        data.clear();
        char block[16384];
        for (int64_t n = 0; ok && (n = ReadFile(file, block, sizeof block)) != 0;)
        {
            if (n < 0)
                ok = false;
            else
                data.append(block, size_t(n));
        }
        CloseFile(file);
        DestroyFileObject(file);
        return ok;
    }
};

// What the engine tells the game about a view.
class IWebViewNotification
{
public:
    virtual ~IWebViewNotification() = default;
    // The rectangle (x, y, width, height) of the page image changed; kind 2 is new content, other
    // kinds only ask the game to keep its rectangle inside the page.
    virtual void ImageUpdated(IWebEngineView& view, int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind) = 0;
    virtual void LoadState(IWebEngineView& view, int32_t state) = 0;
    // A view is about to load a page (before its request is made): false keeps the page from
    // loading.
    virtual bool FirstNotification(IWebEngineView&) { return true; }
    // A navigation starts; the job's request headers may still be changed. True when the game
    // took the navigation up (the engine keeps the answer).
    virtual bool Navigation(IWebEngineView& view, WebTransportJob& job) = 0;
    // The request's headers are about to be sent (after the navigation notice); they may still
    // be changed. True when the game changed them.
    virtual bool RequestHeaders(IWebEngineView&, WebTransportJob&) { return false; }
    // The page calls a bound name.
    virtual void ScriptCall(IWebEngineView& view, const std::string& name, const std::vector<WebJSValue>& arguments,
                            WebJSValue& result) = 0;
};

// The engine's memory, as it offers it to others.
class IWebEngineAllocator
{
public:
    virtual ~IWebEngineAllocator() = default;
    virtual void* Allocate(size_t size, uint32_t flags, const char* name) = 0;
    virtual void Free(void* pointer, size_t size) = 0;
};

// The program's memory, as the engine may use it.
class IWebAllocator
{
public:
    virtual ~IWebAllocator() = default;
    virtual void* Allocate(size_t size, uint32_t flags) = 0;
    virtual void* AllocateAligned(size_t size, size_t alignment, size_t alignmentOffset, uint32_t flags) = 0;
    virtual void Free(void* pointer) = 0;
    virtual void* Reallocate(void* pointer, size_t size, uint32_t flags) = 0;
};

class IWebEngineSurface
{
public:
    virtual ~IWebEngineSurface() = default;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual int32_t Stride() const = 0; // bytes per row
    virtual uint8_t* Pixels() = 0;      // 32-bit pixels, rows top to bottom
};

// Parameters of a new view.
struct WebViewParameters
{
    int32_t width = 0;
    int32_t height = 0;
    bool transparent = false;
};

// Input records sent to a view; modifier bits 0, 1, 2 and 4 each as a flag.
struct WebModifiers
{
    bool shift = false, control = false, alt = false, command = false;
};
struct WebKeyEvent
{
    uint32_t code = 0;
    bool isCharacter = false;
    bool down = false;
    WebModifiers modifiers;
};
struct WebMouseMoveEvent
{
    int32_t x = 0, y = 0, dx = 0, dy = 0;
    WebModifiers modifiers;
};
struct WebMouseButtonEvent
{
    int32_t button = 0; // 0 left, 1 middle, 2 right
    bool down = false;
    int32_t x = 0, y = 0;
    WebModifiers modifiers;
};
struct WebWheelEvent
{
    int32_t delta = 0;
    float lines = 0.0f;
    int32_t x = 0, y = 0;
    WebModifiers modifiers;
};

class IWebEngineView
{
public:
    virtual ~IWebEngineView() = default;
    virtual bool Init(const WebViewParameters& parameters) = 0;
    // True when the page image changed since the last tick.
    virtual bool Tick() = 0;
    virtual bool LoadURL(const char* url) = 0;
    virtual void Stop() = 0;
    virtual void BeforeLoad() = 0;
    virtual bool Key(const WebKeyEvent& event) = 0;
    virtual bool MouseMove(const WebMouseMoveEvent& event) = 0;
    virtual bool MouseButton(const WebMouseButtonEvent& event) = 0;
    virtual bool Wheel(const WebWheelEvent& event) = 0;
    // Runs script; result (may be null) receives its value. False when it fails.
    virtual bool Evaluate(const char16_t* text, size_t length, WebJSValue* result) = 0;
    virtual bool Evaluate(const char* text, size_t length, WebJSValue* result) = 0;
    virtual void SetClientText(const char* text) = 0;
    virtual bool BindScriptName(const char* name) = 0;
    virtual bool UnbindScriptName(const char* name) = 0;
    // The navigation record's address string.
    virtual WebString& NavigationURL() = 0;
    virtual IWebEngineSurface& Surface() = 0;
    virtual void Resize(int32_t width, int32_t height) = 0;
};

// Text services the engine asks of the program's text library: fonts and text styles,
// glyph images in cached textures, character properties, the four text-boundary iterators
// and text-effect ids. Positions count 16-bit code units.
struct WebTextIterator;

// A face the font server knows.
struct WebFontDescription
{
    char16_t family[32] = {};
    float size = 0.0f;
    int32_t style = 0; // 0 normal, 1 oblique, 2 italic
    float weight = 400.0f;
    float stretch = 1.0f;
    bool fixedPitch = false, smallCaps = false, smooth = false;
    uint32_t effect = 0;
    float effectParam1 = 1.0f, effectParam2 = 1.0f;
    uint32_t effectColour1 = 0, effectColour2 = 0, effectColour3 = 0;
};

// Metrics of a font, in pixels.
struct WebFontMetrics
{
    float size = 0.0f;
    bool fixedPitch = false;
    float maxHorizontalAdvance = 0.0f, maxVerticalAdvance = 0.0f;
    float ascent = 0.0f, descent = 0.0f, leading = 0.0f, baseline = 0.0f, lineHeight = 0.0f;
    float xHeight = 0.0f, capsHeight = 0.0f;
    float underlinePosition = 0.0f, underlineThickness = 0.0f;
    float lineThroughPosition = 0.0f, lineThroughThickness = 0.0f;
    float overlinePosition = 0.0f, overlineThickness = 0.0f;
};

struct WebGlyphMetrics
{
    float width = 0.0f, height = 0.0f, bearingX = 0.0f, bearingY = 0.0f, advance = 0.0f;
};

// A texture of glyph images. Destroy ends this object only; AddRef and Release count uses of
// the texture itself, which the glyph cache owns.
class IWebTextureInfo
{
public:
    virtual void Destroy() = 0;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual uint32_t Size() const = 0;   // width = height in pixels
    virtual uint32_t Format() const = 0; // 8 alpha, 32 and 33 32-bit pixels, 3 DXT3 blocks
    virtual uint32_t Stride() const = 0;
    virtual const uint8_t* Data() const = 0;

protected:
    ~IWebTextureInfo() = default;
};

// A glyph image in a texture: the texture's info object (the engine's to destroy) and the
// image's rectangle there in texture coordinates.
struct WebCachedGlyph
{
    IWebTextureInfo* texture = nullptr;
    float uMin = 0.0f, vMin = 0.0f, uMax = 0.0f, vMax = 0.0f;
};

// A font, reference counted; the maker's reference is the first.
class IWebFont
{
public:
    virtual bool GetDescription(WebFontDescription& out) = 0;
    virtual int32_t AddRef() = 0;
    // The new count; the font object ends at 0.
    virtual int32_t Release() = 0;
    virtual bool GetMetrics(WebFontMetrics& out) = 0;
    virtual bool GetGlyphMetrics(uint16_t glyph, WebGlyphMetrics& out) = 0;
    // Glyph ids of count code units into out (null: counted only), advancing outStride bytes.
    virtual uint32_t GetGlyphIds(const char16_t* text, uint32_t count, uint16_t* out, bool useDefault,
                                 int32_t outStride, bool markMissing) = 0;
    // Script codes 0-53; any other asks for any script.
    virtual bool HasGlyph(char16_t character, int32_t script) = 0;
    virtual float Size() = 0;
    virtual bool GetKerning(uint16_t first, uint16_t second, float out[2]) = 0;
    virtual int32_t GlyphImageFormat() = 0;
    // Renders the glyph into the glyph cache; out receives its texture and rectangle. On
    // failure false, with out's u range cleared.
    virtual bool RenderGlyph(uint16_t glyph, WebCachedGlyph& out) = 0;

protected:
    ~IWebFont() = default;
};

// A font request the engine fills before asking for a font.
class IWebFontStyle
{
public:
    static constexpr uint32_t kFamilyCount = 8;
    static constexpr uint32_t kFamilyLength = 32;

    // Family slot index (kFamilyLength units, NUL-terminated); null past the last slot.
    virtual char16_t* Family(uint32_t index) = 0;
    virtual void SetSize(float size) = 0;
    // 1 oblique, 2 italic; anything else normal.
    virtual void SetStyle(int32_t style) = 0;
    virtual void SetWeight(float weight) = 0;
    // On only for the value 1.
    virtual void SetSmallCaps(int32_t value) = 0;
    virtual void SetFixedPitch(int32_t value) = 0;
    virtual void Destroy() = 0;

protected:
    ~IWebFontStyle() = default;
};

// The glyph textures the engine draws its text from.
class IWebGlyphCache
{
public:
    virtual ~IWebGlyphCache() = default;
    // A new info object for texture index, or null.
    virtual IWebTextureInfo* GlyphTexture(uint32_t index) = 0;
    // The cached glyph of font; its texture goes into out's info object (a new one when out
    // has none). False when not cached.
    virtual bool FindGlyph(IWebFont* font, uint16_t glyph, WebCachedGlyph& out) = 0;
    // Places an image (format 1, 8 or 32 bits per pixel) as that glyph, as FindGlyph fills out.
    virtual bool AddGlyph(IWebFont* font, uint16_t glyph, const void* pixels, uint32_t width, uint32_t height,
                          uint32_t stride, uint32_t format, WebCachedGlyph& out) = 0;
    // The texture's writing ends before it is drawn.
    virtual bool EndUpdate(IWebTextureInfo* texture) = 0;
};

struct WebTextEffectDescription
{
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t sizeStep = 0;
    uint32_t firstColour = 0;
    uint32_t secondColour = 0;
};

class IWebFontServer
{
public:
    virtual ~IWebFontServer() = default;
    // A new font of kind (1 bitmap, 2 outline, 4 polygon; any other asks for none), or null.
    virtual IWebFont* CreateFont(int32_t kind) = 0;
    // The best font for style drawing character (0xFFFF: any) in script (0-53; any other
    // value: any script), or null. The effect is not part of the request.
    virtual IWebFont* GetFont(IWebFontStyle* style, uint32_t capacity, const WebTextEffectDescription* effect,
                              char16_t character, int32_t script, bool keep) = 0;
    // Copies up to count face descriptions into out and returns the number of faces; count 0
    // only asks for that number.
    virtual uint32_t FontDescriptions(WebFontDescription* out, uint32_t count) = 0;
    virtual uint32_t AddFontDirectory(const char16_t* folder, const char16_t* patterns) = 0;
    virtual bool AddFamilyAlias(const char16_t* alias, const char16_t* family) = 0;
    // Faces read from a font file's bytes (copied); kind as CreateFont, 0 from the data.
    virtual uint32_t AddFontData(const void* bytes, size_t length, int32_t kind) = 0;
    // A style's family slots and their length in units.
    virtual uint32_t FamilyCount() const = 0;
    virtual uint32_t FamilyLength() const = 0;
    // A new default style, or null.
    virtual IWebFontStyle* CreateFontStyle() = 0;
    // The combining class of a mark (0 outside U+0300-U+2FFF); the mirrored character (c when
    // none); the general category (1-29, else 0); the bidi class (1-18, else 0).
    virtual uint32_t MarkClass(char16_t c) = 0;
    virtual char16_t MapCharacter(char16_t c) = 0;
    virtual uint32_t Category(char16_t c) = 0;
    virtual uint32_t DirectionClass(char16_t c) = 0;
    // Kind 1 characters, 2 words, 3 line-break opportunities, 4 sentences: one iterator per kind,
    // which a new start re-initialises at 0 over the new text (which stays the engine's). Null
    // for another kind.
    virtual WebTextIterator* StartIterator(int32_t kind, const char16_t* text, uint32_t length) = 0;
    virtual int32_t IteratorFirst(WebTextIterator* it) = 0;
    // The next boundary; -1 when the iterator stands at its end and did not move.
    virtual int32_t IteratorNext(WebTextIterator* it) = 0;
    virtual int32_t IteratorCurrent(WebTextIterator* it) = 0;
    // The first boundary after position (as IteratorNext) / the last one before it (0 when none).
    virtual int32_t IteratorFollowing(WebTextIterator* it, int32_t position) = 0;
    virtual int32_t IteratorPreceding(WebTextIterator* it, int32_t position) = 0;
    virtual bool IteratorIsBoundary(WebTextIterator* it, int32_t position) = 0;
    // One word step from position, forward or backward.
    virtual int32_t WordBoundary(const char16_t* text, uint32_t length, int32_t position, bool forward) = 0;
    // The word boundary before position as start, the next one after it minus 1 as end.
    virtual void WordRange(const char16_t* text, uint32_t length, int32_t position, int32_t& start, int32_t& end) = 0;
    // One id per distinct effect, registered once with the font server.
    virtual uint32_t EffectId(const WebTextEffectDescription& effect) = 0;
};

// The engine's time source (seconds since 1970) and thread identity.
using WebTimeSource = double (*)();
using WebThreadIdentity = uint64_t (*)();

struct WebStartupParameters
{
    std::string acceptLanguage;
    std::string userAgent;
    bool flags[8] = {};
    float scale = 1.0f;
    uint32_t maxBytes = 0;
    // The HTTP transport's connections (each at most 64) and its time-out.
    uint32_t connections = 8;
    uint32_t secondaryConnections = 4;
    uint32_t timeoutSeconds = 30;
};
struct WebCookieParameters
{
    std::string path; // empty: no cookie file
    uint32_t maxCookies = 4096;
    uint32_t maxBytes = 32768;
    uint32_t maxPerDomain = 256;
};
struct WebRamCacheParameters
{
    uint32_t bytes = 4194304;
    uint32_t option = 1;
};
struct WebDiskCacheParameters
{
    uint32_t bytes = 268435456;
    std::string folder; // empty: no disk cache
    uint32_t maxFiles = 2048;
    uint32_t option1 = 24;
    uint32_t option2 = 1024;
};

class IWebEngine
{
public:
    virtual ~IWebEngine() = default;
    virtual void SetAllocator(IWebAllocator* allocator) = 0;
    virtual void Shutdown() = 0;
    // Ends the engine object; nothing may be called afterwards.
    virtual void Release() = 0;
    virtual IWebEngineAllocator& Allocator() = 0;
    virtual void SetFileSystem(IWebFileSystem* fileSystem) = 0;
    virtual void SetNotification(IWebViewNotification* notification) = 0;
    // The text services the engine draws and measures its text with (null: none), and the
    // glyph textures it draws from.
    virtual void SetFontServer(IWebFontServer*) {}
    virtual void SetGlyphCache(IWebGlyphCache*) {}
    virtual void ReportError(const std::string& text, int32_t kind, int32_t code) = 0;
    virtual void SetTimeSource(WebTimeSource source) = 0;
    virtual void SetThreadIdentity(WebThreadIdentity source) = 0;
    virtual IWebEngineView* CreateView() = 0;
    virtual void DestroyView(IWebEngineView* view) = 0;
    virtual WebStartupParameters& StartupParameters() = 0;
    virtual void SetStartupParameters(const WebStartupParameters& parameters) = 0;
    virtual void SetRamCache(const WebRamCacheParameters& parameters) = 0;
    virtual void SetDiskCache(const WebDiskCacheParameters& parameters) = 0;
    virtual void SetCookies(const WebCookieParameters& parameters) = 0;
    virtual void Purge(int32_t a, int32_t b, int32_t c) = 0;
    // The handler serves scheme (lower-case ASCII) until removed; false when the scheme has one.
    virtual bool AddTransportHandler(IWebTransportHandler* handler, const char16_t* scheme) = 0;
    virtual bool RemoveTransportHandler(IWebTransportHandler* handler, const char16_t* scheme) = 0;
    // Script values in the engine's memory: count undefined values, null when count is 0 or
    // memory runs out; FreeValues takes back exactly what one AllocateValues gave (same count).
    virtual WebJSValue* AllocateValues(size_t count) = 0;
    virtual void FreeValues(WebJSValue* values, size_t count) = 0;
    // target becomes an array of copies of the count values, which stay the caller's to reuse
    // or free.
    virtual void MakeArray(WebJSValue& target, const WebJSValue* values, size_t count) = 0;
    // Seconds by the installed time source (0 without one).
    virtual double Now() const = 0;
    // The job's request headers are to be built again / its response headers are ready.
    virtual void RebuildRequestHeaders(WebTransportJob& job) = 0;
    virtual void ResponseHeadersReady(WebTransportJob& job) = 0;
};

} // namespace ZoWebKit

extern "C" {
// The library's entry: a fresh engine, or null.
ZoWebKit::IWebEngine* ZoWebKitCreateEngine();
}

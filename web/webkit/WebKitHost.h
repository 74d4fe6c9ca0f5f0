#pragma once
// cWebKitHost: loads the web engine when the first web view starts, configures it from the
// web-engine property list (instance 0x9DD4AB9B), hands it the program's allocator, file
// system, notification object, time source and transport handlers, keeps the live engine
// views, and unloads the engine when the last view shuts down. Main thread only.
//
// The engine library is opened with dlopen (beside the program unless a path is set) and its
// one entry symbol gives the engine; a missing library, symbol or engine makes
// LoadWebEngine false.
//
// The engine draws its text with the text library: when the library has a font server, the
// host hands the engine a font-server proxy, and a glyph-cache proxy over an in-memory glyph
// cache made for the engine (both from the engine's allocator, "Util: Font Server Wrapper
// Interface").
//
// MapWebPath turns "appData:/", "user:/" and "data:/" paths of web pages into paths under the
// App folders. The rest of the path must stay inside its folder: "..", "\", and a rest
// starting with '/' are refused, and so is a result that does not fit the buffer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZoWebKit {
class IWebEngine;
class IWebEngineView;
class IWebFileSystem;
class IWebViewNotification;
class IWebTransportHandler;
class IWebFontServer;
class IWebGlyphCache;
class IWebAllocator;
class WebHeaderMap;
struct WebViewParameters;
struct WebStartupParameters;
struct WebCookieParameters;
struct WebRamCacheParameters;
struct WebDiskCacheParameters;
} // namespace ZoWebKit

class GeneralAllocator;
class cWebKitFontServerProxy;
class cWebKitGlyphCacheProxy;

namespace ZoText {
class IFontServer;
class IGlyphCache;
} // namespace ZoText

// Property list of the web engine and its properties.
inline constexpr uint32_t kWebEnginePropertyList = 0x9DD4AB9Bu;
inline constexpr uint32_t kPropWebChangedRectUpload = 0x96FD13EEu;
inline constexpr uint32_t kPropWebMouseMovesPerTick = 0x8786BA7Fu;
inline constexpr uint32_t kPropWebProgramAllocator = 0x9DBE67C1u;
inline constexpr uint32_t kPropWebGeneralHeap = 0x6718B4B6u;
inline constexpr uint32_t kPropWebResourceScheme = 0x2E18E284u;
inline constexpr uint32_t kPropWebCookieMaxCount = 0xD3BB1B04u;
inline constexpr uint32_t kPropWebCookieMaxKilobytes = 0x5DE83B3Fu;
inline constexpr uint32_t kPropWebCookiePerDomain = 0x9517E90Eu;
inline constexpr uint32_t kPropWebCookieFolder = 0x77BD4C46u;
inline constexpr uint32_t kPropWebRamCacheKilobytes = 0xD9DDCC52u;
inline constexpr uint32_t kPropWebRamCacheOption = 0xE7798F2Du;
inline constexpr uint32_t kPropWebDiskCacheMegabytes = 0xAC114D6Cu;
inline constexpr uint32_t kPropWebDiskCacheFolder = 0xA5FE6FEBu;
inline constexpr uint32_t kPropWebUserAgent = 0xCB53E119u;
inline constexpr uint32_t kPropWebMaxKilobytes = 0x7F59BFC3u;
inline constexpr uint32_t kPropWebScale = 0x1F65892Eu;
// The six boolean start-up properties, in the order of the engine's start-up flags
// (WebStartupParameters::flags) they set; what each flag does is the engine's.
inline constexpr uint32_t kPropWebStartupFlags[] = {0xD4BAA2FEu, 0x2E3DC7A1u, 0xA2652CD1u,
                                                    0xD8D42C59u, 0x283D4540u, 0x803FA151u};

// What the later web layers give the host: the engine's file system and notification object,
// and makers of the transports for "http"/"https" and for the resource scheme. Without a
// maker the host installs its own (cHttpTransportHandler, cResourceTransportHandler); a maker
// that gives null installs none.
struct WebKitHostServices
{
    ZoWebKit::IWebFileSystem* fileSystem = nullptr;
    ZoWebKit::IWebViewNotification* notification = nullptr;
    std::function<std::unique_ptr<ZoWebKit::IWebTransportHandler>()> makeHttpHandler;
    std::function<std::unique_ptr<ZoWebKit::IWebTransportHandler>()> makeResourceHandler;
};

class cWebKitHost
{
public:
    cWebKitHost();
    ~cWebKitHost();
    cWebKitHost(const cWebKitHost&) = delete;
    cWebKitHost& operator=(const cWebKitHost&) = delete;

    // Engine set-up: allocator (may be null), file system, notifications, and a proxy for
    // each text-library object given (glyph cache, font server); false without an engine or
    // when a proxy cannot be allocated.
    bool Initialise(ZoWebKit::IWebAllocator* allocator, ZoWebKit::IWebFileSystem* fileSystem,
                    ZoText::IGlyphCache* glyphCache, ZoText::IFontServer* fontServer,
                    ZoWebKit::IWebViewNotification* notification);
    // Each record is optional.
    bool Configure(const ZoWebKit::WebStartupParameters* startup, const ZoWebKit::WebCookieParameters* cookies,
                   const ZoWebKit::WebRamCacheParameters* ramCache, const ZoWebKit::WebDiskCacheParameters* diskCache);
    // A new initialised view in the live list, or null (no engine, or the view refused).
    ZoWebKit::IWebEngineView* CreateView(const ZoWebKit::WebViewParameters& parameters);
    void DestroyView(ZoWebKit::IWebEngineView* view);
    bool SetRequestHeader(ZoWebKit::WebHeaderMap& headers, const char16_t* name, const char16_t* value);
    void Purge();

    ZoWebKit::IWebEngine* Engine() const { return mEngine; }
    bool IsInitialised() const { return mInitialised; }
    bool IsConfigured() const { return mConfigured; }
    const std::vector<ZoWebKit::IWebEngineView*>& Views() const { return mViews; }
    ZoWebKit::IWebTransportHandler* HttpHandler() const { return mHttpHandler.get(); }
    // The text proxies handed to the engine, or null.
    ZoWebKit::IWebFontServer* FontServer() const;
    ZoWebKit::IWebGlyphCache* GlyphCache() const;

private:
    friend bool LoadWebEngine();
    friend void UnloadWebEngine();

    // Destroys the text proxies and takes them back from the engine.
    void EndTextProxies();

    ZoWebKit::IWebEngine* mEngine = nullptr;
    std::unique_ptr<ZoWebKit::IWebTransportHandler> mHttpHandler;
    cWebKitFontServerProxy* mFontServer = nullptr;
    cWebKitGlyphCacheProxy* mGlyphCache = nullptr;
    std::vector<ZoWebKit::IWebEngineView*> mViews;
    bool mInitialised = false;
    bool mConfigured = false;
};

cWebKitHost& GetWebKitHost();
// Loads and configures the engine; false when the library or its engine is missing.
bool LoadWebEngine();
// Shuts the engine down and closes the library; safe when nothing is loaded.
void UnloadWebEngine();
bool IsWebEngineLoaded();

// The engine library to open (empty: libZoWebKit.so beside the program).
void SetWebEngineLibraryPath(const std::string& path);
void SetWebKitHostServices(const WebKitHostServices& services);

// Switches read at load time.
struct WebKitSwitches
{
    bool changedRectUpload = false;
    bool mouseMovesPerTick = false;
    bool programAllocator = false;
    bool generalHeap = false;
};
const WebKitSwitches& GetWebKitSwitches();
// Replaces the switches until the next load (tools and measurements).
void SetWebKitSwitches(const WebKitSwitches& switches);
// The resource scheme read at load time (empty: none).
const std::u16string& GetWebResourceScheme();

// Live web views: the first Init loads the engine on demand; the last Shutdown unloads it.
void WebViewStarted(bool loadedOnDemand);
void WebViewStopped();
int32_t GetLiveWebViewCount();

// Maps path into buffer (UTF-8, NUL-terminated); false when the prefix is not one of the
// three, the folder is unknown, the rest leaves the folder or the result does not fit.
bool MapWebPath(char* buffer, size_t capacity, const char* path);

// Seconds since 1970 from the clock seam's wall time; the calling thread's identity.
double WebEngineTime();
uint64_t WebEngineThreadIdentity();

/*
 * Loads the web engine's shared library at run time, supplies it with memory, files, text,
 * settings and transports, and takes it all down again. Process-wide state sits in the one
 * HostModule behind Module(). LoadWebEngine opens the library, reads the property list, then calls
 * Initialise before Configure; a failed Initialise undoes the load. UnloadWebEngine ends whatever
 * depends on the engine before the library is closed, because the engine's code lives in that
 * library. WebViewStarted and WebViewStopped keep a count that can trigger the unload.
 */
#include "web/webkit/WebKitHost.h"

#include "web/webkit/WebKitFontServerProxy.h"
#include "web/webkit/WebKitGlyphCacheProxy.h"
#include "web/webkit/HttpTransportHandler.h"
#include "web/webkit/ResourceTransportHandler.h"
#include "web/webkit/WebKitFileSystem.h"
#include "web/webkit/WebKitViewNotification.h"
#include "web/webkit/WebView.h"

#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/LocaleManager.h"
#include "app/kernel/PropertyList.h"
#include "compat/webengine/WebEngine.h"
#include "Core/AxlKernel/memory/GeneralAllocator.h"
#include "Core/AxlKernel/memory/GlobalNew.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "text/TextEngine.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

using namespace ZoWebKit;

namespace {

// The capacity includes the terminating null, so the longest path that fits has 259 characters.
constexpr size_t kWebPathCapacity = 260;

// The engine gets the program's memory through this adaptor: the general heap, or a private
// heap of its own.
class cWebKitAllocatorAdaptor final : public IWebAllocator
{
public:
    void* Allocate(size_t size, uint32_t flags) override { return Heap()->Malloc(size, int(flags)); }
    void* AllocateAligned(size_t size, size_t alignment, size_t offset, uint32_t flags) override
    {
        return Heap()->MallocAligned(size, alignment, offset, int(flags));
    }
    void Free(void* pointer) override { Heap()->Free(pointer); }
    void* Reallocate(void* pointer, size_t size, uint32_t flags) override
    {
        return Heap()->Realloc(pointer, size, int(flags));
    }

    // Runs before the engine receives the adaptor. A private heap that already exists is kept, and
    // if none can be made Heap() falls back to the general one.
    void Prepare(bool generalHeap)
    {
        mGeneralHeap = generalHeap;
        if (!generalHeap && mPrivate == nullptr)
        {
            mPrivate = GeneralAllocator::CreateCustomHeap(nullptr, 0, nullptr, 0, true, false, "OV_App/WebKit");
            if (mPrivate)
                mPrivate->SetOption(GeneralAllocator::kOptionLock, 1);
        }
    }
    void ReleasePrivate()
    {
        if (mPrivate)
        {
            GeneralAllocator::DestroyCustomHeap(mPrivate);
            mPrivate = nullptr;
        }
    }
    bool HasPrivate() const { return mPrivate != nullptr; }

private:
    // A block has to be freed to the heap it came from, so this choice must not change while the
    // engine holds memory.
    GeneralAllocator* Heap() const { return mGeneralHeap || !mPrivate ? Zo::GetGlobalAllocator() : mPrivate; }

    bool mGeneralHeap = true;
    GeneralAllocator* mPrivate = nullptr;
};

struct HostModule
{
    // The host object outlives an unload and is reused by the next load; only its engine pointer
    // and contents are reset.
    std::unique_ptr<cWebKitHost> host;
    void* library = nullptr;
    std::string libraryPath;
    WebKitHostServices services;
    // The engine is given the bare pointer, so the handler has to be removed from it before this
    // is reset.
    std::unique_ptr<IWebTransportHandler> resourceHandler;
    std::u16string resourceScheme;
    WebKitSwitches switches;
    cWebKitAllocatorAdaptor adaptor;
    int32_t liveViews = 0;
    // Set when a view reports that the engine was loaded on its behalf; the engine then goes away
    // with the last view.
    bool loadedOnDemand = false;
};

constexpr const char* kTextProxyName = "Util: Font Server Wrapper Interface";

template <class T, class... Args>
T* NewFromEngine(IWebEngineAllocator& allocator, Args&&... args)
{
    // DeleteFromEngine returns sizeof(T) bytes, so an object must be deleted as the exact type it
    // was made as.
    void* block = allocator.Allocate(sizeof(T), 0, kTextProxyName);
    return block ? ::new (block) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void DeleteFromEngine(IWebEngineAllocator& allocator, T*& object)
{
    if (object == nullptr)
        return;
    // The memory belongs to the engine, so the destructor is called by hand. The caller's own
    // pointer is then nulled through the reference, which makes a second call harmless.
    object->~T();
    allocator.Free(object, sizeof(T));
    object = nullptr;
}

HostModule& Module()
{
    static HostModule module;
    return module;
}

std::string ProgramFolder()
{
    std::error_code error;
    // Following this link finds the folder of the running executable, whatever the working
    // directory is.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

bool LoadWebEngineLibrary(IWebEngine*& engine)
{
    HostModule& m = Module();
    const std::string path =
        m.libraryPath.empty() ? ProgramFolder() + "/" + kWebEngineLibraryName : m.libraryPath;
    // RTLD_NOW makes an unresolved symbol fail the load here instead of at a later call, and
    // RTLD_LOCAL keeps the engine's symbols out of the lookups of libraries loaded afterwards.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    using Entry = IWebEngine* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(library, kWebEngineEntrySymbol));
    engine = entry ? entry() : nullptr;
    // A library without the entry symbol, or whose entry returns no engine, is closed at once.
    // m.library is set only on success.
    if (engine == nullptr)
    {
        dlclose(library);
        return false;
    }
    m.library = library;
    return true;
}

void FreeWebEngineLibrary(IWebEngine*& engine)
{
    HostModule& m = Module();
    // Release runs code inside the library, so it has to come before dlclose.
    if (engine)
        engine->Release();
    // The argument is the host's own pointer; clearing it makes IsWebEngineLoaded report false.
    engine = nullptr;
    if (m.library)
        dlclose(m.library);
    m.library = nullptr;
}

cPropertyList* WebEngineProperties()
{
    IPropertyManager* manager = GetPropertyManager();
    cPropertyList* list = nullptr;
    // A list that is found must be released by the caller; LoadWebEngine does so on both of its
    // ways out after reading it.
    if (manager == nullptr || !manager->GetPropertyList(kWebEnginePropertyList, 0, list))
        return nullptr;
    return list;
}

void ReadUInt(const cPropertyList* list, uint32_t id, uint32_t& field, uint32_t scale = 1)
{
    uint32_t value = 0;
    // A missing property leaves the field at its default. The product is formed in 64 bits and
    // capped: 4096 megabytes times 1048576 is 4294967296, one more than fits, so the field becomes
    // UINT32_MAX.
    if (cPropertyList::GetUInt32(list, id, value))
        field = uint32_t(uint64_t(value) * scale > UINT32_MAX ? UINT32_MAX : uint64_t(value) * scale);
}

// Maps the folder property, creates it with its parents; empty when it cannot be mapped.
std::string MappedFolder(const cPropertyList* list, uint32_t id)
{
    std::string text;
    char buffer[kWebPathCapacity];
    if (!cPropertyList::GetString8(list, id, text) || !MapWebPath(buffer, sizeof buffer, text.c_str()))
        return {};
    // The error-code form does not throw, and the mapped path is returned whether or not the
    // folder could be created.
    std::error_code error;
    std::filesystem::create_directories(buffer, error);
    return buffer;
}

} // namespace

cWebKitHost::cWebKitHost() = default;

cWebKitHost::~cWebKitHost() = default;

IWebFontServer* cWebKitHost::FontServer() const { return mFontServer; }

IWebGlyphCache* cWebKitHost::GlyphCache() const { return mGlyphCache; }

bool cWebKitHost::Initialise(IWebAllocator* allocator, IWebFileSystem* fileSystem, ZoText::IGlyphCache* glyphCache,
                             ZoText::IFontServer* fontServer, IWebViewNotification* notification)
{
    if (mEngine == nullptr)
        return false;
    // The allocator goes in before anything below asks the engine for memory. It is null when the
    // program-allocator switch is off.
    mEngine->SetAllocator(allocator);
    mEngine->SetFileSystem(fileSystem);
    mEngine->SetNotification(notification);
    IWebEngineAllocator& memory = mEngine->Allocator();
    // The glyph-cache proxy, over the cache given or one of its own; without the text library
    // there is no cache and the engine gets none.
    if (!mGlyphCache)
    {
        // A false return leaves what was already made in place; LoadWebEngine answers it with
        // EndTextProxies and then frees the library.
        if ((mGlyphCache = NewFromEngine<cWebKitGlyphCacheProxy>(memory, glyphCache)) == nullptr)
            return false;
        if (mGlyphCache->Cache() == nullptr)
            DeleteFromEngine(memory, mGlyphCache);
        else
            mEngine->SetGlyphCache(mGlyphCache);
    }
    // The font-server proxy always: its character properties and boundaries need no fonts.
    if (!mFontServer)
    {
        // This follows the glyph cache because the constructor picks up
        // cWebKitGlyphCacheProxy::Current() for a server it makes itself.
        if ((mFontServer = NewFromEngine<cWebKitFontServerProxy>(memory, fontServer)) == nullptr)
            return false;
        mFontServer->SetEngineAllocator(&memory);
        mEngine->SetFontServer(mFontServer);
    }
    mInitialised = true;
    return true;
}

void cWebKitHost::EndTextProxies()
{
    if (mEngine == nullptr)
        return;
    IWebEngineAllocator& memory = mEngine->Allocator();
    // The engine lets go of each proxy before it ends.
    if (mFontServer)
    {
        // The font server ends first, since a server of its own may have been given the
        // glyph-cache proxy's cache.
        mEngine->SetFontServer(nullptr);
        DeleteFromEngine(memory, mFontServer);
    }
    if (mGlyphCache)
    {
        mEngine->SetGlyphCache(nullptr);
        DeleteFromEngine(memory, mGlyphCache);
    }
}

bool cWebKitHost::Configure(const WebStartupParameters* startup, const WebCookieParameters* cookies,
                            const WebRamCacheParameters* ramCache, const WebDiskCacheParameters* diskCache)
{
    if (mEngine == nullptr)
        return false;
    // A null block leaves the engine's present settings for that area untouched.
    if (startup)
        mEngine->SetStartupParameters(*startup);
    if (cookies)
        mEngine->SetCookies(*cookies);
    if (ramCache)
        mEngine->SetRamCache(*ramCache);
    if (diskCache)
        mEngine->SetDiskCache(*diskCache);
    HostModule& m = Module();
    // An existing handler is kept, so calling Configure again does not register the schemes twice.
    if (!mHttpHandler)
    {
        // A factory in the services replaces the default handler. If it returns null, neither
        // scheme is registered.
        mHttpHandler = m.services.makeHttpHandler ? m.services.makeHttpHandler()
                                                  : std::make_unique<cHttpTransportHandler>(*mEngine);
        if (mHttpHandler)
        {
            mEngine->AddTransportHandler(mHttpHandler.get(), u"http");
            mEngine->AddTransportHandler(mHttpHandler.get(), u"https");
        }
    }
    mEngine->SetTimeSource(&WebEngineTime);
    mEngine->SetThreadIdentity(&WebEngineThreadIdentity);
    mConfigured = true;
    return true;
}

IWebEngineView* cWebKitHost::CreateView(const WebViewParameters& parameters)
{
    if (mEngine == nullptr)
        return nullptr;
    IWebEngineView* view = mEngine->CreateView();
    if (view == nullptr)
        return nullptr;
    // A view that fails to start never enters mViews, so it is destroyed here.
    if (!view->Init(parameters))
    {
        mEngine->DestroyView(view);
        return nullptr;
    }
    // The list lets UnloadWebEngine destroy views that are still open.
    mViews.push_back(view);
    return view;
}

void cWebKitHost::DestroyView(IWebEngineView* view)
{
    // The view leaves the list before it is destroyed, so a later unload cannot destroy it a
    // second time. A view that was not listed still goes to the engine.
    auto it = std::find(mViews.begin(), mViews.end(), view);
    if (it != mViews.end())
        mViews.erase(it);
    if (mEngine && view)
        mEngine->DestroyView(view);
}

bool cWebKitHost::SetRequestHeader(WebHeaderMap& headers, const char16_t* name, const char16_t* value)
{
    if (mEngine == nullptr || name == nullptr || value == nullptr)
        return false;
    headers.Set(::ConvertToString8(name), ::ConvertToString8(value));
    return true;
}

void cWebKitHost::Purge()
{
    if (mEngine)
        mEngine->Purge(1, 0, 1);
}

cWebKitHost& GetWebKitHost()
{
    HostModule& m = Module();
    if (!m.host)
        m.host = std::make_unique<cWebKitHost>();
    return *m.host;
}

bool IsWebEngineLoaded()
{
    HostModule& m = Module();
    // Reads m.host directly, because GetWebKitHost would create the host merely to answer the
    // question.
    return m.host && m.host->Engine() != nullptr;
}

void SetWebEngineLibraryPath(const std::string& path)
{
    // Takes effect at the next load; an empty path means the program's own folder.
    Module().libraryPath = path;
}

void SetWebKitHostServices(const WebKitHostServices& services)
{
    // The struct is copied, but the file system and notification in it are pointers handed to the
    // engine, so those objects must outlive the loaded engine.
    Module().services = services;
}

const WebKitSwitches& GetWebKitSwitches()
{
    return Module().switches;
}

void SetWebKitSwitches(const WebKitSwitches& switches)
{
    // LoadWebEngine resets the switches and reads them from the property list, so values set
    // before a load do not survive it.
    Module().switches = switches;
}

const std::u16string& GetWebResourceScheme()
{
    return Module().resourceScheme;
}

bool LoadWebEngine()
{
    HostModule& m = Module();
    cWebKitHost& host = GetWebKitHost();
    if (host.mEngine)
        return true;
    if (!LoadWebEngineLibrary(host.mEngine))
        return false;

    cPropertyList* list = WebEngineProperties();
    // Scheme and switches are cleared first, so that values from an earlier load do not stand in
    // for properties now absent.
    m.resourceScheme.clear();
    m.switches = {};
    cPropertyList::GetBool(list, kPropWebChangedRectUpload, m.switches.changedRectUpload);
    cPropertyList::GetBool(list, kPropWebMouseMovesPerTick, m.switches.mouseMovesPerTick);
    cPropertyList::GetBool(list, kPropWebProgramAllocator, m.switches.programAllocator);
    cPropertyList::GetBool(list, kPropWebGeneralHeap, m.switches.generalHeap);
    cPropertyList::GetString16(list, kPropWebResourceScheme, m.resourceScheme);

    IWebAllocator* allocator = nullptr;
    if (m.switches.programAllocator)
    {
        m.adaptor.Prepare(m.switches.generalHeap);
        allocator = &m.adaptor;
    }
    IWebViewNotification* notification = m.services.notification ? m.services.notification : &GetWebKitViewNotification();
    IWebFileSystem* fileSystem = m.services.fileSystem;
    if (fileSystem == nullptr)
    {
        GetWebKitFileSystem().SetRootsFromAppFolders();
        fileSystem = &GetWebKitFileSystem();
    }
    // The engine's text: a glyph cache of its own and the text library's fonts.
    ZoText::ITextEngine* textEngine = ZoText::GetTextEngine();
    // When this is null the font server proxy makes a server of its own, just as the null cache
    // below makes the glyph-cache proxy create one.
    ZoText::IFontServer* fonts = textEngine ? textEngine->GetCurrentFontServer() : nullptr;
    if (!host.Initialise(allocator, fileSystem, nullptr, fonts, notification))
    {
        if (list)
            list->Release();
        // The proxies live in the engine's memory and must end while the engine is still there.
        host.EndTextProxies();
        FreeWebEngineLibrary(host.mEngine);
        return false;
    }

    // Starting from the engine's own parameters means that absent properties keep its defaults.
    WebStartupParameters startup = host.mEngine->StartupParameters();
    cPropertyList::GetString8(list, kPropWebUserAgent, startup.userAgent);
    ReadUInt(list, kPropWebMaxKilobytes, startup.maxBytes, 1024);
    cPropertyList::GetFloat(list, kPropWebScale, startup.scale);
    // Stops the build if the property table outgrows the flags array, which the loop below would
    // then overrun.
    static_assert(std::size(kPropWebStartupFlags) <= sizeof(WebStartupParameters::flags) / sizeof(bool));
    for (size_t i = 0; i < std::size(kPropWebStartupFlags); ++i)
        cPropertyList::GetBool(list, kPropWebStartupFlags[i], startup.flags[i]);
    std::u16string locale = u"en-us";
    if (auto* locales = static_cast<cLocaleManager*>(GetLocaleManager()); locales && locales->GetLocale())
        locale = locales->GetLocale();
    // A locale of "fr-fr" gives "fr-fr, en;q=0.5", so English remains the second choice.
    startup.acceptLanguage = ::ConvertToString8FromString16(locale) + ", en;q=0.5";

    WebCookieParameters cookies;
    ReadUInt(list, kPropWebCookieMaxCount, cookies.maxCookies);
    ReadUInt(list, kPropWebCookieMaxKilobytes, cookies.maxBytes, 1024);
    ReadUInt(list, kPropWebCookiePerDomain, cookies.maxPerDomain);
    if (std::string folder = MappedFolder(list, kPropWebCookieFolder); !folder.empty())
    {
        // The separator is added only if the folder lacks one: "/a/b" becomes "/a/b/cookie.txt".
        folder += folder.back() == '/' ? "cookie.txt" : "/cookie.txt";
        // A path that is too long is dropped whole, and cookies.path keeps its default.
        if (folder.size() < kWebPathCapacity)
            cookies.path = folder;
    }
    WebRamCacheParameters ram;
    ReadUInt(list, kPropWebRamCacheKilobytes, ram.bytes, 1024);
    ReadUInt(list, kPropWebRamCacheOption, ram.option);
    WebDiskCacheParameters disk;
    ReadUInt(list, kPropWebDiskCacheMegabytes, disk.bytes, 1048576);
    disk.folder = MappedFolder(list, kPropWebDiskCacheFolder);

    host.Configure(&startup, &cookies, &ram, &disk);
    if (!m.resourceScheme.empty())
    {
        // The resource handler is made only when a scheme is configured, and module state owns it
        // while the engine uses it.
        m.resourceHandler = m.services.makeResourceHandler ? m.services.makeResourceHandler()
                                                           : std::make_unique<cResourceTransportHandler>();
        if (m.resourceHandler)
            host.mEngine->AddTransportHandler(m.resourceHandler.get(), m.resourceScheme.c_str());
    }
    if (list)
        list->Release();
    return true;
}

void UnloadWebEngine()
{
    HostModule& m = Module();
    if (!m.host)
        return;
    cWebKitHost& host = *m.host;
    // Comes before Shutdown because the proxies have to be detached from a working engine and
    // their memory returned to it.
    host.EndTextProxies();
    if (host.mEngine && host.mConfigured)
    {
        if (host.mHttpHandler)
        {
            // The engine holds bare handler pointers, so both schemes are withdrawn before the
            // handler is destroyed below.
            host.mEngine->RemoveTransportHandler(host.mHttpHandler.get(), u"http");
            host.mEngine->RemoveTransportHandler(host.mHttpHandler.get(), u"https");
        }
        if (m.resourceHandler)
            host.mEngine->RemoveTransportHandler(m.resourceHandler.get(), m.resourceScheme.c_str());
        host.mEngine->Shutdown();
    }
    host.mHttpHandler.reset();
    host.mInitialised = host.mConfigured = false;
    cWebView::ForgetEngineViews();
    m.liveViews = 0;
    m.resourceHandler.reset();
    // Views are listed only while an engine is loaded, so mEngine is valid whenever this loop has
    // anything to do.
    for (IWebEngineView* view : host.mViews)
        host.mEngine->DestroyView(view);
    host.mViews.clear();
    FreeWebEngineLibrary(host.mEngine);
    // The private heap goes after the engine, which may still free blocks into it while being
    // released.
    if (m.switches.programAllocator && !m.switches.generalHeap)
        m.adaptor.ReleasePrivate();
    m.loadedOnDemand = false;
}

void WebViewStarted(bool loadedOnDemand)
{
    HostModule& m = Module();
    // The flag is only ever raised here, so one on-demand view is enough; UnloadWebEngine lowers
    // it.
    if (loadedOnDemand)
        m.loadedOnDemand = true;
    ++m.liveViews;
}

void WebViewStopped()
{
    HostModule& m = Module();
    // An unload sets the count to 0 while views may still be around, and their later stops must
    // not drive it negative.
    if (m.liveViews <= 0)
        return;
    // With two views, the first stop takes the count from 2 to 1 and does nothing more; the second
    // reaches 0 and unloads an engine that was loaded on demand.
    if (--m.liveViews == 0 && m.loadedOnDemand)
        UnloadWebEngine();
}

int32_t GetLiveWebViewCount()
{
    return Module().liveViews;
}

bool MapWebPath(char* buffer, size_t capacity, const char* path)
{
    if (buffer == nullptr || capacity == 0 || path == nullptr)
        return false;
    struct Prefix
    {
        const char* text;
        uint32_t folder;
    };
    static constexpr Prefix kPrefixes[] = {
        {"appData:", kAppDirUserAppData}, {"user:", kAppDirUserData}, {"data:", kAppDirData}};
    for (const Prefix& prefix : kPrefixes)
    {
        const size_t length = std::strlen(prefix.text);
        if (std::strncmp(path, prefix.text, length) != 0)
            continue;
        std::u16string folder;
        if (!FindAppDirectory(prefix.folder, folder))
            return false;
        // The prefix and the one character after it (normally '/') are skipped.
        const char* rest = path[length] == '\0' ? path + length : path + length + 1;
        // For "user:/web/cache" the tail is "web/cache"; for "user:" alone it is empty and the
        // result is the folder itself.
        const std::string_view tail(rest);
        if (!tail.empty() && tail.front() == '/')
            return false;
        if (tail.find('\\') != std::string_view::npos)
            return false;
        size_t start = 0;
        // Checks one segment at a time, so "a/../b" is refused while "a..b" passes. At the last
        // segment stop equals the size, and start then moves past it and ends the loop.
        while (start <= tail.size())
        {
            const size_t stop = std::min(tail.find('/', start), tail.size());
            if (tail.substr(start, stop - start) == "..")
                return false;
            start = stop + 1;
        }
        // Nothing is inserted between the two parts, so any separator has to come from the folder.
        const std::string result = ::ConvertToString8FromString16(folder) + std::string(tail);
        // The extra 1 is the terminating null. A result that does not fit is refused rather than
        // cut, with the buffer left untouched.
        if (result.size() + 1 > capacity)
            return false;
        std::memcpy(buffer, result.c_str(), result.size() + 1);
        return true;
    }
    // A path without one of the known prefixes is not mapped, even if it is absolute.
    return false;
}

double WebEngineTime()
{
    // Microseconds become seconds: 1500000 gives 1.5.
    return double(Zo::Time::Clock().WallTimeMicroseconds()) * 1e-6;
}

uint64_t WebEngineThreadIdentity()
{
    // The value tells live threads apart, but the system may reuse it once a thread has ended.
    return uint64_t(pthread_self());
}

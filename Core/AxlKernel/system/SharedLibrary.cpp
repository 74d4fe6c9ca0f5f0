#include "Core/AxlKernel/system/SharedLibrary.h"
#include "Core/AxlKernel/system/ExecutablePath.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/system/SharedLibraryRegistry.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Axl {

namespace {

std::mutex gPluginDirectoryLock;
std::u16string gPluginDirectory;
bool gPluginDirectorySet = false;

std::u16string DefaultPluginDirectory()
{
    std::string folder = Zo::System::ExecutableFolder();
    if (folder.empty())
        folder = "./";
    return ::ConvertToString16FromString8(folder + "plugins");
}

std::string RealPath(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

bool EndsWithDll(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return tail == ".dll";
}

// Opens a plug-in file and looks up its start-up function; null module when either fails.
void* OpenPlugin(const std::string& realPath, SharedLibraryStartupFunction& startup)
{
    startup = nullptr;
    void* module = dlopen(realPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return nullptr;
    startup = reinterpret_cast<SharedLibraryStartupFunction>(dlsym(module, kSharedLibraryStartupFunctionName));
    if (!startup)
    {
        dlclose(module);
        return nullptr;
    }
    return module;
}

std::atomic<ModuleListHook> gModuleListHook{nullptr};

void ModulesChanged()
{
    if (ModuleListHook hook = gModuleListHook.load())
        hook();
}

} // namespace

void SetModuleListHook(ModuleListHook hook)
{
    gModuleListHook.store(hook);
}

void SetPluginDirectory(const char16_t* directory)
{
    std::lock_guard<std::mutex> guard(gPluginDirectoryLock);
    gPluginDirectory = directory ? directory : u"";
    gPluginDirectorySet = directory != nullptr;
}

std::u16string GetPluginDirectory()
{
    std::lock_guard<std::mutex> guard(gPluginDirectoryLock);
    if (!gPluginDirectorySet)
    {
        gPluginDirectory = DefaultPluginDirectory();
        gPluginDirectorySet = true;
    }
    return gPluginDirectory;
}

std::string ResolvePluginPath(const std::u16string& path)
{
    if (path.empty())
        return {};
    const std::string folder = RealPath(::ConvertToString8FromString16(GetPluginDirectory()));
    if (folder.empty())
        return {};
    std::string file = ::ConvertToString8FromString16(path);
    if (file.find('\0') != std::string::npos)
        return {};
    std::replace(file.begin(), file.end(), '\\', '/');
    if (file[0] != '/')
        file = folder + "/" + file;
    if (EndsWithDll(file))
        file = file.substr(0, file.size() - 4) + ".so";
    const std::string real = RealPath(file);
    // Inside the folder: the folder's real path and a separator begin the file's.
    if (real.size() <= folder.size() + 1 || real.compare(0, folder.size(), folder) != 0 ||
        (folder != "/" && real[folder.size()] != '/'))
        return {};
    return real;
}

SharedLibrary::SharedLibrary() = default;

SharedLibrary::SharedLibrary(SharedLibraryQueryFunction hostFunction, void* hostContext)
{
    if (hostFunction)
        mFunctions.emplace_back(hostFunction, hostContext);
}

SharedLibrary::~SharedLibrary()
{
    if (IsLoaded())
        Unload(true);
}

int32_t SharedLibrary::AddRef()
{
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t SharedLibrary::Release()
{
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}

int32_t SharedLibrary::GetRefCount() const
{
    return mRefCount.load(std::memory_order_acquire);
}

bool SharedLibrary::IsLoaded() const
{
    Zo::Thread::AutoMutex lock(mMutex);
    return mModule != nullptr || !mFunctions.empty();
}

bool SharedLibrary::Load()
{
    Zo::Thread::AutoMutex lock(mMutex);
    if (mModule != nullptr || !mFunctions.empty())
        return true;
    const std::string real = ResolvePluginPath(mPath);
    if (real.empty())
        return false;
    SharedLibraryStartupFunction startup = nullptr;
    void* module = OpenPlugin(real, startup);
    if (!module)
        return false;

    SharedLibraryRegistry* registry = GetSharedLibraryRegistry();
    SharedLibrary* mainLibrary = registry ? registry->GetMainLibrary() : nullptr;
    SharedLibraryQueryFunction function = nullptr;
    void* context = nullptr;
    if (startup(&HostQueryDispatcher, mainLibrary, &function, &context) && function)
    {
        uintptr_t result = 0;
        const bool handled = function(kQueryOnSharedLibraryLoad, context, &result, 0, 0, 0);
        // Unhandled, or handled with a non-zero answer: the plug-in accepts.
        if (!handled || result != 0)
        {
            mModule = module;
            AddFunction(function, context);
            ModulesChanged();
            return true;
        }
    }
    dlclose(module);
    return false;
}

bool SharedLibrary::Unload(bool force)
{
    Zo::Thread::AutoMutex lock(mMutex);
    if (mModule == nullptr && mFunctions.empty())
        return true;
    if (!CanUnload() && !force)
        return false;
    if (mModule)
    {
        uintptr_t result = 0;
        CallFunctions(kQueryOnSharedLibraryUnload, &result, 0, 0, 0);
        mFunctions.clear();
        dlclose(mModule);
        mModule = nullptr;
        ModulesChanged();
    }
    else
        mFunctions.clear();
    return true;
}

bool SharedLibrary::CanUnload()
{
    if (!IsLoaded())
        return true;
    uintptr_t result = 0;
    return CallFunctions(kQueryCanSharedLibraryUnload, &result, 0, 0, 0) && result != 0;
}

bool SharedLibrary::Reload(bool force)
{
    Zo::Thread::AutoMutex lock(mMutex);
    return Unload(force) && Load();
}

bool SharedLibrary::AddFunction(SharedLibraryQueryFunction function, void* context)
{
    if (!function)
        return false;
    Zo::Thread::AutoMutex lock(mMutex);
    const QueryPair pair(function, context);
    if (std::find(mFunctions.begin(), mFunctions.end(), pair) == mFunctions.end())
        mFunctions.push_back(pair);
    return true;
}

bool SharedLibrary::RemoveFunction(SharedLibraryQueryFunction function)
{
    Zo::Thread::AutoMutex lock(mMutex);
    const auto it = std::find_if(mFunctions.begin(), mFunctions.end(),
                                 [function](const QueryPair& pair) { return pair.first == function; });
    if (it == mFunctions.end())
        return false;
    *it = mFunctions.back();
    mFunctions.pop_back();
    return true;
}

bool SharedLibrary::CallFunctions(const char* name, void* result, uint32_t a, uint32_t b, uint32_t c)
{
    if (!name)
        return false;
    std::vector<QueryPair> functions;
    {
        Zo::Thread::AutoMutex lock(mMutex);
        functions = mFunctions; // called without the lock: a query may call back into us
    }
    for (const QueryPair& pair : functions)
        if (pair.first(name, pair.second, result, a, b, c))
            return true;
    if (std::strcmp(name, kQueryGetSharedLibraryVersion) == 0)
    {
        if (result)
            *static_cast<const SharedLibraryVersion**>(result) = &DefaultVersion();
        return true;
    }
    return false;
}

void* SharedLibrary::GetModule() const
{
    Zo::Thread::AutoMutex lock(mMutex);
    return mModule;
}

const std::u16string& SharedLibrary::GetPath() const
{
    return mPath;
}

bool SharedLibrary::SetPath(const char16_t* path, bool loadNow)
{
    if (!path)
        return false;
    Zo::Thread::AutoMutex lock(mMutex);
    if (!CanUnload())
        return false;
    // Check the file: only a plug-in inside the plug-in folder is ever opened.
    const std::string real = ResolvePluginPath(path);
    if (real.empty())
        return false;
    SharedLibraryStartupFunction startup = nullptr;
    void* module = OpenPlugin(real, startup);
    if (!module)
        return false;
    dlclose(module);

    std::u16string previous = std::move(mPath);
    mPath = path;
    if (loadNow && !Reload(false))
    {
        mPath = std::move(previous);
        return false;
    }
    return true;
}

const SharedLibraryVersion* SharedLibrary::GetVersion()
{
    if (IsLoaded())
    {
        const SharedLibraryVersion* version = nullptr;
        if (CallFunctions(kQueryGetSharedLibraryVersion, &version, 0, 0, 0) && version)
            return version;
    }
    return &DefaultVersion();
}

const SharedLibraryVersion& SharedLibrary::DefaultVersion()
{
    static const SharedLibraryVersion kVersion{"ZoSharedLibrary", "Quillmoor shared library", 0, 8};
    return kVersion;
}

bool SharedLibrary::HostQueryDispatcher(const char* name, void* context, void* result, uint32_t a, uint32_t b,
                                        uint32_t c)
{
    return context && static_cast<SharedLibrary*>(context)->CallFunctions(name, result, a, b, c);
}

} // namespace Axl

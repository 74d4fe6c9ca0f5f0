#include "Core/AxlKernel/system/SharedLibraryRegistry.h"

#include <algorithm>
#include <atomic>

namespace Axl {

namespace {

std::atomic<SharedLibraryRegistry*> gRegistry{nullptr};

} // namespace

SharedLibraryRegistry* GetSharedLibraryRegistry()
{
    return gRegistry.load(std::memory_order_acquire);
}

SharedLibraryRegistry* SetSharedLibraryRegistry(SharedLibraryRegistry* registry)
{
    return gRegistry.exchange(registry, std::memory_order_acq_rel);
}

SharedLibraryRegistry::~SharedLibraryRegistry()
{
    Shutdown();
}

bool SharedLibraryRegistry::Init(SharedLibraryQueryFunction hostFunction, void* hostContext)
{
    Zo::Thread::AutoMutex lock(mMutex);
    if (mLibraries.empty())
        mLibraries.emplace_back(new SharedLibrary(hostFunction, hostContext));
    return true;
}

void SharedLibraryRegistry::Shutdown()
{
    Zo::Thread::AutoMutex lock(mMutex);
    UnloadAll(true);
    mLibraries.clear();
}

bool SharedLibraryRegistry::AddLibrary(SharedLibrary* library)
{
    if (!library)
        return false;
    Zo::Thread::AutoMutex lock(mMutex);
    if (std::find(mLibraries.begin(), mLibraries.end(), library) == mLibraries.end())
        mLibraries.emplace_back(library);
    return true;
}

SharedLibrary* SharedLibraryRegistry::LoadLibrary(const char16_t* path, bool loadNow)
{
    if (!path)
        return nullptr;
    Zo::Thread::AutoMutex lock(mMutex);
    for (const auto& library : mLibraries)
        if (library->GetPath() == path)
            return library.get();
    zostl::intrusive_ptr<SharedLibrary> library(new SharedLibrary());
    // A refused path leaves no library behind, whether or not it was to load now.
    if (!library->SetPath(path, loadNow) || (loadNow && !library->IsLoaded()))
        return nullptr;
    mLibraries.push_back(library);
    return library.get();
}

bool SharedLibraryRegistry::RemoveLibrary(SharedLibrary* library, bool unload)
{
    Zo::Thread::AutoMutex lock(mMutex);
    if (!library || mLibraries.empty() || mLibraries.front() == library)
        return false;
    const auto it = std::find(mLibraries.begin(), mLibraries.end(), library);
    if (it == mLibraries.end())
        return false;
    zostl::intrusive_ptr<SharedLibrary> keep(*it); // alive until it is out of the list
    if (unload)
        library->Unload(true);
    *it = std::move(mLibraries.back());
    mLibraries.pop_back();
    return true;
}

void SharedLibraryRegistry::UnloadAll(bool)
{
    Zo::Thread::AutoMutex lock(mMutex);
    while (mLibraries.size() > 1)
        RemoveLibrary(mLibraries[1].get(), true);
}

uint32_t SharedLibraryRegistry::GetLibraries(zostl::intrusive_ptr<SharedLibrary>* libraries, uint32_t capacity)
{
    Zo::Thread::AutoMutex lock(mMutex);
    for (uint32_t i = 0; libraries && i < capacity && i < mLibraries.size(); ++i)
        libraries[i] = mLibraries[i];
    return uint32_t(mLibraries.size());
}

uint32_t SharedLibraryRegistry::CallFunctions(const char* name, void* result, uint32_t a, uint32_t b, uint32_t c)
{
    std::vector<zostl::intrusive_ptr<SharedLibrary>> libraries;
    {
        Zo::Thread::AutoMutex lock(mMutex);
        libraries = mLibraries;
    }
    uint32_t handled = 0;
    for (const auto& library : libraries)
        if (library->CallFunctions(name, result, a, b, c))
            ++handled;
    return handled;
}

SharedLibrary* SharedLibraryRegistry::GetMainLibrary()
{
    Zo::Thread::AutoMutex lock(mMutex);
    return mLibraries.empty() ? nullptr : mLibraries.front().get();
}

bool SharedLibraryRegistry::AddHostCallback(ISharedLibraryHostCallback* callback)
{
    Zo::Thread::AutoMutex lock(mMutex);
    if (!callback || std::find(mHostCallbacks.begin(), mHostCallbacks.end(), callback) != mHostCallbacks.end())
        return false;
    mHostCallbacks.push_back(callback);
    return true;
}

bool SharedLibraryRegistry::RemoveHostCallback(ISharedLibraryHostCallback* callback)
{
    Zo::Thread::AutoMutex lock(mMutex);
    const auto at = std::find(mHostCallbacks.begin(), mHostCallbacks.end(), callback);
    if (at == mHostCallbacks.end())
        return false;
    mHostCallbacks.erase(at);
    return true;
}

bool SharedLibraryRegistry::CallHostCallbacks(const char* command, void* argument)
{
    return CallHostQueries(command, 0, argument, nullptr);
}

bool SharedLibraryRegistry::CallHostQueries(const char* command, uint32_t word, void* first, void* second)
{
    std::vector<ISharedLibraryHostCallback*> callbacks;
    {
        Zo::Thread::AutoMutex lock(mMutex);
        callbacks = mHostCallbacks;
    }
    for (ISharedLibraryHostCallback* callback : callbacks)
        if (callback->HandleHostQuery(command, word, first, second))
            return true;
    return false;
}

size_t SharedLibraryRegistry::GetHostCallbackCount()
{
    Zo::Thread::AutoMutex lock(mMutex);
    return mHostCallbacks.size();
}

} // namespace Axl

#pragma once
// Axl::SharedLibrary: one loaded plug-in (or the program itself), reached through the query
// functions it registered. Plug-ins are shared objects that export the start-up function;
// only files inside the plug-in folder are ever opened.

#include "Core/AxlKernel/system/SharedLibraryQuery.h"
#include "Core/AxlKernel/thread/Mutex.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace Axl {

class SharedLibrary
{
public:
    // A plug-in: no module, no path, no query function yet.
    SharedLibrary();
    // The program itself: the host's query pair is its only function.
    SharedLibrary(SharedLibraryQueryFunction hostFunction, void* hostContext);
    virtual ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    virtual int32_t AddRef();
    virtual int32_t Release();
    virtual int32_t GetRefCount() const;
    virtual bool Load();
    virtual bool Reload(bool force);
    virtual bool Unload(bool force);
    virtual bool IsLoaded() const;
    virtual bool CanUnload();
    virtual bool AddFunction(SharedLibraryQueryFunction function, void* context);
    virtual bool RemoveFunction(SharedLibraryQueryFunction function);
    virtual bool CallFunctions(const char* name, void* result, uint32_t a, uint32_t b, uint32_t c);
    virtual void* GetModule() const;
    virtual const std::u16string& GetPath() const;
    // Accepts only a loadable plug-in inside the plug-in folder that exports the start-up
    // function; with loadNow also (re)loads it, restoring the old path on failure.
    virtual bool SetPath(const char16_t* path, bool loadNow);
    virtual const SharedLibraryVersion* GetVersion();

    // The record answered for "GetSharedLibraryVersion" when no function answers.
    static const SharedLibraryVersion& DefaultVersion();
    // The query dispatcher handed to plug-ins: CallFunctions of the library given as context.
    static bool HostQueryDispatcher(const char* name, void* context, void* result, uint32_t a, uint32_t b,
                                    uint32_t c);

private:
    using QueryPair = std::pair<SharedLibraryQueryFunction, void*>;

    std::atomic<int32_t> mRefCount{0};
    void* mModule = nullptr;
    std::u16string mPath;
    std::vector<QueryPair> mFunctions;
    mutable Zo::Thread::Mutex mMutex;
};

// The folder that holds the plug-ins (default: "plugins" beside the program). Libraries
// are opened only when their real path lies inside its real path.
void SetPluginDirectory(const char16_t* directory);
// Run after a plug-in was loaded or unloaded (the crash handler reads the module list again);
// null: nothing.
using ModuleListHook = void (*)();
void SetModuleListHook(ModuleListHook hook);
std::u16string GetPluginDirectory();
// The UTF-8 real path of a plug-in file when it lies inside the plug-in folder (a relative
// path is taken from that folder; a ".dll" name stands for the ".so" beside it); empty
// otherwise.
std::string ResolvePluginPath(const std::u16string& path);

} // namespace Axl

#pragma once
// Axl::SharedLibraryRegistry: the list of loaded libraries, the program itself first.

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/system/SharedLibrary.h"
#include "Core/AxlKernel/thread/Mutex.h"

#include <cstdint>
#include <vector>

namespace Axl {

// A handler of the commands that loaded libraries send to their host, by name with a
// command-defined argument; true when it handled the command.
class ISharedLibraryHostCallback
{
public:
    virtual bool HandleHostCommand(const char* command, void* argument) = 0;
    // The full form of a command: a word and two command-defined arguments. A handler that
    // needs only one argument keeps this default, which passes the first on.
    virtual bool HandleHostQuery(const char* command, uint32_t word, void* first, void* second)
    {
        (void)word;
        (void)second;
        return HandleHostCommand(command, first);
    }

protected:
    ~ISharedLibraryHostCallback() = default;
};

class SharedLibraryRegistry
{
public:
    SharedLibraryRegistry() = default;
    virtual ~SharedLibraryRegistry();
    SharedLibraryRegistry(const SharedLibraryRegistry&) = delete;
    SharedLibraryRegistry& operator=(const SharedLibraryRegistry&) = delete;

    // Registers the program itself as the first library (once).
    virtual bool Init(SharedLibraryQueryFunction hostFunction, void* hostContext);
    // Unloads every plug-in with force and empties the list.
    virtual void Shutdown();
    virtual bool AddLibrary(SharedLibrary* library);
    // The library of that path: the one already listed, or a new one; null when the path
    // is refused or (with loadNow) the library does not load.
    virtual SharedLibrary* LoadLibrary(const char16_t* path, bool loadNow);
    virtual bool RemoveLibrary(SharedLibrary* library, bool unload);
    virtual void UnloadAll(bool force);
    // Copies up to capacity libraries (with references); returns how many are listed.
    virtual uint32_t GetLibraries(zostl::intrusive_ptr<SharedLibrary>* libraries, uint32_t capacity);
    // Asks every library; returns how many handled the name.
    virtual uint32_t CallFunctions(const char* name, void* result, uint32_t a, uint32_t b, uint32_t c);
    virtual SharedLibrary* GetMainLibrary();

    // The host-callback table: each callback once (false for null or one already there).
    bool AddHostCallback(ISharedLibraryHostCallback* callback);
    // False when the callback is not in the table.
    bool RemoveHostCallback(ISharedLibraryHostCallback* callback);
    // Asks the callbacks in the order they were added until one handles the command.
    bool CallHostCallbacks(const char* command, void* argument);
    // The same with the command's word and both arguments.
    bool CallHostQueries(const char* command, uint32_t word, void* first, void* second);
    size_t GetHostCallbackCount();

private:
    std::vector<zostl::intrusive_ptr<SharedLibrary>> mLibraries;
    std::vector<ISharedLibraryHostCallback*> mHostCallbacks;
    Zo::Thread::Mutex mMutex;
};

SharedLibraryRegistry* GetSharedLibraryRegistry();
// Publishes the registry; returns the previous one.
SharedLibraryRegistry* SetSharedLibraryRegistry(SharedLibraryRegistry* registry);

} // namespace Axl

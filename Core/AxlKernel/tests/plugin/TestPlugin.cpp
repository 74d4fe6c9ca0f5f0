// A tiny plug-in for the registry tests. Behaviours (one per build):
//  good     - loads, can unload, answers "TestPluginAdd" with a + b;
//  refuse   - answers "OnSharedLibraryLoad" with true and a result of 0 (a refusal);
//  pinned   - has no "CanSharedLibraryUnload" handler;
//  noexport - lacks the start-up function.
// Every plug-in tells the host "TestPluginLoaded" and "TestPluginUnloaded" through the
// host query function it was given.

#include "Core/AxlKernel/system/SharedLibraryQuery.h"

#include <cstdint>
#include <cstring>

namespace {

Axl::SharedLibraryQueryFunction gHost = nullptr;
void* gHostContext = nullptr;
int gContextToken = 0;

const Axl::SharedLibraryVersion kVersion{"TestPlugin", "test plug-in", 3, 8};

void TellHost(const char* name)
{
    if (gHost)
        gHost(name, gHostContext, nullptr, 0, 0, 0);
}

bool Query(const char* name, void* context, void* result, uint32_t a, uint32_t b, uint32_t)
{
    if (context != &gContextToken)
        return false;
    if (std::strcmp(name, Axl::kQueryOnSharedLibraryLoad) == 0)
    {
        TellHost("TestPluginLoaded");
#if defined(QM_TEST_PLUGIN_REFUSE)
        *static_cast<uintptr_t*>(result) = 0;
#else
        *static_cast<uintptr_t*>(result) = 1;
#endif
        return true;
    }
    if (std::strcmp(name, Axl::kQueryOnSharedLibraryUnload) == 0)
    {
        TellHost("TestPluginUnloaded");
        return true;
    }
#if !defined(QM_TEST_PLUGIN_PINNED)
    if (std::strcmp(name, Axl::kQueryCanSharedLibraryUnload) == 0)
    {
        *static_cast<uintptr_t*>(result) = 1;
        return true;
    }
#endif
    if (std::strcmp(name, Axl::kQueryGetSharedLibraryVersion) == 0)
    {
        *static_cast<const Axl::SharedLibraryVersion**>(result) = &kVersion;
        return true;
    }
    if (std::strcmp(name, "TestPluginAdd") == 0)
    {
        *static_cast<uintptr_t*>(result) = uintptr_t(a) + b;
        return true;
    }
    return false;
}

} // namespace

#if !defined(QM_TEST_PLUGIN_NOEXPORT)
extern "C" __attribute__((visibility("default"))) bool
ZoSharedLibraryStartupFunction(Axl::SharedLibraryQueryFunction hostFunction, void* hostContext,
                               Axl::SharedLibraryQueryFunction* pluginFunction, void** pluginContext)
{
    gHost = hostFunction;
    gHostContext = hostContext;
    *pluginFunction = &Query;
    *pluginContext = &gContextToken;
    return true;
}
#else
extern "C" __attribute__((visibility("default"))) bool TestPluginWithoutStartup()
{
    uintptr_t result = 0;
    return Query("TestPluginAdd", &gContextToken, &result, 1, 1, 0);
}
#endif

#include "Core/AxlKernel/system/AppPluginServices.h"
#include "Core/AxlKernel/system/SharedLibraryQuery.h"

#include <atomic>
#include <cstring>

namespace Axl {

namespace {

std::atomic<void*> gServices[kAppPluginServiceCount];

} // namespace

const SharedLibraryVersion& GetAppVersion()
{
    static const SharedLibraryVersion kVersion{"Quillmoor", "Quillmoor game client", 0, 8};
    return kVersion;
}

void SetAppPluginService(uint32_t index, void* service)
{
    if (index < kAppPluginServiceCount)
        gServices[index].store(service, std::memory_order_release);
}

void* GetAppPluginService(uint32_t index)
{
    return index < kAppPluginServiceCount ? gServices[index].load(std::memory_order_acquire) : nullptr;
}

bool AppPluginServicesQuery(const char* name, void*, void* result, uint32_t, uint32_t, uint32_t)
{
    if (!name || !result)
        return false;
    if (std::strcmp(name, kQueryGetSharedLibraryVersion) == 0)
    {
        *static_cast<const SharedLibraryVersion**>(result) = &GetAppVersion();
        return true;
    }
    if (std::strcmp(name, "GetAppPluginServices") == 0)
    {
        void** services = static_cast<void**>(result);
        for (uint32_t i = 0; i < kAppPluginServiceCount; ++i)
            services[i] = GetAppPluginService(i);
        return true;
    }
    return false;
}

} // namespace Axl

#pragma once
// The program's own query function: the first library of the shared-library registry, and
// the host query function every plug-in is handed.

#include <cstdint>

namespace Axl {

struct SharedLibraryVersion;

inline constexpr uint32_t kAppPluginServiceCount = 16;

// "GetSharedLibraryVersion": stores the program's version record (const
// SharedLibraryVersion*) in the result place. "GetAppPluginServices": fills the result
// place (an array of sixteen pointers) with the application's services. True for those
// two names, false for any other.
bool AppPluginServicesQuery(const char* name, void* context, void* result, uint32_t a, uint32_t b, uint32_t c);

// The application's service table, filled by the application shell as its services start.
void SetAppPluginService(uint32_t index, void* service);
void* GetAppPluginService(uint32_t index);
const SharedLibraryVersion& GetAppVersion();

} // namespace Axl

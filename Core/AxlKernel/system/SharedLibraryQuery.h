#pragma once
// How the program and its plug-ins talk: query functions called with a text name, and the
// start-up function every plug-in exports.

#include <cstdint>

namespace Axl {

// Handles the named question and returns true, or returns false when it does not know it.
// The result place depends on the question: a pointer-wide word for "OnSharedLibraryLoad"
// and "CanSharedLibraryUnload" (non-zero: yes), a place for a const SharedLibraryVersion*
// for "GetSharedLibraryVersion".
using SharedLibraryQueryFunction = bool (*)(const char* name, void* context, void* result, uint32_t a, uint32_t b,
                                            uint32_t c);

// Exported by every plug-in under this name: hands back the plug-in's query function and
// its context; true on success.
using SharedLibraryStartupFunction = bool (*)(SharedLibraryQueryFunction hostFunction, void* hostContext,
                                              SharedLibraryQueryFunction* pluginFunction, void** pluginContext);

inline constexpr const char* kSharedLibraryStartupFunctionName = "ZoSharedLibraryStartupFunction";
inline constexpr const char* kQueryOnSharedLibraryLoad = "OnSharedLibraryLoad";
inline constexpr const char* kQueryOnSharedLibraryUnload = "OnSharedLibraryUnload";
inline constexpr const char* kQueryCanSharedLibraryUnload = "CanSharedLibraryUnload";
inline constexpr const char* kQueryGetSharedLibraryVersion = "GetSharedLibraryVersion";

struct SharedLibraryVersion
{
    const char* mName;
    const char* mNotice;
    uint32_t mVersion;   // 0 for the plain record
    uint32_t mInterface; // 8 for the plain record
};

} // namespace Axl

#pragma once
// The SDK's assertion hook: reports a failed check (expression text, file, line) to the
// game's hook, when one is set. Nothing else happens: the SDK goes on.

#include <cstdint>

namespace Varda {

using SdkAssertHook = void (*)(const char* expression, const char* file, uint32_t line);

// Returns the previous hook.
SdkAssertHook SetSdkAssertHook(SdkAssertHook hook);
void SdkAssertFailed(const char* expression, const char* file, uint32_t line);

} // namespace Varda

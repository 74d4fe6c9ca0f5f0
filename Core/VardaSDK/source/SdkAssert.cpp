#include "Core/VardaSDK/include/VardaSDK/SdkAssert.h"

namespace Varda {

namespace {

SdkAssertHook gHook = nullptr;

} // namespace

SdkAssertHook SetSdkAssertHook(SdkAssertHook hook)
{
    SdkAssertHook previous = gHook;
    gHook = hook;
    return previous;
}

void SdkAssertFailed(const char* expression, const char* file, uint32_t line)
{
    if (gHook)
        gHook(expression, file, line);
}

} // namespace Varda

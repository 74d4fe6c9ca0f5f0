/*
 * Finds an XInput library and keeps its entry points in gFunctions. LoadXInput fills the shared
 * globals, IsXInputAvailable and GetXInputFunctions read them, and UnloadXInput resets them. Until
 * LoadXInput has run, IsXInputAvailable is false.
 */
#include "Core/AxlKernel/input/XInputLoader.h"

#include "compat/xinput/XInput.h"

namespace Zo::Input {

namespace {

XInputFunctions gFunctions;
XInputModule gModule = nullptr;
bool gLoaded = false;

} // namespace

bool LoadXInput()
{
    if (gLoaded)
        return IsXInputAvailable();
    // Marks the attempt, not its success: after a failure, later calls return false without
    // searching again.
    gLoaded = true;
    // The last name repeats the first, as the list always has.
    static const char* const kNames[] = {"xinput9_1_0.dll", "xinput1_3.dll", "xinput1_2.dll", "xinput1_1.dll",
                                         "xinput9_1_0.dll"};
    for (const char* name : kNames)
    {
        gModule = XInputLoadLibrary(name);
        if (gModule)
        {
            gFunctions.mLibraryName = name;
            break;
        }
    }
    if (!gModule)
        return false;
    // The result rests on mGetState alone. If the loaded library lacks it, the remaining names are
    // not tried, and the other three pointers need their own null check before use.
    gFunctions.mGetState = reinterpret_cast<decltype(gFunctions.mGetState)>(XInputGetProcAddress(gModule, "XInputGetState"));
    gFunctions.mSetState = reinterpret_cast<decltype(gFunctions.mSetState)>(XInputGetProcAddress(gModule, "XInputSetState"));
    gFunctions.mGetCapabilities =
        reinterpret_cast<decltype(gFunctions.mGetCapabilities)>(XInputGetProcAddress(gModule, "XInputGetCapabilities"));
    gFunctions.mGetDSoundAudioDeviceGuids = reinterpret_cast<decltype(gFunctions.mGetDSoundAudioDeviceGuids)>(
        XInputGetProcAddress(gModule, "XInputGetDSoundAudioDeviceGuids"));
    return IsXInputAvailable();
}

bool IsXInputAvailable()
{
    return gFunctions.mGetState != nullptr;
}

const XInputFunctions& GetXInputFunctions()
{
    return gFunctions;
}

void UnloadXInput()
{
    if (gModule)
        XInputFreeLibrary(gModule);
    gModule = nullptr;
    // The pointers lead into the released library, so they must go with it; references from
    // GetXInputFunctions see the reset too.
    gFunctions = XInputFunctions{};
    gLoaded = false;
}

} // namespace Zo::Input

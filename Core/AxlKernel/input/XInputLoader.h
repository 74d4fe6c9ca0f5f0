#pragma once
// Loads the controller library at program start from the first of a fixed list of file
// names that exists, and keeps its functions.

#include <cstdint>

struct XINPUT_STATE;
struct XINPUT_VIBRATION;
struct XINPUT_CAPABILITIES;
struct XINPUT_GUID;

namespace Zo::Input {

struct XInputFunctions
{
    uint32_t (*mGetState)(uint32_t, XINPUT_STATE*) = nullptr;
    uint32_t (*mSetState)(uint32_t, XINPUT_VIBRATION*) = nullptr;
    uint32_t (*mGetCapabilities)(uint32_t, uint32_t, XINPUT_CAPABILITIES*) = nullptr;
    uint32_t (*mGetDSoundAudioDeviceGuids)(uint32_t, XINPUT_GUID*, XINPUT_GUID*) = nullptr;
    const char* mLibraryName = nullptr; // the file that loaded, or null
};

// Tries the file names in order, stopping at the first that loads, and takes its four
// functions. Runs once; later calls return the first result. True when XInputGetState
// was found.
bool LoadXInput();
bool IsXInputAvailable();
const XInputFunctions& GetXInputFunctions();
// Forgets what was loaded, so that LoadXInput runs again (tests).
void UnloadXInput();

} // namespace Zo::Input

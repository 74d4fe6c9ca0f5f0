/*
 * Answers the XInput calls from one of two sources: slots scripted by tests, or the game-pad back
 * end while that runs. The slots, the call log and the library names live in a single Layer, whose
 * mutex is locked before they are touched. A controller call is logged first, then its arguments
 * are checked, and only then is the source chosen, so refused calls appear in the log too.
 */
#include "compat/xinput/ControllersInternal.h"
#include "compat/CallLogTrim.h"
#include "compat/xinput/XInput.h"
#include "compat/xinput/XInputLayer.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

namespace {

struct ScriptEntry
{
    uint32_t mFromTick;
    // Drawn from one counter for all slots, so no two entries share a number until Reset or a wrap
    // of the counter.
    uint32_t mPacket;
    XINPUT_GAMEPAD mPad;
};

struct Slot
{
    bool mConnected = false;
    uint8_t mSubType = XINPUT_DEVSUBTYPE_GAMEPAD;
    std::vector<ScriptEntry> mScript; // in the order added; the latest start that has come wins
    XINPUT_VIBRATION mVibration{};
};

uint32_t MonotonicTick()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1'000'000u);
}

struct Layer
{
    // Not recursive: code that runs with it held, the tick source included, must not call back
    // into the layer's locking functions.
    std::mutex mLock;
    std::set<std::string> mPresent{"xinput1_3.dll"};
    std::set<std::string> mHidden;
    XInputLayer::TickSource mTickSource = &MonotonicTick;
    Slot mSlots[XUSER_MAX_COUNT];
    // Starts at 1, which leaves packet 0 to a connected slot where no entry has come yet.
    uint32_t mNextPacket = 1;
    std::vector<std::string> mLog;
    int mModuleToken = 0; // its address is the module handle

    // The caller holds mLock. Trimming comes before the append, so the newest call is in the log
    // whatever was dropped.
    void Log(const char* call, uint32_t userIndex)
    {
        compat::TrimCallLog(mLog, XInputLayer::kCallLogLimit);
        mLog.push_back(std::string(call) + "(" + std::to_string(userIndex) + ")");
    }
};

Layer& TheLayer()
{
    static Layer layer;
    return layer;
}

} // namespace

namespace XInputLayer {

// Fields are restored one at a time because the mutex cannot be assigned. The module token stays,
// so handles given out earlier still work, and the game-pad back end is left running if it was.
void Reset()
{
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.mLock);
    layer.mPresent = {"xinput1_3.dll"};
    layer.mHidden.clear();
    layer.mTickSource = &MonotonicTick;
    for (Slot& slot : layer.mSlots)
        slot = Slot{};
    layer.mNextPacket = 1;
    layer.mLog.clear();
}

// Replaces the whole set. It affects later loads only, since XInputGetProcAddress checks the
// handle and not the set.
void SetPresentLibraries(std::initializer_list<const char*> fileNames)
{
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.mLock);
    layer.mPresent.clear();
    for (const char* name : fileNames)
        layer.mPresent.insert(name);
}

void HideExport(const char* exportName)
{
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.mLock);
    layer.mHidden.insert(exportName);
}

void SetTickSource(TickSource source)
{
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.mLock);
    layer.mTickSource = source ? source : &MonotonicTick;
}

// Leaves the script and the vibration alone, so a slot pulled out and plugged in again goes on
// with both.
void SetConnected(uint32_t userIndex, bool connected, uint8_t subType)
{
    if (userIndex >= XUSER_MAX_COUNT)
        return;
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.mLock);
    layer.mSlots[userIndex].mConnected = connected;
    layer.mSlots[userIndex].mSubType = subType;
}

void Script(uint32_t userIndex, uint32_t fromTick, const XINPUT_GAMEPAD& pad)
{
    if (userIndex >= XUSER_MAX_COUNT)
        return;
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.mLock);
    // Entries may be added in any tick order, since XInputGetState searches them all. An index out
    // of range returned above and used up no packet number.
    layer.mSlots[userIndex].mScript.push_back({fromTick, layer.mNextPacket++, pad});
}

// The packet counter is not wound back, so entries added afterwards get fresh numbers.
void ClearScript(uint32_t userIndex)
{
    if (userIndex >= XUSER_MAX_COUNT)
        return;
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.mLock);
    layer.mSlots[userIndex].mScript.clear();
}

XINPUT_VIBRATION GetVibration(uint32_t userIndex)
{
    if (userIndex >= XUSER_MAX_COUNT)
        return {};
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.mLock);
    // The same test as in the controller calls, so the setting is read from the side that
    // XInputSetState currently writes to.
    if (Internal::PadsActive())
        return Internal::PadLastVibration(userIndex);
    return layer.mSlots[userIndex].mVibration;
}

std::vector<std::string> CallLog()
{
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.mLock);
    return layer.mLog;
}

void ClearCallLog()
{
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.mLock);
    layer.mLog.clear();
}

} // namespace XInputLayer

uint32_t XInputGetState(uint32_t userIndex, XINPUT_STATE* state)
{
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.mLock);
    layer.Log("XInputGetState", userIndex);
    if (userIndex >= XUSER_MAX_COUNT || !state)
        return ERROR_BAD_ARGUMENTS;
    if (XInputLayer::Internal::PadsActive())
        return XInputLayer::Internal::PadState(userIndex, state);
    const Slot& slot = layer.mSlots[userIndex];
    if (!slot.mConnected)
        return ERROR_DEVICE_NOT_CONNECTED;
    const uint32_t now = layer.mTickSource();
    const ScriptEntry* current = nullptr;
    // With starts 100, 300 and 200 added in that order and now at 250, the loop takes 100, passes
    // over 300 (250 - 300 is negative) and ends on 200. Between equal starts the one added later
    // wins, because of the >=. Across the wrap, a start of 0xFFFFFFF0 at now 0x10 differs by 32
    // and so has come. This holds while the ticks compared lie less than 2^31 ms apart, about 24.8
    // days.
    for (const ScriptEntry& entry : slot.mScript)
    {
        // An entry has come when its start is not ahead of now (signed difference: wrap-safe).
        if (int32_t(now - entry.mFromTick) >= 0 && (!current || int32_t(entry.mFromTick - current->mFromTick) >= 0))
            current = &entry;
    }
    // Without a current entry the call still succeeds, with packet 0 and a pad at rest.
    std::memset(state, 0, sizeof *state);
    if (current)
    {
        state->dwPacketNumber = current->mPacket;
        state->Gamepad = current->mPad;
    }
    return ERROR_SUCCESS;
}

uint32_t XInputSetState(uint32_t userIndex, XINPUT_VIBRATION* vibration)
{
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.mLock);
    layer.Log("XInputSetState", userIndex);
    if (userIndex >= XUSER_MAX_COUNT || !vibration)
        return ERROR_BAD_ARGUMENTS;
    if (XInputLayer::Internal::PadsActive())
        return XInputLayer::Internal::PadVibration(userIndex, *vibration);
    Slot& slot = layer.mSlots[userIndex];
    if (!slot.mConnected)
        return ERROR_DEVICE_NOT_CONNECTED;
    slot.mVibration = *vibration;
    return ERROR_SUCCESS;
}

uint32_t XInputGetCapabilities(uint32_t userIndex, uint32_t flags, XINPUT_CAPABILITIES* capabilities)
{
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.mLock);
    layer.Log("XInputGetCapabilities", userIndex);
    // Flags may be 0 or XINPUT_FLAG_GAMEPAD; any other bit is refused, even for a connected slot.
    if (userIndex >= XUSER_MAX_COUNT || !capabilities || (flags & ~XINPUT_FLAG_GAMEPAD) != 0)
        return ERROR_BAD_ARGUMENTS;
    const Slot& slot = layer.mSlots[userIndex];
    const bool pads = XInputLayer::Internal::PadsActive();
    // PadConnected refreshes the slot table, so a pad just plugged in or pulled out counts here
    // without a state call before it.
    if (pads ? !XInputLayer::Internal::PadConnected(userIndex) : !slot.mConnected)
        return ERROR_DEVICE_NOT_CONNECTED;
    std::memset(capabilities, 0, sizeof *capabilities);
    capabilities->Type = XINPUT_DEVTYPE_GAMEPAD;
    capabilities->SubType = pads ? XINPUT_DEVSUBTYPE_GAMEPAD : slot.mSubType;
    // Every button and the full range of each axis and motor.
    capabilities->Gamepad.wButtons = 0xF3FF;
    capabilities->Gamepad.bLeftTrigger = capabilities->Gamepad.bRightTrigger = 0xFF;
    // In these signed fields 0xFFC0 reads back as -64.
    capabilities->Gamepad.sThumbLX = capabilities->Gamepad.sThumbLY = int16_t(0xFFC0);
    capabilities->Gamepad.sThumbRX = capabilities->Gamepad.sThumbRY = int16_t(0xFFC0);
    capabilities->Vibration.wLeftMotorSpeed = capabilities->Vibration.wRightMotorSpeed = 0xFF;
    return ERROR_SUCCESS;
}

uint32_t XInputGetDSoundAudioDeviceGuids(uint32_t userIndex, XINPUT_GUID* renderGuid, XINPUT_GUID* captureGuid)
{
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.mLock);
    layer.Log("XInputGetDSoundAudioDeviceGuids", userIndex);
    if (userIndex >= XUSER_MAX_COUNT || !renderGuid || !captureGuid)
        return ERROR_BAD_ARGUMENTS;
    const bool connected = XInputLayer::Internal::PadsActive() ? XInputLayer::Internal::PadConnected(userIndex)
                                                               : layer.mSlots[userIndex].mConnected;
    if (!connected)
        return ERROR_DEVICE_NOT_CONNECTED;
    // No headset: the null identifiers.
    std::memset(renderGuid, 0, sizeof *renderGuid);
    std::memset(captureGuid, 0, sizeof *captureGuid);
    return ERROR_SUCCESS;
}

// Names match exactly, case included. Each present library gives the same handle, so hidden
// exports are hidden from all of them.
XInputModule XInputLoadLibrary(const char* fileName)
{
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.mLock);
    // The null test must come first, because the lookup builds a std::string from the name.
    if (!fileName || !layer.mPresent.count(fileName))
        return nullptr;
    return &layer.mModuleToken;
}

// Hiding works at lookup only: an address fetched earlier, or a direct call, still reaches the
// function. The caller has to cast the result back to the function's own signature before calling
// it.
void* XInputGetProcAddress(XInputModule module, const char* exportName)
{
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.mLock);
    if (module != &layer.mModuleToken || !exportName || layer.mHidden.count(exportName))
        return nullptr;
    const std::string name(exportName);
    if (name == "XInputGetState")
        return reinterpret_cast<void*>(&XInputGetState);
    if (name == "XInputSetState")
        return reinterpret_cast<void*>(&XInputSetState);
    if (name == "XInputGetCapabilities")
        return reinterpret_cast<void*>(&XInputGetCapabilities);
    if (name == "XInputGetDSoundAudioDeviceGuids")
        return reinterpret_cast<void*>(&XInputGetDSoundAudioDeviceGuids);
    return nullptr;
}

// Nothing to release: the handle is the address of a member of a static object, so it stays usable
// after this call.
void XInputFreeLibrary(XInputModule)
{
}

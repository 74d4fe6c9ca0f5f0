/*
 * Sets up the devices in Init, then drives them from Update. Init gives every device a pointer
 * back to this system and announces its state through the connection callback, which has to be set
 * beforehand to hear it. Update polls the connected controllers, probes at most one absent
 * controller, polls the keyboard if that is switched on, and ends with the update callback, whose
 * result it returns. Key events leave through DispatchEvent while the keyboard is polled.
 */
#include "Core/AxlKernel/input/InputSystem.h"
#include "Core/AxlKernel/input/XInputLoader.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <algorithm>
#include <cmath>

namespace Zo::Input {

InputSystem::InputSystem() = default;

InputSystem::~InputSystem() = default;

bool InputSystem::Init()
{
    if (mInitialised)
        return true;
    // Set before any callback runs, so a callback that calls Init again returns at once.
    mInitialised = true;
    // Read once for all four controllers: LoadXInput must have run by now for them to be marked as
    // using XInput.
    const bool xinput = IsXInputAvailable();
    for (uint32_t i = 0; i < kControllerCount; ++i)
    {
        Controller& controller = mControllers[i];
        controller.mIndex = i;
        controller.mSystem = this;
        controller.mConnected = false;
        controller.mUsesXInput = xinput;
        controller.mXInputUserIndex = i;
    }
    mKeyboard.mSystem = this;
    mKeyboard.mConnected = true;
    mMouse.mSystem = this;
    mMouse.mConnected = true;
    NotifyConnection(&mKeyboard, true);
    NotifyConnection(&mMouse, true);
    for (Controller& controller : mControllers)
        NotifyConnection(&controller, false);
    return true;
}

bool InputSystem::Shutdown()
{
    if (mInitialised)
    {
        // The connection callback is not told about the controllers dropped here; a later Init
        // announces all devices afresh.
        mInitialised = false;
        for (Controller& controller : mControllers)
            controller.mConnected = false;
    }
    return true;
}

void InputSystem::SetOption(int32_t kind, float value)
{
    switch (kind)
    {
    case kOptionDeadZone:
        mDeadZone = std::clamp(value, 0.0f, 1.0f);
        break;
    case kOptionPressThreshold:
        mPressThreshold = std::clamp(value, 0.0f, 1.0f);
        break;
    case kOption3:
        mOption3 = value;
        break;
    case kOption4:
        // 2147483520 is the largest float below 2^31; 2147483647 would round up to 2^31 and
        // overflow the conversion. NaN and the infinities give 0.
        mOption4 = std::isfinite(value) ? int32_t(std::clamp(value, -2147483648.0f, 2147483520.0f)) : 0;
        break;
    case kOptionKeyboardPolling:
        // The fraction is dropped, so 2.7 gives 2 and 0.5 gives 0, which is off. Negatives, NaN
        // and values from 256 up also give 0 rather than being clamped.
        mKeyboardPolling = value > 0.0f && value < 256.0f ? uint8_t(value) : 0;
        break;
    case kOption6:
        mOption6 = value > 0.0f && value < 256.0f ? uint8_t(value) : 0;
        break;
    case kOptionControllersKeptConnected:
        mKeptConnected = value > 0.0f && value < 256.0f ? uint8_t(value) : 0;
        break;
    default:
        break;
    }
}

uint32_t InputSystem::GetDeviceInfos(DeviceInfo* infos, uint32_t capacity)
{
    const InputDevice* devices[] = {&mControllers[0], &mControllers[1], &mControllers[2], &mControllers[3],
                                    &mKeyboard, &mMouse};
    uint32_t count = 0;
    for (const InputDevice* device : devices)
    {
        if (count >= capacity)
            break;
        // A null infos only counts, still limited by capacity, so pass at least 6 to learn the
        // full number.
        if (infos)
            device->GetDeviceInfo(infos[count]);
        ++count;
    }
    return count;
}

InputDevice* InputSystem::GetDevice(uint32_t kind, uint32_t index)
{
    if (kind == kDeviceKindController && index < kControllerCount)
        return &mControllers[index];
    if (kind == kDeviceKindMouse && index == 0)
        return &mMouse;
    if (kind == kDeviceKindKeyboard && index == 0)
        return &mKeyboard;
    return nullptr;
}

InputSystem::ConnectionCallback InputSystem::SetConnectionCallback(ConnectionCallback function, void* userData)
{
    // Only the old function comes back; a caller that wants to restore it later must keep the old
    // userData itself.
    const ConnectionCallback previous = mConnectionCallback;
    mConnectionCallback = function;
    mConnectionUserData = userData;
    return previous;
}

void InputSystem::NotifyConnection(InputDevice* device, bool connected)
{
    if (mConnectionCallback)
        mConnectionCallback(device, connected, mConnectionUserData);
}

InputSystem::Callback2 InputSystem::SetCallback2(Callback2 function, void* userData)
{
    const Callback2 previous = mCallback2;
    mCallback2 = function;
    mCallback2UserData = userData;
    return previous;
}

InputSystem::UpdateCallback InputSystem::SetUpdateCallback(UpdateCallback function, void* userData)
{
    const UpdateCallback previous = mUpdateCallback;
    mUpdateCallback = function;
    mUpdateUserData = userData;
    return previous;
}

int32_t InputSystem::Update()
{
    // The update callback runs even before Init and after Shutdown; only the device polling is
    // skipped.
    if (!mInitialised)
        return mUpdateCallback ? mUpdateCallback(mUpdateUserData) : 0;
    for (Controller& controller : mControllers)
        if (controller.mConnected)
            controller.Poll();

    const uint32_t now = Zo::Time::GetTickCount();
    // Unsigned subtraction survives a wrap of the tick counter: 0x00000080 - 0xFFFFFF80 is 256, so
    // a probe is due.
    if (now - mLastProbeTick >= kProbeIntervalMs)
    {
        mLastProbeTick = now;
        // The slots take turns, so a given one comes up at most once per 1000 ms (4 x 250). A
        // connected controller uses up its turn without a second poll, since the loop above covers
        // it.
        mProbeIndex = (mProbeIndex + 1) % kControllerCount;
        Controller& probed = mControllers[mProbeIndex];
        if (!probed.mConnected)
            probed.Poll();
    }

    if (mKeyboardPolling != 0)
        mKeyboard.Poll(mKeyboardPolling);

    return mUpdateCallback ? mUpdateCallback(mUpdateUserData) : 0;
}

InputSystem::EventCallback InputSystem::SetEventCallback(EventCallback function, void* userData, uint32_t word)
{
    const EventCallback previous = mEventCallback;
    mEventCallback = function;
    mEventUserData = userData;
    mEventWord = word;
    return previous;
}

int32_t InputSystem::DispatchEvent(const InputEvent& event)
{
    return mEventCallback ? mEventCallback(event, mEventUserData) : 0;
}

} // namespace Zo::Input

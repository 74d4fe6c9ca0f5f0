/*
 * Turns XInput pad snapshots into slot values, press counters and events. Poll reads the pad,
 * settles the connection state, scales the raw fields and hands each slot in use to StepSlot,
 * which stores the value and reports a press or release. Those slots form the changed mask, from
 * which Poll dispatches events and HasChanged answers until the next poll. Poll and StepSlot need
 * mSystem set, since dead zone, press threshold and last packet numbers come from it.
 */
#include "Core/AxlKernel/input/Controller.h"
#include "Core/AxlKernel/input/InputSystem.h"
#include "Core/AxlKernel/input/XInputLoader.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include "compat/xinput/XInput.h"

#include <algorithm>
#include <cmath>

namespace Zo::Input {

namespace {

constexpr uint32_t kHoldGrowthMs = 200;
// Growth stops here so that a held counter never runs into kCounterReleased (0xFFFF).
constexpr uint16_t kCounterMaxHeld = 0xFFFD;
constexpr float kStickScale = 0.000030518f; // about 1 / 32767.5

bool IsPressedCounter(uint16_t counter)
{
    return counter != kCounterUp && counter != kCounterReleased;
}

// XInput button bit of each button slot (8 to 23 except the triggers).
struct ButtonBit
{
    uint32_t mSlot;
    uint16_t mBit;
};
constexpr ButtonBit kButtons[] = {
    {kSlotPadLeft, XINPUT_GAMEPAD_DPAD_LEFT},   {kSlotPadUp, XINPUT_GAMEPAD_DPAD_UP},
    {kSlotPadRight, XINPUT_GAMEPAD_DPAD_RIGHT}, {kSlotPadDown, XINPUT_GAMEPAD_DPAD_DOWN},
    {kSlotX, XINPUT_GAMEPAD_X},                 {kSlotY, XINPUT_GAMEPAD_Y},
    {kSlotB, XINPUT_GAMEPAD_B},                 {kSlotA, XINPUT_GAMEPAD_A},
    {kSlotBack, XINPUT_GAMEPAD_BACK},           {kSlotStart, XINPUT_GAMEPAD_START},
    {kSlotLeftShoulder, XINPUT_GAMEPAD_LEFT_SHOULDER}, {kSlotRightShoulder, XINPUT_GAMEPAD_RIGHT_SHOULDER},
    {kSlotLeftStickPress, XINPUT_GAMEPAD_LEFT_THUMB},  {kSlotRightStickPress, XINPUT_GAMEPAD_RIGHT_THUMB},
};

} // namespace

void Controller::GetDeviceInfo(DeviceInfo& info) const
{
    info.mKind = kDeviceKindController;
    info.mIndex = mIndex;
    if (mUsesXInput)
    {
        info.mSubtype = kSubtypeXInputGamepad;
        const XInputFunctions& xinput = GetXInputFunctions();
        XINPUT_CAPABILITIES capabilities{};
        // When the capability query is missing or fails, the gamepad subtype set above stands.
        if (xinput.mGetCapabilities &&
            xinput.mGetCapabilities(mXInputUserIndex, XINPUT_FLAG_GAMEPAD, &capabilities) == ERROR_SUCCESS &&
            capabilities.SubType != XINPUT_DEVSUBTYPE_GAMEPAD)
            info.mSubtype = kSubtypeXInputOther;
        SetName(info, "XInput Controller");
    }
    else
    {
        info.mSubtype = kSubtypeController;
        SetName(info, "Controller");
    }
}

float Controller::GetValue(uint32_t id, bool digital) const
{
    if (id < kInputIdController || id >= kInputIdController + kControllerSlotCount)
        return 0.0f;
    const float value = mValues[id - kInputIdController];
    if (!digital)
        return value;
    const float threshold = mSystem ? mSystem->GetPressThreshold() : 0.5f;
    // The sign is dropped, so with a threshold of 0.5 a stick at -0.8 gives 1.0.
    return std::fabs(value) >= threshold ? 1.0f : 0.0f;
}

bool Controller::HasChanged(uint32_t id, bool pressed) const
{
    if (id < kInputIdController || id >= kInputIdController + kControllerSlotCount)
        return false;
    const uint32_t slot = id - kInputIdController;
    return (mChangedMask >> slot & 1u) != 0 && IsPressedCounter(mCounters[slot]) == pressed;
}

bool Controller::GetValues(float values[kControllerSlotCount], bool digital) const
{
    for (uint32_t slot = 0; slot < kControllerSlotCount; ++slot)
        values[slot] = GetValue(kInputIdController + slot, digital);
    return mConnected;
}

// The connection state and the last packet number stay, so a pad still sending the same packet
// does not refill the slots.
void Controller::Clear()
{
    std::fill(std::begin(mCounters), std::end(mCounters), uint16_t(0));
    std::fill(std::begin(mValues), std::end(mValues), 0.0f);
    mChangedMask = 0;
}

bool Controller::StepSlot(uint32_t slot, float value, uint32_t elapsed)
{
    const float magnitude = std::fabs(value);
    // The dead zone affects only the stored value; the press test below uses the raw magnitude.
    mValues[slot] = magnitude < mSystem->GetDeadZone() ? 0.0f : std::clamp(value, -1.0f, 1.0f);
    uint16_t& counter = mCounters[slot];
    if (magnitude < mSystem->GetPressThreshold())
    {
        // A release takes two steps: the first sets kCounterReleased and reports it, the next goes
        // quietly to kCounterUp. A new press may start from either state.
        if (counter == kCounterReleased)
        {
            counter = kCounterUp;
            return false;
        }
        if (counter != kCounterUp)
        {
            counter = kCounterReleased;
            return true;
        }
        return false;
    }
    if (counter == kCounterReleased || counter == kCounterUp)
    {
        counter = 1;
        return true;
    }
    // Held: the counter grows while the controller keeps reporting changes.
    if (elapsed > kHoldGrowthMs && counter < kCounterMaxHeld)
        ++counter;
    return false;
}

void Controller::Poll()
{
    const uint32_t now = Zo::Time::GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps.
    const uint32_t elapsed = now - mLastEventTick;
    mChangedMask = 0;

    const XInputFunctions& xinput = GetXInputFunctions();
    XINPUT_STATE state{};
    const bool read = mUsesXInput && xinput.mGetState && xinput.mGetState(mXInputUserIndex, &state) == ERROR_SUCCESS;
    // With a count of 2, controllers 0 and 1 pass as connected even when the read fails.
    const bool keptConnected = mIndex < mSystem->GetControllersKeptConnected();
    if (!read && !keptConnected)
    {
        if (mConnected)
        {
            mConnected = false;
            mSystem->NotifyConnection(this, false);
        }
        return;
    }
    if (!mConnected)
    {
        // Set before the notification, so a handler asking IsConnected gets the new state.
        mConnected = true;
        mSystem->NotifyConnection(this, true);
    }
    if (!read)
        return;
    // An unchanged packet ends the poll with an empty mask, so counters move only on new packets.
    if (state.dwPacketNumber == mSystem->GetLastPacket(mIndex))
        return;
    mSystem->SetLastPacket(mIndex, state.dwPacketNumber);

    float values[kControllerSlotCount] = {};
    const XINPUT_GAMEPAD& pad = state.Gamepad;
    // The half centres the uneven range: -32768 becomes -32767.5 and 32767 becomes 32767.5, giving
    // about -1 and 1.
    values[kSlotLeftStickX] = (float(pad.sThumbLX) + 0.5f) * kStickScale;
    values[kSlotLeftStickY] = (float(pad.sThumbLY) + 0.5f) * kStickScale;
    values[kSlotRightStickX] = (float(pad.sThumbRX) + 0.5f) * kStickScale;
    values[kSlotRightStickY] = (float(pad.sThumbRY) + 0.5f) * kStickScale;
    for (const ButtonBit& button : kButtons)
        values[button.mSlot] = (pad.wButtons & button.mBit) ? 1.0f : 0.0f;
    values[kSlotLeftTrigger] = float(pad.bLeftTrigger) / 255.0f;
    values[kSlotRightTrigger] = float(pad.bRightTrigger) / 255.0f;

    for (uint32_t slot = 0; slot < kControllerSlotCount; ++slot)
    {
        if (slot >= 4 && slot < 8)
            continue; // slots 4-7 are always 0
        if (StepSlot(slot, values[slot], elapsed))
            mChangedMask |= 1u << slot;
    }
    if (mChangedMask == 0)
        return;
    // Only polls with a press or release restart the hold time, so counters grow once over 200 ms
    // have passed since the last one.
    mLastEventTick = now;
    // Dispatching waits until all slots are stepped, so a handler reading other slots sees this
    // poll's values.
    for (uint32_t slot = 0; slot < kControllerSlotCount; ++slot)
    {
        if ((mChangedMask >> slot & 1u) == 0)
            continue;
        InputEvent event{};
        event.mDeviceKind = kDeviceKindController;
        event.mDeviceIndex = mIndex;
        // Triggers sit in slots 20 and 21, so they are sent as buttons though their value is
        // analog.
        event.mInputType = slot < 8 ? kInputTypeControllerAxis : kInputTypeControllerButton;
        event.mInputId = kInputIdController + slot;
        event.mController.mValue = mValues[slot];
        event.mController.mCounter = mCounters[slot];
        mSystem->DispatchEvent(event);
    }
}

} // namespace Zo::Input

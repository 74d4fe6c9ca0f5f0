#pragma once
// A game controller of the input system: 24 input slots, each with a value and a state
// counter, read through XInput once per poll.

#include "Core/AxlKernel/input/InputDevice.h"

namespace Zo::Input {

class Controller final : public InputDevice
{
public:
    void GetDeviceInfo(DeviceInfo& info) const override;
    bool IsConnected() const override { return mConnected; }
    // The slot's value of a controller input id; with digital 1.0 or 0.0 by the press
    // threshold. 0 for ids outside 2000-2023.
    float GetValue(uint32_t id, bool digital) const;
    // True when the slot changed in the last poll and is pressed (or released) as asked.
    bool HasChanged(uint32_t id, bool pressed) const;
    // Copies the 24 values; returns whether the controller is connected.
    bool GetValues(float values[kControllerSlotCount], bool digital) const;
    void Clear();
    int32_t Reserved0() const { return 0; }
    int32_t Reserved1() const { return 0; }

    uint16_t GetCounter(uint32_t slot) const { return slot < kControllerSlotCount ? mCounters[slot] : 0; }
    uint32_t GetChangedMask() const { return mChangedMask; }
    uint32_t GetIndex() const { return mIndex; }

private:
    friend class InputSystem;
    // Reads the controller and dispatches an event per changed slot.
    void Poll();
    // One slot's step; true when it reports an event.
    bool StepSlot(uint32_t slot, float value, uint32_t elapsed);

    InputSystem* mSystem = nullptr;
    uint32_t mIndex = 0;
    uint16_t mCounters[kControllerSlotCount] = {};
    float mValues[kControllerSlotCount] = {};
    uint32_t mChangedMask = 0;
    bool mConnected = false;
    uint32_t mLastEventTick = 0;
    bool mUsesXInput = false;
    uint32_t mXInputUserIndex = 0;
};

} // namespace Zo::Input

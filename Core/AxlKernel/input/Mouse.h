#pragma once
// The mouse of the input system: cursor and buttons through the input source.

#include "Core/AxlKernel/input/InputDevice.h"

namespace Zo::Input {

class Mouse final : public InputDevice
{
public:
    void GetDeviceInfo(DeviceInfo& info) const override;
    bool IsConnected() const override { return true; }
    void GetBounds(int32_t bounds[4]) const;
    void SetBounds(const int32_t bounds[4]);
    bool GetCursorPosition(int32_t& x, int32_t& y) const;
    // With relative the offsets are added to the current screen position.
    bool SetCursorPosition(int32_t x, int32_t y, bool relative);
    bool IsButtonDown(uint32_t id) const;
    // The states of 1000 to 1004.
    void GetButtons(uint8_t buttons[5]) const;
    void Reserved() {}

private:
    friend class InputSystem;
    InputSystem* mSystem = nullptr;
    uint32_t mIndex = 0;
    bool mConnected = false;
    int32_t mBounds[4] = {int32_t(0x80000000u), int32_t(0x80000000u), 0x7FFFFFFF, 0x7FFFFFFF};
};

// Mouse buttons by input id (1000 left, 1001 middle, 1002 right, 1003 X1, 1004 X2),
// after the system's button swap; false for any other id.
bool IsMouseButtonDown(uint32_t id);

} // namespace Zo::Input

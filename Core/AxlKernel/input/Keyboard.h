#pragma once
// The keyboard of the input system: key queries through the input source, and polling of
// every key into key events with a short history.

#include "Core/AxlKernel/input/InputDevice.h"

#include <cstddef>
#include <deque>

namespace Zo::Input {

class Keyboard final : public InputDevice
{
public:
    static constexpr size_t kHistorySize = 12;

    void GetDeviceInfo(DeviceInfo& info) const override;
    bool IsConnected() const override { return true; }
    bool IsKeyDown(uint32_t virtualKey) const;
    // The toggle bit of Caps Lock, Num Lock and Scroll Lock; 0 for other keys.
    uint32_t GetToggleState(uint32_t virtualKey) const;
    // Shift, control and alt in bits 0-2, either Windows key in bit 4.
    static uint8_t GetModifiers();
    // One byte (0 or 1) per virtual key: the down bit of the keyboard state table.
    void GetKeyStates(uint8_t states[256]) const;
    void ClearHistory();
    const char* GetLocaleName() const { return "en-us"; }

    const std::deque<InputEvent>& GetHistory() const { return mHistory; }
    bool GetStoredKey(uint32_t virtualKey) const { return virtualKey < 256 && (mKeyBits[virtualKey / 64] >> (virtualKey % 64)) & 1; }

private:
    friend class InputSystem;
    // Mode 1 reads the state table once, other modes the asynchronous state key by key.
    void Poll(uint8_t mode);

    InputSystem* mSystem = nullptr;
    uint32_t mIndex = 0;
    bool mConnected = false;
    uint64_t mKeyBits[4] = {};
    std::deque<InputEvent> mHistory;
};

// Whether a key or mouse button is down with exactly the given modifiers (bits 0, 1, 2
// and 4; a mask of 1023 accepts any).
bool IsKeyPressedWithModifiers(uint32_t key, uint32_t modifierMask);

} // namespace Zo::Input

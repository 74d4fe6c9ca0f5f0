#pragma once
// Input ids, device records and input events shared by the input devices, and the base of
// every device.

#include <cstdint>

namespace Zo::Input {

// Input ids: 0-254 keyboard keys by virtual-key code, then mouse and controller inputs.
inline constexpr uint32_t kInputIdMouseLeft = 1000;
inline constexpr uint32_t kInputIdMouseMiddle = 1001;
inline constexpr uint32_t kInputIdMouseRight = 1002;
inline constexpr uint32_t kInputIdMouseX1 = 1003;
inline constexpr uint32_t kInputIdMouseX2 = 1004;
inline constexpr uint32_t kInputIdMouseMove = 1100;
inline constexpr uint32_t kInputIdMouseWheel = 1101;
inline constexpr uint32_t kInputIdController = 2000; // + slot
inline constexpr uint32_t kControllerSlotCount = 24;

// Controller slots.
enum : uint32_t
{
    kSlotLeftStickX = 0, kSlotLeftStickY = 1, kSlotRightStickX = 2, kSlotRightStickY = 3,
    kSlotPadLeft = 8, kSlotPadUp = 9, kSlotPadRight = 10, kSlotPadDown = 11,
    kSlotX = 12, kSlotY = 13, kSlotB = 14, kSlotA = 15, kSlotBack = 16, kSlotStart = 17,
    kSlotLeftShoulder = 18, kSlotRightShoulder = 19, kSlotLeftTrigger = 20, kSlotRightTrigger = 21,
    kSlotLeftStickPress = 22, kSlotRightStickPress = 23,
};

// Device kinds.
inline constexpr uint32_t kDeviceKindController = 1;
inline constexpr uint32_t kDeviceKindMouse = 2;
inline constexpr uint32_t kDeviceKindKeyboard = 4;

// Input types of events.
inline constexpr uint32_t kInputTypeKey = 1;
inline constexpr uint32_t kInputTypeControllerButton = 3;
inline constexpr uint32_t kInputTypeControllerAxis = 4;

// Modifier mask bits.
inline constexpr uint8_t kModifierShift = 0x01;
inline constexpr uint8_t kModifierControl = 0x02;
inline constexpr uint8_t kModifierAlt = 0x04;
inline constexpr uint8_t kModifierOS = 0x10;

// State counter values of an input: 0 up, 0xFFFF just released, 1 and more pressed.
inline constexpr uint16_t kCounterUp = 0;
inline constexpr uint16_t kCounterReleased = 0xFFFF;

// Device subtypes.
inline constexpr uint32_t kSubtypeXInputGamepad = 4;
inline constexpr uint32_t kSubtypeXInputOther = 11;
inline constexpr uint32_t kSubtypeController = 13;

inline constexpr uint32_t kDeviceNameLength = 64;

struct DeviceInfo
{
    uint32_t mKind;
    uint32_t mSubtype;
    uint32_t mIndex;
    char16_t mName[kDeviceNameLength]; // zero-terminated
};

struct InputEvent
{
    uint32_t mDeviceKind;
    uint32_t mDeviceIndex;
    uint32_t mInputType;
    uint32_t mInputId;
    union
    {
        struct
        {
            uint8_t mModifiers;
            uint8_t mPressed;
            uint16_t mRepeatCount;
        } mKey;
        struct
        {
            float mValue;
            uint16_t mCounter;
        } mController;
    };
};

class InputSystem;

class InputDevice
{
public:
    virtual ~InputDevice() = default;
    virtual void GetDeviceInfo(DeviceInfo& info) const = 0;
    virtual bool IsConnected() const = 0;

protected:
    static void SetName(DeviceInfo& info, const char* name);
};

} // namespace Zo::Input

#pragma once
// The controller interface the input system calls, with the numeric values it uses. Headless
// there is no controller hardware behind it: each user slot plays back states scripted by
// tests (XInputLayer.h), chosen by the tick count of the layer's clock. With the game-pad
// back end started (Controllers.h) the slots are the pads plugged in.

#include <cstdint>

// Result codes.
inline constexpr uint32_t ERROR_SUCCESS = 0;
inline constexpr uint32_t ERROR_BAD_ARGUMENTS = 160;
inline constexpr uint32_t ERROR_DEVICE_NOT_CONNECTED = 1167;

inline constexpr uint32_t XUSER_MAX_COUNT = 4;

// Button bits of XINPUT_GAMEPAD::wButtons.
inline constexpr uint16_t XINPUT_GAMEPAD_DPAD_UP = 0x0001;
inline constexpr uint16_t XINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
inline constexpr uint16_t XINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
inline constexpr uint16_t XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;
inline constexpr uint16_t XINPUT_GAMEPAD_START = 0x0010;
inline constexpr uint16_t XINPUT_GAMEPAD_BACK = 0x0020;
inline constexpr uint16_t XINPUT_GAMEPAD_LEFT_THUMB = 0x0040;
inline constexpr uint16_t XINPUT_GAMEPAD_RIGHT_THUMB = 0x0080;
inline constexpr uint16_t XINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100;
inline constexpr uint16_t XINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200;
inline constexpr uint16_t XINPUT_GAMEPAD_A = 0x1000;
inline constexpr uint16_t XINPUT_GAMEPAD_B = 0x2000;
inline constexpr uint16_t XINPUT_GAMEPAD_X = 0x4000;
inline constexpr uint16_t XINPUT_GAMEPAD_Y = 0x8000;

// Device types and subtypes of XINPUT_CAPABILITIES.
inline constexpr uint8_t XINPUT_DEVTYPE_GAMEPAD = 0x01;
inline constexpr uint8_t XINPUT_DEVSUBTYPE_GAMEPAD = 0x01;
inline constexpr uint8_t XINPUT_DEVSUBTYPE_WHEEL = 0x02;
inline constexpr uint8_t XINPUT_DEVSUBTYPE_ARCADE_STICK = 0x03;

// Flag of XInputGetCapabilities.
inline constexpr uint32_t XINPUT_FLAG_GAMEPAD = 0x00000001;

struct XINPUT_GAMEPAD
{
    uint16_t wButtons;
    uint8_t bLeftTrigger;
    uint8_t bRightTrigger;
    int16_t sThumbLX;
    int16_t sThumbLY;
    int16_t sThumbRX;
    int16_t sThumbRY;
};

struct XINPUT_STATE
{
    uint32_t dwPacketNumber;
    XINPUT_GAMEPAD Gamepad;
};

struct XINPUT_VIBRATION
{
    uint16_t wLeftMotorSpeed;
    uint16_t wRightMotorSpeed;
};

struct XINPUT_CAPABILITIES
{
    uint8_t Type;
    uint8_t SubType;
    uint16_t Flags;
    XINPUT_GAMEPAD Gamepad;
    XINPUT_VIBRATION Vibration;
};

struct XINPUT_GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

// The controller calls. Each returns ERROR_SUCCESS or an error code; a slot with nothing
// plugged in answers ERROR_DEVICE_NOT_CONNECTED.
uint32_t XInputGetState(uint32_t userIndex, XINPUT_STATE* state);
uint32_t XInputSetState(uint32_t userIndex, XINPUT_VIBRATION* vibration);
uint32_t XInputGetCapabilities(uint32_t userIndex, uint32_t flags, XINPUT_CAPABILITIES* capabilities);
uint32_t XInputGetDSoundAudioDeviceGuids(uint32_t userIndex, XINPUT_GUID* renderGuid, XINPUT_GUID* captureGuid);

// Run-time loading: the library of the given file name when the layer offers it (null
// otherwise), and the address of one of its exports by name (null when it lacks it).
using XInputModule = void*;
XInputModule XInputLoadLibrary(const char* fileName);
void* XInputGetProcAddress(XInputModule module, const char* exportName);
void XInputFreeLibrary(XInputModule module);

/*
 * Presents up to four SDL game controllers as XInput user slots, translating their buttons, axes
 * and rumble. Queries for a pad go through Connected, which checks the index and refreshes the
 * slot table first, so plugging and pulling are noticed by the next call without an event loop.
 * The slots and the running flag sit in one static object without a lock of its own; the calls
 * from XInput.cpp reach it with that layer's mutex held.
 */
#include "compat/xinput/Controllers.h"
#include "compat/xinput/ControllersInternal.h"
#include "compat/xinput/XInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

namespace {

// One user slot. It is free exactly when controller is null, and Refresh relies on that alone.
struct Pad
{
    SDL_GameController* controller = nullptr;
    // Identifies the device while it stays plugged in. The device index will not do for that,
    // since SDL renumbers it as devices come and go.
    SDL_JoystickID instance = -1;
    XINPUT_GAMEPAD last{};
    uint32_t packet = 0;
    XINPUT_VIBRATION vibration{};
};

struct Pads
{
    bool running = false;
    Pad slots[XUSER_MAX_COUNT];
};

Pads& ThePads()
{
    static Pads pads;
    return pads;
}

// Also fits an empty slot. Resetting the whole Pad keeps the old pad's packet, last state and
// vibration from passing to the next pad in this slot.
void Close(Pad& pad)
{
    if (pad.controller)
        SDL_GameControllerClose(pad.controller);
    pad = Pad{};
}

// Pads pulled out free their slots; new ones take the lowest free slot.
void Refresh()
{
    Pads& pads = ThePads();
    // Brings SDL's device states up to date by hand; the attached checks below and the reads in
    // Read depend on it.
    SDL_GameControllerUpdate();
    // Freeing comes before filling, so a pad found in this same pass can take a slot just given
    // up.
    for (Pad& pad : pads.slots) {
        if (pad.controller && !SDL_GameControllerGetAttached(pad.controller))
            Close(pad);
    }
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (!SDL_IsGameController(index))
            continue;
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
        bool open = false;
        for (const Pad& pad : pads.slots)
            open = open || (pad.controller && pad.instance == instance);
        if (open)
            continue;
        Pad* free = nullptr;
        for (Pad& pad : pads.slots) {
            if (!pad.controller) {
                free = &pad;
                break;
            }
        }
        // With all four slots taken, further pads wait until a later refresh finds one free.
        if (!free)
            return;
        // If opening fails the slot stays free, and the next refresh tries the device again.
        if (SDL_GameController* controller = SDL_GameControllerOpen(index)) {
            free->controller = controller;
            free->instance = instance;
            free->packet = 1;
        }
    }
}

// Turning happens in 32 bits because -32768 becomes 32768, which int16_t cannot hold; it is cut to
// 32767. The other end, 32767, becomes -32767.
int16_t Stick(SDL_GameController* controller, SDL_GameControllerAxis axis, bool turn)
{
    const int32_t value = SDL_GameControllerGetAxis(controller, axis);
    return int16_t(turn ? std::min<int32_t>(-value, 32767) : value);
}

uint8_t Trigger(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    const int32_t value = std::max<int32_t>(SDL_GameControllerGetAxis(controller, axis), 0);
    // Adding 16383, half the divisor, rounds to nearest: a raw 64 gives 32703 / 32767 = 0, while
    // 65 gives 32958 / 32767 = 1.
    return uint8_t((value * 255 + 16383) / 32767);
}

XINPUT_GAMEPAD Read(SDL_GameController* controller)
{
    struct Bit
    {
        SDL_GameControllerButton button;
        uint16_t bit;
    };
    static const Bit kBits[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
        {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
        {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
        {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
        {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
    };
    XINPUT_GAMEPAD pad{};
    for (const Bit& bit : kBits) {
        if (SDL_GameControllerGetButton(controller, bit.button))
            pad.wButtons = uint16_t(pad.wButtons | bit.bit);
    }
    pad.bLeftTrigger = Trigger(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    pad.bRightTrigger = Trigger(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    pad.sThumbLX = Stick(controller, SDL_CONTROLLER_AXIS_LEFTX, false);
    pad.sThumbLY = Stick(controller, SDL_CONTROLLER_AXIS_LEFTY, true);
    pad.sThumbRX = Stick(controller, SDL_CONTROLLER_AXIS_RIGHTX, false);
    pad.sThumbRY = Stick(controller, SDL_CONTROLLER_AXIS_RIGHTY, true);
    return pad;
}

// The pointer leads into the static slot table, so a later refresh can empty or refill what it
// points to; use it within the same call.
Pad* Connected(uint32_t userIndex)
{
    if (userIndex >= XUSER_MAX_COUNT)
        return nullptr;
    Refresh();
    Pad& pad = ThePads().slots[userIndex];
    return pad.controller ? &pad : nullptr;
}

} // namespace

namespace XInputLayer {

bool StartControllers(std::string* error)
{
    Pads& pads = ThePads();
    // SDL counts subsystem starts, so returning here keeps one start matched by the one quit in
    // StopControllers.
    if (pads.running)
        return true;
    // A pad reads the same whether or not the window has the focus, as XInput's do.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    pads.running = true;
    return true;
}

void StopControllers()
{
    Pads& pads = ThePads();
    if (!pads.running)
        return;
    // The handles belong to the subsystem, so they are closed before it quits.
    for (Pad& pad : pads.slots)
        Close(pad);
    pads.running = false;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool ControllersRunning()
{
    return ThePads().running;
}

} // namespace XInputLayer

namespace XInputLayer::Internal {

bool PadsActive()
{
    return ThePads().running;
}

uint32_t PadState(uint32_t userIndex, XINPUT_STATE* state)
{
    Pad* pad = Connected(userIndex);
    if (!pad)
        return ERROR_DEVICE_NOT_CONNECTED;
    const XINPUT_GAMEPAD now = Read(pad->controller);
    // Comparing bytes equals comparing fields, as XINPUT_GAMEPAD is 12 bytes without padding. A
    // new pad starts with an all-zero last state and packet 1, so its first read reports 1 when at
    // rest and 2 when a button is already held.
    if (std::memcmp(&now, &pad->last, sizeof now) != 0) {
        pad->last = now;
        ++pad->packet;
    }
    std::memset(state, 0, sizeof *state);
    state->dwPacketNumber = pad->packet;
    state->Gamepad = now;
    return ERROR_SUCCESS;
}

uint32_t PadVibration(uint32_t userIndex, const XINPUT_VIBRATION& vibration)
{
    Pad* pad = Connected(userIndex);
    if (!pad)
        return ERROR_DEVICE_NOT_CONNECTED;
    pad->vibration = vibration;
    // A pad without rumble still takes the setting, as XInput's do.
    SDL_GameControllerRumble(pad->controller, vibration.wLeftMotorSpeed, vibration.wRightMotorSpeed, 0xFFFF);
    return ERROR_SUCCESS;
}

bool PadConnected(uint32_t userIndex)
{
    return Connected(userIndex) != nullptr;
}

// Reads the slot without refreshing, so it tells what the last refresh left there; a free slot
// gives zeros.
XINPUT_VIBRATION PadLastVibration(uint32_t userIndex)
{
    return userIndex < XUSER_MAX_COUNT ? ThePads().slots[userIndex].vibration : XINPUT_VIBRATION{};
}

} // namespace XInputLayer::Internal

/*
 * Answers key queries straight from the current input source and, separately, turns state changes
 * into key events. Poll compares each key with the bits remembered in mKeyBits; a difference flips
 * the bit, enters the history and goes to InputSystem::DispatchEvent. IsKeyDown and GetModifiers
 * do not use those bits, so they can be ahead of the last event. Mouse buttons are answered only
 * under their input ids from 1000 up.
 */
#include "Core/AxlKernel/input/Keyboard.h"
#include "Core/AxlKernel/input/InputSource.h"
#include "Core/AxlKernel/input/InputSystem.h"
#include "Core/AxlKernel/input/Mouse.h"
#include "Core/AxlKernel/input/VirtualKeys.h"

namespace Zo::Input {

namespace {

// The mouse buttons also have virtual keys; they are never keyboard keys.
bool IsMouseButtonKey(uint32_t key)
{
    return key == uint32_t(VK_LBUTTON) || key == uint32_t(VK_RBUTTON) || key == uint32_t(VK_MBUTTON) ||
           key == uint32_t(VK_XBUTTON1) || key == uint32_t(VK_XBUTTON2);
}

bool IsAsyncDown(uint32_t key)
{
    return key < 256 && (GetInputSource().GetAsyncKeyState(int32_t(key)) & kAsyncKeyDown) != 0;
}

} // namespace

void Keyboard::GetDeviceInfo(DeviceInfo& info) const
{
    info.mKind = kDeviceKindKeyboard;
    info.mSubtype = 0;
    info.mIndex = mIndex;
    SetName(info, "Keyboard");
}

bool Keyboard::IsKeyDown(uint32_t virtualKey) const
{
    // Virtual key 1, the left button, gives false here, while input id 1000 reports that button
    // with the swap applied.
    if (IsMouseButtonKey(virtualKey))
        return false;
    if (virtualKey >= kInputIdMouseLeft && virtualKey <= kInputIdMouseX2)
        return IsMouseButtonDown(virtualKey);
    return IsAsyncDown(virtualKey);
}

uint32_t Keyboard::GetToggleState(uint32_t virtualKey) const
{
    if (virtualKey != uint32_t(VK_CAPITAL) && virtualKey != uint32_t(VK_NUMLOCK) && virtualKey != uint32_t(VK_SCROLL))
        return 0;
    return GetInputSource().GetKeyState(int32_t(virtualKey)) & kKeyToggled;
}

uint8_t Keyboard::GetModifiers()
{
    uint8_t modifiers = 0;
    if (IsAsyncDown(VK_SHIFT))
        modifiers |= kModifierShift;
    if (IsAsyncDown(VK_CONTROL))
        modifiers |= kModifierControl;
    if (IsAsyncDown(VK_MENU))
        modifiers |= kModifierAlt;
    if (IsAsyncDown(VK_LWIN) || IsAsyncDown(VK_RWIN))
        modifiers |= kModifierOS;
    return modifiers;
}

void Keyboard::GetKeyStates(uint8_t states[256]) const
{
    // Zeroed first, so a source that fails without writing leaves every key up.
    uint8_t table[256] = {};
    GetInputSource().GetKeyboardState(table);
    for (int i = 0; i < 256; ++i)
        states[i] = (table[i] & kKeyTableDown) ? 1 : 0;
}

void Keyboard::ClearHistory()
{
    // A key still held when its bit is cleared is reported as pressed again by the next Poll.
    for (uint64_t& bits : mKeyBits)
        bits = 0;
    mHistory.clear();
}

void Keyboard::Poll(uint8_t mode)
{
    IInputSource& source = GetInputSource();
    uint8_t table[256] = {};
    if (mode == 1)
        source.GetKeyboardState(table);
    for (uint32_t key = 0; key < 255; ++key)
    {
        if (IsMouseButtonKey(key) || key == uint32_t(VK_PACKET))
            continue;
        const bool pressed = mode == 1 ? (table[key] & kKeyTableDown) != 0
                                       : (source.GetAsyncKeyState(int32_t(key)) & kAsyncKeyDown) != 0;
        if (pressed == GetStoredKey(key))
            continue;
        InputEvent event{};
        event.mDeviceKind = kDeviceKindKeyboard;
        event.mDeviceIndex = mIndex;
        event.mInputType = kInputTypeKey;
        event.mInputId = key;
        // Read live even in mode 1, so the modifiers can be newer than the table that revealed the
        // change.
        event.mKey.mModifiers = GetModifiers();
        event.mKey.mPressed = pressed ? 1 : 0;
        event.mKey.mRepeatCount = 0;
        // The two states differ here, so XOR sets the bit on a press and clears it on a release;
        // key 65 is bit 1 of word 1. Flipping before DispatchEvent lets a callback that calls
        // GetStoredKey see the new state.
        mKeyBits[key / 64] ^= uint64_t(1) << (key % 64);
        // Drops the oldest event first, so the history holds the newest 12.
        if (mHistory.size() == kHistorySize)
            mHistory.pop_front();
        mHistory.push_back(event);
        if (mSystem)
            mSystem->DispatchEvent(event);
    }
}

bool IsKeyPressedWithModifiers(uint32_t key, uint32_t modifierMask)
{
    // Mouse ids are answered before the modifier test, so modifierMask has no effect on them.
    if (key >= kInputIdMouseLeft && key <= kInputIdMouseX2)
        return IsMouseButtonDown(key);
    if (IsMouseButtonKey(key))
        return false;
    constexpr uint32_t kAnyModifiers = 1023;
    constexpr uint32_t kModifierBits = kModifierShift | kModifierControl | kModifierAlt | kModifierOS;
    // The match is exact: mask 0 needs all four modifiers up, and an extra one held fails the
    // test. Asking for VK_SHIFT itself needs the shift bit in the mask, because GetModifiers
    // counts that key too.
    if (modifierMask != kAnyModifiers && Keyboard::GetModifiers() != (modifierMask & kModifierBits))
        return false;
    return IsAsyncDown(key);
}

} // namespace Zo::Input

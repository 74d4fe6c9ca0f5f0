/*
 * Turns SDL's physical key positions into the numbers Windows gives the same keys, with no state
 * of its own. MapKey works out letters, digits and F1 to F10 by arithmetic, since SDL numbers
 * those in unbroken runs, and looks the rest up in a table. SidedKey complements it: MapKey gives
 * both Shift keys the generic code 0x10, and SidedKey tells left from right.
 */
#include "compat/win32/DesktopKeys.h"

namespace Win32Layer::Internal {

bool MapKey(SDL_Scancode code, KeyCode* key)
{
    // Indexed by letter, A first. Set-1 codes follow the rows of the keyboard, not the alphabet,
    // so they need a table where the virtual keys are plain 'A' + i.
    static const int kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                         0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        const int i = code - SDL_SCANCODE_A;
        *key = KeyCode{'A' + i, kLetterScans[i], false};
        return true;
    }
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) {
        // SDL places 0 after 9, as on the keyboard's top row. The 1 key gives i = 0, so '1' and
        // 0x02; the 0 key gives i = 9, so '0' and 0x0B.
        const int i = code - SDL_SCANCODE_1; // 1..9, then 0
        *key = KeyCode{i == 9 ? '0' : '1' + i, 0x02 + i, false};
        return true;
    }
    // The run stops at F10 (0x79, scan code 0x44): the scan codes of F11 and F12 do not continue
    // it, so those two stand in the table below.
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10) {
        const int i = code - SDL_SCANCODE_F1;
        *key = KeyCode{0x70 + i, 0x3B + i, false};
        return true;
    }
    struct Entry
    {
        SDL_Scancode code;
        KeyCode key;
    };
    // Neither number identifies a key by itself. Home and keypad 7 share scan code 0x47 and differ
    // in the extended flag; Enter and keypad Enter share both 0x0D and 0x1C and differ in the flag
    // too.
    static const Entry kKeys[] = {
        {SDL_SCANCODE_F11, {0x7A, 0x57, false}},       {SDL_SCANCODE_F12, {0x7B, 0x58, false}},
        {SDL_SCANCODE_RETURN, {0x0D, 0x1C, false}},    {SDL_SCANCODE_ESCAPE, {0x1B, 0x01, false}},
        {SDL_SCANCODE_BACKSPACE, {0x08, 0x0E, false}}, {SDL_SCANCODE_TAB, {0x09, 0x0F, false}},
        {SDL_SCANCODE_SPACE, {0x20, 0x39, false}},     {SDL_SCANCODE_MINUS, {0xBD, 0x0C, false}},
        {SDL_SCANCODE_EQUALS, {0xBB, 0x0D, false}},    {SDL_SCANCODE_LEFTBRACKET, {0xDB, 0x1A, false}},
        {SDL_SCANCODE_RIGHTBRACKET, {0xDD, 0x1B, false}}, {SDL_SCANCODE_BACKSLASH, {0xDC, 0x2B, false}},
        {SDL_SCANCODE_SEMICOLON, {0xBA, 0x27, false}}, {SDL_SCANCODE_APOSTROPHE, {0xDE, 0x28, false}},
        {SDL_SCANCODE_GRAVE, {0xC0, 0x29, false}},     {SDL_SCANCODE_COMMA, {0xBC, 0x33, false}},
        {SDL_SCANCODE_PERIOD, {0xBE, 0x34, false}},    {SDL_SCANCODE_SLASH, {0xBF, 0x35, false}},
        {SDL_SCANCODE_CAPSLOCK, {0x14, 0x3A, false}},  {SDL_SCANCODE_PRINTSCREEN, {0x2C, 0x37, true}},
        {SDL_SCANCODE_SCROLLLOCK, {0x91, 0x46, false}}, {SDL_SCANCODE_PAUSE, {0x13, 0x45, false}},
        {SDL_SCANCODE_INSERT, {0x2D, 0x52, true}},     {SDL_SCANCODE_HOME, {0x24, 0x47, true}},
        {SDL_SCANCODE_PAGEUP, {0x21, 0x49, true}},     {SDL_SCANCODE_DELETE, {0x2E, 0x53, true}},
        {SDL_SCANCODE_END, {0x23, 0x4F, true}},        {SDL_SCANCODE_PAGEDOWN, {0x22, 0x51, true}},
        {SDL_SCANCODE_RIGHT, {0x27, 0x4D, true}},      {SDL_SCANCODE_LEFT, {0x25, 0x4B, true}},
        {SDL_SCANCODE_DOWN, {0x28, 0x50, true}},       {SDL_SCANCODE_UP, {0x26, 0x48, true}},
        {SDL_SCANCODE_NUMLOCKCLEAR, {0x90, 0x45, true}}, {SDL_SCANCODE_KP_DIVIDE, {0x6F, 0x35, true}},
        {SDL_SCANCODE_KP_MULTIPLY, {0x6A, 0x37, false}}, {SDL_SCANCODE_KP_MINUS, {0x6D, 0x4A, false}},
        {SDL_SCANCODE_KP_PLUS, {0x6B, 0x4E, false}},   {SDL_SCANCODE_KP_ENTER, {0x0D, 0x1C, true}},
        {SDL_SCANCODE_KP_1, {0x61, 0x4F, false}},      {SDL_SCANCODE_KP_2, {0x62, 0x50, false}},
        {SDL_SCANCODE_KP_3, {0x63, 0x51, false}},      {SDL_SCANCODE_KP_4, {0x64, 0x4B, false}},
        {SDL_SCANCODE_KP_5, {0x65, 0x4C, false}},      {SDL_SCANCODE_KP_6, {0x66, 0x4D, false}},
        {SDL_SCANCODE_KP_7, {0x67, 0x47, false}},      {SDL_SCANCODE_KP_8, {0x68, 0x48, false}},
        {SDL_SCANCODE_KP_9, {0x69, 0x49, false}},      {SDL_SCANCODE_KP_0, {0x60, 0x52, false}},
        {SDL_SCANCODE_KP_PERIOD, {0x6E, 0x53, false}}, {SDL_SCANCODE_NONUSBACKSLASH, {0xE2, 0x56, false}},
        {SDL_SCANCODE_APPLICATION, {0x5D, 0x5D, true}}, {SDL_SCANCODE_LCTRL, {0x11, 0x1D, false}},
        {SDL_SCANCODE_LSHIFT, {0x10, 0x2A, false}},    {SDL_SCANCODE_LALT, {0x12, 0x38, false}},
        {SDL_SCANCODE_LGUI, {0x5B, 0x5B, true}},       {SDL_SCANCODE_RCTRL, {0x11, 0x1D, true}},
        {SDL_SCANCODE_RSHIFT, {0x10, 0x36, false}},    {SDL_SCANCODE_RALT, {0x12, 0x38, true}},
        {SDL_SCANCODE_RGUI, {0x5C, 0x5C, true}},
    };
    for (const Entry& entry : kKeys) {
        if (entry.code == code) {
            *key = entry.key;
            return true;
        }
    }
    // On this path *key is left as the caller had it.
    return false;
}

// Zero doubles as "not a sided modifier". A nonzero code is held in addition to the generic one
// from MapKey, not in its place.
int SidedKey(SDL_Scancode code)
{
    switch (code) {
    case SDL_SCANCODE_LSHIFT: return 0xA0;
    case SDL_SCANCODE_RSHIFT: return 0xA1;
    case SDL_SCANCODE_LCTRL: return 0xA2;
    case SDL_SCANCODE_RCTRL: return 0xA3;
    case SDL_SCANCODE_LALT: return 0xA4;
    case SDL_SCANCODE_RALT: return 0xA5;
    default: return 0;
    }
}

} // namespace Win32Layer::Internal

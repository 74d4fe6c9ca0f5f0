#pragma once
// Virtual-key codes: the id space of keyboard keys (input ids 0 to 254) and of the
// asynchronous key state of the input source.

#include <cstdint>

namespace Zo::Input {

inline constexpr int32_t VK_LBUTTON = 0x01;
inline constexpr int32_t VK_RBUTTON = 0x02;
inline constexpr int32_t VK_CANCEL = 0x03;
inline constexpr int32_t VK_MBUTTON = 0x04;
inline constexpr int32_t VK_XBUTTON1 = 0x05;
inline constexpr int32_t VK_XBUTTON2 = 0x06;
inline constexpr int32_t VK_BACK = 0x08;
inline constexpr int32_t VK_TAB = 0x09;
inline constexpr int32_t VK_CLEAR = 0x0C;
inline constexpr int32_t VK_RETURN = 0x0D;
inline constexpr int32_t VK_SHIFT = 0x10;
inline constexpr int32_t VK_CONTROL = 0x11;
inline constexpr int32_t VK_MENU = 0x12; // alt
inline constexpr int32_t VK_PAUSE = 0x13;
inline constexpr int32_t VK_CAPITAL = 0x14; // caps lock
inline constexpr int32_t VK_ESCAPE = 0x1B;
inline constexpr int32_t VK_SPACE = 0x20;
inline constexpr int32_t VK_PRIOR = 0x21;
inline constexpr int32_t VK_NEXT = 0x22;
inline constexpr int32_t VK_END = 0x23;
inline constexpr int32_t VK_HOME = 0x24;
inline constexpr int32_t VK_LEFT = 0x25;
inline constexpr int32_t VK_UP = 0x26;
inline constexpr int32_t VK_RIGHT = 0x27;
inline constexpr int32_t VK_DOWN = 0x28;
inline constexpr int32_t VK_SNAPSHOT = 0x2C;
inline constexpr int32_t VK_INSERT = 0x2D;
inline constexpr int32_t VK_DELETE = 0x2E;
inline constexpr int32_t VK_HELP = 0x2F;
// '0' to '9' and 'A' to 'Z' are their character codes.
inline constexpr int32_t VK_LWIN = 0x5B;
inline constexpr int32_t VK_RWIN = 0x5C;
inline constexpr int32_t VK_NUMPAD0 = 0x60; // to VK_NUMPAD9 = 0x69
inline constexpr int32_t VK_MULTIPLY = 0x6A;
inline constexpr int32_t VK_ADD = 0x6B;
inline constexpr int32_t VK_SEPARATOR = 0x6C;
inline constexpr int32_t VK_SUBTRACT = 0x6D;
inline constexpr int32_t VK_DECIMAL = 0x6E;
inline constexpr int32_t VK_DIVIDE = 0x6F;
inline constexpr int32_t VK_F1 = 0x70; // to VK_F24 = 0x87
inline constexpr int32_t VK_NUMLOCK = 0x90;
inline constexpr int32_t VK_SCROLL = 0x91;
inline constexpr int32_t VK_OEM_1 = 0xBA;      // ;:
inline constexpr int32_t VK_OEM_PLUS = 0xBB;   // =+
inline constexpr int32_t VK_OEM_COMMA = 0xBC;  // ,<
inline constexpr int32_t VK_OEM_MINUS = 0xBD;  // -_
inline constexpr int32_t VK_OEM_PERIOD = 0xBE; // .>
inline constexpr int32_t VK_OEM_2 = 0xBF;      // /?
inline constexpr int32_t VK_OEM_3 = 0xC0;      // `~
inline constexpr int32_t VK_OEM_4 = 0xDB;      // [{
inline constexpr int32_t VK_OEM_5 = 0xDC;      // \|
inline constexpr int32_t VK_OEM_6 = 0xDD;      // ]}
inline constexpr int32_t VK_OEM_7 = 0xDE;      // '"
inline constexpr int32_t VK_OEM_AX = 0xE1;
inline constexpr int32_t VK_PACKET = 0xE7;
inline constexpr int32_t VK_OEM_CLEAR = 0xFE;

// Bits of the asynchronous key state and of the keyboard state table.
inline constexpr uint16_t kAsyncKeyDown = 0x8000;
inline constexpr uint8_t kKeyTableDown = 0x80;
inline constexpr uint8_t kKeyToggled = 0x01;

} // namespace Zo::Input

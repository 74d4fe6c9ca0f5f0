#pragma once
// The keyboard and mouse state the editor's tools react to: held keys (virtual-key codes
// 0-255), the modifier flags (1 shift, 2 control, 4 alt), the combined flags (modifiers plus
// 8, 16, 32 for buttons 0, 1, 2 held), held buttons (ids 1000-1002 as bits 0-2), the pointer,
// the press sequence (the button that opened it, where and with what value) and the wheel.
// Key codes past 255 and button ids outside 1000-1002 change nothing.

#include <cstdint>

struct InputState
{
    uint32_t keys[8];
    uint32_t modifiers;
    uint32_t combined;
    uint32_t buttons;
    float x, y;
    int32_t firstButton; // 0: no press sequence open
    float firstX, firstY;
    int32_t firstValue;
    int32_t wheel;
    uint8_t rest[52];

    static constexpr int32_t kFirstButtonId = 1000;
    static constexpr int32_t kButtonCount = 3;

    // Zeroes everything but the pointer position and the wheel.
    void Clear();
    void ClearUnless(bool keep);
    void KeyDown(uint32_t key);
    void KeyUp(uint32_t key);
    bool IsKeyDown(uint32_t key) const;
    void RecomputeFlags();
    void ButtonDown(int32_t button, float px, float py, int32_t value);
    void ButtonUp(int32_t button, float px, float py);
    void Move(float px, float py);
    int32_t AddWheel(int32_t delta);
};
static_assert(sizeof(InputState) == 124);

// Zeroes the whole record.
void ClearInputRecord(InputState& state);

// Hue in degrees (any value; one that is not finite counts as 0), saturation and value in
// [0, 1] to red, green, blue; returns out.
float* HueToRgb(float* out, float hue, float saturation, float value);
// Red, green, blue to hue in degrees [0, 360), saturation (max - min) / max and value max;
// hue and saturation 0 when max - min is 2^-16 or less. Returns out.
float* RgbToHsv(float* out, float red, float green, float blue);

// Four rows of four 32-bit words, row r at out + r x stride bytes: word k of row r is
// source[(s >> 2k) & 3] with s the byte r of selector.
void FillRowsBySelector(void* out, uint32_t stride, uint32_t selector, const uint32_t (&source)[4]);

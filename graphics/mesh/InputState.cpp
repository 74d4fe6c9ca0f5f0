/*
 * Tracks held keys and buttons as bits and derives the flag words from them. Key events rebuild
 * both flag words through RecomputeFlags, while button events change only their own bit in
 * combined, so the two ways must agree on the bit layout. The free functions convert between
 * colour models and spread words over rows, and share no state with the input record.
 */
#include "graphics/mesh/InputState.h"

#include <algorithm>

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kKeyShift = 16, kKeyControl = 17, kKeyAlt = 18;

// Leaves index unwritten when the id is out of range.
bool ButtonIndex(int32_t button, uint32_t& index)
{
    if (button < InputState::kFirstButtonId || button >= InputState::kFirstButtonId + InputState::kButtonCount)
        return false;
    index = uint32_t(button - InputState::kFirstButtonId);
    return true;
}

} // namespace

void InputState::Clear()
{
    std::memset(keys, 0, sizeof keys);
    modifiers = combined = buttons = 0;
    firstButton = 0;
    firstX = firstY = 0.0f;
    firstValue = 0;
    std::memset(rest, 0, sizeof rest);
}

void InputState::ClearUnless(bool keep)
{
    if (!keep)
        Clear();
}

void InputState::KeyDown(uint32_t key)
{
    if (key > 255)
        return;
    keys[key / 32] |= 1u << (key % 32);
    RecomputeFlags();
}

void InputState::KeyUp(uint32_t key)
{
    if (key > 255)
        return;
    keys[key / 32] &= ~(1u << (key % 32));
    RecomputeFlags();
}

bool InputState::IsKeyDown(uint32_t key) const
{
    return key <= 255 && (keys[key / 32] & (1u << (key % 32)));
}

void InputState::RecomputeFlags()
{
    modifiers = (IsKeyDown(kKeyShift) ? 1u : 0u) | (IsKeyDown(kKeyControl) ? 2u : 0u) | (IsKeyDown(kKeyAlt) ? 4u : 0u);
    combined = modifiers | ((buttons & 1) ? 8u : 0u) | ((buttons & 2) ? 16u : 0u) | ((buttons & 4) ? 32u : 0u);
}

void InputState::ButtonDown(int32_t button, float px, float py, int32_t value)
{
    uint32_t index = 0;
    if (!ButtonIndex(button, index))
        return;
    buttons |= 1u << index;
    x = px;
    y = py;
    combined |= 8u << index;
    // Only the press that finds no sequence open records its place and value. After 1000 and then
    // 1001 go down, firstButton stays 1000; releasing 1000 ends the sequence even with 1001 still
    // held.
    if (firstButton == 0)
    {
        firstButton = button;
        firstX = px;
        firstY = py;
        firstValue = value;
    }
}

void InputState::ButtonUp(int32_t button, float px, float py)
{
    uint32_t index = 0;
    if (!ButtonIndex(button, index))
        return;
    buttons &= ~(1u << index);
    combined &= ~(8u << index);
    x = px;
    y = py;
    if (firstButton == button)
        firstButton = 0;
}

void InputState::Move(float px, float py)
{
    x = px;
    y = py;
}

int32_t InputState::AddWheel(int32_t delta)
{
    // Added as unsigned, so a total past the 32-bit range wraps instead of overflowing a signed
    // value.
    wheel = int32_t(uint32_t(wheel) + uint32_t(delta));
    return delta;
}

void ClearInputRecord(InputState& state)
{
    std::memset(&state, 0, sizeof state);
}

float* HueToRgb(float* out, float hue, float saturation, float value)
{
    // The hue reduced to [0, 360) exactly (any size), then moved by 60 degrees; a hue that is
    // not finite counts as 0.
    double turn = std::isfinite(hue) ? std::fmod(double(hue), 360.0) : 0.0;
    // 420 is the 60 degree shift plus a full turn, which keeps negative hues positive: -30 becomes
    // 390, then 30.
    turn = std::fmod(turn + 420.0, 360.0);
    const float e = float(turn);
    // g is the channel that gets the full value, one for each 120 degrees of the shifted hue. Hue
    // 60 shifts to 120, so g = 1 and h = 0: green and red both get value, which is yellow.
    int g = int(turn * (1.0 / 120.0));
    if (g > 2)
        g = 2;
    if (g < 0)
        g = 0;
    const float h = (e - 120.0f * float(g)) * (1.0f / 60.0f);
    out[g] = value;
    if (h > 1.0f)
    {
        out[(g + 1) % 3] = (1.0f - (2.0f - h) * saturation) * value;
        out[(g + 2) % 3] = (1.0f - saturation) * value;
    }
    else
    {
        out[(g + 1) % 3] = (1.0f - saturation) * value;
        out[(g + 2) % 3] = (1.0f - h * saturation) * value;
    }
    return out;
}

float* RgbToHsv(float* out, float red, float green, float blue)
{
    const float high = std::max(red, std::max(green, blue));
    const float low = std::min(red, std::min(green, blue));
    const float range = high - low;
    out[2] = high;
    // Written as a negation so that a range that is not a number also ends here.
    if (!(range > 1.0f / 65536.0f))
    {
        out[0] = 0.0f;
        out[1] = 0.0f;
        return out;
    }
    out[1] = range / high;
    float hue;
    if (red == high)
        hue = (green - blue) / range;
    else if (green == high)
        hue = 2.0f + (blue - red) / range;
    else
        hue = 4.0f + (red - green) / range;
    hue *= 60.0f;
    if (hue < 0.0f)
        hue += 360.0f;
    // A tiny negative hue can round to exactly 360 in the addition above; this brings it to 0.
    if (hue >= 360.0f)
        hue -= 360.0f;
    out[0] = hue;
    return out;
}

void FillRowsBySelector(void* out, uint32_t stride, uint32_t selector, const uint32_t (&source)[4])
{
    auto* base = static_cast<uint8_t*>(out);
    for (uint32_t r = 0; r < 4; ++r)
    {
        // A selector byte of 0xE4 takes the source words in order 0, 1, 2, 3; a byte of 0 repeats
        // word 0.
        const uint32_t s = (selector >> (8 * r)) & 0xFF;
        uint32_t row[4];
        for (uint32_t k = 0; k < 4; ++k)
            row[k] = source[(s >> (2 * k)) & 3];
        std::memcpy(base + size_t(r) * stride, row, sizeof row);
    }
}

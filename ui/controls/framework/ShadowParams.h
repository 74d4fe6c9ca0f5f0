#pragma once
// Soft-shadow parameters of drawables and text, the two process-wide shadow quality levels
// and the colour mix the effects use.

#include <cstdint>

namespace Zo::AxlWin {

// Serialized as the structure 0x039E3195, members 1 to 10 in this order.
struct ShadowParams
{
    uint32_t mSpreadLevel = 0;   // 0..9, sets the radii
    uint32_t mStrengthLevel = 2; // 0..9, sets alpha bias and scale
    uint32_t mThirdLevel = 3;    // stored, not read by the drawing
    float mOffsetX = 0.0f;
    float mOffsetY = 0.0f;
    float mRadiusX = 0.0f;
    float mRadiusY = 0.0f;
    float mAlphaBias = 0.0003f;
    float mAlphaScale = 0.5f;
    uint32_t mColor = 0; // only the low 24 bits (RGB) are used

    // Levels 1 to 9 set both radii to the level; other levels are only stored.
    void SetSpreadLevel(uint32_t level);
    // Levels 1 to 9 set (alpha bias, alpha scale) from the strength table.
    void SetStrengthLevel(uint32_t level);
};

inline constexpr uint32_t kStructShadowParams = 0x039E3195u;

// Stores 0 for level <= 0, 3 for level >= 3, else the level; index 0 or 1.
void SetShadowQuality(int32_t level, uint32_t index);
uint32_t GetShadowQuality(uint32_t index);
// The authored record adjusted to the quality level at index.
void ApplyShadowQuality(ShadowParams& out, const ShadowParams& authored, uint32_t index);

// Per channel (alpha, red, green, blue) trunc(a + (b - a) * t), kept to 8 bits.
uint32_t MixColor(uint32_t a, uint32_t b, float t);

} // namespace Zo::AxlWin

namespace Zo::AxlWin {

struct TypeRecord;
struct StructAccessor;

// The serialized form of ShadowParams (structure 0x039E3195) and its property accessor.
const TypeRecord& ShadowParamsRecord();
const StructAccessor& ShadowParamsAccessor();
inline constexpr uint32_t kPropShadow = 0x039A69E6u;

// Four floats (left, top, right, bottom) serialized as the structure 0x8F45B09E, members 1 to 4.
struct Margins
{
    float mLeft = 0.0f;
    float mTop = 0.0f;
    float mRight = 0.0f;
    float mBottom = 0.0f;
};
const TypeRecord& MarginsRecord();
const StructAccessor& MarginsAccessor();

} // namespace Zo::AxlWin

#pragma once
// The renderer colour constant: four floats (red, green, blue, alpha) that lit shaders
// multiply their colour by, with a count of its changes so that holders notice them.
// Process-wide, main thread only.

#include <algorithm>
#include <cstdint>

struct cColorConstant
{
    float mValue[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t mChanges = 0;
};

inline cColorConstant& ColorConstant()
{
    static cColorConstant constant;
    return constant;
}

// Stores the colour and marks the constant changed.
inline void SetColorConstant(const float value[4])
{
    cColorConstant& constant = ColorConstant();
    std::copy(value, value + 4, constant.mValue);
    ++constant.mChanges;
}

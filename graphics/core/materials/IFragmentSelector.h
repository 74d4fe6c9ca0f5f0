#pragma once
// Fragment selection: a material's rule lists name the shader fragments a draw may use, each
// under conditions over the current shader data, vertex declaration and bound textures. The
// shader generator asks the selector for the fragment ids of a pass; the model world's
// selector (ShaderFragmentConditions.h) answers.

#include <cstdint>

namespace Materials {

// One rule (a condition entry): when it passes, its provided bits join the selection word
// and, unless its fragment id is 0, fragment id + the condition's offset is chosen.
struct cShaderRule
{
    uint8_t mKind = 0;           // condition type 0-13
    uint8_t mMinimumLevel = 255; // level limit, signed: negative means none
    uint16_t mArguments[3] = {}; // a, b, c
    uint32_t mRequiredStateMask = 0; // engine vertex usages the declaration must have
    uint32_t mRequiredBits = 0;      // selection bits that must be set
    uint32_t mExcludedBits = 0;      // selection bits that must be clear
    uint32_t mProvidedBits = 0;      // selection bits added on success
    uint16_t mFragmentId = 0;
};

inline constexpr uint32_t kMaxSelectedFragments = 31;

class IFragmentSelector
{
public:
    virtual ~IFragmentSelector() = default;
    // Writes the chosen fragment ids (at most 31) to ids and returns how many it wrote.
    virtual uint32_t SelectFragments(uint32_t ruleCount, const cShaderRule* rules, uint16_t* ids) = 0;
};

} // namespace Materials

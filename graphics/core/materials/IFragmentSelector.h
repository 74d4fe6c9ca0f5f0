#pragma once
// Fragment selection, owned by the model world's shader data: turns a pass's rules into the
// list of fragment ids the current shader data asks for.

#include <cstdint>

namespace Materials {

struct cShaderRule;

inline constexpr uint32_t kMaxSelectedFragments = 31;

class IFragmentSelector
{
public:
    virtual ~IFragmentSelector() = default;
    // Writes the chosen fragment ids (at most 31) to ids and returns how many it wrote.
    virtual uint32_t SelectFragments(uint32_t ruleCount, const cShaderRule* rules, uint16_t* ids) = 0;
};

} // namespace Materials

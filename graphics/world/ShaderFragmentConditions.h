#pragma once
// Shader fragment conditions: a list of rules (cShaderRule) is evaluated in order against the
// draw's state. A rule is eligible when the selection word holds all its required bits and
// none of its excluded bits, the current vertex declaration has all its required engine
// usages and its level limit allows it (negative: no limit; else with shader-data id 567 set
// its byte must be at most the limit, and with 567 unset the limit must be 0). Its condition:
//   0 always              1 id a set                   2 id 514's word == a
//   3 never               4 id a set (+ byte of a)     5 ids a, b set
//   6 ids a, b, c set     7 byte of a == b             8 byte of a != b (a set)
//   9 ids a, b set (+ byte of a)                       10 stage a bound, stage flag != 0
//   11 id 3 set, bone count >= 1 (+ bone count - 1)    12 id 590 set, u16(word & a) == b
//   13 stage a bound
// An id outside the 2048-entry table or a stage outside the 17 texture stages fails its
// condition. A passing rule adds its provided bits and, unless its fragment id is 0, writes
// fragment id + offset (16 bits).

#include "graphics/core/materials/IFragmentSelector.h"

#include <cstdint>

// Evaluates count rules; out needs room for one value per rule. Returns the values written.
uint32_t SelectShaderFragments(uint32_t count, const Materials::cShaderRule* rules, uint16_t* out);

// The flag byte of a texture stage that condition 10 asks for (0 at start; stages 0-16).
void SetShaderFragmentStageFlag(uint32_t stage, uint8_t flag);
uint8_t GetShaderFragmentStageFlag(uint32_t stage);

// The model world's fragment selector, as the shader generator calls it.
class cShaderFragmentSelector final : public Materials::IFragmentSelector
{
public:
    uint32_t SelectFragments(uint32_t ruleCount, const Materials::cShaderRule* rules, uint16_t* ids) override;
};

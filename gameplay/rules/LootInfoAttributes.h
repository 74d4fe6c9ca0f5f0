#pragma once
// An attribute value of a loot item's description: percentage attributes read as fractions
// when asked (times 0.01), the others as they stand.

#include <cstdint>

namespace Gameplay {

inline constexpr uint32_t kLootInfoAttributeCount = 112;

// 0 for an index past the attributes.
float GetLootInfoAttribute(uint32_t index, const float (&stats)[kLootInfoAttributeCount], bool percent);

} // namespace Gameplay

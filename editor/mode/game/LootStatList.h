#pragma once
// The creature's stat list as the web service's creature update sends it ("stats"):
// "name,value,bonus" for every attribute whose value or loot bonus is above 2^-16, joined by
// ";", numbers without decimals.

#include <cstdint>
#include <string>

inline constexpr int kLootAttributeCount = 112;

// The name of an attribute index; false when it has none.
using AttributeNameLookup = bool (*)(uint32_t index, std::string& name);

void AppendLootStatList(const float (&values)[kLootAttributeCount], const float (&bonuses)[kLootAttributeCount],
                        AttributeNameLookup names, std::string& out);

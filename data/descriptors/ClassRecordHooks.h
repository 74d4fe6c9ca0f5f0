#pragma once
// The load hooks of the class records and the rules read from them: the list of character keys
// a hero class builds from its editable parts, the drop-type mask of a non-player class and
// the base attribute values a class's attribute record gives.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

namespace OV {

class ICharacterPartProperties;
struct ClassAttributes;
struct PlayerClass;

// The three key properties a character part's list may hold, in the order they are taken.
inline constexpr uint32_t kCharacterPartKeyProperties[3] = {0x0F48EB09u, 0x3A3B9D21u, 0x18C1DBE0u};

// Installs the property lookup the hero class hook uses (null: none); returns the previous one.
ICharacterPartProperties* SetCharacterPartProperties(ICharacterPartProperties* properties);

// The keys of a hero class's character list and their number; null (count 0) when the class
// has no list.
const Zo::ResourceKey* PlayerCharacterKeys(const PlayerClass& playerClass, uint32_t* count);

// The base value a class's attribute record gives attribute slot index: eleven slots take one
// of its base fields, every other slot (and a missing record) 0.
float BaseAttributeValue(const ClassAttributes* attributes, uint32_t index);

} // namespace OV

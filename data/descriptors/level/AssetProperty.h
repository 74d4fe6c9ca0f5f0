#pragma once
// Named, typed parameters of asset data: a cAssetProperty keeps its name and value as inline
// texts, the lower-case FNV-1 id of the name as its key, the hash of its value's type word,
// and at bytes 168-187 the value parsed from the text as a stored variant: 16 value bytes
// (a string as the arena slot of an interned text), 16-bit flags, 16-bit type code. Readers
// take the variant as a core ZoVariant. Inline texts from stored data may lack their
// terminator: every reader here stops at the field's count.

#include "data/descriptors/tables/AssetProperties.h"

#include <cstdint>

class ZoVariant;

namespace OV {

struct cStoredVariant
{
    uint8_t mValue[16];
    uint16_t mFlags;
    uint16_t mType; // ZoVariant type code; 0 empty
};
static_assert(sizeof(cStoredVariant) == 20);

// The value type words a property may have.
inline constexpr uint32_t kPropertyTypeInt = 0x1F886EB0u;
inline constexpr uint32_t kPropertyTypeUInt32 = 0xE48967A3u;
inline constexpr uint32_t kPropertyTypeGuid = 0x2E10AAAEu;
inline constexpr uint32_t kPropertyTypeFloat = 0x4EDCD7A9u;
inline constexpr uint32_t kPropertyTypeBool = 0x68FE5F59u;
inline constexpr uint32_t kPropertyTypeChar = 0xF6C8069Du;

// Text to value by the type word; another type word leaves the value empty.
void ParseAssetProperty(cAssetProperty& property);
// Value to text ("%d", "0x%08x", "%g", "true"/"false", the string); other types leave it.
void AssetPropertyToText(cAssetProperty& property);

cStoredVariant GetStoredValue(const cAssetProperty& property);
void SetStoredValue(cAssetProperty& property, const cStoredVariant& value);
// The parsed value as a core variant; false (out untouched) when it is empty.
bool ReadAssetPropertyValue(const cAssetProperty& property, ZoVariant& out);

// The first property whose key is the lower-case FNV-1 id of name; null when none.
const cAssetProperty* FindAssetProperty(const cAssetProperty* properties, uint32_t count, const char* name);
// The first property whose key is key; null when none.
const cAssetProperty* FindAssetPropertyByKey(const cAssetProperty* properties, uint32_t count, uint32_t key);
// The properties of a list, and their number.
cAssetProperty* AssetPropertiesOf(const cAssetPropertyList& list, uint32_t* count);

// The arena slot of an interned copy of text: one immortal block per distinct text.
uint32_t InternPropertyText(const char* text, uint32_t length);

} // namespace OV

#pragma once
// Lookups that go with the catalog records.

#include <cstdint>

namespace OV {

class cAssetRef;

// The reference to the character-type asset of a science index (0 Technology, 1 Spacetime,
// 2 Life, 3 Elements, 4 Supernatural); null for any other index.
const cAssetRef* GetCharacterTypeRef(int32_t scienceIndex);

} // namespace OV

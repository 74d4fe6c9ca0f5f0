#pragma once
// The record type an asset fuzz input names in its first four bytes (little-endian): the
// registered type with that id, else the registered type at the word modulo their count in the
// registry's index (sorted by id), so that every registered type is reachable. The rest of the
// input is the type's data. 0 for an input shorter than four bytes or an empty registry.
#include "data/descriptors/TypeRegistry.h"

#include <cstddef>
#include <cstdint>

inline constexpr size_t kAssetTypeChoiceBytes = 4;

inline uint32_t ChooseAssetType(const uint8_t* data, size_t size)
{
    if (size < kAssetTypeChoiceBytes)
        return 0;
    const uint32_t word = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    if (OV::FindTypeDescriptor(word))
        return word;
    const auto& index = OV::GetTypeRegistry().Index();
    return index.empty() ? 0 : index[word % index.size()].first;
}

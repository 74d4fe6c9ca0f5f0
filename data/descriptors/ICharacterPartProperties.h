#pragma once
// What the class records need of the property manager: whether a character part's key has a
// property list, and the keys stored in its key properties. The property manager fills it in;
// without one no part has a list.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

namespace OV {

class ICharacterPartProperties
{
public:
    // True when the property list of key (found by its instance and group) exists.
    virtual bool HasPropertyList(const Zo::ResourceKey& key) const = 0;
    // True, with the key stored in it, when that list holds the key property propertyId.
    virtual bool GetKeyProperty(const Zo::ResourceKey& key, uint32_t propertyId, Zo::ResourceKey* value) const = 0;

protected:
    ~ICharacterPartProperties() = default;
};

} // namespace OV

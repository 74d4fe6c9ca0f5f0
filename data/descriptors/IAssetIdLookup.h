#pragma once
// What the loot part hook needs of the asset catalog: the 32-bit id of an asset named by its
// full name, resolved through an asset reference (which also marks the asset wanted). The
// catalog fills it in; without it no name resolves.

#include <cstdint>

namespace OV {

class IAssetIdLookup
{
public:
    // True, with the asset's id, when the name resolves to an asset.
    virtual bool ResolveAssetId(const char* fullName, uint32_t* id) = 0;

protected:
    ~IAssetIdLookup() = default;
};

} // namespace OV

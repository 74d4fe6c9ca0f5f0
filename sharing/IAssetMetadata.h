#pragma once
// The asset metadata record of a shared creation (resource type 0x030BDEE3, the same instance
// and group as its model): the name and description the player gave it. Content sharing's
// factory makes the records; the editor reads them through the resource manager.

#include "app/resources/IResourceFactory.h"

#include <cstdint>
#include <string>

inline constexpr uint32_t kAssetMetadataType = 0x030BDEE3u;

class IAssetMetadata : public IResourceObject
{
public:
    // This record for the ids it answers (its own, the resource base, IRefCount); else null.
    virtual void* Cast(uint32_t id) = 0;
    virtual const std::u16string& GetName() const = 0;
    virtual const std::u16string& GetDescription() const = 0;

protected:
    ~IAssetMetadata() override = default;
};

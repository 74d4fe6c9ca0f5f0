#pragma once
// A creature's asset metadata record as a resource (type 0x030BDEE3): the name and the
// description the creator gave it. Content sharing's factory makes these objects; the editor
// model reads them through the resource manager when it loads a model.

#include "app/resources/IResourceFactory.h"

#include <cstdint>

// The asset id of a creation the service has not given one.
inline constexpr uint64_t kNoAssetId = ~uint64_t(0);

inline constexpr uint32_t kAssetMetadataType = 0x030BDEE3u;

class IAssetMetadata : public IResourceObject
{
public:
    virtual const char16_t* GetName() const = 0;
    virtual const char16_t* GetDescription() const = 0;

protected:
    ~IAssetMetadata() override = default;
};

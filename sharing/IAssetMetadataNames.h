#pragma once
// The creature names of content sharing's asset metadata, as the creature rig builder reaches
// them: the name stored in a creature's metadata record (resource type 0x030BDEE3, its property
// 0x030BDEE3). Content sharing publishes one implementation; until it does, none is installed
// and no creature has a metadata name.

#include <cstdint>
#include <optional>
#include <string>

struct cAssetMetadataKey
{
    uint32_t instance = 0;
    uint32_t type = 0;
    uint32_t group = 0;
};

class IAssetMetadataNames
{
public:
    // The name of the metadata record under key, or nothing when there is no record or it has
    // no name.
    virtual std::optional<std::u16string> GetAssetMetadataName(const cAssetMetadataKey& key) = 0;

protected:
    ~IAssetMetadataNames() = default;
};

namespace detail {
inline IAssetMetadataNames*& AssetMetadataNamesSlot()
{
    static IAssetMetadataNames* names = nullptr;
    return names;
}
} // namespace detail

// The installed lookup, or null while content sharing is absent.
inline IAssetMetadataNames* GetAssetMetadataNames()
{
    return detail::AssetMetadataNamesSlot();
}
// Installs a lookup (null removes it); the caller keeps ownership.
inline void SetAssetMetadataNames(IAssetMetadataNames* names)
{
    detail::AssetMetadataNamesSlot() = names;
}

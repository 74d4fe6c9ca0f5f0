#pragma once
// Look-ups of creations' metadata records through the program's resource manager: a record is
// found under its model's instance and group with the type 0x030BDEE3. Main thread.

#include "sharing/IAssetMetadataNames.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <optional>
#include <string>

class cAssetMetadata;

// The metadata record under the model key's instance and group, with one reference; null when
// there is none.
cAssetMetadata* FindAssetMetadata(const Zo::ResourceKey& modelKey);

// The server id a creation descends from: from the record's parent key on, the first parent
// record with an asset id (or, when that record has no parent instance, its parent asset id),
// at most 31 look-ups; when none is found, the record's own parent asset id. All ones for null.
uint64_t GetAncestorAssetId(const cAssetMetadata* metadata);

// A copy of the name of the metadata record of the model key; nothing when there is none.
std::optional<std::u16string> GetMetadataName(const Zo::ResourceKey& modelKey);

// The creature names of the metadata records, as the rig builder reaches them.
class cMetadataNames final : public IAssetMetadataNames
{
public:
    std::optional<std::u16string> GetAssetMetadataName(const cAssetMetadataKey& key) override;
};

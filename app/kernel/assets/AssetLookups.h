#pragma once
// Lookups of editor assets: the editor kind of an asset, and the asset subtype names of the
// content-sharing service.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

// The editor's model-type mapping (FNV-1 id of a model type name to a second id; -1 when
// unknown). The editor model installs it; without it every type is unknown.
using ModelTypeIdMapper = int32_t (*)(uint32_t modelTypeId);
void SetModelTypeIdMapper(ModelTypeIdMapper mapper);
int32_t MapModelTypeId(uint32_t modelTypeId);

// The model type of a loadable asset whose resource offers a property list; false when the
// asset has none. The model code installs it.
using AssetModelTypeQuery = bool (*)(const Zo::ResourceKey& key, uint32_t& modelType);
void SetAssetModelTypeQuery(AssetModelTypeQuery query);

// MapModelTypeId of the asset's model type when it has one; otherwise by the key's type:
// 0x2399BE55 0xD817CD63, 0x24682294 0x99F87089, 0x2B978C46 0x465C50BA, 0x3D97A8E4
// 0x3615A30B, 0x438F6347 0x1C7ECA95, 0x476A98C7 0x96B24187, any other 0.
uint32_t GetEditorKindOfAsset(const Zo::ResourceKey& key);

class cPropertyList;

// The group of the model-type configuration lists.
inline constexpr uint32_t kModelConfigurationGroup = 0x40600100u;

// The configuration list of the asset's model type: the list (MapModelTypeId of the model
// type, kModelConfigurationGroup) of the App's property manager. False when the asset has no
// model type, the type maps to no list or the manager has none; on success the caller
// receives one reference.
bool GetResourcePropertyList(const Zo::ResourceKey& key, cPropertyList*& out);

// When the name (any case) is one of the 27 content-sharing asset subtypes, stores its
// lower-cased FNV-1 hash and returns true.
bool ParseAssetSubtypeName(const char* name, uint32_t& out);

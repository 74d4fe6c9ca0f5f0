#pragma once
// The configuration property list of each model type (palettes, validation limits, placement
// volume, centring options) lives in the property manager's group 0x40600100 under an
// instance that the model-type mapping gives. The program maps through the kernel's
// MapModelTypeId (app/kernel/assets/AssetLookups.h), whose mapping the editor model installs:
// a fixed table (the three flora sizes share one list, most vehicle and building types use
// their own id), unless the editor callback table holds a mapping function, which then alone
// answers.

#include <cstdint>

// The editor's mapping: the configuration list instance of the model type, -1 (0xFFFFFFFF)
// for an unknown type.
int32_t MapEditorModelTypeId(uint32_t modelType);
// Installs MapEditorModelTypeId as the kernel's model-type mapping (MapModelTypeId).
void InstallModelTypeIdMapping();

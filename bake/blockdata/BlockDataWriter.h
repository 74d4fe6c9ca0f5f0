#pragma once
// Building the ".blockdata" records of the part library. A record is sampled from a part
// loaded into the part world: every handle (at most 8) at 0, 1/3, 2/3 and 1 of its range, the
// combinations walked like an odometer whose last handle turns fastest, the box of the part's
// meshes taken at each. The export writes each part's record into the package
// "Editors_BlockData.package" of the player data folder and, with the same bytes, as the loose
// file "BlockData/0x<group>!0x<instance>.blockdata" beside it.

#include <cstdint>
#include <string>
#include <vector>

class IPropertyManager;

namespace BlockData {

class cBlockDataManager;
class cModelWorldParts;

// The key array of a manifest list that limits an export to the parts it names.
inline constexpr uint32_t kManifestKeys = 0x053878D0u;
// Parts are loaded for the export with this creation flag.
inline constexpr uint32_t kExportCreationFlags = 4;
inline constexpr const char16_t* kBlockDataPackage = u"Editors_BlockData.package";
inline constexpr const char16_t* kBlockDataFolder = u"BlockData/";

// The record of a part of the part world; the part's handles are left at their minimum.
// Empty when the part has no geometry (an empty box).
std::vector<uint8_t> BlockDataRecordBytes(cModelWorldParts& parts, void* part);

// Builds the records of the six part groups' parts (the instances the property manager lists
// in each group) into the package and the loose folder of folder (a path ending in '/'). With
// a filter (instance and group not both 0) only the parts whose (instance, group) the key
// array kManifestKeys of the list (filterInstance, filterGroup) names are built; a filter list
// that is missing or names none builds nothing. A part that fails to load or has no geometry
// is skipped; when the package cannot be opened or one of its records cannot be written, the
// loose file is still written. The number of records built.
int32_t ExportBlockData(cModelWorldParts& parts, IPropertyManager& properties, const std::u16string& folder,
                        uint32_t filterInstance, uint32_t filterGroup);

// The player data folder: the App folder 0x00A02150 when it is set, else the user-data folder.
std::u16string PlayerDataFolder();

// The export through the manager's part world and the program's property manager into the
// player data folder; 0 without either or without a player data folder.
int32_t ExportBlockData(cBlockDataManager& manager, uint32_t filterInstance, uint32_t filterGroup);

} // namespace BlockData

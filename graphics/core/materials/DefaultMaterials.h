#pragma once
// The default material set: the few materials the program needs before any game data is
// present ("InvalidMaterial", "generic2D", the web-view materials), each with one compiled
// state and no textures, empty fragment and pipeline records, and compiled shader 256 (the
// fallback shaders every draw without shaders uses), made from two small shaders. The
// build writes it into the default data folder; start-up loads it like any material set.

#include <cstdint>
#include <string>
#include <vector>

class IDatabase;

namespace Materials {

inline constexpr const char* kDefaultMaterialPackageName = "Materials.package";

// The names of the default materials, in list order (ids: FNV-1 of the lower-case name).
const std::vector<const char*>& DefaultMaterialNames();

// Writes the five records of the material set into package; false when one cannot be
// made or written.
bool WriteDefaultMaterials(IDatabase* package, uint32_t materialSet = 0);
// Writes a package file at path (replacing it) holding the default material set; false
// with a message.
bool BuildDefaultMaterialPackage(const std::string& path, std::string& error);

} // namespace Materials

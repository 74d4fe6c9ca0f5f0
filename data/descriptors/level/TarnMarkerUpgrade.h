#pragma once
// The upgrade hook of level markers read from files of an older data version. The steps read
// the marker's XML element and the asset catalog, which live with the simulator: its marker
// upgrade installs the conversion here when the program starts. Until one is installed the
// hook leaves the record as it was read.

#include <cstdint>

namespace OV {

// (marker record, the marker's parse-tree element, the version found, the current version).
using TarnMarkerUpgradeFn = void (*)(void* record, const void* element, int32_t fromVersion, int32_t toVersion);

// Installs the conversion; returns the one installed before.
TarnMarkerUpgradeFn SetTarnMarkerUpgrade(TarnMarkerUpgradeFn upgrade);

inline constexpr int32_t kTarnMarkerDataVersion = 3;

} // namespace OV

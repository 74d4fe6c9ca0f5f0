#pragma once
// The conversion of level markers written with an older data version (below 3), run by the
// XML reader after a marker element's fields have been read. One step per version, from the
// version found up to 2:
//   0  a legacy "nounDefinitionKey" child names the noun by a key ("Crate.prop" gives
//      "Crate.Noun"), when nounDef is none or "Failure.Noun";
//   1  a legacy "parallelLightData" "direction" becomes rotDegrees: the shortest-arc rotation
//      from (0, 0, 1) to the normalised direction, as Euler angles in degrees;
//   2  unless step 1 set the rotation in this call, a legacy "rot" text of four numbers
//      (w x y z) becomes rotDegrees through its Euler angles; fewer numbers are taken as the
//      angles in degrees themselves (0 for those missing).

#include <cstdint>

namespace OV {

struct cTarnMarker;
class cParseTreeNode;

void UpgradeTarnMarker(cTarnMarker& marker, const cParseTreeNode* element, int32_t fromVersion, int32_t toVersion);

// Installs the conversion as the marker type's upgrade hook (done at start-up).
void InstallMarkerUpgrade();

} // namespace OV

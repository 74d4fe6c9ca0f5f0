#pragma once
// The skinner's creature skin as the XML model export reads it: its part records (each part's
// box, place, scale, origin, key and capabilities), the skin mesh as one patch of corners, the
// per-position bone weights and the joint graph. A record's sequence number is its rigid-submesh
// number (0: the part belongs to the skin); a record of the torso kind is a part whose flag bit 7
// is set; the sound ids are the part's handle values kept beside the records; a record's joint
// value is its handle word (the one value the skinner kept of the part's handles).

#include "bake/export/XmlModelExport.h"

#include <functional>
#include <string>

namespace Skinner {
class cCreatureSkin;
}

namespace BakeExport {

// The text name of a part's resource key (instance, group); empty when it has none.
using PartNameLookup = std::function<std::u16string(uint32_t instance, uint32_t group)>;

// False (out untouched) without part records or skin mesh. Without a lookup the parts have no
// names. A rigid record's part is made from its render mesh in partMeshes (one per record, null
// or missing for none: then its box), read from a copy whose packed elements became floats.
bool SkinResultFromCreatureSkin(const Skinner::cCreatureSkin& skin, XmlSkinResult& out,
                                const PartNameLookup& partName = {},
                                const std::vector<const cMeshData*>& partMeshes = {});

} // namespace BakeExport

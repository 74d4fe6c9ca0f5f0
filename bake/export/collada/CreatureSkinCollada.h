#pragma once
// The skinner's creature skin as the COLLADA export reads it: the part records (parent and
// kind), the skin mesh with its three corner index lists, the bone transforms and the
// per-position influences.

#include "bake/export/collada/ColladaExport.h"

class cMeshData;

namespace Skinner {
class cCreatureSkin;
}

namespace BakeExport {

// False (out untouched) without part records or skin mesh. A record's sequence number is its
// rigid-submesh number (0: the part belongs to the skin); a rigid record's part takes its
// render mesh from partMeshes (one per record, null or missing for none), which must keep
// every element the export reads, else the part is its joint alone.
bool ColladaSkinFromCreatureSkin(const Skinner::cCreatureSkin& skin, ColladaSkinInput& out,
                                 const std::vector<const cMeshData*>& partMeshes = {});

} // namespace BakeExport

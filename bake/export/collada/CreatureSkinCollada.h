#pragma once
// The skinner's creature skin as the COLLADA export reads it: the part records (parent and
// kind), the skin mesh with its three corner index lists, the bone transforms and the
// per-position influences.

#include "bake/export/collada/ColladaExport.h"

namespace Skinner {
class cCreatureSkin;
}

namespace BakeExport {

// False (out untouched) without part records or skin mesh. The records carry no rigid-part
// number, so every part belongs to the skin.
bool ColladaSkinFromCreatureSkin(const Skinner::cCreatureSkin& skin, ColladaSkinInput& out);

} // namespace BakeExport

#pragma once
// The skinner's creature skin as the XML model export reads it: its part records (each part's
// box, place, scale, origin, key and capabilities), the skin mesh as one patch of corners, the
// per-position bone weights and the joint graph.

#include "bake/export/XmlModelExport.h"

namespace Skinner {
class cCreatureSkin;
}

namespace BakeExport {

// False (out untouched) without part records or skin mesh.
bool SkinResultFromCreatureSkin(const Skinner::cCreatureSkin& skin, XmlSkinResult& out);

} // namespace BakeExport

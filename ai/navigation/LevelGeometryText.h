#pragma once
// The walkable geometry of a level's text collision source (metres, Z up): "quad" lines (four
// corners, two triangles) and "box" lines (centre and half extents: the five upper faces); the
// other words of that source (level, hull, instance) and comments are skipped here.

#include "compat/navpower/NavMeshRecord.h"

#include <string>
#include <string_view>

namespace Navigation {

// False, with the line and the reason in error, on a malformed quad or box or a number that is
// not finite.
bool ReadLevelGeometryText(std::string_view text, compat::navpower::NavMeshGeometry& geometry, std::string& error);

} // namespace Navigation

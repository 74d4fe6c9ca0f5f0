#pragma once
// Bake texture coordinates: adds to a part mesh a texture-coordinate set laid out for the bake.
// Each material group of the mesh whose render material names a projection (shader data 529)
// gets its corners' coordinates from that projection; the corners of the other groups, and
// of groups whose projection fails, keep their existing coordinates (set 0) in the new set.
//
// The new set's entry 0 is (0, 0); corners no projection or existing coordinate reaches
// (those of parts other than part 0) keep it. Under a projection, corners with equal
// (position, normal, blend-weight, blend-index) indices share one new entry, the normal index
// being ignored except for the box projection; the new entries follow the corners sorted by
// normal, position, blend-index and blend-weight index (unsigned, so a missing stream sorts
// last). Without a projection, corners of one primitive group that share an existing
// coordinate share one new entry.

#include "bake/BakeShaderConstants.h"
#include "editor/parts/bake/BakeMaths.h"

#include <cstdint>
#include <functional>

class cMeshData;

namespace BakeUV {

// The projection record of a material key; false when its material names none.
using ProjectionLookup = std::function<bool(uint32_t materialKey, BakeShaderData::ProjectionRecord& out)>;

// Adds texture-coordinate set `set` (usage 8, two floats) to the mesh, with an index array
// for it in every part that uses the mesh's positions. The settings' coordinate scale
// multiplies every projected coordinate. A mesh without a material list (usage 21, index 0,
// 32-bit integers, subset domain), without positions (usage 1, index 0, three floats), without
// parts, or not well formed is left unchanged; false then, true once the set is added.
// projectedGroups, when given, gets the number of material groups laid out by their projection
// (a group whose projection is missing or fails keeps its existing coordinates and is not
// counted).
bool GenerateBakeTexCoords(cMeshData& mesh, const BakeSettings& settings, int32_t set,
                           const ProjectionLookup& lookup, uint32_t* projectedGroups = nullptr);

} // namespace BakeUV

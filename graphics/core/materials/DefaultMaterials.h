#pragma once
// The default material set: the few materials the program needs before any game data is
// present ("InvalidMaterial", "generic2D", the web-view materials, the game's highlight,
// handle overdraw, fog and path-arrow materials, the effects renderer's particle materials,
// "GenericStatic" and its default cube's material, the nine creature paint materials, the
// editor's handle material, the skin
// paint's materials, the bake manager's pass materials, the sample building's plain-colour
// materials), each with one compiled state (the fog's samples two texture stages, the path
// arrow's one), an empty pipeline record, and compiled shader 256 (the
// fallback shaders every draw without shaders uses), made from two small shaders. The shader
// fragments and the generated shaders made of them come from their text source
// (ShaderFragmentText.h). The build writes the set into the default data folder; start-up
// loads it like any material set.

#include "bake/BakeShaderConstants.h"

#include <cstdint>
#include <string>
#include <vector>

class IDatabase;

namespace Materials {

struct cShaderFragmentSource;

inline constexpr const char* kDefaultMaterialPackageName = "Materials.package";
// The material of the game's world arrows (known by its id alone).
inline constexpr uint32_t kPathArrowMaterialId = 0x7F3BB1C1;

// The names of the default materials, in list order, and their ids (FNV-1 of the lower-case
// name, except for the effects' default cube material, which is known by its id alone).
const std::vector<const char*>& DefaultMaterialNames();
const std::vector<uint32_t>& DefaultMaterialIds();
// The skin paint's materials that follow them in the list (by id): the paint targets'
// defaults, the stamp pass's blend modes, the finishing passes and the AO bake's skin; the
// sampled stages carry texture entries.
const std::vector<uint32_t>& DefaultPaintMaterialIds();
// The bake manager's pass materials that follow them (by id): the filters, copies,
// accumulation and combinations of its quad passes.
const std::vector<uint32_t>& DefaultBakeMaterialIds();

// The plain-colour materials that follow them: the sample building's parts, each drawn unlit
// in a colour of its own (A8R8G8B8), whatever texture or vertex colour the geometry has, and
// each naming the projection of its bake texture coordinates (below); the id is the FNV-1 of
// the lower-case name.
struct cPlainColourMaterial
{
    const char* mName;
    uint32_t mId;
    uint32_t mColour;
};
const std::vector<cPlainColourMaterial>& DefaultPlainColourMaterials();

// The plain-colour materials' states carry the projection of their bake texture coordinates
// (the bake's shader data 529): by each corner's normal (kind 3), one texture unit a model unit
// along both axes, no offsets.
inline constexpr BakeShaderData::ProjectionRecord kPlainColourBakeProjection{3, {1.0f, 1.0f, 0.0f, 0.0f}};

// Writes the five records of the material set into package, with the fragments and
// generated shaders of source (none: empty tables); false when one cannot be made or written.
bool WriteDefaultMaterials(IDatabase* package, uint32_t materialSet = 0,
                           const cShaderFragmentSource* source = nullptr);
// Writes a package file at path (replacing it) holding the default material set, with the
// fragments of the text file at fragmentText when one is named; false with a message.
bool BuildDefaultMaterialPackage(const std::string& path, std::string& error, const std::string& fragmentText = {});

} // namespace Materials

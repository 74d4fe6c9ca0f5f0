#pragma once
// What the scene renderers (auras, decals, grass, water, minimap) reach of their neighbours:
// the material and texture managers of the render pipelines' services, the material-info
// registry (the graphics host's effect-material table) and the App's switches.

#include <cstdint>
#include <string>

class cMaterialInfo;
class cTexture;
class cTextureManager;
namespace Materials {
struct cMaterial;
class cMaterialManager;
} // namespace Materials

namespace SceneRender {

// An entry of the material-info registry: a compiled material with its material info.
struct cMaterialEntry
{
    Materials::cMaterial* material = nullptr;
    cMaterialInfo* info = nullptr;
};

Materials::cMaterialManager* SceneMaterials();
cTextureManager* SceneTextures();
// The material manager's material of the id (made on first use), or null without a manager.
Materials::cMaterial* FindOrCreateMaterial(uint32_t id);
// The registry entry of a material id; false (out cleared) when there is none.
bool FindMaterialEntry(uint32_t id, cMaterialEntry& out);
// The texture whose resource instance is the id (group 0), loaded now; null when there is
// none or no texture manager.
cTexture* FindTexture(uint32_t instance);
// Whether the material has a pass for the render pass.
bool HasPass(const Materials::cMaterial* material, int32_t pass);
// The App property as a switch.
bool AppSwitch(uint32_t id);
// Makes the 4 x 4 matrix (row vectors, translation in row 3) the current world matrix.
void SetWorld(const float matrix[16]);
// FNV-1 of the lower-cased name, 0 for an empty or missing name.
uint32_t NameId(const char* name);
// The text of a fixed 64-character field, up to its first null or its end.
std::string FieldText(const char (&text)[64]);

} // namespace SceneRender

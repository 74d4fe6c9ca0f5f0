#pragma once
// The bake material of a model's meshes: before a model is baked or exported each mesh gets a
// material info holding the bake parameters (entry 528), a texture set and, for creatures and
// cells, a flag entry. The editor callback table's bake entries replace the set-up and the
// parameter update when they are filled; the defaults run only while they are empty.

#include "editor/model/EditorAllocation.h"

#include <cstdint>

class cMaterialInfo;
class cTexture;
struct EditorInstance;
struct ModelHeader;

inline constexpr uint32_t kBakeMaterialId = 0xD7BE35F9u;
inline constexpr uint16_t kBakeParamsDataId = 528;
inline constexpr uint16_t kBakeCreatureFlagDataId = 536;
inline constexpr uint16_t kBakeCellFlagDataId = 568;
// The texture the cell bake samples third, by instance id.
inline constexpr uint32_t kBakeCellTexture = 0x552A5077u;
// The graphics setting (in the list below) that chooses between the two general bake modes.
inline constexpr uint32_t kBakeQualitySetting = 0x04C6BA3Cu;
inline constexpr uint32_t kBakeSettingsInstance = 0x4529F96Fu;
inline constexpr uint32_t kBakeSettingsGroup = 0x40626200u;

// The graphics setting's value (2 when the list or the setting is missing).
int32_t ReadBakeQualitySetting();

// The payload of entry 528.
struct BakeParams
{
    uint8_t mMode = 7;
    uint8_t mFixed[3] = {92, 68, 38};
    float mParam1 = 20.0f;
    float mParam2 = 0.2f;
    float mParam3 = 1.0f;
    float mParam4 = 0.5f;
};
static_assert(sizeof(BakeParams) == 20);

// Sets up a mesh's bake material and reports the material id to draw it with (kBakeMaterialId
// for the default). The model's header (ModelHeader, EditorModel.h) and texture 3 serve an
// override only, which gets the header as it stands.
void SetUpBakeMaterial(cMaterialInfo* info, uint32_t* outMaterialId, const ModelHeader* header, uint32_t kind,
                       cTexture* texture1, cTexture* texture2, cTexture* texture3, float number, bool flag);
// The default: entry 528 with the mode of the kind (cells 4, flora 5, others 7 with the flag,
// else 6 or 7 by the graphics setting), the texture set of the mode, then the kind's flag entry.
// A null texture 1 still fills every slot, its "has texture" option false.
void BuildDefaultBakeMaterial(cMaterialInfo* info, uint32_t kind, cTexture* texture1, cTexture* texture2,
                              float number, bool flag);
// Parameter 1 = p2, parameter 2 = p1, parameter 4 = p3; with setMode the mode follows the kind,
// the header's first field (flora 5, cells 4, others 7). Nothing for a null info or one without
// entry 528. An override gets the whole header.
void SetBakeMaterialParams(cMaterialInfo* info, const ModelHeader* header, float p1, float p2, float p3,
                           bool setMode);

// The group of the private model copies, and the level-0 mesh key property of their lists.
inline constexpr uint32_t kUniqueModelGroup = 0x05EF992Eu;
inline constexpr uint32_t kUniqueModelMeshKey = 0x00F9EFBBu;

// Replaces each model of the list by a private copy of its own: its world's resource record
// registered again under (n, the compiled model type, kUniqueModelGroup) for n = 1, 2, ... in
// list order, a property list under (n, kUniqueModelGroup) whose parent is the model's own list
// and whose mesh key is that key, and an instance of it with the old one's transform, which the
// list holds in place of the old one. A model whose world names no record, or makes no copy,
// stays. Returns the number of models replaced.
int32_t MakeUniqueModelCopies(tEditorVector<EditorInstance*>& models);

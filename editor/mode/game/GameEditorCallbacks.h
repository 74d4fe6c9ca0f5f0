#pragma once
// The game's entries of the editor callback table: the mapping of model types, the list of
// model types the editor prepares, the translucency rule of a model and the two functions that
// build and update a creature part's material information, where the model's material effect
// chooses one of the nine creature paint materials. InstallGameEditorCallbacks writes them; the
// game's editor mode calls it on every Enter.

#include "editor/model/EditorCallbackTable.h"
#include "editor/parts/BakeMaterialSetup.h"

#include <cstddef>
#include <cstdint>

class cMaterialInfo;
class cTexture;
struct ModelHeader;

// Material-information entries of the creature shaders.
inline constexpr uint16_t kCreatureShaderEntry = kBakeParamsDataId;
inline constexpr uint16_t kCreaturePaintParamsEntry = 687;
inline constexpr uint16_t kCreatureFlagEntry = kBakeCreatureFlagDataId;
inline constexpr uint16_t kCreatureMaterialEntry = 600;

// Entry 528 is the bake parameters record (BakeParams): the shader kind (5, 6 or 7), three
// fixed bytes and four floats, little-endian.
static_assert(sizeof(BakeParams) == 20);
static_assert(offsetof(BakeParams, mParam1) == 4 && offsetof(BakeParams, mParam4) == 16);
// Entry 687: the eight paint parameters, vector 0 then vector 1.
struct cCreaturePaintParams
{
    float mValues[8] = {};
};
static_assert(sizeof(cCreaturePaintParams) == 32);

// The number of creature effect materials and the id of effect n (FNV-1 of its lower-cased
// name); 0 for n of 9 or more.
inline constexpr uint32_t kCreatureEffectCount = 9;
uint32_t CreatureEffectMaterialId(uint32_t effect);
extern const char* const kCreatureEffectMaterialNames[kCreatureEffectCount];
// The material a paint record's effect names: a creature effect index 0 to 8 is that effect's
// material, any other value the material id as it stands. The builder, the update and the
// translucency rule all read an effect through it.
uint32_t PaintEffectMaterialId(uint32_t effect);

// The material the renderer knows by id, or null; without a look-up no material is known.
using EditorMaterialLookup = const void* (*)(uint32_t materialId);
void SetEditorMaterialLookup(EditorMaterialLookup lookup);

// Fills the game's entries of the table and answers it.
cEditorCallbackTable* InstallGameEditorCallbacks();

uint32_t MapGameModelType(uint32_t modelType);
const uint32_t* GetGameModelTypes(int32_t* count);
// Sets "modelTranslucent" of the list: true when the material of the model's paint effect has an
// entry whose group is not "none".
void SetModelTranslucency(cPropertyList* list, const cEditorModel* model);
// The two material functions read the part paint record from the model's header the bake hands
// them: its material effect (mMatEffectType: a creature effect index 0 to 8, or a material id
// as it stands), then its two parameter vectors (mMatEffectParams), the paint parameters. A
// null header paints with effect 0 and zero parameters (the build) or changes no parameters
// (the update).
void BuildPartMaterialInfo(cMaterialInfo* info, uint32_t* outMaterialId, const ModelHeader* header,
                           uint32_t modelKind, cTexture* texture1, cTexture* texture2, cTexture* texture3,
                           bool useMaterial);
void UpdatePartMaterialInfo(cMaterialInfo* info, const ModelHeader* header, float value1, float value2,
                            float value3, bool useMaterial);

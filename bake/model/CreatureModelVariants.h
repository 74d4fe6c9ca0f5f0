#pragma once
// The baked models of a creature as a chain of queued model builds: build b (the parts merged
// rigidly into the skin), build a (when its group is given) and, for creatures, a variant whose
// eyes, ears, mouths, graspers and feet are enlarged. They run in the order b, a, variant; the
// caller's dependent job waits for the last of them.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class cJob;
class cMaterialInfo;
struct CreatureMergeSource;

namespace Skinner {
class cCreatureSkin;
class cSkinPartData;
}

// The App bool that turns the creature-kind variant on.
inline constexpr uint32_t kAppBuildCreatureVariant = 0x0A85182Fu;
// The material id of the creature's merged mesh unless the bake material set-up names another.
inline constexpr uint32_t kCreatureMaterialId = 0xD7BE35F9u;

// The group of the creature-kind variant of build group b: bits 25 to 28 cleared, bit 24 set.
uint32_t CreatureVariantGroup(uint32_t groupB);

// The creature's paint: its three solid paint textures under the key's instance (the diffuse one
// of the rig's first skin colour) and a new material information set up over them for the
// key's type as model kind (one reference to the caller). id gets the material id the set-up
// names.
cMaterialInfo* MakeCreaturePaintMaterial(const Skinner::cSkinPartData& rig, const Zo::ResourceKey& key, uint32_t& id);

// Makes and submits the builds. Nothing is built when the skin gives no merged mesh. The
// material information made for them replaces the one material (when given) held.
void BuildCreatureModelVariants(Skinner::cCreatureSkin& skin, const Zo::ResourceKey& key,
                                const CreatureMergeSource* source, uint32_t groupA, uint32_t groupB, cJob* dependent,
                                cMaterialInfo** material = nullptr);

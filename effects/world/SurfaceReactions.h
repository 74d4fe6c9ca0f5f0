#pragma once
// How a moving particle reacts to the collision surfaces bound to its component, after each
// step: stick to a surface (the velocity into it removed), slide along it, bounce off it with
// restitution and tangential retention (and perhaps die there), or take its orientation from
// the nearest surface point. A bounce can start the reference's collision effect at the contact
// and a kill its death effect where the particle died.
//
// The bindings are walked in order; for each, the first of its reactions that applies is the
// only one: stick (reference flag 0x2), slide (0x4), bounce (0x1), orient (0x20 without 0x10,
// full form only). data is the component's surface block and aux the particle's; a binding's
// part is block + its offset, or null when its size is 0.

#include "effects/world/CountedRef.h"
#include "effects/world/Surfaces.h"

#include <cstdint>
#include <vector>

class Transform;

namespace Plexa
{

class cEffectsWorld;
class cVisualEffect;
class EffectParams;

using SpawnedEffects = std::vector<tCountedRef<cVisualEffect>>;

// Starts effect index of collection at the position (identity placement with that offset),
// under parent when given, hidden or shown, with a soft start; appended to spawned when given.
// Without a list the world alone holds the effect. Nothing when the world makes none.
void SpawnEffectAt(int32_t collection, int32_t index, cEffectsWorld* world, const float position[3], bool hidden,
                   SpawnedEffects* spawned, const Transform* parent, const EffectParams* params);

// False when a surface killed the particle. No orientation, aux data or spawned list.
bool ReactToSurfaces(int32_t collection, cEffectsWorld* world, const std::vector<SurfaceBinding>& bindings,
                     uint8_t* data, float size, const float oldPos[3], float pos[3], float vel[3], bool hidden,
                     const Transform* parent, const EffectParams* params);

// The same with the particle's aux block, its orientation (or null) and the list that spawned
// effects join (or null).
bool ReactToSurfacesFull(int32_t collection, cEffectsWorld* world, const std::vector<SurfaceBinding>& bindings,
                         uint8_t* data, uint8_t* aux, float size, const float oldPos[3], float pos[3], float vel[3],
                         float* orientation, bool hidden, SpawnedEffects* spawned, const Transform* parent,
                         const EffectParams* params);

} // namespace Plexa

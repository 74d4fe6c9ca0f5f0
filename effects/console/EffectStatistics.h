#pragma once
// What one playing effect is made of, as the console lists it: the effect with its nested
// effects, its components, and among them meta-particle, quad-particle, model-particle,
// decal and ribbon components.

#include <cstdint>

namespace Plexa
{

class cEffectsManager;
class cVisualEffect;

struct EffectStatistics
{
    int32_t mEffects = 0;
    int32_t mComponents = 0;
    int32_t mMetaParticles = 0;
    int32_t mQuadParticles = 0;
    int32_t mModelParticles = 0;
    int32_t mDecals = 0;
    int32_t mRibbons = 0;
};

// Adds the effect's counts (nested effects included) to out.
void CollectEffectStatistics(const cVisualEffect& effect, const cEffectsManager& manager, EffectStatistics& out);

} // namespace Plexa

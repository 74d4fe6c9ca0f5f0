#pragma once
// What one stamp of a particle paints: its description's program evaluated at the particle's
// place and age, turned into the painter's brush (image, size, aspect, rotation, colour,
// alphas, signed specular and bump amounts, tint mode).

#include "skinner/paint/PaintVarEvaluate.h"

#include <cstdint>

namespace Skinner {

class SkinPaintParticleDescription;

// The variables a particle stamp starts from: size 1, aspect 1, spacing 0.2, alpha 1, diffuse
// alpha, bump and specular scales and alphas 1, the rest 0.
inline constexpr float kParticleStampDefaults[kPaintVarCount] = {1, 1, 0, 0.2f, 0, 0, 1, 0, 0, 0,
                                                                 1, 1, 1, 1, 1, 0, 0, 0, 0};
struct PaintBrush;
struct PaintParticle;

// vars receives the evaluated variables; the brush (reset by the caller) keeps its reset fields
// from the colour on when the "killswitch" comes out above 0. vertex is the position index of
// the particle triangle's first corner.
void EvaluateParticleStamp(const SkinPaintParticleDescription& description, float age, const PaintParticle& particle,
                           const float (&position)[3], const float (&normal)[3], uint32_t vertex,
                           float (&vars)[kPaintVarCount], PaintBrush& brush, const PaintVarInputs& inputs);

} // namespace Skinner

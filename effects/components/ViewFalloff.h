#pragma once
// The distance by which the screen and shake components weaken: the plain world distance from
// the camera, or the squared screen radius of the point projected with the viewer matrix.

namespace Plexa
{

struct GlobalEffectSettings;

// 0 without settings.
float ViewFalloffRadius(const GlobalEffectSettings* settings, const float position[3], bool worldDistance);
// strength / (k r + 1) for k above 0, else strength.
float ApplyViewFalloff(float strength, float k, const GlobalEffectSettings* settings, const float position[3],
                       bool worldDistance);
// The LOD fade between a level's near and far factors.
inline float LodFade(float fadeNear, float fadeFar, float blend)
{
    return fadeNear + (fadeFar - fadeNear) * blend;
}

} // namespace Plexa

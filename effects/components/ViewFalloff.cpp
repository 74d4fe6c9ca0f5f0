/*
 * Weakens a strength with distance from the view: one function measures the distance, the other
 * divides by it scaled by k and raised by 1.
 */
#include "effects/components/ViewFalloff.h"

#include "effects/core/EffectMaths.h"
#include "effects/world/GlobalEffectSettings.h"

#include <cmath>

namespace Plexa
{

float ViewFalloffRadius(const GlobalEffectSettings* settings, const float position[3], bool worldDistance)
{
    if (!settings)
        return 0.0f;
    if (worldDistance) {
        const float* c = settings->mView.mCameraPosition;
        const float d[3] = {position[0] - c[0], position[1] - c[1], position[2] - c[2]};
        return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    float screen[3];
    ProjectPoint(settings->mView.mViewer, position, screen);
    // Left squared: a point projected to (0.3, 0.4) gives 0.25, not 0.5.
    return screen[0] * screen[0] + screen[1] * screen[1];
}

float ApplyViewFalloff(float strength, float k, const GlobalEffectSettings* settings, const float position[3],
                       bool worldDistance)
{
    // The negated test also catches a NaN k, which leaves the strength unchanged.
    if (!(k > 0.0f))
        return strength;
    return strength / (k * ViewFalloffRadius(settings, position, worldDistance) + 1.0f);
}

} // namespace Plexa

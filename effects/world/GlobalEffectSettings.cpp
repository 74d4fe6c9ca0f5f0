/*
 * Evaluates a directional field at a position and refreshes a settings block from the master,
 * group by group.
 */
#include "effects/world/GlobalEffectSettings.h"

#include <cmath>

namespace Plexa
{

void DirectionalField::DirectionAt(const float position[3], float out[3]) const
{
    const float d[3] = {mPoint[0] - position[0], mPoint[1] - position[1], mPoint[2] - position[2]};
    // The small term keeps the divisor above zero when position equals the point. With d (3, 0, 4)
    // and strength 10, k is about 2, adding (6, 0, 8).
    const float k = mStrength / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + 1e-8f);
    for (int i = 0; i < 3; ++i)
        out[i] = mBase[i] + k * d[i];
}

void GlobalEffectSettings::CopyNonOverridden(const GlobalEffectSettings& master, uint32_t mask)
{
    if (!(mask & kGroupQuality))
        mQuality = master.mQuality;
    if (!(mask & kGroupView))
        mView = master.mView;
    if (!(mask & kGroupPointer))
        mPointer = master.mPointer;
    if (!(mask & kGroupDirections))
        mDirections = master.mDirections;
    if (!(mask & kGroupDisplay))
        mDisplay = master.mDisplay;
}

} // namespace Plexa

#include "gameplay/GameplayTuning.h"

namespace Gameplay {

namespace {
cGameplayTuning gTuning;
}

float cGameplayTuning::AvatarLevelXp(uint32_t level) const
{
    return level >= 1 && level <= mAvatarLevelXp.size() ? mAvatarLevelXp[level - 1] : 0.0f;
}

float cGameplayTuning::AvatarLevelStartXp(uint32_t level) const
{
    return level >= 2 ? AvatarLevelXp(level - 1) : 0.0f;
}

cGameplayTuning& GetGameplayTuning()
{
    return gTuning;
}

void ResetGameplayTuning()
{
    gTuning = cGameplayTuning{};
}

} // namespace Gameplay

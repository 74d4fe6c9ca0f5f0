#pragma once
// The program-wide gameplay tuning values with their built-in defaults. Loading the tuning
// property list over them comes with the rest of the gameplay rules; until then the defaults
// hold. Main thread only.

#include <cstdint>
#include <vector>

namespace Gameplay {

struct cGameplayTuning
{
    // Property id of the difficulty steps per major level.
    static constexpr uint32_t kDifficultyStepsId = 0xe1ce1738u;

    uint32_t mDifficultyStepsPerMajor = 4;
    float mPathFindingTuning = 256.0f;
    float mOverdriveEnergyThreshold = 100.0f;
    float mInitialOverdriveEnergy = 20.0f;
    float mEnergyRate = 3.3f;
    float mHealFactorTwoLiving = 1.25f;
    float mHealFactorOneLiving = 2.0f;
    float mRandomFactorMin = 1.0f;
    float mRandomFactorMax = 2.0f;
    // Experience needed to finish avatar level i + 1 (entry 0 is level 1); empty until loaded.
    std::vector<float> mAvatarLevelXp;

    // The table entry of a 1-based level, 0 outside the table.
    float AvatarLevelXp(uint32_t level) const;
    // The experience at the start of a 1-based level: the previous level's entry, 0 for level 1.
    float AvatarLevelStartXp(uint32_t level) const;
};

cGameplayTuning& GetGameplayTuning();
// Back to the built-in defaults (tests).
void ResetGameplayTuning();

} // namespace Gameplay

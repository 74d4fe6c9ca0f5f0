/*
 * Forwards the interface's questions to the loot curve and experience lookups, so each answer
 * follows the data loaded at the time of the call.
 */
#include "gameplay/rules/GameplayRulesData.h"

#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/LootCurves.h"

namespace Gameplay {

float cGameplayRulesData::RatingToLevel(float ratio)
{
    float level = 0.0f;
    LevelForPointValue(ratio, level);
    return level;
}

uint32_t cGameplayRulesData::GetLevelsPerChainStep()
{
    // The sign is tested before the cast: -1 would otherwise turn into 4294967295 levels. 0 also
    // takes the default.
    const int32_t levels = GetTuningInt(Tuning::kMinorLevelsPerMajor);
    return levels > 0 ? uint32_t(levels) : kDefaultLevelsPerChainStep;
}

bool cGameplayRulesData::BuildLootItemInfo(const cLootDescription&, cLootItemInfo&)
{
    return false;
}

int32_t cGameplayRulesData::GetExperienceLevel(int32_t experience)
{
    return LevelForExperience(experience);
}

int32_t cGameplayRulesData::GetLevelFirstExperience(int32_t level)
{
    return ExperienceForLevel(level);
}

int32_t cGameplayRulesData::GetLevelLastExperience(int32_t level)
{
    return LastExperienceForLevel(level);
}

cGameplayRulesData& GameplayRulesData()
{
    static cGameplayRulesData sData;
    return sData;
}

} // namespace Gameplay

#pragma once
// cGameplayRulesData: the gameplay rules as the Flash screens ask for them, answered from the
// loaded gameplay data: experience levels from the tuning's avatar experience table, the levels
// of a chain step from its tuning value, and a rating's level from the loot preferences' curve.
// Main thread only; it holds nothing of its own.

#include "gameplay/IGameplayData.h"

namespace Gameplay {

class cGameplayRulesData final : public IGameplayData
{
public:
    // The level whose point value the ratio reaches (the loot preferences' curve); 0 without them.
    float RatingToLevel(float ratio) override;
    // The tuning's levels per chain step when above 0, else kDefaultLevelsPerChainStep.
    uint32_t GetLevelsPerChainStep() override;
    // Loot descriptions are the shop's own service's; this answers false.
    bool BuildLootItemInfo(const cLootDescription& loot, cLootItemInfo& info) override;

    int32_t GetExperienceLevel(int32_t experience) override;
    int32_t GetLevelFirstExperience(int32_t level) override;
    int32_t GetLevelLastExperience(int32_t level) override;
};

// The one the program publishes.
cGameplayRulesData& GameplayRulesData();

} // namespace Gameplay

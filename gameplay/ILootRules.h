#pragma once
// What the front end needs of the gameplay rules' loot: how many loot rewards a level gives.
// Published in the neighbour table once the loot tuning is loaded.

#include <cstdint>

class ILootRules
{
public:
    // The number of loot rewards for the level index, tier, bonus and chain position.
    virtual int32_t GetLootCount(int32_t levelIndex, int32_t tier, bool bonus, int32_t chainPosition) = 0;

protected:
    ~ILootRules() = default;
};

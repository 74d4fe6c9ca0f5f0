#pragma once
// Scripted neighbours of the account catalogs and the shop: the gameplay data with a scripted
// rating-to-level answer and loot descriptions, the inventory naming, and a block data manager
// that records the request groups it cancels.

#include "bake/tests/support/FakeBlockDataManager.h"
#include "gameplay/IGameplayData.h"
#include "ui/flash/IShopScreens.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class cScriptedGameplayData final : public IGameplayData
{
public:
    // Records the ratio; answers mLevel.
    float RatingToLevel(float ratio) override
    {
        mRatios.push_back(ratio);
        return mLevel;
    }
    uint32_t GetLevelsPerChainStep() override { return mLevelsPerStep; }
    // Part texts "part <item level>", name "Weapon <item level>"; false for the item levels
    // in mFailingLevels.
    bool BuildLootItemInfo(const cLootDescription& loot, cLootItemInfo& info) override
    {
        mLoot.push_back(loot);
        for (int32_t level : mFailingLevels)
            if (level == loot.mItemLevel)
                return false;
        info.mPartText = "part " + std::to_string(loot.mItemLevel);
        info.mFirstList = "a,b";
        info.mSecondList = "c";
        info.mStatsText = "Strength,5,0;";
        return true;
    }

    float mLevel = 1.0f;
    std::vector<float> mRatios;
    uint32_t mLevelsPerStep = kDefaultLevelsPerChainStep;
    std::vector<cLootDescription> mLoot;
    std::vector<int32_t> mFailingLevels;
};

// Names "Weapon <id> level <item level>".
class cScriptedNaming final : public IInventoryNaming
{
public:
    bool NameLootItem(const cLootDescription& loot, std::u16string& name) override
    {
        const std::string text = "Weapon " + std::to_string(loot.mId) + " level " + std::to_string(loot.mItemLevel);
        name.assign(text.begin(), text.end());
        return true;
    }
};

using cRecordingBlockData = cFakeBlockDataManager;

#pragma once
// What the game client needs of the global game data: the rating-to-level curve, the levels
// per chain step and the loot code's item description. Published once the gameplay data is
// loaded.

#include <cstdint>
#include <string>

namespace OV {
class cAsset;
}

// The gameplay property of the number of levels in one chain step, and its value when absent.
inline constexpr uint32_t kPropertyLevelsPerChainStep = 0xE1CE1738;
inline constexpr uint32_t kDefaultLevelsPerChainStep = 4;

// A loot item as the loot code describes it.
struct cLootDescription
{
    uint64_t mId = 0;
    OV::cAsset* mPart = nullptr; // the part asset
    uint32_t mSuffixKey = 0;
    int32_t mItemLevel = 0;
    int32_t mKind = 1;
};

// The loot code's description of an item: its part text, two comma-separated lists and the
// non-zero attribute values written "%s,%.0f,%.0f;" per attribute (name, value, 0).
struct cLootItemInfo
{
    std::string mPartText;
    std::string mFirstList;
    std::string mSecondList;
    std::string mStatsText;
    std::u16string mName; // the display name, set by the inventory naming
};

class IGameplayData
{
public:
    // The level of a positive rating ratio, from the tuning's (base, level) points.
    virtual float RatingToLevel(float ratio) = 0;
    // The levels per chain step (kDefaultLevelsPerChainStep when the property is absent).
    virtual uint32_t GetLevelsPerChainStep() = 0;
    // Builds the item description of a loot description; false when it cannot.
    virtual bool BuildLootItemInfo(const cLootDescription& loot, cLootItemInfo& info) = 0;

    // The experience table: the level of an experience value is 1 + the index of the first
    // entry that is at least the value (1 when the value exceeds every entry); the first
    // experience of level L is 0 for L < 2, else entry L - 2 plus 1; its last is entry L - 1.
    // Without a table every value is level 1 and the bounds are 0.
    virtual int32_t GetExperienceLevel(int32_t experience) { return (void)experience, 1; }
    virtual int32_t GetLevelFirstExperience(int32_t level) { return (void)level, 0; }
    virtual int32_t GetLevelLastExperience(int32_t level) { return (void)level, 0; }

protected:
    ~IGameplayData() = default;
};

#pragma once
// The loot tooltips: the plain script object that the movies' tooltips draw, member by member
// ("name", "rarityColor", "level", "slot", "restriction", "stats", "damage", "cost"), with
// the HTML fragments of its text fields, the stat and comparison lines; the in-game loot and
// crystal tooltips on the container; and the inventory's "BuildLootTooltip" and
// "GetLootImage" answers for its three lists (parts, upgrades, weapons).

#include "compat/flashkit/FlashValue.h"

#include <cstdint>
#include <string>
#include <vector>

class cFlashUI;
class cAbilityTokenTranslator;
class cGameObject;
class cTarnAccountCatalogs;
class IInventoryManager;
struct cInventoryEntry;
struct cLootRecord;
namespace Gameplay {
struct cLootItemInfo;
}

// Line colours.
inline constexpr uint32_t kTooltipGreen = 0x72D521;
inline constexpr uint32_t kTooltipRed = 0xFF0000;

// One stat row: an attribute slot of the item info and the item text of its line.
struct cTooltipStatRow
{
    int32_t mAttribute;
    uint32_t mTextId;
};
// The 77 rows in their shown order.
const std::vector<cTooltipStatRow>& GetTooltipStatRows();

// A line of the "stats" and "deltaStats" arrays.
struct cTooltipLine
{
    uint32_t mColour;
    std::u16string mText;
};

// The item description of a loot record; false without its part.
bool BuildLootItemInfo(const cLootRecord& loot, Gameplay::cLootItemInfo& info);
// The long display name of a record the loot rules know as an item (false when they do not).
bool ComposeKnownLootName(std::u16string& out, const cLootRecord& loot, bool plain);
// The stat line of a value: the row's text with "%+.0f", "%.0f" and "%+.0f" of the value.
std::u16string FormatStatLine(double value, uint32_t textId);
// Every stat above 2^-16, in green.
void AppendStatLines(const Gameplay::cLootItemInfo& info, std::vector<cTooltipLine>& out);
// The difference of the shown item to the compared one, for each stat where either is above
// 2^-16 and the difference is more than 2^-16: green for a gain, red for a loss.
void AppendDeltaLines(const Gameplay::cLootItemInfo& compared, const Gameplay::cLootItemInfo& shown,
                      std::vector<cTooltipLine>& out);
// The HTML fragments of the slot, restriction and cost fields.
std::u16string FormatSlotText(uint32_t slotMask, bool flair);
std::u16string FormatRestrictionText(uint32_t partAssetId, bool flair);
std::u16string FormatCostText(const Gameplay::cLootItemInfo& info, int32_t costMode, const cInventoryEntry* entry);

// The texts of a tooltip before they become a script object.
struct cLootTooltipTexts
{
    std::u16string mName;
    uint32_t mRarityColour = 0;
    bool mHasLevel = false;
    std::u16string mLevel;
    std::u16string mSlot;
    std::u16string mRestriction;
    bool mHasStats = false;
    std::vector<cTooltipLine> mStats;
    std::u16string mDamage;
    bool mHasCost = false;
    std::u16string mCost;
};
// False (out untouched) when the item description or the name cannot be made.
bool BuildLootTooltipTexts(cAbilityTokenTranslator* translator, const cLootRecord& loot, bool brief, bool flair,
                           int32_t costMode, const cInventoryEntry* entry, cLootTooltipTexts& out);
// The tooltip object into out, made through the host; false (out untouched) when the texts or
// the object cannot be made.
bool FillLootTooltip(cFlashUI& flash, cAbilityTokenTranslator* translator, FlashValue& out, const cLootRecord& loot,
                     bool brief, bool flair, int32_t costMode, const cInventoryEntry* entry);

// The cash-out screen's loot list: the full tooltip without cost or entry.
bool FillPlainLootTooltip(cFlashUI& flash, cAbilityTokenTranslator* translator, const cLootRecord& loot, FlashValue& out);

// What a shown tooltip carries besides the item (each null or empty for none).
struct cLootTooltipShow
{
    const FlashValue* mTarget = nullptr; // the container when null
    const char* mFunction = nullptr;
    const cInventoryEntry* mEntry = nullptr; // its flair byte and status bit 0 make the tooltip brief
    const char* mIdentifier = nullptr;
    const cLootRecord* mCompared = nullptr;
    const std::u16string* mStatusText = nullptr;
    uint32_t mStatusCode = 0;
    int32_t mCostMode = 0;
    const FlashValue* mParent = nullptr;
    const float* mPosition = nullptr; // x, y
    FlashValue* mResult = nullptr;
};
// Builds the tooltip with "parent", "status" ([code, text]), "deltaStats" (the compared item
// first), "screenX"/"screenY" and "identifier" as given and invokes the function on the target
// with it; false, nothing invoked, when the item description or the name cannot be made.
bool ShowLootTooltip(cFlashUI& flash, cAbilityTokenTranslator* translator, const cLootRecord& loot,
                     const cLootTooltipShow& show);
// The editor's tooltips: "ShowEditorLootTooltip" (no parent; cost mode 1 with the cost flag)
// and "ShowEditorComparisonLootTooltip" (identifier, status and parent; no comparison, cost,
// position or result).
bool ShowEditorLootTooltip(cFlashUI& flash, cAbilityTokenTranslator* translator, const cLootRecord& loot,
                           cLootTooltipShow show, bool cost);
bool ShowEditorComparisonLootTooltip(cFlashUI& flash, cAbilityTokenTranslator* translator, const cLootRecord& loot,
                                     const cInventoryEntry* entry, const char* identifier,
                                     const std::u16string* statusText, uint32_t statusCode, const FlashValue* parent);

// On the container: "ShowInGameLootTooltip" with the brief tooltip object (undefined when it
// cannot be made), "ShowInGameCrystalTooltip" with the crystal info of a crystal id and level,
// "HideToolTip" with the tooltip's name.
void ShowInGameLootTooltip(cFlashUI& flash, cAbilityTokenTranslator* translator, const cLootRecord& loot);
void ShowInGameCrystalTooltip(cFlashUI& flash, cAbilityTokenTranslator& translator, uint32_t crystalId, int32_t level);
void HideToolTip(cFlashUI& flash, const char* name);

// The inventory's callbacks. List 0: the inventory's parts, 1: the upgrade catalog, 2: the
// weapon catalog. An index outside its list does nothing (and answers nothing).
bool InventoryBuildLootTooltip(cFlashUI& flash, cAbilityTokenTranslator* translator, const IInventoryManager* inventory,
                               const cTarnAccountCatalogs* catalogs, int32_t index, const FlashValue& tooltip,
                               int32_t list);
bool InventoryGetLootImage(const IInventoryManager* inventory, const cTarnAccountCatalogs* catalogs, int32_t index,
                           int32_t list, FlashValue& out);

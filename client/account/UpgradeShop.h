#pragma once
// The upgrade and weapon shop: the account catalogs' upgrade list (each upgrade's purchase
// status against the account) and weapon list (the weapons the account may see, in display
// order), built from the tuning assets "UnlocksTuning.UnlocksTuning" and
// "WeaponTuning.WeaponTuning"; the status colours and tooltip texts of the shop screens; and
// the two purchases, reported to telemetry and sent to the web service. The account changes
// only when the web service answers.
//
// Texts come from the string table kShopTextTable; the tooltips set the detokenizer's
// numbered arguments before they read their texts.

#include "client/account/TarnAccountCatalogs.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class IScriptValue;
struct cLootDescription;
struct cLootItemInfo;
namespace OV {
struct UnlockDef;
struct WeaponDef;
class cAsset;
}

inline constexpr uint32_t kShopTextTable = 0x3AE82676;
inline constexpr uint32_t kShopTextUnlockStatus = 0x0AE7CC32; // + the status
inline constexpr uint32_t kShopTextAvatarLevel = 0x0AF0ED84;
inline constexpr uint32_t kShopTextCost = 0x0AF25335;
inline constexpr uint32_t kShopTextChain = 0x0B022601;

// The name of an unlock type as the purchase telemetry writes it; "unknown" outside 0 to 8.
const char* GetUnlockTypeName(int32_t unlockType);
// The account's unlock level of the type; false outside 0 to 8.
bool GetAccountUnlockLevel(const cAccountRecord& account, int32_t unlockType, uint32_t& level);

// The status of a definition against the account: 0 owned, 1 can be bought, 2 not enough
// DNA, 3 locked. The prerequisite is looked up in [first, last).
int32_t GetUpgradeStatus(const OV::UnlockDef& definition, const cAccountRecord& account, const UpgradeEntry* first,
                         const UpgradeEntry* last);
// The first entry in [first, last) with the id, or last.
const UpgradeEntry* FindUpgradeById(const UpgradeEntry* first, const UpgradeEntry* last, int32_t id);
// The 24-bit colour of a status; 0 for an unknown status.
uint32_t GetUnlockStatusColour(int32_t status);

// The upgrade list from the definitions, sorted by level.
void RebuildUpgradeList(cTarnAccountCatalogs& catalogs, const OV::UnlockDef* definitions, size_t count);
// The same from "UnlocksTuning.UnlocksTuning"; an empty list (and false) without the asset.
bool RebuildUpgradeList(cTarnAccountCatalogs& catalogs);
// The text of the entry's title key; false when it is missing.
bool GetUpgradeTitle(const UpgradeEntry& entry, std::u16string& title);
// Makes value the tooltip object of the upgrade at the index; nothing for an index outside
// the list.
void FillUpgradeTooltip(const cTarnAccountCatalogs& catalogs, int32_t index, IScriptValue& value);
// Buys the upgrade at the index when its status is 1; false when nothing was sent to the web
// service.
bool BuyUpgrade(cTarnAccountCatalogs& catalogs, int32_t index, IWebServices* web);

// The account's level and chain progression reach the weapon's.
bool IsWeaponQualified(const cAccountRecord& account, const WeaponEntry& weapon);
// The display order of the weapon list.
bool WeaponEntryLess(const cAccountRecord& account, const WeaponEntry& a, const WeaponEntry& b);
// The weapon list from the definitions and the catalogued part and suffix assets. A weapon
// whose rigblockId matches no part asset is left out.
void RebuildWeaponList(cTarnAccountCatalogs& catalogs, const OV::WeaponDef* definitions, size_t count,
                       const std::vector<OV::cAsset*>& parts, const std::vector<OV::cAsset*>& suffixes,
                       const cAccountServices& services);
// The same from "WeaponTuning.WeaponTuning" and the catalogued ".LootRigblock" and
// ".LootSuffix" assets; an empty list (and false) without the tuning.
bool RebuildWeaponList(cTarnAccountCatalogs& catalogs, const cAccountServices& services);
inline size_t GetWeaponCount(const cTarnAccountCatalogs& catalogs) { return catalogs.mWeapons.size(); }
// 0xFF0000 not qualified, 0xFF7F00 too dear, 0x00FF00 otherwise; 0 for an index outside the list.
uint32_t GetWeaponColour(const cTarnAccountCatalogs& catalogs, int32_t index);
// The tooltip texts of the weapon at the index: the level text when the account's level is
// too low, the chain text when its chain progression is, and always the cost text. False (all
// three empty) for an index outside the list.
bool GetWeaponTooltipTexts(const cTarnAccountCatalogs& catalogs, int32_t index, IGameplayData* gameplay,
                           std::u16string& levelText, std::u16string& chainText, std::u16string& costText);
// "step-level" of a chain progression with levelsPerStep levels in a step.
std::string FormatChainProgression(int32_t chainProgression, uint32_t levelsPerStep);
// Buys the weapon at the index when the account qualifies and has the DNA; the web service
// request's result.
bool BuyWeapon(cTarnAccountCatalogs& catalogs, int32_t index, IWebServices* web);

// A loot record: (64-bit id, part asset id, suffix key, item level) into its loot description,
// its item description and its display name; true when the description and the name were made.
bool DescribeLootRecord(uint64_t id, uint32_t partAssetId, uint32_t suffixKey, int32_t itemLevel,
                        const cAccountServices& services, cLootDescription& loot, cLootItemInfo& info);

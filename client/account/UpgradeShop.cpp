/*
 * Builds the shop's upgrade and weapon lists from tuning assets, describes their entries for the
 * screens and sends purchases to the web service. Each rebuild clears its list in the account
 * catalogs, fills it from the definitions and sorts it; the tooltip, colour and buy functions then
 * take an index into that sorted list, so an index is good only until the next rebuild. An
 * upgrade's status is worked out at rebuild time and stored, while a weapon's is worked out from
 * the account on each call. Tooltip texts pass their numbers through the shared detokenizer's
 * arguments, which must be set before the text is loaded.
 */
#include "client/account/UpgradeShop.h"

#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/StringDetokenizer.h"
#include "app/kernel/FrontEndText.h"
#include "data/descriptors/tables/CinematicUnlockWeapon.h"
#include "data/descriptors/tables/LootParts.h"
#include "gameplay/IGameplayData.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "ui/flash/IShopScreens.h"
#include "web/IWebServices.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Indexed by unlock type, so the order must follow the kUnlock values. These names go into the
// upgrade telemetry.
const char* const kUnlockTypeNames[kUnlockTypeCount] = {
    "catalysts", "diagonal_catalysts", "fuel_tanks", "inventory", "pve_decks",
    "pvp_decks", "stats", "inventory_identify", "editor_flair_slots",
};

constexpr const char* kUpgradeCostImage = "<img src='img://0x011c0c59!icon_dna_tooltip.png'/>%d";
constexpr const char* kWeaponCostImage = "<img src=\"img://0x011c0c59!icon_dna_tooltip.png\"/>%d";

// The format must take exactly one int. A result longer than 127 characters is cut; the cost image
// formats stay well below that.
std::u16string Format16(const char* format, int32_t value)
{
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return ConvertToString16(text);
}

// The detokenizer's numbered argument (nothing without the program's detokenizer).
void SetArgument(uint32_t index, const std::u16string& text)
{
    if (cStringDetokenizer* detokenizer = cLocalizedAssetString::GetDetokenizer())
        detokenizer->SetParameter(text.c_str(), index);
}

// A text of a table with its tokens filled; empty when it is missing.
std::u16string TableText(uint32_t table, uint32_t id)
{
    std::u16string text;
    if (!LoadFrontEndText(table, id, text))
        return {};
    std::u16string out;
    DetokenizeFrontEndText(text, {}, out);
    return out;
}

std::u16string KeyText(const Zo::ResourceKey& key) { return TableText(key.mGroup, key.mInstance); }

// The body tags are added even when the text is missing, so the result is never an empty string.
std::u16string BodyText(uint32_t id) { return u"<body>" + TableText(kShopTextTable, id) + u"</body>"; }

// The first record of the assets whose data begins with the 32-bit id; null when none does.
OV::cAsset* FindAssetByLeadingId(const std::vector<OV::cAsset*>& assets, uint32_t id)
{
    for (OV::cAsset* asset : assets)
    {
        // An asset without readable data gives a null pointer here and is passed over.
        OV::tAssetReader<uint32_t> reader(asset);
        if (reader.Get() && *reader.Get() == id)
            return asset;
    }
    return nullptr;
}

void ListAssets(const char* type, std::vector<OV::cAsset*>& out)
{
    std::vector<OV::AssetCatalog::AssetQueryResult> found;
    OV::AssetCatalog::ListAssetsOfType(type, found);
    for (const auto& result : found)
        out.push_back(result.mAsset);
}

// Logs the event with its data, then the amount spent as a separate value. Nothing is logged
// without a web service or its telemetry.
void Telemetry(IWebServices* web, const char* event, const std::string& data, int32_t spent)
{
    ITelemetry* telemetry = web ? web->GetTelemetry() : nullptr;
    if (!telemetry)
        return;
    telemetry->LogEventWithData(event, data.c_str());
    telemetry->LogValue("TARN_local_DNA_SPENT", spent);
}

} // namespace

const char* GetUnlockTypeName(int32_t unlockType)
{
    return unlockType >= 0 && unlockType < kUnlockTypeCount ? kUnlockTypeNames[unlockType] : "unknown";
}

bool GetAccountUnlockLevel(const cAccountRecord& account, int32_t unlockType, uint32_t& level)
{
    // Listed in the order of the kUnlock values, because the unlock type indexes this array
    // directly.
    const int32_t levels[kUnlockTypeCount] = {
        account.mUnlockCatalysts, account.mUnlockDiagonalCatalysts, account.mUnlockFuelTanks,
        account.mUnlockInventory, account.mUnlockPveDecks,          account.mUnlockPvpDecks,
        account.mUnlockStats,     account.mUnlockInventoryIdentify, account.mUnlockEditorFlairSlots,
    };
    // The caller's level is left untouched for an unknown type.
    if (unlockType < 0 || unlockType >= kUnlockTypeCount)
        return false;
    level = uint32_t(levels[unlockType]);
    return true;
}

// Tests in a fixed order, and the first that applies wins: owned, level too low, prerequisite not
// owned, then price. An upgrade costing 800 with 500 DNA is too dear only once level and
// prerequisite are met; before that it is locked. An upgrade already reached stays owned whatever
// its level or price.
int32_t GetUpgradeStatus(const OV::UnlockDef& definition, const cAccountRecord& account, const UpgradeEntry* first,
                         const UpgradeEntry* last)
{
    uint32_t unlocked = 0;
    if (GetAccountUnlockLevel(account, definition.mUnlockType, unlocked) && unlocked >= uint32_t(definition.mValue))
        return kUpgradeOwned;
    if (account.mLevel < definition.mLevel)
        return kUpgradeLocked;
    // Prerequisite 0 means there is none. One that is not in the range given counts as not owned,
    // so the caller decides which entries can satisfy it.
    if (definition.mPrerequisite != 0)
    {
        const UpgradeEntry* prerequisite = FindUpgradeById(first, last, definition.mPrerequisite);
        if (prerequisite == last || prerequisite->mStatus != kUpgradeOwned)
            return kUpgradeLocked;
    }
    return account.mDna < definition.mCost ? kUpgradeTooDear : kUpgradeBuyable;
}

// Returns last, not null, when no entry has the id; compare with last before reading the result.
const UpgradeEntry* FindUpgradeById(const UpgradeEntry* first, const UpgradeEntry* last, int32_t id)
{
    return std::find_if(first, last, [id](const UpgradeEntry& entry) { return entry.mId == id; });
}

// Colours are 0xRRGGBB: green for owned, yellow for buyable, orange for too dear and red for
// locked. An unknown status gives 0.
uint32_t GetUnlockStatusColour(int32_t status)
{
    switch (status)
    {
    case kUpgradeOwned:
        return 0x00FF00;
    case kUpgradeBuyable:
        return 0xFFFF00;
    case kUpgradeTooDear:
        return 0xFF7F00;
    case kUpgradeLocked:
        return 0xFF0000;
    default:
        return 0;
    }
}

// Statuses are settled in definition order, so a prerequisite is recognised only when its
// definition comes before the upgrade that needs it. Sorting has to wait until all statuses are
// set, since the lookup depends on that order.
void RebuildUpgradeList(cTarnAccountCatalogs& catalogs, const OV::UnlockDef* definitions, size_t count)
{
    std::vector<UpgradeEntry>& list = catalogs.mUnlocks;
    list.clear();
    // Sized once up front, so the entry reference and the data pointers stay valid throughout the
    // loop.
    list.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        const OV::UnlockDef& definition = definitions[i];
        UpgradeEntry& entry = list[i];
        entry.mId = definition.mId;
        entry.mCost = definition.mCost;
        entry.mValue = uint32_t(definition.mValue);
        entry.mLevel = definition.mLevel;
        entry.mRank = definition.mRank;
        entry.mType = definition.mUnlockType;
        // Only the entries of earlier definitions are filled yet.
        entry.mStatus = GetUpgradeStatus(definition, catalogs.mAccount, list.data(), list.data() + i);
        entry.mImage = definition.mImageKey;
        entry.mTitle = definition.mTitleKey;
        entry.mDescription = definition.mDescriptionKey;
    }
    // Stable, so upgrades of the same level keep their definition order.
    std::stable_sort(list.begin(), list.end(),
                     [](const UpgradeEntry& a, const UpgradeEntry& b) { return a.mLevel < b.mLevel; });
}

bool RebuildUpgradeList(cTarnAccountCatalogs& catalogs)
{
    OV::tAssetReader<OV::UnlocksTuning> reader(OV::gUnlocksTuningRef);
    const OV::UnlocksTuning* tuning = reader.Get();
    if (!tuning)
    {
        // Without the tuning data the old entries are dropped, so the shop does not go on showing
        // a list that was not rebuilt.
        catalogs.mUnlocks.clear();
        return false;
    }
    RebuildUpgradeList(catalogs, tuning->mUnlock.Get(), tuning->mUnlockCount);
    return true;
}

bool GetUpgradeTitle(const UpgradeEntry& entry, std::u16string& title)
{
    return LoadFrontEndText(entry.mTitle.mGroup, entry.mTitle.mInstance, title);
}

// An index outside the list leaves the value as it was. An owned upgrade gets neither the
// avatarLevel nor the cost member.
void FillUpgradeTooltip(const cTarnAccountCatalogs& catalogs, int32_t index, IScriptValue& value)
{
    if (index < 0 || size_t(index) >= catalogs.mUnlocks.size())
        return;
    const UpgradeEntry& entry = catalogs.mUnlocks[size_t(index)];
    value.MakeEmptyObject();
    // Argument 0 is the upgrade's value, 1 the required level and 2 the cost with its image. They
    // are set before the first text is loaded because the tokens are filled during loading.
    SetArgument(0, Format16("%d", int32_t(entry.mValue)));
    SetArgument(1, Format16("%d", entry.mLevel));
    SetArgument(2, Format16(kUpgradeCostImage, entry.mCost));
    value.SetMember("name", KeyText(entry.mTitle));
    value.SetMember("description", KeyText(entry.mDescription));
    // The four status texts have consecutive ids in status order: owned is the base id, locked is
    // the base id plus 3.
    value.SetMember("unlockStatus", TableText(kShopTextTable, kShopTextUnlockStatus + uint32_t(entry.mStatus)));
    value.SetMember("unlockColor", double(GetUnlockStatusColour(entry.mStatus)));
    if (entry.mStatus != kUpgradeOwned)
    {
        value.SetMember("avatarLevel", TableText(kShopTextTable, kShopTextAvatarLevel));
        value.SetMember("cost", BodyText(kShopTextCost));
    }
}

// Relies on the status stored by the last rebuild, so the list must be rebuilt after the account's
// level, DNA or unlocks change. The purchase is only requested here; neither the account nor the
// list is altered. True means that the request was sent.
bool BuyUpgrade(cTarnAccountCatalogs& catalogs, int32_t index, IWebServices* web)
{
    if (index < 0 || size_t(index) >= catalogs.mUnlocks.size())
        return false;
    const UpgradeEntry& entry = catalogs.mUnlocks[size_t(index)];
    if (entry.mStatus != kUpgradeBuyable)
        return false;
    char data[160];
    std::snprintf(data, sizeof data, "data=%s&mlvl=%d&dnao=%d", GetUnlockTypeName(entry.mType), int32_t(entry.mValue),
                  catalogs.mAccount.mDna);
    Telemetry(web, "TARN_UPGRADE_BUY", data, entry.mCost);
    return web && web->SendApiRequest("api.account.unlock", {{"unlock_id", std::to_string(uint32_t(entry.mId))}});
}

bool IsWeaponQualified(const cAccountRecord& account, const WeaponEntry& weapon)
{
    return account.mLevel >= weapon.mAvatarLevel && account.mChainProgression >= weapon.mChainProgression;
}

// Puts qualified weapons first, from the highest item level down, then the others from the lowest
// up, so the best usable and the nearest unreachable weapons meet in the middle. Qualified 8 and
// 12 with unqualified 20 and 15 sort as 12, 8, 15, 20. Equal levels go by name.
bool WeaponEntryLess(const cAccountRecord& account, const WeaponEntry& a, const WeaponEntry& b)
{
    const bool qualifiedA = IsWeaponQualified(account, a);
    const bool qualifiedB = IsWeaponQualified(account, b);
    if (qualifiedA != qualifiedB)
        return qualifiedA;
    if (a.mItemLevel != b.mItemLevel)
        return qualifiedA ? a.mItemLevel > b.mItemLevel : a.mItemLevel < b.mItemLevel;
    return a.mName < b.mName;
}

// The filter uses running values, so the order of the definitions affects which weapons are
// listed. A weapon more than 10 item levels above the highest qualified one so far is skipped:
// with 20 as the highest, 30 stays and 31 goes. A weapon at the lowest level seen so far is kept
// regardless, so a first definition of level 40 is listed even when nothing qualifies.
void RebuildWeaponList(cTarnAccountCatalogs& catalogs, const OV::WeaponDef* definitions, size_t count,
                       const std::vector<OV::cAsset*>& parts, const std::vector<OV::cAsset*>& suffixes,
                       const cAccountServices& services)
{
    std::vector<WeaponEntry>& list = catalogs.mWeapons;
    const cAccountRecord& account = catalogs.mAccount;
    list.clear();
    list.reserve(count);
    int32_t lowest = std::numeric_limits<int32_t>::max();
    int32_t highestQualified = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const OV::WeaponDef& definition = definitions[i];
        const bool qualified =
            account.mLevel >= definition.mAvatarLevel && account.mChainProgression >= definition.mChainProgression;
        if (qualified)
            highestQualified = std::max(highestQualified, definition.mItemLevel);
        // Updated before the test below, so a definition that sets a new lowest level passes it.
        lowest = std::min(lowest, definition.mItemLevel);
        // The sum is made in 64 bits because adding 10 to a level near the int32_t maximum would
        // overflow.
        if (int64_t(highestQualified) + 10 < int64_t(definition.mItemLevel) && definition.mItemLevel != lowest)
            continue;

        OV::cAsset* part = FindAssetByLeadingId(parts, definition.mRigblockId);
        if (!part)
            continue; // the entry needs the part's data
        // Unlike the part, the suffix is optional: without a match its key stays 0 and the weapon
        // is still listed.
        OV::cAsset* suffix = FindAssetByLeadingId(suffixes, definition.mSuffixId);
        cLootDescription loot;
        loot.mId = definition.mRefId;
        loot.mPart = part;
        loot.mSuffixKey = suffix ? suffix->mId : 0;
        loot.mItemLevel = definition.mItemLevel;
        loot.mKind = 1;
        cLootItemInfo info;
        // Without the gameplay data info keeps its defaults, and the entry is listed with those
        // texts.
        if (services.mGameplay)
            services.mGameplay->BuildLootItemInfo(loot, info);

        WeaponEntry& entry = list.emplace_back();
        entry.mRefId = definition.mRefId;
        entry.mRigblockKey = part->mId;
        entry.mSuffixKey = loot.mSuffixKey;
        entry.mItemLevel = definition.mItemLevel;
        entry.mStatsText = info.mStatsText;
        if (services.mNaming)
            services.mNaming->NameLootItem(loot, entry.mName);
        entry.mPartText = info.mPartText;
        entry.mFirstList = info.mFirstList;
        entry.mSecondList = info.mSecondList;
        OV::tAssetReader<OV::LootRigblock> partReader(part);
        if (const OV::LootRigblock* rigblock = partReader.Get())
            entry.mIcon = rigblock->mRigblockPngKeyKey;
        entry.mCost = definition.mCost;
        entry.mAvatarLevel = definition.mAvatarLevel;
        entry.mChainProgression = definition.mChainProgression;
    }
    // The comparison reads the account, so the order reflects its level and chain progression at
    // this moment. Weapons equal in every compared value may come out in any order.
    std::sort(list.begin(), list.end(),
              [&account](const WeaponEntry& a, const WeaponEntry& b) { return WeaponEntryLess(account, a, b); });
}

// Gathers the part and suffix assets once for the whole list, so that each definition only
// searches these two vectors. Missing tuning data empties the list and gives false.
bool RebuildWeaponList(cTarnAccountCatalogs& catalogs, const cAccountServices& services)
{
    OV::tAssetReader<OV::WeaponTuning> reader(OV::AssetCatalog::FindAssetByName("WeaponTuning.WeaponTuning"));
    const OV::WeaponTuning* tuning = reader.Get();
    if (!tuning)
    {
        catalogs.mWeapons.clear();
        return false;
    }
    std::vector<OV::cAsset*> parts;
    std::vector<OV::cAsset*> suffixes;
    ListAssets(".LootRigblock", parts);
    ListAssets(".LootSuffix", suffixes);
    RebuildWeaponList(catalogs, tuning->mWeapon.Get(), tuning->mWeaponCount, parts, suffixes, services);
    return true;
}

// Red for a weapon the account does not qualify for, orange for one it cannot pay for, green for
// one it can buy; 0 for an index outside the list. Qualification is tested first, so an
// unqualified weapon is red whatever its price.
uint32_t GetWeaponColour(const cTarnAccountCatalogs& catalogs, int32_t index)
{
    if (index < 0 || size_t(index) >= catalogs.mWeapons.size())
        return 0;
    const WeaponEntry& weapon = catalogs.mWeapons[size_t(index)];
    if (!IsWeaponQualified(catalogs.mAccount, weapon))
        return 0xFF0000;
    return catalogs.mAccount.mDna < weapon.mCost ? 0xFF7F00 : 0x00FF00;
}

// Writes a progression as step and level, both counted from 1. With 4 levels per step, 7 gives 7 /
// 4 + 1 = 2 and 7 % 4 = 3, so "2-3". An exact multiple is the last level of its step rather than
// level 0 of the next: 8 gives "2-4".
std::string FormatChainProgression(int32_t chainProgression, uint32_t levelsPerStep)
{
    // A step of no levels would divide by zero: such a value counts as absent.
    const int32_t n = levelsPerStep == 0 || levelsPerStep > uint32_t(std::numeric_limits<int32_t>::max())
                          ? int32_t(kDefaultLevelsPerChainStep)
                          : int32_t(levelsPerStep);
    int32_t step = chainProgression / n + 1;
    int32_t level = chainProgression % n;
    if (level == 0)
    {
        step = chainProgression / n;
        level = n;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d-%d", step, level);
    return text;
}

// All three texts are cleared first, so an empty level or chain text after a true result normally
// means that the account meets that requirement. The cost text is filled for every valid index.
bool GetWeaponTooltipTexts(const cTarnAccountCatalogs& catalogs, int32_t index, IGameplayData* gameplay,
                           std::u16string& levelText, std::u16string& chainText, std::u16string& costText)
{
    levelText.clear();
    chainText.clear();
    costText.clear();
    if (index < 0 || size_t(index) >= catalogs.mWeapons.size())
        return false;
    const WeaponEntry& weapon = catalogs.mWeapons[size_t(index)];
    const cAccountRecord& account = catalogs.mAccount;
    if (account.mLevel < weapon.mAvatarLevel)
    {
        SetArgument(1, Format16("%d", weapon.mAvatarLevel));
        levelText = TableText(kShopTextTable, kShopTextAvatarLevel);
    }
    if (account.mChainProgression < weapon.mChainProgression)
    {
        // The step length comes from the gameplay data when there is any, otherwise from the
        // default.
        const uint32_t n = gameplay ? gameplay->GetLevelsPerChainStep() : kDefaultLevelsPerChainStep;
        SetArgument(0, ConvertToString16(FormatChainProgression(weapon.mChainProgression, n).c_str()));
        chainText = TableText(kShopTextTable, kShopTextChain);
    }
    SetArgument(2, Format16(kWeaponCostImage, weapon.mCost));
    costText = BodyText(kShopTextCost);
    return true;
}

// Checks level, chain progression and DNA against the account as it is now, not against a stored
// status. A price equal to the DNA held is accepted. The account's DNA is not reduced here; the
// telemetry carries the balance before the purchase.
bool BuyWeapon(cTarnAccountCatalogs& catalogs, int32_t index, IWebServices* web)
{
    if (index < 0 || size_t(index) >= catalogs.mWeapons.size())
        return false;
    const WeaponEntry& weapon = catalogs.mWeapons[size_t(index)];
    if (!IsWeaponQualified(catalogs.mAccount, weapon) || weapon.mCost > catalogs.mAccount.mDna)
        return false;
    const std::string data =
        "data=" + ConvertToString8FromString16(weapon.mName) + "&dnao=" + std::to_string(catalogs.mAccount.mDna);
    Telemetry(web, "TARN_WEAPON_BUY", data, weapon.mCost);
    return web &&
           web->SendApiRequest("api.inventory.purchasePart", {{"reference_id", std::to_string(int64_t(weapon.mRefId))}});
}

// Describes a single loot record with the same two steps as the weapon list: the item info first,
// then the name. It succeeds only when both services are present and both steps work. When only
// the naming fails, info may already hold the item's texts, so use it only after a true result.
bool DescribeLootRecord(uint64_t id, uint32_t partAssetId, uint32_t suffixKey, int32_t itemLevel,
                        const cAccountServices& services, cLootDescription& loot, cLootItemInfo& info)
{
    // Resets the caller's record so that nothing from an earlier use remains in the fields not set
    // below.
    loot = cLootDescription();
    loot.mId = id;
    loot.mPart = OV::AssetCatalog::FindAsset(partAssetId);
    loot.mSuffixKey = suffixKey;
    loot.mItemLevel = itemLevel;
    loot.mKind = 1;
    if (!services.mGameplay || !services.mGameplay->BuildLootItemInfo(loot, info))
        return false;
    return services.mNaming && services.mNaming->NameLootItem(loot, info.mName);
}

/*
 * Turns a loot record into localized texts, packs them into a script object and passes that object
 * to a function of a Flash movie. BuildLootTooltipTexts collects the texts in a plain struct,
 * MakeTooltipObject converts the struct member by member, and FillLootTooltip chains the two.
 * ShowLootTooltip adds what depends on the place of display, such as status, comparison and
 * position, before it invokes the movie. The inventory functions choose their source by list
 * number and reuse the same path for parts and weapons. Nothing is kept between calls except the
 * constant stat table, so a failed step leaves no half-built tooltip behind.
 */
#include "ui/flash/manager/texts/LootTooltips.h"

#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/ResourceKeyText.h"
#include "client/account/TarnAccountCatalogs.h"
#include "client/account/UpgradeShop.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "data/descriptors/tables/LootParts.h"
#include "editor/mode/IInventoryManager.h"
#include "gameplay/rules/CharacterClasses.h"
#include "gameplay/rules/LootGeneration.h"
#include "gameplay/rules/LootItem.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/assets/LootHelpers.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/manager/texts/AbilityTokenTranslator.h"
#include "ui/flash/manager/texts/CrystalInfo.h"
#include "ui/flash/manager/texts/LootTexts.h"
#include "ui/flash/manager/texts/UITextHelpers.h"
#include "ui/flash/manager/texts/UITextsNaming.h"

#include <bit>
#include <cmath>

namespace {

// Stats and stat differences count only when strictly above this threshold, so rounding noise in
// the item maths does not produce lines of its own.
constexpr double kStatEpsilon = 1.52587890625e-05; // 2^-16
// This token and kTokenSignedAgain both receive the signed number in FormatStatLine, so a
// localized stat text may use either one.
constexpr uint32_t kTokenSigned = 0xD5F130CA;
constexpr uint32_t kTokenSignedAgain = 0x1F2752D4;
constexpr uint32_t kTextBoundTo = 0x0B21B743;
constexpr uint32_t kTextWornBy = 0x0B62C948;
constexpr uint32_t kTextBuyPrice = 0x097AA9A1;
constexpr uint32_t kTextSellPrice = 0x0B638B18;

// A localized item text and the HTML image fragment drawn beside it. The tables below are found by
// position, not by text id.
struct cIconRow
{
    uint32_t mTextId;
    const char16_t* mIcon;
};

// The row index is the bit number in the part's slot mask, so rows must not be reordered or
// removed. Mask 0x10, for example, is bit 4 and picks the hand icon.
constexpr cIconRow kSlotRows[] = {
    {0x0A2F3A3C, u"<img vspace='-5' src='img://0x011c0c59!icon_editor_defense_20x20.png'/>"},
    {0x0A2F3A3D, u"<img vspace='-5' src='img://0x011c0c59!icon_editor_offense_20x20.png'/>"},
    {0x0A2F3A3E, u"<img vspace='-5' src='img://0x011c0c59!icon_editor_utility_20x20.png'/>"},
    {0x0A2F3A3F, u"<img vspace='-5' src='img://0x011c0c59!icon_editor_flair_20x20.png'/>"},
    {0x0A2F3A40, u"<img vspace='-5' src='img://0x011c0c59!icon_editor_hand_20x20.png'/>"},
    {0x0A2F3A41, u"<img vspace='-5' src='img://0x011c0c59!icon_editor_feet_20x20.png'/>"},
    {0x0A2F3A42, u"<img vspace='-5' src='img://0x011c0c59!inventory_icon_weapon_20x20.png'/>"},
    {0x0A2F3A3F, u"<img vspace='-5' src='img://0x011c0c59!icon_editor_eyes_20x20.png'/>"},
};
// Flair parts use this row whatever their slot mask says.
constexpr size_t kFlairRow = 3;

// The first five rows follow the bit order of the part's science mask. The last row is no bit of
// its own but stands for the whole set.
constexpr cIconRow kScienceRows[] = {
    {0x0B21C56C, u"<img vspace='-5' src='img://0x011c0c59!icon_cyber_20x20.png'/>"},
    {0x0B21C56D, u"<img vspace='-5' src='img://0x011c0c59!icon_flux_20x20.png'/>"},
    {0x0B21C56E, u"<img vspace='-5' src='img://0x011c0c59!icon_bio_20x20.png'/>"},
    {0x0B21C56F, u"<img vspace='-5' src='img://0x011c0c59!icon_plasma_20x20.png'/>"},
    {0x0B21C570, u"<img vspace='-5' src='img://0x011c0c59!icon_necro_20x20.png'/>"},
    {0x0B270763, u"<img vspace='-5' src='img://0x011c0c59!icon_all_20x20.png'/>"},
};
constexpr size_t kAllSciencesRow = 5;

std::u16string ItemText(uint32_t textId, const cStringDetokenizer::Override* overrides = nullptr, uint32_t count = 0)
{
    return LocalizedText(kItemTextTable, textId, overrides, count);
}

// The two fragments are joined without a space. Callers choose the order: the slot field puts its
// text first, the science restriction its icon.
std::u16string Body(const std::u16string& first, const std::u16string& second)
{
    return u"<body>" + first + second + u"</body>";
}

FlashValue Number(double value)
{
    FlashValue number;
    number.SetNumber(value);
    return number;
}

FlashValue Text(const std::u16string& text)
{
    FlashValue value;
    value.SetStringW(text.c_str());
    return value;
}

// Translates a record into the item form that the loot rules take. Modifier 0 becomes the suffix,
// 1 and 2 the prefixes; AppendAbilityLines relies on the same order when it picks the asset type.
// The part is given as its catalog slot rather than its asset id, so the caller checks first that
// the asset exists.
Gameplay::LootItem LootItemOf(const cLootRecord& loot)
{
    Gameplay::LootItem item{};
    item.id = loot.mLootId;
    item.rigblockAsset.SetOffset(OV::AssetCatalog::SlotOf(OV::AssetCatalog::FindAsset(loot.mPartAssetId)));
    item.suffixAssetId = loot.mModifierAssetIds[0];
    item.prefixAssetId1 = loot.mModifierAssetIds[1];
    item.prefixAssetId2 = loot.mModifierAssetIds[2];
    item.itemLevel = loot.mLevel;
    item.rarity = loot.mRarity;
    return item;
}

// The abilities a modifier asset grants (rank 1) and improves (with their ranks).
template <typename T>
void CollectAbilities(uint32_t assetId, std::vector<std::pair<uint32_t, int32_t>>& granted,
                      std::vector<std::pair<uint32_t, int32_t>>& ranked)
{
    // T must match the kind of the asset. An asset that gives no data adds nothing, and the other
    // modifiers of the record still count.
    OV::tAssetReader<T> modifier(OV::AssetCatalog::FindAsset(assetId));
    if (!modifier.Get())
        return;
    for (uint32_t id : modifier.Get()->mModifierIds)
        if (id != 0)
            granted.emplace_back(id, 1);
    // Id and rank are parallel arrays: the amount at index i is the rank for the ability at index
    // i.
    for (size_t i = 0; i < 3; ++i)
        if (modifier.Get()->mAbilityIds[i] != 0)
            ranked.emplace_back(modifier.Get()->mAbilityIds[i], modifier.Get()->mAbilityAmounts[i]);
}

// Adds one green description line per ability that the record's modifiers bring. Abilities are not
// merged, so one that two modifiers bring gets two lines.
void AppendAbilityLines(cAbilityTokenTranslator* translator, const cLootRecord& loot, std::vector<cTooltipLine>& out)
{
    // The translator is dereferenced below, so a null one means a tooltip without ability lines
    // rather than an error.
    if (loot.mFlair || !translator)
        return;
    std::vector<std::pair<uint32_t, int32_t>> granted;
    std::vector<std::pair<uint32_t, int32_t>> ranked;
    for (size_t i = 0; i < 3; ++i)
    {
        if (loot.mModifierAssetIds[i] == 0)
            continue;
        // Index 0 holds the suffix and the other two hold prefixes, each read through its own
        // descriptor type.
        if (i == 0)
            CollectAbilities<OV::LootSuffix>(loot.mModifierAssetIds[i], granted, ranked);
        else
            CollectAbilities<OV::LootPrefix>(loot.mModifierAssetIds[i], granted, ranked);
    }
    // Joined only after all three modifiers are read, so the granted abilities of every modifier
    // come before the improved ones of any.
    granted.insert(granted.end(), ranked.begin(), ranked.end());
    // Ids without a known ability are skipped silently.
    for (const auto& [id, rank] : granted)
        if (const OV::ability* ability = OV::TarnGlobalData::FindAbility(id))
        {
            std::u16string description;
            // There is no wearer here, so the creature is 0 and the text is not tied to a
            // particular hero; the first value is passed as -1.
            FormatAbilityDescription(*translator, *ability, rank, 0, -1, 0, description);
            out.push_back({kTooltipGreen, description});
        }
}

// The mHas flags decide whether a member exists at all, which a script can tell apart from an
// empty text. Restriction is left off when empty, while slot and damage are set even then. The
// object is built locally and assigned at the end, so out stays as it was on failure.
bool MakeTooltipObject(cFlashUI& flash, const cLootTooltipTexts& texts, FlashValue& out)
{
    FlashValue object;
    if (!flash.CreateObject(object))
        return false;
    object.SetMember("name", Text(texts.mName));
    object.SetMember("rarityColor", Number(double(texts.mRarityColour)));
    if (texts.mHasLevel)
        object.SetMember("level", Text(texts.mLevel));
    object.SetMember("slot", Text(texts.mSlot));
    if (!texts.mRestriction.empty())
        object.SetMember("restriction", Text(texts.mRestriction));
    if (texts.mHasStats)
    {
        FlashValue stats;
        if (flash.CreateArray(stats))
        {
            stats.SetArraySize(uint32_t(texts.mStats.size() * 2));
            for (size_t i = 0; i < texts.mStats.size(); ++i)
            {
                stats.SetElement(uint32_t(2 * i), Number(double(texts.mStats[i].mColour)));
                stats.SetElement(uint32_t(2 * i + 1), Text(texts.mStats[i].mText));
            }
            object.SetMember("stats", stats);
        }
    }
    object.SetMember("damage", Text(texts.mDamage));
    if (texts.mHasCost)
        object.SetMember("cost", Text(texts.mCost));
    out = object;
    return true;
}

} // namespace

// Shared by the stat and the comparison lines, so both show attributes in the same order. The
// vector is built on the first call and lives until the program ends, so callers may keep the
// reference. Each attribute is used as an index into the item info's stats without a range check,
// which a new row has to respect.
const std::vector<cTooltipStatRow>& GetTooltipStatRows()
{
    static const std::vector<cTooltipStatRow> kRows = {
        {4, 0x08D0C4D0}, {5, 0x08D0C4D1}, {0, 0x08D0C4CD}, {1, 0x08D0C4CE}, {2, 0x08D0C4CF}, {7, 0x08D0C4D2},
        {9, 0x08D0C4D4}, {10, 0x08D0C4D5}, {22, 0x09F92956}, {104, 0x0AD3A644}, {105, 0x0AD3A645}, {106, 0x0AD3A646},
        {107, 0x0AD3A647}, {108, 0x0AD3A648}, {109, 0x0AD3A649}, {24, 0x09F92EA1}, {26, 0x09F92E8E}, {37, 0x09F92EB2},
        {62, 0x0A94DAD2}, {27, 0x0A9F557B}, {48, 0x09F92EC8}, {35, 0x0A7BC3E1}, {52, 0x0A7BC3E2}, {23, 0x0A7BC3E3},
        {101, 0x0AD3A641}, {102, 0x0AD3A642}, {103, 0x0AD3A643}, {30, 0x0A94B730}, {63, 0x0A94E71F}, {64, 0x0A961735},
        {65, 0x0A9726ED}, {66, 0x0A9726EF}, {111, 0x0A9726EF}, {67, 0x0A3C7D30}, {68, 0x0A3C7D2C}, {69, 0x0A3C7D35},
        {70, 0x0A3C7D36}, {71, 0x0A9F5E69}, {72, 0x0A9F5E6C}, {50, 0x0A9F5E72}, {51, 0x0A9F5E75}, {53, 0x0A9F5E78},
        {85, 0x0AB07ED1}, {86, 0x0AB08169}, {87, 0x0AB0816C}, {88, 0x0AB0A37D}, {89, 0x0AB0A381}, {90, 0x0AB0A384},
        {91, 0x0AB0A386}, {92, 0x0AB1A5BE}, {93, 0x0AB1A638}, {94, 0x0AB1A63B}, {95, 0x0AB1A63E}, {96, 0x0AB1A641},
        {40, 0x0A7BC3E4}, {38, 0x0A7BC3E5}, {39, 0x0A7BC3E6}, {42, 0x0A7BC3E7}, {41, 0x0A7BC3E8}, {45, 0x0A7BC3E9},
        {43, 0x0A7BC3EA}, {44, 0x0A7BC3EB}, {47, 0x0A7BC3EC}, {46, 0x0A7BC3ED}, {73, 0x0AA73566}, {60, 0x0AA73569},
        {61, 0x0AA7356C}, {75, 0x0AA73575}, {76, 0x0AA73578}, {77, 0x0AA7357A}, {78, 0x0AA7357D}, {79, 0x0AA73580},
        {80, 0x0AA73583}, {81, 0x0AA73585}, {82, 0x0AA73588}, {83, 0x0AA7358B}, {84, 0x0AA7358E},
    };
    return kRows;
}

// The asset check comes first because LootItemOf looks up the slot of the part without testing for
// null.
bool BuildLootItemInfo(const cLootRecord& loot, Gameplay::cLootItemInfo& info)
{
    if (!OV::AssetCatalog::FindAsset(loot.mPartAssetId))
        return false;
    return Gameplay::BuildLootItemInfo(info, LootItemOf(loot));
}

// The item info is built only as a test and then dropped; the name itself comes from the record.
// When the test fails, out is not touched.
bool ComposeKnownLootName(std::u16string& out, const cLootRecord& loot, bool plain)
{
    Gameplay::cLootItemInfo info;
    return BuildLootItemInfo(loot, info) && ComposeLootName(out, loot, false, plain);
}

// A value of 12 gives "+12" and "12", a value of -3 gives "-3" for both forms. The text behind
// textId decides which of the tokens appear.
std::u16string FormatStatLine(double value, uint32_t textId)
{
    const std::u16string signedText = FormatFloat16("%+.0f", value);
    const cStringDetokenizer::Override tokens[3] = {
        {kTokenSigned, signedText}, {kTokenValue, FormatFloat16("%.0f", value)}, {kTokenSignedAgain, signedText}};
    return ItemText(textId, tokens, 3);
}

// Negative stats get no line here, since the test is for values above the threshold and not for
// their size.
void AppendStatLines(const Gameplay::cLootItemInfo& info, std::vector<cTooltipLine>& out)
{
    for (const cTooltipStatRow& row : GetTooltipStatRows())
    {
        const double value = info.mStats[row.mAttribute];
        if (value > kStatEpsilon)
            out.push_back({kTooltipGreen, FormatStatLine(value, row.mTextId)});
    }
}

void AppendDeltaLines(const Gameplay::cLootItemInfo& compared, const Gameplay::cLootItemInfo& shown,
                      std::vector<cTooltipLine>& out)
{
    for (const cTooltipStatRow& row : GetTooltipStatRows())
    {
        const double a = compared.mStats[row.mAttribute];
        const double b = shown.mStats[row.mAttribute];
        // A stat that neither item has above the threshold is left out, even if the two values
        // differ below it. One side is enough: 0 against 5 still gives a line.
        if (!(a > kStatEpsilon || b > kStatEpsilon))
            continue;
        // Shown minus compared: with 10 on the compared item and 7 on the shown one, d is -3 and
        // the line is red with "-3".
        const double d = b - a;
        if (std::fabs(d) > kStatEpsilon)
            out.push_back({d > 0.0 ? kTooltipGreen : kTooltipRed, FormatStatLine(d, row.mTextId)});
    }
}

std::u16string FormatSlotText(uint32_t slotMask, bool flair)
{
    if (flair)
        return Body(ItemText(kSlotRows[kFlairRow].mTextId), kSlotRows[kFlairRow].mIcon);
    // The shift equals 1 only at the highest set bit, so that bit picks the row. Mask 0x04 gives 1
    // at bit 2; mask 0x06 gives 3 at bit 1 and 1 at bit 2, so it also ends at row 2. A zero mask,
    // or one with a bit above the table, matches nothing and gives an empty text.
    for (uint32_t bit = 0; bit < std::size(kSlotRows); ++bit)
        if ((slotMask >> bit) == 1)
            return Body(ItemText(kSlotRows[bit].mTextId), kSlotRows[bit].mIcon);
    return {};
}

// A part is limited either to certain characters or to sciences, and the character list wins when
// the part has one. An empty result makes MakeTooltipObject leave the restriction off.
std::u16string FormatRestrictionText(uint32_t partAssetId, bool flair)
{
    OV::tAssetReader<OV::LootRigblock> part(OV::AssetCatalog::FindAsset(partAssetId));
    if (!part.Get())
        return {};
    if (!part.Get()->mHasPlayerCharacters)
    {
        const uint32_t sciences = part.Get()->mScienceMask;
        size_t row = kAllSciencesRow;
        // Flair, or a mask with five or more bits, keeps the row for all sciences. Otherwise the
        // lowest set bit chooses: 0b00110 has two bits, the lowest is bit 1, so row 1 is shown.
        if (!flair && std::popcount(sciences) < 5)
        {
            if (sciences == 0)
                return {};
            row = size_t(std::countr_zero(sciences));
            // With only bits above the five sciences set, such as 0b100000, the lowest bit would
            // land on the row for all sciences or beyond the table, so no restriction is shown.
            if (row >= kAllSciencesRow)
                return {};
        }
        return Body(kScienceRows[row].mIcon, ItemText(kScienceRows[row].mTextId));
    }
    // Only the first id with a usable name is shown. With the ids 0, A and B, the 0 is skipped and
    // the text names A, or B if A has no name.
    for (uint32_t templateId : part.Get()->mPlayerCharacterIds)
    {
        OV::cAsset* creature = templateId ? OV::AssetCatalog::FindAsset(templateId) : nullptr;
        cLocalizedAssetString name;
        if (!creature || !Gameplay::GetClassDisplayName(creature, name, Gameplay::kClassNameFromTable))
            continue;
        const char16_t* text = name.GetText();
        return u"<body>" + ItemText(kTextBoundTo) + u" " + (text ? text : u"") + u"</body>";
    }
    return {};
}

// The wearer takes precedence over any price: a part in use by a creature shows that creature's
// name in every cost mode. Otherwise mode 1 shows the buy price and any other mode the sell price.
// Mode 0 is filtered out by BuildLootTooltipTexts, which asks for no cost text then.
std::u16string FormatCostText(const Gameplay::cLootItemInfo& info, int32_t costMode, const cInventoryEntry* entry)
{
    if (entry && entry->mInUse && entry->mCreatureId != 0)
    {
        // The creature that wears the part, by its template's name.
        OV::cAsset* creature = OV::AssetCatalog::FindAsset(uint32_t(entry->mCreatureId));
        cLocalizedAssetString name;
        if (!creature || !Gameplay::GetClassDisplayName(creature, name, Gameplay::kClassNameFromTable))
            return {};
        const char16_t* text = name.GetText();
        const cStringDetokenizer::Override token{cAbilityTokenTranslator::kHeroNameToken, text ? text : u""};
        return ItemText(kTextWornBy, &token, 1);
    }
    int32_t value = 0;
    // In buy mode a part in use shows a price of 0. This is reached only when its creature id is
    // 0, since a worn part has returned above.
    if (costMode == 1)
        value = entry && entry->mInUse ? 0 : info.mPrice;
    else
        value = OV::HalfRounded(info.mPrice);
    const cStringDetokenizer::Override token{
        kTokenValue, u"<img src='img://0x011c0c59!icon_dna_tooltip.png'/>" + FormatWhole16(double(value))};
    return ItemText(costMode == 1 ? kTextBuyPrice : kTextSellPrice, &token, 1);
}

// Brief shortens the name and leaves out stats and ability lines. Flair reduces the name to that
// of the part and drops the level. The two are independent here; callers that show flair also ask
// for brief.
bool BuildLootTooltipTexts(cAbilityTokenTranslator* translator, const cLootRecord& loot, bool brief, bool flair,
                           int32_t costMode, const cInventoryEntry* entry, cLootTooltipTexts& out)
{
    Gameplay::cLootItemInfo info;
    std::u16string name;
    if (!BuildLootItemInfo(loot, info) || !ComposeLootName(name, loot, brief, flair))
        return false;
    OV::tAssetReader<OV::LootRigblock> part(OV::AssetCatalog::FindAsset(loot.mPartAssetId));
    cLootTooltipTexts texts;
    texts.mName = name;
    texts.mRarityColour = OV::GetLootRarityColor(uint32_t(loot.mRarity), flair);
    texts.mHasLevel = !flair;
    if (!flair)
        FormatLevelText(texts.mLevel, loot.mLevel, false);
    // Without readable part data the mask is 0, which gives an empty slot text unless flair picks
    // its fixed row.
    texts.mSlot = FormatSlotText(part.Get() ? part.Get()->mPartBit : 0, flair);
    texts.mRestriction = FormatRestrictionText(loot.mPartAssetId, flair);
    texts.mHasStats = !brief;
    if (!brief)
    {
        AppendStatLines(info, texts.mStats);
        AppendAbilityLines(translator, loot, texts.mStats);
    }
    // The cost member depends on the mode alone, so it is present with an empty body even when the
    // wearer's name could not be found.
    texts.mHasCost = costMode != 0;
    if (costMode != 0)
        texts.mCost = u"<body>" + FormatCostText(info, costMode, entry) + u"</body>";
    // Assigned last, after every check that can fail, so a caller's struct is never left half
    // filled.
    out = std::move(texts);
    return true;
}

bool FillLootTooltip(cFlashUI& flash, cAbilityTokenTranslator* translator, FlashValue& out, const cLootRecord& loot,
                     bool brief, bool flair, int32_t costMode, const cInventoryEntry* entry)
{
    cLootTooltipTexts texts;
    if (!BuildLootTooltipTexts(translator, loot, brief, flair, costMode, entry, texts))
        return false;
    return MakeTooltipObject(flash, texts, out);
}

bool FillPlainLootTooltip(cFlashUI& flash, cAbilityTokenTranslator* translator, const cLootRecord& loot, FlashValue& out)
{
    return FillLootTooltip(flash, translator, out, loot, false, false, 0, nullptr);
}

// The extras are set on the finished object just before the call, so the movie receives everything
// in one argument. An extra that cannot be built is left off and the tooltip still appears.
bool ShowLootTooltip(cFlashUI& flash, cAbilityTokenTranslator* translator, const cLootRecord& loot,
                     const cLootTooltipShow& show)
{
    const bool flair = show.mEntry && show.mEntry->mFlair;
    // Flair implies brief, and status bit 0 makes other parts brief as well. Without an entry the
    // full tooltip is shown.
    const bool brief = flair || (show.mEntry && (show.mEntry->mStatus & 1));
    FlashValue object;
    if (!FillLootTooltip(flash, translator, object, loot, brief, flair, show.mCostMode, show.mEntry))
        return false;
    if (show.mParent)
        object.SetMember("parent", *show.mParent);
    if (show.mStatusText)
    {
        FlashValue status;
        if (flash.CreateArray(status))
        {
            status.SetArraySize(2);
            status.SetElement(0, Number(double(show.mStatusCode)));
            status.SetElement(1, Text(*show.mStatusText));
            object.SetMember("status", status);
        }
    }
    Gameplay::cLootItemInfo compared;
    Gameplay::cLootItemInfo shown;
    // Both infos must build before any difference is taken. If they do but no stat differs,
    // deltaStats is still set, as an empty array.
    if (show.mCompared && BuildLootItemInfo(*show.mCompared, compared) && BuildLootItemInfo(loot, shown))
    {
        std::vector<cTooltipLine> lines;
        AppendDeltaLines(compared, shown, lines);
        FlashValue delta;
        if (flash.CreateArray(delta))
        {
            delta.SetArraySize(uint32_t(lines.size() * 2));
            for (size_t i = 0; i < lines.size(); ++i)
            {
                delta.SetElement(uint32_t(2 * i), Number(double(lines[i].mColour)));
                delta.SetElement(uint32_t(2 * i + 1), Text(lines[i].mText));
            }
            object.SetMember("deltaStats", delta);
        }
    }
    if (show.mPosition)
    {
        object.SetMember("screenX", Number(double(show.mPosition[0])));
        object.SetMember("screenY", Number(double(show.mPosition[1])));
    }
    if (show.mIdentifier)
    {
        FlashValue identifier;
        identifier.SetString(show.mIdentifier);
        object.SetMember("identifier", identifier);
    }
    // The result is true once the object is made, even if there is neither target nor function and
    // nothing was invoked.
    const FlashValue* target = show.mTarget ? show.mTarget : flash.GetContainer();
    if (target && show.mFunction)
        target->Invoke(show.mFunction, show.mResult, &object, 1);
    return true;
}

// The struct is taken by value, so overriding the function, parent and cost mode does not change
// the caller's copy. Its other fields pass through unchanged.
bool ShowEditorLootTooltip(cFlashUI& flash, cAbilityTokenTranslator* translator, const cLootRecord& loot,
                           cLootTooltipShow show, bool cost)
{
    show.mFunction = "ShowEditorLootTooltip";
    show.mParent = nullptr;
    show.mCostMode = cost ? 1 : 0;
    return ShowLootTooltip(flash, translator, loot, show);
}

bool ShowEditorComparisonLootTooltip(cFlashUI& flash, cAbilityTokenTranslator* translator, const cLootRecord& loot,
                                     const cInventoryEntry* entry, const char* identifier,
                                     const std::u16string* statusText, uint32_t statusCode, const FlashValue* parent)
{
    cLootTooltipShow show;
    show.mFunction = "ShowEditorComparisonLootTooltip";
    show.mEntry = entry;
    show.mIdentifier = identifier;
    show.mStatusText = statusText;
    show.mStatusCode = statusCode;
    show.mParent = parent;
    return ShowLootTooltip(flash, translator, loot, show);
}

// The result of the fill is ignored on purpose of the call itself: the movie function is invoked
// either way, with an object that stays unset on failure.
void ShowInGameLootTooltip(cFlashUI& flash, cAbilityTokenTranslator* translator, const cLootRecord& loot)
{
    FlashValue object;
    FillLootTooltip(flash, translator, object, loot, true, false, 0, nullptr);
    if (FlashValue* container = flash.GetContainer())
        container->Invoke("ShowInGameLootTooltip", nullptr, &object, 1);
}

void ShowInGameCrystalTooltip(cFlashUI& flash, cAbilityTokenTranslator& translator, uint32_t crystalId, int32_t level)
{
    FlashValue object;
    BuildCrystalInfo(&flash, translator, crystalId, level, object);
    if (FlashValue* container = flash.GetContainer())
        container->Invoke("ShowInGameCrystalTooltip", nullptr, &object, 1);
}

void HideToolTip(cFlashUI& flash, const char* name)
{
    // A null name is sent as an empty string, so the movie function always gets one string
    // argument.
    FlashValue argument;
    argument.SetString(name ? name : "");
    if (FlashValue* container = flash.GetContainer())
        container->Invoke("HideToolTip", nullptr, &argument, 1);
}

// Fills a tooltip that the movie already owns by invoking a method on it, with a different method
// for each list. The result is that of the invoke, or false when there is nothing to show.
bool InventoryBuildLootTooltip(cFlashUI& flash, cAbilityTokenTranslator* translator, const IInventoryManager* inventory,
                               const cTarnAccountCatalogs* catalogs, int32_t index, const FlashValue& tooltip,
                               int32_t list)
{
    // Must come before the casts to size_t below, where a negative index would turn into a huge
    // one.
    if (index < 0)
        return false;
    FlashValue object;
    switch (list)
    {
    case 0:
    {
        const cInventoryEntry* entry = inventory ? inventory->GetEntry(size_t(index)) : nullptr;
        if (!entry)
            return false;
        const bool brief = entry->mFlair || (entry->mStatus & 1);
        // Mode 2 is not 1, so FormatCostText gives the sell price, or the wearer when the part is
        // in use by a creature.
        if (!FillLootTooltip(flash, translator, object, entry->mLoot, brief, entry->mFlair != 0, 2, entry))
            return false;
        return tooltip.Invoke("addDataToTooltip", nullptr, &object, 1);
    }
    case 1:
    {
        if (!catalogs || size_t(index) >= catalogs->mUnlocks.size())
            return false;
        cFlashScriptValue value(&flash);
        FillUpgradeTooltip(*catalogs, index, value);
        return tooltip.Invoke("addUpgradeDataToTooltip", nullptr, &value.GetValue(), 1);
    }
    case 2:
    {
        if (!catalogs || size_t(index) >= catalogs->mWeapons.size())
            return false;
        const WeaponEntry& weapon = catalogs->mWeapons[size_t(index)];
        // The weapon catalog holds no loot records, so a temporary one is put together to reuse
        // the loot path. Only the suffix is filled in among the modifiers, and the rarity is fixed
        // at 1.
        cLootRecord loot;
        loot.mLootId = weapon.mRefId;
        loot.mPartAssetId = weapon.mRigblockKey;
        loot.mModifierAssetIds[0] = weapon.mSuffixKey;
        loot.mLevel = weapon.mItemLevel;
        loot.mRarity = 1;
        if (!FillLootTooltip(flash, translator, object, loot, false, false, 0, nullptr))
            return false;
        std::u16string levelText;
        std::u16string chainText;
        std::u16string costText;
        GetWeaponTooltipTexts(*catalogs, index, nullptr, levelText, chainText, costText);
        // These are added after the loot members. Cost mode 0 above left "cost" off, so the member
        // comes only from the weapon catalog's own text.
        object.SetMember("avatarLevel", Text(levelText));
        object.SetMember("chainProgression", Text(chainText));
        object.SetMember("cost", Text(costText));
        return tooltip.Invoke("addWeaponDataToTooltip", nullptr, &object, 1);
    }
    default:
        return false;
    }
}

// The type of the answer depends on the list: a string for parts and weapons, a number for
// upgrades. On false, out is left alone.
bool InventoryGetLootImage(const IInventoryManager* inventory, const cTarnAccountCatalogs* catalogs, int32_t index,
                           int32_t list, FlashValue& out)
{
    if (index < 0)
        return false;
    switch (list)
    {
    case 0:
    {
        const cInventoryEntry* entry = inventory ? inventory->GetEntry(size_t(index)) : nullptr;
        if (!entry)
            return false;
        OV::tAssetReader<OV::LootRigblock> part(OV::AssetCatalog::FindAsset(entry->mLoot.mPartAssetId));
        // A part without data or without an image key answers an empty string and still returns
        // true, unlike an index without an entry.
        const char* image = part.Get() ? part.Get()->mRigblockPngKey.Get() : nullptr;
        out.SetString(image ? image : "");
        return true;
    }
    case 1:
        if (!catalogs || size_t(index) >= catalogs->mUnlocks.size())
            return false;
        // The instance number of the image key is passed as a double, which holds any 32-bit value
        // exactly.
        out.SetNumber(double(catalogs->mUnlocks[size_t(index)].mImage.mInstance));
        return true;
    case 2:
    {
        if (!catalogs || size_t(index) >= catalogs->mWeapons.size())
            return false;
        std::string key;
        ResourceKeyToString(catalogs->mWeapons[size_t(index)].mIcon, key);
        out.SetString(key.c_str());
        return true;
    }
    default:
        return false;
    }
}

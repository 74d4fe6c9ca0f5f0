/*
 * Composes the loot names and ability texts the UI shows. Most formatters compute a number, bind
 * it to a token id as an override and let a localized template place it. Descriptions instead load
 * their raw text and run it through the shared ability token translator, whose fields must be
 * filled before detokenizing starts. Functions that return bool use false for a text that should
 * not be shown or whose data was not found.
 */
#include "ui/flash/manager/texts/LootTexts.h"

#include "data/descriptors/level/AttributeVocabulary.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "data/descriptors/tables/LootParts.h"
#include "editor/mode/IInventoryManager.h"
#include "gameplay/rules/AbilityRecords.h"
#include "gameplay/rules/Attributes.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "ui/flash/manager/texts/AbilityTokenTranslator.h"
#include "ui/flash/manager/texts/CountedTokenTranslator.h"
#include "ui/flash/manager/texts/UITextHelpers.h"
#include "ui/flash/manager/texts/UITextsWorld.h"

#include <cmath>

namespace {

// Ids of the tokens inside the localized templates; each formatter below overrides one of them
// with its number.
constexpr uint32_t kTokenManaCost = 0x3A405337;
constexpr uint32_t kTokenRange = 0x71F1D77C;
constexpr uint32_t kTokenCooldown = 0x50CC382E;
constexpr uint32_t kTokenSeconds = 0x2C681634;
constexpr uint32_t kTokenMinutes = 0x3EC5C09C;
// Bits tested in an ability's mDescriptors: the first picks the attribute that shortens the
// cooldown, the second the cast time template.
constexpr uint32_t kCooldownFlag = 0x2;
constexpr uint32_t kCastTimeFlag = 0x400;

// The gender marker of a part name: "^F", "^M" or "^N" inside a token; replaced by nothing.
class cGenderMarkerTranslator final : public cCountedTokenTranslator
{
public:
    bool Translate(const std::u16string& token, std::u16string& out) override
    {
        // Testing i + 1 against the size keeps the marker read in range, also for an empty token.
        // A caret followed by another letter is passed over and the search goes on.
        for (size_t i = 0; i + 1 < token.size(); ++i)
        {
            if (token[i] != u'^')
                continue;
            const char16_t marker = token[i + 1];
            const int32_t gender = marker == u'F' ? 2 : marker == u'M' ? 1 : marker == u'N' ? 0 : -1;
            if (gender < 0)
                continue;
            // Clearing out makes the marker vanish from the name while the gender stays behind for
            // the caller. If a name holds several marker tokens, the last one translated decides.
            mGender = gender;
            out.clear();
            return true;
        }
        return false;
    }
    // Stays 0, the same value "^N" gives, when the name has no marker. The values 0, 1 and 2 also
    // index the rarity word tables.
    int32_t mGender = 0;
};

// Returns the text with its tokens still in place, for the caller to detokenize. Table 0 means
// there is no localized text; a failed lookup ends in the same fallback, or in an empty string if
// that is null.
std::u16string AbilityText(const Gameplay::cAbilityText& text)
{
    std::u16string raw;
    if (text.mTable != 0 && LookUpRawText(text.mTable, text.mTextId, raw))
        return raw;
    return AsciiTo16(text.mFallback ? text.mFallback : "");
}

cGameObject* FindCreature(uint32_t handle)
{
    IUITextsWorld* world = GetUITextsWorld();
    return handle && world ? world->FindObject(handle) : nullptr;
}

// Empty for id 0 and for an asset that cannot be read as a suffix.
std::u16string ModifierName(uint32_t assetId)
{
    if (assetId == 0)
        return {};
    OV::tAssetReader<OV::LootSuffix> suffix(OV::AssetCatalog::FindAsset(assetId));
    if (!suffix.Get())
        return {};
    const Zo::ResourceKey& key = suffix.Get()->mSuffixNameKey;
    return LocalizedText(key.mGroup, key.mInstance);
}

// An exact comparison, so the locale must come in this lower-case, hyphenated form to match.
bool IsSuffixLast(const std::u16string& locale)
{
    return locale == u"fr-fr" || locale == u"de-de" || locale == u"pl-pl";
}

} // namespace

// Only a missing part fails. A part whose name has no text still succeeds and is called "***". The
// raw text is fetched first because the gender markers have to reach the translator before they
// are removed.
bool GetLootPartName(uint32_t partAssetId, std::u16string& name, int32_t& gender)
{
    OV::tAssetReader<OV::LootRigblock> part(OV::AssetCatalog::FindAsset(partAssetId));
    if (!part.Get())
        return false;
    const Zo::ResourceKey& key = part.Get()->mRigblockNameKey;
    std::u16string raw;
    if (!LookUpRawText(key.mGroup, key.mInstance, raw))
        raw = u"***";
    cGenderMarkerTranslator genders;
    name = DetokenizeWith(raw, &genders);
    gender = genders.mGender;
    return true;
}

// Joins up to three pieces: part name n, modifier name s and rarity word r. With a part "Blade"
// and a modifier "Fury", rarity 0 gives "Blade Fury" and rarity 2 "Rarified Blade Fury". Rarity 4
// gives "Fury Blade", or "Blade Fury" in a suffix-last locale.
bool ComposeLootName(std::u16string& out, const cLootRecord& loot, bool shortForm, bool plain)
{
    std::u16string n;
    int32_t gender = 0;
    if (!GetLootPartName(loot.mPartAssetId, n, gender))
        return false;
    const std::u16string s = ModifierName(loot.mModifierAssetIds[0]);
    std::u16string r;
    // Rarities 2 and 5 share one word and 3 and 6 the other; what separates the members of a pair
    // is where the modifier name goes.
    const bool rarified = loot.mRarity == 2 || loot.mRarity == 5;
    const bool purified = loot.mRarity == 3 || loot.mRarity == 6;
    if (rarified || purified)
    {
        // The part's gender selects the form of the word, so each table needs its entries in the
        // order neuter, masculine, feminine.
        const uint32_t word = (rarified ? kRarifiedWords : kPurifiedWords)[gender];
        if (!LookUpRawText(kRarityWordTable, word, r))
            r = rarified ? u"Rarified" : u"Purified";
    }
    IUITextsWorld* world = GetUITextsWorld();
    // Without a world the locale counts as English, which puts the modifier before the part for
    // rarities 4 to 6.
    const bool suffixLast = IsSuffixLast(world ? world->GetLocale() : std::u16string(u"en-us"));
    // Tested before shortForm, so plain wins when both are set and gives the part name alone.
    if (plain)
    {
        out = n;
        return true;
    }
    if (shortForm)
    {
        if (loot.mRarity == 0 || loot.mRarity == 1 || loot.mRarity == 4)
            out = n;
        else if (rarified || purified)
            out = r + u" " + n;
        return true;
    }
    switch (loot.mRarity)
    {
    case 0:
    case 1:
        out = n + u" " + s;
        break;
    case 2:
    case 3:
        out = r + u" " + n + u" " + s;
        break;
    case 4:
        out = suffixLast ? n + u" " + s : s + u" " + n;
        break;
    case 5:
    // In English rarity 5 reads "Rarified Fury Blade", in a suffix-last locale r, then "Blade
    // Fury".
    case 6:
        out = suffixLast ? r + u" " + n + u" " + s : r + u" " + s + u" " + n;
        break;
    default:
        break;
    }
    return true;
}

// With flair the text is a fixed one and the level is ignored.
void FormatLevelText(std::u16string& out, int32_t level, bool flair)
{
    if (flair)
    {
        out = LocalizedText(kItemTextTable, kTextFlairLevel);
        return;
    }
    const cStringDetokenizer::Override value{kTokenValue, FormatWhole16(double(level))};
    out = LocalizedText(kItemTextTable, kTextLevel, &value, 1);
}

void GetAbilityName(const OV::ability& ability, std::u16string& out)
{
    // No translator is passed, so ability tokens in a name get no script numbers.
    out = DetokenizeWith(AbilityText(Gameplay::GetAbilityNameText(ability)), nullptr);
}

bool FormatAbilityManaCost(const OV::ability& ability, int32_t rank, uint32_t creature, std::u16string& out)
{
    cGameObject* caster = FindCreature(creature);
    // The cost depends on the caster, so without one it is 0 and no text is made.
    const float cost = caster ? Gameplay::GetAbilityManaCost(ability, *caster, Gameplay::ClampAbilityRank(rank)) : 0.0f;
    // Written as a negated comparison so that NaN is refused along with zero and negative costs.
    if (!(cost > 0.0f))
        return false;
    const cStringDetokenizer::Override value{kTokenManaCost, FormatWhole16(RoundNearestEven(cost))};
    out = LocalizedText(kAbilityTextTable, kTextManaCost, &value, 1);
    return true;
}

// Needs no caster, unlike the mana cost; a range that is not above 0 gives false and leaves out
// alone.
bool FormatAbilityRange(const OV::ability& ability, int32_t rank, std::u16string& out)
{
    const float range = Gameplay::GetAbilityRange(ability, Gameplay::ClampAbilityRank(rank));
    if (!(range > 0.0f))
        return false;
    const cStringDetokenizer::Override value{kTokenRange, FormatWhole16(RoundNearestEven(range))};
    out = LocalizedText(kAbilityTextTable, kTextRange, &value, 1);
    return true;
}

void FormatAbilityCastTime(const OV::ability& ability, std::u16string& out)
{
    out = LocalizedText(kAbilityTextTable, (ability.mDescriptors & kCastTimeFlag) ? kTextCastTimeOther : kTextCastTime);
}

void FormatAbilityCooldown(const OV::ability& ability, int32_t rank, uint32_t creature, std::u16string& out)
{
    // Ranks count from 1 and the array from 0, so rank 1 reads entry 0. The rank is clamped before
    // the subtraction to keep the index in range.
    float v = ability.mCooldown[Gameplay::ClampAbilityRank(rank) - 1];
    if (cGameObject* caster = FindCreature(creature); caster && caster->mAttributeData)
    {
        const uint32_t attribute =
            (ability.mDescriptors & kCooldownFlag) ? kAttribute_AttackSpeedScale : kAttribute_CooldownScale;
        // A cooldown of 10 with an attribute value of 0.2 becomes (1 - 0.2) x 10 = 8, written
        // "8.0". Without a caster or its attributes the table value stands.
        v = (1.0f - Gameplay::GetAttributeValue(*caster->mAttributeData, attribute)) * v;
    }
    const cStringDetokenizer::Override value{kTokenCooldown, FormatFloat16("%.1f", double(v))};
    out = LocalizedText(kAbilityTextTable, kTextCooldown, &value, 1);
}

// Fills the translator for one description. It does not touch mAttributes, mRecord or
// mSuppressHeroName, so a caller that needs them sets them first, as BuildCrystalTexts does for
// the hero name. The translator keeps a pointer to the ability after the call, so that ability
// must outlive any further use that does not set a new one.
void FormatAbilityDescription(cAbilityTokenTranslator& translator, const OV::ability& ability, int32_t rank,
                              uint32_t creature, int32_t firstValue, int32_t thirdValue, std::u16string& out)
{
    translator.mAbility = &ability;
    translator.mCreature = creature;
    translator.mFirstValue = firstValue;
    translator.mRank = rank;
    translator.mSecondValue = 0;
    translator.mThirdValue = thirdValue;
    translator.mColorize = true;
    out = DetokenizeWith(AbilityText(Gameplay::GetAbilityDescriptionText(ability, rank)), &translator);
}

void FormatAbilityTooltipDescription(cAbilityTokenTranslator& translator, const OV::ability& ability, int32_t rank,
                                     uint32_t creature, int32_t firstValue, int32_t thirdValue, std::u16string& out)
{
    std::u16string description;
    FormatAbilityDescription(translator, ability, rank, creature, firstValue, thirdValue, description);
    out = u"<body>" + description + u"</body>";
}

void FormatRemainingTime(uint64_t startMs, uint64_t durationMs, uint64_t nowMs, std::u16string& out)
{
    const uint64_t end = startMs + durationMs;
    // Compared before subtracting because the values are unsigned: a time already past would wrap
    // to a huge number instead of 0.
    const uint64_t remaining = end > nowMs ? end - nowMs : 0;
    // Whole units, rounded down: 119999 ms left shows 1 minute, and 59999 ms shows 59 seconds.
    const uint64_t minutes = remaining / 60000;
    if (minutes < 1)
    {
        const cStringDetokenizer::Override value{kTokenSeconds, FormatWhole16(double((remaining / 1000) % 60))};
        out = LocalizedText(kAbilityTextTable, kTextSeconds, &value, 1);
        return;
    }
    const cStringDetokenizer::Override value{kTokenMinutes, FormatWhole16(double(minutes))};
    out = LocalizedText(kAbilityTextTable, kTextMinutes, &value, 1);
}

// Fills the texts of one modifier slot, and fails before writing anything if its ability is
// unknown. The time text is left alone for a slot without a duration, and the overdrive text when
// it is not wanted or the ability has none.
bool FormatAbilitySlotTexts(cAbilityTokenTranslator& translator, const cModifierSlot& slot, int32_t firstValue,
                            bool showOverdrive, std::u16string& name, std::u16string& time,
                            std::u16string& description, std::u16string& overdrive)
{
    const OV::ability* ability = OV::TarnGlobalData::FindAbility(slot.mAbilityId);
    if (!ability)
        return false;
    GetAbilityName(*ability, name);
    if (slot.mDurationMs != 0)
    {
        IUITextsWorld* world = GetUITextsWorld();
        // Without a world the current time counts as 0, so the text shows start plus duration.
        FormatRemainingTime(slot.mStartMs, slot.mDurationMs, world ? world->GetTimeMs() : 0, time);
    }
    // The caster and the third value keep the previous use's values.
    translator.mAbility = ability;
    translator.mRank = slot.mRank;
    translator.mSecondValue = slot.mValue;
    translator.mFirstValue = firstValue;
    translator.mColorize = true;
    description = u"<body>" +
                  DetokenizeWith(AbilityText(Gameplay::GetAbilityDescriptionText(*ability, slot.mRank)), &translator) +
                  u"</body>";
    if (showOverdrive && ability->mLocalizedOverdriveDescription != 0)
    {
        // Runs after the normal description is finished, since it replaces the rank with 3
        // whatever the slot's own rank is. The first and second values set above still apply, and
        // rank 3 stays in the translator until the next use sets it.
        translator.mAbility = ability;
        translator.mRank = 3;
        translator.mColorize = true;
        overdrive = u"<body>" +
                    DetokenizeWith(AbilityText(Gameplay::GetAbilityOverdriveDescriptionText(*ability)), &translator) +
                    u"</body>";
    }
    return true;
}

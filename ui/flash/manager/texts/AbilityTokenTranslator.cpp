/*
 * Turns one token of an ability text into the words shown for it. Translate splits off an ability
 * name, answers the hero name itself and asks the ability script for the raw number of other
 * tokens. KindOf then sorts the token by its hashed name, and that kind picks the gameplay
 * estimate, the rounding and the colour markers. The inputs are public fields set before the text
 * is detokenized, so a value left from an earlier use still counts.
 */
#include "ui/flash/manager/texts/AbilityTokenTranslator.h"

#include "ai/behavior/Healing.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "data/descriptors/level/AttributeVocabulary.h"
#include "data/descriptors/level/FixedText.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/rules/Attributes.h"
#include "lua/ILuaSystem.h"
#include "simulator/core/GameObject.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "ui/flash/manager/texts/UITextHelpers.h"
#include "ui/flash/manager/texts/UITextsWorld.h"

#include <cmath>
#include <new>

namespace {

// The kind settles three things at once: which estimate scales the number, how it is rounded and
// which colour markers surround it. A kind ending in Low opens a span that the matching High kind
// closes.
enum class eTokenKind
{
    kOther,
    kDamageWhole,
    kDamageLow,
    kDamageHigh,
    kPetLow,
    kPetHigh,
    kHealingWhole,
    kHealingLow,
    kHealingHigh,
    kChannel,
};

// Takes the case-insensitive hash of the part after the dot, so "Name.minDamage" sorts like
// "minDamage". An id not listed falls to kOther, whose number is written unscaled and without
// markers.
eTokenKind KindOf(uint32_t id)
{
    switch (id)
    {
    case 0x6A807A1A: // damage
    case 0x76549D4D: // dotDamage
        return eTokenKind::kDamageWhole;
    case 0x322BAD1C: // minDamage
    case 0xCC90CCB9: // dotMinDamage
    case 0x82914263: // minBonusDamage
    case 0x85F28CD8: // minSecondaryDamage
    case 0x214FF38F:
        return eTokenKind::kDamageLow;
    case 0x1E064B72: // maxDamage
    case 0x7630EF1F: // dotMaxDamage
    case 0x10B07E2D: // maxBonusDamage
    case 0xE7FF6D56: // maxSecondaryDamage
    case 0xF3B55D79:
        return eTokenKind::kDamageHigh;
    case 0x84BCB753: // petMinDamage
        return eTokenKind::kPetLow;
    case 0x4ACFF515: // petMaxDamage
        return eTokenKind::kPetHigh;
    case 0xCB738C11: // healing
        return eTokenKind::kHealingWhole;
    case 0xCCA36563: // minHealing
        return eTokenKind::kHealingLow;
    case 0xB703EC89: // maxHealing
        return eTokenKind::kHealingHigh;
    case 0x74BF5806: // channelDuration
        return eTokenKind::kChannel;
    default:
        return eTokenKind::kOther;
    }
}

// Over 2^-16: the fraction a number needs to be written with a decimal.
constexpr double kFractionEpsilon = 1.52587890625e-05;

} // namespace

float ComputeDamage(cAttributeData* attributes, int32_t firstValue, float v, const OV::ability* ability)
{
    return Gameplay::DamageEstimate(attributes, firstValue, v, ability);
}

float ComputePetDamage(cAttributeData* attributes, int32_t firstValue, float v, const OV::ability* ability)
{
    return Gameplay::PetDamageEstimate(attributes, firstValue, v, ability);
}

float ComputeHealing(cAttributeData* attributes, int32_t firstValue, float v, const OV::ability* ability)
{
    return Gameplay::HealingEstimate(attributes, firstValue, v, ability);
}

// An attribute value of 0.25 turns 4 into (1 - 0.25) x 4 = 3.
float ScaleByCreatureAttribute(cAttributeData* attributes, int32_t, float v, const OV::ability*)
{
    if (!attributes)
        return v;
    return (1.0f - Gameplay::GetAttributeValue(*attributes, kAttribute_ChannelTimeDecrease)) * v;
}

cAbilityTokenTranslator* cAbilityTokenTranslator::Create() { return new (std::nothrow) cAbilityTokenTranslator(); }

// Room for eight records before the logs reallocate; it is no limit.
cAbilityTokenTranslator::cAbilityTokenTranslator()
{
    mTokenLog.reserve(8);
    mValueLog.reserve(8);
}

// The first id other than 0 wins: the one given, then the editor creature's, then the local
// creature's. Without a world only the given id can answer. On false, out is untouched and
// Translate goes on to ask the script.
bool cAbilityTokenTranslator::TranslateHeroName(std::u16string& out)
{
    uint32_t nameId = uint32_t(mThirdValue);
    IUITextsWorld* world = GetUITextsWorld();
    if (nameId == 0 && world)
        nameId = world->GetEditorCreatureNameId();
    if (nameId == 0 && world)
        nameId = world->GetLocalCreatureNameId();
    if (nameId == 0)
        return false;
    out = LocalizedText(kCreatureNameTable, nameId);
    return true;
}

bool cAbilityTokenTranslator::Translate(const std::u16string& token, std::u16string& out)
{
    // 1-2. The token in 8 bits; "Name.token" names its ability.
    const std::string full = ConvertToString8FromString16(token);
    const OV::ability* context = mAbility;
    std::string name = full;
    // The prefix is cut off even when no ability matches it; the token then runs against mAbility.
    // Only the local context changes, not the field, so the next token starts from the caller's
    // ability again.
    if (const size_t dot = full.find('.'); dot != std::string::npos)
    {
        const std::string abilityName = full.substr(0, dot);
        if (const OV::ability* named = OV::TarnGlobalData::FindAbility(Zo::StdC::FNV1HashString8NoCase(abilityName.c_str())))
            context = named;
        name = full.substr(dot + 1);
    }
    // 3-4. The hero name.
    const uint32_t id = Zo::StdC::FNV1HashString8NoCase(name.c_str());
    if (id == kHeroNameToken)
    {
        // Counts as translated, with out left as the caller passed it.
        if (mSuppressHeroName)
            return true;
        if (TranslateHeroName(out))
            return true;
    }
    // 5. The script's number.
    IUITextsWorld* world = GetUITextsWorld();
    ILuaSystem* scripts = world ? world->GetScripts() : nullptr;
    if (!scripts)
        return false;
    // One byte longer than the fixed field, so a name that fills the field still has room for its
    // terminator. With no ability the zeroed buffer passes an empty name.
    char contextName[sizeof(OV::ability::mNamespace) + 1] = {};
    if (context)
        OV::TerminatedFixedText(context->mNamespace, contextName);
    const char* texts[2] = {contextName, name.c_str()};
    const int64_t integers[2] = {mRank, mSecondValue};
    double number = 0.0;
    if (!scripts->CallTextNumberFunction("nAbility", "TranslateToken", texts, 2, integers, 2, number))
        return false;
    const float v = float(number);
    // 6. By kind; the caster is looked up now (gone: none).
    cGameObject* creature = mCreature && world ? world->FindObject(mCreature) : nullptr;
    // Without a caster, the attributes given (none: the script's numbers as they stand).
    cAttributeData* attributes = mCreature ? (creature ? creature->mAttributeData : nullptr) : mAttributes;
    const eTokenKind kind = KindOf(id);
    double r = 0.0;
    const char* open = "";
    const char* close = "";
    switch (kind)
    {
    case eTokenKind::kDamageWhole:
    case eTokenKind::kDamageLow:
    case eTokenKind::kDamageHigh:
    case eTokenKind::kPetLow:
    case eTokenKind::kPetHigh:
    {
        const bool pet = kind == eTokenKind::kPetLow || kind == eTokenKind::kPetHigh;
        const double raw = pet ? ComputePetDamage(attributes, mFirstValue, v, context)
                               : ComputeDamage(attributes, mFirstValue, v, context);
        const bool low = kind == eTokenKind::kDamageLow || kind == eTokenKind::kPetLow;
        // A low end goes to the nearest whole number while a high end or a single value is rounded
        // up: 10.4 and 20.2 show as 10 and 21.
        r = low ? RoundNearestEven(raw) : RoundUp(raw);
        // The low token writes "<colorized>10" and the high one "21</colorized>", so a text needs
        // both, in that order, for the markers to balance. A whole value carries both markers
        // itself.
        open = kind == eTokenKind::kDamageHigh || kind == eTokenKind::kPetHigh ? "" : "<colorized>";
        close = low ? "" : "</colorized>";
        break;
    }
    case eTokenKind::kHealingWhole:
    case eTokenKind::kHealingLow:
    case eTokenKind::kHealingHigh:
        // Unlike damage, healing is rounded to nearest at both ends of the range.
        r = RoundNearestEven(ComputeHealing(attributes, mFirstValue, v, context));
        open = kind == eTokenKind::kHealingHigh ? "" : "<colorized>";
        close = kind == eTokenKind::kHealingLow ? "" : "</colorized>";
        break;
    case eTokenKind::kChannel:
        r = RoundNearestEven(ScaleByCreatureAttribute(attributes, mFirstValue, v, context));
        break;
    case eTokenKind::kOther:
        break;
    }
    if (kind == eTokenKind::kOther)
    {
        const double whole = std::trunc(double(v));
        // 2.5 leaves a fraction of 0.5 and is written "2.5"; 3 leaves none and is written "3". The
        // small threshold keeps float noise just above a whole number from showing as ".0".
        out = double(v) - whole > kFractionEpsilon ? FormatFloat16("%.1f", double(v)) : FormatWhole16(whole);
    }
    else if (mColorize)
        out = AsciiTo16(open) + FormatWhole16(r) + AsciiTo16(close);
    else
        out = FormatWhole16(r);
    // 7. The record.
    if (mRecord)
    {
        // Both logs grow together, so the same index gives a token and its text. Hero-name answers
        // return earlier and are not logged here.
        mTokenLog.push_back(token);
        mValueLog.push_back(out);
    }
    return true;
}

/*
 * Turns abilities into text in two forms: a short stat line for one ability and a key/value list
 * for a class's abilities. Both look the ability up through the source, set the translator context
 * for it and only then ask for token values, since those values depend on the context last set.
 * The stat line takes its tokens and unit from a fixed table keyed by display kind, while the list
 * takes whatever tokens the description expands.
 */
#include "editor/mode/game/AbilityStatLine.h"

#include "app/kernel/LocalizedAssetString.h"

#include "Core/AxlKernel/text/TextEncoding.h"

namespace {

struct cStatKind
{
    uint32_t mKind;
    const char16_t* mTokens[2]; // the second null for a single-token kind
    uint32_t mUnitId;
    const char16_t* mUnitDefault;
};

// Display kinds must be unique here. A kind that is not listed, such as 3, gets an empty line.
// Kinds 13 and 15 read the same token and differ only in their unit, as do 14 and 16.
constexpr cStatKind kKinds[] = {
    {1, {u"minDamage", u"maxDamage"}, 0x0B0F5315, u"DMG"},
    {2, {u"radius", nullptr}, 0x0B0F5318, u"RAD"},
    {4, {u"minHealing", u"maxHealing"}, 0x0B0F5316, u"HEAL"},
    {7, {u"channelDuration", nullptr}, 0x0B0F5317, u"SEC"},
    {8, {u"petMinDamage", u"petMaxDamage"}, 0x0B0F5315, u"DMG"},
    {11, {u"duration", nullptr}, 0x0B0F5317, u"SEC"},
    {12, {u"duration", nullptr}, 0x0B0F5317, u"SEC"},
    {13, {u"damage", nullptr}, 0x0B0F5315, u"DMG"},
    {14, {u"healing", nullptr}, 0x0B0F5316, u"HEAL"},
    {15, {u"damage", nullptr}, 0x0B57EB78, u"DPS"},
    {16, {u"healing", nullptr}, 0x0B57EB7F, u"HPS"},
};

// Copies char by char without decoding, so the text is expected to be ASCII.
std::u16string Widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace

void FormatAbilityStatLine(std::u16string& out, uint32_t abilityId, IAbilityStatSource& source,
                           std::u16string* tokenKeys, std::u16string* unit)
{
    const cAbilityDisplay* ability = source.FindAbility(abilityId);
    if (!ability)
        return;
    // Only one step is followed: the mDisplayAs of the ability found next is not looked at. The
    // flag is kept because the token keys need a prefix later.
    const bool redirected = ability->mDisplayAs != 0;
    if (redirected)
    {
        ability = source.FindAbility(ability->mDisplayAs);
        if (!ability)
            return;
    }
    source.SetTranslatorContext(*ability);
    out.clear();
    const cStatKind* kind = nullptr;
    for (const cStatKind& k : kKinds)
        if (k.mKind == ability->mDisplayKind)
            kind = &k;
    // By now out is cleared, but tokenKeys and unit keep what the caller had in them.
    if (!kind)
        return;

    // The unit's default stands in while the locale's table lacks the text.
    cLocalizedAssetString unitText;
    const bool found = unitText.Set(kAbilityUnitTable, kind->mUnitId, kind->mUnitDefault) && unitText.GetText();
    const std::u16string unitString = found ? unitText.GetText() : kind->mUnitDefault;
    std::u16string first;
    source.TranslateToken(kind->mTokens[0], first);
    if (kind->mTokens[1])
    {
        std::u16string second;
        source.TranslateToken(kind->mTokens[1], second);
        out = first + u"-" + second + u" " + unitString;
    }
    else
        out = first + u" " + unitString;

    if (tokenKeys)
    {
        // For kind 1 shown through an ability named "Bolt" the keys are
        // "Bolt.minDamage,Bolt.maxDamage"; without redirection they are "minDamage,maxDamage".
        const std::u16string prefix = redirected ? Widen(ability->mName) + u"." : std::u16string();
        *tokenKeys = prefix + kind->mTokens[0];
        if (kind->mTokens[1])
            *tokenKeys += u"," + prefix + kind->mTokens[1];
    }
    if (unit)
        *unit = unitString;
}

void AppendAbilityKeyValues(const uint32_t (&abilityIds)[kClassAbilitySlots], IAbilityStatSource& source,
                            std::string& out)
{
    // Earlier content of out is replaced, not extended.
    out.clear();
    bool first = true;
    for (uint32_t id : abilityIds)
    {
        const cAbilityDisplay* ability = id ? source.FindAbility(id) : nullptr;
        if (!ability)
            continue;
        source.SetTranslatorContext(*ability);
        IAbilityStatSource::RecordedTokens tokens;
        source.RecordDescriptionTokens(*ability, tokens);
        for (const auto& [token, value] : tokens)
        {
            // The flag spans all abilities, so one that is unknown or expands no tokens leaves no
            // stray separator. If ability 7 records damage 12 and radius 4, and ability 9 records
            // healing 3, the text is "7!damage,12;7!radius,4;9!healing,3".
            if (!first)
                out += ';';
            first = false;
            out += std::to_string(ability->mId);
            out += '!';
            out += ConvertToString8FromString16(token);
            out += ',';
            out += ConvertToString8FromString16(value);
        }
    }
}

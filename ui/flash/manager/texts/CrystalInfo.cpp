/*
 * Builds a crystal's name, level and description, then copies them into a Flash object. A crystal
 * is looked up as an ability, so its texts come from the ability text functions and its level
 * serves as the ability rank.
 */
#include "ui/flash/manager/texts/CrystalInfo.h"

#include "compat/flashkit/FlashValue.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/manager/texts/AbilityTokenTranslator.h"
#include "ui/flash/manager/texts/LootTexts.h"

namespace {

void SetText(const FlashValue& object, const char* name, const std::u16string& text)
{
    FlashValue value;
    value.SetStringW(text.c_str());
    object.SetMember(name, value);
}

} // namespace

bool BuildCrystalTexts(cAbilityTokenTranslator& translator, uint32_t crystalId, int32_t level, cCrystalTexts& out)
{
    const OV::ability* crystal = OV::TarnGlobalData::FindAbility(crystalId);
    if (!crystal)
        return false;
    GetAbilityName(*crystal, out.mName);
    FormatLevelText(out.mLevel, level, false);
    // The translator is shared, so the flag must be cleared again or later descriptions would lose
    // their hero name.
    translator.mSuppressHeroName = true;
    // No caster is given, so numbers scale by the attributes the translator already holds, if any.
    FormatAbilityDescription(translator, *crystal, level, 0, -1, 0, out.mDescription);
    translator.mSuppressHeroName = false;
    return true;
}

bool BuildCrystalInfo(cFlashUI* flash, cAbilityTokenTranslator& translator, uint32_t crystalId, int32_t level,
                      FlashValue& out)
{
    out = FlashValue();
    cCrystalTexts texts;
    // The object is created last, so an unknown crystal makes none.
    if (!flash || !BuildCrystalTexts(translator, crystalId, level, texts) || !flash->CreateObject(out))
        return false;
    SetText(out, "name", texts.mName);
    SetText(out, "level", texts.mLevel);
    SetText(out, "description", texts.mDescription);
    return true;
}

/*
 * Answers the stat formatter's questions from the game's ability data and a UI token translator
 * that the source owns. FindAbility copies the needed fields into a map, SetTranslatorContext
 * points the translator at one ability, and the translate and record calls then work in that
 * context. The free functions at the end read a creature's class record; the last one also builds
 * the attribute snapshot and runs the whole chain. The source keeps plain pointers to the class
 * record and the snapshot, so both must outlive it.
 */
#include "editor/mode/game/AbilityStatLineSource.h"

#include "editor/mode/game/LootCreatureStats.h"
#include "editor/mode/game/LootStatSums.h"

#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/FixedText.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/rules/AbilityRecords.h"
#include "gameplay/rules/Attributes.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "ui/flash/manager/texts/AbilityTokenTranslator.h"
#include "ui/flash/manager/texts/UITextHelpers.h"

namespace {

// The class record gives no ranks: every ability reads at rank 1.
constexpr int32_t kEditorAbilityRank = 1;

const OV::ability* GameAbility(uint32_t id)
{
    return OV::TarnGlobalData::FindAbility(id);
}

} // namespace

// A translator that could not be created is tolerated: setting the context then does nothing, and
// translating or recording returns false.
cGameAbilityStatSource::cGameAbilityStatSource(const OV::PlayerClass* creatureClass, cAttributeData* snapshot)
    : mpClass(creatureClass), mpSnapshot(snapshot), mpTranslator(cAbilityTokenTranslator::Create())
{
}

cGameAbilityStatSource::~cGameAbilityStatSource()
{
    if (mpTranslator)
        mpTranslator->Release();
}

const cAbilityDisplay* cGameAbilityStatSource::FindAbility(uint32_t abilityId)
{
    const OV::ability* ability = GameAbility(abilityId);
    if (!ability)
        return nullptr;
    // One char more than the fixed field, leaving room for a terminator when the name fills the
    // field completely.
    char name[sizeof ability->mNamespace + 1];
    // Entries of a std::map do not move, so a pointer returned earlier stays valid when other
    // abilities are added. A repeated lookup overwrites the same entry.
    cAbilityDisplay& display = mAbilities[abilityId];
    display.mId = abilityId;
    display.mName = OV::TerminatedFixedText(ability->mNamespace, name);
    display.mDisplayAs = ability->mPrimaryAttributeStatDelegate;
    display.mDisplayKind = uint32_t(ability->mPrimaryAttributeStat);
    return &display;
}

// Each field is set again on every call, so nothing carries over from the ability handled before.
void cGameAbilityStatSource::SetTranslatorContext(const cAbilityDisplay& display)
{
    if (!mpTranslator)
        return;
    const OV::ability* ability = GameAbility(display.mId);
    mpTranslator->mAbility = ability;
    // No creature is given, since the edited one is not in the game world; the values come from
    // the snapshot instead.
    mpTranslator->mCreature = 0;
    mpTranslator->mAttributes = mpSnapshot;
    mpTranslator->mFirstValue = Gameplay::GetScalingAttribute(mpClass, ability);
    mpTranslator->mRank = kEditorAbilityRank;
    mpTranslator->mSecondValue = 0;
    mpTranslator->mThirdValue = 0;
    mpTranslator->mColorize = false;
    // Recording stays off for ordinary token translation; RecordDescriptionTokens switches it on
    // just around its own expansion.
    mpTranslator->mRecord = false;
}

bool cGameAbilityStatSource::TranslateToken(const std::u16string& token, std::u16string& out)
{
    return mpTranslator && mpTranslator->Translate(token, out);
}

// Relies on SetTranslatorContext having been called for the same ability, as it does not set the
// context itself. Found tokens are added behind those already in the list.
bool cGameAbilityStatSource::RecordDescriptionTokens(const cAbilityDisplay& display, RecordedTokens& tokens)
{
    const OV::ability* ability = GameAbility(display.mId);
    if (!mpTranslator || !ability)
        return false;
    const Gameplay::cAbilityText text = Gameplay::GetAbilityDescriptionText(*ability, kEditorAbilityRank);
    std::u16string raw;
    if (!LookUpRawText(text.mTable, text.mTextId, raw))
    {
        // The fallback text is used only when the lookup fails; without either there is nothing to
        // expand.
        if (!text.mFallback)
            return false;
        raw = AsciiTo16(text.mFallback);
    }
    // The logs belong to the translator and outlive one call, so they are emptied first to keep
    // out another ability's tokens.
    mpTranslator->mTokenLog.clear();
    mpTranslator->mValueLog.clear();
    mpTranslator->mRecord = true;
    // Run for the logs it fills; the expanded description is not used.
    DetokenizeWith(raw, mpTranslator);
    mpTranslator->mRecord = false;
    // Names and values pair up by index, and stopping at the shorter log keeps both reads in
    // range.
    for (size_t i = 0; i < mpTranslator->mTokenLog.size() && i < mpTranslator->mValueLog.size(); ++i)
        tokens.emplace_back(mpTranslator->mTokenLog[i], mpTranslator->mValueLog[i]);
    mpTranslator->mTokenLog.clear();
    mpTranslator->mValueLog.clear();
    return true;
}

namespace {

// The array order is the slot order that callers rely on. Only the instance part of each key is
// taken, which is the id FindAbility looks up.
void ClassAbilities(const OV::PlayerClass& type, uint32_t (&abilityIds)[kClassAbilitySlots])
{
    abilityIds[0] = type.mBasicAbilityKey.mInstance;
    abilityIds[1] = type.mPassiveAbilityKey.mInstance;
    abilityIds[2] = type.mSpecialAbility1Key.mInstance;
    abilityIds[3] = type.mSpecialAbility2Key.mInstance;
    abilityIds[4] = type.mSpecialAbility3Key.mInstance;
}

} // namespace

bool ReadCreatureClassAbilities(OV::cAsset* creature, uint32_t (&abilityIds)[kClassAbilitySlots])
{
    OV::tAssetReader<OV::PlayerClass> record(CreatureClassAsset(creature));
    // On failure abilityIds is left unwritten, so the caller must check the result before reading
    // it.
    if (!record.Get())
        return false;
    ClassAbilities(*record.Get(), abilityIds);
    return true;
}

void AppendCreatureAbilityKeyValues(const LootInventory* inventory, const std::vector<uint64_t>* partLootKeys,
                                    OV::cAsset* creature, std::string& out)
{
    // A null list means no model and ends here, while an empty list is a model without loot parts
    // and still gives the class's own values.
    if (!partLootKeys)
        return;
    OV::tAssetReader<OV::PlayerClass> record(CreatureClassAsset(creature));
    if (!record.Get())
        return;
    uint32_t ids[kClassAbilitySlots] = {};
    ClassAbilities(*record.Get(), ids);
    // The class's attributes with the loot's bonuses.
    cAttributeData snapshot{};
    // The order matters: the class's attributes first, the loot bonuses on top, then the
    // recomputation, so that it works from the summed values.
    MakeCreatureSnapshot(creature, snapshot);
    SumLootAttributes(inventory, *partLootKeys, snapshot, nullptr);
    Gameplay::RecomputeAllAttributes(snapshot);
    // Declared after the record and the snapshot it points to, so it is destroyed before them.
    cGameAbilityStatSource source(record.Get(), &snapshot);
    AppendAbilityKeyValues(ids, source, out);
}

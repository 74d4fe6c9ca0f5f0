/*
 * Turns a creature asset into the attribute list sent as its stats. The path runs from the
 * creature's noun to its class asset, from there to an attribute snapshot, then the loot parts'
 * sums are put into that snapshot and the result is written as text. A missing link in the chain
 * ends the work with nothing appended.
 */
#include "editor/mode/game/LootCreatureStats.h"

#include "editor/mode/game/GameCreatureDataReader.h"
#include "editor/mode/game/LootStatList.h"
#include "editor/mode/game/LootStatSums.h"

#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/AttributeVocabulary.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "gameplay/rules/Attributes.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"

OV::cAsset* CreatureClassAsset(OV::cAsset* creature)
{
    if (!IsAssetOfType(creature, "Noun"))
        return nullptr;
    OV::tAssetReader<OV::Noun> noun(creature);
    if (!noun.Get())
        return nullptr;
    // The noun refers to its class by a catalog offset; the type check below guards against an
    // offset that leads to another kind of asset.
    OV::cAsset* classAsset = OV::AssetCatalog::AssetAt(noun.Get()->mPlayerClassData.Offset());
    return IsAssetOfType(classAsset, "PlayerClass") ? classAsset : nullptr;
}

void MakeClassSnapshot(OV::cAsset* classAsset, int32_t level, cAttributeData& snapshot)
{
    // The reset comes first because it would clear the store set up below. mModifiers points into
    // this same snapshot, so a member-wise copy would still point at the first one's store.
    snapshot = cAttributeData{};
    snapshot.mModifiers = snapshot.mInlineModifiers;
    snapshot.mModifierCapacity = cAttributeData::kInlineModifiers;
    Gameplay::InitAttributesFromClass(snapshot, classAsset, level);
}

bool MakeCreatureSnapshot(OV::cAsset* creature, cAttributeData& snapshot)
{
    OV::cAsset* classAsset = CreatureClassAsset(creature);
    if (!classAsset)
        return false;
    // Levels count from 0 here.
    MakeClassSnapshot(classAsset, 0, snapshot);
    return true;
}

bool GameAttributeName(uint32_t index, std::string& name)
{
    const char* text = OV::AttributeName(index);
    if (!text)
        return false;
    name = text;
    return true;
}

void AppendCreatureStatList(const LootInventory* inventory, const std::vector<uint64_t>* partLootKeys,
                            OV::cAsset* creature, std::string& out)
{
    cAttributeData snapshot{};
    if (!MakeCreatureSnapshot(creature, snapshot) || !partLootKeys)
        return;
    // The sums go into the snapshot before anything is read from it, as its mBonusValues are
    // passed to the list below.
    SumLootAttributes(inventory, *partLootKeys, snapshot, nullptr);
    float values[kLootAttributeCount];
    // Values, bonuses and names share the attribute index, so values[i] must stay at place i.
    for (uint32_t i = 0; i < uint32_t(kLootAttributeCount); ++i)
        values[i] = Gameplay::GetAttributeValue(snapshot, i);
    AppendLootStatList(values, snapshot.mBonusValues, &GameAttributeName, out);
}

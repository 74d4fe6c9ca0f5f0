/*
 * Picks the configuration properties that hold a creature's slot and palette layouts, and decides
 * whether a loot item belongs in the palette. The two Find functions first derive a property id
 * from the creature's flags, and for slots its class as well, then look that id up in the
 * configuration. The item test stands apart and works on its arguments alone.
 */
#include "editor/mode/game/EditorCreatureData.h"

#include "editor/mode/game/LootRecords.h"

#include "app/kernel/PropertyList.h"

uint32_t CreatureSlotKeyProperty(const cEditorCreatureData& data)
{
    if (!data.mbFlagA && !data.mbFlagB)
        return CreatureLayoutKeys::kSlots;
    // Flag A wins when both flags are set: class 1 with A and B gives 0x0B5FE954, with B alone
    // 0x0B5FE959. A class outside 0 to 2 falls back to the plain slots property even when flagged.
    const bool a = data.mbFlagA != 0;
    switch (data.mClass)
    {
    case 0: return a ? 0x0B5FE953u : 0x0B5FE958u;
    case 1: return a ? 0x0B5FE954u : 0x0B5FE959u;
    case 2: return a ? 0x0B5FE955u : 0x0B5FE95Au;
    default: return CreatureLayoutKeys::kSlots;
    }
}

uint32_t CreaturePaletteKeyProperty(const cEditorCreatureData& data)
{
    // Same precedence as for the slots, A before B, but the class plays no part.
    if (data.mbFlagA)
        return CreatureLayoutKeys::kPaletteFlagA;
    if (data.mbFlagB)
        return CreatureLayoutKeys::kPaletteFlagB;
    return CreatureLayoutKeys::kPalette;
}

bool FindCreatureSlotKey(const cEditorCreatureData* data, const cPropertyList* config, Zo::ResourceKey& out)
{
    // The null test must come first, because the property function takes a reference to the data.
    return data && cPropertyList::GetKey(config, CreatureSlotKeyProperty(*data), out);
}

bool FindCreaturePaletteKey(const cEditorCreatureData* data, const cPropertyList* config, Zo::ResourceKey& out)
{
    return data && cPropertyList::GetKey(config, CreaturePaletteKeyProperty(*data), out);
}

bool IsPaletteItemOffered(const cLootItem& item, bool flair, uint64_t persona, uint64_t creatureId,
                          const cLootItemAssetData* asset, int32_t creatureClass, int32_t creatureKind,
                          uint32_t creatureAssetId)
{
    if ((item.mFlair != 0) != flair || item.mOwnerId != persona || (item.mFlags & 1u))
        return false;
    if (item.mCreatureId != 0 && item.mCreatureId != creatureId)
        return false;
    // Flair is accepted on ownership, flags and fitting alone, so it needs no asset.
    if (flair)
        return true;
    if (!item.mpAsset || !asset)
        return false;
    // A mask of 5 (binary 101) allows numbers 0 and 2. The range test guards the shift, which is
    // undefined for a negative count or one of 32 and above.
    const auto allows = [](uint32_t mask, int32_t n) { return n >= 0 && n < 32 && (mask >> n & 1u); };
    if (!allows(asset->mAllowedClasses, creatureClass) || !allows(asset->mAllowedKinds, creatureKind))
        return false;
    if (!asset->mbRestricted || creatureAssetId == 0)
        return true;
    // creatureAssetId is not 0 here, so unused zero entries of the array cannot match.
    for (uint32_t allowed : asset->mAllowedCreatures)
        if (allowed == creatureAssetId)
            return true;
    return false;
}

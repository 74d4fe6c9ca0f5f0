/*
 * Answers tooltip, image key and name for a rolled loot item. Each answer first resolves the
 * description to a loot part asset through PartOf and fails when there is none. Tooltip and name
 * then go through RecordOf, which recasts the description as the loot record that the shared loot
 * text functions take, while the image key is read straight from the part's data.
 */
#include "ui/flash/manager/texts/CashOutLootTexts.h"

#include "app/kernel/ResourceKeyText.h"
#include "data/descriptors/tables/LootParts.h"
#include "editor/mode/IInventoryManager.h"
#include "gameplay/rules/LootGeneration.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "ui/flash/manager/texts/LootTexts.h"
#include "ui/flash/manager/texts/LootTooltips.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

namespace {

// The loot part asset of the description: its own when it names one, else the catalog's entry
// of its id; null when that is no loot part.
OV::cAsset* PartOf(const cLootItemDescription& item)
{
    // Hashed once, on the first call, then kept for later comparisons.
    static const uint32_t kPartType = Zo::StdC::FNV1HashString8NoCase("LootRigblock");
    OV::cAsset* asset = item.mAsset ? item.mAsset : OV::AssetCatalog::FindAsset(item.mAssetId);
    // The type is checked before the asset is read as a LootRigblock.
    return asset && asset->mType == kPartType ? asset : nullptr;
}

} // namespace

// A null part gives asset id 0; the callers here have already ruled that out.
cLootRecord cCashOutLootTexts::RecordOf(const cLootItemDescription& item, const OV::cAsset* part)
{
    cLootRecord loot;
    loot.mPartAssetId = part ? part->mId : 0;
    // Words 0 to 2 keep their order, so word 0 becomes modifier 0, the one ComposeLootName reads
    // as the suffix. Word 3 is the level.
    for (int i = 0; i < 3; ++i)
        loot.mModifierAssetIds[i] = item.mParameters[i];
    loot.mLevel = int32_t(item.mParameters[3]);
    loot.mRarity = item.mRarity;
    return loot;
}

bool cCashOutLootTexts::BuildLootTooltip(const cLootItemDescription& item, FlashValue& out)
{
    const OV::cAsset* part = PartOf(item);
    return part && FillPlainLootTooltip(mFlash, mTranslator, RecordOf(item, part), out);
}

bool cCashOutLootTexts::GetLootImageKey(const cLootItemDescription& item, std::string& key)
{
    OV::tAssetReader<OV::LootRigblock> part(PartOf(item));
    if (!part.Get())
        return false;
    const Zo::ResourceKey& image = part.Get()->mRigblockPngKeyKey;
    // Only a key with both parts zero counts as no image.
    if (image.mInstance == 0 && image.mGroup == 0)
        return false;
    ResourceKeyToString(image, key);
    return true;
}

bool cCashOutLootTexts::BuildLootItemName(const cLootItemDescription& item, std::u16string& name)
{
    const OV::cAsset* part = PartOf(item);
    return part && ComposeKnownLootName(name, RecordOf(item, part), false);
}

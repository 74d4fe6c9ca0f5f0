/*
 * Decides whether the player may use a part before the base budget counts it. A loot item enters
 * through CheckLootItem and a plain palette item through CheckPaletteItem; both end in CheckPart,
 * which runs CheckOwnership and then the base check. The App bool is read anew on each check and
 * enables either the item rule or the count rule, not both. The first rule that refuses fills the
 * refusal and ends the check.
 */
#include "editor/mode/game/GamePartBudget.h"

#include "editor/mode/game/ILootBudgetOwner.h"
#include "editor/mode/game/LootInventory.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "data/descriptors/tables/LootParts.h"
#include "simulator/assets/AssetReader.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

namespace {

// Gives null when there is no client, no inventory or no answer to the interface id; the checks
// then skip their ownership rules.
LootInventory* GameClientInventory()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    ILootInventory* inventory = client ? client->GetLootInventory() : nullptr;
    return inventory ? static_cast<LootInventory*>(inventory->QueryInterface(kLootInventoryInterfaceId)) : nullptr;
}

} // namespace

uint32_t LootCategoryTextId(const std::string& categoryName)
{
    // The hash ignores case, so the "Flair" that CheckLootItem passes finds its entry.
    switch (Zo::StdC::FNV1HashString8NoCase(categoryName.c_str()))
    {
    case 0x62CDECBD:
        return kLootTextFlair;
    case 0x775A5EE1:
        return kLootTextOffense;
    case 0x98D8584F:
        return kLootTextDefense;
    case 0x8DBF563F:
        return kLootTextUtility;
    default:
        return 0;
    }
}

std::string ReadLootCategoryName(OV::cAsset* asset)
{
    OV::tAssetReader<OV::LootRigblock> part(asset);
    if (!part.Get() || !part.Get()->mRigblockCategoryKey)
        return {};
    const char* name = part.Get()->mRigblockCategoryKey.Get();
    return name ? std::string(name) : std::string();
}

uint64_t LootPartIdOfKey(const Zo::ResourceKey& key)
{
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. Instance
    // 0x12 with group 0x34 gives 0x0000001200000034.
    return (static_cast<uint64_t>(key.mInstance) << 32) | key.mGroup;
}

cGamePartBudget::cGamePartBudget(InventorySource inventory, CategoryReader categories)
    : mInventory(inventory ? inventory : &GameClientInventory),
      mCategories(categories ? categories : &ReadLootCategoryName)
{
}

cGamePartBudget::~cGamePartBudget()
{
    SetOwner(nullptr);
}

void cGamePartBudget::SetOwner(ILootBudgetOwner* owner)
{
    // The new owner is referenced before the old one is released, so setting the same owner again
    // cannot destroy it in between.
    if (owner)
        owner->AddRef();
    if (mpOwner)
        mpOwner->Release();
    mpOwner = owner;
}

LootInventory* cGamePartBudget::Inventory() const
{
    return mInventory();
}

void cGamePartBudget::Refuse(cPartRefusal* refusal, uint32_t textId)
{
    if (!refusal)
        return;
    refusal->mShortTextIds[0] = refusal->mLongTextIds[0] = kEditorStringTable;
    refusal->mShortTextIds[1] = refusal->mLongTextIds[1] = textId;
    refusal->mShortText.Set(kEditorStringTable, textId);
    refusal->mLongText.Set(kEditorStringTable, textId);
    refusal->mMessageId = kMsgLootPartRefused;
}

int32_t cGamePartBudget::CheckLootItem(const cLootItemKey& item, cPartRefusal* refusal)
{
    LootInventory* inventory = AppPropertyList().GetBool(kAppLootOwnershipRule) ? Inventory() : nullptr;
    if (inventory)
    {
        const uint8_t flair = item.mFlair ? 1 : 0;
        // A nonzero item id asks about that very item; with id 0, one free item of the same
        // template and flair kind is enough.
        const bool available = item.mItemId != 0 ? inventory->IsItemFree(item.mItemId)
                                                 : inventory->CountFreeItems(item.mTemplateId, flair) > 0;
        if (!available)
        {
            Refuse(refusal, kLootTextNotAvailable);
            return kCheckRefused;
        }
        // An unknown template skips the category test and is not refused for it.
        if (const cLootTemplate* record = inventory->FindTemplate(item.mTemplateId))
        {
            const std::string category = item.mFlair ? std::string("Flair") : mCategories(record->mpAsset);
            const uint32_t textId = LootCategoryTextId(category);
            if (mpOwner && mpOwner->RefusesCategory(item.mFlair, item.mTemplateId))
            {
                Refuse(refusal, textId);
                return kCheckRefused;
            }
        }
        if (item.mItemId != 0)
            if (const cLootItem* owned = inventory->FindItem(item.mItemId); owned && (owned->mFlags & kLootItemExcluded))
            {
                Refuse(refusal, kLootTextExcluded);
                return kCheckRefused;
            }
    }
    // With the item rule on, CheckOwnership passes everything, so only the base check is left;
    // with it off, this call applies the count rule.
    return CheckPart(item.mPartKey, refusal);
}

int32_t cGamePartBudget::CheckPaletteItem(const Zo::ResourceKey& itemPartKey, cPartRefusal* refusal)
{
    return CheckPart(itemPartKey, refusal);
}

int32_t cGamePartBudget::CheckOwnership(const Zo::ResourceKey& partKey, cPartRefusal* refusal)
{
    if (!AppPropertyList().GetBool(kAppLootOwnershipRule))
        if (LootInventory* inventory = Inventory())
        {
            const uint64_t partId = LootPartIdOfKey(partKey);
            // Only a listed part can be refused: listed with count 0 is refused, not listed at all
            // fits.
            if (inventory->HasPart(partId) && inventory->GetPartCount(partId) <= 0)
            {
                Refuse(refusal, kLootTextNotAvailable);
                return kCheckRefused;
            }
        }
    return kCheckFits;
}

int32_t cGamePartBudget::CheckPart(const Zo::ResourceKey& partKey, cPartRefusal* refusal)
{
    if (CheckOwnership(partKey, refusal) == kCheckRefused)
        return kCheckRefused;
    return cPartBudget::CheckPart(partKey, refusal);
}

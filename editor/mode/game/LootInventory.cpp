/*
 * Keeps the player's loot items and their templates in two lists, each with an index from id to
 * position. Two web replies arrive through HandleMessage: a part list replaces the items of a
 * creature or account, and a creature update moves items onto and off that creature. Listeners are
 * told of either through the message server. mRevision goes up whenever items change or a
 * changeable pointer is handed out, so a caller can tell that earlier results may be out of date.
 * Pointers to items lead into the list and go stale when it grows or shrinks.
 */
#include "editor/mode/game/LootInventory.h"

#include "editor/mode/game/LootInventoryMessages.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "simulator/assets/AssetCatalog.h"
#include "web/InventoryReplies.h"
#include "web/RecordMessage.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace {

// RegisterMessages passes the length 2 by hand, so a message added here needs that number raised
// too.
constexpr uint32_t kInventoryMessages[] = {kMsgPartListReceived, kMsgCreatureUpdated};

OV::cAsset* FindCatalogAsset(uint32_t assetId)
{
    return OV::AssetCatalog::FindAsset(assetId);
}

// A 32-bit word of the item kept as the service sent it (the low half of a wider number).
uint32_t Word(int64_t value)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(value));
}

} // namespace

LootInventory::LootInventory(Zo::Messaging::MessageServer* server, AssetFinder finder)
    : mpServer(server), mFindAsset(finder ? finder : &FindCatalogAsset)
{
}

LootInventory::~LootInventory()
{
    // The registration holds this object as its handler, so it has to end before the object does.
    UnregisterMessages();
}

ILootInventory* LootInventory::Create()
{
    auto* inventory = new LootInventory();
    // This reference belongs to the caller, who gives it up with Release.
    inventory->AddRef();
    return inventory;
}

int32_t LootInventory::AddRef()
{
    return ++mRefCount;
}

int32_t LootInventory::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
    {
        // With the count at 1, a paired AddRef and Release during destruction cannot bring it to 0
        // again and delete twice. The result comes from the local count, since the member is gone
        // by then.
        mRefCount = 1;
        delete this;
    }
    return count;
}

void* LootInventory::QueryInterface(uint32_t interfaceId)
{
    switch (interfaceId)
    {
    case kLootInventoryInterfaceId:
    case kSharedInterfaceId:
    case PartOwnership::kInterfaceId:
        // No reference is added here for the caller.
        return this;
    default:
        return nullptr;
    }
}

Zo::Messaging::MessageServer* LootInventory::Server() const
{
    // A server given at construction wins; otherwise the application's is fetched at each use, so
    // it may still be absent when the inventory is created.
    return mpServer ? mpServer : GetMessageManager();
}

void LootInventory::RegisterMessages()
{
    // Makes a repeated call harmless.
    if (mRegistration.IsRegistered())
        return;
    mRegistration.Register(Server(), this, kInventoryMessages, 2);
}

void LootInventory::UnregisterMessages()
{
    if (mRegistration.IsRegistered())
        mRegistration.Remove();
}

void LootInventory::Clear()
{
    ClearTables();
    mItems.clear();
    // The indexes hold positions in the lists, so they must be emptied along with them.
    mTemplates.clear();
    mItemIndex.clear();
    mTemplateIndex.clear();
    ++mRevision;
}

uint32_t LootInventory::CountFreeItems(uint64_t templateId, uint8_t flair) const
{
    uint32_t count = 0;
    for (const cLootItem& item : mItems)
        if (item.mTemplateId == templateId && item.mCreatureId == 0 && item.mFlair == flair)
            ++count;
    return count;
}

bool LootInventory::IsItemFree(uint64_t itemId) const
{
    const cLootItem* item = FindItem(itemId);
    // An id that is not listed counts as not free.
    return item && item->mCreatureId == 0;
}

// The word parameters are not in numeric order: itemWord2 comes before itemWord1. OnUpdate
// accordingly passes usage, kept as mWord2, ahead of cost, kept as mWord1.
void LootInventory::AddItem(uint64_t itemId, uint64_t creatureId, uint64_t ownerId, const cLootTemplate& record,
                            uint8_t flair, uint32_t flags, uint32_t itemWord2, uint32_t itemWord1, uint32_t changed,
                            uint32_t itemWord3, uint32_t itemWord4)
{
    // The position is the list's size before the push: with two templates listed, a new one gets
    // 2. For a known template nothing is added and place leads to the existing entry, whose record
    // stays as first stored.
    const auto [place, added] = mTemplateIndex.try_emplace(record.mTemplateId, uint32_t(mTemplates.size()));
    if (added)
        mTemplates.push_back(record);
    // Also taken before the push, so the size is the place the item is about to get.
    mItemIndex.try_emplace(itemId, sItemPlace{uint32_t(mItems.size()), place->second});
    cLootItem item;
    item.mItemId = itemId;
    item.mTemplateId = record.mTemplateId;
    item.mCreatureId = creatureId;
    item.mOwnerId = ownerId;
    item.mWord1 = itemWord1;
    item.mChanged = changed;
    item.mFlair = flair;
    item.mFlags = flags;
    item.mWord2 = itemWord2;
    item.mpAsset = record.mpAsset;
    item.mWord3 = itemWord3;
    item.mWord4 = itemWord4;
    mItems.push_back(item);
    ++mRevision;
}

cLootItem* LootInventory::FindItem(uint64_t itemId)
{
    // The caller may change the item.
    ++mRevision;
    // The const version does the search; without as_const this would call itself for ever.
    return const_cast<cLootItem*>(std::as_const(*this).FindItem(itemId));
}

const cLootItem* LootInventory::FindItem(uint64_t itemId) const
{
    const auto found = mItemIndex.find(itemId);
    // The pointer leads into mItems, so it must not be kept across AddItem, OnUpdate or Clear.
    return found != mItemIndex.end() ? &mItems[found->second.mItem] : nullptr;
}

const cLootTemplate* LootInventory::FindTemplate(uint64_t templateId) const
{
    const auto found = mTemplateIndex.find(templateId);
    return found != mTemplateIndex.end() ? &mTemplates[found->second] : nullptr;
}

const cLootTemplate* LootInventory::FindItemTemplate(uint64_t itemId) const
{
    const auto found = mItemIndex.find(itemId);
    // The index entry already holds the template's position, so the item itself is not read.
    return found != mItemIndex.end() ? &mTemplates[found->second.mTemplate] : nullptr;
}

void LootInventory::RebuildItemIndex()
{
    // Needed after items are erased, because the later ones move up: with A, B, C at 0, 1, 2,
    // dropping A leaves B at 0 and C at 1. The templates do not move.
    mItemIndex.clear();
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        // Every listed item's template is listed: templates only go with the whole inventory.
        const auto record = mTemplateIndex.find(mItems[i].mTemplateId);
        mItemIndex.try_emplace(mItems[i].mItemId, sItemPlace{uint32_t(i), record->second});
    }
}

cLootItem* LootInventory::FindFreeItem(uint64_t templateId, uint8_t flair)
{
    // Raised even when nothing is found, as the caller may change the item it gets.
    ++mRevision;
    for (cLootItem& item : mItems)
        if (item.mTemplateId == templateId && item.mCreatureId == 0 && item.mFlair == flair)
            return &item;
    return nullptr;
}

cLootItem* LootInventory::SetItemCreature(uint64_t itemId, uint64_t creatureId)
{
    // This is the non-const FindItem, which already raises mRevision for the change below. A
    // creature id of 0 sets the item free.
    cLootItem* item = FindItem(itemId);
    if (item)
        item->mCreatureId = creatureId;
    return item;
}

uint32_t LootInventory::CountFittedItems() const
{
    return static_cast<uint32_t>(
        std::count_if(mItems.begin(), mItems.end(), [](const cLootItem& item) { return item.mCreatureId != 0; }));
}

// Collects fitted and free copies alike and adds them to what out already holds; the result tells
// whether this call added any.
bool LootInventory::CollectItems(uint64_t templateId, uint8_t flair, std::vector<cLootItem*>& out)
{
    ++mRevision;
    bool added = false;
    for (cLootItem& item : mItems)
        if (item.mTemplateId == templateId && item.mFlair == flair)
        {
            out.push_back(&item);
            added = true;
        }
    return added;
}

bool LootInventory::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId == kMsgPartListReceived)
    {
        // Get's result is tested, so a message without the expected record is ignored.
        if (const auto* reply = nRecordMessage::Get<cWebPartListReply>(message))
            OnUpdate(*reply);
    }
    else if (messageId == kMsgCreatureUpdated)
    {
        if (const auto* reply = nRecordMessage::Get<cWebCreatureUpdateReply>(message))
            OnFitted(*reply);
    }
    return false;
}

cLootTemplate LootInventory::MakeTemplate(const cWebPartRecord& part) const
{
    cLootTemplate record;
    record.mTemplateId = static_cast<uint64_t>(part.mReferenceId);
    // Null when the asset is not found; OnUpdate then leaves the part out. This keeps items
    // without an asset from entering through a reply.
    record.mpAsset = mFindAsset(static_cast<uint32_t>(part.mRigblockAssetId));
    record.mWords[0] = static_cast<uint32_t>(part.mPrefixAssetId);
    record.mWords[1] = static_cast<uint32_t>(part.mPrefixSecondaryAssetId);
    record.mWords[2] = static_cast<uint32_t>(part.mSuffixAssetId);
    // The level; a part without one (-1 never comes, but a negative number is no level) has 0.
    record.mWord4 = part.mLevel > 0 ? static_cast<uint32_t>(part.mLevel) : 0;
    // Counted from 0; a part without a rarity is a common one.
    record.mQuality = part.mRarity > 0 ? static_cast<uint32_t>(part.mRarity) : 0;
    return record;
}

void LootInventory::OnUpdate(const cWebPartListReply& reply)
{
    // A failed reply or one without a part list leaves the inventory as it was, whereas an empty
    // list still clears the items it stands for.
    if (!reply.mOk || !reply.mParts)
        return;
    const uint64_t creatureId = static_cast<uint64_t>(reply.mCreatureId);
    const uint64_t ownerId = static_cast<uint64_t>(reply.mAccountId);
    ++mRevision;
    // A reply for creature 42 drops the items fitted to 42 and keeps the rest; a reply with
    // creature 0 drops everything the account owns. The index must be rebuilt before the loop
    // below, since AddItem does not overwrite an id it still finds there.
    if (std::erase_if(mItems, [&](const cLootItem& item) {
            return creatureId != 0 ? item.mCreatureId == creatureId : item.mOwnerId == ownerId;
        }) != 0)
        RebuildItemIndex();
    size_t unknown = 0;
    for (const cWebPartRecord& part : *reply.mParts)
    {
        const cLootTemplate record = MakeTemplate(part);
        if (!record.mpAsset)
        {
            ++unknown;
            continue;
        }
        // The part's status carries the item flags; cost, usage, market status and creation
        // date are kept as the item's four words.
        AddItem(static_cast<uint64_t>(part.mId), static_cast<uint64_t>(part.mCreatureId), ownerId, record,
                part.mIsFlair ? 1 : 0, Word(part.mStatus), static_cast<uint32_t>(part.mUsage),
                static_cast<uint32_t>(part.mCost), 0, static_cast<uint32_t>(part.mMarketStatus),
                Word(part.mCreationDate));
    }
    AppLog("loot inventory: the part list of account %lld gave %zu parts, %zu left out (asset not in the catalog)",
           static_cast<long long>(reply.mAccountId), reply.mParts->size() - unknown, unknown);
    // Sent once, after the last part is in, so that handlers see the whole new list.
    if (Zo::Messaging::MessageServer* server = Server())
        server->Send(kMsgLootInventoryUpdated, nullptr);
}

void LootInventory::OnFitted(const cWebCreatureUpdateReply& reply)
{
    // The creature the items go to is the saved creature's content id.
    const uint64_t creatureId = static_cast<uint64_t>(reply.mAssetId);
    // Creature 0 marks a free item, so going on with it would set the listed items free instead of
    // fitting them.
    if (!reply.mOk || !reply.mPartIds || creatureId == 0)
        return;
    // A set, as each item in the inventory is looked up in it.
    const std::unordered_set<uint64_t> fitted(reply.mPartIds->begin(), reply.mPartIds->end());
    Zo::Messaging::MessageServer* server = Server();
    // By index and with a copy sent: a handler of the change may change the inventory.
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        cLootItem& item = mItems[i];
        // If creature 42 had items 1 and 2 and the reply lists 2 and 3, then 3 goes to 42, 1
        // becomes free and 2 stays. Item 2 is announced as well, since listed items are not
        // compared with their former creature. Items of other creatures that are not listed are
        // passed over.
        if (fitted.count(item.mItemId))
        {
            item.mCreatureId = creatureId;
            item.mChanged = 1;
        }
        else if (item.mCreatureId == creatureId)
            item.mCreatureId = 0;
        else
            continue;
        ++mRevision;
        // The message points at this copy, so it stays valid if a handler makes mItems move; item
        // is not used after the send.
        const cLootItem changed = item;
        if (server)
        {
            cLootItemChangedMessage sent(&changed);
            server->Send(kMsgLootItemCreatureChanged, &sent);
        }
    }
}

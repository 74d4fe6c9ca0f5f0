#pragma once
// LootInventory: the player's loot items while the game runs, which creature each item is
// fitted to, and the item templates. The game client makes one with its game systems; the two
// inventory messages fill and change it; the editor reads it for its loot palettes, slots and
// statistics. It is also the ownership tables of the parts the player may use.

#include "app/kernel/PartOwnership.h"
#include "editor/mode/game/ILootInventory.h"
#include "editor/mode/game/LootRecords.h"

#include "Core/AxlKernel/messaging/HandlerRegistration.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace OV {
class cAsset;
}

struct cWebPartListReply;
struct cWebPartRecord;
struct cWebCreatureUpdateReply;

class LootInventory final : public PartOwnership, public ILootInventory, public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kTypeId = 0x09E7E9D8;
    static constexpr uint32_t kSharedInterfaceId = 0xEE3F516E;

    // Finds a template's asset by its 32-bit asset id.
    using AssetFinder = OV::cAsset* (*)(uint32_t assetId);

    // Registers with, and sends through, the server (the App's message manager when null, read
    // when used); assets come from the finder (the asset catalog when null).
    explicit LootInventory(Zo::Messaging::MessageServer* server = nullptr, AssetFinder finder = nullptr);
    ~LootInventory() override;

    // The factory the game client is given.
    static ILootInventory* Create();

    int32_t AddRef() override;
    int32_t Release() override;
    void* QueryInterface(uint32_t interfaceId) override;
    uint32_t GetTypeId() const override { return kTypeId; }
    void RegisterMessages() override;
    void UnregisterMessages() override;
    uint32_t GetItemCount() const override { return static_cast<uint32_t>(mItems.size()); }
    uint32_t GetTemplateCount() const override { return static_cast<uint32_t>(mTemplates.size()); }

    void ResetOwnership() { ResetTables(); }
    // Empties the ownership tables, the items and the templates.
    void Clear();
    uint32_t CountFreeItems(uint64_t templateId, uint8_t flair) const;
    bool IsItemFree(uint64_t itemId) const;
    void AddItem(uint64_t itemId, uint64_t creatureId, uint64_t ownerId, const cLootTemplate& record, uint8_t flair,
                 uint32_t flags, uint32_t itemWord2, uint32_t itemWord1, uint32_t changed, uint32_t itemWord3,
                 uint32_t itemWord4);

    cLootItem* FindItem(uint64_t itemId);
    const cLootItem* FindItem(uint64_t itemId) const;
    const cLootTemplate* FindTemplate(uint64_t templateId) const;
    const cLootTemplate* FindItemTemplate(uint64_t itemId) const;
    cLootItem* FindFreeItem(uint64_t templateId, uint8_t flair);
    // The item, its creature set; null, nothing changed, for an unknown id.
    cLootItem* SetItemCreature(uint64_t itemId, uint64_t creatureId);
    uint32_t CountFittedItems() const;
    // Appends every item of the template and flair value; whether it appended any.
    bool CollectItems(uint64_t templateId, uint8_t flair, std::vector<cLootItem*>& out);

    const std::vector<cLootItem>& GetItems() const { return mItems; }
    const std::vector<cLootTemplate>& GetTemplates() const { return mTemplates; }
    bool IsRegistered() const { return mRegistration.IsRegistered(); }
    // Moves on with every change of the items or templates, and with every hand-out of an item
    // the caller may change; readers that keep copies compare it to know when to read again.
    uint64_t GetRevision() const { return mRevision; }

    // The template record a part of the list gives (its asset null when the catalog has none).
    cLootTemplate MakeTemplate(const cWebPartRecord& part) const;

    // Never consumes a message, so other handlers see the inventory messages too.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

private:
    // The part list replaces the owner's items (or, with a creature filter, that creature's).
    void OnUpdate(const cWebPartListReply& reply);
    // A saved creature's reply fits its listed items to it and frees its others.
    void OnFitted(const cWebCreatureUpdateReply& reply);
    Zo::Messaging::MessageServer* Server() const;
    // The item index made again from the item list (after items were taken out).
    void RebuildItemIndex();

    // Where an item sits in mItems and where its template sits in mTemplates.
    struct sItemPlace
    {
        uint32_t mItem = 0;
        uint32_t mTemplate = 0;
    };

    std::vector<cLootItem> mItems;
    std::vector<cLootTemplate> mTemplates;
    // The first item of each item id and the template of each template id, kept with every
    // change of the lists (an id listed twice is found at its first place, as a walk of the
    // list from the front finds it). Item and template ids never change once listed.
    std::unordered_map<uint64_t, sItemPlace> mItemIndex;
    std::unordered_map<uint64_t, uint32_t> mTemplateIndex;
    Zo::Messaging::HandlerRegistration mRegistration;
    Zo::Messaging::MessageServer* mpServer;
    AssetFinder mFindAsset;
    int32_t mRefCount = 0;
    uint64_t mRevision = 0;
};

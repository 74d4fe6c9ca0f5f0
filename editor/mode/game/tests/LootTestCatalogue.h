#pragma once
// A small loot catalogue for the editor's game-side tests: a few part assets found by their
// ids, and the message manager the inventory talks to, with every message it sent recorded.

#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootInventoryMessages.h"

#include "app/kernel/AppServiceTables.h"
#include "simulator/assets/Asset.h"
#include "web/InventoryReplies.h"
#include "web/RecordMessage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace loot_test {

inline constexpr uint32_t kClawAsset = 0x1001;
inline constexpr uint32_t kHornAsset = 0x1002;
inline constexpr uint32_t kHatAsset = 0x1003;
inline constexpr uint32_t kUnknownAsset = 0x0BAD;

struct Catalogue
{
    Catalogue()
    {
        sCurrent = this;
        mAssets.push_back(std::make_unique<OV::cAsset>("Claw.LootRigblock", kClawAsset, 0x77, 0));
        mAssets.push_back(std::make_unique<OV::cAsset>("Horn.LootRigblock", kHornAsset, 0x77, 0));
        mAssets.push_back(std::make_unique<OV::cAsset>("Hat.LootRigblock", kHatAsset, 0x77, 0));
    }
    ~Catalogue() { sCurrent = nullptr; }

    static OV::cAsset* Find(uint32_t id)
    {
        if (!sCurrent)
            return nullptr;
        for (const auto& asset : sCurrent->mAssets)
            if (asset->mId == id)
                return asset.get();
        return nullptr;
    }
    OV::cAsset* Get(uint32_t id) const { return Find(id); }

    std::vector<std::unique_ptr<OV::cAsset>> mAssets;
    static inline Catalogue* sCurrent = nullptr;
};

// A message server whose sends of the inventory's own messages are recorded.
struct Messages
{
    struct Sent
    {
        uint32_t mId;
        uint64_t mItemId;     // the changed item's id (0x0B4EE36B)
        uint64_t mCreatureId; // its creature id as sent
    };
    Messages()
    {
        mServer.AddHandlerFunction(&Messages::Record, this, kMsgLootInventoryUpdated, false, 0);
        mServer.AddHandlerFunction(&Messages::Record, this, kMsgLootItemCreatureChanged, false, 0);
    }
    static bool Record(uint32_t id, Zo::Messaging::IMessageRC* message, void* context)
    {
        auto* self = static_cast<Messages*>(context);
        Sent sent{id, 0, 0};
        if (const auto* changed = dynamic_cast<const cLootItemChangedMessage*>(message))
        {
            sent.mItemId = changed->mpItem->mItemId;
            sent.mCreatureId = changed->mpItem->mCreatureId;
        }
        self->mSent.push_back(sent);
        return true;
    }
    Zo::Messaging::MessageServer mServer;
    std::vector<Sent> mSent;
};

// A part of the web API's part list: its id, its template (reference id), its part asset
// (rigblock asset id), creature, flair and flags (the part's status).
inline cWebPartRecord Entry(uint64_t itemId, uint64_t templateId, uint32_t assetId, uint64_t creatureId = 0,
                            uint8_t flair = 0, uint32_t flags = 0)
{
    cWebPartRecord entry;
    entry.mId = int64_t(itemId);
    entry.mReferenceId = int64_t(templateId);
    entry.mRigblockAssetId = int32_t(assetId);
    entry.mCreatureId = int64_t(creatureId);
    entry.mIsFlair = flair != 0;
    entry.mStatus = flags;
    return entry;
}

// Sends the part list of the entries for the owner (and creature filter) through the server,
// in the form the web API's reader sends it.
inline void SendUpdate(Zo::Messaging::MessageServer& server, uint64_t ownerId, uint64_t creatureId,
                       const std::vector<cWebPartRecord>& entries, uint8_t valid = 1)
{
    cWebPartListReply reply;
    reply.mOk = valid != 0;
    reply.mAccountId = int64_t(ownerId);
    reply.mCreatureId = int64_t(creatureId);
    reply.mParts = &entries;
    OV::MessageBasicRC* message = nRecordMessage::Make(kMsgPartListReceived, &reply);
    message->AddRef();
    server.Send(kMsgPartListReceived, message);
    message->Release();
}

// A saved creature's reply as the web API sends it: the listed items are now fitted to it.
inline void SendFit(Zo::Messaging::MessageServer& server, uint64_t creatureId, const std::vector<uint64_t>& ids,
                    uint8_t valid = 1, int32_t cost = 0)
{
    cWebCreatureUpdateReply reply;
    reply.mOk = valid != 0;
    reply.mAssetId = int64_t(creatureId);
    reply.mCost = cost;
    reply.mPartIds = &ids;
    OV::MessageBasicRC* message = nRecordMessage::Make(kMsgCreatureUpdated, &reply);
    message->AddRef();
    server.Send(kMsgCreatureUpdated, message);
    message->Release();
}

} // namespace loot_test

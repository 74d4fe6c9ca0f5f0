// Fuzz target: inventory update and fit messages made from the input's bytes, sent in turn to
// one loot inventory. Each message starts with a kind byte (even: update, odd: fit), a valid
// byte and a list length byte; the fields follow as little-endian words, and a message cut
// short takes zeros. Every item an update adds must be findable, and after a fit every listed
// item that exists must be fitted to the message's creature.
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootInventoryMessages.h"
#include "web/InventoryReplies.h"
#include "web/RecordMessage.h"

#include "simulator/assets/Asset.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class cReader
{
public:
    cReader(const uint8_t* data, size_t size) : mpData(data), mSize(size) {}
    bool AtEnd() const { return mOffset >= mSize; }
    template <typename T>
    T Read()
    {
        T value{};
        uint8_t bytes[sizeof(T)] = {};
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = mOffset < mSize ? mpData[mOffset++] : 0;
        for (size_t i = sizeof(T); i-- > 0;)
            value = static_cast<T>((static_cast<uint64_t>(value) << 8) | bytes[i]);
        return value;
    }

private:
    const uint8_t* mpData;
    size_t mSize;
    size_t mOffset = 0;
};

OV::cAsset gAssets[2] = {{"Claw.LootRigblock", 1, 0x77, 0}, {"Horn.LootRigblock", 2, 0x77, 0}};

OV::cAsset* FindAsset(uint32_t id)
{
    return id == 1 || id == 2 ? &gAssets[id - 1] : nullptr;
}

// Small ids, so that messages meet the items of earlier ones.
uint64_t SmallId(cReader& reader)
{
    return reader.Read<uint8_t>() % 8;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zo::Messaging::MessageServer server;
    LootInventory inventory(&server, &FindAsset);
    inventory.RegisterMessages();
    cReader reader(data, size);
    for (int messages = 0; messages < 64 && !reader.AtEnd(); ++messages)
    {
        const uint8_t kind = reader.Read<uint8_t>();
        const uint8_t valid = reader.Read<uint8_t>() & 1;
        const size_t length = reader.Read<uint8_t>() % 9;
        if ((kind & 1) == 0)
        {
            cWebPartListReply update;
            update.mOk = valid != 0;
            update.mAccountId = int64_t(SmallId(reader));
            update.mCreatureId = int64_t(SmallId(reader));
            std::vector<cWebPartRecord> entries(length);
            for (size_t i = 0; i < length; ++i)
            {
                cWebPartRecord& entry = entries[i];
                entry.mId = int64_t(SmallId(reader));
                entry.mReferenceId = int64_t(SmallId(reader));
                entry.mCreatureId = int64_t(SmallId(reader));
                entry.mCost = int32_t(reader.Read<uint32_t>());
                entry.mLevel = int32_t(reader.Read<uint8_t>()) - 1;
                entry.mIsFlair = (reader.Read<uint8_t>() & 1) != 0;
                entry.mStatus = reader.Read<uint8_t>();
                entry.mRarity = int32_t(reader.Read<uint8_t>()) - 1;
                entry.mRigblockAssetId = reader.Read<uint8_t>() % 4;
                entry.mPrefixAssetId = int32_t(reader.Read<uint32_t>());
            }
            update.mParts = &entries;
            OV::MessageBasicRC* message = nRecordMessage::Make(kMsgPartListReceived, &update);
            message->AddRef();
            server.Send(kMsgPartListReceived, message);
            message->Release();
            if (valid)
                for (size_t i = 0; i < length; ++i)
                    if (FindAsset(uint32_t(entries[i].mRigblockAssetId)) && !inventory.FindItem(uint64_t(entries[i].mId)))
                        std::abort();
        }
        else
        {
            cWebCreatureUpdateReply fit;
            fit.mOk = valid != 0;
            fit.mAssetId = int64_t(SmallId(reader));
            fit.mCost = int32_t(reader.Read<uint32_t>());
            std::vector<uint64_t> ids(length);
            for (size_t i = 0; i < length; ++i)
                ids[i] = SmallId(reader);
            fit.mPartIds = &ids;
            OV::MessageBasicRC* message = nRecordMessage::Make(kMsgCreatureUpdated, &fit);
            message->AddRef();
            server.Send(kMsgCreatureUpdated, message);
            message->Release();
            const uint64_t creatureId = uint64_t(fit.mAssetId);
            if (valid && creatureId != 0)
                for (const cLootItem& item : inventory.GetItems())
                {
                    const bool listed = std::find(ids.begin(), ids.end(), item.mItemId) != ids.end();
                    if (listed != (item.mCreatureId == creatureId))
                        std::abort();
                }
        }
        if (inventory.CountFittedItems() > inventory.GetItemCount())
            std::abort();
    }
    return 0;
}

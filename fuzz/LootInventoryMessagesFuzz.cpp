// Fuzz target: inventory update and fit messages made from the input's bytes, sent in turn to
// one loot inventory. Each message starts with a kind byte (even: update, odd: fit), a valid
// byte and a list length byte; the fields follow as little-endian words, and a message cut
// short takes zeros. Every item an update adds must be findable, and after a fit every listed
// item that exists must be fitted to the message's creature.
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootInventoryMessages.h"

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
            cLootInventoryUpdateMessage update;
            update.mValid = valid;
            update.mOwnerId = SmallId(reader);
            update.mCreatureId = SmallId(reader);
            std::vector<cLootUpdateEntry> entries(length + 1);
            for (size_t i = 0; i < length; ++i)
            {
                cLootUpdateEntry& entry = entries[i];
                entry.mItemId = SmallId(reader);
                entry.mTemplateId = SmallId(reader);
                entry.mCreatureId = SmallId(reader);
                entry.mItemWord1 = reader.Read<uint32_t>();
                entry.mChanged = reader.Read<uint8_t>();
                entry.mFlair = reader.Read<uint8_t>() & 1;
                entry.mFlags = reader.Read<uint8_t>();
                entry.mQuality = reader.Read<uint8_t>();
                entry.mAssetId = reader.Read<uint8_t>() % 4;
                entry.mTemplateWords[0] = reader.Read<uint32_t>();
            }
            update.mpBegin = entries.data();
            update.mpEnd = entries.data() + length;
            server.Send(kMsgLootInventoryUpdate, &update);
            if (valid)
                for (size_t i = 0; i < length; ++i)
                    if (FindAsset(entries[i].mAssetId) && !inventory.FindItem(entries[i].mItemId))
                        std::abort();
        }
        else
        {
            cLootItemsFittedMessage fit;
            fit.mValid = valid;
            fit.mCreatureId = SmallId(reader);
            fit.mBudget = reader.Read<uint32_t>();
            std::vector<uint64_t> ids(length + 1);
            for (size_t i = 0; i < length; ++i)
                ids[i] = SmallId(reader);
            fit.mpBegin = ids.data();
            fit.mpEnd = ids.data() + length;
            server.Send(kMsgLootItemsFitted, &fit);
            if (valid && fit.mCreatureId != 0)
                for (const cLootItem& item : inventory.GetItems())
                {
                    const bool listed = std::find(ids.begin(), ids.begin() + length, item.mItemId) != ids.begin() + length;
                    if (listed != (item.mCreatureId == fit.mCreatureId))
                        std::abort();
                }
        }
        if (inventory.CountFittedItems() > inventory.GetItemCount())
            std::abort();
    }
    return 0;
}

// Fuzz target of the game client's message cases: the first byte picks one of the 21 ids, the
// second how the message comes (none, numbers in its slots, the declared form of its senders:
// a reply record, an edit request, bytes with their length, an account record; pointer forms
// only for the ids whose senders use them), the rest fills it. Bytes are handed over with
// exactly their own length, so a read past them is caught; pointer slots only ever hold what a
// sender could give, while number forms may put anything anywhere.
#include "client/game/GameClient.h"
#include "client/game/GameClientMessages.h"
#include "fuzz/FuzzGameClient.h"

#include "web/AccountReply.h"
#include "web/EditCreatureMessage.h"
#include "web/InventoryReplies.h"
#include "web/RecordMessage.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    cGameClient* client = FuzzGameClient();
    if (!client)
        return 0;
    const uint32_t id = kGameClientMessageIds[data[0] % 21];
    uint8_t form = data[1] % 4;
    // Senders put pointers only where the message carries one: the account replies always come
    // with an account record, the record messages with their bytes.
    const bool accountId = id == kMsgAccountReply || id == kMsgUnlockReply;
    const bool recordId = id == kMsgCreatureUnlockReply || id == kMsgCreatureUpgraded || id == kMsgEditCreature ||
                          id == kMsgTransportStatistics;
    if (form != 0 && accountId)
        form = 3;
    else if (form != 0 && recordId)
        form = 2;
    else if (form == 3)
        form = 1;
    const std::vector<uint8_t> rest(data + 2, data + size);
    cAccountRecord account;
    OV::MessageBasicRC* message = nullptr;
    if (form != 0)
    {
        const uint32_t slots = rest.empty() ? 0 : rest[0] % (OV::MessageBasicRC::kMaxParams + 1);
        message = new OV::MessageBasicRC(id, form == 1 ? slots : 3);
        message->AddRef();
    }
    if (form == 1)
    {
        for (uint32_t i = 0; i < message->GetParamCount(); ++i)
        {
            uint64_t value = 0;
            const size_t at = 1 + 8 * size_t(i);
            if (at < rest.size())
                std::memcpy(&value, rest.data() + at, std::min<size_t>(8, rest.size() - at));
            message->SetUInt64(i, value);
        }
    }
    cWebCreatureUnlockReply unlock;
    cWebCreatureUpdateReply update;
    if (form == 2)
    {
        const auto word = [&](size_t at) {
            uint64_t value = 0;
            if (at < rest.size())
                std::memcpy(&value, rest.data() + at, std::min<size_t>(8, rest.size() - at));
            return value;
        };
        message->Release();
        if (id == kMsgCreatureUnlockReply)
        {
            unlock.mOk = word(0) & 1;
            unlock.mCreatureId = int64_t(word(1));
            unlock.mTemplateId = int32_t(word(9));
            message = nRecordMessage::Make(id, &unlock);
        }
        else if (id == kMsgCreatureUpgraded)
        {
            update.mOk = word(0) & 1;
            update.mAssetId = int64_t(word(1));
            update.mAssetValue = uint32_t(word(9));
            update.mCost = int32_t(word(13));
            update.mGearScore = float(int32_t(word(17)));
            message = nRecordMessage::Make(id, &update);
        }
        else if (id == kMsgEditCreature)
            message = nEditCreatureMessage::Make(word(0), int32_t(word(8)), int32_t(word(12)),
                                                 std::string(rest.begin(), rest.end()).c_str());
        else
        {
            message = new OV::MessageBasicRC(id, 2);
            message->SetPointer(0, const_cast<uint8_t*>(rest.data()));
            message->SetUInt64(1, rest.size());
        }
        message->AddRef();
    }
    else if (form == 3)
    {
        if (!rest.empty())
        {
            std::memcpy(&account.mLevel, rest.data(), std::min<size_t>(4, rest.size()));
            account.mId = rest[0] & 1;
        }
        message->SetUInt32(0, rest.empty() ? 0 : rest.back());
        message->SetPointer(1, &account);
    }
    client->HandleMessage(id, message);
    if (message)
        message->Release();
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->ProcessQueue();
    AppLogCapture(false);
    AppLogCapture(true);
    return 0;
}

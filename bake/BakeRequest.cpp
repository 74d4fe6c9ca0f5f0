/*
 * Translates between the kind letters inside a group word and model types, checks bake keys, and
 * carries the result of a bake as a message. PostBakeFinished packs the result with
 * MakeBakeFinishedMessage and posts it; a receiver unpacks it with ReadBakeFinishedMessage. Both
 * sides rely on the same order of the five parameters.
 */
#include "bake/BakeRequest.h"

#include "app/kernel/AppLog.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"

namespace Bake {

uint32_t TypeOfKindLetter(uint32_t letter)
{
    switch (letter)
    {
    case 'a': return kKindCell;
    case 'b': return kKindCreature;
    case 'c': return kKindBuilding;
    case 'd': return kKindVehicle;
    case 'e': return kKindUfo;
    case 'f': return kKindFlora;
    case 'I': return kKindLetterI;
    default: return 0;
    }
}

uint32_t KindLetterOfType(uint32_t type)
{
    // Searches the forward mapping, so the two directions cannot disagree; a new letter has to be
    // added to this list as well.
    for (const uint32_t letter : {'a', 'b', 'c', 'd', 'e', 'f', 'I'})
        if (TypeOfKindLetter(letter) == type)
            return letter;
    return 0;
}

uint32_t ResolveModelType(const Zo::ResourceKey& key)
{
    // These two types do not tell the kind, so it is taken from the group; 0 comes back for an
    // unknown letter.
    if (key.mType == kTypeBem || key.mType == 0xFFFFFFFFu)
        return TypeOfKindLetter(KindLetter(key.mGroup));
    return key.mType;
}

bool IsBakeableType(uint32_t type)
{
    return type == kKindBuilding || type == kKindVehicle || type == kKindCell || type == kKindFlora ||
           type == kKindUfo || type == kKindCreature;
}

bool IsValidBakeKey(const Zo::ResourceKey& key)
{
    const uint32_t group = key.mGroup;
    // The top two bits must be 01 and the low byte zero: 0x40000000 passes this test, 0x40000001
    // does not.
    if (group < 0x40000000u || group >= 0x80000000u || (group & 0xFFu) != 0)
        return false;
    const uint32_t kind = KindLetter(group);
    if (CreatureLevel(group) != 0 && kind != 'b')
        return false;
    const uint32_t variant = VariantLetter(group);
    if (variant != kVariantBaked && variant != kVariantSource)
        return false;
    // The letter k is accepted here although TypeOfKindLetter gives 0 for it.
    return (kind >= 'a' && kind <= 'f') || kind == 'k';
}

OV::MessageBasicRC* MakeBakeFinishedMessage(const sBakeFinished& finished)
{
    auto* message = new OV::MessageBasicRC(kMsgBakeFinished, 5);
    // This reference belongs to the caller, who must release it as PostBakeFinished does.
    message->AddRef();
    message->SetUInt32(0, finished.mKey.mInstance);
    message->SetUInt32(1, finished.mKey.mGroup);
    message->SetUInt32(2, finished.mKey.mType);
    message->SetUInt32(3, finished.mParamsId);
    message->SetUInt32(4, uint32_t(finished.mStatus));
    return message;
}

bool ReadBakeFinishedMessage(const OV::MessageBasicRC* message, sBakeFinished& out)
{
    if (!message || message->GetMessageId() != kMsgBakeFinished || message->GetParamCount() < 5)
        return false;
    // The message holds instance, group, type, while the key is built as instance, type, group,
    // hence 0, 2, 1.
    out.mKey = {message->GetUInt32(0), message->GetUInt32(2), message->GetUInt32(1)};
    out.mParamsId = message->GetUInt32(3);
    out.mStatus = eBakeStatus(message->GetUInt32(4));
    return true;
}

void PostBakeFinished(const sBakeFinished& finished, float seconds)
{
    AppLog("block data: bake of 0x%08x!0x%08x finished, status %u, %.3f s", finished.mKey.mGroup,
           finished.mKey.mInstance, uint32_t(finished.mStatus), double(seconds));
    Zo::Messaging::MessageServer* server = GetMessageManager();
    // Without a message server the result is only logged.
    if (!server)
        return;
    OV::MessageBasicRC* message = MakeBakeFinishedMessage(finished);
    server->Post(kMsgBakeFinished, message, 0);
    message->Release();
}

} // namespace Bake

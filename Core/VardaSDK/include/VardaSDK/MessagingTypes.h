#pragma once
// The Messaging component's data classes: the message a client sends (also the payload of
// the message the server delivers), the delivered message and the send reply. Each table
// row: tag, member type, name, default, limit.

#include "Core/VardaSDK/include/VardaSDK/CoreTypes.h"

namespace Varda {
namespace Messaging {

using StringByUint32Map = TdfPrimitiveMap<uint32_t, TdfString>;
using Uint32List = TdfPrimitiveVector<uint32_t>;

#define VARDA_CLIENT_MESSAGE(M)                                                                                    \
    M(0x874D3200, StringByUint32Map, mAttrMap, 0, 0)                                                               \
    M(0x9AC86700, TdfBitfield, mFlags, 0, 0)                                                                       \
    M(0xCF487400, uint32_t, mStatus, 0, 0)                                                                         \
    M(0xD219C000, uint32_t, mTag, 0, 0)                                                                            \
    M(0xD21CA700, VardaObjectId, mTarget, 0, 0)                                                                    \
    M(0xD39C2500, uint32_t, mType, 0, 0)
VARDA_TDF_CLASS(ClientMessage, "Varda::Messaging::ClientMessage", 0, VARDA_CLIENT_MESSAGE);

// What the game fills to send a message: the wire form and names of ClientMessage.
class SendMessageParameters final : public ClientMessage
{
public:
    explicit SendMessageParameters(MemoryGroupId group = kMemoryGroupSdk) : ClientMessage(group) {}
};

#define VARDA_SERVER_MESSAGE(M)                                                                                    \
    M(0x9AC86700, TdfBitfield, mFlags, 0, 0)                                                                       \
    M(0xB67A6400, uint32_t, mMessageId, 0, 0)                                                                      \
    M(0xBA1B6500, TdfString, mSourceName, 0, 257)                                                                  \
    M(0xC39B2400, ClientMessage, mPayload, 0, 0)                                                                   \
    M(0xCF28E500, VardaObjectId, mSource, 0, 0)                                                                    \
    M(0xD29B6500, uint32_t, mTimestamp, 0, 0)
#define VARDA_SEND_MESSAGE_RESPONSE(M)                                                                             \
    M(0xB67A6400, uint32_t, mMessageId, 0, 0)                                                                      \
    M(0xB6993300, Uint32List, mMessageIds, 0, 0)

VARDA_TDF_CLASS(ServerMessage, "Varda::Messaging::ServerMessage", 0, VARDA_SERVER_MESSAGE);
VARDA_TDF_CLASS(SendMessageResponse, "Varda::Messaging::SendMessageResponse", 0, VARDA_SEND_MESSAGE_RESPONSE);

} // namespace Messaging
} // namespace Varda

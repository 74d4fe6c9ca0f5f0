#pragma once
// The game-server messages the online client sends for the game client, written onto a
// transport seam: the message id byte, then the message's fixed little-endian layout.
//   kGmsActionCommandMsgs (28): the 40-byte action header, then the action's payload; the
//     creature's network id stands where the header holds its handle.
//   kGmsPlayerStatusUpdate (9): player index, status word, value (9 bytes).
// Both go out with priority 1 (kSendPriorityMedium), reliable ordered (kSendReliableOrdered).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nOrvelNet {

// The game-server connection as the encoders see it.
class IGameServerTransport
{
public:
    virtual ~IGameServerTransport() = default;
    virtual void Send(const uint8_t* bytes, size_t length, int32_t priority, int32_t reliability) = 0;
};

// The action header as the game client fills it (the creature by its handle).
struct sActionHeader
{
    uint8_t mType = 0;
    uint8_t mSequence = 0;
    uint32_t mCreatureState = 0;
    uint32_t mCreatureHandle = 0;
    uint32_t mTransform[7] = {};
};

constexpr size_t kActionHeaderSize = 40;
constexpr size_t kPlayerStatusSize = 9;

// The bytes of message 28 (id byte included), with networkId in place of the handle.
std::vector<uint8_t> EncodeActionCommand(const sActionHeader& header, uint32_t networkId, const void* payload,
                                         size_t payloadLength);
std::vector<uint8_t> EncodePlayerStatusUpdate(uint8_t playerIndex, uint32_t status, uint32_t value);

void SendActionCommand(IGameServerTransport& transport, const sActionHeader& header, uint32_t networkId,
                       const void* payload, size_t payloadLength);
void SendPlayerStatusUpdate(IGameServerTransport& transport, uint8_t playerIndex, uint32_t status, uint32_t value);

} // namespace nOrvelNet
